// The relimitation driver: the ribbons it holds, their propagation until
// every end is joined, stopped or invalid, the closure check, the
// connexions, and the finishing (merged ends or the skin split).
#include "KROBlendRlm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROMathVector2D.h"
#include "KROCrvLimits.h"
#include "KROSurLimits.h"
#include "KROPNurbs.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPCurve.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROPLXOutput.h"
#include "KRORelimitationUtilities.h"
#include "KRORibErrors.h"
#include "KRORibInit.h"
#include "KROPLXDebug.h"
#include "KRODomain.h"
#include "KRORibTopoCleanUp.h"
#include "KRORibVisualDebug.h"
#include "KROComplFace.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSelfIntersect.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROTopTools.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopologicalUtilities.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

KRORlmNuplet* AsRlm(KROTopRibNuplet* n) { return dynamic_cast<KRORlmNuplet*>(n); }

// The persistent tag of the ribbon's first live track on support 1, the
// name a ribbon goes by in the traces.
long long RibTag(KROTopRib* ribbon) {
  if (!ribbon) return 0;
  for (int32_t k = std::max<int32_t>(1, ribbon->GetStartOfRib()); k <= ribbon->GetEndOfRib(); ++k)
    if (KROTopRibNuplet* n = ribbon->GetNuplet(k))
      if (KROCell* t = n->GetDimension() > 0 ? n->GetTrack(1) : nullptr) return t->GetPersistentTag();
  return 0;
}

// The macro tool's default solution type changed for a scope.
class DefaultTypeSol {
 public:
  DefaultTypeSol(KROTopRibMacroTool* tool, int type) : _tool(tool), _saved(tool->GetDefaultTypeSol()) {
    tool->SetDefaultTypeSol(type);
  }
  ~DefaultTypeSol() { _tool->SetDefaultTypeSol(_saved); }
  DefaultTypeSol(const DefaultTypeSol&) = delete;
  DefaultTypeSol& operator=(const DefaultTypeSol&) = delete;

 private:
  KROTopRibMacroTool* _tool;
  int _saved;
};

// The cuts of the face's boundary at the ends of a track cutting it: an end
// lying on a boundary edge cuts that edge there, an end at one of the
// face's vertices is tied to it. What the face already records is kept.
void MarkTrackEndsOnBorder(KROTopologicalOperator& op, KROFace* face, KROEdge* track, double resolution,
                           const KROTopRibNuplet* nuplet = nullptr, int32_t support = 0) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface || !track) return;
  KROVertex *a = nullptr, *b = nullptr;
  track->GetVertices(&a, &b);
  for (KROVertex* v : {a, b}) {
    // Given the nuplet, the face is cut at the nuplet's own ends only: a
    // piece of a ribbon cut at a crossing keeps the whole track, whose far
    // vertex lies in what the blends cut away, and a cut of the face's
    // boundary there no edge would reach.
    if (nuplet && v && v != nuplet->GetEndVertex(-1, support) && v != nuplet->GetEndVertex(1, support)) continue;
    if (!v || !v->GetPoint() || v->IsOnBorder(face)) continue;
    const KROMathPoint x = v->GetPoint()->GetMathPoint();
    KROSurParam uv;
    if (!surface->GetParamOfPoint(x, uv)) continue;
    KROEdge* on = nullptr;
    KROCrvParam t;
    if (op.CalculatePosition(face, uv, on, t) != 0 || !on) continue;
    KROVertex *e0 = nullptr, *e1 = nullptr;
    on->GetVertices(&e0, &e1);
    KROVertex* at = nullptr;
    for (KROVertex* e : {e0, e1})
      if (e && e->GetPoint() && e->GetPoint()->GetMathPoint().DistanceTo(x) <= resolution) at = e;
    if (at) {
      if (op.RetrieveCuttingStatus(face, at, v) == 0) op.SetCutting(face, at, v, track);
    } else if (op.RetrieveCuttingStatus(face, on, 2, v) == 0) {
      op.SetCutting(face, on, 2, v, nullptr, track);
    }
  }
}

// The track cuts the face inside (its middle point inside the face): the
// face records it so, once, whatever the track's edges went through while
// the ribbons were cut and merged. A track along the face's boundary is
// left as recorded.
void MarkTrackInside(KROTopologicalOperator& op, KROFace* face, KROEdge* track, KROPCurve* pcurve = nullptr) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
  KROVertex *a = nullptr, *b = nullptr;
  if (track) track->GetVertices(&a, &b);
  if (!surface || !curve || !a || !b || a == b || !a->GetPoint() || !b->GetPoint()) return;
  KROCrvParam p, q;
  if (!curve->GetParamOfPoint(a->GetPoint()->GetMathPoint(), p) ||
      !curve->GetParamOfPoint(b->GetPoint()->GetMathPoint(), q))
    return;
  KROMathPoint middle;
  curve->EvaluateCurve(curve->GetReferenceCurve(), KROCrvParam(p, q, 0.5), &middle);
  KROSurParam uv;
  if (!surface->GetParamOfPoint(middle, uv) || op.CalculatePosition(face, uv) != -1) return;
  op.UnsetCutting(face, track);
  op.SetCutting(face, track, pcurve);
}

// The track's pcurve on the face's surface moved by whole periods into the
// face's parameter box, when the curve answers it a period away (a new
// pcurve of the factory); null when it lies in the box already, or cannot
// be moved (a pcurve other than a line or a NURBS).
KROPCurve* PCurveInFaceBox(KROFace* face, KROEdge* track) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
  KROPCurve* pcurve = surface && curve ? curve->GetPCurveOn(surface) : nullptr;
  if (!pcurve) return nullptr;
  KROSurLimits own, box;
  pcurve->GetParamBox(own);
  face->Get2DBoundingBox(box);
  double shift[2] = {0.0, 0.0};
  const int periodic[2] = {surface->IsUPeriodic(), surface->IsVPeriodic()};
  const double period[2] = {surface->GetUPeriod(), surface->GetVPeriod()};
  const double centre[2] = {0.5 * (own.GetUMin() + own.GetUMax()), 0.5 * (own.GetVMin() + own.GetVMax())};
  const double low[2] = {box.GetUMin(), box.GetVMin()}, high[2] = {box.GetUMax(), box.GetVMax()};
  for (int k = 0; k < 2; ++k) {
    if (!periodic[k] || period[k] <= 0.0 || (centre[k] >= low[k] && centre[k] <= high[k])) continue;
    shift[k] = period[k] * std::round((0.5 * (low[k] + high[k]) - centre[k]) / period[k]);
  }
  if (shift[0] == 0.0 && shift[1] == 0.0) return nullptr;
  KROGeoFactory* factory = surface->GetFactory();
  KROPCurve* moved = nullptr;
  if (auto* nurbs = dynamic_cast<KROPNurbs*>(pcurve)) {
    std::vector<KROMathPoint2D> poles;
    std::vector<double> weights;
    for (int i = 1; i <= nurbs->GetNbPoles(); ++i) {
      const KROMathPoint2D p = nurbs->GetPole(i);
      poles.emplace_back(p.GetX() + shift[0], p.GetY() + shift[1]);
      weights.push_back(nurbs->GetWeight(i));
    }
    moved = factory->CreatePNurbs(surface, nurbs->GetKnotVector(), poles, nurbs->IsRational() ? &weights : nullptr);
  } else if (auto* line = dynamic_cast<KROPLine*>(pcurve)) {
    const KROSurParam o = line->GetOrigin();
    KROCrvLimits limits;
    line->GetLimits(limits);
    moved = factory->CreatePLine(surface, KROSurParam(o.GetU() + shift[0], o.GetV() + shift[1]), line->GetDirection(),
                                 &limits);
  }
  if (moved) {
    KROCrvLimits limits;
    pcurve->GetLimits(limits);
    moved->SetLimits(limits);
  }
  return moved;
}

