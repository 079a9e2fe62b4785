// Lines and planes are evaluated by the closed forms OCCT's own line and
// plane evaluate, called directly. Their answers must stay OCCT's, bit for
// bit: each case compares every point and first derivative with what the
// kernel's OCCT object answers through its own (virtual) evaluation, on
// fresh objects, on moved, scaled and mirrored copies, and after a move in
// place, in both orders of first use (the point first, the derivatives
// first).
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCylinder.h"
#include "KROGeomOCCT.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROPlane.h"
#include "KROTransfoManager.h"

namespace {

using AnalyticOcctTest = GeomTest;

void ExpectSame(const KROMathPoint& a, const gp_Pnt& b) {
  EXPECT_EQ(a.GetX(), b.X());
  EXPECT_EQ(a.GetY(), b.Y());
  EXPECT_EQ(a.GetZ(), b.Z());
}

void ExpectSame(const KROMathVector& a, const gp_Vec& b) {
  EXPECT_EQ(a.GetX(), b.X());
  EXPECT_EQ(a.GetY(), b.Y());
  EXPECT_EQ(a.GetZ(), b.Z());
}

// The curve's point and tangent at t against its OCCT curve's D0 and D1 at
// OCCT's parameter, the tangent scaled as the kernel scales derivatives.
void ExpectCurveAsOcct(const KROCurve* c, double t) {
  SCOPED_TRACE(t);
  Handle(Geom_Curve) occt;
  kro_platform::KROParamMap1D map;
  ASSERT_TRUE(kro_platform::KROGetOCCTCurve(c, occt, map));
  const double s = map.ToOCCT(t);
  gp_Pnt P0, P1;
  gp_Vec V;
  occt->D0(s, P0);
  occt->D1(s, P1, V);
  V /= 1.0 * map.a;
  KROMathPoint p, q, r;
  KROMathVector d, d1, d2;
  c->Evaluate(t, &p);
  ExpectSame(p, P0);
  c->Evaluate(t, &q, &d);
  ExpectSame(q, P1);
  ExpectSame(d, V);
  // With a second derivative the general path answers: the same point and
  // tangent.
  c->Evaluate(t, &r, &d1, &d2);
  ExpectSame(r, P1);
  ExpectSame(d1, V);
}

// The surface's point and first derivatives at (u, v) against its OCCT
// surface's D0 and D1 at OCCT's (U, V), mapped back as the kernel maps them.
void ExpectSurfaceAsOcct(const KROSurface* s, double u, double v) {
  SCOPED_TRACE(testing::Message() << "(" << u << ", " << v << ")");
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  ASSERT_TRUE(kro_platform::KROGetOCCTSurface(s, occt, map));
  double U, V;
  map.ToOCCT(u, v, U, V);
  gp_Pnt P0, P1;
  gp_Vec D1U, D1V;
  occt->D0(U, V, P0);
  occt->D1(U, V, P1, D1U, D1V);
  gp_Vec Su = map.exchange ? D1V : D1U, Sv = map.exchange ? D1U : D1V;
  Su /= map.mu.a;
  Sv /= map.mv.a;
  KROMathPoint p, q, r;
  KROMathVector su, sv, su2, sv2, suu, suv, svv;
  s->Evaluate(u, v, &p);
  ExpectSame(p, P0);
  s->Evaluate(u, v, &q, &su, &sv);
  ExpectSame(q, P1);
  ExpectSame(su, Su);
  ExpectSame(sv, Sv);
  // Only one of the derivatives asked for.
  s->Evaluate(u, v, nullptr, nullptr, &sv2);
  ExpectSame(sv2, Sv);
  s->Evaluate(u, v, &r, &su2, &sv2, &suu, &suv, &svv);
  ExpectSame(r, P1);
  ExpectSame(su2, Su);
  ExpectSame(sv2, Sv);
}

// OCCT's line as the factory always made it from two points: through the
// first, along the difference divided by its norm.
Handle(Geom_Curve) FactoryLine(const KROMathPoint& a, const KROMathPoint& b) {
  const KROMathVector v = b - a;
  const KROMathVector n = v / v.Norm();
  return new Geom_Line(gp_Pnt(a.GetX(), a.GetY(), a.GetZ()), gp_Dir(n.GetX(), n.GetY(), n.GetZ()));
}

void MoveInPlace(KROGeometry* g, const KROMathTransformation& t) {
  KROTransfoManager m(t, nullptr, 2);
  m.Add(g);
  m.Run();
  ASSERT_EQ(m.IsInPlace(), 1);
  ASSERT_EQ(m.GetImage(g), g);
}

const double kParams[] = {0.0, 1.0, -2.5, 1.0 / 3.0, std::sqrt(2.0), -KROPI, 123.456, -1.0e3 / 7.0};

// A line made as the factory made OCCT lines, and moved as OCCT moves its
// curves: copied, transformed, and its parameter change compensated in the
// map.
struct OcctLine {
  Handle(Geom_Curve) line;
  kro_platform::KROParamMap1D map;
  OcctLine Moved(const KROMathTransformation& t) const {
    const gp_Trsf T = kro_platform::ToOCCTTrsf(t);
    OcctLine out;
    out.line = Handle(Geom_Curve)::DownCast(line->Transformed(T));
    const double beta = line->TransformedParameter(0.0, T);
    const double alpha = line->TransformedParameter(1.0, T) - beta;
    out.map.a = map.a / alpha;
    out.map.b = map.b - map.a * beta / alpha;
    return out;
  }
};

// The kernel's line answers as the independent OCCT line: map, position,
// points and tangents.
void ExpectLineAsTruth(const KROLine* l, const OcctLine& truth) {
  Handle(Geom_Curve) occt;
  kro_platform::KROParamMap1D map;
  ASSERT_TRUE(kro_platform::KROGetOCCTCurve(l, occt, map));
  EXPECT_EQ(map.a, truth.map.a);
  EXPECT_EQ(map.b, truth.map.b);
  const gp_Ax1& a = Handle(Geom_Line)::DownCast(occt)->Position();
  const gp_Ax1& b = Handle(Geom_Line)::DownCast(truth.line)->Position();
  EXPECT_EQ(a.Location().X(), b.Location().X());
  EXPECT_EQ(a.Location().Y(), b.Location().Y());
  EXPECT_EQ(a.Location().Z(), b.Location().Z());
  EXPECT_EQ(a.Direction().X(), b.Direction().X());
  EXPECT_EQ(a.Direction().Y(), b.Direction().Y());
  EXPECT_EQ(a.Direction().Z(), b.Direction().Z());
  for (double t : kParams) {
    SCOPED_TRACE(t);
    const double s = truth.map.ToOCCT(t);
    gp_Pnt P;
    gp_Vec V;
    truth.line->D1(s, P, V);
    V /= 1.0 * truth.map.a;
    KROMathPoint p, q;
    KROMathVector d;
    l->Evaluate(t, &p);
    l->Evaluate(t, &q, &d);
    ExpectSame(p, P);
    ExpectSame(q, P);
    ExpectSame(d, V);
  }
}

}  // namespace

