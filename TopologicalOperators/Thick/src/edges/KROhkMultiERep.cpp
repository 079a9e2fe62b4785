// Multi edge reps: confused edge reps gathered and replaced by one final
// edge rep on their merged edge curve.
#include "KROhkMultiERep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveComputation.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkMultiERep";

// 1 when the reps have the same ends in the same order, -1 swapped, 0
// otherwise.
int16_t SameEnds(const KROhkEdgeRep* a, const KROhkEdgeRep* b) {
  if (a->GetEndVRep(0) == b->GetEndVRep(0) && a->GetEndVRep(1) == b->GetEndVRep(1)) return 1;
  if (a->GetEndVRep(0) == b->GetEndVRep(1) && a->GetEndVRep(1) == b->GetEndVRep(0)) return -1;
  return 0;
}

bool Alive(const KROhkEdgeRep* e) { return e && e->GetStatus() != KROhkBasicEdgeRep::Dead; }

// The edge rep's p-curve reps on the surface rep, in its list.
std::vector<KROhkPCurveRep*> PCRepsOn(const KROhkEdgeRep* e, const KROhkSurfRep* s) {
  std::vector<KROhkPCurveRep*> found;
  for (KROhkPCurveRep* p = e->GetFirstPCRep(); p; p = p->GetNextInERep())
    if (p->GetSurfRep() == s) found.push_back(p);
  return found;
}

// Merges two side guesses (2 gives way, opposite sides give 0).
int16_t MergeSide(int16_t a, int16_t b) {
  if (a == 2) return b;
  if (b == 2) return a;
  return a == b ? a : 0;
}
}  // namespace

KROhkMultiERep::KROhkMultiERep(KROhkContext* context)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::MErp)) {}

// Without final edge rep, the merged curve and end points made for it are
// used by nothing: the context's sweep of the run's geometry takes them.
KROhkMultiERep::~KROhkMultiERep() = default;

KROhkMultiERep* KROhkMultiERep::Cast(KROhkAlgoElt* element) {
  return element ? static_cast<KROhkMultiERep*>(
                       element->CastToChain(element->GetContext()->GetChain(KROhkContext::MErp)))
                 : nullptr;
}

bool KROhkMultiERep::AreConfused(KROhkContext* context, KROhkPCurveRep* first, KROhkPCurveRep* second) {
  if (!first || !second) KROhkFail(10401, kUnit);
  const double r = context->GetFactory()->GetResolution(0);
  KROPCurve* a = first->GetPCurve();
  KROPCurve* b = second->GetPCurve();
  const double a0 = std::min(first->GetEndCrvParm(0).GetParam(), first->GetEndCrvParm(1).GetParam());
  const double a1 = std::max(first->GetEndCrvParm(0).GetParam(), first->GetEndCrvParm(1).GetParam());
  const double b0 = std::min(second->GetEndCrvParm(0).GetParam(), second->GetEndCrvParm(1).GetParam());
  const double b1 = std::max(second->GetEndCrvParm(0).GetParam(), second->GetEndCrvParm(1).GetParam());
  if (a == b) {
    // The common range, measured along the p-curve in space.
    const double lo = std::max(a0, b0), hi = std::min(a1, b1);
    if (hi <= lo) return false;
    const KROMathPoint p = a->EvalPoint(KROCrvParam(lo, a)), q = a->EvalPoint(KROCrvParam(hi, a));
    const KROMathPoint m = a->EvalPoint(KROCrvParam(0.5 * (lo + hi), a));
    return p.DistanceTo(m) + m.DistanceTo(q) > r;
  }
  // The middle of the first lies on the second within its range.
  const KROMathPoint m = a->EvalPoint(KROCrvParam(0.5 * (a0 + a1), a));
  const KROCrvLimits range(b0, b1);
  KROCrvParam t;
  double gap = 0.0;
  if (!b->GetParamOfPoint(m, t, &range, &gap)) return false;
  return gap <= r && t.GetParam() >= b0 - r && t.GetParam() <= b1 + r;
}

