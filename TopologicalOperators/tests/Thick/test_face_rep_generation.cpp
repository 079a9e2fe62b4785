// The face-rep stage of whole runs through the domain driver (run through
// the face reps only, RunThroughFaceReps): every face of the box and
// of the cylinder offset by one value, the face reps' areas against closed
// forms (the box, the caps of the cylinder, the ball, the torus); the
// untouched faces taken over. The face reps made into shell reps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROMathPlane.h"
#include "KROPlane.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROSolidFixtures.h"
#include "KROSolidSkeletonFixture.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROShell.h"
#include "KROPLXOutput.h"
#include "KROVolume.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFRepGen.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkShellRep.h"
#include "KROhkVolRep.h"
#include "KRODisconnectEngine.h"
#include "KROhkEdgeRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

struct DriverRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  kro_fixtures::CaughtError error;
  DriverRun(KROBody* (*make)(KROGeoFactory*), const std::function<double(const KROMathBox&)>& offset)
      : body(make(f)), context(body, 1, &debug), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) {
      KROMathBox box;
      face->GetBoundingBox(box);
      // No value: the face gets no request.
      if (!std::isnan(offset(box))) KROhkUtilAttrib::SetOffset(&context, face, visit, offset(box), 0);
    }
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    error = CatchError([&] { driver.RunThroughFaceReps(); });
    quiet.End();
  }
  std::vector<KROhkFaceRep*> FaceReps() {
    std::vector<KROhkFaceRep*> reps;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::FRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      reps.push_back(KROhkFaceRep::Cast(e));
    return reps;
  }
  // The area of every face rep, by the mass properties.
  std::vector<double> Areas() {
    KRODynMassProperties3DPLX mass(body, 1e-9);
    std::vector<double> areas;
    for (KROhkFaceRep* r : FaceReps()) {
      double area = 0;
      r->CalculateMassProperties(mass, nullptr, &area, nullptr, nullptr);
      areas.push_back(std::fabs(area));
    }
    return areas;
  }
};

double Sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// Every face of the box [0,10]x[0,20]x[0,30] by +2 and by -2: six face
// reps, each of one loop of four, its guesses agreeing (trust level 3),
// whose areas are the offset box's faces: 2 (14·24 + 14·34 + 24·34) =
// 3256 and 2 (6·16 + 6·26 + 16·26) = 1336. The stage is kept after the
// run.
TEST(FaceRepGeneration, OffsetBoxFaces) {
  for (double d : {2.0, -2.0}) {
    SCOPED_TRACE(d);
    DriverRun run(kro_fixtures::Box, [d](const KROMathBox&) { return d; });
    EXPECT_EQ(run.error.number, -1);
    ASSERT_NE(run.driver.GetFRepGen(), nullptr);
    EXPECT_EQ(run.driver.GetFRepGen()->GetLateCollisions(), nullptr);
    const std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_EQ(reps.size(), 6u);
    EXPECT_EQ(run.driver.GetNbFaceReps(), 6);
    for (KROhkFaceRep* r : reps) {
      ASSERT_EQ(r->GetNbLoops(), 1);
      EXPECT_EQ(r->GetLoop(0)->GetNbPCReps(), 4);
      EXPECT_EQ(r->GetTrustLevel(), 3);
      EXPECT_EQ(r->GetInitMatterRelativeOri(), 1);
      EXPECT_EQ(r->GetNbInitialFaces(), 1);
    }
    const double a = 10 + 2 * d, b = 20 + 2 * d, c = 30 + 2 * d;
    EXPECT_NEAR(Sum(run.Areas()), 2 * (a * b + a * c + b * c), 1e-6 * (a * b + a * c + b * c));
  }
}

// The top face alone by +2: every face is touched (the bottom through its
// edges with the sides), so six face reps are rebuilt: the top offset
// (10·20), the bottom in place (10·20), the four sides reaching z = 32
// (2·10·32 + 2·20·32); none is taken over as an untouched face.
TEST(FaceRepGeneration, TopAloneRebuildsEveryFace) {
  DriverRun run(kro_fixtures::Box, [](const KROMathBox& b) { return std::fabs(b.GetMin(2) - 30) < 1e-9 ? 2.0 : 0.0; });
  EXPECT_EQ(run.error.number, -1);
  const std::vector<KROhkFaceRep*> reps = run.FaceReps();
  ASSERT_EQ(reps.size(), 6u);
  for (KROhkFaceRep* r : reps) {
    EXPECT_EQ(r->GetFace(), nullptr);
    EXPECT_EQ(r->GetNbLoops(), 1);
  }
  EXPECT_NEAR(Sum(run.Areas()), 200 + 200 + 2 * 10 * 32 + 2 * 20 * 32, 1e-6 * 2320);
}

