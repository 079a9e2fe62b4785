// Profile closure: an open profile wire is first extended at its two ends
// up to the profile limits (straight along the end tangents, by the body
// extrapolation), then closed into one planar face.
//
// The closing curve joins the extended ends in the profile's plane:
// - end tangents within half a degree of each other: the straight segment;
// - otherwise an arc through both ends and a third point M. With d the
//   chord, m its middle, R half the diagonal of the profile limits'
//   elements' box and a = asin(|d| / 2R) (a right angle for a longer
//   chord), M lies at (1 + cos a) R from m, across the chord on the side the
//   tangents turn to (t2 - t1). For a short chord that is the far point of
//   the circle of radius R through both ends.
// The face is a skin of the plane bounded by the wire's segments, its arcs,
// its other curves and the closing curve. An edge whose curve is neither a
// line nor a circle runs along a NURBS of the model: the curve's own when
// it is one (a spline pcurve of a plane carried into the model), an
// ellipse's exact rational form, else the piecewise cubic
// through the curve's points and first derivatives at nodes found by
// subdivision, each span within a tenth of the resolution of the curve.
// The NURBS's poles, in the face's plane, make its pcurve there.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROExtrapolateBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathBox.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathLine.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROScopeExit.h"
#include "KROSkinOperator.h"
#include "KROSweepKinds.h"
#include "KROSweepJournal.h"
#include "KROSweepProfileChecks.h"
#include "KROSweepLimit.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROVertex.h"

namespace {

// The closing element of a profile limit: its propagation body when it
// closes, else its limiting geometry.
KROGeometry* ClosingElement(const KROSweepLimit* limit) {
  if (limit->GetPropagationFlag() == Closing && limit->GetPropagationBody()) return limit->GetPropagationBody();
  return limit->GetLimit();
}

bool StopsAtBody(KROLimitType type) {
  return type == NextAlongAxis || type == ThruNextAlongAxis || type == LastAlongAxis;
}

// The centre and radius of the circle a curve runs on, if it is one.
bool CircleOf(KROCurve* curve, KROMathPoint& centre, double& radius) {
  if (!curve) return false;
  if (auto* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve)) {
    KROCurve* reference = edgeCurve->GetReferenceCurve();
    if (reference && reference != curve) return CircleOf(reference, centre, radius);
  }
  if (auto* arc = dynamic_cast<KROCircle*>(curve)) {
    KROMathCircle circle;
    double from = 0.0, to = 0.0;
    arc->GetCircleData(circle, from, to);
    centre = circle.GetCenter();
    radius = circle.GetRadius();
    return true;
  }
  // The definition is the caller's to free.
  const std::unique_ptr<KROMathGeometry> definition(curve->GetMathDefinition());
  if (auto* math = dynamic_cast<KROMathCircle*>(definition.get())) {
    centre = math->GetCenter();
    radius = math->GetRadius();
    return true;
  }
  return false;
}

// A step's curve as a NURBS of the model: degree and knots, poles,
// weights (none: polynomial), run from parameter `from` to `to` (backwards
// when to < from); unit tangents along the run at both ends.
struct ClosureCurve {
  KROKnotVector knots;
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  double from = 0.0, to = 0.0;
  KROMathVector startTangent, endTangent;
};

// The distance from p to the line through a and b (to a when they meet).
double OffLine(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b) {
  const KROMathVector d = b - a;
  const double length = d.Norm();
  if (length <= 0.0) return (p - a).Norm();
  return ((p - a) ^ d).Norm() / length;
}

// The exact NURBS of the edge curve's reference curve between the
// parameters p0 and p1 of the edge curve, when that curve is a NURBS or an
// ellipse, or a NURBS, spline or ellipse pcurve on a plane (whose
// parameters map affinely into the model), and its parameters map onto
// the edge curve's (checked at the middle); false otherwise.
bool ExactCurve(KROEdgeCurve* edgeCurve, double p0, double p1, double resolution, ClosureCurve& out) {
  KROCurve* reference = edgeCurve;
  for (auto* tree = edgeCurve; tree;) {
    KROCurve* next = tree->GetReferenceCurve();
    if (!next || next == tree) break;
    reference = next;
    tree = dynamic_cast<KROEdgeCurve*>(next);
  }
  if (reference == edgeCurve) return false;
  KROCrvParam r0, r1;
  edgeCurve->TransferParam(edgeCurve, KROCrvParam(p0), reference, r0);
  edgeCurve->TransferParam(edgeCurve, KROCrvParam(p1), reference, r1);
  const KROMathPoint middle = edgeCurve->EvalPoint(0.5 * (p0 + p1));
  // A pcurve's plane, its parameters carried into the model.
  auto* pcurve = dynamic_cast<KROPCurve*>(reference);
  auto* plane = pcurve ? dynamic_cast<KROPlane*>(pcurve->GetSurface()) : nullptr;
  if (pcurve && !plane) return false;
  const auto onPlane = [&](double u, double v) {
    KROMathPoint p;
    plane->Evaluate(u, v, &p);
    return p;
  };
  // A NURBS: its knots and weights, its poles in the model.
  const auto nurbs = [&](const KROKnotVector& knots, int count, const std::function<KROMathPoint(int)>& pole,
                         const std::function<double(int)>& weight) {
    if (knots.IsPeriodic()) return false;
    out.knots = knots;
    out.poles.clear();
    out.weights.clear();
    for (int i = 1; i <= count; ++i) {
      out.poles.push_back(pole(i));
      if (weight) out.weights.push_back(weight(i));
    }
    out.from = r0.GetParam();
    out.to = r1.GetParam();
    return reference->EvalPoint(0.5 * (out.from + out.to)).DistanceTo(middle) <= resolution;
  };
  if (auto* curve = dynamic_cast<KRONurbsCurve*>(reference))
    return nurbs(curve->GetKnotVector(), curve->GetNbPoles(), [&](int i) { return curve->GetPole(i); },
                 curve->IsRational() ? std::function<double(int)>([&](int i) { return curve->GetWeight(i); })
                                     : std::function<double(int)>());
  const auto flat = [&](const KROMathPoint2D& uv) { return onPlane(uv.GetX(), uv.GetY()); };
  if (auto* curve = dynamic_cast<KROPNurbs*>(reference))
    return nurbs(curve->GetKnotVector(), curve->GetNbPoles(), [&](int i) { return flat(curve->GetPole(i)); },
                 curve->IsRational() ? std::function<double(int)>([&](int i) { return curve->GetWeight(i); })
                                     : std::function<double(int)>());
  if (auto* curve = dynamic_cast<KROPSpline*>(reference))
    return nurbs(curve->GetKnotVector(), curve->GetNbPoles(), [&](int i) { return flat(curve->GetPole(i)); },
                 std::function<double(int)>());
  // An ellipse: its centre, and its semi-axes as vectors of the model.
  KROMathPoint centre;
  KROMathVector x, y;
  double scale = 1.0;
  if (auto* ellipse = dynamic_cast<KROEllipse*>(reference)) {
    const KROMathAxis axis = ellipse->GetAxis();
    centre = axis.GetOrigin();
    x = KROMathVector(axis.GetFirstDirection()) * ellipse->GetMajorRadius();
    y = KROMathVector(axis.GetSecondDirection()) * ellipse->GetMinorRadius();
    scale = ellipse->GetParamScale();
  } else if (auto* ellipse = dynamic_cast<KROPEllipse*>(reference)) {
    const KROSurParam c = ellipse->GetCenter();
    const double a = ellipse->GetMajorRadius(), b = ellipse->GetMinorRadius(), angle = ellipse->GetAxisAngle();
    centre = onPlane(c.GetU(), c.GetV());
    x = onPlane(c.GetU() + a * std::cos(angle), c.GetV() + a * std::sin(angle)) - centre;
    y = onPlane(c.GetU() - b * std::sin(angle), c.GetV() + b * std::cos(angle)) - centre;
    scale = a;
  } else {
    return false;
  }
  const auto at = [&](double angle) { return centre + x * std::cos(angle) + y * std::sin(angle); };
  // The way round from the first end through the edge's middle.
  const double start = r0.GetParam() / scale;
  double span = std::fmod(r1.GetParam() / scale - start, 2.0 * KROPI);
  if (span <= 0.0) span += 2.0 * KROPI;
  if (at(start + 0.5 * span).DistanceTo(middle) > resolution) span -= 2.0 * KROPI;
  if (at(start + 0.5 * span).DistanceTo(middle) > resolution) return false;
  // Pieces of at most a quarter turn, each the affine image of a circular
  // arc's rational quadratic form.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(span) / (0.5 * KROPI) - 0.5 / 180.0)));
  const double step = span / pieces, w = std::cos(0.5 * step);
  std::vector<double> values;
  std::vector<int> multiplicities;
  out.poles.clear();
  out.weights.clear();
  for (int i = 0; i <= pieces; ++i) {
    const double angle = start + i * step;
    if (i > 0) {
      const double half = angle - 0.5 * step;
      out.poles.push_back(centre + x * (std::cos(half) / w) + y * (std::sin(half) / w));
      out.weights.push_back(w);
    }
    out.poles.push_back(at(angle));
    out.weights.push_back(1.0);
    values.push_back(i);
    multiplicities.push_back(i == 0 || i == pieces ? 3 : 2);
  }
  out.knots = KROKnotVector(2, 0, values, multiplicities);
  out.from = 0.0;
  out.to = pieces;
  return true;
}

