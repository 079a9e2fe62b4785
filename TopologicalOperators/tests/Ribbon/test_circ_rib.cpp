// The circular relimitation ribbon: the radius of the circle a plane cuts
// on a face at a vertex, the planar ribbon maker's forced circular
// sections (whole circles across the faces of a cylinder and a torus; a
// quarter circle stopping where the next face is cut along a circle of
// another radius, or along no circle), the stops it records for the
// untwisting, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCircRib.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLine.h"
#include "KROPlanarRibMaker.h"
#include "KROPlane.h"
#include "KRORlmMacroTool.h"
#include "KROShell.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROTorus.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

// A frame the cases are built in: the world's, or the turned test frame.
struct Frame {
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  KROMathPoint P(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  KROMathVector V(double a, double b, double c) const { return x * a + y * b + z * c; }
  KROMathAxis Axis(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& third) const {
    const KROMathVector f = V(first.GetX(), first.GetY(), first.GetZ()),
                        t = V(third.GetX(), third.GetY(), third.GetZ());
    return KROMathAxis(P(origin.GetX(), origin.GetY(), origin.GetZ()), KROMathDirection(f), KROMathDirection(t ^ f),
                       KROMathDirection(t));
  }
};

Frame MakeFrame(bool turned) {
  Frame fr;
  if (turned) kro_test::TurnedTestFrame(fr.x, fr.y, fr.z, fr.o);
  return fr;
}

// The sum of the lengths of the ribbon's live tracks on the skin.
double TrackLength(KRORlmRib* rib) {
  double length = 0.0;
  for (int32_t i = rib->GetStartOfRib(); i >= 1 && i <= rib->GetEndOfRib(); ++i)
    if (KROEdge* e = dynamic_cast<KROEdge*>(rib->GetNuplet(i)->GetTrack(1)))
      length += std::fabs(ribbon_test::EdgeLength(e));
  return length;
}

// Every live track of the ribbon on the skin lies on the circle of the
// centre and radius in the plane of that normal: checked at its ends and
// its middle.
void ExpectOnCircle(KRORlmRib* rib, const KROMathPoint& centre, const KROMathVector& normal, double radius,
                    double tolerance) {
  const KROMathVector n = normal * (1.0 / normal.Norm());
  for (int32_t i = rib->GetStartOfRib(); i >= 1 && i <= rib->GetEndOfRib(); ++i) {
    KROEdge* e = dynamic_cast<KROEdge*>(rib->GetNuplet(i)->GetTrack(1));
    ASSERT_NE(e, nullptr);
    KROCrvParam a, b;
    ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&a, &b));
    for (double t : {0.0, 0.5, 1.0}) {
      KROMathPoint p;
      ASSERT_TRUE(EvalOnEdge(KROCrvParam(a.GetParam() + t * (b.GetParam() - a.GetParam()), e->GetCurve()), e,
                             KROEvalPoint, &p, nullptr, false));
      const KROMathVector r = p - centre;
      EXPECT_NEAR(r * n, 0.0, tolerance);
      EXPECT_NEAR((r - n * (r * n)).Norm(), radius, tolerance);
    }
  }
}

// A vertex of the body at the point.
KROVertex* VertexAt(KROGeoFactory* f, KROBody* body, const KROMathPoint& p) {
  KROVertex* v = kro_test::NewVertex(f, body);
  static_cast<KROMacroPoint*>(v->GetPoint())->AddPoint(f->CreateCartesianPoint(p));
  return v;
}

// ------------------------------------------------------------ the radius

// The radius CheckCircularity reads at a vertex of an edge of a face, for
// the plane normal given: exact iso circles of cylinders, frusta, tori and
// spheres in the iso kind the plane cuts; 0 for the other kind when it has
// straight isos, for planes, for splines, and at a pole (where the circle
// shrinks to a point, read through the iso line's curvature).
struct RadiusCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*, const Frame&)> solid;
  int face;
  int edge;  // -1: the first edge of the body bounding the face
  int end;   // the edge's start (0) or end (1) vertex
  KROMathVector normal;
  double radius;
};

