// Newer geometry written into an older model: exact elements for points,
// planes, lines and conics, B-splines with every arc on its own poles,
// fitted surfaces keeping their exact description, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROConstantLaw.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPyxToZimGeom.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

namespace {

// Tolerances of the checks: the model's curve tolerance (0.001) for what
// was fitted, a tight one for what is exact.
constexpr double kCurveTolerance = 0.001;
constexpr double kExact = 1.0e-9;

class GeometryTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("downgrade");
    number = model->GetNumber();
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    // Any element of the workspace names its container.
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    container = KROLegacyContainerFactoryOf(number, anchor);
    ASSERT_NE(container, nullptr);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  std::vector<double> Record(int32_t element, int32_t& type) {
    std::vector<double> record;
    int32_t err = 0;
    EXPECT_EQ(girmat(model, element, type, record, err), 0);
    return record;
  }
  // Translates through the dispatch; answers the element.
  int32_t Dispatch(KROGeometry* g) {
    int element = -1;
    KROGeometry* bound = PyxToZimGeom(factory, g, container, element);
    EXPECT_NE(bound, nullptr);
    if (bound) bound->Release();
    return element;
  }
  // The older element seen as a newer curve or surface.
  KROHandle<KROCurve> CurveView(int32_t element) {
    return KROHandle<KROCurve>(static_cast<KROCurve*>(NOVRABindInterface(element, "KROCurve", number)), 0);
  }
  KROHandle<KROSurface> SurfaceView(int32_t element) {
    return KROHandle<KROSurface>(static_cast<KROSurface*>(NOVRABindInterface(element, "KROSurface", number)), 0);
  }

  NOVRAModel* model = nullptr;
  int number = 0;
  int32_t anchor = 0;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* container = nullptr;
};

// The error a call raises: its class's name and number (empty when none).
struct Raised {
  std::string name;
  int number = 0;
};
Raised RaisedBy(const std::function<void()>& f) {
  Raised r;
  KRO_TRY { f(); }
  KRO_CATCH(KROError, e) {
    r.name = e->GetMetaObject()->ClassName();
    r.number = e->GetNumber();
  }
  KRO_ENDTRY
  return r;
}

KROMathAxis TurnedAxis(const KROMathPoint& origin) {
  // An oblique axis system: third direction (1, 1, 1) / sqrt 3.
  const KROMathVector z(1, 1, 1), x(1, -1, 0);
  const KROMathVector y = z ^ x;
  return KROMathAxis(origin, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
}

// Distance from p to its projection on a surface.
double DistanceTo(const KROSurface* surface, const KROMathPoint& p) {
  KROSurParam uv;
  surface->GetParamOfPoint(p, uv);
  return surface->EvalPoint(uv).DistanceTo(p);
}

// Point at t of the polynomial B-spline of the older NURBS record (degree,
// n, k, rational, start, end, poles, weights, knots, multiplicities), by de
// Boor's algorithm.
KROMathPoint DeBoor(const std::vector<double>& r, double t) {
  const int d = static_cast<int>(r[0]), n = static_cast<int>(r[1]), k = static_cast<int>(r[2]);
  const size_t poles = 6, knots = poles + 4 * static_cast<size_t>(n);
  std::vector<double> full;
  for (int i = 0; i < k; ++i)
    for (int m = 0; m < static_cast<int>(r[knots + k + i]); ++m) full.push_back(r[knots + i]);
  int span = d;
  while (span + 1 < n && full[span + 1] <= t) ++span;
  std::vector<KROMathPoint> p;
  for (int j = 0; j <= d; ++j) {
    const size_t at = poles + 3 * static_cast<size_t>(span - d + j);
    p.emplace_back(r[at], r[at + 1], r[at + 2]);
  }
  for (int level = 1; level <= d; ++level)
    for (int j = d; j >= level; --j) {
      const int i = span - d + j;
      const double a = (t - full[i]) / (full[i + d + 1 - level] - full[i]);
      p[j] = KROMathPoint((1 - a) * p[j - 1].GetX() + a * p[j].GetX(), (1 - a) * p[j - 1].GetY() + a * p[j].GetY(),
                          (1 - a) * p[j - 1].GetZ() + a * p[j].GetZ());
    }
  return p[d];
}

}  // namespace

