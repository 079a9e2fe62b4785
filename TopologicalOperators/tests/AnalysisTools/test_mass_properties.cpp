// Volume, wet area, centre of gravity and inertia (and the length and area
// calculators) against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "KROSolidFixtures.h"
#include "KROBrepOpsSourcePositions.h"
#include "KROCartesianPoint.h"
#include "KRODynMassProperties2DPLX.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROSolidTorus.h"
#include "KROPLXOutput.h"
#include "KROVertexInVolume.h"

namespace {

class MassTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // "<class>:<key or number>" of the raised error, "" when nothing is raised.
  static std::string Raised(const std::function<void()>& fn, std::string* where = nullptr) {
    try {
      fn();
    } catch (KROErrorThrow& e) {
      KROError* err = e.Get();
      if (where) *where = std::string(err->GetFileName()) + ":" + std::to_string(err->GetLine());
      const std::string key = err->GetMsgId();
      return std::string(err->IsA()) + ":" + (key.empty() ? std::to_string(err->GetNumber()) : key);
    }
    return "";
  }
  static std::string Where(const KROSourcePosition& at) { return std::string(at.file) + ":" + std::to_string(at.line); }
  static ::testing::AssertionResult Rel(double value, double expected, double rel = 1e-4) {
    if (std::fabs(value - expected) <= rel * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " vs " << expected;
  }
  KROGeoFactory* f = nullptr;
};

struct Expected {
  double volume, area;
  KROMathPoint centre;
  double ixx, iyy, izz;
};

void CheckBody(KROBody* body, const Expected& e) {
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(body));
  const double scale = std::cbrt(e.volume);
  EXPECT_LE(std::fabs(mp->GetVolume() - e.volume), 1e-4 * e.volume) << mp->GetVolume();
  EXPECT_LE(std::fabs(mp->GetWetArea() - e.area), 1e-4 * e.area) << mp->GetWetArea();
  EXPECT_LT(mp->GetCenterOfGravity().DistanceTo(e.centre), 1e-4 * scale);
  const KROMath3x3Matrix m = mp->GetInertiaMatrix();
  const double big = std::max({e.ixx, e.iyy, e.izz});
  EXPECT_LE(std::fabs(m(1, 1) - e.ixx), 1e-4 * e.ixx) << m(1, 1);
  EXPECT_LE(std::fabs(m(2, 2) - e.iyy), 1e-4 * e.iyy) << m(2, 2);
  EXPECT_LE(std::fabs(m(3, 3) - e.izz), 1e-4 * e.izz) << m(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j) {
        EXPECT_LE(std::fabs(m(i, j)), 1e-4 * big) << i << j;
      }
  EXPECT_TRUE(m.IsEqual(m.Transposed(), 0.0));
}

TEST_F(MassTest, PrimitivesAgainstClosedForms) {
  const double pi = KROPI;
  // Cuboid 10 x 20 x 30 from the origin: central inertia V (b^2 + c^2) / 12.
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                               KROMathPoint(0, 0, 30));
  CheckBody(cube.body, {6000.0, 2200.0, KROMathPoint(5, 10, 15), 650000.0, 500000.0, 250000.0});
  // Moved away from the origin: the same values about its own centre.
  kro_test::Solid moved = kro_test::BuildCuboid(f, KROMathPoint(-7, 3, 11), KROMathPoint(3, 3, 11),
                                                KROMathPoint(-7, 23, 11), KROMathPoint(-7, 3, 41));
  CheckBody(moved.body, {6000.0, 2200.0, KROMathPoint(-2, 13, 26), 650000.0, 500000.0, 250000.0});
  // Sphere of radius 5 centred at (1, 2, 3): inertia 0.4 V r^2 about each axis.
  const double vs = 500.0 * pi / 3.0;
  kro_test::Solid sph = kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 5.0);
  CheckBody(sph.body, {vs, 100.0 * pi, KROMathPoint(1, 2, 3), 0.4 * vs * 25, 0.4 * vs * 25, 0.4 * vs * 25});
  // Cylinder of radius 2 and height 10 along z.
  const double vc = 40.0 * pi, ixx = vc * (3 * 4 + 100) / 12.0;
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0);
  CheckBody(cyl.body, {vc, 48.0 * pi, KROMathPoint(0, 0, 5), ixx, ixx, vc * 2.0});
  // Torus of radii 10 and 2 about z: V = 2 pi^2 R r^2, A = 4 pi^2 R r, central
  // inertia V (R^2 + 3 r^2 / 4) about the axis and V (R^2 / 2 + 5 r^2 / 8) across.
  const double vt = 80.0 * pi * pi;
  KROBody* torus = KROSolidTorus(f, KROMathAxis(), KROMathPoint(10, 0, 0), KROMathPoint(12, 0, 0)).GetResult();
  CheckBody(torus, {vt, 80.0 * pi * pi, KROMathPoint(0, 0, 0), vt * 52.5, vt * 52.5, vt * 103.0});
  // The faces of spheres and tori are integrated to rounding, whatever the
  // precision asked.
  for (auto body_volume : {std::make_pair(sph.body, vs), std::make_pair(torus, vt)}) {
    KRODynMassProperties3DPLX mp(body_volume.first, 1e-6);
    EXPECT_TRUE(Rel(mp.GetVolume(), body_volume.second, 1e-10));
  }
}

