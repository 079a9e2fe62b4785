#include "KROOffsetLimits.h"

#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROOffsetRevolution.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_platform {
namespace {

const double kNoCurvature = -std::numeric_limits<double>::infinity();
const double kSingular = std::numeric_limits<double>::infinity();

// The surface in OCCT's parameters: every curvature below is measured along
// OCCT's normal; ours is `sign` times it.
struct FocalSurface {
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  GeomAdaptor_Surface adaptor;
  double sign = 1.0;
  // Curvatures below this have their centre outside the model.
  double floor = 0.0;
  // A surface of revolution of a profile in a meridian plane: its offset
  // carries the profile's normal through the axis, from the reference side.
  bool meridian = false;
  Handle(Geom_SurfaceOfRevolution) revolution;
  gp_Dir side;
  double resolution = kro_tol::kRootLengthResolution;
  bool Load(const KROSurface* s) {
    if (!KROGetOCCTSurface(s, occt, map)) return false;
    adaptor.Load(occt);
    sign = map.NormalSign();
    const KROGeoFactory* f = s->GetFactory();
    const double size = f ? f->GetModelSize() : 0.0;
    floor = size > 0.0 ? 1.0 / size : 0.0;
    if (f) resolution = f->GetResolution(0);
    meridian = KROMeridianFrame(s, resolution, revolution, side);
    return true;
  }
};

// Along the carried normal of a surface of revolution at the profile's
// parameter V: the larger of the meridian's and the parallel's curvatures
// towards `side`, kSingular at an apex.
double RevolutionCurvature(const FocalSurface& fs, double V, double side) {
  KRORevolutionCurvatures k;
  if (!KRORevolutionCurvature(fs.revolution, fs.side, V, fs.resolution, k) || !k.parallelDefined) return kSingular;
  return std::max(side * k.meridian, side * k.parallel);
}

double Direct(bool direct) { return direct ? 1.0 : -1.0; }

// The largest curvature that shrinks towards the side `side` (in OCCT's
// normal: +1 along it) at (U, V): kSingular at a pole or an apex,
// kNoCurvature when the curvatures are not defined otherwise.
double SideCurvature(const FocalSurface& fs, double U, double V, double side) {
  switch (fs.adaptor.GetType()) {
    case GeomAbs_Plane:
      return 0.0;
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = fs.adaptor.Cylinder();
      const double k = -Direct(c.Position().Direct()) / c.Radius();
      return std::max(0.0, side * k);
    }
    case GeomAbs_Sphere: {
      const gp_Sphere s = fs.adaptor.Sphere();
      return side * -Direct(s.Position().Direct()) / s.Radius();
    }
    case GeomAbs_Cone: {
      const gp_Cone c = fs.adaptor.Cone();
      const double rho = std::fabs(c.RefRadius() + V * std::sin(c.SemiAngle()));
      const double k = -Direct(c.Position().Direct()) * std::cos(c.SemiAngle());
      if (side * k <= 0.0) return 0.0;
      if (rho <= kro_tol::kPoleRatio * (std::fabs(c.RefRadius()) + 1.0)) return kSingular;
      return side * k / rho;
    }
    case GeomAbs_Torus: {
      const gp_Torus t = fs.adaptor.Torus();
      const double R = t.MajorRadius(), r = t.MinorRadius();
      if (R > r) {
        const double d = -Direct(t.Position().Direct());
        const double c = std::cos(V);
        return std::max(side * d / r, side * d * c / (R + r * c));
      }
      break;
    }
    case GeomAbs_SurfaceOfRevolution:
      if (fs.meridian) return RevolutionCurvature(fs, V, side);
      break;
    default:
      break;
  }
  GeomLProp_SLProps props(fs.occt, U, V, 2, kro_tol::kRootLengthResolution * kro_tol::kFineShare);
  if (!props.IsCurvatureDefined()) return kSingular;
  return std::max(side * props.MaxCurvature(), side * props.MinCurvature());
}

