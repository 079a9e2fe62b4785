// The general sweep's center prolonged where its frame is not a plain
// translation: before the start of a chain of curves (the frame carried
// from where the profile lies, translated back along the start tangent),
// and along its own circle for a frame turning about an axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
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
#include "KROSweepChainSupport.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using CenterProlongation = OperatorTest;

const double kPi = std::acos(-1.0);

// The points of the body's vertices.
std::vector<KROMathPoint> VertexPoints(KROBody* body) {
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  std::vector<KROMathPoint> points;
  for (int32_t i = 1; i <= vertices.Size(); ++i) points.push_back(At(vertices[i]));
  return points;
}

std::string Trace(const char* a, const char* b, const char* c, const char* d) {
  return std::string(a) + ", " + b + ", " + c + ", " + d;
}

// The square of side 2 swept along a chain of a line and a quarter circle
// of radius 10, the frame carried along the chain, with its Start limit on
// the block [5, 15] x [-25, -20] x [-5, 5] behind the chain's start: the
// center is prolonged back along the start tangent, the frame there the
// start's translated back, so the profile stays where it was placed (at the
// chain's first point) and the bar begins at y = -20 (Next, Until) or -25
// (Thru, Last).
// - Line then arc: the segment (10, -10, 0)-(10, 0, 0), then the arc about z
//   to (0, 10, 0): Pappus 4 (10 + 5 pi + 10) or 4 (10 + 5 pi + 15).
// - Arc then line: the arc from (10, 0, 0) to (0, 10, 0), then on to
//   (-10, 10, 0), the block [5, 15] x [-15, -10] x [-5, 5]: 4 (5 pi + 10 +
//   10) or 4 (5 pi + 10 + 15). The first piece prolonged is an arc: a
//   straight run of its own comes before it.
// Every way of running the two edges, in place and turned: the body
// checker passes,
// four corners of the start cap lie on the block's face, the profile and
// the caller's center are as they were, and the journal checks from the
// profile, the center and the block.
TEST_F(CenterProlongation, ChainReachesABlockBehindItsStart) {
  struct ChainCase {
    const char* name;
    std::vector<Piece> pieces;
    KROMathPoint start;
    double blockY;  // the block's face nearest the start
    double length;  // the chain's
  };
  const std::vector<ChainCase> chains = {
      {"line then arc",
       {Segment(KROMathPoint(10, -10, 0), KROMathPoint(10, 0, 0)), Arc(KROMathPoint(0, 0, 0), 10, 0, kPi / 2)},
       KROMathPoint(10, -10, 0), -20.0, 10.0 + 5.0 * kPi},
      {"arc then line",
       {Arc(KROMathPoint(0, 0, 0), 10, 0, kPi / 2), Segment(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0))},
       KROMathPoint(10, 0, 0), -10.0, 10.0 + 5.0 * kPi},
  };
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  // The nine ways of running the two edges, spread over the chains and
  // stops (each run takes seconds under the sanitizers).
  std::vector<std::pair<Way, Way>> pairs;
  for (const Way w0 : kWays)
    for (const Way w1 : kWays) pairs.emplace_back(w0, w1);
  for (size_t ci = 0; ci < chains.size(); ++ci)
    for (size_t si = 0; si < 4; ++si)
      for (const bool isTurned : {false, true}) {
        const ChainCase& chain = chains[ci];
        const StopCase& stop = kStops[si];
        // Turned: Next on the first chain, Last on the second.
        if (isTurned && si != 3 * ci) continue;
        const std::pair<Way, Way> ways = pairs[isTurned ? 8 - ci : (4 * ci + si) % pairs.size()];
        const Way w0 = ways.first, w1 = ways.second;
        SCOPED_TRACE(Trace(chain.name, stop.name, Name(w0), Name(w1)) + (isTurned ? ", turned" : ", in place"));
        const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
        const double near = chain.blockY, far = chain.blockY - 5.0;
        kro_test::Solid block = Block(factory, KROMathPoint(5, far, -5), KROMathPoint(15, near, 5), t);
        // The profile normal to +y at the chain's first point.
        KROPlane* plane =
            factory->CreatePlane(t * chain.start, t * KROMathVector(1, 0, 0), t * KROMathVector(0, 0, -1));
        KROBody* profile = SquareOn(factory, plane, 2.0);
        const std::vector<KROMathPoint> placed = VertexPoints(profile);
        KROBody* center = Chain(factory, chain.pieces, {w0, w1}, t);
        KROExtruderBySweep extruder(factory);
        KROPLXJournalList journal;
        KROSweepDef sweep(factory, profile, center, &extruder, &journal);
        sweep.SetLimit(Start, stop.type, 0, 0.0, block.body, nullptr, Single, 0);
        const std::string raised = kro_test_support::RaisedError([&] { sweep.Run(); });
        EXPECT_EQ(raised, "");
        KROBody* result = raised.empty() ? sweep.GetResult() : nullptr;
        if (!result) continue;
        EXPECT_EQ(Defect(result), "");
        EXPECT_EQ(result->GetNbDomains(), 1);
        // The start cap's corners on the face the bar stops at.
        const double stopY = stop.far ? far : near;
        const KROMathTransformation back = t.Inverse();
        int atStop = 0;
        for (const KROMathPoint& p : VertexPoints(result))
          if (std::fabs((back * p).GetY() - stopY) <= factory->GetResolution()) ++atStop;
        EXPECT_EQ(atStop, 4);
        const double length = chain.length + (chain.start.GetY() - stopY);
        EXPECT_NEAR(Volume(result), 4.0 * length, 4.0 * length * 1e-4);
        // The caller's profile and center as they were.
        const std::vector<KROMathPoint> after = VertexPoints(profile);
        ASSERT_EQ(after.size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i)
          EXPECT_LE((after[i] - placed[i]).Norm(), factory->GetResolution());
        EXPECT_EQ(sweep.GetCenter(), center);
        EXPECT_EQ(Count(center, 1), 2);
        EXPECT_EQ(Count(block.body, 2), 6);
        KROTopCheckJournal checker(&journal, result, profile, 0);
        checker.AddInputBody(center, 0);
        checker.AddInputBody(block.body, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
      }
}

