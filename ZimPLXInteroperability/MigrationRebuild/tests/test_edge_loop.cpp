// Edges and loops rebuilt as v-edges on two planes meeting along a turned
// line: an edge shared by two faces merged once, a pcurve given against
// the edge, loops closing over an edge that cannot be made, a run of a
// contour crossing the end of the list, a thin face, a tiny piece beyond a
// crossing; an isolated curve made a wire.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLine.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxVEdge.h"
#include "KROMMMObject.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"
#include "KROWire.h"

namespace {

constexpr double kResolution = 0.001;
constexpr double kPi = 3.14159265358979323846;

unsigned RaisedNumber(const std::function<void()>& call) {
  unsigned raised = 0;
  KRO_TRY { call(); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  return raised;
}

class GivenPCurve : public KROMMMPCurve {
 public:
  GivenPCurve() : KROMMMPCurve(nullptr, 0) {}
  std::vector<KROPCurve*> pieces;
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    for (KROPCurve* p : pieces) list.Append(p);
    orientation = 1;
  }
};

class GivenCurve : public KROMMMCurve {
 public:
  GivenCurve() : KROMMMCurve(nullptr, 0) {}
  std::vector<KROCurve*> curves;
  void MakeC2(KROListPtrKROCurve& list, int16_t& orientation) override {
    for (KROCurve* c : curves) list.Append(c);
    orientation = 1;
  }
};

class M2PyxEdgeLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
    // The common line through o along e1; the first plane spanned by e1,
    // e2, the second by e1, e3.
    first = factory->CreatePlane(o, e1, e2);
    second = factory->CreatePlane(o, e1, e3);
    // The second plane's neighbour in a grid: the same plane, another
    // surface.
    beside = factory->CreatePlane(o, e1, e3);
  }
  void TearDown() override {
    edges.clear();
    pcurves.clear();
    given.clear();
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // A pcurve object of p-lines through the points (x, y) of the plane.
  KROM2PyxPCurve* PCurve(KROPlane* plane, const std::vector<std::pair<double, double>>& points) {
    return PCurve(std::vector<KROPlane*>(points.size() - 1, plane), points);
  }
  // The same with piece k on planes[k] (planes of one grid).
  KROM2PyxPCurve* PCurve(const std::vector<KROPlane*>& planes, const std::vector<std::pair<double, double>>& points) {
    given.push_back(std::make_unique<GivenPCurve>());
    for (size_t k = 1; k < points.size(); ++k)
      given.back()->pieces.push_back(factory->CreatePLine(KROSurParam(points[k - 1].first, points[k - 1].second),
                                                          KROSurParam(points[k].first, points[k].second),
                                                          planes[k - 1]));
    pcurves.push_back(std::make_unique<KROM2PyxPCurve>(engine.get(), given.back().get(), 0));
    return pcurves.back().get();
  }
  // An edge used by one face on the first plane, from a to b.
  KROM2PyxEdge* Edge(double x0, double y0, double x1, double y1) {
    KROM2PyxEdge* edge = NewEdge();
    edge->AddPCurve(PCurve(first, {{x0, y0}, {x1, y1}}), 1);
    return edge;
  }
  KROM2PyxEdge* NewEdge() {
    edges.push_back(std::make_unique<KROM2PyxEdge>(engine.get(), nullptr, 0));
    return edges.back().get();
  }
  KROMathPoint On(double x, double y) const { return o + x * e1 + y * e2; }

  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  const KROMathPoint o{2, -1, 3};
  const KROMathVector e1 = KROMathVector(1, 2, 2) * (1.0 / 3.0);
  const KROMathVector e2 = KROMathVector(2, -1, 0) * (1.0 / std::sqrt(5.0));
  const KROMathVector e3 = KROMathVector(2, 4, -5) * (1.0 / std::sqrt(45.0));
  KROPlane* first = nullptr;
  KROPlane* second = nullptr;
  KROPlane* beside = nullptr;
  std::vector<std::unique_ptr<GivenPCurve>> given;
  std::vector<std::unique_ptr<KROM2PyxPCurve>> pcurves;
  std::vector<std::unique_ptr<KROM2PyxEdge>> edges;
};

