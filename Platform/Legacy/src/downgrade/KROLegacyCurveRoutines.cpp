// Curves reversed, cut, laid or projected on a support, and edges made from
// curves on supports.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KROMathConstants.h"
#include "KRODowngradeRoutines.h"
#include "KROLegacyCreate.h"
#include "KROLegacyKnotTotals.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

using Vec = std::array<double, 3>;

constexpr double kFullTurnDegrees = 360.0;
// Record offsets: a line's (t0, t1, direction, origin) and a NURBS
// curve's header (degree, poles, knots, rational, start, end).
constexpr size_t kLineSize = 8;
// The parameters scale the direction: the point at t is origin plus t times direction, and the
// direction need not have length one.
constexpr size_t kLineDirection = 2;
constexpr size_t kLineOrigin = 5;
// Both conic records begin with the 3x3 matrix (0 to 8) and the centre (9 to 11). A circle goes on
// with its radius at 12 and its angles at 13 and 14; an ellipse with two half axes at 12 and 13,
// the rotation at 14 and the angles at 15 and 16.
constexpr size_t kCircleSize = 15;
constexpr size_t kEllipseSize = 17;
constexpr size_t kConicCentre = 9;
constexpr size_t kConicFirstAxis = 12;
constexpr size_t kEllipseRotation = 14;
constexpr size_t kNurbsHeader = 6;
// The end parameter follows the start, at index 5 of the header.
constexpr size_t kNurbsStart = 4;
// A plane record: 3x3 matrix by rows, column 0 the origin.
constexpr size_t kPlaneSize = 9;
constexpr int kMatrixRow = 3;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

// The plane of a record: origin, directions and unit normal.
struct Plane {
  // The directions a and b are kept as recorded and may be neither of length one nor
  // perpendicular; only the normal is normalised. The distance and projection methods rely on that
  // unit normal.
  Vec origin{}, a{}, b{}, normal{};
  // False means a wrong type, a short record or directions that span no plane. The members may be
  // partly filled by then, so the other methods are to be used only after true.
  bool Load(const Element& e) {
    if (e.userType != KROLegacyPlane || e.record.size() < kPlaneSize) return false;
    const std::vector<double>& m = e.record;
    for (int k = 0; k < kMatrixRow; ++k) {
      origin[static_cast<size_t>(k)] = m[static_cast<size_t>(kMatrixRow * k)];
      a[static_cast<size_t>(k)] = m[static_cast<size_t>(kMatrixRow * k + 1)];
      b[static_cast<size_t>(k)] = m[static_cast<size_t>(kMatrixRow * k + 2)];
    }
    normal = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double n = Norm(normal);
    // Parallel or zero directions give a zero cross product. Written this way round, the test
    // refuses a NaN as well.
    if (!(n > 0)) return false;
    for (double& x : normal) x /= n;
    return true;
  }
  // Signed distance of a point, and the point moved onto the plane.
  double Distance(const Vec& p) const { return Dot(Sub(p, origin), normal); }
  Vec Project(const Vec& p) const {
    const double d = Distance(p);
    return {p[0] - d * normal[0], p[1] - d * normal[1], p[2] - d * normal[2]};
  }
  // A direction has no position, so the origin plays no part, and the result is not brought back
  // to its former length.
  Vec ProjectDirection(const Vec& v) const {
    const double d = Dot(v, normal);
    return {v[0] - d * normal[0], v[1] - d * normal[1], v[2] - d * normal[2]};
  }
  // The plane's own coordinates of a point on it (normal equations).
  void Coordinates(const Vec& p, double& u, double& v) const {
    // The directions may be oblique, so plain dot products would not give u and v. With a =
    // (2,0,0), b = (1,1,0) and d = (3,1,0), the products are aa 4, ab 2, bb 2, ad 6 and bd 4; det
    // is 4, u = (12 - 8) / 4 = 1 and v = (16 - 12) / 4 = 1.
    const Vec d = Sub(p, origin);
    const double aa = Dot(a, a), ab = Dot(a, b), bb = Dot(b, b), ad = Dot(a, d), bd = Dot(b, d);
    // This equals the squared length of the cross product of a and b, which Load has found to be
    // above zero.
    const double det = aa * bb - ab * ab;
    u = (ad * bb - bd * ab) / det;
    v = (bd * aa - ad * ab) / det;
  }
};

