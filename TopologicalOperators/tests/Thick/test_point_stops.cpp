// Thick points whose homotopy stops. Curve/surface bi-points: a fold (the
// carried curve turns tangent to the surface) leaves the point stopped, a
// stop on a border of the surface asks for its rescue, a stop at the
// curve's end reports that the curve would have to be extended; the rescue
// choice of CreateRescue; the edge curve a bi-point answers for its pairs.
// Tri-points: a sharp tri-point stopped on an open border is rescued by
// extension unless it is under computation; the side arrays the
// tri-points' CreateRescue takes; a curve/surface tri-point whose curve
// already lies on its third surface has nothing to follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KRONurbsCurve.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSharpTriPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkBiPoint.h"
#include "KROhkUniSectorPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROhkContext.h"
#include "KROhkHomRescue.h"
#include "KROhkIsoCurve.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::ImageOf;
using kro_fixtures::ParamOf;
using kro_fixtures::Signed;

namespace {

struct StopRun : kro_fixtures::ThickRun {
  using ThickRun::ThickRun;
  void Attach(KROSurface* s) {
    if (!KROOffSurAtt::Find(&context, s)) new KROOffSurAtt(&context, s);
  }
};

// A horizontal line at height 5 in the vertical plane at distance 3 from
// the z axis, normal n = (cos 100 deg, sin 100 deg, 0), meets the cylinder
// r = 5 about z at angle 100 - 53.13 deg. Carried along n by 4 it would
// leave the cylinder when it reaches distance 5 (half way): there it is
// tangent to the cylinder at angle 100 deg, a fold of the homotopy.
struct FoldCase {
  KROPlane* plane;
  KROCylinder* cylinder;
  KROEdgeCurve* curve;
  KROMathPoint start, fold;
  double startParam;

  explicit FoldCase(StopRun& run) {
    KROGeoFactory* f = run.f.Get();
    const double phi = 100.0 * KROPI / 180.0;
    const KROMathVector n(std::cos(phi), std::sin(phi), 0), d(-std::sin(phi), std::cos(phi), 0), up(0, 0, 1);
    const KROMathPoint base = KROMathPoint(0, 0, 5) + n * 3.0;
    plane = f->CreatePlane(base, d, up);
    cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
    run.Attach(plane);
    run.Attach(cylinder);
    curve = f->CreateEdgeCurve(
        f->CreatePLine(ParamOf(plane, base + d * -10.0), ParamOf(plane, base + d * 10.0), plane));
    start = base + d * -4.0;
    fold = KROMathPoint(0, 0, 5) + n * 5.0;
    KROCrvParam t;
    EXPECT_TRUE(curve->GetParamOfPoint(start, t));
    startParam = t.GetParam();
  }
  KROhkHomCrvSurBiPoint* Point(StopRun& run) const {
    KROSurface* s[2] = {plane, cylinder};
    const KROSurParam p[2] = {ParamOf(plane, start), ParamOf(cylinder, start)};
    const double targets[2] = {Signed(plane, p[0], KROMathVector(std::cos(100.0 * KROPI / 180.0),
                                                                 std::sin(100.0 * KROPI / 180.0), 0),
                                      4.0),
                               0.0};
    return new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, startParam, targets);
  }
};

// The fold stops the run half way, on no border and at no curve end:
// HomStop, the son Stop at the tangency with about 2 of its 4 left. With
// the flag 2 (border rescues, no internal rescue) nothing more is to be
// done; with 0 neither. With 1 the diagnostic says the curve is tangent
// there and the internal rescue makes a uni-normal point on the curve; the
// stop itself is no error.
TEST(CrvSurBiPointStops, AFoldLeavesThePointStopped) {
  StopRun run(kro_fixtures::Box);
  FoldCase c(run);
  ASSERT_LT(c.cylinder->EvalPoint(ParamOf(c.cylinder, c.start)).DistanceTo(c.start), 1e-9);
  int32_t diag = 0;
  for (int16_t flag : {2, 0}) {
    KROhkHomCrvSurBiPoint* point = c.Point(run);
    CapturedStreams quiet;
    const auto e = CatchError([&] { point->Run(flag); });
    quiet.End();
    EXPECT_EQ(e.key, "") << flag;
    KROhkPoint* son = point->GetResult();
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetStatus(), KROhkPoint::Stop);
    diag = point->GetDiag();
    EXPECT_NE(diag & KROhkPoint::HomStop, 0);
    EXPECT_EQ(diag & (KROhkPoint::SpecifiedLimits | KROhkPoint::SeamLimits | KROhkPoint::GoToPole), 0);
    EXPECT_EQ(point->GetIsoStop(0), 0);
    EXPECT_EQ(point->GetIsoStop(1), 0);
    EXPECT_EQ(point->GetCurveStop(-1), 0);
    EXPECT_LT(ImageOf(son).DistanceTo(c.fold), 0.05);
    EXPECT_NEAR(son->GetTargetOffset(0), 2.0, 0.01);
    EXPECT_NEAR(son->GetDoneOffset(0), 2.0, 0.01);
    EXPECT_EQ(son->GetTargetOffset(1), 0.0);
  }
  KROhkHomCrvSurBiPoint* point = c.Point(run);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(point->GetDiag(), diag);
  EXPECT_EQ(e.key, "");
  ASSERT_NE(diag & KROhkPoint::NoIntersection, 0);
  // The internal rescue goes on from the fold as a uni-normal point of the
  // plane at the stop's place on the curve, the offset left to go (2) its
  // single target; kept among the point's sons, its son Waiting with the
  // whole offset done.
  KROhkPoint* son = point->GetResult();
  ASSERT_NE(son, nullptr);
  KROhkUniNormalPoint* rescued = nullptr;
  KROhkPoint* first = point->GetFirstSon();
  while (first && first->GetPrevBrother()) first = first->GetPrevBrother();
  for (KROhkPoint* p = first; p; p = p->GetNextBrother())
    if (auto* u = dynamic_cast<KROhkUniNormalPoint*>(p)) rescued = u;
  ASSERT_NE(rescued, nullptr);
  EXPECT_EQ(rescued->GetFatherTpt(), nullptr);
  EXPECT_EQ(KROhkPoint::GetFather(rescued), point);
  ASSERT_EQ(rescued->GetNbSurfaces(), 1);
  EXPECT_EQ(rescued->GetSurface(0), c.plane);
  EXPECT_NEAR(rescued->GetSingleTarget(), son->GetTargetOffset(0), 1e-12);
  EXPECT_LT(c.plane->EvalPoint(rescued->GetSurParam(0)).DistanceTo(c.plane->EvalPoint(son->GetSurParam(0))), 1e-12);
  KROCrvParam onCurve;
  ASSERT_EQ(rescued->GetPoec(0), nullptr);
  ASSERT_NE(rescued->GetPoec(1), nullptr);
  ASSERT_TRUE(rescued->GetPoec(1)->GetParamOnCurve(c.curve, onCurve));
  KROCrvParam stop;
  ASSERT_TRUE(son->GetJoiningCrvParam(-1, 0, stop));
  EXPECT_NEAR(onCurve.GetParam(), stop.GetParam(), 1e-12);
  KROhkPoint* moved = rescued->GetResult();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetStatus(), KROhkPoint::Waiting);
  EXPECT_NEAR(moved->GetDoneOffset(0), son->GetDoneOffset(0) + son->GetTargetOffset(0), 1e-9);
}

