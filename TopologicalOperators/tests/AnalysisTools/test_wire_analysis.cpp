// Tangent continuity of wires with and without an offset law, their split
// into tangent-continuous wires, and the radius laws along edge chains
// (mapping laws against the arc length, radius points placed along the
// chain).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSplineLaw.h"
#include "KROVariableLaw.h"
#include "KROWire.h"
#include "KROWireAnalysis.h"
#include "KROWireOperator.h"

using kro_fixtures::FactoryScope;

namespace {

constexpr double kDeg = KROPI / 180.0;
constexpr double kLawTol = 1.0e-9;

// The curves chained in order, closed when asked.
KROWire* WireOf(KROGeoFactory* f, const std::vector<KROCurve*>& curves, bool closed = false) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  return static_cast<KROWire*>(op.GetResult()->GetDomain(1));
}

KROLine* Segment(KROGeoFactory* f, double x0, double y0, double x1, double y1) {
  return f->CreateLine(KROMathPoint(x0, y0, 0), KROMathPoint(x1, y1, 0));
}

// Two segments of lengths 10 and `second` meeting at (10, 0), the second
// turned by `angle` degrees.
KROWire* Kink(KROGeoFactory* f, double angle, double second = 10.0) {
  const double a = angle * kDeg;
  return WireOf(f, {Segment(f, 0, 0, 10, 0), Segment(f, 10, 0, 10 + second * std::cos(a), second * std::sin(a))});
}

KROLaw* SplineLaw(KROGeoFactory* f, const std::vector<double>& x, const std::vector<double>& y) {
  KROSplineLaw* spline = f->CreateSplineLaw(static_cast<int>(x.size()), x.data(), y.data());
  KROLaw* law = f->CreateLawFromSpline(spline);
  f->Remove(spline);
  return law;
}

// The teardrop: the circle of radius 5 about the origin and its two
// tangents from (0, -13), counter-clockwise, closed at that apex.
KROWire* Teardrop(KROGeoFactory* f) {
  const double half = std::acos(5.0 / 13.0);
  const double right = -KROPI / 2 + half, left = 3 * KROPI / 2 - half;
  const KROMathPoint apex(0, -13, 0);
  const KROMathPoint pr(5 * std::cos(right), 5 * std::sin(right), 0), pl(5 * std::cos(left), 5 * std::sin(left), 0);
  return WireOf(f, {f->CreateLine(apex, pr), f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, right, left),
                    f->CreateLine(pl, apex)},
                true);
}

int NbWires(KROBody* body) { return body->GetNbDomains(); }

TEST(WireAnalysis, KinksBetweenTwoSegments) {
  struct Row {
    double angle;
    double constant;  // 0: no law
    int g1;
  };
  // Half a degree of turn at most; with a distance D, D sin(a) below the
  // resolution 0.001.
  const Row rows[] = {{0.4, 0.0, 1}, {0.4, 10.0, 0}, {0.4, 0.05, 1}, {0.6, 0.0, 0},
                      {1.0, 0.0, 0}, {180.0, 0.0, 0}, {0.0, 10.0, 1}};
  for (const Row& row : rows) {
    FactoryScope f;
    KROWire* wire = Kink(f, row.angle);
    KROLaw* law = row.constant != 0.0 ? f.Get()->CreateConstantLaw(row.constant) : nullptr;
    KROWireAnalysis analysis(wire, law);
    EXPECT_EQ(analysis.IsG1(), row.g1) << row.angle << " " << row.constant;
    EXPECT_EQ(analysis.GetBreakIndex(), row.g1 ? 2 : 1);
    KROBody* split = analysis.SplitToG1Wires(f);
    EXPECT_EQ(NbWires(split), row.g1 ? 1 : 2) << row.angle;
    EXPECT_EQ(analysis.SplitToG1Wires(f), split);
    // The input keeps its edges.
    EXPECT_EQ(wire->GetNbCellUses(), 2);
  }
}

