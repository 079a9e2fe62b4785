// The vertex cache: a box of the model's point tolerance t on every axis,
// the first-made point answered, one cache per model, emptied on close.
#include <gtest/gtest.h>

#include <string>

#include "KROLegacyRoutines.h"
#include "KROZimVertexCache.h"
#include "NOVRAModel.h"

namespace {

double Tolerance(NOVRAModel* model) {
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t error = 0;
  EXPECT_EQ(girtol(model, t1, t2, t3, t4, t5, error), 0);
  return t1;
}

TEST(ZimVertexCache, PointsWithinTheToleranceBoxShareAVertex) {
  // Second point's offsets from the origin in units of t (exact there), and
  // whether it finds the first point's vertex.
  struct Case {
    const char* name;
    double dx, dy, dz;
    bool same;
  } cases[] = {
      {"0.4 t on every axis", 0.4, 0.4, 0.4, true},
      {"1.0 t on one axis", 1.0, 0, 0, false},
      {"0.9 t on each axis, 1.56 t apart", 0.9, -0.9, 0.9, true},
      {"within t on x and y, 2 t on z", 0.5, 0.5, 2.0, false},
      {"just below t, negative", -0.99, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NOVRAModel* model = NOVRAModel::Create("cache");
    const int32_t m = model->GetNumber();
    const double t = Tolerance(model);
    const int32_t first = KROZimVertexSearchCreate(m, 0, 0, 0);
    ASSERT_NE(first, 0);
    const int32_t second = KROZimVertexSearchCreate(m, k.dx * t, k.dy * t, k.dz * t);
    ASSERT_NE(second, 0);
    EXPECT_EQ(second == first, k.same);
    EXPECT_EQ(KROZimVertexCacheSize(m), k.same ? 1 : 2);
    NOVRAModel::Close(model);
  }
}

// Pairs on either side of a border of the grid's cells (8 t wide, borders
// at 4 t, 12 t, ... from the origin) match as anywhere else, on every axis
// and together.
TEST(ZimVertexCache, CellBordersChangeNothing) {
  struct Case {
    double a, b;  // the two points' coordinates in units of t, on the axes used
    bool same;
  } cases[] = {
      {3.5, 4.4, true}, {4.0, 3.1, true}, {4.0, 4.99, true}, {-4.0, -3.01, true},
      {11.6, 12.5, true}, {3.5, 4.5, false}, {12.0, 13.0, false},
  };
  for (int axes : {1, 4, 7}) {  // bits: 1 x, 2 y, 4 z
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " axes " << axes);
      NOVRAModel* model = NOVRAModel::Create("borders");
      const int32_t m = model->GetNumber();
      const double t = Tolerance(model);
      const auto at = [&](double v, int bit) { return (axes & bit) ? v * t : 0.0; };
      const int32_t first = KROZimVertexSearchCreate(m, at(k.a, 1), at(k.a, 2), at(k.a, 4));
      ASSERT_NE(first, 0);
      EXPECT_EQ(KROZimVertexSearchCreate(m, at(k.b, 1), at(k.b, 2), at(k.b, 4)) == first, k.same);
      NOVRAModel::Close(model);
    }
  }
}

// Far out the grid's cells are clamped: points there share a cell and are
// still told apart by their coordinates, and filing one stays bounded.
TEST(ZimVertexCache, FarCoordinatesStayExact) {
  NOVRAModel* model = NOVRAModel::Create("far");
  const int32_t m = model->GetNumber();
  const double t = Tolerance(model);
  for (double x : {3.2e13, -3.2e13, 1.0e300}) {
    SCOPED_TRACE(x);
    const int32_t first = KROZimVertexSearchCreate(m, x, 1, 2);
    ASSERT_NE(first, 0);
    EXPECT_EQ(KROZimVertexSearchCreate(m, x, 1 + 0.5 * t, 2), first);
    EXPECT_NE(KROZimVertexSearchCreate(m, x, 1 + 2 * t, 2), first);
  }
  EXPECT_EQ(KROZimVertexCacheSize(m), 6);
  NOVRAModel::Close(model);
}

TEST(ZimVertexCache, FirstMadeAnsweredPerModelEmptiedOnClose) {
  NOVRAModel* a = NOVRAModel::Create("a");
  NOVRAModel* b = NOVRAModel::Create("b");
  const double t = Tolerance(a);
  const int32_t first = KROZimVertexSearchCreate(a->GetNumber(), 0, 0, 0);
  const int32_t second = KROZimVertexSearchCreate(a->GetNumber(), 1.5 * t, 0, 0);
  ASSERT_NE(second, first);
  // Within t of both: the first made.
  EXPECT_EQ(KROZimVertexSearch(a->GetNumber(), 0.75 * t, 0, 0), first);
  EXPECT_EQ(KROZimVertexSearch(a->GetNumber(), 3 * t, 0, 0), 0);
  // One point in two models: two vertices.
  const int32_t inB = KROZimVertexSearchCreate(b->GetNumber(), 0, 0, 0);
  ASSERT_NE(inB, 0);
  EXPECT_EQ(KROZimVertexCacheSize(b->GetNumber()), 1);
  EXPECT_EQ(b->EntityFromJele(inB)->GetModel(), b);
  const int32_t number = a->GetNumber();
  NOVRAModel::Close(a);
  EXPECT_EQ(KROZimVertexCacheSize(number), 0);
  EXPECT_EQ(KROZimVertexSearch(number, 0, 0, 0), 0);
  EXPECT_EQ(KROZimVertexSearchCreate(number, 0, 0, 0), 0);
  EXPECT_EQ(KROZimVertexCacheSize(b->GetNumber()), 1);
  NOVRAModel::Close(b);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

}  // namespace
