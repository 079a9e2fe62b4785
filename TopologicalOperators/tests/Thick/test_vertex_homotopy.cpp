// The vertex homotopy stage on a box: initial vertex reps, sharp
// tri-points run onto the offset planes, final vertex reps at the corners
// of the offset box, and where the run stops for what is not built yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROOffSurAtt.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::StillPoint;

namespace {

// The offset of a face of the box [0,10]x[0,20]x[0,30] by where it lies.
typedef double (*OffsetRule)(const KROMathBox& faceBox);

// A run with a pilot file of named values (empty: none).
struct HomotopyRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug;
  KROhkContext context;
  KROManThick driver;
  const bool piloted;
  // The pilot may read its file until the run ends: removed with the run.
  ~HomotopyRun() {
    if (piloted) std::remove(PilotPath().c_str());
  }
  static KROBody* MakeBox(KROGeoFactory* f) {
    return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  }
  static std::string PilotPath() { return ::testing::TempDir() + "/kro_thick_homotopy_pilot.txt"; }
  static int16_t PilotFrom(const std::string& text) {
    if (text.empty()) return 0;
    const std::string path = PilotPath();
    std::ofstream(path) << text;
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
    return 0;
  }
  HomotopyRun(const std::string& pilot, OffsetRule rule)
      : body(MakeBox(f)), debug((PilotFrom(pilot), int16_t{1}), 0), context(body, 1, &debug),
        driver(&context, body->GetDomain(1)), piloted(!pilot.empty()) {
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
    if (context.GetPilot().GetTouchAllCells()) KROhkUtilAttrib::TouchAllInputCells(&context);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
  }
  // The final vertex reps' barycentres.
  std::vector<KROhkVertexRep*> FinalVReps() { return kro_fixtures::FinalVReps(context); }
};

bool HasCorner(const std::vector<KROMathPoint>& corners, const KROMathPoint& p, double tol) {
  for (const KROMathPoint& c : corners)
    if (c.DistanceTo(p) <= tol) return true;
  return false;
}

// The staples of the run (sharp bi-points without father).
std::vector<KROhkHomSharpBiPoint*> Staples(KROhkContext& context) {
  std::vector<KROhkHomSharpBiPoint*> staples;
  KROhkChainMaster* chain = context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkHomSharpBiPoint* p = dynamic_cast<KROhkHomSharpBiPoint*>(KROhkPoint::Cast(e));
    if (p && !p->GetFatherTpt()) staples.push_back(p);
  }
  return staples;
}

// A staple and its result are extrapolation triggers; the result's centre.
void StapleResult(KROhkHomSharpBiPoint* staple, KROhkPoint*& result, KROMathPoint& centre) {
  EXPECT_EQ(staple->GetStatus(), KROhkPoint::ExTrigger);
  result = staple->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetStatus(), KROhkPoint::ExTrigger);
  result->CheckDiameter(&centre);
}

class BoxHomotopy : public ::testing::TestWithParam<double> {};

