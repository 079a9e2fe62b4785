/*
 * Relimits the border ribbons of a fillet blend and closes the gaps left where a ribbon stops
 * short on the skin or on the support. Small helpers read from a ribbon's macro tool which of
 * supports 1 and 2 is the skin. CompleteSkinRelimitation adds planar ribbons to the ribbon list
 * and connects them to their neighbours; CompleteSupportRelimitation then works from those
 * connexions, so it has to come second. Its own planar ribbons stay out of the ribbon list and are
 * cut, journalled and deleted separately. Both kinds use macro tools held by the makers, which
 * must outlive the ribbons.
 */
#include "KRORlmBlend.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KRORibInit.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Null comes back for a null pointer as well as for a nuplet of another kind, so one test on the
// result covers both.
KRORlmNuplet* AsRlm(KROTopRibNuplet* n) { return dynamic_cast<KRORlmNuplet*>(n); }

// Bit 2 of the type decides: types 2 and 3 answer true, types 1 and 4 false. A null nuplet or one
// of another class answers false.
bool IsExitNuplet(KROTopRibNuplet* n) {
  const KRORlmNuplet* r = AsRlm(n);
  return r && (r->GetRlmType() & 2) != 0;
}

// Null when the ribbon is null or its macro tool is of another class.
KRORlmMacroTool* RlmTool(const KROTopRib* rib) {
  return rib ? dynamic_cast<KRORlmMacroTool*>(rib->GetMacroTool()) : nullptr;
}

// The support of the relimitation ribbon being relimited (1 or 2).
int SkinOfRib(const KROTopRib* rib) {
  // A ribbon without a relimitation macro tool is read as having its skin on support 1.
  const KRORlmMacroTool* tool = RlmTool(rib);
  return tool ? tool->GetSkinToRlm() : 1;
}

// Supports are numbered 1 and 2, so subtracting from 3 swaps them: skin 1 gives 2, skin 2 gives 1.
int OtherOfRib(const KROTopRib* rib) { return 3 - SkinOfRib(rib); }

// The contact of the ribbon's end nuplet at that end on a support.
bool EndContact(KROTopRib* rib, int end, int support, KROSupContact& contact) {
  // On false the contact is left as it was. True only says that an end nuplet was there to ask;
  // callers still test the contact's end vertex.
  KROTopRibNuplet* n = rib ? rib->GetEndNuplet(end) : nullptr;
  if (!n) return false;
  n->GetSupContact(end, 0, support, contact);
  return true;
}

// A missing ribbon or end nuplet counts as not being on a free border.
bool OnFreeBorder(KROTopRib* rib, int end, int support) {
  return rib && rib->GetEndNuplet(end) && rib->IsOnFreeBrdr(end, support) != 0;
}

}  // namespace

KRORlmBlend::KRORlmBlend(unsigned char splitSkin, KROBlendTopOp* op) : KROBlendRlm(splitSkin != 0), _operator(op) {}

KRORlmBlend::~KRORlmBlend() {
  // The support closing ribbons' tracks lose their disconnection marks.
  for (int32_t i = 1; i <= _supportClosing.Size(); ++i) {
    KROTopRib* rib = _supportClosing[i];
    if (!rib) continue;
    if (KROBody* body = rib->GetCreationBody()) {
      // The operator serves only to clean the marks on the ribbon's tracks, so a ribbon without a
      // creation body goes straight to deletion.
      KROTopologicalOperator op(body->GetFactory(), nullptr, body);
      for (int32_t k = rib->GetEndNupletIndex(-1); k >= 1 && k <= rib->GetEndNupletIndex(1); ++k)
        if (KROTopRibNuplet* n = rib->GetNuplet(k))
          if (KROCell* track = n->GetTrack(1))
            if (track->GetDimension() == 1) op.CleanDisconnectInfo(track, 0, 1);
    }
    // CloseSupport stores these ribbons in _supportClosing and does not append them to the ribbon
    // list, so there is no list position to remove first.
    delete rib;
  }
  _supportClosing.RemoveAll();
  // The planar ribbons still held go before the makers whose macro tools
  // they use.
  for (int32_t i = 1; i <= _skinClosing.Size(); ++i) {
    const int32_t at = Locate(_skinClosing[i]);
    // Only a ribbon still in the list is deleted. Its position goes first, so that the list does
    // not keep a pointer to a deleted ribbon.
    if (at > 0) {
      KROMultiRib::RemovePosition(at);
      delete _skinClosing[i];
    }
  }
  _skinClosing.RemoveAll();
  _makers.clear();
  _operator = nullptr;
  _edgeReporting = nullptr;
}

