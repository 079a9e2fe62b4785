// The derivative bounds the proofs by subdivision rest on: every derivative
// the geometry evaluates over a box (or a range) stays within its bound,
// for each kind that has one, in turned placements; kinds without a bound
// say so.
#include <Geom_OffsetCurve.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROBezierSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODerivativeBounds.h"
#include "KROGeomOCCT.h"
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

// A 5 x 5 net of poles with weights from 0.5 to 2, for a rational spline of
// two spans each way.
void WideNet(std::vector<KROMathPoint>& poles, std::vector<double>& weights) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      poles.push_back(KROMathPoint(1.0 + i, -2.0 + j, 3.0 + 0.4 * std::cos(i + 2.1 * j)));
      weights.push_back(0.5 + 1.5 * ((i * 3 + j * 7) % 5) / 4.0);
    }
}

// The surface's partials at (u, v) within the patch bound b (up to the
// rounding of the bound's own arithmetic).
void ExpectPartialsWithin(const KROSurface* s, double u, double v, const KROPatchBound& b) {
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  s->Evaluate(u, v, &p, &su, &sv, &suu, &suv, &svv);
  const double slack = 1.0 + 1e-9;
  EXPECT_LE(su.Norm(), b.su * slack + 1e-12);
  EXPECT_LE(sv.Norm(), b.sv * slack + 1e-12);
  EXPECT_LE(suu.Norm(), b.suu * slack + 1e-12);
  EXPECT_LE(suv.Norm(), b.suv * slack + 1e-12);
  EXPECT_LE(svv.Norm(), b.svv * slack + 1e-12);
}

// A frame in which shapes given in local coordinates are placed.
struct Frame {
  KROMathPoint o;
  KROMathVector x, y, z;
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  KROMathVector Along(double a, double b, double c) const { return x * a + y * b + z * c; }
};
const Frame kWorld{KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)};
const Frame kTurned{KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                    KROMathVector(0.8, -0.6, 0)};

class DerivativeBounds : public GeomTest {
 protected:
  // A cubic profile in the plane y = 0 of the frame, x from 2 to 4 (its
  // x' changes sign: vertical tangents inside); `collapsed` repeats its
  // first pole (its speed vanishes at the start).
  KRONurbsCurve* Profile(const Frame& a = kWorld, bool collapsed = false) {
    return f->CreateNurbsCurve(KROKnotVector(3, 0, {0.0, 0.4, 1.0}, {4, 1, 4}),
                               {a.At(2, 0, 0), collapsed ? a.At(2, 0, 0) : a.At(3, 0, 1), a.At(2.5, 0, 2),
                                a.At(4, 0, 3), a.At(3, 0, 4)});
  }
  // An extrusion along `along` of the offset curve of `profile` by d along
  // the unit of C' x `normal` (the tabulated cylinder of the profile, its
  // directrix replaced by the offset curve).
  KROSurface* ExtrusionOfOffset(KROCurve* profile, const KROMathVector& along, double d, const KROMathVector& normal) {
    KROSurface* s = f->CreateTabulatedCylinder(profile, along, 0.0, 2.0);
    Handle(Geom_Surface) occt;
    kro_platform::KROSurfaceMap map;
    EXPECT_TRUE(kro_platform::KROGetOCCTSurface(s, occt, map));
    const Handle(Geom_SurfaceOfLinearExtrusion) e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(occt);
    EXPECT_FALSE(e.IsNull());
    Handle(Geom_Curve) c = new Geom_OffsetCurve(e->BasisCurve(), d, gp_Dir(kro_platform::ToOCCT(normal)));
    KROSurLimits l;
    s->GetLimits(l);
    EXPECT_TRUE(kro_platform::KROExtendSurfaceWindow(s, l.GetUMin(), l.GetUMax(), l.GetVMin(), l.GetVMax(),
                                                     new Geom_SurfaceOfLinearExtrusion(c, e->Direction())));
    return s;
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
  WideNet(wide, wideWeights);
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
          for (int j = 0; j <= 8; ++j) ExpectPartialsWithin(k.s, u0 + du * i / 8, v0 + dv * j / 8, b);
      }
  }
}