// Where the cut replaced an edge of the skin by pieces, the faces of the
// other support marked as cut by the edge are marked by its pieces.
void MarksFollowSplitEdges(KROTopologicalOperator& op, KRODomain* skin, const KROListPtrKROCell& before,
                           KRODomain* other, double resolution) {
  if (!other) return;
  KROListPtrKROCell now;
  skin->GetAllCells(now, 1);
  for (int32_t i = 1; i <= before.Size(); ++i) {
    auto* old = static_cast<KROEdge*>(before[i]);
    KROEdgeCurve* curve = old->GetCurve();
    if (now.Locate(old) > 0 || !curve) continue;
    std::vector<KROEdge*> pieces;
    for (int32_t j = 1; j <= now.Size(); ++j) {
      auto* e = static_cast<KROEdge*>(now[j]);
      if (before.Locate(e) > 0) continue;
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      bool on = a && b && a->GetPoint() && b->GetPoint();
      for (KROVertex* x : {a, b}) {
        KROCrvParam t;
        if (!on) break;
        const KROMathPoint p = x->GetPoint()->GetMathPoint();
        KROMathPoint q;
        on = curve->GetParamOfPoint(p, t) && (curve->EvaluateCurve(curve->GetReferenceCurve(), t, &q), true) &&
             q.DistanceTo(p) <= resolution;
      }
      if (on) pieces.push_back(e);
    }
    if (pieces.empty()) continue;
    for (int32_t u = 1; u <= other->GetNbCellUses(); ++u) {
      auto* face = dynamic_cast<KROFace*>(other->GetCell(u));
      if (!face || op.UnsetCutting(face, old) == 0) continue;
      for (KROEdge* e : pieces) {
        MarkTrackInside(op, face, e);
        MarkTrackEndsOnBorder(op, face, e, resolution);
      }
    }
  }
}

// Each end of the nuplet's tracks lying at a vertex of one of its support
// faces takes that vertex's place: the face's vertex is merged into it.
// Both supports are faces of the skin, whose vertices the journal never
// names (a track's cut vertex, made while the ribbon rolled): the merges
// are not reported.
void UniteTrackEndsWithFaceVertices(KROTopologicalOperator& op, KROTopRibNuplet* n, KRODomain* other,
                                    double resolution) {
  struct QuietVertices {
    KROTopologicalOperator& op;
    const int was;
    explicit QuietVertices(KROTopologicalOperator& o) : op(o), was(o.GetVertexReporting()) { op.SetVertexReporting(0); }
    ~QuietVertices() { op.SetVertexReporting(was); }
  } quiet(op);
  for (int32_t j = 1; j <= n->GetDimension(); ++j) {
    KROCell* track = n->GetTrack(j);
    if (!track || track->GetDimension() != 1) continue;
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(track)->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      if (!v || !v->GetPoint()) continue;
      const KROMathPoint x = v->GetPoint()->GetMathPoint();
      for (int32_t i = 1; i <= n->GetDimension(); ++i) {
        KROCell* face = n->GetSupp(i)->GetSuppCell();
        if (!face || face->GetDimension() != 2 || v->IsOnBorder(face)) continue;
        KROListPtrKROCell edges;
        KROTopTools::GetAllEdges(static_cast<KROFace*>(face), edges);
        KROVertex* at = nullptr;
        for (int32_t q = 1; q <= edges.Size() && !at; ++q) {
          KROVertex* ends[2] = {nullptr, nullptr};
          static_cast<KROEdge*>(edges[q])->GetVertices(&ends[0], &ends[1]);
          for (KROVertex* w : ends)
            if (!at && w && w != v && w->GetPoint() && w->GetPoint()->GetMathPoint().DistanceTo(x) <= resolution)
              at = w;
        }
        if (at && op.CanMergeVertices(v, at)) {
          RenameBoundaryCuts(op, other, at, v);
          op.MergeVertices(v, at);
        }
      }
    }
  }
}

// Two blends whose ribbons end at one point (at a corner where each blend's
// relimitation ribbon on a side face reaches the edge between those faces at
// the same height) end there at one vertex: each ribbon's end vertex was
// made on its own, and two vertices at one point on the edge they split
// would leave an edge of no length between them, across which the sewing's
// removals would spread from one face's cut-away piece into the other
// face's kept one. The end vertices of ribbons of different blends lying
// within the resolution of each other are merged, the ribbons' nuplets and
// the relimiting faces' cut marks renamed first.
void UniteCoincidentBlendEnds(KROMultiRib& ribs) {
  struct End {
    KRORlmRib* ribbon;
    KROVertex* vertex;
  };
  std::vector<End> ends;
  for (int i = 1; i <= ribs.GetNumberOfRibs(); ++i) {
    auto* r = dynamic_cast<KRORlmRib*>(ribs.GetRib(i));
    if (!r || r->GetStartOfRib() < 1 || !r->GetRibToRelimit()) continue;
    for (int32_t k = r->GetStartOfRib(); k <= r->GetEndOfRib(); ++k) {
      KROTopRibNuplet* n = r->GetNuplet(k);
      for (int32_t j = 1; n && j <= n->GetDimension(); ++j)
        for (int d : {-1, 1}) {
          KROVertex* v = n->GetEndVertex(d, j);
          if (!v || !v->GetPoint()) continue;
          bool listed = false;
          for (const End& e : ends) listed = listed || (e.vertex == v && e.ribbon == r);
          if (!listed) ends.push_back({r, v});
        }
    }
  }
  for (size_t a = 0; a < ends.size(); ++a) {
    for (size_t b = a + 1; b < ends.size(); ++b) {
      KROVertex* kept = ends[a].vertex;
      KROVertex* gone = ends[b].vertex;
      if (kept == gone || ends[a].ribbon->GetRibToRelimit() == ends[b].ribbon->GetRibToRelimit()) continue;
      KROBody* body = ends[a].ribbon->GetCreationBody();
      KROGeoFactory* factory = body ? body->GetFactory() : nullptr;
      if (!factory || !kept->IsValid() || !gone->IsValid() || !kept->GetPoint() || !gone->GetPoint()) continue;
      if (kept->GetPoint()->GetMathPoint().DistanceTo(gone->GetPoint()->GetMathPoint()) > factory->GetResolution(0))
        continue;
      KROTopologicalOperator op(factory, nullptr, body);
      if (!op.CanMergeVertices(kept, gone)) continue;
      std::vector<KRODomain*> relimiting;
      for (int i = 1; i <= ribs.GetNumberOfRibs(); ++i) {
        KROTopRib* r = ribs.GetRib(i);
        auto* tool = r ? dynamic_cast<KRORlmMacroTool*>(r->GetMacroTool()) : nullptr;
        const int skin = tool ? tool->GetSkinToRlm() : 0;
        KRODomain* domain = skin == 1 || skin == 2 ? tool->GetSupportDomain(3 - skin) : nullptr;
        if (domain && std::find(relimiting.begin(), relimiting.end(), domain) == relimiting.end())
          relimiting.push_back(domain);
      }
      for (KRODomain* domain : relimiting) RenameBoundaryCuts(op, domain, gone, kept);
      for (int i = 1; i <= ribs.GetNumberOfRibs(); ++i)
        if (KROTopRib* r = ribs.GetRib(i))
          for (int32_t j = 1; j <= r->GetNbNuplets(); ++j)
            if (KROTopRibNuplet* n = r->GetNuplet(j)) n->UpdateEndVertex(gone, kept);
      op.MergeVertices(kept, gone);
      for (End& e : ends)
        if (e.vertex == gone) e.vertex = kept;
    }
  }
}

}  // namespace

// ------------------------------------------------------------ the set of ribbons

KROMultiRib::~KROMultiRib() = default;

KROTopRib* KROMultiRib::GetRib(int index) const {
  return index >= 1 && index <= _ribs.Size() ? _ribs[index] : nullptr;
}

void KROMultiRib::RemovePosition(int32_t position) {
  if (position < 1 || position > _ribs.Size()) return;
  if (KROTopRib* r = _ribs[position])
    if (KROTopRibMacroTool* t = r->GetMacroTool()) t->ClearExitNupletsFromRibbon(position);
  _ribs.RemovePosition(position);
}

void KROMultiRib::Show(KROPLXActivateDebug* debug) {
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KROTopRib* r = _ribs[i];
    if (!r) continue;
    r->CleanDebug();
    r->ShowTrack(nullptr, debug);
    for (int d : {-1, 1})
      if (r->HasToPropag(d)) r->ShowEndOfRib(d, nullptr, debug);
  }
  if (debug) debug->CheckPoint("Ends Of Rib");
}

