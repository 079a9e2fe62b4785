// Volume, wet area, centre of gravity and inertia (and the length and area
// calculators) against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "KROAnalyticPairs.h"
#include "KROBodyChecker.h"
#include "KROClosedFormVolumes.h"
#include "KROSolidFixtures.h"
#include "KROBrepOpsSourcePositions.h"
#include "KROCartesianPoint.h"
#include "KROCone.h"
#include "KRODynMassProperties2DPLX.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROLine.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathGaussKronrod.h"
#include "KROMathPoint2D.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPNurbs.h"
#include "KROSolidTorus.h"
#include "KROPLXOutput.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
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

// A quantity asked alone is the one asked with all the others (each is
// integrated to its own target; the others are then left to no precision),
// on a ball, a ring and a cylinder, for the body and face by face; a face
// of the cylinder's side bounds no volume and, its area not asked, answers
// exactly 0.
TEST_F(MassTest, QuantitiesAskedAloneAreThoseAskedTogether) {
  const KROMathAxis tilted(KROMathPoint(1, -2, 3), KROMathDirection(1, 2, 2), KROMathDirection(2, 1, -2),
                           KROMathDirection(-2, 2, -1));
  const struct {
    const char* name;
    kro_test::Solid solid;
    double volume;
  } cases[] = {
      {"ball", kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 4.0), 4.0 / 3.0 * KROPI * 64.0},
      {"ring", kro_test::BuildTorus(f, tilted, 5.0, 1.5), 2.0 * KROPI * KROPI * 5.0 * 1.5 * 1.5},
      {"cylinder", kro_test::BuildCylinder(f, KROMathPoint(0, 0, -1), KROMathPoint(0, 0, 5), 2.0), KROPI * 4.0 * 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRODynMassProperties3DPLX alone(c.solid.body, 0.01), together(c.solid.body, 0.01);
    double v = 0, w = 0;
    KROMathPoint g;
    KROMath3x3Matrix m;
    together.Get(&v, &w, &g, &m);
    EXPECT_NEAR(alone.GetVolume(), c.volume, 1e-9 * c.volume);
    EXPECT_NEAR(v, c.volume, 1e-9 * c.volume);
    for (KROFace* face : c.solid.faces) {
      double fv = 0, all[2] = {0, 0}, fs[6];
      KROMathPoint fm;
      alone.CalculateOnFace(face, &fv, nullptr, nullptr, nullptr);
      together.CalculateOnFace(face, &all[0], &all[1], &fm, fs);
      EXPECT_NEAR(fv, all[0], 1e-9 * c.volume);
      const KROSurface* s = face->GetSurface();
      if (s->IsATypeOf(KROTypeCylinder)) {
        EXPECT_EQ(fv, 0.0);
        EXPECT_GT(std::fabs(all[1]), 1.0);
      }
    }
  }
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

// A face given by the caller: a surface and one loop of pcurves, each run
// from its low limit to its high one.
struct LoopFace {
  KROSurface* surface = nullptr;
  KROSurLimits box;
  std::vector<KROPCurve*> loop;
  size_t next = 0;
  int ended = 0;

  void Measure(KRODynMassProperties3DPLX& mp, double* volume, double* area, KROMathPoint* first) {
    KRODynMassProperties3DPLX::KROClientFace face(
        this, [](void* d) { return static_cast<LoopFace*>(d)->surface; },
        [](void* d) -> const KROSurLimits* { return &static_cast<LoopFace*>(d)->box; },
        [](void* d) { static_cast<LoopFace*>(d)->next = 0; },
        [](void* d, short& o, KROCrvParam& s, KROCrvParam& e, short& firstOfLoop, int& tag) -> KROPCurve* {
          LoopFace* x = static_cast<LoopFace*>(d);
          if (x->next >= x->loop.size()) return nullptr;
          KROPCurve* pc = x->loop[x->next];
          KROCrvLimits lim;
          pc->GetLimits(lim);
          s = lim.GetLow();
          e = lim.GetHigh();
          o = 1;
          firstOfLoop = x->next == 0 ? 1 : 0;
          tag = static_cast<int>(x->next++);
          return pc;
        },
        [](void* d) { static_cast<LoopFace*>(d)->ended++; });
    mp.CalculateOnClientFace(&face, volume, area, first, second);
  }
  double* second = nullptr;
};

TEST_F(MassTest, ClientFaceOfTheCaller) {
  // A unit-speed square [0, 2] x [0, 3] on the plane z = 1, given by the
  // caller: area 6; its flux of (0, 0, z - z0) with z0 = 0 is 6.
  LoopFace data;
  data.surface = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  data.box = KROSurLimits(0, 2, 0, 3);
  const double c[5][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}};
  for (int k = 0; k < 4; ++k)
    data.loop.push_back(
        f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[k + 1][0], c[k + 1][1]), data.surface));
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, -1), KROMathPoint(1, 0, -1),
                                               KROMathPoint(0, 1, -1), KROMathPoint(0, 0, 1));
  KRODynMassProperties3DPLX mp(cube.body, 0.01);  // z0 = 0
  mp.GetVolume();
  double v = 0, a = 0;
  data.Measure(mp, &v, &a, nullptr);
  EXPECT_TRUE(Rel(a, 6.0, 1e-9));
  EXPECT_TRUE(Rel(v, 6.0, 1e-9));
  EXPECT_GE(data.ended, 1);
}

// A face's share of the volume and of its moments about the origin, as the
// calculator takes it (the flux of fields parallel to z, J the z component
// of r_u x r_v: volume z J, first moments x z J, y z J, z^2 J / 2, second
// moments x^2 z J, y^2 z J, z^3 J / 3, y z^2 J / 2, x z^2 J / 2, x y z J),
// over the parameter rectangle [u0, u1] x [v0, v1] directly in two
// dimensions: 15-point Kronrod rules on 8 x 8 pieces.
void DirectShares(const KROSurface* s, double u0, double u1, double v0, double v1, double out[10]) {
  using kro_math::kKronrodNodes;
  using kro_math::kKronrodWeights;
  constexpr int kPieces = 8;
  for (int k = 0; k < 10; ++k) out[k] = 0.0;
  auto nodes = [](double a, double b, int piece, double* x, double* w) {
    const double h = (b - a) / kPieces, c = a + (piece + 0.5) * h;
    for (int j = 0; j < 7; ++j) {
      x[2 * j] = c - 0.5 * h * kKronrodNodes[j];
      x[2 * j + 1] = c + 0.5 * h * kKronrodNodes[j];
      w[2 * j] = w[2 * j + 1] = 0.5 * h * kKronrodWeights[j];
    }
    x[14] = c;
    w[14] = 0.5 * h * kKronrodWeights[7];
  };
  for (int pu = 0; pu < kPieces; ++pu)
    for (int pv = 0; pv < kPieces; ++pv) {
      double us[15], wu[15], vs[15], wv[15];
      nodes(u0, u1, pu, us, wu);
      nodes(v0, v1, pv, vs, wv);
      for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
          KROMathPoint p;
          KROMathVector su, sv;
          s->Evaluate(us[i], vs[j], &p, &su, &sv);
          const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
          const double b = z * (su ^ sv).GetZ() * wu[i] * wv[j];
          const double terms[10] = {b,         b * x,     b * y,     0.5 * b * z,     b * x * x,
                                    b * y * y, b * z * z / 3.0, 0.5 * b * y * z, 0.5 * b * z * x, b * x * y};
          for (int k = 0; k < 10; ++k) out[k] += terms[k];
        }
    }
}

