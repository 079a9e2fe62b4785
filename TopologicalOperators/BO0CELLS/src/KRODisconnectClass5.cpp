// Cutting one face or volume along the intersection cells lying on it.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "KROAddCurveAlong.h"
#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROCellLocationData.h"
#include "KRODiscTrace.h"
#include "KRODisconnectClass.h"
#include "KRODisconnectWork.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROKernelTolerances.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPCurveRun.h"
#include "KROPLine.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPositionOperators.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROVertex.h"

namespace {
const int32_t g_loopMark = KROGiveUniqueAttributeKey();
const int32_t g_componentMark = KROGiveUniqueAttributeKey();
// On the stand-in of a seam edge's second use: the edge it stands for.
const int32_t g_seamUseKey = KROGiveUniqueAttributeKey();

using Cells = std::vector<KROCell*>;

void Trace(const std::string& text) {
  if (!KRODiscTrace().IsActive()) return;
  KRODiscTrace().traput(1, text.c_str());
  KRODiscTrace().TraPutLN();
}

bool Contains(const Cells& list, const KROCell* c) { return std::find(list.begin(), list.end(), c) != list.end(); }

// The borders of a cell with their orientations in it.
std::vector<std::pair<KROCell*, int16_t>> Borders(KROCell* cell) {
  std::vector<std::pair<KROCell*, int16_t>> out;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  int16_t o = 1;
  while (KROCell* b = it->Next(&o)) out.push_back({b, o});
  return out;
}

// The cells a border bounds in the body, with its orientation in each.
std::vector<std::pair<KROCell*, int16_t>> Bounded(KROCell* border, KROBody* body) {
  std::vector<std::pair<KROCell*, int16_t>> out;
  std::unique_ptr<KROBoundedCellsIterator> it(border->CreateBoundedCellsIterator(body));
  int16_t t = 1;
  while (KROCell* c = it->Next(&t)) out.push_back({c, t});
  return out;
}
// The parameter on a pcurve of its edge curve of a vertex point of an
// edge: the one the point knows, or else its projection on the pcurve (a
// piece made where an edge lies on the other body may have end points that
// do not know the pcurves its edge curve took from that edge).
bool ParamOnPCurve(const KROPointOnEdgeCurve* p, const KROPCurve* pc, KROCrvParam& t) {
  return KROParamOnEdgePCurve(p, pc, true, t);
}

// A pcurve borrowed from an edge the piece lies on (between the piece's end
// points p1 and p2 of its curve) runs on past the piece where that edge is
// longer (a box's edge a ball's axis was cut from): the face read the
// piece's ends at the pcurve's own ends. The piece's curve holds it, with
// the correspondence of the piece's ends and middle and their projections
// on the pcurve, measured over the piece's range; where the gap exceeds
// the resolution, or the points do not project, it stays borrowed.
void HoldBorrowedPCurve(KROEdgeCurve* curve, KROPointOnEdgeCurve* p1, KROPointOnEdgeCurve* p2, KROPCurve* pc) {
  if (!curve || !p1 || !p2 || !pc || curve->IsHolding(pc)) return;
  KROCrvParam a(0.0), b(0.0), s1(0.0), s2(0.0), sm(0.0);
  if (!p1->GetParamOnCurve(curve, a) || !p2->GetParamOnCurve(curve, b) || !(a.GetParam() != b.GetParam())) return;
  if (!ParamOnPCurve(p1, pc, s1) || !ParamOnPCurve(p2, pc, s2) || !(s1.GetParam() != s2.GetParam())) return;
  const double res = pc->GetFactory()->GetResolution();
  const double m = 0.5 * (a.GetParam() + b.GetParam());
  KROMathPoint mid;
  curve->Evaluate(m, &mid);
  KROCrvLimits range(KROCrvParam(std::min(s1.GetParam(), s2.GetParam())),
                     KROCrvParam(std::max(s1.GetParam(), s2.GetParam())));
  double dist = 0.0;
  if (!pc->GetParamOfPoint(mid, sm, &range, &dist) || dist > res) return;
  const bool up = a.GetParam() < b.GetParam();
  const double pairs[6] = {up ? a.GetParam() : b.GetParam(), up ? s1.GetParam() : s2.GetParam(), m, sm.GetParam(),
                           up ? b.GetParam() : a.GetParam(), up ? s2.GetParam() : s1.GetParam()};
  const int16_t orientation = (b.GetParam() - a.GetParam()) * (s2.GetParam() - s1.GetParam()) > 0.0 ? 1 : -1;
  KRO_TRY { KROAddCurveWithMap(curve, pc, orientation, 3, pairs, res); }
  KRO_CATCH(KROError, e) { (void)e; }
  KRO_ENDTRY
}

// The periods of a surface closed in u or v, and its window there (zero
// period when open).
struct Window {
  double period[2] = {0.0, 0.0}, low[2] = {0.0, 0.0}, high[2] = {0.0, 0.0};
  explicit Window(const KROSurface* surface) {
    KROSurLimits max;
    surface->GetMaxLimits(max);
    if (surface->IsUPeriodic()) period[0] = surface->GetUPeriod();
    if (surface->IsVPeriodic()) period[1] = surface->GetVPeriod();
    low[0] = max.GetUMin();
    high[0] = max.GetUMax();
    low[1] = max.GetVMin();
    high[1] = max.GetVMax();
  }
  // The periods to add to bring a point (the middle of a pcurve piece) into
  // the window: 0 when it is inside.
  double Shift(int k, double at) const {
    if (!(period[k] > 0.0)) return 0.0;
    const double slack = KROSqrtEpsg * period[k];
    if (at < low[k] - slack) return std::ceil((low[k] - at) / period[k] - KROSqrtEpsg) * period[k];
    if (at > high[k] + slack) return -std::ceil((at - high[k]) / period[k] - KROSqrtEpsg) * period[k];
    return 0.0;
  }
  bool Holds(const KROMathPoint2D& a, const KROMathPoint2D& b) const {
    return Shift(0, 0.5 * (a.GetX() + b.GetX())) == 0.0 && Shift(1, 0.5 * (a.GetY() + b.GetY())) == 0.0;
  }
};

// An edge lying on a closed surface across its closing line is cut there
// by the intersection; the piece past the line keeps the part of the
// pcurve beyond the parameter window, and is given one inside it (see
// Cut::BringPiecesIntoWindow). Where a pcurve inside the window is there,
// the pieces' ends are read on it alone.
void KeepInWindow(const KROSurface* surface, const KROPointOnEdgeCurve* p1, const KROPointOnEdgeCurve* p2,
                  KROListPtr<KROPCurve>& pcurves) {
  if (pcurves.Size() < 2 || !p1 || !p2) return;
  const Window window(surface);
  if (!(window.period[0] > 0.0) && !(window.period[1] > 0.0)) return;
  KROListPtr<KROPCurve> inside;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    KROCrvParam t1(0.0), t2(0.0);
    if (!ParamOnPCurve(p1, pcurves[i], t1) || !ParamOnPCurve(p2, pcurves[i], t2)) continue;
    KROMathPoint2D a, b;
    pcurves[i]->EvaluateUV(t1.GetParam(), &a);
    pcurves[i]->EvaluateUV(t2.GetParam(), &b);
    if (window.Holds(a, b)) inside.Append(pcurves[i]);
  }
  if (inside.Size() > 0 && inside.Size() < pcurves.Size()) pcurves = inside;
}

// The parameters on the face's surface of the vertex `at` of an edge used
// with the given side. An edge on the closing line of the surface carries
// a pcurve on each side of the parameter window: the use runs on the one
// that has the face (and so the other pcurve) on its left.
bool UseUV(KROCell* x, KROCell* cell, int16_t side, KROCell* at, KROMathPoint2D& uv,
           KROMathPoint2D* inward = nullptr, KROPCurveRun* run = nullptr) {
  auto* e = static_cast<KROEdge*>(cell);
  int16_t o = 1;
  KROSurface* surface = static_cast<KROFace*>(x)->GetSurface(&o);
  KROEdgeCurve* curve = e->GetCurve();
  KROVertex *v1 = nullptr, *v2 = nullptr;
  KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
  e->GetVertices(&v1, &v2);
  e->GetVerticesPointsOnEdgeCurve(&p1, &p2);
  if (!curve || !p1 || !p2) return false;
  KROListPtr<KROPCurve> pcurves;
  curve->GetPCurvesOn(surface, pcurves);
  KeepInWindow(surface, p1, p2, pcurves);
  std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>> ends;
  std::vector<KROMathPoint2D> quarters;
  std::vector<KROPCurveRun> runs;
  std::vector<bool> exact;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    KROCrvParam t1(0.0), t2(0.0);
    if (!ParamOnPCurve(p1, pcurves[i], t1) || !ParamOnPCurve(p2, pcurves[i], t2)) continue;
    KROMathPoint2D a, b, q;
    pcurves[i]->EvaluateUV(t1.GetParam(), &a);
    pcurves[i]->EvaluateUV(t2.GetParam(), &b);
    ends.push_back({a, b});
    const double from = at == v1 ? t1.GetParam() : t2.GetParam(), to = at == v1 ? t2.GetParam() : t1.GetParam();
    if (inward) {
      pcurves[i]->EvaluateUV(from + 0.25 * (to - from), &q);
      quarters.push_back(q);
    }
    if (run) {
      KROPCurveRun r;
      exact.push_back(KROExactPCurveRun(pcurves[i], from, to, r));
      runs.push_back(r);
    }
  }
  if (ends.empty()) return false;
  size_t pick = 0;
  if (ends.size() == 2 && side != 2) {
    const double du = (ends[0].second.GetX() - ends[0].first.GetX()) * side * o;
    const double dv = (ends[0].second.GetY() - ends[0].first.GetY()) * side * o;
    const double toOtherU = ends[1].first.GetX() - ends[0].first.GetX();
    const double toOtherV = ends[1].first.GetY() - ends[0].first.GetY();
    if (-dv * toOtherU + du * toOtherV < 0) pick = 1;
  }
  uv = at == v1 ? ends[pick].first : ends[pick].second;
  if (inward) *inward = quarters[pick];
  // The run's udv is exact along lines and circles only: other pcurves
  // give none.
  if (run) {
    if (!exact[pick]) return false;
    *run = runs[pick];
  }
  return true;
}
// Of the two pcurves of an edge on the closing line of a closed surface,
// walked in the direction `a` from a pole of the surface: the one with the
// face on its left, inside the parameter window (the other pcurve lies on
// its left too; `o` the face's orientation on its surface). At a pole every parameter along the pole stands for one
// point, so the nearness of the loop's last point tells nothing there.
// Null when the walk does not start at a pole.
KROPCurve* PCurveStartingAtAPole(KROSurface* surface, const KROListPtr<KROPCurve>& pcurves, KROPointOnEdgeCurve* p1,
                                 KROPointOnEdgeCurve* p2, int16_t a, int16_t o) {
  if (!p1 || !p2 || pcurves.Size() != 2) return nullptr;
  KROMathPoint2D from[2], to[2];
  for (int i = 0; i < 2; ++i) {
    KROCrvParam t1(0.0), t2(0.0);
    if (!ParamOnPCurve(a == 1 ? p1 : p2, pcurves[i + 1], t1) || !ParamOnPCurve(a == 1 ? p2 : p1, pcurves[i + 1], t2))
      return nullptr;
    pcurves[i + 1]->EvaluateUV(t1.GetParam(), &from[i]);
    pcurves[i + 1]->EvaluateUV(t2.GetParam(), &to[i]);
  }
  // A pole: halfway between the two starts is the same point in space.
  const double res = surface->GetFactory()->GetResolution();
  KROMathPoint start, halfway;
  surface->Evaluate(from[0].GetX(), from[0].GetY(), &start);
  surface->Evaluate(0.5 * (from[0].GetX() + from[1].GetX()), 0.5 * (from[0].GetY() + from[1].GetY()), &halfway);
  if (start.DistanceTo(halfway) > res) return nullptr;
  const double du = (to[0].GetX() - from[0].GetX()) * o, dv = (to[0].GetY() - from[0].GetY()) * o;
  const double toOtherU = from[1].GetX() - from[0].GetX(), toOtherV = from[1].GetY() - from[0].GetY();
  return du * toOtherV - dv * toOtherU < 0 ? pcurves[2] : pcurves[1];
}
}  // namespace

// Share of an edge's length by which the faces about it are read inward
// from it when they are ordered about the edge.
constexpr double kRadialStepShare = 0.25;

// The state of cutting one cell X.
struct KRODisconnectClass5::Cut {
  KRODisconnectClass5& self;
  KROCell* x;
  KROInter* inter;
  int dim;
  KROBody* body;

  KRODisconnectWork* W(KROCell* c) const { return self.Work(c); }