std::vector<RadiusCase> RadiusCases() {
  auto cylinder = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildCylinder(f, fr.P(0, 0, 0), fr.P(0, 0, 10), 5.0);
  };
  auto frustum = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildCylinder(f, fr.P(0, 0, 0), fr.P(0, 0, 10), 5.0, 1, 3.0);
  };
  auto torus = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildTorus(f, fr.Axis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)),
                                10.0, 2.0);
  };
  auto sphere = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildSphere(f, fr.Axis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)),
                                 4.0);
  };
  auto box = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildCuboid(f, fr.P(0, 0, 0), fr.P(10, 0, 0), fr.P(0, 20, 0), fr.P(0, 0, 30));
  };
  auto spline = [](KROGeoFactory* f, const Frame& fr) {
    return kro_test::BuildSplineTopBox(f, fr.P(0, 0, 0), fr.x * 10.0, fr.y * 10.0, fr.z * 5.0, 2.0);
  };
  const KROMathVector z(0, 0, 1), y(0, 1, 0);
  // Leaning from z towards the radius at the vertex (the frame's x there).
  const double lean = 0.2, kHolds = 1.0e-4, kCentreOff = 5.0e-4;
  const KROMathVector oblique(std::sin(lean), 0, std::cos(lean));
  return {
      // The cylinder's F3 at N1 on E5 (angle 0).
      {"CylinderParallel", cylinder, 2, 4, 0, z, 5.0},
      {"CylinderGeneratrix", cylinder, 2, 4, 0, y, 0.0},
      // The frustum's base and top circles at angle 0.
      {"FrustumBase", frustum, 2, 4, 0, z, 5.0},
      {"FrustumTop", frustum, 2, 4, 1, z, 3.0},
      // The torus (10, 2), F1: at N1 on E1 (outer equator) the parallel 12
      // or the tube 2; at N3 on E3 (inner equator) the parallel 8.
      {"TorusOuterParallel", torus, 0, 0, 0, z, 12.0},
      {"TorusTube", torus, 0, 0, 0, y, 2.0},
      {"TorusInnerParallel", torus, 0, 2, 0, z, 8.0},
      // The sphere 4, F1 along E1: at N1 on the equator the equator or the
      // meridian; at the pole N3 no circle.
      {"SphereEquator", sphere, 0, 0, 0, z, 4.0},
      {"SphereMeridian", sphere, 0, 0, 0, y, 4.0},
      {"SpherePole", sphere, 0, 0, 1, z, 0.0},
      {"Plane", box, 0, -1, 0, z, 0.0},
      {"Spline", spline, 5, -1, 0, z, 0.0},
      // A plane through the vertex leaning by 0.2 rad from the circle's
      // plane towards the radius cuts an ellipse (or a torus's quartic),
      // not the iso circle, though the circle is still the iso kind it cuts
      // best: no radius. Leaning by 1e-4 rad it holds the circle of radius
      // 5 (its centre 5e-4 off the plane, within the resolution 1e-3); by
      // 5e-4 rad, within the angular resolution (1e-3 rad) but with the
      // centre 2.5e-3 off, no longer.
      {"CylinderOblique", cylinder, 2, 4, 0, oblique, 0.0},
      {"FrustumOblique", frustum, 2, 4, 0, oblique, 0.0},
      {"TorusOblique", torus, 0, 0, 0, oblique, 0.0},
      {"CylinderLeaningWithinResolution", cylinder, 2, 4, 0, KROMathVector(kHolds, 0, 1), 5.0},
      {"CylinderCentreOffThePlane", cylinder, 2, 4, 0, KROMathVector(kCentreOff, 0, 1), 0.0},
  };
}

class CircularityRadius
    : public ribbon_test::WithFactory<::testing::TestWithParam<std::tuple<RadiusCase, bool>>> {};