// Faces on offsets of spheres, tori and cylinders about a plain and a
// turned axis: parameter rectangles spanning less than a quarter, more than
// half a turn and across the seam. Each patch's area against its closed
// form, its volume and moments against their direct integration over the
// patch; the patches that tile a whole offset sphere or torus give its
// volume, its first moments (volume times centre) and its second moments
// about the origin.
TEST_F(MassTest, FacesOnOffsetsOfTurnedSurfaces) {
  const KROMathPoint o(1, -2, 3);
  const KROMathAxis axes[] = {
      KROMathAxis(o, KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1)),
      KROMathAxis(o, KROMathDirection(1, 2, 2), KROMathDirection(2, 1, -2), KROMathDirection(-2, 2, -1))};
  enum Kind { kSphere, kTorus, kCylinder };
  // Angles about the axis where the patches meet, over one whole turn from
  // -2: spans of 0.5, 3.9 and 1.88 radians.
  const double cuts[] = {-2.0, -1.5, 2.4, -2.0 + 2.0 * KROPI};
  const struct {
    const char* name;
    Kind kind;
    double radius, minor, offset;
  } cases[] = {
      {"sphere grown", kSphere, 4.0, 0.0, 1.5},
      {"sphere shrunk", kSphere, 4.0, 0.0, -2.5},
      {"ring grown", kTorus, 5.0, 1.5, 0.5},
      {"ring shrunk", kTorus, 5.0, 1.5, -1.0},
      {"cylinder", kCylinder, 2.0, 0.0, 0.75},
  };
  for (const KROMathAxis& axis : axes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      KROSurface* base = c.kind == kSphere  ? static_cast<KROSurface*>(f->CreateSphere(axis, c.radius))
                         : c.kind == kTorus ? static_cast<KROSurface*>(f->CreateTorus(
                                                  axis, c.radius, 0, 2 * KROPI, c.minor, 0, 2 * KROPI))
                                            : static_cast<KROSurface*>(
                                                  f->CreateCylinder(axis, c.radius, -1, 4, 0, 2 * KROPI));
      KROSurface* surface = f->CreateOffsetSurface(base, c.offset);
      // u is the angle about the axis times the radius (the major one of
      // the torus); v the latitude times the sphere's radius, the minor
      // angle times the minor radius, the cylinder's height.
      const double uScale = c.radius;
      const double vScale = c.kind == kSphere ? c.radius : (c.kind == kTorus ? c.minor : 1.0);
      const double vLow = c.kind == kSphere ? -0.5 * KROPI : (c.kind == kTorus ? -KROPI : -1.0);
      const double vHigh = c.kind == kSphere ? 0.5 * KROPI : (c.kind == kTorus ? KROPI : 4.0);
      const double rho = (c.kind == kTorus ? c.minor : c.radius) + c.offset;
      // The patch [a0, a1] x [b0, b1] (angle about the axis, latitude or
      // minor angle or height).
      auto patch = [&](double a0, double a1, double b0, double b1, double* volume, double* area,
                       KROMathPoint* first, double* second) {
        LoopFace data;
        data.surface = surface;
        data.second = second;
        const double u0 = a0 * uScale, u1 = a1 * uScale, v0 = b0 * vScale, v1 = b1 * vScale;
        data.box = KROSurLimits(u0, u1, v0, v1);
        const double corners[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
        for (int k = 0; k < 4; ++k)
          data.loop.push_back(f->CreatePLine(KROSurParam(corners[k][0], corners[k][1]),
                                             KROSurParam(corners[k + 1][0], corners[k + 1][1]), surface));
        KRODynMassProperties3DPLX mp(nullptr, 0.01);
        data.Measure(mp, volume, area, first);
      };
      double volume = 0, second[6] = {0, 0, 0, 0, 0, 0};
      KROMathPoint first;
      for (int k = 0; k + 1 < 4; ++k) {
        const double a0 = cuts[k], a1 = cuts[k + 1];
        // Area of a part of the patch's height (a band away from the poles
        // and the torus's inner equator) in closed form.
        const double b0 = c.kind == kCylinder ? 0.5 : -0.4, b1 = c.kind == kCylinder ? 3.0 : 1.1;
        double v = 0, a = 0;
        patch(a0, a1, b0, b1, &v, &a, nullptr, nullptr);
        const double span = a1 - a0;
        const double expected =
            c.kind == kSphere ? rho * rho * span * (std::sin(b1) - std::sin(b0))
            : c.kind == kTorus ? rho * span * (c.radius * (b1 - b0) + rho * (std::sin(b1) - std::sin(b0)))
                               : rho * span * (b1 - b0);
        EXPECT_TRUE(Rel(a, expected, 1e-9)) << "band " << k;
        // The whole height, adding up to the closed surface.
        if (c.kind == kCylinder) continue;
        double s[6] = {0, 0, 0, 0, 0, 0};
        KROMathPoint m;
        patch(a0, a1, vLow, vHigh, &v, nullptr, &m, s);
        double direct[10];
        DirectShares(surface, a0 * uScale, a1 * uScale, vLow * vScale, vHigh * vScale, direct);
        const double got[10] = {v, m.GetX(), m.GetY(), m.GetZ(), s[0], s[1], s[2], s[3], s[4], s[5]};
        const double size = o.DistanceTo(KROMathPoint(0, 0, 0)) + c.radius + rho;
        for (int i = 0; i < 10; ++i)
          EXPECT_NEAR(got[i], direct[i], 1e-9 * std::pow(size, 5)) << "patch " << k << " value " << i;
        volume += v;
        first = first + m;
        for (int i = 0; i < 6; ++i) second[i] += s[i];
      }
      if (c.kind == kCylinder) continue;
      // The volume and the second moments of the solid in its own frame:
      // diag(q, q, h) along the axis' directions.
      const double V = c.kind == kSphere ? 4.0 / 3.0 * KROPI * rho * rho * rho
                                         : 2.0 * KROPI * KROPI * c.radius * rho * rho;
      const double q = c.kind == kSphere ? V * rho * rho / 5.0 : 0.5 * V * (c.radius * c.radius + 0.75 * rho * rho);
      const double h = c.kind == kSphere ? q : V * rho * rho / 4.0;
      const double reach = o.DistanceTo(KROMathPoint(0, 0, 0));
      EXPECT_TRUE(Rel(volume, V, 1e-8));
      EXPECT_LT(first.DistanceTo(KROMathPoint(V * o.GetX(), V * o.GetY(), V * o.GetZ())), 1e-8 * V * reach);
      const KROMathDirection e[3] = {axis.GetFirstDirection(), axis.GetSecondDirection(), axis.GetThirdDirection()};
      const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {2, 0}, {0, 1}};
      for (int k = 0; k < 6; ++k) {
        const int i = pairs[k][0], j = pairs[k][1];
        double expected = V * o.GetCoord(i) * o.GetCoord(j);
        expected += q * (e[0].GetCoord(i) * e[0].GetCoord(j) + e[1].GetCoord(i) * e[1].GetCoord(j)) +
                    h * e[2].GetCoord(i) * e[2].GetCoord(j);
        EXPECT_NEAR(second[k], expected, 1e-8 * V * (reach * reach + rho * rho + c.radius * c.radius))
            << "second moment " << k;
      }
    }
  }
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

