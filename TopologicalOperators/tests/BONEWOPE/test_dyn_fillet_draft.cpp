// The dynamic fillet, chamfer and draft on the newer modeler, over the
// fillet and draft drivers, through the binding creators. B =
// [0,10]x[0,20]x[0,30] and its edge E (x = 10, y = 20), in place and turned
// 30 degrees about (1,2,3)/sqrt(14) and moved by (7,-4,2): E filleted by
// r gives 6000 - (1 - pi/4) r^2 30, chamfered by (d1, d2) 6000 - 15 d1 d2;
// the seamed cylinder R = 5, h = 10 drafted by 5 degrees about its bottom
// gives the frustum of the cone of half-angle 5 degrees. Each result is a
// new body passing the body checker, its journal the journal checker
// against B; B, the caller's journal and the factory stay as they were
// after a refusal or a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynDraftDomain.h"
#include "KRODynFilletRibbon.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynSolidCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournalObj.h"
#include "KROPLXLogBook.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"

namespace {

constexpr double kPlanar = 1e-9;   // volumes of planar and cylindrical results, relative
constexpr double kCurved = 1e-7;   // of drafted cones, relative
constexpr double kOnPlane = 1e-7;  // a vertex on the plane it should lie on

double Volume(const KROBody* body) { return KRODynMassProperties3DPLX(body, 1e-12).GetVolume(); }

// B's cells, its shell's face uses and the factory's objects: what a
// refusal or a failure must leave.
struct Snapshot {
  KROListPtrKROCell cells;
  int uses = 0;
  int objects = 0;
  double volume = 0;
  bool operator==(const Snapshot& s) const {
    return cells == s.cells && uses == s.uses && objects == s.objects && std::fabs(volume - s.volume) < 1e-9;
  }
};

class DynBlendDraft : public OperatorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
    b = kro_test::BuildCuboid(factory, At(0, 0, 0), At(10, 0, 0), At(0, 20, 0), At(0, 0, 30));
    e = EdgeThrough(b, 10, 20, 0, 10, 20, 30);
  }
  KROMathPoint At(double u, double v, double w) const { return o + x * u + y * v + z * w; }
  // B's sides drafted by the angle in one neutral draft about its bottom
  // under +z, through the dynamic draft: a new body of six faces of the
  // given volume (ExpectResult).
  void DraftSidesOfB(const std::vector<KROFace*>& faces, double angle, double volume);
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector d = p - o;
    return KROMathPoint(d * x, d * y, d * z);
  }
  KROMathPoint Local(KROVertex* v) const { return Local(v->GetPoint()->GetMathPoint()); }
  // The edge of the solid from (x0,y0,z0) to (x1,y1,z1) either way, in B's frame.
  KROEdge* EdgeThrough(const kro_test::Solid& s, double x0, double y0, double z0, double x1, double y1,
                       double z1) const {
    auto off = [](const KROMathPoint& a, double u, double v, double w) {
      return std::fabs(a.GetX() - u) + std::fabs(a.GetY() - v) + std::fabs(a.GetZ() - w);
    };
    for (KROEdge* edge : s.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      if (off(p, x0, y0, z0) + off(q, x1, y1, z1) < 1e-6 || off(p, x1, y1, z1) + off(q, x0, y0, z0) < 1e-6)
        return edge;
    }
    return nullptr;
  }
  // The face of B whose vertices all have the coordinate `axis` (0, 1, 2) at `value`.
  KROFace* FaceAt(int axis, double value) const {
    for (KROFace* face : b.faces) {
      KROListPtrKROCell vertices;
      face->GetDomain(1)->GetAllCells(vertices, 0);
      bool on = true;
      for (int32_t i = 1; i <= vertices.Size(); ++i) {
        const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
        const double c = axis == 0 ? p.GetX() : axis == 1 ? p.GetY() : p.GetZ();
        on = on && std::fabs(c - value) < 1e-6;
      }
      if (on) return face;
    }
    return nullptr;
  }
  Snapshot Take(const kro_test::Solid& s) const {
    Snapshot snap;
    s.body->GetAllCells(snap.cells, -1);
    snap.uses = s.shell->GetNbCellUses();
    snap.objects = factory->GetNbObjects();
    snap.volume = Volume(s.body);
    return snap;
  }
  // The operator's result: a new body of one closed shell of `faces` faces
  // enclosing `volume`, passing the body checker, its journal the journal
  // checker against the solid; the solid unchanged.
  void ExpectResult(KRODynOperator& op, KROPLXJournalList& journal, const kro_test::Solid& s, const Snapshot& before,
                    int faces, double volume, double relative) const {
    KROBody* result = op.GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, s.body);
    ASSERT_EQ(result->GetNbDomains(), 1);
    KROListPtrKROCell cells;
    result->GetAllCells(cells, 2);
    EXPECT_EQ(cells.Size(), faces);
    EXPECT_NEAR(Volume(result), volume, relative * volume);
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    KROTopCheckJournal check(&journal, result, s.body, 0);
    try {
      check.Check();
    } catch (KROErrorThrow& raised) {
      ADD_FAILURE() << "the journal checker: " << raised.Get()->GetMessageText();
    }
    Snapshot after = Take(s);
    after.objects = before.objects;  // the result is new
    EXPECT_TRUE(after == before);
  }

  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  kro_test::Solid b;
  KROEdge* e = nullptr;
};

KROListPtrKROEdge Edges(std::initializer_list<KROEdge*> edges) {
  KROListPtrKROEdge list;
  for (KROEdge* edge : edges) list.Append(edge);
  return list;
}

KROListPtrKROFace Faces(const std::vector<KROFace*>& faces) {
  KROListPtrKROFace list;
  for (KROFace* face : faces) list.Append(face);
  return list;
}

