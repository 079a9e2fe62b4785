// Revolutions of open wires with circular edges, closed against the axis:
// an end reaching the axis or beyond is cut where it first meets it (its
// profile limit then has status 1), another end goes perpendicularly to
// the axis, and the axis closes the face. Volumes from Pappus' rule,
// 2 pi times the x-moment of the closed profile in the xz-plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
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

KROMathDirection PlacedDirection(const KROMathVector& v, bool turned) {
  return KROMathDirection(PlacedVector(v, turned));
}

// The frame at `origin` of the xz-plane (first direction x, second z), placed.
KROMathAxis XZFrame(const KROMathPoint& origin, bool turned) {
  return KROMathAxis(Placed(origin, turned), PlacedDirection(KROMathVector(1, 0, 0), turned),
                     PlacedDirection(KROMathVector(0, 0, 1), turned), PlacedDirection(KROMathVector(0, -1, 0), turned));
}

// The z axis, placed.
KROMathAxis ZAxis(bool turned) {
  return KROMathAxis(Placed(KROMathPoint(0, 0, 0), turned), PlacedDirection(KROMathVector(1, 0, 0), turned),
                     PlacedDirection(KROMathVector(0, 1, 0), turned), PlacedDirection(KROMathVector(0, 0, 1), turned));
}

// A step of a wire in the xz-plane: the segment to (x, z), or, with r > 0,
// the arc of centre (x, z) and radius r from angle a0 to a1 (degrees,
// about -y: from +x toward +z), turning the way a0 goes to a1.
struct Step {
  double x, z, r = 0.0, a0 = 0.0, a1 = 0.0;
};

KROMathPoint XZ(double x, double z) { return KROMathPoint(x, 0, z); }

// The open wire from (x0, z0) through the steps, placed; run backwards
// when `reversed`.
KROBody* XZWire(KROGeoFactory* f, double x0, double z0, const std::vector<Step>& steps, bool reversed, bool turned) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* from = kro_test::NewVertex(f, body);
  KROMathPoint at = XZ(x0, z0);
  std::vector<std::pair<KROEdge*, int16_t>> edges;
  for (const Step& s : steps) {
    KROVertex* to = kro_test::NewVertex(f, body);
    KROEdge* e = body->CreateEdge();
    if (s.r <= 0.0) {
      const KROMathPoint next = XZ(s.x, s.z);
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(f->CreateLine(Placed(at, turned), Placed(next, turned)))}),
                         from, to);
      edges.emplace_back(e, 1);
      at = next;
    } else {
      const double d = KROPI / 180.0;
      const double lo = std::min(s.a0, s.a1) * d, hi = std::max(s.a0, s.a1) * d;
      KROCurve* circle = f->CreateCircle(XZFrame(XZ(s.x, s.z), turned), s.r, lo, hi);
      if (s.a0 < s.a1) {
        kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {circle}), from, to);
        edges.emplace_back(e, 1);
      } else {
        kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {circle}), to, from);
        edges.emplace_back(e, -1);
      }
      at = XZ(s.x + s.r * std::cos(s.a1 * d), s.z + s.r * std::sin(s.a1 * d));
    }
    from = to;
  }
  if (reversed)
    for (auto e = edges.rbegin(); e != edges.rend(); ++e) wire->AddCell(e->first, static_cast<int16_t>(-e->second));
  else
    for (const auto& e : edges) wire->AddCell(e.first, e.second);
  body->Completed(1, "wire");
  return body;
}

std::string Defect(KROBody* body) {
  KROBodyChecker checker(body);
  return checker.Run() ? std::string(checker.GetKey()) + " " + checker.GetMessage() : "";
}

struct ArcClosureCase {
  const char* name;
  double x0, z0;
  std::vector<Step> steps;
  double moment;  // the closed profile's x-moment
  int startStatus, endStatus;
  double startZ, endZ;  // where each end reaches the axis
};

const double kRoot3 = std::sqrt(3.0);

