// Parameters and limits, closures and periods, bad input and removal.
#include <cmath>
#include <functional>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROKnotVector.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

// These are plain value types, so the test needs no factory fixture.
TEST(GeomParams, ParametersAndLimitsValueTypes) {
  KROCrvParam unset;
  EXPECT_FALSE(unset.IsValuable());
  EXPECT_EQ(unset.ToString(), "NotValuable");
  EXPECT_THROW(unset.GetParam(), KROErrorThrow);
  KROCrvParam a(1.0), b(3.0);
  // The third argument is a ratio between the two parameters: 1 + 0.25 * 2 = 1.5. It is not
  // limited to [0, 1]; -0.5 extrapolates to 0.
  EXPECT_DOUBLE_EQ(KROCrvParam(a, b, 0.25).GetParam(), 1.5);
  EXPECT_DOUBLE_EQ(KROCrvParam(a, b, -0.5).GetParam(), 0.0);
  EXPECT_EQ(KROCrvParam(a, b, 0.5).ToString(), "(0,2.00)");
  EXPECT_TRUE(a < b);
  // The tolerance decides equality: 1 and 1.05 differ by less than 0.1, so they compare as equal.
  EXPECT_EQ(a.Compare(KROCrvParam(1.05), 0.1), 0);

  KROCrvLimits empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_NE(empty.GetEmptyWord(), 0);
  KROCrvLimits given(b, a);  // kept as given without verification
  EXPECT_DOUBLE_EQ(given.GetLowValue(), 3.0);
  // The third argument asks for the check that puts the bounds in order, so 3, 1 becomes 1, 3.
  KROCrvLimits sorted(b, a, 1);
  EXPECT_DOUBLE_EQ(sorted.GetLowValue(), 1.0);
  EXPECT_EQ(sorted.GetEmptyWord(), 0);
  EXPECT_TRUE(sorted.IsContaining(KROCrvParam(2.0)));
  // 3.1 lies 0.1 past the high bound, so a tolerance of 0.05 refuses it and 0.2 accepts it.
  EXPECT_FALSE(sorted.IsContaining(KROCrvParam(3.1), 0.05));
  EXPECT_TRUE(sorted.IsContaining(KROCrvParam(3.1), 0.2));
  KROCrvLimits other(2.0, 5.0);
  // Intersect changes the object it is called on: [1, 3] with [2, 5] leaves [2, 3]. With no common
  // part it returns false and leaves the limits empty, as the next call shows.
  EXPECT_TRUE(sorted.Intersect(other));
  EXPECT_TRUE(sorted.IsEqual(KROCrvLimits(2.0, 3.0)));
  EXPECT_FALSE(sorted.Intersect(KROCrvLimits(4.0, 6.0)));
  EXPECT_TRUE(sorted.IsEmpty());

  // The corners are not low and high as given; each direction is sorted by itself, to U [0, 2] and
  // V [-1, 3].
  KROSurLimits box(KROSurParam(2.0, -1.0), KROSurParam(0.0, 3.0));
  EXPECT_DOUBLE_EQ(box.GetUMin(), 0.0);
  EXPECT_DOUBLE_EQ(box.GetVMax(), 3.0);
  EXPECT_TRUE(box.IsContaining(KROSurParam(1.0, 0.0)));
  EXPECT_FALSE(box.IsContaining(KROSurParam(2.5, 0.0)));
  // Widening moves only the bound that the point passes: U grows to 2.5, while V already holds 0.
  box.Widen(KROSurParam(2.5, 0.0));
  EXPECT_DOUBLE_EQ(box.GetUMax(), 2.5);
  KROSurLimits other2(1.0, 4.0, 2.0, 8.0);
  EXPECT_TRUE(box.Meets(other2));
  // Meets only answers, but Intersect overwrites, so it works on a copy. U [0, 2.5] with [1, 4]
  // gives [1, 2.5], and V [-1, 3] with [2, 8] gives [2, 3].
  KROSurLimits inter = box;
  EXPECT_TRUE(inter.Intersect(other2));
  EXPECT_TRUE(inter.IsEqual(KROSurLimits(1.0, 2.5, 2.0, 3.0)));
  EXPECT_TRUE(inter.IsEqualU(KROSurLimits(1.0, 2.5, 0.0, 1.0)));
  EXPECT_FALSE(inter.IsEqualV(KROSurLimits(1.0, 2.5, 0.0, 1.0)));
  // A quarter of the way in both directions: 0.25 * 2 in U and 0.25 * 4 in V.
  KROSurParam mid = KROSurParam(KROSurParam(0.0, 0.0), KROSurParam(2.0, 4.0), 0.25);
  EXPECT_DOUBLE_EQ(mid.GetU(), 0.5);
  EXPECT_DOUBLE_EQ(mid.GetV(), 1.0);
  KROSurLimits none;
  EXPECT_FALSE(none.GetLow().IsValuable());
  EXPECT_THROW(none.GetUMin(), KROErrorThrow);

  KROKnotVector k(3, 0, {0.0, 0.5, 1.0}, {4, 1, 4});
  // The number of control points is the sum of the multiplicities less the degree and one: 4 + 1 +
  // 4 - 3 - 1 = 5.
  EXPECT_EQ(k.GetNbControlPoints(), 5);
  // Knots are counted from 1 here: number 2 is the inner knot 0.5, of multiplicity 1.
  EXPECT_EQ(k.GetKnotMultiplicity(2), 1);
  // Knots must increase strictly; a repeated knot is written through its multiplicity, not twice
  // in the list.
  EXPECT_THROW(KROKnotVector(2, 0, {0.0, 0.0}, {3, 3}), KROErrorThrow);
}

