// Apexes through the vertex homotopy: a cone's apex (one smooth fan on one
// cone, a multi-normal point moved to the offset cone's apex) and a square
// pyramid's apex (four sharp walls, tri-points meeting where the offset
// walls meet), checked against the closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCone.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROTorus.h"
#include "KRORevolutionSurface.h"
#include "KROPlane.h"
#include "KROCurve.h"
#include "KROPCurve.h"
#include "KROManThick.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomotp.h"
#include "KROhkMultiNormalPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"
#include "KROSharpTriPoint.h"
#include "KROhkInitEdgCrv.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROPointOnEdgeCurve.h"
#include "KROCrvParam.h"
#include "KROCrvLimits.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

const double kSqrt5 = std::sqrt(5.0);

// The vertex homotopy on a body whose faces are all offset by d along
// their outward normal.
struct ApexRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  KROhkHomotp homotopy;
  ApexRun(KROBody* (*make)(KROGeoFactory*, const KROMathPoint&, const KROMathVector&), const KROMathPoint& base,
          const KROMathVector& axis, double d)
      : body(make(f, base, axis)), context(body, 1, &debug), driver(&context, body->GetDomain(1)),
        homotopy(&driver, body->GetDomain(1), nullptr) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  }
  std::vector<KROhkVertexRep*> FinalVReps() { return kro_fixtures::FinalVReps(context); }
  std::vector<KROhkMultiNormalPoint*> InitialMultiNormalPoints() {
    std::vector<KROhkMultiNormalPoint*> out;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::Tp);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (KROhkMultiNormalPoint* p = KROhkMultiNormalPoint::Cast(e))
        if (p->GetStatus() == KROhkPoint::Initial) out.push_back(p);
    return out;
  }
  // The apex's one initial multi-normal point, run once its initial points
  // are made (before the offset surfaces exist); null when there is not
  // exactly one.
  KROhkMultiNormalPoint* RunApexPoint() {
    homotopy.Init();
    homotopy.SetInitialThkPoints();
    const std::vector<KROhkMultiNormalPoint*> initial = InitialMultiNormalPoints();
    if (initial.size() != 1u) return nullptr;
    initial[0]->Run(1);
    return initial[0];
  }
  // The final rep standing at p within tol, null when none.
  KROhkVertexRep* RepAt(const KROMathPoint& p, double tol) {
    for (KROhkVertexRep* v : FinalVReps())
      if (v->GetBarycenter(true).DistanceTo(p) <= tol) return v;
    return nullptr;
  }
};

// The cone of base radius 5 and height 10 whose base centre is `base`
// and whose apex lies at base + 10 axis.
KROBody* Cone(KROGeoFactory* f, const KROMathPoint& base, const KROMathVector& axis) {
  return kro_test::BuildCone(f, base, base + axis.Normalized() * 10.0, 5.0).body;
}

// The square pyramid over [-5,5]^2 on z = 0 with apex (0,0,10).
KROBody* Pyramid(KROGeoFactory* f, const KROMathPoint&, const KROMathVector&) {
  return kro_test::BuildPolyhedron(f,
                                   {KROMathPoint(-5, -5, 0), KROMathPoint(5, -5, 0), KROMathPoint(5, 5, 0),
                                    KROMathPoint(-5, 5, 0), KROMathPoint(0, 0, 10)},
                                   {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}})
      .body;
}

struct ConeCase {
  KROMathPoint base;
  KROMathVector axis;
  double d;
};

class ConeApex : public ::testing::TestWithParam<ConeCase> {};

