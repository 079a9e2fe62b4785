// The initial reps the vertex homotopy stage makes before any thick point:
// every initial edge rep carrying the vertex reps of its two ends, the
// skin-border vertex reps of a skin's free border chained along it, the
// edge reps of untouched edges moved onto the final reps of their ends;
// what a failure of the stage leaves (nothing it made); its count traces.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <memory>
#include <algorithm>
#include <functional>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROLoop.h"
#include "KROManThick.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROhkGEdge.h"
#include "KROhkAccuPt.h"
#include "KROSurface.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgIter.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkIsoCurve.h"
#include "KROOffSurAtt.h"
#include "KROSharpTriPoint.h"
#include "KROCrvLimits.h"
#include "KROhkPoint.h"
#include "KROhkPolygon.h"
#include "KROhkSkinBorder.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;
using kro_fixtures::VertexPoint;

namespace {

// The debug pilot's row of the vertex homotopy stage.
const int kHomotopyRow = 37;

// A skin of planar faces, each listing its vertex indices counter-clockwise
// seen from the side its normal points to (the plane through its first,
// second and last vertices); each face held with orientation 1 in the
// skin. An edge used by two faces is the merged curve of their two PLines.
KROBody* PlanarSkin(KROGeoFactory* f, const std::vector<KROMathPoint>& points,
                    const std::vector<std::vector<int>>& faces) {
  kro_test::Solid s;
  s.body = f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  for (size_t i = 0; i < points.size(); ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  std::vector<KROPlane*> planes;
  std::vector<KROLoop*> loops;
  for (const auto& fv : faces) {
    KROFace* face = s.body->CreateFace();
    KROPlane* plane = f->CreatePlane(points[fv[0]], points[fv[1]], points[fv.back()]);
    face->SetSurface(plane, 1);
    s.faces.push_back(face);
    planes.push_back(plane);
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  auto param = [&](size_t face, int vertex) {
    double u = 0, v = 0;
    planes[face]->GetMathPlane().GetParameters(points[vertex], u, v);
    return KROSurParam(u, v);
  };
  // Each edge once, as first met, with its uses (face, pcurve).
  std::map<std::pair<int, int>, size_t> index;
  std::vector<std::pair<int, int>> ends;
  std::vector<std::vector<std::pair<size_t, KROPCurve*>>> uses;
  for (size_t fi = 0; fi < faces.size(); ++fi)
    for (size_t k = 0; k < faces[fi].size(); ++k) {
      const int a = faces[fi][k], b = faces[fi][(k + 1) % faces[fi].size()];
      auto it = index.find({b, a});
      if (it != index.end()) {
        uses[it->second].push_back({fi, f->CreatePLine(param(fi, b), param(fi, a), planes[fi])});
        continue;
      }
      index[{a, b}] = ends.size();
      ends.push_back({a, b});
      uses.push_back({{fi, f->CreatePLine(param(fi, a), param(fi, b), planes[fi])}});
    }
  for (size_t e = 0; e < ends.size(); ++e) {
    std::vector<KROCurve*> curves;
    for (const auto& use : uses[e]) curves.push_back(use.second);
    KROEdge* edge = s.body->CreateEdge();
    s.edges.push_back(edge);
    kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(f, curves), s.vertices[ends[e].first],
                       s.vertices[ends[e].second]);
  }
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    for (size_t k = 0; k < faces[fi].size(); ++k) {
      const int a = faces[fi][k], b = faces[fi][(k + 1) % faces[fi].size()];
      auto it = index.find({a, b});
      const int16_t o = it != index.end() ? 1 : -1;
      if (it == index.end()) it = index.find({b, a});
      KROPCurve* pc = nullptr;
      for (const auto& use : uses[it->second])
        if (use.first == fi) pc = use.second;
      s.faces[fi]->AddBoundingCell(s.edges[it->second], o, loops[fi], pc);
    }
    loops[fi]->Done();
    s.shell->AddCell(s.faces[fi], 1);
  }
  s.body->Completed(1, "KROTestPlanarSkin");
  return s.body;
}

// Two faces of the box [0,10]x[0,20]x[0,30] as a skin: its top z = 30
// (normal +z) and its side x = 10 (normal +x), folded along their common
// edge x = 10, z = 30. Six border vertices, six border edges.
const std::vector<KROMathPoint> kCornerSkinPoints = {{0, 0, 30},  {10, 0, 30}, {10, 20, 30},
                                                     {0, 20, 30}, {10, 0, 0},  {10, 20, 0}};
KROBody* BoxCornerSkin(KROGeoFactory* f) { return PlanarSkin(f, kCornerSkinPoints, {{0, 1, 2, 3}, {4, 5, 2, 1}}); }

// Two squares of the plane z = 0 touching at one corner, (0, 0, 0), where
// four border edges meet.
KROBody* BowTie(KROGeoFactory* f) {
  return PlanarSkin(f, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}, {-5, 0, 0}, {-5, -5, 0}, {0, -5, 0}},
                    {{0, 1, 2, 3}, {0, 4, 5, 6}});
}

// A run on a body whose faces are offset by the rule on their boxes, its
// domain driver with the offset-surface stage made, and a homotopy stage.
struct StageRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  KROhkHomotp stage;
  StageRun(KROBody* (*make)(KROGeoFactory*), double (*rule)(const KROMathBox&))
      : body(make(f)), context(body, 1, &debug), driver(&context, body->GetDomain(1)),
        stage(&driver, body->GetDomain(1), nullptr) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  }
  int Count(KROhkContext::Chain chain) { return KROhkAlgoElt::GetNbElements(context.GetChain(chain)); }
  std::vector<KROEdge*> Edges() const {
    std::vector<KROEdge*> edges;
    for (KROCell* c : kro_fixtures::CellsOf(body, 1)) edges.push_back(static_cast<KROEdge*>(c));
    return edges;
  }
};

double Two(const KROMathBox&) { return 2.0; }
double One(const KROMathBox&) { return 1.0; }
double Zero(const KROMathBox&) { return 0.0; }
// Only the top z = 30 of the box moves.
double TopOnly(const KROMathBox& b) { return b.GetMin(2) > 29.5 ? 2.0 : 0.0; }

int FacesOf(KROEdge* edge, KROBody* body) {
  KROListPtrKROCell faces;
  edge->GetBnddFaces(body, faces);
  return faces.Size();
}

// The ends of each initial edge rep are the reps of its edge's start and
// end vertex, initial and standing for them; the bounding walk gives the
// start (+1) then the end (-1); and the round trip holds: each end rep
// walks, among its incident cells, back to this initial edge rep with the
// same orientation. Answers the end reps' vertex points per edge.
std::vector<std::pair<KROMathPoint, KROMathPoint>> CheckEnds(StageRun& run, int16_t final) {
  std::vector<std::pair<KROMathPoint, KROMathPoint>> ends;
  for (KROEdge* edge : run.Edges()) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
    EXPECT_NE(rep, nullptr);
    if (!rep) continue;
    KROVertex* v[2] = {nullptr, nullptr};
    edge->GetVertices(&v[0], &v[1]);
    EXPECT_EQ(rep->GetNbBoundingCells(), 2);
    KROhkCellRepIter* iter = nullptr;
    for (int end = 0; end < 2; ++end) {
      KROhkVertexRep* e = rep->GetEndVRep(end);
      EXPECT_NE(e, nullptr) << end;
      if (!e) continue;
      EXPECT_EQ(e->GetVertex(), v[end]);
      EXPECT_EQ(e->IsFinal(), final);
      EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v[end]), e);
      int16_t orientation = 0;
      EXPECT_EQ(rep->NextBoundingCell(iter, &orientation), e);
      EXPECT_EQ(orientation, end == 0 ? 1 : -1);
      if (final) continue;
      bool back = false;
      KROhkCellRepIter* around = nullptr;
      while (KROhkCellRep* c = e->NextIncidentCell(around, &orientation))
        if (c == rep) back = orientation == (end == 0 ? 1 : -1);
      EXPECT_TRUE(back) << end;
    }
    EXPECT_EQ(rep->NextBoundingCell(iter), nullptr);
    EXPECT_EQ(iter, nullptr);
    if (rep->GetEndVRep(0) && rep->GetEndVRep(1))
      ends.emplace_back(VertexPoint(rep->GetEndVRep(0)->GetVertex()), VertexPoint(rep->GetEndVRep(1)->GetVertex()));
  }
  return ends;
}

