// Anomalies of a thickness run and the tri-surface points they trigger.
#include "KROhkAnomaly.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROIntersectionTriSur.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDegenPoint.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"

namespace {
// Finds the points where three offset surfaces meet near a degenerate surface and ties them to the
// anomalies that called for them. A degenerate-surface anomaly collects degenerate points and
// draws its neighbouring surface reps from them. The generator goes through the anomalies that are
// tri-surface triggers, makes one operator for each triple of usable neighbours and then runs the
// operators. Each new intersection becomes a Final sharp tri-point and is handed back to the
// anomalies, where it can be linked to the degenerate points it comes from. Anomalies must have
// their neighbours before the generator runs, and operators their anomalies before they run.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkAnomaly";

// Refuses null and items already in the list, and answers true only when the item was added. The
// order of arrival is kept.
template <class T>
bool AppendOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

// The attribute of the initial surface a thick point's surface stands for,
// and the signed offset from that initial surface: a surface the point was
// moved onto is the image of a surface rep, whose value adds to the offsets
// still carried. Null when the surface belongs to no attribute of the run.
KROOffSurAtt* InitialAttribute(const KROhkContext* context, const KROSurface* surface, double& value) {
  // The value is both input and output. A surface with its own attribute leaves it alone; for the
  // image of a rep at offset 2, a value of 1 still carried becomes 3. When null is returned the
  // value is unchanged.
  if (KROOffSurAtt* att = KROOffSurAtt::Find(context, surface)) return att;
  const KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
  KROOffSurAtt* att = rep ? rep->GetOffSurAtt() : nullptr;
  double base = 0.0;
  if (!att || !att->GetOffsetValue(rep, base)) return nullptr;
  value += base;
  return att;
}

// Gives 0 for a null rep and for a rep without image, so dumps need no test of their own.
int32_t TagOf(const KROhkSurfRep* rep) {
  return rep && rep->GetImage() ? static_cast<int32_t>(rep->GetImage()->GetPersistentTag()) : 0;
}
}  // namespace

// ---------------------------------------------------------------- anomalies

KROhkAnomaly::KROhkAnomaly(KROhkContext* context)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::Anomaly)) {}

KROhkAnomaly::~KROhkAnomaly() = default;

KROhkAnomaly* KROhkAnomaly::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkAnomaly>(element, KROhkContext::Anomaly);
}

void KROhkAnomaly::AddNeighbourSRep(KROhkSurfRep* rep) { AppendOnce(_neighbours, rep); }

void KROhkAnomaly::AddTriSurPt(KROhkPoint* point) {
  // A point given a second time is neither listed nor treated again.
  if (AppendOnce(_triSurPts, point)) TreatTriSurPt(point);
}

void KROhkAnomaly::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "  _IsCollisionTrigger = " << _isCollisionTrigger << "\n  _IsTriSurfTrigger   = " << _isTriSurfTrigger
      << "\n   Neighbour SurfReps : " << static_cast<int>(_neighbours.size()) << " elements !\n";
  for (size_t i = 0; i < _neighbours.size(); ++i)
    out << "  _NeighbourSRep [" << static_cast<int>(i) << "] = " << _neighbours[i]->GetShortClassName() << "#"
        << _neighbours[i]->GetNumber() << " - Tag = " << TagOf(_neighbours[i]) << "\n";
  out << "   TriSurfaces Points : " << static_cast<int>(_triSurPts.size()) << "\n";
  for (size_t i = 0; i < _triSurPts.size(); ++i)
    out << "  _TriSurPts [" << static_cast<int>(i) << "] = " << _triSurPts[i]->GetShortClassName() << "#"
        << _triSurPts[i]->GetNumber() << "\n";
}

// ---------------------------------------------------------------- degenerate-surface anomalies

KROhkDegenSurfAnomaly::KROhkDegenSurfAnomaly(KROhkContext* context, KROhkSurfRep* rep)
    : KROhkAnomaly(context), _rep(rep) {
  // The link goes both ways: the rep knows its anomaly, which Of returns and by which the
  // generator leaves degenerate reps out of its triples.
  if (!rep) KROhkFail(7601, kUnit);
  rep->SetDgnSurfAnomaly(this);
  if (rep->GetImage()) AddNeighbourSRep(rep);
}

// Anomalies live until the run's chains go, the surface reps with them, in
// no fixed order: the rep is not touched.
KROhkDegenSurfAnomaly::~KROhkDegenSurfAnomaly() = default;

