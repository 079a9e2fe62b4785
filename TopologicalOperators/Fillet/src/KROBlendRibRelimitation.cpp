// The relimitation ribbons a blend ribbon builds along the borders of its
// exported faces, and the contacts of their free ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROFilletTraces.h"
#include "KROIntRibNuplet.h"
#include "KROPLXOutput.h"
#include "KRORlmBlend.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"

namespace {

// Per border slot (border b of surface s: 2 (s - 1) + b - 1).
struct BorderSlots {
  // Two slots per surface. With surfaces = 3 there are 6 slots, and 12 corner entries since each
  // slot has two ends.
  explicit BorderSlots(int surfaces)
      : current(static_cast<size_t>(2 * surfaces), nullptr),
        closed(static_cast<size_t>(2 * surfaces), nullptr),
        corner(static_cast<size_t>(4 * surfaces), nullptr),
        previousTrack(static_cast<size_t>(2 * surfaces), nullptr) {}
  // Ribbon still being extended on the slot; null before the first In step and after a gap or an
  // Out step.
  std::vector<KRORlmRib*> current;
  // Ribbon last ended by a gap, kept as the candidate to be connected to the next ribbon started
  // on the same slot.
  std::vector<KRORlmRib*> closed;
  // Filled where both borders end on one vertex. Slot 1 with end -1 gives index 2, with end 1
  // index 3.
  std::vector<KRORlmRib*> corner;  // slot, end: 2 slot + (end + 1) / 2
  // Track of the last step handled on the slot. Consecutive blend steps sharing a track yield a
  // single relimitation step.
  std::vector<KROCell*> previousTrack;
};

// Only a KRORlmBlend can refuse a connection; any other kind of relimitation accepts every pair.
bool Connectable(KROBlendRlm* rlm, KRORlmRib* a, KRORlmRib* b) {
  auto* blend = dynamic_cast<KRORlmBlend*>(rlm);
  return blend ? blend->CanBeConnected(a, b) != 0 : true;
}

// The edge a face uses twice (the seam of a closed surface).
bool IsSeamOf(const KROCell* edge, KROCell* cell) {
  // Rejects null cells, so callers may pass an unchecked link cell. The dimension 2 test is also
  // what justifies the static_cast to KROFace below.
  if (!edge || edge->GetDimension() != 1 || !cell || cell->GetDimension() != 2) return false;
  int uses = 0;
  std::unique_ptr<KROBoundaryIterator> it(static_cast<KROFace*>(cell)->CreateBoundaryIterator());
  while (KROCell* c = it->Next())
    if (c == edge) ++uses;
  return uses == 2;
}

}  // namespace

