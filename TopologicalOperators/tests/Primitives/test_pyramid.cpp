// Pyramids over three points and over faces: closed outward solids whose
// volume is a third of base times height.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPrimitiveFixtures.h"
#include "KROTypeCodes.h"

using namespace kro_fixtures;

namespace {

// Builds pyramids and checks them three ways: cell counts, volume, and normals pointing away from
// an inner point. PolygonFace prepares bases by running a skin operator on line pcurves, and the
// pyramid is then raised from that face to an apex. The remaining tests cover input that yields no
// solid: a face without a loop gives a null result, while flat or null input raises. Both kinds
// compare the factory's object count before and after, so nothing half-built may stay behind.
TEST(SolidPyramid, TriangularPyramidAboveOrBelowItsBase) {
  const KROMathPoint p0(0, 0, 0), p1(4, 0, 0), p2(0, 3, 0);
  for (double height : {6.0, -6.0}) {
    SCOPED_TRACE(height);
    FactoryScope f;
    KROPLXJournalList journal;
    const KROMathPoint apex(1, 1, height);
    KROSolidPyramid pyramid(f, p0, p1, p2, apex, &journal);
    KROBody* body = pyramid.GetResult();
    ASSERT_NE(body, nullptr);
    const TopologyCounts c = CountTopology(body);
    EXPECT_EQ(c.lumps, 1);
    EXPECT_EQ(c.volumes, 1);
    EXPECT_EQ(c.shells, 1);
    EXPECT_EQ(c.faces, 4);
    EXPECT_EQ(c.edges, 6);
    EXPECT_EQ(c.vertices, 4);
    ExpectValid(body);
    EXPECT_LT(MaxPCurveGap(body), 1e-7);
    // The base area is 4*3/2 = 6 and the height 6, giving 12 for either sign of height: the volume
    // must be positive with the apex below the base too.
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), 6.0 * 6.0 / 3.0, 1e-9);
    // The mean of the four corners, (1.25, 1, 1.5) for height 6, lies strictly inside the solid
    // and follows the apex to negative z.
    const KROMathPoint centroid((0 + 4 + 0 + 1) / 4.0, (0 + 0 + 3 + 1) / 4.0, height / 4.0);
    ExpectNormalsAwayFrom(body, centroid);
    EXPECT_EQ(journal.GetNbChildren(), 0);  // the pyramid reports nothing
  }
}

// A polygonal face made by the skin operator on the plane z = 0.
KROFace* PolygonFace(KROGeoFactory* f, const std::vector<std::vector<KROSurParam>>& loops, KROSkinOperator*& op) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  std::vector<std::vector<KROPCurve*>> pcurves;
  for (const auto& loop : loops) {
    pcurves.emplace_back();
    // The modulo closes the loop: the last corner of a pentagon, i = 4, is joined to corner (4 +
    // 1) % 5 = 0.
    for (size_t i = 0; i < loop.size(); ++i)
      pcurves.back().push_back(f->CreatePLine(loop[i], loop[(i + 1) % loop.size()], plane));
  }
  // The first loop is the outer one and goes to the constructor; later loops are added as holes
  // before Run. The caller owns op and deletes it once the pyramid has been built from the face.
  op = new KROSkinOperator(f, static_cast<int>(pcurves[0].size()), pcurves[0].data(), nullptr, KROBodyFreezeOff,
                           nullptr);
  for (size_t l = 1; l < pcurves.size(); ++l)
    op->AddInternalLoop(static_cast<int>(pcurves[l].size()), pcurves[l].data());
  op->Run();
  return static_cast<KROFace*>(op->GetShell()->GetCell(1));
}

