// The thickness operators on cases beyond plain offsets: a hole the offset
// closes, the shell operator's debug switch that keeps its two offset
// bodies, and bad input met by the operator itself (mixed dimensions, an
// edge of three faces).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODebugShell.h"
#include "KRODebugThick.h"
#include "KRODomain.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROShellOperator.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROThick.h"
#include "KROOpThick.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"
#include "KROhkDbgPilot.h"
#include "KROhkHoledBox.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetVolume();
}

KROMathVector Turned(const KROMathVector& v) {
  const KROMathVector k = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  const double a = KROPI / 6;
  return v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1 - std::cos(a)));
}
KROMathPoint Placed(const KROMathPoint& p) {
  const KROMathVector r = Turned(KROMathVector(p.GetX(), p.GetY(), p.GetZ())) + KROMathVector(7, -4, 2);
  return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
}

std::vector<KROBody*> BodiesOf(KROGeoFactory* f) {
  KROGeometryVector all;
  f->GetObjects(all);
  std::vector<KROBody*> bodies;
  for (KROGeometry* g : all)
    if (g->IsATypeOf(KROTypeBody)) bodies.push_back(static_cast<KROBody*>(g));
  return bodies;
}

// The box [-10, 10]² x [0, 10] with a hole of radius 3 along z by +4: the
// hole's offset cylinder collapses (radius 3 - 4 < 0) and the offset
// closes the hole; the result is the box [-14, 14]² x [-4, 14], 28·28·18 =
// 14112, one lump, in place and turned; the input keeps its volume,
// 400·10 - 90π.
TEST(ThickCollisions, HoledBoxClosesItsHole) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    FactoryScope f;
    KROBody* input = turned ? kro_fixtures::HoledBox(f, 10.0, 10.0, 3.0, Placed)
                            : kro_fixtures::HoledBox(f, 10.0, 10.0, 3.0);
    const double before = 4000 - 90 * KROPI;
    ASSERT_NEAR(VolumeOf(input), before, 1e-6 * before);
    KROBody* result = nullptr;
    {
      KROThick thick(input);
      thick.SetDefaultOffsetValue(4);
      CapturedStreams quiet;
      const CaughtError e = CatchError([&] { thick.Run(); });
      quiet.End();
      ASSERT_FALSE(e.raised) << e.key << " " << e.number;
      result = thick.GetResult();
    }
    ASSERT_NE(result, nullptr);
    EXPECT_NO_THROW(result->Check());
    EXPECT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(VolumeOf(result), 14112, 1e-6 * 14112);
    EXPECT_NEAR(VolumeOf(input), before, 1e-6 * before);
  }
}

// With the shell operator's debug switch on, the two offset bodies stay in
// the factory for inspection and no difference is made: the box
// [0,10]x[0,20]x[0,30] between -1 and +1 leaves the internal body
// 8·18·28 = 4032 and the external one 12·22·32 = 8448, no result, the
// input unchanged. The switch off again, the same operator on a new box
// gives the difference, 8448 - 4032 = 4416.
TEST(ShellOperator, DebugSwitchKeepsBothBodies) {
  const int16_t former = KRODebugShell::IsCreateBodiesForBoolean();
  for (int16_t keep : {1, 0}) {
    SCOPED_TRACE(keep);
    KRODebugShell::SetCreateBodiesForBoolean(keep);
    FactoryScope f;
    KROBody* input = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
    const std::vector<KROBody*> before = BodiesOf(f);
    KROBody* result = nullptr;
    {
      KROShellOperator shell(input, -1, 1);
      CapturedStreams quiet;
      const CaughtError e = CatchError([&] { shell.Run(); });
      quiet.End();
      ASSERT_FALSE(e.raised) << e.key << " " << e.number;
      result = shell.GetResult();
    }
    std::vector<double> made;
    for (KROBody* b : BodiesOf(f))
      if (std::find(before.begin(), before.end(), b) == before.end()) made.push_back(VolumeOf(b));
    std::sort(made.begin(), made.end());
    if (keep) {
      EXPECT_EQ(result, nullptr);
      ASSERT_EQ(made.size(), 2u);
      EXPECT_NEAR(made[0], 4032, 1e-6 * 4032);
      EXPECT_NEAR(made[1], 8448, 1e-6 * 8448);
    } else {
      ASSERT_NE(result, nullptr);
      ASSERT_EQ(made.size(), 1u);
      EXPECT_NEAR(made[0], 4416, 1e-6 * 4416);
    }
    EXPECT_NO_THROW(input->Check());
    EXPECT_NEAR(VolumeOf(input), 6000, 1e-9 * 6000);
  }
  KRODebugShell::SetCreateBodiesForBoolean(former);
}

