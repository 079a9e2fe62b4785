// The geometric solution of a blend step on a piece of the connect solver:
// the ball r = 2 rolling in B's edge E (x = 10, y = 20, faces x = 10 and
// y = 20, z in [0, 30]), in place and with B turned 30 degrees about
// (1,2,3)/sqrt(14) and moved by (7,-4,2). Tracks on x = 10 at y = 18 and on
// y = 20 at x = 8, the blend surface a quarter of the cylinder of radius 2
// about (8, 18, z).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "KROBlendGeoNuplet.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROError.h"
#include "KROFilletSurface.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibObject.h"

namespace {

// The kept tracks and end parameters are the solution's own: no copies.
static_assert(!std::is_copy_constructible<KROBlendGeoNuplet>::value, "copies refused");
static_assert(!std::is_copy_assignable<KROBlendGeoNuplet>::value, "copies refused");

constexpr double kClose = 1.0e-6;   // closed-form positions of exact planes
constexpr double kApprox = 1.0e-4;  // the approximated blend surface (a tenth of the resolution)

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

// A placement: rotation by an angle about a unit axis, then a move.
struct Placement {
  KROMathVector axis{0, 0, 1};
  double angle = 0.0;
  KROMathVector move{0, 0, 0};
  KROMathVector Turn(const KROMathVector& v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis.GetX() * v.GetX() + axis.GetY() * v.GetY() + axis.GetZ() * v.GetZ();
    const KROMathVector cross(axis.GetY() * v.GetZ() - axis.GetZ() * v.GetY(),
                              axis.GetZ() * v.GetX() - axis.GetX() * v.GetZ(),
                              axis.GetX() * v.GetY() - axis.GetY() * v.GetX());
    return KROMathVector(v.GetX() * c + cross.GetX() * s + axis.GetX() * d * (1 - c),
                         v.GetY() * c + cross.GetY() * s + axis.GetY() * d * (1 - c),
                         v.GetZ() * c + cross.GetZ() * s + axis.GetZ() * d * (1 - c));
  }
  KROMathPoint Place(double x, double y, double z) const {
    const KROMathVector v = Turn(KROMathVector(x, y, z));
    return KROMathPoint(v.GetX() + move.GetX(), v.GetY() + move.GetY(), v.GetZ() + move.GetZ());
  }
};

double Distance(const KROMathPoint& a, const KROMathPoint& b) {
  const double dx = a.GetX() - b.GetX(), dy = a.GetY() - b.GetY(), dz = a.GetZ() - b.GetZ();
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class BlendGeoNuplet : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const Placement& p = GetParam();
    // Face x = 10 (u along y, v along z) and face y = 20 (u along z, v along
    // x), both normals outward.
    KROSurface* x10 = f->CreatePlane(p.Place(10, 0, 0), p.Turn(KROMathVector(0, 1, 0)), p.Turn(KROMathVector(0, 0, 1)));
    KROSurface* y20 = f->CreatePlane(p.Place(0, 20, 0), p.Turn(KROMathVector(0, 0, 1)), p.Turn(KROMathVector(1, 0, 0)));
    x10->SetLimits(KROSurLimits(0.0, 20.0, 0.0, 30.0));
    y20->SetLimits(KROSurLimits(0.0, 30.0, 0.0, 10.0));
    const KROConstantFilletTool tool(2.0);
    // The ball inside B: on the side opposite both normals.
    connect.reset(CreateConnect(f, x10, -1, y20, -1, &tool, 1));
    connect->Run();
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
    piece.reset(connect->GetPiece(0));
  }
  void TearDown() override {
    piece.reset();
    connect.reset();
    PLXCloseRootContainer(f);
  }

  KROMathPoint On(KROGeometry* track, double w) const {
    KROMathPoint p;
    static_cast<KROCurve*>(track)->Evaluate(w, &p);
    return p;
  }

  KROGeoFactory* f = nullptr;
  std::unique_ptr<KROConnect> connect;
  std::unique_ptr<KROConnectPiece> piece;
};

