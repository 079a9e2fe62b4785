// Parallels of wires on shells through the operator, against closed forms:
// on a plane skin, a segment at a constant distance and at a linear law, a
// circle both ways; the laid wire at a null distance; the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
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
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROHybAssembly.h"
#include "KROHybOperator.h"
#include "KROTopCheckJournal.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROMathPlane.h"
#include "KROTorus.h"
#include "KROPrimitiveFixtures.h"
#include "KROSplineLaw.h"
#include "KROTopParallel.h"
#include "KROTypeCodes.h"
#include "KROMathCircle.h"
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

KROLine* Line(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
  KROLine* line = f->CreateLine(a, b);
  line->SetLimits(KROCrvLimits(0.0, a.DistanceTo(b)));
  return line;
}

KROBody* Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
  return WireBody(f, {Line(f, a, b)});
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

// The journal of a parallel: each result edge created from edges of the
// guide, the result a copy of the wire and of the shell, whole to the
// checker.
void ExpectParallelJournal(KROPLXJournalList& journal, KROBody* result, KROBody* wire, KROBody* shell) {
  KRODomain* guide = wire->GetDomain(1);
  for (KROCell* e : kro_fixtures::CellsOf(result, 1)) {
    KROListPtrKROGeometry firsts = journal.FindFirsts(e);
    ASSERT_GE(firsts.Size(), 1);
    for (int32_t k = 1; k <= firsts.Size(); ++k) {
      bool fromGuide = false;
      for (int32_t i = 1; i <= guide->GetNbCellUses(); ++i) fromGuide = fromGuide || firsts[k] == guide->GetCell(i);
      EXPECT_TRUE(fromGuide);
    }
  }
  KROTopCheckJournal check(&journal, result, wire, 1);
  check.AddInputBody(shell, 0);
  EXPECT_NO_THROW(check.Check());
}

// The parallel through the operator, its result consistent (no gap, no
// error); with a journal, the journal checked too.
KROBody* Parallel(KROGeoFactory* f, KROBody* wire, KROBody* shell, KROLaw* law, short side,
                  KROLaw** edgeLaws = nullptr, KROPLXJournalList* journal = nullptr) {
  std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, shell, law, side, journal, edgeLaws));
  op->Run();
  int32_t count = -1;
  KROError** errors = nullptr;
  EXPECT_EQ(op->HasConsistentResult(count, errors), 1);
  EXPECT_EQ(count, 0);
  for (int32_t i = 0; i < count; ++i) errors[i]->Release();
  delete[] errors;
  KROBody* result = op->GetResult();
  if (result != nullptr && journal != nullptr) ExpectParallelJournal(*journal, result, wire, shell);
  return result;
}

KROBody* JournaledParallel(KROGeoFactory* f, KROBody* wire, KROBody* shell, KROLaw* law, short side,
                           KROLaw** edgeLaws = nullptr) {
  KROPLXJournalList journal;
  return Parallel(f, wire, shell, law, side, edgeLaws, &journal);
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
      KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(3.0), side);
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
  KROBody* result = JournaledParallel(f, wire, skin, law, 1);
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(WireLength(result), std::sqrt(104.0), kLengthTol * std::sqrt(104.0));
  ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(p.GetY(), 1.0 + 0.2 * p.GetX(), kPointTol); });
}

// The same law read through per-edge laws: the segment in two edges, each
// edge's parameter mapped onto the law's (x), gives the segment (0,1)-(10,3).
TEST(TopParallel, PerEdgeLaws) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROLine* first = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0));
  first->SetLimits(KROCrvLimits(0.0, 5.0));
  KROLine* second = f.Get()->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(10, 0, 0));
  second->SetLimits(KROCrvLimits(0.0, 5.0));
  KROBody* wire = WireBody(f, {first, second});
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 - 20.0, 1.0 + 20.0}, shifted[2] = {-95.0, 105.0};
  KROLaw* law = f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, ys));
  KROLaw* edgeLaws[2] = {f.Get()->CreateLinearLaw(), f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, shifted))};
  KROBody* result = JournaledParallel(f, wire, skin, law, 1, edgeLaws);
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(WireLength(result), std::sqrt(104.0), kLengthTol * std::sqrt(104.0));
  ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(p.GetY(), 1.0 + 0.2 * p.GetX(), kPointTol); });
}

// Per-edge laws that disagree at the vertex between two collinear edges:
// the distance jumps there from 2 to 5. No wire of the result bridges the
// jump with a gap: the result is consistent and every point lies at its
// edge's law, (0,1)-(5,2) then (5,5)-(10,6).
TEST(TopParallel, PerEdgeLawsJumpingAtATangentVertex) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0)),
                               Line(f, KROMathPoint(5, 0, 0), KROMathPoint(10, 0, 0))});
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 - 20.0, 1.0 + 20.0}, shifted[2] = {-80.0, 120.0};
  KROLaw* law = f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, ys));
  KROLaw* edgeLaws[2] = {f.Get()->CreateLinearLaw(),
                         f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, shifted))};
  KROBody* result = JournaledParallel(f, wire, skin, law, 1, edgeLaws);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetNbDomains(), 2);
  EXPECT_NEAR(WireLength(result), 2.0 * std::sqrt(26.0), kLengthTol * 10.0);
  ForEachSample(result, [&](const KROMathPoint& p) {
    const double expected = p.GetX() < 5.0 - kPointTol ? 1.0 + 0.2 * p.GetX() : 4.0 + 0.2 * p.GetX();
    const bool atJump = std::fabs(p.GetX() - 5.0) < kPointTol;
    if (!atJump) EXPECT_NEAR(p.GetY(), expected, kPointTol);
  });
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

// A circle about a closed surface's axis at d = 2, in place and in the
// frame turned about (1, 2, 3), started on the surface's seam and a radian
// past it: then the seam and the border between the skin's faces fall
// inside the circle's edges, the lay-down cuts the edges there and the
// parallels of the pieces meet end to end across them. The journal still
// names only the guide's edges as the parallel's origins (not the faces
// the laid pieces lie on) and the checker finds it whole. The normal plane of
// such a circle is a meridian plane, so each side gives a circle about the
// axis: (radius, height) in the surface's frame, one of the two the closed
// form gives for the two sides.
struct AxialCircle {
  double radius, height;
};
struct SeamCrossingCase {
  const char* name;
  std::function<KROSurface*(KROGeoFactory*, const KROMathAxis&)> surface;
  AxialCircle guide;
  double distance;
  AxialCircle parallels[2];
};

