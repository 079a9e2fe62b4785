// Older elements read by the front end and rebuilt by the registered
// migration driver, each result held against its closed form, in place and
// turned: B, C (a closed cylinder with one seam), a cone frustum, a torus
// bounded by its seams alone, C on a spline support and a sphere become
// closed solids; an older NURBS cylinder of three arcs given alone becomes
// one shell, the plate with a hole P one face of two loops; a wireframe of two wires becomes a body of two wires of their
// lengths, and a wire that cannot be made is recorded with its error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODowngradeRoutines.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxEngineZim.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROEdgeCurve.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROCrvLimits.h"
#include "NOVRAModel.h"

namespace {

namespace fx = kro_legacy_fixtures;

constexpr double kResolution = 0.001;
// Measures agree with their closed forms to this share.
constexpr double kShare = 1.0e-6;
// Points agree with their closed forms to this.
constexpr double kClose = 1.0e-9;

// A rotation of 30 degrees about (1,2,3)/sqrt(14), then (7,-4,2); or none.
struct Placement {
  double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  static Placement Turned() {
    Placement p;
    const double n = std::sqrt(14.0), a = KROPI / 6;
    const double x = 1 / n, y = 2 / n, z = 3 / n, c = std::cos(a), s = std::sin(a), t = 1 - c;
    const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                         t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int i = 0; i < 9; ++i) p.m[i] = r[i];
    p.m[9] = 7;
    p.m[10] = -4;
    p.m[11] = 2;
    return p;
  }
  KROMathVector Dir(double a, double b, double c) const {
    return KROMathVector(m[0] * a + m[1] * b + m[2] * c, m[3] * a + m[4] * b + m[5] * c,
                         m[6] * a + m[7] * b + m[8] * c);
  }
  KROMathPoint At(double a, double b, double c) const {
    const KROMathVector d = Dir(a, b, c);
    return KROMathPoint(d.GetX() + m[9], d.GetY() + m[10], d.GetZ() + m[11]);
  }
  void Apply(int32_t element) const {
    int32_t a = 0, b = 0, c = 0, error = 0;
    EXPECT_EQ(ytelfx(element, m, 0, 0, a, b, c, error), 0);
  }
};

KROMathPoint PointOf(KROVertex* v) {
  double xyz[3];
  v->GetPoint()->GetCoord(xyz);
  return KROMathPoint(xyz[0], xyz[1], xyz[2]);
}

// A closed cone frustum about z from radius r0 at z = 0 to r1 at z = h,
// built as C is (two discs and the lateral face on the cone, whose loop
// runs along the bottom circle, up the seam, back along the top circle and
// down the seam); r0 = r1 gives a cylinder.
int32_t MakeFrustum(NOVRAModel* model, double r0, double r1, double h) {
  int32_t e = 0, err = 0;
  const double def[12] = {0, 0, 0, 0, 0, 0, h, r0, r1, 1, 0, 0};
  const double lim[4] = {0, 2 * KROPI, 0, 0};
  int32_t cone = 0;
  EXPECT_EQ(KROLegacyMakeQuadric(model, r0 == r1 ? KROLegacyCylinder : KROLegacyCone, def, lim, cone, err), 0);
  const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, h}, s0[3] = {r0, 0, 0}, s1[3] = {r1, 0, h};
  const int32_t bottomPlane = fx::MakePlaneElement(model, o0), topPlane = fx::MakePlaneElement(model, o1);
  const int32_t bottomCircle = fx::MakeCircleElement(model, o0, r0), topCircle = fx::MakeCircleElement(model, o1, r1);
  const int32_t seam = fx::MakeLineElement(model, s0, s1);
  const int32_t bottomUse = fx::CircleUse(model, 0, bottomPlane, bottomCircle, 0, 0, r0);
  const int32_t topUse = fx::CircleUse(model, 0, topPlane, topCircle, 0, 0, r1);
  const int32_t bottomSide = fx::SegmentUse(model, bottomUse, cone, 0, 0, 0, 1, 0, 0, 1);
  const int32_t topSide = fx::SegmentUse(model, topUse, cone, 0, 0, 1, 1, 1, 0, 1);
  const double length = std::hypot(r1 - r0, h);
  const int32_t seamEnd = fx::SegmentUse(model, 0, cone, seam, 1, 0, 1, 1, 0, length);
  const int32_t seamStart = fx::SegmentUse(model, seamEnd, cone, 0, 0, 0, 0, 1, 0, length);
  const int32_t plus[1] = {1};
  int32_t bottomLoop = 0, topLoop = 0, sideLoop = 0;
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &bottomUse, plus, bottomLoop, err), 0);
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &topUse, plus, topLoop, err), 0);
  const int32_t sideUses[4] = {bottomSide, seamEnd, topSide, seamStart}, sideSenses[4] = {1, 1, -1, -1};
  EXPECT_EQ(KROLegacyMakeLoop(model, 4, sideUses, sideSenses, sideLoop, err), 0);
  int32_t faces[3] = {0, 0, 0};
  EXPECT_EQ(KROLegacyMakeFace(model, bottomPlane, 1, &bottomLoop, faces[0], err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, topPlane, 1, &topLoop, faces[1], err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, cone, 1, &sideLoop, faces[2], err), 0);
  const int32_t shells[1] = {3}, senses[3] = {1, -1, -1};
  EXPECT_EQ(KROLegacyMakeVolume(model, 1, shells, faces, senses, e, err), 0);
  return e;
}