// Box faces all offset by d: 8 initial vertex reps with one sharp
// tri-point each, 8 final vertex reps at the corners of the grown (or
// shrunk) box, every spread within HomTptMaxDiam x res, each face's rep
// holding its 4 corners as accumulation points.
TEST_P(BoxHomotopy, CornersOfTheOffsetBox) {
  static double d;
  d = GetParam();
  HomotopyRun run("", [](const KROMathBox&) { return d; });
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  run.driver.MakeOffSur();
  EXPECT_EQ(homotopy.Init(), 8);
  homotopy.Run();
  const std::vector<KROhkVertexRep*> finals = run.FinalVReps();
  ASSERT_EQ(finals.size(), 8u);
  std::vector<KROMathPoint> corners;
  for (double x : {-d, 10 + d})
    for (double y : {-d, 20 + d})
      for (double z : {-d, 30 + d}) corners.emplace_back(x, y, z);
  const double r = run.context.GetTolerance();
  const double spread = run.context.GetPilot().GetHomTptMaxDiam() * r;
  std::vector<KROMathPoint> found;
  for (KROhkVertexRep* v : finals) {
    const KROMathPoint b = v->GetBarycenter(true);
    EXPECT_TRUE(HasCorner(corners, b, 1e-9)) << b.GetX() << " " << b.GetY() << " " << b.GetZ();
    EXPECT_FALSE(HasCorner(found, b, 1.0));
    found.push_back(b);
    EXPECT_LE(v->GetMaxDistToBarycenter(), spread);
    EXPECT_EQ(v->CountThkPoints(), 1);
    EXPECT_EQ(v->GetAncestors().size(), 1u);
  }
  for (KROFace* face : kro_fixtures::FacesOf(run.body)) {
    KROSurface* image = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, face);
    ASSERT_NE(image, nullptr);
    KROhkSurfRep* rep = KROhkSurfRep::Find(&run.context, image);
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->GetNbAccuPts(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(HasCorner(corners, rep->GetAccuPt(i)->GetPoint(), 1e-9));
      EXPECT_NE(rep->GetAccuPt(i)->GetVRep(), nullptr);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusTwo, BoxHomotopy, ::testing::Values(2.0, -2.0));

// Every cell touched, offsets 1, 2, 3 on the faces x = 10, y = 20, z = 30
// only: (10,20,30) goes to (11,22,33), (10,0,0) to (11,0,0), (0,0,0) stays.
TEST(VertexHomotopy, TouchAllCellsAndPartialOffsets) {
  HomotopyRun run("begin TouchAllCells\n1\nend \n", [](const KROMathBox& b) {
    if (b.GetMin(0) > 9.5) return 1.0;
    if (b.GetMin(1) > 19.5) return 2.0;
    if (b.GetMin(2) > 29.5) return 3.0;
    return 0.0;
  });
  ASSERT_EQ(run.context.GetPilot().GetTouchAllCells(), 1);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  run.driver.MakeOffSur();
  EXPECT_EQ(homotopy.Init(), 8);
  homotopy.Run();
  std::vector<KROMathPoint> at;
  for (KROhkVertexRep* v : run.FinalVReps()) at.push_back(v->GetBarycenter(true));
  EXPECT_EQ(at.size(), 8u);
  for (const KROMathPoint& p : {KROMathPoint(11, 22, 33), KROMathPoint(11, 0, 0), KROMathPoint(0, 0, 0),
                                KROMathPoint(0, 22, 33), KROMathPoint(11, 22, 0)})
    EXPECT_TRUE(HasCorner(at, p, 1e-9)) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
}

// Cylinder r = 5, h = 10, every face by +1 / -1: the rim vertices follow
// the lateral edges (seam and split, smooth inside the lateral sector)
// onto the offset caps: (+-6, 0, -1), (+-6, 0, 11); (+-4, 0, 1), (+-4, 0, 9).
TEST(VertexHomotopy, CylinderRimsAlongTheLateralEdges) {
  for (double d : {1.0, -1.0}) {
    FactoryScope f;
    KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
    KROhkDbgPilot debug{1, 0};
    KROhkContext context(cyl, 1, &debug);
    KROhkUtilAttrib::CreateInitEdgeReps(&context, cyl);
    const int32_t visit = KROGiveUniqueAttributeKey();
    // Offsets go along the outward normal: the bottom cap, turned over in
    // its body, is given the same value as the others.
    for (KROFace* face : kro_fixtures::FacesOf(cyl)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, cyl);
    KROManThick driver(&context, cyl->GetDomain(1));
    driver.MakeOffSur();
    KROhkHomotp homotopy(&driver, cyl->GetDomain(1), nullptr);
    EXPECT_EQ(homotopy.Init(), 4);
    homotopy.Run();
    std::vector<KROMathPoint> at;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::VRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      KROhkVertexRep* v = KROhkVertexRep::Cast(e);
      if (!v->IsFinal()) continue;
      at.push_back(v->GetBarycenter(true));
      EXPECT_LE(v->GetMaxDistToBarycenter(), context.GetTolerance());
    }
    EXPECT_EQ(at.size(), 4u);
    for (double x : {-(5 + d), 5 + d})
      for (double z : {-d, 10 + d})
        EXPECT_TRUE(HasCorner(at, KROMathPoint(x, 0, z), 1e-6)) << d << " " << x << " " << z;
  }
}

// Staples on sharp edges: the edge x = 10, y = 20 marked with a smooth end
// gets one sharp bi-point at its middle, an extrapolation trigger whose
// result stands where both faces' offsets meet, (12, 22, 15); without the
// smooth end, or without an offset on either face, none. The final vertex
// reps are those of the corners either way.
TEST(VertexHomotopy, StaplesOnSharpEdgesWithSmoothEnds) {
  struct Case {
    bool smoothEnd;
    bool offsetFaces;
    int staples;
  };
  for (const Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
    static bool offsetFaces;
    offsetFaces = c.offsetFaces;
    HomotopyRun run("", [](const KROMathBox& b) {
      const bool atEdge = b.GetMin(0) > 9.5 || b.GetMin(1) > 19.5;
      return atEdge && !offsetFaces ? 0.0 : 2.0;
    });
    KROEdge* edge = nullptr;
    for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
      KROMathBox b;
      cell->GetBoundingBox(b);
      if (b.GetMin(0) > 9.5 && b.GetMin(1) > 19.5) edge = static_cast<KROEdge*>(cell);
    }
    ASSERT_NE(edge, nullptr);
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Sharp);
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    run.driver.MakeOffSur();
    homotopy.Init();
    // The districts record the edge sharp at both corners; the smooth end
    // is forced afterwards.
    homotopy.SetInitialThkPoints();
    EXPECT_EQ(rep->GetSmoothEnd(0), KROhkInitEdgeRep::Sharp);
    EXPECT_EQ(rep->GetSmoothEnd(1), KROhkInitEdgeRep::Sharp);
    if (c.smoothEnd) rep->SetSmoothEnd(0, 2);
    CapturedStreams quiet;
    homotopy.Run();
    quiet.End();
    const std::vector<KROhkHomSharpBiPoint*> staples = Staples(run.context);
    ASSERT_EQ(static_cast<int>(staples.size()), c.staples) << c.smoothEnd << c.offsetFaces;
    EXPECT_EQ(run.FinalVReps().size(), 8u);
    if (!c.staples) continue;
    KROhkPoint* result = nullptr;
    KROMathPoint centre;
    StapleResult(staples[0], result, centre);
    if (!result) continue;
    EXPECT_LT(centre.DistanceTo(KROMathPoint(12, 22, 15)), 1e-9);
  }
}

