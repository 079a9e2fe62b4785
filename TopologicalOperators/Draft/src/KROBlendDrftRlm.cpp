// The relimitation driver of one side of a draft.
#include "KROBlendDrftRlm.h"

#include "KROBody.h"
#include "KRODrftSelfIntersect.h"
#include "KROError.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopOpErrors.h"
#include "KROTopRibNuplet.h"

namespace {

// The error names the line of its caller.
[[noreturn]] void RaiseInternal(int line = __builtin_LINE()) {
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, line, nullptr);
  __builtin_unreachable();
}

// Gives 0 for a null ribbon or a macro tool of another kind, which the caller rejects because a
// skin index must be 1 or 2.
int SkinToRelimit(const KROTopRib* ribbon) {
  auto* tool = ribbon ? dynamic_cast<KRORlmMacroTool*>(ribbon->GetMacroTool()) : nullptr;
  return tool ? tool->GetSkinToRlm() : 0;
}

}  // namespace

KROBlendDrftRlm::KROBlendDrftRlm(int16_t side, bool splitSkin, KRODrftSelfIntersect* selfIntersect)
    : KROBlendRlm(splitSkin), _side(side), _selfIntersect(selfIntersect) {
  if (splitSkin) SetSplitSkinToRlm();
}

// The analysis may have been built with a pointer to this object, so it is destroyed in the body,
// before the members and the base class go.
KROBlendDrftRlm::~KROBlendDrftRlm() { _selfIntersect.reset(); }

// The side is tested when it is read, not in the constructor, so a wrong value raises at the first
// call here.
int16_t KROBlendDrftRlm::GetSide() const {
  if (_side != 1 && _side != -1) RaiseInternal();
  return _side;
}

// This object's own analysis hides the one of the base class. The pointer returned stays owned by
// this object.
KROSelfIntersect* KROBlendDrftRlm::GetSkinCuttingSelfIntersect() const {
  if (_selfIntersect) return _selfIntersect.get();
  return KROBlendRlm::GetSkinCuttingSelfIntersect();
}

// Replaces the analysis held so far and deletes it, so pointers obtained earlier become invalid.
KRODrftSelfIntersect* KROBlendDrftRlm::CreateDrftSelfIntersect() {
  _selfIntersect.reset(new KRODrftSelfIntersect(this));
  return _selfIntersect.get();
}