// CreateRescue takes exactly one side: none or two is an internal error.
// A stop on a border of surface 0 without the curve's end reached has no
// rescue. A border of the cylinder, closed in u, is crossed by a seam
// rescue on the cylinder itself.
TEST(CrvSurBiPointStops, RescueChoice) {
  StopRun run(kro_fixtures::Box);
  FoldCase c(run);
  KROhkHomCrvSurBiPoint* point = c.Point(run);
  CapturedStreams quiet;
  point->Run(0);
  ASSERT_NE(point->GetResult(), nullptr);
  ASSERT_EQ(point->GetCurveStop(-1), 0);
  for (const std::vector<int16_t>& sides : {std::vector<int16_t>{0, 0}, std::vector<int16_t>{1, 2}})
    EXPECT_EQ(CatchError([&] { point->CreateRescue(sides.data()); }).key, "TopOpIntShell") << sides[0] << sides[1];
  for (int16_t side = 1; side <= 4; ++side) {
    const int16_t sides[2] = {side, 0};
    EXPECT_EQ(point->CreateRescue(sides), nullptr) << side;
  }
  const int16_t across[2] = {0, 2};
  std::unique_ptr<KROhkHomRescue> seam(point->CreateRescue(across));
  EXPECT_NE(dynamic_cast<KROhkSeamCrvSurKO*>(seam.get()), nullptr);
  // Without a homotopy there is no curve end either.
  KROhkHomCrvSurBiPoint* idle = c.Point(run);
  const int16_t first[2] = {3, 0};
  EXPECT_EQ(idle->CreateRescue(first), nullptr);
}

// The cylinder's seam line carried out by 1 meets the bottom plane moved
// down by 1 at (6, 0, -1); with the plane held to x <= 5.5 the run stops
// on that border of surface 1, its limits stored: the seam rescue across
// it is asked under a flag, not without one, and leaves the point Stop.
TEST(CrvSurBiPointStops, ABorderOfTheSurfaceAsksForItsRescue) {
  StopRun run(kro_fixtures::Cylinder);
  KROFace* bottom = run.FaceAt(2, 0.0);
  ASSERT_NE(bottom, nullptr);
  KROEdge* seam = nullptr;
  for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(cell)->GetBoundingBox(b);
    if (b.GetMax(2) - b.GetMin(2) > 9.0 && b.GetMin(0) > 4.9) seam = static_cast<KROEdge*>(cell);
  }
  ASSERT_NE(seam, nullptr);
  KROSurface* lateral = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    if (!face->GetSurface()->IsATypeOf(KROTypePlane) && seam->IsOnBorder(face)) lateral = face->GetSurface();
  ASSERT_NE(lateral, nullptr);
  KROSurface* plane = bottom->GetSurface();
  run.Attach(lateral);
  run.Attach(plane);
  const KROMathPoint at(5, 0, 0);
  KROCrvParam t;
  ASSERT_TRUE(seam->GetCurve()->GetParamOfPoint(at, t));
  KROSurLimits max, held;
  plane->GetMaxLimits(max);
  const KROSurParam lo = ParamOf(plane, KROMathPoint(-100, 0, 0)), hi = ParamOf(plane, KROMathPoint(5.5, 0, 0));
  if (std::fabs(hi.GetU() - lo.GetU()) > 1.0)
    held.SetLimits(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()), max.GetVMin(), max.GetVMax());
  else
    held.SetLimits(max.GetUMin(), max.GetUMax(), std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
  held.SetReference(plane);
  KROSurface* s[2] = {lateral, plane};
  const KROSurParam p[2] = {ParamOf(lateral, at), ParamOf(plane, at)};
  const double targets[2] = {Signed(lateral, p[0], KROMathVector(1, 0, 0), 1.0),
                             Signed(plane, p[1], KROMathVector(0, 0, -1), 1.0)};
  for (int16_t flag : {0, 2}) {
    KROhkHomCrvSurBiPoint* point =
        new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, seam->GetCurve(), t.GetParam(), targets);
    point->SetLimits(1, held);
    CapturedStreams quiet;
    const auto e = CatchError([&] { point->Run(flag); });
    quiet.End();
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(point->GetDiag() & (KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits),
              KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits);
    EXPECT_NE(point->GetIsoStop(1), 0);
    EXPECT_EQ(point->GetIsoStop(0), 0);
    EXPECT_NEAR(ImageOf(point->GetResult()).GetX(), 5.5, 1e-3);
    // The seam rescue asked under the flag (the plane is its own partner
    // with its limits stored) finds nothing across: a plane does not close.
    EXPECT_FALSE(e.raised) << flag << " " << e.key;
  }
}

