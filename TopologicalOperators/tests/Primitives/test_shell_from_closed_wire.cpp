// Faces from closed wires: nesting of wires into faces and holes, journals,
// the crossing check and the refusal of wires that cannot bound faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROShellFromClosedWire.h"
#include "KROTestEngines.h"
#include "KROTopEngineRegistry.h"
#include "KROWire.h"

using namespace kro_fixtures;

namespace {

struct Wires {
  KROBody* body;
  KROPlane* plane;
};

// A wire body of circles of the plane z = 0 (one closed edge each, its curve
// the pcurve on the plane); `open` leaves the last circle an open arc.
Wires Circles(KROGeoFactory* f, const std::vector<std::pair<KROSurParam, double>>& circles, bool open = false) {
  Wires w;
  w.body = f->CreateBody();
  w.plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  for (size_t i = 0; i < circles.size(); ++i) {
    const bool arc = open && i + 1 == circles.size();
    KROPCircle* c = f->CreatePCircle(circles[i].second, circles[i].first, 0.0, arc ? KROPI : 2.0 * KROPI, w.plane);
    KROEdgeCurve* ec = f->CreateEdgeCurve(c, 1);
    KROPointOnEdgeCurve* p0 = f->CreatePointOnEdgeCurve(ec, ec->GetStartParam(), ec);
    KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(ec, ec->GetEndParam(), ec);
    KROEdge* e = w.body->CreateEdge();
    e->SetCurve(ec, 1);
    KROVertex* v0 = w.body->CreateVertex();
    v0->SetPoint(f->CreateMacroPoint(p0));
    e->AddBoundingCell(v0, 1, nullptr, p0);
    if (arc) {
      KROVertex* v1 = w.body->CreateVertex();
      v1->SetPoint(f->CreateMacroPoint(p1));
      e->AddBoundingCell(v1, -1, nullptr, p1);
    } else {
      static_cast<KROMacroPoint*>(v0->GetPoint())->AddPoint(p1);
      e->AddBoundingCell(v0, -1, nullptr, p1);
    }
    KROWire* wire = w.body->CreateWire();
    w.body->AddDomain(wire);
    wire->AddCell(e, 1);
    wire->Done();
  }
  w.body->Completed(1, "Circles");
  return w;
}

double Area(KROCell* face) {
  double a = 0.0;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) a += static_cast<KROLoop*>(face->GetDomain(d))->CalcArea();
  return a;
}

// Two faces: the disc of radius 1 and the ring between radii 2 and 3.
void ExpectDiscAndRing(const KROListPtrKROCell& faces) {
  std::vector<double> areas = {Area(faces[1]), Area(faces[2])};
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], KROPI, 1e-9);
  EXPECT_NEAR(areas[1], 5.0 * KROPI, 1e-9);
}

TEST(ShellFromClosedWire, NestedCirclesGiveARingAndADisc) {
  FactoryScope f;
  // The engine library's engine when it is built, else one finding nothing
  // (the faces made only share edges).
  NoCutEngine none;
  KROTopEngine* loaded = LoadedEngine();
  KROTopEngineRegistry::Register(loaded ? loaded : &none);
  // Radii 1, 2, 3, given inner first and the middle one clockwise-agnostic.
  Wires w = Circles(f, {{KROSurParam(0, 0), 1.0}, {KROSurParam(0, 0), 3.0}, {KROSurParam(0, 0), 2.0}});
  KROPLXJournalList journal;
  std::unique_ptr<KROShellFromClosedWire> op(CreateShellFromClosedWire(f, w.body, w.plane, &journal));
  EXPECT_EQ(op->CheckAutoCrossing(), -1);
  EXPECT_EQ(op->Run(), 0);
  KROBody* r = op->GetResult();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetNbDomains(), 2);  // one shell per face
  KROListPtrKROCell faces;
  r->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 2);
  ExpectDiscAndRing(faces);
  // Outer loops positive, holes negative.
  for (int i = 1; i <= 2; ++i)
    for (int32_t d = 1; d <= faces[i]->GetNbDomains(); ++d) {
      const double a = static_cast<KROLoop*>(faces[i]->GetDomain(d))->CalcArea();
      EXPECT_EQ(a > 0, d == 1);
    }
  // A creation per loop: the ring has two, the disc one.
  EXPECT_EQ(journal.GetNbChildren(), 3);
  EXPECT_EQ(op->CheckAutoCrossing(), 0);
  KROTopEngineRegistry::Register(loaded);
}

