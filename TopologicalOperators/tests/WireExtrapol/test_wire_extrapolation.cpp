// Wire bodies lengthened at marked free ends, against closed forms: a
// segment, a quarter circle and a cubic spline extended, ends marked on
// both sides of one edge, branching and closed wires chained again, the
// marks' lifetime and the refusals.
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
#include "KROEdgeCurve.h"
#include "KROExtrapolationSpecAttr.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROObjectHasRepAttr.h"
#include "KRONurbsCurve.h"
#include "KROPLXAttribute.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireExtrapolationOp.h"
#include "KROWireExtrapolationOpImpl.h"
#include "KROWireOperator.h"

using kro_fixtures::CaughtError;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

constexpr double kPointTol = 0.001;

// The curves chained in order into a wire body (closed when asked).
KROBody* WireBody(KROGeoFactory* f, const std::vector<KROCurve*>& curves, bool closed = false) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  return op.GetResult();
}

KROWire* FirstWire(KROBody* body) { return static_cast<KROWire*>(body->GetDomain(1)); }

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The wire's ends (start, end) and length.
struct WireShape {
  KROMathPoint start, end;
  double length = 0.0;
  int edges = 0;
};

WireShape ShapeOf(KROWire* wire) {
  WireShape s;
  s.edges = wire->GetNbCellUses();
  for (int i = 1; i <= s.edges; ++i) {
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i));
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    s.length += std::fabs(KROMassProperties1D(edge->GetCurve()).GetLengthFromParams(a, b));
  }
  s.start = PointOf(wire->GetVertex(1));
  s.end = PointOf(wire->GetVertex(wire->IsClosed() ? 1 : s.edges + 1));
  return s;
}

void ExpectPoint(const KROMathPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.GetX(), x, kPointTol);
  EXPECT_NEAR(p.GetY(), y, kPointTol);
  EXPECT_NEAR(p.GetZ(), z, kPointTol);
}

// Runs the operator with the marks; answers the result.
KROBody* Extend(KROBody* body, const std::vector<std::pair<KROVertex*, double>>& marks, KROPLXJournalList* journal) {
  std::unique_ptr<KROWireExtrapolationOp> op(CreateWireExtrapolationOp(body, journal));
  for (const auto& m : marks) op->SetExtrapolation(m.first, m.second);
  op->Run();
  return op->GetResult();
}

TEST(WireExtrapolation, SegmentAtOneEndAndAtBoth) {
  FactoryScope f;
  KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0))});
  KROWire* wire = FirstWire(body);
  KROVertex* start = wire->GetVertex(1);
  KROVertex* end = wire->GetVertex(2);
  auto* input = static_cast<KROEdge*>(wire->GetCell(1));
  {
    KROPLXJournalList journal;
    KROBody* result = Extend(body, {{end, 3.0}}, &journal);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const WireShape s = ShapeOf(FirstWire(result));
    EXPECT_EQ(s.edges, 1);
    ExpectPoint(s.start, 0, 0, 0);
    ExpectPoint(s.end, 13, 0, 0);
    EXPECT_NEAR(s.length, 13.0, 13.0 * 1e-6);
    // The new edge is a modification of the input edge; the input body
    // copied into the result.
    auto* edge = static_cast<KROEdge*>(FirstWire(result)->GetCell(1));
    KROListPtrKROGeometry firsts = journal.FindFirsts(edge);
    ASSERT_EQ(firsts.Size(), 1);
    EXPECT_EQ(firsts[1], input);
    KROTopCheckJournal(&journal, result, body, 1).Check();
    // No mark is left on the input, which keeps its edge.
    EXPECT_EQ(KROGetAttributeObject(end, &KROExtrapolationSpecAttr::_UAID), nullptr);
    ExpectPoint(PointOf(end), 10, 0, 0);
  }
  {
    KROBody* result = Extend(body, {{start, 2.0}, {end, 3.0}}, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const WireShape s = ShapeOf(FirstWire(result));
    EXPECT_EQ(s.edges, 1);
    ExpectPoint(s.start, -2, 0, 0);
    ExpectPoint(s.end, 13, 0, 0);
    EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOn);
  }
  // The operators are gone: no link to a representation is left on the
  // input's objects.
  EXPECT_EQ(KROGetAttributeObject(input->GetCurve(), &KROObjectHasRepAttr::_UAID), nullptr);
  EXPECT_EQ(KROGetAttributeObject(end, &KROObjectHasRepAttr::_UAID), nullptr);
  EXPECT_EQ(KROGetAttributeObject(end->GetPoint(), &KROObjectHasRepAttr::_UAID), nullptr);
}