int32_t KROhkMultiERep::Initialize(KROhkContext* context) {
  int32_t made = 0;
  KROhkChainMaster* sreps = context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(sreps, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(sreps, el)) {
    KROhkSurfRep* s = KROhkSurfRep::Cast(el);
    // The couples first: storing changes no table, but copy the reps.
    std::vector<KROhkEdgeRep*> reps;
    for (int i = 0; i < s->GetNbEReps(); ++i) reps.push_back(s->GetERep(i));
    for (size_t i = 0; i < reps.size(); ++i)
      for (size_t j = i + 1; j < reps.size(); ++j) {
        KROhkEdgeRep* a = reps[i];
        KROhkEdgeRep* b = reps[j];
        if (a == b || !Alive(a) || !Alive(b)) continue;
        const int16_t o = SameEnds(a, b);
        if (!o) continue;
        // On one p-curve when they share one, else the last of each.
        const std::vector<KROhkPCurveRep*> pa = PCRepsOn(a, s), pb = PCRepsOn(b, s);
        if (pa.empty() || pb.empty()) continue;
        KROhkPCurveRep* ca = pa.back();
        KROhkPCurveRep* cb = pb.back();
        bool shared = false;
        for (KROhkPCurveRep* x : pa)
          for (KROhkPCurveRep* y : pb)
            if (!shared && x->GetPCurve() == y->GetPCurve()) {
              ca = x;
              cb = y;
              shared = true;
            }
        if (!AreConfused(context, ca, cb)) continue;
        int16_t created = 0;
        StoreAsMergeable(context, a, b, o, created);
        made += created;
      }
  }
  // A final rep with one p-curve rep against each older final rep of the
  // same ends that has a p-curve rep on the same surface rep.
  KROhkChainMaster* ereps = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(ereps, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(ereps, el)) {
    KROhkEdgeRep* a = KROhkEdgeRep::Cast(el);
    if (!a->IsFinal() || a->GetNbPCReps() != 1) continue;
    KROhkPCurveRep* pa = a->GetFirstPCRep();
    if (!pa) KROhkFail(10402, kUnit);
    for (KROhkAlgoElt* ol = el->GetOlder(); ol; ol = ol->GetOlder()) {
      KROhkEdgeRep* b = KROhkEdgeRep::Cast(ol);
      if (!b || !b->IsFinal()) continue;
      const int16_t o = SameEnds(a, b);
      if (!o) continue;
      const std::vector<KROhkPCurveRep*> pb = PCRepsOn(b, pa->GetSurfRep());
      // A p-curve rep built for the test (the import of an untouched
      // edge's pcurve, the section of the best p-curve) is not built.
      if (pb.empty() || !AreConfused(context, pa, pb.front())) continue;
      int16_t created = 0;
      StoreAsMergeable(context, a, b, o, created);
      made += created;
    }
  }
  return made;
}

int32_t KROhkMultiERep::MakeAllFinalEReps(KROhkContext* context) {
  int32_t made = 0;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::MErp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkMultiERep* m = Cast(el);
    if (m->GetFinalERep()) continue;
    m->MakeFinalERep();
    ++made;
  }
  return made;
}

KROhkMultiERep* KROhkMultiERep::StoreAsMergeable(KROhkContext* context, KROhkEdgeRep* first, KROhkEdgeRep* second,
                                                 int16_t orientation, int16_t& created) {
  created = 0;
  KROhkMultiERep* holding[2] = {nullptr, nullptr};
  KROhkChainMaster* chain = context->GetChain(KROhkContext::MErp);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkMultiERep* m = Cast(el);
    if (m->GetFinalERep()) continue;
    if (!holding[0] && m->ContainsERep(first)) holding[0] = m;
    if (!holding[1] && m->ContainsERep(second)) holding[1] = m;
  }
  if (!holding[0] && !holding[1]) {
    KROhkMultiERep* m = new KROhkMultiERep(context);
    m->AppendERep(first, 1);
    m->AppendERep(second, orientation);
    created = 1;
    return m;
  }
  if (holding[0] && !holding[1]) {
    holding[0]->AppendERep(second, static_cast<int16_t>(orientation * holding[0]->GetERepOrientation(first)));
    return holding[0];
  }
  if (!holding[0] && holding[1]) {
    holding[1]->AppendERep(first, static_cast<int16_t>(orientation * holding[1]->GetERepOrientation(second)));
    return holding[1];
  }
  if (holding[0] == holding[1]) return holding[0];
  // Two multi edge reps: the second's edge reps join the first, which
  // takes their orientation through the couple.
  KROhkMultiERep* keep = holding[0];
  KROhkMultiERep* gone = holding[1];
  const int16_t across =
      static_cast<int16_t>(keep->GetERepOrientation(first) * orientation * gone->GetERepOrientation(second));
  for (KROhkEdgeRep* e : gone->GetEReps())
    if (!keep->ContainsERep(e)) keep->AppendERep(e, static_cast<int16_t>(across * gone->GetERepOrientation(e)));
  delete gone;
  return keep;
}

