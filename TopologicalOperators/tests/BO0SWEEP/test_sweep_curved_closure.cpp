// Closures of open wires with circular edges and the prism's own closure:
// - prisms and general sweeps closed against a solid: each end is
//   extended straight along its tangent, the extended ends are joined,
//   and the solid's last faces along the ends stop the swept solid there;
// - the prism's ends extended toward the line across their bisector,
//   closed where the extensions cross;
// - a stiffener on an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROExtruder.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

KROCurve* Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b, bool turned) {
  return f->CreateLine(Placed(a, turned), Placed(b, turned));
}

// The open wire through the points, in order, placed.
KROBody* Polyline(KROGeoFactory* f, const std::vector<KROMathPoint>& points, bool turned) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (size_t i = 0; i < points.size(); ++i) v.push_back(kro_test::NewVertex(f, body));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {Segment(f, points[i], points[i + 1], turned)}), v[i],
                       v[i + 1]);
    wire->AddCell(e, 1);
  }
  body->Completed(1, "polyline");
  return body;
}

// The half circle of radius 5 about the origin on z = 0 from (5, 0)
// through (0, 5) to (-5, 0) (or between the angles given), with straight legs of length `leg` along -y
// at both ends when `leg` is not 0; run backwards when `reversed`.
KROBody* HalfCircleWire(KROGeoFactory* f, double leg, bool reversed, bool turned, double from = 0.0,
                        double to = KROPI) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  struct Step {
    KROCurve* curve;
    KROVertex *from, *to;
  };
  std::vector<Step> steps;
  KROVertex* right = kro_test::NewVertex(f, body);
  KROVertex* left = kro_test::NewVertex(f, body);
  const KROMathAxis frame(Placed(KROMathPoint(0, 0, 0), turned), KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), turned)),
                          KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)),
                          KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)));
  if (leg != 0.0) {
    KROVertex* foot = kro_test::NewVertex(f, body);
    steps.push_back({Segment(f, KROMathPoint(5, -leg, 0), KROMathPoint(5, 0, 0), turned), foot, right});
  }
  steps.push_back({static_cast<KROCurve*>(f->CreateCircle(frame, 5.0, from, to)), right, left});
  if (leg != 0.0) {
    KROVertex* foot = kro_test::NewVertex(f, body);
    steps.push_back({Segment(f, KROMathPoint(-5, 0, 0), KROMathPoint(-5, -leg, 0), turned), left, foot});
  }
  std::vector<KROEdge*> edges;
  for (const Step& s : steps) {
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {s.curve}), s.from, s.to);
    edges.push_back(e);
  }
  if (reversed)
    for (auto e = edges.rbegin(); e != edges.rend(); ++e) wire->AddCell(*e, -1);
  else
    for (KROEdge* e : edges) wire->AddCell(e, 1);
  body->Completed(1, "half circle");
  return body;
}

// The closed profile stopped at the solid P = [-10,10] x [-6,2] x [-1,5]
// (volume 960) is the half disc of radius 5 on y >= 0 and the rectangle
// [-5,5] x [-6,0]: the ends run along -y past P, and the piece beyond P's
// face y = -6, holding both extended ends and the closing curve, goes.
// Swept to height 4 (inside P's z range): 4 (60 + 25 pi / 2). Inside P lies
// the part with y <= 2: 4 (60 + I), I = the half disc's strip 0 <= y <= 2,
// 2 sqrt(21) + 25 asin(2/5).
const double kSwept = 4.0 * (60.0 + 12.5 * KROPI);
const double kInside = 4.0 * (60.0 + 2.0 * std::sqrt(21.0) + 25.0 * std::asin(0.4));
const double kPart = 960.0;

struct CurvedCase {
  const char* name;
  double leg;     // straight legs along -y at both ends (0: none)
  bool reversed;  // the wire runs from (-5, 0) to (5, 0)
  int operation;  // 0 none, else a KROBoolType
  double volume;
  bool turned = false;
  bool general = false;  // a general sweep along the segment from the origin to z = 4
  int faces = 0;         // checked when not 0
  // V - E + F: 2, or 3 for the union, where P's face y = 2 holds the
  // prism's section as an inner loop.
  int euler = 2;
};

class CurvedClosure : public OperatorTest, public ::testing::WithParamInterface<CurvedCase> {};

