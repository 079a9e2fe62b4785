// Uni-normal points and degenerate points: the vertices of a sphere (every
// face around them sharing one normal) moved along it, their collapse at
// the centre, and a uni-normal point whose offset goes past the collapse
// of its surface halfway.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROCone.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROManThick.h"
#include "KROOffSurAtt.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkDegenPoint.h"
#include "KROhkHomotp.h"
#include "KROhkTestPoints.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDegen.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }

// A run of the vertex homotopy on the sphere R = 10 about the origin, every
// face offset by d.
struct SphereRun : kro_fixtures::ThickRun {
  KROManThick driver;
  explicit SphereRun(double d) : ThickRun(Sphere), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
  }
  template <class T>
  std::vector<T*> All(KROhkContext::Chain chain, T* (*cast)(KROhkAlgoElt*)) {
    std::vector<T*> out;
    KROhkChainMaster* c = context.GetChain(chain);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(c, nullptr); e; e = KROhkAlgoElt::Next(c, e))
      if (T* t = cast(e)) out.push_back(t);
    return out;
  }
};

class SphereHomotopy : public ::testing::TestWithParam<double> {};

// Every vertex of the sphere (the two on the equator and the poles) gives
// one uni-normal point over all its faces; +2 and -4 put every final
// vertex at 12 and 6 from the centre.
TEST_P(SphereHomotopy, VerticesMovedAlongTheNormal) {
  const double d = GetParam();
  SphereRun run(d);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  EXPECT_EQ(homotopy.Init(), 4);
  homotopy.Run();
  int initial = 0;
  for (KROhkUniSectorPoint* p : run.All(KROhkContext::Tp, KROhkUniSectorPoint::Cast))
    if (p->GetStatus() == KROhkPoint::Initial) {
      ++initial;
      EXPECT_NEAR(std::fabs(p->GetSingleTarget()), std::fabs(d), 1e-12);
      EXPECT_TRUE(p->GetResult() && p->GetResult()->GetStatus() == KROhkPoint::Final);
    }
  EXPECT_EQ(initial, 4);
  int finals = 0;
  for (KROhkVertexRep* v : run.All(KROhkContext::VRep, KROhkVertexRep::Cast)) {
    if (!v->IsFinal()) continue;
    ++finals;
    EXPECT_NEAR(v->GetBarycenter(true).DistanceTo(KROMathPoint(0, 0, 0)), 10.0 + d, run.context.GetTolerance());
    EXPECT_LE(v->GetMaxDistToBarycenter(), run.context.GetTolerance());
  }
  EXPECT_EQ(finals, 4);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::DgPt)), 0);
}
INSTANTIATE_TEST_SUITE_P(OutwardAndInward, SphereHomotopy, ::testing::Values(2.0, -4.0));

// -10: the faces collapse exactly at the centre (level 1, not an error,
// special case 2 in the run's log); the points of the equator's vertices
// meet one degenerate offset point there, which survives no surface and
// so builds nothing.
TEST(SphereHomotopy, CollapseAtTheCentre) {
  const std::string dir = ::testing::TempDir() + "/kro_thick_sphere_sc";
  mkdir(dir.c_str(), 0700);
  setenv("KROPLT_DEBUG_DIR", dir.c_str(), 1);
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  setenv("KROPLXDebugThickSpecialCaseOutput", "special", 1);
  std::string log;
  {
    SphereRun run(-10.0);
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickSpecialCaseOutput");
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    CapturedStreams quiet;
    homotopy.Run();
    quiet.End();
    bool collapsing = false;
    for (KROhkUniNormalPoint* p : run.All(KROhkContext::Tp, +[](KROhkAlgoElt* e) {
           return dynamic_cast<KROhkUniNormalPoint*>(KROhkPoint::Cast(e));
         }))
      for (int i = 0; i < p->GetNbSurfaces(); ++i)
        collapsing = collapsing || p->GetOffsetDegenState(i) == KROhkUtilDegen::AtCollapse;
    EXPECT_TRUE(collapsing);
    const std::vector<KROhkDegenPoint*> degen = run.All(KROhkContext::DgPt, KROhkDegenPoint::Cast);
    ASSERT_EQ(degen.size(), 1u);
    EXPECT_LE(degen[0]->GetPointXYZ().DistanceTo(KROMathPoint(0, 0, 0)), run.context.GetTolerance());
    EXPECT_GE(degen[0]->GetNbDegeneratedTpts(), 2);
    EXPECT_TRUE(degen[0]->IsDone());
    EXPECT_EQ(degen[0]->GetNbResults(), 0);
    std::ifstream in(dir + "/special");
    std::getline(in, log, '\0');
  }
  unsetenv("KROPLT_DEBUG_DIR");
  std::remove((dir + "/special").c_str());
  rmdir(dir.c_str());
  EXPECT_NE(log.find("SpecialCase0002"), std::string::npos) << log;
}