std::vector<KROhkEdgeRep*> KROhkMultiERep::GetEReps() const {
  std::vector<KROhkEdgeRep*> reps;
  for (const Occurrence& o : _occurrences) {
    KROhkEdgeRep* e = o.pcRep->GetOwningERep();
    if (e && std::find(reps.begin(), reps.end(), e) == reps.end()) reps.push_back(e);
  }
  return reps;
}

bool KROhkMultiERep::ContainsERep(const KROhkEdgeRep* edgeRep) const {
  return GetERepOrientation(edgeRep) != 0;
}

int16_t KROhkMultiERep::GetERepOrientation(const KROhkEdgeRep* edgeRep) const {
  for (const Occurrence& o : _occurrences)
    if (o.pcRep->GetOwningERep() == edgeRep)
      return static_cast<int16_t>(o.orientation * (o.pcRep->GetOriVsERep() < 0 ? -1 : 1));
  return 0;
}

void KROhkMultiERep::AppendERep(KROhkEdgeRep* edgeRep, int16_t orientation) {
  if (!edgeRep || _finalERep) KROhkFail(10403, kUnit);
  // An edge rep on its untouched input edge brings the faces around it
  // into the result (the import of untouched faces is not built).
  if (edgeRep->GetCurEdge() && edgeRep->GetInitERep() && edgeRep->GetCurEdge() == edgeRep->GetInitERep()->GetEdge())
    KROhkNotImplemented(10404, kUnit);
  for (int i = 0; i < 2; ++i) {
    KROhkVertexRep* v = edgeRep->GetEndVRep(orientation < 0 ? 1 - i : i);
    if (_endVRep[i] && _endVRep[i] != v) KROhkFail(10405, kUnit);
    _endVRep[i] = v;
  }
  for (KROhkPCurveRep* p = edgeRep->GetFirstPCRep(); p; p = p->GetNextInERep())
    AppendPCurve(p, static_cast<int16_t>(orientation * (p->GetOriVsERep() < 0 ? -1 : 1)));
}

int KROhkMultiERep::Better(const KROhkPCurveRep* existing, const KROhkPCurveRep* candidate) {
  auto known = [](int16_t side) { return side == 1 || side == -1; };
  if (known(candidate->GetFaceSideGuess()) != known(existing->GetFaceSideGuess()))
    return known(candidate->GetFaceSideGuess()) ? 1 : 0;
  if (known(candidate->GetVolSideGuess()) != known(existing->GetVolSideGuess()))
    return known(candidate->GetVolSideGuess()) ? 1 : 0;
  if (candidate->HasInitFace() != existing->HasInitFace()) return candidate->HasInitFace() ? 1 : 0;
  return 0;
}