void DynBlendDraft::DraftSidesOfB(const std::vector<KROFace*>& faces, double angle, double volume) {
  const Snapshot before = Take(b);
  KRODynDraftAngle sides(Faces(faces), angle);
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&sides);
  KRODynDraftRibbon ribbon(angles);
  KROListPtrKRODynDraftRibbon ribbons;
  ribbons.Append(&ribbon);
  KRODynDraftDomain domain(KROMathDirection(z), ribbons, KRODynDraftDomainNeutral, b.faces[0]);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(factory, b.body, KRODynDraftDefault, &journal));
  op->Add(&domain);
  const std::string raised = kro_test_support::RaisedError([&] { op->Run(); });
  ASSERT_EQ(raised, "");
  ExpectResult(*op, journal, b, before, 6, volume, kPlanar);
}

}  // namespace

// E filleted by r = 2 through the dynamic fillet: 7 faces, 5974.247780.
// A second record on the edge x = 0, z = 0 along y with r = 3 runs as a
// second request: 8 faces, 6000 - (1 - pi/4)(4 30 + 9 20).
TEST_P(DynBlendDraft, FilletsOfB) {
  ASSERT_NE(e, nullptr);
  KROEdge* other = EdgeThrough(b, 0, 0, 0, 0, 20, 0);
  ASSERT_NE(other, nullptr);
  const double pi4 = 1.0 - KROPI / 4.0;
  EXPECT_NEAR(6000.0 - pi4 * 4.0 * 30.0, 5974.247780, 1e-6);
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "E and the edge along y" : "E");
    const Snapshot before = Take(b);
    KRODynFilletRadius r2(2.0, e, nullptr, nullptr), r3(3.0, other, nullptr, nullptr);
    KROListPtrKRODynFilletRadius radii2, radii3;
    radii2.Append(&r2);
    radii3.Append(&r3);
    KRODynEdgeFilletRibbon first(Edges({e}), radii2, KROBody::KROPropagationTangent, KROListPtrKROEdge(),
                                 KRODynRolling);
    KRODynEdgeFilletRibbon second(Edges({other}), radii3, KROBody::KROPropagationTangent, KROListPtrKROEdge(),
                                  KRODynRolling);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(factory, b.body, &journal));
    op->Append(&first);
    if (both) op->Append(&second);
    EXPECT_EQ(op->Run(), 1);
    ExpectResult(*op, journal, b, before, both ? 8 : 7, 6000.0 - pi4 * (4.0 * 30.0 + (both ? 9.0 * 20.0 : 0.0)),
                 kPlanar);
  }
}

// Chamfers of E: (2, 2) gives 5940; with a reference face the first value
// is measured on it (the chamfer's vertices on the face x = 10 lie at y =
// 20 - first); a distance and an angle (d1a1: 3 and 30 degrees from the
// face x = 10) cut 3 on it and 3 tan 30 on the other.
TEST_P(DynBlendDraft, ChamfersOfB) {
  ASSERT_NE(e, nullptr);
  KROFace* x10 = FaceAt(0, 10);
  KROFace* y20 = FaceAt(1, 20);
  ASSERT_NE(x10, nullptr);
  ASSERT_NE(y20, nullptr);
  struct Row {
    const char* name;
    KRODynTypeChamfer type;
    double first, second;
    KROFace* reference;
    double onX, onY;  // what is cut off along the faces x = 10 and y = 20
  };
  const Row rows[] = {
      {"(2, 2)", KRODynd1d2, 2, 2, nullptr, 2, 2},
      {"(2, 3) from x = 10", KRODynd1d2, 2, 3, x10, 2, 3},
      {"(2, 3) from y = 20", KRODynd1d2, 2, 3, y20, 3, 2},
      {"(3, 30 degrees) from x = 10", KRODynd1a1, 3, 30, x10, 3, std::sqrt(3.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Snapshot before = Take(b);
    KRODynChamferRibbon record(Edges({e}), row.reference ? Faces({row.reference}) : KROListPtrKROFace(), row.type,
                               row.first, row.second, KROBody::KROPropagationTangent);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(factory, b.body, &journal));
    op->Append(&record);
    EXPECT_EQ(op->Run(), 1);
    ExpectResult(*op, journal, b, before, 7, 6000.0 - 15.0 * row.onX * row.onY, kPlanar);
    // The chamfer's four vertices: on x = 10 at y = 20 - onX, on y = 20 at x = 10 - onY.
    KROListPtrKROCell vertices;
    op->GetResult()->GetAllCells(vertices, 0);
    int onX = 0, onY = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
      onX += std::fabs(p.GetX() - 10) + std::fabs(p.GetY() - (20 - row.onX)) < kOnPlane;
      onY += std::fabs(p.GetY() - 20) + std::fabs(p.GetX() - (10 - row.onY)) < kOnPlane;
    }
    EXPECT_EQ(onX, 2);
    EXPECT_EQ(onY, 2);
  }
}