// A generation on a domain none of whose faces is touched: each face is
// taken over as its own face rep (trusted at level 4, iso-topological,
// found again from its face, with a volume side and four edges); a second
// generation starts again from none.
TEST(FaceRepGeneration, UntouchedFacesTakenOver) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROManThick driver(&run.context, run.body->GetDomain(1));
  KROhkFRepGen generator(&driver);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(generator.Run(KROhkFRepGen::Total), 6);
    EXPECT_EQ(generator.GetLateCollisions(), nullptr);
    int reps = 0;
    KROhkChainMaster* chain = run.context.GetChain(KROhkContext::FRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      KROhkFaceRep* r = KROhkFaceRep::Cast(e);
      ++reps;
      ASSERT_NE(r->GetFace(), nullptr);
      EXPECT_EQ(r->GetFace(), r->GetSingleAncestorFace());
      EXPECT_EQ(r->GetTrustLevel(), 4);
      EXPECT_EQ(r->IsIsoTopological(), 1);
      EXPECT_EQ(std::abs(r->GetVSideVsFRep()), 1);  // by its side in its shell
      EXPECT_EQ(KROhkFaceRep::Find(&run.context, r->GetFace()), r);
      EXPECT_EQ(r->GetNbEdges(), 4);
    }
    EXPECT_EQ(reps, 6);
  }
  generator.Clean();
}

KROBody* Ball(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10); }
KROBody* Ring(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 2); }

// The ball R = 10 by ±2 and the torus (10, 2) by ±1: the face reps cover
// the offset sphere (4π·12², 4π·8²) and torus (4π²·10·3, 4π²·10·1)
// exactly.
TEST(FaceRepGeneration, OffsetSphereAndTorusAreas) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double d, area;
  } cases[] = {{"ball +2", Ball, 2, 4 * KROPI * 144},
               {"ball -2", Ball, -2, 4 * KROPI * 64},
               {"torus +1", Ring, 1, 4 * KROPI * KROPI * 10 * 3},
               {"torus -1", Ring, -1, 4 * KROPI * KROPI * 10 * 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, [&c](const KROMathBox&) { return c.d; });
    EXPECT_EQ(run.error.number, -1);
    ASSERT_NE(run.driver.GetFRepGen(), nullptr);
    EXPECT_EQ(run.driver.GetFRepGen()->GetLateCollisions(), nullptr);
    EXPECT_NEAR(Sum(run.Areas()), c.area, 1e-6 * c.area);
  }
}

// The turn of the acceptance: 30° about (1,2,3)/√14, then the move by
// (7,-4,2).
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
KROBody* TurnedBall(KROGeoFactory* f) {
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                         Turned(KROMathVector(0, 0, 1)));
  return kro_test::BuildSphere(f, axis, 10).body;
}

KROBody* TurnedCylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, Placed(KROMathPoint(0, 0, 0)), Placed(KROMathPoint(0, 0, 10)), 5.0);
}

// The rebuild option of the Thick pilot, read from the environment while it
// lives.
struct PilotOption {
  std::string name;
  PilotOption(const char* option, const char* value) : name(std::string("KROPLXDebugThick") + option) {
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv(name.c_str(), value, 1);
  }
  ~PilotOption() {
    unsetenv(name.c_str());
    unsetenv("KROPLXDebugThickPilot");
  }
};

KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}
KROBody* TurnedCone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, Placed(KROMathPoint(0, 0, 0)), Placed(KROMathPoint(0, 0, 10)), 5.0).body;
}

// The cylinder r = 5, h = 10 and the cone of base r = 5 and apex (0,0,10)
// by +1 and -1, in place and turned, by both rebuilds of the edges: the
// offset caps are face reps of one loop of two half circles, of area
// pi r^2, and the lateral band, whose circles lie on the offset surface
// over both closing borders of its seam, is rebuilt whole. The cylinder's
// caps have r = 5 + d and its faces cover 2 pi r^2 + 2 pi r (10 + 2 d);
// the cone's base r = 5 + d phi (its offset height 2 r, the apex 10 + d
// sqrt 5 above the base 1 d below) and its faces cover pi r^2 (1 + sqrt 5).
TEST(FaceRepGeneration, OffsetCylinderAndConeCapsAndBand) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    bool cone;
    double d;
    bool bySegments;
  } cases[] = {{"+1", kro_fixtures::Cylinder, false, 1, false},
               {"-1", kro_fixtures::Cylinder, false, -1, false},
               {"+1 segments", kro_fixtures::Cylinder, false, 1, true},
               {"-1 segments", kro_fixtures::Cylinder, false, -1, true},
               {"turned +1", TurnedCylinder, false, 1, false},
               {"turned -1", TurnedCylinder, false, -1, false},
               {"turned +1 segments", TurnedCylinder, false, 1, true},
               {"turned -1 segments", TurnedCylinder, false, -1, true},
               {"cone +1", Cone, true, 1, false},
               {"cone -1", Cone, true, -1, false},
               {"cone +1 segments", Cone, true, 1, true},
               {"cone -1 segments", Cone, true, -1, true},
               {"turned cone +1", TurnedCone, true, 1, false},
               {"turned cone -1", TurnedCone, true, -1, false},
               {"turned cone +1 segments", TurnedCone, true, 1, true},
               {"turned cone -1 segments", TurnedCone, true, -1, true}};
  const double phi = 0.5 * (1 + std::sqrt(5.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PilotOption> plug(c.bySegments ? new PilotOption("PlugWithInits", "1") : nullptr);
    DriverRun run(c.make, [&c](const KROMathBox&) { return c.d; });
    EXPECT_EQ(run.error.number, -1);
    ASSERT_NE(run.driver.GetFRepGen(), nullptr);
    const double r = c.cone ? 5 + c.d * phi : 5 + c.d;
    int caps = 0;
    const std::vector<double> areas = run.Areas();
    for (double area : areas) caps += std::fabs(area - KROPI * r * r) < 1e-6 * KROPI * r * r;
    EXPECT_EQ(caps, c.cone ? 1 : 2);
    const double total = c.cone ? KROPI * r * r * (1 + std::sqrt(5.0)) : 2 * KROPI * r * r + 2 * KROPI * r * (10 + 2 * c.d);
    EXPECT_NEAR(Sum(areas), total, 1e-6 * total);
  }
}

