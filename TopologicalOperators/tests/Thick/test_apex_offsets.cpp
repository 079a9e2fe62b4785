// Apex points whose faces do not all move by one offset, and the catch-ups
// that cannot finish yet. The cone of base radius 5 and height 10
// (half-angle atan 1/2) with one half offset by d and the other by 2d:
// each half's image is the apex of its own offset cone, on the axis at
// d_i sqrt 5 from the apex, where the multi-normal point sends each face,
// upright and turned, outwards and inwards. Inwards, the catch-up points
// on the offset generatrices stop at once at their ends (the rescues).
// Outwards on a surface of revolution that is not a cone, the kernel's
// offset carries the meridian's normal beyond the apex and holds the image.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCone.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomotp.h"
#include "KROhkMultiNormalPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROSharpTriPoint.h"
#include "KROCrvLimits.h"
#include "KROLine.h"
#include "KROOffsetSurface.h"
#include "KRORevolutionSurface.h"
#include "KROMathConstants.h"
#include "KROSurParam.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

const double kSqrt5 = std::sqrt(5.0);

// The cone r = 5, h = 10 from `base` along `axis`, every face offset by d,
// the offset-surface stage made and the apex's initial multi-normal point
// built (not run).
struct ConeRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  KROhkHomotp homotopy;
  KROhkMultiNormalPoint* apex = nullptr;
  ConeRun(const KROMathPoint& base, const KROMathVector& axis, double d)
      : body(kro_test::BuildCone(f, base, base + axis.Normalized() * 10.0, 5.0).body), context(body, 1, &debug),
        driver(&context, body->GetDomain(1)), homotopy(&driver, body->GetDomain(1), nullptr) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    homotopy.Init();
    homotopy.SetInitialThkPoints();
    KROhkChainMaster* chain = context.GetChain(KROhkContext::Tp);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (KROhkMultiNormalPoint* p = KROhkMultiNormalPoint::Cast(e))
        if (p->GetStatus() == KROhkPoint::Initial) apex = apex ? nullptr : p;
  }
};

struct ConeCase {
  KROMathPoint base;
  KROMathVector axis;
  double d;
};

void PrintTo(const ConeCase& c, std::ostream* os) {
  *os << "axis (" << c.axis.GetX() << ", " << c.axis.GetY() << ", " << c.axis.GetZ() << ") d " << c.d;
}
std::string CaseName(const ::testing::TestParamInfo<ConeCase>& info) {
  return std::string(info.param.axis.GetX() == 0.0 ? "Upright" : "Turned") + (info.param.d > 0.0 ? "Out" : "In");
}

class TwoOffsetsAtTheApex : public ::testing::TestWithParam<ConeCase> {};