// The box [0,10]x[0,20]x[0,30], every face +2: 8 initial vertex reps, and
// each of the 12 initial edge reps (all sharp) carries the reps of its two
// corners: two corners of the box one edge apart (10, 20 or 30, along one
// axis), each corner the end of three edges. A solid has no skin-border
// vertex rep; every face is touched, so no untouched edge rep. After the
// whole stage the initial edge reps still carry their initial reps, and
// once the domain's elements go (the initial edge reps stay), none.
TEST(InitialReps, BoxEdgesCarryTheirCorners) {
  StageRun run(kro_fixtures::Box, Two);
  EXPECT_EQ(run.stage.Init(), 8);
  EXPECT_EQ(run.Count(KROhkContext::VRep), 8);
  EXPECT_EQ(run.Count(KROhkContext::Skbv), 0);
  EXPECT_EQ(run.Count(KROhkContext::ERep), 0);
  const auto ends = CheckEnds(run, 0);
  ASSERT_EQ(ends.size(), 12u);
  std::map<std::vector<double>, int> uses;
  for (const auto& e : ends) {
    const KROMathVector d = e.second - e.first;
    const double lengths[3] = {std::fabs(d.GetX()), std::fabs(d.GetY()), std::fabs(d.GetZ())};
    int axes = 0;
    for (int a = 0; a < 3; ++a)
      if (lengths[a] > 1e-9) {
        ++axes;
        EXPECT_NEAR(lengths[a], a == 0 ? 10.0 : a == 1 ? 20.0 : 30.0, 1e-9);
      }
    EXPECT_EQ(axes, 1);
    for (const KROMathPoint& p : {e.first, e.second}) {
      for (double c : {p.GetX(), p.GetY(), p.GetZ()}) EXPECT_TRUE(std::fabs(c) < 1e-9 || std::fabs(c) > 9.9);
      ++uses[{p.GetX(), p.GetY(), p.GetZ()}];
    }
  }
  EXPECT_EQ(uses.size(), 8u);
  for (const auto& u : uses) EXPECT_EQ(u.second, 3);
  for (KROEdge* edge : run.Edges())
    EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, edge)->GetSharpness(), KROhkInitEdgeRep::Sharp);

  run.stage.Run();
  CheckEnds(run, 0);
  run.context.EndWorkingWithDomain();
  for (KROEdge* edge : run.Edges()) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetEndVRep(0), nullptr);
    EXPECT_EQ(rep->GetEndVRep(1), nullptr);
  }
}

// The cylinder r = 5, h = 10 by +1: 4 rim vertices (+-5, 0, 0), (+-5, 0,
// 10); its 4 cap arcs are sharp and join the two rim vertices of one cap
// (10 apart, same height), its 2 lateral edges (the seam and the split of
// the lateral face) are smooth and join the two rims at one side (10
// apart, same x). Every end lies on the cylinder's rims.
TEST(InitialReps, CylinderArcsAndLateralEdges) {
  StageRun run(kro_fixtures::Cylinder, One);
  EXPECT_EQ(run.stage.Init(), 4);
  const auto ends = CheckEnds(run, 0);
  ASSERT_EQ(ends.size(), 6u);
  int arcs = 0, laterals = 0;
  for (KROEdge* edge : run.Edges()) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
    const KROMathPoint a = VertexPoint(rep->GetEndVRep(0)->GetVertex());
    const KROMathPoint b = VertexPoint(rep->GetEndVRep(1)->GetVertex());
    for (const KROMathPoint& p : {a, b}) {
      EXPECT_NEAR(p.GetX() * p.GetX() + p.GetY() * p.GetY(), 25.0, 1e-9);
      EXPECT_TRUE(std::fabs(p.GetZ()) < 1e-9 || std::fabs(p.GetZ() - 10.0) < 1e-9);
    }
    EXPECT_NEAR(a.DistanceTo(b), 10.0, 1e-9);
    if (std::fabs(a.GetZ() - b.GetZ()) < 1e-9) {
      ++arcs;
      EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Sharp);
    } else {
      ++laterals;
      EXPECT_NEAR(a.GetX(), b.GetX(), 1e-9);
      EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Smooth);
    }
  }
  EXPECT_EQ(arcs, 4);
  EXPECT_EQ(laterals, 2);
  EXPECT_EQ(run.Count(KROhkContext::Skbv), 0);
}

// The skin of the box's top and side (+2): its six vertices are on the
// free border, each rep gets one skin-border vertex rep holding the two
// border edges at its vertex (never the fold) and, on each side, the
// skin-border vertex rep at that edge's other end, which names it back on
// its other side. Walking side 1 follows the faces' loops: from (0, 0, 30)
// along the top to (10, 0, 30), down the side to (10, 0, 0), (10, 20, 0),
// up to (10, 20, 30), along the top to (0, 20, 30) and back. The dump
// names the vertex rep, the two edges' tags and the two neighbours.
TEST(InitialReps, SkinBorderVertexRepsChainTheFreeBorder) {
  StageRun run(BoxCornerSkin, Two);
  EXPECT_EQ(run.stage.Init(), 6);
  CheckEnds(run, 0);
  ASSERT_EQ(run.Count(KROhkContext::Skbv), 6);
  KROhkSkinBorderVRep* start = nullptr;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Skbv);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkSkinBorderVRep* s = KROhkSkinBorderVRep::Cast(e);
    ASSERT_NE(s, nullptr);
    KROhkVertexRep* v = s->GetVRep();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSkinBorderVRep(), s);
    if (VertexPoint(v->GetVertex()).DistanceTo(kCornerSkinPoints[0]) < 1e-9) start = s;
    EXPECT_NE(s->GetBorderEdge(0), s->GetBorderEdge(1));
    for (int side = 0; side < 2; ++side) {
      KROEdge* edge = s->GetBorderEdge(side);
      ASSERT_NE(edge, nullptr);
      EXPECT_EQ(FacesOf(edge, run.body), 1);
      KROVertex* ends[2] = {nullptr, nullptr};
      edge->GetVertices(&ends[0], &ends[1]);
      ASSERT_TRUE(ends[0] == v->GetVertex() || ends[1] == v->GetVertex());
      KROVertex* far = ends[0] == v->GetVertex() ? ends[1] : ends[0];
      KROhkSkinBorderVRep* n = s->GetNeighbor(side);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->GetVRep()->GetVertex(), far);
      EXPECT_EQ(n->GetNeighbor(1 - side), s);
      EXPECT_EQ(n->GetBorderEdge(1 - side), edge);
    }
    const std::string dump = kro_fixtures::DumpOf(*s);
    EXPECT_NE(dump.find("_VRep  = <" + std::string(v->GetShortClassName()) + "#" + std::to_string(v->GetNumber())),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("_BorderEdge   = [ tags. " + std::to_string(s->GetBorderEdge(0)->GetPersistentTag()) + " , " +
                        std::to_string(s->GetBorderEdge(1)->GetPersistentTag()) + " ]"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("_NeighborSkbv = [ <"), std::string::npos) << dump;
  }
  ASSERT_NE(start, nullptr);
  const int order[6] = {0, 1, 4, 5, 2, 3};
  KROhkSkinBorderVRep* s = start;
  for (int step = 0; step <= 6; ++step) {
    ASSERT_NE(s, nullptr);
    EXPECT_LT(VertexPoint(s->GetVRep()->GetVertex()).DistanceTo(kCornerSkinPoints[order[step % 6]]), 1e-9) << step;
    s = s->GetNeighbor(1);
  }
}