TEST_F(GeometryTranslation, PointAndDatumPlaneAreExact) {
  KROGeometry* p = factory->CreateCartesianPoint(KROMathPoint(1, -2, 3.5));
  int32_t type = 0;
  const int32_t e = Dispatch(p);
  std::vector<double> r = Record(e, type);
  EXPECT_EQ(type, KROLegacyPoint);
  EXPECT_EQ(r, (std::vector<double>{1, -2, 3.5}));

  const KROMathAxis axis = TurnedAxis(KROMathPoint(1, 2, 3));
  KROPlane* plane = factory->CreatePlane(KROMathPlane(axis.GetOrigin(), axis.GetFirstDirection(), axis.GetSecondDirection()));
  const int32_t pe = Dispatch(plane);
  r = Record(pe, type);
  EXPECT_EQ(type, KROLegacyPlane);
  int32_t modifier = 0;
  EXPECT_EQ(KROLegacyTypeModifier(pe, modifier), 0);
  EXPECT_EQ(modifier, 1);
  // Matrix by rows: column 0 the origin, columns 1 and 2 the directions.
  ASSERT_EQ(r.size(), 9u);
  const KROMathPoint origin(r[0], r[3], r[6]);
  const KROMathVector a(r[1], r[4], r[7]), b(r[2], r[5], r[8]);
  EXPECT_LT((origin + 2.0 * a - 3.0 * b).DistanceTo(plane->EvalPoint(2.0, -3.0)), kExact);
}

TEST_F(GeometryTranslation, LinesClampedToTheModelSizeAndLinesOfPlanesExact) {
  // Model size 100: a line given beyond it is written over [-100, 100].
  int32_t err = 0;
  ASSERT_EQ(gistol(model, 0.001, 0.001, 100.0, 0.001, 0.001, err), 0);
  const KROCrvLimits wide(KROCrvParam(-300.0), KROCrvParam(250.0));
  KROLine* line = factory->CreateLine(KROMathPoint(1, 2, 3), KROMathVector(0, 0.6, 0.8), &wide);
  int32_t type = 0;
  std::vector<double> r = Record(Dispatch(line), type);
  EXPECT_EQ(type, KROLegacyLine);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], -100.0);
  EXPECT_EQ(r[1], 100.0);
  EXPECT_NEAR(r[3], 0.6, kExact);
  EXPECT_NEAR(r[7], 3.0, kExact);

  // Relimited inside: the parameters given.
  int relimit = 1;
  const KROCrvParam a(-2.0), b(5.0);
  const KROCrvParam* pa = &a;
  const KROCrvParam* pb = &b;
  r = Record(TranslatePyxLine(factory, line, number, relimit, pa, pb), type);
  EXPECT_EQ(r[0], -2.0);
  EXPECT_EQ(r[1], 5.0);

  // A line in the parameters of a turned plane: the line through its ends.
  const KROMathAxis axis = TurnedAxis(KROMathPoint(0, 0, 1));
  KROPlane* plane = factory->CreatePlane(KROMathPlane(axis.GetOrigin(), axis.GetFirstDirection(), axis.GetSecondDirection()));
  KROPLine* pline = factory->CreatePLine(KROSurParam(1, 1), KROSurParam(4, 5), plane);
  const int32_t pe = Dispatch(pline);
  KROHandle<KROCurve> view = CurveView(pe);
  ASSERT_TRUE(view);
  KROCrvLimits lim;
  view->GetLimits(lim);
  EXPECT_NEAR(view->EvalPoint(lim.GetLowValue()).DistanceTo(plane->EvalPoint(1, 1)), 0.0, kExact);
  EXPECT_NEAR(view->EvalPoint(lim.GetHighValue()).DistanceTo(plane->EvalPoint(4, 5)), 0.0, kExact);
}

TEST_F(GeometryTranslation, CirclesInDegreesTheStartBelowTheEnd) {
  const KROMathAxis axis = TurnedAxis(KROMathPoint(1, 2, 3));
  KROCircle* circle = factory->CreateCircle(axis, 2.0, 0.0, 2.0 * KROPI);
  int32_t type = 0;
  const std::vector<double> whole = Record(Dispatch(circle), type);
  std::vector<double> r = whole;
  EXPECT_EQ(type, KROLegacyCircle);
  ASSERT_GE(r.size(), 15u);
  EXPECT_NEAR(r[12], 2.0, kExact);
  EXPECT_NEAR(r[13], 0.0, kExact);
  EXPECT_NEAR(r[14], 360.0, kExact);

  // Relimited from 300 degrees round to 60: the start goes 360 down.
  const double scale = 2.0;  // the parameter is the radius times the angle
  const KROCrvParam a(scale * 300.0 * KRODegreeToRadian), b(scale * 60.0 * KRODegreeToRadian);
  const KROCrvParam* pa = &a;
  const KROCrvParam* pb = &b;
  int relimit = 1;
  r = Record(TranslatePyxCircle(factory, circle, number, relimit, pa, pb), type);
  EXPECT_NEAR(r[13], -60.0, kExact);
  EXPECT_NEAR(r[14], 60.0, kExact);
  // The older circle (its directions the matrix's columns 1 and 2, its
  // centre) passes where the newer one does.
  const KROMathPoint centre(r[9], r[10], r[11]);
  const KROMathVector x(r[1], r[4], r[7]), y(r[2], r[5], r[8]);
  for (double angle : {0.3, 1.7, 4.0}) {
    const KROMathPoint older = centre + (2.0 * std::cos(angle)) * x + (2.0 * std::sin(angle)) * y;
    EXPECT_LT(older.DistanceTo(circle->EvalPoint(scale * angle)), kExact) << angle;
  }
}

