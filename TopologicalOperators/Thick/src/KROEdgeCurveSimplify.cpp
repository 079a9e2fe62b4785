// Edge-curve simplification. Three passes over the edges: qualification
// (the curves of the edge's tree holding a pcurve on every face's surface,
// in order), target choice (shared curves preferred in multiple mode) and
// planning of the new points at the vertices; only when every edge is
// planned does the update pass change the body.
#include "KROEdgeCurveSimplify.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROFace.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"

namespace {

const char* const kUnit = "KROEdgeCurveSimplify";

// KRObftier is called in its throwing mode, so control does not come back to the caller. The
// number tells the failure points of this unit apart: 5324 and 6271 come from qualification, the
// others from the planning of points.
[[noreturn]] void Fail(int number) {
  KRObftier(number, kUnit, KROErrThrower, new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG));
  throw;  // not reached
}

// One use of the edge by a face: the pair (face, side) is the key under which the edge's pcurve is
// read in Qualify and written back in Run.
struct Wing {
  KROFace* face;
  int16_t side;
  // Handed back to NextPCurveOn to ask for the pcurves lying on this face's surface.
  int16_t surface;  // number given by the iterator
};

// A curve the edge could take. It enters a plan only once a pcurve was found for each wing, so
// pcurves[w] belongs to wings[w], and Run relies on that matching order.
struct Candidate {
  KROEdgeCurve* curve;
  // Orientation relative to the curve the iterator was started from, which is the edge's present
  // curve; Run multiplies it by the edge's own orientation.
  int16_t oriVsRoot;
  int32_t nbPCurves;
  std::vector<KROPCurve*> pcurves;  // one per wing
};

// What is decided for one edge before anything is changed. Qualify fills the wings and the ordered
// candidates, Run then picks the target and the two end points, and the update loop only reads
// them.
struct Plan {
  KROEdge* edge;
  KROEdgeCurve* old;
  int16_t oldOri;
  std::vector<Wing> wings;
  std::vector<Candidate> order;
  // Points into `order`, so that vector must not grow or be reordered once the target is chosen.
  const Candidate* target = nullptr;
  // Start and end of the edge; they stay null when the target is the curve the edge already has.
  KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
};

// Lower grades go first: a merged curve before a simultaneous one, and both before whatever other
// type the iterator gives.
int Grade(const KROCurve* c) {
  if (c->IsATypeOf(KROTypeEdgeCurveMerged)) return 1;
  if (c->IsATypeOf(KROTypeSimCurve)) return 2;
  return 999;
}

}  // namespace

// Holds the settings and results behind the public class and does the qualification. Edges() turns
// the three possible sources into one list, Qualify() fills a plan per edge using Before() for the
// order, and KROEdgeCurveSimplify::Run() chooses among the candidates and writes the result.
class KROEdgeCurveSimplifyImp {
 public:
  KROBody* body = nullptr;
  KROEdge* single = nullptr;
  bool multiple = false;
  KROEdgeCurveSimplifyNext next = nullptr;
  void* context = nullptr;
  KROEdgeCurveSimplifyReset reset = nullptr;
  KROEdgeCurveSimplifyCompare compare = nullptr;
  void* compareContext = nullptr;
  int16_t preferShared = 1;
  struct Imposed {
    KROEdge* edge;
    KROPCurve* pcurve;
    KROFace* face;
  };
  // Pcurves the caller wants kept; Qualify consults them while choosing among several pcurves on
  // one surface.
  std::vector<Imposed> imposed;
  long changedEdges = 0, changedCoEdges = 0, changedMacroPoints = 0;
  // Curve each changed edge had before the last run. An edge absent from the map was not changed.
  std::map<KROEdge*, KROEdgeCurve*> oldCurves;

  // A new edge source; the imposed pcurves and the old curves go.
  void Configure(bool isMultiple, KROEdge* edge, KROEdgeCurveSimplifyNext nextFn, void* ctx,
                 KROEdgeCurveSimplifyReset resetFn) {
    // The comparator and the sharing preference are not touched here, so they survive a change of
    // edge source.
    imposed.clear();
    oldCurves.clear();
    multiple = isMultiple;
    single = edge;
    next = nextFn;
    context = ctx;
    reset = resetFn;
  }

