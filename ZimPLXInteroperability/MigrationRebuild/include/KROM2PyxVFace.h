#ifndef KROM2PyxVFace_h
#define KROM2PyxVFace_h
// V-faces and contours: the part of an older face lying on one grid
// surface, its v-edges chained into contours, open contours closed by
// their borders, then made into newer faces (inner contours becoming inner
// loops) with one vertex wherever v-edges meet.
#include <vector>

#include "KROListPtr.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"
#include "KROM2PyxSurfUtility.h"

class KRODomain;
class KROFace;
class KROLoop;
class KROMathPoint;
class KROPCurve;
class KROSurface;
class KROSurParam;
class KROVertex;
class KROM2PyxBorder;
class KROM2PyxCouple;
class KROM2PyxFace;
class KROM2PyxSurfaceSkip;
class KROM2PyxVContour;
class KROM2PyxVEdge;

class KRO_M2PYX_EXPORT KROM2PyxVFace : public KROM2PyxObject {
 public:
  // Makes the contours of the v-edges (chained on the father face), merges
  // open contours bounding one region and relimits them by the skips.
  KROM2PyxVFace(KROM2PyxEngine* engine, KROM2PyxFace* father, KROSurface* surface,
                const std::vector<KROM2PyxVEdge*>& vEdges, int orientation,
                const KROListPtr<KROM2PyxSurfaceSkip>* skips);
  ~KROM2PyxVFace() override;
  KROM2PyxVFace(const KROM2PyxVFace&) = delete;
  KROM2PyxVFace& operator=(const KROM2PyxVFace&) = delete;

  KROSurface* GetSurface() const { return _surface; }
  int GetOrientation() const { return _orientation; }
  KROM2PyxFace* GetFatherFace() const { return _father; }
  int GetGeometryOrientation() const;
  const std::vector<KROM2PyxVContour*>& GetContours() const { return _contours; }

  // The neighbour on a side (stored when given).
  KROM2PyxVFace* AdjFace(KROM2PyxSide side, KROM2PyxVFace* face = nullptr);
  KROM2PyxVFace* GetOrBuildAdjFace(KROM2PyxSide side);

  // A contour without edges (the whole box) first when every contour is
  // internal; answers 1 then.
  int TryToAddExternalContour();
  // Contours the given one includes are absorbed; answers whether any was.
  bool MergeWithContours(KROM2PyxVContour* contour);

  short Suppress(KROM2PyxVEdge* vEdge);
  bool IsFatherOf(const KROFace* face) const;
  int GetCornerEdgesOn(KROM2PyxSide side1, KROM2PyxSide side2, KROM2PyxVEdge* out[2]) const;
  KROM2PyxBorder* GetBorderOwning(const KROM2PyxVEdge* vEdge) const;
  KROM2PyxVContour* GetContourOwning(const KROM2PyxVEdge* vEdge) const;
  KROM2PyxBorder* GetBorderOnSide(KROM2PyxSide side) const;
  KROM2PyxCouple* GetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side, int& partial,
                                  bool lenient, KROM2PyxVContour*& contour) const;
  int ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex);
  bool GetAdjEdgeOnCorner(KROM2PyxSide side, KROM2PyxSide other, KROM2PyxVEdge*& out) const;

  // The border v-edges shared with the neighbours.
  void MakeVEdges();
  void MakeVertices();
  void MakeEdges();
  void MakeFaces();
  // Vertices, edges, faces.
  void Make();
  // Each contour's face into the shell with the orientation (a face
  // failing its check raises 0x20001).
  void AddFacesIn(KRODomain* shell, int orientation);
  void GetResultingCells(KROListPtrKROCell& cells) const;

 private:
  void MakeContours(const std::vector<KROM2PyxVEdge*>& vEdges, const KROListPtr<KROM2PyxSurfaceSkip>* skips);
  void InitContours(const std::vector<KROM2PyxVEdge*>& vEdges);
  void MergeContours();

  int _orientation;
  KROSurface* _surface;
  KROM2PyxFace* _father;
  KROM2PyxVFace* _adjacent[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<KROM2PyxVContour*> _contours;
};

class KRO_M2PYX_EXPORT KROM2PyxVContour : public KROM2PyxObject {
 public:
  KROM2PyxVContour(KROM2PyxVFace* vFace, KROM2PyxVEdge* first);
  ~KROM2PyxVContour() override;
  KROM2PyxVContour(const KROM2PyxVContour&) = delete;
  KROM2PyxVContour& operator=(const KROM2PyxVContour&) = delete;