// ------------------------------------------------------------ the driver

KROBlendRlm::KROBlendRlm(bool relimitSkin) : _relimitSkin(relimitSkin ? 1 : 0) {}

KROBlendRlm::~KROBlendRlm() {
  for (int i = 1; i <= _ribs.Size(); ++i) delete _ribs[i];
  _ribs.RemoveAll();
  _selfIntersect.reset();
  delete _edgesToKeep;
  delete _stoppingEdges;
  _inactiveTool = nullptr;
}

int KROBlendRlm::Append(KRORlmRib* ribbon) {
  Add(ribbon);
  return _ribs.Size();
}

void KROBlendRlm::RemovePosition(int32_t position) {
  if (KROTopRib* r = GetRib(position))
    _mitreEnds.erase(std::remove_if(_mitreEnds.begin(), _mitreEnds.end(),
                                    [r](const MitreEnd& m) { return m.piece == r; }),
                     _mitreEnds.end());
  RemoveRibTracksFromSewingCompl(position);
  KROMultiRib::RemovePosition(position);
}

KROSewingCompl& KROBlendRlm::GetCompl() {
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    if (!r) continue;
    for (int32_t k = std::max<int32_t>(1, r->GetStartOfRib()); k <= r->GetEndOfRib(); ++k) {
      auto* exit = dynamic_cast<KRORlmOutNuplet*>(r->GetNuplet(k));
      if (!exit || exit->GetRlmType() != 2) continue;
      for (int d : {-1, 1}) {
        int direction = 0;
        int16_t orientation = 2;
        KRORlmRib* edge = exit->GetExtrapolationEdgeRibbon(d, direction, orientation);
        if (!edge) continue;
        edge->GetCompl(_compl);
        for (int e : {-1, 1}) edge->UpdateExportedPart(e, edge->GetStartOfRib(), edge->GetEndOfRib(), false);
      }
    }
  }
  return _compl;
}

void KROBlendRlm::RemoveRibTracksFromSewingCompl(int32_t position) {
  KRORlmRib* r = GetRlmRib(position);
  if (!r) return;
  const int32_t start = r->GetStartOfRib(), end = r->GetEndOfRib();
  if (start <= 0 || end <= 0 || start >= end) return;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(r->GetMacroTool());
  const int skin = macro ? macro->GetSkinToRlm() : 0;
  if (skin != 1 && skin != 2) return;
  for (int32_t k = start; k <= end; ++k) {
    KROTopRibNuplet* n = r->GetNuplet(k);
    KROTopRibSupport* support = n ? n->GetSupp(3 - skin) : nullptr;
    KROComplFace* face = support ? support->GetComplFace() : nullptr;
    if (!face) continue;
    auto* track = dynamic_cast<KROEdge*>(n->GetTrack(1));
    if (track && _compl.RemoveEdge(track, *face)) face->UnExportComplementaryFace();
  }
}

void KROBlendRlm::RemoveAll() {
  while (_ribs.Size() > 0) RemovePosition(_ribs.Size());
}

KRORlmRib* KROBlendRlm::GetRlmRib(int index) const { return dynamic_cast<KRORlmRib*>(GetRib(index)); }

void KROBlendRlm::AddEdgeToKeep(KROListPtrKROEdge* edges) {
  if (edges == _edgesToKeep) return;
  delete _edgesToKeep;
  _edgesToKeep = edges;
}

int KROBlendRlm::SkinOf(const KROTopRib* ribbon) const {
  auto* t = ribbon ? dynamic_cast<KRORlmMacroTool*>(ribbon->GetMacroTool()) : nullptr;
  return t ? t->GetSkinToRlm() : 0;
}

int KROBlendRlm::GetPosSkinToRlm() const { return _ribs.Size() > 0 ? SkinOf(_ribs[1]) : 0; }

int32_t KROBlendRlm::EndIndex(const KROTopRib* ribbon, int d) { return ribbon->GetEndNupletIndex(d); }

// ------------------------------------------------------------ Run

int KROBlendRlm::Run(KROPLXJournalList* journal, bool raiseIfOpen, bool noFinishing) {
  SplitRibbonsAtRelimBorders();
  if (_selfIntersectMode & 1) RemoveSelfIntersecting(0);
  int allShort = 1;
  for (int i = 1; i <= _ribs.Size(); ++i) allShort = ShortRun(i) && allShort;
  int result = 0;
  bool first = true;
  int rounds = 0;
  for (;;) {
    int status = 0;
    int closed = 0;
    if (!(allShort && first)) {
      if (allShort) break;
      if (++rounds > kMaxPropagationRounds) {
        // Still rewinding or redirecting: the ribbons stay open.
        status = 0;
        closed = 0;
      } else {
        for (int i = 1; i <= _ribs.Size(); ++i) {
          KRORlmRib* r = GetRlmRib(i);
          if (r && r->GetBestDirection() == 1) {
            RunAway(1, i);
            RunAway(0, i);
          } else {
            RunAway(0, i);
            RunAway(1, i);
          }
        }
        closed = CheckIfClosed(status);
      }
    } else {
      closed = CheckIfClosed(status);
    }
    allShort = status == 0;
    first = false;
    if (status == 0) {
      if (closed) {
        result = 1;
      } else {
        if (raiseIfOpen) KRO_RIB_RAISE(KRORibBadDirection);
        _relimitSkin = 0;
        result = 0;
      }
      break;
    }
  }
  if (result == 1 && !noFinishing) {
    if (!_relimitSkin) {
      UpdateCuttingsAndMerge();
      if (!_relimitSkin) return result;
    }
    RelimitSkin(journal, nullptr, false);
  }
  return result;
}

int KROBlendRlm::ShortRun(int i) {
  KRORlmRib* r = GetRlmRib(i);
  KROTopRibMacroTool* t = r ? r->GetMacroTool() : nullptr;
  if (!t) return 0;
  const int saved = t->GetDefaultTypeSol();
  if (saved == KRORibSolUnknown) return 0;
  int closedMinus = 0, closedPlus = 0;
  {
    DefaultTypeSol permissive(t, KRORibSolUnknown);
    if (r->GetBestDirection() == 1) {
      closedPlus = RunAway(1, i);
      closedMinus = RunAway(0, i);
    } else {
      closedMinus = RunAway(0, i);
      closedPlus = RunAway(1, i);
    }
  }
  const int skin = SkinOf(r);
  const int other = 3 - skin;
  if (skin == 1 || skin == 2) {
    KROTopRibNuplet* firstN = r->GetLastNupletInList(-1);
    KROTopRibNuplet* lastN = r->GetLastNupletInList(1);
    const std::pair<KROTopRibNuplet*, int> unlocks[4] = {{firstN, -1}, {lastN, 1}, {firstN, -1}, {lastN, 1}};
    for (int u = 0; u < 4; ++u) {
      KROTopRibNuplet* n = unlocks[u].first;
      if (!n) continue;
      if (KROTopRibSupCand* c = n->HasSupCand(unlocks[u].second, u < 2 ? other : skin)) c->UnLock();
    }
  }
  return closedMinus && closedPlus;
}

void KROBlendRlm::SetExit(KRORlmRib* ribbon, int s) {
  KROTopRibMacroTool* tool = ribbon->GetMacroTool();
  if (!tool) return;
  tool->ClearExitNuplet();
  for (int j = 1; j <= _ribs.Size(); ++j) {
    KRORlmRib* x = GetRlmRib(j);
    if (x && x != ribbon && HasCompatibleNumScar(ribbon, x)) x->SetExit(s, tool, j);
  }
}

int KROBlendRlm::RunAway(int s01, int i) {
  const int s = s01 == 0 ? -1 : 1;
  KRORlmRib* r = GetRlmRib(i);
  if (!r) return 1;
  int closed = 0;
  unsigned char changed = 0;
  if (r->HasToPropag(s) && r->HasValidEnd(s, 0)) {
    SetExit(r, s);
    unsigned char ended = 0, stepped = 0, stop = 0;
    // Each step adds a nuplet or ends the loop; the framework's repetition
    // guard bounds a run that keeps stepping over the same supports.
    do {
      r->SetExit(s, nullptr, i);
    } while (RunOneStep(i, s, 0, ended, &stepped, &changed, &stop, true) == 1);
    closed = ended;
    changed = changed || stepped;
  } else {
    closed = 1;
  }
  if (changed) SetSplitSkinToRlm();
  return closed;
}