// ---- the driver's blend answers

KROSewingCompl& KRORlmBlend::GetCompl() {
  // The base class supplies the complement, which is extended in place and returned by reference:
  // first with each relimitation ribbon's part, then with the corner cuts.
  KROSewingCompl& complement = KROBlendRlm::GetCompl();
  for (int i = 1; i <= GetNumberOfRibs(); ++i)
    if (KRORlmRib* r = GetRlmRib(i)) r->GetCompl(complement);
  AppendCornerCuts(complement);
  return complement;
}

// Two ribbons are compatible when their scar numbers agree and they share a support domain. A scar
// of 0 agrees with any other. Otherwise the numbers must be equal with the same relative
// orientation, or form a pair whose larger member is even: 1 and 2 agree, 2 and 3 do not.
int KRORlmBlend::HasCompatibleNumScar(KRORlmRib* a, KRORlmRib* b) {
  if (!a || !b) return 0;
  const int sa = a->GetNumScar(), sb = b->GetNumScar();
  bool compatible = sa == 0 || sb == 0 || a == b;
  if (!compatible) {
    if ((sa == sb + 1 && sa % 2 == 0) || (sb == sa + 1 && sb % 2 == 0))
      compatible = true;
    else if (sa == sb && a->GetRelativeOrientation() == b->GetRelativeOrientation())
      compatible = true;
  }
  if (!compatible) return 0;
  KROTopRibMacroTool* ta = a->GetMacroTool();
  KROTopRibMacroTool* tb = b->GetMacroTool();
  if (!ta || !tb) return 0;
  // The domain must be shared under the same support number: support 1 of one ribbon matching
  // support 2 of the other does not count.
  for (int32_t s : {1, 2})
    if (ta->GetNbSupports() >= s && tb->GetNbSupports() >= s && ta->GetSupportDomain(s) == tb->GetSupportDomain(s))
      return 1;
  return 0;
}

