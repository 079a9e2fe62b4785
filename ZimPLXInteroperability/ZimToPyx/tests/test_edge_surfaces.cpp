// Older edges that are not iso-parametric: on a cylinder, sphere and cone
// rebuilt from their pcurves in the older surface's parameters (or, when
// that pcurve disagrees with the edge, by projecting the edge's 3D curve);
// on a polynomial surface split at its C1 cut, one pcurve per surface.
// Every result is checked against the closed form of the edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROError.h"
#include "KROGeomZimToPyx.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxPCurve.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

// A point of the edge's closed form and whether p lies on it.
using OnEdge = std::function<double(const KROMathPoint&)>;

class EdgeSurfaceTest : public TranslatorFixture {
 protected:
  // An older polynomial curve of cubic Hermite arcs through f (derivative
  // df) over [t0, t1], close to f well within the resolution.
  int32_t Hermite(const std::function<KROMathPoint(double)>& f, const std::function<KROMathVector(double)>& df,
                  double t0, double t1, int arcs) {
    std::vector<double> c;
    const double h = (t1 - t0) / arcs;
    for (int i = 0; i < arcs; ++i) {
      const KROMathPoint a = f(t0 + i * h), b = f(t0 + (i + 1) * h);
      const KROMathVector da = df(t0 + i * h) * h, db = df(t0 + (i + 1) * h) * h;
      const KROMathVector d = b - a;
      const KROMathVector c2 = d * 3 - da * 2 - db, c3 = da + db - d * 2;
      c.insert(c.end(), {a.GetX(), a.GetY(), a.GetZ(), da.GetX(), da.GetY(), da.GetZ(), c2.GetX(), c2.GetY(),
                         c2.GetZ(), c3.GetX(), c3.GetY(), c3.GetZ()});
    }
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, arcs, 3, c.data(), e, err), 0);
    return e;
  }
  // The helix of radius 5 from height 1 to 9 in one turn.
  int32_t Helix() {
    return Hermite([](double a) { return KROMathPoint(5 * std::cos(a), 5 * std::sin(a), 1 + 8 * a / KRO2PI); },
                   [](double a) { return KROMathVector(-5 * std::sin(a), 5 * std::cos(a), 8 / KRO2PI); }, 0, KRO2PI,
                   64);
  }
  // On the older polynomial surface of source (translated first: its
  // surfaces), the edge of pcurve whose 3D curve follows source along
  // (u, v) = uv(s) for s in [0, 1], duv giving (du/ds, dv/ds).
  using Path = std::function<std::pair<double, double>(double)>;
  int32_t EdgeOnSource(const KROFrFNurbsBipar& source, const Path& uv, const Path& duv,
                       const KROFrFNurbsMultiForm& pcurve, std::vector<KROGeometry*>& surfaces) {
    const int32_t surface = PolynomialSurfaceOf(model, source);
    auto at = [&](double s) {
      double p[3];
      source.Evaluate(uv(s).first, uv(s).second, p);
      return KROMathPoint(p[0], p[1], p[2]);
    };
    auto along = [&](double s) {
      double p[3], du[3], dv[3];
      source.Evaluate(uv(s).first, uv(s).second, p, du, dv);
      const std::pair<double, double> d = duv(s);
      return KROMathVector(d.first * du[0] + d.second * dv[0], d.first * du[1] + d.second * dv[1],
                           d.first * du[2] + d.second * dv[2]);
    };
    const int32_t edge = Edge(surface, Hermite(at, along, 0, 1, 64), pcurve);
    std::vector<KROZimToPyx*> list;
    AddObject(model, surface, factory, *table, list);
    EXPECT_EQ(list.size(), 1u);
    if (list.empty()) return edge;
    list[0]->Run(*table);
    surfaces = list[0]->GetResults();
    return edge;
  }
  // The results form one chain from the edge's start to its end (or the
  // other way round when the orientation is -1), every sample within the
  // resolution of the closed form; answers their total length.
  double CheckChain(int32_t edge, const std::vector<KROGeometry*>& results, int orientation,
                    const OnEdge& distance) {
    const double resolution = factory->GetResolution(0);
    KROMathPoint start, end;
    GetZimCurveEnds(model, edge, start, end);
    if (orientation == -1) std::swap(start, end);
    double length = 0;
    KROMathPoint at = start;
    for (KROGeometry* g : results) {
      KROCurve* c = dynamic_cast<KROCurve*>(g);
      EXPECT_NE(dynamic_cast<KROPCurve*>(g), nullptr);
      if (!c) continue;
      KROCrvLimits limits;
      c->GetLimits(limits);
      EXPECT_LT(c->EvalPoint(limits.GetLowValue()).DistanceTo(at), resolution);
      for (int i = 0; i <= 200; ++i) EXPECT_LT(distance(c->EvalPoint(limits.GetParamAtRatio(i / 200.0))), resolution);
      at = c->EvalPoint(limits.GetHighValue());
      length += std::unique_ptr<KROMassProperties1D>(KRODynCreateMassProperties1D(c))->GetLength();
    }
    EXPECT_LT(at.DistanceTo(end), resolution);
    return length;
  }
};

}  // namespace