// The same, turned and moved: the box by ±2 and the ball by ±2.
TEST(FaceRepGeneration, TurnedBoxAndBall) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double d, area;
    size_t faceReps;
  } cases[] = {{"box +2", TurnedBox, 2, 2 * (14 * 24 + 14 * 34 + 24 * 34), 6},
               {"box -2", TurnedBox, -2, 2 * (6 * 16 + 6 * 26 + 16 * 26), 6},
               {"ball +2", TurnedBall, 2, 4 * KROPI * 144, 0},
               {"ball -2", TurnedBall, -2, 4 * KROPI * 64, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, [&c](const KROMathBox&) { return c.d; });
    EXPECT_EQ(run.error.number, -1);
    ASSERT_NE(run.driver.GetFRepGen(), nullptr);
    if (c.faceReps) EXPECT_EQ(run.FaceReps().size(), c.faceReps);
    EXPECT_NEAR(Sum(run.Areas()), c.area, 1e-6 * c.area);
  }
}

// The face reps of the box by ±2 (in place and turned), of its top face
// alone by +2 and of its faces x = 10, y = 20, z = 30 by 1, 2, 3 made into
// faces of a new body: the edge reps and vertex reps shared by
// neighbouring face reps give one edge and one vertex each (6 faces of one
// loop of four, 12 edges, 8 vertices), a second instantiation answers the
// same face and makes nothing, and the faces put into one shell of a
// volume (each on the side its normal leaves) give a body that passes the
// checker with the offset box's volume: 14·24·34 = 11424, 6·16·26 = 2496,
// 10·20·32 = 6400, 11·22·33 = 7986.
double AtMax(const KROMathBox& b, int axis, double at, double d) { return std::fabs(b.GetMin(axis) - at) < 1e-9 ? d : 0.0; }

TEST(FaceRepGeneration, OffsetBoxFacesInstantiated) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    std::function<double(const KROMathBox&)> offset;
    double volume;
  } cases[] = {{"box +2", kro_fixtures::Box, [](const KROMathBox&) { return 2.0; }, 14 * 24 * 34},
               {"box -2", kro_fixtures::Box, [](const KROMathBox&) { return -2.0; }, 6 * 16 * 26},
               {"turned box +2", TurnedBox, [](const KROMathBox&) { return 2.0; }, 14 * 24 * 34},
               {"turned box -2", TurnedBox, [](const KROMathBox&) { return -2.0; }, 6 * 16 * 26},
               {"top +2", kro_fixtures::Box, [](const KROMathBox& b) { return AtMax(b, 2, 30, 2); }, 10 * 20 * 32},
               {"x, y, z by 1, 2, 3", kro_fixtures::Box,
                [](const KROMathBox& b) { return AtMax(b, 0, 10, 1) + AtMax(b, 1, 20, 2) + AtMax(b, 2, 30, 3); },
                11 * 22 * 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, c.offset);
    EXPECT_EQ(run.error.number, -1);
    const std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_EQ(reps.size(), 6u);
    const kro_fixtures::Solid result = kro_fixtures::detail::Skeleton(run.f, 0, 0, 0);
    KROMathBox inputBox;
    run.body->GetBoundingBox(inputBox);
    const KROMathPoint centre = inputBox.GetCenter();
    for (KROhkFaceRep* r : reps) {
      KROFace* face = r->Instanciation(result.body);
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(r->GetFace(), face);
      EXPECT_EQ(r->Instanciation(result.body), face);
      ASSERT_EQ(face->GetNbDomains(), 1);
      EXPECT_EQ(face->GetDomain(1)->GetNbCellUses(), 4);
      EXPECT_EQ(face->Check(), 0);
      KROSurParam uv;
      r->GiveInsidePoint(uv);
      KROMathPoint at;
      face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &at);
      KROMathDirection normal;
      ASSERT_TRUE(face->EvalNormal(uv, normal));
      const KROMathVector out = at - centre;
      const double leaves = out * normal;
      result.volume->AddBoundingCell(face, static_cast<int16_t>(leaves > 0 ? -1 : 1), result.shell, nullptr);
    }
    KROListPtrKROCell edges, vertices;
    result.body->GetAllCells(edges, 1);
    EXPECT_EQ(edges.Size(), 12);
    result.body->GetAllCells(vertices, 0);
    EXPECT_EQ(vertices.Size(), 8);
    result.body->Completed();
    EXPECT_NO_THROW(result.body->Check());
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(result.body));
    EXPECT_NEAR(mass->GetVolume(), c.volume, 1e-6 * c.volume);
  }
}

