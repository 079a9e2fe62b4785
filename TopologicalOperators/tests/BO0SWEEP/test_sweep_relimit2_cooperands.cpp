// Walls of a pad that lie on a side of the operand take that side's plane
// object: pads sketched on the top face of the cube A, turned or not, whose
// sides run along A's sides, united with A.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

std::vector<KROFace*> Faces(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= cells.Size(); ++i) faces.push_back(static_cast<KROFace*>(cells[i]));
  return faces;
}

struct PadCase {
  const char* name;
  double turn;            // A turned about z by this angle (radians) about its corner, moved to (3, -2, 1)
  double lo0, hi0, lo1, hi1;  // the pad [lo0, hi0] x [lo1, hi1] in A's own side directions
  int walls;              // walls lying on A's sides
};

class PadOnA : public OperatorTest, public ::testing::WithParamInterface<PadCase> {};

// A = [0,10]^3 in its own frame (corner o, sides u, v along the turn, w
// along z). The pad is sketched on A's top face's plane (its parameters),
// swept by 4 along w: in the swept body alone (a virtual union with both
// results) the bottom face takes A's top plane object and each wall lying
// on a side of A takes that side's plane object (same surface object, so
// the union needs no confusion between them); no other face takes one of
// A's planes. The plane objects of A the swept body shares: 1 + walls. The
// union: 1000 + area 4, one lump, the journal checked.
TEST_P(PadOnA, WallsTakeTheSidesPlanes) {
  const PadCase& c = GetParam();
  const KROMathPoint o = c.turn == 0.0 ? KROMathPoint(0, 0, 0) : KROMathPoint(3, -2, 1);
  const KROMathVector u(std::cos(c.turn), std::sin(c.turn), 0.0), v(-std::sin(c.turn), std::cos(c.turn), 0.0),
      w(0.0, 0.0, 1.0);
  kro_test::Solid cube = kro_test::BuildCuboid(factory, o, o + u * 10.0, o + v * 10.0, o + w * 10.0);
  std::set<KROSurface*> planesOfA;
  KROPlane* top = nullptr;
  for (KROFace* face : cube.faces) {
    auto* plane = static_cast<KROPlane*>(face->GetSurface());
    planesOfA.insert(plane);
    if (std::fabs((plane->GetOrigin() - o) * w - 10.0) < 1e-9 && std::fabs(std::fabs(plane->GetNormal() * w) - 1.0) < 1e-12)
      top = plane;
  }
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(planesOfA.size(), 6u);
  const double corners2[4][2] = {{c.lo0, c.lo1}, {c.hi0, c.lo1}, {c.hi0, c.hi1}, {c.lo0, c.hi1}};
  KROSurParam corners[4];
  for (int k = 0; k < 4; ++k) {
    double dist = 1.0;
    const KROMathPoint p = o + u * corners2[k][0] + v * corners2[k][1] + w * 10.0;
    ASSERT_TRUE(top->GetParamOfPoint(p, corners[k], nullptr, &dist));
    ASSERT_LT(dist, 1e-9);
  }
  // Counter-clockwise seen from above, whichever way the plane faces.
  if (top->GetNormal() * w < 0.0) std::swap(corners[1], corners[3]);
  KROBody* profile = KROPolygon(factory, top, corners, 4, nullptr);
  const double area = (c.hi0 - c.lo0) * (c.hi1 - c.lo1), height = 4.0;
  {
    KROPrism prism(factory, profile, KROMathDirection(w), 0.0, height, nullptr);
    prism.SetBoolean(KROBoolUnion, cube.body);
    prism.SetVirtualBoolean(1);
    prism.SetBothResult(1);
    prism.Run();
    KROBody* swept = prism.GetResult();
    EXPECT_EQ(Defect(swept), "");
    EXPECT_NEAR(Volume(swept), area * height, area * height * 1e-7);
    std::set<KROSurface*> shared;
    int onTop = 0, walls = 0;
    for (KROFace* face : Faces(swept)) {
      KROSurface* surface = face->GetSurface();
      if (!planesOfA.count(surface)) continue;
      shared.insert(surface);
      if (surface == top)
        ++onTop;
      else
        ++walls;
    }
    EXPECT_EQ(onTop, 1);
    EXPECT_EQ(walls, c.walls);
    EXPECT_EQ(static_cast<int>(shared.size()), 1 + c.walls);
    KROBody* combined = prism.GetBooleanResult();
    EXPECT_EQ(Defect(combined), "");
    EXPECT_NEAR(Volume(combined), 1000.0 + area * height, (1000.0 + area * height) * 1e-7);
  }
  // The union itself: A as it was, the journal naming the result.
  EXPECT_EQ(Faces(cube.body).size(), 6u);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(w), 0.0, height, &journal);
  prism.SetBoolean(KROBoolUnion, cube.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(Volume(result), 1000.0 + area * height, (1000.0 + area * height) * 1e-7);
  KROTopCheckJournal checker(&journal, result, cube.body, 1);
  checker.AddInputBody(profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Pads, PadOnA,
                         ::testing::Values(PadCase{"WholeTop", 0.0, 0, 10, 0, 10, 4},
                                           PadCase{"Corner", 0.0, 0, 5, 0, 6, 2},
                                           PadCase{"AlongTheFarSide", 0.0, 2, 10, 3, 7, 1},
                                           PadCase{"Inside", 0.0, 3, 7, 3, 7, 0},
                                           PadCase{"WholeTopTurned", KROPI / 6.0, 0, 10, 0, 10, 4},
                                           PadCase{"CornerTurned", 1.0, 4, 10, 5, 10, 2}),
                         [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

}  // namespace
