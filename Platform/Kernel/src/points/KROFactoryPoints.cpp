// Factory creation of points and edge curves. Every creation checks its
// arguments and computes what it needs before the object is made, so that a
// refusal leaves the factory unchanged.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "KROEdgeCurveImpl.h"
#include "KROFactoryImpl.h"
#include "KROKernelTolerances.h"
#include "KROMergedCurveMaps.h"
#include "KROPCurve.h"
#include "KROObjectArgument.h"
#include "KROPointImpl.h"

namespace kro_kernel {

namespace {

void CheckOrientation(int16_t o) {
  if (o != 1 && o != -1) KRORaiseGeoObIn("GeoObInOrientation", "an orientation is +1 or -1");
}

void CheckParam(const KROCrvParam& p) {
  if (!p.IsValuable()) KRORaiseGeoObIn("GeoObInNotValuable", "the parameter has no value");
  if (!std::isfinite(p.GetParam())) KRORaiseGeoObIn("GeoObInParam", "the parameter is not a finite number");
}

// A positive tolerance below the resolution counts as the resolution; 0
// means none.
double EffectiveTolerance(double tolerance, double resolution) {
  if (!(tolerance >= 0.0)) KRORaiseGeoObIn("GeoObInTolerance", "the tolerance is negative");
  return tolerance > 0.0 ? std::max(tolerance, resolution) : 0.0;
}

// Range [lo, hi] of the current limits; raises for empty or null ones.
void RangeOf(const KROCurve* c, double& lo, double& hi) {
  KROCrvLimits l;
  c->GetLimits(l);
  if (l.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "the curve has empty limits");
  lo = std::min(l.GetLowValue(), l.GetHighValue());
  hi = std::max(l.GetLowValue(), l.GetHighValue());
  if (!(hi - lo > 0.0)) KRORaiseGeoObIn("GeoObInLimits", "the curve's limits hold a single parameter");
}

[[noreturn]] void RaiseGap(double gap, double tol) {
  char text[160];
  std::snprintf(text, sizeof text, "the gap %.6g between the curves exceeds the tolerance %.6g", gap, tol);
  KRORaiseGeoObIn("GeoObInGap", text);
}

}  // namespace

// ------------------------------------------------------------ points

KROCartesianPoint* FactoryImpl::CreateCartesianPoint(const KROMathPoint& position) {
  if (!std::isfinite(position.GetX()) || !std::isfinite(position.GetY()) || !std::isfinite(position.GetZ()))
    KRORaiseGeoObIn("GeoObInPoint", "the coordinates are not finite numbers");
  return new (this) CartesianPointImpl(this, position);
}

KROPointOnCurve* FactoryImpl::CreatePointOnCurve(KROCurve* curve, const KROCrvParam& param) {
  Check(curve, "curve of the point");
  CheckParam(param);
  KROCrvParam p = param;
  p.SetReference(curve);
  return new (this) PointOnCurveImpl(this, curve, p);
}

KROPointOnSurface* FactoryImpl::CreatePointOnSurface(KROSurface* surface, const KROSurParam& param) {
  Check(surface, "surface of the point");
  if (!param.IsValuable()) KRORaiseGeoObIn("GeoObInNotValuable", "the parameter has no value");
  KROSurParam p = param;
  p.SetReference(surface);
  return new (this) PointOnSurfaceImpl(this, surface, p);
}

KROPointOnEdgeCurve* FactoryImpl::CreatePointOnEdgeCurve(KROCurve* curve, const KROCrvParam& param,
                                                        KROEdgeCurve* edgeCurve) {
  KROCurve* c = curve;
  KROCrvParam p = param;
  return CreatePointOnEdgeCurve(edgeCurve, 1, &c, &p);
}

KROPointOnEdgeCurve* FactoryImpl::CreatePointOnEdgeCurve(KROEdgeCurve* edgeCurve, int count, KROCurve* const curves[],
                                                        const KROCrvParam params[]) {
  Check(edgeCurve, "edge curve of the point");
  if (count < 1 || !curves || !params) KRORaiseGeoObIn("GeoObInCount", "a point on an edge curve needs a curve and a parameter");
  PointOnEdgeCurveImpl::GivenParams given;
  given.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Check(curves[i], "curve of the point");
    CheckParam(params[i]);
    if (curves[i] != edgeCurve && edgeCurve->GetOrientation(curves[i]) == 0)
      KRORaiseGeoObIn("GeoObInNotHeld", "the curve is not held by the edge curve");
    if (curves[i] == edgeCurve) continue;
    KROCrvParam p = params[i];
    p.SetReference(curves[i]);
    given.emplace_back(curves[i], p);
  }
  KROCrvParam s;
  edgeCurve->TransferParam(curves[0], params[0], edgeCurve, s, 1);
  auto computed = PointOnEdgeCurveImpl::ComputeParams(edgeCurve, s, given);
  return new (this) PointOnEdgeCurveImpl(this, edgeCurve, s, std::move(given), std::move(computed));
}

