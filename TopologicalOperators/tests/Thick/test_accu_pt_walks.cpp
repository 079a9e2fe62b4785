// Accumulation points: the thick points two points share (with and
// without their twins), the vertex rep taken from the thick points, the
// pole flag through the twins, and the consistency check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::StillPoint;

namespace {

// Three points P, Q, R of the sphere's surface rep and two thick points of
// three surfaces: P holds T1 at 0 and 1 (two of its surfaces share the rep)
// and T2 at 0; Q holds T1 at 2 and T2 at 1; R holds T2 at 2.
struct SharedFixture {
  FactoryScope f;
  KROBody* sphere = kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context{sphere, 1, &debug};
  KROSurface* s = kro_fixtures::FacesOf(sphere)[0]->GetSurface();
  KROhkSurfRep* rep = (new KROOffSurAtt(&context, s))->GetSurfRep(0.0, 1);
  KROhkAccuPt* P = Make(0.1);
  KROhkAccuPt* Q = Make(0.2);
  KROhkAccuPt* R = Make(0.3);
  StillPoint* T1 = new StillPoint(&context, 3);
  StillPoint* T2 = new StillPoint(&context, 3);
  SharedFixture() {
    T1->SetAccuPtBackRef(0, P);
    T1->SetAccuPtBackRef(1, P);
    T2->SetAccuPtBackRef(0, P);
    T1->SetAccuPtBackRef(2, Q);
    T2->SetAccuPtBackRef(1, Q);
    T2->SetAccuPtBackRef(2, R);
  }
  KROhkAccuPt* Make(double u) {
    KROhkAccuPt* p = new KROhkAccuPt(&context, rep, 1);
    p->SetSurParam(KROSurParam(u, 0.2, s));
    return p;
  }
};

struct Hit {
  const KROhkPoint* point;
  int32_t a, b;
  bool operator==(const Hit& o) const { return point == o.point && a == o.a && b == o.b; }
};

std::vector<Hit> Walk(KROhkAccuPt* a, KROhkAccuPt* b, int twins) {
  KROhkAccuPt* const points[2] = {a, b};
  KROhkAccuPt::SharedIter it;
  KROhkAccuPt::BeginShared(it, points);
  std::vector<Hit> hits;
  int32_t idx[2];
  while (KROhkPoint* t = KROhkAccuPt::NextShared(it, idx, twins)) hits.push_back({t, idx[0], idx[1]});
  // The end answers -1, -1 and stays at the end.
  EXPECT_EQ(idx[0], -1);
  EXPECT_EQ(idx[1], -1);
  EXPECT_EQ(KROhkAccuPt::NextShared(it, idx, twins), nullptr);
  return hits;
}

// Hits in the walk's order (a's entries outside, b's inside); one point
// with itself gives only its thick points at two different indexes; the
// twin search adds the twins of b, and a missing point is refused.
TEST(AccuPtShared, PairsOfEntriesAndTwins) {
  SharedFixture x;
  EXPECT_EQ(Walk(x.P, x.Q, 0), (std::vector<Hit>{{x.T1, 0, 2}, {x.T1, 1, 2}, {x.T2, 0, 1}}));
  EXPECT_EQ(Walk(x.Q, x.P, 0), (std::vector<Hit>{{x.T1, 2, 0}, {x.T1, 2, 1}, {x.T2, 1, 0}}));
  EXPECT_EQ(Walk(x.P, x.P, 0), (std::vector<Hit>{{x.T1, 0, 1}, {x.T1, 1, 0}}));
  EXPECT_EQ(Walk(x.P, x.R, 0), (std::vector<Hit>{{x.T2, 0, 2}}));
  EXPECT_TRUE(Walk(x.Q, x.Q, 0).empty());
  // R joins Q's ring: from Q the walk meets R too; without twins it does
  // not.
  x.Q->MergeWithChain(x.R);
  EXPECT_EQ(Walk(x.P, x.Q, 0).size(), 3u);
  EXPECT_EQ(Walk(x.P, x.Q, 1), (std::vector<Hit>{{x.T1, 0, 2}, {x.T1, 1, 2}, {x.T2, 0, 1}, {x.T2, 0, 2}}));
  // Both ends in one ring: Q with itself through its twin R finds T2 at 1
  // and 2 both ways.
  EXPECT_EQ(Walk(x.Q, x.Q, 1), (std::vector<Hit>{{x.T2, 1, 2}, {x.T2, 2, 1}}));
  // A point without entries ends the walk at once.
  KROhkAccuPt* empty = x.Make(0.4);
  EXPECT_TRUE(Walk(empty, x.P, 1).empty());
  EXPECT_TRUE(Walk(x.P, empty, 1).empty());
  CapturedStreams quiet;
  KROhkAccuPt* const missing[2] = {x.P, nullptr};
  KROhkAccuPt::SharedIter it;
  EXPECT_EQ(CatchError([&] { KROhkAccuPt::BeginShared(it, missing); }).key, "TopOpIntShell");
}

// The vertex rep of the thick points: the one they agree on; two reps,
// or none, is an internal error.
TEST(AccuPtShared, VertexRepFromTheThickPoints) {
  SharedFixture x;
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { x.P->UpdateVRep(); }).key, "TopOpIntShell");
  KROhkVertexRep* v = new KROhkVertexRep(&x.context, nullptr, 1);
  KROhkVertexRep* w = new KROhkVertexRep(&x.context, nullptr, 1);
  x.T1->PutInVRep(v);
  x.P->UpdateVRep();
  EXPECT_EQ(x.P->GetVRep(), v);
  x.T2->PutInVRep(w);
  EXPECT_EQ(CatchError([&] { x.P->UpdateVRep(); }).key, "TopOpIntShell");
  x.R->UpdateVRep();
  EXPECT_EQ(x.R->GetVRep(), w);
}

