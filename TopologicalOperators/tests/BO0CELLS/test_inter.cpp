// Cell-by-cell intersection: records on cells, clean-up, pair matrix width,
// sorting of result cells into domains, and the disconnection switches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "KROBooleanCell.h"
#include "KROCubeFixture.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROInter.h"
#include "KROInterBoxes.h"
#include "KROPLXDebug.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROWire.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROPoint.h"
#include "KROVertex.h"

namespace {
using namespace kro_fixtures;

// The trace level for the scope of a test.
struct TraceLevel {
  const int saved = KROPLXDebug::TraceOn;
  explicit TraceLevel(int level) { KROPLXDebug::TraceOn = level; }
  ~TraceLevel() { KROPLXDebug::TraceOn = saved; }
};

bool AnyCellCarries(KROBody* body, int32_t key) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i]->HasAttribute(key)) return true;
  return false;
}


// The sphere of radius 3 centred on a corner of the box [0,10]^3: its edges
// (the equator and the meridians in the planes y = 0) lie in faces of the
// box, and the equator crosses the plane x = 0 where the box's edge meets it.
// The intersection is the three quarter circles in the planes x = 0, y = 0,
// z = 0, each made once, between the three points on the axes, each made
// once.
TEST(Inter, SphereOnABoxCornerGivesEachQuarterCircleOnce) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeSphere(f, KROMathPoint(0, 0, 0), 3.0);
  KROInter inter(f, a, b, nullptr);
  inter.Run();
  inter.CompleteResult();
  quiet.End();
  const KROListPtrKROCell& cells = inter.GetIntersectionCells();
  std::set<int> axes, planes;
  int vertices = 0, edges = 0;
  for (int i = 1; i <= cells.Size(); ++i) {
    if (cells[i]->GetDimension() == 0) {
      ++vertices;
      const KROMathPoint p = static_cast<KROVertex*>(cells[i])->GetPoint()->GetMathPoint();
      const double c[3] = {p.GetX(), p.GetY(), p.GetZ()};
      for (int k = 0; k < 3; ++k)
        if (std::fabs(c[k] - 3.0) < 1e-7 && std::fabs(c[(k + 1) % 3]) < 1e-7 && std::fabs(c[(k + 2) % 3]) < 1e-7)
          axes.insert(k);
      continue;
    }
    ASSERT_EQ(cells[i]->GetDimension(), 1);
    ++edges;
    auto* e = static_cast<KROEdge*>(cells[i]);
    KROCrvParam ta(0.0), tb(0.0);
    ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&ta, &tb));
    KROMathPoint mid;
    e->GetCurve()->Evaluate(0.5 * (ta.GetParam() + tb.GetParam()), &mid);
    EXPECT_NEAR(mid.DistanceTo(KROMathPoint(0, 0, 0)), 3.0, 1e-7);
    const double c[3] = {mid.GetX(), mid.GetY(), mid.GetZ()};
    for (int k = 0; k < 3; ++k)
      if (std::fabs(c[k]) < 1e-7 && std::fabs(c[(k + 1) % 3] - c[(k + 2) % 3]) < 1e-7) planes.insert(k);
  }
  EXPECT_EQ(vertices, 3);
  EXPECT_EQ(axes.size(), 3u);
  EXPECT_EQ(edges, 3);
  EXPECT_EQ(planes.size(), 3u);
}

