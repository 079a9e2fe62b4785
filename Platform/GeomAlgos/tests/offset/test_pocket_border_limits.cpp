// Directional surfaces along curved borders against the centres of
// curvature of their faces: an offset that reaches the centre of the face's
// normal section along the border is refused before anything is made; a
// smaller one gives a sweep whose margin stops short of that centre, every
// sample at its closed-form place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBorderForPocketOffset.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROKnotVector.h"
#include "KRONurbsSurface.h"
#include "KROSurLimits.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

// The border of each case, on its face.
enum Border {
  TorusMeridian,        // the meridian theta = 0 of the torus (10, 2)
  TurnedTorusMeridian,  // the same on a torus turned and moved
  CylinderCircle,       // the circle at height 5 of the cylinder r = 5
  IndirectCylinder,     // the same on a cylinder whose normal points inwards
  TorusDiagonal         // u = R s, v = r s on the torus: theta = phi = s
};

struct LimitCase {
  const char* name;
  Border border;
  // The offset towards the centre of curvature (negative: away from it).
  double inward;
  bool refused;
};

class PocketBorderLimits : public AnalysisTest, public ::testing::WithParamInterface<LimitCase> {
 protected:
  // The border and the centre of its normal section at its start.
  KROPCurve* MakeBorder(Border kind, KROMathPoint& centre, KROMathVector& axisAt) {
    const KROMathAxis turned(KROMathPoint(1, 2, 3), KROMathDirection(2, 2, 1), KROMathDirection(1, -2, 2),
                             KROMathDirection(2, -1, -2));
    switch (kind) {
      case TorusMeridian:
      case TurnedTorusMeridian: {
        const KROMathAxis axis = kind == TorusMeridian ? KROMathAxis() : turned;
        KROSurface* torus = f->CreateTorus(axis, 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
        centre = axis.GetOrigin() + KROMathVector(axis.GetFirstDirection()) * 10.0;
        axisAt = KROMathVector(axis.GetSecondDirection());  // normal to the meridian plane
        return f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 2.0 * KRO2PI), torus);
      }
      case CylinderCircle:
      case IndirectCylinder: {
        const KROMathAxis axis = kind == CylinderCircle
                                     ? KROMathAxis()
                                     : KROMathAxis(KROMathPoint(), KROMathDirection(1, 0, 0),
                                                   KROMathDirection(0, -1, 0), KROMathDirection(0, 0, 1));
        KROSurface* cylinder = f->CreateCylinder(axis, 5.0, 0.0, 10.0, 0.0, KRO2PI);
        centre = KROMathPoint(0, 0, 5);
        axisAt = KROMathVector(0, 0, 1);
        return f->CreatePLine(KROSurParam(0, 5), KROSurParam(5.0 * KRO2PI, 5), cylinder);
      }
      case TorusDiagonal: {
        KROSurface* torus = f->CreateTorus(KROMathAxis(), 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
        centre = KROMathPoint(10, 0, 0);
        axisAt = KROMathVector();
        return f->CreatePLine(KROSurParam(0, 0), KROSurParam(10.0 * KRO2PI, 2.0 * KRO2PI), torus);
      }
    }
    return nullptr;
  }

  // The radius of the centre the sweep must not reach: the section's
  // radius, or for the diagonal the smallest radius of the normal sections
  // along theta = phi on the torus (10, 2), from the fundamental forms:
  // k(phi) = ((R + r c) c + r) / ((R + r c)^2 + r^2), c = cos phi, its
  // largest value over a fine scan.
  // On the other side only the diagonal bends (most at phi = pi, the
  // scan's smallest k); elsewhere there is no centre (infinite radius).
  static double Radius(Border kind, bool away = false) {
    if (away && kind != TorusDiagonal) return HUGE_VAL;
    if (kind == CylinderCircle || kind == IndirectCylinder) return 5.0;
    if (kind != TorusDiagonal) return 2.0;
    double hi = 0.0, lo = 0.0;
    for (int i = 0; i <= 200000; ++i) {
      const double c = std::cos(KROPI * i / 200000.0);
      const double k = ((10.0 + 2.0 * c) * c + 2.0) / ((10.0 + 2.0 * c) * (10.0 + 2.0 * c) + 4.0);
      hi = std::max(hi, k);
      lo = std::min(lo, k);
    }
    return away ? -1.0 / lo : 1.0 / hi;
  }
};