// The creased slab's crease (x = 0, y in [0, 10], z = 0) is sharp with a
// smooth end where the plane z = 0 and the saddle z = x y are tangent: its
// initial rep says so by itself, and the extrapolation triggers give it
// the only staple, in state ExTrigger, whose result stands where the
// plane's offset, the saddle's offset and the work plane across the
// crease's middle meet: at z = d, at distance |d| from the saddle along
// its normal (checked through the foot of the point), on y = 5. Sharp
// edges sharp at both ends get none. (The vertex homotopy itself stops at
// the crease's smooth end, whose tri-point would need a rescue.)
TEST(VertexHomotopy, StapleOnACreaseThatEndsSmoothly) {
  for (double d : {1.0, -1.0}) {
    kro_fixtures::OffsetFacesRun run(kro_fixtures::CreasedSlab, d);
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    CapturedStreams quiet;
    EXPECT_EQ(homotopy.RunExtrapolationTriggers(), 1) << d;
    quiet.End();
    const std::vector<KROhkHomSharpBiPoint*> staples = Staples(run.context);
    ASSERT_EQ(staples.size(), 1u) << d;
    KROhkPoint* result = nullptr;
    KROMathPoint centre;
    StapleResult(staples[0], result, centre);
    ASSERT_NE(result, nullptr);
    const double res = run.context.GetTolerance();
    EXPECT_NEAR(centre.GetZ(), d, res) << d;
    EXPECT_NEAR(centre.GetY(), 5.0, res) << d;
    // The saddle's foot: the point minus d times the unit normal there.
    KROSurface* saddle = nullptr;
    for (int i = 0; i < result->GetNbSurfaces(); ++i)
      if (!result->GetSurface(i)->IsATypeOf(KROTypePlane)) saddle = result->GetSurface(i);
    ASSERT_NE(saddle, nullptr);
    KROSurParam foot;
    saddle->GetParamOfPoint(centre, foot);
    const KROMathPoint q = saddle->EvalPoint(foot);
    EXPECT_NEAR(q.GetZ(), q.GetX() * q.GetY(), 1e-9);
    const double r = std::sqrt(1.0 + q.GetX() * q.GetX() + q.GetY() * q.GetY());
    const KROMathPoint expected(q.GetX() - d * q.GetY() / r, q.GetY() - d * q.GetX() / r, q.GetZ() + d / r);
    EXPECT_LE(centre.DistanceTo(expected), res) << d;
  }
}

