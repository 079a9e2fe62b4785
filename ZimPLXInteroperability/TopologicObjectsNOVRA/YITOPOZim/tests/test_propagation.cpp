// Propagations and neighbours within older solids and skins: across
// tangent joins only (faces on one support, coplanar planes, a plane
// tangent to a cylinder; lines and arcs running on tangentially), the seeds
// first; a face's neighbours through its edges, an edge's faces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROZimSolidCells.h"
#include "KROZimTopErrors.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

using kro_legacy_fixtures::MakeLineElement;
using kro_legacy_fixtures::SegmentUse;

// The older-topology error number raised by f, 0 when none.
template <class F>
int ErrorOf(F f) {
  int number = 0;
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObIntError, e) {
    const char* p = e->GetNLSParameter(1);
    number = p ? std::atoi(p) : -1;
  }
  KRO_ENDTRY
  return number;
}

class Propagation : public ::testing::Test {
 protected:
  void TearDown() override {
    KROZimReleaseViews(0);
    if (model) NOVRAModel::Close(model);
    EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
  }
  // A skin of two squares sharing the edge x = 10 (y from 0 to 10): the
  // first on z = 0 over [0, 10]^2, the second on the plane through
  // (10, 0, 0) whose u runs along up (along +x: coplanar, along +z: folded
  // up) and v along +y. Each square on a plane element of its own, or both
  // on the first plane (shared).
  int32_t TwoSquares(const double up[3], bool shared = false) {
    model = NOVRAModel::Create("squares");
    int32_t err = 0, plane1 = 0, plane2 = 0;
    const double o1[3] = {0, 0, 0}, o2[3] = {10, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    EXPECT_EQ(gcwpln(model, o1, x, y, plane1, err), 0);
    EXPECT_EQ(gcwpln(model, o2, up, y, plane2, err), 0);
    // On the first plane, the second square's parameters are shifted by 10.
    const double shift = shared ? 10 : 0;
    const int32_t support2 = shared ? plane1 : plane2;
    auto at = [&](const double o[3], const double u[3], double a, double b, double p[3]) {
      for (int i = 0; i < 3; ++i) p[i] = o[i] + a * u[i] + b * y[i];
    };
    const double uv[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    int32_t uses1[4], uses2[4];
    for (int i = 0; i < 4; ++i) {
      double p[3], q[3];
      at(o1, x, uv[i][0], uv[i][1], p);
      at(o1, x, uv[i + 1][0], uv[i + 1][1], q);
      uses1[i] = SegmentUse(model, 0, plane1, MakeLineElement(model, p, q), uv[i][0], uv[i][1], uv[i + 1][0],
                            uv[i + 1][1], 0, 10);
    }
    // The shared edge is square 1's second (x = 10, y 0 to 10): v from 0
    // to 10 at u = 0 on the second plane, taken against its curve.
    for (int i = 0; i < 3; ++i) {
      double p[3], q[3];
      at(o2, up, uv[i][0], uv[i][1], p);
      at(o2, up, uv[i + 1][0], uv[i + 1][1], q);
      uses2[i] = SegmentUse(model, 0, plane2, MakeLineElement(model, p, q), uv[i][0], uv[i][1], uv[i + 1][0],
                            uv[i + 1][1], 0, 10);
    }
    uses2[3] = SegmentUse(model, uses1[1], support2, 0, shift, 0, shift, 10, 0, 10);
    const int32_t plus[4] = {1, 1, 1, 1}, second[4] = {1, 1, 1, -1};
    int32_t loops[2] = {0, 0};
    EXPECT_EQ(KROLegacyMakeLoop(model, 4, uses1, plus, loops[0], err), 0);
    EXPECT_EQ(KROLegacyMakeLoop(model, 4, uses2, second, loops[1], err), 0);
    EXPECT_EQ(KROLegacyMakeFace(model, plane1, 1, &loops[0], faces[0], err), 0);
    EXPECT_EQ(KROLegacyMakeFace(model, support2, 1, &loops[1], faces[1], err), 0);
    int32_t skin = 0;
    EXPECT_EQ(KROLegacyMakeSkin(model, 2, faces, plus, skin, err), 0);
    for (int i = 0; i < 4; ++i) {
      int32_t record = 0, curve = 0;
      EXPECT_EQ(recbig(uses1[i], 124, record), 0);
      EXPECT_EQ(lecchn(KROLegacyChainMembers, record, 0, curve), 0);
      curves1[i] = curve;
      EXPECT_EQ(recbig(uses2[i], 124, record), 0);
      EXPECT_EQ(lecchn(KROLegacyChainMembers, record, 0, curve), 0);
      curves2[i] = curve;
    }
    return skin;
  }
  int32_t OpenB() {
    int32_t err = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath("B").c_str(), model, err), 0);
    for (int32_t e = 1; e < 200; ++e) {
      int32_t t = 0, s = 0;
      if (model->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == KROLegacySolidRoot && s == 1) return e;
    }
    return 0;
  }
  NOVRAModel* model = nullptr;
  int32_t faces[2] = {0, 0};
  int32_t curves1[4] = {0, 0, 0, 0}, curves2[4] = {0, 0, 0, 0};
  int32_t areas = KROLegacyWorkAreaCount();
};