// The side of the offset's matter on each face rep: 1 (left) when its
// face's normal at an inside point goes towards the centre, else -1.
int16_t MatterSide(KROhkFaceRep* r, KROBody* scratch, const KROMathPoint& centre) {
  KROFace* face = r->Instanciation(scratch);
  KROSurParam uv;
  r->GiveInsidePoint(uv);
  KROMathPoint at;
  face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &at);
  KROMathDirection normal;
  EXPECT_TRUE(face->EvalNormal(uv, normal));
  return static_cast<int16_t>((at - centre) * normal > 0 ? -1 : 1);
}

// A lump of one volume in a new body, the shell rep instantiated as its
// external shell.
struct ResultSolid {
  KROBody* body;
  KROVolume* volume;
  KROShell* shell = nullptr;
  explicit ResultSolid(KROGeoFactory* f) : body(f->CreateBody()), volume(body->CreateVolume()) {
    KRODomain* lump = body->CreateDomain(3, 3, 3);
    lump->AddCell(volume, 1);
    body->AddDomain(lump);
  }
  double Instanciate(KROhkShellRep* shellRep) {
    shell = shellRep->Instanciation(body, 1, volume);
    volume->AddDomain(shell);
    body->Completed();
    EXPECT_NO_THROW(body->Check());
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
    return mass->GetVolume();
  }
};

// The shell rep of the face reps of the box by ±2 (in place and turned)
// and of the ball by ±2: the box's first face rep with its side known,
// the others undecided, takes every side from its neighbours across the
// edge reps (each the side its face's normal tells); the ball's face rep
// has its side. Instantiated into a volume, the shell gives a body that
// passes the checker with the offset's volume; a second call answers the
// same shell. Each face rep holds the shell rep on its side and goes into
// the result once the shell exists.
TEST(ShellReps, OffsetSolidsIntoOneShell) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double d, volume;
  } cases[] = {{"box +2", kro_fixtures::Box, 2, 14 * 24 * 34},
               {"box -2", kro_fixtures::Box, -2, 6 * 16 * 26},
               {"turned box +2", TurnedBox, 2, 14 * 24 * 34},
               {"turned box -2", TurnedBox, -2, 6 * 16 * 26},
               {"ball +2", Ball, 2, 4 * KROPI * 1728 / 3},
               {"ball -2", Ball, -2, 4 * KROPI * 512 / 3},
               {"turned ball +2", TurnedBall, 2, 4 * KROPI * 1728 / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, [&c](const KROMathBox&) { return c.d; });
    EXPECT_EQ(run.error.number, -1);
    const std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_FALSE(reps.empty());
    KROMathBox inputBox;
    run.body->GetBoundingBox(inputBox);
    ResultSolid result(run.f);
    std::vector<int16_t> expected, sides;
    for (KROhkFaceRep* r : reps) expected.push_back(MatterSide(r, result.body, inputBox.GetCenter()));
    sides = expected;
    for (size_t i = 1; i < sides.size(); ++i) sides[i] = 2;
    auto* shellRep = new KROhkShellRep(&run.context);
    shellRep->SetKind(1);
    shellRep->SetFaces(reps.data(), sides.data(), static_cast<int32_t>(reps.size()));
    EXPECT_EQ(reps[0]->GetShellRep(expected[0]), shellRep);
    EXPECT_EQ(shellRep->HasActiveFaceRep(), 0);
    shellRep->PropagateOrientations();
    ASSERT_EQ(shellRep->GetNbFaces(), static_cast<int32_t>(reps.size()));
    for (int32_t i = 0; i < shellRep->GetNbFaces(); ++i) {
      int16_t side = 0;
      EXPECT_EQ(shellRep->GetFaceRep(i, &side), reps[static_cast<size_t>(i)]);
      EXPECT_EQ(side, expected[static_cast<size_t>(i)]);
      EXPECT_EQ(reps[static_cast<size_t>(i)]->GetShellRep(side), shellRep);
      EXPECT_EQ(reps[static_cast<size_t>(i)]->GetShellRep(-side), nullptr);
      EXPECT_EQ(reps[static_cast<size_t>(i)]->GetShellRep(0), nullptr);
    }
    // A volume's shell goes into the result with its volume rep: none yet.
    EXPECT_EQ(shellRep->IsInResult(), 0);
    EXPECT_EQ(reps[0]->IsInResult(), 0);
    EXPECT_NEAR(result.Instanciate(shellRep), c.volume, 1e-6 * c.volume);
    EXPECT_EQ(shellRep->Instanciation(result.body, 1, result.volume), result.shell);
    EXPECT_EQ(shellRep->IsInResult(), 1);
    EXPECT_EQ(reps.back()->IsInResult(), 1);
    KROPLXOutput text;
    shellRep->Dump(text, 0, 0);
    EXPECT_NE(text.GetText().find(" (Shell Externe) "), std::string::npos);
    // The shell rep going leaves its face reps without it.
    delete shellRep;
    EXPECT_EQ(reps[0]->GetShellRep(expected[0]), nullptr);
  }
}

