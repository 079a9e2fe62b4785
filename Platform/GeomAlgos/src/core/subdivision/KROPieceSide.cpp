/*
 * Cuts one object of a pair search into a binary tree of pieces and bounds each piece by a box and
 * by cones of directions. The constructor picks the representation (curve pieces, surface pieces,
 * or neither for a segment or a point), and the later methods branch on that choice. A search
 * starts from Roots, tests Box and the cones, and calls Split while Splittable allows it. Keep,
 * KeptRoots, KeptSplit and KeptMiddle run the same steps through a cache in mutable members, so
 * these const methods do write to the object.
 */
#include "core/subdivision/KROPieceSide.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KROCurve.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/elementary/KROElementaryInverse.h"

namespace kro_platform {
namespace ga {

namespace {

// Control points are stored as four numbers, the coordinates already multiplied by the weight and
// then the weight; with weight 1 the two forms coincide.
void PushPoint(std::vector<double>& hp, const KROMathPoint& p) {
  hp.push_back(p.GetX());
  hp.push_back(p.GetY());
  hp.push_back(p.GetZ());
  hp.push_back(1.0);
}

// Undoes the weighting, so the weight must not be zero. The stored point (2, 4, 6, 2) gives (1, 2,
// 3).
KROMathPoint PointAt(const std::vector<double>& hp, size_t k) {
  const double w = hp[4 * k + 3];
  return KROMathPoint(hp[4 * k] / w, hp[4 * k + 1] / w, hp[4 * k + 2] / w);
}

// Binomial coefficients by Pascal's rule, the rows a net's doubled degrees
// reach.
constexpr int kPascalRows = 32;
// Row n needs row n - 1 complete, hence the ascending loop. Entries with k > n stay 0.
struct PascalTriangle {
  double rows[kPascalRows][kPascalRows] = {{0.0}};
  PascalTriangle() {
    for (int n = 0; n < kPascalRows; ++n) {
      rows[n][0] = rows[n][n] = 1.0;
      for (int k = 1; k < n; ++k) rows[n][k] = rows[n - 1][k - 1] + rows[n - 1][k];
    }
  }
};
// Built on the first call and shared afterwards; the language makes the initialisation of a local
// static happen once even with several threads.
const PascalTriangle& Pascal() {
  static const PascalTriangle table;
  return table;
}

// Compares the weights with the first one, not with 1: a common factor cancels in the quotient, so
// weights 2, 2, 2 count as polynomial. An empty array gives false without reading hp[3].
bool Rational(const std::vector<double>& hp) {
  for (size_t k = 0; k < hp.size() / 4; ++k)
    if (std::fabs(hp[4 * k + 3] - hp[3]) > kSumRounding * std::fabs(hp[3])) return true;
  return false;
}

// Sampled directions are widened: the samples may miss the extremes.
DirectionCone Widened(DirectionCone c) {
  if (!c.full) {
    // A sampled half angle of 0.2 becomes 0.3 plus the slack; the slack keeps some width when the
    // samples all agree.
    c.halfAngle = 1.5 * c.halfAngle + kConeSlackAngle;
    // From a right angle on, the cone no longer fits in an open half space and tells nothing, so
    // it is declared full.
    if (c.halfAngle >= 0.5 * M_PI) c.full = true;
  }
  return c;
}

}  // namespace

// The axis is the normalised sum of the unit directions, and the half angle is the largest angle
// from it to a direction. For (1,0,0) and (0,2,0) the axis is (0.707, 0.707, 0) and the half angle
// 45 degrees; the length 2 has no influence. Each early return hands back the untouched cone,
// which is full.
DirectionCone PositiveCone(const KROMathVector* dirs, size_t count) {
  DirectionCone cone;
  // Each direction's length is taken once (a few dozen at most, but any
  // number is served).
  constexpr size_t kLengthsOnStack = 64;
  double onStack[kLengthsOnStack];
  std::vector<double> onHeap;
  double* lengths = onStack;
  if (count > kLengthsOnStack) {
    onHeap.resize(count);
    lengths = onHeap.data();
  }
  double largest = 0.0;
  for (size_t i = 0; i < count; ++i) {
    lengths[i] = dirs[i].SquareNorm();
    largest = std::max(largest, lengths[i]);
  }
  // Directions far below the others' size are numeric dust of repeated
  // control points; the others are kept with their lengths (negative marks
  // dust).
  const double floor2 = std::max(kSquaredRounding * largest, kDivisionGuard);
  KROMathVector sum(0, 0, 0);
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    if (lengths[i] <= floor2) {
      lengths[i] = -1.0;
      continue;
    }
    lengths[i] = std::sqrt(lengths[i]);
    sum = sum + dirs[i] / lengths[i];
    any = true;
  }
  const double n = sum.Norm();
  // No usable direction, or directions that cancel as (1,0,0) and (-1,0,0) do, leave no axis to
  // normalise.
  if (!any || n <= kRelativeRounding) return cone;
  const KROMathVector axis = sum / n;
  double minCos = 1.0;
  for (size_t i = 0; i < count; ++i) {
    if (lengths[i] < 0.0) continue;
    minCos = std::min(minCos, (dirs[i] * axis) / lengths[i]);
  }
  // A direction at a right angle or more from this axis gives a full cone, even if another axis
  // might have held them all: the answer errs on the wide side.
  if (minCos <= kAccumulatedRounding) return cone;
  cone.axis = axis;
  // Rounding can push the cosine just above 1, where acos would return NaN.
  cone.halfAngle = std::acos(std::min(1.0, minCos));
  cone.full = false;
  return cone;
}

DirectionCone PositiveCone(const std::vector<KROMathVector>& dirs) { return PositiveCone(dirs.data(), dirs.size()); }

// Takes the gap along each axis, 0 where the intervals overlap, and combines them as a Euclidean
// length: gaps of 3, 4 and 0 give 5.
double BoxGap(const HullBox& a, const HullBox& b) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double g = std::max({0.0, a.lo[i] - b.hi[i], b.lo[i] - a.hi[i]});
    s += g * g;
  }
  return std::sqrt(s);
}

