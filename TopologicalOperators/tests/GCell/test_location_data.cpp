// Location of points and cells against faces and volumes.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "KROPrimitiveFixtures.h"
#include "KROCellLocationData.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROFace.h"
#include "KROFaceOperator.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROVolume.h"

namespace {
using namespace kro_fixtures;

KROCell* OnlyCell(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size() == 1 ? cells[1] : nullptr;
}

// The cuboid [0,10]x[0,20]x[0,30]: inside, outside, on a face, on an edge, at
// a corner, and outside the box of the shell.
TEST(CellLocationData, CuboidPoints) {
  FactoryScope f;
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  std::unique_ptr<CellLocationData> data(BuildCellLocationData(f, OnlyCell(box, 3)));
  ASSERT_TRUE(data);
  const struct {
    KROMathPoint p;
    int16_t want;
  } cases[] = {
      {{5, 5, 5}, -1},  {{15, 5, 5}, 1},  {{10, 5, 5}, 2},   {{10, 20, 5}, 2}, {{0, 0, 0}, 2},
      {{5, 19.9, 29.9}, -1}, {{-1e-3, 5, 5}, 1}, {{5, 5, 30.5}, 1}, {{5, 5, 1e6}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.GetX() << " " << c.p.GetY() << " " << c.p.GetZ());
    EXPECT_EQ(data->GetLocation(c.p), c.want);
  }
  // Cells of the cuboid: every face, edge and vertex lies on its boundary.
  for (int16_t dim = 0; dim <= 2; ++dim) {
    KROListPtrKROCell cells;
    box->GetAllCells(cells, dim);
    for (int i = 1; i <= cells.Size(); ++i) EXPECT_EQ(data->GetLocation(cells[i]), 2) << "dim " << dim;
  }
}

// One location data per solid, asked a table of points forward and then
// backward (the shell's operator, made on the first question, moves from
// point to point): each answer is the closed form's, inside (-1), outside
// (1) or on (2), whatever was asked before; a fresh location data for the
// point alone answers the same. Points on seams and poles, and in the
// torus's hole (inside the shell's box).
TEST(CellLocationData, CurvedSolidsAskedInAnyOrder) {
  FactoryScope f;
  const struct {
    const char* name;
    KROBody* body;
    std::vector<std::pair<KROMathPoint, int16_t>> points;
  } solids[] = {
      {"sphere of radius 5",
       MakeSphere(f, KROMathPoint(0, 0, 0), 5.0),
       {{{0, 0, 0}, -1}, {{4.9, 0, 0}, -1}, {{5, 0, 0}, 2}, {{0, 0, 5}, 2}, {{0, 0, -5}, 2},
        {{6, 0, 0}, 1}, {{3, 3, 3}, 1}, {{2.8, 2.8, 2.8}, -1}, {{-5, 0, 0}, 2}}},
      {"cylinder of radius 3",
       MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 3.0),
       {{{0, 0, 5}, -1}, {{3, 0, 5}, 2}, {{2.9, 0, 5}, -1}, {{3.1, 0, 5}, 1}, {{0, 0, 10}, 2},
        {{2, 2, 5}, -1}, {{2.2, 2.2, 5}, 1}, {{-3, 0, 0}, 2}, {{0, 0, 10.5}, 1}}},
      {"torus of radii 5 and 1",
       MakeTorus(f, KROMathPoint(0, 0, 0), 5.0, 1.0),
       {{{5, 0, 0}, -1}, {{0, 5, 0}, -1}, {{6, 0, 0}, 2}, {{0, 0, 0}, 1}, {{5.5, 0, 0.5}, -1},
        {{5, 0, 1.2}, 1}, {{0, -4, 0}, 2}, {{3, 3, 0.9}, 1}}},
  };
  for (const auto& solid : solids) {
    SCOPED_TRACE(solid.name);
    ASSERT_NE(solid.body, nullptr);
    KROCell* volume = OnlyCell(solid.body, 3);
    std::unique_ptr<CellLocationData> data(BuildCellLocationData(f, volume));
    ASSERT_TRUE(data);
    const size_t n = solid.points.size();
    for (size_t k = 0; k < 2 * n; ++k) {
      const auto& c = solid.points[k < n ? k : 2 * n - 1 - k];
      SCOPED_TRACE(testing::Message() << c.first.GetX() << " " << c.first.GetY() << " " << c.first.GetZ());
      EXPECT_EQ(data->GetLocation(c.first), c.second);
      if (k < n) {
        std::unique_ptr<CellLocationData> fresh(BuildCellLocationData(f, volume));
        EXPECT_EQ(fresh->GetLocation(c.first), c.second);
      }
    }
  }
}