// Two squares of one plane sharing the edge x = 1, with a third face of
// the plane hanging on that edge: an edge of three faces.
KROBody* EdgeOfThreeFaces(KROGeoFactory* f) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  const double c[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
  for (int k = 0; k < 6; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  auto edge = [&](int a, int b) {
    KROPLine* pl = f->CreatePLine(KROSurParam(c[a][0], c[a][1]), KROSurParam(c[b][0], c[b][1]), plane);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[static_cast<size_t>(a)],
                       s.vertices[static_cast<size_t>(b)]);
    return std::make_pair(e, pl);
  };
  const std::pair<KROEdge*, KROPLine*> left[4] = {edge(0, 1), edge(1, 2), edge(2, 3), edge(3, 0)};
  KROLoop* loop = s.body->CreateLoop(1);
  s.faces[0]->AddDomain(loop);
  for (const auto& use : left) s.faces[0]->AddBoundingCell(use.first, 1, loop, use.second);
  loop->Done();
  s.shell->AddCell(s.faces[0], 1);
  KROFace* right = s.body->CreateFace();
  right->SetSurface(plane, 1);
  const std::pair<KROEdge*, KROPLine*> uses[3] = {edge(1, 4), edge(4, 5), edge(5, 2)};
  KROLoop* rloop = s.body->CreateLoop(1);
  right->AddDomain(rloop);
  for (const auto& use : uses) right->AddBoundingCell(use.first, 1, rloop, use.second);
  right->AddBoundingCell(left[1].first, -1, rloop, left[1].second);
  rloop->Done();
  s.shell->AddCell(right, 1);
  s.body->Completed(1, "KROTestThreeFacesOnAnEdge");
  s.body->Freeze(KROBodyFreezeOff);
  KROFace* fin = s.body->CreateFace();
  fin->SetSurface(plane, 1);
  fin->AddBoundingCell(left[1].first, 1);
  s.shell->AddCell(fin, 1);
  return s.body;
}

// A volume and a skin in one body.
KROBody* VolumeAndSkin(KROGeoFactory* f) {
  KROBody* skin = kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 40), KROMathVector(0, 0, 1),
                                               KROMathBox(KROMathPoint(-1, -1, 39), KROMathPoint(1, 1, 41)));
  KROBody* mixed = f->CreateBody();
  mixed->AddDomain(kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30))->GetDomain(1));
  mixed->AddDomain(skin->GetDomain(1));
  return mixed;
}

// Bad input met by the thickness operator's construction: the input
// error, no result, the factory holding exactly its former objects.
TEST(ThickBadInputAtConstruction, InputErrors) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    int number;
    const char* key;
  };
  const Case cases[] = {{"MixedDimensions", VolumeAndSkin, 7, "TopOpInInvalidDimension"},
                        {"EdgeOfThreeFaces", EdgeOfThreeFaces, 6, "TopOpInNonManifold"}};
  for (const Case& c : cases) {
    FactoryScope f;
    KROBody* input = c.make(f);
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] {
      KROThick thick(input);
      thick.SetDefaultOffsetValue(1);
      thick.Run();
    });
    quiet.End();
    EXPECT_EQ(e.className, "KROTopOpInError") << c.name;
    EXPECT_EQ(e.number, c.number) << c.name;
    EXPECT_EQ(e.key, c.key) << c.name;
    KROGeometryVector after;
    f.Get()->GetObjects(after);
    EXPECT_EQ(after, before) << c.name;
  }
}

