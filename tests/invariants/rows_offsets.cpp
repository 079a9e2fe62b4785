// Rows of the offset limit: on a random surface (a polynomial spline, a
// rational spline, a revolution of a spline profile off the meridian
// planes, a tabulated cylinder of a spline directrix), the threshold
// KROMaxOffset answers on each side is never farther from the surface than
// the smallest radius of curvature turned towards that side found by a
// dense walk of the surface's own derivatives; where the walk finds such a
// curvature, a threshold is answered.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROKnotVector.h"
#include "KROMaxOffset.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KRORevolutionSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_invariants {
namespace {

// Nodes of the walk's grid per direction, before the compass search.
constexpr int kWalkNodes = 40;
// The compass search stops at this fraction of the parameter box.
constexpr double kWalkStep = 1e-9;
// A threshold may pass the walk's radius by this fraction (rounding).
constexpr double kRadiusRelative = 1e-6;
// Curvatures below this (radii above a million) set no requirement.
constexpr double kFlat = 1e-6;

// The largest principal curvature at (u, v) turned towards the side `sign`
// of the normal Su x Sv (positive when the centre lies on that side).
double SideCurvatureAt(const KROSurface* s, double u, double v, double sign) {
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  s->Evaluate(u, v, &p, &su, &sv, &suu, &suv, &svv);
  const KROMathVector n = su ^ sv;
  const double w = n.Norm();
  if (w <= 0) return 0;
  const double E = su * su, F = su * sv, G = sv * sv;
  const double L = suu * n / w, M = suv * n / w, N = svv * n / w;
  const double D = E * G - F * F;
  const double H = (L * G + N * E - 2.0 * M * F) / (2.0 * D), K = (L * N - M * M) / D;
  return sign * H + std::sqrt(std::max(0.0, H * H - K));
}

// The largest side curvature over the limits: every node of a grid, then a
// compass search from the best node.
double WalkLargestCurvature(const KROSurface* s, const KROSurLimits& l, double sign) {
  const double u0 = l.GetUMin(), u1 = l.GetUMax(), v0 = l.GetVMin(), v1 = l.GetVMax();
  double best = -1.0, bu = u0, bv = v0;
  for (int i = 0; i <= kWalkNodes; ++i)
    for (int j = 0; j <= kWalkNodes; ++j) {
      const double u = u0 + (u1 - u0) * i / kWalkNodes, v = v0 + (v1 - v0) * j / kWalkNodes;
      const double k = SideCurvatureAt(s, u, v, sign);
      if (k > best) {
        best = k;
        bu = u;
        bv = v;
      }
    }
  double hu = (u1 - u0) / kWalkNodes, hv = (v1 - v0) / kWalkNodes;
  while (hu > (u1 - u0) * kWalkStep) {
    bool moved = false;
    for (int d = 0; d < 8; ++d) {
      const double a = d * KROPI / 4.0;
      const double u = std::min(u1, std::max(u0, bu + hu * std::cos(a)));
      const double v = std::min(v1, std::max(v0, bv + hv * std::sin(a)));
      const double k = SideCurvatureAt(s, u, v, sign);
      if (k > best) {
        best = k;
        bu = u;
        bv = v;
        moved = true;
      }
    }
    if (!moved) {
      hu /= 2;
      hv /= 2;
    }
  }
  return best;
}

std::string PointsCode(const std::vector<KROMathPoint>& points) {
  std::string s = "{";
  for (size_t i = 0; i < points.size(); ++i) s += (i ? ", " : "") + Code(points[i]);
  return s + "}";
}
std::string DoublesCode(const std::vector<double>& values) {
  std::string s = "{";
  for (size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + Code(values[i]);
  return s + "}";
}

// A spline curve of degree 2 or 3 through random poles around `around`
// (rational when asked), described into the case.
KROCurve* DrawCurve(Case& c, KROGeoFactory* f, const KROMathPoint& around, double spread, bool rational,
                    const std::string& name) {
  Random& r = c.Draw();
  const int degree = 2 + r.Pick(2), arcs = 1 + r.Pick(2);
  const KROKnotVector knots = KROKnotVector::Uniform(degree, arcs);
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < degree + arcs; ++i) {
    poles.push_back(around + KROMathVector(r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1)) * spread +
                    KROMathVector(0, 0, 2.0 * i));
    weights.push_back(rational ? r.Uniform(0.5, 2) : 1.0);
  }
  c.Describe("KROCurve* " + name + " = f->CreateNurbsCurve(KROKnotVector::Uniform(" + std::to_string(degree) + ", " +
             std::to_string(arcs) + "), " + PointsCode(poles) + (rational ? ", &weights " + DoublesCode(weights) : "") +
             ");");
  return f->CreateNurbsCurve(knots, poles, rational ? &weights : nullptr);
}

