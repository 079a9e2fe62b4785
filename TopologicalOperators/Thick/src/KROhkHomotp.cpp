// The vertex homotopy stage of a thickness run and its sharp tri-points.
#include "KROhkHomotp.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROManThick.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KRORadialIterator.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomotp";

[[noreturn]] void NotImplemented(int point) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG));
  std::abort();
}

bool AllBelowEpsg(const double v[3]) {
  return std::fabs(v[0]) < KROEpsg && std::fabs(v[1]) < KROEpsg && std::fabs(v[2]) < KROEpsg;
}

// The signed offset of a face on its surface.
double SignedOffset(const KROhkContext* context, const KROFace* face) {
  double d = 0.0;
  face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d);
  int16_t g = 1;
  face->GetSurface(&g);
  return g == -1 ? -d : d;
}

int16_t SkipUntouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && !KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
int16_t SkipTouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
}  // namespace

// ---------------------------------------------------------------- sharp tri-points

KROSharpTriPoint::KROSharpTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                   KROSurface* const surfaces[3], const KROSurParam params[3], const double targets[3],
                                   const double* done)
    : KROhkPoint(context, father, vertexRep, 3) {
  for (int i = 0; i < 3; ++i) {
    SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, targets[i]);
  }
}

KROSharpTriPoint::~KROSharpTriPoint() = default;

int32_t KROSharpTriPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  return _iso[i];
}

void KROSharpTriPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = GetSurface(i);
    p[i] = GetSurParam(i);
    target[i] = GetTargetOffset(i);
    done[i] = GetDoneOffset(i);
  }
  // Two identical surfaces go to a sharp bi-point, not built yet.
  if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) NotImplemented(6201);
  if (AllBelowEpsg(target)) {
    KROSharpTriPoint* son = new KROSharpTriPoint(context, this, nullptr, s, p, target, done);
    son->SetStatus(AllBelowEpsg(done) ? Final : Waiting);
    SetResult(son);
    return;
  }
  KROInitialPoint3Sur start;
  for (int i = 0; i < 3; ++i) {
    start.params[i] = p[i];
    start.doneOffsets[i] = done[i];
    start.targetOffsets[i] = target[i];
  }
  std::unique_ptr<KROHomotopy3Sur> homotopy(CreateHomotopy3Sur(context->GetFactory(), s[0], s[1], s[2], start, 1));
  const bool trigger = GetStatus() == ExTrigger || (GetFatherTpt() && GetFatherTpt()->GetStatus() == ExTrigger);
  if (!trigger)
    for (int i = 0; i < 3; ++i) {
      KROSurLimits limits;
      if (GetHomotopyLimits(i, limits, false)) homotopy->SetLimits(i, limits);
    }
  homotopy->Run();
  double reached[3], remaining[3], newDone[3];
  for (int i = 0; i < 3; ++i) reached[i] = homotopy->GetReachedOffset(i);
  KROSurParam newParam[3];
  const bool moved = std::fabs(reached[0]) + std::fabs(reached[1]) + std::fabs(reached[2]) > KROEpsg;
  bool waiting = true;
  for (int i = 0; i < 3; ++i) {
    newParam[i] = moved ? homotopy->GetReachedParam(i) : p[i];
    remaining[i] = target[i] - reached[i];
    newDone[i] = done[i] + reached[i];
    waiting = waiting && std::fabs(remaining[i]) <= KROEpsg;
    _iso[i] = homotopy->GetIsoStop(i + 1);
  }
  _diag = homotopy->GetDiagnostic();
  KROSharpTriPoint* son = new KROSharpTriPoint(context, this, nullptr, s, newParam, remaining, newDone);
  son->SetStatus(waiting ? Waiting : Stop);
  const int16_t action = context->GetPilot().GetActionIfTooBigHomTpt();
  if (action != 0 && !son->CheckDiameter()) {
    if (action == 1 || action == 3) KROhkFail(6202, kUnit);
    if (action == 2) {
      son->UnsetFather(false);
      delete son;
      return;
    }
  }
  SetResult(son);
  // A stopped run would be rescued; the rescues are not built yet.
  if (!waiting && flag) NotImplemented(6203);
}

void KROSharpTriPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkPoint::Dump(out, level, flags);
  out << "    _Diag = " << _diag << "\n";
}

