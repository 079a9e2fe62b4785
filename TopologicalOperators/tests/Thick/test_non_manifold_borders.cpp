// Skins that cannot be given directional surfaces on their offset borders:
// a vertex with one border edge alone (a face hanging on an edge of a
// square), and an edge of three faces met while looking for a trigger.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkUtilAttrib.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

// A run on the body whose options give DirSurfOnOffsetBorder the mode.
struct ModeRun {
  std::unique_ptr<KROhkDbgPilot> debug;
  std::unique_ptr<KROhkContext> context;
  ModeRun(KROBody* body, int mode) {
    const std::string path =
        ::testing::TempDir() + "/kro_thick_nonmanifold_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "begin DirSurfOnOffsetBorder\n" << mode << "\nend \n";
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
    debug = std::make_unique<KROhkDbgPilot>(1, 0);
    context = std::make_unique<KROhkContext>(body, 1, debug.get());
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    std::remove(path.c_str());
  }
  ~ModeRun() {
    context.reset();
    debug.reset();
  }
};

// The squares [0,1]x[0,1] and [1,2]x[0,1] of the plane z = 0 (one square
// only when `two` is false), sharing the edge x = 1 (edges[1]); edges[0]
// runs along y = 0 from (0,0) to (1,0).
kro_test::Solid Squares(KROGeoFactory* f, bool two) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  const double c[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
  for (int k = 0; k < (two ? 6 : 4); ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  auto edge = [&](int a, int b) {
    KROPLine* pl = f->CreatePLine(KROSurParam(c[a][0], c[a][1]), KROSurParam(c[b][0], c[b][1]), plane);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[static_cast<size_t>(a)],
                       s.vertices[static_cast<size_t>(b)]);
    s.edges.push_back(e);
    return std::make_pair(e, pl);
  };
  const std::pair<KROEdge*, KROPLine*> left[4] = {edge(0, 1), edge(1, 2), edge(2, 3), edge(3, 0)};
  KROLoop* loop = s.body->CreateLoop(1);
  s.faces[0]->AddDomain(loop);
  for (const auto& use : left) s.faces[0]->AddBoundingCell(use.first, 1, loop, use.second);
  loop->Done();
  s.shell->AddCell(s.faces[0], 1);
  if (two) {
    KROFace* right = s.body->CreateFace();
    right->SetSurface(plane, 1);
    s.faces.push_back(right);
    const std::pair<KROEdge*, KROPLine*> uses[3] = {edge(1, 4), edge(4, 5), edge(5, 2)};
    KROLoop* rloop = s.body->CreateLoop(1);
    right->AddDomain(rloop);
    for (const auto& use : uses) right->AddBoundingCell(use.first, 1, rloop, use.second);
    // The shared edge, run from (1,1) down to (1,0).
    right->AddBoundingCell(left[1].first, -1, rloop, left[1].second);
    rloop->Done();
    s.shell->AddCell(right, 1);
  }
  s.body->Completed(1, two ? "KROTestTwoSquares" : "KROTestSquare");
  return s;
}

// A face of the plane hanging on the edge alone (no loop of its own).
void HangFace(kro_test::Solid& s, KROEdge* edge) {
  s.body->Freeze(KROBodyFreezeOff);
  KROFace* fin = s.body->CreateFace();
  fin->SetSurface(s.faces[0]->GetSurface(), 1);
  fin->AddBoundingCell(edge, 1);
  s.shell->AddCell(fin, 1);
}

// Cases: one square with a face hanging on its edge y = 0 (its ends have
// one border edge each, the other edge of the square there): point 4807
// in both modes. Two squares with a face hanging on their shared smooth
// edge: in mode 1 the trigger search meets that edge of three faces, point
// 4807; mode 2 looks for no trigger and finds nothing wrong (two border
// edges at every vertex). Two squares alone: no error in either mode, and
// no border edge marked (no offset). The initial edge reps are made before
// the hanging face, which they would refuse.
TEST(ThickNonManifold, BorderEdgeAloneAndEdgeOfThreeFaces) {
  struct Case {
    const char* name;
    bool two, hang;
    int mode;
    bool fails;
  };
  const Case cases[] = {{"SquareWithHangingFace", false, true, 1, true},
                        {"SquareWithHangingFace", false, true, 2, true},
                        {"ThreeFacesOnTheSharedEdge", true, true, 1, true},
                        {"ThreeFacesOnTheSharedEdge", true, true, 2, false},
                        {"TwoSquares", true, false, 1, false},
                        {"TwoSquares", true, false, 2, false}};
  for (const Case& c : cases) {
    FactoryScope f;
    kro_test::Solid s = Squares(f, c.two);
    ModeRun run(s.body, c.mode);
    ASSERT_EQ(run.context->GetPilot().GetDirSurfOnOffsetBorder(), c.mode);
    KROhkUtilAttrib::CreateInitEdgeReps(run.context.get(), s.body);
    KROEdge* hinge = s.edges[c.two ? 1 : 0];
    if (c.two) {
      EXPECT_TRUE(KROhkInitEdgeRep::Find(run.context.get(), hinge)->IsSmooth()) << c.name;
    }
    if (c.hang) HangFace(s, hinge);
    CapturedStreams quiet;
    const CaughtError e = CatchError(
        [&] { KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges(run.context.get(), s.shell); });
    quiet.End();
    EXPECT_EQ(e.raised, c.fails) << c.name << " " << c.mode;
    if (c.fails) {
      EXPECT_EQ(e.className, "KROTopOpInError") << c.name;
      EXPECT_EQ(e.number, 6) << c.name;
      EXPECT_EQ(e.key, "TopOpInNonManifold") << c.name;
      EXPECT_NE(quiet.out.find("BFTIER 4807 in "), std::string::npos) << c.name << " " << c.mode;
    }
    const int32_t key = run.context->GetKey(KROhkContext::EdgeExtrapolKey);
    for (KROEdge* edge : s.edges) EXPECT_FALSE(edge->HasAttribute(key)) << c.name;
  }
}

}  // namespace
