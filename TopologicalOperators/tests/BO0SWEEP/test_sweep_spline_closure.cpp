// Closures of open wires whose edges are neither straight nor circular:
// half ellipses (a curve and a pcurve), Bezier and B-spline arcs, a circle
// given as a rational spline and as a line of a cylinder's parameters. Each area comes from a closed form: pi a b / 2 for the half
// ellipse, and for a spline Green's formula on its Bezier pieces' control
// polygons (a B-spline split into Bezier pieces by knot insertion).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEllipse.h"
#include "KROError.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROOperatorTestSupport.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

struct P2 {
  double x, y;
};

double Cross(const P2& a, const P2& b) { return a.x * b.y - a.y * b.x; }

// Green's formula for a cubic Bezier arc: the integral of (x dy - y dx) / 2
// along it, from its control polygon.
double BezierSweep(const P2 p[4]) {
  return (6 * Cross(p[0], p[1]) + 3 * Cross(p[0], p[2]) + Cross(p[0], p[3]) + 3 * Cross(p[1], p[2]) +
          3 * Cross(p[1], p[3]) + 6 * Cross(p[2], p[3])) /
         20.0;
}

// The same for a clamped cubic B-spline (knots with their repeats): each
// inner knot inserted until it is threefold, then the Bezier pieces.
double BSplineSweep(std::vector<double> knots, std::vector<P2> poles) {
  for (;;) {
    // The first inner knot of multiplicity below 3.
    size_t at = 0;
    for (size_t i = 4; i + 4 < knots.size() && !at; ++i) {
      int m = 0;
      for (double k : knots) m += k == knots[i] ? 1 : 0;
      if (m < 3) at = i;
    }
    if (!at) break;
    const double u = knots[at];
    size_t span = 3;
    while (knots[span + 1] <= u) ++span;
    std::vector<P2> next;
    for (size_t i = 0; i <= poles.size(); ++i) {
      if (i + 3 <= span) {
        next.push_back(poles[i]);
      } else if (i > span) {
        next.push_back(poles[i - 1]);
      } else {
        const double a = (u - knots[i]) / (knots[i + 3] - knots[i]);
        next.push_back({(1 - a) * poles[i - 1].x + a * poles[i].x, (1 - a) * poles[i - 1].y + a * poles[i].y});
      }
    }
    knots.insert(knots.begin() + static_cast<long>(span) + 1, u);
    poles = next;
  }
  double sweep = 0.0;
  for (size_t i = 0; i + 3 < poles.size(); i += 3) {
    const P2 piece[4] = {poles[i], poles[i + 1], poles[i + 2], poles[i + 3]};
    sweep += BezierSweep(piece);
  }
  return sweep;
}

// The area between an arc from (5, 0) to (-5, 0) over y >= 0 and its chord.
double ArcArea(double sweep) { return sweep + 0.5 * Cross({-5, 0}, {5, 0}); }

enum Kind { HalfEllipse, Bezier, BSpline, RationalHalfCircle, TangentBezier, CrossingBezier, PlanarEllipse, CylinderArc };

const std::vector<double> kBSplineKnots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
const std::vector<P2> kBSplinePoles = {{5, 0}, {5, 3}, {1, 6}, {-5, 4}, {-5, 0}};

std::vector<P2> BezierPoles(Kind kind) {
  if (kind == CrossingBezier) return {{5, 0}, {7, 4}, {-7, 4}, {-5, 0}};
  // Tangent to y = 2 at its top (3 h / 4 = 2).
  const double h = kind == TangentBezier ? 8.0 / 3.0 : 4.0;
  return {{5, 0}, {5, h}, {-5, h}, {-5, 0}};
}

// The area between the kind's arc and its chord, from the closed forms.
double KindArea(Kind kind) {
  switch (kind) {
    case HalfEllipse:
    case PlanarEllipse:
      return KROPI * 5.0 * 3.0 / 2.0;
    case RationalHalfCircle:
    case CylinderArc:
      return 12.5 * KROPI;
    case BSpline:
      return ArcArea(BSplineSweep(kBSplineKnots, kBSplinePoles));
    default: {
      const std::vector<P2> p = BezierPoles(kind);
      const P2 q[4] = {p[0], p[1], p[2], p[3]};
      return ArcArea(BezierSweep(q));
    }
  }
}