// Over n x n boxes of the surface's limits, each partial at 5 x 5 points of
// a box within the bound over it; a box the bound refuses (the normal's
// least length not yet proven) is quartered, as the proofs by subdivision
// do, at most four times, and sampled at 3 x 3 points.
void ExpectPartialsWithinOverBoxes(const KROSurface* s, const KROSurfaceBounds& bounds, int n = 8) {
  KROSurLimits l;
  s->GetLimits(l);
  std::function<void(double, double, double, double, int)> check = [&](double u0, double u1, double v0, double v1,
                                                                      int depth) {
    const KROPatchBound b = bounds.Over(u0, u1, v0, v1);
    if (b.Refused()) {
      ASSERT_LT(depth, 4) << u0 << " " << v0;
      const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
      check(u0, um, v0, vm, depth + 1);
      check(um, u1, v0, vm, depth + 1);
      check(u0, um, vm, v1, depth + 1);
      check(um, u1, vm, v1, depth + 1);
      return;
    }
    const int m = depth == 0 ? 4 : 2;
    for (int i = 0; i <= m; ++i)
      for (int j = 0; j <= m; ++j) ExpectPartialsWithin(s, u0 + (u1 - u0) * i / m, v0 + (v1 - v0) * j / m, b);
  };
  const double du = (l.GetUMax() - l.GetUMin()) / n, dv = (l.GetVMax() - l.GetVMin()) / n;
  for (int bu = 0; bu < n; ++bu)
    for (int bv = 0; bv < n; ++bv) {
      const double u0 = l.GetUMin() + bu * du, v0 = l.GetVMin() + bv * dv;
      check(u0, u0 + du, v0, v0 + dv, 0);
    }
}

// Offsets grown and shrunk over elementary surfaces (closed forms) and over
// splines and sweeps (from the base's derivatives and a least normal
// length): every partial evaluated on 8 x 8 boxes of the limits stays within
// the bound over its box, and boxes are refused only while they are too
// large to prove the base's normal away from zero.
TEST_F(DerivativeBounds, OffsetPartialsStayWithinTheirBounds) {
  const KROMathAxis turned(KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                           KROMathVector(0.8, -0.6, 0));
  const KROMathAxis oblique(KROMathPoint(-1, 0.5, 2), KROMathVector(0, 0.6, -0.8), KROMathVector(1, 0, 0),
                            KROMathVector(0, 0.8, 0.6));
  std::vector<KROMathPoint> grid;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid.push_back(KROMathPoint(i, j, 0.3 * std::sin(1.7 * i + j)));
  std::vector<double> weights;
  for (int i = 0; i < 16; ++i) weights.push_back(0.85 + 0.3 * std::fabs(std::sin(1.3 * i + 0.4)));
  const KROKnotVector k3(3, 0, {0.0, 1.0}, {4, 4});
  KROSurface* sphere = f->CreateSphere(turned, 2.5);
  KROSurface* cylinder = f->CreateCylinder(oblique, 1.5, -1.0, 3.0, 0.0, 6.0);
  KROSurface* torus = f->CreateTorus(turned, 5.0, 0.0, 6.0, 1.5, 0.0, 6.0);
  KROSurface* cone = f->CreateCone(oblique, 2.0, 1.0, 0.0, 6.0, -1.0, 4.0);
  KROSurface* spline = f->CreateNurbsSurface(k3, k3, grid);
  KROSurface* rational = f->CreateNurbsSurface(k3, k3, grid, &weights);
  KROSurface* extrusion = f->CreateTabulatedCylinder(Profile(), KROMathVector(0.3, 1.0, 0.2), 0.0, 2.0);
  KROSurface* revolution =
      f->CreateRevolutionSurface(Profile(), KROMathPoint(0, 1, 0), KROMathVector(0, 0.6, 0.8), 0.0, 5.0);
  const struct {
    std::string name;
    KROSurface* base;
    double value;
  } cases[] = {
      {"sphere grown", sphere, 0.7},       {"sphere shrunk", sphere, -0.9},
      {"cylinder grown", cylinder, 0.5},   {"cylinder shrunk", cylinder, -1.0},
      {"torus grown", torus, 0.6},         {"torus shrunk", torus, -1.2},
      {"cone grown", cone, 0.4},           {"cone shrunk", cone, -0.5},
      {"spline grown", spline, 0.15},      {"spline shrunk", spline, -0.15},
      {"rational spline", rational, 0.1},  {"extrusion of a spline", extrusion, 0.2},
      {"revolution about an oblique axis", revolution, -0.2},
      {"offset by -0.15 of an offset by 0.05", f->CreateOffsetSurface(spline, 0.05), -0.15},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurface* s = f->CreateOffsetSurface(k.base, k.value);
    KROSurfaceBounds bounds;
    ASSERT_TRUE(bounds.Init(s));
    ExpectPartialsWithinOverBoxes(s, bounds);
  }
}