// ---- fine precision against closed forms

// A rotation: about z by a, then about x by b (its columns are the turned
// axes).
struct Turn {
  KROMathVector e[3];
  Turn(double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    e[0] = KROMathVector(ca, cb * sa, sb * sa);
    e[1] = KROMathVector(-sa, cb * ca, sb * ca);
    e[2] = KROMathVector(0, -sb, cb);
  }
  KROMathVector operator()(const KROMathVector& v) const { return e[0] * v.GetX() + e[1] * v.GetY() + e[2] * v.GetZ(); }
  KROMathPoint operator()(const KROMathPoint& p, const KROMathPoint& origin) const {
    return origin + (*this)(p - KROMathPoint());
  }
};

// Closed-form mass properties: the inertia about the centre as a full
// tensor (products of inertia negated off the diagonal).
struct Closed {
  double volume = 0.0, area = 0.0;
  KROMathPoint centre;
  double inertia[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

  // Principal moments along the axes of a turn.
  void SetPrincipal(const Turn& t, double i1, double i2, double i3) {
    const double m[3] = {i1, i2, i3};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        inertia[r][c] = 0.0;
        for (int k = 0; k < 3; ++k) inertia[r][c] += m[k] * t.e[k].GetCoord(r) * t.e[k].GetCoord(c);
      }
  }
  // The same body turned by t about the point o (the tensor R I R^T).
  Closed Turned(const Turn& t, const KROMathPoint& o) const {
    Closed r = *this;
    r.centre = t(centre, o);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        r.inertia[a][b] = 0.0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) r.inertia[a][b] += t.e[k].GetCoord(a) * inertia[k][l] * t.e[l].GetCoord(b);
      }
    return r;
  }
};

// Every result of a calculator at the precision against the closed form,
// each within the relative tolerance of its own magnitude (the centre
// against the body's size, the tensor against its largest term); the
// precision reached is reported within the precision asked.
void CheckFine(KROBody* body, const Closed& e, double precision, double tol) {
  KRODynMassProperties3DPLX mp(body, precision);
  double v = 0, a = 0;
  KROMathPoint c;
  KROMath3x3Matrix m;
  ASSERT_NO_THROW(mp.Get(&v, &a, &c, &m));
  EXPECT_LE(std::fabs(v - e.volume), tol * e.volume) << v << " vs " << e.volume;
  EXPECT_LE(std::fabs(a - e.area), tol * e.area) << a << " vs " << e.area;
  EXPECT_LE(c.DistanceTo(e.centre), tol * std::cbrt(e.volume))
      << c.GetX() << " " << c.GetY() << " " << c.GetZ() << " vs " << e.centre.GetX() << " " << e.centre.GetY()
      << " " << e.centre.GetZ();
  double big = 0.0;
  for (const auto& row : e.inertia)
    for (double x : row) big = std::max(big, std::fabs(x));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_LE(std::fabs(m(i, j) - e.inertia[i - 1][j - 1]), tol * big)
          << i << j << ": " << m(i, j) << " vs " << e.inertia[i - 1][j - 1];
  EXPECT_LE(mp.GetReachedPrecision(), precision);
  EXPECT_TRUE(mp.IsPrecisionReached());
}

// The box a x b x c from o along the turned axes.
Closed TurnedBox(const Turn& t, const KROMathPoint& o, double a, double b, double c) {
  Closed e;
  e.volume = a * b * c;
  e.area = 2.0 * (a * b + b * c + c * a);
  e.centre = o + t.e[0] * (a / 2) + t.e[1] * (b / 2) + t.e[2] * (c / 2);
  e.SetPrincipal(t, e.volume * (b * b + c * c) / 12, e.volume * (a * a + c * c) / 12, e.volume * (a * a + b * b) / 12);
  return e;
}

struct TurnCase {
  double a1, a2;
  KROMathPoint origin;
  double precision;
};

class TurnedMassTest : public MassTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnedMassTest, BoxTurnedAboutTwoAxes) {
  const TurnCase& k = GetParam();
  const Turn t(k.a1, k.a2);
  const double a = 10, b = 7, c = 3;
  kro_test::Solid box = kro_test::BuildCuboid(f, k.origin, k.origin + t.e[0] * a, k.origin + t.e[1] * b,
                                              k.origin + t.e[2] * c);
  CheckFine(box.body, TurnedBox(t, k.origin, a, b, c), k.precision, 1e-9);
}

