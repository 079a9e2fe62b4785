// The tritangent fillet: the ball of unknown radius touching a left, a
// middle (guide) and a right face set. Its tools and steps, its
// initialisation (orientations, refusals) and full rounds run through the
// fillet driver on slabs, in place and turned, against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "FilTritgTools.h"
#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletTritg.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROConnect.h"
#include "KROPoint.h"
#include "KRODynFilletRibbon.h"
#include "KRODynSolidCreate.h"
#include "KRODynOperators.h"
#include "KROConnectTool.h"
#include "KROBlendNuplet.h"
#include "KROTopRibSupport.h"
#include "KROSolidFixtures.h"

namespace {

using ribbon_test::Placement;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;

// The class and number of the error a call raises; ("", -1) when it returns.
using fillet_test::Kind;

// A slab [0,w]x[0,L]x[0,h] in a placement: its faces by their centres.
class Slab : public ::testing::TestWithParam<bool> {
public:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  void Build(double w, double L, double h, bool turned) {
    place = turned ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                  KROMathVector(7, -4, 2))
                   : Placement();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(w, 0, 0), place.At(0, L, 0), place.At(0, 0, h), 0);
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint FaceCentre(KROFace* face) const {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    double x = 0, y = 0, z = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint());
      x += p.GetX();
      y += p.GetY();
      z += p.GetZ();
    }
    const double n = vertices.Size();
    return KROMathPoint(x / n, y / n, z / n);
  }
  // The face of the slab whose centre has coordinate k (0 x, 1 y, 2 z) at
  // the value.
  KROFace* FaceAt(int k, double value) const {
    for (KROFace* face : b.faces) {
      const KROMathPoint c = FaceCentre(face);
      const double at = k == 0 ? c.GetX() : k == 1 ? c.GetY() : c.GetZ();
      if (std::fabs(at - value) < kResolution) return face;
    }
    return nullptr;
  }
  static KROListPtrKROFace Set(KROFace* face) {
    KROListPtrKROFace set;
    if (face) set.Append(face);
    return set;
  }
  double Volume() const {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
    return mp->GetVolume();
  }
  static double Area(KROFace* face) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  int NbFaces() const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    return cells.Size();
  }

  // A prism along y of length L over the trapezoid of bottom width W,
  // height h and top width W - 2 inset (the side faces lean in for a
  // positive inset, out for a negative one), with the cuboid's faces.
  void BuildPrism(double W, double inset, double h, double L, bool turned) {
    place = turned ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                  KROMathVector(7, -4, 2))
                   : Placement();
    const std::vector<KROMathPoint> corners = {place.At(0, 0, 0),         place.At(W, 0, 0),
                                               place.At(0, L, 0),         place.At(inset, 0, h),
                                               place.At(W, L, 0),         place.At(W - inset, 0, h),
                                               place.At(inset, L, h),     place.At(W - inset, L, h)};
    b = kro_test::BuildPolyhedron(f, corners, kro_test::BoxFaces(), 0);
  }
  // The face whose centre lies nearest the point (in the local frame).
  KROFace* FaceNear(double x, double y, double z) const {
    KROFace* best = nullptr;
    double nearest = HUGE_VAL;
    for (KROFace* face : b.faces) {
      const double d = FaceCentre(face).DistanceTo(KROMathPoint(x, y, z));
      if (d < nearest) {
        nearest = d;
        best = face;
      }
    }
    return best;
  }
  // The largest of `off` over a 9 x 9 grid of the face's surface limits,
  // in the local frame.
  double WorstOnSurface(KROFace* face, const std::function<double(const KROMathPoint&)>& off) const {
    return fillet_test::WorstOnSurface(face, off, [this](const KROMathPoint& p) { return Local(p); });
  }
  // 21 when the journal reports the face created from B's faces (through
  // changes), 23 when it is an image of one of B's faces, 0 otherwise.
  int Origin(KROPLXJournalList& journal, KROGeometry* face) const {
    return fillet_test::JournalOrigin(journal, face, b.faces);
  }
  // The faces of the shell after the run: those the journal reports
  // created (21) and those it reports changed (23).
  void Classify(KROPLXJournalList& journal, std::vector<KROFace*>& created, std::vector<KROFace*>& changed) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(b.faces.begin(), b.faces.end(), face) != b.faces.end()) continue;
      const int found = Origin(journal, face);
      EXPECT_NE(found, 0) << "face " << i << " not accounted for";
      if (found == 21) created.push_back(face);
      if (found == 23) changed.push_back(face);
    }
  }
  bool InShell(KROFace* face) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    return cells.Locate(face) != 0;
  }
  // The body's cells and domain, and the factory's objects.
  struct Snapshot {
    KRODomain* domain;
    KROListPtrKROCell cells;
    int objects;
  };
  Snapshot Take() const {
    Snapshot s{b.body->GetDomain(1), KROListPtrKROCell(), f->GetNbObjects()};
    s.domain->GetAllCells(s.cells, -1);
    return s;
  }
  void ExpectUnchanged(const Snapshot& s) const {
    EXPECT_EQ(f->GetNbObjects(), s.objects);
    ASSERT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_EQ(b.body->GetDomain(1), s.domain);
    KROListPtrKROCell cells;
    s.domain->GetAllCells(cells, -1);
    ASSERT_EQ(cells.Size(), s.cells.Size());
    for (int32_t i = 1; i <= cells.Size(); ++i) EXPECT_EQ(cells[i], s.cells[i]) << i;
  }

  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
};

