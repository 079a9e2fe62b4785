// An older container (a workspace) as a geometry factory: its tolerances,
// the geometry of the elements it holds by element number, cartesian points
// made as older points of that container, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROEllipse.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROLegacyBridge.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;

namespace {

// The binding asks for the interface by class name and hands back an untyped pointer, so the name
// asked for and the type cast to must stay the same class. An element that is no container gives
// an empty handle, so callers test the handle before using it.
KROHandle<KROGeoFactory> FactoryOf(NOVRAModel* model, int32_t workspace) {
  return KROHandle<KROGeoFactory>(
      static_cast<KROGeoFactory*>(NOVRABindInterface(workspace, KROGeoFactory::ClassName(), model->GetNumber())), 0);
}

// Tells whether f raised a KROError, not which one. Callers that need the container untouched by a
// refused call check its object count or its values separately afterwards.
bool Raises(const std::function<void()>& f) {
  bool raised = false;
  KRO_TRY { f(); }
  KRO_CATCH(KROError, e) {
    (void)e;
    raised = true;
  }
  KRO_ENDTRY
  return raised;
}

// Reads the record of the element from the model and not through a geometry object, so a
// comparison shows what is really stored. The resize keeps the first three values; a shorter
// record would be filled up with zeros.
std::vector<double> Coordinates(NOVRAModel* model, int32_t point) {
  std::vector<double> record;
  int32_t type = 0, err = 0;
  EXPECT_EQ(girmat(model, point, type, record, err), 0);
  record.resize(3);
  return record;
}

}  // namespace

TEST_F(ModelTest, ContainerAnswersAsAGeometryFactory) {
  const int32_t first = model->GetCurrentWorkspace();
  const int32_t p = Point(1, 2, 3);
  KROHandle<KROGeoFactory> factory = FactoryOf(model, first);
  ASSERT_TRUE(factory);
  // The container is the top of its chain: it is its own factory and has no parent.
  EXPECT_EQ(factory->GetFactory(), factory.get());
  EXPECT_EQ(factory->GetParentFactory(), nullptr);
  // The model's tolerances.
  EXPECT_EQ(factory->GetResolution(0), 0.001);
  EXPECT_EQ(factory->GetSmallLengthTolerance(), 0.001);
  EXPECT_EQ(factory->GetResolution(1), kro_tol::kRootAngularResolution);
  EXPECT_EQ(factory->GetModelSize(), 1.0e6);
  factory->SetModelSize(5.0e5);
  double t[5];
  int32_t err = 0;
  // Reads the tolerances back through the older routine, where the model size comes third, to show
  // that the setter wrote to the model itself.
  ASSERT_EQ(girtol(model, t[0], t[1], t[2], t[3], t[4], err), 0);
  EXPECT_EQ(t[2], 5.0e5);
  // A refused size must leave the last good one, 5.0e5, in place.
  EXPECT_TRUE(Raises([&] { factory->SetModelSize(-1); }));
  EXPECT_EQ(factory->GetModelSize(), 5.0e5);
  // The element's geometry by its number.
  KROGeometry* g = factory->GetObjectByTag(p);
  ASSERT_NE(g, nullptr);
  // Asking twice gives the same object, so later checks may compare geometries by pointer.
  EXPECT_EQ(factory->GetObjectByTag(p), g);
  EXPECT_EQ(GetNOVRAJele(g), p);
  EXPECT_EQ(factory->IsValidObject(g), 1);
  KROHandle<KROPoint> point(g);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->GetMathPoint().GetZ(), 3);
  EXPECT_EQ(factory->GetObjectByTag(first), nullptr);  // the container itself
  EXPECT_EQ(factory->GetObjectByTag(9999), nullptr);
  // One point has been made so far; the container's own element is not counted.
  EXPECT_EQ(factory->GetNbObjects(), 1);

  // A cartesian point becomes an older point of the container; moved, the
  // older point moves.
  KROCartesianPoint* made = factory->CreateCartesianPoint(KROMathPoint(4, 5, 6));
  ASSERT_NE(made, nullptr);
  const int32_t q = GetNOVRAJele(made);
  // Numbers grow as elements are made, so the new point comes after the one made by the older
  // routine.
  EXPECT_GT(q, p);
  EXPECT_EQ(Coordinates(model, q), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(factory->GetNbObjects(), 2);
  // The move goes through the geometry object but is read back from the model: (4,5,6) plus
  // (1,-1,2) is (5,4,8). The object itself must show the new x as well.
  made->Transform(KROMathTransformation::Translation(KROMathVector(1, -1, 2)));
  EXPECT_EQ(Coordinates(model, q), (std::vector<double>{5, 4, 8}));
  EXPECT_EQ(made->GetMathPoint().GetX(), 5);
  // What older containers do not make.
  EXPECT_TRUE(Raises([&] { factory->CreateSphere(KROMathPoint(0, 0, 0), 1); }));
  EXPECT_TRUE(Raises([&] { factory->CreateBody(); }));
  EXPECT_EQ(factory->GetNbObjects(), 2);
  // Removed: erased from the model.
  EXPECT_EQ(factory->Remove(made), 1);
  // The number q was taken before the removal, so these checks go by number and do not touch the
  // removed object.
  EXPECT_EQ(factory->GetObjectByTag(q), nullptr);
  EXPECT_EQ(model->EntityFromJele(q), nullptr);
  EXPECT_EQ(factory->GetNbObjects(), 1);
}

