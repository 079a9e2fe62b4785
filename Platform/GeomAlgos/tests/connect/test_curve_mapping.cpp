// Surfaces laid flat and curves carried from one surface onto another
// through their flat images: the images keep lengths, so a segment of a
// plane goes onto a cylinder as a helix and onto a cone as a geodesic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROGeoFactory.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROBezierSurface.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurTo2DMapping.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

KROSurface* Floor(KROGeoFactory* f) { return kro_connect_test::Floor(f, KROSurLimits(-20.0, 20.0, -20.0, 20.0)); }

// A 3 x 3 Bezier patch over [0, 4] x [0, 3], its poles unevenly spaced,
// at height z = 1 with its middle pole raised by `bump`.
KROSurface* Patch(KROGeoFactory* f, double bump) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      poles.emplace_back(i * i * 1.0, j * 1.5 + 0.2 * i, (i == 1 && j == 1) ? 1.0 + bump : 1.0);
  return f->CreateBezierSurface(3, 3, poles);
}

struct Carried {
  std::unique_ptr<KROSurTo2DMapping> in, out;
  std::unique_ptr<KROCurveMappingOpeTool> tool;
  std::unique_ptr<KROConnect> connect;
};

Carried Carry(KROGeoFactory* f, KROPCurve* curve, KROSurface* target, int ot) {
  KROSurTo2DGlobalMapping global(f);
  Carried c;
  c.in.reset(global.CreateMapping(curve->GetSurface(), 1.0, KROSurLimits()));
  c.out.reset(global.CreateMapping(target, ot, KROSurLimits()));
  c.tool.reset(new KROCurveMappingOpeTool(c.in.get(), c.out.get()));
  c.connect.reset(CreateConnect(f, curve, 1, target, ot, c.tool.get()));
  return c;
}

// The segment (0, 0)-(5 pi, 10) of the floor onto the cylinder R = 5 about
// z: the helix z = 10 theta / pi, sqrt(25 pi^2 + 100) long; seen from the
// inside (factor -1) the helix turns the other way. The segment run either
// way gives the same helix.
TEST(CurveMapping, SegmentOntoACylinder) {
  for (int ot : {1, -1, 2, -2}) {
    Factory g;
    KROSurface* floor = Floor(g.f);
    KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI);
    const KROSurParam ends[2] = {KROSurParam(0, 0), KROSurParam(5.0 * KROPI, 10.0)};
    const bool back = std::abs(ot) == 2;
    ot = ot > 0 ? 1 : -1;
    KROPCurve* segment = g.f->CreatePLine(ends[back ? 1 : 0], ends[back ? 0 : 1], floor);
    const Carried c = Carry(g.f, segment, cylinder, ot);
    EXPECT_EQ(c.in->GetState(), 0);
    EXPECT_EQ(c.out->GetState(), 0);
    ASSERT_EQ(c.connect->GetNumberOfSolutions(), 1) << ot;
    std::unique_ptr<KROConnectPiece> piece(c.connect->GetPiece(0));
    double w0, w1;
    piece->GetRange(w0, w1);
    EXPECT_NEAR(w1 - w0, 18.620959, 1e-3);
    for (const std::vector<double>& x : c.connect->GetSolutionPoints(0)) {
      ASSERT_EQ(x.size(), 3u);
      const KROMathPoint p = c.connect->GetCentre(x);
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-9);
      const double theta = std::acos(std::max(-1.0, std::min(1.0, p.GetX() / 5.0)));
      EXPECT_NEAR(p.GetZ(), 10.0 * theta / KROPI, 1e-6);
      if (theta > 1e-3 && theta < KROPI - 1e-3) {
        EXPECT_GT(p.GetY() * ot, 0.0);
      }
      // The point the curve is at on the floor, laid flat, is the target's.
      KROMathPoint2D uv;
      segment->EvaluateUV(x[0], &uv);
      EXPECT_NEAR(p.GetZ(), uv.GetY(), 1e-6);
    }
    // The carried curve on the cylinder: the helix, 18.620959 long; the
    // source track is the segment itself.
    KROEdgeCurve* helix = CheckedTrack(*piece, 1, cylinder);
    ASSERT_NE(helix, nullptr);
    double length = 0.0;
    KROMathPoint prev = helix->EvalPoint(w0);
    for (int i = 1; i <= 500; ++i) {
      const KROMathPoint p = helix->EvalPoint(w0 + (w1 - w0) * i / 500.0);
      const double theta = std::atan2(std::fabs(p.GetY()), p.GetX());
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kTrackSample);
      EXPECT_NEAR(p.GetZ(), 10.0 * theta / KROPI, kTrackSample);
      length += p.DistanceTo(prev);
      prev = p;
    }
    EXPECT_NEAR(length, 18.620959, 1e-4);
    KROEdgeCurve* source = CheckedTrack(*piece, 0, floor);
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(source->EvalPoint(w0).DistanceTo(source->EvalPoint(w1)), 18.620959, 1e-4);
  }
}

