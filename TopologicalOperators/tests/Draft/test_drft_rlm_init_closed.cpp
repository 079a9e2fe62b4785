// Where the relimitation of a closed draft ribbon starts, on B =
// [0,10]x[0,20]x[0,30] in place and turned 30 degrees about (1, 2, 3) /
// sqrt(14), moved by (7, -4, 2): the faces a rule line meets first, sorted
// along it, and where it meets them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KROCrvLimits.h"
#include "KRODrftRlmInitOnClosedRibbon.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

class DrftRlmInitOnClosedRibbon : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
    box = kro_test::BuildCuboid(f, o, At(10, 0, 0), At(0, 20, 0), At(0, 0, 30));
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  // The line from p along d over [0, 100].
  KROLine* Line(const KROMathPoint& p, const KROMathVector& d) { return f->CreateLine(p, p + d * 100.0); }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  kro_test::Solid box;
};

}  // namespace

// A rule line up through B's middle meets the bottom, then the top; the
// latest first the other way. Both inside their faces.
TEST_P(DrftRlmInitOnClosedRibbon, CandidatesSortedAlongTheLine) {
  KROLine* line = Line(At(5, 10, -10), z);
  KROCrvLimits limits;
  line->GetLimits(limits);
  for (int direction : {1, -1}) {
    KRODrftRlmInitOnClosedRibbon init(box.body, box.shell, f, {box.faces[2]}, {box.faces[0], box.faces[5]}, nullptr,
                                      line, limits, direction);
    std::vector<KROFace*> faces;
    std::vector<int> locations;
    ASSERT_TRUE(init.Run(faces, locations));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], direction == 1 ? box.faces[0] : box.faces[5]);
    EXPECT_EQ(faces[1], direction == 1 ? box.faces[5] : box.faces[0]);
    EXPECT_EQ(locations, std::vector<int>({-1, -1}));
  }
}

// A line meeting the bottom's plane outside the bottom (x = 12) and then
// B's side x = 10 inside it: the side, a neighbour of the bottom (the side
// x = 0 is given and never searched), joins the result after the bottom.
// A line missing everything gives nothing; no candidates and no face below
// the line is refused.
TEST_P(DrftRlmInitOnClosedRibbon, NeighboursWhenTheFirstIsMetOutside) {
  KROLine* line = Line(At(14, 10, -2), (z - x) * (1.0 / std::sqrt(2.0)));
  KROCrvLimits limits;
  line->GetLimits(limits);
  KRODrftRlmInitOnClosedRibbon init(box.body, box.shell, f, {box.faces[2]}, {box.faces[0]}, nullptr, line, limits, 1);
  std::vector<KROFace*> faces;
  std::vector<int> locations;
  ASSERT_TRUE(init.Run(faces, locations));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0], box.faces[0]);
  EXPECT_EQ(faces[1], box.faces[3]);
  EXPECT_EQ(locations, std::vector<int>({1, 1}));

  KROLine* away = Line(At(50, 50, 50), x);
  KROCrvLimits far;
  away->GetLimits(far);
  KRODrftRlmInitOnClosedRibbon none(box.body, box.shell, f, {}, {box.faces[0]}, nullptr, away, far, 1);
  faces.clear();
  EXPECT_FALSE(none.Run(faces, locations));
  EXPECT_TRUE(faces.empty());
  KRODrftRlmInitOnClosedRibbon nothing(box.body, box.shell, f, {}, {}, nullptr, away, far, 1);
  EXPECT_EQ(Raised([&] { nothing.Run(faces, locations); }), 15);
}

INSTANTIATE_TEST_SUITE_P(Placements, DrftRlmInitOnClosedRibbon, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });
