// The general sweep through a corner of its center, with a profile that is
// not normal to the center: the frame turns at the corner, the profile
// edges placed there lie whole on the bisecting plane (the hinge-plane
// cuts do not apply), and the two legs meet on them without a gap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROEdgeCurve.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROSweep.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using SweepCorner = OperatorTest;

// A square of side 2 on the plane through the center's start with normal
// (1, -1, 0) / sqrt(2) (the plane bisecting the L's corner, moved to the
// start), swept along the L (0,0,0)-(10,0,0)-(10,10,0): the frame does not
// turn along the straight legs and turns by a quarter turn about z at the
// corner. The first leg is the oblique prism of the square along x, cut at
// the corner by the bisecting plane x + y = 10: the square's point
// u (h, -h, 0) + w (0, 0, 1), h = 1 / sqrt(2), lands at (10 + u h, -u h, w).
// The turned square there, normal to (1, 1, 0), runs along y to the end.
// Each leg holds the square's area times the cosine of 45 degrees times
// the length of its centroid's path: for the centred square 10 and 10,
// 40 sqrt(2) in all; shifted by one along (1, -1, 0) the centroid's offset
// turns from (h, -h) to (h, h), the second path is 10 + 2h long, and the
// volume is 40 sqrt(2) + 4. No edge is split: 10 faces, 20 edges, 12
// vertices. Also in a turned placement. With an extrusion definition
// instead of an extruder the center has no corners and the neighbours get
// no pcurves from the sweep: the same body.
struct CornerCase {
  const char* name;
  double u0;  // the square is [u0, u0 + 2] x [-1, 1] on the start plane
  bool extruder;
  double volume;
  std::vector<KROMathPoint> mitred;  // some vertices on the bisecting plane
};

TEST_F(SweepCorner, SquareThroughARightAngleCorner) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double h = 1.0 / std::sqrt(2.0);
  const CornerCase cases[] = {
      {"centred", -1.0, true, 40.0 * std::sqrt(2.0), {KROMathPoint(10 - h, h, 1), KROMathPoint(10 + h, -h, -1)}},
      {"shifted", 0.0, true, 40.0 * std::sqrt(2.0) + 4.0,
       {KROMathPoint(10, 0, 1), KROMathPoint(10 + 2 * h, -2 * h, -1)}},
      {"centred, by a definition", -1.0, false, 40.0 * std::sqrt(2.0), {}},
  };
  for (const CornerCase& c : cases) {
    for (const bool isTurned : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      KROPlane* plane = factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(h, -h, 0),
                                             t * KROMathVector(0, 0, 1));
      const KROSurParam corners[4] = {KROSurParam(c.u0, -1), KROSurParam(c.u0 + 2, -1), KROSurParam(c.u0 + 2, 1),
                                      KROSurParam(c.u0, 1)};
      KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
      KROBody* center =
          Polyline(factory, {t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0), t * KROMathPoint(10, 10, 0)});
      KROExtruderBySweep extruder(factory);
      KROExtrudeDefSweep definition(factory);
      std::unique_ptr<KROSweepDef> made =
          c.extruder ? std::make_unique<KROSweepDef>(factory, profile, center, &extruder, nullptr)
                     : std::make_unique<KROSweepDef>(factory, profile, center, &definition, nullptr);
      KROSweepDef& sweep = *made;
      sweep.Run();
      KROBody* result = sweep.GetResult();
      ASSERT_NE(result, nullptr);
      KROBodyChecker checker(result);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
      // 4 walls per leg and two caps; 12 profile edges placed at the three
      // center vertices and 8 trails; 12 vertices.
      ExpectCounts(result, 10, 20, 12);
      KROListPtrKROCell vertices;
      result->GetAllCells(vertices, 0);
      for (const KROMathPoint& cut : c.mitred) {
        int found = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i)
          if ((At(vertices[i]) - t * cut).Norm() <= factory->GetResolution()) ++found;
        EXPECT_EQ(found, 1) << cut.GetX() << " " << cut.GetY() << " " << cut.GetZ();
      }
      EXPECT_LE(WorstGap(result, c.extruder), factory->GetResolution());
      KRODynMassProperties3DPLX mass(result, 1e-12);
      EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
    }
  }
}

}  // namespace
