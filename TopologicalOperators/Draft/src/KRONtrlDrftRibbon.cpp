// The neutral-line draft ribbon: seeding, rolling, the angle analysis, the
// support-edge types and the queries the draft reads.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KRORibInit.h"
#include "KROSupContact.h"
#include "KROTopOpErrors.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"

KRO_DEFINE_CLASS_POOL(KRONtrlDrftRib, 10)

namespace {

// Failed preconditions raise through this one helper. Throw does not come back, and the builtin
// after it tells the compiler so, which lets callers use a checked pointer straight after the
// call.
[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The margin of the angle analysis: 0.0087266463 read in degrees.
constexpr double kAngleMargin = 0.0087266463;
// Samples of the face inclination along a step.
constexpr int kInclinationSamples = 10;
// Solution flags of a support: inside its cell, on its extrapolation,
// along its border, confused with it.
constexpr int kSolInside = 1;
// The flags are separate bits, so they are tested with & and can be combined: a value of 5 means
// inside and along the border at once.
constexpr int kSolOnComplement = 2;
constexpr int kSolAlong = 4;

// Maps direction -1 to slot 0 and 1 to slot 1 of _completionRib, and raises on anything else.
// Several methods call it and drop the result, just to check their direction argument.
int Slot(int direction) {
  if (direction != 1 && direction != -1) RaiseBadTopology();
  return direction == 1 ? 1 : 0;
}

KRONtrlDrftRibNuplet* AsEntry(KROTopRibNuplet* nuplet) { return dynamic_cast<KRONtrlDrftRibNuplet*>(nuplet); }

// The edge type of a step: the entry nuplet's, computed once.
int EdgeTypeOf(KROTopRibNuplet* nuplet) {
  KRONtrlDrftRibNuplet* entry = AsEntry(nuplet);
  // Only entry nuplets carry an edge type, so a step of another kind raises here instead of giving
  // a default.
  if (!entry) RaiseBadTopology();
  return entry->GetEdgeType();
}

// Solution lists (new[]) with their nuplets, deleted unless released.
struct Solutions {
  KROListPtrKROTopRibNuplet* lists = nullptr;
  int32_t count = 0;
  Solutions() = default;
  Solutions(const Solutions&) = delete;
  Solutions& operator=(const Solutions&) = delete;
  // The array counts from 0 but each list in it counts from 1. Steps must leave their list, by
  // RemoveAll, before this runs if something else has taken them over.
  ~Solutions() {
    if (!lists) return;
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
    delete[] lists;
  }
  // Setting lists to null is what turns the destructor into a no-op. From here on the caller owns
  // both the array and the nuplets in it.
  KROListPtrKROTopRibNuplet* Release() {
    KROListPtrKROTopRibNuplet* out = lists;
    lists = nullptr;
    return out;
  }
};

}  // namespace

KRONtrlDrftRib::KRONtrlDrftRib() : KRORlmRib(nullptr, 1) {}

// The ribbon owns its two completion ribbons. A slot that was never filled is null, and deleting
// null does nothing.
KRONtrlDrftRib::~KRONtrlDrftRib() {
  delete _completionRib[0];
  delete _completionRib[1];
}

// Gives null when there is no macro tool or it is of another kind. Callers rely on that: some
// raise, others fall back to support 1 as the initial one or to the base class behaviour.
KRONtrlDrftRibMacroTool* KRONtrlDrftRib::GetDraftMacroTool() const {
  return dynamic_cast<KRONtrlDrftRibMacroTool*>(static_cast<KROTopRibObject*>(GetMacroTool()));
}

KRONtrlDrftRib* KRONtrlDrftRib::GetCompletionRib(int direction, bool create) {
  // A reference to the slot, not a copy of the pointer, so that a ribbon made below is stored in
  // the member. With create false the result can be null.
  KRONtrlDrftRib*& ribbon = _completionRib[Slot(direction)];
  if (!ribbon && create) {
    ribbon = new KRONtrlDrftRib;
    ribbon->SetCompletion(true);
    ribbon->SetMacroTool(GetMacroTool());
  }
  return ribbon;
}

void KRONtrlDrftRib::DeleteCompletionRib(int direction) {
  KRONtrlDrftRib*& ribbon = _completionRib[Slot(direction)];
  delete ribbon;
  // The slot must be cleared, or GetCompletionRib would hand out the deleted ribbon and the
  // destructor would delete it again.
  ribbon = nullptr;
}

// ------------------------------------------------------------ seeding

void KRONtrlDrftRib::FindInitialNuplets(std::vector<KRORibMultiInitManager*>& managers) {
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro || macro->GetFacesToDraft().empty() || macro->GetNeutralFaces().empty()) RaiseBadTopology();
  // Every face to draft against every neutral face, with the support
  // orientations of the macro tool.
  const KRORawCollint& own = macro->GetSupportOrientation();
  // One orientation for each of the two supports; an entry that is absent or 0 becomes 1. With a
  // single stored value of -1 the result is -1 and 1.
  std::vector<int> orientations;
  for (int k = 1; k <= 2; ++k) orientations.push_back(k <= own.Size() && own[k] != 0 ? own[k] : 1);
  std::vector<std::vector<void*>> alternatives(2);
  std::vector<std::vector<int>> alternativeOrientations(2);
  for (KROFace* face : macro->GetFacesToDraft()) {
    alternatives[0].push_back(face);
    alternativeOrientations[0].push_back(orientations[0]);
  }
  for (KROFace* face : macro->GetNeutralFaces()) {
    alternatives[1].push_back(face);
    alternativeOrientations[1].push_back(orientations[1]);
  }
  const std::vector<void*> data(2, nullptr);
  // The solutions found so far go with a failure.
  Solutions found;
  // The two index arrays run parallel to the solution lists: entry j holds the first and last live
  // step of list j. They stay in smart pointers until the manager takes them, so a throw in
  // between frees them.
  auto firsts = std::make_unique<KRORawCollint>();
  auto lasts = std::make_unique<KRORawCollint>();
  FindInitialNuplet(data, alternatives, orientations, alternativeOrientations, found.count, found.lists, *firsts,
                    *lasts, ArgCells, 0);
  int32_t chosen = 0;
  for (int32_t j = 1; j <= found.count; ++j) {
    KROListPtrKROTopRibNuplet& list = found.lists[j - 1];
    if (list.Size() == 0) continue;
    int32_t from = (*firsts)[j], to = (*lasts)[j];
    // The cone analysis may change the range, so it works on copies that are written back. It is
    // run on each non-empty solution and not only on the chosen one, because the manager receives
    // all the ranges.
    UpdateConesOnInitialList(list, from, to, 1);
    (*firsts)[j] = from;
    (*lasts)[j] = to;
    if (!chosen && from >= 1 && to >= 1 && from <= list.Size() && to <= list.Size()) {
      // The first solution whose range is still valid becomes the ribbon's content. Its list is
      // then emptied, since otherwise the ribbon and the solution array would both hold the same
      // steps and they would be deleted twice.
      SetList(list, from, to, 1);
      list.RemoveAll();
      chosen = j;
    }
  }
  if (!chosen) RaiseBadTopology();
  SetLastSolNuplet(found.lists, found.count, false);
  ExtendRibbonOverConfusedNuplets(this);
  const int32_t count = found.count;
  // Ownership of the arrays and lists passes to the manager here. The chosen solution goes over as
  // a zero-based index, so solution 1 is passed as 0.
  managers.push_back(new KRORibMultiInitManager(this, nullptr, count, chosen - 1, firsts.release(), lasts.release(),
                                                found.Release()));
}