// The block of height 10 on the profile (0,0) (20,0) (20,10) (10.5,10)
// (10.5,9) (9.5,9) (9.5,10) (0,10): a slot 1 wide and 1 deep along z in
// its face y = 10. 20·10·10 - 10 = 1990.
KROBody* SlottedBlock(KROGeoFactory* f) {
  const double profile[8][2] = {{0, 0}, {20, 0}, {20, 10}, {10.5, 10}, {10.5, 9}, {9.5, 9}, {9.5, 10}, {0, 10}};
  std::vector<KROMathPoint> points;
  for (double z : {0.0, 10.0})
    for (const auto& p : profile) points.push_back(KROMathPoint(p[0], p[1], z));
  std::vector<std::vector<int>> faces = {{7, 6, 5, 4, 3, 2, 1, 0}, {8, 9, 10, 11, 12, 13, 14, 15}};
  for (int i = 0; i < 8; ++i) faces.push_back({i, (i + 1) % 8, 8 + (i + 1) % 8, 8 + i});
  return kro_test::BuildPolyhedron(f, points, faces).body;
}

// The slotted block by +2 without the collision search: the slot's walls
// cross each other (each moves 2 into a slot 1 wide). The run answers the
// block whose slot closed, 24·14·14 = 4704, or refuses with the internal
// error 22, leaving nothing (never another body). The confused edge reps
// of the crossing walls lie on edge curves of different extents, which
// are joined over the stretch the reps share.
TEST(ThickCollisions, SlotClosedOrRefused) {
  KRODebugThick::SetCollisions(0);
  FactoryScope f;
  KROBody* input = SlottedBlock(f);
  ASSERT_NEAR(VolumeOf(input), 1990, 1e-9 * 1990);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  KROBody* result = nullptr;
  CaughtError e;
  {
    KROThick thick(input);
    thick.SetDefaultOffsetValue(2);
    CapturedStreams quiet;
    e = CatchError([&] { thick.Run(); });
    quiet.End();
    result = thick.GetResult();
  }
  KRODebugThick::SetCollisions(-1);
  EXPECT_NEAR(VolumeOf(input), 1990, 1e-9 * 1990);
  if (result) {
    EXPECT_FALSE(e.raised);
    EXPECT_NO_THROW(result->Check());
    EXPECT_NEAR(VolumeOf(result), 4704, 1e-6 * 4704);
  } else {
    EXPECT_EQ(e.number, 22) << e.key;
    EXPECT_EQ(e.key, "TopOpIntShellCurrentVersion");
    KROGeometryVector after;
    f.Get()->GetObjects(after);
    EXPECT_EQ(after, before);
  }
}

// The slotted block placed by a map of its points (in place, or turned
// 30 degrees about (1,2,3)/sqrt(14) and moved by (7,-4,2)).
KROBody* SlottedBlockPlaced(KROGeoFactory* f, bool turned) {
  const double profile[8][2] = {{0, 0}, {20, 0}, {20, 10}, {10.5, 10}, {10.5, 9}, {9.5, 9}, {9.5, 10}, {0, 10}};
  const KROMathVector k = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  const double a = KROPI / 6;
  std::vector<KROMathPoint> points;
  for (double z : {0.0, 10.0})
    for (const auto& p : profile) {
      KROMathVector v(p[0], p[1], z);
      if (turned)
        v = v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1 - std::cos(a))) + KROMathVector(7, -4, 2);
      points.push_back(KROMathPoint(v.GetX(), v.GetY(), v.GetZ()));
    }
  std::vector<std::vector<int>> faces = {{7, 6, 5, 4, 3, 2, 1, 0}, {8, 9, 10, 11, 12, 13, 14, 15}};
  for (int i = 0; i < 8; ++i) faces.push_back({i, (i + 1) % 8, 8 + (i + 1) % 8, 8 + i});
  return kro_test::BuildPolyhedron(f, points, faces).body;
}