// A NaN bound is kept as given (not sorted into the other bound), so that
// a surface refuses it and keeps its limits.
TEST_F(GeomTest, NaNSurfaceLimitsRefused) {
  const double nan = std::nan("");
  for (const KROSurLimits& bad :
       {KROSurLimits(0.0, nan, 0.0, 1.0), KROSurLimits(nan, 1.0, 0.0, 1.0), KROSurLimits(0.0, 1.0, 2.0, nan)}) {
    // Limits with a NaN do not count as empty, so a test for emptiness alone would let them
    // through.
    EXPECT_FALSE(bad.IsEmpty());
    EXPECT_TRUE(std::isnan(bad.GetUMin()) || std::isnan(bad.GetUMax()) || std::isnan(bad.GetVMin()) ||
                std::isnan(bad.GetVMax()));
    KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    // Known limits are set first, so that the check after the refusal can tell kept limits from
    // default ones.
    plane->SetLimits(KROSurLimits(-1.0, 1.0, -2.0, 2.0));
    EXPECT_THROW(plane->SetLimits(bad), KROErrorThrow);
    KROSurLimits kept;
    plane->GetLimits(kept);
    EXPECT_TRUE(kept.IsEqual(KROSurLimits(-1.0, 1.0, -2.0, 2.0)));
  }
  // Numbers are still sorted.
  const KROSurLimits swapped(3.0, 1.0, 5.0, -5.0);
  EXPECT_EQ(swapped.GetUMin(), 1.0);
  EXPECT_EQ(swapped.GetVMax(), 5.0);
}

