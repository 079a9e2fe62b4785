// Prisms of planar profiles against closed forms: topology, volume and
// centre from the mass properties, the journal of the generated cells, and
// the refusals made before anything is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolateBody.h"
#include "KROExtruder.h"
#include "KROCircle.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPolygon.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROWire.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROSweep.h"
#include "KROSweepKinds.h"
#include "KROSweepLimit.h"
#include "KROMathBox.h"
#include "KROTestRaised.h"
#include "KROTopBodyTools.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using PrismTest = OperatorTest;

// A sweep owns its limits, operand and journal: it cannot be copied.
static_assert(!std::is_copy_constructible<KROSweep>::value && !std::is_copy_assignable<KROSweep>::value);
static_assert(!std::is_copy_constructible<KROPrism>::value && !std::is_copy_constructible<KRORevol>::value);

// A valid body with these numbers of faces, edges and vertices.
void ExpectCells(KROBody* body, int faces, int edges, int vertices) {
  EXPECT_EQ(Defect(body), "");
  EXPECT_EQ(Count(body, 2), faces);
  EXPECT_EQ(Count(body, 1), edges);
  EXPECT_EQ(Count(body, 0), vertices);
}

TEST_F(PrismTest, BoxFromARectangle) {
  KROBody* profile = Rectangle(factory, 10, 20);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 30.0, &journal);
  prism.Run();
  KROBody* result = prism.GetResult();
  ExpectCells(result, 6, 12, 8);
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i)
    EXPECT_NE(dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[i])->GetSurface()), nullptr);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 6000.0, 6000.0 * 1e-7);
  const KROMathPoint g = mass.GetCenterOfGravity();
  EXPECT_NEAR(g.GetX(), 5.0, 1e-6);
  EXPECT_NEAR(g.GetY(), 10.0, 1e-6);
  EXPECT_NEAR(g.GetZ(), 15.0, 1e-6);
  // Six faces named, each from (center edge, profile edge) or (center
  // vertex, profile face); no edge between two faces.
  const std::vector<KROPLXJournalItem*> items = Type21Items(prism.GetTopReport());
  int sides = 0, caps = 0;
  for (KROPLXJournalItem* item : items) {
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    auto* made = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    ASSERT_NE(made, nullptr);
    if (made->GetDimension() != 2) continue;
    ASSERT_EQ(item->GetOldObjects().Size(), 2);
    auto* center = dynamic_cast<KROCell*>(item->GetOldObjects()[1]);
    auto* prof = dynamic_cast<KROCell*>(item->GetOldObjects()[2]);
    ASSERT_TRUE(center && prof);
    if (center->GetDimension() == 1 && prof->GetDimension() == 1) ++sides;
    if (center->GetDimension() == 0 && prof->GetDimension() == 2) ++caps;
  }
  EXPECT_EQ(sides, 4);
  EXPECT_EQ(caps, 2);
  double low = 0.0, high = 0.0;
  prism.GetLength(KROMathPoint(0, 0, 0), KROMathDirection(KROMathVector(0, 0, 1)), low, high);
  EXPECT_NEAR(low, 0.1, factory->GetResolution(0));
  EXPECT_NEAR(high, 29.9, factory->GetResolution(0));
  EXPECT_EQ(prism.GetTopCellList().Size(), 1);
  EXPECT_EQ(prism.GetBottomCellList().Size(), 1);
  // Limits stay readable after the run.
  ASSERT_NE(prism.GetLimit(End), nullptr);
  EXPECT_EQ(prism.GetLimit(End)->GetOffset(), 30.0);
}

TEST_F(PrismTest, CylinderFromADiscOfOneClosedEdge) {
  KROPrism prism(factory, Disc(factory, 5.0), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 10.0, nullptr);
  prism.Run();
  KROBody* result = prism.GetResult();
  ExpectCells(result, 3, 3, 2);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 250.0 * KROPI, 250.0 * KROPI * 1e-7);
}

// GetLength measures along the given direction, not along the world box's
// shadow on it: a square drawn normal to an oblique direction and swept 30
// along it gives (0.1, 29.9) from its corner; a square of the xy-plane
// swept along (0, 1, 1) reaches 30 + 10 / sqrt 2 along that direction; a
// torus turned off the world axes reaches its tube's radius either side of
// its middle plane along its axis.
TEST_F(PrismTest, LengthAlongTheGivenDirection) {
  const KROMathVector g = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  KROMathVector u = KROMathVector(0, 0, 1) ^ g;
  u = u * (1.0 / u.Norm());
  const KROMathPoint corner(2, -1, 4);
  KROPlane* normal = factory->CreatePlane(corner, u, g ^ u);
  const KROSurParam square[4] = {KROSurParam(0, 0), KROSurParam(10, 0), KROSurParam(10, 10), KROSurParam(0, 10)};
  const double res = factory->GetResolution(0);
  {
    KROPrism prism(factory, KROPolygon(factory, normal, square, 4, nullptr), KROMathDirection(g), 0.0, 30.0,
                   nullptr);
    prism.Run();
    double low = 0.0, high = 0.0;
    prism.GetLength(corner, KROMathDirection(g), low, high);
    EXPECT_NEAR(low, 0.1, res);
    EXPECT_NEAR(high, 29.9, res);
    // Against the direction from the far end: the same span.
    prism.GetLength(corner + 30.0 * g, KROMathDirection(-1.0 * g), low, high);
    EXPECT_NEAR(low, 0.1, res);
    EXPECT_NEAR(high, 29.9, res);
  }
  {
    const KROMathVector d = KROMathVector(0, 1, 1) * (1.0 / std::sqrt(2.0));
    KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(d), 0.0, 30.0, nullptr);
    prism.Run();
    double low = 0.0, high = 0.0;
    prism.GetLength(KROMathPoint(0, 0, 0), KROMathDirection(d), low, high);
    EXPECT_NEAR(low, 0.1, res);
    EXPECT_NEAR(high, 30.0 + 10.0 / std::sqrt(2.0) - 0.1, res);
  }
  {
    const KROMathPoint centre(1, 2, 3);
    KROPlane* meridian = factory->CreatePlane(centre + 5.0 * u, u, g);
    KRORevol revol(factory, Disc(factory, 1.0, meridian),
                   KROMathAxis(centre, KROMathDirection(u), KROMathDirection(g ^ u), KROMathDirection(g)), 0.0,
                   2.0 * KROPI, nullptr);
    revol.Run();
    double low = 0.0, high = 0.0;
    revol.GetLength(centre, KROMathDirection(g), low, high);
    EXPECT_NEAR(low, -0.9, res);
    EXPECT_NEAR(high, 0.9, res);
  }
}

// An open wire is extended at both ends, straight along its end tangents,
// until it passes the box of the closure body (the rectangle [0,10]x[0,20]
// by default) grown by 0.2, and 0.2 beyond. End tangents that turn (a
// quarter and a half turn here) close it by an arc bulging away from the
// wire, on
// the circle through both ends and the point M at (1 + cos a) R from the
// chord's middle, R half the box's diagonal and sin a = chord / 2R (a right
// angle past 1). Ends running the same way are closed by the chord.
// Volumes: the closed area times 4; the area is the
// polygon of the extended wire plus the circular segment of height
// (1 + cos a) R on the chord.
struct ClosureCase {
  const char* name;
  std::vector<KROMathPoint> wire;
  int faces, added, given;  // the prism's faces, the closure's added and kept edges
  double sketch = 10.0;     // the closure body: the rectangle [0,sketch]x[0,2 sketch]
  // The prism closes its wire its own way: each end straight on along its
  // tangent to the line F across the bisector E of the ends (through their
  // middle, along the sum of the outward tangents), where the closure
  // body's box (grown by 0.01) ends along E, and F closes it. 0: the
  // prism closes it as the general sweep does (ends leaving in opposite
  // directions have no bisector).
  double prismArea = 0.0;
};

