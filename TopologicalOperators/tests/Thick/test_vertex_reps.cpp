// Vertex reps after the vertex homotopy: barycentres against the closed
// forms of the offset bodies, ancestors and final reps, the checks run by
// the stage, and the merge of two reps (vertex records, edge-rep ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomotp.h"
#include "KROhkPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::StillPoint;

namespace {

const double kSqrt5 = std::sqrt(5.0);

KROBody* Box(KROGeoFactory* f) { return kro_fixtures::Box(f); }
KROBody* Cylinder(KROGeoFactory* f) { return kro_fixtures::Cylinder(f); }
KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }
KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// A pilot file of named values for the contexts made while it lives.
struct PilotFile {
  std::string path;
  explicit PilotFile(const std::string& text) : path(::testing::TempDir() + "/kro_thick_vertex_reps_pilot_" + std::to_string(getpid()) + ".txt") {
    std::ofstream(path) << text;
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
  }
  ~PilotFile() {
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    std::remove(path.c_str());
  }
};

// The vertex homotopy of a body whose faces are all offset by d along
// their outward normal, under the named pilot values.
struct VRepRun {
  PilotFile pilot;
  kro_fixtures::OffsetFacesRun run;
  KROBody* body;
  KROhkContext& context;
  KROhkHomotp homotopy;
  VRepRun(KROBody* (*make)(KROGeoFactory*), double d, const std::string& values)
      : pilot(values), run(make, d), body(run.body), context(run.context),
        homotopy(&run.driver, body->GetDomain(1), nullptr) {}
  std::vector<KROhkVertexRep*> Reps(bool final) {
    std::vector<KROhkVertexRep*> out;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::VRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (KROhkVertexRep::Cast(e)->IsFinal() == (final ? 1 : 0)) out.push_back(KROhkVertexRep::Cast(e));
    return out;
  }
};

const char kChecked[] = "begin VrepDiameterCheck\n1\nend \n";

// The image of an input vertex by the offset of the whole body.
typedef KROMathPoint (*ImageRule)(const KROMathPoint& vertex, double d);

KROMathPoint BoxImage(const KROMathPoint& v, double d) {
  const double hi[3] = {10, 20, 30};
  double c[3] = {v.GetX(), v.GetY(), v.GetZ()};
  for (int i = 0; i < 3; ++i) c[i] = c[i] > hi[i] / 2 ? c[i] + d : c[i] - d;
  return KROMathPoint(c[0], c[1], c[2]);
}
// Rim vertices of the cylinder r = 5, h = 10: along the lateral edge onto
// the offset cap.
KROMathPoint CylinderImage(const KROMathPoint& v, double d) {
  const double s = (5 + d) / 5;
  return KROMathPoint(v.GetX() * s, v.GetY() * s, v.GetZ() > 5 ? v.GetZ() + d : v.GetZ() - d);
}
KROMathPoint SphereImage(const KROMathPoint& v, double d) {
  const double s = (10 + d) / 10;
  return KROMathPoint(v.GetX() * s, v.GetY() * s, v.GetZ() * s);
}
// The cone's apex goes to the offset cone's apex, d sqrt 5 along the axis;
// the base vertices follow the generatrices onto the offset base plane, at
// (10 + d + d sqrt 5) / 2 from the axis.
KROMathPoint ConeImage(const KROMathPoint& v, double d) {
  if (v.GetZ() > 5) return KROMathPoint(0, 0, 10 + d * kSqrt5);
  const double s = (10 + d + d * kSqrt5) / 2 / 5;
  return KROMathPoint(v.GetX() * s, v.GetY() * s, -d);
}

struct BodyCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
  ImageRule image;
  size_t finals;
  double tol;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name << " " << c.d; }

class VertexRepsAfterTheHomotopy : public ::testing::TestWithParam<BodyCase> {};

