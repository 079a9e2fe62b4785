// The general sweep along centers that chain arcs and lines tangentially:
// an arc and its tangent line, a line and its tangent arc, and two arcs
// bending opposite ways (an S). The frame is carried along the chain with
// no turn at the tangent joints, so each solid is the profile moved along
// the center: by Pappus its volume is the profile's area times the length
// of its centroid's path, here the center's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweepChainSupport.h"
#include "KROSweepTestSupport.h"
#include "KROSweep.h"
#include "KROSweepKinds.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

using namespace kro_sweep_test;

using SweepArcChain = OperatorTest;

struct ChainCase {
  const char* name;
  std::vector<Piece> pieces;
  KROMathPoint start;     // where the center starts
  KROMathVector tangent;  // its tangent there, in z = 0
};

std::vector<ChainCase> Chains() {
  const double pi = std::acos(-1.0);
  return {
      // The quarter circle of radius 10 about the origin from (10, 0, 0) to
      // (0, 10, 0), then on along -x for 10.
      {"arc then tangent line",
       {Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2), Segment(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0))},
       KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0)},
      // Up +y for 10 to (10, 0, 0), then the same quarter circle.
      {"line then tangent arc",
       {Segment(KROMathPoint(10, -10, 0), KROMathPoint(10, 0, 0)), Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2)},
       KROMathPoint(10, -10, 0), KROMathVector(0, 1, 0)},
      // The quarter circle, then the quarter circle about (0, 20, 0) bending
      // the other way, from (0, 10, 0) to (-10, 20, 0).
      {"S bend",
       {Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2), Arc(KROMathPoint(0, 20, 0), 10, -pi / 2, -pi / 2)},
       KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0)},
      // Three eighths of the circle, then its tangent line for 10: the
      // line's tangent makes 135 degrees with the start's.
      {"wide arc then tangent line",
       {Arc(KROMathPoint(0, 0, 0), 10, 0, 3 * pi / 4),
        Segment(KROMathPoint(-10 * std::sqrt(0.5), 10 * std::sqrt(0.5), 0),
                KROMathPoint(-10 * std::sqrt(0.5) - 10 * std::sqrt(0.5), 10 * std::sqrt(0.5) - 10 * std::sqrt(0.5), 0))},
       KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0)},
      // The half circle, then back along -y for 10 (a U).
      {"U bend",
       {Arc(KROMathPoint(0, 0, 0), 10, 0, pi), Segment(KROMathPoint(-10, 0, 0), KROMathPoint(-10, -10, 0))},
       KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0)},
  };
}

// The swept solid along each chain, each of its two edges run every way,
// in place and turned: the body checker passes, the journal checks, and
// the volume is Pappus's.
void SweepEveryWay(KROGeoFactory* factory, bool disc) {
  const double pi = std::acos(-1.0);
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const Way all[3] = {Way::Along, Way::AgainstCurve, Way::AgainstWire};
  for (const ChainCase& k : Chains())
    for (const Way w0 : all)
      for (const Way w1 : all)
        for (const bool isTurned : {false, true}) {
          SCOPED_TRACE(std::string(k.name) + ", " + Name(w0) + ", " + Name(w1) + (isTurned ? ", turned" : ", in place"));
          const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
          // The profile's plane is normal to the start tangent, its first
          // direction the tangent turned by -90 degrees about z.
          const KROMathVector u(k.tangent.GetY(), -k.tangent.GetX(), 0);
          KROPlane* plane = factory->CreatePlane(t * k.start, t * u, t * KROMathVector(0, 0, 1));
          KROBody* profile = disc ? DiscOn(factory, 1.0, plane) : SquareOn(factory, plane);
          KROBody* center = Chain(factory, k.pieces, {w0, w1}, t);
          KROExtruderBySweep extruder(factory);
          KROPLXJournalList journal;
          KROSweepDef sweep(factory, profile, center, &extruder, &journal);
          ASSERT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "");
          KROBody* result = sweep.GetResult();
          ASSERT_NE(result, nullptr);
          KROBodyChecker checker(result);
          EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
          ExpectJournal(&journal, result, profile, center);
          double length = 0.0;
          for (const Piece& p : k.pieces) length += p.Length();
          const double area = disc ? pi : 4.0;
          KRODynMassProperties3DPLX mass(result, 1e-9);
          EXPECT_NEAR(mass.GetVolume(), area * length, area * length * 1e-4);
        }
}