// Returns 1 only when the base class finds the blend closed. Otherwise it returns 0, and status
// may be changed to tell the caller that an end held back by the specifications has been released.
int KRORlmBlend::CheckIfClosed(int& status) {
  if (KROBlendRlm::CheckIfClosed(status)) return 1;
  const int s = status;
  // The search for held ends goes on only for a status of 0 or one with bit 2 set; any other
  // status is passed on as the base class left it.
  if (s != 0 && !(s & 2)) return 0;
  for (int i = 1; i <= GetNumberOfRibs(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    if (!r) continue;
    for (int d : {-1, 1}) {
      if (!r->HasToPropag(d)) continue;
      // Extrapolating the relimited blend ribbon is the operator's; without
      // an operator only the specifications' marks are cleared.
      if (r->IsInactiveBecauseOfSpecs(d)) {
        // The sum starts from the saved status, so several released ends add 6 just once: 0
        // becomes 6 and 2 becomes 8, whatever the number of ends.
        status = s + 6;
        r->UnsetInactiveBecauseOfSpecs(d);
      }
    }
  }
  return 0;
}

// Finds the ribbon that follows in direction d. The base class is asked first; with search set, a
// miss is followed by a walk along the blend ribbon being relimited, from the place where this
// ribbon ends to the first other ribbon that touches one of its tracks.
KRORlmRib* KRORlmBlend::GetNextRib(int d, KRORlmRib* ribbon, bool search) {
  if (!ribbon) return nullptr;
  KRORlmRib* next = KROBlendRlm::GetNextRib(d, ribbon, false);
  if (next || !search) return next;
  KROTopRibNuplet* last = ribbon->GetEndNuplet(d);
  KROTopRib* blend = ribbon->GetRibToRelimit();
  if (!last || !blend) return nullptr;
  KROVertex* vertex = last->GetEndVertex(d, 1);
  KROCell* track = last->GetTrack(1);
  if (!track || track->GetDimension() != 1) return nullptr;
  int32_t k = 0, m = 0;
  int orientation = 0;
  // TouchRib fills in the support k and the nuplet m of the blend ribbon at which this ribbon's
  // last track touches it. Without such a touch there is no starting point for the walk.
  if (!blend->TouchRib(static_cast<KROEdge*>(track), vertex, k, m, orientation, false)) return nullptr;
  // The relimitation ribbon may run against the blend ribbon, so the direction is converted: d = 1
  // with a relative orientation of -1 walks the blend nuplets downwards.
  const int e = d * ribbon->GetRelativeOrientation();
  const int32_t limit = blend->GetEndNupletIndex(e);
  // The walk starts one nuplet past the touched one and includes the end nuplet; the loop test
  // changes with the sign of e.
  for (int32_t i = m + e; e > 0 ? i <= limit : i >= limit; i += e) {
    KROTopRibNuplet* n = blend->GetNuplet(i);
    if (!n) return nullptr;
    KROCell* t = n->GetTrack(k);
    // A nuplet whose track on this side is not an edge cannot carry a ribbon, so it is stepped
    // over instead of ending the walk.
    if (!t || t->GetDimension() != 1) continue;
    // The vertex is the one met first in the walking direction, hence the end -e.
    KROVertex* v = n->GetEndVertex(-e, k);
    for (int j = 1; j <= GetNumberOfRibs(); ++j) {
      KRORlmRib* x = GetRlmRib(j);
      if (!x || x == ribbon) continue;
      int32_t xs = 0, xi = 0;
      int xo = 0;
      if (x->TouchRib(static_cast<KROEdge*>(t), v, xs, xi, xo, false)) return x;
    }
  }
  return nullptr;
}

void KRORlmBlend::UpdateCuttingsAndMerge() {
  KROBlendRlm::UpdateCuttingsAndMerge();
  // The base class handles the ribbons of the list; the support closing ribbons are not in it and
  // need their cutting updated here.
  for (int32_t i = 1; i <= _supportClosing.Size(); ++i)
    if (KROTopRib* rib = _supportClosing[i]) rib->UpdateInternalCutting(0, 0, 0);
}

// Adds a condition to the base answer. When both ribbons lie on the same domain on their non-skin
// support, that answer stands as it is. In every other case, including a missing macro tool, a
// connection through an exit nuplet is refused and the result is reduced to 1 or 0.
int KRORlmBlend::CanBeConnected(KRORlmRib* a, KRORlmNuplet* na, int da, KRORlmRib* b, KRORlmNuplet* nb, int db) {
  const int answer = KROBlendRlm::CanBeConnected(a, na, da, b, nb, db, false);
  KROTopRibMacroTool* ta = a ? a->GetMacroTool() : nullptr;
  KROTopRibMacroTool* tb = b ? b->GetMacroTool() : nullptr;
  if (ta && tb && ta->GetSupportDomain(OtherOfRib(a)) == tb->GetSupportDomain(OtherOfRib(b))) return answer;
  return answer != 0 && !IsExitNuplet(na) && !IsExitNuplet(nb) ? 1 : 0;
}

// Tests the end of a against the start of b, so the order of the arguments matters.
int KRORlmBlend::CanBeConnected(KRORlmRib* a, KRORlmRib* b) {
  if (!a || !b) return 0;
  return CanBeConnected(a, AsRlm(a->GetEndNuplet(1)), 1, b, AsRlm(b->GetEndNuplet(-1)), -1);
}

// ---- lists of ribbon ends and vertices

void KRORlmBlend::UnsetFreeDirections(KRORawCollPV& ribs, KRORawCollint& sides) {
  // Both lists are read in step, entry i of sides giving the end of ribbon i; the loop stops at
  // the shorter one.
  for (int32_t i = 1; i <= ribs.Size() && i <= sides.Size(); ++i) {
    KRORlmRib* r = static_cast<KRORlmRib*>(ribs[i]);
    if (r && OnFreeBorder(r, sides[i], OtherOfRib(r))) r->UnsetFreeDir(sides[i]);
  }
}

// Takes at most one exit nuplet off a propagating end, then returns false at once. The caller has
// to repeat the call until it returns true, which means that no such end is left.
bool KRORlmBlend::RemoveOutEndings() {
  for (int i = 1; i <= GetNumberOfRibs(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    if (!r) continue;
    for (int d : {-1, 1}) {
      if (!r->HasToPropag(d)) continue;
      int32_t index = 0;
      if (!IsExitNuplet(r->GetEndNuplet(d, &index))) continue;
      // A ribbon made of a single nuplet cannot be shortened without becoming empty, so this
      // raises an error.
      if (r->GetEndNupletIndex(-1) == r->GetEndNupletIndex(1)) KRO_FILLET_RAISE(KROFilletBadNuplet);
      // The end moves inwards by one: a ribbon over nuplets 3 to 7 becomes 3 to 6 at end 1, or 4
      // to 7 at end -1.
      if (d == 1)
        r->SetEndOfRib(index - 1, 1);
      else
        r->SetStartOfRib(index + 1);
      return false;
    }
  }
  return true;
}

// Turns ribbon ends into the vertices they reach on the non-skin support. Ends off a free border
// or without a vertex are dropped and a shared vertex is stored once, so the result can be shorter
// than the input.
void KRORlmBlend::ConvertRibAndDirToVertex(KRORawCollPV& ribs, KRORawCollint& sides, KROListPtrKROVertex& vertices) {
  if (ribs.Size() != sides.Size()) KRO_FILLET_RAISE(KROFilletInternal);
  for (int32_t i = 1; i <= ribs.Size(); ++i) {
    KRORlmRib* r = static_cast<KRORlmRib*>(ribs[i]);
    const int o = OtherOfRib(r);
    if (!OnFreeBorder(r, sides[i], o)) continue;
    KROSupContact contact;
    if (EndContact(r, sides[i], o, contact) && contact.GetEndVertex() && vertices.Locate(contact.GetEndVertex()) == 0)
      vertices.Append(contact.GetEndVertex());
  }
}

// The reverse conversion: for each vertex, the first ribbon end on a free border that reaches it.
// A vertex without a matching end adds nothing, so entries do not line up with the vertices, but
// ribs and sides stay in step with each other.
void KRORlmBlend::ConvertVertexToRibAndDir(KROListPtrKROVertex& vertices, KRORawCollPV& ribs, KRORawCollint& sides) {
  for (int32_t v = 1; v <= vertices.Size(); ++v) {
    bool found = false;
    for (int i = 1; i <= GetNumberOfRibs() && !found; ++i) {
      KRORlmRib* r = GetRlmRib(i);
      if (!r) continue;
      const int o = OtherOfRib(r);
      for (int d : {-1, 1}) {
        if (!OnFreeBorder(r, d, o)) continue;
        KROSupContact contact;
        if (EndContact(r, d, o, contact) && contact.GetEndVertex() == vertices[v]) {
          ribs.Append(r);
          sides.Append(d);
          found = true;
          break;
        }
      }
    }
  }
}

// ---- journal

void KRORlmBlend::RecordCreatedInEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges) {
  KROListPtrKROCell cells;
  // A skin closing ribbon is recorded on its skin support, the others on the opposite one. All of
  // them collect into the same cell list, from which the edges are picked below.
  for (int i = 1; i <= GetNumberOfRibs(); ++i)
    if (KRORlmRib* r = GetRlmRib(i)) r->RecordCreatedEdges(journal, IsSkinClosing(r) ? SkinOfRib(r) : OtherOfRib(r), false, &cells);
  for (int32_t i = 1; i <= _supportClosing.Size(); ++i)
    if (KROTopRib* r = _supportClosing[i]) r->RecordCreatedEdges(journal, OtherOfRib(r), false, &cells);
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (cells[i] && cells[i]->GetDimension() == 1) edges.Append(static_cast<KROEdge*>(cells[i]));
}

// Reports the tracks of the macro tools' special nuplets as created from the support cell they lie
// on, and returns those that are edges. Without a journal nothing is reported and no edge is
// returned.
void KRORlmBlend::RecordCreatedOutEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges) {
  std::vector<KROTopRibMacroTool*> visited;
  KROListPtrKROCell recorded;
  for (int i = 1; i <= GetNumberOfRibs(); ++i) {
    KRORlmRib* r = GetRlmRib(i);
    KROTopRibMacroTool* tool = r ? r->GetMacroTool() : nullptr;
    // Several ribbons can share a macro tool; its special nuplets are gone through once.
    if (!tool || std::find(visited.begin(), visited.end(), tool) != visited.end()) continue;
    visited.push_back(tool);
    const int o = OtherOfRib(r);
    for (int32_t j = 1; j <= tool->GetNbSpecialNuplet(); ++j) {
      int32_t values[3] = {0, 0, 0};
      KROTopRibNuplet* n = tool->GetSpecialNuplet(j, values);
      if (!n) continue;
      KROCell* track = n->GetTrack(o);
      KROTopRibSupport* support = n->GetSupp(o);
      KROCell* cell = support ? support->GetSuppCell() : nullptr;
      // The list of recorded tracks keeps a track met under two nuplets from being reported twice.
      if (!track || !cell || recorded.Locate(track) > 0 || !journal) continue;
      recorded.Append(track);
      if (track->GetDimension() == 1) edges.Append(static_cast<KROEdge*>(track));
      KROListPtrKROGeometry from;
      from.Append(cell);
      journal->ReportCreation(from, track, new KROPLXJournalInfo(1));
    }
  }
}