TEST_P(CurvedClosure, StopsAtTheSolidsLastFaces) {
  const CurvedCase& c = GetParam();
  const bool t = c.turned;
  KROBody* part = Block(factory, KROMathPoint(-10, -6, -1), KROMathPoint(10, 2, 5), t);
  KROBody* profile = HalfCircleWire(factory, c.leg, c.reversed, t);
  const int profileEdges = Count(profile, 1);
  KROPLXJournalList journal;
  KROBody* center = nullptr;
  if (c.general) {
    center = CurveWire(factory, factory->CreateLine(Placed(KROMathPoint(0, 0, 0), t), Placed(KROMathPoint(0, 0, 4), t)),
                       1, "center");
  }
  KROExtruderByLine extruder(factory, Placed(KROMathPoint(0, 0, 0), t));
  std::unique_ptr<KROSweep> sweep = SweepUp(factory, profile, center, &extruder, &journal, t);
  sweep->SetProfileClosure(1, part);
  if (c.operation) sweep->SetBoolean(static_cast<KROBoolType>(c.operation), part);
  sweep->Run();
  KROBody* result = sweep->GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  const int edges = Count(result, 1), vertices = Count(result, 0), faces = Count(result, 2);
  EXPECT_EQ(vertices - edges + faces, c.euler);
  if (c.faces) EXPECT_EQ(faces, c.faces);
  // The closure's limits keep their type and body; P and the wire are as
  // they were.
  EXPECT_EQ(sweep->GetLimit(StartProfile)->GetType(), LastAlongAxis);
  EXPECT_EQ(sweep->GetLimit(EndProfile)->GetPropagationBody(), part);
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), kPart, kPart * 1e-7);
  EXPECT_EQ(Count(part, 2), 6);
  EXPECT_EQ(Count(profile, 1), profileEdges);
  // The whole journal, from the wire (and the center) and P.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(part, 0);
  if (center) checker.AddInputBody(center, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  // The arc's wall (the one face on a cylinder) comes from the arc alone;
  // the legs' images are planar (the walls of the extensions and of the
  // closing curve come from the end edges).
  if (c.operation || c.general) return;
  KROListPtrKROCell wireEdges;
  profile->GetAllCells(wireEdges, 1);
  for (int32_t i = 1; i <= wireEdges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(wireEdges[i]);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    KROCrvParam p0, p1;
    edge->GetVertices(&v0, &v1);
    ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&p0, &p1));
    const KROMathPoint a = v0->GetPoint()->GetMathPoint(), b = v1->GetPoint()->GetMathPoint();
    const bool arc = (edge->GetCurve()->EvalPoint(0.5 * (p0.GetParam() + p1.GetParam())) - (a + (b - a) * 0.5)).Norm() > 1.0;
    const KROListPtrKROGeometry lasts = journal.FindLasts(edge);
    int curved = 0;
    for (int32_t k = 1; k <= lasts.Size(); ++k) {
      auto* face = dynamic_cast<KROFace*>(lasts[k]);
      if (!face) continue;
      EXPECT_TRUE(result->HoldsCell(face));
      if (!dynamic_cast<KROPlane*>(face->GetSurface())) ++curved;
    }
    EXPECT_EQ(curved, arc ? 1 : 0) << "wire edge " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HalfCircles, CurvedClosure,
    ::testing::Values(CurvedCase{"Alone", 0.0, false, 0, kSwept},
                      CurvedCase{"Reversed", 0.0, true, 0, kSwept},
                      CurvedCase{"WithLegs", 1.0, false, 0, kSwept},
                      CurvedCase{"WithLegsReversed", 1.0, true, 0, kSwept},
                      CurvedCase{"Union", 0.0, false, KROBoolUnion, kPart + kSwept - kInside, false, false, 0, 3},
                      CurvedCase{"Intersection", 0.0, false, KROBoolIntersection, kInside},
                      CurvedCase{"Removal", 0.0, false, KROBoolRemoval, kPart - kInside},
                      CurvedCase{"AloneTurned", 0.0, false, 0, kSwept, true},
                      CurvedCase{"RemovalTurned", 0.0, true, KROBoolRemoval, kPart - kInside, true},
                      CurvedCase{"GeneralSweep", 0.0, false, 0, kSwept, false, true}),
    [](const ::testing::TestParamInfo<CurvedCase>& info) { return std::string(info.param.name); });

// The prism's own closure where the ends' tangents converge: they are
// extended toward the line F across the bisector, past the point where
// they cross, so the wire is closed at that point, without a closing
// segment, and both profile limits get that corner. The closure body is a
// sketch face in the profile's plane, which parts nothing off.
struct CrossingCase {
  const char* name;
  bool arc;  // the arc below, else the V wire
  bool reversed;
  bool turned;
};

