// Rows of the develop operator: a random polyline of the plane z = 0 (its
// parameters x, y) developed onto a cylinder or a cone in a random frame.
// Development is an isometry: the result is one wire as long as the
// polyline, lying on the target; its vertices are the images of the
// polyline's corners (on the cylinder: the point at arc length x from the
// seam and height y; on the cone: at the corner's distance from the plane's
// origin, the apex's image, from the apex); every point of the result laid
// flat again by the target's own mapping lies on the polyline.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROSurface.h"
#include "KROTopDevelop.h"
#include "KROVertex.h"
#include "KROWireOperator.h"

namespace kro_invariants {
namespace {

// A point of the result against its closed form.
constexpr double kPoint = 0.001;
// Lengths relative to the polyline's.
constexpr double kLength = 1e-4;
// Samples per edge of the result.
constexpr int kSamples = 16;

double Length(KROBody* body) {
  double total = 0.0;
  for (KROCell* cell : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(cell);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    total += std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
  }
  return total;
}

void CheckDevelopPolyline(Case& c) {
  Random& r = c.Draw();
  const bool cone = r.Pick(2) == 1;
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const int n = 2 + r.Pick(3);
  const double radius = r.Uniform(4.0, 6.0);
  // The corners, inside the first face of the target's skin (the faces
  // split the closed surface at half a turn).
  std::vector<std::pair<double, double>> corners;
  for (int i = 0; i < n; ++i) {
    if (cone) {
      const double rho = r.Uniform(7.0, 15.0), angle = r.Uniform(0.1, 1.45);
      corners.emplace_back(rho * std::cos(angle), rho * std::sin(angle));
    } else {
      corners.emplace_back(r.Uniform(0.3, KROPI * radius - 0.3), r.Uniform(0.0, 15.0));
    }
  }
  std::string code = cone ? "cone" : "cylinder R = " + Code(radius);
  code += ", frame " + Code(frame) + ", corners";
  for (const auto& p : corners) code += " (" + Code(p.first) + ", " + Code(p.second) + ")";
  c.Describe(code);

  kro_fixtures::FactoryScope f;
  KROSurface* floor = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  floor->SetLimits(KROSurLimits(-30.0, 40.0, -30.0, 40.0));
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  std::vector<KROCurve*> curves;
  double expected = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    curves.push_back(f.Get()->CreatePLine(KROSurParam(corners[i].first, corners[i].second),
                                          KROSurParam(corners[i + 1].first, corners[i + 1].second), floor));
    expected += std::hypot(corners[i + 1].first - corners[i].first, corners[i + 1].second - corners[i].second);
  }
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator wireOp(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(),
                         nullptr, KROBodyFreezeOff, nullptr);
  wireOp.Run();
  KROBody* wire = wireOp.GetResult();
  const double half = KROPI / 6.0;
  KROSurface* surface =
      cone ? static_cast<KROSurface*>(f.Get()->CreateCone(frame, 2.0, KROPI / 2.0 - half, 0.0, 2 * KROPI, 0.0, 14.0))
           : static_cast<KROSurface*>(f.Get()->CreateCylinder(frame, radius, -1.0, 20.0, 0.0, 2 * KROPI));
  KROBody* target = kro_fixtures::MakeSurfaceSkin(f, surface);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  const KROMathPoint apex = o - (2.0 / std::tan(half)) * w;

