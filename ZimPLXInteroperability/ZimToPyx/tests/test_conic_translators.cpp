// Point, line, circle, ellipse, plane and cloud translators against closed forms;
// the table, the dispatch, hidden elements and bad records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KROCircle.h"
#include "KROCloudOfPoints.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROZimToPyx.h"
#include "TranslatorFixture.h"
#include "NOVRAModel.h"

namespace {

class TranslatorTest : public TranslatorFixture {
 protected:
  // The curve the element translates to (the only result).
  KROCurve* TranslateCurve(int32_t element) {
    // Translate runs the element's translator once through the shared table; an empty result or a
    // result that is not a curve comes back as null, which callers assert on.
    const std::vector<KROGeometry*> results = Translate(element);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? nullptr : dynamic_cast<KROCurve*>(results[0]);
  }
  int32_t Circle(double a0, double a1) {
    // Entries 1, 4 and 7 hold the direction at angle 0, here (0,1,0), and entries 2, 5 and 8 the
    // one at 90 degrees, here (0,0,1). The limits a0 and a1 are in degrees.
    const double axis[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    const double centre[3] = {1, 2, 3};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre, 5, a0, a1, e, err), 0);
    return e;
  }
};

// The tolerance applies to each coordinate separately, not to the distance.
void ExpectPoint(const KROMathPoint& p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
  EXPECT_NEAR(p.GetZ(), z, tol);
}

}  // namespace