int32_t KRONtrlDrftRib::InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion,
                                 KROListPtrKROTopRibNuplet& list, int32_t first, int32_t last,
                                 KROTopRibNupletConnexion* farConnexion) {
  // Steps moved within the ribbon's own list were analysed when they came.
  const bool analyse = direction != 2 && !_completion && &list != &GetNupletList();
  if (analyse) {
    // The steps may be given backwards, with first above last, so the range for the analysis is
    // put in rising order. The base insertion below still gets first and last as they came,
    // because their order tells how the steps are to be read.
    int32_t from = std::min(first, last), to = std::max(first, last);
    UpdateConesOnList(1, list, first, last, from, to);
  }
  const int32_t at = KRORlmRib::InsertAt(index, direction, connexion, list, first, last, farConnexion);
  // This has to follow the insertion, because it looks for confused steps around the live range of
  // the ribbon itself.
  if (analyse) ExtendRibbonOverConfusedNuplets(this);
  return at;
}

unsigned char KRONtrlDrftRib::IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index,
                                            const KROSupContact& contact, KROCell* candidate, int flag,
                                            int& orientation) {
  // An orientation of 0 tells the caller that none was determined; several accepting paths below
  // leave it so.
  orientation = 0;
  KROCell* current = contact.GetBaseCell();
  if (!current || !candidate) return 0;
  if (current->GetDimension() != candidate->GetDimension()) return 0;
  if (current->GetDimension() == 1) RaiseBadTopology();
  if (current->GetDimension() != 2) RaiseBadTopology();
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro) return KRORlmRib::IsNextRolling(direction, nuplet, index, contact, candidate, flag, orientation);
  auto* from = static_cast<KROFace*>(current);
  auto* to = static_cast<KROFace*>(candidate);
  KROCell* link = contact.GetLinkCell();
  const int linkDimension = link ? link->GetDimension() : -1;
  // On the neutral side rolling stays within the neutral faces. How the orientation is found
  // depends on the link: across a vertex there is no common edge to compare along, so it is worked
  // out through the shell, while across an edge the two faces are compared directly.
  if (index == macro->GetNeutralIndex()) {
    if (!macro->IsNeutralFace(to)) return 0;
    if (linkDimension == 0) {
      KRODomain* domain = macro->GetSupportDomain(index);
      int16_t own = 0, sense = 0;
      // The current face may belong to the copy of the support domain instead of the domain
      // itself. Its sense must be read from the one that owns it, because that sense is the
      // reference for the next face.
      if (domain && !domain->Owns(from, &own)) domain = macro->GetSupportImage(domain);
      if (domain) domain->Owns(from, &own);
      const int16_t reference = own == -1 ? -1 : 1;
      orientation = GetGoodOrientation(to, macro->GetSupportBody(index), domain, reference, sense);
    } else if (linkDimension == 1) {
      orientation = KROTopTools::GetGoodOrientation(from, to, static_cast<KROEdge*>(link));
    }
    return 1;
  }
  // On the side to draft a neutral face is refused, which keeps the two supports from rolling onto
  // the same faces. Across a vertex, only the continuity of the normals decides and the
  // orientation stays 0.
  if (macro->IsNeutralFace(to)) return 0;
  if (linkDimension == 0) return KROTopTools::CheckNormalContinuity(from, to, static_cast<KROVertex*>(link)) == 2;
  if (linkDimension != 1) RaiseBadTopology();
  auto* edge = static_cast<KROEdge*>(link);
  KROCrvParam at;
  KROTopSharpness sharpness;
  KROVertex* vertex = contact.GetEndVertex();
  // The sharpness is measured at the contact's end vertex when that vertex has a parameter on the
  // edge, since an edge can change character along its length. Without such a point the edge is
  // judged as a whole.
  const bool located = vertex && vertex->GetParamOnEdgeCurve(edge, at);
  const int found =
      located ? KROEvalSharpness(edge, from, to, at, sharpness) : KROEvalGlobalSharpness(edge, from, to, sharpness);
  if (!found || sharpness.sharpness != 2) return 0;
  orientation = sharpness.convexity >= 0 ? 1 : -1;
  return 1;
}