TEST_F(M2PyxEdgeLoop, AnEdgeOfTwoFacesMergedOnce) {
  // The second face's pcurve given along or against the edge, crossing from
  // one surface of its grid to the next at 4: two stretches.
  for (int side : {1, -1}) {
    KROM2PyxEdge* edge = NewEdge();
    edge->AddPCurve(PCurve(first, {{0, 0}, {10, 0}}), 1);
    if (side == 1)
      edge->AddPCurve(PCurve({second, beside}, {{0, 0}, {4, 0}, {10, 0}}), 1);
    else
      edge->AddPCurve(PCurve({beside, second}, {{10, 0}, {4, 0}, {0, 0}}), -1);
    KROM2PyxFace a(engine.get(), nullptr, 0), b(engine.get(), nullptr, 0);
    ASSERT_TRUE(edge->Make(&a));
    const std::vector<KROM2PyxVEdge*> made = edge->GetVEdges();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(edge->Make(&b));
    EXPECT_EQ(edge->GetVEdges(), made);
    // In the edge's sense: 0 to 4, then 4 to 10.
    EXPECT_NEAR(made[0]->GetLength(), 4.0, kResolution);
    EXPECT_NEAR(made[1]->GetLength(), 6.0, kResolution);
    EXPECT_LT((*made[0]->GetStartPoint() - On(0, 0)).Norm(), kResolution);
    EXPECT_LT((*made[1]->GetEndPoint() - On(10, 0)).Norm(), kResolution);
    for (KROM2PyxFace* f : {&a, &b}) {
      EXPECT_EQ(made[0]->Next(f), made[1]);
      EXPECT_EQ(made[1]->Prev(f), made[0]);
    }
    EXPECT_EQ(made[0]->GetNbFaces(), 2);
    EXPECT_EQ(made[0]->IsOnSurface(second), 1);
    // The pieces the pcurve objects hand out (the translation's, kept for
    // a later reader) are as they were: the whole p-line, cut at 4 for the
    // merge, still runs from 0 to 10.
    KROPCurve* whole = given[given.size() - 2]->pieces.front();
    KROCrvLimits limits;
    whole->GetLimits(limits);
    EXPECT_LT((whole->EvalPoint(limits.GetLowValue()) - On(0, 0)).Norm(), kResolution) << side;
    EXPECT_LT((whole->EvalPoint(limits.GetHighValue()) - On(10, 0)).Norm(), kResolution) << side;
  }
}

TEST_F(M2PyxEdgeLoop, AnEdgeThatCannotBeMadeStaysFailed) {
  KROM2PyxEdge* edge = NewEdge();
  KROM2PyxFace a(engine.get(), nullptr, 0);
  EXPECT_FALSE(edge->Make(&a));
  EXPECT_TRUE(edge->HasFailed());
  EXPECT_FALSE(edge->Make(&a));
}

TEST_F(M2PyxEdgeLoop, LoopsClosingOverAMissingEdge) {
  // Triangle (0,0) (6,0) (gap) (0,4), the missing edge's gap 0.005 or 1.
  struct Row {
    int edges;
    double gap;
    unsigned raised;
  };
  const Row rows[] = {{3, 0.005, 0}, {3, 1.0, 0x20002u}, {2, 0.005, 0x20001u}, {2, 1.0, 0x20002u}};
  for (const Row& r : rows) {
    KROM2PyxFace face(engine.get(), nullptr, 0);
    KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
    face.AddLoop(&loop);
    KROM2PyxEdge *e1 = nullptr, *e3 = nullptr;
    if (r.edges == 3) {
      e1 = Edge(0, 0, 6, 0);
      e3 = Edge(6, r.gap, 0, 0);
      loop.AddEdge(e1, 1);
      loop.AddEdge(NewEdge(), 1);
      loop.AddEdge(e3, 1);
    } else {
      e1 = Edge(0, 0, r.gap, 0);
      loop.AddEdge(e1, 1);
      loop.AddEdge(NewEdge(), 1);
    }
    EXPECT_EQ(RaisedNumber([&] { loop.Make(); }), r.raised) << r.edges << " " << r.gap;
    if (r.raised) continue;
    ASSERT_EQ(loop.GetEdges().size(), 2u);
    EXPECT_EQ(e1->Last(&loop)->Next(&face), e3->First(&loop));
    EXPECT_EQ(e3->Last(&loop)->Next(&face), e1->First(&loop));
  }
}