TEST_P(CircularityRadius, OfTheIsoThePlaneCuts) {
  const RadiusCase& c = std::get<0>(GetParam());
  const Frame fr = MakeFrame(std::get<1>(GetParam()));
  kro_test::Solid s = c.solid(f, fr);
  KROFace* face = s.faces[static_cast<size_t>(c.face)];
  KROEdge* e = c.edge >= 0 ? s.edges[static_cast<size_t>(c.edge)] : nullptr;
  for (size_t i = 0; !e && i < s.edges.size(); ++i)
    if (s.edges[i]->IsOnBorder(face)) e = s.edges[i];
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->IsOnBorder(face));
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  KROVertex* v = c.end == 0 ? v0 : v1;
  KROSurParam uv;
  ASSERT_TRUE(v->GetGeometryOnEdgeAndFace(e, face, uv));
  const int objects = f->GetNbObjects();
  const KROMathDirection d(fr.V(c.normal.GetX(), c.normal.GetY(), c.normal.GetZ()));
  EXPECT_NEAR(KROCircRib::CheckCircularity(v, e, face, d), c.radius, 1e-9 * std::max(1.0, c.radius)) << c.name;
  // The iso line read where no exact circle is given goes again.
  EXPECT_EQ(f->GetNbObjects(), objects);
  // An edge that does not bound the face at the vertex gives no radius.
  EXPECT_EQ(KROCircRib::CheckCircularity(v, nullptr, face, d), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, CircularityRadius,
                         ::testing::Combine(::testing::ValuesIn(RadiusCases()), ::testing::Values(false)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });
// One turned placement for the curved cases of both kinds.
INSTANTIATE_TEST_SUITE_P(Turned, CircularityRadius,
                         ::testing::Combine(::testing::ValuesIn(std::vector<RadiusCase>{RadiusCases()[1],
                                                                                        RadiusCases()[5],
                                                                                        RadiusCases()[6],
                                                                                        RadiusCases()[14]}),
                                            ::testing::Values(true)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });

// ------------------------------------------------------------ whole circles

// A forced circular planar ribbon maker on the skin (support 1) from the
// vertex at p on the face through the link edge, in the plane through p
// spanned by the tangent and the second direction.
struct CircularRun {
  std::unique_ptr<KROPlanarRibMaker> maker;
  KROCircRib* rib = nullptr;
  KROVertex* start = nullptr;
};

CircularRun RunCircular(KROGeoFactory* f, KROBody* body, KRODomain* skin, KROFace* face, KROEdge* link,
                        const KROMathPoint& p, const KROMathVector& tangent, const KROMathVector& second) {
  CircularRun run;
  KROBody* other = f->CreateBody();
  run.start = VertexAt(f, body, p);
  run.maker = std::make_unique<KROPlanarRibMaker>(body, skin, 1, other, tangent, 1);
  run.maker->SetSecondDirection(second);
  run.maker->ForceCircularity();
  run.maker->SetInit(run.start, face, link, 1);
  run.maker->Run(true);
  run.rib = dynamic_cast<KROCircRib*>(run.maker->GetRib());
  return run;
}

class CircularSection : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {};

// The cylinder R = 5 about the frame's z axis (two lateral half faces),
// cut by z = 4 from the vertex (5, 0, 4) on the generatrix between them:
// the ribbon crosses both halves on the circle of radius 5 and closes,
// 10 pi long; no stop.
TEST_P(CircularSection, WholeCircleAcrossTheHalvesOfACylinder) {
  const Frame fr = MakeFrame(GetParam());
  kro_test::Solid s = kro_test::BuildCylinder(f, fr.P(0, 0, 0), fr.P(0, 0, 10), 5.0, 0);
  // E5 runs from N1 to N3 at angle 0; F3 lies on the side of the angles
  // from 0 to pi.
  const KROMathPoint n1 = s.vertices[0]->GetPoint()->GetMathPoint(), n3 = s.vertices[2]->GetPoint()->GetMathPoint();
  const KROMathVector radial = (n1 - fr.o) * (1.0 / 5.0);
  CircularRun run = RunCircular(f, s.body, s.shell, s.faces[2], s.edges[4], n1 + (n3 - n1) * 0.4, fr.z ^ radial,
                                radial * -1.0);
  ASSERT_NE(run.rib, nullptr);
  EXPECT_NEAR(run.rib->GetRadius(), 5.0, 1e-9);
  EXPECT_NEAR(TrackLength(run.rib), 10.0 * KROPI, 1e-4 * 10.0 * KROPI);
  ExpectOnCircle(run.rib, fr.P(0, 0, 4), fr.z, 5.0, 1e-4);
  EXPECT_EQ(run.rib->GetStopFaces().Size(), 0);
  delete run.rib;
}