// The piecewise cubic through the curve's points and first derivatives at
// nodes from p0 to p1, a span split in two while its cubic strays from the
// curve by more than `tolerance` at a quarter, the middle or three
// quarters of it. "TopOpInInvalidProfileBody" for a curve no split
// follows.
void HermiteCurve(KROCurve* curve, double p0, double p1, double tolerance,
                  const std::function<void()>& refuse, ClosureCurve& out) {
  const double low = std::min(p0, p1), high = std::max(p0, p1);
  struct Node {
    double t;
    KROMathPoint p;
    KROMathVector d;
  };
  const auto node = [&](double t) {
    Node n{t, KROMathPoint(), KROMathVector()};
    curve->Evaluate(t, &n.p, &n.d);
    return n;
  };
  std::vector<Node> nodes{node(low)};
  std::function<void(const Node&, const Node&, int)> split = [&](const Node& a, const Node& b, int depth) {
    const double h = b.t - a.t;
    const KROMathPoint c1 = a.p + a.d * (h / 3.0), c2 = b.p - b.d * (h / 3.0);
    const auto lerp = [](const KROMathPoint& p, const KROMathPoint& q, double s) { return p + (q - p) * s; };
    bool close = true;
    for (double s : {0.25, 0.5, 0.75}) {
      // The cubic's point by de Casteljau's steps.
      const KROMathPoint p01 = lerp(a.p, c1, s), p12 = lerp(c1, c2, s), p23 = lerp(c2, b.p, s);
      const KROMathPoint cubic = lerp(lerp(p01, p12, s), lerp(p12, p23, s), s);
      if (cubic.DistanceTo(node(a.t + s * h).p) > tolerance) close = false;
    }
    if (close) {
      nodes.push_back(b);
      return;
    }
    if (depth >= 40 || h <= 0.0) refuse();
    const Node m = node(a.t + 0.5 * h);
    split(a, m, depth + 1);
    split(m, b, depth + 1);
  };
  split(nodes.front(), node(high), 0);
  // Double interior knots (continuous tangents): each span's two inner
  // poles; an interior node's point is implied by its neighbours.
  std::vector<double> values;
  std::vector<int> multiplicities;
  out.poles.assign(1, nodes.front().p);
  out.weights.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    values.push_back(nodes[i].t);
    multiplicities.push_back(i == 0 || i + 1 == nodes.size() ? 4 : 2);
    if (i == 0) continue;
    const double h = nodes[i].t - nodes[i - 1].t;
    out.poles.push_back(nodes[i - 1].p + nodes[i - 1].d * (h / 3.0));
    out.poles.push_back(nodes[i].p - nodes[i].d * (h / 3.0));
  }
  out.poles.push_back(nodes.back().p);
  out.knots = KROKnotVector(3, 0, values, multiplicities);
  out.from = p0;
  out.to = p1;
}

// The curve's point at t (de Boor's steps on the homogeneous poles).
KROMathPoint NurbsPoint(const ClosureCurve& c, double t) {
  const int p = c.knots.GetDegree();
  const int n = static_cast<int>(c.poles.size());
  std::vector<double> u;
  for (int i = 0; i < c.knots.GetNbKnots(); ++i)
    for (int m = 0; m < c.knots.GetKnotMultiplicity(i + 1); ++m) u.push_back(c.knots.GetKnot(i + 1));
  // Knot vectors written without their outermost repeats get them back.
  if (static_cast<int>(u.size()) == n + p - 1) {
    u.insert(u.begin(), u.front());
    u.push_back(u.back());
  }
  int k = p;
  while (k < n - 1 && u[k + 1] <= t) ++k;
  std::vector<std::array<double, 4>> d(p + 1);
  for (int j = 0; j <= p; ++j) {
    const KROMathPoint& q = c.poles[j + k - p];
    const double w = c.weights.empty() ? 1.0 : c.weights[j + k - p];
    d[j] = {q.GetX() * w, q.GetY() * w, q.GetZ() * w, w};
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double span = u[j + 1 + k - r] - u[j + k - p];
      const double a = span > 0.0 ? (t - u[j + k - p]) / span : 0.0;
      for (int i = 0; i < 4; ++i) d[j][i] = (1.0 - a) * d[j - 1][i] + a * d[j][i];
    }
  return KROMathPoint(d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]);
}