// Finds the relimitation ribbon and step behind both nuplets of each pair, builds one
// self-relimitation macro tool from the first pair, computes two contacts per crossing and lets
// the analysis cut the ribbons there. firsts[k] and seconds[k] belong together, hence the size
// check.
void KROBlendDrftRlm::RelimitSelfIntersectingPairs(const std::vector<KROTopRibNuplet*>& firsts,
                                                   const std::vector<KROTopRibNuplet*>& seconds) {
  if (firsts.size() != seconds.size()) RaiseInternal();
  const int count = GetNumberOfRibs();
  if (count == 0) return;
  const size_t pairs = firsts.size();
  // Per pair and side: the relimitation ribbon, its step's index and the
  // end of it that leaves the crossing.
  std::vector<KRORlmRib*> ribs[2] = {std::vector<KRORlmRib*>(pairs, nullptr),
                                     std::vector<KRORlmRib*>(pairs, nullptr)};
  std::vector<int32_t> indices[2] = {std::vector<int32_t>(pairs, 0), std::vector<int32_t>(pairs, 0)};
  std::vector<int> ends[2] = {std::vector<int>(pairs, 0), std::vector<int>(pairs, 0)};
  for (int r = 1; r <= count; ++r) {
    KRORlmRib* ribbon = GetRlmRib(r);
    if (!ribbon) continue;
    // Nuplets count from 1; a start below 1 makes the loop skip the ribbon.
    for (int32_t j = ribbon->GetStartOfRib(); j >= 1 && j <= ribbon->GetEndOfRib(); ++j) {
      auto* entry = dynamic_cast<KRORlmInNuplet*>(ribbon->GetNuplet(j));
      if (!entry || (entry->GetRlmType() & 1) == 0) continue;
      KROTopRibNuplet* initial = entry->GetInitialNuplet();
      if (!initial) continue;
      // The end depends on whether the step runs like its initial nuplet. With equal orientations
      // the first side takes end 1 and the second end -1; with opposite ones the signs swap.
      const bool agree = entry->GetOrientation() == initial->GetOrientation();
      // The scan goes on after a match, since one nuplet may belong to several pairs. A later
      // match for the same pair replaces the earlier one.
      for (size_t k = 0; k < pairs; ++k) {
        if (initial == firsts[k]) {
          ribs[0][k] = ribbon;
          indices[0][k] = j;
          ends[0][k] = agree ? 1 : -1;
        }
        if (initial == seconds[k]) {
          ribs[1][k] = ribbon;
          indices[1][k] = j;
          ends[1][k] = agree ? -1 : 1;
        }
      }
    }
  }
  // A pair with one side unresolved has no contact to compute, so it raises before anything is
  // built.
  for (size_t k = 0; k < pairs; ++k)
    if (!ribs[0][k] || !ribs[1][k]) RaiseInternal();
  // Must precede the reads of ribs[0][0] and ribs[1][0] below.
  if (pairs == 0) return;
  KRODrftSelfIntersect* analysis = _selfIntersect ? _selfIntersect.get() : CreateDrftSelfIntersect();
  // The self-relimitation macro tool on the skins of the first pair's
  // ribbons.
  auto* first = dynamic_cast<KRORlmMacroTool*>(ribs[0][0]->GetMacroTool());
  auto* second = dynamic_cast<KRORlmMacroTool*>(ribs[1][0]->GetMacroTool());
  if (!first || !second) RaiseInternal();
  const int skins[2] = {first->GetSkinToRlm(), second->GetSkinToRlm()};
  if ((skins[0] != 1 && skins[0] != 2) || (skins[1] != 1 && skins[1] != 2)) RaiseInternal();
  // Support 1 of the new tool comes from the first side and support 2 from the second; bodies and
  // domains follow the same order.
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(first->GetSupportBody(skins[0]));
  bodies.Append(second->GetSupportBody(skins[1]));
  domains.Append(first->GetSupportDomain(skins[0]));
  domains.Append(second->GetSupportDomain(skins[1]));
  KROBody* body = first->GetCreationBody();
  analysis->SetMToolSelfRelim(new KRORlmMacroTool(body, 0, 1, bodies, &domains, nullptr));
  KROTopRibMacroTool* selfTool = analysis->GetMToolSelfRelim();
  // The contacts at the crossings, each pair held by the self-relimitation
  // macro tool as an exit contact (the self-relimitation ribbons stop at
  // the other crossings).
  KROSelfIntersect::Crossings crossings;
  for (size_t k = 0; k < pairs; ++k) {
    // The array frees itself if a contact raises before the macro tool has received it.
    std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
    for (int side = 0; side < 2; ++side) {
      KRORlmRib* ribbon = ribs[side][k];
      const int skin = SkinToRelimit(ribbon);
      if (skin != 1 && skin != 2) RaiseInternal();
      ribbon->GetNuplet(indices[side][k])->GetSupContact(ends[side][k], 0, skin, pair[side]);
      if (!pair[side].GetBaseCell()) RaiseInternal();
    }
    if (body) {
      // When both contacts end on the same vertex, the body references it once.
      if (pair[0].GetEndVertex()) pair[0].AddRefOnEndVertex(body);
      if (pair[1].GetEndVertex() && pair[1].GetEndVertex() != pair[0].GetEndVertex())
        pair[1].AddRefOnEndVertex(body);
    }
    KROSupContact* held = pair.get();
    selfTool->SetExitContact(held);
    // Given up after SetExitContact has returned; the crossings keep the plain pointer.
    pair.release();
    // The five lists of the crossings grow together, so one index describes one crossing in all of
    // them.
    crossings.pairs.push_back(held);
    crossings.firsts.push_back(ribs[0][k]);
    crossings.seconds.push_back(ribs[1][k]);
    crossings.firstIndices.push_back(indices[0][k]);
    crossings.secondIndices.push_back(indices[1][k]);
  }
  // With no ribbon created there are no ends to close and no exported parts to update.
  if (analysis->CreateIntersectRibs(crossings) == 0) return;
  analysis->AddPlanarEndRibbons();
  analysis->UpdateExportedParts();
}

void KROBlendRlmInfo::Update(KROBlendRlm* relimitation, long a, long b, long c, RibType type, bool owner) {
  _relimitation = relimitation;
  _values[0] = a;
  _values[1] = b;
  _values[2] = c;
  _type = type;
  _owner = owner;
}

// Deletes the relimitation if this object owns it, else just forgets it. The pointer is nulled, so
// a second call does nothing.
void KROBlendRlmInfo::DestroyBlendRlm() {
  if (_relimitation && _owner) delete _relimitation;
  _relimitation = nullptr;
}

// A copy shares the pointer without owning it, which avoids a double delete. It must not be used
// once the owner has destroyed the relimitation.
KROBlendRlmInfo::KROBlendRlmInfo(const KROBlendRlmInfo& other)
    : _relimitation(other._relimitation), _type(other._type), _owner(false) {
  for (int i = 0; i < 3; ++i) _values[i] = other._values[i];
}

KROBlendRlmInfo& KROBlendRlmInfo::operator=(const KROBlendRlmInfo& other) {
  // Without this test, self-assignment would destroy an owned relimitation and then copy the null
  // left behind.
  if (this == &other) return *this;
  DestroyBlendRlm();
  _relimitation = other._relimitation;
  for (int i = 0; i < 3; ++i) _values[i] = other._values[i];
  _type = other._type;
  _owner = false;
  return *this;
}