// ---------------------------------------------------------------- initial thick points

namespace {
// Sharp tri-points of a vertex: one per triple of radial sectors and face
// of each, on three different surfaces, at the vertex's parameters there,
// aiming at the faces' signed offsets.
int SetSharpTriPts(KROhkContext* context, KRORadialIterator& radial, KRODomain* domain, int32_t number,
                   KROhkVertexRep* rep) {
  const int32_t n = radial.GetNSectors(domain, number);
  if (n < 3) return 0;
  const KROMathPoint at = rep->GetVertex()->GetPoint()->GetMathPoint();
  std::vector<std::vector<KROFace*>> sectors(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k)
    for (KROFace* f = radial.NextFaceInSector(domain, number, k, nullptr); f;
         f = radial.NextFaceInSector(domain, number, k, f))
      sectors[static_cast<size_t>(k - 1)].push_back(f);
  int made = 0;
  for (size_t a = 0; a < sectors.size(); ++a)
    for (size_t b = a + 1; b < sectors.size(); ++b)
      for (size_t c = b + 1; c < sectors.size(); ++c)
        for (KROFace* fa : sectors[a])
          for (KROFace* fb : sectors[b])
            for (KROFace* fc : sectors[c]) {
              KROFace* faces[3] = {fa, fb, fc};
              KROSurface* s[3];
              KROSurParam p[3];
              double target[3];
              for (int i = 0; i < 3; ++i) {
                s[i] = faces[i]->GetSurface();
                s[i]->GetParamOfPoint(at, p[i]);
                p[i].SetReference(s[i]);
                target[i] = SignedOffset(context, faces[i]);
              }
              if (!context->GetPilot().GetCreateSharp3PtWith2IdentSurf() &&
                  (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]))
                continue;
              KROSharpTriPoint* t = new KROSharpTriPoint(context, nullptr, rep, s, p, target);
              t->SetStatus(KROhkPoint::Initial);
              ++made;
            }
  return made;
}
}  // namespace

void KROhkVertexRep::SetThkPoints(KRODomain* domain) {
  if (!_vertex) KROhkFail(5602, kUnit);
  KROhkContext* context = GetContext();
  KRORadialIterator radial(_vertex, context->GetInitialBody(), KROhkInitEdgeRep::IsSmoothEdge, context);
  int32_t number = 0;
  KRODomain* found = radial.NextDomain(nullptr, number);
  if (!found || (domain && found != domain) || number != 1) KROhkFail(5603, kUnit);
  // Of the kinds of initial points, the sharp tri-points are built so far.
  const int made = SetSharpTriPts(context, radial, found, number, this);
  if (!made) NotImplemented(5604);
}

// ---------------------------------------------------------------- stage

KROhkHomotp::KROhkHomotp(KROManThick* driver, KRODomain* domain, KROBody* result)
    : _driver(driver), _context(driver ? driver->GetContext() : nullptr), _domain(domain), _result(result) {}

void KROhkHomotp::Clean() {
  _driver = nullptr;
  _context = nullptr;
  _domain = nullptr;
  _result = nullptr;
}

int KROhkHomotp::Init() {
  int made = 0;
  auto reps = [&](KROOrderedCellsIter& it, int16_t final) {
    while (KROEdge* e = it.NextEdge()) {
      if (!KROhkInitEdgeRep::Find(_context, e)) KROhkFail(6301, kUnit);
      KROVertex *v[2] = {nullptr, nullptr};
      e->GetVertices(&v[0], &v[1]);
      for (KROVertex* x : v)
        if (x && !KROhkVertexRep::GetCurVRep(_context, x)) {
          new KROhkVertexRep(_context, x, final);
          ++made;
        }
    }
  };
  const bool all = _context->GetPilot().GetTouchAllCells() != 0;
  KROOrderedCellsIter it(_domain, 1);
  if (!all) it.SetFilter(SkipUntouched, _context);
  reps(it, 0);
  if (!all) {
    KROOrderedCellsIter untouched(_domain, 1);
    untouched.SetFilter(SkipTouched, _context);
    reps(untouched, 1);
  }
  return made;
}

void KROhkHomotp::Run() {
  SetInitialThkPoints();
  RunHomotopy();
  CheckConfusions();
  ComputeVertices(_context, KROhkUtilScanAllTpts);
}