// The slotted block by +2 with the collision search on, in place and
// turned. The search cuts the edge reps of the side faces' offsets where
// the slot bottom's offset plane, far past its own face, crosses them; the
// rebuild then meets edge reps lying along each other (the crossed walls'
// lines on the top and bottom offsets), which, when the late collisions
// are not processed, leave faces out: the run refuses with 22 and leaves
// nothing (it answered a block cut at the slot bottom's offset, 4368,
// once the confused reps no longer stopped it). Never another body than
// the closed slot, 24·14·14 = 4704.
TEST(ThickCollisions, SlotWithSearchClosedOrRefused) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    KRODebugThick::SetCollisions(1);
    FactoryScope f;
    KROBody* input = SlottedBlockPlaced(f, turned);
    ASSERT_NEAR(VolumeOf(input), 1990, 1e-9 * 1990);
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    KROBody* result = nullptr;
    CaughtError e;
    std::string out;
    {
      KROThick thick(input);
      thick.SetDefaultOffsetValue(2);
      CapturedStreams quiet;
      e = CatchError([&] { thick.Run(); });
      quiet.End();
      out = quiet.out;
      result = thick.GetResult();
    }
    KRODebugThick::SetCollisions(-1);
    EXPECT_NEAR(VolumeOf(input), 1990, 1e-9 * 1990);
    if (result) {
      EXPECT_FALSE(e.raised);
      EXPECT_NO_THROW(result->Check());
      EXPECT_NEAR(VolumeOf(result), 4704, 1e-6 * 4704);
    } else {
      EXPECT_EQ(e.number, 22) << e.key;
      EXPECT_EQ(e.key, "TopOpIntShellCurrentVersion");
      EXPECT_NE(out.find("BFTIER 305 "), std::string::npos) << out;
      KROGeometryVector after;
      f.Get()->GetObjects(after);
      EXPECT_EQ(after, before);
    }
  }
}

// Options of the runs whose debug pilot is made while it lives, read from
// the environment.
class PilotOptions {
 public:
  explicit PilotOptions(std::vector<std::pair<std::string, std::string>> values) : _values(std::move(values)) {
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    for (const auto& v : _values) setenv(("KROPLXDebugThick" + v.first).c_str(), v.second.c_str(), 1);
  }
  ~PilotOptions() {
    for (const auto& v : _values) unsetenv(("KROPLXDebugThick" + v.first).c_str());
    unsetenv("KROPLXDebugThickPilot");
  }
  PilotOptions(const PilotOptions&) = delete;
  PilotOptions& operator=(const PilotOptions&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> _values;
};

// The row of the special cases' log in the debug pilot.
const int kSpecialCaseRow = 107;

// The slotted block by +2 with the collision search and the late
// collisions processed, in place and turned: the slot closes, 24·14·14 =
// 4704, through the total pass (special case 22). The search carries the
// slot bottom's offset plane across the block and the walls' offsets cut
// the part above it; the face reps of those offsets lie inside the matter
// (their points closer to the block than the offset), so they vote for the
// volume reps on both their sides, which then stick into one lump. The
// crossed walls' lines merged by the late collisions hold on the offset
// planes (their pcurves are straight there). The journal passes its
// checker; the input and the factory are left as they were.
TEST(ThickCollisions, SlotClosedByLateCollisions) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    FactoryScope f;
    KROBody* input = SlottedBlockPlaced(f, turned);
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    std::vector<int> attributes;
    for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) attributes.push_back(cell->GetAttributeStore()->GetCount());
    KROPLXJournalList journal;
    const KROPLXJournalInfo info(1);
    KROBody* result = nullptr;
    CaughtError e;
    std::string out;
    {
      const PilotOptions options({{"SearchCollisions", "1"}, {"LateCollisionsProcess", "1"}});
      KROhkDbgPilot debug(1, 0);
      KROOpThick driver(input, &debug);
      driver.SetJournal(&journal);
      driver.SetJournalTypeForFaceOffset(KROPLXJournal::Modification, &info);
      const int32_t reported = KROGiveUniqueAttributeKey();
      driver.SetReportedFaceKey(reported);
      const int32_t visit = KROGiveUniqueAttributeKey();
      for (KROFace* face : kro_fixtures::FacesOf(input))
        KROhkUtilAttrib::SetOffset(driver.GetContext(), face, visit, 2, 0);
      KROhkUtilAttrib::RemoveKeyOnCells(input, 0, visit, 2);
      KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 1);
      CapturedStreams quiet;
      e = CatchError([&] { driver.Run(); });
      quiet.End();
      KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 0);
      out = quiet.out;
      KROOpThick* drivers = &driver;
      KROOpThick::ReportUntouchedFaces(&drivers, 1, reported, &journal);
      KROhkUtilAttrib::RemoveKeyOnCells(input, 0, reported, 2);
      result = driver.GetResult();
    }
    ASSERT_FALSE(e.raised) << e.number << " " << e.key << out.substr(0, 2000);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(out.find("HandleSpecialCase - number  22"), std::string::npos) << out.substr(0, 2000);
    EXPECT_NO_THROW(result->Check());
    EXPECT_NEAR(VolumeOf(result), 4704, 1e-6 * 4704);
    KROTopCheckJournal check(&journal, result, input, 0);
    const CaughtError journalError = CatchError([&] { check.Check(); });
    EXPECT_FALSE(journalError.raised) << journalError.key << " " << journalError.number;
    EXPECT_NEAR(VolumeOf(input), 1990, 1e-9 * 1990);
    std::vector<int> left;
    for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) left.push_back(cell->GetAttributeStore()->GetCount());
    EXPECT_EQ(left, attributes);
    static_cast<KROGeoFactory*>(f)->Remove(result, 0);
    KROGeometryVector without;
    f.Get()->GetObjects(without);
    EXPECT_EQ(without, before);
  }
}