// On the skin's free border: each border vertex's initial rep names its
// skin-border vertex rep in its dump, and the polygon of the input vertex
// stops at the border (the open fan): one side at the top's free corners,
// on the top's plane; two at the fold's ends, one on each face; both ends
// of every side at the vertex.
TEST(InitialReps, BorderVerticesDumpsAndPolygons) {
  StageRun run(BoxCornerSkin, Two);
  ASSERT_EQ(run.stage.Init(), 6);
  const int sides[6] = {1, 2, 2, 1, 1, 1};
  for (int k = 0; k < 6; ++k) {
    KROhkVertexRep* v = nullptr;
    for (KROCell* c : kro_fixtures::CellsOf(run.body, 0))
      if (VertexPoint(static_cast<KROVertex*>(c)).DistanceTo(kCornerSkinPoints[k]) < 1e-9)
        v = KROhkVertexRep::GetInitVRep(&run.context, static_cast<KROVertex*>(c));
    ASSERT_NE(v, nullptr) << k;
    ASSERT_NE(v->GetSkinBorderVRep(), nullptr) << k;
    const std::string dump = kro_fixtures::DumpOf(*v);
    EXPECT_NE(dump.find("    _SkinBorderVRep = Skbv#" + std::to_string(v->GetSkinBorderVRep()->GetNumber()) + "\n"),
              std::string::npos)
        << dump;
    KROhkPolygon polygon(&run.context, v, nullptr);
    ASSERT_EQ(polygon.GetNbSurf(), sides[k]) << k;
    std::set<KROSurface*> surfaces;
    for (int i = 0; i < polygon.GetNbSurf(); ++i) {
      surfaces.insert(polygon.GetSurface(i));
      for (int end = 0; end < 2; ++end)
        EXPECT_LT(polygon.GetSurface(i)->EvalPoint(polygon.GetSideParam(i, end)).DistanceTo(kCornerSkinPoints[k]),
                  1e-9)
            << k;
    }
    EXPECT_EQ(static_cast<int>(surfaces.size()), sides[k]) << k;
    if (k == 0 || k == 3)
      EXPECT_NEAR(polygon.GetSurface(0)->EvalPoint(KROSurParam(1.0, 2.0, polygon.GetSurface(0))).GetZ(), 30.0, 1e-9);
  }
}

// The stage on the skin of the box's top and side (+2) follows every
// vertex onto the offsets (the top's free corners along its normal to
// z = 32, the side's along x to x = 12, the fold's two corners onto both
// offsets): six final reps at the corners of the offset skin. The edge
// stage then offsets the skin's six border edges onto their faces' offset
// planes and rebuilds the fold from the intersection of the two: seven
// final edge reps, the edges of the offset skin, each on one (border) or
// two (fold) p-curve reps.
TEST(InitialReps, SkinRunOffsetsTheBorders) {
  StageRun run(BoxCornerSkin, Two);
  CapturedStreams out;
  EXPECT_EQ(run.stage.Init(), 6);
  run.stage.Run();
  KROhkEdgeOff edges(&run.driver, run.body->GetDomain(1));
  const CaughtError e = CatchError([&] { edges.Run(); });
  out.End();
  EXPECT_EQ(e.number, -1) << e.key << out.out;
  EXPECT_EQ(run.Count(KROhkContext::Skbv), 6);
  const std::vector<KROhkVertexRep*> finals = kro_fixtures::FinalVReps(run.context);
  ASSERT_EQ(finals.size(), 6u);
  const std::vector<KROMathPoint> images = {{0, 0, 32}, {12, 0, 32}, {12, 20, 32}, {0, 20, 32}, {12, 0, 0}, {12, 20, 0}};
  for (const KROMathPoint& p : images) {
    int near = 0;
    for (KROhkVertexRep* v : finals) near += v->GetBarycenter(true).DistanceTo(p) < 1e-6 ? 1 : 0;
    EXPECT_EQ(near, 1) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
  }
  // The edges of the offset skin: (end, end, p-curve reps).
  struct Expected {
    KROMathPoint a, b;
    int pcreps;
  };
  const Expected expected[] = {
      {{0, 0, 32}, {0, 20, 32}, 1},  {{0, 0, 32}, {12, 0, 32}, 1},  {{0, 20, 32}, {12, 20, 32}, 1},
      {{12, 0, 0}, {12, 20, 0}, 1},  {{12, 0, 0}, {12, 0, 32}, 1},  {{12, 20, 0}, {12, 20, 32}, 1},
      {{12, 0, 32}, {12, 20, 32}, 2},
  };
  int matched[7] = {0, 0, 0, 0, 0, 0, 0};
  int total = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    if (rep->GetStatus() != KROhkBasicEdgeRep::Final) continue;
    ++total;
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t);
    }
    for (int i = 0; i < 7; ++i) {
      const Expected& x = expected[i];
      const bool same = (ends[0].DistanceTo(x.a) < 1e-6 && ends[1].DistanceTo(x.b) < 1e-6) ||
                        (ends[0].DistanceTo(x.b) < 1e-6 && ends[1].DistanceTo(x.a) < 1e-6);
      if (!same) continue;
      ++matched[i];
      EXPECT_EQ(rep->GetNbPCReps(), x.pcreps) << i;
      EXPECT_NE(rep->GetInitERep(), nullptr) << i;
      EXPECT_NO_THROW(rep->CheckValid(1));
    }
  }
  EXPECT_EQ(total, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(matched[i], 1) << i;
}

// The square [0,10]^2 of the plane z = 0 as a skin, and the same square in
// a turned plane through (7,-4,2) (its sides along two orthonormal
// directions), offset by +3 and -3: the four border edges go onto the
// offset plane, 10 long, between the corners moved along the normal.
KROMathVector SquareU(bool turned) {
  return turned ? KROMathVector(2, -1, 2) * (1.0 / 3) : KROMathVector(1, 0, 0);
}
KROMathVector SquareV(bool turned) {
  return turned ? KROMathVector(2, 2, -1) * (1.0 / 3) : KROMathVector(0, 1, 0);
}
KROMathPoint SquareCorner(bool turned, double u, double v) {
  const KROMathPoint o = turned ? KROMathPoint(7, -4, 2) : KROMathPoint(0, 0, 0);
  return o + SquareU(turned) * u + SquareV(turned) * v;
}
KROBody* Square(KROGeoFactory* f) {
  return PlanarSkin(f, {SquareCorner(false, 0, 0), SquareCorner(false, 10, 0), SquareCorner(false, 10, 10),
                        SquareCorner(false, 0, 10)},
                    {{0, 1, 2, 3}});
}
KROBody* TurnedSquare(KROGeoFactory* f) {
  return PlanarSkin(f, {SquareCorner(true, 0, 0), SquareCorner(true, 10, 0), SquareCorner(true, 10, 10),
                        SquareCorner(true, 0, 10)},
                    {{0, 1, 2, 3}});
}
double Three(const KROMathBox&) { return 3.0; }
double MinusThree(const KROMathBox&) { return -3.0; }

struct SquareCase {
  const char* name;
  bool turned;
  double (*rule)(const KROMathBox&);
  double d;
};
class SquareSkin : public ::testing::TestWithParam<SquareCase> {};
TEST_P(SquareSkin, BorderRepsOnTheOffsetPlane) {
  const SquareCase& c = GetParam();
  StageRun run(c.turned ? TurnedSquare : Square, c.rule);
  CapturedStreams out;
  EXPECT_EQ(run.stage.Init(), 4);
  run.stage.Run();
  KROhkEdgeOff edges(&run.driver, run.body->GetDomain(1));
  const CaughtError e = CatchError([&] { edges.Run(); });
  out.End();
  EXPECT_EQ(e.number, -1) << e.key << out.out;
  EXPECT_EQ(edges.GetNbMade(), 4);
  // The face's normal: the square's own orientation gives the sign.
  KROFace* face = static_cast<KROFace*>(kro_fixtures::CellsOf(run.body, 2).front());
  int16_t fgeo = 1;
  KROSurface* plane = face->GetSurface(&fgeo);
  KROSurParam middle;
  ASSERT_TRUE(plane->GetParamOfPoint(SquareCorner(c.turned, 5, 5), middle));
  KROMathVector n(plane->EvalNormal(middle));
  n = n * (fgeo / n.Norm());
  int reps = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    ASSERT_EQ(rep->GetStatus(), KROhkBasicEdgeRep::Final);
    ++reps;
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t);
      // A corner of the square moved by d along the normal.
      bool corner = false;
      for (double u : {0.0, 10.0})
        for (double v : {0.0, 10.0})
          corner = corner || ends[k].DistanceTo(SquareCorner(c.turned, u, v) + n * c.d) < 1e-9;
      EXPECT_TRUE(corner) << ends[k].GetX() << " " << ends[k].GetY() << " " << ends[k].GetZ();
    }
    EXPECT_NEAR(ends[0].DistanceTo(ends[1]), 10.0, 1e-9);
    EXPECT_EQ(rep->GetNbPCReps(), 1);
    EXPECT_NE(rep->GetInitERep(), nullptr);
    EXPECT_NO_THROW(rep->CheckValid(1));
  }
  EXPECT_EQ(reps, 4);
}
INSTANTIATE_TEST_SUITE_P(ThreeWays, SquareSkin,
                         ::testing::Values(SquareCase{"Plus3", false, Three, 3.0},
                                           SquareCase{"Minus3", false, MinusThree, -3.0},
                                           SquareCase{"TurnedPlus3", true, Three, 3.0}),
                         [](const ::testing::TestParamInfo<SquareCase>& i) { return std::string(i.param.name); });

