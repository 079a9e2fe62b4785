// Edge-rep breaks: the points where a collision cuts an edge rep, sorted
// along it, and the segments that replace it.
#include "KROhkRepBreak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "KROCrossingInterEdgeCrvSur.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurveComputation.h"
#include "KROMathDirection.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkBiPoint.h"
#include "KROSharpTriPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkPtConfusion.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"

namespace {
// Cuts an edge rep where collisions meet it and builds the segments that take its place. Callers
// append break points and confused curves, which refer to each other by index; points closer than
// the tolerance are then grouped, thick points are made for those without a vertex rep, and their
// vertex reps are copied back. Sorting puts the records in curve order and trims them to the
// owner's ends, after which the breaking step walks neighbouring bounds and makes one segment or
// more between them. Removing or sorting records renumbers them, so indices must not be kept
// across those steps.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkEdgeRepBreak";

// The accumulation point of the thick point on the surface, null when the
// point does not lie on it.
KROhkAccuPt* AccuPtOn(const KROhkPoint* tpt, const KROSurface* surface) {
  // The first surface match that has an accumulation point wins; a match without one does not stop
  // the search.
  for (int i = 0; tpt && i < tpt->GetNbSurfaces(); ++i)
    if (tpt->GetSurface(i) == surface && tpt->GetAccuPt(i)) return tpt->GetAccuPt(i);
  return nullptr;
}
// The point's position on the edge curve.
KROMathPoint PointOnCurve(KROEdgeCurve* curve, KROPointOnEdgeCurve* point) {
  KROCrvParam t;
  if (!point->GetParamOnCurve(curve, t)) KROhkFail(11537, kUnit);
  return curve->EvalPoint(t);
}
// The point of a p-curve on its surface at a break point of an edge rep.
// A collision point may lie past the current limits of the run's offset
// surface (the offset of one face reaching over another's): those limits
// widen to take it in, within the maximal ones, so that the point and the
// faces later laid on the surface are read where they stand. The input's
// own surfaces are never touched; a point past their limits, or past the
// maximal limits, is an internal error as before.
void BreakPointOnSurface(const KROPCurve* pcurve, const KROCrvParam& param, KROSurParam& out) {
  KROSurface* surface = pcurve->GetSurface();
  if (surface && surface->IsATypeOf(KROTypeOffsetSurface)) {
    KROSurLimits limits, max;
    surface->GetLimits(limits);
    surface->GetMaxLimits(max);
    KROSurParam p = KROhkUtil::GetSurParamFromPCrvParm(pcurve, param);
    // The limits change only when the parameter fails the current ones and passes the maximal
    // ones. This must come before the final adjustment below, which reads the surface with its
    // limits as they then stand.
    if (!surface->AdjustParamInSurface(p, &limits) && surface->AdjustParamInSurface(p, &max)) {
      limits.Widen(p);
      limits.Intersect(max);
      surface->SetLimits(limits);
    }
  }
  KROhkUtil::AdjustPCrvParamInSurface(pcurve, param, out);
}

}  // namespace

// The break and its owner point at each other: the owner's link is set here and cleared by the
// destructor if it still leads to this break.
KROhkEdgeRepBreak::KROhkEdgeRepBreak(KROhkContext* context, KROhkEdgeRep* owner)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::ERBk)), _owner(owner) {
  if (!owner) KROhkFail(11501, kUnit);
  owner->SetBreak(this);
}

KROhkEdgeRepBreak::~KROhkEdgeRepBreak() {
  KROhkContext* context = GetContext();
  // While the edge reps are being deleted in bulk, the owner and the segments may already be gone,
  // so their back links are left alone. Otherwise a link is cleared only if it still names this
  // break, as another may have replaced it.
  if (context && !context->GetChain(KROhkContext::ERep)->GetBulkDelete()) {
    if (_owner && _owner->GetBreak() == this) _owner->SetBreak(nullptr);
    for (KROhkEdgeRep* s : _segments)
      if (s->GetBreak() == this) s->SetBreak(nullptr);
  }
  Clean();
}

KROhkEdgeRepBreak* KROhkEdgeRepBreak::Cast(KROhkAlgoElt* element) {
  return element ? static_cast<KROhkEdgeRepBreak*>(
                       element->CastToChain(element->GetContext()->GetChain(KROhkContext::ERBk)))
                 : nullptr;
}

// Called for an edge rep that goes away, so that the destructor does not reach through a dead
// pointer. Once the owner is forgotten, the steps that need it fail, while the test for nothing to
// cut answers 1.
void KROhkEdgeRepBreak::ForgetERep(const KROhkEdgeRep* edgeRep) {
  if (_owner == edgeRep) _owner = nullptr;
  _segments.erase(std::remove(_segments.begin(), _segments.end(), edgeRep), _segments.end());
}

// Drops the records but keeps the owner, the list of segments and the stored crossing operators.
void KROhkEdgeRepBreak::Clean() {
  _points.clear();
  _confs.clear();
}