// A square frustum: base side 2 p at z = 0, top side 2 q at z = h; the
// integrals of its cross-sections s(z) = 2 p + 2 (q - p) z / h are
// polynomials of degree 4 at most, exact with a 3-point Gauss rule.
TEST_P(TurnedMassTest, FrustumTurnedAboutTwoAxes) {
  const TurnCase& k = GetParam();
  const Turn t(k.a1, k.a2);
  const double p = 4, q = 1.5, h = 6;
  std::vector<KROMathPoint> pts;
  for (double z : {0.0, h}) {
    const double r = z == 0.0 ? p : q;
    for (const auto& xy : {std::make_pair(-r, -r), std::make_pair(r, -r), std::make_pair(r, r), std::make_pair(-r, r)})
      pts.push_back(t(KROMathPoint(xy.first, xy.second, z), k.origin));
  }
  kro_test::Solid fr = kro_test::BuildPolyhedron(
      f, pts, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
  EXPECT_NO_THROW(fr.body->Check());
  double V = 0, Mz = 0, S4 = 0, Szz = 0;
  const double gx[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (int i = 0; i < 3; ++i) {
    const double z = 0.5 * h * (1 + gx[i]), w = 0.5 * h * gw[i];
    const double s = 2 * p + 2 * (q - p) * z / h;
    V += w * s * s;
    Mz += w * z * s * s;
    S4 += w * s * s * s * s;
    Szz += w * z * z * s * s;
  }
  const double zg = Mz / V;
  Closed local;
  local.volume = V;
  const double slant = std::sqrt(h * h + (p - q) * (p - q));
  local.area = 4 * p * p + 4 * q * q + 4 * (p + q) * slant;
  local.centre = KROMathPoint(0, 0, zg);
  const double across = S4 / 12 + Szz - V * zg * zg;
  local.SetPrincipal(Turn(0, 0), across, across, S4 / 6);
  CheckFine(fr.body, local.Turned(t, k.origin), k.precision, 1e-9);
}

// An L-shaped prism (non-convex faces): the square 6 x 6 less its corner
// square 4 x 4, 2 thick; it is the union of the rectangles 6 x 2 and 2 x 4.
TEST_P(TurnedMassTest, NonConvexPrismTurnedAboutTwoAxes) {
  const TurnCase& k = GetParam();
  const Turn t(k.a1, k.a2);
  const double xy[6][2] = {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}};
  std::vector<KROMathPoint> pts;
  for (double z : {0.0, 2.0})
    for (const auto& c : xy) pts.push_back(t(KROMathPoint(c[0], c[1], z), k.origin));
  std::vector<std::vector<int>> faces = {{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
  for (int i = 0; i < 6; ++i) faces.push_back({i, (i + 1) % 6, 6 + (i + 1) % 6, 6 + i});
  kro_test::Solid l = kro_test::BuildPolyhedron(f, pts, faces);
  EXPECT_NO_THROW(l.body->Check());
  // The two rectangles: [0, 6] x [0, 2] and [0, 2] x [2, 6], both 2 thick.
  struct Block {
    double x0, y0, a, b;
  } blocks[2] = {{0, 0, 6, 2}, {0, 2, 2, 4}};
  Closed local;
  double sx = 0, sy = 0, sz = 0;
  double s2[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // integrals of x_i x_j
  for (const Block& bl : blocks) {
    const double v = bl.a * bl.b * 2, c[3] = {bl.x0 + bl.a / 2, bl.y0 + bl.b / 2, 1.0};
    const double var[3] = {bl.a * bl.a / 12, bl.b * bl.b / 12, 4.0 / 12};
    local.volume += v;
    sx += v * c[0];
    sy += v * c[1];
    sz += v * c[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s2[i][j] += v * (c[i] * c[j] + (i == j ? var[i] : 0.0));
  }
  local.area = 2 * (36 - 16) + 2 * 24;
  const double g[3] = {sx / local.volume, sy / local.volume, sz / local.volume};
  local.centre = KROMathPoint(g[0], g[1], g[2]);
  double central[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) central[i][j] = s2[i][j] - local.volume * g[i] * g[j];
  const double tr = central[0][0] + central[1][1] + central[2][2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) local.inertia[i][j] = (i == j ? tr : 0.0) - central[i][j];
  CheckFine(l.body, local.Turned(t, k.origin), k.precision, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedMassTest,
                         ::testing::Values(TurnCase{0.0, 0.0, KROMathPoint(0, 0, 0), 1e-9},
                                           TurnCase{0.3, 0.2, KROMathPoint(6, 5, 4), 1e-9},
                                           TurnCase{0.3, 0.2, KROMathPoint(6, 5, 4), 1e-8},
                                           TurnCase{1.1, -0.7, KROMathPoint(-3, 2, 1), 1e-9},
                                           TurnCase{2.5, 0.9, KROMathPoint(1000, -2000, 500), 1e-9}));

TEST_F(MassTest, SlenderTurnedBoxAtFinePrecision) {
  // A rod 50 x 0.2 x 0.1 along a diagonal: its box holds thousands of times
  // its volume, so the magnitudes the box suggests are far off.
  const Turn t(0.7, 0.6);
  const KROMathPoint o(-20, 4, 9);
  kro_test::Solid rod = kro_test::BuildCuboid(f, o, o + t.e[0] * 50, o + t.e[1] * 0.2, o + t.e[2] * 0.1);
  CheckFine(rod.body, TurnedBox(t, o, 50, 0.2, 0.1), 1e-9, 1e-9);
}

TEST_F(MassTest, CurvedPrimitivesAtFinePrecision) {
  const double pi = KROPI;
  // Sphere of radius 5.
  {
    const double v = 500.0 * pi / 3.0;
    Closed e;
    e.volume = v;
    e.area = 100 * pi;
    e.centre = KROMathPoint(1, 2, 3);
    e.SetPrincipal(Turn(0, 0), 0.4 * v * 25, 0.4 * v * 25, 0.4 * v * 25);
    CheckFine(kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 5.0).body, e, 1e-9, 1e-9);
  }
  // Cylinder of radius 2 and height 10 along a turned axis.
  {
    const Turn t(0.4, 1.0);
    const KROMathPoint b(1, -2, 3);
    const double r = 2, h = 10, v = pi * r * r * h;
    Closed e;
    e.volume = v;
    e.area = 2 * pi * r * r + 2 * pi * r * h;
    e.centre = b + t.e[2] * (h / 2);
    const double across = v * (3 * r * r + h * h) / 12;
    e.SetPrincipal(t, across, across, v * r * r / 2);
    CheckFine(kro_test::BuildCylinder(f, b, b + t.e[2] * h, r).body, e, 1e-9, 1e-9);
  }
  // Torus of radii 10 and 2 about a turned axis.
  {
    const Turn t(0.7, 0.5);
    const KROMathPoint o(3, 1, -2);
    const double R = 10, r = 2, v = 2 * pi * pi * R * r * r;
    KROBody* torus = KROSolidTorus(f, KROMathAxis(o, KROMathDirection(t.e[0]), KROMathDirection(t.e[1]),
                                                  KROMathDirection(t.e[2])),
                                   o + t.e[0] * R, o + t.e[0] * (R + r))
                         .GetResult();
    Closed e;
    e.volume = v;
    e.area = 4 * pi * pi * R * r;
    e.centre = o;
    const double across = v * (R * R / 2 + 5 * r * r / 8);
    e.SetPrincipal(t, across, across, v * (R * R + 3 * r * r / 4));
    CheckFine(torus, e, 1e-9, 1e-9);
  }
  // A box with a cavity (a second shell).
  {
    kro_test::Solid s = kro_test::BuildBoxWithCavity(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                     KROMathVector(0, 10, 0), KROMathVector(0, 0, 10),
                                                     KROMathPoint(4, 4, 4), KROMathVector(2, 0, 0),
                                                     KROMathVector(0, 2, 0), KROMathVector(0, 0, 2));
    Closed e;
    e.volume = 992;
    e.area = 600;
    e.centre = KROMathPoint(5, 5, 5);
    const double i = 1000.0 * 200.0 / 12.0 - 8.0 * 8.0 / 12.0;
    e.SetPrincipal(Turn(0, 0), i, i, i);
    CheckFine(s.body, e, 1e-9, 1e-9);
  }
}

TEST_F(MassTest, PrecisionOutOfReachIsReportedNotRaised) {
  // Below the rounding of doubles: the results are as good as they get, the
  // reached precision says how good, and nothing is raised.
  const Turn t(0.3, 0.2);
  const KROMathPoint o(6, 5, 4);
  kro_test::Solid box = kro_test::BuildCuboid(f, o, o + t.e[0] * 10, o + t.e[1] * 7, o + t.e[2] * 3);
  KRODynMassProperties3DPLX mp(box.body, 1e-17);
  double v = 0;
  ASSERT_NO_THROW(v = mp.GetVolume());
  EXPECT_TRUE(Rel(v, 210.0, 1e-12));
  EXPECT_GT(mp.GetReachedPrecision(), 1e-17);
  EXPECT_LT(mp.GetReachedPrecision(), 1e-10);
  EXPECT_FALSE(mp.IsPrecisionReached());
}

TEST_F(MassTest, SplineFacesAtFinePrecision) {
  const double pi = KROPI, w = std::sqrt(0.5);
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                               KROMathPoint(0, 0, 1));
  KRODynMassProperties3DPLX mp(cube.body, 1e-9);  // reference height 0, as nothing was computed yet
  auto square = [&](KROSurface* s) {
    LoopFace face;
    face.surface = s;
    face.box = KROSurLimits(0, 1, 0, 1);
    const double c[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 4; ++k)
      face.loop.push_back(f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[k + 1][0], c[k + 1][1]), s));
    return face;
  };
  // A rational quadratic quarter of a cylinder of radius 3, height 2: area
  // 3 pi; its normal has no z component, so no volume.
  {
    const double r = 3, h = 2, cx[3] = {r, r, 0}, cy[3] = {0, r, r}, wu[3] = {1, w, 1};
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) {
        poles.push_back(KROMathPoint(cx[i], cy[i], h * j));
        weights.push_back(wu[i]);
      }
    KRONurbsSurface* s = f->CreateNurbsSurface(KROKnotVector(2, 0, {0, 1}, {3, 3}), KROKnotVector(1, 0, {0, 1}, {2, 2}),
                                               poles, &weights);
    LoopFace face = square(s);
    double v = 0, a = 0;
    face.Measure(mp, &v, &a, nullptr);
    EXPECT_TRUE(Rel(a, pi * r * h / 2, 1e-9));
    EXPECT_LE(std::fabs(v), 1e-9 * a);
  }
  // The paraboloid z = x^2 + y^2 over the unit square, a biquadratic patch:
  // the flux of (0, 0, z) is 2/3, its moment along x 5/12.
  {
    const double a[3] = {0, 0.5, 1}, c[3] = {0, 0, 1};
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) poles.push_back(KROMathPoint(a[i], a[j], c[i] + c[j]));
    KRONurbsSurface* s =
        f->CreateNurbsSurface(KROKnotVector(2, 0, {0, 1}, {3, 3}), KROKnotVector(2, 0, {0, 1}, {3, 3}), poles);
    LoopFace face = square(s);
    double v = 0;
    KROMathPoint m;
    face.Measure(mp, &v, nullptr, &m);
    EXPECT_TRUE(Rel(v, 2.0 / 3, 1e-9));
    EXPECT_TRUE(Rel(m.GetX(), 5.0 / 12, 1e-9));
  }
  // A disc of radius 2 on the plane z = 1 bounded by a rational quadratic
  // circle of four arcs: area and flux 4 pi.
  {
    LoopFace face;
    face.surface = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
    face.box = KROSurLimits(-2, 2, -2, 2);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<KROMathPoint2D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 9; ++i) {
      poles.push_back(KROMathPoint2D(2 * px[i], 2 * py[i]));
      weights.push_back(i % 2 ? w : 1.0);
    }
    face.loop.push_back(
        f->CreatePNurbs(face.surface, KROKnotVector(2, 0, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}), poles, &weights));
    double v = 0, a = 0;
    face.Measure(mp, &v, &a, nullptr);
    EXPECT_TRUE(Rel(a, 4 * pi, 1e-9));
    EXPECT_TRUE(Rel(v, 4 * pi, 1e-9));
  }
}

