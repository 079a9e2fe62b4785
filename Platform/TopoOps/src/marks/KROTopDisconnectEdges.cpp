// Edges split at marked vertices: the shell's edges at their marks, a wire
// at the vertices of a cutting body, an isolated vertex put into a cell;
// and the chaining of cutting edges into wires.
//
// An edge is split in place: pieces on its curve between its vertices and
// the inserted ones replace it in every face and wire of the body holding
// it, and the edge leaves the factory (its subdivision reported when edge
// reporting is on).
#include <algorithm>
#include <map>
#include <mutex>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROMacroPoint.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROSurface.h"
#include "KROGeoFactory.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROKernelErrors.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVertexInFace.h"
#include "KROWire.h"

using kro_topoops::KROTopCheckArgument;

namespace {

using Inner = std::vector<std::pair<double, KROVertex*>>;

// Gathers for each edge the vertices to cut it at, with their parameters on its curve, and hands
// the list to KROTopSplitEdgeAt, which makes the pieces and puts them in the edge's place. Where
// several edges are cut, all lists are complete before the first split, because a split may remove
// its edge from the factory. Crossing cutting edges take two calls: IntersectCuttingEdges records
// the vertices in a table shared by all operators, and SplitCuttingEdge later takes them out and
// cuts. CreateWiresFromCuttings splits nothing and chains marked edges by their shared vertices.
KROVertex* Start(const KROEdge* e) {
  KROVertex* v = nullptr;
  e->GetVertices(&v, nullptr);
  return v;
}
KROVertex* End(const KROEdge* e) {
  KROVertex* v = nullptr;
  e->GetVertices(nullptr, &v);
  return v;
}

// Adds a vertex to split the edge at, unless it is an end or listed.
void AddInner(Inner& list, const KROEdge* e, KROVertex* v, double t) {
  if (!v || v == Start(e) || v == End(e)) return;
  // A vertex listed twice would give a piece between a vertex and itself; the parameter listed
  // first stays.
  for (const auto& x : list)
    if (x.second == v) return;
  list.push_back({t, v});
}

}  // namespace