// A torus of major radius R and minor radius r about z: one face whose loop
// runs along its two seams, each used once on either side of its closure
// (edges without 3D curves: their pcurves on the torus give them).
int32_t MakeTorus(NOVRAModel* model, double major, double minor, int32_t sense) {
  int32_t e = 0, err = 0;
  const double def[12] = {0, 0, 0, 0, minor, major, 0, 0, 1, major, 0, 0};
  const double lim[4] = {0, 2 * KROPI, 0, 2 * KROPI};
  int32_t torus = 0;
  EXPECT_EQ(KROLegacyMakeQuadric(model, KROLegacyTorus, def, lim, torus, err), 0);
  // The major circle at minor angle 0, the minor circle at major angle 0,
  // both from (R + r, 0, 0).
  const double origin[3] = {0, 0, 0}, tube[3] = {major, 0, 0};
  const double xy[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0}, xz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  int32_t big = 0, small = 0;
  EXPECT_EQ(giwcir(model, xy, origin, major + minor, 0, 360, big, err), 0);
  EXPECT_EQ(giwcir(model, xz, tube, minor, 0, 360, small, err), 0);
  const int32_t m = fx::SegmentUse(model, 0, torus, big, 0, 0, 1, 0, 0, 1);
  const int32_t n = fx::SegmentUse(model, 0, torus, small, 1, 0, 1, 1, 0, 1);
  const int32_t m2 = fx::SegmentUse(model, m, torus, 0, 0, 1, 1, 1, 0, 1);
  const int32_t n2 = fx::SegmentUse(model, n, torus, 0, 0, 0, 0, 1, 0, 1);
  const int32_t uses[4] = {m, n, m2, n2}, loopSenses[4] = {1, 1, -1, -1};
  int32_t loop = 0, face = 0;
  EXPECT_EQ(KROLegacyMakeLoop(model, 4, uses, loopSenses, loop, err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, torus, 1, &loop, face, err), 0);
  const int32_t shells[1] = {1}, senses[1] = {sense};
  EXPECT_EQ(KROLegacyMakeVolume(model, 1, shells, &face, senses, e, err), 0);
  return e;
}

