// The sweep segment: in the plane normal to a spine, the segment from the
// guide point to the foot of the skin's normal through it, and the numbered
// queries of its pieces, against figures read off the geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROError.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

// The floor z = 0 over [-5, 15] x [-5, 5].
KROSurface* Floor(KROGeoFactory* f) { return kro_connect_test::Floor(f, KROSurLimits(-5.0, 15.0, -5.0, 5.0)); }

struct Pieces {
  std::unique_ptr<KROConnect> connect;
  std::vector<std::unique_ptr<KROConnectPiece>> pieces;
};

Pieces Solve(KROGeoFactory* f, KROSurface* skin, KROCurve* guide, KROCurve* spine, int orientation,
             const std::vector<std::vector<double>>& starts = {}) {
  static const KROSweepSegmentTool tool;
  Pieces p;
  p.connect.reset(CreateConnect(f, skin, guide, spine, &tool, 1));
  if (orientation != 1) p.connect->SetOrientation(0, orientation);
  p.connect->SetStartPoints(starts);
  p.connect->Run();
  for (int i = 0; i < p.connect->GetNumberOfSolutions(); ++i) p.pieces.emplace_back(p.connect->GetPiece(i));
  return p;
}

// A guide at height 3 over the floor, the guide the spine itself or a
// parallel line run either way; the skin seen from either side.
struct ParallelCase {
  bool guideIsSpine;
  bool guideReversed;
  int orientation;
  int side;   // query 1
  int sense;  // query 2
};

using SweepParallelTest = FactoryTest<ParallelCase>;

TEST_P(SweepParallelTest, ConstantSegment) {
  const ParallelCase c = GetParam();
  KROSurface* floor = Floor(g.f);
  KROCurve* spine = g.f->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3));
  KROCurve* guide = c.guideIsSpine ? spine
                    : c.guideReversed ? g.f->CreateLine(KROMathPoint(12, 0, 3), KROMathPoint(-2, 0, 3))
                                      : g.f->CreateLine(KROMathPoint(-2, 0, 3), KROMathPoint(12, 0, 3));
  const Pieces p = Solve(g.f, floor, guide, spine, c.orientation);
  ASSERT_EQ(p.pieces.size(), 1u);
  const KROConnectPiece& piece = *p.pieces[0];
  double w0, w1;
  piece.GetRange(w0, w1);
  EXPECT_NEAR(w0, 0.0, 1e-6);
  EXPECT_NEAR(w1, 10.0, 1e-6);
  for (double w : {0.0, 2.5, 7.0, 10.0}) {
    const KROSurParam foot = piece.GetPointOnTrack(0, w);
    EXPECT_NEAR(foot.GetU(), w, 1e-6);
    EXPECT_NEAR(foot.GetV(), 0.0, 1e-6);
  }
  EXPECT_EQ(piece.QueryInteger(1), c.side);
  EXPECT_EQ(piece.QueryInteger(2), c.sense);
  EXPECT_NEAR(piece.QueryReal(3), 3.0, 1e-6);
  const std::vector<double> at = piece.QueryParameters(4);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 0.0, 1e-6);
  EXPECT_NEAR(at[1], 10.0, 1e-6);
  EXPECT_EQ(piece.QueryPerInterval(5), std::vector<int>{c.side});
  // The track on the skin: the x axis from 0 to 10.
  KROEdgeCurve* track = CheckedTrack(piece, 0, floor);
  ASSERT_NE(track, nullptr);
  EXPECT_NEAR(track->EvalPoint(w0).DistanceTo(KROMathPoint(0, 0, 0)), 0.0, kTrackSample);
  EXPECT_NEAR(track->EvalPoint(w1).DistanceTo(KROMathPoint(10, 0, 0)), 0.0, kTrackSample);
  EXPECT_NEAR(track->EvalPoint(6.5).DistanceTo(KROMathPoint(6.5, 0, 0)), 0.0, kTrackSample);
  // The guide has no surface to lie on.
  EXPECT_THROW(piece.BuildTrack(1), KROErrorThrow);
}

INSTANTIATE_TEST_SUITE_P(Guides, SweepParallelTest,
                         ::testing::Values(ParallelCase{true, false, 1, 1, 1}, ParallelCase{true, false, -1, -1, 1},
                                           ParallelCase{false, false, 1, 1, 1},
                                           ParallelCase{false, true, 1, 1, -1},
                                           ParallelCase{false, true, -1, -1, -1}));

