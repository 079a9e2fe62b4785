// Sphere, cylinder, cone and torus translators against closed forms; a torus
// whose angle-0 point is off its major radius through the polynomial path.
#include <gtest/gtest.h>

#include <cmath>

#include "KROLegacyCreate.h"
#include "KROMathConstants.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxSurface.h"
#include "TranslatorFixture.h"

namespace {

class QuadricTest : public TranslatorFixture {
 protected:
  KROSurface* Quadric(int kind, const double definition[12], const double limits[4]) {
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeQuadric(model, kind, definition, limits, e, err), 0);
    const std::vector<KROGeometry*> results = Translate(e);
    return results.size() == 1 ? dynamic_cast<KROSurface*>(results[0]) : nullptr;
  }
};

}  // namespace

TEST_F(QuadricTest, ConeFromItsLargerEnd) {
  // Radius 10 at A = (0,0,0), 5 at B = (0,0,10), angles 0..pi/2.
  const double def[12] = {0, 0, 0, 0, 0, 0, 10, 10, 5, 1, 0, 0};
  const double lim[4] = {0, KROPIBY2, 0, 0};
  KROSurface* cone = Quadric(KROLegacyCone, def, lim);
  ASSERT_NE(cone, nullptr);
  // Angles [3 pi/2, 2 pi]; u is the arc length at the origin's radius 5.
  KROSurLimits limits;
  cone->GetLimits(limits);
  EXPECT_NEAR(limits.GetUMin() / 5, 3 * KROPIBY2, 1e-12);
  EXPECT_NEAR(limits.GetUMax() / 5, KRO2PI, 1e-12);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double u = limits.GetUMin() + (limits.GetUMax() - limits.GetUMin()) * i / 20;
      const double v = limits.GetVMin() + (limits.GetVMax() - limits.GetVMin()) * j / 20;
      const KROMathPoint p = cone->EvalPoint(u, v);
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 10 - p.GetZ() / 2, 1e-9);
      EXPECT_GE(p.GetZ(), -1e-9);
      EXPECT_LE(p.GetZ(), 10 + 1e-9);
    }
  // The origin is B: its parameters' point at the start of the generatrix.
  EXPECT_NEAR(cone->EvalPoint(limits.GetUMin(), limits.GetVMin()).GetZ(), 10, 1e-9);
}

TEST_F(QuadricTest, SphereLatitudesFromThePoleAngles) {
  const double def[12] = {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0};
  const double lim[4] = {0, KROPIBY2, 0, KROPIBY2};
  KROSurface* sphere = Quadric(KROLegacySphere, def, lim);
  ASSERT_NE(sphere, nullptr);
  // Latitudes [0, pi/2]: every point at or above the equator, 3 from the centre.
  KROSurLimits limits;
  sphere->GetLimits(limits);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double u = limits.GetUMin() + (limits.GetUMax() - limits.GetUMin()) * i / 20;
      const double v = limits.GetVMin() + (limits.GetVMax() - limits.GetVMin()) * j / 20;
      const KROMathPoint p = sphere->EvalPoint(u, v);
      EXPECT_NEAR(p.ToVector().Norm(), 3, 1e-12);
      EXPECT_GE(p.GetZ(), -1e-12);
    }
}

TEST_F(QuadricTest, CylinderAxisRangeAndCentring) {
  // Short: origin at P1, axis range 0..10; angles 2 pi..3 pi become 0..pi.
  const double def[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0};
  const double lim[4] = {KRO2PI, 3 * KROPI, 0, 0};
  KROSurface* cylinder = Quadric(KROLegacyCylinder, def, lim);
  ASSERT_NE(cylinder, nullptr);
  KROSurLimits limits;
  cylinder->GetLimits(limits);
  const KROMathPoint start = cylinder->EvalPoint(limits.GetUMin(), limits.GetVMin());
  const KROMathPoint end = cylinder->EvalPoint(limits.GetUMax(), limits.GetVMax());
  EXPECT_NEAR(start.GetZ(), 0, 1e-9);
  EXPECT_NEAR(end.GetZ(), 10, 1e-9);
  EXPECT_NEAR(start.GetX(), 5, 1e-9);   // angle 0 along x
  EXPECT_NEAR(end.GetX(), -5, 1e-9);    // angle pi
  // Longer than a tenth of the model size: centred on its axis.
  const double longDef[12] = {0, 0, 0, 0, 0, 0, 3.0e5, 5, 0, 1, 0, 0};
  const double longLim[4] = {0, KROPI, 0, 0};
  KROSurface* centred = Quadric(KROLegacyCylinder, longDef, longLim);
  ASSERT_NE(centred, nullptr);
  centred->GetLimits(limits);
  EXPECT_NEAR(centred->EvalPoint(limits.GetUMin(), limits.GetVMin()).GetZ(), 0, 1e-6);
  EXPECT_NEAR(centred->EvalPoint(limits.GetUMin(), limits.GetVMax()).GetZ(), 3.0e5, 1e-6);
}

