// The derivative bounds the proofs by subdivision rest on: every derivative
// the geometry evaluates over a box (or a range) stays within its bound,
// for each kind that has one, in turned placements; kinds without a bound
// say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROBezierSurface.h"
#include "KROCone.h"
#include "KRODerivativeBounds.h"
#include "KROKnotVector.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

using kro_platform::KROCurveBounds;
using kro_platform::KROPatchBound;
using kro_platform::KROSurfaceBounds;

class DerivativeBounds : public GeomTest {
 protected:
  KRONurbsCurve* Profile() {
    return f->CreateNurbsCurve(KROKnotVector(3, 0, {0.0, 0.4, 1.0}, {4, 1, 4}),
                               {KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 1), KROMathPoint(2.5, 0, 2),
                                KROMathPoint(4, 0, 3), KROMathPoint(3, 0, 4)});
  }
};

// Over quarters of each surface's box, at 9 x 9 points; rational patches
// through their homogeneous form.
TEST_F(DerivativeBounds, SurfacePartialsStayWithinTheirBounds) {
  const KROMathAxis turned(KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                           KROMathVector(0.8, -0.6, 0));
  std::vector<KROMathPoint> grid;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid.push_back(KROMathPoint(i, j, 0.3 * std::sin(1.7 * i + j)));
  const KROKnotVector k3(3, 0, {0.0, 1.0}, {4, 4});
  // Weights from 0.25 to 3, unevenly spread; a net of two spans each way.
  std::vector<double> weights;
  for (int i = 0; i < 16; ++i) weights.push_back(0.25 + 2.75 * std::fabs(std::sin(1.3 * i + 0.4)));
  const KROKnotVector k32(3, 0, {0.0, 0.35, 1.0}, {4, 1, 4});
  std::vector<KROMathPoint> wide;
  std::vector<double> wideWeights;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      wide.push_back(KROMathPoint(1.0 + i, -2.0 + j, 3.0 + 0.4 * std::cos(i + 2.1 * j)));
      wideWeights.push_back(0.5 + 1.5 * ((i * 3 + j * 7) % 5) / 4.0);
    }
  const struct {
    std::string name;
    KROSurface* s;
  } cases[] = {
      {"sphere", f->CreateSphere(turned, 2.5)},
      {"torus", f->CreateTorus(turned, 5.0, 0.0, 6.0, 1.5, 0.0, 6.0)},
      {"cone", f->CreateCone(turned, 2.0, 1.0, 0.0, 6.0, -1.0, 4.0)},
      {"spline", f->CreateNurbsSurface(k3, k3, grid)},
      {"rational spline", f->CreateNurbsSurface(k3, k3, grid, &weights)},
      {"rational spline of two spans each way", f->CreateNurbsSurface(k32, k32, wide, &wideWeights)},
      {"rational Bezier patch", f->CreateBezierSurface(4, 4, grid, &weights)},
      {"extrusion of a spline", f->CreateTabulatedCylinder(Profile(), KROMathVector(0.3, 1.0, 0.2), 0.0, 2.0)},
      {"revolution of a spline", f->CreateRevolutionSurface(Profile(), KROMathPoint(0, 1, 0), KROMathVector(0, 0.6, 0.8),
                                                            0.0, 5.0)},
      {"revolution of a circle",
       f->CreateRevolutionSurface(f->CreateCircle(KROMathAxis(KROMathPoint(4, 0, 0), KROMathVector(1, 0, 0),
                                                              KROMathVector(0, 0, 1), KROMathVector(0, -1, 0)),
                                                  1.0, 0.0, 6.0),
                                  KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 6.0)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurfaceBounds bounds;
    ASSERT_TRUE(bounds.Init(k.s));
    KROSurLimits l;
    k.s->GetLimits(l);
    for (int qu = 0; qu < 2; ++qu)
      for (int qv = 0; qv < 2; ++qv) {
        const double du = 0.5 * (l.GetUMax() - l.GetUMin()), dv = 0.5 * (l.GetVMax() - l.GetVMin());
        const double u0 = l.GetUMin() + qu * du, v0 = l.GetVMin() + qv * dv;
        const KROPatchBound b = bounds.Over(u0, u0 + du, v0, v0 + dv);
        for (int i = 0; i <= 8; ++i)
          for (int j = 0; j <= 8; ++j) {
            KROMathPoint p;
            KROMathVector su, sv, suu, suv, svv;
            k.s->Evaluate(u0 + du * i / 8, v0 + dv * j / 8, &p, &su, &sv, &suu, &suv, &svv);
            const double slack = 1.0 + 1e-9;
            EXPECT_LE(su.Norm(), b.su * slack + 1e-12);
            EXPECT_LE(sv.Norm(), b.sv * slack + 1e-12);
            EXPECT_LE(suu.Norm(), b.suu * slack + 1e-12);
            EXPECT_LE(suv.Norm(), b.suv * slack + 1e-12);
            EXPECT_LE(svv.Norm(), b.svv * slack + 1e-12);
          }
      }
  }
  // An offset has no bound here.
  KROSurfaceBounds none;
  EXPECT_FALSE(none.Init(f->CreateOffsetSurface(cases[3].s, 0.1)));
}

// A spline curve and a pcurve's image on a revolution, over eighths of
// their ranges.
TEST_F(DerivativeBounds, CurveDerivativesStayWithinTheirBounds) {
  KROSurface* rev = f->CreateRevolutionSurface(Profile(), KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 6.0);
  KROSurLimits l;
  rev->GetLimits(l);
  const auto at = [&](double a, double b) {
    return KROMathPoint2D(l.GetUMin() + a * (l.GetUMax() - l.GetUMin()), l.GetVMin() + b * (l.GetVMax() - l.GetVMin()));
  };
  KROCurve* curves[] = {Profile(), f->CreatePNurbs(rev, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}),
                                                   {at(0.1, 0.1), at(0.5, 0.9), at(0.9, 0.3)})};
  for (KROCurve* c : curves) {
    KROCurveBounds bounds;
    ASSERT_TRUE(bounds.Init(c));
    KROCrvLimits cl;
    c->GetLimits(cl);
    const double lo = cl.GetLowValue(), h = (cl.GetHighValue() - lo) / 8;
    for (int q = 0; q < 8; ++q) {
      const double a = lo + q * h, first = bounds.FirstOver(a, a + h), second = bounds.SecondOver(a, a + h);
      for (int i = 0; i <= 16; ++i) {
        KROMathPoint p;
        KROMathVector d1, d2;
        c->Evaluate(a + h * i / 16, &p, &d1, &d2);
        EXPECT_LE(d1.Norm(), first * (1 + 1e-9) + 1e-12);
        EXPECT_LE(d2.Norm(), second * (1 + 1e-9) + 1e-12);
      }
    }
  }
}

}  // namespace
