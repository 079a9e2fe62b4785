// Curve/curve and curve/surface intersections: points against closed forms,
// overlaps as curve solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionCrvCrv.h"
#include "KROIntersectionCrvSur.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathVector.h"
#include "KROMathPlane.h"
#include "KRONurbsSurface.h"
#include "KRONurbsCurve.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSphere.h"
#include "KROSurParam.h"

namespace {

const double kPi = 3.14159265358979323846;

class CurveInter : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  std::vector<std::pair<double, double>> Params(KROIntersectionCrvCrv* op) {
    std::vector<std::pair<double, double>> out;
    op->BeginningPoint();
    while (op->NextPoint()) {
      KROCrvParam a, b;
      op->GetParams(a, b);
      out.push_back({a.GetParam(), b.GetParam()});
    }
    return out;
  }
  // A degree-1 spline through the n + 1 points corner(0..n).
  KRONurbsCurve* Zigzag(int n, const std::function<KROMathPoint(int)>& corner) {
    std::vector<double> knots;
    std::vector<int> mult;
    std::vector<KROMathPoint> poles;
    for (int k = 0; k <= n; ++k) {
      knots.push_back(k);
      mult.push_back(k == 0 || k == n ? 2 : 1);
      poles.push_back(corner(k));
    }
    return f->CreateNurbsCurve(KROKnotVector(1, 0, knots, mult), poles);
  }
  static KROCrvLimits Lim(const KROCurve* c) {
    KROCrvLimits l;
    c->GetLimits(l);
    return l;
  }
  KROGeoFactory* f = nullptr;
};

}  // namespace