// A segment of the floor onto a cone of half-angle 30 degrees and radius 2
// at its origin: the cone develops into a sector about its apex, so every
// point keeps its distance from the apex and the segment's length is kept.
TEST(CurveMapping, SegmentOntoACone) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  const double half = KROPI / 6.0;
  KROSurface* cone = g.f->CreateCone(KROMathAxis(), 2.0, KROPI / 2.0 - half, 0.0, KRO2PI, 0.0, 12.0);
  const KROMathPoint apex(0, 0, -2.0 / std::tan(half));
  const double a[2] = {6.0 * std::cos(0.3), 6.0 * std::sin(0.3)}, b[2] = {9.0 * std::cos(1.2), 9.0 * std::sin(1.2)};
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(a[0], a[1]), KROSurParam(b[0], b[1]), floor);
  const Carried c = Carry(g.f, segment, cone, 1);
  EXPECT_EQ(c.out->GetState(), 0);
  ASSERT_EQ(c.connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(c.connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  EXPECT_NEAR(w1 - w0, std::hypot(b[0] - a[0], b[1] - a[1]), 1e-3);
  for (const std::vector<double>& x : c.connect->GetSolutionPoints(0)) {
    KROMathPoint2D uv;
    segment->EvaluateUV(x[0], &uv);
    const double rho = std::hypot(uv.GetX(), uv.GetY());
    EXPECT_NEAR(c.connect->GetCentre(x).DistanceTo(apex), rho, 1e-6);
  }
}

// The states, the mirror and the round trip of each usable kind.
TEST(SurTo2DMapping, StatesAndRoundTrips) {
  Factory g;
  KROSurTo2DGlobalMapping global(g.f);
  const KROMathAxis turned(KROMathPoint(1, 2, 3), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                           KROMathDirection(1, 0, 0));
  const struct {
    KROSurface* surface;
    int state;
  } cases[] = {
      {Floor(g.f), 0},
      {g.f->CreateCylinder(turned, 3.0, -2.0, 5.0, 0.0, KRO2PI), 0},
      {g.f->CreateCone(turned, 2.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 5.0), 0},
      {Patch(g.f, 0.0), 1},
      {Patch(g.f, 0.5), 2},
      {g.f->CreateSphere(KROMathPoint(0, 0, 0), 5.0), 2},
      {g.f->CreateTorus(KROMathAxis(), 6.0, 0.0, KRO2PI, 1.0, 0.0, KRO2PI), 2},
  };
  for (const auto& c : cases) {
    std::unique_ptr<KROSurTo2DMapping> m(global.CreateMapping(c.surface, 1.0, KROSurLimits()));
    std::unique_ptr<KROSurTo2DMapping> mirror(global.CreateMapping(c.surface, -1.0, KROSurLimits()));
    ASSERT_EQ(m->GetState(), c.state);
    EXPECT_EQ(mirror->GetState(), c.state);
    KROSurLimits l;
    c.surface->GetLimits(l);
    double xy[2] = {0.0, 0.0}, back[2] = {0.0, 0.0};
    if (c.state == 2) {
      EXPECT_FALSE(m->Map(0.5 * (l.GetUMin() + l.GetUMax()), 0.5 * (l.GetVMin() + l.GetVMax()), xy));
      EXPECT_FALSE(m->Unmap(xy, back));
      continue;
    }
    for (double s : {0.1, 0.5, 0.93}) {
      const double u = l.GetUMin() + s * (l.GetUMax() - l.GetUMin()), v = l.GetVMin() + (1 - s) * (l.GetVMax() - l.GetVMin());
      double mx[2];
      ASSERT_TRUE(m->Map(u, v, xy));
      ASSERT_TRUE(mirror->Map(u, v, mx));
      EXPECT_NEAR(mx[0], -xy[0], 1e-12);
      EXPECT_NEAR(mx[1], xy[1], 1e-12);
      for (const KROSurTo2DMapping* k : {m.get(), mirror.get()}) {
        double image[2];
        k->Map(u, v, image);
        ASSERT_TRUE(k->Unmap(image, back));
        EXPECT_NEAR(c.surface->EvalPoint(back[0], back[1]).DistanceTo(c.surface->EvalPoint(u, v)), 0.0, 1e-7);
      }
    }
    // Lengths kept: a short step on the surface and its image.
    const double u = 0.5 * (l.GetUMin() + l.GetUMax()), v = 0.5 * (l.GetVMin() + l.GetVMax()), h = 1e-4;
    double p[2], q[2];
    m->Map(u, v, p);
    m->Map(u + h, v + h, q);
    EXPECT_NEAR(std::hypot(q[0] - p[0], q[1] - p[1]) /
                    c.surface->EvalPoint(u, v).DistanceTo(c.surface->EvalPoint(u + h, v + h)),
                1.0, c.state == 0 ? 1e-6 : 1e-3);
  }
}

// One global mapping lays several surfaces in one plane: where a surface's
// border runs along the border of one mapped before, both give the same
// image there and the join lies flat.
namespace {

struct Image {
  double x, y;
};

Image MapOf(const KROSurTo2DMapping& m, double u, double v) {
  double xy[2] = {std::nan(""), std::nan("")};
  EXPECT_TRUE(m.Map(u, v, xy));
  return {xy[0], xy[1]};
}

}  // namespace

// The floor z = 0 (x in [0, 10], y in [0, 5]) and the wall x = 10 rising
// from its edge (height in [0, 4]): unfolded about the edge, the wall point
// (10, y, z) lies at (10 + z, y) in the floor's frame; mapped the other way
// round, the floor point (x, y, 0) lies at (x - 10, y) in the wall's. Either
// way a floor point and a wall point are as far apart as the shortest path
// over the edge.
TEST(GlobalMapping, FoldedPlanesShareTheirEdge) {
  for (int wallFirst = 0; wallFirst < 2; ++wallFirst) {
    SCOPED_TRACE(wallFirst ? "wall first" : "floor first");
    Factory g;
    KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROSurface* wall = g.f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(0, 0, 1), KROMathVector(0, 1, 0));
    KROSurTo2DGlobalMapping global(g.f);
    std::unique_ptr<KROSurTo2DMapping> a, b;
    if (wallFirst) b.reset(global.CreateMapping(wall, 1.0, KROSurLimits(0.0, 4.0, 0.0, 5.0)));
    a.reset(global.CreateMapping(floor, 1.0, KROSurLimits(0.0, 10.0, 0.0, 5.0)));
    if (!wallFirst) b.reset(global.CreateMapping(wall, 1.0, KROSurLimits(0.0, 4.0, 0.0, 5.0)));
    const double shift = wallFirst ? -10.0 : 0.0;
    for (double y : {0.0, 1.5, 5.0}) {
      for (double x : {0.0, 7.0, 10.0}) {
        const Image i = MapOf(*a, x, y);
        EXPECT_NEAR(i.x, x + shift, 1e-9);
        EXPECT_NEAR(i.y, y, 1e-9);
      }
      for (double z : {0.0, 2.0, 4.0}) {
        const Image i = MapOf(*b, z, y);
        EXPECT_NEAR(i.x, 10.0 + z + shift, 1e-9);
        EXPECT_NEAR(i.y, y, 1e-9);
      }
    }
    // (8, 1, 0) to (10, 3, 2) over the edge: sqrt(4^2 + 2^2).
    const Image p = MapOf(*a, 8.0, 1.0), q = MapOf(*b, 2.0, 3.0);
    EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), std::sqrt(20.0), 1e-9);
    double xy[2] = {q.x, q.y}, uv[2];
    ASSERT_TRUE(b->Unmap(xy, uv));
    EXPECT_NEAR(uv[0], 2.0, 1e-9);
    EXPECT_NEAR(uv[1], 3.0, 1e-9);
  }
}