  // Single mode gives one edge, or none when it is null. Multiple mode drains the caller's
  // iterator, or takes the body's cells of dimension 1 when no iterator was given.
  std::vector<KROEdge*> Edges() {
    std::vector<KROEdge*> edges;
    if (!multiple) {
      if (single) edges.push_back(single);
    } else if (next) {
      // The caller's iterator is rewound first, so that a second Run sees the same edges as the
      // first; without a reset function it goes on from where it stands.
      if (reset) reset(context);
      while (KROEdge* e = next(context)) edges.push_back(e);
    } else {
      KROListPtrKROCell cells;
      body->GetAllCells(cells, 1);
      for (int i = 1; i <= cells.Size(); ++i) edges.push_back(static_cast<KROEdge*>(cells[i]));
    }
    return edges;
  }

  bool IsImposed(const KROPCurve* p) const {
    for (const Imposed& t : imposed)
      if (t.pcurve == p) return true;
    return false;
  }

  // More than 0 when a goes before b.
  int Before(const Candidate& a, const Candidate& b) const {
    // A caller's comparator replaces the built-in criteria entirely, with the same convention on
    // the sign.
    if (compare) return compare(a.curve, b.curve, compareContext);
    // The criteria apply in turn, each only on a tie of the one before: grade, then fewer pcurves,
    // then smaller maximal gap. A merged curve with 4 pcurves thus goes before a simultaneous
    // curve with 2, while two merged curves with 4 and 2 pcurves are ordered the other way round.
    const int ga = Grade(a.curve), gb = Grade(b.curve);
    if (ga != gb) return ga < gb ? 1 : 0;
    if (a.nbPCurves != b.nbPCurves) return a.nbPCurves < b.nbPCurves ? 1 : 0;
    const double xa = a.curve->GetMaxGap(), xb = b.curve->GetMaxGap();
    return xa < xb ? 1 : 0;
  }

  // Walks the curves the iterator finds from the edge's present curve and keeps those that can
  // serve all the faces around the edge, sorted by preference. The surfaces are declared to the
  // iterator before the first Next.
  void Qualify(Plan& plan, KROEdgeCurveIterator& it) {
    KROEdge* e = plan.edge;
    KROListPtrKROCell faces;
    e->GetBnddFaces(body, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* f = static_cast<KROFace*>(faces[i]);
      plan.wings.push_back({f, e->GetSideOnFace(f), it.AppendMandatorySurface(f->GetSurface())});
    }
    it.SetTargetType(KROTypeEdgeCurveMerged);
    it.SetRepetitions(0);
    int16_t o = 1;
    int32_t n = 0;
    while (KROCurve* k = it.Next(&o, &n)) {
      Candidate c{static_cast<KROEdgeCurve*>(k), o, n, {}};
      bool ok = true;
      for (const Wing& w : plan.wings) {
        KROPCurve* old = e->GetGeometryOnFace(w.face, w.side);
        // The present curve keeps the pcurves the edge already uses, so it qualifies without a
        // search and choosing it changes nothing.
        if (c.curve == plan.old) {
          c.pcurves.push_back(old);
          continue;
        }
        KROPCurve* best = nullptr;
        int32_t met = 0;
        it.LocalReset();
        while (KROPCurve* q = it.NextPCurveOn(w.surface)) {
          // The curve cannot hold more pcurves on one surface than the n announced for the whole
          // curve; a larger count means the tree is inconsistent.
          if (++met > n) Fail(5324);
          if (best && best != q)
            best = IsImposed(q) || KROhkUtil::ComparePCurveSimplicity(best, q) > 0 ? q : best;
          else
            best = q;
        }
        // One face without a pcurve is enough to rule the curve out, since the edge would have no
        // geometry there.
        if (!best) {
          ok = false;
          break;
        }
        c.pcurves.push_back(best);
      }
      // An edge bounding no face keeps its own curve.
      if (plan.wings.empty() && c.curve != plan.old) ok = false;
      if (!ok) continue;
      bool listed = false;
      // The tree can lead to the same curve more than once; the first meeting is the one kept.
      for (const Candidate& l : plan.order) listed = listed || l.curve == c.curve;
      if (listed) continue;
      // Insertion sort: the new candidate passes the listed ones it does not beat, so equal
      // candidates stay in the order the iterator gave them. Grades arriving as 2, 999, 1 end up
      // as 1, 2, 999.
      auto at = plan.order.begin();
      while (at != plan.order.end() && Before(c, *at) <= 0) ++at;
      plan.order.insert(at, c);
    }
    // Run takes the front of the order as fallback target, so an empty order must not leave this
    // method.
    if (plan.order.empty()) Fail(6271);
  }
};