// A guide crossing the floor at x = 4 over the x axis: the side changes
// there, the pieces run on the spine's parameter from 0 to 10.
struct CrossingCase {
  bool spineReversed;
  bool started;
};

using SweepCrossingTest = FactoryTest<CrossingCase>;

TEST_P(SweepCrossingTest, GuideThroughTheSkin) {
  const CrossingCase c = GetParam();
  KROSurface* floor = Floor(g.f);
  KROCurve* spine = c.spineReversed ? g.f->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(0, 0, 0))
                                    : g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROCurve* guide = g.f->CreateLine(KROMathPoint(0, 0, -2), KROMathPoint(10, 0, 3));
  // The guide's parameter is its length: x = 5 at 5 sqrt(1.25).
  std::vector<std::vector<double>> starts;
  if (c.started) starts.push_back({5.0, 0.1, 5.0 * std::sqrt(1.25) + 0.05, 5.0});
  const Pieces p = Solve(g.f, floor, guide, spine, 1, starts);
  ASSERT_EQ(p.pieces.size(), 1u);
  const KROConnectPiece& piece = *p.pieces[0];
  EXPECT_EQ(piece.QueryInteger(1), 2);
  EXPECT_EQ(piece.QueryInteger(2), c.spineReversed ? -1 : 1);
  // The segment at the start: 2 long at x = 0, 3 at x = 10.
  EXPECT_NEAR(piece.QueryReal(3), c.spineReversed ? 3.0 : 2.0, 1e-6);
  const std::vector<double> at = piece.QueryParameters(4);
  ASSERT_EQ(at.size(), 3u);
  const double crossing = c.spineReversed ? 6.0 : 4.0;
  EXPECT_NEAR(at[0], 0.0, 1e-6);
  EXPECT_NEAR(at[1], crossing, 1e-4);
  EXPECT_NEAR(at[2], 10.0, 1e-6);
  EXPECT_EQ(piece.QueryPerInterval(5), (c.spineReversed ? std::vector<int>{1, -1} : std::vector<int>{-1, 1}));
  // The segment's middle over the foot at every point.
  for (double w : {1.0, 4.0, 9.0}) {
    const double x = c.spineReversed ? 10.0 - w : w;
    EXPECT_NEAR(piece.GetCentre(w).DistanceTo(KROMathPoint(x, 0, 0.5 * (-2.0 + x / 2.0))), 0.0, 1e-6);
  }
  // The feet's track passes the crossing: the x axis from 0 to 10.
  KROEdgeCurve* track = CheckedTrack(piece, 0, floor);
  ASSERT_NE(track, nullptr);
  EXPECT_NEAR(track->EvalPoint(crossing).DistanceTo(KROMathPoint(4.0, 0, 0)), 0.0, kTrackSample);
}

INSTANTIATE_TEST_SUITE_P(Senses, SweepCrossingTest,
                         ::testing::Values(CrossingCase{false, false}, CrossingCase{true, false},
                                           CrossingCase{false, true}));