int KROBlendRlm::RunOneStep(int i, int s, int kind, unsigned char& ended, unsigned char* a, unsigned char* b,
                            unsigned char* c, bool check) {
  KRORlmRib* r = GetRlmRib(i);
  if (!r) return 0;
  const int32_t stepped = r->GetNewNuplets(s, kind);
  if (a) *a = static_cast<unsigned char>(*a || stepped != 0);
  if (b) *b = static_cast<unsigned char>(*b || stepped != 0);
  if (!stepped) return 0;
  r->SetTouched();
  int result = stepped != 0 ? 1 : 0;
  if (check) {
    const int code = CheckIfEnded(i, s);
    if (code == 4 || code == 1) {
      r->UnsetFreeDir(s);
      ended = 1;
    }
    result = code == 8 ? 1 : 0;
    if (KROPLXActivateDebug* debug = GetTopRibDebug(KROTRibRlm)) {
      Show(nullptr);
      debug->CheckPoint("Propagation");
    }
  }
  if (c) *c = static_cast<unsigned char>(!result);
  return result;
}

int KROBlendRlm::CheckIfClosed(int& status) {
  status = 0;
  std::vector<std::pair<KRORlmRib*, int>> open;
  bool counted = false;
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    if (!r) continue;
    for (int d : {1, -1}) {
      if (!r->HasToPropag(d)) continue;
      counted = true;
      if (r->Rewind(d))
        status = 1;
      else
        open.emplace_back(r, d);
    }
  }
  if (counted && status == 1) return 0;
  for (const auto& end : open) {
    KRORlmRib* r = end.first;
    const int d = end.second;
    KROTopRib* b = r->GetRibToRelimit();
    if (!b) continue;
    KRORawCollint candidateSides;
    KRORawCollPV candidates;
    for (int j = 1; j <= _ribs.Size(); ++j) {
      KRORlmRib* x = GetRlmRib(j);
      if (!x || x == r || x->GetMacroTool() != r->GetMacroTool() || !x->HasFreeEnd(-d) || x->HasToPropag(-d) ||
          x->GetRibToRelimit() != b)
        continue;
      KRORawCollint sides;
      KRORawCollPV pair;
      sides.Append(d);
      pair.Append(r);
      sides.Append(-d);
      pair.Append(x);
      if (b->GetSmallestRlmRib(sides, pair, 1) == 2) {
        candidateSides.Append(-d);
        candidates.Append(x);
      }
    }
    if (candidates.Size() == 0) continue;
    const int k = b->GetSmallestRlmRib(candidateSides, candidates, -1);
    if (k >= 1 && k <= candidates.Size()) {
      status = 2;
      static_cast<KRORlmRib*>(candidates[k])->SetDirection(candidateSides[k]);
    }
  }
  return open.empty() ? 1 : 0;
}

void KROBlendRlm::CompleteInitialNuplets() {
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    if (!r || !r->QueryAnyNupletsToComplete()) continue;
    for (int d : {-1, 1}) {
      if (!r->HasToPropag(d)) continue;
      // Each round adds a nuplet or stops; the live range bounds the rounds.
      for (int guard = 0; guard <= r->GetNbNuplets() + kMaxPropagationRounds; ++guard) {
        KRORlmNuplet* last = AsRlm(r->GetLastNupletInList(d));
        if (!last || last->IsComplete(d)) break;
        r->SetExit(d, nullptr, i);
        unsigned char ended = 0;
        if (!RunOneStep(i, d, 0, ended, nullptr, nullptr, nullptr, true)) break;
      }
    }
    r->ToggleNupletsToCompleteFlag();
  }
}

int KROBlendRlm::SelfInitialize(int i, KROListPtrKROFace* faces1, KROListPtrKROFace* faces2) {
  KRORlmRib* r = GetRlmRib(i);
  KROTopRibMacroTool* t = r ? r->GetMacroTool() : nullptr;
  if (!t) KRO_RIB_RAISE(KRORibBadTopology);
  // Each support's initial cells stand in for its datum, one after the
  // other, each with the support's orientation: every pair is solved once.
  KROListPtrKROFace* given[2] = {faces1, faces2};
  const std::vector<void*> data(2, nullptr);
  std::vector<std::vector<void*>> cells(2);
  std::vector<int> orientations(2, 1);
  std::vector<std::vector<int>> cellOrientations(2);
  const KRORawCollint& own = t->GetSupportOrientation();
  for (int k = 1; k <= 2; ++k) {
    std::vector<void*>& mine = cells[static_cast<size_t>(k - 1)];
    if (given[k - 1]) {
      for (int j = 1; j <= given[k - 1]->Size(); ++j) mine.push_back((*given[k - 1])[j]);
    } else if (KRODomain* domain = t->GetSupportDomain(k)) {
      for (int32_t j = 1; j <= domain->GetNbCellUses(); ++j) mine.push_back(domain->GetCell(j));
    }
    const int o = k <= own.Size() && own[k] != 0 ? own[k] : 1;
    orientations[static_cast<size_t>(k - 1)] = o;
    cellOrientations[static_cast<size_t>(k - 1)].assign(mine.size(), o);
  }
  int32_t n = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  auto positions = std::make_unique<KRORawCollint>();
  auto memo = std::make_unique<KRORawCollint>();
  r->FindInitialNuplet(data, cells, orientations, cellOrientations, n, lists, *positions, *memo, KROTopRib::ArgCells,
                       0);
  if (n <= 0 || !lists) {
    delete[] lists;
    return 0;
  }
  int32_t k = 0;
  for (int32_t j = 1; j <= n && !k; ++j)
    if ((*positions)[j] != 0) k = j;
  if (!k) {
    for (int32_t j = 0; j < n; ++j)
      for (int32_t m = 1; m <= lists[j].Size(); ++m) delete lists[j][m];
    delete[] lists;
    return 0;
  }
  r->SetList(lists[k - 1], (*positions)[k], (*memo)[k], 1);
  KRORibMultiInitManager manager(r, nullptr, n, k - 1, positions.release(), memo.release(), lists);
  RunAway(0, i);
  RunAway(1, i);
  r->UnsetDirection(-1);
  r->UnsetDirection(1);
  if (!manager.CheckAndCleanInits(true)) KRO_RIB_RAISE(KRORibBadTopology);
  return 1;
}

// ------------------------------------------------------------ relimitation borders

void KROBlendRlm::SplitRibbonsAtRelimBorders() {
  for (int i = 1; i <= _ribs.Size();) {
    int pieces = 1;
    if (SplitRibbonAtRelimBorders(i, pieces))
      i += pieces;
    else
      ++i;
  }
}

int KROBlendRlm::SplitRibbonAtRelimBorders(int i, int& pieces) {
  pieces = 1;
  KRORlmRib* r = GetRlmRib(i);
  const int skin = SkinOf(r);
  if (!r || (skin != 1 && skin != 2)) return 0;
  const int other = 3 - skin;
  const int32_t lo = r->LastExported(-1), hi = r->LastExported(1);
  std::vector<int32_t> indices;
  for (int32_t k = lo; k >= 1 && k < hi; ++k) {
    KRORlmNuplet* n1 = AsRlm(r->GetNuplet(k));
    KRORlmNuplet* n2 = AsRlm(r->GetNuplet(k + 1));
    if (!n1 || !n2) continue;
    KROTopRibSupport* s1 = n1->GetSupp(other);
    KROTopRibSupport* s2 = n2->GetSupp(other);
    if ((s1->GetSolType() & KRORibSolAlong) && (s2->GetSolType() & KRORibSolAlong)) continue;
    KROCell* c1 = s1->GetOldSuppCell() ? s1->GetOldSuppCell() : s1->GetSuppCell();
    KROCell* c2 = s2->GetOldSuppCell() ? s2->GetOldSuppCell() : s2->GetSuppCell();
    KROSupContact contact;
    n1->GetSupContact(1, 0, other, contact);
    KROCell* link = contact.GetLinkCell();
    if (c1 == n1->GetInitialSuppCellForRlm() && c2 == n2->GetInitialSuppCellForRlm() && link && c1 &&
        link->IsOnBorder(c1) && (c1 == c2 || link->GetDimension() == 0)) {
      indices.push_back(k);
      indices.push_back(k + 1);
    }
  }
  std::vector<KRORlmRib*> made;
  r->MultiSplitRibbonAtIndex(indices, made);
  const int n = static_cast<int>(made.size());
  for (int m = n; m >= 2; --m) {
    Insert(made[static_cast<size_t>(m - 1)], i + 1);
    SetConnexion(made[static_cast<size_t>(m - 2)], made[static_cast<size_t>(m - 1)]);
  }
  pieces = std::max(1, n);
  return n > 1 ? 1 : 0;
}

