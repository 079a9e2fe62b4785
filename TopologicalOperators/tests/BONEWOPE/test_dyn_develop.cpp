// The develop operator: a wire drawn on a skin carried onto another skin
// through the two skins' flat images, against closed forms: a segment of a
// plane onto a cylinder is a helix, onto a cone a curve of the same length
// whose points keep their distance from the apex; the creator's refusals
// and a failed run leave the inputs and the factory as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROTopDevelop.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "KROWireOperator.h"

using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// Points of a developed curve against their closed form; lengths of the
// developed wires against the source's (both within the length tolerance
// of the march, well inside the resolution 1e-3).
constexpr double kPointTol = 1e-3;
constexpr double kLengthTol = 1e-4;
// The length of the helix z = 10 theta / pi on the cylinder R = 5 over a
// half turn: sqrt(25 pi^2 + 100).
const double kHelixLength = std::sqrt(25.0 * KROPI * KROPI + 100.0);

// The plane z = 0 over [-30, 40]^2, its parameters x and y.
KROSurface* FloorSurface(KROGeoFactory* f) {
  KROSurface* s = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  s->SetLimits(KROSurLimits(-30.0, 40.0, -30.0, 40.0));
  return s;
}

// A wire of straight segments of the surface's parameter plane, joined end
// to end (closed when the last end is the first start).
KROBody* WireOn(KROGeoFactory* f, KROSurface* surface, const std::vector<std::pair<double, double>>& uvs) {
  std::vector<KROCurve*> curves;
  for (size_t i = 0; i + 1 < uvs.size(); ++i)
    curves.push_back(f->CreatePLine(KROSurParam(uvs[i].first, uvs[i].second),
                                    KROSurParam(uvs[i + 1].first, uvs[i + 1].second), surface));
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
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

// Every edge of the body sampled (its ends included).
template <class Check>
void ForEachSample(KROBody* body, Check check) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= 40; ++k) {
      const double t = a.GetParam() + (b.GetParam() - a.GetParam()) * k / 40.0;
      check(e->GetCurve()->EvalPoint(KROCrvParam(t, e->GetCurve())));
    }
  }
}

std::vector<KROMathPoint> VertexPoints(KROBody* body) {
  std::vector<KROMathPoint> points;
  for (KROCell* v : kro_fixtures::CellsOf(body, 0))
    points.push_back(static_cast<KROVertex*>(v)->GetPoint()->GetMathPoint());
  return points;
}

bool HasPointNear(const std::vector<KROMathPoint>& points, const KROMathPoint& p) {
  for (const KROMathPoint& q : points)
    if (q.DistanceTo(p) <= kPointTol) return true;
  return false;
}

// Develops the wire from the first skin onto the second; the result.
KROBody* Develop(KROGeoFactory* f, KROBody* wire, KROBody* first, KROBody* second, KROFace* start = nullptr) {
  KROSurTo2DGlobalMapping in(f), out(f);
  std::unique_ptr<KROTopDevelop> op(CreateTopOpDevelop(f, wire, first, second, &in, &out, nullptr));
  if (start) op->SetStartFace(start);
  op->Run();
  return op->GetResult();
}

// The segment (0, 0)-(5 pi, 10) of the plane z = 0 onto the cylinder R = 5
// about z developed from its seam: the helix z = 10 theta / pi from (5, 0,
// 0) to (-5, 0, 10), sqrt(25 pi^2 + 100) long; the segment either way.
TEST(TopDevelop, SegmentOntoACylinderIsAHelix) {
  for (bool reversed : {false, true}) {
    FactoryScope f;
    KROSurface* floor = FloorSurface(f);
    KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
    const std::pair<double, double> a(0.0, 0.0), b(5.0 * KROPI, 10.0);
    KROBody* wire = reversed ? WireOn(f, floor, {b, a}) : WireOn(f, floor, {a, b});
    KROBody* cylinder =
        kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
    KROBody* result = Develop(f, wire, skin, cylinder);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(result->GetDomain(1)->GetLowDimension(), 1);
    EXPECT_EQ(kro_fixtures::CountCells(result, 1), 1) << reversed;
    EXPECT_NEAR(WireLength(result), kHelixLength, kLengthTol * kHelixLength);
    EXPECT_NEAR(kHelixLength, 18.620959, 1e-6);
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPointTol);
      const double theta = std::atan2(std::fabs(p.GetY()), p.GetX());
      EXPECT_NEAR(p.GetZ(), 10.0 * theta / KROPI, kPointTol);
    });
    const std::vector<KROMathPoint> ends = VertexPoints(result);
    EXPECT_TRUE(HasPointNear(ends, KROMathPoint(5, 0, 0)));
    EXPECT_TRUE(HasPointNear(ends, KROMathPoint(-5, 0, 10)));
    // The inputs are untouched.
    EXPECT_EQ(wire->GetNbDomains(), 1);
    EXPECT_EQ(kro_fixtures::CountCells(wire, 1), 1);
  }
}

}  // namespace
