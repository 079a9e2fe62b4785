// The within proof over surfaces cut into the rational patches of the
// geometry toolkit's conversion: exact only where the conversion is (the
// elementary surfaces and their offsets); an offset of a spline patch,
// which the toolkit only fits, is never proven on its fit.
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

using kro_platform::KROSurfaceWithinSurface;

namespace {

const double kResolution = 1.0e-7;

class ConvertedPieces : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  static KROSurLimits Box(const KROSurface* s) {
    KROSurLimits l;
    s->GetLimits(l);
    return l;
  }
  KROGeoFactory* f = nullptr;
};

// An offset of a bicubic bump: the toolkit's conversion fits it within some
// 1e-5, not exactly. The fit, made a spline surface of its own, lies off the
// true offset by more than a third of its largest gap; the offset is not
// proven within that of the fit (its pieces were the fit's own patches, so
// it was, at distance 0).
TEST_F(ConvertedPieces, OffsetOfASplinePatchIsNotProvenOnTheToolkitsFit) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      poles.emplace_back(i, 0.5 * i + j, ((i == 1 || i == 2) && (j == 1 || j == 2)) ? 2.0 : 0.0);
  const KROKnotVector cubic(3, 0, {0.0, 1.0}, {4, 4});
  KRONurbsSurface* bump = f->CreateNurbsSurface(cubic, cubic, poles);
  for (const double d : {0.3, -0.2}) {
    SCOPED_TRACE(d);
    KROSurface* offset = f->CreateOffsetSurface(bump, d);
    // The same offset in the toolkit's terms, on the side ours takes.
    TColgp_Array2OfPnt net(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const KROMathPoint& q = poles[4 * i + j];
        net(i + 1, j + 1) = gp_Pnt(q.GetX(), q.GetY(), q.GetZ());
      }
    KROMathPoint middle;
    offset->Evaluate(0.5, 0.5, &middle);
    Handle(Geom_Surface) occt = new Geom_OffsetSurface(new Geom_BezierSurface(net), d);
    if (occt->Value(0.5, 0.5).Distance(gp_Pnt(middle.GetX(), middle.GetY(), middle.GetZ())) > 1.0e-9)
      occt = new Geom_OffsetSurface(new Geom_BezierSurface(net), -d);
    ASSERT_LT(occt->Value(0.5, 0.5).Distance(gp_Pnt(middle.GetX(), middle.GetY(), middle.GetZ())), 1.0e-9);
    const Handle(Geom_BSplineSurface) fit =
        GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(occt, 0.0, 1.0, 0.0, 1.0));
    ASSERT_FALSE(fit->IsURational() || fit->IsVRational());
    // The fit as a spline surface of the factory.
    auto knots = [](int degree, int n, auto knot, auto mult) {
      std::vector<double> breaks;
      std::vector<int> mults;
      for (int k = 1; k <= n; ++k) {
        breaks.push_back(knot(k));
        mults.push_back(mult(k));
      }
      return KROKnotVector(degree, 0, breaks, mults);
    };
    const KROKnotVector ku = knots(fit->UDegree(), fit->NbUKnots(), [&](int k) { return fit->UKnot(k); },
                                   [&](int k) { return fit->UMultiplicity(k); });
    const KROKnotVector kv = knots(fit->VDegree(), fit->NbVKnots(), [&](int k) { return fit->VKnot(k); },
                                   [&](int k) { return fit->VMultiplicity(k); });
    std::vector<KROMathPoint> fitPoles;
    for (int i = 1; i <= fit->NbUPoles(); ++i)
      for (int j = 1; j <= fit->NbVPoles(); ++j) {
        const gp_Pnt& p = fit->Pole(i, j);
        fitPoles.emplace_back(p.X(), p.Y(), p.Z());
      }
    KRONurbsSurface* copy = f->CreateNurbsSurface(ku, kv, fitPoles);
    // The largest gap of the true offset to the fit, from its feet on a
    // grid (a lower bound of the true largest gap).
    double gap = 0.0;
    const int n = 24;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        KROMathPoint p;
        offset->Evaluate(static_cast<double>(i) / n, static_cast<double>(j) / n, &p);
        GeomAPI_ProjectPointOnSurf foot(gp_Pnt(p.GetX(), p.GetY(), p.GetZ()), fit);
        ASSERT_GT(foot.NbPoints(), 0);
        gap = std::max(gap, foot.LowerDistance());
      }
    ASSERT_GT(gap, 30.0 * kResolution);
    const KROSurLimits box(0.0, 1.0, 0.0, 1.0);
    EXPECT_FALSE(KROSurfaceWithinSurface(offset, box, copy, Box(copy), gap / 3.0));
  }
}