// The closed cylinder r = 5, h = 10 of C on a NURBS support instead: its
// lateral face on a rational surface, quadratic circles (9 poles, knots 0,
// 1/4, 1/2, 3/4, 1 of multiplicities 3, 2, 2, 2, 3) in u along a line in v,
// closed in u across its seam; its pcurves in the knot parameters.
int32_t MakeSplineCylinder(NOVRAModel* model) {
  int32_t e = 0, err = 0;
  const double w = std::sqrt(0.5);
  const double dirs[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  double poles[54], weights[18];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 9; ++i) {
      double* p = poles + 3 * (9 * j + i);
      p[0] = 5 * dirs[i][0];
      p[1] = 5 * dirs[i][1];
      p[2] = 10 * j;
      weights[9 * j + i] = i % 2 ? w : 1.0;
    }
  const double knotsU[5] = {0, 0.25, 0.5, 0.75, 1}, knotsV[2] = {0, 1};
  const int32_t multsU[5] = {3, 2, 2, 2, 3}, multsV[2] = {2, 2};
  const double box[4] = {0, 1, 0, 1};
  int32_t support = 0;
  EXPECT_EQ(KROLegacyMakeNurbsSurface(model, 2, 1, 9, 2, poles, weights, 5, knotsU, multsU, 2, knotsV, multsV, box,
                                      support, err),
            0);
  const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, 10}, s0[3] = {5, 0, 0}, s1[3] = {5, 0, 10};
  const int32_t bottomPlane = fx::MakePlaneElement(model, o0), topPlane = fx::MakePlaneElement(model, o1);
  const int32_t bottomCircle = fx::MakeCircleElement(model, o0, 5), topCircle = fx::MakeCircleElement(model, o1, 5);
  const int32_t seam = fx::MakeLineElement(model, s0, s1);
  const int32_t bottomUse = fx::CircleUse(model, 0, bottomPlane, bottomCircle, 0, 0, 5);
  const int32_t topUse = fx::CircleUse(model, 0, topPlane, topCircle, 0, 0, 5);
  const int32_t bottomSide = fx::SegmentUse(model, bottomUse, support, 0, 0, 0, 1, 0, 0, 1);
  const int32_t topSide = fx::SegmentUse(model, topUse, support, 0, 0, 1, 1, 1, 0, 1);
  const int32_t seamEnd = fx::SegmentUse(model, 0, support, seam, 1, 0, 1, 1, 0, 10);
  const int32_t seamStart = fx::SegmentUse(model, seamEnd, support, 0, 0, 0, 0, 1, 0, 10);
  const int32_t plus[1] = {1};
  int32_t bottomLoop = 0, topLoop = 0, sideLoop = 0;
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &bottomUse, plus, bottomLoop, err), 0);
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &topUse, plus, topLoop, err), 0);
  const int32_t sideUses[4] = {bottomSide, seamEnd, topSide, seamStart}, sideSenses[4] = {1, 1, -1, -1};
  EXPECT_EQ(KROLegacyMakeLoop(model, 4, sideUses, sideSenses, sideLoop, err), 0);
  int32_t faces[3] = {0, 0, 0};
  EXPECT_EQ(KROLegacyMakeFace(model, bottomPlane, 1, &bottomLoop, faces[0], err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, topPlane, 1, &topLoop, faces[1], err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, support, 1, &sideLoop, faces[2], err), 0);
  const int32_t shells[1] = {3}, senses[3] = {1, -1, -1};
  EXPECT_EQ(KROLegacyMakeVolume(model, 1, shells, faces, senses, e, err), 0);
  return e;
}

// A sphere of radius r about the origin, its pole axis z: one face whose
// loop runs along the seam (s = 1) from pole to pole and back (s = 0);
// (s, t) are the longitude and the angle from the north pole, so Su x Sv
// points in: the face's sense in the volume is +1.
int32_t MakeSphere(NOVRAModel* model, double r) {
  int32_t e = 0, err = 0;
  const double def[12] = {0, 0, 0, 0, r, 0, 0, 0, 1, 1, 0, 0};
  const double lim[4] = {0, 2 * KROPI, 0, KROPI};
  int32_t sphere = 0;
  EXPECT_EQ(KROLegacyMakeQuadric(model, KROLegacySphere, def, lim, sphere, err), 0);
  const double centre[3] = {0, 0, 0};
  const double xz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  int32_t meridian = 0;
  EXPECT_EQ(giwcir(model, xz, centre, r, -90, 90, meridian, err), 0);
  const int32_t seamEnd = fx::SegmentUse(model, 0, sphere, meridian, 1, 1, 1, 0, 0, KROPI * r);
  const int32_t seamStart = fx::SegmentUse(model, seamEnd, sphere, 0, 0, 1, 0, 0, 0, KROPI * r);
  const int32_t uses[2] = {seamEnd, seamStart}, loopSenses[2] = {-1, 1};
  int32_t loop = 0, face = 0;
  EXPECT_EQ(KROLegacyMakeLoop(model, 2, uses, loopSenses, loop, err), 0);
  EXPECT_EQ(KROLegacyMakeFace(model, sphere, 1, &loop, face, err), 0);
  const int32_t shells[1] = {1}, senses[1] = {1};
  EXPECT_EQ(KROLegacyMakeVolume(model, 1, shells, &face, senses, e, err), 0);
  return e;
}