TEST_F(GeometryTranslation, CubicBSplineArcsOnTheirOwnPoles) {
  // Cubic, interior knots 1, 2.5, 3 (simple): 7 poles in space.
  const KROKnotVector kv(3, 0, {0, 1, 2.5, 3, 4}, {4, 1, 1, 1, 4});
  const std::vector<KROMathPoint> poles = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 1, 2},
                                           {5, -1, 1}, {6, 0, 0}, {8, 2, -1}};
  KRONurbsCurve* curve = factory->CreateNurbsCurve(kv, poles);
  const int32_t e = Dispatch(curve);
  int32_t type = 0;
  const std::vector<double> r = Record(e, type);
  EXPECT_EQ(type, KROLegacyNurbsCurve);
  // degree, n, k, rational, start, end, poles (3n), weights (n), knots (k), multiplicities (k).
  ASSERT_GT(r.size(), 6u);
  const int n = static_cast<int>(r[1]), k = static_cast<int>(r[2]);
  EXPECT_EQ(static_cast<int>(r[0]), 3);
  EXPECT_EQ(k, 5);
  EXPECT_EQ(n, 4 * 4);  // four arcs of four poles each
  const size_t mults = 6 + 4 * static_cast<size_t>(n) + k;
  ASSERT_EQ(r.size(), mults + k);
  for (int i = 1; i + 1 < k; ++i) EXPECT_EQ(r[mults + i], 4.0) << i;
  EXPECT_EQ(r[3], 0.0);
  double worst = 0.0;
  for (int i = 0; i <= 200; ++i) {
    const double t = 4.0 * i / 200.0;
    worst = std::fmax(worst, DeBoor(r, t).DistanceTo(curve->EvalPoint(t)));
  }
  EXPECT_LT(worst, kExact);
  // Two distinct knots: written as it is.
  KRONurbsCurve* bezier = factory->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1}, {3, 3}), {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}});
  const std::vector<double> rb = Record(Dispatch(bezier), type);
  EXPECT_EQ(static_cast<int>(rb[1]), 3);
}

TEST_F(GeometryTranslation, LineOfACylinderIsFitted) {
  // A pcurve on a cylinder about an oblique axis: a helix piece, fitted.
  KROCylinder* cylinder = factory->CreateCylinder(TurnedAxis(KROMathPoint(0, 0, 0)), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROPLine* pline = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(5.0 * KROPI, 8.0), cylinder);
  const int32_t e = Dispatch(pline);
  int32_t type = 0;
  Record(e, type);
  EXPECT_EQ(type, KROLegacyNurbsCurve);
  // Every point of the older curve lies on the cylinder, and the ends meet.
  const std::vector<double> r = Record(e, type);
  KROCrvLimits lim;
  pline->GetLimits(lim);
  const double s0 = r[4], s1 = r[5];
  double worst = 0.0;
  for (int i = 0; i <= 50; ++i) worst = std::fmax(worst, DistanceTo(cylinder, DeBoor(r, s0 + (s1 - s0) * i / 50.0)));
  EXPECT_LT(worst, kCurveTolerance);
  EXPECT_LT(DeBoor(r, s0).DistanceTo(pline->EvalPoint(lim.GetLowValue())), kCurveTolerance);
  EXPECT_LT(DeBoor(r, s1).DistanceTo(pline->EvalPoint(lim.GetHighValue())), kCurveTolerance);
}

