#ifndef KROhkSkinBorder_h
#define KROhkSkinBorder_h
// Skin-border offsets: the free border of an offset skin carried over to
// the offset surfaces. KROhkSkinBorderVRep holds, at a vertex rep of a
// border vertex, the two border edges and the neighbouring border vertex
// reps; KROhkSkinBorderOffOp collects the points cutting each border's
// offset and computes the offset edge reps, one KROhkSkinBdEdgCrvOff per
// border edge curve and surface rep.
//
// Declared only: every operation raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the skin-border offsets are built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROEdge;
class KROEdgeCurve;
class KROhkPoint;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkSkinBorderVRep : public KROhkAlgoElt {
 public:
  KROhkSkinBorderVRep(KROhkContext* context, KROhkVertexRep* vertexRep);
  KROhkSkinBorderVRep(const KROhkSkinBorderVRep&) = delete;
  KROhkSkinBorderVRep& operator=(const KROhkSkinBorderVRep&) = delete;
  ~KROhkSkinBorderVRep() override = default;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  void SetBorderEdge(int side, KROEdge* borderEdge, KROhkSkinBorderVRep* neighbour);
  KROEdge* GetBorderEdge(int side) const;
  void Clean();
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