// An element of the model that is a curve no edge is made of yet: an
// edge's face uses run along its curve, so such a curve is not changed.
Element* FreeCurve(NOVRAModel* model, int32_t curve, int32_t& error, ModelStore** storeOut) {
  Element* e = kro_legacy::FindElement(model, curve, error, storeOut);
  if (!e) return nullptr;
  // Being in a member ring is what marks a curve as taken. Since gisedg comes through here too, it
  // refuses such a curve instead of making another edge of it.
  if (e->chains.count(KROLegacyChainMembers)) {
    error = KROLegacyErrArgument;
    return nullptr;
  }
  return e;
}

// Replaces an element's record once the element checks with it.
int32_t Replace(ModelStore& store, Element& e, std::vector<double> record, int32_t& error) {
  // The check runs on a copy, so a refused record leaves the element as it was. Only the record is
  // moved back; the chains, the support and the rest of the element stay untouched.
  Element candidate = e;
  candidate.record = std::move(record);
  if (int32_t err = kro_legacy::ValidateElement(store, candidate, store.tolerances[0])) return error = err;
  e.record = std::move(candidate.record);
  return error = KROLegacyOk;
}

// A conic's parameter directions in its plane, as the evaluators take
// them: the first axis turned by the rotation, and the second.
void ConicAxes(const std::vector<double>& r, bool circle, Vec& x, Vec& y) {
  // These are columns 1 and 2 of the matrix by rows. They are made perpendicular and of length
  // one, so that the size of the conic comes from its radius or half axes alone.
  Vec c1 = {r[1], r[4], r[7]}, c2 = {r[2], r[5], r[8]};
  const double n1 = Norm(c1);
  for (double& v : c1) v /= n1;
  const double along = Dot(c2, c1);
  for (size_t k = 0; k < 3; ++k) c2[k] -= along * c1[k];
  const double n2 = Norm(c2);
  for (double& v : c2) v /= n2;
  // A circle's record has no rotation: the same index holds its end angle there. The rotation is
  // used in radians, unlike the start and end angles, which are in degrees.
  const double rot = circle ? 0.0 : r[kEllipseRotation];
  for (size_t k = 0; k < 3; ++k) {
    // A rotation of a quarter turn makes x the second column and y the first one reversed.
    x[k] = c1[k] * std::cos(rot) + c2[k] * std::sin(rot);
    y[k] = -c1[k] * std::sin(rot) + c2[k] * std::cos(rot);
  }
}

}  // namespace