// ------------------------------------------------------------ angle

int KRONtrlDrftRib::GetAngleAnalysis() {
  // The value -2 means not computed yet. Later calls return the stored result, even if the steps
  // or the angle have changed since.
  if (_angleAnalysis != -2) return _angleAnalysis;
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro) RaiseBadTopology();
  // The constant times 180/pi is 0.5, so the margin is half a degree, in the same unit as the
  // inclinations and the angle.
  const double margin = kAngleMargin * KRORadianToDegree;
  const double angle = macro->GetAngle();
  const int32_t start = GetStartOfRib(), end = GetEndOfRib();
  // The bounds start reversed, at the far ends of the possible -90 to 90 range, so that the first
  // sample replaces both.
  double low = 90.0, high = -90.0;
  auto gather = [&](KROTopRibNuplet* nuplet) {
    KRONtrlDrftRibNuplet* entry = AsEntry(nuplet);
    if (!entry) return;
    double a = 0.0, b = 0.0;
    entry->GetFaceInclinations(kInclinationSamples, a, b);
    low = std::min(low, a);
    high = std::max(high, b);
  };
  const int initial = macro->GetInitialIndex();
  int32_t first = 0, last = 0;
  // A gap is a stretch off the face with steps on the face both before and after it. The pending
  // flag remembers that the face was left, and it becomes a gap only on return: on, off, on has
  // one, on, off, off has none.
  bool gap = false, pending = false;
  for (int32_t k = start; k >= 1 && k <= end; ++k) {
    KROTopRibNuplet* nuplet = GetNuplet(k);
    if (nuplet->GetSolTypeOnSupport(initial) & (kSolInside | kSolAlong)) {
      if (first && pending) gap = true;
      pending = false;
      if (!first) first = k;
      last = k;
      gather(nuplet);
    } else if (first) {
      pending = true;
    }
  }
  // With no step on the face, or with a gap, the choice of steps above is not used. The bounds are
  // reset and gathered again over an unbroken range: first to last when there is a gap, the whole
  // live range when nothing was found.
  if (!first || gap) {
    low = 90.0;
    high = -90.0;
    const int32_t a = first ? first : start, b = first ? last : end;
    for (int32_t k = a; k >= 1 && k <= b; ++k) gather(GetNuplet(k));
  }
  // An angle well inside the inclinations would make the draft add matter in one place and remove
  // it in another. For inclinations from 2 to 8, an angle of 5 throws as it lies between 2.5 and
  // 7.5; 2.3 passes and gives 1, and 1 gives -1.
  if (low + margin < angle && angle < high - margin)
    (new KROTopOpInError("TopOpInDraftAddRemove_ERR_6150", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  _angleAnalysis = angle < low ? -1 : 1;
  return _angleAnalysis;
}

void KRONtrlDrftRib::InvertAngleAndDirectionIfNecessary() {
  if (GetAngleAnalysis() != -1) return;
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  // Direction and angle change sign together, and the edge types must follow because they are
  // defined by the side the pull points to. Call this once: the stored analysis stays at -1 here,
  // so a second call would turn everything back.
  macro->SetDirection(macro->GetDirection() * -1.0);
  macro->SetAngle(-macro->GetAngle());
  InvertSupportEdgesTypes();
}

// ------------------------------------------------------------ edge types

int KRONtrlDrftRib::ComputeSupportEdgesType(int32_t first, int32_t last, int mode) {
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  const int initial = macro ? macro->GetInitialIndex() : 1;
  // The value 3 means that no step has been counted yet, and it is returned if the mode filters
  // out all of them. Mode 1 leaves out steps on the complement, mode 2 keeps only those, and other
  // modes take both.
  int result = 3;
  for (int32_t k = first; k >= 1 && k <= last && k <= GetNbNuplets(); ++k) {
    KROTopRibNuplet* nuplet = GetNuplet(k);
    const bool onComplement = (nuplet->GetSolTypeOnSupport(initial) & kSolOnComplement) != 0;
    if ((mode == 1 && onComplement) || (mode == 2 && !onComplement)) continue;
    const int type = EdgeTypeOf(nuplet);
    if (result == 3) {
      // Type 2 wins over the others, and once reached it stays: 0, 0, 2, 1 gives 2. A 0 next to a
      // 1 is a contradiction and raises if no 2 came before it.
      result = type;
    } else if (type != result && result != 2) {
      if (type == 2)
        result = 2;
      else
        RaiseBadTopology();
    }
  }
  return result;
}

void KRONtrlDrftRib::InvertSupportEdgesTypes() {
  // Types 0 and 1 swap, while 2 and 3 have no opposite and stay. The ribbon and its steps are
  // inverted together so that they keep agreeing, including steps outside the live range.
  if (_supportEdgesType == 0 || _supportEdgesType == 1) _supportEdgesType = 1 - _supportEdgesType;
  for (int32_t k = 1; k <= GetNbNuplets(); ++k)
    if (KRONtrlDrftRibNuplet* entry = AsEntry(GetNuplet(k))) entry->InvertEdgeType();
}

// ------------------------------------------------------------ queries

void KRONtrlDrftRib::GetEdgesFromOut(KROListPtrKROCell& edges) const {
  for (int32_t k = 1; k <= GetNbNuplets(); ++k) {
    KRONtrlDrftRibNuplet* entry = AsEntry(GetNuplet(k));
    if (!entry || !entry->IsNupletFromOut()) continue;
    for (int32_t i = 1; i <= entry->GetDimension(); ++i) {
      KROCell* track = entry->GetTrack(i);
      if (track && track->GetDimension() == 1 && edges.Locate(track) == 0) edges.Append(track);
    }
  }
}

bool KRONtrlDrftRib::IsIncludedIn(const KRONtrlDrftRib& other) const {
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro || macro->GetNeutralFaces().empty() || macro->GetFacesToDraft().empty()) RaiseBadTopology();
  // Inclusion is only answered for a single face to draft. Each neutral face of this ribbon must
  // then stand opposite that face in at least one step of the other ribbon, live or not.
  if (macro->GetFacesToDraft().size() > 1) return false;
  KROFace* face = macro->GetFacesToDraft()[0];
  KRONtrlDrftRibMacroTool* theirs = other.GetDraftMacroTool();
  const int initial = theirs ? theirs->GetInitialIndex() : 1;
  const int neutral = theirs ? theirs->GetNeutralIndex() : 2;
  // A face, or its copy in the other ribbon's creation body.
  auto same = [theirs](KROCell* cell, KROFace* f) {
    return cell == f || (theirs && cell == theirs->GetSupportImage(f));
  };
  for (KROFace* n : macro->GetNeutralFaces()) {
    bool found = false;
    for (int32_t k = 1; k <= other.GetNbNuplets() && !found; ++k) {
      KROTopRibNuplet* step = other.GetNuplet(k);
      found = same(step->GetSupp(initial)->GetSuppCell(), face) && same(step->GetSupp(neutral)->GetSuppCell(), n);
    }
    if (!found) return false;
  }
  return true;
}

