// Transformations in place keep every parameter (P'(p) = T(P(p))), leave
// pcurves as they are, and copies carry images.
#include <functional>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"

namespace {

// Pairs an object with the points it gave before the transformation. The pointer serves to sample
// the same object again after Run, which works because an in-place move changes the object itself
// and makes no replacement.
struct Snapshot {
  KROGeometry* object;
  std::vector<KROMathPoint> points;  // before the move
};

// Spread factors for Sample, not parameters: each becomes the ratio 0.5 + 0.2 * value of the
// limits. kU gives 0.36, 0.58 and 0.96, kV gives 0.44, 0.62 and 0.84, so the samples stay strictly
// inside the limits and off their middle.
const double kU[] = {-0.7, 0.4, 2.3};
const double kV[] = {-0.3, 0.6, 1.7};

// Gives nine points for a surface (u in the outer loop) and three for a curve, in a fixed order,
// so two results can be compared index by index. The limits are read afresh on each call, so
// samples correspond by their fraction of the limits. Anything that is not a surface is cast to a
// curve unchecked: do not pass a point.
std::vector<KROMathPoint> Sample(KROGeometry* g) {
  std::vector<KROMathPoint> out;
  if (g->IsAKindOf("KROSurface")) {
    auto* s = static_cast<KROSurface*>(g);
    KROSurLimits l;
    s->GetLimits(l);
    for (double a : kU)
      for (double b : kV) {
        KROSurParam p = l.GetParamAtRatio(0.5 + 0.2 * a, 0.5 + 0.2 * b);
        out.push_back(s->EvalPoint(p));
      }
  } else {
    auto* c = static_cast<KROCurve*>(g);
    KROCrvLimits l;
    c->GetLimits(l);
    for (double a : kU) out.push_back(c->EvalPoint(l.GetParamAtRatio(0.5 + 0.2 * a)));
  }
  return out;
}

}  // namespace

class GeomTransformTest : public GeomTest {
 protected:
  // One object of every kind, with the points of sample parameters.
  std::vector<KROGeometry*> MakeAll() {
    const KROMathAxis axis = TiltedAxis(KROMathPoint(0.5, -1.0, 2.0));
    // Degree 2 with both end knots of multiplicity 3 needs 6 - 2 - 1 = 3 poles in each direction,
    // hence the 3 x 3 grid of points below.
    KROKnotVector k2(2, 0, {0.0, 1.0}, {3, 3});
    std::vector<KROMathPoint> sp;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) sp.emplace_back(i, j, 0.3 * i * j);
    KROLine* line = f->CreateLine(KROMathPoint(1, 2, 3), KROMathPoint(4, -1, 0));
    KROCircle* circle = f->CreateCircle(axis, 1.5, 0.2, 3.0);
    // The plane and the cylinder are also kept in members, because tests need them by their own
    // type after the list is built.
    plane = f->CreatePlane(KROMathPoint(1, 0, 0), KROMathPoint(2, 1, 0), KROMathPoint(0, 1, 3));
    cylinder = f->CreateCylinder(axis, 2.0, -1.0, 3.0, 0.0, 5.0);
    return {line,
            circle,
            f->CreateEllipse(2.0, 1.0, KROMathPlane(KROMathPoint(1, 1, 1), KROMathVector(0, 0, 1)), 0.0, 2.0),
            f->CreateNurbsCurve(KROKnotVector::Uniform(3, 2), {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}, {4, 1, 2}}),
            plane,
            cylinder,
            f->CreateCone(axis, 1.0, 1.2, 0.0, 4.0, -0.5, 2.0),
            f->CreateSphere(axis, 3.0, 0.0, 5.0, -1.0, 1.2),
            f->CreateTorus(axis, 5.0, 0.0, 6.0, 1.0, 0.5, 5.0),
            f->CreateNurbsSurface(k2, k2, sp),
            f->CreateRevolutionSurface(f->CreateLine(KROMathPoint(3, 0, 0), KROMathPoint(4, 0, 2)),
                                       KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 4.0),
            f->CreateTabulatedCylinder(f->CreateCircle(KROMathAxis(), 1.0, 0.0, 3.0), KROMathVector(1, 1, 1), 0.0, 2.0),
            f->CreateOffsetSurface(f->CreateSphere(KROMathPoint(0, 0, 0), 2.0), 0.5),
            // The offset of a revolved profile crossing its axis (the
            // revolution of the profile's offset curve).
            f->CreateOffsetSurface(
                f->CreateRevolutionSurface(f->CreateLine(KROMathPoint(-1, 0, 3), KROMathPoint(4, 0, 0)),
                                           KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 4.0),
                0.5)};
  }
  // Null until MakeAll runs; each call overwrites both, so they refer to the newest set.
  KROPlane* plane = nullptr;
  KROCylinder* cylinder = nullptr;
};