// The cylinder of one lateral face closing on its seam E5 (angle 0), cut
// by z = 4 from the face's inside point at angle pi: the ribbon passes the
// seam on the same face and closes, 10 pi long; it never leaves the face,
// so it never measured a radius.
TEST_P(CircularSection, AcrossTheSeamOfACylinder) {
  const Frame fr = MakeFrame(GetParam());
  kro_test::Solid s = kro_test::BuildSeamedCylinder(f, fr.P(0, 0, 0), fr.P(0, 0, 10), 5.0, 0);
  const KROMathPoint n1 = s.vertices[0]->GetPoint()->GetMathPoint();
  const KROMathVector radial = (fr.o - n1) * (1.0 / 5.0);  // at angle pi
  CircularRun run = RunCircular(f, s.body, s.shell, s.faces[2], nullptr, fr.o + radial * 5.0 + fr.z * 4.0,
                                fr.z ^ radial, radial * -1.0);
  ASSERT_NE(run.rib, nullptr);
  EXPECT_EQ(run.rib->GetRadius(), 0.0);
  EXPECT_NEAR(TrackLength(run.rib), 10.0 * KROPI, 1e-4 * 10.0 * KROPI);
  ExpectOnCircle(run.rib, fr.P(0, 0, 4), fr.z, 5.0, 1e-4);
  EXPECT_EQ(run.rib->GetStopFaces().Size(), 0);
  delete run.rib;
}

// The torus (10, 2) about the frame's z axis: cut by z = 1 from its
// meridian at angle 0, the outer circle of radius 10 + sqrt 3 across the
// faces F1 and F2; cut by the plane through the axis at 60 degrees from
// the outer equator, the tube circle of radius 2 across F1 and F3.
TEST_P(CircularSection, TheTwoCirclesOfATorus) {
  const Frame fr = MakeFrame(GetParam());
  const double R = 10.0, m = 2.0;
  const KROMathAxis axis = fr.Axis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  {
    kro_test::Solid t = kro_test::BuildTorus(f, axis, R, m, 0);
    const double r = R + m * std::cos(KROPI / 6.0);
    CircularRun run =
        RunCircular(f, t.body, t.shell, t.faces[0], t.edges[4], fr.P(r, 0, 1), fr.V(0, 1, 0), fr.V(-1, 0, 0));
    ASSERT_NE(run.rib, nullptr);
    EXPECT_NEAR(run.rib->GetRadius(), r, 1e-9 * r);
    EXPECT_NEAR(TrackLength(run.rib), 2.0 * KROPI * r, 1e-4 * 2.0 * KROPI * r);
    ExpectOnCircle(run.rib, fr.P(0, 0, 1), fr.z, r, 1e-4);
    delete run.rib;
  }
  {
    kro_test::Solid t = kro_test::BuildTorus(f, axis, R, m, 0);
    const double a = KROPI / 3.0, c = std::cos(a), sn = std::sin(a);
    CircularRun run = RunCircular(f, t.body, t.shell, t.faces[0], t.edges[0], fr.P((R + m) * c, (R + m) * sn, 0),
                                  fr.V(0, 0, 1), fr.V(-c, -sn, 0));
    ASSERT_NE(run.rib, nullptr);
    EXPECT_NEAR(run.rib->GetRadius(), m, 1e-9);
    EXPECT_NEAR(TrackLength(run.rib), 2.0 * KROPI * m, 1e-4 * 2.0 * KROPI * m);
    ExpectOnCircle(run.rib, fr.P(R * c, R * sn, 0), fr.V(-sn, c, 0), m, 1e-4);
    delete run.rib;
  }
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, CircularSection, ::testing::Values(false, true));

// ------------------------------------------------------------ stops

// A skin of two faces meeting along L, the generatrix (5, 0, z), 0 <= z <=
// 10: A on the cylinder of radius 5 about the z axis from angle 0 to 90
// degrees, B beside it on the side y < 0, its normal continuing A's across
// L. Vertices: 0 (5, 0, 0), 1 and 2 the bottom and top of A's far edge at
// (0, 5, z), 3 (5, 0, 10), 4 and 5 the bottom and top of B's far edge.
enum class Beside { SameRadius, OtherRadius, TangentCone, PlaneAtAnAngle };