void KRONtrlDrftRib::GetRangeOffComplement(int32_t first, int32_t last, int32_t& from, int32_t& to,
                                           int32_t support) const {
  auto onReal = [&](int32_t k) {
    KROTopRibNuplet* nuplet = GetNuplet(k);
    const int32_t n = nuplet->GetDimension();
    for (int32_t i = 1; i <= n; ++i) {
      // A support number from 1 to the dimension limits the test to that support; any other value,
      // such as 0, tests them all.
      if (support >= 1 && support <= n && i != support) continue;
      if (nuplet->GetSolTypeOnSupport(i) & kSolOnComplement) return false;
    }
    return true;
  };
  // Only the two ends are trimmed. In steps 3 to 8 with 3, 5 and 8 on the complement, the result
  // is 4 to 7 and step 5 stays inside. If no step qualifies, first and last come back unchanged.
  from = first;
  for (int32_t k = first; k <= last; ++k)
    if (onReal(k)) {
      from = k;
      break;
    }
  to = last;
  for (int32_t k = last; k >= first; --k)
    if (onReal(k)) {
      to = k;
      break;
    }
}

void KRONtrlDrftRib::GetRangeParameters(int32_t groupFirst, int32_t groupLast, int32_t from, int32_t to,
                                        int orientation, double start, double end, const std::vector<double>& params,
                                        double& low, double& high) {
  // There is one parameter between each two neighbouring steps of the group, so one fewer than
  // steps. For a group 3 to 6 and a range 4 to 5, both orientations read the first and the third
  // parameter.
  if (static_cast<int32_t>(params.size()) != groupLast - groupFirst) RaiseBadTopology();
  // 1-based as the parameters between steps are counted.
  auto at = [&](int32_t i) { return params[static_cast<size_t>(i - 1)]; };
  // Against the orientation the parameters run from the last step to the first, so the range's
  // upper step sets the low bound. For group 3 to 6 and range 5 to 6 this gives start and the
  // second parameter; the forward case gives the second parameter and end.
  if (orientation == -1) {
    low = to < groupLast ? at(groupLast - to) : start;
    high = from > groupFirst ? at(groupLast - from + 1) : end;
  } else {
    low = from > groupFirst ? at(from - groupFirst) : start;
    high = to < groupLast ? at(to - groupFirst + 1) : end;
  }
}

