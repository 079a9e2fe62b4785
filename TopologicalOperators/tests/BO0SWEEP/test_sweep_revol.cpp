// Revolutions of profiles in the xz-plane about z against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROMathBox.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using RevolTest = OperatorTest;

// A valid solid of the volume, to relative 1e-7.
void ExpectSolid(KROBody* result, double volume) {
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
}

struct TurnCase {
  double angle;
  double volume;
  int faces, edges, vertices;
};

class RectangleTurn : public OperatorTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RectangleTurn, VolumeAndCells) {
  // The ring's volume is the angle times the profile's first moment about
  // the axis: angle * 3 * (4^2 - 2^2) / 2.
  const TurnCase& c = GetParam();
  KRORevol revol(factory, XZRectangle(factory, 2, 0, 4, 3), KROMathAxis(), 0.0, c.angle, nullptr);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(Count(result, 2), c.faces);
  EXPECT_EQ(Count(result, 1), c.edges);
  EXPECT_EQ(Count(result, 0), c.vertices);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
}

// The full turn is swept along two center edges; each of its planar rings
// is one face all the same.
INSTANTIATE_TEST_SUITE_P(Angles, RectangleTurn,
                         ::testing::Values(TurnCase{KROPI / 2.0, 9.0 * KROPI, 6, 12, 8},
                                           TurnCase{KROPI, 18.0 * KROPI, 6, 12, 8},
                                           TurnCase{2.0 * KROPI, 36.0 * KROPI, 6, 12, 8}));

TEST_F(RevolTest, FullTurnRingsAreAnnuli) {
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI, &journal);
  revol.Run();
  KROBody* result = revol.GetResult();
  ASSERT_EQ(result->GetNbDomains(), 1);
  KROListPtrKROCell volumes, faces;
  result->GetAllCells(volumes, 3);
  ASSERT_EQ(volumes.Size(), 1);
  EXPECT_EQ(volumes[1]->GetNbDomains(), 1);
  result->GetAllCells(faces, 2);
  int annuli = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* face = static_cast<KROFace*>(faces[i]);
    if (!dynamic_cast<KROPlane*>(face->GetSurface())) continue;
    EXPECT_EQ(face->GetNbDomains(), 2);
    ++annuli;
  }
  EXPECT_EQ(annuli, 2);
  // The whole journal: the volume the two halves merge into is named, and
  // the center vertices nothing comes from are not left as made.
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

struct OnAxisCase {
  const char* name;
  int profile;  // 0 the rectangle [0,5]x[0,10], 1 the half disc of 5, 2 the segment x = 2, z in [0,6] closed
  double angle;
  double volume;
  int faces, edges, vertices;  // -1: not checked
};

class OnAxisTurn : public OperatorTest, public ::testing::WithParamInterface<OnAxisCase> {};

TEST_P(OnAxisTurn, VolumeAndCells) {
  // Volumes: the angle times the profile's first moment about the axis.
  const OnAxisCase& c = GetParam();
  KROBody* profile = c.profile == 0   ? XZRectangle(factory, 0, 0, 5, 10)
                     : c.profile == 1 ? XZHalfDisc(factory, 5.0)
                                      : XZPolyline(factory, {{2.0, 0.0}, {2.0, 6.0}});
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, c.angle, nullptr);
  if (c.profile == 2) revol.SetProfileClosure(1, nullptr);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  if (c.faces >= 0) {
    EXPECT_EQ(Count(result, 2), c.faces);
  }
  if (c.edges >= 0) {
    EXPECT_EQ(Count(result, 1), c.edges);
  }
  if (c.vertices >= 0) {
    EXPECT_EQ(Count(result, 0), c.vertices);
  }
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, OnAxisTurn,
    ::testing::Values(OnAxisCase{"CylinderQuarter", 0, KROPI / 2.0, 125.0 * KROPI / 2.0, 5, 9, 6},
                      OnAxisCase{"CylinderHalf", 0, KROPI, 125.0 * KROPI, 4, -1, -1},
                      OnAxisCase{"Cylinder", 0, 2.0 * KROPI, 250.0 * KROPI, 4, -1, -1},
                      OnAxisCase{"Sphere", 1, 2.0 * KROPI, 500.0 * KROPI / 3.0, 2, 2, 2},
                      OnAxisCase{"ClosedSegment", 2, 2.0 * KROPI, 24.0 * KROPI, -1, -1, -1}),
    [](const ::testing::TestParamInfo<OnAxisCase>& info) { return std::string(info.param.name); });

// Profile limits on a block ([-6,6]^2 x [-1,5]) close an L-shaped wire
// about the axis: its end along the axis is extended past the block and
// 0.2 beyond, its end toward the axis by 0.2, then both ends are closed
// to the axis. A Next/Last limit learns the way the end runs along the
// axis: an end tangent normal to the axis lies in the reference plane and
// gets status 1 (the end crosses the axis), no reversal; an end running
// against the axis is reverted. Volume: the cylinder of radius 4 up to the
// extended end.
struct ProfileLimitCase {
  const char* name;
  std::vector<std::pair<double, double>> wire;  // (x, z)
  KROLimitType type;
  int startStatus, endStatus, endReverted;
  double low, high;  // the closed profile's extent along the axis, from the block's box
};