// The frame turning about z, the center the quarter circle of radius 10
// from (10, 0, 0), counterclockwise to (0, 10, 0) or clockwise to
// (0, -10, 0) (sense s = +1 or -1; below, y stands for s y): the center
// goes on along its own circle past a limit met beyond an end, and the
// bar stops where the limit's face lies on a plane through z, so by
// Pappus its volume is the profile's area times 10 times the angle turned.
// - At the end (angles from 0 to 90 on): Next and Until on the block
//   [-15, -5] x [-5, 0] x [-2, 2], whose near face lies on the half plane
//   at 180 degrees; Thru and Last on the block [-15, -5] x [0, 5] x [-2, 2],
//   whose far face does: the bar turns 180 degrees (10 pi times the area).
//   Until the plane through z at 135 degrees: 135 degrees.
// - At the start (angles from 0 back): Next and Until on [-5, 0] x [-15, -5]
//   x [-2, 2] (near face on the half plane at -90 degrees), Thru and Last on
//   [0, 5] x [-15, -5] x [-2, 2] (far face there): 180 degrees again; Until
//   the plane through z at -45 degrees: 135 degrees.
// The square of side 1 and the disc of radius 0.5 about (10, 0, 0) in the
// xz-plane, the arc run every way, in place and turned (the axis with it);
// the body checker passes, the square's four corners lie where the bar
// stops, the journal checks from the profile, the center and the limit,
// and the caller's center stays.
TEST_F(CenterProlongation, ArcGoesOnAboutItsAxis) {
  struct Limit {
    const char* name;
    KROLimitType type;
    bool plane;
    KROMathPoint lo, hi;  // the block (y for s = +1)
    double stop;          // the angle (degrees, s = +1) the bar stops at
  };
  const Limit ends[] = {
      {"Next", NextAlongAxis, false, KROMathPoint(-15, -5, -2), KROMathPoint(-5, 0, 2), 180.0},
      {"Until", Until, false, KROMathPoint(-15, -5, -2), KROMathPoint(-5, 0, 2), 180.0},
      {"Thru", ThruNextAlongAxis, false, KROMathPoint(-15, 0, -2), KROMathPoint(-5, 5, 2), 180.0},
      {"Last", LastAlongAxis, false, KROMathPoint(-15, 0, -2), KROMathPoint(-5, 5, 2), 180.0},
      {"Until a plane", Until, true, KROMathPoint(), KROMathPoint(), 135.0},
  };
  const Limit starts[] = {
      {"Next", NextAlongAxis, false, KROMathPoint(-5, -15, -2), KROMathPoint(0, -5, 2), -90.0},
      {"Until", Until, false, KROMathPoint(-5, -15, -2), KROMathPoint(0, -5, 2), -90.0},
      {"Thru", ThruNextAlongAxis, false, KROMathPoint(0, -15, -2), KROMathPoint(5, -5, 2), -90.0},
      {"Last", LastAlongAxis, false, KROMathPoint(0, -15, -2), KROMathPoint(5, -5, 2), -90.0},
      {"Until a plane", Until, true, KROMathPoint(), KROMathPoint(), -45.0},
  };
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  for (const bool isTurned : {false, true})
  for (const double s : {1.0, -1.0})
    for (const KROLimit id : {End, Start})
      for (const Limit& limit : id == End ? ends : starts)
        for (const Way how : kWays)
          for (const bool disc : {false, true}) {
            // The disc against blocks: DiscAboutAnAxisStoppedByABlock.
            if (disc && !limit.plane) continue;
            SCOPED_TRACE(Trace(s > 0 ? "counterclockwise" : "clockwise", id == End ? "at the end" : "at the start",
                               limit.name, Name(how)) +
                         (disc ? ", disc" : ", square") + (isTurned ? ", turned" : ", in place"));
            const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
            // The block with y mirrored for the clockwise arc.
            const double ylo = s > 0 ? limit.lo.GetY() : -limit.hi.GetY();
            const double yhi = s > 0 ? limit.hi.GetY() : -limit.lo.GetY();
            kro_test::Solid block;
            KROGeometry* element = nullptr;
            const double stop = limit.stop * kPi / 180.0 * s;
            if (limit.plane) {
              element = factory->CreatePlane(t * KROMathPoint(0, 0, 0),
                                             t * KROMathVector(std::cos(stop), std::sin(stop), 0),
                                             t * KROMathVector(0, 0, 1));
            } else {
              block = Block(factory, KROMathPoint(limit.lo.GetX(), ylo, limit.lo.GetZ()),
                            KROMathPoint(limit.hi.GetX(), yhi, limit.hi.GetZ()), t);
              element = block.body;
            }
            KROPlane* plane =
                factory->CreatePlane(t * KROMathPoint(10, 0, 0), t * KROMathVector(1, 0, 0), t * KROMathVector(0, 0, 1));
            KROBody* profile = disc ? DiscOn(factory, 0.5, plane) : SquareOn(factory, plane, 1.0);
            KROBody* center = Chain(factory, {Arc(KROMathPoint(0, 0, 0), 10, 0, s * kPi / 2)}, {how}, t);
            KROExtruderByCircle extruder(factory, t * KROMathAxis());
            KROPLXJournalList journal;
            KROSweepDef sweep(factory, profile, center, &extruder, &journal);
            sweep.SetLimit(id, limit.type, 0, 0.0, element, nullptr, Single, 0);
            const std::string raised = kro_test_support::RaisedError([&] { sweep.Run(); });
            EXPECT_EQ(raised, "");
            KROBody* result = raised.empty() ? sweep.GetResult() : nullptr;
            if (!result) continue;
            EXPECT_EQ(Defect(result), "");
            EXPECT_EQ(result->GetNbDomains(), 1);
            // The angle turned: from the stop to the far end of the arc.
            const double turned = id == End ? std::fabs(stop) : kPi / 2 + std::fabs(stop);
            const double area = disc ? kPi * 0.25 : 1.0;
            const double volume = area * 10.0 * turned;
            EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
            if (!disc) {
              // The stop's cap: four corners on the half plane at the stop.
              int atStop = 0;
              for (const KROMathPoint& q : VertexPoints(result)) {
                const KROMathPoint p = t.Inverse() * q;
                const double across = -std::sin(stop) * p.GetX() + std::cos(stop) * p.GetY();
                const double along = std::cos(stop) * p.GetX() + std::sin(stop) * p.GetY();
                if (std::fabs(across) <= factory->GetResolution() && along > 0.0) ++atStop;
              }
              EXPECT_EQ(atStop, 4);
            }
            EXPECT_EQ(sweep.GetCenter(), center);
            EXPECT_EQ(Count(center, 1), 1);
            KROTopCheckJournal checker(&journal, result, profile, 0);
            checker.AddInputBody(center, 0);
            if (!limit.plane) checker.AddInputBody(block.body, 0);
            EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
          }
}

