/*
 * Finds where two objects, each a point, line, curve or surface over a parameter range, are
 * nearest, farthest or at a stationary distance. Both objects' parameters are stacked in one
 * vector of at most four, the first object's in front, and the caller's vector serves as start and
 * result. Each search evaluates half the squared distance with its gradient and Hessian, then
 * takes Newton steps. Minimising and maximising share one damped search held inside the boxes,
 * while the stationary search ignores the boxes and drives the gradient to zero. Each search fills
 * the solution from its last accepted point, even when it reports no convergence.
 */
#include "core/classifier2d/KROLocalSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KROCurve.h"
#include "KROSurface.h"
#include "core/KROLinearSolve.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

ParamObject ParamObject::Point(const KROMathPoint& p) {
  ParamObject o;
  o._dim = 0;
  o._point = p;
  return o;
}

// Limits may come in either order: 5 and 2 are stored as 2 and 5. Eval dereferences the curve, so
// it must be non-null and still alive at each evaluation.
ParamObject ParamObject::Curve(const KROCurve* curve, double lo, double hi) {
  ParamObject o;
  o._dim = 1;
  o._curve = curve;
  o._lo[0] = std::min(lo, hi);
  o._hi[0] = std::max(lo, hi);
  return o;
}

ParamObject ParamObject::Surface(const KROSurface* surface, double ulo, double uhi, double vlo, double vhi) {
  ParamObject o;
  o._dim = 2;
  o._surface = surface;
  o._lo[0] = std::min(ulo, uhi);
  o._hi[0] = std::max(ulo, uhi);
  o._lo[1] = std::min(vlo, vhi);
  o._hi[1] = std::max(vlo, vhi);
  return o;
}

// The direction is not normalised, so the parameter counts multiples of it: with direction
// (2,0,0), parameter 3 lies 6 from the origin.
ParamObject ParamObject::Line(const KROMathPoint& origin, const KROMathVector& direction, double lo, double hi) {
  ParamObject o;
  o._dim = 1;
  o._line = true;
  o._point = origin;
  o._direction = direction;
  o._lo[0] = std::min(lo, hi);
  o._hi[0] = std::max(lo, hi);
  return o;
}

// Null d1 or d2 skips those derivatives. A surface needs room for two first and three second
// derivatives, a curve for one of each; a point leaves both arrays untouched.
void ParamObject::Eval(const double* x, KROMathPoint& p, KROMathVector* d1, KROMathVector* d2) const {
  switch (_dim) {
    case 0:
      p = _point;
      return;
    case 1:
      if (_line) {
        p = _point + _direction * x[0];
        if (d1) d1[0] = _direction;
        if (d2) d2[0] = KROMathVector();
        return;
      }
      _curve->Evaluate(x[0], &p, d1 ? &d1[0] : nullptr, d2 ? &d2[0] : nullptr);
      return;
    default:
      _surface->Evaluate(x[0], x[1], &p, d1 ? &d1[0] : nullptr, d1 ? &d1[1] : nullptr, d2 ? &d2[0] : nullptr,
                         d2 ? &d2[1] : nullptr, d2 ? &d2[2] : nullptr);
  }
}

KROMathPoint ParamObject::Value(const double* x) const {
  KROMathPoint p;
  Eval(x, p, nullptr, nullptr);
  return p;
}