TEST_F(CurveInter, CurvesMeetingAtPoints) {
  KROLine* x = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* y = f->CreateLine(KROMathPoint(5, -5, 0), KROMathPoint(5, 5, 0));
  KROLine* skew = f->CreateLine(KROMathPoint(5, -5, 3), KROMathPoint(5, 5, 3));
  KROLine* chord = f->CreateLine(KROMathPoint(-10, 3, 0), KROMathPoint(10, 3, 0));
  KROLine* tangent = f->CreateLine(KROMathPoint(-10, 5, 0), KROMathPoint(10, 5, 0));
  KROCircle* circle = f->CreateCircle(5.0, KROMathPlane(), 0.0, 2.0 * kPi);
  // Apart: a line over x, a line beside the circle by twice the
  // resolution, a circle beside it.
  KROLine* over = f->CreateLine(KROMathPoint(0, 0, 5), KROMathPoint(10, 0, 5));
  KROLine* beside = f->CreateLine(KROMathPoint(-10, 5.002, 0), KROMathPoint(10, 5.002, 0));
  KROCircle* far = f->CreateCircle(KROMathAxis(KROMathPoint(20, 0, 0)), 5.0, 0.0, 2.0 * kPi);
  // Crossing the circle at (4, +-3, 0).
  KROCircle* crossing = f->CreateCircle(KROMathAxis(KROMathPoint(8, 0, 0)), 5.0, 0.0, 2.0 * kPi);
  struct Case {
    KROCurve* a;
    KROCurve* b;
    std::vector<KROMathPoint> expected;
  } cases[] = {
      {x, y, {{5, 0, 0}}},
      {x, skew, {}},
      {chord, circle, {{-4, 3, 0}, {4, 3, 0}}},  // in the order of the line's parameter
      {tangent, circle, {{0, 5, 0}}},
      {x, over, {}},
      {beside, circle, {}},
      {circle, far, {}},
      {circle, crossing, {{4, 3, 0}, {4, -3, 0}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, c.a, Lim(c.a), c.b, Lim(c.b), 0));
    ASSERT_EQ(op->GetNumberOfPoints(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(op->HasCurveSolutions(), 0);
    size_t i = 0;
    op->BeginningPoint();
    while (op->NextPoint()) {
      KROCrvParam pa, pb;
      op->GetParams(pa, pb);
      double tol = c.b == circle && c.a == tangent ? 1.0e-6 : 1.0e-9;  // a tangent touch is found less sharply
      EXPECT_LT(c.a->EvalPoint(pa).DistanceTo(c.expected[i]), tol);
      EXPECT_LT(c.b->EvalPoint(pb).DistanceTo(c.expected[i]), tol);
      ++i;
    }
  }
}

TEST_F(CurveInter, OverlapsAreCurveSolutions) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(14, 0, 0), KROMathPoint(4, 0, 0));
  std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, a, Lim(a), b, Lim(b), 0));
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  // The two ends of the overlap are points.
  auto p = Params(op.get());
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].first, 4.0, 1.0e-12);
  EXPECT_NEAR(p[1].first, 10.0, 1.0e-12);
  ASSERT_TRUE(op->NextCurve());
  KROCrvLimits la, lb;
  int16_t o = 0;
  op->GetCurveLimits(la, lb, o);
  EXPECT_NEAR(la.GetLowValue(), 4.0, 1.0e-12);
  EXPECT_NEAR(la.GetHighValue(), 10.0, 1.0e-12);
  EXPECT_NEAR(lb.GetLowValue(), 4.0, 1.0e-12);
  EXPECT_NEAR(lb.GetHighValue(), 10.0, 1.0e-12);
  EXPECT_EQ(o, -1);
  KROEdgeCurve* e = op->GetEdgeCurve();
  ASSERT_TRUE(e);
  EXPECT_EQ(op->GetEdgeCurve(), e);
  EXPECT_THROW(CreateIntersection(f, a, KROCrvLimits(), b, Lim(b), 0), KROErrorThrow);
  EXPECT_EQ(e->GetOrientation(b), -1);
  EXPECT_LT(e->GetMaxGap(), 1.0e-9);

  // A spline copy of a quarter circle on the whole circle, crossed by a line.
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  std::vector<KROMathPoint> poles = {{5, 0, 0}, {5, 5, 0}, {0, 5, 0}};
  std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
  KRONurbsCurve* arc = f->CreateNurbsCurve(k, poles, &w);
  KROCircle* circle = f->CreateCircle(5.0, KROMathPlane(), 0.0, 2.0 * kPi);
  std::unique_ptr<KROIntersectionCrvCrv> op2(CreateIntersection(f, arc, Lim(arc), circle, Lim(circle), 0));
  ASSERT_EQ(op2->GetNumberOfCurves(), 1);
  op2->NextCurve();
  op2->GetCurveLimits(la, lb, o);
  EXPECT_NEAR(la.GetLowValue(), 0.0, 1.0e-9);
  EXPECT_NEAR(la.GetHighValue(), 1.0, 1.0e-9);
  EXPECT_NEAR(lb.GetHighValue(), 2.5 * kPi, 1.0e-9);
  EXPECT_EQ(o, 1);
  KROEdgeCurve* e2 = op2->GetEdgeCurve();
  EXPECT_LT(e2->GetMaxGap(), 1.0e-4);  // a tenth of the resolution
}