// Parameters from `from` to `to` (either way) at which the curve runs
// along its chords within `tolerance`: a span is split in two while its
// point at a quarter, the middle or three quarters lies farther from its
// chord.
std::vector<double> FlatNodes(const ClosureCurve& c, double from, double to, double tolerance) {
  std::vector<double> nodes{from};
  std::function<void(double, double, int)> split = [&](double a, double b, int depth) {
    const KROMathPoint pa = NurbsPoint(c, a), pb = NurbsPoint(c, b);
    bool flat = true;
    for (double s : {0.25, 0.5, 0.75})
      if (OffLine(NurbsPoint(c, a + s * (b - a)), pa, pb) > tolerance) flat = false;
    if (flat || depth >= 30) {
      nodes.push_back(b);
      return;
    }
    split(a, 0.5 * (a + b), depth + 1);
    split(0.5 * (a + b), b, depth + 1);
  };
  split(from, to, 0);
  return nodes;
}

// The signed angle an arc of centre c turns about `normal` from a through
// m to b (positive counter-clockwise about the normal).
double ArcTurn(const KROMathPoint& c, const KROMathPoint& a, const KROMathPoint& m, const KROMathPoint& b,
               const KROMathVector& normal) {
  KROMathVector u = a - c;
  u = u * (1.0 / u.Norm());
  const KROMathVector w = normal ^ u;
  const auto angle = [&](const KROMathPoint& p) {
    const double t = std::atan2((p - c) * w, (p - c) * u);
    return t < 0.0 ? t + 2.0 * KROPI : t;
  };
  const double toB = angle(b), toM = angle(m);
  return toM < toB ? toB : toB - 2.0 * KROPI;
}

// The direction a step of a chain runs in from a to b, at a (`atStart`)
// or at b: along the chord, or, for an arc of centre `centre` through
// `middle`, along the circle, or along the step's curve.
KROMathVector StepTangent(const KROMathPoint& a, const KROMathPoint& b, const KROMathPoint* centre,
                          const KROMathPoint& middle, bool atStart, const KROMathVector& normal,
                          const ClosureCurve* curve = nullptr) {
  if (curve) return atStart ? curve->startTangent : curve->endTangent;
  KROMathVector t = b - a;
  if (centre) {
    t = normal ^ ((atStart ? a : b) - *centre);
    if (ArcTurn(*centre, a, middle, b, normal) < 0.0) t = -1.0 * t;
  }
  return t * (1.0 / t.Norm());
}

// The points a step adds to a chain's fan between its ends: an arc's
// middle, a curve's inner poles in the order the step runs.
void AddStepPoints(std::vector<KROMathPoint>& fan, double radius, const KROMathPoint& middle,
                   const ClosureCurve* curve) {
  if (radius > 0.0) fan.push_back(middle);
  if (!curve || curve->poles.size() < 3) return;
  const size_t n = curve->poles.size();
  for (size_t i = 1; i + 1 < n; ++i) fan.push_back(curve->poles[curve->from <= curve->to ? i : n - 1 - i]);
}

// The integral of (u v' - v u') / 2 over the pcurve from a to b (a < b):
// Gauss rules on spans split in two until the halves agree with the whole
// within `tolerance`.
double SweptArea(const KROPCurve* curve, double a, double b, double tolerance, int depth = 0) {
  const auto rule = [&](double low, double high) {
    const double half = 0.5 * (high - low), mid = 0.5 * (high + low), x = std::sqrt(0.6);
    const double nodes[3] = {-x, 0.0, x}, weights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      KROMathPoint2D uv;
      KROMathVector2D d;
      curve->EvaluateUV(mid + nodes[i] * half, &uv, &d);
      sum += weights[i] * 0.5 * (uv.GetX() * d.GetY() - uv.GetY() * d.GetX());
    }
    return sum * half;
  };
  const double m = 0.5 * (a + b);
  const double whole = rule(a, b), halves = rule(a, m) + rule(m, b);
  if (!std::isfinite(whole - halves) || std::fabs(whole - halves) <= tolerance || depth >= 30) return halves;
  return SweptArea(curve, a, m, 0.5 * tolerance, depth + 1) + SweptArea(curve, m, b, 0.5 * tolerance, depth + 1);
}

}  // namespace

struct KROSweepEngine::ChainCurve : ClosureCurve {};

double KROSweepEngine::ChainCurveLowest(const ChainArc& step, const KROMathPoint& origin,
                                        const KROMathVector& across) const {
  if (!step.curve) return 0.0;
  const ChainCurve& c = *step.curve;
  double lowest = std::numeric_limits<double>::max();
  for (double t : FlatNodes(c, c.from, c.to, 0.1 * _factory->GetResolution(0)))
    lowest = std::min(lowest, (NurbsPoint(c, t) - origin) * across);
  return lowest;
}

bool KROSweepEngine::CutChainCurve(ChainArc& step, bool atStart, const KROMathPoint& origin,
                                   const KROMathVector& across, KROMathPoint& tip) const {
  if (!step.curve) return false;
  const double resolution = _factory->GetResolution(0);
  const ChainCurve& c = *step.curve;
  const auto x = [&](double t) { return (NurbsPoint(c, t) - origin) * across; };
  // From the end being cut toward the other, the first span whose far
  // node lies on the positive side: the crossing is in it, found by
  // halving down to a tenth of the resolution.
  const std::vector<double> nodes = FlatNodes(c, atStart ? c.from : c.to, atStart ? c.to : c.from, 0.1 * resolution);
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (x(nodes[i]) <= 0.0) continue;
    double inside = nodes[i], outside = nodes[i - 1];
    for (int halving = 0; halving < 200 && NurbsPoint(c, inside).DistanceTo(NurbsPoint(c, outside)) > 0.1 * resolution;
         ++halving) {
      const double mid = 0.5 * (inside + outside);
      (x(mid) > 0.0 ? inside : outside) = mid;
    }
    const double at = 0.5 * (inside + outside);
    auto cut = std::make_shared<ChainCurve>(c);
    (atStart ? cut->from : cut->to) = at;
    const KROMathPoint p = NurbsPoint(*cut, at);
    tip = p + across * (-((p - origin) * across));
    step.middle = NurbsPoint(*cut, 0.5 * (cut->from + cut->to));
    step.curve = cut;
    return true;
  }
  return false;
}

bool KROSweepEngine::ClosureCuts() const {
  const KROSweepType type = GetSweepType();
  if (!_closure || (type != KROSweepPrism && type != KROSweepGeneral)) return false;
  for (KROLimit id : {StartProfile, EndProfile}) {
    const KROSweepLimit* limit = GetLimit(id);
    if (!limit) continue;
    std::unique_ptr<kro_brepops::SweepOper> operand(limit->GetOperation());
    if (operand && dynamic_cast<KROBody*>(operand->GetBody())) return true;
  }
  return false;
}

KROBody* KROSweepEngine::ProfileExtrapole(KROBody* profile) { return ProfileExtrapoleBasic(profile, 0.0); }