class ProfileLimitStatus : public OperatorTest, public ::testing::WithParamInterface<ProfileLimitCase> {};

TEST_P(ProfileLimitStatus, FromTheEndTangents) {
  const ProfileLimitCase& c = GetParam();
  KROBody* block = kro_test::BuildCuboid(factory, KROMathPoint(-6, -6, -1), KROMathPoint(6, -6, -1),
                                         KROMathPoint(-6, 6, -1), KROMathPoint(-6, -6, 5)).body;
  KROBody* profile = XZPolyline(factory, c.wire);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI, &journal);
  revol.SetProfileClosure(1, nullptr);
  for (KROLimit id : {StartProfile, EndProfile}) revol.SetLimit(id, c.type, 0, 0.0, nullptr, block, Closing, 0);
  revol.Run();
  EXPECT_EQ(revol.GetLimit(StartProfile)->GetStatus(), c.startStatus);
  EXPECT_EQ(revol.GetLimit(StartProfile)->IsAxisReverted(), 0);
  EXPECT_EQ(revol.GetLimit(EndProfile)->GetStatus(), c.endStatus);
  EXPECT_EQ(revol.GetLimit(EndProfile)->IsAxisReverted(), c.endReverted);
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  const KROMathBox box = BoxCalculation(block);
  const double z0 = c.low < 0.0 ? box.GetLow().GetZ() - 0.2 : c.low;
  const double z1 = c.high > 4.0 ? box.GetHigh().GetZ() + 0.2 : c.high;
  const double volume = 16.0 * KROPI * (z1 - z0);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  // A plain cylinder: two planar discs and the side in two halves.
  EXPECT_EQ(Count(result, 2), 4);
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Wires, ProfileLimitStatus,
    ::testing::Values(ProfileLimitCase{"Up", {{2, 0}, {4, 0}, {4, 3}}, NextAlongAxis, 1, 0, 0, 0.0, 5.0},
                      ProfileLimitCase{"Down", {{2, 3}, {4, 3}, {4, 0}}, LastAlongAxis, 1, 0, 1, -1.0, 3.0}),
    [](const ::testing::TestParamInfo<ProfileLimitCase>& info) { return std::string(info.param.name); });

// The closure against the axis without profile limits to reach (both
// offsets, there to learn what the closure finds): an end edge meeting the
// axis is cut there (the end then crosses the axis: status 1), another end
// goes to the axis perpendicularly (status 0), and the axis closes. The
// volume is 2 pi times the first moment about the axis of the expected
// closed polygon (the standard polygon formula), and the whole journal,
// from the caller's wire, passes the checker. Each limit's associate
// vertex is the closed profile's corner where its end reaches the axis.
struct AxisClosureCase {
  const char* name;
  std::vector<std::pair<double, double>> wire;    // (x, z)
  std::vector<std::pair<double, double>> closed;  // the closed polygon expected
  double angle;
  int startStatus, endStatus;
  double startZ, endZ;  // where each end reaches the axis
};

class AxisClosure : public OperatorTest, public ::testing::WithParamInterface<AxisClosureCase> {};

TEST_P(AxisClosure, CutsOrDropsPerpendiculars) {
  const AxisClosureCase& c = GetParam();
  double moment = 0.0;
  for (size_t i = 0; i < c.closed.size(); ++i) {
    const auto& [x0, z0] = c.closed[i];
    const auto& [x1, z1] = c.closed[(i + 1) % c.closed.size()];
    moment += (x0 + x1) * (x0 * z1 - x1 * z0) / 6.0;
  }
  const double volume = std::fabs(moment) * std::min(c.angle, 2.0 * KROPI);
  KROBody* profile = XZPolyline(factory, c.wire);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, c.angle, &journal);
  revol.SetProfileClosure(1, nullptr);
  for (KROLimit id : {StartProfile, EndProfile}) revol.SetLimit(id, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  ExpectSolid(result, volume);
  const std::pair<KROLimit, std::pair<int, double>> ends[] = {{StartProfile, {c.startStatus, c.startZ}},
                                                             {EndProfile, {c.endStatus, c.endZ}}};
  for (const auto& [id, expected] : ends) {
    const KROSweepLimit* limit = revol.GetLimit(id);
    EXPECT_EQ(limit->GetStatus(), expected.first) << id;
    ASSERT_NE(limit->GetAssociateCell(), nullptr) << id;
    const KROMathPoint at = limit->GetAssociateCell()->GetPoint()->GetMathPoint();
    EXPECT_LT(at.DistanceTo(KROMathPoint(0, 0, expected.second)), 1e-9) << id;
  }
  EXPECT_EQ(Count(profile, 1), static_cast<int>(c.wire.size()) - 1);  // the caller's wire as it was
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Wires, AxisClosure,
    ::testing::Values(
        AxisClosureCase{"OffTheAxis", {{2, 0}, {4, 0}, {4, 3}, {2, 3}}, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2.0 * KROPI,
                        0, 0, 0.0, 3.0},
        AxisClosureCase{"CrossingAtTheStart", {{-1, 0}, {4, 0}, {4, 3}}, {{0, 0}, {4, 0}, {4, 3}, {0, 3}},
                        2.0 * KROPI, 1, 0, 0.0, 3.0},
        AxisClosureCase{"CrossingAtBothEnds", {{-1, 0}, {4, 0}, {4, 3}, {-2, 3}}, {{0, 0}, {4, 0}, {4, 3}, {0, 3}},
                        KROPI, 1, 1, 0.0, 3.0},
        AxisClosureCase{"TouchingTheAxis", {{0, 0}, {4, 0}, {4, 3}}, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, KROPI / 2.0, 1,
                        0, 0.0, 3.0},
        AxisClosureCase{"SlantedCrossing", {{-2, -1}, {2, 1}, {4, 1}, {4, 3}}, {{0, 0}, {2, 1}, {4, 1}, {4, 3}, {0, 3}},
                        2.0 * KROPI, 1, 0, 0.0, 3.0},
        AxisClosureCase{"CrossingAtTheEndDownwards", {{4, 3}, {4, 1}, {2, 1}, {-2, -1}},
                        {{4, 3}, {4, 1}, {2, 1}, {0, 0}, {0, 3}}, 2.0 * KROPI, 0, 1, 3.0, 0.0}),
    [](const ::testing::TestParamInfo<AxisClosureCase>& info) { return std::string(info.param.name); });