TEST_P(BlendGeoNuplet, TracksAndEndParameters) {
  const Placement& p = GetParam();
  KROBlendGeoNuplet geo(piece.get(), f, 2);
  EXPECT_EQ(geo.GetConnectPiece(), piece.get());
  EXPECT_EQ(geo.GetDimension(), 2);
  EXPECT_EQ(geo.GetInfoPointingPoint(), 0);
  EXPECT_EQ(geo.GetLocSimCurve(0), nullptr);
  // Built once, kept.
  const int before = f->GetNbObjects();
  KROGeometry* t0 = geo.GetTrack(0);
  const int afterOne = f->GetNbObjects();
  EXPECT_GT(afterOne, before);
  EXPECT_EQ(geo.GetTrack(0), t0);
  EXPECT_EQ(f->GetNbObjects(), afterOne);
  KROGeometry* t1 = geo.GetTrack(1);
  ASSERT_NE(t0, nullptr);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(geo.GetTrackDimension(0), 1);
  EXPECT_EQ(geo.GetTrackDimension(1), 1);
  EXPECT_EQ(geo.GetTrack(2), nullptr);
  EXPECT_EQ(geo.GetSuppReference(), 0);
  EXPECT_EQ(geo.IsClosed(), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(geo.GetTrackOrientation(i), 1);
    EXPECT_EQ(std::abs(geo.GetSide(i)), 1);
  }
  // Both ends of both tracks: on x = 10 at y = 18, on y = 20 at x = 8, the
  // two at one height, 30 apart from end to end.
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  KROMathPoint ends[2][2];
  for (int side : {-1, 1}) {
    for (int i = 0; i < 2; ++i) {
      KROCrvParam* e = geo.GetEndParam(i, side);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->GetParam(), side == 1 ? w1 : w0);
      ends[i][side == 1 ? 1 : 0] = On(i == 0 ? t0 : t1, e->GetParam());
    }
  }
  const bool rising = Distance(ends[0][0], p.Place(10, 18, 0)) < Distance(ends[0][0], p.Place(10, 18, 30));
  for (int k = 0; k < 2; ++k) {
    const double z = (k == 0) == rising ? 0.0 : 30.0;
    EXPECT_NEAR(Distance(ends[0][k], p.Place(10, 18, z)), 0.0, kClose);
    EXPECT_NEAR(Distance(ends[1][k], p.Place(8, 20, z)), 0.0, kClose);
  }
  // The same parameter on the other track: the point at the same height.
  KROCrvParam mid(0.5 * (w0 + w1), static_cast<KROCurve*>(t0)), other;
  geo.GetPointOnTrack(0, mid, 1, other);
  EXPECT_NEAR(Distance(On(t1, other.GetParam()), p.Place(8, 20, 15)), 0.0, kClose);
  // A second call for one side replaces the first answer.
  KROCrvParam* again = geo.GetEndParam(0, 1);
  EXPECT_EQ(again->GetParam(), w1);
  // No twist along a straight edge.
  int which = -1;
  KROCrvParam a(w0), b(w1);
  EXPECT_EQ(geo.IsTwisted(a, b, 0, 1, 2, which), 0);
  EXPECT_EQ(which, 0);
  // A closure set on the solution wins.
  geo.SetClosed();
  EXPECT_EQ(geo.IsClosed(), 1);
}

TEST_P(BlendGeoNuplet, BlendSurfaceBetweenTheTracks) {
  const Placement& p = GetParam();
  KROBlendGeoNuplet geo(piece.get(), f, 2);
  geo.SetCommonTrackOrientation(1);
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits limits[4];
  KROSurface* surface = nullptr;
  int orientation = 0;
  geo.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, 0, 1, pcurves, surface, orientation, limits);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(std::abs(orientation), 1);
  for (KROPCurve* c : pcurves) EXPECT_NE(c, nullptr);
  KROFilletSurface* blend = dynamic_cast<KROFilletSurface*>(surface);
  ASSERT_NE(blend, nullptr);
  const KROMathCircle iso = blend->GetIsoCircle(0.5 * (w0 + w1));
  EXPECT_NEAR(iso.GetRadius(), 2.0, kApprox);
  EXPECT_NEAR(Distance(iso.GetCenter(), p.Place(8, 18, 15)), 0.0, kApprox);
  // The pcurve along border 1 runs on border 1's track, whichever order the
  // borders come in.
  const KROMathPoint onTrack[2] = {p.Place(10, 18, 0), p.Place(8, 20, 0)};
  for (int first : {0, 1}) {
    KROPCurve* along[4] = {nullptr, nullptr, nullptr, nullptr};
    KROCrvLimits alongLimits[4];
    KROSurface* s = nullptr;
    int o = 0;
    geo.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, first, 1 - first, along, s, o, alongLimits);
    ASSERT_NE(along[0], nullptr);
    ASSERT_NE(along[2], nullptr);
    for (int k : {0, 2}) {
      const int track = k == 0 ? first : 1 - first;
      const double t = 0.5 * (alongLimits[k].GetLowValue() + alongLimits[k].GetHighValue());
      KROMathPoint q;
      along[k]->Evaluate(t, &q);
      // On the track's line: the same x and y as its foot at z = 0.
      const KROMathPoint foot = onTrack[track];
      const KROMathVector axis = p.Turn(KROMathVector(0, 0, 1));
      const KROMathVector d(q.GetX() - foot.GetX(), q.GetY() - foot.GetY(), q.GetZ() - foot.GetZ());
      const double h = d.GetX() * axis.GetX() + d.GetY() * axis.GetY() + d.GetZ() * axis.GetZ();
      const KROMathPoint proj(foot.GetX() + h * axis.GetX(), foot.GetY() + h * axis.GetY(),
                              foot.GetZ() + h * axis.GetZ());
      EXPECT_NEAR(Distance(q, proj), 0.0, kApprox) << first << " " << k;
    }
  }

  // Both borders points: no surface, orientation 0, nothing written.
  KROBlendGeoNuplet points(piece.get(), f, 2);
  points.SetTrack(0, f->CreateMacroPoint());
  points.SetTrack(1, f->CreateMacroPoint());
  EXPECT_EQ(points.GetTrackDimension(0), 0);
  KROPCurve* none[4] = {pcurves[0], pcurves[1], pcurves[2], pcurves[3]};
  KROSurface* untouched = surface;
  orientation = 5;
  points.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, 0, 1, none, untouched, orientation, limits);
  for (KROPCurve* c : none) EXPECT_EQ(c, nullptr);
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(untouched, surface);
  // A point track has no end parameter.
  EXPECT_EQ(Raised([&] { points.GetEndParam(0, 1); }), 0x20002);
}