// `replaced`: the ends are extended in replace mode (each end edge
// replaced by a longer one, which counts as added), so the solid has two
// faces fewer and two fewer of the given edges are kept.
void CheckClosure(const ClosureCase& c, KROSweep& sweep, KROBody* profile, KROBody* sketch, KROBody* center,
                  bool replaced, KROPLXJournalList& journal) {
  const int fewer = replaced ? 2 : 0;
  sweep.SetProfileClosure(1, sketch);  // the sketch the ends lie on
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "");
  // The whole journal: every cell of the solid traced back to the caller's
  // wire, nothing named from the removed extended wire.
  // The sketch is a tool of the cut (the closure's limits' body).
  KROTopCheckJournal checker(&journal, result, profile, 0);
  if (center) checker.AddInputBody(center, 0);
  checker.AddInputBody(sketch, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  EXPECT_EQ(Count(result, 2), c.faces - fewer);
  // The extended ends, from the sketch's box.
  const KROMathBox box = BoxCalculation(sketch);
  int unextended = 0;
  auto extend = [&](const KROMathPoint& p, const KROMathPoint& from) {
    const KROMathVector d = (p - from) * (1.0 / (p - from).Norm());
    double reach = 0.0;
    for (int i = 0; i < 8; ++i) {
      const KROMathPoint corner((i & 1 ? box.GetHigh() : box.GetLow()).GetX() + (i & 1 ? 0.2 : -0.2),
                                (i & 2 ? box.GetHigh() : box.GetLow()).GetY() + (i & 2 ? 0.2 : -0.2), 0.0);
      reach = std::max(reach, (corner - p) * d);
    }
    // The prism adds a default length of 0.2; the general sweep (`replaced`)
    // extends in the frame at each end of its center, with none: an end
    // with nothing to reach stays, its edge given and not replaced.
    if (replaced && reach <= 0.0) ++unextended;
    return p + (reach + (replaced ? 0.0 : 0.2)) * d;
  };
  std::vector<KROMathPoint> chain = c.wire;
  chain.front() = extend(c.wire[0], c.wire[1]);
  chain.back() = extend(c.wire.back(), c.wire[c.wire.size() - 2]);
  chain.insert(chain.begin() + 1, c.wire.front());
  chain.insert(chain.end() - 1, c.wire.back());
  double polygon = 0.0;
  for (size_t k = 0; k < chain.size(); ++k) {
    const KROMathPoint& p = chain[k];
    const KROMathPoint& q = chain[(k + 1) % chain.size()];
    polygon += 0.5 * (p.GetX() * q.GetY() - q.GetX() * p.GetY());
  }
  const double chord = chain.front().DistanceTo(chain.back());
  const double R = 0.5 * box.GetDiagonalLength();
  const double a = chord > 2.0 * R ? 0.5 * KROPI : std::asin(chord / (2.0 * R));
  // Parallel end edges: closed by the chord alone.
  const KROMathVector t1 = c.wire[1] - c.wire[0], t2 = c.wire.back() - c.wire[c.wire.size() - 2];
  const bool straight = (t1 ^ t2).Norm() <= 1e-12 * t1.Norm() * t2.Norm() && t1 * t2 > 0.0;
  const double shared = std::fabs(polygon) + (straight ? 0.0 : CircularSegment(chord, (1.0 + std::cos(a)) * R));
  const double area = !replaced && c.prismArea > 0.0 ? c.prismArea : shared;
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 4.0 * area, 4.0 * area * 1e-7);
  KROListPtrKROCell added, given;
  sweep.GetProfileCell(added, given);
  EXPECT_EQ(added.Size(), c.added - unextended);
  EXPECT_EQ(given.Size(), c.given - fewer + unextended);
  EXPECT_EQ(profile->GetNbDomains(), 1);  // the caller's profile is unchanged
  EXPECT_EQ(Count(profile, 1), static_cast<int>(c.wire.size()) - 1);
  // Closure off: nothing closed, both lists untouched.
  sweep.SetProfileClosure(0, nullptr);
  KROListPtrKROCell none, kept;
  sweep.GetProfileCell(none, kept);
  EXPECT_EQ(none.Size() + kept.Size(), 0);
}

class ProfileClosure : public OperatorTest, public ::testing::WithParamInterface<ClosureCase> {};

TEST_P(ProfileClosure, SolidFromTheClosedProfile) {
  const ClosureCase& c = GetParam();
  // The prism, and the general sweep along the segment from the origin up
  // to z = 4 with the frame translated along it.
  for (bool general : {false, true}) {
    SCOPED_TRACE(general ? "general sweep" : "prism");
    KROBody* profile = Polyline(factory, c.wire);
    KROBody* sketch = Rectangle(factory, c.sketch, 2.0 * c.sketch);
    KROPLXJournalList journal;
    KROBody* center = general ? Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4)}) : nullptr;
    KROExtruderByLine extruder(factory, KROMathPoint(0, 0, 0));
    std::unique_ptr<KROSweep> sweep;
    if (general)
      sweep = std::make_unique<KROSweepDef>(factory, profile, center, &extruder, &journal);
    else
      sweep = std::make_unique<KROPrism>(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0,
                                         &journal);
    CheckClosure(c, *sweep, profile, sketch, center, general, journal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileClosure,
    ::testing::Values(
        // A quarter turn; the chord is longer than the diameter (a = pi/2).
        // The prism: E runs along (-1, 1) from (5, 2.5), the box's corner
        // (-0.01, 20.01) puts F on -x + y = 20.02, and the closed face is
        // the right triangle of legs 30.02.
        ClosureCase{"Corner",
                    {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)},
                    7,
                    3,
                    2,
                    10.0,
                    0.5 * 30.02 * 30.02},
        // A half turn; a short chord: the major arc of the circle of radius R.
        // The prism: both ends leave along -x, F is x = -0.01, the face the
        // rectangle [-0.01, 10] x [0, 5].
        ClosureCase{"ThreeEdges",
                    {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0), KROMathPoint(0, 5, 0)},
                    8,
                    3,
                    3,
                    10.0,
                    10.01 * 5.0},
        // A spiral whose ends both run along +x: the straight chord. The
        // small sketch lies behind the end, which is extended by 0.2 alone.
        ClosureCase{"ParallelEnds",
                    {KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(20, 20, 0), KROMathPoint(0, 20, 0),
                     KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0)},
                    10, 3, 5, 1.0}),
    [](const ::testing::TestParamInfo<ClosureCase>& info) { return std::string(info.param.name); });

TEST_F(PrismTest, ProfileClosureRefusals) {
  // Corners on one line, and corners off one plane: nothing to close.
  KROBody* straight = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(9, 0, 0)});
  KROPrism line(factory, straight, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  line.SetProfileClosure(1, Rectangle(factory, 10, 20));
  EXPECT_EQ(kro_test_support::RaisedError([&] { line.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  KROBody* skew = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(5, 5, 0),
                                     KROMathPoint(5, 5, 5)});
  KROPrism bent(factory, skew, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  bent.SetProfileClosure(1, Rectangle(factory, 10, 20));
  EXPECT_EQ(kro_test_support::RaisedError([&] { bent.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  // A closure with no body to close against.
  KROPrism alone(factory, Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(5, 5, 0)}),
                 KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  alone.SetProfileClosure(1, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { alone.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  // A face is no wire to close.
  KROPrism face(factory, Rectangle(factory, 10, 20), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  face.SetProfileClosure(1, Rectangle(factory, 10, 20));
  EXPECT_EQ(kro_test_support::RaisedError([&] { face.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
}

TEST_F(PrismTest, SkinFromAnOpenWire) {
  KROBody* wire = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)});
  KROPrism prism(factory, wire, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  ASSERT_EQ(Count(result, 2), 2);
  EXPECT_EQ(Count(result, 1), 7);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetWetArea(), 60.0, 60.0 * 1e-7);
  // Both faces and the six free edges are named; the edge between the two
  // faces is not.
  int faces = 0, edges = 0;
  for (KROPLXJournalItem* item : Type21Items(prism.GetTopReport())) {
    auto* made = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    if (!made || item->GetOldObjects().Size() != 2) continue;
    if (made->GetDimension() == 2) ++faces;
    if (made->GetDimension() == 1) {
      ++edges;
      EXPECT_LT(made->GetNbBoundedCells(result), 2);
    }
  }
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(edges, 6);
}

// Every use of a generated edge on a face has its pcurve, joined to the
// edge's curve and lying on it, and the journal names exactly the edges
// bounding fewer than two faces, and every volume: on boxes, a seam, a
// skin, a turned placement run backwards from a negative offset, a concave
// profile swept downwards, and a profile of two faces whose volumes merge.
struct PCurvesCase {
  const char* name;
  KROBody* (*profile)(KROGeoFactory*);
  KROMathVector direction;
  double start, end;
  int faces;
  double volume;  // 0 for a skin
};

void PrintTo(const PCurvesCase& c, std::ostream* os) { *os << c.name; }

class PrismPCurves : public OperatorTest, public ::testing::WithParamInterface<PCurvesCase> {};

KROBody* PolygonOn(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                   const std::vector<KROSurParam>& corners) {
  return KROPolygon(f, f->CreatePlane(o, u, v), corners.data(), static_cast<int>(corners.size()), nullptr);
}

// The squares [0,3]x[0,3] and [3,6]x[0,3] of the plane z = 0, two faces of
// one shell sharing the edge x = 3: their prisms' volumes merge into one.
KROBody* TwoSquares(KROGeoFactory* f) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  const double c[6][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {6, 0}, {6, 3}};
  std::vector<KROVertex*> v;
  for (int k = 0; k < 6; ++k) v.push_back(kro_test::NewVertex(f, s.body));
  auto edge = [&](int a, int b) {
    KROPLine* pl = f->CreatePLine(KROSurParam(c[a][0], c[a][1]), KROSurParam(c[b][0], c[b][1]), plane);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), v[static_cast<size_t>(a)], v[static_cast<size_t>(b)]);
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
  s.body->Completed(1, "two squares");
  return s.body;
}

TEST_P(PrismPCurves, EveryUseHasItsPCurveOnTheEdgeCurve) {
  const PCurvesCase& c = GetParam();
  KROPLXJournalList journal;
  KROPrism prism(factory, c.profile(factory), KROMathDirection(c.direction), c.start, c.end, &journal);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(Count(result, 2), c.faces);
  if (c.volume > 0.0) EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  const double res = factory->GetResolution(0);
  std::vector<const KROGeometry*> named;
  for (KROPLXJournalItem* item : Type21Items(prism.GetTopReport()))
    if (item->GetOldObjects().Size() == 2) named.push_back(item->GetNewObjects()[1]);
  KROListPtrKROCell edges;
  result->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROEdgeCurve* curve = edge->GetCurve();
    ASSERT_NE(curve, nullptr);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(result, faces);
    for (int32_t k = 1; k <= faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(faces[k]);
      const int16_t side = edge->GetSideOnFace(face);
      for (int16_t s : {int16_t(1), int16_t(-1)}) {
        if (side != 2 && s != side) continue;
        KROPCurve* pcurve = edge->GetGeometryOnFace(face, s);
        ASSERT_NE(pcurve, nullptr) << c.name << " edge " << i << " face " << k << " side " << s;
        EXPECT_TRUE(curve->IsHolding(pcurve)) << c.name << " edge " << i << " face " << k << " side " << s;
        KROCrvLimits limits;
        pcurve->GetLimits(limits);
        for (double r : {0.0, 0.5, 1.0}) {
          KROCrvParam t;
          double distance = 1.0;
          ASSERT_TRUE(curve->GetParamOfPoint(pcurve->EvalPoint(limits.GetLowValue() + r * limits.GetLength()), t,
                                             nullptr, &distance));
          EXPECT_LE(distance, res) << c.name << " edge " << i << " face " << k << " at " << r;
        }
      }
    }
    const bool isNamed = std::find(named.begin(), named.end(), edge) != named.end();
    EXPECT_EQ(isNamed, faces.Size() < 2) << c.name << " edge " << i;
  }
  // Every volume has its origin, a merged one included.
  KROListPtrKROCell volumes;
  result->GetAllCells(volumes, 3);
  EXPECT_EQ(volumes.Size(), c.volume > 0.0 ? 1 : 0);
  for (int32_t i = 1; i <= volumes.Size(); ++i)
    EXPECT_NE(std::find(named.begin(), named.end(), volumes[i]), named.end()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PrismPCurves,
    ::testing::Values(
        PCurvesCase{"box", [](KROGeoFactory* f) { return Rectangle(f, 10, 20); }, KROMathVector(0, 0, 1), 0.0, 30.0,
                    6, 6000.0},
        PCurvesCase{"seam", [](KROGeoFactory* f) { return Disc(f, 5.0); }, KROMathVector(0, 0, 1), 0.0, 10.0, 3,
                    250.0 * KROPI},
        PCurvesCase{"skin",
                    [](KROGeoFactory* f) {
                      return Polyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)});
                    },
                    KROMathVector(0, 0, 1), 0.0, 4.0, 2, 0.0},
        PCurvesCase{"turned",
                    [](KROGeoFactory* f) {
                      return PolygonOn(f, KROMathPoint(1, 2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                                       {KROSurParam(0, 0), KROSurParam(4, 0), KROSurParam(4, 3), KROSurParam(0, 3)});
                    },
                    KROMathVector(0.8, -0.6, 0), -2.0, 5.0, 6, 84.0},
        PCurvesCase{"concave",
                    [](KROGeoFactory* f) {
                      return PolygonOn(f, KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0),
                                       {KROSurParam(0, 0), KROSurParam(6, 0), KROSurParam(6, 2), KROSurParam(2, 2),
                                        KROSurParam(2, 5), KROSurParam(0, 5)});
                    },
                    KROMathVector(0, 0, -1), 0.0, 3.0, 8, 54.0},
        PCurvesCase{"twoFaces", TwoSquares, KROMathVector(0, 0, 1), 0.0, 2.0, 10, 36.0}),
    [](const ::testing::TestParamInfo<PCurvesCase>& info) { return std::string(info.param.name); });

// Lengths of the edges of a one-wire body, in wire order.
std::vector<double> EdgeLengths(KROBody* body) {
  std::vector<double> lengths;
  KRODomain* wire = body->GetDomain(1);
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    KROCrvParam a, b;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i));
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    lengths.push_back((edge->GetCurve()->EvalPoint(a) - edge->GetCurve()->EvalPoint(b)).Norm());
  }
  return lengths;
}