// Orphans (final points without accumulation point): the son of F and the
// son of G, F and G in one initial vertex rep, end in one final rep; with F
// and G in the reps of two vertices they stay apart.
TEST(VertexHomotopy, OrphansJoinTheRepOfTheirFathersSons) {
  for (bool sameRep : {true, false}) {
    kro_fixtures::ThickRun run(kro_fixtures::Box);
    KROVertex* corners[2] = {nullptr, nullptr};
    for (KROCell* c : kro_fixtures::CellsOf(run.body, 0)) {
      const KROMathPoint p = static_cast<KROVertex*>(c)->GetPoint()->GetMathPoint();
      if (p.DistanceTo(KROMathPoint(0, 0, 0)) < 1e-9) corners[0] = static_cast<KROVertex*>(c);
      if (p.DistanceTo(KROMathPoint(10, 0, 0)) < 1e-9) corners[1] = static_cast<KROVertex*>(c);
    }
    KROhkVertexRep* first = new KROhkVertexRep(&run.context, corners[0], 0);
    KROhkVertexRep* second = sameRep ? first : new KROhkVertexRep(&run.context, corners[1], 0);
    StillPoint* f = new StillPoint(&run.context, 2, nullptr, first);
    StillPoint* g = new StillPoint(&run.context, 2, nullptr, second);
    f->SetStatus(KROhkPoint::Initial);
    g->SetStatus(KROhkPoint::Initial);
    StillPoint* t = new StillPoint(&run.context, 2, f);
    StillPoint* b = new StillPoint(&run.context, 2, g);
    t->SetStatus(KROhkPoint::Final);
    b->SetStatus(KROhkPoint::Final);
    KROhkHomotp::ComputeVertices(&run.context, KROhkUtilScanAllTpts);
    ASSERT_NE(t->GetVertexRep(), nullptr);
    ASSERT_NE(b->GetVertexRep(), nullptr);
    EXPECT_EQ(t->GetVertexRep()->IsFinal(), 1);
    EXPECT_EQ(t->GetVertexRep() == b->GetVertexRep(), sameRep);
    int finals = 0;
    KROhkChainMaster* chain = run.context.GetChain(KROhkContext::VRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      finals += KROhkVertexRep::Cast(e)->IsFinal() ? 1 : 0;
    EXPECT_EQ(finals, sameRep ? 1 : 2);
  }
}

// Staples: a final point on the planes z = 0 and x = 0 and one on z = 0
// and y = 0, from the homotopies of two vertices, share their accumulation
// point on z = 0; their rep gets one final bi-point joining x = 0 and
// y = 0 at the points' parameters, recorded on both surface reps.
TEST(VertexHomotopy, StaplesJoinSurfacesMetFromTwoVertices) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* planes[3];
  for (int axis = 0; axis < 3; ++axis) {
    planes[axis] = run.FaceAt(2 - axis, 0.0)->GetSurface();
    KROOffSurAtt* att = new KROOffSurAtt(&run.context, planes[axis]);
    ASSERT_NE(att->GetSurfRep(0.0, 1), nullptr);
  }
  KROhkPoint* finals[2];
  for (int i = 0; i < 2; ++i) {
    KROVertex* corner = static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0)[static_cast<size_t>(i)]);
    StillPoint* root = new StillPoint(&run.context, 2, nullptr, new KROhkVertexRep(&run.context, corner, 0));
    root->SetStatus(KROhkPoint::Initial);
    finals[i] = new StillPoint(&run.context, 2, root);
    for (int k = 0; k < 2; ++k) {
      KROSurface* s = planes[k == 0 ? 0 : i + 1];
      KROSurParam p;
      s->GetParamOfPoint(KROMathPoint(0, 0, 0), p);
      finals[i]->SetSurface(k, s, KROSurParam(p.GetU(), p.GetV(), s), 0.0);
    }
    finals[i]->SetStatus(KROhkPoint::Final);
    finals[i]->RecordAllOffSurParams(false);
  }
  KROhkSurfRep::Find(&run.context, planes[0])->GatherCoincidentThkPoints(run.context.GetTolerance());
  KROhkHomotp::ComputeVertices(&run.context, KROhkUtilScanAllTpts);
  KROhkVertexRep* v = finals[0]->GetVertexRep();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(finals[1]->GetVertexRep(), v);
  std::vector<KROhkBiPoint*> staples;
  for (KROhkPoint* p = v->GetFirstThkPoint(); p; p = p->GetNextFromVRep())
    if (KROhkBiPoint* b = KROhkBiPoint::Cast(p)) staples.push_back(b);
  ASSERT_EQ(staples.size(), 1u);
  KROhkBiPoint* staple = staples[0];
  EXPECT_EQ(staple->GetStatus(), KROhkPoint::Final);
  const bool inOrder = staple->GetSurface(0) == planes[1];
  EXPECT_EQ(staple->GetSurface(inOrder ? 0 : 1), planes[1]);
  EXPECT_EQ(staple->GetSurface(inOrder ? 1 : 0), planes[2]);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(staple->GetAccuPt(k), nullptr);
    EXPECT_LT(staple->GetSurface(k)->EvalPoint(staple->GetSurParam(k)).DistanceTo(KROMathPoint(0, 0, 0)), 1e-9);
  }
}

// The domain driver runs the offset surfaces, the homotopy, the edge
// stage and the rebuild: the box by +2 goes through with its result, the
// stages kept.
TEST(VertexHomotopy, DriverRunsTheStagesThroughTheRebuild) {
  HomotopyRun run("", [](const KROMathBox&) { return 2.0; });
  CapturedStreams quiet;
  const auto e = CatchError([&] { run.driver.Run(); });
  quiet.End();
  EXPECT_EQ(e.number, -1) << e.key;
  EXPECT_NE(run.driver.GetResult(), nullptr);
  ASSERT_NE(run.driver.GetHomotp(), nullptr);
  EXPECT_EQ(run.FinalVReps().size(), 8u);

}

}  // namespace