// The initial point at a pole: two surfaces between the two edges that
// reach the pole, the faces turning around it (poec 0 is poec n); adjacent
// surfaces share an edge curve, and the walk of the poecs gives each once.
TEST(UniNormalPoint, PoecsAroundAPole) {
  SphereRun run(2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.SetInitialThkPoints();
  KROhkUniSectorPoint* pole = nullptr;
  for (KROhkUniSectorPoint* p : run.All(KROhkContext::Tp, KROhkUniSectorPoint::Cast))
    if (p->GetNbSurfaces() == 2) pole = p;
  ASSERT_NE(pole, nullptr);
  EXPECT_TRUE(pole->TurnsAround());
  EXPECT_TRUE(pole->AreAdjacent(0, 1));
  EXPECT_EQ(pole->GetPairSharpness(0, 1), -1);
  int it = 0, indexes[2];
  int16_t sides[2];
  std::vector<KROPointOnEdgeCurve*> walked;
  while (KROPointOnEdgeCurve* q = pole->NextPoec(it, indexes, sides)) {
    walked.push_back(q);
    // The two faces at each meridian are oriented alike: the meridian is
    // used one way in one face and the other way in the other.
    EXPECT_EQ(std::abs(sides[0]), 1);
    EXPECT_EQ(sides[1], -sides[0]);
  }
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_NE(walked[0], walked[1]);
  EXPECT_EQ(pole->GetEdgeCurve(0, 1), walked[1]->GetEdgeCurve());
  KROCrvParam c;
  EXPECT_EQ(pole->GetCrvParam(0, 1, c, nullptr), 1);
  EXPECT_EQ(pole->GetCommonPoec(-1), walked[0]);
  // A different poec in an occupied slot is refused.
  KROPointOnEdgeCurve* swapped[2] = {walked[1], walked[0]};
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] {
              pole->SetSurfaceData(0, pole->GetSurface(0), pole->GetSurParam(0), swapped, nullptr, 0, 0.0);
            }).key,
            "TopOpIntShell");
}

// Uni-normal points off a run: a null single target gives a copy, Final
// or Waiting by the done offsets; opposite signs give opposite targets.
TEST(UniNormalPoint, CopiesAndSigns) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* plane = run.FaceAt(2, 0)->GetSurface();
  KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
  for (double done : {0.0, 1.5}) {
    KROhkUniNormalPoint* p = new KROhkUniNormalPoint(&run.context, nullptr, nullptr, 2, 0.0);
    for (int i = 0; i < 2; ++i)
      p->SetSurfaceData(i, plane, KROSurParam(1, 1, plane), none, nullptr, static_cast<int16_t>(i ? -1 : 1), done);
    EXPECT_TRUE(p->IsClone());
    p->Run(1);
    ASSERT_NE(p->GetResult(), nullptr);
    EXPECT_EQ(p->GetResult()->GetStatus(), done ? KROhkPoint::Waiting : KROhkPoint::Final);
    EXPECT_EQ(p->GetResult()->GetDoneOffset(1), done);
  }
  KROhkUniNormalPoint* q = new KROhkUniNormalPoint(&run.context, nullptr, nullptr, 3, 2.5);
  for (int i = 0; i < 3; ++i)
    q->SetSurfaceData(i, plane, KROSurParam(1, 1, plane), none, nullptr, static_cast<int16_t>(i == 1 ? -1 : 1), 0.0);
  EXPECT_EQ(q->GetTargetOffset(0), 2.5);
  EXPECT_EQ(q->GetTargetOffset(1), -2.5);
  EXPECT_TRUE(q->AreAdjacent(0, 2));
  EXPECT_EQ(q->GetPairSharpness(0, 2), -1);
  EXPECT_EQ(q->GetEdgeCurve(0, 2), nullptr);
  KROCrvParam c;
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { q->GetCrvParam(0, 1, c, nullptr); }).key, "TopOpIntShell");
  EXPECT_EQ(CatchError([&] { new KROhkUniNormalPoint(&run.context, nullptr, nullptr, 0, 1.0); }).key, "TopOpIntShell");
}

