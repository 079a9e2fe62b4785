// Wire end data: vertices, coordinates, parameters, tangents, lengths and
// boxes in the wire's order, and the reversed wire.
#include <gtest/gtest.h>

#include <cmath>

#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"
#include "KROPrimitiveFixtures.h"

using namespace kro_fixtures;

namespace {

KROWire* OnlyWire(KROBody* body) { return dynamic_cast<KROWire*>(body->GetDomain(1)); }

TEST(WireStatus, NullWireAnswersEmptyValues) {
  KROWireStatus s(nullptr);
  int16_t o = 7;
  EXPECT_EQ(s.GetFirstEdge(&o), nullptr);
  EXPECT_EQ(o, 7);
  EXPECT_EQ(s.GetLastVertex(), nullptr);
  EXPECT_EQ(s.GetVertex(0), nullptr);
  EXPECT_EQ(s.GetFirstCoord().DistanceTo(KROMathPoint(0, 0, 0)), 0.0);
  EXPECT_FALSE(s.GetFirstParamOnEdgeCurve().IsValuable());
  EXPECT_EQ(s.GetFirstTangent().Norm(), 0.0);
  EXPECT_EQ(s.GetLength(), 0.0);
  EXPECT_TRUE(s.GetBoundingBox().IsEmpty());
  EXPECT_EQ(s.GetMaxDimension(), 0.0);
  EXPECT_EQ(s.DoInvert(nullptr), nullptr);
}

TEST(WireStatus, OpenPolylineInWireOrder) {
  FactoryScope f;
  const KROMathPoint p[4] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 12}};
  KROBody* body = MakePolyline(f, {p[0], p[1], p[2], p[3]});
  KROWireStatus s(OnlyWire(body));
  int16_t o = 0;
  ASSERT_NE(s.GetFirstEdge(&o), nullptr);
  EXPECT_EQ(o, 1);
  for (int i = 0; i <= 3; ++i) EXPECT_LE(s.GetVertexCoord(i).DistanceTo(p[i]), 1e-12) << i;
  EXPECT_EQ(s.GetVertex(-1), nullptr);
  EXPECT_EQ(s.GetVertex(4), nullptr);
  EXPECT_EQ(s.GetVertexCoord(4).DistanceTo(KROMathPoint(0, 0, 0)), 0.0);
  EXPECT_NEAR(s.GetLength(), 3 + 4 + 12, 1e-12);
  EXPECT_NEAR(s.GetMaxDimension(), 12.0, 1e-12);
  // Box of edge 0 is empty (edges count from 1), of edge 3 the last segment.
  EXPECT_TRUE(s.GetBoundingBox(0).IsEmpty());
  const KROMathBox last = s.GetBoundingBox(3);
  EXPECT_NEAR(last.GetMin(2), 0.0, 1e-9);
  EXPECT_NEAR(last.GetMax(2), 12.0, 1e-9);
  // A corner at vertex 1: the tangent before and after it.
  KROMathVector t[2];
  s.GetTangent(1, t);
  EXPECT_LE((t[0].Normalized() - KROMathVector(1, 0, 0)).Norm(), 1e-12);
  EXPECT_LE((t[1].Normalized() - KROMathVector(0, 1, 0)).Norm(), 1e-12);
  KROMathVector untouched[2] = {KROMathVector(9, 9, 9), KROMathVector(9, 9, 9)};
  s.GetTangent(4, untouched);
  EXPECT_EQ(untouched[0].GetX(), 9.0);
  // Parameters of an inner vertex on the edges before and after it.
  KROCrvParam params[2];
  s.GetVertexParamOnEdgeCurve(2, params);
  EXPECT_NEAR(params[0].GetParam(), 4.0, 1e-12);  // end of the second segment
  EXPECT_NEAR(params[1].GetParam(), 0.0, 1e-12);  // start of the third
}

TEST(WireStatus, EdgeUsedAgainstItsCurve) {
  FactoryScope f;
  KROPLXOutput::std_err.BeginCapture();
  KROLine* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0));
  KROWireOperator op(f, line, KROCrvLimits(line->GetStartParam(), line->GetEndParam()), -1, nullptr,
                     KROBodyFreezeOff, nullptr);
  op.Run();
  KROPLXOutput::std_err.EndCapture();
  KROWireStatus s(op.GetWire());
  // The edge itself runs against the line: the wire starts at the line's end.
  EXPECT_LE(s.GetFirstCoord().DistanceTo(KROMathPoint(2, 0, 0)), 1e-12);
  EXPECT_LE(s.GetLastCoord().DistanceTo(KROMathPoint(0, 0, 0)), 1e-12);
  EXPECT_LE((s.GetFirstTangent() - KROMathVector(-1, 0, 0)).Norm(), 1e-12);
  EXPECT_NEAR(s.GetFirstParamOnEdgeCurve().GetParam(), 2.0, 1e-12);
  EXPECT_NEAR(s.GetLastParamOnEdgeCurve().GetParam(), 0.0, 1e-12);
}

TEST(WireStatus, ClosedWireAndInversion) {
  FactoryScope f;
  KROBody* body = MakePolyline(f, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  KROWire* wire = OnlyWire(body);
  KROWireStatus s(wire);
  EXPECT_EQ(s.GetVertex(0), s.GetVertex(3));
  EXPECT_EQ(s.GetFirstVertex(), s.GetLastVertex());
  // A body already holding an edge of the wire cannot receive the reversal.
  EXPECT_EQ(s.DoInvert(body), nullptr);
  KROBody* other = f.Get()->CreateBody();
  KROWire* reversed = s.DoInvert(other);
  ASSERT_NE(reversed, nullptr);
  KROWireStatus r(reversed);
  ASSERT_EQ(reversed->GetNbCellUses(), 3);
  for (int i = 0; i <= 3; ++i) EXPECT_LE(r.GetVertexCoord(i).DistanceTo(s.GetVertexCoord(3 - i)), 1e-12) << i;
  EXPECT_NEAR(r.GetLength(), s.GetLength(), 1e-12);
  EXPECT_EQ(wire->GetNbCellUses(), 3);
  EXPECT_EQ(body->GetDomain(1), wire);
}

}  // namespace