  void Add(KROM2PyxVEdge* vEdge);
  short Suppress(KROM2PyxVEdge* vEdge);
  const std::vector<KROM2PyxVEdge*>& GetVEdges() const { return _vEdges; }
  // Made on first request for an open contour or one without edges.
  KROM2PyxBorder* GetBorder();
  KROM2PyxBorder* PeekBorder() const { return _border; }
  bool IsClosed();
  bool IsInternal() { return IsClosed() && !_vEdges.empty(); }
  // The edge where the contour leaves the interior counterclockwise (in
  // the surface's parameters) and the border parameter there, the edge
  // where it enters and the parameter there; false for a closed contour.
  bool GetExtremities(KROM2PyxVEdge*& last, KROSurParam& lastParam, KROM2PyxVEdge*& first,
                      KROSurParam& firstParam);
  int IsIncluding(KROM2PyxVContour* other);
  void Include(KROM2PyxVContour* other);
  int TryToInclude(KROM2PyxVContour* other);
  void Relimit(const KROListPtr<KROM2PyxSurfaceSkip>* skips);
  KROM2PyxBorder* GetBorderOwning(const KROM2PyxVEdge* vEdge) const;
  bool IsContaining(const KROM2PyxVEdge* vEdge) const;
  KROM2PyxBorder* GetBorderOnSide(KROM2PyxSide side) const;
  // x2: 0 when e1 comes before e2 on the father face, else 1; x1 likewise.
  void GetContactExtremities(const KROM2PyxVEdge* e1, const KROM2PyxVEdge* e2, int& x1, int& x2) const;
  int ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex);
  KROFace* GetFace() const { return _face; }
  void RemoveFace() { _face = nullptr; }
  KROM2PyxVFace* GetFatherFace() const { return _vFace; }
  KROSurface* GetSurface() const;
  // The father face's sense of the edge, or its pcurve's sense in its
  // edge curve without father edge.
  int GetOrientation(const KROM2PyxVEdge* vEdge) const;
  // The pcurve of the v-edge on the contour's surface (the one on the
  // material side on a seam).
  KROPCurve* GetPCurve(KROM2PyxVEdge* vEdge) const;
  // The v-edges in loop order: contour edges and border edges together.
  std::vector<KROM2PyxVEdge*> GetLoopOrder() const;

  void MakeVEdge(KROM2PyxSide side, KROM2PyxVFace* neighbour);
  void MakeEdges();
  void MakeFace();
  void MakeDomainIn(KROM2PyxVContour* outer);
  // Whether this contour lies inside the other (same surface).
  int IsInside(KROM2PyxVContour* other);
  void Dump() const;

  // Vertices where v-edges meet: redo counts the v-edges suppressed on
  // the way (the contour is then run again).
  void MakeVertices(short& redo);
  void MakeVertexBetween(KROM2PyxVEdge* e1, int x1, KROM2PyxVEdge* e2, int x2, const KROMathPoint* point,
                         short& redo);
  void MakeVertexWithOrientedBorder(KROM2PyxVEdge* e, int x, KROM2PyxVEdge* other, int xOther,
                                    const KROMathPoint* point, short& redo);
  KROM2PyxVEdge* GetVEdgeBetween(KROM2PyxVEdge* e1, KROM2PyxVEdge* e2, std::vector<KROM2PyxVEdge*>& around,
                                 int& code);
  void BuildVertexBetween(KROM2PyxVEdge* const* edges, const int* codes, int n, const KROMathPoint* point,
                          short& redo);
  void MakeCornerVertices();
  int GetNextCornerEdges(int corner, KROM2PyxVEdge* out[4]);

 private:
  void AddContourInLoop(KROFace* face, KROLoop* loop);
  void AddVEdgeInFace(KROM2PyxVEdge* vEdge, KROFace* face, KROLoop* loop);
  void SearchForConfusedVertices();
  [[noreturn]] void Fail(const char* message, const char* file, int line) const;
  bool BorderParam(KROM2PyxVEdge* vEdge, int extremity, KROSurParam& param) const;
  // 1 when the face runs with its surface, -1 against.
  int Sense() const;

  KROM2PyxBorder* _border = nullptr;
  KROM2PyxVFace* _vFace;
  std::vector<KROM2PyxVEdge*> _vEdges;
  KROFace* _face = nullptr;
  short _closed = -1;
};

#endif
