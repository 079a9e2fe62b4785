// Surfaces laid flat: planes and cylinders are affine in their parameters
// once flat, cones develop into a sector, and any other surface is usable
// only where it lies within the resolution of a plane.
#include "KROSurTo2DMapping.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <cmath>
#include <vector>

#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

namespace {

// Deepest split of the limits while deciding whether a surface is flat: a
// surface still undecided there is taken as not flat.
constexpr int kFlatDepth = 6;

double Dot3(const KROMathVector& a, const double e[3]) {
  return a.GetX() * e[0] + a.GetY() * e[1] + a.GetZ() * e[2];
}

}  // namespace

KROSurTo2DMapping::KROSurTo2DMapping(KROGeoFactory* factory, KROSurface* surface, double factor,
                                     const KROSurLimits& limits)
    : _surface(surface), _factor(factor), _limits(limits), _resolution(kro_tol::LengthResolution(factory)) {
  double lu0, lu1, lv0, lv1;
  _limits.GetExtremities(lu0, lu1, lv0, lv1);
  auto affineFrom = [this](double u0, double v0, const double e1[3], const double e2[3], const KROMathPoint& o) {
    KROMathPoint p;
    KROMathVector su, sv;
    _surface->Evaluate(u0, v0, &p, &su, &sv);
    const KROMathVector d = p - o;
    _u0 = u0;
    _v0 = v0;
    _origin[0] = Dot3(d, e1);
    _origin[1] = Dot3(d, e2);
    _jac[0] = Dot3(su, e1);
    _jac[1] = Dot3(sv, e1);
    _jac[2] = Dot3(su, e2);
    _jac[3] = Dot3(sv, e2);
    _kind = kAffine;
    _state = 0;
  };
  if (const KROPlane* plane = dynamic_cast<const KROPlane*>(surface)) {
    const KROMathPlane pl = plane->GetMathPlane();
    const double e1[3] = {pl.GetFirstDirection().GetX(), pl.GetFirstDirection().GetY(), pl.GetFirstDirection().GetZ()};
    const double e2[3] = {pl.GetSecondDirection().GetX(), pl.GetSecondDirection().GetY(),
                          pl.GetSecondDirection().GetZ()};
    affineFrom(0.0, 0.0, e1, e2, pl.GetOrigin());
    return;
  }
  if (const KROCylinder* cylinder = dynamic_cast<const KROCylinder*>(surface)) {
    // Unrolled from the seam (u = 0): the arc length about the axis and the
    // height along it are affine in (u, v).
    const KROMathAxis ax = cylinder->GetAxis();
    const KROMathDirection z = ax.GetThirdDirection(), y = ax.GetSecondDirection();
    const double e1[3] = {y.GetX(), y.GetY(), y.GetZ()}, e2[3] = {z.GetX(), z.GetY(), z.GetZ()};
    affineFrom(0.0, 0.0, e1, e2, ax.GetOrigin());
    // The arc length from the seam, not the second direction's coordinate.
    _origin[0] = 0.0;
    return;
  }
  if (const KROCone* cone = dynamic_cast<const KROCone*>(surface)) {
    _coneR0 = cone->GetRadius();
    _coneSin = std::sin(cone->GetHalfAngle());
    if (!(_coneSin > 0.0)) return;
    // The angle per unit of u, read where the cone's circle has a radius.
    const double vref = _coneR0 > _resolution ? 0.0 : 1.0;
    KROMathPoint p;
    KROMathVector su;
    surface->Evaluate(0.0, vref, &p, &su);
    const double radius = _coneR0 + vref * _coneSin;
    if (!(radius > 0.0) || !(su.Norm() > 0.0)) return;
    _anglePerU = su.Norm() / radius;
    _kind = kCone;
    _state = 0;
    return;
  }
  if (surface->IsATypeOf(KROTypeSphere) || surface->IsATypeOf(KROTypeTorus)) return;
  // Any other surface: flat within the resolution over the limits, read in
  // the plane tangent at the middle of the limits.
  const double um = 0.5 * (lu0 + lu1), vm = 0.5 * (lv0 + lv1);
  if (!std::isfinite(um) || !std::isfinite(vm)) return;
  KROMathPoint o;
  KROMathVector su, sv;
  surface->Evaluate(um, vm, &o, &su, &sv);
  KROMathDirection n;
  if (!surface->EvaluateNormal(um, vm, n) || !(su.Norm() > 0.0)) return;
  const KROMathVector a = su / su.Norm(), nv(n), b = nv ^ a;
  const double e1[3] = {a.GetX(), a.GetY(), a.GetZ()}, e2[3] = {b.GetX(), b.GetY(), b.GetZ()};
  const double angular = kro_tol::AngularResolution(factory);
  // A cell is decided when its nine points lie within the resolution of the
  // plane (else the surface is not flat) and its corners' normals within
  // the angular resolution of the plane's (else it is split).
  struct Cell {
    double u0, u1, v0, v1;
    int depth;
  };
  std::vector<Cell> todo{{lu0, lu1, lv0, lv1, 0}};
  while (!todo.empty()) {
    const Cell c = todo.back();
    todo.pop_back();
    bool parallel = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double u = c.u0 + 0.5 * i * (c.u1 - c.u0), v = c.v0 + 0.5 * j * (c.v1 - c.v0);
        const KROMathPoint p = surface->EvalPoint(u, v);
        if (std::fabs((p - o) * nv) > _resolution) return;
        if (i == 1 || j == 1) continue;
        KROMathDirection nc;
        if (!surface->EvaluateNormal(u, v, nc)) return;
        if ((KROMathVector(nc) ^ nv).Norm() > angular) parallel = false;
      }
    if (parallel) continue;
    if (c.depth >= kFlatDepth) return;
    const double um2 = 0.5 * (c.u0 + c.u1), vm2 = 0.5 * (c.v0 + c.v1);
    todo.push_back({c.u0, um2, c.v0, vm2, c.depth + 1});
    todo.push_back({um2, c.u1, c.v0, vm2, c.depth + 1});
    todo.push_back({c.u0, um2, vm2, c.v1, c.depth + 1});
    todo.push_back({um2, c.u1, vm2, c.v1, c.depth + 1});
  }
  o.GetCoord(_plane[0], _plane[1], _plane[2]);
  for (int k = 0; k < 3; ++k) {
    _plane[3 + k] = e1[k];
    _plane[6 + k] = e2[k];
  }
  _u0 = um;
  _v0 = vm;
  _kind = kFlat;
  _state = 1;
}