// The quarter circle from (10, 0) to (0, 10) by 5: the plane x = -5
// through P + 5 T meets the circle at (-5, 8.6602540): an arc of 120
// degrees.
TEST(WireExtrapolation, QuarterCircleMeetsThePlane) {
  FactoryScope f;
  KROBody* body = WireBody(f, {f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0)), 10.0, 0.0, KROPI / 2)});
  KROWire* wire = FirstWire(body);
  KROBody* result = Extend(body, {{wire->GetVertex(wire->GetNbCellUses() + 1), 5.0}}, nullptr);
  const WireShape s = ShapeOf(FirstWire(result));
  ExpectPoint(s.end, -5, 8.6602540, 0);
  EXPECT_NEAR(s.length, 20.0 * KROPI / 3.0, 20.943951 * 1e-6);
}

// The segment and the quarter circle in a frame turned about (1, 2, 3),
// both ends of each marked: the segment lengthened along its own line, the
// circle carried on round itself to the planes through P + L T.
TEST(WireExtrapolation, TurnedSegmentAtBothEnds) {
  FactoryScope f;
  const KROMathPoint o(1, 2, 3);
  {
    const KROMathVector along = KROMathVector(1, 2, 2) * (1.0 / 3.0);
    KROBody* body = WireBody(f, {f.Get()->CreateLine(o, o + 9.0 * along)});
    KROWire* wire = FirstWire(body);
    KROBody* result = Extend(body, {{wire->GetVertex(1), 2.0}, {wire->GetVertex(2), 3.0}}, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const WireShape s = ShapeOf(FirstWire(result));
    EXPECT_EQ(s.edges, 1);
    const KROMathPoint a = o - 2.0 * along, b = o + 12.0 * along;
    ExpectPoint(s.start, a.GetX(), a.GetY(), a.GetZ());
    ExpectPoint(s.end, b.GetX(), b.GetY(), b.GetZ());
    EXPECT_NEAR(s.length, 14.0, 14.0 * 1e-6);
  }
}

TEST(WireExtrapolation, TurnedArcAtBothEnds) {
  FactoryScope f;
  const KROMathPoint o(1, 2, 3);
  const KROMathVector u = KROMathVector(1, -1, 0).Normalized(), v = KROMathVector(1, 1, -2).Normalized(),
                      n = KROMathVector(1, 1, 1).Normalized();
  {
    // From angle 0 to pi/2 of the circle r = 10 about o in (u, v); each end
    // by 5: the planes meet the circle 30 degrees beyond either end.
    KROBody* body = WireBody(f, {f.Get()->CreateCircle(KROMathAxis(o, u, v, n), 10.0, 0.0, KROPI / 2)});
    KROWire* wire = FirstWire(body);
    KROBody* result = Extend(body, {{wire->GetVertex(1), 5.0}, {wire->GetVertex(2), 5.0}}, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const WireShape s = ShapeOf(FirstWire(result));
    EXPECT_EQ(s.edges, 1);
    auto onCircle = [&](double angle) { return o + 10.0 * std::cos(angle) * u + 10.0 * std::sin(angle) * v; };
    const KROMathPoint a = onCircle(-KROPI / 6), b = onCircle(KROPI / 2 + KROPI / 6);
    ExpectPoint(s.start, a.GetX(), a.GetY(), a.GetZ());
    ExpectPoint(s.end, b.GetX(), b.GetY(), b.GetZ());
    EXPECT_NEAR(s.length, 10.0 * 5.0 * KROPI / 6.0, 1e-5);
    auto* edge = static_cast<KROEdge*>(FirstWire(result)->GetCell(1));
    KROCrvParam p0, p1;
    edge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
    for (int k = 0; k <= 16; ++k) {
      const KROMathPoint p = edge->GetCurve()->EvalPoint(p0.GetParam() + (p1.GetParam() - p0.GetParam()) * k / 16.0);
      EXPECT_NEAR(p.DistanceTo(o), 10.0, kPointTol);
      EXPECT_NEAR((p - o) * n, 0.0, kPointTol);
    }
  }
}

// A closed wire keeps no free end: marked nowhere, its one closed wire
// comes back whatever its shape (here a circle of two arcs).
TEST(WireExtrapolation, ClosedCircleComesBackClosed) {
  FactoryScope f;
  const KROMathAxis axis(KROMathPoint(1, 2, 3));
  KROBody* body = WireBody(
      f, {f.Get()->CreateCircle(axis, 4.0, 0.0, KROPI), f.Get()->CreateCircle(axis, 4.0, KROPI, KRO2PI)}, true);
  ASSERT_TRUE(FirstWire(body)->IsClosed());
  KROPLXJournalList journal;
  KROBody* result = Extend(body, {}, &journal);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_TRUE(FirstWire(result)->IsClosed());
  const WireShape s = ShapeOf(FirstWire(result));
  EXPECT_EQ(s.edges, 2);
  EXPECT_NEAR(s.length, 8.0 * KROPI, 8.0 * KROPI * 1e-6);
  KROTopCheckJournal(&journal, result, body, 1).Check();
}

// A cubic spline carried on past its end: the new end on the plane through
// P + 4 T normal to T; the input's points do not move.
TEST(WireExtrapolation, SplineCarriedOnToThePlane) {
  FactoryScope f;
  const KROKnotVector knots(3, 0, {0.0, 1.0}, {4, 4});
  KRONurbsCurve* spline = f.Get()->CreateNurbsCurve(
      knots, {KROMathPoint(0, 0, 0), KROMathPoint(3, 2, 0), KROMathPoint(6, -1, 1), KROMathPoint(9, 1, 0)});
  KROBody* body = WireBody(f, {spline});
  KROWire* wire = FirstWire(body);
  KROVertex* end = wire->GetVertex(2);
  const KROMathPoint p = PointOf(end);
  KROMathPoint at;
  KROMathVector d;
  spline->Evaluate(1.0, &at, &d);
  const KROMathVector t = d * (1.0 / d.Norm());
  KROBody* result = Extend(body, {{end, 4.0}}, nullptr);
  const WireShape s = ShapeOf(FirstWire(result));
  EXPECT_NEAR((s.end - (p + t * 4.0)) * t, 0.0, kPointTol);
  EXPECT_GT((s.end - p) * t, 4.0 - kPointTol);
  ExpectPoint(s.start, 0, 0, 0);
  ExpectPoint(PointOf(end), p.GetX(), p.GetY(), p.GetZ());
}

// A wire of two edges marked at its end: the extended edge and the kept
// edge chained into one wire; a vertex of three edges ends three wires; a
// closed wire unmarked comes back closed.
TEST(WireExtrapolation, WiresChainedAgain) {
  FactoryScope f;
  {
    KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                                 f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0))});
    KROWire* wire = FirstWire(body);
    KROBody* result = Extend(body, {{wire->GetVertex(3), 1.0}}, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    const WireShape s = ShapeOf(FirstWire(result));
    EXPECT_EQ(s.edges, 2);
    EXPECT_NEAR(s.length, 21.0, 21.0 * 1e-6);
    // The wire runs one way: from (0, 0) to (10, 11), or back.
    const bool forward = std::fabs(s.start.GetX()) < kPointTol;
    ExpectPoint(forward ? s.end : s.start, 10, 11, 0);
  }
  {
    // Three segments from the origin in one body, each in a wire of its own
    // sharing the vertex at the origin.
    KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                                 f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(20, 0, 0))});
    KROWire* wire = FirstWire(body);
    KROVertex* middle = wire->GetVertex(2);
    KROEdge* branch = body->CreateEdge();
    KROEdgeCurve* curve = f.Get()->CreateEdgeCurve(f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)));
    KROCrvLimits lim;
    curve->GetLimits(lim);
    branch->SetCurve(curve, 1);
    KROPointOnEdgeCurve* a = f.Get()->CreatePointOnEdgeCurve(curve, lim.GetLow(), curve);
    KROPointOnEdgeCurve* b = f.Get()->CreatePointOnEdgeCurve(curve, lim.GetHigh(), curve);
    static_cast<KROMacroPoint*>(middle->GetPoint())->AddPoint(a);
    KROVertex* tip = body->CreateVertex();
    tip->SetPoint(f.Get()->CreateMacroPoint(b));
    branch->AddBoundingCell(middle, 1, nullptr, a);
    branch->AddBoundingCell(tip, -1, nullptr, b);
    KROWire* second = body->CreateWire();
    body->AddDomain(second);
    second->AddCell(branch, 1);
    second->Done();
    KROBody* result = Extend(body, {{tip, 1.0}}, nullptr);
    EXPECT_EQ(result->GetNbDomains(), 3);
  }
  {
    KROBody* body = WireBody(f,
                             {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                              f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)),
                              f.Get()->CreateLine(KROMathPoint(10, 10, 0), KROMathPoint(0, 0, 0))},
                             true);
    ASSERT_TRUE(FirstWire(body)->IsClosed());
    KROBody* result = Extend(body, {}, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(FirstWire(result)->GetNbCellUses(), 3);
    EXPECT_TRUE(FirstWire(result)->IsClosed());
  }
}