// A straight curve on the plane x = 10 ending at (10, 20, 30), carried
// out by 2, would meet the plane z = 30 moved up by 2 at z = 32, past its
// end, while the plane goes on: the run stops at the curve's end and
// reports that the curve would have to be extended; with the flag, the
// curve crosses the plane there: KROTopOpIntError 21.
TEST(CrvSurBiPointStops, ACurveEndingBeforeTheSurfaceNeedsExtending) {
  StopRun run(kro_fixtures::Box);
  const KROMathPoint at(10, 20, 30);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(2, 30.0)->GetSurface()};
  for (KROSurface* q : s) run.Attach(q);
  KROGeoFactory* g = run.f.Get();
  const KROKnotVector knots(1, 0, {0.0, 1.0}, {2, 2});
  KROEdgeCurve* curve =
      g->CreateEdgeCurve(g->CreateNurbsCurve(knots, {KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30)}));
  curve = g->CreateEdgeCurveWithPCurve(
      curve, g->CreatePLine(ParamOf(s[0], KROMathPoint(10, 20, 0)), ParamOf(s[0], at), s[0]), 1,
      run.context.GetTolerance());
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  const KROSurParam p[2] = {ParamOf(s[0], at), ParamOf(s[1], at)};
  const double targets[2] = {Signed(s[0], p[0], KROMathVector(1, 0, 0), 2.0),
                             Signed(s[1], p[1], KROMathVector(0, 0, 1), 2.0)};
  for (int16_t flag : {0, 1}) {
    KROhkHomCrvSurBiPoint* point =
        new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), targets);
    CapturedStreams quiet;
    const auto e = CatchError([&] { point->Run(flag); });
    quiet.End();
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(point->GetCurveStop(-1), 2);
    EXPECT_EQ(point->GetCurveStop(0), 0);
    EXPECT_NE(quiet.err.find("\nKROhkHomCrvSurBiPoint::Run (post HomotopyCrvSur)\n"
                             "Case Of Extrapolation Of EdgeCurve necessary\n"
                             "without extrapolation of the adjacent surface\n"
                             "Extrapolation not computed on "),
              std::string::npos)
        << quiet.err;
    EXPECT_NE(quiet.err.find("\nfor  End  extremity\n"), std::string::npos) << quiet.err;
    EXPECT_EQ(e.key, flag ? "TopOpIntShellCurveExtrapolation" : "") << flag;
    if (flag) {
      EXPECT_EQ(e.number, 21);
    }
  }
}

// Only the curve/surface bi-point joins its surface 0 to an edge curve,
// for the pairs of sum -1; the plain and sharp bi-points answer no curve
// for any pair, the sides of the curve included.
TEST(CrvSurBiPointStops, JoiningCurves) {
  StopRun run(kro_fixtures::Box);
  FoldCase c(run);
  KROhkHomCrvSurBiPoint* point = c.Point(run);
  KROCrvParam t;
  for (const std::vector<int>& pair : {std::vector<int>{-1, 0}, std::vector<int>{0, -1}}) {
    EXPECT_EQ(point->GetJoiningEdgeCurve(pair[0], pair[1]), c.curve);
    ASSERT_EQ(point->GetJoiningCrvParam(pair[0], pair[1], t), 1);
    EXPECT_EQ(t.GetParam(), c.startParam);
  }
  EXPECT_EQ(point->GetJoiningEdgeCurve(0, 1), nullptr);
  EXPECT_EQ(point->GetJoiningCrvParam(0, 1, t), 0);
  KROSurface* s[2] = {c.plane, c.cylinder};
  const KROSurParam p[2] = {ParamOf(c.plane, c.start), ParamOf(c.cylinder, c.start)};
  const double targets[2] = {1.0, 1.0};
  KROhkBiPoint* plain = new KROhkBiPoint(&run.context, s, p);
  KROhkHomSharpBiPoint* sharp = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  for (KROhkBiPoint* q : {plain, static_cast<KROhkBiPoint*>(sharp)}) {
    EXPECT_EQ(q->GetJoiningEdgeCurve(-1, 0), nullptr);
    EXPECT_EQ(q->GetJoiningEdgeCurve(0, 1), nullptr);
    EXPECT_EQ(q->GetJoiningCrvParam(-1, 0, t), 0);
  }
}

// The box corner's planes x = 10, y = 20, z = 30 moved out by 1, 2, 3,
// the third plane held to x <= 10.5: the run stops on that open border
// (HomStop, SpecifiedLimits). Under the flag its extrapolation rescue
// needs the plane's offset at work to extend it; it is not, so the run
// fails with KROTopOpIntError 20, unless the point is under
// computation (Work, as the homologous tri-point of a sharp bi-point):
// then it stays stopped. Without the flag nothing is rescued.
TEST(TriPointStops, SharpStopOnAnOpenBorder) {
  StopRun run(kro_fixtures::Box);
  const KROMathPoint at(10, 20, 30);
  KROSurface* x = run.FaceAt(0, 10.0)->GetSurface();
  KROSurface* y = run.FaceAt(1, 20.0)->GetSurface();
  KROSurface* z = run.FaceAt(2, 30.0)->GetSurface();
  for (KROSurface* q : {x, y, z}) run.Attach(q);
  KROSurLimits max, held;
  z->GetMaxLimits(max);
  const KROSurParam lo = ParamOf(z, KROMathPoint(-100, 20, 30)), hi = ParamOf(z, KROMathPoint(10.5, 20, 30));
  if (std::fabs(hi.GetU() - lo.GetU()) > 1.0)
    held.SetLimits(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()), max.GetVMin(), max.GetVMax());
  else
    held.SetLimits(max.GetUMin(), max.GetUMax(), std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
  held.SetReference(z);
  KROSurface* s[3] = {x, y, z};
  const KROSurParam p[3] = {ParamOf(x, at), ParamOf(y, at), ParamOf(z, at)};
  const double targets[3] = {Signed(x, p[0], KROMathVector(1, 0, 0), 1.0), Signed(y, p[1], KROMathVector(0, 1, 0), 2.0),
                             Signed(z, p[2], KROMathVector(0, 0, 1), 3.0)};
  struct Case {
    int32_t status;
    int16_t flag;
    const char* key;
  };
  // The extrapolation rescue: the stopped surface's rep for the offset
  // reached is not at work, so the extension it needs is error 20.
  for (const Case& c : {Case{KROhkPoint::Initial, 1, "TopOpIntShellSurfaceExtrapolation"}, Case{KROhkPoint::Work, 1, ""},
                        Case{KROhkPoint::Initial, 0, ""}}) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " flag " << c.flag);
    KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
    point->SetStatus(c.status);
    point->SetLimits(2, held);
    CapturedStreams quiet;
    const auto e = CatchError([&] { point->Run(c.flag); });
    EXPECT_EQ(e.key, c.key);
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(point->GetDiag() & (KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits),
              KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits);
    EXPECT_LT(ImageOf(point->GetResult()).DistanceTo(KROMathPoint(10.5, 21, 31.5)), 1e-6);
    const int32_t bits = point->GetIsoStop(2);
    ASSERT_NE(bits, 0);
    EXPECT_EQ(point->GetIsoStop(0), 0);
    EXPECT_EQ(point->GetIsoStop(1), 0);
    int16_t side = 1;
    while (!(bits & (1 << (side - 1)))) ++side;
    const int16_t sides[3] = {0, 0, side};
    if (c.status == KROhkPoint::Work) {
      EXPECT_EQ(point->CreateRescue(sides), nullptr);
    } else {
      EXPECT_EQ(CatchError([&] { delete point->CreateRescue(sides); }).key, "TopOpIntShellSurfaceExtrapolation");
    }
    for (const std::vector<int16_t>& bad : {std::vector<int16_t>{0, 0, 0}, std::vector<int16_t>{1, 0, side}})
      EXPECT_EQ(CatchError([&] { point->CreateRescue(bad.data()); }).key, "TopOpIntShell");
  }
}

