// Confused face reps: face reps that offsetting brought onto one place,
// bounded by the same edge reps, are grouped and all but one of each group
// eliminated; coincident face reps on both sides of their edges are
// complementary and stay.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KRODistanceOperators.h"
#include "KROIdentical.h"
#include "KROMathVector.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"
#include "KROhkSurfRep.h"

namespace {
// Compares each pair of face reps that have loops, first by their loops, then by their surfaces,
// and joins the confused pairs into numbered groups held in a local table of records. Grouping
// only writes to that table. One decision is then taken per group, the losers are unhooked from
// their surf rep and edge reps, and only after that are they deleted. The order matters, because
// the pair tests and the edge walks need the face reps still alive.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkFaceRep";
const int kFaceRepRow = 28;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kFaceRepRow); }

// What the elimination keeps per face rep, in the call's own table (the
// face rep's mark slot holds its index plus one).
struct Record {
  KROhkFaceRep* faceRep;
  // Orientation against the group's reference member, 1 or -1; 0 as long as the face rep has no
  // group.
  int16_t relative = 0;
  // Group numbers start at 1, so 0 means confused with nothing so far.
  int32_t group = 0;
  // -1 is undecided, 0 stays, 1 is eliminated.
  int16_t decision = -1;
};

// Every loop of a has a loop of b made of the same p-curve reps.
bool SameLoops(KROhkFaceRep* a, KROhkFaceRep* b) {
  if (a->GetNbLoops() != b->GetNbLoops()) return false;
  for (int32_t i = 0; i < a->GetNbLoops(); ++i) {
    bool found = false;
    for (int32_t j = 0; j < b->GetNbLoops() && !found; ++j) {
      int16_t o = 0;
      found = a->GetLoop(i)->IsSameAs(b->GetLoop(j), o) != 0;
    }
    if (!found) return false;
  }
  return true;
}

// The cross product is not normalised; SampledOnto uses only the sign of a dot product, so length
// does not matter.
KROMathVector NormalAt(const KROSurface* s, const KROSurParam& p) {
  KROMathPoint at;
  KROMathVector su, sv;
  s->Eval(p, &at, &su, &sv);
  return su ^ sv;
}

// Sixteen points of `from` within its UV limits against `to`: all within
// the tolerance with one relative orientation of the normals.
bool SampledOnto(KROhkContext* context, KROhkFaceRep* from, KROhkFaceRep* to, int16_t& relative) {
  // The caller passes relative as 0: the first sample sets it and the later ones must agree with
  // it.
  const KROSurLimits fromUV = from->GetUVLimits();
  const KROSurLimits toUV = to->GetUVLimits();
  KROSurface* s = from->GetSurface();
  KROSurface* t = to->GetSurface();
  const double tolerance = context->GetTolerance();
  std::unique_ptr<KRODistanceMinPtSur> d(CreateDistanceMin(context->GetFactory(), KROMathPoint(), t, 1, &toUV));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      // Ratios run from 0.2 to 0.8, so the samples stay off the borders of the UV limits.
      const KROSurParam p = fromUV.GetParamAtRatio(0.2 * i, 0.2 * j);
      const KROMathPoint point = s->EvalPoint(p);
      d->SetPoint(point);
      d->Run();
      if (d->GetNumberOfSolutions() < 1 || d->GetDistance() > tolerance) return false;
      const KROMathVector n1 = NormalAt(s, p), n2 = NormalAt(t, d->GetParam());
      // A zero dot product counts as the same orientation.
      const int16_t here = n1 * n2 >= 0 ? int16_t{1} : int16_t{-1};
      if (relative == 0)
        relative = here;
      else if (here != relative)
        return false;
    }
  return true;
}