const ArcClosureCase kArcCases[] = {
    // The quarter circle of radius 3 about (2, 0), both ends off the axis:
    // two perpendiculars; the rectangle [0,2]x[0,3] and the quarter disc.
    {"QuarterOffTheAxis", 5, 0, {{2, 0, 3, 0, 90}}, 15.0 + 4.5 * KROPI, 0, 0, 0.0, 3.0},
    // The half circle of radius 5 about the origin, both ends on the axis:
    // the ball.
    {"HalfCircleOnTheAxis", 0, -5, {{0, 0, 5, -90, 90}}, 250.0 / 3.0, 1, 1, -5.0, 5.0},
    // From (5, 0) round to 150 degrees: cut at (0, 5), the quarter disc.
    {"CrossingAtTheEnd", 5, 0, {{0, 0, 5, 0, 150}}, 125.0 / 3.0, 0, 1, 0.0, 5.0},
    // Radius 2 about (1, 0) from -150 to 150 degrees, both ends beyond the
    // axis: cut at (0, -+sqrt 3), the part of the disc with x >= 0.
    {"CrossingAtBothEnds", 1.0 - kRoot3, -1, {{1, 0, 2, -150, 150}}, 3.0 * kRoot3 + 8.0 * KROPI / 3.0, 1, 1, -kRoot3,
     kRoot3},
    // A leg (3,-2)-(3,0), the quarter circle of radius 3 about the origin
    // to (0, 3) on the axis, turning on to 120 degrees: cut at the axis.
    // The rectangle [0,3]x[-2,0] and the quarter disc.
    {"LegThenCrossing", 3, -2, {{3, 0}, {0, 0, 3, 0, 120}}, 9.0 + 9.0, 0, 1, -2.0, 3.0},
};

class ArcClosure : public OperatorTest,
                   public ::testing::WithParamInterface<std::tuple<ArcClosureCase, bool, bool>> {};

// The whole turn and a quarter turn; the wire both ways (each end's
// status and axis point go with it), in the model frame and turned. The
// caller's wire stays as it was and the whole journal passes the checker.
TEST_P(ArcClosure, PappusVolumeAndEndStatus) {
  const auto& [c, reversed, turned] = GetParam();
  for (double angle : {2.0 * KROPI, 0.5 * KROPI}) {
    KROBody* profile = XZWire(factory, c.x0, c.z0, c.steps, reversed, turned);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, ZAxis(turned), 0.0, angle, &journal);
    revol.SetProfileClosure(1, nullptr);
    for (KROLimit id : {StartProfile, EndProfile})
      revol.SetLimit(id, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
    revol.Run();
    KROBody* result = revol.GetResult();
    EXPECT_EQ(Defect(result), "") << angle;
    const double volume = angle * c.moment;
    EXPECT_NEAR(Volume(result), volume, volume * 1e-7) << angle;
    EXPECT_EQ(result->GetNbDomains(), 1);
    const int startStatus = reversed ? c.endStatus : c.startStatus, endStatus = reversed ? c.startStatus : c.endStatus;
    const double startZ = reversed ? c.endZ : c.startZ, endZ = reversed ? c.startZ : c.endZ;
    const struct {
      KROLimit id;
      int status;
      double z;
    } ends[] = {{StartProfile, startStatus, startZ}, {EndProfile, endStatus, endZ}};
    for (const auto& end : ends) {
      const KROSweepLimit* limit = revol.GetLimit(end.id);
      EXPECT_EQ(limit->GetStatus(), end.status) << end.id;
      ASSERT_NE(limit->GetAssociateCell(), nullptr) << end.id;
      const KROMathPoint at = limit->GetAssociateCell()->GetPoint()->GetMathPoint();
      EXPECT_LT(at.DistanceTo(Placed(XZ(0, end.z), turned)), 1e-9) << end.id;
    }
    EXPECT_EQ(Count(profile, 1), static_cast<int>(c.steps.size()));
    // Naming: each wire edge's last images hold the curved faces it swept
    // (one or two halves), in the result, and no two edges share one: a
    // cut arc is not named after the leg beside it.
    KRODomain* wire = profile->GetDomain(1);
    std::vector<KROCell*> named;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROCell* edge = wire->GetCell(i, &o);
      const KROListPtrKROGeometry lasts = journal.FindLasts(edge);
      int curved = 0;
      for (int32_t k = 1; k <= lasts.Size(); ++k) {
        auto* face = dynamic_cast<KROFace*>(lasts[k]);
        if (!face || dynamic_cast<KROPlane*>(face->GetSurface())) continue;
        EXPECT_TRUE(result->HoldsCell(face));
        EXPECT_EQ(std::count(named.begin(), named.end(), face), 0) << "wire edge " << i;
        named.push_back(face);
        ++curved;
      }
      EXPECT_GE(curved, 1) << "wire edge " << i << " " << angle;
    }
    KROTopCheckJournal check(&journal, result, profile, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "") << angle;
  }
}

