// Planar profile faces whose curved edges reach the axis of a revolution
// between their vertices, or whose corners lie on it: a face bulging
// across the axis, or pierced by it, is refused, one stopping short of it
// is turned into the solid Pappus' rule gives, and one touching it at a
// corner is turned so, pinched there in a full turn when it leaves the
// corner both up and down the axis; one touching it inside an edge is
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROVertex.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

// Where a profile lies: its plane through the axis, with the across
// direction (first) and the axis direction (second), and the axis.
struct Frame {
  KROMathPoint origin;
  KROMathVector across, along;
  KROMathAxis Axis() const {
    const KROMathVector second = along ^ across;
    return KROMathAxis(origin, KROMathDirection(across), KROMathDirection(second), KROMathDirection(along));
  }
};

// The xz-plane about z (placement 0), turned about z by 0.9 rad
// (placement 1), or moved as a whole (placement 2); the profile's
// parameter x runs along -across on the far side (side 1).
Frame MakeFrame(int placement, int side) {
  KROMathVector across(1, 0, 0);
  if (placement == 1) across = KROMathVector(std::cos(0.9), std::sin(0.9), 0);
  const bool moved = placement == 2;
  Frame frame{Placed(KROMathPoint(0, 0, 0), moved), PlacedVector(across, moved),
              PlacedVector(KROMathVector(0, 0, 1), moved)};
  if (side == 1) frame.across = -1.0 * frame.across;
  return frame;
}

// A face of the frame's plane bounded by one loop of pcurves, each running
// from the end of the one before (a single closed curve: one closed edge);
// the loop runs counterclockwise in the plane's parameters.
using Curves = std::vector<KROCurve*>;
KROBody* PlanarFace(KROGeoFactory* f, KROPlane* plane, const Curves& curves) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROFace* face = s.faces[0];
  face->SetSurface(plane, 1);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  const size_t n = curves.size();
  std::vector<KROVertex*> vertices;
  for (size_t k = 0; k < n; ++k) vertices.push_back(kro_test::NewVertex(f, s.body));
  for (size_t k = 0; k < n; ++k) {
    KROEdge* edge = s.body->CreateEdge();
    kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(f, {curves[k]}), vertices[k], vertices[(k + 1) % n]);
    face->AddBoundingCell(edge, 1, loop, curves[k]);
  }
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "profile");
  return s.body;
}

KROPlane* FramePlane(KROGeoFactory* f, const Frame& frame) {
  return f->CreatePlane(frame.origin, frame.across, frame.along);
}

// The cubic Bezier from (1, 4) down to (1, 0) with inner poles at x = a.
KROPSpline* DippingSpline(KROGeoFactory* f, KROPlane* plane, double a) {
  const KROKnotVector knots(3, 0, {0.0, 1.0}, {4, 4});
  return f->CreatePSpline(plane, knots,
                          {KROMathPoint2D(1, 4), KROMathPoint2D(a, 3), KROMathPoint2D(a, 1), KROMathPoint2D(1, 0)});
}

// The profiles by kind (x the distance across the axis on the frame's
// side, z along it): 0 the disc of radius 5 about (cx, 0) in one closed
// edge; 1 the half disc left of x = cx, its arc of radius 5 bulging to
// x = cx + 5; 2 the ellipse of semi-axes s and 2 about (4, 0), one closed
// edge; 3 the rectangle [1, 6] x [0, 4] whose left side is the cubic
// Bezier with inner poles at x = a; 4 the ellipse of semi-axes 3.5 and 2
// about (4, 0), its major axis turned by `size` from x; 5 the ellipse of
// semi-axes 2 across and `size` along the axis about (4, 0), its first
// semi-axis the minor one.
KROBody* Profile(KROGeoFactory* f, const Frame& frame, int kind, double size) {
  KROPlane* plane = FramePlane(f, frame);
  switch (kind) {
    case 0:
      return PlanarFace(f, plane, {f->CreatePCircle(5.0, KROSurParam(size, 0), 0.0, 2.0 * KROPI, plane)});
    case 1:
      return PlanarFace(f, plane,
                        {f->CreatePCircle(5.0, KROSurParam(size, 0), -KROPI / 2.0, KROPI / 2.0, plane),
                         f->CreatePLine(KROSurParam(size, 5), KROSurParam(size, -5), plane)});
    case 2:
      return PlanarFace(f, plane,
                        {f->CreatePEllipse(size, 2.0, 0.0, KROSurParam(4, 0), 0.0, 2.0 * KROPI, plane)});
    case 4:
      return PlanarFace(f, plane,
                        {f->CreatePEllipse(3.5, 2.0, size, KROSurParam(4, 0), 0.0, 2.0 * KROPI, plane)});
    case 5:
      return PlanarFace(f, plane,
                        {f->CreatePEllipse(2.0, size, 0.0, KROSurParam(4, 0), 0.0, 2.0 * KROPI, plane)});
    default:
      return PlanarFace(f, plane,
                        {f->CreatePLine(KROSurParam(1, 0), KROSurParam(6, 0), plane),
                         f->CreatePLine(KROSurParam(6, 0), KROSurParam(6, 4), plane),
                         f->CreatePLine(KROSurParam(6, 4), KROSurParam(1, 4), plane), DippingSpline(f, plane, size)});
  }
}

