// Rows of the parallels: a convex polygon on a plane turned at random, its
// parallel at a distance d on each side. Inside, every point of the
// parallel is d from the nearest side; outside, at least d from every side
// and d from the nearest one; the lengths are the perimeter -+ 2 d
// sum cot(angle / 2) over the corners (mitred corners). One closed wire.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROLaw.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopParallel.h"

namespace kro_invariants {
namespace {

// A point of the parallel against its closed form.
constexpr double kPoint = 0.001;
// Lengths relative to their closed form (the tracks hold their contacts
// within a tenth of the resolution).
constexpr double kLength = 1e-5;
// Samples per edge of the parallel.
constexpr int kSamples = 16;

double SegmentDistance(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b) {
  const KROMathVector ab = b - a;
  double t = ((p - a) * ab) / (ab * ab);
  t = std::fmin(1.0, std::fmax(0.0, t));
  return p.DistanceTo(a + t * ab);
}

void CheckParallelOfConvexPolygon(Case& c) {
  Random& r = c.Draw();
  // Corners on the circle of radius 10, counter-clockwise, each in its own
  // n-th of the turn.
  const int n = 3 + r.Pick(4);
  const double start = r.Uniform(0, 2 * KROPI);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(start + 2 * KROPI * (i + r.Uniform(0, 0.5)) / n);
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  std::vector<KROMathPoint> corners;
  for (double a : angles) corners.push_back(o + 10.0 * std::cos(a) * u + 10.0 * std::sin(a) * v);
  // The distance: a share of the inradius about the centre.
  double inradius = std::numeric_limits<double>::max();
  for (int i = 0; i < n; ++i) inradius = std::fmin(inradius, SegmentDistance(o, corners[i], corners[(i + 1) % n]));
  const double d = r.Uniform(0.1, 0.4) * inradius;
  std::string code = "corners";
  for (const KROMathPoint& p : corners) code += " " + Code(p);
  c.Describe(code + ", normal " + Code(w) + ", d = " + Code(d));
  double perimeter = 0.0, cotangents = 0.0;
  for (int i = 0; i < n; ++i) {
    const KROMathPoint& a = corners[(i + n - 1) % n];
    const KROMathPoint& b = corners[i];
    const KROMathPoint& e = corners[(i + 1) % n];
    perimeter += b.DistanceTo(e);
    const KROMathVector x = (a - b).Normalized(), y = (e - b).Normalized();
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, x * y)));
    cotangents += 1.0 / std::tan(angle / 2.0);
  }

  kro_fixtures::FactoryScope f;
  KROBody* skin = kro_fixtures::MakePlanarSkin(f, o, w, KROMathBox(o - KROMathVector(80, 80, 80), o + KROMathVector(80, 80, 80)));
  std::vector<KROMathPoint> closed = corners;
  closed.push_back(corners.front());
  KROBody* wire = kro_fixtures::MakePolyline(f, closed);
  KROLaw* law = f.Get()->CreateConstantLaw(d);
  for (short side : {static_cast<short>(1), static_cast<short>(-1)}) {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, law, side, nullptr));
    op->Run();
    KROBody* result = op->GetResult();
    const std::string which = side == 1 ? "inside" : "outside";
    if (!result || result->GetNbDomains() != 1 || !result->GetDomain(1)->IsClosed()) {
      c.Fail("the parallel " + which + " is one closed wire");
      continue;
    }
    double length = 0.0, nearest = std::numeric_limits<double>::max(), farthest = 0.0;
    for (KROCell* cell : kro_fixtures::CellsOf(result, 1)) {
      KROEdge* e = static_cast<KROEdge*>(cell);
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      length += std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
      for (int k = 0; k <= kSamples; ++k) {
        const KROMathPoint p = e->GetCurve()->EvalPoint(a.GetParam() + (b.GetParam() - a.GetParam()) * k / kSamples);
        double toSides = std::numeric_limits<double>::max();
        for (int i = 0; i < n; ++i) toSides = std::fmin(toSides, SegmentDistance(p, corners[i], corners[(i + 1) % n]));
        nearest = std::fmin(nearest, toSides);
        farthest = std::fmax(farthest, toSides);
        if (std::fabs((p - o) * w) > kPoint) c.Fail("the parallel " + which + " lies on the plane");
      }
    }
    const double expected = perimeter - side * 2.0 * d * cotangents;
    c.Near("length " + which, length, expected, kLength * expected);
    c.Near("nearest side " + which, nearest, d, kPoint);
    // Inside every point is d from its nearest side; outside the mitred
    // corners reach farther.
    if (side == 1) c.Near("farthest " + which, farthest, d, kPoint);
    c.Note(which + ": length " + Code(length) + " of " + Code(expected));
  }
}

const bool registered = Register({"ParallelOfConvexPolygon", "", Seeds(1, 3), CheckParallelOfConvexPolygon});

}  // namespace
}  // namespace kro_invariants