class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override {
    engine.reset();
    PLXCloseRootContainer(factory);
    if (model) NOVRAModel::Close(model);
  }
  void NewModel(const char* name) {
    engine.reset();
    if (model) NOVRAModel::Close(model);
    model = NOVRAModel::Create(name);
    engine.reset(new KROM2PyxEngineZim(model, factory, kResolution));
  }
  static KROListPtrKROCell Cells(KROBody* body, int dim) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, static_cast<int16_t>(dim));
    cells.RemoveDuplicates();
    return cells;
  }
  // The failures the engine recorded (their errors released).
  int Failures(std::vector<int>& elements, std::vector<unsigned>& numbers) {
    KROListPtrKROGeometry geometries;
    KROListPtrKROError errors;
    const int n = engine->GetUnsuccessfullJeles(elements, geometries, errors);
    for (int k = 1; k <= errors.Size(); ++k) {
      numbers.push_back(errors[k] ? errors[k]->GetNumber() : 0u);
      if (errors[k]) errors[k]->Release();
    }
    return n;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngineZim> engine;
};

// Solids of the older store, in place and turned, each one closed solid
// with nothing recorded as failed, its faces, edges (a whole circle one
// closed edge, one vertex at both ends) and vertices counted, and every
// seam one edge that its face's loop uses twice in opposite senses: B (the box 10 x 20 x 30, its faces' senses in
// the store those of the newer kernel), C (the cylinder r = 5, h = 10: one
// seam; volume pi r^2 h), a cone frustum (r 5 to 2 over 10: one seam; its
// faces' areas pi R^2, pi r^2 and pi (R + r) times the slant) and a torus
// (R = 10, r = 3: one face bounded by its two seams alone, each used on
// either side of its closure; volume 2 pi^2 R r^2, area 4 pi^2 R r) and C
// on a rational spline support (its lateral face four faces, one per C2
// patch, the seam between the last and the first; volume pi r^2 h) and a
// sphere (r = 4: one face bounded by its seam alone, from pole to pole and
// back; 1 edge, the 2 poles; volume 4/3 pi r^3, area 4 pi r^2), and S, the
// sphere r = 3 (volume and area 36 pi).
TEST_F(Rebuild, ClosedSolidsOfTheStoreWithTheirSeams) {
  struct Row {
    const char* name;
    int32_t (*build)(NOVRAModel*);
    int faces, edges, vertices, seams;
    double volume;  // 0: the faces' areas below instead
    double centre[3];
    std::vector<double> areas;
  };
  const auto frustum = [](NOVRAModel* m) { return MakeFrustum(m, 5, 2, 10); };
  const auto widening = [](NOVRAModel* m) { return MakeFrustum(m, 2, 5, 10); };
  const auto torus = [](NOVRAModel* m) { return MakeTorus(m, 10, 3, -1); };
  const auto sphere = [](NOVRAModel* m) { return MakeSphere(m, 4); };
  const auto s = [](NOVRAModel* m) { return MakeSphere(m, 3); };
  const Row rows[] = {
      {"B", fx::MakeB, 6, 12, 8, 0, 6000, {5, 10, 15}, {}},
      {"C", fx::MakeC, 3, 3, 2, 1, KROPI * 25 * 10, {0, 0, 5}, {}},
      {"frustum", frustum, 3, 3, 2, 1, KROPI * 130, {0, 0, 570.0 / 156},
       {25 * KROPI, 4 * KROPI, 7 * KROPI * std::sqrt(109.0)}},
      {"widening", widening, 3, 3, 2, 1, KROPI * 130, {0, 0, 990.0 / 156}, {25 * KROPI, 4 * KROPI, 7 * KROPI * std::sqrt(109.0)}},
      {"torus", torus, 1, 2, 1, 2, 2 * KROPI * KROPI * 10 * 9, {0, 0, 0}, {4 * KROPI * KROPI * 30}},
      {"spline", MakeSplineCylinder, 6, 12, 8, 0, KROPI * 25 * 10, {0, 0, 5}, {}},
      {"sphere", sphere, 1, 1, 2, 1, 4 * KROPI * 64 / 3, {0, 0, 0}, {4 * KROPI * 16}},
      {"S", s, 1, 1, 2, 1, 36 * KROPI, {0, 0, 0}, {36 * KROPI}}};
  for (const Row& row : rows)
    for (const Placement& at : {Placement(), Placement::Turned()}) {
      SCOPED_TRACE(::testing::Message() << row.name << " " << at.m[9]);
      NewModel(row.name);
      const int32_t solid = row.build(model);
      ASSERT_NE(solid, 0);
      at.Apply(solid);
      KROBody* body = engine->Transfer(solid);
      std::vector<int> failed;
      std::vector<unsigned> numbers;
      EXPECT_EQ(Failures(failed, numbers), 0);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->GetNbDomains(), 1);
      EXPECT_EQ(Cells(body, 3).Size(), 1);
      const KROListPtrKROCell faces = Cells(body, 2);
      EXPECT_EQ(faces.Size(), row.faces);
      EXPECT_EQ(Cells(body, 1).Size(), row.edges);
      EXPECT_EQ(Cells(body, 0).Size(), row.vertices);
      body->Check();
      if (row.volume > 0) {
        std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
        EXPECT_NEAR(mass->GetVolume(), row.volume, row.volume * kShare);
        EXPECT_LT(mass->GetCenterOfGravity().DistanceTo(at.At(row.centre[0], row.centre[1], row.centre[2])),
                  10 * kShare);
      }
      // Every pcurve runs along its edge: its middle lies on the edge's
      // curve within the edge (a whole turn whose middle is the far side
      // either way round, too).
      for (int f = 1; f <= faces.Size(); ++f) {
        auto* face = static_cast<KROFace*>(faces[f]);
        const KROListPtrKROCell edges = Cells(body, 1);
        for (int k = 1; k <= edges.Size(); ++k) {
          auto* edge = static_cast<KROEdge*>(edges[k]);
          for (int16_t side : {1, -1}) {
            KROCrvParam t0, t1;
            int16_t sense = 1;
            const KROPCurve* pc = edge->GetGeometryOnFace(face, side, &sense, &t0, &t1);
            if (!pc) continue;
            KROMathPoint middle;
            face->GetSurface()->Evaluate(pc->EvalSurParam(0.5 * (t0.GetParam() + t1.GetParam())).GetU(),
                                         pc->EvalSurParam(0.5 * (t0.GetParam() + t1.GetParam())).GetV(), &middle);
            KROCrvParam a, b, at;
            ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
            const KROCrvLimits within(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
            double gap = 1e9;
            edge->GetCurve()->GetParamOfPoint(middle, at, &within, &gap);
            EXPECT_LT(gap, kResolution) << "edge " << k << " on face " << f;
          }
        }
      }
      std::vector<double> areas;
      for (int f = 1; f <= faces.Size(); ++f) {
        std::unique_ptr<KRODynMassProperties2D> area(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[f])));
        areas.push_back(area->GetArea());
      }
      for (double expected : row.areas) {
        double nearest = 1e9;
        for (double a : areas) nearest = std::min(nearest, std::fabs(a - expected));
        EXPECT_LT(nearest, expected * kShare) << expected;
      }
      // Each seam: one edge of a face's loop used twice, in opposite senses.
      std::set<const KROCell*> seams;
      for (int f = 1; f <= faces.Size(); ++f) {
        auto* face = static_cast<KROFace*>(faces[f]);
        for (int d = 1; d <= face->GetNbDomains(); ++d) {
          KRODomain* loop = face->GetDomain(d);
          for (int u = 1; u <= loop->GetNbCellUses(); ++u) {
            int16_t first = 0;
            const KROCell* edge = loop->GetCell(u, &first);
            for (int v = u + 1; v <= loop->GetNbCellUses(); ++v) {
              int16_t other = 0;
              if (loop->GetCell(v, &other) != edge) continue;
              EXPECT_EQ(other, -first);
              seams.insert(edge);
            }
          }
        }
      }
      EXPECT_EQ(static_cast<int>(seams.size()), row.seams);
    }
}