KROSurTo2DMapping::~KROSurTo2DMapping() = default;

void KROSurTo2DMapping::SetPlacement(double angle, double tx, double ty) {
  _angle = angle;
  _cos = std::cos(angle);
  _sin = std::sin(angle);
  _shift[0] = tx;
  _shift[1] = ty;
}

void KROSurTo2DMapping::GetPlacement(double& angle, double& tx, double& ty) const {
  angle = _angle;
  tx = _shift[0];
  ty = _shift[1];
}

bool KROSurTo2DMapping::Map(double u, double v, double xy[2], double du[2], double dv[2]) const {
  double own[2], ou[2], ov[2];
  if (!OwnImage(u, v, own, ou, ov)) return false;
  auto turn = [this](const double a[2], double b[2]) {
    const double x = _cos * a[0] - _sin * a[1], y = _sin * a[0] + _cos * a[1];
    b[0] = x;
    b[1] = y;
  };
  turn(own, xy);
  xy[0] += _shift[0];
  xy[1] += _shift[1];
  if (du) turn(ou, du);
  if (dv) turn(ov, dv);
  return std::isfinite(xy[0]) && std::isfinite(xy[1]);
}

bool KROSurTo2DMapping::OwnImage(double u, double v, double xy[2], double du[2], double dv[2]) const {
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  double d[2][2];  // d[0] along u, d[1] along v
  switch (_kind) {
    case kAffine:
      xy[0] = _origin[0] + _jac[0] * (u - _u0) + _jac[1] * (v - _v0);
      xy[1] = _origin[1] + _jac[2] * (u - _u0) + _jac[3] * (v - _v0);
      d[0][0] = _jac[0];
      d[0][1] = _jac[2];
      d[1][0] = _jac[1];
      d[1][1] = _jac[3];
      break;
    case kCone: {
      // Slant from the apex and the developed angle.
      const double rho = v + _coneR0 / _coneSin, phi = u * _anglePerU * _coneSin;
      const double c = std::cos(phi), s = std::sin(phi), dphi = _anglePerU * _coneSin;
      xy[0] = rho * c;
      xy[1] = rho * s;
      d[0][0] = -rho * s * dphi;
      d[0][1] = rho * c * dphi;
      d[1][0] = c;
      d[1][1] = s;
      break;
    }
    case kFlat: {
      KROMathPoint p;
      KROMathVector su, sv;
      _surface->Evaluate(u, v, &p, &su, &sv);
      const KROMathVector r = p - KROMathPoint(_plane[0], _plane[1], _plane[2]);
      xy[0] = Dot3(r, _plane + 3);
      xy[1] = Dot3(r, _plane + 6);
      d[0][0] = Dot3(su, _plane + 3);
      d[0][1] = Dot3(su, _plane + 6);
      d[1][0] = Dot3(sv, _plane + 3);
      d[1][1] = Dot3(sv, _plane + 6);
      break;
    }
    default:
      return false;
  }
  if (_factor < 0.0) {
    xy[0] = -xy[0];
    d[0][0] = -d[0][0];
    d[1][0] = -d[1][0];
  }
  if (du) {
    du[0] = d[0][0];
    du[1] = d[0][1];
  }
  if (dv) {
    dv[0] = d[1][0];
    dv[1] = d[1][1];
  }
  return std::isfinite(xy[0]) && std::isfinite(xy[1]);
}

