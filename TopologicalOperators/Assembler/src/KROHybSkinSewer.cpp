#include "KROHybSkinSewer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybNeighbVertex.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

struct LoopUse {
  KROEdge* edge;
  int16_t side;
};

struct FaceData {
  KROFace* face;
  int16_t orientation;
  std::vector<std::pair<int16_t, std::vector<LoopUse>>> loops;  // location, uses
};

struct EdgeData {
  KROEdge* edge;
  int start = -1, end = -1;  // vertex groups
  int face = -1;             // first face met
  int rep = -1;              // edge it is merged into (itself when none)
  int16_t rel = 1;           // direction against its representative
  KROEdge* out = nullptr;
};

void ReportFrom(KROPLXJournalList* journal, const std::vector<KROGeometry*>& origins, KROGeometry* result) {
  if (!journal) return;
  KROListPtrKROGeometry a, b;
  for (KROGeometry* g : origins) a.Append(g);
  b.Append(result);
  journal->Report(origins.size() > 1 ? 25 : 23, a, b, nullptr);
}

// The edge's parameters at its start and end vertices on its own curve.
KROCrvLimits EdgeLimits(KROEdge* e, KROCrvParam& p0, KROCrvParam& p1) {
  e->GetVerticesParamsOnEdgeCurve(&p0, &p1);
  const double a = p0.GetParam(), b = p1.GetParam();
  return KROCrvLimits(std::min(a, b), std::max(a, b));
}

// Whether the two edges' curves coincide over both edges within the
// tolerance; `orientation` is then the direction of the second curve
// against the first.
bool Confused(KROGeoFactory* factory, KROEdge* a, KROEdge* b, double tolerance, int& orientation) {
  KROCrvParam a0, a1, b0, b1;
  const KROCrvLimits la = EdgeLimits(a, a0, a1), lb = EdgeLimits(b, b0, b1);
  KROEdgeCurve* ca = a->GetCurve();
  KROEdgeCurve* cb = b->GetCurve();
  if (!ca || !cb) return false;
  bool total = false;
  KRO_TRY {
    KROConfusionCrvCrv op(factory, ca, la, cb, lb, tolerance);
    op.Run();
    if (op.IsTotal()) {
      double x0, x1, y0, y1;
      op.GetPiece(1, x0, x1, y0, y1, orientation);
      total = true;
    }
  }
  KRO_CATCH(KROError, e) {
    // A pair the confusion cannot decide is not merged.
    total = false;
  }
  KRO_ENDTRY
  return total;
}

}  // namespace

KROHybSkinSewer::KROHybSkinSewer(KROGeoFactory* factory, double tolerance, KROPLXJournalList* journal)
    : _factory(factory), _tolerance(tolerance), _journal(journal) {}