// Cylinder r = 5 from (0,0,0) to (0,0,10) over a full turn; the helix from
// height 1 to 9 in one turn, its pcurve straight in the older parameters,
// both ways. One pcurve on the newer cylinder, on the helix.
TEST_F(EdgeSurfaceTest, AHelixOnACylinderIsOnePCurveOnTheHelix) {
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t forward = Helix();
  const int32_t backward = Hermite(
      [](double a) { return KROMathPoint(5 * std::cos(-a), 5 * std::sin(-a), 1 - 8 * a / KRO2PI); },
      [](double a) { return KROMathVector(5 * std::sin(-a), -5 * std::cos(-a), -8 / KRO2PI); }, -KRO2PI, 0, 64);
  auto helix = [](const KROMathPoint& p) {
    // The angle from the height, the point from the angle.
    const double a = (p.GetZ() - 1) / 8 * KRO2PI;
    return p.DistanceTo(KROMathPoint(5 * std::cos(a), 5 * std::sin(a), p.GetZ()));
  };
  const double turn = std::hypot(10 * KROPI, 8);
  for (const bool reversed : {false, true})
    for (const auto mode : {KROGeomZimToPyx::Default, KROGeomZimToPyx::SplitClosed}) {
      SCOPED_TRACE(testing::Message() << "reversed " << reversed << " mode " << mode);
      const int32_t edge =
          Edge(cylinder, reversed ? backward : forward, reversed ? Straight(1, 0.9, 0, 0.1) : Straight(0, 0.1, 1, 0.9));
      int orientation = 0;
      const std::vector<KROGeometry*> results = Transfer(edge, orientation, mode);
      ASSERT_EQ(results.size(), 1u);
      ASSERT_NE(dynamic_cast<KROPNurbs*>(results[0]), nullptr);
      EXPECT_EQ(orientation, 1);
      EXPECT_NEAR(CheckChain(edge, results, orientation, helix), turn, factory->GetResolution(0));
    }
}

// Sphere r = 3 about the origin; a circle of angular radius 0.5 about the
// direction 60 degrees from the pole towards longitude pi (so off every
// parallel and clear of the seam), its pcurve a C2 cubic through the
// circle's older parameters. Mode 0: one closed pcurve of length
// 2 pi 3 sin 0.5; mode 1: two halves.
TEST_F(EdgeSurfaceTest, ACircleOffTheParallelsOfASphereIsRebuiltOnTheSphere) {
  const int32_t sphere = Quadric(KROLegacySphere, {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0}, {0, KRO2PI, 0, KROPI});
  const double tilt = KROPI / 3, rho = 0.5;
  const KROMathVector n(-std::sin(tilt), 0, std::cos(tilt)), e1(-std::cos(tilt), 0, -std::sin(tilt)), e2(0, -1, 0);
  auto circle = [&](double q) {
    return KROMathPoint(0, 0, 0) + (n * std::cos(rho) + (e1 * std::cos(q) + e2 * std::sin(q)) * std::sin(rho)) * 3;
  };
  // The older parameters (longitude / 2 pi, angle from the pole / pi) as
  // a C2 cubic B-spline of uniform knots: the quasi-interpolant whose pole
  // of the node q is (-f(q - h) + 8 f(q) - f(q + h)) / 6 (exact for cubics),
  // limited to one turn.
  auto older = [&](double q, int x) {
    const KROMathPoint p = circle(q);
    double lon = std::atan2(p.GetY(), p.GetX());
    if (lon < 0) lon += KRO2PI;
    return x == 0 ? lon / KRO2PI : std::acos(p.GetZ() / 3) / KROPI;
  };
  const int arcs = 64;
  const double h = KRO2PI / arcs;
  std::vector<double> poles, knots;
  std::vector<int> ones;
  for (int j = -1; j <= arcs + 1; ++j)
    for (int x = 0; x < 2; ++x)
      poles.push_back((-older((j - 1) * h, x) + 8 * older(j * h, x) - older((j + 1) * h, x)) / 6);
  for (int k = 0; k <= arcs + 6; ++k) {
    knots.push_back((k - 3) * h);
    ones.push_back(1);
  }
  KROFrFNurbsMultiForm pcurve(2, poles, KROKnotVector(3, 0, knots, ones));
  pcurve.SetLimits(0, KRO2PI);
  int32_t exact = 0, err = 0;
  {
    const KROMathPoint c = KROMathPoint(0, 0, 0) + n * (3 * std::cos(rho));
    const double axis[9] = {0, e1.GetX(), e2.GetX(), 0, e1.GetY(), e2.GetY(), 0, e1.GetZ(), e2.GetZ()};
    const double centre[3] = {c.GetX(), c.GetY(), c.GetZ()};
    ASSERT_EQ(giwcir(model, axis, centre, 3 * std::sin(rho), 0, 360, exact, err), 0);
  }
  auto onCircle = [&](const KROMathPoint& p) {
    const KROMathVector v = p - KROMathPoint(0, 0, 0);
    return std::hypot(v.Norm() - 3, v * n - 3 * std::cos(rho));
  };
  const double whole = KRO2PI * 3 * std::sin(rho);
  for (const auto mode : {KROGeomZimToPyx::Default, KROGeomZimToPyx::SplitClosed}) {
    SCOPED_TRACE(mode);
    const int32_t edge = Edge(sphere, exact, pcurve);
    int orientation = 0;
    const std::vector<KROGeometry*> results = Transfer(edge, orientation, mode);
    ASSERT_EQ(results.size(), mode == KROGeomZimToPyx::Default ? 1u : 2u);
    EXPECT_EQ(orientation, 1);
    EXPECT_NEAR(CheckChain(edge, results, orientation, onCircle), whole, 20 * factory->GetResolution(0));
    if (mode == KROGeomZimToPyx::SplitClosed) {
      for (KROGeometry* g : results) {
        EXPECT_NEAR(std::unique_ptr<KROMassProperties1D>(KRODynCreateMassProperties1D(dynamic_cast<KROCurve*>(g)))
                        ->GetLength(),
                    whole / 2, 20 * factory->GetResolution(0));
      }
    }
  }
}