// The box [0,10]x[0,20]x[0,30] whose top is split along x = 5 into two
// faces on one plane (one surface object), placed by the move.
KROBody* SplitTopBox(KROGeoFactory* f, KROMathPoint (*place)(const KROMathPoint&)) {
  std::vector<KROMathPoint> points;
  for (const KROMathPoint& p : kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                    KROMathVector(0, 20, 0), KROMathVector(0, 0, 30)))
    points.push_back(place(p));
  points.push_back(place(KROMathPoint(5, 0, 30)));
  points.push_back(place(KROMathPoint(5, 20, 30)));
  const std::vector<std::vector<std::vector<int>>> loops = {{{0, 2, 4, 1}}, {{0, 1, 5, 8, 3}}, {{0, 3, 6, 2}},
                                                            {{7, 5, 1, 4}}, {{7, 4, 2, 6, 9}}, {{7, 9, 8, 5}},
                                                            {{9, 6, 3, 8}}};
  KROPlane* plane = f->CreatePlane(place(KROMathPoint(0, 0, 30)), place(KROMathPoint(0, 0, 1)) - place(KROMathPoint(0, 0, 0)));
  const KROMathPlane m = plane->GetMathPlane();
  auto params = [m](const KROMathPoint& p) {
    double u = 0, v = 0;
    m.GetParameters(p, u, v);
    return KROSurParam(u, v);
  };
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(f, s, s.shell, points, loops, {{5, plane, params}, {6, plane, params}});
  s.body->Completed(1, "KROTestSplitTopBox");
  return s.body;
}
KROMathPoint InPlace(const KROMathPoint& p) { return p; }
KROBody* SplitTopBoxInPlace(KROGeoFactory* f) { return SplitTopBox(f, InPlace); }
KROBody* SplitTopBoxTurned(KROGeoFactory* f) { return SplitTopBox(f, Placed); }

// The box with its top split in two, offset by +2 (in place and turned
// 30° about (1,2,3)/√14, moved by (7,-4,2)): seven face reps, the two of
// the top marked simplifiable together (as the
// surface-rep instantiation marks face reps of one surface across a
// mergeable edge rep), all put in one shell and instantiated. Simplifying
// collects the two top faces, unlinks them and merges them back into one
// face: six faces, a body that passes the checker with the offset box's
// volume 14·24·34 = 11424. A face rep whose partner is not in the result
// collects nothing and keeps its link.
TEST(ShellReps, SplitTopMergedAfterInstantiation) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    KROMathPoint (*place)(const KROMathPoint&);
  } cases[] = {{"in place", SplitTopBoxInPlace, InPlace}, {"turned", SplitTopBoxTurned, Placed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, [](const KROMathBox&) { return 2.0; });
    EXPECT_EQ(run.error.number, -1);
    const std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_EQ(reps.size(), 7u);
    KROMathBox inputBox;
    run.body->GetBoundingBox(inputBox);
    ResultSolid result(run.f);
    std::vector<int16_t> sides;
    for (KROhkFaceRep* r : reps) sides.push_back(MatterSide(r, result.body, inputBox.GetCenter()));
    // The top face reps: their inside points at height 32 over the base.
    const KROMathPoint base = c.place(KROMathPoint(0, 0, 0));
    const KROMathVector up = c.place(KROMathPoint(0, 0, 1)) - base;
    std::vector<KROhkFaceRep*> top;
    for (KROhkFaceRep* r : reps) {
      KROSurParam uv;
      r->GiveInsidePoint(uv);
      KROMathPoint at;
      r->GetFace()->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &at);
      if (std::fabs((at - base) * up - 32) < 1e-6) top.push_back(r);
    }
    ASSERT_EQ(top.size(), 2u);
    // One plane gives the two one offset surface, as the marking asks.
    EXPECT_EQ(top[0]->GetSurface(), top[1]->GetSurface());
    top[0]->AddSimplifiableFace(top[1]);
    top[1]->AddSimplifiableFace(top[0]);
    // Before the shell goes into the result, nothing is collected.
    {
      KROCellHashTable cells;
      top[0]->CollectSimplifiableFaces(cells);
      EXPECT_EQ(cells.Size(), 0);
      EXPECT_EQ(top[0]->GetNbSimplifiableFaces(), 1);
    }
    auto* shellRep = new KROhkShellRep(&run.context);
    shellRep->SetKind(1);
    shellRep->SetFaces(reps.data(), sides.data(), static_cast<int32_t>(reps.size()));
    EXPECT_NEAR(result.Instanciate(shellRep), 14 * 24 * 34, 1e-6 * 14 * 24 * 34);
    KROListPtrKROCell faces;
    result.body->GetAllCells(faces, 2);
    EXPECT_EQ(faces.Size(), 7);
    ASSERT_EQ(top[0]->GetTrustLevel(), 3);
    EXPECT_EQ(KROhkFaceRep::SimplifyFaces(&run.context, result.body), 1);
    EXPECT_EQ(top[0]->GetNbSimplifiableFaces(), 0);
    EXPECT_EQ(top[1]->GetNbSimplifiableFaces(), 0);
    KROListPtrKROCell merged;
    result.body->GetAllCells(merged, 2);
    EXPECT_EQ(merged.Size(), 6);
    EXPECT_NO_THROW(result.body->Check());
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(result.body));
    EXPECT_NEAR(mass->GetVolume(), 14 * 24 * 34, 1e-6 * 14 * 24 * 34);
    delete shellRep;
  }
}

