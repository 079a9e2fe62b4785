// Tracks of connect pieces (the contact curve merged with its pcurve on the
// support, on the piece's parameter), limitation of a piece and its
// deformation, against the closed forms of a wedge of planes and of a plane
// against a cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

using namespace kro_connect_test;

namespace {

struct WedgeTrackCase {
  double angleDegrees;
  double contact;  // distance of the contact lines from the edge: r / tan(angle / 2)
};

using WedgeTrackTest = FactoryTest<WedgeTrackCase>;

// The 90 and 45 degree wedges, r = 2, L = 10: each track a straight line
// along x at r / tan(angle / 2) from the edge, 10 long.
TEST_P(WedgeTrackTest, ContactLines) {
  const WedgeTrackCase c = GetParam();
  KROSurface* s[2];
  Wedge(g.f, c.angleDegrees, s[0], s[1]);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], 1, s[1], -1, &tool, 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  for (int k = 0; k < 2; ++k) {
    KROEdgeCurve* e = CheckedTrack(*piece, k, s[k]);
    ASSERT_NE(e, nullptr);
    KROCrvLimits lim;
    e->GetLimits(lim);
    const KROMathPoint a = e->EvalPoint(lim.GetLowValue()), b = e->EvalPoint(lim.GetHighValue());
    EXPECT_NEAR(a.DistanceTo(b), 10.0, kTrackSample);
    // On the plane through the x axis: distance from the axis is the
    // contact's distance from the edge.
    for (const KROMathPoint& p : {a, b, e->EvalPoint(0.5 * (lim.GetLowValue() + lim.GetHighValue()))})
      EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), c.contact, kTrackSample);
  }
  EXPECT_THROW(piece->BuildTrack(2), KROErrorThrow);
  EXPECT_THROW(piece->GetParamOnTrack(0, 11.0, 1), KROErrorThrow);
}

INSTANTIATE_TEST_SUITE_P(Angles, WedgeTrackTest,
                         ::testing::Values(WedgeTrackCase{90.0, 2.0}, WedgeTrackCase{45.0, 4.828427}));

struct LoopTrackCase {
  bool outside;
  double planeRadius;  // R +- r of the track on the plane z = 0, R = 5, r = 1
};

using LoopTrackTest = FactoryTest<LoopTrackCase>;

// Plane z = 0 and the cylinder R = 5 about z, r = 1: the plane's track is
// the circle of radius R +- r, the cylinder's the circle z = 1 on it, both
// closed, their pcurves running once round.
TEST_P(LoopTrackTest, Circles) {
  const LoopTrackCase c = GetParam();
  KROSurface* s[2];
  s[0] = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  s[1] = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(s[1], KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), c.outside);
  const KROConstantFilletTool tool(1.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], 1, s[1], oc, &tool, 1));
  connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const double rho[2] = {c.planeRadius, 5.0}, z[2] = {0.0, 1.0};
  for (int k = 0; k < 2; ++k) {
    KROEdgeCurve* e = CheckedTrack(*piece, k, s[k]);
    ASSERT_NE(e, nullptr);
    KROCrvLimits lim;
    e->GetLimits(lim);
    const double t0 = lim.GetLowValue(), t1 = lim.GetHighValue();
    EXPECT_NEAR(e->EvalPoint(t0).DistanceTo(e->EvalPoint(t1)), 0.0, kTrackSample);
    for (int i = 0; i < 7; ++i) {
      const KROMathPoint p = e->EvalPoint(t0 + (t1 - t0) * i / 7.0);
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), rho[k], kTrackSample);
      EXPECT_NEAR(p.GetZ(), z[k], kTrackSample);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, LoopTrackTest,
                         ::testing::Values(LoopTrackCase{true, 6.0}, LoopTrackCase{false, 4.0}));

class PieceEditTest : public ::testing::Test {
 protected:
  // The 90 degree wedge, r = 2, L = 10.
  void SetUp() override {
    Wedge(g.f, 90.0, s[0], s[1]);
    connect.reset(CreateConnect(g.f, s[0], 1, s[1], -1, &tool, 1));
    for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
    connect->Run();
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
    piece.reset(connect->GetPiece(0));
    piece->GetRange(w0, w1);
  }
  Factory g;
  KROSurface* s[2] = {nullptr, nullptr};
  const KROConstantFilletTool tool{2.0};
  std::unique_ptr<KROConnect> connect;
  std::unique_ptr<KROConnectPiece> piece;
  double w0 = 0.0, w1 = 0.0;
};