TEST_F(AnalyticOcctTest, LinesAnswerAsOcctsLineFreshMovedAndCopied) {
  const KROMathTransformation turn = KROMathTransformation::Rotation(KROMathPoint(1.0, -2.0, 0.5), KROMathVector(1.0, 2.0, 2.0), 0.7);
  const KROMathTransformation scaled =
      KROMathTransformation::Scaling(KROMathPoint(0.25, 3.0, -1.0), 2.5) * turn;
  const KROMathTransformation mirrored =
      KROMathTransformation::Mirror(KROMathPlane(KROMathPoint(0.0, 1.0, 0.0), KROMathVector(1.0, 1.0, 0.0)));
  KROCrvLimits limits(-3.0, 7.25, 1);
  struct Case {
    std::string name;
    KROLine* line;
  };
  std::vector<Case> cases = {
      {"two points", f->CreateLine(KROMathPoint(1, 2, 3), KROMathPoint(4, -2, 3.5))},
      {"origin and direction", f->CreateLine(KROMathPoint(-0.1, 0.2, 1e3 / 7.0), KROMathVector(0, 0, -3), &limits)},
      {"short and slanted", f->CreateLine(KROMathPoint(1e-3, 2e-3, 0), KROMathPoint(1e-3 + 3e-3, 2e-3 - 4e-3, 1e-3))},
  };
  const size_t fresh = cases.size();
  for (size_t i = 0; i < fresh; ++i) {
    const Case c = cases[i];
    // A copy is evaluated derivatives first, the next point first.
    cases.push_back({c.name + ", turned copy", static_cast<KROLine*>(KROTransformedCopy(c.line, turn))});
    cases.push_back({c.name + ", scaled copy", static_cast<KROLine*>(KROTransformedCopy(c.line, scaled))});
    cases.push_back({c.name + ", mirrored copy", static_cast<KROLine*>(KROTransformedCopy(c.line, mirrored))});
    cases.push_back({c.name + ", identity copy", static_cast<KROLine*>(KROTransformedCopy(c.line, KROMathTransformation::Identity()))});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.line, nullptr);
    if (i % 2) {
      KROMathPoint p;
      KROMathVector d;
      c.line->Evaluate(0.5, &p, &d);
    }
    for (double t : kParams) ExpectCurveAsOcct(c.line, t);
    // The direction read back is the OCCT line's, reversed where the map
    // runs against it.
    Handle(Geom_Curve) occt;
    kro_platform::KROParamMap1D map;
    ASSERT_TRUE(kro_platform::KROGetOCCTCurve(c.line, occt, map));
    const gp_Dir& dir = Handle(Geom_Line)::DownCast(occt)->Position().Direction();
    const double sign = map.a < 0.0 ? -1.0 : 1.0;
    const KROMathDirection got = c.line->GetDirection();
    EXPECT_EQ(got.GetX(), sign * dir.X());
    EXPECT_EQ(got.GetY(), sign * dir.Y());
    EXPECT_EQ(got.GetZ(), sign * dir.Z());
  }
  // Against lines made and moved by OCCT itself, copies of copies included,
  // before and after the kernel's OCCT line is asked for.
  const KROMathPoint a(1e3 / 7.0, -2.0, 0.3), b(1.5, 1.0 / 3.0, -4.0);
  OcctLine truth;
  truth.line = FactoryLine(a, b);
  KROLine* made = f->CreateLine(a, b);
  {
    SCOPED_TRACE("made");
    ExpectLineAsTruth(made, truth);
  }
  const KROMathTransformation steps[] = {turn, scaled, mirrored, KROMathTransformation::Scaling(KROMathPoint(0, 0, 0), -0.75)};
  KROLine* lazy = made;
  for (const KROMathTransformation& t : steps) {
    SCOPED_TRACE("moved copy");
    truth = truth.Moved(t);
    // Each copy is made from one whose OCCT line was not asked for yet.
    KROLine* next = static_cast<KROLine*>(KROTransformedCopy(lazy, t));
    ASSERT_NE(next, nullptr);
    ExpectLineAsTruth(next, truth);
    lazy = next;
  }
  {
    SCOPED_TRACE("moved in place");
    KROLine* again = f->CreateLine(a, b);
    OcctLine moved;
    moved.line = FactoryLine(a, b);
    MoveInPlace(again, scaled);
    MoveInPlace(again, turn);
    moved = moved.Moved(scaled).Moved(turn);
    ExpectLineAsTruth(again, moved);
  }

  // A move in place replaces the OCCT line after it was evaluated: the new
  // line answers.
  KROLine* line = cases[0].line;
  KROMathPoint before, after;
  line->Evaluate(2.0, &before);
  MoveInPlace(line, scaled);
  line->Evaluate(2.0, &after);
  EXPECT_GT(after.DistanceTo(before), 1.0);
  for (double t : kParams) ExpectCurveAsOcct(line, t);
}