namespace kro_topoops {

// Splits the edge in place at the inner vertices; answers the pieces.
std::vector<KROEdge*> KROTopSplitEdgeAt(KROTopologicalOperator& op, KROBody* body, KROEdge* edge, Inner inner) {
  if (inner.empty()) return {edge};
  int16_t oe = 1;
  edge->GetCurve(&oe);
  // The vertices must follow the edge from start to end, while the parameters follow its curve.
  // For an edge running against its curve, parameters 2 and 5 are therefore taken as 5, then 2.
  std::sort(inner.begin(), inner.end(), [oe](const std::pair<double, KROVertex*>& a, const std::pair<double, KROVertex*>& b) {
    return oe > 0 ? a.first < b.first : a.first > b.first;
  });
  // With n inner vertices there are n + 2 vertices and n parameters, since the two ends need none,
  // and n + 1 pieces result.
  std::vector<KROVertex*> vertices{Start(edge)};
  std::vector<double> params;
  for (const auto& x : inner) {
    vertices.push_back(x.second);
    params.push_back(x.first);
  }
  vertices.push_back(End(edge));
  std::vector<KROEdge*> pieces = MakeEdgePieces(op.GetFactory(), body, edge, vertices, params);
  std::vector<KROTopEdgePiece> uses;
  // The pieces run in the edge's own direction, so each use has orientation 1.
  for (KROEdge* p : pieces) uses.push_back({p, 1});
  ReplaceEdgeInBody(body, edge, uses, nullptr);
  // Reported while the edge still exists, because it may be removed just below.
  if (op.GetJournal() && op.GetJournalReporting() && op.GetEdgeReporting()) {
    KROListPtrKROGeometry olds, news;
    olds.Append(edge);
    for (KROEdge* p : pieces) news.Append(p);
    op.GetJournal()->Report(KROPLXJournal::Subdivision, olds, news);
  }
  // An edge still used elsewhere stays in the factory. Otherwise what is kept about the cell is
  // forgotten before it is removed, and callers must not use the edge pointer after this call.
  if (edge->GetUseCount() == 0) {
    KROTopForgetCell(edge);
    op.GetFactory()->Remove(edge, 1);
  }
  return pieces;
}

// The sides of the pieces of a wire cut at the sorted vertices: walking
// along the wire from its start (a closed wire from its first cutting
// vertex), the pieces take the sides -1, +1, -1, ... in turn, each piece
// recorded on the cutting vertices that bound it.
namespace {
void RecordWireSides(KRODomain* wire, const std::vector<KROVertex*>& cutting) {
  const int32_t n = wire->GetNbCellUses();
  if (n == 0 || cutting.empty()) return;
  // The search needs the vertices sorted by address, as DisconnectWire leaves them.
  auto isCut = [&](KROVertex* v) { return v && std::binary_search(cutting.begin(), cutting.end(), v); };
  struct Use {
    KROEdge* edge;
    KROVertex* from;
    KROVertex* to;
  };
  std::vector<Use> uses;
  for (int32_t i = 1; i <= n; ++i) {
    int16_t o = 1;
    KROEdge* e = dynamic_cast<KROEdge*>(wire->GetCell(i, &o));
    if (!e) return;
    // A use against the edge's direction swaps its ends, so from and to follow the wire.
    uses.push_back(o == -1 ? Use{e, End(e), Start(e)} : Use{e, Start(e), End(e)});
  }
  size_t first = 0;
  // Starting at a cut keeps the piece that spans the wire's first cell whole. With uses e1 to e4
  // and cuts at the starts of e2 and e4, the walk begins at e2: e2 and e3 get -1, e4 and e1 get
  // +1. If no use starts at a cutting vertex, nothing is recorded.
  if (wire->IsClosed()) {
    while (first < uses.size() && !isCut(uses[first].from)) ++first;
    if (first == uses.size()) return;
  }
  int16_t side = -1;
  for (size_t j = 0; j < uses.size(); ++j) {
    const Use& u = uses[(first + j) % uses.size()];
    // The side turns on leaving a cutting vertex, so edges joined at an ordinary vertex keep the
    // same side. The first use is left out, as it sets the starting side.
    if (j > 0 && isCut(u.from)) side = static_cast<int16_t>(-side);
    // An edge is recorded at whichever of its ends is a cutting vertex; one between two ordinary
    // vertices leaves no record.
    for (KROVertex* v : {u.from, u.to})
      if (isCut(v)) KROTopAddDisconnectSide(v, {u.edge, side, 0});
  }
}
}  // namespace

}  // namespace kro_topoops