// An older NURBS cylinder r = 5, h = 10 given alone: three rational
// quadratic arcs of 120 degrees in u (7 poles, the middle ones 10 from the
// axis with weight 1/2; knots 0, 1/3, 2/3, 1 of multiplicities 3, 2, 2, 3),
// a line in v. It migrates to one shell of its three C2 patches, each a
// face: 3 faces, 9 edges (three rulings, six arcs), 6 vertices, no free
// edge across the closure, area 100 pi; nothing recorded as failed.
TEST_F(Rebuild, NurbsCylinderOfThreeArcsGivenAloneIsOneShell) {
  NewModel("nurbs cylinder");
  double poles[42], weights[14];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 7; ++i) {
      // Even poles on the circle every 120 degrees, odd ones at the corner
      // of the tangents between them (60 degrees on, twice as far).
      const double angle = i * KROPI / 3, reach = i % 2 ? 10.0 : 5.0;
      double* p = poles + 3 * (7 * j + i);
      p[0] = reach * std::cos(angle);
      p[1] = reach * std::sin(angle);
      p[2] = 10.0 * j;
      weights[7 * j + i] = i % 2 ? 0.5 : 1.0;
    }
  const double knotsU[4] = {0, 1.0 / 3, 2.0 / 3, 1}, knotsV[2] = {0, 1};
  const int32_t multsU[4] = {3, 2, 2, 3}, multsV[2] = {2, 2};
  const double box[4] = {0, 1, 0, 1};
  int32_t support = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 2, 1, 7, 2, poles, weights, 4, knotsU, multsU, 2, knotsV, multsV, box,
                                      support, err),
            0);
  KROBody* body = engine->Transfer(support);
  ASSERT_NE(body, nullptr);
  std::vector<int> elements;
  std::vector<unsigned> numbers;
  EXPECT_EQ(Failures(elements, numbers), 0);
  EXPECT_EQ(body->GetNbDomains(), 1);
  const KROListPtrKROCell faces = Cells(body, 2), edges = Cells(body, 1);
  EXPECT_EQ(faces.Size(), 3);
  EXPECT_EQ(edges.Size(), 9);
  EXPECT_EQ(Cells(body, 0).Size(), 6);
  // The rulings are shared by two faces, across the closure too; the arcs
  // bound one face each.
  int shared = 0;
  for (int k = 1; k <= edges.Size(); ++k) shared += static_cast<KROEdge*>(edges[k])->GetNbBoundedCells(body) == 2;
  EXPECT_EQ(shared, 3);
  double area = 0;
  for (int f = 1; f <= faces.Size(); ++f) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[f])));
    area += mp->GetArea();
  }
  EXPECT_NEAR(area, 100 * KROPI, 100 * KROPI * 1e-6);
}