// The cylinder R = 5 about z and the guide = spine x = 2, y = 0: the normals
// through the guide point meet the circle at (5, 0) and (-5, 0), so two
// pieces of lengths 3 and 7, both with the guide inside (the normal points
// out); turned about z by 40 degrees, the same.
TEST(SweepSegment, TwoFeetOnACylinder) {
  for (double turn : {0.0, 40.0}) {
    Factory g;
    const double a = turn * KROPI / 180.0;
    const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathDirection(std::cos(a), std::sin(a), 0),
                           KROMathDirection(-std::sin(a), std::cos(a), 0), KROMathDirection(0, 0, 1));
    KROSurface* cylinder = g.f->CreateCylinder(axis, 5.0, 0.0, 10.0, 0.0, KRO2PI);
    const KROMathPoint bottom(2 * std::cos(a), 2 * std::sin(a), 0), top(2 * std::cos(a), 2 * std::sin(a), 10);
    KROCurve* spine = g.f->CreateLine(bottom, top);
    const Pieces p = Solve(g.f, cylinder, spine, spine, 1);
    ASSERT_EQ(p.pieces.size(), 2u) << turn;
    std::vector<double> lengths;
    for (const std::unique_ptr<KROConnectPiece>& piece : p.pieces) {
      lengths.push_back(piece->QueryReal(3));
      EXPECT_EQ(piece->QueryInteger(1), -1);
      EXPECT_EQ(piece->QueryInteger(2), 1);
      double w0, w1;
      piece->GetRange(w0, w1);
      EXPECT_NEAR(w0, 0.0, 1e-6);
      EXPECT_NEAR(w1, 10.0, 1e-6);
      // The foot on the circle, on the line through the axis and the guide.
      const KROSurParam foot = piece->GetPointOnTrack(0, 6.0);
      const KROMathPoint q = cylinder->EvalPoint(foot.GetU(), foot.GetV());
      EXPECT_NEAR(q.GetZ(), 6.0, 1e-6);
      EXPECT_NEAR(std::fabs(q.GetX() * std::cos(a) + q.GetY() * std::sin(a)), 5.0, 1e-6);
      // The foot's track: a ruling of the cylinder (the one at 0 on the seam).
      KROEdgeCurve* track = CheckedTrack(*piece, 0, cylinder);
      ASSERT_NE(track, nullptr);
      const KROMathPoint ends[2] = {track->EvalPoint(w0), track->EvalPoint(w1)};
      EXPECT_NEAR(ends[0].DistanceTo(ends[1]), 10.0, kTrackSample);
      EXPECT_NEAR(track->EvalPoint(6.0).DistanceTo(q), 0.0, kTrackSample);
    }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths[0], 3.0, 1e-6);
    EXPECT_NEAR(lengths[1], 7.0, 1e-6);
  }
}

// The sphere R = 5 about the origin and the guide = spine x = 2, y = 0 from
// z = -3 to 3: the sections are circles of radius rho = sqrt(25 - z^2) in
// the planes z = const, where the sphere's own normal is not; their normals
// through (2, 0, z) meet them at (rho, 0, z) and (-rho, 0, z), so the two
// pieces start 2 and 6 long and pass (5, 0, 0) and (-5, 0, 0) at z = 0.
TEST(SweepSegment, SectionsOfASphere) {
  Factory g;
  KROSurface* sphere = g.f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROCurve* spine = g.f->CreateLine(KROMathPoint(2, 0, -3), KROMathPoint(2, 0, 3));
  const Pieces p = Solve(g.f, sphere, spine, spine, 1);
  ASSERT_EQ(p.pieces.size(), 2u);
  std::vector<double> lengths, xs;
  for (const std::unique_ptr<KROConnectPiece>& piece : p.pieces) {
    lengths.push_back(piece->QueryReal(3));
    EXPECT_EQ(piece->QueryInteger(1), -1);
    EXPECT_EQ(piece->QueryPerInterval(5), std::vector<int>{-1});
    for (double w : {0.5, 3.0, 5.5}) {
      const KROSurParam foot = piece->GetPointOnTrack(0, w);
      const KROMathPoint q = sphere->EvalPoint(foot.GetU(), foot.GetV());
      const double z = w - 3.0, rho = std::sqrt(25.0 - z * z);
      EXPECT_NEAR(q.GetZ(), z, 1e-6);
      EXPECT_NEAR(q.GetY(), 0.0, 1e-6);
      EXPECT_NEAR(std::fabs(q.GetX()), rho, 1e-6);
      if (w == 3.0) xs.push_back(q.GetX());
    }
    // The foot's track: an arc of a meridian, on the sphere.
    KROEdgeCurve* track = CheckedTrack(*piece, 0, sphere);
    ASSERT_NE(track, nullptr);
    for (double w : {0.0, 1.7, 4.2, 6.0}) {
      const KROMathPoint q = track->EvalPoint(w);
      EXPECT_NEAR(q.DistanceTo(KROMathPoint(0, 0, 0)), 5.0, kTrackSample);
      EXPECT_NEAR(q.GetY(), 0.0, kTrackSample);
    }
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 2.0, 1e-6);
  EXPECT_NEAR(lengths[1], 6.0, 1e-6);
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], -5.0, 1e-6);
  EXPECT_NEAR(xs[1], 5.0, 1e-6);
}