// The closed forms are exact: over the whole limits and over a corner box,
// each bound of an elementary surface's offset is reached by the surface
// (within the spacing of 33 x 33 samples), in a direct and a mirrored
// placement, grown and shrunk.
TEST_F(DerivativeBounds, ElementaryOffsetBoundsAreReached) {
  const KROMathAxis turned(KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                           KROMathVector(0.8, -0.6, 0));
  const KROMathAxis mirrored(KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                             KROMathVector(-0.8, 0.6, 0));
  for (const KROMathAxis& axis : {turned, mirrored})
    for (double value : {0.7, -0.6}) {
      const struct {
        std::string name;
        KROSurface* base;
      } cases[] = {
          {"sphere", f->CreateSphere(axis, 2.5)},
          {"cylinder", f->CreateCylinder(axis, 1.5, -1.0, 3.0, 0.0, 6.0)},
          {"torus", f->CreateTorus(axis, 5.0, 0.0, 6.0, 1.5, 0.0, 6.0)},
          {"cone", f->CreateCone(axis, 2.0, 1.0, 0.0, 6.0, -1.0, 4.0)},
      };
      for (const auto& k : cases) {
        SCOPED_TRACE(k.name + " by " + std::to_string(value));
        KROSurface* s = f->CreateOffsetSurface(k.base, value);
        KROSurfaceBounds bounds;
        ASSERT_TRUE(bounds.Init(s));
        KROSurLimits l;
        s->GetLimits(l);
        const double um = 0.5 * (l.GetUMin() + l.GetUMax()), vm = 0.5 * (l.GetVMin() + l.GetVMax());
        for (const KROSurLimits& box : {l, KROSurLimits(l.GetUMin(), um, l.GetVMin(), vm)}) {
          const KROPatchBound b = bounds.Over(box.GetUMin(), box.GetUMax(), box.GetVMin(), box.GetVMax());
          double top[5] = {0, 0, 0, 0, 0};
          for (int i = 0; i <= 32; ++i)
            for (int j = 0; j <= 32; ++j) {
              KROMathPoint p;
              KROMathVector d[5];
              s->Evaluate(box.GetUMin() + (box.GetUMax() - box.GetUMin()) * i / 32,
                          box.GetVMin() + (box.GetVMax() - box.GetVMin()) * j / 32, &p, &d[0], &d[1], &d[2], &d[3],
                          &d[4]);
              for (int q = 0; q < 5; ++q) top[q] = std::max(top[q], d[q].Norm());
            }
          const double bound[5] = {b.su, b.sv, b.suu, b.suv, b.svv};
          for (int q = 0; q < 5; ++q) {
            EXPECT_LE(top[q], bound[q] * (1 + 1e-9) + 1e-12) << q;
            EXPECT_GE(top[q], bound[q] * (1 - 1e-2) - 1e-12) << q;
          }
        }
      }
    }
}