// Merging an external shell of five face reps with a cavity of four over
// two common ones gives a cavity of five: the cavity's two others first,
// then the external shell's three; the common ones leave both shells on
// their sides, and the others leave their former shells for the new one.
// The failure points: two cavities, nothing left, an index out of range,
// a count without arrays, an undecided side on a shell without volume,
// undecided sides that nothing decides.
TEST(ShellReps, MergeAndFailures) {
  DriverRun run(kro_fixtures::Box, [](const KROMathBox&) { return 2.0; });
  std::vector<KROhkFaceRep*> r = run.FaceReps();
  ASSERT_EQ(r.size(), 6u);
  r.push_back(new KROhkFaceRep(&run.context, r[0]->GetSurface(), 1));
  auto* a = new KROhkShellRep(&run.context);
  auto* b = new KROhkShellRep(&run.context);
  a->SetKind(1);
  b->SetKind(-1);
  KROhkFaceRep* fa[] = {r[0], r[1], r[2], r[3], r[4]};
  const int16_t sa[] = {1, 1, 1, 1, 1};
  KROhkFaceRep* fb[] = {r[3], r[4], r[5], r[6]};
  const int16_t sb[] = {-1, -1, -1, -1};
  a->SetFaces(fa, sa, 5);
  b->SetFaces(fb, sb, 4);
  KROhkFaceRep* common[] = {r[3], r[4]};
  KROhkShellRep* m = KROhkShellRep::MergeShells(a, b, common, 2);
  EXPECT_EQ(m->GetKind(), -1);
  ASSERT_EQ(m->GetNbFaces(), 5);
  KROhkFaceRep* order[] = {r[5], r[6], r[0], r[1], r[2]};
  const int16_t orderSides[] = {-1, -1, 1, 1, 1};
  for (int32_t i = 0; i < 5; ++i) {
    int16_t side = 0;
    EXPECT_EQ(m->GetFaceRep(i, &side), order[i]);
    EXPECT_EQ(side, orderSides[i]);
    EXPECT_EQ(order[i]->GetShellRep(side), m);
  }
  EXPECT_EQ(r[3]->GetShellRep(1), nullptr);
  EXPECT_EQ(r[3]->GetShellRep(-1), nullptr);
  EXPECT_EQ(a->GetNbFaces(), 2);  // the common ones, for the caller
  EXPECT_EQ(b->GetNbFaces(), 2);
  EXPECT_EQ(a->RemoveFaceRep(r[4]), 2);
  EXPECT_EQ(a->RemoveFaceRep(r[4]), 0);

  auto expectShellError = [](const std::function<void()>& call) {
    const kro_fixtures::CaughtError e = CatchError(call);
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(e.key, "TopOpIntShell");
  };
  expectShellError([&] { KROhkShellRep::MergeShells(b, m, common, 0); });  // two cavities
  KROhkFaceRep* one[] = {r[3]};
  expectShellError([&] { KROhkShellRep::MergeShells(a, a, one, 1); });  // nothing left
  expectShellError([&] { m->GetFaceRep(5); });
  expectShellError([&] { m->GetFaceRep(-1); });
  expectShellError([&] { a->SetFaces(nullptr, nullptr, 2); });
  auto* skin = new KROhkShellRep(&run.context);
  const int16_t undecided[] = {2, 2};
  KROhkFaceRep* pair[] = {r[0], r[1]};
  skin->SetFaces(pair, undecided, 2);
  KROBody* scratch = static_cast<KROGeoFactory*>(run.f)->CreateBody();
  expectShellError([&] { skin->Instanciation(scratch, 3); });
  EXPECT_EQ(skin->GetShell(), nullptr);
  // Decided, the two face reps go into a skin shell with their sides.
  {
    KROhkShellRep decided(&run.context);
    const int16_t lr[] = {1, -1};
    decided.SetFaces(pair, lr, 2);
    KROShell* shell = decided.Instanciation(scratch, 3);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetNbCellUses(), 2);
    EXPECT_EQ(decided.IsInResult(), 1);
  }
  EXPECT_EQ(r[0]->GetShellRep(1), nullptr);
  EXPECT_EQ(r[1]->GetShellRep(-1), nullptr);
  expectShellError([&] { skin->PropagateOrientations(); });
  // The mark slot of the failed walk is free again.
  EXPECT_EQ(KROhkAlgoElt::FindFreeMark(run.context.GetChain(KROhkContext::ERep)), 1);
  r[0]->SetTrustLevel(2);
  EXPECT_EQ(skin->HasActiveFaceRep(), 1);
}

