// A line projected normally onto a sphere near one of its poles, where the
// longitude of the feet turns by half a turn over a short piece of the line
// and the chart's derivative along the parallels vanishes. The foot of a
// point p off the centre c is c + R (p - c) / |p - c|: every answered piece
// must start and end on it, run within the fit's tolerance of it at the
// curve's own parameter, and the pieces must cover the line end to end.
// A line through the axis has an image through the pole, where the
// longitude jumps by half a turn: two pieces meeting at the pole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROProjectionOperators.h"
#include "KROSphere.h"

namespace {

constexpr double kRadius = 10.0;
// Checked to this on the pieces' ends (where the fit passes through the
// feet themselves) and on the distance.
constexpr double kExact = 1e-9;

struct PoleCase {
  std::string name;
  KROMathPoint centre;
  KROMathVector axis;  // the sphere's third direction
  double turn;         // its first direction turned about the axis
  int pole;            // +1 north, -1 south
  double height;       // the line's distance from the centre along the axis
  double offset;       // its distance from the axis
  double slope;        // its direction leaves the tangent plane by this share
};

void PrintTo(const PoleCase& c, std::ostream* os) { *os << c.name; }

class PoleProjectionTest : public AnalysisTest, public ::testing::WithParamInterface<PoleCase> {};

TEST_P(PoleProjectionTest, FeetOnTheClosedForm) {
  const PoleCase& c = GetParam();
  const KROMathAxis frame = TurnedFrame(c.centre, c.axis, c.turn);
  KROSphere* sphere = f->CreateSphere(frame, kRadius);
  const KROMathVector x(frame.GetFirstDirection()), y(frame.GetSecondDirection()), z(frame.GetThirdDirection());
  // The line crosses the axis's plane through y = offset, at the pole's
  // side, running along x (tilted a little towards the axis when sloped).
  const KROMathPoint mid = c.centre + z * (c.pole * c.height) + y * c.offset;
  const KROMathVector along = (x + z * c.slope).Normalized();
  const double half = 3.0;
  KROLine* line = f->CreateLine(mid - along * half, mid + along * half);
  auto foot = [&](double t) {
    const KROMathVector r = line->EvalPoint(t) - c.centre;
    return c.centre + r * (kRadius / r.Norm());
  };
  KROCrvLimits whole;
  line->GetLimits(whole);
  double farthest = 0.0;
  for (double t : {whole.GetLowValue(), whole.GetHighValue()})
    farthest = std::max(farthest, std::fabs((line->EvalPoint(t) - c.centre).Norm() - kRadius));

  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, line, sphere, 0));
  const int n = op->GetNumberOfSolutions();
  // Through the axis the image passes the pole: two pieces.
  ASSERT_EQ(n, c.offset == 0.0 && c.slope == 0.0 ? 2 : 1);
  std::vector<std::pair<double, double>> ranges;
  double distance = 0.0;
  op->Beginning();
  for (int i = 0; i < n; ++i) {
    op->NextSolution();
    KROPCurve* image = op->GetPCurve();
    KROCrvLimits range;
    op->GetCurveRange(range);
    ranges.emplace_back(range.GetLowValue(), range.GetHighValue());
    distance = std::max(distance, op->GetDistance());
    for (int k = 0; k <= 64; ++k) {
      const double t = range.GetParamAtRatio(k / 64.0).GetParam();
      const double d = image->EvalPoint(t).DistanceTo(foot(t));
      EXPECT_LT(d, k == 0 || k == 64 ? kExact : 0.1 * Res()) << "piece " << i << " at " << t;
    }
  }
  std::sort(ranges.begin(), ranges.end());
  EXPECT_NEAR(ranges.front().first, whole.GetLowValue(), kExact);
  EXPECT_NEAR(ranges.back().second, whole.GetHighValue(), kExact);
  for (size_t i = 1; i < ranges.size(); ++i) {
    EXPECT_NEAR(ranges[i].first, ranges[i - 1].second, kExact);
    // They meet at the pole.
    EXPECT_LT(foot(ranges[i].first).DistanceTo(c.centre + z * (c.pole * kRadius)), kExact);
  }
  EXPECT_NEAR(distance, farthest, kExact);
}

const KROMathVector kOblique(1, 2, 3);
const KROMathPoint kMoved(1, -2, 0.5);

std::vector<PoleCase> Cases() {
  std::vector<PoleCase> out;
  struct Placement {
    const char* name;
    KROMathPoint centre;
    KROMathVector axis;
    double turn;
  };
  const Placement placements[] = {{"world", KROMathPoint(), KROMathVector(0, 0, 1), 0.0},
                                  {"moved_turned", kMoved, kOblique, 2.0}};
  // Above the pole, and on its tangent plane; offsets from the axis down
  // to nothing.
  const struct {
    const char* name;
    double height, offset, slope;
  } lines[] = {{"above_0p1", 12.0, 0.1, 0.0},     {"above_1em4", 12.0, 1e-4, 0.0}, {"above_1em6", 12.0, 1e-6, 0.0},
               {"above_1em9", 12.0, 1e-9, 0.0},   {"above_axis", 12.0, 0.0, 0.0},  {"tangent_1em6", kRadius, 1e-6, 0.0},
               {"tangent_1em9", kRadius, 1e-9, 0.0}, {"tangent_axis", kRadius, 0.0, 0.0},
               {"sloped_1em6", 12.0, 1e-6, 0.2}};
  for (const Placement& p : placements)
    for (int pole : {1, -1})
      for (const auto& l : lines)
        out.push_back(PoleCase{std::string(p.name) + (pole > 0 ? "_north_" : "_south_") + l.name, p.centre, p.axis,
                               p.turn, pole, l.height, l.offset, l.slope});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Spheres, PoleProjectionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PoleCase>& i) { return i.param.name; });

}  // namespace
