// Seeds of the constant ball: the intersection of the supports' offsets.
#include "connect/KROConnectSeeds.h"

#include <memory>
#include <string>

#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROKernelErrors.h"
#include "KROMathSetOfPointsND.h"
#include "KROOffsetSurface.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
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

// The offset of a plane or a cylinder by a value as a surface of the same
// kind (their intersections are then answered in closed form), its
// parameters those of the base times `uScale` in u (a cylinder's u is its
// arc length, which scales with the radius) and the same in v; null for
// other surfaces, a cylinder the offset collapses, or an offset whose
// parameters do not match its base's.
KROSurface* AnalyticOffset(KROGeoFactory* factory, KROSurface* base, double value, const KROSurLimits& limits,
                           double& uScale) {
  uScale = 1.0;
  const double res = ga::LengthResolution(factory);
  KROSurface* made = nullptr;
  KROSurLimits own = limits;
  if (base->IsATypeOf(KROTypePlane)) {
    KROMathPoint p;
    KROMathVector su, sv;
    base->Evaluate(0.0, 0.0, &p, &su, &sv);
    KROMathDirection n;
    if (!base->EvaluateNormal(0.0, 0.0, n)) return nullptr;
    made = factory->CreatePlane(p + KROMathVector(n) * value, su, sv);
  } else if (base->IsATypeOf(KROTypeCylinder)) {
    const KROCylinder* c = static_cast<const KROCylinder*>(base);
    const KROMathAxis axis = c->GetAxis();
    KROMathDirection n;
    if (!base->EvaluateNormal(0.0, 0.0, n)) return nullptr;
    // The normal Su x Sv points away from the axis or towards it.
    const double out = KROMathVector(n) * KROMathVector(axis.GetFirstDirection()) > 0.0 ? 1.0 : -1.0;
    const double radius = c->GetRadius() + out * value;
    if (!(radius > res)) return nullptr;
    uScale = radius / c->GetRadius();
    own = KROSurLimits(limits.GetUMin() * uScale, limits.GetUMax() * uScale, limits.GetVMin(), limits.GetVMax());
    made = factory->CreateCylinder(axis, radius, limits.GetVMin(), limits.GetVMax(),
                                   limits.GetUMin() / c->GetRadius(), limits.GetUMax() / c->GetRadius());
  } else {
    return nullptr;
  }
  // The parameters must carry over: checked at the corners of the limits.
  bool same = true;
  for (int k = 0; k < 4 && same; ++k) {
    const double u = k % 2 ? limits.GetUMax() : limits.GetUMin(), v = k / 2 ? limits.GetVMax() : limits.GetVMin();
    KROMathDirection n;
    same = base->EvaluateNormal(u, v, n) &&
           made->EvalPoint(u * uScale, v).DistanceTo(base->EvalPoint(u, v) + KROMathVector(n) * value) <=
               kro_tol::kFineShare * res;
  }
  if (!same) {
    ga::RemoveUnread(factory, made, {base});
    return nullptr;
  }
  made->SetLimits(own);
  return made;
}

}  // namespace

std::vector<std::array<double, 4>> ConstantBallSeeds(KROGeoFactory* factory, KROSurface* const s[2], const int o[2],
                                                     double r, const KROSurLimits limits[2]) {
  std::vector<std::array<double, 4>> seeds;
  ScratchSurfaces scratch(factory, s);
  KROSurface* offset[2] = {nullptr, nullptr};
  double uScale[2] = {1.0, 1.0};
  KROSurLimits box[2] = {limits[0], limits[1]};
  bool refused = false;
  for (int k = 0; k < 2 && !refused; ++k) {
    if (KROSurface* a = AnalyticOffset(factory, s[k], o[k] * r, limits[k], uScale[k])) {
      offset[k] = scratch.Keep(a);
      box[k] = KROSurLimits(limits[k].GetUMin() * uScale[k], limits[k].GetUMax() * uScale[k], limits[k].GetVMin(),
                            limits[k].GetVMax());
      continue;
    }
    KRO_TRY { offset[k] = scratch.Keep(factory->CreateOffsetSurface(s[k], o[k] * r, &limits[k])); }
    KRO_CATCH(KROGeometricObjectsInputError, e) {
      if (std::string(e->GetMsgId()) != "GeoObInOffsetValue") KRO_RETHROW;
      refused = true;
    }
    KRO_ENDTRY
  }
  if (refused) return seeds;
  std::unique_ptr<KROIntersectionSurSur> meet(CreateIntersection(factory, offset[0], offset[1], 1));
  meet->HoldDomain(box[0], box[1]);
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
    x[0] /= uScale[0];
    x[2] /= uScale[1];
    seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