TEST_F(CurveInter, CurveAgainstSurfacePoints) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 3.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROLine* line = f->CreateLine(KROMathPoint(-10, 3, 0), KROMathPoint(10, 3, 0));
  KROMathAxis yz(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                 KROMathDirection(1, 0, 0));
  KROCircle* circle = f->CreateCircle(yz, 5.0, 0.0, 2.0 * kPi);  // in x = 0
  // Lines and circles against planes and spheres, and a meridian of the
  // sphere (a pcurve) against a plane: the crossings and the touches.
  KROPlane* z3 = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
  KROPlane* z5 = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  KROPlane* x2 = f->CreatePlane(KROMathPoint(2, 0, 0), KROMathVector(1, 0, 0));
  KROSphere* offCentre = f->CreateSphere(KROMathPoint(0, 3, 0), 4.0);
  KROPLine* meridian = f->CreatePLine(KROSurParam(0, -2.5 * kPi), KROSurParam(0, 2.5 * kPi), sphere);
  struct Case {
    const char* name;
    KROCurve* c;
    KROSurface* s;
    std::vector<KROMathPoint> expected;
  } cases[] = {
      {"line through the sphere", line, sphere, {{-4, 3, 0}, {4, 3, 0}}},
      {"circle across the cylinder", circle, cyl, {{0, 3, 4}, {0, -3, 4}, {0, -3, -4}, {0, 3, -4}}},
      {"line touching the cylinder", line, cyl, {{0, 3, 0}}},
      {"line through a plane", line, x2, {{2, 3, 0}}},
      {"circle through a plane", circle, z3, {{0, 4, 3}, {0, -4, 3}}},
      {"circle touching a plane", circle, z5, {{0, 0, 5}}},
      {"circle through a sphere", circle, offCentre, {{0, 3, 4}, {0, 3, -4}}},
      {"meridian through a plane", meridian, z3, {{4, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, c.c, c.s, 0));
    EXPECT_EQ(op->IsConfused(), 0);
    ASSERT_EQ(op->GetNumberOfPoints(), static_cast<int>(c.expected.size()));
    size_t i = 0;
    double last = -1.0e300;
    while (op->NextPoint()) {
      KROCrvParam t;
      KROSurParam uv;
      op->GetCrvParam(t);
      op->GetSurParam(uv);
      EXPECT_GT(t.GetParam(), last);
      last = t.GetParam();
      EXPECT_LT(c.c->EvalPoint(t).DistanceTo(c.expected[i]), 1.0e-9);
      EXPECT_LT(c.s->EvalPoint(uv).DistanceTo(c.expected[i]), 1.0e-9);
      ++i;
    }
  }
  // Reused with another surface.
  std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, line, sphere, 0));
  EXPECT_EQ(op->GetNumberOfPoints(), 2);
  op->SetSurface(cyl);
  EXPECT_EQ(op->GetNumberOfPoints(), 1);
  // Points handed out as factory points.
  op->BeginningPoint();
  ASSERT_TRUE(op->NextPoint());
  KROPoint* pc = op->GetPointOnCurve();
  KROPoint* ps = op->GetPointOnSurface();
  EXPECT_EQ(op->GetPointOnCurve(), pc);
  EXPECT_LT(pc->GetMathPoint().DistanceTo(ps->GetMathPoint()), 1.0e-6);
}

TEST_F(CurveInter, LineLyingInAPlaneIsAnOverlapNotPoints) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROLine* inPlane = f->CreateLine(KROMathPoint(-3, 1, 0), KROMathPoint(3, 1, 0));
  std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, inPlane, plane, 1));
  op->HoldDomain(KROSurLimits(-10.0, 1.0, -10.0, 10.0));
  op->Run();
  EXPECT_EQ(op->IsConfused(), 1);
  EXPECT_EQ(op->GetNumberOfPoints(), 0);
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  ASSERT_TRUE(op->NextCurve());
  KROCrvLimits l;
  op->GetCurveLimits(l);
  EXPECT_NEAR(l.GetLowValue(), 0.0, 1.0e-9);
  EXPECT_NEAR(l.GetHighValue(), 4.0, 1.0e-9);  // cut by the box at x = 1
  KROEdgeCurve* e = op->GetEdgeCurve();
  ASSERT_EQ(e->GetNbCurves(), 2);
  KROPCurve* pc = e->GetPCurveOn(plane);
  ASSERT_TRUE(pc);
  KROCrvLimits el;
  e->GetLimits(el);
  for (double w : {0.0, 0.3, 1.0}) {
    KROCrvParam t(el.GetLowValue() + w * (el.GetHighValue() - el.GetLowValue()), e);
    KROMathPoint p = e->EvalPoint(t), q;
    e->EvaluateCurve(pc, t, &q);
    EXPECT_LT(p.DistanceTo(q), 1.0e-9);
    EXPECT_NEAR(p.GetY(), 1.0, 1.0e-12);
  }
  // Null input.
  EXPECT_THROW(CreateIntersection(f, inPlane, static_cast<KROSurface*>(nullptr), 0), KROErrorThrow);
}

