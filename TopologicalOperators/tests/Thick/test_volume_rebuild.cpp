// The volume rebuild of whole runs through the domain driver: the face
// reps cut space into volume reps (the 3D disconnect), which are selected
// and instantiated into the run's result body, checked against the closed
// forms of the offset solids (box, ball, in place and turned 30° about
// (1,2,3)/√14 and moved by (7,-4,2)). The selection's steps on volume reps
// of real runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLumpNonIso.h"
#include "KROManThick.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"
#include "KROMathBox.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkBallCap.h"
#include "KROhkCutBall.h"
#include "KROhkFaceRep.h"
#include "KROhkHoledBox.h"
#include "KROhkShellRep.h"
#include "KROhkSwallowTest.h"
#include "KROhkHoledBox.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVolRep.h"
#include "KROhkVertexRep.h"
#include "KROhkVolRepGen.h"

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
KROBody* TurnedBox(KROGeoFactory* f) {
  return kro_test::BuildCuboid(f, Placed(KROMathPoint(0, 0, 0)), Placed(KROMathPoint(10, 0, 0)),
                               Placed(KROMathPoint(0, 20, 0)), Placed(KROMathPoint(0, 0, 30)))
      .body;
}
// The box [0,10]³ with the cavity [3,7]³, in place and turned.
KROBody* HollowBoxPlaced(KROGeoFactory* f, KROMathPoint (*place)(const KROMathPoint&)) {
  const KROMathPoint o = place(KROMathPoint(0, 0, 0));
  auto along = [&](double x, double y, double z) { return place(KROMathPoint(x, y, z)) - o; };
  return kro_test::BuildBoxWithCavity(f, o, along(10, 0, 0), along(0, 10, 0), along(0, 0, 10),
                                      place(KROMathPoint(3, 3, 3)), along(4, 0, 0), along(0, 4, 0), along(0, 0, 4))
      .body;
}
KROMathPoint InPlace(const KROMathPoint& p) { return p; }
KROBody* HollowBox(KROGeoFactory* f) { return HollowBoxPlaced(f, InPlace); }
KROBody* TurnedHollowBox(KROGeoFactory* f) { return HollowBoxPlaced(f, Placed); }
KROBody* Ball(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10); }
KROBody* TurnedBall(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_test::BuildSphere(f, axis, 10).body;
}
KROBody* TurnedCylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, Placed(KROMathPoint(0, 0, 0)), Placed(KROMathPoint(0, 0, 10)), 5.0);
}
// The torus's centre moved where the turn takes the origin (its axis stays
// along z).
KROBody* MovedRing(KROGeoFactory* f) {
  return kro_fixtures::MakeTorus(f, Placed(KROMathPoint(0, 0, 0)), 10, 2);
}
// The cone of apex (0,0,10) over the circle r = 5 on z = 0, in place and
// turned; its offset by d is the cone of height H = 10 + d(1 + √5) over
// the plane z = -d, of volume πH³/12.
KROBody* ConePlaced(KROGeoFactory* f, KROMathPoint (*place)(const KROMathPoint&)) {
  return kro_test::BuildCone(f, place(KROMathPoint(0, 0, 0)), place(KROMathPoint(0, 0, 10)), 5.0).body;
}
KROBody* Cone(KROGeoFactory* f) { return ConePlaced(f, InPlace); }
KROBody* TurnedCone(KROGeoFactory* f) { return ConePlaced(f, Placed); }
double ConeVolume(double d) {
  const double h = 10 + d * (1 + std::sqrt(5.0));
  return KROPI * h * h * h / 12;
}
KROBody* HoledBox(KROGeoFactory* f) { return kro_fixtures::HoledBox(f, 10.0, 10.0, 3.0); }
KROBody* TurnedHoledBox(KROGeoFactory* f) { return kro_fixtures::HoledBox(f, 10.0, 10.0, 3.0, Placed); }
KROBody* SeamedCylinder(KROGeoFactory* f) {
  return kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}