// The seamed cylinder R = 5, h = 10, its lateral face drafted about its
// bottom disc under +z: by +5 degrees it narrows to the top radius 5 - 10
// tan 5 = 4.1251134, V = 655.986821; by -5 it widens to 5.8748866,
// 930.840564. The neutral element is the bottom face; the lateral face,
// given again in a second angle record without angle, drafts once. The
// cylinder whose lateral face is two halves gives the same frustums.
TEST_P(DynBlendDraft, CylinderDraftedIsAFrustum) {
  const double t = std::tan(5.0 * KROPI / 180.0);
  struct Row {
    bool halves;
    double angle, volume;
  };
  const Row rows[] = {{false, 5.0, 655.986821}, {false, -5.0, 930.840564}, {true, 5.0, 655.986821},
                      {true, -5.0, 930.840564}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.halves ? "halves " : "seamed ") + std::to_string(row.angle));
    const KROMathPoint bottom = At(0, 0, 0), top = At(0, 0, 10);
    const kro_test::Solid cylinder = row.halves ? kro_test::BuildCylinder(factory, bottom, top, 5.0)
                                                : kro_test::BuildSeamedCylinder(factory, bottom, top, 5.0);
    const std::vector<KROFace*> sides(cylinder.faces.begin() + 2, cylinder.faces.end());
    const double r = 5.0 - 10.0 * t * (row.angle > 0 ? 1.0 : -1.0);
    EXPECT_NEAR(KROPI * 10.0 / 3.0 * (25.0 + 5.0 * r + r * r), row.volume, 1e-6);
    const Snapshot before = Take(cylinder);
    KRODynDraftAngle lateral(Faces(sides), row.angle), again(Faces({cylinder.faces[2]}));
    KROListPtrKRODynDraftAngle angles;
    angles.Append(&lateral);
    angles.Append(&again);
    KRODynDraftRibbon ribbon(angles);
    KROListPtrKRODynDraftRibbon ribbons;
    ribbons.Append(&ribbon);
    KRODynDraftDomain domain(KROMathDirection(z), ribbons, KRODynDraftDomainNeutral, cylinder.faces[1]);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(factory, cylinder.body, KRODynDraftDefault, &journal));
    op->Add(&domain);
    EXPECT_EQ(op->Run(), 1);
    ExpectResult(*op, journal, cylinder, before, 4, row.volume, kCurved);
    // Every vertex on the bottom circle or on the top one of radius r.
    KROListPtrKROCell vertices;
    op->GetResult()->GetAllCells(vertices, 0);
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), p.GetZ() < 5.0 ? 5.0 : r, kOnPlane);
    }
  }
}

// The D-shaped prism (half a disc r = 10 on its diameter, h = 10) whose
// flat and round sides are drafted together by 5 degrees about its bottom
// under +z: the drafted plane and the drafted cone cross along the
// parabolas x^2 = r^2 - 2 r z t from the bottom corners, the section at
// height z the segment of the disc of radius r - z t beyond the chord at
// z t: V = 1355.051474 (the integral of that segment's area, see the draft
// tests); the taller h = 30 (h t = 0.26 r), 2939.943095, and h = 50,
// 3427.575930 (the parabolas' apex below the top: one self-relimitation
// track from corner to corner, cut across where the top tracks meet it;
// the skin vertices it merges stay out of the journal). A new body of
// four faces passing the body checker, its journal passing the journal
// checker, the prism as it was.
TEST_P(DynBlendDraft, BothSidesOfADPrism) {
  struct Row {
    double h, volume;
  };
  for (const Row& row : {Row{10.0, 1355.051474}, Row{30.0, 2939.943095}, Row{50.0, 3427.575930}}) {
  SCOPED_TRACE(row.h);
  const kro_test::Solid prism = kro_test::BuildDPrism(factory, At(0, 0, 0), z, 10.0, row.h);
  const Snapshot before = Take(prism);
  KRODynDraftAngle sides(Faces({prism.faces[3], prism.faces[2]}), 5.0);
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&sides);
  KRODynDraftRibbon ribbon(angles);
  KROListPtrKRODynDraftRibbon ribbons;
  ribbons.Append(&ribbon);
  KRODynDraftDomain domain(KROMathDirection(z), ribbons, KRODynDraftDomainNeutral, prism.faces[1]);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(factory, prism.body, KRODynDraftDefault, &journal));
  op->Add(&domain);
  EXPECT_EQ(op->Run(), 1);
  ExpectResult(*op, journal, prism, before, 4, row.volume, kCurved);
  }
}

// B's four sides drafted about its bottom face under +z by 5 degrees: the
// sign that narrows is the driver's (+5 narrows: each side on the plane
// through its bottom edge at 5 degrees to z), V = h(ab - (a + b)ht +
// 4/3 h^2 t^2) = 3913.359670; widening (-5) 8637.747500: a new body of six
// faces with that frustum's volume, passing the body checker, its journal
// passing the journal checker, B as it was.
TEST_P(DynBlendDraft, FourSidesOfB) {
  const double t = std::tan(5.0 * KROPI / 180.0), h = 30.0;
  struct Row {
    double angle, volume;
  };
  const double narrow = h * (200.0 - 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
  const double wide = h * (200.0 + 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
  EXPECT_NEAR(narrow, 3913.359670, 1e-6);
  EXPECT_NEAR(wide, 8637.747500, 1e-6);
  for (const Row& row : {Row{5.0, narrow}, Row{-5.0, wide}}) {
    SCOPED_TRACE(row.angle);
    DraftSidesOfB({b.faces[1], b.faces[2], b.faces[3], b.faces[4]}, row.angle, row.volume);
  }
}

// One side of B, and its two opposite sides x = 0 and x = 10 (two chains
// of faces apart, drafted in turn), narrowed by 5 degrees about its bottom
// under +z: the prism of the trapezoid, V = abh - n b h^2 t / 2 for n sides
// along b = 20 (t = tan 5 degrees): 5212.602028 and 4425.204057. A new body
// of six faces passing the body checker, its journal passing the journal
// checker, B as it was.
TEST_P(DynBlendDraft, OneSideAndOppositeSidesOfB) {
  const double t = std::tan(5.0 * KROPI / 180.0), h = 30.0;
  struct Row {
    std::vector<KROFace*> sides;
    double volume;
  };
  const Row rows[] = {{{b.faces[2]}, 5212.602028}, {{b.faces[2], b.faces[3]}, 4425.204057}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sides.size());
    const double closed = 6000.0 - static_cast<double>(row.sides.size()) * 20.0 * h * h * t / 2.0;
    EXPECT_NEAR(closed, row.volume, 1e-6);
    DraftSidesOfB(row.sides, 5.0, closed);
  }
}

// The barrel (the sphere R = 10 cut by the planes at heights -5 and 5 along
// its axis, its zone one face closing on a seam) drafted by 5 degrees from
// its zone's reflect line under the pull along the axis, through the
// dynamic draft's reflect domain: the zone below the reflect circle at the
// height 10 sin 5 degrees replaced by the cone tangent along it, V =
// 3093.392703 (the sphere's segment above and the frustum below, see the
// draft tests); a new body of 5 faces (the discs, the rest of the zone,
// the cone in two halves), its journal passing the checker against the
// barrel, the barrel unchanged. By 30 degrees the reflect circle is the top
// cap's edge: the whole zone goes, 4 faces, V = 4276.056667 (the frustum
// from that edge to the bottom cap).
TEST_P(DynBlendDraft, BarrelFromItsReflectLine) {
  struct Row {
    double angle;
    int faces;
    double volume;
  };
  for (const Row& row : {Row{5.0, 5, 3093.392703}, Row{30.0, 4, 4276.056667}}) {
    SCOPED_TRACE(row.angle);
    const kro_test::Solid barrel = kro_test::BuildBarrel(factory, At(0, 0, 0), z, 10.0, 5.0);
    const Snapshot before = Take(barrel);
    KRODynDraftAngle zone(Faces({barrel.faces[2]}), row.angle);
    KROListPtrKRODynDraftAngle angles;
    angles.Append(&zone);
    KRODynDraftRibbon ribbon(angles);
    KROListPtrKRODynDraftRibbon ribbons;
    ribbons.Append(&ribbon);
    KRODynDraftDomain domain(KROMathDirection(z), ribbons, KRODynDraftDomainReflect, nullptr);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(factory, barrel.body, KRODynDraftDefault, &journal));
    op->Add(&domain);
    EXPECT_EQ(op->Run(), 1);
    ExpectResult(*op, journal, barrel, before, row.faces, row.volume, kCurved);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, DynBlendDraft, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });

namespace {

using DynBlendDraftRefusals = DynBlendDraft;

// What a call raises as "<class>:<key>", the number in hexadecimal for an
// error of the older style (which has no key); "" when it returns.
std::string Outcome(const std::function<void()>& call) {
  try {
    call();
  } catch (KROErrorThrow& raised) {
    const std::string key = raised.Get()->GetMsgId();
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(raised.Get()->GetNumber()));
    return std::string(raised.Get()->IsA()) + ":" + (key.empty() ? std::string(number) : key);
  }
  return "";
}

// What a refused or failed run raises, each with B (its cells, shell and
// volume), the caller's journal and the factory as they were, and no
// result.
struct Refusal {
  const char* name;
  std::function<KRODynOperator*(KROPLXJournalList*)> make;
  const char* raised;
};

}  // namespace

TEST_P(DynBlendDraftRefusals, LeaveEverythingAsItWas) {
  ASSERT_NE(e, nullptr);
  const kro_test::Solid other =
      kro_test::BuildCuboid(factory, At(20, 0, 0), At(30, 0, 0), At(20, 10, 0), At(20, 0, 10));
  KROPlane* plane = factory->CreatePlane(At(0, 0, 15), z);
  const double nan = std::nan("");
  // Fillet records.
  KRODynFilletRadius r2(2.0, e, nullptr, nullptr), r12(12.0, e, nullptr, nullptr), rNegative(-1.0, e, nullptr, nullptr),
      rNaN(nan, e, nullptr, nullptr), rOff(2.0, other.edges[0], nullptr, nullptr);
  // A variable record on E: 2 at its start, 0 at its middle, 3 at its end.
  const double half = 0.5, whole = 1.0;
  KRODynFilletRadius r0(0.0, e, &half, nullptr), r3(3.0, e, &whole, nullptr);
  auto radii = [](std::initializer_list<KRODynFilletRadius*> list) {
    KROListPtrKRODynFilletRadius l;
    for (KRODynFilletRadius* r : list) l.Append(r);
    return l;
  };
  auto edgeRecord = [&](KROEdge* edge, const KROListPtrKRODynFilletRadius& rs, const KROListPtrKROEdge& special) {
    return std::make_shared<KRODynEdgeFilletRibbon>(Edges({edge}), rs, KROBody::KROPropagationTangent, special,
                                                    KRODynRolling);
  };
  const KROListPtrKROEdge none;
  std::vector<std::shared_ptr<KRODynEdgeFilletRibbon>> records = {
      edgeRecord(e, radii({&r12}), none),         edgeRecord(e, radii({&rNegative}), none),
      edgeRecord(e, radii({&rNaN}), none),        edgeRecord(other.edges[0], radii({&r2}), none),
      edgeRecord(e, radii({&rOff}), none),        edgeRecord(e, radii({}), none),
      edgeRecord(e, radii({&r2}), Edges({e})),    edgeRecord(e, radii({&r2, &r0, &r3}), none)};
  KRODynFaceFaceFilletRibbon faceFace(Faces({FaceAt(0, 10)}), Faces({FaceAt(1, 20)}), radii({&r2}), KRODynRolling,
                                      KROListPtrKROEdge());
  auto fillet = [&](KROBody* body, std::vector<KRODynEdgeFilletRibbon*> rs, bool withFaceFace) {
    return [=, &faceFace](KROPLXJournalList* journal) -> KRODynOperator* {
      KRODynFillet* op = KRODynCreateFillet(factory, body, journal);
      for (KRODynEdgeFilletRibbon* r : rs) op->Append(r);
      if (withFaceFace) op->Append(&faceFace);
      return op;
    };
  };
  // Chamfer records.
  KRODynChamferRibbon chamferZero(Edges({e}), KROListPtrKROFace(), KRODynd1d2, 0.0, 2.0,
                                  KROBody::KROPropagationTangent);
  KRODynChamferRibbon chamferForeignFace(Edges({e}), Faces({other.faces[0]}), KRODynd1d2, 2.0, 2.0,
                                         KROBody::KROPropagationTangent);
  KRODynChamferRibbon chamferTooWide(Edges({e}), KROListPtrKROFace(), KRODynd1d2, 12.0, 12.0,
                                     KROBody::KROPropagationTangent);
  auto chamfer = [&](KRODynChamferRibbon* record) {
    return [=](KROPLXJournalList* journal) -> KRODynOperator* {
      KRODynChamfer* op = KRODynCreateChamfer(factory, b.body, journal);
      if (record) op->Append(record);
      return op;
    };
  };
  // Draft domains.
  KRODynDraftAngle sides(Faces({b.faces[1], b.faces[2], b.faces[3], b.faces[4]}), 5.0),
      steep(Faces({b.faces[1], b.faces[2], b.faces[3], b.faces[4]}), 10.0),
      noAngle(Faces({b.faces[1], b.faces[2]})), foreign(Faces({b.faces[1], other.faces[2]}), 5.0);
  auto domain = [&](KRODynDraftAngle* angle, KRODynDraftDomainType type, const KROGeometry* neutral) {
    KROListPtrKRODynDraftAngle angles;
    angles.Append(angle);
    auto ribbon = std::make_shared<KRODynDraftRibbon>(angles);
    KROListPtrKRODynDraftRibbon ribbons;
    ribbons.Append(ribbon.get());
    return std::make_pair(ribbon, std::make_shared<KRODynDraftDomain>(KROMathDirection(z), ribbons, type, neutral));
  };
  auto neutral = domain(&sides, KRODynDraftDomainNeutral, b.faces[0]);
  auto removing = domain(&sides, KRODynDraftDomainRemove, b.faces[0]);
  auto noNeutral = domain(&sides, KRODynDraftDomainNeutral, nullptr);
  auto onPlane = domain(&sides, KRODynDraftDomainNeutral, nullptr);
  onPlane.second->SetNeutral(plane);
  auto withoutAngle = domain(&noAngle, KRODynDraftDomainNeutral, b.faces[0]);
  auto twoBodies = domain(&foreign, KRODynDraftDomainNeutral, b.faces[0]);
  auto collapsing = domain(&steep, KRODynDraftDomainNeutral, b.faces[0]);
  auto draft = [&](KRODynDraftDomain* d, KROPlane* parting) {
    return [=](KROPLXJournalList* journal) -> KRODynOperator* {
      KRODynDraft* op = KRODynCreateDraft(factory, b.body, KRODynDraftDefault, journal);
      if (d) op->Add(d);
      if (parting) op->Add(parting, 1, 0);
      return op;
    };
  };
  const char* const topology = "TopologicalOperatorsInputError:0x20002";
  const char* const value = "TopologicalOperatorsInputError:0x20001";
  const char* const notBuilt = "KROTopOpIntError:TopOpIntNotImplemented";
  const Refusal rows[] = {
      {"fillet of no body", fillet(nullptr, {records[0].get()}, false), topology},
      {"fillet without records", fillet(b.body, {}, false), topology},
      {"fillet of a null record", fillet(b.body, {nullptr}, false), topology},
      {"fillet r = 12 on E (wider than the face x = 10)", fillet(b.body, {records[0].get()}, false), nullptr},
      {"fillet r = -1", fillet(b.body, {records[1].get()}, false), value},
      {"fillet r = NaN", fillet(b.body, {records[2].get()}, false), value},
      {"fillet of another body's edge", fillet(b.body, {records[3].get()}, false), topology},
      {"fillet radius on another body's edge", fillet(b.body, {records[4].get()}, false), topology},
      {"fillet without radius", fillet(b.body, {records[5].get()}, false), value},
      {"fillet keeping edges", fillet(b.body, {records[6].get()}, false), notBuilt},
      // The record's lengths are checked first: 0 is no length.
      {"variable fillet of E with a null radius inside", fillet(b.body, {records[7].get()}, false), value},
      {"face/face fillet", fillet(b.body, {records[0].get()}, true), notBuilt},
      {"chamfer without records", chamfer(nullptr), topology},
      {"chamfer of 0", chamfer(&chamferZero), value},
      {"chamfer from another body's face", chamfer(&chamferForeignFace), topology},
      {"chamfer (12, 12) on E", chamfer(&chamferTooWide), nullptr},
      {"draft without domain", draft(nullptr, nullptr), topology},
      {"draft with a parting plane", draft(neutral.second.get(), plane), notBuilt},
      {"draft removing matter", draft(removing.second.get(), nullptr), notBuilt},
      {"neutral draft without neutral element", draft(noNeutral.second.get(), nullptr), topology},
      {"neutral draft about a plane", draft(onPlane.second.get(), nullptr), notBuilt},
      {"draft without angle", draft(withoutAngle.second.get(), nullptr), value},
      {"draft of faces of two bodies", draft(twoBodies.second.get(), nullptr), topology},
      {"B narrowed by 10 degrees (its top collapses)", draft(collapsing.second.get(), nullptr),
       "KROTopOpIntError:TopOpIntDraftRelimitation"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    const Snapshot before = Take(b);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynOperator> op(row.make(&journal));
    const std::string raised = Outcome([&] { op->Run(); });
    if (row.raised)
      EXPECT_EQ(raised, row.raised);
    else
      EXPECT_NE(raised, "");
    EXPECT_EQ(op->GetResult(), nullptr);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_TRUE(Take(b) == before);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, DynBlendDraftRefusals, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });

// With the log book keyed, the fillet's faces are named by the operator.
TEST_P(DynBlendDraft, WithTheLogBookKeyedTheFilletsFacesAreNamed) {
  ASSERT_NE(e, nullptr);
  KRODynFilletRadius r2(2.0, e, nullptr, nullptr);
  KROListPtrKRODynFilletRadius radii;
  radii.Append(&r2);
  KRODynEdgeFilletRibbon record(Edges({e}), radii, KROBody::KROPropagationTangent, KROListPtrKROEdge(),
                                KRODynRolling);
  KROPLXLogBook::JournalKey = 1;
  OpenItem();
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(factory, b.body, &journal));
  op->SetOperatorId("Fillet_1");
  op->Append(&record);
  op->Run();
  KROPLXLogBook::CloseItem();
  KROListPtrKROCell faces;
  op->GetResult()->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 7);
  int named = 0;
  for (int i = 1; i <= faces.Size(); ++i) {
    const KROPLXJournalObj* name = GetJournalObj(faces[i]);
    if (!name) continue;
    ++named;
    EXPECT_STREQ(name->GetText(), "Fillet_1");
  }
  EXPECT_GE(named, 1);
}