KROMacroPoint* FactoryImpl::CreateMacroPoint(KROPoint* first, KROPoint* second) {
  // Checked first, so that a refused point leaves no macro point behind.
  for (KROPoint* p : {first, second})
    if (p) KROCheckObjectArgument(p, "the point");
  MacroPointImpl* m = new (this) MacroPointImpl(this);
  if (first) m->AttachPoint(first);
  if (second) m->AttachPoint(second);
  return m;
}

KROPoint* FactoryImpl::CreatePointCopy(KROPoint* point) {
  Check(point, "point to copy");
  // The copy holds the same representations (for a macro point, its
  // members); they are checked before anything is made.
  const int n = point->GetNbRepresentations();
  for (int i = 1; i <= n; ++i) {
    ObjectNode* r = ObjectNode::Of(point->GetRepresentation(i));
    if (!r || r->Removed()) KRORaiseGeoObIn("GeoObInRemoved", "a point held by the point to copy was removed");
  }
  KROPoint* copy = nullptr;
  if (auto* cp = dynamic_cast<KROCartesianPoint*>(point)) {
    copy = new (this) CartesianPointImpl(this, cp->GetMathPoint());
  } else if (auto* pe = dynamic_cast<PointOnEdgeCurveImpl*>(point)) {
    KROEdgeCurve* ec = pe->GetEdgeCurve();
    Check(ec, "edge curve of the point to copy");
    KROCrvParam s;
    pe->GetParam(s);
    const auto computed = PointOnEdgeCurveImpl::ComputeParams(ec, s, pe->Given());
    copy = new (this) PointOnEdgeCurveImpl(this, ec, s, pe->Given(), computed);
  } else if (auto* pc = dynamic_cast<KROPointOnCurve*>(point)) {
    Check(pc->GetCurve(), "curve of the point to copy");
    copy = new (this) PointOnCurveImpl(this, pc->GetCurve(), pc->GetCrvParam());
  } else if (auto* ps = dynamic_cast<KROPointOnSurface*>(point)) {
    Check(ps->GetSurface(), "surface of the point to copy");
    copy = new (this) PointOnSurfaceImpl(this, ps->GetSurface(), ps->GetSurParam());
  } else if (dynamic_cast<KROMacroPoint*>(point)) {
    copy = new (this) MacroPointImpl(this);
  } else {
    KRORaiseGeoObIn("GeoObInForeign", "the point is not a point of this kernel");
  }
  for (int i = 1; i <= n; ++i) copy->AttachPoint(point->GetRepresentation(i));
  return copy;
}

// ------------------------------------------------------------ edge curves

