// The copy functions over a batch of every kind of fixture: counts of
// results, repeats, what the factory gains, bad input.
#include <gtest/gtest.h>

#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROZimToPyxCopy.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

// Translates a model holding points, lines, a circle, a cubic, a composite curve and surfaces
// through the copy and cut-and-paste functions, and checks what comes back. SetUp builds the
// elements and stores their numbers in batch; results follow that order, so the tests pick
// elements and results by position. Object counts taken from the shared factory before and after a
// call show what the call really added. The round-trip test also translates a second model, read
// back from the first one's records, using the same element numbers.
class CopyTest : public TranslatorFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines below already build into its model.
    TranslatorFixture::SetUp();
    int32_t p = 0, err = 0;
    for (int i = 0; i < 3; ++i) {
      giwpt(model, i, 2 * i, 3 * i, p, err);
      batch.push_back(p);
    }
    batch.push_back(Segment(model, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)));
    batch.push_back(Segment(model, KROMathPoint(0, 1, 0), KROMathPoint(0, 1, 5)));
    const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {1, 2, 3};
    int32_t circle = 0;
    // The second and third columns of axis are the directions of angles 0 and 90 degrees, here x
    // and y, so the circle lies in the plane z = 3. Its range of 400 degrees is more than one
    // turn, yet it must still give a single result.
    giwcir(model, axis, centre, 5, 0, 400, circle, err);
    batch.push_back(circle);
    batch.push_back(TenArcCubic(model, TenArcSource()));
    composite = Composite345(model);
    batch.push_back(composite);
    batch.push_back(PolynomialSurfaceOf(model, Bicubic(1)));
    c1Surface = PolynomialSurfaceOf(model, Bicubic(2));
    batch.push_back(c1Surface);
    batch.push_back(Octant(model, false));
  }
  // Positions: 0 to 2 points, 3 and 4 lines, 5 circle, 6 cubic, 7 composite, 8 and 9 bicubic
  // surfaces, 10 octant. Inserting an element shifts the indices used in the tests.
  std::vector<int> batch;
  int composite = 0;
  int c1Surface = 0;
};


}  // namespace