// Two offsets of one bicubic bump, by d and d + 0.01, lie 0.01 apart
// everywhere (parallel surfaces): sampled in their own parameters and
// bounded through the bump's derivatives, the one is proven within 0.03 of
// the other and refuted within 0.005, grown and shrunk.
TEST_F(ConvertedPieces, ParallelOffsetsOfASplinePatchAreProvenAtTheirDistance) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      poles.emplace_back(i, 0.5 * i + j, ((i == 1 || i == 2) && (j == 1 || j == 2)) ? 0.8 : 0.0);
  const KROKnotVector cubic(3, 0, {0.0, 1.0}, {4, 4});
  KRONurbsSurface* bump = f->CreateNurbsSurface(cubic, cubic, poles);
  for (const double d : {0.2, -0.15}) {
    SCOPED_TRACE(d);
    KROSurface* offset = f->CreateOffsetSurface(bump, d);
    KROSurface* further = f->CreateOffsetSurface(bump, d + 0.01);
    EXPECT_TRUE(KROSurfaceWithinSurface(offset, Box(offset), further, Box(further), 0.03));
    EXPECT_FALSE(KROSurfaceWithinSurface(offset, Box(offset), further, Box(further), 0.005));
  }
}

// Two offsets of one revolution of a cubic meridian profile, by d and d +
// 0.01, are revolutions of the profile's offset curves 0.01 apart
// everywhere: sampled and bounded through the offset curves' derivatives,
// the one is proven within 0.03 of the other and refuted within 0.005,
// grown and shrunk, in a turned frame.
TEST_F(ConvertedPieces, ParallelOffsetsOfARevolutionAreProvenAtTheirDistance) {
  const KROMathDirection z(1, 2, 2), x(2, -1, 0);
  const KROMathPoint o(1, -2, 3);
  // The profile in the meridian plane spanned by x and z.
  auto at = [&](double a, double c) { return o + KROMathVector(x) * a + KROMathVector(z) * c; };
  KROCurve* profile = f->CreateNurbsCurve(KROKnotVector(3, 0, {0.0, 0.4, 1.0}, {4, 1, 4}),
                                          {at(2, 0), at(2.5, 1), at(2.3, 2), at(2.8, 3), at(2.6, 4)});
  KROSurface* revolution = f->CreateRevolutionSurface(profile, o, KROMathVector(z), 0.0, 2.0);
  for (const double d : {0.1, -0.15}) {
    SCOPED_TRACE(d);
    KROSurface* offset = f->CreateOffsetSurface(revolution, d);
    KROSurface* further = f->CreateOffsetSurface(revolution, d + 0.01);
    EXPECT_TRUE(KROSurfaceWithinSurface(offset, Box(offset), further, Box(further), 0.03));
    EXPECT_FALSE(KROSurfaceWithinSurface(offset, Box(offset), further, Box(further), 0.005));
  }
}

