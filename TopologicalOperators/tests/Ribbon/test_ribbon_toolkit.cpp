// The ribbon toolkit against closed forms: free borders, sharpness and
// curvature, turns of loops, gaps, face borders and limit extension.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"
#include "KROAttributeStore.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROError.h"
#include "KROExtandLimits.h"
#include "KROFactoryFailure.h"
#include "KROFreeBorderCells.h"
#include "KROHybridFixtures.h"
#include "KROKnotVector.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROTypeCodes.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"

namespace {

using hyb_test::EdgeLength;
using hyb_test::PointOf;

class RibbonToolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    r = f->GetResolution();
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // B = [0,10] x [0,20] x [0,30]; faces: z = 0, y = 0, x = 0, x = 10, y = 20, z = 30.
  kro_test::Solid Box() {
    return ribbon_test::BoxB(f);
  }
  // The L-shaped prism: profile (x, z) (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), y in [0, 1].
  kro_test::Solid LBlock() { return ribbon_test::LBlock(f); }
  KROGeoFactory* f = nullptr;
  double r = 0.0;
};

using ribbon_test::Raised;

KROEdge* CommonEdge(KROFace* a, KROFace* b) {
  KROListPtrKROCell common;
  a->GetCommonBorderCells(b, common, 1);
  return common.Size() == 1 ? static_cast<KROEdge*>(common[1]) : nullptr;
}

}  // namespace

TEST_F(RibbonToolkit, FreeBorderOfAShellAnOpenBoxAndChains) {
  kro_test::Solid b = Box();
  KROFreeBorderCells closed(b.shell);
  EXPECT_EQ(closed.ComputeOnDomain(), 0);
  std::unique_ptr<KROListPtrKROCell> none(closed.ReleaseBorderCells());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Size(), 0);
  EXPECT_EQ(closed.ReleaseBorderCells(), nullptr);

  // Without the top face: its 4 edges, 60 long in all.
  KROListPtrKROCell open;
  for (int i = 0; i < 5; ++i) open.Append(b.faces[i]);
  KROFreeBorderCells top;
  ASSERT_EQ(top.ComputeOnCells(open), 4);
  std::unique_ptr<KROListPtrKROCell> rim(top.ReleaseBorderCells());
  double length = 0.0;
  for (int i = 1; i <= rim->Size(); ++i) {
    ASSERT_EQ((*rim)[i]->GetDimension(), 1);
    length += EdgeLength(static_cast<KROEdge*>((*rim)[i]));
    EXPECT_TRUE((*rim)[i]->IsOnBorder(b.faces[5]));
  }
  EXPECT_NEAR(length, 60.0, r);

  // A chain of 3 edges of the bottom face: its 2 end vertices; the whole
  // loop: none. No mark stays on the cells.
  KROListPtrKROCell loop;
  KROTopTools::GetAllEdges(b.faces[0], loop);
  ASSERT_EQ(loop.Size(), 4);
  KROListPtrKROCell chain(loop);
  chain.RemovePosition(4);
  KROFreeBorderCells ends;
  EXPECT_EQ(ends.ComputeOnCells(chain), 2);
  std::unique_ptr<KROListPtrKROCell> vertices(ends.ReleaseBorderCells());
  ASSERT_EQ(vertices->Size(), 2);
  for (int i = 1; i <= 2; ++i) EXPECT_EQ((*vertices)[i]->GetDimension(), 0);
  KROFreeBorderCells ring;
  EXPECT_EQ(ring.ComputeOnCells(loop), 0);
  for (KROVertex* v : b.vertices) EXPECT_EQ(v->GetAttributeStore() ? v->GetAttributeStore()->GetCount() : 0, 0);
  // Mixed dimensions: only cells of the first cell's dimension count.
  KROListPtrKROCell mixed(chain);
  mixed.Append(b.faces[1]);
  KROFreeBorderCells partial;
  EXPECT_EQ(partial.ComputeOnCells(mixed), 2);
  KROFreeBorderCells empty;
  EXPECT_EQ(empty.ComputeOnCells(KROListPtrKROCell()), 0);
  EXPECT_EQ(empty.ReleaseBorderCells(), nullptr);
}