// Adds one record and returns its index, which holds until a removal or a sort. The point must
// have a parameter on the owner's curve, since that parameter is the sort key; the check comes
// before the insertion, so a refused point is not listed.
int32_t KROhkEdgeRepBreak::AppendPoec(KROPointOnEdgeCurve* point, KROPointOnEdgeCurve* relatedPoint,
                                      KROSurface* knife, const KROSurParam* surParam,
                                      KROCrossingInterEdgeCrvSur* crossing, int32_t pointNumber,
                                      KROhkSurfRep* surfRep, KROhkVertexRep* vertexRep, int16_t flag) {
  if (!point || !_owner) KROhkFail(11502, kUnit);
  BreakPoint b;
  b.poec = point;
  b.init = relatedPoint;
  b.surf = knife;
  b.crossing = crossing;
  b.pointNumber = pointNumber;
  if (surParam) {
    b.hasSurParam = true;
    b.surParam[0] = surParam->GetU();
    b.surParam[1] = surParam->GetV();
  }
  b.srep = surfRep;
  b.vrep = vertexRep;
  b.sg = flag;
  KROCrvParam t;
  if (!point->GetParamOnCurve(_owner->GetEdgeCurve(), t)) KROhkFail(11503, kUnit);
  b.crvparm = t.GetParam();
  // Room grows by 40 records at a time. Growing moves the array, so references to records must not
  // be held across an append.
  if (_points.size() == _points.capacity()) _points.reserve(_points.size() + 40);
  _points.push_back(b);
  // The lock covers the point itself, not the related point, which is stored as given.
  GetContext()->LockGeometry(point);
  return static_cast<int32_t>(_points.size() - 1);
}

void KROhkEdgeRepBreak::RemoveBkPoec(int32_t index) {
  if (index < 0 || index >= GetNbBkPoecs()) KROhkFail(11504, kUnit);
  // The point goes back to the factory with the run's geometry when no
  // vertex rep took it (the context removes what nothing uses).
  _points.erase(_points.begin() + index);
  // The confused curves name their ends by index and must follow the removal. Removing record 2
  // turns a curve 1-4 into 1-3 and a curve 2-5 into -1 and 4. An end of -1 marks a curve that
  // splitting and breaking skip and that sorting refuses when there are two records or more.
  for (ConfCurve& c : _confs)
    for (int k = 0; k < 2; ++k) {
      if (c.ends[k] == index) {
        c.ends[k] = -1;
        c.endPoints[k] = nullptr;
      } else if (c.ends[k] > index) {
        --c.ends[k];
      }
    }
}

int32_t KROhkEdgeRepBreak::AppendConfCrv(KROEdgeCurve* confusedCurve, int32_t firstEnd, int32_t secondEnd,
                                         KROSurface* knife, KROPointOnEdgeCurve* const* endPoints) {
  if (!confusedCurve || firstEnd < 0 || secondEnd < 0 || firstEnd >= GetNbBkPoecs() || secondEnd >= GetNbBkPoecs())
    KROhkFail(11530, kUnit);
  ConfCurve c;
  c.curve = confusedCurve;
  c.ends[0] = firstEnd;
  c.ends[1] = secondEnd;
  c.surf = knife;
  for (int k = 0; k < 2; ++k) c.endPoints[k] = endPoints ? endPoints[k] : nullptr;
  // The sign tells whether the curve's ends run with the owner's curve: parameters 0.2 then 0.7
  // give 1, 0.7 then 0.2 give -1, and equal ones give 1.
  c.ori = _points[static_cast<size_t>(secondEnd)].crvparm >= _points[static_cast<size_t>(firstEnd)].crvparm ? 1 : -1;
  if (_confs.size() == _confs.capacity()) _confs.reserve(_confs.size() + 40);
  _confs.push_back(c);
  GetContext()->LockGeometry(confusedCurve);
  return static_cast<int32_t>(_confs.size() - 1);
}

// Later curves move down by one, so a loop that removes as it goes must run from the last index to
// the first.
void KROhkEdgeRepBreak::RemoveConfCrv(int32_t index) {
  if (index < 0 || index >= GetNbConfCrvs()) KROhkFail(11531, kUnit);
  // The curve stays with the run's geometry (the context removes what
  // nothing uses).
  _confs.erase(_confs.begin() + index);
}

// Finds the record's parameter on its knife from the first source that has one: the parameter
// stored at the append, a p-curve of the given curve on the knife, or the crossing operator. It
// fails with 11505 when none answers. The p-curve way may widen the limits of an offset knife.
void KROhkEdgeRepBreak::GetSurParamOnCurve(int32_t record, KROEdgeCurve* curve, KROSurParam& surParam) {
  const BreakPoint& b = _points.at(static_cast<size_t>(record));
  if (b.hasSurParam) {
    surParam = KROSurParam(b.surParam[0], b.surParam[1], b.surf);
    return;
  }
  // The point's or its related point's edge curve with a pcurve on the
  // knife.
  for (KROPointOnEdgeCurve* p : {b.poec, b.init}) {
    if (!p || !curve || !b.surf) continue;
    KROPCurve* pc = curve->GetPCurveOn(b.surf);
    KROCrvParam t;
    if (!pc || !p->GetParamOnCurve(curve, t)) continue;
    BreakPointOnSurface(pc, curve->GetParamOnCurve(t, pc), surParam);
    return;
  }
  // The crossing operator that found the point gives it on the knife.
  if (b.crossing && b.pointNumber > 0) {
    surParam = b.crossing->GetKnifeParam(b.pointNumber);
    surParam.SetReference(b.surf);
    return;
  }
  KROhkFail(11505, kUnit);
}