class CrossingExtensions : public OperatorTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(CrossingExtensions, CloseWhereTheyCross) {
  const CrossingCase& c = GetParam();
  const bool t = c.turned;
  // - the V wire (2,4), (0,0), (10,0), (8,4) against [0,10] x [0,20]: the
  //   ends leave along (1, 2) and (-1, 2) and cross at (5, 10), short of F
  //   (y = 20.01); the face is the pentagon (5,10), (2,4), (0,0), (10,0),
  //   (8,4) of area 50, 5 edges;
  // - the arc of radius 5 about the origin from -30 to 210 degrees (through
  //   (0, 5)) against [-10,10] x [-12,6]: the end tangents meet at
  //   (0, -10), short of F (y = -12.01); the face is the 240 degree sector
  //   and the kite of the two tangents, 50 pi / 3 + 25 sqrt(3), 3 edges.
  KROBody* profile = c.arc ? HalfCircleWire(factory, 0.0, c.reversed, t, -KROPI / 6.0, 7.0 * KROPI / 6.0)
                           : Polyline(factory,
                                      c.reversed ? std::vector<KROMathPoint>{KROMathPoint(8, 4, 0), KROMathPoint(10, 0, 0),
                                                                             KROMathPoint(0, 0, 0), KROMathPoint(2, 4, 0)}
                                                 : std::vector<KROMathPoint>{KROMathPoint(2, 4, 0), KROMathPoint(0, 0, 0),
                                                                             KROMathPoint(10, 0, 0), KROMathPoint(8, 4, 0)},
                                      t);
  KROBody* sketch = c.arc ? Sketch(factory, -10, -12, 10, 6, t) : Sketch(factory, 0, 0, 10, 20, t);
  const double area = c.arc ? 50.0 * KROPI / 3.0 + 25.0 * std::sqrt(3.0) : 50.0;
  const int edges = c.arc ? 3 : 5;
  const KROMathPoint crossing = Placed(c.arc ? KROMathPoint(0, -10, 0) : KROMathPoint(5, 10, 0), t);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), t)), 0.0, 4.0, &journal);
  prism.SetProfileClosure(1, sketch);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(Volume(result), 4.0 * area, 4.0 * area * 1e-7);
  EXPECT_EQ(Count(result, 2), edges + 2);
  EXPECT_EQ(Count(result, 1), 3 * edges);
  EXPECT_EQ(Count(result, 0), 2 * edges);
  // Both profile limits end at the crossing.
  KROVertex* start = prism.GetLimit(StartProfile)->GetAssociateCell();
  KROVertex* end = prism.GetLimit(EndProfile)->GetAssociateCell();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start, end);
  EXPECT_LT(start->GetPoint()->GetMathPoint().DistanceTo(crossing), factory->GetResolution(0));
  // The added edges and the wire's own.
  KROListPtrKROCell added, given;
  prism.GetProfileCell(added, given);
  EXPECT_EQ(added.Size(), 2);
  EXPECT_EQ(given.Size(), edges - 2);
  EXPECT_EQ(Count(profile, 1), edges - 2);
  ExpectJournal(&journal, result, profile, sketch);
}

INSTANTIATE_TEST_SUITE_P(Wires, CrossingExtensions,
                         ::testing::Values(CrossingCase{"V", false, false, false},
                                           CrossingCase{"VReversed", false, true, false},
                                           CrossingCase{"VTurned", false, false, true},
                                           CrossingCase{"Arc", true, false, false},
                                           CrossingCase{"ArcReversed", true, true, false},
                                           CrossingCase{"ArcTurned", true, false, true}),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) {
                           return std::string(info.param.name);
                         });

// A rib on a circular wire in the inner corner of the L bracket (legs 2
// thick along x and z from the origin to 20, y in [-5, 5], volume 760):
// the quarter circle of radius 6 about (2, 0, 2) from (2, 0, 8) to
// (8, 0, 2). Its ends go straight on along their tangents, into the legs,
// and the piece bounded by the arc and the legs' inner faces is the
// quarter disc: 9 pi, swept from y = -1 to 1, 18 pi, 5 faces (the caps,
// the arc's wall, one face on each leg). United with the bracket: 760 +
// 18 pi. The wire given the other way round with the other side byte
// makes the same rib.
struct RibCase {
  const char* name;
  bool reversed;  // the wire runs from (8, 0, 2) to (2, 0, 8)
  unsigned char side;
  bool turned;
};

class CurvedRib : public OperatorTest, public ::testing::WithParamInterface<RibCase> {};

TEST_P(CurvedRib, FillsTheCorner) {
  const RibCase& c = GetParam();
  const bool t = c.turned;
  KROBody* part = LBracket(factory, t).body;
  const double rib = 18.0 * KROPI;
  for (bool unite : {false, true}) {
    SCOPED_TRACE(unite ? "united with the part" : "the rib");
    KROBody* wire = factory->CreateBody();
    KROWire* domain = wire->CreateWire();
    wire->AddDomain(domain);
    KROVertex* a = kro_test::NewVertex(factory, wire);
    KROVertex* b = kro_test::NewVertex(factory, wire);
    const KROMathAxis frame(Placed(KROMathPoint(2, 0, 2), t), KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), t)),
                            KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), t)),
                            KROMathDirection(PlacedVector(KROMathVector(0, -1, 0), t)));
    KROEdge* arc = wire->CreateEdge();
    kro_test::BindEdge(arc,
                       kro_test::MakeEdgeGeometry(
                           factory, {static_cast<KROCurve*>(factory->CreateCircle(frame, 6.0, 0.0, 0.5 * KROPI))}),
                       a, b);
    domain->AddCell(arc, c.reversed ? 1 : -1);
    wire->Completed(1, "arc");
    ExpectRib(factory, wire, part, t, c.side, unite, rib, 760.0);
  }
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), 760.0, 760.0 * 1e-7);
  EXPECT_EQ(Count(part, 2), 8);
}

INSTANTIATE_TEST_SUITE_P(Corner, CurvedRib,
                         ::testing::Values(RibCase{"Arc", false, 1, false}, RibCase{"ArcReversed", true, 0, false},
                                           RibCase{"ArcTurned", false, 1, true}),
                         [](const ::testing::TestParamInfo<RibCase>& info) { return std::string(info.param.name); });

}  // namespace