KROEdgeCurve* FactoryImpl::CreateEdgeCurve(KROCurve* curve, int16_t orientation) {
  Check(curve, "curve of the edge curve");
  CheckOrientation(orientation);
  double lo, hi;
  RangeOf(curve, lo, hi);
  // An edge curve of one curve usually gets a pcurve on each of its two
  // faces: room for them from the start.
  EdgeMembers members;
  members.reserve(3);
  EdgeMember& m = members.emplace_back();
  m.curve = curve;
  m.orient = orientation;
  m.map = points::ParamMap::MakeAffine(orientation, 0.0);
  const double s0 = orientation > 0 ? lo : -hi, s1 = orientation > 0 ? hi : -lo;
  return new (this) EdgeCurveImpl(this, KROTypeEdgeCurveOneCurve, std::move(members), s0, s1, 0.0);
}

KROEdgeCurve* FactoryImpl::CreateMergedCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                             double tolerance) {
  return CreateMergedCurveAlong(count, curves, orientations, nullptr, tolerance);
}

namespace {

// Relative rounding of parameters at the ends of a known map, and the number
// of intervals at whose ends a known map is checked (its two ends and its
// middle: a map known by construction is affine, and so is the one it must
// equal).
constexpr double kParamRounding = kro_tol::kRelativeRounding;
constexpr int kKnownMapChecks = 2;

// The member standing for a curve whose parameter t = a s + b along the
// reference is known by construction, checked at a few points: answers false
// (the caller then searches the map) when the map points off the curve's
// limits or strays from the reference by more than the tolerance.
// refPoints: the reference at the checked parameters, evaluated once for
// every member; null for a map verified by its maker (see KROKnownParamMap),
// which is not evaluated.
bool KnownMember(const KROMathPoint refPoints[], double s0, double s1, KROCurve* curve, int16_t orientation, double a,
                 double b, double tol, EdgeMember& out) {
  if (!std::isfinite(a) || !std::isfinite(b) || a == 0.0 || (a > 0.0) != (orientation > 0)) return false;
  const CurveEvalOf m(curve);
  const double slack = kParamRounding * (std::fabs(m.Low()) + std::fabs(m.High()) + 1.0);
  const double ta = a * s0 + b, tb = a * s1 + b;
  if (std::min(ta, tb) < m.Low() - slack || std::max(ta, tb) > m.High() + slack) return false;
  double gap = 0.0;
  for (int k = 0; refPoints && k <= kKnownMapChecks; ++k) {
    const double s = s0 + (s1 - s0) * k / kKnownMapChecks;
    gap = std::max(gap, refPoints[k].DistanceTo(m.Point(a * s + b)));
  }
  if (tol > 0.0 && gap > tol) return false;
  out.curve = curve;
  out.orient = orientation;
  out.map = points::ParamMap::MakeAffine(a, b);
  out.mapKind = KROEdgeCurve::MapAffine;
  out.gap = gap;
  return true;
}

}  // namespace