TEST_F(QuadricTest, TorusWithItsAngleZeroPointOffTheMajorRadiusIsTranslatedAsAPolynomialSurface) {
  const double def[12] = {0, 0, 0, 0, 1, 4, 0, 0, 1, 4, 0, 0};
  const double lim[4] = {0, KROPI, 0, KROPI};
  KROSurface* torus = Quadric(KROLegacyTorus, def, lim);
  ASSERT_NE(torus, nullptr);
  KROSurLimits limits;
  torus->GetLimits(limits);
  const KROMathPoint p = torus->EvalPoint(limits.GetUMin(), limits.GetVMin());
  EXPECT_NEAR(p.GetX(), 5, 1e-9);
  // The angle-0 point outside the major radius (second angle from the
  // outer side) and inside it (from the inner side): the older torus is
  // translated through its polynomial approximation, within the resolution
  // of the torus and over its angle ranges.
  const double resolution = factory->GetResolution(0);
  for (const double q : {4.5, 2.0}) {
    SCOPED_TRACE(q);
    const double off[12] = {0, 0, 0, 0, 1, 4, 0, 0, 1, q, 0, 0};
    int32_t e = 0, err = 0;
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyTorus, off, lim, e, err), 0);
    std::vector<KROZimToPyx*> list;
    AddObject(model, e, factory, *table, list);
    ASSERT_EQ(list.size(), 1u);
    list[0]->Run(*table);
    const KROZimToPyxSurface* translator = dynamic_cast<const KROZimToPyxSurface*>(list[0]);
    ASSERT_NE(translator, nullptr);
    const KROZimToPyxSurface* support = translator->GetEffectiveSupport();
    ASSERT_NE(dynamic_cast<const KROZimToPyxBezierSurface*>(support), nullptr);
    EXPECT_EQ(translator->GetResults(), support->GetResults());
    EXPECT_EQ(translator->GetNbSurfaceInU(), support->GetNbSurfaceInU());
    EXPECT_EQ(translator->GetNbSurfaceInV(), support->GetNbSurfaceInV());
    EXPECT_EQ(translator->GetIthNodalCutU(), support->GetIthNodalCutU());
    EXPECT_EQ(translator->GetRthNodalCutV(), support->GetRthNodalCutV());
    const std::vector<KROGeometry*>& results = translator->GetResults();
    ASSERT_EQ(results.size(), static_cast<size_t>(translator->GetNbSurfaceInU() * translator->GetNbSurfaceInV()));
    // The quintic patches join C2: one surface, no nodal cut.
    EXPECT_EQ(results.size(), 1u);
    for (KROGeometry* g : results) {
      KROSurface* s = dynamic_cast<KROSurface*>(g);
      ASSERT_NE(s, nullptr);
      s->GetLimits(limits);
      for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
          const double u = limits.GetUMin() + (limits.GetUMax() - limits.GetUMin()) * i / 20;
          const double v = limits.GetVMin() + (limits.GetVMax() - limits.GetVMin()) * j / 20;
          const KROMathPoint at = s->EvalPoint(u, v);
          const double rho = std::hypot(at.GetX(), at.GetY());
          EXPECT_LE(std::fabs(std::hypot(rho - 4, at.GetZ()) - 1), resolution) << i << " " << j;
          EXPECT_GE(at.GetY(), -resolution);  // angles 0..pi about the axis
          // Second angles 0..pi: above the equator from the outer side,
          // below it from the inner side.
          EXPECT_GE((q > 4 ? 1 : -1) * at.GetZ(), -resolution);
        }
    }
    // The corners are the torus's: the start on the side the second angle
    // starts from, the end of the second angle on the other.
    KROSurface* first = dynamic_cast<KROSurface*>(results.front());
    first->GetLimits(limits);
    const double startX = q > 4 ? 5 : 3, endX = q > 4 ? 3 : 5;
    EXPECT_LE(first->EvalPoint(limits.GetUMin(), limits.GetVMin()).DistanceTo(KROMathPoint(startX, 0, 0)), resolution);
    EXPECT_LE(first->EvalPoint(limits.GetUMin(), limits.GetVMax()).DistanceTo(KROMathPoint(endX, 0, 0)), resolution);
    EXPECT_LE(first->EvalPoint(limits.GetUMax(), limits.GetVMin()).DistanceTo(KROMathPoint(-startX, 0, 0)),
              resolution);
  }
}

// The orientation against the older surface's normal at the middle of its
// parameters. Older cylinder and cone: the angle turns about the axis from
// the first to the second axis point, the second parameter runs from the
// first to the second, so their normal points outwards like the newer
// one's (the cone made from its smaller end turns the other way about the
// reversed axis: outwards again). Older sphere: the second parameter is the
// angle from the pole, so east x south points inwards: -1, however placed.
TEST_F(QuadricTest, OrientationAgainstTheOlderNormal) {
  const double s = std::sqrt(0.5);
  struct Case {
    const char* name;
    int kind;
    double def[12], lim[4];
    int orientation;
  };
  const Case cases[] = {
      {"cylinder", KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0}, 1},
      {"cylinder, axis down", KROLegacyCylinder, {0, 1, 2, 10, 1, 2, 0, 5, 0, 0, 1, 0}, {0, KROPI, 0, 0}, 1},
      {"cone from its smaller end", KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 5, 10, 1, 0, 0}, {0, KROPIBY2, 0, 0}, 1},
      {"cone from its larger end", KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 10, 5, 1, 0, 0}, {0, KROPIBY2, 0, 0}, 1},
      {"sphere", KROLegacySphere, {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0}, {0, KRO2PI, 0, KROPI}, -1},
      {"turned sphere", KROLegacySphere, {0, 1, 2, 3, 2, 0, 0, 0, s, s, 0, 0}, {0, KROPIBY2, 0, KROPIBY2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t e = 0, err = 0;
    ASSERT_EQ(KROLegacyMakeQuadric(model, c.kind, c.def, c.lim, e, err), 0);
    std::vector<KROZimToPyx*> list;
    AddObject(model, e, factory, *table, list);
    ASSERT_EQ(list.size(), 1u);
    list[0]->Run(*table);
    ASSERT_EQ(list[0]->GetResults().size(), 1u);
    EXPECT_EQ(list[0]->GetOrientation(), c.orientation);
    EXPECT_EQ(ComputeSurfaceOrientation(model, e, list[0]->GetResults()), c.orientation);
  }
}
