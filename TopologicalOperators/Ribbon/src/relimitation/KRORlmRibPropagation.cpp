// The relimitation ribbon's propagation: a step of the framework preceded,
// when the end nuplet must be completed, by its completion (an entry nuplet
// switching to the next relimitation candidate face, an exit nuplet
// completed by its extrapolation edge ribbon); the support candidates it
// offers the framework; rewinding of ends; the handover of completion data
// when nuplets are joined or replaced.
#include <algorithm>
#include <memory>

#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROIntersectRib.h"
#include "KROMathVector.h"
#include "KRORelimCandidateFaces.h"
#include "KRORibErrors.h"
#include "KROComplFace.h"
#include "KROSewing.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROFilletSurface.h"
#include "KROIdentical.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// Advances either end d, -1 or 1, of a ribbon by one step and completes the end nuplet where
// needed. GetNewNuplets asks HasToBeCompleted, which can leave a candidate on an entry nuplet;
// Complete then uses it through ComputeAndComplete, or works with the edge ribbon an exit nuplet
// holds. Both paths end in cutting this ribbon and the edge ribbon against each other. Faces to go
// on to come from candidate sets of the macro tool, and each end remembers its set and border
// index between calls. The macro tool numbers the skin support 1 or 2, so the other support is 3
// minus that.
constexpr unsigned int kNoWire = 0x2001d;

// Gives null for a null nuplet as well as for one of another kind, so callers test only the
// result.
KRORlmNuplet* AsRlm(KROTopRibNuplet* n) { return dynamic_cast<KRORlmNuplet*>(n); }
KRORlmOutNuplet* AsOut(KROTopRibNuplet* n) { return dynamic_cast<KRORlmOutNuplet*>(n); }
bool IsEntry(KROTopRibNuplet* n) {
  KRORlmNuplet* r = AsRlm(n);
  return r && r->GetRlmType() == 1;
}
bool IsExit(KROTopRibNuplet* n) { return AsOut(n) != nullptr; }

// One surface, or two of one kind lying on each other (the support bodies
// are copies).
bool SameSurface(KROGeoFactory* f, KROSurface* a, KROSurface* b) {
  if (a == b) return true;
  if (!a || !b || a->GetTypeCode() != b->GetTypeCode()) return false;
  std::unique_ptr<KROIdentical> same(CreateIdentical(f, a, b, 1));
  same->Run();
  return same->IsIdentical() != 0;
}

}  // namespace

// ------------------------------------------------------------ small services

void KRORlmRib::MergeEndVertexWithLinkCell() {
  // The lower bound of 1 keeps an empty ribbon, whose live range is 0..0, from reading position 0.
  for (int32_t k = std::max<int32_t>(1, GetStartOfRib()); k <= GetEndOfRib(); ++k)
    if (KRORlmNuplet* n = AsRlm(GetNuplet(k))) n->MergeEndVertexWithLinkCell();
}

void KRORlmRib::GetCompl(KROSewingCompl& complement) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int skin = macro ? macro->GetSkinToRlm() : 0;
  if (skin != 1 && skin != 2) return;
  for (int32_t k = std::max<int32_t>(1, GetStartOfRib()); k <= GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = GetNuplet(k);
    if (!n) continue;
    // The support opposite the skin is tried first and the loop stops at the first complementary
    // face, so a nuplet contributes at most one.
    for (int s : {3 - skin, skin}) {
      KROTopRibSupport* support = n->GetSupp(s);
      KROComplFace* face = support ? support->GetComplFace() : nullptr;
      if (!face) continue;
      const int kind = macro->GetSideToKeep(s) * support->GetOrientation();
      // The sign is the side to keep times the support's orientation: side -1 on a support of
      // orientation -1 gives 1.
      complement.AddComplFace(*face, dynamic_cast<KROEdge*>(n->GetTrack(s)), static_cast<short>(kind));
      face->ExportComplementaryFace();
      break;
    }
  }
}

void KRORlmRib::PutEdgesInWire(KRODomain* wire) {
  if (!wire) KRO_RIB_RAISE(kNoWire);
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int skin = macro ? macro->GetSkinToRlm() : 0;
  if (skin != 1 && skin != 2) KRO_RIB_RAISE(KRORibBadIndex);
  const int other = 3 - skin;
  // Walks the whole list, not just the live range. A nuplet counts only if its relimitation type
  // equals its solution type, and vertex tracks are passed over.
  for (int32_t k = 1; k <= GetNbNuplets(); ++k) {
    KRORlmNuplet* n = AsRlm(GetNuplet(k));
    if (!n || n->GetRlmType() != n->GetSolType()) continue;
    KROCell* track = n->GetTrack(other);
    if (track && track->GetDimension() == 1) wire->AddCell(track, 1);
  }
}

unsigned char KRORlmRib::MakeAndAddNupletWithInits(int d, const int* kinds, const int* solTypes,
                                                   const int* orientations, KROCell* const* faces,
                                                   const int* contactTypes, KROVertex* const* endVertices,
                                                   KROCell* const* linkCells, KROCell* const* trackCells) {
  const unsigned char made = KROIntRib::MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces,
                                                                  contactTypes, endVertices, linkCells, trackCells);
  if (!made || !linkCells) return made;
  KRORlmOutNuplet* out = AsOut(GetNuplet(d == 1 ? GetStartOfRib() : GetEndOfRib()));
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 0;
  // Support numbers start at 1 and the link cells at 0. The range test also covers a skin number
  // of 0, for which other would be 3.
  if (out && other >= 1 && other <= 2 && linkCells[other - 1])
    out->SetExtrapolationContactCell(-d, linkCells[other - 1], false);
  return made;
}

// The flag passed in is not used: the base class receives false whatever the caller asked for.
void KRORlmRib::RecordCreatedEdges(KROPLXJournalList* journal, int32_t index, bool, KROListPtrKROCell* edges) {
  KROIntRib::RecordCreatedEdges(journal, index, false, edges);
}

// Returns the last position reached from k in direction d while the given support stays on the
// same cell. With cells A, A, B at 1..3, starting at 1 with d = 1 gives 2. A position off the list
// or holding null is returned unchanged.
int32_t KRORlmRib::SameSupportRun(int d, int32_t k, int32_t support, bool liveOnly) const {
  if (k < 1 || k > GetNbNuplets() || !GetNuplet(k)) return k;
  KROCell* cell = GetNuplet(k)->GetSupp(support)->GetSuppCell();
  const int32_t lo = liveOnly ? std::max<int32_t>(1, GetStartOfRib()) : 1;
  const int32_t hi = liveOnly ? GetEndOfRib() : GetNbNuplets();
  int32_t last = k;
  for (int32_t j = k + d; j >= lo && j <= hi; j += d) {
    KROTopRibNuplet* n = GetNuplet(j);
    if (!n || n->GetSupp(support)->GetSuppCell() != cell) break;
    last = j;
  }
  return last;
}

// ------------------------------------------------------------ rewinding

bool KRORlmRib::Rewind(int d) {
  int32_t limit = 0, k = 0;
  if (d == 1) {
    // The search back may reach the last exported nuplet but not pass it, so what is exported
    // stays in the ribbon. Without an export it may go as far as the opposite end.
    limit = std::max(LastExported(1), GetStartOfRib());
    k = GetEndOfRib();
  } else {
    limit = LastExported(-1) ? LastExported(-1) : GetEndOfRib();
    k = GetStartOfRib();
  }
  if (k <= 0) return false;
  KRORlmNuplet* n = AsRlm(GetNuplet(k));
  // Only a complete end nuplet is rewound; an incomplete one is left where it is.
  if (!n || !n->IsComplete(d)) return false;
  // Multiplying by d lets one comparison serve both ends. For d = 1 with end 6 and limit 3 the
  // tries are 5, 4, 3; for d = -1 with start 2 and limit 5 they are 3, 4, 5.
  for (k -= d; k >= 1 && k <= GetNbNuplets() && d * k >= d * limit; k -= d) {
    KROTopRibNuplet* m = GetNuplet(k);
    if (m && KROTopRib::GetSupportCandidates(d, 0, m) && HasCandidate(d, 0, m)) {
      // Moving the end is not enough to go on: the direction has to be set again and the invalid
      // marks of the former end cleared.
      SetEndOfRib(k, d);
      SetDirection(d);
      UnsetInvalidEnd(d, 0);
      return true;
    }
  }
  return false;
}

