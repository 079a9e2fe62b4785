// The relimitation macro tool and tool.
#include "KRORlmMacroTool.h"

#include "KROCrvParam.h"
#include "KRORelimCandidateFaces.h"
#include "KRORibErrors.h"
#include "KRORlmClasses.h"
#include "KRORlmNuplet.h"
#include "KRORlmUtil.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopSharpness.h"
#include "KROVertex.h"

// Chooses and configures the tools that relimit a ribbon on two supports, and answers their
// questions on sides, solution types and candidate order. GetTool picks a kind from the support
// opposite the skin to relimit and reuses a tool of that kind if there is one; the kind then
// decides which nuplet the tool creates. The tool keeps a pointer to its macro tool and forwards
// its settings queries there. Edges and faces gathered beforehand by the isotopo setters, together
// with the parting element, steer the type decisions made later in GetTypeSol and GetTypeOfRlm.
KRO_DEFINE_CLASS_POOL(KRORlmMacroTool, 10)
KRO_DEFINE_CLASS_POOL(KRORlmTool, 20)

namespace {
constexpr unsigned int kBadNumberOfSupports = 0x2000e;
}  // namespace

// ------------------------------------------------ tool

KRORlmTool::KRORlmTool(KRORlmMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                       const KROListPtrKRODomain& domains)
    : KROTopRibTool(macroTool, creationBody, bodies, domains), _rlmMacro(macroTool) {}

KROTopRibNuplet* KRORlmTool::CreateNuplet() {
  // The kind is set by GetTool before the tool is handed out; anything but 2 gives an in nuplet.
  if (_kind == 2) return new KRORlmOutNuplet();
  return new KRORlmInNuplet();
}

// Lets the base class build the contacts, then adds two adjustments that apply only when skin 1 or
// 2 is relimited and there is a previous nuplet. The first makes a second attempt after a failure,
// the second moves the contact of the relimited skin onto the other support.
bool KRORlmTool::BuildContacts(KROTopRibNuplet* previous, KROTopRibNuplet* nuplet, int end,
                               KROSupContact* contacts) {
  bool ok = KROTopRibTool::BuildContacts(previous, nuplet, end, contacts);
  const int skin = GetSkinToRlm();
  // The supports are numbered 1 and 2, so skin 1 gives 2 and skin 2 gives 1.
  const int other = 3 - skin;
  if (!ok && previous && (skin == 1 || skin == 2)) {
    auto* p = dynamic_cast<KRORlmOutNuplet*>(previous);
    auto* q = dynamic_cast<KRORlmOutNuplet*>(nuplet);
    KRORlmOutNuplet* x = p ? p : q;
    // The end is seen from the out nuplet. When that is the new nuplet and not the previous one,
    // the step between the two runs the other way.
    const int e = p ? end : -end;
    KROTopRibNuplet* y = p ? nuplet : previous;
    int index = 0;
    KROTopRibSupport* next = x ? x->GetNextRelimSupport(e, 2, index) : nullptr;
    KROTopRibSupport* ys = y ? y->GetSupp(other) : nullptr;
    // The retry makes sense only if the out nuplet's next relimiting support lies on the same cell
    // as the neighbour's support.
    if (next && ys && next->GetSuppCell() && next->GetSuppCell() == ys->GetSuppCell()) {
      for (int k = 1; k <= 2; ++k) previous->GetSupContact(end, 0, k, contacts[k - 1]);
      KROTopRibNuplet* last = x->GetLastExtrapolationEdgeNuplet(e);
      KROCell* track = last ? last->GetTrack(1) : nullptr;
      const KROSupContact& c = contacts[other - 1];
      // The track of the last extrapolation edge becomes the link of the new contact; without one
      // the contact is marked as none. The new value is complete before the assignment overwrites
      // the entry that c refers to.
      contacts[other - 1] = KROSupContact(c.GetEndVertex(), track, c.GetTrackCell(), c.GetBaseCell(),
                                          track ? KROContactOnLink : KROContactNone);
      ok = KROTopRibTool::BuildContacts(nullptr, nuplet, end, contacts);
    }
  }
  if (ok && previous && (skin == 1 || skin == 2)) {
    const KROSupContact& c = contacts[skin - 1];
    KROVertex* v = c.GetEndVertex();
    KROCell* track = c.GetTrackCell();
    KROCell* base = c.GetBaseCell();
    KROTopRibSupport* rlm = previous->GetSupp(other);
    // Applies when the contact ends on a vertex with no link beyond it and its track bounds the
    // base cell. The contact then takes that vertex as its link and the previous nuplet's other
    // support as its base.
    if (v && (!c.GetLinkCell() || c.GetLinkCell() == v) && track && base && track->IsOnBorder(base) && rlm)
      contacts[skin - 1] = KROSupContact(v, v, track, rlm->GetSuppCell(), KROContactOnLink);
  }
  return ok;
}