// Coplanar squares propagate into each other, across their shared edge;
// their collinear bottom edges too. Folded up, nothing joins.
TEST_F(Propagation, CoplanarFacesAndCollinearEdgesJoinFoldedOnesDoNot) {
  struct Row {
    double up[3];
    bool shared;
    size_t faces, edges;
  };
  for (const Row& row : {Row{{1, 0, 0}, false, 2, 2}, Row{{1, 0, 0}, true, 2, 2}, Row{{0, 0, 1}, false, 1, 1}}) {
    SCOPED_TRACE(row.faces + 10 * row.shared);
    if (model) NOVRAModel::Close(model);
    const int32_t skin = TwoSquares(row.up, row.shared);
    ASSERT_NE(skin, 0);
    const int32_t m = model->GetNumber();
    std::vector<int32_t> reached = KROZimFacePropagate(m, skin, {faces[1]});
    ASSERT_EQ(reached.size(), row.faces);
    EXPECT_EQ(reached[0], faces[1]);
    // Square 1's bottom (0,0)-(10,0) and square 2's (10,0) onwards.
    reached = KROZimEdgePropagate(m, skin, {curves1[0]}, 1);
    ASSERT_EQ(reached.size(), row.edges);
    EXPECT_EQ(reached[0], curves1[0]);
    if (row.edges == 2) EXPECT_EQ(reached[1], curves2[0]);
    EXPECT_EQ(KROZimEdgePropagate(m, skin, {curves1[0]}, 0), std::vector<int32_t>{curves1[0]});
    // Neighbours: each square the other; the shared edge both squares, a
    // free edge its square.
    std::vector<int32_t> counts;
    const std::vector<int32_t> n =
        KROZimCellNeighbours(m, skin, {faces[0], curves1[1], curves1[0]}, {}, counts);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(n, (std::vector<int32_t>{faces[1], faces[0], faces[1], faces[0]}));
  }
}