// Closures the profile cannot take: a perpendicular to the axis crossing
// the wire, one folding back over the end edge, an end edge that reaches
// the axis only at its inner end (all of it beyond): error 2, nothing
// left, the wire as it was.
TEST_F(RevolTest, AxisClosureRefusals) {
  const std::vector<std::pair<double, double>> wires[] = {
      {{3, 2}, {3, 0}, {1, 0}, {1, 4}},
      {{4, 0}, {2, 0}, {2, 3}},
      {{-3, 2}, {0, 1}, {4, 1}, {4, 3}},
  };
  for (const auto& wire : wires) {
    KROBody* profile = XZPolyline(factory, wire);
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    revol.SetProfileClosure(1, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody")
        << wire.front().first;
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(Count(profile, 1), static_cast<int>(wire.size()) - 1);
  }
}

TEST_F(RevolTest, AnglesAndRefusals) {
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  {
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI - 1e-6, nullptr);
    EXPECT_TRUE(revol.IsFullTurn());
    EXPECT_DOUBLE_EQ(revol.GetStartAngle(), 0.5);
    KRORevol half(factory, profile, KROMathAxis(), 0.0, KROPI + 1e-6, nullptr);
    EXPECT_EQ(half.GetEndAngle(), KROPI);
    EXPECT_FALSE(half.IsFullTurn());
  }
  {
    KRORevol revol(factory, profile, KROMathAxis(), 1.0, 1.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  }
  // The axis touching, cutting through, or normal to the profile.
  struct Refusal {
    KROBody* profile;
    const char* error;
  };
  KROPlane* xy = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam square[4] = {KROSurParam(-1, -1), KROSurParam(1, -1), KROSurParam(1, 1), KROSurParam(-1, 1)};
  // A wire running along the axis between two of its edges.
  KROBody* through = XZPolyline(factory, {{2.0, 0.0}, {0.0, 0.0}, {0.0, 5.0}, {2.0, 5.0}});
  for (const Refusal& r : {Refusal{XZRectangle(factory, -2, 0, 2, 3), "KROTopOpInError:TopOpInAxisProfileIntersection"},
                           Refusal{KROPolygon(factory, xy, square, 4, nullptr),
                                   "KROTopOpInError:TopOpInProfilePerpendicularToAxis"},
                           Refusal{through, "KROTopOpInError:TopOpInInvalidProfileBody"}}) {
    KRORevol revol(factory, r.profile, KROMathAxis(), 0.0, KROPI / 2.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), r.error);
  }
}

// The ring [2,4]x[0,3] turned from 0 towards 200 degrees and stopped by
// the plane through the axis at `angle`, or by a face of it on the ring's
// side of the axis: 18 * angle, the turn's volume up to the limit (the
// plane meets the turn once, its other half past 200 degrees).
struct StopCase {
  const char* name;
  bool face;
  double angle;
};