std::vector<SeamCrossingCase> SeamCrossingCases() {
  std::vector<SeamCrossingCase> cases;
  // The sphere R = 10, latitude 30 degrees: latitudes 30 +- 2 asin(d / 2R).
  {
    const double shift = 2.0 * std::asin(2.0 / 20.0);
    auto at = [](double latitude) { return AxialCircle{10.0 * std::cos(latitude), 10.0 * std::sin(latitude)}; };
    cases.push_back({"sphere",
                     [](KROGeoFactory* f, const KROMathAxis& a) { return f->CreateSphere(a, 10.0); },
                     at(KROPI / 6.0),
                     2.0,
                     {at(KROPI / 6.0 + shift), at(KROPI / 6.0 - shift)}});
  }
  // The torus R = 10, r = 3, the circle at the minor angle 60 degrees: the
  // meridian plane cuts the torus in its minor circle, so the parallels lie
  // at the minor angles 60 degrees +- 2 asin(d / 2r).
  {
    const double shift = 2.0 * std::asin(2.0 / 6.0), phi = KROPI / 3.0;
    auto at = [](double a) { return AxialCircle{10.0 + 3.0 * std::cos(a), 3.0 * std::sin(a)}; };
    cases.push_back({"torus",
                     [](KROGeoFactory* f, const KROMathAxis& a) {
                       return f->CreateTorus(a, 10.0, 0.0, KRO2PI, 3.0, 0.0, KRO2PI);
                     },
                     at(phi),
                     2.0,
                     {at(phi + shift), at(phi - shift)}});
  }
  // The cylinder r = 5, z in [0, 20], the circle z = 10 at d = 3: the
  // circles z = 13 and z = 7.
  cases.push_back({"cylinder",
                   [](KROGeoFactory* f, const KROMathAxis& a) {
                     return f->CreateCylinder(a, 5.0, 0.0, 20.0, 0.0, KRO2PI);
                   },
                   {5.0, 10.0},
                   3.0,
                   {{5.0, 13.0}, {5.0, 7.0}}});
  return cases;
}

// The circle lies about the third direction of `circle` (the surface's
// frame unless given; through the surface's centre).
void CircleCrossingTheSeam(const SeamCrossingCase& c, const KROMathAxis& frame, double turn,
                           const KROMathAxis* circle = nullptr) {
  SCOPED_TRACE(c.name);
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, c.surface(f, frame));
  const KROMathAxis& about = circle ? *circle : frame;
  const KROMathPoint centre = about.GetOrigin();
  const KROMathVector d1 = about.GetFirstDirection(), d2 = about.GetSecondDirection(), n = about.GetThirdDirection();
  // The circle's first direction `turn` round from the surface's.
  const KROMathVector a = std::cos(turn) * d1 + std::sin(turn) * d2;
  KROBody* wire = Circle(f, KROMathAxis(centre + c.guide.height * n, a, n ^ a, n), c.guide.radius);
  std::vector<int> found;
  for (short side : {1, -1}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(c.distance), side);
    ASSERT_NE(result, nullptr) << side;
    ASSERT_EQ(result->GetNbDomains(), 1) << side;
    EXPECT_TRUE(result->GetDomain(1)->IsClosed()) << side;
    // The expected circle a point of the result lies on.
    KROMathPoint first;
    ForEachSample(result, [&](const KROMathPoint& p) { first = p; });
    auto height = [&](const KROMathPoint& p) { return (p - centre) * n; };
    auto radius = [&](const KROMathPoint& p) {
      const KROMathVector cp = p - centre;
      return (cp - (cp * n) * n).Norm();
    };
    const int k = std::fabs(height(first) - c.parallels[0].height) < std::fabs(height(first) - c.parallels[1].height)
                      ? 0
                      : 1;
    found.push_back(k);
    const AxialCircle& e = c.parallels[k];
    EXPECT_NEAR(WireLength(result), KRO2PI * e.radius, kLengthTol * KRO2PI * e.radius) << side;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(height(p), e.height, kPointTol) << side;
      EXPECT_NEAR(radius(p), e.radius, kPointTol) << side;
    });
  }
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0], found[1]);
}

const KROMathAxis& TurnedFrame() {
  static const KROMathAxis frame(KROMathPoint(1, 2, 3), KROMathDirection(1, -1, 0), KROMathDirection(1, 1, -2),
                                 KROMathDirection(1, 1, 1));
  return frame;
}

TEST(TopParallel, LatitudeOfATurnedSphere) { CircleCrossingTheSeam(SeamCrossingCases()[0], TurnedFrame(), 0.0); }

// The sphere's latitude in place and turned; the torus turned; the
// cylinder in place.
TEST(TopParallel, LatitudeCrossingTheSeamInsideAnEdge) {
  for (const KROMathAxis& frame : {KROMathAxis(KROMathPoint(0, 0, 0)), TurnedFrame()})
    CircleCrossingTheSeam(SeamCrossingCases()[0], frame, 1.0);
}

// A latitude about the horizontal axis (1, -1, 0) of the sphere in place:
// its plane is oblique to the sphere's axis and it crosses the seam twice,
// at z = +-5 sqrt 2, the meridian plane of a point about that axis still
// its normal plane; started on and off the seam. The ribbon's tracks turn
// back in u next to the seam (a track's middle guess a period off), their
// pcurves run on continuously all the same.
TEST(TopParallel, ObliqueLatitudeCrossingTheSeam) {
  const KROMathAxis frame(KROMathPoint(0, 0, 0));
  const KROMathAxis oblique(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 1, 0),
                            KROMathDirection(1, -1, 0));
  for (double turn : {0.0, 1.0}) {
    SCOPED_TRACE(turn);
    CircleCrossingTheSeam(SeamCrossingCases()[0], frame, turn, &oblique);
  }
}

TEST(TopParallel, TorusCircleCrossingTheSeamInsideAnEdge) {
  CircleCrossingTheSeam(SeamCrossingCases()[1], TurnedFrame(), 1.0);
}

TEST(TopParallel, CylinderCircleCrossingTheSeamInsideAnEdge) {
  CircleCrossingTheSeam(SeamCrossingCases()[2], KROMathAxis(KROMathPoint(0, 0, 0)), 1.0);
}

// The circle of slant 6 on the cone of radius 4 at the origin, its
// generatrix at 60 degrees from the plane of the base: the generatrix is in
// the circle's normal plane, so the parallels at d = 2 are the circles of
// slant 4 and 8, radius 4 + s cos 60.
TEST(TopParallel, CircleOfACone) {
  FactoryScope f;
  const double angle = KROPI / 3.0;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCone(KROMathAxis(KROMathPoint(0, 0, 0)), 4.0, angle, 0.0, KRO2PI, -2.0, 14.0));
  auto radius = [&](double s) { return 4.0 + s * std::cos(angle); };
  KROBody* wire = Circle(f, KROMathAxis(KROMathPoint(0, 0, 6.0 * std::sin(angle))), radius(6.0));
  std::vector<double> slants;
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(2.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    double slant = 0.0;
    ForEachSample(result, [&](const KROMathPoint& p) { slant = p.GetZ() / std::sin(angle); });
    EXPECT_NEAR(std::fabs(slant - 6.0), 2.0, kPointTol) << side;
    EXPECT_NEAR(WireLength(result), KRO2PI * radius(slant), kLengthTol * KRO2PI * radius(slant)) << side;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), radius(slant), kPointTol) << side;
      EXPECT_NEAR(p.GetZ(), slant * std::sin(angle), kPointTol) << side;
    });
    slants.push_back(slant);
  }
  ASSERT_EQ(slants.size(), 2u);
  EXPECT_NEAR(slants[0] + slants[1], 12.0, 2.0 * kPointTol);
}