struct TwoFaceSkin {
  KROBody* body = nullptr;
  KROShell* skin = nullptr;
  KROFace* a = nullptr;
  KROFace* b = nullptr;
  KROEdge* l = nullptr;      // A and B meet on it
  KROEdge* aFar = nullptr;   // A's edge at (0, 5, z)
  std::vector<KROVertex*> vertices;
};

TwoFaceSkin BuildTwoFaceSkin(KROGeoFactory* f, const Frame& fr, Beside kind) {
  const double R = 5.0, H = 10.0;
  TwoFaceSkin s;
  s.body = f->CreateBody();
  s.skin = s.body->CreateShell(3);
  s.body->AddDomain(s.skin);
  for (int i = 0; i < 6; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  KROSurface* sa = f->CreateCylinder(fr.Axis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)),
                                     R, 0.0, H, 0.0, KROPI / 2.0);
  // Each face's loop: its surface's corners and the vertices there, in the
  // sense in which the surface's normal sees the loop counter-clockwise.
  struct Patch {
    KROSurface* surface;
    KROSurParam corners[4];
    int ids[4];
  };
  const double qa = R * KROPI / 2.0;
  std::vector<Patch> patches = {
      {sa, {KROSurParam(0, 0), KROSurParam(qa, 0), KROSurParam(qa, H), KROSurParam(0, H)}, {0, 1, 2, 3}}};
  const double quarter = KROPI / 2.0;
  switch (kind) {
    case Beside::SameRadius:
    case Beside::OtherRadius: {
      // The same radius about the same axis, or the radius 3 about
      // (2, 0, z), tangent to A along L.
      const double r = kind == Beside::SameRadius ? R : 3.0;
      KROSurface* sb = f->CreateCylinder(
          fr.Axis(KROMathPoint(R - r, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)), r, 0.0, H, -quarter, 0.0);
      const double qb = r * quarter;
      patches.push_back(
          {sb, {KROSurParam(-qb, 0), KROSurParam(0, 0), KROSurParam(0, H), KROSurParam(-qb, H)}, {4, 0, 3, 5}});
      break;
    }
    case Beside::TangentCone: {
      // The cone of half-angle 20 degrees whose generatrix at angle 0 is
      // L: its axis leans by the half-angle from z towards -x, its radius
      // is 4 at the axis origin, the slant length along L is z.
      const double half = KROPI / 9.0, r0 = 4.0;
      const KROMathVector axis(-std::sin(half), 0, std::cos(half)), first(std::cos(half), 0, std::sin(half));
      const KROMathPoint origin = KROMathPoint(R, 0, 0) - first * r0;
      KROSurface* sb = f->CreateCone(fr.Axis(origin, first, axis), r0, KROPI / 2.0 - half, -quarter, 0.0, 0.0, H);
      const double qb = r0 * quarter;
      patches.push_back(
          {sb, {KROSurParam(-qb, 0), KROSurParam(0, 0), KROSurParam(0, H), KROSurParam(-qb, H)}, {4, 0, 3, 5}});
      break;
    }
    case Beside::PlaneAtAnAngle: {
      // The plane through L along (-sin 30, -cos 30, 0): 60 degrees off
      // A's tangent plane there; parameters along z, then along that
      // direction.
      const KROMathVector w(-0.5, -std::sqrt(3.0) / 2.0, 0);
      KROSurface* sb = f->CreatePlane(fr.P(R, 0, 0), fr.z, fr.V(w.GetX(), w.GetY(), w.GetZ()));
      patches.push_back(
          {sb, {KROSurParam(0, 0), KROSurParam(H, 0), KROSurParam(H, 3), KROSurParam(0, 3)}, {0, 3, 5, 4}});
      break;
    }
  }
  // Edges keyed by their vertices, each with the straight pcurve of every
  // face it bounds, from its first vertex to its second.
  struct Use {
    int face;
    int16_t side;
    KROPCurve* pcurve;
  };
  struct EdgeRow {
    int from, to;
    std::vector<Use> uses;
    KROEdge* edge = nullptr;
  };
  std::vector<EdgeRow> rows;
  for (size_t p = 0; p < patches.size(); ++p)
    for (int k = 0; k < 4; ++k) {
      const int a = patches[p].ids[k], b = patches[p].ids[(k + 1) % 4];
      EdgeRow* row = nullptr;
      for (EdgeRow& r : rows)
        if ((r.from == a && r.to == b) || (r.from == b && r.to == a)) row = &r;
      if (!row) {
        rows.push_back({a, b, {}});
        row = &rows.back();
      }
      const KROSurParam& pa = patches[p].corners[k];
      const KROSurParam& pb = patches[p].corners[(k + 1) % 4];
      const bool along = row->from == a;
      row->uses.push_back({static_cast<int>(p), static_cast<int16_t>(along ? 1 : -1),
                           along ? f->CreatePLine(pa, pb, patches[p].surface)
                                 : f->CreatePLine(pb, pa, patches[p].surface)});
    }
  std::vector<KROFace*> faces;
  std::vector<KROLoop*> loops;
  for (const Patch& p : patches) {
    faces.push_back(s.body->CreateFace());
    faces.back()->SetSurface(p.surface, 1);
    loops.push_back(s.body->CreateLoop(1));
    faces.back()->AddDomain(loops.back());
  }
  std::vector<kro_test::EdgeGeometry> geo;
  for (EdgeRow& r : rows) {
    r.edge = s.body->CreateEdge();
    std::vector<KROCurve*> curves;
    for (const Use& u : r.uses) curves.push_back(u.pcurve);
    geo.push_back(kro_test::MakeEdgeGeometry(f, curves));
    kro_test::BindEdge(r.edge, geo.back(), s.vertices[static_cast<size_t>(r.from)],
                       s.vertices[static_cast<size_t>(r.to)]);
  }
  for (size_t p = 0; p < patches.size(); ++p) {
    for (int k = 0; k < 4; ++k) {
      const int a = patches[p].ids[k], b = patches[p].ids[(k + 1) % 4];
      for (size_t e = 0; e < rows.size(); ++e) {
        if (!((rows[e].from == a && rows[e].to == b) || (rows[e].from == b && rows[e].to == a))) continue;
        for (const Use& u : rows[e].uses)
          if (u.face == static_cast<int>(p)) {
            faces[p]->AddBoundingCell(rows[e].edge, u.side, loops[p], nullptr);
            rows[e].edge->SetGeometryOnFace(faces[p], u.side, u.pcurve, geo[e].start, geo[e].end);
          }
      }
    }
    loops[p]->Done();
    s.skin->AddCell(faces[p], 1);
  }
  s.body->Completed(0, "CircularSectionSkin");
  s.a = faces[0];
  s.b = faces[1];
  for (EdgeRow& r : rows) {
    if ((r.from == 0 && r.to == 3) || (r.from == 3 && r.to == 0)) s.l = r.edge;
    if ((r.from == 1 && r.to == 2) || (r.from == 2 && r.to == 1)) s.aFar = r.edge;
  }
  return s;
}