// ------------------------------------------------------------ utilities

void ExtendRibbonOverConfusedNuplets(KROTopRib* ribbon) {
  if (!ribbon) RaiseBadTopology();
  // Both ends are read once, before either moves. Each walk goes to the end of the list: a step
  // that fails the test is passed over, and a confused one further out still moves the bound.
  const int32_t start = ribbon->GetStartOfRib(), end = ribbon->GetEndOfRib();
  if (start < 1 || end < 1) return;
  for (int32_t k = start - 1; k >= 1; --k) {
    KROTopRibNuplet* nuplet = ribbon->GetNuplet(k);
    if (!nuplet->IsInOrTotallyConfused(0, nullptr)) continue;
    nuplet->UpdateConfusionSolTypes(1);
    ribbon->SetStartOfRib(k);
  }
  for (int32_t k = end + 1; k <= ribbon->GetNbNuplets(); ++k) {
    KROTopRibNuplet* nuplet = ribbon->GetNuplet(k);
    if (!nuplet->IsInOrTotallyConfused(0, nullptr)) continue;
    nuplet->UpdateConfusionSolTypes(1);
    ribbon->SetEndOfRib(k, 1);
  }
}

namespace {

// The location of a step for the export: its cone location for a
// neutral-line ribbon (type 0), 1 for the others (types 1 and 2).
int16_t ExportLocation(KROTopRibNuplet* nuplet, int draftType) {
  // For types 1 and 2 each step counts as inside, so the export range can reach both ends of the
  // list. A result of 0, for a nuplet of neither kind, stops the walk.
  if (draftType == 1 || draftType == 2) return 1;
  if (draftType != 0) RaiseBadTopology();
  if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(nuplet)) return in->GetTrackVsConeLocation();
  if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(nuplet)) return out->GetTrackVsConeLocation();
  return 0;
}

}  // namespace

void ExtendLiveRangeForExport(KROTopRib* ribbon, int draftType, bool restore) {
  if (!ribbon) RaiseBadTopology();
  if (draftType < 0 || draftType > 2) RaiseBadTopology();
  if (ribbon->GetStartOfRib() < 1 || ribbon->GetEndOfRib() < 1) return;
  // The old ends are kept as steps, not as indices, because removing self-intersecting steps can
  // shift the numbering.
  KROTopRibNuplet* oldStart = ribbon->GetNuplet(ribbon->GetStartOfRib());
  KROTopRibNuplet* oldEnd = ribbon->GetNuplet(ribbon->GetEndOfRib());
  // The farthest steps inside the cone on either side of the live range.
  int32_t before = 0, after = 0;
  auto bounds = [&] {
    const int32_t n = ribbon->GetNbNuplets();
    before = ribbon->GetStartOfRib();
    while (before > 1 && ExportLocation(ribbon->GetNuplet(before - 1), draftType) == 1) --before;
    after = ribbon->GetEndOfRib();
    while (after < n && ExportLocation(ribbon->GetNuplet(after + 1), draftType) == 1) ++after;
  };
  bounds();
  if (!ribbon->IsClosed() && before < ribbon->GetStartOfRib() && after > ribbon->GetEndOfRib()) {
    const int directions[2] = {-1, 1};
    // Each pair runs outwards from the step next to the live range to the farthest one. For a live
    // range 4 to 6 that can grow to 2 and 9, the pairs are 3, 2 and 7, 9. If steps were removed,
    // the bounds no longer hold and are taken again.
    int32_t ranges[4] = {ribbon->GetStartOfRib() - 1, before, ribbon->GetEndOfRib() + 1, after};
    if (ribbon->RemoveSelfIntersecting(2, directions, ranges, false)) bounds();
  }
  if (ribbon->IsClosed()) return;
  bool closed = false;
  // The range grows one step at a time, first at the end and then at the start, so that it stops
  // at the very step that closes the ribbon.
  while (!closed && ribbon->GetEndOfRib() < after) {
    ribbon->SetEndOfRib(ribbon->GetEndOfRib() + 1, 1);
    closed = ribbon->CheckIfClosed(1, true) != 0;
  }
  while (!closed && ribbon->GetStartOfRib() > before) {
    ribbon->SetStartOfRib(ribbon->GetStartOfRib() - 1);
    closed = ribbon->CheckIfClosed(1, true) != 0;
  }
  // A range that closed the ribbon is kept even when restore is set, so with restore this acts as
  // a trial for closure. An old end that is no longer in the list is not put back.
  if (closed || !restore) return;
  // Put back where they were, wherever the steps now stand.
  const int32_t start = ribbon->GetNupletIndex(oldStart), end = ribbon->GetNupletIndex(oldEnd);
  if (start >= 1) ribbon->SetStartOfRib(start);
  if (end >= 1) ribbon->SetEndOfRib(end, 1);
}

