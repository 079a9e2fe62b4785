// Body, surface and curve intersections against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROFace.h"
#include "KROIntersectionBodyBody.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathPlane.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurface.h"
#include "KROWireOperator.h"

namespace {
using namespace kro_fixtures;

// Length of a curve between two parameters by Gauss-Legendre on halving
// spans until two successive totals agree.
double Length(const KROCurve* c, double a, double b) {
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};
  double previous = -1;
  for (int n = 1; n <= 4096; n *= 2) {
    double total = 0;
    const double h = (b - a) / n;
    for (int i = 0; i < n; ++i) {
      const double m = a + (i + 0.5) * h;
      for (int k = 0; k < 5; ++k) {
        KROMathPoint p;
        KROMathVector d;
        c->Evaluate(m + 0.5 * h * x[k], &p, &d);
        total += 0.5 * std::fabs(h) * w[k] * std::sqrt(d * d);
      }
    }
    if (std::fabs(total - previous) < 1e-12 * (1 + total)) return total;
    previous = total;
  }
  return previous;
}

TEST(IntersectionSurfaceBody, PlaneThroughSphereIsACircle) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* sphere = MakeSphere(f, KROMathPoint(0, 0, 0), 5);
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetLimits(KROSurLimits(-10, 10, -10, 10));
  KROIntersectionSurfaceBody op(f, plane, sphere);
  ASSERT_GT(op.GetNumberOfCurves(), 0);
  double total = 0;
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROCell *c1 = nullptr, *c2 = nullptr;
    KROEdgeCurve* curve = op.GetCurve(c1, c2);
    EXPECT_EQ(c1, nullptr);  // cells of the temporary skin are not reported
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->GetDimension(), 2);
    KROCrvLimits limits;
    op.GetCurveLimits(limits);
    const double a = limits.GetLow().GetParam(), b = limits.GetHigh().GetParam();
    for (int k = 0; k <= 8; ++k) {
      KROMathPoint p;
      curve->Evaluate(a + (b - a) * k / 8.0, &p);
      EXPECT_NEAR(p.GetX() * p.GetX() + p.GetY() * p.GetY(), 16.0, 1e-6);
      EXPECT_NEAR(p.GetZ(), 3.0, 1e-7);
    }
    total += Length(curve, a, b);
  }
  EXPECT_NEAR(total, 8 * M_PI, 1e-6);
  // Every point of the circle reads back its parameters on the plane.
  ASSERT_GT(op.GetNumberOfPoints(), 0);
  op.BeginningPoint();
  while (op.NextPoint()) {
    KROCell *c1 = nullptr, *c2 = nullptr;
    KROMacroPoint* m = op.GetPoint(c1, c2);
    KROSurParam uv;
    KROCell* onBody = nullptr;
    op.GetSurParam(uv, onBody);
    EXPECT_EQ(onBody, c2);
    KROMathPoint p;
    plane->Evaluate(uv.GetU(), uv.GetV(), &p);
    EXPECT_LT(p.DistanceTo(m->GetMathPoint()), 1e-7);
  }
}

TEST(IntersectionCurveBody, LineThroughCuboid) {
  FactoryScope f;
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROLine* line = f.Get()->CreateLine(KROMathPoint(-20, 5, 5), KROMathPoint(20, 5, 5));
  KROIntersectionCurveBody op(f, line, box);
  EXPECT_EQ(op.GetNumberOfPointSolutions(), 2);
  std::vector<double> xs;
  op.BeginningPoint();
  while (op.NextPoint()) {
    KROCrvParam t(0.0);
    op.GetCrvParam(t);
    KROMathPoint p;
    line->Evaluate(t.GetParam(), &p);
    KROFace* face = op.GetCell();
    ASSERT_TRUE(face);
    KROMathBox fb;
    face->GetBoundingBox(fb);
    EXPECT_NEAR(fb.GetMin(0), p.GetX(), 1e-9);
    EXPECT_NEAR(fb.GetMax(0), p.GetX(), 1e-9);
    xs.push_back(p.GetX());
  }
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], 0, 1e-9);
  EXPECT_NEAR(xs[1], 10, 1e-9);
  // A line missing the body's box: nothing.
  KROLine* away = f.Get()->CreateLine(KROMathPoint(-20, 50, 5), KROMathPoint(20, 50, 5));
  op.SetCurve(away);
  EXPECT_EQ(op.GetNumberOfPointSolutions(), 0);
}