int32_t mnpinv(NOVRAModel* model, int32_t curve, int32_t& error) {
  ModelStore* store = nullptr;
  Element* e = FreeCurve(model, curve, error, &store);
  if (!e) return error;
  // The cases below change this copy; the element gets it at the end, through Replace, and only if
  // it checks.
  std::vector<double> r = e->record;
  switch (e->userType) {
    case KROLegacyLine: {
      if (r.size() != kLineSize) return error = KROLegacyErrRecordSize;
      // o + t x over [t0, t1] becomes o - t x over [-t1, -t0].
      const double t0 = r[0];
      // The ends swap as well as change sign, which keeps the span ascending: [2, 5] becomes [-5,
      // -2], and the point at 3 is then found at -3.
      r[0] = -r[1];
      r[1] = -t0;
      for (size_t k = 0; k < 3; ++k) r[kLineDirection + k] = -r[kLineDirection + k];
      break;
    }
    case KROLegacyCircle:
    case KROLegacyEllipse: {
      const bool circle = e->userType == KROLegacyCircle;
      if (r.size() != (circle ? kCircleSize : kEllipseSize)) return error = KROLegacyErrRecordSize;
      // The normal and the second direction turned over, the rotation and
      // the angles negated: the point at -t is the former point at t.
      for (int k = 0; k < kMatrixRow; ++k) {
        // Turning two of the three columns over keeps the handedness of the matrix. With the
        // rotation negated too, ConicAxes gives the same x as before and the opposite y, which is
        // what reverses the direction of travel.
        r[static_cast<size_t>(kMatrixRow * k)] = -r[static_cast<size_t>(kMatrixRow * k)];
        r[static_cast<size_t>(kMatrixRow * k + 2)] = -r[static_cast<size_t>(kMatrixRow * k + 2)];
      }
      if (!circle) r[kEllipseRotation] = -r[kEllipseRotation];
      const size_t angles = circle ? kCircleSize - 2 : kEllipseSize - 2;
      const double start = r[angles];
      // A span from 30 to 120 degrees becomes -120 to -30, still ascending.
      r[angles] = -r[angles + 1];
      r[angles + 1] = -start;
      break;
    }
    case KROLegacyNurbsCurve: {
      kro_legacy::NurbsCurveData d;
      if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return error = err;
      const auto n = static_cast<size_t>(d.poleCount), k = static_cast<size_t>(d.knotCount);
      // A parameter t is mirrored to first + last - t, so the knot range keeps its ends. Knots 0,
      // 1, 4 become 0, 3, 4, and a curve trimmed to [1, 4] is then trimmed to [0, 3].
      const double first = d.knots[0], last = d.knots[k - 1];
      std::vector<double> out(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(kNurbsHeader));
      out[kNurbsStart] = first + last - d.end;
      out[kNurbsStart + 1] = first + last - d.start;
      // Poles, weights, knots and multiplicities are written in this order, each list backwards. A
      // pole keeps its x, y, z order, so it is copied as a block of three. The loops test before
      // they decrement, since an unsigned index cannot go below zero.
      for (size_t i = n; i-- > 0;) out.insert(out.end(), d.poles + 3 * i, d.poles + 3 * i + 3);
      for (size_t i = n; i-- > 0;) out.push_back(d.weights ? d.weights[i] : 1.0);
      for (size_t i = k; i-- > 0;) out.push_back(first + last - d.knots[i]);
      for (size_t i = k; i-- > 0;) out.push_back(d.multiplicities[i]);
      // A different length means that the old record was not laid out as rebuilt here, and it is
      // left unchanged.
      if (out.size() != r.size()) return error = KROLegacyErrRecordSize;
      r = std::move(out);
      break;
    }
    default:
      return error = KROLegacyErrWrongType;
  }
  return Replace(*store, *e, std::move(r), error);
}

int32_t courel(NOVRAModel* model, int32_t curve, const double point[3], int32_t side, int32_t& error) {
  // The side is also the offset of the value to replace: 0 moves the start to the point and keeps
  // the rest up to the end, 1 moves the end.
  if (!point || (side != 0 && side != 1)) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  Element* e = FreeCurve(model, curve, error, &store);
  if (!e) return error;
  const Vec p = {point[0], point[1], point[2]};
  // A NaN would slip through the distance tests below, since a comparison with it is false.
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return error = KROLegacyErrNotFinite;
  const double tolerance = store->tolerances[0];
  std::vector<double> r = e->record;
  switch (e->userType) {
    case KROLegacyLine: {
      if (r.size() != kLineSize) return error = KROLegacyErrRecordSize;
      const Vec x = {r[kLineDirection], r[kLineDirection + 1], r[kLineDirection + 2]};
      const Vec o = {r[kLineOrigin], r[kLineOrigin + 1], r[kLineOrigin + 2]};
      // Dividing by the squared length gives t in the line's own parameter: with origin 0,
      // direction (2,0,0) and the point (6,0,0), t is 12 / 4 = 3. The point at t is then compared
      // with the given one, as t alone does not tell how far off the line it lies.
      const double t = Dot(Sub(p, o), x) / Dot(x, x);
      const Vec at = {o[0] + t * x[0], o[1] + t * x[1], o[2] + t * x[2]};
      if (Norm(Sub(at, p)) > tolerance) return error = KROLegacyErrArgument;
      // The point must cut the line's span, leaving some of it.
      if (!(t > r[0] && t < r[1])) return error = KROLegacyErrArgument;
      r[static_cast<size_t>(side)] = t;
      break;
    }
    case KROLegacyCircle:
    case KROLegacyEllipse: {
      const bool circle = e->userType == KROLegacyCircle;
      if (r.size() != (circle ? kCircleSize : kEllipseSize)) return error = KROLegacyErrRecordSize;
      Vec x{}, y{};
      ConicAxes(r, circle, x, y);
      const Vec o = {r[kConicCentre], r[kConicCentre + 1], r[kConicCentre + 2]};
      const double a = r[kConicFirstAxis], b = circle ? a : r[kConicFirstAxis + 1];
      const Vec d = Sub(p, o);
      // Dividing by the half axes turns the ellipse into a unit circle, so this is the ellipse's
      // parameter and not the polar angle of the point. The sign of both arguments picks the right
      // quadrant.
      const double t = std::atan2(Dot(d, y) / b, Dot(d, x) / a);
      const Vec at = {o[0] + a * std::cos(t) * x[0] + b * std::sin(t) * y[0],
                      o[1] + a * std::cos(t) * x[1] + b * std::sin(t) * y[1],
                      o[2] + a * std::cos(t) * x[2] + b * std::sin(t) * y[2]};
      // The parameter ignores the distance from the centre and from the conic's plane; comparing
      // the rebuilt point catches both.
      if (Norm(Sub(at, p)) > tolerance) return error = KROLegacyErrArgument;
      const size_t angles = circle ? kCircleSize - 2 : kEllipseSize - 2;
      const double start = r[angles], end = r[angles + 1];
      // The angle in degrees, taken within the span from its start.
      double angle = t / KRODegreeToRadian;
      // The inner fmod keeps the sign of its argument, hence the added turn and the second fmod.
      // With start 300 and angle -20, the difference -320 becomes 40 and the angle 340, which fits
      // a span of 300 to 400.
      angle = start + std::fmod(std::fmod(angle - start, kFullTurnDegrees) + kFullTurnDegrees, kFullTurnDegrees);
      // A point at either end is refused, as it would leave nothing of the arc or cut nothing off.
      if (!(angle > start && angle < end)) return error = KROLegacyErrArgument;
      r[angles + static_cast<size_t>(side)] = angle;
      break;
    }
    default:
      return error = KROLegacyErrWrongType;
  }
  return Replace(*store, *e, std::move(r), error);
}