bool KROSurTo2DMapping::Unmap(const double xy[2], double uv[2]) const {
  if (_state == 2 || !std::isfinite(xy[0]) || !std::isfinite(xy[1])) return false;
  // Back from the shared plane to the own image, then unmirrored.
  const double a = xy[0] - _shift[0], b = xy[1] - _shift[1];
  const double own[2] = {_cos * a + _sin * b, -_sin * a + _cos * b};
  const double q[2] = {_factor < 0.0 ? -own[0] : own[0], own[1]};
  double lu0, lu1, lv0, lv1;
  _limits.GetExtremities(lu0, lu1, lv0, lv1);
  // A periodic u taken round to the limits where a turn brings it in.
  auto intoLimits = [&](double& u) {
    if (!_surface->IsUPeriodic()) return;
    const double period = _surface->GetUPeriod();
    if (u < lu0 - _resolution) u += std::ceil((lu0 - _resolution - u) / period) * period;
    if (u > lu1 + _resolution) u -= std::ceil((u - lu1 - _resolution) / period) * period;
  };
  switch (_kind) {
    case kAffine: {
      const double det = _jac[0] * _jac[3] - _jac[1] * _jac[2];
      if (!(std::fabs(det) > 0.0)) return false;
      const double a = q[0] - _origin[0], b = q[1] - _origin[1];
      uv[0] = _u0 + (_jac[3] * a - _jac[1] * b) / det;
      uv[1] = _v0 + (_jac[0] * b - _jac[2] * a) / det;
      intoLimits(uv[0]);
      return true;
    }
    case kCone: {
      const double rho = std::hypot(q[0], q[1]);
      double angle = std::atan2(q[1], q[0]) / _coneSin;
      if (angle < 0.0) angle += 2.0 * KROPI / _coneSin;
      // Beyond the developed sector: the point lies before the seam.
      const double turn = 2.0 * KROPI;
      if (angle > turn + _resolution / std::max(rho, _resolution)) {
        const double before = angle - turn / _coneSin;
        // Nearer the limits' u range of the two readings, else off the cone.
        const double ua = angle / _anglePerU, ub = before / _anglePerU;
        const double da = std::max(0.0, std::max(lu0 - ua, ua - lu1)), db = std::max(0.0, std::max(lu0 - ub, ub - lu1));
        angle = db <= da ? before : angle;
      }
      uv[0] = angle / _anglePerU;
      uv[1] = rho - _coneR0 / _coneSin;
      return std::isfinite(uv[0]) && std::isfinite(uv[1]);
    }
    case kFlat: {
      // Newton from the middle of the limits.
      double u = _u0, v = _v0;
      for (int it = 0; it < 64; ++it) {
        double m[2], du[2], dv[2];
        if (!OwnImage(u, v, m, du, dv)) return false;
        if (_factor < 0.0) {
          m[0] = -m[0];
          du[0] = -du[0];
          dv[0] = -dv[0];
        }
        const double a = q[0] - m[0], b = q[1] - m[1];
        if (std::hypot(a, b) <= kro_tol::kFineShare * _resolution) {
          uv[0] = u;
          uv[1] = v;
          return true;
        }
        const double det = du[0] * dv[1] - dv[0] * du[1];
        if (!(std::fabs(det) > 0.0)) return false;
        u += (dv[1] * a - dv[0] * b) / det;
        v += (du[0] * b - du[1] * a) / det;
      }
      return false;
    }
    default:
      return false;
  }
}