  // ---- components
  std::vector<KROCell*>* GetComponent(KROCell* c) const {
    KRODisconnectWork* w = W(c);
    return w ? w->component : nullptr;
  }
  void SetComponent(std::vector<KROCell*>* list) {
    for (KROCell* c : *list)
      if (KRODisconnectWork* w = W(c)) w->component = list;
  }
  void DropComponent(std::vector<KROCell*>* list) {
    if (!list) return;
    for (KROCell* c : *list)
      if (KRODisconnectWork* w = W(c))
        if (w->component == list) w->component = nullptr;
    self.ReleaseComponent(list);
  }
  void DropComponents(const Cells& cells) {
    for (KROCell* c : cells)
      if (std::vector<KROCell*>* k = GetComponent(c)) DropComponent(k);
  }
  std::vector<KROCell*>* MergeComponents(std::vector<KROCell*>* a, std::vector<KROCell*>* b) {
    if (a == b) return a;
    if (!a) return b;
    if (!b) return a;
    std::vector<KROCell*> moved = *b;
    for (KROCell* c : moved) {
      if (KRODisconnectWork* w = W(c)) w->component = a;
      a->push_back(c);
    }
    self.ReleaseComponent(b);
    return a;
  }
  std::vector<std::vector<KROCell*>*> ComponentStarts(const Cells& cells) {
    std::vector<std::vector<KROCell*>*> out;
    for (KROCell* c : cells)
      if (std::vector<KROCell*>* k = GetComponent(c))
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    return out;
  }

  // ---- connected components of cells across shared borders
  std::vector<std::vector<KROCell*>*> BuildCC(const Cells& cells, Cells* firsts) {
    std::vector<std::vector<KROCell*>*> out;
    if (cells.empty()) return out;
    for (KROCell* c : cells) c->PutAttribute(g_componentMark, static_cast<int32_t>(1));
    std::set<KROCell*> seenBorders;
    for (KROCell* c : cells) {
      if (!c->HasAttribute(g_componentMark)) continue;
      std::vector<KROCell*>* comp = self.NewComponent();
      out.push_back(comp);
      if (firsts) firsts->push_back(c);
      c->DeleteAttribute(g_componentMark);
      std::deque<KROCell*> queue{c};
      while (!queue.empty()) {
        KROCell* t = queue.front();
        queue.pop_front();
        comp->push_back(t);
        for (auto& b : Borders(t)) {
          if (!seenBorders.insert(b.first).second) continue;
          for (auto& k : Bounded(b.first, body)) {
            if (k.first == t || !k.first->HasAttribute(g_componentMark)) continue;
            k.first->DeleteAttribute(g_componentMark);
            queue.push_back(k.first);
          }
        }
      }
    }
    for (KROCell* c : cells) c->DeleteAttribute(g_componentMark);
    return out;
  }

  // ---- the cut
  // Stand-ins for the second uses of seam edges, removed after the cut.
  Cells seamUses;

  // A seam edge bounds the face twice, once each way. The cut walks cells
  // with one side each, so the second use of each piece of a seam runs on an
  // edge of its own along the same curve between the same vertices; the
  // face's loops take the seam edge back in its place.
  KROCell* SeamUse(KROCell* piece) {
    auto* e = static_cast<KROEdge*>(piece);
    int16_t o = 1;
    KROEdgeCurve* curve = e->GetCurve(&o);
    KROVertex *v1 = nullptr, *v2 = nullptr;
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    e->GetVertices(&v1, &v2);
    e->GetVerticesPointsOnEdgeCurve(&p1, &p2);
    if (!curve || !v1 || !v2) KRODisconnectRaise(12, __LINE__);
    KROEdge* use = body->CreateEdge();
    use->SetCurve(curve, o);
    use->AddBoundingCell(v1, 1, nullptr, p1);
    use->AddBoundingCell(v2, -1, nullptr, p2);
    use->PutAttribute(g_seamUseKey, static_cast<void*>(piece));
    self.Register(use);
    seamUses.push_back(use);
    return use;
  }
  void RemoveSeamUses() {
    for (KROCell* use : seamUses) {
      use->DeleteAttribute(g_seamUseKey);
      if (self.GetFactory()->IsValidObject(use)) self.GetFactory()->Remove(use, 0);
    }
    seamUses.clear();
  }

  // The parameters of the ends of each pcurve of an edge on X's surface.
  std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>> PCurveEnds(KROCell* cell, KROSurface* surface) const {
    std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>> ends;
    auto* e = static_cast<KROEdge*>(cell);
    KROEdgeCurve* curve = e->GetCurve();
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    e->GetVerticesPointsOnEdgeCurve(&p1, &p2);
    if (!curve || !p1 || !p2) return ends;
    KROListPtr<KROPCurve> pcurves;
    curve->GetPCurvesOn(surface, pcurves);
    KeepInWindow(surface, p1, p2, pcurves);
    for (int i = 1; i <= pcurves.Size(); ++i) {
      KROCrvParam t1(0.0), t2(0.0);
      if (!ParamOnPCurve(p1, pcurves[i], t1) || !ParamOnPCurve(p2, pcurves[i], t2)) continue;
      KROMathPoint2D a, b;
      pcurves[i]->EvaluateUV(t1.GetParam(), &a);
      pcurves[i]->EvaluateUV(t2.GetParam(), &b);
      ends.push_back({a, b});
    }
    return ends;
  }

  // An edge of the other body lying on X across the closing line of X's
  // surface is cut there by the intersection, and its pieces share one edge
  // curve and its one pcurve on X's surface: the piece past the line runs
  // on the part of that pcurve beyond the parameter window. The edge curve
  // is given the pcurve moved by the period, so that each piece is read
  // inside the window (KeepInWindow), by the walk and in the loops alike.
  void BringPiecesIntoWindow(const Cells& cells) {
    KROSurface* surface = static_cast<KROFace*>(x)->GetSurface();
    const Window window(surface);
    if (!(window.period[0] > 0.0) && !(window.period[1] > 0.0)) return;
    // Only for a face inside the window itself.
    KROSurLimits box;
    static_cast<KROFace*>(x)->Get2DBoundingBox(box);
    if (window.Shift(0, box.GetUMin()) != 0.0 || window.Shift(0, box.GetUMax()) != 0.0 ||
        window.Shift(1, box.GetVMin()) != 0.0 || window.Shift(1, box.GetVMax()) != 0.0)
      return;
    for (KROCell* c : cells) {
      if (c->GetDimension() != 1) continue;
      KROEdgeCurve* curve = static_cast<KROEdge*>(c)->GetCurve();
      if (!curve) continue;
      KROListPtr<KROPCurve> pcurves;
      curve->GetPCurvesOn(surface, pcurves);
      // A straight pcurve moves as its ends do.
      if (pcurves.Size() != 1 || !pcurves[1]->IsATypeOf(KROTypePLine)) continue;
      const auto ends = PCurveEnds(c, surface);
      if (ends.size() != 1) continue;
      const double du = window.Shift(0, 0.5 * (ends[0].first.GetX() + ends[0].second.GetX()));
      const double dv = window.Shift(1, 0.5 * (ends[0].first.GetY() + ends[0].second.GetY()));
      if (du == 0.0 && dv == 0.0) continue;
      KROCrvLimits l;
      pcurves[1]->GetLimits(l);
      KROMathPoint2D lo, hi;
      pcurves[1]->EvaluateUV(l.GetLowValue(), &lo);
      pcurves[1]->EvaluateUV(l.GetHighValue(), &hi);
      KROCurve* moved = self.GetFactory()->CreatePLine(KROSurParam(lo.GetX() + du, lo.GetY() + dv),
                                                       KROSurParam(hi.GetX() + du, hi.GetY() + dv), surface);
      KROAddCurveAlong(curve, moved, curve->GetTolerance());
    }
  }

  // A piece of a seam edge of X made by the intersection (where the seam
  // lies on the other body) runs on a curve of its own, which may hold the
  // pcurve of one side of the parameter window only. Each use of the seam
  // keeps to its own side, so the piece is given the other side's pcurve:
  // the one it has, moved across the window as the seam's two pcurves are.
  void GiveSeamPieceBothSides(KROCell* seam, const Cells& pieces) {
    KROSurface* surface = static_cast<KROFace*>(x)->GetSurface();
    const auto own = PCurveEnds(seam, surface);
    if (own.size() != 2) return;
    const double du = own[1].first.GetX() - own[0].first.GetX(), dv = own[1].first.GetY() - own[0].first.GetY();
    const double across = du * du + dv * dv;
    if (across <= 0.0) return;
    for (KROCell* p : pieces) {
      if (p == seam) continue;
      auto* e = static_cast<KROEdge*>(p);
      KROEdgeCurve* curve = e->GetCurve();
      const auto ends = PCurveEnds(p, surface);
      if (!curve || ends.size() != 1) continue;
      // Which side the pcurve it has lies on: 0 at the first of the seam's
      // pcurves, 1 at the second.
      const double at = ((ends[0].first.GetX() - own[0].first.GetX()) * du +
                         (ends[0].first.GetY() - own[0].first.GetY()) * dv) /
                        across;
      const double sign = at < 0.5 ? 1.0 : -1.0;
      const KROSurParam a(ends[0].first.GetX() + sign * du, ends[0].first.GetY() + sign * dv);
      const KROSurParam b(ends[0].second.GetX() + sign * du, ends[0].second.GetY() + sign * dv);
      KROCurve* other = self.GetFactory()->CreatePLine(a, b, surface);
      KROAddCurveAlong(curve, other, curve->GetTolerance());
    }
  }

  Cells RemoveConfusedCells(const Cells& confused, Cells& starts) {
    Cells bounding;
    Cells setOrder;
    std::set<KROCell*> set;
    std::set<KROCell*> met;
    std::vector<KROCell*>* current = nullptr;
    std::unique_ptr<KROBoundaryIterator> it(x->CreateBoundaryIterator());
    int16_t o = 1, isNew = 0;
    KRODomain* domain = nullptr;
    while (KROCell* b = it->Next(&o, &domain, &isNew)) {
      if (isNew || !current) {
        current = self.NewComponent();
        starts.push_back(nullptr);
      }
      Cells pieces;
      self.GetPieces(b, pieces);
      if (o == -1) std::reverse(pieces.begin(), pieces.end());
      if (dim == 2 && !met.insert(b).second) {
        for (KROCell*& p : pieces) p = SeamUse(p);
      } else if (dim == 2) {
        GiveSeamPieceBothSides(b, pieces);
      }
      for (KROCell* p : pieces) {
        self.InitWorkRecord(p, true);
        KRODisconnectWork* w = W(p);
        w->domainLocation = domain ? domain->GetLocation() : 1;
        if (w->domainLocation == 3) w->domainLocation = 1;
        // A piece lying on the other body's face may stand on that face's
        // surface, turned the other way.
        w->side = dim == 3 && p->GetDimension() == 2 ? static_cast<int16_t>(o * KRODisconnectFacing(p, b)) : o;
        w->component = current;
        current->push_back(p);
        if (!starts.back()) starts.back() = p;
        if (set.insert(p).second) setOrder.push_back(p);
        if (confused.empty()) bounding.push_back(p);
      }
    }
    if (confused.empty()) return bounding;
    // A cell lying on X across the closing line of X's surface bounds
    // itself twice by a piece of the seam, as X does: its second use of
    // the piece is X's second use, the piece's stand-in. Taken for the
    // piece again, it put the piece back among what remains of X, and the
    // stand-in stayed there too (the part of a seamed cylinder's face
    // below another piece's face lying on it got the seam above as well,
    // and its loop did not close).
    const auto standIn = [this](KROCell* piece) -> KROCell* {
      for (KROCell* u : seamUses)
        if (u->GetAttribute(g_seamUseKey) == static_cast<void*>(piece)) return u;
      return nullptr;
    };
    // The two uses may be in two cells lying on X, one each side of the
    // closing line (a common part crossing the seam, parted there).
    std::set<KROCell*> once;
    // The borders of a removed cell's holes bound what remains of X inside
    // them (a cap within a circle where the common part of two pieces of a
    // ball has a hole): an outer contour there, not a hole. Taken for a hole,
    // the cap's face was made of one inner loop.
    std::set<KROCell*> aroundHoles;
    for (KROCell* c : confused) {
      for (auto& b : Borders(c)) {
        const KRODomain* holding = c->GetDomainOfBorderCell(b.first);
        if (dim == 2 && holding && holding->GetLocation() == -1) aroundHoles.insert(b.first);
        self.SetCellLocation(b.first, 0);
        KROCell* use = b.first;
        if (dim == 2 && !once.insert(b.first).second)
          if (KROCell* second = standIn(b.first)) use = second;
        if (set.count(use)) {
          set.erase(use);
        } else {
          set.insert(use);
          setOrder.push_back(use);
        }
      }
    }
    for (KROCell* c : setOrder)
      if (set.count(c) && !Contains(bounding, c)) bounding.push_back(c);
    // What remains of X is bounded by its own border pieces the confusion
    // left and by the borders of the removed cells inside X: its contours
    // are chained anew from these. A contour holding a piece of an outer
    // contour of X, or made of a removed cell's hole, is outer; one made
    // only of other borders of removed cells goes round a hole. Both take
    // their direction from their area.
    std::set<KROCell*> fromX;
    for (KROCell* c : starts)
      if (std::vector<KROCell*>* k = GetComponent(c)) fromX.insert(k->begin(), k->end());
    DropComponents(starts);
    starts.clear();
    for (KROCell* c : bounding) {
      if (fromX.count(c)) continue;
      self.InitWorkRecord(c, true);
      W(c)->side = 2;
      W(c)->domainLocation = aroundHoles.count(c) ? 1 : -1;
    }
    Cells firsts;
    for (std::vector<KROCell*>* k : BuildCC(bounding, &firsts)) {
      SetComponent(k);
      int16_t location = -1;
      for (KROCell* c : *k)
        if (W(c)->domainLocation == 1) location = 1;
      for (KROCell* c : *k) W(c)->domainLocation = location;
    }
    starts = firsts;
    return bounding;
  }