int32_t gslplp(NOVRAModel* model, int32_t line, int32_t support, int32_t& onSupport, int32_t& error) {
  onSupport = 0;
  ModelStore* store = nullptr;
  const Element* l = kro_legacy::FindElement(model, line, error, &store);
  if (!l) return error;
  const Element* s = store->Find(support);
  if (!s) return error = store->Check(support);
  Plane plane;
  if (l->userType != KROLegacyLine || l->record.size() != kLineSize || !plane.Load(*s))
    return error = KROLegacyErrWrongType;
  // Both ends on the plane.
  const std::vector<double>& r = l->record;
  // The distance from the plane varies linearly along a line, so two ends within tolerance vouch
  // for the points between them.
  for (size_t end = 0; end < 2; ++end) {
    const Vec at = {r[kLineOrigin] + r[end] * r[kLineDirection], r[kLineOrigin + 1] + r[end] * r[kLineDirection + 1],
                    r[kLineOrigin + 2] + r[end] * r[kLineDirection + 2]};
    if (std::fabs(plane.Distance(at)) > store->tolerances[0]) return error = KROLegacyErrArgument;
  }
  // A copy is passed because giwln adds an element to the same store, and r refers to a record
  // inside it.
  const std::vector<double> record = r;
  if (giwln(model, record.data(), onSupport, error)) return onSupport = 0, error;
  // The support has to be recorded on the new line: gisedg finds the plane of its edge there.
  store->Find(onSupport)->support = support;
  return error = KROLegacyOk;
}

int32_t KROLegacyLineOnPlane(NOVRAModel* model, const double first[3], const double second[3], int32_t plane,
                             int32_t& onPlane, int32_t& stage, int32_t& error) {
  onPlane = 0;
  // On an error, stage 1 tells that the 3D line could not be made and stage 2 that it could not be
  // laid on the plane. It stays 2 on success.
  stage = 1;
  int32_t line = 0;
  if (gcwln(model, first, 1, second, 1, line, error)) return error;
  stage = 2;
  // The outcome is kept aside because the 3D line is erased whether or not it could be laid.
  const int32_t laid = gslplp(model, line, plane, onPlane, error);
  // Made just above and only read since: no element is made of the line, no
  // set holds it, so it goes as gieras would erase it, without its walks.
  ModelStore* store = kro_legacy::StoreOf(model);
  kro_legacy::EraseUnheld(*store, *store->Find(line));
  return error = laid;
}