KROBody* TurnedSeamedCylinder(KROGeoFactory* f) {
  return kro_test::BuildSeamedCylinder(f, Placed(KROMathPoint(0, 0, 0)), Placed(KROMathPoint(0, 0, 10)), 5.0).body;
}
KROBody* Cap(KROGeoFactory* f) { return kro_fixtures::BallCap(f, 10.0, 6.0); }
KROBody* CutBall(KROGeoFactory* f) { return kro_fixtures::CutBall(f, 10.0, 0.5); }
KROBody* DeepCutBall(KROGeoFactory* f) { return kro_fixtures::CutBall(f, 10.0, 2.0); }
KROBody* TurnedCutBall(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_fixtures::CutBall(f, 10.0, 0.5, axis);
}
// The ball R = 4 cut by a plane at c = 4 cos 40° from its centre, its
// normal tilted from x towards the north pole by 30° (or 45° at
// c = 4 cos 30°): the cap, 40° about its centre, holds no pole and the
// seam runs across it; offset outwards by d, the ball R + d beyond the
// plane moved by d, the cap of height h = R + 2d - c,
// πh²(3(R + d) - h)/3 (that of the untilted cut ball, the tilt moves
// nothing but the seam).
constexpr double kTiltedR = 4.0;
double TiltedC(double alphaDegrees) { return kTiltedR * std::cos(alphaDegrees * KROPI / 180); }
double TiltedCutBallVolume(double alphaDegrees, double d) {
  const double h = kTiltedR + 2 * d - TiltedC(alphaDegrees);
  return KROPI * h * h * (3 * (kTiltedR + d) - h) / 3;
}
KROBody* TiltedCutBall(KROGeoFactory* f) {
  return kro_fixtures::CutBall(f, kTiltedR, TiltedC(40), KROMathAxis(), KROPI / 6);
}
KROBody* TurnedTiltedCutBall(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_fixtures::CutBall(f, kTiltedR, TiltedC(40), axis, KROPI / 6);
}
KROBody* SteepCutBall(KROGeoFactory* f) {
  return kro_fixtures::CutBall(f, kTiltedR, TiltedC(30), KROMathAxis(), KROPI / 4);
}
// Cut balls whose offset carries a seam end on past the far meridian's
// middle or far beyond the rim: the ball R cut by the plane at R cos(cap)
// from its centre, its normal tilted towards the north pole by tilt,
// offset by d: the cap of height h = R + 2d - R cos(cap) of the ball
// R + d, pi h^2 (3(R + d) - h) / 3.
double CutBallVolume(double R, double capDegrees, double d) {
  const double h = R + 2 * d - R * std::cos(capDegrees * KROPI / 180);
  return KROPI * h * h * (3 * (R + d) - h) / 3;
}
KROBody* CutBallTilted(KROGeoFactory* f, double R, double capDegrees, double tiltDegrees, bool turned) {
  const KROMathAxis axis = turned ? KROMathAxis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)),
                                                Turned(KROMathVector(0, 1, 0)), Turned(KROMathVector(0, 0, 1)))
                                  : KROMathAxis();
  return kro_fixtures::CutBall(f, R, R * std::cos(capDegrees * KROPI / 180), axis, tiltDegrees * KROPI / 180);
}
// R = 2, a cap of 44 degrees tilted 45 degrees, by +14: both seam ends go
// over a pole each, the one over the north pole on down the far meridian
// to 6.7 degrees south of the equator, both in the southern half.
KROBody* SmallCapFarOut(KROGeoFactory* f) { return CutBallTilted(f, 2, 44, 45, false); }
KROBody* TurnedSmallCapFarOut(KROGeoFactory* f) { return CutBallTilted(f, 2, 44, 45, true); }
// R = 4, a cap of 10 degrees tilted 78 degrees, by +10: one end over the
// north pole and down to 13.6 degrees south of the equator.
KROBody* SteepSmallCap(KROGeoFactory* f) { return CutBallTilted(f, 4, 10, 78, false); }
// R = 4, a cap of 20 degrees tilted 60 degrees: by +3 one end over the
// north pole to 36.2 degrees north on the far meridian, the rim's image on
// the offset plane five times the rim.
KROBody* TiltedSmallCap(KROGeoFactory* f) { return CutBallTilted(f, 4, 20, 60, false); }
KROBody* TurnedCap(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_fixtures::BallCap(f, 10.0, 6.0, axis);
}
KROBody* Ring(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 2); }

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetVolume();
}