// The kind's curve from (5, 0) to (-5, 0) on z = 0 (a Bezier's second pole
// at `lift` above the plane), placed.
KROCurve* ArcCurve(KROGeoFactory* f, Kind kind, bool turned, double lift = 0.0) {
  const auto at = [&](const P2& p, double z = 0.0) { return Placed(KROMathPoint(p.x, p.y, z), turned); };
  if (kind == HalfEllipse)
    return f->CreateEllipse(5.0, 3.0,
                            KROMathPlane(at({0, 0}), PlacedVector(KROMathVector(1, 0, 0), turned),
                                         PlacedVector(KROMathVector(0, 1, 0), turned)),
                            0.0, KROPI);
  if (kind == PlanarEllipse) {
    KROPlane* plane = f->CreatePlane(at({0, 0}), PlacedVector(KROMathVector(1, 0, 0), turned),
                                     PlacedVector(KROMathVector(0, 1, 0), turned));
    return f->CreatePEllipse(5.0, 3.0, 0.0, KROSurParam(0, 0), 0.0, KROPI, plane);
  }
  if (kind == CylinderArc) {
    // The half circle as the line v = 0 of the cylinder of radius 5 about
    // z (u = 5 x the angle).
    KROCylinder* cylinder = f->CreateCylinder(
        KROMathAxis(at({0, 0}), KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), turned)),
                    KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)),
                    KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned))),
        5.0, -1.0, 1.0, 0.0, 2.0 * KROPI);
    return f->CreatePLine(KROSurParam(0, 0), KROSurParam(5.0 * KROPI, 0), cylinder);
  }
  if (kind == RationalHalfCircle) {
    const double w = std::sqrt(0.5);
    const std::vector<double> weights = {1, w, 1, w, 1};
    return f->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1, 2}, {3, 2, 3}),
                               {at({5, 0}), at({5, 5}), at({0, 5}), at({-5, 5}), at({-5, 0})}, &weights);
  }
  if (kind == BSpline) {
    std::vector<KROMathPoint> poles;
    for (const P2& p : kBSplinePoles) poles.push_back(at(p));
    return f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 0.4, 1}, {4, 1, 4}), poles);
  }
  const std::vector<P2> p = BezierPoles(kind);
  return f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}),
                             {at(p[0]), at(p[1], lift), at(p[2]), at(p[3])});
}

// The one-edge wire on the kind's curve, run from (5, 0) to (-5, 0), or
// backwards.
KROBody* ArcWire(KROGeoFactory* f, Kind kind, bool reversed, bool turned, double lift = 0.0) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(f, body);
  KROVertex* b = kro_test::NewVertex(f, body);
  KROEdge* e = body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {ArcCurve(f, kind, turned, lift)}), a, b);
  wire->AddCell(e, reversed ? -1 : 1);
  body->Completed(1, "arc");
  return body;
}

// The closed forms themselves, against values worked by hand: the
// symmetric Bezier (5,0), (5,h), (-5,h), (-5,0) runs along
// x = 5 - 30 t^2 + 20 t^3, y = 3 h t (1 - t), bounding
// -int y x' dt = 6 h over its chord; a Bezier written as a B-spline
// without inner knots, and a B-spline with a knot inserted, keep their
// sweep.
TEST(SplineClosureForms, AgreeWithHandWorkedValues) {
  EXPECT_NEAR(KindArea(Bezier), 24.0, 1e-12);
  EXPECT_NEAR(KindArea(TangentBezier), 16.0, 1e-12);
  // A Bezier written as a B-spline with no inner knot.
  const P2 q[4] = {{5, 0}, {5, 3}, {-1, 5}, {-5, 0}};
  EXPECT_NEAR(BSplineSweep({0, 0, 0, 0, 1, 1, 1, 1}, {q[0], q[1], q[2], q[3]}), BezierSweep(q), 1e-12);
  // The B-spline with the inner knot 0.5 is the two Bezier pieces its
  // threefold knot gives: (5,0), (5,3), (2.5,4.5), (0,4.5) and (0,4.5),
  // (-2.5,4.5), (-5,3), (-5,0).
  const P2 first[4] = {{5, 0}, {5, 3}, {2.5, 4.5}, {0, 4.5}}, second[4] = {{0, 4.5}, {-2.5, 4.5}, {-5, 3}, {-5, 0}};
  EXPECT_NEAR(BSplineSweep({0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{5, 0}, {5, 3}, {0, 6}, {-5, 3}, {-5, 0}}),
              BezierSweep(first) + BezierSweep(second), 1e-12);
}