// A degree-1 zigzag crossing a line n times (crossings 0.1 apart): every
// crossing is found, whichever curve comes first, each at its true point.
TEST_F(CurveInter, ZigzagCrossingsAllFoundInBothOrders) {
  for (int n : {20, 100, 600}) {
    KRONurbsCurve* zig = Zigzag(n, [](int k) { return KROMathPoint(0.1 * k, k % 2 ? 1.0 : -1.0, 0.0); });
    KROLine* line = f->CreateLine(KROMathPoint(-1, 0, 0), KROMathPoint(0.1 * n + 1, 0, 0));
    for (int order = 0; order < 2; ++order) {
      KROCurve* a = order ? static_cast<KROCurve*>(zig) : line;
      KROCurve* b = order ? static_cast<KROCurve*>(line) : zig;
      std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, a, Lim(a), b, Lim(b), 0));
      auto p = Params(op.get());
      ASSERT_EQ(p.size(), static_cast<size_t>(n)) << "n " << n << " order " << order;
      for (size_t k = 0; k < p.size(); ++k) {
        KROMathPoint truth(0.1 * k + 0.05, 0.0, 0.0);
        EXPECT_LT(a->EvalPoint(p[k].first).DistanceTo(truth), 1.0e-3);
        EXPECT_LT(b->EvalPoint(p[k].second).DistanceTo(truth), 1.0e-3);
      }
    }
  }
}

// A spline copy of a whole circle coincides with it; the same copy moved
// off the circle by twice the resolution neither coincides nor meets it.
TEST_F(CurveInter, SplineCopyOfACircleCoincidesOnlyWhenOnIt) {
  KROCircle* circle = f->CreateCircle(5.0, KROMathPlane(), 0.0, 2.0 * kPi);
  const double h = std::sqrt(0.5);
  for (double r : {5.0, 5.0 + 2.0e-3}) {
    KROKnotVector k(2, 0, {0.0, 1.0, 2.0, 3.0, 4.0}, {3, 2, 2, 2, 3});
    std::vector<KROMathPoint> poles = {{r, 0, 0},  {r, r, 0},   {0, r, 0},  {-r, r, 0}, {-r, 0, 0},
                                       {-r, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    std::vector<double> w = {1, h, 1, h, 1, h, 1, h, 1};
    KRONurbsCurve* copy = f->CreateNurbsCurve(k, poles, &w);
    std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, copy, Lim(copy), circle, Lim(circle), 0));
    if (r == 5.0) {
      ASSERT_EQ(op->GetNumberOfCurves(), 1);
      op->NextCurve();
      KROCrvLimits la, lb;
      int16_t o = 0;
      op->GetCurveLimits(la, lb, o);
      EXPECT_NEAR(la.GetLowValue(), 0.0, 1.0e-9);
      EXPECT_NEAR(la.GetHighValue(), 4.0, 1.0e-9);
      EXPECT_EQ(o, 1);
    } else {
      EXPECT_EQ(op->GetNumberOfCurves(), 0);
      EXPECT_EQ(op->GetNumberOfPoints(), 0);
    }
  }
}

// A zigzag crossing a plane and a spline copy of it 100 times (0.1 apart):
// every crossing is found, at its true point.
TEST_F(CurveInter, ZigzagThroughAPlaneAndItsSplineCopy) {
  const int n = 100;
  KRONurbsCurve* zig = Zigzag(n, [](int k) { return KROMathPoint(0.1 * k, 0.3, k % 2 ? 1.0 : -1.0); });
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROKnotVector k1(1, 0, {0.0, 1.0}, {2, 2});
  std::vector<KROMathPoint> corners = {{-1, -1, 0}, {-1, 2, 0}, {11, -1, 0}, {11, 2, 0}};
  KROSurface* copy = f->CreateNurbsSurface(k1, k1, corners);
  for (KROSurface* s : {static_cast<KROSurface*>(plane), copy}) {
    std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, zig, s, 0));
    if (s == plane) op->HoldDomain(KROSurLimits(-1.0, 11.0, -1.0, 2.0));
    op->Run();
    ASSERT_EQ(op->GetNumberOfPoints(), n);
    int k = 0;
    while (op->NextPoint()) {
      KROCrvParam t;
      KROSurParam uv;
      op->GetCrvParam(t);
      op->GetSurParam(uv);
      KROMathPoint truth(0.1 * k + 0.05, 0.3, 0.0);
      EXPECT_LT(zig->EvalPoint(t).DistanceTo(truth), 1.0e-3);
      EXPECT_LT(s->EvalPoint(uv).DistanceTo(truth), 1.0e-3);
      ++k;
    }
  }
}