// A driver run on a fixture body, every face offset by its value (none:
// no request), with the context alive while the test reads the run.
struct VolumeRun {
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  std::unique_ptr<KROhkContext> context;
  std::unique_ptr<KROManThick> driver;
  kro_fixtures::CaughtError error;
  VolumeRun(KROBody* input, double (*offset)(const KROMathBox&, double), double d) : body(input) {
    context = std::make_unique<KROhkContext>(body, 1, &debug);
    driver = std::make_unique<KROManThick>(context.get(), body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(context.get(), body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) {
      KROMathBox box;
      face->GetBoundingBox(box);
      KROhkUtilAttrib::SetOffset(context.get(), face, visit, offset ? offset(box, d) : d, 0);
    }
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(context.get(), body);
    CapturedStreams quiet;
    error = CatchError([&] { driver->Run(); });
    quiet.End();
    log = quiet.out;
  }
  std::string log;
  std::vector<KROhkVolRep*> VolReps() const {
    std::vector<KROhkVolRep*> reps;
    KROhkChainMaster* chain = context->GetChain(KROhkContext::VolRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      reps.push_back(KROhkVolRep::Cast(e));
    return reps;
  }
  // The driver, then the context go.
  void End() {
    driver.reset();
    context.reset();
  }
};

// The box's top face alone by d (the others 0), and its faces x = 10,
// y = 20, z = 30 by d, 2d, 3d.
double TopAlone(const KROMathBox& b, double d) { return std::fabs(b.GetMin(2) - 30) < 1e-9 ? d : 0.0; }
double ByAxis(const KROMathBox& b, double d) {
  double value = 0;
  const double at[3] = {10, 20, 30};
  for (int k = 0; k < 3; ++k)
    if (std::fabs(b.GetMin(k) - at[k]) < 1e-9) value = (k + 1) * d;
  return value;
}

struct OffsetCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d, volume;
  // Faces, edges and vertices of the result (0: not counted).
  int faces, edges, vertices;
  // The offset of each face (none: d on every face).
  double (*offset)(const KROMathBox&, double) = nullptr;
  // The shells of the volume rep kept.
  int shells = 1;
};

// Every face of the box [0,10]x[0,20]x[0,30] by ±2 and of the ball R = 10
// by ±1 (also by +2 and -4), of the torus (10, 2), the cylinder r = 5,
// h = 10 and the cone of apex (0,0,10) over r = 5 by ±1, in place and
// turned (the torus moved): the run answers a result body of one lump,
// one volume and one shell, which passes the checker with the offset's
// volume, 14·24·34 = 11424, 6·16·26 = 2496, (4/3)π·11³, (4/3)π·9³, 2304π,
// 288π, 2π²·10·3², 2π²·10·1², 432π, 128π, π(11 + √5)³/12 = 607.079536,
// π(9 - √5)³/12 = 81.015167 (the cylinder's and cone's bases lie turned
// over in their shells). The box's result has 6 faces, 12 edges and 8
// vertices; so has the box whose top alone moves by +2 (10·20·32 = 6400;
// its bottom, not moved, keeps the input's edges) or whose faces x = 10,
// y = 20, z = 30 move by 1, 2, 3 (11·22·33 = 7986). The box [0,10]³ with
// the cavity [3,7]³ by ±1 (also turned) keeps one volume rep of an
// external shell and a cavity (the cavity's face reps found inside the
// others'): 12³ - 2³ = 1720, 8³ - 6³ = 296. The box [-10, 10]² x [0, 10]
// with a hole of radius 3 along z (its face closing on a seam) by -1, in
// place and turned: the box [-9, 9]² x [1, 9] less the hole widened to
// radius 4, 18·18·8 - π·4²·8 = 2592 - 128π; by +1 (the images of the
// hole's rims past its cylinder's height, at z = -1 and 11) the box
// [-11, 11]² x [-1, 11] less the hole shrunk to radius 2, 22·22·12 - 48π.
// The cylinder r = 5, h = 10 whose lateral face closes on a seam by ±1, in
// place and turned: 432π and 128π as the cylinder of two halves. The cap
// of the ball R = 10 above z = 6 (its sphere's face closing on a seam from
// the rim to the pole) by ±1, in place and turned: the cap of the ball R + d above
// z = 6 - d, π(R + d - c)²(2(R + d) + c)/3 with c = 6 - d: 324π and
// 100π/3. The ball R = 10 cut by x >= 0.5 (its sphere in two faces meeting
// along the seam) by -1, in place and turned: the cap of the ball R = 9 beyond
// x = 1.5, of height 7.5, π·7.5²(3·9 - 7.5)/3; by +1 (the seam carried
// over the sphere's poles, its edge rep cut there) the ball R = 11 beyond
// x = -0.5, π·11.5²(3·11 - 11.5)/3; cut by x >= 2 and offset by +3, the
// ball R = 13 beyond x = -1, π·14²(3·13 - 14)/3. The ball R = 4 cut by a
// plane tilted towards its north pole (the seam across the cap from rim to
// rim) by +d, in place and turned: the offset carries one seam vertex over
// the north pole and down the far meridian (5.6° past the pole by +1, 49°
// by +4), the other stays on the seam's own side; its edge rep is cut at
// the pole, and the result has 3 faces, 4 edges (the rim's halves, the
// seam up to the pole and on from it) and 3 vertices (the pole's among
// them); by -1/4 nothing passes a pole. Small caps offset far outwards
// carry the seam's ends on past the far meridian's middle (the ball R = 2,
// a cap of 44° tilted 45°, by +14: both poles passed, both ends in the
// southern half, in place and turned, 3 faces, 5 edges, 4 vertices; R = 4,
// a cap of 10° tilted 78°, by +10: one pole) or carry the rim's image on
// the offset plane five times the rim (R = 4, a cap of 20° tilted 60°, by
// +3): the same closed form. The volume rep kept is
// certified (its face reps are the only images of their faces) in lump 1.
// Once the context goes, the result stays whole (its cells carry none of
// the run's attributes), the input is unchanged and the factory holds its
// former objects and the result's.
class OffsetSolid : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetSolid, RunGivesTheOffsetBody) {
  const OffsetCase& c = GetParam();
  FactoryScope f;
  KROBody* input = c.make(f);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const double inputVolume = VolumeOf(input);
  VolumeRun run(input, c.offset, c.d);
  ASSERT_EQ(run.error.number, -1) << run.error.key << run.log.substr(0, 3000);
  KROBody* result = run.driver->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, run.body);
  const std::vector<KROhkVolRep*> volReps = run.VolReps();
  int kept = 0;
  for (KROhkVolRep* v : volReps)
    if (v->GetIncludedInResult() > 0) {
      ++kept;
      EXPECT_EQ(v->GetIncludedInResult(), 2);
      EXPECT_EQ(v->GetLumpNumber(), 1);
      EXPECT_GE(v->GetNbSingleFaces(), 1);
      ASSERT_EQ(v->GetNbShells(), c.shells);
      EXPECT_EQ(v->GetShellRep(0)->GetKind(), 1);
      for (int32_t k = 1; k < v->GetNbShells(); ++k) EXPECT_EQ(v->GetShellRep(k)->GetKind(), -1);
    }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NO_THROW(result->Check());
  EXPECT_NEAR(VolumeOf(result), c.volume, 1e-6 * c.volume);
  if (c.faces) {
    EXPECT_EQ(kro_fixtures::CellsOf(result, 2).size(), static_cast<size_t>(c.faces));
    EXPECT_EQ(kro_fixtures::CellsOf(result, 1).size(), static_cast<size_t>(c.edges));
    EXPECT_EQ(kro_fixtures::CellsOf(result, 0).size(), static_cast<size_t>(c.vertices));
  }
  std::vector<int32_t> keys;
  for (int k = 0; k < KROhkContext::NbKeys; ++k) keys.push_back(run.context->GetKey(static_cast<KROhkContext::Key>(k)));
  keys.push_back(static_cast<int32_t>(run.context->GetChain(KROhkContext::FRep)->GetAttributeKey()));
  run.End();
  // The result and the input once the run is over.
  EXPECT_NO_THROW(result->Check());
  EXPECT_NEAR(VolumeOf(result), c.volume, 1e-6 * c.volume);
  EXPECT_NEAR(VolumeOf(run.body), inputVolume, 1e-9 * inputVolume);
  EXPECT_NO_THROW(run.body->Check());
  for (KROBody* b : {result, run.body})
    for (KROCell* cell : kro_fixtures::CellsOf(b, -1))
      for (int32_t key : keys) EXPECT_FALSE(cell->HasAttribute(key)) << "dimension " << cell->GetDimension();
  // What the run made and left is the result's: removing it with what it
  // alone uses gives the former objects back (where every face moved: an
  // untouched face the result takes over is shared with the input).
  if (c.offset) return;
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  KROGeometryVector without;
  f.Get()->GetObjects(without);
  EXPECT_EQ(without, before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OffsetSolid,
    ::testing::Values(OffsetCase{"BoxOut", kro_fixtures::Box, 2, 14 * 24 * 34, 6, 12, 8},
                      OffsetCase{"BoxIn", kro_fixtures::Box, -2, 6 * 16 * 26, 6, 12, 8},
                      OffsetCase{"TurnedBoxOut", TurnedBox, 2, 14 * 24 * 34, 6, 12, 8},
                      OffsetCase{"TurnedBoxIn", TurnedBox, -2, 6 * 16 * 26, 6, 12, 8},
                      OffsetCase{"BallOut", Ball, 1, 4 * KROPI * 1331 / 3, 0, 0, 0},
                      OffsetCase{"BallIn", Ball, -1, 4 * KROPI * 729 / 3, 0, 0, 0},
                      OffsetCase{"TurnedBallOut", TurnedBall, 1, 4 * KROPI * 1331 / 3, 0, 0, 0},
                      OffsetCase{"TurnedBallIn", TurnedBall, -1, 4 * KROPI * 729 / 3, 0, 0, 0},
                      OffsetCase{"TorusOut", Ring, 1, 2 * KROPI * KROPI * 10 * 9, 0, 0, 0},
                      OffsetCase{"TorusIn", Ring, -1, 2 * KROPI * KROPI * 10 * 1, 0, 0, 0},
                      OffsetCase{"CylinderOut", kro_fixtures::Cylinder, 1, 432 * KROPI, 0, 0, 0},
                      OffsetCase{"CylinderIn", kro_fixtures::Cylinder, -1, 128 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedCylinderOut", TurnedCylinder, 1, 432 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedCylinderIn", TurnedCylinder, -1, 128 * KROPI, 0, 0, 0},
                      OffsetCase{"BallOutByTwo", Ball, 2, 2304 * KROPI, 0, 0, 0},
                      OffsetCase{"BallInByFour", Ball, -4, 288 * KROPI, 0, 0, 0},
                      OffsetCase{"MovedTorusOut", MovedRing, 1, 2 * KROPI * KROPI * 10 * 9, 0, 0, 0},
                      OffsetCase{"ConeOut", Cone, 1, ConeVolume(1), 0, 0, 0},
                      OffsetCase{"ConeIn", Cone, -1, ConeVolume(-1), 0, 0, 0},
                      OffsetCase{"TurnedConeOut", TurnedCone, 1, ConeVolume(1), 0, 0, 0},
                      OffsetCase{"TurnedConeIn", TurnedCone, -1, ConeVolume(-1), 0, 0, 0},
                      OffsetCase{"HollowBoxOut", HollowBox, 1, 1728 - 8, 12, 24, 16, nullptr, 2},
                      OffsetCase{"HollowBoxIn", HollowBox, -1, 512 - 216, 12, 24, 16, nullptr, 2},
                      OffsetCase{"TurnedHollowBoxOut", TurnedHollowBox, 1, 1728 - 8, 12, 24, 16, nullptr, 2},
                      OffsetCase{"HoledBoxIn", HoledBox, -1, 18 * 18 * 8 - 16 * 8 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedHoledBoxIn", TurnedHoledBox, -1, 18 * 18 * 8 - 16 * 8 * KROPI, 0, 0, 0},
                      OffsetCase{"CapOut", Cap, 1, 324 * KROPI, 0, 0, 0},
                      OffsetCase{"CapIn", Cap, -1, 100 * KROPI / 3, 0, 0, 0},
                      OffsetCase{"HoledBoxOut", HoledBox, 1, 22 * 22 * 12 - 48 * KROPI, 0, 0, 0},
                      OffsetCase{"SeamedCylinderOut", SeamedCylinder, 1, 432 * KROPI, 0, 0, 0},
                      OffsetCase{"SeamedCylinderIn", SeamedCylinder, -1, 128 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedSeamedCylinderOut", TurnedSeamedCylinder, 1, 432 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedSeamedCylinderIn", TurnedSeamedCylinder, -1, 128 * KROPI, 0, 0, 0},
                      OffsetCase{"TurnedHoledBoxOut", TurnedHoledBox, 1, 22 * 22 * 12 - 48 * KROPI, 0, 0, 0},
                      OffsetCase{"CutBallOut", CutBall, 1, KROPI * 11.5 * 11.5 * 21.5 / 3, 0, 0, 0},
                      OffsetCase{"TurnedCutBallOut", TurnedCutBall, 1, KROPI * 11.5 * 11.5 * 21.5 / 3, 0, 0, 0},
                      OffsetCase{"DeepCutBallOutByThree", DeepCutBall, 3, KROPI * 14 * 14 * 25 / 3, 0, 0, 0},
                      OffsetCase{"CutBallIn", CutBall, -1, KROPI * 7.5 * 7.5 * 19.5 / 3, 0, 0, 0},
                      OffsetCase{"TurnedCutBallIn", TurnedCutBall, -1, KROPI * 7.5 * 7.5 * 19.5 / 3, 0, 0, 0},
                      OffsetCase{"TurnedCapOut", TurnedCap, 1, 324 * KROPI, 0, 0, 0},
                      OffsetCase{"TiltedCutBallOutOverOnePole", TiltedCutBall, 1, TiltedCutBallVolume(40, 1), 3, 4, 3},
                      OffsetCase{"TiltedCutBallOutFarOverOnePole", TiltedCutBall, 4, TiltedCutBallVolume(40, 4), 3, 4, 3},
                      OffsetCase{"TurnedTiltedCutBallOutOverOnePole", TurnedTiltedCutBall, 1,
                                 TiltedCutBallVolume(40, 1), 3, 4, 3},
                      OffsetCase{"TurnedTiltedCutBallOutFarOverOnePole", TurnedTiltedCutBall, 4,
                                 TiltedCutBallVolume(40, 4), 3, 4, 3},
                      OffsetCase{"TiltedCutBallIn", TiltedCutBall, -0.25, TiltedCutBallVolume(40, -0.25), 3, 3, 2},
                      OffsetCase{"SteepCutBallOutOverOnePole", SteepCutBall, 2, TiltedCutBallVolume(30, 2), 3, 4, 3},
                      OffsetCase{"TurnedCapIn", TurnedCap, -1, 100 * KROPI / 3, 0, 0, 0},
                      OffsetCase{"SmallCapFarOutPastBothPoles", SmallCapFarOut, 14, CutBallVolume(2, 44, 14), 3, 5, 4},
                      OffsetCase{"TurnedSmallCapFarOutPastBothPoles", TurnedSmallCapFarOut, 14,
                                 CutBallVolume(2, 44, 14), 3, 5, 4},
                      OffsetCase{"SteepSmallCapPastTheFarMiddle", SteepSmallCap, 10, CutBallVolume(4, 10, 10), 3, 4, 3},
                      OffsetCase{"TiltedSmallCapRimFiveTimesOut", TiltedSmallCap, 3, CutBallVolume(4, 20, 3), 3, 4, 3},
                      OffsetCase{"BoxTopAlone", kro_fixtures::Box, 2, 10 * 20 * 32, 6, 12, 8, TopAlone},
                      OffsetCase{"BoxByAxis", kro_fixtures::Box, 1, 11 * 22 * 33, 6, 12, 8, ByAxis}),
    [](const ::testing::TestParamInfo<OffsetCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The hollow box [0,10]³ with the cavity [3,7]³ by +1 through the face
// reps, then the volume rebuild by hand: two regions, the matter between
// the shells (kept and certified, an external shell of 6 and a cavity of
// 6) and the cavity's inside (rejected: its face reps' guesses put the
// matter on their other side). Taken as matter too, the cavity's region
// joins the same lump and the two stick together: the cavity and the
// inner region's shell cancel, leaving one volume rep of the external
// shell, whose lump is the filled box 12³ = 1728. Sticking volume reps
// that share no face rep is an internal error.
TEST(VolumeSelection, HollowBoxRegionsStickTogether) {
  FactoryScope f;
  KROBody* body = HollowBox(f);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROManThick driver(&context, body->GetDomain(1));
  KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, 1.0, 0);
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
  {
    CapturedStreams quiet;
    ASSERT_EQ(CatchError([&] { driver.RunThroughFaceReps(); }).number, -1);
  }
  KROBody* result = static_cast<KROGeoFactory*>(f)->CreateBody();
  KROLumpNonIso lump(&context, body->GetDomain(1), result);
  ASSERT_TRUE(lump.Run());
  EXPECT_EQ(lump.GetGenerator(), nullptr);
  std::vector<KROhkVolRep*> reps;
  KROhkChainMaster* chain = context.GetChain(KROhkContext::VolRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    reps.push_back(KROhkVolRep::Cast(e));
  ASSERT_EQ(reps.size(), 2u);
  KROhkVolRep* between = reps[0]->GetNbShells() == 2 ? reps[0] : reps[1];
  KROhkVolRep* inside = between == reps[0] ? reps[1] : reps[0];
  EXPECT_EQ(between->GetIncludedInResult(), 2);
  EXPECT_EQ(between->GetLumpNumber(), 1);
  // The outer face reps only: the cavity's bound the inside region too.
  EXPECT_EQ(between->GetNbSingleFaces(), 6);
  ASSERT_EQ(inside->GetNbShells(), 1);
  EXPECT_EQ(inside->GetShellRep(0)->GetNbFaces(), 6);
  EXPECT_EQ(inside->GetIncludedInResult(), 0);
  EXPECT_EQ(inside->GetLumpNumber(), 0);
  // Each face rep of the cavity holds both regions' shells, one per side.
  KROhkShellRep* cavity = between->GetShellRep(1);
  ASSERT_EQ(cavity->GetNbFaces(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    int16_t side = 0;
    KROhkFaceRep* r = cavity->GetFaceRep(i, &side);
    EXPECT_EQ(r->GetShellRep(side), cavity);
    EXPECT_EQ(r->GetShellRep(-side), inside->GetShellRep(0));
  }
  EXPECT_EQ(CatchError([&] { KROhkVolRep::Stick(inside, inside); }).number, 13);

  inside->SetIncludedInResult(1);
  EXPECT_EQ(KROhkVolRep::InitLumps(&context), 1);
  EXPECT_EQ(inside->GetLumpNumber(), 1);
  EXPECT_EQ(KROhkVolRep::SolveNonManifoldEdges(&context), 0);
  EXPECT_EQ(KROhkVolRep::SimplifyLumps(&context, 1), 1);
  reps.clear();
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    reps.push_back(KROhkVolRep::Cast(e));
  ASSERT_EQ(reps.size(), 1u);
  EXPECT_EQ(reps[0]->GetIncludedInResult(), 2);
  EXPECT_EQ(reps[0]->GetLumpNumber(), 1);
  ASSERT_EQ(reps[0]->GetNbShells(), 1);
  EXPECT_EQ(reps[0]->GetShellRep(0)->GetKind(), 1);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::ShellRep)), 1);
  EXPECT_EQ(KROhkVolRep::InstanciateLumps(&context, result), 1);
  result->Completed();
  EXPECT_NO_THROW(result->Check());
  EXPECT_NEAR(VolumeOf(result), 1728, 1e-6 * 1728);
  EXPECT_EQ(kro_fixtures::CellsOf(result, 2).size(), 6u);
}

// The box by +2 through the face reps: a face rep lowered to trust level 1
// beside edge reps whose other face rep is active is raised again to 2
// before the disconnect; with every face rep at level 1 nothing is
// raised. Selection: a vote of the trusted face reps that agree with their
// sides keeps a volume rep (uncertified without single images), one
// contradiction at the highest level present rejects it. A volume rep all of whose face reps lie at
// level 1 gets no vote and is rejected; one of a common ancestor vertex
// rep follows the rep's matter behaviour (-1 rejects, 1 certifies) and is
// removed at the end as a vertex volume.
TEST(VolumeSelection, MissingFaceRepsVotesAndVertexVolumes) {
  FactoryScope f;
  KROBody* body = kro_fixtures::Box(f);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROManThick driver(&context, body->GetDomain(1));
  KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, 2.0, 0);
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
  {
    CapturedStreams quiet;
    ASSERT_EQ(CatchError([&] { driver.RunThroughFaceReps(); }).number, -1);
  }
  std::vector<KROhkFaceRep*> faces;
  KROhkChainMaster* fChain = context.GetChain(KROhkContext::FRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(fChain, nullptr); e; e = KROhkAlgoElt::Next(fChain, e))
    faces.push_back(KROhkFaceRep::Cast(e));
  ASSERT_EQ(faces.size(), 6u);
  KROLumpNonIso lump(&context, body->GetDomain(1), nullptr);
  faces[0]->SetTrustLevel(1);
  {
    CapturedStreams quiet;
    lump.AddMissingFaceReps();
  }
  EXPECT_EQ(faces[0]->GetTrustLevel(), 2);
  // Every face rep at level 1: no edge rep has an active one, nothing is
  // raised.
  for (KROhkFaceRep* r : faces) r->SetTrustLevel(1);
  {
    CapturedStreams quiet;
    lump.AddMissingFaceReps();
  }
  for (KROhkFaceRep* r : faces) EXPECT_EQ(r->GetTrustLevel(), 1);

  // One shell rep of the six face reps, every one at level 1: no vote.
  KROMathBox box;
  body->GetBoundingBox(box);
  auto* shell = new KROhkShellRep(&context);
  shell->SetKind(1);
  std::vector<int16_t> sides;
  for (KROhkFaceRep* r : faces) sides.push_back(r->GetVSideVsFRep());
  shell->SetFaces(faces.data(), sides.data(), 6);
  auto* volRep = new KROhkVolRep(&context);
  volRep->SetShells(&shell, 1);
  EXPECT_EQ(KROhkVolRep::SelectVolumes(&context), 0);
  EXPECT_EQ(volRep->GetIncludedInResult(), 0);
  // Trusted, agreeing: kept, uncertified without single images.
  for (KROhkFaceRep* r : faces) r->SetTrustLevel(3);
  volRep->SetIncludedInResult(-1);
  EXPECT_EQ(KROhkVolRep::SelectVolumes(&context), 1);
  EXPECT_EQ(volRep->GetIncludedInResult(), 1);
  // One contradiction at the highest level present rejects.
  faces[2]->SetTrustLevel(4);
  faces[2]->SetVSideVsFRep(static_cast<int16_t>(-sides[2]));
  volRep->SetIncludedInResult(-1);
  KROhkVolRep::SelectVolumes(&context);
  EXPECT_EQ(volRep->GetIncludedInResult(), 0);
  faces[2]->SetVSideVsFRep(sides[2]);
  faces[2]->SetTrustLevel(3);
  // A vertex volume follows its vertex rep's matter behaviour.
  KROhkVertexRep* vertexRep = kro_fixtures::FinalVReps(context).front();
  volRep->SetCommonAncestorVRep(vertexRep);
  for (int16_t behaviour : {int16_t{-1}, int16_t{1}}) {
    vertexRep->SetMatterBehavior(behaviour);
    volRep->SetIncludedInResult(-1);
    KROhkVolRep::SelectVolumes(&context);
    EXPECT_EQ(volRep->GetIncludedInResult(), behaviour == 1 ? 2 : 0);
  }
  EXPECT_EQ(KROhkVolRep::InitLumps(&context), 1);
  EXPECT_EQ(KROhkVolRep::RemoveVertexVolumes(&context), 1);
  EXPECT_EQ(volRep->GetIncludedInResult(), 0);
  EXPECT_EQ(KROhkVolRep::InitLumps(&context), 0);
  // No face rep of the box descends from one vertex rep alone.
  volRep->SetCommonAncestorVRep(nullptr);
  EXPECT_EQ(KROhkVolRep::SetCommonAncestors(&context, -1), 0);
  EXPECT_EQ(volRep->GetCommonAncestorVRep(), nullptr);
}

}  // namespace