// A uni-normal point on the cylinder r = 5 moved 7 towards the axis: the
// Waiting son is past the collapse; a Degener point stands where the
// surface collapses (5 inwards, 2 left to go) and its degenerate offset
// point on the axis.
TEST(UniNormalPoint, CollapseHalfway) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* s = run.f.Get()->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  new KROOffSurAtt(&run.context, s);
  KROSurParam p;
  s->GetParamOfPoint(KROMathPoint(3, 4, 2), p);
  p.SetReference(s);
  const KROMathVector radial(3, 4, 0);
  const double inward = KROMathVector(s->EvalNormal(p)) * radial > 0.0 ? -1.0 : 1.0;
  KROhkUniNormalPoint* u = new KROhkUniNormalPoint(&run.context, nullptr, nullptr, 1, 7.0 * inward);
  KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
  u->SetSurfaceData(0, s, p, none, nullptr, 1, 0.0);
  CapturedStreams quiet;
  u->Run(0);
  quiet.End();
  ASSERT_NE(u->GetResult(), nullptr);
  EXPECT_EQ(u->GetResult()->GetStatus(), KROhkPoint::Waiting);
  EXPECT_EQ(u->GetResult()->GetOffsetDegenState(0), KROhkUtilDegen::PastCollapse);
  KROhkUniNormalPoint* degen = nullptr;
  for (KROhkPoint* son = u->GetFirstSon(); son; son = son->GetNextBrother())
    if (son->GetStatus() == KROhkPoint::Degener) degen = dynamic_cast<KROhkUniNormalPoint*>(son);
  ASSERT_NE(degen, nullptr);
  EXPECT_NEAR(degen->GetDoneOffset(0), 5.0 * inward, 1e-9);
  EXPECT_NEAR(degen->GetSingleTarget(), 2.0 * inward, 1e-9);
  EXPECT_EQ(degen->GetOffsetDegenState(0), KROhkUtilDegen::AtCollapse);
  ASSERT_NE(degen->GetDegenPt(), nullptr);
  EXPECT_LE(degen->GetDegenPt()->GetPointXYZ().DistanceTo(KROMathPoint(0, 0, 2)), run.context.GetTolerance());
  // A degeneration within the resolution of it shares the degenerate
  // point.
  KROhkUniNormalPoint* again = new KROhkUniNormalPoint(*degen);
  const int16_t levels[1] = {KROhkUtilDegen::AtCollapse};
  KROhkUtilDegen::ProcessDegeneration(again, levels);
  EXPECT_EQ(again->GetDegenPt(), degen->GetDegenPt());
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::DgPt)), 1);
}

}  // namespace