struct StopCase {
  const char* name;
  Beside beside;
  bool stops;
};

class CircularStop : public ribbon_test::WithFactory<::testing::TestWithParam<std::tuple<StopCase, bool>>> {};

// Cut by z = 4 from (0, 5, 4) on A's far edge towards L: the quarter circle
// of radius 5 across A (5 pi / 2), on across B when B is cut along a
// circle of radius 5 too (to B's free far edge: 5 pi), else ending at
// (5, 0, 4) on L with B, L and that vertex recorded as the stop, which
// the untwisting reads back (GetNextSupports at the end vertex, and A and
// L as the ribbon's last support there).
TEST_P(CircularStop, WhereTheNextFaceIsNoCircleOfTheRadius) {
  const StopCase& c = std::get<0>(GetParam());
  const Frame fr = MakeFrame(std::get<1>(GetParam()));
  TwoFaceSkin s = BuildTwoFaceSkin(f, fr, c.beside);
  ASSERT_NE(s.l, nullptr);
  ASSERT_NE(s.aFar, nullptr);
  CircularRun run = RunCircular(f, s.body, s.skin, s.a, s.aFar, fr.P(0, 5, 4), fr.V(1, 0, 0), fr.V(0, -1, 0));
  ASSERT_NE(run.rib, nullptr);
  KROCircRib* rib = run.rib;
  EXPECT_NEAR(rib->GetRadius(), 5.0, 1e-9);
  const double quarter = 5.0 * KROPI / 2.0;
  EXPECT_NEAR(TrackLength(rib), c.stops ? quarter : 2.0 * quarter, 1e-4 * quarter) << c.name;
  ExpectOnCircle(rib, fr.P(0, 0, 4), fr.z, 5.0, 1e-4);
  KROTopRibNuplet* last = rib->GetEndNuplet(1);
  ASSERT_NE(last, nullptr);
  KROVertex* end = last->GetEndVertex(1, 1);
  ASSERT_NE(end, nullptr);
  KROListPtrKROEdge edges;
  KROListPtrKROFace faces;
  rib->GetNextSupports(end, edges, faces);
  if (!c.stops) {
    EXPECT_EQ(rib->GetStopFaces().Size(), 0);
    EXPECT_EQ(edges.Size(), 0);
    delete rib;
    return;
  }
  EXPECT_LE(end->GetPoint()->GetMathPoint().DistanceTo(fr.P(5, 0, 4)), f->GetResolution());
  ASSERT_EQ(rib->GetStopFaces().Size(), 1);
  EXPECT_EQ(rib->GetStopVertices()[1], end);
  ASSERT_EQ(edges.Size(), 1);
  ASSERT_EQ(faces.Size(), 1);
  // The ribbon rolls on the images of the skin's cells in its creation
  // body.
  const KROTopRibMacroTool* macro = run.maker->GetMacroTool();
  EXPECT_EQ(edges[1], macro->GetSupportImage(s.l));
  EXPECT_EQ(faces[1], macro->GetSupportImage(s.b));
  KROEdge* edge = nullptr;
  KROFace* face = nullptr;
  rib->GetLastSupport(1, edge, face);
  EXPECT_EQ(edge, macro->GetSupportImage(s.l));
  EXPECT_EQ(face, macro->GetSupportImage(s.a));
  // Another vertex has no stop.
  KROListPtrKROEdge none;
  KROListPtrKROFace noFaces;
  rib->GetNextSupports(run.start, none, noFaces);
  EXPECT_EQ(none.Size(), 0);
  delete rib;
}