KROEdgeCurve* FactoryImpl::CreateMergedCurveAlong(int count, KROCurve* const curves[], const int16_t orientations[],
                                                  const kro_platform::KROKnownParamMap maps[], double tolerance) {
  if (count < 1 || !curves) KRORaiseGeoObIn("GeoObInCount", "a merged edge curve needs at least one curve");
  const double tol = EffectiveTolerance(tolerance, _resolution);
  for (int i = 0; i < count; ++i) {
    Check(curves[i], "curve to merge");
    CheckOrientation(orientations ? orientations[i] : 1);
    for (int j = 0; j < i; ++j)
      if (curves[j] == curves[i]) KRORaiseGeoObIn("GeoObInDuplicate", "a curve is given twice");
  }
  const int16_t o0 = orientations ? orientations[0] : 1;
  double lo, hi;
  RangeOf(curves[0], lo, hi);
  // The first curve's parameter t at the edge curve's s: t = a s + b, by
  // its orientation, or by the map given for it (run forward).
  double a = o0, b = 0.0;
  if (maps && maps[0].known) {
    if (o0 != 1 || !std::isfinite(maps[0].scale) || !std::isfinite(maps[0].offset) || !(maps[0].scale > 0.0))
      KRORaiseGeoObIn("GeoObInMap", "the first curve's map must run forward along it");
    a = maps[0].scale;
    b = maps[0].offset;
  }
  const double s0 = std::min((lo - b) / a, (hi - b) / a), s1 = std::max((lo - b) / a, (hi - b) / a);
  EdgeMembers members(1);
  members.reserve(count);
  members[0].curve = curves[0];
  members[0].orient = o0;
  members[0].map = points::ParamMap::MakeAffine(a, b);
  // The reference is read only for members whose maps are checked or
  // searched.
  std::optional<AffineEval> ref;
  auto reference = [&]() -> const AffineEval& {
    if (!ref) ref.emplace(curves[0], a, b);
    return *ref;
  };
  KROMathPoint refPoints[kKnownMapChecks + 1];
  bool refDone = false;
  for (int i = 1; i < count; ++i) {
    const int16_t oi = orientations ? orientations[i] : 1;
    EdgeMember m;
    if (maps && maps[i].known && !maps[i].exact && !refDone) {
      for (int k = 0; k <= kKnownMapChecks; ++k)
        refPoints[k] = reference().Point(s0 + (s1 - s0) * k / kKnownMapChecks);
      refDone = true;
    }
    if (!maps || !maps[i].known ||
        !KnownMember(maps[i].exact ? nullptr : refPoints, s0, s1, curves[i], oi,
                     maps[i].scale * (maps[0].known ? 1 : o0), maps[i].offset, tol, m)) {
      m = BuildMergedMember(reference(), s0, s1, curves[i], oi, tol, _resolution);
    } else if (!maps[i].exact) {
      // A map checked at a few points: its gap is measured as any other's
      // (in closed form for straight and trig pairs, else proven), the
      // check having only told the map is worth keeping.
      const CurveEvalOf member(curves[i]);
      m.gap = std::max(m.gap, points::MaxGap(reference(), member, m.map, s0, s1, false, nullptr, _resolution / 10.0,
                                             &m.gapProven));
    }
    if (tol > 0.0 && m.gap > tol) RaiseGap(m.gap, tol);
    members.push_back(std::move(m));
  }
  return new (this) EdgeCurveImpl(this, KROTypeEdgeCurveMerged, std::move(members), s0, s1, tol);
}

KROEdgeCurve* FactoryImpl::CreateEdgeCurveWithPCurve(KROEdgeCurve* edgeCurve, KROPCurve* pcurve,
                                                     int16_t orientation, double tolerance) {
  Check(edgeCurve, "edge curve");
  Check(pcurve, "pcurve");
  KROCurve* curves[2] = {edgeCurve, pcurve};
  const int16_t orientations[2] = {1, orientation};
  return CreateMergedCurve(2, curves, orientations, tolerance);
}

KROEdgeCurve* FactoryImpl::CreateEdgeCurveFromTwoCurves(KROCurve* first, const KROCrvLimits& firstLimits,
                                                        KROCurve* second, const KROCrvLimits& secondLimits,
                                                        int16_t orientation, double value, int count,
                                                        const double pairs[]) {
  Check(first, "first curve");
  Check(second, "second curve");
  if (first == second) KRORaiseGeoObIn("GeoObInDuplicate", "the two curves are the same");
  CheckOrientation(orientation);
  if (firstLimits.IsEmpty() || secondLimits.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "empty limits");
  double a0 = firstLimits.GetLowValue(), a1 = firstLimits.GetHighValue();
  double b0 = secondLimits.GetLowValue(), b1 = secondLimits.GetHighValue();
  if (a0 > a1) std::swap(a0, a1);
  if (b0 > b1) std::swap(b0, b1);
  if (!(a1 > a0) || !(b1 > b0)) KRORaiseGeoObIn("GeoObInLimits", "the limits hold a single parameter");
  EdgeMember m;
  m.curve = second;
  m.orient = orientation;
  double s0 = a0, s1 = a1;
  if (value == 1.0 || count == 0) {
    // Linear correspondence of the two intervals.
    const double k = (b1 - b0) / (a1 - a0);
    m.map = orientation > 0 ? points::ParamMap::MakeAffine(k, b0 - k * a0) : points::ParamMap::MakeAffine(-k, b1 + k * a0);
    m.mapKind = KROEdgeCurve::MapLinear;
  } else {
    std::vector<double> s, t;
    points::ReadCorrespondence(count, pairs, orientation, s, t);
    m.map = points::ParamMap::MakeTable(s, t);
    m.mapKind = KROEdgeCurve::MapTabulated;
    s0 = std::max(a0, s.front());
    s1 = std::min(a1, s.back());
    if (!(s1 > s0)) KRORaiseGeoObIn("GeoObInLimits", "the correspondence does not cover the first curve's limits");
  }
  EdgeMember r;
  r.curve = first;
  r.map = points::ParamMap::MakeAffine(1.0, 0.0);
  CurveEvalOf ref(first), sec(second);
  m.gap = points::MaxGap(ref, sec, m.map, s0, s1, false, nullptr, _resolution / 10.0, &m.gapProven);
  return new (this) EdgeCurveImpl(this, KROTypeEdgeCurveTwoCurves, {r, m}, s0, s1, 0.0);
}