// The volume rep of the shell rep of the box by ±2 (in place and turned)
// and of the ball by +2: bounded by the shell's face reps in order (flag
// on the first), each face rep incident to it on its side. Kept in lump 1,
// it becomes one lump of one volume whose body passes the checker with
// the offset's volume; a second pass makes nothing. A volume rep not kept,
// or without lump, makes no lump. The volume rep going takes its shell rep
// with it.
TEST(VolumeReps, OffsetSolidsIntoOneLump) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double d, volume;
  } cases[] = {{"box +2", kro_fixtures::Box, 2, 14 * 24 * 34},
               {"turned box -2", TurnedBox, -2, 6 * 16 * 26},
               {"ball +2", Ball, 2, 4 * KROPI * 1728 / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run(c.make, [&c](const KROMathBox&) { return c.d; });
    std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_FALSE(reps.empty());
    KROMathBox inputBox;
    run.body->GetBoundingBox(inputBox);
    KROBody* result = static_cast<KROGeoFactory*>(run.f)->CreateBody();
    std::vector<int16_t> sides;
    for (KROhkFaceRep* r : reps) sides.push_back(MatterSide(r, result, inputBox.GetCenter()));
    auto* shellRep = new KROhkShellRep(&run.context);
    shellRep->SetKind(1);
    shellRep->SetFaces(reps.data(), sides.data(), static_cast<int32_t>(reps.size()));
    auto* volRep = new KROhkVolRep(&run.context);
    volRep->SetShells(&shellRep, 1);
    EXPECT_EQ(shellRep->GetVolRep(), volRep);
    EXPECT_EQ(CatchError([&] { volRep->SetShells(&shellRep, 1); }).number, 13);
    ASSERT_EQ(volRep->GetNbBoundingCells(), static_cast<int32_t>(reps.size()));
    KROhkCellRepIter* iter = nullptr;
    for (size_t i = 0; i < reps.size(); ++i) {
      int16_t orientation = 0, flag = 0;
      EXPECT_EQ(volRep->NextBoundingCell(iter, &orientation, &flag), reps[i]);
      EXPECT_EQ(orientation, sides[i]);
      EXPECT_EQ(flag, i == 0 ? 1 : 0);
      EXPECT_EQ(reps[i]->GetNbIncidentCells(), 1);
      KROhkCellRepIter* up = nullptr;
      int16_t upSide = 0;
      EXPECT_EQ(reps[i]->NextIncidentCell(up, &upSide), volRep);
      EXPECT_EQ(upSide, sides[i]);
      EXPECT_EQ(reps[i]->NextIncidentCell(up), nullptr);
      EXPECT_EQ(up, nullptr);
    }
    EXPECT_EQ(volRep->NextBoundingCell(iter), nullptr);
    EXPECT_EQ(iter, nullptr);
    // Not judged: in the result, but no lump.
    EXPECT_EQ(shellRep->IsInResult(), 1);
    EXPECT_EQ(KROhkVolRep::InstanciateLumps(&run.context, result), 0);
    volRep->SetIncludedInResult(0);
    EXPECT_EQ(shellRep->IsInResult(), 0);
    EXPECT_EQ(reps[0]->IsInResult(), 0);
    volRep->SetLumpNumber(1);
    EXPECT_EQ(KROhkVolRep::InstanciateLumps(&run.context, result), 0);
    volRep->SetIncludedInResult(2);
    EXPECT_EQ(KROhkVolRep::InstanciateLumps(&run.context, result), 1);
    EXPECT_EQ(KROhkVolRep::InstanciateLumps(&run.context, result), 0);
    ASSERT_NE(volRep->GetVolume(), nullptr);
    EXPECT_EQ(volRep->InstanciateVolRep(result, nullptr), volRep->GetVolume());
    EXPECT_EQ(result->GetNbDomains(), 1);
    result->Completed();
    EXPECT_NO_THROW(result->Check());
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(result));
    EXPECT_NEAR(mass->GetVolume(), c.volume, 1e-6 * c.volume);
    KROPLXOutput text;
    volRep->Dump(text, 0, 0);
    EXPECT_NE(text.GetText().find("_NbFacesPerShell[0] = "), std::string::npos);
    delete volRep;
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ShellRep)), 0);
    EXPECT_EQ(reps[0]->GetShellRep(sides[0]), nullptr);
    EXPECT_EQ(reps[0]->GetNbIncidentCells(), 0);
  }
}

// Removing the middle one of three shell reps leaves the first and the
// third in order; a shell rep that goes leaves its volume rep, and the
// context's teardown takes volume reps and shell reps left to it.
TEST(VolumeReps, ShellListKeepsItsOrder) {
  DriverRun run(kro_fixtures::Box, [](const KROMathBox&) { return 2.0; });
  KROhkShellRep* shells[] = {new KROhkShellRep(&run.context), new KROhkShellRep(&run.context),
                             new KROhkShellRep(&run.context)};
  auto* volRep = new KROhkVolRep(&run.context);
  EXPECT_EQ(CatchError([&] { volRep->SetShells(nullptr, 2); }).number, 13);
  volRep->SetShells(shells, 3);
  volRep->RemoveShellRep(shells[1]);
  ASSERT_EQ(volRep->GetNbShells(), 2);
  EXPECT_EQ(volRep->GetShellRep(0), shells[0]);
  EXPECT_EQ(volRep->GetShellRep(1), shells[2]);
  delete shells[2];
  ASSERT_EQ(volRep->GetNbShells(), 1);
  volRep->ClearShells(0);
  EXPECT_EQ(volRep->GetNbShells(), 0);
  EXPECT_EQ(shells[0]->GetVolRep(), nullptr);
  std::vector<KROhkFaceRep*> reps = run.FaceReps();
  const std::vector<int16_t> sides(reps.size(), 1);
  shells[0]->SetFaces(reps.data(), sides.data(), static_cast<int32_t>(reps.size()));
  volRep->SetShells(shells, 1);
}