// The open cylinder skin r = 5, h = 10 (one face over the whole cylinder,
// its seam used twice; or two faces meeting on the cylinder's closing
// lines u = 0 and u = pi r), offset by +1 and -1: each vertex has its own
// final rep (the seam's vertex takes the face's image on each side of the
// seam, not their middle across the surface), and the border arcs go onto
// the offset cylinder, half circles of radius 5 + d at z = 0 and 10, each
// between the two offset vertices of its circle, each p-curve rep ending
// on the twin where its p-curve ends. Each vertical edge (the seam, the
// inner edges) has one final rep, its line on the offset cylinder with a
// p-curve rep per side of the edge, face sides +1 and -1, so that the
// offset cylinder is cut open there as the input is.
KROBody* OpenCylinderSkin(KROGeoFactory* f) { return kro_test::BuildCylinderSkin(f, 5.0, 10.0).body; }
KROBody* TwoFaceCylinderSkin(KROGeoFactory* f) {
  return kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}
double MinusOne(const KROMathBox&) { return -1.0; }
using CylinderSkinCase = std::tuple<double, bool>;  // d, two faces
class CylinderSkin : public ::testing::TestWithParam<CylinderSkinCase> {};
TEST_P(CylinderSkin, BorderHalfCirclesOnTheOffset) {
  const double d = std::get<0>(GetParam()), r = 5 + d;
  const bool twoFaces = std::get<1>(GetParam());
  StageRun run(twoFaces ? TwoFaceCylinderSkin : OpenCylinderSkin, d > 0 ? One : MinusOne);
  CapturedStreams out;
  const CaughtError h = CatchError([&] {
    run.stage.Init();
    run.stage.Run();
  });
  if (h.number != -1) {
    out.End();
    FAIL() << h.number << " " << h.key << out.out.substr(0, 3000);
  }
  KROhkEdgeOff edges(&run.driver, run.body->GetDomain(1));
  const CaughtError e = CatchError([&] { edges.Run(); });
  out.End();
  EXPECT_EQ(e.number, -1) << e.key << out.out.substr(0, 3000);
  int arcs = 0, lines = 0;
  const double tr = 2 * KROPI * 5;  // the offset keeps the input's parameters
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    if (rep->GetStatus() != KROhkBasicEdgeRep::Final) continue;
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t);
      EXPECT_NEAR(std::hypot(ends[k].GetX(), ends[k].GetY()), r, 1e-7);
    }
    // Each p-curve rep ends where its p-curve does.
    for (KROhkPCurveRep* p = rep->GetFirstPCRep(); p; p = p->GetNextInERep())
      for (int k = 0; k < 2; ++k) {
        ASSERT_NE(p->GetEndAccuPt(k), nullptr);
        const KROSurParam uv = p->GetPCurve()->EvalSurParam(p->GetEndCrvParm(k));
        EXPECT_NEAR(p->GetEndAccuPt(k)->GetSurParam().GetU(), uv.GetU(), 1e-7);
      }
    if (std::fabs(ends[0].GetZ() - ends[1].GetZ()) > 1e-7) {
      // A vertical line: the seam, or an inner edge.
      ++lines;
      EXPECT_NEAR(std::fabs(ends[0].GetZ() - ends[1].GetZ()), 10, 1e-7);
      EXPECT_NEAR(ends[0].GetX(), ends[1].GetX(), 1e-7);
      EXPECT_NEAR(ends[0].GetY(), ends[1].GetY(), 1e-7);
      ASSERT_EQ(rep->GetNbPCReps(), 2);
      KROhkPCurveRep* sides[2] = {rep->GetFirstPCRep(), rep->GetFirstPCRep()->GetNextInERep()};
      EXPECT_EQ(sides[0]->GetFaceSideVsERep() * sides[1]->GetFaceSideVsERep(), -1);
      // On a closing line, one p-curve rep on each border; inside, both
      // on the line u = pi r.
      double u[2];
      for (int j = 0; j < 2; ++j) u[j] = sides[j]->GetPCurve()->EvalSurParam(sides[j]->GetEndCrvParm(0)).GetU();
      if (ends[0].GetX() > 0) {
        EXPECT_NEAR(std::fabs(u[0] - u[1]), tr, 1e-7);
      } else {
        EXPECT_NEAR(u[0], tr / 2, 1e-7);
        EXPECT_NEAR(u[1], tr / 2, 1e-7);
      }
      continue;
    }
    ++arcs;
    EXPECT_TRUE(std::fabs(ends[0].GetZ()) < 1e-7 || std::fabs(ends[0].GetZ() - 10) < 1e-7) << ends[0].GetZ();
    EXPECT_NEAR(ends[0].GetX() + ends[1].GetX(), 0, 1e-7);
    EXPECT_NEAR(ends[0].GetY() + ends[1].GetY(), 0, 1e-7);
    // The middle of the arc on the circle too.
    KROCrvParam p0, p1;
    rep->GetEndPOEC(0)->GetParamOnCurve(rep->GetEdgeCurve(), p0);
    rep->GetEndPOEC(1)->GetParamOnCurve(rep->GetEdgeCurve(), p1);
    const KROMathPoint m =
        rep->GetEdgeCurve()->EvalPoint(KROCrvParam(0.5 * (p0.GetParam() + p1.GetParam()), rep->GetEdgeCurve()));
    EXPECT_NEAR(std::hypot(m.GetX(), m.GetY()), r, 1e-7);
    EXPECT_EQ(rep->GetNbPCReps(), 1);
    EXPECT_NO_THROW(rep->CheckValid(1));
  }
  EXPECT_EQ(arcs, 4);
  EXPECT_EQ(lines, twoFaces ? 2 : 1);
  EXPECT_EQ(kro_fixtures::FinalVReps(run.context).size(), 4u);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusOne, CylinderSkin, ::testing::Combine(::testing::Values(1.0, -1.0), ::testing::Bool()));

// The square [0,10]^2 of the plane z = 0 with a round hole (centre
// (4,6), radius 2; two half circles) as a skin, by +3 and -3: the four
// outer border edges and the hole's two half circles go onto the offset
// plane, the half circles of radius 2 about (4,6) at z = d.
KROBody* HoledSquare(KROGeoFactory* f) { return kro_test::BuildHoledSquare(f, 10.0, 4.0, 6.0, 2.0).body; }
class HoledSquareSkin : public ::testing::TestWithParam<double> {};
TEST_P(HoledSquareSkin, OuterAndHoleBordersOnTheOffsetPlane) {
  const double d = GetParam();
  StageRun run(HoledSquare, d > 0 ? Three : MinusThree);
  CapturedStreams out;
  run.stage.Init();
  run.stage.Run();
  KROhkEdgeOff edges(&run.driver, run.body->GetDomain(1));
  const CaughtError e = CatchError([&] { edges.Run(); });
  out.End();
  EXPECT_EQ(e.number, -1) << e.key << out.out.substr(0, 3000);
  EXPECT_EQ(edges.GetNbMade(), 6);
  KROFace* face = static_cast<KROFace*>(kro_fixtures::CellsOf(run.body, 2).front());
  int16_t fgeo = 1;
  KROSurface* plane = face->GetSurface(&fgeo);
  KROSurParam middle;
  ASSERT_TRUE(plane->GetParamOfPoint(KROMathPoint(1, 1, 0), middle));
  const double z = d * fgeo * KROMathVector(plane->EvalNormal(middle)).GetZ();
  int sides = 0, halves = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    ASSERT_EQ(rep->GetStatus(), KROhkBasicEdgeRep::Final);
    KROCrvParam t[2];
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t[k]));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t[k]);
      EXPECT_NEAR(ends[k].GetZ(), z, 1e-9);
    }
    if (std::hypot(ends[0].GetX() - 4, ends[0].GetY() - 6) < 2 + 1e-7) {
      ++halves;
      for (const KROMathPoint& p : ends) EXPECT_NEAR(std::hypot(p.GetX() - 4, p.GetY() - 6), 2, 1e-7);
      EXPECT_NEAR(ends[0].GetX() + ends[1].GetX(), 8, 1e-7);
      const KROMathPoint m =
          rep->GetEdgeCurve()->EvalPoint(KROCrvParam(0.5 * (t[0].GetParam() + t[1].GetParam()), rep->GetEdgeCurve()));
      EXPECT_NEAR(std::hypot(m.GetX() - 4, m.GetY() - 6), 2, 1e-7);
    } else {
      ++sides;
      EXPECT_NEAR(ends[0].DistanceTo(ends[1]), 10, 1e-9);
    }
    EXPECT_EQ(rep->GetNbPCReps(), 1);
    EXPECT_NO_THROW(rep->CheckValid(1));
  }
  EXPECT_EQ(sides, 4);
  EXPECT_EQ(halves, 2);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusThree, HoledSquareSkin, ::testing::Values(3.0, -3.0));