// The outer equator of the torus (R = 10, r = 3) at d = 2: the normal plane
// cuts the torus in its minor circle, so the parallels are the circles at
// the minor angles +-2 asin(d / 2r), across the minor seam.
TEST(TopParallel, EquatorOfATorus) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateTorus(KROMathAxis(KROMathPoint(0, 0, 0)), 10.0, 0.0, KRO2PI, 3.0, 0.0, KRO2PI));
  KROBody* wire = Circle(f, KROMathAxis(KROMathPoint(0, 0, 0)), 13.0);
  const double phi = 2.0 * std::asin(2.0 / 6.0);
  const double r = 10.0 + 3.0 * std::cos(phi), z = 3.0 * std::sin(phi);
  std::vector<double> heights;
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(2.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(WireLength(result), KRO2PI * r, kLengthTol * KRO2PI * r) << side;
    double height = 0.0;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), r, kPointTol) << side;
      EXPECT_NEAR(std::fabs(p.GetZ()), z, kPointTol) << side;
      height = p.GetZ();
    });
    heights.push_back(height);
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_LT(heights[0] * heights[1], 0.0);
}

// A Villarceau circle of the torus R = 10, r = 3: in the plane through the
// centre tangent to the torus twice (tilted by asin(r / R) about y), the
// circle of radius R about (0, r, 0). It crosses both seams of the torus at
// an angle. Its parallels at d = 1 on either side are closed, lie on the
// torus, and each of their points is d from the guide (the nearest point of
// the guide is the one whose normal plane holds it: d is well below the
// guide's radius); the two sides lie apart.
TEST(TopParallel, VillarceauCircleOfATorus) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateTorus(KROMathAxis(KROMathPoint(0, 0, 0)), 10.0, 0.0, KRO2PI, 3.0, 0.0, KRO2PI));
  const double tilt = std::asin(3.0 / 10.0);
  const KROMathVector e1(std::cos(tilt), 0, std::sin(tilt)), e2(0, 1, 0), n = e1 ^ e2;
  const KROMathPoint centre(0, 3, 0);
  KROBody* wire = Circle(f, KROMathAxis(centre, e1, e2, n), 10.0);
  auto fromGuide = [&](const KROMathPoint& p) {
    const KROMathVector w = p - centre;
    const double h = w * n;
    return std::hypot(h, (w - h * n).Norm() - 10.0);
  };
  std::vector<KROMathPoint> firsts;
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr) << side;
    ASSERT_EQ(result->GetNbDomains(), 1) << side;
    EXPECT_TRUE(result->GetDomain(1)->IsClosed()) << side;
    bool first = true;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(std::hypot(p.GetX(), p.GetY()) - 10.0, p.GetZ()), 3.0, kPointTol) << side;
      EXPECT_NEAR(fromGuide(p), 1.0, kPointTol) << side;
      if (first) firsts.push_back(p);
      first = false;
    });
  }
  ASSERT_EQ(firsts.size(), 2u);
  EXPECT_GT(firsts[0].DistanceTo(firsts[1]), 1.0);
}

// Guides crossing a closed surface's seam at an angle, or whose parallels
// cross a seam the guide keeps off, with no closed form for the parallels:
// each side's parallel is one closed wire on the surface, each point of it
// d from the guide (measured to the guide's nearest point: d is below the
// guide's least radius of curvature), and the two sides lie apart.
struct OffClosedFormCase {
  const char* name;
  std::function<KROSurface*(KROGeoFactory*)> surface;
  std::function<KROBody*(KROGeoFactory*)> guide;
  double distance;
  std::function<double(const KROMathPoint&)> offSurface;  // the point's distance to the surface
  std::function<double(const KROMathPoint&)> fromGuide;   // the point's distance to the guide
};

// The distance from p to the closed curve c(t), t in [0, 2 pi): the
// least over the roots of (p - c) . c' found between the samples of a fine
// grid (each sign change bisected to the last digits; the grid shifted off
// the curve's vertices, where a foot falls on a sample).
double DistanceToClosedCurve(const std::function<KROMathPoint(double)>& c, const KROMathPoint& p) {
  const int n = 2000;
  const double e = 1e-7;
  auto g = [&](double t) { return (p - c(t)) * ((c(t + e) - c(t - e)) / (2.0 * e)); };
  double best = HUGE_VAL;
  const double shift = 0.3183;
  for (int i = 0; i < n; ++i) {
    double a = KRO2PI * (i + shift) / n, b = KRO2PI * (i + 1 + shift) / n;
    double ga = g(a);
    if ((ga > 0.0) == (g(b) > 0.0)) continue;
    for (int k = 0; k < 60; ++k) {
      const double m = 0.5 * (a + b);
      if ((g(m) > 0.0) == (ga > 0.0)) {
        a = m;
        ga = g(m);
      } else {
        b = m;
      }
    }
    best = std::min(best, p.DistanceTo(c(0.5 * (a + b))));
  }
  return best;
}

std::vector<OffClosedFormCase> OffClosedFormCases() {
  std::vector<OffClosedFormCase> cases;
  // The cylinder r = 5 about the turned frame's third direction, cut by the
  // plane through its centre tilted by 30 degrees about the horizontal
  // direction `beta` round from the frame's first: an ellipse of semi-axes
  // 5 / cos 30 and 5 (least radius of curvature 5 cos 30), crossing the
  // seam at its start for beta = 0 (square to the rulings), at an angle
  // inside its second edge for beta = 1.
  for (double beta : {0.0, 1.0}) {
    const KROMathAxis& fr = TurnedFrame();
    const KROMathPoint o = fr.GetOrigin();
    const KROMathVector x = fr.GetFirstDirection(), y = fr.GetSecondDirection(), z = fr.GetThirdDirection();
    const double tilt = KROPI / 6.0;
    const KROMathVector a = std::cos(beta) * x + std::sin(beta) * y, b = z ^ a;
    const KROMathVector e1 = std::cos(tilt) * a + std::sin(tilt) * z;
    auto ellipse = [=](double t) { return o + (5.0 / std::cos(tilt)) * std::cos(t) * e1 + 5.0 * std::sin(t) * b; };
    cases.push_back({beta == 0.0 ? "cylinder's ellipse from the seam" : "cylinder's ellipse across the seam",
                     [](KROGeoFactory* f) { return f->CreateCylinder(TurnedFrame(), 5.0, -20.0, 20.0, 0.0, KRO2PI); },
                     [=](KROGeoFactory* f) {
                       const KROMathPlane plane(o, e1, b);
                       const double s1 = 5.0 / std::cos(tilt);
                       return WireBody(f, {f->CreateEllipse(s1, 5.0, plane, 0.0, KROPI),
                                           f->CreateEllipse(s1, 5.0, plane, KROPI, KRO2PI)},
                                       true);
                     },
                     1.0,
                     [=](const KROMathPoint& p) {
                       const KROMathVector w = p - o;
                       return std::fabs((w - (w * z) * z).Norm() - 5.0);
                     },
                     [=](const KROMathPoint& p) { return DistanceToClosedCurve(ellipse, p); }});
  }
  // The torus R = 10, r = 3 in place, its minor circle at the angle 0.1
  // about the axis, started on the minor seam and a radian past it: the
  // parallel at d = 1 toward the major seam lies at the angle about
  // 0.1 - 1 / (10 + 3 cos v), so it crosses the major seam twice (at
  // v = +-90 degrees about) while the guide keeps off it.
  for (double turn : {0.0, 1.0}) {
    const double theta = 0.1;
    const KROMathPoint c(10.0 * std::cos(theta), 10.0 * std::sin(theta), 0.0);
    const KROMathVector radial(std::cos(theta), std::sin(theta), 0.0), up(0, 0, 1), n = radial ^ up;
    cases.push_back({turn == 0.0 ? "torus's minor circle from the seam" : "torus's minor circle off the seam",
                     [](KROGeoFactory* f) {
                       return f->CreateTorus(KROMathAxis(KROMathPoint(0, 0, 0)), 10.0, 0.0, KRO2PI, 3.0, 0.0, KRO2PI);
                     },
                     [=](KROGeoFactory* f) {
                       const KROMathVector a = std::cos(turn) * radial + std::sin(turn) * up;
                       return Circle(f, KROMathAxis(c, a, n ^ a, n), 3.0);
                     },
                     1.0,
                     [](const KROMathPoint& p) {
                       return std::fabs(std::hypot(std::hypot(p.GetX(), p.GetY()) - 10.0, p.GetZ()) - 3.0);
                     },
                     [=](const KROMathPoint& p) {
                       const KROMathVector w = p - c;
                       const double h = w * n;
                       return std::hypot(h, (w - h * n).Norm() - 3.0);
                     }});
  }
  return cases;
}