int32_t gscpmb(NOVRAModel* model, int32_t curve, int32_t support, const double*, int32_t& onSupport,
               int32_t& error) {
  onSupport = 0;
  ModelStore* store = nullptr;
  const Element* c = kro_legacy::FindElement(model, curve, error, &store);
  if (!c) return error;
  const Element* s = store->Find(support);
  if (!s) return error = store->Check(support);
  Plane plane;
  if (!plane.Load(*s)) return error = KROLegacyErrWrongType;
  std::vector<double> r = c->record;
  // The projection along the normal is affine: a line stays a line and a
  // NURBS curve keeps its knots and weights with its poles projected.
  switch (c->userType) {
    case KROLegacyLine: {
      if (r.size() != kLineSize) return error = KROLegacyErrRecordSize;
      // The direction is not normalised again, so the line keeps its span. On the plane z = 0 the
      // direction (1,0,1) becomes (1,0,0), and the point at t = 2 lands under the former point at
      // t = 2.
      const Vec x = plane.ProjectDirection({r[kLineDirection], r[kLineDirection + 1], r[kLineDirection + 2]});
      const Vec o = plane.Project({r[kLineOrigin], r[kLineOrigin + 1], r[kLineOrigin + 2]});
      std::copy(x.begin(), x.end(), r.begin() + static_cast<std::ptrdiff_t>(kLineDirection));
      std::copy(o.begin(), o.end(), r.begin() + static_cast<std::ptrdiff_t>(kLineOrigin));
      if (giwln(model, r.data(), onSupport, error)) return onSupport = 0, error;
      break;
    }
    case KROLegacyNurbsCurve: {
      kro_legacy::NurbsCurveData d;
      if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return error = err;
      std::vector<double> poles;
      for (int32_t i = 0; i < d.poleCount; ++i) {
        const Vec q = plane.Project({d.poles[3 * i], d.poles[3 * i + 1], d.poles[3 * i + 2]});
        poles.insert(poles.end(), q.begin(), q.end());
      }
      std::vector<int32_t> mults;
      for (int32_t i = 0; i < d.knotCount; ++i) mults.push_back(static_cast<int32_t>(d.multiplicities[i]));
      // The weights go along only for a rational curve; a null pointer stands for a curve without
      // them.
      if (KROLegacyMakeNurbsCurve(model, d.degree, d.poleCount, poles.data(), d.rational ? d.weights : nullptr,
                                  d.knotCount, d.knots, mults.data(), d.start, d.end, onSupport, error))
        return onSupport = 0, error;
      break;
    }
    default:
      return error = KROLegacyErrWrongType;
  }
  store->Find(onSupport)->support = support;
  return error = KROLegacyOk;
}

int32_t gisedg(NOVRAModel* model, int32_t onSupport, int32_t, int32_t& edge, int32_t& error) {
  edge = 0;
  ModelStore* store = nullptr;
  const Element* c = FreeCurve(model, onSupport, error, &store);
  if (!c) return error;
  // A support of 0 means that the curve was not laid on anything, and no edge can be made of it.
  const Element* s = c->support ? store->Find(c->support) : nullptr;
  Plane plane;
  if (!s || !plane.Load(*s)) return error = KROLegacyErrWrongType;
  const int32_t support = s->number;
  const std::vector<double> r = c->record;
  // The pcurve: the curve in the plane's coordinates, exact (the plane's
  // coordinates are affine in space).
  std::vector<double> uv;
  // Adds a point's (u, v) pair to uv, or returns false and adds nothing when the point is off the
  // plane. The callers stop at the first false, so a partly filled uv is not used.
  auto push = [&](const Vec& p) {
    if (std::fabs(plane.Distance(p)) > store->tolerances[0]) return false;
    double u = 0, v = 0;
    plane.Coordinates(p, u, v);
    uv.insert(uv.end(), {u, v});
    return true;
  };
  if (c->userType == KROLegacyLine) {
    if (r.size() != kLineSize) return error = KROLegacyErrRecordSize;
    for (size_t end = 0; end < 2; ++end)
      if (!push({r[kLineOrigin] + r[end] * r[kLineDirection], r[kLineOrigin + 1] + r[end] * r[kLineDirection + 1],
                 r[kLineOrigin + 2] + r[end] * r[kLineDirection + 2]}))
        return error = KROLegacyErrArgument;
    // A line's pcurve has degree 1 with 2 poles, so the multiplicities add up to 2 + 1 + 1 = 4.
    // Taking the line's own span as knots makes the pcurve and the line meet at equal parameters.
    const double knots[2] = {r[0], r[1]};
    const int32_t mults[2] = {2, 2};
    return KROLegacyMakeEdge(model, support, onSupport, 1, 2, uv.data(), nullptr, 2, knots, mults, r[0], r[1], edge,
                             error);
  }
  if (c->userType != KROLegacyNurbsCurve) return error = KROLegacyErrWrongType;
  kro_legacy::NurbsCurveData d;
  if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return error = err;
  // Weighted poles lie on the plane when the poles do.
  for (int32_t i = 0; i < d.poleCount; ++i)
    if (!push({d.poles[3 * i], d.poles[3 * i + 1], d.poles[3 * i + 2]})) return error = KROLegacyErrArgument;
  std::vector<int32_t> mults;
  for (int32_t i = 0; i < d.knotCount; ++i) mults.push_back(static_cast<int32_t>(d.multiplicities[i]));
  const std::vector<double> knots(d.knots, d.knots + d.knotCount);
  const std::vector<double> weights = d.rational ? std::vector<double>(d.weights, d.weights + d.poleCount)
                                                 : std::vector<double>();
  return KROLegacyMakeEdge(model, support, onSupport, d.degree, d.poleCount, uv.data(),
                           d.rational ? weights.data() : nullptr, d.knotCount, knots.data(), mults.data(), d.start,
                           d.end, edge, error);
}