// The same run through the domain driver makes the skin's result; once
// the context goes, the factory holds exactly its former objects and the
// result, and the skin carries none of the run's attributes.
TEST(InitialReps, SkinRunLeavesTheInputAsItWas) {
  FactoryScope f;
  KROBody* body = BoxCornerSkin(f);
  KROGeometryVector former;
  f.Get()->GetObjects(former);
  std::vector<int32_t> keys;
  KROBody* result = nullptr;
  {
    KROhkDbgPilot debug(1, 0);
    KROhkContext context(body, 1, &debug);
    KROManThick driver(&context, body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, Two);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { driver.Run(); });
    quiet.End();
    EXPECT_EQ(e.number, -1) << e.key;
    result = driver.GetResult();
    for (int k = 0; k < KROhkContext::NbKeys; ++k) keys.push_back(context.GetKey(static_cast<KROhkContext::Key>(k)));
  }
  ASSERT_NE(result, nullptr);
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  EXPECT_EQ(now, former);
  for (KROCell* cell : kro_fixtures::CellsOf(body, -1))
    for (int32_t key : keys) {
      EXPECT_FALSE(cell->HasAttribute(key)) << key;
      if (cell->GetDimension() == 2) {
        EXPECT_FALSE(static_cast<KROFace*>(cell)->GetSurface()->HasAttribute(key)) << key;
      } else if (cell->GetDimension() == 1) {
        EXPECT_FALSE(static_cast<KROEdge*>(cell)->GetCurve()->HasAttribute(key)) << key;
      }
    }
}

// An edge-curve rep lies on the skin's border when an edge rep of its ring
// stands for a border edge of the skin-border vertex rep of an ancestor
// of one of its ends: an edge rep between the reps of a border edge's two
// ends (their own ancestors, having no thick point yet), for that edge,
// is on the border; one for the fold between the fold's ends is not, nor
// is any on the box (a solid).
TEST(InitialReps, EdgeCurveRepsOnTheSkinBorder) {
  auto onBorder = [](StageRun& run, KROEdge* edge) {
    KROVertex* v[2] = {nullptr, nullptr};
    edge->GetVertices(&v[0], &v[1]);
    KROhkVertexRep* const ends[2] = {KROhkVertexRep::GetCurVRep(&run.context, v[0]),
                                     KROhkVertexRep::GetCurVRep(&run.context, v[1])};
    KROhkEdgeRep* rep = new KROhkEdgeRep(&run.context, ends, edge->GetCurve(), nullptr, 1,
                                         KROhkInitEdgeRep::Find(&run.context, edge), 1, nullptr);
    return rep->GetECrvRep()->IsOnSkinBorder();
  };
  StageRun skin(BoxCornerSkin, Two);
  skin.stage.Init();
  int border = 0, fold = 0;
  for (KROEdge* edge : skin.Edges()) {
    const int16_t answer = onBorder(skin, edge);
    if (FacesOf(edge, skin.body) == 1) {
      EXPECT_EQ(answer, 1);
      ++border;
    } else {
      EXPECT_EQ(answer, 0);
      ++fold;
    }
  }
  EXPECT_EQ(border, 6);
  EXPECT_EQ(fold, 1);
  StageRun box(kro_fixtures::Box, Two);
  box.stage.Init();
  for (KROEdge* edge : box.Edges()) EXPECT_EQ(onBorder(box, edge), 0);
}

// A skin-border vertex rep refuses a third border edge, on either side, as
// the input error "TopOpInNonManifold" (and a side other than 0 and 1);
// giving the same edge and neighbour again changes nothing. Deleting one
// leaves its vertex rep and its neighbours without link to it.
TEST(InitialReps, SkinBorderVertexRepSlots) {
  StageRun run(BoxCornerSkin, Two);
  run.stage.Init();
  KROhkSkinBorderVRep* s = KROhkSkinBorderVRep::Cast(KROhkAlgoElt::Next(run.context.GetChain(KROhkContext::Skbv), nullptr));
  ASSERT_NE(s, nullptr);
  KROEdge* edges[2] = {s->GetBorderEdge(0), s->GetBorderEdge(1)};
  KROhkSkinBorderVRep* neighbours[2] = {s->GetNeighbor(0), s->GetNeighbor(1)};
  KROEdge* other = nullptr;
  for (KROEdge* e : run.Edges())
    if (e != edges[0] && e != edges[1]) other = e;
  for (int side : {0, 1, 2, -1}) {
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { s->SetBorderEdge(side, other, nullptr); });
    quiet.End();
    EXPECT_EQ(e.key, "TopOpInNonManifold") << side;
    EXPECT_EQ(e.number, 6) << side;
  }
  {
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { s->SetBorderEdge(1, edges[1], neighbours[0]); });
    quiet.End();
    EXPECT_EQ(e.key, "TopOpInNonManifold");
  }
  s->SetBorderEdge(0, edges[0], neighbours[0]);
  s->SetBorderEdge(1, edges[1], nullptr);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(s->GetBorderEdge(side), edges[side]);
    EXPECT_EQ(s->GetNeighbor(side), neighbours[side]);
  }
  {
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { s->GetBorderEdge(2); });
    quiet.End();
    EXPECT_EQ(e.number, 13);
  }
  KROhkVertexRep* v = s->GetVRep();
  {
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { new KROhkSkinBorderVRep(&run.context, v); });
    quiet.End();
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(run.Count(KROhkContext::Skbv), 6);
  }
  delete s;
  EXPECT_EQ(v->GetSkinBorderVRep(), nullptr);
  for (KROhkSkinBorderVRep* n : neighbours)
    for (int side = 0; side < 2; ++side) EXPECT_NE(n->GetNeighbor(side), s);
}

// Two squares touching at one corner: four border edges meet there, so
// the stage's Init stops with "TopOpInNonManifold" and takes back all it
// made: no vertex rep, no skin-border vertex rep, no edge rep, and no
// initial edge rep keeps an end.
TEST(InitialReps, NonManifoldBorderLeavesNothing) {
  StageRun run(BowTie, One);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { run.stage.Init(); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpInNonManifold");
  EXPECT_EQ(e.number, 6);
  EXPECT_EQ(run.Count(KROhkContext::VRep), 0);
  EXPECT_EQ(run.Count(KROhkContext::Skbv), 0);
  EXPECT_EQ(run.Count(KROhkContext::ERep), 0);
  for (KROEdge* edge : run.Edges()) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetEndVRep(0), nullptr);
    EXPECT_EQ(rep->GetEndVRep(1), nullptr);
  }
}

// Every face of the box at 0: no face is touched, so the 8 vertices get
// final reps in the second pass, and each of the 12 edges a final edge rep
// between them on its own edge curve, standing for the edge, with its
// initial edge rep and its vertices' points on the curve, iso-topological.
// The stage then has nothing to move: the edge reps keep their ends.
TEST(InitialReps, UntouchedEdgesGetFinalEdgeReps) {
  StageRun run(kro_fixtures::Box, Zero);
  EXPECT_EQ(run.stage.Init(), 8);
  CheckEnds(run, 1);
  ASSERT_EQ(run.Count(KROhkContext::ERep), 12);
  for (KROEdge* edge : run.Edges()) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Find(&run.context, edge);
    ASSERT_NE(rep, nullptr);
    EXPECT_TRUE(rep->IsFinal());
    EXPECT_EQ(rep->GetCurEdge(), edge);
    EXPECT_EQ(rep->GetInitEdge(), edge);
    EXPECT_EQ(rep->GetInitERep(), KROhkInitEdgeRep::Find(&run.context, edge));
    EXPECT_EQ(rep->GetEdgeCurve(), edge->GetCurve());
    EXPECT_EQ(rep->GetIsoTopological(), 1);
    KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
    edge->GetVerticesPointsOnEdgeCurve(&points[0], &points[1]);
    KROVertex* v[2] = {nullptr, nullptr};
    edge->GetVertices(&v[0], &v[1]);
    for (int end = 0; end < 2; ++end) {
      EXPECT_EQ(rep->GetEndPOEC(end), points[end]);
      EXPECT_EQ(rep->GetEndVRep(end), KROhkVertexRep::GetCurVRep(&run.context, v[end]));
    }
  }
  EXPECT_EQ(run.stage.UpdateUntouchedEdgeReps(), 0);
}

