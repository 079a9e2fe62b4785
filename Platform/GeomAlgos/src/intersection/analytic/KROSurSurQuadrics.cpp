// Two quadrics that do not meet in conics, by their algebraic form (see the
// header): the turning points and touching places from the discriminant,
// the points of every loop in closed form, sampled by subdivision of the
// chord deflection, and clipped to the box at border points solved exactly.
#include "intersection/analytic/KROSurSurQuadrics.h"

#include <GeomAdaptor_Surface.hxx>
#include <IntAna_Quadric.hxx>
#include <Standard_Failure.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>

#include <algorithm>
#include <cmath>

#include "KROCone.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/elementary/KROElementaryInverse.h"

namespace kro_platform {

namespace {

// Degree of the discriminant in t, and the number of its samples from
// which its trigonometric coefficients are read exactly.
constexpr int kDegree = 4;
constexpr int kSamples = 16;
// Where the turn over which the discriminant's roots are searched starts.
constexpr double kTurnStart = -0.3719;
// Depth bound of the subdivisions (in halvings of a turn of t).
constexpr int kMaxDepth = 60;
// Newton steps that make a double root of the discriminant exact.
constexpr int kPolishSteps = 8;
// Relative rounding of the discriminant's values and coefficients, and of
// angles: below it they are the same.
constexpr double kRounding = ga::kRelativeRounding;
// Share of the fine angle (the fine share of the resolution along the
// ruled surface's circle) below which the discriminant's roots are no
// longer separated: the place is decided from the signs around it.
using ga::kUndecidedShare;
// Samples of a loop: their chords stray from it by at most this share of
// the resolution. They need only be as dense as a cubic through them asks:
// the edge curve made from them is checked against the surfaces between
// them, and gets exact points there where it needs them.
constexpr double kSampleShare = 0.5;
// Largest turn of the tangent over one sampled chord (10 degrees).
const double kMaxTurnCos = std::cos(10.0 * KROPI / 180.0);

// A piece of a loop: the root `sigma` (+1: w+, -1: w-) of the quadratic
// along t from t0 to t1 (either way).
struct Arc {
  int sigma;
  double t0, t1;
  int poleAtEnd = -1;    // the pole of the sphere at t1, when there is one
  int poleAtStart = -1;  // at t0 (a pole where branches touch)
};

// A loop, or a piece of one between touching places.
struct Path {
  std::vector<Arc> arcs;
  bool closed = false;
};

// A sampled point: its arc, t and 3D place; on both surfaces (within their
// largest limits) or not, inside the box or not; its parameters on both
// surfaces when on both.
struct Sample {
  int arc;
  double t;
  KROMathPoint p;
  bool onBoth;
  bool valid;
  KROUV4 x;
  int pole = -1;  // the pole of the sphere it stands on
};

// The interval [lo, hi] meets [bl, bh], modulo the period when there is one.
bool Meets(double lo, double hi, double bl, double bh, double period) {
  if (period > 0.0) {
    if (hi - lo >= period) return true;
    const double shift = std::floor((lo - bl) / period) * period;
    lo -= shift;
    hi -= shift;
    return lo <= bh || hi >= bl + period;
  }
  return hi >= bl && lo <= bh;
}

}  // namespace

struct QuadricPairCurves::Impl {
  const KROSurface* s[2];
  double res;
  bool valid = false;
  int ruled = -1;  // the cylinder or cone, written A(t) + w B(t)
  KROSurfaceMap map;
  gp_XYZ origin, ex, ey, ez;
  double radius = 0.0, sinA = 0.0, cosA = 1.0;
  // The other quadric in the ruled surface's frame: x^T M x + 2 b.x + c.
  double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double b[3] = {0, 0, 0};
  double c = 0.0;
  bool implicitCone = false;
  std::unique_ptr<KROElementaryInverse> inverse;  // of the implicit one
  KROSSBox maxBox;                                // the largest limits of both surfaces
  // The discriminant's trigonometric coefficients and the bounds of its
  // first two derivatives.
  double cosCoef[kDegree + 1] = {0}, sinCoef[kDegree + 1] = {0};
  double bound1 = 0.0, bound2 = 0.0;
  double fineAngle = 0.0;        // the fine share of the resolution as an angle of the ruled surface
  std::vector<double> roots;     // simple roots of D in [0, 2 pi)
  std::vector<double> touches;   // double roots where D reaches 0 from above
  std::vector<double> isolated;  // double roots where D reaches 0 from below
  bool positive = false;         // D > 0 everywhere (no simple root)
  // The poles of the sphere on the solution: where the sphere's first
  // parameter is undetermined, the solution crossing from one meridian to
  // the opposite one. Each is a sample of the arc through it, with the
  // sphere's parameters there taken from either side.
  struct PoleOnSolution {
    KROMathPoint p;
    double t;   // the ruled surface's angle there, in [0, 2 pi)
    int sigma;  // 0 where branches touch (the arcs end there)
  };
  std::vector<PoleOnSolution> solutionPoles;

  Impl(const KROSurface* s1, const KROSurface* s2, double r) : s{s1, s2}, res(r) {}