TEST_F(CopyTest, EveryFixtureGivesItsResults) {
  const int before = factory->GetNbObjects();
  const std::vector<KROGeometry*> results = KROZimToPyxCopy(model, batch, factory);
  // 3 points, 2 lines, the circle, the cubic, 3 segments, 1 + 2 bicubic
  // surfaces, the octant.
  ASSERT_EQ(results.size(), 14u);
  EXPECT_EQ(factory->GetNbObjects(), before + 14);
  double triangle = 0;
  // Seven single results come before the composite (3 + 2 + 1 + 1), so its segments are 7 to 9;
  // their lengths 3, 4 and 5 add up to 12.
  for (size_t i = 7; i < 10; ++i) triangle += Length(results[i]);
  EXPECT_NEAR(triangle, 12, 1e-9);
  for (size_t i = 10; i < 14; ++i) EXPECT_NE(dynamic_cast<KROSurface*>(results[i]), nullptr);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(CopyTest, AnElementListedTwiceIsTranslatedOnce) {
  const int before = factory->GetNbObjects();
  const std::vector<KROGeometry*> results = KROZimToPyxCopy(model, {batch[5], batch[0], batch[5]}, factory);
  ASSERT_EQ(results.size(), 3u);
  // Both entries for the circle are the same pointer, so a caller must not treat each result as a
  // separate object. Three results thus add only two objects.
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(factory->GetNbObjects(), before + 2);
}

TEST_F(CopyTest, CompositeCurvesWithTheirCountsAndSurfacesWithTheirCuts) {
  std::vector<int> counts;
  const std::vector<KROCurve*> curves = KROZimToPyxCopyCCV(model, {composite}, factory, counts);
  EXPECT_EQ(curves.size(), 3u);
  // One composite gives three counts, so the list does not run parallel to the input elements.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
  long nbU = 0, nbV = 0;
  std::vector<int> iu, iv;
  std::vector<double> ru, rv;
  const std::vector<KROSurface*> surfaces =
      KROZimToPyxCopySurface(model, {c1Surface}, factory, &nbU, &nbV, &iu, &iv, &ru, &rv);
  EXPECT_EQ(surfaces.size(), 2u);
  // Two pieces in U by one in V account for the two surfaces.
  EXPECT_EQ(nbU, 2);
  EXPECT_EQ(nbV, 1);
  EXPECT_EQ(iu, std::vector<int>{2});
  // One output missing: none is written.
  long untouched = -1;
  KROZimToPyxCopySurface(model, {c1Surface}, factory, &untouched, &nbV, &iu, &iv, nullptr, &rv);
  EXPECT_EQ(untouched, -1);
}

TEST_F(CopyTest, EmptyBatchesAndCutPaste) {
  std::vector<int> counts;
  EXPECT_TRUE(KROZimToPyxCopy(model, {}, factory).empty());
  EXPECT_TRUE(KROZimToPyxCopyCCV(model, {}, factory, counts).empty());
  // With an empty batch, all the cut outputs may be null.
  EXPECT_TRUE(KROZimToPyxCopySurface(model, {}, factory, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr).empty());
  int element = batch[5];
  EXPECT_EQ(KROZimToPyxCutPaste(model, element, factory).size(), 1u);
  // A container is not cut and pasted.
  int32_t set = 0, err = 0;
  giwset(model, set, err);
  element = set;
  // Counted after the circle's cut and paste, so that only the two refused elements are measured.
  const int before = factory->GetNbObjects();
  EXPECT_TRUE(KROZimToPyxCutPaste(model, element, factory).empty());
  element = 0;
  EXPECT_TRUE(KROZimToPyxCutPaste(model, element, factory).empty());
  EXPECT_EQ(factory->GetNbObjects(), before);
}

TEST_F(CopyTest, AFailingElementEndsTheBatchWithWhatCameBefore) {
  // Two linear arcs that do not meet: the polynomial translator fails.
  const double arcs[12] = {0, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0, 0};
  int32_t broken = 0, err = 0;
  // Each arc is a start point followed by a slope: the first runs from x = 0 to 1, the second from
  // x = 5 to 6, leaving a gap of 4.
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 2, 1, arcs, broken, err), 0);
  const int before = factory->GetNbObjects();
  const long level = ZimToPyx_Level;
  const std::vector<KROGeometry*> results = KROZimToPyxCopy(model, {batch[0], batch[1], broken, batch[2]}, factory);
  // The two points before the broken curve are kept and the one after it is never reached; the
  // failure shows only as a short list, not as an exception.
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(factory->GetNbObjects(), before + 2);
  EXPECT_EQ(ZimToPyx_Level, level);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
  // An erased element has no translator: it contributes nothing.
  ASSERT_EQ(gieras(model, batch[5], err), 0);
  // Unlike a failure, an erased element does not stop the batch: the point after it is still
  // translated.
  EXPECT_EQ(KROZimToPyxCopy(model, {batch[0], batch[5], batch[2]}, factory).size(), 2u);
}

TEST_F(CopyTest, TheModelReadBackTranslatesAlike) {
  // With a net, which the older model makes into a surface on the way.
  batch.push_back(GraphNet(model));
  std::vector<std::vector<unsigned char>> records, again;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, records, err), 0);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimreadRecords(records, read, err), 0);
  ASSERT_EQ(gimwriteRecords(read, again, err), 0);
  EXPECT_EQ(again, records);
  const std::vector<KROGeometry*> first = KROZimToPyxCopy(model, batch, factory);
  // The numbers in batch come from the first model, so this relies on reading back keeping every
  // element's number.
  const std::vector<KROGeometry*> second = KROZimToPyxCopy(read, batch, factory);
  ASSERT_EQ(second.size(), first.size());
  // The net was added last, so its surface is the last result.
  ASSERT_NE(dynamic_cast<KROSurface*>(first.back()), nullptr);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i]->GetTypeCode(), second[i]->GetTypeCode()) << i;
    // Points are neither curves nor surfaces, so for them only the type code is compared.
    if (KROCurve* a = dynamic_cast<KROCurve*>(first[i])) {
      KROCurve* b = dynamic_cast<KROCurve*>(second[i]);
      ASSERT_NE(b, nullptr);
      KROCrvLimits la, lb;
      a->GetLimits(la);
      b->GetLimits(lb);
      for (double r : {0.0, 0.3, 1.0})
        EXPECT_EQ(a->EvalPoint(la.GetParamAtRatio(r)), b->EvalPoint(lb.GetParamAtRatio(r))) << i;
    } else if (KROSurface* a = dynamic_cast<KROSurface*>(first[i])) {
      KROSurface* b = dynamic_cast<KROSurface*>(second[i]);
      ASSERT_NE(b, nullptr);
      KROSurLimits la, lb;
      a->GetLimits(la);
      b->GetLimits(lb);
      EXPECT_EQ(a->EvalPoint(la.GetParamAtRatio(0.3, 0.7)), b->EvalPoint(lb.GetParamAtRatio(0.3, 0.7))) << i;
    }
  }
  NOVRAModel::Close(read);
}
