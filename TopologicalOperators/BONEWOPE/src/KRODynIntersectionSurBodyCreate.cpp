// The surface/body intersection of the dynamic layer: binding, and the
// newer modeler's operator over the kernel-level surface/body
// intersection. Its solutions are pcurves on the surface, each limited to
// one curve of the intersection, handed to the factory; it makes no body.
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionBodyBody.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTransfoManager.h"
#include "TopologicalOperatorsInputError.h"

namespace {

// Run computes all solutions at once and stores them in _pcurves; the caller then walks them with
// BeginningPCurve, NextPCurve and GetPCurve. No result body is set, so the pcurves are the only
// output.
class KRODynIntersectionSurBodyPLX : public KRODynIntersectionSurBody {
 public:
  KRODynIntersectionSurBodyPLX(KROGeoFactory* factory, KROSurface* surface, KROBody* body,
                               KROPLXJournalList* journal)
      : KRODynIntersectionSurBody(factory, journal), _surface(surface), _body(body) {}

  int Run() override {
    KROGeoFactory* factory = GetFactory();
    if (!_surface || !factory->IsValidObject(_surface))
      (new TopologicalOperatorsInputError(0x20001))->Throw(__FILE__, __LINE__, nullptr);
    if (!_body || !factory->IsValidObject(_body))
      (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    // Makes a second Run start from an empty list. Only the pointers are dropped here; the pcurves
    // themselves are not deleted.
    _pcurves.clear();
    _cursor = 0;
    KROIntersectionSurfaceBody op(factory, _surface, _body);
    op.Run();
    KROCloneManager clones(factory);
    op.BeginningCurve();
    while (op.NextCurve()) {
      KROCell* onSurface = nullptr;
      KROCell* onBody = nullptr;
      KROEdgeCurve* curve = op.GetCurve(onSurface, onBody);
      KROPCurve* pcurve = curve ? curve->GetPCurveOn(_surface) : nullptr;
      // A solution without a curve, or without a pcurve on this surface, is left out, so the list
      // can be shorter than the kernel's.
      if (!pcurve) continue;
      KROCrvLimits limits;
      op.GetCurveLimits(limits);
      // The limits are parameters of the edge curve, while the clone needs them on the pcurve, so
      // each end is converted.
      double a = curve->GetParamOnCurve(limits.GetLow(), pcurve).GetParam();
      double b = curve->GetParamOnCurve(limits.GetHigh(), pcurve).GetParam();
      // The pcurve may run against the edge curve. If low maps to 5.0 and high to 2.0, the swap
      // gives the limits 2.0 to 5.0.
      if (a > b) std::swap(a, b);
      // The pcurve is cloned with the new limits rather than changed, since it still belongs to
      // the edge curve.
      _pcurves.push_back(static_cast<KROPCurve*>(clones.CloneLimited(pcurve, KROCrvLimits(a, b))));
    }
    return 1;
  }
  void BeginningPCurve() override { _cursor = 0; }
  // Must be called before the first GetPCurve. With two pcurves it returns 1, 1, then 0, and after
  // that 0 the cursor still points at the last one.
  unsigned char NextPCurve() override {
    if (_cursor >= _pcurves.size()) return 0;
    ++_cursor;
    return 1;
  }
  KROPCurve* GetPCurve() override { return _cursor > 0 ? _pcurves[_cursor - 1] : nullptr; }

 private:
  KROSurface* _surface;
  KROBody* _body;
  std::vector<KROPCurve*> _pcurves;
  // One past the current pcurve; 0 means before the first, where GetPCurve returns null.
  size_t _cursor = 0;
};

KROEntryPointFct gOlderIntersection = nullptr;
constexpr const char* kFile = "TopologicalOperators/BODYNOPE.m/src/KRODynIntersectionSurBodyCreate";
const kro_dyn_solid::CreatorSite kSite{"KRODynCreateIntersectionSurBodyNOVRA", {kFile, 40}, {kFile, 48}};

}  // namespace

KRODynIntersectionSurBody* KRODynCreateIntersectionSurBodyNUVO(KROGeoFactory* factory, KROSurface* surface,
                                                               KROBody* body, KROPLXJournalList* journal) {
  // The arguments are not checked here; Run refuses a null or invalid surface or body.
  return new KRODynIntersectionSurBodyPLX(factory, surface, body, journal);
}

KRODynIntersectionSurBody* KRODynCreateIntersectionSurBody(KROGeoFactory* factory, KROSurface* surface,
                                                           KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gOlderIntersection, kSite, &KRODynCreateIntersectionSurBodyNUVO, factory, surface, body,
                             journal);
}
