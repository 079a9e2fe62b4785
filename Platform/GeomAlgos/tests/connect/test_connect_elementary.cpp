// Blend surfaces known in closed form: a ball of constant radius between
// two planes sweeps a circular cylinder about the line where the planes'
// offsets meet, a chamfer between two planes a plane. The wedge is turned
// off the axes and its common line runs obliquely; the truths are the
// closed forms in the wedge's own frame, carried by the same turn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

using namespace kro_connect_test;

namespace {

constexpr double kExact = 1e-9;

// The wedge's frame: its common line along e1 through o, plane A spanned
// by e1 and e2, plane B by e1 and cos(a) e2 + sin(a) e3.
struct Frame {
  KROMathPoint o;
  KROMathVector e1, e2, e3;
  KROMathPoint At(double x, double y, double z) const { return o + e1 * x + e2 * y + e3 * z; }
  KROMathVector Along(double x, double y, double z) const { return e1 * x + e2 * y + e3 * z; }
};

// A frame turned about two axes, its origin off the world's.
Frame Turned(double a, double b) {
  const KROMathVector x(std::cos(a), std::sin(a), 0.0);
  const KROMathVector y0(-std::sin(a), std::cos(a), 0.0), z0(0.0, 0.0, 1.0);
  const KROMathVector y = y0 * std::cos(b) + z0 * std::sin(b), z = z0 * std::cos(b) - y0 * std::sin(b);
  return Frame{KROMathPoint(3.0, -2.0, 5.0), x, y, z};
}

struct BlendCase {
  double wedgeDegrees;  // the angle between the planes, the ball inside
  double turnA, turnB;  // the frame's turns
  bool chamfer;         // a chamfer of distances (2, 3) instead of the ball r = 2
};

using ElementaryBlendTest = FactoryTest<BlendCase>;

// The whole piece's surface against the closed forms: every point of a
// ball's surface at r from the line of centres (y, z) = (r cot(a/2), r) of
// the frame, its borders the contact lines, each iso the arc at the
// piece's centre there; a chamfer's points on the segment between the
// contact lines (y = 2 on A, 3 along B's direction) at the fraction v. The
// contact tracks and the projection give the parameters back; the surface
// closes in neither direction.
TEST_P(ElementaryBlendTest, ClosedForms) {
  const BlendCase c = GetParam();
  const double r = 2.0, len = 10.0, a = c.wedgeDegrees * KROPI / 180.0;
  const Frame fr = Turned(c.turnA, c.turnB);
  KROSurface* planeA = g.f->CreatePlane(fr.o, fr.e1, fr.e2);
  KROSurface* planeB = g.f->CreatePlane(fr.o, fr.e1, fr.Along(0.0, std::cos(a), std::sin(a)));
  std::unique_ptr<KROConnectTool> tool;
  if (c.chamfer)
    tool = std::make_unique<KROChamferTool>(2.0, 3.0, 3);
  else
    tool = std::make_unique<KROConstantFilletTool>(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, planeA, 1, planeB, -1, tool.get(), 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, len, 0.0, 20.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  KROFilletSurface* s = run.surface;
  ASSERT_TRUE(s->IsATypeOf(KROTypeFilletSurface));
  EXPECT_EQ(s->IsUClosed(), 0);
  EXPECT_EQ(s->IsVClosed(), 0);
  EXPECT_EQ(s->IsVPeriodic(), 0);
  ASSERT_EQ(s->HasContactTracks(), 1);
  const double cot = 1.0 / std::tan(0.5 * a);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    const double u = run.w0 + t * (run.w1 - run.w0);
    const KROMathPoint centre = piece->GetCentre(u);
    // The frame's x of the section.
    const double x = (centre - fr.o) * fr.e1;
    const KROSurParam q0 = piece->GetPointOnTrack(0, u), q1 = piece->GetPointOnTrack(1, u);
    const KROMathPoint p0 = planeA->EvalPoint(q0.GetU(), q0.GetV()), p1 = planeB->EvalPoint(q1.GetU(), q1.GetV());
    EXPECT_NEAR(s->EvalPoint(u, 0.0).DistanceTo(p0), 0.0, kExact) << t;
    EXPECT_NEAR(s->EvalPoint(u, 1.0).DistanceTo(p1), 0.0, kExact) << t;
    for (int k = 0; k < 2; ++k) {
      const KROSurParam track = s->GetContactParam(k, u), solved = k == 0 ? q0 : q1;
      EXPECT_NEAR(track.GetU(), solved.GetU(), kExact) << t;
      EXPECT_NEAR(track.GetV(), solved.GetV(), kExact) << t;
    }
    if (c.chamfer) {
      EXPECT_NEAR(p0.DistanceTo(fr.At(x, 2.0, 0.0)), 0.0, kExact) << t;
      EXPECT_NEAR(p1.DistanceTo(fr.At(x, 3.0 * std::cos(a), 3.0 * std::sin(a))), 0.0, kExact) << t;
    } else {
      EXPECT_NEAR(centre.DistanceTo(fr.At(x, r * cot, r)), 0.0, kExact) << t;
      EXPECT_NEAR(s->GetIsoCircle(u).GetRadius(), r, kExact) << t;
      EXPECT_NEAR(s->GetIsoCircle(u).GetCenter().DistanceTo(centre), 0.0, kExact) << t;
    }
    for (double v : {0.0, 0.3, 0.5, 0.8, 1.0}) {
      const KROMathPoint p = s->EvalPoint(u, v);
      if (c.chamfer) {
        EXPECT_NEAR(p.DistanceTo(p0 + (p1 - p0) * v), 0.0, kExact) << t << " " << v;
      } else {
        EXPECT_NEAR(p.DistanceTo(centre), r, kExact) << t << " " << v;
        // The arc at a constant rate from contact 0 to contact 1.
        const KROMathVector from = p0 - centre, to = p - centre;
        const double turn = std::atan2((from ^ to).Norm(), from * to);
        EXPECT_NEAR(turn, v * (KROPI - a), kExact) << t << " " << v;
      }
      KROSurParam back;
      double distance = -1.0;
      ASSERT_EQ(s->GetParamOfPoint(p, back, nullptr, &distance), 1);
      EXPECT_NEAR(distance, 0.0, kExact);
      EXPECT_NEAR(back.GetU(), u, kExact) << t << " " << v;
      EXPECT_NEAR(back.GetV(), v, kExact) << t << " " << v;
    }
  }
  // The exact area: r (pi - a) L for the ball, the strip's width times L
  // for the chamfer.
  const double width = std::sqrt(4.0 + 9.0 - 12.0 * std::cos(a));
  const double area = c.chamfer ? width * len : r * (KROPI - a) * len;
  EXPECT_NEAR(run.w1 - run.w0, len, kExact);
  EXPECT_NEAR(Area(s, run.w0, run.w1, 0.0, 1.0), area, kExact * area);
}

INSTANTIATE_TEST_SUITE_P(Wedges, ElementaryBlendTest,
                         ::testing::Values(BlendCase{90.0, 0.0, 0.0, false}, BlendCase{90.0, 0.7, -0.4, false},
                                           BlendCase{50.0, 1.9, 0.3, false}, BlendCase{130.0, -0.5, 2.2, false},
                                           BlendCase{90.0, 0.7, -0.4, true}, BlendCase{60.0, 2.5, 1.1, true}));

}  // namespace
