// Edge-curve simplification. Three passes over the edges: qualification
// (the curves of the edge's tree holding a pcurve on every face's surface,
// on the same side of a seam as the edge's own, in order), target choice
// (shared curves preferred in multiple mode) and planning of the points at
// the vertices (a point the vertex already has on the new curve, on the
// same side of every closure, else a new one); only when every edge is
// planned does the update pass change the body. Traces on the unit's debug
// row.
#include "KROEdgeCurveSimplify.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROFace.h"
#include "KROMacroPoint.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROSurfaceClosure.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"
#include "KROhkUtil.h"

namespace {

const char* const kUnit = "KROEdgeCurveSimplify";

[[noreturn]] void Fail(int number) {
  KRObftier(number, kUnit, KROErrThrower, new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG));
  throw;  // not reached
}

// The unit's row in the debug pilot's table.
const int kDebugRow = 81;

KROPLXOutput& Out() { return KROPLXOutput::std_out; }

// A kernel object's tag in five columns (0 for none).
std::string Tag(const KROGeometry* g) {
  std::ostringstream s;
  s << std::setw(5) << (g ? g->GetPersistentTag() : 0);
  return s.str();
}

struct Wing {
  KROFace* face;
  int16_t side;
  int16_t surface;  // number given by the iterator
  KROPCurve* old;   // the edge's pcurve on the face
  // The closure of the surface the old pcurve lies on (0 none) and its side.
  int16_t closure = 0;
  int16_t closureSide = 0;
};

struct Candidate {
  KROEdgeCurve* curve;
  int16_t oriVsRoot;
  int32_t nbPCurves;
  std::vector<KROPCurve*> pcurves;  // one per wing
};

struct Plan {
  KROEdge* edge;
  KROEdgeCurve* old;
  int16_t oldOri;
  KROVertex* ends[2] = {nullptr, nullptr};
  std::vector<Wing> wings;
  std::vector<Candidate> order;
  const Candidate* target = nullptr;
  KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
};

// What the run knows of a vertex of the processed edges: the qualifying
// curves of its edges with how many edges list each, and its points on
// edge curves with the edges using each and whether the run made it.
struct VertexRecord {
  KROVertex* vertex = nullptr;
  std::vector<std::pair<KROEdgeCurve*, int32_t>> curves;
  int16_t macroPointUpdated = 0;
  struct Point {
    KROPointOnEdgeCurve* point;
    int32_t owners;
    int16_t isNew;
  };
  std::vector<Point> points;

  void AppendPoec(KROPointOnEdgeCurve* p, int16_t isNew) {
    for (Point& x : points)
      if (x.point == p) {
        if (x.isNew != isNew) Fail(4048);
        ++x.owners;
        return;
      }
    points.push_back({p, 1, isNew});
  }
  void ReplacePoec(KROPointOnEdgeCurve* old, KROPointOnEdgeCurve* p, int16_t isNew) {
    Point* found = nullptr;
    for (Point& x : points)
      if (x.point == old) found = &x;
    if (!found) Fail(4052);
    --found->owners;
    AppendPoec(p, isNew);
  }
  // Index of the curve before the call (-1 when new).
  int AppendECrv(KROEdgeCurve* c) {
    for (size_t i = 0; i < curves.size(); ++i)
      if (curves[i].first == c) {
        ++curves[i].second;
        return static_cast<int>(i);
      }
    curves.emplace_back(c, 1);
    return -1;
  }
  int32_t Occurrences(const KROEdgeCurve* c) const {
    for (const auto& x : curves)
      if (x.first == c) return x.second;
    return 0;
  }
  void Dump(KROPLXOutput& out) const {
    out << " ----------------- VAtt --------------------";
    out << "\n   _OwnerVtx = " << Tag(vertex);
    out << "\n   _NbECrv = " << static_cast<int>(curves.size()) << " ,_ECrvAllocSize = " << static_cast<int>(curves.capacity());
    for (size_t i = 0; i < curves.size(); ++i)
      out << "\n  #" << static_cast<int>(i) << " -> _ECrv[]=" << Tag(curves[i].first) << " ,_NbOcc[]=" << curves[i].second;
    out << "\n   _MacroPointAlreadyUpdated = " << macroPointUpdated;
    out << "\n   _NbPoecs = " << static_cast<int>(points.size()) << " ,_PoecsAllocSize = " << static_cast<int>(points.capacity());
    for (size_t i = 0; i < points.size(); ++i)
      out << "\n  #" << static_cast<int>(i) << " -> _Poecs[]=" << Tag(points[i].point)
          << " ,_NbOwningEdges[]=" << points[i].owners << " ,_IsNew[]=" << points[i].isNew;
    out << "\n";
  }
};

