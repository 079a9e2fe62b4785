// The ball touching three supports, its radius unknown: the incircle of a
// right triangle of planes, a slab's full round, a groove between coaxial
// cylinders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

// The angle at c between a and b.
double AngleAt(const KROMathPoint& c, const KROMathPoint& a, const KROMathPoint& b) {
  const KROMathVector u = a - c, v = b - c;
  return std::acos((u * v) / (u.Norm() * v.Norm()));
}

// Planes x = 0, y = 0 (the middle) and 3x + 4y = 12, the ball inside the
// triangle they cut: r = 1 about the vertical line through (1, 1), contacts
// (0, 1), (1, 0), (1.6, 1.8); arcs pi / 2 and pi - atan(3 / 4) between them.
TEST(Tritangent, TriangleIncircle) {
  Factory g;
  KROSurface* a = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROSurface* b = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* c = g.f->CreatePlane(KROMathPoint(4, 0, 0), KROMathVector(-4, 3, 0), KROMathVector(0, 0, 1));
  const KROMathPoint inside(1, 1, 0);
  const int o[3] = {SideOf(a, KROMathPoint(0, 1, 0), inside, false), SideOf(b, KROMathPoint(1, 0, 0), inside, false),
                    SideOf(c, KROMathPoint(1.6, 1.8, 0), inside, false)};
  const KROConstantFilletTool round(0.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, a, o[0], b, o[1], c, o[2], &round, 1));
  for (int k = 0; k < 3; ++k) connect->SetLimits(k, KROSurLimits(-10.0, 10.0, 0.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& points = connect->GetSolutionPoints(0);
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const std::vector<double>& x : points) {
    ASSERT_EQ(x.size(), 7u);
    EXPECT_NEAR(x[6], 1.0, 1e-6);
    const KROMathPoint centre = connect->GetCentre(x);
    EXPECT_NEAR(std::hypot(centre.GetX() - 1.0, centre.GetY() - 1.0), 0.0, 1e-6);
    const KROMathPoint p[3] = {a->EvalPoint(x[0], x[1]), b->EvalPoint(x[2], x[3]), c->EvalPoint(x[4], x[5])};
    const double z = centre.GetZ();
    EXPECT_NEAR(p[0].DistanceTo(KROMathPoint(0, 1, z)), 0.0, 1e-6);
    EXPECT_NEAR(p[1].DistanceTo(KROMathPoint(1, 0, z)), 0.0, 1e-6);
    EXPECT_NEAR(p[2].DistanceTo(KROMathPoint(1.6, 1.8, z)), 0.0, 1e-6);
    EXPECT_NEAR(AngleAt(centre, p[0], p[1]), KROPI / 2.0, 1e-6);
    EXPECT_NEAR(AngleAt(centre, p[1], p[2]), 2.498092, 1e-6);
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  // Along the whole height of the limits.
  EXPECT_NEAR(lo, 0.0, 1e-6);
  EXPECT_NEAR(hi, 10.0, 1e-6);
  // The blend: the arc through the three contacts, 10 high.
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  const double area = (KROPI / 2.0 + 2.498092) * 10.0;
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), area, 1e-4 * area);
  const double wm = 0.5 * (run.w0 + run.w1);
  const KROMathPoint centre = piece->GetCentre(wm);
  for (double v : {0.0, 0.25, 0.5, 0.75, 1.0})
    EXPECT_NEAR(run.surface->EvalPoint(wm, v).DistanceTo(centre), 1.0, 1e-4) << v;
}

// A slab 10 wide (planes y = 0 and y = 10, the end wall x = 0 in the
// middle): the full round has r = 5 about (5, 5). A ball between parallel
// planes only (the middle support parallel too) has no section.
// The slab's planes, the sides facing its inside, and the full round's
// connect limited to the slab and run.
struct Slab {
  Factory g;
  KROSurface* low = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* end = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROSurface* high = g.f->CreatePlane(KROMathPoint(0, 10, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  int o[3] = {SideOf(low, KROMathPoint(1, 0, 0), KROMathPoint(5, 5, 0), false),
              SideOf(end, KROMathPoint(0, 1, 0), KROMathPoint(5, 5, 0), false),
              SideOf(high, KROMathPoint(1, 10, 0), KROMathPoint(5, 5, 0), false)};
  const KROConstantFilletTool round{0.0};
  std::unique_ptr<KROConnect> connect{CreateConnect(g.f, low, o[0], end, o[1], high, o[2], &round, 1)};
  Slab() {
    connect->SetLimits(0, KROSurLimits(0.0, 20.0, 0.0, 10.0));
    connect->SetLimits(1, KROSurLimits(-5.0, 15.0, 0.0, 10.0));
    connect->SetLimits(2, KROSurLimits(0.0, 20.0, 0.0, 10.0));
    connect->Run();
  }
};

TEST(Tritangent, SlabAndParallel) {
  Slab s;
  Factory& g = s.g;
  KROSurface *low = s.low, *high = s.high;
  const int* o = s.o;
  const KROConstantFilletTool& round = s.round;
  std::unique_ptr<KROConnect>& connect = s.connect;
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    EXPECT_NEAR(x[6], 5.0, 1e-6);
    const KROMathPoint centre = connect->GetCentre(x);
    EXPECT_NEAR(std::hypot(centre.GetX() - 5.0, centre.GetY() - 5.0), 0.0, 1e-6);
  }
  KROSurface* top = g.f->CreatePlane(KROMathPoint(0, 0, 20), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  std::unique_ptr<KROConnect> parallel(CreateConnect(g.f, low, o[0], high, o[2], top, 1, &round));
  EXPECT_EQ(parallel->GetNumberOfSolutions(), 0);
}

// The floor between coaxial cylinders of radii 3 and 7: the round of the
// groove is a torus of major radius 5, minor 2, one loop.
TEST(Tritangent, Groove) {
  Factory g;
  KROSurface* inner = g.f->CreateCylinder(KROMathAxis(), 3.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* outer = g.f->CreateCylinder(KROMathAxis(), 7.0, 0.0, 10.0, 0.0, KRO2PI);
  const KROMathPoint inside(5, 0, 1);
  const int o[3] = {SideOf(inner, KROMathPoint(3, 0, 1), inside, false),
                    SideOf(floor, KROMathPoint(5, 0, 0), inside, false),
                    SideOf(outer, KROMathPoint(7, 0, 1), inside, false)};
  const KROConstantFilletTool round(0.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, inner, o[0], floor, o[1], outer, o[2], &round, 1));
  connect->SetLimits(1, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 1);
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    EXPECT_NEAR(x[6], 2.0, 1e-6);
    const KROMathPoint centre = connect->GetCentre(x);
    EXPECT_NEAR(std::hypot(centre.GetX(), centre.GetY()), 5.0, 1e-6);
    EXPECT_NEAR(centre.GetZ(), 2.0, 1e-6);
  }
  // Half a turn of the torus's section, from wall to wall under the centre:
  // area 2 pi r (pi R - 2 r) + ... = 20 pi^2 for R = 5, r = 2.
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  const double area = 20.0 * KROPI * KROPI;
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), area, 1e-4 * area);
}