// Whether a confused pair lies on both sides of its edges (complementary).
bool Complementary(KROhkFaceRep* a, KROhkFaceRep* b, int16_t relative) {
  // The first edge rep that has a on one definite side and b on one definite side settles the
  // answer; the others are passed over.
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  KROhkPCurveRep* p = nullptr;
  int16_t side = 0;
  while (a->NextEdgeRep(state, e, nullptr, &p, &side)) {
    if (!p) {
      // Leaving the walk before its end means the iterator state has to be deleted here, as it is
      // before the return below.
      delete state;
      KROhkFail(2819, kUnit);
    }
    int16_t j = side;
    if (a->GetOrientation() < 0 && (j == 1 || j == -1)) j = static_cast<int16_t>(-j);
    if (j != 1 && j != -1) continue;
    // Side of b on this edge rep: 1 or -1 when found on one side, 0 when the same p-curve rep has
    // it on both, 2 when not found. Only 1 and -1 can decide.
    int16_t s = 2;
    for (KROhkPCurveRep* q = e->GetFirstPCRep(); q && s == 2; q = q->GetNextInERep()) {
      const bool left = q->GetFRepOnSurf(1) == b, right = q->GetFRepOnSurf(-1) == b;
      if (left && right)
        s = 0;
      else if (left)
        s = 1;
      else if (right)
        s = -1;
    }
    if (s != 1 && s != -1) continue;
    delete state;
    // With normals agreeing (relative 1), a on side 1 and b on side -1 are complementary, while
    // both on side 1 are confused. With opposed normals the reading is reversed.
    return (s != j && relative > 0) || (s == j && relative <= 0);
  }
  KROhkFail(2820, kUnit);
}
}  // namespace