// The same kinks in an oblique plane through (1, 2, 3), one segment run
// against its curve: the tangents are read along the wire whatever the
// curves' directions.
TEST(WireAnalysis, ObliqueKinksWithReversedCurve) {
  const KROMathVector u = KROMathVector(1, 1, 1) * (1.0 / std::sqrt(3.0));
  const KROMathVector v = KROMathVector(1, -1, 0) * (1.0 / std::sqrt(2.0));
  const KROMathPoint o(1, 2, 3);
  const struct {
    double angle;
    int g1;
  } rows[] = {{0.4, 1}, {0.6, 0}, {179.0, 0}};
  for (const auto& row : rows) {
    FactoryScope f;
    const double a = row.angle * kDeg;
    const KROMathPoint p0 = o, p1 = o + u * 10.0, p2 = p1 + (u * std::cos(a) + v * std::sin(a)) * 10.0;
    // The second curve runs from p2 back to p1; the wire goes p0, p1, p2.
    KROCurve* curves[2] = {f.Get()->CreateLine(p0, p1), f.Get()->CreateLine(p2, p1)};
    KROCrvLimits limits[2];
    curves[0]->GetLimits(limits[0]);
    curves[1]->GetLimits(limits[1]);
    const int16_t orientations[2] = {1, -1};
    KROWireOperator op(f, 2, curves, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
    KROWireAnalysis analysis(static_cast<KROWire*>(op.GetResult()->GetDomain(1)), nullptr);
    EXPECT_EQ(analysis.IsG1(), row.g1) << row.angle;
  }
}

// A law that is not constant is read along the wire: the kink of 0.4
// degree lies a quarter of the way (segments 10 and 30), where the law is
// small in the first row and large in the second.
TEST(WireAnalysis, VariableLawReadAtTheVertex) {
  struct Row {
    std::vector<double> y;
    int g1;
  };
  const Row rows[] = {{{0.01, 0.01, 10.0}, 1}, {{10.0, 10.0, 0.01}, 0}};
  for (const Row& row : rows) {
    FactoryScope f;
    KROWire* wire = Kink(f, 0.4, 30.0);
    KROLaw* law = SplineLaw(f, {0.0, 0.25, 1.0}, row.y);
    KROWireAnalysis analysis(wire, law);
    EXPECT_EQ(analysis.IsG1(), row.g1);
  }
}

TEST(WireAnalysis, SplitsAtInnerBreaksOnly) {
  FactoryScope f;
  // The L: two wires of one edge.
  {
    KROWireAnalysis analysis(WireOf(f, {Segment(f, 0, 0, 10, 0), Segment(f, 10, 0, 10, 10)}), nullptr);
    EXPECT_EQ(analysis.IsG1(), 0);
    KROBody* split = analysis.SplitToG1Wires(f);
    ASSERT_EQ(NbWires(split), 2);
    EXPECT_EQ(static_cast<KRODomain*>(split->GetDomain(1))->GetNbCellUses(), 1);
    EXPECT_EQ(analysis.IsG1(), 1);
  }
  // The closed square: four wires.
  {
    KROWireAnalysis analysis(WireOf(f, {Segment(f, 0, 0, 10, 0), Segment(f, 10, 0, 10, 10), Segment(f, 10, 10, 0, 10),
                                        Segment(f, 0, 10, 0, 0)},
                                     true),
                             nullptr);
    EXPECT_EQ(analysis.IsG1(), 0);
    EXPECT_EQ(NbWires(analysis.SplitToG1Wires(f)), 4);
  }
  // A circle of two arcs: smooth at both vertices, the closing one too.
  {
    const KROMathAxis axis{KROMathPoint(0, 0, 0)};
    KROWire* circle =
        WireOf(f, {f.Get()->CreateCircle(axis, 10.0, 0.0, KROPI), f.Get()->CreateCircle(axis, 10.0, KROPI, 2 * KROPI)}, true);
    ASSERT_TRUE(circle->IsClosed());
    KROWireAnalysis analysis(circle, f.Get()->CreateConstantLaw(3.0));
    EXPECT_EQ(analysis.IsG1(), 1);
    EXPECT_EQ(NbWires(analysis.SplitToG1Wires(f)), 1);
  }
  // The teardrop: smooth inside, broken only where it closes. IsG1 sees
  // the closing vertex; the split keeps one closed wire.
  {
    KROWire* teardrop = Teardrop(f);
    ASSERT_TRUE(teardrop->IsClosed());
    KROWireAnalysis analysis(teardrop, nullptr);
    EXPECT_EQ(analysis.IsG1(), 0);
    EXPECT_EQ(analysis.GetBreakIndex(), 3);
    KROBody* split = analysis.SplitToG1Wires(f);
    ASSERT_EQ(NbWires(split), 1);
    EXPECT_EQ(static_cast<KRODomain*>(split->GetDomain(1))->GetNbCellUses(), 3);
    EXPECT_TRUE(static_cast<KRODomain*>(split->GetDomain(1))->IsClosed());
  }
}

TEST(WireAnalysis, RemovingTheSplitKeepsTheInput) {
  FactoryScope f;
  KROWire* wire = WireOf(f, {Segment(f, 0, 0, 10, 0), Segment(f, 10, 0, 10, 10)});
  const int before = f.Get()->GetNbObjects();
  {
    auto analysis = std::make_unique<KROWireAnalysis>(wire, f.Get()->CreateLinearLaw());
    KROBody* split = analysis->SplitToG1Wires(f);
    analysis.reset();
    f.Get()->Remove(split);
  }
  // The linear law stays (the caller's); the parallel law's laws are gone.
  EXPECT_EQ(f.Get()->GetNbObjects(), before + 1);
  EXPECT_EQ(wire->GetNbCellUses(), 2);
  EXPECT_TRUE(f.Get()->IsValidObject(wire->GetCell(1)));
}

// A segment of 10 then a quarter circle of radius 10 (length 5 pi): each
// edge's mapping law gives the abscissa over the whole length, exact on
// curves of constant speed.
TEST(VariableParallelLaw, MappingLawsFollowTheArcLength) {
  FactoryScope f;
  KROWire* wire = WireOf(
      f, {Segment(f, 0, 0, 10, 0), f.Get()->CreateCircle(KROMathAxis(KROMathPoint(10, 10, 0)), 10.0, -KROPI / 2, 0.0)});
  ASSERT_EQ(wire->GetNbCellUses(), 2);
  KROListPtrKROEdge edges;
  long orientations[2];
  for (int i = 1; i <= 2; ++i) {
    int16_t o = 1;
    edges.Append(static_cast<KROEdge*>(wire->GetCell(i, &o)));
    orientations[i - 1] = o;
  }
  const double whole = 10.0 + 5.0 * KROPI;
  const long indices[3] = {0, 1, 1};
  const double ratios[3] = {0.0, 0.5, 1.0};
  const double radii[3] = {1.0, 2.0, 3.0};
  const long flags[3] = {0, 0, 0};
  const double directions[3] = {0, 0, 0};
  KROVariableParallelLaw law(f, 2, edges, orientations, 0, 3, indices, ratios, radii, flags, directions);
  const double expected[3] = {0.0, 10.0 / whole, 1.0};
  for (int i = 0; i < 2; ++i) {
    KROEdge* edge = edges[i + 1];
    KROCrvParam u0, u1;
    edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
    if (orientations[i] < 1) std::swap(u0, u1);
    KROLaw* mapping = law.GetOneMappingLaw(i);
    ASSERT_NE(mapping, nullptr);
    EXPECT_NEAR(mapping->Evaluate(u0.GetParam()), expected[i], kLawTol);
    EXPECT_NEAR(mapping->Evaluate(u1.GetParam()), expected[i + 1], kLawTol);
    EXPECT_NEAR(mapping->Evaluate(0.5 * (u0.GetParam() + u1.GetParam())), 0.5 * (expected[i] + expected[i + 1]),
                kLawTol);
  }
  EXPECT_EQ(law.GetOneMappingLaw(2), nullptr);
  // The radius points at 0, halfway along the arc and at the end.
  KROLaw* radius = law.GetRadiusLaw();
  EXPECT_NEAR(radius->Evaluate(0.0), 1.0, kLawTol);
  EXPECT_NEAR(radius->Evaluate((10.0 + 2.5 * KROPI) / whole), 2.0, kLawTol);
  EXPECT_NEAR(radius->Evaluate(1.0), 3.0, kLawTol);
}

// Radius points on edges run against the chain, twice at one position,
// alone on an open chain and alone on a closed one.
TEST(VariableParallelLaw, RadiusPointsAlongTheChain) {
  FactoryScope f;
  // Two segments of 10, the second run against the chain.
  KROWire* wire = WireOf(f, {Segment(f, 0, 0, 10, 0), Segment(f, 10, 0, 20, 0)});
  KROListPtrKROEdge edges;
  edges.Append(static_cast<KROEdge*>(wire->GetCell(1)));
  edges.Append(static_cast<KROEdge*>(wire->GetCell(2)));
  const long forward[2] = {1, 1};
  const long flags[3] = {0, 0, 0};
  const double directions[3] = {0, 0, 0};
  {
    // Ratio 0.25 on an edge taken against the chain lies at three quarters
    // of it; a second point at the chain's start is dropped.
    const long against[2] = {1, -1};
    const long indices[3] = {0, 1, 0};
    const double ratios[3] = {0.0, 0.25, 0.0};
    const double radii[3] = {1.0, 4.0, 9.0};
    KROVariableParallelLaw law(f, 2, edges, against, 0, 3, indices, ratios, radii, flags, directions);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(0.0), 1.0, kLawTol);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(0.875), 4.0, kLawTol);
    double low = 0, high = 0;
    law.GetRadiusLaw()->GetDomain(low, high);
    EXPECT_NEAR(high, 0.875, kLawTol);
  }
  {
    // One point on an open chain: constant over [0, 1].
    const long indices[1] = {1};
    const double ratios[1] = {0.5};
    const double radii[1] = {2.5};
    KROVariableParallelLaw law(f, 2, edges, forward, 0, 1, indices, ratios, radii, flags, directions);
    double low = 0, high = 0;
    law.GetRadiusLaw()->GetDomain(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(0.3), 2.5, kLawTol);
  }
  {
    // A direction given at a point reaches the spline only with its flag.
    const long indices[2] = {0, 1};
    const double ratios[2] = {0.0, 1.0};
    const double radii[2] = {1.0, 1.0};
    const long withFlag[2] = {1, 0};
    const double slopes[2] = {2.0, 0.0};
    KROVariableParallelLaw law(f, 2, edges, forward, 0, 2, indices, ratios, radii, withFlag, slopes);
    double slope = 0.0;
    law.GetRadiusLaw()->Evaluate(0.0, &slope);
    EXPECT_NEAR(slope, 2.0, kLawTol);
    KROVariableParallelLaw flat(f, 2, edges, forward, 0, 2, indices, ratios, radii, flags, slopes);
    flat.GetRadiusLaw()->Evaluate(0.0, &slope);
    EXPECT_NEAR(slope, 0.0, kLawTol);
  }
}

