// The thickness operator as users call it: faces given their offsets, one
// run over the body's domains, the result checked by the body checker,
// its journal by the journal checker and its volume against the closed
// form (in place and turned 30° about (1,2,3)/√14 and moved by (7,-4,2));
// the input unchanged and the factory holding its former objects and the
// result once the operator is gone. Bad input leaves no result, the input
// and the factory as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROEdgeCurveTrees.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROCrvParam.h"
#include "KROVertex.h"
#include "KROPCurve.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROShellOperator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROThick.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROhkBallCap.h"
#include "KROhkTestPoints.h"
#include "KROhkUtil.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

KROMathVector Turned(const KROMathVector& v) {
  const KROMathVector k = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  const double a = KROPI / 6;
  return v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1 - std::cos(a)));
}
KROMathPoint Placed(const KROMathPoint& p) {
  const KROMathVector r = Turned(KROMathVector(p.GetX(), p.GetY(), p.GetZ())) + KROMathVector(7, -4, 2);
  return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
}
KROMathPoint InPlace(const KROMathPoint& p) { return p; }
using Place = KROMathPoint (*)(const KROMathPoint&);

KROBody* CuboidAt(KROGeoFactory* f, Place place, const KROMathPoint& low, const KROMathPoint& high) {
  const double x0 = low.GetX(), y0 = low.GetY(), z0 = low.GetZ();
  return kro_test::BuildCuboid(f, place(low), place(KROMathPoint(high.GetX(), y0, z0)),
                               place(KROMathPoint(x0, high.GetY(), z0)), place(KROMathPoint(x0, y0, high.GetZ())))
      .body;
}
KROBody* Box(KROGeoFactory* f) { return CuboidAt(f, InPlace, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
KROBody* TurnedBox(KROGeoFactory* f) { return CuboidAt(f, Placed, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
KROBody* Ball(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10); }
KROBody* TurnedBall(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_test::BuildSphere(f, axis, 10).body;
}
KROBody* Ring(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 2); }
KROBody* TurnedRing(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_test::BuildTorus(f, axis, 10, 2).body;
}
KROBody* Cylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
}

// The cone of apex (0,0,10) over r = 5 on z = 0 (in place or turned) whose
// lateral surface reaches past the apex onto its other nappe as far as the
// model goes (slant up to 1e6), or both ways (its whole limits): the
// normal turns over on the far nappe, and the offset is still the cone's
// own, of height H = 10 + d(1 + sqrt 5) over z = -d, pi H^3 / 12.
template <bool Whole>
KROBody* ConeReachingPastItsApexAt(KROGeoFactory* f, Place place) {
  kro_test::Solid s = kro_test::BuildCone(f, place(KROMathPoint(0, 0, 0)), place(KROMathPoint(0, 0, 10)), 5.0);
  KROSurface* side = s.faces.back()->GetSurface();
  if (Whole) {
    side->SetLimitsToMax();
  } else {
    KROSurLimits current, maximal;
    side->GetLimits(current);
    side->GetMaxLimits(maximal);
    side->SetLimits(KROSurLimits(current.GetUMin(), current.GetUMax(), current.GetVMin(), maximal.GetVMax(), side));
  }
  return s.body;
}
KROBody* ConePastItsApex(KROGeoFactory* f) { return ConeReachingPastItsApexAt<false>(f, InPlace); }
KROBody* TurnedConePastItsApex(KROGeoFactory* f) { return ConeReachingPastItsApexAt<false>(f, Placed); }
KROBody* ConeOfWholeLimits(KROGeoFactory* f) { return ConeReachingPastItsApexAt<true>(f, InPlace); }
double ConeVolume(double d) {
  const double h = 10 + d * (1 + std::sqrt(5.0));
  return KROPI * h * h * h / 12;
}

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetVolume();
}

struct ThickCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d, volume;
  int faces;  // 0: not counted
};

// Every face by d through SetDefaultOffsetValue: the box [0,10]x[0,20]x
// [0,30] by ±2 (11424, 2496, six faces), the ball R = 10 by +2 and -1,
// the ring (10, 2) by +1 and, turned, by -1 (180π², 20π²),
// the cylinder r = 5, h = 10 by ±1 (432π, 128π), in place and turned; the
// cone whose surface reaches past its apex by ±1 (607.079536, 81.015167:
// each face's apex image read on its own nappe, not where the middle of
// the surface's limits lies). The mass properties and the flux of the
// position through the faces give the volume. The journal reports every face of the result from its initial face with
// the offset information 1 and the volume from the input's; the checker
// accepts it. Once the operator goes, the result stays whole, the input
// is unchanged, and removing the result gives the factory back as it was.
class ThickOperator : public ::testing::TestWithParam<ThickCase> {};