void KRONtrlDrftRib::Propagate(std::vector<KRORibMultiInitManager*>&) {
  // Both directions are marked before rolling begins, so the far end still counts as open while
  // the first one rolls. The edge type needs the finished steps and therefore comes after both; a
  // mixed or empty result is not stored.
  SetDirection(1);
  SetDirection(-1);
  ContinueRibbon(1, 0);
  UnsetDirection(1);
  ContinueRibbon(-1, 0);
  UnsetDirection(-1);
  const int type = ComputeSupportEdgesType(1, GetNbNuplets(), 1);
  if (type == 0 || type == 1) SetSupportEdgesType(type);
  ExtendLiveRangeForExport(this, 0, false);
}

int32_t KRONtrlDrftRib::GetNewNuplets(int direction, int mode) {
  Slot(direction);
  const int32_t start = GetStartOfRib(), end = GetEndOfRib();
  if (start > 0 && end > 0) {
    if (const int32_t made = KRORlmRib::GetNewNuplets(direction, mode)) {
      // New steps from ordinary rolling move the end that the completion ribbon was started from,
      // so it is dropped and built afresh when next needed.
      DeleteCompletionRib(direction);
      return made;
    }
  }
  KRONtrlDrftRib* completion = GetCompletionRib(direction, false);
  if (GetNbNuplets() == 0 && (!completion || completion->GetNbNuplets() == 0)) return 0;
  const int32_t count = GetNbNuplets();
  if (start >= 1 && end >= 1 && start <= count && end <= count) {
    // Nothing beyond the first step behind the cone at that end.
    const int32_t from = direction == 1 ? end : start;
    for (int32_t k = from + direction; k >= 1 && k <= count; k += direction)
      if (ExportLocation(GetNuplet(k), 0) == -1) {
        RemoveFrom(k - direction, direction, false);
        break;
      }
    ExtendLiveRange(direction);
    // Closure through the export range is tried only when the opposite end has nothing left to
    // propagate. A ribbon that closes needs no completion, hence the return of 0 below.
    if (!HasToPropag(-direction)) ExtendLiveRangeForExport(this, 0, true);
    if (CheckIfClosed(1, true)) return 0;
  }
  return ContinueOnCompletionRib(direction, mode);
}

void KRONtrlDrftRib::ExtendLiveRange(int kind) {
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  const int initial = macro ? macro->GetInitialIndex() : 1;
  auto onComplement = [&](int32_t k) { return (GetNuplet(k)->GetSolTypeOnSupport(initial) & kSolOnComplement) != 0; };
  if ((kind == -1 || kind == 2) && GetStartOfRib() > 1) {
    // Each candidate is set as the start just long enough to test for closure, then the old start
    // is put back. The walk ends before a step that would close the ribbon, and the farthest step
    // off the complement wins, even if steps on the complement lie between.
    const int32_t start = GetStartOfRib();
    int32_t group = start;
    SameGeometry(start, group, -1);
    int32_t best = start;
    for (int32_t k = start - 1; k >= group && k >= 1; --k) {
      SetStartOfRib(k);
      const bool closes = CheckIfClosed(1, false) != 0;
      SetStartOfRib(start);
      if (closes) break;
      if (!onComplement(k)) best = k;
    }
    SetStartOfRib(best);
  }
  if ((kind == 1 || kind == 2) && GetEndOfRib() >= 1 && GetEndOfRib() < GetNbNuplets()) {
    const int32_t end = GetEndOfRib();
    int32_t group = end;
    SameGeometry(end, group, 1);
    // The same walk towards the end: with the end at 5, a group up to 8 and only 7 off the
    // complement, the new end is 7.
    int32_t best = end;
    for (int32_t k = end + 1; k <= group && k <= GetNbNuplets(); ++k) {
      SetEndOfRib(k, 1);
      const bool closes = CheckIfClosed(1, false) != 0;
      SetEndOfRib(end, 1);
      if (closes) break;
      if (!onComplement(k)) best = k;
    }
    SetEndOfRib(best, 1);
  }
}