// The apex point with its second face already moved by its offset once (a
// total of 2d there, d on the first face). Outwards (d > 0) the catch-ups
// are made in Run on the base cone, each face's foot 2 d_i beyond the apex
// on its generatrix; inwards they are made once the son is put on the
// offset cones, each foot 2 |d_i| before the apex. Either way each face of
// the Final son stands at its own offset cone's apex, 10 + d_i sqrt 5 along
// the axis: 12.2360680 and 14.4721360 for d = 1, 7.7639320 and 5.5278640
// for d = -1. The generatrices between the halves get no catch-up poec.
TEST_P(TwoOffsetsAtTheApex, EachFaceGoesToItsOwnOffsetApex) {
  const ConeCase c = GetParam();
  ConeRun run(c.base, c.axis, c.d);
  KROhkMultiNormalPoint* p = run.apex;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetNbSurfaces(), 2);
  KROSurface* cone = p->GetSurface(0);
  ASSERT_NE(dynamic_cast<const KROCone*>(cone), nullptr);
  const double t1 = p->GetTargetOffset(1);
  EXPECT_NEAR(std::fabs(t1), std::fabs(c.d), 1e-12);
  p->SetSurface(1, cone, p->GetSurParam(1), t1);
  // The offset cone at 2d needs its rep, over the same box as d's.
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, cone);
  ASSERT_NE(att, nullptr);
  KROhkSurfRep* single = att->GetSurfRep(p->GetTargetOffset(0), 0);
  ASSERT_NE(single, nullptr);
  KROhkSurfRep* twice = att->GetSurfRep(2.0 * t1, 1);
  twice->ExtendUVBox(single->GetUVBox());

  const KROMathVector e = c.axis.Normalized();
  const KROMathPoint top = c.base + e * 10.0;
  const double offsets[2] = {c.d, 2.0 * c.d};
  const KROMathPoint images[2] = {top + e * (offsets[0] * kSqrt5), top + e * (offsets[1] * kSqrt5)};
  const double slant = std::sqrt(125.0);

  p->Run(1);
  EXPECT_EQ(p->GetIsOffsetOutside(), c.d > 0.0 ? 0 : 1);
  KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
  ASSERT_NE(son, nullptr);
  ASSERT_EQ(son->GetStatus(), KROhkPoint::Waiting);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(son->GetSurface(i), cone);
    EXPECT_NEAR(son->GetDoneOffset(i), c.d > 0.0 ? (i + 1) * p->GetTargetOffset(0) : p->GetDoneOffset(i), 1e-12);
  }
  run.driver.GetOffSur()->CreateAllOffsetSurfaces();
  son->Update(0);
  ASSERT_EQ(son->GetStatus(), KROhkPoint::Final);
  const KROhkMultiNormalPoint* caught = c.d > 0.0 ? p : son;
  for (int i = 0; i < 2; ++i) {
    KROSurface* offset = son->GetSurface(i);
    EXPECT_NE(offset, cone) << i;
    EXPECT_EQ(offset, KROhkUtilOffset::FindOffsetSurface(&run.context, cone, (i + 1) * p->GetTargetOffset(0))) << i;
    EXPECT_EQ(son->GetDoneOffset(i), 0.0);
    EXPECT_LE(offset->EvalPoint(son->GetSurParam(i)).DistanceTo(images[i]), 1e-9) << i;
    // The foot on the base cone, on the face's generatrix, at |d_i| from
    // its image.
    const KROSurParam foot = caught->GetCatchUpParam(i);
    EXPECT_NEAR(foot.GetV(), slant + 2.0 * offsets[i], 1e-9) << i;
    EXPECT_NEAR(foot.GetU(), p->GetSurParam(i).GetU(), 1e-12) << i;
    EXPECT_NEAR(cone->EvalPoint(foot).DistanceTo(images[i]), std::fabs(offsets[i]), 1e-9) << i;
  }
  // The images lie d sqrt 5 apart on the axis.
  EXPECT_NEAR((images[1] - images[0]) * e, c.d * kSqrt5, 1e-12);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(caught->GetCatchUpPoec(k), nullptr) << k;
}
INSTANTIATE_TEST_SUITE_P(
    UprightAndTurned, TwoOffsetsAtTheApex,
    ::testing::Values(ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 1.0},
                      ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), -1.0},
                      ConeCase{KROMathPoint(1, 2, 3), KROMathVector(1, -2, 2), 1.0},
                      ConeCase{KROMathPoint(1, 2, 3), KROMathVector(1, -2, 2), -1.0}),
    CaseName);

class InwardCatchUp : public ::testing::TestWithParam<ConeCase> {};