// Unlike Rewind, this tests a single position instead of searching for one. That position is k0,
// or the last exported nuplet if k0 lies further inside the exported part: with d = 1, nuplets
// exported up to 5 and k0 = 3, nuplet 5 is tried. A k0 outside the live range raises.
bool KRORlmRib::RewindFrom(int d, int32_t k0) {
  if (k0 < GetStartOfRib() || k0 > GetEndOfRib() || k0 < 1) KRO_RIB_RAISE(KRORibBadTopology);
  int32_t k = 0, limit = 0;
  if (d == 1) {
    k = std::max({LastExported(1), GetStartOfRib(), k0});
    limit = GetEndOfRib();
  } else {
    k = LastExported(-1) ? LastExported(-1) : GetEndOfRib();
    if (k0 <= k) k = k0;
    limit = GetStartOfRib();
  }
  if (d * k > d * limit) return false;
  KROTopRibNuplet* n = GetNuplet(k);
  KROTopRibNupletCand* cand = n ? KROTopRib::GetSupportCandidates(d, 0, n) : nullptr;
  if (!cand || !HasCandidate(d, 0, n)) return false;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  KRORlmNuplet* r = AsRlm(n);
  KROFace* rlmFace = r && macro && macro->GetSkinToRlm() ? r->GetRlmFace() : nullptr;
  if (rlmFace && other >= 1 && other <= n->GetDimension()) {
    // A candidate on the very surface of the nuplet's relimiting face makes the whole rewind fail,
    // before anything in the ribbon has changed.
    for (int p = 1; p <= cand->GetNbSupportCandidates(other); ++p) {
      KROTopRibSupport* s = nullptr;
      if (!cand->GetSupportCandidate(p, other, s) || !s) continue;
      KROCell* c = s->GetSuppCell();
      if (c && c->GetDimension() == 2 && static_cast<KROFace*>(c)->GetSurface() == rlmFace->GetSurface())
        return false;
    }
  }
  SetEndOfRib(k, d);
  SetDirection(d);
  UnsetInvalidEnd(d, 0);
  return true;
}

// Returns the end to propagate first, or 0 for no preference. Ends that need no propagation or are
// invalid take no part, as their nuplet stays null.
int KRORlmRib::GetBestDirection() {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  KROTopRibSupport* s[2] = {nullptr, nullptr};
  std::unique_ptr<KROTopRibSupport> owned[2];
  KROTopRibNuplet* n[2] = {nullptr, nullptr};
  for (int d : {-1, 1}) {
    const int i = d == -1 ? 0 : 1;
    if (!HasToPropag(d) || !HasValidEnd(d, 0) || GetStartOfRib() < 1) continue;
    n[i] = GetEndNuplet(d);
    if (KRORlmOutNuplet* out = AsOut(n[i]))
      if (out->QueryEdgeExtrapolationDone(d)) {
        int index = 0;
        s[i] = out->GetNextRelimSupport(d, 0, index);
      }
  }
  if (s[0] && !s[1]) return -1;
  if (s[1] && !s[0]) return 1;
  // Reached when no exit nuplet has a next support to offer. The first candidate of entry or
  // complete nuplets is looked at instead, and it serves only the comparison below: if just one
  // end has one, the answer is still 0.
  if (!s[0] && !s[1]) {
    for (int d : {-1, 1}) {
      const int i = d == -1 ? 0 : 1;
      KRORlmNuplet* r = AsRlm(n[i]);
      if (!r || !(r->GetRlmType() == 1 || r->IsComplete(d))) continue;
      KROTopRibNupletCand* cand = KROTopRib::GetSupportCandidates(d, 0, n[i]);
      KROTopRibSupport* first = nullptr;
      if (cand && other >= 1 && other <= n[i]->GetDimension() && cand->GetSupportCandidate(1, other, first))
        s[i] = first;
    }
  }
  if (s[0] && s[1]) {
    // With a support at both ends, the one lying on a complementary face goes first; if both or
    // neither do, there is no preference.
    const bool c0 = s[0]->GetComplFace() != nullptr, c1 = s[1]->GetComplFace() != nullptr;
    if (c0 && !c1) return -1;
    if (c1 && !c0) return 1;
  }
  return 0;
}

// ------------------------------------------------------------ one step

int32_t KRORlmRib::GetNewNuplets(int d, int kind) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  // Starts as 1 because HasToBeCompleted leaves it alone when the end nuplet is of another kind;
  // the second try at the bottom must not run in that case.
  unsigned char complete = 1;
  KROVertex* vertex = nullptr;
  const bool toComplete = HasToBeCompleted(d, complete, vertex);
  KROTopRibNuplet* last = GetEndNuplet(d);
  int32_t n = 0;
  if (toComplete && last) {
    unsigned char stop = 0;
    // The vertex is set only for an entry nuplet that is already complete. For an incomplete one
    // it is null, Complete returns 0, and the framework step below takes over.
    if (IsEntry(last)) {
      n = Complete(d, stop, vertex);
    } else {
      n = Complete(d, stop, nullptr);
      // The exit nuplet reached its end: at the start, the start moves past
      // it (an end +1 stays where it is).
      if (stop && d == -1) {
        const int32_t next = GetStartOfRib() + 1;
        if (next >= GetStartOfRib() && next <= GetEndOfRib()) SetStartOfRib(next);
      }
    }
  }
  if (n == 0) {
    // The list size, the end position and the end nuplet are noted before the step, as
    // RemoveSplitUpNuplets compares them with what the step has made.
    const int32_t count = GetNbNuplets();
    int32_t k = GetEndNupletIndex(d);
    KROTopRibNuplet* former = GetEndNuplet(d);
    n = KROTopRib::GetNewNuplets(d, kind);
    if (n) {
      n = GetEndNupletIndex(d);
      RemoveSplitUpNuplets(d, count, former, k, n);
    }
  }
  if (n == 0 && !complete && !toComplete && macro && macro->QueryPropagateBeforeCompletion(this)) {
    // The mark is taken off so that the nested call can complete the nuplet instead of waiting,
    // and so that it does not come back to this branch. It is put back afterwards whatever the
    // result.
    macro->UnsetPropagateBeforeCompletion(this);
    n = GetNewNuplets(d, kind);
    macro->SetPropagateBeforeCompletion(this);
  }
  return n;
}

// Tells whether the end nuplet must be completed before the framework may step on. It is more than
// a query: an entry nuplet can receive an extrapolation candidate, and exit nuplets on the same
// support can change their state.
bool KRORlmRib::HasToBeCompleted(int d, unsigned char& complete, KROVertex*& vertex) {
  int32_t k = 0;
  KROTopRibNuplet* l = GetEndNuplet(d, &k);
  KRORlmNuplet* r = AsRlm(l);
  if (!r) return false;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  complete = r->IsComplete(d) ? 1 : 0;
  if (complete) return r->GetRlmType() == 1 ? InNupletHasToBeCompleted(d, r, &vertex, nullptr) : false;
  KROTopRibNupletCand* c = KROTopRib::GetSupportCandidates(d, 0, l);
  if ((macro && macro->GetExtrapolEdge()) || r->GetContactForExtrapolation(d, false)) {
    bool answer = true;
    if (macro && macro->QueryPropagateBeforeCompletion(this)) {
      const int skin = macro->GetSkinToRlm();
      KROTopRibSupport *s = nullptr, *o = nullptr;
      const bool hasS = c && skin >= 1 && skin <= 2 && c->GetSupportCandidate(1, skin, s) && s;
      const bool hasO = c && skin >= 1 && skin <= 2 && c->GetSupportCandidate(1, 3 - skin, o) && o;
      // With propagation asked for first, a candidate on the skin and none on the other support
      // puts completion off, unless the ribbon turns out to be closed.
      if (hasS && !hasO) {
        const int type = GetType();
        // The closure test runs with type 0, and the real type must be restored before anything
        // else reads it.
        SetType(0);
        answer = CheckIfClosed(0, false) != 0;
        SetType(type);
      }
    }
    if (answer) {
      const int state = 2;
      UpdateNupletsOnSameSupport(k, -d, d, &state, nullptr);
    }
    return answer;
  }
  if (!c || !c->HasCandidate()) return true;
  int32_t near = 0, far = k;
  // Nuplets confused with the end are skipped. For k = 4, d = 1 and a confused part reaching 5,
  // nuplet 6 is examined, and completion is due only if it already exists and is compatible with
  // the end nuplet.
  GetConfusedPart(d, k, near, far);
  const int32_t next = far + d;
  if (next >= 1 && next <= GetNbNuplets() && GetNuplet(next)) return GetNuplet(next)->IsSolOk(l, false);
  return false;
}