// The object is held by reference and must outlive the side. A one-dimensional object without a
// curve is a line segment; it and a point leave both piece makers null, which is how the other
// methods recognise them.
PieceSide::PieceSide(const ParamObject& o, double tol) : _o(o) {
  if (o.Dim() == 1 && o.GetCurve()) {
    _curve = std::make_unique<CurvePieces>(o.GetCurve(), o.Lo(0), o.Hi(0), tol);
  } else if (o.Dim() == 2) {
    _surface = std::make_unique<SurfacePieces>(o.GetSurface(), o.Lo(0), o.Hi(0), o.Lo(1), o.Hi(1), tol);
    _inverse = std::make_unique<KROElementaryInverse>(o.GetSurface());
  }
}

// Defined here because the header only forward declares KROElementaryInverse, and unique_ptr needs
// the complete type to delete it.
PieceSide::~PieceSide() = default;

std::vector<PieceSide::Node> PieceSide::Roots() const {
  std::vector<Node> out;
  if (_curve) {
    for (const CurvePiece& p : _curve->Spans()) {
      out.emplace_back();
      out.back().c = p;
    }
  } else if (_surface) {
    for (const SurfacePiece& p : _surface->Spans()) {
      out.emplace_back();
      out.back().s = p;
    }
  } else if (_o.Dim() == 1) {
    // A line segment: its two ends bound it.
    Node n;
    n.c.a = _o.Lo(0);
    n.c.b = _o.Hi(0);
    double x = n.c.a;
    PushPoint(n.c.hp, _o.Value(&x));
    x = n.c.b;
    PushPoint(n.c.hp, _o.Value(&x));
    out.push_back(n);
  } else {
    // A point has one node with nothing in it; Box asks the object itself for the position.
    out.emplace_back();
  }
  return out;
}

HullBox PieceSide::Box(const Node& n) const {
  if (_curve) return _curve->Box(n.c);
  if (_surface) return _surface->Box(n.s);
  HullBox b;
  if (_o.Dim() == 1) {
    b.Add(PointAt(n.c.hp, 0));
    b.Add(PointAt(n.c.hp, 1));
  } else {
    b.Add(_o.Value(nullptr));
  }
  return b;
}

ParamObject PieceSide::Restricted(const Node& n) const {
  ParamObject r = _o;
  if (_o.Dim() == 1) {
    // Intersected with the object's own box, since a piece may reach beyond it.
    r.SetBox(0, std::max(_o.Lo(0), n.c.a), std::min(_o.Hi(0), n.c.b));
  } else if (_surface && _surface->Own()) {
    // The ends of a surface piece may run downwards, so they are sorted before the intersection.
    // When the pieces are not in the surface's own parameters, the object is returned
    // unrestricted.
    r.SetBox(0, std::max(_o.Lo(0), std::min(n.s.u0, n.s.u1)), std::min(_o.Hi(0), std::max(n.s.u0, n.s.u1)));
    r.SetBox(1, std::max(_o.Lo(1), std::min(n.s.v0, n.s.v1)), std::min(_o.Hi(1), std::max(n.s.v0, n.s.v1)));
  }
  return r;
}