// ------------------------------------------------------------ connexions

void KROBlendRlm::SetConnexion(KRORlmRib* a, KRORlmRib* b) {
  if (const int p = _firsts.Locate(a)) {
    if (_seconds[p] == a) _seconds[p] = b;
    return;
  }
  if (const int q = _seconds.Locate(b)) {
    if (_firsts[q] == b) _firsts[q] = a;
    return;
  }
  _firsts.Append(a);
  _seconds.Append(b);
}

void KROBlendRlm::GetConnexion(int32_t index, KRORlmRib*& a, KRORlmRib*& b, int* shared) const {
  a = _firsts[index];
  b = _seconds[index];
  if (!shared) return;
  *shared = 0;
  KROTopRibNuplet* na = a ? a->GetEndNuplet(1) : nullptr;
  KROTopRibNuplet* nb = b ? b->GetEndNuplet(-1) : nullptr;
  if (!na || !nb) return;
  const int oa = 3 - SkinOf(a), ob = 3 - SkinOf(b);
  if (oa < 1 || oa > na->GetDimension() || ob < 1 || ob > nb->GetDimension()) return;
  KROVertex* va = na->GetEndVertex(1, oa);
  if (va && va == nb->GetEndVertex(-1, ob)) *shared = 1;
}

void KROBlendRlm::SwapConnexion(int32_t index, KRORlmRib* a, KRORlmRib* b) {
  if (index < 1 || index > _firsts.Size()) KRO_RIB_RAISE(KRORibBadTopology);
  _firsts[index] = a;
  _seconds[index] = b;
}

void KROBlendRlm::RemoveConnexion(int32_t index) {
  if (index < 1 || index > _firsts.Size()) KRO_RIB_RAISE(KRORibBadTopology);
  _firsts.RemovePosition(index);
  _seconds.RemovePosition(index);
}

KRORlmRib* KROBlendRlm::GetNextRib(int d, KRORlmRib* ribbon, bool need) {
  if (!ribbon || _firsts.Size() == 0) return nullptr;
  for (int32_t k = 1; k <= _firsts.Size(); ++k) {
    if ((d == 1 ? _firsts[k] : _seconds[k]) != ribbon) continue;
    int shared = 0;
    KRORlmRib *a = nullptr, *b = nullptr;
    GetConnexion(k, a, b, &shared);
    if (shared || !need) return d == 1 ? b : a;
  }
  return nullptr;
}

KRORlmRib** KROBlendRlm::CutRlmRib(KRORlmRib* ribbon, const std::vector<std::pair<int32_t, KROVertex*>>& pairs,
                                   int& count) {
  KRORlmRib** pieces = ribbon->CutRib(pairs, count);
  for (int k = 0; k + 1 < count; ++k) SetConnexion(pieces[k], pieces[k + 1]);
  if (KROTopRibObject::GetTraceOption() > 0) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    for (int k = 0; k < count; ++k) {
      if (k > 0) out << " => ";
      out << " (Rib[" << k << "] = " << std::to_string(RibTag(pieces[k])).c_str() << ")";
    }
    out << "\n";
  }
  for (int k = 0; k < count; ++k) {
    KRORlmRib* p = pieces[k];
    if (k > 0) {
      if (p->HasToPropag(-1)) p->UnsetDirection(-1);
      if (p->HasFreeEnd(-1)) p->UnsetFreeDir(-1);
    }
    if (k + 1 < count) {
      if (p->HasToPropag(1)) p->UnsetDirection(1);
      if (p->HasFreeEnd(1)) p->UnsetFreeDir(1);
    }
  }
  return pieces;
}