TEST(WireExtrapolation, MarkedInnerVertexIsRefused) {
  FactoryScope f;
  KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                               f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0))});
  KROVertex* inner = FirstWire(body)->GetVertex(2);
  const int before = f.Get()->GetNbObjects();
  std::unique_ptr<KROWireExtrapolationOp> op(CreateWireExtrapolationOp(body, nullptr));
  op->SetExtrapolation(inner, 2.0);
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError([&] { op->Run(); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 1121"), std::string::npos);
  // The mark stays; nothing was made.
  EXPECT_NE(KROGetAttributeObject(inner, &KROExtrapolationSpecAttr::_UAID), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  op.reset();
}

// A spline whose last two poles coincide has no tangent at its end.
TEST(WireExtrapolation, EndWithoutTangentIsRefused) {
  FactoryScope f;
  const KROKnotVector knots(3, 0, {0.0, 1.0}, {4, 4});
  KROBody* body = WireBody(f, {f.Get()->CreateNurbsCurve(knots, {KROMathPoint(0, 0, 0), KROMathPoint(3, 2, 0),
                                                                 KROMathPoint(6, 0, 0), KROMathPoint(6, 0, 0)})});
  KROVertex* end = FirstWire(body)->GetVertex(2);
  const int before = f.Get()->GetNbObjects();
  std::unique_ptr<KROWireExtrapolationOp> op(CreateWireExtrapolationOp(body, nullptr));
  op->SetExtrapolation(end, 1.0);
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError([&] { op->Run(); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 1105"), std::string::npos);
  EXPECT_NE(KROGetAttributeObject(end, &KROExtrapolationSpecAttr::_UAID), nullptr);
  op.reset();
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// A copy of the operator would share its run context: the copy raises
// (failure point 1101), and the operator copied still runs and extends.
TEST(WireExtrapolation, CopyIsRefused) {
  FactoryScope f;
  KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0))});
  KROVertex* end = FirstWire(body)->GetVertex(2);
  KROWireExtrapolationOpImpl op(body, nullptr);
  op.SetExtrapolation(end, 3.0);
  const int before = f.Get()->GetNbObjects();
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROWireExtrapolationOpImpl copy(op); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 1101"), std::string::npos);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_NE(KROGetAttributeObject(end, &KROExtrapolationSpecAttr::_UAID), nullptr);
  op.Run();
  KROBody* result = op.GetResult();
  ASSERT_NE(result, nullptr);
  const WireShape s = ShapeOf(FirstWire(result));
  ExpectPoint(s.start, 0, 0, 0);
  ExpectPoint(s.end, 13, 0, 0);
}

// Freeze mode off: the result is completed, not frozen.
TEST(WireExtrapolation, FreezeModeOff) {
  FactoryScope f;
  KROBody* body = WireBody(f, {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0))});
  std::unique_ptr<KROWireExtrapolationOp> op(CreateWireExtrapolationOp(body, nullptr));
  EXPECT_EQ(op->GetFreezeMode(), 1);
  op->SetFreezeMode(0);
  op->SetExtrapolation(FirstWire(body)->GetVertex(1), 1.0);
  op->Run();
  KROBody* result = op->GetResult();
  EXPECT_EQ(op->GetResult(), result);
  EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOff);
  EXPECT_TRUE(result->IsCompleted());
  ExpectPoint(ShapeOf(FirstWire(result)).start, -1, 0, 0);
}

TEST(WireExtrapolation, AttributesAreLoaded) {
  EXPECT_STREQ(KROExtrapolationSpecAttr::_UAID.GetDomainName(), "KROExtrapolationSpecAttrSchmurz");
  EXPECT_EQ(KROExtrapolationSpecAttr::_UAID.GetParent(), &KROPLXAttribute::_UAID);
  ASSERT_NE(KROExtrapolationSpecAttr::KROExtrapolationSpecAttrDef, nullptr);
  EXPECT_EQ(KROPLXAttributeDef::Find("KROExtrapolationSpecAttr"), KROExtrapolationSpecAttr::KROExtrapolationSpecAttrDef);
  EXPECT_STREQ(KROObjectHasRepAttr::_UAID.GetDomainName(), "KROObjectHasRepAttrSchmurz");
  EXPECT_EQ(KROObjectHasRepAttr::_UAID.GetParent(), &KROPLXAttribute::_UAID);
  EXPECT_EQ(KROPLXAttributeDef::Find("KROObjectHasRepAttr"), KROObjectHasRepAttr::KROObjectHasRepAttrDef);
}

}  // namespace