TEST_P(BlendGeoNuplet, BadTracksAndGuides) {
  KROBlendGeoNuplet geo(piece.get(), f, 3);
  // Neither a curve nor a macro point.
  KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  EXPECT_EQ(Raised([&] { geo.SetTrack(0, plane); }), 0x20002);
  EXPECT_EQ(Raised([&] { geo.SetTrack(0, nullptr); }), 0x20002);
  // One guide only.
  EXPECT_EQ(Raised([&] { geo.SetPosGuide(1, 2); }), 0x2001a);
  EXPECT_EQ(Raised([&] { geo.GetPosGuide(2); }), 0x2001a);
  // The guide in the middle: the outer tracks are the piece's, the guide
  // has none and no side; its end is carried from the first curve track.
  geo.SetPosGuide(1, 1);
  EXPECT_EQ(geo.GetPosGuide(1), 1);
  EXPECT_EQ(geo.GetSide(1), 0);
  EXPECT_EQ(geo.GetTrack(1), nullptr);
  EXPECT_EQ(geo.GetTrackDimension(2), 1);
  EXPECT_EQ(geo.GetSuppReference(), 0);
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  KROCrvParam* guideEnd = geo.GetEndParam(1, 1);
  ASSERT_NE(guideEnd, nullptr);
  EXPECT_NEAR(guideEnd->GetParam(), w1, kClose);
}

// "RunBlendDeformation" is read when the library loads: the test program
// runs once without it and once with it set (CMakeLists).
TEST_P(BlendGeoNuplet, DeformationOnlyWhenRunBlendDeformation) {
  KROBlendGeoNuplet geo(piece.get(), f, 2);
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  // The end contacts drawn 5 back towards the start on both supports (each
  // plane's parameters: x = 10 has v along z, y = 20 has u along z).
  const KROSurParam start[2] = {piece->GetPointOnTrack(0, w0), piece->GetPointOnTrack(1, w0)};
  const KROSurParam end[2] = {piece->GetPointOnTrack(0, w1), piece->GetPointOnTrack(1, w1)};
  const double back = end[0].GetV() > start[0].GetV() ? -5.0 : 5.0;
  KROSurParam startTargets[2] = {start[0], start[1]};
  KROSurParam endTargets[2] = {KROSurParam(end[0].GetU(), end[0].GetV() + back),
                               KROSurParam(end[1].GetU() + back, end[1].GetV())};
  KROCrvParam onTracks[2][2];
  const int32_t answer = geo.Deform(onTracks[0], onTracks[1], startTargets, endTargets, nullptr, nullptr, nullptr,
                                    nullptr);
  const KROSurParam moved = piece->GetPointOnTrack(0, w1), other = piece->GetPointOnTrack(1, w1);
  if (!std::getenv("RunBlendDeformation")) {
    EXPECT_EQ(answer, -2);
    EXPECT_EQ(moved.GetV(), end[0].GetV());
    return;
  }
  EXPECT_EQ(answer, 1);
  EXPECT_NEAR(moved.GetU(), endTargets[0].GetU(), kClose);
  EXPECT_NEAR(moved.GetV(), endTargets[0].GetV(), kClose);
  EXPECT_NEAR(other.GetU(), endTargets[1].GetU(), kClose);
  EXPECT_NEAR(other.GetV(), endTargets[1].GetV(), kClose);
  // The start kept.
  EXPECT_NEAR(piece->GetPointOnTrack(0, w0).GetV(), start[0].GetV(), kClose);

  // Without a piece the deformation is refused; the refusal is written
  // only under the trace.
  KROBlendGeoNuplet bare(nullptr, f, 2);
  const auto refuse = [&] {
    KROPLXOutput::_std_out.BeginCapture();
    const int32_t refused =
        bare.Deform(onTracks[0], onTracks[1], startTargets, endTargets, nullptr, nullptr, nullptr, nullptr);
    return std::make_pair(refused, KROPLXOutput::_std_out.EndCapture());
  };
  const unsigned int savedTrace = KROTopRibObject::_TraceOption;
  KROTopRibObject::_TraceOption = 0;
  const auto quiet = refuse();
  KROTopRibObject::_TraceOption = 1;
  const auto traced = refuse();
  KROTopRibObject::_TraceOption = savedTrace;
  EXPECT_EQ(quiet.first, -1);
  EXPECT_EQ(traced.first, -1);
  if (!KROFilletTracing()) EXPECT_EQ(quiet.second, "");
  EXPECT_NE(traced.second.find("SetDeformationData: Not implemented yet"), std::string::npos);
}