// Under the diameter check every rep passes its check inside the run; each
// final rep descends from one initial rep (holding the input vertex),
// stands at that vertex's image within the spread, and is among the final
// reps that initial rep lists; an initial rep without its thick points
// stands at its vertex.
TEST_P(VertexRepsAfterTheHomotopy, BarycentresAtTheOffsetVertices) {
  const BodyCase c = GetParam();
  VRepRun run(c.make, c.d, kChecked);
  ASSERT_EQ(run.context.GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck), 1);
  run.homotopy.Init();
  // Before the thick points: each initial rep takes the mean of its
  // vertex's points on its edges, the vertex itself.
  for (KROhkVertexRep* v : run.Reps(false)) {
    ASSERT_EQ(v->GetFirstThkPoint(), nullptr);
    EXPECT_LE(v->GetBarycenter().DistanceTo(v->GetVertex()->GetPoint()->GetMathPoint()), 1e-9);
    int16_t clone = 0;
    KROhkVertexRep* source = nullptr;
    EXPECT_EQ(v->GetAncestor(&clone, &source), v);
    EXPECT_EQ(clone, 1);
    EXPECT_EQ(source, v);
  }
  KROhkDbgPilot::Get()->SetDbg(37, 1);
  KROPLXOutput::std_out.BeginCapture();
  run.homotopy.Run();
  const std::string trace = KROPLXOutput::std_out.EndCapture();
  KROhkDbgPilot::Get()->SetDbg(37, 0);
  EXPECT_NE(trace.find("KROhkHomotp::Run: Controle hermeticite des vreps OK"), std::string::npos);
  const std::vector<KROhkVertexRep*> finals = run.Reps(true);
  EXPECT_EQ(finals.size(), c.finals);
  const double spread = run.context.GetPilot().GetHomTptMaxDiam() * run.context.GetTolerance();
  std::vector<KROhkVertexRep*> ancestors;
  for (KROhkVertexRep* v : finals) {
    int16_t clone = 1;
    KROhkVertexRep* a = v->GetAncestor(&clone);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->IsFinal(), 0);
    EXPECT_EQ(clone, 0);
    ASSERT_NE(a->GetVertex(), nullptr);
    EXPECT_EQ(v->GetAncestors(), std::vector<KROhkVertexRep*>{a});
    const KROMathPoint expected = c.image(a->GetVertex()->GetPoint()->GetMathPoint(), c.d);
    const KROMathPoint b = v->GetBarycenter(true);
    EXPECT_LE(b.DistanceTo(expected), c.tol)
        << b.GetX() << " " << b.GetY() << " " << b.GetZ() << " / " << expected.GetX() << " " << expected.GetY()
        << " " << expected.GetZ();
    EXPECT_LE(v->GetMaxDistToBarycenter(), spread);
    const std::vector<KROhkVertexRep*> fromA = a->GetFinalVReps();
    EXPECT_NE(std::find(fromA.begin(), fromA.end(), v), fromA.end());
    EXPECT_TRUE(v->GetFinalVReps().empty());
    EXPECT_NO_THROW(v->CheckValid(1));
    ancestors.push_back(a);
  }
  // One final rep per input vertex.
  std::sort(ancestors.begin(), ancestors.end());
  EXPECT_EQ(std::unique(ancestors.begin(), ancestors.end()), ancestors.end());
}
INSTANTIATE_TEST_SUITE_P(
    Bodies, VertexRepsAfterTheHomotopy,
    ::testing::Values(BodyCase{"box", Box, 2.0, BoxImage, 8, 1e-9}, BodyCase{"box", Box, -2.0, BoxImage, 8, 1e-9},
                      BodyCase{"cylinder", Cylinder, 1.0, CylinderImage, 4, 1e-6},
                      BodyCase{"cylinder", Cylinder, -1.0, CylinderImage, 4, 1e-6},
                      BodyCase{"sphere", Sphere, 2.0, SphereImage, 4, 1e-6},
                      BodyCase{"cone", Cone, 1.0, ConeImage, 3, 1e-6}, BodyCase{"cone", Cone, -1.0, ConeImage, 3, 1e-6}),
    [](const ::testing::TestParamInfo<BodyCase>& info) {
      return std::string(info.param.name) + (info.param.d > 0 ? "Out" : "In");
    });