  void RemoveHairCells(const Cells& bounding, Cells& cutting) {
    std::set<KROCell*> table(bounding.begin(), bounding.end());
    table.insert(cutting.begin(), cutting.end());
    std::deque<KROCell*> queue(cutting.begin(), cutting.end());
    Cells hairs;
    while (!queue.empty()) {
      KROCell* c = queue.front();
      queue.pop_front();
      if (!table.count(c)) continue;
      bool hair = false;
      for (auto& b : Borders(c)) {
        auto around = Bounded(b.first, body);
        if (around.empty()) continue;
        // A cell bounded twice by the border (along a seam) counts twice.
        int n = 0;
        for (auto& k : around)
          if (table.count(k.first)) n += k.second == 0 ? 2 : 1;
        if (n < 2) hair = true;
      }
      if (!hair) continue;
      table.erase(c);
      hairs.push_back(c);
      for (auto& b : Borders(c))
        for (auto& k : Bounded(b.first, body))
          if (table.count(k.first)) queue.push_back(k.first);
    }
    if (hairs.empty()) return;
    Trace("HairCells: " + std::to_string(hairs.size()));
    Cells kept;
    for (KROCell* c : cutting)
      if (!Contains(hairs, c)) kept.push_back(c);
    cutting = kept;
  }

  // Whether the two uses meet at the vertex on the same side of the closing
  // line of the face's surface (always true off such a face). An edge of the
  // intersection may end within the resolution of the vertex rather than on
  // it (a curve ending at the corner of the seam and a circle, 0.0009 off):
  // its end is read to the resolution (the surface's parameters run along its
  // lengths), the other side of the window lying a period away.
  bool SameSideAt(KROCell* a, int16_t sa, KROCell* b, int16_t sb, KROCell* at) const {
    if (seamUses.empty()) return true;
    KROMathPoint2D ua, ub;
    if (!UseUV(x, a, sa, at, ua) || !UseUV(x, b, sb, at, ub)) return true;
    const double scale = 1.0 + std::max(std::fabs(ua.GetX()), std::fabs(ua.GetY()));
    const double near = std::max(kro_tol::kSameParamShare * scale, self.GetFactory()->GetResolution());
    return std::hypot(ua.GetX() - ub.GetX(), ua.GetY() - ub.GetY()) <= near;
  }

  KROCell* NextBoundingCell(KROCell* cur, KROCell* e, const std::set<KROCell*>& table, int16_t s, int16_t o,
                            const std::set<KROCell*>* skip = nullptr) {
    for (auto& k : Bounded(e, body)) {
      KROCell* c = k.first;
      if (c == cur || !table.count(c) || (skip && skip->count(c))) continue;
      KRODisconnectWork* w = W(c);
      if (!w) continue;
      const int16_t t = k.second == 0 ? 1 : k.second;
      if ((t * w->side + s * o == 0 || (w->side == 2 && s == 2)) && SameSideAt(cur, s, c, w->side, e)) return c;
    }
    return nullptr;
  }

  KROCell* NextFullCell(KROCell* cur, KROCell* e, const std::set<KROCell*>& tf, int16_t s, int16_t o) {
    for (auto& k : Bounded(e, body)) {
      KROCell* c = k.first;
      if (c == cur || !tf.count(c) || !SameSideAt(cur, s, c, 1, e)) continue;
      const int16_t m = k.second == 0 ? 1 : k.second;
      W(c)->side = static_cast<int16_t>(-(s * o * m));
      return c;
    }
    return nullptr;
  }

  // At a vertex of the region's border where a cut ends, the walk turns
  // about the vertex in the face's parameters: from `cur` towards the
  // border cell `border` continuing it (the sense that meets the other
  // border cell `other` last, or, from a border cell, the sense that meets
  // a cut first), it takes the first cell met. Where a cut touches X's
  // border, two of its pieces end at one vertex of it, and the first cut
  // found there may lie on the far side of the other (the regions either
  // side of it were walked as one). Directions are read a quarter of the
  // way along each cell, where cells tangent at the vertex have parted.
  // Null when the cells' parameters cannot be read, no cut but `cur` ends
  // there, or a cell there lies across the closing line of the face's
  // surface from `cur` (at a vertex of the seam the walk steps by the
  // sides of the window, SameSideAt, and is left as it is). Away from the
  // seam a face with a seam turns as any other: a box's face touching a
  // seamed cylinder along a ruling, the box's bottom crossing the
  // cylinder's face on either side of it, was walked as one region
  // through the line of contact ("TopOpIntDisconnect").
  KROCell* NextAroundVertex(KROCell* cur, KROCell* e, KROCell* border, const std::set<KROCell*>& tb,
                            const std::set<KROCell*>& tf, int16_t s, int16_t o) {
    Cells cuts;
    KROCell* other = nullptr;
    for (auto& k : Bounded(e, body)) {
      KROCell* c = k.first;
      if (c->GetDimension() != 1) continue;
      if (tf.count(c)) {
        if (!Contains(cuts, c)) cuts.push_back(c);
      } else if (c != cur && c != border && tb.count(c) && !other) {
        other = c;
      }
    }
    const bool fromCut = tf.count(cur) != 0;
    const size_t others = cuts.size() - (fromCut && Contains(cuts, cur) ? 1 : 0);
    const auto angle = [&](KROCell* c, int16_t side, double& a) { return UseAngle(c, side, e, a); };
    if (dim == 2 && !border && !other && fromCut && others >= 2 && OnOneSide(cur, s, e, cuts))
      return NextAtJunction(cur, e, cuts, s, o);
    if (others == 0 || !border || !OnOneSide(cur, s, e, cuts) || !SameSideAt(cur, s, border, W(border)->side, e) ||
        (other && !SameSideAt(cur, s, other, W(other)->side, e)))
      return nullptr;
    double from = 0.0;
    if (!angle(cur, s, from)) return nullptr;
    struct Around {
      KROCell* cell;
      double turn;  // counterclockwise from cur, in (0, 2 pi]
    };
    std::vector<Around> around;
    const auto add = [&](KROCell* c, int16_t side) {
      double a = 0.0;
      if (!angle(c, side, a)) return false;
      double t = std::fmod(a - from, 2.0 * KROPI);
      if (t <= 0.0) t += 2.0 * KROPI;
      around.push_back({c, t});
      return true;
    };
    for (KROCell* c : cuts)
      if (c != cur && (!SameSideAt(cur, s, c, 1, e) || !add(c, 2))) return nullptr;
    if (!add(border, W(border)->side)) return nullptr;
    if (other && !add(other, W(other)->side)) return nullptr;
    std::sort(around.begin(), around.end(), [](const Around& a, const Around& b) { return a.turn < b.turn; });
    // Counterclockwise unless the other border cell, or (from a border
    // cell) the continuing one, comes first that way.
    bool counter = true;
    if (fromCut && other) {
      for (const Around& a : around) {
        if (a.cell == border) break;
        if (a.cell == other) counter = false;
      }
    } else if (!fromCut) {
      counter = around.front().cell != border;
    }
    return counter ? around.front().cell : around.back().cell;
  }

  // Whether the cuts meet `cur` at the vertex `e` on its side of the
  // closing line of the face's surface (always off such a face).
  bool OnOneSide(KROCell* cur, int16_t s, KROCell* e, const Cells& cuts) const {
    for (KROCell* c : cuts)
      if (c != cur && !SameSideAt(cur, s, c, 2, e)) return false;
    return true;
  }

  // The direction in the face's parameters in which a use of `c` leaves
  // the vertex `e` (from its end there towards a quarter of the way in), as
  // an angle; false when it cannot be read.
  bool UseAngle(KROCell* c, int16_t side, KROCell* e, double& a) const {
    KROMathPoint2D end, quarter;
    if (!UseUV(x, c, side, e, end, &quarter)) return false;
    const double du = quarter.GetX() - end.GetX(), dv = quarter.GetY() - end.GetY();
    if (du == 0.0 && dv == 0.0) return false;
    a = std::atan2(dv, du);
    return true;
  }

  // Inside the face, where three cuts or more meet at a vertex and no
  // border cell passes (a line along which the other body touches the face
  // ending on a cut across it), the region on the walked side of `cur` goes
  // on along the cut next to it about the vertex in the face's parameters:
  // the face lies on the left of its uses in its surface's parameters (on
  // the right when it runs against its surface), so a use arriving at the
  // vertex goes on along the first cut met turning clockwise from it, a use
  // leaving it along the first met counterclockwise. Taking whichever cut
  // came first joined the regions either side of the others (two strips of
  // a wall across a box, joined by the line where the wall touches the
  // box's face). Null when a direction cannot be read.
  KROCell* NextAtJunction(KROCell* cur, KROCell* e, const Cells& cuts, int16_t s, int16_t o) {
    int16_t facing = 1;
    static_cast<KROFace*>(x)->GetSurface(&facing);
    const auto angle = [&](KROCell* c, int16_t side, double& a) { return UseAngle(c, side, e, a); };
    double from = 0.0;
    if (!angle(cur, s, from)) return nullptr;
    const bool leaving = s * o > 0;
    const bool counter = leaving == (facing >= 0);
    KROCell* best = nullptr;
    double bestTurn = 0.0;
    for (KROCell* c : cuts) {
      if (c == cur) continue;
      double a = 0.0;
      if (!angle(c, 2, a)) return nullptr;
      double t = std::fmod(counter ? a - from : from - a, 2.0 * KROPI);
      if (t <= 0.0) t += 2.0 * KROPI;
      if (!best || t < bestTurn) {
        best = c;
        bestTurn = t;
      }
    }
    return best;
  }

  // Around an edge of the volume's cut where two cut faces or more end
  // (the faces of both bodies tangent along a line where one touches the
  // other: a box's face on a spline wall), the region on the material side
  // of `cur` goes on across the face next to it about the edge. Each face
  // is read in the plane across the edge at its middle, by its point a
  // step (a share of the edge's length) inward from the edge along its
  // surface: the face lies on the left of its use of the edge about its
  // normal, and the material of the region lies on the side of cur's
  // normal given by its side in the shell (side -1: the normal points out).
  // Faces tangent at the edge part at that step by their curvature. Taking
  // whichever cut came first walked across the touching faces into the
  // other region: the two parts either side of the contact joined, the
  // common part lost. Null when a face cannot be read there.
  KROCell* NextAroundEdge(KROCell* cur, KROCell* e, const std::set<KROCell*>& tb, const std::set<KROCell*>& tf,
                          int16_t s) {
    if (s != 1 && s != -1) return nullptr;
    std::vector<std::pair<KROCell*, int16_t>> candidates;
    int16_t curUse = 0;
    size_t cuts = 0;
    for (auto& k : Bounded(e, body)) {
      KROCell* c = k.first;
      if (c->GetDimension() != 2) continue;
      const int16_t use = k.second == 0 ? 1 : k.second;
      if (c == cur) {
        curUse = use;
        continue;
      }
      if (tf.count(c)) ++cuts;
      if (tf.count(c) || tb.count(c)) candidates.push_back({c, use});
    }
    if (cuts < 1 || candidates.size() < 2 || curUse == 0) return nullptr;
    if (candidates.size() < 3 && !TangentAbout(cur, e, candidates)) return nullptr;
    return TurnAboutEdge(cur, curUse, e, s, candidates);
  }

