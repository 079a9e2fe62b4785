// Curve arrangement: orientations of chains given in order, checks of given
// orientations, and chaining of unordered curves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurvesArrange.h"
#include "KROLine.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"

using namespace kro_fixtures;

namespace {

struct Segments {
  std::vector<KROCurve*> curves;
  void Add(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) { curves.push_back(f->CreateLine(a, b)); }
};

const KROMathPoint A(0, 0, 0), B(1, 0, 0), C(1, 1, 0), D(0, 2, 0), E(-3, 2, 0);

std::vector<int16_t> Orient(const Segments& s, KROArrangeMode mode, double tol = 0.01) {
  KROCurvesArrange arrange(static_cast<int32_t>(s.curves.size()), s.curves.data(), nullptr, tol, nullptr, mode);
  arrange.Run();
  std::vector<int16_t> o(s.curves.size(), 99);
  arrange.GetComputedOrientations(o.data());
  return o;
}

TEST(CurvesArrange, OrientationsWithinTheGap) {
  FactoryScope f;
  struct Case {
    const char* name;
    std::vector<std::pair<KROMathPoint, KROMathPoint>> segments;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"head to tail", {{A, B}, {B, C}, {C, D}}, {1, 1, 1}},
      {"first reversed", {{B, A}, {B, C}}, {-1, 1}},
      {"second reversed", {{A, B}, {C, B}}, {1, -1}},
      {"all reversed", {{B, A}, {C, B}, {D, C}}, {-1, -1, -1}},
      {"apart", {{A, B}, {C, D}}, {2, 2}},
      {"gap in the middle", {{A, B}, {B, C}, {D, E}}, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Segments s;
    for (const auto& seg : c.segments) s.Add(f, seg.first, seg.second);
    EXPECT_EQ(Orient(s, KROArrangeOrientWithinGap), c.expected);
  }
}

TEST(CurvesArrange, NearestEndsAndQueriesOfOtherModesDoNothing) {
  FactoryScope f;
  Segments s;
  s.Add(f, A, B);
  s.Add(f, C, D);  // apart: the nearest ends still decide
  KROCurvesArrange nearest(2, s.curves.data(), nullptr, 0.01, nullptr, KROArrangeOrientNearest);
  nearest.Run();
  int16_t untouched[2] = {7, 7};
  nearest.GetComputedOrientations(untouched);
  EXPECT_EQ(untouched[0], 7);
  KROCurve* curves[2] = {nullptr, nullptr};
  nearest.GetArrangedCurves(curves, untouched);
  EXPECT_EQ(curves[0], nullptr);

  KROCurvesArrange chain(2, s.curves.data(), nullptr, 0.01, nullptr, KROArrangeChain);
  chain.Run();
  chain.GetComputedOrientations(untouched);
  EXPECT_EQ(untouched[0], 7);
}

TEST(CurvesArrange, CheckOfGivenOrientations) {
  FactoryScope f;
  Segments s;
  s.Add(f, A, B);
  s.Add(f, B, C);
  s.Add(f, C, D);
  struct Case {
    const char* name;
    std::vector<int16_t> given;
    int16_t valid;
    bool message;
  };
  const Case cases[] = {{"agreeing", {1, 1, 1}, 1, false},
                        {"all reversed", {-1, -1, -1}, -1, false},
                        {"one wrong", {1, -1, 1}, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROCurvesArrange check(3, s.curves.data(), nullptr, 0.01, c.given.data(), KROArrangeCheckOrientation);
    EXPECT_EQ(check.IsOrientationValid(), 1);
    KROPLXOutput::std_err.BeginCapture();
    check.Run();
    EXPECT_EQ(KROPLXOutput::std_err.EndCapture().empty(), !c.message);
    EXPECT_EQ(check.IsOrientationValid(), c.valid);
  }
  // A curve whose orientation cannot be computed is reported by number.
  Segments apart;
  apart.Add(f, A, B);
  apart.Add(f, C, D);
  const int16_t given[2] = {1, 1};
  KROCurvesArrange check(2, apart.curves.data(), nullptr, 0.01, given, KROArrangeCheckOrientation);
  KROPLXOutput::std_err.BeginCapture();
  check.Run();
  const std::string err = KROPLXOutput::std_err.EndCapture();
  EXPECT_EQ(check.IsOrientationValid(), 0);
  EXPECT_NE(err.find("****** ERROR : KROCurvesArrangement ******"), std::string::npos);
  EXPECT_NE(err.find("****** La courbe 2 est mal orientee"), std::string::npos);
}

struct ChainCase {
  const char* name;
  std::vector<std::pair<KROMathPoint, KROMathPoint>> segments;
  std::vector<int> order;             // input index of each chain curve
  std::vector<int16_t> orientations;  // orientation of each chain curve
};

TEST(CurvesArrange, ChainsUnorderedCurves) {
  FactoryScope f;
  const KROMathPoint p0(0, 0, 0), p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0), p4(4, 0, 0);
  const KROMathPoint P(0, 0, 0), Q(1, 0, 0), R(3, 0, 0), S(4, 0, 0), T(0.5, 0.2, 0);
  const ChainCase cases[] = {
      // AB, CD, BC joined end to start: AB, BC, CD; cut at the closing gap DA.
      {"three segments", {{A, B}, {C, D}, {B, C}}, {0, 2, 1}, {1, 1, 1}},
      // PQ grows by RS at its tail (gap 2), then ST closes near P (gap
      // 0.54): the largest gap is inside, so the chain starts after it.
      {"roll at the largest gap", {{P, Q}, {R, S}, {S, T}}, {1, 2, 0}, {1, 1, 1}},
      // The chain grows from the middle curve to ends that run backwards:
      // it is turned round and every orientation changes sign.
      {"turned round", {{p1, p2}, {p4, p3}, {p2, p3}, {p1, p0}}, {1, 2, 0, 3}, {1, -1, -1, 1}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    Segments s;
    for (const auto& seg : c.segments) s.Add(f, seg.first, seg.second);
    const int n = static_cast<int>(s.curves.size());
    KROCurvesArrange arrange(n, s.curves.data(), nullptr, 0.01, nullptr, KROArrangeChain);
    arrange.Run();
    std::vector<KROCurve*> curves(static_cast<size_t>(n));
    std::vector<int16_t> o(static_cast<size_t>(n));
    arrange.GetArrangedCurves(curves.data(), o.data());
    std::vector<int> order;
    for (KROCurve* curve : curves)
      for (int i = 0; i < n; ++i)
        if (s.curves[static_cast<size_t>(i)] == curve) order.push_back(i);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(o, c.orientations);
  }
}

TEST(CurvesArrange, ChainIsHeadToTailWhateverTheShuffle) {
  FactoryScope f;
  const KROMathPoint p[6] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 3, 0}, {0, 4, 0}, {-2, 3, 0}};
  // Five segments p_i p_{i+1}, in a shuffled order, some reversed.
  const int order[5] = {3, 0, 4, 2, 1};
  const bool reversed[5] = {true, false, true, false, true};
  Segments s;
  for (int k = 0; k < 5; ++k) {
    const int i = order[k];
    if (reversed[k])
      s.Add(f, p[i + 1], p[i]);
    else
      s.Add(f, p[i], p[i + 1]);
  }
  KROCurvesArrange arrange(5, s.curves.data(), nullptr, 0.01, nullptr, KROArrangeChain);
  arrange.Run();
  KROCurve* curves[5];
  int16_t o[5];
  arrange.GetArrangedCurves(curves, o);
  // Consecutive curves meet: the exit of each is the entry of the next.
  for (int k = 0; k + 1 < 5; ++k) {
    const KROMathPoint exit = curves[k]->EvalPoint(o[k] == 1 ? curves[k]->GetEndParam() : curves[k]->GetStartParam());
    const KROMathPoint entry =
        curves[k + 1]->EvalPoint(o[k + 1] == 1 ? curves[k + 1]->GetStartParam() : curves[k + 1]->GetEndParam());
    EXPECT_LE(exit.DistanceTo(entry), 1e-12) << k;
  }
  // The open chain ends at p0 and p5 (the closing gap is the largest).
  const KROMathPoint first = curves[0]->EvalPoint(o[0] == 1 ? curves[0]->GetStartParam() : curves[0]->GetEndParam());
  EXPECT_TRUE(first.DistanceTo(p[0]) < 1e-12 || first.DistanceTo(p[5]) < 1e-12);
}

TEST(CurvesArrange, BadInputRaisesBadGeometry) {
  FactoryScope f;
  Segments s;
  s.Add(f, A, B);
  s.Add(f, B, C);
  KROCurve* withNull[2] = {s.curves[0], nullptr};
  KROCrvLimits empty[2];
  const int16_t bad[2] = {1, 0};
  const std::vector<std::function<void()>> calls = {
      [&] { KROCurvesArrange a(1, s.curves.data(), nullptr, 0.01, nullptr, KROArrangeOrientWithinGap); },
      [&] { KROCurvesArrange a(2, withNull, nullptr, 0.01, nullptr, KROArrangeOrientWithinGap); },
      [&] { KROCurvesArrange a(2, s.curves.data(), empty, 0.01, nullptr, KROArrangeOrientWithinGap); },
      [&] { KROCurvesArrange a(2, s.curves.data(), nullptr, 0.01, bad, KROArrangeCheckOrientation); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const CaughtError e = CatchError(calls[i]);
    EXPECT_EQ(e.className, "KROTopOpIntError");
    EXPECT_EQ(e.key, "TopOpIntBadGeometry");
    EXPECT_EQ(e.number, 16);
    EXPECT_EQ(e.catalog, "BrepOps");
  }
}

}  // namespace