// Both ends prolonged in one run, each limit a Next on a block.
// - Along the chain: the square of side 2 along the quarter circle of radius
//   10 from (10, 0, 0) and its tangent line to (-10, 10, 0), the block
//   [5, 15] x [-15, -10] x [-5, 5] behind the start and [-25, -20] x [5, 15]
//   x [-5, 5] beyond the end: 10 back along -y, 10 on along -x, Pappus
//   4 (10 + 5 pi + 10 + 10).
// - About z: the unit square along the counterclockwise quarter circle,
//   the block [-15, -5] x [-5, 0] x [-2, 2] beyond the end (face at 180
//   degrees) and [-5, 0] x [-15, -5] x [-2, 2] behind the start (face at -90
//   degrees): three quarters of a turn, 10 (3 pi / 2).
// The journal checks from the profile, the center and both blocks.
TEST_F(CenterProlongation, BothEndsProlonged) {
  for (const bool aboutZ : {false, true}) {
    SCOPED_TRACE(aboutZ ? "about z" : "along the chain");
    kro_test::Solid behind = aboutZ ? Block(factory, KROMathPoint(-5, -15, -2), KROMathPoint(0, -5, 2), KROMathTransformation())
                                    : Block(factory, KROMathPoint(5, -15, -5), KROMathPoint(15, -10, 5), KROMathTransformation());
    kro_test::Solid beyond = aboutZ ? Block(factory, KROMathPoint(-15, -5, -2), KROMathPoint(-5, 0, 2), KROMathTransformation())
                                    : Block(factory, KROMathPoint(-25, 5, -5), KROMathPoint(-20, 15, 5), KROMathTransformation());
    KROPlane* plane = aboutZ ? factory->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0),
                                                    KROMathVector(0, 0, 1))
                             : factory->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0),
                                                    KROMathVector(0, 0, -1));
    KROBody* profile = SquareOn(factory, plane, aboutZ ? 1.0 : 2.0);
    std::vector<Piece> pieces = {Arc(KROMathPoint(0, 0, 0), 10, 0, kPi / 2)};
    if (!aboutZ) pieces.push_back(Segment(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0)));
    KROBody* center =
        Chain(factory, pieces, std::vector<Way>(pieces.size(), Way::Along), KROMathTransformation());
    KROExtruderBySweep chainFrame(factory);
    KROExtruderByCircle circularFrame(factory, KROMathAxis());
    KROPLXJournalList journal;
    KROSweepDef sweep(factory, profile, center,
                      aboutZ ? static_cast<KROExtruder*>(&circularFrame) : &chainFrame, &journal);
    sweep.SetLimit(Start, NextAlongAxis, 0, 0.0, behind.body, nullptr, Single, 0);
    sweep.SetLimit(End, NextAlongAxis, 0, 0.0, beyond.body, nullptr, Single, 0);
    ASSERT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "");
    KROBody* result = sweep.GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Defect(result), "");
    EXPECT_EQ(result->GetNbDomains(), 1);
    const double volume = aboutZ ? 15.0 * kPi : 4.0 * (30.0 + 5.0 * kPi);
    EXPECT_NEAR(Volume(result), volume, volume * (aboutZ ? 1e-7 : 1e-4));
    EXPECT_EQ(sweep.GetCenter(), center);
    KROTopCheckJournal checker(&journal, result, profile, 0);
    checker.AddInputBody(center, 0);
    checker.AddInputBody(behind.body, 0);
    checker.AddInputBody(beyond.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  }
}