// The cone's apex gives one multi-normal point over its two faces (a fan
// turning around the apex). Its image is the offset cone's apex, on the
// axis at d sqrt 5 from the apex (half-angle atan 1/2): 12.2360680 and
// 7.7639320 for the upright cone. Outwards (+1) the edges leave the apex
// against the way the point moves: each face's parameter is caught up at
// once, on the generatrix 2 beyond the apex, outside the face; inwards (-1)
// the catch-up waits for the offset surfaces and finds the parameter 2
// before the apex, where the inward offset collapses the cone's circle.
TEST_P(ConeApex, MovedToTheOffsetConesApex) {
  const ConeCase c = GetParam();
  ApexRun run(Cone, c.base, c.axis, c.d);
  const KROMathVector e = c.axis.Normalized();
  const KROMathPoint apex = c.base + e * 10.0;
  const KROMathPoint image = apex + e * (c.d * kSqrt5);
  EXPECT_EQ(run.homotopy.Init(), 3);
  run.homotopy.Run();
  const std::vector<KROhkMultiNormalPoint*> initial = run.InitialMultiNormalPoints();
  ASSERT_EQ(initial.size(), 1u);
  KROhkMultiNormalPoint* p = initial[0];
  ASSERT_EQ(p->GetNbSurfaces(), 2);
  EXPECT_EQ(p->GetSurface(0), p->GetSurface(1));
  EXPECT_EQ(p->IsAPole(), 1);
  EXPECT_EQ(p->GetIsOffsetOutside(), c.d > 0.0 ? 0 : 1);
  EXPECT_EQ(p->GetIsOpen(), 0);
  EXPECT_TRUE(p->TurnsAround());
  EXPECT_NEAR(std::fabs(p->GetSingleTarget()), std::fabs(c.d), 1e-12);
  KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
  ASSERT_NE(son, nullptr);
  EXPECT_EQ(son->GetStatus(), KROhkPoint::Final);
  EXPECT_EQ(son->GetIsOffsetOutside(), p->GetIsOffsetOutside());
  EXPECT_EQ(son->GetSingleTarget(), 0.0);
  const KROCone* cone = dynamic_cast<const KROCone*>(p->GetSurface(0));
  ASSERT_NE(cone, nullptr);
  KROSurLimits limits;
  cone->GetLimits(limits);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  const double slant = std::sqrt(125.0);
  ASSERT_NEAR(std::max(v0, v1), slant, 1e-9);
  const KROhkMultiNormalPoint* caught = c.d > 0.0 ? p : son;
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, p->GetSurface(0));
  ASSERT_NE(att, nullptr);
  for (int i = 0; i < 2; ++i) {
    // The son stands on the offset cone, at its apex.
    EXPECT_NE(son->GetSurface(i), p->GetSurface(i));
    EXPECT_EQ(son->GetDoneOffset(i), 0.0);
    EXPECT_LE(son->GetSurface(i)->EvalPoint(son->GetSurParam(i)).DistanceTo(image), 1e-9);
    // The foot on the base cone: 2d beyond the apex (outside the face) or
    // 2|d| before it, on the generatrix of the face's vertex parameter, at
    // |d| from the image.
    const KROSurParam foot = caught->GetCatchUpParam(i);
    EXPECT_NEAR(foot.GetV(), slant + 2.0 * c.d, 1e-9) << i;
    EXPECT_NEAR(foot.GetU(), p->GetSurParam(i).GetU(), 1e-12);
    EXPECT_NEAR(son->GetSurParam(i).GetV(), foot.GetV(), 1e-12);
    const KROMathPoint base = p->GetSurface(i)->EvalPoint(foot);
    EXPECT_NEAR(base.DistanceTo(image), std::fabs(c.d), 1e-9);
    if (c.d < 0.0) {
      EXPECT_EQ(KROhkUtilDegen::GetTypeOfDegeneration(&run.context, att, foot, p->GetTargetOffset(i)),
                KROhkUtilDegen::AtCollapse);
    }
  }
  // The catch-up poecs, one per generatrix, the first shared with the last
  // (the fan is closed): outwards on the generatrix itself, 2d beyond the
  // apex at d from the image; inwards on the generatrix's offset edge
  // curve, at the image. The son holds them.
  ASSERT_EQ(caught->GetCatchUpPoec(0), caught->GetCatchUpPoec(2));
  for (int k = 1; k <= 2; ++k) {
    const KROPointOnEdgeCurve* q = caught->GetCatchUpPoec(k);
    ASSERT_NE(q, nullptr) << k;
    EXPECT_EQ(son->GetPoec(k), q);
    KROEdgeCurve* input = p->GetCommonPoec(k - 1)->GetEdgeCurve();
    KROCrvParam t;
    ASSERT_TRUE(q->GetParamOnCurve(q->GetEdgeCurve(), t));
    const KROMathPoint at = q->GetEdgeCurve()->EvalPoint(t);
    if (c.d > 0.0) {
      EXPECT_EQ(q->GetEdgeCurve(), input);
      EXPECT_NEAR(at.DistanceTo(image), c.d, 1e-9);
      EXPECT_NEAR(at.DistanceTo(apex), 2.0 * c.d, 1e-9);
      // Beyond the apex along the axis (the generatrix at cos 2 / sqrt 5).
      EXPECT_NEAR((at - apex) * e, 4.0 * c.d / kSqrt5, 1e-9);
    } else {
      const KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(&run.context, input);
      ASSERT_NE(object, nullptr);
      const KROhkEdgCrvRep* rep = object->GetOffsetEdgeCurve(p->GetTargetOffset(0), p->GetSurface(0));
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(q->GetEdgeCurve(), rep->GetFinalECrv());
      EXPECT_NE(rep->GetOffsetOperator(), nullptr);
      EXPECT_LE(at.DistanceTo(image), 1e-9);
    }
  }
  // Apex and the two base vertices; the base vertices follow the
  // generatrices onto the offset base plane: x = +-(10 + d + d sqrt 5) / 2
  // (5 + phi = 6.6180340 or 3.3819660) at z = -d from the base.
  const std::vector<KROhkVertexRep*> finals = run.FinalVReps();
  EXPECT_EQ(finals.size(), 3u);
  KROhkVertexRep* top = run.RepAt(image, 1e-9);
  ASSERT_NE(top, nullptr) << c.d;
  EXPECT_LE(top->GetMaxDistToBarycenter(), run.context.GetTolerance());
  const double x = (10.0 + c.d + c.d * kSqrt5) / 2.0;
  int rims = 0;
  for (KROhkVertexRep* v : finals) {
    const KROMathVector w = v->GetBarycenter(true) - c.base;
    const double along = w * e;
    rims += std::fabs(along + c.d) < 1e-6 && std::fabs((w - e * along).Norm() - x) < 1e-6 ? 1 : 0;
  }
  EXPECT_EQ(rims, 2) << c.d;
  // The son's offset type is known: a second Update is refused.
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { son->Update(0); }).key, "TopOpIntShell");
}
INSTANTIATE_TEST_SUITE_P(
    UprightAndTurned, ConeApex,
    ::testing::Values(ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 1.0},
                      ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), -1.0},
                      ConeCase{KROMathPoint(1, 2, 3), KROMathVector(1, -2, 2), 1.0},
                      ConeCase{KROMathPoint(1, 2, 3), KROMathVector(1, -2, 2), -1.0},
                      ConeCase{KROMathPoint(0, 0, 0), KROMathVector(0, 0, -1), 0.5}));