// Numbers that are not finite and degenerate splines are refused before
// any work, with the factory left as it was.
TEST_F(CurveInter, BadInputIsRefusedAndChangesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  KRONurbsCurve* point = nullptr;  // a spline whose poles all coincide, when the factory takes it
  try {
    point = f->CreateNurbsCurve(k, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  } catch (const KROErrorThrow&) {
  }
  const int before = f->GetNbObjects();
  auto refused = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const KROErrorThrow& e) {
      return e.Get() && e.Get()->IsAKindOf(KROGeoOpInError::MetaObject());
    }
    return false;
  };
  EXPECT_TRUE(refused([&] { delete CreateIntersection(f, line, KROCrvLimits(0.0, nan), line, KROCrvLimits(0, 1), 0); }));
  EXPECT_TRUE(refused([&] { delete CreateIntersection(f, line, KROCrvLimits(0, 1), line, KROCrvLimits(-inf, 1), 0); }));
  EXPECT_TRUE(refused([&] {
    std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, line, plane, 1));
    op->HoldDomain(KROSurLimits(0.0, inf, 0.0, 1.0));
  }));
  if (point) {
    EXPECT_TRUE(refused([&] { delete CreateIntersection(f, point, KROCrvLimits(0, 1), line, KROCrvLimits(0, 1), 0); }));
    EXPECT_TRUE(refused([&] { delete CreateIntersection(f, point, plane, 0); }));
  }
  EXPECT_EQ(f->GetNbObjects(), before);
  // Two successive poles at one place, and a knot span of no length (when
  // the factory takes them).
  struct Spline {
    const char* what;
    KROKnotVector knots;
    std::vector<KROMathPoint> poles;
  } splines[] = {
      {"repeated pole", KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), {{0, 1, 0}, {3, 2, 0}, {3, 2, 0}, {6, 1, 0}}},
      {"empty span",
       KROKnotVector(2, 0, {0.0, 0.5, 0.5 + 1.0e-14, 1.0}, {3, 1, 1, 3}),
       {{0, 1, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {6, 1, 0}}},
  };
  for (const Spline& sp : splines) {
    SCOPED_TRACE(sp.what);
    KRONurbsCurve* c = nullptr;
    try {
      c = f->CreateNurbsCurve(sp.knots, sp.poles);
    } catch (const KROErrorThrow&) {
    }
    if (!c) continue;
    const int count = f->GetNbObjects();
    EXPECT_TRUE(refused([&] { delete CreateIntersection(f, c, KROCrvLimits(0, 1), line, KROCrvLimits(0, 1), 0); }));
    EXPECT_TRUE(refused([&] { delete CreateIntersection(f, c, plane, 0); }));
    EXPECT_EQ(f->GetNbObjects(), count);
  }
  // A surface whose two first rows of poles coincide is refused; one whose
  // first row collapses to a point (a pole of the surface) is taken.
  const KROKnotVector k2(2, 0, {0.0, 1.0}, {3, 3});
  for (bool strip : {true, false}) {
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int row = strip && i == 1 ? 0 : i;
        poles.emplace_back(row == 0 && !strip ? 0.0 : 2.0 * row, 2.0 * j * (row == 0 && !strip ? 0 : 1), 1.0);
      }
    KRONurbsSurface* sf = f->CreateNurbsSurface(k2, k2, poles);
    EXPECT_EQ(refused([&] { delete CreateIntersection(f, line, sf, 0); }), strip);
  }
}