// A body standing on a circle of a cylinder's face (seamed, or in two
// halves): a frustum widening or narrowing from the cylinder's radius, whose
// bottom disc and cone both meet the face along that circle and cross it
// there. The intersection holds that circle's edges but no face: the disc
// and the cone are not coincident with the cylinder. A coaxial cylinder of
// the same radius is, and its common part of the face comes out as a face.
TEST(Inter, FacesMeetingAlongACircleOfACylinderAreNotCoincident) {
  const struct {
    const char* name;
    double top;  // B's radius at height 8 (2: a cylinder on A's face)
    bool face;   // a 2-cell expected
  } cases[] = {{"widening frustum", 4.0, false}, {"narrowing frustum", 1.0, false}, {"same cylinder", 2.0, true}};
  for (const auto& c : cases)
    for (bool halves : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (halves ? ", two halves" : ", seamed"));
      FactoryScope f;
      CapturedStreams quiet;
      const KROMathPoint a0(0, 0, 0), a1(0, 0, 10);
      KROBody* a = (halves ? kro_test::BuildCylinder(f, a0, a1, 2.0) : kro_test::BuildSeamedCylinder(f, a0, a1, 2.0)).body;
      KROBody* b = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 4), KROMathPoint(0, 0, 8), 2.0, 1, c.top).body;
      KROInter inter(f, a, b, nullptr);
      inter.Run();
      inter.CompleteResult();
      quiet.End();
      const KROListPtrKROCell& cells = inter.GetIntersectionCells();
      int faces = 0, onTheCircle = 0;
      for (int i = 1; i <= cells.Size(); ++i) {
        if (cells[i]->GetDimension() == 2) ++faces;
        if (cells[i]->GetDimension() != 1) continue;
        auto* e = static_cast<KROEdge*>(cells[i]);
        KROCrvParam ta(0.0), tb(0.0);
        ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&ta, &tb));
        KROMathPoint mid;
        e->GetCurve()->Evaluate(0.5 * (ta.GetParam() + tb.GetParam()), &mid);
        if (std::fabs(mid.GetZ() - 4.0) < 1e-7 && std::fabs(std::hypot(mid.GetX(), mid.GetY()) - 2.0) < 1e-7)
          ++onTheCircle;
      }
      EXPECT_EQ(faces > 0, c.face);
      EXPECT_GE(onTheCircle, 2);
    }
}

// Where a face of one body passes through a vertex of the other, the
// intersection has one vertex there, recorded on that input vertex. The
// cylinder A (radius 2 about the z axis, heights 0 to 10, seamed or in two
// halves) and B of radius 3 about (2, 3), heights -1 to 11: B's face holds
// A's seam (or the edge between A's halves) and passes through its end
// vertices. A box whose face y = 0 holds the seam and ends at A's heights
// passes through them too.
TEST(Inter, AFacePassingThroughAVertexMeetsItInOneRecordedVertex) {
  const struct {
    const char* name;
    bool box;
  } others[] = {{"cylinder through A's height", false}, {"box face on the seam, A's heights", true}};
  for (const auto& o : others)
    for (bool halves : {false, true}) {
      SCOPED_TRACE(std::string(o.name) + (halves ? ", two halves" : ", seamed"));
      FactoryScope f;
      CapturedStreams quiet;
      const KROMathPoint a0(0, 0, 0), a1(0, 0, 10);
      const kro_test::Solid a = halves ? kro_test::BuildCylinder(f, a0, a1, 2.0) : kro_test::BuildSeamedCylinder(f, a0, a1, 2.0);
      KROBody* b = o.box ? kro_test::BuildCuboid(f, KROMathPoint(-3, 0, 0), KROMathPoint(3, 0, 0), KROMathPoint(-3, 5, 0),
                                                 KROMathPoint(-3, 0, 10)).body
                         : kro_test::BuildCylinder(f, KROMathPoint(2, 3, -1), KROMathPoint(2, 3, 11), 3.0).body;
      KROInter inter(f, a.body, b, nullptr);
      inter.Run();
      inter.CompleteResult();
      quiet.End();
      const KROListPtrKROCell& cells = inter.GetIntersectionCells();
      for (KROVertex* v : a.vertices) {
        const KROMathPoint at = v->GetPoint()->GetMathPoint();
        const double off = o.box ? std::fabs(at.GetY()) : std::fabs(std::hypot(at.GetX() - 2.0, at.GetY() - 3.0) - 3.0);
        if (off > 1e-9) continue;  // not on B's face
        SCOPED_TRACE("A's vertex at z = " + std::to_string(at.GetZ()) + ", x = " + std::to_string(at.GetX()));
        std::set<KROCell*> there;
        for (int i = 1; i <= cells.Size(); ++i)
          if (cells[i]->GetDimension() == 0 &&
              static_cast<KROVertex*>(cells[i])->GetPoint()->GetMathPoint().DistanceTo(at) <= f.Get()->GetResolution())
            there.insert(cells[i]);
        EXPECT_EQ(there.size(), 1u);
        KROCell** on = nullptr;
        int16_t* sides = nullptr;
        const int32_t n = inter.GetLyingCells(v, on, sides);
        std::set<KROCell*> recorded(on, on + n);
        for (KROCell* c : there) EXPECT_EQ(recorded.count(c), 1u);
      }
    }
}