// The full round of a prism's top face between its two side faces, the
// section a trapezoid of top width a whose top corners have the interior
// angle t: the ball of radius r = (a / 2) tan(t / 2) about the middle of
// the top, (a / 2 - r cot(t / 2) = 0), its contacts a / 2 from each
// corner; each corner loses the kite r^2 cot(t / 2) less its sector
// (pi - t) r^2 / 2, the blend's arc is 2 (pi - t) r. The top face goes, the
// blend face replaces it: 6 faces. The rectangle (t = pi / 2) gives
// r = a / 2 and loses (8 - 2 pi) for a = 4.
struct RoundRow {
  const char* name;
  double W, inset, h, L;
  bool swapped;  // right and left sets exchanged
};

class FullRound : public Slab {
 protected:
  void Run(const RoundRow& row) {
    SCOPED_TRACE(row.name);
    BuildPrism(row.W, row.inset, row.h, row.L, GetParam());
    const double a = row.W - 2 * row.inset;
    const double t = KROPI / 2 + std::atan2(row.inset, row.h);
    const double r = a / 2 * std::tan(t / 2);
    const double lost = 2 * (r * r / std::tan(t / 2) - (KROPI - t) * r * r / 2);
    const double blend = 2 * (KROPI - t) * r * row.L;
    const double volume = row.L * (row.W + a) / 2 * row.h - lost * row.L;
    KROFace* left = FaceNear(row.inset / 2, row.L / 2, row.h / 2);
    KROFace* right = FaceNear(row.W - row.inset / 2, row.L / 2, row.h / 2);
    KROFace* top = FaceNear(row.W / 2, row.L / 2, row.h);
    ASSERT_TRUE(left && right && top);
    if (row.swapped) std::swap(left, right);
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendTritgFillet(b.body, Set(left), Set(top), Set(right), KROBody::KROPropagationTangent);
    driver.Run(false);
    ASSERT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_EQ(NbFaces(), 6);
    EXPECT_FALSE(InShell(top));
    EXPECT_NEAR(Volume(), volume, blend * kResolution / 10);
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    std::vector<KROFace*> created, changed;
    Classify(journal, created, changed);
    ASSERT_EQ(created.size(), 1u);
    // The two end faces and the two side faces are cut: each end face
    // keeps the trapezoid less the corners' share, each side face its
    // length s less a / 2 at the top.
    ASSERT_EQ(changed.size(), 4u);
    const double s = std::hypot(row.inset, row.h);
    std::vector<double> areas, expected = {(row.W + a) / 2 * row.h - lost, (row.W + a) / 2 * row.h - lost,
                                           (s - a / 2) * row.L, (s - a / 2) * row.L};
    for (KROFace* face : changed) areas.push_back(Area(face));
    std::sort(areas.begin(), areas.end());
    std::sort(expected.begin(), expected.end());
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(areas[k], expected[k], kAreaRelative * blend) << k;
    EXPECT_NEAR(Area(created[0]), blend, kAreaRelative * blend);
    // On the cylinder of radius r about the line through the ball's
    // centre, r below the top's middle.
    const double h = row.h;
    const double x0 = row.W / 2;
    EXPECT_LE(WorstOnSurface(created[0],
                             [&](const KROMathPoint& p) { return std::hypot(p.GetX() - x0, p.GetZ() - (h - r)) - r; }),
              kResolution / 10);
  }
};