// The depth limit makes every subdivision end. Split does not test it, so callers ask here first.
bool PieceSide::Splittable(const Node& n) const { return _o.Dim() > 0 && n.depth < kMaxSplitDepth; }

// The halves must be nodes other than n, because l is written while n is still being read.
void PieceSide::Split(const Node& n, Node& l, Node& r) const {
  if (_curve) {
    _curve->Split(n.c, l.c, r.c);
  } else if (_surface) {
    _surface->Split(n.s, l.s, r.s);
  } else {
    const double m = 0.5 * (n.c.a + n.c.b);
    // Both halves of a segment receive this one middle point, so they meet exactly: the stretch 0
    // to 4 gives 0 to 2 and 2 to 4.
    const KROMathPoint pm = _o.Value(&m);
    l.c.a = n.c.a;
    l.c.b = m;
    l.c.hp.clear();
    PushPoint(l.c.hp, PointAt(n.c.hp, 0));
    PushPoint(l.c.hp, pm);
    r.c.a = m;
    r.c.b = n.c.b;
    r.c.hp.clear();
    PushPoint(r.c.hp, pm);
    PushPoint(r.c.hp, PointAt(n.c.hp, 1));
  }
  l.depth = r.depth = n.depth + 1;
}

namespace {

// A node's stretch and depth, the key of the kept nodes.
std::vector<double> KeyOf(const PieceSide::Node& n) {
  return {n.c.a, n.c.b, n.s.u0, n.s.u1, n.s.v0, n.s.v1, static_cast<double>(n.depth)};
}

// Compares the control points as well as the stretch, without tolerance: equal stretches from
// different decompositions can have different hulls.
bool SameNode(const PieceSide::Node& x, const PieceSide::Node& y) {
  return x.depth == y.depth && x.c.a == y.c.a && x.c.b == y.c.b && x.c.exact == y.c.exact && x.c.hp == y.c.hp &&
         x.s.u0 == y.s.u0 && x.s.u1 == y.s.u1 && x.s.v0 == y.s.v0 && x.s.v1 == y.s.v1 && x.s.nu == y.s.nu &&
         x.s.nv == y.s.nv && x.s.exact == y.s.exact && x.s.hp == y.s.hp;
}

}  // namespace

size_t PieceSide::KeyHash::operator()(const std::vector<double>& k) const {
  size_t h = 0;
  // The multiplication comes before the exclusive or, so the position of a number in the key
  // matters; overflow of the unsigned product simply wraps.
  for (double x : k) h = h * 1000003u ^ std::hash<double>()(x);
  return h;
}

const PieceSide::Kept& PieceSide::Keep(const Node& n) const {
  std::vector<double> key = KeyOf(n);
  auto it = _byKey.find(key);
  if (it != _byKey.end() && SameNode(it->second->node, n)) return *it->second;
  // A deque keeps its elements in place when it grows at the end. The map, the root list and the
  // halves all hold plain pointers to them, which a vector would invalidate.
  _kept.emplace_back();
  Kept& k = _kept.back();
  k.node = n;
  k.box = Box(n);
  // A node of another decomposition with the same stretch is kept apart.
  if (it == _byKey.end()) _byKey.emplace(std::move(key), &k);
  return k;
}

const std::vector<const PieceSide::Kept*>& PieceSide::KeptRoots() const {
  if (!_rootsKept) {
    for (const Node& n : Roots()) _keptRoots.push_back(&Keep(n));
    _rootsKept = true;
  }
  return _keptRoots;
}

void PieceSide::KeptSplit(const Kept& n, const Kept*& l, const Kept*& r) const {
  // Both halves are set together, so testing the first is enough.
  if (!n.halves[0]) {
    Node a, b;
    Split(n.node, a, b);
    n.halves[0] = &Keep(a);
    n.halves[1] = &Keep(b);
  }
  l = n.halves[0];
  r = n.halves[1];
}

const KROMathPoint& PieceSide::KeptMiddle(const Kept& n) const {
  if (!n.hasMiddle) {
    // For a point Seed writes nothing, and the zeros remain.
    double x[2] = {0.0, 0.0};
    Seed(n.node, x);
    n.middle = _o.Value(x);
    n.hasMiddle = true;
  }
  return n.middle;
}