KROEdgeCurveSimplify::KROEdgeCurveSimplify(KROBody* body, KROEdge* edge) : _imp(new KROEdgeCurveSimplifyImp) {
  _imp->body = body;
  SetSingle(edge);
}

KROEdgeCurveSimplify::KROEdgeCurveSimplify(KROBody* body, KROEdgeCurveSimplifyNext next, void* context,
                                           KROEdgeCurveSimplifyReset reset)
    : _imp(new KROEdgeCurveSimplifyImp) {
  _imp->body = body;
  SetMultiple(next, context, reset);
}

KROEdgeCurveSimplify::~KROEdgeCurveSimplify() = default;

void KROEdgeCurveSimplify::SetSingle(KROEdge* edge) { _imp->Configure(false, edge, nullptr, nullptr, nullptr); }

void KROEdgeCurveSimplify::SetMultiple(KROEdgeCurveSimplifyNext next, void* context, KROEdgeCurveSimplifyReset reset) {
  _imp->Configure(true, nullptr, next, context, reset);
}

void KROEdgeCurveSimplify::SetComparator(KROEdgeCurveSimplifyCompare compare, void* context) {
  _imp->compare = compare;
  _imp->compareContext = context;
}

void KROEdgeCurveSimplify::SetPreferedSharedEdges(int16_t prefer) { _imp->preferShared = prefer; }

// Answers 0 when the very same triple is already recorded, 1 when it was added.
int16_t KROEdgeCurveSimplify::AppendMandatoryPCurve(KROEdge* edge, KROPCurve* pcurve, KROFace* face) {
  for (const auto& t : _imp->imposed)
    if (t.edge == edge && t.pcurve == pcurve && t.face == face) return 0;
  _imp->imposed.push_back({edge, pcurve, face});
  return 1;
}

// Removes the pcurve for whatever edges and faces it was imposed on, and answers 1 when at least
// one entry went.
int16_t KROEdgeCurveSimplify::RemoveMandatoryPCurve(KROPCurve* pcurve) {
  auto& v = _imp->imposed;
  const size_t before = v.size();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const KROEdgeCurveSimplifyImp::Imposed& t) { return t.pcurve == pcurve; }),
          v.end());
  return v.size() < before ? 1 : 0;
}

void KROEdgeCurveSimplify::FreeMandatoryPCurves() { _imp->imposed.clear(); }

long KROEdgeCurveSimplify::GetNumberOfChangedEdges() const { return _imp->changedEdges; }
long KROEdgeCurveSimplify::GetNumberOfChangedCoEdges() const { return _imp->changedCoEdges; }
long KROEdgeCurveSimplify::GetNumberOfChangedMacroPoints() const { return _imp->changedMacroPoints; }

// For an edge the last run left alone, the old curve is the current one and `changed` gets 0.
// `changed` may be null.
KROEdgeCurve* KROEdgeCurveSimplify::GetOldEdgeCurve(KROEdge* edge, int16_t* changed) const {
  KROEdgeCurve* current = edge->GetCurve();
  auto it = _imp->oldCurves.find(edge);
  KROEdgeCurve* old = it == _imp->oldCurves.end() ? current : it->second;
  if (changed) *changed = old != current ? 1 : 0;
  return old;
}

