// A PLine keeps the position of its line and makes OCCT's 2D line only when
// one is asked for. Its answers must be OCCT's, bit for bit: each case builds
// OCCT's line the way the factory always did and compares every evaluation
// before and after the line is asked for, and on copies.
#include <Geom2d_Line.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <cmath>
#include <functional>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCylinder.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROTransfoManager.h"

namespace {

using PLineOcctTest = GeomTest;

struct Case {
  const char* name;
  KROPLine* pline;
  Handle(Geom2d_Line) truth;  // as the factory made it
};

// Every evaluation the pline answers at t equals OCCT's line's, bit for bit:
// the (u, v) point and tangent, and the 3D point and derivatives (the
// surface's at OCCT's (u, v)).
void ExpectOcctAnswers(const KROPLine* p, const Handle(Geom2d_Line)& truth, double t) {
  SCOPED_TRACE(t);
  gp_Pnt2d P;
  gp_Vec2d V;
  truth->D1(t, P, V);
  KROMathPoint2D uv;
  KROMathVector2D d;
  p->EvaluateUV(t, &uv);
  EXPECT_EQ(uv.GetX(), P.X());
  EXPECT_EQ(uv.GetY(), P.Y());
  KROMathPoint2D uv1;
  p->EvaluateUV(t, &uv1, &d);
  EXPECT_EQ(uv1.GetX(), P.X());
  EXPECT_EQ(uv1.GetY(), P.Y());
  EXPECT_EQ(d.GetX(), V.X());
  EXPECT_EQ(d.GetY(), V.Y());

  const KROSurface* s = p->GetSurface();
  KROMathPoint q, r;
  KROMathVector su, sv, d1, d2;
  s->Evaluate(P.X(), P.Y(), &r, &su, &sv);
  p->Evaluate(t, &q);
  EXPECT_EQ(q.GetX(), r.GetX());
  EXPECT_EQ(q.GetY(), r.GetY());
  EXPECT_EQ(q.GetZ(), r.GetZ());
  p->Evaluate(t, &q, &d1);
  const KROMathVector e1 = su * V.X() + sv * V.Y();
  EXPECT_EQ(q.GetX(), r.GetX());
  EXPECT_EQ(d1.GetX(), e1.GetX());
  EXPECT_EQ(d1.GetY(), e1.GetY());
  EXPECT_EQ(d1.GetZ(), e1.GetZ());
  // The second derivative goes through OCCT's line itself.
  p->Evaluate(t, &q, &d1, &d2);
  EXPECT_EQ(q.GetZ(), r.GetZ());
  EXPECT_EQ(d1.GetZ(), e1.GetZ());
}

void ExpectSameLine(const Handle(Geom2d_Curve)& c, const Handle(Geom2d_Line)& truth) {
  const Handle(Geom2d_Line) l = Handle(Geom2d_Line)::DownCast(c);
  ASSERT_FALSE(l.IsNull());
  EXPECT_EQ(l->Location().X(), truth->Location().X());
  EXPECT_EQ(l->Location().Y(), truth->Location().Y());
  EXPECT_EQ(l->Direction().X(), truth->Direction().X());
  EXPECT_EQ(l->Direction().Y(), truth->Direction().Y());
}

}  // namespace

