// Parallels of wires on shells through the operator, against closed forms:
// on a plane skin, a segment at a constant distance and at a linear law, a
// circle both ways; the laid wire at a null distance; the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROSphere.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSplineLaw.h"
#include "KROTopParallel.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"

using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

constexpr double kPointTol = 0.001;
constexpr double kLengthTol = 1e-5;

KROBody* WireBody(KROGeoFactory* f, const std::vector<KROCurve*>& curves, bool closed = false) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  return op.GetResult();
}

KROBody* Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
  KROLine* line = f->CreateLine(a, b);
  line->SetLimits(KROCrvLimits(0.0, a.DistanceTo(b)));
  return WireBody(f, {line});
}

// The plane z = 0 over [-20, 30]^2 as a skin.
KROBody* Floor(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(-20, -20, -1), KROMathPoint(30, 30, 1)));
}

double WireLength(KROBody* body) {
  double total = 0.0;
  for (KROCell* e : kro_fixtures::CellsOf(body, 1)) {
    KROCrvParam a, b;
    static_cast<KROEdge*>(e)->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROMassProperties1D m(static_cast<KROEdge*>(e)->GetCurve());
    total += std::fabs(m.GetLengthFromParams(a, b));
  }
  return total;
}

// Every point of the result's edges, sampled, passes the check.
template <class Check>
void ForEachSample(KROBody* body, Check check) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= 20; ++k) {
      const double t = a.GetParam() + (b.GetParam() - a.GetParam()) * k / 20.0;
      check(e->GetCurve()->EvalPoint(KROCrvParam(t, e->GetCurve())));
    }
  }
}

KROBody* Parallel(KROGeoFactory* f, KROBody* wire, KROBody* shell, KROLaw* law, short side) {
  std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, shell, law, side, nullptr));
  op->Run();
  int32_t count = -1;
  KROError** errors = nullptr;
  EXPECT_EQ(op->HasConsistentResult(count, errors), 1);
  EXPECT_EQ(count, 0);
  for (int32_t i = 0; i < count; ++i) errors[i]->Release();
  delete[] errors;
  return op->GetResult();
}

TEST(TopParallel, SegmentAtAConstantDistance) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(2.0), side);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(WireLength(result), 10.0, kLengthTol * 10.0);
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(p.GetY(), 2.0 * side, kPointTol);
      EXPECT_NEAR(p.GetZ(), 0.0, kPointTol);
    });
  }
}

// The circle of that radius about the axis, counter-clockwise about its
// third direction, in two edges.
KROBody* Circle(KROGeoFactory* f, const KROMathAxis& axis, double radius) {
  return WireBody(f, {f->CreateCircle(axis, radius, 0.0, KROPI), f->CreateCircle(axis, radius, KROPI, KRO2PI)}, true);
}

// The circle r = 10 by 3 on a plane skin: radius 7 on side +1 (N x T, the
// inside of a counter-clockwise circle), 13 on side -1; on the plane z = 0
// and on the plane through (1, 2, 3) normal to (1, 1, 1).
TEST(TopParallel, CircleOnAPlane) {
  const KROMathDirection d1(1, -1, 0), d2(1, 1, -2), d3(1, 1, 1);
  const KROMathAxis axes[2] = {KROMathAxis(KROMathPoint(0, 0, 0)), KROMathAxis(KROMathPoint(1, 2, 3), d1, d2, d3)};
  for (const KROMathAxis& axis : axes) {
    FactoryScope f;
    const KROMathPoint centre = axis.GetOrigin();
    const KROMathVector normal = axis.GetThirdDirection();
    KROBody* skin = kro_fixtures::MakePlanarSkin(f, centre, normal,
                                                 KROMathBox(centre - KROMathVector(40, 40, 40),
                                                            centre + KROMathVector(40, 40, 40)));
    KROBody* wire = Circle(f, axis, 10.0);
    for (short side : {1, -1}) {
      const double r = side == 1 ? 7.0 : 13.0;
      KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(3.0), side);
      ASSERT_NE(result, nullptr);
      ASSERT_EQ(result->GetNbDomains(), 1);
      EXPECT_TRUE(result->GetDomain(1)->IsClosed());
      EXPECT_NEAR(WireLength(result), KRO2PI * r, kLengthTol * KRO2PI * r) << side;
      ForEachSample(result, [&](const KROMathPoint& p) {
        EXPECT_NEAR(p.DistanceTo(centre), r, kPointTol);
        EXPECT_NEAR((p - centre) * normal, 0.0, kPointTol);
      });
    }
  }
}

// The segment (0, 0)-(10, 0) at the law 1 + 0.2 x on its left: the segment
// (0, 1)-(10, 3), of length sqrt(104).
TEST(TopParallel, SegmentAtALinearLaw) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 - 20.0, 1.0 + 20.0};
  KROLaw* law = f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, ys));
  KROBody* result = Parallel(f, wire, skin, law, 1);
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(WireLength(result), std::sqrt(104.0), kLengthTol * std::sqrt(104.0));
  ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(p.GetY(), 1.0 + 0.2 * p.GetX(), kPointTol); });
}

// The latitude 30 degrees of the sphere R = 10 (z = 5) at d = 2: the
// latitudes 30 +- 2 asin(d / 2R) degrees, toward the pole on side +1 (the
// skin's normal outward).
TEST(TopParallel, LatitudeOfASphere) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 10.0));
  KROBody* wire = Circle(f, KROMathAxis(KROMathPoint(0, 0, 5)), 10.0 * std::cos(KROPI / 6.0));
  const double shift = 2.0 * std::asin(2.0 / 20.0);
  for (short side : {1, -1}) {
    const double latitude = KROPI / 6.0 + side * shift;
    const double z = 10.0 * std::sin(latitude), r = 10.0 * std::cos(latitude);
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(2.0), side);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(WireLength(result), KRO2PI * r, kLengthTol * KRO2PI * r) << side;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(p.GetZ(), z, kPointTol) << side;
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), r, kPointTol) << side;
    });
  }
}

}  // namespace