struct CrossCase {
  const char* name;
  int kind;
  double size;
};

// Every vertex of these faces lies on one side of the axis while a curved
// edge reaches across it: the circle about (3, 0) to x = -2, the half
// disc's arc from x = -2 to x = 3, the ellipse about (4, 0) of semi-axis
// 6 to x = -2, the Bezier side to x = -2 (0.25 + 0.75 a at its middle).
const CrossCase kCrossings[] = {{"circle", 0, 3.0}, {"arc", 1, -2.0}, {"ellipse", 2, 6.0}, {"spline", 3, -3.0}};

class AxisCrossing : public OperatorTest,
                     public ::testing::WithParamInterface<std::tuple<CrossCase, int, int>> {};

TEST_P(AxisCrossing, IsRefusedLeavingTheProfile) {
  const CrossCase& c = std::get<0>(GetParam());
  const Frame frame = MakeFrame(std::get<1>(GetParam()), std::get<2>(GetParam()));
  KROBody* profile = Profile(factory, frame, c.kind, c.size);
  const int faces = Count(profile, 2), edges = Count(profile, 1), vertices = Count(profile, 0);
  for (double angle : {KROPI / 2.0, 2.0 * KROPI}) {
    KRORevol revol(factory, profile, frame.Axis(), 0.0, angle, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInAxisProfileIntersection")
        << c.name << " " << angle;
  }
  EXPECT_EQ(Count(profile, 2), faces);
  EXPECT_EQ(Count(profile, 1), edges);
  EXPECT_EQ(Count(profile, 0), vertices);
  EXPECT_EQ(Defect(profile), "");
}

std::string CrossingName(const ::testing::TestParamInfo<std::tuple<CrossCase, int, int>>& info) {
  static const char* const placements[] = {"InPlace", "TurnedAboutAxis", "Moved"};
  return std::string(std::get<0>(info.param).name) + placements[std::get<1>(info.param)] +
         (std::get<2>(info.param) ? "FarSide" : "NearSide");
}

INSTANTIATE_TEST_SUITE_P(Profiles, AxisCrossing,
                         ::testing::Combine(::testing::ValuesIn(kCrossings), ::testing::Values(0, 1, 2),
                                            ::testing::Values(0, 1)),
                         CrossingName);

// x^2 / 2 integrated along the Bezier side from (1, 4) to (1, 0), dz: the
// side's part of the face's moment about the axis by Green's rule (exact:
// five Gauss points for a polynomial of degree 8).
double BezierSideMoment(double a) {
  const auto bezier = [](double p0, double p1, double p2, double p3, double t) {
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
  };
  const auto slope = [](double p0, double p1, double p2, double p3, double t) {
    const double s = 1.0 - t;
    return 3.0 * (s * s * (p1 - p0) + 2.0 * s * t * (p2 - p1) + t * t * (p3 - p2));
  };
  const double nodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
  const double weights[5] = {0.5688888888888889, 0.4786286704075662, 0.4786286704075662, 0.2369268850561891,
                             0.2369268850561891};
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) {
    const double t = 0.5 * (nodes[i] + 1.0);
    const double x = bezier(1, a, a, 1, t);
    sum += 0.5 * weights[i] * 0.5 * x * x * slope(4, 3, 1, 0, t);
  }
  return sum;
}

struct NearCase {
  const char* name;
  int kind;
  double size;
  double volume;
};