KROhkDegenSurfAnomaly* KROhkDegenSurfAnomaly::Of(const KROhkSurfRep* rep) {
  return rep ? rep->GetDgnSurfAnomaly() : nullptr;
}

// First decides whether the anomaly triggers collisions, then lists the point, then adds as
// neighbours the reps of the surfaces that its degenerated points share with the initial surface.
void KROhkDegenSurfAnomaly::AddDegenOffsetPt(KROhkDegenOffsetPt* point, int16_t level) {
  if (!point) KROhkFail(7602, kUnit);
  KROOffSurAtt* own = _rep->GetOffSurAtt();
  // Once the anomaly is a collision trigger, later points cannot take that back. Level 2 and above
  // triggers at once, level 1 only on an input surface for a point with a skin border ancestor,
  // and level 0 does not.
  if (!IsCollisionTrigger()) {
    const bool trigger = level >= 2 || (level == 1 && own && own->GetCreationMode() == KROOffSurAtt::ForInput &&
                                        point->HasSkinBorderAncestor());
    SetTriggers(trigger ? 1 : 0);
  }
  // A point that is already listed is still searched below; this adds no duplicates, as neighbours
  // are kept once.
  AppendOnce(_points, point);
  if (!own || !own->GetInitSurface()) KROhkFail(7603, kUnit);
  KROhkContext* context = GetContext();
  const KROSurface* initial = own->GetInitSurface();
  for (int t = 0; t < point->GetNbDegeneratedTpts(); ++t) {
    KROhkPoint* p = point->GetDegeneratedTpt(t);
    bool onInitial = false;
    for (int k = 0; k < p->GetNbSurfaces() && !onInitial; ++k) {
      // Only the attribute matters for this test, so the offset worked out along with it is thrown
      // away.
      double ignored = 0.0;
      const KROOffSurAtt* att = InitialAttribute(context, p->GetSurface(k), ignored);
      onInitial = p->GetSurface(k) == initial || (att && att->GetInitSurface() == initial);
    }
    // A degenerated point with no surface on this anomaly's initial surface says nothing about its
    // neighbours.
    if (!onInitial) continue;
    for (int k = 0; k < p->GetNbSurfaces(); ++k) {
      // The rep is looked up by the whole offset, still to go plus done: 1.5 and 0.5 give 2. With
      // a total of zero the surface must itself be known as a rep's image.
      double v = p->GetTargetOffset(k) + p->GetDoneOffset(k);
      KROhkSurfRep* rep = nullptr;
      if (std::fabs(v) >= KROEpsg) {
        KROOffSurAtt* att = InitialAttribute(context, p->GetSurface(k), v);
        rep = att ? att->GetSurfRep(v, 0) : nullptr;
      } else {
        rep = KROhkSurfRep::Find(context, p->GetSurface(k));
      }
      if (!rep) KROhkFail(7604, kUnit);
      // The anomaly's own rep is passed over here; the constructor lists it when it has an image.
      if (rep != _rep) AddNeighbourSRep(rep);
    }
  }
}

// Looks among the collected degenerate points for those the tri-surface point comes from. One is
// taken as ancestor when at least two of its surfaces, at their full offsets, are surfaces of the
// point.
void KROhkDegenSurfAnomaly::TreatTriSurPt(KROhkPoint* point) {
  if (!point) KROhkFail(7605, kUnit);
  KROhkDegenTriSurPt* tri = KROhkDegenTriSurPt::FindOrCreate(point, true);
  if (!tri) KROhkFail(7606, kUnit);
  KROhkContext* context = GetContext();
  for (KROhkDegenOffsetPt* d : _points) {
    if (!d) KROhkFail(7607, kUnit);
    for (int t = 0; t < d->GetNbDegeneratedTpts(); ++t) {
      KROhkPoint* s = d->GetDegeneratedTpt(t);
      // A point on a single surface can never reach the two matches asked for below.
      if (s->GetNbSurfaces() < 2) continue;
      // Each surface of the tri-surface point may be matched once, so two surfaces of the ancestor
      // with the same offset cannot both count on one of them.
      std::vector<bool> used(static_cast<size_t>(point->GetNbSurfaces()), false);
      int matched = 0;
      for (int k = 0; k < s->GetNbSurfaces(); ++k) {
        double value = s->GetDoneOffset(k) + s->GetTargetOffset(k);
        KROOffSurAtt* att = InitialAttribute(context, s->GetSurface(k), value);
        if (!att) KROhkFail(7608, kUnit);
        // No surface exists at this offset, so this one cannot match, but the others are still
        // tried.
        KROSurface* offset = att->FindOffset(value);
        if (!offset) continue;
        // On a closed or periodic surface the same surface may meet the
        // point on the other side: the normals must agree.
        const bool wrap = offset->IsUClosed() || offset->IsVClosed() || offset->IsUPeriodic() || offset->IsVPeriodic();
        for (int l = 0; l < point->GetNbSurfaces(); ++l) {
          if (used[static_cast<size_t>(l)] || point->GetSurface(l) != offset) continue;
          // A negative product means normals more than 90 degrees apart. The search then goes on,
          // since the same surface may appear again in the point with the other side.
          if (wrap && KROMathVector(s->GetSurface(k)->EvalNormal(s->GetSurParam(k))) *
                              KROMathVector(offset->EvalNormal(point->GetSurParam(l))) <
                          0.0)
            continue;
          used[static_cast<size_t>(l)] = true;
          ++matched;
          break;
        }
      }
      if (matched >= 2) tri->AddAncestor(s);
    }
  }
}