// Answers the number of edges split, not of vertices inserted. Tracks and cutting vertices count
// alike here: both end up as vertices on the boundary edge they lie along.
int KROTopologicalOperator::DisconnectShellEdges(KRODomain* shell, int mode) {
  KROTopCheckArgument(shell, "the shell whose edges are split", _factory);
  if (shell->GetLowDimension() != 2) KRORaiseTopObIn("TopObInDimension", "the domain is not a shell");
  if (mode != 0 && mode != 1) KRORaiseTopObIn("TopObInMode", "the disconnection mode is neither 0 nor 1");
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  // A shell listed in no body falls back on the body holding its first face; with neither there is
  // nothing to split in, and the answer is 0.
  KROBody* body = shell->GetNbBodies() > 0 ? shell->GetBody(1)
                                           : (faces.empty() ? nullptr : kro_topoops::KROTopBodyHolding(faces[0], _body));
  if (!body) return 0;
  if (!shell->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the shell");
  // The vertices marked on each boundary edge, edge by edge in face order.
  std::vector<KROEdge*> order;
  // The map is sorted by address, which may differ from run to run, so the splits follow the
  // separate order list instead.
  std::map<KROEdge*, Inner> inner;
  std::vector<KROGeometry*> carriers(faces.begin(), faces.end());
  carriers.push_back(shell);
  for (KROGeometry* c : carriers) {
    std::vector<kro_topoops::KROTopMark> marks;
    kro_topoops::KROTopGetActiveMarks(c, marks);
    for (const kro_topoops::KROTopMark& m : marks) {
      KROEdge* e = dynamic_cast<KROEdge*>(m.along);
      if (!e) continue;
      std::vector<std::pair<KROVertex*, KROGeometry*>> at;
      if (m.kind == kro_topoops::KROTopMarkBoundaryCut) at.push_back({dynamic_cast<KROVertex*>(m.cell), m.geometry});
      // A track along an edge cuts it at both of the track's ends. No point on the curve is passed
      // for them, so their parameters have to be found from the vertices.
      if (m.kind == kro_topoops::KROTopMarkAlong || m.kind == kro_topoops::KROTopMarkShellCut)
        if (KROEdge* t = dynamic_cast<KROEdge*>(m.cell)) {
          at.push_back({Start(t), nullptr});
          at.push_back({End(t), nullptr});
        }
      for (const auto& a : at) {
        double t = 0.0;
        if (!a.first || !kro_topoops::KROTopParamOnEdge(e, a.first, dynamic_cast<KROPointOnEdgeCurve*>(a.second), t))
          continue;
        // This test must come before inner[e], which creates the entry; the other way round the
        // edge would never enter the order list.
        if (!inner.count(e)) order.push_back(e);
        AddInner(inner[e], e, a.first, t);
      }
    }
  }
  int split = 0;
  for (KROEdge* e : order) {
    // The list is empty when every marked vertex turned out to be an end of the edge, and such an
    // edge is not counted.
    if (inner[e].empty()) continue;
    if (mode == 1)
      for (const auto& x : inner[e]) kro_topoops::KROTopMarkDisconnected(x.second);
    kro_topoops::KROTopSplitEdgeAt(*this, body, e, inner[e]);
    ++split;
  }
  return split;
}

// Answers the number of distinct cutting vertices, including those that were already vertices of
// the wire and caused no split. Without a cutting body the answer is 0 and the wire stays as it
// is.
int KROTopologicalOperator::DisconnectWire(KRODomain* wire, int mode, KROBody* cutter) {
  KROTopCheckArgument(wire, "the wire to disconnect", _factory);
  if (wire->GetLowDimension() != 1) KRORaiseTopObIn("TopObInDimension", "the domain to disconnect is not a wire");
  if (mode != 0 && mode != 1) KRORaiseTopObIn("TopObInMode", "the disconnection mode is neither 0 nor 1");
  if (cutter) KROTopCheckArgument(cutter, "the cutting body", _factory);
  if (!wire->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the wire");
  KROListPtrKROCell edges, ends;
  wire->GetAllCells(edges, 1);
  wire->GetAllCells(ends, 0);
  KROBody* body = wire->GetNbBodies() > 0 ? wire->GetBody(1) : _body;
  if (!body || !cutter) return 0;
  const double tolerance = _factory->GetResolution();
  KROListPtrKROCell points;
  cutter->GetAllCells(points, 0);
  std::map<KROEdge*, Inner> inner;
  std::vector<KROEdge*> order;
  std::vector<KROVertex*> cutting;
  for (int i = 1; i <= points.Size(); ++i) {
    KROVertex* v = static_cast<KROVertex*>(points[i]);
    // A vertex the wire already shares with the cutting body separates two of its edges as it
    // stands, so it counts as a cut but needs no split.
    if (ends.Locate(v) > 0) {
      cutting.push_back(v);
      continue;
    }
    KROPoint* vp = v->GetPoint();
    std::vector<KROTopEngineSupport> supports;
    kro_topoops::KROTopGetLyingOn(v, supports);
    for (int k = 1; k <= edges.Size(); ++k) {
      KROEdge* e = static_cast<KROEdge*>(edges[k]);
      // A recorded support is taken at its word; the distance to the curve is measured only for a
      // vertex without one on this edge.
      bool on = std::any_of(supports.begin(), supports.end(), [e](const KROTopEngineSupport& s) { return s.cell == e; });
      double t = 0.0;
      if (!kro_topoops::KROTopParamOnEdge(e, v, nullptr, t)) continue;
      if (!on && vp) {
        // The foot within the edge's own range: the edges of a wire may
        // share one curve (a circle in two halves), which holds the points
        // of the others too.
        KROCrvParam a, b, foot;
        e->GetVerticesParamsOnEdgeCurve(&a, &b);
        // The ends are put in ascending order, because an edge running against its curve has its
        // larger parameter first: ends at 3 and 1 give the range 1 to 3.
        const KROCrvLimits range(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
        if (!e->GetCurve()->GetParamOfPoint(vp->GetMathPoint(), foot, &range)) continue;
        t = foot.GetParam();
        KROMathPoint q;
        e->GetCurve()->Evaluate(t, &q);
        on = q.DistanceTo(vp->GetMathPoint()) <= tolerance;
      }
      if (!on) continue;
      // A point at an end of the edge is that end.
      KROVertex* hit = nullptr;
      for (KROVertex* w : {Start(e), End(e)})
        if (w && w->GetPoint() && vp && w->GetPoint()->GetMathPoint().DistanceTo(vp->GetMathPoint()) <= tolerance) hit = w;
      // The wire's own end vertex stands for the cutting point; the cutting body's vertex is
      // neither inserted nor merged. The search stops at the first edge that fits, so one point is
      // not cut into two neighbouring edges.
      if (hit) {
        cutting.push_back(hit);
        break;
      }
      if (!inner.count(e)) order.push_back(e);
      AddInner(inner[e], e, v, t);
      cutting.push_back(v);
      break;
    }
  }
  // Splitting waits until every point is placed, because the loop above works on the edge pointers
  // read at the start, and a split may remove those edges.
  for (KROEdge* e : order) kro_topoops::KROTopSplitEdgeAt(*this, body, e, inner[e]);
  // Two points may have met at the same end, so duplicates are dropped for the count. Sorting by
  // address also serves the binary search in RecordWireSides.
  std::sort(cutting.begin(), cutting.end());
  cutting.erase(std::unique(cutting.begin(), cutting.end()), cutting.end());
  if (mode == 1) {
    for (KROVertex* v : cutting) kro_topoops::KROTopMarkDisconnected(v);
    // Must follow the splits: the sides are recorded on the pieces the wire now holds.
    kro_topoops::RecordWireSides(wire, cutting);
  }
  return static_cast<int>(cutting.size());
}

// Answers 0 when the vertex was put into the support and 1 when it does not fit there. The cases
// pass the work downwards: a face hands a vertex on its boundary to the edge, and an edge hands
// one at its end to a merge with that end.
int KROTopologicalOperator::SplitVertex(KROCell* support, KROVertex* vertex, KROPointOnEdgeCurve* point) {
  KROTopCheckArgument(support, "the support cell", _factory);
  KROTopCheckArgument(vertex, "the vertex to put", _factory);
  if (point) KROTopCheckArgument(point, "the point on the edge's curve", _factory);
  if (!support->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the support cell");
  const double tolerance = _factory->GetResolution();
  KROPoint* vp = vertex->GetPoint();
  // A given point on the curve takes precedence over the vertex's own point.
  auto near = [&](const KROVertex* w) {
    const KROMathPoint p = point ? point->GetMathPoint() : (vp ? vp->GetMathPoint() : KROMathPoint());
    return w && w->GetPoint() && w->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance;
  };
  if (KROVertex* w = dynamic_cast<KROVertex*>(support)) {
    if (!near(w)) return 1;
    MergeVertices(w, vertex);
    return 0;
  }
  if (KROEdge* e = dynamic_cast<KROEdge*>(support)) {
    // The ends are tried first, since a vertex within tolerance of an end must merge with it and
    // not leave a tiny piece behind.
    for (KROVertex* w : {Start(e), End(e)})
      if (near(w)) {
        MergeVertices(w, vertex);
        return 0;
      }
    double t = 0.0;
    if (!kro_topoops::KROTopParamOnEdge(e, vertex, point, t)) return 1;
    KROCrvParam a, b;
    if (!e->GetVerticesParamsOnEdgeCurve(&a, &b)) return 1;
    const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
    // Strictly inside only: on an edge from 2 to 5, the parameter 3 gives pieces 2 to 3 and 3 to
    // 5, while 5 or 6 is refused.
    if (t <= lo || t >= hi) return 1;
    KROMathPoint q;
    e->GetCurve()->Evaluate(t, &q);
    // The distance is checked only when the parameter came from the vertex itself. A point given
    // by the caller fixes the place, and a vertex point without representations is not measured.
    if (vp && !point && vp->GetNbRepresentations() > 0 && q.DistanceTo(vp->GetMathPoint()) > tolerance) return 1;
    KROBody* body = kro_topoops::KROTopBodyHolding(e, _body, GetCreationBody());
    if (!body) return 1;
    kro_topoops::KROTopSplitEdgeAt(*this, body, e, {{t, vertex}});
    return 0;
  }
  if (KROFace* f = dynamic_cast<KROFace*>(support)) {
    if (!vp) return 1;
    KROSurParam uv;
    KROSurface* s = f->GetSurface();
    if (!s || !s->GetParamOfPoint(vp->GetMathPoint(), uv)) return 1;
    KROMathPoint q;
    s->Evaluate(uv.GetU(), uv.GetV(), &q);
    // The parameters found are those of a nearby surface point, so the vertex must also be within
    // tolerance of the surface itself.
    if (q.DistanceTo(vp->GetMathPoint()) > tolerance) return 1;
    KROEdge* edge = nullptr;
    KROCrvParam param;
    // Position 1 refuses the vertex, and 0 with an edge sends it to that edge through a second
    // call. Otherwise the vertex goes into the face as a domain of its own.
    const int position = CalculatePosition(f, uv, edge, param);
    if (position == 1) return 1;
    if (position == 0 && edge) return SplitVertex(edge, vertex, nullptr);
    KROBody* body = kro_topoops::KROTopBodyHolding(f, _body, GetCreationBody());
    KROVertexInFace* points = body ? body->CreateVertexInFace() : nullptr;
    if (!points) return 1;
    f->AddDomain(points);
    points->AddCell(vertex, 1);
    return 0;
  }
  return 1;
}

// Answers the number of wires made in the working body. Each marked edge ends up in exactly one
// wire; wires break where an edge has no single continuation.
int KROTopologicalOperator::CreateWiresFromCuttings(KROBody* supportBody, KRODomain* supportShell, KROBody* workingBody) {
  if (supportBody) KROTopCheckArgument(supportBody, "the support body", _factory);
  KROTopCheckArgument(supportShell, "the support shell", _factory);
  KROTopCheckArgument(workingBody, "the working body", _factory);
  if (supportShell->GetLowDimension() != 2) KRORaiseTopObIn("TopObInDimension", "the support domain is not a shell");
  // The cutting edges, in mark order, each once.
  std::vector<KROEdge*> edges;
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(supportShell, faces);
  std::vector<KROGeometry*> carriers{supportShell};
  carriers.insert(carriers.end(), faces.begin(), faces.end());
  for (KROGeometry* c : carriers) {
    std::vector<kro_topoops::KROTopMark> marks;
    kro_topoops::KROTopGetMarks(c, marks);
    for (const kro_topoops::KROTopMark& m : marks) {
      if (m.kind != kro_topoops::KROTopMarkInside && m.kind != kro_topoops::KROTopMarkAlong &&
          m.kind != kro_topoops::KROTopMarkShellCut)
        continue;
      KROEdge* e = dynamic_cast<KROEdge*>(m.cell);
      if (e && std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
    }
  }
  std::map<const KROVertex*, std::vector<KROEdge*>> at;
  for (KROEdge* e : edges) {
    // A closed edge starts and ends at the same vertex and is listed there once. Alone, it leaves
    // that vertex with a list of one, so it finds no neighbour and becomes a wire by itself.
    at[Start(e)].push_back(e);
    if (End(e) != Start(e)) at[End(e)].push_back(e);
  }
  // The other edge of a vertex where exactly two edges meet.
  auto next = [&](const KROVertex* v, const KROEdge* from) -> KROEdge* {
    const std::vector<KROEdge*>& list = at[v];
    // Where three or more edges meet, the continuation would be ambiguous, so every chain reaching
    // that vertex stops there; at a free end the list holds one edge and the chain stops too.
    if (list.size() != 2) return nullptr;
    return list[0] == from ? list[1] : list[0];
  };
  std::vector<const KROEdge*> used;
  auto isUsed = [&](const KROEdge* e) { return std::find(used.begin(), used.end(), e) != used.end(); };
  int wires = 0;
  for (KROEdge* first : edges) {
    if (isUsed(first)) continue;
    std::vector<std::pair<KROEdge*, int16_t>> chain{{first, 1}};
    used.push_back(first);
    // Forwards from the end, then backwards from the start.
    for (int way = 0; way < 2; ++way) {
      KROEdge* e = first;
      KROVertex* v = way == 0 ? End(first) : Start(first);
      while (KROEdge* n = next(v, e)) {
        // On a closed ring the forward walk comes back to an edge already used and stops, and the
        // backward walk then stops at once.
        if (isUsed(n)) break;
        // The orientation is that of walking away from v. Walking backwards it is reversed on
        // insertion: if the first edge runs from a to b and its neighbour from c to a, the walk
        // from a finds o = -1, stores +1 in front and goes on from c.
        const int16_t o = Start(n) == v ? 1 : -1;
        used.push_back(n);
        if (way == 0)
          chain.push_back({n, o});
        else
          chain.insert(chain.begin(), {n, static_cast<int16_t>(-o)});
        v = o > 0 ? End(n) : Start(n);
        e = n;
      }
    }
    KROWire* w = workingBody->CreateWire();
    workingBody->AddDomain(w);
    for (const auto& c : chain) w->AddCell(c.first, c.second);
    ++wires;
  }
  return wires;
}

// ------------------------------------------------------------------ crossing cutting edges

namespace {

// Vertices recorded on cutting edges by IntersectCuttingEdges, by (factory,
// edge tag): (vertex tag, parameter on the edge's curve).
struct Pending {
  // The table is one static object used by every operator, so each access to it takes this lock.
  std::mutex mutex;
  // Tags are kept in place of pointers, so an entry can outlive its vertex: SplitCuttingEdge looks
  // each tag up again and skips those that no longer give one.
  std::map<std::pair<const KROGeoFactory*, int32_t>, std::vector<std::pair<int32_t, double>>> edges;
};

Pending& ThePending() {
  static Pending pending;
  return pending;
}

void Record(const KROEdge* e, const KROVertex* v, double t) {
  Pending& p = ThePending();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto& list = p.edges[{e->GetFactory(), e->GetPersistentTag()}];
  // A vertex recorded before keeps its first parameter, so intersecting the same pair again adds
  // nothing.
  for (const auto& x : list)
    if (x.first == v->GetPersistentTag()) return;
  list.push_back({v->GetPersistentTag(), t});
}

// The parameter on the edge's curve of a parameter of its pcurve.
double EdgeParam(const KROEdge* e, KROPCurve* pc, double u, KROVertex* v) {
  KROEdgeCurve* ec = e->GetCurve();
  // The conversion holds only for a pcurve that belongs to the edge's own curve; for another one
  // the vertex is located on the edge instead.
  if (kro_topoops::PCurveOfEdgeOn(e, pc->GetSurface()) == pc)
    return ec->GetParamFromCurve(pc, KROCrvParam(u, pc)).GetParam();
  double t = 0.0;
  kro_topoops::KROTopParamOnEdge(e, v, nullptr, t);
  return t;
}

}  // namespace

// Answers the crossing vertices in an array made with new[], which the caller releases. The edges
// themselves are not changed: a nonzero flag1 or flag2 merely records the vertices for a later
// SplitCuttingEdge of the first or second edge.
KROVertex** KROTopologicalOperator::IntersectCuttingEdges(KROFace* face, KROEdge* e1, KROEdge* e2, int& count,
                                                          int flag1, int flag2) {
  count = 0;
  KROTopCheckArgument(face, "the face of the cutting edges", _factory);
  KROTopCheckArgument(e1, "the first cutting edge", _factory);
  KROTopCheckArgument(e2, "the second cutting edge", _factory);
  KROSurface* surface = face->GetSurface();
  if (!surface) KRORaiseTopObIn("TopObInNoSurface", "the face has no surface");
  KROPCurve* pc[2] = {kro_topoops::PCurveOnSurface(_factory, e1, surface),
                      kro_topoops::PCurveOnSurface(_factory, e2, surface)};
  if (!pc[0] || !pc[1]) KRORaiseTopObIn("TopObInNoPCurve", "a cutting edge has no pcurve on the face's surface");
  KROEdge* e[2] = {e1, e2};
  // Each edge's span on its pcurve.
  KROPointOnEdgeCurve* ends[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  // The end points lie on the edge's own curve, so they are passed as bounds only where the pcurve
  // belongs to that curve; otherwise they stay null.
  for (int k = 0; k < 2; ++k)
    if (kro_topoops::PCurveOfEdgeOn(e[k], surface) == pc[k]) e[k]->GetVerticesPointsOnEdgeCurve(&ends[k][0], &ends[k][1]);
  std::unique_ptr<KROIntersectionPCrvPCrv> inter(
      CreateIntersection(_factory, ends[0][0], ends[0][1], pc[0], ends[1][0], ends[1][1], pc[1], 0));
  const double tolerance = _factory->GetResolution();
  std::vector<KROVertex*> found;
  inter->BeginningPoint();
  while (inter->NextPoint()) {
    KROCrvParam u1, u2;
    inter->GetParams(u1, u2);
    KROMathPoint2D uv;
    pc[0]->EvaluateUV(u1.GetParam(), &uv);
    KROMathPoint p;
    surface->Evaluate(uv.GetX(), uv.GetY(), &p);
    // An existing end of either edge is preferred to a new vertex. The ends are tried in the order
    // start and end of e1, then of e2, and the first within tolerance is taken.
    KROVertex* v = nullptr;
    for (KROEdge* x : e)
      for (KROVertex* w : {Start(x), End(x)})
        if (!v && w && w->GetPoint() && w->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance) v = w;
    if (!v) {
      KROBody* body = GetCreationBody() ? GetCreationBody() : kro_topoops::KROTopBodyHolding(e1);
      if (!body) KRORaiseTopObIn("TopObInNull", "no body to make the crossing vertex in");
      v = body->CreateVertex();
      v->SetPoint(_factory->CreateMacroPoint(_factory->CreateCartesianPoint(p)));
    }
    // Two intersection points may fall on the same end vertex, which is answered once.
    if (std::find(found.begin(), found.end(), v) != found.end()) continue;
    found.push_back(v);
    // An edge is not cut at its own end. If e2 ends in the middle of e1, the shared vertex is
    // recorded on e1 alone.
    if (flag1 && v != Start(e1) && v != End(e1)) Record(e1, v, EdgeParam(e1, pc[0], u1.GetParam(), v));
    if (flag2 && v != Start(e2) && v != End(e2)) Record(e2, v, EdgeParam(e2, pc[1], u2.GetParam(), v));
  }
  KROVertex** out = new KROVertex*[found.size()];
  std::copy(found.begin(), found.end(), out);
  count = static_cast<int>(found.size());
  return out;
}

// Answers the pieces and one position for each, in two arrays made with new[] for the caller, both
// count long. An edge with no recorded vertices comes back as its own single piece.
KROEdge** KROTopologicalOperator::SplitCuttingEdge(KROFace* face, KROEdge* edge, int& count, int16_t*& positions,
                                                   int) {
  count = 0;
  positions = nullptr;
  KROTopCheckArgument(face, "the face of the cutting edge", _factory);
  KROTopCheckArgument(edge, "the cutting edge to split", _factory);
  Inner inner;
  {
    Pending& p = ThePending();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.edges.find({_factory, edge->GetPersistentTag()});
    if (it != p.edges.end()) {
      for (const auto& x : it->second)
        if (KROVertex* v = dynamic_cast<KROVertex*>(_factory->GetObjectByTag(x.first))) AddInner(inner, edge, v, x.second);
      // Recorded vertices are used once: a second call for the same edge finds none and does not
      // split.
      p.edges.erase(it);
    }
  }
  std::vector<KROEdge*> pieces{edge};
  if (!inner.empty()) {
    KROBody* body = kro_topoops::KROTopBodyHolding(edge, GetCreationBody(), _body);
    if (!body) body = GetCreationBody();
    if (!body) KRORaiseTopObIn("TopObInNull", "no body holds the cutting edge");
    // The marks the edge made pass to its pieces.
    std::vector<KROGeometry*> carriers;
    kro_topoops::KROTopGetCarriers(_factory, carriers);
    // The marks are copied before the split, because the split may make the edge's marks be
    // forgotten and remove the edge.
    std::vector<std::pair<KROGeometry*, kro_topoops::KROTopMark>> made;
    for (KROGeometry* c : carriers) {
      std::vector<kro_topoops::KROTopMark> marks;
      kro_topoops::KROTopGetMarks(c, marks);
      for (const kro_topoops::KROTopMark& m : marks)
        if (m.kind == kro_topoops::KROTopMarkInside && m.cell == edge) made.push_back({c, m});
    }
    pieces = kro_topoops::KROTopSplitEdgeAt(*this, body, edge, inner);
    for (const auto& x : made) {
      kro_topoops::KROTopRemoveMarksIf(x.first, [edge](const kro_topoops::KROTopMark& m) { return m.cell == edge; });
      for (KROEdge* piece : pieces) {
        kro_topoops::KROTopMark m = x.second;
        m.cell = piece;
        // The pcurve in the mark was that of the whole edge. Cleared, it makes the later face
        // disconnection ask for the piece's own pcurve.
        m.geometry = nullptr;
        kro_topoops::KROTopAddMark(x.first, m);
      }
    }
  }
  positions = new int16_t[pieces.size()];
  KROSurface* surface = face->GetSurface();
  for (size_t i = 0; i < pieces.size(); ++i) {
    // This value remains for a piece without a pcurve on the face's surface.
    positions[i] = 1;
    KROPCurve* pc = surface ? kro_topoops::PCurveOnSurface(_factory, pieces[i], surface) : nullptr;
    if (!pc) continue;
    double a = 0.0, b = 0.0;
    kro_topoops::EdgeParamsOnPCurve(pieces[i], pc, a, b);
    KROMathPoint2D uv;
    // The middle of the piece stands for all of it, away from its ends, which may touch the
    // boundary: a span from 2 to 6 is tested at 4.
    pc->EvaluateUV(0.5 * (a + b), &uv);
    const int position = CalculatePosition(face, KROSurParam(uv.GetX(), uv.GetY()));
    // A result of 2 is handed out as 0; every other value passes unchanged.
    positions[i] = static_cast<int16_t>(position == 2 ? 0 : position);
  }
  KROEdge** out = new KROEdge*[pieces.size()];
  std::copy(pieces.begin(), pieces.end(), out);
  count = static_cast<int>(pieces.size());
  return out;
}
