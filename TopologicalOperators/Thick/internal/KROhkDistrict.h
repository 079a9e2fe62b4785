#ifndef KROhkDistrict_h
#define KROhkDistrict_h
// The district of an input vertex: the faces around it grouped by how their
// offsets meet there.
//
// - KROhkSector (chain "Sector"): a maximal run of consecutive faces of one
//   radial sector that carry one signed offset (each face taking it with
//   its side), with the vertex's parameters on each face, the edges
//   between them and the type of each end; or a directional sector, whose
//   faces are directional surfaces (no input face) built along a border.
// - KROhkDistrict: the sectors of one vertex in radial order. It cuts the
//   radial sectors by offset, adds a directional sector on the pocket
//   border of each smooth edge between a face of null offset and a face of
//   non-null offset (with the directional surface reps there; two pocket
//   borders continuing each other at the vertex share one two-face sector
//   joined along the normal line through the vertex), tells
//   whether every sector shares one normal, and records on the initial
//   edge reps whether each edge is sharp or smooth at the vertex.
//
// Every inconsistency raises KROTopOpIntError 13 "TopOpIntShell"; the
// directional sectors of skin borders to extrapolate raise 14
// "TopOpIntNotImplemented".
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathVector.h"
#include "KROSurParam.h"
#include "KROhkAlgoElt.h"

class KRODomain;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROPCurve;
class KROPointOnEdgeCurve;
class KRORadialIterator;
class KROSurface;
class KROVertex;
class KROhkContext;
class KROhkDirectionalSurfRep;
class KROhkNormalPLine;
class KROBorderForPocketOffset;

class KRO_BREPOPS_EXPORT KROhkSector : public KROhkAlgoElt {
 public:
  enum EndType { Dead = 0, Sharp = 1, BiOffset = 2, SkinBorder = 3, Extrapolation = 4 };

  struct FaceRecord {
    KROFace* face = nullptr;  // null in a directional sector
    KROSurface* surface = nullptr;
    int16_t side = 0;  // +1 for the first face, then relative to it
    KROSurParam params[2];
    int16_t nParams = 0;   // 2 when the vertex has two (u, v) images
    int16_t nNormals = 0;  // 2 when the normals there differ
  };
  struct EdgeRecord {
    KROEdge* edge = nullptr;
    KROPCurve* pcurve[2] = {nullptr, nullptr};  // on the face before, after
    int16_t pcOrient[2] = {2, 2};
    KROPointOnEdgeCurve* poec = nullptr;  // the vertex's point on the curve
    int16_t side[2] = {2, 2};             // the edge's use in the face before, after; 2 no face
    int16_t orientAtVertex = 0;           // +1 leaving the vertex along its curve, -1 against
  };

  // The run of faces of radial sector `radialSector` (from 1) starting at
  // its face `firstFace` (from 1) while the faces keep the first face's
  // signed offset (each taken with its side).
  KROhkSector(KROhkContext* context, KRODomain* domain, KRORadialIterator* radial, int32_t domainIndex,
              int32_t radialSector, int32_t firstFace);
  // A directional sector of one or two faces on the surfaces at the
  // parameters (two faces: their points, and the point given, one point;
  // the edge record between them holds the point and the curve's p-curves
  // are the creator's). Offset 0, radial sector index 0.
  KROhkSector(KROhkContext* context, KROSurface* const surfaces[], const KROSurParam params[], int n,
              KROEdgeCurve* curve, KROPointOnEdgeCurve* point);
  ~KROhkSector() override;
  KROhkSector(const KROhkSector& other);  // internal error
  KROhkSector& operator=(const KROhkSector&) = delete;

  static KROhkSector* Cast(KROhkAlgoElt* element);

  double GetOffset() const { return _offset; }
  void SetOffset(double offset) { _offset = offset; }
  KROVertex* GetVertex() const { return _vertex; }
  int32_t GetRadialSectorIndex() const { return _radialSector; }
  int32_t GetFirstFaceIndex() const { return _firstFace; }
  int GetFaceCount() const { return static_cast<int>(_faces.size()); }
  // Face i (0..count-1), edge i (0..count: edge i before face i); another
  // index is an internal error.
  const FaceRecord& GetFace(int i) const;
  const EdgeRecord& GetEdge(int i) const;
  EdgeRecord& GetEdgeForUpdate(int i);
  // Face i's offset: the sector's offset times the face's side.
  double GetFaceOffset(int i) const;
  int16_t IsClosed() const { return _closed; }
  int16_t GetEndType(int end) const;
  // The normal of the first face at its first parameter (not oriented by
  // the side), when every face has one normal; null otherwise.
  const KROMathVector* GetNormal() const { return _normal.get(); }
  bool IsDirectional() const { return _radialSector == 0; }

  // Absorbs `other` when both come from one radial sector of a closed
  // smooth turn and meet at its dead junction (end types (0, 2) and (2, 0)
  // in either order): the sector that ends at the junction comes first,
  // the other's faces (sides turned by the junction) follow, both end
  // types become 2. `other` is deleted and set to null. Different offsets
  // across the junction are an internal error.
  void AbsorbsOtherSector(KROhkSector*& other);

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  void FindEdgeInformations(KRORadialIterator* radial, KROEdge* edge, KROFace* previous, KROFace* current,
                            EdgeRecord& record) const;
  void FindFaceInformations(int index);
  void ComputeEndTypes(KRORadialIterator* radial, bool stoppedFirst, bool stoppedLast);
  void ComputeNormal();