TEST_F(MassTest, ConeFaceAtFinePrecision) {
  // The whole lateral face of a cone frustum about z (its parameter
  // rectangle, seam lines included): area pi (r1 + r2) l with l the slant
  // length; the flux of (0, 0, z) through it is the frustum's volume less
  // what its two discs carry.
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                               KROMathPoint(0, 0, 1));
  KRODynMassProperties3DPLX mp(cube.body, 1e-9);  // reference height 0
  LoopFace face;
  face.surface = f->CreateCone(KROMathAxis(), 4.0, 0.6, 0.0, 2 * KROPI, 1.0, 7.0);
  face.surface->GetLimits(face.box);
  double u0, u1, v0, v1;
  face.box.GetExtremities(u0, u1, v0, v1);
  const double c[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
  for (int k = 0; k < 4; ++k)
    face.loop.push_back(
        f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[k + 1][0], c[k + 1][1]), face.surface));
  KROMathPoint p1, p2;
  face.surface->Evaluate(u0, v0, &p1);
  face.surface->Evaluate(u0, v1, &p2);
  const double r1 = std::hypot(p1.GetX(), p1.GetY()), z1 = p1.GetZ(), r2 = std::hypot(p2.GetX(), p2.GetY()),
               z2 = p2.GetZ();
  const double pi = KROPI, slant = std::hypot(r2 - r1, z2 - z1);
  const double frustum = pi * (z2 - z1) * (r1 * r1 + r1 * r2 + r2 * r2) / 3;
  double v = 0, a = 0;
  face.Measure(mp, &v, &a, nullptr);
  EXPECT_TRUE(Rel(a, pi * (r1 + r2) * slant, 1e-9));
  EXPECT_TRUE(Rel(std::fabs(v), std::fabs(frustum - pi * r2 * r2 * z2 + pi * r1 * r1 * z1), 1e-9));
}

// The turn of 30 degrees about (1, 2, 3) / sqrt(14), then the move by
// (7, -4, 2), or nothing.
struct Placed {
  bool turned = false;
  KROMathPoint operator()(double x, double y, double z) const {
    if (!turned) return KROMathPoint(x, y, z);
    const double n = std::sqrt(14.0), k[3] = {1 / n, 2 / n, 3 / n}, a = KROPI / 6;
    const double p[3] = {x, y, z}, dot = k[0] * x + k[1] * y + k[2] * z;
    const double cross[3] = {k[1] * z - k[2] * y, k[2] * x - k[0] * z, k[0] * y - k[1] * x};
    const double move[3] = {7, -4, 2};
    double q[3];
    for (int i = 0; i < 3; ++i)
      q[i] = p[i] * std::cos(a) + cross[i] * std::sin(a) + k[i] * dot * (1 - std::cos(a)) + move[i];
    return KROMathPoint(q[0], q[1], q[2]);
  }
};

// Cones and frustums of the primitives, apex (or small end) above and
// below, in place and turned: volume pi h / 3 (R^2 + R r + r^2), area
// pi (R^2 + r^2) + pi (R + r) sqrt(h^2 + (R - r)^2), the centre on the axis
// h (R^2 + 2 R r + 3 r^2) / (4 (R^2 + R r + r^2)) from the base of radius R.
TEST_F(MassTest, ConesAndFrustumsAsTheyComeAgainstClosedForms) {
  struct Row {
    double base, top;  // heights along z of the ends of radii R and r
    double R, r;       // r = 0: a cone, its apex at the top height
  };
  const Row rows[] = {{0, 10, 5, 0}, {10, 0, 5, 0}, {0, 10, 5, 2}, {0, 10, 2, 5}, {10, 0, 5, 2}, {-3, 4, 1, 6}};
  const double pi = KROPI;
  for (const Row& row : rows)
    for (bool turned : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.base << " " << row.top << " " << row.R << " " << row.r << " "
                                        << turned);
      const Placed at{turned};
      const KROMathPoint b = at(0, 0, row.base), t = at(0, 0, row.top);
      kro_test::Solid s = row.r == 0 ? kro_test::BuildCone(f, b, t, row.R) : kro_test::BuildCylinder(f, b, t, row.R, 1, row.r);
      const double R = row.R, r = row.r, h = std::fabs(row.top - row.base), q = R * R + R * r + r * r;
      const double along = h * (R * R + 2 * R * r + 3 * r * r) / (4 * q);
      Closed e;
      e.volume = pi * h * q / 3;
      e.area = pi * (R * R + r * r) + pi * (R + r) * std::hypot(h, R - r);
      e.centre = at(0, 0, row.base + (row.top > row.base ? along : -along));
      KRODynMassProperties3DPLX mp(s.body, 1e-9);
      double v = 0, a = 0;
      KROMathPoint c;
      ASSERT_NO_THROW(mp.Get(&v, &a, &c, nullptr));
      EXPECT_TRUE(Rel(v, e.volume, 1e-9));
      EXPECT_TRUE(Rel(a, e.area, 1e-9));
      EXPECT_LT(c.DistanceTo(e.centre), 1e-9 * h) << c.GetX() << " " << c.GetY() << " " << c.GetZ();
    }
}