struct ExtensionCase {
  bool replace;
  double length, defaultLength;
  std::vector<double> expected;
};

class Extension : public OperatorTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(Extension, StraightEndByALength) {
  const ExtensionCase& c = GetParam();
  KROBody* wire = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0)});
  KROVertex *start = nullptr, *end = nullptr;
  static_cast<KROEdge*>(wire->GetDomain(1)->GetCell(1))->GetVertices(&start, &end);
  KROPLXJournalList journal;
  KROExtrapolateBody extension(factory, wire, nullptr, &journal, c.defaultLength);
  if (c.replace) extension.SetReplaceMode();
  extension.SetLimitToExtrapolate(end, c.length);
  extension.SetLimitToExtrapolate(wire->GetDomain(1)->GetCell(1), 1.0);  // an edge: ignored
  extension.Run();
  ASSERT_NE(extension.GetResult(), wire);
  const std::vector<double> lengths = EdgeLengths(extension.GetResult());
  ASSERT_EQ(lengths.size(), c.expected.size());
  for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.expected[i], factory->GetResolution(0));
  EXPECT_EQ(EdgeLengths(wire), std::vector<double>{5.0});  // the input is unchanged
}

INSTANTIATE_TEST_SUITE_P(Modes, Extension,
                         ::testing::Values(ExtensionCase{true, 3.0, 0.0, {8.0}},
                                           ExtensionCase{false, 3.0, 0.0, {5.0, 3.0}},
                                           ExtensionCase{false, 2.0, 1.0, {5.0, 3.0}}));

TEST_F(PrismTest, ExtensionToBoxesAndPlanes) {
  KROBody* wire = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0)});
  KROVertex *start = nullptr, *end = nullptr;
  static_cast<KROEdge*>(wire->GetDomain(1)->GetCell(1))->GetVertices(&start, &end);
  // Past the far corner of a box along +x; nothing with a direction across
  // the tangent.
  const KROMathBox box(KROMathPoint(0, -1, -1), KROMathPoint(12, 1, 1));
  KROExtrapolateBody toBox(factory, wire, nullptr, nullptr, 0.0);
  toBox.SetLimitToExtrapolate(end, &box);
  toBox.Run();
  EXPECT_EQ(EdgeLengths(toBox.GetResult()).size(), 2u);
  EXPECT_NEAR(EdgeLengths(toBox.GetResult())[1], 7.0, factory->GetResolution(0));
  const KROMathDirection across(KROMathVector(0, 1, 0));
  KROExtrapolateBody none(factory, wire, nullptr, nullptr, 0.0);
  none.SetLimitToExtrapolate(end, &across, &box);
  none.Run();
  EXPECT_EQ(none.GetResult(), wire);
}

TEST_F(PrismTest, SquareAlongAQuarterCircle) {
  // The bent bar's volume is the square's area times the path of its
  // centroid, which runs on the center line: 1 * (10 * pi / 2).
  KROBody* profile = BarSection(factory);
  KROBody* center = QuarterCircle(factory);
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(Count(result, 2), 6);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  // The swept surfaces approximate the bar within a tenth of the
  // resolution.
  EXPECT_NEAR(mass.GetVolume(), 5.0 * KROPI, 5.0 * KROPI * 1e-4);
}

// The same bar, its frame turning about z (planes and cylinders), stopped
// by a face of the plane through z at 45 degrees: half the volume.
TEST_F(PrismTest, SquareAlongAQuarterCircleUntilAFace) {
  KROBody* profile = BarSection(factory);
  const double half = std::sqrt(0.5);
  KROPlane* across = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(half, half, 0), KROMathVector(0, 0, 1));
  const KROSurParam span[4] = {KROSurParam(5, -2), KROSurParam(15, -2), KROSurParam(15, 2), KROSurParam(5, 2)};
  KROPolygon limit(factory, across, span, 4, nullptr);
  KROPLXJournalList journal;
  KROExtruderByCircle extruder(factory, KROMathAxis());
  KROBody* center = QuarterCircle(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, &journal);
  sweep.SetLimit(End, Until, 0, 0.0, limit.GetFace(), nullptr, Single, 0);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(Count(result, 2), 6);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 2.5 * KROPI, 2.5 * KROPI * 1e-7);
  EXPECT_EQ(Count(limit, 2), 1);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(center, 0);
  checker.AddInputBody(limit, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

// The same bar towards the block 5 <= y <= 8 (x from -20 to 20, z from -2
// to 2): it keeps its part with y <= c of the quarter annulus 9.5 <= r <=
// 10.5, G(10.5) - G(9.5) with G(a) = (c sqrt(a^2 - c^2) + a^2 asin(c / a))
// / 2: c = 5 up to the block's first face (Next, Until), c = 8 through it
// (Thru, Last).
struct BarCase {
  const char* name;
  KROLimitType type;
  double c;
};

class BarToABlock : public OperatorTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarToABlock, StopsAtTheBlocksFaces) {
  const BarCase& c = GetParam();
  const auto G = [&](double a) { return 0.5 * (c.c * std::sqrt(a * a - c.c * c.c) + a * a * std::asin(c.c / a)); };
  kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-20, 5, -2), KROMathPoint(20, 5, -2),
                                                KROMathPoint(-20, 8, -2), KROMathPoint(-20, 5, 2));
  KROBody* profile = BarSection(factory);
  KROBody* center = QuarterCircle(factory);
  KROPLXJournalList journal;
  KROExtruderByCircle extruder(factory, KROMathAxis());
  KROSweepDef sweep(factory, profile, center, &extruder, &journal);
  sweep.SetLimit(End, c.type, 0, 0.0, block.body, nullptr, Single, 0);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "");
  const double volume = G(10.5) - G(9.5);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_EQ(Count(block.body, 2), 6);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(center, 0);
  checker.AddInputBody(block.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, BarToABlock,
                         ::testing::Values(BarCase{"Next", NextAlongAxis, 5.0}, BarCase{"Until", Until, 5.0},
                                           BarCase{"Thru", ThruNextAlongAxis, 8.0},
                                           BarCase{"Last", LastAlongAxis, 8.0}),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST_F(PrismTest, DiscAlongAQuarterCircle) {
  // The tube of radius 1 about a quarter circle of radius 10, its profile
  // one closed edge (a seam on the swept surface): Pappus gives
  // pi * 1 * (10 * pi / 2).
  KROPlane* start = factory->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROBody* profile = Disc(factory, 1.0, start);
  KROBody* center = QuarterCircle(factory);
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  ExpectCells(result, 3, 3, 2);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  // The swept surface approximates the torus within a thousandth of the
  // resolution (1e-6 here): the volume, and the wet area 2 pi (5 pi) plus
  // the two unit discs, to 1e-7.
  const double volume = 5.0 * KROPI * KROPI, area = 10.0 * KROPI * KROPI + 2.0 * KROPI;
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  EXPECT_NEAR(mass.GetWetArea(), area, area * 1e-7);
}

// The profile's plane, its normal along the sweep, its origin kept.
TEST_F(PrismTest, ReferencePlaneFollowsTheSweep) {
  auto normalOf = [](KROSweep& sweep) { return KROMathVector(sweep.GetRefPlane().GetNormal()); };
  KROBody* square = Rectangle(factory, 10, 10);
  KROListPtrKROCell squareFaces;
  square->GetAllCells(squareFaces, 2);
  auto* squarePlane = dynamic_cast<KROPlane*>(static_cast<KROFace*>(squareFaces[1])->GetSurface());
  ASSERT_NE(squarePlane, nullptr);
  const KROMathPoint origin = squarePlane->GetMathPlane().GetOrigin();
  for (double dz : {1.0, -1.0}) {
    KROPrism prism(factory, square, KROMathDirection(KROMathVector(0.3, 0, dz)), 0.0, 5.0, nullptr);
    EXPECT_NEAR(normalOf(prism).GetZ(), dz, 1e-12);
    EXPECT_LT(prism.GetRefPlane().GetOrigin().DistanceTo(origin), 1e-12);
  }
  // A revolution: the plane normal to its axis.
  const KROMathAxis axis(KROMathPoint(1, 2, 3), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  KRORevol revol(factory, square, axis, 0.0, 1.0, nullptr);
  EXPECT_NEAR(normalOf(revol).GetX(), 1.0, 1e-12);
  EXPECT_LT(revol.GetRefPlane().GetOrigin().DistanceTo(KROMathPoint(1, 2, 3)), 1e-12);
  // Along a quarter circle: the profile's normal (0, -1, 0) turned along the
  // center's tangent where it leaves the profile, (0, 1, 0) when the arc
  // runs along its wire, not turned when it runs against it.
  KROBody* profile = BarSection(factory);
  for (int16_t orientation : {1, -1}) {
    KROExtruderBySweep extruder(factory);
    KROSweepDef sweep(factory, profile, QuarterCircle(factory, orientation), &extruder, nullptr);
    EXPECT_NEAR(normalOf(sweep).GetY(), orientation, 1e-9);
  }
  // A profile without a planar face has no reference plane.
  KROPrism wire(factory, Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)}),
                KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { wire.GetRefPlane(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
}

// The surface every edge of a body has a pcurve on.
struct SupportProbe : KROPrism {
  using KROPrism::KROPrism;
  KROSurface* GetBodyCommonSupport(KROBody* body) const { return Engine().GetBodyCommonSupport(body); }
};

TEST_F(PrismTest, CommonSupportOfAProfile) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 2), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam corners[3] = {KROSurParam(0, 0), KROSurParam(4, 0), KROSurParam(0, 3)};
  KROBody* triangle = KROPolygon(factory, plane, corners, 3, nullptr);
  SupportProbe probe(factory, triangle, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  EXPECT_EQ(probe.GetBodyCommonSupport(triangle), plane);
  // The faces of a cube share no surface; edges without pcurves have none.
  kro_test::Solid cube = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                               KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  EXPECT_EQ(probe.GetBodyCommonSupport(cube.body), nullptr);
  EXPECT_EQ(probe.GetBodyCommonSupport(Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)})), nullptr);
  EXPECT_EQ(probe.GetBodyCommonSupport(nullptr), nullptr);
}