// A pyramid's apex (0,0,10) over the square [-5,5]^2 on z = 0: its four
// walls offset by d meet at (0, 0, 10 + d sqrt 5) (half-angle atan 1/2);
// three of the walls meet there too; two walls, or walls offset apart,
// have no common point.
TEST(MultiNormalPoints, PyramidApexAtThePlanesOffsetIntersection) {
  const double s5 = std::sqrt(5.0);
  std::vector<KROMathPlane> walls;
  for (const KROMathVector& n : {KROMathVector(2, 0, 1), KROMathVector(-2, 0, 1), KROMathVector(0, 2, 1),
                                 KROMathVector(0, -2, 1)})
    walls.emplace_back(KROMathPoint(0, 0, 10), KROMathDirection(n));
  struct Case {
    size_t planes;
    double d;
    bool meets;
  };
  for (const Case c : {Case{4, 1.0, true}, Case{4, -1.0, true}, Case{3, 2.0, true}, Case{2, 1.0, false}}) {
    const std::vector<KROMathPlane> p(walls.begin(), walls.begin() + static_cast<long>(c.planes));
    KROMathPoint image(-1, -1, -1);
    EXPECT_EQ(KROhkUtilDistrict::PlanesMeetingPoint(p, std::vector<double>(c.planes, c.d), 1e-9, image), c.meets);
    if (!c.meets) continue;
    EXPECT_NEAR(image.GetX(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetY(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetZ(), 10.0 + c.d * s5, 1e-9) << c.planes << " " << c.d;
  }
  KROMathPoint image;
  EXPECT_FALSE(KROhkUtilDistrict::PlanesMeetingPoint(walls, {1.0, 1.0, 1.0, 2.0}, 1e-9, image));
}

// The cone with apex (0,0,10) over the circle r = 5 on z = 0, offset by
// +1 / -1 along its outward normal: the offset cone's apex is the apex
// moved along the axis by sqrt 5 (half-angle atan 1/2), out of the cone
// or into it: z = 12.2360680 / 7.7639320.
TEST(MultiNormalPoints, ConeApexAtTheOffsetConesApex) {
  FactoryScope f;
  KROCone* cone = f.Get()->CreateCone(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, KROPIBY2 + std::atan(0.5), 0.0, KRO2PI,
                                0.0, std::sqrt(125.0));
  ASSERT_NE(cone, nullptr);
  // The outward normal points away from the axis: the signed offset on the
  // surface is the face's value times that sign.
  KROSurLimits limits;
  cone->GetLimits(limits);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  const double u = 0.5 * (u0 + u1), v = 0.5 * (v0 + v1);
  KROMathDirection n;
  ASSERT_TRUE(cone->EvaluateNormal(u, v, n));
  const KROMathPoint p = cone->EvalPoint(u, v);
  const double sign = n * KROMathVector(p.GetX(), p.GetY(), 0.0) > 0.0 ? 1.0 : -1.0;
  for (const double d : {1.0, -1.0}) {
    KROMathPoint image(-1, -1, -1);
    ASSERT_TRUE(KROhkUtilDistrict::ConeApexImage(cone, KROSurParam(u, v, cone), sign * d, image));
    EXPECT_NEAR(image.GetX(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetY(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetZ(), 10.0 + d * std::sqrt(5.0), 1e-9) << d;
  }
}

// The same cone reaching past its apex as far as the model goes (slant up
// to 1e6): the middle of its limits lies on the far nappe, where the
// normal turns over. The image is read on the nappe of the parameter
// given: on the near one as above, on the far one the same signed offset
// goes the other way along the axis.
TEST(MultiNormalPoints, ConeApexImageOnEachNappe) {
  FactoryScope f;
  const double apex = std::sqrt(125.0);
  KROCone* cone = f.Get()->CreateCone(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, KROPIBY2 + std::atan(0.5), 0.0, KRO2PI,
                                      0.0, 1e6);
  ASSERT_NE(cone, nullptr);
  const KROSurParam near(1.0, 0.5 * apex, cone), far(1.0, 2.0 * apex, cone);
  KROMathDirection n;
  ASSERT_TRUE(cone->EvaluateNormal(near.GetU(), near.GetV(), n));
  const KROMathPoint p = cone->EvalPoint(near.GetU(), near.GetV());
  const double sign = n * KROMathVector(p.GetX(), p.GetY(), 0.0) > 0.0 ? 1.0 : -1.0;
  for (const double d : {1.0, -1.0}) {
    KROMathPoint image(-1, -1, -1);
    ASSERT_TRUE(KROhkUtilDistrict::ConeApexImage(cone, near, sign * d, image));
    EXPECT_NEAR(image.GetZ(), 10.0 + d * std::sqrt(5.0), 1e-9) << d;
    ASSERT_TRUE(KROhkUtilDistrict::ConeApexImage(cone, far, sign * d, image));
    EXPECT_NEAR(image.GetX(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetY(), 0.0, 1e-9);
    EXPECT_NEAR(image.GetZ(), 10.0 - d * std::sqrt(5.0), 1e-9) << d;
  }
}