  void Coefs(double t, double& a2, double& a1, double& a0) const {
    const double ct = std::cos(t), st = std::sin(t);
    const double A[3] = {radius * ct, radius * st, 0.0};
    const double B[3] = {sinA * ct, sinA * st, cosA};
    auto form = [&](const double* x, const double* y) {
      double r = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r += m[i][j] * x[i] * y[j];
      return r;
    };
    auto lin = [&](const double* x) { return b[0] * x[0] + b[1] * x[1] + b[2] * x[2]; };
    a2 = form(B, B);
    a1 = 2.0 * (form(A, B) + lin(B));
    a0 = form(A, A) + 2.0 * lin(A) + c;
  }
  double Disc(double t) const {
    double a2, a1, a0;
    Coefs(t, a2, a1, a0);
    return a1 * a1 - 4.0 * a2 * a0;
  }
  double DiscD1(double t) const {
    double d = 0.0;
    for (int k = 1; k <= kDegree; ++k) d += k * (-cosCoef[k] * std::sin(k * t) + sinCoef[k] * std::cos(k * t));
    return d;
  }
  double DiscD2(double t) const {
    double d = 0.0;
    for (int k = 1; k <= kDegree; ++k) d -= k * k * (cosCoef[k] * std::cos(k * t) + sinCoef[k] * std::sin(k * t));
    return d;
  }
  // A double root of D found within the fine angle, made exact: Newton on
  // D' (whose root it is, a simple one), kept within the fine angle.
  double PolishDouble(double t) const {
    const double t0 = t;
    for (int it = 0; it < kPolishSteps; ++it) {
      const double d2 = DiscD2(t);
      if (!(std::fabs(d2) > 0.0)) break;
      const double next = t - DiscD1(t) / d2;
      if (!(std::fabs(next - t0) <= fineAngle)) break;
      const bool done = std::fabs(next - t) <= kRounding;
      t = next;
      if (done) break;
    }
    return t;
  }
  bool AtTouch(double t) const {
    for (double r : touches)
      if (std::fabs(std::remainder(t - r, KRO2PI)) <= kRounding * KRO2PI) return true;
    return false;
  }
  // The root sigma of the quadratic at t (D clamped at 0 inside a loop);
  // false where it runs off to infinity.
  bool Root(int sigma, double t, double& w) const {
    double a2, a1, a0;
    Coefs(t, a2, a1, a0);
    // Where branches touch the two roots are one.
    const double sq = AtTouch(t) ? 0.0 : std::sqrt(std::max(0.0, a1 * a1 - 4.0 * a2 * a0));
    // The stable pair: q / a2 and a0 / q.
    const double q = -0.5 * (a1 + (a1 >= 0.0 ? sq : -sq));
    const bool big = (a1 >= 0.0) == (sigma < 0);  // q / a2 is this root
    w = big ? q / a2 : a0 / q;
    if (q == 0.0) w = a2 != 0.0 ? -a1 / (2.0 * a2) : KROMathInfinite;
    return std::isfinite(w) && std::fabs(w) < KROMathInfinite;
  }
  KROMathPoint Point(double t, double w) const {
    const double rho = radius + w * sinA;
    const gp_XYZ p = origin + ex * (rho * std::cos(t)) + ey * (rho * std::sin(t)) + ez * (w * cosA);
    return KROMathPoint(p.X(), p.Y(), p.Z());
  }
  bool Eval(int sigma, double t, KROMathPoint& p) const {
    double w;
    if (!Root(sigma, t, w)) return false;
    p = Point(t, w);
    return true;
  }
  // Parameters on both surfaces (the implicit one's next to x when seeded);
  // false off the implicit surface (the other nappe of a cone).
  bool Params(int sigma, double t, const KROMathPoint& p, KROUV4& x, bool seeded) const {
    double w;
    if (!Root(sigma, t, w)) return false;
    map.FromOCCT(t, w, x[2 * ruled], x[2 * ruled + 1]);
    const int k = 1 - ruled;
    double u = x[2 * k], v = x[2 * k + 1];
    if (!inverse->Params(p, u, v, seeded)) return false;
    if (implicitCone && s[k]->EvalPoint(u, v).DistanceTo(p) > ga::kFineShare * res) return false;
    x[2 * k] = u;
    x[2 * k + 1] = v;
    return true;
  }
  bool InBox(const KROUV4& x, const KROSSBox& box) const {
    for (int k = 0; k < 2; ++k) {
      KROSurLimits l(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      double u = x[2 * k], v = x[2 * k + 1];
      if (!InBoxModPeriod(s[k], l, u, v, ga::kSlackShare * res)) return false;
    }
    return true;
  }
  bool Inside(int sigma, double t, const KROSSBox& box) const {
    KROMathPoint p;
    KROUV4 x = {0, 0, 0, 0};
    return Eval(sigma, t, p) && Params(sigma, t, p, x, false) && InBox(x, box);
  }

  // The ruled surface's periodic parameters of y moved next to x's.
  void ContinueRuled(const KROUV4& x, KROUV4& y) const {
    const int k = ruled;
    for (int q = 0; q < 2; ++q) {
      const bool per = q == 0 ? s[k]->IsUPeriodic() : s[k]->IsVPeriodic();
      const double period = q == 0 ? s[k]->GetUPeriod() : s[k]->GetVPeriod();
      if (per && period > 0.0) y[2 * k + q] += std::round((x[2 * k + q] - y[2 * k + q]) / period) * period;
    }
  }
  bool Init();
  bool PlacePole(const KROMathPoint& p);
  void Discriminant();
  void Isolate(double a, double b, int depth, std::vector<double>& candidates);
  std::vector<Path> Paths() const;
  // The arcs of the path cut at the poles on them (a closed loop started
  // off its poles).
  std::vector<Arc> CutAtPoles(const Path& path) const;
  // The sphere's parameters at pole `pole` reached along arc a (leaving it
  // along arc a when leaving), next to seed: the meridian it comes in or
  // goes out by, as the limit of the points next to it.
  bool PoleParams(int pole, const Arc& a, bool leaving, KROUV4& x) const;
  void SampleArc(const Arc& a, int index, const KROSSBox& box, std::vector<Sample>& out) const;
};

bool QuadricPairCurves::Impl::Init() {
  Handle(Geom_Surface) g[2];
  KROSurfaceMap maps[2];
  GeomAdaptor_Surface ad[2];
  GeomAbs_SurfaceType type[2];
  try {
    for (int k = 0; k < 2; ++k) {
      if (!KROGetElementaryOCCTSurface(s[k], g[k], maps[k])) return false;
      ad[k].Load(g[k]);
      type[k] = ad[k].GetType();
      if (type[k] != GeomAbs_Plane && type[k] != GeomAbs_Cylinder && type[k] != GeomAbs_Cone &&
          type[k] != GeomAbs_Sphere)
        return false;
    }
    // The ruled one: a cone before a cylinder (its other nappe then never
    // enters); between two of a kind, a choice made by their shapes alone,
    // so that both orders of the arguments give the same points.
    auto ruledRank = [&](int k) { return type[k] == GeomAbs_Cone ? 0 : type[k] == GeomAbs_Cylinder ? 1 : 2; };
    auto key = [&](int k) {
      std::vector<double> v;
      gp_Ax3 ax;
      if (type[k] == GeomAbs_Cone) {
        v.push_back(ad[k].Cone().SemiAngle());
        v.push_back(ad[k].Cone().RefRadius());
        ax = ad[k].Cone().Position();
      } else {
        v.push_back(ad[k].Cylinder().Radius());
        ax = ad[k].Cylinder().Position();
      }
      for (int i = 1; i <= 3; ++i) v.push_back(ax.Direction().Coord(i));
      for (int i = 1; i <= 3; ++i) v.push_back(ax.Location().Coord(i));
      return v;
    };
    if (ruledRank(0) < ruledRank(1))
      ruled = 0;
    else if (ruledRank(1) < ruledRank(0))
      ruled = 1;
    else if (ruledRank(0) == 2)
      return false;
    else
      ruled = key(1) < key(0) ? 1 : 0;
    const int other = 1 - ruled;
    gp_Ax3 ax;
    if (type[ruled] == GeomAbs_Cone) {
      const gp_Cone cn = ad[ruled].Cone();
      ax = cn.Position();
      radius = cn.RefRadius();
      sinA = std::sin(cn.SemiAngle());
      cosA = std::cos(cn.SemiAngle());
    } else {
      const gp_Cylinder cy = ad[ruled].Cylinder();
      ax = cy.Position();
      radius = cy.Radius();
    }
    map = maps[ruled];
    origin = ax.Location().XYZ();
    ex = ax.XDirection().XYZ();
    ey = ax.YDirection().XYZ();
    ez = ax.Direction().XYZ();
    IntAna_Quadric q;
    switch (type[other]) {
      case GeomAbs_Plane:
        q.SetQuadric(ad[other].Plane());
        break;
      case GeomAbs_Cylinder:
        q.SetQuadric(ad[other].Cylinder());
        break;
      case GeomAbs_Cone:
        q.SetQuadric(ad[other].Cone());
        break;
      default:
        q.SetQuadric(ad[other].Sphere());
        break;
    }
    implicitCone = type[other] == GeomAbs_Cone;
    double xx, yy, zz, xy, xz, yz, x, y, z, cte;
    q.Coefficients(xx, yy, zz, xy, xz, yz, x, y, z, cte);
    // In the ruled surface's frame: P = O + R l, R = [ex ey ez].
    const double M[3][3] = {{xx, xy, xz}, {xy, yy, yz}, {xz, yz, zz}};
    const double bg[3] = {x, y, z};
    const double O[3] = {origin.X(), origin.Y(), origin.Z()};
    const gp_XYZ cols[3] = {ex, ey, ez};
    double MO[3];
    for (int i = 0; i < 3; ++i) MO[i] = M[i][0] * O[0] + M[i][1] * O[1] + M[i][2] * O[2];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        double r = 0.0;
        for (int p = 0; p < 3; ++p)
          for (int qq = 0; qq < 3; ++qq) r += cols[i].Coord(p + 1) * M[p][qq] * cols[j].Coord(qq + 1);
        m[i][j] = r;
      }
      double r = 0.0;
      for (int p = 0; p < 3; ++p) r += cols[i].Coord(p + 1) * (MO[p] + bg[p]);
      b[i] = r;
    }
    c = O[0] * MO[0] + O[1] * MO[1] + O[2] * MO[2] + 2.0 * (bg[0] * O[0] + bg[1] * O[1] + bg[2] * O[2]) + cte;
  } catch (const Standard_Failure&) {
    return false;
  }
  inverse = std::make_unique<KROElementaryInverse>(s[1 - ruled]);
  KROSurLimits l[2];
  for (int k = 0; k < 2; ++k) s[k]->GetMaxLimits(l[k]);
  maxBox = BoxOf(l[0], l[1]);
  if (!inverse->IsValid()) return false;
  // An apex of a cone on the solution: the marching, which crosses it,
  // answers such pairs. A pole of the sphere (always the implicit surface)
  // is placed on the solution in closed form (PlacePoles).
  std::vector<KROMathPoint> apexes, spherePoles;
  for (int k = 0; k < 2; ++k) KROElementaryInverse(s[k]).SingularPoints(&spherePoles, &apexes);
  auto onBoth = [&](const KROMathPoint& p) {
    bool on = true;
    for (int k = 0; k < 2 && on; ++k) {
      KROElementaryInverse inv(s[k]);
      double u = 0.0, v = 0.0;
      on = inv.Params(p, u, v, false) && s[k]->EvalPoint(u, v).DistanceTo(p) <= ga::kNearSolution * res;
    }
    return on;
  };
  for (const KROMathPoint& p : apexes)
    if (onBoth(p)) return false;
  // On a cone the circles shrink towards the apex: the reference circle,
  // or a unit one about an apex at the origin, stands for their size.
  fineAngle = ga::kFineShare * res / std::max(radius, 1.0);
  Discriminant();
  if (!valid) return false;
  for (const KROMathPoint& p : spherePoles)
    if (onBoth(p) && !PlacePole(p)) return false;
  return true;
}