struct BooleanCase {
  KROBoolType type;
  double volume;
  // The operand [lo, hi]^3 shifted by `shift` along x (1000 when absent).
  double lo = 0.0, hi = 10.0, shift = 5.0;
  bool invariant = false;
};

class PrismBoolean : public OperatorTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(PrismBoolean, WithTheOperand) {
  // The cube [0,10]^3 swept from the square and the operand, by default
  // the box [5,15]x[0,10]^2 overlapping half of it. The operand comes out
  // as it was (InvariantResult) from a union holding the cube inside it,
  // or a removal of a cube away from it.
  const BooleanCase& c = GetParam();
  const double lo = c.lo, hi = c.hi, x = c.shift;
  kro_test::Solid operand = kro_test::BuildCuboid(factory, KROMathPoint(lo + x, lo, lo), KROMathPoint(hi + x, lo, lo),
                                                  KROMathPoint(lo + x, hi, lo), KROMathPoint(lo + x, lo, hi));
  KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 10.0, nullptr);
  prism.SetBoolean(c.type, operand.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_NE(result, operand.body);
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  EXPECT_EQ(prism.InvariantResult(), c.invariant ? 1 : 0);
  // The operand is left as it was.
  const double size = (hi - lo) * (hi - lo) * (hi - lo);
  KRODynMassProperties3DPLX before(operand.body, 1e-9);
  EXPECT_NEAR(before.GetVolume(), size, 1e-7 * size);
}

// The removal takes the swept body from the operand.
INSTANTIATE_TEST_SUITE_P(Types, PrismBoolean,
                         ::testing::Values(BooleanCase{KROBoolUnion, 1500.0}, BooleanCase{KROBoolIntersection, 500.0},
                                           BooleanCase{KROBoolRemoval, 500.0},
                                           BooleanCase{KROBoolUnion, 1728.0, -1.0, 11.0, 0.0, true},
                                           BooleanCase{KROBoolRemoval, 1000.0, 0.0, 10.0, 20.0, true}));

TEST_F(PrismTest, VirtualBooleanWithBothResults) {
  kro_test::Solid operand = kro_test::BuildCuboid(factory, KROMathPoint(5, 0, 0), KROMathPoint(15, 0, 0),
                                                  KROMathPoint(5, 10, 0), KROMathPoint(5, 0, 10));
  KROPLXJournalList journal;
  KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 10.0, &journal);
  prism.SetBoolean(KROBoolUnion, operand.body);
  prism.SetVirtualBoolean(1);
  prism.SetBothResult(1);
  prism.Run();
  KRODynMassProperties3DPLX swept(prism.GetResult(), 1e-9), combined(prism.GetBooleanResult(), 1e-9);
  EXPECT_NEAR(swept.GetVolume(), 1000.0, 1e-7 * 1000.0);
  EXPECT_NEAR(combined.GetVolume(), 1500.0, 1e-7 * 1500.0);
  ASSERT_NE(prism.GetBooleanTopReport(), nullptr);
  EXPECT_NE(prism.GetBooleanTopReport(), prism.GetTopReport());
  EXPECT_GT(prism.GetBooleanTopReport()->GetNbChildren(), 0);
  // A virtual operation without both results leaves the operand alone.
  KROPrism alone(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 10.0, nullptr);
  alone.SetBoolean(KROBoolUnion, operand.body);
  alone.SetVirtualBoolean(1);
  alone.Run();
  KRODynMassProperties3DPLX only(alone.GetResult(), 1e-9);
  EXPECT_NEAR(only.GetVolume(), 1000.0, 1e-7 * 1000.0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { alone.GetBooleanResult(); }),
            "TopologicalOperatorsInternalError:BadSweepTopology");
}

TEST_F(PrismTest, EmptyIntersectionIsRefused) {
  kro_test::Solid far = kro_test::BuildCuboid(factory, KROMathPoint(20, 0, 0), KROMathPoint(30, 0, 0),
                                              KROMathPoint(20, 10, 0), KROMathPoint(20, 0, 10));
  KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 10.0, nullptr);
  prism.SetBoolean(KROBoolIntersection, far.body);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(Count(far.body, 2), 6);
}

struct UntilCase {
  const char* name;
  KROMathPoint origin;
  KROMathVector u, v;  // the limiting plane's directions
  double volume;
};

class PrismUntilPlane : public OperatorTest, public ::testing::WithParamInterface<UntilCase> {};

TEST_P(PrismUntilPlane, StopsAtThePlane) {
  const UntilCase& c = GetParam();
  KROPlane* plane = factory->CreatePlane(c.origin, c.u, c.v);
  KROPLXJournalList journal;
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  // The top face lies on the limiting plane.
  const KROMathVector normal = c.u ^ c.v;
  int onPlane = 0;
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* top = dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[i])->GetSurface());
    if (top && (KROMathVector(top->GetNormal()) ^ normal).Norm() <= 1e-9 * normal.Norm() &&
        std::fabs((top->GetOrigin() - c.origin) * normal) <= 1e-9)
      ++onPlane;
  }
  EXPECT_EQ(onPlane, 1);
  // The plane is reported as the origin of its skin.
  int fromPlane = 0;
  for (const KROPLXJournalItem* item : Type21Items(prism.GetTopReport()))
    for (int32_t k = 1; k <= item->GetOldObjects().Size(); ++k)
      if (item->GetOldObjects()[k] == plane) ++fromPlane;
  EXPECT_EQ(fromPlane, 1);
  // The whole journal accounts for the result from the profile and the
  // plane: nothing the sweep made and did not report is an origin.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Planes, PrismUntilPlane,
    ::testing::Values(UntilCase{"Level", KROMathPoint(0, 0, 7), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), 700.0},
                      UntilCase{"Inclined", KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0.5), KROMathVector(0, 1, 0),
                                750.0}),
    [](const ::testing::TestParamInfo<UntilCase>& info) { return std::string(info.param.name); });

// The same limits given as faces of the planes covering the prism's
// section: the result is trimmed by the face, keeping what lies before it.
class PrismUntilFace : public OperatorTest, public ::testing::WithParamInterface<UntilCase> {};

TEST_P(PrismUntilFace, StopsAtTheFace) {
  const UntilCase& c = GetParam();
  KROPlane* plane = factory->CreatePlane(c.origin, c.u, c.v);
  const KROSurParam corners[4] = {KROSurParam(-5, -5), KROSurParam(15, -5), KROSurParam(15, 15), KROSurParam(-5, 15)};
  KROPolygon limit(factory, plane, corners, 4, nullptr);
  KROPLXJournalList journal;
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, Until, 0, 0.0, limit.GetFace(), nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  EXPECT_EQ(Count(result, 2), 6);
  // The limiting face is left as it was.
  EXPECT_EQ(Count(limit, 2), 1);
  // The whole journal accounts for the result from the profile and the
  // face: the swept volume is named, and the cells the trim made and
  // dropped are reported gone.
  ExpectJournal(&journal, result, profile, limit);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PrismUntilFace,
    ::testing::Values(UntilCase{"Level", KROMathPoint(0, 0, 7), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), 700.0},
                      UntilCase{"Inclined", KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0.5), KROMathVector(0, 1, 0),
                                750.0}),
    [](const ::testing::TestParamInfo<UntilCase>& info) { return std::string(info.param.name); });