// A quarter of the cylinder r = 5 about z (angles 0 to 90, z from 0 to
// 10) and the plane x = 5 tangent to it along their common line at angle
// 0, the plane's square running on towards -y: the faces join
// tangentially, and the quarter's bottom arc runs on into the square's
// bottom line. The same with the plane turned about that line does not.
TEST_F(Propagation, PlaneTangentToACylinderJoins) {
  for (bool tangent : {true, false}) {
    SCOPED_TRACE(tangent);
    if (model) NOVRAModel::Close(model);
    model = NOVRAModel::Create("tangent");
    int32_t err = 0, cylinder = 0, plane = 0;
    const double def[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0};
    const double lim[4] = {0, 6.283185307179586, 0, 0};
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyCylinder, def, lim, cylinder, err), 0);
    // u along -y (turned: along -y and +x), v along z.
    const double o[3] = {5, 0, 0}, u[3] = {tangent ? 0.0 : 0.6, -(tangent ? 1.0 : 0.8), 0}, v[3] = {0, 0, 1};
    ASSERT_EQ(gcwpln(model, o, u, v, plane, err), 0);
    const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
    const double c0[3] = {0, 0, 0}, c1[3] = {0, 0, 10};
    int32_t arc0 = 0, arc1 = 0;
    ASSERT_EQ(giwcir(model, axis, c0, 5, 0, 90, arc0, err), 0);
    ASSERT_EQ(giwcir(model, axis, c1, 5, 0, 90, arc1, err), 0);
    const double s0[3] = {5, 0, 0}, s1[3] = {5, 0, 10}, r0[3] = {0, 5, 0}, r1[3] = {0, 5, 10};
    const int32_t seam = MakeLineElement(model, s0, s1), side = MakeLineElement(model, r0, r1);
    // The quarter: bottom arc, side at 90 degrees, top arc back, seam down.
    const int32_t bottom = SegmentUse(model, 0, cylinder, arc0, 0, 0, 0.25, 0, 0, 1);
    const int32_t right = SegmentUse(model, 0, cylinder, side, 0.25, 0, 0.25, 1, 0, 10);
    const int32_t top = SegmentUse(model, 0, cylinder, arc1, 0, 1, 0.25, 1, 0, 1);
    const int32_t seamOnCylinder = SegmentUse(model, 0, cylinder, seam, 0, 0, 0, 1, 0, 10);
    // The square: bottom line, far side, top line back, the seam down.
    double p[4][3];
    for (int k = 0; k < 4; ++k) {
      const double a = (k == 1 || k == 2) ? 10 : 0, b = k >= 2 ? 10 : 0;
      for (int i = 0; i < 3; ++i) p[k][i] = o[i] + a * u[i] + b * v[i];
    }
    const int32_t line0 = MakeLineElement(model, p[0], p[1]), line1 = MakeLineElement(model, p[1], p[2]),
                  line2 = MakeLineElement(model, p[3], p[2]);
    const int32_t sq0 = SegmentUse(model, 0, plane, line0, 0, 0, 10, 0, 0, 10);
    const int32_t sq1 = SegmentUse(model, 0, plane, line1, 10, 0, 10, 10, 0, 10);
    const int32_t sq2 = SegmentUse(model, 0, plane, line2, 0, 10, 10, 10, 0, 10);
    const int32_t seamOnPlane = SegmentUse(model, seamOnCylinder, plane, 0, 0, 0, 0, 10, 0, 10);
    const int32_t quarterUses[4] = {bottom, right, top, seamOnCylinder}, quarterSenses[4] = {1, 1, -1, -1};
    const int32_t squareUses[4] = {sq0, sq1, sq2, seamOnPlane}, squareSenses[4] = {1, 1, -1, -1};
    int32_t loops[2] = {0, 0}, f[2] = {0, 0}, skin = 0;
    ASSERT_EQ(KROLegacyMakeLoop(model, 4, quarterUses, quarterSenses, loops[0], err), 0);
    ASSERT_EQ(KROLegacyMakeLoop(model, 4, squareUses, squareSenses, loops[1], err), 0);
    ASSERT_EQ(KROLegacyMakeFace(model, cylinder, 1, &loops[0], f[0], err), 0);
    ASSERT_EQ(KROLegacyMakeFace(model, plane, 1, &loops[1], f[1], err), 0);
    const int32_t plus[2] = {1, 1};
    ASSERT_EQ(KROLegacyMakeSkin(model, 2, f, plus, skin, err), 0);
    const int32_t m = model->GetNumber();
    EXPECT_EQ(KROZimFacePropagate(m, skin, {f[0]}).size(), tangent ? 2u : 1u);
    const std::vector<int32_t> edges = KROZimEdgePropagate(m, skin, {arc0}, 1);
    ASSERT_EQ(edges.size(), tangent ? 2u : 1u);
    if (tangent) EXPECT_EQ(edges[1], line0);
  }
}