// Before the offset surfaces exist: outwards the son waits on the base
// cone at the caught-up parameters, its done offsets grown by the offset;
// inwards it waits at the apex, nothing done, its catch-ups to come.
TEST(MultiNormalPoint, WaitingSonBeforeTheOffsetSurfaces) {
  for (const double d : {1.0, -1.0}) {
    ApexRun run(Cone, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), d);
    KROhkMultiNormalPoint* p = run.RunApexPoint();
    ASSERT_NE(p, nullptr);
    KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetStatus(), KROhkPoint::Waiting);
    EXPECT_EQ(son->GetIsOffsetOutside(), -1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(son->GetSurface(i), p->GetSurface(i));
      if (d > 0.0) {
        EXPECT_EQ(son->GetSurParam(i).GetV(), p->GetCatchUpParam(i).GetV());
        EXPECT_EQ(son->GetDoneOffset(i), p->GetTargetOffset(i));
      } else {
        EXPECT_EQ(son->GetSurParam(i).GetV(), p->GetSurParam(i).GetV());
        EXPECT_EQ(son->GetDoneOffset(i), 0.0);
      }
    }
  }
}

// The offset edge of each generatrix of the cone +1, made from the
// Waiting son once the offset cone exists: the edge-curve rep of the
// offset 1 on the generatrix gets the offset operator and its curve, the
// generatrix moved by 1 along the cone's normal (at 1 from the generatrix,
// in the plane of the axis); extended, that line passes through the offset
// cone's apex (0, 0, 10 + sqrt 5). A second call keeps the same operator.
TEST(MultiNormalPoint, OffsetEdgesOfTheGeneratricesMeetAtTheOffsetApex) {
  ApexRun run(Cone, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 1.0);
  KROhkMultiNormalPoint* p = run.RunApexPoint();
  ASSERT_NE(p, nullptr);
  KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
  ASSERT_NE(son, nullptr);
  {
    // Before the offset surfaces exist the offset edge cannot be made.
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { son->CreateOffsetEdge(0); }).key, "TopOpIntShell");
    EXPECT_EQ(CatchError([&] { son->CreateOffsetEdge(2); }).key, "TopOpIntShell");
    EXPECT_EQ(CatchError([&] { p->CreateOffsetEdge(0); }).key, "TopOpIntShell");
  }
  run.driver.GetOffSur()->CreateAllOffsetSurfaces();
  const KROMathPoint offsetApex(0, 0, 10 + kSqrt5);
  for (int i = 0; i < 2; ++i) {
    KROEdgeCurve* input = p->GetCommonPoec(i)->GetEdgeCurve();
    KROEdgeCurve* j = son->CreateOffsetEdge(i);
    ASSERT_NE(j, nullptr);
    ASSERT_NE(j, input);
    const KROhkEdgCrvRep* rep =
        KROhkInitEdgCrv::Find(&run.context, input)->GetOffsetEdgeCurve(p->GetTargetOffset(0), p->GetSurface(0));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetFinalECrv(), j);
    const KROEdgeCurveOffset* op = rep->GetOffsetOperator();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(son->CreateOffsetEdge(i), j);
    EXPECT_EQ(rep->GetOffsetOperator(), op);
    // Along the generatrix: the image of each point at 1 from it, in its
    // meridian plane, and on the line through the offset apex.
    KROCrvLimits limits;
    input->GetLimits(limits);
    KROCrvParam lo, hi;
    limits.GetExtremities(lo, hi);
    for (double s : {0.0, 0.25, 0.5, 1.0}) {
      const double t = lo.GetParam() + s * (hi.GetParam() - lo.GetParam());
      const KROMathPoint b = input->EvalPoint(t);
      const KROMathPoint q = j->EvalPoint(op->Report(t));
      EXPECT_NEAR(q.DistanceTo(b), 1.0, 1e-9) << s;
      // The meridian plane: q, b and the axis are coplanar.
      const KROMathVector radial(b.GetX(), b.GetY(), 0.0);
      if (radial.Norm() > 1e-6) {
        EXPECT_NEAR((radial ^ KROMathVector(q.GetX(), q.GetY(), 0.0)).Norm(), 0.0, 1e-9);
      }
      // On the line from the offset apex along the generatrix.
      KROMathVector along = b - KROMathPoint(0, 0, 10);
      if (along.Norm() > 1e-6) {
        along.Normalize();
        const KROMathVector w = q - offsetApex;
        EXPECT_NEAR((w ^ along).Norm(), 0.0, 1e-9) << s;
      }
    }
  }
}