void KROhkDegenSurfAnomaly::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkAnomaly::Dump(out, level, flags);
  const KROOffSurAtt* att = _rep->GetOffSurAtt();
  const KROSurface* s = att ? att->GetInitSurface() : nullptr;
  out << " KROhkDegenSurfAnomaly - Surface degeneree " << (s ? s->IsA() : "?") << " "
      << (s ? static_cast<int32_t>(s->GetPersistentTag()) : 0) << "\n  _DegenSRep   = " << _rep->GetShortClassName()
      << "#" << _rep->GetNumber() << "\n";
  for (size_t i = 0; i < _points.size(); ++i)
    out << "  _DgnOffsetPt[" << static_cast<int>(i) << "] = " << _points[i]->GetShortClassName() << "#"
        << _points[i]->GetNumber() << "\n";
}

// ---------------------------------------------------------------- tri-surface operators

KROhkTriSurPtOp::KROhkTriSurPtOp(KROhkContext* context, KROhkSurfRep* const reps[3])
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::TriSurPt)), _reps{reps[0], reps[1], reps[2]} {
  if (!reps[0] || !reps[1] || !reps[2]) KROhkFail(7610, kUnit);
}

KROhkTriSurPtOp::~KROhkTriSurPtOp() = default;

KROhkTriSurPtOp* KROhkTriSurPtOp::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkTriSurPtOp>(element, KROhkContext::TriSurPt);
}

// The order of the reps does not matter: (A, B, C) finds an operator made for (C, A, B). This
// keeps two anomalies with the same neighbours from making two operators.
KROhkTriSurPtOp* KROhkTriSurPtOp::AlreadyExists(KROhkSurfRep* const reps[3], KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::TriSurPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkTriSurPtOp* op = Cast(e);
    if (op && std::is_permutation(op->_reps, op->_reps + 3, reps)) return op;
  }
  return nullptr;
}

void KROhkTriSurPtOp::AddTriggerAnomaly(KROhkAnomaly* anomaly) { AppendOnce(_anomalies, anomaly); }

KROhkPoint* KROhkTriSurPtOp::GetIntersectionPoint(int i) const {
  if (i < 0 || i >= GetNbIntersectionPoints()) KROhkFail(7611, kUnit);
  return _points[static_cast<size_t>(i)];
}