// Decides whether an entry nuplet must switch to the next candidate face at end d. Each test that
// fails returns false; on success the next face is left on n as an extrapolation candidate, which
// ComputeAndComplete reads afterwards.
bool KRORlmRib::InNupletHasToBeCompleted(int d, KRORlmNuplet* n, KROVertex** vertexOut, KRORlmNuplet* x) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  if (!macro || !n) return false;
  const int skin = macro->GetSkinToRlm();
  if (skin != 1 && skin != 2) return false;
  const int other = 3 - skin;
  KRORelimCandidateFaces* set = nullptr;
  int32_t b = 0;
  GetSetRelimCandFacesFromMacroTool(d, n, nullptr, set, b);
  if (!set || b <= 0 || b > set->GetNumberOfBorderEdges()) return false;
  KROFace* f = nullptr;
  KROTopSharpness s1;
  set->GetRelimCandidateFace(b, f, s1);
  // The stored border index must still describe the face the nuplet lies on; otherwise the next
  // face of the set would not be its neighbour.
  if (!f || n->GetSupp(other)->GetSuppCell() != f) return false;
  int32_t b2 = 0;
  set->GetNextRelimCandidateIndex(d, b, b2);
  if (b2 <= 0 || b2 > set->GetNumberOfBorderEdges()) return false;
  const int32_t e = set->GetNextIndexAndFace(-d, b2, nullptr);
  KROFace* g = nullptr;
  KROTopSharpness s2;
  set->GetRelimCandidateFace(b2, g, s2);
  if (!g || set->IsSpecialFace(g)) return false;
  // Both edges must be sharp and of opposite convexity: 1 followed by -1 passes, while 1 followed
  // by 1, or a 0, does not.
  if (s1.sharpness != 1 || s2.sharpness != 1 || s1.convexity == 0 || s2.convexity != -s1.convexity) return false;
  KROListPtrKROEdge edges;
  set->GetListOfBorderEdges(edges);
  if (e < 1 || e > edges.Size()) return false;
  KROEdge* e1 = edges[e];
  KROEdge* e2 = edges[b2];
  int side = -d;
  int16_t o1 = 2;
  KRODomain* domain = n->GetSupportDomain(other);
  KROListPtrKROCell border;
  int16_t* orientations = nullptr;
  GetBorderCells(f, domain, border, orientations);
  const int at = border.Locate(e1);
  // Locate counts from 1 and the orientation array from 0. The array must be freed here with
  // delete[].
  if (at) o1 = orientations ? orientations[at - 1] : 2;
  delete[] orientations;
  if (at) {
    const int orientation = n->GetSupp(other)->GetOrientation();
    // The end at which the two edges should meet depends on how the first one bounds the face. It
    // is d when the edge lies on the kept side and the support has orientation 1, or when both are
    // reversed, and -d otherwise.
    const bool keep = o1 == macro->GetSideToKeep(other);
    side = (keep && orientation == 1) || (!keep && orientation == -1) ? d : -d;
  }
  KROVertex* second = nullptr;
  KROVertex* v = GetSharedVertex(e1, e2, side, &second);
  // Two edges meeting at both ends leave the vertex ambiguous, so this raises instead of picking
  // one.
  if (second) KRO_RIB_RAISE(KRORibBadTopology);
  if (!v) return false;
  // Written before the remaining tests, so the caller may rely on it only if the answer is true.
  if (vertexOut) *vertexOut = v;
  KROListPtrKROCell bounded;
  v->GetBnddCells(n->GetSupportBody(other), bounded);
  KROEdge* z = nullptr;
  // With at most three cells at the vertex, the third edge is the one that is neither e1 nor e2,
  // and finding two such edges ends the test. With more cells that would not single one out, so
  // the edge is sought among the borders common to both faces.
  if (bounded.Size() <= 3) {
    for (int i = 1; i <= bounded.Size(); ++i) {
      KROCell* c = bounded[i];
      if (!c || c->GetDimension() != 1 || c == e1 || c == e2) continue;
      if (z) return false;
      z = static_cast<KROEdge*>(c);
    }
  } else {
    KROListPtrKROCell common;
    f->GetCommonBorderCells(g, common);
    for (int i = 1; i <= common.Size(); ++i) {
      KROCell* c = common[i];
      if (!c) KRO_RIB_RAISE_INTERNAL();
      if (c->GetDimension() != 1) continue;
      KROVertex *a = nullptr, *bb = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&a, &bb);
      if (a == v || bb == v) z = static_cast<KROEdge*>(c);
    }
  }
  bool answer = true;
  if (z) {
    // The side with which the face of Z on the shell sees Z.
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(z, domain, faces);
    int16_t side = 0;
    if (faces.Size() > 0 && faces[1]) {
      KROListPtrKROCell cells;
      int16_t* sides = nullptr;
      GetBorderCells(faces[1], domain, cells, sides);
      if (const int at = cells.Locate(z)) side = sides ? sides[at - 1] : 0;
      delete[] sides;
    }
    // An edge between the faces must be seen from the side that matches the first convexity.
    // Without such an edge this test is passed.
    answer = side == s1.convexity;
  }
  if (!answer) return false;
  // Round 0 looks at x, which may be null, and the later rounds at the exit nuplets of the macro
  // tool. Only those that left face g at the same vertex with a finished extrapolation can object,
  // which they do if their own path already leads onto the support of n.
  for (int32_t i = 0; i <= macro->GetNbExitNuplet() && answer; ++i) {
    KROTopRibNuplet* xi = i == 0 ? x : macro->GetExitNuplet(i);
    KRORlmOutNuplet* out = AsOut(xi);
    if (!out || out->GetSupp(other)->GetOldSuppCell() != g || !out->QueryEdgeExtrapolationDone(-d)) continue;
    KROCell *before = nullptr, *after = nullptr;
    int location = 0;
    if (out->GetExtrapolationVertex(-d, before, after, nullptr, &location) != v) continue;
    if (bounded.Size() > 3) answer = false;
    int index = 0;
    if (KROTopRibSupport* next = out->GetNextRelimSupport(-d, 0, index))
      if (next->IsEquivalentTo(*n->GetSupp(other))) answer = false;
    int ed = 0;
    int16_t eo = 2;
    if (KRORlmRib* er = out->GetExtrapolationEdgeRibbon(-d, ed, eo)) {
      auto* em = dynamic_cast<KRORlmMacroTool*>(er->GetMacroTool());
      const int es = em ? 3 - em->GetSkinToRlm() : 2;
      for (int32_t k = er->GetStartOfRib(); k >= 1 && k < er->GetEndOfRib(); ++k)
        if (KROTopRibNuplet* m = er->GetNuplet(k))
          if (es >= 1 && es <= m->GetDimension() && m->GetSupp(es)->IsEquivalentTo(*n->GetSupp(other)))
            answer = false;
    }
  }
  if (!answer) return false;
  const bool inDomain = domain && domain->Owns(g) != 0;
  const int orientation =
      macro->CalculateGoodOrientation(other, n, f, g, z ? static_cast<KROCell*>(z) : v, !inDomain) *
      n->GetSupp(other)->GetOrientation();
  auto* support = new KROTopRibSupport(g, orientation, 2, n->GetSupp(other)->GetSolType());
  support->SwitchToComplement(macro, other, e2, nullptr, nullptr);
  auto* candidates = new KROTopRibSupCand;
  // On success the nuplet receives the candidate set; if the support is refused, the set is
  // deleted here.
  if (candidates->AddIfNew(support, false))
    n->SetExtrapolationCandidates(d, candidates, nullptr, nullptr);
  else
    delete candidates;
  return true;
}