namespace {

// f = |R|^2 / 2 with R = A(xa) - B(xb); gradient and Hessian.
struct Local {
  int n = 0;
  KROMathVector r;
  KROMathVector j[4];  // dR/dx_i
  double f = 0.0;
  double g[4] = {0, 0, 0, 0};
  // Only the leading n x n block is meaningful; with a curve and a point, that is h[0][0] alone.
  double h[4][4] = {{0}};
  KROMathPoint pa, pb;
};

void Evaluate(const ParamObject& a, const ParamObject& b, const double* x, Local& L, bool second) {
  const int na = a.Dim(), nb = b.Dim();
  L.n = na + nb;
  KROMathVector da[2], db[2], dda[3], ddb[3];
  a.Eval(x, L.pa, na ? da : nullptr, (na && second) ? dda : nullptr);
  // B's parameters start right after A's, so for a surface against a curve B reads x[2].
  b.Eval(x + na, L.pb, nb ? db : nullptr, (nb && second) ? ddb : nullptr);
  L.r = L.pa - L.pb;
  for (int i = 0; i < na; ++i) L.j[i] = da[i];
  // B enters R with a minus sign, so its tangents are negated here and its second derivatives get
  // sign -1 below.
  for (int i = 0; i < nb; ++i) L.j[na + i] = -db[i];
  L.f = 0.5 * L.r.SquareNorm();
  for (int i = 0; i < L.n; ++i) L.g[i] = L.r * L.j[i];
  if (!second) return;
  // The products of first derivatives alone form a positive semidefinite matrix; the curvature
  // terms added afterwards can make the Hessian indefinite.
  for (int i = 0; i < L.n; ++i)
    for (int k = 0; k < L.n; ++k) L.h[i][k] = L.j[i] * L.j[k];
  // Second derivatives of R: A's block and minus B's block; none across.
  auto add = [&](int off, const KROMathVector* dd, int dim, double sign) {
    if (dim == 1) {
      L.h[off][off] += sign * (L.r * dd[0]);
    } else if (dim == 2) {
      L.h[off][off] += sign * (L.r * dd[0]);
      L.h[off][off + 1] += sign * (L.r * dd[1]);
      L.h[off + 1][off] += sign * (L.r * dd[1]);
      L.h[off + 1][off + 1] += sign * (L.r * dd[2]);
    }
  };
  add(0, dda, na, 1.0);
  add(na, ddb, nb, -1.0);
}

// Cholesky solve of the m x m system M y = rhs; false when M is not
// positive definite.
bool Cholesky(double M[4][4], int m, const double* rhs, double* y) {
  double Lm[4][4] = {{0}};
  for (int i = 0; i < m; ++i) {
    for (int k = 0; k <= i; ++k) {
      double s = M[i][k];
      for (int p = 0; p < k; ++p) s -= Lm[i][p] * Lm[k][p];
      if (i == k) {
        // Written as a negation so that a NaN pivot is refused along with zero and negative ones.
        if (!(s > 0.0)) return false;
        Lm[i][i] = std::sqrt(s);
      } else {
        Lm[i][k] = s / Lm[k][k];
      }
    }
  }
  // Forward substitution with the lower factor gives z, then back substitution with its transpose
  // gives y.
  double z[4];
  for (int i = 0; i < m; ++i) {
    double s = rhs[i];
    for (int p = 0; p < i; ++p) s -= Lm[i][p] * z[p];
    z[i] = s / Lm[i][i];
  }
  for (int i = m - 1; i >= 0; --i) {
    double s = z[i];
    for (int p = i + 1; p < m; ++p) s -= Lm[p][i] * y[p];
    y[i] = s / Lm[i][i];
  }
  return true;
}

// Solves M y = rhs (M's leading m x m block, left as it is); false when a
// pivot vanishes relative to the largest entry of M.
bool GaussSolve(const double M[4][4], int m, const double* rhs, double* y) {
  double A[4][4];
  double scale = 0.0;
  for (int i = 0; i < m; ++i) {
    for (int k = 0; k < m; ++k) {
      A[i][k] = M[i][k];
      scale = std::max(scale, std::fabs(M[i][k]));
    }
    y[i] = rhs[i];
  }
  // The pivot threshold grows with the largest entry, so scaling the whole system does not change
  // the verdict. The 4 is the row length of A, which stays 4 when m is smaller.
  return SolveLinear(&A[0][0], 4, y, m, kSumRounding * scale);
}

void Bounds(const ParamObject& a, const ParamObject& b, double* lo, double* hi) {
  for (int i = 0; i < a.Dim(); ++i) {
    lo[i] = a.Lo(i);
    hi[i] = a.Hi(i);
  }
  for (int i = 0; i < b.Dim(); ++i) {
    lo[a.Dim() + i] = b.Lo(i);
    hi[a.Dim() + i] = b.Hi(i);
  }
}

// Largest coordinate magnitude of the two points, but at least 1, so tolerances multiplied by it
// do not shrink to nothing near the origin.
double Scale(const Local& L) {
  double s = 1.0;
  for (int k = 0; k < 3; ++k) s = std::max({s, std::fabs(L.pa.GetCoord(k)), std::fabs(L.pb.GetCoord(k))});
  return s;
}

// The distance comes from r rather than f, so it stays right when the maximising search has
// negated f.
void Fill(const Local& L, const double* x, PairSolution& out) {
  for (int i = 0; i < L.n; ++i) out.x[i] = x[i];
  out.pa = L.pa;
  out.pb = L.pb;
  out.distance = L.r.Norm();
}

}  // namespace