// The catch-up homotopy of each generatrix of the cone +1: a curve/surface
// tri-point on the cone's two faces and a work plane holding the axis,
// normal to the generatrix's meridian plane. Its truth is the closed form:
// the catch-up poec 2 beyond the apex on the generatrix (parameter
// slant + 2, past the curve's end at the apex), at 1 from the offset cone's
// apex (0, 0, 10 + sqrt 5). The run cannot leave the generatrix's end: it
// stops there at once, nothing reached, and the catch-up needs the curve's
// extension (a rescue): 14 with the flag.
TEST(MultiNormalPoint, CatchUpHomotopyAcrossEachGeneratrix) {
  ApexRun run(Cone, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 1.0);
  KROhkMultiNormalPoint* p = run.RunApexPoint();
  ASSERT_NE(p, nullptr);
  const double slant = std::sqrt(125.0);
  const KROMathPoint image(0, 0, 10 + kSqrt5);
  const double res = run.context.GetTolerance();
  CapturedStreams quiet;
  for (int i = 0; i < 2; ++i) {
    KROhkMultiNormalPoint::LocalVar local;
    p->ComputeLocalVar(i, local);
    EXPECT_NEAR(local.t, slant, 1e-9);
    // The closed form's poec on this generatrix.
    const KROPointOnEdgeCurve* q = p->GetCatchUpPoec(i + 1);
    ASSERT_EQ(q->GetEdgeCurve(), local.curve);
    KROCrvParam foot;
    ASSERT_TRUE(q->GetParamOnCurve(local.curve, foot));
    EXPECT_NEAR(foot.GetParam(), slant + 2.0, 1e-9);
    EXPECT_NEAR(local.curve->EvalPoint(foot).DistanceTo(image), 1.0, 1e-9);

    KROhkPoint* catchUp = p->CreatehkPoint(i, local);
    KROCrvSurTriPoint* tri = dynamic_cast<KROCrvSurTriPoint*>(catchUp);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->GetSurface(0), p->GetSurface(0));
    EXPECT_EQ(tri->GetSurface(1), p->GetSurface(0));
    EXPECT_EQ(tri->GetEdgeCurve(), local.curve);
    EXPECT_NEAR(tri->GetTargetOffset(2), 0.0, 0.0);
    // The work plane: the axis lies in it, and its normal is the
    // generatrix's radial direction.
    const KROSurface* plane = tri->GetSurface(2);
    KROMathDirection n;
    KROSurParam onPlane;
    ASSERT_EQ(plane->GetParamOfPoint(KROMathPoint(0, 0, 0), onPlane), 1);
    ASSERT_TRUE(plane->EvaluateNormal(onPlane.GetU(), onPlane.GetV(), n));
    for (const double z : {-7.0, 0.0, 10.0, 20.0})
      EXPECT_NEAR((KROMathPoint(0, 0, z) - plane->EvalPoint(onPlane)) * KROMathVector(n), 0.0, 1e-9);
    const KROMathPoint rim = local.curve->EvalPoint(0.0);
    KROMathVector radial(rim.GetX(), rim.GetY(), 0.0);
    radial.Normalize();
    EXPECT_NEAR(std::fabs(radial * KROMathVector(n)), 1.0, 1e-9);
    // The run stops at the generatrix's end, the offset not reached.
    catchUp->Run(0);
    const KROCrvSurTriPoint* son = dynamic_cast<const KROCrvSurTriPoint*>(catchUp->GetResult());
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetStatus(), KROhkPoint::Stop);
    EXPECT_NEAR(son->GetCurveParam(), slant, res);
    EXPECT_LT(std::fabs(son->GetDoneOffset(0)), res);
    EXPECT_EQ(CatchError([&] { p->ValidRattrapPoint(catchUp); }).key, "TopOpIntShell");
    EXPECT_EQ(CatchError([&] { p->HomotopyRattrap(i, 1); }).number, 14);
  }

  // Inwards the catch-ups run on the offset edge curves, from the son once
  // the offset surfaces exist (test_apex_offsets.cpp); the father has no
  // multi-normal father to read them from.
  ApexRun inward(Cone, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), -1.0);
  KROhkMultiNormalPoint* in = inward.RunApexPoint();
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(CatchError([&] { in->HomotopyRattrap(0, 1); }).key, "TopOpIntShell");
}

class PyramidApex : public ::testing::TestWithParam<double> {};