TEST_F(GeomTest, LimitsClosuresAndPeriodsByKind) {
  const double r = 2.0;
  // The heights -1 to 4 come before the angles 1 to 3. Along U the parameter is an arc length,
  // radius times angle, so the limits read 2 to 6.
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 4.0, 1.0, 3.0);
  KROSurLimits cur, max;
  cyl->GetLimits(cur);
  cyl->GetMaxLimits(max);
  EXPECT_TRUE(cur.IsEqual(KROSurLimits(r * 1.0, r * 3.0, -1.0, 4.0), 1e-14));
  // The maximal U range starts at the low limit and is one full turn long, 2 to about 14.57.
  EXPECT_TRUE(max.IsEqual(KROSurLimits(r * 1.0, r * 1.0 + KRO2PI * r, -1.0e6, 1.0e6), 1e-9));
  EXPECT_TRUE(cyl->IsUClosed());
  EXPECT_FALSE(cyl->IsVClosed());
  EXPECT_NEAR(cyl->GetUPeriod(), KRO2PI * r, 1e-12);
  EXPECT_EQ(cyl->GetVPeriod(), 0.0);
  EXPECT_EQ(cyl->GetUseCount(), 0);

  // Limits outside the maximal ones raise; a periodic window may shift.
  EXPECT_THROW(cyl->SetLimits(KROSurLimits(0.0, 30.0, 0.0, 1.0)), KROErrorThrow);
  // The window spans 4, less than the period of about 12.57, so it is accepted although it starts
  // below the earlier maximal range. That range then moves to hold it and keeps its length.
  cyl->SetLimits(KROSurLimits(-3.0, 1.0, 0.0, 1.0));
  cyl->GetLimits(cur);
  EXPECT_TRUE(cur.IsEqual(KROSurLimits(-3.0, 1.0, 0.0, 1.0)));
  cyl->GetMaxLimits(max);
  EXPECT_LE(max.GetUMin(), -3.0);
  EXPECT_GE(max.GetUMax(), 1.0);
  EXPECT_NEAR(max.GetUMax() - max.GetUMin(), KRO2PI * r, 1e-12);

  // Three periods too far along U. Adjusting must bring it back into the maximal range as it
  // stands after the shift, on the same point of the cylinder.
  KROSurParam p(r * 1.0 + 3.0 * KRO2PI * r + 0.5, 2.0);
  EXPECT_TRUE(cyl->AdjustParamInSurface(p));
  EXPECT_GE(p.GetU(), max.GetUMin());
  EXPECT_LE(p.GetU(), max.GetUMax());
  EXPECT_TRUE(Near(cyl->EvalPoint(p), cyl->EvalPoint(KROSurParam(r * 1.0 + 0.5, 2.0)), 1e-12));

  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  s->GetMaxLimits(max);
  // V is radius times latitude, so the poles are at about -4.71 and 4.71. The U pair 0, 1 plays no
  // part, as only V is compared.
  EXPECT_TRUE(max.IsEqualV(KROSurLimits(0, 1, -KROPIBY2 * 3.0, KROPIBY2 * 3.0), 1e-12));
  EXPECT_TRUE(s->IsUPeriodic());
  EXPECT_FALSE(s->IsVPeriodic());
  // Poles: the sides at latitude +-pi/2 are single points, the seams are not.
  KROSurParam lo = max.GetLow(), hi = max.GetHigh();
  // A side is given by its two end corners. This one runs through all of U at the lowest V, which
  // is the south pole.
  EXPECT_TRUE(s->IsDegenerateSide(lo, KROSurParam(hi.GetU(), lo.GetV())));
  EXPECT_TRUE(s->IsDegenerateSide(KROSurParam(lo.GetU(), hi.GetV()), hi));
  EXPECT_FALSE(s->IsDegenerateSide(lo, KROSurParam(lo.GetU(), hi.GetV())));
  // At the pole's V, one value of U is enough to show that the point is degenerate.
  EXPECT_TRUE(s->IsDegenerateNear(KROSurParam(1.0, KROPIBY2 * 3.0)));
  EXPECT_FALSE(s->IsDegenerateNear(KROSurParam(1.0, 0.0)));
  // The normal at the pole is the axis.
  EXPECT_TRUE(Near(s->EvalNormal(KROSurParam(1.0, KROPIBY2 * 3.0)), KROMathVector(0, 0, 1), 1e-6));

  // Major radius 4 with its angles, then minor radius 1 with its own. The patch is partial, yet
  // the torus is periodic both ways, and the V period is the minor radius times a full turn.
  KROTorus* t = f->CreateTorus(KROMathAxis(), 4.0, 0.0, 1.0, 1.0, 0.0, 2.0);
  EXPECT_TRUE(t->IsUPeriodic() && t->IsVPeriodic());
  EXPECT_NEAR(t->GetVPeriod(), KRO2PI, 1e-14);
  KROPlane* pl = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  EXPECT_FALSE(pl->IsUClosed() || pl->IsVClosed() || pl->IsUPeriodic());
  pl->GetMaxLimits(max);
  // A plane has no natural end, so the model size of the factory bounds it.
  EXPECT_DOUBLE_EQ(max.GetUMax(), f->GetModelSize());

  KROCone* cone = f->CreateCone(KROMathAxis(), 1.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 2.0);
  // The angle given at creation is the complement of the half angle: pi/2 - pi/3 = pi/6.
  EXPECT_NEAR(cone->GetHalfAngle(), KROPI / 6.0, 1e-14);
  // V runs along the generator, and the radius there is 1 + V sin(pi/6). It vanishes at V = -2,
  // the apex, outside the limits 0 to 2 given at creation.
  const double apex = -1.0 / std::sin(KROPI / 6.0);
  EXPECT_TRUE(cone->IsDegenerateSide(KROSurParam(0.0, apex), KROSurParam(3.0, apex)));
  // With its apex at the axis origin, a cone takes the angle itself as u.
  KROCone* pointed = f->CreateCone(KROMathAxis(), 0.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 2.0);
  // The radius at the origin is 0, so an arc length there would give no usable period. At V = 2
  // the point is at distance 1 from the axis and height about 1.73.
  EXPECT_NEAR(pointed->GetUPeriod(), KRO2PI, 1e-14);
  EXPECT_TRUE(Near(pointed->EvalPoint(KROPIBY2, 2.0), KROMathPoint(0.0, 2.0 * std::sin(KROPI / 6.0), 2.0 * std::cos(KROPI / 6.0))));
  KROSphere* whole = f->CreateSphere(KROMathAxis(KROMathPoint(1, 1, 1)), 2.0);
  whole->GetLimits(cur);
  // Without angles the whole sphere is made: U covers a full turn times the radius 2, and V runs
  // from pole to pole.
  EXPECT_TRUE(cur.IsEqual(KROSurLimits(0.0, 2.0 * KRO2PI, -2.0 * KROPIBY2, 2.0 * KROPIBY2), 1e-12));

  KROCircle* c = f->CreateCircle(KROMathAxis(), 1.0, 0.0, 1.0);
  KROCrvParam q(1.0 + 2.0 * KRO2PI);
  // Two whole turns are taken off, which brings the parameter back to 1, the end of the arc.
  EXPECT_TRUE(c->AdjustParam(q));
  EXPECT_NEAR(q.GetParam(), 1.0, 1e-12);
  // Parameters one period apart name the same point and give 1; 0 and 0.5 are distinct and give 2.
  EXPECT_EQ(c->CompareParams(KROCrvParam(0.0), KROCrvParam(KRO2PI)), 1);
  EXPECT_EQ(c->CompareParams(KROCrvParam(0.0), KROCrvParam(0.5)), 2);
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0));
  EXPECT_FALSE(line->IsClosed());
  // The line is parametrized by length from its first point; the points are 5 apart, as in a 3-4-5
  // triangle.
  EXPECT_DOUBLE_EQ(line->GetEndParam().GetParam(), 5.0);
  EXPECT_THROW(line->SetLimits(KROCrvLimits(0.0, 2.0e6)), KROErrorThrow);
}