// ---- closing ribbons

bool KRORlmBlend::CompleteSkinRelimitation() {
  // The count is taken before the loop because Append lengthens the list; the planar ribbons added
  // here are not themselves visited.
  const int count = GetNumberOfRibs();
  for (int i = 1; i <= count; ++i) {
    KRORlmRib* rib = GetRlmRib(i);
    if (!rib) continue;
    for (int end : {-1, 1}) {
      if (!rib->HasToPropag(end)) continue;
      const int s = SkinOfRib(rib);
      int32_t index = 0;
      KROTopRibNuplet* last = rib->GetEndNuplet(end, &index);
      KROTopRibSupport* support = last ? last->GetSupp(s) : nullptr;
      KROCell* cell = support ? support->GetSuppCell() : nullptr;
      // The closing ribbon is laid on a face of the skin, so an end resting on anything else makes
      // the whole completion fail. Ribbons added for earlier ends stay in place.
      if (!cell || cell->GetDimension() != 2) return false;
      KROSupContact contact;
      last->GetSupContact(end, 0, s, contact);
      KRORlmMacroTool* tool = RlmTool(rib);
      if (!tool || !contact.GetEndVertex()) return false;
      KROMathVector d1, d2;
      KROPlanarRibMaker::GetFilletInsideDirection(rib, index, contact.GetEndVertex(), s, d1, d2);
      std::unique_ptr<KROPlanarRibMaker> maker(new KROPlanarRibMaker(
          tool->GetSupportBody(s), tool->GetSupportDomain(s), s, tool->GetCreationBody(), d1, end));
      maker->SetSecondDirection(d2);
      maker->SetInit(contact.GetEndVertex(), static_cast<KROFace*>(contact.GetBaseCell() ? contact.GetBaseCell() : cell),
                     contact.GetTrackCell(), support->GetOrientation());
      KROPlanarRibMaker* m = maker.get();
      // The maker is stored before it runs, because the ribbon it returns goes on using the
      // maker's macro tool. The plain pointer m stays valid after the move.
      _makers.push_back(std::move(maker));
      m->Run(false);
      KRORlmRib* planar = m->GetRib();
      if (!planar) return false;
      const int at = Append(planar);
      _skinClosing.Append(planar);
      // A connexion goes from the end of one ribbon to the start of the next, so the planar ribbon
      // comes second at end 1 and first at end -1.
      if (end == 1)
        SetConnexion(rib, planar);
      else
        SetConnexion(planar, rib);
      planar->SetNumScar(rib->GetNumScar());
      SetSplitSkinToRlm();
      if (CheckIfEnded(at, end) == 8) RunAway(end == 1 ? 1 : 0, at);
    }
  }
  return true;
}