TEST_F(GeomTransformTest, MovingInPlaceKeepsEveryParameter) {
  const KROMathTransformation rigid =
      KROMathTransformation::Translation(KROMathVector(3.0, -2.0, 1.0)) *
      KROMathTransformation::Rotation(KROMathPoint(1, 1, 0), KROMathVector(1, -1, 2), 0.7);
  const KROMathTransformation scale = KROMathTransformation::Scaling(KROMathPoint(0.5, 2.0, -1.0), 2.5);
  // A mirror reverses orientation, which neither the rigid motion nor the scale does.
  const KROMathTransformation mirror =
      KROMathTransformation::Mirror(KROMathPlane(KROMathPoint(0, 0, 1), KROMathVector(1, 1, 0)));
  struct Case {
    const char* name;
    KROMathTransformation t;
  } cases[] = {{"rotation and translation", rigid}, {"uniform scale", scale}, {"mirror", mirror}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh set for each case: the previous case has already moved its own objects in place.
    std::vector<KROGeometry*> all = MakeAll();
    std::vector<Snapshot> before;
    for (KROGeometry* g : all) before.push_back({g, Sample(g)});
    // A pcurve on the cylinder: it stays as it is, its image moves with the surface.
    KROPCircle* pc = f->CreatePCircle(0.5, KROSurParam(2.0, 1.0), 0.0, KRO2PI, cylinder);
    KROCartesianPoint* cp = f->CreateCartesianPoint(KROMathPoint(1.0, -2.0, 0.5));
    // Both the surface parameters and the space point are recorded, as the first must stay and the
    // second must move.
    const KROSurParam uvBefore = pc->EvalSurParam(1.0);
    const KROMathPoint pcBefore = pc->EvalPoint(1.0);
    // Counted once everything is created, so any object made by Run would show in the comparison.
    const int count = f->GetNbObjects();

    // A null target factory selects the in-place mode.
    KROTransfoManager tm(c.t, nullptr, 2);
    for (KROGeometry* g : all) tm.Add(g);
    // The cylinder is now reached twice, by itself and as the surface of this pcurve. It must
    // still be transformed once only, or its points would miss T(P).
    tm.Add(pc);
    tm.Add(cp);
    EXPECT_TRUE(tm.IsInPlace());
    tm.Run();
    EXPECT_EQ(f->GetNbObjects(), count);
    for (const Snapshot& s : before) {
      SCOPED_TRACE(s.object->IsA());
      EXPECT_EQ(tm.GetImage(s.object), s.object);
      std::vector<KROMathPoint> after = Sample(s.object);
      // Fatal on a mismatch, since the loop below indexes both lists with one counter.
      ASSERT_EQ(after.size(), s.points.size());
      for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(Near(after[i], c.t * s.points[i], 1e-11));
    }
    const KROSurParam uvAfter = pc->EvalSurParam(1.0);
    // Exact equality, without tolerance: the pcurve's own data must not be recomputed.
    EXPECT_EQ(uvAfter.GetU(), uvBefore.GetU());
    EXPECT_EQ(uvAfter.GetV(), uvBefore.GetV());
    EXPECT_TRUE(Near(pc->EvalPoint(1.0), c.t * pcBefore, 1e-11));
    EXPECT_TRUE(Near(cp->GetMathPoint(), c.t * KROMathPoint(1.0, -2.0, 0.5), 1e-12));
  }
}

TEST_F(GeomTransformTest, ScalingChangesTheParameterTransformationsOfPlanesAndCylinders) {
  // Called for the members it sets; the returned list is not needed.
  MakeAll();
  KROMathTransformation1D tu, tv;
  ASSERT_TRUE(plane->GetParamTransformations(tu, tv));
  EXPECT_NEAR(tu.GetMatrix1D(), 1.0, 1e-14);
  EXPECT_NEAR(tv.GetVector1D(), 0.0, 1e-14);
  KROTransfoManager tm(KROMathTransformation::Scaling(KROMathPoint(1, 2, 3), 3.0), nullptr, 2);
  tm.Add(plane);
  tm.Add(cylinder);
  tm.Run();
  ASSERT_TRUE(plane->GetParamTransformations(tu, tv));
  // The parameters keep their values while the geometry grows, so the factor goes from 1 to 3 and
  // the offset stays 0.
  EXPECT_NEAR(tu.GetMatrix1D(), 3.0, 1e-13);
  EXPECT_NEAR(tv.GetMatrix1D(), 3.0, 1e-13);
  EXPECT_NEAR(tu.GetVector1D(), 0.0, 1e-14);
  ASSERT_TRUE(cylinder->GetParamTransformations(tu, tv));
  EXPECT_NEAR(tu.GetMatrix1D(), 3.0, 1e-13);
  // The radius itself is scaled: 2.0 * 3 = 6.0.
  EXPECT_NEAR(cylinder->GetRadius(), 6.0, 1e-13);
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 1.0);
  EXPECT_FALSE(s->GetParamTransformations(tu, tv));
  // tu still held 3 from the cylinder, so the value 1 shows that the call resets its output even
  // when it returns false.
  EXPECT_EQ(tu.GetMatrix1D(), 1.0);
}