// Radii 1, 2, 3 in every input order: the nesting must not depend on which
// loop is met first (an outer loop found last must carry its subtree down).
class ShellFromClosedWireOrders : public ::testing::TestWithParam<std::vector<double>> {};

TEST_P(ShellFromClosedWireOrders, ConcentricCirclesGiveARingAndADisc) {
  FactoryScope f;
  NoCutEngine none;
  KROTopEngine* loaded = LoadedEngine();
  KROTopEngineRegistry::Register(loaded ? loaded : &none);
  std::vector<std::pair<KROSurParam, double>> circles;
  for (double r : GetParam()) circles.push_back({KROSurParam(0, 0), r});
  Wires w = Circles(f, circles);
  std::unique_ptr<KROShellFromClosedWire> op(CreateShellFromClosedWire(f, w.body, w.plane, nullptr));
  EXPECT_EQ(op->Run(), 0);
  KROBody* r = op->GetResult();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetNbDomains(), 2);
  KROListPtrKROCell faces;
  r->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 2);
  ExpectDiscAndRing(faces);
  std::vector<int32_t> loops = {faces[1]->GetNbDomains(), faces[2]->GetNbDomains()};
  std::sort(loops.begin(), loops.end());
  EXPECT_EQ(loops, (std::vector<int32_t>{1, 2}));
  KROTopEngineRegistry::Register(loaded);
}

INSTANTIATE_TEST_SUITE_P(AllOrders, ShellFromClosedWireOrders,
                         ::testing::Values(std::vector<double>{1, 2, 3}, std::vector<double>{1, 3, 2},
                                           std::vector<double>{2, 1, 3}, std::vector<double>{2, 3, 1},
                                           std::vector<double>{3, 1, 2}, std::vector<double>{3, 2, 1}));

TEST(ShellFromClosedWire, DisjointWiresAndAWireOffTheSurface) {
  FactoryScope f;
  Wires w = Circles(f, {{KROSurParam(0, 0), 1.0}, {KROSurParam(5, 0), 1.0}});
  KROPlane* other = f.Get()->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  std::unique_ptr<KROShellFromClosedWire> op(CreateShellFromClosedWire(f, w.body, w.plane));
  op->Run();
  KROListPtrKROCell faces;
  ASSERT_NE(op->GetResult(), nullptr);
  op->GetResult()->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(Area(faces[i]), KROPI, 1e-9);
    EXPECT_EQ(faces[i]->GetNbDomains(), 1);
  }
  // The wires have no pcurve on another plane: no face, no result, and the
  // new body goes with the operator.
  const int before = f.Get()->GetNbObjects();
  {
    std::unique_ptr<KROShellFromClosedWire> none(CreateShellFromClosedWire(f, w.body, other));
    none->Run();
    EXPECT_EQ(none->GetResult(), nullptr);
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

TEST(ShellFromClosedWire, RefusesWhatCannotBoundFaces) {
  FactoryScope f;
  Wires good = Circles(f, {{KROSurParam(0, 0), 1.0}});
  Wires open = Circles(f, {{KROSurParam(0, 0), 1.0}, {KROSurParam(5, 0), 1.0}}, true);
  Wires crossing = Circles(f, {{KROSurParam(0, 0), 1.0}, {KROSurParam(1, 0), 1.0}});
  struct Case {
    KROBody* body;
    KROSurface* surface;
    const char* key;
    int number;
  } cases[] = {
      {nullptr, good.plane, "TopOpInNull", 0},
      {good.body, nullptr, "TopOpInNull", 0},
      {open.body, open.plane, "TopOpInExtrudeOpenProfile", 30},
      {crossing.body, crossing.plane, "TopOpInExtrudeOverlappingProfiles", 28},
  };
  for (const Case& k : cases) {
    const CaughtError e = CatchError([&] { delete CreateShellFromClosedWire(f, k.body, k.surface); });
    EXPECT_TRUE(e.raised);
    EXPECT_EQ(e.key, k.key);
    EXPECT_EQ(e.number, k.number);
    EXPECT_EQ(e.catalog, "BrepOps");
  }
}

}  // namespace