// The pole p of the sphere on the ruled surface, at (t, w): on the root
// sigma of the quadratic there, or at a place where branches touch.
// Refused (false) at or next to a turning point or an isolated contact:
// the marching answers.
bool QuadricPairCurves::Impl::PlacePole(const KROMathPoint& p) {
  const gp_XYZ l = gp_XYZ(p.GetX(), p.GetY(), p.GetZ()) - origin;
  const double x = l.Dot(ex), y = l.Dot(ey), z = l.Dot(ez);
  const double w = z / cosA, rho = radius + w * sinA;
  if (std::hypot(x, y) <= ga::kDivisionGuard && std::fabs(rho) <= ga::kDivisionGuard) return false;
  double t = rho >= 0.0 ? std::atan2(y, x) : std::atan2(-y, -x);
  if (t < 0.0) t += KRO2PI;
  // The pole where branches touch: the touching place's own angle, at
  // which the arcs end.
  for (double r : touches)
    if (std::fabs(std::remainder(r - t, KRO2PI)) <= ga::kNearSolution * fineAngle) {
      solutionPoles.push_back({p, r, 0});
      return true;
    }
  double wp, wm;
  if (!Root(1, t, wp) || !Root(-1, t, wm)) return false;
  // Elsewhere the roots must be told apart at the pole, and the pole must
  // lie off every other place where D vanishes.
  if (std::fabs(wp - wm) <= ga::kNearSolution * res) return false;
  auto near = [&](const std::vector<double>& places) {
    for (double r : places) {
      const double d = std::fabs(std::remainder(r - t, KRO2PI));
      if (d <= ga::kNearSolution * fineAngle) return true;
    }
    return false;
  };
  if (near(roots) || near(isolated)) return false;
  solutionPoles.push_back({p, t, std::fabs(wp - w) <= std::fabs(wm - w) ? 1 : -1});
  return true;
}


