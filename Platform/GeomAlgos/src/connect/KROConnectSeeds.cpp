// Seeds of the constant ball: the intersection of the supports' offsets.
#include "connect/KROConnectSeeds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROKernelErrors.h"
#include "KROMathSetOfPointsND.h"
#include "KROOffsetSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROMathConstants.h"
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

// The parameters of an analytic offset against its base's: U = u uScale,
// V = v vScale + vShift.
struct OffsetMap {
  double uScale = 1.0, vScale = 1.0, vShift = 0.0;
};

// Which way (+1 or -1) the normal Su x Sv of an axial surface points at
// (0, 0) against the direction `out` there (away from the axis, from the
// centre).
double Outward(const KROSurface* base, const KROMathVector& out) {
  KROMathDirection n;
  if (!base->EvaluateNormal(0.0, 0.0, n)) return 0.0;
  return KROMathVector(n) * out > 0.0 ? 1.0 : -1.0;
}

// The offset of a plane, a cylinder, a cone, a sphere or a torus by a
// value as a surface of the same kind (their intersections are then
// answered in closed form), with the map of its parameters from its
// base's: a cylinder's and a sphere's arc lengths scale with the radius, a
// torus's across its tube with the tube's radius, and a cone's offset by d
// has the radius R + d / cos a at the slant - d tan a of the base's (a its
// half angle). Null for other surfaces, an offset the value collapses (a
// radius through zero, a cone through its apex), or one whose parameters
// do not match its base's (checked at the corners of the limits).
KROSurface* AnalyticOffset(KROGeoFactory* factory, KROSurface* base, double value, const KROSurLimits& limits,
                           OffsetMap& map) {
  map = OffsetMap();
  const double res = ga::LengthResolution(factory);
  KROSurface* made = nullptr;
  // The base's angles from its arc lengths (u = a angle).
  const double u0 = limits.GetUMin(), u1 = limits.GetUMax(), v0 = limits.GetVMin(), v1 = limits.GetVMax();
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
    const double out = Outward(base, KROMathVector(axis.GetFirstDirection()));
    const double radius = c->GetRadius() + out * value;
    if (!(radius > res) || out == 0.0) return nullptr;
    map.uScale = radius / c->GetRadius();
    made = factory->CreateCylinder(axis, radius, v0, v1, u0 / c->GetRadius(), u1 / c->GetRadius());
  } else if (base->IsATypeOf(KROTypeSphere)) {
    const KROSphere* s = static_cast<const KROSphere*>(base);
    const KROMathAxis axis = s->GetAxis();
    KROMathPoint p;
    base->Evaluate(0.0, 0.0, &p);
    const double out = Outward(base, p - axis.GetOrigin());
    const double radius = s->GetRadius() + out * value;
    if (!(radius > res) || out == 0.0) return nullptr;
    map.uScale = map.vScale = radius / s->GetRadius();
    made = factory->CreateSphere(axis, radius, u0 / s->GetRadius(), u1 / s->GetRadius(),
                                 std::max(-0.5 * KROPI, v0 / s->GetRadius()), std::min(0.5 * KROPI, v1 / s->GetRadius()));
  } else if (base->IsATypeOf(KROTypeTorus)) {
    const KROTorus* t = static_cast<const KROTorus*>(base);
    const KROMathAxis axis = t->GetAxis();
    KROMathPoint p;
    base->Evaluate(0.0, 0.0, &p);
    // At (0, 0) the tube's centre lies at the major radius along the first
    // direction.
    const KROMathPoint tube = axis.GetOrigin() + KROMathVector(axis.GetFirstDirection()) * t->GetMajorRadius();
    const double out = Outward(base, p - tube);
    const double minor = t->GetMinorRadius() + out * value;
    if (!(minor > res) || out == 0.0) return nullptr;
    map.vScale = minor / t->GetMinorRadius();
    made = factory->CreateTorus(axis, t->GetMajorRadius(), u0 / t->GetMajorRadius(), u1 / t->GetMajorRadius(), minor,
                                v0 / t->GetMinorRadius(), v1 / t->GetMinorRadius());
  } else if (base->IsATypeOf(KROTypeCone)) {
    const KROCone* c = static_cast<const KROCone*>(base);
    const KROMathAxis axis = c->GetAxis();
    const double half = c->GetHalfAngle(), cosine = std::cos(half);
    // Away from the axis and down the slant: the cone's outer normal.
    const KROMathVector outer = KROMathVector(axis.GetFirstDirection()) * cosine -
                                KROMathVector(axis.GetThirdDirection()) * std::sin(half);
    const double out = Outward(base, outer);
    const double radius = c->GetRadius() + out * value / cosine;
    if (!(radius > res) || out == 0.0 || !(cosine > kro_tol::kFineShare)) return nullptr;
    // u is the arc length at the reference radius (1 below the resolution).
    const double a = c->GetRadius() >= res ? c->GetRadius() : 1.0;
    map.uScale = radius / a;
    map.vShift = -out * value * std::tan(half);
    made = factory->CreateCone(axis, radius, 0.5 * KROPI - half, u0 / a, u1 / a, v0 + map.vShift, v1 + map.vShift);
  } else {
    return nullptr;
  }
  // The parameters must carry over: checked at the corners of the limits.
  bool same = true;
  for (int k = 0; k < 4 && same; ++k) {
    const double u = k % 2 ? u1 : u0, v = k / 2 ? v1 : v0;
    KROMathDirection n;
    same = base->EvaluateNormal(u, v, n) &&
           made->EvalPoint(u * map.uScale, v * map.vScale + map.vShift)
                   .DistanceTo(base->EvalPoint(u, v) + KROMathVector(n) * value) <= kro_tol::kFineShare * res;
  }
  if (!same) {
    ga::RemoveUnread(factory, made, {base});
    return nullptr;
  }
  made->SetLimits(KROSurLimits(u0 * map.uScale, u1 * map.uScale, v0 * map.vScale + map.vShift,
                               v1 * map.vScale + map.vShift));
  return made;
}

}  // namespace

std::vector<std::array<double, 4>> ConstantBallSeeds(KROGeoFactory* factory, KROSurface* const s[2], const int o[2],
                                                     double r, const KROSurLimits limits[2]) {
  std::vector<std::array<double, 4>> seeds;
  ScratchSurfaces scratch(factory, s);
  KROSurface* offset[2] = {nullptr, nullptr};
  OffsetMap map[2];
  KROSurLimits box[2] = {limits[0], limits[1]};
  bool refused = false;
  for (int k = 0; k < 2 && !refused; ++k) {
    if (KROSurface* a = AnalyticOffset(factory, s[k], o[k] * r, limits[k], map[k])) {
      offset[k] = scratch.Keep(a);
      a->GetLimits(box[k]);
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
    for (int k = 0; k < 2; ++k) {
      x[2 * static_cast<size_t>(k)] /= map[k].uScale;
      x[2 * static_cast<size_t>(k) + 1] = (x[2 * static_cast<size_t>(k) + 1] - map[k].vShift) / map[k].vScale;
    }
    seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