// The pyramid's apex has four sharp walls, four radial sectors: no
// multi-normal point, but the sharp tri-points of every three walls, which
// all end where the four offset walls meet, (0, 0, 10 +- sqrt 5), the point
// of least squares of the offset planes. The base corners go to
// (+-x, +-x, -d), x = (10 + d + d sqrt 5) / 2.
TEST_P(PyramidApex, WhereTheOffsetWallsMeet) {
  const double d = GetParam();
  ApexRun run(Pyramid, KROMathPoint(), KROMathVector(), d);
  EXPECT_EQ(run.homotopy.Init(), 5);
  run.homotopy.Run();
  EXPECT_TRUE(run.InitialMultiNormalPoints().empty());
  std::vector<KROMathPlane> walls;
  for (const KROMathVector& n : {KROMathVector(2, 0, 1), KROMathVector(-2, 0, 1), KROMathVector(0, 2, 1),
                                 KROMathVector(0, -2, 1)})
    walls.emplace_back(KROMathPoint(0, 0, 10), KROMathDirection(n));
  KROMathPoint meeting;
  ASSERT_TRUE(KROhkUtilDistrict::PlanesMeetingPoint(walls, std::vector<double>(4, d), 1e-9, meeting));
  EXPECT_LT(meeting.DistanceTo(KROMathPoint(0, 0, 10 + d * kSqrt5)), 1e-9);
  EXPECT_EQ(run.FinalVReps().size(), 5u);
  KROhkVertexRep* top = run.RepAt(meeting, 1e-9);
  ASSERT_NE(top, nullptr) << d;
  EXPECT_EQ(top->CountThkPoints(), 4);
  EXPECT_LE(top->GetMaxDistToBarycenter(), run.context.GetPilot().GetHomTptMaxDiam() * run.context.GetTolerance());
  const double x = (10.0 + d + d * kSqrt5) / 2.0;
  for (double sx : {-1.0, 1.0})
    for (double sy : {-1.0, 1.0})
      EXPECT_NE(run.RepAt(KROMathPoint(sx * x, sy * x, -d), 1e-9), nullptr) << d << " " << sx << " " << sy;
}
INSTANTIATE_TEST_SUITE_P(OutAndIn, PyramidApex, ::testing::Values(1.0, -1.0));

// Multi-normal points off a run: a null single target gives a copy, Final
// or Waiting by its done offsets, that computes nothing; different
// surfaces, or surfaces that are not axial, are refused; Update needs a
// father and an offset type not yet known.
TEST(MultiNormalPoint, CopiesAndRefusals) {
  FactoryScope f;
  KROBody* body = Cone(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROSurface* cone = nullptr;
  KROSurface* plane = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(body))
    (dynamic_cast<KROCone*>(face->GetSurface()) ? cone : plane) = face->GetSurface();
  ASSERT_NE(cone, nullptr);
  ASSERT_NE(plane, nullptr);
  KROSurface* other = f.Get()->CreateCone(KROMathAxis(KROMathPoint(0, 0, 1)), 5.0, KROPIBY2 + std::atan(0.5), 0.0,
                                          KRO2PI, 0.0, std::sqrt(125.0));
  KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
  auto make = [&](KROSurface* a, KROSurface* b, double target, double done) {
    KROhkMultiNormalPoint* p = new KROhkMultiNormalPoint(&context, nullptr, nullptr, 2, target);
    KROSurface* s[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
      KROSurParam q;
      s[i]->GetParamOfPoint(KROMathPoint(0, 0, 10), q);
      p->SetSurfaceData(i, s[i], KROSurParam(q.GetU(), q.GetV(), s[i]), none, nullptr, 1, done);
      p->SetMultiParams(i, p->GetSurParam(i), p->GetSurParam(i));
    }
    return p;
  };
  for (double done : {0.0, 1.5}) {
    KROhkMultiNormalPoint* p = make(cone, cone, 0.0, done);
    EXPECT_TRUE(p->IsClone());
    p->Run(1);
    KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetStatus(), done ? KROhkPoint::Waiting : KROhkPoint::Final);
    EXPECT_EQ(son->GetDoneOffset(1), done);
    EXPECT_EQ(son->GetIsOffsetOutside(), -1);
    EXPECT_EQ(p->GetIsOffsetOutside(), -1);
  }
  CapturedStreams quiet;
  struct Refusal {
    const char* what;
    KROSurface* a;
    KROSurface* b;
  };
  for (const Refusal r : {Refusal{"two cones", cone, other}, Refusal{"a plane", plane, plane}}) {
    KROhkMultiNormalPoint* p = make(r.a, r.b, 1.0, 0.0);
    const auto e = CatchError([&] { p->Run(1); });
    EXPECT_EQ(e.key, "TopOpIntShell") << r.what;
    EXPECT_EQ(p->GetResult(), nullptr) << r.what;
  }
  // Update without a multi-normal father.
  KROhkMultiNormalPoint* orphan = make(cone, cone, 1.0, 0.0);
  EXPECT_EQ(CatchError([&] { orphan->Update(0); }).key, "TopOpIntShell");
  KROhkMultiNormalPoint* father = make(cone, cone, 0.0, 0.0);
  father->Run(1);
  KROhkMultiNormalPoint* copy = dynamic_cast<KROhkMultiNormalPoint*>(father->GetResult());
  ASSERT_NE(copy, nullptr);
  quiet.End();
  const std::string dump = kro_fixtures::DumpOf(*copy);
  EXPECT_NE(dump.find("KROhkMultiNormalPoint:"), std::string::npos) << dump;
  EXPECT_NE(dump.find("_IsOffsetOutside =-1"), std::string::npos) << dump;
}