// Where the offset is not smooth the box is refused: a cone's offset across
// its apex, a spline's offset over a box where the base's normal vanishes (a
// net whose first row is one point); a pcurve running there has no finite
// bound. Away from those places the same bounds are finite.
TEST_F(DerivativeBounds, OffsetBoxesWhereTheNormalMayVanishAreRefused) {
  const KROMathAxis turned(KROMathPoint(1, -2, 3), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1),
                           KROMathVector(0.8, -0.6, 0));
  KROSurface* cone = f->CreateOffsetSurface(f->CreateCone(turned, 2.0, 1.0, 0.0, 6.0, -1.0, 4.0), 0.3);
  KROSurfaceBounds coneBounds;
  ASSERT_TRUE(coneBounds.Init(cone));
  KROSurLimits l;
  cone->GetLimits(l);
  // The apex lies at slant -2 / cos(1) (about -3.7).
  EXPECT_FALSE(coneBounds.Over(l.GetUMin(), l.GetUMax(), l.GetVMin(), l.GetVMax()).Refused());
  EXPECT_TRUE(coneBounds.Over(l.GetUMin(), l.GetUMax(), -5.0, 0.0).Refused());
  EXPECT_FALSE(coneBounds.Over(l.GetUMin(), l.GetUMax(), -9.0, -5.0).Refused());

  std::vector<KROMathPoint> grid;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      grid.push_back(i == 0 ? KROMathPoint(0, 1.5, 0) : KROMathPoint(i, j, 0.3 * std::sin(1.7 * i + j)));
  const KROKnotVector k3(3, 0, {0.0, 1.0}, {4, 4});
  KROSurface* fan = f->CreateNurbsSurface(k3, k3, grid);
  KROSurLimits fl;
  fan->GetLimits(fl);
  const double u0 = fl.GetUMin(), u1 = fl.GetUMax(), v0 = fl.GetVMin(), v1 = fl.GetVMax();
  // The offset is made away from the collapsed row (it would pass a centre
  // of curvature there); its parameters still run over the fan's.
  const KROSurLimits away(u0 + 0.5 * (u1 - u0), u1, v0, v1);
  KROSurface* offset = f->CreateOffsetSurface(fan, 0.1, &away);
  KROSurfaceBounds bounds;
  ASSERT_TRUE(bounds.Init(offset));
  const double w = u1 - u0;
  EXPECT_TRUE(bounds.Over(u0, u0 + 0.01 * w, v0, v1).Refused());
  EXPECT_FALSE(bounds.Over(u0 + 0.5 * w, u0 + 0.55 * w, v0, v0 + 0.05 * (v1 - v0)).Refused());
  const KROMathPoint2D a(u0, v0 + 0.2 * (v1 - v0)), b(u0 + 0.01 * w, v0 + 0.8 * (v1 - v0));
  KROCurveBounds curve;
  ASSERT_TRUE(curve.Init(f->CreatePNurbs(offset, KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}), {a, b})));
  EXPECT_FALSE(std::isfinite(curve.SecondOver(0.0, 1.0)));
  EXPECT_FALSE(std::isfinite(curve.FirstOver(0.0, 1.0)));
}