TEST_P(FullRound, PrismsOfConstantSection) {
  const RoundRow rows[] = {
      // The slab [0,4]x[0,30]x[0,10]: r = 2 about (2, y, 8),
      // V = 1200 - (8 - 2 pi) 30 = 1148.495559, blend 60 pi.
      {"Slab4", 4, 0, 10, 30, false},
      {"Slab4Swapped", 4, 0, 10, 30, true},
      // Width 6: r = 3.
      {"Slab6", 6, 0, 10, 20, false},
      // Sides leaning in (the top 4 wide over a bottom 8 wide, 4 high):
      // the corners obtuse, the ball larger than half the top.
      {"LeaningIn", 8, 2, 4, 20, false},
      // Sides leaning out (the top 6 wide over a bottom 4 wide, 5 high).
      {"LeaningOut", 4, -1, 5, 20, true},
  };
  for (const RoundRow& row : rows) Run(row);
}

// The acceptance figures of the slab in closed form, written out.
TEST_P(FullRound, SlabFigures) {
  Build(4, 30, 10, GetParam());
  KROPLXJournalList journal;
  KROMultiRibbonFillet driver(b.body, b.body, &journal);
  KROFace* top = FaceAt(2, 10);
  driver.AppendTritgFillet(b.body, Set(FaceAt(0, 0)), Set(top), Set(FaceAt(0, 4)), KROBody::KROPropagationTangent);
  driver.Run(false);
  EXPECT_EQ(NbFaces(), 6);
  EXPECT_FALSE(InShell(top));
  EXPECT_NEAR(Volume(), 1148.495559, 60 * KROPI * kResolution / 10);
  std::vector<KROFace*> created, changed;
  Classify(journal, created, changed);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NEAR(Area(created[0]), 188.495559, kAreaRelative * 188.495559);
  EXPECT_EQ(driver.GetNbInitialisations(), 0);
}

// Through the dynamic fillet, a face-removing record (right, left, the
// faces removed) on a copy of the slab: the same figures, the new body and
// its journal pass the checkers, the slab stays as it was.
TEST_P(FullRound, ThroughTheDynamicFillet) {
  Build(4, 30, 10, GetParam());
  const double before = Volume();
  KRODynRemoveFaceFilletRibbon record(Set(FaceAt(0, 4)), Set(FaceAt(0, 0)), Set(FaceAt(2, 10)));
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, b.body, &journal));
  op->Append(&record);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  KROListPtrKROCell cells;
  result->GetDomain(1)->GetAllCells(cells, 2);
  EXPECT_EQ(cells.Size(), 6);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(result));
  EXPECT_NEAR(mp->GetVolume(), 1148.495559, 60 * KROPI * kResolution / 10);
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  KROTopCheckJournal check(&journal, result, b.body, 0);
  std::string message;
  try {
    check.Check();
  } catch (const KROErrorThrow& x) {
    message = std::string(x.Get()->GetMsgId()) + " " + x.Get()->GetMessageText();
  }
  EXPECT_EQ(message, "");
  EXPECT_NEAR(Volume(), before, 1e-9 * before);
  EXPECT_EQ(NbFaces(), 6);
  EXPECT_TRUE(InShell(FaceAt(2, 10)));
}