// The failure points of the operators' refusals, named in the trace: no
// body (901), a face of another body in a list (908) or alone (909), an
// internal offset not below the external one (1101, at construction and
// in a setter), the ball's sphere face as the only opening (7506, the
// input error 49).
TEST(ThickBadInputAtConstruction, FailurePoints) {
  struct Case {
    const char* name;
    void (*call)(KROBody* input, KROBody* other);
    int point, number;
  };
  const Case cases[] = {
      {"NoBody", [](KROBody*, KROBody*) { KROThick thick(nullptr); }, 901, 13},
      {"FaceListOfAnotherBody",
       [](KROBody* b, KROBody* o) {
         KROThick thick(b);
         KROListPtrKROFace faces;
         faces.Append(kro_fixtures::FacesOf(o)[0]);
         thick.Append(faces, 2);
       },
       908, 13},
      {"FaceOfAnotherBody",
       [](KROBody* b, KROBody* o) {
         KROThick thick(b);
         thick.Append(kro_fixtures::FacesOf(o)[0], 2);
       },
       909, 13},
      {"ShellInverted", [](KROBody* b, KROBody*) { KROShellOperator shell(b, 1, -1); }, 1101, 13},
      {"ShellSetterInverted",
       [](KROBody* b, KROBody*) {
         KROShellOperator shell(b, -1, 1);
         shell.SetInternalDefaultOffset(2);
       },
       1101, 13},
      {"ShellOpenEverywhere",
       [](KROBody*, KROBody* o) {
         KROShellOperator shell(o, -1, 0);
         KROListPtrKROFace faces;
         faces.Append(kro_fixtures::FacesOf(o)[0]);
         shell.AppendOpening(faces);
         shell.Run();
       },
       7506, 49},
  };
  for (const Case& c : cases) {
    FactoryScope f;
    KROBody* input = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
    KROBody* ball = kro_fixtures::MakeSphere(f, KROMathPoint(40, 0, 0), 10);
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { c.call(input, ball); });
    quiet.End();
    EXPECT_EQ(e.number, c.number) << c.name << " " << e.key;
    EXPECT_NE(quiet.out.find("BFTIER " + std::to_string(c.point) + " "), std::string::npos) << c.name << quiet.out;
    KROGeometryVector after;
    f.Get()->GetObjects(after);
    EXPECT_EQ(after, before) << c.name;
  }
}

}  // namespace