// A face that does not cut the prism through leaves nothing before it.
TEST_F(OperatorTest, PrismUntilASmallFaceIsRefused) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 7), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam corners[4] = {KROSurParam(2, 2), KROSurParam(4, 2), KROSurParam(4, 4), KROSurParam(2, 4)};
  KROPolygon limit(factory, plane, corners, 4, nullptr);
  KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  prism.SetLimit(End, Until, 0, 0.0, limit.GetFace(), nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(Count(limit, 2), 1);
}

struct PocketCase {
  const char* name;
  double from, depth, volume;
  int faces, edges, vertices, loops;
};

class Pocket : public OperatorTest, public ::testing::WithParamInterface<PocketCase> {};

TEST_P(Pocket, InACube) {
  // The square [3,7]^2 at height `from` swept down by `depth` and taken
  // from the cube [0,10]^3.
  const PocketCase& c = GetParam();
  kro_test::Solid cube = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                               KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 10));
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, c.from), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam corners[4] = {KROSurParam(3, 3), KROSurParam(7, 3), KROSurParam(7, 7), KROSurParam(3, 7)};
  KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, -1)), 0.0, c.depth, &journal);
  prism.SetBoolean(KROBoolRemoval, cube.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  ExpectCells(result, c.faces, c.edges, c.vertices);
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  int loops = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) loops += faces[i]->GetNbDomains();
  EXPECT_EQ(loops, c.loops);
  // Each profile edge's last image is its wall in the result alone: the
  // edges the cut makes on the wall come from the cube's faces.
  KROListPtrKROCell edges;
  profile->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    const KROListPtrKROGeometry lasts = journal.FindLasts(edges[i]);
    ASSERT_EQ(lasts.Size(), 1);
    auto* wall = dynamic_cast<KROFace*>(lasts[1]);
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(result->HoldsCell(wall));
    auto* support = dynamic_cast<KROPlane*>(wall->GetSurface());
    ASSERT_NE(support, nullptr);
    EXPECT_NEAR(KROMathVector(support->GetNormal()).GetZ(), 0.0, 1e-12);
    // The wall's edges on the cube's faces come from those faces.
    KROListPtrKROCell bounding;
    wall->GetCommonBorderCells(wall, bounding, 1);
    for (int32_t k = 1; k <= bounding.Size(); ++k) {
      const KROListPtrKROGeometry firsts = journal.FindFirsts(bounding[k]);
      for (int32_t m = 1; m <= firsts.Size(); ++m)
        EXPECT_FALSE(firsts[m] == wall || firsts[m] == edges[i]) << "edge " << k << " of wall " << i;
    }
  }
  // The whole journal accounts for the result from the cube and the
  // profile: the swept edges inside the swept body, which the sweep does
  // not name, are no origins of the boolean's reports.
  KROTopCheckJournal checker(&journal, result, cube.body, 1);
  checker.AddInputBody(profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

// The through pocket leaves a cube of genus one: V - E + F - (L - F) = 0.
INSTANTIATE_TEST_SUITE_P(Depths, Pocket,
                         ::testing::Values(PocketCase{"Blind", 10.0, 2.0, 968.0, 11, 24, 16, 12},
                                           PocketCase{"Through", 12.0, 15.0, 840.0, 10, 24, 16, 12}),
                         [](const ::testing::TestParamInfo<PocketCase>& info) { return std::string(info.param.name); });

// The bracket C: the prism along y in [-5, 15] of an xz "C" open towards
// -x, whose arms z in [3, 5] and z in [8, 9] reach over x in [-5, 15],
// joined at x in [15, 17]; a ray up from the square crosses it twice.
kro_test::Solid Bracket(KROGeoFactory* f) {
  const double profile[8][2] = {{-5, 3}, {17, 3}, {17, 9}, {-5, 9}, {-5, 8}, {15, 8}, {15, 5}, {-5, 5}};
  std::vector<KROMathPoint> points;
  for (double y : {-5.0, 15.0})
    for (const auto& p : profile) points.push_back(KROMathPoint(p[0], y, p[1]));
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3, 4, 5, 6, 7}, {15, 14, 13, 12, 11, 10, 9, 8}};
  for (int i = 0; i < 8; ++i) faces.push_back({i, i + 8, (i + 1) % 8 + 8, (i + 1) % 8});
  return kro_test::BuildPolyhedron(f, points, faces);
}

struct AlongAxisCase {
  const char* name;
  kro_test::Solid (*limit)(KROGeoFactory*);
  double limitVolume;
  KROLimitType type;
  bool unite;  // the limiting body is also the union operand
  double volume;
  // A Start limit of this type on the block [-5,15]^2 x [-7,-4] below.
  KROLimitType startType = OffsetFromProfile;
};

class PrismToBody : public OperatorTest, public ::testing::WithParamInterface<AlongAxisCase> {};

