// Blend surfaces known in closed form: a ball of constant radius between
// two planes sweeps a circular cylinder about the line where the planes'
// offsets meet, a chamfer between two planes a plane. The wedge is turned
// off the axes and its common line runs obliquely; the truths are the
// closed forms in the wedge's own frame, carried by the same turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROCone.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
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

namespace {

// The piece's surface is the torus of the centres' circle about the frame's
// e3 axis through its origin (rho_c from the axis, at height r): every
// point at r from the centre of its section, at a constant rate along the
// arc from the plane's contact to the side's, the centre and the contacts
// (plane0, side0 in the meridian half-plane) where the closed forms have
// them, the parameters given back by the projection, the piece's parameter
// the arc length of the centres' circle, the area the arc's first moment
// about the axis times the turn (Pappus), each contact track a circle about
// the axis. `s` the supports in the order given, the plane first unless
// `swapped`.
void ExpectTorusOfTheCentres(const Frame& fr, KROConnectPiece* piece, const SurfaceRun& run, KROSurface* const s[2],
                             double rho, double r, const double plane0[2], const double side0[2], bool whole,
                             bool swapped) {
  KROFilletSurface* b = run.surface;
  auto at = [&](double rh, double z, double t) { return fr.At(rh * std::cos(t), rh * std::sin(t), z); };
  // The meridian coordinates of a point and its angle about the axis.
  auto meridian = [&](const KROMathPoint& p, double& rh, double& z, double& t) {
    const KROMathVector d = p - fr.o;
    const double x = d * fr.e1, y = d * fr.e2;
    rh = std::hypot(x, y);
    z = d * fr.e3;
    t = std::atan2(y, x);
  };
  // The piece's parameter is the arc length of the centres' circle.
  double rh0, z0, t0, rh1, z1, t1;
  meridian(piece->GetCentre(run.w0), rh0, z0, t0);
  meridian(piece->GetCentre(run.w1), rh1, z1, t1);
  EXPECT_NEAR(rh0, rho, kExact);
  EXPECT_NEAR(z0, r, kExact);
  double turn = (run.w1 - run.w0) / rho;
  if (whole) {
    EXPECT_NEAR(turn, KRO2PI, kExact);
  } else {
    double swept = std::fabs(t1 - t0);
    swept = std::min(swept, KRO2PI - swept);
    EXPECT_NEAR(turn, swept, kExact);
  }
  EXPECT_EQ(b->IsUClosed(), whole ? 1 : 0);
  const int supportPlane = swapped ? 1 : 0;
  for (double f : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) {
    const double u = run.w0 + f * (run.w1 - run.w0);
    double rc, zc, tc;
    meridian(piece->GetCentre(u), rc, zc, tc);
    EXPECT_NEAR(rc, rho, kExact) << f;
    EXPECT_NEAR(zc, r, kExact) << f;
    KROMathPoint contact[2];
    for (int k = 0; k < 2; ++k) {
      const KROSurParam q = piece->GetPointOnTrack(k, u);
      contact[k] = s[k]->EvalPoint(q.GetU(), q.GetV());
      EXPECT_NEAR(b->EvalPoint(u, k).DistanceTo(contact[k]), 0.0, kExact) << f;
      const KROSurParam track = b->GetContactParam(k, u);
      EXPECT_NEAR(s[k]->EvalPoint(track.GetU(), track.GetV()).DistanceTo(contact[k]), 0.0, kExact) << f;
      // The contact in the meridian half-plane of the centre.
      const double* truth = k == supportPlane ? plane0 : side0;
      EXPECT_NEAR(contact[k].DistanceTo(at(truth[0], truth[1], tc)), 0.0, kExact) << f << " " << k;
    }
    const KROMathPoint centre = at(rho, r, tc);
    const KROMathVector from = contact[0] - centre;
    const double arc = std::atan2((from ^ (contact[1] - centre)).Norm(), from * (contact[1] - centre));
    for (double v : {0.0, 0.25, 0.5, 0.9, 1.0}) {
      const KROMathPoint p = b->EvalPoint(u, v);
      EXPECT_NEAR(p.DistanceTo(centre), r, kExact) << f << " " << v;
      const KROMathVector to = p - centre;
      EXPECT_NEAR(std::atan2((from ^ to).Norm(), from * to), v * arc, kExact) << f << " " << v;
      KROSurParam back;
      double distance = -1.0;
      ASSERT_EQ(b->GetParamOfPoint(p, back, nullptr, &distance), 1);
      EXPECT_NEAR(distance, 0.0, kExact);
      // (A whole turn's ends are one meridian: either is its parameter.)
      double du = back.GetU() - u;
      if (whole) du -= (run.w1 - run.w0) * std::round(du / (run.w1 - run.w0));
      EXPECT_NEAR(du, 0.0, kExact) << f << " " << v;
      EXPECT_NEAR(back.GetV(), v, kExact) << f << " " << v;
    }
  }
  // The area: the turn times the first moment of the arc about the axis
  // (Pappus), the arc from the plane's contact to the side's about the
  // centre at the angles a0, a1 from the rho direction.
  const double a0 = std::atan2(plane0[1] - r, plane0[0] - rho), a1 = std::atan2(side0[1] - r, side0[0] - rho);
  double da = a1 - a0;
  da -= KRO2PI * std::round(da / KRO2PI);
  const double moment = std::fabs(r * (rho * da + r * (std::sin(a0 + da) - std::sin(a0))));
  const double area = turn * moment;
  EXPECT_NEAR(Area(b, run.w0, run.w1, 0.0, 1.0), area, kExact * area);
  // Each contact track is a circle about the axis: its 3D curve's points
  // at the height of the contact, at its distance from the axis.
  for (int k = 0; k < 2; ++k) {
    const double* truth = k == supportPlane ? plane0 : side0;
    KROGeometry* made = piece->BuildTrack(k);
    ASSERT_NE(made, nullptr);
    auto* curve = dynamic_cast<KROCurve*>(made);
    ASSERT_NE(curve, nullptr);
    KROCrvLimits l;
    curve->GetLimits(l);
    for (double f : {0.0, 0.3, 0.6, 1.0}) {
      double rk, zk, tk;
      meridian(curve->EvalPoint(l.GetLowValue() + f * (l.GetHighValue() - l.GetLowValue())), rk, zk, tk);
      EXPECT_NEAR(rk, truth[0], kExact) << k << " " << f;
      EXPECT_NEAR(zk, truth[1], kExact) << k << " " << f;
    }
  }
}

}  // namespace