// Faces coming within half a unit of the axis without reaching it: full
// turns of the disc about (5.5, 0) (2 pi 5.5 25 pi), the ellipse of
// semi-axes 3.5 and 2 about (4, 0) (2 pi 4 7 pi), and the rectangle with
// the Bezier side reaching in to x = 0.5 (2 pi times its moment: 72 from
// the side x = 6, the Bezier's share by Green's rule); the ellipse turned
// or upright has the same area and centre. The ellipses and the Bezier are
// drawn in the plane's parameters.
const NearCase kNear[] = {{"circle", 0, 5.5, 275.0 * KROPI * KROPI},
                          {"ellipse", 2, 3.5, 56.0 * KROPI * KROPI},
                          {"tiltedEllipse", 4, 0.7, 56.0 * KROPI * KROPI},
                          {"uprightEllipse", 5, 3.5, 56.0 * KROPI * KROPI},
                          {"spline", 3, 1.0 / 3.0, 2.0 * KROPI * (72.0 + BezierSideMoment(1.0 / 3.0))}};

class AxisNear : public OperatorTest, public ::testing::WithParamInterface<std::tuple<NearCase, int>> {};

TEST_P(AxisNear, FullTurnIsTheSolidOfPappus) {
  const NearCase& c = std::get<0>(GetParam());
  const Frame frame = MakeFrame(std::get<1>(GetParam()), 0);
  KRORevol revol(factory, Profile(factory, frame, c.kind, c.size), frame.Axis(), 0.0, 2.0 * KROPI, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "") << c.name;
  KROBody* result = revol.GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Defect(result), "");
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7) << c.name;
}

// A quarter turn from the profile's plane: a quarter of the full solid
// (14 pi^2 for the ellipses), closed by the two caps.
TEST_P(AxisNear, QuarterTurnIsAQuarterOfTheSolid) {
  const NearCase& c = std::get<0>(GetParam());
  const Frame frame = MakeFrame(std::get<1>(GetParam()), 0);
  KRORevol revol(factory, Profile(factory, frame, c.kind, c.size), frame.Axis(), 0.0, KROPI / 2.0, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "") << c.name;
  KROBody* result = revol.GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Defect(result), "");
  EXPECT_NEAR(Volume(result), c.volume / 4.0, c.volume * 1e-7) << c.name;
  EXPECT_EQ(Count(result, 2), c.kind == 3 ? 6 : 3) << c.name;
}

std::string NearName(const ::testing::TestParamInfo<std::tuple<NearCase, int>>& info) {
  static const char* const placements[] = {"InPlace", "TurnedAboutAxis", "Moved"};
  return std::string(std::get<0>(info.param).name) + placements[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Profiles, AxisNear,
                         ::testing::Combine(::testing::ValuesIn(kNear), ::testing::Values(0, 1, 2)), NearName);

// Prisms of the ellipse faces along their plane's normal and slanted by
// 45 degrees across it: the area 7 pi times the height 3 (the slant keeps
// the height), three faces.
class EllipsePrism : public OperatorTest, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {};

TEST_P(EllipsePrism, IsTheAreaTimesTheHeight) {
  const int kind = std::get<0>(GetParam());
  const Frame frame = MakeFrame(std::get<1>(GetParam()), 0);
  const KROMathVector normal = frame.across ^ frame.along;
  const KROMathVector direction = std::get<2>(GetParam()) ? normal + frame.along : normal;
  const double size = kind == 4 ? 0.7 : 3.5;
  const double scale = direction.Norm();
  KROPrism prism(factory, Profile(factory, frame, kind, size), KROMathDirection(direction), 0.0, 3.0 * scale,
                 nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "");
  KROBody* result = prism.GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Defect(result), "");
  EXPECT_NEAR(Volume(result), 21.0 * KROPI, 21.0 * KROPI * 1e-7);
  EXPECT_EQ(Count(result, 2), 3);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EllipsePrism,
                         ::testing::Combine(::testing::Values(2, 4, 5), ::testing::Values(0, 1, 2), ::testing::Bool()));

}  // namespace