TEST_P(PrismToBody, StopsAtItsFaces) {
  // Under the wedge the square's pad rises to z = 5 + x / 2: 750; through
  // it, to z = 20: 2000; with the wedge (5000) added, 5750. Into the
  // bracket, to its first arm: 300; through that arm: 500; to the top of
  // its second arm, the gap between the arms included: 900. Until the wedge
  // as Next. With a Start limit on the block below (z from -7 to -4), Next
  // adds its 400 from z = -4 up, Last its 700 from z = -7; Until there is a
  // location (its body is not the reference, the wedge): split off beyond
  // the block, the part inside kept, 700 too.
  const AlongAxisCase& c = GetParam();
  kro_test::Solid limit = c.limit(factory);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, c.type, 0, 0.0, limit.body, nullptr, Single, 0);
  kro_test::Solid below;
  if (c.startType != OffsetFromProfile) {
    below = kro_test::BuildCuboid(factory, KROMathPoint(-5, -5, -7), KROMathPoint(15, -5, -7),
                                  KROMathPoint(-5, 15, -7), KROMathPoint(-5, -5, -4));
    prism.SetLimit(Start, c.startType, 0, 0.0, below.body, nullptr, Single, 0);
  }
  if (c.unite) prism.SetBoolean(KROBoolUnion, limit.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  KRODynMassProperties3DPLX kept(limit.body, 1e-9);
  EXPECT_NEAR(kept.GetVolume(), c.limitVolume, c.limitVolume * 1e-7);
  // The whole journal accounts for the result from the profile and the
  // body: the lumps the stop leaves out are reported gone.
  // A union's result holds the operand's unchanged cells, copied into it.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(limit.body, 0);
  if (below.body) checker.AddInputBody(below.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

// A virtual boolean with both results, the wedge P (5000) both the limit
// and the operand: one cut makes the relimited prism and its combination
// with P. Next stops at P's lower face z = 5 + 0.5x (750), Last at z = 20
// (2000, of which 1250 inside P). The combinations: union 5000 + 750,
// intersection 1250, P less the prism 5000 - 1250 (Last) or 5000 (Next,
// the prism only touching P).
struct BothResultsCase {
  const char* name;
  KROLimitType type;
  KROBoolType operation;
  double relimited, combined;
};

class PrismBothResultsOnTheGraph : public OperatorTest, public ::testing::WithParamInterface<BothResultsCase> {};

TEST_P(PrismBothResultsOnTheGraph, OneCutTwoBodies) {
  const BothResultsCase& c = GetParam();
  kro_test::Solid wedge = Wedge(factory);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, c.type, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetBoolean(c.operation, wedge.body);
  prism.SetVirtualBoolean(1);
  prism.SetBothResult(1);
  prism.Run();
  KROBody* result = prism.GetResult();
  KROBody* combined = prism.GetBooleanResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(Defect(combined), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  KRODynMassProperties3DPLX relimited(result, 1e-9), both(combined, 1e-9), kept(wedge.body, 1e-9);
  EXPECT_NEAR(relimited.GetVolume(), c.relimited, c.relimited * 1e-7);
  EXPECT_NEAR(both.GetVolume(), c.combined, c.combined * 1e-7);
  EXPECT_NEAR(kept.GetVolume(), 5000.0, 5000.0 * 1e-7);  // the operand untouched
  ASSERT_NE(prism.GetBooleanTopReport(), nullptr);
  EXPECT_NE(prism.GetBooleanTopReport(), prism.GetTopReport());
  EXPECT_GT(prism.GetBooleanTopReport()->GetNbChildren(), 0);
  // The sweep's journal accounts for the relimited prism alone. Both
  // bodies are frozen, and the combination, which holds P's unchanged
  // cells, stays whole when P goes.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(wedge.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOn);
  EXPECT_EQ(combined->GetFreezeMode(), KROBodyFreezeOn);
  KROTopologicalOperator(factory).RemoveBody(wedge.body);
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(Defect(combined), "");
  KRODynMassProperties3DPLX after(combined, 1e-9);
  EXPECT_NEAR(after.GetVolume(), c.combined, c.combined * 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PrismBothResultsOnTheGraph,
    ::testing::Values(BothResultsCase{"NextUnion", NextAlongAxis, KROBoolUnion, 750.0, 5750.0},
                      BothResultsCase{"LastUnion", LastAlongAxis, KROBoolUnion, 2000.0, 5750.0},
                      BothResultsCase{"LastIntersection", LastAlongAxis, KROBoolIntersection, 2000.0, 1250.0},
                      BothResultsCase{"LastRemoval", LastAlongAxis, KROBoolRemoval, 2000.0, 3750.0},
                      BothResultsCase{"NextRemoval", NextAlongAxis, KROBoolRemoval, 750.0, 5000.0}),
    [](const ::testing::TestParamInfo<BothResultsCase>& info) { return std::string(info.param.name); });

// Next only touches P: nothing in both, "TopOpInInvalidGeometry", P as it was.
TEST_F(PrismTest, BothResultsOfAnEmptyIntersectionOnTheGraph) {
  kro_test::Solid wedge = Wedge(factory);
  KROPLXJournalList journal;
  KROPrism prism(factory, Rectangle(factory, 10, 10), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetBoolean(KROBoolIntersection, wedge.body);
  prism.SetVirtualBoolean(1);
  prism.SetBothResult(1);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetBooleanResult(); }),
            "TopologicalOperatorsInternalError:BadSweepTopology");
  EXPECT_EQ(Count(wedge.body, 2), 6);
  EXPECT_EQ(Defect(wedge.body), "");
}

// A boolean that is not virtual, combined in the relimitation's cut: the
// prism stopped by the wedge P (5000), and P or the box
// B = [-6,16]^2 x [-1,25] (12584, holding P and every prism here) as the
// operand, the combination in place of the prism. Next stops at
// z = 5 + 0.5x (750), Last at z = 20 (2000, 1250 of it inside P). The
// result is the operand as it was (InvariantResult) when no piece of the
// prism outside it is kept for a union, none inside it for an
// intersection or a removal.
struct CombinedCase {
  const char* name;
  KROLimitType type;
  KROBoolType operation;
  kro_test::Solid (*operand)(KROGeoFactory*);
  double operandVolume, volume;
  bool invariant;
};

class PrismCombinedOnTheGraph : public OperatorTest, public ::testing::WithParamInterface<CombinedCase> {};

TEST_P(PrismCombinedOnTheGraph, InPlaceOfThePrism) {
  const CombinedCase& c = GetParam();
  kro_test::Solid wedge = Wedge(factory);
  kro_test::Solid operand = c.operand == Wedge ? wedge : c.operand(factory);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, c.type, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetBoolean(c.operation, operand.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  KRODynMassProperties3DPLX mass(result, 1e-9), kept(operand.body, 1e-9), limit(wedge.body, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
  EXPECT_NEAR(kept.GetVolume(), c.operandVolume, c.operandVolume * 1e-7);  // the operand untouched
  EXPECT_NEAR(limit.GetVolume(), 5000.0, 5000.0 * 1e-7);
  EXPECT_EQ(prism.InvariantResult(), c.invariant ? 1 : 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetBooleanResult(); }),
            "TopologicalOperatorsInternalError:BadSweepTopology");
  // The whole journal, from the profile and both bodies: as after the
  // kernel's booleans, the result holds the operand's unchanged cells
  // themselves, the journal a copy of the operand into it.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(operand.body, 0);
  checker.AddInputBody(wedge.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  // The result is frozen as a swept body is, so an edit of the operand
  // (taken out of its own freeze) that would change a face both hold is
  // refused, the operand as it was; removing the operand leaves the
  // result whole.
  EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOn);
  KROListPtrKROCell faces;
  operand.body->GetAllCells(faces, 2);
  int shared = 0;
  operand.body->Freeze(KROBodyFreezeOff);
  for (int32_t i = 1; i <= faces.Size(); ++i)
    if (result->HoldsCell(faces[i]) && ++shared == 1) {
      EXPECT_EQ(kro_test_support::RaisedError(
                    [&] { KROTopBodyTools::RemoveFace(operand.body, static_cast<KROFace*>(faces[i])); }),
                "KROTopObInError:TopObInFrozen");
    }
  EXPECT_EQ(shared > 0, c.operation != KROBoolIntersection);
  EXPECT_EQ(Defect(operand.body), "");
  EXPECT_EQ(Count(operand.body, 2), faces.Size());
  EXPECT_EQ(Defect(result), "");
  KROTopologicalOperator(factory).RemoveBody(operand.body);
  EXPECT_EQ(Defect(result), "");
  KRODynMassProperties3DPLX after(result, 1e-9);
  EXPECT_NEAR(after.GetVolume(), c.volume, c.volume * 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PrismCombinedOnTheGraph,
    ::testing::Values(CombinedCase{"LastUnion", LastAlongAxis, KROBoolUnion, Wedge, 5000.0, 5750.0, false},
                      CombinedCase{"LastIntersection", LastAlongAxis, KROBoolIntersection, Wedge, 5000.0, 1250.0, false},
                      CombinedCase{"LastRemoval", LastAlongAxis, KROBoolRemoval, Wedge, 5000.0, 3750.0, false},
                      CombinedCase{"NextRemoval", NextAlongAxis, KROBoolRemoval, Wedge, 5000.0, 5000.0, true},
                      CombinedCase{"NextUnionInsideB", NextAlongAxis, KROBoolUnion, Enclosure, 12584.0, 12584.0, true},
                      CombinedCase{"NextRemovalFromB", NextAlongAxis, KROBoolRemoval, Enclosure, 12584.0, 11834.0,
                                   false},
                      CombinedCase{"NextIntersectionWithB", NextAlongAxis, KROBoolIntersection, Enclosure, 12584.0,
                                   750.0, false}),
    [](const ::testing::TestParamInfo<CombinedCase>& info) { return std::string(info.param.name); });

// A plane below the profile as the Start limit, beside Next on the wedge:
// a location, the prism from the plane z = -3 up to the wedge, 750 + 300;
// the limit keeps its type and its plane.
TEST_F(PrismTest, NextWithALocationPlane) {
  kro_test::Solid wedge = Wedge(factory);
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, -3), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetLimit(Start, Until, 0, 0.0, plane, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 1050.0, 1050.0 * 1e-7);
  EXPECT_EQ(prism.GetLimit(Start)->GetType(), Until);
  EXPECT_EQ(prism.GetLimit(Start)->GetLimit(), plane);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(wedge.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, PrismToBody,
                         ::testing::Values(AlongAxisCase{"Next", Wedge, 5000.0, NextAlongAxis, false, 750.0},
                                           AlongAxisCase{"Last", Wedge, 5000.0, LastAlongAxis, false, 2000.0},
                                           AlongAxisCase{"NextUnited", Wedge, 5000.0, NextAlongAxis, true, 5750.0},
                                           AlongAxisCase{"NextInBracket", Bracket, 1440.0, NextAlongAxis, false, 300.0},
                                           AlongAxisCase{"LastOfBracket", Bracket, 1440.0, LastAlongAxis, false, 900.0},
                                           AlongAxisCase{"UntilWedge", Wedge, 5000.0, Until, false, 750.0},
                                           AlongAxisCase{"ThruBracket", Bracket, 1440.0, ThruNextAlongAxis, false, 500.0},
                                           AlongAxisCase{"NextBothWays", Wedge, 5000.0, NextAlongAxis, false, 1150.0,
                                                         NextAlongAxis},
                                           AlongAxisCase{"LastBothWays", Bracket, 1440.0, LastAlongAxis, false, 1600.0,
                                                         LastAlongAxis},
                                           AlongAxisCase{"NextAndALocationBelow", Wedge, 5000.0, NextAlongAxis, false,
                                                         1450.0, Until}),
                         [](const ::testing::TestParamInfo<AlongAxisCase>& info) { return std::string(info.param.name); });

// Two squares apart, [0,3]x[0,3] and [5,8]x[0,3] of the plane z = 0, each
// a skin domain of its own, padded to the block [-1,9]x[-1,4]x[5,8]: every
// domain rises to the block's near face at Next and Until (2 x 9 x 5) and
// to its far face at Last (2 x 9 x 8), in place and turned.
struct DomainsCase {
  const char* name;
  KROLimitType type;
  double volume;
};

class PrismDomainsToABlock : public OperatorTest,
                             public ::testing::WithParamInterface<std::tuple<DomainsCase, bool>> {};

TEST_P(PrismDomainsToABlock, KeepsEveryDomain) {
  const DomainsCase& c = std::get<0>(GetParam());
  const bool turned = std::get<1>(GetParam());
  KROPlane* plane = factory->CreatePlane(Placed(KROMathPoint(0, 0, 0), turned),
                                         PlacedVector(KROMathVector(1, 0, 0), turned),
                                         PlacedVector(KROMathVector(0, 1, 0), turned));
  KROBody* profile = RectanglesApart(factory, plane, {{0, 0, 3, 3}, {5, 0, 8, 3}}, "two squares apart");
  ASSERT_EQ(profile->GetNbDomains(), 2);
  kro_test::Solid block = kro_test::BuildCuboid(factory, Placed(KROMathPoint(-1, -1, 5), turned),
                                                Placed(KROMathPoint(9, -1, 5), turned),
                                                Placed(KROMathPoint(-1, 4, 5), turned),
                                                Placed(KROMathPoint(-1, -1, 8), turned));
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)), 0.0, 1.0,
                 &journal);
  prism.SetLimit(End, c.type, 0, 0.0, block.body, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 2);
  EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  EXPECT_EQ(Count(block.body, 2), 6);
}

INSTANTIATE_TEST_SUITE_P(Limits, PrismDomainsToABlock,
                         ::testing::Combine(::testing::Values(DomainsCase{"Next", NextAlongAxis, 90.0},
                                                              DomainsCase{"Until", Until, 90.0},
                                                              DomainsCase{"Last", LastAlongAxis, 144.0}),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<DomainsCase, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Turned" : "InPlace");
                         });