// An offset cylinder, sphere or torus is a surface of the same kind,
// converted exactly: it is proven within 1e-3 of that surface in
// closed form (a tolerance whose proof fits the piece budget), and not of
// one 1e-2 off it. Turned
// frames, inward and outward offsets.
TEST_F(ConvertedPieces, ElementaryOffsetsStayExactlyProven) {
  const KROMathDirection d(1, 2, 2), e1(2, -1, 0);
  const KROMathDirection e2(d ^ e1);
  const KROMathAxis axis(KROMathPoint(1, -2, 3), e1, e2, d);
  struct Case {
    const char* name;
    KROSurface* base;
    double value;
    std::function<KROSurface*(double)> same;  // the offset in closed form, moved by a further amount
  };
  const double a = 0.0, b = KRO2PI;
  const Case cases[] = {
      {"sphere outwards", f->CreateSphere(axis, 3.0), 0.7,
       [&](double m) { return f->CreateSphere(axis, 3.7 + m); }},
      {"sphere inwards", f->CreateSphere(axis, 3.0), -1.1,
       [&](double m) { return f->CreateSphere(axis, 1.9 + m); }},
      {"cylinder", f->CreateCylinder(axis, 2.0, -3.0, 4.0, a, b), 0.6,
       [&](double m) { return f->CreateCylinder(axis, 2.6 + m, -3.0, 4.0, a, b); }},
      {"torus outwards", f->CreateTorus(axis, 5.0, a, b, 1.0, a, b), 0.4,
       [&](double m) { return f->CreateTorus(axis, 5.0, a, b, 1.4 + m, a, b); }},
      {"torus inwards", f->CreateTorus(axis, 5.0, a, b, 1.0, a, b), -0.5,
       [&](double m) { return f->CreateTorus(axis, 5.0, a, b, 0.5 + m, a, b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* offset = f->CreateOffsetSurface(c.base, c.value);
    KROSurface* same = c.same(0.0);
    KROSurface* off = c.same(1.0e-2);
    // A patch of the offset away from its seams and poles.
    const KROSurLimits l = Box(offset);
    const double du = l.GetUMax() - l.GetUMin(), dv = l.GetVMax() - l.GetVMin();
    const KROSurLimits patch(l.GetUMin() + 0.2 * du, l.GetUMin() + 0.45 * du, l.GetVMin() + 0.3 * dv,
                             l.GetVMin() + 0.6 * dv);
    EXPECT_TRUE(KROSurfaceWithinSurface(offset, patch, same, Box(same), 1.0e-3));
    EXPECT_FALSE(KROSurfaceWithinSurface(offset, patch, off, Box(off), 1.0e-3));
  }
}

}  // namespace

namespace {

// A whole closed offset sphere, cylinder or torus (both seams, the poles)
// is proven within 3e-2 of its closed form and not of the closed form moved
// by 0.1. At 1e-2 the offset sphere and cylinder answer as their closed
// forms do against themselves (proven); smaller tolerances on a whole
// surface need more pieces than the budget (the target's bending leaves
// pieces about sqrt(8 tol r) across), for the closed form as for the
// offset.
TEST_F(ConvertedPieces, WholeClosedOffsetsAnswerAsTheirClosedForms) {
  const KROMathDirection d(1, 2, 2), e1(2, -1, 0);
  const KROMathDirection e2(d ^ e1);
  const KROMathAxis axis(KROMathPoint(1, -2, 3), e1, e2, d);
  const double a = 0.0, b = KRO2PI;
  const struct {
    const char* name;
    KROSurface* base;
    double value;
    std::function<KROSurface*(double)> same;
    bool atOneHundredth;
  } cases[] = {
      {"sphere", f->CreateSphere(axis, 3.0), 0.7, [&](double m) { return f->CreateSphere(axis, 3.7 + m); }, true},
      {"cylinder", f->CreateCylinder(axis, 2.0, -3.0, 4.0, a, b), 0.6,
       [&](double m) { return f->CreateCylinder(axis, 2.6 + m, -3.0, 4.0, a, b); }, true},
      {"torus", f->CreateTorus(axis, 5.0, a, b, 1.0, a, b), -0.4,
       [&](double m) { return f->CreateTorus(axis, 5.0, a, b, 0.6 + m, a, b); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* offset = f->CreateOffsetSurface(c.base, c.value);
    KROSurface* same = c.same(0.0);
    KROSurface* off = c.same(0.1);
    EXPECT_TRUE(KROSurfaceWithinSurface(offset, Box(offset), same, Box(same), 3.0e-2));
    EXPECT_FALSE(KROSurfaceWithinSurface(offset, Box(offset), off, Box(off), 3.0e-2));
    if (!c.atOneHundredth) continue;
    EXPECT_TRUE(KROSurfaceWithinSurface(same, Box(same), same, Box(same), 1.0e-2));
    EXPECT_TRUE(KROSurfaceWithinSurface(offset, Box(offset), same, Box(same), 1.0e-2));
  }
}

}  // namespace