TEST(Inter, RecordsBothWaysAndLeavesNoAttribute) {
  FactoryScope f;
  TraceLevel traced(1);
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  int32_t ground = 0, lying = 0;
  KROBody* result = nullptr;
  {
    KROInter inter(f, a, b, nullptr);
    inter.Run();
    inter.CompleteResult();
    inter.CompleteResult();
    result = inter.GetResult();
    ground = inter.GetKeyGround();
    lying = inter.GetKeyLying();
    const KROListPtrKROCell& cells = inter.GetIntersectionCells();
    ASSERT_EQ(cells.Size(), 12);  // six edges, six vertices, each once
    for (int i = 1; i <= cells.Size(); ++i) {
      KROCell** on = nullptr;
      int16_t* sides = nullptr;
      const int32_t n = inter.GetIntersectingCells(cells[i], on, sides);
      ASSERT_GE(n, 2);
      bool inA = false, inB = false;
      for (int32_t k = 0; k < n; ++k) {
        inA = inA || a->HoldsCell(on[k]);
        inB = inB || b->HoldsCell(on[k]);
        // Each input cell lists the result cell back.
        KROCell** back = nullptr;
        int16_t* backSides = nullptr;
        const int32_t m = inter.GetLyingCells(on[k], back, backSides);
        bool found = false;
        for (int32_t j = 0; j < m; ++j) found = found || back[j] == cells[i];
        EXPECT_TRUE(found);
        // An edge splits the faces it lies on: side -1 or 1.
        if (cells[i]->GetDimension() == 1 && on[k]->GetDimension() == 2) {
          EXPECT_EQ(std::abs(sides[k]), 1);
        }
        if (cells[i]->GetDimension() == 0 && on[k]->GetDimension() == 2) {
          EXPECT_EQ(sides[k], 2);
        }
      }
      EXPECT_TRUE(inA && inB);
    }
    // One closed wire of six edges.
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(result->GetDomain(1)->GetNbCellUses(), 6);
    EXPECT_TRUE(result->GetDomain(1)->IsClosed());
  }
  for (KROBody* body : {a, b, result}) {
    EXPECT_FALSE(AnyCellCarries(body, ground));
    EXPECT_FALSE(AnyCellCarries(body, lying));
  }
  quiet.End();
  EXPECT_NE(quiet.out.find("Nombre de cellules Resultat  = "), std::string::npos);
}

TEST(Inter, DisjointBodiesWriteNoCount) {
  FactoryScope f;
  TraceLevel traced(1);
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(6, 6, 6));
  CapturedStreams quiet;
  KROInter inter(f, a, b, nullptr);
  inter.Run();
  inter.CompleteResult();
  quiet.End();
  EXPECT_EQ(quiet.out.find("Nombre de cellules"), std::string::npos);
  EXPECT_EQ(inter.GetResult()->GetNbDomains(), 0);
}

// Pair outcomes are 32 bits wide: forty thousand outcomes on one pair keep
// naming the last one.
TEST(Inter, PairMatrixHoldsMoreThan32768Outcomes) {
  FactoryScope f;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  CapturedStreams quiet;
  Intersection boxes(a, b);
  ASSERT_GT(boxes.GetCount(0), 0);
  ASSERT_GT(boxes.GetCount(1), 0);
  InterCell* last = nullptr;
  for (int i = 0; i < 40000; ++i) {
    last = new InterCell(nullptr, nullptr);
    boxes.SetBCell(0, 0, last);
  }
  InterCell* read = nullptr;
  EXPECT_EQ(boxes.GetBCell(0, 0, read), 2);
  EXPECT_EQ(read, last);
  boxes.SetBCell0(0, 1);
  EXPECT_EQ(boxes.GetBCell(0, 1, read), 1);
  EXPECT_EQ(boxes.GetBCell(1, 1, read), 0);
}