TEST_F(PrismTest, OffsetSweepChecksItsProfileOnly) {
  KROOffst none(factory, nullptr, 2.0, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { none.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  KROOffst wire(factory, Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)}), 1.0, 2.0, nullptr);
  EXPECT_TRUE(wire.HasTwoOffsets());
  EXPECT_EQ(kro_test_support::RaisedError([&] { wire.Run(); }), "KROTopOpInError:TopOpInInvalidDimension");
  KROBody* shell = Rectangle(factory, 1, 1);
  KROOffst offset(factory, shell, 2.0, nullptr);
  EXPECT_EQ(offset.GetSweepType(), KROSweepOffset);
  EXPECT_EQ(kro_test_support::RaisedError([&] { offset.Run(); }), "KROTopOpIntError:TopOpIntNotImplemented");
  EXPECT_EQ(kro_test_support::RaisedError([&] { offset.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(Count(shell, 2), 1);
}

TEST_F(PrismTest, TraceLevelFromText) {
  EXPECT_EQ(KRODebugSweep::ParseLevel(nullptr), 0);
  EXPECT_EQ(KRODebugSweep::ParseLevel("-12"), -12);
  EXPECT_EQ(KRODebugSweep::ParseLevel("12abc"), 0);
  EXPECT_EQ(KRODebugSweep::ParseLevel("99999999999"), 0);
}

// Shapes that sweep into no solid, refused with the input error of the
// profile, the center or the angles, before anything is built: faces of
// no area or whose boundary crosses itself (straight and curved), a center
// crossing itself, angles and offsets that are not finite numbers. The
// operands and the factory stay as they were.
TEST_F(PrismTest, ShapesSweepingIntoNoSolidAreRefused) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const auto polygon = [&](std::vector<KROSurParam> corners) {
    return KROPolygon(factory, plane, corners.data(), static_cast<int>(corners.size()), nullptr);
  };
  // The half disc over [0, 10] whose diameter is bent up to (5, 7), past
  // the arc's top (5, 5): each bent side crosses the arc.
  const auto bentHalfDisc = [&]() {
    kro_test::Solid s;
    kro_test::StartPlanarSkin(factory, s);
    s.faces[0]->SetSurface(plane, 1);
    KROLoop* loop = s.body->CreateLoop(1);
    s.faces[0]->AddDomain(loop);
    KROVertex* v[3] = {kro_test::NewVertex(factory, s.body), kro_test::NewVertex(factory, s.body),
                       kro_test::NewVertex(factory, s.body)};
    KROCurve* curves[3] = {factory->CreatePCircle(5.0, KROSurParam(5, 0), 0.0, KROPI, plane),
                           factory->CreatePLine(KROSurParam(0, 0), KROSurParam(5, 7), plane),
                           factory->CreatePLine(KROSurParam(5, 7), KROSurParam(10, 0), plane)};
    for (int k = 0; k < 3; ++k) {
      KROEdge* e = s.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(factory, {curves[k]}), v[k], v[(k + 1) % 3]);
      s.faces[0]->AddBoundingCell(e, 1, loop, curves[k]);
    }
    loop->Done();
    s.shell->AddCell(s.faces[0], 1);
    s.body->Completed(1, "bent half disc");
    return s.body;
  };
  const KROMathDirection up(KROMathVector(0, 0, 1));
  struct Refusal {
    const char* name;
    std::function<KROBody*()> profile;
  };
  const Refusal profiles[] = {
      {"collinear corners", [&] { return polygon({KROSurParam(0, 0), KROSurParam(5, 0), KROSurParam(10, 0)}); }},
      {"bow tie",
       [&] { return polygon({KROSurParam(0, 0), KROSurParam(10, 10), KROSurParam(10, 0), KROSurParam(0, 10)}); }},
      {"spike", [&] { return polygon({KROSurParam(0, 0), KROSurParam(10, 0), KROSurParam(10, 5), KROSurParam(10, 2)}); }},
      {"bent half disc", bentHalfDisc},
  };
  for (const Refusal& r : profiles) {
    KROBody* profile = r.profile();
    const int edges = Count(profile, 1);
    KROPrism prism(factory, profile, up, 0.0, 5.0, nullptr);
    const int objects = factory->GetNbObjects();
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody")
        << r.name;
    EXPECT_EQ(Count(profile, 1), edges) << r.name;
    EXPECT_EQ(factory->GetNbObjects(), objects) << r.name;
  }
  // A square swept along a center whose third leg crosses its first.
  {
    KROPlane* start = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    const KROSurParam corners[4] = {KROSurParam(-1, -1), KROSurParam(1, -1), KROSurParam(1, 1), KROSurParam(-1, 1)};
    KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
    KROBody* center = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0),
                                         KROMathPoint(5, -5, 0)});
    KROExtruderBySweep extruder(factory);
    KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
    const int objects = factory->GetNbObjects();
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROTopOpInError:TopOpInInvalidCenterDimension");
    EXPECT_EQ(Count(center, 1), 3);
    EXPECT_EQ(factory->GetNbObjects(), objects);
  }
  // Angles and offsets that are not finite numbers: an infinite span is no
  // full turn.
  {
    KROPlane* meridian =
        factory->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
    KROBody* disc = Disc(factory, 1.0, meridian);
    KROBody* square = Rectangle(factory, 10, 10);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::pair<double, double>& angles :
         {std::make_pair(0.0, inf), std::make_pair(-inf, 1.0), std::make_pair(0.0, nan), std::make_pair(nan, 1.0)}) {
      KRORevol revol(factory, disc, KROMathAxis(), angles.first, angles.second, nullptr);
      KROPrism prism(factory, square, up, angles.first, angles.second, nullptr);
      const int objects = factory->GetNbObjects();
      EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry")
          << angles.first << " " << angles.second;
      EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry")
          << angles.first << " " << angles.second;
      EXPECT_EQ(factory->GetNbObjects(), objects);
    }
  }
}