TEST_F(MassTest, CavityRemovesVolumeButNotWetArea) {
  // A cube of side 10 with a centred cubic cavity of side 2: the cavity's
  // shell adds volume and moments (negatively) but no wet area.
  kro_test::Solid s = kro_test::BuildBoxWithCavity(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                   KROMathVector(0, 10, 0), KROMathVector(0, 0, 10),
                                                   KROMathPoint(4, 4, 4), KROMathVector(2, 0, 0),
                                                   KROMathVector(0, 2, 0), KROMathVector(0, 0, 2));
  EXPECT_NO_THROW(s.body->Check());
  const double i = 1000.0 * 200.0 / 12.0 - 8.0 * 8.0 / 12.0;
  CheckBody(s.body, {992.0, 600.0, KROMathPoint(5, 5, 5), i, i, i});
  // Off centre, the centre of gravity moves away from the cavity.
  kro_test::Solid off = kro_test::BuildBoxWithCavity(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                     KROMathVector(0, 10, 0), KROMathVector(0, 0, 10),
                                                     KROMathPoint(1, 4, 4), KROMathVector(2, 0, 0),
                                                     KROMathVector(0, 2, 0), KROMathVector(0, 0, 2));
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(off.body));
  const double xg = (1000.0 * 5.0 - 8.0 * 2.0) / 992.0;
  EXPECT_LT(mp->GetCenterOfGravity().DistanceTo(KROMathPoint(xg, 5, 5)), 1e-4);
}

TEST_F(MassTest, ResultsKeptAndComputedTogether) {
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                               KROMathPoint(0, 0, 30));
  // The matrix asked first still gets the centre and volume it needs.
  KRODynMassProperties3DPLX a(cube.body, 0.01);
  EXPECT_TRUE(Rel(a.GetInertiaMatrix()(3, 3), 250000.0));
  EXPECT_TRUE(Rel(a.GetVolume(), 6000.0));
  // One pass for everything, and a later query answers the kept value.
  KRODynMassProperties3DPLX b(cube.body, 0.01);
  double v = 0, w = 0;
  KROMathPoint c;
  KROMath3x3Matrix m;
  b.Get(&v, &w, &c, &m);
  EXPECT_TRUE(Rel(v, 6000.0));
  EXPECT_TRUE(Rel(w, 2200.0));
  EXPECT_LT(c.DistanceTo(KROMathPoint(5, 10, 15)), 1e-3);
  EXPECT_EQ(b.GetVolume(), v);
  EXPECT_EQ(b.GetInertiaMatrix(), m);
  // One face alone, in volume mode: its flux and its area.
  double fv = 0, fa = 0;
  KROMathPoint fm;
  double fs[6];
  b.CalculateOnFace(cube.faces[0], &fv, &fa, &fm, fs);
  EXPECT_TRUE(Rel(std::fabs(fa), 200.0, 1e-9));
  // The body holds its reference while the calculator lives.
  const unsigned long refs = cube.body->GetRefCount();
  {
    KRODynMassProperties3DPLX c2(cube.body, 0.01);
    EXPECT_EQ(cube.body->GetRefCount(), refs + 1);
  }
  EXPECT_EQ(cube.body->GetRefCount(), refs);
}