// Bad tools, orientations, foreign supports and index tables: refused,
// nothing left in the factory.
TEST(Tritangent, BadInput) {
  Factory g, other;
  KROSurface* a = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROSurface* b = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* c = g.f->CreatePlane(KROMathPoint(4, 0, 0), KROMathVector(-4, 3, 0), KROMathVector(0, 0, 1));
  KROSurface* foreign = other.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const int before = g.f->GetNbObjects();
  const KROConstantFilletTool round(0.0), ball(1.0);
  const KROChamferTool chamfer(1.0, 1.0, 3);
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { delete CreateConnect(g.f, a, 1, b, 1, c, 1, &ball, 1); }, "KROGeoOpInError:GeoOpInRadius"},
      {[&] { delete CreateConnect(g.f, a, 1, b, 1, c, 1, &chamfer, 1); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, a, 1, b, 0, c, 1, &round, 1); }, "KROGeoOpInError:GeoOpInOrientation"},
      {[&] { delete CreateConnect(g.f, a, 1, b, 1, foreign, 1, &round, 1); }, "KROGeoOpInError:GeoObInForeign"},
      {[&] { delete CreateConnect(g.f, a, 1, b, 1, nullptr, 1, &round, 1); }, "KROGeoOpInError:GeoObInNull"},
      {[&] {
         std::unique_ptr<KROConnect> k(CreateConnect(g.f, a, 1, b, 1, c, 1, &round, 1));
         k->SetSupportOrder({0, 1});
       },
       "KROGeoOpInError:GeoOpInIndexTable"},
      {[&] {
         std::unique_ptr<KROConnect> k(CreateConnect(g.f, a, 1, b, 1, c, 1, &round, 1));
         k->SetLimits(3, KROSurLimits(0.0, 1.0, 0.0, 1.0));
       },
       "KROGeoOpInError:GeoOpInIndex"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(k.call), k.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << k.error;
  }
}

}  // namespace

namespace {

// The middle contact of the slab's round (planes y = 0 and y = 10, the end
// wall x = 0 between them) as a track: on the wall, along the line
// (0, 5, z), over the piece's range; a ball of known radius has no middle
// track.
TEST(Tritangent, MiddleTrack) {
  Slab s;
  Factory& g = s.g;
  KROSurface *low = s.low, *end = s.end;
  const int* o = s.o;
  std::unique_ptr<KROConnect>& connect = s.connect;
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  auto* track = dynamic_cast<KROCurve*>(piece->BuildMiddleTrack());
  ASSERT_NE(track, nullptr);
  KROCrvLimits range;
  track->GetLimits(range);
  double w0 = 0, w1 = 0;
  piece->GetRange(w0, w1);
  EXPECT_NEAR(range.GetLow().GetParam(), w0, 1e-9);
  EXPECT_NEAR(range.GetHigh().GetParam(), w1, 1e-9);
  double zmin = HUGE_VAL, zmax = -HUGE_VAL;
  for (int k = 0; k <= 8; ++k) {
    KROMathPoint p;
    track->Evaluate(w0 + (w1 - w0) * k / 8, &p);
    EXPECT_NEAR(p.GetX(), 0.0, 1e-4);
    EXPECT_NEAR(p.GetY(), 5.0, 1e-4);
    zmin = std::min(zmin, p.GetZ());
    zmax = std::max(zmax, p.GetZ());
  }
  EXPECT_NEAR(zmax - zmin, 10.0, 1e-4);
  // The sides of the blend on the two side tracks, read through the middle
  // contact: the blend turns from each side plane towards the wall, so
  // seen from the ball the two tracks run the same way with the blend on
  // opposite hands.
  EXPECT_EQ(piece->GetSide(0), -piece->GetSide(1));
  const KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> fillet(CreateConnect(g.f, low, o[0], end, o[1], &ball, 1));
  fillet->SetLimits(0, KROSurLimits(0.0, 20.0, 0.0, 10.0));
  fillet->SetLimits(1, KROSurLimits(-5.0, 15.0, 0.0, 10.0));
  fillet->Run();
  ASSERT_GE(fillet->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> other(fillet->GetPiece(0));
  EXPECT_EQ(other->BuildMiddleTrack(), nullptr);
}

}  // namespace