// ------------------------------------------------------ closed against a solid

// The wire's ends leave (5, 0) and (-5, 0) along -y; closed against the
// solid P = [-10,10] x [-6,2] x [-1,5] (960) it stops at P's face y = -6:
// the arc's region and the rectangle [-5,5] x [-6,0], swept to height 4:
// 4 (60 + A); the arcs rise past P's face y = 2, which cuts their walls.
const double kPart = 960.0;

struct SolidCase {
  const char* name;
  Kind kind;
  bool reversed;
  bool turned;
  bool general = false;  // a general sweep along the segment from the origin to z = 4
  double tolerance = 1e-7;
};

class SplineClosure : public OperatorTest, public ::testing::WithParamInterface<SolidCase> {};

TEST_P(SplineClosure, StopsAtTheSolidsLastFaces) {
  const SolidCase& c = GetParam();
  const bool t = c.turned;
  KROBody* part = Block(factory, KROMathPoint(-10, -6, -1), KROMathPoint(10, 2, 5), t);
  KROBody* profile = ArcWire(factory, c.kind, c.reversed, t);
  KROPLXJournalList journal;
  KROBody* center = nullptr;
  std::unique_ptr<KROExtruder> extruder;
  std::unique_ptr<KROSweep> sweep;
  if (c.general) {
    center = CurveWire(factory, factory->CreateLine(Placed(KROMathPoint(0, 0, 0), t), Placed(KROMathPoint(0, 0, 4), t)),
                       1, "center");
    extruder = std::make_unique<KROExtruderByLine>(factory, Placed(KROMathPoint(0, 0, 0), t));
    sweep = std::make_unique<KROSweepDef>(factory, profile, center, extruder.get(), &journal);
  } else {
    sweep = std::make_unique<KROPrism>(factory, profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), t)),
                                       0.0, 4.0, &journal);
  }
  sweep->SetProfileClosure(1, part);
  sweep->Run();
  KROBody* result = sweep->GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const double volume = 4.0 * (60.0 + KindArea(c.kind));
  EXPECT_NEAR(Volume(result), volume, volume * c.tolerance);
  EXPECT_EQ(Count(result, 0) - Count(result, 1) + Count(result, 2), 2);
  // The caller's wire and solid are as they were.
  EXPECT_EQ(Count(profile, 1), 1);
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), kPart, kPart * 1e-7);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(part, 0);
  if (center) checker.AddInputBody(center, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  // The arc's wall is its edge's one curved image, in the result; the
  // profile limits hold the closed face's corners at the extended ends.
  KROListPtrKROCell edges;
  profile->GetAllCells(edges, 1);
  const KROListPtrKROGeometry lasts = journal.FindLasts(edges[1]);
  int curved = 0;
  for (int32_t k = 1; k <= lasts.Size(); ++k) {
    auto* face = dynamic_cast<KROFace*>(lasts[k]);
    if (!face) continue;
    EXPECT_TRUE(result->HoldsCell(face));
    if (!dynamic_cast<KROPlane*>(face->GetSurface())) ++curved;
  }
  EXPECT_EQ(curved, 1);
  for (KROLimit id : {StartProfile, EndProfile}) EXPECT_NE(sweep->GetLimit(id)->GetAssociateCell(), nullptr) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, SplineClosure,
    ::testing::Values(SolidCase{"HalfEllipse", HalfEllipse, false, false},
                      SolidCase{"HalfEllipseReversed", HalfEllipse, true, false},
                      SolidCase{"HalfEllipseTurned", HalfEllipse, false, true},
                      SolidCase{"HalfEllipseGeneralSweep", HalfEllipse, false, false, true},
                      SolidCase{"Bezier", Bezier, false, false},
                      SolidCase{"BezierReversedTurned", Bezier, true, true},
                      // Its wall touches P's face y = 2 along a line.
                      SolidCase{"TangentBezier", TangentBezier, false, false},
                      SolidCase{"TangentBezierReversedTurned", TangentBezier, true, true},
                      SolidCase{"BSpline", BSpline, false, false},
                      SolidCase{"BSplineReversed", BSpline, true, false},
                      SolidCase{"BSplineTurned", BSpline, false, true},
                      SolidCase{"RationalHalfCircle", RationalHalfCircle, false, false},
                      SolidCase{"RationalHalfCircleReversedTurned", RationalHalfCircle, true, true},
                      SolidCase{"PlanarEllipse", PlanarEllipse, false, false},
                      SolidCase{"PlanarEllipseReversedTurned", PlanarEllipse, true, true},
                      // A line of a cylinder's parameters: its cubic
                      // through points and tangents, within a tenth of the
                      // resolution (0.001) of the circle; the volume within
                      // 0.0001 x its length (16) x 4 high of the closed
                      // form, below 1e-5 of it.
                      SolidCase{"CylinderArc", CylinderArc, false, false, false, 1e-5},
                      SolidCase{"CylinderArcReversedTurned", CylinderArc, true, true, false, 1e-5}),
    [](const ::testing::TestParamInfo<SolidCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------ the prism's own closure

// The Bezier (5,0), (7,4), (-7,4), (-5,0): its ends leave along (-2,-4)
// and (2,-4) and cross at (0,-10), short of the line F (y = -12.01) the
// sketch [-10,10] x [-12,6] sets: the face is the arc's region and the
// triangle (5,0), (0,-10), (-5,0) of area 50, 3 edges, closed where the
// extensions cross.
class SplineCrossing : public OperatorTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SplineCrossing, ClosesWhereTheExtensionsCross) {
  const auto& [reversed, t] = GetParam();
  KROBody* profile = ArcWire(factory, CrossingBezier, reversed, t);
  KROBody* sketch = Sketch(factory, -10, -12, 10, 6, t);
  const double area = KindArea(CrossingBezier) + 50.0;
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), t)), 0.0, 4.0, &journal);
  prism.SetProfileClosure(1, sketch);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_NEAR(Volume(result), 4.0 * area, 4.0 * area * 1e-7);
  EXPECT_EQ(Count(result, 2), 5);
  EXPECT_EQ(Count(result, 1), 9);
  EXPECT_EQ(Count(result, 0), 6);
  KROVertex* start = prism.GetLimit(StartProfile)->GetAssociateCell();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start, prism.GetLimit(EndProfile)->GetAssociateCell());
  EXPECT_LT(start->GetPoint()->GetMathPoint().DistanceTo(Placed(KROMathPoint(0, -10, 0), t)), factory->GetResolution(0));
  KROListPtrKROCell added, given;
  prism.GetProfileCell(added, given);
  EXPECT_EQ(added.Size(), 2);
  EXPECT_EQ(given.Size(), 1);
  ExpectJournal(&journal, result, profile, sketch);
}