// Looks through the record's own thick points first, then those of its vertex rep. A null surface
// stands for the knife. The result may be null, and callers must handle that.
KROhkAccuPt* KROhkEdgeRepBreak::GetAccuPt(int32_t record, KROSurface* surface) {
  BreakPoint& b = _points.at(static_cast<size_t>(record));
  const bool knife = !surface || surface == b.surf;
  if (!surface) surface = b.surf;
  if (knife && b.acpt) return b.acpt;
  KROhkAccuPt* found = nullptr;
  for (KROhkPoint* t : b.tpts)
    if (!found) found = AccuPtOn(t, surface);
  for (KROhkPoint* t = b.vrep ? KROhkPoint::NextInVRep(nullptr, b.vrep) : nullptr; t && !found;
       t = KROhkPoint::NextInVRep(t, b.vrep))
    found = AccuPtOn(t, surface);
  // Only the knife's answer is cached, since the record has a single slot for it. An answer for
  // another surface is searched again at each call.
  if (knife && found) b.acpt = found;
  return found;
}

// What is set here is returned for the knife without a search; setting null makes the next request
// search again.
void KROhkEdgeRepBreak::SetAccuPt(int32_t record, KROhkAccuPt* accuPt) {
  _points.at(static_cast<size_t>(record)).acpt = accuPt;
}

void KROhkEdgeRepBreak::AppendTpt(int32_t record, KROhkPoint* thickPoint) {
  _points.at(static_cast<size_t>(record)).tpts.push_back(thickPoint);
}

// A record counts as no cut when its related point is one of the owner's end points, which the
// sticky gathering sets for points that fall on an end. One confused curve is enough to make the
// answer 0.
int16_t KROhkEdgeRepBreak::HasNothingToCut() const {
  if (!_owner) return 1;
  if (!_confs.empty()) return 0;
  for (const BreakPoint& b : _points)
    if (b.init != _owner->GetEndPOEC(0) && b.init != _owner->GetEndPOEC(1)) return 0;
  return 1;
}

// Records hold plain pointers to the operators that found them, and their knife parameters may be
// read much later. Keeping the operators here makes them live as long as the break.
void KROhkEdgeRepBreak::KeepCrossing(std::unique_ptr<KROCrossingInterEdgeCrvSur> crossing) {
  if (crossing) _crossings.push_back(std::move(crossing));
}

namespace {
// The 3D positions of a break's points for the confusion search.
void BreakPointCoordinates(void* data, int index, double* coordinates) {
  const auto* points = static_cast<const std::vector<KROMathPoint>*>(data);
  // The search counts points from 1, the vector from 0.
  const KROMathPoint& p = (*points)[static_cast<size_t>(index - 1)];
  coordinates[0] = p.GetX();
  coordinates[1] = p.GetY();
  coordinates[2] = p.GetZ();
}
}  // namespace

// Gives each record a group number, shared by points that the tolerance cannot tell apart. Sorting
// and breaking compare these numbers to match confused curves with bounds, so this step comes
// before them.
void KROhkEdgeRepBreak::GatherNonSeparablePoecs(int16_t sticky) {
  if (!_owner) KROhkFail(11510, kUnit);
  KROEdgeCurve* curve = _owner->GetEdgeCurve();
  // Sticky records: an end of the owner whose vertex rep no break point
  // has joins the search, so that the points at it take its vertex rep.
  std::vector<KROhkVertexRep*> stickyReps;
  if (sticky && !_points.empty())
    for (int end = 0; end < 2; ++end) {
      KROhkVertexRep* v = _owner->GetEndVRep(end);
      // A closed owner has the same vertex rep at both ends. The record added for the first end
      // then counts as present for the second, so one sticky record serves both.
      bool present = false;
      for (const BreakPoint& b : _points) present = present || b.vrep == v;
      if (present || !v) continue;
      // The null knife is what marks a sticky record, and the search further down relies on it.
      AppendPoec(_owner->GetEndPOEC(end), _owner->GetEndPOEC(end), nullptr, nullptr, nullptr, 0, nullptr, v, 0);
      stickyReps.push_back(v);
    }
  const int n = GetNbBkPoecs();
  if (n == 1) _points[0].eq = 1;
  if (n >= 2) {
    std::vector<KROMathPoint> positions;
    positions.reserve(static_cast<size_t>(n));
    for (const BreakPoint& b : _points) {
      KROCrvParam t;
      if (!b.poec->GetParamOnCurve(curve, t)) KROhkFail(11511, kUnit);
      positions.push_back(curve->EvalPoint(t));
    }
    std::vector<int> groups;
    const int g = FindPtConfusions(GetContext()->GetTolerance(), 3, n, &positions, BreakPointCoordinates,
                                   KROhkUtilAlwaysTrue, KROhkUtilAlwaysFalse, groups);
    // The result is a run of groups, each its size followed by its members counted from 1. With
    // two groups in {2, 1, 3, 1, 2}, records 0 and 2 get number 1 and record 1 gets number 2,
    // while the position goes 0, 3, 5.
    size_t at = 0;
    for (int k = 1; k <= g; ++k) {
      const int size = groups.at(at);
      for (int m = 1; m <= size; ++m) _points.at(static_cast<size_t>(groups.at(at + static_cast<size_t>(m)) - 1)).eq = k;
      at += static_cast<size_t>(size) + 1;
    }
    // A confused curve whose two ends joined one group is no piece.
    if (g < n)
      for (int32_t c = GetNbConfCrvs() - 1; c >= 0; --c) {
        const ConfCurve& conf = _confs[static_cast<size_t>(c)];
        if (conf.ends[0] < 0 || conf.ends[1] < 0) continue;
        const int32_t a = _points[static_cast<size_t>(conf.ends[0])].eq, b = _points[static_cast<size_t>(conf.ends[1])].eq;
        if (a >= 0 && a == b) RemoveConfCrv(c);
      }
  }
  // Each sticky record hands its vertex rep and point to the others of its
  // group, then goes.
  for (KROhkVertexRep* v : stickyReps) {
    // Looked up afresh for each vertex rep, since removing the previous sticky record may have
    // moved this one.
    int32_t record = -1;
    for (int32_t i = 0; i < GetNbBkPoecs() && record < 0; ++i)
      if (!_points[static_cast<size_t>(i)].surf && _points[static_cast<size_t>(i)].vrep == v) record = i;
    if (record < 0) KROhkFail(11512, kUnit);
    const BreakPoint& s = _points[static_cast<size_t>(record)];
    for (int32_t i = 0; i < GetNbBkPoecs(); ++i) {
      BreakPoint& b = _points[static_cast<size_t>(i)];
      if (i == record || b.eq <= 0 || b.eq != s.eq) continue;
      // The vertex rep keeps thick points from being made for this record later. The related point
      // lets a segment on the owner's curve stop exactly at the owner's end point.
      b.vrep = s.vrep;
      b.init = s.poec;
    }
    // Removed only after the copies, which read from it. No confused curve loses an end here, as
    // the sticky records were added in this method after those curves.
    RemoveBkPoec(record);
  }
}