bool KROhkMultiERep::AppendPCurve(KROhkPCurveRep* pcRep, int16_t orientation) {
  if (!pcRep) KROhkFail(10406, kUnit);
  int16_t select = 1;
  for (Occurrence& o : _occurrences) {
    if (o.pcRep == pcRep) return false;
    if (!o.select || o.pcRep->GetSurfRep() != pcRep->GetSurfRep()) continue;
    if (orientation == 0) {
      // Start with start and end with end, or crossed: the nearer pairing.
      KROPCurve* a = o.pcRep->GetPCurve();
      KROPCurve* b = pcRep->GetPCurve();
      const KROMathPoint a0 = a->EvalPoint(o.pcRep->GetEndCrvParm(0)), a1 = a->EvalPoint(o.pcRep->GetEndCrvParm(1));
      const KROMathPoint b0 = b->EvalPoint(pcRep->GetEndCrvParm(0)), b1 = b->EvalPoint(pcRep->GetEndCrvParm(1));
      const double straight = a0.DistanceTo(b0) * a0.DistanceTo(b0) + a1.DistanceTo(b1) * a1.DistanceTo(b1);
      const double crossed = a0.DistanceTo(b1) * a0.DistanceTo(b1) + a1.DistanceTo(b0) * a1.DistanceTo(b0);
      orientation = static_cast<int16_t>((straight <= crossed ? 1 : -1) * o.orientation);
    }
    if (Better(o.pcRep, pcRep))
      o.select = 0;
    else
      select = 0;
  }
  _occurrences.push_back(Occurrence{pcRep, static_cast<int16_t>(orientation < 0 ? -1 : 1), select});
  return true;
}

KROhkEdgeRep* KROhkMultiERep::MakeFinalERep() {
  if (_finalERep) return _finalERep;
  if (_occurrences.empty()) KROhkFail(10407, kUnit);
  KROhkContext* context = GetContext();
  KROGeoFactory* factory = context->GetFactory();
  const std::vector<KROhkEdgeRep*> reps = GetEReps();
  KROhkEdgeRep* first = _occurrences.front().pcRep->GetOwningERep();
  if (!first) KROhkFail(10408, kUnit);
  // The first rep's end parameters, in the multi edge rep's sense.
  KROEdgeCurve* curve = first->GetEdgeCurve();
  const int16_t firstOri = GetERepOrientation(first);
  KROCrvParam params[2];
  for (int i = 0; i < 2; ++i)
    if (!first->GetEndPOEC(firstOri < 0 ? 1 - i : i)->GetParamOnCurve(curve, params[i])) KROhkFail(10409, kUnit);
  // The distinct curves merged two by two; the parameters carried on.
  for (KROhkEdgeRep* e : reps) {
    KROEdgeCurve* next = e->GetEdgeCurve();
    if (next == curve) continue;
    // The curves are joined over the stretches the reps cover (confused
    // reps share their ends), not over the curves' whole limits: two
    // confused reps may lie on curves of different extents (offsets of
    // faces that cross each other).
    const int16_t nextOri = GetERepOrientation(e);
    KROCrvParam nextParams[2];
    for (int i = 0; i < 2; ++i)
      if (!e->GetEndPOEC(nextOri < 0 ? 1 - i : i)->GetParamOnCurve(next, nextParams[i])) KROhkFail(10409, kUnit);
    auto op = std::make_unique<KROEdgeCurveComputation>(factory, curve, next);
    op->SetLimits(params[0], params[1], nextParams[0], nextParams[1]);
    op->Run();
    KROEdgeCurve* merged = op->GetResult();
    if (!merged) KROhkFail(10410, kUnit);
    for (KROCrvParam& p : params) p = merged->GetParamFromCurve(curve, p);
    curve = merged;
  }
  _meCrv = curve;
  for (int i = 0; i < 2; ++i) _endPOEC[i] = factory->CreatePointOnEdgeCurve(_meCrv, params[i], _meCrv);
  UpdateOrientations();
  // The initial edge rep the reps share, with their common orientation.
  KROhkInitEdgeRep* initERep = nullptr;
  int16_t relOri = 0;
  bool differ = false;
  for (KROhkEdgeRep* e : reps) {
    if (!e->GetInitERep()) continue;
    const int16_t o = static_cast<int16_t>(e->GetOriVsInitERep() * GetERepOrientation(e));
    if (!initERep) {
      initERep = e->GetInitERep();
      relOri = o;
    } else if (e->GetInitERep() != initERep) {
      differ = true;
    } else if (o != relOri) {
      relOri = 0;
    }
  }
  if (differ) initERep = nullptr;
  _finalERep = new KROhkEdgeRep(context, _endVRep, _meCrv, _endPOEC, 1, initERep, relOri ? relOri : 1, nullptr);
  // Every p-curve rep leaves its edge rep; the selected ones take the
  // merged guesses of their surface and join the final rep.
  std::vector<Occurrence> occurrences = _occurrences;
  for (const Occurrence& o : occurrences) o.pcRep->DetachFromERep();
  for (const Occurrence& o : occurrences) {
    if (!o.select) continue;
    int16_t face = 2, vol = 2;
    for (const Occurrence& other : occurrences) {
      if (other.pcRep->GetSurfRep() != o.pcRep->GetSurfRep()) continue;
      const int16_t turn = static_cast<int16_t>(other.orientation * o.orientation);
      const int16_t side = other.pcRep->GetFaceSideGuess();
      face = MergeSide(face, turn < 0 ? KROhkUtil::InvertSide(side) : side);
      vol = MergeSide(vol, other.pcRep->GetVolSideGuess());
    }
    o.pcRep->SetFaceSideGuess(face);
    o.pcRep->SetVolSideGuess(vol);
    _finalERep->AttachPCRep(o.pcRep, o.orientation);
    if (KROhkSurfRep* s = o.pcRep->GetSurfRep()) s->AppendEdgeAndPCRep(_finalERep, o.pcRep);
  }
  _occurrences.clear();
  for (const Occurrence& o : occurrences)
    if (o.select)
      _occurrences.push_back(o);
    else
      delete o.pcRep;
  _finalERep->SetStatus(KROhkBasicEdgeRep::Final);
  // The merged reps are done with: Dead, so that no later stage reads a
  // Final rep without p-curve reps or current edge.
  for (KROhkEdgeRep* e : reps) e->SetStatus(KROhkBasicEdgeRep::Dead);
  return _finalERep;
}