TEST_F(RibbonToolkit, SharpnessOfBoxLBlockAndCylinderEdges) {
  kro_test::Solid b = Box();
  for (KROFace* face : b.faces) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    ASSERT_EQ(edges.Size(), 4);
    for (int i = 1; i <= 4; ++i) {
      KROTopSharpness s = GetGlobalSharpness(static_cast<KROEdge*>(edges[i]), face, b.body);
      EXPECT_EQ(s.sharpness, 1);
      EXPECT_EQ(s.convexity, 1);
      EXPECT_FALSE(IsSmoothEdge(static_cast<KROEdge*>(edges[i]), face, b.body));
      EXPECT_FALSE(IsOnBorderOfDomain(static_cast<KROEdge*>(edges[i]), b.body, b.shell));
    }
  }
  kro_test::Solid l = LBlock();
  KROEdge* reentrant = CommonEdge(l.faces[4], l.faces[5]);
  ASSERT_NE(reentrant, nullptr);
  KROTopSharpness s = GetGlobalSharpness(reentrant, l.faces[4], l.body);
  EXPECT_EQ(s.sharpness, 1);
  EXPECT_EQ(s.convexity, -1);

  // The lateral halves of a cylinder r = 2 meet smoothly along its seams;
  // across a seam the face bends by 1 / r.
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  KROListPtrKROCell seams;
  cyl.faces[2]->GetCommonBorderCells(cyl.faces[3], seams, 1);
  ASSERT_EQ(seams.Size(), 2);
  KROEdge* seam = static_cast<KROEdge*>(seams[1]);
  s = GetGlobalSharpness(seam, cyl.faces[2], cyl.body);
  EXPECT_EQ(s.sharpness, 2);
  EXPECT_EQ(s.convexity, 0);
  EXPECT_TRUE(IsSmoothEdge(seam, cyl.faces[2], cyl.body));
  KROCrvParam a, e;
  ASSERT_TRUE(seam->GetVerticesParamsOnEdgeCurve(&a, &e));
  for (KROFace* face : {cyl.faces[2], cyl.faces[3]}) {
    int valid = 0;
    double k = KROTopTools::EvalTransversalCurvature(seam, face, KROCrvParam(a, e, 0.5), valid);
    ASSERT_EQ(valid, 1);
    EXPECT_NEAR(std::fabs(k), 0.5, 1e-9);
    int16_t convexity = 0;
    EvalGlobalConvexityOnFace(seam, face, convexity);
    EXPECT_EQ(convexity, 1);  // the cylinder bends away from its outward normal
  }
  // Along a box edge both faces are flat.
  int valid = 0;
  KROEdge* boxEdge = CommonEdge(b.faces[0], b.faces[1]);
  KROCrvParam p0, p1;
  boxEdge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
  EXPECT_NEAR(KROTopTools::EvalTransversalCurvature(boxEdge, b.faces[0], KROCrvParam(p0, p1, 0.3), valid), 0.0,
              1e-12);
  EXPECT_EQ(valid, 1);
  int16_t flat = 5;
  EvalGlobalConvexityOnFace(boxEdge, b.faces[0], flat);
  EXPECT_EQ(flat, 0);
}