KRORlmRib* KROBlendRlm::LocateCell(KROCell* cell, KROCell* second, int32_t& index, int32_t& support) const {
  if (!cell) return nullptr;
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    int32_t s = 0, k = 0;
    if (r && r->LocateNuplet(cell, second, s, k)) {
      index = k;
      support = s;
      return r;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------ self-intersection

KROSelfIntersect* KROBlendRlm::CreateSelfIntersect() { return new KROSelfIntersect(this); }

void KROBlendRlm::RemoveSelfIntersecting(int x) {
  if (!_selfIntersect) {
    _selfIntersect.reset(CreateSelfIntersect());
    if (!_selfIntersect) KRO_RIB_RAISE(KRORibBadTopology);
  }
  _selfIntersect->Run(x);
}

void KROBlendRlm::ComputeSelfRelimFacesToDelete(KROPLXJournalList* journal, KROListPtrKROFace& faces) {
  if (_selfIntersect) _selfIntersect->ComputeFacesToDelete(journal, faces);
}

void KROBlendRlm::RemoveSelfRelimVertices() {
  KROListPtrKROVertex* gone = _selfIntersect ? _selfIntersect->GetSelfRelimVerticesToRemove() : nullptr;
  if (!gone) return;
  std::vector<KROVertex*> ends;
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KROTopRib* r = _ribs[i];
    if (!r) continue;
    for (int d : {-1, 1}) {
      KROTopRibNuplet* n = r->GetLastNupletInList(d);
      for (int32_t k = 1; n && k <= n->GetDimension(); ++k) {
        KROVertex* v = n->GetEndVertex(d, k);
        if (!v) KRO_RIB_RAISE(KRORibBadTopology);
        if (std::find(ends.begin(), ends.end(), v) == ends.end()) ends.push_back(v);
      }
    }
  }
  KROTopRibMacroTool* t = _ribs.Size() > 0 && _ribs[1] ? _ribs[1]->GetMacroTool() : nullptr;
  KROBody* body = t ? t->GetCreationBody() : nullptr;
  if (!body) return;
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  // Each vertex of the list once, and only while it is alive.
  std::vector<KROVertex*> destroyed;
  for (int32_t i = 1; i <= gone->Size(); ++i) {
    KROVertex* v = (*gone)[i];
    if (!v || std::find(ends.begin(), ends.end(), v) == ends.end()) continue;
    if (std::find(destroyed.begin(), destroyed.end(), v) != destroyed.end()) continue;
    destroyed.push_back(v);
    op.DestroyVertex(v);
  }
}

// ------------------------------------------------------------ finishing

namespace {

// The point of a vertex.
KROMathPoint At(const KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The plane surface of a face, else null.
KROSurface* PlaneOf(KROCell* cell) {
  auto* face = dynamic_cast<KROFace*>(cell);
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface) return nullptr;
  // A chamfer's blend surface between planes is a plane too (its
  // parameters run straight on it, as a plane's).
  if (surface->IsATypeOf(KROTypeFilletSurface) && KROIsPlanarSurface(surface)) return surface;
  return dynamic_cast<KROPlane*>(surface) ? surface : nullptr;
}

// The side of `point` from the segment a -> b seen along `normal`: +1 to
// the left, -1 to the right, 0 on its line.
int SideOf(const KROMathPoint& a, const KROMathPoint& b, const KROMathPoint& point, const KROMathVector& normal,
           double resolution) {
  const KROMathVector left = normal ^ (b - a);
  const double length = std::sqrt(left * left);
  if (length <= resolution) return 0;
  const double h = (left * (point - a)) / length;
  return h > resolution ? 1 : h < -resolution ? -1 : 0;
}

// The vertices bounding the edges of a domain (a loop).
std::vector<KROVertex*> VerticesOf(KROLoop* loop) {
  std::vector<KROVertex*> vertices;
  for (int32_t r = 1; loop && r <= loop->GetNbCellUses(); ++r)
    if (auto* e = dynamic_cast<KROEdge*>(loop->GetCell(r))) {
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        if (v && std::find(vertices.begin(), vertices.end(), v) == vertices.end()) vertices.push_back(v);
    }
  return vertices;
}

}  // namespace

int KROBlendRlm::CloseExitsInsideTracks() {
  int closed = 0;
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    const int skin = SkinOf(r);
    if (!r || r->GetStartOfRib() < 1 || (skin != 1 && skin != 2)) continue;
    const int other = 3 - skin;
    auto* macro = dynamic_cast<KRORlmMacroTool*>(r->GetMacroTool());
    for (int d : {-1, 1}) {
      auto* exit = dynamic_cast<KRORlmOutNuplet*>(r->GetEndNuplet(d));
      if (!exit || !macro) continue;
      KROTopRibSupport* xs = exit->GetSupp(other);
      KROComplFace* cf = xs ? xs->GetComplFace() : nullptr;
      auto* xt = dynamic_cast<KROEdge*>(exit->GetTrack(other));
      KROVertex* v = exit->GetEndVertex(d, other);
      KROVertex* u = exit->GetEndVertex(-d, other);
      if (!cf || !xt || !v || !u || !v->GetPoint() || !u->GetPoint()) continue;
      KROFace* initial = cf->GetInitialFace();
      KROFace* c = cf->GetComplementaryFace();
      KROSurface* cs = PlaneOf(c);
      if (!initial || !cs || !PlaneOf(initial)) continue;
      // The end nuplet of a ribbon on the same skin whose end there is v
      // without its track ending at v.
      KROTopRibNuplet* m = nullptr;
      int e = 0;
      for (int j = 1; j <= _ribs.Size() && !m; ++j) {
        KRORlmRib* q = GetRlmRib(j);
        if (!q || q->GetStartOfRib() < 1 || SkinOf(q) != skin) continue;
        for (int f : {-1, 1}) {
          KROTopRibNuplet* n = q->GetEndNuplet(f);
          if (!n || n == exit || n->GetEndVertex(f, other) != v) continue;
          auto* t = dynamic_cast<KROEdge*>(n->GetTrack(other));
          if (!t || v->IsOnBorder(t)) continue;
          m = n;
          e = f;
          break;
        }
      }
      if (!m) continue;
      auto* track = static_cast<KROEdge*>(m->GetTrack(other));
      KROFace* face = dynamic_cast<KROFace*>(m->GetSupp(other)->GetSuppCell());
      KROSurface* fs = PlaneOf(face);
      if (!fs) continue;
      KROGeoFactory* factory = track->GetFactory();
      const double resolution = factory->GetResolution(0);
      KROVertex *a = nullptr, *b = nullptr;
      track->GetVertices(&a, &b);
      KROVertex* far = m->GetEndVertex(-e, other);
      if (!a || !b || (far != a && far != b)) continue;
      // The corner: a vertex of the face on the crossed face's loop, on the
      // line of the two planes from v, the segment inside the face and
      // outside the crossed face.
      const KROMathPoint pv = At(v);
      KROTopologicalOperator op(factory, nullptr, m->GetCreationBody());
      KROVertex* w = nullptr;
      double nearest = 0;
      KROSurParam uvF, uvC;
      if (!fs->GetParamOfPoint(pv, uvF) || !cs->GetParamOfPoint(pv, uvC)) continue;
      const KROMathVector nf = fs->EvalNormal(uvF);
      const KROMathVector nc = cs->EvalNormal(uvC);
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(face, edges);
      std::vector<KROVertex*> onFace;
      for (int32_t k = 1; k <= edges.Size(); ++k) {
        KROVertex *p = nullptr, *q = nullptr;
        static_cast<KROEdge*>(edges[k])->GetVertices(&p, &q);
        for (KROVertex* x : {p, q})
          if (x && std::find(onFace.begin(), onFace.end(), x) == onFace.end()) onFace.push_back(x);
      }
      const std::vector<KROVertex*> onLoop = VerticesOf(cf->GetInitialLoop());
      for (KROVertex* x : onFace) {
        if (!x->GetPoint() || std::find(onLoop.begin(), onLoop.end(), x) == onLoop.end()) continue;
        const KROMathVector dx = At(x) - pv;
        const double length = std::sqrt(dx * dx);
        if (length <= resolution || std::fabs(dx * nf) > resolution || std::fabs(dx * nc) > resolution) continue;
        if (w && length >= nearest) continue;
        const KROMathPoint mid = pv + dx * 0.5;
        KROSurParam mf, mi;
        if (!fs->GetParamOfPoint(mid, mf) || op.CalculatePosition(face, mf) != -1) continue;
        if (!initial->GetSurface()->GetParamOfPoint(mid, mi) || op.CalculatePosition(initial, mi) != 1) continue;
        w = x;
        nearest = length;
      }
      if (!w) continue;
      // The edge's side on the complementary face, read against the exit
      // track's: the piece kept there is the triangle u, v, w.
      const KROMathPoint pu = At(u), pw = At(w);
      KROVertex *xa = nullptr, *xb = nullptr;
      xt->GetVertices(&xa, &xb);
      const int exitSide = xa && xb ? SideOf(At(xa), At(xb), pw, nc, resolution) : 0;
      const int cornerSide = SideOf(pv, pw, pu, nc, resolution);
      const int exitKind = macro->GetSideToKeep(other) * xs->GetOrientation();
      if (exitSide == 0 || cornerSide == 0 || (exitKind != 1 && exitKind != -1)) continue;

      // The track ends at v, on the same edge curve: its part beyond goes.
      KROEdgeCurve* trackCurve = track->GetCurve();
      KROCrvParam at;
      if (!trackCurve || !trackCurve->GetParamOfPoint(pv, at)) continue;
      KROVertex* gone = far == b ? a : b;
      const int16_t bound = far == b ? 1 : -1;
      KROPointOnEdgeCurve* onTrack = factory->CreatePointOnEdgeCurve(trackCurve, at, trackCurve);
      if (auto* mp = dynamic_cast<KROMacroPoint*>(v->GetPoint()))
        mp->AddPoint(onTrack);
      else
        v->SetPoint(factory->CreateMacroPoint(v->GetPoint(), onTrack));
      track->RemoveBoundingCell(gone);
      track->AddBoundingCell(v, bound, nullptr, onTrack);
      for (int32_t s = 1; s <= m->GetDimension(); ++s) {
        // The end at v lies inside the face: no contact there.
        m->SetContactType(e, 0, s);
        m->SetLinkCell(e, nullptr, s);
      }
      if (gone->IsValid() && gone->GetUseCount() == 0) factory->Remove(gone, 1);

      // The line of the two planes from v to the corner.
      KROSurParam fv, fw, cv, cw;
      fs->GetParamOfPoint(pv, fv);
      fs->GetParamOfPoint(pw, fw);
      cs->GetParamOfPoint(pv, cv);
      cs->GetParamOfPoint(pw, cw);
      KROPCurve* onF = factory->CreatePLine(fv, fw, fs);
      KROPCurve* onC = factory->CreatePLine(cv, cw, cs);
      KROEdgeCurve* curve = factory->CreateEdgeCurve(onF, 1);
      curve->AddCurve(onC, resolution, 1);
      KROCrvLimits limits;
      curve->GetLimits(limits);
      KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(curve, limits.GetLow(), curve);
      KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(curve, limits.GetHigh(), curve);
      for (auto [x, p] : {std::pair<KROVertex*, KROPointOnEdgeCurve*>{v, start}, {w, end}}) {
        if (auto* mp = dynamic_cast<KROMacroPoint*>(x->GetPoint()))
          mp->AddPoint(p);
        else
          x->SetPoint(factory->CreateMacroPoint(x->GetPoint(), p));
      }
      KROEdge* edge = exit->GetCreationBody()->CreateEdge();
      edge->SetCurve(curve, 1);
      edge->AddBoundingCell(v, 1, nullptr, start);
      edge->AddBoundingCell(w, -1, nullptr, end);
      if (KROBody* body = exit->GetSupportBody(other)) w->Touch(body);
      // The edge cuts the reached face and the complementary face inside.
      op.SetCutting(face, edge, onF);
      op.SetCutting(c, edge, onC);
      _cornerCuts.push_back({edge, cf, static_cast<short>(exitKind * exitSide * cornerSide)});
      ++closed;
    }
  }
  return closed;
}