TEST_F(GeomTest, BadInputRaisesAndCreatesNothing) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCylinder* removed = f->CreateCylinder(KROMathAxis(), 1.0, 0.0, 1.0, 0.0, 1.0);
  removed->AddRef();  // a tombstone the test can still hand over
  f->Remove(removed);
  // A second factory supplies an object that is valid but belongs to another container. It is
  // closed at the end of the test.
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPlane* foreign = other->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const KROMathAxis axis;
  // The third direction repeats the first, so these three directions span only a plane.
  KROMathAxis nullAxis(KROMathPoint(), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(1, 0, 0));
  // Degree 2 with both knots of multiplicity 3 is a single arc with three poles. A surface on it
  // both ways needs 3 * 3 = 9 poles, so the case with 8 fails.
  KROKnotVector k2(2, 0, {0.0, 1.0}, {3, 3});
  // The name only labels a failure; the call is run later, inside the loop's try block.
  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"cylinder radius 0", [&] { f->CreateCylinder(axis, 0.0, 0, 1, 0, 1); }},
      {"cylinder radius negative", [&] { f->CreateCylinder(axis, -2.0, 0, 1, 0, 1); }},
      {"sphere radius below resolution", [&] { f->CreateSphere(KROMathPoint(), 1e-5); }},
      {"torus minor radius 0", [&] { f->CreateTorus(axis, 3.0, 0, 1, 0.0, 0, 1); }},
      {"circle angles reversed", [&] { f->CreateCircle(axis, 1.0, 2.0, 1.0); }},
      {"circle of more than a turn", [&] { f->CreateCircle(axis, 1.0, 0.0, 7.0); }},
      {"cone angle pi/2", [&] { f->CreateCone(axis, 1.0, KROPIBY2, 0, 1, 0, 1); }},
      {"sphere latitude beyond the pole", [&] { f->CreateSphere(axis, 1.0, 0, 1, -2.0, 0.0); }},
      {"line through coincident points", [&] { f->CreateLine(KROMathPoint(1, 1, 1), KROMathPoint(1, 1, 1.0001)); }},
      {"line with a null direction", [&] { f->CreateLine(KROMathPoint(), KROMathVector(0, 0, 0)); }},
      {"plane through aligned points",
       [&] { f->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1), KROMathPoint(2, 2, 2)); }},
      {"plane with a null normal", [&] { f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 0)); }},
      {"plane with parallel directions",
       [&] { f->CreatePlane(KROMathPoint(), KROMathVector(1, 0, 0), KROMathVector(-2, 0, 0)); }},
      {"cylinder axis along its first direction", [&] { f->CreateCylinder(nullAxis, 1.0, 0, 1, 0, 1); }},
      {"pline on a null surface", [&] { f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), nullptr); }},
      {"pline on a removed surface", [&] { f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), removed); }},
      {"pline on a surface of another factory",
       [&] { f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), foreign); }},
      {"pline between equal parameters", [&] { f->CreatePLine(KROSurParam(1, 1), KROSurParam(1, 1), plane); }},
      {"pline from an unset parameter", [&] { f->CreatePLine(KROSurParam(), KROSurParam(1, 1), plane); }},
      {"pcircle radius 0", [&] { f->CreatePCircle(0.0, KROSurParam(0, 0), 0, 1, plane); }},
      {"NURBS surface with missing poles",
       [&] { f->CreateNurbsSurface(k2, k2, std::vector<KROMathPoint>(8)); }},
      {"pspline not cubic", [&] { f->CreatePSpline(plane, k2, {{0, 0}, {1, 1}, {2, 0}}); }},
      {"NURBS curve with a zero weight",
       [&] {
         // The curve takes its weights by pointer, so the vector must live until the call returns.
         std::vector<double> w = {1.0, 0.0, 1.0};
         f->CreateNurbsCurve(k2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, &w);
       }},
      {"revolution of a pcurve",
       [&] {
         // The pcurve is made in the other factory, so it does not change the object count checked
         // below. Its own try block keeps an error in making it apart from the refusal expected of
         // the revolution.
         KROPLine* pl = nullptr;
         KRO_TRY { pl = other->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), foreign); }
         KRO_CATCH_ALL {}
         KRO_ENDTRY
         f->CreateRevolutionSurface(pl, KROMathPoint(), KROMathVector(0, 0, 1), 0, 1);
       }},
      {"offset limits outside the base",
       [&] {
         KROSurLimits l(0.0, 1.0, 0.0, 1.0e7);
         f->CreateOffsetSurface(plane, 1.0, &l);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so that one failure does not carry over into the next.
    const int before = f->GetNbObjects();
    bool raised = false;
    KRO_TRY { c.call(); }
    KRO_CATCH(KROGeoObInError, e) {
      raised = true;
      // The error must also carry a first message parameter.
      EXPECT_NE(e->GetNLSParameter(1), nullptr);
    }
    KRO_ENDTRY
    EXPECT_TRUE(raised);
    EXPECT_EQ(f->GetNbObjects(), before);
  }

  // An offset of a sphere inwards by its radius passes the centre.
  KROSphere* s = f->CreateSphere(KROMathPoint(), 2.0);
  // Counted after the sphere exists, so only what the refused offset leaves behind could change
  // it.
  const int before = f->GetNbObjects();
  bool raised = false;
  // An offset of -2.5 on radius 2 would leave a radius of -0.5. This refusal is expected under a
  // different error class from the one caught in the loop.
  KRO_TRY { f->CreateOffsetSurface(s, -2.5); }
  KRO_CATCH(KROGeometricObjectsInputError, e) { raised = true; }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
  EXPECT_EQ(f->GetNbObjects(), before);
  KROOffsetSurface* o = f->CreateOffsetSurface(s, 0.5);
  EXPECT_NEAR(o->GetOffsetValue(), 0.5, 1e-15);
  // A positive offset moves each point along the surface normal by the offset value.
  EXPECT_TRUE(Near(o->EvalPoint(1.0, 0.5), s->EvalPoint(1.0, 0.5) + s->EvalNormal(KROSurParam(1.0, 0.5)) * 0.5));
  EXPECT_EQ(o->GetBaseSurface(), s);
  // Gives back the reference taken before the cylinder was removed, now that no case needs the
  // tombstone.
  removed->Release();
  PLXCloseRootContainer(other);
}