// P, the skin of a square 10 x 10 with a hole of radius 2, migrates to one
// face of two loops, the hole's at location -1, of area 100 - 4 pi.
TEST_F(Rebuild, PlateWithAHoleIsOneFaceOfTwoLoops) {
  NewModel("P");
  const int32_t p = fx::MakeP(model);
  KROBody* body = engine->Transfer(p);
  ASSERT_NE(body, nullptr);
  std::vector<int> elements;
  std::vector<unsigned> numbers;
  EXPECT_EQ(Failures(elements, numbers), 0);
  const KROListPtrKROCell faces = Cells(body, 2);
  ASSERT_EQ(faces.Size(), 1);
  auto* face = static_cast<KROFace*>(faces[1]);
  ASSERT_EQ(face->GetNbDomains(), 2);
  std::multiset<int> locations;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) locations.insert(face->GetDomain(d)->GetLocation());
  EXPECT_EQ(locations, (std::multiset<int>{-1, 1}));
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  EXPECT_NEAR(mp->GetArea(), 100 - 4 * KROPI, 100 * 1e-6);
}

// A wireframe of two wires apart, in place and turned: a segment 3 long,
// then two segments 4 and 5 long meeting at a corner. One body of two wires
// (each its own domain) of 1 and 2 edges, 3 and 9 long, through the moved
// ends; nothing recorded as failed.
TEST_F(Rebuild, WireframeOfTwoWiresKeepsBoth) {
  for (const Placement& at : {Placement(), Placement::Turned()}) {
    SCOPED_TRACE(at.m[9]);
    NewModel("frame");
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {0, 5, 0}, d[3] = {0, 9, 0}, e[3] = {3, 13, 0};
    const int32_t edges[3] = {fx::MakeLineElement(model, a, b), fx::MakeLineElement(model, c, d),
                              fx::MakeLineElement(model, d, e)};
    for (int32_t edge : edges) at.Apply(edge);
    const int32_t counts[2] = {1, 2}, senses[3] = {1, 1, 1};
    int32_t frame = 0, err = 0;
    ASSERT_EQ(crefr1(model, 2, counts, 3, edges, 255, senses, frame, err), 0);
    KROBody* body = engine->Transfer(frame);
    std::vector<int> failed;
    std::vector<unsigned> numbers;
    EXPECT_EQ(Failures(failed, numbers), 0);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetNbDomains(), 2);
    const double lengths[2] = {3, 9};
    const size_t sizes[2] = {1, 2};
    for (int w = 1; w <= 2; ++w) {
      KRODomain* wire = body->GetDomain(w);
      ASSERT_NE(dynamic_cast<KROWire*>(wire), nullptr);
      KROListPtrKROCell cells;
      wire->GetAllCells(cells, 1);
      cells.RemoveDuplicates();
      ASSERT_EQ(static_cast<size_t>(cells.Size()), sizes[w - 1]);
      double length = 0;
      for (int k = 1; k <= cells.Size(); ++k) {
        KROVertex *s = nullptr, *f = nullptr;
        static_cast<KROEdge*>(cells[k])->GetVertices(&s, &f);
        length += PointOf(s).DistanceTo(PointOf(f));
        double nearest = 1e9;
        for (const double* p : {a, b, c, d, e}) nearest = std::min(nearest, PointOf(s).DistanceTo(at.At(p[0], p[1], p[2])));
        EXPECT_LT(nearest, kClose);
      }
      EXPECT_NEAR(length, lengths[w - 1], kClose);
    }
  }
}