TEST_P(PocketBorderLimits, RefusedAtTheCentreElseShortOfIt) {
  const LimitCase& c = GetParam();
  KROMathPoint centre;
  KROMathVector planeNormal;
  KROPCurve* border = MakeBorder(c.border, centre, planeNormal);
  KROCrvLimits limits;
  border->GetLimits(limits);
  const double t0 = limits.GetLowValue();
  // The sign of s that moves the border's start towards the centre.
  const KROMathVector n0(border->GetSurface()->EvalNormal(border->EvalSurParam(t0)));
  const double in = n0 * (centre - border->EvalPoint(t0)) > 0.0 ? 1.0 : -1.0;
  const double value = in * c.inward;
  const double radius = Radius(c.border);
  if (c.refused) {
    const int32_t before = f->GetLastTag();
    EXPECT_EQ(Raised([&] { delete CreateBorderForPocketOffset(f, border, nullptr, 0, value, 0); }),
              "KROGeometricObjectsInputError:GeoObInOffsetValue");
    // Nothing was made.
    EXPECT_EQ(f->GetLastTag(), before);
    return;
  }
  std::unique_ptr<KROBorderForPocketOffset> op(CreateBorderForPocketOffset(f, border, nullptr, 0, value, 0));
  double low = 0.0, high = 0.0;
  op->GetSweptRange(low, high);
  // 0 and the value inside, with a margin of at most the value's size, and
  // the end towards the centre short of it (by half the room left, or the
  // whole margin).
  EXPECT_LE(low, std::min(0.0, value));
  EXPECT_GE(high, std::max(0.0, value));
  const double towards = in > 0.0 ? high : -low;
  const double room = radius - std::max(0.0, c.inward);
  EXPECT_NEAR(towards, std::max(0.0, c.inward) + std::min(std::fabs(c.inward), 0.5 * room), Res());
  const double away = in > 0.0 ? -low : high;
  const double awayRoom = Radius(c.border, true) - std::max(0.0, -c.inward);
  EXPECT_NEAR(away, std::max(0.0, -c.inward) + std::min(std::fabs(c.inward), 0.5 * awayRoom), Res());
  KROSurface* s = op->GetSurface();
  for (int i = 0; i <= 24; ++i) {
    const double t = t0 + limits.GetLength() * i / 24.0;
    const KROMathPoint b = border->EvalPoint(t);
    const KROMathVector n(border->GetSurface()->EvalNormal(border->EvalSurParam(t)));
    for (double h : {low, std::min(0.0, value), std::max(0.0, value), 0.5 * (low + high), high}) {
      SCOPED_TRACE(std::string(c.name) + " t=" + std::to_string(t) + " s=" + std::to_string(h));
      const KROMathPoint p = s->EvalPoint(op->GetSurParam(t, h));
      // On the border's normal line at s.
      EXPECT_LE(p.DistanceTo(b + n * h), Res());
      if (c.border == TorusDiagonal) continue;
      // In the section's plane, at the section's radius less the inward
      // part of s from its centre.
      const KROMathVector r = p - centre;
      EXPECT_NEAR(r * planeNormal, 0.0, Res());
      const double along = c.border == CylinderCircle || c.border == IndirectCylinder ? r * KROMathVector(0, 0, 1) : 0.0;
      const KROMathVector radial = r - KROMathVector(0, 0, 1) * along;
      EXPECT_NEAR(radial.Norm(), radius - in * h, Res());
    }
  }
}