TEST(VariableParallelLaw, ClosedChainRepeatsItsFirstPoint) {
  FactoryScope f;
  const KROMathAxis axis{KROMathPoint(0, 0, 0)};
  KROWire* circle =
      WireOf(f, {f.Get()->CreateCircle(axis, 10.0, 0.0, KROPI), f.Get()->CreateCircle(axis, 10.0, KROPI, 2 * KROPI)}, true);
  KROListPtrKROEdge edges;
  long orientations[2];
  for (int i = 1; i <= 2; ++i) {
    int16_t o = 1;
    edges.Append(static_cast<KROEdge*>(circle->GetCell(i, &o)));
    orientations[i - 1] = o;
  }
  const long indices[2] = {0, 1};
  const double ratios[2] = {0.5, 0.0};
  const double radii[2] = {2.0, 3.0};
  const long flags[2] = {0, 0};
  const double directions[2] = {0, 0};
  const int before = f.Get()->GetNbObjects();
  {
    KROVariableParallelLaw law(f, 2, edges, orientations, 1, 2, indices, ratios, radii, flags, directions);
    double low = 0, high = 0;
    law.GetRadiusLaw()->GetDomain(low, high);
    EXPECT_NEAR(low, 0.25, kLawTol);
    EXPECT_NEAR(high, 1.25, kLawTol);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(1.25), 2.0, kLawTol);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(0.5), 3.0, kLawTol);
  }
  // The laws go with the law object.
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

}  // namespace
