#ifndef KROConnectTestSupport_h
#define KROConnectTestSupport_h
// What the connect tests share: a factory of resolution 0.001, a fixture
// holding one per parameterised case, the wedge of two planes along the x
// axis, the orientation putting the ball on a chosen side of a surface, and
// the area and the border pcurves of a piece's blend surface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROCurve.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROTypeCodes.h"
#include "KROGeoFactory.h"
#include "KROPLine.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathPolynomX.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

namespace kro_connect_test {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;
  KROGeoFactory* f;
};

template <class Case>
class FactoryTest : public ::testing::TestWithParam<Case> {
 protected:
  Factory g;
};

// Plane A is z = 0 (u along x, v along y, normal +z); plane B holds the x
// axis and (0, cos a, sin a) (normal (0, -sin a, cos a)), a in degrees. The
// wedge between them is reached along +z from A and along -normal from B.
inline void Wedge(KROGeoFactory* f, double degrees, KROSurface*& a, KROSurface*& b) {
  const double t = degrees * KROPI / 180.0;
  a = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, std::cos(t), std::sin(t)));
}

// A ball of variable radius's spine and laws.
struct Spine {
  KROCurve* line;
  KROLaw* mapping;
  KROLaw* radius;
};

// The x axis from 0 to 10, mapped by x / 10 onto the radius law's [0, 1]
// (the polynomial of the given coefficients).
inline Spine MakeSpine(KROGeoFactory* f, const std::vector<double>& radius) {
  Spine s;
  s.line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  s.mapping = f->CreatePolynomialLaw(0.0, 10.0, KROMathPolynomX(std::vector<double>{0.0, 0.1}));
  s.radius = f->CreatePolynomialLaw(0.0, 1.0, KROMathPolynomX(radius));
  return s;
}

// The 90 degree wedge (floor z = 0, wall y = 0) and the ball whose radius
// along the x axis is the polynomial of the given coefficients in x / 10.
struct VariableWedge {
  VariableWedge(KROGeoFactory* f, const std::vector<double>& radius)
      : spine(MakeSpine(f, radius)), tool(spine.line, spine.radius, spine.mapping) {
    Wedge(f, 90.0, floor, wall);
  }
  Spine spine;
  KROVariableFilletTool tool;
  KROSurface* floor = nullptr;
  KROSurface* wall = nullptr;
};

// The plane z = 0 (u along x, v along y, normal +z) within the limits.
inline KROSurface* Floor(KROGeoFactory* f, const KROSurLimits& limits) {
  KROSurface* s = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  s->SetLimits(limits);
  return s;
}

// The orientation that puts the ball on the side of p away from (or
// towards) the point q.
inline int SideOf(const KROSurface* s, const KROMathPoint& p, const KROMathPoint& q, bool away) {
  KROSurParam uv;
  EXPECT_EQ(s->GetParamOfPoint(p, uv), 1);
  KROMathDirection n;
  EXPECT_EQ(s->EvaluateNormal(uv.GetU(), uv.GetV(), n), 1);
  const int out = n * (p - q) > 0.0 ? 1 : -1;
  return away ? out : -out;
}

// The blend surfaces the tests integrate and check.
// The area of a surface over [u0, u1] x [v0, v1]: Gauss-Legendre on a grid
// of panels fine enough for a blend's smooth integrand.
inline double Area(const KROSurface* s, double u0, double u1, double v0, double v1) {
  const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
  const double g[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                       0.2369268850561891};
  const int nu = 256, nv = 16;
  const double hu = (u1 - u0) / nu, hv = (v1 - v0) / nv;
  double area = 0.0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
          KROMathPoint p;
          KROMathVector su, sv;
          s->Evaluate(u0 + hu * (i + 0.5 + 0.5 * x[a]), v0 + hv * (j + 0.5 + 0.5 * x[b]), &p, &su, &sv);
          area += g[a] * g[b] * (su ^ sv).Norm() * 0.25 * hu * hv;
        }
  return area;
}

struct SurfaceRun {
  KROFilletSurface* surface = nullptr;
  KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits limits[4];
  int orientation = 0;
  double w0 = 0.0, w1 = 0.0;
};

