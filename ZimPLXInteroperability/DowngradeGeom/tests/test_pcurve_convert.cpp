// Newer pcurves written as older edges on an older plane: the exact line,
// fitted curves in either sense, transformations of the parameters, and
// the input left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROCircle.h"
#include "KROCylinder.h"
#include "KRONurbsSurface.h"
#include "KROCrvLimits.h"
#include "KROLegacyBridge.h"
#include "KROLine.h"
#include "KROCrvParam.h"
#include "KRODowngradeErrors.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROMathTransformation.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROPyxToZimGeom.h"
#include "KROPyxToZimPCurve.h"
#include "NOVRAModel.h"

namespace {

// Each test builds a newer curve, converts it to an edge on an older support, then reads the older
// model back to compare end points, lengths or raw element data. The fixture gives every test a
// fresh model and factory, with one oblique plane and its older counterpart. The converter takes
// the curve and the support, and its results can be read once EdgeConvert has run. One test calls
// CreateZimRelimitedCurve on 3D curves instead, and the last one swaps the plane for a cylinder
// with a fitted surface.
constexpr double kExact = 1.0e-9;
// The looser bound is for edges that go through a fit and so only approximate their curve; kExact
// is for results that need none.
constexpr double kCurveTolerance = 0.001;

class PCurveConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("pcurves");
    number = model->GetNumber();
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    // A plane about an oblique normal, and its older plane.
    const KROMathVector z(1, 2, 2), x(2, -1, 0);
    // x is perpendicular to z (2 - 2 + 0 = 0), so y = (2, 4, -5) completes an orthogonal frame.
    // Lengths in the plane's parameters are then lengths in space, which the expected values rely
    // on.
    const KROMathVector y = z ^ x;
    plane = factory->CreatePlane(
        KROMathPlane(KROMathPoint(1, -1, 2), KROMathDirection(x), KROMathDirection(y)));
    support = TranslatePyxPlane(plane, number);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  // The edge's ends and length (of its 3D geometry).
  void Ends(int edge, KROMathPoint& a, KROMathPoint& b, double& length) {
    // tmnext and ysismp take an element number but no model, so the edge's model has to be the
    // current one before they are called.
    model->EntityFromJele(edge)->MakeCurrent();
    double p[6];
    int32_t err = 0;
    // One call fills both ends: the start in p[0] to p[2], the end in p[3] to p[5].
    ASSERT_EQ(tmnext(edge, p, err), 0);
    a = KROMathPoint(p[0], p[1], p[2]);
    b = KROMathPoint(p[3], p[4], p[5]);
    ASSERT_EQ(ysismp(edge, length, err), 0);
  }

  NOVRAModel* model = nullptr;
  int number = 0;
  KROGeoFactory* factory = nullptr;
  KROPlane* plane = nullptr;
  int support = 0;
};

}  // namespace

TEST_F(PCurveConversion, LineOfAPlaneIsExact) {
  // The parameter step is (4, 3), which gives the length of 5 expected below.
  KROPLine* line = factory->CreatePLine(KROSurParam(-1, 2), KROSurParam(3, 5), plane);
  PyxToZimPCurveConvert whole(factory, number, line, support, nullptr, nullptr, nullptr);
  whole.EdgeConvert();
  ASSERT_NE(whole.GetZimEdge(), 0);
  ASSERT_NE(whole.GetZimCurve(), 0);
  int32_t type = 0, subtype = 0;
  lectyp(whole.GetZimCurve(), type, subtype);
  EXPECT_EQ(type, KROLegacyLine);
  KROMathPoint a, b;
  double length = 0;
  Ends(whole.GetZimEdge(), a, b, length);
  EXPECT_LT(a.DistanceTo(plane->EvalPoint(-1, 2)), kExact);
  EXPECT_LT(b.DistanceTo(plane->EvalPoint(3, 5)), kExact);
  EXPECT_NEAR(length, 5.0, kExact);

  // Relimited, edge only: no curve answered.
  KROCrvLimits lim;
  line->GetLimits(lim);
  // The bounds are fractions of the line's own limits, so no particular parametrisation is
  // assumed. From 0.2 to 0.6 is 40 percent of the length, 0.4 x 5 = 2.
  const double t0 = lim.GetLowValue() + 0.2 * lim.GetLength(), t1 = lim.GetLowValue() + 0.6 * lim.GetLength();
  PyxToZimPCurveConvert part(factory, number, line, 1, KROCrvParam(t0), KROCrvParam(t1), support, nullptr, nullptr,
                             nullptr);
  // The option has to be set before EdgeConvert, which is where the edge and the curve are made.
  part.SetEdgeOnly();
  part.EdgeConvert();
  EXPECT_EQ(part.GetZimCurve(), 0);
  Ends(part.GetZimEdge(), a, b, length);
  EXPECT_NEAR(length, 2.0, kExact);
  EXPECT_LT(a.DistanceTo(line->EvalPoint(t0)), kExact);
}