TEST_F(GeomTransformTest, CopiesGoToTheTargetWithTheirDependencies) {
  std::vector<KROGeometry*> all = MakeAll();
  KROPLine* pl = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(1.0, 1.0), cylinder);
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(0, 0, 5));
  {
    // The inner block ends the manager's life before the target container is closed.
    KROTransfoManager tm(t, other, 2);
    KROCartesianPoint* cp = f->CreateCartesianPoint(KROMathPoint(1.0, 2.0, 3.0));
    // The pcurve goes in before its surface, so the surface must be shared whichever of the two is
    // met first.
    tm.Add(pl);
    tm.Add(cp);
    for (KROGeometry* g : all) tm.Add(g);
    EXPECT_FALSE(tm.IsInPlace());
    tm.Run();
    auto* cpCopy = static_cast<KROCartesianPoint*>(tm.GetImage(cp));
    ASSERT_NE(cpCopy, nullptr);
    EXPECT_EQ(cpCopy->GetFactory(), other);
    EXPECT_TRUE(Near(cpCopy->GetMathPoint(), KROMathPoint(1.0, 2.0, 8.0)));
    auto* plCopy = static_cast<KROPLine*>(tm.GetImage(pl));
    ASSERT_NE(plCopy, nullptr);
    EXPECT_EQ(plCopy->GetFactory(), other);
    // The copied pcurve lies on the copied surface, which is also the image
    // of the added surface.
    EXPECT_EQ(plCopy->GetSurface(), tm.GetImage(cylinder));
    // The source is evaluated after Run, so this also requires that copying left it where it was.
    EXPECT_TRUE(Near(plCopy->EvalPoint(0.5), t * pl->EvalPoint(0.5), 1e-12));
    for (KROGeometry* g : all) {
      KROGeometry* img = tm.GetImage(g);
      ASSERT_NE(img, nullptr) << g->IsA();
      EXPECT_STREQ(img->IsA(), g->IsA());
      std::vector<KROMathPoint> a = Sample(g), b = Sample(img);
      for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Near(b[i], t * a[i], 1e-11)) << g->IsA();
    }
  }
  PLXCloseRootContainer(other);
}

TEST_F(GeomTransformTest, CloneManagerSharesSurfacesWithinAFactoryAndLimitsCopies) {
  MakeAll();
  KROPCircle* pc = f->CreatePCircle(0.5, KROSurParam(2.0, 1.0), 0.0, KRO2PI, cylinder);
  KROCloneManager cm(f);
  auto* copy = static_cast<KROPCircle*>(cm.Clone(pc));
  EXPECT_NE(copy, pc);
  // A second Clone of the same source returns the stored image instead of another copy.
  EXPECT_EQ(cm.Clone(pc), copy);
  EXPECT_EQ(cm.ReadImage(pc), copy);
  EXPECT_EQ(copy->GetSurface(), cylinder);
  // The two users are pc and its copy. This is read before CloneLimited makes a further pcurve.
  EXPECT_EQ(cylinder->GetUseCount(), 2);
  auto* part = static_cast<KROPCircle*>(cm.CloneLimited(pc, KROCrvLimits(0.5, 1.0)));
  KROCrvLimits l, m;
  part->GetLimits(l);
  // The maximum limits shrink too, so the part has no wider range left from the full circle.
  part->GetMaxLimits(m);
  EXPECT_TRUE(l.IsEqual(KROCrvLimits(0.5, 1.0)));
  EXPECT_TRUE(m.IsEqual(KROCrvLimits(0.5, 1.0)));
  EXPECT_TRUE(pc->IsClosed());
  EXPECT_FALSE(part->IsClosed());
  EXPECT_FALSE(part->IsPeriodic());
  // The part keeps the source's parameter values; its range is not shifted to start at 0.
  EXPECT_TRUE(Near(part->EvalPoint(0.7), pc->EvalPoint(0.7)));
  // Limits outside the source raise and make nothing.
  const int n = f->GetNbObjects();
  // The source runs from 0 to 2 pi, about 6.28, so an upper limit of 10 lies outside.
  EXPECT_THROW(cm.CloneLimited(pc, KROCrvLimits(0.0, 10.0)), KROErrorThrow);
  EXPECT_EQ(f->GetNbObjects(), n);
}

TEST_F(GeomTransformTest, AnAffineMapThatIsNotASimilitudeIsRefused) {
  MakeAll();
  // A stretch by 2 along x alone, with no translation. It would turn a circular section into an
  // ellipse, which a cylinder with a single radius cannot represent.
  const double coef[12] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  KROTransfoManager tm(KROMathTransformation(coef, 12), nullptr, 2);
  tm.Add(cylinder);
  const KROMathPoint before = cylinder->EvalPoint(1.0, 1.0);
  bool raised = false;
  // Add was called outside the guarded block, so the error is expected from Run itself.
  KRO_TRY { tm.Run(); }
  KRO_CATCH(KROGeoObInError, e) { raised = true; }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
  // With tolerance 0 the point must be identical: the refusal has to come before the cylinder is
  // changed in any way.
  EXPECT_TRUE(Near(cylinder->EvalPoint(1.0, 1.0), before, 0.0));
}