void KROBlendRlm::AppendCornerCuts(KROSewingCompl& complement) {
  for (const CornerCut& cut : _cornerCuts)
    if (cut.edge && cut.face) complement.AddComplFace(*cut.face, cut.edge, cut.kind);
}

void KROBlendRlm::UpdateCuttingsAndMerge() {
  UniteCoincidentBlendEnds(*this);
  CloseExitsInsideTracks();
  for (int32_t k = 1; k <= _firsts.Size(); ++k)
    if (_firsts[k]) _firsts[k]->MergeEndVertexWithLinkCell();
  for (int32_t k = 1; k <= _firsts.Size(); ++k) {
    KRORlmRib* a = _firsts[k];
    KRORlmRib* b = _seconds[k];
    KROTopRibNuplet* na = a ? a->GetEndNuplet(1) : nullptr;
    KROTopRibNuplet* nb = b ? b->GetEndNuplet(-1) : nullptr;
    if (!na || !nb) continue;
    if (na->GetEndVertex(1, 1) && na->GetEndVertex(1, 1) == nb->GetEndVertex(-1, 1)) {
      UpdateCutting(na, 1, nb, -1, 0);
    } else {
      UpdateCutting(na, 1, nullptr, -1, 0);
      UpdateCutting(nullptr, 1, nb, -1, 0);
    }
  }
  for (int i = 1; i <= _ribs.Size(); ++i)
    if (KROTopRib* r = _ribs[i])
      if (r->GetStartOfRib() >= 1) r->UpdateInternalCutting(0, 0, 0);
}

namespace {

// The splitting orientation of a relimitation ribbon: 1 for skin 1, -1 for
// skin 2, reversed by the ribbon's orientation; 0 without a skin.
int16_t SplittingSide(KRORlmRib* r, int skin) {
  if (!r || (skin != 1 && skin != 2)) return 0;
  int16_t orientation = skin == 1 ? 1 : -1;
  if (r->GetOrientation() == -1) orientation = static_cast<int16_t>(-orientation);
  return orientation;
}

// The ribbon's skin tracks still to export, each once in `edges`.
void AppendSplittingTracks(KRORlmRib* r, int skin, KROListPtrKROEdge& edges) {
  // A closed ribbon has no part beyond its ends: it cuts nothing off (the
  // parts it answers there are its own steps, whose tracks would take the
  // skin's faces along them for pieces beyond).
  if (r->IsClosed() == KROTopRib::TypeClosed) return;
  int32_t f[2] = {0, 0}, l[2] = {0, 0};
  const bool has[2] = {r->PartToExport(-1, f[0], l[0]), r->PartToExport(1, f[1], l[1])};
  std::vector<std::pair<int32_t, int32_t>> ranges;
  if (has[0] && has[1] && f[1] <= l[0])
    ranges.emplace_back(f[0], l[1]);
  else
    for (int k = 0; k < 2; ++k)
      if (has[k]) ranges.emplace_back(f[k], l[k]);
  for (const auto& range : ranges)
    for (int32_t k = range.first; k <= range.second; ++k) {
      KROTopRibNuplet* n = r->GetNuplet(k);
      KROCell* track = n ? n->GetTrack(skin) : nullptr;
      if (track && track->GetDimension() == 1 && edges.Locate(static_cast<KROEdge*>(track)) == 0)
        edges.Append(static_cast<KROEdge*>(track));
    }
}

// The point lies on the edge's curve within the resolution.
bool OnEdgeCurve(KROEdge* edge, const KROMathPoint& point, double resolution) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam t;
  if (!curve || !curve->GetParamOfPoint(point, t)) return false;
  KROMathPoint on;
  curve->EvaluateCurve(curve->GetReferenceCurve(), t, &on);
  return on.DistanceTo(point) <= resolution;
}

// A track that runs along a free border edge of the cut skin without
// bounding the skin itself (the same two vertices, each edge's middle on
// the other's curve): where a face is relimited exactly along its own end
// line (a drafted cone meeting a plane through its axis along the cone's
// end ruling), the cut leaves the skin its own end edge while the track,
// which holds the pcurves on both supports, cuts the other face; sewn so,
// the skin and the shell would meet along two edges, joined nowhere. The
// skin's edge is merged into the track, which then bounds the skin face
// (keeping its pcurve there). A merge the kernel refuses leaves both edges
// as they were.
void MergeSkinEdgesIntoTracks(KROTopologicalOperator& op, KRODomain* shell, const std::vector<KROEdge*>& tracks,
                              double resolution) {
  for (KROEdge* track : tracks) {
    KROListPtrKROCell edges;
    shell->GetAllCells(edges, 1);
    if (edges.Locate(track) > 0) continue;
    KROVertex *a = nullptr, *b = nullptr;
    track->GetVertices(&a, &b);
    KROMathPoint middle;
    if (!a || !b || a == b || !GetEdgeMiddle(track, middle)) continue;
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      auto* edge = static_cast<KROEdge*>(edges[i]);
      KROVertex *c = nullptr, *d = nullptr;
      edge->GetVertices(&c, &d);
      if (!((c == a && d == b) || (c == b && d == a))) continue;
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
      KROMathPoint own;
      if (faces.Size() != 1 || !GetEdgeMiddle(edge, own) || !OnEdgeCurve(edge, middle, resolution) ||
          !OnEdgeCurve(track, own, resolution))
        continue;
      try {
        op.MergeEdges(track, edge, c == a ? 0 : 1);
      } catch (const KROErrorThrow&) {
        // The curves lie apart: both edges stay, and the sewing's checks
        // refuse the skin.
      }
      break;
    }
  }
}

}  // namespace