// The side of the edge's start (1) or end (-1) vertex on it.
int16_t EndSide(int k) { return static_cast<int16_t>(k == 0 ? 1 : -1); }

// The points a vertex has on the edges of the body it bounds.
void ListPointsAtVertex(KROBody* body, VertexRecord& record) {
  KROListPtrKROCell edges;
  record.vertex->GetBnddCells(body, edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    for (int k = 0; k < 2; ++k) {
      if ((k == 0 ? a : b) != record.vertex) continue;
      KROPointOnEdgeCurve* p = record.vertex->GetGeometryOnEdge(e, EndSide(k));
      if (!p) Fail(4047);
      record.AppendPoec(p, 0);
    }
  }
}

// The candidate lies on the same side of each closure it is on as the old
// point.
bool SameSidesOfClosures(KROPointOnEdgeCurve* candidate, KROPointOnEdgeCurve* old) {
  int cursor = 0, position = 0, closure = 0;
  KROPCurve* pcurve = nullptr;
  while (KROPositionVsSurfaceBorder::NextClosure(candidate, cursor, &pcurve, &position, &closure))
    if (KROPositionVsSurfaceBorder::GetPosVsClosure(old, pcurve->GetSurface(), closure) != position) return false;
  return true;
}

int Grade(const KROCurve* c) {
  if (c->IsATypeOf(KROTypeEdgeCurveMerged)) return 1;
  if (c->IsATypeOf(KROTypeSimCurve)) return 2;
  return 999;
}

}  // namespace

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
  std::vector<Imposed> imposed;
  long changedEdges = 0, changedCoEdges = 0, changedMacroPoints = 0;
  std::map<KROEdge*, KROEdgeCurve*> oldCurves;
  // The walk over the body's edges in multiple mode without function.
  std::unique_ptr<KROOrderedCellsIter> global;
  int16_t dbg = 0;

  // A new edge source; the imposed pcurves and the old curves go.
  void Configure(bool isMultiple, KROEdge* edge, KROEdgeCurveSimplifyNext nextFn, void* ctx,
                 KROEdgeCurveSimplifyReset resetFn) {
    imposed.clear();
    oldCurves.clear();
    multiple = isMultiple;
    single = edge;
    next = nextFn;
    context = ctx;
    reset = resetFn;
    global.reset(isMultiple && !nextFn ? new KROOrderedCellsIter(body, 1) : nullptr);
  }

  std::vector<KROEdge*> Edges() {
    std::vector<KROEdge*> edges;
    if (!multiple) {
      if (single) edges.push_back(single);
    } else if (next) {
      if (reset) reset(context);
      while (KROEdge* e = next(context)) edges.push_back(e);
    } else if (global) {
      global->Reset();
      while (KROEdge* e = global->NextEdge()) edges.push_back(e);
    } else {
      Fail(3754);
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
    if (compare) return compare(a.curve, b.curve, compareContext);
    const int ga = Grade(a.curve), gb = Grade(b.curve);
    if (ga != gb) return ga < gb ? 1 : 0;
    if (a.nbPCurves != b.nbPCurves) return a.nbPCurves < b.nbPCurves ? 1 : 0;
    const double xa = a.curve->GetMaxGap(), xb = b.curve->GetMaxGap();
    return xa < xb ? 1 : 0;
  }

  void Qualify(Plan& plan, KROEdgeCurveIterator& it) {
    KROEdge* e = plan.edge;
    KROListPtrKROCell faces;
    e->GetBnddFaces(body, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* f = static_cast<KROFace*>(faces[i]);
      const int16_t surface = it.AppendMandatorySurface(f->GetSurface());
      // A face the edge bounds on both sides (a seam) has a wing on each.
      const int16_t side = e->GetSideOnFace(f);
      for (int16_t s : {int16_t(1), int16_t(-1)}) {
        if ((side == 1 || side == -1) && s != side) continue;
        Wing w{f, s, surface, e->GetGeometryOnFace(f, s)};
        // A pcurve on a closure: its candidates must lie on the same side.
        if (imposed.empty() && w.old) {
          int closureSide = 0;
          w.closure = static_cast<int16_t>(KROPositionVsSurfaceBorder::GetClosureNumber(w.old, &closureSide));
          w.closureSide = static_cast<int16_t>(closureSide);
        }
        plan.wings.push_back(w);
      }
    }
    it.SetTargetType(KROTypeEdgeCurveMerged);
    it.SetRepetitions(0);
    int16_t o = 1;
    int32_t n = 0;
    while (KROCurve* k = it.Next(&o, &n)) {
      Candidate c{static_cast<KROEdgeCurve*>(k), o, n, {}};
      bool ok = true;
      for (const Wing& w : plan.wings) {
        if (c.curve == plan.old) {
          c.pcurves.push_back(w.old);
          continue;
        }
        KROPCurve* best = nullptr;
        int32_t met = 0;
        it.LocalReset();
        while (KROPCurve* q = it.NextPCurveOn(w.surface)) {
          if (++met > n) Fail(5324);
          if (w.closure && q != w.old) {
            int side = 0;
            if (KROPositionVsSurfaceBorder::GetClosureNumber(q, &side) != w.closure) Fail(3774);
            if (side != w.closureSide) continue;
          }
          if (best && best != q)
            best = IsImposed(q) || KROhkUtil::ComparePCurveSimplicity(best, q) > 0 ? q : best;
          else
            best = q;
        }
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
      for (const Candidate& l : plan.order) listed = listed || l.curve == c.curve;
      if (listed) continue;
      auto at = plan.order.begin();
      while (at != plan.order.end() && Before(c, *at) <= 0) ++at;
      plan.order.insert(at, c);
    }
    if (plan.order.empty()) Fail(6271);
    if (dbg) {
      Out() << "KROEdgeCurveSimplify::FindQualifyingECrv(iEdge=" << Tag(e) << ") - sortie : ECrvAtt = ";
      DumpQualified(Out(), plan);
    }
  }

  // The qualifying curves of an edge, in order.
  static void DumpQualified(KROPLXOutput& out, const Plan& plan) {
    out << " ----------------- ECrvAtt --------------------";
    out << "\n   _Iter = " << Tag(plan.old);
    out << "\n   _NbQualified =" << static_cast<int>(plan.order.size());
    for (size_t i = 0; i < plan.order.size(); ++i)
      out << "\n  #" << static_cast<int>(i) << " -> _QualECrv[]=" << Tag(plan.order[i].curve)
          << ",_NbPCrv[]=" << plan.order[i].nbPCurves << ",_OriVsRoot[]=" << plan.order[i].oriVsRoot;
    out << "\n";
  }

  // What the update pass will do on an edge.
  static void DumpPlan(KROPLXOutput& out, const Plan& plan) {
    const KROEdgeCurve* target = plan.target ? plan.target->curve : plan.old;
    out << " ----------------- EdgAtt --------------------";
    out << "\n   _OldECrv = " << Tag(plan.old) << "  _NewECrv = " << Tag(target)
        << "  _NewOriVsEdg = " << (plan.target ? plan.target->oriVsRoot * plan.oldOri : plan.oldOri);
    out << "   _NewPoecs = [" << Tag(plan.points[0]) << " , " << Tag(plan.points[1]) << " ]";
    const bool changed = target != plan.old;
    out << "   _NbChangedFaces = " << (changed ? static_cast<int>(plan.wings.size()) : 0);
    if (changed)
      for (size_t w = 0; w < plan.wings.size(); ++w)
        out << "\n  map #" << static_cast<int>(w) << " -> PCrvMap[if ecrv" << Tag(target) << " taken, pcrv"
            << Tag(plan.wings[w].old) << " on face" << Tag(plan.wings[w].face) << " side="
            << KROhkPCurveRep::SideLetter(plan.wings[w].side) << " replaced by pcrv" << Tag(plan.target->pcurves[w]) << "]";
    out << "\n";
  }

  void DumpObj(KROPLXOutput& out) const {
    out << " ----------------- KROEdgeCurveSimplify --------------------";
    out << "\n   _Body = " << Tag(body) << "  _SingleEdge = " << Tag(single);
    out << "\n   _UserIter = " << (next ? 1 : 0) << "  _IterContext = " << (context ? 1 : 0)
        << "  _UserReset = " << (reset ? 1 : 0);
    out << "\n   _GlobalIter = " << (global ? 1 : 0) << "   _Comparator = " << (compare ? 1 : 0)
        << "  _CmpContext = " << (compareContext ? 1 : 0);
    out << "\n   _PreferSharedEdges = " << preferShared;
    out << "\n   _NbMandatoryCoedges = " << static_cast<int>(imposed.size());
    for (size_t i = 0; i < imposed.size(); ++i) {
      const KROSurface* support = imposed[i].pcurve ? imposed[i].pcurve->GetSurface() : nullptr;
      out << "\n   _ImposedCoedg[" << static_cast<int>(i) << "] =Coedg[_Edg=" << Tag(imposed[i].edge)
          << ",_PCrv=" << Tag(imposed[i].pcurve) << " (sur " << (support ? support->GetTypeCode() : 0)
          << Tag(support) << "),_RelFac=" << Tag(imposed[i].face) << "]";
    }
    out << "\n   _NbChangedEdges =" << changedEdges << "  _NbChangedCoedges =" << changedCoEdges;
    out << "\n -------------------------------------------------------------\n";
  }

  // Every processed edge with its plan and the records of its vertices.
  void DumpAttributes(KROPLXOutput& out, const std::vector<Plan>& plans,
                      const std::map<KROVertex*, VertexRecord>& vertices) const {
    for (const Plan& p : plans) {
      out << "\n ===============================================";
      out << "\n Edge " << Tag(p.edge) << " current ecrv = " << Tag(p.edge->GetCurve());
      out << "\n       -- _EdgAttKey --> edgat = ";
      DumpPlan(out, p);
      out << "       ECrv " << Tag(p.old) << " -- _ECrvAttKey --> ecatt = ";
      DumpQualified(out, p);
      for (int k = 0; k < 2; ++k) {
        out << "     EndVtx[" << k << "] = " << Tag(p.ends[k]) << " -- _VAttKey --> vatt = ";
        auto at = vertices.find(p.ends[k]);
        if (at != vertices.end()) at->second.Dump(out);
        else out << "\n";
      }
    }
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

int16_t KROEdgeCurveSimplify::AppendMandatoryPCurve(KROEdge* edge, KROPCurve* pcurve, KROFace* face) {
  for (const auto& t : _imp->imposed)
    if (t.edge == edge && t.pcurve == pcurve && t.face == face) return 0;
  _imp->imposed.push_back({edge, pcurve, face});
  return 1;
}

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
  m.dbg = KROhkDbgPilot::Get()->GetDbg(kDebugRow);
  const std::vector<KROEdge*> edges = m.Edges();
  // Qualification.
  std::vector<Plan> plans;
  std::vector<std::unique_ptr<KROEdgeCurveIterator>> iterators;
  for (KROEdge* e : edges) {
    Plan p;
    p.edge = e;
    p.old = e->GetCurve(&p.oldOri);
    e->GetVertices(&p.ends[0], &p.ends[1]);
    iterators.emplace_back(new KROEdgeCurveIterator(p.old));
    m.Qualify(p, *iterators.back());
    plans.push_back(std::move(p));
  }
  // The vertices' records: their points on the edges of the body, and, for
  // shared curves, how many processed edges there list each curve.
  std::map<KROVertex*, VertexRecord> vertices;
  const bool shared = m.multiple && m.preferShared;
  for (const Plan& p : plans)
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && p.ends[1] == p.ends[0]) break;
      VertexRecord& record = vertices[p.ends[k]];
      if (!record.vertex) {
        record.vertex = p.ends[k];
        ListPointsAtVertex(m.body, record);
      }
      if (!shared) continue;
      for (const Candidate& c : p.order) {
        const int found = record.AppendECrv(c.curve);
        if (m.dbg) {
          Out() << "KROEdgeCurveSimplify::VAtt::AppendECrv( iECrv=" << Tag(c.curve) << ") -> found=" << found
                << " sur le VAtt : ";
          record.Dump(Out());
        }
      }
    }
  // Targets: the last shared curve of the order, else the first.
  for (Plan& p : plans) {
    if (shared)
      for (const Candidate& c : p.order) {
        const int32_t atStart = vertices[p.ends[0]].Occurrences(c.curve), atEnd = vertices[p.ends[1]].Occurrences(c.curve);
        if (!atStart || !atEnd) Fail(3914);
        if (atStart > 1 || atEnd > 1) p.target = &c;
      }
    if (!p.target) p.target = &p.order.front();
  }
  // Points of the changed edges at their vertices, one edge after the
  // other: a point the vertex has on the new curve (made before the run or
  // for an earlier edge) on the same sides of the closures as the old one,
  // else a new one.
  for (size_t i = 0; i < plans.size(); ++i) {
    Plan& p = plans[i];
    if (p.target->curve == p.old) continue;
    if (m.dbg) {
      Out() << "KROEdgeCurveSimplify::EdgAtt::InitializeChosenMaps -" << "entree - iEdge=" << Tag(p.edge) << "\n";
      KROEdgeCurveSimplifyImp::DumpPlan(Out(), p);
    }
    for (int k = 0; k < 2; ++k) {
      KROVertex* v = p.ends[k];
      VertexRecord& record = vertices[v];
      if (m.dbg) {
        Out() << "InitializeChosenMaps - VAtt initial attache au sommet " << Tag(v) << " ->";
        record.Dump(Out());
      }
      KROPointOnEdgeCurve* old = v->GetGeometryOnEdge(p.edge, EndSide(k));
      if (!old) Fail(4047);
      KROPointOnEdgeCurve* point = nullptr;
      int16_t isNew = 0;
      for (const VertexRecord::Point& x : record.points)
        if (x.point != old && x.point->GetEdgeCurve() == p.target->curve) {
          if (SameSidesOfClosures(x.point, old)) {
            point = x.point;
            isNew = x.isNew;
          }
          break;
        }
      if (!point) {
        if (!iterators[i]->MakeSimplifiedPoec(old, &point, p.target->curve) || !point) Fail(4052);
        isNew = 1;
      }
      record.ReplacePoec(old, point, isNew);
      p.points[k] = point;
      if (m.dbg) {
        Out() << "InitializeChosenMaps - VAtt attache au sommet " << Tag(v) << " en sortie  ->";
        record.Dump(Out());
      }
    }
    if (m.dbg) {
      Out() << "InitializeChosenMaps - ECrvAtt en sortie pour l edge " << Tag(p.edge);
      KROEdgeCurveSimplifyImp::DumpPlan(Out(), p);
    }
  }
  // A vertex given a point made by the run must hold a macro point.
  for (const auto& entry : vertices)
    for (const VertexRecord::Point& x : entry.second.points)
      if (x.isNew && x.owners > 0 &&
          (!entry.first->GetPoint() || !entry.first->GetPoint()->IsATypeOf(KROTypeMacroPoint)))
        Fail(5327);
  if (m.dbg) {
    Out() << "KROEdgeCurveSimplify::Run() - avant update topo";
    m.DumpAttributes(Out(), plans, vertices);
  }
  // Update.
  for (Plan& p : plans) {
    if (p.target->curve == p.old) continue;
    ++m.changedEdges;
    m.oldCurves[p.edge] = p.old;
    if (m.dbg) {
      Out() << "KROEdgeCurveSimplify::EdgAtt::UpdateTopo(iEdge=" << Tag(p.edge) << ") -> EdgAtt = \n";
      KROEdgeCurveSimplifyImp::DumpPlan(Out(), p);
    }
    p.edge->SetCurve(p.target->curve, static_cast<int16_t>(p.target->oriVsRoot * p.oldOri));
    for (size_t w = 0; w < p.wings.size(); ++w) {
      p.edge->SetGeometryOnFace(p.wings[w].face, p.wings[w].side, p.target->pcurves[w], p.points[0], p.points[1]);
      ++m.changedCoEdges;
    }
    for (int k = 0; k < 2; ++k) {
      if (m.dbg && p.points[k]->GetEdgeCurve() != p.target->curve)
        Out() << "poec / edge curve mismatch for edge " << Tag(p.edge) << "\n";
      p.ends[k]->SetGeometryOnEdge(p.edge, EndSide(k), p.points[k]);
    }
  }
  // Each vertex takes the points the run made for it once.
  for (auto& entry : vertices) {
    VertexRecord& record = entry.second;
    if (record.macroPointUpdated) continue;
    int added = 0;
    for (const VertexRecord::Point& x : record.points)
      if (x.isNew && x.owners > 0) {
        static_cast<KROMacroPoint*>(record.vertex->GetPoint())->AddPoint(x.point);
        added = 1;
      }
    record.macroPointUpdated = 1;
    m.changedMacroPoints += added;
  }
  if (m.dbg) {
    Out() << "KROEdgeCurveSimplify::Run() - sortie :";
    m.DumpObj(Out());
  }
}