// A surface mapped by a global mapping: its identity, factor, placement and
// the samples of its border (3D points and their placed images, in runs
// along each side of its limits).
struct KROSurTo2DGlobalMapping::Placed {
  const KROSurface* surface;
  double factor;
  double angle, tx, ty;
  std::vector<KROMathPoint> border;
  std::vector<std::array<double, 2>> image;
  std::vector<int> run;  // the side each sample lies on
};

namespace {

// Deepest split of a side of the limits while sampling a border.
constexpr int kBorderDepth = 12;
// A border shared with a surface placed before places a mapping when it
// stretches over more than this many resolutions.
constexpr double kSharedStretch = 10.0;

struct BorderSample {
  KROMathPoint p;
  std::array<double, 2> own;
  int run;
};

// The border of a mapping's limits, each side split until the middle of
// every span, in space and in the own image, lies within half the
// resolution of its chord.
std::vector<BorderSample> SampleBorder(const KROSurTo2DMapping& m, double resolution) {
  std::vector<BorderSample> out;
  double u0, u1, v0, v1;
  m.GetLimits().GetExtremities(u0, u1, v0, v1);
  const double sides[4][4] = {{u0, v0, u1, v0}, {u1, v0, u1, v1}, {u1, v1, u0, v1}, {u0, v1, u0, v0}};
  auto at = [&](const double* side, double t, BorderSample& b) {
    const double u = side[0] + t * (side[2] - side[0]), v = side[1] + t * (side[3] - side[1]);
    double xy[2];
    if (!m.OwnImage(u, v, xy, nullptr, nullptr)) return false;
    b.p = m.GetSurface()->EvalPoint(u, v);
    b.own = {xy[0], xy[1]};
    return true;
  };
  for (int k = 0; k < 4; ++k) {
    BorderSample a, b;
    if (!at(sides[k], 0.0, a) || !at(sides[k], 1.0, b)) continue;
    a.run = b.run = k;
    std::vector<BorderSample> run{a};
    std::function<void(double, const BorderSample&, double, const BorderSample&, int)> split =
        [&](double ta, const BorderSample& pa, double tb, const BorderSample& pb, int depth) {
          BorderSample pm;
          const double tm = 0.5 * (ta + tb);
          if (!at(sides[k], tm, pm)) return;
          pm.run = k;
          const double gap3 = pm.p.DistanceTo(pa.p + (pb.p - pa.p) * 0.5);
          const double gap2 = std::hypot(pm.own[0] - 0.5 * (pa.own[0] + pb.own[0]), pm.own[1] - 0.5 * (pa.own[1] + pb.own[1]));
          if (depth >= 2 && (depth >= kBorderDepth || std::max(gap3, gap2) <= 0.5 * resolution)) {
            run.push_back(pb);
            return;
          }
          split(ta, pa, tm, pm, depth + 1);
          split(tm, pm, tb, pb, depth + 1);
        };
    split(0.0, a, 1.0, b, 0);
    out.insert(out.end(), run.begin(), run.end());
  }
  return out;
}

}  // namespace

KROSurTo2DGlobalMapping::KROSurTo2DGlobalMapping(KROGeoFactory* factory) : _factory(factory) {
  if (!factory) KRORaiseGeoOpIn("GeoOpInNull", "a global mapping needs a factory");
}

KROSurTo2DGlobalMapping::~KROSurTo2DGlobalMapping() = default;