// The disc of radius 0.5 about (10, 0, 0) in the xz-plane swept along the
// quarter arc about z, the frame turning about z (a torus wall, whose
// section by a block's face closes across the wall's seam), stopped by a
// block whose stopping face lies on a half plane through z: the part kept
// is Pappus' 10 (pi / 4) times the angle.
// - Next behind the start (near face at -90 degrees): the center prolonged
//   back, half a turn.
// - Next on a block within the arc's span, [5, 15] x [0, 5] x [-2, 2]
//   turned 45 degrees about z (near face at 45 degrees): 45 degrees.
// - Next on [-15, -5] x [-5, 0] x [-2, 2] (near face at 180 degrees) and
//   Last on [-15, -5] x [0, 5] x [-2, 2] (far face at 180 degrees) beyond
//   the end: the center prolonged on along its circle, half a turn. The
//   wall and its prolongation lie on two objects of the torus in different
//   frames: merged as one face, the kept part came out short (Last in
//   place 20.78, Next turned 14.94, against 2.5 pi^2).
// In place and turned (the axis with it): one lump, the body checker
// passes, the block keeps its faces and the journal checks from the
// profile, the center and the block.
TEST_F(CenterProlongation, DiscAboutAnAxisStoppedByABlock) {
  struct DiscCase {
    const char* name;
    KROLimit id;
    KROLimitType type;
    KROMathPoint lo, hi;  // the block, before its turn about z
    double blockTurn;     // degrees
    double angle;         // degrees kept
  };
  const DiscCase cases[] = {
      {"Next behind the start", Start, NextAlongAxis, KROMathPoint(-5, -15, -2), KROMathPoint(0, -5, 2), 0.0, 180.0},
      {"Next within the span", End, NextAlongAxis, KROMathPoint(5, 0, -2), KROMathPoint(15, 5, 2), 45.0, 45.0},
      {"Next beyond the end", End, NextAlongAxis, KROMathPoint(-15, -5, -2), KROMathPoint(-5, 0, 2), 0.0, 180.0},
      {"Last beyond the end", End, LastAlongAxis, KROMathPoint(-15, 0, -2), KROMathPoint(-5, 5, 2), 0.0, 180.0},
  };
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  for (const bool isTurned : {false, true})
    for (const DiscCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      const KROMathTransformation place =
          t * KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), c.blockTurn * kPi / 180.0);
      kro_test::Solid block = Block(factory, c.lo, c.hi, place);
      KROPlane* plane =
          factory->CreatePlane(t * KROMathPoint(10, 0, 0), t * KROMathVector(1, 0, 0), t * KROMathVector(0, 0, 1));
      KROBody* profile = DiscOn(factory, 0.5, plane);
      KROBody* center = Chain(factory, {Arc(KROMathPoint(0, 0, 0), 10, 0, kPi / 2)}, {Way::Along}, t);
      KROPLXJournalList journal;
      KROExtruderByCircle extruder(factory, t * KROMathAxis());
      std::unique_ptr<KROSweepDef> sweep(new KROSweepDef(factory, profile, center, &extruder, &journal));
      sweep->SetLimit(c.id, c.type, 0, 0.0, block.body, nullptr, Single, 0);
      const std::string raised = kro_test_support::RaisedError([&] { sweep->Run(); });
      EXPECT_EQ(raised, "");
      KROBody* result = raised.empty() ? sweep->GetResult() : nullptr;
      EXPECT_NE(result, nullptr);
      if (!result) continue;
      EXPECT_EQ(Defect(result), "");
      EXPECT_EQ(result->GetNbDomains(), 1);
      const double volume = 10.0 * (kPi / 4.0) * c.angle * kPi / 180.0;
      EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
      EXPECT_EQ(Count(block.body, 2), 6);
      KROTopCheckJournal checker(&journal, result, profile, 0);
      checker.AddInputBody(center, 0);
      checker.AddInputBody(block.body, 0);
      EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
    }
}

}  // namespace