void KROHybSkinSewer::Run(const std::vector<Input>& inputs, KROBody* target, std::vector<KROShell*>& shells) {
  _mergedVertices = _mergedEdges = 0;
  shells.clear();
  if (!(_tolerance > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
  // Faces, their loops, their edges and vertices, each once, in input order.
  std::vector<FaceData> faces;
  std::vector<EdgeData> edges;
  std::map<KROEdge*, int> edgeIndex;
  std::vector<KROVertex*> vertices;
  std::map<KROVertex*, int> vertexIndex;
  // Every face is checked before anything is made: a surface, at least
  // one loop, and edges with a curve and two vertices.
  for (const Input& in : inputs) {
    if (!in.face) continue;
    if (!in.face->GetSurface()) KRO_HYB_RAISE_INPUT(0x20001);
    int loops = 0;
    for (int32_t d = 1; d <= in.face->GetNbDomains(); ++d) {
      KRODomain* loop = in.face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      ++loops;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i));
        KROVertex *a = nullptr, *b = nullptr;
        if (e) e->GetVertices(&a, &b);
        if (!e || !e->GetCurve()) KRO_HYB_RAISE_INPUT(0x20001);
        if (!a || !b) KRO_HYB_RAISE_INPUT(0x20002);
      }
    }
    if (loops == 0) KRO_HYB_RAISE_INPUT(0x20002);
  }
  for (const Input& in : inputs) {
    if (!in.face) continue;
    FaceData fd{in.face, in.orientation == -1 ? int16_t(-1) : int16_t(1), {}};
    for (int32_t d = 1; d <= in.face->GetNbDomains(); ++d) {
      KRODomain* loop = in.face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      std::vector<LoopUse> uses;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        int16_t side = 1;
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i, &side));
        if (!e) continue;
        uses.push_back({e, side});
        if (edgeIndex.count(e)) continue;
        edgeIndex[e] = static_cast<int>(edges.size());
        EdgeData ed;
        ed.edge = e;
        ed.face = static_cast<int>(faces.size());
        edges.push_back(ed);
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        for (KROVertex* v : {a, b})
          if (v && !vertexIndex.count(v)) {
            vertexIndex[v] = static_cast<int>(vertices.size());
            vertices.push_back(v);
          }
      }
      fd.loops.push_back({loop->GetLocation(), uses});
    }
    faces.push_back(fd);
  }
  // Vertex groups.
  KROHybNeighbVertex neighbours(vertices, _tolerance);
  const std::vector<int>& group = neighbours.GetGroups();
  for (EdgeData& ed : edges) {
    KROVertex *a = nullptr, *b = nullptr;
    ed.edge->GetVertices(&a, &b);
    ed.start = group[static_cast<size_t>(vertexIndex[a])];
    ed.end = group[static_cast<size_t>(vertexIndex[b])];
  }
  // Edge merges: an edge of another face with the same two vertex groups
  // and a coinciding curve.
  std::map<std::pair<int, int>, std::vector<int>> byEnds;
  for (size_t i = 0; i < edges.size(); ++i) {
    edges[i].rep = static_cast<int>(i);
    byEnds[{std::min(edges[i].start, edges[i].end), std::max(edges[i].start, edges[i].end)}].push_back(
        static_cast<int>(i));
  }
  std::vector<int> mergedCount(edges.size(), 1);
  for (auto& bucket : byEnds) {
    std::vector<int>& list = bucket.second;
    for (size_t x = 0; x < list.size(); ++x) {
      EdgeData& a = edges[static_cast<size_t>(list[x])];
      if (a.rep != list[x] || mergedCount[static_cast<size_t>(list[x])] > 1) continue;
      for (size_t y = x + 1; y < list.size(); ++y) {
        EdgeData& b = edges[static_cast<size_t>(list[y])];
        if (b.rep != list[y] || b.face == a.face || mergedCount[static_cast<size_t>(list[y])] > 1) continue;
        int orientation = 1;
        if (!Confused(_factory, a.edge, b.edge, _tolerance, orientation)) continue;
        if (a.start != a.end) {
          b.rel = b.start == a.start ? int16_t(1) : int16_t(-1);
        } else {
          int16_t oa = 1, ob = 1;
          a.edge->GetCurve(&oa);
          b.edge->GetCurve(&ob);
          b.rel = static_cast<int16_t>(orientation * oa * ob);
        }
        b.rep = list[x];
        ++mergedCount[static_cast<size_t>(list[x])];
        ++_mergedEdges;
        break;
      }
    }
  }
  // Output vertices, one per group in use.
  std::map<int, KROVertex*> outVertex;
  std::map<int, KROMacroPoint*> outPoint;
  std::map<int, std::vector<KROGeometry*>> groupOrigins;
  for (size_t i = 0; i < vertices.size(); ++i) groupOrigins[group[i]].push_back(vertices[i]);
  auto vertexOf = [&](int g) {
    auto it = outVertex.find(g);
    if (it != outVertex.end()) return it->second;
    KROVertex* v = target->CreateVertex();
    KROMacroPoint* m = _factory->CreateMacroPoint();
    v->SetPoint(m);
    outVertex[g] = v;
    outPoint[g] = m;
    if (groupOrigins[g].size() > 1) ++_mergedVertices;
    ReportFrom(_journal, groupOrigins[g], v);
    return v;
  };
  // Output edges, one per representative, on its curve.
  for (size_t i = 0; i < edges.size(); ++i) {
    EdgeData& ed = edges[i];
    if (ed.rep != static_cast<int>(i)) continue;
    int16_t orientation = 1;
    KROEdgeCurve* curve = ed.edge->GetCurve(&orientation);
    KROEdge* out = target->CreateEdge();
    out->SetCurve(curve, orientation);
    KROCrvParam p0, p1;
    ed.edge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
    KROPointOnEdgeCurve* s = _factory->CreatePointOnEdgeCurve(curve, KROCrvParam(p0.GetParam(), curve), curve);
    KROPointOnEdgeCurve* e = _factory->CreatePointOnEdgeCurve(curve, KROCrvParam(p1.GetParam(), curve), curve);
    KROVertex* vs = vertexOf(ed.start);
    KROVertex* ve = vertexOf(ed.end);
    outPoint[ed.start]->AddPoint(s);
    outPoint[ed.end]->AddPoint(e);
    out->AddBoundingCell(vs, 1, nullptr, s);
    out->AddBoundingCell(ve, -1, nullptr, e);
    ed.out = out;
  }
  std::map<int, std::vector<KROGeometry*>> edgeOrigins;
  for (size_t i = 0; i < edges.size(); ++i) {
    EdgeData& ed = edges[i];
    if (ed.rep != static_cast<int>(i)) {
      ed.out = edges[static_cast<size_t>(ed.rep)].out;
    } else {
      ed.rel = 1;
    }
    edgeOrigins[ed.rep].push_back(ed.edge);
  }
  for (auto& o : edgeOrigins) ReportFrom(_journal, o.second, edges[static_cast<size_t>(o.first)].out);
  // Output faces.
  KROListPtrKROCell outFaces;
  std::vector<int16_t> orientations;
  for (const FaceData& fd : faces) {
    int16_t so = 1;
    KROSurface* surface = fd.face->GetSurface(&so);
    KROFace* face = target->CreateFace();
    face->SetSurface(surface, so);
    std::vector<KRODomain*> loops;
    for (const auto& l : fd.loops) {
      KROLoop* loop = target->CreateLoop(l.first == -1 ? int16_t(-1) : int16_t(1));
      face->AddDomain(loop);
      for (const LoopUse& u : l.second) {
        const EdgeData& ed = edges[static_cast<size_t>(edgeIndex[u.edge])];
        KROPCurve* pcurve = u.edge->GetGeometryOnFace(fd.face, u.side);
        face->AddBoundingCell(ed.out, static_cast<int16_t>(u.side * ed.rel), loop, pcurve);
      }
      loops.push_back(loop);
    }
    for (KRODomain* loop : loops) loop->Done();
    ReportFrom(_journal, {fd.face}, face);
    outFaces.Append(face);
    orientations.push_back(fd.orientation);
  }
  // Shells: the faces connected to the first face left, with its orientation.
  while (outFaces.Size() > 0) {
    KROFace* first = static_cast<KROFace*>(outFaces[1]);
    // The orientations follow the faces left in the list.
    KROListPtrKROCell before = outFaces;
    KROShell* shell = KROTopTools::MakeShellFromFaces(target, outFaces, first, orientations.front());
    std::vector<int16_t> kept;
    for (int i = 1; i <= before.Size(); ++i)
      if (outFaces.Locate(before[i])) kept.push_back(orientations[static_cast<size_t>(i - 1)]);
    orientations.swap(kept);
    shells.push_back(shell);
  }
}