// The plane y = 5 (x in [0, 10], z in [0, 4]) touching the cylinder R = 5
// about z along its ruling at 90 degrees, the cylinder's quarter from 90 to
// 180 degrees seen from its other side (factor -1): unrolled, the quarter
// continues the plane's strip, the point at 90 + phi degrees and height z
// at (-5 phi, z), though the cylinder's own image starts at its seam. The
// same surface mapped again takes the same placement; the cone standing on
// the cylinder's top circle cannot be laid flat with it (a straight border
// against an arc) and keeps its own frame, as does a plane far away.
TEST(GlobalMapping, CylinderUnrolledFromATangentPlane) {
  Factory g;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 5, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 4.0, 0.0, KRO2PI);
  KROSurface* cone = g.f->CreateCone(KROMathAxis(KROMathPoint(0, 0, 4)), 5.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 3.0);
  KROSurface* far = g.f->CreatePlane(KROMathPoint(0, 0, 100), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurTo2DGlobalMapping global(g.f);
  const double quarter = 5.0 * KROPI / 2.0;
  std::unique_ptr<KROSurTo2DMapping> a(global.CreateMapping(plane, 1.0, KROSurLimits(0.0, 10.0, 0.0, 4.0)));
  std::unique_ptr<KROSurTo2DMapping> b(global.CreateMapping(cylinder, -1.0, KROSurLimits(quarter, 2.0 * quarter, 0.0, 4.0)));
  for (double phi : {0.0, 0.3, KROPI / 2.0})
    for (double z : {0.0, 1.0, 4.0}) {
      const Image i = MapOf(*b, quarter + 5.0 * phi, z);
      EXPECT_NEAR(i.x, -5.0 * phi, 1e-9) << phi << " " << z;
      EXPECT_NEAR(i.y, z, 1e-9);
      const Image onPlane = MapOf(*a, 0.0, z);
      if (phi == 0.0) {
        EXPECT_NEAR(std::hypot(i.x - onPlane.x, i.y - onPlane.y), 0.0, 1e-9);
      }
    }
  // Again, over other limits: the same placement.
  std::unique_ptr<KROSurTo2DMapping> again(global.CreateMapping(cylinder, -1.0, KROSurLimits(0.0, 3.0, 1.0, 2.0)));
  double a0, x0, y0, a1, x1, y1;
  b->GetPlacement(a0, x0, y0);
  again->GetPlacement(a1, x1, y1);
  EXPECT_EQ(a0, a1);
  EXPECT_EQ(x0, x1);
  EXPECT_EQ(y0, y1);
  EXPECT_NEAR(MapOf(*again, 2.0, 1.5).x, MapOf(*b, 2.0, 1.5).x, 1e-12);
  // The cone over the whole cylinder's top, the far plane: their own frames.
  std::unique_ptr<KROSurTo2DMapping> whole(global.CreateMapping(cylinder, 1.0, KROSurLimits(0.0, 4.0 * quarter, 0.0, 4.0)));
  for (KROSurface* s : {cone, far}) {
    std::unique_ptr<KROSurTo2DMapping> m(global.CreateMapping(s, 1.0, KROSurLimits()));
    ASSERT_EQ(m->GetState(), 0);
    double angle, tx, ty;
    m->GetPlacement(angle, tx, ty);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(tx, 0.0);
    EXPECT_EQ(ty, 0.0);
  }
}