// The solid of revolution about the axis through `b` along `axis` of a
// profile from the apex b + 10 axis to the base point b + 5 x (x the base
// plane's first direction): the base disc and two lateral halves on one
// revolution surface (u the profile's parameter, v the angle), with the
// cells of the cone primitive. Profile 0: the segment (the cone as a
// revolution surface); 1: the arc of centre b - 2.5 x + 2.5 axis through
// both points (radius sqrt 62.5), bulging outwards, which meets the axis
// obliquely at the apex.
KROBody* Revolved(KROGeoFactory* f, int profileKind, const KROMathPoint& b, const KROMathVector& axis) {
  using namespace kro_test;
  Solid s;
  const KROMathVector z = axis.Normalized();
  const KROMathPoint t = b + z * 10.0;
  const CylinderStart c = StartCylinder(f, s, b, t, 5.0, 2, 0.0, false);
  for (int i = 0; i < 4; ++i) s.edges.push_back(s.body->CreateEdge());
  for (int i = 0; i < 3; ++i) s.vertices.push_back(NewVertex(f, s.body));
  const KROMathPlane mpb(b, KROMathDirection(t - b));
  const KROMathVector x(mpb.GetFirstDirection());
  KROCurve* profile = nullptr;
  if (profileKind == 0) {
    profile = f->CreateLine(t, b + x * 5.0);
  } else {
    const double rho = std::sqrt(62.5);
    const KROMathVector down = z * -1.0;
    profile = f->CreateCircle(KROMathAxis(b + x * -2.5 + z * 2.5, KROMathDirection(x), KROMathDirection(down),
                                          KROMathDirection(x ^ down)),
                              rho, std::atan2(-7.5, 2.5), std::atan2(2.5, 7.5));
  }
  KROSurface* rev = f->CreateRevolutionSurface(profile, b, z, 0.0, 2.0 * KROPI);
  for (int i = 1; i <= 2; ++i) s.faces[static_cast<size_t>(i)]->SetSurface(rev, 1);
  KROSurParam at, base;
  rev->GetParamOfPoint(t, at);
  rev->GetParamOfPoint(b + x * 5.0, base);
  const double ua = at.GetU(), ub = base.GetU();
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), rev);
  };
  const double pi = KROPI;
  KROPCurve* disc[2] = {f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), 0.0, pi, c.pb),
                        f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), pi, 2.0 * pi, c.pb)};
  KROPCurve* rim[2] = {line(ub, 0, ub, pi), line(ub, pi, ub, 2 * pi)};
  KROPCurve* g0[2] = {line(ub, 0, ua, 0), line(ub, 2 * pi, ua, 2 * pi)};
  KROPCurve* g1[2] = {line(ub, pi, ua, pi), line(ub, pi, ua, pi)};
  BindRows(f, s, c.loops,
           {{0, 1, {disc[0], rim[0]}}, {1, 0, {disc[1], rim[1]}}, {0, 2, {g0[0], g0[1]}}, {1, 2, {g1[0], g1[1]}}},
           {{0, 0, 1, disc[0]},
            {0, 1, 1, disc[1]},
            {1, 0, 1, rim[0]},
            {1, 3, 1, g1[0]},
            {1, 2, -1, g0[0]},
            {2, 1, 1, rim[1]},
            {2, 2, 1, g0[1]},
            {2, 3, -1, g1[1]}},
           {1, -1, -1});
  s.body->Completed(1, "KROTestRevolved");
  return s.body;
}

KROBody* RevolvedSegment(KROGeoFactory* f, const KROMathPoint& b, const KROMathVector& axis) {
  return Revolved(f, 0, b, axis);
}
KROBody* RevolvedArc(KROGeoFactory* f, const KROMathPoint& b, const KROMathVector& axis) {
  return Revolved(f, 1, b, axis);
}

struct RevolvedCase {
  const char* what;
  KROBody* (*make)(KROGeoFactory*, const KROMathPoint&, const KROMathVector&);
  KROMathPoint base;
  KROMathVector axis;
  double d;
  double z;  // where the offset surface meets the axis, from the base
};

void PrintTo(const RevolvedCase& c, std::ostream* os) {
  *os << c.what << " axis (" << c.axis.GetX() << ", " << c.axis.GetY() << ", " << c.axis.GetZ() << ") d " << c.d;
}

class RevolvedApex : public ::testing::TestWithParam<RevolvedCase> {};