TEST_F(GeomTest, APCurveUsesItsSurface) {
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 1.0, 0.0, 2.0, 0.0, KRO2PI);
  KROPLine* pl = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), cyl);
  // The pcurve counts as a user of its surface, which is what the removals below depend on.
  EXPECT_EQ(cyl->GetUseCount(), 1);
  std::vector<KROGeometry*> links;
  pl->GetLinks(links);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], cyl);
  // Still used: conditional removal keeps it.
  EXPECT_EQ(f->Remove(cyl, 1), 0);
  EXPECT_TRUE(cyl->IsValid());
  // Unconditional removal leaves a tombstone the pcurve still evaluates on.
  const KROMathPoint p = pl->EvalPoint(0.5);
  EXPECT_EQ(f->Remove(cyl, 0), 1);
  EXPECT_FALSE(f->IsValidObject(cyl));
  // The pcurve still holds the surface, so it gives the same point, although the factory no longer
  // takes the surface for a valid object.
  EXPECT_TRUE(Near(pl->EvalPoint(0.5), p));
  // Removing the pcurve releases the surface, which goes for good.
  const int n = f->GetNbObjects();
  EXPECT_EQ(f->Remove(pl, 0), 1);
  // Only the pcurve leaves the count: the tombstone had already left it when the cylinder was
  // removed.
  EXPECT_EQ(f->GetNbObjects(), n - 1);

  // A surface only this pcurve used goes with it; one kept in mode 1 stays.
  KROPlane* plane = f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
  KROPLine* a = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), plane);
  // Must come before the pcurve is removed. That removal takes the plane along, and the check
  // after it still reads the plane through this pointer.
  plane->AddRef();  // keeps the tombstone readable
  f->Remove(a, 0);
  EXPECT_FALSE(f->IsValidObject(plane));
  plane->Release();
  KROPlane* kept = f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
  // Mode 1 marks the plane as wanted for itself, so losing its last user does not remove it.
  kept->SetMode(1);
  KROPLine* b = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), kept);
  f->Remove(b, 0);
  EXPECT_TRUE(f->IsValidObject(kept));
  // No extra reference is needed to read it, since the plane is still in the factory, now without
  // users.
  EXPECT_EQ(kept->GetUseCount(), 0);
}

