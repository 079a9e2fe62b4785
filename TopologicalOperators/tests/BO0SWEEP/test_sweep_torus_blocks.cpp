// A quarter of a torus (a disc turned a quarter about an axis off it) and a
// block, through the kernel's booleans: the block's faces cross the tube's
// seam wherever they cross the tube.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROSweepChainSupport.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using TorusAndBlock = OperatorTest;

const double kPi = std::acos(-1.0);

int Lumps(KROBody* body) {
  int lumps = 0;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) lumps += body->GetDomain(i)->GetLowDimension() == 3 ? 1 : 0;
  return lumps;
}

// The quarter torus Q: the disc of radius 0.5 about (10, 0, 0) in the
// xz-plane turned from 0 to 90 degrees about z, |Q| = 10 (pi / 4) (pi / 2).
// The block B: the box [lo, hi] turned about z, then both placed by t.
// - Faces on half planes through z: [0, 15] x [0, 15] x [-2, 2] turned 45
//   degrees holds the angles from 45 to 135: Q n B is the tube from 45 to
//   90 and Q - B from 0 to 45, half of Q each (Pappus); turned -45 degrees
//   it holds -45 to 45, across Q's start and the torus' seam there.
// - Faces across the tube obliquely: [5, 15] x [0, 5] x [-2, 2] turned 45
//   degrees, through the tube twice: Q - B is two lumps; the sum rule
//   |Q u B| + |Q n B| = |Q| + |B| and |Q - B| = |Q| - |Q n B|.
// Union, intersection and both removals, both argument orders, in place
// and turned: the volumes, the lumps, the body checker, the journal.
TEST_F(TorusAndBlock, BooleansAgainstPappusAndTheSumRule) {
  struct BlockCase {
    const char* name;
    KROMathPoint lo, hi;
    double turn;            // degrees about z
    double inter;           // |Q n B|; negative: unknown (sum rule)
    int lumpsQB, lumpsBQ;   // of Q - B and B - Q
  };
  const double quarter = 10.0 * (kPi / 4.0) * (kPi / 2.0);
  const BlockCase cases[] = {
      {"faces through the axis", KROMathPoint(0, 0, -2), KROMathPoint(15, 15, 2), 45.0, quarter / 2.0, 1, 1},
      {"across the seam", KROMathPoint(0, 0, -2), KROMathPoint(15, 15, 2), -45.0, quarter / 2.0, 1, 1},
      {"oblique faces", KROMathPoint(5, 0, -2), KROMathPoint(15, 5, 2), 45.0, -1.0, 2, 1},
  };
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  for (const bool isTurned : {false, true})
    for (const BlockCase& c : cases) {
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      const KROMathTransformation place =
          t * KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), c.turn * kPi / 180.0);
      const double block = (c.hi.GetX() - c.lo.GetX()) * (c.hi.GetY() - c.lo.GetY()) * (c.hi.GetZ() - c.lo.GetZ());
      double inter = c.inter;
      for (const int operation : {2, 1, 3})
        for (const bool swapped : {false, true}) {
          SCOPED_TRACE(std::string(c.name) + (isTurned ? ", turned" : ", in place") + ", operation " +
                       std::to_string(operation) + (swapped ? ", block first" : ", torus first"));
          KROPlane* plane = factory->CreatePlane(t * KROMathPoint(10, 0, 0), t * KROMathVector(1, 0, 0),
                                                 t * KROMathVector(0, 0, 1));
          KROBody* disc = DiscOn(factory, 0.5, plane);
          KRORevol revol(factory, disc, t * KROMathAxis(), 0.0, kPi / 2, nullptr);
          ASSERT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "");
          KROBody* q = revol.GetResult();
          kro_test::Solid b = kro_test::BuildCuboid(factory, place * c.lo,
                                                     place * KROMathPoint(c.hi.GetX(), c.lo.GetY(), c.lo.GetZ()),
                                                     place * KROMathPoint(c.lo.GetX(), c.hi.GetY(), c.lo.GetZ()),
                                                     place * KROMathPoint(c.lo.GetX(), c.lo.GetY(), c.hi.GetZ()));
          KROBody* first = swapped ? b.body : q;
          KROBody* second = first == q ? b.body : q;
          KROPLXJournalList journal;
          KROTopologicalOperator op(factory, &journal);
          KROBody* r = nullptr;
          const std::string raised = kro_test_support::RaisedError([&] {
            r = operation == 1 ? op.Union(first, second) : operation == 2 ? op.Inter(first, second)
                                                                          : op.Diff(first, second);
          });
          EXPECT_EQ(raised, "");
          if (!r) continue;
          EXPECT_EQ(Defect(r), "");
          const double v = Volume(r);
          if (operation == 2 && inter < 0.0) inter = v;  // the sum rule checks it below
          const double expected = operation == 1   ? quarter + block - inter
                                  : operation == 2 ? inter
                                  : !swapped ? quarter - inter
                                             : block - inter;
          EXPECT_NEAR(v, expected, 1e-7 * std::max(1.0, expected));
          EXPECT_EQ(Lumps(r), operation < 3 ? 1 : swapped ? c.lumpsBQ : c.lumpsQB);
          ExpectJournal(&journal, r, first, second);
        }
    }
}