// Two containers of one model: each holds only its own elements, and
// making a point in one leaves the model's current container as it was.
TEST_F(ModelTest, EachContainerHoldsItsOwnElements) {
  const int32_t first = model->GetCurrentWorkspace();
  // The point is made before the second container exists, so it belongs to the first one whatever
  // happens to the current container later.
  const int32_t p = Point(1, 2, 3);
  int32_t second = 0, err = 0;
  ASSERT_EQ(giwwsp(model, second, err), 0);
  KROHandle<KROGeoFactory> one = FactoryOf(model, first), two = FactoryOf(model, second);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(two->GetObjectByTag(p), nullptr);
  // A geometry of the first container is foreign to the second: the second calls it not valid and
  // refuses to remove it with 0 instead of raising. Further down, the first container still
  // answers the same point.
  EXPECT_EQ(two->IsValidObject(one->GetObjectByTag(p)), 0);
  EXPECT_EQ(two->Remove(one->GetObjectByTag(p)), 0);
  KROCartesianPoint* made = two->CreateCartesianPoint(KROMathPoint(7, 8, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(model->GetCurrentWorkspace(), first);
  EXPECT_EQ(two->GetNbObjects(), 1);
  EXPECT_EQ(one->GetObjectByTag(GetNOVRAJele(made)), nullptr);
  // A coordinate that is not a number raises, and the count after it shows that no half-made point
  // stays behind.
  EXPECT_TRUE(Raises([&] { two->CreateCartesianPoint(KROMathPoint(std::nan(""), 0, 0)); }));
  EXPECT_EQ(two->GetNbObjects(), 1);
  // An entity's container and plug: the plug's container answers the factory.
  NOVRAEntity* entity = model->EntityFromJele(GetNOVRAJele(made));
  EXPECT_EQ(entity->GetContainer(), model->EntityFromJele(second));
  // A container is its own container, so asking again from a container stays where it is.
  EXPECT_EQ(model->EntityFromJele(second)->GetContainer(), model->EntityFromJele(second));
  KROHandle<NOVRAPlug> plug(entity->GetContainer()->GetPlug(), 0);
  ASSERT_TRUE(plug);
  EXPECT_EQ(plug->GetEntity()->GetJele(), second);
  // Going from the plug to the factory interface ends at the same object as binding by number, so
  // there is one factory to compare with.
  EXPECT_EQ(KROHandle<KROGeoFactory>(plug.get()).get(), two.get());
  // A point is no container.
  EXPECT_FALSE(FactoryOf(model, p));
  // Each element's geometry answers its container's factory.
  EXPECT_EQ(made->GetFactory(), KROLegacyContainerFactoryOf(model->GetNumber(), GetNOVRAJele(made)));
  EXPECT_TRUE(made->GetFactory()->IsValidObject(made));
  // Goes from the geometry to its factory and back by number, and must arrive at the same object.
  EXPECT_EQ(one->GetObjectByTag(p)->GetFactory()->GetObjectByTag(p), one->GetObjectByTag(p));
  EXPECT_EQ(KROLegacyContainerFactoryOf(model->GetNumber(), 9999), nullptr);
}

// Lines, planes and NURBS curves and surfaces made in an older container
// are older elements of it that evaluate as the same geometry made in a
// newer factory; bad data raises before anything is made.
TEST_F(ModelTest, ContainerMakesCurvesAndSurfacesAsOlderElements) {
  const int32_t first = model->GetCurrentWorkspace();
  int32_t second = 0, err = 0;
  ASSERT_EQ(giwwsp(model, second, err), 0);
  KROHandle<KROGeoFactory> older = FactoryOf(model, second);
  // The newer factory stands apart from the model and serves as the reference for all comparisons
  // here. It is a root container that the test opens itself, so it is closed at the end.
  KROGeoFactory* newer = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  // The allowed distance grows with the distance of the first point from the origin: the bare
  // rounding at the origin, ten times that at a distance of 9.
  auto same = [](const KROMathPoint& a, const KROMathPoint& b) {
    return (a - b).Norm() <= kro_tol::kRelativeRounding * (1 + a.DistanceTo(KROMathPoint(0, 0, 0)));
  };
  // Checks that a geometry is backed by an element of the second container with the expected type
  // number. An ASSERT in here leaves just the lambda, not the test.
  auto held = [&](KROGeometry* g, int32_t type) {
    ASSERT_NE(g, nullptr);
    const int32_t e = GetNOVRAJele(g);
    ASSERT_NE(e, 0);
    int32_t workspace = 0, t = 0, sub = 0;
    // The two routines below take an element number but no model, so the model is made the active
    // one first.
    giuchg(model, err);
    ASSERT_EQ(recwsp(e, workspace), 0);
    EXPECT_EQ(workspace, second);
    ASSERT_EQ(lectyp(e, t, sub), 0);
    EXPECT_EQ(t, type);
  };
  // An oblique line, by two points and by origin, direction and limits.
  const KROMathPoint a(1, -2, 3), b(4, 2, 3.5);
  KROLine* l1 = older->CreateLine(a, b);
  KROLine* n1 = newer->CreateLine(a, b);
  held(l1, 2);
  const KROCrvLimits limits(-2.5, 7);
  // The direction has length 5, not 1, so both factories must treat its length in the same way for
  // the limits and points to agree.
  KROLine* l2 = older->CreateLine(a, KROMathVector(0, 3, -4), &limits);
  KROLine* n2 = newer->CreateLine(a, KROMathVector(0, 3, -4), &limits);
  for (auto [o, n] : {std::make_pair(l1, n1), std::make_pair(l2, n2)}) {
    KROCrvLimits lo, ln;
    o->GetLimits(lo);
    n->GetLimits(ln);
    EXPECT_NEAR(lo.GetLowValue(), ln.GetLowValue(), kro_tol::kRelativeRounding);
    EXPECT_NEAR(lo.GetHighValue(), ln.GetHighValue(), kro_tol::kRelativeRounding);
    for (double t : {lo.GetLowValue(), 0.3, lo.GetHighValue()}) EXPECT_TRUE(same(o->EvalPoint(t), n->EvalPoint(t)));
    EXPECT_TRUE(same(o->GetOrigin(), n->GetOrigin()));
  }
  // A turned plane by three points, by origin and normal.
  KROPlane* p1 = older->CreatePlane(a, b, KROMathPoint(0, 5, -1));
  held(p1, 4);
  KROPlane* q1 = newer->CreatePlane(a, b, KROMathPoint(0, 5, -1));
  KROPlane* p2 = older->CreatePlane(a, KROMathVector(1, 1, 1));
  KROPlane* q2 = newer->CreatePlane(a, KROMathVector(1, 1, 1));
  // Compares normals and origins. The directions within the plane are not compared for either
  // pair.
  for (auto [o, n] : {std::make_pair(p1, q1), std::make_pair(p2, q2)}) {
    KROMathDirection no, nn;
    ASSERT_EQ(o->EvaluateNormal(0.5, -1.5, no), 1);
    ASSERT_EQ(n->EvaluateNormal(0.5, -1.5, nn), 1);
    EXPECT_NEAR(no.GetX(), nn.GetX(), kro_tol::kRelativeRounding);
    EXPECT_NEAR(no.GetY(), nn.GetY(), kro_tol::kRelativeRounding);
    EXPECT_NEAR(no.GetZ(), nn.GetZ(), kro_tol::kRelativeRounding);
    EXPECT_TRUE(same(o->GetMathPlane().GetOrigin(), n->GetMathPlane().GetOrigin()));
  }
  // A rational cubic NURBS curve with an inner knot.
  const KROKnotVector cubic(3, 0, {0, 0.4, 1}, {4, 1, 4});
  // Five poles fit the knots: the multiplicities add up to 4 + 1 + 4 = 9, which is 5 poles +
  // degree 3 + 1.
  const std::vector<KROMathPoint> poles{{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}, {4, -1, 2}};
  const std::vector<double> weights{1, 2, 0.5, 1, 1};
  KRONurbsCurve* c = older->CreateNurbsCurve(cubic, poles, &weights);
  KRONurbsCurve* d = newer->CreateNurbsCurve(cubic, poles, &weights);
  held(c, 46);
  EXPECT_EQ(c->GetNbPoles(), 5);
  EXPECT_EQ(c->GetDegree(), 3);
  EXPECT_EQ(c->IsRational(), 1);
  // Poles and weights are counted from 1: weight 2 is weights[1], which is 2, and pole 4 is
  // poles[3].
  EXPECT_EQ(c->GetWeight(2), 2);
  EXPECT_TRUE(same(c->GetPole(4), poles[3]));
  EXPECT_EQ(c->GetKnotVector().GetKnots(), cubic.GetKnots());
  // Takes both ends, the inner knot 0.4 itself and one value inside either span.
  for (double t : {0.0, 0.2, 0.4, 0.77, 1.0}) EXPECT_TRUE(same(c->EvalPoint(t), d->EvalPoint(t))) << t;
  // A C2 bicubic NURBS surface, 4 x 5 poles, rows of constant u.
  const KROKnotVector u(3, 0, {0, 1}, {4, 4}), v(3, 0, {0, 0.5, 1}, {4, 1, 4});
  std::vector<KROMathPoint> grid;
  // The v index runs fastest, so pole (i, j) counted from 0 sits at i * 5 + j.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) grid.emplace_back(i, j, std::sin(i + 2.0 * j));
  KRONurbsSurface* s = older->CreateNurbsSurface(u, v, grid, nullptr);
  KRONurbsSurface* r = newer->CreateNurbsSurface(u, v, grid, nullptr);
  held(s, 47);
  EXPECT_EQ(s->GetNbUPoles(), 4);
  EXPECT_EQ(s->GetNbVPoles(), 5);
  // Counted from 1, pole (3, 2) is i = 2, j = 1, at place 11 of the grid. A swap of u and v would
  // show here.
  EXPECT_TRUE(same(s->GetPole(3, 2), grid[2 * 5 + 1]));
  for (double x : {0.0, 0.3, 1.0})
    for (double y : {0.0, 0.45, 0.8}) {
      KROMathPoint ps, pr;
      s->Evaluate(x, y, &ps);
      r->Evaluate(x, y, &pr);
      EXPECT_TRUE(same(ps, pr)) << x << " " << y;
    }
  // A surface of an older container refuses a change of its poles.
  EXPECT_TRUE(Raises([&] { s->SetPole(1, 1, KROMathPoint(0, 0, 0)); }));
  EXPECT_EQ(model->GetCurrentWorkspace(), first);

  // Bad data: nothing made.
  const int objects = older->GetNbObjects();
  // One pole too few for the curve, which needs 5, and far too few for the surface, which needs 4
  // x 5 = 20.
  const std::vector<KROMathPoint> four(poles.begin(), poles.begin() + 4);
  EXPECT_TRUE(Raises([&] { older->CreateNurbsCurve(cubic, four, nullptr); }));
  EXPECT_TRUE(Raises([&] { older->CreateNurbsSurface(u, v, four, nullptr); }));
  EXPECT_TRUE(Raises([&] { older->CreateLine(a, a); }));
  // The two directions are parallel, so they span no plane.
  EXPECT_TRUE(Raises([&] { older->CreatePlane(a, KROMathVector(1, 0, 0), KROMathVector(2, 0, 0)); }));
  EXPECT_TRUE(Raises([&] { older->CreateLine(a, KROMathVector(0, 0, 0), &limits); }));
  EXPECT_EQ(older->GetNbObjects(), objects);
  EXPECT_EQ(model->GetCurrentWorkspace(), first);
  PLXCloseRootContainer(newer);
}

// Circles and ellipses made in an older container answer as the newer
// factory's, in place and turned (30 degrees about (1,2,3)/sqrt(14), moved
// by (7,-4,2)): the same limits, points and three derivatives along the
// same parameter (a times the angle), radii, axis and period; an ellipse
// whose second semi-axis is the larger has its major axis along the second
// direction. A circle stored over more than a turn is one turn. Bad data
// makes nothing.
TEST_F(ModelTest, ContainerMakesCirclesAndEllipsesAsTheNewerOnes) {
  const int32_t first = model->GetCurrentWorkspace();
  KROHandle<KROGeoFactory> older = FactoryOf(model, first);
  KROGeoFactory* newer = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const double close = 64 * kro_tol::kRelativeRounding;
  // Serves points, directions and derivatives alike, with a tolerance that grows with the length
  // of the first vector.
  auto same = [&](const KROMathVector& a, const KROMathVector& b) { return (a - b).Norm() <= close * (1 + a.Norm()); };
  // Compares a conic of the older container with its newer twin, which gives the expected values.
  auto alike = [&](KROConic* o, KROConic* n) {
    ASSERT_NE(o, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(GetNOVRAJele(o), 0);
    EXPECT_EQ(o->GetTypeCode(), n->GetTypeCode());
    KROCrvLimits lo, ln, mo, mn;
    o->GetLimits(lo);
    n->GetLimits(ln);
    o->GetMaxLimits(mo);
    n->GetMaxLimits(mn);
    EXPECT_NEAR(lo.GetLowValue(), ln.GetLowValue(), close * (1 + std::fabs(ln.GetLowValue())));
    EXPECT_NEAR(lo.GetHighValue(), ln.GetHighValue(), close * (1 + std::fabs(ln.GetHighValue())));
    // Compares the widths of the widest ranges, not where they begin, so the two may be shifted
    // against each other.
    EXPECT_NEAR(mo.GetHighValue() - mo.GetLowValue(), mn.GetHighValue() - mn.GetLowValue(), close * 100);
    EXPECT_EQ(o->IsPeriodic(), 1);
    EXPECT_NEAR(o->GetPeriod(), n->GetPeriod(), close * n->GetPeriod());
    EXPECT_NEAR(o->GetParamScale(), n->GetParamScale(), close * n->GetParamScale());
    EXPECT_TRUE(same(o->GetAxis().GetOrigin().ToVector(), n->GetAxis().GetOrigin().ToVector()));
    EXPECT_TRUE(same(o->GetAxis().GetFirstDirection(), n->GetAxis().GetFirstDirection()));
    EXPECT_TRUE(same(o->GetAxis().GetThirdDirection(), n->GetAxis().GetThirdDirection()));
    for (int i = 0; i <= 8; ++i) {
      // The parameter comes from the newer conic's limits and goes to both, so the older one must
      // also run at the same speed from the same start. Nine values cover both ends and seven
      // places between.
      const double t = ln.GetLowValue() + (ln.GetHighValue() - ln.GetLowValue()) * i / 8;
      KROMathPoint po, pn;
      KROMathVector a[3], b[3];
      o->Evaluate(t, &po, &a[0], &a[1], &a[2]);
      n->Evaluate(t, &pn, &b[0], &b[1], &b[2]);
      EXPECT_TRUE(same(po.ToVector(), pn.ToVector())) << t;
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(same(a[k], b[k])) << t << " d" << k + 1;
    }
  };
  const KROMathVector axis(1, 2, 3);
  // The first pass leaves everything in place. In the second the rotation, the right factor, acts
  // first and the translation after it.
  for (const KROMathTransformation& at :
       {KROMathTransformation(), KROMathTransformation::Translation(KROMathVector(7, -4, 2)) *
                                     KROMathTransformation::Rotation(KROMathPoint(0, 0, 0),
                                                                     axis * (1 / axis.Norm()), KROPI / 6)}) {
    // The second direction has length 1.41, not 1. The radii read back below must still be those
    // asked for.
    const KROMathPlane plane(at * KROMathPoint(1, 2, 3), at * KROMathVector(1, 0, 0), at * KROMathVector(0, 1, 1));
    const KROMathAxis frame(at * KROMathPoint(-2, 0, 5), KROMathDirection(at * KROMathVector(0, 0, 1)),
                            KROMathDirection(at * KROMathVector(1, 0, 0)), KROMathDirection(at * KROMathVector(0, 1, 0)));
    // The limits are given as angles, while the curve's parameter is radius times angle: 0.3 to
    // 2.0 with radius 2.5 runs from 0.75 to 5.
    KROCircle* c = older->CreateCircle(2.5, plane, 0.3, 2.0);
    alike(c, newer->CreateCircle(2.5, plane, 0.3, 2.0));
    EXPECT_EQ(c->GetRadius(), 2.5);
    // A whole turn that does not start at 0, so the start angle must be kept as well as the
    // length.
    alike(older->CreateCircle(frame, 4, -1, -1 + KRO2PI), newer->CreateCircle(frame, 4, -1, -1 + KRO2PI));
    KROEllipse* e = older->CreateEllipse(6, 3, plane, 0.5, 2.5);
    alike(e, newer->CreateEllipse(6, 3, plane, 0.5, 2.5));
    EXPECT_EQ(e->GetMajorRadius(), 6);
    EXPECT_EQ(e->GetMinorRadius(), 3);
    KROEllipse* f = older->CreateEllipse(2, 5, plane, -0.5, 4);
    alike(f, newer->CreateEllipse(2, 5, plane, -0.5, 4));
    EXPECT_EQ(f->GetMajorRadius(), 5);
  }
  // Stored over 400 degrees: one closed turn.
  int32_t stored = 0, err = 0;
  // The directions stand in the columns: the normal (0,0,1), then (1,0,0) for angle 0 and (0,1,0)
  // for 90 degrees. The older routine takes its limits in degrees.
  const double matrix[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0}, centre[3] = {1, 2, 3};
  ASSERT_EQ(giwcir(model, matrix, centre, 5, 0, 400, stored, err), 0);
  auto* turn = dynamic_cast<KROCircle*>(older->GetObjectByTag(stored));
  ASSERT_NE(turn, nullptr);
  KROCrvLimits limits;
  turn->GetLimits(limits);
  // One turn of radius 5 is 10 pi, about 31.4; the stored 400 degrees would be about 34.9.
  EXPECT_NEAR(limits.GetLength(), 10 * KROPI, close * 100);
  EXPECT_EQ(turn->IsClosed(), 1);
  // The parameter 5 pi / 2 divided by the radius 5 is 90 degrees, so the point lies 5 along y from
  // the centre: (1, 2 + 5, 3).
  EXPECT_TRUE(same(turn->EvalPoint(5 * KROPI / 2).ToVector(), KROMathVector(1, 7, 3)));

  const int objects = older->GetNbObjects();
  EXPECT_TRUE(Raises([&] { older->CreateCircle(0, KROMathPlane(), 0, 1); }));
  // The range 0 to 7 is longer than a turn of about 6.28. Making such a circle is refused, unlike
  // reading a stored one, which is cut to one turn.
  EXPECT_TRUE(Raises([&] { older->CreateCircle(1, KROMathPlane(), 0, 7); }));
  // Equal limits leave an empty arc, which is refused too.
  EXPECT_TRUE(Raises([&] { older->CreateCircle(1, KROMathPlane(), 1, 1); }));
  EXPECT_TRUE(Raises([&] { older->CreateEllipse(1, -1, KROMathPlane(), 0, 1); }));
  EXPECT_TRUE(Raises([&] { older->CreateEllipse(1, 2, KROMathPlane(), 0, std::nan("")); }));
  EXPECT_EQ(older->GetNbObjects(), objects);
  EXPECT_EQ(model->GetCurrentWorkspace(), first);
  PLXCloseRootContainer(newer);
}