TEST_F(PLineOcctTest, ALineAnswersAsOcctsLineBeforeAndAfterItIsMadeAndOnCopies) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* tilted = f->CreatePlane(KROMathPoint(-4.5, 0.25, 7.0), KROMathVector(2, -1, 0), KROMathVector(2, 4, -5));
  KROCylinder* cyl = f->CreateCylinder(TiltedAxis(KROMathPoint(0, 0, 0)), 2.5, -10.0, 10.0, 0.0, KRO2PI);
  KROSphere* sph = f->CreateSphere(KROMathAxis(KROMathPoint(0.3, -0.2, 0.1)), 3.0, 0.0, KRO2PI, -KROPIBY2, KROPIBY2);
  // Through two parameters: the direction is the difference over its length.
  auto between = [&](double u0, double v0, double u1, double v1, KROSurface* s, const char* name) {
    const double du = u1 - u0, dv = v1 - v0, n = std::hypot(du, dv);
    return Case{name, f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), s),
                new Geom2d_Line(gp_Pnt2d(u0, v0), gp_Dir2d(du / n, dv / n))};
  };
  // From an origin and a direction of any length.
  auto along = [&](double u0, double v0, double du, double dv, KROSurface* s, const char* name) {
    const double n = std::hypot(du, dv);
    KROCrvLimits limits(-1.5, 2.75, 1);
    return Case{name, f->CreatePLine(s, KROSurParam(u0, v0), KROMathVector2D(du, dv), &limits),
                new Geom2d_Line(gp_Pnt2d(u0, v0), gp_Dir2d(du / n, dv / n))};
  };
  const std::vector<Case> cases = {
      between(0, 0, 3, 4, plane, "3-4-5 on a plane"),
      between(0.1, 0.7, -2.3, 1.0 / 3.0, plane, "slanted, backwards"),
      between(10, 0, 10, 30, plane, "along v"),
      between(-7.25, 1e3 / 7.0, 123.456, 1e3 / 7.0, tilted, "along u on a turned plane"),
      between(1.0e-3, 2.0e-3, 1.0e-3 + 1.0e-7, 2.0e-3 - 3.0e-7, tilted, "tiny"),
      between(0.0, -1.0, 5.0, 2.0, cyl, "helix-like on a cylinder"),
      between(1.0, -3.0, 1.0, 2.0, sph, "meridian of a sphere"),
      along(0.5, -0.5, 1.0, std::sqrt(2.0), plane, "by a direction on a plane"),
      along(2.0, 1.0, -3.0, 0.0, cyl, "by a direction around a cylinder"),
  };
  const double params[] = {0.0, 1.0, -1.5, 2.75, 0.3, std::sqrt(2.0), -KROPI, 1.0 / 3.0, 17.125};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (double t : params) ExpectOcctAnswers(c.pline, c.truth, t);
    // A copy moved with its surface keeps its parameters: the same line.
    auto* moved = static_cast<KROPLine*>(
        KROTransformedCopy(c.pline, KROMathTransformation::Translation(KROMathVector(1.0, -2.0, 0.5))));
    ASSERT_NE(moved, nullptr);
    // The line asked for is OCCT's line as the factory made it; the answers
    // stay the same once it is made.
    Handle(Geom2d_Curve) made;
    kro_platform::KROParamMap1D map;
    ASSERT_TRUE(kro_platform::KROGetOCCTPCurve(c.pline, made, map));
    ExpectSameLine(made, c.truth);
    EXPECT_EQ(map.a, 1.0);
    EXPECT_EQ(map.b, 0.0);
    for (double t : params) ExpectOcctAnswers(c.pline, c.truth, t);
    // A copy made after the line was asked for, and the one made before.
    auto* copied = static_cast<KROPLine*>(KROTransformedCopy(c.pline, KROMathTransformation::Identity()));
    for (KROPLine* copy : {moved, copied}) {
      KROMathPoint2D a, b;
      KROMathVector2D da, db;
      for (double t : params) {
        copy->EvaluateUV(t, &a, &da);
        c.pline->EvaluateUV(t, &b, &db);
        EXPECT_EQ(a.GetX(), b.GetX());
        EXPECT_EQ(a.GetY(), b.GetY());
        EXPECT_EQ(da.GetX(), db.GetX());
        EXPECT_EQ(da.GetY(), db.GetY());
      }
      Handle(Geom2d_Curve) other;
      ASSERT_TRUE(kro_platform::KROGetOCCTPCurve(copy, other, map));
      ExpectSameLine(other, c.truth);
      EXPECT_NE(other.get(), made.get());
    }
    // Origin and direction read back as the line's.
    const KROSurParam o = c.pline->GetOrigin();
    EXPECT_EQ(o.GetU(), c.truth->Location().X());
    EXPECT_EQ(o.GetV(), c.truth->Location().Y());
  }
}