// Bad input is refused and leaves the factory as it was; the sweep's
// pieces build no blend surface, and only they answer the queries.
TEST(SweepSegment, BadInput) {
  Factory g, other;
  KROCurve* foreign = other.f->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3));
  KROSurface* floor = Floor(g.f);
  KROCurve* spine = g.f->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3));
  const KROSweepSegmentTool tool;
  const KROConstantFilletTool ball(1.0);
  std::unique_ptr<KROConnect> sweep(CreateConnect(g.f, floor, spine, spine, &tool));
  std::unique_ptr<KROConnectPiece> piece(sweep->GetPiece(0));
  KROSurface *a, *b;
  Wedge(g.f, 90.0, a, b);
  std::unique_ptr<KROConnect> fillet(CreateConnect(g.f, a, 1, b, -1, &ball));
  std::unique_ptr<KROConnectPiece> round(fillet->GetPiece(0));
  const int before = g.f->GetNbObjects();
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { delete CreateConnect(g.f, static_cast<KROSurface*>(nullptr), spine, spine, &tool); },
       "KROGeoOpInError:GeoObInNull"},
      {[&] { delete CreateConnect(g.f, floor, foreign, spine, &tool); }, "KROGeoOpInError:GeoObInForeign"},
      {[&] { delete CreateConnect(g.f, floor, spine, spine, &ball); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, floor, spine, spine, nullptr); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { sweep->SetOrientation(0, 0); }, "KROGeoOpInError:GeoOpInOrientation"},
      {[&] { sweep->SetOrientation(1, 1); }, "KROGeoOpInError:GeoOpInIndex"},
      {[&] { fillet->SetOrientation(0, -1); }, "KROGeoOpInError:GeoOpInIndex"},
      {[&] { sweep->SetLimits(1, KROSurLimits(0, 1, 0, 1)); }, "KROGeoOpInError:GeoOpInIndex"},
      {[&] { sweep->SetLimits(0, KROCrvLimits(0, 1)); }, "KROGeoOpInError:GeoOpInIndex"},
      {[&] { sweep->SetLimits(2, KROCrvLimits(0.0, std::nan(""))); }, "KROGeoOpInError:GeoOpInLimits"},
      {[&] { sweep->SetLimits(1, KROCrvLimits()); }, "KROGeoOpInError:GeoOpInEmptyLimits"},
      {[&] { sweep->SetLimits(0, KROSurLimits(0.0, std::nan(""), -1.0, 1.0)); }, "KROGeoOpInError:GeoOpInLimits"},
      {[&] { fillet->SetLimits(1, KROSurLimits(std::nan(""), 1.0, -1.0, 1.0)); }, "KROGeoOpInError:GeoOpInLimits"},
      {[&] { sweep->SetLimits(0, KROSurLimits()); }, "KROGeoOpInError:GeoOpInEmptyLimits"},
      {[&] { sweep->SetStartPoints({{1.0, 0.0, std::nan(""), 1.0}}); }, "KROGeoOpInError:GeoOpInStartPoint"},
      {[&] { sweep->SetStartPoints({{1.0, 0.0, 1.0}}); }, "KROGeoOpInError:GeoOpInStartPoint"},
      {[&] { round->QueryInteger(1); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { round->QueryReal(3); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { piece->QueryInteger(3); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { piece->QueryReal(4); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { piece->QueryParameters(5); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { piece->QueryPerInterval(0); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete piece->BuildTrack(1); }, "KROGeoOpInError:GeoOpInIndex"},
      {[&] { piece->GetSide(0); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] {
         KROPCurve* pcurves[4];
         KROCrvLimits limits[4];
         int o;
         piece->ComputeSurface(0.0, 10.0, pcurves, o, limits);
       },
       "KROGeoOpInError:GeoOpInTool"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
  // A guide that never crosses the spine's normal planes within its range:
  // no solution, nothing made.
  KROCurve* away = g.f->CreateLine(KROMathPoint(20, 0, 3), KROMathPoint(30, 0, 3));
  const int made = g.f->GetNbObjects();
  sweep.reset(CreateConnect(g.f, floor, away, spine, &tool));
  EXPECT_EQ(sweep->GetNumberOfSolutions(), 0);
  EXPECT_EQ(g.f->GetNbObjects(), made);
}

}  // namespace