// The side faces too short for the ball (a slab 4 wide and 1 high: r = 2
// would touch them 2 below the top): no step, error 28 of the
// initialisation, the body, the factory and the journal as they were.
TEST_P(FullRound, NoBallFitsRefused) {
  Build(4, 30, 1, GetParam());
  KROPLXJournalList journal;
  const Snapshot before = Take();
  {
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendTritgFillet(b.body, Set(FaceAt(0, 0)), Set(FaceAt(2, 1)), Set(FaceAt(0, 4)),
                             KROBody::KROPropagationTangent);
    std::string key;
    try {
      driver.Run(false);
    } catch (const KROErrorThrow& x) {
      key = x.Get()->GetMsgId();
      EXPECT_TRUE(x.Get()->IsAKindOf("KROTopOpIntError"));
      EXPECT_EQ(static_cast<int>(x.Get()->GetNumber()), 28);
    }
    EXPECT_NE(key.find("TopOpIntRibbonInitialization"), std::string::npos) << key;
  }
  ExpectUnchanged(before);
  EXPECT_EQ(journal.GetNbChildren(), 0);
}

// The full round of the slab [0,4]x[0,30]x[0,10] sews its blend in and
// takes the top face out of the body; an edge fillet asked with it (r = 12
// on the bottom edge along y at x = 0, whose face z = 0 is 4 wide) is then
// refused. The top face the sewing took out comes back: B keeps its cells
// (the top among them) and its domain, the factory its objects, the journal
// stays empty, V = 1200 and the body checker passes.
TEST_P(FullRound, LaterRefusalGivesTheSewnFacesBack) {
  Build(4, 30, 10, GetParam());
  KROFace *left = FaceAt(0, 0), *top = FaceAt(2, 10), *right = FaceAt(0, 4), *bottom = FaceAt(2, 0);
  ASSERT_TRUE(left && top && right && bottom);
  KROEdge* edge = nullptr;
  KROListPtrKROCell a, c;
  KROTopTools::GetAllEdges(left, a);
  KROTopTools::GetAllEdges(bottom, c);
  for (int32_t i = 1; i <= a.Size() && !edge; ++i)
    if (c.Locate(a[i]) != 0) edge = static_cast<KROEdge*>(a[i]);
  ASSERT_NE(edge, nullptr);
  KROPLXJournalList journal;
  const Snapshot before = Take();
  {
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendTritgFillet(b.body, Set(left), Set(top), Set(right), KROBody::KROPropagationTangent);
    driver.AppendEdgeFilletLazy(12.0, edge, KROBody::KROPropagationTangent);
    EXPECT_EQ(fillet_test::Kind([&] { driver.Run(false); }), std::make_pair(std::string("KROTopOpIntError"), 28));
  }
  ExpectUnchanged(before);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  EXPECT_TRUE(InShell(top));
  EXPECT_TRUE(b.shell->IsClosed());
  EXPECT_NEAR(Volume(), 1200, 1200 * 1e-9);
  KROBodyChecker checker(b.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, FullRound, ::testing::Bool());

// ------------------------------------------------------ the initialisation

class TritgInit : public Slab {
 protected:
  void SetUp() override {
    Slab::SetUp();
    Build(4, 30, 10, GetParam());
  }
  KROFilletTritg::FaceSet SetOf(KROFace* face) const {
    KROFilletTritg::FaceSet set;
    set.body = b.body;
    set.domain = b.shell;
    if (face) set.faces.Append(face);
    return set;
  }
};

// Three sets on one shell sharing edges pairwise: three orientations and
// the tuning 0, the same whichever side is left; where the left and the
// guide set share no edge (or the guide and the right set): (1, 1, 1) and
// the tuning 1. Given orientations are dropped on a solid.
TEST_P(TritgInit, Orientations) {
  struct Row {
    const char* name;
    double left[2], guide[2], right[2];  // (coordinate, value) of each face
    int tuning;
  };
  const Row rows[] = {
      {"LeftTopRight", {0, 0}, {2, 10}, {0, 4}, 0},
      {"RightTopLeft", {0, 4}, {2, 10}, {0, 0}, 0},
      {"LeftBottomRight", {0, 0}, {2, 0}, {0, 4}, 0},
      {"OppositeGuide", {0, 0}, {0, 4}, {2, 10}, 1},
      // The top and the bottom share no edge: no third orientation.
      {"GuideAwayFromRight", {0, 0}, {2, 10}, {2, 0}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROFace* faces[3] = {FaceAt(static_cast<int>(row.left[0]), row.left[1]),
                         FaceAt(static_cast<int>(row.guide[0]), row.guide[1]),
                         FaceAt(static_cast<int>(row.right[0]), row.right[1])};
    KRORawCollint given;
    for (int k = 0; k < 3; ++k) given.Append(-1);
    KROFilletTritg init(b.body, SetOf(faces[0]), SetOf(faces[1]), SetOf(faces[2]), nullptr, &given,
                        KROBody::KROPropagationTangent);
    EXPECT_EQ(init.GetGivenOrientations().Size(), 0);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    KRORawCollint o;
    int tuning = -1;
    init.InitLocals(bodies, domains, o, tuning);
    EXPECT_EQ(tuning, row.tuning);
    ASSERT_EQ(o.Size(), 3);
    ASSERT_EQ(bodies.Size(), 3);
    ASSERT_EQ(domains.Size(), 3);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(bodies[k], b.body);
      EXPECT_EQ(domains[k], b.shell);
      EXPECT_TRUE(o[k] == 1 || o[k] == -1);
      if (row.tuning == 1) EXPECT_EQ(o[k], 1);
    }
  }
}

// Bad sets: an empty guide or right set on the left shell (0x2000f, even
// with the left set given), a face outside its set's shell (0x20002), a
// null shell (0x2000f); the driver refuses a null shell or body before it
// records anything.
TEST_P(TritgInit, BadSets) {
  kro_test::Solid other = kro_test::BuildCuboid(f, KROMathPoint(20, 0, 0), KROMathPoint(22, 0, 0),
                                                KROMathPoint(20, 2, 0), KROMathPoint(20, 0, 2), 0);
  KROFace* foreign = other.faces[0];
  const auto locals = [&](const KROFilletTritg::FaceSet& l, const KROFilletTritg::FaceSet& g,
                          const KROFilletTritg::FaceSet& r) {
    KROFilletTritg init(b.body, l, g, r, nullptr, nullptr, KROBody::KROPropagationTangent);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    KRORawCollint o;
    int tuning = 0;
    init.InitLocals(bodies, domains, o, tuning);
  };
  const std::pair<std::string, int> badInput("TopologicalOperatorsInternalError", 0x2000f);
  const std::pair<std::string, int> badTopology("TopologicalOperatorsInternalError", 0x20002);
  KROFace* left = FaceAt(0, 0);
  KROFace* top = FaceAt(2, 10);
  KROFace* right = FaceAt(0, 4);
  EXPECT_EQ(Kind([&] { locals(SetOf(left), SetOf(nullptr), SetOf(right)); }), badInput);
  EXPECT_EQ(Kind([&] { locals(SetOf(left), SetOf(top), SetOf(nullptr)); }), badInput);
  KROFilletTritg::FaceSet outside = SetOf(foreign);
  EXPECT_EQ(Kind([&] { locals(SetOf(left), outside, SetOf(right)); }), badTopology);
  EXPECT_EQ(Kind([&] { locals(outside, SetOf(top), SetOf(right)); }), badTopology);
  EXPECT_EQ(Kind([&] { locals(SetOf(left), SetOf(top), outside); }), badTopology);
  KROFilletTritg::FaceSet noShell = SetOf(top);
  noShell.domain = nullptr;
  EXPECT_EQ(Kind([&] { locals(SetOf(left), noShell, SetOf(right)); }), badInput);
  // An empty left set stands for the whole shell: checked, no error.
  EXPECT_EQ(Kind([&] { locals(SetOf(nullptr), SetOf(top), SetOf(right)); }), std::make_pair(std::string(), -1));
  KROMultiRibbonFillet driver(b.body, b.body, nullptr);
  EXPECT_EQ(Kind([&] { driver.AppendTritgFillet(SetOf(left), noShell, SetOf(right), nullptr, nullptr, 1); }),
            badInput);
  KROFilletTritg::FaceSet noBody = SetOf(right);
  noBody.body = nullptr;
  EXPECT_EQ(Kind([&] { driver.AppendTritgFillet(SetOf(left), SetOf(top), noBody, nullptr, nullptr, 1); }), badInput);
  // A body that is not a support body while three are not known yet joins;
  // a fourth one does not.
  EXPECT_EQ(driver.GetNbInitialisations(), 0);
  driver.AppendTritgFillet(SetOf(left), SetOf(top), SetOf(right), nullptr, nullptr, 1);
  EXPECT_EQ(driver.GetNbInitialisations(), 1);
}

// Update leaves every body, shell and set as it was; UpdateSupports moves
// them onto the new ones.
TEST_P(TritgInit, UpdatesOfTheSupports) {
  KROFilletTritg init(b.body, SetOf(FaceAt(0, 0)), SetOf(FaceAt(2, 10)), SetOf(FaceAt(0, 4)), nullptr, nullptr,
                      KROBody::KROPropagationTangent);
  init.Update(b.body, nullptr, nullptr);
  EXPECT_EQ(init.GetGuide().faces[1], FaceAt(2, 10));
  EXPECT_EQ(init.GetLeft().domain, b.shell);
  kro_test::Solid other = kro_test::BuildCuboid(f, KROMathPoint(20, 0, 0), KROMathPoint(22, 0, 0),
                                                KROMathPoint(20, 2, 0), KROMathPoint(20, 0, 2), 0);
  KROListPtrKROBody bodies;
  bodies.Append(b.body);
  KROListPtrKRODomain domains, others;
  domains.Append(b.shell);
  others.Append(other.shell);
  init.UpdateSupports(bodies, other.body, domains, others);
  for (const KROFilletTritg::FaceSet* set : {&init.GetLeft(), &init.GetGuide(), &init.GetRight()}) {
    EXPECT_EQ(set->body, other.body);
    EXPECT_EQ(set->domain, other.shell);
  }
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, TritgInit, ::testing::Bool());

// ------------------------------------------------------------ tools, steps

TEST(TritgTools, PositionsAndSides) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  {
    kro_test::Solid b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0),
                                              KROMathPoint(0, 30, 0), KROMathPoint(0, 0, 10), 0);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    KRORawCollint orientations;
    for (int k = 0; k < 3; ++k) {
      bodies.Append(b.body);
      domains.Append(b.shell);
      orientations.Append(1);
    }
    TritgMacroTool macro(b.body, &bodies, &domains, &orientations, nullptr);
    EXPECT_EQ(macro.GetNbRollingSupp(), 2);
    EXPECT_EQ(macro.GetNbGuideSupp(), 1);
    EXPECT_EQ(macro.GetPosRolling(1), 1);
    EXPECT_EQ(macro.GetPosRolling(2), 3);
    macro.SetPosGuide(3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(macro.GetPosGuide(i), 2);
    EXPECT_EQ(macro.GetSupportType(1), 1);
    EXPECT_EQ(macro.GetSupportType(2), 2);
    EXPECT_EQ(macro.GetSupportType(3), 1);
    EXPECT_EQ(macro.GetBlendType(), 5);
    ASSERT_EQ(macro.GetNbSurface(), 1);
    int b1 = 0, b2 = 0;
    macro.GetSurfBrdr(1, b1, b2);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(b2, 3);
    // The sides keep their side of the blend; the middle face goes.
    EXPECT_EQ(macro.GetSideToKeep(1), 1);
    EXPECT_EQ(macro.GetSideToKeep(2), 2);
    EXPECT_EQ(macro.GetSideToKeep(3), -1);
    // One tool, given again cleared.
    auto* tool = static_cast<TritgTool*>(macro.GetTool(nullptr, 3));
    EXPECT_EQ(macro.GetTool(nullptr, 3), tool);
    EXPECT_EQ(tool->GetDimension(), 3);
    EXPECT_EQ(tool->GetPosRolling(2), 3);
    EXPECT_EQ(tool->GetPosGuide(1), 2);
    const auto* ball = dynamic_cast<const KROConstantFilletTool*>(tool->GetConnectTool());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetRadius(), 0.0);
    // Steps: the global location over the three supports.
    std::unique_ptr<KROTopRibNuplet> made(tool->CreateNuplet());
    auto* step = dynamic_cast<TritgNuplet*>(made.get());
    ASSERT_NE(step, nullptr);
    step->SetTool(tool);
    for (int s = 1; s <= 3; ++s) {
      KROTopRibSupport support(b.faces[static_cast<size_t>(s)], 1, s == 2 ? 2 : 1, 0);
      step->SetSupport(s, &support);
    }
    struct Row {
      int flags[3];
      int global;
    };
    const int in = KROBlendNuplet::SolIn, out = KROBlendNuplet::SolOut, undecided = KROBlendNuplet::SolUndecided;
    const Row rows[] = {
        {{in, in, in}, in},
        {{in, out, in}, undecided},
        {{out, in, out}, undecided},
        {{undecided, undecided, undecided}, undecided},
        {{out, undecided, out}, out},
        {{out, out, out}, out},
    };
    for (const Row& row : rows) {
      for (int s = 1; s <= 3; ++s) step->GetSupp(s)->SetSolType(row.flags[s - 1]);
      EXPECT_EQ(step->GetGlobalSolType(), row.global) << row.flags[0] << row.flags[1] << row.flags[2];
    }
    // Every edge matches, its distance untouched.
    double distance = 7, gap = 8;
    EXPECT_TRUE(step->EdgeMatching(b.edges[0], distance, gap));
    EXPECT_EQ(distance, 7);
    EXPECT_EQ(gap, 8);
    // One blend face; relimitation ribbons per support, the middle one's
    // dual on its other side.
    KROFace* face = b.faces[0];
    step->SetFace(face, 1, 3);
    EXPECT_EQ(step->GetFace(1, 3), face);
    EXPECT_EQ(step->GetFace(2, 2), nullptr);
    auto* r1 = reinterpret_cast<KRORlmRib*>(&distance);
    auto* r2 = reinterpret_cast<KRORlmRib*>(&gap);
    step->SetRlmRib(r1, 2, 1);
    step->SetRlmRib(r2, 2, -1);
    EXPECT_EQ(step->GetRlmRib(2), r1);
    EXPECT_EQ(step->GetDualRlmRib(2), r2);
    EXPECT_EQ(step->GetDualRlmRib(1), nullptr);
    EXPECT_EQ(Kind([&] { step->SetRlmRib(r1, 4, 1); }),
              std::make_pair(std::string("TopologicalOperatorsInternalError"), 0x2001a));
    // The connect law of the three faces: the side faces' edges with the
    // middle face as its common curves when both sides share one, none
    // when only one does (the right face is then the bottom, z = 0).
    auto faceAt = [&](int k, double value) -> KROFace* {
      for (KROFace* face : b.faces) {
        KROListPtrKROCell vertices;
        face->GetDomain(1)->GetAllCells(vertices, 0);
        bool on = true;
        for (int32_t i = 1; i <= vertices.Size(); ++i) {
          const KROMathPoint p = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint();
          on = on && std::fabs((k == 0 ? p.GetX() : p.GetZ()) - value) < kResolution;
        }
        if (on) return face;
      }
      return nullptr;
    };
    struct Law {
      KROFace* right;
      int common;
    };
    for (const Law& law : {Law{faceAt(0, 4), 2}, Law{faceAt(2, 0), 0}}) {
      KROFace* faces[3] = {faceAt(0, 0), faceAt(2, 10), law.right};
      for (int s = 1; s <= 3; ++s) {
        KROTopRibSupport support(faces[s - 1], 1, s == 2 ? 2 : 1, 0);
        step->SetSupport(s, &support);
      }
      tool->Clear();
      KROBlendGeoNuplet* geo = reinterpret_cast<KROBlendGeoNuplet*>(&distance);
      std::unique_ptr<KROConnect> connect(step->CreateOpConnect(1, geo));
      EXPECT_EQ(geo, nullptr);
      ASSERT_NE(connect, nullptr);
      EXPECT_EQ(connect->GetNbCommonCurves(), law.common);
    }
  }
  PLXCloseRootContainer(f);
}

}  // namespace