int32_t KROhkFaceRep::EliminateConfusedFaces(KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::FRep);
  const int mark = KROhkAlgoElt::FindFreeMark(chain);
  KROhkAlgoElt::ReserveMark(chain, mark);
  KROhkAlgoElt::SetMarkOnAll(chain, mark, 0);
  // The destructor clears and releases the mark on every way out of the scope, an exception
  // included.
  struct Release {
    KROhkChainMaster* chain;
    int mark;
    ~Release() {
      KROhkAlgoElt::SetMarkOnAll(chain, mark, 0);
      KROhkAlgoElt::ReleaseMark(chain, mark, "KROhkFaceRep::EliminateConfusedFaces");
    }
  } release{chain, mark};
  std::vector<Record> records;
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    records.push_back(Record{Cast(e)});
    e->SetMark(mark, static_cast<int32_t>(records.size()));
  }
  const int16_t trace = Trace();
  int32_t confused = 0;
  int32_t groups = 0;
  for (size_t ia = 0; ia < records.size(); ++ia) {
    KROhkFaceRep* a = records[ia].faceRep;
    if (a->GetNbLoops() < 1) continue;
    // Starting at ia + 1 tests each pair once and never a face rep against itself.
    for (size_t ib = ia + 1; ib < records.size(); ++ib) {
      KROhkFaceRep* b = records[ib].faceRep;
      if (b->GetNbLoops() < 1 || !SameLoops(a, b)) continue;
      int16_t relative = 0;
      bool same = false;
      {
        std::unique_ptr<KROIdentical> identical(
            CreateIdentical(context->GetFactory(), a->GetSurface(), b->GetSurface(), 1));
        identical->SetLimits(a->GetUVLimits(), b->GetUVLimits());
        identical->Run();
        if (identical->IsIdentical()) {
          same = true;
          relative = static_cast<int16_t>(identical->GetOrientation());
        }
      }
      if (!same) {
        int16_t fromA = 0, fromB = 0;
        // Sampling goes both ways because a small patch lying on a larger one would pass in one
        // direction alone.
        same = SampledOnto(context, a, b, fromA) && SampledOnto(context, b, a, fromB) && fromA == fromB;
        if (!same) continue;
        relative = fromA;
        KROhkSpecialCase::SpecialCase0033(context, nullptr);
      }
      if (Complementary(a, b, relative)) {
        if (trace)
          KROPLXOutput::std_out << "KROhkFaceRep::EliminateConfusedFaces - Face-reps " << a->GetNumber() << " and "
                                << b->GetNumber() << " complementary\n";
        KROhkSpecialCase::SpecialCase0009(context, nullptr);
        continue;
      }
      ++confused;
      Record& ra = records[ia];
      Record& rb = records[ib];
      if (!ra.group && !rb.group) {
        ra.group = rb.group = ++groups;
        ra.relative = 1;
        rb.relative = relative;
      } else if (!rb.group) {
        rb.group = ra.group;
        // Orientations chain by product: if a is -1 against the reference and b is -1 against a, b
        // gets 1.
        rb.relative = static_cast<int16_t>(relative * ra.relative);
      } else if (!ra.group) {
        ra.group = rb.group;
        ra.relative = static_cast<int16_t>(relative * rb.relative);
      } else if (ra.group != rb.group) {
        // The number is copied first because rb is itself one of the records renumbered in the
        // loop.
        const int32_t moved = rb.group;
        for (Record& r : records)
          if (r.group == moved) {
            r.group = ra.group;
            r.relative = static_cast<int16_t>(r.relative * relative);
          }
      }
    }
  }
  if (confused > 0) {
    for (Record& first : records) {
      // The first undecided member settles its whole group, so later members are skipped here.
      if (!first.group || first.decision != -1) continue;
      std::vector<Record*> members;
      for (Record& r : records)
        if (r.group == first.group) members.push_back(&r);
      Record* fallback = nullptr;
      Record* sided = nullptr;
      Record* single = nullptr;
      bool classes[3] = {false, false, false};
      for (Record* m : members) {
        KROhkFaceRep* f = m->faceRep;
        const int16_t level = f->GetTrustLevel();
        // The strict comparison keeps the earliest member among equal trust levels, whereas the >=
        // used for sided and single lets the latest win.
        if (!fallback || level > fallback->faceRep->GetTrustLevel()) fallback = m;
        const int16_t v = f->GetVSideVsFRep();
        int k = 1;
        // With v 1, relative 1 gives class 0 and relative -1 gives class 2; with v -1 it is the
        // other way round. Members of trust level below 3, or without a definite side, stay in
        // class 1.
        if (level >= 3 && v == 1) k = 1 - m->relative;
        if (level >= 3 && v == -1) k = 1 + m->relative;
        if (k >= 0 && k <= 2) classes[k] = true;
        if ((v == 1 || v == -1) && (!sided || level >= sided->faceRep->GetTrustLevel())) sided = m;
        if (f->GetNbInitialFaces() == 1 && (!single || level >= single->faceRep->GetTrustLevel())) single = m;
      }
      // When classes 0 and 2 both occur, stays is null and the whole group is eliminated.
      // Otherwise a member with a single initial face is preferred, then one with a definite side,
      // then the most trusted.
      Record* stays = classes[0] && classes[2] ? nullptr : single ? single : sided ? sided : fallback;
      for (Record* m : members) m->decision = m == stays ? 0 : 1;
    }
    for (Record& r : records) {
      if (r.decision != 1) continue;
      KROhkFaceRep* f = r.faceRep;
      if (KROhkSurfRep* s = f->GetSurfRep())
        if (!s->RemoveFaceRep(f)) KROhkFail(2821, kUnit);
      KROhkFRepEdgeIter* state = nullptr;
      KROhkEdgeRep* e = nullptr;
      // The edge reps are gathered first, so their flags change only once the walk is over.
      std::vector<KROhkEdgeRep*> bounding;
      while (f->NextEdgeRep(state, e))
        if (e) bounding.push_back(e);
      for (KROhkEdgeRep* b : bounding) b->SetIsoTopological(0);
    }
    // Deletion has its own pass, after every eliminated face rep has been detached. The record's
    // pointer is dangling afterwards and must not be read again.
    for (Record& r : records) {
      if (r.decision != 1) continue;
      if (trace) KROPLXOutput::std_out << "elimination de " << r.faceRep->GetNumber() << "\n";
      KROhkSpecialCase::SpecialCase0008(context, nullptr);
      delete r.faceRep;
    }
  }
  if (trace) KROPLXOutput::std_out << "KROhkFaceRep::EliminateConfusedFaces - nconf=" << confused << "\n";
  // Counts confused pairs, not eliminated face reps: three face reps confused with one another
  // give 3, even when one of them stays.
  return confused;
}