KROSurTo2DMapping* KROSurTo2DGlobalMapping::CreateMapping(KROSurface* surface, double factor,
                                                           const KROSurLimits& limits) {
  kro_platform::ga::CheckOperatorGeometry(_factory, surface, "the surface to lay flat");
  if (factor != 1.0 && factor != -1.0) KRORaiseGeoOpIn("GeoOpInValue", "a mapping's factor is +1 or -1");
  KROSurLimits l = limits;
  if (l.IsEmpty()) surface->GetLimits(l);
  kro_platform::ga::CheckLimitsInput(l);
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
    KRORaiseGeoOpIn("GeoOpInValue", "a mapping's limits are not finite");
  std::unique_ptr<KROSurTo2DMapping> m(new KROSurTo2DMapping(_factory, surface, factor, l));
  if (m->GetState() == 2) return m.release();
  const double res = kro_tol::LengthResolution(_factory);
  const std::vector<BorderSample> border = SampleBorder(*m, res);
  Placed rec{surface, factor, 0.0, 0.0, 0.0, {}, {}, {}};
  bool placed = false;
  // The same surface seen the same way again: its placement.
  for (const Placed& p : _placed)
    if (p.surface == surface && p.factor == factor) {
      rec.angle = p.angle;
      rec.tx = p.tx;
      rec.ty = p.ty;
      placed = true;
      break;
    }
  if (!placed && !_placed.empty()) {
    // The border samples lying on the border of another surface placed
    // before, each with the image that surface gives there.
    std::vector<std::array<double, 2>> own, shared;
    std::vector<KROMathPoint> where;
    for (const BorderSample& b : border) {
      double best = res;
      std::array<double, 2> image{0.0, 0.0};
      bool found = false;
      for (const Placed& p : _placed) {
        if (p.surface == surface) continue;
        for (size_t i = 0; i + 1 < p.border.size(); ++i) {
          if (p.run[i] != p.run[i + 1]) continue;
          const KROMathVector ab = p.border[i + 1] - p.border[i], ap = b.p - p.border[i];
          const double len2 = ab * ab;
          const double t = len2 > 0.0 ? std::min(1.0, std::max(0.0, (ap * ab) / len2)) : 0.0;
          const double d = (ap - ab * t).Norm();
          if (d <= best) {
            best = d;
            found = true;
            image = {p.image[i][0] + t * (p.image[i + 1][0] - p.image[i][0]),
                     p.image[i][1] + t * (p.image[i + 1][1] - p.image[i][1])};
          }
        }
      }
      if (!found) continue;
      own.push_back(b.own);
      shared.push_back(image);
      where.push_back(b.p);
    }
    // A shared stretch of border longer than the resolution fixes the turn
    // and the move (least squares), kept when every sample then agrees
    // within the resolution.
    double extent = 0.0;
    for (size_t i = 1; i < where.size(); ++i) extent = std::max(extent, where[i].DistanceTo(where[0]));
    if (own.size() >= 2 && extent > kSharedStretch * res) {
      double ca[2] = {0.0, 0.0}, cb[2] = {0.0, 0.0};
      const double count = static_cast<double>(own.size());
      for (size_t i = 0; i < own.size(); ++i)
        for (int k = 0; k < 2; ++k) {
          ca[k] += own[i][k] / count;
          cb[k] += shared[i][k] / count;
        }
      double dot = 0.0, cross = 0.0;
      for (size_t i = 0; i < own.size(); ++i) {
        const double a0 = own[i][0] - ca[0], a1 = own[i][1] - ca[1];
        const double b0 = shared[i][0] - cb[0], b1 = shared[i][1] - cb[1];
        dot += a0 * b0 + a1 * b1;
        cross += a0 * b1 - a1 * b0;
      }
      const double angle = std::atan2(cross, dot), c = std::cos(angle), sn = std::sin(angle);
      const double tx = cb[0] - (c * ca[0] - sn * ca[1]), ty = cb[1] - (sn * ca[0] + c * ca[1]);
      double worst = 0.0;
      for (size_t i = 0; i < own.size(); ++i)
        worst = std::max(worst, std::hypot(c * own[i][0] - sn * own[i][1] + tx - shared[i][0],
                                           sn * own[i][0] + c * own[i][1] + ty - shared[i][1]));
      if (worst <= res) {
        rec.angle = angle;
        rec.tx = tx;
        rec.ty = ty;
      }
    }
  }
  m->SetPlacement(rec.angle, rec.tx, rec.ty);
  const double c = std::cos(rec.angle), sn = std::sin(rec.angle);
  for (const BorderSample& b : border) {
    rec.border.push_back(b.p);
    rec.image.push_back({c * b.own[0] - sn * b.own[1] + rec.tx, sn * b.own[0] + c * b.own[1] + rec.ty});
    rec.run.push_back(b.run);
  }
  _placed.push_back(std::move(rec));
  return m.release();
}
