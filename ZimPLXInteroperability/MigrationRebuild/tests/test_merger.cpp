// The edge merger on chains of p-lines of two planes meeting along a turned
// line: one chain whole, the other cut, running either way; pcurves a few
// resolutions apart merged within their gap; the pieces of one pcurve
// joined where they meet on one surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROError.h"
#include "KROInteropErrors.h"
#include "KROGeoFactory.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxMerger.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"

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
    KROPCurve* const kept = whole[1];
    const int before = factory->GetNbObjects();
    CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
    // Two edge curves and the two parts of the pcurve cut, which they hold:
    // no cutting point, no copy left over.
    EXPECT_EQ(factory->GetNbObjects(), before + 4) << sense;
    ASSERT_EQ(curves.Size(), 2) << sense;
    ASSERT_EQ(orients.Size(), 2);
    ExpectStretch(curves[1], 0, 4);
    ExpectStretch(curves[2], 4, 10);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(orients[k], 1);
    // The callers' lists keep their pcurves, and the pcurve cut keeps its
    // limits: the caller (the translation, which hands the same pieces to
    // a later reader) sees it whole, the cut runs on copies.
    EXPECT_EQ(whole.Size(), 1);
    EXPECT_EQ(cut.Size(), 2);
    ASSERT_EQ(whole[1], kept);
    KROCrvLimits limits;
    kept->GetLimits(limits);
    const KROMathPoint a = kept->EvalPoint(limits.GetLowValue()), b = kept->EvalPoint(limits.GetHighValue());
    EXPECT_NEAR(((a - o) * e1), 0, kClose) << sense;
    EXPECT_NEAR(((b - o) * e1), 10, kClose) << sense;
    // Neither edge curve holds it.
    for (int k = 1; k <= 2; ++k) {
      KROEdgeCurveIterator it(curves[k]);
      it.SetRepetitions(0);
      while (KROCurve* c = it.Next()) EXPECT_NE(c, static_cast<KROCurve*>(kept)) << sense;
    }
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

// Two pcurves of one edge whose middles lie five resolutions apart (each
// face's pcurve fitted on its own): no error and no edge curve of two
// curves over their ends, but one merged edge curve holding both, whose
// tolerance covers the gap within a factor of two.
TEST_F(M2PyxMerger, PCurvesAFewResolutionsApartMergedWithinTheirGap) {
  const double bow = 5 * kResolution;
  for (const int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "along" : "against");
    KROListPtr<KROPCurve> a, b;
    a.Append(On(first, 0, 10));
    // A parabola from (0, 0) to (10, 0) of the second plane, 2 bow off the
    // common line at its middle pole (bow at its middle).
    std::vector<KROMathPoint2D> poles = {{0, 0}, {5, 2 * bow}, {10, 0}};
    if (sense < 0) std::reverse(poles.begin(), poles.end());
    b.Append(factory->CreatePNurbs(second, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), poles));
    KROListPtr<KROPCurve>* chains[2] = {&a, &b};
    const int orientations[2] = {1, sense};
    KROListPtr<KROEdgeCurve> curves;
    KRORawCollint orients;
    CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
    ASSERT_EQ(curves.Size(), 1);
    KROEdgeCurve* ec = curves[1];
    EXPECT_TRUE(ec->IsATypeOf(KROTypeEdgeCurveMerged));
    EXPECT_EQ(ec->GetOrientation(a[1]) * ec->GetOrientation(b[1]), sense);
    EXPECT_GE(ec->GetTolerance(), bow * (1 - 1e-6));
    EXPECT_LE(ec->GetTolerance(), 2 * bow);
  }
}

