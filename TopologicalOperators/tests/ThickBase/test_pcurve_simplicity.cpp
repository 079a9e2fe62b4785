// Ranking of pcurves by simplicity: pline, then conics, then NURBS pcurves
// by degree; ties answer 0 and the answer is antisymmetric.
#include <gtest/gtest.h>

#include <vector>

#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROhkUtil.h"

using namespace kro_fixtures;

// Builds one pcurve of each kind on a plane and compares them pairwise in both directions, so a
// wrong order or an asymmetric answer shows up. A null pcurve is a legal argument and ranks after
// all the others.
TEST(HkUtil, PCurvesRankedBySimplicity) {
  FactoryScope f;
  KROPlane* p = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* line = f.Get()->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), p);
  KROPCircle* circle = f.Get()->CreatePCircle(1.0, KROSurParam(0, 0), 0.0, KROPI, p);
  const std::vector<KROMathPoint2D> poles2 = {{0, 0}, {1, 1}, {2, 0}};
  const std::vector<KROMathPoint2D> poles3 = {{0, 0}, {1, 1}, {2, -1}, {3, 0}};
  // The multiplicities must add up to poles + degree + 1: 3 + 3 = 3 + 2 + 1 here, and 4 + 4 = 4 +
  // 3 + 1 for the cubic.
  KROPNurbs* quadratic = f.Get()->CreatePNurbs(p, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), poles2);
  KROPNurbs* cubic = f.Get()->CreatePNurbs(p, KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), poles3);
  // In increasing rank; each simpler than every later one.
  const std::vector<const KROPCurve*> ranked = {line, circle, quadratic, cubic, nullptr};
  for (size_t i = 0; i < ranked.size(); ++i) {
    EXPECT_EQ(KROhkUtil::ComparePCurveSimplicity(ranked[i], ranked[i]), 0);
    // Starting at i + 1 visits each of the ten pairs once.
    for (size_t j = i + 1; j < ranked.size(); ++j) {
      EXPECT_EQ(KROhkUtil::ComparePCurveSimplicity(ranked[i], ranked[j]), -1) << i << " " << j;
      EXPECT_EQ(KROhkUtil::ComparePCurveSimplicity(ranked[j], ranked[i]), 1) << i << " " << j;
    }
  }
  // Another direction and length still tie, since lines are not ranked among themselves.
  KROPLine* other = f.Get()->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 3), p);
  EXPECT_EQ(KROhkUtil::ComparePCurveSimplicity(line, other), 0);
}