KROEdgeCurve* FactoryImpl::CreateCompositeEdgeCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                                    const KROCrvLimits limits[], double tolerance) {
  if (count < 1 || !curves || !limits) KRORaiseGeoObIn("GeoObInCount", "a composite edge curve needs a piece");
  const double tol = tolerance > 0.0 ? std::max(tolerance, _resolution) : _resolution;
  if (tolerance < 0.0) KRORaiseGeoObIn("GeoObInTolerance", "the tolerance is negative");
  EdgeMembers pieces;
  double S = 0.0;
  KROMathPoint previousEnd;
  for (int i = 0; i < count; ++i) {
    Check(curves[i], "piece of the composite edge curve");
    const int16_t o = orientations ? orientations[i] : 1;
    CheckOrientation(o);
    if (limits[i].IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "empty limits of a piece");
    const double lo = std::min(limits[i].GetLowValue(), limits[i].GetHighValue());
    const double hi = std::max(limits[i].GetLowValue(), limits[i].GetHighValue());
    if (!(hi > lo)) KRORaiseGeoObIn("GeoObInLimits", "the limits of a piece hold a single parameter");
    const KROMathPoint start = curves[i]->EvalPoint(o > 0 ? lo : hi);
    double join = 0.0;  // distance to the end of the previous piece
    if (i > 0) {
      const double d = join = start.DistanceTo(previousEnd);
      if (d > tol) {
        char text[160];
        std::snprintf(text, sizeof text, "piece %d does not start where piece %d ends (distance %.6g)", i + 1, i, d);
        KRORaiseGeoObIn("GeoObInChain", text);
      }
    }
    previousEnd = curves[i]->EvalPoint(o > 0 ? hi : lo);
    EdgeMember m;
    m.curve = curves[i];
    m.orient = o;
    m.map = o > 0 ? points::ParamMap::MakeAffine(1.0, lo - S) : points::ParamMap::MakeAffine(-1.0, hi + S);
    m.lo = S;
    m.hi = S + (hi - lo);
    m.gap = join;
    S = m.hi;
    pieces.push_back(std::move(m));
  }
  return new (this) EdgeCurveImpl(this, KROTypeEdgeCurveComposite, std::move(pieces), 0.0, S,
                           tolerance > 0.0 ? tol : 0.0);
}

}  // namespace kro_kernel

namespace kro_platform {

KROEdgeCurve* KROCreateMergedCurveAlong(KROGeoFactory* factory, int count, KROCurve* const curves[],
                                        const int16_t orientations[], const KROKnownParamMap maps[],
                                        double tolerance) {
  if (auto* impl = dynamic_cast<kro_kernel::FactoryImpl*>(factory))
    return impl->CreateMergedCurveAlong(count, curves, orientations, maps, tolerance);
  return factory->CreateMergedCurve(count, curves, orientations, tolerance);
}

}  // namespace kro_platform
