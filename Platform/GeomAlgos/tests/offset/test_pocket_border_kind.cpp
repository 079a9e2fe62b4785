// The kind of the surfaces the pocket-border operator makes: a swept
// border that is not a straight line of a plane gives a pocket-border
// surface (0x6130004), still a spline surface to read; a straight border of
// a plane keeps its plane; the kernel's creation function checks its
// factory and its arguments as the factory's spline surfaces do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBorderForPocketOffset.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KRONurbsSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPocketBorderSurface.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

namespace {

using PocketBorderKindTest = AnalysisTest;

TEST_F(PocketBorderKindTest, ASweptArcIsAPocketBorderSurface) {
  // The cap z = 0 (normal -z) of the cylinder r = 5, its border the half
  // circle: the surface swept along it lies on the cylinder.
  KROSurface* cap = f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(0, -1, 0));
  KROPCurve* arc = f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, KROPI, cap);
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, arc, nullptr, 0, 1.0, 0));
  KROSurface* s = op->GetSurface();
  EXPECT_EQ(s->GetTypeCode(), 0x06130004);
  EXPECT_EQ(s->IsATypeOf(0x06130004), 1);
  EXPECT_EQ(s->IsATypeOf(KROTypeSurface), 1);
  EXPECT_EQ(s->IsATypeOf(KROTypeNurbsSurface), 0);
  EXPECT_EQ(s->IsATypeOf(KROTypePlane), 0);
  // Its spline is readable, and it is the surface the parameters map onto.
  const KRONurbsSurface* spline = dynamic_cast<const KRONurbsSurface*>(s);
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetVDegree(), 1);
  EXPECT_EQ(spline->GetUDegree(), 3);
  KROCrvLimits l;
  arc->GetLimits(l);
  for (int i = 0; i <= 8; ++i) {
    const double t = l.GetLowValue() + l.GetLength() * i / 8.0;
    const KROMathPoint p = s->EvalPoint(op->GetSurParam(t, 0.5));
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, Res()) << i;
    EXPECT_NEAR(p.GetZ(), -0.5, Res()) << i;
  }
}

TEST_F(PocketBorderKindTest, AStraightBorderOfAPlaneKeepsAPlane) {
  KROSurface* face = f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPCurve* border = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), face);
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, border, nullptr, 0, 2.0, 0));
  EXPECT_EQ(op->GetSurface()->IsATypeOf(KROTypePlane), 1);
  EXPECT_EQ(op->GetSurface()->IsATypeOf(0x06130004), 0);
}

TEST_F(PocketBorderKindTest, CreationChecksItsArguments) {
  const KROKnotVector linear(1, 0, {0.0, 1.0}, {2, 2});
  const std::vector<KROMathPoint> poles = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  KRONurbsSurface* s = KROCreatePocketBorderSurface(f, linear, linear, poles);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->IsATypeOf(KROTypePocketBorderSurface), 1);
  // Poles in rows of constant u: (u, v) = (1, 1) is the last.
  EXPECT_LE(s->EvalPoint(KROSurParam(1, 1)).DistanceTo(KROMathPoint(1, 1, 1)), 1e-12);
  EXPECT_LE(s->EvalPoint(KROSurParam(0, 1)).DistanceTo(KROMathPoint(0, 1, 0)), 1e-12);
  EXPECT_EQ(Raised([&] { KROCreatePocketBorderSurface(nullptr, linear, linear, poles); }),
            "KROGeoObInError:GeoObInNull");
  EXPECT_EQ(Raised([&] { KROCreatePocketBorderSurface(f, linear, linear, {poles[0], poles[1], poles[2]}); }),
            "KROGeoObInError:GeoObInPoles");
}

}  // namespace