TEST(SolidPyramid, OverAPentagonFace) {
  KROPLXOutput::std_err.BeginCapture();
  FactoryScope f;
  KROSkinOperator* op = nullptr;
  KROFace* base = PolygonFace(f, {{{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}}, op);
  // Taken while the operator still exists; the body itself outlives the operator and is looked for
  // in the factory below.
  KROBody* baseBody = op->GetResult();
  KROSolidPyramid pyramid(f, base, KROMathPoint(2, 2, 9));
  delete op;
  KROPLXOutput::std_err.EndCapture();
  KROBody* body = pyramid.GetResult();
  ASSERT_NE(body, nullptr);
  // The pyramid's own skin of the base went: the factory holds the given
  // face's body and the pyramid.
  KROGeometryVector bodies;
  f.Get()->GetObjects(bodies, KROTypeBody);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(bodies[0] == baseBody || bodies[1] == baseBody);
  const TopologyCounts c = CountTopology(body);
  // Five lateral faces plus the base; five base edges plus five rising to the apex; five corners
  // plus the apex.
  EXPECT_EQ(c.faces, 6);
  EXPECT_EQ(c.edges, 10);
  EXPECT_EQ(c.vertices, 6);
  ExpectValid(body);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  // Shoelace area of the pentagon: 21.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), 21.0 * 9.0 / 3.0, 1e-9);
  ExpectNormalsAwayFrom(body, KROMathPoint(2, 2, 1));
}

TEST(SolidPyramid, OverAFaceWithAHoleGetsLateralFacesFromTheHole) {
  KROPLXOutput::std_err.BeginCapture();
  FactoryScope f;
  KROSkinOperator* op = nullptr;
  KROFace* base = PolygonFace(f, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, op);
  KROSolidPyramid pyramid(f, base, KROMathPoint(2, 2, 6));
  delete op;
  KROPLXOutput::std_err.EndCapture();
  KROBody* body = pyramid.GetResult();
  ASSERT_NE(body, nullptr);
  const TopologyCounts c = CountTopology(body);
  // One base, four outer and four inner lateral faces; eight base edges and eight rising ones;
  // eight corners and a single apex shared by both sets.
  EXPECT_EQ(c.faces, 9);
  EXPECT_EQ(c.edges, 16);
  EXPECT_EQ(c.vertices, 9);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  // The outer pyramid minus the pyramid over the hole.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), (16.0 - 4.0) * 6.0 / 3.0, 1e-9);
  // Every edge bounds two faces of the shell.
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(edges[i])->GetBnddFaces(body, faces);
    EXPECT_EQ(faces.Size(), 2);
  }
}

TEST(SolidPyramid, FaceWithoutOuterLoopGivesNoBody) {
  FactoryScope f;
  KROBody* body = f.Get()->CreateBody();
  KROFace* face = body->CreateFace();
  face->SetSurface(f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)), 1);
  // Counted after the body, face and plane exist, so the comparison covers just what the pyramid
  // makes, while it is still alive.
  const int before = f.Get()->GetNbObjects();
  KROSolidPyramid pyramid(f, face, KROMathPoint(0, 0, 1));
  EXPECT_EQ(pyramid.GetResult(), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

TEST(SolidPyramid, DegenerateInputRaises) {
  FactoryScope f;
  const KROMathPoint o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  KROGeoFactory* g = f;
  // Each case is flat: three base points on one line, a repeated base point, and an apex in the
  // base plane.
  const std::function<void()> cases[] = {
      [&] { KROSolidPyramid(g, o, x, KROMathPoint(2, 0, 0), z); },
      [&] { KROSolidPyramid(g, o, o, y, z); },
      [&] { KROSolidPyramid(g, o, x, y, KROMathPoint(1, 1, 0)); },
  };
  for (const auto& c : cases) {
    const int before = g->GetNbObjects();
    const CaughtError e = CatchError(c);
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(e.key, "TopOpInInvalidGeometry");
    EXPECT_EQ(e.number, 10);
    EXPECT_EQ(g->GetNbObjects(), before);
  }
  EXPECT_EQ(CatchError([&] { KROSolidPyramid(g, nullptr, o, nullptr); }).key, "TopOpInNull");
}

}  // namespace
