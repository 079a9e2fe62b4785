#ifndef KROhkSkinBorder_h
#define KROhkSkinBorder_h
// Skin-border offsets: the free border of an offset skin carried over to
// the offset surfaces. KROhkSkinBorderVRep holds, at a vertex rep of a
// border vertex, the two border edges and the neighbouring border vertex
// reps; KROhkSkinBorderOffOp collects the points cutting each border's
// offset and computes the offset edge reps, one KROhkSkinBdEdgCrvOff per
// border edge curve and surface rep.
//
// The skin-border vertex reps are built; the offset operator and its
// collections are declared only: every operation of theirs raises
// KROTopOpIntError 14 "TopOpIntNotImplemented" until the skin-border
// offsets are built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROEdge;
class KROEdgeCurve;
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

class KRO_BREPOPS_EXPORT KROhkSkinBdEdgCrvOff {
 public:
  KROhkSkinBdEdgCrvOff(KROEdgeCurve* initialEdgeCurve, KROhkSurfRep* surfRep);
  KROhkSkinBdEdgCrvOff(const KROhkSkinBdEdgCrvOff&) = delete;
  KROhkSkinBdEdgCrvOff& operator=(const KROhkSkinBdEdgCrvOff&) = delete;
  ~KROhkSkinBdEdgCrvOff() = default;

  void AddPoint(int16_t endFlag, KROhkPoint* thickPoint, KROhkVertexRep* vertexRep, KROEdge* inputEdge,
                double curveParam);
  // The number of offset edge reps made.
  int32_t Compute();
};

class KRO_BREPOPS_EXPORT KROhkSkinBorderOffOp {
 public:
  explicit KROhkSkinBorderOffOp(KROhkContext* context);
  KROhkSkinBorderOffOp(const KROhkSkinBorderOffOp&) = delete;
  KROhkSkinBorderOffOp& operator=(const KROhkSkinBorderOffOp&) = delete;
  ~KROhkSkinBorderOffOp() = default;

  void Run();
};

#endif