// Two boxes in general position overlapping in [5,10]^3: their boundaries
// meet along a closed hexagon of six segments of length 5.
TEST(IntersectionBodyBody, OverlappingBoxesMeetAlongAHexagon) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  KROIntersectionBodyBody op(f, a, b);
  EXPECT_EQ(op.GetNumberOfCurves(), 6);
  EXPECT_EQ(op.GetNumberOfPoints(), 6);
  double total = 0;
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROCell *c1 = nullptr, *c2 = nullptr;
    KROEdgeCurve* curve = op.GetCurve(c1, c2);
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(a->HoldsCell(c1));
    EXPECT_TRUE(b->HoldsCell(c2));
    KROCrvLimits l;
    op.GetCurveLimits(l);
    total += Length(curve, l.GetLow().GetParam(), l.GetHigh().GetParam());
  }
  EXPECT_NEAR(total, 30.0, 1e-9);
  op.BeginningPoint();
  while (op.NextPoint()) {
    KROCell *c1 = nullptr, *c2 = nullptr;
    KROMacroPoint* p = op.GetPoint(c1, c2);
    ASSERT_TRUE(p);
    ASSERT_TRUE(c1 && c2);
    // Each vertex is where an edge of one box pierces a face of the other.
    EXPECT_EQ(c1->GetDimension() + c2->GetDimension(), 3);
  }
}

TEST(IntersectionBodyBody, DisjointBoxesGiveNothing) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(6, 6, 6));
  KROIntersectionBodyBody op(f, a, b);
  EXPECT_EQ(op.GetNumberOfPoints(), 0);
  EXPECT_EQ(op.GetNumberOfCurves(), 0);
  KROBody* r = op.GetBody();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetNbDomains(), 0);
}

}  // namespace

namespace {

// Two wire edges overlapping along [5, 10] on the x axis: their common edge.
TEST(IntersectionBodyBody, OverlappingWireEdgesShareTheirCommonEdge) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* b = MakePolyline(f, {KROMathPoint(5, 0, 0), KROMathPoint(15, 0, 0)});
  KROIntersectionBodyBody op(f, a, b);
  ASSERT_EQ(op.GetNumberOfCurves(), 1);
  op.BeginningCurve();
  ASSERT_TRUE(op.NextCurve());
  KROCell *c1 = nullptr, *c2 = nullptr;
  KROEdgeCurve* curve = op.GetCurve(c1, c2);
  EXPECT_TRUE(a->HoldsCell(c1));
  EXPECT_TRUE(b->HoldsCell(c2));
  KROCrvLimits l;
  op.GetCurveLimits(l);
  KROMathPoint p, q;
  curve->Evaluate(l.GetLow().GetParam(), &p);
  curve->Evaluate(l.GetHigh().GetParam(), &q);
  EXPECT_NEAR(p.DistanceTo(q), 5.0, 1e-9);
  EXPECT_NEAR(std::min(p.GetX(), q.GetX()), 5.0, 1e-9);
  EXPECT_NEAR(std::max(p.GetX(), q.GetX()), 10.0, 1e-9);
}

// An elliptic arc of the cylinder x^2 + y^2 = 9 cut by the plane
// 0.4228 y + z = 2, ending on the cylinder's line x = 3, y = 0, stays within
// the resolution of the line for resolution / sin(67 degrees) past their
// crossing: one crossing, not a common stretch. Taken as a short overlap,
// its ends were two vertices 1.1 resolutions apart.
TEST(IntersectionBodyBody, ArcEndingOnALineMeetsItOnce) {
  FactoryScope f;
  CapturedStreams quiet;
  const double t = std::tan(0.4), r = 3;
  const KROMathPoint at(r, 0, 2);
  for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "arc ending at the line" : "arc starting at the line");
    KROBody* a = MakePolyline(f, {KROMathPoint(r, 0, -5), KROMathPoint(r, 0, 5)});
    const KROMathVector x(1, 0, 0), y = KROMathVector(0, 1, -t) * (1 / std::sqrt(1 + t * t));
    KROEllipse* arc = f.Get()->CreateEllipse(r, r * std::sqrt(1 + t * t), KROMathPlane(KROMathPoint(0, 0, 2), x, y),
                                             before ? -1.0 : 0.0, before ? 0.0 : 1.0);
    KROWireOperator wire(f, arc);
    wire.Run();
    KROBody* b = wire.GetResult();
    ASSERT_TRUE(b);
    KROIntersectionBodyBody op(f, a, b);
    EXPECT_EQ(op.GetNumberOfCurves(), 0);
    ASSERT_EQ(op.GetNumberOfPoints(), 1);
    op.BeginningPoint();
    ASSERT_TRUE(op.NextPoint());
    KROCell *c1 = nullptr, *c2 = nullptr;
    EXPECT_LE(op.GetPoint(c1, c2)->GetMathPoint().DistanceTo(at), 1e-12);
  }
}