// The lateral face of a cone about z alone, as the caller gives it: the
// generatrix leaning out or in (the apex below or above), the whole turn
// or a sector, its loop run either way round (the face's sense against
// its surface), about z and turned. Area (phi / 2 pi) pi (r1 + r2) l with
// l the slant length; about z, the flux of (0, 0, z) is the same share of
// the frustum's volume less what its two discs carry; a loop run the other
// way negates both.
TEST_F(MassTest, ConeFacesOfEitherSenseAndSector) {
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                               KROMathPoint(0, 0, 1));
  KRODynMassProperties3DPLX mp(cube.body, 1e-9);  // reference height 0
  const double pi = KROPI;
  const Turn turn(0.4, 1.1);
  for (double coneAngle : {0.6, pi - 0.6})
    for (double sector : {2 * pi, 1.5})
      for (int sense : {1, -1})
        for (bool turned : {false, true}) {
          SCOPED_TRACE(::testing::Message() << coneAngle << " " << sector << " " << sense << " " << turned);
          const KROMathAxis axis = turned ? KROMathAxis(KROMathPoint(7, -4, 2), KROMathDirection(turn.e[0]),
                                                        KROMathDirection(turn.e[1]), KROMathDirection(turn.e[2]))
                                          : KROMathAxis();
          LoopFace face;
          face.surface = f->CreateCone(axis, 4.0, coneAngle, 0.5, 0.5 + sector, 1.0, 4.0);  // short of the apex
          face.surface->GetLimits(face.box);
          double u0, u1, v0, v1;
          face.box.GetExtremities(u0, u1, v0, v1);
          double c[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
          if (sense < 0) std::swap(c[1], c[3]);
          for (int k = 0; k < 4; ++k)
            face.loop.push_back(
                f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[k + 1][0], c[k + 1][1]), face.surface));
          KROMathPoint p1, p2;
          face.surface->Evaluate(u0, v0, &p1);
          face.surface->Evaluate(u0, v1, &p2);
          const KROMathVector d1 = p1 - axis.GetOrigin(), d2 = p2 - axis.GetOrigin();
          const KROMathVector z = axis.GetThirdDirection();
          const double z1 = d1 * z, z2 = d2 * z;
          const double r1 = (d1 - z * z1).Norm(), r2 = (d2 - z * z2).Norm(), share = sector / (2 * pi);
          const double slant = std::hypot(r2 - r1, z2 - z1);
          double v = 0, a = 0;
          face.Measure(mp, &v, &a, nullptr);
          EXPECT_TRUE(Rel(sense * a, share * pi * (r1 + r2) * slant, 1e-9));
          if (!turned) {
            const double frustum = pi * (z2 - z1) * (r1 * r1 + r1 * r2 + r2 * r2) / 3;
            const double flux = share * (frustum - pi * r2 * r2 * z2 + pi * r1 * r1 * z1);
            // With the outward normal of a solid lying inside the cone.
            const KROMathVector n = [&] {
              KROMathPoint p;
              KROMathVector su, sv;
              face.surface->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &p, &su, &sv);
              return su ^ sv;
            }();
            const KROMathPoint mid = [&] {
              KROMathPoint p;
              face.surface->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &p);
              return p;
            }();
            const double outward = (n * KROMathVector(mid.GetX(), mid.GetY(), 0)) > 0 ? 1 : -1;
            EXPECT_TRUE(Rel(sense * outward * v, flux, 1e-9));
          }
        }
}

// ---- results of the kernel booleans

class BooleanMassTest : public MassTest {
 protected:
  void SetUp() override {
    MassTest::SetUp();
    if (!KROTopEngineRegistry::Find()) GTEST_SKIP() << "no intersection engine";
  }
  KROBody* Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return kro_test::BuildCuboid(f, KROMathPoint(x0, y0, z0), KROMathPoint(x1, y0, z0), KROMathPoint(x0, y1, z0),
                                 KROMathPoint(x0, y0, z1))
        .body;
  }
  // The boolean (1 union, 2 intersection, 3 difference); null with a
  // failure when the kernel raises.
  KROBody* Run(int operation, KROBody* a, KROBody* b) {
    KROTopologicalOperator op(f);
    try {
      return operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << "the boolean raised " << e.Get()->GetMsgId();
    }
    return nullptr;
  }
  // The result's volume at precision 1e-9 against the closed form.
  void ExpectVolume(KROBody* result, double expected) {
    ASSERT_NE(result, nullptr);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    double v = 0;
    ASSERT_NO_THROW(v = mp.GetVolume());
    EXPECT_TRUE(Rel(v, expected, 1e-9));
    EXPECT_LE(mp.GetReachedPrecision(), 1e-9);
  }
};

TEST_F(BooleanMassTest, BoxWithSphereOctant) {
  // A sphere of radius 6 centred at the box's far corner: the intersection
  // is the octant of the ball inside the box.
  const double r = 6, pi = KROPI;
  KROBody* result = Run(2, Box(0, 0, 0, 10, 10, 10), kro_test::BuildSphere(f, KROMathPoint(10, 10, 10), r).body);
  ASSERT_NE(result, nullptr);
  Closed e;
  e.volume = pi * r * r * r / 6;
  e.area = 3 * pi * r * r / 4 + pi * r * r / 2;
  const double d = 3 * r / 8;
  e.centre = KROMathPoint(10 - d, 10 - d, 10 - d);
  // About the sphere's centre: the octant's integrals of x^2 and of xy are
  // pi r^5 / 30 and r^5 / 15; then moved to the centre of gravity.
  const double r5 = std::pow(r, 5), sq = pi * r5 / 30, pr = r5 / 15;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      e.inertia[i][j] = (i == j ? 2 * sq - e.volume * 2 * d * d : -(pr - e.volume * d * d));
  CheckFine(result, e, 1e-9, 1e-9);
}