int32_t KRONtrlDrftRib::ContinueOnCompletionRib(int direction, int mode) {
  Slot(direction);
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro) RaiseBadTopology();
  const int initial = macro->GetInitialIndex();
  int32_t last = 0;
  KROTopRibNuplet* end = GetEndNuplet(direction, &last);
  // An end step whose initial support already lies on a complement face has been continued once,
  // so there is nothing more to do.
  if (end && end->GetSupp(initial)->GetComplFace()) return 0;
  KRONtrlDrftRib* completion = GetCompletionRib(direction, true);
  if (completion->GetStartOfRib() < 1 || completion->GetEndOfRib() < 1 || completion->GetNbNuplets() == 0)
    return ConvertToOutNuplet(direction, this, last, completion) ? 1 : 0;
  unsigned char complete = 0;
  KROVertex* vertex = nullptr;
  // This must be asked before new steps are made, because they change the end it looks at. It
  // decides whether a failed attempt is worth a second one with the extrapolation search direction
  // switched.
  const bool due = completion->HasToBeCompleted(direction, complete, vertex);
  int32_t made = completion->GetNewNuplets(direction, mode);
  if (!made && due && completion->UnsetCompletionOfLastNuplets(direction)) {
    macro->SwitchExtrapolSearchDirection();
    made = completion->GetNewNuplets(direction, mode);
  }
  if (made) {
    // The new steps stay on the completion ribbon only if none of its live steps is on the
    // complement, along the border or confused on the initial support. In the other cases, and
    // when nothing was made, its steps are moved to this ribbon.
    bool real = true;
    for (int32_t k = completion->GetStartOfRib(); real && k >= 1 && k <= completion->GetEndOfRib(); ++k)
      real = (completion->GetNuplet(k)->GetSolTypeOnSupport(initial) & (kSolOnComplement | kSolAlong | 8)) == 0;
    if (real) return made;
  }
  return TransferCompletionNuplets(direction);
}

