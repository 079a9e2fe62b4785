// Directional surfaces along face borders, against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBorderForPocketOffset.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

namespace {

using BorderForPocketOffsetTest = AnalysisTest;

TEST_F(BorderForPocketOffsetTest, AStraightBorderOfAPlaneGivesAPlane) {
  // The face on z = 0 (normal +z), its border along y = 0 from x = 0 to 10.
  KROSurface* face = f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPCurve* border = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), face);
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, border, nullptr, 0, 2.0, 0));
  KROSurface* s = op->GetSurface();
  EXPECT_TRUE(s->IsATypeOf(KROTypePlane));
  EXPECT_NE(op->GetOrientation(), 0);
  // B(t) + s n(t) = (t, 0, s), and the map is linear.
  for (double t : {0.0, 2.5, 10.0})
    for (double h : {-1.0, 0.0, 3.0})
      EXPECT_LE(s->EvalPoint(op->GetSurParam(t, h)).DistanceTo(KROMathPoint(t, 0, h)), 1e-9);
  const KROSurParam a = op->GetSurParam(0.0), b = op->GetSurParam(1.0), c = op->GetSurParam(2.0);
  EXPECT_NEAR(c.GetU() - b.GetU(), b.GetU() - a.GetU(), 1e-12);
  EXPECT_NEAR(c.GetV() - b.GetV(), b.GetV() - a.GetV(), 1e-12);
}

TEST_F(BorderForPocketOffsetTest, ACapArcGivesItsCylinder) {
  // The bottom cap of the cylinder r = 5 on z = 0, normal -z; its border
  // the half circle of radius 5.
  KROSurface* cap = f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(0, -1, 0));
  KROPCurve* arc = f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, 3.14159265358979323846, cap);
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, arc, nullptr, 0, 1.0, 0));
  KROSurface* s = op->GetSurface();
  KROCrvLimits l;
  arc->GetLimits(l);
  for (int i = 0; i <= 40; ++i) {
    const double t = l.GetLowValue() + l.GetLength() * i / 40.0;
    for (double h : {-1.0, 0.0, 0.5, 2.0}) {
      const KROMathPoint p = s->EvalPoint(op->GetSurParam(t, h));
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, Res());
      EXPECT_NEAR(p.GetZ(), -h, Res());
      EXPECT_LE(p.DistanceTo(arc->EvalPoint(t) + KROMathVector(0, 0, -h)), Res());
    }
  }
  EXPECT_NE(op->GetOrientation(), 0);
}

TEST_F(BorderForPocketOffsetTest, AnImposedPlaneIsReturned) {
  KROSurface* face = f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPCurve* border = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), face);
  KROPlane* imposed = f->CreatePlane(KROMathPoint(3, 0, 7), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, border, nullptr, 0, 2.0, 1));
  op->ImposePlane(imposed);
  op->Run();
  EXPECT_EQ(op->GetSurface(), imposed);
  for (double t : {0.0, 4.0})
    for (double h : {0.0, 1.5})
      EXPECT_LE(imposed->EvalPoint(op->GetSurParam(t, h)).DistanceTo(KROMathPoint(t, 0, h)), 1e-9);
  // Its normal is z x x = +y; the border's T x n is x x z = -y.
  EXPECT_EQ(op->GetOrientation(), -1);
  EXPECT_EQ(Raised([&] { CreateBorderForPocketOffset(f, nullptr, nullptr, 0, 1.0); }),
            "KROGeoOpInError:GeoObInNull");
}

}  // namespace