// Cone of radius 10 at A = (0,0,0) and 5 at B = (0,0,10), angles 0..pi/2
// (its newer origin is B and its angles are mirrored); the edge runs
// straight in the older parameters from angle 0 at A to pi/2 at B: at
// height z its radius is 10 - z / 2 and its angle pi z / 20. Both ways, in
// both modes.
TEST_F(EdgeSurfaceTest, ASlantedLineOnAConeFollowsTheConeFromEndToEnd) {
  const int32_t cone = Quadric(KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 10, 5, 1, 0, 0}, {0, KROPIBY2, 0, 0});
  auto f = [](double s) {
    return KROMathPoint((10 - 5 * s) * std::cos(KROPIBY2 * s), (10 - 5 * s) * std::sin(KROPIBY2 * s), 10 * s);
  };
  auto df = [](double s) {
    const double r = 10 - 5 * s, a = KROPIBY2 * s;
    return KROMathVector(-5 * std::cos(a) - r * KROPIBY2 * std::sin(a), -5 * std::sin(a) + r * KROPIBY2 * std::cos(a),
                         10);
  };
  const int32_t forward = Hermite(f, df, 0, 1, 32);
  const int32_t backward = Hermite([&](double s) { return f(1 - s); }, [&](double s) { return df(1 - s) * -1; }, 0,
                                   1, 32);
  auto spiral = [](const KROMathPoint& p) {
    const double z = p.GetZ(), a = KROPI * z / 20, r = 10 - z / 2;
    return p.DistanceTo(KROMathPoint(r * std::cos(a), r * std::sin(a), z));
  };
  for (const bool reversed : {false, true})
    for (const auto mode : {KROGeomZimToPyx::Default, KROGeomZimToPyx::SplitClosed}) {
      SCOPED_TRACE(testing::Message() << "reversed " << reversed << " mode " << mode);
      const int32_t edge = Edge(cone, reversed ? backward : forward, reversed ? Straight(1, 1, 0, 0) : Straight(0, 0, 1, 1));
      int orientation = 0;
      const std::vector<KROGeometry*> results = Transfer(edge, orientation, mode);
      ASSERT_EQ(results.size(), 1u);
      EXPECT_EQ(orientation, 1);
      CheckChain(edge, results, orientation, spiral);
    }
}

// The same cone edge whose stored pcurve strays from its 3D curve (an arc
// bulging in the older parameters, so its length is not the straight
// edge's) is rebuilt by projecting the 3D curve instead: the pcurve found
// lies on the 3D curve.
TEST_F(EdgeSurfaceTest, AConeEdgeWhosePCurveDisagreesIsProjectedFromItsCurve) {
  const int32_t edge = BulgingConeEdge();
  int orientation = 0;
  const int before = factory->GetNbObjects();
  const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_FALSE(results.empty());
  // The factory gains the cone, the circle and the results: the rejected
  // pcurves and every projection solution not returned are gone.
  EXPECT_EQ(factory->GetNbObjects(), before + 2 + static_cast<int>(results.size()));
  for (KROGeometry* g : results) {
    KROCurve* c = dynamic_cast<KROCurve*>(g);
    ASSERT_NE(c, nullptr);
    KROCrvLimits limits;
    c->GetLimits(limits);
    for (int i = 0; i <= 100; ++i) {
      const KROMathPoint p = c->EvalPoint(limits.GetParamAtRatio(i / 100.0));
      EXPECT_NEAR(p.GetZ(), 5, factory->GetResolution(0));
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 7.5, factory->GetResolution(0));
    }
  }
}