// The apex of a surface of revolution that is not a cone: the point moves
// to where the offset meridians cross the axis, found along each face's
// meridian. The segment profile is a cone: its apex goes to 10 + d sqrt 5
// as the cone's does (12.2360680 for +1, 7.7639320 for -1), and its base
// vertices to +-(10 + d + d sqrt 5) / 2 at -d along the axis (6.6180340 or
// 3.3819660), the cone fixture's figures. The arc's offset is the
// concentric arc of radius rho + d (rho = sqrt 62.5), which crosses the
// axis at 2.5 + sqrt((rho + d)^2 - 2.5^2): 11.0480 for +1, 8.9373 for -1.
// Outwards (+1) the edges leave the apex against the move and each face's
// foot lies beyond the apex on its own meridian (on the arc's circle, put
// back into the circle's one period), |d| from the image; the offset
// surface carries the meridian's normal through the axis and holds the
// image there. Inwards the feet come once the offset surfaces exist. The
// son stands at the image on the offset surface either way.
TEST_P(RevolvedApex, MovedToWhereTheOffsetMeridiansCrossTheAxis) {
  const RevolvedCase c = GetParam();
  ApexRun run(c.make, c.base, c.axis, c.d);
  const KROMathVector e = c.axis.Normalized();
  const KROMathPoint image = c.base + e * c.z;
  EXPECT_EQ(run.homotopy.Init(), 3);
  run.homotopy.Run();
  const std::vector<KROhkMultiNormalPoint*> initial = run.InitialMultiNormalPoints();
  ASSERT_EQ(initial.size(), 1u);
  KROhkMultiNormalPoint* p = initial[0];
  EXPECT_EQ(dynamic_cast<const KROCone*>(p->GetSurface(0)), nullptr);
  // As on the cone: outwards the edges leave the apex against the move.
  EXPECT_EQ(p->GetIsOffsetOutside(), c.d > 0.0 ? 0 : 1);
  KROhkMultiNormalPoint* son = dynamic_cast<KROhkMultiNormalPoint*>(p->GetResult());
  ASSERT_NE(son, nullptr);
  EXPECT_EQ(son->GetStatus(), KROhkPoint::Final);
  const double res = run.context.GetTolerance();
  const KROhkMultiNormalPoint* caught = p->GetIsOffsetOutside() == 0 ? p : son;
  KROSurLimits maximal;
  p->GetSurface(0)->GetMaxLimits(maximal);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(son->GetSurface(i), p->GetSurface(i));
    EXPECT_LE(son->GetSurface(i)->EvalPoint(son->GetSurParam(i)).DistanceTo(image), res) << i;
    const KROSurParam foot = caught->GetCatchUpParam(i);
    // On the meridian of the face's vertex parameter (constant angle v),
    // within the surface's maximal limits.
    EXPECT_NEAR(foot.GetV(), p->GetMultiParam(i, 0).GetV(), 1e-12) << i;
    EXPECT_TRUE(maximal.IsContaining(foot, res)) << i << " " << foot.GetU();
    EXPECT_NEAR(p->GetSurface(i)->EvalPoint(foot).DistanceTo(image), std::fabs(c.d), res) << i;
    // Outwards beyond the apex: the foot is on the far side of the axis.
    if (c.d > 0.0) {
      auto radial = [&](const KROMathPoint& q) {
        const KROMathVector w = q - c.base;
        return w - e * (w * e);
      };
      KROSurLimits limits;
      p->GetSurface(i)->GetLimits(limits);
      double u0, u1, v0, v1;
      limits.GetExtremities(u0, u1, v0, v1);
      const double ua = p->GetMultiParam(i, 0).GetU();
      const double rim = std::fabs(u0 - ua) > std::fabs(u1 - ua) ? u0 : u1;
      const KROMathPoint onFace = p->GetSurface(i)->EvalPoint(KROSurParam(rim, foot.GetV(), p->GetSurface(i)));
      EXPECT_LT(radial(p->GetSurface(i)->EvalPoint(foot)) * radial(onFace), 0.0) << i;
    }
  }
  // The catch-up poecs, one per meridian edge, the first shared with the
  // last (the fan is closed), held by the son: outwards on the edge's own
  // curve beyond the apex at |d| from the image, inwards on the edge's
  // offset edge curve, at the image.
  ASSERT_EQ(caught->GetCatchUpPoec(0), caught->GetCatchUpPoec(2));
  for (int k = 1; k <= 2; ++k) {
    const KROPointOnEdgeCurve* q = caught->GetCatchUpPoec(k);
    ASSERT_NE(q, nullptr) << k;
    EXPECT_EQ(son->GetPoec(k), q) << k;
    KROEdgeCurve* input = p->GetCommonPoec(k - 1)->GetEdgeCurve();
    KROCrvParam t;
    ASSERT_TRUE(q->GetParamOnCurve(q->GetEdgeCurve(), t));
    const KROMathPoint at = q->GetEdgeCurve()->EvalPoint(t);
    if (c.d > 0.0) {
      EXPECT_EQ(q->GetEdgeCurve(), input) << k;
      EXPECT_NEAR(at.DistanceTo(image), c.d, res) << k;
    } else {
      EXPECT_NE(q->GetEdgeCurve(), input) << k;
      EXPECT_LE(at.DistanceTo(image), res) << k;
    }
  }
  KROhkVertexRep* top = run.RepAt(image, res);
  ASSERT_NE(top, nullptr);
  EXPECT_LE(top->GetMaxDistToBarycenter(), res);
  const std::vector<KROhkVertexRep*> finals = run.FinalVReps();
  EXPECT_EQ(finals.size(), 3u);
  if (std::string(c.what) == "segment") {
    const double x = (10.0 + c.d + c.d * kSqrt5) / 2.0;
    int rims = 0;
    for (KROhkVertexRep* v : finals) {
      const KROMathVector w = v->GetBarycenter(true) - c.base;
      const double along = w * e;
      rims += std::fabs(along + c.d) < 1e-6 && std::fabs((w - e * along).Norm() - x) < 1e-6 ? 1 : 0;
    }
    EXPECT_EQ(rims, 2);
  }
}

