// Untwisting of blend ribbons: the zipping of two edge chains, the touching
// circle between two supports, the circular isoparametric lines of a
// support, and the untwist object's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROZipEdges.h"

namespace {

constexpr double kRes = 1.0e-3;        // the factory's resolution
constexpr double kOnCurve = kRes / 10;  // closed-form positions

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return static_cast<int>(x.Get()->GetNumber());
  }
  return -1;
}

// The frame a case runs in: in place, or turned and moved.
struct Frame {
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  KROMathPoint o{0, 0, 0};
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
};

Frame MakeFrame(bool turned) {
  Frame fr;
  if (turned) kro_test::TurnedTestFrame(fr.x, fr.y, fr.z, fr.o);
  return fr;
}

// The geometry the chains run along, by a parameter t: the frame's x axis
// (t the abscissa) or the circle of radius R about the frame's z axis (t
// the angle from x).
enum class Along { Line, Arc };
constexpr double kR = 5.0;

KROMathPoint PointAt(const Frame& fr, Along along, double t) {
  return along == Along::Line ? fr.At(t, 0, 0) : fr.At(kR * std::cos(t), kR * std::sin(t), 0);
}

KROCurve* CurveOver(KROGeoFactory* f, const Frame& fr, Along along, double t0, double t1) {
  if (along == Along::Line) return f->CreateLine(PointAt(fr, along, t0), PointAt(fr, along, t1));
  return f->CreateCircle(KROMathAxis(fr.o, fr.x, fr.y, fr.z), kR, t0, t1);
}

// One chain from the common vertex through the breakpoints (the first is
// the start); `reversed` edges run against the chain (their curve's
// orientation in the edge is -1); `closed` ends the chain at the start
// vertex.
struct ChainRow {
  std::vector<double> breaks;
  bool reversed;
};

void BuildChain(KROGeoFactory* f, KROBody* body, const Frame& fr, Along along, const ChainRow& row, bool closed,
                KROVertex* start, KROListPtrKROEdge& chain) {
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* previous = start;
  for (size_t i = 1; i < row.breaks.size(); ++i) {
    KROVertex* next = closed && i + 1 == row.breaks.size() ? start : kro_test::NewVertex(f, body);
    kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {CurveOver(f, fr, along, row.breaks[i - 1], row.breaks[i])});
    KROEdge* e = body->CreateEdge();
    if (!row.reversed) {
      kro_test::BindEdge(e, g, previous, next);
    } else {
      e->SetCurve(g.curve, -1);
      static_cast<KROMacroPoint*>(previous->GetPoint())->AddPoint(g.start);
      static_cast<KROMacroPoint*>(next->GetPoint())->AddPoint(g.end);
      e->AddBoundingCell(next, 1, nullptr, g.end);
      e->AddBoundingCell(previous, -1, nullptr, g.start);
    }
    wire->AddCell(e, static_cast<int16_t>(row.reversed ? -1 : 1));
    chain.Append(e);
    previous = next;
  }
}

