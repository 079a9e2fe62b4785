// The course of a pcurve between its edge's vertices (the checker's
// "TopObIntPCurveCourse"): spline pcurves that leave the edge's line in a
// narrow excursion or run back along it are refused; pcurves that follow
// the curve at another speed, or within the tolerance, pass; the pcurves of
// the primitives laid again as pcurves of their own (not held by the edge
// curves, so that the checker must prove their course) pass on long seams,
// poles and apexes.
#include "BrepFixture.h"

#include <cmath>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCrvLimits.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROLoop.h"
#include "KROSolidFixtures.h"

namespace {

class BrepCourseTest : public BrepTest {};

// A cubic spline pcurve on the plane z = 0 from (0, 0) to (len, 0), of n
// uniform spans, its poles at the Greville abscissae (x = len t exactly)
// but for the pole `bump`, lifted by `lift` (its excursion peaks at 2/3 of
// the lift over 4/n of the run).
KROPCurve* Excursion(KROGeoFactory* f, KROSurface* plane, double len, int n, int bump, double lift) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 0; i <= n; ++i) {
    knots.push_back(static_cast<double>(i) / n);
    mults.push_back(i == 0 || i == n ? 4 : 1);
  }
  std::vector<double> flat(4, 0.0);
  for (int i = 1; i < n; ++i) flat.push_back(static_cast<double>(i) / n);
  flat.insert(flat.end(), 4, 1.0);
  std::vector<KROMathPoint2D> poles;
  for (int i = 0; i < n + 3; ++i) {
    const double greville = (flat[i + 1] + flat[i + 2] + flat[i + 3]) / 3.0;
    poles.emplace_back(len * greville, i == bump ? lift : 0.0);
  }
  return f->CreatePNurbs(plane, KROKnotVector(3, 0, knots, mults), poles);
}

// A cubic Bezier-like spline through the given x of its poles, on y = 0.
KROPCurve* AlongX(KROGeoFactory* f, KROSurface* plane, const std::vector<double>& xs) {
  const int n = static_cast<int>(xs.size()) - 3;  // spans
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 0; i <= n; ++i) {
    knots.push_back(static_cast<double>(i) / n);
    mults.push_back(i == 0 || i == n ? 4 : 1);
  }
  std::vector<KROMathPoint2D> poles;
  for (double x : xs) poles.emplace_back(x, 0.0);
  return f->CreatePNurbs(plane, KROKnotVector(3, 0, knots, mults), poles);
}

// The rectangle [0, a] x [0, b] of the plane z = 0 as a skin left open to
// changes, edges from corner k to k + 1 counter-clockwise from the origin.
kro_test::Solid OpenRectangle(KROGeoFactory* f, double a, double b) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  KROLoop* loop = s.body->CreateLoop(1);
  s.faces[0]->AddDomain(loop);
  const double c[4][2] = {{0.0, 0.0}, {a, 0.0}, {a, b}, {0.0, b}};
  for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  for (int k = 0; k < 4; ++k) {
    KROPLine* pl = f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[(k + 1) % 4][0], c[(k + 1) % 4][1]), plane);
    s.edges.push_back(s.body->CreateEdge());
    kro_test::BindEdge(s.edges.back(), kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % 4]);
    s.faces[0]->AddBoundingCell(s.edges.back(), 1, loop, pl);
  }
  loop->Done();
  s.shell->AddCell(s.faces[0], 1);
  s.body->Completed(0, "KROTestRectangle");
  return s;
}

// The bottom edge of the rectangle [0, 10] x [0, 2] with its pcurve
// replaced (the edge curve keeps its line): the checker's answer.
TEST_F(BrepCourseTest, SplinePCurvesAlongTheBottomOfARectangle) {
  const double res = factory->GetResolution(0);
  const struct {
    const char* name;
    int expected;
    int spans, bump;
    double lift;                // of the excursion's pole
    std::vector<double> xs;     // else: poles along the line
  } rows[] = {
      // Between the points at a quarter and half way, narrow and low.
      {"narrow excursion of 5 resolutions", 15, 64, 21, 7.5 * res, {}},
      {"narrow excursion of a tenth", 15, 128, 45, 0.15, {}},
      {"excursion within the tolerance", 0, 64, 21, 0.45 * res, {}},
      {"no excursion", 0, 64, 21, 0.0, {}},
      {"slow then fast along the line", 0, 0, 0, 0.0, {0.0, 0.2, 0.5, 1.0, 4.0, 10.0}},
      {"back along the line and on again", 15, 0, 0, 0.0, {0.0, 9.0, 9.0, 1.0, 1.0, 10.0}},
  };
  for (const auto& row : rows) {
    kro_test::Solid s = OpenRectangle(factory, 10.0, 2.0);
    KROBodyChecker sound(s.body);
    ASSERT_EQ(sound.Run(), 0) << row.name << ": " << sound.GetMessage();
    KROSurface* plane = s.faces[0]->GetSurface();
    KROPCurve* pc = row.xs.empty() ? Excursion(factory, plane, 10.0, row.spans, row.bump, row.lift)
                                   : AlongX(factory, plane, row.xs);
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    s.edges[0]->GetPointsOnFace(s.faces[0], 1, &p1, &p2);
    s.edges[0]->SetGeometryOnFace(s.faces[0], 1, pc, p1, p2);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), row.expected) << row.name << ": " << checker.GetMessage();
    if (row.expected) {
      EXPECT_STREQ(checker.GetKey(), "TopObIntPCurveCourse") << row.name;
      EXPECT_EQ(checker.GetFaultyObject(), static_cast<KROGeometry*>(s.edges[0])) << row.name;
    }
  }
}