TEST(TopParallel, GuidesAndParallelsCrossingASeamAtAnAngle) {
  for (const OffClosedFormCase& c : OffClosedFormCases()) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, c.surface(f));
    KROBody* wire = c.guide(f);
    std::vector<KROMathPoint> firsts;
    for (short side : {1, -1}) {
      KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(c.distance), side);
      ASSERT_NE(result, nullptr) << side;
      ASSERT_EQ(result->GetNbDomains(), 1) << side;
      EXPECT_TRUE(result->GetDomain(1)->IsClosed()) << side;
      bool first = true;
      ForEachSample(result, [&](const KROMathPoint& p) {
        EXPECT_NEAR(c.offSurface(p), 0.0, kPointTol) << side;
        EXPECT_NEAR(c.fromGuide(p), c.distance, kPointTol) << side;
        if (first) firsts.push_back(p);
        first = false;
      });
    }
    ASSERT_EQ(firsts.size(), 2u);
    EXPECT_GT(firsts[0].DistanceTo(firsts[1]), c.distance);
  }
}

// The journal: each parallel edge created (21) from its guiding edge, the
// ends from the wire's ends, the result a copy (41) of the wire and of the
// shell; the checker finds it whole.
TEST(TopParallel, Journal) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Circle(f, KROMathAxis(KROMathPoint(0, 0, 0)), 10.0);
  KROBody* open = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROBody* bent = kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)});
  for (KROBody* input : {wire, open, bent}) {
    KROPLXJournalList journal;
    std::unique_ptr<KROTopParallel> op(
        CreateTopOpParallel(f, input, skin, f.Get()->CreateConstantLaw(3.0), 1, &journal));
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    KRODomain* guide = input->GetDomain(1);
    for (KROCell* e : kro_fixtures::CellsOf(result, 1)) {
      KROListPtrKROGeometry firsts = journal.FindFirsts(e);
      ASSERT_EQ(firsts.Size(), 1);
      bool fromGuide = false;
      for (int32_t i = 1; i <= guide->GetNbCellUses(); ++i) fromGuide = fromGuide || firsts[1] == guide->GetCell(i);
      EXPECT_TRUE(fromGuide);
    }
    KROTopCheckJournal check(&journal, result, input, 1);
    check.AddInputBody(skin, 0);
    EXPECT_NO_THROW(check.Check());
  }
}

// The circle r = 10 at d = 12 on its inside: the parallel would turn back
// on itself; the twist check leaves no parallel, and no result.
TEST(TopParallel, TwistCheckInsideACircle) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Circle(f, KROMathAxis(KROMathPoint(0, 0, 0)), 10.0);
  std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, f.Get()->CreateConstantLaw(12.0), 1, nullptr));
  op->Run();
  EXPECT_EQ(op->GetResult(), nullptr);
}

// A constant law of 0 or below gives the laid wire.
TEST(TopParallel, NullDistanceGivesTheLaidWire) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  for (double d : {0.0, -1.0}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(d), 1);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, wire);
    EXPECT_NEAR(WireLength(result), 10.0, kLengthTol);
    ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(p.GetY(), 0.0, kPointTol); });
  }
}

// Refusals: the error, and the factory holding exactly its former objects.
TEST(TopParallel, BadInput) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROBody* twoWires = Segment(f, KROMathPoint(0, 5, 0), KROMathPoint(10, 5, 0));
  KROBody* other = Segment(f, KROMathPoint(0, 8, 0), KROMathPoint(10, 8, 0));
  twoWires->AddDomain(other->GetDomain(1));
  KROBody* lifted = Circle(f, KROMathAxis(KROMathPoint(0, 0, 1)), 10.0);
  KROLaw* law = f.Get()->CreateConstantLaw(1.0);
  struct Case {
    const char* name;
    KROBody* wire;
    KROBody* shell;
    int number;
    const char* key;
    bool atRun;
  };
  const Case cases[] = {
      {"null wire", nullptr, skin, 0, "TopOpInNull", false},
      {"null shell", wire, nullptr, 0, "TopOpInNull", false},
      {"two domains", twoWires, skin, 12, "TopOpInNonConnectedBody", false},
      {"wire of dimension 2", skin, skin, 7, "TopOpInInvalidDimension", false},
      {"shell of dimension 1", wire, wire, 7, "TopOpInInvalidDimension", false},
      {"off the shell", lifted, skin, 35, "TopOpInNotLyingOn", true},
  };
  for (const Case& c : cases) {
    const int objects = f.Get()->GetNbObjects();
    const int cells = c.wire ? static_cast<int>(kro_fixtures::CellsOf(c.wire, 1).size()) : 0;
    const kro_fixtures::CaughtError e = CatchError([&] {
      std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, c.wire, c.shell, law, 1, nullptr));
      op->Run();
    });
    EXPECT_TRUE(e.raised) << c.name;
    EXPECT_EQ(e.number, c.number) << c.name;
    EXPECT_EQ(e.key, c.key) << c.name;
    EXPECT_EQ(e.className, "KROTopOpInError") << c.name;
    EXPECT_EQ(f.Get()->GetNbObjects(), objects) << c.name;
    if (c.wire) EXPECT_EQ(static_cast<int>(kro_fixtures::CellsOf(c.wire, 1).size()), cells) << c.name;
  }
  // The dimension refusals name the dimension expected: 1 for the wire, 2
  // for the shell.
  const struct {
    KROBody *wire, *shell;
    const char* expected;
  } dimensions[] = {{skin, skin, "1"}, {wire, wire, "2"}};
  for (const auto& d : dimensions) {
    std::string parameter;
    KRO_TRY { delete CreateTopOpParallel(f, d.wire, d.shell, law, 1, nullptr); }
    KRO_CATCH(KROError, e) {
      if (e->GetNLSParameterCount() == 1) parameter = e->GetNLSParameter(1);
    }
    KRO_ENDTRY
    EXPECT_EQ(parameter, d.expected);
  }
}