// A corner of the box +2 whose thick point is moved 10 resolutions off
// along a face fails the check at level 1 (not at level 0), with the
// trace of the distance; the same move passes in a run whose pilot allows
// 1000 resolutions: the factor is read from the run at each check.
TEST(VertexRepChecks, AThickPointOffTheBarycentreFailsUnderTheRunsFactor) {
  for (const char* values : {"", "begin HomTptMaxDiam\n1000\nend \n"}) {
    VRepRun run(Box, 2.0, values);
    run.homotopy.Init();
    run.homotopy.Run();
    KROhkVertexRep* v = run.Reps(true).front();
    KROhkPoint* p = v->GetFirstThkPoint();
    ASSERT_NE(p, nullptr);
    KROSurParam q = p->GetSurParam(0);
    const double res = run.context.GetTolerance();
    // Plane parameters are lengths.
    q.SetU(q.GetU() + 10 * res);
    p->SetSurface(0, p->GetSurface(0), q, p->GetDoneOffset(0));
    EXPECT_NO_THROW(v->CheckValid(0));
    const bool strict = run.context.GetPilot().GetHomTptMaxDiam() < 10;
    if (!strict) {
      EXPECT_NO_THROW(v->CheckValid(1));
      continue;
    }
    KROhkDbgPilot::Get()->SetDbg(51, 1);
    CapturedStreams streams;
    const kro_fixtures::CaughtError e = CatchError([&] { v->CheckValid(1); });
    // The stage's check of every rep fails the same way.
    const kro_fixtures::CaughtError all =
        CatchError([&] { KROhkAlgoElt::CheckAll(run.context.GetChain(KROhkContext::VRep), 1); });
    streams.End();
    KROhkDbgPilot::Get()->SetDbg(51, 0);
    EXPECT_EQ(e.key, "TopOpIntShell");
    EXPECT_NE(streams.out.find("distance"), std::string::npos) << streams.out;
    EXPECT_EQ(all.key,
              "TopOpIntShell");
  }
}

// A rep whose vertex no longer names it fails the check; a rep with
// neither thick points nor vertex has no barycentre; the cached
// barycentre stays until asked again.
TEST(VertexRepChecks, VertexRecordAndBarycentreWithoutPoints) {
  kro_fixtures::ThickRun run(Box);
  KROVertex* vertex = static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0).front());
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, vertex, 0);
  EXPECT_NO_THROW(rep->CheckValid(1));
  const KROMathPoint at = vertex->GetPoint()->GetMathPoint();
  EXPECT_LE(rep->GetBarycenter().DistanceTo(at), 1e-12);
  EXPECT_EQ(rep->GetMaxDistToBarycenter(), 0.0);
  CapturedStreams quiet;
  vertex->DeleteAttribute(run.context.GetKey(KROhkContext::VRepKey));
  EXPECT_EQ(CatchError([&] { rep->CheckValid(0); }).key, "TopOpIntShell");
  KROhkVertexRep* bare = new KROhkVertexRep(&run.context, nullptr, 1);
  EXPECT_NO_THROW(bare->CheckValid(1));
  EXPECT_EQ(CatchError([&] { bare->GetBarycenter(); }).key, "TopOpIntShell");
  // A thick point on the plane of a face: the cache keeps the first place.
  KROFace* face = run.FaceAt(2, 30);
  ASSERT_NE(face, nullptr);
  StillPoint* p = new StillPoint(&run.context, 1, nullptr, bare);
  KROSurParam q;
  face->GetSurface()->GetParamOfPoint(KROMathPoint(1, 2, 30), q);
  p->SetSurface(0, face->GetSurface(), q, 0.0);
  EXPECT_LE(bare->GetBarycenter().DistanceTo(KROMathPoint(1, 2, 30)), 1e-12);
  face->GetSurface()->GetParamOfPoint(KROMathPoint(3, 4, 30), q);
  p->SetSurface(0, face->GetSurface(), q, 0.0);
  EXPECT_LE(bare->GetBarycenter().DistanceTo(KROMathPoint(1, 2, 30)), 1e-12);
  EXPECT_LE(bare->GetBarycenter(true).DistanceTo(KROMathPoint(3, 4, 30)), 1e-12);
  // Every rep of the run recomputed at once.
  face->GetSurface()->GetParamOfPoint(KROMathPoint(5, 6, 30), q);
  p->SetSurface(0, face->GetSurface(), q, 0.0);
  KROhkVertexRep::UpdateAllBarycenters(&run.context);
  EXPECT_LE(bare->GetBarycenter().DistanceTo(KROMathPoint(5, 6, 30)), 1e-12);
}

// The next point a scan of one point yields once.
KROhkPoint* gScanned = nullptr;
KROhkPoint* ScanOne(KROhkContext*, KROhkPoint** last) {
  KROhkPoint* p = *last ? nullptr : gScanned;
  *last = p;
  return p;
}