TEST_F(PrismTest, RefusalsBeforeAnythingIsBuilt) {
  {
    // A solid profile; a solid as the center of a general sweep.
    kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
    KROPrism prism(factory, box.body, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 5.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidDimension");
    KROExtruderBySweep extruder(factory);
    KROSweepDef sweep(factory, Rectangle(factory, 1, 1), box.body, &extruder, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROTopOpInError:TopOpInInvalidCenterDimension");
    EXPECT_EQ(Count(box.body, 2), 6);  // the operands are left as they were
  }
  KROBody* profile = Rectangle(factory, 10, 20);
  const KROMathDirection up(KROMathVector(0, 0, 1));
  {
    KROPrism prism(factory, profile, up, 5.0, 5.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  }
  {
    KROPrism prism(factory, nullptr, up, 0.0, 5.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  }
  {
    KROPrism prism(factory, profile, up, 0.0, 5.0, nullptr);
    prism.SetLimit(End, OffsetFromProfile, 0, 5.0, nullptr, nullptr, Single, 1);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpIntError:TopOpIntNotImplemented");
    // A limit stopping on a body without one.
    for (KROLimitType type : {Until, NextAlongAxis, LastAlongAxis}) {
      prism.SetLimit(End, type, 0, 5.0, nullptr, nullptr, Single, 0);
      EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
    }
    // A plane along the direction bounds nothing.
    KROPlane* along = factory->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    prism.SetLimit(End, Until, 0, 0.0, along, nullptr, Single, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    prism.SetLimit(static_cast<KROLimit>(7), OffsetFromProfile, 0, 5.0, nullptr, nullptr, Single, 0);
    EXPECT_EQ(prism.GetLimit(7), nullptr);
  }
}

}  // namespace

// ---------------------------------------------------------------- stiffeners
//
// A stiffener is a prism of an open wire across a part: the wire's ends are
// extended to the sphere about the part, the arc of that sphere's radius
// closes it on the chosen side, the prism is cut by the part, and only the
// piece the wire bounds stays. The wires lie in the plane y = 0 and the
// prism runs along +y from -1 to 1: a rib's volume is twice its area.

// A point of the test's frame in the world: itself, or, turned, in the
// frame at (1, 2, 3) with the orthonormal axes (1, 2, 2) / 3,
// (2, 1, -2) / 3 and (-2, 2, -1) / 3.
KROMathPoint InFrame(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector e1(1.0 / 3, 2.0 / 3, 2.0 / 3), e2(2.0 / 3, 1.0 / 3, -2.0 / 3), e3(-2.0 / 3, 2.0 / 3, -1.0 / 3);
  return KROMathPoint(1, 2, 3) + e1 * p.GetX() + e2 * p.GetY() + e3 * p.GetZ();
}

// The block [-8, 8] x [-5, 5] x [-8, 8] bored along y by the cylinder of
// radius 5 about the y axis: the curved limit of a rib inside the bore.
KROBody* BoredBlock(KROGeoFactory* f, bool turned) {
  kro_test::Solid block = kro_test::BuildCuboid(
      f, InFrame(KROMathPoint(-8, -5, -8), turned), InFrame(KROMathPoint(8, -5, -8), turned),
      InFrame(KROMathPoint(-8, 5, -8), turned), InFrame(KROMathPoint(-8, -5, 8), turned));
  kro_test::Solid bore =
      kro_test::BuildCylinder(f, InFrame(KROMathPoint(0, -6, 0), turned), InFrame(KROMathPoint(0, 6, 0), turned), 5.0);
  KROTopologicalOperator op(f);
  KROBody* bored = op.Diff(block.body, bore.body);
  op.RemoveBody(block.body);
  op.RemoveBody(bore.body);
  return bored;
}

constexpr double kBoreRadius = 5.0, kChordHeight = 3.0;

// The bore's cross-section above the chord z = 3 (from x = -4 to 4) and
// below it.
double BoreCapArea() {
  const double r = kBoreRadius, d = kChordHeight;
  return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
}
double BoreRestArea() { return KROPI * kBoreRadius * kBoreRadius - BoreCapArea(); }

// The area of a polygon of the xz-plane (corners (x, 0, z)).
double AreaXZ(const std::vector<KROMathPoint>& corners) {
  double twice = 0.0;
  for (size_t k = 0; k < corners.size(); ++k) {
    const KROMathPoint& p = corners[k];
    const KROMathPoint& q = corners[(k + 1) % corners.size()];
    twice += p.GetX() * q.GetZ() - q.GetX() * p.GetZ();
  }
  return 0.5 * std::fabs(twice);
}

// The wire (8, 4), (5, 9), (17, 9), (14, 4): its extensions, down and
// inward, cross at (11, -1) below the bracket's horizontal leg (inside the
// sphere about the bracket), which cuts the closed face at z = 2 (x = 9.2
// and 12.8).
double CrossingRibArea() {
  return AreaXZ({KROMathPoint(9.2, 0, 2), KROMathPoint(8, 0, 4), KROMathPoint(5, 0, 9), KROMathPoint(17, 0, 9),
                 KROMathPoint(14, 0, 4), KROMathPoint(12.8, 0, 2)});
}

struct StiffenerCase {
  const char* name;
  KROBody* (*part)(KROGeoFactory*, bool turned);
  std::vector<KROMathPoint> wire;
  bool reversed;      // the wire given from its last point to its first
  unsigned char side;  // the stiffener side byte
  double volume;      // 0: no piece bounded by the wire, "TopOpInInvalidGeometry"
  int faces;
  bool crossing = false;  // the extended ends cross: both profile limits at the crossing
  bool turned = false;    // all placed in the turned frame
  bool combined = true;   // also united with the part, and both results
};

// The L bracket (volume (20 x 2 + 2 x 18) x 10 = 760) in the test's frame.
KROBody* LBracketBody(KROGeoFactory* f, bool turned) {
  return LBracket(f, [turned](const KROMathPoint& p) { return InFrame(p, turned); }).body;
}

class Stiffener : public OperatorTest, public ::testing::WithParamInterface<StiffenerCase> {};

// The rib alone: the volume, one lump of the expected faces, the part
// untouched, the profile limits' vertices, and the whole journal from the
// wire and the part; then the rib united with the part; then a virtual
// union with both results, made in the same cut (the rib as the result,
// its journal checked, and the rib with the part). A wire bounding no
// piece on the chosen side is refused, the result empty and the part as
// it was.
TEST_P(Stiffener, RibInAPart) {
  const StiffenerCase& c = GetParam();
  KROBody* part = c.part(factory, c.turned);
  const double partVolume = Volume(part);
  const int partFaces = Count(part, 2);
  std::vector<KROMathPoint> points;
  for (const KROMathPoint& p : c.wire) points.push_back(InFrame(p, c.turned));
  const KROMathVector along = InFrame(KROMathPoint(0, 1, 0), c.turned) - InFrame(KROMathPoint(0, 0, 0), c.turned);
  if (c.reversed) std::reverse(points.begin(), points.end());
  // The rib; the rib united with the part; both, from a virtual union.
  for (int mode : {0, 1, 2}) {
    if (mode && !c.combined) break;
    SCOPED_TRACE(mode == 0 ? "the rib" : mode == 1 ? "united with the part" : "both results");
    const bool unite = mode == 1;
    KROBody* profile = Polyline(factory, points);
    KROPLXJournalList journal;
    KROPrism prism(factory, profile, KROMathDirection(along), -1.0, 1.0, &journal);
    prism.SetProfileClosure(1, part);
    prism.SetStiffenerMode(1, c.side);
    if (mode) prism.SetBoolean(KROBoolUnion, part);
    prism.SetVirtualBoolean(mode == 2);
    prism.SetBothResult(mode == 2);
    if (c.volume == 0.0) {
      EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
      EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    } else {
      prism.Run();
      KROBody* result = prism.GetResult();
      EXPECT_EQ(Defect(result), "");
      EXPECT_EQ(result->GetNbDomains(), 1);
      const double expected = unite ? partVolume + c.volume : c.volume;
      EXPECT_NEAR(Volume(result), expected, expected * 1e-7);
      // The profile limits' vertices: the closed face's corners at the
      // extended ends, one corner where the extensions cross.
      KROVertex* start = prism.GetLimit(StartProfile)->GetAssociateCell();
      KROVertex* end = prism.GetLimit(EndProfile)->GetAssociateCell();
      ASSERT_TRUE(start && end);
      EXPECT_EQ(start == end, c.crossing);
      if (c.crossing) {
        EXPECT_NEAR(start->GetPoint()->GetMathPoint().DistanceTo(InFrame(KROMathPoint(11, 0, -1), c.turned)), 0.0, 1e-9);
      }
      if (mode == 2) {
        KROBody* both = prism.GetBooleanResult();
        EXPECT_EQ(Defect(both), "");
        EXPECT_NEAR(Volume(both), partVolume + c.volume, (partVolume + c.volume) * 1e-7);
      }
      if (!unite) {
        EXPECT_EQ(Count(result, 2), c.faces);
      }
      // The whole journal, from the wire and the part (which the union's
      // result holds the unchanged cells of, copied into it).
      ExpectJournal(&journal, result, profile, part);
    }
    EXPECT_EQ(Defect(part), "");
    EXPECT_EQ(Count(part, 2), partFaces);
    EXPECT_NEAR(Volume(part), partVolume, partVolume * 1e-7);
    EXPECT_EQ(Count(profile, 1), static_cast<int>(points.size()) - 1);
  }
}

// The rib across the bracket's corner: the triangle (2, 2), (12, 2),
// (2, 12), area 50, on the corner's side; on the other side the wire
// bounds nothing (the region reaches round the legs' ends). Reversing the
// wire turns the side. A wire short of the legs on the same line makes the
// same rib, its three faces on the line merged into one. A wire along
// x from the vertical leg that never meets the other leg bounds nothing.
// A wire whose extended ends cross is closed there, whatever the side;
// its end walls run on into the extensions' (one face each).
// In the bore, the chord z = 3 cuts off the cap above and the rest below
// (the rest on both halves of the bore's cylinder: a face more). The
// same in a turned frame: the side follows the prism's direction (there
// the bore's seam crosses the cap: a face more). The rest and the turned
// cap are checked alone (their combinations are slow under the sanitizer
// and add nothing the cap's do not).
INSTANTIATE_TEST_SUITE_P(
    Parts, Stiffener,
    ::testing::Values(
        StiffenerCase{"CornerRib", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, false, 1, 100.0, 5},
        StiffenerCase{"CornerRibReversed", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, true, 0,
                      100.0, 5},
        StiffenerCase{"OpenSide", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, false, 0, 0.0, 0},
        StiffenerCase{"OpenSideReversed", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, true, 1, 0.0,
                      0},
        StiffenerCase{"ShortOfTheLegs", LBracketBody, {KROMathPoint(4, 0, 10), KROMathPoint(10, 0, 4)}, false, 1, 100.0,
                      5},
        StiffenerCase{"NotReachingALeg", LBracketBody, {KROMathPoint(2, 0, 8), KROMathPoint(10, 0, 8)}, false, 1, 0.0,
                      0},
        StiffenerCase{"NotReachingALegReversed", LBracketBody, {KROMathPoint(2, 0, 8), KROMathPoint(10, 0, 8)}, true, 0,
                      0.0, 0},
        StiffenerCase{"CrossingEnds",
                      LBracketBody,
                      {KROMathPoint(8, 0, 4), KROMathPoint(5, 0, 9), KROMathPoint(17, 0, 9), KROMathPoint(14, 0, 4)},
                      false,
                      1,
                      2.0 * CrossingRibArea(),
                      6,
                      true},
        StiffenerCase{"CornerRibTurned", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, false, 1,
                      100.0, 5, false, true},
        StiffenerCase{"OpenSideTurned", LBracketBody, {KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, false, 0, 0.0, 0,
                      false, true},
        StiffenerCase{"CrossingEndsTurned",
                      LBracketBody,
                      {KROMathPoint(8, 0, 4), KROMathPoint(5, 0, 9), KROMathPoint(17, 0, 9), KROMathPoint(14, 0, 4)},
                      false,
                      1,
                      2.0 * CrossingRibArea(),
                      6,
                      true,
                      true},
        StiffenerCase{"BoreCap", BoredBlock, {KROMathPoint(-4, 0, 3), KROMathPoint(4, 0, 3)}, false, 0,
                      2.0 * BoreCapArea(), 4},
        StiffenerCase{"BoreCapReversed", BoredBlock, {KROMathPoint(-4, 0, 3), KROMathPoint(4, 0, 3)}, true, 1,
                      2.0 * BoreCapArea(), 4},
        StiffenerCase{"BoreRest", BoredBlock, {KROMathPoint(-4, 0, 3), KROMathPoint(4, 0, 3)}, false, 1,
                      2.0 * BoreRestArea(), 5, false, false, false},
        StiffenerCase{"BoreRestReversed", BoredBlock, {KROMathPoint(-4, 0, 3), KROMathPoint(4, 0, 3)}, true, 0,
                      2.0 * BoreRestArea(), 5, false, false, false},
        StiffenerCase{"BoreCapTurned", BoredBlock, {KROMathPoint(-4, 0, 3), KROMathPoint(4, 0, 3)}, false, 0,
                      2.0 * BoreCapArea(), 5, false, true, false}),
    [](const ::testing::TestParamInfo<StiffenerCase>& info) { return std::string(info.param.name); });

// A stiffener with nothing to close against, and one on a wire of one
// line along the prism's direction (no plane to close in): the wire
// refused, nothing built, the result empty.
TEST_F(PrismTest, StiffenerRefusals) {
  kro_test::Solid bracket = LBracket(factory);
  struct Refusal {
    std::vector<KROMathPoint> wire;
    KROBody* part;
  };
  for (const Refusal& r : {Refusal{{KROMathPoint(2, 0, 12), KROMathPoint(12, 0, 2)}, nullptr},
                           Refusal{{KROMathPoint(5, -2, 5), KROMathPoint(5, 2, 5)}, bracket.body}}) {
    KROPrism prism(factory, Polyline(factory, r.wire), KROMathDirection(KROMathVector(0, 1, 0)), -1.0, 1.0, nullptr);
    prism.SetProfileClosure(1, r.part);
    prism.SetStiffenerMode(1, 1);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  }
  EXPECT_EQ(Count(bracket.body, 2), 8);
  EXPECT_EQ(Defect(bracket.body), "");
}