void KROhkHomotp::SetInitialThkPoints() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    if (rep && !rep->IsFinal() && !rep->GetFirstThkPoint()) rep->SetThkPoints(_domain);
  }
}

void KROhkHomotp::RunHomotopy() {
  const int16_t action = _context->GetPilot().GetActionIfHomFailure();
  KROhkChainMaster* vreps = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(vreps, nullptr); e; e = KROhkAlgoElt::Next(vreps, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    if (!rep->GetFirstThkPoint() && !rep->IsFinal()) KROhkFail(6302, kUnit);
    for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) p->Run(action);
  }
  // The boxes the offset surfaces need: where the points waiting for them
  // stand (offset surfaces keep their base's parameters).
  KROhkChainMaster* tpts = _context->GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Waiting) continue;
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      if (std::fabs(p->GetDoneOffset(i)) < KROEpsg) continue;
      KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(_context, p->GetSurface(i), 0);
      KROhkSurfRep* rep = att ? att->GetSurfRep(p->GetDoneOffset(i), 0) : nullptr;
      if (rep && !rep->GetImage()) rep->ExtendUVBoxByParam(p->GetSurParam(i));
    }
  }
  _driver->MakeOffSur()->CreateAllOffsetSurfaces();
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (p && p->GetStatus() == KROhkPoint::Waiting) p->Update(action);
  }
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Final) continue;
    KROhkPoint* f = p->GetFatherTpt();
    p->RecordAllOffSurParams(f && f->GetStatus() == KROhkPoint::Initial && f->IsClone());
  }
}

void KROhkHomotp::CheckConfusions() {
  const double r = _context->GetTolerance();
  const double k = _context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck)
                       ? _context->GetPilot().GetHomTptMaxDiam()
                       : 1.0;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkSurfRep* rep = KROhkSurfRep::Cast(e)) rep->GatherCoincidentThkPoints(k * r);
}

void KROhkHomotp::MergeVReps(KROhkVertexRep* into, KROhkVertexRep* other) {
  if (!into || !other || into == other) return;
  while (KROhkPoint* p = other->GetFirstThkPoint()) {
    p->RemoveFromVRep();
    p->SetVertexRep(into);
  }
  KROVertex* v = into->GetVertex() ? into->GetVertex() : other->GetVertex();
  if (into->GetVertex() && other->GetVertex() && into->GetVertex() != other->GetVertex()) v = nullptr;
  delete other;
  if (v) into->SetVertex(v);
}

void KROhkHomotp::ComputeVertices(KROhkContext* context, NextPointFct next) {
  KROhkChainMaster* tpts = context->GetChain(KROhkContext::Tp);
  const int attached = KROhkAlgoElt::FindFreeMark(tpts);
  if (!attached) KROhkFail(6303, kUnit);
  KROhkAlgoElt::ReserveMark(tpts, attached);
  KROhkAlgoElt::SetMarkOnAll(tpts, attached, 0);
  try {
    KROhkPoint* last = nullptr;
    while (KROhkPoint* t = next(context, &last)) {
      if (t->GetStatus() != KROhkPoint::Final || t->GetMark(attached)) continue;
      KROhkVertexRep* v = new KROhkVertexRep(context, nullptr, 1);
      int count = 0;
      for (int k = 0; k < t->GetNbSurfaces(); ++k) {
        KROhkAccuPt* a = t->GetAccuPt(k);
        if (!a) continue;
        KROhkAccuPt* twin = a;
        do {
          for (int e = 0; e < twin->GetNbThkPoints(); ++e) {
            KROhkPoint* p = twin->GetThkPoint(e);
            if (!p) continue;
            KROhkVertexRep* w = p->GetVertexRep();
            if (w) {
              if (w != v) MergeVReps(v, w);
            } else {
              p->SetMark(attached, 1);
              p->SetVertexRep(v);
              ++count;
            }
          }
          twin = twin->GetNextTwin();
        } while (twin != a);
      }
      if (!count) {
        t->SetMark(attached, 1);
        t->SetVertexRep(v);
      }
    }
  } catch (...) {
    KROhkAlgoElt::ReleaseMark(tpts, attached, "KROhkHomotp::ComputeVertices()");
    throw;
  }
  KROhkAlgoElt::ReleaseMark(tpts, attached, "KROhkHomotp::ComputeVertices()");
}