// A reflect domain reaches the draft driver: the sphere R = 10 drafted on
// its reflect lines by half a degree either way is refused by the driver's
// angle analysis (its initialisation error, 39); by 5 degrees the ribbon
// is made, and the relimited skin is refused before the sewing (38: an
// edge of its free border lies neither on the sphere nor on a
// complementary face). The sphere, the journal and the factory as they
// were.
TEST_P(DynBlendDraft, ReflectDraftsReachTheDriver) {
  const kro_test::Solid sphere = kro_test::BuildSphere(factory, KROMathAxis(At(0, 0, 60), x, y, z), 10.0);
  struct Row {
    double angle;
    const char* raised;
  };
  for (const Row& row : {Row{0.5, "KROTopOpIntError:TopOpIntDraftInitialization"},
                         Row{-0.5, "KROTopOpIntError:TopOpIntDraftInitialization"},
                         Row{5.0, "KROTopOpIntError:TopOpIntDraftRelimitation"}}) {
    const double angle = row.angle;
    SCOPED_TRACE(angle);
    const Snapshot before = Take(sphere);
    KRODynDraftAngle all(Faces(sphere.faces), angle);
    KROListPtrKRODynDraftAngle angles;
    angles.Append(&all);
    KRODynDraftRibbon ribbon(angles);
    KROListPtrKRODynDraftRibbon ribbons;
    ribbons.Append(&ribbon);
    KRODynDraftDomain domain(KROMathDirection(z), ribbons, KRODynDraftDomainReflect, nullptr);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(factory, sphere.body, KRODynDraftDefault, &journal));
    op->Add(&domain);
    EXPECT_EQ(kro_test_support::RaisedError([&] { op->Run(); }), row.raised);
    EXPECT_EQ(op->GetResult(), nullptr);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_TRUE(Take(sphere) == before);
  }
}

