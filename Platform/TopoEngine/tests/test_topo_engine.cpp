// The intersection engine behind the registry: loading, result records,
// vertex mapping onto input vertices, clean cells, silence, bad input.
#include <gtest/gtest.h>

#include <set>

#include "KROBody.h"
#include "KROCubeFixture.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROTopEngineRegistry.h"
#include "KROVertex.h"

namespace {
using namespace kro_fixtures;

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

size_t ObjectCount(KROGeoFactory* f) {
  KROGeometryVector objects;
  f->GetObjects(objects);
  return objects.size();
}

TEST(TopoEngine, RegistryLoadsTheEngine) { EXPECT_NE(KROTopEngineRegistry::Find(), nullptr); }

// Two boxes sharing the face x = 10: every vertex of the intersection lies at
// a corner of the shared face, so every one is an input vertex; no attribute
// of the engine stays on any cell; nothing is written.
TEST(TopoEngine, SharedFaceVerticesAreInputVertices) {
  KROTopEngine* engine = KROTopEngineRegistry::Find();
  ASSERT_TRUE(engine);
  Factory f;
  Cube a = BuildCube(f.f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 10));
  Cube b = BuildCube(f.f, KROMathPoint(10, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(10, 10, 0),
                     KROMathPoint(10, 0, 10));
  KROTopEngineIntersection out;
  KROPLXOutput::std_out.BeginCapture();
  engine->Intersect(f.f, a.body, b.body, nullptr, out);
  const std::string written = KROPLXOutput::std_out.EndCapture();
  EXPECT_EQ(written, "");
  ASSERT_TRUE(out.result);
  std::set<KROCell*> vertices;
  int edges = 0, vertexRecords = 0;
  for (const KROTopEngineCell& c : out.cells) {
    ASSERT_FALSE(c.supports.empty());
    if (c.cell->GetDimension() == 0) {
      EXPECT_TRUE(a.body->HoldsCell(c.cell) || b.body->HoldsCell(c.cell));
      EXPECT_NEAR(static_cast<KROVertex*>(c.cell)->GetPoint()->GetMathPoint().GetX(), 10, 1e-9);
      bool self = false;
      for (const KROTopEngineSupport& s : c.supports) self = self || (s.cell == c.cell && s.side == 2);
      EXPECT_TRUE(self);
      vertices.insert(c.cell);
      ++vertexRecords;
    } else if (c.cell->GetDimension() == 1) {
      ++edges;
      KROVertex *v1 = nullptr, *v2 = nullptr;
      static_cast<KROEdge*>(c.cell)->GetVertices(&v1, &v2);
      EXPECT_TRUE(a.body->HoldsCell(v1) || b.body->HoldsCell(v1));
      EXPECT_TRUE(a.body->HoldsCell(v2) || b.body->HoldsCell(v2));
    }
    // Supports of the first body come first.
    bool inSecond = false;
    for (const KROTopEngineSupport& s : c.supports) {
      if (b.body->HoldsCell(s.cell) && !a.body->HoldsCell(s.cell)) inSecond = true;
      else if (inSecond) ADD_FAILURE() << "a support of the first body after one of the second";
    }
  }
  // The shared face is the one face of the intersection, bounded by four
  // edges, each found once whatever the number of cell pairs that met it.
  EXPECT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertexRecords, 4);
  EXPECT_EQ(edges, 4);
  int faces = 0;
  for (const KROTopEngineCell& c : out.cells) faces += c.cell->GetDimension() == 2 ? 1 : 0;
  EXPECT_EQ(faces, 1);
  std::vector<int32_t> keys;
  engine->GetAttributeKeys(keys);
  ASSERT_FALSE(keys.empty());
  for (KROBody* body : {a.body, b.body, out.result}) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, -1);
    for (int i = 1; i <= cells.Size(); ++i)
      for (int32_t k : keys) EXPECT_FALSE(cells[i]->HasAttribute(k));
  }
}

TEST(TopoEngine, RemovedOperandRaisesAndLeavesNothing) {
  KROTopEngine* engine = KROTopEngineRegistry::Find();
  ASSERT_TRUE(engine);
  Factory f;
  Cube a = BuildCube(f.f);
  KROBody* gone = f.f->CreateBody();
  f.f->Remove(gone, 0);
  const size_t before = ObjectCount(f.f);
  std::string key;
  KROTopEngineIntersection out;
  KRO_TRY { engine->Intersect(f.f, a.body, gone, nullptr, out); }
  KRO_CATCH(KROError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  EXPECT_EQ(key, "GeoObInRemoved");
  EXPECT_EQ(out.result, nullptr);
  EXPECT_EQ(ObjectCount(f.f), before);
}

}  // namespace

namespace {

// A box [0,10]^3 against a box lying on its top face, above (a pad) or below
// (a pocket), inside the face or touching its edge x = 0: the intersection
// is the coincident rectangles, each cell once.
TEST(TopoEngine, BoxesLyingOnAFace) {
  KROTopEngine* engine = KROTopEngineRegistry::Find();
  ASSERT_TRUE(engine);
  const struct {
    const char* name;
    KROMathPoint low, high;
    int vertices, edges, faces;
  } cases[] = {{"pad", {3, 3, 10}, {7, 7, 12}, 4, 4, 1},
               {"pocket", {3, 3, 8}, {7, 7, 10}, 4, 4, 1},
               {"pad on the edge", {0, 3, 10}, {4, 7, 12}, 4, 4, 1},
               // The pocket's side x = 0 lies on the box's side too: two
               // rectangles sharing the edge on the box's edge.
               {"pocket on the edge", {0, 3, 8}, {4, 7, 10}, 6, 7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Factory f;
    Cube a = BuildCube(f.f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                       KROMathPoint(0, 0, 10));
    const KROMathPoint& l = c.low;
    const KROMathPoint& h = c.high;
    Cube b = BuildCube(f.f, l, KROMathPoint(h.GetX(), l.GetY(), l.GetZ()), KROMathPoint(l.GetX(), h.GetY(), l.GetZ()),
                       KROMathPoint(l.GetX(), l.GetY(), h.GetZ()));
    KROTopEngineIntersection out;
    engine->Intersect(f.f, a.body, b.body, nullptr, out);
    int n[3] = {0, 0, 0};
    for (const KROTopEngineCell& r : out.cells) ++n[r.cell->GetDimension()];
    EXPECT_EQ(n[0], c.vertices);
    EXPECT_EQ(n[1], c.edges);
    EXPECT_EQ(n[2], c.faces);
  }
}

}  // namespace