void KROBlendRlm::RelimitSkin(KROPLXJournalList* journal, KROListPtrKROEdge* extra, bool keep) {
  if (!_splitSkin || _ribs.Size() == 0) return;
  KROTopRibMacroTool* t = _ribs[1]->GetMacroTool();
  const int skin = SkinOf(_ribs[1]);
  if (!t || (skin != 1 && skin != 2)) return;
  KROBody* body = t->GetCreationBody();
  KRODomain* shell = t->GetSupportDomain(skin);
  if (!body || !shell) KRO_RIB_RAISE(KRORibBadTopology);
  KROTopologicalOperator op(body->GetFactory(), journal, body);
  // The skin's edges are the ribbons' own, never reported made: the cut
  // reports its faces only.
  op.SetEdgeReporting(0);
  // The tracks cut their faces inside; where they end on a face's boundary
  // the boundary is cut too: on the skin before it is cut, and on the other
  // supports, for the sewing that follows, once it is cut (cutting the skin
  // ties a track's end at one of the skin's vertices to that vertex, and
  // the marks must name the vertex that stays).
  const double resolution = body->GetFactory()->GetResolution(0);
  auto markEnds = [&](bool onSkin) {
    for (int i = 1; i <= _ribs.Size(); ++i) {
      KROTopRib* r = _ribs[i];
      if (!r || r->GetStartOfRib() < 1) continue;
      for (int32_t k = r->GetStartOfRib(); k <= r->GetEndOfRib(); ++k) {
        KROTopRibNuplet* n = r->GetNuplet(k);
        for (int32_t j = 1; n && j <= n->GetDimension(); ++j) {
          if ((j == skin) != onSkin) continue;
          KROCell* face = n->GetSupp(j)->GetSuppCell();
          KROCell* track = n->GetTrack(j);
          if (!face || !track || face->GetDimension() != 2 || track->GetDimension() != 1) continue;
          // Every track whose middle lies inside its face cuts it, on the
          // skin too: a mark the ribbon set on a track edge that a split
          // replaced since (the top track of a drafted face, split where the
          // ribbon turns onto the faces relimiting its sides) is lost.
          MarkTrackInside(op, static_cast<KROFace*>(face), static_cast<KROEdge*>(track));
          // Where a self-relimitation ribbon's end was held inside a step,
          // the pieces' ends only (elsewhere the far ends' cuts are
          // recorded already, and the reading stays as it was).
          MarkTrackEndsOnBorder(op, static_cast<KROFace*>(face), static_cast<KROEdge*>(track), resolution,
                                _heldMitreEnds && n->GetEndVertex(-1, j) && n->GetEndVertex(1, j) ? n : nullptr, j);
        }
      }
    }
  };
  markEnds(true);
  // The self-relimitation ribbons' tracks cut both their skin faces; an
  // end at a vertex of its faces becomes that vertex of all of them (the
  // skin's faces meet there).
  if (KROSelfIntersect* analysis = GetSkinCuttingSelfIntersect())
    for (int i = 1; i <= analysis->GetNumberOfSelfRelimRibs(); ++i) {
      KROTopRib* r = analysis->GetSelfRelimRib(i);
      for (int32_t k = r->GetStartOfRib(); k >= 1 && k <= r->GetEndOfRib(); ++k) {
        KROTopRibNuplet* n = r->GetNuplet(k);
        if (n) UniteTrackEndsWithFaceVertices(op, n, t->GetSupportDomain(3 - skin), resolution);
        for (int32_t j = 1; n && j <= n->GetDimension(); ++j) {
          KROCell* face = n->GetSupp(j)->GetSuppCell();
          KROCell* track = n->GetTrack(j);
          if (!face || !track || face->GetDimension() != 2 || track->GetDimension() != 1) continue;
          // A pcurve the intersection answers a period away from the face
          // would cut nothing: it is moved into the face's box.
          KROPCurve* inBox = PCurveInFaceBox(static_cast<KROFace*>(face), static_cast<KROEdge*>(track));
          MarkTrackInside(op, static_cast<KROFace*>(face), static_cast<KROEdge*>(track), inBox);
          MarkTrackEndsOnBorder(op, static_cast<KROFace*>(face), static_cast<KROEdge*>(track), resolution);
        }
      }
    }
  // The skin's edges before the cut: where the cut splits one of them, the
  // marks it makes on the faces of the other support follow its pieces.
  KROListPtrKROCell before;
  shell->GetAllCells(before, 1);
  op.DisconnectShell(shell, keep ? 1 : 0);
  MarksFollowSplitEdges(op, shell, before, t->GetSupportDomain(3 - skin), resolution);
  // The first ribbon's splitting side cuts with its tracks and the extra
  // edges; ribbons of the other side (joined to them across a
  // self-relimitation, along the other skin) cut by their own side.
  KROListPtrKROEdge plus, minus;
  GetSplittingEdgesBySide(plus, minus);
  const int16_t orientation = _ribs.Size() > 0 ? SplittingSide(GetRlmRib(1), SkinOf(_ribs[1])) : 0;
  KROListPtrKROEdge edges, other;
  if (orientation == 1 || orientation == -1) {
    edges = orientation == 1 ? plus : minus;
    other = orientation == 1 ? minus : plus;
  } else {
    edges = plus;
    edges.Append(minus);
  }
  if (extra) edges.Append(*extra);
  KROListPtrKROEdge* groups[2] = {&edges, &other};
  const int16_t orientations[2] = {orientation ? orientation : static_cast<int16_t>(2),
                                   static_cast<int16_t>(-orientation)};
  KROListPtrKROEdge toKeep;
  if (_edgesToKeep) toKeep.Append(*_edgesToKeep);
  RemoveBadFaces(body, shell, groups, orientations, other.Size() > 0 ? 2 : 1, journal, toKeep, keep ? &op : nullptr,
                 nullptr, 0);
  std::vector<KROEdge*> tracks;
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KROTopRib* r = _ribs[i];
    if (!r || r->GetStartOfRib() < 1) continue;
    for (int32_t k = r->GetStartOfRib(); k <= r->GetEndOfRib(); ++k) {
      KROTopRibNuplet* n = r->GetNuplet(k);
      KROCell* track = n && skin <= n->GetDimension() ? n->GetTrack(skin) : nullptr;
      if (track && track->GetDimension() == 1 && std::find(tracks.begin(), tracks.end(), track) == tracks.end())
        tracks.push_back(static_cast<KROEdge*>(track));
    }
  }
  MergeSkinEdgesIntoTracks(op, shell, tracks, resolution);
  markEnds(false);
  for (int i = 1; i <= _ribs.Size(); ++i)
    if (KROTopRib* r = _ribs[i]) {
      r->UpdateExportedPart(-1, r->GetStartOfRib(), r->GetEndOfRib(), false);
      r->UpdateExportedPart(1, r->GetStartOfRib(), r->GetEndOfRib(), false);
    }
}


void KROBlendRlm::GetSplittingEdge(KROListPtrKROEdge& edges, int16_t& orientation) {
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    const int16_t side = SplittingSide(r, SkinOf(r));
    if (!side) continue;
    if (i == 1) orientation = side;
    AppendSplittingTracks(r, SkinOf(r), edges);
  }
}

void KROBlendRlm::GetSplittingEdgesBySide(KROListPtrKROEdge& plus, KROListPtrKROEdge& minus) {
  for (int i = 1; i <= _ribs.Size(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    const int16_t side = SplittingSide(r, SkinOf(r));
    if (side) AppendSplittingTracks(r, SkinOf(r), side == 1 ? plus : minus);
  }
}

// ------------------------------------------------------------ stopping and cutting edges

void KROBlendRlm::SetStoppingEdge(KROFace* face, KROEdge* edge, int16_t orientation, KRORlmMacroTool* tool,
                                  const int* flag) {
  if (tool) tool->AddSplittingEdge(face, edge, orientation, flag);
  if (!_stoppingEdges) _stoppingEdges = new KROListPtrKROEdge;
  if (edge && _stoppingEdges->Locate(edge) == 0) _stoppingEdges->Append(edge);
}

void KROBlendRlm::UnsetStoppingEdge(KRORlmMacroTool* tool) {
  if (tool) tool->CleanSplittingEdge();
  delete _stoppingEdges;
  _stoppingEdges = nullptr;
}

void KROBlendRlm::CuttingEdgesForInactiveRib(int i) {
  KRORlmRib* r = GetRlmRib(i);
  KROTopRibMacroTool* t = r ? r->GetMacroTool() : nullptr;
  if (!t) return;
  _inactiveTool = t;
  // The collections taken over are the driver's (freed with it); the macro
  // tool gets copies of them.
  _splitting = t->ReleaseSplittingEdge();
  t->SetSplittingEdge(true, _splitting);
  const int skin = SkinOf(r);
  KRODomain* skinDomain = skin == 1 || skin == 2 ? t->GetSupportDomain(skin) : nullptr;
  for (int j = 1; j <= _ribs.Size(); ++j) {
    KRORlmRib* x = GetRlmRib(j);
    if (!x || x == r) continue;
    const int sx = SkinOf(x);
    if ((sx == 1 || sx == 2) && x->GetMacroTool()->GetSupportDomain(sx) == skinDomain) CuttingEdgesForOneRib(x);
  }
}

void KROBlendRlm::CuttingEdgesForOneRib(KRORlmRib* ribbon) {
  if (!_inactiveTool || !ribbon) return;
  const int skin = SkinOf(ribbon);
  if (skin != 1 && skin != 2) return;
  for (int d : {1, -1}) {
    int32_t first = 0, last = 0;
    if (!ribbon->PartToExport(d, first, last)) continue;
    for (int32_t k = first; k <= last; ++k) {
      KROTopRibNuplet* n = ribbon->GetNuplet(k);
      if (!n) continue;
      KROCell* face = n->GetSupp(skin)->GetSuppCell();
      int o = 0;
      KROCell* edge = n->GetTrack(skin, &o);
      if (edge && face && edge->GetDimension() == 1 && face->GetDimension() == 2)
        _inactiveTool->AddSplittingEdge(static_cast<KROFace*>(face), static_cast<KROEdge*>(edge),
                                        static_cast<int16_t>(skin == 1 ? o : -o));
    }
  }
}