namespace {

// A point of a meridian half-plane of a solid of revolution: the distance
// from the axis and the height along it.
struct Meridian {
  double rho, z;
};
Meridian operator+(Meridian a, Meridian b) { return {a.rho + b.rho, a.z + b.z}; }
Meridian operator*(double s, Meridian a) { return {s * a.rho, s * a.z}; }

// The volume that a closed section of a meridian half-plane sweeps round
// the axis (Pappus: 2 pi times its first moment about the axis), its
// boundary given by straight pieces and circular arcs, integrated in closed
// form by Green's theorem: the moment is the integral of rho^2 / 2 dz.
class Sweep {
 public:
  void Line(Meridian p, Meridian q) {
    _moment += (q.z - p.z) * (p.rho * p.rho + p.rho * q.rho + q.rho * q.rho) / 6.0;
  }
  // The arc about c of radius s from p to q, the short way.
  void Arc(Meridian c, double s, Meridian p, Meridian q) {
    const double t0 = std::atan2(p.z - c.z, p.rho - c.rho);
    double t1 = std::atan2(q.z - c.z, q.rho - c.rho);
    while (t1 - t0 > KROPI) t1 -= 2.0 * KROPI;
    while (t1 - t0 < -KROPI) t1 += 2.0 * KROPI;
    auto primitive = [&](double t) {
      const double sn = std::sin(t);
      return s / 2.0 *
             (c.rho * c.rho * sn + 2.0 * c.rho * s * (t / 2.0 + std::sin(2.0 * t) / 4.0) + s * s * (sn - sn * sn * sn / 3.0));
    };
    _moment += primitive(t1) - primitive(t0);
  }
  double Volume() const { return 2.0 * KROPI * std::fabs(_moment); }

 private:
  double _moment = 0;
};

// What a fillet of radius r takes off the corner p of a meridian section
// whose faces leave p along the unit directions u1 and u2 (straight in
// the section): the kite p, t1, c, t2 less the ball's sector about c.
double FilletSweep(Meridian p, Meridian u1, Meridian u2, double r) {
  const double angle = std::acos(u1.rho * u2.rho + u1.z * u2.z);
  const Meridian bisector = (1.0 / std::hypot(u1.rho + u2.rho, u1.z + u2.z)) * (u1 + u2);
  const Meridian c = p + (r / std::sin(angle / 2.0)) * bisector;
  const Meridian t1 = p + (r / std::tan(angle / 2.0)) * u1, t2 = p + (r / std::tan(angle / 2.0)) * u2;
  Sweep sweep;
  sweep.Line(p, t1);
  sweep.Arc(c, r, t1, t2);
  sweep.Line(t2, p);
  return sweep.Volume();
}

// A chamfer cutting d1 along u1 and d2 along u2 off the corner p.
double ChamferSweep(Meridian p, Meridian u1, Meridian u2, double d1, double d2) {
  Sweep sweep;
  const Meridian a = p + d1 * u1, b = p + d2 * u2;
  sweep.Line(p, a);
  sweep.Line(a, b);
  sweep.Line(b, p);
  return sweep.Volume();
}

Meridian Unit(double rho, double z) {
  const double n = std::hypot(rho, z);
  return {rho / n, z / n};
}

}  // namespace