KROBody* KROSweepEngine::ProfileExtrapoleBasic(KROBody* profile, double length) {
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *firstEdge = nullptr, *lastEdge = nullptr;
  int16_t firstSide = 0, lastSide = 0;
  GetBodyExtremities(profile, first, firstEdge, firstSide, last, lastEdge, lastSide);
  if (first == last) return profile;
  const bool revolution = GetSweepType() == KROSweepRevolution;
  const bool extending = std::any_of(std::begin(_limits) + StartProfile, std::end(_limits),
                                     [](const auto& l) { return l && l->GetType() != OffsetFromProfile; });
  if (!extending) return profile;
  KROExtrapolateBody op(_factory, profile, GetBodyCommonSupport(profile), _topReport, 0.2);
  if (revolution || GetSweepType() == KROSweepGeneral) op.SetReplaceMode();
  KROMathBox around(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 0));
  around.Inflate(length + 0.2);
  // A revolution's axis: through its reference plane's origin, along its
  // normal.
  const KROMathPlane reference = revolution ? GetRefPlane() : KROMathPlane();
  const KROMathLine axisLine(reference.GetOrigin(), reference.GetNormal());
  const KROMathDirection axisDirection(reference.GetNormal());
  KRODomain* wire = profile->GetDomain(1);
  // The limits' boxes outlive the calls that hand them over.
  KROMathBox boxes[2];
  KROMathPlane planes[2];
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROSweepLimit* limit = _limits[id].get();
    if (!limit || limit->GetType() == OffsetFromProfile) continue;
    KROGeometry* element = ClosingElement(limit);
    if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
    const int k = id == StartProfile ? 0 : 1;
    KROVertex* vertex = k == 0 ? first : last;
    if (auto* plane = dynamic_cast<KROPlane*>(element)) {
      planes[k] = plane->GetMathPlane();
      op.SetLimitToExtrapolate(vertex, &around, &planes[k], revolution ? &axisLine : nullptr);
    } else {
      boxes[k] = BoxCalculation(element);
      if (revolution)
        op.SetLimitToExtrapolate(vertex, &axisDirection, &boxes[k]);
      else
        op.SetLimitToExtrapolate(vertex, &around, &boxes[k]);
    }
    if (!revolution || !StopsAtBody(limit->GetType())) continue;
    // Which way the extended end turns about the axis: along the reference
    // plane's normal or against it; an end tangent in that plane turns
    // neither way and crosses the axis (status 1).
    KROEdge* edge = k == 0 ? firstEdge : lastEdge;
    KROVertex *v0 = nullptr, *v1 = nullptr;
    KROCrvParam p0, p1;
    edge->GetVertices(&v0, &v1);
    if (!edge->GetCurve() || !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1))
      RaiseInput(2, "TopOpInInvalidProfileBody");
    KROMathVector t = edge->GetCurve()->EvalFirstDeriv(vertex == v0 ? p0 : p1);
    if (k == 0) t = -1.0 * t;
    int16_t o = 1;
    for (int32_t c = 1; c <= wire->GetNbCellUses(); ++c)
      if (wire->GetCell(c, &o) == edge) break;
    const double x = KROMathVector(reference.GetNormal()) * t;
    if (std::fabs(x) <= kro_tol::AngularResolution(_factory) * t.Norm()) {
      limit->SetStatus(1);
      limit->SetAxisReversion(0);
    } else {
      limit->SetAxisReversion((x < 0.0 && o == 1) || (x > 0.0 && o == -1));
    }
  }
  op.Run();
  return op.GetResult();
}

bool KROSweepEngine::IsOpenWire(KROBody* profile) const {
  if (!profile || profile->GetNbDomains() != 1 || profile->GetDomain(1)->GetLowDimension() != 1)
    RaiseInput(2, "TopOpInInvalidProfileBody");
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *firstEdge = nullptr, *lastEdge = nullptr;
  int16_t firstSide = 0, lastSide = 0;
  GetBodyExtremities(profile, first, firstEdge, firstSide, last, lastEdge, lastSide);
  return first != last;
}