// A quadratic that runs out and turns back (its control polygon reverses
// along x): its tangents sweep half a turn. The line x = 3 crosses it twice,
// where 20 t (1 - t) = 3, in both argument orders.
TEST_F(CurveInter, LineCrossesACurveThatTurnsBackTwice) {
  KRONurbsCurve* turn = f->CreateNurbsCurve(KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}),
                                            {KROMathPoint(0, 0, 0), KROMathPoint(10, 1, 0), KROMathPoint(0, 2, 0)});
  KROLine* line = f->CreateLine(KROMathPoint(3, -1, 0), KROMathPoint(3, 3, 0));
  const double r = std::sqrt(1.0 - 0.6);
  const KROMathPoint expected[2] = {{3, 1.0 - r, 0}, {3, 1.0 + r, 0}};
  for (int order = 0; order < 2; ++order) {
    KROCurve* a = order ? static_cast<KROCurve*>(line) : turn;
    KROCurve* b = order ? static_cast<KROCurve*>(turn) : line;
    std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, a, Lim(a), b, Lim(b), 0));
    ASSERT_EQ(op->GetNumberOfPoints(), 2) << "order " << order;
    op->BeginningPoint();
    while (op->NextPoint()) {
      KROCrvParam pa, pb;
      op->GetParams(pa, pb);
      const KROMathPoint p = a->EvalPoint(pa);
      EXPECT_LT(std::min(p.DistanceTo(expected[0]), p.DistanceTo(expected[1])), 1.0e-9);
      EXPECT_LT(b->EvalPoint(pb).DistanceTo(p), 1.0e-9);
    }
  }
}

// A frame turned and moved off the origin, for surfaces whose pole or apex
// the tests reach.
static KROMathAxis TurnedPoleFrame() {
  return KROMathAxis(KROMathPoint(0.4, -1.2, 2.5),
                     KROMathDirection(-0.039252301359862476, -0.96605382403445961, 0.25534146922572576),
                     KROMathDirection(0.20883231811794839, 0.2419642570192666, 0.94754544019513842),
                     KROMathDirection(-0.97716340483433917, 0.090516890100754172, 0.19224560556498926));
}

// A piece of a meridian of one sphere reaching a pole, lying on an equal
// sphere (another object): at the pole every u is the same point, and the
// pcurve on the second sphere must still be the meridian's line, its end at
// the pole on that line (a spline bent there to another u runs off the
// meridian near the pole by more than the resolution).
TEST_F(CurveInter, MeridianReachingAPoleLiesOnAnEqualSphereAlongItsLine) {
  const double r = 3.1241379032141299;
  const KROMathAxis turned = TurnedPoleFrame();
  const struct {
    const char* name;
    KROMathAxis frame;
    double u, from, pole;  // the meridian's u, its start's v as a share of the pole's, the pole's sign
  } cases[] = {
      {"closing meridian to the south pole, turned", turned, 0.0, 0.8444, -1.0},
      {"closing meridian to the north pole, turned", turned, 0.0, 0.2, 1.0},
      {"meridian to the south pole, turned", turned, 7.3, 0.0, -1.0},
      {"far closing meridian to the north pole", KROMathAxis(), 2.0 * kPi * r, 0.5, 1.0},
      {"meridian to the south pole", KROMathAxis(), 1.0, 0.95, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KROSphere* first = f->CreateSphere(c.frame, r);
    KROSphere* second = f->CreateSphere(c.frame, r);
    const double pole = c.pole * 0.5 * kPi * r;
    KROPLine* meridian = f->CreatePLine(KROSurParam(c.u, c.from * pole), KROSurParam(c.u, pole), first);
    std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, meridian, second, 1));
    op->Run();
    ASSERT_EQ(op->IsConfused(), 1);
    ASSERT_EQ(op->GetNumberOfCurves(), 1);
    ASSERT_TRUE(op->NextCurve());
    KROEdgeCurve* e = op->GetEdgeCurve();
    KROPCurve* pc = e->GetPCurveOn(second);
    ASSERT_TRUE(pc);
    EXPECT_TRUE(pc->IsATypeOf(KROTypePLine));
    KROCrvLimits l;
    pc->GetLimits(l);
    const double period = 2.0 * kPi * r;
    for (double w : {0.0, 0.5, 0.99, 0.999, 1.0}) {
      KROMathPoint2D uv;
      pc->EvaluateUV(l.GetLowValue() + w * (l.GetHighValue() - l.GetLowValue()), &uv);
      const double off = std::remainder(uv.GetX() - c.u, period);
      EXPECT_NEAR(off, 0.0, 1.0e-9) << w;
    }
  }
}

