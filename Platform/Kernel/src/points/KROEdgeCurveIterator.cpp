/*
 * Walks the curves held by an edge curve, directly or through edge curves inside it, and gives
 * those that pass the filters set by the caller. The nested structure is flattened once into a
 * preorder array where each entry knows the end of its subtree, so skipping or searching a subtree
 * is plain index arithmetic. Next moves through that array, and NextPCurveOn then lists the
 * pcurves at or below the curve Next last gave, so it answers null until Next has given one. The
 * array is a snapshot: a change in the root's curves shows only after Reset, while a changed
 * filter acts from the following Next.
 */
#include "KROEdgeCurveIterator.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKindCast.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

namespace {
struct Entry {
  KROCurve* curve;
  int16_t orient;  // relative to the root
  int depth;
  // For a root holding edge curve A (with P and Q) and then C, the order is root, A, P, Q, C and
  // the ends are 5, 4, 3, 4, 5.
  size_t end;  // index past the entry's subtree
};

bool IsEdgeCurveKind(int32_t code) {
  return code == KROTypeEdgeCurveOneCurve || code == KROTypeEdgeCurveMerged || code == KROTypeEdgeCurveTwoCurves ||
         code == KROTypeEdgeCurveComposite;
}

// Orientations multiply on the way down: a curve held with -1 in an edge curve itself held with -1
// comes out as +1 relative to the root.
void Flatten(KROCurve* c, int16_t orient, int depth, std::vector<Entry>& out) {
  // An index, not a reference, because the recursive calls grow the vector and may move its
  // entries.
  const size_t me = out.size();
  out.push_back(Entry{c, orient, depth, 0});
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(c)) {
    const int n = ec->GetNbCurves();
    for (int i = 1; i <= n; ++i)
      if (KROCurve* sub = ec->GetCurve(i))
        Flatten(sub, static_cast<int16_t>(orient * ec->GetCurveOrientation(i)), depth + 1, out);
  }
  out[me].end = out.size();
}
}  // namespace

struct KROEdgeCurveIterator::Data {
  KROEdgeCurve* root = nullptr;
  // 0 accepts curves of every type.
  int32_t target = 0;
  // 0 gives a curve once even if several edge curves hold it; other values give each occurrence.
  int repetitions = 1;
  // 0 stops the descent at a curve that was given; other values go on into its members.
  int leafScan = 1;
  // Surfaces and pcurves are compared by address and no reference is added here, unlike for the
  // root.
  std::vector<KROSurface*> surfaces;
  std::vector<KROPCurve*> pcurves;
  std::vector<Entry> tree;  // preorder, built at the first Next after a reset
  bool built = false;
  size_t next = 0;
  long current = -1;  // index of the last curve given
  std::unordered_set<const KROCurve*> met;
  size_t local = 0;  // cursor of NextPCurveOn inside the current subtree
  std::unordered_set<const KROCurve*> localMet;

  bool Matches(size_t i) const {
    const Entry& e = tree[i];
    const KROPCurve* pc = KROKindCast<const KROPCurve>(e.curve);
    const bool isEdge = KROKindCast<const KROEdgeCurve>(e.curve) != nullptr;
    if (target != 0) {
      // Asking for one of the four edge curve kinds accepts an edge curve of any kind.
      if (IsEdgeCurveKind(target)) {
        if (!isEdge) return false;
      } else if (!e.curve->IsATypeOf(target)) {
        return false;
      }
    }
    // Mandatory lists read differently by kind: a pcurve must be on one of the surfaces and be one
    // of the pcurves, whereas an edge curve must hold, at any depth, a match for every surface and
    // every pcurve. Other curves fail once either list is filled.
    if (surfaces.empty() && pcurves.empty()) return true;
    if (pc) {
      if (!surfaces.empty() && std::find(surfaces.begin(), surfaces.end(), pc->GetSurface()) == surfaces.end())
        return false;
      if (!pcurves.empty() && std::find(pcurves.begin(), pcurves.end(), pc) == pcurves.end()) return false;
      return true;
    }
    if (!isEdge) return false;
    for (KROSurface* s : surfaces) {
      bool found = false;
      for (size_t k = i + 1; k < e.end && !found; ++k) {
        const KROPCurve* q = KROKindCast<const KROPCurve>(tree[k].curve);
        found = q && q->GetSurface() == s;
      }
      if (!found) return false;
    }
    for (KROPCurve* p : pcurves) {
      bool found = false;
      for (size_t k = i + 1; k < e.end && !found; ++k) found = tree[k].curve == p;
      if (!found) return false;
    }
    return true;
  }