int32_t KRONtrlDrftRib::TransferCompletionNuplets(int direction) {
  Slot(direction);
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  KRONtrlDrftRib* completion = GetCompletionRib(direction, false);
  if (!macro || !completion) RaiseBadTopology();
  auto* theirs = dynamic_cast<KRORlmMacroTool*>(static_cast<KROTopRibObject*>(completion->GetMacroTool()));
  const int a = theirs ? theirs->GetSkinToRlm() : macro->GetSkinToRlm();
  // The supports are numbered 1 and 2, so 3 minus one of them gives the other.
  const int g = 3 - a;
  int32_t lastLive = 0;
  KROTopRibNuplet* end = GetEndNuplet(direction, &lastLive);
  const int inherited = end && AsEntry(end) ? AsEntry(end)->GetStoredEdgeType() : 3;
  // The completion ribbon's steps from its live end onwards.
  const int32_t count = completion->GetNbNuplets();
  // The sources run from the completion ribbon's near end to the end of its list, beyond its live
  // range. With direction 1 and a live range 2 to 4 of 6 steps, they are steps 2 to 6 and the live
  // span is 3.
  const int32_t from = direction == 1 ? completion->GetStartOfRib() : completion->GetEndOfRib();
  std::vector<KROTopRibNuplet*> sources;
  for (int32_t k = from; k >= 1 && k <= count; k += direction) sources.push_back(completion->GetNuplet(k));
  // Where the completion ribbon's live range ends among them.
  const int32_t liveSpan =
      direction == 1 ? completion->GetEndOfRib() - from + 1 : from - completion->GetStartOfRib() + 1;
  // The range moves only over steps of several solutions on different
  // faces to draft.
  bool adjust = false;
  {
    // One face is noted for each group of steps with the same geometry. If they are all the same
    // face, the live range stays put and the method returns 0.
    std::vector<KROCell*> heads;
    for (int32_t k = 1; k <= count;) {
      int32_t last = k;
      completion->SameGeometry(k, last, 1);
      heads.push_back(completion->GetNuplet(k)->GetSupp(macro->GetInitialIndex())->GetSuppCell());
      k = last + 1;
    }
    for (size_t i = 1; i < heads.size() && !adjust; ++i) adjust = heads[i] != heads[0];
  }
  KROListPtrKROTopRibNuplet made;
  // Both are positions among the sources counted from 1, and 0 means not found.
  int32_t crossing = 0, stretchEnd = 0;
  // Owns the steps made until they are inserted.
  struct Made {
    KROListPtrKROTopRibNuplet& list;
    ~Made() {
      for (int32_t k = 1; k <= list.Size(); ++k) delete list[k];
    }
  } owner{made};
  for (size_t j = 0; j < sources.size(); ++j) {
    KROTopRibNuplet* source = sources[j];
    const int32_t n = source->GetDimension();
    std::vector<std::unique_ptr<KROTopRibSupport>> copies;
    std::vector<KROTopRibSupport*> supports;
    int invert = 0;
    for (int32_t i = 1; i <= n; ++i) {
      copies.emplace_back(new KROTopRibSupport(*source->GetSupp(i)));
      if (copies.back()->GetComplFace()) {
        copies.back()->SwitchBackToInitial();
        // The supports that leave their complement are summed up as a mask: 1 for the first, 2 for
        // the second, 3 for both. It later tells which surface orientations of the copied geometry
        // to invert.
        invert += i;
      } else {
        copies.back()->SwitchOrientation();
      }
      supports.push_back(copies.back().get());
    }
    KROTopRibTool* tool = macro->GetTool(supports.data(), n);
    KROTopRibNuplet* step = tool->CreateNuplet(supports.data(), n);
    // The step joins the list at once, so that it is deleted with the others if a later check
    // raises.
    made.Append(step);
    step->SetTool(tool);
    auto* entry = AsEntry(step);
    if (!entry) RaiseBadTopology();
    entry->SetType(1);
    const int s = source->GetSolTypeOnSupport(g);
    // The tests are in order of priority. Along the border the step takes the type of this
    // ribbon's end step, and 3 leaves the type to be computed on demand by GetEdgeType.
    const int type = (s & kSolOnComplement) ? 2 : (s & kSolAlong) ? inherited : (s & kSolInside) ? 2 : 3;
    entry->TakeOverFromCompletion(source, type, invert);
    if (s & kSolOnComplement) {
      entry->SetFromOut(true);
    } else {
      if (KROComplFace* complement = source->GetSupp(g)->GetComplFace())
        entry->SwitchCuttingOnSupport(g, complement);
      if (KROComplFace* complement = source->GetSupp(a)->GetComplFace())
        if (!(source->GetSolTypeOnSupport(a) & kSolOnComplement)) entry->SwitchCuttingOnSupport(a, complement);
    }
    // The crossing back onto the real face, and the end of the stretch
    // that runs along it after the crossing.
    if (j + 1 < sources.size()) {
      KROTopRibNuplet* next = sources[j + 1];
      // The crossing is the step after the one whose link lies on the complement's border. If the
      // second source crosses, it is 3; if the fourth is then the last one along the face, the
      // stretch ends at 4.
      const bool nextAlong = (next->GetSolTypeOnSupport(g) & (kSolOnComplement | kSolAlong)) != 0;
      KROComplFace* complement = source->GetSupp(g)->GetComplFace();
      if (!crossing && nextAlong && complement && complement->IsCellOnLink(source->ReadLinkCell(direction, g), false))
        crossing = static_cast<int32_t>(j + 2);
      else if (crossing && !stretchEnd && !nextAlong)
        stretchEnd = static_cast<int32_t>(j + 1);
    }
  }
  // The sources let go of their tracks and end vertices.
  for (KROTopRibNuplet* source : sources) {
    for (int32_t i : {g, a}) {
      if (i < 1 || i > source->GetDimension()) continue;
      if (!source->GetSupp(i)->GetComplFace() || !(source->GetSolTypeOnSupport(i) & kSolInside)) continue;
      for (int side : {-1, 1}) {
        source->SetContactType(side, KROTopRibNuplet::ContactNotComputed, i);
        source->SetCutting(side, i, nullptr);
      }
    }
    for (int32_t i = 1; i <= source->GetDimension(); ++i) {
      // The new steps took over these outputs, so the sources must give them up before the
      // completion ribbon is deleted below.
      source->SwapTrack(i, nullptr);
      source->SwapEndVertex(nullptr, i, -1);
      source->SwapEndVertex(nullptr, i, 1);
    }
  }
  const int32_t inserted = made.Size();
  // The end of the stretch goes before the live span, and the result is kept between 1 and the
  // number of inserted steps.
  const int32_t target = std::max(int32_t{1}, std::min(inserted, stretchEnd ? stretchEnd : liveSpan));
  if (lastLive >= 1) {
    InsertAt(lastLive, direction, nullptr, made, 1, inserted);
  } else {
    SetList(made, 1, inserted, direction);
  }
  // The ribbon holds the steps now; emptying the list keeps the local owner from deleting them on
  // return.
  made.RemoveAll();
  DeleteCompletionRib(direction);
  if (!adjust || inserted == 0) return 0;
  // The live range walks over the inserted steps up to the target.
  if (direction == -1) {
    // Going backwards the new steps stand in front, so the start moves down to them: 5 inserted
    // and a target of 2 give step 4. After a crossing the start moves step by step and stops as
    // soon as the ribbon closes.
    const int32_t goal = inserted - target + 1;
    if (!crossing) {
      SetStartOfRib(goal);
    } else {
      while (GetStartOfRib() > goal) {
        SetStartOfRib(GetStartOfRib() - 1);
        if (CheckIfClosed(1, true)) break;
      }
    }
    return GetEndOfRib();
  }
  // Going forwards the count starts at the old live end: 6 with a target of 2 gives 8, capped by
  // the list. The value returned is a bound of the live range, not a number of steps.
  const int32_t goal = std::min(GetNbNuplets(), lastLive + target);
  while (GetEndOfRib() < goal) {
    SetEndOfRib(GetEndOfRib() + 1, 1);
    if (CheckIfClosed(1, true)) break;
  }
  return GetStartOfRib();
}
