// Whether the part of a surface A lies on a surface B, with a certificate
// either way.
//
// On: one object, one spline (same degrees, knots, weights, poles within
// the tolerance) or offsets of one surface by one value, over a box inside
// B's; otherwise by subdivision of A's box. Each piece's corners are projected on B (feet seeded from a
// neighbour, unwrapped across B's periods) and the piece is matched with B
// bilinearly between the feet, phi. The gap g = A - B o phi is within the
// largest gap at the corners plus (hu^2 sup|g_uu| + hv^2 sup|g_vv|) / 8,
// and since phi is bilinear, g_uu = A_uu - B'' (phi_u, phi_u), bounded by
// the derivative bounds of both surfaces (KRODerivativeBounds.h) over the
// piece and over the box of its feet. Any correspondence bounds the
// distance from above, so a piece whose bound is within the tolerance lies
// on B; the others are halved across their larger term.
//
// Off: a point of A met on the way (a corner) farther than the tolerance
// from B by its projection, confirmed by the lower bound of the global
// minimum of its distance to B's part (by subdivision).
//
// Unknown: the work bound reached, the finest piece still unproven, or no
// derivative bounds (offsets, blends, rational splines): then the corners
// are still looked at to a small depth for a point off B.
#include "intersection/KROSurSurCoincidence.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KRODerivativeBounds.h"
#include "KROGeomAlgosSolver.h"
#include "KROMathPoint.h"
#include "KROOffsetSurface.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/subdivision/KROGlobalMinimum.h"

namespace kro_platform {

namespace {

// Work bounds: pieces examined, the finest piece, and the depth to which
// corners are looked at without bounds.
constexpr int kProofPieces = 16384;
constexpr int kMaxDepth = 30;
constexpr int kLookDepth = 6;
// The share of the tolerance to which the global minimum confirming a
// point off B is searched.
constexpr double kConfirmShare = 0.25;

struct Foot {
  double u = 0.0, v = 0.0;  // on B
  double d = 0.0;           // distance from A's point
};

struct Piece {
  double u0, u1, v0, v1;
  Foot f[4];  // at (u0, v0), (u1, v0), (u0, v1), (u1, v1)
  int depth;
};

bool Inside(const KROSurLimits& a, const KROSurLimits& b, double slack) {
  return a.GetUMin() >= b.GetUMin() - slack && a.GetUMax() <= b.GetUMax() + slack &&
         a.GetVMin() >= b.GetVMin() - slack && a.GetVMax() <= b.GetVMax() + slack;
}

// One surface by definition: one object, one spline, or offsets of one
// surface by one value (at any depth of offsets).
bool OneSurface(const KROSurface* a, const KROSurface* b, double tol) {
  for (int depth = 0; depth < 8; ++depth) {
    if (a == b || SamePolesWithin(a, b, tol)) return true;
    const auto* oa = dynamic_cast<const KROOffsetSurface*>(a);
    const auto* ob = dynamic_cast<const KROOffsetSurface*>(b);
    if (!oa || !ob || oa->GetOffsetValue() != ob->GetOffsetValue()) return false;
    a = oa->GetBaseSurface();
    b = ob->GetBaseSurface();
  }
  return false;
}

class OnSurface {
 public:
  OnSurface(const KROSurface* a, const KROSurLimits& la, const KROSurface* b, const KROSurLimits& lb, double tol)
      : _a(a),
        _b(b),
        _lb(lb),
        _tol(tol),
        _part(ga::ParamObject::Surface(b, lb.GetUMin(), lb.GetUMax(), lb.GetVMin(), lb.GetVMax())) {
    _bounded = _ba.Init(a) && _bb.Init(b);
    _pu = b->IsUPeriodic() ? b->GetUPeriod() : 0.0;
    _pv = b->IsVPeriodic() ? b->GetVPeriod() : 0.0;
    (void)la;
  }

  // The foot of A(u, v) on B, seeded at `near` and unwrapped next to it;
  // false when the point is proven off B.
  bool FootOf(double u, double v, const Foot& near, Foot& out) {
    const KROMathPoint p = _a->EvalPoint(u, v);
    out.u = near.u;
    out.v = near.v;
    out.d = ProjectOnSurface(_b, p, out.u, out.v, _lb, _seeded, _tol);
    _seeded = out.d >= 0.0;
    if (_pu > 0.0) out.u += _pu * std::round((near.u - out.u) / _pu);
    if (_pv > 0.0) out.v += _pv * std::round((near.v - out.v) / _pv);
    if (out.d >= 0.0 && out.d <= _tol) return true;
    if (Off(p)) return false;
    // Not off after all: the projection missed the foot; the gap stays
    // unknown, which no bound can prove.
    out.d = HUGE_VAL;
    return true;
  }

  // The bound of the gap over a piece.
  double Bound(const Piece& p) const {
    const double hu = p.u1 - p.u0, hv = p.v1 - p.v0;
    double g = 0.0, ulo = HUGE_VAL, uhi = -HUGE_VAL, vlo = HUGE_VAL, vhi = -HUGE_VAL;
    for (const Foot& f : p.f) {
      g = std::max(g, f.d);
      ulo = std::min(ulo, f.u);
      uhi = std::max(uhi, f.u);
      vlo = std::min(vlo, f.v);
      vhi = std::max(vhi, f.v);
    }
    if (!(g < HUGE_VAL)) return HUGE_VAL;
    // |d phi / du| and |d phi / dv|, per coordinate, from the edges.
    const double au = std::max(std::fabs(p.f[1].u - p.f[0].u), std::fabs(p.f[3].u - p.f[2].u)) / hu;
    const double av = std::max(std::fabs(p.f[1].v - p.f[0].v), std::fabs(p.f[3].v - p.f[2].v)) / hu;
    const double bu = std::max(std::fabs(p.f[2].u - p.f[0].u), std::fabs(p.f[3].u - p.f[1].u)) / hv;
    const double bv = std::max(std::fabs(p.f[2].v - p.f[0].v), std::fabs(p.f[3].v - p.f[1].v)) / hv;
    const KROPatchBound A = _ba.Over(p.u0, p.u1, p.v0, p.v1), B = _bb.Over(ulo, uhi, vlo, vhi);
    const double guu = A.suu + B.suu * au * au + 2.0 * B.suv * au * av + B.svv * av * av;
    const double gvv = A.svv + B.suu * bu * bu + 2.0 * B.suv * bu * bv + B.svv * bv * bv;
    _alongU = hu * hu * guu >= hv * hv * gvv;
    return g + 0.125 * (hu * hu * guu + hv * hv * gvv);
  }