void KROEdgeCurveSimplify::Run() {
  KROEdgeCurveSimplifyImp& m = *_imp;
  m.changedEdges = 0;
  m.changedCoEdges = 0;
  m.oldCurves.clear();
  const std::vector<KROEdge*> edges = m.Edges();
  // Qualification.
  std::vector<Plan> plans;
  // Kept alive beside the plans, with the same index, because the iterator that explored an edge's
  // tree is needed again to make its new points.
  std::vector<std::unique_ptr<KROEdgeCurveIterator>> iterators;
  for (KROEdge* e : edges) {
    Plan p;
    p.edge = e;
    p.old = e->GetCurve(&p.oldOri);
    iterators.emplace_back(new KROEdgeCurveIterator(p.old));
    m.Qualify(p, *iterators.back());
    plans.push_back(std::move(p));
  }
  // Counts of qualifying curves at the vertices.
  std::map<std::pair<KROVertex*, KROEdgeCurve*>, int> occurrences;
  // Sharing means something only between several edges, so single mode goes straight to the front
  // of each order.
  const bool shared = m.multiple && m.preferShared;
  if (shared)
    for (const Plan& p : plans) {
      KROVertex *a = nullptr, *b = nullptr;
      p.edge->GetVertices(&a, &b);
      for (const Candidate& c : p.order) {
        // Counts edges, not edge ends: a closed edge with the same vertex at both ends adds 1, so
        // a count above 1 means that another listed edge at the vertex can take the curve too.
        ++occurrences[{a, c.curve}];
        if (b != a) ++occurrences[{b, c.curve}];
      }
    }
  // Targets: the last shared curve of the order, else the first.
  for (Plan& p : plans) {
    KROVertex *a = nullptr, *b = nullptr;
    p.edge->GetVertices(&a, &b);
    if (shared)
      for (const Candidate& c : p.order)
        if (occurrences[{a, c.curve}] > 1 || occurrences[{b, c.curve}] > 1) p.target = &c;
    if (!p.target) p.target = &p.order.front();
  }
  // Points of the changed edges at their vertices, reused at a vertex for
  // the same curve; every vertex must hold a macro point.
  std::map<std::pair<KROVertex*, KROEdgeCurve*>, KROPointOnEdgeCurve*> made;
  for (size_t i = 0; i < plans.size(); ++i) {
    Plan& p = plans[i];
    if (p.target->curve == p.old) continue;
    KROVertex* ends[2] = {nullptr, nullptr};
    p.edge->GetVertices(&ends[0], &ends[1]);
    for (int k = 0; k < 2; ++k) {
      KROVertex* v = ends[k];
      // Checked before the update, since the new points are added to the vertex's macro point at
      // the very end, when a failure would leave the body half changed.
      if (!v->GetPoint() || !v->GetPoint()->IsATypeOf(KROTypeMacroPoint)) Fail(5327);
      // A reference into the map: filling it below also makes the point available to the next edge
      // that takes this curve at this vertex.
      KROPointOnEdgeCurve*& np = made[{v, p.target->curve}];
      if (!np) {
        KROPointOnEdgeCurve* old = v->GetGeometryOnEdge(p.edge, static_cast<int16_t>(k == 0 ? 1 : -1));
        if (!old) Fail(4047);
        // The point on the old curve is carried over to the target curve by the iterator of this
        // edge.
        if (!iterators[i]->MakeSimplifiedPoec(old, &np, p.target->curve) || !np) Fail(4052);
      }
      p.points[k] = np;
    }
  }
  // Update.
  std::map<KROVertex*, bool> completed;
  for (Plan& p : plans) {
    if (p.target->curve == p.old) continue;
    ++m.changedEdges;
    m.oldCurves[p.edge] = p.old;
    // Two orientations are composed: with the target reversed against the old curve (-1) and the
    // edge reversed on the old curve (-1), the edge runs forward on the target (1).
    p.edge->SetCurve(p.target->curve, static_cast<int16_t>(p.target->oriVsRoot * p.oldOri));
    for (size_t w = 0; w < p.wings.size(); ++w) {
      p.edge->SetGeometryOnFace(p.wings[w].face, p.wings[w].side, p.target->pcurves[w], p.points[0], p.points[1]);
      ++m.changedCoEdges;
    }
    KROVertex* ends[2] = {nullptr, nullptr};
    p.edge->GetVertices(&ends[0], &ends[1]);
    ends[0]->SetGeometryOnEdge(p.edge, 1, p.points[0]);
    ends[1]->SetGeometryOnEdge(p.edge, -1, p.points[1]);
  }
  // The macro points receive each new point once, however many edges share it, and a vertex with
  // several new points counts as one changed macro point.
  for (auto& entry : made) {
    KROMacroPoint* mp = static_cast<KROMacroPoint*>(entry.first.first->GetPoint());
    mp->AddPoint(entry.second);
    if (!completed[entry.first.first]) {
      completed[entry.first.first] = true;
      ++m.changedMacroPoints;
    }
  }
}