// A curve/surface tri-point takes borders of the curve's surfaces (0, 1)
// or of surface 2, never both and never none; a border of the curve's
// surfaces has no rescue unless the run reached the curve's end.
TEST(TriPointStops, CurveSurfaceRescueSides) {
  StopRun run(kro_fixtures::Box);
  const KROMathPoint at(10, 20, 30);
  KROSurface* s[3] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface(),
                      run.FaceAt(2, 30.0)->GetSurface()};
  for (KROSurface* q : s) run.Attach(q);
  KROEdgeCurve* curve = nullptr;
  for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(cell)->GetBoundingBox(b);
    if (b.GetMin(0) > 9.9 && b.GetMin(1) > 19.9 && b.GetMax(2) - b.GetMin(2) > 29.0)
      curve = static_cast<KROEdge*>(cell)->GetCurve();
  }
  ASSERT_NE(curve, nullptr);
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  const KROSurParam p[3] = {ParamOf(s[0], at), ParamOf(s[1], at), ParamOf(s[2], at)};
  const int16_t signs[2] = {1, 1};
  KROCrvSurTriPoint* point =
      new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), 1.0, signs, 1.0);
  CapturedStreams quiet;
  for (const std::vector<int16_t>& sides : {std::vector<int16_t>{1, 0, 0}, std::vector<int16_t>{0, 4, 0},
                                            std::vector<int16_t>{2, 3, 0}})
    EXPECT_EQ(point->CreateRescue(sides.data()), nullptr) << sides[0] << sides[1];
  for (const std::vector<int16_t>& sides : {std::vector<int16_t>{0, 0, 0}, std::vector<int16_t>{1, 0, 2},
                                            std::vector<int16_t>{0, 5, 0}})
    EXPECT_EQ(CatchError([&] { point->CreateRescue(sides.data()); }).key, "TopOpIntShell")
        << sides[0] << sides[1] << sides[2];
}

// A sharp bi-point on the cylinder's bottom rim at (0, 5, 0), its lateral
// surface and the bottom cap moved out by 1: the homologous tri-point
// would take the lateral surface below its bottom border (an open border
// of v), where it stops at once. That tri-point is under computation
// (Work): its stop is left as it is, no rescue; the bi-point's own result
// stays the Work copy and no bi-point comes back from the tri-point.
TEST(TriPointStops, SharpBiPointStoppedOnAnOpenBorder) {
  StopRun run(kro_fixtures::Cylinder);
  KROSurface* cap = run.FaceAt(2, 0.0)->GetSurface();
  KROSurface* lateral = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    if (!face->GetSurface()->IsATypeOf(KROTypePlane)) lateral = face->GetSurface();
  ASSERT_NE(lateral, nullptr);
  run.Attach(lateral);
  run.Attach(cap);
  const KROMathPoint rim(0, 5, 0);
  KROSurface* s[2] = {lateral, cap};
  const KROSurParam p[2] = {ParamOf(lateral, rim), ParamOf(cap, rim)};
  const double targets[2] = {Signed(lateral, p[0], KROMathVector(0, 1, 0), 1.0),
                             Signed(cap, p[1], KROMathVector(0, 0, -1), 1.0)};
  KROhkHomSharpBiPoint* point = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  point->SetStatus(KROhkPoint::Initial);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "");
  KROSharpTriPoint* tri = point->GetHomologousTriPoint();
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->GetStatus(), KROhkPoint::Work);
  ASSERT_NE(tri->GetResult(), nullptr);
  EXPECT_EQ(tri->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_NE(tri->GetDiag() & KROhkPoint::HomStop, 0);
  EXPECT_NE(tri->GetIsoStop(0), 0);
  EXPECT_EQ(tri->GetIsoStop(1), 0);
  EXPECT_EQ(tri->GetIsoStop(2), 0);
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Work);
  EXPECT_EQ(dynamic_cast<KROhkHomSharpBiPoint*>(point->GetResult())->GetHomologousTriPoint(), nullptr);
  // The same tri-point made outside a computation asks for the extension.
  KROSurface* three[3] = {lateral, cap, tri->GetSurface(2)};
  const KROSurParam q[3] = {tri->GetSurParam(0), tri->GetSurParam(1), tri->GetSurParam(2)};
  const double t3[3] = {targets[0], targets[1], 0.0};
  KROSharpTriPoint* alone = new KROSharpTriPoint(&run.context, nullptr, nullptr, three, q, t3);
  alone->SetStatus(KROhkPoint::Initial);
  CapturedStreams quiet2;
  EXPECT_EQ(CatchError([&] { alone->Run(1); }).key, "TopOpIntShellSurfaceExtrapolation");
}