// Unlike the settings queries, which fall back on defaults, this needs a macro tool and raises an
// error without one.
KRORlmUtil* KRORlmTool::CreateRlmUtil(KRORlmNuplet* nuplet, int end) const {
  if (!_rlmMacro) KRO_RIB_RAISE_INTERNAL();
  return _rlmMacro->CreateRlmUtil(nuplet, end);
}

KRORlmUtil* KRORlmMacroTool::CreateRlmUtil(KRORlmNuplet* nuplet, int end) const {
  return new KRORlmUtil(nuplet, end, GetPartingElement(), GetPartingSideMask(), GetPartingOption());
}

// Without a macro tool the skin is 0, which switches off both adjustments in BuildContacts, and
// the permissions below default to true.
int KRORlmTool::GetSkinToRlm() const { return _rlmMacro ? _rlmMacro->GetSkinToRlm() : 0; }
bool KRORlmTool::GetExtrapolEdge() const { return _rlmMacro ? _rlmMacro->GetExtrapolEdge() : true; }
bool KRORlmTool::CanSharpEdgesBeExtrapolated() const {
  return _rlmMacro ? _rlmMacro->CanSharpEdgesBeExtrapolated() : true;
}
bool KRORlmTool::CanBadFaceBeUsed() const { return _rlmMacro ? _rlmMacro->CanBadFaceBeUsed() : true; }

// ------------------------------------------------ macro tool

KRORlmMacroTool::KRORlmMacroTool(KROBody* creationBody, int skin, int16_t bestType, const KROListPtrKROBody& bodies,
                                 const KROListPtrKRODomain* domains, const KRORawCollint* orientations)
    : KROTopRibMacroTool(creationBody, 2, bodies, domains, orientations), _skin(skin), _bestType(bestType) {}

KRORlmMacroTool::~KRORlmMacroTool() = default;

KROTopRibTool* KRORlmMacroTool::GetTool(KROTopRibSupport** supports, int32_t count) {
  if (count != 2 || !supports) KRO_RIB_RAISE(kBadNumberOfSupports);
  int kind = 1;
  KRODomain* partingShell = nullptr;
  if (_skin == 1 || _skin == 2) {
    // The array starts at 0, so skin 1 looks at supports[1] and skin 2 at supports[0], the
    // opposite support in both cases.
    KROTopRibSupport* other = supports[2 - _skin];
    if (!other) KRO_RIB_RAISE(KRORibBadTopology);
    KROParting* parting = GetPartingElement();
    KROFace* face = dynamic_cast<KROFace*>(other->GetSuppCell());
    int flags = 0;
    if (parting && face && parting->IsPartingFace(face, &flags)) {
      partingShell = parting->GetPartingShell(face);
      // A parting face used on its second side takes its kind from the
      // parting element's cut of the initial shell, not defined yet.
      if (flags & 2) KRO_RIB_RAISE_INTERNAL();
      if (!(flags & 1) || !partingShell) KRO_RIB_RAISE(KRORibBadTopology);
    } else {
      // A support that still has an old support cell gives kind 2; otherwise its own solution type
      // is the kind.
      kind = other->GetOldSuppCell() ? 2 : other->GetSolType();
    }
  }
  KROParting* parting = GetPartingElement();
  for (KRORlmTool* tool : _rlmTools) {
    if (tool->GetKind() != kind) continue;
    if (parting) {
      // Reuse by the parting shell of the other support's domain.
      KRO_RIB_RAISE_INTERNAL();
    }
    // A reused tool is emptied first, so results of its former use must have been taken out before
    // this call.
    tool->Clear();
    return tool;
  }
  auto* tool = new KRORlmTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  tool->SetKind(kind);
  AddTool(tool);
  // AddTool registers the tool with the base class, while this typed list serves the search for a
  // tool to reuse.
  _rlmTools.push_back(tool);
  return tool;
}