TEST_F(RibbonToolkit, CurvatureOfACylinderFace) {
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROFace* lateral = cyl.faces[2];
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(lateral, edges);
  ASSERT_GT(edges.Size(), 0);
  KROVertex *v = nullptr, *unused = nullptr;
  static_cast<KROEdge*>(edges[1])->GetVertices(&v, &unused);
  const KROMathPoint p = PointOf(v);
  const KROMathVector around(-p.GetY(), p.GetX(), 0.0);
  const KROMathVector outward(p.GetX(), p.GetY(), 0.0);
  EXPECT_NEAR(std::fabs(GetCurvatureOfFace(lateral, lateral, v, around)), 0.2, 1e-9);
  EXPECT_NEAR(GetCurvatureOfFace(lateral, lateral, v, KROMathVector(0, 0, 1)), 0.0, 1e-12);
  // Through the edge's pcurve, signed by a reference vector (|X| = 5): the
  // two sides give opposite signs.
  const KROMathVector inward = -outward;
  const double out = GetCurvatureOfFace(lateral, edges[1], v, around, &outward);
  const double in = GetCurvatureOfFace(lateral, edges[1], v, around, &inward);
  EXPECT_NEAR(std::fabs(out), 0.2 * 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(out, -in);
}

TEST(RibbonToolkitCurvatures, Compare) {
  struct Case {
    double k1, k2;
    int expected;
  } cases[] = {{0.2, 0.25, 2}, {0.2, 0.2000001, 0}, {5e-4, -5e-4, 0}, {0.2, -0.2, 1},
               {0.25, 0.2, 1}, {0.0, 0.2, 2},      {-0.2, -0.2, 0}, {2e-3, 0.0, 1}};
  for (const Case& c : cases) EXPECT_EQ(CompareCurvatures(c.k1, c.k2, 1e-3, 1e-3), c.expected) << c.k1 << " " << c.k2;
}

TEST_F(RibbonToolkit, TurnsOfLoopsAtTheirVertices) {
  // The outer loop of a box face: convex at its 4 corners, with the edges
  // found along the loop.
  kro_test::Solid b = Box();
  KROFace* bottom = b.faces[0];
  KRODomain* loop = bottom->GetDomain(1);
  ASSERT_NE(loop, nullptr);
  KROListPtrKROCell all;
  KROTopTools::GetAllEdges(bottom, all);
  int corners = 0;
  for (KROVertex* v : b.vertices) {
    KROListPtrKROCell in, out;
    GetBnddEdgesOnFaceAndLoop(v, bottom, loop, -1, in);
    GetBnddEdgesOnFaceAndLoop(v, bottom, loop, 1, out);
    KROListPtrKROCell both;
    int16_t* orientations = nullptr;
    GetBnddEdgesOnFaceAndLoop(v, bottom, loop, 2, both, &orientations);
    if (both.Size() == 0) continue;
    ++corners;
    ASSERT_EQ(in.Size(), 1);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(both.Size(), 2);
    std::free(orientations);
    KROEdge* e1 = static_cast<KROEdge*>(in[1]);
    KROEdge* e2 = static_cast<KROEdge*>(out[1]);
    bool fold = false;
    EXPECT_EQ(ComputeVertexConvexityInFace(v, e1, e2, loop, bottom, fold), 1);
    EXPECT_TRUE(fold);
    // The loop from E1 arrives at V and E2 leaves it.
    EXPECT_EQ(GetBrdrVertexOnFace(b.body, b.shell, e1, bottom, 1), v);
    EXPECT_EQ(GetBrdrVertexOnFace(b.body, b.shell, e2, bottom, -1), v);
    EXPECT_EQ(GetSharedVertex(e1, e2, 0), v);
    EXPECT_EQ(GetOtherVertex(e1, GetOtherVertex(e1, v)), v);
    // Taken the other way round, the loop turns the other way.
    EXPECT_EQ(ComputeVertexConvexityInFace(v, e2, e1, loop, bottom, fold), -1);
  }
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(Raised([&] {
              KROListPtrKROCell e;
              GetBnddEdgesOnFaceAndLoop(b.vertices[0], bottom, loop, 0, e);
            }),
            0x20013);
  EXPECT_EQ(Raised([&] { GetOtherVertex(static_cast<KROEdge*>(all[1]), b.vertices[7]); }), 15);

  // The L-shaped face: re-entrant at (1, 0, 1), convex elsewhere.
  kro_test::Solid l = LBlock();
  KROFace* face = l.faces[0];
  KRODomain* lloop = face->GetDomain(1);
  int reentrant = 0, convex = 0;
  for (KROVertex* v : l.vertices) {
    KROListPtrKROCell in, out;
    GetBnddEdgesOnFaceAndLoop(v, face, lloop, -1, in);
    GetBnddEdgesOnFaceAndLoop(v, face, lloop, 1, out);
    if (in.Size() != 1 || out.Size() != 1) continue;
    bool fold = false;
    const int turn = ComputeVertexConvexityInFace(v, static_cast<KROEdge*>(in[1]), static_cast<KROEdge*>(out[1]),
                                                  lloop, face, fold);
    if (PointOf(v).DistanceTo(KROMathPoint(1, 0, 1)) < 1e-9) {
      EXPECT_EQ(turn, -1);
      ++reentrant;
    } else {
      EXPECT_EQ(turn, 1);
      ++convex;
    }
  }
  EXPECT_EQ(reentrant, 1);
  EXPECT_EQ(convex, 5);
}

TEST_F(RibbonToolkit, TurnsAtTheCornersOfARectangularHole) {
  // A plate [0,10]^2 x [0,1] with a through hole [3,6] x [4,8]: its faces
  // z = 0 and z = 1 each have an outer loop and an inner loop (location -1)
  // that runs clockwise seen from outside, the material on its left.
  std::vector<KROMathPoint> p;
  for (double z : {0.0, 1.0})
    for (auto xy : {std::pair<double, double>{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 4}, {6, 4}, {6, 8}, {3, 8}})
      p.push_back(KROMathPoint(xy.first, xy.second, z));
  // Bottom (normal -z): outer 0 3 2 1, hole 4 5 6 7; top (normal +z): outer
  // 8 9 10 11, hole 15 14 13 12; four outer sides and four hole sides.
  std::vector<std::vector<std::vector<int>>> faces = {{{0, 3, 2, 1}, {4, 5, 6, 7}}, {{8, 9, 10, 11}, {15, 14, 13, 12}}};
  for (int i = 0; i < 4; ++i) faces.push_back({{i, (i + 1) % 4, (i + 1) % 4 + 8, i + 8}});
  for (int i = 0; i < 4; ++i) faces.push_back({{4 + (i + 1) % 4, 4 + i, 12 + i, 12 + (i + 1) % 4}});
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(f, s, s.shell, p, faces);
  s.body->Completed(1, "KROTestHoledPlate");
  for (KROFace* face : {s.faces[0], s.faces[1]}) {
    int holeCorners = 0, outerCorners = 0;
    for (int li = 1; li <= 2; ++li) {
      KRODomain* loop = face->GetDomain(li);
      for (KROVertex* v : s.vertices) {
        KROListPtrKROCell in, out;
        GetBnddEdgesOnFaceAndLoop(v, face, loop, -1, in);
        GetBnddEdgesOnFaceAndLoop(v, face, loop, 1, out);
        if (in.Size() != 1 || out.Size() != 1) continue;
        bool fold = false;
        EXPECT_EQ(ComputeVertexConvexityInFace(v, static_cast<KROEdge*>(in[1]), static_cast<KROEdge*>(out[1]), loop,
                                               face, fold),
                  1);
        (loop->GetLocation() == -1 ? holeCorners : outerCorners)++;
      }
    }
    EXPECT_EQ(holeCorners, 4);
    EXPECT_EQ(outerCorners, 4);
  }
}

TEST_F(RibbonToolkit, GapsBetweenVertices) {
  // Two vertices of one plane face, 5 and 20 resolutions apart.
  kro_test::Solid sq = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
  KROFace* face = sq.faces[0];
  struct Case {
    double apart;
    bool coincide;
  } cases[] = {{5.0, true}, {20.0, false}, {0.5, true}};
  for (const Case& c : cases) {
    KROBody* points = f->CreateBody();
    KROVertex* v1 = points->CreateVertex();
    KROVertex* v2 = points->CreateVertex();
    v1->SetPoint(f->CreateCartesianPoint(KROMathPoint(2, 3, 0)));
    v2->SetPoint(f->CreateCartesianPoint(KROMathPoint(2 + c.apart * r, 3, 0)));
    double gap = -1, gapMax = -1;
    EXPECT_EQ(ComputeGap(v1, v1, face, v2, v2, face, gap, gapMax), c.coincide) << c.apart;
    EXPECT_NEAR(gap, c.apart * r, 1e-12);
    EXPECT_EQ(gapMax, 0.0);
    // The same vertex always coincides with itself.
    EXPECT_TRUE(ComputeGap(v1, v1, face, v1, v1, face, gap, gapMax));
    EXPECT_EQ(gap, 0.0);
  }
  EXPECT_EQ(Raised([&] {
              double g, m;
              ComputeGap(nullptr, face, face, sq.vertices[0], face, face, g, m);
            }),
            0x20020);
}

TEST_F(RibbonToolkit, BorderOfARectangleOfAPlane) {
  for (int16_t orientation : {1, -1}) {
    KROBody* body = f->CreateBody();
    KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, orientation);
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    shell->AddCell(face, 1);
    const KROSurParam lo(0, 0), hi(2, 3);
    KRODomain* loop = CreateBorder(body, face, &lo, &hi);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(face->GetNbDomains(), 1);
    EXPECT_EQ(face->Check(), 0);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    ASSERT_EQ(edges.Size(), 4);
    const double expected[4] = {2, 3, 2, 3};
    for (int i = 0; i < 4; ++i) {
      KROEdge* e = static_cast<KROEdge*>(edges[i + 1]);
      EXPECT_NEAR(EdgeLength(e), expected[orientation == 1 ? i : 3 - i], 1e-12) << i;
      // Head to tail around the loop.
      KROEdge* next = static_cast<KROEdge*>(edges[(i + 1) % 4 + 1]);
      EXPECT_NE(GetSharedVertex(e, next, 1), nullptr) << i;
    }
    // The face's normal sees the loop turn left at every corner.
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    EXPECT_EQ(vertices.Size(), 4);
    for (int i = 1; i <= vertices.Size(); ++i) {
      KROVertex* v = static_cast<KROVertex*>(vertices[i]);
      KROListPtrKROCell in, out;
      GetBnddEdgesOnFaceAndLoop(v, face, loop, -1, in);
      GetBnddEdgesOnFaceAndLoop(v, face, loop, 1, out);
      ASSERT_EQ(in.Size(), 1);
      ASSERT_EQ(out.Size(), 1);
      bool fold = false;
      EXPECT_EQ(ComputeVertexConvexityInFace(v, static_cast<KROEdge*>(in[1]), static_cast<KROEdge*>(out[1]), loop,
                                             face, fold),
                1);
    }
  }
  KROBody* body = f->CreateBody();
  EXPECT_EQ(Raised([&] { CreateBorder(body, body->CreateEdge()); }), 0x20014);
}