const StopCase kStopCases[] = {
    {"SameRadius", Beside::SameRadius, false},
    {"OtherRadius", Beside::OtherRadius, true},
    {"TangentCone", Beside::TangentCone, true},
    {"PlaneAtAnAngle", Beside::PlaneAtAnAngle, true},
};

INSTANTIATE_TEST_SUITE_P(Beside, CircularStop,
                         ::testing::Combine(::testing::ValuesIn(kStopCases), ::testing::Values(false)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });
INSTANTIATE_TEST_SUITE_P(Turned, CircularStop,
                         ::testing::Combine(::testing::Values(kStopCases[0], kStopCases[2]), ::testing::Values(true)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });

// ------------------------------------------------------------ refusals

// The ribbon comes from the pool "KROCircRib". Support 2 (the plane) never
// rolls and records nothing; on support 1 a link cell that is no edge, or a
// candidate that is no face, raises 0x20008; so does GetLastSupport on a
// ribbon without nuplets. A ribbon made by the maker without forced
// circularity is no circular one.
TEST(CircularRibRefusals, OtherSupportsCellDimensionsAndEmptyRibbon) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid s = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0, 0);
    CircularRun run = RunCircular(f, s.body, s.shell, s.faces[2], s.edges[4], KROMathPoint(5, 0, 4),
                                  KROMathVector(0, 1, 0), KROMathVector(-1, 0, 0));
    ASSERT_NE(run.rib, nullptr);
    KROCircRib* rib = run.rib;
    // The ribbon came from its class's pool.
    EXPECT_STREQ(KROCircRib::cganew.name, "KROCircRib");
    EXPECT_EQ(KROCircRib::cganew.objectSize, sizeof(KROCircRib));
    EXPECT_EQ(KROCircRib::cganew.blockCount, 10);
    KROTopRibNuplet* n = rib->GetEndNuplet(1);
    ASSERT_NE(n, nullptr);
    int orientation = 7;
    const KROSupContact onEdge(s.vertices[0], s.edges[4], nullptr, s.faces[2], KROContactOnLink);
    EXPECT_EQ(rib->IsNextRolling(1, n, 2, onEdge, s.faces[3], 0, orientation), 0);
    EXPECT_EQ(orientation, 0);
    // On support 1 the same candidate is a face of radius 5: accepted, the
    // orientation kept across E5.
    EXPECT_EQ(rib->IsNextRolling(1, n, 1, onEdge, s.faces[3], 0, orientation), 1);
    EXPECT_EQ(orientation, 1);
    const KROSupContact onVertex(s.vertices[0], s.vertices[0], nullptr, s.faces[2], KROContactOnLink);
    EXPECT_EQ(Raised([&] { rib->IsNextRolling(1, n, 1, onVertex, s.faces[3], 0, orientation); }), 0x20008);
    EXPECT_EQ(Raised([&] { rib->IsNextRolling(1, n, 1, onEdge, s.edges[0], 0, orientation); }), 0x20008);
    // The bottom disc beside E1: no circle the plane cuts; refused and
    // recorded once however often it is asked.
    const KROSupContact onBottom(s.vertices[0], s.edges[0], nullptr, s.faces[2], KROContactOnLink);
    const int32_t before = rib->GetStopFaces().Size();
    EXPECT_EQ(rib->IsNextRolling(1, n, 1, onBottom, s.faces[1], 0, orientation), 0);
    EXPECT_EQ(rib->IsNextRolling(1, n, 1, onBottom, s.faces[1], 0, orientation), 0);
    EXPECT_EQ(rib->GetStopFaces().Size(), before + 1);
    delete rib;

    KRORlmMacroTool* tool = nullptr;
    KROCircRib empty(tool, KROMathDirection(0, 0, 1));
    EXPECT_EQ(empty.GetRadius(), 0.0);
    KROEdge* edge = nullptr;
    KROFace* face = nullptr;
    EXPECT_EQ(Raised([&] { empty.GetLastSupport(1, edge, face); }), 0x20008);
    EXPECT_EQ(edge, nullptr);

    KROBody* other = f->CreateBody();
    KROPlanarRibMaker plain(s.body, s.shell, 1, other, KROMathVector(0, 1, 0), 1);
    plain.SetSecondDirection(KROMathVector(-1, 0, 0));
    plain.SetInit(VertexAt(f, s.body, KROMathPoint(5, 0, 6)), s.faces[2], s.edges[4], 1);
    plain.Run(true);
    EXPECT_EQ(dynamic_cast<KROCircRib*>(plain.GetRib()), nullptr);
    delete plain.GetRib();
  }
  PLXCloseRootContainer(f);
}