class RevolUntil : public OperatorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RevolUntil, StopsAtTheLimit) {
  const StopCase& c = GetParam();
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(std::cos(c.angle), std::sin(c.angle), 0),
                                         KROMathVector(0, 0, 1));
  KROGeometry* limit = plane;
  KROBody* skin = nullptr;
  if (c.face) {
    const KROSurParam corners[4] = {KROSurParam(0, -5), KROSurParam(10, -5), KROSurParam(10, 10),
                                    KROSurParam(0, 10)};
    KROPolygon polygon(factory, plane, corners, 4, nullptr);
    skin = polygon;
    limit = polygon.GetFace();
  }
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, 200.0 * KROPI / 180.0, &journal);
  revol.SetLimit(End, Until, 0, 0.0, limit, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 18.0 * c.angle, 18.0 * c.angle * 1e-7);
  EXPECT_EQ(Count(result, 2), 6);
  // The limiting face is left as it was.
  if (skin) {
    EXPECT_EQ(Count(skin, 2), 1);
  }
  // The whole journal accounts for the result from the profile (and the
  // limiting face).
  KROTopCheckJournal check(&journal, result, profile, 0);
  if (skin) check.AddInputBody(skin, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, RevolUntil,
                         ::testing::Values(StopCase{"PlaneAtAQuarterTurn", false, KROPI / 2.0},
                                           StopCase{"PlaneAtSixtyDegrees", false, KROPI / 3.0},
                                           StopCase{"FaceAtAQuarterTurn", true, KROPI / 2.0},
                                           StopCase{"FaceAtSixtyDegrees", true, KROPI / 3.0}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A full turn stopped by the plane x = 0 keeps the quarter ring from its
// profile to the plane's first crossing: the plane meets the ring twice,
// and the second crossing bounds the part past the limit.
TEST_F(RevolTest, FullTurnStopsAtThePlanesFirstCrossing) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI, &journal);
  revol.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 9.0 * KROPI, 9.0 * KROPI * 1e-7);
  EXPECT_EQ(Count(result, 2), 6);
  // The limit has its plane back, and the turn its angles.
  EXPECT_EQ(revol.GetLimit(End)->GetLimit(), plane);
  EXPECT_TRUE(revol.IsFullTurn());
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

// The ring [2,4]x[0,3] turned towards the slab |x| <= 1 (y from 0 to 5,
// or from -5 to 5 across both sides of the axis), the turn extended to a
// full turn whatever its given span. The ring's part with x >= 1 in a
// quadrant has the section area 3 pi less the strip 0 <= x <= 1 of the
// quarter annulus, S = F(4) - F(2) with F(a) = (sqrt(a^2 - 1) + a^2
// asin(1 / a)) / 2, so that:
// - Next (and Until) keeps 3 (3 pi - S), up to the slab's first face;
// - Thru and Last on the slab above the axis keep all but the part past
//   it, 9 pi + 3 S;
// - Last on the slab across the axis keeps all but the part past its
//   second crossing, 36 pi - 3 (3 pi - S), and Thru stops at the first
//   crossing's far face, 9 pi + 3 S;
// - a Start limit turns the other way: Next from the profile clockwise up
//   to the slab above the axis keeps 36 pi - (9 pi + 3 S), and so does an
//   End limit measured against the turn (reverted), while a reverted Start
//   limit turns counterclockwise again; Last clockwise keeps all but the
//   part of the first quadrant up to the slab, 36 pi - 3 (3 pi - S);
// - a turn starting at an angle a from its profile (its start an offset)
//   starts there: at a = 0.5 the sector [0, 0.5], of volume 3 * 6 a = 9
//   (all of it beyond x = 1), goes from Next and Last and joins Next
//   measured against the turn, 27 pi - 3 S + 9; at a = -pi / 2 the quarter
//   [-pi / 2, 0], 9 pi, joins Next, 18 pi - 3 S, and at a = -1 the sector
//   [-1, 0], 18; at a = 1 the sector [0, 1], 18 (all of it beyond x = 1),
//   goes, the half-plane at 1 passing the slab's corner 0.15 from the
//   ring's inner face.
struct SlabCase {
  const char* name;
  KROLimit id;
  KROLimitType type;
  double span;
  bool across;
  double pis, strips;  // volume = pis * pi + strips * S
  unsigned char reverted = 0;  // the limit measured against the turn
  double start = 0.0;          // the turn's start angle
  double units = 0.0;          // volume + units
};

class RevolToASlab : public OperatorTest, public ::testing::WithParamInterface<SlabCase> {};