// A ball of constant radius rolling between a plane and a cylinder or cone
// standing square on it turns about the axis: its centre runs round a
// circle and the blend is the torus of that circle and the ball's radius.
// The plane is the frame's (e1, e2) plane, the ball above it (along e3);
// the cylinder (radius 10) or the cone (radius 10 at the plane, widening
// away from it by the angle lean) stands on the frame's origin along e3,
// the ball inside or outside it. The truths are the closed forms in
// the frame's meridian half-plane (rho from the axis, z along it): the
// centre at height r, at rho_c from the axis where the ball touches the
// side's generatrix; each contact the foot of the centre on its support.
struct TorusCase {
  bool cone;      // the side a cone widening away from the plane by 20 degrees
  bool outside;   // the ball outside the side (a concave rim: a boss's foot)
  bool whole;     // the side's angle range a whole turn (else half of one)
  bool swapped;   // the side given first
  double r;       // the ball's radius
  double turnA, turnB;
};

using TorusBlendTest = FactoryTest<TorusCase>;

TEST_P(TorusBlendTest, ClosedForms) {
  const TorusCase c = GetParam();
  const double R = 10.0, r = c.r, lean = c.cone ? 20.0 * KROPI / 180.0 : 0.0;
  const Frame fr = Turned(c.turnA, c.turnB);
  const KROMathAxis axis(fr.o, KROMathDirection(fr.e1), KROMathDirection(fr.e2), KROMathDirection(fr.e3));
  KROSurface* plane = g.f->CreatePlane(fr.o, fr.e1, fr.e2);
  const double span = c.whole ? KRO2PI : KROPI;
  KROSurface* side = nullptr;
  if (c.cone)
    side = g.f->CreateCone(axis, R, KROPI / 2 - lean, 0.0, span, -2.0, 12.0);
  else
    side = g.f->CreateCylinder(axis, R, -2.0, 12.0, 0.0, span);
  // The side's generatrix through (R, 0): rho = R + z tan(lean), its unit
  // normal away from the axis (cos(lean), -sin(lean)). The centre at
  // height r and at r from it on the ball's side.
  const double out = c.outside ? 1.0 : -1.0;
  const double rho = R + r * std::tan(lean) + out * r / std::cos(lean);
  // The contacts in the meridian half-plane: the plane's below the centre,
  // the side's the centre's foot on the generatrix.
  const double plane0[2] = {rho, 0.0};
  const double side0[2] = {rho - out * r * std::cos(lean), r + out * r * std::sin(lean)};
  // Which way a meridian point lies, at the angle t about the axis.
  auto at = [&](double rh, double z, double t) {
    return fr.At(rh * std::cos(t), rh * std::sin(t), z);
  };
  const int oSide = SideOf(side, at(R, 0.0, 0.5), at(0.0, 0.0, 0.5), c.outside);
  KROSurface* s[2] = {plane, side};
  int o[2] = {1, oSide};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  connect->SetLimits(c.swapped ? 1 : 0, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  KROFilletSurface* b = run.surface;
  ASSERT_TRUE(b->IsATypeOf(KROTypeFilletSurface));
  EXPECT_EQ(b->IsVClosed(), 0);
  ASSERT_EQ(b->HasContactTracks(), 1);
  ExpectTorusOfTheCentres(fr, piece.get(), run, s, rho, r, plane0, side0, c.whole, c.swapped);
}

INSTANTIATE_TEST_SUITE_P(
    Rims, TorusBlendTest,
    ::testing::Values(TorusCase{false, false, false, false, 2.0, 0.0, 0.0}, TorusCase{false, false, true, false, 2.0, 0.7, -0.4},
                      TorusCase{false, true, false, true, 2.0, 1.9, 0.3}, TorusCase{false, true, true, false, 0.5, -0.5, 2.2},
                      TorusCase{false, false, false, true, 7.0, 0.7, -0.4}, TorusCase{true, false, false, false, 2.0, 0.0, 0.0},
                      TorusCase{true, true, false, false, 2.0, 2.5, 1.1}, TorusCase{true, false, true, true, 1.0, 0.7, -0.4}));

namespace {

// A ball of constant radius rolling between a plane and a sphere or torus
// whose axis stands square on it turns about that axis as well. The plane
// is the frame's (e1, e2) plane, the ball above it (along e3); the side is
// the sphere R = 10 about the height c on the axis (its poles on e3), or
// the torus of major radius 10 and minor 3 whose middle circle lies at the
// height c, the ball touching the side from outside (a cap standing on the
// plane, a ring sitting on it) or inside (a ball or a ring cut by the
// plane). In the frame's meridian half-plane (rho from the axis, z along
// it) the side's section is the circle of radius a about (m, c) (m = 0 on
// the sphere, 10 on the torus) and the ball's centre lies at height r and
// at a + q r from it (q = 1 outside, -1 inside), on the far side from the
// axis or the near one (the torus's inner equator); the side's contact on
// the line from the circle's centre to the ball's.
struct RoundSideCase {
  bool torus;
  bool inside;  // the ball inside the sphere or the torus's tube
  bool nearSide;  // the ball on the side of the tube towards the axis
  bool whole;   // the side's angle range a whole turn (else half of one)
  bool swapped;  // the side given first
  bool flipped;  // the side's axis against the plane's normal (its poles, its angle, turned over)
  double r, c;
  double turnA, turnB;
};

using RoundSideBlendTest = FactoryTest<RoundSideCase>;

// The piece's surface is the torus of the centres' circle: every point at r
// from the centre of its section, the centre at (rho_c, r), the contacts
// where the closed forms have them, the parameters given back by the
// projection, the piece's parameter the arc length of the centres' circle,
// the area the arc's first moment about the axis times the turn (Pappus),
// each contact track a circle about the axis.
TEST_P(RoundSideBlendTest, ClosedForms) {
  const RoundSideCase c = GetParam();
  const double r = c.r, a = c.torus ? 3.0 : 10.0, m = c.torus ? 10.0 : 0.0, q = c.inside ? -1.0 : 1.0;
  const Frame fr = Turned(c.turnA, c.turnB);
  const double turnOver = c.flipped ? -1.0 : 1.0;
  const KROMathAxis axis(fr.o + fr.e3 * c.c, KROMathDirection(fr.e1), KROMathDirection(fr.e2 * turnOver),
                         KROMathDirection(fr.e3 * turnOver));
  KROSurface* plane = g.f->CreatePlane(fr.o, fr.e1, fr.e2);
  const double span = c.whole ? KRO2PI : KROPI;
  KROSurface* side = c.torus ? static_cast<KROSurface*>(g.f->CreateTorus(axis, m, 0.0, span, a, 0.0, KRO2PI))
                             : g.f->CreateSphere(axis, a, 0.0, span);
  const double w = c.nearSide ? -1.0 : 1.0;
  const double rho = m + w * std::sqrt((a + q * r) * (a + q * r) - (r - c.c) * (r - c.c));
  const double k = a / (a + q * r);
  const double plane0[2] = {rho, 0.0};
  const double side0[2] = {m + (rho - m) * k, c.c + (r - c.c) * k};
  auto at = [&](double rh, double z, double t) { return fr.At(rh * std::cos(t), rh * std::sin(t), z); };
  // The side's normal away from its section's centre where the ball is
  // outside.
  const int oSide = SideOf(side, at(side0[0], side0[1], 0.5), at(m, c.c, 0.5), !c.inside);
  KROSurface* s[2] = {plane, side};
  int o[2] = {1, oSide};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  const double box = m + 15.0;
  connect->SetLimits(c.swapped ? 1 : 0, KROSurLimits(-box, box, -box, box));
  connect->Run();
  std::unique_ptr<KROConnectPiece> piece;
  // The piece whose centre lies at rho_c (a torus may also give the ball
  // rolling on the tube's other side).
  for (int32_t i = 0; i < connect->GetNumberOfSolutions() && !piece; ++i) {
    std::unique_ptr<KROConnectPiece> p(connect->GetPiece(i));
    double w0, w1;
    p->GetRange(w0, w1);
    const KROMathVector d = p->GetCentre(0.5 * (w0 + w1)) - fr.o;
    if (std::fabs(std::hypot(d * fr.e1, d * fr.e2) - rho) < 1e-6) piece = std::move(p);
  }
  ASSERT_NE(piece, nullptr);
  const SurfaceRun run = WholeSurface(*piece);
  KROFilletSurface* b = run.surface;
  ASSERT_TRUE(b->IsATypeOf(KROTypeFilletSurface));
  ASSERT_EQ(b->HasContactTracks(), 1);
  ExpectTorusOfTheCentres(fr, piece.get(), run, s, rho, r, plane0, side0, c.whole, c.swapped);
}

// Spheres: a cap standing on the plane (the centre below it), the centre
// above it (an undercut), the ball inside the sphere (its part above the
// plane, the sphere turned over); tori crossing the plane off their middle
// plane: the ring sitting on it from outside on its far side and on its
// near side (turned over), the ball inside the tube.
INSTANTIATE_TEST_SUITE_P(
    RoundSides, RoundSideBlendTest,
    ::testing::Values(RoundSideCase{false, false, false, true, false, false, 2.0, -4.0, 0.7, -0.4},
                      RoundSideCase{false, false, false, false, true, false, 1.0, 3.0, 1.9, 0.3},
                      RoundSideCase{false, true, false, true, false, true, 3.0, 4.0, -0.5, 2.2},
                      RoundSideCase{false, true, false, false, false, false, 1.0, -2.0, 0.0, 0.0},
                      RoundSideCase{true, false, false, true, false, false, 1.0, 1.0, 0.7, -0.4},
                      RoundSideCase{true, false, true, false, true, true, 1.5, -1.0, 2.5, 1.1},
                      RoundSideCase{true, true, false, true, false, false, 1.0, 1.5, 1.9, 0.3}));

}  // namespace