TEST_F(MassTest, SkinsAndWires) {
  // A skin: no volume; the centre is the area centroid of its faces.
  kro_test::Solid holed = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(holed.body));
  const double area = 100.0 - 4.0 * KROPI;
  EXPECT_TRUE(Rel(mp->GetWetArea(), area, 1e-6));
  EXPECT_EQ(mp->GetVolume(), 0.0);
  EXPECT_LT(mp->GetCenterOfGravity().DistanceTo(KROMathPoint(5, 5, 0)), 1e-4);
  // The skin of a whole cylinder of radius 2 and height 5: 20 pi.
  kro_test::Solid skin = kro_test::BuildCylinderSkin(f, 2.0, 5.0);
  std::unique_ptr<KRODynMassProperties3D> ms(CreateMassProperties3DNUVO(skin.body));
  EXPECT_TRUE(Rel(ms->GetWetArea(), 20.0 * KROPI, 1e-6));
  EXPECT_LT(ms->GetCenterOfGravity().DistanceTo(KROMathPoint(0, 0, 2.5)), 1e-4);
  // A wire of two segments (lengths 4 and 2): the arc-length centroid.
  KROBody* b = f->CreateBody();
  KROWire* w = b->CreateWire();
  b->AddDomain(w);
  KROVertex* v[3] = {kro_test::NewVertex(f, b), kro_test::NewVertex(f, b), kro_test::NewVertex(f, b)};
  const KROMathPoint p[3] = {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 2, 0)};
  for (int k = 0; k < 2; ++k) {
    KROEdge* e = b->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(f->CreateLine(p[k], p[k + 1]))}), v[k],
                       v[k + 1]);
    w->AddCell(e, 1);
  }
  std::unique_ptr<KRODynMassProperties3D> mw(CreateMassProperties3DNUVO(b));
  EXPECT_EQ(mw->GetVolume(), 0.0);
  EXPECT_LT(mw->GetCenterOfGravity().DistanceTo(KROMathPoint((4 * 2 + 2 * 4) / 6.0, (2 * 1) / 6.0, 0)), 1e-6);
}

TEST_F(MassTest, ClientFaceOfTheCaller) {
  // A unit-speed square [0, 2] x [0, 3] on the plane z = 1, given by the
  // caller: area 6; its flux of (0, 0, z - z0) with z0 = 0 is 6.
  struct Data {
    KROSurface* surface;
    KROSurLimits box;
    KROPCurve* sides[4];
    int next;
    int ended;
  } data;
  data.surface = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  data.box = KROSurLimits(0, 2, 0, 3);
  const double c[5][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}};
  for (int k = 0; k < 4; ++k)
    data.sides[k] = f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[k + 1][0], c[k + 1][1]), data.surface);
  data.next = 0;
  data.ended = 0;
  KRODynMassProperties3DPLX::KROClientFace face(
      &data, [](void* d) { return static_cast<Data*>(d)->surface; },
      [](void* d) -> const KROSurLimits* { return &static_cast<Data*>(d)->box; },
      [](void* d) { static_cast<Data*>(d)->next = 0; },
      [](void* d, short& o, KROCrvParam& s, KROCrvParam& e, short& first, int& tag) -> KROPCurve* {
        Data* x = static_cast<Data*>(d);
        if (x->next >= 4) return nullptr;
        KROPCurve* pc = x->sides[x->next];
        KROCrvLimits lim;
        pc->GetLimits(lim);
        s = lim.GetLow();
        e = lim.GetHigh();
        o = 1;
        first = x->next == 0 ? 1 : 0;
        tag = x->next++;
        return pc;
      },
      [](void* d) { static_cast<Data*>(d)->ended++; });
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, -1), KROMathPoint(1, 0, -1),
                                               KROMathPoint(0, 1, -1), KROMathPoint(0, 0, 1));
  KRODynMassProperties3DPLX mp(cube.body, 0.01);  // z0 = 0
  mp.GetVolume();
  double v = 0, a = 0;
  mp.CalculateOnClientFace(&face, &v, &a, nullptr, nullptr);
  EXPECT_TRUE(Rel(a, 6.0, 1e-9));
  EXPECT_TRUE(Rel(v, 6.0, 1e-9));
  EXPECT_GE(data.ended, 1);
}