TEST_F(M2PyxEdgeLoop, ChainsAroundALoopEitherWay) {
  // The square (0,0) (5,0) (5,5) (0,5), its second edge stored reversed.
  KROM2PyxFace face(engine.get(), nullptr, 0);
  KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
  face.AddLoop(&loop);
  KROM2PyxEdge* a = Edge(0, 0, 5, 0);
  KROM2PyxEdge* b = NewEdge();
  b->AddPCurve(PCurve(first, {{5, 5}, {5, 0}}), 1);
  KROM2PyxEdge* c = Edge(5, 5, 0, 5);
  KROM2PyxEdge* d = Edge(0, 5, 0, 0);
  loop.AddEdge(a, 1);
  loop.AddEdge(b, -1);
  loop.AddEdge(c, 1);
  loop.AddEdge(d, 1);
  loop.Make();
  KROM2PyxVEdge* vb = b->GetVEdges().front();
  EXPECT_EQ(face.GetOrientation(b), -1);
  EXPECT_EQ(vb->GetVEdgeOrientation(&face), -1);
  // Against the edge: its next is the loop's previous.
  EXPECT_EQ(vb->Next(&face), a->GetVEdges().front());
  EXPECT_EQ(vb->Prev(&face), c->GetVEdges().front());
  EXPECT_EQ(vb->OrientedNext(&face), c->GetVEdges().front());
  EXPECT_EQ(a->GetVEdges().front()->Next(&face), vb);
  // Walking the oriented chain goes round once.
  KROM2PyxVEdge* v = a->GetVEdges().front();
  double length = 0;
  for (int k = 0; k < 4; ++k) {
    length += v->GetLength();
    v = v->OrientedNext(&face);
  }
  EXPECT_EQ(v, a->GetVEdges().front());
  EXPECT_NEAR(length, 20.0, kResolution);
  std::vector<KROM2PyxVEdge*> on;
  loop.GetEdgesOnSurf(first, on);
  ASSERT_EQ(on.size(), 4u);
  EXPECT_EQ(on[0], a->GetVEdges().front());
  EXPECT_EQ(on[1], vb);
  EXPECT_FALSE(loop.SearchForThinFace());
}

TEST_F(M2PyxEdgeLoop, ARunOnASurfaceAcrossTheEndOfTheList) {
  // A face over two grid patches: its first and last edges on the first
  // plane, the middle one on the second.
  KROM2PyxFace face(engine.get(), nullptr, 0);
  KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
  KROM2PyxEdge* a = Edge(0, 0, 3, 0);
  KROM2PyxEdge* b = NewEdge();
  b->AddPCurve(PCurve(second, {{3, 0}, {3, 2}}), 1);
  KROM2PyxEdge* c = Edge(3, 2, 0, 0);
  loop.AddEdge(a, 1);
  loop.AddEdge(b, 1);
  loop.AddEdge(c, 1);
  loop.Make();
  std::vector<KROM2PyxVEdge*> on;
  loop.GetEdgesOnSurf(first, on);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0], c->GetVEdges().front());
  EXPECT_EQ(on[1], a->GetVEdges().front());
  on.clear();
  loop.GetEdgesOnSurf(second, on);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0], b->GetVEdges().front());
}