// _reached and _reachedSides are parallel lists filled by CloseSupport; entry i of both names one
// ribbon end.
bool KRORlmBlend::IsReached(KRORlmRib* rib, int end) const {
  for (int32_t i = 1; i <= _reached.Size(); ++i)
    if (_reached[i] == rib && _reachedSides[i] == end) return true;
  return false;
}

// Gives the two directions at a ribbon's end on its skin support; false when there is no end
// nuplet or no vertex there.
bool KRORlmBlend::GetGeoDirection(KRORlmRib* rib, int end, KROMathVector& d1, KROMathVector& d2) {
  int32_t index = 0;
  KROTopRibNuplet* n = rib ? rib->GetEndNuplet(end, &index) : nullptr;
  if (!n) return false;
  const int s = SkinOfRib(rib);
  KROSupContact contact;
  n->GetSupContact(end, 0, s, contact);
  if (!contact.GetEndVertex()) return false;
  KROPlanarRibMaker::GetFilletInsideDirection(rib, index, contact.GetEndVertex(), s, d1, d2);
  return true;
}

// Tells whether the end of a and the start of b still leave a gap on the support. Contacts of type
// bit 16 are compared first, then, if an exit nuplet is involved, the vertices that both sides
// reach.
bool KRORlmBlend::IncompleteRelim(KRORlmRib* a, KRORlmRib* b) {
  if (!a || !b || !a->GetMacroTool()) KROTopRibObject::ThrowInternalError();
  const int o = OtherOfRib(a);
  KROSupContact ca;
  if (!EndContact(a, 1, o, ca)) return true;
  bool settled = false;
  if ((ca.GetContactType() & 16) && ca.GetLinkCell()) {
    if (!b->GetMacroTool()) KROTopRibObject::ThrowInternalError();
    KROSupContact cb;
    EndContact(b, -1, OtherOfRib(b), cb);
    // Both contacts need the bit. They then settle the junction by leading to the same link cell
    // or by lying on different support domains.
    settled = (cb.GetContactType() & 16) &&
              (cb.GetLinkCell() == ca.GetLinkCell() ||
               b->GetMacroTool()->GetSupportDomain(o) != a->GetMacroTool()->GetSupportDomain(o));
  }
  if (!settled && (IsExitNuplet(a->GetEndNuplet(1)) || IsExitNuplet(b->GetEndNuplet(-1)))) {
    // For an exit nuplet the vertex reached is the last one of its extrapolation edge ribbon; for
    // other nuplets it is the end vertex on the non-skin support.
    auto vertexAt = [](KRORlmRib* r, int end) -> KROVertex* {
      KROTopRibNuplet* n = r->GetEndNuplet(end);
      KRORlmOutNuplet* exit = dynamic_cast<KRORlmOutNuplet*>(n);
      if (exit) {
        int direction = 0;
        int16_t orientation = 0;
        KRORlmRib* edge = exit->GetExtrapolationEdgeRibbon(end, direction, orientation);
        KROTopRibNuplet* last = edge ? edge->GetEndNuplet(1) : nullptr;
        return last ? last->GetEndVertex(1, 1) : nullptr;
      }
      return n ? n->GetEndVertex(end, OtherOfRib(r)) : nullptr;
    };
    settled = vertexAt(a, 1) == vertexAt(b, -1);
  }
  return !settled;
}