// Own-parameter pieces take the middle of their stretch; other surface pieces go through a point
// in space that is turned back into parameters of the object.
void PieceSide::Seed(const Node& n, double* x) const {
  if (_o.Dim() == 1) {
    x[0] = Clamp(0.5 * (n.c.a + n.c.b), _o.Lo(0), _o.Hi(0));
    return;
  }
  if (!_surface) return;
  if (_surface->Own()) {
    x[0] = Clamp(0.5 * (n.s.u0 + n.s.u1), _o.Lo(0), _o.Hi(0));
    x[1] = Clamp(0.5 * (n.s.v0 + n.s.v1), _o.Lo(1), _o.Hi(1));
    return;
  }
  const KROMathPoint m = _surface->Middle(n.s);
  double u = 0.5 * (_o.Lo(0) + _o.Hi(0)), v = 0.5 * (_o.Lo(1) + _o.Hi(1));
  KROSurLimits box(_o.Lo(0), _o.Hi(0), _o.Lo(1), _o.Hi(1));
  // The direct inverse is tried first; otherwise the point is projected, with u and v starting
  // from the centre of the object's box.
  if (!_inverse->Params(m, u, v, false)) ProjectOnSurface(_o.GetSurface(), m, u, v, box, false, -1.0);
  // Comes before the clamping, which would otherwise move a parameter lying a whole period away
  // onto the border.
  InBoxModPeriod(_o.GetSurface(), box, u, v, 0.0);
  x[0] = Clamp(u, _o.Lo(0), _o.Hi(0));
  x[1] = Clamp(v, _o.Lo(1), _o.Hi(1));
}

// A segment has two control points, hence one difference and a cone of zero width. Without control
// points there are no directions and the cone is full.
DirectionCone PieceSide::Tangents(const Node& n) const {
  if (_curve && !n.c.exact) return Widened(_curve->Tangents(n.c));
  // The tangent of a span with positive weights is a positive combination
  // of the differences of its control points taken in order (consecutive
  // ones when polynomial).
  std::vector<KROMathVector> dirs;
  const size_t np = n.c.hp.size() / 4;
  const bool rational = Rational(n.c.hp);
  // Four control points give 3 differences when polynomial and 6 when rational.
  for (size_t i = 0; i + 1 < np; ++i)
    for (size_t j = i + 1; j < (rational ? np : i + 2); ++j) dirs.push_back(PointAt(n.c.hp, j) - PointAt(n.c.hp, i));
  return PositiveCone(dirs);
}

// Returns vectors whose positive combinations contain the derivative directions along the first or
// second parameter. An empty result means no bound is available, and PositiveCone turns it into a
// full cone.
std::vector<KROMathVector> PieceSide::NetDifferences(const SurfacePiece& p, bool first) const {
  std::vector<KROMathVector> dirs;
  const int na = first ? p.nu : p.nv, nb = first ? p.nv : p.nu;
  dirs.reserve(static_cast<size_t>(2 * na * (2 * nb + 1)));
  // Point (i, j) of the net lies at i * nv + j. Index a runs along the derivative and b across it,
  // so one set of loops serves both directions.
  auto h = [&](int a, int b, int c) { return p.hp[4 * (first ? a * p.nv + b : b * p.nv + a) + c]; };
  if (!Rational(p.hp)) {
    for (int a = 0; a + 1 < na; ++a)
      for (int b = 0; b < nb; ++b)
        dirs.emplace_back(h(a + 1, b, 0) - h(a, b, 0), h(a + 1, b, 1) - h(a, b, 1), h(a + 1, b, 2) - h(a, b, 2));
    return dirs;
  }
  // With X the weighted points and W the weights, the derivative has the
  // direction of Xd W - X Wd, a polynomial whose Bernstein coefficients
  // (products of Bernstein bases) bound it.
  const int pa = na - 1, qb = nb - 1;
  if (pa < 1) return dirs;
  // Binomial coefficients up to the doubled degrees, made once.
  if (2 * std::max(pa, qb) >= kPascalRows) return dirs;
  const PascalTriangle& pascal = Pascal();
  auto binom = [&](int n, int k) { return pascal.rows[n][k]; };
  // The product has degree 2 * pa - 1 along the derivative and 2 * qb across it, each with one
  // coefficient more than its degree. For pa = 2 and qb = 1 that makes 4 by 3 vectors.
  const int ni = 2 * pa, nj = 2 * qb + 1;
  std::vector<double> d(3 * static_cast<size_t>(ni * nj), 0.0);
  for (int i = 0; i < pa; ++i)
    for (int k = 0; k <= pa; ++k) {
      // Factor of the product of two Bernstein polynomials, which lands on index i + k. For pa =
      // 2, i = 1, k = 1 it is 1 * 2 / 3. The constant degree factor of the derivative is dropped,
      // as it does not change directions.
      const double cu = binom(pa - 1, i) * binom(pa, k) / binom(2 * pa - 1, i + k);
      for (int j = 0; j <= qb; ++j)
        for (int l = 0; l <= qb; ++l) {
          const double c = cu * binom(qb, j) * binom(qb, l) / binom(2 * qb, j + l);
          const double dw = h(i + 1, j, 3) - h(i, j, 3), wk = h(k, l, 3);
          double* out = &d[3 * static_cast<size_t>((i + k) * nj + j + l)];
          for (int e = 0; e < 3; ++e) out[e] += c * ((h(i + 1, j, e) - h(i, j, e)) * wk - h(k, l, e) * dw);
        }
    }
  for (size_t k = 0; k < d.size(); k += 3) dirs.emplace_back(d[k], d[k + 1], d[k + 2]);
  return dirs;
}

