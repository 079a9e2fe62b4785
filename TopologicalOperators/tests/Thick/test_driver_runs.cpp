// The domain driver's whole run after single-vertex runs, what a failed run
// leaves, and the address switch of the dumps read from a pilot file.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathPoint.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROOffSurAtt.h"
#include "KROSharpTriPoint.h"
#include "KROSurLimits.h"
#include "KROhkAlgoElt.h"
#include "KROhkBiPoint.h"
#include "KROhkHomotp.h"
#include "KROhkUtilOffset.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

KROVertex* VertexAt(KROBody* body, const KROMathPoint& p) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 0)) {
    KROVertex* v = static_cast<KROVertex*>(c);
    if (v->GetPoint()->GetMathPoint().DistanceTo(p) < 1e-9) return v;
  }
  return nullptr;
}

int Count(KROhkContext& context, KROhkContext::Chain chain) {
  return KROhkAlgoElt::GetNbElements(context.GetChain(chain));
}

// The barycentres of the final vertex reps.
std::vector<KROMathPoint> FinalPoints(KROhkContext& context) {
  std::vector<KROMathPoint> points;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(context)) points.push_back(v->GetBarycenter(true));
  return points;
}

// How many of the points stand within tol of p.
int Near(const std::vector<KROMathPoint>& points, const KROMathPoint& p, double tol) {
  int n = 0;
  for (const KROMathPoint& q : points) n += q.DistanceTo(p) < tol ? 1 : 0;
  return n;
}

// What a run through the driver leaves, through the face reps
// (RunThroughFaceReps, so that the stages stay to be read).
struct RunFigures {
  CaughtError stop;
  std::vector<KROMathPoint> finals;
  int points = 0, surfReps = 0, edgeReps = 0;
};

RunFigures WholeRun(kro_fixtures::OffsetFacesRun& run) {
  RunFigures r;
  CapturedStreams quiet;
  r.stop = CatchError([&] { run.driver.RunThroughFaceReps(); });
  quiet.End();
  r.finals = FinalPoints(run.context);
  r.points = Count(run.context, KROhkContext::Tp);
  r.surfReps = Count(run.context, KROhkContext::SRep);
  r.edgeReps = run.driver.GetNbEdgeReps();
  return r;
}

struct AloneCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
  // The vertices run alone first, and where the first one ends.
  std::vector<KROMathPoint> alone;
  KROMathPoint firstImage;
  // Every final vertex rep of the whole run.
  std::vector<KROMathPoint> finals;
};

const double kPhi = 0.5 * (1.0 + std::sqrt(5.0));

std::vector<KROMathPoint> BoxCorners(double lo0, double hi0, double lo1, double hi1, double lo2, double hi2) {
  std::vector<KROMathPoint> corners;
  for (double x : {lo0, hi0})
    for (double y : {lo1, hi1})
      for (double z : {lo2, hi2}) corners.emplace_back(x, y, z);
  return corners;
}

class WholeRunAfterSingleVertices : public ::testing::TestWithParam<AloneCase> {};

