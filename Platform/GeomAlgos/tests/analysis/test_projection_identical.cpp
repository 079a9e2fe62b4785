// A straight pcurve of one surface projected normally onto another surface
// object of the same geometry: where the two charts differ by an affine map
// (planes; cylinders, cones, spheres and tori about one axis, whatever the
// origin, the turn about the axis or its sense) the image is straight, and
// every point of it is the curve's own point; on a sphere about another
// axis the image is not straight and the answer is a fit within the
// resolution.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "AnalysisTestUtil.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

namespace {

// A surface made in a given frame (the same geometry for every frame of a
// row).
using MakeSurface = std::function<KROSurface*(KROGeoFactory*, const KROMathAxis&)>;

struct IdenticalCase {
  std::string name;
  MakeSurface make;
  KROMathAxis frameA, frameB;
  double u0, v0, u1, v1;  // the straight pcurve on A
  bool straight;          // the image is straight
};

void PrintTo(const IdenticalCase& c, std::ostream* os) { *os << c.name; }

// The axis of the harness's seed-16 torus.
const KROMathVector kSeedAxis(0.31369785259828159, -0.44080661945124622, -0.84100129698068304);
const KROMathPoint kO(1, -2, 0.5);
const KROMathVector kOblique(1, 2, 3);

KROSurface* Torus(KROGeoFactory* f, const KROMathAxis& x) {
  return f->CreateTorus(x, 4.931596769070584, 0.0, 2.0 * KROPI, 1.1922516549216948, 0.0, 2.0 * KROPI);
}
KROSurface* Sphere(KROGeoFactory* f, const KROMathAxis& x) { return f->CreateSphere(x, 3.0); }
KROSurface* Cylinder(KROGeoFactory* f, const KROMathAxis& x) {
  return f->CreateCylinder(x, 2.5, -20.0, 20.0, 0.0, 2.0 * KROPI);
}
// One cone whatever the frame's origin along the axis: the frames of its
// rows keep its apex at kO (the radius at the origin follows); the part
// stops short of the apex.
constexpr double kConeHalf = 0.4;
KROSurface* Cone(KROGeoFactory* f, const KROMathAxis& x) {
  const double h = (x.GetOrigin() - kO) * KROMathVector(x.GetThirdDirection());
  return f->CreateCone(x, h * std::tan(kConeHalf), 0.5 * KROPI - kConeHalf, 0.0, 2.0 * KROPI,
                      0.5 - h / std::cos(kConeHalf), 20.0);
}
KROSurface* Plane(KROGeoFactory* f, const KROMathAxis& x) {
  return f->CreatePlane(x.GetOrigin(), KROMathVector(x.GetFirstDirection()), KROMathVector(x.GetSecondDirection()));
}

class IdenticalProjectionTest : public AnalysisTest, public ::testing::WithParamInterface<IdenticalCase> {};

TEST_P(IdenticalProjectionTest, ImageLiesOnTheCurve) {
  const IdenticalCase& c = GetParam();
  KROSurface* a = c.make(f, c.frameA);
  KROSurface* b = c.make(f, c.frameB);
  KROPLine* line = f->CreatePLine(KROSurParam(c.u0, c.v0), KROSurParam(c.u1, c.v1), a);
  for (KROSurface* onto : {b, a}) {
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, line, onto, 0));
    // Onto its own surface every straight pcurve is its own image.
    const bool straight = c.straight || onto == a;
    const int n = op->GetNumberOfSolutions();
    if (straight)
      ASSERT_EQ(n, 1) << (onto == a ? "onto itself" : "onto the copy");
    else
      ASSERT_GE(n, 1);
    op->Beginning();
    for (int i = 0; i < n; ++i) {
      op->NextSolution();
      KROPCurve* image = op->GetPCurve();
      EXPECT_EQ(image->IsATypeOf(KROTypePLine) != 0, straight);
      EXPECT_LE(op->GetDistance(), Res());
      KROCrvLimits range, own;
      op->GetCurveRange(range);
      image->GetLimits(own);
      // A straight image runs along the curve at its rate: the same share
      // of both is one point.
      for (int k = 0; k <= 32; ++k) {
        const double r = k / 32.0;
        const KROMathPoint p = line->EvalPoint(range.GetParamAtRatio(r));
        if (straight) {
          EXPECT_LT(image->EvalPoint(own.GetParamAtRatio(r)).DistanceTo(p), 1e-9) << r;
        } else {
          KROCrvParam at(0.0);
          double d = -1.0;
          image->GetParamOfPoint(p, at, nullptr, &d);
          EXPECT_LT(d, Res()) << r;
        }
      }
    }
  }
}