// The bicubic C2 B-spline with U knot 2 doubled, as an older polynomial
// surface: 2 surfaces in U cut at u = 2. An edge straight in its patch
// parameters from (0.5, 0.5) to (3.5, 3) crosses the cut: two pcurves, on
// surfaces 1 then 2, meeting at u = 2, within the point tolerance of the
// older edge, their ends the edge's.
TEST_F(EdgeSurfaceTest, AnEdgeAcrossTheC1CutIsOnePCurveOnEachSurface) {
  const KROFrFNurbsBipar source = Bicubic(2);
  // Its 3D curve: the source along the line, closely.
  std::vector<KROGeometry*> surfaces;
  const int32_t edge = EdgeOnSource(
      source, [](double s) { return std::make_pair(0.5 + 3 * s, 0.5 + 2.5 * s); },
      [](double) { return std::make_pair(3.0, 2.5); }, Straight(0.5, 0.5, 3.5, 3), surfaces);
  ASSERT_EQ(surfaces.size(), 2u);
  const std::vector<KROGeometry*> results = Translate(edge);
  ASSERT_EQ(results.size(), 2u);
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  girtol(model, t1, t2, t3, t4, t5, err);
  KROMathPoint start, end;
  GetZimCurveEnds(model, edge, start, end);
  for (size_t i = 0; i < 2; ++i) {
    KROPCurve* p = dynamic_cast<KROPCurve*>(results[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSurface(), surfaces[i]);
    KROCrvLimits limits;
    p->GetLimits(limits);
    const KROSurParam a = p->EvalSurParam(limits.GetLowValue()), b = p->EvalSurParam(limits.GetHighValue());
    EXPECT_NEAR(i == 0 ? b.GetU() : a.GetU(), 2, 1e-9);
    if (i == 0) {
      EXPECT_LT(p->EvalPoint(limits.GetLowValue()).DistanceTo(start), t1);
    } else {
      EXPECT_LT(p->EvalPoint(limits.GetHighValue()).DistanceTo(end), t1);
    }
    // The older edge at the same surface parameters: the line's (u, v)
    // is the pcurve's, the source surface the older one.
    for (int k = 0; k <= 50; ++k) {
      const KROSurParam uv = p->EvalSurParam(limits.GetParamAtRatio(k / 50.0));
      double older[3];
      source.Evaluate(uv.GetU(), uv.GetV(), older);
      EXPECT_LT(p->EvalPoint(limits.GetParamAtRatio(k / 50.0)).DistanceTo(KROMathPoint(older[0], older[1], older[2])),
                t1);
    }
  }
  KROCrvLimits l0, l1;
  dynamic_cast<KROCurve*>(results[0])->GetLimits(l0);
  dynamic_cast<KROCurve*>(results[1])->GetLimits(l1);
  EXPECT_LT(dynamic_cast<KROCurve*>(results[0])
                ->EvalPoint(l0.GetHighValue())
                .DistanceTo(dynamic_cast<KROCurve*>(results[1])->EvalPoint(l1.GetLowValue())),
            t1);
}

// The older routines on edges: the iso test, ends and length of an edge on
// a cylinder against the closed forms, and their refusals.
TEST_F(EdgeSurfaceTest, TheOlderEdgeRoutinesAnswerTheClosedForms) {
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  int32_t current = 0, err = 0;
  giuchg(model, current);
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {0, 0, 4};
  int32_t turn = 0;
  ASSERT_EQ(giwcir(model, axis, centre, 5, 0, 360, turn, err), 0);
  struct Case {
    KROFrFNurbsMultiForm pcurve;
    int32_t curve;
    int32_t kind;
    double value, length, tolerance;
  };
  const Case cases[] = {
      {Straight(0, 0.1, 1, 0.9), Helix(), 0, 0, std::hypot(10 * KROPI, 8), 1e-5},  // 64 cubic arcs
      {Straight(0, 0.4, 1, 0.4), turn, 2, 0.4, 10 * KROPI, 1e-7},
      {Straight(0.25, 0, 0.25, 1), Segment(model, KROMathPoint(0, 5, 0), KROMathPoint(0, 5, 10)), 1, 0.25, 10, 1e-7},
  };
  for (const Case& c : cases) {
    const int32_t edge = Edge(cylinder, c.curve, c.pcurve);
    int32_t kind = -1, patch = 0, other = 0;
    double value = -1, s[3], m[3], e[3];
    ASSERT_EQ(isisop(edge, kind, value, s, m, e, patch, other, err), 0);
    EXPECT_EQ(kind, c.kind);
    if (kind) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
    double ends[6], length = 0;
    ASSERT_EQ(tmnext(edge, ends, err), 0);
    EXPECT_NEAR(KROMathPoint(ends[0], ends[1], ends[2]).DistanceTo(KROMathPoint(s[0], s[1], s[2])), 0, 1e-12);
    EXPECT_NEAR(KROMathPoint(ends[3], ends[4], ends[5]).DistanceTo(KROMathPoint(e[0], e[1], e[2])), 0, 1e-12);
    ASSERT_EQ(ysismp(edge, length, err), 0);
    EXPECT_NEAR(length, c.length, c.tolerance);
    int32_t curve = 0, existing = 0;
    ASSERT_EQ(gscted(model, edge, curve, existing, err), 0);
    EXPECT_EQ(curve, c.curve);
    EXPECT_EQ(existing, 1);
  }
  const int32_t chord = Segment(model, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  // ypreva at the middle of the cylinder: the point at angle pi, height 5,
  // and the derivatives 2 pi r along the turn and the axis.
  const double mid[2] = {0.5, 0.5};
  double v[9];
  ASSERT_EQ(ypreva(cylinder, 1, 1, mid, 3, v, err), 0);
  EXPECT_NEAR(v[0], -5, 1e-12);
  EXPECT_NEAR(v[1], 0, 1e-12);
  EXPECT_NEAR(v[2], 5, 1e-12);
  EXPECT_NEAR(v[4], -10 * KROPI, 1e-9);
  EXPECT_NEAR(v[8], 10, 1e-12);
  // Refusals: not an edge, a bad mode, a curve with no support.
  double ends[6];
  EXPECT_EQ(tmnext(chord, ends, err), KROLegacyErrWrongType);
  EXPECT_EQ(ypreva(cylinder, 1, 2, mid, 3, v, err), KROLegacyErrArgument);
  EXPECT_EQ(ypreva(chord, 1, 1, mid, 1, v, err), KROLegacyErrWrongType);
}

// On the plane z = 0, an edge whose 3D curve is the cubic (x, x^3 / 10, 0)
// for x in [-2, 2] and whose pcurve is the same cubic in the plane's
// coordinates: the general conversion gives one pcurve on the cubic, two
// meeting at the middle parameter with the cut-if-one flag. With a pcurve
// that starts elsewhere than its curve, no result (CurveError inside).
TEST_F(EdgeSurfaceTest, TheGeneralConversionOnAPlaneFollowsThePCurve) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  int32_t plane = 0, err = 0;
  ASSERT_EQ(gcwpln(model, o, x, y, plane, err), 0);
  // x = -2 + 4 s, y = x^3 / 10 in the power basis of s.
  const double c3[12] = {-2, -0.8, 0, 4, 4.8, 0, 0, -9.6, 0, 0, 6.4, 0};
  int32_t cubic = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 1, 3, c3, cubic, err), 0);
  const double c2[8] = {-2, -0.8, 4, 4.8, 0, -9.6, 0, 6.4};
  const KROFrFNurbsMultiForm pcurve(1, 2, 3, c2);
  auto onCubic = [](const KROMathPoint& p) {
    return std::hypot(p.GetY() - std::pow(p.GetX(), 3) / 10, p.GetZ());
  };
  const int32_t edge = Edge(plane, cubic, pcurve);
  int orientation = 0;
  const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_NE(dynamic_cast<KROPNurbs*>(results[0]), nullptr);
  CheckChain(edge, results, 1, onCubic);

  // The converter itself, with the cut-if-one flag, on the plane's translator.
  std::vector<KROZimToPyx*> list;
  AddObject(model, plane, factory, *table, list);
  ASSERT_EQ(list.size(), 1u);
  list[0]->Run(*table);
  FromZimPCurveToPyxPNurbs convert(model, edge, factory, list[0]);
  convert.CutIfOneResultingPNurbs();
  convert.Run();
  const std::vector<KROGeometry*> halves = convert.GetPCurves();
  ASSERT_EQ(halves.size(), 2u);
  CheckChain(edge, halves, 1, onCubic);

  // A pcurve shifted by 1 along x misses its curve's ends.
  const double shifted[8] = {-1, -0.8, 4, 4.8, 0, -9.6, 0, 6.4};
  const int32_t astray = Edge(plane, cubic, KROFrFNurbsMultiForm(1, 2, 3, shifted));
  KROGeomZimToPyx front(model, factory);
  int element = astray;
  const int before = factory->GetNbObjects();
  EXPECT_THROW(front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default), KROErrorThrow);
  // Only the plane, translated again by this front's table, is new.
  EXPECT_EQ(factory->GetNbObjects(), before + 1);
  // The converter itself raises CurveError and keeps nothing it made.
  FromZimPCurveToPyxPNurbs strayed(model, astray, factory, list[0]);
  const int kept = factory->GetNbObjects();
  EXPECT_EQ(InternalErrorOf([&] { strayed.Run(); }), KROInteropCurveError);
  EXPECT_TRUE(strayed.GetPCurves().empty());
  EXPECT_EQ(factory->GetNbObjects(), kept);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