// The plane 0.4 y + z = 10 cuts A from (0, 5, 8) to the corner (5, 0, 10)
// where L meets A's top edge: at that vertex the section has no link edge
// to read the next face's circle through, and the run raises 0x20008
// with nothing made (the factory's objects and the skin's cells as they
// were, no ribbon).
TEST(CircularRibRefusals, SectionThroughAVertexOfTheSkin) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    TwoFaceSkin s = BuildTwoFaceSkin(f, Frame(), Beside::SameRadius);
    KROBody* other = f->CreateBody();
    // The start vertex is used, as a vertex of a skin is (a ribbon takes a
    // vertex nothing uses over, and it goes with the ribbon).
    KROVertex* start = VertexAt(f, s.body, KROMathPoint(0, 5, 8));
    s.body->CreateEdge()->AddBoundingCell(start, 1);
    KROPlanarRibMaker maker(s.body, s.skin, 1, other, KROMathVector(1, 0, 0), 1);
    maker.SetSecondDirection(KROMathVector(0, 1, -0.4));
    maker.ForceCircularity();
    maker.SetInit(start, s.a, s.aFar, 1);
    const int objects = f->GetNbObjects();
    const std::vector<KRODomain*> domains = ribbon_test::Domains(other);
    KROListPtrKROCell cells;
    s.skin->GetAllCells(cells, 0);
    EXPECT_EQ(Raised([&] { maker.Run(true); }), 0x20008);
    EXPECT_EQ(maker.GetRib(), nullptr);
    EXPECT_EQ(f->GetNbObjects(), objects);
    EXPECT_EQ(ribbon_test::Domains(other), domains);
    KROListPtrKROCell after;
    s.skin->GetAllCells(after, 0);
    EXPECT_EQ(after.Size(), cells.Size());
  }
  PLXCloseRootContainer(f);
}

}  // namespace