void KROhkMultiERep::UpdateOrientations() {
  if (!_meCrv || _occurrences.empty()) return;
  KROhkEdgeRep* first = _occurrences.front().pcRep->GetOwningERep();
  KROEdgeCurve* own = first ? first->GetEdgeCurve() : nullptr;
  // The merged curve against the first rep's curve and that rep's sense
  // on it.
  int16_t along = 1;
  if (own && own != _meCrv) {
    const KROCrvParam a = _meCrv->GetParamFromCurve(own, own->GetStartParam());
    const KROCrvParam b = _meCrv->GetParamFromCurve(own, own->GetEndParam());
    along = b.GetParam() >= a.GetParam() ? 1 : -1;
  }
  const int16_t sense = static_cast<int16_t>(along * (first ? first->GetOriECrvVsERep() : 1) * GetERepOrientation(first));
  if (sense < 1) {
    char text[96];
    std::snprintf(text, sizeof text, "Reversed multi-erep found for erep #%d", first ? first->GetNumber() : 0);
    const char* comment[] = {text, nullptr};
    KROhkSpecialCase::SpecialCase0018(GetContext(), comment);
    std::swap(_endVRep[0], _endVRep[1]);
    std::swap(_endPOEC[0], _endPOEC[1]);
    for (Occurrence& o : _occurrences) o.orientation = static_cast<int16_t>(-o.orientation);
  }
}

void KROhkMultiERep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _NbPCReps = " << GetNbPCReps() << "\n";
  for (size_t i = 0; i < _occurrences.size(); ++i) {
    const Occurrence& o = _occurrences[i];
    const KROSurface* s = o.pcRep->GetPCurve() ? o.pcRep->GetPCurve()->GetSurface() : nullptr;
    out << "             _PCOcc[" << static_cast<int32_t>(i) << "] =<PCRep#" << o.pcRep->GetNumber()
        << " sur surface tag " << (s ? s->GetPersistentTag() : 0) << "  _Ori=" << o.orientation
        << "  _Select=" << o.select << ">\n";
  }
  out << "             _MECrv =" << (_meCrv ? _meCrv->GetPersistentTag() : 0) << "  _EndPOEC=["
      << (_endPOEC[0] ? _endPOEC[0]->GetPersistentTag() : 0) << " , "
      << (_endPOEC[1] ? _endPOEC[1]->GetPersistentTag() : 0) << "]\n";
  out << "             _EndVRep = [" << (_endVRep[0] ? _endVRep[0]->GetNumber() : 0) << " , "
      << (_endVRep[1] ? _endVRep[1]->GetNumber() : 0) << "]   _FinalERep = "
      << (_finalERep ? _finalERep->GetNumber() : 0) << "\n";
}