INSTANTIATE_TEST_SUITE_P(Wires, ArcClosure,
                         ::testing::Combine(::testing::ValuesIn(kArcCases), ::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ArcClosureCase, bool, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Reversed" : "") +
                                  (std::get<2>(info.param) ? "Turned" : "");
                         });

// Closures an arc cannot take (error 2, the caller's wire as it was, no
// result): an end arc dipping across the axis and back, which the closing
// along the axis would cross; an arc in the middle of the wire going
// beyond the axis; an end arc lying beyond the axis but for its inner end;
// a perpendicular to the axis crossing an arc of the wire.
TEST_F(OperatorTest, ArcClosureRefusals) {
  struct Refusal {
    double x0, z0;
    std::vector<Step> steps;
  };
  const Refusal refusals[] = {
      {4, 0, {{4, 3}, {1, 3}, {1, 4.5, 1.5, -90, -270}}},
      {2, 0, {{0.5, 0}, {0.5, 2, 2, -90, -270}, {2, 4}}},
      {3, 0, {{0, 0}, {-2, 0, 2, 0, 90}}},
      // All of it on its side of the axis, but the perpendicular from the
      // start (4, 2) crosses the arc about (2, 1.8) of radius 1.8.
      {4, 2, {{4, 0}, {2, 0}, {2, 1.8, 1.8, -90, -270}}},
  };
  for (bool turned : {false, true})
    for (const Refusal& r : refusals) {
      KROBody* profile = XZWire(factory, r.x0, r.z0, r.steps, false, turned);
      KRORevol revol(factory, profile, ZAxis(turned), 0.0, 2.0 * KROPI, nullptr);
      revol.SetProfileClosure(1, nullptr);
      EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody")
          << r.x0 << " " << turned;
      EXPECT_EQ(kro_test_support::RaisedError([&] { revol.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
      EXPECT_EQ(Count(profile, 1), static_cast<int>(r.steps.size()));
    }
}

// Profile limits on the block [-6,6]^2 x [-1,5] close the arc of radius 3
// about (2, 0) from (5, 0) to 60 degrees, (3.5, h), h = 3 sqrt(3) / 2: its
// start, leaving downward, is extended past the block's box and 0.2
// beyond (to z0), its end goes on along its tangent (-sqrt(3)/2, 1/2) and
// is cut by the axis at zt = h + 3.5 / sqrt(3) (status 1). The closed
// profile: the polygon (0,z0), (5,z0), (5,0), (3.5,h), (0,zt) and the
// circular segment between the arc and its chord, x-moment
// 3 pi - 3.375 sqrt(3) (the 60-degree sector's less its triangle's).
TEST_F(OperatorTest, ArcClosedAgainstABlockAndTheAxis) {
  const double h = 1.5 * kRoot3, zt = h + 3.5 / kRoot3;
  for (bool turned : {false, true}) {
    KROBody* block = Block(factory, KROMathPoint(-6, -6, -1), KROMathPoint(6, 6, 5), turned);
    KROBody* profile = XZWire(factory, 5, 0, {{2, 0, 3, 0, 60}}, false, turned);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, ZAxis(turned), 0.0, 2.0 * KROPI, &journal);
    revol.SetProfileClosure(1, nullptr);
    for (KROLimit id : {StartProfile, EndProfile}) revol.SetLimit(id, NextAlongAxis, 0, 0.0, nullptr, block, Closing, 0);
    revol.Run();
    KROBody* result = revol.GetResult();
    EXPECT_EQ(Defect(result), "") << turned;
    const KROMathPoint origin = Placed(KROMathPoint(0, 0, 0), turned);
    const KROMathVector up(PlacedDirection(KROMathVector(0, 0, 1), turned));
    ASSERT_NE(revol.GetLimit(StartProfile)->GetAssociateCell(), nullptr);
    ASSERT_NE(revol.GetLimit(EndProfile)->GetAssociateCell(), nullptr);
    const KROMathPoint start = revol.GetLimit(StartProfile)->GetAssociateCell()->GetPoint()->GetMathPoint();
    const KROMathPoint end = revol.GetLimit(EndProfile)->GetAssociateCell()->GetPoint()->GetMathPoint();
    const double z0 = (start - origin) * up;
    EXPECT_LT(start.DistanceTo(origin + up * z0), 1e-9);
    if (!turned) EXPECT_NEAR(z0, BoxCalculation(block).GetLow().GetZ() - 0.2, 1e-9);
    EXPECT_LT(z0, -1.0);
    EXPECT_LT(end.DistanceTo(origin + up * zt), 1e-9) << turned;
    EXPECT_EQ(revol.GetLimit(EndProfile)->GetStatus(), 1);
    const double polygon[5][2] = {{0, z0}, {5, z0}, {5, 0}, {3.5, h}, {0, zt}};
    double moment = 3.0 * KROPI - 3.375 * kRoot3;
    for (int k = 0; k < 5; ++k) {
      const double x0 = polygon[k][0], z0k = polygon[k][1], x1 = polygon[(k + 1) % 5][0], z1 = polygon[(k + 1) % 5][1];
      moment += (x0 + x1) * (x0 * z1 - x1 * z0k) / 6.0;
    }
    const double volume = 2.0 * KROPI * moment;
    EXPECT_NEAR(Volume(result), volume, volume * 1e-7) << turned;
    EXPECT_EQ(Count(profile, 1), 1);
    KROTopCheckJournal check(&journal, result, profile, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "") << turned;
  }
}

// The quarter arc of radius 3 about (2, 0) from (5, 0) to (2, 3) ends square
// to the axis: that end is not extended along the axis and goes straight to
// it at (0, 3). The closed profile: the polygon (0,z0), (5,z0), (5,0), (2,3),
// (0,3) and the circular segment between the arc and its chord, x-moment
// 4.5 pi - 4.5 (the quarter sector's 4.5 pi + 9 less its triangle's 13.5).
TEST_F(OperatorTest, QuarterArcEndingSquareToTheAxis) {
  for (bool turned : {false, true}) {
    KROBody* block = Block(factory, KROMathPoint(-6, -6, -1), KROMathPoint(6, 6, 5), turned);
    KROBody* profile = XZWire(factory, 5, 0, {{2, 0, 3, 0, 90}}, false, turned);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, ZAxis(turned), 0.0, 2.0 * KROPI, &journal);
    revol.SetProfileClosure(1, nullptr);
    for (KROLimit id : {StartProfile, EndProfile}) revol.SetLimit(id, NextAlongAxis, 0, 0.0, nullptr, block, Closing, 0);
    revol.Run();
    KROBody* result = revol.GetResult();
    EXPECT_EQ(Defect(result), "") << turned;
    const KROMathPoint origin = Placed(KROMathPoint(0, 0, 0), turned);
    const KROMathVector up(PlacedDirection(KROMathVector(0, 0, 1), turned));
    ASSERT_NE(revol.GetLimit(StartProfile)->GetAssociateCell(), nullptr);
    const KROMathPoint start = revol.GetLimit(StartProfile)->GetAssociateCell()->GetPoint()->GetMathPoint();
    const double z0 = (start - origin) * up;
    EXPECT_LT(z0, -1.0);
    const double polygon[5][2] = {{0, z0}, {5, z0}, {5, 0}, {2, 3}, {0, 3}};
    double moment = 4.5 * KROPI - 4.5;
    for (int k = 0; k < 5; ++k) {
      const double x0 = polygon[k][0], z0k = polygon[k][1], x1 = polygon[(k + 1) % 5][0], z1 = polygon[(k + 1) % 5][1];
      moment += (x0 + x1) * (x0 * z1 - x1 * z0k) / 6.0;
    }
    const double volume = 2.0 * KROPI * moment;
    EXPECT_NEAR(Volume(result), volume, volume * 1e-7) << turned;
    KROTopCheckJournal check(&journal, result, profile, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "") << turned;
  }
}

// Arcs of radius 2 meeting the axis at a slant at both ends, (0, -+sqrt 3),
// and cut there: about (1, 0), the part of the disc with x >= 0 (an apple:
// the outer sheet of a spindle torus), and about (-1, 0), the part beyond
// its centre (a lemon: the inner sheet). For the circle of centre (c, 0)
// and radius r, the part with x >= 0 has the x-moment
// c (r^2 acos(-c / r) + c sqrt(r^2 - c^2)) + (2/3) (r^2 - c^2)^(3/2).
// Full and half turns, in the model frame and turned: Pappus' volume, one
// lump, and (for the apple, a torus piece limited at the axis, whose poles
// lie along constant minor angles) the body checker.
TEST_F(OperatorTest, SpindleArcsCutByTheAxis) {
  const struct {
    const char* name;
    double c, from, to;  // centre (c, 0), degrees
    bool checked;
  } arcs[] = {{"apple", 1.0, -150.0, 150.0, true}, {"lemon", -1.0, -80.0, 80.0, true}};
  const double r = 2.0, d = KROPI / 180.0;
  for (const auto& a : arcs) {
    const double h = std::sqrt(r * r - a.c * a.c);
    const double moment = a.c * (r * r * std::acos(-a.c / r) + a.c * h) + 2.0 / 3.0 * h * h * h;
    for (bool turned : {false, true})
      for (double angle : {2.0 * KROPI, KROPI}) {
        SCOPED_TRACE(std::string(a.name) + (turned ? " turned " : " ") + std::to_string(angle));
        KROBody* profile = XZWire(factory, a.c + r * std::cos(a.from * d), r * std::sin(a.from * d),
                                  {{a.c, 0, r, a.from, a.to}}, false, turned);
        KROPLXJournalList journal;
        KRORevol revol(factory, profile, ZAxis(turned), 0.0, angle, &journal);
        revol.SetProfileClosure(1, nullptr);
        for (KROLimit id : {StartProfile, EndProfile})
          revol.SetLimit(id, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
        revol.Run();
        KROBody* result = revol.GetResult();
        const double volume = angle * moment;
        EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
        EXPECT_EQ(result->GetNbDomains(), 1);
        if (a.checked) EXPECT_EQ(Defect(result), "");
        for (KROLimit id : {StartProfile, EndProfile}) {
          const KROSweepLimit* limit = revol.GetLimit(id);
          EXPECT_EQ(limit->GetStatus(), 1) << id;
          ASSERT_NE(limit->GetAssociateCell(), nullptr) << id;
          const KROMathPoint at = limit->GetAssociateCell()->GetPoint()->GetMathPoint();
          EXPECT_LT(at.DistanceTo(Placed(XZ(0, id == StartProfile ? -h : h), turned)), 1e-9) << id;
        }
        KROTopCheckJournal check(&journal, result, profile, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
      }
  }
}

}  // namespace