// Vertices run alone through the driver (the stages made on the first
// call and kept), then the run through the face reps by the same driver:
// the run
// starts again from an empty domain (the stages and reps of the
// single-vertex runs go) and gives what a driver of its own gives: the
// same final vertex reps (the box +2: the 8 corners of
// [-2,12]x[-2,22]x[-2,32]; the cone r = 5, h = 10 by +1: the apex at
// (0, 0, 10 + sqrt 5) = 12.2360680, the base vertices at x = +-(5 + phi) =
// +-6.6180340 on z = -1), the same counts of thick points, surface reps
// and edge reps, and no error.
TEST_P(WholeRunAfterSingleVertices, GivesWhatAFreshRunGives) {
  const AloneCase& c = GetParam();
  RunFigures fresh;
  {
    kro_fixtures::OffsetFacesRun run(c.make, c.d);
    fresh = WholeRun(run);
  }
  ASSERT_EQ(fresh.stop.number, -1) << fresh.stop.key;
  ASSERT_EQ(fresh.finals.size(), c.finals.size());
  for (const KROMathPoint& p : c.finals) EXPECT_EQ(Near(fresh.finals, p, 1e-7), 1) << p.GetX() << " " << p.GetZ();

  kro_fixtures::OffsetFacesRun run(c.make, c.d);
  KROhkVertexRep* first = nullptr;
  {
    CapturedStreams quiet;
    for (const KROMathPoint& at : c.alone) {
      KROVertex* v = VertexAt(run.body, at);
      ASSERT_NE(v, nullptr);
      KROhkVertexRep* rep = run.driver.RunOnOneVertex(v);
      ASSERT_NE(rep, nullptr);
      if (!first) first = rep;
    }
  }
  ASSERT_NE(run.driver.GetHomotp(), nullptr);
  EXPECT_EQ(Count(run.context, KROhkContext::VRep), static_cast<int>(c.alone.size()));
  KROhkPoint* last = first->GetFirstThkPoint();
  while (last && last->GetResult()) last = last->GetResult();
  ASSERT_NE(last, nullptr);
  EXPECT_LT(kro_fixtures::ImageOf(last).DistanceTo(c.firstImage), 1e-7);

  const RunFigures after = WholeRun(run);
  EXPECT_EQ(after.stop.number, -1) << after.stop.className << " " << after.stop.key;
  ASSERT_NE(run.driver.GetHomotp(), nullptr);
  EXPECT_EQ(run.driver.GetOffsetFailure(), 0);
  ASSERT_EQ(after.finals.size(), c.finals.size());
  for (const KROMathPoint& p : c.finals) EXPECT_EQ(Near(after.finals, p, 1e-7), 1) << p.GetX() << " " << p.GetZ();
  EXPECT_EQ(after.points, fresh.points);
  EXPECT_EQ(after.surfReps, fresh.surfReps);
  EXPECT_EQ(after.edgeReps, fresh.edgeReps);
  EXPECT_GT(after.edgeReps, 0);
  // Every face has its own offset surface once (no face kept the surface
  // a single-vertex run gave it while another rep got a new one).
  for (KROFace* face : kro_fixtures::FacesOf(run.body)) {
    KROSurface* image = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, face);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(KROhkSurfRep::Find(&run.context, image), nullptr);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Runs, WholeRunAfterSingleVertices,
    ::testing::Values(
        AloneCase{"BoxOneCorner", kro_fixtures::Box, 2.0, {KROMathPoint(10, 20, 30)}, KROMathPoint(12, 22, 32),
                  BoxCorners(-2, 12, -2, 22, -2, 32)},
        AloneCase{"BoxTwoCorners", kro_fixtures::Box, 2.0, {KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)},
                  KROMathPoint(-2, -2, -2), BoxCorners(-2, 12, -2, 22, -2, 32)},
        AloneCase{"BoxInwards", kro_fixtures::Box, -2.0, {KROMathPoint(10, 0, 30)}, KROMathPoint(8, 2, 28),
                  BoxCorners(2, 8, 2, 18, 2, 28)},
        AloneCase{"ConeApex",
                  Cone,
                  1.0,
                  {KROMathPoint(0, 0, 10)},
                  KROMathPoint(0, 0, 10 + std::sqrt(5.0)),
                  {KROMathPoint(0, 0, 10 + std::sqrt(5.0)), KROMathPoint(5 + kPhi, 0, -1),
                   KROMathPoint(-5 - kPhi, 0, -1)}}),
    [](const ::testing::TestParamInfo<AloneCase>& i) { return std::string(i.param.name); });

// The keys the stages put on the input (the offsets and touch codes, put
// before the run, and the initial edge reps, kept across domains, aside).
const KROhkContext::Key kStageKeys[] = {KROhkContext::SurfaceOffsetKey, KROhkContext::InitECrvKey,
                                        KROhkContext::ImageSurfaceKey,  KROhkContext::SRepKey,
                                        KROhkContext::FRepKey,          KROhkContext::VRepKey,
                                        KROhkContext::ERepKey,          KROhkContext::ECrvRepKey};

// The cells of the body, their faces' surfaces and their edges' curves
// that carry one of the keys, as text ("" when none).
std::string Carriers(KROBody* body, const std::vector<int32_t>& keys) {
  std::string found;
  for (KROCell* cell : kro_fixtures::CellsOf(body, -1))
    for (int32_t key : keys) {
      bool on = cell->HasAttribute(key);
      if (cell->GetDimension() == 2) on = on || static_cast<KROFace*>(cell)->GetSurface()->HasAttribute(key);
      if (cell->GetDimension() == 1) on = on || static_cast<KROEdge*>(cell)->GetCurve()->HasAttribute(key);
      if (on) found += "cell of dimension " + std::to_string(cell->GetDimension()) + " key " + std::to_string(key) + "\n";
    }
  return found;
}