namespace {

// Box-constrained Newton with a Levenberg-Marquardt safeguard on
// sign * |R|^2 / 2 (sign -1 maximises the distance).
bool OptimizePair(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out, int maxIter,
                  double sign) {
  double lo[4], hi[4];
  Bounds(a, b, lo, hi);
  const int n = a.Dim() + b.Dim();
  // A start outside the box is moved to its nearest side, and the steps below rely on x staying
  // inside.
  for (int i = 0; i < n; ++i) x[i] = std::min(hi[i], std::max(lo[i], x[i]));
  Local L;
  auto eval = [&](const double* y, Local& M) {
    Evaluate(a, b, y, M, true);
    // Negating value, gradient and Hessian turns the maximum into a minimum. r and j keep their
    // sign, since the loop uses them only for lengths.
    if (sign < 0.0) {
      M.f = -M.f;
      for (int i = 0; i < M.n; ++i) {
        M.g[i] = -M.g[i];
        for (int k = 0; k < M.n; ++k) M.h[i][k] = -M.h[i][k];
      }
    }
  };
  eval(x, L);
  if (n == 0) {
    Fill(L, x, out);
    return true;
  }
  double lambda = 0.0;
  bool converged = false;
  for (int iter = 0; iter < maxIter && !converged; ++iter) {
    const double moveTol = kCoordinateRounding * Scale(L);
    int freeIdx[4], m = 0;
    for (int i = 0; i < n; ++i) {
      if (hi[i] - lo[i] <= 0.0) continue;
      const bool atLo = x[i] <= lo[i], atHi = x[i] >= hi[i];
      // A parameter on a side is held when descent would push it out. At lo = 0 with gradient 2 it
      // is held; with gradient -2 it moves inward and stays free.
      if ((atLo && L.g[i] > 0.0) || (atHi && L.g[i] < 0.0)) continue;
      freeIdx[m++] = i;
    }
    // With every parameter held or of zero width, no descent direction stays in the box, so this
    // is a constrained optimum.
    if (m == 0) {
      converged = true;
      break;
    }
    double dscale[4], maxd = 0.0;
    for (int p = 0; p < m; ++p) {
      // Damping is weighted by each tangent's squared length, so it acts alike on parameters of
      // different speeds. The floor below keeps a vanishing tangent's diagonal term damped.
      dscale[p] = L.j[freeIdx[p]].SquareNorm();
      maxd = std::max(maxd, dscale[p]);
    }
    if (maxd <= 0.0) maxd = 1.0;
    for (int p = 0; p < m; ++p) dscale[p] = std::max(dscale[p], kRelativeRounding * maxd);
    double rhs[4];
    for (int p = 0; p < m; ++p) rhs[p] = -L.g[freeIdx[p]];
    bool improved = false;
    for (int attempt = 0; attempt < 40 && !improved; ++attempt) {
      double M[4][4], d[4];
      for (int p = 0; p < m; ++p)
        for (int q = 0; q < m; ++q) M[p][q] = L.h[freeIdx[p]][freeIdx[q]];
      for (int p = 0; p < m; ++p) M[p][p] += lambda * dscale[p];
      // Without a positive definite matrix the Newton step need not descend, so damping is raised
      // until the factorisation succeeds.
      if (!Cholesky(M, m, rhs, d)) {
        lambda = lambda == 0.0 ? kDampingStart : lambda * 8.0;
        continue;
      }
      double xn[4];
      for (int i = 0; i < n; ++i) xn[i] = x[i];
      for (int p = 0; p < m; ++p) xn[freeIdx[p]] += d[p];
      for (int i = 0; i < n; ++i) xn[i] = std::min(hi[i], std::max(lo[i], xn[i]));
      Local Ln;
      eval(xn, Ln);
      // The step is judged by the change of R in space, since parameter changes have no common
      // length unit.
      const double move = (Ln.r - L.r).Norm();
      if (Ln.f <= L.f) {
        for (int i = 0; i < n; ++i) x[i] = xn[i];
        L = Ln;
        // Success relaxes the damping by 4 and failure raises it by 8; below the floor it drops to
        // zero, giving pure Newton steps near the solution.
        lambda = lambda < kDampingFloor ? 0.0 : lambda / 4.0;
        improved = true;
        if (move <= moveTol) converged = true;
      } else if (move <= moveTol) {
        // No further descent within the numeric noise: at the minimum.
        converged = true;
        break;
      } else {
        lambda = lambda == 0.0 ? kDampingStart : lambda * 8.0;
      }
    }
    // The damping carries over to the next iteration, which retries from the same x unless it is
    // already so large that steps are negligible.
    if (!improved && !converged) converged = lambda > 1e10;
  }
  Fill(L, x, out);
  return converged;
}

// The segment between the two points is normal to both objects (each
// tangent of non-zero length is orthogonal to it), or the points meet.
bool IsNormalSegment(const ParamObject& a, const ParamObject& b, const PairSolution& s, double tol) {
  const KROMathVector r = s.pa - s.pb;
  const double d = r.Norm();
  if (d <= tol) return true;
  KROMathPoint p;
  KROMathVector d1[2];
  auto check = [&](const ParamObject& o, const double* x) {
    if (o.Dim() == 0) return true;
    o.Eval(x, p, d1, nullptr);
    for (int i = 0; i < o.Dim(); ++i) {
      const double l = d1[i].Norm();
      // The test bounds the cosine between segment and tangent: r = (0,0,2) against tangent
      // (3,0,3) gives 6 / (4.243 * 2), about 0.707. Near-zero tangents are skipped because their
      // direction means nothing.
      if (l > kRelativeRounding && std::fabs(r * d1[i]) > kOrthogonalityShare * l * d) return false;
    }
    return true;
  };
  return check(a, s.x) && check(b, s.x + a.Dim());
}

}  // namespace