// A curve/surface tri-point whose edge curve already lies on surface 2 (a
// pcurve there: the box edge x = 10, y = 20 and the plane x + y = 30) has
// nothing to follow: with targets, a Stop copy and no homotopy; without,
// a Final copy, or Waiting when an offset was already done.
TEST(TriPointStops, CurveAlreadyOnTheSurface) {
  StopRun run(kro_fixtures::Box);
  KROGeoFactory* g = run.f.Get();
  const KROMathPoint low(10, 20, 0), at(10, 20, 15), high(10, 20, 30);
  KROSurface* slant = g->CreatePlane(at, KROMathVector(1, 1, 0));
  KROSurface* s[3] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface(), slant};
  for (KROSurface* q : s) run.Attach(q);
  const KROKnotVector knots(1, 0, {0.0, 1.0}, {2, 2});
  KROEdgeCurve* curve = g->CreateEdgeCurve(g->CreateNurbsCurve(knots, {low, high}));
  for (KROSurface* q : s)
    curve = g->CreateEdgeCurveWithPCurve(curve, g->CreatePLine(ParamOf(q, low), ParamOf(q, high), q), 1,
                                         run.context.GetTolerance());
  ASSERT_NE(curve->GetPCurveOn(slant), nullptr);
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  const KROSurParam p[3] = {ParamOf(s[0], at), ParamOf(s[1], at), ParamOf(s[2], at)};
  const int16_t signs[2] = {1, 1};
  const double someDone[3] = {0.0, 0.0, 1.0};
  struct Case {
    double offset;
    const double* done;
    int32_t status;
  };
  for (const Case& c : {Case{1.0, nullptr, KROhkPoint::Stop}, Case{0.0, nullptr, KROhkPoint::Final},
                        Case{0.0, someDone, KROhkPoint::Waiting}}) {
    KROCrvSurTriPoint* point =
        new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), c.offset, signs, c.offset,
                              c.done);
    CapturedStreams quiet;
    const auto e = CatchError([&] { point->Run(1); });
    quiet.End();
    EXPECT_EQ(e.key, "") << c.status;
    EXPECT_EQ(point->GetHomotopy(), nullptr);
    EXPECT_EQ(point->GetDiag(), 0);
    auto* son = dynamic_cast<KROCrvSurTriPoint*>(point->GetResult());
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetStatus(), c.status);
    EXPECT_EQ(son->GetFatherTpt(), point);
    EXPECT_EQ(son->GetCurveParam(), t.GetParam());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(son->GetTargetOffset(i), c.offset) << i;
      EXPECT_EQ(son->GetDoneOffset(i), c.done ? c.done[i] : 0.0) << i;
      EXPECT_LT(son->GetSurface(i)->EvalPoint(son->GetSurParam(i)).DistanceTo(at), 1e-9) << i;
    }
  }
}

// The internal rescue of a curve/surface tri-point whose two curve
// surfaces are tangent along the curve (the cylinder r = 5 and the plane
// x = 5 touching it along the line x = 5, y = 0), the third one (the plane
// z = 10) sharp: the last surface takes no part and the tangent pair goes
// on as one uni-normal point of the two surfaces at the result's place on
// the curve, the second with the sign of the two normals (the plane's
// normal along the cylinder's, +1, or against it, -1, its offset then
// negative), single target the first surface's; its son Waiting at the
// common offset point (6, 0, 5), no sharp bi-point made.
TEST(TriPointStops, InternalRescueOfTwoTangentCurveSurfaces) {
  for (const int16_t sign : {1, -1}) {
    SCOPED_TRACE(sign);
    StopRun run(kro_fixtures::Box);
    KROGeoFactory* f = run.f.Get();
    KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
    const KROMathVector y(0, 1, 0), z(0, 0, 1);
    KROSurface* tangent = sign > 0 ? f->CreatePlane(KROMathPoint(5, 0, 0), y, z) : f->CreatePlane(KROMathPoint(5, 0, 0), z, y);
    KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, 10), KROMathVector(1, 0, 0), y);
    for (KROSurface* q : {cylinder, tangent, top}) run.Attach(q);
    const KROMathPoint at(5, 0, 5);
    KROEdgeCurve* curve = f->CreateEdgeCurve(f->CreatePLine(ParamOf(tangent, KROMathPoint(5, 0, 0)),
                                                            ParamOf(tangent, KROMathPoint(5, 0, 10)), tangent));
    KROCrvParam t;
    ASSERT_TRUE(curve->GetParamOfPoint(at, t));
    KROSurface* s[3] = {cylinder, tangent, top};
    const KROSurParam p[3] = {ParamOf(cylinder, at), ParamOf(tangent, at), ParamOf(top, at)};
    ASSERT_NEAR(Signed(tangent, p[1], KROMathVector(1, 0, 0), 1.0), sign, 1e-12);
    const int16_t signs[2] = {1, sign};
    KROCrvSurTriPoint* father = new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), 1.0, signs, 1.0);
    KROCrvSurTriPoint* result = new KROCrvSurTriPoint(&run.context, father, nullptr, s, p, curve, t.GetParam(), 1.0, signs, 1.0);
    result->SetStatus(KROhkPoint::Stop);
    father->SetResult(result);
    ASSERT_EQ(result->GetTargetOffset(1), sign);
    KROhkHomIntKO rescue(result);
    CapturedStreams quiet;
    const auto e = CatchError([&] { rescue.RunRescue(); });
    quiet.End();
    EXPECT_EQ(e.key, "") << quiet.out << quiet.err;
    EXPECT_EQ(result->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(rescue.GetNbSharpBiPoints(), 0);
    ASSERT_EQ(rescue.GetUniNormalPoints().size(), 1u);
    auto* point = dynamic_cast<KROhkUniNormalPoint*>(rescue.GetUniNormalPoints()[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetFatherTpt(), nullptr);
    EXPECT_EQ(KROhkPoint::GetFather(point), father);
    ASSERT_EQ(point->GetNbSurfaces(), 2);
    EXPECT_EQ(point->GetSurface(0), cylinder);
    EXPECT_EQ(point->GetSurface(1), tangent);
    EXPECT_EQ(point->GetSign(0), 1);
    EXPECT_EQ(point->GetSign(1), sign);
    EXPECT_DOUBLE_EQ(point->GetSingleTarget(), 1.0);
    // The point on the curve, between the two surfaces, at the result's
    // place.
    KROCrvParam onCurve;
    ASSERT_NE(point->GetPoec(1), nullptr);
    ASSERT_TRUE(point->GetPoec(1)->GetParamOnCurve(curve, onCurve));
    EXPECT_NEAR(onCurve.GetParam(), t.GetParam(), 1e-12);
    KROhkPoint* moved = point->GetResult();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetStatus(), KROhkPoint::Waiting);
    EXPECT_NEAR(moved->GetDoneOffset(0), 1.0, 1e-12);
    EXPECT_NEAR(moved->GetDoneOffset(1), sign, 1e-12);
    EXPECT_LT(ImageOf(moved).DistanceTo(KROMathPoint(6, 0, 5)), 1e-9);
  }
}