namespace {

// The journal of the runs, given to the driver with the type 23 and the
// information 1 of the offset faces: one report per face of the result,
// from its initial face; with the volume's report (the calling operator's)
// the journal checker accepts it against the input.
// Every face of the box by +2: six reports 23 with a copy of the
// information 1, the initial faces given the marker 1 (type 23). The box's
// top alone by +2: the top's report 23 with the information, the others
// (faces rebuilt on their own planes, offset 0) 23 without; the hollow box
// by +1: twelve reports.
TEST(VolumeJournal, OffsetFacesReported) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double d;
    double (*offset)(const KROMathBox&, double);
    int reports, withInfo;
  } cases[] = {{"box +2", kro_fixtures::Box, 2, nullptr, 6, 6},
               {"top alone +2", kro_fixtures::Box, 2, TopAlone, 6, 1},
               {"hollow box +1", HollowBox, 1, nullptr, 12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* input = c.make(f);
    KROPLXJournalList journal;
    const KROPLXJournalInfo info(1);
    const int32_t marker = KROGiveUniqueAttributeKey();
    KROBody* result = nullptr;
    {
      KROhkDbgPilot debug{1, 0};
      KROhkContext context(input, 1, &debug);
      KROManThick driver(&context, input->GetDomain(1));
      driver.SetJournal(&journal, KROPLXJournal::Modification, &info, marker);
      KROhkUtilAttrib::CreateInitEdgeReps(&context, input);
      const int32_t visit = KROGiveUniqueAttributeKey();
      for (KROFace* face : kro_fixtures::FacesOf(input)) {
        KROMathBox box;
        face->GetBoundingBox(box);
        KROhkUtilAttrib::SetOffset(&context, face, visit, c.offset ? c.offset(box, c.d) : c.d, 0);
      }
      KROhkUtilAttrib::RemoveKeyOnCells(input, 0, visit, 2);
      KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, input);
      CapturedStreams quiet;
      ASSERT_EQ(CatchError([&] { driver.Run(); }).number, -1);
      result = driver.GetResult();
    }
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(journal.GetNbChildren(), c.reports);
    int withInfo = 0;
    for (int i = 1; i <= journal.GetNbChildren(); ++i) {
      const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetType(), KROPLXJournal::Modification);
      ASSERT_EQ(item->GetOldObjects().Size(), 1);
      ASSERT_EQ(item->GetNewObjects().Size(), 1);
      auto* initial = static_cast<KROFace*>(item->GetOldObjects()[1]);
      int32_t mark = 0;
      EXPECT_TRUE(initial->GetAttribute(marker, mark));
      EXPECT_EQ(mark, 1);
      if (item->GetInfo()) {
        ++withInfo;
        EXPECT_EQ(item->GetInfo()->GetNumber(), 1);
        EXPECT_NE(item->GetInfo(), &info);
      }
    }
    EXPECT_EQ(withInfo, c.withInfo);
    // The volumes are the calling operator's to report (the driver reports
    // faces): so reported, the journal passes the checker.
    KROListPtrKROGeometry before, after;
    for (KROCell* v : kro_fixtures::CellsOf(input, 3)) before.Append(v);
    for (KROCell* v : kro_fixtures::CellsOf(result, 3)) after.Append(v);
    journal.Report(KROPLXJournal::Modification, before, after);
    KROTopCheckJournal check(&journal, result, input, 0);
    const kro_fixtures::CaughtError e = CatchError([&] { check.Check(); });
    EXPECT_FALSE(e.raised) << e.key << " " << e.number;
  }
}

}  // namespace