KROBody* KROSweepEngine::ProfileClose(KROBody* profile) {
  if (!IsOpenWire(profile)) return profile;  // closed already
  std::vector<ChainArc> arcs;
  const std::vector<KROMathPoint> chain = ExtendedChain(profile, arcs);
  const double resolution = _factory->GetResolution(0);
  // The plane of the chain (the sum of the fan's cross products, the arcs'
  // middles among the corners; zero for corners on one line: nothing to
  // close into a face).
  std::vector<KROMathPoint> fan;
  for (size_t k = 0; k < chain.size(); ++k) {
    fan.push_back(chain[k]);
    if (k < arcs.size()) AddStepPoints(fan, arcs[k].radius, arcs[k].middle, arcs[k].curve.get());
  }
  KROMathVector normal = ChainNormal(fan);
  const KROMathVector u = chain.back() - chain.front();
  if (fan.size() < 3 || u.Norm() <= resolution || normal.Norm() <= resolution * u.Norm())
    RaiseInput(2, "TopOpInInvalidProfileBody");
  normal = normal * (1.0 / normal.Norm());
  // The end tangents: along the wire at its start and at its end.
  const size_t last = chain.size() - 2;
  const KROMathVector t1 = StepTangent(chain[0], chain[1], arcs[0].radius > 0.0 ? &arcs[0].centre : nullptr,
                                       arcs[0].middle, true, normal, arcs[0].curve.get());
  const KROMathVector t2 = StepTangent(chain[last], chain[last + 1],
                                       arcs[last].radius > 0.0 ? &arcs[last].centre : nullptr, arcs[last].middle,
                                       false, normal, arcs[last].curve.get());
  const double turn = std::atan2((t1 ^ t2) * normal, t1 * t2);
  double R = 0.0;
  if (std::fabs(turn) >= 0.5 * KROPI / 180.0) {
    KROMathBox box;
    for (KROLimit id : {StartProfile, EndProfile})
      if (_limits[id] && ClosingElement(_limits[id].get())) box.AddInside(BoxCalculation(ClosingElement(_limits[id].get())));
    R = box.IsEmpty() ? 0.0 : 0.5 * box.GetDiagonalLength();
    if (R <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  // The arc bulges toward the turn of the tangents.
  KROBody* closed = ClosedProfileFace(chain, normal, R, t2 - t1, &arcs);
  ReportClosedFace(profile, closed, chain.back());
  SetProfileLimitCorners(closed, chain.front(), chain.back());
  return closed;
}

void KROSweepEngine::SetProfileLimitCorners(KROBody* closed, const KROMathPoint& start, const KROMathPoint& end) {
  const double resolution = _factory->GetResolution(0);
  KROListPtrKROCell corners;
  closed->GetAllCells(corners, 0);
  for (int32_t i = 1; i <= corners.Size(); ++i) {
    auto* v = static_cast<KROVertex*>(corners[i]);
    if (!v->GetPoint()) continue;
    const KROMathPoint at = v->GetPoint()->GetMathPoint();
    if (_limits[StartProfile] && at.DistanceTo(start) <= resolution) _limits[StartProfile]->SetAssociateCell(v);
    if (_limits[EndProfile] && at.DistanceTo(end) <= resolution) _limits[EndProfile]->SetAssociateCell(v);
  }
}

KROMathVector KROSweepEngine::ChainNormal(const std::vector<KROMathPoint>& chain) {
  KROMathVector normal;
  for (size_t k = 1; k + 1 < chain.size(); ++k) normal = normal + ((chain[k] - chain[0]) ^ (chain[k + 1] - chain[0]));
  return normal;
}

void KROSweepEngine::ReportClosedFace(KROBody* profile, KROBody* closed, const KROMathPoint& wireEnd) {
  if (!_topReport || !closed || closed->GetNbDomains() != 1) return;
  int16_t o = 1;
  if (auto* face = dynamic_cast<KROFace*>(closed->GetDomain(1)->GetCell(1, &o)))
    ReportClosedProfile(profile, face, wireEnd, wireEnd);
}

KROBody* KROSweepEngine::ClosedProfileFace(const std::vector<KROMathPoint>& chain, const KROMathVector& normal,
                                           double radius, const KROMathVector& bulge,
                                           const std::vector<ChainArc>* arcs) {
  const double resolution = _factory->GetResolution(0);
  const KROMathVector u = chain.back() - chain.front();
  if (u.Norm() <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
  // The plane's first direction: the model axis nearest the plane, in it,
  // so that for a plane of the model's axes the face's box (its plane's
  // box over its parameter box) is the face's own.
  const KROMathVector axes[3] = {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)};
  KROMathVector e1 = axes[0];
  for (const KROMathVector& a : axes)
    if (std::fabs(a * normal) < std::fabs(e1 * normal)) e1 = a;
  e1 = e1 - normal * (e1 * normal);
  e1 = e1 * (1.0 / e1.Norm());
  const KROMathVector e2 = normal ^ e1;
  KROPlane* plane = _factory->CreatePlane(chain.front(), e1, e2);
  std::vector<KROSurParam> corners;
  for (const KROMathPoint& p : chain) {
    const KROMathVector v = p - chain.front();
    if (std::fabs(v * normal) > resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
    corners.emplace_back(v * e1, v * e2);
  }
  std::vector<KROPCurve*> loop;
  std::vector<int16_t> orientations;
  // What the wire's arcs add to the area of the corners' polygon: the
  // segment between each arc and its chord, signed as the arc turns.
  double wireSegments = 0.0;
  for (size_t k = 0; k + 1 < corners.size(); ++k) {
    const ChainArc* arc = arcs && k < arcs->size() && (*arcs)[k].radius > 0.0 ? &(*arcs)[k] : nullptr;
    const ChainCurve* curve = arcs && k < arcs->size() ? (*arcs)[k].curve.get() : nullptr;
    if (!arc && curve) {
      // The curve's NURBS in the plane's parameters: its poles there (an
      // affine image, so the same curve), off the plane refused.
      std::vector<KROMathPoint2D> poles;
      for (const KROMathPoint& p : curve->poles) {
        const KROMathVector v = p - chain.front();
        if (std::fabs(v * normal) > resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
        poles.emplace_back(v * e1, v * e2);
      }
      KROPNurbs* pcurve =
          _factory->CreatePNurbs(plane, curve->knots, poles, curve->weights.empty() ? nullptr : &curve->weights);
      const double low = std::min(curve->from, curve->to), high = std::max(curve->from, curve->to);
      pcurve->SetLimits(KROCrvLimits(low, high));
      const bool forward = curve->from <= curve->to;
      const KROSurParam head = pcurve->EvalSurParam(forward ? low : high);
      const KROSurParam tail = pcurve->EvalSurParam(forward ? high : low);
      if (std::hypot(head.GetU() - corners[k].GetU(), head.GetV() - corners[k].GetV()) > resolution ||
          std::hypot(tail.GetU() - corners[k + 1].GetU(), tail.GetV() - corners[k + 1].GetV()) > resolution)
        RaiseInput(2, "TopOpInInvalidProfileBody");
      loop.push_back(pcurve);
      orientations.push_back(forward ? 1 : -1);
      // What the curve adds to the polygon's area: its own sweep about the
      // plane's origin less its chord's.
      const double swept = SweptArea(pcurve, low, high, resolution * resolution);
      wireSegments += (forward ? swept : -swept) -
                      0.5 * (corners[k].GetU() * corners[k + 1].GetV() - corners[k + 1].GetU() * corners[k].GetV());
      continue;
    }
    if (!arc) {
      loop.push_back(_factory->CreatePLine(corners[k], corners[k + 1], plane));
      orientations.push_back(1);
      continue;
    }
    const KROMathVector c = arc->centre - chain.front();
    if (std::fabs(c * normal) > resolution || std::fabs((arc->middle - chain.front()) * normal) > resolution)
      RaiseInput(2, "TopOpInInvalidProfileBody");
    const KROSurParam centre(c * e1, c * e2);
    // Angles in the plane's parameters (the plane is orthonormal and turns
    // counter-clockwise about the normal).
    const double from = std::atan2(corners[k].GetV() - centre.GetV(), corners[k].GetU() - centre.GetU());
    const double turn = ArcTurn(arc->centre, chain[k], arc->middle, chain[k + 1], normal);
    const double r = arc->radius;
    wireSegments += 0.5 * r * r * (turn - std::sin(turn));
    if (turn > 0.0) {
      loop.push_back(_factory->CreatePCircle(r, centre, from, from + turn, plane));
      orientations.push_back(1);
    } else {
      const double to = std::atan2(corners[k + 1].GetV() - centre.GetV(), corners[k + 1].GetU() - centre.GetU());
      loop.push_back(_factory->CreatePCircle(r, centre, to, to - turn, plane));
      orientations.push_back(-1);
    }
  }
  const KROSurParam& uv0 = corners.front();
  const KROSurParam& uv1 = corners.back();
  const size_t n = corners.size();
  double arcSegment = 0.0;
  if (radius <= 0.0) {
    loop.push_back(_factory->CreatePLine(uv1, uv0, plane));
    orientations.push_back(1);
  } else {
    const double R = radius;
    const double du = uv1.GetU() - uv0.GetU(), dv = uv1.GetV() - uv0.GetV();
    const double chord = std::hypot(du, dv);
    // Across the chord, toward the bulge (the plane is orthonormal: its
    // parameters are lengths).
    double nu = -dv / chord, nv = du / chord;
    if (nu * (bulge * e1) + nv * (bulge * e2) < 0.0) {
      nu = -nu;
      nv = -nv;
    }
    const double x = chord / (2.0 * R);
    const double a = x > 1.0 ? 0.5 * KROPI : std::asin(x);
    const double mu = 0.5 * (uv0.GetU() + uv1.GetU()), mv = 0.5 * (uv0.GetV() + uv1.GetV());
    const double s = (std::cos(a) + 1.0) * R;  // from the chord's middle to M
    // The circle through both ends and M: its centre on the bisector.
    const double h = 0.5 * chord, rho = (h * h + s * s) / (2.0 * s);
    const double cu = mu + (s - rho) * nu, cv = mv + (s - rho) * nv;
    double from = std::atan2(uv1.GetV() - cv, uv1.GetU() - cu);
    double to = std::atan2(uv0.GetV() - cv, uv0.GetU() - cu);
    const double through = std::atan2(mv + s * nv - cv, mu + s * nu - cu);
    auto ahead = [](double start, double angle) {
      double d = std::fmod(angle - start, 2.0 * KROPI);
      return d < 0.0 ? d + 2.0 * KROPI : d;
    };
    // Counter-clockwise from the end to the start when that way passes M,
    // else counter-clockwise from the start, run backwards.
    const bool forward = ahead(from, through) < ahead(from, to);
    const double low = forward ? from : to;
    const double high = low + ahead(low, forward ? to : from);
    // The circular segment between the chord and the arc through M (the
    // major one when M lies past the centre), signed as the loop's turn
    // from the end through M back to the start.
    const double sagittaArea = rho * rho * std::acos((rho - s) / rho) - (rho - s) * std::sqrt(std::max(0.0, 2.0 * rho * s - s * s));
    const double Mu = mu + s * nu, Mv = mv + s * nv;
    const double turnThroughM = (Mu - uv1.GetU()) * (uv0.GetV() - uv1.GetV()) - (Mv - uv1.GetV()) * (uv0.GetU() - uv1.GetU());
    arcSegment = turnThroughM > 0.0 ? sagittaArea : -sagittaArea;
    loop.push_back(_factory->CreatePCircle(rho, KROSurParam(cu, cv), low, high, plane));
    orientations.push_back(forward ? 1 : -1);
  }
  // The loop runs counter-clockwise in the plane's parameters, so the
  // skin neither turns it nor the face: its signed area, the polygon's and
  // the closing arc's segment on the side of M.
  double area = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const KROSurParam& a = corners[k];
    const KROSurParam& b = corners[(k + 1) % n];
    area += 0.5 * (a.GetU() * b.GetV() - b.GetU() * a.GetV());
  }
  area += arcSegment + wireSegments;
  if (area < 0.0) {
    std::reverse(loop.begin(), loop.end());
    std::reverse(orientations.begin(), orientations.end());
    for (int16_t& o : orientations) o = static_cast<int16_t>(-o);
  }
  std::vector<KROCrvLimits> limits(loop.size());
  for (size_t k = 0; k < loop.size(); ++k) loop[k]->GetLimits(limits[k]);
  KROSkinOperator skin(_factory, static_cast<int>(loop.size()), loop.data(), limits.data(), orientations.data(),
                       nullptr, KROBodyFreezeOn, nullptr);
  skin.Run();
  return skin.GetResult();
}

KROBody* KROPrismEngine::ProfileClose(KROBody* profile) {
  if (_stiffener) return ProfileCloseStiffener(profile);
  if (!IsOpenWire(profile)) return profile;  // closed already
  // The wire as it is: its ends are extended here, not by the body
  // extrapolation.
  std::vector<ChainArc> arcs;
  const std::vector<KROMathPoint> wire = ProfileChain(profile, arcs);
  const double resolution = _factory->GetResolution(0);
  const double angular = kro_tol::AngularResolution(_factory);
  std::vector<KROMathPoint> fan;
  for (size_t k = 0; k < wire.size(); ++k) {
    fan.push_back(wire[k]);
    if (k < arcs.size()) AddStepPoints(fan, arcs[k].radius, arcs[k].middle, arcs[k].curve.get());
  }
  // The profile's plane: its wire's, else the plane its edges share.
  KROMathVector normal = ChainNormal(fan);
  const size_t n = wire.size();
  const KROMathVector chord = wire[n - 1] - wire[0];
  if (normal.Norm() <= resolution * std::max(chord.Norm(), resolution)) {
    auto* plane = dynamic_cast<KROPlane*>(GetBodyCommonSupport(profile));
    if (!plane) RaiseInput(2, "TopOpInInvalidProfileBody");
    normal = KROMathVector(plane->GetMathPlane().GetNormal());
  }
  normal = normal * (1.0 / normal.Norm());
  // The ends and their tangents, pointing out of the profile.
  const KROMathPoint& p0 = wire[0];
  const KROMathPoint& p1 = wire[n - 1];
  const KROMathVector t0 = -1.0 * StepTangent(wire[0], wire[1], arcs[0].radius > 0.0 ? &arcs[0].centre : nullptr,
                                              arcs[0].middle, true, normal, arcs[0].curve.get());
  const KROMathVector t1 = StepTangent(wire[n - 2], wire[n - 1],
                                       arcs[n - 2].radius > 0.0 ? &arcs[n - 2].centre : nullptr, arcs[n - 2].middle,
                                       false, normal, arcs[n - 2].curve.get());
  // The bisector E: through the ends' middle, along t0 + t1. Ends leaving
  // in opposite directions have none.
  KROMathVector along = t0 + t1;
  if (along.Norm() <= angular) return KROSweepEngine::ProfileClose(profile);
  along = along * (1.0 / along.Norm());
  const KROMathPoint middle = p0 + (p1 - p0) * 0.5;
  // The closing line F: across E where the profile limits' elements end
  // along it.
  KROMathBox box;
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROGeometry* element = _limits[id] ? ClosingElement(_limits[id].get()) : nullptr;
    if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
    box.AddInside(BoxCalculation(element));
  }
  double reach = std::numeric_limits<double>::lowest();
  for (int i = 0; i < 8; ++i) {
    const KROMathPoint corner((i & 1 ? box.GetHigh() : box.GetLow()).GetX(),
                              (i & 2 ? box.GetHigh() : box.GetLow()).GetY(),
                              (i & 4 ? box.GetHigh() : box.GetLow()).GetZ());
    reach = std::max(reach, (corner - middle) * along);
  }
  // Each end straight on along its tangent to F (the tangent meets F: it
  // runs along E's direction, t . (t0 + t1) = 1 + t0 . t1 > 0).
  const auto toF = [&](const KROMathPoint& p, const KROMathVector& t) {
    return (reach - (p - middle) * along) / (t * along);
  };
  const double s0 = toF(p0, t0), s1 = toF(p1, t1);
  // An end at or past F would be extended backwards, folding the face onto
  // itself: such ends are closed as the other sweeps close them.
  if (s0 <= resolution || s1 <= resolution) return KROSweepEngine::ProfileClose(profile);
  const KROMathPoint r0 = p0 + t0 * s0, r1 = p1 + t1 * s1;
  // Extensions that cross close the wire where they cross, without a
  // closing segment.
  const KROMathVector a0 = r0 - p0, a1 = r1 - p1, q = p1 - p0;
  const double denominator = (a0 ^ a1) * normal;
  double u = -1.0, v = -1.0;
  if (std::fabs(denominator) > angular * a0.Norm() * a1.Norm()) {
    u = ((q ^ a1) * normal) / denominator;
    v = ((q ^ a0) * normal) / denominator;
  }
  const bool crossing = u > 0.0 && u <= 1.0 && v > 0.0 && v <= 1.0;
  std::vector<KROMathPoint> chain;
  std::vector<ChainArc> steps;
  chain.push_back(crossing ? p0 + a0 * u : r0);
  steps.emplace_back();
  chain.insert(chain.end(), wire.begin(), wire.end());
  steps.insert(steps.end(), arcs.begin(), arcs.end());
  if (!crossing) {
    chain.push_back(r1);
    steps.emplace_back();
  }
  KROBody* closed = ClosedProfileFace(chain, normal, 0.0, KROMathVector(), &steps);
  ReportClosedFace(profile, closed, chain.back());
  SetProfileLimitCorners(closed, chain.front(), crossing ? chain.front() : chain.back());
  return closed;
}

KROBody* KROPrismEngine::ProfileCloseStiffener(KROBody* profile) {
  if (!IsOpenWire(profile)) return profile;  // closed already
  // The sphere about the profile and both profile limits' bodies.
  KROMathBox box = BoxCalculation(profile);
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROGeometry* element = _limits[id] ? ClosingElement(_limits[id].get()) : nullptr;
    if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
    box.AddInside(BoxCalculation(element));
  }
  const double R = 0.5 * box.GetDiagonalLength();
  const KROMathPoint centre = box.GetLow() + (box.GetHigh() - box.GetLow()) * 0.5;
  std::vector<ChainArc> arcs;
  const std::vector<KROMathPoint> wire = ProfileChain(profile, arcs);
  const double resolution = _factory->GetResolution(0);
  const size_t n = wire.size();
  // The profile's plane, its normal along the prism's direction (the arcs'
  // middles among the corners).
  const KROMathVector along(_direction);
  std::vector<KROMathPoint> fan;
  for (size_t k = 0; k < n; ++k) {
    fan.push_back(wire[k]);
    if (k < arcs.size()) AddStepPoints(fan, arcs[k].radius, arcs[k].middle, arcs[k].curve.get());
  }
  KROMathVector normal = ChainNormal(fan);
  const KROMathVector line = wire[n - 1] - wire[0];
  if (normal.Norm() <= resolution * line.Norm()) {
    const KROMathVector e = line * (1.0 / line.Norm());
    normal = along - e * (along * e);
    if (normal.Norm() <= kro_tol::AngularResolution(_factory)) RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  normal = normal * (1.0 / normal.Norm());
  if (normal * along < 0.0) normal = -1.0 * normal;
  // The end straight on from p along t, out of the profile, to the sphere
  // (p lies inside).
  const auto reach = [&](const KROMathPoint& p, const KROMathVector& t) {
    const KROMathVector w = p - centre;
    const double b = t * w, c = w * w - R * R, disc = b * b - c;
    const double s = disc >= 0.0 ? -b + std::sqrt(disc) : -1.0;
    if (s <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
    return p + t * s;
  };
  const KROMathVector out0 = -1.0 * StepTangent(wire[0], wire[1], arcs[0].radius > 0.0 ? &arcs[0].centre : nullptr,
                                                arcs[0].middle, true, normal, arcs[0].curve.get());
  const KROMathVector out1 = StepTangent(wire[n - 2], wire[n - 1],
                                         arcs[n - 2].radius > 0.0 ? &arcs[n - 2].centre : nullptr,
                                         arcs[n - 2].middle, false, normal, arcs[n - 2].curve.get());
  const KROMathPoint e0 = reach(wire[0], out0), e1 = reach(wire[n - 1], out1);
  // Extensions that cross close the wire where they cross.
  const KROMathVector r = e0 - wire[0], t = e1 - wire[n - 1], q = wire[n - 1] - wire[0];
  const double denominator = (r ^ t) * normal;
  double a = -1.0, b = -1.0;
  if (std::fabs(denominator) > kro_tol::AngularResolution(_factory) * r.Norm() * t.Norm()) {
    a = ((q ^ t) * normal) / denominator;
    b = ((q ^ r) * normal) / denominator;
  }
  std::vector<KROMathPoint> chain;
  std::vector<ChainArc> steps;
  const bool crossing = a > 0.0 && a <= 1.0 && b > 0.0 && b <= 1.0;
  chain.push_back(crossing ? wire[0] + r * a : e0);
  steps.emplace_back();
  chain.insert(chain.end(), wire.begin(), wire.end());
  steps.insert(steps.end(), arcs.begin(), arcs.end());
  if (!crossing) {
    chain.push_back(e1);
    steps.emplace_back();
  }
  const KROMathVector d = e1 - e0;
  KROBody* closed = ClosedProfileFace(chain, normal, crossing ? 0.0 : R,
                                      _stiffenerSide ? (normal ^ d) : -1.0 * (normal ^ d), &steps);
  ReportClosedFace(profile, closed, chain.back());
  // The profile limits' vertices: the face's corners at the extended ends.
  SetProfileLimitCorners(closed, chain.front(), crossing ? chain.front() : chain.back());
  return closed;
}

std::vector<KROMathPoint> KROSweepEngine::ProfileChain(KROBody* profile, std::vector<ChainArc>& arcs) const {
  const double resolution = _factory->GetResolution(0);
  KRODomain* wire = profile->GetDomain(1);
  std::vector<KROMathPoint> chain;
  arcs.clear();
  for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
    int16_t o = 1;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(k, &o));
    KROVertex *v0 = nullptr, *v1 = nullptr;
    KROCrvParam p0, p1;
    edge->GetVertices(&v0, &v1);
    if (!v0 || !v1 || !v0->GetPoint() || !v1->GetPoint() || !edge->GetCurve() ||
        !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1))
      RaiseInput(2, "TopOpInInvalidProfileBody");
    const KROMathPoint a = v0->GetPoint()->GetMathPoint(), b = v1->GetPoint()->GetMathPoint();
    KROEdgeCurve* curve = edge->GetCurve();
    const double t0 = p0.GetParam(), t1 = p1.GetParam();
    const KROMathPoint mid = curve->EvalPoint(0.5 * (t0 + t1));
    ChainArc step;
    KROMathPoint centre;
    double radius = 0.0;
    if (kro_brepops::StraightCurve(curve)) {
      // Straight: the segment between the vertices.
    } else if (CircleOf(curve, centre, radius)) {
      if ((mid - (a + (b - a) * 0.5)).Norm() > resolution) {
        if (radius <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
        step.centre = centre;
        step.radius = radius;
        step.middle = mid;
        // Both ends on the circle (the edge's curve runs on it).
        for (const KROMathPoint& p : {a, b, mid})
          if (std::fabs(p.DistanceTo(step.centre) - step.radius) > resolution)
            RaiseInput(2, "TopOpInInvalidProfileBody");
      }
    } else {
      // Any other curve: its NURBS, the exact one when the curve has it.
      auto exact = std::make_shared<ChainCurve>();
      if (!ExactCurve(curve, t0, t1, resolution, *exact))
        HermiteCurve(curve, t0, t1, 0.1 * resolution, [] { RaiseInput(2, "TopOpInInvalidProfileBody"); }, *exact);
      // Its tangents along the edge from v0 to v1.
      const double sense = t1 >= t0 ? 1.0 : -1.0;
      const auto unit = [&](KROMathVector d, const KROMathVector& otherwise) {
        if (d.Norm() <= resolution * std::max(1.0, (b - a).Norm())) d = otherwise;
        return d.Norm() > 0.0 ? d * (1.0 / d.Norm()) : d;
      };
      exact->startTangent = unit(curve->EvalFirstDeriv(KROCrvParam(t0)) * sense, b - a);
      exact->endTangent = unit(curve->EvalFirstDeriv(KROCrvParam(t1)) * sense, b - a);
      if (o == -1) {
        std::swap(exact->from, exact->to);
        const KROMathVector head = exact->startTangent;
        exact->startTangent = -1.0 * exact->endTangent;
        exact->endTangent = -1.0 * head;
      }
      // A curve whose poles all lie on the chord's line within the
      // resolution is straight.
      const bool flat = std::all_of(exact->poles.begin(), exact->poles.end(),
                                    [&](const KROMathPoint& p) { return OffLine(p, a, b) <= resolution; });
      if (!flat || (b - a).Norm() <= resolution) {
        step.middle = mid;
        step.curve = exact;
      }
    }
    if (chain.empty()) chain.push_back(o == -1 ? b : a);
    chain.push_back(o == -1 ? a : b);
    arcs.push_back(step);
  }
  return chain;
}

std::vector<KROMathPoint> KROSweepEngine::ExtendedChain(KROBody* profile, std::vector<ChainArc>& arcs) {
  // The extended wire is a step on the way, removed here: what its
  // extension reported goes with it.
  const int reported = _topReport ? _topReport->GetNbChildren() : 0;
  KROBody* extended = nullptr;
  std::vector<KROMathPoint> chain;
  KROScopeExit drop([&] {
    if (extended && extended != profile) _factory->Remove(extended, 0);
    DropReportsSince(reported);
  });
  extended = ProfileExtrapole(profile);
  chain = ProfileChain(extended, arcs);
  return chain;
}

void KROSweepEngine::DropReportsSince(int reported) {
  while (_topReport && _topReport->GetNbChildren() > reported) delete _topReport->GetChild(_topReport->GetNbChildren());
}

void KROSweepEngine::ReportClosedProfile(KROBody* profile, KROFace* face, const KROMathPoint& wireEnd,
                                         const KROMathPoint& tail) {
  const double resolution = _factory->GetResolution(0);
  KRODomain* wire = profile->GetDomain(1);
  std::vector<KROCell*> wireEdges;
  std::vector<KROVertex*> wireVertices;
  for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
    int16_t o = 1;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(k, &o));
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    if (wireVertices.empty()) wireVertices.push_back(o == -1 ? v1 : v0);
    wireVertices.push_back(o == -1 ? v0 : v1);
    wireEdges.push_back(edge);
  }
  if (wireEdges.empty()) return;
  const auto near = [&](const KROMathPoint& a, const KROMathPoint& b) { return a.DistanceTo(b) <= resolution; };
  // A straight face edge p-q comes from the wire's edges on its line that
  // overlap it.
  const auto lying = [&](const KROMathPoint& p, const KROMathPoint& q, KROListPtrKROGeometry& olds) {
    const double length = p.DistanceTo(q);
    if (length <= resolution) return;
    const KROMathVector u = (q - p) * (1.0 / length);
    for (size_t e = 0; e < wireEdges.size(); ++e) {
      const KROMathPoint a = wireVertices[e]->GetPoint()->GetMathPoint();
      const KROMathPoint b = wireVertices[e + 1]->GetPoint()->GetMathPoint();
      if (((a - p) ^ u).Norm() > resolution || ((b - p) ^ u).Norm() > resolution) continue;
      const double s0 = (a - p) * u, s1 = (b - p) * u;
      if (std::min(length, std::max(s0, s1)) - std::max(0.0, std::min(s0, s1)) > resolution)
        olds.Append(wireEdges[e]);
    }
  };
  // A curved face edge comes from the wire's edge with the same ends and
  // middle (a wire's arc is taken over whole).
  const auto curved = [&](const KROMathPoint& p, const KROMathPoint& q, const KROMathPoint& middle,
                          KROListPtrKROGeometry& olds) {
    for (size_t e = 0; e < wireEdges.size(); ++e) {
      const KROMathPoint a = wireVertices[e]->GetPoint()->GetMathPoint();
      const KROMathPoint b = wireVertices[e + 1]->GetPoint()->GetMathPoint();
      if (!((near(a, p) && near(b, q)) || (near(a, q) && near(b, p)))) continue;
      auto* wireEdge = static_cast<KROEdge*>(wireEdges[e]);
      KROCrvParam w0, w1;
      if (!wireEdge->GetCurve() || !wireEdge->GetVerticesParamsOnEdgeCurve(&w0, &w1)) continue;
      // The same middle, or (a curve run in other parameters) the face
      // edge's middle on the wire edge.
      KROCrvParam at;
      double distance = resolution + 1.0;
      const KROCrvLimits range(std::min(w0.GetParam(), w1.GetParam()), std::max(w0.GetParam(), w1.GetParam()));
      if (near(wireEdge->GetCurve()->EvalPoint(0.5 * (w0.GetParam() + w1.GetParam())), middle) ||
          (wireEdge->GetCurve()->GetParamOfPoint(middle, at, &range, &distance) && distance <= resolution))
        olds.Append(wireEdges[e]);
    }
  };
  KROListPtrKROCell faceEdges, faceVertices;
  face->GetCommonBorderCells(face, faceVertices, 0);
  face->GetCommonBorderCells(face, faceEdges, 1);
  for (int32_t i = 1; i <= faceVertices.Size(); ++i) {
    auto* v = static_cast<KROVertex*>(faceVertices[i]);
    if (!v->GetPoint()) continue;
    const KROMathPoint at = v->GetPoint()->GetMathPoint();
    KROListPtrKROGeometry olds;
    for (KROVertex* w : wireVertices)
      if (olds.Size() == 0 && w->GetPoint() && near(w->GetPoint()->GetMathPoint(), at)) olds.Append(w);
    if (olds.Size() == 0) olds.Append(near(at, wireEnd) || near(at, tail) ? wireEdges.back() : wireEdges.front());
    _journal->AddProfileCreation(olds, v);
  }
  for (int32_t i = 1; i <= faceEdges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(faceEdges[i]);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    KROCrvParam p0, p1;
    edge->GetVertices(&v0, &v1);
    if (!v0 || !v1 || !v0->GetPoint() || !v1->GetPoint()) continue;
    const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
    KROListPtrKROGeometry olds;
    if (edge->GetCurve() && edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) {
      const KROMathPoint middle = edge->GetCurve()->EvalPoint(0.5 * (p0.GetParam() + p1.GetParam()));
      if ((middle - (p + (q - p) * 0.5)).Norm() <= resolution)
        lying(p, q, olds);
      else
        curved(p, q, middle, olds);
    }
    if (olds.Size() == 0) olds.Append(near(p, wireEnd) || near(q, wireEnd) ? wireEdges.back() : wireEdges.front());
    _journal->AddProfileCreation(olds, edge);
  }
  KROListPtrKROGeometry olds;
  for (KROCell* edge : wireEdges) olds.Append(edge);
  _journal->AddProfileCreation(olds, face);
}