  // Whether the faces are tangent to `cur` at the middle of the edge `e`
  // (their normals parallel within the angular resolution). Three faces of
  // a region about an edge, one a cut, are read by their orientations
  // alone unless they are tangent there: in a region between two faces
  // tangent along the line where they touch a third (a box's face touching
  // a cylinder, the cylinder's face cut at the line), the bounding face
  // continuing `cur` lay beyond the cut.
  bool TangentAbout(KROCell* cur, KROCell* e, const std::vector<std::pair<KROCell*, int16_t>>& faces) const {
    auto* edge = static_cast<KROEdge*>(e);
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam t0, t1;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&t0, &t1)) return false;
    KROMathPoint at;
    curve->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &at);
    const auto normal = [&at](KROCell* c, KROMathVector& n) {
      KROSurface* surface = static_cast<KROFace*>(c)->GetSurface();
      KROSurParam uv;
      KROMathDirection d;
      if (!surface || !surface->GetParamOfPoint(at, uv) || !surface->EvaluateNormal(uv.GetU(), uv.GetV(), d))
        return false;
      n = KROMathVector(d);
      return true;
    };
    KROMathVector n0;
    if (!normal(cur, n0)) return false;
    for (auto& f : faces) {
      KROMathVector n;
      if (!normal(f.first, n) || (n0 ^ n).Norm() > kro_tol::kRootAngularResolution) return false;
    }
    return true;
  }

  // The first of `candidates` (faces bounded by the edge `e`, each with its
  // use of it) met turning about `e` from `cur` towards the material on
  // the side `s` of its normal, read as NextAroundEdge says. Null when a
  // face cannot be read there.
  KROCell* TurnAboutEdge(KROCell* cur, int16_t curUse, KROCell* e, int16_t s,
                         const std::vector<std::pair<KROCell*, int16_t>>& candidates) {
    auto* edge = static_cast<KROEdge*>(e);
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam t0, t1;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&t0, &t1) || t0.GetParam() == t1.GetParam()) return nullptr;
    KROMathPoint at, a0, a1;
    KROMathVector d;
    curve->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &at, &d);
    curve->Evaluate(t0.GetParam(), &a0);
    curve->Evaluate(t1.GetParam(), &a1);
    const double length = a0.DistanceTo(a1);
    if (!(length > 0.0) || !(d.Norm() > 0.0)) return nullptr;
    const KROMathVector along = d * ((t1.GetParam() > t0.GetParam() ? 1.0 : -1.0) / d.Norm());
    const double step = kRadialStepShare * length;
    // The face's direction away from the edge across it, and its normal.
    const auto read = [&](KROCell* c, int16_t use, KROMathVector& away, KROMathVector& normal) {
      int16_t facing = 1;
      KROSurface* surface = static_cast<KROFace*>(c)->GetSurface(&facing);
      KROSurParam uv;
      KROMathDirection n;
      if (!surface || !surface->GetParamOfPoint(at, uv) || !surface->EvaluateNormal(uv.GetU(), uv.GetV(), n))
        return false;
      normal = KROMathVector(n) * static_cast<double>(facing == 0 ? 1 : facing);
      const KROMathVector inward = normal ^ (along * static_cast<double>(use));
      KROMathPoint p;
      KROMathVector su, sv;
      surface->Evaluate(uv.GetU(), uv.GetV(), &p, &su, &sv);
      const double g11 = su * su, g12 = su * sv, g22 = sv * sv, det = g11 * g22 - g12 * g12;
      if (!(det > 0.0)) return false;
      const double r1 = su * inward, r2 = sv * inward;
      const double du = (g22 * r1 - g12 * r2) / det, dv = (g11 * r2 - g12 * r1) / det;
      KROMathPoint q;
      surface->Evaluate(uv.GetU() + step * du, uv.GetV() + step * dv, &q);
      away = q - at;
      away = away - along * (away * along);
      if (!(away.Norm() > 0.0)) return false;
      away = away * (1.0 / away.Norm());
      return true;
    };
    KROMathVector from, normal;
    if (!read(cur, curUse, from, normal)) return nullptr;
    KROMathVector toward = normal * static_cast<double>(s);
    toward = toward - along * (toward * along) - from * (toward * from);
    if (!(toward.Norm() > 0.0)) return nullptr;
    toward = toward * (1.0 / toward.Norm());
    KROCell* best = nullptr;
    double bestTurn = 0.0;
    for (auto& k : candidates) {
      KROMathVector away, n;
      if (!read(k.first, k.second, away, n)) return nullptr;
      double t = std::atan2(away * toward, away * from);
      if (t <= 0.0) t += 2.0 * KROPI;
      if (!best || t < bestTurn) {
        best = k.first;
        bestTurn = t;
      }
    }
    return best;
  }

  // The faces of one region of a volume, parted into the shells they close.
  // Where two lumps touch along an edge, four faces of the region bound it
  // (each lump's two), and the faces gathered across it make one shell
  // using the edge four times. About such an edge each face goes on to the
  // face next to it towards its material (TurnAboutEdge); across an edge of
  // two uses, to the other. The region is left whole when a face about such
  // an edge cannot be read, the pairs about it are not mutual, or a face
  // uses it twice (a seam).
  std::vector<Cells> PartShells(const Cells& faces) {
    const std::vector<Cells> whole{faces};
    if (dim != 3 || faces.size() < 2) return whole;
    struct Use {
      KROCell* face;
      int16_t use;
    };
    std::map<KROCell*, std::vector<Use>> about;
    std::vector<KROCell*> edges;
    for (KROCell* f : faces)
      for (auto& b : Borders(f)) {
        auto& uses = about[b.first];
        if (uses.empty()) edges.push_back(b.first);
        uses.push_back({f, static_cast<int16_t>(b.second == 0 ? 1 : b.second)});
      }
    bool crowded = false;
    for (KROCell* e : edges) crowded = crowded || about[e].size() > 2;
    if (!crowded) return whole;
    std::map<KROCell*, size_t> index;
    for (size_t i = 0; i < faces.size(); ++i) index.emplace(faces[i], i);
    std::vector<size_t> parent(faces.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto root = [&parent](size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    const auto join = [&](KROCell* a, KROCell* b) { parent[root(index[a])] = root(index[b]); };
    for (KROCell* e : edges) {
      const std::vector<Use>& uses = about[e];
      if (uses.size() <= 2) {
        if (uses.size() == 2) join(uses[0].face, uses[1].face);
        continue;
      }
      std::map<KROCell*, KROCell*> next;
      for (const Use& u : uses) {
        KRODisconnectWork* w = W(u.face);
        const int16_t side = w && w->side != 2 ? w->side : 1;
        std::vector<std::pair<KROCell*, int16_t>> others;
        for (const Use& v : uses)
          if (v.face != u.face) others.push_back({v.face, v.use});
        if (others.size() + 1 != uses.size()) return whole;
        KROCell* n = TurnAboutEdge(u.face, u.use, e, side, others);
        if (!n) return whole;
        next[u.face] = n;
      }
      for (auto& p : next)
        if (next[p.second] != p.first) return whole;
      for (auto& p : next) join(p.first, p.second);
    }
    std::vector<Cells> parts;
    std::map<size_t, size_t> partOf;
    for (size_t i = 0; i < faces.size(); ++i) {
      auto it = partOf.emplace(root(i), parts.size()).first;
      if (it->second == parts.size()) parts.emplace_back();
      parts[it->second].push_back(faces[i]);
    }
    return parts;
  }

  bool WalkFromComponent(std::vector<KROCell*>* k, const std::set<KROCell*>& tb, const std::set<KROCell*>& tf,
                         Cells& right, Cells& left, Cells& scars, bool acrossSeams = false) {
    std::set<KROCell*> kTable(k->begin(), k->end());
    std::deque<KROCell*> queue{k->front()};
    std::set<KROCell*> visited, visitedBorders;
    std::set<std::pair<KROCell*, KROCell*>> visitedEnds;
    int16_t outer = -1;
    int reached = 0;
    Cells r, v;
    while (!queue.empty()) {
      KROCell* c = queue.front();
      queue.pop_front();
      if (!visited.insert(c).second) continue;
      KRODisconnectWork* w = W(c);
      if (w->bounding == 1)
        r.push_back(c);
      else
        v.push_back(c);
      if (w->contour == -2) w->contour = 0;
      if (w->domainLocation == 1) outer = 1;
      const bool outerBounding = w->bounding == 1 && w->domainLocation == 1;
      // Both uses of a seam's piece in one region: the region lies on both
      // sides of the closing line there, and its parts either side are one
      // (unless the piece lies on the other body, a cut of its own).
      if (acrossSeams && w->bounding == 1 && !seamUses.empty()) {
        KROCell* partner = OtherSeamUse(c);
        if (partner && tb.count(partner) && !visited.count(partner) && self.GetCellLocation(SeamPiece(c)) != -1)
          queue.push_back(partner);
      }
      for (auto& b : Borders(c)) {
        // A loop through a seam passes some vertices twice: there each
        // cell leaves by each of its ends, towards a cell not walked yet.
        const bool twice = !seamUses.empty();
        if (twice ? visitedEnds.count({c, b.first}) != 0 : visitedBorders.count(b.first) != 0) continue;
        const std::set<KROCell*>* skip = twice && w->bounding == 1 ? &visited : nullptr;
        KROCell* next = nullptr;
        // A cut ending at the vertex: the cell next to c about it.
        const std::set<KROCell*>& borders = outerBounding ? kTable : tb;
        KROCell* border = NextBoundingCell(c, b.first, borders, w->side, b.second, skip);
        KROCell* turned = dim == 3 ? NextAroundEdge(c, b.first, borders, tf, w->side)
                                   : NextAroundVertex(c, b.first, border, borders, tf, w->side, b.second);
        if (turned) {
          if (turned == border || (dim == 3 && !tf.count(turned)))
            next = turned;
          else if ((next = NextFullCell(c, b.first, {turned}, w->side, b.second)))
            ++reached;
        }
        if (!next && !outerBounding) {
          next = NextBoundingCell(c, b.first, tb, w->side, b.second, skip);
          if (!next && (next = NextFullCell(c, b.first, tf, w->side, b.second))) ++reached;
        } else if (!next) {
          if ((next = NextFullCell(c, b.first, tf, w->side, b.second))) ++reached;
          if (!next) next = NextBoundingCell(c, b.first, kTable, w->side, b.second, skip);
        }
        if (next && !visited.count(next)) queue.push_back(next);
        visitedBorders.insert(b.first);
        visitedEnds.insert({c, b.first});
      }
    }
    if (reached == 0) return false;
    for (KROCell* c : r) W(c)->domainLocation = outer;
    std::vector<KROCell*>* merged = k;
    for (std::vector<KROCell*>* other : ComponentStarts(r)) merged = MergeComponents(merged, other);
    for (KROCell* c : *merged)
      if (!visited.count(c)) left.push_back(c);
    for (KROCell* c : v) W(c)->contour = -1;
    right.insert(right.end(), r.begin(), r.end());
    scars = v;
    return true;
  }

  // The piece of a seam a use stands for (the piece itself for its first
  // use), and the other use of it.
  KROCell* SeamPiece(KROCell* use) const {
    auto* piece = static_cast<KROCell*>(use->GetAttribute(g_seamUseKey));
    return piece ? piece : use;
  }
  KROCell* OtherSeamUse(KROCell* use) const {
    if (auto* piece = static_cast<KROCell*>(use->GetAttribute(g_seamUseKey))) return piece;
    for (KROCell* u : seamUses)
      if (u->GetAttribute(g_seamUseKey) == static_cast<void*>(use)) return u;
    return nullptr;
  }

  // Whether a walk's region took one use of a piece of the seam and left
  // the other, though no cut runs along that piece (a piece lying on the
  // other body is a cut of its own).
  bool SplitsASeam(const Cells& right, const Cells& left) const {
    if (seamUses.empty()) return false;
    const std::set<KROCell*> leftSet(left.begin(), left.end());
    for (KROCell* c : right) {
      KROCell* other = OtherSeamUse(c);
      if (other && leftSet.count(other) && self.GetCellLocation(SeamPiece(c)) != -1) return true;
    }
    return false;
  }

  // A region of X holding both uses of a piece of the seam lying on the
  // other body's face (where that face touches X along its closing line)
  // is two regions, one on each side of the piece: the piece is a cut of
  // its own, and the walk never crosses it. The regions left by a walk are
  // gathered across their shared vertices, and one lying on both sides of
  // such a piece made one face bounded twice by the line of contact (the
  // lumps either side of it then shared that face). Each such region is
  // parted where its cells meet on the same side of the closing line, or
  // across a piece of the seam lying on no face of the other body; it is
  // left whole unless every part holds one use of the pieces on the other
  // body at most.
  void PartAtSeamCuts(std::vector<std::vector<KROCell*>*>& regions, Cells& firsts) {
    std::vector<std::vector<KROCell*>*> outRegions;
    Cells outFirsts;
    for (size_t r = 0; r < regions.size(); ++r) {
      const Cells& region = *regions[r];
      bool cut = false;
      const std::set<KROCell*> held(region.begin(), region.end());
      for (KROCell* c : region)
        if (KROCell* other = OtherSeamUse(c))
          if (held.count(other) && self.GetCellLocation(SeamPiece(c)) == -1) cut = true;
      const std::vector<Cells> parts = cut ? PartRegion(region) : std::vector<Cells>();
      if (parts.size() < 2) {
        outRegions.push_back(regions[r]);
        outFirsts.push_back(firsts[r]);
        continue;
      }
      DropComponent(regions[r]);
      for (const Cells& part : parts) {
        std::vector<KROCell*>* k = self.NewComponent();
        *k = part;
        SetComponent(k);
        outRegions.push_back(k);
        KROCell* first = part.front();
        for (KROCell* c : part)
          if (W(c)->domainLocation == 1) {
            first = c;
            break;
          }
        outFirsts.push_back(first);
      }
    }
    regions = outRegions;
    firsts = outFirsts;
  }

  // The parts of a region whose edges meet at vertices on the same side of
  // the closing line (or are the two uses of a piece of the seam lying on
  // no face of the other body); none when a part holds both uses of a
  // piece lying on it.
  std::vector<Cells> PartRegion(const Cells& region) const {
    std::map<KROCell*, size_t> index;
    for (size_t i = 0; i < region.size(); ++i) index.emplace(region[i], i);
    std::vector<size_t> parent(region.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto root = [&parent](size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    const auto side = [this](KROCell* c) {
      KRODisconnectWork* w = W(c);
      return w ? w->side : static_cast<int16_t>(2);
    };
    std::map<KROCell*, Cells> at;
    for (KROCell* c : region) {
      if (c->GetDimension() != 1) return {};
      for (auto& b : Borders(c)) at[b.first].push_back(c);
      KROCell* other = OtherSeamUse(c);
      if (other && index.count(other) && self.GetCellLocation(SeamPiece(c)) != -1)
        parent[root(index[c])] = root(index[other]);
    }
    for (auto& v : at)
      for (size_t i = 0; i < v.second.size(); ++i)
        for (size_t j = i + 1; j < v.second.size(); ++j) {
          KROCell *a = v.second[i], *b = v.second[j];
          if (SameSideAt(a, side(a), b, side(b), v.first)) parent[root(index[a])] = root(index[b]);
        }
    std::vector<Cells> parts;
    std::map<size_t, size_t> partOf;
    for (size_t i = 0; i < region.size(); ++i) {
      auto it = partOf.emplace(root(i), parts.size()).first;
      if (it->second == parts.size()) parts.emplace_back();
      parts[it->second].push_back(region[i]);
    }
    for (const Cells& part : parts) {
      const std::set<KROCell*> held(part.begin(), part.end());
      for (KROCell* c : part)
        if (KROCell* other = OtherSeamUse(c))
          if (held.count(other) && self.GetCellLocation(SeamPiece(c)) == -1) return {};
    }
    return parts;
  }

  // Whether a region holds both uses of a piece of the seam.
  bool HoldsBothUses(const Cells& region) const {
    if (seamUses.empty()) return false;
    const std::set<KROCell*> held(region.begin(), region.end());
    for (KROCell* c : region)
      if (KROCell* other = OtherSeamUse(c))
        if (held.count(other)) return true;
    return false;
  }

  // Where an edge lies against a region lying on both sides of the closing
  // line of X's surface: -1 inside, 1 outside, 10 undecided. The region's
  // edge uses are chained into rings by their ends in the parameters (each
  // use of a seam piece takes the pcurve that continues its ring), and the
  // edge's point is inside when an odd number of rings hold it. A ring that
  // does not close, or a point on a ring, leaves it undecided.
  int16_t LocateAcrossWindow(const Cells& region, KROCell* c) const {
    struct Piece {
      KROPCurve* pcurve;
      KROCrvParam t1, t2;
      KROMathPoint2D a, b;
    };
    KROSurface* surface = static_cast<KROFace*>(x)->GetSurface();
    const auto pieces = [surface](KROCell* cell) {
      std::vector<Piece> out;
      auto* e = static_cast<KROEdge*>(cell);
      KROEdgeCurve* curve = e->GetCurve();
      KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
      e->GetVerticesPointsOnEdgeCurve(&p1, &p2);
      if (!curve || !p1 || !p2) return out;
      KROListPtr<KROPCurve> pcurves;
      curve->GetPCurvesOn(surface, pcurves);
      KeepInWindow(surface, p1, p2, pcurves);
      for (int i = 1; i <= pcurves.Size(); ++i) {
        Piece q{pcurves[i], KROCrvParam(0.0), KROCrvParam(0.0), {}, {}};
        if (!ParamOnPCurve(p1, q.pcurve, q.t1) || !ParamOnPCurve(p2, q.pcurve, q.t2)) continue;
        q.pcurve->EvaluateUV(q.t1.GetParam(), &q.a);
        q.pcurve->EvaluateUV(q.t2.GetParam(), &q.b);
        out.push_back(q);
      }
      return out;
    };
    const std::vector<Piece> own = c->GetDimension() == 1 ? pieces(c) : std::vector<Piece>();
    if (own.empty()) return 10;
    KROMathPoint2D at;
    own[0].pcurve->EvaluateUV(0.3 * own[0].t1.GetParam() + 0.7 * own[0].t2.GetParam(), &at);
    std::vector<std::vector<Piece>> uses;
    double scale = 1.0 + std::max(std::fabs(at.GetX()), std::fabs(at.GetY()));
    for (KROCell* e : region) {
      if (e->GetDimension() != 1) continue;
      uses.push_back(pieces(e));
      if (uses.back().empty()) return 10;
      for (const Piece& q : uses.back())
        scale = std::max({scale, 1.0 + std::fabs(q.a.GetX()), 1.0 + std::fabs(q.a.GetY())});
    }
    const double gap = kro_tol::kSameParamShare * scale;
    std::vector<bool> used(uses.size(), false);
    bool inside = false;
    for (size_t first = 0; first < uses.size(); ++first) {
      if (used[first]) continue;
      // A ring starts at a use with one pcurve where there is one.
      size_t start = first;
      for (size_t k = first; k < uses.size(); ++k)
        if (!used[k] && uses[k].size() == 1) {
          start = k;
          break;
        }
      used[start] = true;
      std::vector<KROPCurve*> pcurves{uses[start][0].pcurve};
      std::vector<KROCrvParam> starts{uses[start][0].t1}, ends{uses[start][0].t2};
      const KROMathPoint2D origin = uses[start][0].a;
      KROMathPoint2D end = uses[start][0].b;
      while (std::hypot(end.GetX() - origin.GetX(), end.GetY() - origin.GetY()) > gap) {
        size_t best = uses.size(), bestPiece = 0;
        bool forward = true;
        double nearest = gap;
        for (size_t k = 0; k < uses.size(); ++k) {
          if (used[k]) continue;
          for (size_t m = 0; m < uses[k].size(); ++m) {
            const Piece& q = uses[k][m];
            const double da = std::hypot(q.a.GetX() - end.GetX(), q.a.GetY() - end.GetY());
            const double db = std::hypot(q.b.GetX() - end.GetX(), q.b.GetY() - end.GetY());
            if (da <= nearest) {
              nearest = da;
              best = k;
              bestPiece = m;
              forward = true;
            }
            if (db <= nearest) {
              nearest = db;
              best = k;
              bestPiece = m;
              forward = false;
            }
          }
        }
        if (best == uses.size()) return 10;
        used[best] = true;
        const Piece& q = uses[best][bestPiece];
        pcurves.push_back(q.pcurve);
        starts.push_back(forward ? q.t1 : q.t2);
        ends.push_back(forward ? q.t2 : q.t1);
        end = forward ? q.b : q.a;
      }
      // A ring the classifier refuses decides nothing either.
      int p = 0;
      KRO_TRY {
        KROPositionPtLoop position(self.GetFactory(), KROSurParam(at.GetX(), at.GetY(), surface),
                                   static_cast<int>(pcurves.size()), pcurves.data(), starts.data(), ends.data(),
                                   self.GetFactory()->GetResolution());
        position.Run();
        p = position.GetPosition();
      }
      KRO_CATCH(KROError, e) { p = 0; }
      KRO_ENDTRY
      if (p == 0) return 10;
      if (p == 1) inside = !inside;
    }
    return inside ? -1 : 1;
  }

  CellLocationData* RegionData(const Cells& cells) {
    KROListPtrKROCell list;
    for (KROCell* c : cells) list.Append(c);
    return BuildCellLocationData(self.GetFactory(), list, x, body, [this](KROEdge* e) { return self.Holders(e); });
  }

  Cells Disconnect(Cells bounding, Cells cutting, Cells starts) {
    if (cutting.empty()) return MultiCell(bounding, cutting, starts);
    std::set<KROCell*> tb(bounding.begin(), bounding.end()), tf(cutting.begin(), cutting.end());
    KROCell* outerStart = nullptr;
    for (KROCell* c : bounding) {
      KRODisconnectWork* w = W(c);
      w->contour = -2;
      w->bounding = 1;
      for (auto& b : Borders(c)) self.InitWorkRecord(b.first)->contour = -2;
      if (!outerStart && w->domainLocation == 1) outerStart = c;
    }
    for (KROCell* c : cutting) {
      KRODisconnectWork* w = W(c);
      w->bounding = 0;
      w->contour = -2;
      for (auto& b : Borders(c))
        if (KRODisconnectWork* bw = W(b.first)) bw->contour = -2;
    }
    Cells right, left, scars;
    std::vector<KROCell*>* walked = nullptr;
    bool ok = false;
    if (outerStart) {
      walked = GetComponent(outerStart);
      ok = walked && WalkFromComponent(walked, tb, tf, right, left, scars);
      if (ok) walked = GetComponent(outerStart);
      const bool fromOuter = ok;
      for (size_t i = 0; !ok && i < starts.size(); ++i) {
        std::vector<KROCell*>* k = GetComponent(starts[i]);
        if (!k || k == GetComponent(outerStart)) continue;
        right.clear();
        left.clear();
        scars.clear();
        ok = WalkFromComponent(k, tb, tf, right, left, scars);
        if (ok) walked = GetComponent(starts[i]);
      }
      // A region straddling the closing line of a closed surface may hold
      // both uses of a piece of the seam: its outer edges then make two
      // rings joined only across that piece, and the walk from one ring met
      // no cut, or met a cut in one ring and left the other ring (the part
      // of the region past the closing line) to the regions beyond the cut.
      // It walks again, crossing from each such use to the other.
      if (fromOuter && SplitsASeam(right, left)) {
        // A walk meeting no cut marks only the cells it visited: their
        // marks come back, and the first walk's regions stand.
        std::vector<std::pair<KRODisconnectWork*, int16_t>> marks;
        for (const Cells* cells : {&bounding, &cutting})
          for (KROCell* c : *cells) {
            marks.push_back({W(c), W(c)->contour});
            for (auto& b : Borders(c))
              if (KRODisconnectWork* bw = W(b.first)) marks.push_back({bw, bw->contour});
          }
        Cells right2, left2, scars2;
        if (WalkFromComponent(walked, tb, tf, right2, left2, scars2, true)) {
          right = right2;
          left = left2;
          scars = scars2;
          walked = GetComponent(outerStart);
        } else {
          for (auto& m : marks) m.first->contour = m.second;
        }
      }
      if (!ok && !seamUses.empty()) {
        walked = GetComponent(outerStart);
        right.clear();
        left.clear();
        scars.clear();
        ok = walked && WalkFromComponent(walked, tb, tf, right, left, scars, true);
        if (ok) walked = GetComponent(outerStart);
      }
    } else {
      tb.insert(cutting.front());
      std::vector<KROCell*>* k = self.NewComponent();
      k->push_back(cutting.front());
      ok = WalkFromComponent(k, tb, tf, right, left, scars);
      if (ok) {
        for (KROCell* c : scars) {
          W(c)->domainLocation = 1;
          W(c)->side = self.GetCuttingSide(c, x, inter);
        }
        walked = self.NewComponent();
        *walked = scars;
      }
    }
    if (!ok) {
      if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << "ATTENTION NOUVEAU CAS DE MULTICELL" << "\n";
      if (bounding.empty()) return Disconnect(cutting, Cells(), starts);
      return MultiCell(bounding, cutting, starts);
    }
    right.insert(right.end(), scars.begin(), scars.end());
    if (!bounding.empty()) left.insert(left.end(), scars.begin(), scars.end());
    Cells firsts;
    std::vector<std::vector<KROCell*>*> lefts = BuildCC(left, &firsts);
    for (auto* l : lefts) SetComponent(l);
    if (!seamUses.empty()) PartAtSeamCuts(lefts, firsts);
    const size_t n = lefts.size();
    std::vector<Cells> regions(n + 1), regionCutting(n + 1), regionStarts(n + 1);
    regions[0] = right;
    regionStarts[0] = {right.front()};
    for (size_t j = 1; j <= n; ++j) {
      regions[j] = *lefts[j - 1];
      regionStarts[j] = {firsts[j - 1]};
      for (KROCell* c : regions[j]) {
        KRODisconnectWork* w = W(c);
        if (w->contour == -2) w->contour = static_cast<int16_t>(j);
        for (auto& b : Borders(c))
          if (KRODisconnectWork* bw = W(b.first))
            if (bw->contour == -2) bw->contour = static_cast<int16_t>(j);
      }
    }
    // Each region's cells now point at their region: a start among them
    // (the outer contour's, or an inner contour a cut reached) is walked
    // already, and only contours no cut reached are left to place.
    std::set<std::vector<KROCell*>*> walkedRegions;
    for (Cells& region : regions) {
      std::vector<KROCell*>* copy = self.NewComponent();
      *copy = region;
      SetComponent(copy);
      walkedRegions.insert(copy);
    }
    std::vector<std::unique_ptr<CellLocationData>> data(n + 1);
    // A region lying on both sides of the closing line is at both ends of
    // the parameter window, where the point-in-region test reads it wrong:
    // its rings tell, when they decide.
    std::vector<int> straddles(n + 1, -1);
    const auto locate = [&](size_t k, KROCell* c) {
      if (straddles[k] < 0) straddles[k] = HoldsBothUses(regions[k]) ? 1 : 0;
      if (straddles[k] == 1) {
        const int16_t across = LocateAcrossWindow(regions[k], c);
        if (across != 10) return across;
      }
      if (!data[k]) data[k].reset(RegionData(regions[k]));
      return data[k] ? data[k]->GetLocation(c) : static_cast<int16_t>(1);
    };
    if (starts.size() > 1) {
      for (KROCell* s : starts) {
        std::vector<KROCell*>* k = GetComponent(s);
        if (!k || k == walked || walkedRegions.count(k)) continue;
        for (size_t r = 0; r <= n; ++r) {
          if (locate(r, s) != 1) {
            regions[r].insert(regions[r].end(), k->begin(), k->end());
            regionStarts[r].push_back(s);
            break;
          }
        }
      }
    }
    for (KROCell* c : bounding) {
      for (auto& b : Borders(c))
        if (KRODisconnectWork* bw = W(b.first))
          if (bw->contour == -2) bw->contour = W(c)->contour;
    }
    for (KROCell* c : scars)
      for (auto& b : Borders(c))
        if (KRODisconnectWork* bw = W(b.first))
          if (bw->contour == -2) bw->contour = -1;
    // Flood the cutting cells from the regions. On a closed surface two
    // regions may meet at a vertex of the closing line without a scar
    // between them: a cutting cell ending there may lie in either, and takes
    // its region from its other end, or from where it lies.
    std::map<KROCell*, int16_t> vertexRegion;
    for (KROCell* c : bounding) {
      const int16_t contour = W(c)->contour;
      if (contour < 0 || contour > static_cast<int16_t>(n)) continue;
      for (auto& b : Borders(c)) {
        auto it = vertexRegion.emplace(b.first, contour).first;
        if (it->second != contour) it->second = -1;
      }
    }
    std::deque<KROCell*> queue(cutting.begin(), cutting.end());
    queue.insert(queue.end(), bounding.begin(), bounding.end());
    size_t done = scars.size();
    std::set<KROCell*> seenBorders;
    while (!queue.empty() && done < cutting.size()) {
      KROCell* c = queue.front();
      queue.pop_front();
      const int16_t contour = W(c)->contour;
      if (contour < 0 || contour >= static_cast<int16_t>(n + 1)) continue;
      for (auto& b : Borders(c)) {
        KRODisconnectWork* bw = W(b.first);
        if ((bw && bw->contour == -1) || seenBorders.count(b.first)) continue;
        const auto shared = vertexRegion.find(b.first);
        if (shared != vertexRegion.end() && shared->second == -1) continue;
        auto around = Bounded(b.first, body);
        if (around.empty()) continue;
        for (auto& k : around) {
          if (k.first == c || !tf.count(k.first) || W(k.first)->contour != -2) continue;
          W(k.first)->contour = contour;
          queue.push_back(k.first);
          ++done;
        }
        seenBorders.insert(b.first);
      }
    }
    Cells unlocated;
    for (KROCell* c : cutting) {
      const int16_t contour = W(c)->contour;
      if (contour >= 0 && contour <= static_cast<int16_t>(n)) {
        regionCutting[static_cast<size_t>(contour)].push_back(c);
      } else if (contour == -2) {
        bool placed = false;
        for (size_t r = 0; r <= n && !placed; ++r) {
          if (locate(r, c) != 1) {
            regionCutting[r].push_back(c);
            placed = true;
          }
        }
        if (!placed) unlocated.push_back(c);
      }
    }
    // The point-in-region test reads a region in the face's parameters: one
    // lying on both sides of the closing line (holding both uses of a piece
    // of the seam) is at both ends of the window, and the test misses what
    // lies in it. A cut every other region refuses lies in that one.
    if (!unlocated.empty()) {
      size_t straddling = n + 1;
      int count = 0;
      for (size_t r = 0; r <= n; ++r)
        if (HoldsBothUses(regions[r])) {
          straddling = r;
          ++count;
        }
      if (count == 1) {
        regionCutting[straddling].insert(regionCutting[straddling].end(), unlocated.begin(), unlocated.end());
        unlocated.clear();
      } else if (count > 1) {
        // Several such regions: their rings in the parameters tell.
        Cells still;
        for (KROCell* c : unlocated) {
          size_t holder = n + 1;
          int holders = 0;
          for (size_t r = 0; r <= n; ++r)
            if (HoldsBothUses(regions[r]) && LocateAcrossWindow(regions[r], c) == -1) {
              holder = r;
              ++holders;
            }
          if (holders == 1)
            regionCutting[holder].push_back(c);
          else
            still.push_back(c);
        }
        unlocated = still;
      }
    }
    for (const Cells& region : regions)
      if (region == bounding) KRODisconnectRaise(5, __LINE__);
    data.clear();
    Trace("RECURSION A DROITE");
    Cells out = Disconnect(regions[0], regionCutting[0], regionStarts[0]);
    for (KROCell* c : scars) W(c)->side = static_cast<int16_t>(-W(c)->side);
    for (size_t j = 1; j <= n; ++j) {
      Trace("RECURSION A GAUCHE contour no" + std::to_string(j));
      Cells more = Disconnect(regions[j], regionCutting[j], regionStarts[j]);
      out.insert(out.end(), more.begin(), more.end());
    }
    if (!unlocated.empty()) {
      Trace("TRAITEMENT DES UNLOCATEDFULLCELLS");
      Cells more = Disconnect(Cells(), unlocated, Cells());
      out.insert(out.end(), more.begin(), more.end());
    }
    for (KROCell* c : right)
      if (KRODisconnectWork* w = W(c)) w->component = nullptr;
    for (KROCell* c : left)
      if (KRODisconnectWork* w = W(c)) w->component = nullptr;
    DropComponent(walked);
    return out;
  }

  KROCell* NewCell() {
    KROCell* c = body->CreateCell(static_cast<int16_t>(dim));
    self.Register(c);
    int16_t o = 1;
    if (KROGeometry* g = x->GetGeometry(&o)) c->SetGeometry(g, o);
    return c;
  }

  Cells MultiCell(const Cells& bounding, const Cells& cutting, Cells starts) {
    (void)bounding;
    Cells created;
    KROCell* main = NewCell();
    created.push_back(main);
    Cells firsts;
    std::vector<std::vector<KROCell*>*> comps;
    std::vector<KROCell*> news;
    // Cuts traced into several faces are placed as one: X holding inner
    // contours of its own (which one of those faces might hold), they are
    // not traced.
    bool ownHoles = false;
    for (KROCell* s : starts)
      if (KRODisconnectWork* w = W(s)) ownHoles = ownHoles || w->domainLocation != 1;
    if (!cutting.empty()) {
      comps = BuildCC(cutting, &firsts);
      for (size_t i = 0; i < comps.size(); ++i) {
        std::vector<KROCell*>* k = comps[i];
        SetComponent(k);
        KROCell* ni = NewCell();
        news.push_back(ni);
        created.push_back(ni);
        for (KROCell* m : *k) W(m)->side = self.GetCuttingSide(m, x, inter);
        // Closed cuts with a line across them: a cell for each face they
        // bound, and the walk round them all is the hole they make.
        Cells ring;
        const std::vector<Cells> faces = comps.size() == 1 && !ownHoles ? TraceFaces(*k, ring) : std::vector<Cells>();
        if (faces.empty()) {
          self.BuildDomain(ni, x, *k, 1);
          continue;
        }
        self.BuildDomain(ni, x, faces[0], 1);
        for (size_t j = 1; j < faces.size(); ++j) {
          KROCell* more = NewCell();
          created.push_back(more);
          self.BuildDomain(more, x, faces[j], 1);
        }
        for (KROCell* m : *k)
          if (!Contains(ring, m)) W(m)->component = nullptr;
        *k = ring;
        firsts[i] = ring.front();
      }
    }
    const size_t n = comps.size();
    std::vector<int> parent(n, -1), sign(n, 1);
    std::vector<std::unique_ptr<CellLocationData>> data(n);
    const auto lies = [&](size_t a, size_t b) {
      if (!data[b]) data[b].reset(BuildCellLocationData(self.GetFactory(), news[b]));
      return data[b] && data[b]->GetLocation(comps[a]->front()) != 1;
    };
    if (n > 1) {
      for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < i; ++k) {
          if (!lies(k, i)) continue;
          if (parent[k] == -1 || parent[k] == parent[i]) {
            parent[k] = static_cast<int>(i);
            sign[k] = -sign[k];
          } else if (lies(i, static_cast<size_t>(parent[k]))) {
            parent[i] = parent[k];
            parent[k] = static_cast<int>(i);
            sign[i] = -sign[i];
            sign[k] = -sign[k];
          }
        }
        if (parent[i] == -1 && parent[0] == -1) {
          for (size_t j = 0; j < i && parent[j] == -1; ++j) {
            if (lies(i, j)) {
              parent[i] = static_cast<int>(j);
              sign[i] = -sign[i];
            }
          }
        }
      }
    }
    // A face's component lying inside another's piece (an annulus's inner
    // circle) keeps the sides the cut recorded, which run its hole in the
    // parent clockwise; its own piece's outer loop was already turned
    // counterclockwise by its area when built (inverted here, it ran
    // clockwise: "TopObIntLoopArea").
    for (size_t i = 0; i < n; ++i) {
      if (dim == 2 && sign[i] == -1) continue;
      for (KROCell* m : *comps[i]) W(m)->side = static_cast<int16_t>(-W(m)->side);
    }
    // The holes the components make in X itself come after X's own outer
    // boundary, built last: a shell or loop of the main piece must not come
    // first when it is inner (a solid lying whole inside X).
    std::vector<Cells> holes;
    for (size_t i = 0; i < n; ++i) {
      if (parent[i] != -1)
        self.BuildDomain(news[static_cast<size_t>(parent[i])], x, *comps[i], -1);
      else
        holes.push_back(*comps[i]);
    }
    // Inner contours of X that lie in a new cell.
    for (size_t s = 0; s < starts.size();) {
      KRODisconnectWork* w = W(starts[s]);
      bool moved = false;
      if (w && w->domainLocation != 1) {
        for (size_t j = 0; j < n && !moved; ++j) {
          if (!data[j]) data[j].reset(BuildCellLocationData(self.GetFactory(), news[j]));
          if (data[j] && data[j]->GetLocation(starts[s]) != 1 && GetComponent(starts[s])) {
            self.BuildDomain(news[j], x, *GetComponent(starts[s]), -1);
            moved = true;
          }
        }
      }
      if (moved)
        starts.erase(starts.begin() + static_cast<long>(s));
      else
        ++s;
    }
    data.clear();
    DropComponents(firsts);
    // An outer shell parting into lumps that touch along an edge
    // (PartShells), none inside another: each lump beyond the first is a
    // cell of its own, and the inner shells go to the lump they lie in.
    std::vector<std::pair<KROCell*, std::unique_ptr<CellLocationData>>> lumps;
    const auto holder = [&](const Cells& shell) {
      for (auto& l : lumps)
        if (l.second && l.second->GetLocation(shell.front()) == -1) return l.first;
      return main;
    };
    // Several outer contours left of X (what is left of a face around a
    // common part with a hole, and the island inside that hole; a plate
    // less a ring through it, and the plug inside the ring): each is a
    // cell of its own, and the inner contours go to the innermost one
    // holding them (lumps are read in that order). They all went to one
    // cell before: a face of two outer loops, a volume of two lumps.
    size_t outers = 0;
    for (KROCell* s : starts)
      if (GetComponent(s) && W(s)->domainLocation == 1) ++outers;
    if (outers > 1) {
      Cells firstOf;
      for (KROCell* s : starts) {
        std::vector<KROCell*>* k = GetComponent(s);
        if (!k || W(s)->domainLocation != 1) continue;
        std::vector<Cells> parts = PartShells(*k);
        if (parts.size() > 1 && !Apart(parts)) parts = {*k};
        for (const Cells& part : parts) {
          KROCell* lump = lumps.empty() ? main : NewCell();
          if (!lumps.empty()) created.push_back(lump);
          self.BuildDomain(lump, x, part, 1);
          lumps.emplace_back(lump, std::unique_ptr<CellLocationData>(BuildCellLocationData(self.GetFactory(), lump)));
          firstOf.push_back(part.front());
        }
      }
      // Nesting: a lump inside more others comes first.
      std::vector<int> depth(lumps.size(), 0);
      for (size_t i = 0; i < lumps.size(); ++i)
        for (size_t j = 0; j < lumps.size(); ++j)
          if (j != i && lumps[j].second && lumps[j].second->GetLocation(firstOf[i]) == -1) ++depth[i];
      std::vector<size_t> order(lumps.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
      std::vector<std::pair<KROCell*, std::unique_ptr<CellLocationData>>> sorted;
      for (size_t i : order) sorted.push_back(std::move(lumps[i]));
      lumps = std::move(sorted);
    }
    for (KROCell* s : starts) {
      std::vector<KROCell*>* k = GetComponent(s);
      if (!k) continue;
      const int16_t location = W(s)->domainLocation;
      if (outers > 1 && location == 1) continue;
      const std::vector<Cells> parts = PartShells(*k);
      if (parts.size() > 1 && location == 1 && lumps.empty() && Apart(parts)) {
        for (size_t i = 0; i < parts.size(); ++i) {
          KROCell* lump = i == 0 ? main : NewCell();
          if (i > 0) created.push_back(lump);
          self.BuildDomain(lump, x, parts[i], 1);
          lumps.emplace_back(lump, std::unique_ptr<CellLocationData>(BuildCellLocationData(self.GetFactory(), lump)));
        }
      } else if (parts.size() > 1 && location == -1) {
        for (const Cells& part : parts) self.BuildDomain(holder(part), x, part, -1);
      } else {
        self.BuildDomain(location == -1 ? holder(*k) : main, x, *k, location);
      }
    }
    for (const Cells& hole : holes) self.BuildDomain(holder(hole), x, hole, -1);
    DropComponents(starts);
    return created;
  }

  // Cuts touching no border of X that make no ring: closed cuts with a
  // line across them (the part of a seamed cylinder's face inside a box,
  // away from the seam, and the line along which the box's face touches
  // it). Their faces are traced in X's parameters, each use going on at
  // its end along the cut next to it turning clockwise from it (the face
  // on its left); the walk of the largest area, clockwise, goes round the
  // others (areas summed exactly along lines and circles, the cuts refused
  // as before where a cut is another pcurve or the areas do not give one
  // outer walk). The inner walks, the outer one in
  // `ring`; none when the cuts make a ring, a cut ends on no other, a
  // direction cannot be read, the cuts meet across the closing line of
  // X's surface, or the areas do not give one outer walk, clockwise, and
  // the others counterclockwise. Before, the cuts went whole to one new
  // face whose loop could not close ("TopOpIntDisconnect").
  std::vector<Cells> TraceFaces(const Cells& comp, Cells& ring) const {
    if (dim != 2) return {};
    std::map<KROCell*, Cells> at;
    for (KROCell* c : comp) {
      KROVertex *v1 = nullptr, *v2 = nullptr;
      if (c->GetDimension() != 1) return {};
      static_cast<KROEdge*>(c)->GetVertices(&v1, &v2);
      if (!v1 || !v2 || v1 == v2) return {};
      at[v1].push_back(c);
      at[v2].push_back(c);
    }
    bool junction = false;
    for (auto& v : at) {
      if (v.second.size() < 2) return {};
      junction = junction || v.second.size() > 2;
      for (KROCell* c : v.second)
        if (!SameSideAt(v.second.front(), 2, c, 2, v.first)) return {};
    }
    if (!junction) return {};
    std::set<std::pair<KROCell*, bool>> done;
    std::vector<Cells> walks;
    std::vector<double> areas;
    for (KROCell* c0 : comp)
      for (bool f0 : {true, false}) {
        if (done.count({c0, f0})) continue;
        Cells walk;
        double area = 0.0;
        KROCell* c = c0;
        bool forward = f0;
        while (done.insert({c, forward}).second) {
          walk.push_back(c);
          KROVertex *v1 = nullptr, *v2 = nullptr;
          static_cast<KROEdge*>(c)->GetVertices(&v1, &v2);
          KROVertex* to = forward ? v2 : v1;
          KROMathPoint2D p;
          KROPCurveRun run;
          double back = 0.0;
          if (!UseUV(x, c, 2, forward ? v1 : v2, p, nullptr, &run) || !UseAngle(c, 2, to, back)) return {};
          area += run.udv;
          KROCell* next = nullptr;
          double best = 0.0;
          for (KROCell* d : at[to]) {
            double a = 0.0;
            if (d == c) continue;
            if (!UseAngle(d, 2, to, a)) return {};
            double t = std::fmod(back - a, 2.0 * KROPI);
            if (t <= 0.0) t += 2.0 * KROPI;
            if (!next || t < best) {
              next = d;
              best = t;
            }
          }
          if (!next) return {};
          KROVertex *n1 = nullptr, *n2 = nullptr;
          static_cast<KROEdge*>(next)->GetVertices(&n1, &n2);
          c = next;
          forward = n1 == to;
        }
        if (c != c0 || forward != f0) return {};
        walks.push_back(walk);
        areas.push_back(area);
      }
    size_t outer = 0;
    for (size_t i = 0; i < walks.size(); ++i)
      if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = i;
    if (walks.size() < 3 || !(areas[outer] < 0.0)) return {};
    for (size_t i = 0; i < walks.size(); ++i)
      if (i != outer && !(areas[i] > 0.0)) return {};
    ring = walks[outer];
    walks.erase(walks.begin() + static_cast<long>(outer));
    return walks;
  }

  // Whether no shell of the parts lies inside another: a face of each
  // lies outside the volume each other one bounds.
  bool Apart(const std::vector<Cells>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
      KROListPtrKROCell faces;
      for (KROCell* f : parts[i]) faces.Append(f);
      std::unique_ptr<CellLocationData> data(BuildCellLocationData(self.GetFactory(), faces, x, body));
      if (!data) return false;
      for (size_t j = 0; j < parts.size(); ++j)
        if (j != i && data->GetLocation(parts[j].front()) != 1) return false;
    }
    return true;
  }
};

KRODisconnectClass5::~KRODisconnectClass5() = default;

void KRODisconnectClass5::DisconnectCell(KROCell* x, KROInter* inter) {
  KROCell** lying = nullptr;
  int16_t* sides = nullptr;
  const int32_t n = inter->GetLyingCells(x, lying, sides);
  bool onBoundary = false;
  for (auto& b : Borders(x))
    if (b.first->HasAttribute(inter->GetKeyLying()) || PiecesOf(b.first)) onBoundary = true;
  if (n == 0 && !onBoundary) return;
  Cut cut{*this, x, inter, x->GetDimension(), GetResultBody(), {}};
  Cells confused;
  for (int32_t k = 0; k < n; ++k)
    if (lying[k]->GetDimension() == cut.dim && !Contains(confused, lying[k])) confused.push_back(lying[k]);
  Cells starts;
  Cells bounding = cut.RemoveConfusedCells(confused, starts);
  // The borders of the cells lying on X are settled by the confusion: those
  // left bound what remains of X, the others bounded only the removed part.
  Cells settled;
  for (KROCell* c : confused)
    for (auto& b : Borders(c)) settled.push_back(b.first);
  Cells cutting;
  for (int32_t k = 0; k < n; ++k) {
    KROCell* c = lying[k];
    if (c->GetDimension() != cut.dim - 1 || Contains(bounding, c) || Contains(settled, c) || Contains(cutting, c))
      continue;
    cutting.push_back(c);
  }
  for (KROCell* c : cutting) {
    SetCellLocation(c, -1);
    InitWorkRecord(c, true);
  }
  cut.RemoveHairCells(bounding, cutting);
  if (cut.dim == 2) cut.BringPiecesIntoWindow(cutting);
  Cells created;
  // The cells lying on X cover it whole (a face coincident with the other
  // body's face, their borders the same edges): nothing of X is left, and
  // no cell bounded by nothing is made for it.
  const bool covered = !confused.empty() && bounding.empty() && cutting.empty() && starts.empty();
  KRO_TRY {
    if (!covered) created = cut.Disconnect(bounding, cutting, starts);
  }
  KRO_CATCH(KROError, e) {
    cut.RemoveSeamUses();
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
  cut.RemoveSeamUses();
  cut.DropComponents(starts);
  Cells pieces = created;
  pieces.insert(pieces.end(), confused.begin(), confused.end());
  for (KROCell* p : pieces) ReportLyingCell(p, x, inter);
  SetPieces(x, pieces);
}

std::vector<KROEdge*> KRODisconnectClass5::Holders(KROEdge* edge) const {
  std::vector<KROEdge*> out;
  if (!_inter) return out;
  KROCell** sources = nullptr;
  int16_t* sourceSides = nullptr;
  const int32_t m = _inter->GetIntersectingCells(edge, sources, sourceSides);
  for (int32_t k = 0; k < m; ++k)
    if (sources[k]->GetDimension() == 1) out.push_back(static_cast<KROEdge*>(sources[k]));
  return out;
}

KRODomain* KRODisconnectClass5::BuildDomain(KROCell* newCell, KROCell* x, const std::vector<KROCell*>& cells,
                                            int16_t location) {
  if (location == 10) KRODisconnectWarning("BuildDomain", "KRODomainLocationUnknown");
  if (location == 0) KRODisconnectWarning("BuildDomain", "KRODomainLocationNeutral");
  KROBody* body = GetResultBody();
  if (x->GetDimension() != 2) {
    KROShell* shell = body->CreateShell(location == -1 ? -1 : 1);
    for (KROCell* c : cells) {
      KRODisconnectWork* w = Work(c);
      newCell->AddBoundingCell(c, w && w->side != 2 ? w->side : 1, shell, nullptr);
    }
    newCell->AddDomain(shell);
    return shell;
  }
  // A loop of the face: the edges chained through their vertices. An edge
  // listed twice (a seam) is used twice; the mark counts the uses left.
  if (cells.empty()) KRODisconnectRaise(8, __LINE__);
  KROLoop* loop = body->CreateLoop(location == -1 ? -1 : 1);
  newCell->AddDomain(loop);
  for (KROCell* c : cells) {
    int32_t uses = 0;
    c->GetAttribute(g_loopMark, uses);
    c->PutAttribute(g_loopMark, uses + 1);
  }
  const auto usesLeft = [](KROCell* c) {
    int32_t n = 0;
    c->GetAttribute(g_loopMark, n);
    return n;
  };
  // The walk starts at an edge used once. An edge on the closing line of a
  // closed surface carries a pcurve on each side of the parameter window and
  // nothing yet tells which one this face uses, so the start is an edge with
  // a single pcurve on the surface when there is one; every following pcurve
  // continues the one before. An edge used twice (a seam) is met once in each
  // direction, each use taking its direction from the chain, while the cut
  // recorded one side for both. Every loop, once closed, takes its
  // direction from its area in the face's parameters: the side the cut
  // recorded for its start may be wrong on a small piece (a sliver between
  // two close crossings), whose loop would then run the wrong way.
  int16_t facing = 1;
  KROSurface* surface = static_cast<KROFace*>(x)->GetSurface(&facing);
  const auto pcurvesOn = [surface](KROCell* c) {
    KROListPtr<KROPCurve> pcurves;
    if (KROEdgeCurve* curve = static_cast<KROEdge*>(c)->GetCurve()) {
      curve->GetPCurvesOn(surface, pcurves);
      KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
      static_cast<KROEdge*>(c)->GetVerticesPointsOnEdgeCurve(&p1, &p2);
      KeepInWindow(surface, p1, p2, pcurves);
    }
    return pcurves.Size();
  };
  // Of those, one whose side the cut recorded: an edge of the other body's
  // face lying on X (side 2, either way) started the walk one way at
  // random, and walked clockwise round a part of a region straddling the
  // closing line, the uses of the seam, read with the face on their left,
  // took the pcurve across the window (both parts walked as one loop of no
  // area).
  KROCell* start = nullptr;
  for (KROCell* c : cells)
    if (!start && usesLeft(c) == 1 && pcurvesOn(c) == 1 && Work(c) && Work(c)->side != 2) start = c;
  for (KROCell* c : cells)
    if (!start && usesLeft(c) == 1 && pcurvesOn(c) == 1) start = c;
  for (KROCell* c : cells)
    if (!start && usesLeft(c) == 1) start = c;
  if (!start) start = cells.front();
  KRODisconnectWork* w = Work(start);
  if (!w) KRODisconnectRaise(12, __LINE__);
  int16_t a = w->side;
  if (a == 2) a = 1;
  KROVertex *v1 = nullptr, *v2 = nullptr;
  static_cast<KROEdge*>(start)->GetVertices(&v1, &v2);
  KROVertex* end = a == 1 ? v2 : v1;
  // The vertex the loop leaves from: it closes only where it comes back
  // there (the start edge is bounded by the vertex its first use ends at).
  KROVertex* loopStart = a == 1 ? v1 : v2;
  auto* face = static_cast<KROFace*>(newCell);
  KROCell* current = start;
  size_t count = 0;
  bool haveUV = false;
  KROMathPoint2D lastUV;
  // The pcurve each use gave its edge on the face, by the side it took.
  // The face knows an edge's pcurve by its side: a seam bounding it twice,
  // once in each of two loops (a region straddling the closing line), is
  // told one side per loop; a loop turned by its area takes its uses the
  // other way, and its seam use, given before the turn the side of the
  // other loop's use, took that use's pcurve from it (a loop's area read
  // again across the window: "TopObIntLoopArea").
  struct Given {
    KROEdge* edge;
    int16_t side;
    KROPCurve* pcurve;
    KROPointOnEdgeCurve *p1, *p2;
    KROLoop* loop;
  };
  std::vector<Given> given;
  // Outer loops run counterclockwise in the face's parameters, inner ones
  // clockwise.
  const auto orient = [location, &given](KROLoop* l) {
    l->Done();
    const double area = l->CalcArea();
    if (location == -1 ? area > 0 : area < 0) {
      l->Invert();
      for (Given& g : given)
        if (g.loop == l) g.side = static_cast<int16_t>(-g.side);
    }
  };
  // The pcurves of the edges used twice, given again by their final sides.
  const auto giveAgain = [&given, face]() {
    for (const Given& g : given) {
      size_t uses = 0;
      for (const Given& h : given) uses += h.edge == g.edge ? 1 : 0;
      if (uses > 1) g.edge->SetGeometryOnFace(face, g.side, g.pcurve, g.p1, g.p2);
    }
  };
  KROLoop* first = loop;
  bool haveLoopStartUV = false;
  KROMathPoint2D loopStartUV;
  const bool periodic = surface && (surface->IsUPeriodic() || surface->IsVPeriodic());
  // The rings walked before the current one where the region's boundary
  // passes a vertex twice, and the vertices they pass.
  std::vector<KROLoop*> rings;
  std::set<KROVertex*> ringVertices = {loopStart};
  // A new loop of the face, walked from the edge from.
  const auto beginLoopAt = [&](KROCell* from) {
    loop = body->CreateLoop(1);
    newCell->AddDomain(loop);
    start = current = from;
    a = Work(from)->side == -1 ? -1 : 1;
    static_cast<KROEdge*>(start)->GetVertices(&v1, &v2);
    end = a == 1 ? v2 : v1;
    loopStart = a == 1 ? v1 : v2;
    haveUV = false;
    haveLoopStartUV = false;
  };
  while (true) {
    auto* e = static_cast<KROEdge*>(current);
    // The stand-in of a seam's second use gives the seam edge to the face.
    auto* seam = static_cast<KROEdge*>(e->GetAttribute(g_seamUseKey));
    KROEdge* bound = seam ? seam : e;
    KROPCurve* pc = nullptr;
    if (KROEdgeCurve* curve = e->GetCurve()) {
      KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
      e->GetVerticesPointsOnEdgeCurve(&p1, &p2);
      KROListPtr<KROPCurve> pcurves;
      curve->GetPCurvesOn(surface, pcurves);
      // A piece made where an edge of X lies on the other body runs on a
      // curve of its own: the edge it lies on has the pcurve on X's surface.
      // That edge may itself bound the face with a pcurve its curve does not
      // hold (a face of an earlier cell boolean, along an edge made there).
      if (pcurves.Size() == 0)
        for (KROEdge* held : Holders(e)) {
          for (KROPCurve* lent : KROPCurvesLentOn(held, surface)) pcurves.Append(lent);
          if (pcurves.Size() > 0) break;
        }
      for (int i = 1; i <= pcurves.Size(); ++i) HoldBorrowedPCurve(curve, p1, p2, pcurves[i]);
      KeepInWindow(surface, p1, p2, pcurves);
      // On a closed surface an edge may carry two pcurves (a seam): the one
      // continuing the loop in the surface's parameters.
      double best = -1;
      KROMathPoint2D bestAt;
      const auto nearest = [&](const KROListPtr<KROPCurve>& list) {
        for (int i = 1; i <= list.Size(); ++i) {
          KROCrvParam t(0.0);
          KROMathPoint2D at;
          if (!p1 || !p2 || !ParamOnPCurve(a == 1 ? p1 : p2, list[i], t)) continue;
          list[i]->EvaluateUV(t.GetParam(), &at);
          const double d = haveUV ? (at.GetX() - lastUV.GetX()) * (at.GetX() - lastUV.GetX()) +
                                        (at.GetY() - lastUV.GetY()) * (at.GetY() - lastUV.GetY())
                                  : 0.0;
          if (best < 0 || d < best) {
            best = d;
            bestAt = at;
            pc = list[i];
          }
        }
      };
      nearest(pcurves);
      // Every pcurve the edge's curve holds may lie a period away from the
      // loop (an edge made where the edges of two pieces of one solid lie
      // on each other along the surface's closing line, its curve holding
      // pcurves of one side of the window only): the edges it lies on lend
      // theirs, the other side's among them, and the nearest is held.
      const auto across = [&](int k, double from, double to) {
        const Window window(surface);
        return window.period[k] > 0.0 && std::fabs(to - from) > 0.5 * window.period[k];
      };
      if (periodic && pc && haveUV &&
          (across(0, lastUV.GetX(), bestAt.GetX()) || across(1, lastUV.GetY(), bestAt.GetY()))) {
        KROListPtr<KROPCurve> lent;
        for (KROEdge* held : Holders(e))
          for (KROPCurve* other : KROPCurvesLentOn(held, surface))
            if (pcurves.Locate(other) == 0 && lent.Locate(other) == 0) lent.Append(other);
        KeepInWindow(surface, p1, p2, lent);
        KROPCurve* before = pc;
        nearest(lent);
        if (pc != before) {
          HoldBorrowedPCurve(curve, p1, p2, pc);
          pcurves.Append(pc);
        }
      }
      if (!pc && pcurves.Size() > 0) pc = pcurves[1];
      if (haveUV && pcurves.Size() == 2)
        if (KROPCurve* side = PCurveStartingAtAPole(surface, pcurves, p1, p2, a, facing)) pc = side;
      if (pc) {
        bound->SetGeometryOnFace(face, a, pc, p1, p2);
        given.push_back({bound, a, pc, p1, p2, loop});
        KROCrvParam t(0.0);
        if (!haveLoopStartUV && p1 && p2 && ParamOnPCurve(a == 1 ? p1 : p2, pc, t)) {
          pc->EvaluateUV(t.GetParam(), &loopStartUV);
          haveLoopStartUV = true;
        }
        if (p1 && p2 && ParamOnPCurve(a == 1 ? p2 : p1, pc, t)) {
          pc->EvaluateUV(t.GetParam(), &lastUV);
          haveUV = true;
        }
      } else {
        KRODisconnectWarning("BuildLoop", "PCurve missing");
      }
    } else {
      KRODisconnectWarning("BuildLoop", "Geometry missing ");
    }
    face->AddBoundingCell(bound, a, loop, pc);
    current->PutAttribute(g_loopMark, usesLeft(current) - 1);
    ++count;
    KROCell* next = nullptr;
    bool closes = false;
    if (end) {
      // Where the loop passes a vertex twice (on the closing line of the
      // surface), the next edge is the one continuing in the parameters.
      double nearest = -1;
      for (auto& k : Bounded(end, body)) {
        KROCell* c = k.first;
        if (c->GetDimension() != 1) continue;
        if (c == start && end == loopStart) closes = true;
        if (usesLeft(c) <= 0) continue;
        double d = 0;
        KROMathPoint2D at;
        KROVertex *n1 = nullptr, *n2 = nullptr;
        static_cast<KROEdge*>(c)->GetVertices(&n1, &n2);
        if (haveUV && UseUV(x, c, n1 == end ? 1 : -1, end, at))
          d = std::hypot(at.GetX() - lastUV.GetX(), at.GetY() - lastUV.GetY());
        if (!next || d < nearest) {
          next = c;
          nearest = d;
        }
        if (!haveUV) break;
      }
      // On a closed surface the loop may come back to its start across the
      // window from an edge it could still take (a piece straddling the
      // closing line): where its start continues the parameters and that
      // edge does not, the loop closes, and the edge begins the piece's loop
      // on the other side of the window.
      if (next && closes && periodic && haveUV && haveLoopStartUV && usesLeft(start) <= 0 &&
          std::hypot(loopStartUV.GetX() - lastUV.GetX(), loopStartUV.GetY() - lastUV.GetY()) < nearest)
        next = nullptr;
      if (next) closes = false;
    }
    if (!next && closes && count < cells.size() && location != -1 && periodic) {
      // A piece straddling the closing line of its surface: in the
      // parameter window it lies on both sides, each part closed by the
      // closing line's edge, so its edges make a loop on each side. The
      // second loop too starts at an edge with a single pcurve on the
      // surface: started on the closing line's edge, it took that edge's
      // first pcurve, maybe the one the first loop used, its polygon jumped
      // across the window, and the area turned it against the first loop
      // (the closing line's edge used the same way in both, an open shell).
      KROCell* again = nullptr;
      for (KROCell* c : cells)
        if (!again && usesLeft(c) > 0 && Work(c) && pcurvesOn(c) == 1) again = c;
      for (KROCell* c : cells)
        if (!again && usesLeft(c) > 0 && Work(c)) again = c;
      if (again) {
        orient(loop);
        beginLoopAt(again);
        continue;
      }
    }
    if (!next && closes && count < cells.size() && location != -1 && !periodic) {
      // A region whose boundary passes one vertex twice (a hole touching
      // the outer boundary there, a curve of the other body through a
      // vertex of the face): the walk came back to its start at that
      // vertex with the other ring still to take. Each ring is walked on
      // its own, the way the cut recorded; the rings are sorted once all
      // are walked.
      KROVertex *r1 = nullptr, *r2 = nullptr;
      KROCell* again = nullptr;
      for (KROCell* c : cells) {
        if (again || usesLeft(c) <= 0 || !Work(c)) continue;
        static_cast<KROEdge*>(c)->GetVertices(&r1, &r2);
        if (ringVertices.count(r1) || ringVertices.count(r2)) again = c;
      }
      if (again) {
        rings.push_back(loop);
        beginLoopAt(again);
        ringVertices.insert(loopStart);
        continue;
      }
    }
    if (!next && closes) break;
    if (!next) {
      for (KROCell* c : cells) c->DeleteAttribute(g_loopMark);
      KRODisconnectRaise(1, __LINE__);
    }
    KROVertex *n1 = nullptr, *n2 = nullptr;
    static_cast<KROEdge*>(next)->GetVertices(&n1, &n2);
    ringVertices.insert(end);
    if (n1 == end) {
      end = n2;
      a = 1;
    } else {
      end = n1;
      a = -1;
    }
    current = next;
    if (count > cells.size()) break;
  }
  for (KROCell* c : cells) c->DeleteAttribute(g_loopMark);
  if (count != cells.size()) KRODisconnectRaise(2, __LINE__);
  if (rings.empty()) {
    orient(loop);
    giveAgain();
    return first;
  }
  // The rings of a region passing a vertex twice: the one of the largest
  // area in the face's parameters is its outer loop, the others are holes
  // in it. Walked the way the cut recorded, the outer one runs
  // counterclockwise and the holes clockwise; rings that do not (two
  // regions meeting at a vertex, or a side recorded wrong) are refused.
  rings.push_back(loop);
  std::vector<double> areas;
  size_t outer = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    rings[i]->Done();
    areas.push_back(rings[i]->CalcArea());
    if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = i;
  }
  for (size_t i = 0; i < rings.size(); ++i)
    if (i == outer ? !(areas[i] > 0.0) : !(areas[i] < 0.0)) KRODisconnectRaise(2, __LINE__);
  for (size_t i = 0; i < rings.size(); ++i) rings[i]->SetLocation(i == outer ? 1 : -1);
  return first;
}