// Walks the exported steps surface by surface and border by border, turning each new track into a
// relimitation step that starts or extends the slot's ribbon. It then decides at the last In steps
// which ribbon ends still propagate, joins pointed ends, and sets the final exported parts. An end
// equal to excluded is left untouched, so 0 excludes neither.
void KROBlendRib::GetNupletOfRlm(KROBlendRlm* rlm, KRORawCollPV& macroTools, int excluded,
                                 unsigned char inactivateOnSpecs) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  if (!rlm || !macro) return;
  const int surfaces = macro->GetNbSurface();
  if (surfaces < 1) return;
  // Declared outside the direction loop: a ribbon left open, or a corner left unpaired, by the
  // first direction can still be continued or joined by the second.
  BorderSlots slots(surfaces);
  std::vector<KRORlmRib*> ribsMade;
  // A best direction of 0 falls back to -1, so the loop below visits both directions in every
  // case.
  const int first = GetBestDirection() ? GetBestDirection() : -1;
  for (int direction : {first, -first}) {
    int32_t from = 0, to = -1;
    if (!GetExportedPart(direction, from, to) || from < 1 || to < from) continue;
    for (int s = 1; s <= surfaces; ++s) {
      int b1 = 0, b2 = 0;
      macro->GetSurfBrdr(s, b1, b2);
      const int bothBorders[2] = {b1, b2};
      for (int border = 1; border <= 2; ++border) {
        const int b = bothBorders[border - 1];
        const size_t slot = static_cast<size_t>(2 * (s - 1) + border - 1);
        // Border numbers index macroTools from 1. A border without a tool gets no ribbon at all.
        auto* tool = b >= 1 && b <= macroTools.Size() ? static_cast<KRORlmMacroTool*>(macroTools[b]) : nullptr;
        if (!tool) continue;
        // The second border is run in the opposite sense. Hence its ribbons grow from end -1
        // below, and blend end e is ribbon end -e.
        const int orientation = border == 1 ? 1 : -1;
        for (int32_t k = from; k <= to; ++k) {
          KROBlendNuplet* n = BlendNuplet(k);
          if (!n) continue;
          KROTopRibSupport* support = n->GetSupp(b);
          KROCell* cell = support ? support->GetSuppCell() : nullptr;
          const int flags = n->GetSolTypeOnSupport(b);
          KROCell* track = n->GetTrack(b);
          KROFace* face = n->GetFace(b1, b2);
          // A step without face, support cell or track, or whose track is a mere vertex,
          // interrupts the border. The open ribbon moves to closed, and clearing the previous
          // track forces a new step even if the same track returns. Over several gaps in a row,
          // closed keeps the ribbon that ended first.
          if (!face || !cell || !track || track->GetDimension() == 0) {
            if (slots.current[slot]) slots.closed[slot] = slots.current[slot];
            slots.current[slot] = nullptr;
            slots.previousTrack[slot] = nullptr;
            n->SetRlmRib(nullptr, b, border);
            continue;
          }
          if (track != slots.previousTrack[slot]) {
            slots.previousTrack[slot] = track;
            // The relimitation step: the blend face (reversed) as skin,
            // the border's support cell relimiting, both on the track.
            const int skin = tool->GetSkinToRlm();
            KROTopRibSupport skinSupport(face, -1, 2, flags);
            KROTopRibSupport other(cell, support->GetOrientation(), 2, flags);
            KROTopRibSupport* supports[2] = {nullptr, nullptr};
            // The tool tells which rank the skin holds. With skin = 1 the blend face goes to index
            // 0 and the support cell to index 1; with skin = 2 they are exchanged.
            supports[skin - 1] = &skinSupport;
            supports[2 - skin] = &other;
            KROTopRibTool* rlmTool = tool->GetTool(supports, 2);
            KROTopRibNuplet* made = rlmTool->CreateNuplet(supports, 2);
            made->SwapTrack(1, track);
            made->SwapTrack(2, track);
            made->SetOrientation(orientation);
            made->SetTool(rlmTool);
            if (auto* inter = dynamic_cast<KROIntRibNuplet*>(made)) inter->SetType(1, 0);
            if (auto* relim = dynamic_cast<KRORlmNuplet*>(made)) relim->SetInitialSuppCellForRlm(cell);
            made->SetSolType(flags);
            made->LockSol();
            if (flags & KROBlendNuplet::SolIn) {
              KRORlmRib* rib = slots.current[slot];
              KROListPtrKROTopRibNuplet list;
              list.Append(made);
              if (!rib) {
                rib = new KRORlmRib(this, orientation);
                rib->SetMacroTool(tool);
                rib->SetList(list, 1, 1, 1);
                rib->SetTypeOfRlmRib(4);
                // Numbers the borders from 1 across all surfaces: border 2 of surface 2 gives 4,
                // one more than its slot index.
                rib->SetNumScar(border + 2 * (s - 1));
                rlm->Append(rib);
                // Its first step is exported; the steps appended follow
                // below, exported once the ribbon's ends are known.
                rib->UpdateExportedPart(1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
                ribsMade.push_back(rib);
                slots.current[slot] = rib;
                if (slots.closed[slot] && Connectable(rlm, slots.closed[slot], rib))
                  rlm->SetConnexion(slots.closed[slot], rib);
                slots.closed[slot] = nullptr;
              } else {
                const int at = border == 1 ? 1 : -1;
                // Blend steps are visited in increasing order, so border 1 gains its new step at
                // end 1 and border 2 at end -1. The index must be read before the insertion moves
                // that end.
                rib->InsertAt(rib->GetEndNupletIndex(at), at, nullptr, list, 1, 1);
                rib->UnsetDirection(at);
              }
            } else if (flags & KROBlendNuplet::SolOut) {
              // One value per end and one for the middle, which stays 16. An end takes 4 when its
              // vertex is in. Border 2 swaps the ends because it runs the other way.
              int32_t values[3] = {IsVertexIn(k, b, -1) ? 4 : 16, 16, IsVertexIn(k, b, 1) ? 4 : 16};
              if (border == 2) std::swap(values[0], values[2]);
              tool->SetSpecialNuplet(made, values);
              if (track->GetDimension() == 1) tool->AddEdgeForOutNuplet(static_cast<KROEdge*>(track));
              slots.current[slot] = nullptr;
              // An Out step breaks the border for good: dropping closed as well prevents a
              // connection between the ribbons on either side of it.
              slots.closed[slot] = nullptr;
            } else {
              if (flags & KROBlendNuplet::SolUndecided && KROFilletTracing())
                KROPLXOutput::_std_out << "\n-------> WARNING: des confusions n'ont pas ete retirees \n\n";
              // Neither a ribbon nor the tool has taken this step, so it is destroyed here. The
              // open ribbon stays current, and a later In step can still extend it.
              delete made;
              slots.closed[slot] = nullptr;
            }
          }
          KRORlmRib* rib = slots.current[slot];
          if ((flags & KROBlendNuplet::SolIn) && rib) {
            for (int e : {-1, 1}) {
              // With an In step on the ribbon, the end is judged on both borders together;
              // otherwise on this border alone.
              const int count = HasNupletIn() ? 2 : 1;
              const int supportsAsked[2] = {count == 2 ? b1 : b, b2};
              if (e == excluded || !IsLastIn(k, e, count, supportsAsked)) continue;
              const int d = border == 1 ? e : -e;
              KROVertex* v1 = n->GetEndVertex(e, b1);
              KROVertex* v2 = n->GetEndVertex(e, b2);
              // Both borders meet at one vertex here, so the ribbon ends on its twin rather than
              // on a free end.
              const bool pointed = v1 && v1 == v2;
              if (inactivateOnSpecs && !n->IsSpecMatching()) {
                rib->UnsetDirection(d);
                // The corner is recorded even when the end is inactivated, so the two borders are
                // still connected further down.
                if (pointed) slots.corner[2 * slot + static_cast<size_t>((d + 1) / 2)] = rib;
                if (!face) rib->SetInactiveBecauseOfSpecs(d);
              } else if (pointed) {
                rib->UnsetFreeDir(d);
                slots.corner[2 * slot + static_cast<size_t>((d + 1) / 2)] = rib;
              } else {
                KROSupContact contact;
                n->GetSupContact(e, 0, b, contact);
                const int32_t end = rib->GetEndNupletIndex(d);
                // The end propagates only if the contact has bit 16 set and the ribbon's end step
                // really is the one on this track. Both tracks of a step were set to the same
                // cell, so testing the first suffices.
                if ((contact.GetContactType() & 16) && end >= 1 && rib->GetNuplet(end)->GetTrack(1) == track &&
                    !ClosesAcrossSeam(from, to, k, e, b, contact))
                  rib->SetDirection(d);
              }
            }
          }
          // Every step records its ribbon, including those that share a track with the one before;
          // GetEndContacts finds the ribbons through this link.
          n->SetRlmRib(rib, b, border);
        }
      }
      // Pointed ends: the two borders' ribbons joined there.
      const size_t s1 = static_cast<size_t>(2 * (s - 1)), s2 = s1 + 1;
      // The ribbon arriving at the corner goes first in the connexion. At e = 1 border 1 arrives
      // by its end 1 and border 2 leaves by its end -1; at e = -1 the roles are reversed.
      for (int e : {-1, 1}) {
        KRORlmRib* r1 = slots.corner[2 * s1 + static_cast<size_t>((e + 1) / 2)];
        KRORlmRib* r2 = slots.corner[2 * s2 + static_cast<size_t>((-e + 1) / 2)];
        if (!r1 || !r2) continue;
        if (e == 1)
          rlm->SetConnexion(r1, r2);
        else
          rlm->SetConnexion(r2, r1);
        // Cleared once joined, so that the pass over the other direction does not connect the same
        // pair again.
        slots.corner[2 * s1 + static_cast<size_t>((e + 1) / 2)] = nullptr;
        slots.corner[2 * s2 + static_cast<size_t>((-e + 1) / 2)] = nullptr;
      }
    }
  }
  // A ribbon with an end to propagate keeps its first step alone exported,
  // on either border, so that it can rewind over the others (a ring whose
  // ends cross an edge of its support closes round it that way, whichever
  // border it runs along); one with none exports all its steps (they are
  // the blend's borders, and cut nothing off the skin).
  for (KRORlmRib* rib : ribsMade)
    if (!rib->HasToPropag(-1) && !rib->HasToPropag(1)) {
      rib->UpdateExportedPart(-1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
      rib->UpdateExportedPart(1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
    }
}

// The exported part's end at e crosses a seam of its support b where its
// other end comes back across the same seam at the same place (a ring about
// a closed surface cut at its seam): the border goes on, on the same face,
// into the other end, and there is nothing to relimit across the seam.
bool KROBlendRib::ClosesAcrossSeam(int32_t from, int32_t to, int32_t k, int e, int b, const KROSupContact& contact) {
  // Only the outermost step at end e can close the ring. When from equals to, the single step is
  // compared with itself, one end against the other.
  if (k != (e == -1 ? from : to)) return false;
  KROBlendNuplet* n = BlendNuplet(k);
  KROBlendNuplet* far = BlendNuplet(e == -1 ? to : from);
  if (!n || !far) return false;
  KROTopRibSupport* here = n->GetSupp(b);
  KROTopRibSupport* there = far->GetSupp(b);
  if (!here || !there || here->GetSuppCell() != there->GetSuppCell()) return false;
  KROCell* seam = contact.GetLinkCell();
  if (!IsSeamOf(seam, here->GetSuppCell())) return false;
  KROSupContact back;
  far->GetSupContact(-e, 0, b, back);
  // The far end must cross too, and through the very same edge; a seam crossed at one end only
  // leaves the ribbon to propagate.
  if (!(back.GetContactType() & 16) || back.GetLinkCell() != seam) return false;
  KROVertex* v = n->GetEndVertex(e, b);
  KROVertex* w = far->GetEndVertex(-e, b);
  // Two missing vertices are not a match: the ends must share an actual vertex.
  return v && v == w;
}

// Collects the contacts at the free ends of the ribbons recorded on one support. The four optional
// collections may be null: the All pair receives every free end met, the Sel pair those whose
// contact was kept.
void KROBlendRib::GetEndContacts(int support, KRORawCollPV& contacts, KROListPtrKROFace& faces,
                                 KRORawCollPV* ribsAll, KRORawCollint* sidesAll, KRORawCollPV* ribsSel,
                                 KRORawCollint* sidesSel) {
  KRORlmRib* previous = nullptr;
  const int32_t firstIn = GetLastIn(-1), lastIn = GetLastIn(1);
  for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib(); ++k) {
    KROBlendNuplet* n = BlendNuplet(k);
    if (!n) continue;
    for (KRORlmRib* rib : {n->GetRlmRib(support), n->GetDualRlmRib(support)}) {
      if (!rib) continue;
      // Neighbouring steps often share a ribbon, which one visit is enough to handle. When sides
      // are selected, though, the choice depends on the step k, so the repeats must be examined
      // too.
      if (rib == previous && !sidesSel) continue;
      previous = rib;
      auto* tool = dynamic_cast<KRORlmMacroTool*>(rib->GetMacroTool());
      // Rank of the support facing the skin: 2 when the skin is 1, and 1 when it is 2 or when the
      // tool is of another kind.
      const int other = tool ? 3 - tool->GetSkinToRlm() : 1;
      for (int which = 0; which < 2; ++which) {
        // Converts a blend end into a ribbon side. With relative orientation -1, the blend's start
        // (which = 0) is the ribbon's side 1.
        const int side = (which == 0 ? -1 : 1) * rib->GetRelativeOrientation();
        if (!rib->HasFreeEnd(side)) continue;
        if (ribsAll) ribsAll->Append(rib);
        if (sidesAll) sidesAll->Append(side);
        // Without ribsSel every free end is kept. With it, only the start side of the first In
        // step and the end side of the last one are.
        const bool selected = !ribsSel || (k == firstIn && which == 0) || (k == lastIn && which == 1);
        if (!selected) continue;
        KROTopRibNuplet* end = rib->GetEndNuplet(side);
        if (!end) continue;
        auto contact = std::make_unique<KROSupContact>();
        end->GetSupContact(side, 0, other, *contact);
        KROTopRibSupport* skin = end->GetSupp(3 - other);
        // A null face is appended when the skin is missing or not a face, keeping faces and
        // contacts matched index by index.
        faces.Append(skin ? dynamic_cast<KROFace*>(skin->GetSuppCell()) : nullptr);
        // The collection receives a raw pointer and this function gives up ownership, so the
        // contact outlives the call.
        contacts.Append(contact.release());
        if (ribsSel) ribsSel->Append(rib);
        if (sidesSel) sidesSel->Append(side);
      }
    }
  }
}
