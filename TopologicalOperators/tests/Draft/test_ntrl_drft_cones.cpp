// The cone analysis of a neutral-line draft run: the regular pieces of the
// draft surface along a track (a circle about the pull, a line, a curve
// turning along the pull), in place and turned 30 degrees about
// (1, 2, 3) / sqrt(14), moved by (7, -4, 2); the nuplet holding a
// parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftCones.h"
#include "KRONtrlDrftRib.h"
#include "KRONurbsCurve.h"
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

const double kRes = 0.001;
const double kParamTol = 1e-9;

class NtrlDrftCones : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  KROCircle* Circle(double r) {
    const KROMathAxis axis(o, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
    return f->CreateCircle(axis, r, 0.0, KRO2PI);
  }
  std::vector<KRONtrlDrftConePiece> Pieces(KROCurve* track, double angle, double low, double high,
                                           const KROCrvLimits& limits, const std::vector<double>& between = {},
                                           const std::vector<KROCrvLimits>& trimmed = {}) {
    std::vector<KROCrvParam> params;
    for (double t : between) params.emplace_back(0, t);
    return KRONtrlDrftCones::GetPieces(f, track, z, angle, low, high, limits, params, kRes, trimmed);
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// A circle r = 5 about the pull at 5 degrees: the apex at 5 / tan 5 =
// 57.150262 lies beyond (-12, 12), so the whole circle is one regular
// piece ending with its limits, with or without the run's inner
// parameters; r = 0.5 puts the apex (5.7150262) inside the band: none.
TEST_P(NtrlDrftCones, CircleAboutThePull) {
  const double length = 10.0 * KROPI;
  for (const auto& between : {std::vector<double>{}, std::vector<double>{length / 3.0, 2.0 * length / 3.0}}) {
    const auto pieces = Pieces(Circle(5.0), 5.0, -12.0, 12.0, KROCrvLimits(0.0, length), between);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].start, 0.0, kParamTol);
    EXPECT_NEAR(pieces[0].end, length, kParamTol);
    EXPECT_EQ(pieces[0].startFlag, 1);
    EXPECT_EQ(pieces[0].endFlag, 1);
    EXPECT_FALSE(pieces[0].twistAbove);
    EXPECT_FALSE(pieces[0].twistBelow);
  }
  EXPECT_TRUE(Pieces(Circle(0.5), 5.0, -12.0, 12.0, KROCrvLimits(0.0, KROPI)).empty());
  // Below the apex (heights up to 5) the pin is regular again; the other
  // angle moves the apex to -5.715, under a band from -5.
  EXPECT_EQ(Pieces(Circle(0.5), 5.0, -12.0, 5.0, KROCrvLimits(0.0, KROPI)).size(), 1u);
  EXPECT_EQ(Pieces(Circle(0.5), -5.0, -5.0, 12.0, KROCrvLimits(0.0, KROPI)).size(), 1u);
  // A part on the real faces is only looked at where the surface twists.
  const auto kept = Pieces(Circle(5.0), 5.0, -12.0, 12.0, KROCrvLimits(0.0, length), {},
                           {KROCrvLimits(1.0, 2.0)});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NEAR(kept[0].end, length, kParamTol);
}

// A line across the pull: regular over any limits, no focal height. A
// curve that turns along the pull halfway: two pieces, each stopped there
// by the loss of regularity.
TEST_P(NtrlDrftCones, LinesAndACurveTurningAlongThePull) {
  KROLine* line = f->CreateLine(At(0, 0, 0), At(10, 3, 1));
  const auto pieces = Pieces(line, 5.0, -12.0, 12.0, KROCrvLimits(0.0, 5.0), {2.5});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].start, 0.0, kParamTol);
  EXPECT_NEAR(pieces[0].end, 5.0, kParamTol);
  EXPECT_EQ(pieces[0].startFlag, 1);
  EXPECT_EQ(pieces[0].endFlag, 1);
  EXPECT_FALSE(pieces[0].twistAbove || pieces[0].twistBelow);

  const KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
  const std::vector<KROMathPoint> poles = {At(0, 0, 0), At(10, 0, 5), At(0, 0, 10)};
  KRONurbsCurve* hook = f->CreateNurbsCurve(knots, poles);
  const auto turning = Pieces(hook, 5.0, -1.0, 1.0, KROCrvLimits(0.0, 1.0));
  ASSERT_EQ(turning.size(), 2u);
  EXPECT_EQ(turning[0].startFlag, 1);
  EXPECT_EQ(turning[0].endFlag, 0);
  EXPECT_EQ(turning[1].startFlag, 0);
  EXPECT_EQ(turning[1].endFlag, 1);
  EXPECT_NEAR(turning[0].end, 0.5, 0.01);
  EXPECT_NEAR(turning[1].start, 0.5, 0.01);
}