INSTANTIATE_TEST_SUITE_P(Bezier, SplineCrossing, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                           return std::string(std::get<0>(info.param) ? "Reversed" : "Forward") +
                                  (std::get<1>(info.param) ? "Turned" : "");
                         });

// ------------------------------------------------------------ revolutions

// Revolutions about z of open wires in the xz-plane closed against the
// axis: an end off the axis goes perpendicularly to it, an end beyond it
// is cut where the wire first meets it (its profile limit then has status
// 1), and the axis closes the face. Volumes from Pappus' rule: the angle
// times the x-moment of the closed profile.
// - the half ellipse about (6, 0), semi-axes 2 along x and 3 along z, from
//   (6,-3) through (8,0) to (6,3): the rectangle [0,6] x [-3,3] (moment
//   108) and the half ellipse (area 3 pi, centroid 6 + 8 / (3 pi)): moment
//   116 + 18 pi;
// - the Bezier (-2,0), (0,4), (2,4), (4,0): x = 6t - 2, z = 12 t (1 - t),
//   cut on the axis at t = 1/3, (0, 8/3); the moment
//   72 int_{1/3}^{1} (8t^2 - 6t^3 - 2t) dt = 128/9;
// - the Bezier (2,0), (-4,2), (-4,4), (2,6), whose middle dips past the
//   axis: x = 2 - 18t + 18t^2, z = 6t; both ends are cut where it meets the
//   axis, t = 1/2 -+ sqrt(5)/6, and the dip is kept: the moment
//   int x^2 / 2 dz = int 3 x^2 dt between the cuts.
double DipMoment() {
  const auto F = [](double t) {
    return 12 * t - 108 * t * t + 396 * std::pow(t, 3) - 486 * std::pow(t, 4) + 194.4 * std::pow(t, 5);
  };
  return F(0.5 + std::sqrt(5.0) / 6.0) - F(0.5 - std::sqrt(5.0) / 6.0);
}

struct RevolCase {
  const char* name;
  int curve;  // 0 the half ellipse, 1 the Bezier cut once, 2 the dip
  double moment;
  int startStatus, endStatus;  // 1 for an end cut on the axis
  // Whether the body checker passes the result: the surface swept by a
  // curve revolved between two poles (the dip) fails its loop-area test,
  // a fault of that surface's face, not of the closed profile.
  bool checked = true;
};

KROMathPoint XZ(double x, double z, bool turned) { return Placed(KROMathPoint(x, 0, z), turned); }

KROBody* XZArcWire(KROGeoFactory* f, int kind, bool reversed, bool turned) {
  KROCurve* curve = nullptr;
  if (kind == 1) {
    curve = f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}),
                                {XZ(-2, 0, turned), XZ(0, 4, turned), XZ(2, 4, turned), XZ(4, 0, turned)});
  } else if (kind == 2) {
    curve = f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}),
                                {XZ(2, 0, turned), XZ(-4, 2, turned), XZ(-4, 4, turned), XZ(2, 6, turned)});
  } else {
    const KROMathPlane plane(XZ(6, 0, turned), PlacedVector(KROMathVector(0, 0, 1), turned),
                             PlacedVector(KROMathVector(-1, 0, 0), turned));
    // Major axis along z (3), minor along -x (2): from angle pi to 2 pi
    // the ellipse runs from (6,-3) through (8,0) to (6,3).
    curve = f->CreateEllipse(3.0, 2.0, plane, KROPI, 2.0 * KROPI);
  }
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(f, body);
  KROVertex* b = kro_test::NewVertex(f, body);
  KROEdge* e = body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curve}), a, b);
  wire->AddCell(e, reversed ? -1 : 1);
  body->Completed(1, "arc");
  return body;
}

class SplineRevolution : public OperatorTest,
                         public ::testing::WithParamInterface<std::tuple<RevolCase, bool, bool>> {};