// The range [lo, hi] of cos over [a, b].
void CosRange(double a, double b, double& lo, double& hi) {
  lo = std::min(std::cos(a), std::cos(b));
  hi = std::max(std::cos(a), std::cos(b));
  if (std::floor(b / KRO2PI) > std::floor(a / KRO2PI) || std::fmod(a, KRO2PI) == 0.0) hi = 1.0;
  if (std::floor((b - KROPI) / KRO2PI) > std::floor((a - KROPI) / KRO2PI) || std::fmod(a - KROPI, KRO2PI) == 0.0)
    lo = -1.0;
}

// Closed forms over the OCCT box: true when decided, with the largest side
// curvature in `best`.
bool ElementaryBound(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side, double& best) {
  switch (fs.adaptor.GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Sphere:
      best = SideCurvature(fs, U0, V0, side);
      return true;
    case GeomAbs_Cone: {
      const gp_Cone c = fs.adaptor.Cone();
      const double s = std::sin(c.SemiAngle());
      const double apex = -c.RefRadius() / s;
      // An apex inside the box is a singular point, resolved by the callers
      // (its local answer is singular): it sets no threshold of the box.
      if (apex >= V0 && apex <= V1)
        best = kNoCurvature;
      else
        best = std::max(SideCurvature(fs, U0, V0, side), SideCurvature(fs, U0, V1, side));
      return true;
    }
    case GeomAbs_Torus: {
      const gp_Torus t = fs.adaptor.Torus();
      const double R = t.MajorRadius(), r = t.MinorRadius();
      if (R <= r) return false;
      double lo, hi;
      CosRange(V0, V1, lo, hi);
      // The parallel's curvature c / (R + r c) grows with c: its extremes are
      // at the extremes of cos.
      best = std::max(SideCurvature(fs, U0, std::acos(lo), side), SideCurvature(fs, U0, std::acos(hi), side));
      return true;
    }
    case GeomAbs_SurfaceOfRevolution: {
      // OCCT's V runs along the profile.
      if (!fs.meridian) return false;
      double k = 0.0;
      best = KRORevolutionBound(fs.revolution, fs.side, V0, V1, side, fs.resolution, k) ? k : kNoCurvature;
      return true;
    }
    default:
      return false;
  }
}

// A piece of the parameter box with its 3 x 3 nodes' side curvatures.
struct Piece {
  double u0, u1, v0, v1;
  int depth;
};

const int kMaxDepth = 24;