// Support 1 keeps side 1 and support 2 side -1, swapped when _reversed is set. Another index gives
// 2, which GetTypeOfRlm takes as no known side.
int16_t KRORlmMacroTool::GetSideToKeep(int32_t index) {
  if (index == 1) return static_cast<int16_t>(_reversed ? -1 : 1);
  if (index == 2) return static_cast<int16_t>(_reversed ? 1 : -1);
  return 2;
}

// With skin 0 a free edge stops either support, otherwise only the one being relimited.
bool KRORlmMacroTool::IsStoppedByFreeEdge(int32_t index) { return _skin == 0 || index == _skin; }

void KRORlmMacroTool::ClearExitNuplet() {
  KROTopRibMacroTool::ClearExitNuplet();
  // The remembered vertex belongs to the exits being cleared; left in place, it would make
  // GetOriginalRib answer with an old ribbon number.
  _rememberedVertex = nullptr;
}

// The list is created on first use and a set already in it is not added again.
void KRORlmMacroTool::AddRelimCandidateFaces(KRORelimCandidateFaces* faces) {
  if (!_candidateFaces) _candidateFaces.reset(new KRORawCollPV());
  if (_candidateFaces->Locate(faces) == 0) _candidateFaces->Append(faces);
}

// Despite its name this adds to the edges and faces already gathered, so several calls build up
// one pool. Null sets are skipped, and a null array does nothing.
void KRORlmMacroTool::SetIsotopoInfoForOutNuplet(KRORelimCandidateFaces** sets, int32_t count) {
  for (int32_t i = 0; sets && i < count; ++i) {
    if (!sets[i]) continue;
    KROListPtrKROEdge edges;
    KROListPtrKROFace faces;
    sets[i]->GetListOfBorderEdges(edges);
    sets[i]->GetListOfInitialFaces(faces);
    _isoEdges.Append(edges);
    _isoFaces.Append(faces);
  }
}

void KRORlmMacroTool::SetIsotopoInfoForOutNuplet(const KROListPtrKROEdge& edges, const KROListPtrKROFace& faces) {
  _isoEdges.Append(edges);
  _isoFaces.Append(faces);
}

void KRORlmMacroTool::GetIsotopoInfoForOutNuplet(KROListPtrKROEdge& edges, KROListPtrKROFace& faces) const {
  edges = _isoEdges;
  faces = _isoFaces;
}

// The contact counts when its base face is among the gathered faces and its link is a gathered
// edge or a vertex on one. Edge and face are looked up separately, so they need not come from the
// same set.
bool KRORlmMacroTool::IsotopoInfoIncludesContact(const KROSupContact* contact) const {
  if (!contact || _isoEdges.Size() == 0 || _isoFaces.Size() == 0) return false;
  KROFace* face = dynamic_cast<KROFace*>(contact->GetBaseCell());
  if (!face || _isoFaces.Locate(face) == 0) return false;
  KROCell* link = contact->GetLinkCell();
  if (!link) return false;
  if (link->GetDimension() == 1) return _isoEdges.Locate(static_cast<KROEdge*>(link)) > 0;
  if (link->GetDimension() != 0) return false;
  for (int32_t i = 1; i <= _isoEdges.Size(); ++i)
    if (_isoEdges[i] && link->IsOnBorder(_isoEdges[i])) return true;
  return false;
}

// Only one vertex is remembered; a second call replaces the first.
void KRORlmMacroTool::SetOriginalRibForVertex(int number, KROVertex* vertex) {
  _rememberedRibbon = number;
  _rememberedVertex = vertex;
}