// The discriminant's coefficients from its samples, its simple and double
// roots by subdivision.
void QuadricPairCurves::Impl::Discriminant() {
  double d[kSamples];
  double scale = 0.0;
  for (int i = 0; i < kSamples; ++i) {
    const double t = KRO2PI * i / kSamples;
    double a2, a1, a0;
    Coefs(t, a2, a1, a0);
    d[i] = a1 * a1 - 4.0 * a2 * a0;
    scale = std::max(scale, std::max(a1 * a1, std::fabs(4.0 * a2 * a0)));
  }
  for (int k = 0; k <= kDegree; ++k) {
    double cs = 0.0, sn = 0.0;
    for (int i = 0; i < kSamples; ++i) {
      const double t = KRO2PI * i / kSamples;
      cs += d[i] * std::cos(k * t);
      sn += d[i] * std::sin(k * t);
    }
    const double w = k == 0 ? 1.0 / kSamples : 2.0 / kSamples;
    cosCoef[k] = cs * w;
    sinCoef[k] = sn * w;
  }
  // Bounds of |D'| and |D''| (with room for the rounding of the samples).
  const double slack = kRounding * scale;
  for (int k = 1; k <= kDegree; ++k) {
    bound1 += k * (std::fabs(cosCoef[k]) + std::fabs(sinCoef[k]) + slack);
    bound2 += k * k * (std::fabs(cosCoef[k]) + std::fabs(sinCoef[k]) + slack);
  }
  // A discriminant that vanishes everywhere: surfaces in contact along the
  // solution, or the same surface.
  double top = std::fabs(cosCoef[0]);
  for (int k = 1; k <= kDegree; ++k) top = std::max(top, std::max(std::fabs(cosCoef[k]), std::fabs(sinCoef[k])));
  if (!(scale > 0.0) || top <= 1.0e3 * kRounding * scale) return;
  // Over a turn starting off the angles that symmetric placements favour
  // (0, a quarter turn, ...), so that a root seldom falls on its ends.
  std::vector<double> candidates;
  Isolate(kTurnStart, kTurnStart + KRO2PI, 0, candidates);
  auto normalise = [](std::vector<double>& v) {
    for (double& x : v) x -= KRO2PI * std::floor(x / KRO2PI);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](double x, double y) { return y - x <= kRounding; }), v.end());
    if (v.size() >= 2 && v.front() + KRO2PI - v.back() <= kRounding) v.pop_back();
  };
  normalise(roots);
  // Undecided places, where D and D' are both small: a cluster of them is
  // a simple root when D has opposite signs on its two sides, else a double
  // root (roots the rounding put next to it are dropped), a touching place
  // when D >= 0 around it and the two roots along the ruling there are
  // within the fine share of the resolution (in length).
  std::sort(candidates.begin(), candidates.end());
  const double side = fineAngle;
  for (size_t i = 0; i < candidates.size();) {
    size_t j = i;
    double best = candidates[i], bestD = std::fabs(Disc(best));
    while (j + 1 < candidates.size() && candidates[j + 1] - candidates[j] <= side) {
      ++j;
      if (std::fabs(Disc(candidates[j])) < bestD) {
        best = candidates[j];
        bestD = std::fabs(Disc(best));
      }
    }
    const double lo = candidates[i] - side, hi = candidates[j] + side;
    i = j + 1;
    auto inCluster = [&](double r) {
      const double x = lo + std::fmod(std::fmod(r - lo, KRO2PI) + KRO2PI, KRO2PI);
      return x <= hi;
    };
    const double dl = Disc(lo), dr = Disc(hi);
    const bool rootThere = std::any_of(roots.begin(), roots.end(), inCluster);
    if ((dl > 0.0) != (dr > 0.0)) {
      if (!rootThere) roots.push_back(best);
      continue;
    }
    roots.erase(std::remove_if(roots.begin(), roots.end(), inCluster), roots.end());
    double a2, a1, a0;
    Coefs(best, a2, a1, a0);
    const double gap = std::sqrt(bestD) / std::max(std::fabs(a2), ga::kDivisionGuard);
    if (gap > ga::kFineShare * res) continue;
    if (dl > 0.0)
      touches.push_back(PolishDouble(best));
    else
      isolated.push_back(PolishDouble(best));  // D < 0 around: the surfaces touch at one point there
  }
  normalise(roots);
  normalise(touches);
  if (roots.size() % 2 != 0) return;  // a root was not decided: the marching answers
  if (roots.empty()) {
    // No turning point: two whole loops, or nothing.
    double probe = 0.0;
    for (int i = 0; i < kSamples; ++i) probe = std::max(probe, Disc(KRO2PI * (i + 0.5) / kSamples));
    positive = probe > 0.0;
  }
  valid = true;
}