TEST(RibbonLimits, CurveLimits) {
  struct Case {
    double c0, c1, lo, hi;
  } cases[] = {{0, 2, 0, 1.2}, {0.5, 2, -0.2, 1.2}, {-1, 1.1, -0.2, 1.1}};
  for (const Case& c : cases) {
    KROCrvLimits out;
    KROExtandCrvLimits(KROCrvLimits(0, 1), KROCrvLimits(c.c0, c.c1), 0.2, out);
    EXPECT_NEAR(out.GetLowValue(), c.lo, 1e-15) << c.c0;
    EXPECT_NEAR(out.GetHighValue(), c.hi, 1e-15) << c.c0;
  }
}

TEST(RibbonLimits, SurfaceLimitsBySides) {
  const KROSurLimits limits(0, 10, 0, 20);
  struct Case {
    int sides;
    double u0, u1, v0, v1;
  } cases[] = {{2, 0, 12, 0, 20}, {0, -2, 12, -4, 24}, {1 | 8, -2, 10, 0, 24}, {4, 0, 10, -4, 20}};
  const KROSurLimits wide(-100, 100, -100, 100);
  for (const Case& c : cases) {
    KROSurLimits out;
    KROExtandSurLimits(limits, wide, 0.2, out, nullptr, c.sides);
    double u0, u1, v0, v1;
    out.GetExtremities(u0, u1, v0, v1);
    EXPECT_NEAR(u0, c.u0, 1e-12) << c.sides;
    EXPECT_NEAR(u1, c.u1, 1e-12) << c.sides;
    EXPECT_NEAR(v0, c.v0, 1e-12) << c.sides;
    EXPECT_NEAR(v1, c.v1, 1e-12) << c.sides;
  }
  // Cut to the containing limits.
  KROSurLimits out;
  KROExtandSurLimits(limits, KROSurLimits(0, 11, -1, 20), 0.2, out);
  double u0, u1, v0, v1;
  out.GetExtremities(u0, u1, v0, v1);
  EXPECT_DOUBLE_EQ(u0, 0);
  EXPECT_DOUBLE_EQ(u1, 11);
  EXPECT_DOUBLE_EQ(v0, -1);
  EXPECT_DOUBLE_EQ(v1, 20);
}