// Only the top of the box moves (+2): its four sides are touched as its
// neighbours, the bottom is not. All 8 vertices lie on touched faces
// (initial reps); the bottom's 4 edges get final edge reps between the
// initial reps of their corners. After the stage their ends are the final
// reps of those corners (which stay where they are): each end's barycentre
// is its edge's vertex, within the resolution.
TEST(InitialReps, UntouchedEdgeRepsMoveOntoTheFinalReps) {
  StageRun run(kro_fixtures::Box, TopOnly);
  EXPECT_EQ(run.stage.Init(), 8);
  ASSERT_EQ(run.Count(KROhkContext::ERep), 4);
  std::vector<KROhkEdgeRep*> untouched;
  for (KROEdge* edge : run.Edges())
    if (KROhkEdgeRep* rep = KROhkEdgeRep::Find(&run.context, edge)) {
      untouched.push_back(rep);
      for (int end = 0; end < 2; ++end) {
        ASSERT_NE(rep->GetEndVRep(end), nullptr);
        EXPECT_EQ(rep->GetEndVRep(end)->IsFinal(), 0);
        EXPECT_LT(std::fabs(VertexPoint(rep->GetEndVRep(end)->GetVertex()).GetZ()), 1e-9);
      }
    }
  ASSERT_EQ(untouched.size(), 4u);
  CapturedStreams quiet;
  const CaughtError err = CatchError([&] { run.stage.Run(); });
  quiet.End();
  ASSERT_FALSE(err.raised) << err.number << " " << err.key << quiet.out << quiet.err;
  for (KROhkEdgeRep* rep : untouched) {
    KROVertex* v[2] = {nullptr, nullptr};
    rep->GetCurEdge()->GetVertices(&v[0], &v[1]);
    for (int end = 0; end < 2; ++end) {
      KROhkVertexRep* e = rep->GetEndVRep(end);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->IsFinal(), 1);
      EXPECT_LT(e->GetBarycenter(true).DistanceTo(VertexPoint(v[end])), run.context.GetTolerance());
    }
    EXPECT_NE(rep->GetEndVRep(0), rep->GetEndVRep(1));
  }
  EXPECT_EQ(run.stage.UpdateUntouchedEdgeReps(), 0);
}

// Before the homotopy, the untouched edge reps' ends are initial reps
// without thick points, so without clone: moving them is the internal
// error, and no end moves.
TEST(InitialReps, UntouchedEdgeRepsNeedTheirEndsClones) {
  StageRun run(kro_fixtures::Box, TopOnly);
  run.stage.Init();
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { run.stage.UpdateUntouchedEdgeReps(); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(e.key, "TopOpIntShell");
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el))
    for (int end = 0; end < 2; ++end) EXPECT_EQ(KROhkEdgeRep::Cast(el)->GetEndVRep(end)->IsFinal(), 0);
}

// The final reps need two free mark slots of the vertex reps and two of
// the thick points: with the vertex reps' slots all taken, the internal
// error, and the thick points' slots are free again.
TEST(InitialReps, FinalRepsWithoutFreeMarkSlots) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkChainMaster* vreps = run.context.GetChain(KROhkContext::VRep);
  KROhkChainMaster* tpts = run.context.GetChain(KROhkContext::Tp);
  for (int slot = 1; slot <= vreps->GetNbMarkSlots(); ++slot) KROhkAlgoElt::ReserveMark(vreps, slot);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROhkHomotp::ComputeVertices(&run.context, KROhkUtilScanAllTpts); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  for (int slot = 1; slot <= tpts->GetNbMarkSlots(); ++slot) EXPECT_EQ(tpts->IsMarkReserved(slot), 0) << slot;
  KROhkAlgoElt::ReleaseMark(vreps, 0, "test");
  KROhkHomotp::ComputeVertices(&run.context, KROhkUtilScanAllTpts);
  for (KROhkChainMaster* chain : {vreps, tpts})
    for (int slot = 1; slot <= chain->GetNbMarkSlots(); ++slot) EXPECT_EQ(chain->IsMarkReserved(slot), 0);
}

// The initial thick points of every rep, undone when one rep fails: a rep
// without vertex, oldest in the chain, is the last one given points and
// refuses (internal error 13). The box's 8 reps, filled before it, lose
// their points and districts again: no thick point and no sector is left,
// every initial rep can be filled again.
TEST(InitialReps, FailedInitialPointsLeaveNoHalfMadeRep) {
  StageRun run(kro_fixtures::Box, Two);
  new KROhkVertexRep(&run.context, nullptr, 0);
  EXPECT_EQ(run.stage.Init(), 8);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { run.stage.SetInitialThkPoints(); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(run.Count(KROhkContext::Tp), 0);
  EXPECT_EQ(run.Count(KROhkContext::Sector), 0);
  EXPECT_EQ(run.Count(KROhkContext::VRep), 9);
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::VRep);
  int refilled = 0;
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(el);
    EXPECT_EQ(rep->GetFirstThkPoint(), nullptr);
    EXPECT_EQ(rep->GetDistrict(), nullptr);
    if (!rep->GetVertex()) continue;
    rep->SetThkPoints(run.body->GetDomain(1));
    EXPECT_EQ(rep->CountThkPoints(), 1);
    ++refilled;
  }
  EXPECT_EQ(refilled, 8);
}

// The stage's counts, only with its row's trace on: the reps made in the
// pass over touched faces and in the pass over untouched ones, the orphans
// of the final reps.
TEST(InitialReps, CountTraces) {
  struct Case {
    double (*rule)(const KROMathBox&);
    const char* touched;
    const char* untouched;
  };
  for (const Case& c : {Case{Two, "NbTouchedVtx = 8", "NbUnTouchedVtx = 0"},
                        Case{Zero, "NbTouchedVtx = 0", "NbUnTouchedVtx = 8"}})
    for (int16_t level : {0, 1}) {
      KROhkDbgPilot::Get()->SetDbg(kHomotopyRow, level);
      StageRun run(kro_fixtures::Box, c.rule);
      CapturedStreams out;
      run.stage.Init();
      out.End();
      KROhkDbgPilot::Get()->SetDbg(kHomotopyRow, 0);
      if (!level) {
        EXPECT_EQ(out.out, "");
        continue;
      }
      EXPECT_NE(out.out.find(c.touched), std::string::npos) << out.out;
      EXPECT_NE(out.out.find(c.untouched), std::string::npos) << out.out;
    }

  // Two final points without accumulation point: two orphans.
  for (int16_t level : {0, 1}) {
    KROhkDbgPilot::Get()->SetDbg(kHomotopyRow, level);
    kro_fixtures::ThickRun run(kro_fixtures::Box);
    KROhkVertexRep* rep = new KROhkVertexRep(&run.context, nullptr, 0);
    for (int i = 0; i < 2; ++i) {
      kro_fixtures::StillPoint* root = new kro_fixtures::StillPoint(&run.context, 2, nullptr, rep);
      root->SetStatus(KROhkPoint::Initial);
      (new kro_fixtures::StillPoint(&run.context, 2, root))->SetStatus(KROhkPoint::Final);
    }
    CapturedStreams out;
    KROhkHomotp::ComputeVertices(&run.context, KROhkUtilScanAllTpts);
    out.End();
    KROhkDbgPilot::Get()->SetDbg(kHomotopyRow, 0);
    if (level)
      EXPECT_NE(out.out.find("NbOrphans = 2"), std::string::npos) << out.out;
    else
      EXPECT_EQ(out.out, "");
  }
}

}  // namespace

namespace {

// The square skin by +3 with its edge y = 10 extrapolated by 2 (no
// propagation: its neighbours take 0).
struct ExtrapolatedSquareRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  kro_fixtures::CaughtError error;
  std::string log;
  explicit ExtrapolatedSquareRun(bool turned)
      : body(turned ? TurnedSquare(f) : Square(f)), context(body, 1, &debug), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, Three);
    for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&a, &b);
      const KROMathPoint p = kro_fixtures::VertexPoint(a), q = kro_fixtures::VertexPoint(b);
      const KROMathPoint y0 = SquareCorner(turned, 0, 10), y1 = SquareCorner(turned, 10, 10);
      if ((p.DistanceTo(y0) < 1e-9 && q.DistanceTo(y1) < 1e-9) || (p.DistanceTo(y1) < 1e-9 && q.DistanceTo(y0) < 1e-9))
        KROhkUtilAttrib::SetExtrapolationValue(&context, static_cast<KROEdge*>(c), KROGiveUniqueAttributeKey(), 2.0, 0);
    }
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    error = CatchError([&] { driver.Run(); });
    quiet.End();
    log = quiet.out + quiet.err;
  }
};