constexpr double kTU = 30.986136360358611;  // the seed torus's periods
constexpr double kTV = 7.4911380806645393;

INSTANTIATE_TEST_SUITE_P(
    Kinds, IdenticalProjectionTest,
    ::testing::Values(
        // The harness's rows: short pieces of parameter lines at the corner
        // of the periods (no solution was found).
        IdenticalCase{"torus_seam_corner_u", Torus, TurnedFrame(KROMathPoint(), kSeedAxis, 0.3),
                      TurnedFrame(KROMathPoint(), kSeedAxis, 0.3), kTU, 0.0, kTU - 0.16816323539940539, 0.0, true},
        IdenticalCase{"torus_seam_corner_v", Torus, TurnedFrame(KROMathPoint(), kSeedAxis, 0.3),
                      TurnedFrame(KROMathPoint(), kSeedAxis, 0.3), 0.0, kTV, 0.0, kTV - 0.13247222116382318, true},
        // Turned about the axis (a period offset), the axis reversed
        // (both parameters run back), oblique lines across both seams.
        IdenticalCase{"torus_turned", Torus, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, kOblique, 2.0), 11.0, 6.5, 29.0,
                      0.5, true},
        IdenticalCase{"torus_reversed", Torus, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, kOblique * -1.0, 1.0), 0.2, 0.1,
                      12.0, 7.0, true},
        IdenticalCase{"cylinder_moved_turned", Cylinder, TurnedFrame(kO, kOblique, 0.0),
                      TurnedFrame(kO + kOblique * 0.7, kOblique, 4.0), 10.5, -3.0, 15.0, 9.0, true},
        IdenticalCase{"cylinder_reversed", Cylinder, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, kOblique * -1.0, 0.5),
                      0.5, 2.0, 13.0, -6.0, true},
        // The chart's scale along the parallels follows the radius at the
        // frame's origin.
        IdenticalCase{"cone_moved_turned", Cone, TurnedFrame(kO + kOblique * 0.5, kOblique, 0.0),
                      TurnedFrame(kO + kOblique * 1.5, kOblique, 2.5), 2.1, 1.0, 4.9, 9.0, true},
        IdenticalCase{"sphere_turned", Sphere, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, kOblique, 5.0), 15.5, -4.0, 18.5,
                      4.4, true},
        IdenticalCase{"sphere_reversed", Sphere, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, kOblique * -1.0, 1.0), 2.0,
                      -1.0, 9.0, 3.0, true},
        IdenticalCase{"plane_turned_mirrored", Plane, TurnedFrame(kO, kOblique, 0.0),
                      TurnedFrame(kO + KROMathVector(2, 1, 0) * 0.3 - kOblique * (0.3 * 4.0 / 14.0), kOblique * -1.0,
                            0.7),
                      -3.0, 1.0, 5.0, -2.0, true},
        // About another axis the sphere's parameter lines are no lines of
        // the other chart: a fit.
        IdenticalCase{"sphere_tilted", Sphere, TurnedFrame(kO, kOblique, 0.0), TurnedFrame(kO, KROMathVector(1, -1, 0.5), 0.0),
                      0.5, -3.0, 7.0, 2.5, false}),
    [](const ::testing::TestParamInfo<IdenticalCase>& i) { return i.param.name; });

}  // namespace