// Intersects the images of the three reps inside their UV boxes and turns each new solution into a
// tri-point. The anomalies have to be attached beforehand, as points are passed on only while the
// run lasts.
void KROhkTriSurPtOp::Run() {
  // The list holds the points of the latest run only.
  _points.clear();
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  for (int k = 0; k < 3; ++k) {
    s[k] = _reps[k]->GetImage();
    if (!s[k]) KROhkFail(7612, kUnit);
  }
  std::unique_ptr<KROIntersectionTriSur> op(CreateIntersectionTriSur(context->GetFactory(), s[0], s[1], s[2], 1));
  KROSurLimits boxes[3];
  for (int k = 0; k < 3; ++k) {
    // Each box is tied to the surface it bounds, and the domain must be held before the operator
    // runs.
    boxes[k] = _reps[k]->GetUVBox();
    boxes[k].SetReference(s[k]);
  }
  op->HoldDomain(boxes[0], boxes[1], boxes[2]);
  op->Run();
  for (int i = 0; i < op->GetNumberOfSolutions(); ++i) {
    KROSurParam p[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = op->GetSolutionParam(i, k);
      p[k].SetReference(s[k]);
      const KROSurLimits& b = boxes[k];
      // The boxes were given to the operator, so a solution outside them is an internal error and
      // is not just skipped. KROEpsg is allowed on each side: with U in [0, 10], a value of 10
      // plus half of KROEpsg passes and 12 fails.
      if (p[k].GetU() < b.GetUMin() - KROEpsg || p[k].GetU() > b.GetUMax() + KROEpsg ||
          p[k].GetV() < b.GetVMin() - KROEpsg || p[k].GetV() > b.GetVMax() + KROEpsg)
        KROhkFail(7613, kUnit);
    }
    // The images are already offset, so the point has nothing left to go and nothing done, which
    // is why it is Final at once.
    const double zero[3] = {0.0, 0.0, 0.0};
    // A point already known at this place is not made again, and is neither listed nor passed to
    // the anomalies.
    if (KROhkPoint::ExistsEquivalent(context, 3, s, p, zero, zero, nullptr)) continue;
    KROSharpTriPoint* t = new KROSharpTriPoint(context, nullptr, nullptr, s, p, zero, zero);
    t->SetStatus(KROhkPoint::Final);
    _points.push_back(t);
    for (KROhkAnomaly* a : _anomalies) a->AddTriSurPt(t);
  }
}

void KROhkTriSurPtOp::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "   SurfReps dont on cherche les intersections : \n";
  for (int k = 0; k < 3; ++k)
    out << "  _SurfReps [" << k << "] = " << _reps[k]->GetShortClassName() << "#" << _reps[k]->GetNumber()
        << " - Tag = " << TagOf(_reps[k]) << "\n";
  for (size_t i = 0; i < _points.size(); ++i)
    out << "  _IntersectionPoints [" << static_cast<int>(i) << "] = " << _points[i]->GetShortClassName() << "#"
        << _points[i]->GetNumber() << "\n";
  for (size_t i = 0; i < _anomalies.size(); ++i)
    out << "  _TriggerAnomalies[" << static_cast<int>(i) << "] = " << _anomalies[i]->GetShortClassName() << "#"
        << _anomalies[i]->GetNumber() << "\n";
}

// ---------------------------------------------------------------- generator

int KROhkTriSurPtGen::Run() {
  int made = 0;
  KROhkChainMaster* anomalies = _context->GetChain(KROhkContext::Anomaly);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(anomalies, nullptr); e; e = KROhkAlgoElt::Next(anomalies, e)) {
    KROhkAnomaly* a = KROhkAnomaly::Cast(e);
    if (!a || !a->IsTriSurfTrigger()) continue;
    std::vector<KROhkSurfRep*> usable;
    // A rep without image would make the operator fail, and a degenerate surface is what the
    // triples are meant to go around, so both are left out.
    for (KROhkSurfRep* r : a->GetNeighbourSReps())
      if (r->GetImage() && !r->GetDgnSurfAnomaly()) usable.push_back(r);
    // Increasing indexes give each triple once: four usable reps make 4 triples, five make 10, and
    // fewer than three make none.
    for (size_t i = 0; i < usable.size(); ++i)
      for (size_t j = i + 1; j < usable.size(); ++j)
        for (size_t k = j + 1; k < usable.size(); ++k) {
          KROhkSurfRep* const reps[3] = {usable[i], usable[j], usable[k]};
          // A triple met again, for this or another anomaly, reuses its operator, which then just
          // gains one more anomaly to report to.
          KROhkTriSurPtOp* op = KROhkTriSurPtOp::AlreadyExists(reps, _context);
          if (!op) {
            op = new KROhkTriSurPtOp(_context, reps);
            ++made;
          }
          op->AddTriggerAnomaly(a);
        }
  }
  if (made) KROhkSpecialCase::SpecialCase0028(_context, nullptr);
  // Running starts only after all anomalies have been gone through, so an operator shared by
  // several of them reports its points to each. Operators that were in the chain before this call
  // are run as well.
  KROhkChainMaster* ops = _context->GetChain(KROhkContext::TriSurPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(ops, nullptr); e; e = KROhkAlgoElt::Next(ops, e))
    if (KROhkTriSurPtOp* op = KROhkTriSurPtOp::Cast(e)) op->Run();
  return made;
}