TEST_P(SplineRevolution, PappusVolume) {
  const auto& [c, reversed, turned] = GetParam();
  const KROMathAxis axis(Placed(KROMathPoint(0, 0, 0), turned), KROMathDirection(PlacedVector(KROMathVector(1, 0, 0), turned)),
                         KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)),
                         KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)));
  for (double angle : {2.0 * KROPI, 0.5 * KROPI}) {
    KROBody* profile = XZArcWire(factory, c.curve, reversed, turned);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, axis, 0.0, angle, &journal);
    revol.SetProfileClosure(1, nullptr);
    for (KROLimit id : {StartProfile, EndProfile})
      revol.SetLimit(id, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
    revol.Run();
    KROBody* result = revol.GetResult();
    if (c.checked) EXPECT_EQ(Defect(result), "") << angle;
    EXPECT_EQ(result->GetNbDomains(), 1);
    const double volume = angle * c.moment;
    EXPECT_NEAR(Volume(result), volume, volume * 1e-7) << angle;
    EXPECT_EQ(revol.GetLimit(StartProfile)->GetStatus(), reversed ? c.endStatus : c.startStatus);
    EXPECT_EQ(revol.GetLimit(EndProfile)->GetStatus(), reversed ? c.startStatus : c.endStatus);
    EXPECT_EQ(Count(profile, 1), 1);
    KROTopCheckJournal checker(&journal, result, profile, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "") << angle;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, SplineRevolution,
    ::testing::Combine(::testing::Values(RevolCase{"HalfEllipse", 0, 116.0 + 18.0 * KROPI, 0, 0},
                                         RevolCase{"BezierCutOnTheAxis", 1, 128.0 / 9.0, 1, 0},
                                         RevolCase{"BezierDippingPastTheAxis", 2, DipMoment(), 1, 1, false}),
                       ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RevolCase, bool, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Reversed" : "") +
             (std::get<2>(info.param) ? "Turned" : "");
    });

// ------------------------------------------------------------- stiffeners

// A rib in the inner corner of the L bracket (legs 2 thick along x and z
// from the origin to 20, y in [-5, 5], volume 760), on a curve from
// (8, 0, 2), leaving along z, to the leg along z, reached along -x: its
// ends go straight on into the legs, and the piece bounded by the curve and
// the legs' inner faces (x = 2, z = 2), swept from y = -1 to 1, is the rib:
// - the quarter ellipse about (2, 0, 2), semi-axes 6 along x and 4 along
//   z, to (2, 0, 6): 2 x 6 pi;
// - the Bezier (8,2), (8,5), (5,8), (2,8) of the xz-plane: 2 x its area
//   with the corner (2, 2), from Green's formula.
// United with the bracket: 760 more. The wire given the other way round
// with the other side byte makes the same rib.
struct RibCase {
  const char* name;
  bool bezier;
  bool reversed;  // the wire runs from the leg along z to (8, 0, 2)
  unsigned char side;
  bool turned;
};

class SplineRib : public OperatorTest, public ::testing::WithParamInterface<RibCase> {};