namespace {

// The disc of radius 5 about (5, 0), one closed edge, touches the axis at
// its point (0, 0), inside its edge (its vertex at (10, 0), start 0) or at
// its vertex (start pi). At its vertex, a full turn is the horn torus
// pinched at that point and a quarter turn closes through its caps.
// Inside its edge, a full turn would pinch where the profile has no
// vertex, and a quarter turn needs the point as a corner (as the disc in
// two arcs below), which the profile does not get: both are refused, and
// nothing of the profile changes.
class AxisTouch : public OperatorTest, public ::testing::WithParamInterface<std::tuple<double, int>> {};

TEST_P(AxisTouch, IsRefusedLeavingTheProfile) {
  const Frame frame = MakeFrame(std::get<1>(GetParam()), 0);
  KROPlane* plane = FramePlane(factory, frame);
  const double start = std::get<0>(GetParam());
  KROBody* profile =
      PlanarFace(factory, plane, {factory->CreatePCircle(5.0, KROSurParam(5, 0), start, start + 2.0 * KROPI, plane)});
  for (double angle : {KROPI / 2.0, 2.0 * KROPI}) {
    KRORevol revol(factory, profile, frame.Axis(), 0.0, angle, nullptr);
    const std::string error = kro_test_support::RaisedError([&] { revol.Run(); });
    // At the vertex, a quarter turn closes through its caps, and a full
    // turn is the horn torus pinched there.
    if (start != 0.0) {
      EXPECT_EQ(error, "");
      const double volume = angle * 125.0 * KROPI;
      EXPECT_NEAR(Volume(revol.GetResult()), volume, volume * 1e-7);
      EXPECT_EQ(Defect(revol.GetResult()), "");
      continue;
    }
    EXPECT_EQ(error, "KROTopOpInError:TopOpInInvalidProfileBody") << start << " " << angle;
  }
  EXPECT_EQ(Count(profile, 1), 1);
  EXPECT_EQ(Count(profile, 0), 1);
  EXPECT_EQ(Defect(profile), "");
}

INSTANTIATE_TEST_SUITE_P(Disc, AxisTouch, ::testing::Combine(::testing::Values(0.0, KROPI), ::testing::Values(0, 2)));

}  // namespace

namespace {
// Faces with a corner on the axis and no edge along it there, turned by a
// quarter and a full turn: the angle times the face's first moment about
// the axis. Leaving the corner on one side of the axis' normal the face
// sweeps a cone whose apex is that corner: the triangles (0,0), (5,0),
// (5,5) (moment 10/3 25/2) and, beside edges along the axis, (0,0), (5,5),
// (0,10) (5/3 25) and (0,0), (5,0), (0,5) (5/3 25/2). Leaving it both up
// and down the axis, the triangle (0,0), (5,-5), (5,5) (10/3 25) and the
// disc of radius 5 about (5,0) in two arcs meeting at (0,0) (5 25 pi)
// close through their caps in a quarter turn, and pinch at the corner in a
// full turn (two cones meeting at their apex, a horn torus).
struct CornerCase {
  const char* name;
  std::vector<std::pair<double, double>> corners;  // empty: the two arcs
  double moment;
  bool pinch;
};

const CornerCase kCorners[] = {
    {"Cone", {{0, 0}, {5, 0}, {5, 5}}, 125.0 / 3.0, false},
    {"ConeOnAxisEdge", {{0, 0}, {5, 5}, {0, 10}}, 125.0 / 3.0, false},
    {"FlatConeOnAxisEdge", {{0, 0}, {5, 0}, {0, 5}}, 62.5 / 3.0, false},
    {"DoubleCone", {{0, 0}, {5, -5}, {5, 5}}, 250.0 / 3.0, true},
    {"HornTorusArcs", {}, 125.0 * KROPI, true},
};

class AxisCorner : public OperatorTest,
                   public ::testing::WithParamInterface<std::tuple<CornerCase, int, double>> {};

TEST_P(AxisCorner, ConeOrPinchedApex) {
  const CornerCase& c = std::get<0>(GetParam());
  const Frame frame = MakeFrame(std::get<1>(GetParam()), 0);
  const double angle = std::get<2>(GetParam());
  KROPlane* plane = FramePlane(factory, frame);
  Curves curves;
  for (size_t k = 0; k < c.corners.size(); ++k) {
    const auto& a = c.corners[k];
    const auto& b = c.corners[(k + 1) % c.corners.size()];
    curves.push_back(factory->CreatePLine(KROSurParam(a.first, a.second), KROSurParam(b.first, b.second), plane));
  }
  if (curves.empty())
    curves = {factory->CreatePCircle(5.0, KROSurParam(5, 0), KROPI, 2.0 * KROPI, plane),
              factory->CreatePCircle(5.0, KROSurParam(5, 0), 0.0, KROPI, plane)};
  KROBody* profile = PlanarFace(factory, plane, curves);
  KRORevol revol(factory, profile, frame.Axis(), 0.0, angle, nullptr);
  const std::string error = kro_test_support::RaisedError([&] { revol.Run(); });
  ASSERT_EQ(error, "") << c.name;
  KROBody* result = revol.GetResult();
  EXPECT_EQ(Defect(result), "") << c.name;
  // A full turn pinched at the corner: one vertex there, which the shell's
  // Euler characteristic counts once per sheet.
  if (c.pinch && angle > KROPI) {
    KROListPtrKROCell vertices;
    result->GetAllCells(vertices, 0);
    int atCorner = 0;
    for (int32_t k = 1; k <= vertices.Size(); ++k)
      if (At(vertices[k]).DistanceTo(frame.origin) <= factory->GetResolution(0)) ++atCorner;
    EXPECT_EQ(atCorner, 1) << c.name;
    KROListPtrKROCell volumes;
    result->GetAllCells(volumes, 3);
    ASSERT_EQ(volumes.Size(), 1) << c.name;
    EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(volumes[1]->GetDomain(1)), 2) << c.name;
  }
  KRODynMassProperties3DPLX mass(result, 1e-9);
  const double volume = angle * c.moment;
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7) << c.name;
}