// Makes the thick points of records that have no vertex rep yet and returns how many points were
// made, which can exceed the number of records. The owner must have one or two p-curve reps.
int32_t KROhkEdgeRepBreak::CreateCollisionTpts() {
  if (!_owner) KROhkFail(11520, kUnit);
  KROhkContext* context = GetContext();
  KROEdgeCurve* curve = _owner->GetEdgeCurve();
  std::vector<KROhkPCurveRep*> pcReps;
  for (KROhkPCurveRep* pc = _owner->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) pcReps.push_back(pc);
  if (pcReps.empty() || pcReps.size() > 2) KROhkFail(11521, kUnit);
  const double tol2 = context->GetTolerance() * context->GetTolerance();
  int32_t made = 0;
  for (int32_t r = 0; r < GetNbBkPoecs(); ++r) {
    // Such a record already stands on a known vertex, for example an owner's end handed over by
    // the gathering, and needs no new point.
    if (_points[static_cast<size_t>(r)].vrep) continue;
    KROSurface* knife = _points[static_cast<size_t>(r)].surf;
    if (!knife) KROhkFail(11522, kUnit);
    KROCrvParam t;
    if (!_points[static_cast<size_t>(r)].poec->GetParamOnCurve(curve, t)) KROhkFail(11523, kUnit);
    // The point on each p-curve rep's surface and on the knife.
    std::vector<KROSurface*> surfaces;
    std::vector<KROSurParam> onSurface, onKnife;
    for (KROhkPCurveRep* pc : pcReps) {
      KROSurParam p, k;
      BreakPointOnSurface(pc->GetPCurve(), curve->GetParamOnCurve(t, pc->GetPCurve()), p);
      p.SetReference(pc->GetPCurve()->GetSurface());
      GetSurParamOnCurve(r, curve, k);
      surfaces.push_back(pc->GetPCurve()->GetSurface());
      onSurface.push_back(p);
      onKnife.push_back(k);
    }
    std::vector<KROhkPoint*> points;
    if (pcReps.size() == 1) {
      KROSurface* const pair[2] = {surfaces[0], knife};
      const KROSurParam params[2] = {onSurface[0], onKnife[0]};
      points.push_back(new KROhkBiPoint(context, pair, params, nullptr, nullptr));
    } else {
      const double du = onKnife[0].GetU() - onKnife[1].GetU(), dv = onKnife[0].GetV() - onKnife[1].GetV();
      // The two knife parameters are compared in u and v. With a tolerance of 0.001, differences
      // of 0.0006 in each give 0.00000072, below 0.000001, and the mean makes one point;
      // differences of 0.0008 give 0.00000128 and two points are made.
      if (du * du + dv * dv < tol2) {
        onKnife[0] = KROSurParam(0.5 * (onKnife[0].GetU() + onKnife[1].GetU()),
                                 0.5 * (onKnife[0].GetV() + onKnife[1].GetV()), knife);
        onKnife.pop_back();
      }
      // Smooth between its two surfaces: the point lies on the owner's
      // curve, a curve/surface tri-point there; else a sharp one.
      const bool smooth = _owner->GetSharpness(pcReps[0], pcReps[1]) == -1;
      for (const KROSurParam& k : onKnife) {
        KROSurface* const three[3] = {surfaces[0], surfaces[1], knife};
        const KROSurParam params[3] = {onSurface[0], onSurface[1], k};
        const double targets[3] = {0.0, 0.0, 0.0};
        if (smooth) {
          const int16_t signs[2] = {1, 1};
          points.push_back(
              new KROCrvSurTriPoint(context, nullptr, nullptr, three, params, curve, t.GetParam(), 0.0, signs, 0.0));
        } else {
          points.push_back(new KROSharpTriPoint(context, nullptr, nullptr, three, params, targets));
        }
      }
    }
    for (KROhkPoint* p : points) {
      p->SetStatus(KROhkPoint::Final);
      p->RecordAllOffSurParams(false);
      // The record keeps its thick points in this order, and the search for an accumulation point
      // takes the first that matches.
      AppendTpt(r, p);
      ++made;
    }
  }
  return made;
}