TEST_F(GeometryTranslation, SphereCylinderConeFittedWithTheirExactDescription) {
  const KROMathAxis axis = TurnedAxis(KROMathPoint(1, -2, 0.5));
  KROSphere* sphere = factory->CreateSphere(axis, 7.0);
  const int before = factory->GetNbObjects();
  const int32_t e = Dispatch(sphere);
  EXPECT_EQ(factory->GetNbObjects(), before);  // the fitted surface removed
  std::vector<double> d;
  int32_t err = 0;
  model->EntityFromJele(e)->MakeCurrent();
  ASSERT_EQ(lecdes(e, KROPyxToZimExactDescriptor, d, err), 0);
  ASSERT_EQ(d.size(), 16u);
  EXPECT_EQ(KROPyxToZimExactType(d[0]), 5);
  EXPECT_NEAR(d[1], 1.0, kExact);
  EXPECT_EQ(d[4], 7.0);
  EXPECT_EQ(d[5], 7.0);
  EXPECT_NEAR(d[14], 0.0, kExact);   // pi/2 - the upper latitude
  EXPECT_NEAR(d[15], KROPI, kExact); // pi/2 - the lower latitude
  // 400 points of the older surface at 7 from the centre.
  KROHandle<KROSurface> view = SurfaceView(e);
  ASSERT_TRUE(view);
  KROSurLimits lim;
  view->GetLimits(lim);
  const double u0 = lim.GetLow().GetU(), v0 = lim.GetLow().GetV();
  const double du = lim.GetHigh().GetU() - u0, dv = lim.GetHigh().GetV() - v0;
  double worst = 0.0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const KROMathPoint p = view->EvalPoint(u0 + du * (i + 0.5) / 20.0, v0 + dv * (j + 0.5) / 20.0);
      worst = std::fmax(worst, std::fabs(p.DistanceTo(axis.GetOrigin()) - 7.0));
    }
  EXPECT_LT(worst, kCurveTolerance);

  KROCylinder* cylinder = factory->CreateCylinder(axis, 5.0, -1.0, 10.0, 0.0, KROPI);
  const int32_t ce = Dispatch(cylinder);
  model->EntityFromJele(ce)->MakeCurrent();
  ASSERT_EQ(lecdes(ce, KROPyxToZimExactDescriptor, d, err), 0);
  ASSERT_EQ(d.size(), 14u);
  EXPECT_EQ(KROPyxToZimExactType(d[0]), 7);
  const KROMathPoint bottom = axis.GetOrigin() - KROMathVector(axis.GetThirdDirection().GetX(),
                                                                axis.GetThirdDirection().GetY(),
                                                                axis.GetThirdDirection().GetZ());
  EXPECT_NEAR(d[1], bottom.GetX(), kExact);
  EXPECT_EQ(d[7], 5.0);
  EXPECT_NEAR(d[12], 0.0, kExact);
  EXPECT_NEAR(d[13], KROPI, kExact);

  // Cone: half-angle 30 degrees, radius 2 at the origin, slant 1 to 4.
  KROCone* cone = factory->CreateCone(axis, 2.0, KROPI / 3.0, 0.0, 2.0 * KROPI, 1.0, 4.0);
  const int32_t ke = Dispatch(cone);
  model->EntityFromJele(ke)->MakeCurrent();
  ASSERT_EQ(lecdes(ke, KROPyxToZimExactDescriptor, d, err), 0);
  ASSERT_EQ(d.size(), 14u);
  EXPECT_EQ(KROPyxToZimExactType(d[0]), 9);
  EXPECT_NEAR(d[7], 2.5, kExact);  // 2 + 1 sin 30
  EXPECT_NEAR(d[8], 4.0, kExact);  // 2.5 + 3 sin 30
}

TEST_F(GeometryTranslation, Refusals) {
  // Geometry of no kind: a law.
  KROGeometry* law = factory->CreateConstantLaw(1.0);
  Raised r = RaisedBy([&] {
    int element = -1;
    PyxToZimGeom(factory, law, container, element);
  });
  EXPECT_EQ(r.name, "PyxToZimGeometryInternalError");
  EXPECT_EQ(r.number, 0x20008);
  // A line in the parameters of a plane between two confused points: no line.
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* pline = factory->CreatePLine(KROSurParam(1, 1), KROSurParam(2, 2), plane);
  int relimit = 1;
  const KROCrvParam a(0.5), b(0.5);
  const KROCrvParam* pa = &a;
  const KROCrvParam* pb = &b;
  r = RaisedBy([&] { TranslatePyxLine(factory, pline, number, relimit, pa, pb); });
  EXPECT_EQ(r.name, "PyxToZimGeometryInternalError");
  EXPECT_EQ(r.number, 0x2000a);
}

TEST_F(GeometryTranslation, ModelMadeSavesReadsAndSavesToTheSameBytes) {
  const KROMathAxis axis = TurnedAxis(KROMathPoint(0, 1, 2));
  Dispatch(factory->CreatePlane(KROMathPlane(axis.GetOrigin(), axis.GetFirstDirection(), axis.GetSecondDirection())));
  Dispatch(factory->CreateCylinder(axis, 3.0, 0.0, 4.0, 0.0, 2.0 * KROPI));
  Dispatch(factory->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1, 2}, {3, 1, 3}), {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}}));
  std::vector<std::vector<unsigned char>> first, second;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, first, err), 0);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimreadRecords(first, read, err), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(gimwriteRecords(read, second, err), 0);
  EXPECT_EQ(first, second);
  NOVRAModel::Close(read);
}
