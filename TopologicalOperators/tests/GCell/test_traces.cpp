// Side selections of edges and vertices in faces, and init points.
#include <gtest/gtest.h>

#include <string>

#include "KROCubeFixture.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGCellTrace.h"
#include "KROGeoFactory.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"

namespace {
using namespace kro_fixtures;

struct PlaneLine {
  KROPlane* plane;
  KROPLine* line;
};

// A pcurve along +u on a plane.
PlaneLine AlongU(KROGeoFactory* f, double z) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, z), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  return {plane, f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane)};
}

KROGCellEBF Ebf(const PlaneLine& p, int16_t side) {
  KROGCellEBF e;
  e.SetPCurve(p.line);
  e.SetSide(side);
  return e;
}

// The first face of the cube at the vertex with its two edges there.
KROFace* CornerFace(const Cube& cube, KROVertex* v, KROEdge* edges[2]) {
  for (KROFace* fc : cube.faces) {
    int n = 0;
    KROEdge* found[2] = {nullptr, nullptr};
    for (KROEdge* e : cube.edges) {
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      if ((a == v || b == v) && e->IsOnBorder(fc) && n < 2) found[n++] = e;
    }
    if (n == 2) {
      edges[0] = found[0];
      edges[1] = found[1];
      return fc;
    }
  }
  return nullptr;
}

TEST(GCellEBF, SelectByTheSideOfTheMatter) {
  FactoryScope f;
  const PlaneLine p = AlongU(f, 0);
  const struct {
    int16_t side;
    double du, dv;
    int16_t positive, negative;
  } cases[] = {
      {1, 0, 1, 1, -1},   // matter on the left, direction to the left
      {1, 0, -1, -1, 1},  // to the right
      {-1, 0, 1, -1, 1},  // matter on the right
      {1, 1, 0, 0, 0},    // along the pcurve
      {0, 0, 1, 1, 1},    // side 0: both ways in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " " << c.du << " " << c.dv);
    int16_t pos = 9, neg = 9;
    Ebf(p, c.side).Select(KROCrvParam(0.5), c.du, c.dv, pos, neg);
    EXPECT_EQ(pos, c.positive);
    EXPECT_EQ(neg, c.negative);
  }
}

// An edge/edge init point takes the smaller answer of its two faces.
TEST(GCellInit, EdgeEdgeSelectTakesTheSmallerAnswer) {
  FactoryScope f;
  const PlaneLine p1 = AlongU(f, 0), p2 = AlongU(f, 1);
  KROGCellTrace trace(nullptr);
  auto* init = new KROGCellInitEBF2(&trace, Ebf(p1, 1), KROCrvParam(0.5), Ebf(p2, -1), KROCrvParam(0.5));
  int16_t pos = 9, neg = 9;
  init->Select(p1.plane, 0, 1, 0, 1, pos, neg);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(neg, -1);
  // A kind that cannot answer raises TopOpInNonManifold.
  const CaughtError e = CatchError([&] { init->GetPOECOn(nullptr); });
  EXPECT_EQ(e.className, "KROTopOpInError");
  EXPECT_EQ(e.key, "TopOpInNonManifold");
  EXPECT_EQ(e.number, 6);
}

// At a corner of a box, a vector normal to a face selects nothing; a vector
// into the face's sector goes in both ways' answers.
TEST(GCellVBF, NormalVectorSelectsNothing) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROVertex* v = cube.vertices[0];
  KROEdge* edges[2] = {nullptr, nullptr};
  KROFace* face = CornerFace(cube, v, edges);
  ASSERT_TRUE(face);
  KROGCellVBF vbf(v, face, edges[0], edges[1]);
  KROSurParam uv1, uv2;
  vbf.GetSurParam(uv1, uv2);
  KROMathDirection normal;
  ASSERT_TRUE(face->EvalNormal(uv1, normal));
  int16_t pos = 9, neg = 9;
  vbf.Select(KROMathVector(normal.GetX(), normal.GetY(), normal.GetZ()), pos, neg);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(neg, 0);
}

// The trace lines of traces, init points and side selections, each written
// from its own trace level on and nothing at level 0. The init point's two
// evaluations lie 1 apart (planes z = 0 and z = 1): a gap warning.
TEST(GCellTraces, LinesFromTheirLevelOn) {
  const struct {
    const char* text;
    int level;
  } lines[] = {{"KROGCellInitSEBF::KROGCellInitSEBF WARNING Gap=1", 1},
               {"KROGCellTrace::KROGCellTrace(this=", 2},
               {") created. Dimension is -1", 2},
               {"KROGCellInit::KROGCellInit(this=", 4},
               {",Owning Trace=", 4},
               {"] ) created.", 4},
               {"KROGCellInitSEBF::KROGCellInitSEBF(this=", 4},
               {"KROGCellInitSEBF::Select(", 4},
               {"): returns Positive=1 & Negative=-1", 4},
               {"KROGCellEBF::Select(0.5,0,1): returns Positive=1 & Negative=-1 with PCurve Tangent=(1,0), Side=1", 4},
               {", Surface=", 4},
               {", dSurface/du=(", 4},
               {", dSurface/dv=(", 4},
               {"KROGCellTrace::GetInitsOn(", 6},
               {"KROGCellTrace::GetInitsOn=(", 6},
               {"KROGCellTrace::GetInitsOn: init ", 6},
               {"KROGCellVBF::Select duv=(", 6},
               {"KROGCellVBF::Select returns Positive=", 6}};
  const int saved = KROPLXDebug::TraceOn;
  for (int level : {0, 1, 2, 4, 6}) {
    SCOPED_TRACE(level);
    FactoryScope f;
    const PlaneLine p1 = AlongU(f, 0), p2 = AlongU(f, 1);
    Cube cube = BuildCube(f);
    KROVertex* v = cube.vertices[0];
    KROEdge* edges[2] = {nullptr, nullptr};
    KROFace* face = CornerFace(cube, v, edges);
    ASSERT_TRUE(face);
    KROPLXDebug::TraceOn = level;
    KROPLXOutput::std_out.BeginCapture();
    {
      KROGCellTrace trace(nullptr);
      auto* init = new KROGCellInitSEBF(&trace, Ebf(p1, 1), KROCrvParam(0.5), nullptr, p2.plane, KROSurParam(0.5, 0));
      int16_t pos = 9, neg = 9;
      init->Select(p1.plane, 0, 1, 0, 1, pos, neg);
      EXPECT_EQ(pos, 1);
      EXPECT_EQ(neg, -1);
      KROListPtrKROGCellInit found;
      trace.GetInitsOn(init->GetCell1(), init->GetCell2(), found);
      EXPECT_EQ(found.Size(), 1);
      KROGCellVBF vbf(v, face, edges[0], edges[1]);
      vbf.Select(1.0, 1.0, pos, neg);
    }
    const std::string out = KROPLXOutput::std_out.EndCapture();
    KROPLXDebug::TraceOn = saved;
    if (level == 0) {
      EXPECT_EQ(out, "");
    }
    for (const auto& line : lines) EXPECT_EQ(out.find(line.text) != std::string::npos, level >= line.level) << line.text;
  }
}

}  // namespace