// The operator holds laws and arrays it does not share: it is not copied.
static_assert(!std::is_copy_constructible<KROTopParallel>::value, "a parallel operator is not copied");
static_assert(!std::is_copy_assignable<KROTopParallel>::value, "a parallel operator is not copied");

// A law negative past x = 10/3 along the segment is refused by the connect
// solver: the run ends with an error, the factory as it was.
TEST(TopParallel, LawNegativeInsideItsRange) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 + 30.0, 1.0 - 30.0};
  KROLaw* law = f.Get()->CreateLawFromSpline(f.Get()->CreateSplineLaw(2, xs, ys));
  const int objects = f.Get()->GetNbObjects();
  const kro_fixtures::CaughtError e = CatchError([&] {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, law, 1, nullptr));
    op->Run();
  });
  EXPECT_TRUE(e.raised);
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
}

// The cylinder r = 5, z in [0, 20]: the circle z = 10 at d = 3 gives the
// circles z = 13 and z = 7; the generator (5, 0, z) at d = 2 gives the
// generator at the angle 2 asin(d / 2r) on either side.
TEST(TopParallel, CylinderCircleAndGenerator) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, 0.0, 20.0, 0.0, KRO2PI));
  KROBody* circle = Circle(f, KROMathAxis(KROMathPoint(0, 0, 10)), 5.0);
  std::vector<double> heights;
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, circle, skin, f.Get()->CreateConstantLaw(3.0), side);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(WireLength(result), 10.0 * KROPI, kLengthTol * 10.0 * KROPI);
    double z = 0.0;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPointTol);
      z = p.GetZ();
    });
    heights.push_back(z);
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(std::min(heights[0], heights[1]), 7.0, kPointTol);
  EXPECT_NEAR(std::max(heights[0], heights[1]), 13.0, kPointTol);
  KROBody* generator = Segment(f, KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 20));
  const double angle = 2.0 * std::asin(2.0 / 10.0);
  std::vector<double> ys;
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, generator, skin, f.Get()->CreateConstantLaw(2.0), side);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(WireLength(result), 20.0, kLengthTol * 20.0);
    double y = 0.0;
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(p.GetX(), 5.0 * std::cos(angle), kPointTol);
      EXPECT_NEAR(std::fabs(p.GetY()), 5.0 * std::sin(angle), kPointTol);
      y = p.GetY();
    });
    ys.push_back(y);
  }
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_LT(ys[0] * ys[1], 0.0);
}

// The box skin [0,30] x [0,20] x [0,10] (its top z = 10 and its wall
// y = 20 sewn), the segment (5,12,10)-(25,18,10) on the top at d = 4 toward
// y = 20: from (3.8506085, 15.8313051, 10) across the edge y = 20, z = 10
// at x = 17.7462580 onto the wall, ending at (24.4, 20, 6.5882556); one
// wire of two edges, every point 4 from the guide's line.
TEST(TopParallel, BoxTopRunOntoTheWall) {
  FactoryScope f;
  KROListPtrKROBody faces;
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1),
                                            KROMathBox(KROMathPoint(0, 0, 9), KROMathPoint(30, 20, 11))));
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 20, 0), KROMathVector(0, 1, 0),
                                            KROMathBox(KROMathPoint(0, 19, 0), KROMathPoint(30, 21, 10))));
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &faces, nullptr));
  sew->Run();
  KROBody* skin = sew->GetResult();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetNbDomains(), 1);
  const KROMathPoint a(5, 12, 10), b(25, 18, 10);
  KROBody* wire = Segment(f, a, b);
  const KROMathVector along = (b - a) / a.DistanceTo(b);
  int found = 0;
  for (short side : {1, -1}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(4.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    KROWire* w = static_cast<KROWire*>(result->GetDomain(1));
    KROVertex *first = nullptr, *last = nullptr;
    w->GetExtremities(&first, &last);
    ASSERT_TRUE(first && last);
    const KROMathPoint p = first->GetPoint()->GetMathPoint(), q = last->GetPoint()->GetMathPoint();
    // The side toward y = 20.
    if ((p - a) * KROMathVector(-6, 20, 0) < 0.0) continue;
    ++found;
    EXPECT_EQ(w->GetNbCellUses(), 2);
    const KROMathPoint start(3.8506085, 15.8313051, 10), end(24.4, 20, 6.5882556);
    EXPECT_NEAR(std::min(p.DistanceTo(start), q.DistanceTo(start)), 0.0, kPointTol);
    EXPECT_NEAR(std::min(p.DistanceTo(end), q.DistanceTo(end)), 0.0, kPointTol);
    bool crossing = false;
    ForEachSample(result, [&](const KROMathPoint& x) {
      const KROMathVector ax = x - a;
      EXPECT_NEAR((ax - (ax * along) * along).Norm(), 4.0, kPointTol);
      crossing = crossing || (x.DistanceTo(KROMathPoint(17.7462580, 20, 10)) < kPointTol);
    });
    EXPECT_TRUE(crossing);
  }
  EXPECT_EQ(found, 1);
}

// The L (0,0)-(10,0)-(10,10) at d = 1: on its concave side (+1) the two
// parallels trimmed at (9, 1), length 18; on its convex side extended to
// meet at (11, -1), length 22. At d = 12 on the concave side the parallels
// never meet: 48 "TopOpInParallelLoop", the caller's journal left empty.
TEST(TopParallel, LCorner) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)});
  for (short side : {1, -1}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(WireLength(result), side == 1 ? 18.0 : 22.0, kLengthTol * 20.0) << side;
    const KROMathPoint corner = side == 1 ? KROMathPoint(9, 1, 0) : KROMathPoint(11, -1, 0);
    bool reached = false;
    ForEachSample(result, [&](const KROMathPoint& p) {
      reached = reached || p.DistanceTo(corner) < kPointTol;
    });
    EXPECT_TRUE(reached) << side;
  }
  KROLaw* far = f.Get()->CreateConstantLaw(12.0);
  const int objects = f.Get()->GetNbObjects();
  KROPLXJournalList journal;
  const kro_fixtures::CaughtError e = CatchError([&] {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, far, 1, &journal));
    op->Run();
  });
  EXPECT_EQ(e.number, 48);
  EXPECT_EQ(e.key, "TopOpInParallelLoop");
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  EXPECT_EQ(journal.GetNbChildren(), 0);
}