// A draft extent not set (a height within KROEpsg of 0) is refused.
TEST_P(NtrlDrftCones, UnsetDraftExtentIsRefused) {
  KROLine* line = f->CreateLine(At(0, 0, 0), At(10, 3, 1));
  EXPECT_EQ(Raised([&] { Pieces(line, 5.0, 0.0, 12.0, KROCrvLimits(0.0, 5.0)); }), 15);
  EXPECT_EQ(Raised([&] { Pieces(line, 5.0, -12.0, 0.0, KROCrvLimits(0.0, 5.0)); }), 15);
}

// Nearly square to the pull (89.99 degrees) the circle r = 5 has its apex
// at 5 tan 0.01 degrees = 0.00087 above it, within the resolution: the
// surface twists on the track above it. The part of the run on the real
// faces is analysed alone when the piece holds it and reaches beyond:
// three pieces, the part's ends flagged as limits; an outer piece shorter
// than the resolution goes to its neighbour with its flag; a part that
// holds the piece changes nothing and the second attempt is read.
TEST_P(NtrlDrftCones, TwistOnTheTrackAnalysesTheRealPartAlone) {
  const double length = 10.0 * KROPI;
  const KROCrvLimits whole(0.0, length);
  const auto one = Pieces(Circle(5.0), 89.99, -12.0, 12.0, whole);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].twistAbove);
  EXPECT_FALSE(one[0].twistBelow);
  // At 89.9 degrees the apex (0.0087) is off the track inside the band.
  EXPECT_TRUE(Pieces(Circle(5.0), 89.9, -12.0, 12.0, whole).empty());

  struct Row {
    std::vector<KROCrvLimits> trimmed;
    std::vector<double> bounds;  // the pieces' ends in order
    std::vector<int> flags;      // start and end flag of each piece
  };
  const std::vector<Row> rows = {
      {{KROCrvLimits(1.0, 2.0)}, {0.0, 1.0, 1.0, 2.0, 2.0, length}, {1, 1, 1, 1, 1, 1}},
      {{whole, KROCrvLimits(1.0, 2.0)}, {0.0, 1.0, 1.0, 2.0, 2.0, length}, {1, 1, 1, 1, 1, 1}},
      {{KROCrvLimits(0.0005, 2.0)}, {0.0, 2.0, 2.0, length}, {1, 1, 1, 1}},
      {{KROCrvLimits(1.0, length - 0.0005)}, {0.0, 1.0, 1.0, length - 0.0005}, {1, 1, 1, 1}},
      {{whole}, {0.0, length}, {1, 1}},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto pieces = Pieces(Circle(5.0), 89.99, -12.0, 12.0, whole, {}, rows[r].trimmed);
    ASSERT_EQ(pieces.size() * 2, rows[r].bounds.size()) << r;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].start, rows[r].bounds[2 * i], kParamTol) << r << " " << i;
      EXPECT_NEAR(pieces[i].end, rows[r].bounds[2 * i + 1], kParamTol) << r << " " << i;
      EXPECT_EQ(pieces[i].startFlag, rows[r].flags[2 * i]) << r << " " << i;
      EXPECT_EQ(pieces[i].endFlag, rows[r].flags[2 * i + 1]) << r << " " << i;
      EXPECT_TRUE(pieces[i].twistAbove) << r << " " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTurned, NtrlDrftCones, ::testing::Bool());

// Three nuplets 4..6 meeting at parameters 1 and 2: along the parameters
// and against them; a parameter list of the wrong length is refused.
TEST(NtrlDrftConesIndex, NupletHoldingAParameter) {
  const std::vector<double> params{1.0, 2.0};
  struct Row {
    double p;
    int orientation, index;
  };
  for (const Row& r : {Row{0.5, 1, 4}, Row{1.5, 1, 5}, Row{2.5, 1, 6}, Row{1.0, 1, 4}, Row{0.5, -1, 6},
                       Row{1.5, -1, 5}, Row{2.5, -1, 4}}) {
    EXPECT_EQ(KRONtrlDrftRib::GetNupletIndexOfParam(r.p, 4, 6, r.orientation, params), r.index)
        << r.p << " " << r.orientation;
  }
  EXPECT_EQ(KRONtrlDrftRib::GetNupletIndexOfParam(7.0, 3, 3, 1, {}), 3);
  EXPECT_EQ(Raised([&] { KRONtrlDrftRib::GetNupletIndexOfParam(1.5, 4, 7, 1, params); }), 15);
}

}  // namespace
