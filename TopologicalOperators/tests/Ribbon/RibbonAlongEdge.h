#ifndef RibbonAlongEdge_h
#define RibbonAlongEdge_h
// A ribbon family on one edge support whose track runs along its edge: the
// edge's line on the first face it bounds, reaching 3 beyond each end.
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonWires.h"

namespace ribbon_test {

// Reach of the track beyond each end of its edge.
constexpr double kAlongEdgeBeyond = 3.0;

class AlongEdgeNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  explicit AlongEdgeNuplet(int) : KROTopRibNuplet(1, _nupletSlots) {}
  bool ComputeInitAndExitData(int direction) override { return RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROEdge* edge = static_cast<KROEdge*>(GetSupp(1)->GetSuppCell());
    KROListPtrKROCell faces;
    edge->GetBnddFaces(nullptr, faces);
    if (faces.Size() == 0) return;
    KROSurface* surface = static_cast<KROFace*>(faces[1])->GetSurface();
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    const KROMathVector along = (At(b) - At(a)) / At(a).DistanceTo(At(b));
    KROSurLimits max;
    surface->GetMaxLimits(max);
    KROSurParam p, q;
    surface->GetParamOfPoint(At(a) - kAlongEdgeBeyond * along, p, &max);
    surface->GetParamOfPoint(At(b) + kAlongEdgeBeyond * along, q, &max);
    SetGeoNuplet(new SectionGeoNuplet(GetFactory()->CreatePLine(p, q, surface)));
  }
};

using AlongEdgeMacroTool = FamilyMacroTool<AlongEdgeNuplet, int, 1>;

// The solid's edge between the two points (either way), null when none.
inline KROEdge* EdgeBetween(const kro_test::Solid& s, const KROMathPoint& p, const KROMathPoint& q) {
  for (KROEdge* e : s.edges) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if (At(a).DistanceTo(p) + At(b).DistanceTo(q) < 1e-9 || At(a).DistanceTo(q) + At(b).DistanceTo(p) < 1e-9)
      return e;
  }
  return nullptr;
}

}  // namespace ribbon_test

#endif