TEST_F(RibbonToolkit, SurfaceLimitsExtrapolateTheSurface) {
  // A bicubic patch over [0, 1]^2 widened within its own limits: the patch
  // is carried on to [-0.2, 1.2]^2 and stays where it was over [0, 1]^2.
  KROKnotVector k(3, 0, {0.0, 1.0}, {4, 4});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) poles.emplace_back(i, j, (i * j) % 3 - 0.5 * i);
  KRONurbsSurface* patch = f->CreateNurbsSurface(k, k, poles);
  KROMathPoint before[5][5];
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) patch->Evaluate(i / 4.0, j / 4.0, &before[i][j]);
  KROSurLimits own, out;
  patch->GetLimits(own);
  KROExtandSurLimits(own, own, 0.2, out, patch, 0, 1);
  double u0, u1, v0, v1;
  out.GetExtremities(u0, u1, v0, v1);
  EXPECT_NEAR(u0, -0.2, 1e-12);
  EXPECT_NEAR(u1, 1.2, 1e-12);
  EXPECT_NEAR(v0, -0.2, 1e-12);
  EXPECT_NEAR(v1, 1.2, 1e-12);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      KROMathPoint p;
      patch->Evaluate(i / 4.0, j / 4.0, &p);
      EXPECT_LT(p.DistanceTo(before[i][j]), r) << i << " " << j;
    }
  patch->SetLimits(out);  // the widened box is now within the patch
  // Only the high u side asked: the patch grows there alone (it already
  // reaches -0.2 in v).
  KROSurLimits high;
  KROExtandSurLimits(KROSurLimits(0, 1.2, 0, 1), KROSurLimits(0, 1.2, 0, 1), 0.5, high, patch, KROHighU, 1);
  high.GetExtremities(u0, u1, v0, v1);
  EXPECT_NEAR(u1, 1.8, 1e-12);
  EXPECT_NEAR(v1, 1.0, 1e-12);
  // A plane keeps its maximal limits: the box stays whole within them.
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROExtandSurLimits(KROSurLimits(0, 10, 0, 20), KROSurLimits(0, 10, 0, 20), 0.2, out, plane, 0, 1);
  out.GetExtremities(u0, u1, v0, v1);
  EXPECT_NEAR(u0, -2, 1e-12);
  EXPECT_NEAR(v1, 24, 1e-12);
}

TEST_F(RibbonToolkit, SidesNeighboursAndEvaluationFromCells) {
  kro_test::Solid b = Box();
  kro_test::Solid other = Box();
  for (KROFace* face : b.faces) {
    int16_t o = 0;
    b.shell->Owns(face, &o);
    EXPECT_EQ(GetSideFaceVsShell(b.shell, face), o);
    EXPECT_EQ(GetSideCellVsDom(b.body, b.shell, face), o);
  }
  // A face the shell does not own: side 2, said on the trace only.
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(GetSideFaceVsShell(b.shell, other.faces[0]), 2);
  EXPECT_EQ(KROPLXOutput::_std_out.EndCapture(), "");
  const unsigned int trace = KROTopRibObject::_TraceOption;
  KROTopRibObject::_TraceOption = 1;
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(GetSideFaceVsShell(b.shell, other.faces[0]), 2);
  std::string text = KROPLXOutput::_std_out.EndCapture();
  KROTopRibObject::_TraceOption = trace;
  EXPECT_EQ(text, "GetSideFaceVsShell : ERROR in Shell->Owns : face non trouvee " +
                      std::to_string(other.faces[0]->GetPersistentTag()) + "\n");
  // Across the edge z = 0, y = 0 of B the neighbour of the bottom is the face y = 0.
  KROEdge* e = CommonEdge(b.faces[0], b.faces[1]);
  EXPECT_EQ(GetAdjFace(e, b.faces[0], b.body), b.faces[1]);
  EXPECT_EQ(GetAdjFace(e, b.faces[1], b.body), b.faces[0]);
  EXPECT_EQ(KROTopTools::GetShell(b.body, b.faces[3]), b.shell);
  EXPECT_EQ(KROTopTools::GetShell(b.body, other.faces[3]), nullptr);
  int faces = 0;
  EXPECT_FALSE(IsFreeBorderEdge(b.body, e, faces));
  EXPECT_EQ(faces, 2);
  // A vertex of that edge seen from the edge, from the faces and from itself.
  KROVertex *v = nullptr, *w = nullptr;
  e->GetVertices(&v, &w);
  KROMathPoint p;
  KROMathVector t, n0, n1, d;
  ASSERT_TRUE(EvalOnCell(v, e, e, KROEvalPoint | KROEvalVector, &p, &t, true));
  EXPECT_LT(p.DistanceTo(PointOf(v)), 1e-12);
  EXPECT_NEAR(std::fabs(t.GetX()), 1.0, 1e-12);  // the edge runs along x
  ASSERT_TRUE(EvalOnCell(v, e, b.faces[0], KROEvalVector, nullptr, &n0, true));
  ASSERT_TRUE(EvalOnCell(v, b.faces[1], b.faces[1], KROEvalVector, nullptr, &n1, true));
  EXPECT_NEAR(n0.GetZ(), -1.0, 1e-12);  // outward normals
  EXPECT_NEAR(n1.GetY(), -1.0, 1e-12);
  EXPECT_TRUE(EvalOnCell(v, v, v, KROEvalPoint, &p, nullptr, false));
  EXPECT_FALSE(EvalOnCell(v, v, v, KROEvalPoint | KROEvalVector, &p, nullptr, false));
  // A vertex as A is evaluated itself on B.
  ASSERT_TRUE(EvalOnCell(w, v, b.faces[0], KROEvalPoint, &p, nullptr, false));
  EXPECT_LT(p.DistanceTo(PointOf(v)), 1e-12);
  KROEdge* e2 = CommonEdge(b.faces[0], b.faces[2]);
  EXPECT_FALSE(EvalOnCell(v, e, e2, KROEvalPoint, &p, nullptr, false));
  ASSERT_TRUE(EvalIntersectionDirection(v, e, b.faces[0], b.faces[1], d, true));
  EXPECT_NEAR(std::fabs(d.GetX()), 1.0, 1e-12);
  EXPECT_FALSE(EvalIntersectionDirection(v, e, b.faces[0], b.faces[0], d, true));
  EXPECT_EQ(Raised([&] { EvalOnCell(nullptr, e, e, KROEvalPoint, &p, nullptr, false); }), 0x20020);
}