// A point off the poles is flagged a pole once a twin stands at the
// sphere's pole.
TEST(AccuPtShared, PoleThroughTheTwins) {
  SharedFixture x;
  EXPECT_EQ(x.P->IsAPoleInTwins(), 0);
  KROSurLimits max;
  x.s->GetMaxLimits(max);
  KROhkAccuPt* pole = new KROhkAccuPt(&x.context, x.rep, 1);
  pole->SetSurParam(KROSurParam(max.GetUMin(), max.GetVMax(), x.s));
  x.P->MergeWithChain(pole);
  EXPECT_EQ(x.P->IsAPoleInTwins(), 1);
  EXPECT_EQ(x.Q->IsAPoleInTwins(), 0);
}

// A consistent point passes, also when the chain's numbers have run past
// its number of points (points deleted before); an entry whose thick
// point holds another point there is diagnosis 1, traced.
TEST(AccuPtShared, CheckDiagnoses) {
  SharedFixture x;
  for (int i = 0; i < 4; ++i) delete x.Make(0.5);
  KROhkAccuPt* late = x.Make(0.6);
  x.Q->MergeWithChain(late);
  x.Q->MergeWithChain(x.R);
  ASSERT_GT(late->GetNumber(), KROhkAlgoElt::GetNbElements(x.context.GetChain(KROhkContext::AcPt)));
  for (KROhkAccuPt* p : {x.P, x.Q, x.R, late}) EXPECT_NO_THROW(p->CheckValid(1));
  EXPECT_NO_THROW(KROhkAlgoElt::CheckAll(x.context.GetChain(KROhkContext::AcPt), 1));
  x.P->AddThkPoint(x.T2, 2);
  KROhkDbgPilot::Get()->SetDbg(13, 1);
  CapturedStreams streams;
  const std::string key = CatchError([&] { x.P->CheckValid(0); }).key;
  streams.End();
  KROhkDbgPilot::Get()->SetDbg(13, 0);
  EXPECT_EQ(key, "TopOpIntShell");
  EXPECT_NE(streams.out.find("diagnostic 1"), std::string::npos) << streams.out;
  EXPECT_EQ(x.P->RemoveThkPoint(x.T2), 1);
  x.T2->SetAccuPtBackRef(0, x.P);
  EXPECT_NO_THROW(x.P->CheckValid(1));
}

}  // namespace

// The pole test reads the model resolution, not the run's wider
// tolerance: on a sphere R = 10 run with ResolutionFactor 20 (tolerance
// 0.02), a point where the derivative along the parallel is 0.005 long is
// no pole; one at the pole is.
TEST(AccuPtShared, PoleOnTheModelResolution) {
  const std::string path = ::testing::TempDir() + "/kro_thick_pole_pilot.txt";
  std::ofstream(path) << "begin ResolutionFactor\n20\nend \n";
  setenv("KROPLXDebugThickPilot", "on", 1);
  setenv("KROPLXDebugThickFile", path.c_str(), 1);
  KROhkDbgPilot debug(1, 0);
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickFile");
  kro_fixtures::FactoryScope f;
  KROBody* sphere = kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0);
  KROhkContext context(sphere, 1, &debug);
  std::remove(path.c_str());
  ASSERT_DOUBLE_EQ(context.GetTolerance(), 0.02);
  KROSurface* s = kro_fixtures::FacesOf(sphere)[0]->GetSurface();
  KROhkSurfRep* rep = (new KROOffSurAtt(&context, s))->GetSurfRep(0.0, 1);
  KROSurLimits max;
  s->GetMaxLimits(max);
  // The parameters are arc lengths: |Su| = cos(latitude).
  const double lat = std::acos(0.005);
  KROhkAccuPt* near = new KROhkAccuPt(&context, rep, 1);
  near->SetSurParam(KROSurParam(max.GetUMin() + 1.0, 10.0 * lat, s));
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(near->GetSurParam().GetU(), near->GetSurParam().GetV(), &p, &su, &sv);
  ASSERT_NEAR(std::min(su.Norm(), sv.Norm()), 0.005, 1e-6);
  EXPECT_EQ(near->IsAPole(), 0);
  KROhkAccuPt* at = new KROhkAccuPt(&context, rep, 1);
  at->SetSurParam(KROSurParam(max.GetUMin() + 1.0, max.GetVMax(), s));
  EXPECT_EQ(at->IsAPole(), 1);
}