TEST_P(RevolToASlab, StopsAtTheSlabsFaces) {
  const SlabCase& c = GetParam();
  const auto F = [](double a) { return 0.5 * (std::sqrt(a * a - 1.0) + a * a * std::asin(1.0 / a)); };
  const double strip = F(4.0) - F(2.0);
  const double y0 = c.across ? -5.0 : 0.0;
  kro_test::Solid slab = kro_test::BuildCuboid(factory, KROMathPoint(-1, y0, -1), KROMathPoint(1, y0, -1),
                                               KROMathPoint(-1, 5, -1), KROMathPoint(-1, y0, 4));
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), c.start, c.span, &journal);
  revol.SetLimit(c.id, c.type, c.reverted, 0.0, slab.body, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  const double volume = c.pis * KROPI + c.strips * strip + c.units;
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_EQ(Count(slab.body, 2), 6);  // the body is left as it was
  // The turn has its own angles back.
  EXPECT_NEAR(revol.GetEndAngle() - revol.GetStartAngle(), std::min(c.span - c.start, 2.0 * KROPI), 1e-12);
  EXPECT_NEAR(revol.GetStartAngle(), c.span - c.start < 2.0 * KROPI ? c.start : c.start + 0.5, 1e-12);
  KROTopCheckJournal check(&journal, result, profile, 0);
  check.AddInputBody(slab.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RevolToASlab,
    ::testing::Values(SlabCase{"NextFromAHalfTurn", End, NextAlongAxis, KROPI, false, 9.0, -3.0},
                      SlabCase{"LastFromAHalfTurn", End, LastAlongAxis, KROPI, false, 9.0, 3.0},
                      SlabCase{"NextFromAQuarterTurn", End, NextAlongAxis, KROPI / 2.0, false, 9.0, -3.0},
                      SlabCase{"NextFullTurn", End, NextAlongAxis, 2.0 * KROPI, false, 9.0, -3.0},
                      SlabCase{"LastFullTurn", End, LastAlongAxis, 2.0 * KROPI, false, 9.0, 3.0},
                      SlabCase{"ThruFullTurn", End, ThruNextAlongAxis, 2.0 * KROPI, false, 9.0, 3.0},
                      SlabCase{"UntilFullTurn", End, Until, 2.0 * KROPI, false, 9.0, -3.0},
                      SlabCase{"NextAcrossTheAxis", End, NextAlongAxis, 2.0 * KROPI, true, 9.0, -3.0},
                      SlabCase{"ThruAcrossTheAxis", End, ThruNextAlongAxis, 2.0 * KROPI, true, 9.0, 3.0},
                      SlabCase{"LastAcrossTheAxis", End, LastAlongAxis, 2.0 * KROPI, true, 27.0, 3.0},
                      SlabCase{"NextBackwards", Start, NextAlongAxis, 2.0 * KROPI, false, 27.0, -3.0},
                      SlabCase{"NextReverted", End, NextAlongAxis, 2.0 * KROPI, false, 27.0, -3.0, 1},
                      SlabCase{"NextBackwardsReverted", Start, NextAlongAxis, KROPI, false, 9.0, -3.0, 1},
                      SlabCase{"LastReverted", End, LastAlongAxis, 2.0 * KROPI, false, 27.0, 3.0, 1},
                      SlabCase{"NextStartingAway", End, NextAlongAxis, KROPI, false, 9.0, -3.0, 0, 0.5, -9.0},
                      SlabCase{"LastStartingAway", End, LastAlongAxis, KROPI, false, 9.0, 3.0, 0, 0.5, -9.0},
                      SlabCase{"UntilStartingAway", End, Until, KROPI, false, 9.0, -3.0, 0, 0.5, -9.0},
                      SlabCase{"NextRevertedStartingAway", End, NextAlongAxis, KROPI, false, 27.0, -3.0, 1, 0.5, 9.0},
                      SlabCase{"NextStartingAQuarterBehind", End, NextAlongAxis, KROPI, false, 18.0, -3.0, 0,
                               -KROPI / 2.0, 0.0},
                      SlabCase{"NextStartingARadianAway", End, NextAlongAxis, KROPI, false, 9.0, -3.0, 0, 1.0, -18.0},
                      SlabCase{"LastStartingARadianAway", End, LastAlongAxis, KROPI, false, 9.0, 3.0, 0, 1.0, -18.0},
                      SlabCase{"NextStartingARadianBehind", End, NextAlongAxis, KROPI, false, 9.0, -3.0, 0, -1.0,
                               18.0}),
    [](const ::testing::TestParamInfo<SlabCase>& info) { return std::string(info.param.name); });

// The ring turned up to the slab above the axis (Next, 9 pi - 3 S), the
// slab (2 x 5 x 5 = 50) also the operand of a boolean that is not
// virtual, combined in the relimitation's cut: the union holds both,
// 9 pi - 3 S + 50; the removal leaves the slab as it was, 50, which
// InvariantResult tells.
TEST_F(RevolTest, NextCombinedWithTheSlab) {
  const auto F = [](double a) { return 0.5 * (std::sqrt(a * a - 1.0) + a * a * std::asin(1.0 / a)); };
  const double ring = 9.0 * KROPI - 3.0 * (F(4.0) - F(2.0));
  for (KROBoolType operation : {KROBoolUnion, KROBoolRemoval}) {
    SCOPED_TRACE(operation == KROBoolUnion ? "union" : "removal");
    kro_test::Solid slab = kro_test::BuildCuboid(factory, KROMathPoint(-1, 0, -1), KROMathPoint(1, 0, -1),
                                                 KROMathPoint(-1, 5, -1), KROMathPoint(-1, 0, 4));
    KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI, &journal);
    revol.SetLimit(End, NextAlongAxis, 0, 0.0, slab.body, nullptr, Single, 0);
    revol.SetBoolean(operation, slab.body);
    revol.Run();
    KROBody* result = revol.GetResult();
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(result->GetNbDomains(), 1);
    const double volume = operation == KROBoolUnion ? ring + 50.0 : 50.0;
    KRODynMassProperties3DPLX mass(result, 1e-9), kept(slab.body, 1e-9);
    EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
    EXPECT_NEAR(kept.GetVolume(), 50.0, 50.0 * 1e-7);
    EXPECT_EQ(revol.InvariantResult(), operation == KROBoolRemoval ? 1 : 0);
    // The result holds the slab's unchanged cells, copied into it: it
    // stays whole when the slab goes.
    KROTopCheckJournal check(&journal, result, profile, 0);
    check.AddInputBody(slab.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
    KROTopologicalOperator(factory).RemoveBody(slab.body);
    KROBodyChecker after(result);
    EXPECT_EQ(after.Run(), 0) << after.GetKey();
    KRODynMassProperties3DPLX left(result, 1e-9);
    EXPECT_NEAR(left.GetVolume(), volume, volume * 1e-7);
  }
}

// A turn starting away from its profile in a turned placement: the ring
// and the slab of NextStartingAway carried by the frame at (1, 2, 3) whose
// axes are y, z and x, the turn about its third axis. Same volume,
// 9 pi - 3 S - 9.
TEST_F(RevolTest, StartingAwayInATurnedPlacement) {
  const auto F = [](double a) { return 0.5 * (std::sqrt(a * a - 1.0) + a * a * std::asin(1.0 / a)); };
  const double volume = 9.0 * KROPI - 3.0 * (F(4.0) - F(2.0)) - 9.0;
  const KROMathPoint o(1, 2, 3);
  const KROMathVector e1(0, 1, 0), e2(0, 0, 1), e3(1, 0, 0);
  const auto at = [&](double x, double y, double z) { return o + x * e1 + y * e2 + z * e3; };
  kro_test::Solid slab = kro_test::BuildCuboid(factory, at(-1, 0, -1), at(1, 0, -1), at(-1, 5, -1), at(-1, 0, 4));
  KROPlane* plane = factory->CreatePlane(o, e1, e3);
  const KROSurParam corners[4] = {KROSurParam(2, 0), KROSurParam(4, 0), KROSurParam(4, 3), KROSurParam(2, 3)};
  KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(o, e1, e2, e3), 0.5, KROPI, &journal);
  revol.SetLimit(End, NextAlongAxis, 0, 0.0, slab.body, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  ExpectSolid(result, volume);
  EXPECT_EQ(result->GetNbDomains(), 1);
  KROTopCheckJournal check(&journal, result, profile, 0);
  check.AddInputBody(slab.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

// Limits on both sides of the profile: the full turn is split opposite the
// profile, and each way runs from the profile up to its limit. The plane
// x = 0 for both limits (one skin serves both) leaves the half ring x >= 0,
// 18 pi; Next on the slab |x| <= 1, 0.5 <= y <= 5 (End) and on its mirror
// (Start) leaves the part with x >= 1, 2 * 3 (3 pi - S).
TEST_F(RevolTest, LimitsOnBothSidesOfTheProfile) {
  const auto F = [](double a) { return 0.5 * (std::sqrt(a * a - 1.0) + a * a * std::asin(1.0 / a)); };
  const double strip = F(4.0) - F(2.0);
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  kro_test::Solid above = kro_test::BuildCuboid(factory, KROMathPoint(-1, 0.5, -1), KROMathPoint(1, 0.5, -1),
                                                KROMathPoint(-1, 5, -1), KROMathPoint(-1, 0.5, 4));
  kro_test::Solid below = kro_test::BuildCuboid(factory, KROMathPoint(-1, -5, -1), KROMathPoint(1, -5, -1),
                                                KROMathPoint(-1, -0.5, -1), KROMathPoint(-1, -5, 4));
  for (bool slabs : {false, true}) {
    KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI, &journal);
    if (slabs) {
      revol.SetLimit(End, NextAlongAxis, 0, 0.0, above.body, nullptr, Single, 0);
      revol.SetLimit(Start, NextAlongAxis, 0, 0.0, below.body, nullptr, Single, 0);
    } else {
      revol.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
      revol.SetLimit(Start, Until, 0, 0.0, plane, nullptr, Single, 0);
    }
    revol.Run();
    KROBody* result = revol.GetResult();
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    const double volume = slabs ? 18.0 * KROPI - 6.0 * strip : 18.0 * KROPI;
    KRODynMassProperties3DPLX mass(result, 1e-9);
    EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7) << slabs;
    EXPECT_EQ(result->GetNbDomains(), 1);
    KROTopCheckJournal check(&journal, result, profile, 0);
    check.AddInputBody(above.body, 0);
    check.AddInputBody(below.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "") << slabs;
  }
}

// A body the turn never separates from its profile leaves no choice.
TEST_F(RevolTest, ExtendedTurnRefusals) {
  kro_test::Solid away = kro_test::BuildCuboid(factory, KROMathPoint(20, 20, 0), KROMathPoint(21, 20, 0),
                                               KROMathPoint(20, 21, 0), KROMathPoint(20, 20, 1));
  // A block in the ring's hole, touching none of it.
  kro_test::Solid hole = kro_test::BuildCuboid(factory, KROMathPoint(-1, -1, -1), KROMathPoint(1, -1, -1),
                                               KROMathPoint(-1, 1, -1), KROMathPoint(-1, -1, 5));
  for (const auto& [body, start] : {std::pair(away.body, 0.0), std::pair(hole.body, 0.0), std::pair(away.body, 0.5)}) {
    KRORevol revol(factory, XZRectangle(factory, 2, 0, 4, 3), KROMathAxis(), start, KROPI, nullptr);
    revol.SetLimit(End, NextAlongAxis, 0, 0.0, body, nullptr, Single, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    // Nothing swept is left as a result.
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(Count(body, 2), 6);
  }
  // An Until limit on a second body, which the analysis before the
  // relimitation makes a location: the Next body, never met, still leaves
  // no choice, and the limit keeps its type.
  KRORevol located(factory, XZRectangle(factory, 2, 0, 4, 3), KROMathAxis(), 0.0, KROPI, nullptr);
  located.SetLimit(End, NextAlongAxis, 0, 0.0, away.body, nullptr, Single, 0);
  located.SetLimit(Start, Until, 0, 0.0, hole.body, nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { located.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(located.GetLimit(Start)->GetType(), Until);
}

}  // namespace

// Profile limits Until two bodies, the first also the union's operand (the
// reference), the second a location. The segment x = 3, z in [0,4], closed
// against the axis, is extended past each body's box and 0.2 beyond
// (about z in [-2.2, 6.2]). The location's slab (z in [5,6]) trims off what
// lies beyond it, its limit cell degenerate on the axis (merged into the
// cap) marking that side; the union with B1 ([-5,5]^2 x [-2,-1], 100) takes
// in what crosses it. Volume 9 pi (6 - z0 - 1) + 100 with z0 the extended
// start (9 pi 7.2 + 100 to the box's margin), the whole journal checked.
TEST_F(RevolTest, ProfileLocationTrimsBeyondItsBody) {
  KROPLXJournalList journal;
  LocatedTurn located(factory, &journal);
  const kro_test::Solid& b1 = located.b1;
  const kro_test::Solid& b2 = located.b2;
  KROBody* profile = located.profile;
  KRORevol& revol = located.revol;
  KROBody* result = revol.GetResult();
  // The start reaches 0.2 past B1's box, as the limit-status cases use it.
  const double z0 = BoxCalculation(b1.body).GetLow().GetZ() - 0.2;
  ExpectSolid(result, 9.0 * KROPI * (6.0 - z0 - 1.0) + 100.0);
  EXPECT_EQ(result->GetNbDomains(), 1);
  ExpectSolid(b1.body, 100.0);
  ExpectSolid(b2.body, 144.0);
  EXPECT_EQ(Count(b2.body, 2), 6);
  EXPECT_EQ(revol.GetLimit(EndProfile)->GetType(), Until);
  KROTopCheckJournal check(&journal, result, profile, 0);
  check.AddInputBody(b1.body, 0);
  check.AddInputBody(b2.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

namespace {

// Two rectangles of the xz-plane apart, [2,4] x [0,3] and [6,8] x [0,3],
// each a skin domain of its own, turned from the angle a (0, where the
// profile splits the turn, or 0.5 away from it, where a half-plane does)
// towards the slab x in [-1,1], y in [0,10]: each ring stops at the slab's
// near face x = 1 (Next), its annulus from a to a quarter turn less the
// strip 0 <= x <= 1 under it, times 3.
class RevolutionOfTwoDomains : public OperatorTest, public ::testing::WithParamInterface<double> {};

TEST_P(RevolutionOfTwoDomains, KeepsBoth) {
  const double a = GetParam();
  const auto F = [](double r) { return 0.5 * (std::sqrt(r * r - 1.0) + r * r * std::asin(1.0 / r)); };
  const auto ring = [&](double r1, double r2) {
    return 3.0 * ((KROPI / 2.0 - a) * (r2 * r2 - r1 * r1) / 2.0 - (F(r2) - F(r1)));
  };
  kro_test::Solid slab = kro_test::BuildCuboid(factory, KROMathPoint(-1, 0, -1), KROMathPoint(1, 0, -1),
                                               KROMathPoint(-1, 10, -1), KROMathPoint(-1, 0, 4));
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROBody* profile = RectanglesApart(factory, plane, {{2, 0, 4, 3}, {6, 0, 8, 3}}, "two rectangles apart");
  KRORevol revol(factory, profile, KROMathAxis(), a, KROPI / 2.0, nullptr);
  revol.SetLimit(End, NextAlongAxis, 0, 0.0, slab.body, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  EXPECT_EQ(Defect(result), "");
  const double volume = ring(2.0, 4.0) + ring(6.0, 8.0);
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(result->GetNbDomains(), 2);
}

INSTANTIATE_TEST_SUITE_P(Starts, RevolutionOfTwoDomains, ::testing::Values(0.0, 0.5));

// Trapezoids (0, 0), (R, 0), (r, h), (0, h) of the xz-plane, a triangle
// where R or r is 0, turned about z, in place and turned about (1, 2, 3)
// and moved: frustums and cones with the apex above and below. A full
// turn: volume pi h / 3 (R^2 + R r + r^2), area pi (R^2 + r^2) +
// pi (R + r) sqrt(h^2 + (R - r)^2), centre on the axis h (R^2 + 2 R r +
// 3 r^2) / (4 (R^2 + R r + r^2)) up; a sector of 1.5 rad: that share of the
// volume and of the area, and the two trapezoids.
TEST_F(RevolTest, TrapezoidsTurnIntoConesAndFrustums) {
  struct Row {
    double R, r, h;
  };
  const double pi = KROPI;
  for (const Row& row : {Row{5, 2, 10}, Row{2, 5, 10}, Row{5, 0, 10}, Row{0, 5, 10}, Row{3, 1, 2}})
    for (bool turned : {false, true})
      for (double angle : {2 * pi, 1.5}) {
        SCOPED_TRACE(::testing::Message() << row.R << " " << row.r << " " << row.h << " " << turned << " " << angle);
        const double R = row.R, r = row.r, h = row.h;
        std::vector<KROSurParam> corners{KROSurParam(0, 0)};
        if (R > 0) corners.emplace_back(R, 0);
        if (r > 0) corners.emplace_back(r, h);
        corners.emplace_back(0, h);
        KROPlane* plane = factory->CreatePlane(Placed(KROMathPoint(0, 0, 0), turned),
                                               PlacedVector(KROMathVector(1, 0, 0), turned),
                                               PlacedVector(KROMathVector(0, 0, 1), turned));
        KROBody* profile =
            Checked(KROPolygon(factory, plane, corners.data(), static_cast<int>(corners.size()), nullptr), "trapezoid");
        const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0), turned),
                               KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), turned)),
                               KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)),
                               KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)));
        KRORevol revol(factory, profile, axis, 0.0, angle, nullptr);
        EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "");
        KROBody* result = revol.GetResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Defect(result), "");
        const double q = R * R + R * r + r * r, share = angle / (2 * pi);
        const double volume = share * pi * h * q / 3;
        const double area = share * (pi * (R * R + r * r) + pi * (R + r) * std::hypot(h, R - r)) +
                            (angle < 2 * pi ? h * (R + r) : 0.0);
        KRODynMassProperties3DPLX mass(result, 1e-9);
        double v = 0, a = 0;
        KROMathPoint c;
        ASSERT_NO_THROW(mass.Get(&v, &a, &c, nullptr));
        EXPECT_NEAR(v, volume, volume * 1e-7);
        EXPECT_NEAR(a, area, area * 1e-7);
        if (angle == 2 * pi)
          EXPECT_LT(c.DistanceTo(Placed(KROMathPoint(0, 0, h * (R * R + 2 * R * r + 3 * r * r) / (4 * q)), turned)),
                    1e-7 * h);
      }
}

}  // namespace