TEST_F(PCurveConversion, CircleFittedInEitherSense) {
  // A half circle of radius 2 in the plane's parameters.
  KROPCircle* circle = factory->CreatePCircle(2.0, KROSurParam(1, 1), 0.0, KROPI, plane);
  KROCrvLimits lim;
  circle->GetLimits(lim);
  const KROMathPoint start = circle->EvalPoint(lim.GetLowValue());
  const KROMathPoint end = circle->EvalPoint(lim.GetHighValue());
  for (short sense : {1, -1}) {
    // Counted afresh in each pass, so that an object left behind by either sense shows up on its
    // own.
    const int before = factory->GetNbObjects();
    PyxToZimPCurveConvert convert(factory, number, circle, sense, support, nullptr, nullptr, nullptr);
    convert.EdgeConvert();
    EXPECT_EQ(factory->GetNbObjects(), before) << sense;  // the fit removed
    ASSERT_NE(convert.GetZimEdge(), 0);
    KROMathPoint a, b;
    double length = 0;
    Ends(convert.GetZimEdge(), a, b, length);
    EXPECT_NEAR(length, 2.0 * KROPI, kCurveTolerance) << sense;
    // Sense -1 runs the edge from the circle's high limit to its low one, so the expected ends
    // change places.
    EXPECT_LT(a.DistanceTo(sense == 1 ? start : end), kCurveTolerance) << sense;
    EXPECT_LT(b.DistanceTo(sense == 1 ? end : start), kCurveTolerance) << sense;
    // Every interior knot of the edge's pcurve at degree + 1.
    int32_t type = 0, err = 0;
    std::vector<double> r;
    ASSERT_EQ(girmat(model, convert.GetZimEdge(), type, r, err), 0);
    const int d = static_cast<int>(r[0]), n = static_cast<int>(r[1]), k = static_cast<int>(r[2]);
    // Six header values come first and the multiplicities last. With n = 8 and k = 3 they would
    // start at 6 + 24 + 3 = 33, in a record of 36 values.
    const size_t mults = 6 + 3 * static_cast<size_t>(n) + k;  // poles (2n), weights (n), knots (k)
    ASSERT_EQ(r.size(), mults + k);
    // The end knots are skipped. Degree + 1 at an interior knot means that the neighbouring arcs
    // share no pole, so the joining pole is stored twice.
    for (int i = 1; i + 1 < k; ++i) EXPECT_EQ(r[mults + i], d + 1.0);
  }
}

TEST_F(PCurveConversion, NurbsPCurveReversedOnACopyAndCarriedByTheTransformations) {
  const std::vector<KROMathPoint2D> poles = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
  // The multiplicities add up to 9, that is 5 poles + degree 3 + 1.
  KROPNurbs* pn = factory->CreatePNurbs(plane, KROKnotVector(3, 0, {0, 1, 2}, {4, 1, 4}), poles);
  KROMathTransformation1D tu(2.0, 1.0), tv(1.0, -3.0);
  PyxToZimPCurveConvert convert(factory, number, pn, -1, support, nullptr, &tu, &tv);
  convert.EdgeConvert();
  // The input is as it was.
  for (int i = 1; i <= pn->GetNbPoles(); ++i) {
    // GetPole counts from 1 and the vector from 0. The comparison is exact because the reversal
    // must not touch the input at all.
    EXPECT_EQ(pn->GetPole(i).GetX(), poles[i - 1].GetX());
    EXPECT_EQ(pn->GetPole(i).GetY(), poles[i - 1].GetY());
  }
  // The edge's pcurve: the poles reversed and mapped, (u, v) -> (2u + 1, v - 3),
  // the shared pole repeated at the interior knot.
  int32_t type = 0, err = 0;
  std::vector<double> r;
  ASSERT_EQ(girmat(model, convert.GetZimEdge(), type, r, err), 0);
  // Raising the interior knot from multiplicity 1 to 4 adds three poles: 5 + 3 = 8.
  ASSERT_EQ(static_cast<int>(r[1]), 8);
  // Reversal puts the last input pole (6, 1) first, and the mapping takes it to (13, -2).
  EXPECT_NEAR(r[6], 2.0 * 6 + 1, kExact);
  EXPECT_NEAR(r[7], 1.0 - 3.0, kExact);
  // The eighth pole comes from the first input pole (0, 0), mapped to (1, -3).
  EXPECT_NEAR(r[6 + 2 * 7], 2.0 * 0 + 1, kExact);
  EXPECT_NEAR(r[6 + 2 * 7 + 1], 0.0 - 3.0, kExact);
  EXPECT_NEAR(r[6 + 2 * 3], r[6 + 2 * 4], kExact);  // the repeated pole
}