  // Counts distinct pcurves, the entry itself included when it is one.
  int32_t PCurveCount(size_t i) const {
    std::unordered_set<const KROCurve*> seen;
    for (size_t k = i; k < tree[i].end; ++k)
      if (KROKindCast<const KROPCurve>(tree[k].curve)) seen.insert(tree[k].curve);
    return static_cast<int32_t>(seen.size());
  }
};

KROEdgeCurveIterator::KROEdgeCurveIterator(KROEdgeCurve* root) : _d(new Data) {
  if (!root) {
    // The destructor does not run when a constructor raises, so the data is freed here first.
    delete _d;
    _d = nullptr;
    KRORaiseGeoObIn("GeoObInNull", "edge curve to iterate is null");
  }
  _d->root = root;
  root->AddRef();
}

KROEdgeCurveIterator::~KROEdgeCurveIterator() {
  if (_d->root) _d->root->Release();
  delete _d;
}

KROEdgeCurve* KROEdgeCurveIterator::GetRoot() const { return _d->root; }

void KROEdgeCurveIterator::SetTargetType(int32_t typeCode) { _d->target = typeCode; }

void KROEdgeCurveIterator::SetRepetitions(int repetitions) { _d->repetitions = repetitions; }

void KROEdgeCurveIterator::SetLeafScan(int scan) { _d->leafScan = scan; }

int16_t KROEdgeCurveIterator::AppendMandatorySurface(KROSurface* surface) {
  if (!surface) KRORaiseGeoObIn("GeoObInNull", "mandatory surface is null");
  // Numbers start at 1, so 0 can mean not registered; a surface given again keeps its first
  // number.
  if (int16_t n = GetSurfaceNumber(surface)) return n;
  _d->surfaces.push_back(surface);
  return static_cast<int16_t>(_d->surfaces.size());
}

int16_t KROEdgeCurveIterator::GetSurfaceNumber(const KROSurface* surface) const {
  for (size_t i = 0; i < _d->surfaces.size(); ++i)
    if (_d->surfaces[i] == surface) return static_cast<int16_t>(i + 1);
  return 0;
}

KROSurface* KROEdgeCurveIterator::GetSurface(int16_t number) const {
  return (number >= 1 && number <= static_cast<int>(_d->surfaces.size())) ? _d->surfaces[number - 1] : nullptr;
}

void KROEdgeCurveIterator::CancelAllMandatorySurfaces() { _d->surfaces.clear(); }

int KROEdgeCurveIterator::AppendMandatoryPCurve(KROPCurve* pcurve) {
  if (!pcurve) KRORaiseGeoObIn("GeoObInNull", "mandatory pcurve is null");
  if (std::find(_d->pcurves.begin(), _d->pcurves.end(), pcurve) != _d->pcurves.end()) return 0;
  _d->pcurves.push_back(pcurve);
  return 1;
}

void KROEdgeCurveIterator::CancelAllMandatoryPCurves() { _d->pcurves.clear(); }

void KROEdgeCurveIterator::Reset() {
  _d->built = false;
  _d->tree.clear();
  _d->next = 0;
  // Must come before LocalReset, which places its cursor from this index.
  _d->current = -1;
  _d->met.clear();
  LocalReset();
}