struct FailCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
  // Whether the surface reps may turn degenerate.
  int16_t degeneracy;
  const char* className;
  const char* key;
  int number;
};
class FailedRun : public ::testing::TestWithParam<FailCase> {};

// A run that fails inside its stages: the cylinder r = 5 by -7 (past its
// axis) with degeneracy refused gives the input error 15
// "TopOpInOffsetValue" where the lateral offset surface is built; the
// sphere R = 10 by -12 and the torus's tube likewise. (The creased slab,
// which stopped at its internal rescue, now goes through it: see
// HomRescues.) The driver cleans before the error goes on:
// no stage is left, every chain but the initial edge reps (one per edge)
// is empty, and the input carries none of the stages' keys while the
// context lives; once the context goes, the input carries none of the
// run's keys and the factory holds exactly its former objects.
TEST_P(FailedRun, LeavesTheInputAndTheFactoryAsTheyWere) {
  const FailCase& c = GetParam();
  FactoryScope f;
  KROBody* body = c.make(f);
  KROGeometryVector former;
  f.Get()->GetObjects(former);
  const int edges = static_cast<int>(kro_fixtures::CellsOf(body, 1).size());
  std::vector<int32_t> all, stage;
  {
    KROhkDbgPilot debug(1, 0);
    KROhkContext context(body, 1, &debug);
    KROManThick driver(&context, body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, c.d, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkChainMaster* reps = context.GetChain(KROhkContext::SRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(reps, nullptr); e; e = KROhkAlgoElt::Next(reps, e))
      KROhkSurfRep::Cast(e)->SetDegeneracyAllowed(c.degeneracy);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { driver.Run(); });
    quiet.End();
    ASSERT_TRUE(e.raised);
    EXPECT_EQ(e.className, c.className);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(driver.GetHomotp(), nullptr);
    EXPECT_EQ(driver.GetOffSur(), nullptr);
    EXPECT_EQ(driver.GetEdgeOff(), nullptr);
    for (int k = 0; k < KROhkContext::NbChains; ++k) {
      const int n = KROhkAlgoElt::GetNbElements(context.GetChain(k));
      EXPECT_EQ(n, k == KROhkContext::IERep ? edges : 0) << context.GetChain(k)->GetShortClassName();
    }
    for (KROhkContext::Key k : kStageKeys) stage.push_back(context.GetKey(k));
    EXPECT_EQ(Carriers(body, stage), "");
    for (int k = 0; k < KROhkContext::NbKeys; ++k) all.push_back(context.GetKey(static_cast<KROhkContext::Key>(k)));
    // The run's geometry is the context's until it goes.
    EXPECT_GE(f.Get()->GetNbObjects(), static_cast<int>(former.size()));
  }
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  EXPECT_EQ(now, former);
  EXPECT_EQ(Carriers(body, all), "");
}
INSTANTIATE_TEST_SUITE_P(
    Runs, FailedRun,
    ::testing::Values(FailCase{"CylinderPastItsAxis", kro_fixtures::Cylinder, -7.0, 0, "KROTopOpInError",
                               "TopOpInOffsetValue", 15},
                      FailCase{"SpherePastItsCentre",
                               [](KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); },
                               -12.0, 0, "KROTopOpInError", "TopOpInOffsetValue", 15},
                      FailCase{"TorusTube", [](KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10.0, 2.0); },
                               -3.0, 0, "KROTopOpInError", "TopOpInOffsetValue", 15}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// The cone r = 5, h = 10 by -1 through its vertex homotopy alone, without
// the edges' initial edge-curve objects the driver prepares: the apex's
// inward catch-ups find no offset edge curve to follow and the stage
// raises the internal error (13) at once, rather than anything worse;
// prepared as the driver prepares it, the apex ends at (0, 0, 10 - sqrt 5)
// = 7.7639320. (The timing of this homotopy had skipped the preparation.)
TEST(ThickDriver, InwardConeHomotopyNeedsThePreparedEdgeCurves) {
  for (bool prepared : {false, true}) {
    kro_fixtures::ThickRun run(Cone);
    KROManThick driver(&run.context, run.body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(run.body)) KROhkUtilAttrib::SetOffset(&run.context, face, visit, -1.0, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(run.body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, run.body);
    driver.MakeOffSur();
    if (prepared) KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, run.body->GetDomain(1));
    KROhkHomotp homotopy(&driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { homotopy.Run(); });
    quiet.End();
    if (!prepared) {
      EXPECT_EQ(e.className, "KROTopOpIntError");
      EXPECT_EQ(e.number, 13);
      continue;
    }
    EXPECT_FALSE(e.raised) << e.key;
    EXPECT_EQ(Near(FinalPoints(run.context), KROMathPoint(0, 0, 10 - std::sqrt(5.0)), 1e-7), 1);
  }
}