// Other surfaces: the pieces between the spline's curvature breaks, each
// bounded by its nodes' largest value plus their spread, are quartered while
// the bound may beat the best value found by more than the accuracy; the
// best node is then climbed to the largest curvature near it.
double FreeformBound(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side,
                     double resolution) {
  std::vector<double> us{U0, U1}, vs{V0, V1};
  const int nu = fs.adaptor.NbUIntervals(GeomAbs_C2), nv = fs.adaptor.NbVIntervals(GeomAbs_C2);
  if (nu > 1) {
    TColStd_Array1OfReal t(1, nu + 1);
    fs.adaptor.UIntervals(t, GeomAbs_C2);
    for (int i = 2; i <= nu; ++i)
      if (t(i) > U0 && t(i) < U1) us.push_back(t(i));
  }
  if (nv > 1) {
    TColStd_Array1OfReal t(1, nv + 1);
    fs.adaptor.VIntervals(t, GeomAbs_C2);
    for (int i = 2; i <= nv; ++i)
      if (t(i) > V0 && t(i) < V1) vs.push_back(t(i));
  }
  std::sort(us.begin(), us.end());
  std::sort(vs.begin(), vs.end());
  std::vector<Piece> stack;
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j) stack.push_back({us[i], us[i + 1], vs[j], vs[j + 1], 0});

  double best = fs.floor, bu = 0.0, bv = 0.0, bh = 0.0, bk = 0.0;
  bool found = false;
  while (!stack.empty()) {
    const Piece p = stack.back();
    stack.pop_back();
    double hi = kNoCurvature, lo = std::numeric_limits<double>::infinity();
    bool singular = false;
    for (int i = 0; i <= 2; ++i) {
      for (int j = 0; j <= 2; ++j) {
        const double U = p.u0 + (p.u1 - p.u0) * 0.5 * i, V = p.v0 + (p.v1 - p.v0) * 0.5 * j;
        const double k = SideCurvature(fs, U, V, side);
        if (k == kSingular || k == kNoCurvature) {
          singular = true;
          continue;
        }
        lo = std::min(lo, k);
        if (k > hi) hi = k;
        if (k > best) {
          best = k;
          bu = U;
          bv = V;
          bh = std::max(p.u1 - p.u0, p.v1 - p.v0) * 0.5;
          bk = std::max(p.u1 - p.u0, p.v1 - p.v0);
          found = true;
        }
      }
    }
    const double accuracy = resolution * best * best;
    const double bound = hi == kNoCurvature ? kSingular : hi + (hi - lo);
    if (!singular && bound <= best + accuracy) continue;
    if (p.depth >= kMaxDepth) continue;
    const gp_Pnt a = fs.occt->Value(p.u0, p.v0), b = fs.occt->Value(p.u1, p.v1);
    const gp_Pnt c = fs.occt->Value(p.u0, p.v1), d = fs.occt->Value(p.u1, p.v0);
    if (std::max(a.Distance(b), c.Distance(d)) <= resolution) continue;
    const double um = 0.5 * (p.u0 + p.u1), vm = 0.5 * (p.v0 + p.v1);
    stack.push_back({p.u0, um, p.v0, vm, p.depth + 1});
    stack.push_back({um, p.u1, p.v0, vm, p.depth + 1});
    stack.push_back({p.u0, um, vm, p.v1, p.depth + 1});
    stack.push_back({um, p.u1, vm, p.v1, p.depth + 1});
  }
  if (!found) return kNoCurvature;
  // Compass climb from the best node, inside the box.
  const double stop = kro_tol::kCurvatureClimbShare * bk;
  for (double h = bh; h > stop;) {
    bool moved = false;
    for (int dir = 0; dir < 8; ++dir) {
      const double a = dir * KROPI / 4.0;
      const double U = std::min(U1, std::max(U0, bu + h * std::cos(a)));
      const double V = std::min(V1, std::max(V0, bv + h * std::sin(a)));
      const double k = SideCurvature(fs, U, V, side);
      if (k != kSingular && k > best) {
        best = k;
        bu = U;
        bv = V;
        moved = true;
      }
    }
    if (!moved) h *= 0.5;
  }
  return best;
}

}  // namespace

int KROLocalOffsetLimit(const KROSurface* surface, double u, double v, int side, double& threshold) {
  threshold = 0.0;
  FocalSurface fs;
  if (!surface || !fs.Load(surface)) return kOffsetLimitNone;
  const double s = side == 1 ? 1.0 : -1.0;
  double U, V;
  fs.map.ToOCCT(u, v, U, V);
  const double k = KROOCCTCall("offset limit", [&] { return SideCurvature(fs, U, V, s * fs.sign); });
  if (k == kSingular || k == kNoCurvature) return kOffsetLimitSingular;
  if (k <= fs.floor) return kOffsetLimitNone;
  threshold = s / k;
  return kOffsetLimitFocal;
}

int KROOffsetThreshold(const KROSurface* surface, const KROSurLimits& limits, int side, double resolution,
                       double& threshold) {
  threshold = 0.0;
  FocalSurface fs;
  if (!surface || !fs.Load(surface)) return 0;
  const double s = side == 1 ? 1.0 : -1.0;
  double u0, u1, v0, v1, U0, U1, V0, V1;
  limits.GetExtremities(u0, u1, v0, v1);
  fs.map.ToOCCT(u0, v0, U0, V0);
  fs.map.ToOCCT(u1, v1, U1, V1);
  if (U0 > U1) std::swap(U0, U1);
  if (V0 > V1) std::swap(V0, V1);
  const double k = KROOCCTCall("offset threshold", [&] {
    double best = kNoCurvature;
    if (!ElementaryBound(fs, U0, U1, V0, V1, s * fs.sign, best))
      best = FreeformBound(fs, U0, U1, V0, V1, s * fs.sign, resolution);
    return best;
  });
  if (k == kSingular) return 1;
  if (k == kNoCurvature || k <= fs.floor) return 0;
  threshold = s / k;
  return 1;
}

bool KROOffsetPastLimit(double value, int hasThreshold, double threshold, double resolution) {
  if (!hasThreshold || value == 0.0) return false;
  return value > 0.0 ? value > threshold + resolution : value < threshold - resolution;
}

}  // namespace kro_platform