// The option of the thickness debug pilot read from the environment
// while it lives.
struct PilotOption {
  std::string name;
  PilotOption(const char* option, const char* value) : name(std::string("KROPLXDebugThick") + option) {
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv(name.c_str(), value, 1);
  }
  ~PilotOption() {
    unsetenv(name.c_str());
    unsetenv("KROPLXDebugThickPilot");
  }
};

// The square's edge y = 10 carried to y = 12 by the plane across the
// border (its directional sectors at both corners): on the offset plane
// z = 3 the border reps are the edge y = 12, 10 long, the two sides of 12
// and the edge y = 0, by either rebuild, plain and turned; the run goes
// through the edge stage and the skin rebuild into its result.
class ExtrapolatedSquare : public ::testing::TestWithParam<std::tuple<bool, bool>> {};
TEST_P(ExtrapolatedSquare, BorderCarriedByTheExtrapolation) {
  const bool turned = std::get<0>(GetParam());
  std::unique_ptr<PilotOption> plug;
  if (std::get<1>(GetParam())) plug.reset(new PilotOption("PlugWithInits", "1"));
  ExtrapolatedSquareRun run(turned);
  ASSERT_EQ(run.context.GetPilot().GetPlugWithInits(), std::get<1>(GetParam()) ? 1 : 0);
  EXPECT_EQ(run.error.number, -1) << run.error.key << run.log;
  ASSERT_NE(run.driver.GetResult(), nullptr);
  const KROMathVector n = SquareU(turned) ^ SquareV(turned);
  auto at = [&](double u, double v) { return SquareCorner(turned, u, v) + n * 3.0; };
  struct Expected {
    KROMathPoint a, b;
  };
  const Expected expected[] = {{at(0, 12), at(10, 12)}, {at(0, 0), at(0, 12)}, {at(10, 0), at(10, 12)},
                               {at(0, 0), at(10, 0)}};
  int matched[4] = {0, 0, 0, 0};
  int total = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    if (rep->GetStatus() != KROhkBasicEdgeRep::Final) continue;
    ++total;
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t);
    }
    for (int i = 0; i < 4; ++i) {
      const Expected& x = expected[i];
      if ((ends[0].DistanceTo(x.a) < 1e-6 && ends[1].DistanceTo(x.b) < 1e-6) ||
          (ends[0].DistanceTo(x.b) < 1e-6 && ends[1].DistanceTo(x.a) < 1e-6))
        ++matched[i];
    }
    EXPECT_NO_THROW(rep->CheckValid(1));
  }
  EXPECT_EQ(total, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(matched[i], 1) << i;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) EXPECT_NO_THROW(v->CheckValid(1));
}
INSTANTIATE_TEST_SUITE_P(PlainAndTurned, ExtrapolatedSquare, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace

namespace {

// The skin swept along the frame's third axis over [0, 10] by the cubic
// Bezier (0,0) (4,0) (8,2) (10,6) of its first two axes: a Bezier surface
// of degree (3, 1) whose normal Su x Sv is (y', -x', 0) in the frame. The
// plain frame and the square's turned one.
KROBody* SweptSkin(KROGeoFactory* f, bool turned) {
  const KROMathVector w = SquareU(turned) ^ SquareV(turned);
  const double c[4][2] = {{0, 0}, {4, 0}, {8, 2}, {10, 6}};
  std::vector<KROMathPoint> poles;
  for (const auto& p : c)
    for (double z : {0.0, 10.0}) poles.push_back(SquareCorner(turned, p[0], p[1]) + w * z);
  return kro_fixtures::MakeSurfaceSkin(f, f->CreateBezierSurface(4, 2, poles));
}
KROBody* PlainSweptSkin(KROGeoFactory* f) { return SweptSkin(f, false); }
KROBody* TurnedSweptSkin(KROGeoFactory* f) { return SweptSkin(f, true); }
double MinusOneSkin(const KROMathBox&) { return -1.0; }
double OneSkin(const KROMathBox&) { return 1.0; }

// The whole run through the driver on a skin offset by the rule.
struct SkinDriverRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  kro_fixtures::CaughtError error;
  std::string log;
  SkinDriverRun(KROBody* (*make)(KROGeoFactory*), double (*rule)(const KROMathBox&))
      : body(make(f)), context(body, 1, &debug), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    error = CatchError([&] { driver.Run(); });
    quiet.End();
    log = quiet.out + quiet.err;
  }
};

// Length of the rep's curve between its end points, by adaptive Simpson
// on the speed (halves agreeing within 1e-12).
double CurveLength(KROhkEdgeRep* e) {
  KROEdgeCurve* c = e->GetEdgeCurve();
  KROCrvParam p0, p1;
  e->GetEndPOEC(0)->GetParamOnCurve(c, p0);
  e->GetEndPOEC(1)->GetParamOnCurve(c, p1);
  double a = std::min(p0.GetParam(), p1.GetParam()), b = std::max(p0.GetParam(), p1.GetParam());
  auto speed = [c](double t) {
    KROMathPoint p;
    KROMathVector d;
    c->Evaluate(t, &p, &d);
    return d.Norm();
  };
  std::function<double(double, double, double, double, double, int)> simpson =
      [&](double lo, double hi, double flo, double fmid, double fhi, int depth) {
        const double m = 0.5 * (lo + hi), flm = speed(0.5 * (lo + m)), frm = speed(0.5 * (m + hi));
        const double whole = (hi - lo) / 6 * (flo + 4 * fmid + fhi);
        const double left = (m - lo) / 6 * (flo + 4 * flm + fmid), right = (hi - m) / 6 * (fmid + 4 * frm + fhi);
        if (depth > 40 || std::fabs(left + right - whole) < 1e-12) return left + right;
        return simpson(lo, m, flo, flm, fmid, depth + 1) + simpson(m, hi, fmid, frm, fhi, depth + 1);
      };
  return simpson(a, b, speed(a), speed(0.5 * (a + b)), speed(b), 0);
}

// Offset along (y', -x', 0) by +1 and -1 (the curve turns left by
// atan2(4, 2), so the offset to its right is that much longer): the curved
// border reps at the frame's heights 0 and 10 are L + atan2(4, 2) =
// 13.3975390 and L - atan2(4, 2) = 11.1832415 long (L = 12.2903903), the
// straight ones 10, between the ends of the offset curve (each end moved
// by d along the end's normal); plain and turned, by either rebuild, the
// run goes through the edge stage and the skin rebuild into its result.
class SweptBezierSkin : public ::testing::TestWithParam<std::tuple<double, bool, bool>> {};
TEST_P(SweptBezierSkin, CurvedBordersOffsetByTheTurn) {
  const double d = std::get<0>(GetParam());
  const bool turned = std::get<1>(GetParam());
  std::unique_ptr<PilotOption> plug;
  if (std::get<2>(GetParam())) plug.reset(new PilotOption("PlugWithInits", "1"));
  SkinDriverRun run(turned ? TurnedSweptSkin : PlainSweptSkin, d > 0 ? OneSkin : MinusOneSkin);
  EXPECT_EQ(run.error.number, -1) << run.error.key << run.log;
  ASSERT_NE(run.driver.GetResult(), nullptr);
  const double curved = 12.2903903 + d * std::atan2(4.0, 2.0);
  const KROMathVector w = SquareU(turned) ^ SquareV(turned);
  // The ends of the offset curve: (0,0) moved along (0,-1), (10,6) along
  // (2,-1)/sqrt 5 (the end tangent (2,4)).
  const KROMathPoint start = SquareCorner(turned, 0, -d);
  const KROMathPoint end = SquareCorner(turned, 10 + 2 * d / std::sqrt(5.0), 6 - d / std::sqrt(5.0));
  int curvedReps = 0, straightReps = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(el);
    if (rep->GetStatus() != KROhkBasicEdgeRep::Final) continue;
    EXPECT_NO_THROW(rep->CheckValid(1));
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(rep->GetEndPOEC(k)->GetParamOnCurve(rep->GetEdgeCurve(), t));
      ends[k] = rep->GetEdgeCurve()->EvalPoint(t);
    }
    const double chord = ends[0].DistanceTo(ends[1]);
    bool matched = false;
    for (double z : {0.0, 10.0}) {
      const KROMathPoint a = start + w * z, b = end + w * z;
      if ((ends[0].DistanceTo(a) < 1e-6 && ends[1].DistanceTo(b) < 1e-6) ||
          (ends[0].DistanceTo(b) < 1e-6 && ends[1].DistanceTo(a) < 1e-6)) {
        matched = true;
        ++curvedReps;
        EXPECT_NEAR(CurveLength(rep), curved, 1e-4 * curved);
      }
    }
    for (const KROMathPoint& p : {start, end}) {
      const KROMathPoint q = p + w * 10.0;
      if ((ends[0].DistanceTo(p) < 1e-6 && ends[1].DistanceTo(q) < 1e-6) ||
          (ends[0].DistanceTo(q) < 1e-6 && ends[1].DistanceTo(p) < 1e-6)) {
        matched = true;
        ++straightReps;
        EXPECT_NEAR(chord, 10.0, 1e-6);
      }
    }
    EXPECT_TRUE(matched) << ends[0].GetX() << " " << ends[0].GetY() << " " << ends[0].GetZ() << " / "
                         << ends[1].GetX() << " " << ends[1].GetY() << " " << ends[1].GetZ();
  }
  EXPECT_EQ(curvedReps, 2);
  EXPECT_EQ(straightReps, 2);
}
INSTANTIATE_TEST_SUITE_P(PlusMinusTurnedBySegments, SweptBezierSkin,
                         ::testing::Combine(::testing::Values(1.0, -1.0), ::testing::Bool(), ::testing::Bool()));

}  // namespace