// Copies to each record the vertex rep that its thick points have received, so those points must
// have been given theirs before the call. The count restarts at 0, and the list of touched surface
// reps may name one of them several times.
void KROhkEdgeRepBreak::CreateVRepBreaks(int32_t& nbVRepBreaks, std::vector<KROhkSurfRep*>* touched) {
  nbVRepBreaks = 0;
  if (!_owner) KROhkFail(11525, kUnit);
  std::vector<KROhkPCurveRep*> pcReps;
  for (KROhkPCurveRep* pc = _owner->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) pcReps.push_back(pc);
  const double halfDegree = 0.0087266463;
  for (BreakPoint& b : _points) {
    if (b.vrep) continue;
    KROhkVertexRep* v = nullptr;
    for (KROhkPoint* p : b.tpts) {
      // Two thick points of one record must agree on the vertex rep; one that has none yet is
      // passed over.
      if (v && p->GetVertexRep() && p->GetVertexRep() != v) KROhkFail(11526, kUnit);
      if (!v) v = p->GetVertexRep();
    }
    b.vrep = v;
    // The record has its vertex rep by now. What follows only concerns a vertex rep without a
    // break, on an edge rep with at least two p-curve reps to compare.
    if (!v || v->GetBreak() || pcReps.size() < 2) continue;
    // Two p-curve reps on one surface, or on surfaces tangent at the
    // point: the vertex rep gets a break recording the point on the knife
    // (the mean of its parameters through the pair).
    KROEdgeCurve* curve = _owner->GetEdgeCurve();
    KROCrvParam t;
    if (!b.poec->GetParamOnCurve(curve, t)) KROhkFail(11527, kUnit);
    for (size_t i = 0; i < pcReps.size(); ++i)
      for (size_t j = i + 1; j < pcReps.size(); ++j) {
        KROPCurve* a = pcReps[i]->GetPCurve();
        KROPCurve* c = pcReps[j]->GetPCurve();
        bool tangent = a->GetSurface() == c->GetSurface();
        if (!tangent) {
          KROSurParam pa, pc;
          BreakPointOnSurface(a, curve->GetParamOnCurve(t, a), pa);
          BreakPointOnSurface(c, curve->GetParamOnCurve(t, c), pc);
          pa.SetReference(a->GetSurface());
          pc.SetReference(c->GetSurface());
          const KROMathDirection na = a->GetSurface()->EvalNormal(pa), nc = c->GetSurface()->EvalNormal(pc);
          const double cosine = na.GetX() * nc.GetX() + na.GetY() * nc.GetY() + na.GetZ() * nc.GetZ();
          // The absolute value makes opposite normals count as tangent too. The cap at 1 is needed
          // because rounding can push the cosine slightly above it, where the arc cosine is not a
          // number.
          tangent = std::acos(std::fmin(1.0, std::fabs(cosine))) <= halfDegree;
        }
        if (!tangent || v->GetBreak()) continue;
        KROhkVertexRepBreak* vBreak = new KROhkVertexRepBreak(GetContext(), v);
        ++nbVRepBreaks;
        // The new vertex rep break is already counted; without a surface rep on the knife it just
        // gets no point.
        if (!b.srep) continue;
        // The index is the distance from the start of the array, which holds because nothing in
        // this loop adds or removes records.
        const int32_t record = static_cast<int32_t>(&b - _points.data());
        KROSurParam onKnife;
        GetSurParamOnCurve(record, curve, onKnife);
        vBreak->AddAccuPt(b.srep, onKnife, nullptr);
        if (touched) touched->push_back(b.srep);
      }
  }
}

// Puts the records in rising curve parameter, drops those outside the owner's ends and splits
// confused curves that pass over a foreign group. Group numbers and vertex reps must be set before
// it, and breaking relies on its order.
void KROhkEdgeRepBreak::SortPoecs() {
  if (!_owner) KROhkFail(11506, kUnit);
  bool noted = false;
  if (_points.size() >= 2) {
    // Sorted through their former places, so that the confused curves'
    // ends follow.
    std::vector<int32_t> order(_points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    // A stable sort keeps records of equal parameter in the order they were appended.
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
      return _points[static_cast<size_t>(a)].crvparm < _points[static_cast<size_t>(b)].crvparm;
    });
    std::vector<BreakPoint> sorted;
    std::vector<int32_t> placeOf(_points.size());
    for (size_t i = 0; i < order.size(); ++i) {
      sorted.push_back(_points[static_cast<size_t>(order[i])]);
      // This is the inverse of the order. Parameters 5, 1, 3 give the order 1, 2, 0 and the places
      // 2, 0, 1, so a confused curve from record 0 to record 1 now runs from 2 to 0.
      placeOf[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    }
    _points.swap(sorted);
    for (ConfCurve& c : _confs) {
      for (int k = 0; k < 2; ++k) {
        if (c.ends[k] < 0 || c.ends[k] >= static_cast<int32_t>(placeOf.size())) KROhkFail(11532, kUnit);
        c.ends[k] = placeOf[static_cast<size_t>(c.ends[k])];
      }
      // A gap of more than one means that records lie between the ends, and these may belong to
      // another group.
      if (std::abs(c.ends[1] - c.ends[0]) > 1) noted = true;
    }
  }
  // Along the curve, the owner's start comes first when it runs the
  // curve's way.
  const int16_t sign = _owner->GetOriECrvVsERep();
  KROhkVertexRep* first = _owner->GetEndVRep(sign > 0 ? 0 : 1);
  KROhkVertexRep* last = _owner->GetEndVRep(sign > 0 ? 1 : 0);
  int32_t from = -1, to = -1;
  for (int32_t i = 0; i < GetNbBkPoecs(); ++i) {
    // The first record at the starting vertex rep and the last one at the finishing vertex rep are
    // kept, so repeated records at an end stay inside the range.
    if (from < 0 && _points[static_cast<size_t>(i)].vrep == first) from = i;
    if (_points[static_cast<size_t>(i)].vrep == last) to = i;
  }
  // The tail goes first so that the front index stays right. Of six records, with the range from 1
  // to 4, record 5 is dropped, then record 0, and four remain.
  if (to >= 0)
    while (GetNbBkPoecs() > to + 1) RemoveBkPoec(GetNbBkPoecs() - 1);
  if (from > 0)
    for (int32_t i = 0; i < from; ++i) RemoveBkPoec(0);
  // A confused curve over a point of another group is split there.
  if (noted) {
    // Each pass makes one split, so the bound stops the loop with an error should splitting not
    // settle.
    const int32_t limit = GetNbBkPoecs() + GetNbConfCrvs() + 1;
    int32_t passes = 0;
    while (SplitConfCrvs())
      if (++passes > limit) KROhkFail(11533, kUnit);
  }
}