void QuadricPairCurves::Impl::Isolate(double a, double b, int depth, std::vector<double>& candidates) {
  const double mid = 0.5 * (a + b), h = 0.5 * (b - a);
  const double dm = Disc(mid);
  if (std::fabs(dm) > bound1 * h) return;  // no root
  if (std::fabs(DiscD1(mid)) > bound2 * h) {
    // Monotone: at most one root, where the sign changes.
    double fa = Disc(a), fb = Disc(b);
    if ((fa > 0.0) == (fb > 0.0)) return;
    double lo = a, hi = b;
    for (int it = 0; it < 200 && hi - lo > ga::kDoubleRounding * (1.0 + std::fabs(lo)); ++it) {
      const double x = 0.5 * (lo + hi);
      const double fx = Disc(x);
      if ((fx > 0.0) == (fa > 0.0))
        lo = x;
      else
        hi = x;
    }
    roots.push_back(0.5 * (lo + hi));
    return;
  }
  if (h <= kUndecidedShare * fineAngle || depth >= kMaxDepth) {
    candidates.push_back(mid);
    return;
  }
  Isolate(a, mid, depth + 1, candidates);
  Isolate(mid, b, depth + 1, candidates);
}

// The loops: each stretch of t where D >= 0 between two turning points is
// one loop (w+ one way, w- back), the whole turn two loops when D > 0
// everywhere; touching places cut them into pieces.
std::vector<Path> QuadricPairCurves::Impl::Paths() const {
  std::vector<Path> out;
  auto cutsIn = [&](double t0, double t1) {
    std::vector<double> cuts;
    for (double t : touches) {
      double x = t;
      while (x <= t0) x += KRO2PI;
      if (x < t1) cuts.push_back(x);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
  };
  if (roots.empty()) {
    if (!positive) return out;
    for (int sigma : {1, -1}) {
      if (touches.empty()) {
        Path p;
        p.closed = true;
        p.arcs.push_back({sigma, 0.0, KRO2PI});
        out.push_back(p);
        continue;
      }
      std::vector<double> cuts = touches;
      std::sort(cuts.begin(), cuts.end());
      for (size_t i = 0; i < cuts.size(); ++i) {
        const double t0 = cuts[i], t1 = i + 1 < cuts.size() ? cuts[i + 1] : cuts[0] + KRO2PI;
        Path p;
        p.arcs.push_back({sigma, t0, t1});
        out.push_back(p);
      }
    }
    return out;
  }
  const size_t n = roots.size();
  for (size_t i = 0; i < n; ++i) {
    const double t0 = roots[i], t1 = i + 1 < n ? roots[i + 1] : roots[0] + KRO2PI;
    if (Disc(0.5 * (t0 + t1)) <= 0.0) continue;
    const std::vector<double> cuts = cutsIn(t0, t1);
    if (cuts.empty()) {
      Path p;
      p.closed = true;
      p.arcs.push_back({1, t0, t1});
      p.arcs.push_back({-1, t1, t0});
      out.push_back(p);
      continue;
    }
    // Around the turning points: w- from the first cut back to t0 and w+
    // on to it; likewise at t1; between cuts, each root on its own.
    {
      Path p;
      p.arcs.push_back({-1, cuts.front(), t0});
      p.arcs.push_back({1, t0, cuts.front()});
      out.push_back(p);
    }
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      for (int sigma : {1, -1}) {
        Path p;
        p.arcs.push_back({sigma, cuts[k], cuts[k + 1]});
        out.push_back(p);
      }
    }
    Path p;
    p.arcs.push_back({1, cuts.back(), t1});
    p.arcs.push_back({-1, t1, cuts.back()});
    out.push_back(p);
  }
  return out;
}