// Builds a planar ribbon on the non-skin support from one end of a ribbon. True covers both a
// finished run and an end that needs no closing; false means that no starting direction could be
// found. With next given, the planar ribbon may stop at that ribbon's facing end.
bool KRORlmBlend::CloseSupport(KRORlmRib* rib, int end, KROEndShellFunction function, const KROMathVector* first,
                               const KROMathVector* second, KRORlmRib* next) {
  int32_t index = 0;
  KROTopRibNuplet* e = rib ? rib->GetEndNuplet(end, &index) : nullptr;
  KRORlmMacroTool* tool = RlmTool(rib);
  if (!e || !tool) return true;
  const int s = tool->GetSkinToRlm(), o = 3 - s;
  KROSupContact contact;
  e->GetSupContact(end, 0, o, contact);
  if (!OnFreeBorder(rib, end, o)) return true;
  KROTopRibSupport* support = e->GetSupp(o);
  KROMathVector d1, d2;
  bool withSecond = second != nullptr;
  if (first) {
    KROMathPoint point;
    KROMathVector normal;
    if (!e->EvalOnNuplet(end, o, 3, &point, &normal)) return false;
    // The cross product turns the given direction by a right angle about the vector evaluated at
    // the end. The sign is flipped at end 1 so that the two ends of a ribbon are treated as mirror
    // images.
    d1 = *first ^ normal;
    if (end == 1) d1 = d1 * -1.0;
    if (second) d2 = *second;
  } else {
    if (!contact.GetEndVertex()) return false;
    KROPlanarRibMaker::GetFilletInsideDirection(rib, index, contact.GetEndVertex(), s, d1, d2);
    withSecond = true;
  }
  std::unique_ptr<KROPlanarRibMaker> maker(
      new KROPlanarRibMaker(tool->GetSupportBody(o), tool->GetSupportDomain(o), o, tool->GetCreationBody(), d1, end));
  if (withSecond) maker->SetSecondDirection(d2);
  if (function) maker->SetEndingShellFunction(function);
  maker->SetInit(contact.GetEndVertex(), static_cast<KROFace*>(contact.GetBaseCell()), contact.GetTrackCell(),
                 support ? support->GetOrientation() : 1);
  if (next) {
    KROSupContact nc;
    EndContact(next, -end, OtherOfRib(next), nc);
    maker->SetExit(nc.GetEndVertex(), static_cast<KROFace*>(nc.GetBaseCell()), nullptr, nc.GetTrackCell(), 128);
  }
  maker->Run(true);
  KRORlmRib* planar = maker->GetRib();
  // The run has closed the gap from both sides, so the facing end of next is noted and
  // CompleteSupportRelimitation does not close it again.
  if (next && maker->WasExitReached()) {
    _reached.Append(next);
    _reachedSides.Append(-end);
  }
  _makers.push_back(std::move(maker));
  if (planar) {
    _supportClosing.Append(planar);
    planar->RemoveUnusedNuplets(0);
  }
  return true;
}