KROCurve* KROEdgeCurveIterator::Next(int16_t* orientation, int32_t* nbPCurves) {
  Data& d = *_d;
  if (!d.built) {
    d.tree.clear();
    // An invalid root leaves the tree empty, so Next answers null until a Reset.
    if (d.root->IsValid()) Flatten(d.root, 1, 0, d.tree);
    d.built = true;
    d.next = 0;
  }
  while (d.next < d.tree.size()) {
    const size_t i = d.next;
    const Entry& e = d.tree[i];
    // A curve is marked as met before it is tested, so one that fails the filters is not tested
    // again either.
    if (d.repetitions == 0 && !d.met.insert(e.curve).second) {
      d.next = e.end;  // met before: so was its tree
      continue;
    }
    const bool matched = d.Matches(i);
    d.next = (matched && d.leafScan == 0) ? e.end : i + 1;
    if (!matched) continue;
    // The members skipped with this curve are marked too; otherwise one held elsewhere in the tree
    // would still be given later.
    if (d.repetitions == 0 && d.leafScan == 0)
      for (size_t k = i + 1; k < e.end; ++k) d.met.insert(d.tree[k].curve);
    d.current = static_cast<long>(i);
    LocalReset();
    if (orientation) *orientation = e.orient;
    if (nbPCurves) *nbPCurves = d.PCurveCount(i);
    return e.curve;
  }
  d.current = -1;
  return nullptr;
}

void KROEdgeCurveIterator::LocalReset() {
  // Starts at the current curve itself, so a pcurve given by Next is also found by NextPCurveOn.
  _d->local = _d->current >= 0 ? static_cast<size_t>(_d->current) : 0;
  _d->localMet.clear();
}

KROPCurve* KROEdgeCurveIterator::NextPCurveOn(int16_t surfaceNumber, int16_t* orientation) {
  Data& d = *_d;
  const KROSurface* s = GetSurface(surfaceNumber);
  if (!s || d.current < 0) return nullptr;
  const size_t end = d.tree[static_cast<size_t>(d.current)].end;
  while (d.local < end) {
    // The cursor is shared by all surface numbers: pcurves passed over for one surface are not
    // seen for another without a LocalReset.
    const Entry& e = d.tree[d.local++];
    KROPCurve* pc = KROKindCast<KROPCurve>(e.curve);
    if (!pc || pc->GetSurface() != s || !d.localMet.insert(pc).second) continue;
    // Relative to the root, not to the curve Next gave.
    if (orientation) *orientation = e.orient;
    return pc;
  }
  return nullptr;
}

int KROEdgeCurveIterator::MakeSimplifiedPoec(KROPointOnEdgeCurve* old, KROPointOnEdgeCurve** result,
                                             KROEdgeCurve* curve) {
  if (result) *result = nullptr;
  KROEdgeCurve* root = _d->root;
  if (!old || !curve || !root->IsValid() || !old->IsValid()) return 0;
  if (curve != root && root->GetOrientation(curve) == 0) return 0;
  KROCrvParam t;
  // Without a parameter on the curve itself, the point's parameter on its own edge curve is
  // carried over through the root, which must therefore reach both.
  if (!old->GetParamOnCurve(curve, t)) {
    const KROEdgeCurve* own = old->GetEdgeCurve();
    if (!own || (own != root && root->GetOrientation(own) == 0)) return 0;
    KROCrvParam s;
    old->GetParam(s);
    root->TransferParam(own, s, curve, t, 1);
  }
  KROGeoFactory* f = root->GetFactory();
  const double tol = std::max(f->GetResolution(0), curve->GetTolerance());
  // The new point must coincide with the old one: with a resolution of 0.001 and a curve tolerance
  // of 0.01, a distance of 0.005 is accepted and 0.02 answers 0.
  if (curve->EvalPoint(t).DistanceTo(old->GetMathPoint()) > tol) return 0;
  // Giving the edge curve as its own parameter curve makes a point with no separately given member
  // parameters.
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(curve, t, curve);
  if (result) *result = p;
  return 1;
}