  KROSurTo2DGlobalMapping in(f), out(f);
  std::unique_ptr<KROTopDevelop> op(CreateTopOpDevelop(f, wire, skin, target, &in, &out, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  if (!result || result->GetNbDomains() != 1) {
    c.Fail("the developed polyline is one wire");
    return;
  }
  const double length = Length(result);
  c.Near("length", length, expected, kLength * expected);
  for (KROCell* cell : kro_fixtures::CellsOf(result, 1)) {
    KROEdge* e = static_cast<KROEdge*>(cell);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= kSamples; ++k) {
      const KROMathPoint p = e->GetCurve()->EvalPoint(a.GetParam() + (b.GetParam() - a.GetParam()) * k / kSamples);
      const KROMathVector d = cone ? p - apex : p - o;
      const double h = d * w;
      const double toAxis = std::sqrt(std::fmax(0.0, d * d - h * h));
      const double wanted = cone ? h * std::tan(half) : radius;
      if (std::fabs(toAxis - wanted) > kPoint) c.Fail("a point of the result lies on the target");
    }
  }
  // Round trip: each sample of the result read on the target, laid flat by
  // a fresh mapping of the target (either side: the one the first sample
  // agrees with), lies on the polyline.
  {
    KROSurTo2DGlobalMapping flat(f);
    KROSurLimits all;
    surface->GetLimits(all);
    std::unique_ptr<KROSurTo2DMapping> sides[2] = {
        std::unique_ptr<KROSurTo2DMapping>(flat.CreateMapping(surface, 1.0, all)),
        std::unique_ptr<KROSurTo2DMapping>(flat.CreateMapping(surface, -1.0, all))};
    auto offPolyline = [&](const double xy[2]) {
      double best = 1e300;
      for (int i = 0; i + 1 < n; ++i) {
        const double ax = corners[i].first, ay = corners[i].second;
        const double dx = corners[i + 1].first - ax, dy = corners[i + 1].second - ay;
        const double t = std::fmin(1.0, std::fmax(0.0, ((xy[0] - ax) * dx + (xy[1] - ay) * dy) / (dx * dx + dy * dy)));
        best = std::fmin(best, std::hypot(xy[0] - ax - t * dx, xy[1] - ay - t * dy));
      }
      return best;
    };
    int side = -1;
    double worst = 0.0;
    for (KROCell* cell : kro_fixtures::CellsOf(result, 1)) {
      KROEdge* e = static_cast<KROEdge*>(cell);
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      for (int k = 0; k <= kSamples; ++k) {
        const KROMathPoint p = e->GetCurve()->EvalPoint(a.GetParam() + (b.GetParam() - a.GetParam()) * k / kSamples);
        KROSurParam uv;
        if (!surface->GetParamOfPoint(p, uv)) {
          c.Fail("a point of the result is read on the target");
          continue;
        }
        double xy[2][2];
        bool mapped[2];
        for (int s = 0; s < 2; ++s) mapped[s] = sides[s]->Map(uv.GetU(), uv.GetV(), xy[s]);
        if (side < 0) side = mapped[0] && offPolyline(xy[0]) <= kPoint ? 0 : 1;
        worst = std::fmax(worst, mapped[side] ? offPolyline(xy[side]) : 1e300);
      }
    }
    c.Near("round trip off the polyline", worst, 0.0, kPoint);
  }
  // The corners' images among the result's vertices.
  std::vector<KROMathPoint> vertices;
  for (KROCell* cell : kro_fixtures::CellsOf(result, 0))
    vertices.push_back(static_cast<KROVertex*>(cell)->GetPoint()->GetMathPoint());
  for (const auto& p : corners) {
    bool found = false;
    for (const KROMathPoint& q : vertices) {
      if (cone) {
        found = found || std::fabs(q.DistanceTo(apex) - std::hypot(p.first, p.second)) <= kPoint;
      } else {
        for (int side : {1, -1}) {
          const double t = p.first / radius;
          const KROMathPoint image = o + radius * std::cos(t) * u + side * radius * std::sin(t) * v + p.second * w;
          found = found || q.DistanceTo(image) <= kPoint;
        }
      }
    }
    if (!found) c.Fail("a corner's image is a vertex of the result");
  }
  c.Note("length " + Code(length) + " of " + Code(expected));
}

const bool registered = Register({"DevelopPolylineOntoCylinderOrCone", "", Seeds(1, 6), CheckDevelopPolyline});

}  // namespace
}  // namespace kro_invariants