// The same disc turned from 0 to 90 degrees, its end stopped by the block
// [0, 15] x [0, 15] x [-2, 2] turned 45 degrees about z, whose faces lie on
// the half planes at 45 and 135 degrees: Next and Until keep 45 degrees,
// Last 135 (Pappus: 10 (pi / 4) times the angle). The relimitation splits
// the full ring with a disc whose boundary lies on the ring's circle edge.
// In place and turned: one lump, the body checker, the block keeps its
// faces, the journal from the profile and the block.
TEST_F(TorusAndBlock, RevolutionStoppedByABlock) {
  struct StopCase {
    const char* name;
    KROLimitType type;
    double angle;  // degrees kept
  };
  const StopCase cases[] = {{"Next", NextAlongAxis, 45.0}, {"Until", Until, 45.0}, {"Last", LastAlongAxis, 135.0}};
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  for (const bool isTurned : {false, true})
    for (const StopCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      const KROMathTransformation place =
          t * KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), kPi / 4.0);
      kro_test::Solid b = kro_test::BuildCuboid(factory, place * KROMathPoint(0, 0, -2), place * KROMathPoint(15, 0, -2),
                                                 place * KROMathPoint(0, 15, -2), place * KROMathPoint(0, 0, 2));
      KROPlane* plane =
          factory->CreatePlane(t * KROMathPoint(10, 0, 0), t * KROMathVector(1, 0, 0), t * KROMathVector(0, 0, 1));
      KROBody* disc = DiscOn(factory, 0.5, plane);
      KROPLXJournalList journal;
      KRORevol revol(factory, disc, t * KROMathAxis(), 0.0, kPi / 2, &journal);
      revol.SetLimit(End, c.type, 0, 0.0, b.body, nullptr, Single, 0);
      const std::string raised = kro_test_support::RaisedError([&] { revol.Run(); });
      EXPECT_EQ(raised, "");
      KROBody* r = raised.empty() ? revol.GetResult() : nullptr;
      EXPECT_NE(r, nullptr);
      if (!r) continue;
      EXPECT_EQ(Defect(r), "");
      EXPECT_EQ(Lumps(r), 1);
      const double volume = 10.0 * (kPi / 4.0) * c.angle * kPi / 180.0;
      EXPECT_NEAR(Volume(r), volume, volume * 1e-7);
      EXPECT_EQ(Count(b.body, 2), 6);
      KROTopCheckJournal checker(&journal, r, disc, 0);
      checker.AddInputBody(b.body, 0);
      EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
    }
}

}  // namespace