// ------------------------------------------------------------ completion

int32_t KRORlmRib::Complete(int d, unsigned char& stop, KROVertex* vertex) {
  int32_t k = 0;
  KROTopRibNuplet* l = GetEndNuplet(d, &k);
  stop = 0;
  if (!l) return 0;
  if (IsEntry(l)) return vertex ? ComputeAndComplete(d, k, vertex) : 0;
  KRORlmOutNuplet* out = AsOut(l);
  if (!out) return 0;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  KROTopRibNupletCand* c = KROTopRib::GetSupportCandidates(d, 0, l);
  // Noted before the completion below, and used at the end to reset the state of a nuplet that had
  // nowhere to go from the start.
  const bool noCandidate = !c || !c->HasCandidate();
  KRORlmRib* edgeRibbon = nullptr;
  int direction = 0;
  int16_t orientation = 2;
  bool reached = false;
  out->Complete(d, true, edgeRibbon, direction, orientation, reached);
  if (reached) {
    stop = 1;
    return 0;
  }
  int32_t answer = 0;
  if (KROTopRibSupCand* s = out->GetSupportForSwitch(d, true)) {
    std::unique_ptr<KROTopRibSupCand> owned(s);
    // Steps to the nuplet just before the run on the same support. With d = 1, k = 6 and a run
    // covering 5 and 6, the run ends at 5 and j is 4. The switch is tried only if that nuplet is
    // live and an entry.
    const int32_t j = SameSupportRun(-d, k, other, true) - d;
    KRORlmNuplet* entry = j >= GetStartOfRib() && j <= GetEndOfRib() ? AsRlm(GetNuplet(j)) : nullptr;
    if (entry && entry->GetRlmType() == 1) {
      entry->SetExtrapolationCandidates(d, owned.release(), nullptr, nullptr);
      answer = ComputeAndComplete(d, j, out->GetExtrapolationContactCell(d));
    }
  }
  int32_t lk = 0;
  // The end may have moved, so it is read again before its contact cell is spread over the run
  // behind it.
  if (KRORlmOutNuplet* now = AsOut(GetEndNuplet(d, &lk)))
    if (KROCell* cell = now->GetExtrapolationContactCell(d)) UpdateNupletsOnSameSupport(lk, -d, d, nullptr, cell);
  // The exit nuplet offers the edge ribbon it holds; one more try per
  // ribbon it can give, and it gives none beyond the one it holds.
  if (answer == 0 && edgeRibbon) {
    if (SplitLastNupletWithExtrapolationEdgeRibbon(d, k, nullptr, 0)) answer = k;
  }
  if (answer == 0 && noCandidate) out->SetRelimState(d, 0);
  return answer;
}

// Makes a temporary exit nuplet on each new candidate support, lets it build an edge ribbon back
// from v, and cuts this ribbon with it. The first nuplet computed from there that continues the
// end is inserted, and its position returned; 0 means no candidate worked.
int32_t KRORlmRib::ComputeAndComplete(int d, int32_t k, KROCell* v) {
  KRORlmNuplet* n = AsRlm(GetNuplet(k));
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  if (!n || n->GetRlmType() != 1 || !macro || !macro->GetSkinToRlm()) return 0;
  const int skin = macro->GetSkinToRlm();
  const int other = 3 - skin;
  KROTopRibSupCand* sc = n->GetExtrapolationCandidates(d);
  if (!sc || !sc->HasNewSupport()) return 0;
  int32_t answer = 0;
  while (!answer && sc->HasNewSupport()) {
    const int p = sc->HasNewSupport();
    KROTopRibSupport* candidate = sc->GetSupportCandidate(p, other, nullptr, d);
    KROTopRibSupport* supports[2] = {nullptr, nullptr};
    // Puts the skin back in its own place: with skin 2, the candidate goes to slot 0 and the
    // skin's support to slot 1.
    supports[skin - 1] = n->GetSupp(skin);
    supports[other - 1] = candidate;
    KROTopRibTool* tool = macro->GetTool(supports, 2);
    if (!tool) break;
    std::unique_ptr<KROTopRibNuplet> made(tool->CreateNuplet(supports, 2));
    KRORlmOutNuplet* m = AsOut(made.get());
    if (!m) break;
    m->SetTool(tool);
    std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
    // Entry 0 of the pair is the contact on the candidate's support and entry 1 the one on the
    // skin.
    n->GetSupContact(d, 0, other, pair[0]);
    n->GetSupContact(d, 0, skin, pair[1]);
    // A skin contact without bit 16 is rebuilt as one of type 16, with its end vertex also given
    // as the first argument.
    if (!(pair[1].GetContactType() & 16))
      pair[1] = KROSupContact(pair[1].GetEndVertex(), pair[1].GetEndVertex(), pair[1].GetTrackCell(),
                              pair[1].GetBaseCell(), 16);
    m->SetContactForExtrapolation(-d, pair.release());
    m->SetExtrapolationContactCell(-d, v, true);
    KRORlmRib* edgeRibbon = nullptr;
    int direction = 0;
    int16_t orientation = 2;
    bool stop = false;
    m->Complete(-d, true, edgeRibbon, direction, orientation, stop);
    int32_t j = 0;
    if (edgeRibbon && SplitLastNupletWithExtrapolationEdgeRibbon(d, j, m, -d)) {
      // Taken after the split, which may have renumbered the nuplets, so that the end can be put
      // back here if nothing is inserted.
      const int32_t before = GetEndNupletIndex(d);
      tool->SetPrevNuplet(GetNuplet(j));
      int32_t count = 0;
      KROListPtrKROTopRibNuplet* lists = nullptr;
      m->ComputeNuplets(d, count, lists);
      std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
      KROTopRibNupletConnexion* connexion = nullptr;
      int32_t chosenList = -1, chosen = 0;
      for (int32_t li = 0; li < count && chosenList < 0; ++li)
        for (int32_t ui = 1; ui <= lists[li].Size() && chosenList < 0; ++ui) {
          KROTopRibNuplet* u = lists[li][ui];
          if (!u || !u->IsSolOk(m, false)) continue;
          KROTopRibNupletConnexion* joint = nullptr;
          // A joint that fails the continuity test is deleted at once, and the one that passes is
          // handed to InsertAt. The flags in both loop conditions stop the search at the first
          // success.
          if (AdvCheckContinuity(j, d, 3, u, joint)) {
            delete connexion;
            connexion = joint;
            chosenList = li;
            chosen = ui;
          } else {
            delete joint;
          }
        }
      if (chosenList >= 0) {
        KROTopRibNuplet* u = lists[chosenList][chosen];
        u->SetSolType(*m);
        if (KRORlmOutNuplet* uo = AsOut(u)) {
          bool flag = false;
          uo->SetExtrapolationContactCell(-d, m->GetExtrapolationContactCell(-d, &flag), true);
          int ed = 0;
          int16_t eo = 2;
          if (KRORlmRib* er = m->GetExtrapolationEdgeRibbon(-d, ed, eo)) {
            // The edge ribbon is detached from the temporary nuplet before the chosen one receives
            // it, because the temporary nuplet is destroyed at the end of this round.
            m->SetExtrapolationEdgeRibbon(-d, nullptr, 0, 2);
            uo->SetExtrapolationEdgeRibbon(-d, er, ed, eo);
          }
        }
        for (int32_t li = 0; li < count; ++li)
          for (int32_t ui = 1; ui <= lists[li].Size(); ++ui)
            if (li != chosenList) delete lists[li][ui];
        // Only the chosen nuplet and those after it in its list go into the ribbon. The other
        // lists have been deleted above, and the nuplets ahead of the chosen one are deleted next.
        answer = InsertAt(GetEndNupletIndex(d), d, connexion, lists[chosenList], chosen, lists[chosenList].Size());
        for (int32_t ui = 1; ui < chosen; ++ui) delete lists[chosenList][ui];
      } else {
        delete connexion;
        for (int32_t li = 0; li < count; ++li)
          for (int32_t ui = 1; ui <= lists[li].Size(); ++ui) delete lists[li][ui];
      }
      if (!answer) SetEndOfRib(before, d);
    }
    if (!answer) sc->GetSupportCandidate(p, other, nullptr, d);
  }
  return answer;
}

