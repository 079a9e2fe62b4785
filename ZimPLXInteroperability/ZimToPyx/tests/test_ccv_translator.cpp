// Composite curves: sub-curve results gathered by sense, chained, counted
// per sub-curve; the sub-curve copies erased with the translator.
#include <gtest/gtest.h>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROZimToPyxCCV.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

using CompositeTest = TranslatorFixture;


TEST_F(CompositeTest, SegmentsThreeFourFiveSecondReversed) {
  const KROMathPoint o(0, 0, 0), x(3, 0, 0), y(3, 4, 0);
  const int32_t curves[3] = {Segment(model, o, x), Segment(model, y, x), Segment(model, y, o)};
  const int32_t senses[3] = {0, 1, 0};
  int32_t ccv = 0, err = 0;
  ASSERT_EQ(gcwccv(model, 3, curves, senses, ccv, err), 0);
  std::vector<int> counts;
  std::vector<int> copies;
  {
    KROZimToPyxHashTable own;
    std::vector<KROZimToPyx*> list;
    AddObject(model, ccv, factory, own, list);
    ASSERT_EQ(list.size(), 1u);
    KROZimToPyxCCV* t = static_cast<KROZimToPyxCCV*>(list[0]);
    copies = t->GetPreReqList();
    ASSERT_EQ(copies.size(), 3u);
    t->Run(own);
    ASSERT_EQ(t->GetResults().size(), 3u);
    EXPECT_EQ(t->GetCCVNbSubElement(), (std::vector<int>{1, 1, 1}));
    double total = 0;
    for (KROGeometry* g : t->GetResults()) total += Length(g);
    EXPECT_NEAR(total, 12, 1e-9);
    // Chained: each curve touches the next.
    std::vector<KROGeometry*> chain = t->GetResults();
    EXPECT_TRUE(ChainCurves(chain, 1e-9));
    EXPECT_EQ(chain, t->GetResults());
  }
  int32_t type, subtype;
  for (int c : copies) EXPECT_EQ(lectyp(c, type, subtype), KROLegacyErrErased);
  for (int32_t c : curves) EXPECT_EQ(lectyp(c, type, subtype), 0);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(CompositeTest, OutOfOrderCurvesAreChained) {
  const KROMathPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
  const int32_t curves[3] = {Segment(model, a, b), Segment(model, c, d), Segment(model, b, c)};
  int32_t ccv = 0, err = 0;
  ASSERT_EQ(gcwccv(model, 3, curves, nullptr, ccv, err), 0);
  const std::vector<KROGeometry*> results = Translate(ccv);
  ASSERT_EQ(results.size(), 3u);
  // a-b, then b-c, then c-d.
  KROCurve* second = dynamic_cast<KROCurve*>(results[1]);
  KROCrvLimits limits;
  second->GetLimits(limits);
  EXPECT_LT(second->EvalPoint(limits.GetLowValue()).DistanceTo(b), 1e-9);
  // Curves that do not touch stay as gathered.
  std::vector<KROGeometry*> apart{results[0], results[2]};
  const std::vector<KROGeometry*> before = apart;
  EXPECT_FALSE(ChainCurves(apart, 1e-9));
  EXPECT_EQ(apart, before);
}

// Two composites made to contain each other in the store (the record check
// refuses that in a file; a model altered in memory may still hold it): the
// translation fails at its depth limit, without exhausting the stack.
TEST_F(CompositeTest, CompositesContainingEachOtherFailWithinTheDepthLimit) {
  const int32_t seg = Segment(model, KROMathPoint(0, 0, 0), KROMathPoint(3, 0, 0));
  int32_t a = 0, b = 0, err = 0;
  ASSERT_EQ(gcwccv(model, 1, &seg, nullptr, a, err), 0);
  ASSERT_EQ(gcwccv(model, 1, &seg, nullptr, b, err), 0);
  model->Store().elements[static_cast<size_t>(a) - 1].links[0] = b;
  model->Store().elements[static_cast<size_t>(b) - 1].links[0] = a;
  KROGeomZimToPyx front(model, factory);
  int element = a, orientation = 0;
  EXPECT_THROW(front.TransfertCurve(element, orientation), KROErrorThrow);
}