// Limited to [2, 7] the piece keeps its parameter: the same contacts there,
// the tracks and the surface over the new range only (a quarter cylinder
// strip 5 long: its border pcurves from 2 to 7).
TEST_F(PieceEditTest, LimitKeepsTheParameter) {
  const KROSurParam before = piece->GetPointOnTrack(0, 4.0);
  piece->Limit(2.0, 7.0);
  double a, b;
  piece->GetRange(a, b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 7.0);
  const KROSurParam after = piece->GetPointOnTrack(0, 4.0);
  EXPECT_NEAR(after.GetU(), before.GetU(), 1e-9);
  EXPECT_NEAR(after.GetV(), before.GetV(), 1e-9);
  EXPECT_THROW(piece->GetPointOnTrack(0, 1.0), KROErrorThrow);
  KROEdgeCurve* e = CheckedTrack(*piece, 1, s[1]);
  ASSERT_NE(e, nullptr);
  KROCrvLimits lim;
  e->GetLimits(lim);
  EXPECT_NEAR(e->EvalPoint(lim.GetLowValue()).DistanceTo(e->EvalPoint(lim.GetHighValue())), 5.0, kTrackSample);
  KROPCurve* pcs[4];
  KROCrvLimits lims[4];
  int orientation = 0;
  KROFilletSurface* surface = piece->ComputeSurface(2.0, 7.0, pcs, orientation, lims);
  ASSERT_NE(surface, nullptr);
  EXPECT_NEAR(lims[0].GetLowValue(), 0.0, 1e-9);
  EXPECT_NEAR(lims[0].GetHighValue(), 5.0, 1e-9);
  // Bad limitations change nothing.
  const int count = g.f->GetNbObjects();
  EXPECT_THROW(piece->Limit(6.0, 3.0), KROErrorThrow);
  EXPECT_THROW(piece->Limit(1.0, 6.0), KROErrorThrow);
  EXPECT_THROW(piece->Limit(3.0, std::nan("")), KROErrorThrow);
  piece->GetRange(a, b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 7.0);
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

// The start moved 0.5 away from the edge on both planes: the end's section
// kept, the start's contacts where asked, the sections between moved by
// their share (half way at the middle), every contact on its support and
// the blend surface through them.
TEST_F(PieceEditTest, DeformOneEnd) {
  const KROSurParam startBefore[2] = {piece->GetPointOnTrack(0, w0), piece->GetPointOnTrack(1, w0)};
  const KROSurParam endBefore[2] = {piece->GetPointOnTrack(0, w1), piece->GetPointOnTrack(1, w1)};
  const KROMathPoint endCentre = piece->GetCentre(w1);
  const KROSurParam moved[2] = {KROSurParam(startBefore[0].GetU(), startBefore[0].GetV() + 0.5),
                                KROSurParam(startBefore[1].GetU(), startBefore[1].GetV() + 0.5)};
  const KROSurParam* start[2] = {&moved[0], &moved[1]};
  const KROSurParam* none[2] = {nullptr, nullptr};
  EXPECT_EQ(piece->Deform(start, none), 0);
  for (int k = 0; k < 2; ++k) {
    const KROSurParam a = piece->GetPointOnTrack(k, w0), b = piece->GetPointOnTrack(k, w1);
    const KROSurParam m = piece->GetPointOnTrack(k, 0.5 * (w0 + w1));
    EXPECT_NEAR(a.GetV(), moved[k].GetV(), 1e-9);
    EXPECT_NEAR(b.GetU(), endBefore[k].GetU(), 1e-9);
    EXPECT_NEAR(b.GetV(), endBefore[k].GetV(), 1e-9);
    EXPECT_NEAR(m.GetV(), 2.25, 1e-9);
  }
  EXPECT_NEAR(piece->GetCentre(w1).DistanceTo(endCentre), 0.0, 1e-9);
  // The surface's borders on the supports, its end iso still the ball's arc.
  KROPCurve* pcs[4];
  KROCrvLimits lims[4];
  int orientation = 0;
  KROFilletSurface* surface = piece->ComputeSurface(w0, w1, pcs, orientation, lims);
  for (int i = 0; i <= 4; ++i) {
    const double w = w0 + (w1 - w0) * i / 4.0;
    EXPECT_NEAR(surface->EvalPoint(w, 0.0).GetZ(), 0.0, kTrackSample);
    const KROSurParam p1 = piece->GetPointOnTrack(1, w);
    EXPECT_NEAR(surface->EvalPoint(w, 1.0).DistanceTo(s[1]->EvalPoint(p1.GetU(), p1.GetV())), 0.0, kTrackSample);
  }
  for (double v : {0.0, 0.3, 0.7, 1.0}) EXPECT_NEAR(surface->EvalPoint(w1, v).DistanceTo(endCentre), 2.0, kTrackSample);
  // The track on plane A runs from (x0, 2.5, 0) to (x1, 2, 0).
  KROEdgeCurve* e = CheckedTrack(*piece, 0, s[0]);
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->EvalPoint(w0).GetY(), 2.5, kTrackSample);
  EXPECT_NEAR(e->EvalPoint(w1).GetY(), 2.0, kTrackSample);
  // A new end off a plane's limits or not finite: nothing moves.
  const KROSurParam off(1e9, 0.0), nan(std::nan(""), 0.0);
  for (const KROSurParam* bad : {&off, &nan}) {
    const KROSurParam* end[2] = {nullptr, bad};
    EXPECT_THROW(piece->Deform(none, end), KROErrorThrow);
  }
  EXPECT_NEAR(piece->GetPointOnTrack(1, w1).GetV(), endBefore[1].GetV(), 1e-9);
  // Moving the start back restores the piece.
  const KROSurParam* back[2] = {&startBefore[0], &startBefore[1]};
  EXPECT_EQ(piece->Deform(back, none), 0);
  EXPECT_NEAR(piece->GetPointOnTrack(0, 0.5 * (w0 + w1)).GetV(), 2.0, 1e-9);
}

}  // namespace