// The rims of solids of revolution through the dynamic fillet and chamfer,
// in place and turned: a record on one arc of the rim (a closed tangent
// chain of two arcs across the lateral halves' seams) rounds or bevels the
// whole rim. The volume taken off is the section cut off the rim swept
// round the axis (Pappus): for the cylinder R = 10, H = 20 filleted by
// r = 2 the section r^2 (1 - pi/4) at c = r (5/6 - pi/4) / (1 - pi/4) from
// both faces, 2 pi (R - c) r^2 (1 - pi/4) = 51.526; the cone's and the
// frustum's rims meet at other angles (the cone of base radius 10 and
// height 15, the frustum from 10 to 6 over 12). Each result is a new body
// of one closed shell passing the body checker, its journal the journal
// checker, the solid unchanged.
TEST_P(DynBlendDraft, RimsOfSolidsOfRevolution) {
  const double pi4 = 1.0 - KROPI / 4.0, c = 2.0 * (5.0 / 6.0 - KROPI / 4.0) / pi4;
  EXPECT_NEAR(FilletSweep({10, 20}, {-1, 0}, {0, -1}, 2.0), 2.0 * KROPI * (10.0 - c) * 4.0 * pi4, 1e-9);
  EXPECT_NEAR(2.0 * KROPI * (10.0 - c) * 4.0 * pi4, 51.526, 1e-3);
  // By r = 5 and 7 the cylinder keeps 5983.737725 and 5725.784230.
  EXPECT_NEAR(2000.0 * KROPI - FilletSweep({10, 20}, {-1, 0}, {0, -1}, 5.0), 5983.737725, 1e-6);
  EXPECT_NEAR(2000.0 * KROPI - FilletSweep({10, 20}, {-1, 0}, {0, -1}, 7.0), 5725.784230, 1e-6);
  enum Shape { kCylinderTop, kCylinderBottom, kConeBase, kFrustumTop, kFrustumBottom };
  struct Row {
    const char* name;
    Shape shape;
    bool chamfer;
    double first, second;  // the radius, or the chamfer's lengths
    int faces;
    const char* refused[2];  // what the run raises, in place and turned, when the driver refuses it
  };
  const Row rows[] = {
      {"cylinder's top rim, r = 2", kCylinderTop, false, 2.0, 0, 6, {nullptr, nullptr}},
      {"cylinder's top rim, r = 3", kCylinderTop, false, 3.0, 0, 6, {nullptr, nullptr}},
      {"cylinder's top rim, r = 1", kCylinderTop, false, 1.0, 0, 6, {nullptr, nullptr}},
      // Each blend face's track a stretch of its contact's longer edge curve.
      {"cylinder's top rim, r = 5", kCylinderTop, false, 5.0, 0, 6, {nullptr, nullptr}},
      {"cylinder's top rim, r = 7", kCylinderTop, false, 7.0, 0, 6, {nullptr, nullptr}},
      {"cylinder's top rim, chamfer (2, 3)", kCylinderTop, true, 2.0, 3.0, 6, {nullptr, nullptr}},
      {"frustum's top rim (obtuse), r = 2", kFrustumTop, false, 2.0, 0, 6, {nullptr, nullptr}},
      {"frustum's top rim (obtuse), chamfer (1, 2)", kFrustumTop, true, 1.0, 2.0, 6, {nullptr, nullptr}},
      {"cylinder's bottom rim, r = 2", kCylinderBottom, false, 2.0, 0, 6, {nullptr, nullptr}},
      {"cone's base rim, r = 2", kConeBase, false, 2.0, 0, 5, {nullptr, nullptr}},
      {"cone's base rim, chamfer (2, 2)", kConeBase, true, 2.0, 2.0, 5, {nullptr, nullptr}},
      // Where the ring comes round to the seam it started from, the connect
      // solver's piece of no extent is dropped (it holds no step).
      {"cylinder's bottom rim, r = 1", kCylinderBottom, false, 1.0, 0, 6, {nullptr, nullptr}},
      {"cone's base rim, r = 1", kConeBase, false, 1.0, 0, 5, {nullptr, nullptr}},
      {"frustum's bottom rim (acute), r = 1.5", kFrustumBottom, false, 1.5, 0, 6, {nullptr, nullptr}},
      // The relimitation meets an intersection start that the two faces
      // cannot both hold: that pair gives no step (it raised 23 before).
      {"cylinder's bottom rim, chamfer (2, 3)", kCylinderBottom, true, 2.0, 3.0, 6, {nullptr, nullptr}},
      {"frustum's bottom rim (acute), chamfer (1, 2)", kFrustumBottom, true, 1.0, 2.0, 6, {nullptr, nullptr}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double R = 10, top = 0, H = 0;
    kro_test::Solid solid;
    switch (row.shape) {
      case kCylinderTop:
      case kCylinderBottom:
        H = 20, top = R;
        solid = kro_test::BuildCylinder(factory, At(0, 0, 0), At(0, 0, H), R);
        break;
      case kConeBase:
        H = 15, top = 0;
        solid = kro_test::BuildCone(factory, At(0, 0, 0), At(0, 0, H), R);
        break;
      case kFrustumTop:
      case kFrustumBottom:
        H = 12, top = 6;
        solid = kro_test::BuildCylinder(factory, At(0, 0, 0), At(0, 0, H), R, 1, top);
        break;
    }
    const bool atTop = row.shape == kCylinderTop || row.shape == kFrustumTop;
    // The rim's corner in the meridian half-plane and the directions of its
    // two faces there: the disc towards the axis, the lateral face away
    // from the disc.
    const Meridian corner = atTop ? Meridian{top, H} : Meridian{R, 0};
    const Meridian disc{-1, 0};
    const Meridian side = atTop ? Unit(R - top, -H) : Unit(top - R, H);
    const double removed = row.chamfer ? ChamferSweep(corner, disc, side, row.first, row.second)
                                       : FilletSweep(corner, disc, side, row.first);
    const double full = KROPI * H / 3.0 * (R * R + R * top + top * top);
    // One arc of the rim: both its vertices on the rim's circle.
    const double zRim = atTop ? H : 0.0;
    KROEdge* rim = nullptr;
    for (KROEdge* edge : solid.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (v0 != v1 && std::fabs(Local(v0).GetZ() - zRim) < kOnPlane && std::fabs(Local(v1).GetZ() - zRim) < kOnPlane)
        rim = edge;
    }
    ASSERT_NE(rim, nullptr);
    const Snapshot before = Take(solid);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynOperator> op;
    KRODynFilletRadius radius(row.first, rim, nullptr, nullptr);
    KROListPtrKRODynFilletRadius radii;
    radii.Append(&radius);
    KRODynEdgeFilletRibbon fillet(Edges({rim}), radii, KROBody::KROPropagationTangent, KROListPtrKROEdge(),
                                  KRODynRolling);
    // The first length on the disc.
    KROFace* discFace = solid.faces[atTop ? 0 : 1];
    if (row.shape == kConeBase) discFace = solid.faces[0];
    KRODynChamferRibbon bevel(Edges({rim}), Faces({discFace}), KRODynd1d2, row.first, row.second,
                              KROBody::KROPropagationTangent);
    if (row.chamfer) {
      KRODynChamfer* chamfer = KRODynCreateChamfer(factory, solid.body, &journal);
      chamfer->Append(&bevel);
      op.reset(chamfer);
    } else {
      KRODynFillet* dyn = KRODynCreateFillet(factory, solid.body, &journal);
      dyn->Append(&fillet);
      op.reset(dyn);
    }
    const std::string raised = Outcome([&] { op->Run(); });
    const char* const refused = row.refused[GetParam() ? 1 : 0];
    if (refused) {
      EXPECT_EQ(raised, refused);
      EXPECT_EQ(op->GetResult(), nullptr);
      EXPECT_EQ(journal.GetNbChildren(), 0);
      EXPECT_TRUE(Take(solid) == before);
      continue;
    }
    EXPECT_EQ(raised, "");
    if (!raised.empty()) continue;
    EXPECT_NEAR(Volume(solid.body), full, kPlanar * full);
    // Within the blend's area times a tenth of the resolution (1e-3), the
    // area at most the section's width round the rim's widest circle.
    const double angle = std::acos(disc.rho * side.rho + disc.z * side.z);
    const double width = row.chamfer ? std::hypot(row.first * disc.rho - row.second * side.rho,
                                                  row.first * disc.z - row.second * side.z)
                                     : row.first * (KROPI - angle);
    const double volume = full - removed;
    ExpectResult(*op, journal, solid, before, row.faces, volume, width * 2.0 * KROPI * R * 1e-4 / volume);
  }
}

// The equator of the hemisphere Rs = 10 (the sphere split through its
// centre by the dynamic split), between its flat disc and its sphere, at
// right angles: the ball of radius r touching both stands at r above the
// disc and Rs - r from the centre, rho_c = sqrt((Rs - r)^2 - r^2) from the
// axis; the section between the disc, the ball and the sphere swept round
// the axis is what the fillet takes (Pappus), r = 1 and 2: the result
// passing the checkers, its volume the closed form.
TEST_P(DynBlendDraft, EquatorOfAHemisphere) {
  const double Rs = 10.0;
  const kro_test::Solid sphere = kro_test::BuildSphere(factory, KROMathAxis(At(0, 0, 0), x, y, z), Rs);
  KROPlane* plane = factory->CreatePlane(At(0, 0, 0), z);
  std::unique_ptr<KRODynSplit> split(KRODynCreateSplit(factory, sphere.body, KRODynSplitDefault, nullptr));
  split->SetSplit(plane);
  split->Run();
  kro_test::Solid half;
  half.body = split->GetResult();
  ASSERT_NE(half.body, nullptr);
  KROListPtrKROCell cells;
  half.body->GetAllCells(cells, -1);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    if (auto* v = dynamic_cast<KROVolume*>(cells[i])) half.volume = v;
    if (auto* e = dynamic_cast<KROEdge*>(cells[i])) half.edges.push_back(e);
    if (auto* f = dynamic_cast<KROFace*>(cells[i])) half.faces.push_back(f);
  }
  ASSERT_NE(half.volume, nullptr);
  half.shell = dynamic_cast<KROShell*>(half.volume->GetDomain(1));
  ASSERT_NE(half.shell, nullptr);
  const double full = 2.0 / 3.0 * KROPI * Rs * Rs * Rs;
  ASSERT_NEAR(Volume(half.body), full, kCurved * full);
  // An arc of the equator: both its vertices on the disc's plane.
  KROEdge* equator = nullptr;
  for (KROEdge* edge : half.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    if (v0 != v1 && std::fabs(Local(v0).GetZ()) < kOnPlane && std::fabs(Local(v1).GetZ()) < kOnPlane) equator = edge;
  }
  ASSERT_NE(equator, nullptr);
  for (double r : {1.0, 2.0}) {
    SCOPED_TRACE(r);
    const Meridian corner{Rs, 0}, ball{std::sqrt((Rs - r) * (Rs - r) - r * r), r};
    const Meridian onDisc{ball.rho, 0}, onSphere = (Rs / (Rs - r)) * ball;
    Sweep sweep;
    sweep.Line(corner, onDisc);
    sweep.Arc(ball, r, onDisc, onSphere);
    sweep.Arc({0, 0}, Rs, onSphere, corner);
    const Snapshot before = Take(half);
    KRODynFilletRadius radius(r, equator, nullptr, nullptr);
    KROListPtrKRODynFilletRadius radii;
    radii.Append(&radius);
    KRODynEdgeFilletRibbon record(Edges({equator}), radii, KROBody::KROPropagationTangent, KROListPtrKROEdge(),
                                  KRODynRolling);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(factory, half.body, &journal));
    op->Append(&record);
    const std::string raised = Outcome([&] { op->Run(); });
    ASSERT_EQ(raised, "");
    ExpectResult(*op, journal, half, before, static_cast<int>(half.faces.size()) + 2, full - sweep.Volume(), kCurved);
  }
}