TEST_F(MassTest, LengthAndAreaCalculators) {
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                               KROMathPoint(0, 0, 30));
  // The top face: area 200, centroid (5, 10, 30).
  KROFace* top = cube.faces[5];
  std::unique_ptr<KRODynMassProperties2D> m2(KRODynCreateMassProperties2D(top));
  ASSERT_NE(m2, nullptr);
  EXPECT_TRUE(Rel(m2->GetArea(), 200.0, 1e-6));
  EXPECT_TRUE(Rel(m2->GetArea(), 200.0, 1e-6));  // each call its own calculator
  EXPECT_LT(m2->GetCenterOfGravity().DistanceTo(KROMathPoint(5, 10, 30)), 1e-6);
  // Two faces together.
  KROListPtrKROFace two;
  two.Append(cube.faces[0]);
  two.Append(cube.faces[5]);
  std::unique_ptr<KRODynMassProperties2D> m22(KRODynCreateMassProperties2D(two));
  EXPECT_TRUE(Rel(m22->GetArea(), 400.0, 1e-6));
  EXPECT_LT(m22->GetCenterOfGravity().DistanceTo(KROMathPoint(5, 10, 15)), 1e-6);
  // The body built for the faces goes with the calculator.
  const int before = f->GetNbObjects();
  { std::unique_ptr<KRODynMassProperties2D> tmp(KRODynCreateMassProperties2D(top)); }
  EXPECT_EQ(f->GetNbObjects(), before);
  // An empty list: no calculator through the binding; directly, area 0 and
  // no centre.
  KROListPtrKROFace none;
  EXPECT_EQ(KRODynCreateMassProperties2D(none), nullptr);
  KRODynMassProperties2DPLX empty(none);
  EXPECT_EQ(empty.GetArea(), 0.0);
  EXPECT_EQ(Raised([&] { empty.GetCenterOfGravity(); }), "TopologicalOperatorsInputError:" + std::to_string(0x20002));
  // Edge lengths: the edge of length 10, and between parameters in order.
  for (KROEdge* e : cube.edges) {
    std::unique_ptr<KRODynMassProperties1DOnEdge> l(KRODynCreateMassProperties1DOnEdge(e));
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    EXPECT_TRUE(Rel(l->GetLength(), a->GetPoint()->GetMathPoint().DistanceTo(b->GetPoint()->GetMathPoint()), 1e-9));
    KROCrvParam pa, pb;
    e->GetVerticesParamsOnEdgeCurve(&pa, &pb);
    EXPECT_NEAR(l->GetLengthFromParams(pb, pa), -l->GetLengthFromParams(pa, pb), 1e-9);
  }
}

TEST_F(MassTest, BadInputLeavesTheFactoryUnchanged) {
  std::string where;
  EXPECT_EQ(Raised([] { CreateMassProperties3DNUVO(nullptr); }, &where),
            "TopologicalOperatorsInputError:" + std::to_string(0x20002));
  EXPECT_EQ(where, Where(kro_brepops_positions::kMass3DNullBody));
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                               KROMathPoint(0, 0, 1));
  EXPECT_EQ(Raised([&] { KRODynMassProperties3DPLX bad(cube.body, 0.0); }), "KROTopOpInError:TopOpInInvalidPrecision");
  EXPECT_EQ(Raised([&] { KRODynMassProperties3DPLX bad(cube.body, -0.01); }),
            "KROTopOpInError:TopOpInInvalidPrecision");
  // A volume bounded by an open shell (a face taken out of the cube's shell).
  kro_test::Solid open = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                               KROMathPoint(0, 0, 1), 0);
  open.shell->RemoveCell(open.faces[5]);
  const int before = f->GetNbObjects();
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(open.body));
  EXPECT_EQ(Raised([&] { mp->GetVolume(); }), "TopologicalOperatorsInputError:" + std::to_string(0x20002));
  EXPECT_EQ(f->GetNbObjects(), before);
  // A body with an isolated vertex beside its lump: a domain of dimension 0
  // is refused.
  kro_test::Solid withVertex = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                     KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), 0);
  KROBody* b = withVertex.body;
  KROVertexInVolume* vd = b->CreateVertexInVolume();
  KROVertex* iso = b->CreateVertex();
  iso->SetPoint(f->CreateCartesianPoint(KROMathPoint(3, 3, 3)));
  vd->AddCell(iso, 1);
  b->AddDomain(vd);
  std::unique_ptr<KRODynMassProperties3D> mv(CreateMassProperties3DNUVO(b));
  EXPECT_EQ(Raised([&] { mv->GetWetArea(); }, &where), "TopologicalOperatorsInputError:" + std::to_string(0x20002));
  EXPECT_EQ(where, Where(kro_brepops_positions::kMass3DNotAVolume));
  // The binding: a null body is no topology of a known modeler.
  KROPLXOutput::_std_err.BeginCapture();
  EXPECT_EQ(Raised([] { KRODynCreateMassProperties3D(nullptr); }),
            "TopologicalOperatorsInternalError:" + std::to_string(0x20003));
  EXPECT_EQ(KROPLXOutput::_std_err.EndCapture(), "** GeoOperator Dynamic Binding ERROR : unknown binding \n");
  std::unique_ptr<KRODynMassProperties3D> ok(KRODynCreateMassProperties3D(cube.body));
  EXPECT_TRUE(Rel(ok->GetVolume(), 1.0, 1e-9));
}

}  // namespace