bool MinimizePair(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out, int maxIter) {
  return OptimizePair(a, b, x, out, maxIter, 1.0);
}

// Newton's method on gradient = 0, so it can settle on a minimum, maximum or saddle. x is not
// clamped and may leave the boxes; callers needing a point inside must check.
bool SolveStationary(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out, int maxIter) {
  const int n = a.Dim() + b.Dim();
  Local L;
  Evaluate(a, b, x, L, true);
  if (n == 0) {
    Fill(L, x, out);
    return true;
  }
  bool converged = false;
  for (int iter = 0; iter < maxIter; ++iter) {
    double gg = 0.0;
    for (int i = 0; i < n; ++i) gg += L.g[i] * L.g[i];
    double rhs[4], d[4];
    for (int i = 0; i < n; ++i) rhs[i] = -L.g[i];
    // A singular Hessian gives no step: the search ends at the current x and returns false.
    if (!GaussSolve(L.h, n, rhs, d)) break;
    double step = 1.0;
    bool accepted = false;
    for (int k = 0; k < 30; ++k, step *= 0.5) {
      double xn[4];
      for (int i = 0; i < n; ++i) xn[i] = x[i] + step * d[i];
      Local Ln;
      Evaluate(a, b, xn, Ln, true);
      double ggn = 0.0;
      for (int i = 0; i < n; ++i) ggn += Ln.g[i] * Ln.g[i];
      // The step is halved until the squared gradient stops growing. The thirtieth try, at 2^-29
      // of the full step, is taken regardless.
      if (ggn <= gg || k == 29) {
        KROMathVector move;
        // Predicts the movement of R from the tangents at the old point, so it must run before L
        // is replaced.
        for (int i = 0; i < n; ++i) move = move + L.j[i] * (step * d[i]);
        for (int i = 0; i < n; ++i) x[i] = xn[i];
        L = Ln;
        accepted = true;
        if (move.Norm() <= kRelativeRounding * Scale(L)) converged = true;
        break;
      }
    }
    if (!accepted || converged) break;
  }
  Fill(L, x, out);
  return converged;
}

bool MaximizePair(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out, int maxIter) {
  return OptimizePair(a, b, x, out, maxIter, -1.0);
}

bool IsNormalPair(const ParamObject& a, const ParamObject& b, const PairSolution& s, double tol) {
  return IsNormalSegment(a, b, s, tol);
}

// Writes only the first n entries of g and the leading n x n block of h, n being the sum of both
// dimensions; the rest keeps the caller's values.
void PairDerivatives(const ParamObject& a, const ParamObject& b, const double* x, double* g, double h[4][4],
                     PairSolution& at) {
  Local L;
  Evaluate(a, b, x, L, true);
  for (int i = 0; i < L.n; ++i) {
    g[i] = L.g[i];
    for (int k = 0; k < L.n; ++k) h[i][k] = L.h[i][k];
  }
  Fill(L, x, at);
}

}  // namespace ga
}  // namespace kro_platform
