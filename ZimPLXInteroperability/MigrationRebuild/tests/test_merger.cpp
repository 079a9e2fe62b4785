// The edge merger on chains of p-lines of two planes meeting along a turned
// line: one chain whole, the other cut, running either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROError.h"
#include "KROInteropErrors.h"
#include "KROGeoFactory.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxMerger.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"

namespace {

constexpr double kResolution = 0.001;
constexpr double kClose = 1.0e-6;

class M2PyxMerger : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    // The common line through o along e1; first plane spanned by e1, e2,
    // second by e1, e3.
    first = factory->CreatePlane(o, e1, e2);
    second = factory->CreatePlane(o, e1, e3);
  }
  void TearDown() override { PLXCloseRootContainer(factory); }
  KROPCurve* On(KROPlane* plane, double x0, double x1) {
    return factory->CreatePLine(KROSurParam(x0, 0), KROSurParam(x1, 0), plane);
  }
  // Every curve of the edge curve lies on the common line between a and b,
  // sampled at 50 parameters.
  void ExpectStretch(KROEdgeCurve* curve, double a, double b) {
    EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(curve), b - a, kClose);
    KROEdgeCurveIterator it(curve);
    it.SetRepetitions(0);
    int held = 0;
    while (KROCurve* c = it.Next()) {
      ++held;
      KROCrvLimits l;
      c->GetLimits(l);
      for (int k = 0; k < 50; ++k) {
        const double t = l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * k / 49.0;
        const KROMathVector v = c->EvalPoint(t) - o;
        const double x = v * e1;
        EXPECT_LT((v - x * e1).Norm(), kResolution);
        EXPECT_GT(x, a - kResolution);
        EXPECT_LT(x, b + kResolution);
      }
    }
    EXPECT_GE(held, 2);
  }
  KROGeoFactory* factory = nullptr;
  const KROMathPoint o{1, -2, 3};
  const KROMathDirection e1{KROMathVector(1, 2, 2)};
  const KROMathDirection e2{KROMathVector(2, -1, 0)};
  const KROMathDirection e3{KROMathVector(e1 ^ e2)};
  KROPlane* first = nullptr;
  KROPlane* second = nullptr;
};

TEST_F(M2PyxMerger, WholeChainCutAtTheOthersJunction) {
  // A p-line over [0, 10] and two joined at 4: edge curves of 4 and 6.
  for (int sense : {1, -1}) {
    KROListPtrKROPCurve whole, cut;
    whole.Append(On(first, 0, 10));
    if (sense == 1) {
      cut.Append(On(second, 0, 4));
      cut.Append(On(second, 4, 10));
    } else {
      cut.Append(On(second, 10, 4));
      cut.Append(On(second, 4, 0));
    }
    KROListPtrKROPCurve* chains[2] = {&whole, &cut};
    const int orientations[2] = {1, sense};
    KROListPtrKROEdgeCurve curves;
    KRORawCollint orients;
    CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
    ASSERT_EQ(curves.Size(), 2) << sense;
    ASSERT_EQ(orients.Size(), 2);
    ExpectStretch(curves[1], 0, 4);
    ExpectStretch(curves[2], 4, 10);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(orients[k], 1);
    // The callers' lists keep their pcurves.
    EXPECT_EQ(whole.Size(), 1);
    EXPECT_EQ(cut.Size(), 2);
  }
}

TEST_F(M2PyxMerger, MatchingJunctionsAndSingleChains) {
  // Both chains joined at 4 (within 10 tol): paired as they are.
  KROListPtrKROPCurve a, b;
  a.Append(On(first, 0, 4));
  a.Append(On(first, 4, 10));
  b.Append(On(second, 0, 4.005));
  b.Append(On(second, 4.005, 10));
  KROListPtrKROPCurve* chains[2] = {&a, &b};
  const int orientations[2] = {1, 1};
  KROListPtrKROEdgeCurve curves;
  KRORawCollint orients;
  const int before = factory->GetNbObjects();
  CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
  ASSERT_EQ(curves.Size(), 2);
  EXPECT_EQ(orients[1], 1);
  EXPECT_EQ(orients[2], 1);
  // Only the two edge curves were added: no cut, no cutting point left.
  EXPECT_EQ(factory->GetNbObjects(), before + 2);
  // One chain: an edge curve per pcurve with its orientation; none: nothing.
  KROListPtrKROEdgeCurve single;
  KRORawCollint singleOrients;
  const int minus[1] = {-1};
  CreateMergedCurvesNYI(factory, kResolution, chains, minus, 1, single, singleOrients);
  ASSERT_EQ(single.Size(), 2);
  EXPECT_EQ(singleOrients[1], -1);
  EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(single[2]), 6, kClose);
  KROListPtrKROEdgeCurve none;
  KRORawCollint noOrients;
  CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 0, none, noOrients);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(M2PyxMerger, ShortUnmatchedPieceDroppedAndFoldedChainRefused) {
  // 3 against 4 pcurves: the extra one (5 thousandths long) goes.
  KROListPtrKROPCurve a, b;
  const std::vector<std::pair<double, double>> three = {{0, 4}, {4, 7}, {7, 10}};
  const std::vector<std::pair<double, double>> four = {{0, 4}, {4, 4.005}, {4.005, 7}, {7, 10}};
  for (const auto& r : three) a.Append(On(first, r.first, r.second));
  for (const auto& r : four) b.Append(On(second, r.first, r.second));
  KROListPtrKROPCurve* chains[2] = {&a, &b};
  const int orientations[2] = {1, 1};
  KROListPtrKROEdgeCurve curves;
  KRORawCollint orients;
  CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
  ASSERT_EQ(curves.Size(), 3);
  ExpectStretch(curves[1], 0, 4);
  EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(curves[3]), 3, kClose);
  // Out to 10 and back to 2 against a chain of length 10: ZEdge.
  KROListPtrKROPCurve folded, straight;
  folded.Append(On(first, 0, 10));
  folded.Append(On(first, 10, 2));
  straight.Append(On(second, 0, 10));
  KROListPtrKROPCurve* both[2] = {&folded, &straight};
  KROListPtrKROEdgeCurve none;
  KRORawCollint noOrients;
  unsigned raised = 0;
  KRO_TRY { CreateMergedCurvesNYI(factory, kResolution, both, orientations, 2, none, noOrients); }
  KRO_CATCH(KROInteropInputError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
  EXPECT_EQ(none.Size(), 0);
}

}  // namespace