// Cuts this ribbon and the edge ribbon of an exit nuplet until their end vertices agree, extending
// the edge ribbon after each failure. Without an exit nuplet there is nothing to do and the answer
// is true; without an edge ribbon it is false. On return k holds the current end position.
bool KRORlmRib::SplitLastNupletWithExtrapolationEdgeRibbon(int d, int32_t& k, KRORlmOutNuplet* given, int e) {
  k = GetEndNupletIndex(d);
  KRORlmOutNuplet* x = given ? given : AsOut(GetNuplet(k));
  e = e ? e : d;
  if (!x) return true;
  int f = 0;
  int16_t orientation = 2;
  KRORlmRib* edge = x->GetExtrapolationEdgeRibbon(e, f, orientation);
  if (!edge) return false;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  auto* edgeMacro = dynamic_cast<KRORlmMacroTool*>(edge->GetMacroTool());
  const bool sharp = macro && macro->CanSharpEdgesBeExtrapolated();
  auto endVertices = [&](KROVertex*& target, KROVertex*& current) {
    KROTopRibNuplet* last = x->GetLastExtrapolationEdgeNuplet(e);
    target = last ? last->GetEndVertex(f, 1) : nullptr;
    current = GetNuplet(k) ? GetNuplet(k)->GetEndVertex(d, 1) : nullptr;
  };
  KROVertex *target = nullptr, *current = nullptr;
  endVertices(target, current);
  // If both ribbons already end at the same vertex, no cut is made and the answer is true.
  bool going = target != current;
  int tries = 0;
  bool stuck = false;
  bool answer = true;
  while (going) {
    // If sharp edges cannot be extrapolated there is a single try: when it fails and the vertices
    // still differ, the loop comes back with tries at 1 and gives up. Otherwise it goes on until
    // the edge ribbon is found stuck, which is first examined after the third failure.
    if ((tries >= 3 && stuck) || (!sharp && tries >= 1)) {
      answer = false;
      break;
    }
    int32_t support = edgeMacro ? edgeMacro->GetSkinToRlm() : 1;
    if (given) support = 3 - support;
    ++tries;
    const bool cut = CutRibWithExtrapolationRib(d, edge, f, support, given ? d : 0);
    going = !cut;
    // Read again even after a failed cut, since a successful one can remove nuplets and shift the
    // positions.
    k = GetEndNupletIndex(d);
    if (!cut) {
      if (KRORlmOutNuplet* el = AsOut(edge->GetEndNuplet(f))) el->SetRelimState(f, 0);
      edge->StepOver(f, 1);
      endVertices(target, current);
      going = target != current;
      // From the third failure on, the edge ribbon is also rewound from its far end and stepped
      // over. It counts as stuck if an exit nuplet sits there or either of the two moves fails.
      if (tries >= 3 && going) {
        const int32_t far = f == 1 ? edge->GetStartOfRib() : edge->GetEndOfRib();
        if (IsExit(edge->GetNuplet(far)))
          stuck = true;
        else
          stuck = !edge->RewindFrom(f, far) || !edge->StepOver(f, 1);
      }
    }
  }
  if (answer && x) x->SetRelimState(e, 0);
  return answer;
}

// Intersects this ribbon with the edge ribbon and ends both where they meet. False means that they
// do not meet; neither has been changed then.
bool KRORlmRib::CutRibWithExtrapolationRib(int d, KRORlmRib* edge, int f, int32_t support, int g) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  const int dd = g ? g : d;
  int32_t lo = edge->GetStartOfRib(), hi = edge->GetEndOfRib();
  int32_t a = 0, b = 0;
  // The part confused with either end is included, as the crossing may lie on a nuplet just
  // outside the live range.
  edge->GetConfusedPart(-1, lo, a, b);
  lo = std::min(lo, b);
  edge->GetConfusedPart(1, hi, a, b);
  hi = std::max(hi, b);
  int32_t mlo = GetStartOfRib(), mhi = GetEndOfRib();
  if (mlo < 1) return false;
  // At the far side, the run of end nuplets of the relimitation type.
  const int type = g ? 2 : 1;
  // Shrinks the range from the far side but leaves at least one nuplet, so that the intersection
  // is not given an empty range.
  if (dd == 1)
    while (mlo < mhi && AsRlm(GetNuplet(mlo)) && AsRlm(GetNuplet(mlo))->GetRlmType() == type) ++mlo;
  else
    while (mhi > mlo && AsRlm(GetNuplet(mhi)) && AsRlm(GetNuplet(mhi))->GetRlmType() == type) --mhi;
  // At the end d, the run of incomplete nuplets on the end nuplet's cell.
  KROTopRibNuplet* end = GetEndNuplet(d);
  KROCell* cell = end ? end->GetSupp(other)->GetSuppCell() : nullptr;
  int32_t k = GetEndNupletIndex(d);
  int32_t j = k;
  for (int32_t i = k - d; i >= mlo && i <= mhi; i -= d) {
    KRORlmNuplet* r = AsRlm(GetNuplet(i));
    if (!r || r->GetSupp(other)->GetSuppCell() != cell || r->IsComplete(d)) break;
    j = i;
  }
  if (d == 1)
    mlo = std::max(mlo, j);
  else
    mhi = std::min(mhi, j);
  KROIntersectRib crossing(edge, 1, lo, hi, support);
  crossing.SetVsRib(this, 1, mlo, mhi, other);
  std::vector<KROIntersectRib::ContactPair> contacts;
  KRORawCollint i0, i1;
  crossing.Run(contacts, i0, i1);
  if (contacts.empty() || i0.Size() < 1 || i1.Size() < 1) return false;
  const int32_t ie = i0[1], im = i1[1];
  const bool cutEdge = g != 0 || d * LastExported(d) >= d * im;
  // One ribbon is cut, losing the nuplets beyond the crossing; the other is kept and merely has
  // its end moved. The first contact of a pair belongs to the edge ribbon and the second to this
  // one, so each takes the vertex from its own contact.
  KRORlmRib* cutRib = cutEdge ? edge : this;
  const int cutDir = cutEdge ? f : dd;
  const int32_t cutIndex = cutEdge ? ie : im;
  KRORlmRib* keep = cutEdge ? this : edge;
  const int keepDir = cutEdge ? dd : f;
  const int32_t keepIndex = cutEdge ? im : ie;
  KROVertex* vertex = (cutEdge ? contacts.front().first : contacts.front().second).GetEndVertex();
  // Held by pointer, because its position can change when nuplets are removed.
  KROTopRibNuplet* at = cutRib->GetNuplet(cutIndex);
  cutRib->RemoveFrom(cutIndex, cutDir, true);
  // Removing the nuplets before it renumbers the list.
  const int32_t cut = cutRib->GetNupletIndex(at);
  cutRib->SetEndOfRib(cut, cutDir);
  cutRib->UpdateLocation(cutDir, cut);
  if (KROTopRibNuplet* n = at)
    for (int32_t s = 1; s <= n->GetDimension() && vertex; ++s) n->SwapEndVertex(vertex, s, cutDir);
  keep->SetEndOfRib(keepIndex, keepDir);
  if (KROTopRibNuplet* n = keep->GetNuplet(keepIndex)) {
    KROVertex* v = (cutEdge ? contacts.front().second : contacts.front().first).GetEndVertex();
    if (v)
      for (int32_t s = 1; s <= std::min<int32_t>(2, n->GetDimension()); ++s) n->SwapEndVertex(v, s, keepDir);
  }
  return true;
}

// Walks from the end inward over the nuplets sharing its support and stops at the first that
// refuses. The answer is true only if all agreed; those already reset before a refusal stay reset.
bool KRORlmRib::UnsetCompletionOfLastNuplets(int d) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  const int32_t k = GetEndNupletIndex(d);
  if (k < 1) return false;
  const int32_t j = SameSupportRun(-d, k, other, true);
  bool ok = false;
  for (int32_t i = k; d * i >= d * j; i -= d) {
    KRORlmNuplet* r = AsRlm(GetNuplet(i));
    ok = r && r->UnsetCompletion(d);
    if (!ok) break;
  }
  return ok;
}