// The whole piece's surface, its four pcurves checked to bound the
// parameter rectangle [w0, w1] x [0, 1].
inline SurfaceRun WholeSurface(const KROConnectPiece& piece) {
  SurfaceRun run;
  piece.GetRange(run.w0, run.w1);
  run.surface = piece.ComputeSurface(run.w0, run.w1, run.pcurves, run.orientation, run.limits);
  const KROSurParam corners[4][2] = {{KROSurParam(run.w0, 0), KROSurParam(run.w1, 0)},
                                     {KROSurParam(run.w0, 0), KROSurParam(run.w0, 1)},
                                     {KROSurParam(run.w0, 1), KROSurParam(run.w1, 1)},
                                     {KROSurParam(run.w1, 0), KROSurParam(run.w1, 1)}};
  for (int k = 0; k < 4; ++k) {
    KROMathPoint2D a, b;
    run.pcurves[k]->EvaluateUV(run.limits[k].GetLowValue(), &a);
    run.pcurves[k]->EvaluateUV(run.limits[k].GetHighValue(), &b);
    EXPECT_NEAR(a.GetX(), corners[k][0].GetU(), 1e-9) << "pcurve " << k;
    EXPECT_NEAR(a.GetY(), corners[k][0].GetV(), 1e-9) << "pcurve " << k;
    EXPECT_NEAR(b.GetX(), corners[k][1].GetU(), 1e-9) << "pcurve " << k;
    EXPECT_NEAR(b.GetY(), corners[k][1].GetV(), 1e-9) << "pcurve " << k;
  }
  return run;
}

// An edge, its two bumpers and the floor z = 0 the ball rolls on (from
// above).
struct EdgeSetup {
  KROCurve* edge = nullptr;
  KROPCurve* p[2] = {nullptr, nullptr};
  int side[2] = {0, 0};
  KROSurface* floor = nullptr;
};

// The side (+1 left, -1 right) of the pcurve on which `inside`, a point of
// its face near the edge, lies.
inline int FaceSide(const KROPCurve* p, double t, const KROMathPoint& inside) {
  KROMathPoint e;
  KROMathVector d1;
  p->Evaluate(t, &e, &d1);
  KROMathPoint2D uv;
  p->EvaluateUV(t, &uv);
  KROMathDirection n;
  EXPECT_EQ(p->GetSurface()->EvaluateNormal(uv.GetX(), uv.GetY(), n), 1);
  return ((KROMathVector(n) ^ d1) * (inside - e)) > 0.0 ? 1 : -1;
}

// The step edge along x (y = 0, z = 1, x from 0 to 10) between the upper
// level z = 1 (y < 0) and its wall y = 0 down to the floor.
inline EdgeSetup Step(KROGeoFactory* f) {
  EdgeSetup s;
  s.floor = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* upper = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* wall = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  s.edge = f->CreateLine(KROMathPoint(0, 0, 1), KROMathPoint(10, 0, 1));
  s.p[0] = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), upper);
  s.p[1] = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), wall);
  s.side[0] = FaceSide(s.p[0], 5.0, KROMathPoint(5, -1, 1));
  s.side[1] = FaceSide(s.p[1], 5.0, KROMathPoint(5, 0, 0.5));
  return s;
}

constexpr double kTrackSample = 1e-4;  // a tenth of the resolution

// The track of piece `track` checked against the piece's own contacts at a
// few parameters: the 3D reference curve and the pcurve on the support both
// answer the contact at the piece's parameter.
inline KROEdgeCurve* CheckedTrack(const KROConnectPiece& piece, int track, KROSurface* support) {
  KROGeometry* g = piece.BuildTrack(track);
  EXPECT_TRUE(g->IsATypeOf(KROTypeEdgeCurveMerged));
  KROEdgeCurve* e = dynamic_cast<KROEdgeCurve*>(g);
  if (!e) return nullptr;
  EXPECT_EQ(e->GetNbCurves(), 2);
  KROPCurve* pc = e->GetPCurveOn(support);
  EXPECT_NE(pc, nullptr);
  double w0, w1;
  piece.GetRange(w0, w1);
  KROCrvLimits lim;
  e->GetLimits(lim);
  EXPECT_NEAR(lim.GetLowValue(), w0, 1e-9);
  EXPECT_NEAR(lim.GetHighValue(), w1, 1e-9);
  for (int i = 0; i <= 8; ++i) {
    const double w = w0 + (w1 - w0) * i / 8.0;
    const KROSurParam uv = piece.GetPointOnTrack(track, w);
    const KROMathPoint on = support->EvalPoint(uv.GetU(), uv.GetV());
    EXPECT_NEAR(e->EvalPoint(w).DistanceTo(on), 0.0, kTrackSample) << "track " << track << " at " << w;
    if (!pc) continue;
    // The pcurve through the edge curve's map (affine where the pcurve is a
    // pline or a pcircle).
    KROMathPoint2D q;
    pc->EvaluateUV(e->GetParamOnCurve(KROCrvParam(w, e), pc).GetParam(), &q);
    EXPECT_NEAR(support->EvalPoint(q.GetX(), q.GetY()).DistanceTo(on), 0.0, kTrackSample) << "pcurve at " << w;
    EXPECT_EQ(piece.GetParamOnTrack(track, w, 1 - track), w);
  }
  return e;
}

}  // namespace kro_connect_test
#endif
