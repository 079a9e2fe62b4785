// Cell booleans whose result is two lumps touching along a line: a box less
// a cylinder whose face touches the box's face along a ruling, and two boxes
// sharing one edge. Volumes are in closed form; each result passes the body
// checker and the journal checker (both operands inherited).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "BooleanCellChecks.h"
#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROMathConstants.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"

namespace {
using namespace kro_fixtures;
using namespace boolean_cell_test;

// Runs the cell boolean of `first` and `second`: no error, the volume, the
// lumps, the body checker and the journal checker.
void ExpectBoolean(KROGeoFactory* f, KROBody* first, KROBody* second, int type, double volume, int lumps) {
  SCOPED_TRACE("type " + std::to_string(type));
  KROBody* result = RunChecked(f, type, first, second, volume, lumps, volume > 1.0 ? volume : 1.0);
  if (result) EXPECT_EQ(CountTopology(result).lumps, lumps);
}

// The cylinder A of radius 2 about its axis, heights [0, 10], in two halves
// or seamed, and the box B spanning 6 across, 3 up to A's face (a plane
// tangent to A along a ruling) and heights [2, 5]: B's face touches A along
// the ruling at the angle 0 (the edge between A's halves, or its seam), 1,
// pi / 2 or -1 (inside a face, B's part of it across that edge), 2 pi / 3
// (B's side crossing A along that edge) or pi (opposite it: the other edge
// between the halves, or inside the seamed face, B's part of it away from
// the seam), and A runs through B below it. In each
// section B keeps the disc less the segment cut 1 from its centre:
// 8 pi / 3 + sqrt 3, so S = 8 pi + 3 sqrt 3 is shared; B - A is the two
// horns either side of the disc, touching along the ruling: 54 - S in two
// lumps; A u B = 54 + 40 pi - S, A n B = S, A - B = 40 pi - S, one lump
// each.
void BoxAndCylinderTouchingAlongARuling(bool seamed, std::initializer_list<double> angles) {
  const double shared = 8.0 * KROPI + 3.0 * std::sqrt(3.0), box = 54.0, cylinder = 40.0 * KROPI;
  for (double angle : angles)
    for (bool turned : {false, true}) {
      SCOPED_TRACE("angle " + std::to_string(angle) + (turned ? ", turned" : ""));
      FactoryScope f;
      const KROMathPoint a0 = Turned(KROMathPoint(0, 0, 0), turned), a1 = Turned(KROMathPoint(0, 0, 10), turned);
      kro_test::Solid a =
          seamed ? kro_test::BuildSeamedCylinder(f, a0, a1, 2.0) : kro_test::BuildCylinder(f, a0, a1, 2.0);
      // A's frame: x towards its seam (the edge at the angle 0), z its axis;
      // u the way to the ruling B touches, v across it.
      const KROMathVector x = (a.vertices[0]->GetPoint()->GetMathPoint() - a0) * 0.5, z = (a1 - a0) * 0.1;
      ASSERT_NEAR(x.Norm(), 1.0, 1e-12);
      ASSERT_NEAR(x * z, 0.0, 1e-12);
      const KROMathVector y = z ^ x;
      const KROMathVector u = x * std::cos(angle) + y * std::sin(angle), v = z ^ u;
      const auto at = [&](double du, double dv, double dw) { return a0 + u * du + v * dv + z * dw; };
      KROBody* b = MakeCuboid(f, at(-1, -3, 2), at(2, -3, 2), at(-1, 3, 2), at(-1, -3, 5));
      ExpectBoolean(f, a.body, b, 3, cylinder - shared, 1);
      ExpectBoolean(f, b, a.body, 3, box - shared, 2);
      for (bool swapped : {false, true}) {
        ExpectBoolean(f, swapped ? b : a.body, swapped ? a.body : b, 1, box + cylinder - shared, 1);
        ExpectBoolean(f, swapped ? b : a.body, swapped ? a.body : b, 2, shared, 1);
      }
    }
}

// The walk of B's volume between A's faces either side of the ruling: a
// region there holds the box's face on one side of the ruling and both of
// A's faces, tangent to it, and went on from A's face on one side to the
// box's face beyond the other (one shell of the inside and a horn:
// "TopObIntOpenShell" in B - A and in A n B with B first).
TEST(BooleanCellTouching, BoxAndACylinderOfTwoHalvesTouchingAlongARuling) {
  BoxAndCylinderTouchingAlongARuling(false, {0.0, 1.0, KROPI / 2.0, -1.0, 2.0 * KROPI / 3.0, KROPI});
}

// A seamed: along its seam, B - A and the union with B second raised
// "TopObIntOpenShell" and the intersection with B first came back empty
// without an error (A's face inside B, bounded twice by the seam lying on
// B's face, was one face both lumps shared); along a ruling inside A's
// face every operation raised "TopOpIntDisconnect" (the walk of A's face
// did not turn at the ends of the contact line on a face with a seam);
// opposite the seam, where the cuts on A's face (B's part of it and the
// contact line across it) touch no edge of the face, every operation
// raised "TopOpIntDisconnect" too (the cuts made one face, no ring).
TEST(BooleanCellTouching, BoxAndASeamedCylinderTouchingAlongARuling) {
  BoxAndCylinderTouchingAlongARuling(true, {0.0, 1.0, KROPI / 2.0, -1.0, 2.0 * KROPI / 3.0, KROPI});
}

// A = [0,1]^3 and B sharing only (part of) A's edge x = y = 1: B =
// [1,2] x [1,2] x [0,1] (the whole edge) or [1,2] x [1,2] x [0.5,1.5]
// (half of it). The union is two lumps touching along the common
// segment, 2; each less the other keeps its 1, one lump.
TEST(BooleanCellTouching, BoxesSharingOneEdge) {
  for (double low : {0.0, 0.5})
    for (bool turned : {false, true}) {
      SCOPED_TRACE(std::string("B from ") + std::to_string(low) + (turned ? ", turned" : ""));
      FactoryScope f;
      const auto cuboid = [&](double x, double y, double z) {
        const KROMathPoint o = Turned(KROMathPoint(x, y, z), turned);
        return MakeCuboid(f, o, Turned(KROMathPoint(x + 1, y, z), turned), Turned(KROMathPoint(x, y + 1, z), turned),
                          Turned(KROMathPoint(x, y, z + 1), turned));
      };
      KROBody* a = cuboid(0, 0, 0);
      KROBody* b = cuboid(1, 1, low);
      ExpectBoolean(f, a, b, 1, 2.0, 2);
      ExpectBoolean(f, b, a, 1, 2.0, 2);
      ExpectBoolean(f, a, b, 3, 1.0, 1);
      ExpectBoolean(f, b, a, 3, 1.0, 1);
    }
}

}  // namespace