std::vector<Arc> QuadricPairCurves::Impl::CutAtPoles(const Path& path) const {
  if (solutionPoles.empty()) return path.arcs;
  std::vector<Arc> in = path.arcs;
  if (path.closed && in.size() == 1 && std::fabs(in[0].t1 - in[0].t0) >= KRO2PI) {
    // A whole turn: started in the middle of the widest gap between its
    // poles, so that none lies at its ends.
    std::vector<double> ts;
    for (const PoleOnSolution& pp : solutionPoles)
      if (pp.sigma == in[0].sigma) ts.push_back(pp.t);
    if (!ts.empty()) {
      std::sort(ts.begin(), ts.end());
      double start = ts.back() + 0.5 * (ts.front() + KRO2PI - ts.back()), widest = ts.front() + KRO2PI - ts.back();
      for (size_t i = 1; i < ts.size(); ++i)
        if (ts[i] - ts[i - 1] > widest) {
          widest = ts[i] - ts[i - 1];
          start = 0.5 * (ts[i] + ts[i - 1]);
        }
      const double sense = in[0].t1 >= in[0].t0 ? 1.0 : -1.0;
      in[0].t0 = start;
      in[0].t1 = start + sense * KRO2PI;
    }
  }
  std::vector<Arc> out;
  for (const Arc& a : in) {
    const double lo = std::min(a.t0, a.t1), hi = std::max(a.t0, a.t1);
    // The poles strictly inside the arc, in its sense.
    std::vector<std::pair<double, int>> cuts;
    int atStart = a.poleAtStart, atEnd = a.poleAtEnd;
    for (size_t i = 0; i < solutionPoles.size(); ++i) {
      const PoleOnSolution& pp = solutionPoles[i];
      if (pp.sigma == 0) {
        // Where branches touch: the arcs' ends there.
        auto at = [&](double t) { return std::fabs(std::remainder(t - pp.t, KRO2PI)) <= kRounding * KRO2PI; };
        if (at(a.t0)) atStart = static_cast<int>(i);
        if (at(a.t1)) atEnd = static_cast<int>(i);
        continue;
      }
      if (pp.sigma != a.sigma) continue;
      double t = pp.t + KRO2PI * std::ceil((lo - pp.t) / KRO2PI);
      for (; t < hi; t += KRO2PI)
        if (t > lo) cuts.push_back({t, static_cast<int>(i)});
    }
    std::sort(cuts.begin(), cuts.end());
    if (a.t1 < a.t0) std::reverse(cuts.begin(), cuts.end());
    double from = a.t0;
    int fromPole = atStart;
    for (const auto& c : cuts) {
      out.push_back({a.sigma, from, c.first, c.second, fromPole});
      from = c.first;
      fromPole = -1;
    }
    out.push_back({a.sigma, from, a.t1, atEnd, fromPole});
  }
  return out;
}

bool QuadricPairCurves::Impl::PoleParams(int pole, const Arc& a, bool leaving, KROUV4& x) const {
  const PoleOnSolution& pp = solutionPoles[pole];
  // The pole's own t on the arc (the arc's start when leaving, its end
  // when coming in), a fine step away from it along the arc: the meridian
  // of that point differs from the limit by the fine share of the
  // resolution over the sphere's radius at most.
  const double tp = leaving ? a.t0 : a.t1;
  const double sense = a.t1 >= a.t0 ? 1.0 : -1.0;
  const double t = tp + (leaving ? sense : -sense) * fineAngle;
  KROMathPoint q;
  if (!Eval(a.sigma, t, q)) return false;
  const int k = 1 - ruled;
  double u = x[2 * k], v = x[2 * k + 1];
  if (!inverse->Params(q, u, v, true)) return false;
  // The pole's v, with the meridian just found.
  double up = u, vp = v;
  if (!inverse->Params(pp.p, up, vp, true)) return false;
  x[2 * k] = u;
  x[2 * k + 1] = vp;
  return true;
}