// Splits at most one confused curve and returns true if it did. The caller repeats until false,
// which also brings the newly appended tail under the same check.
bool KROhkEdgeRepBreak::SplitConfCrvs() {
  KROGeoFactory* factory = GetContext()->GetFactory();
  KROEdgeCurve* curve = _owner->GetEdgeCurve();
  for (int32_t c = 0; c < GetNbConfCrvs(); ++c) {
    // Taken by copy: the append below can move the array, and the old second end is needed after
    // it has been overwritten.
    const ConfCurve conf = _confs[static_cast<size_t>(c)];
    if (conf.ends[0] < 0 || conf.ends[1] < 0) continue;
    const int32_t step = conf.ends[1] > conf.ends[0] ? 1 : -1;
    const int32_t g0 = _points[static_cast<size_t>(conf.ends[0])].eq, g1 = _points[static_cast<size_t>(conf.ends[1])].eq;
    for (int32_t r = conf.ends[0] + step; r != conf.ends[1]; r += step) {
      BreakPoint& b = _points[static_cast<size_t>(r)];
      if (b.eq == g0 || b.eq == g1) continue;
      // The record takes a point of the confused curve there.
      KROCrvParam t;
      if (!b.poec->GetParamOnCurve(curve, t)) KROhkFail(11534, kUnit);
      // The owner's curve and the confused curve are different curves, so the record's position is
      // carried over by the nearest point.
      KRODistanceMinPtCrv nearest(factory, curve->EvalPoint(t), conf.curve);
      nearest.Run();
      KROPointOnEdgeCurve* onConf = factory->CreatePointOnEdgeCurve(conf.curve, nearest.GetParam(), conf.curve);
      b.poec = onConf;
      GetContext()->LockGeometry(onConf);
      // The old entry is shortened to end at this record and the rest is appended. A curve from 1
      // to 4 split at 2 becomes 1 to 2 and 2 to 4, and the next pass may split the second again at
      // 3.
      _confs[static_cast<size_t>(c)].ends[1] = r;
      _confs[static_cast<size_t>(c)].endPoints[1] = onConf;
      KROPointOnEdgeCurve* const tail[2] = {onConf, conf.endPoints[1]};
      AppendConfCrv(conf.curve, r, conf.ends[1], conf.surf, tail);
      return true;
    }
  }
  return false;
}

