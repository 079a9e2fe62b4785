// Twists of the constant ball: inside an elliptic wall sharper at its ends
// than the ball, the centre's path turns back twice near each end; the
// solution is cut there and the pieces about the ends are twisted on the
// floor's side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROFilletSurface.h"
#include "KROPCurve.h"
#include "KROEllipse.h"
#include "KROTabulatedCylinder.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

// The ball's contacts where the centre turns back: on the wall where its
// radius of curvature is r, on the floor under the cusp of the centre's
// path.
constexpr double kWallX = 9.782223, kWallY = 1.037799, kFloorX = 7.020596, kFloorY = 0.134129;

class EllipticWallTest : public ::testing::TestWithParam<bool> {
 protected:
  Factory g;
};

// Floor z = 0, the wall x^2/100 + y^2/25 = 1, r = 3, traced from a start
// point (with the supports swapped too): four pieces, cut at the four
// turns; the two about (+-10, 0) name the floor, the two others none.
TEST_P(EllipticWallTest, TurnsCutThePieces) {
  const bool swapped = GetParam();
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROCurve* ellipse = g.f->CreateEllipse(10.0, 5.0, KROMathPlane(), 0.0, KRO2PI);
  KROSurface* wall = g.f->CreateTabulatedCylinder(ellipse, KROMathVector(0, 0, 1), -1.0, 10.0);
  const int ow = SideOf(wall, KROMathPoint(0, 5, 3), KROMathPoint(0, 0, 3), false);
  KROSurface* s[2] = {floor, wall};
  int o[2] = {1, ow};
  KROSurParam start[2];
  ASSERT_EQ(floor->GetParamOfPoint(KROMathPoint(0, 2, 0), start[0]), 1);
  ASSERT_EQ(wall->GetParamOfPoint(KROMathPoint(0, 5, 3), start[1]), 1);
  const int f = swapped ? 1 : 0;
  if (swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
    std::swap(start[0], start[1]);
  }
  const KROConstantFilletTool tool(3.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  connect->SetLimits(f, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
  connect->SetStartPoints({{start[0].GetU(), start[0].GetV(), start[1].GetU(), start[1].GetV()}});
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 4);
  int twisted = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(connect->IsClosed(i), 0);
    std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(i));
    double w0, w1;
    piece->GetRange(w0, w1);
    // Each end at a turn: the wall contact and, past the x axis from it
    // (the centre r inside along the wall's normal), the floor's.
    for (double w : {w0, w1}) {
      const KROSurParam pf = piece->GetPointOnTrack(f, w), pw = piece->GetPointOnTrack(1 - f, w);
      const KROMathPoint cf = floor->EvalPoint(pf.GetU(), pf.GetV()), cw = wall->EvalPoint(pw.GetU(), pw.GetV());
      EXPECT_NEAR(std::fabs(cw.GetX()), kWallX, 1e-4) << "piece " << i;
      EXPECT_NEAR(std::fabs(cw.GetY()), kWallY, 1e-4) << "piece " << i;
      EXPECT_NEAR(std::fabs(cf.GetX()), kFloorX, 1e-4) << "piece " << i;
      EXPECT_NEAR(std::fabs(cf.GetY()), kFloorY, 1e-4) << "piece " << i;
      EXPECT_EQ(cf.GetX() > 0.0, cw.GetX() > 0.0);
      EXPECT_NE(cf.GetY() > 0.0, cw.GetY() > 0.0);
    }
    const KROSurParam mid = piece->GetPointOnTrack(1 - f, 0.5 * (w0 + w1));
    const KROMathPoint m = wall->EvalPoint(mid.GetU(), mid.GetV());
    const bool aboutAnEnd = std::fabs(m.GetX()) > kWallX;
    const int answer = piece->IsTwisted(w0, w1, 0);
    EXPECT_EQ(answer, aboutAnEnd ? f + 1 : 0) << "piece " << i << " about " << m.GetX() << ", " << m.GetY();
    if (aboutAnEnd) ++twisted;
    // The blend surface of every piece, its borders on the tracks.
    KROPCurve* pcs[4];
    KROCrvLimits lims[4];
    int orientation = 0;
    KROFilletSurface* surface = piece->ComputeSurface(w0, w1, pcs, orientation, lims);
    ASSERT_NE(surface, nullptr);
    const double wm = 0.5 * (w0 + w1);
    const KROSurParam pf = piece->GetPointOnTrack(f, wm), pw = piece->GetPointOnTrack(1 - f, wm);
    EXPECT_NEAR(surface->EvalPoint(wm, f == 0 ? 0.0 : 1.0).DistanceTo(floor->EvalPoint(pf.GetU(), pf.GetV())), 0.0,
                1e-4);
    EXPECT_NEAR(surface->EvalPoint(wm, f == 0 ? 1.0 : 0.0).DistanceTo(wall->EvalPoint(pw.GetU(), pw.GetV())), 0.0,
                1e-4);
  }
  EXPECT_EQ(twisted, 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, EllipticWallTest, ::testing::Values(false, true));

}  // namespace