// Samples of an arc by subdivision of t: a chord is kept when the point
// at its middle parameter lies within the approximation share of the
// resolution from it and the curve turns by at most 10 degrees along it;
// chords off the surfaces are not refined, those outside the box only
// where they may cross a corner of it.
void QuadricPairCurves::Impl::SampleArc(const Arc& a, int index, const KROSSBox& box, std::vector<Sample>& out) const {
  const double defl = kSampleShare * res;
  auto make = [&](double t) {
    Sample sm{index, t, KROMathPoint(), false, false, {0, 0, 0, 0}, -1};
    const int pole = t == a.t1 ? a.poleAtEnd : t == a.t0 ? a.poleAtStart : -1;
    if (pole >= 0) {
      sm.pole = pole;
      sm.p = solutionPoles[pole].p;
    } else if (!Eval(a.sigma, t, sm.p)) {
      return sm;
    }
    if (!Params(a.sigma, t, sm.p, sm.x, false)) return sm;
    // The box lies within the largest limits.
    sm.valid = InBox(sm.x, box);
    sm.onBoth = sm.valid || InBox(sm.x, maxBox);
    return sm;
  };
  // A chord whose ends both lie outside the box may still cross a corner
  // of it: its parameters, taken between its ends' with a margin of half
  // their spread on each side, meet the box on both surfaces. Such chords
  // are halved down to the resolution, so that no stretch inside the box
  // longer than that is lost between two samples outside it.
  auto nearBox = [&](const Sample& p, const Sample& q) {
    if (!p.onBoth || !q.onBoth || p.valid || q.valid) return false;
    if ((q.p - p.p).Norm() <= res) return false;
    for (int k = 0; k < 2; ++k) {
      for (int c = 0; c < 2; ++c) {
        const int i = 2 * k + c;
        const bool per = c == 0 ? s[k]->IsUPeriodic() : s[k]->IsVPeriodic();
        const double period = per ? (c == 0 ? s[k]->GetUPeriod() : s[k]->GetVPeriod()) : 0.0;
        double a0 = p.x[i], b0 = q.x[i];
        if (period > 0.0) b0 += std::round((a0 - b0) / period) * period;
        const double lo = std::min(a0, b0), hi = std::max(a0, b0), margin = 0.5 * (hi - lo);
        if (!Meets(lo - margin, hi + margin, box.low[i], box.high[i], period)) return false;
      }
    }
    return true;
  };
  struct Job {
    Sample a, b;
    int depth;
  };
  // A start of a few chords: an estimate that decides nothing.
  const int start = 8;
  std::vector<Sample> first;
  for (int i = 0; i <= start; ++i) first.push_back(make(i == start ? a.t1 : i == 0 ? a.t0 : a.t0 + (a.t1 - a.t0) * i / start));
  out.push_back(first[0]);
  std::vector<Job> jobs;
  for (int i = start - 1; i >= 0; --i) jobs.push_back({first[i], first[i + 1], 3});
  while (!jobs.empty()) {
    Job j = jobs.back();
    jobs.pop_back();
    bool split = false;
    // Chords outside the box are sampled too (a stretch inside may lie
    // between their ends), those off the surfaces not.
    if ((j.a.onBoth || j.b.onBoth) && j.depth < kMaxDepth) {
      const Sample mid = make(0.5 * (j.a.t + j.b.t));
      const KROMathVector ab = j.b.p - j.a.p, am = mid.p - j.a.p, mb = j.b.p - mid.p;
      const double l2 = ab * ab;
      double off;
      if (l2 > 0.0) {
        const double r = Clamp((am * ab) / l2, 0.0, 1.0);
        off = (am - ab * r).Norm();
      } else {
        off = am.Norm();
      }
      const double la = am.Norm(), lb = mb.Norm();
      const bool turns = la > 0.0 && lb > 0.0 && (am * mb) < kMaxTurnCos * la * lb;
      if (off > defl || (turns && la + lb > defl) || nearBox(j.a, j.b)) {
        split = true;
        jobs.push_back({mid, j.b, j.depth + 1});
        jobs.push_back({j.a, mid, j.depth + 1});
      }
    }
    if (!split) out.push_back(j.b);
  }
}

QuadricPairCurves::QuadricPairCurves(const KROSurface* s1, const KROSurface* s2, double res)
    : _impl(new Impl(s1, s2, res)) {
  if (!_impl->Init()) _impl.reset();
}

QuadricPairCurves::~QuadricPairCurves() = default;

bool QuadricPairCurves::IsValid() const { return _impl != nullptr; }