TEST_F(BooleanMassTest, BoxLessCylinderAndSphericalCap) {
  const double pi = KROPI;
  // Planar faces with round holes: a box less a cylinder through it.
  {
    KROBody* result = Run(3, Box(0, 0, 0, 10, 10, 10),
                          kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0).body);
    ASSERT_NE(result, nullptr);
    const double vc = 40 * pi;
    Closed e;
    e.volume = 1000 - vc;
    e.area = 600 - 8 * pi + 40 * pi;
    e.centre = KROMathPoint(5, 5, 5);
    const double across = 1000.0 * 200 / 12 - vc * (12 + 100) / 12.0;
    e.SetPrincipal(Turn(0, 0), across, across, 1000.0 * 200 / 12 - vc * 2);
    CheckFine(result, e, 1e-9, 1e-9);
  }
  // A cap of height 3 of a sphere of radius 5: the sphere cut by a plane.
  {
    const double r = 5, h = 3;
    KROBody* result = Run(2, kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), r).body, Box(-10, -10, r - h, 10, 10, 10));
    ASSERT_NE(result, nullptr);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    double v = 0, a = 0;
    KROMathPoint c;
    ASSERT_NO_THROW(mp.Get(&v, &a, &c, nullptr));
    EXPECT_TRUE(Rel(v, pi * h * h * (3 * r - h) / 3, 1e-9));
    EXPECT_TRUE(Rel(a, 2 * pi * r * h + pi * (r * r - (r - h) * (r - h)), 1e-9));
    EXPECT_LT(c.DistanceTo(KROMathPoint(0, 0, 3 * (2 * r - h) * (2 * r - h) / (4 * (3 * r - h)))), 1e-9 * r);
    EXPECT_LE(mp.GetReachedPrecision(), 1e-9);
  }
}

TEST_F(BooleanMassTest, PiercedSphere) {
  const double pi = KROPI;
  // A ball of radius 5 less a cylinder of radius 2 through its centre: the
  // ring left has the volume pi H^3 / 6 with H its height 2 sqrt(21).
  {
    KROBody* result = Run(3, kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0).body,
                          kro_test::BuildCylinder(f, KROMathPoint(0, 0, -6), KROMathPoint(0, 0, 6), 2.0).body);
    ASSERT_NE(result, nullptr);
    const double H = 2 * std::sqrt(21.0);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    double v = 0;
    ASSERT_NO_THROW(v = mp.GetVolume());
    EXPECT_TRUE(Rel(v, pi * H * H * H / 6, 1e-9));
    EXPECT_LE(mp.GetReachedPrecision(), 1e-9);
  }
}

TEST_F(BooleanMassTest, BallPiercedThroughItsPoles) {
  // A cylinder of radius a = 2 whose side holds the ball's axis: the
  // curves of the intersection run through the poles. The common part is,
  // in polar coordinates about the axis, the integral over the angle of
  // 2/3 (R^3 - (R^2 - 4 a^2 cos^2)^(3/2)): a smooth periodic integrand,
  // summed to rounding by the rectangle rule.
  const double R = 5, a = 2, pi = KROPI;
  double common = 0;
  const int n = 64;
  for (int i = 0; i < n; ++i) {
    const double c = std::cos(pi * i / n);
    common += 2.0 / 3.0 * (R * R * R - std::pow(R * R - 4 * a * a * c * c, 1.5)) * pi / n;
  }
  const double expected[2] = {common, 4 * pi * R * R * R / 3 - common};
  for (int operation = 2; operation <= 3; ++operation) {
    SCOPED_TRACE(operation);
    ExpectVolume(Run(operation, kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), R).body,
                     kro_test::BuildCylinder(f, KROMathPoint(a, 0, -8), KROMathPoint(a, 0, 8), a).body),
                 expected[operation - 2]);
  }
}

TEST_F(BooleanMassTest, HalfTorus) {
  // A torus of radii 10 and 2 about z cut by the plane z = 0: the upper
  // half has the volume pi^2 R r^2 and its centre at 4 r / (3 pi) on z.
  const double R = 10, r = 2, pi = KROPI;
  KROBody* torus = KROSolidTorus(f, KROMathAxis(), KROMathPoint(R, 0, 0), KROMathPoint(R + r, 0, 0)).GetResult();
  KROBody* result = Run(2, torus, Box(-20, -20, 0, 20, 20, 10));
  ASSERT_NE(result, nullptr);
  KRODynMassProperties3DPLX mp(result, 1e-9);
  double v = 0, a = 0;
  KROMathPoint c;
  ASSERT_NO_THROW(mp.Get(&v, &a, &c, nullptr));
  EXPECT_TRUE(Rel(v, pi * pi * R * r * r, 1e-9));
  EXPECT_TRUE(Rel(a, 2 * pi * pi * R * r + pi * ((R + r) * (R + r) - (R - r) * (R - r)), 1e-9));
  EXPECT_LT(c.DistanceTo(KROMathPoint(0, 0, 4 * r / (3 * pi))), 1e-9 * R);
  EXPECT_LE(mp.GetReachedPrecision(), 1e-9);
}

TEST_F(BooleanMassTest, TwoSpheresLens) {
  // Two balls of radius 5 whose centres are 6 apart: the lens between them
  // has the volume pi (4 r + d) (2 r - d)^2 / 12.
  const double r = 5, d = 6, pi = KROPI;
  const double ball = 4 * pi * r * r * r / 3, lens = pi * (4 * r + d) * (2 * r - d) * (2 * r - d) / 12;
  const double expected[3] = {2 * ball - lens, lens, ball - lens};
  for (int operation = 1; operation <= 3; ++operation) {
    SCOPED_TRACE(operation);
    ExpectVolume(Run(operation, kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), r).body,
                     kro_test::BuildSphere(f, KROMathPoint(d, 0, 0), r).body),
                 expected[operation - 1]);
  }
}

// Two solids that cross, the volume of each and the volume they share:
// union, intersection and the difference in both argument orders, at
// precision 1e-9, against the closed forms.
struct CrossingPair {
  const char* name;
  std::function<KROBody*(KROGeoFactory*)> first, second;
  double first_volume, second_volume, common;
  // The curves of turned placements are marched and fitted: their volumes
  // hold to the fit's accuracy, about 1e-9 of the volume.
  double relative;
};

void PrintTo(const CrossingPair& p, std::ostream* os) { *os << p.name; }

class CrossingPairMassTest : public BooleanMassTest, public ::testing::WithParamInterface<CrossingPair> {};

TEST_P(CrossingPairMassTest, Volumes) {
  const CrossingPair& p = GetParam();
  const struct {
    int operation, order;
    double volume;
  } cases[] = {{1, 0, p.first_volume + p.second_volume - p.common},
               {2, 0, p.common},
               {3, 0, p.first_volume - p.common},
               {3, 1, p.second_volume - p.common}};
  for (const auto& k : cases) {
    SCOPED_TRACE("operation " + std::to_string(k.operation) + (k.order ? ", swapped" : ""));
    KROBody* result = Run(k.operation, (k.order ? p.second : p.first)(f), (k.order ? p.first : p.second)(f));
    ASSERT_NE(result, nullptr);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    double v = 0;
    ASSERT_NO_THROW(v = mp.GetVolume());
    EXPECT_TRUE(Rel(v, k.volume, p.relative));
  }
}

TEST(CrossingClosedForms, AgreeWithTheKnownCases) {
  // The bicylinder; two equal tori shifted along their axis share the
  // lens of two equal discs turned about the axis at the discs' radius.
  EXPECT_NEAR(kro_test::CrossingCylindersCommon(2, 2), 16.0 * 8 / 3, 1e-12);
  const double r = 1.5, d = 1.5, lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
  EXPECT_NEAR(kro_test::CoaxialToriCommon(5, r, 0, 5, r, d), 2 * KROPI * 5 * lens, 1e-12);
}