// Revolutions of offset profiles (the offsets of revolutions of meridian
// profiles) and extrusions of offset curves, grown and shrunk, in turned
// frames and about an oblique axis, an offset of such an offset (the
// toolkit folds the two offset curves into one), and a general offset over
// an extrusion of an offset curve (its third derivatives enter): every
// partial within its box's bound.
TEST_F(DerivativeBounds, OffsetProfilePartialsStayWithinTheirBounds) {
  KROSurface* turned =
      f->CreateRevolutionSurface(Profile(kTurned), kTurned.o, kTurned.z, 0.0, 5.0);
  // The profile's plane y = 0 holds the oblique axis through the origin.
  KROSurface* oblique = f->CreateRevolutionSurface(Profile(), KROMathPoint(0, 0, 0), KROMathVector(-0.6, 0, 0.8), 0.5, 4.0);
  KROSurface* circle = f->CreateRevolutionSurface(
      f->CreateCircle(KROMathAxis(kTurned.At(4, 0, 0), kTurned.x, kTurned.z, kTurned.Along(0, -1, 0)), 1.0, 0.0, 6.0),
      kTurned.o, kTurned.z, 0.0, 6.0);
  // Across the turned profile's plane: never along its tangent.
  const KROMathVector across = kTurned.y;
  const KROMathVector sweep = kTurned.Along(0.3, 1.0, 0.2);
  const struct {
    std::string name;
    KROSurface* s;
  } cases[] = {
      {"revolution grown", f->CreateOffsetSurface(turned, 0.3)},
      {"revolution shrunk", f->CreateOffsetSurface(turned, -0.25)},
      {"revolution about an oblique axis", f->CreateOffsetSurface(oblique, 0.2)},
      {"revolution of a circle shrunk", f->CreateOffsetSurface(circle, -0.4)},
      {"revolution of a circle grown", f->CreateOffsetSurface(circle, 0.5)},
      {"offset by -0.35 of an offset by 0.15", f->CreateOffsetSurface(f->CreateOffsetSurface(turned, 0.15), -0.35)},
      {"extrusion grown", ExtrusionOfOffset(Profile(kTurned), sweep, 0.3, across)},
      {"extrusion shrunk", ExtrusionOfOffset(Profile(kTurned), sweep, -0.2, across)},
      {"offset of an extrusion", f->CreateOffsetSurface(ExtrusionOfOffset(Profile(kTurned), sweep, 0.2, across), -0.1)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurfaceBounds bounds;
    ASSERT_TRUE(bounds.Init(k.s));
    ExpectPartialsWithinOverBoxes(k.s, bounds);
  }
}

// Where the offset curve's normal C' x D vanishes no box is bounded: an
// extrusion of an offset curve taken across a direction in the profile's
// own plane (C' along it where x' changes sign, found by bisection) is
// refused on every box about that parameter, however small, and bounded
// on small boxes beside it; a revolution of a profile whose speed vanishes
// at its start, offset away from the start, is refused on boxes at the
// start.
TEST_F(DerivativeBounds, OffsetProfileRangesWhereTheNormalMayVanishAreRefused) {
  for (const Frame& a : {kWorld, kTurned}) {
    KROCurve* profile = Profile(a);
    KROSurface* s = ExtrusionOfOffset(profile, a.Along(0.3, 1.0, 0.2), 0.2, a.z);
    KROSurfaceBounds bounds;
    ASSERT_TRUE(bounds.Init(s));
    KROCrvLimits cl;
    profile->GetLimits(cl);
    const auto slope = [&](double t) {
      KROMathPoint p;
      KROMathVector d1;
      profile->Evaluate(t, &p, &d1);
      return d1 * a.x;
    };
    // The first sign change of x' on a grid, then bisected.
    double lo = cl.GetLowValue(), hi = lo;
    const int n = 64;
    for (int i = 1; i <= n && slope(lo) * slope(hi) > 0.0; ++i) {
      lo = hi;
      hi = cl.GetLowValue() + (cl.GetHighValue() - cl.GetLowValue()) * i / n;
    }
    ASSERT_LT(slope(lo) * slope(hi), 0.0);
    for (int i = 0; i < 60; ++i) (slope(lo) * slope(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
    const double t = 0.5 * (lo + hi);
    KROSurLimits l;
    s->GetLimits(l);
    for (const double h : {0.1, 1.0e-3, 1.0e-7})
      EXPECT_TRUE(bounds.Over(t - h, t + 0.5 * h, l.GetVMin(), l.GetVMax()).Refused()) << h;
    EXPECT_FALSE(bounds.Over(t + 0.05, t + 0.055, l.GetVMin(), l.GetVMax()).Refused());
    EXPECT_FALSE(bounds.Over(t - 0.055, t - 0.05, l.GetVMin(), l.GetVMax()).Refused());
  }
  KROSurface* fan = f->CreateRevolutionSurface(Profile(kTurned, true), kTurned.o, kTurned.z, 0.0, 5.0);
  KROSurLimits fl;
  fan->GetLimits(fl);
  // Our u runs along the profile.
  const double u0 = fl.GetUMin(), w = fl.GetUMax() - u0, v0 = fl.GetVMin(), v1 = fl.GetVMax();
  const KROSurLimits away(u0 + 0.5 * w, fl.GetUMax(), v0, v1);
  KROSurface* offset = f->CreateOffsetSurface(fan, 0.1, &away);
  KROSurfaceBounds bounds;
  ASSERT_TRUE(bounds.Init(offset));
  EXPECT_TRUE(bounds.Over(u0, u0 + 0.01 * w, v0, v1).Refused());
  EXPECT_TRUE(bounds.Over(u0, u0 + 1.0e-6 * w, v0, v0 + 0.01 * (v1 - v0)).Refused());
  EXPECT_FALSE(bounds.Over(u0 + 0.5 * w, u0 + 0.55 * w, v0, v1).Refused());
}

// Rational splines and their offsets are bounded over a box from their
// Bezier pieces cut to it: on 16 x 16 boxes of a patch with weights from
// 0.25 to 3 (turned) and of one of two spans each way, and of offsets
// grown and shrunk of the two with weights within 15 % and 20 % of 1,
// every box is bounded (or at worst its quarters) and each bound stays
// within a set factor of the
// largest partial of its order sampled on its box (bounds over the whole
// spline are 2,000 to 4,000 times those partials on such boxes and leave
// the offsets' boxes refused).
TEST_F(DerivativeBounds, RationalBoundsFollowTheBox) {
  std::vector<KROMathPoint> grid;
  std::vector<double> weights;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      grid.push_back(kTurned.At(i, j, 0.3 * std::sin(1.7 * i + j)));
      weights.push_back(0.25 + 2.75 * std::fabs(std::sin(1.3 * (4 * i + j) + 0.4)));
    }
  std::vector<KROMathPoint> wide;
  std::vector<double> wideWeights;
  WideNet(wide, wideWeights);
  const KROKnotVector k3(3, 0, {0.0, 1.0}, {4, 4}), k32(3, 0, {0.0, 0.35, 1.0}, {4, 1, 4});
  KROSurface* patch = f->CreateNurbsSurface(k3, k3, grid, &weights);
  KROSurface* spans = f->CreateNurbsSurface(k32, k32, wide, &wideWeights);
  std::vector<double> mild, mildWide;
  for (double w : weights) mild.push_back(0.85 + 0.1 * w);
  for (double w : wideWeights) mildWide.push_back(0.8 + 0.2 * w);
  KROSurface* mildPatch = f->CreateNurbsSurface(k3, k3, grid, &mild);
  KROSurface* mildSpans = f->CreateNurbsSurface(k32, k32, wide, &mildWide);
  const struct {
    std::string name;
    KROSurface* s;
    double factor;
  } cases[] = {
      {"patch", patch, 3.0},
      {"two spans", spans, 10.0},
      {"offset grown", f->CreateOffsetSurface(mildPatch, 0.1), 8.0},
      {"offset shrunk", f->CreateOffsetSurface(mildPatch, -0.1), 8.0},
      {"offset of two spans grown", f->CreateOffsetSurface(mildSpans, 0.1), 60.0},
      {"offset of two spans shrunk", f->CreateOffsetSurface(mildSpans, -0.1), 60.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurfaceBounds bounds;
    ASSERT_TRUE(bounds.Init(k.s));
    KROSurLimits l;
    k.s->GetLimits(l);
    const int n = 16, m = 6;
    const double du = (l.GetUMax() - l.GetUMin()) / n, dv = (l.GetVMax() - l.GetVMin()) / n;
    double worst = 0.0;
    for (int bu = 0; bu < n; ++bu)
      for (int bv = 0; bv < n; ++bv) {
        const double u0 = l.GetUMin() + bu * du, v0 = l.GetVMin() + bv * dv;
        const KROPatchBound b = bounds.Over(u0, u0 + du, v0, v0 + dv);
        if (b.Refused()) {
          // Not yet proven away from a vanishing normal: its quarters are.
          for (int q = 0; q < 4; ++q) {
            const double a = u0 + 0.5 * du * (q % 2), c = v0 + 0.5 * dv * (q / 2);
            EXPECT_FALSE(bounds.Over(a, a + 0.5 * du, c, c + 0.5 * dv).Refused()) << bu << " " << bv;
          }
          continue;
        }
        double top[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i <= m; ++i)
          for (int j = 0; j <= m; ++j) {
            ExpectPartialsWithin(k.s, u0 + du * i / m, v0 + dv * j / m, b);
            KROMathPoint p;
            KROMathVector d[5];
            k.s->Evaluate(u0 + du * i / m, v0 + dv * j / m, &p, &d[0], &d[1], &d[2], &d[3], &d[4]);
            for (int q = 0; q < 5; ++q) top[q] = std::max(top[q], d[q].Norm());
          }
        // The first and second derivatives together, against the largest
        // of their kind (a mixed partial may nearly vanish on a box).
        worst = std::max(worst, std::max(b.su, b.sv) / std::max(top[0], top[1]));
        worst = std::max(worst, std::max({b.suu, b.suv, b.svv}) / std::max({top[2], top[3], top[4]}));
      }
    EXPECT_LT(worst, k.factor);
  }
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