// Makes the edge rep between two bounds, on the owner's curve or on a confused one, with p-curve
// reps copied from the owner. A record of -1 stands for an end of the owner. The flag tells the
// caller that the owner itself was returned and nothing was made.
KROhkEdgeRep* KROhkEdgeRepBreak::ComputeSegmentERep(KROPointOnEdgeCurve* const points[2],
                                                    KROhkVertexRep* const vreps[2], const int32_t records[2],
                                                    bool& modified, KROEdgeCurve* onCurve, int16_t segOrientation,
                                                    KROSurface* knife) {
  KROhkContext* context = GetContext();
  KROEdgeCurve* curve = _owner->GetEdgeCurve();
  modified = false;
  // The order of the two vertex reps does not matter. A piece between the owner's ends on its own
  // curve is the owner itself; on another curve it still needs a new edge rep.
  const bool own = (vreps[0] == _owner->GetEndVRep(0) && vreps[1] == _owner->GetEndVRep(1)) ||
                   (vreps[0] == _owner->GetEndVRep(1) && vreps[1] == _owner->GetEndVRep(0));
  if (own && (!onCurve || onCurve == curve)) {
    modified = true;
    return _owner;
  }
  KROEdgeCurve* segmentCurve = onCurve ? onCurve : curve;
  KROhkEdgeRep* segment = new KROhkEdgeRep(context, vreps, segmentCurve, points, onCurve ? segOrientation : 1,
                                           _owner->GetInitERep(), _owner->GetOriVsInitERep(), nullptr);
  for (KROhkPCurveRep* pc = _owner->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
    KROhkPCurveRep* copy = new KROhkPCurveRep(*pc);
    const int16_t orientation = curve->GetOrientation(pc->GetPCurve()) < 0 ? -1 : 1;
    KROSurface* surface = pc->GetPCurve()->GetSurface();
    // The copy's ends in its p-curve's sense: the segment's end 0 or 1.
    for (int end = 0; end < 2; ++end) {
      // For a p-curve running against the curve, the ends swap: its end 0 takes bound 1 and its
      // end 1 takes bound 0.
      const int k = orientation > 0 ? end : 1 - end;
      KROhkAccuPt* accu = nullptr;
      if (records[k] < 0) {
        // An owner end keeps the owner's accumulation point there.
        for (int j = 0; j < 2 && !accu; ++j)
          if (pc->GetEndAccuPt(j) && pc->GetEndAccuPt(j)->GetVRep() == vreps[k]) accu = pc->GetEndAccuPt(j);
        if (!accu) KROhkFail(11507, kUnit);
      } else {
        accu = GetAccuPt(records[k], surface);
        if (!accu) {
          // None there yet: a new point of the copy's surface rep at the
          // cut's parameter, given the bound's vertex rep.
          KROhkSurfRep* rep = pc->GetSurfRep();
          KROCrvParam t;
          if (!rep || !points[k]->GetParamOnCurve(curve, t)) KROhkFail(11510, kUnit);
          KROSurParam uv;
          KROhkUtil::AdjustPCrvParamInSurface(pc->GetPCurve(), curve->GetParamOnCurve(t, pc->GetPCurve()), uv,
                                              surface);
          accu = new KROhkAccuPt(context, rep, 1);
          accu->SetSurParam(uv);
          accu->SetVRep(vreps[k]);
        }
      }
      copy->SetEnd(end, points[k], accu);
    }
    segment->AttachPCRep(copy, orientation);
    // The surface rep has to list the segment with its p-curve rep, as the owner's own entry is
    // taken out once the breaking ends.
    if (KROhkSurfRep* s = copy->GetSurfRep()) s->AppendEdgeAndPCRep(segment, copy);
  }
  // On a confused curve: its p-curves on the knife, between the segment's
  // ends, with the break points' accumulation points there.
  if (onCurve && knife) {
    KROListPtr<KROPCurve> onKnife;
    onCurve->GetPCurvesOn(knife, onKnife);
    KROhkSurfRep* knifeRep = nullptr;
    // The knife's surface rep comes from the first bound that has one; if neither has, the p-curve
    // reps are still attached to the segment but listed on no surface rep.
    for (int k = 0; k < 2 && !knifeRep; ++k)
      if (records[k] >= 0) knifeRep = _points[static_cast<size_t>(records[k])].srep;
    for (int i = 1; i <= onKnife.Size(); ++i) {
      KROPCurve* pcurve = onKnife[i];
      if (pcurve->GetSurface() != knife) KROhkFail(11535, kUnit);
      const int16_t orientation =
          static_cast<int16_t>((onCurve->GetOrientation(pcurve) < 0 ? -1 : 1) * _owner->GetOriECrvVsERep());
      // An entry stays null at an owner's end or when the record has no point on the knife. Unlike
      // the copies above, none is created here.
      KROhkAccuPt* accu[2] = {nullptr, nullptr};
      for (int end = 0; end < 2; ++end) {
        const int k = orientation > 0 ? end : 1 - end;
        if (records[k] >= 0) accu[end] = GetAccuPt(records[k], knife);
      }
      KROPointOnEdgeCurve* const ends[2] = {points[orientation > 0 ? 0 : 1], points[orientation > 0 ? 1 : 0]};
      KROhkPCurveRep* rep = new KROhkPCurveRep(context, ends, pcurve, 2, 2, accu, nullptr, 2, nullptr);
      segment->AttachPCRep(rep, orientation);
      if (knifeRep) knifeRep->AppendEdgeAndPCRep(segment, rep);
    }
  }
  segment->SetStatus(_owner->GetStatus());
  // The segment points back to this break and is remembered without being owned, which is why the
  // destructor clears the link.
  segment->SetBreak(this);
  _segments.push_back(segment);
  return segment;
}