// B through its body view: a box joins nothing; its top's neighbours are
// its four sides; refusals leave the model as it was.
TEST_F(Propagation, BoxThroughItsBody) {
  const int32_t solid = OpenB();
  ASSERT_NE(solid, 0);
  std::vector<std::vector<unsigned char>> before;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, before, err), 0);
  KROHandle<KROBody> body(static_cast<KROBody*>(NOVRABindInterface(solid, "KROBody", model->GetNumber())), 0);
  ASSERT_TRUE(body);
  KROListPtrKROCell allFaces, allEdges;
  body->GetAllCells(allFaces, 2);
  body->GetAllCells(allEdges, 1);
  ASSERT_EQ(allFaces.Size(), 6);
  KROListPtrKROCell one, out;
  one.Append(allFaces[1]);
  KROZimFacePropagate(body, one, out);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_EQ(out[1], allFaces[1]);
  KROListPtrKROCell edge, edges;
  edge.Append(allEdges[1]);
  KROZimEdgePropagate(body, edge, 1, edges);
  EXPECT_EQ(edges.Size(), 1);
  KROListPtrKROCell neighbours;
  std::vector<int32_t> counts;
  KROZimCellNeighbours(body, one, {}, neighbours, counts);
  EXPECT_EQ(counts, std::vector<int32_t>{4});
  ASSERT_EQ(neighbours.Size(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_NE(neighbours[i], allFaces[1]);
  KROZimCellNeighbours(body, edge, {1}, neighbours, counts);
  EXPECT_EQ(counts, std::vector<int32_t>{2});

  // Refusals: codes of another size, an unknown code, an empty list, a
  // null body.
  EXPECT_EQ(ErrorOf([&] { KROZimCellNeighbours(body, one, {1, 1}, neighbours, counts); }), KROZimErrNotAnswered);
  EXPECT_NE(ErrorOf([&] { KROZimCellNeighbours(body, one, {2}, neighbours, counts); }), 0);
  KROListPtrKROCell none;
  EXPECT_EQ(ErrorOf([&] { KROZimFacePropagate(body, none, out); }), KROZimErrNoLumpForFaces);
  EXPECT_EQ(ErrorOf([&] { KROZimEdgePropagate(body, none, 1, out); }), KROZimErrNoElement);
  EXPECT_EQ(ErrorOf([&] { KROZimFacePropagate(nullptr, one, out); }), KROZimErrNullArgument);
  body.Reset();
  KROZimReleaseViews(0);
  std::vector<std::vector<unsigned char>> after;
  ASSERT_EQ(gimwriteRecords(model, after, err), 0);
  EXPECT_EQ(after, before);
}

// T's two lumps: faces of both are in no one lump.
TEST_F(Propagation, FacesOfTwoLumpsHaveNoContainingVolume) {
  int32_t err = 0;
  ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath("T").c_str(), model, err), 0);
  int32_t solid = 0;
  for (int32_t e = 1; e < 400 && !solid; ++e) {
    int32_t t = 0, s = 0;
    if (model->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == KROLegacySolid) solid = e;
  }
  ASSERT_NE(solid, 0);
  const int32_t m = model->GetNumber();
  const std::vector<int32_t> lumps = KROZimSolidLumps(m, solid);
  ASSERT_EQ(lumps.size(), 2u);
  std::vector<int32_t> a, b;
  ASSERT_EQ(KROLegacyLinks(lumps[0], a), 0);
  ASSERT_EQ(KROLegacyLinks(lumps[1], b), 0);
  EXPECT_EQ(ErrorOf([&] { KROZimFacePropagate(m, solid, {a[0], b[0]}); }), KROZimErrNoLumpForFaces);
  EXPECT_EQ(KROZimFacePropagate(m, solid, {b[0]}).size(), 1u);
}

}  // namespace