void KRORlmRib::RemoveSplitUpNuplets(int d, int32_t count, KROTopRibNuplet* former, int32_t& k, int32_t& n) {
  if (n == 0) return;
  // Nuplets added at the start push the former end up: with 5 nuplets before, 7 now and k = 1, the
  // former end is at 3.
  if (d == -1) k += GetNbNuplets() - count;
  KRORlmOutNuplet* p = AsOut(former);
  if (!p || !p->QueryEdgeExtrapolationDone(d)) return;
  KROCell* track = p->GetTrack(1);
  KROGeometry* geometry = track ? track->GetGeometry() : nullptr;
  for (int32_t i = k + d; d * i <= d * n; i += d) {
    KROTopRibNuplet* m = GetNuplet(i);
    KROCell* t = m ? m->GetTrack(1) : nullptr;
    // One nuplet with another track geometry or another support means that the step made real
    // progress, so everything is kept.
    if (!m || !t || t->GetGeometry() != geometry || m->GetSupp(1)->GetSuppCell() != p->GetSupp(1)->GetSuppCell() ||
        m->GetSupp(2)->GetSuppCell() != p->GetSupp(2)->GetSuppCell())
      return;
  }
  // All new nuplets merely repeat the former end, so the end goes back to it and the step reports
  // nothing. The repeats are not deleted here.
  SetEndOfRib(k, d);
  n = 0;
}

void KRORlmRib::UpdateNupletsOnSameSupport(int32_t k, int t, int d, const int* state, KROCell* cell) {
  // A call spreads either a state or a contact cell, because the two stop under different
  // conditions in the loop below.
  if (state && cell) KRO_RIB_RAISE(KRORibBadTopology);
  KRORlmOutNuplet* x = k >= 1 && k <= GetNbNuplets() ? AsOut(GetNuplet(k)) : nullptr;
  if (!x) return;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  if (state) x->SetRelimState(d, *state);
  if (cell) x->SetExtrapolationContactCell(d, cell, true);
  KROCell* a = x->GetSupp(other)->GetSuppCell();
  KROCell* c = x->GetExtrapolationContactCell(d);
  for (int32_t i = k + t; i >= 1 && i <= GetNbNuplets(); i += t) {
    KRORlmOutNuplet* y = AsOut(GetNuplet(i));
    if (!y || y->GetSupp(other)->GetSuppCell() != a || y->IsConfusedOnComplLoop()) break;
    // A contact cell overwrites whatever the next nuplet on the support had. A state passes on
    // only as long as the contact cell is the same as on the first nuplet.
    if (!(cell || (y->GetExtrapolationContactCell(d) == c && state))) break;
    if (cell) y->SetExtrapolationContactCell(d, cell, true);
    if (state) y->SetRelimState(d, *state);
  }
}

// Finds the contact cell that y inherits from its neighbour x. On the same support it is that of x
// at d. Otherwise, if the edge ribbon at -d has more than one nuplet and ends on the support of y,
// its last nuplet supplies the cell; failing that, x does at -d.
KROCell* KRORlmRib::GetExtrapolationContactCellOnNextNuplet(int d, KRORlmOutNuplet* x, KRORlmNuplet* y, bool* flag) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  if (!x || !y) return nullptr;
  if (x->GetSupp(other)->GetSuppCell() == y->GetSupp(other)->GetSuppCell())
    return x->GetExtrapolationContactCell(d, flag);
  int ed = 0;
  int16_t eo = 2;
  if (KRORlmRib* er = x->GetExtrapolationEdgeRibbon(-d, ed, eo))
    if (er->GetEndOfRib() - er->GetStartOfRib() + 1 > 1) {
      auto* em = dynamic_cast<KRORlmMacroTool*>(er->GetMacroTool());
      KRORlmOutNuplet* last = AsOut(x->GetLastExtrapolationEdgeNuplet(-d));
      const int s = em ? 3 - em->GetSkinToRlm() : 2;
      if (last && s >= 1 && s <= 2 && last->GetSupp(s)->GetSuppCell() == y->GetSupp(other)->GetSuppCell())
        return last->GetExtrapolationContactCell(-ed, flag);
    }
  return x->GetExtrapolationContactCell(-d, flag);
}

// ------------------------------------------------------------ candidates

void KRORlmRib::GetSupportCandidates(int d, int kind, KROTopRibNuplet* n, const KROSupContact& c, int32_t index,
                                     KROTopRibSupCand* set) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  if (!macro || !set) {
    KROTopRib::GetSupportCandidates(d, kind, n, c, index, set);
    return;
  }
  // The skin's own support gets the framework's candidates unfiltered; the relimitation rules
  // below concern the other support.
  const bool isSkin = macro->IsSkinToRlm(index);
  bool keepContact = true;
  bool stopped = false;
  KRORlmOutNuplet* out = AsOut(n);
  if (out && !isSkin && out->QueryEdgeExtrapolationDone(d)) {
    // A finished extrapolation already knows where to go, so the candidates the framework would
    // derive from the contact are left out.
    keepContact = false;
    int q = 0;
    KROTopRibSupport* s = out->GetNextRelimSupport(d, 0, q);
    bool take = s != nullptr;
    if (s && macro->GetTypeSol(d, &c) == 8) {
      int ed = 0;
      int16_t eo = 2;
      KRORlmRib* er = out->GetExtrapolationEdgeRibbon(d, ed, eo);
      bool entryInside = false;
      for (int32_t k = er ? er->GetStartOfRib() : 0; er && k >= 1 && k <= er->GetEndOfRib(); ++k)
        if (IsEntry(er->GetNuplet(k))) entryInside = true;
      if (!s->GetComplFace() || entryInside) take = false;
      if (!s->GetComplFace()) {
        // Emptying and locking the set of the opposite support makes the ribbon stop on both
        // sides, not just on this one.
        if (KROTopRibSupCand* otherSet = n->GetSupCand(d, 3 - index)) {
          otherSet->Clear();
          otherSet->Lock(0);
        }
        stopped = true;
      }
    }
    if (take) {
      // Cloned before the kind of the original is changed, so the change does not reach the
      // candidate offered now.
      KROTopRibSupport* copy = s->Clone();
      set->AddIfNew(copy, false);
      if (s->GetSolType() & KRORibSolAlong) s->SetSolType(KRORibSolInside);
    }
  }
  int count = 0, type = 0;
  int32_t position = 0;
  if (!isSkin && !stopped) GetIsotopRelimSupports(d, n, c, set, count, type, position, true);
  // Candidates up to m come from the extrapolation or the relimitation faces and are not
  // classified again; only those the framework appended are.
  const int m = set->GetNbSupportCandidates();
  if (keepContact && !stopped) KROTopRib::GetSupportCandidates(d, kind, n, c, index, set);
  if (isSkin) return;
  bool emptied = false;
  for (int p = m + 1; p <= set->GetNbSupportCandidates(); ++p) {
    KROTopRibSupport* s = set->ReadSupportCandidate(p);
    if (!s) continue;
    const int t = macro->GetTypeOfRlm(d, n, index, c, s);
    if (t == 4) {
      s->SetSolType(KRORibSolInside);
      set->AddIfNew(new KROTopRibSupport(*s), false);
    } else if (t == 8) {
      // The slot is emptied rather than removed, which keeps the numbering steady while the loop
      // runs. The gaps are closed after it.
      set->SetSupportCandidate(p, nullptr);
      delete s;
      emptied = true;
    } else {
      s->SetSolType(t);
      if (t == 2 && p > m + count) set->RemoveIfOld(p);
    }
  }
  if (emptied) set->ClearSupportCandidates(m + 1, set->GetNbSupportCandidates());
  // Runs from the back so that a removal does not shift the candidates still to be tested.
  for (int p = set->GetNbSupportCandidates(); p > m; --p) {
    KROTopRibSupport* s = set->ReadSupportCandidate(p);
    if (s && !IsCandidateConnected(n, c, d, s)) set->Remove(p);
  }
  macro->ReorderCandidates(n, index, m, set);
}