// A Final point without accumulation point whose initial ancestor is a
// clone: the final rep made for it descends from the ancestor's rep as a
// clone and takes its vertex (the vertex's record names the final rep as
// current, the initial one as initial); when the ancestor moved, the
// final rep has no vertex.
TEST(VertexRepAncestors, AFinalCloneTakesItsAncestorsVertex) {
  for (int16_t clone : {1, 0}) {
    kro_fixtures::ThickRun run(Box);
    KROVertex* vertex = static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0).front());
    KROhkVertexRep* initial = new KROhkVertexRep(&run.context, vertex, 0);
    KROFace* face = run.FaceAt(2, 30);
    StillPoint* root = new StillPoint(&run.context, 1, nullptr, initial, clone);
    root->SetStatus(KROhkPoint::Initial);
    KROSurParam q;
    face->GetSurface()->GetParamOfPoint(KROMathPoint(1, 2, 30), q);
    root->SetSurface(0, face->GetSurface(), q, 0.0);
    root->Run(0);
    gScanned = root->GetResult();
    ASSERT_NE(gScanned, nullptr);
    KROhkHomotp::ComputeVertices(&run.context, ScanOne);
    KROhkVertexRep* final = gScanned->GetVertexRep();
    ASSERT_NE(final, nullptr);
    ASSERT_NE(final, initial);
    int16_t isClone = 0;
    KROhkVertexRep* source = nullptr;
    EXPECT_EQ(final->GetAncestor(&isClone, &source), initial);
    EXPECT_EQ(isClone, clone);
    EXPECT_EQ(source, clone ? initial : nullptr);
    EXPECT_EQ(final->GetVertex(), clone ? vertex : nullptr);
    EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, vertex), clone ? final : initial);
    EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, vertex), initial);
    EXPECT_EQ(initial->GetFinalVReps(), std::vector<KROhkVertexRep*>{final});
    EXPECT_NO_THROW(final->CheckValid(1));
    EXPECT_NO_THROW(initial->CheckValid(1));
  }
  gScanned = nullptr;
}

// Merges: the vertex one rep had goes to the merged rep, whose record on
// the vertex keeps the initial rep and names the merged one as current;
// two different vertices leave the merged rep's own; the ends of the edge
// reps follow; the edge-offset stage's current rep cannot be absorbed.
TEST(VertexRepMerge, VertexRecordsAndEdgeRepEnds) {
  kro_fixtures::ThickRun run(Box);
  std::vector<KROCell*> vertices = kro_fixtures::CellsOf(run.body, 0);
  KROVertex* v1 = static_cast<KROVertex*>(vertices[0]);
  KROVertex* v2 = static_cast<KROVertex*>(vertices[1]);
  KROhkVertexRep* initial = new KROhkVertexRep(&run.context, v1, 0);
  KROhkVertexRep* first = new KROhkVertexRep(&run.context, nullptr, 1);
  first->SetVertex(v1);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v1), initial);
  KROhkVertexRep* into = new KROhkVertexRep(&run.context, nullptr, 1);
  KROhkVertexRep* ends[2] = {first, into};
  KROhkEdgeRep* edge = new KROhkEdgeRep(&run.context, ends, nullptr, nullptr, 1, nullptr, 1, nullptr);
  KROhkVertexRep* other = first;
  into->MergeVReps(other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(into->GetVertex(), v1);
  EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v1), into);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v1), initial);
  EXPECT_EQ(edge->GetEndVRep(0), into);
  EXPECT_EQ(edge->GetEndVRep(1), into);
  EXPECT_NO_THROW(into->CheckValid(1));
  // Absorbing the initial rep: the merged rep becomes the vertex's
  // initial rep too.
  other = initial;
  into->MergeVReps(other);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v1), into);
  EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v1), into);
  // Different vertices: the merged rep keeps its own; the other vertex's
  // record names the merged rep.
  KROhkVertexRep* second = new KROhkVertexRep(&run.context, v2, 1);
  other = second;
  into->MergeVReps(other);
  EXPECT_EQ(into->GetVertex(), v1);
  EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v2), into);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v2), into);
  // The edge-offset stage's current rep.
  KROhkVertexRep* busy = new KROhkVertexRep(&run.context, nullptr, 1);
  run.context.SetEdgeStageVRep(busy);
  CapturedStreams quiet;
  other = busy;
  EXPECT_EQ(CatchError([&] { into->MergeVReps(other); }).key, "TopOpIntShell");
  EXPECT_EQ(other, busy);
  run.context.SetEdgeStageVRep(nullptr);
}

}  // namespace