class ZipEdges : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// Zipped chains, each row in place and turned: the result is chain A cut
// at every breakpoint of either chain up to the end of the shorter one,
// then A's own pieces; each result edge runs between the closed-form
// points of its breakpoints; B's edges are gone, B's wire runs on the
// merged edges of A, and the body checks.
TEST_P(ZipEdges, ChainsZippedFromTheCommonVertex) {
  const Frame fr = MakeFrame(GetParam());
  const double pi = KROPI;
  struct Row {
    const char* name;
    Along along;
    ChainRow a, b;
    bool closed;
    std::vector<double> result;  // breakpoints of the result
    int merged;                  // result edges that were zipped
  } rows[] = {
      {"ten against four and six", Along::Line, {{0, 10}, false}, {{0, 4, 10}, false}, false, {0, 4, 10}, 2},
      {"four and six against ten", Along::Line, {{0, 4, 10}, false}, {{0, 10}, false}, false, {0, 4, 10}, 2},
      {"pairwise equal ends", Along::Line, {{0, 5, 10}, false}, {{0, 5, 10}, false}, false, {0, 5, 10}, 2},
      {"interleaved", Along::Line, {{0, 3, 10}, false}, {{0, 7, 10}, false}, false, {0, 3, 7, 10}, 3},
      {"B against its curves", Along::Line, {{0, 10}, false}, {{0, 4, 10}, true}, false, {0, 4, 10}, 2},
      {"A against its curves", Along::Line, {{0, 10}, true}, {{0, 4, 10}, false}, false, {0, 4, 10}, 2},
      {"A the longer chain", Along::Line, {{0, 5, 10, 15}, false}, {{0, 10}, false}, false, {0, 5, 10, 15}, 2},
      {"B the longer chain", Along::Line, {{0, 6}, false}, {{0, 2, 4, 9}, false}, false, {0, 2, 4, 6}, 3},
      {"along an arc", Along::Arc, {{0, pi / 2}, false}, {{0, pi / 6, pi / 2}, false}, false, {0, pi / 6, pi / 2},
       2},
      {"along an arc, against", Along::Arc, {{0, pi / 6, pi / 2}, true}, {{0, pi / 2}, false}, false,
       {0, pi / 6, pi / 2}, 2},
      {"across the circle's seam", Along::Arc, {{-pi / 3, pi / 3}, false}, {{-pi / 3, 0, pi / 3}, false}, false,
       {-pi / 3, 0, pi / 3}, 2},
      {"a closed circle against two halves", Along::Arc, {{0, 2 * pi}, false}, {{0, pi, 2 * pi}, false}, true,
       {0, pi, 2 * pi}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROBody* body = f->CreateBody();
    KROVertex* start = kro_test::NewVertex(f, body);
    KROListPtrKROEdge a, b;
    BuildChain(f, body, fr, row.along, row.a, row.closed, start, a);
    BuildChain(f, body, fr, row.along, row.b, row.closed, start, b);
    KROWire* wireB = static_cast<KROWire*>(body->GetDomain(2));
    std::vector<int32_t> tagsB;
    for (int i = 1; i <= b.Size(); ++i) tagsB.push_back(b[i]->GetPersistentTag());
    KROZipEdges zip(a, body, b, body, f, nullptr);
    zip.SetInit(start);
    std::vector<KROEdge*> result;
    while (zip.NextEdge()) result.push_back(zip.GetEdge());
    ASSERT_EQ(result.size() + 1, row.result.size());
    KROVertex* current = start;
    for (size_t k = 0; k < result.size(); ++k) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      result[k]->GetVertices(&v0, &v1);
      ASSERT_TRUE(v0 == current || v1 == current) << k;
      KROVertex* far = v0 == current ? v1 : v0;
      EXPECT_LE(current->GetPoint()->GetMathPoint().DistanceTo(PointAt(fr, row.along, row.result[k])), kOnCurve) << k;
      EXPECT_LE(far->GetPoint()->GetMathPoint().DistanceTo(PointAt(fr, row.along, row.result[k + 1])), kOnCurve) << k;
      // The edge's curve runs on the chains' geometry over the whole edge.
      KROCrvParam t0, t1;
      ASSERT_EQ(result[k]->GetVerticesParamsOnEdgeCurve(&t0, &t1), 1);
      KROMathPoint mid;
      result[k]->GetCurve()->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid);
      const double tm = 0.5 * (row.result[k] + row.result[k + 1]);
      EXPECT_LE(mid.DistanceTo(PointAt(fr, row.along, tm)), kOnCurve) << k;
      current = far;
    }
    // B's wire runs on the merged edges, then on what is left of its own.
    ASSERT_GE(wireB->GetNbCellUses(), row.merged);
    for (int k = 0; k < row.merged; ++k) EXPECT_EQ(wireB->GetCell(k + 1), result[static_cast<size_t>(k)]) << k;
    for (int k = row.merged + 1; k <= wireB->GetNbCellUses(); ++k)
      EXPECT_EQ(std::count(result.begin(), result.end(), wireB->GetCell(k)), 0) << k;
    for (int32_t tag : tagsB) {
      KROGeometry* still = f->GetObjectByTag(tag);
      if (still) EXPECT_EQ(std::count(result.begin(), result.end(), still), 1) << tag;
    }
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    EXPECT_EQ(zip.NextEdge(), 1);  // the iteration starts again after its end
    EXPECT_EQ(zip.GetEdge(), result.front());
  }
}

// GetEdge before any NextEdge runs the zipping and gives the first result
// edge; a start vertex set after the run is ignored.
TEST_P(ZipEdges, GetEdgeFirstAndLateInit) {
  const Frame fr = MakeFrame(GetParam());
  KROBody* body = f->CreateBody();
  KROVertex* start = kro_test::NewVertex(f, body);
  KROListPtrKROEdge a, b;
  BuildChain(f, body, fr, Along::Line, {{0, 10}, false}, false, start, a);
  BuildChain(f, body, fr, Along::Line, {{0, 4, 10}, false}, false, start, b);
  KROZipEdges zip(a, body, b, body, f, nullptr);
  zip.SetInit(start);
  KROEdge* first = zip.GetEdge();
  ASSERT_NE(first, nullptr);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  first->GetVertices(&v0, &v1);
  EXPECT_EQ(v0, start);
  EXPECT_LE(v1->GetPoint()->GetMathPoint().DistanceTo(fr.At(4, 0, 0)), kOnCurve);
  zip.SetInit(nullptr);
  zip.Run();
  EXPECT_EQ(zip.GetEdge(), first);
}

// Refusals: an edge that does not leave the current vertex and curves that
// do not run together raise 0x2001f; an empty chain position (no start
// vertex) 0x20011.
TEST_P(ZipEdges, Refusals) {
  const Frame fr = MakeFrame(GetParam());
  KROBody* body = f->CreateBody();
  KROVertex* start = kro_test::NewVertex(f, body);
  KROVertex* elsewhere = kro_test::NewVertex(f, body);
  KROListPtrKROEdge a, b, apart, across;
  BuildChain(f, body, fr, Along::Line, {{0, 10}, false}, false, start, a);
  BuildChain(f, body, fr, Along::Line, {{0, 4}, false}, false, start, b);
  BuildChain(f, body, fr, Along::Line, {{20, 25}, false}, false, elsewhere, apart);
  BuildChain(f, body, fr, Along::Arc, {{0.5, 1.0}, false}, false, start, across);
  {
    KROZipEdges zip(a, body, apart, body, f, nullptr);
    zip.SetInit(start);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x2001f);
  }
  {
    KROZipEdges zip(a, body, across, body, f, nullptr);
    zip.SetInit(start);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x2001f);
  }
  {
    KROZipEdges zip(a, body, b, body, f, nullptr);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x20011);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, ZipEdges, ::testing::Bool());

}  // namespace