  KROSurfaceOnSurface Decide(const KROSurLimits& la) {
    Piece root{la.GetUMin(), la.GetUMax(), la.GetVMin(), la.GetVMax(), {}, 0};
    if (!(root.u1 > root.u0) || !(root.v1 > root.v0)) return KROSurfaceOnSurface::Unknown;
    Foot seed;
    seed.u = 0.5 * (_lb.GetUMin() + _lb.GetUMax());
    seed.v = 0.5 * (_lb.GetVMin() + _lb.GetVMax());
    const double cu[4] = {root.u0, root.u1, root.u0, root.u1}, cv[4] = {root.v0, root.v0, root.v1, root.v1};
    for (int k = 0; k < 4; ++k)
      if (!FootOf(cu[k], cv[k], k == 0 ? seed : root.f[k == 3 ? 1 : 0], root.f[k])) return KROSurfaceOnSurface::Off;
    std::vector<Piece> stack{root};
    bool unknown = false;
    int pieces = 0;
    while (!stack.empty()) {
      Piece p = stack.back();
      stack.pop_back();
      if (++pieces > kProofPieces) return KROSurfaceOnSurface::Unknown;
      if (_bounded) {
        if (Bound(p) <= _tol) continue;
      } else {
        _alongU = (p.u1 - p.u0) >= (p.v1 - p.v0);
        if (p.depth >= kLookDepth) {
          unknown = true;
          continue;
        }
      }
      if (p.depth >= kMaxDepth) return KROSurfaceOnSurface::Unknown;
      Piece a = p, b = p;
      a.depth = b.depth = p.depth + 1;
      if (_alongU) {
        const double um = 0.5 * (p.u0 + p.u1);
        a.u1 = b.u0 = um;
        Foot m0, m1;
        if (!FootOf(um, p.v0, p.f[0], m0) || !FootOf(um, p.v1, p.f[2], m1)) return KROSurfaceOnSurface::Off;
        a.f[1] = b.f[0] = m0;
        a.f[3] = b.f[2] = m1;
      } else {
        const double vm = 0.5 * (p.v0 + p.v1);
        a.v1 = b.v0 = vm;
        Foot m0, m1;
        if (!FootOf(p.u0, vm, p.f[0], m0) || !FootOf(p.u1, vm, p.f[1], m1)) return KROSurfaceOnSurface::Off;
        a.f[2] = b.f[0] = m0;
        a.f[3] = b.f[1] = m1;
      }
      stack.push_back(b);
      stack.push_back(a);
    }
    return unknown || !_bounded ? KROSurfaceOnSurface::Unknown : KROSurfaceOnSurface::On;
  }

 private:
  // The point is farther than the tolerance from every point of B's part.
  // First by boxes alone: B's pieces, kept from one point to the next, are
  // halved only while their hulls may come within the tolerance of the
  // point, which proves most points off without a minimisation. What the
  // boxes leave open goes to the global minimum.
  bool Off(const KROMathPoint& p) const {
    const ga::ParamObject point = ga::ParamObject::Point(p);
    if (!_sideB) _sideB = std::make_unique<ga::PieceSide>(_part, _tol);
    const ga::PieceSide sideP(point, _tol);
    const std::vector<ga::PieceSide::Node> roots = sideP.Roots();
    bool mayBeNear = false;
    for (const ga::PieceSide::Node& n : roots) mayBeNear = mayBeNear || ga::MayComeWithin(sideP, n, *_sideB, _tol);
    if (!roots.empty() && !mayBeNear) return true;
    ga::PairSolution out;
    double lowest = 0.0;
    if (!ga::GlobalMinimumBySubdivision(point, _part, kConfirmShare * _tol, out, &lowest)) return false;
    return lowest > _tol;
  }

  const KROSurface* _a;
  const KROSurface* _b;
  KROSurLimits _lb;
  double _tol;
  // B's part and its pieces for the proofs that a point is off it.
  ga::ParamObject _part;
  mutable std::unique_ptr<ga::PieceSide> _sideB;
  KROSurfaceBounds _ba, _bb;
  bool _bounded = false;
  double _pu = 0.0, _pv = 0.0;
  bool _seeded = false;
  mutable bool _alongU = true;
};

}  // namespace

KROSurfaceOnSurface DecideSurfaceOnSurface(const KROSurface* a, const KROSurLimits& la, const KROSurface* b,
                                           const KROSurLimits& lb, double tol) {
  // One surface, or one spline with its poles within the tolerance: A's
  // part lies on B wherever B's part covers the same parameters.
  if (Inside(la, lb, 0.0) && OneSurface(a, b, tol)) return KROSurfaceOnSurface::On;
  OnSurface on(a, la, b, lb, tol);
  return on.Decide(la);
}

}  // namespace kro_platform
