// A blend surface against its supports: the surface keeps its contact
// tracks, and its intersection with a support is the contact track, a
// tangent contact curve (signature 0), against the closed forms of the wedge
// of planes and of the plane/cylinder torus, with either argument first.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

// The distance of a point from the expected contact locus.
using Locus = std::function<double(const KROMathPoint&)>;

struct BlendCase {
  const char* name;
  bool torus;          // plane z = 0 against the cylinder R = 5; else the wedge
  double angleOrSide;  // the wedge's angle in degrees; the torus: 1 outside, 0 inside
  int support;         // the support intersected with the blend
  double length;       // of the contact curve
};

using BlendSupportTest = FactoryTest<BlendCase>;

// Points of a curve over its limits, and the polyline's length.
double SampledLength(const KROCurve* c, const Locus& locus, double& worst) {
  KROCrvLimits l;
  c->GetLimits(l);
  const int n = 2000;
  double len = 0.0;
  KROMathPoint prev;
  for (int i = 0; i <= n; ++i) {
    KROMathPoint p;
    c->Evaluate(l.GetLowValue() + l.GetLength() * i / n, &p);
    worst = std::max(worst, locus(p));
    if (i > 0) len += p.DistanceTo(prev);
    prev = p;
  }
  return len;
}

TEST_P(BlendSupportTest, IntersectionIsTheContactTrack) {
  const BlendCase c = GetParam();
  const double res = 0.001;
  KROSurface* supports[2];
  std::unique_ptr<KROConnect> connect;
  Locus locus;
  if (!c.torus) {
    // The ball r = 2 in the wedge: contact lines at r / tan(angle / 2) from
    // the x axis, on each plane.
    const double r = 2.0, t = c.angleOrSide * KROPI / 180.0, d = r / std::tan(0.5 * t);
    Wedge(g.f, c.angleOrSide, supports[0], supports[1]);
    static const KROConstantFilletTool tool(2.0);
    connect.reset(CreateConnect(g.f, supports[0], 1, supports[1], -1, &tool, 1));
    connect->SetLimits(0, KROSurLimits(0.0, 10.0, 0.0, 20.0));
    connect->SetLimits(1, KROSurLimits(0.0, 10.0, 0.0, 20.0));
    const KROMathPoint foot = c.support == 0 ? KROMathPoint(0, d, 0) : KROMathPoint(0, d * std::cos(t), d * std::sin(t));
    locus = [foot](const KROMathPoint& p) {
      return std::hypot(p.GetY() - foot.GetY(), p.GetZ() - foot.GetZ()) + std::max(0.0, -p.GetX()) +
             std::max(0.0, p.GetX() - 10.0);
    };
  } else {
    // Plane z = 0 and the cylinder R = 5, r = 1: the plane's contact is the
    // circle of radius 5 + r (outside) or 5 - r (inside) at z = 0, the
    // cylinder's the circle of radius 5 at z = r.
    const bool outside = c.angleOrSide > 0.5;
    supports[0] = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    supports[1] = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
    const int oc = SideOf(supports[1], KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), outside);
    static const KROConstantFilletTool tool(1.0);
    connect.reset(CreateConnect(g.f, supports[0], 1, supports[1], oc, &tool, 1));
    connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
    const double radius = c.support == 1 ? 5.0 : (outside ? 6.0 : 4.0), height = c.support == 1 ? 1.0 : 0.0;
    locus = [radius, height](const KROMathPoint& p) {
      return std::hypot(std::hypot(p.GetX(), p.GetY()) - radius, p.GetZ() - height);
    };
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  KROFilletSurface* blend = run.surface;
  ASSERT_EQ(blend->HasContactTracks(), 1);
  KROSurface* support = supports[c.support];
  // The stored track is the piece's.
  for (double w : {run.w0, 0.4 * run.w0 + 0.6 * run.w1, run.w1}) {
    const KROSurParam on = blend->GetContactParam(c.support, w), expected = piece->GetPointOnTrack(c.support, w);
    EXPECT_NEAR(support->EvalPoint(on.GetU(), on.GetV()).DistanceTo(
                    support->EvalPoint(expected.GetU(), expected.GetV())),
                0.0, 0.1 * res);
  }
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order == 0 ? "blend first" : "support first");
    KROSurface* s1 = order == 0 ? static_cast<KROSurface*>(blend) : support;
    KROSurface* s2 = order == 0 ? support : static_cast<KROSurface*>(blend);
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(g.f, s1, s2));
    ASSERT_GE(op->GetNumberOfCurves(), 1);
    EXPECT_EQ(op->GetNumberOfPoints(), 0);
    double length = 0.0, worst = 0.0, worstOnSupport = 0.0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      EXPECT_EQ(op->GetSignatureOn(s1), 0);
      EXPECT_EQ(op->GetSignatureOn(s2), 0);
      length += SampledLength(op->GetEdgeCurve(), locus, worst);
      // The pcurve on the support, read through the support.
      KROPCurve* pc = op->GetPCurve(support);
      ASSERT_NE(pc, nullptr);
      SampledLength(pc, locus, worstOnSupport);
    }
    EXPECT_LE(worst, res);
    EXPECT_LE(worstOnSupport, res);
    EXPECT_NEAR(length, c.length, res);
    // A closed track is answered in two halves.
    EXPECT_EQ(op->GetNumberOfCurves(), c.torus ? 2 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendSupportTest,
    ::testing::Values(BlendCase{"Wedge90Floor", false, 90.0, 0, 10.0}, BlendCase{"Wedge90Wall", false, 90.0, 1, 10.0},
                      BlendCase{"Wedge45Floor", false, 45.0, 0, 10.0}, BlendCase{"Wedge45Wall", false, 45.0, 1, 10.0},
                      BlendCase{"TorusOutsideFloor", true, 1.0, 0, 2.0 * KROPI * 6.0},
                      BlendCase{"TorusOutsideWall", true, 1.0, 1, 2.0 * KROPI * 5.0},
                      BlendCase{"TorusInsideFloor", true, 0.0, 0, 2.0 * KROPI * 4.0},
                      BlendCase{"TorusInsideWall", true, 0.0, 1, 2.0 * KROPI * 5.0}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// The tracks a blend surface is given: read back, refused when they do not
// span the surface, absent when none were given.
TEST(BlendTracks, StoredReadAndRefused) {
  Factory g;
  KROSurface *a, *b;
  Wedge(g.f, 90.0, a, b);
  // A flat strip standing in for the blend: u in [0, 10], v in [0, 1].
  const KROKnotVector k1 = KROKnotVector::Uniform(1, 1, 0.0, 10.0), kv = KROKnotVector::Uniform(1, 1, 0.0, 1.0);
  const std::vector<KROMathPoint> poles = {KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 2), KROMathPoint(10, 2, 0),
                                           KROMathPoint(10, 0, 2)};
  KROFilletTracks tracks;
  tracks.knots = k1;
  tracks.poles[0] = {KROMathPoint2D(0, 2), KROMathPoint2D(10, 2)};
  tracks.poles[1] = {KROMathPoint2D(0, 2), KROMathPoint2D(10, 2)};
  KROFilletSurface* kept = g.f->CreateFilletSurface(k1, kv, poles, nullptr, a, 2.0, b, -2.0, 0, &tracks);
  ASSERT_EQ(kept->HasContactTracks(), 1);
  const KROSurParam mid = kept->GetContactParam(1, 5.0);
  EXPECT_DOUBLE_EQ(mid.GetU(), 5.0);
  EXPECT_DOUBLE_EQ(mid.GetV(), 2.0);
  // Clamped to the track's range.
  EXPECT_DOUBLE_EQ(kept->GetContactParam(0, 12.0).GetU(), 10.0);
  EXPECT_THROW(kept->GetContactParam(2, 5.0), KROErrorThrow);
  EXPECT_THROW(kept->GetContactParam(0, std::nan("")), KROErrorThrow);
  KROFilletSurface* bare = g.f->CreateFilletSurface(k1, kv, poles, nullptr, a, 2.0, b, -2.0, 0);
  EXPECT_EQ(bare->HasContactTracks(), 0);
  EXPECT_THROW(bare->GetContactParam(0, 5.0), KROErrorThrow);
  const int count = g.f->GetNbObjects();
  KROFilletTracks shortTracks = tracks;
  shortTracks.knots = KROKnotVector::Uniform(1, 1, 0.0, 5.0);
  EXPECT_THROW(g.f->CreateFilletSurface(k1, kv, poles, nullptr, a, 2.0, b, -2.0, 0, &shortTracks), KROErrorThrow);
  KROFilletTracks missing = tracks;
  missing.poles[1].pop_back();
  EXPECT_THROW(g.f->CreateFilletSurface(k1, kv, poles, nullptr, a, 2.0, b, -2.0, 0, &missing), KROErrorThrow);
  KROFilletTracks notFinite = tracks;
  notFinite.poles[0][1] = KROMathPoint2D(std::nan(""), 2.0);
  EXPECT_THROW(g.f->CreateFilletSurface(k1, kv, poles, nullptr, a, 2.0, b, -2.0, 0, &notFinite), KROErrorThrow);
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

}  // namespace
