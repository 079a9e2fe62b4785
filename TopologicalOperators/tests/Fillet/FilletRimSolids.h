#ifndef FilletRimSolids_h
#define FilletRimSolids_h
// Rims of solids of revolution the fillet tests and the invariant harness
// share: closed forms in the meridian half-plane (Pappus over a region
// bounded by lines and circular arcs), the fillet where a ball rolls on a
// plane and a sphere or a torus about the plane's normal, and a cylinder
// whose side is split into two bands by smooth arcs.
#include <cmath>
#include <cstdint>
#include <vector>

#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"

namespace fillet_test {

// A point of a meridian half-plane: abscissa along the axis, distance from
// it.
struct Meridian {
  double x, rho;
};

// The first moment about the axis (integral of rho dA) of a region of the
// meridian half-plane, and the length moment (integral of rho ds) of some
// of its sides, from its boundary run counter-clockwise in (x, rho): lines
// and circular arcs, each arc from angle a0 to a1 (either way) about its
// centre.
struct MeridianRegion {
  double moment = 0, sideMoment = 0;
  void Line(const Meridian& p, const Meridian& q) {
    // -rho^2 / 2 dx along the segment: rho linear in x.
    moment -= (q.x - p.x) * (p.rho * p.rho + p.rho * q.rho + q.rho * q.rho) / 6;
  }
  // The arc about c of radius a from angle a0 to a1 (measured from the
  // axis's direction towards rho); `counted` adds its length moment.
  void Arc(const Meridian& c, double a, double a0, double a1, bool counted) {
    // x = c.x + a cos t, rho = c.rho + a sin t: -rho^2 / 2 dx = rho^2 / 2 a
    // sin t dt; rho ds = rho a |dt|. Both in closed form.
    auto prim = [&](double t) {
      // integral of (c.rho + a sin t)^2 a sin t / 2 dt
      const double s = std::sin(t), co = std::cos(t);
      const double k = c.rho, A = a;
      // (k^2 sin t + 2 k A sin^2 t + A^2 sin^3 t) A / 2
      const double i1 = -co;
      const double i2 = t / 2 - s * co / 2;
      const double i3 = -co + co * co * co / 3;
      return (k * k * i1 + 2 * k * A * i2 + A * A * i3) * A / 2;
    };
    moment += prim(a1) - prim(a0);
    if (counted) {
      auto len = [&](double t) { return a * (c.rho * t - a * std::cos(t)); };
      sideMoment += std::fabs(len(a1) - len(a0));
    }
  }
  double Volume() const { return 2 * KROPI * moment; }
  double SideArea() const { return 2 * KROPI * sideMoment; }
};

// The fillet of radius r at the corner k of a meridian section whose two
// faces leave k along the unit directions d1 and d2 (in (x, rho)): the
// ball's centre on the bisector, the region between the corner, the two
// contacts and the ball's arc (the kite less the ball's sector), swept
// round the axis, and the arc swept (Pappus).
struct RimSection {
  Meridian centre;
  double volume, area;
};
inline RimSection FilletAtCorner(const Meridian& k, const Meridian& d1, const Meridian& d2, double r) {
  const double angle = std::acos(d1.x * d2.x + d1.rho * d2.rho);
  const double bx = d1.x + d2.x, brho = d1.rho + d2.rho, bn = std::hypot(bx, brho);
  const double toCentre = r / std::sin(angle / 2), toContact = r / std::tan(angle / 2);
  const Meridian c{k.x + toCentre * bx / bn, k.rho + toCentre * brho / bn};
  const Meridian t1{k.x + toContact * d1.x, k.rho + toContact * d1.rho};
  const Meridian t2{k.x + toContact * d2.x, k.rho + toContact * d2.rho};
  const double a0 = std::atan2(t1.rho - c.rho, t1.x - c.x);
  double a1 = std::atan2(t2.rho - c.rho, t2.x - c.x);
  a1 -= 2 * KROPI * std::round((a1 - a0) / (2 * KROPI));
  MeridianRegion region;
  region.Line(k, t1);
  region.Arc(c, r, a0, a1, true);
  region.Line(t2, k);
  return {c, std::fabs(region.Volume()), region.SideArea()};
}

// The unit direction along (x, rho).
inline Meridian Along(double x, double rho) {
  const double n = std::hypot(x, rho);
  return {x / n, rho / n};
}

// Where a plane meets a sphere the rim is a circle about the line through
// the sphere's centre along the plane's normal, and the ball rolling on both
// keeps its centre on a circle about that line: in the meridian half-plane
// (x along the axis, rho from it) the plane is x = p, the sphere the circle
// of radius R about (s, 0), and the ball of radius r stands on the plane's
// side e (its centre at x = p + e r) touching the sphere from outside
// (q = 1, the ball in the sphere's empty side) or from inside (q = -1):
// |C - (s, 0)| = R + q r. A torus about the axis is the circle of its minor
// radius R about (s, m), m its major radius, the rim on its far side from
// the axis (w = 1) or its near side (w = -1). The region between the rim's
// corner, the plane's contact, the ball's arc and the side's contact swept
// round the axis is what the fillet takes off a convex rim or adds to a
// concave one (Pappus), the ball's arc swept so its blend, on the torus of
// the centres' circle.
struct BallPlaneRim {
  Meridian corner, centre;
  double volume, area;
};
inline BallPlaneRim FilletWhereABallMeetsAPlane(double p, const Meridian& sc, double R, double r, int e, int q,
                                                int w = 1) {
  const double cx = p + e * r, rc = sc.rho + w * std::sqrt((R + q * r) * (R + q * r) - (cx - sc.x) * (cx - sc.x));
  const Meridian corner{p, sc.rho + w * std::sqrt(R * R - (p - sc.x) * (p - sc.x))}, centre{cx, rc}, onPlane{p, rc};
  const double k = R / (R + q * r);
  const Meridian onSide{sc.x + (cx - sc.x) * k, sc.rho + (rc - sc.rho) * k};
  auto angle = [](const Meridian& c, const Meridian& t) { return std::atan2(t.rho - c.rho, t.x - c.x); };
  // Each arc the short way round from its first point.
  auto shortWay = [](double a0, double a1) { return a1 - 2 * KROPI * std::round((a1 - a0) / (2 * KROPI)); };
  MeridianRegion region;
  region.Line(corner, onPlane);
  const double b0 = angle(centre, onPlane);
  region.Arc(centre, r, b0, shortWay(b0, angle(centre, onSide)), true);
  const double s0 = angle(sc, onSide);
  region.Arc(sc, R, s0, shortWay(s0, angle(sc, corner)), false);
  return {corner, centre, std::fabs(region.Volume()), region.SideArea()};
}

// Where a cylinder about the axis meets a sphere or a torus about it: in the
// meridian half-plane the cylinder is the line rho = a and the other
// surface the circle of radius R about sc (a sphere's centre on the axis,
// a torus's tube circle); the rim is where they cross on the circle's side
// w along the axis (w = 1 the crossing of larger x). The ball of radius r
// stands on the cylinder's side e (its centre at rho = a + e r) touching
// the circle from outside (q = 1) or inside (q = -1). The region between
// the rim's corner, the cylinder's contact, the ball's arc and the other
// contact, swept round the axis, is what the fillet takes off or adds
// (Pappus); the ball's arc swept so is its blend.
inline BallPlaneRim FilletWhereABallMeetsACylinder(double a, const Meridian& sc, double R, double r, int e, int q,
                                                   int w) {
  const double rc = a + e * r, cx = sc.x + w * std::sqrt((R + q * r) * (R + q * r) - (rc - sc.rho) * (rc - sc.rho));
  const Meridian corner{sc.x + w * std::sqrt(R * R - (a - sc.rho) * (a - sc.rho)), a}, centre{cx, rc},
      onCylinder{cx, a};
  const double k = R / (R + q * r);
  const Meridian onSide{sc.x + (cx - sc.x) * k, sc.rho + (rc - sc.rho) * k};
  auto angle = [](const Meridian& c, const Meridian& t) { return std::atan2(t.rho - c.rho, t.x - c.x); };
  auto shortWay = [](double a0, double a1) { return a1 - 2 * KROPI * std::round((a1 - a0) / (2 * KROPI)); };
  MeridianRegion region;
  region.Line(corner, onCylinder);
  const double b0 = angle(centre, onCylinder);
  region.Arc(centre, r, b0, shortWay(b0, angle(centre, onSide)), true);
  const double s0 = angle(sc, onSide);
  region.Arc(sc, R, s0, shortWay(s0, angle(sc, corner)), false);
  return {corner, centre, std::fabs(region.Volume()), region.SideArea()};
}

// The area of the segment of height h of the disc of radius R.
inline double Segment(double R, double h) {
  return R * R * std::acos((R - h) / R) - (R - h) * std::sqrt(2 * R * h - h * h);
}

// The cylinder of radius r from the base centre b to the top centre t
// (height h) whose side is split by the circle at height zs into a lower
// and an upper band, each in two halves (angles 0 to pi and pi to 2 pi) on
// the one cylindrical surface: the bands meet along two smooth arcs. Faces:
// the top disc, the bottom disc, the lower halves, the upper halves.
inline kro_test::Solid BuildBandedCylinder(KROGeoFactory* f, const KROMathPoint& b, const KROMathPoint& t,
                                           double r, double zs) {
  kro_test::Solid s;
  const kro_test::CylinderStart c = kro_test::StartCylinder(f, s, b, t, r, 4);
  const double h = c.h, pr = KROPI * r, tr = 2 * KROPI * r;
  for (int i = 0; i < 10; ++i) s.edges.push_back(s.body->CreateEdge());
  // At angles 0 and pi: the bottom, the split, the top.
  for (int i = 0; i < 6; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  auto circ = [&](KROPlane* p, double a0, double a1) {
    return f->CreatePCircle(r, KROSurParam(0.0, 0.0), a0, a1, p);
  };
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), c.side);
  };
  struct Row {
    int from, to, f1;
    int16_t o1;
    KROPCurve* c1;
    int f2;
    int16_t o2;
    KROPCurve* c2;
  };
  const Row rows[10] = {
      {0, 1, 1, 1, circ(c.pb, 0, KROPI), 2, 1, line(0, 0, pr, 0)},
      {1, 0, 1, 1, circ(c.pb, KROPI, 2 * KROPI), 3, 1, line(pr, 0, tr, 0)},
      {2, 3, 2, -1, line(0, zs, pr, zs), 4, 1, line(0, zs, pr, zs)},
      {3, 2, 3, -1, line(pr, zs, tr, zs), 5, 1, line(pr, zs, tr, zs)},
      {4, 5, 0, 1, circ(c.pt, 0, KROPI), 4, -1, line(0, h, pr, h)},
      {5, 4, 0, 1, circ(c.pt, KROPI, 2 * KROPI), 5, -1, line(pr, h, tr, h)},
      {0, 2, 2, -1, line(0, 0, 0, zs), 3, 1, line(tr, 0, tr, zs)},
      {1, 3, 2, 1, line(pr, 0, pr, zs), 3, -1, line(pr, 0, pr, zs)},
      {2, 4, 4, -1, line(0, zs, 0, h), 5, 1, line(tr, zs, tr, h)},
      {3, 5, 4, 1, line(pr, zs, pr, h), 5, -1, line(pr, zs, pr, h)},
  };
  std::vector<kro_test::EdgeGeometry> geo;
  for (int e = 0; e < 10; ++e) {
    geo.push_back(kro_test::MakeEdgeGeometry(f, {rows[e].c1, rows[e].c2}));
    kro_test::BindEdge(s.edges[e], geo[e], s.vertices[rows[e].from], s.vertices[rows[e].to]);
  }
  const std::vector<std::vector<int>> loopEdges = {{4, 5},       {0, 1},       {0, 7, 2, 6},
                                                   {1, 6, 3, 7}, {2, 9, 4, 8}, {3, 8, 5, 9}};
  for (int fi = 0; fi < 6; ++fi) {
    for (int e : loopEdges[fi]) {
      const Row& row = rows[e];
      const bool first = row.f1 == fi;
      s.faces[fi]->AddBoundingCell(s.edges[e], first ? row.o1 : row.o2, c.loops[fi], nullptr);
      s.edges[e]->SetGeometryOnFace(s.faces[fi], first ? row.o1 : row.o2, first ? row.c1 : row.c2,
                                    geo[e].start, geo[e].end);
    }
    c.loops[fi]->Done();
  }
  const int16_t sides[6] = {-1, 1, -1, -1, -1, -1};
  for (int fi = 0; fi < 6; ++fi) s.volume->AddBoundingCell(s.faces[fi], sides[fi], s.shell, nullptr);
  s.body->Completed(0, "BandedCylinder");
  return s;
}

}  // namespace fillet_test

#endif