bool KRORlmRib::IsCandidateConnected(KROTopRibNuplet* n, const KROSupContact& c, int d, KROTopRibSupport* s) {
  if (!n || !s) return true;
  if ((n->GetSolType() & KRORibSolOutside) || s->GetSolType() != KRORibSolOutside) return true;
  KROCell* link = c.GetLinkCell();
  if (!link || link->GetDimension() != 0) return true;
  // Which side of the vertex the candidate face lies on needs the faces
  // around it; a candidate is kept unless that side is shown wrong.
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  if (!macro) return true;
  const int16_t keep = macro->GetSideToKeep(1);
  if (keep != 1 && keep != -1) return true;
  return true;
}

unsigned char KRORlmRib::IsNextRolling(int d, KROTopRibNuplet* n, int32_t index, const KROSupContact& c,
                                       KROCell* candidate, int flag, int& orientation) {
  // Stays 0 when the answer is 0, so the orientation means something only if rolling goes on.
  orientation = 0;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  if (!macro) return KROTopRib::IsNextRolling(d, n, index, c, candidate, flag, orientation);
  KROCell* base = n->GetSupp(index)->GetSuppCell();
  if (base && candidate && base->GetDimension() == 2 && candidate->GetDimension() == 2) {
    if (macro->FaceIsNonRelimiting(static_cast<KROFace*>(candidate))) return 0;
    // A relimiting candidate on one of the supports of a fillet skin does
    // not carry the rolling on.
    const int skin = macro->GetSkinToRlm();
    KROCell* skinCell = skin >= 1 && skin <= n->GetDimension() ? n->GetSupp(skin)->GetSuppCell() : nullptr;
    if (skin && skin != index && skinCell && skinCell->GetDimension() == 2)
      if (auto* fillet = dynamic_cast<KROFilletSurface*>(static_cast<KROFace*>(skinCell)->GetSurface())) {
        KROSurface* surface = static_cast<KROFace*>(candidate)->GetSurface();
        if (SameSurface(GetFactory(), surface, fillet->GetSupport(0)) ||
            SameSurface(GetFactory(), surface, fillet->GetSupport(1)))
          return 0;
      }
  }
  orientation = macro->CalculateGoodOrientation(index, n, base, candidate, c.GetLinkCell(), flag != 0);
  return 1;
}

// ------------------------------------------------------------ handover

void KRORlmRib::TransferComplementData(int d, KROTopRibNuplet* oldN, KROTopRibNuplet* newN) {
  // Must precede the base class call, as d = 2 is to transfer nothing at all.
  if (d == 2) return;
  KROIntRib::TransferComplementData(d, oldN, newN);
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  KRORlmOutNuplet* o = AsOut(oldN);
  KRORlmNuplet* nn = AsRlm(newN);
  KRORlmRib* ribbon = nullptr;
  int direction = 0;
  int16_t orientation = 2;
  // An unfinished edge ribbon moves from the old nuplet to the new one and is detached first, so
  // that two nuplets do not hold it at once. A finished one stays with the old nuplet.
  if (o && !o->QueryEdgeExtrapolationDone(d)) {
    ribbon = o->GetExtrapolationEdgeRibbon(d, direction, orientation);
    if (ribbon) o->SetExtrapolationEdgeRibbon(d, nullptr, 0, 2);
  }
  KRORlmOutNuplet* no = AsOut(newN);
  if (no) {
    if (ribbon) {
      no->SetExtrapolationEdgeRibbon(d, ribbon, direction, orientation);
      ribbon = nullptr;
    }
    KROCell* oldCell = oldN ? oldN->GetSupp(other)->GetSuppCell() : nullptr;
    // On a new support, a contact cell the nuplet already has at -d is respected, and only a
    // missing one is filled in. On the same support both ends are copied, unless the nuplet's own
    // link cell lies on the complementary loop.
    if (no->GetSupp(other)->GetSuppCell() != oldCell) {
      if (!no->GetExtrapolationContactCell(-d)) {
        if (o) {
          bool flag = false;
          KROCell* cell = GetExtrapolationContactCellOnNextNuplet(-d, o, nn, &flag);
          no->SetExtrapolationContactCell(-d, cell, flag);
        } else if (oldN) {
          no->SetExtrapolationContactCell(-d, oldN->ReadLinkCell(d, other), true);
        }
      }
    } else if (o && !no->IsCellOnRlmComplLoop(no->ReadLinkCell(-d, other))) {
      bool f1 = false, f2 = false;
      KROCell* c1 = o->GetExtrapolationContactCell(-d, &f1);
      KROCell* c2 = o->GetExtrapolationContactCell(d, &f2);
      no->SetExtrapolationContactCell(-d, c1, f1);
      no->SetExtrapolationContactCell(d, c2, f2);
    }
  }
  // The new nuplet is no exit and cannot hold the ribbon, so it is deleted here. Its macro tool is
  // read beforehand, since it must be deleted too and could not be reached later.
  if (ribbon) {
    KROTopRibMacroTool* tool = ribbon->GetMacroTool();
    delete ribbon;
    delete tool;
  }
}

// After the ordinary joining, settles what becomes of the edge ribbons at the joined ends. At most
// one is pursued further; it survives if it fits the contact and is then trimmed, and otherwise it
// is dropped.
void KRORlmRib::ConnectNuplet(KROTopRibNuplet* first, int endA, KROTopRibNuplet* second, int endB,
                              KROTopRibNupletConnexion* connexion) {
  KROIntRib::ConnectNuplet(first, endA, second, endB, connexion);
  KRORlmOutNuplet* a = AsOut(first);
  KRORlmOutNuplet* b = AsOut(second);
  if (!a && !b) return;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  auto drop = [](KRORlmOutNuplet* n, int end) {
    n->RemoveExtrapolationEdgeRibbon(end, false);
    n->SetRelimState(end, 0);
  };
  int da = 0, db = 0;
  int16_t oa = 2, ob = 2;
  KRORlmRib* ra = a ? a->GetExtrapolationEdgeRibbon(endA, da, oa) : nullptr;
  KRORlmRib* rb = b ? b->GetExtrapolationEdgeRibbon(endB, db, ob) : nullptr;
  if (a && b) {
    KROCell *before = nullptr, *after = nullptr;
    int location = 0;
    // Both nuplets start from the same vertex on the same support and one has finished, so the
    // joint closes the gap and neither ribbon is needed.
    if ((ra || rb) && a->GetSupp(other)->GetSuppCell() == b->GetSupp(other)->GetSuppCell() &&
        (a->QueryEdgeExtrapolationDone(endA) || b->QueryEdgeExtrapolationDone(endB)) &&
        a->GetExtrapolationVertex(endA, before, after, nullptr, &location) ==
            b->GetExtrapolationVertex(endB, before, after, nullptr, &location)) {
      drop(a, endA);
      drop(b, endB);
      return;
    }
    if (ra && rb) {
      // A ribbon shared by both nuplets must be seen in the same direction from each.
      if (ra == rb && da != db) KRO_RIB_RAISE(KRORibBadTopology);
      if (ra != rb) {
        KROVertex* va = a->GetExtrapolationVertex(endA, before, after, nullptr, &location);
        KROVertex* vb = b->GetExtrapolationVertex(endB, before, after, nullptr, &location);
        if (va != vb) return;
        const bool ca = a->IsComplete(endA), cb = b->IsComplete(endB);
        // Of two ribbons at one vertex, the one of the complete nuplet stays. If both are
        // complete, or neither is, there is no ground for choosing and this raises.
        if (ca == cb) KRO_RIB_RAISE(KRORibBadTopology);
        if (ca) {
          drop(b, endB);
          rb = nullptr;
        } else {
          drop(a, endA);
          ra = nullptr;
        }
      }
    }
  }
  KRORlmOutNuplet* w = ra ? a : (rb ? b : nullptr);
  const int wEnd = ra ? endA : endB;
  KRORlmRib* kept = ra ? ra : rb;
  const int kDir = ra ? da : db;
  if (!w || !kept) return;
  KROSupContact contact;
  w->GetSupContact(wEnd, 0, other, contact);
  KROTopRibNuplet* u = w->GetLastExtrapolationEdgeNuplet(wEnd);
  // A contact with a link cell keeps the ribbon only if the extrapolation is finished; one without
  // a link cell keeps it only if the ribbon ends at the contact's vertex.
  if (contact.GetLinkCell() && w->QueryEdgeExtrapolationDone(wEnd)) {
    if (u && u->GetTrack(1) == contact.GetLinkCell() && contact.GetEndVertex()) {
      u->SwapEndVertex(contact.GetEndVertex(), 1, kDir);
      u->SwapEndVertex(contact.GetEndVertex(), 2, kDir);
    }
    if (a) a->SetContactType(endA, 128, other);
    if (b) b->SetContactType(endB, 128, other);
    if (a) a->SetRelimState(endA, 0);
    if (b) b->SetRelimState(endB, 0);
  } else if (contact.GetLinkCell()) {
    drop(w, wEnd);
    return;
  } else if (!(u && u->GetEndVertex(kDir, 1) == contact.GetEndVertex())) {
    drop(w, wEnd);
    return;
  }
  kept->RemoveUnusedNuplets(0);
  if (kept->GetStartOfRib() >= 1) kept->UpdateInternalCutting(0, 0, 0);
}

