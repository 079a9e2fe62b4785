#ifndef KROhkSkinBorder_h
#define KROhkSkinBorder_h
// Skin-border offsets: the free border of an offset skin carried over to
// the offset surfaces. KROhkSkinBorderVRep holds, at a vertex rep of a
// border vertex, the two border edges and the neighbouring border vertex
// reps; KROhkSkinBorderOffOp collects the points cutting each border's
// offset and computes the offset edge reps, one KROhkSkinBdEdgCrvOff per
// border edge curve and surface rep.
//
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROEdge;
class KROEdgeCurve;
class KROPointOnEdgeCurve;
class KROhkAccuPt;
class KROhkPoint;
class KROhkSurfRep;
class KROhkVertexRep;

// Chain "Skbv". The vertex rep points back to it (its skin-border vertex
// rep) while both live: either one going leaves the other without link.
class KRO_BREPOPS_EXPORT KROhkSkinBorderVRep : public KROhkAlgoElt {
 public:
  // A null vertex rep, or one that already has a skin-border vertex rep,
  // is an internal error.
  KROhkSkinBorderVRep(KROhkContext* context, KROhkVertexRep* vertexRep);
  KROhkSkinBorderVRep(const KROhkSkinBorderVRep&) = delete;
  KROhkSkinBorderVRep& operator=(const KROhkSkinBorderVRep&) = delete;
  // Leaves its vertex rep and, unless the chain goes as a whole, the
  // neighbour slots of the other skin-border vertex reps that name it.
  ~KROhkSkinBorderVRep() override;

  static KROhkSkinBorderVRep* Cast(KROhkAlgoElt* element);

  // _VRep, _BorderEdge, _NeighborSkbv, each border edge and neighbour by
  // its tag or number (addresses only with ShowAddr).
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  // Side 0 or 1 takes the border edge when its slot is empty, and the
  // neighbour when its slot is empty; the same edge or neighbour again
  // changes nothing. Another side, another edge in the slot or another
  // neighbour in the slot: the skin border is no manifold at the vertex,
  // KROTopOpInError 6 "TopOpInNonManifold", nothing changed.
  void SetBorderEdge(int side, KROEdge* borderEdge, KROhkSkinBorderVRep* neighbour);
  // Side 0 or 1 (another side is an internal error); null until set.
  KROEdge* GetBorderEdge(int side) const;
  KROhkSkinBorderVRep* GetNeighbor(int side) const;
  KROhkVertexRep* GetVRep() const { return _vRep; }
  // Forgets the vertex rep (and its link back here).
  void Clean();

 private:
  KROhkVertexRep* _vRep = nullptr;
  KROEdge* _borderEdge[2] = {nullptr, nullptr};
  KROhkSkinBorderVRep* _neighborSkbv[2] = {nullptr, nullptr};
};

// The points cutting the offset of one initial border edge curve on one
// surface rep, and the offset edge reps between them.
class KRO_BREPOPS_EXPORT KROhkSkinBdEdgCrvOff {
 public:
  struct Point {
    KROhkPoint* tpt = nullptr;
    KROhkVertexRep* vRep = nullptr;
    KROhkAccuPt* accuPt = nullptr;  // on the surface rep
    double param = 0.0;             // on the initial curve, then the offset
    int16_t endFlag = 0;
    int32_t edges[2] = {-1, -1};  // the input edge starting, ending here
    KROPointOnEdgeCurve* poec = nullptr;
  };
  // Both required (internal error otherwise).
  KROhkSkinBdEdgCrvOff(KROhkContext* context, KROEdgeCurve* initialEdgeCurve, KROhkSurfRep* surfRep);
  KROhkSkinBdEdgCrvOff(const KROhkSkinBdEdgCrvOff&) = delete;
  KROhkSkinBdEdgCrvOff& operator=(const KROhkSkinBdEdgCrvOff&) = delete;
  ~KROhkSkinBdEdgCrvOff() = default;
  // Records the input edge (once, with its orientation on the curve) and
  // the point, at the edge's start (endFlag 0) or end (1); a point of the
  // same vertex rep within the model resolution takes the edge's slot.
  void AddPoint(int16_t endFlag, KROhkPoint* thickPoint, KROhkVertexRep* vertexRep, KROhkAccuPt* accuPt,
                KROEdge* inputEdge, double curveParam);
  // The offset edge curve and the edge reps between consecutive points of
  // different vertex reps; answers their number (0 below two vertex reps).
  int32_t Compute();
  KROEdgeCurve* GetInitialCurve() const { return _initial; }
  KROEdgeCurve* GetOffsetCurve() const { return _offset; }
  KROhkSurfRep* GetSurfRep() const { return _surfRep; }
  const std::vector<Point>& GetPoints() const { return _points; }
  int32_t GetNbEdges() const { return static_cast<int32_t>(_edges.size()); }

 private:
  KROhkContext* _context;
  KROEdgeCurve* _initial;
  KROEdgeCurve* _offset = nullptr;
  KROhkSurfRep* _surfRep;
  std::vector<KROEdge*> _edges;
  std::vector<int16_t> _edgeOrientations;
  std::vector<Point> _points;
};

// The skin-border offsets of a run: run by the edge stage when the run has
// skin-border vertex reps.
class KRO_BREPOPS_EXPORT KROhkSkinBorderOffOp {
 public:
  explicit KROhkSkinBorderOffOp(KROhkContext* context);
  KROhkSkinBorderOffOp(const KROhkSkinBorderOffOp&) = delete;
  KROhkSkinBorderOffOp& operator=(const KROhkSkinBorderOffOp&) = delete;
  ~KROhkSkinBorderOffOp() = default;
  // Collects the points of every border edge curve and surface rep, then
  // computes each collection; answers the number of edge reps made (the
  // to-do flag must be set: internal error otherwise).
  int32_t Run();
  int16_t GetToDo() const { return _toDo; }
  int32_t GetNbCollections() const { return static_cast<int32_t>(_collections.size()); }
  const KROhkSkinBdEdgCrvOff& GetCollection(int32_t i) const { return *_collections.at(static_cast<size_t>(i)); }

 private:
  void Collect();
  KROhkContext* _context;
  int16_t _toDo = 0;
  std::vector<std::unique_ptr<KROhkSkinBdEdgCrvOff>> _collections;
};

#endif