// Cylinders of length 12 crossing at right angles through (1, -2, 3), the
// first of radius 2 along x, the second along y, both turned by the
// rotation given.
CrossingPair Cylinders(const char* name, double radius, const Turn& t, double relative) {
  const KROMathPoint origin(1, -2, 3);
  const auto make = [=](KROMathVector axis, double r) {
    return [=](KROGeoFactory* f) { return kro_test::BuildCylinder(f, origin - t(axis), origin + t(axis), r).body; };
  };
  return {name,
          make(KROMathVector(6, 0, 0), 2.0),
          make(KROMathVector(0, 6, 0), radius),
          48 * KROPI,
          12 * KROPI * radius * radius,
          kro_test::CrossingCylindersCommon(radius, 2.0),
          relative};
}

// Tori about the axis z, of major radius R and minor radius r, at height z.
std::function<KROBody*(KROGeoFactory*)> Torus(double R, double r, double z) {
  return [=](KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, z)), R, r).body; };
}

INSTANTIATE_TEST_SUITE_P(
    Solids, CrossingPairMassTest,
    ::testing::Values(Cylinders("cylinders of radii 2 and 1.5", 1.5, Turn(0, 0), 1e-9),
                      Cylinders("cylinders of equal radii", 2.0, Turn(0, 0), 1e-9),
                      Cylinders("turned cylinders of radii 2 and 1.5", 1.5, Turn(0.4, 0.7), 5e-9),
                      Cylinders("turned cylinders of equal radii", 2.0, Turn(0.4, 0.7), 5e-9),
                      CrossingPair{"tori offset along their axis", Torus(5, 1.5, 0), Torus(5, 1.5, 1.5),
                                   kro_test::TorusVolume(5, 1.5), kro_test::TorusVolume(5, 1.5),
                                   kro_test::CoaxialToriCommon(5, 1.5, 0, 5, 1.5, 1.5), 1e-9},
                      CrossingPair{"coaxial tori of different radii", Torus(5, 1.5, 0), Torus(6, 1, 0),
                                   kro_test::TorusVolume(5, 1.5), kro_test::TorusVolume(6, 1),
                                   kro_test::CoaxialToriCommon(5, 1.5, 0, 6, 1, 0), 1e-9}),
    [](const ::testing::TestParamInfo<CrossingPair>& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Two tori in one plane whose centres are 2.5 apart share a part without a
// closed form: the union and the intersection add up to the two tori, the
// difference and the intersection to one. The curves where they cross are
// marched and fitted on each torus, and the faces on either side of one
// curve meet it with the small gaps of the fit at its ends: the pieces of
// each torus still add up to it at the precision asked.
TEST_F(BooleanMassTest, ToriInOnePlaneAddUp) {
  const double torus = kro_test::TorusVolume(5, 1.5);
  const auto make = [&](double x) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(x, 0, 0)), 5, 1.5).body; };
  double v[3] = {0, 0, 0};
  for (int operation = 1; operation <= 3; ++operation) {
    KROBody* result = Run(operation, make(0), make(2.5));
    ASSERT_NE(result, nullptr);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    ASSERT_NO_THROW(v[operation - 1] = mp.GetVolume());
  }
  EXPECT_TRUE(Rel(v[0] + v[1], 2 * torus, 1e-9));
  EXPECT_TRUE(Rel(v[2] + v[1], torus, 1e-9));
}

// A turned torus and a cylinder across its tube (invariant harness,
// BooleanMassProperties seed 121): a face of the torus cut across its seam
// keeps pcurves a period apart in one loop; each is integrated next to the
// one before it. The volumes are the checker's flux sums, and the
// intersection, the union and the difference add up.
TEST_F(BooleanMassTest, TorusFaceCutAcrossItsSeam) {
  const auto torus = [&] {
    return kro_test::BuildTorus(
               f,
               KROMathAxis(KROMathPoint(0, 0, 0),
                           KROMathDirection(0.42720208590402986, 0.57267620858139434, -0.69967159290919145),
                           KROMathDirection(0.068923168401312296, 0.75096141297600849, 0.6567393341947787),
                           KROMathDirection(0.90152535996319616, -0.32878399648692785, 0.28134162329330797)),
               5.0434083249449753, 1.6043417456648441)
        .body;
  };
  const auto cylinder = [&] {
    return kro_test::BuildCylinder(f, KROMathPoint(0.57581061803470313, 1.3409483604452648, -1.1306385902603355),
                                   KROMathPoint(3.6484838761914702, -2.8242058672442694, -6.7490044744005342),
                                   2.1764889963935827)
        .body;
  };
  const double a = kro_test::TorusVolume(5.0434083249449753, 1.6043417456648441);
  const double b = KROPI * 2.1764889963935827 * 2.1764889963935827 *
                   (KROMathPoint(0.57581061803470313, 1.3409483604452648, -1.1306385902603355) -
                    KROMathPoint(3.6484838761914702, -2.8242058672442694, -6.7490044744005342))
                       .Norm();
  double v[3] = {0, 0, 0};
  for (int operation = 1; operation <= 3; ++operation) {
    KROBody* result = Run(operation, torus(), cylinder());
    ASSERT_NE(result, nullptr);
    KRODynMassProperties3DPLX mp(result, 1e-9);
    ASSERT_NO_THROW(v[operation - 1] = mp.GetVolume());
    EXPECT_TRUE(Rel(v[operation - 1], KROBodyChecker::ComputeVolume(result), 1e-6)) << operation;
  }
  EXPECT_GT(v[1], 0.0);
  EXPECT_TRUE(Rel(v[0] + v[1], a + b, 1e-6));
  EXPECT_TRUE(Rel(v[2] + v[1], a, 1e-6));
}

// The pairs of the booleans' table (a box with a sphere, a torus, a cone and
// a spline solid, turned or not; two spheres; spheres and cylinders; crossing
// cylinders; tori): union, intersection and difference in both argument
// orders, the volume at precision 1e-9 against the closed form within
// relative 1e-9.
class CrossingAnalyticPairMassTest : public BooleanMassTest,
                                     public ::testing::WithParamInterface<kro_test::AnalyticPair> {};

TEST_P(CrossingAnalyticPairMassTest, VolumesAtFinePrecision) {
  const kro_test::AnalyticPair& p = GetParam();
  const double volumes[4] = {p.first_volume + p.second_volume - p.common, p.common, p.first_volume - p.common,
                             p.second_volume - p.common};
  for (int order = 0; order < 2; ++order)
    for (int operation = 1; operation <= 3; ++operation) {
      SCOPED_TRACE(std::string(order ? "swapped, " : "") + "operation " + std::to_string(operation));
      const int k = operation < 3 ? operation - 1 : 2 + order;
      // Solids touching at a point share no volume: the booleans' table
      // checks that their intersection has no lump.
      if (volumes[k] == 0) continue;
      ExpectVolume(Run(operation, (order ? p.second : p.first)(f), (order ? p.first : p.second)(f)), volumes[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Solids, CrossingAnalyticPairMassTest,
                         ::testing::ValuesIn(kro_test::CrossingAnalyticPairs()), kro_test::AnalyticPairName);

}  // namespace
