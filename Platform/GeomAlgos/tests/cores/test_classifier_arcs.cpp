// The 2D classifier on loops holding arcs of circles of a plane's
// parameters: points near the arc on either side (between its chords and
// the arc too), on it, the loops' areas and boxes, against the circle's
// closed forms, on a turned plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROGeomAlgosCores.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"

namespace {

using ClassifierArcs = AnalysisTest;

const double kR = 5.0, kCu = 2.0, kCv = -1.0;

// A plane through (1, 2, 3) whose axes are turned off the world's.
KROPlane* TurnedPlane(KROGeoFactory* f) {
  const KROMathVector x = KROMathVector(2, 1, -2) * (1.0 / 3.0);
  const KROMathVector y = KROMathVector(1, 2, 2) * (1.0 / 3.0);
  return f->CreatePlane(KROMathPoint(1, 2, 3), x, y);
}

kro_platform::KROBoundaryElement Element(const KROPCurve* pc, bool reversed = false) {
  KROCrvLimits l;
  pc->GetLimits(l);
  kro_platform::KROBoundaryElement el;
  el.pcurve = pc;
  el.start = reversed ? l.GetHighValue() : l.GetLowValue();
  el.end = reversed ? l.GetLowValue() : l.GetHighValue();
  return el;
}

// The point at the angle a and the distance d from the circle's centre.
double U(double a, double d) { return kCu + d * std::cos(a); }
double V(double a, double d) { return kCv + d * std::sin(a); }

}  // namespace

// A disc bounded by its circle, either way round: inside and outside a few
// resolutions off the circle at angles through the chords' middles and
// ends, on it within the resolution (its element and parameter r a), the
// area +-pi r^2 and the circle's box.
TEST_F(ClassifierArcs, DiscAnswersTheCircleAtEveryAngle) {
  KROPlane* plane = TurnedPlane(f);
  KROPCircle* circle = f->CreatePCircle(kR, KROSurParam(kCu, kCv), 0.0, KRO2PI, plane);
  for (const bool reversed : {false, true}) {
    kro_platform::KROClassifier2D c(plane, Res());
    c.AddLoop({Element(circle, reversed)});
    const double tol = Res();
    for (int k = 0; k < 160; ++k) {
      const double a = KRO2PI * k / 160.0;
      EXPECT_EQ(c.Classify(U(a, kR - 3 * tol), V(a, kR - 3 * tol)), 1) << a;
      EXPECT_EQ(c.Classify(U(a, kR + 3 * tol), V(a, kR + 3 * tol)), -1) << a;
      int element = -1;
      double param = -1.0;
      EXPECT_EQ(c.Classify(U(a, kR + 0.4 * tol), V(a, kR + 0.4 * tol), &element, &param), 0) << a;
      EXPECT_EQ(element, 0);
      const double gap = std::remainder(param - kR * a, KRO2PI * kR);
      EXPECT_NEAR(gap, 0.0, 1e-6) << a;
    }
    EXPECT_EQ(c.Classify(kCu, kCv), 1);
    EXPECT_EQ(c.Classify(kCu + 2 * kR, kCv), -1);
    EXPECT_NEAR(c.GetLoopArea(0), (reversed ? -1 : 1) * KROPI * kR * kR, 1e-9);
    const KROSurLimits box = c.GetBox();
    EXPECT_NEAR(box.GetUMin(), kCu - kR, 1e-12);
    EXPECT_NEAR(box.GetUMax(), kCu + kR, 1e-12);
    EXPECT_NEAR(box.GetVMin(), kCv - kR, 1e-12);
    EXPECT_NEAR(box.GetVMax(), kCv + kR, 1e-12);
  }
}