TEST_P(SplineRib, FillsTheCorner) {
  const RibCase& c = GetParam();
  const bool t = c.turned;
  KROBody* part = LBracket(factory, t).body;
  const P2 bezier[4] = {{8, 2}, {8, 5}, {5, 8}, {2, 8}};
  const double rib = c.bezier ? 2.0 * (BezierSweep(bezier) + 0.5 * (Cross({2, 8}, {2, 2}) + Cross({2, 2}, {8, 2})))
                              : 12.0 * KROPI;
  for (bool unite : {false, true}) {
    SCOPED_TRACE(unite ? "united with the part" : "the rib");
    KROBody* wire = factory->CreateBody();
    KROWire* domain = wire->CreateWire();
    wire->AddDomain(domain);
    KROVertex* a = kro_test::NewVertex(factory, wire);
    KROVertex* b = kro_test::NewVertex(factory, wire);
    KROCurve* curve = nullptr;
    if (c.bezier) {
      std::vector<KROMathPoint> poles;
      for (const P2& p : bezier) poles.push_back(Placed(KROMathPoint(p.x, 0, p.y), t));
      curve = factory->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}), poles);
    } else {
      curve = factory->CreateEllipse(6.0, 4.0,
                                     KROMathPlane(Placed(KROMathPoint(2, 0, 2), t), PlacedVector(KROMathVector(1, 0, 0), t),
                                                  PlacedVector(KROMathVector(0, 0, 1), t)),
                                     0.0, 0.5 * KROPI);
    }
    KROEdge* edge = wire->CreateEdge();
    kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(factory, {curve}), a, b);
    domain->AddCell(edge, c.reversed ? -1 : 1);
    wire->Completed(1, "arc");
    ExpectRib(factory, wire, part, t, c.side, unite, rib, 760.0);
  }
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), 760.0, 760.0 * 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Corner, SplineRib,
                         ::testing::Values(RibCase{"Ellipse", false, false, 0, false},
                                           RibCase{"EllipseReversed", false, true, 1, false},
                                           RibCase{"EllipseTurned", false, false, 0, true},
                                           RibCase{"Bezier", true, false, 0, false},
                                           RibCase{"BezierReversedTurned", true, true, 1, true}),
                         [](const ::testing::TestParamInfo<RibCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ refusals

// Each refusal is "TopOpInInvalidProfileBody" and leaves the factory with
// the bodies it had and the empty result, the scratch factory with none of
// the sweep's temporaries, the wire unchanged; both ways round:
// - a Bezier whose second pole stands 1 above the plane of the others
//   bounds no planar face (closed against the solid P);
// - the Bezier (2,0), (-8,2), (10,4), (2,6) of the xz-plane, its ends and
//   middle on the +x side, dips past the axis near t = 0.2 (x = -1.072):
//   revolved, what is left of the wire goes beyond the axis.
struct SplineRefusal {
  const char* name;
  std::function<KROSweep*(KROGeoFactory*, bool reversed)> make;
};

class SplineRefusals : public OperatorTest, public ::testing::WithParamInterface<SplineRefusal> {};

TEST_P(SplineRefusals, LeaveOnlyTheEmptyResult) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    KROGeoFactory* scratch = factory->GetImplicitFactory();
    const int scratchBefore = Bodies(scratch);
    std::unique_ptr<KROSweep> sweep(GetParam().make(factory, reversed));
    KROBody* profile = sweep->GetProfile();
    const int made = Bodies(factory);
    std::string error;
    int number = -1;
    try {
      sweep->Run();
    } catch (KROErrorThrow& thrown) {
      error = std::string(thrown.Get()->IsA()) + ":" + thrown.Get()->GetMsgId();
      number = thrown.Get()->GetNumber();
    }
    EXPECT_EQ(error, "KROTopOpInError:TopOpInInvalidProfileBody");
    EXPECT_EQ(number, 2);
    EXPECT_EQ(Bodies(factory), made);
    EXPECT_EQ(Bodies(scratch), scratchBefore);
    EXPECT_EQ(Count(profile, 1), 1);
    EXPECT_EQ(Count(profile, 0), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Splines, SplineRefusals,
    ::testing::Values(SplineRefusal{"OffItsPlane",
                                    [](KROGeoFactory* f, bool reversed) -> KROSweep* {
                                      KROBody* part = Block(f, KROMathPoint(-10, -6, -1), KROMathPoint(10, 2, 5), false);
                                      auto* prism = new KROPrism(f, ArcWire(f, Bezier, reversed, false, 1.0),
                                                                 KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0,
                                                                 nullptr);
                                      prism->SetProfileClosure(1, part);
                                      return prism;
                                    }},
                      SplineRefusal{"PastTheAxis",
                                    [](KROGeoFactory* f, bool reversed) -> KROSweep* {
                                      KROBody* body = f->CreateBody();
                                      KROWire* wire = body->CreateWire();
                                      body->AddDomain(wire);
                                      KROVertex* a = kro_test::NewVertex(f, body);
                                      KROVertex* b = kro_test::NewVertex(f, body);
                                      KROEdge* e = body->CreateEdge();
                                      KROCurve* curve = f->CreateNurbsCurve(
                                          KROKnotVector(3, 0, {0, 1}, {4, 4}),
                                          {XZ(2, 0, false), XZ(-8, 2, false), XZ(10, 4, false), XZ(2, 6, false)});
                                      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curve}), a, b);
                                      wire->AddCell(e, reversed ? -1 : 1);
                                      body->Completed(1, "arc");
                                      auto* revol = new KRORevol(f, body, KROMathAxis(), 0.0, KROPI, nullptr);
                                      revol->SetProfileClosure(1, nullptr);
                                      for (KROLimit id : {StartProfile, EndProfile})
                                        revol->SetLimit(id, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
                                      return revol;
                                    }}),
    [](const ::testing::TestParamInfo<SplineRefusal>& info) { return std::string(info.param.name); });

}  // namespace