// A result body handed out keeps its cells when the operator goes; one not
// handed out leaves the factory with its cells.
TEST(IntersectionBodyBody, HandedOutBodyOutlivesTheOperator) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  KROBody* kept = nullptr;
  {
    KROIntersectionBodyBody op(f, a, b);
    kept = op.GetBody();
  }
  ASSERT_TRUE(f.Get()->IsValidObject(kept));
  KROListPtrKROCell cells;
  kept->GetAllCells(cells, -1);
  EXPECT_EQ(cells.Size(), 12);
  for (int i = 1; i <= cells.Size(); ++i) EXPECT_TRUE(f.Get()->IsValidObject(cells[i]));
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  {
    KROIntersectionBodyBody op(f, a, b);
    EXPECT_EQ(op.GetNumberOfCurves(), 6);
  }
  f.Get()->ReclaimRemoved();
  KROGeometryVector after;
  f.Get()->GetObjects(after);
  // Only geometry the run made may stay (curves and points used by nothing
  // are the factory's); no body and no cell does.
  int cellsLeft = 0;
  for (KROGeometry* g : after) {
    if (std::find(before.begin(), before.end(), g) != before.end()) continue;
    if (dynamic_cast<KROCell*>(g) || dynamic_cast<KROBody*>(g)) ++cellsLeft;
  }
  EXPECT_EQ(cellsLeft, 0);
}

TEST(IntersectionBodyBody, BadOperandsRaiseInputErrors) {
  FactoryScope f;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROBody* removed = f.Get()->CreateBody();
  f.Get()->Remove(removed, 0);
  FactoryScope other;
  KROBody* foreign = MakeBox(other, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  const struct {
    KROBody* body;
    const char* key;
  } cases[] = {{removed, "GeoObInRemoved"}, {foreign, "GeoObInForeign"}};
  for (const auto& c : cases) {
    const CaughtError e = CatchError([&] { KROIntersectionBodyBody op(f, a, c.body); });
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(e.key, c.key);
  }
  // A missing body gives an empty result.
  KROIntersectionBodyBody op(f, a, nullptr);
  EXPECT_EQ(op.GetNumberOfPoints(), 0);
  EXPECT_EQ(op.GetNumberOfCurves(), 0);
}

}  // namespace

namespace {

double TotalCurveLength(KROIntersectionBodyBody& op) {
  double total = 0;
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROCell *a = nullptr, *b = nullptr;
    KROEdgeCurve* c = op.GetCurve(a, b);
    KROCrvLimits l;
    op.GetCurveLimits(l);
    total += Length(c, l.GetLow().GetParam(), l.GetHigh().GetParam());
  }
  return total;
}

// Curved bodies in general position: a cylinder of radius 2 through the box
// meets its top and bottom faces in two circles; a sphere of radius 3
// centred on a face meets that face in one circle (its meridians cross the
// face at the poles, which must not leave a trace of their own).
TEST(IntersectionBodyBody, CurvedBodiesAgainstABox) {
  const struct {
    const char* name;
    double length;
  } cases[] = {{"cylinder", 8 * M_PI}, {"sphere", 6 * M_PI}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    CapturedStreams quiet;
    KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* other = std::string(c.name) == "cylinder"
                         ? MakeCylinder(f, KROMathPoint(5, 5, -5), KROMathPoint(5, 5, 15), 2)
                         : MakeSphere(f, KROMathPoint(10, 5, 5), 3);
    KROIntersectionBodyBody op(f, box, other);
    EXPECT_NEAR(TotalCurveLength(op), c.length, 1e-6);
    EXPECT_EQ(op.GetNumberOfPoints(), op.GetNumberOfCurves());  // closed chains of arcs
  }
}

}  // namespace