// ------------------------------------------------------------ isotopological supports

void KRORlmRib::GetRelimCandFacesFromMacroTool(int d, KROTopRibNuplet* n, const KROSupContact* c,
                                               KRORelimCandidateFaces*& faces, int32_t& border) {
  faces = nullptr;
  border = 0;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  KRORawCollPV* sets = macro ? macro->GetListOfRelimCandidateFaces() : nullptr;
  if (!sets) return;
  KROSupContact contact;
  if (c)
    contact = *c;
  else if (n)
    n->GetSupContact(d, 0, 3 - macro->GetSkinToRlm(), contact);
  for (int i = 1; i <= sets->Size(); ++i) {
    auto* set = static_cast<KRORelimCandidateFaces*>((*sets)[i]);
    if (!set) continue;
    const int32_t b = set->LocateContact(d, &contact, n);
    // The first set that locates the contact on one of its border edges wins, so the order of the
    // macro tool's list matters. If none does, the outputs stay null and 0.
    if (b >= 1 && b <= set->GetNumberOfBorderEdges()) {
      faces = set;
      border = b;
      return;
    }
  }
}

void KRORlmRib::GetSetRelimCandFacesFromMacroTool(int d, KROTopRibNuplet* n, const KROSupContact* c,
                                                  KRORelimCandidateFaces*& faces, int32_t& border) {
  int b = 0;
  // The set remembered for this end takes precedence over any search, even when its border index
  // has run out of range. Callers must therefore check the index.
  faces = GetRelimCandidateFaces(d, &b);
  border = b;
  if (faces) return;
  if (!n) n = GetEndNuplet(d);
  if (!n) return;
  GetRelimCandFacesFromMacroTool(d, n, c, faces, border);
  if (faces) {
    faces->SetHasBeenUsed(true);
    SetRelimCandidateFaces(d, faces, border);
  }
}

void KRORlmRib::GetSupportDataForIsotopRelimFace(KROFace*& face, KROEdge* edge, int, KROTopRibNuplet* n, int& type,
                                                 int& orientation, int& flags) {
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  KROTopRibSupport* s = n->GetSupp(other);
  KROCell* cell = s->GetOldSuppCell() ? static_cast<KROCell*>(s->GetOldSuppCell()) : s->GetSuppCell();
  // A support that was switched keeps its old cell, whose orientation is the opposite of the
  // current one.
  const int sign = s->GetOldSuppCell() ? -s->GetOrientation() : s->GetOrientation();
  KRODomain* domain = n->GetSupportDomain(other);
  int16_t o = 2;
  if (domain) domain->Owns(cell, &o);
  // If the shell holds the cell with -1 and the sign is -1, the side is 1 and so is the type. A
  // next face held with -1 then gets orientation -1 * 1 = -1. A cell the shell does not orient
  // gives side 2, type 8 and orientation 0, which the caller turns down.
  const int side = (o == 1 || o == -1) ? o * sign : 2;
  type = 8;
  if (side == 1) {
    type = 1;
  } else if (side == -1) {
    type = 2;
    KRODomain* shell = nullptr;
    if (macro)
      if (KROFace* out = macro->GetOutFace(face, edge, shell)) {
        face = out;
        type = 1;
      }
  }
  orientation = 0;
  if (type == 1 || type == 2) {
    int16_t fo = 2;
    if (domain) domain->Owns(face, &fo);
    orientation = (fo == 1 || fo == -1) ? fo * side : 0;
  }
  flags = s->GetSolType();
}

void KRORlmRib::GetNextRelimSupportFromIsotopCandidates(int d, KROTopRibNuplet* n, const KROSupContact* c,
                                                        KROTopRibSupport*& support) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadTopology);
  support = nullptr;
  KRORelimCandidateFaces* set = nullptr;
  int32_t b = 0;
  GetSetRelimCandFacesFromMacroTool(d, n, c, set, b);
  if (!set) return;
  // An index off the border is looked up again from the contact before the nuplet is given up.
  if ((b < 1 || b > set->GetNumberOfBorderEdges()) && c && c->GetLinkCell()) {
    KROSupContact copy = *c;
    b = set->LocateContact(d, &copy, n);
  }
  KRORlmNuplet* r = AsRlm(n);
  if (!r || !r->IsComplete(d) || b < 1) return;
  int32_t b2 = 0;
  set->GetNextRelimCandidateIndex(d, b, b2);
  // The end moves on to the next border edge before the checks that follow, so it has advanced
  // even if no support comes out. GetIsotopRelimSupports relies on its own saved copy to undo
  // this.
  SetRelimCandidateFaces(d, set, b2);
  if (b2 < 1 || b2 > set->GetNumberOfBorderEdges()) return;
  KROFace* face = nullptr;
  KROTopSharpness sharpness;
  set->GetRelimCandidateFace(b2, face, sharpness);
  KROListPtrKROEdge edges;
  set->GetListOfBorderEdges(edges);
  int type = 8, orientation = 0, flags = 0;
  GetSupportDataForIsotopRelimFace(face, edges[b2], d, n, type, orientation, flags);
  auto* macro = dynamic_cast<KRORlmMacroTool*>(GetMacroTool());
  const int other = macro ? 3 - macro->GetSkinToRlm() : 2;
  if (face && face != n->GetSupp(other)->GetSuppCell() && (type == 1 || type == 2) &&
      (orientation == 1 || orientation == -1))
    support = new KROTopRibSupport(face, orientation, 2, flags);
}

void KRORlmRib::GetIsotopRelimSupports(int d, KROTopRibNuplet* n, const KROSupContact& c, KROTopRibSupCand* set,
                                       int& count, int& type, int32_t& index, bool add) {
  int b = 0;
  // Saved before the call below, which advances the index stored for this end.
  KRORelimCandidateFaces* faces = GetRelimCandidateFaces(d, &b);
  index = b;
  KROTopRibSupport* s = nullptr;
  GetNextRelimSupportFromIsotopCandidates(d, n, &c, s);
  if (!s) return;
  std::unique_ptr<KROTopRibSupport> owned(s);
  type = s->GetSolType();
  KROCell* link = c.GetLinkCell();
  // The next face is acceptable if the contact's link cell lies on its border, or failing that,
  // the contact cell of an exit nuplet whose extrapolation is finished.
  bool usable = link && link->IsOnBorder(s->GetSuppCell());
  if (!usable)
    if (KRORlmOutNuplet* out = AsOut(n)) {
      KROCell* cell = out->GetExtrapolationContactCell(d);
      usable = cell && cell != link && out->QueryEdgeExtrapolationDone(d) && cell->IsOnBorder(s->GetSuppCell());
    }
  if (!usable) {
    // The end returns to where it was, so that a later call can offer the same face again. If
    // nothing was stored before, this empties the slot and the next call searches anew.
    SetRelimCandidateFaces(d, faces, index);
    return;
  }
  if (add && set->AddIfNew(owned.release(), false)) ++count;
}