// Iso-parametric edges lying on the seam of a closed surface: the same 3D
// curve is the seam at the older parameter 0 and at 1, and its PLine must
// take the newer seam value on the same side (the low bound for 0, the high
// one for 1), whichever way the edge runs. Full cylinder r = 5, full sphere
// r = 3 (meridian of longitude 0) and full torus R = 4, r = 1 (its minor
// circle at angle 0, and its outer equator where the second angle is 0).
TEST_F(EdgeSurfaceTest, AnEdgeOnTheSeamTakesTheSeamValueOfItsOlderSide) {
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t sphere = Quadric(KROLegacySphere, {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0}, {0, KRO2PI, 0, KROPI});
  const int32_t torus = Quadric(KROLegacyTorus, {0, 0, 0, 0, 1, 4, 0, 0, 1, 4, 0, 0}, {0, KRO2PI, 0, KRO2PI});
  auto circle = [&](const KROMathVector& d1, const KROMathVector& d2, const KROMathPoint& c, double r, double a0,
                    double a1) {
    const double axis[9] = {0, d1.GetX(), d2.GetX(), 0, d1.GetY(), d2.GetY(), 0, d1.GetZ(), d2.GetZ()};
    const double centre[3] = {c.GetX(), c.GetY(), c.GetZ()};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre, r, a0, a1, e, err), 0);
    return e;
  };
  const KROMathVector x(1, 0, 0), z(0, 0, 1), y(0, 1, 0);
  // Generator of the cylinder at angle 0, both ways.
  const int32_t up = Segment(model, KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
  const int32_t down = Segment(model, KROMathPoint(5, 0, 10), KROMathPoint(5, 0, 0));
  // Meridian of longitude 0 from 0.9 pi to 0.1 pi from the pole.
  const int32_t meridian = circle(x, z, KROMathPoint(0, 0, 0), 3, 288, 432);
  // The torus's minor circle at angle 0, second angle 0.4 pi to 1.4 pi, and
  // its outer equator from 0.2 pi to 1.2 pi.
  const int32_t minor = circle(x, z, KROMathPoint(4, 0, 0), 1, 72, 252);
  const int32_t equator = circle(x, y, KROMathPoint(0, 0, 0), 5, 36, 216);
  struct Case {
    const char* name;
    int32_t support, curve;
    double a0, a1, b0, b1;  // the older pcurve from (a0, a1) to (b0, b1)
    bool uConstant, high;   // which newer parameter is the seam's, which bound
  };
  const Case cases[] = {
      {"cylinder at 0", cylinder, up, 0, 0, 0, 1, true, false},
      {"cylinder at 1", cylinder, up, 1, 0, 1, 1, true, true},
      {"cylinder at 1 downwards", cylinder, down, 1, 1, 1, 0, true, true},
      {"cylinder at 0 downwards", cylinder, down, 0, 1, 0, 0, true, false},
      {"sphere at 0", sphere, meridian, 0, 0.9, 0, 0.1, true, false},
      {"sphere at 1", sphere, meridian, 1, 0.9, 1, 0.1, true, true},
      {"torus minor circle at 0", torus, minor, 0, 0.2, 0, 0.7, true, false},
      {"torus minor circle at 1", torus, minor, 1, 0.2, 1, 0.7, true, true},
      {"torus equator at 0", torus, equator, 0.1, 0, 0.6, 0, false, false},
      {"torus equator at 1", torus, equator, 0.1, 1, 0.6, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t edge = Edge(c.support, c.curve, Straight(c.a0, c.a1, c.b0, c.b1));
    int orientation = 0;
    const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
    ASSERT_EQ(results.size(), 1u);
    KROPCurve* line = dynamic_cast<KROPCurve*>(results[0]);
    ASSERT_NE(line, nullptr);
    KROSurLimits box;
    line->GetSurface()->GetLimits(box);
    const double seam = c.uConstant ? (c.high ? box.GetUMax() : box.GetUMin())
                                    : (c.high ? box.GetVMax() : box.GetVMin());
    KROCrvLimits limits;
    line->GetLimits(limits);
    for (const double t : {limits.GetLowValue(), limits.GetHighValue()}) {
      const KROSurParam p = line->EvalSurParam(t);
      EXPECT_NEAR(c.uConstant ? p.GetU() : p.GetV(), seam, 1e-9);
    }
    CheckChain(edge, results, orientation, [&](const KROMathPoint& p) {
      // On the 3D curve: the segment, the meridian or the circles.
      if (c.curve == up || c.curve == down) return std::hypot(p.GetX() - 5, p.GetY());
      if (c.curve == meridian) return std::hypot(p.ToVector().Norm() - 3, p.GetY());
      if (c.curve == minor) return std::hypot(std::hypot(p.GetX() - 4, p.GetZ()) - 1, p.GetY());
      return std::hypot(std::hypot(p.GetX(), p.GetY()) - 5, p.GetZ());
    });
  }
}

// Iso-parametric edges making a whole turn on a closed surface: their start
// and end are one point of the seam and their middle is the far side
// whichever way they turn, so only a point between tells the way. The
// PLine must turn with the edge where the newer parameter runs with the
// older one (a cylinder, a cone widening along its older axis, a sphere's
// parallel, a torus's major and minor circles) and where it runs against
// it (a cone narrowing along its older axis, whose newer axis is reversed
// and its angles mirrored); each circle both ways. Checked: the PLine's
// points a quarter and three quarters along are the circle's.
TEST_F(EdgeSurfaceTest, AWholeTurnRunsTheWayItsEdgeTurns) {
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t narrowing = Quadric(KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 5, 2, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t widening = Quadric(KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 2, 5, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t sphere = Quadric(KROLegacySphere, {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0}, {0, KRO2PI, 0, KROPI});
  const int32_t torus = Quadric(KROLegacyTorus, {0, 0, 0, 0, 1, 4, 0, 0, 1, 4, 0, 0}, {0, KRO2PI, 0, KRO2PI});
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Case {
    const char* name;
    int32_t support;
    KROMathPoint centre;
    KROMathVector d1, d2;  // the circle's frame: angle 0 along d1, pi / 2 along d2
    double radius;
    double a0, a1, b0, b1;  // the older pcurve from (a0, a1) to (b0, b1)
  };
  const double h = std::sqrt(3.0) * 1.5;  // the parallel 60 degrees from the pole
  const Case cases[] = {
      {"cylinder", cylinder, KROMathPoint(0, 0, 4), x, y, 5, 0, 0.4, 1, 0.4},
      {"cylinder backwards", cylinder, KROMathPoint(0, 0, 4), x, -1.0 * y, 5, 1, 0.4, 0, 0.4},
      {"narrowing cone", narrowing, KROMathPoint(0, 0, 4), x, y, 3.8, 0, 0.4, 1, 0.4},
      {"narrowing cone backwards", narrowing, KROMathPoint(0, 0, 4), x, -1.0 * y, 3.8, 1, 0.4, 0, 0.4},
      {"widening cone", widening, KROMathPoint(0, 0, 4), x, y, 3.2, 0, 0.4, 1, 0.4},
      {"widening cone backwards", widening, KROMathPoint(0, 0, 4), x, -1.0 * y, 3.2, 1, 0.4, 0, 0.4},
      {"sphere parallel", sphere, KROMathPoint(0, 0, 1.5), x, y, h, 0, 1.0 / 3, 1, 1.0 / 3},
      {"sphere parallel backwards", sphere, KROMathPoint(0, 0, 1.5), x, -1.0 * y, h, 1, 1.0 / 3, 0, 1.0 / 3},
      {"torus major circle", torus, KROMathPoint(0, 0, 1), x, y, 4, 0, 0.25, 1, 0.25},
      {"torus major circle backwards", torus, KROMathPoint(0, 0, 1), x, -1.0 * y, 4, 1, 0.25, 0, 0.25},
      {"torus minor circle", torus, KROMathPoint(0, 4, 0), y, z, 1, 0.25, 0, 0.25, 1},
      {"torus minor circle backwards", torus, KROMathPoint(0, 4, 0), y, -1.0 * z, 1, 0.25, 1, 0.25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double axis[9] = {0, c.d1.GetX(), c.d2.GetX(), 0, c.d1.GetY(), c.d2.GetY(), 0, c.d1.GetZ(), c.d2.GetZ()};
    const double centre[3] = {c.centre.GetX(), c.centre.GetY(), c.centre.GetZ()};
    int32_t circle = 0, err = 0;
    ASSERT_EQ(giwcir(model, axis, centre, c.radius, 0, 360, circle, err), 0);
    const int32_t edge = Edge(c.support, circle, Straight(c.a0, c.a1, c.b0, c.b1));
    int orientation = 0;
    const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
    ASSERT_EQ(results.size(), 1u);
    KROPCurve* line = dynamic_cast<KROPCurve*>(results[0]);
    ASSERT_NE(line, nullptr);
    KROCrvLimits limits;
    line->GetLimits(limits);
    for (double ratio : {0.25, 0.75}) {
      const double along = orientation == -1 ? 1 - ratio : ratio, a = KRO2PI * ratio;
      const KROMathPoint expected = c.centre + c.d1 * (c.radius * std::cos(a)) + c.d2 * (c.radius * std::sin(a));
      EXPECT_LT(line->EvalPoint(limits.GetParamAtRatio(along)).DistanceTo(expected), factory->GetResolution(0))
          << ratio;
    }
  }
}


// error, the factory holding only what it held plus the complete results of
// the elements that translated (the support, a curve projected), the older
// edge still there, the trace level, the older brackets and work areas as
// they were. An element that is no edge has no edge translation: nothing,
// without error.
TEST_F(EdgeSurfaceTest, BadEdgesRaiseTheirErrorAndLeaveTheFactoryAsItWas) {
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  int32_t plane = 0, a = 0, b = 0, directrix = 0, tabulated = 0, point = 0, err = 0;
  {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    ASSERT_EQ(gcwpln(model, o, x, y, plane, err), 0);
    ASSERT_EQ(giwpt(model, 0, 0, 0, a, err), 0);
    ASSERT_EQ(giwpt(model, 0, 0, 5, b, err), 0);
    ASSERT_EQ(gcwln(model, o, 1, x, 1, directrix, err), 0);
    ASSERT_EQ(KROLegacyMakeTabulatedCylinder(model, directrix, a, b, tabulated, err), 0);
    ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  }
  const int32_t segment = Segment(model, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  struct Case {
    const char* name;
    std::function<int32_t()> element;
    int error;   // the KROInteropInternalError raised, 0 for none
    int gained;  // objects the factory gains (the translated prerequisites)
  };
  const Case cases[] = {
      {"support without translation", [&] { return Edge(tabulated, segment, Straight(0, 0, 1, 1)); },
       KROInteropNoResultForEdge, 0},
      {"support is a curve", [&] { return Edge(segment, segment, Straight(0, 0, 1, 1)); },
       KROInteropNoResultForEdge, 1},
      {"line 3 above its plane",
       [&] { return Edge(plane, Segment(model, KROMathPoint(0, 0, 3), KROMathPoint(1, 0, 3)), Straight(0, 0, 1, 0)); },
       KROInteropWrongResultForEdge, 1},
      {"iso edge 2 off its cylinder",
       [&] {
         return Edge(cylinder, Segment(model, KROMathPoint(7, 0, 0), KROMathPoint(7, 0, 10)), Straight(0, 0, 0, 1));
       },
       KROInteropWrongResultForEdge, 1},
      {"helix pcurve, its curve a line 1 off the cylinder",
       [&] {
         return Edge(cylinder, Segment(model, KROMathPoint(6, 0, 1), KROMathPoint(6, 0, 9)),
                     Straight(0, 0.1, 1, 0.9));
       },
       KROInteropWrongResultForEdge, 2},
      {"a point", [&] { return point; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t element = c.element();
    const long level = ZimToPyx_Level;
    const int32_t depth = KROLegacyBracketDepth(), areas = KROLegacyWorkAreaCount();
    const int before = factory->GetNbObjects();
    KROGeomZimToPyx front(model, factory);
    int e = element, orientation = 5;
    std::vector<KROGeometry*> results{nullptr};
    EXPECT_EQ(InternalErrorOf([&] { results = front.TransfertEdge(e, orientation, KROGeomZimToPyx::Default); }),
              c.error);
    if (!c.error) {
      EXPECT_TRUE(results.empty());
      EXPECT_EQ(orientation, 0);
    }
    EXPECT_EQ(factory->GetNbObjects(), before + c.gained);
    EXPECT_EQ(ZimToPyx_Level, level);
    EXPECT_EQ(KROLegacyBracketDepth(), depth);
    EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
    int32_t type = 0, subtype = 0;
    lectyp(element, type, subtype);
    EXPECT_NE(type, 0);
  }
}

// A torus R = 4, r = 1 whose angle-0 point lies off its major radius, over
// half turns both ways, goes through its polynomial view; edges on it go
// through the general conversion. A parallel (the top circle, radius 4 at
// height 1) and a meridian (the tube's circle in the plane x = 0) are one
// PLine each, of lengths 4 x 0.8 pi and 0.8 pi; an edge slanted in both
// older parameters, both ways, is a chain from end to end. Every sample
// lies on the torus and on its closed-form curve within the resolution.
TEST_F(EdgeSurfaceTest, EdgesOnATorusThroughItsPolynomialViewLieOnTheTorus) {
  const int32_t torus = Quadric(KROLegacyTorus, {0, 0, 0, 0, 1, 4, 0, 0, 1, 4.5, 0, 0}, {0, KROPI, 0, KROPI});
  // The older torus along the straight older pcurve (s0, t0)-(s1, t1), as a
  // polynomial 3D curve of Hermite arcs from the older evaluation.
  auto along = [&](double s0, double t0, double s1, double t1) {
    auto at = [&](double q, int i) {
      const double st[2] = {s0 + (s1 - s0) * q, t0 + (t1 - t0) * q};
      double v[9];
      int32_t err = 0;
      EXPECT_EQ(ypreva(torus, 1, 1, st, 3, v, err), 0);
      if (i == 0) return KROMathVector(v[0], v[1], v[2]);
      return KROMathVector(v[3], v[4], v[5]) * (s1 - s0) + KROMathVector(v[6], v[7], v[8]) * (t1 - t0);
    };
    const int32_t curve = Hermite([&](double q) { return KROMathPoint(0, 0, 0) + at(q, 0); },
                                  [&](double q) { return at(q, 1); }, 0, 1, 32);
    return Edge(torus, curve, Straight(s0, t0, s1, t1));
  };
  auto onTorus = [](const KROMathPoint& p) {
    return std::fabs(std::hypot(std::hypot(p.GetX(), p.GetY()) - 4, p.GetZ()) - 1);
  };
  const double resolution = factory->GetResolution(0);
  struct Case {
    const char* name;
    double s0, t0, s1, t1;
    bool line;
    OnEdge curve;  // 0 on the closed form of the edge
    double length;  // 0: not checked
  };
  const Case cases[] = {
      {"parallel", 0.1, 0.5, 0.9, 0.5, true,
       [](const KROMathPoint& p) { return std::hypot(std::hypot(p.GetX(), p.GetY()) - 4, std::fabs(p.GetZ()) - 1); },
       4 * 0.8 * KROPI},
      {"meridian", 0.5, 0.1, 0.5, 0.9, true,
       [](const KROMathPoint& p) { return std::hypot(p.GetX(), std::hypot(p.GetY() - 4, p.GetZ()) - 1); },
       0.8 * KROPI},
      {"slanted", 0.1, 0.2, 0.9, 0.7, false, nullptr, 0},
      {"slanted backwards", 0.9, 0.7, 0.1, 0.2, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t edge = along(c.s0, c.t0, c.s1, c.t1);
    int orientation = 0;
    const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
    ASSERT_FALSE(results.empty());
    // On the polynomial view's surface, not on an exact torus.
    KROPCurve* first = dynamic_cast<KROPCurve*>(results[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<KROTorus*>(first->GetSurface()), nullptr);
    if (c.line) {
      EXPECT_EQ(results.size(), 1u);
      EXPECT_NE(dynamic_cast<KROPLine*>(results[0]), nullptr);
    }
    const double length = CheckChain(edge, results, orientation, [&](const KROMathPoint& p) {
      return c.curve ? std::max(c.curve(p), onTorus(p)) : onTorus(p);
    });
    if (c.length > 0) {
      EXPECT_NEAR(length, c.length, 20 * resolution);
    }
  }
}

// On the bicubic split at its C1 cut, an edge touching the border v = 0
// from inside (v = (u - 3)^2 / 2 for u in [2.5, 3.5], on the second
// surface): its control polygon leaves the surface's box below v = 0. One
// pcurve on the second surface, every sample on the source surface within
// t1 at its parameters and inside the surface's limits, which are those it
// had.
TEST_F(EdgeSurfaceTest, AnEdgeTouchingTheBorderOfASplitSupportStaysOnIt) {
  const KROFrFNurbsBipar source = Bicubic(2);
  const KROFrFNurbsMultiForm pcurve(2, {2.5, 0.125, 3, -0.125, 3.5, 0.125}, KROKnotVector(2, 0, {0, 1}, {3, 3}));
  std::vector<KROGeometry*> surfaces;
  const int32_t edge = EdgeOnSource(
      source, [](double s) { return std::make_pair(2.5 + s, 0.5 * (s - 0.5) * (s - 0.5)); },
      [](double s) { return std::make_pair(1.0, s - 0.5); }, pcurve, surfaces);
  ASSERT_EQ(surfaces.size(), 2u);
  KROSurLimits before;
  dynamic_cast<KROSurface*>(surfaces[1])->GetLimits(before);
  int orientation = 0;
  const std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(results.size(), 1u);
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  girtol(model, t1, t2, t3, t4, t5, err);
  KROPCurve* p = dynamic_cast<KROPCurve*>(results[0]);
  ASSERT_NE(p, nullptr);
  KROSurLimits after;
  p->GetSurface()->GetLimits(after);
  EXPECT_TRUE(after.IsEqual(before, 1e-12));
  // The case: some control point of the result lies below the box.
  KROPNurbs* nurbs = dynamic_cast<KROPNurbs*>(p);
  ASSERT_NE(nurbs, nullptr);
  double lowest = before.GetVMax();
  for (int i = 1; i <= nurbs->GetNbPoles(); ++i) lowest = std::min(lowest, nurbs->GetPole(i).GetY());
  EXPECT_LT(lowest, before.GetVMin() - t1);
  KROCrvLimits limits;
  p->GetLimits(limits);
  for (int k = 0; k <= 50; ++k) {
    const KROSurParam q = p->EvalSurParam(limits.GetParamAtRatio(k / 50.0));
    EXPECT_GE(q.GetV(), before.GetVMin() - t1);
    double older[3];
    source.Evaluate(q.GetU(), std::max(q.GetV(), 0.0), older);
    const KROMathPoint onSource(older[0], older[1], older[2]);
    EXPECT_LT(p->EvalPoint(limits.GetParamAtRatio(k / 50.0)).DistanceTo(onSource), t1);
  }
}

// Two bilinear patches 50 long in U over unit spans: the repaired
// parameterisation keeps one surface per patch although they join. An edge
// from older (0.5, 0.2) to (1.5, 0.8), the line (25, 0.2, 0)-(75, 0.8, 0),
// is two pcurves, on surfaces 1 then 2, meeting at x = 50, every sample on
// the line: the patches kept apart lose nothing.
TEST_F(EdgeSurfaceTest, AnEdgeAcrossPatchesKeptApartByARepairFollowsItsLine) {
  const double coefficients[24] = {0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0,
                                   50, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0};
  int32_t surface = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 2, 1, 1, 1, coefficients, surface, err), 0);
  const std::vector<KROGeometry*> surfaces = Translate(surface);
  ASSERT_EQ(surfaces.size(), 2u);
  const int32_t edge =
      Edge(surface, Segment(model, KROMathPoint(25, 0.2, 0), KROMathPoint(75, 0.8, 0)), Straight(0.5, 0.2, 1.5, 0.8));
  const std::vector<KROGeometry*> results = Translate(edge);
  ASSERT_EQ(results.size(), 2u);
  auto onLine = [](const KROMathPoint& p) {
    return std::hypot(p.GetY() - (0.2 + 0.6 * (p.GetX() - 25) / 50), p.GetZ());
  };
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(dynamic_cast<KROPCurve*>(results[i])->GetSurface(), surfaces[i]);
  KROMathPoint a, b;
  GetCurveEnds(dynamic_cast<KROCurve*>(results[0]), a, b);
  EXPECT_NEAR(b.GetX(), 50, factory->GetResolution(0));
  EXPECT_NEAR(CheckChain(edge, results, 1, onLine), std::hypot(50, 0.6), factory->GetResolution(0));
}