// A ruling of a cone running to the apex, lying on the same cone (another
// object), its end the apex itself: the pcurve is the ruling's line of
// constant u, to its end. At the apex every u is the same point and the
// projection there was refused ("GeoOpIntProjection").
TEST_F(CurveInter, RulingReachingTheApexLiesOnAnEqualConeAlongItsLine) {
  const double r = 3.0, h = 8.0, slant = std::hypot(r, h);
  const KROMathAxis turned = TurnedPoleFrame();
  const struct {
    const char* name;
    KROMathAxis frame;
    double u, from;  // the ruling's u, its start's share of the slant
  } cases[] = {
      {"ruling from the base", KROMathAxis(), 0.0, 0.0},
      {"ruling from half way, turned", turned, 1.3, 0.5},
      {"ruling three quarters round, turned", turned, 1.5 * kPi, 0.0},
      {"ruling from near the apex", KROMathAxis(), 4.0, 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Narrowing from radius r at the frame's origin to the apex h along its axis.
    const double angle = 0.5 * kPi + std::atan2(r, h);
    KROCone* first = f->CreateCone(c.frame, r, angle, 0.0, 2.0 * kPi, 0.0, slant);
    KROCone* second = f->CreateCone(c.frame, r, angle, 0.0, 2.0 * kPi, 0.0, slant);
    (void)first;
    const KROMathPoint apex = c.frame.GetOrigin() + KROMathVector(c.frame.GetThirdDirection()) * h;
    ASSERT_LT(first->EvalPoint(KROSurParam(c.u, slant)).DistanceTo(apex), 1.0e-12);
    KROLine* ruling = f->CreateLine(first->EvalPoint(KROSurParam(c.u, c.from * slant)), apex);
    std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, ruling, second, 1));
    op->Run();
    ASSERT_EQ(op->IsConfused(), 1);
    ASSERT_EQ(op->GetNumberOfCurves(), 1);
    ASSERT_TRUE(op->NextCurve());
    KROEdgeCurve* e = nullptr;
    ASSERT_NO_THROW(e = op->GetEdgeCurve());
    KROPCurve* pc = e->GetPCurveOn(second);
    ASSERT_TRUE(pc);
    KROCrvLimits l;
    pc->GetLimits(l);
    for (double w : {0.0, 0.5, 0.99, 1.0}) {
      KROMathPoint2D uv;
      pc->EvaluateUV(l.GetLowValue() + w * (l.GetHighValue() - l.GetLowValue()), &uv);
      EXPECT_NEAR(std::remainder(uv.GetX() - c.u, 2.0 * kPi), 0.0, 1.0e-9) << w;
      EXPECT_NEAR(uv.GetY(), (c.from + w * (1.0 - c.from)) * slant, 1.0e-9) << w;
    }
  }
}