// Goes through the connexions and closes the support on both sides where needed. A connexion with
// a skin closing ribbon is judged by that ribbon's two neighbours, any other by its own two
// ribbons. The first failure stops the loop.
bool KRORlmBlend::CompleteSupportRelimitation() {
  bool ok = true;
  for (int32_t i = 1; i <= GetNbConnexion() && ok; ++i) {
    KRORlmRib *a = nullptr, *b = nullptr;
    GetConnexion(i, a, b);
    KRORlmRib* r = nullptr;
    int d = 0;
    if (IsSkinClosing(a)) {
      r = a;
      d = 1;
    } else if (IsSkinClosing(b)) {
      r = b;
      d = -1;
    }
    if (r) {
      // n1 is the ribbon on the other side of this connexion and n2 the neighbour at the planar
      // ribbon's opposite end. They face the planar ribbon with their ends -d and d.
      KRORlmRib* n1 = GetNextRib(d, r, false);
      KRORlmRib* n2 = GetNextRib(-d, r, false);
      if (!n1) {
        ok = false;
        break;
      }
      const int o = OtherOfRib(n1);
      const bool free1 = OnFreeBorder(n1, -d, o);
      const bool free2 = n2 && OnFreeBorder(n2, d, o);
      // With both neighbours present, closing is needed when exactly one is on a free border. If
      // both are, nothing is built; if neither is, the completion fails.
      const bool relimit = free1 ? (n2 && !free2) : free2;
      if (!free1 && !free2) ok = false;
      if (ok && relimit && !IsReached(n1, -d)) {
        KROEndShellFunction function = nullptr;
        if (KROBlendRib* blend = dynamic_cast<KROBlendRib*>(n1->GetRibToRelimit()))
          if (KROBlendMacroTool* tool = blend->GetBlendMacroTool())
            if (KRORibInit* init = tool->GetBlendInit()) function = init->GetSkinOptions().GetEndShellFunction();
        // CloseSupport starts from n1 and returns without building anything unless n1 itself is on
        // a free border.
        ok = CloseSupport(n1, -d, function, nullptr, nullptr, n2);
      }
      continue;
    }
    // Ribbons with the same scar number need no closing between them.
    if (a->GetNumScar() == b->GetNumScar() || !IncompleteRelim(a, b)) continue;
    KROMathVector d1, d2;
    // If the last exported nuplet is the end nuplet, no direction is passed and CloseSupport
    // derives its own. Otherwise the direction comes from the facing end of the other ribbon, and
    // failing to get it fails the completion.
    const bool aDone = a->GetLastExported() == a->GetEndNuplet(1);
    const bool okA = aDone || GetGeoDirection(b, -1, d1, d2) ? CloseSupport(a, 1, nullptr, aDone ? nullptr : &d1, nullptr, nullptr) : false;
    if (!okA) {
      ok = false;
      break;
    }
    const bool bDone = b->GetLastExported() == b->GetEndNuplet(-1);
    KROMathVector e1, e2;
    ok = (bDone || GetGeoDirection(a, 1, e1, e2)) && CloseSupport(b, -1, nullptr, bDone ? nullptr : &e1, nullptr, nullptr);
  }
  return ok;
}