// A plain bi-point (a staple) aims at no offset: its target offset is an
// internal error for every index; the bi-points moved by a homotopy answer
// theirs (sharp and curve/surface kinds).
TEST(BiPointTargets, OnlyMovedBiPointsAnswerTheirTargets) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface()};
  const KROMathPoint at(10, 20, 15);
  const KROSurParam p[2] = {kro_fixtures::ParamOf(s[0], at), kro_fixtures::ParamOf(s[1], at)};
  const double targets[2] = {2.0, -3.0};
  KROhkBiPoint* plain = new KROhkBiPoint(&run.context, s, p);
  KROhkBiPoint* sharp = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  KROEdgeCurve* curve = nullptr;
  for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(cell)->GetBoundingBox(b);
    if (b.GetMin(0) > 9.9 && b.GetMin(1) > 19.9) curve = static_cast<KROEdge*>(cell)->GetCurve();
  }
  ASSERT_NE(curve, nullptr);
  KROhkBiPoint* onCurve = new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, 15.0, targets);
  CapturedStreams quiet;
  for (int i : {0, 1, -1, 2}) {
    const CaughtError e = CatchError([&] { plain->GetTargetOffset(i); });
    EXPECT_EQ(e.key, "TopOpIntShell") << i;
    EXPECT_EQ(e.number, 13) << i;
  }
  for (KROhkBiPoint* moved : {sharp, onCurve}) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(moved->GetTargetOffset(i), targets[i]) << i;
    for (int bad : {-1, 2}) EXPECT_EQ(CatchError([&] { moved->GetTargetOffset(bad); }).key, "TopOpIntShell");
  }
  // Through the base, as the stages ask.
  const KROhkPoint* base = plain;
  EXPECT_EQ(CatchError([&] { base->GetTargetOffset(0); }).number, 13);
  base = sharp;
  EXPECT_EQ(base->GetTargetOffset(1), -3.0);
}

// The curve/surface tri-point at the box corner (10, 20, 30): the edge x =
// 10, y = 20 carried out by 1 on its two faces against the plane z = 30
// moved up by 3, that plane held to x <= 10.5. The run stops on that
// border (its point on the plane at x = 10.5). The stop goes to the stop
// analysis: under the flag its rescue is asked (a seam rescue: the plane
// is its own partner with its limits stored, but nothing goes across a
// plane), without the flag nothing more; either way the result stays Stop.
TEST(CrvSurTriPointStops, BorderStopGoesToTheStopAnalysis) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  const KROMathPoint at(10, 20, 30);
  KROSurface* x = run.FaceAt(0, 10.0)->GetSurface();
  KROSurface* y = run.FaceAt(1, 20.0)->GetSurface();
  KROSurface* z = run.FaceAt(2, 30.0)->GetSurface();
  for (KROSurface* q : {x, y, z})
    if (!KROOffSurAtt::Find(&run.context, q)) new KROOffSurAtt(&run.context, q);
  KROEdgeCurve* curve = nullptr;
  for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(cell)->GetBoundingBox(b);
    if (b.GetMin(0) > 9.9 && b.GetMin(1) > 19.9) curve = static_cast<KROEdge*>(cell)->GetCurve();
  }
  ASSERT_NE(curve, nullptr);
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  KROSurLimits max, held;
  z->GetMaxLimits(max);
  const KROSurParam lo = kro_fixtures::ParamOf(z, KROMathPoint(-100, 20, 30));
  const KROSurParam hi = kro_fixtures::ParamOf(z, KROMathPoint(10.5, 20, 30));
  if (std::fabs(hi.GetU() - lo.GetU()) > 1.0)
    held.SetLimits(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()), max.GetVMin(), max.GetVMax());
  else
    held.SetLimits(max.GetUMin(), max.GetUMax(), std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
  held.SetReference(z);
  KROSurface* s[3] = {x, y, z};
  const KROSurParam p[3] = {kro_fixtures::ParamOf(x, at), kro_fixtures::ParamOf(y, at), kro_fixtures::ParamOf(z, at)};
  const double sx = kro_fixtures::Signed(x, p[0], KROMathVector(1, 0, 0), 1.0);
  const int16_t signs[2] = {static_cast<int16_t>(sx),
                            static_cast<int16_t>(sx * kro_fixtures::Signed(y, p[1], KROMathVector(0, 1, 0), 1.0))};
  const double up = kro_fixtures::Signed(z, p[2], KROMathVector(0, 0, 1), 3.0);
  for (int16_t flag : {1, 0}) {
    SCOPED_TRACE(flag);
    KROCrvSurTriPoint* point = new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), sx, signs, up);
    point->SetLimits(2, held);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { point->Run(flag); });
    quiet.End();
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_NE(point->GetIsoStop(2), 0);
    EXPECT_EQ(point->GetCurveStop(0), 0);
    EXPECT_NEAR(z->EvalPoint(point->GetResult()->GetSurParam(2)).GetX(), 10.5, 1e-6);
    // Under the flag the analysis asks the seam rescue of the plane held
    // by its stored limits: a plane does not close, nothing goes across
    // and the result stays Stop.
    EXPECT_FALSE(e.raised) << e.key << quiet.out;
    EXPECT_EQ(quiet.out.find("BFTIER"), std::string::npos) << quiet.out;
  }
}