TEST_F(M2PyxEdgeLoop, AThinFace) {
  KROM2PyxFace face(engine.get(), nullptr, 0);
  KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
  loop.AddEdge(Edge(0, 0, 6, 0), 1);
  loop.AddEdge(Edge(6, 0, 0, 0.0005), 1);
  loop.Make();
  EXPECT_TRUE(loop.SearchForThinFace());
}

TEST_F(M2PyxEdgeLoop, ATinyPieceBeyondACrossing) {
  // The edge 0..5 shared with a face that cuts it at 4.95: the piece beyond
  // the next edge's start goes.
  KROM2PyxFace face(engine.get(), nullptr, 0), other(engine.get(), nullptr, 0);
  KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
  KROM2PyxEdge* e = NewEdge();
  e->AddPCurve(PCurve(first, {{0, 0}, {5, 0}}), 1);
  e->AddPCurve(PCurve({second, beside}, {{0, 0}, {4.95, 0}, {5, 0}}), 1);
  loop.AddEdge(e, 1);
  loop.AddEdge(Edge(4.95, 0, 4.95, 3), 1);
  loop.AddEdge(Edge(4.95, 3, 0, 0), 1);
  loop.Make();
  ASSERT_EQ(e->GetVEdges().size(), 1u);
  EXPECT_NEAR(e->GetVEdges().front()->GetLength(), 4.95, kResolution);
  EXPECT_FALSE(e->HasFailed());
}

TEST_F(M2PyxEdgeLoop, AnEdgeOfOneVEdgeMetAtItsFarEnd) {
  // The middle edge (3,0)-(3.0005,0) of the chain is met by the previous
  // edge at its far end: it goes, and leaves the loop.
  KROM2PyxFace face(engine.get(), nullptr, 0);
  KROM2PyxLoop loop(engine.get(), &face, nullptr, 0);
  KROM2PyxEdge* p = Edge(0, 0, 3.0005, 0);
  KROM2PyxEdge* m = Edge(3, 0, 3.0005, 0);
  KROM2PyxEdge* n = Edge(3.0005, 0, 3, 4);
  KROM2PyxEdge* q = Edge(3, 4, 0, 0);
  for (KROM2PyxEdge* x : {p, m, n, q}) {
    loop.AddEdge(x, 1);
    ASSERT_TRUE(x->Make(&face));
  }
  EXPECT_TRUE(n->ValidateVs(&loop, p, p));
  EXPECT_FALSE(m->ValidateVs(&loop, p, n));
  EXPECT_EQ(loop.Contains(m), 0);
  EXPECT_TRUE(m->HasFailed());
  EXPECT_TRUE(q->ValidateVs(&loop, n, p));
}

TEST_F(M2PyxEdgeLoop, AnIsolatedCurveMadeAWire) {
  GivenCurve curve;
  curve.curves.push_back(factory->CreateLine(On(0, 0), On(4, 0)));
  const KROMathAxis axis(On(4, 2), e2 * -1.0, e1, e1 ^ e2);
  curve.curves.push_back(factory->CreateCircle(axis, 2, 0, kPi));
  KROM2PyxCurve migration(engine.get(), &curve, 0);
  KROBody* body = factory->CreateBody();
  migration.Migrate(body);
  ASSERT_NE(migration.GetWire(), nullptr);
  KROListPtrKROCell cells;
  migration.GetResultingCells(cells);
  int edgesMade = 0;
  for (int k = 1; k <= cells.Size(); ++k) edgesMade += cells[k]->GetDimension() == 1;
  EXPECT_EQ(edgesMade, 2);
  // Nothing to make: recorded, no wire.
  GivenCurve none;
  KROM2PyxCurve empty(engine.get(), &none, 0);
  empty.Migrate(factory->CreateBody());
  EXPECT_EQ(empty.GetWire(), nullptr);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ((*failed)[1], &empty);
}

}  // namespace