// Finds the number of the ribbon whose exit nuplet ends at the vertex. If ribbons 3 and 5 both do
// and only the nuplet of 5 lies in its ribbon's exported range, the answer is 5; if both or
// neither do, it is 3, the first found. No match gives 0.
int KRORlmMacroTool::GetOriginalRib(KROVertex* vertex, int d) const {
  // _rememberedVertex may be null as well, so a null vertex must be turned away before the
  // comparison.
  if (!vertex) return 0;
  if (vertex == _rememberedVertex) return _rememberedRibbon;
  int first = 0, inside = 0, nbInside = 0;
  for (int32_t i = 1; i <= GetNbExitNuplet(); ++i) {
    KROTopRib* ribbon = nullptr;
    KROTopRibNuplet* n = GetExitNuplet(i, &ribbon);
    if (!n || n->GetEndVertex(d, 1) != vertex) continue;
    const int number = GetNumRibOfExit(i);
    if (!first) first = number;
    if (!ribbon) continue;
    const int32_t from = ribbon->LastExported(-1), to = ribbon->LastExported(1);
    // A range starting below 1 is skipped entirely.
    for (int32_t k = from; k >= 1 && k <= to; ++k)
      if (ribbon->GetNuplet(k) == n) {
        if (!nbInside) inside = number;
        ++nbInside;
        break;
      }
  }
  return nbInside == 1 ? inside : first;
}

void KRORlmMacroTool::SetPropagateBeforeCompletion(KROTopRib* ribbon) {
  if (!_beforeCompletion) _beforeCompletion.reset(new KRORawCollPV());
  _beforeCompletion->Append(ribbon);
}

void KRORlmMacroTool::UnsetPropagateBeforeCompletion(KROTopRib* ribbon) {
  if (_beforeCompletion) _beforeCompletion->RemoveValue(ribbon);
}

bool KRORlmMacroTool::QueryPropagateBeforeCompletion(KROTopRib* ribbon) const {
  return _beforeCompletion && _beforeCompletion->Locate(ribbon) > 0;
}

// Starts from the default type and forces 2 if the track is one of the out edges or the contact
// belongs to the gathered isotopo data.
int KRORlmMacroTool::GetTypeSol(int, const KROSupContact* contact) const {
  int type = GetDefaultTypeSol();
  if (contact && _outEdges.Size() > 0) {
    KROEdge* track = dynamic_cast<KROEdge*>(contact->GetTrackCell());
    if (track && _outEdges.Locate(track) > 0) type = 2;
  }
  if (type != 2 && IsotopoInfoIncludesContact(contact)) type = 2;
  return type;
}

// Sorts the candidates after position m into four groups and writes them back group by group,
// keeping the order within each; the first m stay put. Take m = 1, bestType 1 and parting option
// bit 1 set, with candidate 2 plain of type 2, 3 parting with side 1 and 4 plain of type 1. If the
// nuplet's own support is not a parting face, the new order is 3, 4, 2.
void KRORlmMacroTool::ReorderCandidates(KROTopRibNuplet* nuplet, int32_t index, int32_t m, KROTopRibSupCand* set) {
  if (!set) return;
  const int32_t n = set->GetNbSupportCandidates();
  if (m < 0 || m >= n) return;
  KROParting* parting = GetPartingElement();
  // Groups: parting with side 1, parting without, plain of type 1, others.
  std::vector<KROTopRibSupport*> groups[4];
  for (int32_t k = m + 1; k <= n; ++k) {
    KROTopRibSupport* c = set->ReadSupportCandidate(k);
    KROFace* face = c ? dynamic_cast<KROFace*>(c->GetSuppCell()) : nullptr;
    int flags = 0;
    if (parting && face && parting->IsPartingFace(face, &flags))
      groups[(flags & 1) ? 0 : 1].push_back(c);
    else
      groups[(c && c->GetSolType() == 1) ? 2 : 3].push_back(c);
  }
  int filled = 0;
  for (const auto& g : groups) filled += g.empty() ? 0 : 1;
  // With only one group filled the order could not change.
  if (filled < 2) return;
  const int partingOrder[2] = {(GetPartingOption() & 1) ? 0 : 1, (GetPartingOption() & 1) ? 1 : 0};
  const int plainOrder[2] = {_bestType == 1 ? 2 : 3, _bestType == 1 ? 3 : 2};
  bool plainFirst = false;
  if (parting && nuplet) {
    KROTopRibSupport* own = nuplet->GetSupp(index);
    KROFace* face = own ? dynamic_cast<KROFace*>(own->GetSuppCell()) : nullptr;
    // When the nuplet already lies on a parting face, plain candidates go ahead of the parting
    // ones.
    plainFirst = face && parting->IsPartingFace(face);
  }
  std::vector<int> order;
  if (plainFirst) order = {plainOrder[0], plainOrder[1], partingOrder[0], partingOrder[1]};
  else order = {partingOrder[0], partingOrder[1], plainOrder[0], plainOrder[1]};
  // Every candidate, even a null one, went into exactly one group, so this refills positions m + 1
  // to n exactly.
  int32_t k = m + 1;
  for (int g : order)
    for (KROTopRibSupport* c : groups[g]) set->SetSupportCandidate(k++, c);
}