std::string CornerName(const ::testing::TestParamInfo<std::tuple<CornerCase, int, double>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Moved" : "InPlace") +
         (std::get<2>(info.param) > KROPI ? "FullTurn" : "QuarterTurn");
}

INSTANTIATE_TEST_SUITE_P(Profiles, AxisCorner,
                         ::testing::Combine(::testing::ValuesIn(kCorners), ::testing::Values(0, 2),
                                            ::testing::Values(KROPI / 2.0, 2.0 * KROPI)),
                         CornerName);

}  // namespace

namespace {
// Faces in a plane tilted 45 degrees from the axis, pierced by it inside
// them: a square about the piercing point, a disc of radius 2 about (0.5,
// 0.3) of the plane, and a disc of radius 2 about (-1.5, 0) that the axis
// pierces at 0.5 from its edge; in place and moved with the axis. Every
// turn is refused before anything is built: the profile and the factory
// are as they were.
class AxisPiercing : public OperatorTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(AxisPiercing, IsRefusedLeavingTheProfile) {
  const bool moved = std::get<1>(GetParam()) != 0;
  const KROMathPoint origin = Placed(KROMathPoint(0, 0, 0), moved);
  KROPlane* plane = factory->CreatePlane(origin, PlacedVector(KROMathVector(1, 0, 0), moved),
                                         PlacedVector(KROMathVector(0, 1, 1) * (1.0 / std::sqrt(2.0)), moved));
  KROBody* profile = nullptr;
  switch (std::get<0>(GetParam())) {
    case 0:
      profile = PlanarFace(factory, plane,
                           {factory->CreatePLine(KROSurParam(-2, -2), KROSurParam(2, -2), plane),
                            factory->CreatePLine(KROSurParam(2, -2), KROSurParam(2, 2), plane),
                            factory->CreatePLine(KROSurParam(2, 2), KROSurParam(-2, 2), plane),
                            factory->CreatePLine(KROSurParam(-2, 2), KROSurParam(-2, -2), plane)});
      break;
    case 1:
      profile =
          PlanarFace(factory, plane, {factory->CreatePCircle(2.0, KROSurParam(0.5, 0.3), 0.0, 2.0 * KROPI, plane)});
      break;
    default:
      profile =
          PlanarFace(factory, plane, {factory->CreatePCircle(2.0, KROSurParam(-1.5, 0), 0.0, 2.0 * KROPI, plane)});
  }
  const KROMathAxis axis(origin, KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), moved)),
                         KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), moved)),
                         KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), moved)));
  const int edges = Count(profile, 1);
  for (double angle : {KROPI / 2.0, 2.0 * KROPI}) {
    KRORevol revol(factory, profile, axis, 0.0, angle, nullptr);
    const int objects = factory->GetNbObjects();
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInAxisProfileIntersection")
        << angle;
    EXPECT_EQ(factory->GetNbObjects(), objects) << angle;
  }
  EXPECT_EQ(Count(profile, 1), edges);
  EXPECT_EQ(Defect(profile), "");
}

INSTANTIATE_TEST_SUITE_P(Faces, AxisPiercing, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1)));

}  // namespace