TEST_F(RibbonToolkit, EdgeJoiningTwoContactsOnAFace) {
  KROBody* body = f->CreateBody();
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetLimits(KROSurLimits(-1, 5, -1, 5));
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  auto vertexAt = [&](double x, double y) {
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(x, y, 0))));
    return v;
  };
  KROSupContact a(vertexAt(0, 0)), b(vertexAt(3, 4));
  for (int kind : {1, 2, 4}) {
    KROPCurve* pcurve = nullptr;
    KROEdge* e = CreateHybFilletEdge(&a, &b, face, nullptr, body, kind, pcurve);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(pcurve, nullptr);
    EXPECT_TRUE(pcurve->IsATypeOf(KROTypePLine)) << kind;  // contacts without link edge: the chord
    EXPECT_NEAR(EdgeLength(e), 5.0, 1e-12) << kind;
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    EXPECT_EQ(s, a.GetEndVertex());
    EXPECT_EQ(t, b.GetEndVertex());
    EXPECT_EQ(e->GetGeometryOnFace(face), pcurve);
  }
  // Beyond the surface's limits: nothing is left in the factory.
  KROSupContact far(vertexAt(3, 6));
  const std::vector<int32_t> before = KROFactoryLiveTags(f);
  KROPCurve* pcurve = nullptr;
  EXPECT_EQ(Raised([&] { CreateHybFilletEdge(&a, &far, face, nullptr, body, 4, pcurve); }), 32);
  EXPECT_EQ(pcurve, nullptr);
  EXPECT_EQ(KROFactoryLiveTags(f), before);
  EXPECT_EQ(Raised([&] { CreateHybFilletEdge(&a, &b, face, nullptr, body, 3, pcurve); }), 0x20010);

  // Across a square [0,5]^2 from corner (0,0) leaving along the edge y = 0
  // to corner (5,5) arriving along the edge x = 5: a cubic, inside.
  kro_test::Solid sq = kro_test::BuildRectangleSkin(f, 0, 0, 5, 5);
  sq.body->Freeze(KROBodyFreezeOff);
  sq.faces[0]->GetSurface()->SetLimits(KROSurLimits(0, 5, 0, 5));
  KROSupContact from(sq.vertices[0], sq.edges[0], nullptr, sq.faces[0], 16);
  KROSupContact to(sq.vertices[2], sq.edges[1], nullptr, sq.faces[0], 16);
  KROEdge* cubic = CreateHybFilletEdge(&from, &to, sq.faces[0], nullptr, f->CreateBody(), 4, pcurve);
  ASSERT_NE(cubic, nullptr);
  EXPECT_FALSE(pcurve->IsATypeOf(KROTypePLine));
  KROCrvLimits lim;
  pcurve->GetLimits(lim);
  const KROSurParam mid = pcurve->EvalSurParam(KROCrvParam(lim.GetLow(), lim.GetHigh(), 0.5));
  EXPECT_GT(mid.GetU(), mid.GetV());  // bulging towards the corner (5, 0)
  // Leaving the square along y = 0 backwards: the cubic leaves the limits.
  KROSupContact back(sq.vertices[1], sq.edges[0], nullptr, sq.faces[0], 16);
  KROSupContact up(sq.vertices[3], sq.edges[3], nullptr, sq.faces[0], 16);
  const std::vector<int32_t> kept = KROFactoryLiveTags(f);
  EXPECT_EQ(Raised([&] { CreateHybFilletEdge(&back, &up, sq.faces[0], nullptr, f->CreateBody(), 4, pcurve); }), 32);
  std::vector<int32_t> after = KROFactoryLiveTags(f);
  after.pop_back();  // the body made for the call
  EXPECT_EQ(after, kept);
}