// ---------------------------------------------------------------- address switch

// Runs `child` in a new process whose debug pilot reads a file holding
// `pilot`; the child's exit status tells what failed (0: nothing).
void InChildWithPilot(const char* name, const std::string& pilot, void (*child)()) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool inChild = std::getenv("KROPLXDebugThickFile") != nullptr;
  std::string path;
  if (!inChild) {
    path = ::testing::TempDir() + "/kro_thick_" + name + "_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << pilot;
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
  }
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  if (inChild) return;
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickFile");
  std::remove(path.c_str());
}

// What the context's dump writes.
std::string ContextDump(const KROhkContext& context) {
  KROPLXOutput::std_out.BeginCapture();
  context.Dump(KROPLXOutput::std_out);
  return KROPLXOutput::std_out.EndCapture();
}

// "ShowAddr" 1 in the pilot file: the formatted addresses of the dumps
// ("0x" and 8 uppercase hexadecimal digits) follow it before any run
// context reads it, and the switch is on afterwards; a chain master's
// dump and the context's write addresses, not tags.
void AddressesOn() {
  int status = 0;
  const void* some = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x1234ABCDu));
  if (FormatTraceAddress(some) != "0x1234ABCD") status |= 1;
  if (KROhkShowAddr != 1) status |= 2;
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  {
    KROhkContext context(kro_fixtures::Box(f), 1, &debug);
    const std::string dump = ContextDump(context);
    char own[64];
    std::snprintf(own, sizeof own, "adresse         =0x%016" PRIxPTR "\n", reinterpret_cast<uintptr_t>(&context));
    if (dump.find(own) == std::string::npos) status |= 4;
    KROPLXOutput::std_out.BeginCapture();
    context.GetChain(KROhkContext::VRep)->Dump(KROPLXOutput::std_out);
    const std::string chain = KROPLXOutput::std_out.EndCapture();
    if (chain.find(" KROhkChainMaster 0x") != 0) status |= 8;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

TEST(ThickAddressSwitchDeathTest, OnInThePilotFile) {
  InChildWithPilot("showaddr_on", "begin ShowAddr\n1\nend \n", AddressesOn);
}

// "ShowAddr" 0 in the pilot file while the process had set the switch:
// the named value wins. A run context made then turns the switch off, and
// the dumps write tags and "<NOT NULL>" again.
void AddressesOffAgain() {
  int status = 0;
  KROhkShowAddr = 1;
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  {
    KROhkContext context(kro_fixtures::Box(f), 1, &debug);
    if (KROhkShowAddr != 0) status |= 1;
    const std::string dump = ContextDump(context);
    if (dump.find("adresse         =<KROhkContext>\n") == std::string::npos) status |= 2;
    if (dump.find("0x") != std::string::npos) status |= 4;
    if (FormatTraceAddress(&context) != "<NOT NULL>") status |= 8;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

TEST(ThickAddressSwitchDeathTest, OffInThePilotFileWins) {
  InChildWithPilot("showaddr_off", "begin ShowAddr\n0\nend \n", AddressesOffAgain);
}

}  // namespace