TEST_F(AnalyticOcctTest, PlanesAnswerAsOcctsPlaneFreshMovedAndCopied) {
  const KROMathTransformation turn = KROMathTransformation::Rotation(KROMathPoint(1.0, -2.0, 0.5), KROMathVector(-2.0, 1.0, 3.0), 2.1);
  const KROMathTransformation scaled =
      KROMathTransformation::Translation(KROMathVector(5.0, -1.0, 0.125)) *
      KROMathTransformation::Scaling(KROMathPoint(0.5, 0.5, 0.5), 0.3);
  const KROMathTransformation mirrored =
      KROMathTransformation::Mirror(KROMathPlane(KROMathPoint(0.0, 0.0, 2.0), KROMathVector(0.0, 1.0, 1.0)));
  struct Case {
    std::string name;
    KROPlane* plane;
  };
  std::vector<Case> cases = {
      {"three points", f->CreatePlane(KROMathPoint(1, 2, 3), KROMathPoint(4, 2, 3), KROMathPoint(1, 5, 7))},
      {"origin and normal", f->CreatePlane(KROMathPoint(-4.5, 0.25, 7.0), KROMathVector(2, -1, 3))},
      {"origin and two vectors", f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(2, -1, 0), KROMathVector(2, 4, -5))},
      {"math plane", f->CreatePlane(KROMathPlane(KROMathPoint(0, 0, 1e3 / 7.0), KROMathVector(0, 0, -1)))},
  };
  const size_t fresh = cases.size();
  for (size_t i = 0; i < fresh; ++i) {
    const Case c = cases[i];
    cases.push_back({c.name + ", turned copy", static_cast<KROPlane*>(KROTransformedCopy(c.plane, turn))});
    cases.push_back({c.name + ", scaled copy", static_cast<KROPlane*>(KROTransformedCopy(c.plane, scaled))});
    cases.push_back({c.name + ", mirrored copy", static_cast<KROPlane*>(KROTransformedCopy(c.plane, mirrored))});
    cases.push_back({c.name + ", identity copy", static_cast<KROPlane*>(KROTransformedCopy(c.plane, KROMathTransformation::Identity()))});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.plane, nullptr);
    // Half the planes are first asked for a point alone, half for
    // derivatives.
    KROMathPoint p;
    KROMathVector su, sv;
    if (i % 2)
      c.plane->Evaluate(0.5, -0.5, &p);
    else
      c.plane->Evaluate(0.5, -0.5, &p, &su, &sv);
    for (double u : kParams)
      for (double v : {0.0, -0.75, 1.0 / 7.0, 42.5}) ExpectSurfaceAsOcct(c.plane, u, v);
  }
  // A move in place replaces the OCCT plane after it was evaluated.
  KROPlane* plane = cases[1].plane;
  KROMathPoint before, after;
  plane->Evaluate(2.0, 3.0, &before);
  MoveInPlace(plane, turn);
  plane->Evaluate(2.0, 3.0, &after);
  EXPECT_GT(after.DistanceTo(before), 1.0);
  for (double u : kParams) ExpectSurfaceAsOcct(plane, u, 1.5);
  // Other surfaces keep OCCT's own evaluation: a cylinder as a check that
  // nothing took it for a plane.
  KROCylinder* cyl = f->CreateCylinder(TiltedAxis(KROMathPoint(0, 1, 0)), 2.5, -10.0, 10.0, 0.0, KRO2PI);
  for (double u : {0.0, 1.0, 2.5})
    for (double v : {0.0, -3.0}) ExpectSurfaceAsOcct(cyl, u, v);
}