// A sharp tri-point of the cylinder r = 5 about z (offset 1 outwards), the
// plane z = 5 (1 down) and the plane Q through the cylinder's point at
// 10 deg there with normal (0, 1, 1)/sqrt 2 (moved by d so that the image
// has y = -1.5),
// the cylinder held to the half turn [0, pi R] of its start: the run stops
// on the cylinder's seam (u = 0). The seam rescue takes the cylinder
// across its seam (u = 2 pi R, the border iso of u = 0 and 2 pi R its
// closure curve, with the offset 1 for the edge stage) and runs:
// - the sharp tri-point across, to the image (sqrt(36 - 2.25), -1.5, 4);
// - the curve/surface tri-points of the seam line, carried out to x = 6,
//   with the plane z = 5, at (6, 0, 4), and with Q, at (6, 0, 2.5).
TEST(TriPointStops, SeamRescueOfASharpTriPoint) {
  StopRun run(kro_fixtures::Box);
  KROGeoFactory* f = run.f.Get();
  const double a = 10.0 * KROPI / 180.0;
  const KROMathPoint start(5 * std::cos(a), 5 * std::sin(a), 5);
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROMathVector n(0, 1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0));
  KROSurface* q = f->CreatePlane(start, KROMathVector(1, 0, 0), KROMathVector(0, 1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)));
  for (KROSurface* x : {cylinder, top, q}) run.Attach(x);
  // n . (X - start) = d with X = (., -1.5, 4).
  const double d = (-1.5 - start.GetY() - 1.0) / std::sqrt(2.0);
  KROSurface* s[3] = {cylinder, top, q};
  const KROSurParam p[3] = {ParamOf(cylinder, start), ParamOf(top, start), ParamOf(q, start)};
  const double targets[3] = {Signed(cylinder, p[0], KROMathVector(std::cos(a), std::sin(a), 0), 1.0),
                             Signed(top, p[1], KROMathVector(0, 0, 1), -1.0), Signed(q, p[2], n, d)};
  KROSurLimits own, max, held;
  cylinder->GetLimits(own);
  cylinder->GetMaxLimits(max);
  held.SetLimits(own.GetUMin(), 0.5 * (own.GetUMin() + own.GetUMax()), max.GetVMin(), max.GetVMax());
  held.SetReference(cylinder);
  KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
  point->SetLimits(0, held);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "") << quiet.out << quiet.err;
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_NE(point->GetIsoStop(0) & 1, 0);
  EXPECT_NEAR(point->GetResult()->GetSurParam(0).GetU(), own.GetUMin(), 1e-9);
  // The seam's border iso, one curve for both borders, offset by 1.
  const KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, cylinder);
  ASSERT_NE(att, nullptr);
  KROhkIsoCurve* seam = att->GetIsoCurve(0, 0.0, 0);
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(att->GetIsoCurve(1, 0.0, 0), seam);
  EXPECT_NE(seam->GetOffsetEdgeCurve(targets[0], cylinder), nullptr);
  int across = 0, onSeam = 0;
  // The sons, the detached ones too.
  std::vector<KROhkPoint*> sons;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el))
    if (KROhkPoint* x = KROhkPoint::Cast(el))
      if (KROhkPoint::GetFather(x) == point) sons.push_back(x);
  for (KROhkPoint* son : sons) {
    if (son == point->GetResult() || !son->GetResult()) continue;
    KROhkPoint* r = son->GetResult();
    const int32_t status = r->GetStatus();
    if (auto* tri = dynamic_cast<KROSharpTriPoint*>(son)) {
      ++across;
      EXPECT_NEAR(tri->GetSurParam(0).GetU(), own.GetUMax(), 1e-9);
      EXPECT_TRUE(status == KROhkPoint::Waiting || status == KROhkPoint::Final) << status;
      EXPECT_LT(ImageOf(r).DistanceTo(KROMathPoint(std::sqrt(36.0 - 2.25), -1.5, 4)), 1e-6);
    } else if (auto* crv = dynamic_cast<KROCrvSurTriPoint*>(son)) {
      ++onSeam;
      EXPECT_EQ(crv->GetEdgeCurve(), seam->GetEdgeCurve());
      EXPECT_EQ(KROhkPoint::GetFather(crv), point);
      EXPECT_TRUE(status == KROhkPoint::Waiting || status == KROhkPoint::Final) << status;
      const KROMathPoint expected(6, 0, crv->GetSurface(2) == top ? 4.0 : 2.5);
      EXPECT_LT(ImageOf(r).DistanceTo(expected), 1e-6);
    }
  }
  EXPECT_EQ(across, 1);
  EXPECT_EQ(onSeam, 2);
}

// The same tri-point with the cylinder held to [4 deg, 180 deg] (its stored
// limit inside the surface): the run stops on the line u = 4 deg R, and
// the seam rescue keeps the parameter there (nothing to cross), the line
// of constant u through it the closure curve (recorded, with the offset 1):
// the tri-point again at the stop (free of the held limits, it goes on
// and, through the seam, reaches the image), and the line's curve/surface
// tri-points, the line carried out to radius 6 at 4 deg, with the plane
// z = 5 at height 4 and with Q at height 2.5 - 6 sin 4 deg.
TEST(TriPointStops, SeamRescueOfAStopInsideTheSurface) {
  StopRun run(kro_fixtures::Box);
  KROGeoFactory* f = run.f.Get();
  const double a = 10.0 * KROPI / 180.0, b = 4.0 * KROPI / 180.0;
  const KROMathPoint start(5 * std::cos(a), 5 * std::sin(a), 5);
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROMathVector n(0, 1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0));
  KROSurface* q = f->CreatePlane(start, KROMathVector(1, 0, 0), KROMathVector(0, 1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)));
  for (KROSurface* x : {cylinder, top, q}) run.Attach(x);
  const double d = (-1.5 - start.GetY() - 1.0) / std::sqrt(2.0);
  KROSurface* s[3] = {cylinder, top, q};
  const KROSurParam p[3] = {ParamOf(cylinder, start), ParamOf(top, start), ParamOf(q, start)};
  const double targets[3] = {Signed(cylinder, p[0], KROMathVector(std::cos(a), std::sin(a), 0), 1.0),
                             Signed(top, p[1], KROMathVector(0, 0, 1), -1.0), Signed(q, p[2], n, d)};
  KROSurLimits own, max, held;
  cylinder->GetLimits(own);
  cylinder->GetMaxLimits(max);
  const double u = ParamOf(cylinder, KROMathPoint(5 * std::cos(b), 5 * std::sin(b), 5)).GetU();
  held.SetLimits(u, 0.5 * (own.GetUMin() + own.GetUMax()), max.GetVMin(), max.GetVMax());
  held.SetReference(cylinder);
  KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
  point->SetLimits(0, held);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "") << quiet.out << quiet.err;
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_NE(point->GetIsoStop(0) & 1, 0);
  EXPECT_NEAR(point->GetResult()->GetSurParam(0).GetU(), u, 1e-9);
  const KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, cylinder);
  ASSERT_NE(att, nullptr);
  KROhkIsoCurve* line = att->GetIsoCurve(4, u, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->GetOffsetEdgeCurve(targets[0], cylinder), nullptr);
  int again = 0, onLine = 0, atImage = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkPoint* son = KROhkPoint::Cast(el);
    if (son && son->GetNbSurfaces() == 3 && son->GetSurface(1) == top && son->GetSurface(2) == q &&
        (son->GetStatus() == KROhkPoint::Waiting || son->GetStatus() == KROhkPoint::Final) &&
        ImageOf(son).DistanceTo(KROMathPoint(std::sqrt(36.0 - 2.25), -1.5, 4)) < 1e-6)
      ++atImage;
    if (!son || KROhkPoint::GetFather(son) != point || son == point->GetResult() || !son->GetResult()) continue;
    if (dynamic_cast<KROSharpTriPoint*>(son)) {
      ++again;
      EXPECT_NEAR(son->GetSurParam(0).GetU(), u, 1e-9);
    } else if (auto* crv = dynamic_cast<KROCrvSurTriPoint*>(son)) {
      ++onLine;
      EXPECT_EQ(crv->GetEdgeCurve(), line->GetEdgeCurve());
      KROhkPoint* r = son->GetResult();
      EXPECT_TRUE(r->GetStatus() == KROhkPoint::Waiting || r->GetStatus() == KROhkPoint::Final) << r->GetStatus();
      const KROMathPoint expected(6 * std::cos(b), 6 * std::sin(b),
                                  crv->GetSurface(2) == top ? 4.0 : 2.5 - 6 * std::sin(b));
      EXPECT_LT(ImageOf(r).DistanceTo(expected), 1e-6);
    }
  }
  EXPECT_EQ(again, 1);
  EXPECT_EQ(onLine, 2);
  EXPECT_GE(atImage, 1);
}