// A wireframe of two wires whose second one's curve can no longer be read
// (its record damaged after the wireframe was made): the first wire is
// made, the second recorded as failed with the curve error (0x20002), not
// dropped silently.
TEST_F(Rebuild, AWireThatCannotBeMadeIsRecorded) {
  NewModel("frame");
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {0, 5, 0}, d[3] = {0, 9, 0};
  const int32_t edges[2] = {fx::MakeLineElement(model, a, b), fx::MakeLineElement(model, c, d)};
  const int32_t counts[2] = {1, 1}, senses[2] = {1, 1};
  int32_t frame = 0, err = 0;
  ASSERT_EQ(crefr1(model, 2, counts, 2, edges, 255, senses, frame, err), 0);
  model->Store().elements[static_cast<size_t>(edges[1]) - 1].record.clear();
  KROBody* body = engine->Transfer(frame);
  std::vector<int> failed;
  std::vector<unsigned> numbers;
  ASSERT_EQ(Failures(failed, numbers), 1);
  EXPECT_EQ(numbers[0], static_cast<unsigned>(KROInteropCurveError));
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GetNbDomains(), 1);
  KROListPtrKROCell cells;
  body->GetDomain(1)->GetAllCells(cells, 1);
  ASSERT_EQ(cells.Size(), 1);
  KROVertex *s = nullptr, *f = nullptr;
  static_cast<KROEdge*>(cells[1])->GetVertices(&s, &f);
  EXPECT_NEAR(PointOf(s).DistanceTo(PointOf(f)), 3, kClose);
}

}  // namespace