// The L on a floor of two coplanar faces sewn along x = 10.5: on the
// convex side the first parallel's straight extension to the meeting point
// (11, -1) crosses the inner edge into the other face, so it is not made
// straight in one face; the result is the same, 22 long through (11, -1),
// its journal whole. The concave side trims at (9, 1) inside the first face.
TEST(TopParallel, LCornerMeetingAcrossAnInnerEdge) {
  FactoryScope f;
  KROListPtrKROBody faces;
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                            KROMathBox(KROMathPoint(-20, -20, -1), KROMathPoint(10.5, 30, 1))));
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                            KROMathBox(KROMathPoint(10.5, -20, -1), KROMathPoint(30, 30, 1))));
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &faces, nullptr));
  sew->Run();
  KROBody* skin = sew->GetResult();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetNbDomains(), 1);
  KROBody* wire = kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)});
  for (short side : {1, -1}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(WireLength(result), side == 1 ? 18.0 : 22.0, kLengthTol * 20.0) << side;
    const KROMathPoint corner = side == 1 ? KROMathPoint(9, 1, 0) : KROMathPoint(11, -1, 0);
    bool reached = false;
    ForEachSample(result, [&](const KROMathPoint& p) {
      reached = reached || p.DistanceTo(corner) < kPointTol;
      const double off = std::min(std::fabs(p.GetY() - corner.GetY()), std::fabs(p.GetX() - corner.GetX()));
      EXPECT_NEAR(off, 0.0, kPointTol) << side;
    });
    EXPECT_TRUE(reached) << side;
    // Each edge on one face: its ends on one side of the inner edge.
    for (KROCell* c : kro_fixtures::CellsOf(result, 1)) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&v0, &v1);
      ASSERT_TRUE(v0 && v1);
      const double x0 = kro_fixtures::VertexPoint(v0).GetX() - 10.5, x1 = kro_fixtures::VertexPoint(v1).GetX() - 10.5;
      EXPECT_FALSE(std::min(x0, x1) < -kPointTol && std::max(x0, x1) > kPointTol) << side;
    }
  }
}

// The same L on the plane through (1,2,3) normal to (1,1,1), in the frame
// d1 = (1,-1,0)/sqrt2, d2 = (1,1,-2)/sqrt6: the same lengths and corners.
TEST(TopParallel, LCornerOnATurnedPlane) {
  FactoryScope f;
  const KROMathPoint o(1, 2, 3);
  const KROMathVector d1 = KROMathVector(1, -1, 0).Normalized(), d2 = KROMathVector(1, 1, -2).Normalized(),
                      n = KROMathVector(1, 1, 1).Normalized();
  auto at = [&](double x, double y) { return o + x * d1 + y * d2; };
  KROBody* skin = kro_fixtures::MakePlanarSkin(f, o, n, KROMathBox(o - KROMathVector(40, 40, 40), o + KROMathVector(40, 40, 40)));
  KROBody* wire = kro_fixtures::MakePolyline(f, {at(0, 0), at(10, 0), at(10, 10)});
  for (short side : {1, -1}) {
    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_NEAR(WireLength(result), side == 1 ? 18.0 : 22.0, kLengthTol * 20.0) << side;
    const KROMathPoint corner = side == 1 ? at(9, 1) : at(11, -1);
    bool reached = false;
    ForEachSample(result, [&](const KROMathPoint& p) {
      reached = reached || p.DistanceTo(corner) < kPointTol;
      EXPECT_NEAR((p - o) * n, 0.0, kPointTol);
    });
    EXPECT_TRUE(reached) << side;
  }
}

// The closed square [0,10]^2 counter-clockwise at d = 1: the square [1,9]^2
// inside (32), [-1,11]^2 outside (48), mitred: one closed wire.
TEST(TopParallel, ClosedSquare) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = kro_fixtures::MakePolyline(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0),
          KROMathPoint(0, 0, 0)});
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_TRUE(result->GetDomain(1)->IsClosed()) << side;
    const double low = side == 1 ? 1.0 : -1.0, high = side == 1 ? 9.0 : 11.0;
    EXPECT_NEAR(WireLength(result), 4.0 * (high - low), kLengthTol * 40.0) << side;
    ForEachSample(result, [&](const KROMathPoint& p) {
      const double off = std::min(std::min(std::fabs(p.GetX() - low), std::fabs(p.GetX() - high)),
                                  std::min(std::fabs(p.GetY() - low), std::fabs(p.GetY() - high)));
      EXPECT_NEAR(off, 0.0, kPointTol) << side;
    });
  }
}

// Polygons' parallels outward at d = 1, mitred, on the floor and on a
// turned plane: a closed square, a closed triangle, an open three-sided
// wire (each corner closed by straight extensions meeting at the mitre
// point), and a closed L-shaped hexagon (its one concave corner trimmed).
// The result is one wire, closed as the guide is, running the guide's way;
// its corners, the vertices where it turns, are the mitre points (the
// meetings of consecutive offset lines) in the guide's order: a closed
// wire's first is the mitre point at the guide's start, an open wire's
// ends are the offsets of the guide's ends. The journal is whole.
TEST(TopParallel, OutwardPolygonsRunTheGuidesWayThroughTheMitrePoints) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> points;  // in the plane's frame; closed when first == last
    bool turned;
  };
  const std::vector<Case> cases = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
      {"triangle", {{0, 0}, {12, 0}, {0, 9}, {0, 0}}, true},
      {"open", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"hexagon", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}}, false},
  };
  const double d = 1.0;
  for (const Case& c : cases) {
    FactoryScope f;
    const KROMathPoint o = c.turned ? KROMathPoint(1, 2, 3) : KROMathPoint(0, 0, 0);
    const KROMathVector d1 = c.turned ? KROMathVector(1, -1, 0).Normalized() : KROMathVector(1, 0, 0);
    const KROMathVector d2 = c.turned ? KROMathVector(1, 1, -2).Normalized() : KROMathVector(0, 1, 0);
    const KROMathVector n = d1 ^ d2;
    auto at = [&](double x, double y) { return o + x * d1 + y * d2; };
    KROBody* skin =
        kro_fixtures::MakePlanarSkin(f, o, n, KROMathBox(o - KROMathVector(40, 40, 40), o + KROMathVector(40, 40, 40)));
    std::vector<KROMathPoint> guide;
    for (const auto& p : c.points) guide.push_back(at(p.first, p.second));
    KROBody* wire = kro_fixtures::MakePolyline(f, guide);
    const size_t sides = guide.size() - 1;
    const bool closed = guide.front().DistanceTo(guide.back()) < kPointTol;
    // Side i's offset line: through guide[i] + d * right, along its way
    // (right of a counter-clockwise guide is outward).
    auto offset = [&](size_t i, double t) {
      const KROMathVector way = guide[i + 1] - guide[i];
      const KROMathVector right = (way ^ n).Normalized();
      return guide[i] + right * d + way * t;
    };
    // The meeting of offset lines i and j (consecutive, not parallel).
    auto mitre = [&](size_t i, size_t j) {
      const KROMathVector u = guide[i + 1] - guide[i], v = guide[j + 1] - guide[j];
      const KROMathVector w = offset(j, 0) - offset(i, 0);
      const double s = ((w ^ v) * n) / ((u ^ v) * n);
      return offset(i, s);
    };
    std::vector<KROMathPoint> expected;
    expected.push_back(closed ? mitre(sides - 1, 0) : offset(0, 0));
    for (size_t i = 1; i < sides; ++i) expected.push_back(mitre(i - 1, i));
    if (!closed) expected.push_back(offset(sides - 1, 1));

    KROBody* result = JournaledParallel(f, wire, skin, f.Get()->CreateConstantLaw(d), -1);
    ASSERT_NE(result, nullptr) << c.name;
    ASSERT_EQ(result->GetNbDomains(), 1) << c.name;
    KRODomain* w = result->GetDomain(1);
    EXPECT_EQ(w->IsClosed() != 0, closed) << c.name;
    // The wire's vertices in its order, each edge run its way; then the
    // ones where it turns.
    // Consecutive edges share the vertex between them (a closed wire's last
    // and first too), and the body passes the checker.
    std::vector<KROMathPoint> ends;
    std::vector<KROMathVector> ways;
    KROVertex *firstVertex = nullptr, *lastVertex = nullptr;
    for (int32_t i = 1; i <= w->GetNbCellUses(); ++i) {
      int16_t orientation = 1;
      KROEdge* e = static_cast<KROEdge*>(w->GetCell(i, &orientation));
      KROVertex *va = nullptr, *vb = nullptr;
      e->GetVertices(&va, &vb);
      KROVertex* vertexFrom = orientation == 1 ? va : vb;
      if (i == 1) firstVertex = vertexFrom;
      if (i > 1) EXPECT_EQ(vertexFrom, lastVertex) << c.name << " edge " << i;
      lastVertex = orientation == 1 ? vb : va;
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      const KROMathPoint from = e->GetCurve()->EvalPoint(orientation == 1 ? a : b);
      const KROMathPoint to = e->GetCurve()->EvalPoint(orientation == 1 ? b : a);
      if (i > 1) EXPECT_LT(ends.back().DistanceTo(from), kPointTol) << c.name << " edge " << i;
      if (i == 1) ends.push_back(from);
      ends.push_back(to);
      ways.push_back((to - from).Normalized());
    }
    EXPECT_EQ(firstVertex == lastVertex, closed) << c.name;
    EXPECT_NO_THROW(result->Check()) << c.name;
    std::vector<KROMathPoint> corners;
    const size_t edges = ways.size();
    for (size_t k = 0; k < edges; ++k) {
      const bool first = k == 0;
      const KROMathVector before = first ? (closed ? ways[edges - 1] : KROMathVector(0, 0, 0)) : ways[k - 1];
      if (first && !closed) {
        corners.push_back(ends[0]);
        continue;
      }
      if ((before ^ ways[k]).Norm() > kPointTol) corners.push_back(ends[k]);
    }
    if (!closed) corners.push_back(ends.back());
    ASSERT_EQ(corners.size(), expected.size()) << c.name;
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_LT(corners[k].DistanceTo(expected[k]), kPointTol) << c.name << " corner " << k;
  }
}