// Inwards the catch-up of each generatrix is made on the son once the
// offset cone exists: a curve/surface tri-point on the generatrix's offset
// edge curve (the generatrix moved by |d| into the cone, from the base to
// the apex's own offset point, |d| from the apex), both faces on the
// offset cone at the vertex's parameters with the offset undone (done
// offset -sign x d, target sign x d), the work plane through the axis
// last. Its run leaves the curve's end at once (the point must first go
// back past the apex's offset point, beyond the faces' limits): it stops
// there, nothing reached, where the rescues take over (14 with the flag).
// The closed form stands in: the son is Final at the offset apex.
TEST_P(InwardCatchUp, OnTheOffsetGeneratricesWaitsForTheRescues) {
  const ConeCase c = GetParam();
  ConeRun run(c.base, c.axis, c.d);
  KROhkMultiNormalPoint* p = run.apex;
  ASSERT_NE(p, nullptr);
  p->Run(1);
  KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
  ASSERT_NE(son, nullptr);
  run.driver.GetOffSur()->CreateAllOffsetSurfaces();
  son->Update(0);
  ASSERT_EQ(son->GetStatus(), KROhkPoint::Final);
  ASSERT_EQ(son->GetIsOffsetOutside(), 1);
  const KROMathVector e = c.axis.Normalized();
  const KROMathPoint image = c.base + e * (10.0 + c.d * kSqrt5);
  for (int i = 0; i < 2; ++i) EXPECT_LE(son->GetSurface(i)->EvalPoint(son->GetSurParam(i)).DistanceTo(image), 1e-9);
  KROSurface* cone = p->GetSurface(0);
  KROSurface* offset = KROhkUtilOffset::FindOffsetSurface(&run.context, cone, p->GetTargetOffset(0));
  ASSERT_NE(offset, nullptr);
  const double res = run.context.GetTolerance();
  for (int i = 0; i < 2; ++i) {
    KROhkMultiNormalPoint::LocalVar local;
    son->ComputeLocalVar(i, local);
    double start = 0.0;
    KROEdgeCurve* curve = son->CatchUpCurve(i, local, start);
    EXPECT_EQ(curve, son->CreateOffsetEdge(i)) << i;
    ASSERT_NE(curve, local.curve);
    KROCrvLimits limits;
    curve->GetLimits(limits);
    EXPECT_NEAR(std::max(limits.GetLowValue(), limits.GetHighValue()), start, 1e-9) << i;
    EXPECT_NEAR(curve->EvalPoint(start).DistanceTo(local.point), std::fabs(c.d), 1e-9) << i;
    KROhkPoint* catchUp = son->CreatehkPoint(i, local);
    KROCrvSurTriPoint* tri = dynamic_cast<KROCrvSurTriPoint*>(catchUp);
    ASSERT_NE(tri, nullptr) << i;
    EXPECT_EQ(tri->GetEdgeCurve(), curve);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(tri->GetSurface(k), offset) << i << " " << k;
      EXPECT_NEAR(tri->GetDoneOffset(k), -p->GetTargetOffset(0), 1e-12) << i << " " << k;
      EXPECT_NEAR(tri->GetTargetOffset(k), p->GetTargetOffset(0), 1e-12) << i << " " << k;
      // At the apex on the offset cone: the apex's offset point.
      EXPECT_NEAR(offset->EvalPoint(tri->GetSurParam(k)).DistanceTo(local.point), std::fabs(c.d), 1e-9);
    }
    EXPECT_EQ(tri->GetTargetOffset(2), 0.0);
    tri->Run(0);
    const KROCrvSurTriPoint* stopped = dynamic_cast<const KROCrvSurTriPoint*>(tri->GetResult());
    ASSERT_NE(stopped, nullptr) << i;
    EXPECT_EQ(stopped->GetStatus(), KROhkPoint::Stop) << i;
    EXPECT_NEAR(stopped->GetCurveParam(), start, res) << i;
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { son->HomotopyRattrap(i, 1); }).number, 14) << i;
  }
}
INSTANTIATE_TEST_SUITE_P(UprightAndTurned, InwardCatchUp,
                         ::testing::Values(ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), -1.0},
                                           ConeCase{KROMathPoint(1, 2, 3), KROMathVector(1, -2, 2), -0.5}),
                         CaseName);

// Outwards on a surface of revolution that is not a cone, the feet lie
// beyond the apex, where the revolution surface's own normal turns over
// (the cone r = 5, h = 10 built as a revolution surface: image at
// 10 + d sqrt 5, 12.2360680 for d = 1, the foot 2 d beyond the apex on
// the generatrix). The kernel's offset surface, over the surface's limits
// widened by the foot, carries the meridian's normal through the axis: at
// the foot it stands at the image, d from the base point, on every
// meridian.
TEST(OutwardApex, TheRevolutionOffsetHoldsTheImageBeyondTheApex) {
  FactoryScope scope;
  KROGeoFactory* f = scope.Get();
  KROLine* segment = f->CreateLine(KROMathPoint(0, 0, 10), KROMathPoint(5, 0, 0));
  KRORevolutionSurface* rev = f->CreateRevolutionSurface(segment, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                                         0.0, 2.0 * KROPI);
  KROSurParam apex;
  ASSERT_TRUE(rev->GetParamOfPoint(KROMathPoint(0, 0, 10), apex));
  for (const double d : {1.0, 0.5}) {
    for (const double angle : {0.0, 2.0}) {
      KROSurParam foot;
      KROMathPoint image;
      const KROMathVector down(5.0 * std::cos(angle), 5.0 * std::sin(angle), -10.0);
      ASSERT_TRUE(KROhkMultiNormalPoint::MeridianAxisCrossing(rev, KROSurParam(apex.GetU(), angle, rev), d, 1e-3,
                                                              down, foot, image));
      EXPECT_NEAR(image.GetZ(), 10.0 + d * kSqrt5, 1e-6);
      KROSurLimits box;
      rev->GetLimits(box);
      box.Widen(foot);
      KROOffsetSurface* offset = f->CreateOffsetSurface(rev, d, &box);
      const KROMathPoint q = offset->EvalPoint(KROSurParam(foot.GetU(), foot.GetV(), offset));
      EXPECT_LE(q.DistanceTo(image), 1e-6) << d << " " << angle;
      EXPECT_NEAR(rev->EvalPoint(foot).DistanceTo(q), d, 1e-6) << d << " " << angle;
      EXPECT_NEAR(rev->EvalPoint(foot).DistanceTo(KROMathPoint(0, 0, 10)), 2.0 * d, 1e-6) << d << " " << angle;
    }
  }
}

}  // namespace