namespace {

// A quadrilateral (a, 0), (b, lean (b - a)), (b + lean H, H), (a, H) of the
// xz-plane: its bottom and right sides lean off a plane normal to z and off
// a line along z by less than the angular resolution, yet ends far enough
// apart that the sides sweep cones, not a plane and a cylinder. Turned about
// z by a sector or a full turn, in place and turned about (1, 2, 3) and
// moved: volume and area from Pappus' rules on the profile's shoelace
// moments, to 1e-10.
TEST_F(RevolTest, SidesLeaningByLessThanTheAngularResolutionSweepCones) {
  struct Row {
    double a, b, H, lean;
  };
  const double pi = KROPI;
  // The last row's sides are long enough that a plane and a cylinder miss
  // their ends by more than the length resolution.
  for (const Row& row : {Row{2, 3, 1, 6e-4}, Row{0.5, 1.5, 4, 9e-4}, Row{2, 12, 10, 5e-4}})
    for (bool turned : {false, true})
      for (double angle : {2 * pi, 1.5}) {
        SCOPED_TRACE(::testing::Message() << row.a << " " << row.b << " " << row.H << " " << turned << " " << angle);
        const std::vector<KROSurParam> corners{KROSurParam(row.a, 0), KROSurParam(row.b, row.lean * (row.b - row.a)),
                                               KROSurParam(row.b + row.lean * row.H, row.H),
                                               KROSurParam(row.a, row.H)};
        // The shoelace area and first moment about the axis, and the sides'
        // lengths times their midpoints' distances from it.
        double area2 = 0, moment6 = 0, sides = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
          const KROSurParam& p = corners[i];
          const KROSurParam& q = corners[(i + 1) % corners.size()];
          const double cross = p.GetU() * q.GetV() - q.GetU() * p.GetV();
          area2 += cross;
          moment6 += (p.GetU() + q.GetU()) * cross;
          sides += std::hypot(q.GetU() - p.GetU(), q.GetV() - p.GetV()) * (p.GetU() + q.GetU()) / 2;
        }
        KROPlane* plane = factory->CreatePlane(Placed(KROMathPoint(0, 0, 0), turned),
                                               PlacedVector(KROMathVector(1, 0, 0), turned),
                                               PlacedVector(KROMathVector(0, 0, 1), turned));
        KROBody* profile =
            Checked(KROPolygon(factory, plane, corners.data(), static_cast<int>(corners.size()), nullptr), "leaning");
        const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0), turned),
                               KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), turned)),
                               KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)),
                               KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)));
        KRORevol revol(factory, profile, axis, 0.0, angle, nullptr);
        EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "");
        KROBody* result = revol.GetResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Defect(result), "");
        const double volume = angle * moment6 / 6;
        const double area = angle * sides + (angle < 2 * pi ? area2 : 0.0);
        KRODynMassProperties3DPLX mass(result, 1e-9);
        double v = 0, a = 0;
        ASSERT_NO_THROW(mass.Get(&v, &a, nullptr, nullptr));
        EXPECT_NEAR(v, volume, volume * 1e-10);
        EXPECT_NEAR(a, area, area * 1e-10);
        EXPECT_NEAR(KROBodyChecker::ComputeVolume(result), volume, volume * 1e-10);
      }
}

}  // namespace