// The face reps of one closed offset as skins of the 3D disconnect: one
// connection per edge rep (a face rep on its left taking part as R, on
// its right as L), matter where each face rep's volume side says (a skin's
// L its face rep's left). One shell bounds everything, so no containment
// is asked.
class FaceRepSpace : public KRODisconnectEngine {
 public:
  explicit FaceRepSpace(const std::vector<KROhkFaceRep*>& reps) {
    std::map<KROhkEdgeRep*, std::vector<std::pair<KROSkinCell*, int>>> at;
    for (KROhkFaceRep* r : reps) {
      KROSkinCell* skin = AddSkinCell(r);
      KROhkFRepEdgeIter* state = nullptr;
      KROhkEdgeRep* edgeRep = nullptr;
      int16_t side = 0;
      while (r->NextEdgeRep(state, edgeRep, nullptr, nullptr, &side)) at[edgeRep].push_back({skin, side == 1 ? 1 : 0});
    }
    for (auto& [edgeRep, uses] : at) {
      std::vector<KROSkinCell*> skins;
      std::vector<int> flags;
      for (auto& u : uses) {
        skins.push_back(u.first);
        flags.push_back(u.second);
      }
      AddConnection(static_cast<int>(skins.size()), skins.data(), flags.data());
    }
  }
  long IsContainedCB(void*, long, void**) const override { return 0; }
  // Matter lies where each face rep's volume side says.
  long IsMatterInsideCB(long count, void** cells, int* left) const override {
    for (long i = 0; i < count; ++i)
      if ((left[i] ? 1 : -1) != matter.at(static_cast<KROhkFaceRep*>(cells[i]))) return 0;
    return 1;
  }
  std::map<KROhkFaceRep*, int16_t> matter;
};

// The box by ±2: the 3D disconnect of its face reps gives the region
// inside them, whose volume rep takes one external shell of the six face
// reps, each on the side the engine gives it (the side its normal tells);
// instantiated, 14·24·34 and 6·16·26.
TEST(VolumeReps, ShellsOfADisconnectRegion) {
  for (double d : {2.0, -2.0}) {
    SCOPED_TRACE(d);
    DriverRun run(kro_fixtures::Box, [d](const KROMathBox&) { return d; });
    std::vector<KROhkFaceRep*> reps = run.FaceReps();
    ASSERT_EQ(reps.size(), 6u);
    KROBody* result = static_cast<KROGeoFactory*>(run.f)->CreateBody();
    std::map<KROhkFaceRep*, int16_t> expected;
    for (KROhkFaceRep* r : reps) expected[r] = MatterSide(r, result, KROMathPoint(5, 10, 15));
    FaceRepSpace space(reps);
    space.matter = expected;
    ASSERT_GE(space.Disconnect(), 1);
    KRODisconnectCell* inside = nullptr;
    for (long i = 0; i < space.GetNumberOfDisconnectCells(); ++i) {
      KRODisconnectCell* region = space.GetDisconnectCell(static_cast<int>(i));
      if (region && space.GetNumberOfSkinCells(region) == 6) {
        long shell = 0, orientation = 0;
        KROSkinCell* skin = space.GetSkinCell(region, 0, shell, orientation);
        KROhkFaceRep* r = static_cast<KROhkFaceRep*>(space.GetSkinCellClientId(skin));
        if ((orientation ? 1 : -1) == expected[r]) inside = region;
      }
    }
    ASSERT_NE(inside, nullptr);
    auto* volRep = new KROhkVolRep(&run.context, inside);
    volRep->SetShellsAndFaces(&space);
    ASSERT_EQ(volRep->GetNbShells(), 1);
    KROhkShellRep* shell = volRep->GetShellRep(0);
    EXPECT_EQ(shell->GetKind(), 1);
    EXPECT_EQ(shell->GetVolRep(), volRep);
    ASSERT_EQ(shell->GetNbFaces(), 6);
    for (int32_t i = 0; i < 6; ++i) {
      int16_t side = 0;
      KROhkFaceRep* r = shell->GetFaceRep(i, &side);
      EXPECT_EQ(side, expected[r]);
    }
    volRep->SetIncludedInResult(1);
    volRep->SetLumpNumber(1);
    EXPECT_EQ(KROhkVolRep::InstanciateLumps(&run.context, result), 1);
    result->Completed();
    EXPECT_NO_THROW(result->Check());
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(result));
    const double v = d > 0 ? 14 * 24 * 34 : 6 * 16 * 26;
    EXPECT_NEAR(mass->GetVolume(), v, 1e-6 * v);
  }
}

}  // namespace