TEST_F(SweepArcChain, SquareAlongTangentChains) { SweepEveryWay(factory, false); }

TEST_F(SweepArcChain, DiscAlongTangentChains) { SweepEveryWay(factory, true); }

// The square swept along the quarter circle and its tangent line (to
// (-10, 10, 0)), its End limit on the block [-25, -20] x [5, 15] x [-5, 5]
// beyond the line's end: the center is prolonged along the line's tangent
// and the bar stops at x = -20 (Next, Until) or at x = -25 (Thru, Last).
// Pappus: 4 x (5 pi + 20) or 4 x (5 pi + 25). Each edge run every way;
// the journal checks from the profile, the center and the block, and the
// caller's center keeps its two edges.
TEST_F(SweepArcChain, ArcThenLineReachesABlockBeyondItsEnd) {
  const double pi = std::acos(-1.0);
  struct Stop {
    const char* name;
    KROLimitType type;
    double line;  // the straight run from the arc's end
  };
  const Stop stops[] = {{"Next", NextAlongAxis, 20.0},
                        {"Until", Until, 20.0},
                        {"Thru", ThruNextAlongAxis, 25.0},
                        {"Last", LastAlongAxis, 25.0}};
  const Piece arc = Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2);
  const Piece line = Segment(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0));
  const Way all[3] = {Way::Along, Way::AgainstCurve, Way::AgainstWire};
  for (const Stop& stop : stops)
    for (const Way w0 : all)
      for (const Way w1 : all) {
        SCOPED_TRACE(std::string(stop.name) + ", " + Name(w0) + ", " + Name(w1));
        kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-25, 5, -5), KROMathPoint(-20, 5, -5),
                                                      KROMathPoint(-25, 15, -5), KROMathPoint(-25, 5, 5));
        KROPlane* plane =
            factory->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
        KROBody* profile = SquareOn(factory, plane);
        KROBody* center = Chain(factory, {arc, line}, {w0, w1}, KROMathTransformation());
        KROExtruderBySweep extruder(factory);
        KROPLXJournalList journal;
        KROSweepDef sweep(factory, profile, center, &extruder, &journal);
        sweep.SetLimit(End, stop.type, 0, 0.0, block.body, nullptr, Single, 0);
        ASSERT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "");
        KROBody* result = sweep.GetResult();
        ASSERT_NE(result, nullptr);
        KROBodyChecker checker(result);
        EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
        EXPECT_EQ(result->GetNbDomains(), 1);
        // The end cap's four corners lie where the bar stops.
        KROListPtrKROCell vertices;
        result->GetAllCells(vertices, 0);
        int atStop = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i) {
          const KROMathPoint p = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint();
          if (std::fabs(p.GetX() + stop.line) <= factory->GetResolution()) ++atStop;
        }
        EXPECT_EQ(atStop, 4);
        const double volume = 4.0 * (5.0 * pi + stop.line);
        KRODynMassProperties3DPLX mass(result, 1e-9);
        EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-4);
        EXPECT_EQ(sweep.GetCenter(), center);
        KROListPtrKROCell edges;
        center->GetAllCells(edges, 1);
        EXPECT_EQ(edges.Size(), 2);
        KROTopCheckJournal journalChecker(&journal, result, profile, 0);
        journalChecker.AddInputBody(center, 0);
        journalChecker.AddInputBody(block.body, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
      }
}

}  // namespace