// Gives 1 for a parting face, or when the edge between the two supports is sharp or has the
// convexity that matches the support's orientation. The work lies in finding that edge and a
// vertex on it; if either can't be found, GetTypeSol decides.
int KRORlmMacroTool::GetTypeOfRlm(int d, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                                  KROTopRibSupport* candidate) {
  if (!nuplet || !candidate) KRO_RIB_RAISE(KRORibBadTopology);
  KROTopRibSupport* own = nuplet->GetSupp(index);
  KROFace* f = own ? dynamic_cast<KROFace*>(own->GetSuppCell()) : nullptr;
  KROFace* g = dynamic_cast<KROFace*>(candidate->GetSuppCell());
  KROCell* link = contact.GetLinkCell();
  if (KROParting* parting = GetPartingElement()) {
    if (g && parting->IsPartingFace(g)) return 1;
    // Here the ribbon leaves a parting face through an edge that does not bound the candidate.
    if (f && parting->IsPartingFace(f) && link && link->GetDimension() == 1 && !(g && link->IsOnBorder(g)))
      return 1;
  }
  KROEdge* e = nullptr;
  KROVertex* v = nullptr;
  if (link && link->GetDimension() == 1) {
    e = static_cast<KROEdge*>(link);
    v = contact.GetEndVertex();
  } else if (link && link->GetDimension() == 0 && g) {
    v = static_cast<KROVertex*>(link);
    auto* out = dynamic_cast<KRORlmOutNuplet*>(nuplet);
    if (out && out->GetRlmType() == 2) {
      KROCell* c = out->GetExtrapolationContactCell(d);
      if (c && c->GetDimension() == 1 && c->IsOnBorder(g)) e = static_cast<KROEdge*>(c);
    } else if (f) {
      const int16_t s = GetSideToKeep(index);
      if (s == 2) {
        KROListPtrKROCell common;
        f->GetCommonBorderCells(g, common, 1);
        for (int32_t k = 1; k <= common.Size(); ++k) {
          if (!common[k] || !v->IsOnBorder(common[k])) continue;
          if (e) {
            // A second common edge through the vertex makes the choice ambiguous, so none is used.
            e = nullptr;
            break;
          }
          e = static_cast<KROEdge*>(common[k]);
        }
      } else {
        // The side to keep is tried first, then the opposite one. An edge is accepted only if it
        // bounds the candidate and its base is still the own face.
        for (int16_t sense : {s, static_cast<int16_t>(-s)}) {
          // Each try starts from a fresh copy, so a failed search leaves no trace in the next.
          KROSupContact found(contact);
          if (!KROTopRib::FindEdgeAsLink(d, nuplet, index, sense, found, nullptr, nullptr)) continue;
          KROCell* l = found.GetLinkCell();
          if (l && l->GetDimension() == 1 && l->IsOnBorder(g) && found.GetBaseCell() == f) {
            e = static_cast<KROEdge*>(l);
            break;
          }
        }
      }
    }
  }
  KROCrvParam t;
  if (e && v && f && g && v->GetParamOnEdgeCurve(e, t)) {
    KROTopSharpness sharpness;
    if (KROEvalSharpness(e, f, g, t, sharpness)) {
      // Orientation -1 with convexity -1 gives 1 just as 1 with 1 does. own can't be null here
      // because f was read from it.
      if ((sharpness.sharpness & 2) || own->GetOrientation() * sharpness.convexity == 1) return 1;
    }
  }
  return GetTypeSol(d, &contact);
}