std::vector<KROSSTrace> QuadricPairCurves::Curves(const KROSSBox& box) const {
  std::vector<KROSSTrace> out;
  if (!_impl) return out;
  const Impl& m = *_impl;
  for (Path path : m.Paths()) {
    path.arcs = m.CutAtPoles(path);
    std::vector<Sample> samples;
    for (size_t i = 0; i < path.arcs.size(); ++i) {
      const size_t before = samples.size();
      m.SampleArc(path.arcs[i], static_cast<int>(i), box, samples);
      // The junction of two arcs is the first arc's last point.
      if (before > 0 && samples.size() > before) samples.erase(samples.begin() + before);
    }
    // The border point between a sample inside and one outside, by
    // bisection of t on their arc.
    auto border = [&](const Sample& in, const Sample& outside) {
      // Neighbours on two arcs meet at the later arc's start.
      const int later = std::max(in.arc, outside.arc);
      const Arc& a = path.arcs[later];
      const double tin = in.arc == later ? in.t : a.t0;
      const double tout = outside.arc == later ? outside.t : a.t0;
      const double t = BisectBorder([&](double x) { return m.Inside(a.sigma, x, box); }, tout, tin, 200);
      Sample b{later, t, KROMathPoint(), true, true, {0, 0, 0, 0}, -1};
      m.Eval(a.sigma, t, b.p);
      return b;
    };
    // Runs of samples inside the box.
    std::vector<std::vector<Sample>> runs;
    bool inRun = false;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (samples[i].valid) {
        if (!inRun) {
          runs.emplace_back();
          if (i > 0) runs.back().push_back(border(samples[i], samples[i - 1]));
          inRun = true;
        }
        runs.back().push_back(samples[i]);
      } else if (inRun) {
        runs.back().push_back(border(samples[i - 1], samples[i]));
        inRun = false;
      }
    }
    bool whole = path.closed && runs.size() == 1 && runs[0].size() == samples.size();
    // A loop cut by the box: its last run goes on into its first.
    if (path.closed && !whole && runs.size() >= 2 && samples.front().valid && samples.back().valid) {
      std::vector<Sample> joined = runs.back();
      joined.insert(joined.end(), runs.front().begin() + 1, runs.front().end());
      runs.front().swap(joined);
      runs.pop_back();
    }
    for (size_t r = 0; r < runs.size(); ++r) {
      const std::vector<Sample>& run = runs[r];
      if (run.size() < 2) continue;
      KROSSTrace tr;
      tr.pts.reserve(run.size());
      KROUV4 x = {0, 0, 0, 0};
      bool seeded = false;
      // Each point's parameters next to the last one's.
      auto place = [&](KROUV4& y, const KROMathPoint& p) {
        if (seeded) {
          m.ContinueRuled(x, y);
        } else {
          // The first point inside the box's windows.
          for (int k = 0; k < 2; ++k) {
            KROSurLimits l(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
            InBoxModPeriod(m.s[k], l, y[2 * k], y[2 * k + 1], ga::kSlackShare * m.res);
          }
        }
        x = y;
        seeded = true;
        tr.pts.push_back({x, p});
      };
      for (size_t i = 0; i < run.size(); ++i) {
        const Sample& sm = run[i];
        const Arc& a = path.arcs[sm.arc];
        KROUV4 y = x;
        if (!m.Params(a.sigma, sm.t, sm.p, y, seeded)) continue;
        // At a pole: the point with the meridian it comes in by, then again
        // with the meridian it goes out by (within the run). The pole ends
        // its arc, or starts the path where branches touch there.
        const bool startsArc = sm.pole >= 0 && sm.t == a.t0 && a.poleAtStart == sm.pole;
        const Arc* in = sm.pole >= 0 && !startsArc ? &a : nullptr;
        const Arc* out = startsArc ? &a : sm.pole >= 0 && sm.arc + 1 < static_cast<int>(path.arcs.size())
                                              ? &path.arcs[sm.arc + 1]
                                              : nullptr;
        if (sm.pole < 0 || (!in && !out)) {
          place(y, sm.p);
          continue;
        }
        bool placed = false;
        if (in && (i > 0 || !out)) {
          KROUV4 entry = y;
          if (m.PoleParams(sm.pole, *in, false, entry)) {
            place(entry, sm.p);
            placed = true;
          }
        }
        if (out && (i + 1 < run.size() || !placed)) {
          KROUV4 exit = y;
          if (m.PoleParams(sm.pole, *out, true, exit)) place(exit, sm.p);
        }
      }
      if (tr.pts.size() < 2) continue;
      if (whole) {
        // Closed: the last point is the first, its parameters continued.
        tr.pts.back().p = tr.pts.front().p;
        tr.end = KROSSTrace::Closed;
      } else {
        const bool endsPath = run.back().arc == samples.back().arc && run.back().t == samples.back().t;
        tr.end = !path.closed && endsPath ? KROSSTrace::Singular : KROSSTrace::Box;
      }
      out.push_back(std::move(tr));
    }
  }
  return out;
}

std::vector<KROSSPoint> QuadricPairCurves::IsolatedPoints(const KROSSBox& box) const {
  std::vector<KROSSPoint> out;
  if (!_impl) return out;
  const Impl& m = *_impl;
  for (double t : m.isolated) {
    double a2, a1, a0;
    m.Coefs(t, a2, a1, a0);
    if (a2 == 0.0) continue;
    const double w = -a1 / (2.0 * a2);  // the double root
    KROSSPoint sp;
    sp.p = m.Point(t, w);
    sp.x = {0, 0, 0, 0};
    m.map.FromOCCT(t, w, sp.x[2 * m.ruled], sp.x[2 * m.ruled + 1]);
    const int k = 1 - m.ruled;
    double u = 0.0, v = 0.0;
    if (!m.inverse->Params(sp.p, u, v, false) || m.s[k]->EvalPoint(u, v).DistanceTo(sp.p) > ga::kFineShare * m.res)
      continue;
    sp.x[2 * k] = u;
    sp.x[2 * k + 1] = v;
    if (!m.InBox(sp.x, box)) continue;
    for (int q = 0; q < 2; ++q) {
      KROSurLimits l(box.low[2 * q], box.high[2 * q], box.low[2 * q + 1], box.high[2 * q + 1]);
      InBoxModPeriod(m.s[q], l, sp.x[2 * q], sp.x[2 * q + 1], ga::kSlackShare * m.res);
    }
    out.push_back(sp);
  }
  return out;
}

bool QuadricPairCurves::Between(const KROUV4& a, const KROUV4& b, double fraction, KROSSPoint& out) const {
  if (!_impl) return false;
  const Impl& m = *_impl;
  const int k = m.ruled;
  double ta, wa, tb, wb;
  m.map.ToOCCT(a[2 * k], a[2 * k + 1], ta, wa);
  m.map.ToOCCT(b[2 * k], b[2 * k + 1], tb, wb);
  const double t = ta + fraction * (tb - ta), w = wa + fraction * (wb - wa);
  // The root nearer the place between the two.
  int sigma = 0;
  double best = KROMathInfinite;
  for (int sg : {1, -1}) {
    double r;
    if (m.Root(sg, t, r) && std::fabs(r - w) < best) {
      best = std::fabs(r - w);
      sigma = sg;
    }
  }
  if (sigma == 0 || !m.Eval(sigma, t, out.p)) return false;
  out.x = a;
  if (!m.Params(sigma, t, out.p, out.x, true)) return false;
  // The ruled surface's periodic parameters next to a's.
  m.ContinueRuled(a, out.x);
  return true;
}

}  // namespace kro_platform