// A square face with a square hole: a point in the hole is outside, a point
// of the face outside the hole inside, a point on the hole's border on the
// boundary; an edge answers at seventy per cent of its length.
TEST(CellLocationData, FaceWithInnerLoop) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  auto square = [&](double lo, double hi, bool ccw) {
    const KROSurParam c[4] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    std::vector<KROPCurve*> p;
    for (int i = 0; i < 4; ++i) {
      const int a = ccw ? i : (4 - i) % 4, b = ccw ? (i + 1) % 4 : (3 - i + 4) % 4;
      p.push_back(f.Get()->CreatePLine(c[a], c[b], plane));
    }
    return p;
  };
  std::vector<KROPCurve*> outer = square(0, 10, true), inner = square(4, 6, false);
  CapturedStreams quiet;
  KROFaceOperator op(f, 4, outer.data());
  op.AddInternalLoop(4, inner.data());
  op.Run();
  KROFace* face = op.GetFace();
  ASSERT_TRUE(face);
  std::unique_ptr<CellLocationData> data(BuildCellLocationData(f, face));
  ASSERT_TRUE(data);
  auto* fd = static_cast<FaceLocationData*>(data.get());
  EXPECT_EQ(fd->GetLocation(KROSurParam(5, 5)), 1);
  EXPECT_EQ(fd->GetLocation(KROSurParam(2, 2)), -1);
  EXPECT_EQ(fd->GetLocation(KROSurParam(4, 5)), 2);
  EXPECT_EQ(fd->GetLocation(KROSurParam(11, 5)), 1);
  EXPECT_EQ(data->GetLocation(KROMathPoint(5, 5, 0)), 1);
  EXPECT_EQ(data->GetLocation(KROMathPoint(8, 1, 0)), -1);
  EXPECT_EQ(data->GetLocation(static_cast<KROCell*>(face)), 10);
}

// A region of a ball's quarter face u in [pi r, 2 pi r], v in [0, pi r / 2]
// (parameters along the lengths) whose closing meridian u = 2 pi r is cut in
// two below the pole, as a face of the other body cutting it leaves it: the
// equator, the two pieces of the meridian up to the pole, the meridian
// u = pi r back down. The closing meridian's pcurves lie at u = 0 and at
// u = 2 pi r; the chain takes the copies at 2 pi r for both pieces (taken one
// at a time they tied at the first, the second followed it to u = 0, and a
// point by the closing meridian read outside).
TEST(CellLocationData, RegionByAClosingMeridianCutInTwo) {
  FactoryScope f;
  const double r = 4.0, pr = KROPI * r, hr = pr / 2;
  const kro_test::Solid ball = kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(1, 2, 3)), r, 0);
  ASSERT_EQ(ball.edges.size(), 6u);
  // The closing meridian from the equator up to the pole, cut at 47 % of it.
  KROEdge* meridian = ball.edges[0];
  KROVertex *low = nullptr, *pole = nullptr;
  meridian->GetVertices(&low, &pole);
  KROPointOnEdgeCurve *atLow = nullptr, *atPole = nullptr;
  meridian->GetVerticesPointsOnEdgeCurve(&atLow, &atPole);
  KROEdgeCurve* curve = meridian->GetCurve();
  KROCrvParam t0(0.0), t1(0.0);
  ASSERT_TRUE(meridian->GetVerticesParamsOnEdgeCurve(&t0, &t1));
  KROPointOnEdgeCurve* atCut =
      f.Get()->CreatePointOnEdgeCurve(curve, KROCrvParam(0.53 * t0.GetParam() + 0.47 * t1.GetParam()), curve);
  KROVertex* cut = ball.body->CreateVertex();
  cut->SetPoint(f.Get()->CreateMacroPoint(atCut));
  KROEdge* below = ball.body->CreateEdge();
  below->SetCurve(curve, 1);
  below->AddBoundingCell(low, 1, nullptr, atLow);
  below->AddBoundingCell(cut, -1, nullptr, atCut);
  KROEdge* above = ball.body->CreateEdge();
  above->SetCurve(curve, 1);
  above->AddBoundingCell(cut, 1, nullptr, atCut);
  above->AddBoundingCell(pole, -1, nullptr, atPole);
  KROListPtrKROCell region;
  for (KROCell* e : {static_cast<KROCell*>(ball.edges[5]), static_cast<KROCell*>(below),
                     static_cast<KROCell*>(above), static_cast<KROCell*>(ball.edges[1])})
    region.Append(e);
  std::unique_ptr<CellLocationData> data(BuildCellLocationData(f, region, ball.faces[1], ball.body));
  ASSERT_TRUE(data);
  auto* fd = static_cast<FaceLocationData*>(data.get());
  const struct {
    double u, v;
    int16_t want;
  } cases[] = {
      {1.95 * pr, 0.4 * hr, -1}, {1.95 * pr, 0.8 * hr, -1}, {1.5 * pr, 0.5 * hr, -1},
      {1.05 * pr, 0.2 * hr, -1}, {0.5 * pr, 0.5 * hr, 1},   {0.05 * pr, 0.4 * hr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u / pr << " pi r, " << c.v / hr << " pi r / 2");
    EXPECT_EQ(fd->GetLocation(KROSurParam(c.u, c.v, ball.faces[1]->GetSurface())), c.want);
  }
}

}  // namespace
