#ifndef KRORadialIterator_h
#define KRORadialIterator_h
// The neighbourhood of a vertex in a skin or solid body: the edges and faces
// that meet at the vertex, in the order met turning once around it, built
// once at construction as a fan alternating edge, face, edge, face. Each
// edge is smooth, sharp or a border edge; the fan is closed (the vertex is
// inside the skin) or open (it lies on the border); sharp edges split it
// into sectors. Queries move a cursor. One domain, number 1, is served.
//
// Failures raise KROTopOpIntError 13 "TopOpIntShell" (catalog "BrepOps").
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROFace;
class KROVertex;
class KROBoundedCellsIterator;
class KROPLXOutput;

class KRO_BREPOPS_EXPORT KRORadialIterator {
 public:
  // The call-back answers non-zero for a smooth edge.
  typedef int16_t (*SmoothFct)(KROEdge* edge, void* data);

  KRORadialIterator(KROVertex* vertex, KROBody* body, SmoothFct smooth = nullptr, void* data = nullptr);
  ~KRORadialIterator();
  KRORadialIterator(const KRORadialIterator&) = delete;
  KRORadialIterator& operator=(const KRORadialIterator&) = delete;

  // The served domain (number 1) after a null one, else null (number 0).
  KRODomain* NextDomain(KRODomain* previous, int32_t& number);
  // The edge after iFac (after the cursor without a face; the first edge
  // with neither), skipping nSkips qualifying edges, sharp and border ones
  // only when iSharpOnly.
  KROEdge* NextEdge(KRODomain* domain, int32_t number, KROFace* iFac, int16_t iSharpOnly, int32_t nSkips,
                    int16_t* vertexSide = nullptr);
  // The edge before the face (the cursor without a face), with its
  // orientation in the face after it.
  KROEdge* LastEdge(KRODomain* domain, int32_t number, KROFace* face, int16_t* side, int16_t* vertexSide = nullptr);
  KROFace* NextFace(KRODomain* domain, int32_t number, KROFace* iPrev, int16_t iSharpOnly, int32_t nSkips,
                    KROEdge** edges = nullptr);
  KROFace* NextFaceInSector(KRODomain* domain, int32_t number, int32_t iSector, KROFace* iPrev,
                            KROEdge** edges = nullptr);
  // The edges before and after the face, with their orientations in it.
  void GetBorderEdges(KRODomain* domain, int32_t number, KROFace* face, KROEdge** edges, int16_t* sides);
  // The faces before and after the edge, with the edge's orientation in each.
  void GetAdjFaces(KRODomain* domain, int32_t number, KROEdge* edge, KROFace** faces, int16_t* sides);
  int32_t GetNFacesInSector(KRODomain* domain, int32_t number, int32_t sector);
  int32_t GetNSectors(KRODomain* domain, int32_t number) const;
  int32_t GetNSharp(KRODomain* domain, int32_t number) const;
  int16_t IsOnBorder(KRODomain* domain, int32_t number) const;
  KROVertex& GetVertex() const { return *_Vertex; }
  void Reset() { _CurEdgeIndex = -1; }
  int16_t GetSideVsCentralVertex() const;
  static void DumpRadialIterator(KROPLXOutput& out, const KRORadialIterator& iterator);

  // Read access to the fan (positions from 1: odd edges, even faces).
  int32_t GetNCells() const { return _Ncells; }
  KROCell* GetCell(int32_t position) const;
  int32_t GetViv(int32_t edgeIndex) const { return _Viv[edgeIndex]; }

 private:
  void Build(SmoothFct smooth, void* data);
  void Clean();
  int32_t NextEdgeRange(int32_t position, int16_t sharpOnly) const;
  int32_t SkipEdges(int32_t start, int16_t sharpOnly, int32_t nSkips) const;
  KROFace* FaceAfter(int32_t position, KROEdge** edges);
  int32_t Find(const KROCell* cell, int32_t after) const;
  KROFace* NextFaceFound(KRODomain* domain, int32_t number, KROFace* iPrev, int16_t iSharpOnly, int32_t nSkips,
                         KROEdge** edges);

  KROBody* _Body = nullptr;
  KRODomain* _Domain = nullptr;
  KROVertex* _Vertex = nullptr;
  KROBoundedCellsIterator* _edgIter = nullptr;
  std::vector<KROCell*> _List;
  std::vector<int16_t> _SideList;
  int32_t _Ncells = 0;
  std::vector<int32_t> _Viv;
  std::vector<int16_t> _VtxSideList;
  int16_t _Full = 0;
  int32_t _NSharp = 0;
  int32_t _NSectors = 0;
  int32_t _CurEdgeIndex = -1;
  // The unit's debug level, read at construction: which trace lines it writes.
  int16_t _dbg = 0;
};

#endif
