// The translation front: one table for its life, NoResult errors for empty
// results, the trace level back to its entry value on every way out.
#include <gtest/gtest.h>

#include <vector>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathVector.h"
#include "KROSurface.h"
#include "NOVRAModel.h"
#include "TranslatorFixture.h"

namespace {

class FrontTest : public TranslatorFixture {
 protected:
  int32_t Circle(double radius = 5) {
    const double axis[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    const double centre[3] = {1, 2, 3};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre, radius, 0, 90, e, err), 0);
    return e;
  }
  // A surface that has no translation here (a tabulated cylinder).
  int32_t Untranslatable() {
    int32_t a = 0, b = 0, line = 0, cyl = 0, err = 0;
    const double first[3] = {0, 0, 0}, second[3] = {1, 0, 0};
    giwpt(model, 0, 0, 0, a, err);
    giwpt(model, 0, 0, 5, b, err);
    gcwln(model, first, 1, second, 1, line, err);
    EXPECT_EQ(KROLegacyMakeTabulatedCylinder(model, line, a, b, cyl, err), 0);
    return cyl;
  }
};

}  // namespace

TEST_F(FrontTest, ASurfaceTransferredTwiceAnswersTheSameObjects) {
  const double definition[12] = {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0};
  const double limits[4] = {0, 1, 0, 1};
  int32_t sphere = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacySphere, definition, limits, sphere, err), 0);
  KROGeomZimToPyx front(model, factory);
  long nbU = 0, nbV = 0;
  int orientation = 0, element = sphere;
  const std::vector<KROGeometry*> first = front.TransfertSurface(element, nbU, nbV, orientation);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(nbU, 1);
  EXPECT_EQ(nbV, 1);
  // The older sphere's second parameter runs from the pole: its normal
  // points inwards, the newer one's outwards.
  EXPECT_EQ(orientation, -1);
  const int objects = factory->GetNbObjects();
  std::vector<int> cutsU{7}, cutsV;
  EXPECT_EQ(front.TransfertSurface(element, nbU, nbV, cutsU, cutsV, orientation), first);
  EXPECT_TRUE(cutsU.empty());
  EXPECT_EQ(factory->GetNbObjects(), objects);
}

TEST_F(FrontTest, EmptyResultsRaiseTheirNoResultErrorAndTheLevelComesBack) {
  KROGeomZimToPyx front(model, factory);
  const long level = ZimToPyx_Level;
  int element = Untranslatable(), orientation = 5;
  long nbU = 0, nbV = 0;
  EXPECT_EQ(InternalErrorOf([&] { front.TransfertSurface(element, nbU, nbV, orientation); }),
            static_cast<int>(KROInteropNoResultForSurface));
  EXPECT_EQ(ZimToPyx_Level, level);
  // A circle below the resolution of a coarser factory: its translator
  // gives nothing.
  KROGeoFactory* coarse = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.5);
  {
    KROGeomZimToPyx coarseFront(model, coarse);
    element = Circle(0.1);
    EXPECT_EQ(InternalErrorOf([&] { coarseFront.TransfertCurve(element, orientation); }),
              static_cast<int>(KROInteropNoResultForCurve));
  }
  PLXCloseRootContainer(coarse);
  EXPECT_EQ(ZimToPyx_Level, level);
  // Elements of types without a translator: empty lists, no error.
  int32_t set = 0, err = 0;
  giwset(model, set, err);
  element = set;
  orientation = 5;
  EXPECT_TRUE(front.TransfertCurve(element, orientation).empty());
  EXPECT_EQ(orientation, 5);
  EXPECT_TRUE(front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default).empty());
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(ZimToPyx_Level, level);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(FrontTest, AHiddenElementGoesToTheImplicitFactory) {
  int element = Circle(), orientation = 0;
  ASSERT_EQ(ecrivi(element, 0), 0);
  int number = model->GetNumber();
  KROGeomZimToPyx front(number, factory);
  const std::vector<KROGeometry*> results = front.TransfertCurve(element, orientation);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->GetFactory(), factory->GetImplicitFactory());
}