// A tangent-continuous wire (0,0)-(10,0), a quarter arc of radius 2 about
// (10,2) to (12,2), then to (12,12): one piece; inside the arc of radius 1,
// 20 + pi/2; outside of radius 3, 20 + 3 pi/2.
TEST(TopParallel, TangentWireWithAnArc) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                               f.Get()->CreateCircle(KROMathAxis(KROMathPoint(10, 2, 0)), 2.0, -KROPI / 2, 0.0),
                               Line(f, KROMathPoint(12, 2, 0), KROMathPoint(12, 12, 0))});
  for (short side : {1, -1}) {
    KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), side);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const double length = side == 1 ? 20.0 + KROPI / 2 : 20.0 + 1.5 * KROPI;
    EXPECT_NEAR(WireLength(result), length, kLengthTol * length) << side;
  }
}

// Circles and arcs give exact circles, lines exact lines: the circle r = 10
// of two arcs on the floor and on a turned plane (radius 7 inside, 13
// outside), the tangent wire of two segments and an arc (radius 1 or 3
// about (10, 2)), the rounded rectangle 20 x 10 of corner radius 2 (radius
// 1 or 3 about each corner's centre), both sides at d = 3, 1, 1: each edge
// of the result lies on a circle of that centre, radius and axis, or on a
// line, and the lengths are the closed forms'.
TEST(TopParallel, CirclesAndArcsAreExactCircles) {
  struct Arc {
    KROMathPoint centre;
    double inside, outside;  // the radii of the parallels on sides +1, -1
  };
  const KROMathDirection d1(1, -1, 0), d2(1, 1, -2), d3(1, 1, 1);
  const KROMathAxis turned(KROMathPoint(1, 2, 3), d1, d2, d3);
  enum Shape { kCircle, kTurnedCircle, kTangent, kRounded };
  for (Shape shape : {kCircle, kTurnedCircle, kTangent, kRounded}) {
    FactoryScope f;
    KROGeoFactory* g = f.Get();
    const KROMathAxis axis = shape == kTurnedCircle ? turned : KROMathAxis(KROMathPoint(0, 0, 0));
    KROBody* skin = kro_fixtures::MakePlanarSkin(
        f, axis.GetOrigin(), axis.GetThirdDirection(),
        KROMathBox(axis.GetOrigin() - KROMathVector(40, 40, 40), axis.GetOrigin() + KROMathVector(40, 40, 40)));
    KROBody* wire = nullptr;
    std::vector<Arc> arcs;
    double d = 1.0, lengths[2] = {0.0, 0.0};
    switch (shape) {
      case kCircle:
      case kTurnedCircle:
        wire = Circle(f, axis, 10.0);
        arcs = {{axis.GetOrigin(), 7.0, 13.0}};
        d = 3.0;
        lengths[0] = KRO2PI * 7.0;
        lengths[1] = KRO2PI * 13.0;
        break;
      case kTangent:
        wire = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                            g->CreateCircle(KROMathAxis(KROMathPoint(10, 2, 0)), 2.0, -KROPI / 2, 0.0),
                            Line(f, KROMathPoint(12, 2, 0), KROMathPoint(12, 12, 0))});
        arcs = {{KROMathPoint(10, 2, 0), 1.0, 3.0}};
        lengths[0] = 20.0 + KROPI / 2;
        lengths[1] = 20.0 + 1.5 * KROPI;
        break;
      case kRounded:
        wire = WireBody(f,
                        {Line(f, KROMathPoint(2, 0, 0), KROMathPoint(18, 0, 0)),
                         g->CreateCircle(KROMathAxis(KROMathPoint(18, 2, 0)), 2.0, -KROPI / 2, 0.0),
                         Line(f, KROMathPoint(20, 2, 0), KROMathPoint(20, 8, 0)),
                         g->CreateCircle(KROMathAxis(KROMathPoint(18, 8, 0)), 2.0, 0.0, KROPI / 2),
                         Line(f, KROMathPoint(18, 10, 0), KROMathPoint(2, 10, 0)),
                         g->CreateCircle(KROMathAxis(KROMathPoint(2, 8, 0)), 2.0, KROPI / 2, KROPI),
                         Line(f, KROMathPoint(0, 8, 0), KROMathPoint(0, 2, 0)),
                         g->CreateCircle(KROMathAxis(KROMathPoint(2, 2, 0)), 2.0, KROPI, 1.5 * KROPI)},
                        true);
        arcs = {{KROMathPoint(18, 2, 0), 1.0, 3.0},
                {KROMathPoint(18, 8, 0), 1.0, 3.0},
                {KROMathPoint(2, 8, 0), 1.0, 3.0},
                {KROMathPoint(2, 2, 0), 1.0, 3.0}};
        lengths[0] = 44.0 + KRO2PI;
        lengths[1] = 44.0 + 3.0 * KRO2PI;
        break;
    }
    for (short side : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " side " << side);
      KROBody* result = Parallel(f, wire, skin, g->CreateConstantLaw(d), side);
      ASSERT_NE(result, nullptr);
      EXPECT_NEAR(WireLength(result), lengths[side == 1 ? 0 : 1], kLengthTol * lengths[side == 1 ? 0 : 1]);
      int circles = 0;
      for (KROCell* c : kro_fixtures::CellsOf(result, 1)) {
        const KROCurve* ref = static_cast<KROEdge*>(c)->GetCurve()->GetReferenceCurve();
        if (ref->IsATypeOf(KROTypeLine)) continue;
        ASSERT_TRUE(ref->IsATypeOf(KROTypeCircle));
        ++circles;
        KROMathCircle mc;
        double a0, a1;
        static_cast<const KROCircle*>(ref)->GetCircleData(mc, a0, a1);
        EXPECT_LT(((KROMathVector(mc.GetNormal())) ^ KROMathVector(axis.GetThirdDirection())).Norm(), 1e-9);
        bool found = false;
        for (const Arc& arc : arcs)
          found = found || (mc.GetCenter().DistanceTo(arc.centre) < 1e-9 &&
                            std::fabs(mc.GetRadius() - (side == 1 ? arc.inside : arc.outside)) < 1e-9);
        EXPECT_TRUE(found) << mc.GetCenter().GetX() << " " << mc.GetCenter().GetY() << " " << mc.GetRadius();
      }
      EXPECT_GE(circles, static_cast<int>(arcs.size()));
    }
  }
}