TEST_F(RibbonToolkit, OrientationAndNormalContinuityAcrossEdges) {
  kro_test::Solid b = Box();
  KROEdge* e = CommonEdge(b.faces[0], b.faces[1]);
  EXPECT_EQ(KROTopTools::GetGoodOrientation(b.faces[0], b.faces[1], e), 1);  // a closed shell agrees
  EXPECT_EQ(KROTopTools::GetGoodOrientation(b.faces[0], b.faces[5], e), 0);
  KROVertex *v = nullptr, *w = nullptr;
  e->GetVertices(&v, &w);
  EXPECT_EQ(KROTopTools::CheckNormalContinuity(b.faces[0], b.faces[1], v), 1);  // a sharp corner
  EXPECT_EQ(KROTopTools::CheckNormalContinuity(b.faces[0], b.faces[0], v), 2);
  // The halves of a cylinder meet with one normal along their seams.
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  KROListPtrKROCell seams;
  cyl.faces[2]->GetCommonBorderCells(cyl.faces[3], seams, 1);
  ASSERT_GT(seams.Size(), 0);
  KROVertex *s = nullptr, *t = nullptr;
  static_cast<KROEdge*>(seams[1])->GetVertices(&s, &t);
  EXPECT_EQ(KROTopTools::CheckNormalContinuity(cyl.faces[2], cyl.faces[3], s), 2);
  EXPECT_EQ(KROTopTools::GetGoodOrientation(cyl.faces[2], cyl.faces[3], static_cast<KROEdge*>(seams[1])), 1);
}

TEST_F(RibbonToolkit, ChainsAndPseudoLoops) {
  kro_test::Solid b = Box();
  KROFace* bottom = b.faces[0];
  KRORawCollint numbers;
  int count = 0;
  KROListPtrKROCell loop = GetPseudoLoop(bottom, &numbers, &count);
  ASSERT_EQ(loop.Size(), 4);
  EXPECT_EQ(count, 1);
  // The edges in the loop's order: each ends where the next starts as the
  // loop runs them.
  KROListPtrKROCell chain(loop);
  chain.RemovePosition(4);
  KROVertex *start = nullptr, *end = nullptr;
  KROEdge *startEdge = nullptr, *endEdge = nullptr;
  ASSERT_TRUE(GetBorderVertices(chain, bottom, start, end, &startEdge, &endEdge));
  EXPECT_EQ(startEdge, chain[1]);
  EXPECT_EQ(endEdge, chain[3]);
  EXPECT_EQ(start, GetBrdrVertexOnFace(b.body, b.shell, static_cast<KROEdge*>(chain[1]), bottom, -1));
  EXPECT_EQ(end, GetBrdrVertexOnFace(b.body, b.shell, static_cast<KROEdge*>(chain[3]), bottom, 1));
  EXPECT_FALSE(GetBorderVertices(loop, bottom, start, end));  // closed
  EXPECT_EQ(start, nullptr);
  // Orientations along the chain, and along the same chain walked back.
  KRORawCollint o;
  ComputeEdgeOrientationsInChain(chain, o);
  ASSERT_EQ(o.Size(), 3);
  KROListPtrKROCell back;
  for (int i = 3; i >= 1; --i) back.Append(chain[i]);
  KRORawCollint ob;
  ComputeEdgeOrientationsInChain(back, ob);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ob[i], -o[4 - i]) << i;
  EXPECT_EQ(Raised([&] {
              KROListPtrKROCell faces;
              faces.Append(bottom);
              ComputeEdgeOrientationsInChain(faces, o);
            }),
            0x20014);
  // Next and previous in the loop, wrapping round.
  EXPECT_EQ(GetNextInPseudoLoop(static_cast<KROEdge*>(loop[4]), loop, numbers, count, 1), loop[1]);
  EXPECT_EQ(GetNextInPseudoLoop(static_cast<KROEdge*>(loop[1]), loop, numbers, count, -1), loop[4]);
  EXPECT_EQ(Raised([&] { GetNextInPseudoLoop(static_cast<KROEdge*>(loop[1]), loop, numbers, 3, 1); }), -1);
  EXPECT_EQ(Raised([&] { GetNextInPseudoLoop(nullptr, loop, numbers, count, 1); }), 0x20002);
  // Directions at a corner of the face: into it, out of it.
  KROVertex* corner = b.vertices[0];
  KROListPtrKROCell atCorner;
  KROTopTools::GetBnddEdgesOnFace(corner, bottom, atCorner);
  ASSERT_EQ(atCorner.Size(), 2);
  KROMathVector in = (PointOf(GetOtherVertex(static_cast<KROEdge*>(atCorner[1]), corner)) - PointOf(corner)) +
                     (PointOf(GetOtherVertex(static_cast<KROEdge*>(atCorner[2]), corner)) - PointOf(corner));
  EXPECT_EQ(IsCovered(corner, bottom, in), 1);
  EXPECT_EQ(IsCovered(corner, bottom, -in), -1);
  EXPECT_EQ(IsCovered(corner, b.faces[5], in), 2);  // no edge of that face at the vertex

  // Two loops: each wraps within itself.
  kro_test::Solid holed = kro_test::BuildHoledSquare(f, 10, 5, 5, 2);
  KRORawCollint hn;
  int hc = 0;
  KROListPtrKROCell hl = GetPseudoLoop(holed.faces[0], &hn, &hc);
  ASSERT_EQ(hc, 2);
  ASSERT_EQ(hl.Size(), 6);
  const int lastOfFirst = hn.Locate(2) - 1;
  ASSERT_GT(lastOfFirst, 1);
  EXPECT_EQ(GetNextInPseudoLoop(static_cast<KROEdge*>(hl[lastOfFirst]), hl, hn, hc, 1), hl[1]);
  EXPECT_EQ(GetNextInPseudoLoop(static_cast<KROEdge*>(hl[hl.Size()]), hl, hn, hc, 1), hl[lastOfFirst + 1]);
}