std::vector<RevolvedCase> RevolvedCases() {
  const double rho = std::sqrt(62.5);
  auto arc = [&](double d) { return 2.5 + std::sqrt((rho + d) * (rho + d) - 6.25); };
  std::vector<RevolvedCase> out;
  const KROMathPoint placed(1, 2, 3);
  const KROMathVector turned(1, -2, 2);
  for (const double d : {1.0, -1.0}) {
    out.push_back({"segment", RevolvedSegment, KROMathPoint(), KROMathVector(0, 0, 1), d, 10.0 + d * kSqrt5});
    out.push_back({"segment", RevolvedSegment, placed, turned, d, 10.0 + d * kSqrt5});
    out.push_back({"arc", RevolvedArc, KROMathPoint(), KROMathVector(0, 0, 1), d, arc(d)});
    out.push_back({"arc", RevolvedArc, placed, turned, d, arc(d)});
  }
  return out;
}
std::string RevolvedName(const ::testing::TestParamInfo<RevolvedCase>& info) {
  return std::string(info.param.what) + (info.param.axis.GetX() == 0.0 ? "Upright" : "Turned") +
         (info.param.d > 0.0 ? "Out" : "In");
}
INSTANTIATE_TEST_SUITE_P(SegmentAndArc, RevolvedApex, ::testing::ValuesIn(RevolvedCases()), RevolvedName);

// Off a run: the crossing along a meridian, checked on the cone r = 5,
// h = 10 built as a revolution surface (10 + d sqrt 5 for either sign, on
// several meridians) and on a spindle torus, and refused off the axis and
// on a surface without axis.
TEST(MultiNormalPoint, MeridianCrossingOfTheAxis) {
  FactoryScope scope;
  KROGeoFactory* f = scope.Get();
  KROLine* segment = f->CreateLine(KROMathPoint(0, 0, 10), KROMathPoint(5, 0, 0));
  KROSurface* rev = f->CreateRevolutionSurface(segment, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0,
                                               2.0 * KROPI);
  KROSurParam apex;
  ASSERT_TRUE(rev->GetParamOfPoint(KROMathPoint(0, 0, 10), apex));
  for (const double d : {1.0, -1.0, 0.25}) {
    for (const double angle : {0.0, 2.0, 5.0}) {
      KROSurParam foot;
      KROMathPoint image;
      const KROMathVector down(5.0 * std::cos(angle), 5.0 * std::sin(angle), -10.0);
      ASSERT_TRUE(KROhkMultiNormalPoint::MeridianAxisCrossing(rev, KROSurParam(apex.GetU(), angle, rev), d, 1e-3,
                                                              down, foot, image))
          << d << " " << angle;
      EXPECT_NEAR(image.GetZ(), 10.0 + d * kSqrt5, 1e-6) << d << " " << angle;
      EXPECT_NEAR(std::hypot(image.GetX(), image.GetY()), 0.0, 1e-12);
      EXPECT_NEAR(foot.GetV(), angle, 1e-12);
      EXPECT_NEAR(rev->EvalPoint(foot).DistanceTo(image), std::fabs(d), 1e-6);
    }
  }
  // A spindle torus (major radius 3, tube radius 5) meets its axis at
  // z = +-4. At the upper apex the tube circle of the meridian y = 0 leaves
  // along (4, 0, 3) onto the outer sheet, whose normal points out of the
  // tube, and along (-4, 0, -3) onto the inner sheet (past the axis), whose
  // normal points into it. Offset by d, the outer sheet is the tube of
  // radius 5 + d, meeting the axis at sqrt((5 + d)^2 - 9); the inner sheet
  // the tube of radius 5 - d.
  KROTorus* spindle = f->CreateTorus(KROMathAxis(), 3.0, 0.0, 2.0 * KROPI, 5.0, 0.0, 2.0 * KROPI);
  ASSERT_NE(spindle, nullptr);
  KROSurParam top;
  ASSERT_TRUE(spindle->GetParamOfPoint(KROMathPoint(0, 0, 4), top));
  ASSERT_LT(spindle->EvalPoint(top).DistanceTo(KROMathPoint(0, 0, 4)), 1e-9);
  for (const double sheet : {1.0, -1.0})
    for (const double d : {1.0, -1.0}) {
      KROSurParam foot;
      KROMathPoint image;
      ASSERT_TRUE(KROhkMultiNormalPoint::MeridianAxisCrossing(spindle, top, d, 1e-3, KROMathVector(4, 0, 3) * sheet,
                                                              foot, image))
          << sheet << " " << d;
      const double tube = 5.0 + sheet * d;
      EXPECT_NEAR(image.GetZ(), std::sqrt(tube * tube - 9.0), 1e-6) << sheet << " " << d;
      EXPECT_NEAR(spindle->EvalPoint(foot).DistanceTo(image), std::fabs(d), 1e-6) << sheet << " " << d;
    }
  KROSurParam foot;
  KROMathPoint image;
  KROSurParam off;
  ASSERT_TRUE(rev->GetParamOfPoint(KROMathPoint(2.5, 0, 5), off));
  EXPECT_FALSE(KROhkMultiNormalPoint::MeridianAxisCrossing(rev, off, 1.0, 1e-3, KROMathVector(0, 0, -1), foot, image));
  KROPlane* plane = f->CreatePlane(KROMathPlane(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1)));
  EXPECT_FALSE(KROhkMultiNormalPoint::MeridianAxisCrossing(plane, KROSurParam(0, 0, plane), 1.0, 1e-3,
                                                           KROMathVector(1, 0, 0), foot, image));
}

}  // namespace