// Every straight pcurve of the body laid again as a pcurve of its own, from
// the point of the edge's start vertex to that of its end vertex: the edge
// curves no longer hold them.
void DetachStraightPCurves(KROGeoFactory* f, const kro_test::Solid& s) {
  for (KROFace* face : s.faces)
    for (KROEdge* e : s.edges)
      for (int16_t side : {int16_t(1), int16_t(-1)}) {
        KROCrvParam a, b;
        KROPCurve* pc = e->GetGeometryOnFace(face, side, nullptr, &a, &b);
        if (!pc || !pc->IsATypeOf(KROTypePLine)) continue;
        // A use of this side only (GetGeometryOnFace answers another
        // side's when this one has none).
        KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
        e->GetPointsOnFace(face, side, &p1, &p2);
        if (e->GetSideOnFace(face) != 2 && e->GetSideOnFace(face) != side) continue;
        KROPCurve* copy = f->CreatePLine(pc->EvalSurParam(a), pc->EvalSurParam(b), pc->GetSurface());
        e->SetGeometryOnFace(face, side, copy, p1, p2);
      }
}

TEST_F(BrepCourseTest, DetachedPCurvesOfSeamsPolesAndApexesPass) {
  KROMathVector x, y, z;
  KROMathPoint o;
  kro_test::TurnedTestFrame(x, y, z, o);
  const KROMathAxis turned(o, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
  struct Row {
    const char* name;
    kro_test::Solid solid;
  };
  std::vector<Row> rows;
  rows.push_back({"long seamed cylinder", kro_test::BuildSeamedCylinder(factory, o, o + 2000.0 * z, 0.3, 0)});
  rows.push_back({"cylinder of two halves", kro_test::BuildCylinder(factory, o, o + 40.0 * z, 7.0, 0)});
  rows.push_back({"sphere", kro_test::BuildSphere(factory, turned, 4.0, 0)});
  rows.push_back({"large sphere", kro_test::BuildSphere(factory, turned, 900.0, 0)});
  rows.push_back({"cone", kro_test::BuildCone(factory, o, o + 6.0 * z, 2.5, 0)});
  rows.push_back({"torus", kro_test::BuildTorus(factory, turned, 5.0, 1.5, 0)});
  for (Row& row : rows) {
    KROBodyChecker sound(row.solid.body);
    ASSERT_EQ(sound.Run(), 0) << row.name << ": " << sound.GetMessage();
    DetachStraightPCurves(factory, row.solid);
    KROBodyChecker checker(row.solid.body);
    EXPECT_EQ(checker.Run(), 0) << row.name << ": " << checker.GetMessage();
  }
}

// The rectangle [0, 10] x [0, 2] on the offset by 3 of a turned plane, each
// edge on an edge curve holding another that holds the 3D line (as a merge
// of edges lying along one another leaves them), its pcurve a line of the
// offset surface's parameters that the edge curves do not hold: the offset
// of a plane is a plane, so that the pcurve is straight and its course
// decided in closed form (no derivative bounds are known for offset
// surfaces, so that nothing else proves it).
TEST_F(BrepCourseTest, LinesOfAnOffsetPlaneAlongNestedEdgeCurves) {
  KROMathVector x, y, z;
  KROMathPoint o;
  kro_test::TurnedTestFrame(x, y, z, o);
  const double offset = 3.0;
  {
    kro_test::Solid s;
    s.body = factory->CreateBody();
    s.shell = s.body->CreateShell(3);
    s.body->AddDomain(s.shell);
    KROSurface* surface = factory->CreateOffsetSurface(factory->CreatePlane(o, x, y), offset);
    KROFace* face = s.body->CreateFace();
    face->SetSurface(surface, 1);
    s.faces.push_back(face);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    const double c[4][2] = {{0.0, 0.0}, {10.0, 0.0}, {10.0, 2.0}, {0.0, 2.0}};
    for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(factory, s.body));
    for (int k = 0; k < 4; ++k) {
      const int n = (k + 1) % 4;
      const KROSurParam a(c[k][0], c[k][1]), b(c[n][0], c[n][1]);
      KROLine* line = factory->CreateLine(surface->EvalPoint(a.GetU(), a.GetV()), surface->EvalPoint(b.GetU(), b.GetV()));
      KROCurve* held = factory->CreateEdgeCurve(line, 1);
      KROPLine* pl = factory->CreatePLine(a, b, surface);
      s.edges.push_back(s.body->CreateEdge());
      kro_test::BindEdge(s.edges.back(), kro_test::MakeEdgeGeometry(factory, {held}), s.vertices[k], s.vertices[n]);
      face->AddBoundingCell(s.edges.back(), 1, loop, pl);
    }
    loop->Done();
    s.shell->AddCell(face, 1);
    s.body->Completed(0, "KROTestOffsetRectangle");
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  }
}

}  // namespace
