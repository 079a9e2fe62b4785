// Degeneration levels of offset values: at, short of and past the focal
// offset of a cylinder and a sphere, and the sons of a homotopy that carry
// them.
#include <gtest/gtest.h>

#include <cmath>

#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilDegen.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::FactoryScope;

namespace {

struct DegenCase {
  bool sphere;
  double inward;  // the offset towards the centre of curvature
  int16_t level;
};
class Degeneration : public ::testing::TestWithParam<DegenCase> {};

// Cylinder r = 5 and sphere R = 10 (their attributes made for the input):
// inward by the radius collapses exactly (within the resolution), short of
// it or outward is regular, beyond it is past the collapse. The surface
// rep of the value is made on the way.
TEST_P(Degeneration, LevelsAgainstTheRadius) {
  const DegenCase c = GetParam();
  FactoryScope f;
  KROBody* body = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROGeoFactory* g = f.Get();
  KROSurface* s = nullptr;
  if (c.sphere)
    s = g->CreateSphere(KROMathPoint(0, 0, 0), 10.0);
  else
    s = g->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROOffSurAtt* att = new KROOffSurAtt(&context, s);
  const KROMathPoint at = c.sphere ? KROMathPoint(6, 8, 0) : KROMathPoint(3, 4, 2);
  KROSurParam p;
  s->GetParamOfPoint(at, p);
  p.SetReference(s);
  // The surface's normal points away from the axis or centre, or towards it.
  const KROMathVector radial(at.GetX(), at.GetY(), c.sphere ? at.GetZ() : 0.0);
  const double outward = KROMathVector(s->EvalNormal(p)) * radial > 0.0 ? 1.0 : -1.0;
  const double value = -c.inward * outward;
  CapturedStreams quiet;
  EXPECT_EQ(KROhkUtilDegen::GetTypeOfDegeneration(&context, att, p, value), c.level) << c.inward;
  quiet.End();
  EXPECT_NE(att->GetSurfRep(value, 0), nullptr);
}
INSTANTIATE_TEST_SUITE_P(
    Radii, Degeneration,
    ::testing::Values(DegenCase{false, 5.0, 1}, DegenCase{false, 5.0 + 0.0004, 1}, DegenCase{false, 4.0, 0},
                      DegenCase{false, 6.0, 2}, DegenCase{false, -3.0, 0}, DegenCase{true, 10.0, 1},
                      DegenCase{true, 4.0, 0}, DegenCase{true, 12.0, 2}, DegenCase{true, -2.0, 0}));

// A pole is a singular point of the sphere, not a collapse: regular both
// ways.
TEST(Degeneration, PoleIsRegular) {
  FactoryScope f;
  KROBody* body = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROSurface* s = f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 10.0);
  KROOffSurAtt* att = new KROOffSurAtt(&context, s);
  KROSurParam p;
  s->GetParamOfPoint(KROMathPoint(0, 0, 10), p);
  p.SetReference(s);
  for (double d : {2.0, -4.0}) EXPECT_EQ(KROhkUtilDegen::GetTypeOfDegeneration(&context, att, p, d), 0) << d;
}

}  // namespace