namespace {

// The sweep's profile extension, open to the test.
struct ExtendingSweep : KROSweepDef {
  using KROSweepDef::KROSweepDef;
  KROBody* ProfileExtrapole(KROBody* profile) {
    return static_cast<KROSweepDefEngine&>(Engine()).ProfileExtrapole(profile);
  }
};

// An open profile, the segment from (9, 0, 0) to (11, 0, 0) across the
// start of the quarter circle of radius 10 about z (or of that arc and its
// tangent line), its end limited by the block [-3, 3] x [14, 15] x [-3, 3]
// that lies outward of the arc's end. Seen from the profile carried to the
// arc's end (the frame turned by 90 degrees about z), the block lies on the
// segment's line at x in [14, 15]: the segment's end is carried past it
// along +x (past x = 15), its start stays. Seen from the start, the block is off the
// line, so a frame that did not turn would leave the segment as it is.
// The caller's profile is unchanged.
TEST_F(SweepArcChain, OpenProfileExtendedAsSeenFromTheArcsEnd) {
  const double pi = std::acos(-1.0);
  const std::vector<std::vector<Piece>> centers = {
      {Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2)},
      {Arc(KROMathPoint(0, 0, 0), 10, 0, pi / 2), Segment(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0))}};
  for (const auto& pieces : centers) {
    SCOPED_TRACE(pieces.size() == 1 ? "quarter circle" : "quarter circle and its tangent line");
    kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-3, 14, -3), KROMathPoint(3, 14, -3),
                                                  KROMathPoint(-3, 15, -3), KROMathPoint(-3, 14, 3));
    KROBody* profile = factory->CreateBody();
    KROWire* wire = profile->CreateWire();
    profile->AddDomain(wire);
    KROVertex* a = kro_test::NewVertex(factory, profile);
    KROVertex* b = kro_test::NewVertex(factory, profile);
    KROEdge* edge = profile->CreateEdge();
    kro_test::BindEdge(edge,
                       kro_test::MakeEdgeGeometry(factory, {static_cast<KROCurve*>(factory->CreateLine(
                                                               KROMathPoint(9, 0, 0), KROMathPoint(11, 0, 0)))}),
                       a, b);
    wire->AddCell(edge, 1);
    profile->Completed(1, "segment");
    KROBody* center = Chain(factory, pieces, std::vector<Way>(pieces.size(), Way::Along), KROMathTransformation());
    KROExtruderBySweep extruder(factory);
    ExtendingSweep sweep(factory, profile, center, &extruder, nullptr);
    sweep.SetLimit(EndProfile, Until, 0, 0.0, block.body, nullptr, Closing, 0);
    KROBody* extended = nullptr;
    ASSERT_EQ(kro_test_support::RaisedError([&] { extended = sweep.ProfileExtrapole(profile); }), "");
    ASSERT_NE(extended, nullptr);
    ASSERT_NE(extended, profile);
    KROListPtrKROCell vertices;
    extended->GetAllCells(vertices, 0);
    double far = 0.0;
    int atStart = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint();
      EXPECT_NEAR(p.GetY(), 0.0, factory->GetResolution());
      EXPECT_NEAR(p.GetZ(), 0.0, factory->GetResolution());
      if ((p - KROMathPoint(9, 0, 0)).Norm() <= factory->GetResolution()) ++atStart;
      far = std::max(far, p.GetX());
    }
    EXPECT_EQ(atStart, 1);
    // Past the block, by no more than the box of 0.2 about the end and a
    // margin (15.21 here), not on to some default length.
    EXPECT_GE(far, 15.0 - factory->GetResolution());
    EXPECT_LE(far, 15.5);
    // The caller's segment as it was.
    EXPECT_NEAR((b->GetPoint()->GetMathPoint() - KROMathPoint(11, 0, 0)).Norm(), 0.0, factory->GetResolution());
  }
}

}  // namespace