// Inwards short of the centre, at it, past it; outwards by more than the
// radius (the margin on the centre's side is shortened, nothing refused).
// The diagonal's sections are most curved on the outer equator, 14 / 148
// (radius 10.571), and on the other side on the inner one, 6 / 68.
INSTANTIATE_TEST_SUITE_P(
    Borders, PocketBorderLimits,
    ::testing::Values(LimitCase{"TorusIn0_5", TorusMeridian, 0.5, false},
                      LimitCase{"TorusIn1", TorusMeridian, 1.0, false},
                      LimitCase{"TorusIn1_99", TorusMeridian, 1.99, false},
                      LimitCase{"TorusIn2", TorusMeridian, 2.0, true},
                      LimitCase{"TorusIn3", TorusMeridian, 3.0, true},
                      LimitCase{"TorusOut2", TorusMeridian, -2.0, false},
                      LimitCase{"TorusOut9", TorusMeridian, -9.0, false},
                      LimitCase{"TurnedTorusIn1", TurnedTorusMeridian, 1.0, false},
                      LimitCase{"TurnedTorusIn2_5", TurnedTorusMeridian, 2.5, true},
                      LimitCase{"CylinderIn4", CylinderCircle, 4.0, false},
                      LimitCase{"CylinderIn5", CylinderCircle, 5.0, true},
                      LimitCase{"CylinderIn6", CylinderCircle, 6.0, true},
                      LimitCase{"CylinderOut6", CylinderCircle, -6.0, false},
                      LimitCase{"IndirectCylinderIn4", IndirectCylinder, 4.0, false},
                      LimitCase{"IndirectCylinderIn6", IndirectCylinder, 6.0, true},
                      LimitCase{"IndirectCylinderOut6", IndirectCylinder, -6.0, false},
                      LimitCase{"DiagonalIn10", TorusDiagonal, 10.0, false},
                      LimitCase{"DiagonalIn10_5", TorusDiagonal, 10.5, false},
                      LimitCase{"DiagonalIn10_6", TorusDiagonal, 10.6, true}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Borders whose section curvature varies along them, against a fine scan of
// that curvature (the truth): on each side where the face bends, an offset
// three resolutions past the scanned centre is refused, one inside it (by
// `room` of the radius) is accepted. The narrow bump's border runs through
// its peak along v, flat at the three nodes of its range and at its halves'
// middles, where a sampled search sees no curvature at all; the cone's runs
// obliquely, its section's centre moving along it.
struct VaryingCase {
  const char* name;
  KROPCurve* (*make)(KROGeoFactory* f);
  double room;
};

KROPCurve* BumpBorder(KROGeoFactory* f) {
  const int n = 14;
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) poles.emplace_back(i, j, i == 3 && j == 3 ? 1.0 : 0.0);
  KROSurface* s = f->CreateNurbsSurface(KROKnotVector::Uniform(3, n - 3), KROKnotVector::Uniform(3, n - 3), poles);
  KROSurLimits lim;
  s->GetLimits(lim);
  // The peak's u: the highest point of the diagonal u = v.
  double best = -1.0, peak = lim.GetUMin();
  for (int i = 0; i <= 4000; ++i) {
    const double u = lim.GetUMin() + (lim.GetUMax() - lim.GetUMin()) * i / 4000.0;
    const double z = s->EvalPoint(KROSurParam(u, u)).GetZ();
    if (z > best) {
      best = z;
      peak = u;
    }
  }
  return f->CreatePLine(KROSurParam(peak, lim.GetVMin()), KROSurParam(peak, lim.GetVMax()), s);
}

KROPCurve* ObliqueConeBorder(KROGeoFactory* f) {
  const KROMathAxis turned(KROMathPoint(7, -4, 2), KROMathDirection(2, 2, 1), KROMathDirection(1, -2, 2),
                           KROMathDirection(2, -1, -2));
  KROSurface* s = f->CreateCone(turned, 2.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 6.0);
  KROSurLimits lim;
  s->GetLimits(lim);
  return f->CreatePLine(lim.GetParamAtRatio(0.0, 0.1), lim.GetParamAtRatio(0.8, 0.9), s);
}

class PocketBorderVarying : public AnalysisTest, public ::testing::WithParamInterface<VaryingCase> {};

TEST_P(PocketBorderVarying, RefusedPastTheScannedCentre) {
  const VaryingCase& c = GetParam();
  KROPCurve* border = c.make(f);
  KROCrvLimits limits;
  border->GetLimits(limits);
  double largest[2] = {0.0, 0.0};  // against the normal, along it
  for (int i = 0; i <= 20000; ++i) {
    const double t = limits.GetLowValue() + limits.GetLength() * i / 20000.0;
    KROMathPoint p;
    KROMathVector d1, d2;
    border->Evaluate(t, &p, &d1, &d2);
    const KROMathVector n(border->GetSurface()->EvalNormal(border->EvalSurParam(t)));
    const double k = (d2 * n) / (d1 * d1);
    largest[0] = std::max(largest[0], -k);
    largest[1] = std::max(largest[1], k);
  }
  int bent = 0;
  for (int i = 0; i < 2; ++i) {
    if (largest[i] <= 0.0) continue;
    ++bent;
    const double side = i == 0 ? -1.0 : 1.0, radius = 1.0 / largest[i];
    SCOPED_TRACE(std::string(c.name) + (i == 0 ? " against" : " along") + " radius " + std::to_string(radius));
    const int32_t before = f->GetLastTag();
    EXPECT_EQ(Raised([&] { delete CreateBorderForPocketOffset(f, border, nullptr, 0, side * (radius + 3.0 * Res()), 0); }),
              "KROGeometricObjectsInputError:GeoObInOffsetValue");
    EXPECT_EQ(f->GetLastTag(), before);
    const double inside = side * (radius * (1.0 - c.room) - 3.0 * Res());
    std::unique_ptr<KROBorderForPocketOffset> op;
    EXPECT_EQ(Raised([&] { op.reset(CreateBorderForPocketOffset(f, border, nullptr, 0, inside, 0)); }), "");
    if (!op) continue;
    double low = 0.0, high = 0.0;
    op->GetSweptRange(low, high);
    // The sweep stops short of the centre.
    EXPECT_LT(side > 0.0 ? high : -low, radius);
  }
  EXPECT_GT(bent, 0);
}

INSTANTIATE_TEST_SUITE_P(Borders, PocketBorderVarying,
                         ::testing::Values(VaryingCase{"NarrowBump", BumpBorder, 0.1},
                                           VaryingCase{"ObliqueCone", ObliqueConeBorder, 0.0}),
                         [](const ::testing::TestParamInfo<VaryingCase>& info) { return std::string(info.param.name); });

}  // namespace
