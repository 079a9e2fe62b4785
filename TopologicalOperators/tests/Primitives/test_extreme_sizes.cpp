// Primitives and skins of extreme sizes: tiny, just under the resolution,
// huge, not finite. Each is refused with the operators' error class and
// leaves nothing in the factory.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "KROFaceOperator.h"
#include "KROMathAxis.h"
#include "KROPrimitiveFixtures.h"

using namespace kro_fixtures;

namespace {

const double kRes = 0.001;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A primitive, or an operator on a plane the caller made before (and keeps).
struct Shape {
  const char* name;
  std::function<void(KROGeoFactory*, KROPlane*, double)> build;
};

const Shape kShapes[] = {
    {"cuboid", [](KROGeoFactory* f, KROPlane*, double s) { MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(s, s, s)); }},
    {"cylinder height",
     [](KROGeoFactory* f, KROPlane*, double s) { MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, s), 1.0); }},
    {"cylinder radius",
     [](KROGeoFactory* f, KROPlane*, double s) { MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1), s); }},
    {"sphere", [](KROGeoFactory* f, KROPlane*, double s) { MakeSphere(f, KROMathPoint(0, 0, 0), s); }},
    {"torus", [](KROGeoFactory* f, KROPlane*, double s) { MakeTorus(f, KROMathPoint(0, 0, 0), 2.0 * s, s); }},
    {"pyramid",
     [](KROGeoFactory* f, KROPlane*, double s) {
       MakePyramid(f, KROMathPoint(0, 0, 0), KROMathPoint(s, 0, 0), KROMathPoint(0, s, 0), KROMathPoint(0, 0, s));
     }},
    {"skin of a plane in a box",
     [](KROGeoFactory* f, KROPlane* plane, double s) {
       KROSkinOperator op(f, plane, KROMathBox(-s / 2, s / 2, -s / 2, s / 2, -s / 2, s / 2));
       op.Run();
     }},
    {"face of a plane in a box",
     [](KROGeoFactory* f, KROPlane* plane, double s) {
       CapturedStreams quiet;
       KROFaceOperator op(f, plane, KROMathBox(-s / 2, s / 2, -s / 2, s / 2, -s / 2, s / 2));
       op.Run();
     }},
};

}  // namespace

// Below the resolution or not finite: the operators' own refusal; beyond
// the model size: the factory's, converted.
TEST(ExtremeSizes, RefusedWithTheOperatorsErrorAndNothingLeft) {
  const struct {
    double size;
    const char* key;
  } sizes[] = {{1e-300, "TopOpInInvalidGeometry"}, {0.9 * kRes, "TopOpInInvalidGeometry"},
               {1e155, "GeoObInLimits"},           {1e200, "GeoObInLimits"},
               {1e300, "GeoObInLimits"},           {kNaN, "TopOpInInvalidGeometry"},
               {kInf, "TopOpInInvalidGeometry"}};
  for (const Shape& shape : kShapes) {
    for (const auto& c : sizes) {
      const double s = c.size;
      SCOPED_TRACE(std::string(shape.name) + " of size " + std::to_string(s));
      FactoryScope f(kRes);
      CapturedStreams quiet;
      KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
      const CaughtError e = CatchError([&] { shape.build(f, plane, s); });
      EXPECT_EQ(e.className, "KROTopOpInError");
      EXPECT_EQ(e.key, c.key);
      EXPECT_EQ(f.Get()->GetNbObjects(), 1);
      EXPECT_EQ(f.Get()->IsValidObject(plane), 1);
    }
  }
}