TEST_F(GeomTest, LawsAndClassQueries) {
  KROConstantLaw* c = f->CreateConstantLaw(2.5);
  // The slope starts at 1, so the zero expected below has to be written by the law.
  double v = 0, d = 1;
  EXPECT_TRUE(c->IsConstant(&v));
  EXPECT_EQ(v, 2.5);
  // A constant law has no end: far from the origin it gives the same value, with slope 0.
  EXPECT_EQ(c->Evaluate(-1e9, &d), 2.5);
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(c->IsATypeOf(KROTypeDefinition));
  KROLaw* l = f->CreateLinearLaw();
  EXPECT_FALSE(l->IsConstant());
  // The linear law returns its argument unchanged, with slope 1 and an unbounded domain.
  EXPECT_EQ(l->Evaluate(3.25, &d), 3.25);
  EXPECT_EQ(d, 1.0);
  double lo, hi;
  l->GetDomain(lo, hi);
  EXPECT_EQ(lo, -KROMathInfinite);

  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 1.0, 0.0, 2.0, 0.0, KRO2PI);
  // Type queries take a number and kind queries a class name; the same cylinder answers yes to
  // more than one number.
  EXPECT_TRUE(cyl->IsATypeOf(0x6050004));
  EXPECT_TRUE(cyl->IsATypeOf(100995077));
  EXPECT_TRUE(cyl->IsAKindOf("KROSurface"));
  EXPECT_TRUE(cyl->GetImpl(0)->IsAKindOf("KROPLXObject"));
  // The handle is built from a base pointer and must find the cylinder interface again, at the
  // same address.
  KROHandle<KROCylinder> h(static_cast<KROBaseUnknown*>(cyl));
  EXPECT_EQ(h.get(), cyl);
  // One uniform arc of degree 3 needs exactly four poles, the number given here.
  KROPSpline* sp = f->CreatePSpline(cyl, KROKnotVector::Uniform(3, 1), {{0, 0}, {1, 1}, {2, 1}, {3, 0}});
  EXPECT_TRUE(sp->IsATypeOf(KROTypePCurve));
  EXPECT_EQ(sp->GetNbPoles(), 4);
}