TEST_F(TranslatorTest, CircleStoredOverMoreThanATurnIsOneClosedTurn) {
  // 400 degrees exceeds a turn, so the translator has to cut the span to 360.
  KROCurve* c = TranslateCurve(Circle(0, 400));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsClosed());
  KROCrvLimits limits;
  c->GetLimits(limits);
  // The newer parameter is the radius times the angle, so a full turn of radius 5 has length 10
  // pi.
  EXPECT_NEAR(limits.GetLength(), 10 * KROPI, 1e-12);
  // Parameter 5 pi / 2 is a quarter turn, which leads from the centre (1,2,3) by 5 along z to
  // (1,2,8).
  ExpectPoint(c->EvalPoint(5 * KROPI / 2), 1, 2, 8);
  // A depth of zero shows that the brackets opened around the older routines were closed again.
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(TranslatorTest, RotatedEllipseArc) {
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double centre[3] = {0, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(giwell(model, axis, centre, 6, 3, 0.3, 30, 150, e, err), 0);
  KROCurve* c = TranslateCurve(e);
  ASSERT_NE(c, nullptr);
  // These are the ellipse's own axes after the turn by 0.3 rad; projecting a point on them gives
  // its coordinates in the ellipse's frame.
  const KROMathVector x(std::cos(0.3), std::sin(0.3), 0), y(-std::sin(0.3), std::cos(0.3), 0);
  KROCrvLimits limits;
  c->GetLimits(limits);
  for (int i = 0; i <= 200; ++i) {
    const double t = limits.GetLowValue() + limits.GetLength() * i / 200;
    const KROMathVector p = c->EvalPoint(t).ToVector();
    // Here * between vectors is the dot product, so this is the ellipse equation (x / 6)^2 + (y /
    // 3)^2 = 1.
    EXPECT_NEAR(std::pow((p * x) / 6, 2) + std::pow((p * y) / 3, 2), 1.0, 1e-12);
  }
  // The older point at angle a is the newer point at 6a.
  for (double a : {0.6, 1.2, 2.5}) {
    const KROMathVector expected = x * (6 * std::cos(a)) + y * (3 * std::sin(a));
    ExpectPoint(c->EvalPoint(6 * a), expected.GetX(), expected.GetY(), expected.GetZ());
  }
}

TEST_F(TranslatorTest, LinePointAndPlane) {
  // The record holds the two end parameters, the direction and the origin: -1 and 2 along (1,0,0)
  // from (0,0,0) put the ends at (-1,0,0) and (2,0,0).
  const double line[8] = {-1, 2, 1, 0, 0, 0, 0, 0};
  int32_t l = 0, p = 0, pl = 0, err = 0;
  ASSERT_EQ(giwln(model, line, l, err), 0);
  KROCurve* c = TranslateCurve(l);
  ASSERT_NE(c, nullptr);
  KROCrvLimits limits;
  c->GetLimits(limits);
  ExpectPoint(c->EvalPoint(limits.GetLowValue()), -1, 0, 0);
  ExpectPoint(c->EvalPoint(limits.GetHighValue()), 2, 0, 0);
  ASSERT_EQ(giwpt(model, 1, 2, 3, p, err), 0);
  const double o[3] = {0, 0, 1}, d1[3] = {1, 0, 0}, d2[3] = {0, 1, 0};
  ASSERT_EQ(gcwpln(model, o, d1, d2, pl, err), 0);
  // For the point and the plane just the number of results is checked, not their geometry.
  for (int32_t e : {p, pl}) {
    std::vector<KROZimToPyx*> list;
    AddObject(model, e, factory, *table, list);
    ASSERT_EQ(list.size(), 1u);
    list[0]->Run(*table);
    EXPECT_EQ(list[0]->GetResults().size(), 1u);
  }
}

TEST_F(TranslatorTest, TableKeepsOneTranslatorPerElement) {
  const int32_t c = Circle(0, 90);
  std::vector<KROZimToPyx*> list;
  AddObject(model, c, factory, *table, list);
  // The second call appends to the list again, but it finds the element in the table and hands
  // back the same translator: two entries, one object.
  AddObject(model, c, factory, *table, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], list[1]);
  EXPECT_EQ(table->Size(), 1);
  list[0]->Run(*table);
  KROGeometry* first = list[0]->GetResults()[0];
  list[0]->Run(*table);  // translated once
  EXPECT_EQ(list[0]->GetResults().size(), 1u);
  // Comparing the pointer as well as the count shows that the second run kept the first geometry
  // instead of replacing it.
  EXPECT_EQ(list[0]->GetResults()[0], first);
  // A type without a translator adds nothing.
  int32_t set = 0, err = 0;
  giwset(model, set, err);
  std::vector<KROZimToPyx*> none;
  AddObject(model, set, factory, *table, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(TranslatorTest, HiddenElementGoesToTheImplicitFactory) {
  const int32_t c = Circle(0, 90);
  // Writing 0 marks the element as hidden, which the next line confirms before the translation
  // reads it.
  ASSERT_EQ(ecrivi(c, 0), 0);
  EXPECT_EQ(IsShow(model, c), 0);
  KROCurve* curve = TranslateCurve(c);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetFactory(), factory->GetImplicitFactory());
}

TEST_F(TranslatorTest, FailingOlderRoutineRaisesMiscError) {
  const int32_t c = Circle(0, 90);
  std::vector<KROZimToPyx*> list;
  AddObject(model, c, factory, *table, list);
  ASSERT_EQ(list.size(), 1u);
  int32_t err = 0;
  // The element is erased after its translator is made and before it runs, so the failure arises
  // inside Run, where the older routine no longer finds it.
  ASSERT_EQ(gieras(model, c, err), 0);
  try {
    list[0]->Run(*table);
    // FAIL returns from the test rather than throwing, so the handler below does not swallow it.
    FAIL() << "no error";
  } catch (KROErrorThrow& t) {
    EXPECT_TRUE(t.Get()->IsAKindOf("KROInteropInternalError"));
    EXPECT_EQ(t.Get()->GetId(), static_cast<int>(KROInteropMiscError));
  }
  // A failed run must leave no partial result and no open bracket.
  EXPECT_EQ(list[0]->GetResults().size(), 0u);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(TranslatorTest, ACloudBecomesOneSetOfItsPoints) {
  const double points[12] = {0, 0, 0, 1, 2, 3, -1, 0.5, 2, 4, 4, 4};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeCloud(model, 4, points, 0.25, e, err), 0);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), 1u);
  KROCloudOfPoints* cloud = dynamic_cast<KROCloudOfPoints*>(results[0]);
  ASSERT_NE(cloud, nullptr);
  // The step is compared exactly, which works because 0.25 has an exact binary form.
  EXPECT_EQ(cloud->GetStep(), 0.25);
  ASSERT_EQ(cloud->GetNbSets(), 1);
  ASSERT_EQ(cloud->GetNbPoints(), 4);
  // Sets and points count from 1 while the array counts from 0, so point 2 starts at points + 3.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(cloud->GetSet(1).GetPoint(i), KROMathPoint(points + 3 * (i - 1)));
  // Moved in place, the cloud carries the moved points.
  cloud->Transform(KROMathTransformation::Translation(KROMathVector(1, 0, 0)));
  // Point 2 was (1,2,3) and moves by 1 along x.
  EXPECT_EQ(cloud->GetSet(1).GetPoint(2), KROMathPoint(2, 2, 3));
}