// Curves crossing at a shallow angle keep within the resolution of each
// other over resolution / sin(angle) on each side of the crossing; the
// search may find several points along that stretch (Newton held to pieces
// ending there), all one contact, and answers the one where the curves
// meet: the closed-form crossing, in both argument orders, at 2 to 18
// degrees, in a turned frame. Circles of one radius whose centres lie d = 2 R sin(a / 2)
// apart cross at the angle a, at the middle of the centres moved by
// sqrt(R^2 - d^2 / 4) across; a line at R cos(a) from a circle's centre
// crosses it at a, R sin(a) along the line from the foot of the centre.
TEST_F(CurveInter, ShallowCrossingIsWhereTheCurvesMeet) {
  const double turn = 0.7, radius = 4.0;
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const auto turned = [&](const KROMathVector& v) {
    return v * std::cos(turn) + (k ^ v) * std::sin(turn) + k * ((k * v) * (1.0 - std::cos(turn)));
  };
  const KROMathPoint o(3, -2, 5);
  const KROMathVector e1 = turned(KROMathVector(1, 0, 0)), e2 = turned(KROMathVector(0, 1, 0)),
                      e3 = turned(KROMathVector(0, 0, 1));
  const auto axisAt = [&](const KROMathPoint& c) {
    return KROMathAxis(c, KROMathDirection(e1), KROMathDirection(e2), KROMathDirection(e3));
  };
  for (double degrees : {2.0, 5.0, 18.0}) {
    const double a = degrees * kPi / 180.0;
    const double d = 2.0 * radius * std::sin(0.5 * a);
    KROCircle* c1 = f->CreateCircle(axisAt(o), radius, 0.0, 2.0 * kPi);
    KROCircle* c2 = f->CreateCircle(axisAt(o + e1 * d), radius, 0.0, 2.0 * kPi);
    const double across = std::sqrt(radius * radius - 0.25 * d * d);
    KROLine* chord = f->CreateLine(o + e2 * (radius * std::cos(a)) - e1 * (2.0 * radius),
                                   o + e2 * (radius * std::cos(a)) + e1 * (2.0 * radius));
    // Quadratic splines of Bezier pieces 0.5 long along e1, x in [-10, 10]:
    // y = x^2 / 40 and the same plus tan(a) (x - m), crossing at x = m just
    // past the knot 0.5, where they lie 0.8 resolution apart: the pieces
    // ending at the knot keep within the resolution there.
    const double m = 0.5 + 0.8 * f->GetResolution() / std::tan(a);
    const auto parabola = [&](double slope) {
      const auto y = [&](double x) { return x * x / 40.0 + slope * (x - m); };
      const auto dy = [&](double x) { return x / 20.0 + slope; };
      const auto at = [&](double x, double h) { return o + e1 * x + e2 * h; };
      const int pieces = 40;
      std::vector<double> knots;
      std::vector<int> mult;
      std::vector<KROMathPoint> poles;
      for (int i = 0; i <= pieces; ++i) {
        const double x = -10.0 + 20.0 * i / pieces, w = 20.0 / pieces;
        knots.push_back(x);
        mult.push_back(i == 0 || i == pieces ? 3 : 2);
        poles.push_back(at(x, y(x)));
        if (i < pieces) poles.push_back(at(x + 0.5 * w, y(x) + 0.5 * w * dy(x)));
      }
      return f->CreateNurbsCurve(KROKnotVector(2, 0, knots, mult), poles);
    };
    KRONurbsCurve* s1 = parabola(0.0);
    KRONurbsCurve* s2 = parabola(std::tan(a));
    const KROMathPoint meet = o + e1 * m + e2 * (m * m / 40.0);
    const struct {
      KROCurve* a;
      KROCurve* b;
      std::vector<KROMathPoint> truth;
    } cases[] = {
        {s1, s2, {meet}},
        {c1, c2, {o + e1 * (0.5 * d) + e2 * across, o + e1 * (0.5 * d) - e2 * across}},
        {c1, chord,
         {o + e2 * (radius * std::cos(a)) + e1 * (radius * std::sin(a)),
          o + e2 * (radius * std::cos(a)) - e1 * (radius * std::sin(a))}},
    };
    for (const auto& c : cases)
      for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(::testing::Message() << degrees << " degrees, order " << order);
        KROCurve* first = order ? c.b : c.a;
        KROCurve* second = order ? c.a : c.b;
        std::unique_ptr<KROIntersectionCrvCrv> op(
            CreateIntersection(f, first, Lim(first), second, Lim(second), 0));
        const auto p = Params(op.get());
        ASSERT_EQ(p.size(), c.truth.size());
        for (const auto& ab : p) {
          const KROMathPoint q = first->EvalPoint(ab.first);
          double nearest = KROMathInfinite;
          for (const KROMathPoint& t : c.truth) nearest = std::min(nearest, q.DistanceTo(t));
          EXPECT_LT(nearest, 1.0e-9);
          EXPECT_LT(second->EvalPoint(ab.second).DistanceTo(q), 1.0e-9);
        }
      }
  }
}