enum class SurfaceKind { Polynomial, Rational, Revolution, Tabulated, Count };

KROSurface* DrawSurface(Case& c, KROGeoFactory* f) {
  Random& r = c.Draw();
  const SurfaceKind kind = static_cast<SurfaceKind>(r.Pick(static_cast<int>(SurfaceKind::Count)));
  switch (kind) {
    case SurfaceKind::Polynomial:
    case SurfaceKind::Rational: {
      const bool rational = kind == SurfaceKind::Rational;
      const int du = 2 + r.Pick(2), dv = 2 + r.Pick(2), au = 1 + r.Pick(2), av = 1 + r.Pick(2);
      const int nu = du + au, nv = dv + av;
      const double bump = r.Uniform(0.3, 2.5);
      std::vector<KROMathPoint> poles;
      std::vector<double> weights;
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          poles.emplace_back(2.0 * i, 2.0 * j, r.Uniform(-bump, bump));
          weights.push_back(rational ? r.Uniform(0.5, 2) : 1.0);
        }
      c.Describe(std::string("// a ") + (rational ? "rational" : "polynomial") + " spline surface");
      c.Describe("KROSurface* s = f->CreateNurbsSurface(KROKnotVector::Uniform(" + std::to_string(du) + ", " +
                 std::to_string(au) + "), KROKnotVector::Uniform(" + std::to_string(dv) + ", " + std::to_string(av) +
                 "), " + PointsCode(poles) + (rational ? ", &weights " + DoublesCode(weights) : "") + ");");
      return f->CreateNurbsSurface(KROKnotVector::Uniform(du, au), KROKnotVector::Uniform(dv, av), poles,
                                   rational ? &weights : nullptr);
    }
    case SurfaceKind::Revolution: {
      // The profile keeps 1.5 at least from the axis z; its poles leave the
      // meridian plane y = 0.
      const bool rational = r.Coin();
      KROCurve* profile = DrawCurve(c, f, KROMathPoint(r.Uniform(3, 6), 0, 0), 1.5, rational, "profile");
      const double start = r.Uniform(0, KROPI), end = start + (r.Coin() ? 2 * KROPI : r.Uniform(0.5, 5));
      c.Describe("// a revolution of the profile");
      c.Describe("KROSurface* s = f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), " +
                 Code(start) + ", " + Code(end) + ");");
      return f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), start, end);
    }
    case SurfaceKind::Tabulated:
    default: {
      const bool rational = r.Coin();
      KROCurve* directrix = DrawCurve(c, f, KROMathPoint(0, 0, 0), 1.0, rational, "directrix");
      // A direction away from the directrix's run along z.
      const KROMathVector d = KROMathVector(r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-0.3, 0.3)) +
                              KROMathVector(1.5, 0, 0);
      const double length = r.Uniform(1, 6);
      c.Describe("// a tabulated cylinder of the directrix");
      c.Describe("KROSurface* s = f->CreateTabulatedCylinder(directrix, " + Code(d) + ", 0, " + Code(length) + ");");
      return f->CreateTabulatedCylinder(directrix, d, 0.0, length);
    }
  }
}

void CheckOffsetLimits(Case& c) {
  kro_fixtures::FactoryScope f;
  KROSurface* s = DrawSurface(c, f);
  KROSurLimits limits;
  s->GetLimits(limits);
  KROMaxOffset op(f, s);
  op.Run();
  for (int side : {2, 1}) {
    const double sign = side == 2 ? 1.0 : -1.0;
    const std::string name = side == 2 ? "positive side" : "negative side";
    const double k = WalkLargestCurvature(s, limits, sign);
    if (k <= kFlat) continue;
    const double radius = 1.0 / k;
    double threshold = 0;
    const int has = op.GetThreshold(side, threshold);
    c.Note(name + ": walk radius " + Code(radius) + ", threshold " + (has ? Code(threshold) : std::string("none")));
    if (!has) {
      c.Fail(name + ": no threshold, while the walk finds a radius of curvature " + Code(radius));
      continue;
    }
    if (std::fabs(threshold) > radius * (1 + kRadiusRelative))
      c.Fail(name + ": the threshold " + Code(threshold) + " passes the radius of curvature " + Code(radius) +
             " the walk finds");
  }
}

const bool registered = Register({"OffsetLimitWithinCurvature", "", Seeds(1, 24), CheckOffsetLimits});

}  // namespace
}  // namespace kro_invariants