DirectionCone PieceSide::NetTangents(const SurfacePiece& p, bool first) const {
  if (!p.exact) {
    std::vector<KROMathVector> dirs;
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) {
        KROMathPoint q;
        KROMathVector su, sv;
        // Nine samples at the ends and middle of both stretches. The product with the real width
        // comes before the division by 2, so i = 1 gives one half.
        _o.GetSurface()->Evaluate(p.u0 + (p.u1 - p.u0) * i / 2, p.v0 + (p.v1 - p.v0) * j / 2, &q, &su, &sv);
        // A stretch running downwards reverses the derivative, so that the direction follows the
        // piece's own parameter.
        dirs.push_back((first ? su : sv) * ((first ? p.u1 - p.u0 : p.v1 - p.v0) < 0.0 ? -1.0 : 1.0));
      }
    return Widened(PositiveCone(dirs));
  }
  return PositiveCone(NetDifferences(p, first));
}

DirectionCone PieceSide::FirstTangents(const Node& n) const { return NetTangents(n.s, true); }
DirectionCone PieceSide::SecondTangents(const Node& n) const { return NetTangents(n.s, false); }

DirectionCone PieceSide::Normals(const Node& n) const {
  if (!n.s.exact) return Widened(_surface->Normals(n.s));
  return NormalsFrom(FirstTangents(n), SecondTangents(n));
}

DirectionCone PieceSide::NormalsFrom(const DirectionCone& cu, const DirectionCone& cv) {
  // A unit normal N is normal to some Su and Sv of the tangent cones, so
  // |N . au| <= sin(hu) and |N . av| <= sin(hv) for their axes: its part in
  // the plane of the axes is at most (sin hu + sin hv) / sin g, g the
  // angle between the axes. With the cones apart the normal never turns
  // over.
  DirectionCone out;
  if (cu.full || cv.full) return out;
  // The absolute value measures the angle between the axes as lines, 0 to 90 degrees.
  const double c = std::min(1.0, std::fabs(cu.axis * cv.axis));
  const double g = std::acos(c);
  // Overlapping cones may share a direction, where no normal is defined. This also catches
  // parallel axes before the division by sin(g).
  if (g <= cu.halfAngle + cv.halfAngle) return out;
  // Perpendicular axes with half angles of 0.1 give r = 0.1997 and a normal cone of about 0.201.
  const double r = (std::sin(cu.halfAngle) + std::sin(cv.halfAngle)) / std::sin(g);
  if (r >= 1.0) return out;
  out.axis = (cu.axis ^ cv.axis).Normalized();
  out.halfAngle = std::asin(r);
  out.full = false;
  return out;
}

bool PieceSide::Exact(const Node& n) const { return _surface ? n.s.exact : n.c.exact; }

bool PieceSide::OnFirstBorder(const Node& n) const {
  if (!_surface) return false;
  double u0, u1, v0, v1;
  _surface->Bounds(u0, u1, v0, v1);
  // The margin grows with the width of the range, and the added 1 keeps it from vanishing on a
  // narrow one.
  const double e = kRelativeRounding * (1.0 + std::fabs(u1 - u0));
  return std::min(n.s.u0, n.s.u1) <= u0 + e || std::max(n.s.u0, n.s.u1) >= u1 - e;
}

// The same test on the second parameter, with the margin taken from its own range.
bool PieceSide::OnSecondBorder(const Node& n) const {
  if (!_surface) return false;
  double u0, u1, v0, v1;
  _surface->Bounds(u0, u1, v0, v1);
  const double e = kRelativeRounding * (1.0 + std::fabs(v1 - v0));
  return std::min(n.s.v0, n.s.v1) <= v0 + e || std::max(n.s.v0, n.s.v1) >= v1 - e;
}

}  // namespace ga
}  // namespace kro_platform