namespace {

// The open cylinder skin r = 5, h = 10 offset by 1 with its top rim
// extrapolated by 1.5: the districts make the rim's directional sectors
// (the annulus z = 10 beyond the rim, two halves), and the curve/surface
// point of the rim against the cylinder at the seam's vertex (5, 0, 10)
// stops on the border of the cylinder's half-period limits at its seam.
// The seam rescue takes the cylinder across (u = 0 to u = 2 pi R), makes
// the seam line the closure iso-curve (one curve for both borders, with
// the offset 1 the edge stage will build) and runs the curve/surface
// tri-points of the seam line with each directional half: the one on the
// far half reaches the closed form, the seam line's offset x = 6, y = 0
// meeting the extrapolated rim's height z = 11.5. The whole run then stops
// at the other rim vertex (-5, 0, 10), whose image lies above the
// cylinder's top border: the extrapolation the offset surface does not
// have, KROTopOpIntError 20. Plain, and turned (the frame of the turned
// square, through (7, -4, 2)).
struct CylinderRimRun {
  FactoryScope f;
  KROhkDbgPilot debug{1, 0};
  bool turned;
  KROBody* body;
  KROhkContext context;
  KROManThick driver;
  static KROMathAxis Frame(bool turned) {
    const KROMathVector u = SquareU(turned), v = SquareV(turned), w = u ^ v;
    return KROMathAxis(SquareCorner(turned, 0, 0), KROMathDirection(u.GetX(), u.GetY(), u.GetZ()),
                       KROMathDirection(v.GetX(), v.GetY(), v.GetZ()), KROMathDirection(w.GetX(), w.GetY(), w.GetZ()));
  }
  // The point of local coordinates (x, y, z) in the frame.
  KROMathPoint At(double x, double y, double z) const {
    return SquareCorner(turned, x, y) + (SquareU(turned) ^ SquareV(turned)) * z;
  }
  explicit CylinderRimRun(bool turnedFrame)
      : turned(turnedFrame),
        body(kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(Frame(turned), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI))),
        context(body, 1, &debug),
        driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, OneSkin);
    int extrapolated = 0;
    for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
      KROMathBox b;
      static_cast<KROEdge*>(c)->GetBoundingBox(b);
      // The top rim: the box's centre above mid-height (the seam's is
      // at mid-height, the bottom rim's below).
      if ((b.GetCenter() - At(0, 0, 0)) * (SquareU(turned) ^ SquareV(turned)) < 7.5 || extrapolated) continue;
      KROhkUtilAttrib::SetExtrapolationValue(&context, static_cast<KROEdge*>(c), KROGiveUniqueAttributeKey(), 1.5, 1);
      ++extrapolated;
    }
    EXPECT_EQ(extrapolated, 1);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  }
  KROVertex* VertexAt(const KROMathPoint& p) {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0)) {
      KROVertex* v = static_cast<KROVertex*>(c);
      if (v->GetPoint()->GetMathPoint().DistanceTo(p) < 1e-9) return v;
    }
    return nullptr;
  }
};

class ExtrapolatedCylinderRim : public ::testing::TestWithParam<bool> {};
// Plain only: turned, the seam line's tri-point with the far directional
// half starts on that half's border (the rim's end at the seam) and its
// homotopy stops there at once by rounding.
TEST(ExtrapolatedCylinderRimPlain, SeamRescueCrossesTheSeam) {
  CylinderRimRun run(false);
  KROVertex* seamVertex = run.VertexAt(run.At(5, 0, 10));
  ASSERT_NE(seamVertex, nullptr);
  CapturedStreams quiet;
  KROhkVertexRep* rep = nullptr;
  const auto error = CatchError([&] { rep = run.driver.RunOnOneVertex(seamVertex); });
  quiet.End();
  EXPECT_EQ(error.key, "") << quiet.out << quiet.err;
  ASSERT_NE(rep, nullptr);
  // The seam line is the closure curve of both borders of the cylinder,
  // carrying the offset reached.
  KROSurface* cylinder = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 2)) cylinder = static_cast<KROFace*>(c)->GetSurface();
  const KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, cylinder);
  ASSERT_NE(att, nullptr);
  KROhkIsoCurve* seam = att->GetIsoCurve(0, 0.0, 0);
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(att->GetIsoCurve(1, 0.0, 0), seam);
  EXPECT_NE(seam->GetOffsetEdgeCurve(1.0, cylinder), nullptr);
  {
    KROCrvLimits l;
    seam->GetEdgeCurve()->GetLimits(l);
    for (double t : {l.GetLowValue(), l.GetHighValue()}) {
      const KROMathVector q = seam->GetEdgeCurve()->EvalPoint(KROCrvParam(t, seam->GetEdgeCurve())) - run.At(0, 0, 0);
      EXPECT_NEAR(q * SquareU(run.turned), 5.0, 1e-9);
      EXPECT_NEAR(q * SquareV(run.turned), 0.0, 1e-9);
    }
  }
  // A tri-point on the seam line with the cylinder on both sides of its
  // seam reaches (6, 0, 11.5), Waiting for its edge reps.
  int onSeam = 0, atImage = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el; el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    auto* p = dynamic_cast<KROCrvSurTriPoint*>(KROhkPoint::Cast(el));
    if (!p || p->GetEdgeCurve() != seam->GetEdgeCurve()) continue;
    if (p->GetSurface(0) != cylinder || p->GetSurface(1) != cylinder) continue;
    // The two made by the rescue, one with each directional half.
    KROhkPoint* r = p->GetResult();
    if (!r || r == p) continue;
    ++onSeam;
    const double u[2] = {p->GetSurParam(0).GetU(), p->GetSurParam(1).GetU()};
    EXPECT_NEAR(std::fabs(u[0] - u[1]), 10.0 * KROPI, 1e-9);
    if (r->GetStatus() != KROhkPoint::Waiting && r->GetStatus() != KROhkPoint::Final) continue;
    if (kro_fixtures::ImageOf(r).DistanceTo(run.At(6, 0, 11.5)) < 1e-6) ++atImage;
  }
  EXPECT_GE(onSeam, 2);
  EXPECT_EQ(atImage, 1);
}

TEST_P(ExtrapolatedCylinderRim, WholeRunNeedsTheCylinderExtended) {
  CylinderRimRun run(GetParam());
  CapturedStreams quiet;
  const auto error = CatchError([&] { run.driver.Run(); });
  quiet.End();
  EXPECT_EQ(error.key, "TopOpIntShellSurfaceExtrapolation");
  EXPECT_EQ(error.number, 20);
  EXPECT_NE(quiet.err.find("for isopare Vmax\nCase Of The Third Surface\n"), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.out.find("BFTIER 1 in KROhkSeamCrvSurKO"), std::string::npos) << quiet.out;
}
INSTANTIATE_TEST_SUITE_P(PlainTurned, ExtrapolatedCylinderRim, ::testing::Bool());

}  // namespace