int32_t gcwnen(NOVRAModel* model, int32_t support, int32_t degreeU, int32_t countU, const double* knotsU,
               const int32_t* multsU, int32_t degreeV, int32_t countV, const double* knotsV, const int32_t* multsV,
               int32_t poleCount, const double* poles2d, int32_t degree, const double* knots, double start,
               double end, int32_t distinctCount, const int32_t* totals, int32_t spaceCurve, int32_t& curve,
               int32_t& edge, int32_t& error) {
  curve = edge = 0;
  if (poleCount < 2 || !poles2d || !knots || distinctCount < 2 || !totals || countU < 2 || countV < 2 || !knotsU ||
      !knotsV || !multsU || !multsV)
    return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  const Element* s = kro_legacy::FindElement(model, support, error, &store);
  if (!s) return error;
  if (s->userType != KROLegacyNurbsSurface) return error = KROLegacyErrWrongType;
  // The knot data given must be the support's own.
  kro_legacy::NurbsSurfaceData surface;
  if (int32_t err = kro_legacy::ReadNurbsSurface(s->record, surface)) return error = err;
  const int32_t degrees[2] = {degreeU, degreeV}, counts[2] = {countU, countV};
  const double* given[2] = {knotsU, knotsV};
  const int32_t* givenMults[2] = {multsU, multsV};
  // Degrees and counts are compared before the lists, so the index stays within the support's
  // knots. The knots are compared exactly, without a tolerance: values that were rounded on the
  // way are refused.
  for (int dir = 0; dir < 2; ++dir) {
    if (surface.degree[dir] != degrees[dir] || surface.knotCount[dir] != counts[dir]) return error = KROLegacyErrKnots;
    for (int32_t i = 0; i < counts[dir]; ++i)
      if (surface.knots[dir][i] != given[dir][i] ||
          static_cast<int32_t>(surface.multiplicities[dir][i]) != givenMults[dir][i])
        return error = KROLegacyErrKnots;
  }
  // The edge's 3D curve, made beforehand in the pcurve's parameter: a NURBS
  // curve whose ends are the pcurve's on the support.
  const Element* space = store->Find(spaceCurve);
  // The curve must not belong to an edge yet, the same rule FreeCurve applies.
  if (!space || space->userType != KROLegacyNurbsCurve || space->chains.count(KROLegacyChainMembers))
    return error = KROLegacyErrArgument;
  std::vector<double> distinct;
  std::vector<int32_t> mults;
  int32_t previous = 0;
  if (int32_t err = kro_legacy::KnotsFromTotals(knots, totals, distinctCount, distinct, mults, previous))
    return error = err;
  // The null in place of weights makes the pcurve non-rational. When the edge fails, the space
  // curve stays in the model, since it was made by the caller; gcwned erases the curve it made
  // itself.
  if (KROLegacyMakeEdge(model, support, spaceCurve, degree, poleCount, poles2d, nullptr, distinctCount,
                        distinct.data(), mults.data(), start, end, edge, error))
    return edge = 0, error;
  curve = spaceCurve;
  return error = KROLegacyOk;
}