// Walks the sorted records and returns the number of pieces, the owner included when it is kept
// whole. Each bound must have a point and a vertex rep by now, or the call fails with 11509.
int32_t KROhkEdgeRepBreak::BreakERep() {
  if (!_owner) KROhkFail(11508, kUnit);
  const int16_t sign = _owner->GetOriECrvVsERep();
  const int startEnd = sign > 0 ? 0 : 1;
  const int32_t n = GetNbBkPoecs();
  // Bound k: the owner's first end along the curve (-1), a break point, its
  // last end (n).
  auto bound = [&](int32_t k, KROPointOnEdgeCurve*& point, KROhkVertexRep*& vrep, int32_t& record) {
    record = -1;
    if (k < 0 || k >= n) {
      const int end = k < 0 ? startEnd : 1 - startEnd;
      point = _owner->GetEndPOEC(end);
      vrep = _owner->GetEndVRep(end);
    } else {
      const BreakPoint& b = _points[static_cast<size_t>(k)];
      point = b.poec;
      vrep = b.vrep;
      record = k;
    }
    if (!point || !vrep) KROhkFail(11509, kUnit);
  };
  int32_t modified = 0, created = 0;
  KROGeoFactory* factory = GetContext()->GetFactory();
  // There is one interval more than there are records: with two, they are start to 0, 0 to 1 and 1
  // to end.
  for (int32_t k = 0; k <= n; ++k) {
    KROPointOnEdgeCurve* points[2];
    KROhkVertexRep* vreps[2];
    int32_t records[2];
    bound(k - 1, points[0], vreps[0], records[0]);
    bound(k, points[1], vreps[1], records[1]);
    // Bounds on the same vertex rep enclose no piece. This covers neighbours in one group and a
    // record standing at the owner's end.
    if (vreps[0] == vreps[1]) continue;
    // The confused curves between the bounds' groups, either way.
    const int32_t g0 = records[0] >= 0 ? _points[static_cast<size_t>(records[0])].eq : -1;
    const int32_t g1 = records[1] >= 0 ? _points[static_cast<size_t>(records[1])].eq : -1;
    std::vector<int32_t> matching;
    for (int32_t c = 0; c < GetNbConfCrvs(); ++c) {
      const ConfCurve& conf = _confs[static_cast<size_t>(c)];
      if (conf.ends[0] < 0 || conf.ends[1] < 0) continue;
      const int32_t a = _points[static_cast<size_t>(conf.ends[0])].eq, b = _points[static_cast<size_t>(conf.ends[1])].eq;
      if ((a == g0 && b == g1) || (a == g1 && b == g0)) matching.push_back(c);
    }
    bool reused = false;
    KROhkEdgeRep* segment = nullptr;
    if (matching.empty()) {
      // On the owner's curve: a bound's related point stands for it.
      for (int e = 0; e < 2; ++e)
        if (records[e] >= 0) {
          // The related point, when there is one, replaces the record's point, which may have been
          // moved to a confused curve by the splitting.
          const BreakPoint& b = _points[static_cast<size_t>(records[e])];
          if (b.init && b.init != b.poec) points[e] = b.init;
        }
      segment = ComputeSegmentERep(points, vreps, records, reused);
    } else {
      // The pieces joined in record order, a failed join closing a chain.
      size_t i = 0;
      while (i < matching.size()) {
        const ConfCurve& first = _confs[static_cast<size_t>(matching[i])];
        KROEdgeCurve* joined = first.curve;
        int16_t ori = first.ori;
        int32_t ends[2] = {first.ends[0], first.ends[1]};
        size_t j = i + 1;
        for (; j < matching.size(); ++j) {
          const ConfCurve& next = _confs[static_cast<size_t>(matching[j])];
          std::unique_ptr<KROEdgeCurveComputation> op(CreateEdgeCurveComputation(factory, joined, next.curve, 0));
          KROEdgeCurve* merged = op ? op->GetResult() : nullptr;
          // The piece that would not join is not lost: it starts the next chain. If pieces 0 and 1
          // join and 2 does not, the chains are 0-1 and 2, each with its own segment.
          if (!merged) break;
          joined = merged;
          ori = static_cast<int16_t>(ori * next.ori);
          ends[1] = next.ends[1];
        }
        KROPointOnEdgeCurve* onJoined[2];
        for (int e = 0; e < 2; ++e) {
          KROCrvParam t;
          const BreakPoint& b = _points[static_cast<size_t>(ends[e])];
          // The joined curve may be a new one, so the end points are found again on it by the
          // nearest point to the owner's curve.
          KRODistanceMinPtCrv nearest(factory, PointOnCurve(_owner->GetEdgeCurve(), b.poec), joined);
          nearest.Run();
          onJoined[e] = factory->CreatePointOnEdgeCurve(joined, nearest.GetParam(), joined);
        }
        const int32_t chainRecords[2] = {ends[0], ends[1]};
        KROhkVertexRep* chainReps[2] = {_points[static_cast<size_t>(ends[0])].vrep,
                                        _points[static_cast<size_t>(ends[1])].vrep};
        if (!chainReps[0] || !chainReps[1]) KROhkFail(11536, kUnit);
        // A chain that returns to the same vertex rep gives no segment.
        if (chainReps[0] != chainReps[1]) {
          bool chainReused = false;
          if (ComputeSegmentERep(onJoined, chainReps, chainRecords, chainReused, joined, ori, first.surf))
            ++created;
        }
        i = j;
      }
      // The chains have done their own counting, so the tally below is skipped.
      continue;
    }
    if (reused)
      ++modified;
    else if (segment)
      ++created;
  }
  // The owner is retired only when something new replaces it. It comes after the loop because the
  // segments copy the owner's status, p-curve reps and accumulation points while being made, and
  // would otherwise be born dead.
  if (created > 0) {
    for (KROhkPCurveRep* pc = _owner->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
      if (KROhkSurfRep* s = pc->GetSurfRep()) s->RemoveEdge(_owner);
    _owner->SetStatus(KROhkBasicEdgeRep::Dead);
  }
  return modified + created;
}

// Goes through each break in the context's chain, not just one, so that no record keeps pointing
// at a vertex rep that has been merged into another.
void KROhkEdgeRepBreak::ReplaceVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERBk);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
    for (BreakPoint& b : Cast(e)->_points)
      if (b.vrep == oldRep) b.vrep = newRep;
}

// Prints one row per record, with 0 for a null pointer. Only the first thick point is named, next
// to their count, and confused curves are not shown.
void KROhkEdgeRepBreak::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _Owner = ERep#" << (_owner ? _owner->GetNumber() : 0) << "\n";
  out << " | poec  | init  |eq|crvparm|  surf |  srep   |  vrep   |  acpt   |sg|   tpts  |ntp|\n";
  for (const BreakPoint& b : _points) {
    char line[200];
    std::snprintf(line, sizeof line, " | %5d | %5d |%2d|%7.3f| %5d | %7d | %7d | %7d |%2d| %7d |%3d|\n",
                  b.poec ? b.poec->GetPersistentTag() : 0, b.init ? b.init->GetPersistentTag() : 0, b.eq, b.crvparm,
                  b.surf ? b.surf->GetPersistentTag() : 0, b.srep ? b.srep->GetNumber() : 0,
                  b.vrep ? b.vrep->GetNumber() : 0, b.acpt ? b.acpt->GetNumber() : 0, b.sg,
                  b.tpts.empty() ? 0 : b.tpts.front()->GetNumber(), static_cast<int>(b.tpts.size()));
    out << line;
  }
}