// A circular segment: an arc of 1.2 radians over the top of the circle
// closed by its chord. Points between the arc's own chords and the arc are
// inside, beyond the arc or across the closing chord outside; the area
// r^2 (d - sin d) / 2 and the box reaching the circle's top.
TEST_F(ClassifierArcs, CircularSegmentHoldsThePointsUnderItsArc) {
  KROPlane* plane = TurnedPlane(f);
  const double a0 = 1.0, a1 = 2.2;
  KROPCircle* arc = f->CreatePCircle(kR, KROSurParam(kCu, kCv), a0, a1, plane);
  KROPLine* chord = f->CreatePLine(KROSurParam(U(a1, kR), V(a1, kR)), KROSurParam(U(a0, kR), V(a0, kR)), plane);
  kro_platform::KROClassifier2D c(plane, Res());
  c.AddLoop({Element(arc), Element(chord)});
  const double tol = Res();
  const double chordDistance = kR * std::cos(0.5 * (a1 - a0));  // from the centre
  for (int k = 1; k < 48; ++k) {
    const double a = a0 + (a1 - a0) * k / 48.0;
    // The depth of the segment under the arc at the angle a.
    const double inner = chordDistance / std::cos(a - 0.5 * (a0 + a1));
    for (const double share : {0.02, 0.3, 0.7, 0.98}) {
      const double d = inner + share * (kR - inner);
      EXPECT_EQ(c.Classify(U(a, d), V(a, d)), 1) << a << " " << share;
    }
    EXPECT_EQ(c.Classify(U(a, kR + 3 * tol), V(a, kR + 3 * tol)), -1) << a;
    EXPECT_EQ(c.Classify(U(a, inner - 3 * tol), V(a, inner - 3 * tol)), -1) << a;
    EXPECT_EQ(c.Classify(U(a, kR - 0.4 * tol), V(a, kR - 0.4 * tol)), 0) << a;
  }
  const double d = a1 - a0;
  EXPECT_NEAR(c.GetLoopArea(0), 0.5 * kR * kR * (d - std::sin(d)), 1e-9);
  const KROSurLimits box = c.GetBox();
  EXPECT_NEAR(box.GetUMin(), U(a1, kR), 1e-12);
  EXPECT_NEAR(box.GetUMax(), U(a0, kR), 1e-12);
  EXPECT_NEAR(box.GetVMin(), std::min(V(a0, kR), V(a1, kR)), 1e-12);
  EXPECT_NEAR(box.GetVMax(), kCv + kR, 1e-12);
}

// Loops of lines and arcs, each run either way round, on a turned plane, a
// cylinder (across its seam) and a sphere: the signed area against the
// closed forms of sectors, circular segments and discs (an arc of angle d
// and radius r: sector r^2 d / 2, segment r^2 (d - sin d) / 2), and the
// orientation its sign gives.
TEST_F(ClassifierArcs, LoopAreasOfLinesAndArcsAreTheClosedForms) {
  KROPlane* plane = TurnedPlane(f);
  // A cylinder about (1, 2, 3) turned, its first direction across it.
  const KROMathAxis turned(KROMathPoint(1, -2, 0), KROMathDirection(2, -1, 0), KROMathDirection(3, 6, -5),
                           KROMathDirection(1, 2, 3));
  KROSurface* cylinder = f->CreateCylinder(turned, 4.0, -10.0, 10.0, 0.0, KRO2PI);
  KROSurface* sphere = f->CreateSphere(KROMathPoint(3, 1, -2), 6.0);
  const double seam = cylinder->GetUPeriod();
  ASSERT_GT(seam, 0.0);
  struct Case {
    const char* name;
    KROSurface* surface;
    double cu, cv, r, a0, a1;  // an arc: centre, radius, angles
    int shape;                 // 0 sector, 1 segment (arc and chord), 2 whole circle
  };
  const Case cases[] = {
      {"sector on the plane", plane, kCu, kCv, kR, 0.3, 2.5, 0},
      {"sector past a half turn", plane, kCu, kCv, kR, -1.0, 3.5, 0},
      {"segment past a half turn", plane, kCu, kCv, kR, 1.0, 6.0, 1},
      {"segment across the seam", cylinder, seam, 2.0, 0.8, -2.0, 1.5, 1},
      {"disc across the seam", cylinder, seam - 0.3, -1.0, 0.9, 0.0, KRO2PI, 2},
      {"sector on the sphere", sphere, 1.0, 0.2, 0.5, 2.0, 4.0, 0},
  };
  for (const Case& k : cases) {
    const auto at = [&](double a) { return KROSurParam(k.cu + k.r * std::cos(a), k.cv + k.r * std::sin(a)); };
    const KROSurParam centre(k.cu, k.cv);
    std::vector<kro_platform::KROBoundaryElement> loop;
    loop.push_back(Element(f->CreatePCircle(k.r, centre, k.a0, k.a1, k.surface)));
    const double d = k.a1 - k.a0;
    double expected = 0.5 * k.r * k.r * d;
    if (k.shape == 0) {
      loop.push_back(Element(f->CreatePLine(at(k.a1), centre, k.surface)));
      loop.push_back(Element(f->CreatePLine(centre, at(k.a0), k.surface)));
    } else if (k.shape == 1) {
      loop.push_back(Element(f->CreatePLine(at(k.a1), at(k.a0), k.surface)));
      expected = 0.5 * k.r * k.r * (d - std::sin(d));
    }
    for (const bool reversed : {false, true}) {
      std::vector<kro_platform::KROBoundaryElement> run = loop;
      if (reversed) {
        std::reverse(run.begin(), run.end());
        for (kro_platform::KROBoundaryElement& el : run) std::swap(el.start, el.end);
      }
      kro_platform::KROClassifier2D c(k.surface, Res());
      c.AddLoop(run);
      const double sign = reversed ? -1.0 : 1.0;
      EXPECT_NEAR(c.GetLoopArea(0), sign * expected, 1e-12 * (1.0 + expected)) << k.name << " " << reversed;
      EXPECT_EQ(c.GetLoopOrientation(0), reversed ? -1 : 1) << k.name;
    }
  }
}