// A curve/surface bi-point: the line through the cylinder's point at
// 10 deg on the plane z = 5, along (1, -1, 0)/sqrt 2, carried up by 1,
// against the cylinder r = 5 about z moved out by 1, the cylinder held to
// the half turn [0, pi R] of its start. The point runs along the line
// towards y < 0 and stops on the cylinder's seam (u = 0); the seam rescue
// takes the cylinder across (u = 2 pi R) and runs a bi-point there on the
// same line (it does not end at the seam), which reaches the image: the
// line's point at distance 6 from the axis, at height 6.
TEST(CrvSurBiPointStops, SeamRescueAcrossTheCylinder) {
  StopRun run(kro_fixtures::Box);
  KROGeoFactory* f = run.f.Get();
  const double a = 10.0 * KROPI / 180.0;
  const KROMathPoint start(5 * std::cos(a), 5 * std::sin(a), 5);
  const KROMathVector along(1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0), 0);
  KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  run.Attach(plane);
  run.Attach(cylinder);
  KROEdgeCurve* curve = f->CreateEdgeCurve(
      f->CreatePLine(ParamOf(plane, start + along * -5.0), ParamOf(plane, start + along * 10.0), plane));
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(start, t));
  // The line's point at distance 6 from the axis: s^2 + 2 c s + 25 - 36 = 0.
  const double c = (start.GetX() - start.GetY()) / std::sqrt(2.0);
  const KROMathPoint image = start + along * (-c + std::sqrt(c * c + 11.0)) + KROMathVector(0, 0, 1);
  ASSERT_LT(image.GetY(), 0.0);
  KROSurLimits own, max, held;
  cylinder->GetLimits(own);
  cylinder->GetMaxLimits(max);
  held.SetLimits(own.GetUMin(), 0.5 * (own.GetUMin() + own.GetUMax()), max.GetVMin(), max.GetVMax());
  held.SetReference(cylinder);
  KROSurface* s[2] = {plane, cylinder};
  const KROSurParam p[2] = {ParamOf(plane, start), ParamOf(cylinder, start)};
  const double targets[2] = {Signed(plane, p[0], KROMathVector(0, 0, 1), 1.0),
                             Signed(cylinder, p[1], KROMathVector(std::cos(a), std::sin(a), 0), 1.0)};
  KROhkHomCrvSurBiPoint* point =
      new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), targets);
  point->SetLimits(1, held);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "") << quiet.out << quiet.err;
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_NE(point->GetIsoStop(1), 0);
  EXPECT_NEAR(point->GetResult()->GetSurParam(1).GetU(), own.GetUMin(), 1e-9);
  std::vector<KROhkHomCrvSurBiPoint*> across;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el))
    if (auto* b = dynamic_cast<KROhkHomCrvSurBiPoint*>(KROhkPoint::Cast(el)))
      if (KROhkPoint::GetFather(b) == point && b != point->GetResult()) across.push_back(b);
  ASSERT_EQ(across.size(), 1u);
  EXPECT_EQ(across[0]->GetEdgeCurve(), curve);
  EXPECT_NEAR(across[0]->GetSurParam(1).GetU(), own.GetUMax(), 1e-9);
  KROhkPoint* r = across[0]->GetResult();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetStatus(), KROhkPoint::Waiting);
  EXPECT_LT(ImageOf(r).DistanceTo(image), 1e-6);
}