  double _offset = 0.0;
  KROVertex* _vertex = nullptr;
  KRODomain* _domain = nullptr;
  int32_t _domainIndex = 1;
  int32_t _radialSector = 0;
  int32_t _firstFace = 1;
  std::vector<FaceRecord> _faces;
  std::vector<EdgeRecord> _edges;  // faces + 1
  int16_t _closed = 0;
  int16_t _endType[2] = {-1, -1};
  std::unique_ptr<KROMathVector> _normal;
};

class KRO_BREPOPS_EXPORT KROhkDistrict {
 public:
  // Builds every sector (a null iterator, or one without vertex, is an
  // internal error), the common normal and the initial edge reps'
  // sharpness at the vertex. An error during construction deletes the
  // sectors made and goes on.
  KROhkDistrict(KROhkContext* context, KRODomain* domain, KRORadialIterator* radial, int32_t domainIndex);
  // Deletes its sectors (those still in the sector chain).
  virtual ~KROhkDistrict();
  KROhkDistrict(const KROhkDistrict&) = delete;
  KROhkDistrict& operator=(const KROhkDistrict&) = delete;

  KROVertex* GetVertex() const { return _vertex; }
  int GetNbSectors() const { return static_cast<int>(_sectors.size()); }
  // Sector `index` (0-based) in district order; outside: internal error.
  KROhkSector* GetSector(int index) const;
  // The normal sector made for bi-offset edge k (0, 1), null when none.
  int GetNbBiOffsetEdges() const { return static_cast<int>(_biOffset.size()); }
  KROEdge* GetBiOffsetEdge(int k) const;
  KROhkSector* GetNormalSector(int k) const;
  // The directional sector made for extrapolated border edge k (0, 1).
  int GetNbExtrapolationEdges() const { return static_cast<int>(_extrapol.size()); }
  KROEdge* GetExtrapolationEdge(int k) const;
  KROhkSector* GetDirectionalSector(int k) const;
  // The sector on the plane across the border where two extrapolations
  // of different values continue each other; null otherwise.
  KROhkSector* GetPlaneSector() const;
  int16_t GetCompatibleDirectionalSectors() const { return _compatibleDirectional; }
  // 1 when every sector has a normal within half a degree (either way) of
  // the first sector's.
  int16_t HasCommonNormal() const { return _commonNormal; }
  // 1 when the common normal holds and every sector has the first
  // sector's offset relative to the first normal (see the .cpp).
  int16_t IsUniNormal() const;
  // n must be 2 or 3: 1 when the sectors may carry one thick point.
  int16_t AreSectorsCompatible(KROhkSector* const sectors[], int n) const;

 private:
  struct BiOffsetEntry {
    KROEdge* edge = nullptr;
    int32_t before = 0;  // sector numbers
    int32_t after = 0;
    int16_t nonNullSide = -1;
    int32_t normalSector = 0;
  };
  struct ExtrapolEntry {
    KROEdge* edge = nullptr;
    int32_t sector = 0;
    double value = 0.0;
    int16_t end = -1;
    int32_t directionalSector = 0;
  };
  // A border edge at the vertex seen from the face sector it bounds: the
  // sector's face at the edge and the edge's record in the sector.
  struct JunctionRef {
    KROEdge* edge = nullptr;
    KROhkSector* sector = nullptr;
    int face = 0;
    int edgeIndex = 0;
  };

  void CreateAllSectors();
  void CreateFaceSectors();
  void RecordBiOffsetEdges(KROhkSector* sector);
  void RecordExtrapolEdges(KROhkSector* sector);
  void CreateNormalSectorsForPocket();
  // The number of normal sectors two pocket borders at the vertex make:
  // by the tangency of their edges (2 when they break, 1 when they
  // continue), and by the normals of their faces (1 when parallel, else 2,
  // with whether the borders' directions in their surfaces are parallel).
  int CountSectorsByContinuity(const JunctionRef junctions[2]) const;
  int CountSectorsByNormals(const JunctionRef junctions[2], int& parallel) const;
  // The directional sectors of the skin borders to extrapolate at the
  // vertex, and the plane sector when two of them disagree.
  void CreateDirectionalSector();
  void AddPlaneSector();
  // The pocket-border operator of the pcurve (the one recorded on it, else
  // a new one run and recorded), an existing offset plane of the kind
  // (2 pockets, 3 extrapolations) imposed when its surface equals one.
  KROBorderForPocketOffset* GetBorderForPocketOffset(KROPCurve* pcurve, int extrapolate, double value);
  // The normal line two pocket borders continuing each other share at the
  // vertex (kind 6 on their surfaces' attributes): on each border surface
  // the pline of the vertex's normal over the span the border sweeps, one
  // pline when both borders are on one surface; `point` the vertex on its
  // edge curve.
  KROhkNormalPLine* CreateNormalPLine(KROBorderForPocketOffset* const borders[2], const double t[2], KROEdge* edge,
                                      KROPointOnEdgeCurve*& point);
  KROhkDirectionalSurfRep* GetDirectionalSurfRep(KROSurface* surface, double offset, int forceWork);
  void SortSectors();
  void ComputeCommonNormal();
  void SetInitEdgeSharpness();
  KROhkSector* SectorOf(int32_t number) const;
  void DeleteSectors();
  // The trace of a district made (under the unit's debug level): the
  // vertex, the sector count, the common normal, the bi-offset and
  // extrapolation edges, then each sector's dump in district order.
  void Trace() const;

  KROhkContext* _context;
  KRODomain* _domain;
  KRORadialIterator* _radial;
  KROVertex* _vertex = nullptr;
  int32_t _domainIndex;
  std::vector<int32_t> _sectors;  // chain numbers in district order
  std::vector<BiOffsetEntry> _biOffset;
  std::vector<ExtrapolEntry> _extrapol;
  int32_t _planeSector = 0;
  int16_t _compatibleDirectional = 1;
  int16_t _commonNormal = -1;
};

#endif