int32_t zapges(int32_t set) {
  ModelStore* store = kro_legacy::Current();
  if (!store) return KROLegacyErrNoModel;
  const Element* e = store->Find(set);
  if (!e) return store->Check(set);
  if (e->userType != KROLegacyWorkspace) return KROLegacyErrWrongType;
  // The change is made in the current store, as there is no model argument, and only after the
  // type check, so a failed call keeps the former workspace.
  store->currentWorkspace = set;
  return KROLegacyOk;
}

int32_t plnfr2(NOVRAModel* model, int32_t plane, int32_t orientation, int32_t& skin, int32_t& error) {
  skin = 0;
  if (orientation != 1 && orientation != -1) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  const Element* p = kro_legacy::FindElement(model, plane, error, &store);
  if (!p) return error;
  Plane frame;
  if (!frame.Load(*p)) return error = KROLegacyErrWrongType;
  // The plane within the model's size: the square of half side the model
  // size about its origin, counterclockwise in its parameters.
  const double size = store->tolerances[2];
  // Dividing by the lengths makes the half side come out in model units: for size 1000 and a
  // direction of length 2, su is 500 and the corner lies 500 x 2 = 1000 along it.
  const double su = size / Norm(frame.a), sv = size / Norm(frame.b);
  const double corners[4][2] = {{-su, -sv}, {su, -sv}, {su, sv}, {-su, sv}};
  // New elements are put at the front of made, so it lists the latest first and an undo reaches
  // the face and loop before the edges and curves they rest on.
  std::vector<int32_t> made, uses;
  // The code is taken by value and the erasing has its own error variable, so the first failure is
  // what the caller gets.
  auto undo = [&](int32_t code) {
    int32_t ignored = 0;
    KROLegacyEraseAll(model, made, ignored);
    return error = code;
  };
  for (int i = 0; i < 4; ++i) {
    double ends[2][3];
    for (int k = 0; k < 2; ++k) {
      // Side i runs from corner i to the next one, and the remainder closes the square: side 3
      // goes from corner 3 back to corner 0.
      const double* c = corners[(i + k) % 4];
      for (size_t x = 0; x < 3; ++x) ends[k][x] = frame.origin[x] + c[0] * frame.a[x] + c[1] * frame.b[x];
    }
    int32_t onPlane = 0, edge = 0, stage = 0;
    // The 3D line stands for nothing once laid on the plane: it is erased.
    if (KROLegacyLineOnPlane(model, ends[0], ends[1], plane, onPlane, stage, error)) return undo(error);
    // Listed before the edge is tried, so that a failure of gisedg takes this curve away too.
    made.insert(made.begin(), onPlane);
    if (gisedg(model, onPlane, 0, edge, error)) return undo(error);
    // The edge's record (the other member of its use's ring 124) goes with it.
    const Element* use = store->Find(edge);
    const auto link = use->chains.find(KROLegacyChainEdge);
    // A use that is alone in its ring links to itself and is not listed twice.
    if (link != use->chains.end() && link->second.next != edge) made.insert(made.begin(), link->second.next);
    made.insert(made.begin(), edge);
    uses.push_back(edge);
  }
  // The sides were made head to tail, so the loop takes the four edges in their own direction.
  const int32_t senses[4] = {1, 1, 1, 1};
  int32_t loop = 0, face = 0;
  if (KROLegacyMakeLoop(model, 4, uses.data(), senses, loop, error)) return undo(error);
  made.insert(made.begin(), loop);
  if (KROLegacyMakeFace(model, plane, 1, &loop, face, error)) return undo(error);
  made.insert(made.begin(), face);
  // The orientation, 1 or -1, applies to the skin's single face; the face and its loop are built
  // the same way for both.
  if (KROLegacyMakeSkin(model, 1, &face, &orientation, skin, error)) {
    skin = 0;
    return undo(error);
  }
  return error = KROLegacyOk;
}