TEST(CurveMapping, BadInput) {
  Factory g, other;
  KROSurface* floor = Floor(g.f);
  KROSurface* foreign = Floor(other.f);
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI);
  KROSurface* sphere = g.f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(5.0, 1.0), floor);
  KROSurTo2DGlobalMapping global(g.f);
  std::unique_ptr<KROSurTo2DMapping> in(global.CreateMapping(floor, 1.0, KROSurLimits()));
  std::unique_ptr<KROSurTo2DMapping> out(global.CreateMapping(cylinder, 1.0, KROSurLimits()));
  std::unique_ptr<KROSurTo2DMapping> round(global.CreateMapping(sphere, 1.0, KROSurLimits()));
  const KROCurveMappingOpeTool tool(in.get(), out.get()), swapped(out.get(), in.get());
  const KROSweepSegmentTool sweep;
  const int before = g.f->GetNbObjects();
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { KROSurTo2DGlobalMapping m(nullptr); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] { delete global.CreateMapping(nullptr, 1.0, KROSurLimits()); }, "KROGeoOpInError:GeoObInNull"},
      {[&] { delete global.CreateMapping(foreign, 1.0, KROSurLimits()); }, "KROGeoOpInError:GeoObInForeign"},
      {[&] { delete global.CreateMapping(floor, 0.5, KROSurLimits()); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete global.CreateMapping(floor, std::nan(""), KROSurLimits()); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { KROCurveMappingOpeTool t(nullptr, out.get()); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] { KROCurveMappingOpeTool t(in.get(), round.get()); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, cylinder, 1, &swapped); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, cylinder, 0, &tool); }, "KROGeoOpInError:GeoOpInOrientation"},
      {[&] { delete CreateConnect(g.f, segment, 1, cylinder, 1, &sweep); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, static_cast<KROPCurve*>(nullptr), 1, cylinder, 1, &tool); },
       "KROGeoOpInError:GeoObInNull"},
      {[&] {
         std::unique_ptr<KROConnect> c(CreateConnect(g.f, segment, 1, cylinder, 1, &tool, 1));
         c->SetLimits(1, KROCrvLimits(0.0, 1.0));
       },
       "KROGeoOpInError:GeoOpInIndex"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
  // Limits on the pcurve narrow the carried curve.
  std::unique_ptr<KROConnect> c(CreateConnect(g.f, segment, 1, cylinder, 1, &tool, 1));
  c->SetLimits(0, KROCrvLimits(1.0, 2.0));
  c->Run();
  ASSERT_EQ(c->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& points = c->GetSolutionPoints(0);
  EXPECT_NEAR(std::min(points.front()[0], points.back()[0]), 1.0, 1e-9);
  EXPECT_NEAR(std::max(points.front()[0], points.back()[0]), 2.0, 1e-9);
}

}  // namespace