TEST_F(RibbonToolkit, VolumesAndCommonEdges) {
  kro_test::Solid b = Box();
  EXPECT_TRUE(IsVolume(b.body, b.shell));
  kro_test::Solid sq = kro_test::BuildRectangleSkin(f, 0, 0, 2, 3);
  EXPECT_FALSE(IsVolume(sq.body, sq.shell));
  // The bottom and the face y = 0 share one convex sharp edge; the bottom
  // and two side faces share two.
  KROListPtrKROCell a, sides, edges;
  a.Append(b.faces[0]);
  sides.Append(b.faces[1]);
  std::vector<KROTopSharpness> records;
  KROTopSharpness s = GetCommonEdgesAndSharpnesses(b.body, b.shell, a, sides, &edges, &records);
  EXPECT_EQ(s.sharpness, 1);
  EXPECT_EQ(s.convexity, 1);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges[1], CommonEdge(b.faces[0], b.faces[1]));
  sides.Append(b.faces[2]);
  sides.Append(b.faces[5]);  // opposite: shares nothing
  edges.RemoveAll();
  records.clear();
  s = GetCommonEdgesAndSharpnesses(b.body, b.shell, a, sides, &edges, &records);
  EXPECT_EQ(edges.Size(), 2);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(s.convexity, 1);
  KROListPtrKROCell none;
  none.Append(b.faces[5]);
  s = GetCommonEdgesAndSharpnesses(b.body, b.shell, a, none, nullptr, nullptr);
  EXPECT_EQ(s.sharpness, 0);
  EXPECT_EQ(s.convexity, 0);
  for (KROEdge* e : b.edges) EXPECT_EQ(e->GetAttributeStore() ? e->GetAttributeStore()->GetCount() : 0, 0);
}

TEST_F(RibbonToolkit, AdjacentFacesSmoothAndSharp) {
  kro_test::Solid b = Box();
  KROListPtrKROCell faces, edges, sharp;
  GetAllAdjacentFaces(b.body, b.faces[0], faces, nullptr, 0, nullptr, &edges);
  EXPECT_EQ(faces.Size(), 4);
  EXPECT_EQ(edges.Size(), 4);
  EXPECT_EQ(faces.Locate(b.faces[5]), 0);  // the opposite face shares no edge
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(CommonEdge(b.faces[0], static_cast<KROFace*>(faces[i])), edges[i]);
  // In mode 2 every neighbour of a box face lies across a sharp edge,
  // unless that edge is excluded.
  faces.RemoveAll();
  edges.RemoveAll();
  KROListPtrKROCell excluded;
  excluded.Append(CommonEdge(b.faces[0], b.faces[1]));
  GetAllAdjacentFaces(b.body, b.faces[0], faces, nullptr, 2, &sharp, &edges, &excluded, true);
  EXPECT_EQ(sharp.Size(), 3);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(faces[1], b.faces[1]);
  EXPECT_EQ(edges[1], excluded[1]);  // an excluded edge is kept even with the no-edge flag
  // A domain keeps its own faces only.
  faces.RemoveAll();
  kro_test::Solid open = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                               KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30), 0);
  KROShell* only = open.body->CreateShell(3);
  only->AddCell(open.faces[2], 1);
  GetAllAdjacentFaces(open.body, open.faces[0], faces, only);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(faces[1], open.faces[2]);
  // The halves of a cylinder: smooth across both seams, sharp at the discs.
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  faces.RemoveAll();
  sharp.RemoveAll();
  GetAllAdjacentFaces(cyl.body, cyl.faces[2], faces, nullptr, 2, &sharp);
  EXPECT_EQ(faces.Size(), 2);
  for (int i = 1; i <= faces.Size(); ++i) EXPECT_EQ(faces[i], cyl.faces[3]);
  EXPECT_EQ(sharp.Size(), 2);
}
