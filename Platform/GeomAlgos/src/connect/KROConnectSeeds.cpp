// Seeds of the constant ball: the intersection of the supports' offsets.
#include "connect/KROConnectSeeds.h"

#include <memory>
#include <string>

#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROKernelErrors.h"
#include "KROMathSetOfPointsND.h"
#include "KROOffsetSurface.h"
#include "KROSurface.h"
#include "core/KROOperatorHelpers.h"

namespace kro_platform {

namespace {

// The offsets made for one answer, removed when it ends (on an error too),
// their bases kept.
class ScratchSurfaces {
 public:
  explicit ScratchSurfaces(KROGeoFactory* factory, KROSurface* const bases[2])
      : _factory(factory), _bases{bases[0], bases[1]} {}
  ~ScratchSurfaces() {
    for (KROSurface* s : _made) ga::RemoveUnread(_factory, s, {_bases[0], _bases[1]});
  }
  ScratchSurfaces(const ScratchSurfaces&) = delete;
  ScratchSurfaces& operator=(const ScratchSurfaces&) = delete;
  KROSurface* Keep(KROSurface* s) {
    _made.push_back(s);
    return s;
  }

 private:
  KROGeoFactory* _factory;
  KROSurface* _bases[2];
  std::vector<KROSurface*> _made;
};

}  // namespace

std::vector<std::array<double, 4>> ConstantBallSeeds(KROGeoFactory* factory, KROSurface* const s[2], const int o[2],
                                                     double r, const KROSurLimits limits[2]) {
  std::vector<std::array<double, 4>> seeds;
  ScratchSurfaces scratch(factory, s);
  KROSurface* offset[2] = {nullptr, nullptr};
  bool refused = false;
  for (int k = 0; k < 2 && !refused; ++k) {
    KRO_TRY { offset[k] = scratch.Keep(factory->CreateOffsetSurface(s[k], o[k] * r, &limits[k])); }
    KRO_CATCH(KROGeometricObjectsInputError, e) {
      if (std::string(e->GetMsgId()) != "GeoObInOffsetValue") KRO_RETHROW;
      refused = true;
    }
    KRO_ENDTRY
  }
  if (refused) return seeds;
  std::unique_ptr<KROIntersectionSurSur> meet(CreateIntersection(factory, offset[0], offset[1], 1));
  meet->HoldDomain(limits[0], limits[1]);
  meet->Run();
  meet->BeginningCurve();
  while (meet->NextCurve()) {
    // Offsets touching along a curve: the ball meets both supports at one
    // point there, no blend.
    if (meet->GetSignatureOn(offset[0]) == 0) continue;
    KROMathSetOfPointsNDTwoTangents points(4);
    meet->GetDefinitionPoints(points);
    const int n = points.GetNumberOfPoints();
    if (n < 1) continue;
    std::array<double, 4> x;
    points.GetPoint((n + 1) / 2, x.data());
    seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