// The cylinder R = 10, H = 20 and its top z = 20, the ball r = 2 inside:
// one loop, the blend on the torus about the axis (major 8, minor 2), the
// tracks the circle of radius 8 on the top and the circle z = 18 on the
// side.
TEST_P(BlendGeoNuplet, CylinderRimLoop) {
  const Placement& p = GetParam();
  const KROMathAxis axis(p.Place(0, 0, 0), KROMathDirection(p.Turn(KROMathVector(1, 0, 0))),
                         KROMathDirection(p.Turn(KROMathVector(0, 1, 0))),
                         KROMathDirection(p.Turn(KROMathVector(0, 0, 1))));
  KROSurface* side = f->CreateCylinder(axis, 10.0, 0.0, 20.0, 0.0, KRO2PI);
  KROSurface* top = f->CreatePlane(p.Place(0, 0, 20), p.Turn(KROMathVector(1, 0, 0)), p.Turn(KROMathVector(0, 1, 0)));
  top->SetLimits(KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  const KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> rim(CreateConnect(f, top, -1, side, -1, &ball, 1));
  rim->Run();
  ASSERT_EQ(rim->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> loop(rim->GetPiece(0));
  KROBlendGeoNuplet geo(loop.get(), f, 2);
  EXPECT_EQ(geo.IsClosed(), 1);
  EXPECT_EQ(geo.GetTrackOrientation(1), 1);
  double w0 = 0.0, w1 = 0.0;
  loop->GetRange(w0, w1);
  const KROMathVector up = p.Turn(KROMathVector(0, 0, 1));
  const KROMathPoint origin = p.Place(0, 0, 0);
  // Height along the axis and distance from it.
  auto cylindrical = [&](const KROMathPoint& q, double& h, double& rho) {
    const KROMathVector d(q.GetX() - origin.GetX(), q.GetY() - origin.GetY(), q.GetZ() - origin.GetZ());
    h = d.GetX() * up.GetX() + d.GetY() * up.GetY() + d.GetZ() * up.GetZ();
    const double l2 = d.GetX() * d.GetX() + d.GetY() * d.GetY() + d.GetZ() * d.GetZ();
    rho = std::sqrt(std::max(0.0, l2 - h * h));
  };
  const double expected[2][2] = {{20.0, 8.0}, {18.0, 10.0}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(geo.GetTrackDimension(i), 1);
    for (double w : {w0, 0.3 * w0 + 0.7 * w1, w1}) {
      double h = 0.0, rho = 0.0;
      cylindrical(On(geo.GetTrack(i), w), h, rho);
      EXPECT_NEAR(h, expected[i][0], kApprox) << i;
      EXPECT_NEAR(rho, expected[i][1], kApprox) << i;
    }
  }
  geo.SetCommonTrackOrientation(1);
  KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits limits[4];
  KROSurface* surface = nullptr;
  int orientation = 0;
  geo.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, 0, 1, pcurves, surface, orientation, limits);
  KROFilletSurface* blend = dynamic_cast<KROFilletSurface*>(surface);
  ASSERT_NE(blend, nullptr);
  const KROMathCircle iso = blend->GetIsoCircle(0.3 * w0 + 0.7 * w1);
  EXPECT_NEAR(iso.GetRadius(), 2.0, kApprox);
  double h = 0.0, rho = 0.0;
  cylindrical(iso.GetCenter(), h, rho);
  EXPECT_NEAR(h, 18.0, kApprox);
  EXPECT_NEAR(rho, 8.0, kApprox);
  // A loop has no twist.
  int which = -1;
  EXPECT_EQ(geo.IsTwisted(KROCrvParam(w0), KROCrvParam(w1), 1, 1, 2, which), 0);
}

// The half ball R = 10, x >= 0, and its flat face x = 0, the ball r = 2
// inside: one loop across the sphere's seam, the blend on the torus about x
// whose centre circle (radius sqrt(60)) lies in the plane x = 2; the
// contact on the sphere at x = 2.5, on the flat face at sqrt(60) from the
// centre.
TEST_P(BlendGeoNuplet, HalfBallRimLoop) {
  const Placement& p = GetParam();
  const KROMathAxis axis(p.Place(0, 0, 0), KROMathDirection(p.Turn(KROMathVector(1, 0, 0))),
                         KROMathDirection(p.Turn(KROMathVector(0, 1, 0))),
                         KROMathDirection(p.Turn(KROMathVector(0, 0, 1))));
  KROSurface* sphere = f->CreateSphere(axis, 10.0);
  KROSurface* flat = f->CreatePlane(p.Place(0, 0, 0), p.Turn(KROMathVector(0, 0, 1)), p.Turn(KROMathVector(0, 1, 0)));
  flat->SetLimits(KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  const KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> rim(CreateConnect(f, flat, -1, sphere, -1, &ball, 1));
  rim->Run();
  ASSERT_EQ(rim->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> loop(rim->GetPiece(0));
  KROBlendGeoNuplet geo(loop.get(), f, 2);
  EXPECT_EQ(geo.IsClosed(), 1);
  double w0 = 0.0, w1 = 0.0;
  loop->GetRange(w0, w1);
  const KROMathVector ex = p.Turn(KROMathVector(1, 0, 0));
  const KROMathPoint origin = p.Place(0, 0, 0);
  // Abscissa along x and distance from the x axis.
  auto axial = [&](const KROMathPoint& q, double& h, double& rho) {
    const KROMathVector d(q.GetX() - origin.GetX(), q.GetY() - origin.GetY(), q.GetZ() - origin.GetZ());
    h = d.GetX() * ex.GetX() + d.GetY() * ex.GetY() + d.GetZ() * ex.GetZ();
    const double l2 = d.GetX() * d.GetX() + d.GetY() * d.GetY() + d.GetZ() * d.GetZ();
    rho = std::sqrt(std::max(0.0, l2 - h * h));
  };
  const double expected[2][2] = {{0.0, std::sqrt(60.0)}, {2.5, std::sqrt(100.0 - 6.25)}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(geo.GetTrackDimension(i), 1);
    for (double w : {w0, 0.2 * w0 + 0.8 * w1, 0.5 * (w0 + w1), w1}) {
      double h = 0.0, rho = 0.0;
      axial(On(geo.GetTrack(i), w), h, rho);
      EXPECT_NEAR(h, expected[i][0], kApprox) << i;
      EXPECT_NEAR(rho, expected[i][1], kApprox) << i;
    }
  }
  geo.SetCommonTrackOrientation(1);
  KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits limits[4];
  KROSurface* surface = nullptr;
  int orientation = 0;
  geo.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, 0, 1, pcurves, surface, orientation, limits);
  KROFilletSurface* blend = dynamic_cast<KROFilletSurface*>(surface);
  ASSERT_NE(blend, nullptr);
  for (double w : {0.1 * w1, 0.6 * w1}) {
    const KROMathCircle iso = blend->GetIsoCircle(w);
    EXPECT_NEAR(iso.GetRadius(), 2.0, kApprox);
    double h = 0.0, rho = 0.0;
    axial(iso.GetCenter(), h, rho);
    EXPECT_NEAR(h, 2.0, kApprox);
    EXPECT_NEAR(rho, std::sqrt(60.0), kApprox);
  }
}

const double kTurn = 30.0 * KROPI / 180.0;
const double kNorm = std::sqrt(14.0);
INSTANTIATE_TEST_SUITE_P(Placements, BlendGeoNuplet,
                         ::testing::Values(Placement{},
                                           Placement{KROMathVector(1 / kNorm, 2 / kNorm, 3 / kNorm), kTurn,
                                                     KROMathVector(7, -4, 2)}));

}  // namespace