TEST_F(PCurveConversion, LineBetweenConfusedEndsIsTooSmall) {
  KROPLine* line = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
  // Both bounds are 0.5, so the part to convert has no length.
  PyxToZimPCurveConvert convert(factory, number, line, 1, KROCrvParam(0.5), KROCrvParam(0.5), support, nullptr,
                                nullptr, nullptr);
  int id = 0;
  KRO_TRY { convert.EdgeConvert(); }
  // id starts at 0, so a conversion that raises nothing fails the check below as well.
  KRO_CATCH(PyxToZimGeometryInternalError, e) { id = e->GetNumber(); }
  KRO_ENDTRY
  EXPECT_EQ(id, 0x2000a);
  EXPECT_EQ(convert.GetZimEdge(), 0);
}

TEST_F(PCurveConversion, RelimitedCurvesOfEdges) {
  int32_t err = 0;
  int32_t anchor = 0;
  // The point serves only as an element of the model from which the factory of its older container
  // can be reached.
  ASSERT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
  KROGeoFactory* zim = KROLegacyContainerFactoryOf(number, anchor);
  ASSERT_NE(zim, nullptr);
  // A 3D line between parameters given in reverse order: the same part.
  KROLine* line = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROCrvParam a(7.0), b(2.0);
  KROCrvParam* pa = &a;
  KROCrvParam* pb = &b;
  int element = 0;
  // The older curve's number comes back in element. The returned object is a reference to give
  // back, and the checks then go through the number alone.
  KROGeometry* bound = CreateZimRelimitedCurve(factory, zim, line, 1, 1, pa, pb, 0, 0, nullptr, nullptr, nullptr, element);
  ASSERT_NE(bound, nullptr);
  bound->Release();
  int32_t type = 0;
  std::vector<double> r;
  ASSERT_EQ(girmat(model, element, type, r, err), 0);
  EXPECT_EQ(type, KROLegacyLine);
  // The bounds were given as 7 then 2 but are stored in ascending order.
  EXPECT_EQ(r[0], 2.0);
  EXPECT_EQ(r[1], 7.0);
  // A circle from 300 to 60 degrees: across its seam.
  const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                         KROMathDirection(0, 0, 1));
  KROCircle* circle = factory->CreateCircle(axis, 1.0, 0.0, 2.0 * KROPI);
  KROCrvParam c(300.0 * KRODegreeToRadian), d(60.0 * KRODegreeToRadian);
  KROCrvParam* pc = &c;
  KROCrvParam* pd = &d;
  bound = CreateZimRelimitedCurve(factory, zim, circle, 1, 1, pc, pd, 0, 0, nullptr, nullptr, nullptr, element);
  ASSERT_NE(bound, nullptr);
  bound->Release();
  ASSERT_EQ(girmat(model, element, type, r, err), 0);
  EXPECT_EQ(type, KROLegacyCircle);
  // The record holds degrees. As 300 is greater than 60, the start drops by a turn, 300 - 360 =
  // -60, which leaves an ascending arc of 120 degrees over the seam at 0.
  EXPECT_NEAR(r[13], -60.0, kExact);
  EXPECT_NEAR(r[14], 60.0, kExact);
}

TEST_F(PCurveConversion, ReversedOnAFittedCylinder) {
  const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                         KROMathDirection(1, 0, 0));
  KROCylinder* cylinder = factory->CreateCylinder(axis, 2.0, -1.0, 4.0, 0.0, 2.0 * KROPI);
  KRONurbsSurface* fitted = nullptr;
  // fitted receives the surface made for the older cylinder. The converter needs it, so it is
  // removed only after EdgeConvert.
  const int cyl = TranslatePyxCylinder(factory, cylinder, number, fitted);
  KROPLine* line = factory->CreatePLine(KROSurParam(1.0, 0.0), KROSurParam(5.0, 3.0), cylinder);
  KROCrvLimits lim;
  line->GetLimits(lim);
  // The low quarter is cut off, which leaves 75 percent of the line: 0.75 x 5 = 3.75.
  const KROCrvParam t0(lim.GetLowValue() + 0.25 * lim.GetLength()), t1(lim.GetHighValue());
  PyxToZimPCurveConvert convert(factory, number, line, -1, t0, t1, cyl, fitted, nullptr, nullptr);
  convert.EdgeConvert();
  factory->Remove(fitted);
  KROMathPoint a, b;
  double length = 0;
  Ends(convert.GetZimEdge(), a, b, length);
  // Under sense -1 the edge starts at the upper bound t1 and ends at t0.
  EXPECT_LT(a.DistanceTo(line->EvalPoint(t1.GetParam())), kCurveTolerance);
  EXPECT_LT(b.DistanceTo(line->EvalPoint(t0.GetParam())), kCurveTolerance);
  EXPECT_NEAR(length, 0.75 * 5.0, kCurveTolerance);  // (4, 3) unrolled, three quarters
  // The pcurve's limits are back.
  KROCrvLimits after;
  line->GetLimits(after);
  // lim was read before the conversion, and the comparison allows no tolerance.
  EXPECT_EQ(after.GetLowValue(), lim.GetLowValue());
  EXPECT_EQ(after.GetHighValue(), lim.GetHighValue());
}