TEST_P(ThickOperator, EveryFaceOffset) {
  const ThickCase& c = GetParam();
  FactoryScope f;
  KROBody* input = c.make(f);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const double inputVolume = VolumeOf(input);
  const std::vector<kro_test::EdgeCurveTree> inputCurves = kro_test::EdgeCurveTrees(input);
  std::vector<int> attributes;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) attributes.push_back(cell->GetAttributeStore()->GetCount());
  KROPLXJournalList journal;
  KROBody* result = nullptr;
  {
    KROThick thick(input, &journal);
    EXPECT_EQ(thick.GetNbDomains(), 1);
    EXPECT_EQ(thick.GetBodyDimension(), 3);
    thick.SetDefaultOffsetValue(c.d);
    EXPECT_EQ(thick.GetResult(), nullptr);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key << quiet.out.substr(0, 2000);
    result = thick.GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOn);
    // A second run keeps the result.
    thick.Run();
    EXPECT_EQ(thick.GetResult(), result);
  }
  EXPECT_NO_THROW(result->Check());
  EXPECT_NEAR(VolumeOf(result), c.volume, 1e-6 * c.volume);
  // The flux of the position through the faces encloses the same volume.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(result), c.volume, 1e-6 * c.volume);
  if (c.faces) EXPECT_EQ(kro_fixtures::CellsOf(result, 2).size(), static_cast<size_t>(c.faces));
  int offsetReports = 0;
  for (int i = 1; i <= journal.GetNbChildren(); ++i) {
    const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), KROPLXJournal::Modification);
    if (item->GetInfo() && item->GetInfo()->GetNumber() == 1) ++offsetReports;
  }
  EXPECT_EQ(offsetReports, static_cast<int>(kro_fixtures::CellsOf(result, 2).size()));
  KROTopCheckJournal check(&journal, result, input, 0);
  const kro_fixtures::CaughtError e = CatchError([&] { check.Check(); });
  EXPECT_FALSE(e.raised) << e.key << " " << e.number;
  EXPECT_NEAR(VolumeOf(input), inputVolume, 1e-9 * inputVolume);
  EXPECT_NO_THROW(input->Check());
  std::vector<int> left;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) left.push_back(cell->GetAttributeStore()->GetCount());
  EXPECT_EQ(left, attributes);
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  KROGeometryVector without;
  f.Get()->GetObjects(without);
  EXPECT_EQ(without, before);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ThickOperator,
    ::testing::Values(ThickCase{"BoxOut", Box, 2, 14 * 24 * 34, 6}, ThickCase{"BoxIn", Box, -2, 6 * 16 * 26, 6},
                      ThickCase{"TurnedBoxOut", TurnedBox, 2, 14 * 24 * 34, 6},
                      ThickCase{"TurnedBoxIn", TurnedBox, -2, 6 * 16 * 26, 6},
                      ThickCase{"BallOut", Ball, 2, 2304 * KROPI, 0},
                      ThickCase{"TurnedBallIn", TurnedBall, -1, 4 * KROPI * 729 / 3, 0},
                      ThickCase{"RingOut", Ring, 1, 180 * KROPI * KROPI, 0},
                      ThickCase{"TurnedRingIn", TurnedRing, -1, 20 * KROPI * KROPI, 0},
                      ThickCase{"CylinderOut", Cylinder, 1, 432 * KROPI, 0},
                      ThickCase{"CylinderIn", Cylinder, -1, 128 * KROPI, 0},
                      ThickCase{"ConePastItsApexOut", ConePastItsApex, 1, ConeVolume(1), 0},
                      ThickCase{"ConePastItsApexIn", ConePastItsApex, -1, ConeVolume(-1), 0},
                      ThickCase{"TurnedConePastItsApexOut", TurnedConePastItsApex, 1, ConeVolume(1), 0},
                      ThickCase{"TurnedConePastItsApexIn", TurnedConePastItsApex, -1, ConeVolume(-1), 0},
                      ThickCase{"ConeOfWholeLimitsOut", ConeOfWholeLimits, 1, ConeVolume(1), 0}),
    [](const ::testing::TestParamInfo<ThickCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The box [0,10]x[0,20]x[0,30] (in place or turned), its face x = 0, its
// top z = 30; the cylinder r = 5, h = 10 about z and its caps.
KROFace* BoxFace(KROBody* box, Place place, int axis, double value) {
  // The face whose centre lies where the placement takes the untouched
  // box's face centre.
  const double centre[3] = {5, 10, 15};
  double c[3] = {centre[0], centre[1], centre[2]};
  c[axis] = value;
  const KROMathPoint target = place(KROMathPoint(c[0], c[1], c[2]));
  for (KROFace* face : kro_fixtures::FacesOf(box)) {
    KROMathBox b;
    face->GetBoundingBox(b);
    const KROMathPoint m((b.GetMin(0) + b.GetMax(0)) / 2, (b.GetMin(1) + b.GetMax(1)) / 2,
                         (b.GetMin(2) + b.GetMax(2)) / 2);
    if ((m - target).Norm() < 1e-6) return face;
  }
  return nullptr;
}

struct ShellCase {
  const char* name;
  Place place;
  // 0 the box, 1 the cylinder, 2 the cone of apex (0,0,10) over r = 5,
  // 3 the ball R = 10, 4 the ring R = 10, r = 2, 5 the ball's cap above
  // z = 6.
  int solid;
  double internal, external;
  // Openings: the box's top, the cylinder's top (1) or both caps (2), the
  // cone's base, the cap's disk.
  int openings;
  double volume;
  int faces, shells;
  // The box's face x = 0 at -2 on the internal side.
  bool special = false;
};

// The box hollowed between its internal and external offsets, open at its
// top: internal -1, 6000 - 8·18·29 = 1824 (the rim with its hole: 11
// faces); internal 0, external +1, 12·22·31 - 6000 = 2184; -1 and +1,
// 4008; closed at -1, 1968 in two shells (the outer one and the cavity's);
// the face x = 0 at -2, 6000 - 7·18·29 = 2346; in place and turned. The
// cylinder r = 5, h = 10 by -1, open at its top, 250π - 144π = 106π, at
// both caps 250π - 160π = 90π. The cone of apex (0,0,10) over r = 5 by -1
// with its base open: 250π/3 - π(10 - √5)³/12 = 139.277466. The ball
// R = 10, closed, by -1: 4π(10³ - 9³)/3 in two shells; by +1, 4π(11³ -
// 10³)/3; by -1 and +1, 4π(11³ - 9³)/3. The ring R = 10, r = 2 by -0.5:
// 2π²·10·(2² - 1.5²) = 35π² in two shells. The ball's cap above z = 6 by -1
// open at its disk: the caps of heights 4 and 3, π(16·26 - 9·24)/3 =
// 200π/3. The results pass the body checker; the
// journal reports the offset faces as creations with the information of
// their side (1 internal, 2 external) and the checker accepts it; the
// input is unchanged (its edges' curves too) and, the operator gone, removing the result gives the
// factory back as it was (the offset bodies went after the difference).
class ShellOperator : public ::testing::TestWithParam<ShellCase> {};
// The cone hollowed by -1 with its base open: its volume less the cone of
// height 10 - √5 over the plane z = 1 inside it.
double ConeShell() {
  const double h = 10 - std::sqrt(5.0);
  return 250 * KROPI / 3 - KROPI * h * h * h / 12;
}

TEST_P(ShellOperator, HollowsTheSolid) {
  const ShellCase& c = GetParam();
  FactoryScope f;
  const KROMathAxis frame(c.place(KROMathPoint(0, 0, 0)), c.place(KROMathPoint(1, 0, 0)) - c.place(KROMathPoint(0, 0, 0)),
                          c.place(KROMathPoint(0, 1, 0)) - c.place(KROMathPoint(0, 0, 0)),
                          c.place(KROMathPoint(0, 0, 1)) - c.place(KROMathPoint(0, 0, 0)));
  KROBody* input = nullptr;
  switch (c.solid) {
    case 0:
      input = CuboidAt(f, c.place, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
      break;
    case 1:
      input = kro_fixtures::MakeCylinder(f, c.place(KROMathPoint(0, 0, 0)), c.place(KROMathPoint(0, 0, 10)), 5.0);
      break;
    case 2:
      input = kro_test::BuildCone(f, c.place(KROMathPoint(0, 0, 0)), c.place(KROMathPoint(0, 0, 10)), 5.0).body;
      break;
    case 3:
      input = kro_test::BuildSphere(f, frame, 10).body;
      break;
    case 4:
      input = KROSolidTorus(f, frame, c.place(KROMathPoint(10, 0, 0)), c.place(KROMathPoint(12, 0, 0))).GetResult();
      break;
    default:
      input = kro_fixtures::BallCap(f, 10.0, 6.0, frame);
  }
  ASSERT_NE(input, nullptr);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const double inputVolume = VolumeOf(input);
  const std::vector<kro_test::EdgeCurveTree> inputCurves = kro_test::EdgeCurveTrees(input);
  KROListPtrKROFace openings;
  if (c.solid == 5) {
    for (KROFace* face : kro_fixtures::FacesOf(input))
      if (face->GetSurface()->IsATypeOf(KROTypePlane)) openings.Append(face);
    ASSERT_EQ(openings.Size(), c.openings);
  } else if (c.solid) {
    for (KROFace* face : kro_fixtures::FacesOf(input)) {
      KROMathBox b;
      face->GetBoundingBox(b);
      KROMathPoint m((b.GetMin(0) + b.GetMax(0)) / 2, (b.GetMin(1) + b.GetMax(1)) / 2,
                     (b.GetMin(2) + b.GetMax(2)) / 2);
      const bool top = c.solid == 1 && (m - c.place(KROMathPoint(0, 0, 10))).Norm() < 1e-6;
      const bool base = (c.openings == 2 || c.solid == 2) && (m - c.place(KROMathPoint(0, 0, 0))).Norm() < 1e-6;
      if (top || base)
        openings.Append(face);
    }
    ASSERT_EQ(openings.Size(), c.openings);
  } else if (c.openings) {
    openings.Append(BoxFace(input, c.place, 2, 30));
    ASSERT_NE(openings[1], nullptr);
  }
  KROPLXJournalList journal;
  KROBody* result = nullptr;
  {
    KROShellOperator shell(input, c.internal, c.external, &journal);
    if (openings.Size()) shell.AppendOpening(openings);
    if (c.special) {
      KROListPtrKROFace group;
      group.Append(BoxFace(input, c.place, 0, 0));
      shell.AppendSpecialOffset(group, -2, 0);
    }
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { shell.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key << quiet.out.substr(0, 2000);
    result = shell.GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shell.GetInitialBody(), input);
  }
  EXPECT_NO_THROW(result->Check());
  EXPECT_NEAR(VolumeOf(result), c.volume, 1e-6 * c.volume);
  if (c.faces) EXPECT_EQ(kro_fixtures::CellsOf(result, 2).size(), static_cast<size_t>(c.faces));
  if (!c.solid && c.openings && c.internal < 0 && c.external == 0) {
    EXPECT_EQ(kro_fixtures::CellsOf(result, 1).size(), 24u);
    EXPECT_EQ(kro_fixtures::CellsOf(result, 0).size(), 16u);
  }
  std::vector<KROCell*> volumes = kro_fixtures::CellsOf(result, 3);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0]->GetNbDomains(), c.shells);
  int created[3] = {0, 0, 0};
  for (int i = 1; i <= journal.GetNbChildren(); ++i) {
    const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    if (item && item->GetType() == KROPLXJournal::Creation && item->GetInfo())
      ++created[std::min(2, std::max(0, item->GetInfo()->GetNumber()))];
  }
  EXPECT_EQ(created[1] > 0, c.internal != 0);
  EXPECT_EQ(created[2] > 0, c.external != 0);
  KROTopCheckJournal check(&journal, result, input, 0);
  const kro_fixtures::CaughtError e = CatchError([&] { check.Check(); });
  EXPECT_FALSE(e.raised) << e.key << " " << e.number;
  EXPECT_NEAR(VolumeOf(input), inputVolume, 1e-9 * inputVolume);
  EXPECT_NO_THROW(input->Check());
  // The difference's face merge gives the result's uses of the input's
  // edges pcurves of their own: no curve joins the input's edge curves.
  EXPECT_TRUE(kro_test::EdgeCurveTrees(input) == inputCurves);
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  EXPECT_TRUE(kro_test::EdgeCurveTrees(input) == inputCurves);
  KROGeometryVector without;
  f.Get()->GetObjects(without);
  for (KROGeometry* g : without)
    if (std::find(before.begin(), before.end(), g) == before.end())
      ADD_FAILURE() << "left type " << g->GetTypeCode() << " tag " << g->GetPersistentTag();
  EXPECT_EQ(without.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ShellOperator,
    ::testing::Values(ShellCase{"TopOpenIn", InPlace, 0, -1, 0, 1, 1824, 11, 1},
                      ShellCase{"TurnedTopOpenIn", Placed, 0, -1, 0, 1, 1824, 11, 1},
                      ShellCase{"TopOpenOut", InPlace, 0, 0, 1, 1, 2184, 11, 1},
                      ShellCase{"TopOpenBothSides", InPlace, 0, -1, 1, 1, 4008, 11, 1},
                      ShellCase{"TurnedTopOpenBothSides", Placed, 0, -1, 1, 1, 4008, 11, 1},
                      ShellCase{"Closed", InPlace, 0, -1, 0, 0, 1968, 12, 2},
                      ShellCase{"TopOpenFaceByTwo", InPlace, 0, -1, 0, 1, 2346, 11, 1, true},
                      ShellCase{"CylinderTopOpen", InPlace, 1, -1, 0, 1, 106 * KROPI, 0, 1},
                      ShellCase{"CylinderCapsOpen", InPlace, 1, -1, 0, 2, 90 * KROPI, 0, 1},
                      ShellCase{"TurnedCylinderTopOpen", Placed, 1, -1, 0, 1, 106 * KROPI, 0, 1},
                      ShellCase{"ConeBaseOpen", InPlace, 2, -1, 0, 1, ConeShell(), 0, 1},
                      ShellCase{"BallIn", InPlace, 3, -1, 0, 0, 4 * KROPI * 271 / 3, 0, 2},
                      ShellCase{"TurnedBallIn", Placed, 3, -1, 0, 0, 4 * KROPI * 271 / 3, 0, 2},
                      ShellCase{"BallOut", InPlace, 3, 0, 1, 0, 4 * KROPI * 331 / 3, 0, 2},
                      ShellCase{"BallBothSides", InPlace, 3, -1, 1, 0, 4 * KROPI * 602 / 3, 0, 2},
                      ShellCase{"RingIn", InPlace, 4, -0.5, 0, 0, 35 * KROPI * KROPI, 0, 2},
                      ShellCase{"TurnedRingIn", Placed, 4, -0.5, 0, 0, 35 * KROPI * KROPI, 0, 2},
                      ShellCase{"BallCapDiskOpen", InPlace, 5, -1, 0, 1, 200 * KROPI / 3, 0, 1},
                      ShellCase{"TurnedBallCapDiskOpen", Placed, 5, -1, 0, 1, 200 * KROPI / 3, 0, 1}),
    [](const ::testing::TestParamInfo<ShellCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The attribute counts of every cell of a body.
std::vector<int> AttributeCounts(KROBody* body) {
  std::vector<int> counts;
  for (KROCell* cell : kro_fixtures::CellsOf(body, -1)) counts.push_back(cell->GetAttributeStore()->GetCount());
  return counts;
}

// A cylinder offset outward and back: every face by +d gives the cylinder
// of radius r + d and length L + 2d (the rims are sharp, the offset cap
// planes meet the offset side), π(r + d)²(L + 2d); every face of that by
// -d gives π r² L again, by -d/2 the cylinder in between, and by +d again
// the cylinder the input gives by +2d at once, π(r + 2d)²(L + 4d) (the cap
// planes of the first result are limited to their disks, which the second
// offset outgrows: the points run on them up to their maximal limits). The first
// result's side is two faces of one offset surface, each over half its
// period, meeting on its closing line: the second run's offset of it is
// sized over both faces and the points on that line get their twin on
// each closing border. The cylinder in place, along x, and the invariant
// harness's turned cylinders of seeds 3, 5 and 7 (seed 3 once answered
// 39.66 for 118.97, seeds 5 and 7 bodies of no volume; later every one
// was refused).
struct RoundTripCase {
  const char* name;
  KROMathPoint base, top;
  double r, d;
};
class ThickRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ThickRoundTrip, OutAndBack) {
  const RoundTripCase& c = GetParam();
  FactoryScope f;
  KROBody* input = kro_test::BuildCylinder(f, c.base, c.top, c.r).body;
  const double length = (c.top - c.base).Norm();
  const double out = KROPI * (c.r + c.d) * (c.r + c.d) * (length + 2 * c.d);
  KROBody* grown = nullptr;
  {
    KROThick thick(input);
    thick.SetDefaultOffsetValue(c.d);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key;
    grown = thick.GetResult();
  }
  ASSERT_NE(grown, nullptr);
  EXPECT_NO_THROW(grown->Check());
  EXPECT_NEAR(VolumeOf(grown), out, 1e-6 * out);
  // The grown body by +d, by -d (the way back) and by -d/2: the cylinder
  // of radius r + d + k d and length L + 2d + 2k d.
  double twice = 0;
  for (const double k : {1.0, -1.0, -0.5}) {
    SCOPED_TRACE(k);
    const double radius = c.r + c.d + k * c.d, along = length + 2 * c.d + 2 * k * c.d;
    const double volume = KROPI * radius * radius * along;
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    KROBody* again = nullptr;
    {
      KROThick thick(grown);
      thick.SetDefaultOffsetValue(k * c.d);
      CapturedStreams quiet;
      const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
      quiet.End();
      ASSERT_EQ(e.number, -1) << e.key << quiet.err.substr(0, 2000);
      again = thick.GetResult();
    }
    ASSERT_NE(again, nullptr);
    EXPECT_NO_THROW(again->Check());
    EXPECT_NEAR(VolumeOf(again), volume, 1e-6 * volume);
    EXPECT_EQ(kro_fixtures::CellsOf(again, 2).size(), kro_fixtures::CellsOf(grown, 2).size());
    if (k > 0) twice = VolumeOf(again);
    // The grown body stays as it was; the result gone, so is all the run
    // made.
    EXPECT_NEAR(VolumeOf(grown), out, 1e-6 * out);
    EXPECT_NO_THROW(grown->Check());
    static_cast<KROGeoFactory*>(f)->Remove(again, 0);
    KROGeometryVector after;
    f.Get()->GetObjects(after);
    EXPECT_EQ(after, before);
  }
  // The input by +2d at once: the body +d twice gave.
  const double radius = c.r + 2 * c.d, along = length + 4 * c.d;
  KROBody* once = nullptr;
  {
    KROThick thick(input);
    thick.SetDefaultOffsetValue(2 * c.d);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key;
    once = thick.GetResult();
  }
  ASSERT_NE(once, nullptr);
  EXPECT_NO_THROW(once->Check());
  EXPECT_NEAR(VolumeOf(once), KROPI * radius * radius * along, 1e-6 * twice);
  EXPECT_NEAR(VolumeOf(once), twice, 1e-6 * twice);
  EXPECT_EQ(kro_fixtures::CellsOf(once, 2).size(), kro_fixtures::CellsOf(input, 2).size());
}

// The offset cylinder's rims are exact circles of its offset cap planes,
// some running against their edges (the intersection's sense): the vertex
// of each edge read on each face it bounds is the vertex, whichever end
// the pcurve starts at. The second run's homotopy starts there (it took a
// rim's far end for its vertex and found no start, 14 at point 6206).
TEST(ThickRoundTrip, RimVerticesOnReversedPCircles) {
  FactoryScope f;
  KROBody* input = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5).body;
  KROBody* grown = nullptr;
  {
    KROThick thick(input);
    thick.SetDefaultOffsetValue(1);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key;
    grown = thick.GetResult();
  }
  ASSERT_NE(grown, nullptr);
  int circles = 0, against = 0;
  for (KROCell* c : kro_fixtures::CellsOf(grown, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    KROListPtrKROCell faces;
    e->GetBnddFaces(grown, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      for (const int16_t side : {int16_t{1}, int16_t{-1}}) {
        int16_t o = 0;
        KROPCurve* pc = e->GetGeometryOnFace(face, side, &o);
        if (!pc || (e->GetSideOnFace(face) != 2 && e->GetSideOnFace(face) != side)) continue;
        if (pc->IsATypeOf(KROTypePCircle)) {
          ++circles;
          if (o < 0) ++against;
        }
        for (KROVertex* v : {s, t}) {
          KROPCurve* p = nullptr;
          KROCrvParam param;
          KROhkUtil::GetVtxGeomOnEdgAndFace(v, 0, e, side, face, &p, param);
          ASSERT_EQ(p, pc);
          EXPECT_LT(p->EvalPoint(param).DistanceTo(kro_fixtures::VertexPoint(v)), 1e-9) << e->GetPersistentTag();
        }
      }
    }
  }
  EXPECT_EQ(circles, 4);
  EXPECT_GT(against, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cylinders, ThickRoundTrip,
    ::testing::Values(
        RoundTripCase{"InPlace", KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5, 1},
        RoundTripCase{"AlongX", KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), 2, 0.35},
        RoundTripCase{"Seed3", KROMathPoint(3.15847403100663, 2.7139251330992717, -1.8206236787180368),
                      KROMathPoint(-3.15847403100663, -2.7139251330992717, 1.8206236787180368), 2.0410977719537122,
                      0.3513593939358629},
        // The harness's seed 3 to its last digit: a few units in the last
        // place from the row above, it came back as a body the checker
        // accepts, 39.656 by its flux and 19.091 by the mass properties.
        RoundTripCase{"Seed3Exact", KROMathPoint(3.1584740310066306, 2.7139251330992722, -1.820623678718037),
                      KROMathPoint(-3.1584740310066306, -2.7139251330992722, 1.820623678718037), 2.0410977719537122,
                      0.35135939393586291},
        RoundTripCase{"Seed5", KROMathPoint(-0.3297377218670945, -3.0231482007180683, -1.7774704851836232),
                      KROMathPoint(0.3297377218670945, 3.0231482007180683, 1.7774704851836232), 1.9699003042560554,
                      0.9891726428948895},
        RoundTripCase{"Seed7", KROMathPoint(-0.6253266353450346, 0.4497757629815592, 2.8970726721328366),
                      KROMathPoint(0.6253266353450346, -0.4497757629815592, -2.8970726721328366), 2.6311047375286707,
                      0.6009647531671551}),
    [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// Two cubes of side 10 in one body (two lumps), the second from x = x0,
// each face by +2: 13 apart, their offsets overlap and unite into one lump
// of 27·14·14 = 5292; 30 apart, two lumps of 14³, 5488. The volumes
// before the run stay, as does the input.
TEST(ThickOperator, SeveralDomainsUnited) {
  struct Case {
    double x0, volume;
    int lumps;
  } cases[] = {{13, 27 * 14 * 14, 1}, {30, 2 * 14 * 14 * 14, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    FactoryScope f;
    KROBody* a = CuboidAt(f, InPlace, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* b = CuboidAt(f, InPlace, KROMathPoint(c.x0, 0, 0), KROMathPoint(c.x0 + 10, 10, 10));
    KROBody* input = nullptr;
    {
      CapturedStreams quiet;
      KROTopologicalOperator op(f);
      input = op.Union(a, b);
    }
    ASSERT_EQ(input->GetNbDomains(), 2);
    KROBody* result = nullptr;
    KROPLXJournalList journal;
    {
      KROThick thick(input, &journal);
      EXPECT_EQ(thick.GetNbDomains(), 2);
      thick.SetDefaultOffsetValue(2);
      CapturedStreams quiet;
      const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
      quiet.End();
      ASSERT_EQ(e.number, -1) << e.key;
      result = thick.GetResult();
    }
    ASSERT_NE(result, nullptr);
    EXPECT_NO_THROW(result->Check());
    EXPECT_EQ(result->GetNbDomains(), c.lumps);
    EXPECT_NEAR(VolumeOf(result), c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(VolumeOf(input), 2000, 1e-9 * 2000);
    // The journal passes the journal checker, the cubes apart as united
    // (the union's reports about the domains' bodies follow the reports
    // that made their cells).
    KROTopCheckJournal check(&journal, result, input, 0);
    const kro_fixtures::CaughtError j = CatchError([&] { check.Check(); });
    EXPECT_FALSE(j.raised) << j.key << " " << j.number;
  }
}

// Two lumps, a cube of 10 and one of 2, every face by -1.5: the first
// domain is offset, the second's walls collide (22). The failure leaves
// the journal as it was (the first domain's reports go with what they
// named), the factory holding its former objects.
TEST(ThickOperator, ALaterDomainFailingLeavesTheJournalAsItWas) {
  FactoryScope f;
  KROBody* a = CuboidAt(f, InPlace, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = CuboidAt(f, InPlace, KROMathPoint(30, 0, 0), KROMathPoint(32, 2, 2));
  KROBody* input = nullptr;
  {
    CapturedStreams quiet;
    KROTopologicalOperator op(f);
    input = op.Union(a, b);
  }
  ASSERT_EQ(input->GetNbDomains(), 2);
  KROPLXJournalList journal;
  KROListPtrKROGeometry none;
  journal.ReportCreation(none, input);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  {
    KROThick thick(input, &journal);
    thick.SetDefaultOffsetValue(-1.5);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    EXPECT_EQ(e.number, 22) << e.key;
    EXPECT_EQ(thick.GetResult(), nullptr);
  }
  EXPECT_EQ(journal.GetNbChildren(), 1);
  KROGeometryVector after;
  f.Get()->GetObjects(after);
  EXPECT_EQ(after, before);
  EXPECT_NEAR(VolumeOf(input), 1008, 1e-9 * 1008);
}

// Offsets given face by face: the box's top alone by +2 (10·20·32 = 6400),
// in place and turned; the faces x = 10, y = 20, z = 30 by 1, 2, 3 given
// as one list each (11·22·33 = 7986). Every face of the result is
// reported from its initial face (the faces that did not move too, rebuilt
// on their planes), none deleted; the journal checker accepts the journal.
TEST(ThickOperator, FacesGivenOneByOne) {
  struct Case {
    const char* name;
    Place place;
    int which;  // 0: top alone, 1: three faces by 1, 2, 3
    double volume;
  } cases[] = {{"top", InPlace, 0, 6400}, {"turned top", Placed, 0, 6400}, {"by axis", InPlace, 1, 7986}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* input = CuboidAt(f, c.place, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
    KROPLXJournalList journal;
    KROThick thick(input, &journal);
    if (c.which == 0) {
      thick.Append(BoxFace(input, c.place, 2, 30), 2);
    } else {
      const double at[3] = {10, 20, 30};
      for (int k = 0; k < 3; ++k) {
        KROListPtrKROFace faces;
        faces.Append(BoxFace(input, c.place, k, at[k]));
        thick.Append(faces, k + 1);
      }
    }
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key;
    ASSERT_NE(thick.GetResult(), nullptr);
    EXPECT_NO_THROW(thick.GetResult()->Check());
    EXPECT_NEAR(VolumeOf(thick.GetResult()), c.volume, 1e-6 * c.volume);
    int reports = 0;
    for (int i = 1; i <= journal.GetNbChildren(); ++i) {
      const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
      ASSERT_NE(item, nullptr);
      EXPECT_NE(item->GetType(), KROPLXJournal::Deletion);
      if (item->GetType() == KROPLXJournal::Modification && item->GetNewObjects().Size() == 1 &&
          static_cast<KROGeometry*>(item->GetNewObjects()[1])->IsATypeOf(KROTypeFace))
        ++reports;
    }
    EXPECT_EQ(reports, 6);
    KROTopCheckJournal check(&journal, thick.GetResult(), input, 0);
    const kro_fixtures::CaughtError j = CatchError([&] { check.Check(); });
    EXPECT_FALSE(j.raised) << j.key << " " << j.number;
  }
}

struct BadCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  // What the caller does with the operator (its constructor when null).
  void (*call)(KROGeoFactory*, KROBody*);
  int number;
  const char* key;
};

// Bad input and runs that fail: the error class and message, no result,
// the input unchanged (volume, checker, attributes) and, the operator
// gone, the factory holding exactly its former objects.
class ThickBadInput : public ::testing::TestWithParam<BadCase> {};
// Another body of the factory, made before the case.
KROBody* gOther = nullptr;

TEST_P(ThickBadInput, RefusedLeavingNothing) {
  const BadCase& c = GetParam();
  FactoryScope f;
  KROBody* input = c.make ? c.make(f) : nullptr;
  gOther = Ball(f);
  const std::vector<int> attributes = input ? AttributeCounts(input) : std::vector<int>();
  const double volume = input && input->GetNbDomains() && input->GetDomain(1)->GetLowDimension() == 3
                            ? VolumeOf(input)
                            : 0.0;
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  CapturedStreams quiet;
  const kro_fixtures::CaughtError e = CatchError([&] { c.call(f, input); });
  quiet.End();
  EXPECT_EQ(e.number, c.number) << e.key;
  EXPECT_EQ(e.key, c.key);
  // Past a limit, the error output names the surface.
  if (c.number == 15) EXPECT_NE(quiet.err.find("Local or Global Offset failed for Surface "), std::string::npos);
  if (input) {
    EXPECT_NO_THROW(input->Check());
    EXPECT_EQ(AttributeCounts(input), attributes);
    if (volume > 0) EXPECT_NEAR(VolumeOf(input), volume, 1e-9 * volume);
  }
  KROGeometryVector after;
  f.Get()->GetObjects(after);
  EXPECT_EQ(after, before);
}

// Runs the operator on the body with every face by d; a result is a
// failure of the case.
template <int D>
void ThickBy(KROGeoFactory*, KROBody* body) {
  KROThick thick(body);
  thick.SetDefaultOffsetValue(D);
  thick.Run();
  EXPECT_EQ(thick.GetResult(), nullptr);
}
template <int In, int Out>
void ShellBy(KROGeoFactory*, KROBody* body) {
  KROShellOperator shell(body, In, Out);
  shell.Run();
}
// Every face by 1 but the first, by 0.5, propagation off; a result is a
// failure of the case.
void OneFaceApart(KROGeoFactory*, KROBody* body) {
  KROThick thick(body);
  thick.SetPropagationOff();
  thick.SetDefaultOffsetValue(1);
  thick.Append(kro_fixtures::FacesOf(body)[0], 0.5);
  thick.Run();
  EXPECT_EQ(thick.GetResult(), nullptr);
}
KROBody* Wire(KROGeoFactory* f) {
  return kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThickBadInput,
    ::testing::Values(
        BadCase{"NoBody", nullptr, [](KROGeoFactory*, KROBody*) { KROThick thick(nullptr); }, 13, "TopOpIntShell"},
        BadCase{"WireBody", Wire, [](KROGeoFactory*, KROBody* b) { KROThick thick(b); }, 9,
                "TopOpInInvalidShellOperand"},
        // A face of another body in a list: refused before any face of the
        // list gets its value.
        BadCase{"FaceOfAnotherBody", Box,
                [](KROGeoFactory*, KROBody* b) {
                  KROThick thick(b);
                  KROListPtrKROFace faces;
                  faces.Append(kro_fixtures::FacesOf(b)[0]);
                  faces.Append(kro_fixtures::FacesOf(gOther)[0]);
                  thick.Append(faces, 2);
                },
                13, "TopOpIntShell"},
        BadCase{"OneFaceOfAnotherBody", Box,
                [](KROGeoFactory*, KROBody* b) {
                  KROThick thick(b);
                  thick.Append(kro_fixtures::FacesOf(gOther)[0], 2);
                },
                13, "TopOpIntShell"},
        // Nothing to offset: no face moves, no volume rep is kept.
        BadCase{"NothingToOffset", Box, ThickBy<0>, 22, "TopOpIntShellCurrentVersion"},
        // The box's walls collide (10 wide, each side by -6): no result.
        BadCase{"BoxTooThin", Box, ThickBy<-6>, 22, "TopOpIntShellCurrentVersion"},
        // Past a curvature limit: the ball R = 10 by -12, the cylinder
        // r = 5 by -6, the torus (10, 2) by -3.
        BadCase{"BallPastItsCentre", Ball, ThickBy<-12>, 15, "TopOpInOffsetValue"},
        BadCase{"CylinderPastItsAxis", Cylinder, ThickBy<-6>, 15, "TopOpInOffsetValue"},
        BadCase{"TorusPastItsCircle", Ring, ThickBy<-3>, 15, "TopOpInOffsetValue"},
        // The cylinder's lateral halves at 1 and 2 (propagation off, so
        // that the smooth edges between them keep two values): no pocket
        // border joins two non-null offsets; the district refuses it.
        BadCase{"CylinderHalvesApart", Cylinder,
                [](KROGeoFactory*, KROBody* b) {
                  KROThick thick(b);
                  thick.SetPropagationOff();
                  thick.SetDefaultOffsetValue(1);
                  for (KROFace* face : kro_fixtures::FacesOf(b))
                    if (face->GetSurface()->IsATypeOf(KROTypeCylinder)) {
                      thick.Append(face, 2);
                      break;
                    }
                  thick.Run();
                  EXPECT_EQ(thick.GetResult(), nullptr);
                },
                13, "TopOpIntShell"},
        // The same on the ball's and the ring's quarters: one at 0.5, the
        // others at 1.
        BadCase{"BallQuarterApart", Ball, OneFaceApart, 13, "TopOpIntShell"},
        BadCase{"RingQuarterApart", Ring, OneFaceApart, 13, "TopOpIntShell"},
        BadCase{"ShellSameOffsets", Box, ShellBy<-1, -1>, 13, "TopOpIntShell"},
        BadCase{"ShellInverted", Box, ShellBy<1, -1>, 13, "TopOpIntShell"},
        BadCase{"ShellSetterInverted", Box,
                [](KROGeoFactory*, KROBody* b) {
                  KROShellOperator shell(b, -1, 0);
                  EXPECT_EQ(CatchError([&] { shell.SetExternalDefaultOffset(-1); }).number, 13);
                  shell.SetInternalDefaultOffset(0);
                },
                13, "TopOpIntShell"},
        // The ball's sphere face as the only opening covers the body.
        BadCase{"ShellOpenEverywhere", Ball,
                [](KROGeoFactory*, KROBody* b) {
                  KROShellOperator shell(b, -1, 0);
                  KROListPtrKROFace faces;
                  faces.Append(kro_fixtures::FacesOf(b)[0]);
                  shell.AppendOpening(faces);
                  shell.Run();
                },
                49, "TopOpInShellEmptyResultDueToOpenings"},
        BadCase{"ShellOpeningOfAnotherBody", Box,
                [](KROGeoFactory*, KROBody* b) {
                  KROShellOperator shell(b, -1, 0);
                  KROListPtrKROFace faces;
                  faces.Append(kro_fixtures::FacesOf(gOther)[0]);
                  shell.AppendOpening(faces);
                  shell.Run();
                },
                13, "TopOpIntShell"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// A failed run takes the run context with it: the calls that need it are
// refused (internal error 13), and a second Run too; the sharp-border mode
// is taken before a run.
TEST(ThickOperator, AfterAFailedRunTheContextIsGone) {
  FactoryScope f;
  KROBody* input = CuboidAt(f, InPlace, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROThick thick(input);
  EXPECT_NO_THROW(thick.SetSharpBorderMode(1));
  thick.SetDefaultOffsetValue(-6);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { thick.Run(); }).number, 22);
  EXPECT_EQ(thick.GetResult(), nullptr);
  for (const kro_fixtures::CaughtError& e :
       {CatchError([&] { thick.SetSharpBorderMode(0); }), CatchError([&] { thick.SetDefaultOffsetValue(1); }),
        CatchError([&] { thick.Run(); })}) {
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(e.key, "TopOpIntShell");
  }
  quiet.End();
  EXPECT_NE(quiet.out.find("BFTIER 911"), std::string::npos);
}

// Nothing to compute is no error: offsets apart by more than KROEpsg but
// neither above it, leave the result null.
TEST(ShellOperator, NothingToComputeIsNoError) {
  FactoryScope f;
  KROBody* input = CuboidAt(f, InPlace, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROShellOperator shell(input, -0.6 * KROEpsg, 0.6 * KROEpsg);
  EXPECT_NO_THROW(shell.Run());
  EXPECT_EQ(shell.GetResult(), nullptr);
}

}  // namespace