// A closed chain of edges given in any order becomes one ordered wire.
TEST(CellSort, ClosedChainInAnyOrderMakesOneWire) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROBody* body = f.Get()->CreateBody();
  // The four edges of the first face, shuffled.
  std::vector<KROCell*> loop;
  for (KROEdge* e : cube.edges)
    if (e->IsOnBorder(cube.faces[0])) loop.push_back(e);
  ASSERT_EQ(loop.size(), 4u);
  KROListPtrKROCell cells;
  for (int i : {2, 0, 3, 1}) cells.Append(loop[static_cast<size_t>(i)]);
  CapturedStreams quiet;
  KRODomain* temporary = body->CreateDomain(1, 3, 3);
  body->AddDomain(temporary);
  for (int i = 1; i <= cells.Size(); ++i) temporary->AddCell(cells[i], 1);
  CellSort(cells, 1, body);
  body->RemoveDomain(temporary);
  ASSERT_EQ(body->GetNbDomains(), 1);
  auto* wire = dynamic_cast<KROWire*>(body->GetDomain(1));
  ASSERT_TRUE(wire);
  EXPECT_EQ(wire->GetNbCellUses(), 4);
  wire->Done();
  EXPECT_TRUE(wire->IsClosed());
  // Dimension 0: a domain per cell.
  KROBody* points = f.Get()->CreateBody();
  KROListPtrKROCell vertices;
  for (int i = 0; i < 3; ++i) vertices.Append(cube.vertices[i]);
  CellSort(vertices, 0, points);
  EXPECT_EQ(points->GetNbDomains(), 3);
}

// The switch "D4" names a class that does not exist: the disconnection
// falls back to the one there is and, traced, says which it was asked for.
TEST(Disconnection, UnknownClassSwitchFallsBack) {
  FactoryScope f;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  setenv("D4", "1", 1);
  TraceLevel traced(1);
  CapturedStreams quiet;
  KROBooleanCell op(f, a, b, 2);
  op.Run();
  quiet.End();
  unsetenv("D4");
  EXPECT_NE(quiet.out.find("DISCO CLASS = 4"), std::string::npos);
  ASSERT_TRUE(op.GetResult());
  EXPECT_EQ(CountTopology(op.GetResult()).volumes, 1);
}

}  // namespace

#include "KROAttributeStore.h"
#include "KRODisconnectClass.h"
#include "KROGeoFactory.h"

namespace {

int AttributeCount(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  int n = 0;
  for (int i = 1; i <= cells.Size(); ++i)
    if (KROAttributeStore* s = cells[i]->GetAttributeStore()) n += s->GetCount();
  return n;
}

// A disconnection that fails while cutting (an intersection edge removed
// under it) gives the result body back without the operands' domains and
// leaves no attribute of its own on the operands' cells.
TEST(Disconnection, FailureCleansUp) {
  FactoryScope f;
  CapturedStreams quiet;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* b = MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  KROInter inter(f, a, b, nullptr);
  inter.Run();
  KROBody* result = inter.GetResult();
  const int32_t domainsBefore = result->GetNbDomains();
  const int attributesA = AttributeCount(a), attributesB = AttributeCount(b);
  const KROListPtrKROCell& cells = inter.GetIntersectionCells();
  KROCell* edge = nullptr;
  for (int i = 1; i <= cells.Size() && !edge; ++i)
    if (cells[i]->GetDimension() == 1) edge = cells[i];
  ASSERT_TRUE(edge);
  f.Get()->Remove(edge, 0);
  KROListPtrKROCell l1, l2, l3;
  const CaughtError e = CatchError([&] { Disconnect(&inter, a, b, result, l1, l2, l3); });
  EXPECT_TRUE(e.raised);
  EXPECT_EQ(result->GetNbDomains(), domainsBefore);
  EXPECT_EQ(AttributeCount(a), attributesA);
  EXPECT_EQ(AttributeCount(b), attributesB);
}

}  // namespace