// The seam rescue of a curve/surface tri-point stopped at the end of its
// curve on the cylinder's seam (the circle z = 5 of the cylinder r = 5 and
// the plane z = 5, the third surface the plane y = 3): a closed curve (the
// whole circle) goes on across the seam as itself from its other end; an
// open one (the half circle ending on the seam) cannot: the report on the
// error output and KROTopOpIntError 21.
TEST(TriPointStops, SeamRescueOfACurveEndingOnTheSeam) {
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    StopRun run(kro_fixtures::Box);
    KROGeoFactory* f = run.f.Get();
    KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
    KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROSurface* third = f->CreatePlane(KROMathPoint(0, 3, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    for (KROSurface* x : {cylinder, plane, third}) run.Attach(x);
    KROSurLimits own;
    cylinder->GetLimits(own);
    const double from = closed ? own.GetUMin() : 0.5 * (own.GetUMin() + own.GetUMax());
    KROEdgeCurve* curve = f->CreateEdgeCurve(
        f->CreatePLine(KROSurParam(from, 5.0), KROSurParam(own.GetUMax(), 5.0), cylinder));
    KROCrvLimits limits;
    curve->GetLimits(limits);
    const KROMathPoint at(5, 0, 5);
    ASSERT_LT(curve->EvalPoint(KROCrvParam(limits.GetHighValue(), curve)).DistanceTo(at), 1e-9);
    KROSurface* s[3] = {cylinder, plane, third};
    const KROSurParam p[3] = {KROSurParam(own.GetUMax(), 5.0, cylinder), ParamOf(plane, at), ParamOf(third, at)};
    const int16_t signs[2] = {1, 1};
    KROCrvSurTriPoint* father =
        new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, limits.GetHighValue(), 1.0, signs, 1.0);
    KROCrvSurTriPoint* result =
        new KROCrvSurTriPoint(&run.context, father, nullptr, s, p, curve, limits.GetHighValue(), 1.0, signs, 1.0);
    result->SetStatus(KROhkPoint::Stop);
    father->SetResult(result);
    const int16_t borders[3] = {KROhkHomRescue::UMax, 0, 0};
    KROEdgeCurve* const closures[3] = {nullptr, nullptr, nullptr};
    KROSurface* const partners[3] = {cylinder, nullptr, nullptr};
    const int16_t sides[3] = {1, 0, 0};
    CapturedStreams quiet;
    std::unique_ptr<KROhkSeamCrvSurKO> rescue;
    const auto e = CatchError([&] { rescue.reset(new KROhkSeamCrvSurKO(result, borders, closures, partners, sides)); });
    quiet.End();
    if (closed) {
      EXPECT_EQ(e.key, "") << quiet.err;
      ASSERT_NE(rescue, nullptr);
      EXPECT_EQ(rescue->GetContinuation(), curve);
      EXPECT_NEAR(rescue->GetContinuationParam().GetParam(), limits.GetLowValue(), 1e-12);
      EXPECT_TRUE(rescue->IsAtCurveEnd());
      // The cylinder across its seam, at its low border.
      EXPECT_NEAR(rescue->GetAcross(0).GetU(), own.GetUMin(), 1e-9);
      EXPECT_NEAR(rescue->GetAcross(0).GetV(), 5.0, 1e-9);
    } else {
      EXPECT_EQ(e.number, 21);
      EXPECT_EQ(e.key, "TopOpIntShellCurveExtrapolation");
      EXPECT_NE(quiet.err.find("EdgeCurve can not cross the close limit of an adjacent surface\n"
                               "Similar EdgeCurve Creation is necessary\n"),
                std::string::npos)
          << quiet.err;
      EXPECT_NE(quiet.err.find(" End  extremity"), std::string::npos) << quiet.err;
    }
  }
}

// A curve/surface bi-point on the circle z = 5 of the cylinder r = 5 (one
// closed curve from the seam round to it), started where the circle meets
// the plane Q: y = -5 sin 20 deg, the cylinder moved out by 1 and Q moved
// along +y to y = 6 sin 10 deg: the point runs round the circle up to the
// curve's end on the seam and stops there. The seam rescue goes on from
// the curve's other end with the cylinder across its seam: the bi-point
// there reaches the image (sqrt(36 - y^2), y, 5), y = 6 sin 10 deg; the
// cylinder itself stopped, so the seam line's tri-point with Q and a
// uni-normal point of the cylinder and its partner across are made too.
TEST(CrvSurBiPointStops, SeamRescueOfACurveRoundTheCylinder) {
  StopRun run(kro_fixtures::Box);
  KROGeoFactory* f = run.f.Get();
  const double a = -20.0 * KROPI / 180.0, b = 10.0 * KROPI / 180.0;
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  const KROMathPoint start(5 * std::cos(a), 5 * std::sin(a), 5);
  KROSurface* q = f->CreatePlane(start, KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  run.Attach(cylinder);
  run.Attach(q);
  KROSurLimits own;
  cylinder->GetLimits(own);
  // The circle itself is the reference: the curve ends where it closes.
  KROCurve* parts[2] = {f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 5), KROMathDirection(1, 0, 0),
                                                    KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1)),
                                        5.0, 0.0, 2.0 * KROPI),
                        f->CreatePLine(KROSurParam(own.GetUMin(), 5.0), KROSurParam(own.GetUMax(), 5.0), cylinder)};
  KROEdgeCurve* curve = f->CreateMergedCurve(2, parts, nullptr, 0.0);
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(start, t));
  const double y = 6 * std::sin(b);
  KROSurface* s[2] = {cylinder, q};
  KROSurParam p[2] = {ParamOf(cylinder, start), ParamOf(q, start)};
  // On the seam's high side.
  if (p[0].GetU() < 0.5 * (own.GetUMin() + own.GetUMax())) p[0].SetU(p[0].GetU() + (own.GetUMax() - own.GetUMin()));
  const double targets[2] = {Signed(cylinder, p[0], KROMathVector(std::cos(a), std::sin(a), 0), 1.0),
                             Signed(q, p[1], KROMathVector(0, 1, 0), y - start.GetY())};
  KROhkHomCrvSurBiPoint* point =
      new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), targets);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "") << quiet.out << quiet.err;
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_EQ(point->GetCurveStop(-1), 2);
  KROCrvLimits limits;
  curve->GetLimits(limits);
  int across = 0, uniNormal = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkPoint* son = KROhkPoint::Cast(el);
    if (!son || KROhkPoint::GetFather(son) != point || son == point->GetResult()) continue;
    if (auto* bi = dynamic_cast<KROhkHomCrvSurBiPoint*>(son)) {
      ++across;
      EXPECT_EQ(bi->GetEdgeCurve(), curve);
      EXPECT_NEAR(bi->GetCrvParam().GetParam(), limits.GetLowValue(), 1e-9);
      EXPECT_NEAR(bi->GetSurParam(0).GetU(), own.GetUMin(), 1e-9);
      ASSERT_NE(bi->GetResult(), nullptr);
      EXPECT_EQ(bi->GetResult()->GetStatus(), KROhkPoint::Waiting);
      EXPECT_LT(ImageOf(bi->GetResult()).DistanceTo(KROMathPoint(std::sqrt(36 - y * y), y, 5)), 1e-6);
    } else if (auto* u = dynamic_cast<KROhkUniNormalPoint*>(son)) {
      ++uniNormal;
      ASSERT_EQ(u->GetNbSurfaces(), 2);
      EXPECT_EQ(u->GetSurface(0), cylinder);
      EXPECT_EQ(u->GetSurface(1), cylinder);
      EXPECT_NEAR(u->GetSurParam(1).GetU(), own.GetUMin(), 1e-9);
    }
  }
  EXPECT_EQ(across, 1);
  EXPECT_EQ(uniNormal, 1);
}

}  // namespace