// KROM2PyxJoinPieces on a table of chains: pieces meeting on one surface
// become one pcurve running through each piece in turn (each piece's own
// parameter span kept, shifted to follow the one before); pieces on two
// surfaces, apart by more than the resolution, across a seam or of a kind
// without a B-spline form stay as they are.
TEST_F(M2PyxMerger, PiecesJoinedWhereTheyMeetOnOneSurface) {
  constexpr double kPi = 3.14159265358979323846;
  const KROMathAxis axis(o, e1, e2, e3);
  KROCylinder* cylinder = factory->CreateCylinder(axis, 2, 0, 5, 0, 2 * kPi);
  KROSurLimits box;
  cylinder->GetLimits(box);
  const double u0 = box.GetUMin(), u1 = box.GetUMax(), um = (u0 + u1) / 2, v1 = box.GetVMax();
  KROPlane* other = factory->CreatePlane(o, e1, e2);
  const auto line = [&](KROSurface* s, double a, double b, double c, double d) -> KROPCurve* {
    return factory->CreatePLine(KROSurParam(a, b), KROSurParam(c, d), s);
  };
  // A rational quadratic quarter circle of radius 2 about (2, 2) of the
  // first plane from (0, 2) to (2, 0), over [3, 4].
  const std::vector<double> w = {1, std::sqrt(0.5), 1};
  KROPCurve* arc =
      factory->CreatePNurbs(first, KROKnotVector(2, 0, {3.0, 4.0}, {3, 3}), {{0, 2}, {0, 0}, {2, 0}}, &w);
  struct Row {
    const char* name;
    std::vector<KROPCurve*> pieces;
    int joins;
  };
  const Row rows[] = {
      {"three lines on a plane", {line(first, 0, 0, 4, 1), line(first, 4, 1, 6, 0), line(first, 6, 0, 9, 3)}, 2},
      {"a rational arc and a line", {arc, line(first, 2, 0, 7, 0)}, 1},
      {"a line along the cylinder's bottom and up a generatrix",
       {line(cylinder, u0, 0, um, 0), line(cylinder, um, 0, um, v1)},
       1},
      {"two surfaces", {line(first, 0, 0, 4, 0), line(other, 4, 0, 9, 0)}, 0},
      {"a gap of two resolutions", {line(first, 0, 0, 4, 0), line(first, 4 + 2 * kResolution, 0, 9, 0)}, 0},
      {"across the seam", {line(cylinder, um, 0, u1, 0), line(cylinder, u0, 0, um, 0)}, 0},
      {"a circle pcurve",
       {line(first, 0, 0, 3, 0), factory->CreatePCircle(1, KROSurParam(3, 1), -kPi / 2, 0, first)},
       0},
      {"a run and a piece on another surface",
       {line(first, 0, 0, 4, 0), line(first, 4, 0, 6, 0), line(other, 6, 0, 9, 0)}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KROListPtr<KROPCurve> chain;
    for (KROPCurve* p : r.pieces) chain.Append(p);
    EXPECT_EQ(KROM2PyxJoinPieces(factory, chain), r.joins);
    ASSERT_EQ(chain.Size(), static_cast<int>(r.pieces.size()) - r.joins);
    if (r.joins == 0) {
      for (size_t k = 0; k < r.pieces.size(); ++k) EXPECT_EQ(chain[static_cast<int>(k) + 1], r.pieces[k]);
      continue;
    }
    // Each joined pcurve runs through the pieces it replaced in turn.
    size_t next = 0;
    for (int at = 1; at <= chain.Size(); ++at) {
      KROPCurve* joined = chain[at];
      if (next < r.pieces.size() && joined == r.pieces[next]) {
        ++next;
        continue;
      }
      double s0 = joined->GetStartParam().GetParam();
      const double end = joined->GetEndParam().GetParam();
      while (next < r.pieces.size() && s0 < end - 1e-9) {
        KROPCurve* p = r.pieces[next++];
        ASSERT_EQ(p->GetSurface(), joined->GetSurface());
        const double t0 = p->GetStartParam().GetParam(), t1 = p->GetEndParam().GetParam();
        for (int k = 0; k <= 20; ++k) {
          const double t = t0 + (t1 - t0) * k / 20.0;
          const KROSurParam x = p->EvalSurParam(t), y = joined->EvalSurParam(s0 + (t - t0));
          EXPECT_NEAR(x.GetU(), y.GetU(), 1e-9) << next << " " << k;
          EXPECT_NEAR(x.GetV(), y.GetV(), 1e-9) << next << " " << k;
        }
        s0 += t1 - t0;
      }
      EXPECT_NEAR(s0, end, 1e-9);
    }
    EXPECT_EQ(next, r.pieces.size());
  }
}

}  // namespace