// Ellipses of semi-axes 6 and 3 (either way round) turned by 0.3 rad: the
// samples lie on the ellipse, the older point at angle a is the newer point
// at 6 (a - shift), shift pi/2 when the second semi-axis is the major one; a
// span of more than a turn is clamped to one closed turn.
struct EllipseCase {
  const char* name;
  // The semi-axes come first, then the start and end angles in degrees.
  double first, second, start, end;
  // In radians, unlike the angles above.
  double shift;
  bool closed;
};

class EllipseTable : public TranslatorFixture, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipseTable, OnTheEllipseAtSixTimesTheOlderAngle) {
  const EllipseCase& k = GetParam();
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double centre[3] = {0, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(giwell(model, axis, centre, k.first, k.second, 0.3, k.start, k.end, e, err), 0);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), 1u);
  KROCurve* c = dynamic_cast<KROCurve*>(results[0]);
  ASSERT_NE(c, nullptr);
  // Closure is asserted just for the cases that expect it; the others are not required to be open.
  EXPECT_TRUE(!k.closed || c->IsClosed());
  const KROMathVector x(std::cos(0.3), std::sin(0.3), 0), y(-std::sin(0.3), std::cos(0.3), 0);
  KROCrvLimits limits;
  c->GetLimits(limits);
  // Spans above a turn count as 360 degrees, so 20 to 420 is measured as one turn from 20.
  const double span = std::min(k.end - k.start, 360.0) * KRODegreeToRadian;
  // The factor is the major semi-axis, 6 whichever way round it is stored: 30 to 150 degrees gives
  // 6 * 2 pi / 3 = 4 pi.
  EXPECT_NEAR(limits.GetLength(), 6 * span, 1e-9);
  for (int i = 0; i <= 200; ++i) {
    const KROMathVector p = c->EvalPoint(limits.GetLowValue() + limits.GetLength() * i / 200).ToVector();
    EXPECT_NEAR(std::pow((p * x) / k.first, 2) + std::pow((p * y) / k.second, 2), 1.0, 1e-12);
  }
  for (int i = 0; i <= 4; ++i) {
    // Five angles from the start to the end of the clamped span, both ends included.
    const double a = k.start * KRODegreeToRadian + span * i / 4;
    const KROMathVector expected = x * (k.first * std::cos(a)) + y * (k.second * std::sin(a));
    // The newer parameter starts at the major axis. When that is the second semi-axis, 90 degrees
    // maps to parameter 0 and 30 degrees to 6 * (pi / 6 - pi / 2) = -2 pi.
    ExpectPoint(c->EvalPoint(6 * (a - k.shift)), expected.GetX(), expected.GetY(), expected.GetZ(), 1e-9);
  }
}

// The cases pair both orders of the semi-axes with an open arc and with more than a turn. Each
// name becomes part of a test's name, so it must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(SemiAxes, EllipseTable,
                         ::testing::Values(EllipseCase{"major_first", 6, 3, 30, 150, 0, false},
                                           EllipseCase{"major_second", 3, 6, 30, 150, KROPI / 2, false},
                                           EllipseCase{"over_a_turn", 6, 3, 0, 400, 0, true},
                                           EllipseCase{"over_a_turn_major_second", 3, 6, 20, 420, KROPI / 2, true}),
                         [](const ::testing::TestParamInfo<EllipseCase>& info) { return info.param.name; });