TEST_F(FrontTest, AClosedModelIsRefused) {
  NOVRAModel* closed = NOVRAModel::Create("closed");
  NOVRAModel* kept = closed;
  NOVRAModel::Close(closed);
  EXPECT_EQ(InternalErrorOf([&] { KROGeomZimToPyx front(kept, factory); }), static_cast<int>(KROInteropMiscError));
}

// A plane (a face's support) is a surface of one patch, its normal kept.
TEST_F(FrontTest, APlaneIsASurfaceOfOnePatch) {
  const double origin[3] = {1, 2, 3}, first[3] = {0, 0, 1}, second[3] = {0, 1, 0};
  int32_t plane = 0, err = 0;
  ASSERT_EQ(gcwpln(model, origin, first, second, plane, err), 0);
  KROGeomZimToPyx front(model, factory);
  long nbU = 0, nbV = 0;
  int orientation = 0, element = plane;
  std::vector<int> cutsU{7}, cutsV{8};
  const std::vector<KROGeometry*> made = front.TransfertSurface(element, nbU, nbV, cutsU, cutsV, orientation);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(nbU, 1);
  EXPECT_EQ(nbV, 1);
  EXPECT_EQ(orientation, 1);
  EXPECT_TRUE(cutsU.empty());
  EXPECT_TRUE(cutsV.empty());
  auto* surface = dynamic_cast<KROSurface*>(made[0]);
  ASSERT_NE(surface, nullptr);
  // Its normal is the older plane's: first axis x second axis, -x here.
  KROMathPoint p;
  KROMathVector du, dv;
  surface->Evaluate(0.0, 0.0, &p, &du, &dv);
  const KROMathVector n = du ^ dv;
  EXPECT_LT(n.GetX(), 0);
  EXPECT_EQ(n.GetY(), 0);
  EXPECT_EQ(n.GetZ(), 0);
  EXPECT_EQ(front.TransfertSurface(element, nbU, nbV, orientation), made);
}

// The owner of the front releases, once its use ends, the results nothing
// uses: a sphere and a circle translated and left, a hidden circle (in the
// implicit factory), and a circle an edge curve holds. Only the held circle
// and the edge curve stay, as many objects as the edge curve reaches; a
// second release finds nothing.
TEST_F(FrontTest, UnusedResultsAreReleasedTheUsedOnesKept) {
  const double definition[12] = {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0};
  const double limits[4] = {0, 1, 0, 1};
  int32_t sphere = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacySphere, definition, limits, sphere, err), 0);
  int kept = Circle(5), left = Circle(7), hidden = Circle(9);
  ASSERT_EQ(ecrivi(hidden, 0), 0);
  KROGeomZimToPyx front(model, factory);
  long nbU = 0, nbV = 0;
  int orientation = 0;
  ASSERT_EQ(front.TransfertSurface(sphere, nbU, nbV, orientation).size(), 1u);
  ASSERT_EQ(front.TransfertCurve(left, orientation).size(), 1u);
  ASSERT_EQ(front.TransfertCurve(hidden, orientation).size(), 1u);
  const std::vector<KROGeometry*> used = front.TransfertCurve(kept, orientation);
  ASSERT_EQ(used.size(), 1u);
  KROGeometry* edgeCurve = factory->CreateEdgeCurve(static_cast<KROCurve*>(used[0]), 1);
  std::vector<KROGeometry*> reached;
  edgeCurve->GetLinks(reached, 1);
  EXPECT_GE(front.ReleaseUnused(), 3);
  EXPECT_TRUE(factory->IsValidObject(used[0]));
  EXPECT_EQ(factory->GetNbObjects(), 1 + static_cast<int>(reached.size()));
  EXPECT_EQ(factory->GetImplicitFactory()->GetNbObjects(), 0);
  EXPECT_EQ(front.ReleaseUnused(), 0);
}