// The teardrop: the circle r = 5 and its two tangents from (0,-13), closed
// at that apex (its only break), counter-clockwise; d = 1 inside: one piece
// trimmed against itself, the teardrop scaled by 0.8 about the centre,
// 0.8 (24 + 5 (pi + 2 asin(5/13))).
TEST(TopParallel, TeardropTrimmedAgainstItself) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  const double a = std::asin(5.0 / 13.0);
  const KROMathPoint apex(0, -13, 0), right(5.0 * std::cos(a), -5.0 * std::sin(a), 0),
      left(-5.0 * std::cos(a), -5.0 * std::sin(a), 0);
  KROBody* wire = WireBody(f, {Line(f, apex, right), f.Get()->CreateCircle(KROMathAxis(), 5.0, -a, KROPI + a),
                               Line(f, left, apex)},
                           true);
  KROBody* result = Parallel(f, wire, skin, f.Get()->CreateConstantLaw(1.0), 1);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_TRUE(result->GetDomain(1)->IsClosed());
  const double length = 0.8 * (24.0 + 5.0 * (KROPI + 2.0 * a));
  EXPECT_NEAR(WireLength(result), length, kLengthTol * length);
  bool apexReached = false;
  // Every point on the teardrop scaled by 0.8: the circle of radius 4 over
  // the arc's angles, or one of the tangents from (0, -10.4).
  const KROMathPoint scaledApex(0, -10.4, 0), scaledRight(0.8 * right.GetX(), 0.8 * right.GetY(), 0),
      scaledLeft(0.8 * left.GetX(), 0.8 * left.GetY(), 0);
  auto toSegment = [](const KROMathPoint& p, const KROMathPoint& s, const KROMathPoint& e) {
    const KROMathVector se = e - s;
    const double t = std::fmin(1.0, std::fmax(0.0, ((p - s) * se) / (se * se)));
    return p.DistanceTo(s + t * se);
  };
  ForEachSample(result, [&](const KROMathPoint& p) {
    apexReached = apexReached || p.DistanceTo(scaledApex) < kPointTol;
    double off = std::fmin(toSegment(p, scaledApex, scaledRight), toSegment(p, scaledLeft, scaledApex));
    const double angle = std::atan2(p.GetY(), p.GetX());
    if (angle >= -a - 1e-9 || angle <= -KROPI + a + 1e-9)
      off = std::fmin(off, std::fabs(std::hypot(p.GetX(), p.GetY()) - 4.0));
    EXPECT_NEAR(off, 0.0, kPointTol);
  });
  EXPECT_TRUE(apexReached);
}

// The teardrop, the closed square, the sphere's latitude, the cylinder's
// generator (on its seam) and the tangent wire with an arc report as the
// segment does: each edge made from guiding edges, the result a copy of the
// wire and of the shell.
TEST(TopParallel, JournalOfClosedAndCurvedCases) {
  FactoryScope f;
  KROBody* floor = Floor(f);
  const double a = std::asin(5.0 / 13.0);
  const KROMathPoint apex(0, -13, 0), right(5.0 * std::cos(a), -5.0 * std::sin(a), 0),
      left(-5.0 * std::cos(a), -5.0 * std::sin(a), 0);
  KROBody* teardrop = WireBody(
      f, {Line(f, apex, right), f.Get()->CreateCircle(KROMathAxis(), 5.0, -a, KROPI + a), Line(f, left, apex)}, true);
  KROBody* square = kro_fixtures::MakePolyline(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0),
          KROMathPoint(0, 0, 0)});
  KROBody* sphere = kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 10.0));
  KROBody* latitude = Circle(f, KROMathAxis(KROMathPoint(0, 0, 5)), 10.0 * std::cos(KROPI / 6.0));
  KROBody* cylinder = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, 0.0, 20.0, 0.0, KRO2PI));
  KROBody* generator = Segment(f, KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 20));
  KROBody* arcWire = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                                  f.Get()->CreateCircle(KROMathAxis(KROMathPoint(10, 2, 0)), 2.0, -KROPI / 2, 0.0),
                                  Line(f, KROMathPoint(12, 2, 0), KROMathPoint(12, 12, 0))});
  const struct {
    KROBody *wire, *shell;
    short side;
  } cases[] = {{teardrop, floor, 1},     {square, floor, 1},        {square, floor, -1}, {latitude, sphere, 1},
               {generator, cylinder, 1}, {generator, cylinder, -1}, {arcWire, floor, 1}, {arcWire, floor, -1}};
  for (const auto& c : cases) {
    KROPLXJournalList journal;
    std::unique_ptr<KROTopParallel> op(
        CreateTopOpParallel(f, c.wire, c.shell, f.Get()->CreateConstantLaw(1.0), c.side, &journal));
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    ExpectParallelJournal(journal, result, c.wire, c.shell);
  }
}

}  // namespace

namespace {

// A sharp corner next to the floor's border x = 30: the L (0,0)-(29,0)-
// (0,5) turns by about 170 degrees, so on its convex side (-1) the two
// parallels' lines meet about 11.7 beyond the corner, off the floor: the
// extension by the distance to that point stops at the border and the
// corner falls back on the extension to the border and the intersection,
// which find no meeting either: 46, the factory as it was. On the concave
// side the parallels are trimmed at their meeting point on the floor.
TEST(TopParallel, StraightCornerMeetingOffTheFace) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire =
      kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(29, 0, 0), KROMathPoint(0, 5, 0)});
  KROLaw* law = f.Get()->CreateConstantLaw(1.0);
  EXPECT_NE(JournaledParallel(f, wire, skin, law, 1), nullptr);
  const int objects = f.Get()->GetNbObjects();
  const kro_fixtures::CaughtError e = CatchError([&] {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, law, -1, nullptr));
    op->Run();
  });
  EXPECT_TRUE(e.raised);
  EXPECT_EQ(e.number, 46);
  EXPECT_EQ(e.key, "TopOpInParallelExtrapolation");
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
}

}  // namespace