namespace {

// The swallow test's distance bound on the box [0,10]x[0,20]x[0,30] (every
// face by +2): points beside a face, a vertical edge and a corner are 5
// from the box (the face's foot, the edge's nearest point, the corner);
// the test is on for one outward value on every face, off when a face has
// another value or the faces move inwards.
TEST(VolumeSelection, SwallowTestDistanceAndScope) {
  struct Case {
    const char* name;
    double top, others;
    bool on;
  };
  const Case cases[] = {{"uniform +2", 2, 2, true}, {"top by 3", 3, 2, false}, {"inwards", -2, -2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_fixtures::ThickRun run(kro_fixtures::Box);
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
    kro_fixtures::SetOffsetsByBox(run.context, run.body, [&](const KROMathBox& b) {
      return b.GetMin(2) > 29 ? c.top : c.others;
    });
    KROhkSwallowTest test(&run.context, run.body->GetDomain(1));
    EXPECT_EQ(test.IsOn(), c.on);
    EXPECT_NEAR(test.DistanceBound(KROMathPoint(5, 25, 15)), 5, 1e-9);
    EXPECT_NEAR(test.DistanceBound(KROMathPoint(-3, -4, 15)), 5, 1e-9);
    EXPECT_NEAR(test.DistanceBound(KROMathPoint(13, 24, 30)), 5, 1e-9);
    // Off, no face rep is judged.
    if (!c.on) EXPECT_FALSE(test.IsSwallowed(nullptr));
  }
}

}  // namespace
