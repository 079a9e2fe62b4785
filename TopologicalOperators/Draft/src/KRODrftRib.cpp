// The draft ribbon: one interface over the neutral-line and reflect-line
// ribbons.
#include "KRODrftRib.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KRODomain.h"
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROLoop.h"
#include "KROShell.h"
#include "KROPoint.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROTopologicalOperator.h"
#include "KRODraftSurface.h"
#include "KRODraftSurfaceComputer.h"
#include "KROAddCurveAlong.h"
#include "KROEdgeCurve.h"
#include "KROExtandLimits.h"
#include "KROMathPoint2D.h"
#include "KROMathSetOfPointsND.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KROSurLimits.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROTypeCodes.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KROReflectDrftRib.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROTopTools.h"
#include "KROSupContact.h"
#include "KROSurface.h"
#include "KROTopOpErrors.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

// Builds the faces of a draft along a run of nuplets, for a neutral-line or a reflect-line ribbon.
// The constructor picks the macro tool and the ribbon by the draft type, and the queries forward
// to the ribbon through casts that rest on that type. CreateSkin drives the work: CreateDraftFaces
// cuts the live range into segments of one geometry, makes a draft surface for each, settles how
// neighbours meet, then builds loops that share their transversal edges and lists the nuplets the
// relimitation starts from. Each segment's surface computer hangs on its geometric nuplet
// meanwhile, so the surface and corner steps must come before its release. Arrays of two sides
// hold the convex side (low heights) at 0 and the concave side (high heights) at 1.
KRO_DEFINE_CLASS_POOL(KRODrftRib, 10)

namespace {

// The common refusal of input the ribbon cannot work with. Being marked as not returning, it may
// end a function that has a value to return; Throw must therefore leave by raising, since coming
// back from it would reach the unreachable mark, which is undefined behaviour.
[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

constexpr unsigned int kBadNuplet = 0x20011;

// An edge curve that holds further curves beside its reference: merged, or
// made from one curve and given its pcurves afterwards (as the sweeps and
// the booleans make their edges' curves).
bool HoldsCurves(const KROEdgeCurve* curve) {
  // Callers test this before they read an edge curve's first curve as its pcurve or add a mapped
  // curve to it, and raise where it fails.
  return curve->IsATypeOf(KROTypeEdgeCurveMerged) || curve->IsATypeOf(KROTypeEdgeCurveOneCurve);
}

// The three casts give null for a null nuplet as for one of another kind, so callers test the
// result and decide between a default answer and a raise.
KRONtrlDrftRibNuplet* AsNeutral(KROTopRibNuplet* n) { return dynamic_cast<KRONtrlDrftRibNuplet*>(n); }
// Out nuplets are tried separately, after AsNeutral, by the track and twist queries, which answer
// for both kinds.
KRONtrlDrftOutNuplet* AsNeutralOut(KROTopRibNuplet* n) { return dynamic_cast<KRONtrlDrftOutNuplet*>(n); }
KROReflectDrftRibNuplet* AsReflect(KROTopRibNuplet* n) { return dynamic_cast<KROReflectDrftRibNuplet*>(n); }

}  // namespace

// The macro tool is owned by a local pointer from the moment it is made, so that it is freed if
// the constructor is left early by a raise. Ownership passes to the ribbon in the last statement,
// once the tool is complete.
KRODrftRib::KRODrftRib(KROBody* creationBody, const std::vector<KROFace*>& facesToDraft,
                       const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains,
                       const KRORawCollint* orientations, const KROMathVector& pull, double angle, int draftType,
                       KROParting* parting, const std::vector<KROFace*>& neutralFaces)
    : _type(draftType) {
  std::unique_ptr<KROTopRibMacroTool> macro;
  if (draftType == NeutralDraft) {
    // A neutral draft needs at least one neutral face. The reflect branch does not read the
    // neutral faces, so an empty list is accepted there.
    if (neutralFaces.empty()) RaiseBadTopology();
    auto* neutral = new KRONtrlDrftRibMacroTool(creationBody, bodies, &domains, orientations);
    macro.reset(neutral);
    neutral->SetDirection(pull);
    neutral->SetAngle(angle);
    for (KROFace* face : facesToDraft) neutral->AddFaceToDraft(face);
    for (KROFace* face : neutralFaces) neutral->AddNeutralFace(face);
    // Checked once the direction, the angle and both lists of faces are set, and before a ribbon
    // is made for the tool.
    if (!neutral->CheckValidity()) RaiseBadTopology();
    _ribbon.reset(new KRONtrlDrftRib);
  } else if (draftType == ReflectDraft || draftType == ReflectDraftBoth) {
    // Both reflect types share this tool and this ribbon; what tells them apart is kept in _type
    // alone.
    auto* reflect = new KROReflectDrftRibMacroTool(creationBody, bodies, &domains, orientations);
    macro.reset(reflect);
    reflect->SetDirection(pull);
    reflect->SetAngle(angle);
    for (KROFace* face : facesToDraft) reflect->AddFaceToDraft(face);
    if (!reflect->CheckValidity()) RaiseBadTopology();
    _ribbon.reset(new KROReflectDrftRib);
  } else {
    RaiseBadTopology();
  }
  // Set through the base class, so a parting element reaches either kind of tool by the same call;
  // a null one leaves the tool as it is.
  if (parting) macro->SetPartingElement(parting, 0, 0);
  // The ribbon holds its macro tool from now on; the draft deletes it after
  // this object.
  _ribbon->SetMacroTool(macro.release());
}

KRODrftRib::~KRODrftRib() = default;

// An unknown type raises instead of counting as reflect: the forwarding methods choose their
// static_cast by this answer, and a wrong one would read the ribbon as a class it is not.
bool KRODrftRib::IsNeutral() const {
  if (_type == NeutralDraft) return true;
  if (_type == ReflectDraft || _type == ReflectDraftBoth) return false;
  RaiseBadTopology();
}

KROTopRibMacroTool* KRODrftRib::GetMacroTool() const { return _ribbon->GetMacroTool(); }
void KRODrftRib::SetMacroTool(KROTopRibMacroTool* macroTool) { _ribbon->SetMacroTool(macroTool); }
int32_t KRODrftRib::GetStartOfRib() const { return _ribbon->GetStartOfRib(); }
int32_t KRODrftRib::GetEndOfRib() const { return _ribbon->GetEndOfRib(); }
int KRODrftRib::IsClosed() const { return _ribbon->IsClosed(); }
KROListPtrKROTopRibNuplet& KRODrftRib::GetNupletList() { return _ribbon->GetNupletList(); }
int32_t KRODrftRib::GetNbNuplets() const { return _ribbon->GetNbNuplets(); }

// Nuplets are numbered from 1 to the count, both included. Anything else raises, so callers that
// look at a neighbour (k - 1 or k + 1) must test the ends themselves first.
KROTopRibNuplet* KRODrftRib::GetNuplet(int32_t i) const {
  if (i < 1 || i > _ribbon->GetNbNuplets())
    (new TopologicalOperatorsInternalError(kBadNuplet))->Throw(__FILE__, __LINE__, nullptr);
  return _ribbon->GetNuplet(i);
}

int32_t KRODrftRib::GetNupletIndex(const KROTopRibNuplet* nuplet) const { return _ribbon->GetNupletIndex(nuplet); }
void KRODrftRib::RemoveUnusedNuplets(int direction) { _ribbon->RemoveUnusedNuplets(direction); }
// The relimitation receives a plain pointer to the ribbon, which stays owned by this object. A
// null relimitation is ignored.
void KRODrftRib::UpdateRibToRelimit(KRORlmRib* relimitation) {
  if (relimitation) relimitation->SetRibToRelimit(_ribbon.get());
}

// Kept in order of arrival and once per pointer. The two methods below do the same for their
// lists.
void KRODrftRib::AddOuterRCF(KRORelimCandidateFaces* faces) {
  if (std::find(_outerRCF.begin(), _outerRCF.end(), faces) == _outerRCF.end()) _outerRCF.push_back(faces);
}

// CreateInitialRelimNuplets may bring the same edge several times, as when the track enters at a
// vertex and all the face's edges there are added, so repeats are dropped here.
void KRODrftRib::AddContactEdge(KROEdge* edge) {
  if (std::find(_contactEdges.begin(), _contactEdges.end(), edge) == _contactEdges.end())
    _contactEdges.push_back(edge);
}

void KRODrftRib::AddInitialSupport(KROTopRibSupport* support) {
  if (std::find(_initialSupports.begin(), _initialSupports.end(), support) == _initialSupports.end())
    _initialSupports.push_back(support);
}

// A live range that is not set gives false, so a ribbon without steps to judge does not count as
// outside. On a reflect ribbon the answer is false too, since IsNupletFromOut says no for each of
// its steps.
bool KRODrftRib::IsRibbonCompletelyOutside() {
  const int32_t start = GetStartOfRib(), end = GetEndOfRib();
  if (start < 1 || end < start) return false;
  for (int32_t k = start; k <= end; ++k)
    if (!IsNupletFromOut(GetNuplet(k))) return false;
  return true;
}

// A ribbon that is closed may still meet itself at a corner. It is smooth when its last and first
// steps lie on the same support cells, or when the last step propagates onto the first as one step
// does onto its neighbour.
bool KRODrftRib::IsSmoothlyClosed() {
  if (IsClosed() != 1) return false;
  const int32_t count = GetNbNuplets();
  if (count == 0) RaiseBadTopology();
  // The ends of the live range (the list's ends when it is not set): the
  // steps beyond it are no part of the closed ribbon.
  const int32_t start = GetStartOfRib(), end = GetEndOfRib();
  // With 10 nuplets and a live range of 2 to 9, nuplets 2 and 9 are compared; with a start of 0,
  // nuplets 1 and 10 are.
  const bool live = start >= 1 && end >= 1 && start <= count && end <= count;
  KROTopRibNuplet* first = GetNuplet(live ? start : 1);
  KROTopRibNuplet* last = GetNuplet(live ? end : count);
  if (first->GetDimension() != last->GetDimension()) RaiseBadTopology();
  bool same = true;
  for (int32_t i = 1; i <= first->GetDimension() && same; ++i)
    same = first->GetSupp(i)->GetSuppCell() == last->GetSupp(i)->GetSuppCell();
  return same || CheckPropagationBetweenAdjacentNuplets(1, last, first);
}

// Tells whether the second step carries on from the first on the given side, support by support;
// the first support that fails ends the test. Missing steps or different dimensions raise instead
// of giving false, since such steps cannot be compared.
bool KRODrftRib::CheckPropagationBetweenAdjacentNuplets(int side, KROTopRibNuplet* first, KROTopRibNuplet* second) {
  if (!first || !second || first->GetDimension() != second->GetDimension()) RaiseBadTopology();
  bool follows = true;
  for (int32_t i = 1; i <= first->GetDimension() && follows; ++i) {
    KROSupContact contact;
    first->GetSupContact(side, 0, i, contact);
    KROCell* cell = second->GetSupp(i)->GetSuppCell();
    if (first->GetSupp(i)->GetSuppCell() == cell) {
      KROSupContact other;
      second->GetSupContact(-side, 0, i, other);
      // On one and the same cell the steps must touch: the cell where the first ends on this side
      // has to be the one where the second begins, which is read on its opposite side.
      follows = other.GetLinkCell() == contact.GetLinkCell();
    } else {
      int orientation = 0;
      // On different cells the ribbon itself decides whether the second's cell is what the first
      // rolls onto through its contact.
      follows = _ribbon->IsNextRolling(side, first, i, contact, cell, 1, orientation) != 0;
    }
  }
  return follows;
}

// Collects the initial supports of the steps that count: those in or wholly confused on the
// initial index, and those that come from outside the faces.
void KRODrftRib::StoreInitialSupports() {
  const int initial = GetInitialIndex();
  for (int32_t k = 1; k <= GetNbNuplets(); ++k) {
    KROTopRibNuplet* nuplet = GetNuplet(k);
    bool counts = nuplet->IsInOrTotallyConfused(initial, nullptr) || IsNupletFromOut(nuplet);
    // A step along a kept edge counts if it has a special face. WithSpecialFace raises on a
    // neutral ribbon, but IsSpecialKeepEdge is false there, so the call is not reached.
    if (counts && IsSpecialKeepEdge(nuplet)) counts = WithSpecialFace(nuplet);
    if (counts) AddInitialSupport(nuplet->GetSupp(initial));
  }
}

// ------------------------------------------------------------ the kind's answers

void KRODrftRib::UpdateMacroTool(const KROMathVector& pull, double angle) {
  // The cast holds because the constructor made the ribbon of the class that _type stands for. The
  // forwarding methods below rely on the same link, so a new draft type must be added to the
  // constructor and to IsNeutral together.
  if (IsNeutral()) {
    auto* macro = static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool();
    macro->SetDirection(pull);
    macro->SetAngle(angle);
  } else {
    auto* macro = static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool();
    macro->SetDirection(pull);
    macro->SetAngle(angle);
  }
}

void KRODrftRib::GetDraftDirection(KROMathVector& pull) const {
  pull = IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetDirection()
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool()->GetDirection();
}

double KRODrftRib::GetDraftAngle() const {
  return IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetAngle()
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool()->GetAngle();
}

// heights[0] is the low extent, used later for the convex side, and heights[1] the high one, used
// for the concave side. UpdateGeoNupletsForExport raises if either is zero.
void KRODrftRib::GetGlobalHeight(double heights[2]) const {
  if (IsNeutral())
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetDraftExtent(heights[0], heights[1]);
  else
    static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool()->GetDraftExtent(heights[0], heights[1]);
}

void KRODrftRib::GetMathBoxOfInitialBody(KROMathBox& box) const {
  box = IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetBox()
                    : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool()->GetBox();
}

int KRODrftRib::GetInitialIndex() const {
  return IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetInitialIndex()
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetReflectMacroTool()->GetInitialIndex();
}

// Asking a reflect ribbon for a neutral index raises, unlike the two lists of neutral faces below,
// which come back empty for it.
int KRODrftRib::GetNeutralIndex() const {
  if (!IsNeutral()) RaiseBadTopology();
  return static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetNeutralIndex();
}

std::vector<KROFace*> KRODrftRib::GetListOfNeutralFaces() const {
  if (!IsNeutral()) return {};
  return static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetNeutralFaces();
}

std::vector<KROFace*> KRODrftRib::GetListOfEquivNeutralFaces() const {
  if (!IsNeutral()) return {};
  return static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetDraftMacroTool()->GetEquivNeutralFaces();
}

int KRODrftRib::GetAngleAnalysis() {
  return IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetAngleAnalysis()
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetAngleAnalysis();
}

void KRODrftRib::InvertAngleAndDirectionIfNecessary() {
  if (IsNeutral())
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->InvertAngleAndDirectionIfNecessary();
  else
    static_cast<KROReflectDrftRib*>(_ribbon.get())->InvertAngleAndDirectionIfNecessary();
}

void KRODrftRib::SetSupportEdgesType(int type) {
  if (IsNeutral())
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->SetSupportEdgesType(type);
  else
    static_cast<KROReflectDrftRib*>(_ribbon.get())->SetSupportEdgesType(type);
}

int KRODrftRib::GetSupportEdgesType() const {
  return IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetSupportEdgesType()
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->GetSupportEdgesType();
}

int KRODrftRib::ComputeSupportEdgesType(int32_t first, int32_t last, int mode) {
  return IsNeutral() ? static_cast<KRONtrlDrftRib*>(_ribbon.get())->ComputeSupportEdgesType(first, last, mode)
                     : static_cast<KROReflectDrftRib*>(_ribbon.get())->ComputeSupportEdgesType(first, last, mode);
}

void KRODrftRib::FindInitialNuplet(std::vector<KRORibMultiInitManager*>& managers) {
  if (IsNeutral())
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->FindInitialNuplets(managers);
  else
    static_cast<KROReflectDrftRib*>(_ribbon.get())->FindInitialNuplets(managers);
}

void KRODrftRib::Propagate(std::vector<KRORibMultiInitManager*>& managers) {
  if (IsNeutral())
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->Propagate(managers);
  else
    static_cast<KROReflectDrftRib*>(_ribbon.get())->Propagate(managers);
}

// On a reflect ribbon the list is left as the caller passed it, neither filled nor cleared.
void KRODrftRib::GetEdgesFromOut(KROListPtrKROCell& edges) const {
  if (IsNeutral()) static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetEdgesFromOut(edges);
}

// The inclusion test is defined between two neutral ribbons; one reflect ribbon on either side
// raises instead of giving false.
bool KRODrftRib::IsIncludedIn(const KRODrftRib& other) const {
  if (!IsNeutral() || !other.IsNeutral()) RaiseBadTopology();
  return static_cast<KRONtrlDrftRib*>(_ribbon.get())
      ->IsIncludedIn(*static_cast<KRONtrlDrftRib*>(other._ribbon.get()));
}

// There is no neutral answer for a nuplet of the wrong kind, so it raises.
// CreateInitialRelimNuplets asks only for steps that are in or confused on the initial index.
int KRODrftRib::GetEdgeType(KROTopRibNuplet* nuplet) {
  if (IsNeutral()) {
    if (KRONtrlDrftRibNuplet* n = AsNeutral(nuplet)) return n->GetEdgeType();
    RaiseBadTopology();
  }
  if (KROReflectDrftRibNuplet* n = AsReflect(nuplet)) return n->GetEdgeType();
  RaiseBadTopology();
}

// A nuplet of another kind, or none, counts as not used, and the setter below passes over it
// silently.
bool KRODrftRib::IsNupletUsedInRelim(KROTopRibNuplet* nuplet) const {
  if (IsNeutral()) {
    KRONtrlDrftRibNuplet* n = AsNeutral(nuplet);
    return n && n->IsNupletUsedInRelim();
  }
  KROReflectDrftRibNuplet* n = AsReflect(nuplet);
  return n && n->IsNupletUsedInRelim();
}

void KRODrftRib::SetNupletRelimStatus(KROTopRibNuplet* nuplet, bool used) {
  if (IsNeutral()) {
    if (KRONtrlDrftRibNuplet* n = AsNeutral(nuplet)) n->SetNupletRelimStatus(used);
    return;
  }
  if (KROReflectDrftRibNuplet* n = AsReflect(nuplet)) n->SetNupletRelimStatus(used);
}

bool KRODrftRib::IsNupletFromOut(KROTopRibNuplet* nuplet) const {
  if (!IsNeutral()) return false;
  KRONtrlDrftRibNuplet* n = AsNeutral(nuplet);
  return n && n->IsNupletFromOut();
}

// Location 1 means inside the cone, which is the value Exported asks for. Reflect steps get it
// without a test; a neutral ribbon's nuplet of neither known kind gets 0 and so is not exported.
int16_t KRODrftRib::GetTrackVsConeLocation(KROTopRibNuplet* nuplet) const {
  if (!IsNeutral()) return 1;
  if (KRONtrlDrftRibNuplet* n = AsNeutral(nuplet)) return n->GetTrackVsConeLocation();
  if (KRONtrlDrftOutNuplet* n = AsNeutralOut(nuplet)) return n->GetTrackVsConeLocation();
  return 0;
}

// Reflect steps are reported as not twisted here and below, so together with their location of 1
// they pass Exported whatever the support-edge type.
bool KRODrftRib::GetTwistAboveTrack(KROTopRibNuplet* nuplet) const {
  if (!IsNeutral()) return false;
  if (KRONtrlDrftRibNuplet* n = AsNeutral(nuplet)) return n->GetTwistAboveTrack();
  if (KRONtrlDrftOutNuplet* n = AsNeutralOut(nuplet)) return n->GetTwistAboveTrack();
  return false;
}

bool KRODrftRib::GetTwistBelowTrack(KROTopRibNuplet* nuplet) const {
  if (!IsNeutral()) return false;
  if (KRONtrlDrftRibNuplet* n = AsNeutral(nuplet)) return n->GetTwistBelowTrack();
  if (KRONtrlDrftOutNuplet* n = AsNeutralOut(nuplet)) return n->GetTwistBelowTrack();
  return false;
}

// A step may hold its initial support at an index of its own. The ribbon's index is the fallback
// where the nuplet is not of the expected kind, so the result can be used directly in GetSupp and
// GetTrack.
int KRODrftRib::GetInitialSupportIndex(KROTopRibNuplet* nuplet) const {
  if (IsNeutral()) {
    KRONtrlDrftRibNuplet* n = AsNeutral(nuplet);
    return n ? n->GetInitialIndex() : GetInitialIndex();
  }
  KROReflectDrftRibNuplet* n = AsReflect(nuplet);
  return n ? n->GetInitialIndex() : GetInitialIndex();
}

bool KRODrftRib::IsSpecialKeepEdge(KROTopRibNuplet* nuplet) const {
  if (IsNeutral()) return false;
  KROReflectDrftRibNuplet* n = AsReflect(nuplet);
  // A step whose first support is not an edge (dimension 1) cannot run along a kept edge, and
  // neutral ribbons have no such steps at all.
  if (!n || n->GetSupp(1)->GetDimension() != 1) return false;
  auto* geo = dynamic_cast<KROReflectDrftRibGeoNuplet*>(n->GetGeoNuplet());
  return !geo || !geo->IsSpecialKeepEdge();
}

bool KRODrftRib::WithSpecialFace(KROTopRibNuplet* nuplet) {
  if (IsNeutral()) RaiseBadTopology();
  KROReflectDrftRibNuplet* n = AsReflect(nuplet);
  if (!n) RaiseBadTopology();
  return n->WithSpecialFace();
}

// Gives a unit vector in the surface's tangent plane at (u, v), pointing against the tangent part
// of the direction. It raises where the normal cannot be had, or where the direction runs along
// the normal and so leaves no tangent part.
KROMathVector ComputeOppositeTangentDirection(KROSurface* surface, double u, double v,
                                              const KROMathVector& direction) {
  KROMathDirection normal;
  if (!surface || !surface->EvaluateNormal(u, v, normal)) RaiseBadTopology();
  const KROMathVector n = normal;
  // For a unit normal n, n ^ (n ^ d) is n (n * d) - d, the tangent part of d reversed. With n =
  // (0, 0, 1) and d = (1, 0, 1), n ^ d is (0, 1, 0) and the result is (-1, 0, 0).
  const KROMathVector w = n ^ (n ^ direction);
  const double norm = w.Norm();
  if (norm < KROEpsg) RaiseBadTopology();
  return w * (1.0 / norm);
}

// Either makes an edge on the pcurve, bounded by its two vertices, or completes one that exists.
// The edge is passed by reference: null asks for a new one, which is handed back in the same
// place. Missing start or end parameters stand for the pcurve's own limits.
void CreateWireEdge(KROTopRibNuplet* nuplet, int side, KROEdge*& edge, KROPCurve* pcurve, int orientation,
                    const KROCrvParam* start, const KROCrvParam* end) {
  if ((side != 1 && side != -1) || (orientation != 1 && orientation != -1) || !nuplet || !pcurve)
    RaiseBadTopology();
  KROGeoFactory* factory = nuplet->GetFactory();
  // An existing edge keeps its vertices and its curve and gains the pcurve, which is how the
  // second face on a shared edge gets its geometry; start and end are not read then.
  if (edge) {
    AddPCurveToEdge(factory, edge, nullptr, pcurve, static_cast<int16_t>(orientation));
    return;
  }
  // A merged edge curve, so that the pcurves of the other faces the edge
  // bounds join it later.
  KROCurve* const curves[1] = {pcurve};
  KROEdgeCurve* curve = factory->CreateMergedCurve(1, curves, nullptr, 0.0);
  if (!curve) RaiseBadTopology();
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  // The vertices sit on the edge curve, so the parameters given on the pcurve are first carried
  // over to it.
  KROCrvParam a = curve->GetParamFromCurve(pcurve, start ? *start : limits.GetLow());
  KROCrvParam b = curve->GetParamFromCurve(pcurve, end ? *end : limits.GetHigh());
  KROEdge* made = nuplet->GetCreationBody()->CreateEdge();
  made->SetCurve(curve, static_cast<int16_t>(orientation));
  // An edge of orientation -1 runs against its curve, so its first vertex belongs at the far
  // parameter: 0 and 5 become 5 and 0.
  if (orientation == -1) std::swap(a, b);
  KROVertex *first = nullptr, *second = nullptr;
  CreateBorder(nuplet->GetCreationBody(), made, a, b, nullptr, first, second, nullptr);
  edge = made;
}

// ------------------------------------------------------------ draft surfaces

namespace {

// The margin and the bounds of an extension's ratio to the range.
constexpr double kExtensionMargin = 1.25;
// An extension shorter than a tenth of the range is raised to a tenth. Along u, one that would
// need more than a hundred times the range is given up.
constexpr double kSmallestRatio = 0.1;
constexpr double kLargestRatio = 100.0;

// The code with an end added: -1 the low end, 1 the high end.
int AddEnd(int code, int end) {
  // Codes name the extended ends: -1 low, 1 high, 2 both, 0 none. Adding the low end to 1 gives 2
  // and to 0 gives -1; adding an end that is already there changes nothing.
  if (end == -1) return code == 1 || code == 2 ? 2 : -1;
  return code == -1 || code == 2 ? 2 : 1;
}

}  // namespace

// Finds on which side the draft surface leans and how the relimitation is oriented, from one
// point: the start of the segment on its pcurve. Both surface orientations receive the same value.
// The draft direction is read from the geometric nuplet, so it must have been set there
// beforehand.
void KRODrftRib::ComputeDataForDraftSurface(KROTopRibGeoNuplet* geo, const KROCrvParam& start, int& firstOrientation,
                                            int& secondOrientation, int16_t& relimitationOrientation) const {
  KROCurve* pcurve = nullptr;
  KROSurface* surface = nullptr;
  int surfaceOrientation = 0, edgeOrientation = 0;
  KROMathVector pull;
  if (auto* neutral = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(geo)) {
    pcurve = neutral->GetPCurve();
    surface = neutral->GetInitialSurface();
    surfaceOrientation = neutral->GetInitialSurfaceOrientation();
    edgeOrientation = neutral->GetEdgeCurveOrient();
    pull = neutral->GetDraftDirection();
  } else if (auto* reflect = dynamic_cast<KROReflectDrftRibGeoNuplet*>(geo)) {
    pcurve = reflect->GetPCurve();
    surface = reflect->GetInitialSurface();
    surfaceOrientation = reflect->GetInitialSurfaceOrientation();
    edgeOrientation = reflect->GetPCurveOrientation();
    pull = reflect->GetDraftDirection();
  }
  // A geometric nuplet of neither kind leaves both pointers null, and is refused here with the
  // curves that are not pcurves.
  auto* onSurface = dynamic_cast<KROPCurve*>(pcurve);
  if (!onSurface || !surface) RaiseBadTopology();
  const double t = start.GetParam();
  KROMathPoint p;
  KROMathVector tangent;
  onSurface->Evaluate(t, &p, &tangent);
  KROMathPoint2D uv;
  onSurface->EvaluateUV(t, &uv);
  KROMathDirection normal;
  if (tangent.Norm() < KROEpsg || !surface->EvaluateNormal(uv.GetX(), uv.GetY(), normal)) RaiseBadTopology();
  // The initial surface's normal turned to the side its orientation asks for, so that the sign
  // below does not depend on how the surface is parametrised.
  const KROMathVector n = KROMathVector(normal) * static_cast<double>(surfaceOrientation);
  // The sign tells whether the tangent, the pull and the normal are right- or left-handed. With
  // normal (1, 0, 0), tangent (0, 1, 0) and pull (0, 0, 1), tangent ^ pull is (1, 0, 0) and e is
  // 1, so both orientations become -1.
  const double e = n * (tangent.Normalized() ^ pull.Normalized());
  // 1 where the pcurve's orientation and the common track's agree, -1 otherwise. The relimitation
  // takes this sign when e is positive and the opposite when it is negative, so it follows both
  // the lean and the running sense.
  const int sigma = edgeOrientation * geo->GetCommonTrackOrientation() == 1 ? 1 : -1;
  // Near zero the sign would be noise: the tangent runs along the pull, or the normal is square to
  // the plane sought. The segment is refused instead of being drafted to a chance side.
  if (std::fabs(e) < KROEpsg) RaiseBadTopology();
  if (e > 0) {
    firstOrientation = secondOrientation = -1;
    relimitationOrientation = static_cast<int16_t>(sigma);
  } else {
    firstOrientation = secondOrientation = 1;
    relimitationOrientation = static_cast<int16_t>(-sigma);
  }
}

// Widens one u end of the surface (side 1 the low, 2 the high) and tells whether it did. On false
// the surface keeps its limits, so MinMaxExtrU records an end in the code only for a true answer.
bool KRODrftRib::ExtrU(KROGeoFactory* factory, KROSurface* surface, double extension, const KROMathVector& derivative,
                       int side) {
  if (!factory || !surface || (side != 1 && side != 2)) RaiseBadTopology();
  KROSurLimits limits, largest;
  surface->GetLimits(limits);
  surface->GetMaxLimits(largest);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  limits.GetExtremities(u0, u1, v0, v1);
  const double range = u1 - u0;
  if (range <= 0.0) return false;
  // The extension is taken relative to the present u range, with a quarter to spare: 2 asked on a
  // range of 10 gives a ratio of 0.25.
  const double ratio = std::max(kSmallestRatio, kExtensionMargin * std::fabs(extension / range));
  if (ratio > kLargestRatio) return false;
  KROSurLimits widened;
  KROExtandSurLimits(limits, largest, ratio, widened, nullptr, side == 1 ? KROLowU : KROHighU);
  double w0 = 0, w1 = 0, x0 = 0, x1 = 0;
  widened.GetExtremities(w0, w1, x0, x1);
  // The gain is turned from parameter into length by the derivative's norm. One below the
  // resolution is dropped, as where the largest limits leave no room; it would give an edge too
  // short to exist.
  const double gained = (std::fabs(w0 - u0) + std::fabs(w1 - u1)) * derivative.Norm();
  if (gained <= factory->GetResolution()) return false;
  // Just the u limits are taken from the widened box; v is the draft's height and must stay as it
  // was.
  surface->SetLimits(KROSurLimits(w0, w1, v0, v1));
  return true;
}

// An amount of zero or less leaves its end alone. The ends are done in turn, and ExtrU reads the
// limits afresh, so the high end's ratio is taken on the range already widened at the low end: 11
// instead of 10 if the low end gained 1.
void KRODrftRib::MinMaxExtrU(KROGeoFactory* factory, KROSurface* surface, double low, double high,
                             const KROMathVector derivatives[2], int& code) {
  if (low > 0.0 && ExtrU(factory, surface, low, derivatives[0], 1)) code = AddEnd(code, -1);
  if (high > 0.0 && ExtrU(factory, surface, high, derivatives[1], 2)) code = AddEnd(code, 1);
}

// Widens a planar draft surface to take in the targets, given as low u, high u, low v, high v,
// each read where its flag is set. The u ends also need to be asked for in requested, the v ends
// do not. Ends gained along u are added to code.
void KRODrftRib::ExtrPlane(KROSurface* surface, const double targets[4], const bool set[4], int requested, int& code,
                           KRODraftSurfaceComputer* computer) {
  if (!surface) RaiseBadTopology();
  KROSurLimits limits;
  surface->GetLimits(limits);
  double ua = 0, ub = 0, va = 0, vb = 0;
  limits.GetExtremities(ua, ub, va, vb);
  const double w = ub - ua, h = vb - va;
  double nua = ua, nub = ub, nva = va, nvb = vb;
  bool uChanged = false, vChanged = false;
  if ((requested == -1 || requested == 2) && set[0] && targets[0] != ua && w > 0.0) {
    // With u from 0 to 10 and a target of -4, the ratio is 1.25 * 4 / 10 = 0.5 and the end moves
    // to -5, a quarter past the target. A target of 3, inside the range, gives a negative ratio,
    // raised to 0.1, so the end still moves, to -1.
    const double ratio = std::max(kSmallestRatio, kExtensionMargin * (ua - targets[0]) / w);
    if (ratio <= kLargestRatio) {
      nua = ua - ratio * w;
      code = AddEnd(code, -1);
      uChanged = true;
    }
  }
  if ((requested == 1 || requested == 2) && set[1] && targets[1] != ub && w > 0.0) {
    const double ratio = std::max(kSmallestRatio, kExtensionMargin * (targets[1] - ub) / w);
    if (ratio <= kLargestRatio) {
      nub = ub + ratio * w;
      code = AddEnd(code, 1);
      uChanged = true;
    }
  }
  if (set[2] && targets[2] != va && h > 0.0) {
    // The heights grow by the same rule as u but without the upper bound on the ratio, so a far
    // target is followed.
    nva = va - h * std::max(kSmallestRatio, kExtensionMargin * (va - targets[2]) / h);
    vChanged = true;
  }
  if (set[3] && targets[3] != vb && h > 0.0) {
    nvb = vb + h * std::max(kSmallestRatio, kExtensionMargin * (targets[3] - vb) / h);
    vChanged = true;
  }
  if (!uChanged && !vChanged) return;
  surface->SetLimits(KROSurLimits(nua, nub, nva, nvb));
  // The computer keeps heights of its own, which ComputeSurface reads back to store on the
  // geometric nuplet; without this call they would fall behind the surface's v limits.
  if (vChanged && computer) computer->SetHeights(nva, nvb);
}

// ------------------------------------------------------------ export segments

namespace {

// The draft data of a solution of either kind.
struct GeoAccess {
  // A view on one geometric nuplet that sends each call to the kind it really is. It owns nothing
  // and is made where needed.
  KRONtrlDrftRibGeoNuplet* neutral = nullptr;
  KROReflectDrftRibGeoNuplet* reflect = nullptr;
  explicit GeoAccess(KROTopRibGeoNuplet* geo)
      : neutral(dynamic_cast<KRONtrlDrftRibGeoNuplet*>(geo)), reflect(dynamic_cast<KROReflectDrftRibGeoNuplet*>(geo)) {
    // After this check one of the two pointers is set, which is why the methods can test neutral
    // and take reflect otherwise without testing it.
    if (!neutral && !reflect) RaiseBadTopology();
  }
  KROCurve* PCurve() const { return neutral ? neutral->GetPCurve() : reflect->GetPCurve(); }
  KROEdgeCurve* EdgeCurve() const { return neutral ? neutral->GetEdgeCurve() : reflect->GetEdgeCurve(); }
  // Lets go of the solution's draft surface computer, when it has one.
  void ReleaseDSC() const {
    // CreateDraftFaces calls this for each segment at its very end. Segments along kept edges were
    // given no computer, hence the test before removing.
    if (neutral && neutral->GetDSC()) neutral->RemoveDSC();
    if (reflect && reflect->GetDSC()) reflect->RemoveDSC();
  }
  KROCrvParam OnPCurve(const KROCrvParam& p) const {
    return neutral ? neutral->GetParameterOnPCurve(p) : reflect->GetParameterOnPCurve(p);
  }
  void SetSupportForDraftSurf(int side) const {
    if (neutral)
      neutral->SetSupportForDraftSurf(side);
    else
      reflect->SetSupportForDraftSurf(side);
  }
  void SetDraft(const KROMathVector& pull, double angle) const {
    if (neutral) {
      neutral->SetDraftDirection(pull);
      neutral->SetDraftAngle(angle);
    } else {
      reflect->SetDraftDirection(pull);
      reflect->SetDraftAngle(angle);
    }
  }
  void SetHeight(double low, double high) const {
    if (neutral)
      neutral->SetHeight(low, high);
    else
      reflect->SetHeight(low, high);
  }
  void GetHeight(double& low, double& high) const {
    if (neutral)
      neutral->GetHeight(low, high);
    else
      reflect->GetHeight(low, high);
  }
  void SetDSC(KRODraftSurfaceComputer* c) const {
    if (neutral)
      neutral->SetDSC(c);
    else
      reflect->SetDSC(c);
  }
};

// Whether a step is exported with the support-edge type: inside the cone,
// and twisted only where the type allows.
bool Exported(int16_t location, bool above, bool below, int type) {
  // A step outside the cone is dropped whatever its twist, and one inside it without twist is kept
  // with any type.
  if (location != 1) return false;
  if (above && below) return type == 0 || type == 1;
  if (above) return type == 0;
  if (below) return type == 1;
  return true;
}

// Computers are given up through Remove instead of delete. The deleter lets a unique_ptr hold one
// while it runs, so that a raise on the way does not leave it behind.
struct ComputerDeleter {
  void operator()(KRODraftSurfaceComputer* c) const { c->Remove(); }
};

// The width, in resolutions, a face keeps between its corner lines where
// it stops below their meeting.
constexpr double kCornerCapWidth = 10.0;

// Whether the plane `other` meets the planar draft surface `surface` along
// a line through its point at (u, 0), and that line's slope du/dv on the
// surface (affine in its parameters), checked at both heights: the point
// must lie on `other`, and the planes must not run along each other there.
bool PlanesMeetAtTheCorner(KROSurface* surface, double u, KROSurface* other, const double heights[2],
                           double tolerance, double& slope) {
  // Callers have checked that both surfaces are planes; this function treats them as such, and
  // works in the parameters of the first. It is asked twice for a corner, once from each surface,
  // since the slope is measured on the surface given first.
  if (!surface || !other) return false;
  KROSurLimits limits;
  other->GetLimits(limits);
  double a = 0, b = 0, c = 0, d = 0;
  limits.GetExtremities(a, b, c, d);
  KROMathPoint q;
  KROMathVector qu, qv;
  // The middle of the limits gives a point and a normal, and for a plane any other point would
  // serve as well.
  other->Evaluate(0.5 * (a + b), 0.5 * (c + d), &q, &qu, &qv);
  KROMathVector normal = qu ^ qv;
  const double length = normal.Norm();
  if (length <= KROEpsg) return false;
  normal = normal * (1.0 / length);
  KROMathPoint p;
  KROMathVector su, sv;
  surface->Evaluate(u, 0.0, &p, &su, &sv);
  auto off = [&](const KROMathPoint& x) { return std::fabs((x - q) * normal); };
  if (off(p) > tolerance) return false;
  // A step (slope, 1) in (u, v) stays on the other plane when its product with the normal is zero:
  // slope * across + up = 0. With across 0.5 and up -0.1 the slope is 0.2, so the line moves 0.2
  // along u for each unit of height.
  const double across = normal * su, up = normal * sv;
  if (std::fabs(across) <= KROSqrtEpsg * su.Norm()) return false;
  slope = -up / across;
  // The parameters being affine on a plane, the line is straight and both its ends on the other
  // plane put all of it there.
  for (int k : {0, 1})
    if (off(surface->EvalPoint(u + slope * heights[k], heights[k])) > tolerance) return false;
  return true;
}

}  // namespace

// Turns the live range into segments, one per run of steps with the same geometry, and gives each
// that is not along a kept edge a draft surface computer that has been run. Neighbouring computers
// are linked as they appear. It also settles whether the ribbon counts as closed, on which the
// later steps rely.
void KRODrftRib::UpdateGeoNupletsForExport(bool& closed, std::vector<KRODrftRibExportData>& segments,
                                           int32_t& nuplets) {
  segments.clear();
  if (GetNbNuplets() == 0) RaiseBadTopology();
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  double heights[2] = {0.0, 0.0};
  GetGlobalHeight(heights);
  // A height of zero on either side would leave a surface without extent there, so both are needed
  // even if one side alone is drafted.
  if (std::fabs(heights[0]) < KROEpsg || std::fabs(heights[1]) < KROEpsg) RaiseBadTopology();
  // The range may change here, so the closure, the count and the start and end are all read after
  // this call.
  ExtendLiveRangeForExport(_ribbon.get(), _type, false);
  closed = IsSmoothlyClosed();
  nuplets = GetNbNuplets();
  KROMathVector pull;
  GetDraftDirection(pull);
  const double angle = GetDraftAngle();
  const int32_t start = GetStartOfRib(), end = GetEndOfRib();
  // Tells whether the next segment follows directly on the one before. A run without exported
  // steps, or a change between kept-edge steps and others, clears it, so that Link does not tie
  // surfaces across a gap.
  bool connected = true;
  KRODraftSurfaceComputer* previous = nullptr;
  double previousAt = 0.0;
  KRODraftSurfaceComputer* first = nullptr;
  double firstAt = 0.0;
  for (int32_t u = start; u >= 1 && u <= end;) {
    if (u > start && IsSpecialKeepEdge(GetNuplet(u)) != IsSpecialKeepEdge(GetNuplet(u - 1))) connected = false;
    int32_t last = u;
    // The same geometry may go on beyond the live range: with an end of 7 and a geometry up to
    // nuplet 9, the run stops at 7.
    KROTopRibGeoNuplet* geo = _ribbon->SameGeometry(u, last, 1);
    last = std::min(last, end);
    // Type 3 asks for the support-edge type to be found run by run; any other type holds for the
    // whole ribbon.
    const int type = GetSupportEdgesType() != 3 ? GetSupportEdgesType() : ComputeSupportEdgesType(u, last, 8);
    // The first stretch of exported steps of the run.
    int32_t from = 0, to = 0;
    // The exported steps of a run must be consecutive, as one segment stands for them. In a run
    // from 3 to 8 with steps 4, 5 and 6 exported, from is 4 and to is 6; with 4 and 6 but not 5,
    // it raises.
    for (int32_t k = u; k <= last; ++k) {
      KROTopRibNuplet* step = GetNuplet(k);
      if (!Exported(GetTrackVsConeLocation(step), GetTwistAboveTrack(step), GetTwistBelowTrack(step), type)) continue;
      if (!from) {
        from = to = k;
      } else if (to == k - 1) {
        to = k;
      } else {
        RaiseBadTopology();  // the cone entered twice
      }
    }
    // A run wholly left out gives no segment, and the next one starts unlinked.
    if (!from || !geo) {
      connected = false;
      u = last + 1;
      continue;
    }
    const GeoAccess access(geo);
    KRODrftRibExportData segment;
    segment.start = from;
    segment.end = to;
    access.SetSupportForDraftSurf(ComputeSupportForDraftSurf(from, to));
    KROCrvParam s, e;
    std::vector<KROCrvParam> inner;
    _ribbon->GetParameters(from, to, s, e, segment.direction, &inner);
    segment.startParam = access.OnPCurve(s);
    segment.endParam = access.OnPCurve(e);
    for (const KROCrvParam& q : inner) segment.inner.push_back(access.OnPCurve(q));
    // The direction must be on the geometric nuplet before ComputeDataForDraftSurface, which reads
    // it from there; the orientation that comes back then signs the angle given to the computer.
    access.SetDraft(pull, angle);
    int o = 1, second = 1;
    ComputeDataForDraftSurface(geo, segment.startParam, o, second, segment.relimitationOrientation);
    KRODraftSurfaceComputer* computer = nullptr;
    if (!IsSpecialKeepEdge(GetNuplet(u))) {
      auto* pcurve = dynamic_cast<KROPCurve*>(access.PCurve());
      if (!pcurve) RaiseBadTopology();
      // A segment may run against its pcurve, so its two parameters are sorted before they serve
      // as limits.
      const double a = segment.startParam.GetParam(), b = segment.endParam.GetParam();
      // The angle is kept in degrees and passed in radians, turned by the orientation found above.
      // The guard owns the computer until it has been run and checked.
      std::unique_ptr<KRODraftSurfaceComputer, ComputerDeleter> made(CreateDraftSurfaceComputer(
          factory, pcurve, segment.direction, pull, o * angle * KRODegreeToRadian, heights[0], heights[1],
          KROCrvLimits(std::min(a, b), std::max(a, b)), &segment.inner, 1));
      made->SetOptions(1, 0, 0);
      made->Run();
      // A height cut where the rulings meet leaves its side without top
      // edge: the low height is the convex side's, the high the concave's
      // (the diagnostic's 3 or 4 tells on which side of the generator they
      // meet, not which side loses its edge).
      for (int side : {0, 1})
        if (made->GetDiagnostic(side) == 3 || made->GetDiagnostic(side) == 4) segment.topEdge[side] = false;
      double low = 0.0, high = 0.0;
      made->GetHeights(low, high);
      // Each type needs room on its own side of the support line: type 1 a low height below zero,
      // type 0 a high height above zero. If the computer had to cut that side down to nothing,
      // there is no face to make.
      if ((type == 1 && low >= 0.0) || (type == 0 && high <= 0.0)) RaiseBadTopology();
      // The heights after the run may be less than those asked, so they are stored on the
      // geometric nuplet, where UpdateExportDataForTransversalEdges compares neighbours by them.
      access.SetHeight(low, high);
      made->SetHeights(low, high);
      computer = made.get();
      // From here the geometric nuplet holds the computer, and the plain pointer stays usable
      // until ReleaseDSC at the end of CreateDraftFaces.
      access.SetDSC(made.release());
    }
    // A single segment covering the whole live range has no neighbour, so nothing is linked.
    if (computer && !(from == start && to == end)) {
      // before is the parameter where this segment touches the previous one, after where it
      // touches the next; against the pcurve the segment's start and end change places.
      const double before = segment.direction == 1 ? segment.startParam.GetParam() : segment.endParam.GetParam();
      const double after = segment.direction == 1 ? segment.endParam.GetParam() : segment.startParam.GetParam();
      if (previous && connected) computer->Link(previous, previousAt, before);
      // On a smoothly closed ribbon the first computer is put aside, and linked to the last one
      // when that is reached, since it did not exist when the first was made.
      if (closed && !first && from == start) {
        first = computer;
        firstAt = before;
      } else if (closed && first && to == end &&
                 IsSpecialKeepEdge(GetNuplet(start)) == IsSpecialKeepEdge(GetNuplet(end))) {
        first->Link(computer, after, firstAt);
      }
      previous = computer;
      previousAt = after;
    }
    segments.push_back(std::move(segment));
    connected = true;
    u = last + 1;
  }
  // A ribbon that closes across a sharp corner between two planes (B's
  // sides round its bottom) is built closed: its last and first faces
  // share the line where their planes meet, as the faces of neighbouring
  // steps do, and nothing crosses at the closure.
  _closedAtACorner = false;
  // Tried where the ribbon returns to its start without being smooth there, and where the first
  // and last segments reach the two ends of the live range; otherwise there is a gap at the
  // closure and no common line.
  if (!closed && IsNeutral() && IsClosed() == 1 && segments.size() > 1 && segments.front().start == start &&
      segments.back().end == end) {
    const KRODrftRibExportData& a = segments.back();
    const KRODrftRibExportData& b = segments.front();
    const GeoAccess ga(GetNuplet(a.start)->GetGeoNuplet()), gb(GetNuplet(b.start)->GetGeoNuplet());
    KRODraftSurfaceComputer* ca = ga.neutral ? ga.neutral->GetDSC() : nullptr;
    KRODraftSurfaceComputer* cb = gb.neutral ? gb.neutral->GetDSC() : nullptr;
    double slope = 0.0;
    // Both surfaces must be planes (basis kind 1), and each must find the common line at its own
    // end. The slopes are thrown away here: FindPlaneCorners works them out again on the final
    // surfaces.
    if (ca && cb && ca->GetBasisKind() == 1 && cb->GetBasisKind() == 1 &&
        PlanesMeetAtTheCorner(ca->GetSurface(), ca->GetSurfaceParam(a.endParam).GetU(), cb->GetSurface(), heights,
                              factory->GetResolution(), slope) &&
        PlanesMeetAtTheCorner(cb->GetSurface(), cb->GetSurfaceParam(b.startParam).GetU(), ca->GetSurface(), heights,
                              factory->GetResolution(), slope)) {
      closed = true;
      _closedAtACorner = true;
    }
  }
  // Comes last because it needs the heights of all segments and the final answer on closure, which
  // decides whether the last and first segments are compared.
  UpdateExportDataForTransversalEdges(segments, closed, nullptr);
}

namespace {

// Whether u lies nearer the surface's low u limit than its high one, a
// whole number of periods apart on a periodic surface.
bool AtLowULimit(const KROSurface* surface, double u) {
  // An exact tie counts as the low end.
  KROSurLimits limits;
  surface->GetLimits(limits);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  limits.GetExtremities(u0, u1, v0, v1);
  auto apart = [&](double a, double b) {
    double d = a - b;
    // Folds the difference to the nearest whole period. With a period of 6.28 and limits 0 and 1,
    // u = 6.38 lies 0.1 from the low limit and 0.9 from the high one, so it is at the low end.
    if (surface->IsUPeriodic() && surface->GetUPeriod() > 0.0) d = std::remainder(d, surface->GetUPeriod());
    return std::fabs(d);
  };
  return apart(u, u0) <= apart(u, u1);
}

}  // namespace

// Works on the surfaces stored by CreateAndStoreDraftSurfaces and on their computers, and must
// come before FindPlaneCorners and the edges, which read the limits it changes.
void KRODrftRib::GrowAtDivergingCorners(std::vector<KRODrftRibExportData>& segments) {
  // Two drafted faces meeting at a sharp corner of a closed neutral line
  // whose end rulings each lean into the other's side (both widened: the
  // foot of each ruling on the other's surface lies beyond that face's end)
  // leave a gap there that no face covers: each grows past the corner, far
  // enough for the two to cross, and the relimitation cuts both along the
  // curve where they cross, as where drafted faces overlap. Two planes meet
  // along a line through the corner and are left to the corner lines.
  const int32_t n = static_cast<int32_t>(segments.size());
  // The corners are taken round the whole ribbon, the last segment meeting the first, which makes
  // sense on a closed one alone. With two segments both of their corners are seen, as the pairs
  // (0, 1) and (1, 0).
  if (!IsNeutral() || IsClosed() != 1 || n < 2) return;
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  const double resolution = factory->GetResolution();
  auto computerOf = [&](const KRODrftRibExportData& segment) -> KRODraftSurfaceComputer* {
    // A null answer means the segment takes no part: no surface, a kept edge, or a reflect
    // geometry.
    if (!segment.surface || IsSpecialKeepEdge(GetNuplet(segment.start))) return nullptr;
    const GeoAccess access(GetNuplet(segment.start)->GetGeoNuplet());
    return access.neutral ? access.neutral->GetDSC() : nullptr;
  };
  struct Growth {
    KROSurface* surface;
    double u, length;
  };
  std::vector<Growth> growths;
  std::vector<int32_t> grown;
  for (int32_t i = 0; i < n; ++i) {
    KRODrftRibExportData& a = segments[static_cast<size_t>(i)];
    KRODrftRibExportData& b = segments[static_cast<size_t>((i + 1) % n)];
    KRODraftSurfaceComputer* ca = computerOf(a);
    KRODraftSurfaceComputer* cb = computerOf(b);
    // At least one of the two must be curved, and a computer that serves both segments has no
    // corner with itself.
    if (!ca || !cb || ca == cb || (ca->GetBasisKind() == 1 && cb->GetBasisKind() == 1)) continue;
    KROSurface* sa = a.surface;
    KROSurface* sb = b.surface;
    const double ua = ca->GetSurfaceParam(a.endParam).GetU(), ub = cb->GetSurfaceParam(b.startParam).GetU();
    // Neighbours whose support lines do not end at the same point have no corner here, as where a
    // run between them was left out.
    if (sa->EvalPoint(KROSurParam(ua, 0.0)).DistanceTo(sb->EvalPoint(KROSurParam(ub, 0.0))) > resolution) continue;
    // The skin's heights (a side cut short on one face, where its rulings
    // meet, is not read).
    KROSurLimits la, lb;
    sa->GetLimits(la);
    sb->GetLimits(lb);
    double ha[4] = {0, 0, 0, 0}, hb[4] = {0, 0, 0, 0};
    la.GetExtremities(ha[0], ha[1], ha[2], ha[3]);
    lb.GetExtremities(hb[0], hb[1], hb[2], hb[3]);

    KROMathVector speeds[2];
    {
      KROMathPoint p;
      KROMathVector dv;
      sa->Evaluate(ua, 0.0, &p, &speeds[0], &dv);
      sb->Evaluate(ub, 0.0, &p, &speeds[1], &dv);
    }
    if (speeds[0].Norm() <= KROEpsg || speeds[1].Norm() <= KROEpsg) continue;
    // The directions along the support line into each face from the
    // corner: a sharp corner only.
    auto inward = [](const KROSurface* surface, double u, const KROMathVector& along) {
      // From the low u limit the face lies towards growing u, from the high one towards falling u,
      // so the derivative is turned to point into the face in both cases.
      return AtLowULimit(surface, u) ? along : along * -1.0;
    };
    const KROMathVector ta = inward(sa, ua, speeds[0]), tb = inward(sb, ub, speeds[1]);
    // The cross product vanishes when the two directions are parallel, whether the support line
    // goes straight on or folds back on itself; neither is a sharp corner.
    if ((ta.Normalized() ^ tb.Normalized()).Norm() <= KROSqrtEpsg) continue;
    // At a height the skin reaches on either side, each end ruling's point
    // lies behind the other face's start along its support line: the
    // faces lean away from each other. Each grows by the gap between the
    // end rulings there, in the parameter its surface runs by at that
    // height: the curve where they cross lies within it (the drafted plane
    // and cone of a D-shaped prism cross at x = sqrt(r^2 + 2 r z t) <= r +
    // z t, the gap being z t sqrt(2)).
    const KROMathPoint corner = sa->EvalPoint(KROSurParam(ua, 0.0));
    double growth[2] = {0.0, 0.0};
    for (int k : {2, 3}) {
      const double h = ha[k];
      // A height at the support line tells nothing about leaning, and one the two faces do not
      // share cannot be compared.
      if (std::fabs(h) <= resolution || std::fabs(h - hb[k]) > resolution) continue;
      const KROMathPoint qa = sa->EvalPoint(KROSurParam(ua, h)), qb = sb->EvalPoint(KROSurParam(ub, h));
      // The product is negative when the other face's ruling end lies behind the corner, seen
      // along the direction into this face. Both must be so by more than the resolution; if one
      // only is, the faces do not lean apart.
      const double behindB = KROMathVector(qa - corner) * tb.Normalized();
      const double behindA = KROMathVector(qb - corner) * ta.Normalized();
      if (behindB >= -resolution || behindA >= -resolution) continue;
      KROMathPoint p;
      KROMathVector du[2], dv;
      sa->Evaluate(ua, h, &p, &du[0], &dv);
      sb->Evaluate(ub, h, &p, &du[1], &dv);
      const double gap = qa.DistanceTo(qb);
      // A length divided by the speed along u gives the parameter to add: a gap of 2 where the
      // derivative's norm is 4 asks for 0.5. The larger need of the two heights is kept.
      for (int s = 0; s < 2; ++s)
        if (du[s].Norm() > KROEpsg) growth[s] = std::max(growth[s], gap / du[s].Norm());
    }
    if (growth[0] <= 0.0 || growth[1] <= 0.0) continue;
    // The growths are noted and applied after the loop, so that each corner is measured on the
    // surfaces as they were made and not on ones already grown at another corner.
    growths.push_back({sa, ua, growth[0]});
    growths.push_back({sb, ub, growth[1]});
    grown.push_back(i);
    grown.push_back((i + 1) % n);
  }
  // Each face grows at the u limit its corner lies on, its extension along
  // the support line made with it.
  for (size_t g = 0; g < growths.size(); ++g) {
    KRODrftRibExportData& segment = segments[static_cast<size_t>(grown[g])];
    KROSurLimits limits;
    growths[g].surface->GetLimits(limits);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    limits.GetExtremities(u0, u1, v0, v1);
    // The limits are read anew for each entry, so a face growing at both its corners keeps the
    // first growth when the second is added.
    const bool low = AtLowULimit(growths[g].surface, growths[g].u);
    if (low)
      u0 -= growths[g].length;
    else
      u1 += growths[g].length;
    // A face on a periodic surface never grows round onto itself.
    if (growths[g].surface->IsUPeriodic() && u1 - u0 >= growths[g].surface->GetUPeriod()) continue;
    growths[g].surface->SetLimits(KROSurLimits(u0, u1, v0, v1));
    // The code records the end as extended, from which CreateWireEdges knows to put an extension
    // edge between the support line and the new limit.
    segment.code = AddEnd(segment.code, low ? -1 : 1);
  }
}

// Finds the corners where two planar neighbours share a straight line, and marks them on both
// segments with the line's slope on each surface. CreateWireEdges then bounds both faces by that
// line instead of a line of constant u.
void KRODrftRib::FindPlaneCorners(std::vector<KRODrftRibExportData>& segments, bool closed) {
  // Zero stands for no cap. All earlier results are cleared first, so the early return below
  // leaves segments without corners.
  _cornerCap[0] = _cornerCap[1] = 0.0;
  _planeCornerStarts.clear();
  const int32_t n = static_cast<int32_t>(segments.size());
  for (KRODrftRibExportData& segment : segments) {
    segment.corner[0] = segment.corner[1] = false;
    segment.cornerSlope[0] = segment.cornerSlope[1] = 0.0;
  }
  if (!IsNeutral() || n < 2) return;
  const double tolerance = GetMacroTool()->GetCreationBody()->GetFactory()->GetResolution();
  // The computer of a planar segment, with the surface u of its ends.
  auto plane = [&](KRODrftRibExportData& segment) -> KRODraftSurfaceComputer* {
    // Beside telling planar segments, the lambda stores the surface u of their two ends, which the
    // slopes, the widths and later the edges are based on; on other segments these stay unset.
    if (!segment.surface || IsSpecialKeepEdge(GetNuplet(segment.start))) return nullptr;
    const GeoAccess access(GetNuplet(segment.start)->GetGeoNuplet());
    KRODraftSurfaceComputer* computer = access.neutral ? access.neutral->GetDSC() : nullptr;
    if (!computer || computer->GetBasisKind() != 1) return nullptr;
    segment.cornerU[0] = computer->GetSurfaceParam(segment.startParam).GetU();
    segment.cornerU[1] = computer->GetSurfaceParam(segment.endParam).GetU();
    return computer;
  };
  std::vector<bool> planar(static_cast<size_t>(n), false);
  for (int32_t i = 0; i < n; ++i) planar[static_cast<size_t>(i)] = plane(segments[static_cast<size_t>(i)]) != nullptr;
  auto heightsOf = [](const KROSurface* surface, double h[2]) {
    KROSurLimits limits;
    surface->GetLimits(limits);
    double u0 = 0, u1 = 0;
    limits.GetExtremities(u0, u1, h[0], h[1]);
  };
  for (int32_t i = 0; i < n; ++i) {
    // The last segment meets the first on a closed ribbon and has no follower on an open one,
    // shown by -1.
    const int32_t j = i + 1 < n ? i + 1 : (closed ? 0 : -1);
    if (j < 0 || j == i || !planar[static_cast<size_t>(i)] || !planar[static_cast<size_t>(j)]) continue;
    KRODrftRibExportData& a = segments[static_cast<size_t>(i)];
    KRODrftRibExportData& b = segments[static_cast<size_t>(j)];
    // Faces of one height on either side only: a taller neighbour splits
    // its transversal edge.
    if (a.endCount[0] != 1 || a.endCount[1] != 1 || b.startCount[0] != 1 || b.startCount[1] != 1) continue;
    double ha[2], hb[2];
    heightsOf(a.surface, ha);
    heightsOf(b.surface, hb);
    // Both counts and heights must agree: the common line has to end at the same two heights on
    // both faces to serve them as one edge.
    if (std::fabs(ha[0] - hb[0]) > tolerance || std::fabs(ha[1] - hb[1]) > tolerance) continue;
    double sa = 0.0, sb = 0.0;
    // The slope differs from one surface to the other, so it is asked for at the end of the first
    // and at the start of the second. Both must succeed before either segment is marked.
    if (!PlanesMeetAtTheCorner(a.surface, a.cornerU[1], b.surface, ha, tolerance, sa) ||
        !PlanesMeetAtTheCorner(b.surface, b.cornerU[0], a.surface, hb, tolerance, sb))
      continue;
    a.corner[1] = b.corner[0] = true;
    _planeCornerStarts.push_back(b.start);
    a.cornerSlope[1] = sa;
    b.cornerSlope[0] = sb;
  }
  // A face whose corner lines meet below its height would cross itself:
  // every face stops short of the lowest such meeting, on each side.
  for (const KRODrftRibExportData& segment : segments) {
    if (!segment.corner[0] && !segment.corner[1]) continue;
    // The face's width along u at height h is width + narrowing * h. An end that is not a corner
    // has slope 0, so a single leaning line is covered as well.
    const double width = segment.cornerU[1] - segment.cornerU[0];
    const double narrowing = segment.cornerSlope[1] - segment.cornerSlope[0];
    if (std::fabs(narrowing) <= KROEpsg) continue;
    double h[2];
    heightsOf(segment.surface, h);
    // The height where that width becomes zero. With a width of 10 and slopes of 0.5 at the start
    // and -0.5 at the end, the narrowing is -1 and the lines meet at 10.
    const double meet = -width / narrowing;
    for (int k : {0, 1}) {
      // Of interest on the side where the meeting lies, and if it falls short of the height there:
      // at 10 it matters for a face 15 high and not for one 8 high.
      if (meet * h[k] <= 0.0 || std::fabs(meet) >= std::fabs(h[k])) continue;
      // Stops where the face is still ten resolutions wide: for the meeting at 10, a narrowing of
      // 1 and a resolution of 0.001, the cap is 9.99. That leaves a top edge longer than the
      // resolution.
      const double cap = std::fabs(meet) - kCornerCapWidth * tolerance / std::fabs(narrowing);
      if (cap <= 0.0) continue;
      // One cap per side for the whole ribbon, the lowest found, so that neighbouring faces keep
      // ending at the same height and can still share their edges.
      if (_cornerCap[k] == 0.0 || cap < _cornerCap[k]) _cornerCap[k] = cap;
    }
  }
}

// Sets into how many pieces each segment's transversal edges are cut, where neighbours have
// different heights. Given an index, it looks at that segment's two corners; with a null pointer
// it goes through all of them.
void KRODrftRib::UpdateExportDataForTransversalEdges(std::vector<KRODrftRibExportData>& segments, bool closed,
                                                     const int32_t* segment) {
  const int32_t n = static_cast<int32_t>(segments.size());
  if (n == 0) return;
  const double tolerance = GetMacroTool()->GetCreationBody()->GetFactory()->GetResolution();
  auto pair = [&](int32_t p, int32_t q) {
    KRODrftRibExportData& before = segments[static_cast<size_t>(p)];
    KRODrftRibExportData& after = segments[static_cast<size_t>(q)];
    KROTopRibNuplet* a = GetNuplet(before.start);
    KROTopRibNuplet* b = GetNuplet(after.start);
    // Kept-edge segments have no draft surface and no heights to compare.
    if (IsSpecialKeepEdge(a) || IsSpecialKeepEdge(b)) return;
    double hb[2], ha[2];
    GeoAccess(a->GetGeoNuplet()).GetHeight(hb[0], hb[1]);
    GeoAccess(b->GetGeoNuplet()).GetHeight(ha[0], ha[1]);
    for (int k : {0, 1}) {
      // The taller face gets two pieces, the lower one a single piece. With a height of 5 before
      // and 8 after, the next segment starts with 2 pieces split at the ratio 5 / 8 = 0.625, and
      // the lower piece is shared. Heights equal within the resolution leave counts and ratios as
      // they are.
      const double d = std::fabs(ha[k]) - std::fabs(hb[k]);
      if (d > tolerance) {
        before.endCount[k] = 1;
        after.startCount[k] = 2;
        after.startRatio[k] = std::fabs(hb[k] / ha[k]);
      } else if (d < -tolerance) {
        before.endCount[k] = 2;
        after.startCount[k] = 1;
        before.endRatio[k] = std::fabs(ha[k] / hb[k]);
      }
    }
  };
  // The corner before the segment, then the one after it; on a closed ribbon the ends wrap round,
  // and on an open one the missing corner is passed over.
  auto around = [&](int32_t i) {
    if (i > 0)
      pair(i - 1, i);
    else if (closed && n > 1)
      pair(n - 1, 0);
    if (i + 1 < n)
      pair(i, i + 1);
    else if (closed && n > 1)
      pair(n - 1, 0);
  };
  // An index outside the list is ignored without a raise.
  if (segment) {
    if (*segment >= 0 && *segment < n) around(*segment);
    return;
  }
  for (int32_t i = 0; i + 1 < n; ++i) pair(i, i + 1);
  if (closed && n > 1) pair(n - 1, 0);
}

// Looks at the nuplet just outside each end of the range and tells on which side a kept edge
// borders it.
bool KRODrftRib::HasSpecialKeepEdgeOnBorder(bool closed, int32_t start, int32_t end, int32_t count, int& side) {
  side = 0;
  // At the ends of a closed ribbon the neighbour is found by wrapping: before nuplet 1 comes the
  // last, after the last comes nuplet 1. On an open ribbon there is none.
  KROTopRibNuplet* before = start > 1 ? GetNuplet(start - 1) : (closed && count > 0 ? GetNuplet(count) : nullptr);
  KROTopRibNuplet* after = end < count ? GetNuplet(end + 1) : (closed && count > 0 ? GetNuplet(1) : nullptr);
  const bool b = before && IsSpecialKeepEdge(before), a = after && IsSpecialKeepEdge(after);
  // The same code as for extensions: -1 before, 1 after, 2 both, 0 neither.
  side = b && a ? 2 : (b ? -1 : (a ? 1 : 0));
  return side != 0;
}

// Decides at which ends a segment's surface should reach further than its steps. On an open ribbon
// these are the ribbon's own ends: with 10 nuplets, a segment from 1 to 4 gives -1, one from 8 to
// 10 gives 1, and one from 4 to 7 gives 0.
int KRODrftRib::GetGeoExtrapolationDirection(bool closed, int32_t start, int32_t end, int32_t count, int orientation,
                                             bool& sameSupports) {
  int code = 0;
  if (!closed) {
    if (start == 1 && end == count)
      code = 2;
    else if (start == 1)
      code = -1;
    else if (end == count)
      code = 1;
  }
  int side = 0;
  // A bordering kept edge replaces the answer found above, and can ask for an extension on a
  // closed ribbon too.
  if (HasSpecialKeepEdgeOnBorder(closed, start, end, count, side)) code = side;
  // The code so far counts along the ribbon. With orientation -1 the surface runs the other way,
  // so low and high change places; 0 and 2 read the same both ways.
  if ((code == -1 || code == 1) && orientation == -1) code = -code;
  sameSupports = false;
  // Tells whether the ribbon's first and last nuplets lie on the same cells. ComputeSurface then
  // stops an extension at the middle of the curve in some cases. It is worked out for an extension
  // at one end alone.
  if ((code == -1 || code == 1) && count > 1) {
    KROTopRibNuplet* a = GetNuplet(1);
    KROTopRibNuplet* b = GetNuplet(count);
    sameSupports = a->GetDimension() == b->GetDimension();
    for (int32_t i = 1; sameSupports && i <= a->GetDimension(); ++i)
      sameSupports = a->GetSupp(i)->GetSuppCell() == b->GetSupp(i)->GetSuppCell();
  }
  return code;
}

// ------------------------------------------------------------ draft surfaces of segments

namespace {

// The extension asked at an end with nothing to reach.
constexpr double kSmallExtension = kro_tol::kDraftSmallExtension;

}  // namespace

// Kept-edge segments are passed over and keep no surface, which the later steps test for.
void KRODrftRib::CreateAndStoreDraftSurfaces(std::vector<KRODrftRibExportData>& segments, bool closed) {
  for (int32_t i = 0; i < static_cast<int32_t>(segments.size()); ++i)
    if (!IsSpecialKeepEdge(GetNuplet(segments[static_cast<size_t>(i)].start))) CreateDraftSurface(segments, i, closed);
}

// Makes one segment's surface and stores all that came with it: the orientations, the map from the
// pcurve to the surface and the ends that were really extended.
void KRODrftRib::CreateDraftSurface(std::vector<KRODrftRibExportData>& segments, int32_t index, bool closed) {
  KRODrftRibExportData& segment = segments[static_cast<size_t>(index)];
  KROTopRibGeoNuplet* geo = GetNuplet(segment.start)->GetGeoNuplet();
  const GeoAccess access(geo);
  const int c = access.neutral ? access.neutral->GetEdgeCurveOrient() : access.reflect->GetPCurveOrientation();
  bool same = false;
  // The pcurve's orientation times the segment's direction tells how the ribbon runs along the
  // surface, which turns the ends asked into ends of the surface.
  int code = GetGeoExtrapolationDirection(closed, segment.start, segment.end, GetNbNuplets(), c * segment.direction,
                                          same);
  KROSurface* surface = nullptr;
  int orientation = 0;
  int16_t relimitation = 0;
  std::shared_ptr<KROMathSetOfPointsND> map;
  ComputeSurface(geo, segment.startParam, segment.endParam, segment.start, segment.end, surface, orientation,
                 relimitation, code, same, map);
  // ComputeSurface may have changed this segment's heights on its geometric nuplet, so the cuts at
  // its two corners are worked out again.
  UpdateExportDataForTransversalEdges(segments, closed, &index);
  segment.surface = surface;
  segment.surfaceOrientation = orientation;
  segment.map = map;
  segment.code = code;
  segment.relimitationOrientation = relimitation;
}

// Fetches the surface from the computer that UpdateGeoNupletsForExport left on the geometric
// nuplet and widens it at the ends in code. On return code holds the ends that were extended,
// which can be fewer than those asked.
void KRODrftRib::ComputeSurface(KROTopRibGeoNuplet* geo, const KROCrvParam& start, const KROCrvParam& end,
                                int32_t first, int32_t last, KROSurface*& surface, int& surfaceOrientation,
                                int16_t& relimitationOrientation, int& code, bool sameSupports,
                                std::shared_ptr<KROMathSetOfPointsND>& map) {
  const GeoAccess access(geo);
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  int firstOrientation = 0;
  ComputeDataForDraftSurface(geo, start, firstOrientation, surfaceOrientation, relimitationOrientation);
  KRODraftSurfaceComputer* computer = access.neutral ? access.neutral->GetDSC() : access.reflect->GetDSC();
  if (!computer) RaiseBadTopology();
  KROMathSetOfPointsND* made = nullptr;
  // The map comes back through a plain pointer and is taken over by the shared one at once, before
  // anything below can raise.
  surface = computer->GetSurface(&made);
  map.reset(made);
  if (access.neutral)
    access.neutral->SetDSCDiags();
  else
    access.reflect->SetDSCDiags();
  if (code == 0) return;
  const int basis = computer->GetBasisKind();
  if (basis == 2 || basis == 3) {
    // A cone: the map is affine, the line through its first and last pairs.
    const double t = factory->GetResolution();
    double a0[2] = {0, 0}, a1[2] = {0, 0};
    const int n = map ? map->GetNumberOfPoints() : 0;
    // A line needs two pairs with different curve parameters; otherwise the cone stays as it is
    // and the code says so.
    if (n < 2 || !map->GetPoint(1, a0) || !map->GetPoint(n, a1) || a0[0] == a1[0]) {
      code = 0;
    } else {
      // With the pairs (0, 1) and (10, 3), the parameter 5 goes to u = 2 and 15, beyond the pairs,
      // to u = 4.
      auto image = [&](double p) { return a0[1] + (p - a0[0]) * (a1[1] - a0[1]) / (a1[0] - a0[0]); };
      KROSurLimits limits;
      surface->GetLimits(limits);
      double a = 0, b = 0, v0 = 0, v1 = 0;
      limits.GetExtremities(a, b, v0, v1);
      KROCrvLimits onPCurve;
      access.PCurve()->GetLimits(onPCurve);
      const double p = onPCurve.GetLowValue(), q = onPCurve.GetHighValue();
      KROMathVector d;
      KROMathPoint x;
      access.PCurve()->Evaluate(start.GetParam(), &x, &d);
      const double ds = d.Norm();
      access.PCurve()->Evaluate(end.GetParam(), &x, &d);
      const double de = d.Norm();
      // The surface u of the pcurve's low end, high end and middle: the furthest a cone needs to
      // reach to cover the whole initial curve, and half of that way.
      const double L = image(p), H = image(q), M = image(0.5 * (p + q));
      double low = a, high = b;
      if (code == 1 || code == 2) {
        // The high end goes out to the curve's end. Where the ribbon's ends share their supports
        // and the surface already begins at the curve's low end, it stops at the middle.
        const double bound = sameSupports && std::fabs((a - L) * ds) < t ? M : H;
        // The gain is weighed as a length, by the curve's speed at that end. Less than the
        // resolution means nothing to add, and the end is taken out of the code: 1 becomes 0 and 2
        // becomes -1. The low end below is treated alike.
        if ((bound - b) * de >= t)
          high = bound;
        else
          code = code == 1 ? 0 : -1;
      }
      if (code == -1 || code == 2) {
        const double bound = sameSupports && std::fabs((H - b) * de) < t ? M : L;
        if ((a - bound) * ds >= t)
          low = bound;
        else
          code = code == -1 ? 0 : 1;
      }
      if (code != 0) surface->SetLimits(KROSurLimits(low, high, v0, v1));
    }
  } else {
    // Planes and the remaining surfaces have no such closed form and are widened by a small amount
    // instead.
    DraftSurfExtr(geo, start, end, first, last, surface, computer, code);
  }
  // Widening may have moved the heights, so they are copied back to the geometric nuplet, from
  // where the comparison of neighbours reads them.
  double low = 0.0, high = 0.0;
  computer->GetHeights(low, high);
  access.SetHeight(low, high);
}

// Widens a surface that is not a cone. The ends asked are kept aside and code starts again from 0,
// so that it ends up naming just the ends that were gained.
void KRODrftRib::DraftSurfExtr(KROTopRibGeoNuplet* geo, const KROCrvParam& start, const KROCrvParam& end,
                               int32_t first, int32_t last, KROSurface* surface, KRODraftSurfaceComputer* computer,
                               int& code) {
  const int requested = code;
  code = 0;
  const bool plane = computer->GetBasisKind() == 1;
  const bool ends[2] = {requested == -1 || requested == 2, requested == 1 || requested == 2};
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  const double p0 = start.GetParam(), p1 = end.GetParam();
  // A sliver of the parameter range, so that the derivatives are read slightly inside the ends and
  // not on the border itself. For 0 to 100 and a resolution of 0.001, the points are 0.1 and 99.9.
  const double delta = factory->GetResolution() * (p1 - p0);
  const double inside[2] = {p0 + delta, p1 - delta};
  KROSurLimits limits;
  surface->GetLimits(limits);
  double targets[4] = {0, 0, 0, 0};
  limits.GetExtremities(targets[0], targets[1], targets[2], targets[3]);
  bool set[4] = {false, false, false, false};
  double amounts[2] = {0.0, 0.0};
  // The segment is the whole run on the real faces: nothing to reach but
  // a small extension at the ends asked.
  bool small = !IsNeutral();
  if (IsNeutral()) {
    int32_t from = first, to = last;
    // On a neutral ribbon the small extension is made if this range is left unchanged by
    // GetRangeOffComplement and neither end comes from outside the faces. Otherwise no target is
    // set, and the surface and its code of 0 stay.
    static_cast<KRONtrlDrftRib*>(_ribbon.get())->GetRangeOffComplement(first, last, from, to, GetInitialIndex());
    small = from == first && to == last && !IsNupletFromOut(GetNuplet(first)) && !IsNupletFromOut(GetNuplet(last));
  }
  if (small)
    for (int k : {0, 1}) {
      if (!ends[k]) continue;
      // A plane is given the u value to reach and goes through ExtrPlane; another surface is given
      // a length and goes through MinMaxExtrU.
      if (plane) {
        targets[k] += k == 0 ? -kSmallExtension : kSmallExtension;
        set[k] = true;
      } else {
        amounts[k] = kSmallExtension;
      }
    }
  if (set[0] || set[1]) {
    ExtrPlane(surface, targets, set, requested, code, computer);
  } else if (amounts[0] > 0.0 || amounts[1] > 0.0) {
    // The derivatives along u just inside the ends (the opposite at the low
    // end).
    KROMathVector derivatives[2];
    const GeoAccess access(geo);
    for (int k : {0, 1}) {
      // The parameter inside the end is carried from the pcurve to the surface by the computer's
      // map, since the two are not parametrised alike.
      const KROSurParam uv = computer->GetSurfaceParam(KROCrvParam(inside[k], access.PCurve()));
      KROMathPoint p;
      KROMathVector su, sv;
      surface->Evaluate(uv.GetU(), uv.GetV(), &p, &su, &sv);
      derivatives[k] = k == 0 ? su * -1.0 : su;
    }
    MinMaxExtrU(factory, surface, amounts[0], amounts[1], derivatives, code);
  }
}

// ------------------------------------------------------------ relimitation nuplets and rule lines

namespace {

// The sense, along the track edge, in which the intersection of the
// surfaces of a relimitation nuplet's two supports runs forwards: the
// intersection step of the relimitation marches at direction +1 along
// -(N1 ^ N2) when the supports' orientations (each times its face's on its
// surface) agree, else along N1 ^ N2 (Ni the surfaces' normals). 0 where
// the normals are parallel or the track cannot be read.
int IntersectionSenseAlong(KROFace* left, int leftOrientation, KROFace* right, int rightOrientation, KROEdge* track) {
  // An edge without a curve or without both vertex parameters cannot be read, and 0 leaves the
  // caller with the orientation it had.
  KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
  KROCrvParam a, b;
  if (!curve || !left || !right || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) return 0;
  const KROCrvParam middle(0.5 * (a.GetParam() + b.GetParam()), curve);
  const KROMathPoint p = curve->EvalPoint(middle);
  KROMathVector tangent;
  if (!KROTopTools::TangentToCurve(track, middle, tangent)) return 0;
  KROMathVector normals[2];
  KROFace* faces[2] = {left, right};
  int orientations[2] = {leftOrientation, rightOrientation};
  for (int k = 0; k < 2; ++k) {
    // Starts at a value no orientation has, so that a surface call that leaves it unset is caught
    // by the test below.
    int16_t o = 2;
    KROSurface* surface = faces[k]->GetSurface(&o);
    KROSurParam uv;
    if (!surface || (o != 1 && o != -1) || !surface->GetParamOfPoint(p, uv)) return 0;
    KROMathDirection n;
    if (!surface->EvaluateNormal(uv.GetU(), uv.GetV(), n)) return 0;
    normals[k] = KROMathVector(n);
    // The support's orientation is relative to the face, the face's to its surface; their product
    // compares both supports by the surfaces' own normals.
    orientations[k] *= o;
  }
  const KROMathVector cross = normals[0] ^ normals[1];
  // Nearly parallel normals mean the surfaces are tangent there and their intersection has no
  // reliable direction.
  if (cross.Norm() <= KROSqrtEpsg) return 0;
  // With normals (1, 0, 0) and (0, 1, 0) the cross product is (0, 0, 1). For a tangent (0, 0, 1)
  // and orientations that agree, the product is turned to -1, so the intersection runs against the
  // edge.
  const double along = (cross * tangent) * (orientations[0] * orientations[1] == 1 ? -1.0 : 1.0);
  if (std::fabs(along) <= KROSqrtEpsg * cross.Norm()) return 0;
  return along > 0.0 ? 1 : -1;
}

}  // namespace

// Makes the nuplets from which the relimitation starts, for one segment: each pairs the new draft
// face with the initial face under the step, on the common track edge. Steps that follow each
// other on a side go into one list, and a new list opens when the track comes in from outside. The
// counts tell how many were made per side.
void KRODrftRib::CreateInitialRelimNuplets(int32_t first, int32_t last, KROFace* const faces[2], int type,
                                           int states[2], int16_t orientation, bool inserted[2],
                                           int32_t& convexCount, int32_t& concaveCount) {
  // A state is 1 when the last step was in play on that side and 2 when it was outside. The states
  // go in from the previous segment and out to the next, so a list can run on across segments.
  if (!(states[0] & 3) || !(states[1] & 3) || (orientation != 1 && orientation != -1)) RaiseBadTopology();
  inserted[0] = inserted[1] = false;
  convexCount = concaveCount = 0;
  // Type 1 makes the convex side, type 0 the concave one, and type 2 both.
  const bool inPlay[2] = {type == 1 || type == 2, type == 0 || type == 2};
  const int handed = (GetSupportEdgesType() != 3 || type == 0 || type == 1 || type == 2) ? 1 : 2;
  // The draft face is support 1 on the convex side and support 2 on the concave side, exchanged
  // when the relimitation is inverted. The initial face takes the other place, 3 - index.
  _supportIndex[0] = _invertRelim ? 2 : 1;
  _supportIndex[1] = _invertRelim ? 1 : 2;
  const int initial = GetInitialIndex();
  int previous[2] = {states[0], states[1]};
  for (int32_t k = first; k <= last; ++k) {
    KROTopRibNuplet* step = GetNuplet(k);
    // Both sides count as outside unless the step proves to be in play.
    int current[2] = {2, 2};
    if (step->IsInOrTotallyConfused(initial, nullptr)) {
      // Edge type 0 puts the step in play on the concave side, 1 on the convex side, 2 on both. A
      // step on one side alone also records that the other side is not inside all along.
      switch (GetEdgeType(step)) {
        case 0:
          current[1] = 1;
          _allInside[0] = false;
          break;
        case 1:
          current[0] = 1;
          _allInside[1] = false;
          break;
        case 2:
          current[0] = current[1] = 1;
          break;
        default:
          break;
      }
    }
    bool entering = false;
    for (int side : {0, 1}) {
      // A side that was outside and now is in play starts a list. With convex states 1, 1, 2, 1
      // after an initial 2, lists open at the first and the fourth step.
      const bool enters = (previous[side] & 2) && current[side] == 1;
      entering = entering || enters;
      if (enters && inPlay[side]) _relimLists[side].emplace_back(new KROListPtrKROTopRibNuplet);
    }
    if (current[0] == 1 || current[1] == 1) {
      KROTopRibSupport* support = step->GetSupp(initial);
      KROFace* supportFace = dynamic_cast<KROFace*>(support->GetSuppCell());
      // The support may be an edge instead of a face; its second bumper then gives the face, and a
      // support with another number of bumpers is refused.
      if (!supportFace) {
        if (support->GetNumberOfBumpers() != 2) RaiseBadTopology();
        supportFace = dynamic_cast<KROFace*>(support->GetBumper(2));
        if (!supportFace) RaiseBadTopology();
      }
      // Where the track comes in, the edges it touches at the step's start are recorded as
      // contacts: the one edge, or, at a vertex, all edges of the support face that meet there.
      if (entering) {
        KROSupContact contact;
        step->GetSupContact(-1, 0, initial, contact);
        if (auto* edge = dynamic_cast<KROEdge*>(contact.GetLinkCell())) {
          AddContactEdge(edge);
        } else if (auto* vertex = dynamic_cast<KROVertex*>(contact.GetLinkCell())) {
          KROListPtrKROCell edges;
          KROTopTools::GetBnddEdgesOnFace(vertex, supportFace, edges);
          for (int j = 1; j <= edges.Size(); ++j) AddContactEdge(static_cast<KROEdge*>(edges[j]));
        }
      }
      KROCell* track = step->GetTrack(initial);
      if (!track || track->GetDimension() != 1) RaiseBadTopology();
      for (int side : {0, 1}) {
        // A list is needed to hold the nuplet. It can be missing when the incoming state says the
        // side was already in play though no list was opened.
        if (!inPlay[side] || current[side] != 1 || _relimLists[side].empty()) continue;
        SetNupletRelimStatus(step, true);
        const int index = _supportIndex[side];
        // The two supports take opposite orientations from side to side: the draft face is 1 on
        // the convex side and -1 on the concave one, and the initial face is turned over with it.
        const KROTopRibSupport draft(faces[side], side == 0 ? 1 : -1, 1, 1);
        KROTopRibSupport initialFace(supportFace, side == 0 ? support->GetOrientation() : -support->GetOrientation(),
                                     support->GetSupportType(), support->GetSolType() | 1);
        std::unique_ptr<KRORlmInNuplet> made(new KRORlmInNuplet);
        made->SetInitialNuplet(step);
        made->SetInitialSuppCellForRlm(supportFace);
        made->SetSupport(index, &draft);
        made->SetSupport(3 - index, &initialFace);
        made->SetType(handed, index);
        made->SetType(handed, 3 - index);
        // The orientation for the convex side; the concave side takes its opposite. Inverting the
        // relimitation turns both, in step with the exchange of the supports' places above.
        const int convexOrientation = step->GetOrientation() * orientation * (_invertRelim ? -1 : 1);
        // On an open ribbon the relimitation steps off the nuplets' ends
        // by intersecting the draft face with the faces beyond: the nuplets
        // run the way those intersections run.
        int nupletOrientation = side == 0 ? convexOrientation : -convexOrientation;
        // The left face is support 1, so which of the two is passed first depends on the index. A
        // sense of 0 means the geometry gave no answer, and the orientation from the step stands.
        if (IsClosed() != KROTopRib::TypeClosed) {
          const bool draftLeft = index == 1;
          const int sense = IntersectionSenseAlong(
              draftLeft ? faces[side] : supportFace, draftLeft ? draft.GetOrientation() : initialFace.GetOrientation(),
              draftLeft ? supportFace : faces[side], draftLeft ? initialFace.GetOrientation() : draft.GetOrientation(),
              static_cast<KROEdge*>(track));
          if (sense) nupletOrientation = sense;
        }
        made->SetOrientation(nupletOrientation);
        made->SwapTrack(1, track);
        made->SwapTrack(2, track);
        made->LockSol();
        KROListPtrKROTopRibNuplet& list = *_relimLists[side].back();
        // A nuplet running against the draft ribbon's steps goes in front.
        const bool front = nupletOrientation == -step->GetOrientation();
        // The list must read in the sense the nuplets run: steps 3, 4 and 5 with nuplets running
        // against them give the list 5, 4, 3. CreateDraftFaces needs this flag to be the same for
        // all segments when it joins the lists.
        if (front) {
          list.InsertAt(1, made.release());
          inserted[side] = true;
        } else {
          list.Append(made.release());
        }
        (side == 0 ? convexCount : concaveCount)++;
      }
    }
    previous[0] = current[0];
    previous[1] = current[1];
  }
  // Passed on so that the next segment's first step continues a list instead of opening one.
  states[0] = previous[0];
  states[1] = previous[1];
}

// These lists are counted from 0, unlike the nuplets, and remain owned by the ribbon;
// CreateDraftFaces clears them when it runs again.
KROListPtrKROTopRibNuplet* KRODrftRib::GetInitialConvexRelimNuplet(int32_t i) const {
  if (i < 0 || i >= GetNbOfInitialConvexRelimNupletLists()) RaiseBadTopology();
  return _relimLists[0][static_cast<size_t>(i)].get();
}

KROListPtrKROTopRibNuplet* KRODrftRib::GetInitialConcavRelimNuplet(int32_t i) const {
  if (i < 0 || i >= GetNbOfInitialConcavRelimNupletLists()) RaiseBadTopology();
  return _relimLists[1][static_cast<size_t>(i)].get();
}

// A segment must run one way throughout, since one sign stands for all its steps when its edges
// are placed; a mixed one raises.
int KRODrftRib::GetNupletOrientation(int32_t first, int32_t last) const {
  const int orientation = GetNuplet(first)->GetOrientation();
  for (int32_t k = first + 1; k <= last; ++k)
    if (GetNuplet(k)->GetOrientation() != orientation) RaiseBadTopology();
  return orientation;
}

// Side -1 gives the concave faces and any other value the convex ones. These are references into
// this object, not copies, so later calls that add or replace faces show through them.
const std::vector<KROFace*>& KRODrftRib::GetDraftFacesForRelim(int16_t side,
                                                              const std::vector<KROFace*>** extra) const {
  if (extra) *extra = &_extraRelimFaces;
  return side == -1 ? _concaveFaces : _convexFaces;
}

// Follows the draft faces when another operation has replaced them, pair by pair in order. A face
// is looked for among the concave ones first and then the convex ones; one found in neither is
// passed over.
void KRODrftRib::MajDraftFacesForRelim(const std::vector<KROFace*>& oldFaces, const std::vector<KROFace*>& newFaces) {
  // The lists are matched by position, so different lengths cannot be paired and raise.
  if (oldFaces.size() != newFaces.size())
    (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  for (size_t i = 0; i < oldFaces.size(); ++i) {
    auto concave = std::find(_concaveFaces.begin(), _concaveFaces.end(), oldFaces[i]);
    if (concave != _concaveFaces.end()) {
      *concave = newFaces[i];
      continue;
    }
    auto convex = std::find(_convexFaces.begin(), _convexFaces.end(), oldFaces[i]);
    if (convex != _convexFaces.end()) *convex = newFaces[i];
  }
  // The rule lines also hold a face and a curve on it, and would otherwise go on naming the
  // replaced ones.
  MajRuleLinesForRelim(_lowRule, oldFaces, newFaces);
  MajRuleLinesForRelim(_highRule, oldFaces, newFaces);
}

// Moves a rule line onto the face that replaced its own. The old curve belonged to the old face,
// so a new one is taken from an edge that the new face shares with another of the new faces. A
// rule without a face, or whose face was not replaced, is left alone.
void KRODrftRib::MajRuleLinesForRelim(std::unique_ptr<KRORuleLineForRelimInit>& rule,
                                      const std::vector<KROFace*>& oldFaces, const std::vector<KROFace*>& newFaces) {
  if (!rule || !rule->face) return;
  const auto at = std::find(oldFaces.begin(), oldFaces.end(), rule->face);
  if (at == oldFaces.end() || newFaces.size() != oldFaces.size()) return;
  KROFace* face = newFaces[static_cast<size_t>(at - oldFaces.begin())];
  rule->face = face;
  KROBody* body = GetMacroTool()->GetCreationBody();
  const KROListPtrKROCell loop = GetPseudoLoop(face);
  for (int i = 1; i <= loop.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(loop[i]);
    // The second face on the edge must be among the new faces: an edge towards an untouched face
    // does not separate two draft faces.
    KROListPtrKROCell bounded;
    edge->GetBnddFaces(body, bounded);
    KROFace* neighbour = nullptr;
    for (int j = 1; j <= bounded.Size() && !neighbour; ++j)
      if (bounded[j] != face && std::find(newFaces.begin(), newFaces.end(), bounded[j]) != newFaces.end())
        neighbour = static_cast<KROFace*>(bounded[j]);
    if (!neighbour) continue;
    KROPCurve* pcurve = edge->GetGeometryOnFace(face);
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam a, b;
    if (!pcurve || !curve || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) continue;
    // The vertices' parameters are known on the edge curve and are carried over to the pcurve,
    // then sorted, since an edge may run against its pcurve.
    const double pa = curve->GetParamOnCurve(a, pcurve).GetParam(), pb = curve->GetParamOnCurve(b, pcurve).GetParam();
    rule->curve = pcurve;
    rule->limits = KROCrvLimits(std::min(pa, pb), std::max(pa, pb));
    return;
  }
  // No common edge is left, so the rule line would describe nothing and is dropped.
  rule.reset();
}

// Keeps one rule line per side, the first offered, because a rule already set is not replaced. The
// convex side's goes to _highRule and the concave side's to _lowRule, and each needs both of its
// parameters.
void KRODrftRib::CreateRuleLine(int type, KROPCurve* iso, const KROCrvParam* const first[2],
                                const KROCrvParam* const supportLine[2], const KROCrvParam* const second[2],
                                KROFace* const faces[2], KROFace* supportFace) {
  if ((type == 1 || type == 2) && !_highRule && first[0] && second[0]) {
    _highRule.reset(new KRORuleLineForRelimInit);
    _highRule->curve = iso;
    // For heights from -5 to 8 as CreateWireEdges passes them, on a line of constant u, the convex
    // rule runs from -5 to 0 and the concave one from 0 to 8.
    _highRule->limits = KROCrvLimits(std::min(first[0]->GetParam(), second[0]->GetParam()),
                                     std::max(first[0]->GetParam(), second[0]->GetParam()));
    _highRule->side = 2;
    _highRule->face = faces[0];
    _highRule->supportFace = supportFace;
  }
  if ((type == 0 || type == 2) && !_lowRule && second[1] && supportLine[1]) {
    _lowRule.reset(new KRORuleLineForRelimInit);
    _lowRule->curve = iso;
    _lowRule->limits = KROCrvLimits(std::min(second[1]->GetParam(), supportLine[1]->GetParam()),
                                    std::max(second[1]->GetParam(), supportLine[1]->GetParam()));
    _lowRule->side = 1;
    _lowRule->face = faces[1];
    _lowRule->supportFace = supportFace;
  }
}

// ------------------------------------------------------------ edges of the draft faces

void KRODrftRib::InitializeDrftSupportEdges(KRODrftSupportEdges& edges, int32_t index,
                                            const std::vector<KRODrftRibExportData>& segments) const {
  // Lists the segment's parameters as breaks from one end to the other. With direction -1 the list
  // is turned round: a start of 9, an inner 6 and an end of 2 give 2, 6, 9.
  if (index < 0 || index >= static_cast<int32_t>(segments.size())) RaiseBadTopology();
  const KRODrftRibExportData& segment = segments[static_cast<size_t>(index)];
  edges.breaks.clear();
  if (segment.direction == 1) {
    edges.breaks.push_back(segment.startParam);
    edges.breaks.insert(edges.breaks.end(), segment.inner.begin(), segment.inner.end());
    edges.breaks.push_back(segment.endParam);
  } else {
    edges.breaks.push_back(segment.endParam);
    edges.breaks.insert(edges.breaks.end(), segment.inner.rbegin(), segment.inner.rend());
    edges.breaks.push_back(segment.startParam);
  }
}

// Lists the track edges of a range with the faces under them, and finds from the breaks whether
// the segment runs up or down the pcurve. The breaks must have been filled by
// InitializeDrftSupportEdges before.
void KRODrftRib::GetSupportEdges(int32_t start, int32_t end, KRODrftSupportEdges& edges,
                                 std::vector<int>& solutionTypes, int& direction) const {
  const int initialIndex = GetInitialIndex();
  // One entry is made per track edge: further steps on the same edge are skipped, so three steps
  // on edges A, A and B give two entries. Steps without a track edge give none.
  for (int32_t k = start; k <= end; ++k) {
    KROTopRibNuplet* step = GetNuplet(k);
    const int index = GetInitialSupportIndex(step);
    auto* track = dynamic_cast<KROEdge*>(step->GetTrack(index));
    if (!track) continue;
    auto* face = dynamic_cast<KROFace*>(step->GetSupp(index)->GetSuppCell());
    if (!face) RaiseBadTopology();
    edges.supportFaces.push_back(face);
    edges.trackEdges.push_back(track);
    solutionTypes.push_back(step->GetSolTypeOnSupport(initialIndex));
    while (k < end && GetNuplet(k + 1)->GetTrack(GetInitialSupportIndex(GetNuplet(k + 1))) == track) ++k;
  }
  const size_t n = edges.breaks.size();
  if (n < 2) RaiseBadTopology();
  const double a = edges.breaks.front().GetParam(), b = edges.breaks.back().GetParam();
  if (a == b) RaiseBadTopology();
  direction = a < b ? 1 : -1;
  // The breaks must go strictly one way. A repeated value would make an edge without length, and a
  // turn would make the direction meaningless.
  for (size_t i = 1; i < n; ++i) {
    const double d = edges.breaks[i].GetParam() - edges.breaks[i - 1].GetParam();
    if (d == 0.0 || (d > 0.0) != (direction == 1)) RaiseBadTopology();
  }
}

// Rewrites a map between two pcurves as one between the curves that hold them: each input pair
// (parameter on pcurve, parameter on the target's pcurve) becomes a pair of parameters on curve
// and target. gap returns the largest distance met between paired points; nothing is refused for
// it here.
void KRODrftRib::GetMappingForDraftMergedCurve(KROCurve* curve, KROPCurve* pcurve, KROCurve* target,
                                               const KROMathSetOfPointsND& input, KROMathSetOfPointsND& output,
                                               double& gap) {
  gap = 0.0;
  if (!curve || !pcurve || !target) RaiseBadTopology();
  KROEdgeCurve* onCurve = nullptr;
  // When the curve is the pcurve itself its parameters are used as they are; otherwise it must be
  // an edge curve that holds the pcurve.
  if (curve != pcurve) {
    onCurve = dynamic_cast<KROEdgeCurve*>(curve);
    if (!onCurve || onCurve->GetOrientation(pcurve) == 0) RaiseBadTopology();
  }
  KROEdgeCurve* targetCurve = nullptr;
  KROPCurve* targetPCurve = dynamic_cast<KROPCurve*>(target);
  // The target is a pcurve, or an edge curve whose first member is one; points are evaluated on
  // that pcurve in both cases.
  if (!targetPCurve) {
    targetCurve = dynamic_cast<KROEdgeCurve*>(target);
    if (!targetCurve || !HoldsCurves(targetCurve)) RaiseBadTopology();
    targetPCurve = dynamic_cast<KROPCurve*>(targetCurve->GetCurve(1));
    if (!targetPCurve) RaiseBadTopology();
  }
  for (int i = 1; i <= input.GetNumberOfPoints(); ++i) {
    const double* pair = input.GetPoint(i);
    const KROCrvParam t = onCurve ? onCurve->GetParamFromCurve(pcurve, KROCrvParam(pair[0], pcurve))
                                  : KROCrvParam(pair[0], pcurve);
    const KROCrvParam s = targetCurve ? targetCurve->GetParamFromCurve(targetPCurve, KROCrvParam(pair[1], targetPCurve))
                                      : KROCrvParam(pair[1], targetPCurve);
    const double mapped[2] = {t.GetParam(), s.GetParam()};
    output.AddPoint(mapped);
    KROMathPoint p, q;
    if (onCurve)
      p = onCurve->EvalPoint(t);
    else
      pcurve->Evaluate(t.GetParam(), &p);
    targetPCurve->Evaluate(pair[1], &q);
    // Both points should be the same place in space, so the distance shows how well the map fits.
    gap = std::max(gap, p.DistanceTo(q));
  }
}

// Puts the support line on the draft surface and ties it to the existing track edges, so that the
// draft face and the initial face share them. It returns the line's ends twice: extended to the
// surface's u limits, and as they are for the segment alone.
void KRODrftRib::CreateSupportEdgesOnDraft(KROSurface* surface, KROTopRibGeoNuplet* geo, int direction,
                                           const KROMathSetOfPointsND& map, KRODrftSupportEdges& edges,
                                           KROSurParam extended[2], KROSurParam supportLine[2]) const {
  if (direction != 1 && direction != -1) RaiseBadTopology();
  if (!surface || !geo || edges.breaks.size() < 2) RaiseBadTopology();
  if (_skinType != MonoSkin && _skinType != BiSkin) RaiseBadTopology();
  const GeoAccess access(geo);
  auto* generator = dynamic_cast<KROPCurve*>(access.PCurve());
  KROEdgeCurve* support = access.EdgeCurve();
  if (!generator || !support || !HoldsCurves(support)) RaiseBadTopology();
  // The pairs built below start from the generator's parameters, so the support curve must hold it
  // and its first curve must not be reversed.
  if (support->GetCurveOrientation(1) == -1 || support->GetOrientation(generator) == 0) RaiseBadTopology();
  // The support line: the surface's u line at height 0, its parameter the
  // surface's u, over the surface's u limits.
  KROSurLimits limits;
  surface->GetLimits(limits);
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  limits.GetExtremities(u0, u1, v0, v1);
  extended[0] = KROSurParam(u0, 0.0);
  extended[1] = KROSurParam(u1, 0.0);
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  const KROCrvLimits whole(u0, u1, 1);
  // From the origin along (1, 0), so the line's parameter is the surface's u itself and limits or
  // pairs in u can be used on it directly.
  KROPLine* line = factory->CreatePLine(surface, KROSurParam(0.0, 0.0), KROMathVector2D(1.0, 0.0), &whole);
  // No new edges are made along the support line: the draft face uses the track edges, all of them
  // with this one line as their pcurve.
  edges.draftSupportEdges = edges.trackEdges;
  edges.draftPCurves.assign(edges.trackEdges.size(), line);
  // The map of the support edge curve onto the line, the line held by the
  // edge curve with it: directly for a mono draft; for a bi draft through
  // the merged edge curve of the first side's draft, made by the first.
  auto addMapped = [&](KROEdgeCurve* onto, KROCurve* target) {
    KROMathSetOfPointsND mapped(2, 10);
    double gap = 0.0;
    GetMappingForDraftMergedCurve(support, generator, target, map, mapped, gap);
    const int n = mapped.GetNumberOfPoints();
    if (n < 2) RaiseBadTopology();
    const double* first = mapped.GetPoint(1);
    const double* last = mapped.GetPoint(n);
    std::vector<double> pairs(static_cast<size_t>(2 * n));
    for (int i = 1; i <= n; ++i) std::copy(mapped.GetPoint(i), mapped.GetPoint(i) + 2, pairs.begin() + 2 * (i - 1));
    // On a surface periodic in u (a cone) the map's u may jump by the
    // period where it meets the seam: each u is taken nearest the one
    // before it, then the whole brought within the surface's u limits.
    if (surface->IsUPeriodic() && surface->GetUPeriod() > 0.0) {
      // For a period of 6.28, the values 6.1 and 0.2 become 6.1 and 6.48: the second is moved one
      // period up to stay next to the first.
      const double period = surface->GetUPeriod();
      for (int i = 1; i < n; ++i) {
        double& u = pairs[static_cast<size_t>(2 * i + 1)];
        u += period * std::round((pairs[static_cast<size_t>(2 * i - 1)] - u) / period);
      }
      // The whole run is then moved by a number of periods so that its lowest end lies within one
      // period above the low limit. With a limit of 0, a low of 6.5 is moved down by 6.28 to 0.22.
      const double low = std::min(pairs[1], pairs[static_cast<size_t>(2 * n - 1)]);
      double k = std::floor((low - u0) / period);
      // A low end just short of a full period, by less than the resolution, counts as having
      // reached it. Otherwise rounding would leave a run that starts on the limit one period too
      // high.
      if (low - (k + 1.0) * period >= u0 - factory->GetResolution()) k += 1.0;
      const double shift = k * period;
      for (int i = 0; i < n; ++i) pairs[static_cast<size_t>(2 * i + 1)] -= shift;
    }
    first = pairs.data();
    last = pairs.data() + 2 * (n - 1);
    // 1 when the line's parameter grows with the support curve's, -1 when it falls. The first and
    // last pairs are enough, since the map does not turn back.
    const int16_t orientation = (last[0] - first[0]) * (last[1] - first[1]) > 0.0 ? int16_t(1) : int16_t(-1);
    KROAddCurveWithMap(onto, target, orientation, n, pairs.data(), 0.0);
  };
  // With one skin the line is added to the support curve itself.
  if (_skinType == MonoSkin) {
    addMapped(support, line);
  } else {
    // With two skins, an edge curve found among the support curve's further members is taken as
    // the one the first side left there, and the second side adds its line to it.
    KROEdgeCurve* held = nullptr;
    for (int i = 2; i <= support->GetNbCurves(); ++i) {
      auto* member = dynamic_cast<KROEdgeCurve*>(support->GetCurve(i));
      if (!member) continue;
      if (!HoldsCurves(member)) RaiseBadTopology();
      held = member;
      break;
    }
    if (held) {
      auto* reference = dynamic_cast<KROPCurve*>(held->GetReferenceCurve());
      if (!reference || held->GetCurveOrientation(1) == -1) RaiseBadTopology();
      KROMathSetOfPointsND mapped(2, 10);
      double gap = 0.0;
      // Both lines run along u, so they are paired at equal parameters over the surface's u range.
      Get2ndMappingForBiDraft(reference, line, u0, u1, 10, mapped, gap);
      std::vector<double> pairs;
      for (int i = 1; i <= mapped.GetNumberOfPoints(); ++i) pairs.insert(pairs.end(), mapped.GetPoint(i), mapped.GetPoint(i) + 2);
      KROAddCurveWithMap(held, line, 1, mapped.GetNumberOfPoints(), pairs.data(), 0.0);
    } else {
      // The first side wraps its line in a merged curve and adds that to the support curve, where
      // the second side will find it.
      KROCurve* const curves[1] = {line};
      addMapped(support, factory->CreateMergedCurve(1, curves, nullptr, 0.0));
    }
  }
  // The support line before extension: the line between the images of the
  // first and last break parameters, in the segment's direction, read on
  // the computer's map (piecewise linear; its u made continuous across a
  // periodic surface's seam and brought within the surface's u limits).
  const int count = map.GetNumberOfPoints();
  if (count < 2) RaiseBadTopology();
  std::vector<double> ts(static_cast<size_t>(count)), us(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ts[static_cast<size_t>(i)] = map.GetPoint(i + 1)[0];
    us[static_cast<size_t>(i)] = map.GetPoint(i + 1)[1];
  }
  // The same unwrapping as for the pairs above, here on the computer's own map, so that reading
  // between two of its points does not cross a jump of a period.
  if (surface->IsUPeriodic() && surface->GetUPeriod() > 0.0) {
    const double period = surface->GetUPeriod();
    for (size_t i = 1; i < us.size(); ++i) us[i] += period * std::round((us[i - 1] - us[i]) / period);
    const double low = std::min(us.front(), us.back());
    double k = std::floor((low - u0) / period);
    if (low - (k + 1.0) * period >= u0 - factory->GetResolution()) k += 1.0;
    for (double& u : us) u -= k * period;
  }
  // Finds the interval holding t and reads u on its chord: with parameters 0, 10, 20 and u 0, 1,
  // 3, t = 15 gives 2. Beyond the first or last point the outer interval is prolonged. The map's
  // parameters must ascend.
  auto uAt = [&](double t) {
    size_t i = 1;
    while (i + 1 < ts.size() && ts[i] < t) ++i;
    const double dt = ts[i] - ts[i - 1];
    return dt == 0.0 ? us[i] : us[i - 1] + (t - ts[i - 1]) * (us[i] - us[i - 1]) / dt;
  };
  double at[2] = {0.0, 0.0};
  for (int k : {0, 1}) {
    at[k] = uAt((k == 0 ? edges.breaks.front() : edges.breaks.back()).GetParam());
    supportLine[k] = KROSurParam(at[k], 0.0);
  }
  // A support line without length would give an edge with both ends at one point.
  if (at[0] == at[1]) RaiseBadTopology();
  // The line was made over the full u range for the mapping and is cut back here to the part the
  // track edges cover; the extension edges use lines of their own.
  line->SetLimits(KROCrvLimits(std::min(at[0], at[1]), std::max(at[0], at[1]), 1));
}

// Makes the edges round one segment's faces, for both sides at once: the transversal edges at each
// end, the support line with its extensions, and the top edges. Slots in borders already filled by
// a neighbour are reused where they fit. The results are left as chains that CreateDraftFaces
// strings into loops.
void KRODrftRib::CreateWireEdges(int32_t index, const std::vector<KRODrftRibExportData>& segments, bool closed,
                                 int type, KRODrftSupportEdges& edges, std::vector<int>& solutionTypes,
                                 int& direction, KRODrftBorderEdges borders[2]) {
  if (index < 0 || index >= static_cast<int32_t>(segments.size())) RaiseBadTopology();
  const KRODrftRibExportData& segment = segments[static_cast<size_t>(index)];
  const int32_t n = GetNbNuplets();
  if (n < 1 || segment.start < 1 || segment.start > segment.end || segment.end > n) RaiseBadTopology();
  // The surface and the map come from CreateDraftSurface, which must have run for this segment.
  if (type < 0 || type > 2 || !segment.surface || !segment.map) RaiseBadTopology();
  GetSupportEdges(segment.start, segment.end, edges, solutionTypes, direction);
  KROTopRibGeoNuplet* geo = GetNuplet(segment.start)->GetGeoNuplet();
  const GeoAccess access(geo);
  auto* generator = dynamic_cast<KROPCurve*>(access.PCurve());
  if (!generator) RaiseBadTopology();
  edges.supportPCurves.assign(edges.supportFaces.size(), generator);
  int code = segment.code;
  // The code counts the ends along the surface; it is turned to match the segment's running sense,
  // with 2 and 0 the same both ways.
  if (direction == -1 && code != 2) code = -code;
  KROSurface* surface = segment.surface;
  KROSurParam extended[2], line[2];
  CreateSupportEdgesOnDraft(surface, geo, direction, *segment.map, edges, extended, line);
  KROSurLimits limits;
  surface->GetLimits(limits);
  double u[2] = {0.0, 0.0}, v[2] = {0.0, 0.0};
  limits.GetExtremities(u[0], u[1], v[0], v[1]);
  // Faces whose corner lines meet below the height stop short of it.
  for (int k : {0, 1})
    if (_cornerCap[k] > 0.0 && std::fabs(v[k]) > _cornerCap[k]) v[k] = v[k] < 0.0 ? -_cornerCap[k] : _cornerCap[k];
  KROGeoFactory* factory = GetMacroTool()->GetCreationBody()->GetFactory();
  // Convex for types 1 and 2, concave for types 0 and 2, in the same order as the faces.
  const bool hasSide[2] = {type == 1 || type == 2, type == 0 || type == 2};
  // At each of the surface's u ends (e), the foot of the transversal line
  // on the support line and its slope du/dv: the line of constant u, or
  // where the neighbouring segment's plane meets this one along a line
  // through their common corner, that line (the faces on both sides share
  // their edge on it and neither crosses the other). The plane's u range
  // widens to hold it.
  double foot[2] = {u[0], u[1]}, slope[2] = {0.0, 0.0};
  {
    double low = u[0], high = u[1];
    for (int e : {0, 1}) {
      // Surface ends run with u and segment ends with the ribbon. With direction -1 the low u end
      // is the segment's end, where corner[1] applies.
      const int end = direction == 1 ? e : 1 - e;
      if (!segment.corner[end]) continue;
      foot[e] = segment.cornerU[end];
      slope[e] = segment.cornerSlope[end];
      // The line is straight, so its extremes in u lie at the two heights. With a foot at 10, a
      // slope of 0.2 and heights -5 and 8 it passes 9, 10 and 11.6, and the surface must reach at
      // least 9 or 11.6, whichever side it leans to.
      for (double h : {v[0], 0.0, v[1]}) {
        low = std::min(low, foot[e] + slope[e] * h);
        high = std::max(high, foot[e] + slope[e] * h);
      }
    }
    // Widened just if a corner line leaves the present range. The v limits are the surface's own
    // and not the capped heights, which bound the edges alone.
    if (low < u[0] || high > u[1]) {
      double a = 0, b = 0, c = 0, d = 0;
      limits.GetExtremities(a, b, c, d);
      surface->SetLimits(KROSurLimits(low, high, c, d));
    }
  }
  // The point at height h on the transversal line of u end e, the one formula used for corner
  // lines and lines of constant u alike (slope 0).
  auto at = [&](int e, double h) { return KROSurParam(foot[e] + slope[e] * h, h); };
  // The transversal edges on the lines of constant u at the surface's low
  // end (the segment's start) and high end (its end), exchanged with
  // direction -1, or on the corner lines; the line's parameter is the
  // height (times the length of (slope, 1) on a corner line), 0 on the
  // support line, v[0] on the convex side's height, v[1] on the concave
  // side's.
  for (int e : {0, 1}) {
    // The parameter runs along (slope, 1), so a height is multiplied by that vector's length: with
    // a slope of 0.75 the length is 1.25, and the height 8 is at the parameter 10. On a line of
    // constant u it is 1.
    const double scale = std::hypot(slope[e], 1.0);
    const KROCrvLimits heights(v[0] * scale, v[1] * scale, 1);
    KROPLine* iso = factory->CreatePLine(surface, KROSurParam(foot[e], 0.0), KROMathVector2D(slope[e], 1.0), &heights);
    // Rule lines are offered on a closed ribbon alone. CreateRuleLine keeps the first offered, so
    // the first end of the first segment supplies them.
    if (closed) {
      const KROCrvParam low(v[0] * scale), zero(0.0), high(v[1] * scale);
      const KROCrvParam* const first[2] = {&low, nullptr};
      const KROCrvParam* const support[2] = {nullptr, &zero};
      const KROCrvParam* const second[2] = {&zero, &high};
      KROFace* const faces[2] = {nullptr, nullptr};
      CreateRuleLine(type, iso, first, support, second, faces,
                     edges.supportFaces.empty() ? nullptr : edges.supportFaces.front());
    }
    const int end = direction == 1 ? e : 1 - e;  // which end of the segment
    KROTopRibNuplet* step = GetNuplet(end == 0 ? segment.start : segment.end);
    for (int k : {0, 1}) {
      const int count = end == 0 ? segment.startCount[k] : segment.endCount[k];
      const double ratio = end == 0 ? segment.startRatio[k] : segment.endRatio[k];
      KRODrftBorderEdges& border = borders[k];
      // Recorded for both sides before the side is tested, since the loops take one pcurve per end
      // for all edges in its slots.
      border.transversal[end] = iso;
      if (!hasSide[k]) continue;
      KROEdge** slots = end == 0 ? border.start : border.end;
      const double h = v[k], split = ratio * h;
      // Slot 1 along the support line on side 0, slot 2 on side 1.
      double from[2] = {k == 0 ? h : 0.0, 0.0}, to[2] = {k == 0 ? 0.0 : h, 0.0};
      // With two pieces the split comes at the ratio of the height. For a convex height of -5 and
      // a ratio of 0.6, slot 0 runs from -3 to 0 and slot 1 from -5 to -3; for a concave height of
      // 8 and a ratio of 0.5, slot 0 runs from 4 to 8 and slot 1 from 0 to 4.
      if (count == 2) {
        from[0] = split;
        to[0] = k == 0 ? 0.0 : h;
        from[1] = k == 0 ? h : 0.0;
        to[1] = split;
      }
      for (int slot = 0; slot < (count == 2 ? 2 : 1); ++slot) {
        const KROCrvParam a(from[slot] * scale, iso), b(to[slot] * scale, iso);
        // The neighbour's edge is shared where it lies on this end's line
        // (both are straight: their ends tell); neighbouring surfaces that
        // meet along no line through their corner (leaning differently,
        // not both planes) meet where the relimitation finds, each with its
        // own edge.
        if (KROEdge* shared = slots[slot]) {
          // The inner at below compares a vertex with a point and hides the outer one, so the two
          // end points are taken on the surface before it is declared.
          KROVertex *p = nullptr, *q = nullptr;
          shared->GetVertices(&p, &q);
          const KROMathPoint pa = surface->EvalPoint(at(e, from[slot])), pb = surface->EvalPoint(at(e, to[slot]));
          const double tolerance = factory->GetResolution();
          auto at = [&](KROVertex* vertex, const KROMathPoint& point) {
            return vertex && vertex->GetPoint()->GetMathPoint().DistanceTo(point) <= tolerance;
          };
          // The edge may have been made from the neighbour's side in either sense, so both
          // pairings of its vertices are tried. An edge that does not fit is dropped from the
          // slot, and a new one is made for this face below.
          if (!((at(p, pa) && at(q, pb)) || (at(p, pb) && at(q, pa)))) {
            slots[slot] = nullptr;
          } else {
            // The line joins the shared edge's curve in the sense it runs
            // along it (the edge's own orientation on its curve says
            // nothing of the line's).
            if (!shared->GetCurve()->IsHolding(iso)) KROAddCurveAlong(shared->GetCurve(), iso, tolerance);
            continue;
          }
        }
        // The step supplies the factory and the body. The edge runs against its line, so its first
        // vertex is at the second of the two parameters.
        CreateWireEdge(step, end == 0 ? -1 : 1, slots[slot], iso, -1, &a, &b);
      }
    }
  }
  // The extension edges and the support edges, in the segment's direction.
  const int lowCorner = line[0].GetU() <= line[1].GetU() ? 0 : 1;
  // The support chain is put together once and used by both sides, so the convex and the concave
  // face share these edges.
  std::vector<KROEdge*> support;
  std::vector<KROPCurve*> supportPCurves;
  auto extension = [&](int end) {
    // None where the surface reaches no further than the support line.
    const KROSurParam& a = end == 0 ? extended[0] : line[1 - lowCorner];
    const KROSurParam& b = end == 0 ? line[lowCorner] : extended[1];
    // An edge shorter than the resolution is not made, even where the code asks for an extension.
    if (surface->EvalPoint(a).DistanceTo(surface->EvalPoint(b)) <= factory->GetResolution()) return;
    KROPCurve* pcurve = nullptr;
    KROEdge* edge = nullptr;
    if (end == 0)
      CreateEdgeOnDraft(surface, extended[0], line[lowCorner], static_cast<int16_t>(direction), pcurve, edge);
    else
      CreateEdgeOnDraft(surface, line[1 - lowCorner], extended[1], static_cast<int16_t>(direction), pcurve, edge);
    support.push_back(edge);
    supportPCurves.push_back(pcurve);
  };
  const bool extendLow = code == -1 || code == 2, extendHigh = code == 1 || code == 2;
  // The chain must follow the segment: running up, it is the low extension, the track edges, the
  // high extension; running down, the high one comes first and the low one last.
  if (direction == 1 ? extendLow : extendHigh) extension(direction == 1 ? 0 : 1);
  support.insert(support.end(), edges.draftSupportEdges.begin(), edges.draftSupportEdges.end());
  supportPCurves.insert(supportPCurves.end(), edges.draftPCurves.begin(), edges.draftPCurves.end());
  if (direction == 1 ? extendHigh : extendLow) extension(direction == 1 ? 1 : 0);
  // The top edge of a side, on its height's line between the two ends.
  auto top = [&](int k, std::vector<KROEdge*>& list, std::vector<KROPCurve*>& pcurves) {
    // Where the rulings meet at that height, the side closes without a top edge.
    if (!segment.topEdge[k]) return;
    KROPCurve* pcurve = nullptr;
    KROEdge* edge = nullptr;
    CreateEdgeOnDraft(surface, at(0, v[k]), at(1, v[k]), static_cast<int16_t>(direction), pcurve, edge);
    list.push_back(edge);
    pcurves.push_back(pcurve);
  };
  // first is the chain at the lower height and second the one at the higher: on the convex side
  // the top edge and then the support line, on the concave side the support line and then the top
  // edge. CreateDraftFaces can so build both loops by one rule.
  if (hasSide[0]) {
    top(0, borders[0].first, borders[0].firstPCurves);
    borders[0].second.insert(borders[0].second.end(), support.begin(), support.end());
    borders[0].secondPCurves.insert(borders[0].secondPCurves.end(), supportPCurves.begin(), supportPCurves.end());
  }
  if (hasSide[1]) {
    borders[1].first.insert(borders[1].first.end(), support.begin(), support.end());
    borders[1].firstPCurves.insert(borders[1].firstPCurves.end(), supportPCurves.begin(), supportPCurves.end());
    top(1, borders[1].second, borders[1].secondPCurves);
  }
}

// Adds a chain of edges to a face's loop, forwards or backwards (walk), all with one orientation.
// The edges and pcurves are matched by position, so their lists must be of one length.
void KRODrftRib::AddBorderEdges(KROFace* face, KROLoop* loop, const std::vector<KROEdge*>& edges,
                                const std::vector<KROPCurve*>& pcurves, int walk, int16_t orientation,
                                KROEdge*& previous) {
  if ((walk != 1 && walk != -1) || (orientation != 1 && orientation != -1)) RaiseBadTopology();
  if (!face || !loop || edges.size() != pcurves.size()) RaiseBadTopology();
  const size_t n = edges.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t k = walk == 1 ? i : n - 1 - i;
    KROEdge* edge = edges[k];
    // previous lives on from chain to chain of a loop, so an edge that ends one chain and begins
    // the next is put in once.
    if (!edge || edge == previous) continue;
    if (pcurves[k]) edge->SetGeometryOnFace(face, orientation, pcurves[k]);
    // Put in after the last use, so the order of the calls is the order of the loop.
    loop->InsertEdge(edge, loop->GetNbCellUses() + 1, orientation);
    previous = edge;
  }
}

// Pairs two curves at equal parameters. This is right for curves parametrised alike; gap reports
// the largest distance between them at the points taken.
void KRODrftRib::Get2ndMappingForBiDraft(KROCurve* first, KROCurve* second, double start, double end, int n,
                                         KROMathSetOfPointsND& output, double& gap) {
  gap = 0.0;
  if (!first || !second) RaiseBadTopology();
  for (int i = 1; i <= n; ++i) {
    // The points are spread evenly inside the range, its ends left out: from 0 to 11 with n = 10
    // they are 1, 2 and so on up to 10.
    const double t = start + (end - start) * i / (n + 1);
    const double pair[2] = {t, t};
    output.AddPoint(pair);
    KROMathPoint p, q;
    first->Evaluate(t, &p);
    second->Evaluate(t, &q);
    gap = std::max(gap, p.DistanceTo(q));
  }
}

// Makes an edge on the straight line between two points of the surface's parameter plane, with
// vertices of its own. The edge's curve is a merged one, so that other faces' curves can be added
// to it.
void KRODrftRib::CreateEdgeOnDraft(KROSurface* surface, const KROSurParam& from, const KROSurParam& to,
                                   int16_t orientation, KROPCurve*& pcurve, KROEdge*& edge) const {
  if (!surface || (orientation != 1 && orientation != -1)) RaiseBadTopology();
  KROBody* body = GetMacroTool()->GetCreationBody();
  KROGeoFactory* factory = body->GetFactory();
  pcurve = factory->CreatePLine(from, to, surface);
  KROCurve* const curves[1] = {pcurve};
  KROEdgeCurve* curve = factory->CreateMergedCurve(1, curves, nullptr, 0.0);
  edge = body->CreateEdge();
  edge->SetCurve(curve, orientation);
  KROCrvLimits limits;
  curve->GetLimits(limits);
  KROCrvParam a = limits.GetLow(), b = limits.GetHigh();
  // With orientation -1 the edge runs from the line's end to its start, so its vertices are set
  // the other way round.
  if (orientation == -1) std::swap(a, b);
  KROVertex *first = nullptr, *second = nullptr;
  CreateBorder(body, edge, a, b, nullptr, first, second, nullptr);
}

// Takes out the parameters outside the range from low to high and keeps two counts in step. The
// parameters must ascend, since each loop stops at the first value that lies inside.
void KRODrftRib::ResetIntervallOnValidArea(double low, double high, int orientation, std::vector<KROCrvParam>& params,
                                           int32_t& firstCount, int32_t& secondCount) {
  // With 1, 2, 5, 9, a range of 2 to 8, orientation 1 and counts 0 and 4, the value 1 is dropped
  // and the first count becomes 1, then 9 is dropped and the second becomes 3, leaving 2 and 5.
  // With orientation -1 the counts change places.
  while (!params.empty() && params.front().GetParam() < low) {
    params.erase(params.begin());
    if (orientation == 1)
      ++firstCount;
    else
      --secondCount;
  }
  while (!params.empty() && params.back().GetParam() > high) {
    params.pop_back();
    if (orientation == 1)
      --secondCount;
    else
      ++firstCount;
  }
}

// ------------------------------------------------------------ the draft faces

void KRODrftRib::SearchDRLCoveredFaces(std::vector<KROFace*>& supportFaces, std::vector<KROFace*>& covered,
                                       std::vector<int>& positions, std::vector<KROVertex*>* vertices,
                                       const int32_t* first, const int32_t* last) {
  // A neutral ribbon has no such faces, and the caller's lists are left untouched. For a reflect
  // ribbon, the result is the faces next to each support face, smooth with it and off the draft
  // side; positions tells for each to which support face it belongs.
  if (IsNeutral()) return;
  covered.clear();
  positions.clear();
  if (vertices) vertices->clear();
  const int32_t from = first ? *first : GetStartOfRib(), to = last ? *last : GetEndOfRib();
  // A step with the second bit in its solution type is passed over in all the loops below.
  auto skipped = [&](int32_t k) { return (GetNuplet(k)->GetSolType() & 2) != 0; };
  int index = 0;
  for (int32_t k = from; k <= to && !index; ++k)
    if (!skipped(k)) index = GetInitialSupportIndex(GetNuplet(k));
  if (!index) return;
  auto faceOf = [&](int32_t k) -> KROFace* {
    KROCell* cell = GetNuplet(k)->GetSupp(index)->GetSuppCell();
    return cell && cell->GetDimension() == 2 ? static_cast<KROFace*>(cell) : nullptr;
  };
  auto internal = []() { (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr); };
  // An empty list is filled with the distinct support faces in the order the steps meet them; a
  // list that was passed in must already hold each face met, or it raises below.
  if (supportFaces.empty())
    for (int32_t k = from; k <= to; ++k)
      if (KROFace* face = skipped(k) ? nullptr : faceOf(k))
        if (std::find(supportFaces.begin(), supportFaces.end(), face) == supportFaces.end())
          supportFaces.push_back(face);
  KROBody* body = GetMacroTool()->GetSupportBody(index);
  // The contact edges of a step's ends on its support (null for another
  // cell).
  auto contact = [&](int32_t k, int side) -> KROEdge* {
    KROSupContact c;
    GetNuplet(k)->GetSupContact(side, 0, index, c);
    KROCell* link = c.GetLinkCell();
    return link && link->GetDimension() == 1 ? static_cast<KROEdge*>(link) : nullptr;
  };
  std::vector<KROFace*> treated;
  for (int32_t k = from; k <= to; ++k) {
    if (skipped(k)) continue;
    KROFace* face = faceOf(k);
    if (!face) continue;
    const auto at = std::find(supportFaces.begin(), supportFaces.end(), face);
    if (at == supportFaces.end()) internal();
    if (std::find(treated.begin(), treated.end(), face) != treated.end()) continue;
    // Positions count from 1, in the order of supportFaces.
    const int position = static_cast<int>(at - supportFaces.begin()) + 1;
    KRORawCollint numbers;
    int loops = 0;
    const KROListPtrKROCell pseudo = GetPseudoLoop(face, &numbers, &loops);
    KROCell* track = GetNuplet(k)->GetTrack(index);
    KROEdge* ends[2] = {contact(k, 1), contact(k, -1)};
    if (!track || track->GetDimension() != 1 || !ends[0] || !ends[1]) continue;
    // The number of the loop the edge belongs to, 0 if the face does not have it.
    auto loopOf = [&](KROEdge* edge) {
      for (int i = 1; i <= pseudo.Size(); ++i)
        if (pseudo[i] == edge) return numbers[i];
      return 0;
    };
    int loop[2] = {loopOf(ends[0]), loopOf(ends[1])};
    int32_t resume = k;
    // The track came in on one loop of the face and left on another. A later step on the same face
    // that leads back to loop 1 gives the second contact there, so that both ends lie on one loop
    // and can be joined by walking. If none is found it raises.
    if (loop[0] != loop[1]) {
      for (int32_t j = k + 1; j <= to; ++j) {
        if (skipped(j) || faceOf(j) != face) continue;
        KROEdge* other[2] = {contact(j, 1), contact(j, -1)};
        if (!other[0] || !other[1]) continue;
        const int l[2] = {loopOf(other[0]), loopOf(other[1])};
        if (l[0] == l[1] || (l[0] != 1 && l[1] != 1)) continue;
        KROEdge* outer = l[0] == 1 ? other[0] : other[1];
        if (loop[0] == 1) ends[1] = outer;
        else if (loop[1] == 1) ends[0] = outer;
        treated.push_back(face);
        resume = j;
        break;
      }
      loop[0] = loopOf(ends[0]);
      loop[1] = loopOf(ends[1]);
      if (loop[0] != loop[1]) internal();
    }
    KROReflectDrftRibNuplet* step = AsReflect(GetNuplet(k));
    if (!step) RaiseBadTopology();
    const int side = step->GetDraftSide();
    // The edges of the pseudo-loop from one contact edge to the other,
    // walked one way. An edge the loop uses twice (a seam) is found at its
    // first use, from where the walk may turn round a part of the loop
    // that holds neither contact: a walk longer than the loop is refused
    // instead of going round for ever.
    auto walk = [&](int direction, const std::function<void(KROEdge*)>& visit) {
      // Neither contact edge is visited itself, and arriving back at the first one ends the walk
      // too.
      int32_t steps = 0;
      for (KROEdge* e = GetNextInPseudoLoop(ends[0], pseudo, numbers, loops, direction); e != ends[1] && e != ends[0];
           e = GetNextInPseudoLoop(e, pseudo, numbers, loops, direction)) {
        if (++steps > pseudo.Size()) internal();
        visit(e);
      }
    };
    // Against the draft side: the faces reached through smooth edges.
    KROListPtrKROCell neighbours, across;
    GetAllAdjacentFaces(body, face, neighbours, nullptr, 0, nullptr, &across);
    walk(-side, [&](KROEdge* e) {
      // A sharp edge ends the reach of the draft, and the face behind it is not covered.
      if (!IsSmoothEdge(e, face, body)) return;
      for (int i = 1; i <= across.Size(); ++i) {
        if (across[i] != e) continue;
        auto* neighbour = static_cast<KROFace*>(neighbours[i]);
        if (std::find(supportFaces.begin(), supportFaces.end(), neighbour) != supportFaces.end()) continue;
        bool known = false;
        // A face may be listed again for another support face; only the same face with the same
        // position is a repeat.
        for (size_t c = 0; c < covered.size(); ++c) known = known || (covered[c] == neighbour && positions[c] == position);
        if (known) continue;
        covered.push_back(neighbour);
        positions.push_back(position);
      }
    });
    // On the draft side the vertices of the edges passed are wanted instead. Both ends of each
    // edge are added, so a vertex between two edges appears twice.
    if (vertices)
      walk(side, [&](KROEdge* e) {
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        vertices->push_back(a);
        vertices->push_back(b);
      });
    k = resume;
  }
}

// The entry point for the ribbon's geometry: makes a shell in the creation body and fills it with
// the draft faces of both sides.
void KRODrftRib::CreateSkin(KROPLXJournalList* journal) {
  // Done first, since the sign of the angle and the direction are read by all that follows.
  InvertAngleAndDirectionIfNecessary();
  _highRule.reset();
  _lowRule.reset();
  KROBody* body = GetMacroTool()->GetCreationBody();
  KROShell* skin = body->CreateShell(3);
  body->AddDomain(skin);
  _skin = skin;
  CreateDraftFaces(journal);
  // The faces are registered in these two lists as they are made, and one the shell already owns
  // is not added again.
  for (const std::vector<KROFace*>* faces : {&_convexFaces, &_concaveFaces})
    for (KROFace* face : *faces)
      if (!skin->Owns(face)) skin->AddCell(face, 1);
  const int32_t n = GetNbNuplets();
  _ribbon->UpdateExportedPart(-1, 1, n, false);
  _ribbon->UpdateExportedPart(1, 1, n, false);
}

// Makes an empty face and loop per side, both sides on the same surface. A side the type does not
// ask for gets null, which the caller tests before using it.
void KRODrftRib::CreateCurrentDraftFaces(KROBody* body, int type, int orientation, KROSurface* surface,
                                         KROLoop* loops[2], KROFace* faces[2]) {
  // An orientation of 0 counts as 1, so the surface is set with a proper sign in any case.
  const int16_t o = orientation >= 0 ? int16_t(1) : int16_t(-1);
  for (int k : {0, 1}) {
    loops[k] = nullptr;
    faces[k] = nullptr;
    if (!(k == 0 ? (type == 1 || type == 2) : (type == 2 || type == 0))) continue;
    loops[k] = body->CreateLoop(1);
    faces[k] = body->CreateFace();
    faces[k]->AddDomain(loops[k]);
    faces[k]->SetSurface(surface, o);
    AddDraftFace(k == 0, faces[k]);
  }
}

// Copies transversal edges between two sets of slots that may differ in number, keeping those next
// to the support line matched. That piece is slot 0 on the convex side and the last slot on the
// concave side. The result is gathered apart first, so both arrays may be the same one.
void KRODrftRib::InitializeTransversalEdges(KROEdge* target[2], int targetCount, KROEdge* const source[2],
                                            int sourceCount, int side) {
  KROEdge* taken[2] = {nullptr, nullptr};
  // From two slots to one, the convex side takes slot 0 and the concave side slot 1. From one to
  // two, the edge goes to slot 0 on the convex side and to slot 1 on the concave, and the other
  // slot stays empty to be made.
  if (sourceCount >= targetCount) {
    const int from = side == 0 ? 0 : sourceCount - targetCount;
    for (int i = 0; i < targetCount; ++i) taken[i] = source[from + i];
  } else {
    const int to = side == 0 ? 0 : targetCount - sourceCount;
    for (int i = 0; i < sourceCount; ++i) taken[to + i] = source[i];
  }
  target[0] = taken[0];
  target[1] = taken[1];
}

// Lines up the two sets as InitializeTransversalEdges does and compares the slots both have. With
// two against one on the concave side, slot 1 alone is compared.
bool KRODrftRib::CheckSharedEdges(KROEdge* const target[2], int targetCount, KROEdge* const source[2],
                                  int sourceCount, int side) {
  KROEdge* aligned[2] = {nullptr, nullptr};
  InitializeTransversalEdges(aligned, targetCount, source, sourceCount, side);
  const int n = std::min(targetCount, sourceCount);
  const int from = side == 0 ? 0 : targetCount - n;
  for (int i = from; i < from + n; ++i)
    if (aligned[i] != target[i]) return false;
  return true;
}

// Exchanges start and end for a segment that runs against its nuplets. It acts on a side that has
// an edge at both ends, and within it on slots filled at both.
void KRODrftRib::SwapTransversalEdges(KRODrftBorderEdges borders[2]) {
  for (int k : {0, 1}) {
    KRODrftBorderEdges& b = borders[k];
    if (!b.start[0] || !b.end[0]) continue;
    for (int i = 0; i < 2; ++i)
      if (b.start[i] && b.end[i]) std::swap(b.start[i], b.end[i]);
  }
}

int KRODrftRib::GetJournalType(bool special, bool& withInfo) const {
  withInfo = IsNeutral();
  if (IsNeutral()) return 23;
  return special ? 23 : 21;
}

namespace {

// Slot 1 is looked at first because it can be filled while slot 0 is empty, on the concave side
// when one edge was spread over two slots; that still counts as two.
int SlotCount(KROEdge* const slots[2]) { return slots[1] ? 2 : (slots[0] ? 1 : 0); }

// The vertex a use of an edge starts from (the edge's start, its end when
// the use runs against it) and the one it reaches.
KROVertex* UseStart(KROEdge* edge, int16_t orientation) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  return orientation == 1 ? a : b;
}
KROVertex* UseEnd(KROEdge* edge, int16_t orientation) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  return orientation == 1 ? b : a;
}

}  // namespace

// Builds the faces segment by segment. The edges at one segment's end are handed to the next as
// its start, so neighbours share them; on a closed ribbon the first segment's start edges are kept
// and given to the last. After each face the nuplets for the relimitation are made, and at the end
// their lists are joined where they meet.
void KRODrftRib::CreateDraftFaces(KROPLXJournalList* journal) {
  const int32_t n = GetNbNuplets();
  if (n < 1) RaiseBadTopology();
  _relimLists[0].clear();
  _relimLists[1].clear();
  KROBody* body = GetMacroTool()->GetCreationBody();
  KROGeoFactory* factory = body->GetFactory();
  KROTopologicalOperator merger(factory, nullptr, body);
  bool closed = false;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  // Must come first: it fills the segments and may move the live range that is read next.
  UpdateGeoNupletsForExport(closed, segments, count);
  // A closed ribbon closes at its live range's ends: steps beyond them (an
  // edge's track carried on past the face it bounds, along the neutral
  // face's boundary) are no part of it.
  const int32_t liveStart = GetStartOfRib(), liveEnd = GetEndOfRib();
  const bool live = liveStart >= 1 && liveEnd >= liveStart && liveEnd <= n;
  const int32_t firstStep = live ? liveStart : 1, lastStep = live ? liveEnd : n;
  // Before the first segment both sides count as outside, so the first step in play opens a list.
  int states[2] = {2, 2};
  // Special faces of the runs along kept edges: made on reflect ribbons
  // only (not built yet: such a run finds none).
  std::vector<KROFace*> specialFaces;
  size_t usedSpecial = 0;
  // The order is fixed: the surfaces must exist before their ends can grow, and the corner lines
  // are measured on the surfaces as grown.
  CreateAndStoreDraftSurfaces(segments, closed);
  GrowAtDivergingCorners(segments);
  FindPlaneCorners(segments, closed);
  // Carried through the loop, as the link between one segment and the next.
  KRODrftBorderEdges borders[2];
  // The transversal slots met at the first and the last step, per side,
  // for the closure.
  KROEdge* atFirst[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  KROEdge* atLast[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  int16_t lastRelimitation = 0;
  bool flagsRecorded = false;
  bool recorded[2] = {false, false};
  const int32_t segmentCount = static_cast<int32_t>(segments.size());
  for (int32_t i = 0; i < segmentCount; ++i) {
    KRODrftRibExportData& segment = segments[static_cast<size_t>(i)];
    KROFace* faces[2] = {nullptr, nullptr};
    KROLoop* loops[2] = {nullptr, nullptr};
    int type = GetSupportEdgesType();
    if (type == PerStretch) type = ComputeSupportEdgesType(segment.start, segment.end, 8);
    int orientation = 1;
    if (IsSpecialKeepEdge(GetNuplet(segment.start))) {
      if (usedSpecial >= specialFaces.size())
        (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
      ++usedSpecial;
      segment.relimitationOrientation = lastRelimitation;
    } else {
      KRODrftSupportEdges edges;
      InitializeDrftSupportEdges(edges, i, segments);
      auto* draft = dynamic_cast<KRODraftSurface*>(segment.surface);
      if (!draft) RaiseBadTopology();
      int first = 0, second = 0;
      // The face orientation below uses the second sign alone, which is right if the first is 1;
      // another value is refused.
      draft->GetSigns(first, second);
      if (first != 1) RaiseBadTopology();
      // One sign for the whole segment. With -1 the edges inherited from the neighbour belong to
      // the other end.
      orientation = GetNupletOrientation(segment.start, segment.end);
      if (orientation == -1) SwapTransversalEdges(borders);
      CreateCurrentDraftFaces(body, type, second * segment.surfaceOrientation, segment.surface, loops, faces);
      KROTopRibNuplet* a = GetNuplet(segment.start);
      KROTopRibNuplet* b = GetNuplet(segment.end);
      KROCell* supportA = a->GetSupp(GetInitialSupportIndex(a))->GetSuppCell();
      // A segment that begins and ends on one face hands that face to the relimitation as an extra
      // one, read through GetDraftFacesForRelim.
      if (supportA == b->GetSupp(GetInitialSupportIndex(b))->GetSuppCell() && supportA &&
          supportA->GetDimension() == 2)
        _extraRelimFaces.push_back(static_cast<KROFace*>(supportA));
      // The last segment's end closes on the first's start (the live
      // range's ends, where the ribbon closes at a corner).
      const bool closing = closed && (segment.end == lastStep || (_closedAtACorner && i == segmentCount - 1));
      // The first segment's start edges are put in the slots where the last one ends before its
      // edges are made, so CreateWireEdges adds this face's curves to them instead of making new
      // edges. Otherwise the skin would stay open along the closure.
      if (closing)
        for (int k : {0, 1}) {
          KROEdge** target = orientation == 1 ? borders[k].end : borders[k].start;
          const int c = orientation == 1 ? segment.endCount[k] : segment.startCount[k];
          InitializeTransversalEdges(target, c, atFirst[k], SlotCount(atFirst[k]), k);
        }
      std::vector<int> types;
      int w = 0;
      CreateWireEdges(i, segments, closed, type, edges, types, w, borders);
      for (int k : {0, 1}) {
        if (!faces[k]) continue;
        KRODrftBorderEdges& border = borders[k];
        // Tells whether the chains run with or against the sense in which the loop is walked, from
        // the segment's direction and the surface's orientation.
        const int16_t s = w * segment.surfaceOrientation == 1 ? int16_t(1) : int16_t(-1);
        KROEdge* previous = nullptr;
        std::vector<KROEdge*> startEdges, endEdges;
        for (int slot = 0; slot < 2; ++slot) {
          if (border.start[slot]) startEdges.push_back(border.start[slot]);
          if (border.end[slot]) endEdges.push_back(border.end[slot]);
        }
        const std::vector<KROPCurve*> startPCurves(startEdges.size(), border.transversal[0]);
        const std::vector<KROPCurve*> endPCurves(endEdges.size(), border.transversal[1]);
        // The loop goes round in four calls: the start edges, one long chain forwards, the end
        // edges, the other long chain backwards. With the sign -1 the two long chains change
        // places and the transversal edges are taken the other way, so the ring closes in both
        // cases.
        AddBorderEdges(faces[k], loops[k], startEdges, startPCurves, s, s, previous);
        AddBorderEdges(faces[k], loops[k], s == 1 ? border.first : border.second,
                       s == 1 ? border.firstPCurves : border.secondPCurves, 1, 1, previous);
        AddBorderEdges(faces[k], loops[k], endEdges, endPCurves, -s, static_cast<int16_t>(-s), previous);
        AddBorderEdges(faces[k], loops[k], s == 1 ? border.second : border.first,
                       s == 1 ? border.secondPCurves : border.firstPCurves, -1, -1, previous);
        // Kept for the closure: the slots as the first segment left them at its start, and below
        // those at the last one's end. They are compared after the loop.
        if (closed && (segment.start == firstStep || (_closedAtACorner && i == 0)))
          std::copy(border.start, border.start + 2, atFirst[k]);
        if (closing) std::copy(border.end, border.end + 2, atLast[k]);
        // Each use ends where the next starts: the vertices there merged.
        const int32_t uses = loops[k]->GetNbCellUses();
        for (int32_t u = 1; u <= uses; ++u) {
          int16_t o1 = 1, o2 = 1;
          auto* e1 = static_cast<KROEdge*>(loops[k]->GetCell(u, &o1));
          auto* e2 = static_cast<KROEdge*>(loops[k]->GetCell(u == uses ? 1 : u + 1, &o2));
          KROVertex* kept = UseEnd(e1, o1);
          KROVertex* merged = UseStart(e2, o2);
          if (!kept || !merged || kept == merged) continue;
          if (kept->GetPoint()->GetMathPoint().DistanceTo(merged->GetPoint()->GetMathPoint()) >
              factory->GetResolution())
            RaiseBadTopology();
          merger.MergeVertices(kept, merged);
        }
        // Closed after the vertices have been merged, and before the area is asked for.
        loops[k]->Done();
        // The loop, walked as the borders run, bounds the face: the face
        // takes the orientation for which it is its outer loop (the draft
        // surface's second sign does not tell it alike on planes and
        // cones).
        if (loops[k]->CalcArea() < 0.0) {
          // A negative area means the loop runs as a hole would on this face, so the face's
          // orientation is turned and the loop left as it is.
          int16_t o = 1;
          KROSurface* on = faces[k]->GetSurface(&o);
          faces[k]->SetSurface(on, static_cast<int16_t>(-o));
        }
      }
      lastRelimitation = segment.relimitationOrientation;
      if (journal) {
        bool withInfo = false;
        const int journalType = GetJournalType(false, withInfo);
        for (KROFace* face : faces) {
          // A side that was not made has no face to report. The new face is recorded as coming
          // from the first support face of the segment.
          if (!face || edges.supportFaces.empty()) continue;
          KROListPtrKROGeometry from, made;
          from.Append(edges.supportFaces.front());
          made.Append(face);
          journal->Report(journalType, from, made, withInfo ? new KROPLXJournalInfo(1) : nullptr);
        }
      }
    }
    if (faces[0] || faces[1]) {
      bool inserted[2] = {false, false};
      int32_t convex = 0, concave = 0;
      // The sizes before the call show whether this segment opened a list. One that merely
      // continued a list says nothing new about the order.
      const size_t before[2] = {_relimLists[0].size(), _relimLists[1].size()};
      CreateInitialRelimNuplets(segment.start, segment.end, faces, type, states, segment.relimitationOrientation,
                                inserted, convex, concave);
      if (_relimLists[0].size() > before[0] || _relimLists[1].size() > before[1]) {
        // The first segment to open a list sets how nuplets are put in, at the front or at the
        // end, and the others must agree. The joining of the lists below reads this record to know
        // which list is first along the ribbon.
        if (!flagsRecorded) {
          flagsRecorded = true;
          recorded[0] = inserted[0];
          recorded[1] = inserted[1];
        } else if (recorded[0] != inserted[0] || recorded[1] != inserted[1]) {
          RaiseBadTopology();
        }
      }
    } else {
      // Without a face the track is interrupted, and the next segment has to open a list of its
      // own.
      states[0] = states[1] = 2;
    }
    // The next segment starts from this one's end transversal edges.
    const KRODrftRibExportData& next = segments[static_cast<size_t>(i + 1 < segmentCount ? i + 1 : i)];
    int side = 0;
    const bool special = IsSpecialKeepEdge(GetNuplet(segment.start)) ||
                         HasSpecialKeepEdgeOnBorder(closed, segment.start, segment.end, n, side);
    // This end may have one piece where the next start needs two, or the reverse, so both counts
    // go into the copy.
    for (int k : {0, 1}) {
      const int c = segment.endCount[k];
      const int m = i + 1 < segmentCount ? next.startCount[k] : c;
      KROEdge* source[2] = {nullptr, nullptr};
      // Next to a kept edge nothing is passed on, and the following segment makes its own start
      // edges.
      if (!special) {
        if (orientation != 1 && orientation != -1) RaiseBadTopology();
        std::copy(orientation == 1 ? borders[k].end : borders[k].start,
                  (orientation == 1 ? borders[k].end : borders[k].start) + 2, source);
      }
      // The end edges become the next start edges, and all else in the borders is cleared:
      // CreateWireEdges fills slots that are empty and adds to chains, so leftovers would end up
      // in the next face's loop.
      InitializeTransversalEdges(borders[k].start, m, source, c, k);
      borders[k].end[0] = borders[k].end[1] = nullptr;
      borders[k].transversal[0] = borders[k].transversal[1] = nullptr;
      borders[k].first.clear();
      borders[k].second.clear();
      borders[k].firstPCurves.clear();
      borders[k].secondPCurves.clear();
    }
  }
  // The computers are not needed once all faces exist. Earlier they are still read by the surface,
  // growth and corner steps.
  for (const KRODrftRibExportData& segment : segments)
    if (KROTopRibGeoNuplet* geo = GetNuplet(segment.start)->GetGeoNuplet()) GeoAccess(geo).ReleaseDSC();
  // The last face must have ended on the very edges the first one began with; otherwise the skin
  // is not closed although the ribbon is, and it raises.
  if (closed)
    for (int k : {0, 1})
      if (!CheckSharedEdges(atLast[k], SlotCount(atLast[k]), atFirst[k], SlotCount(atFirst[k]), k))
        RaiseBadTopology();
  // Lists of a side that meet end to start are joined.
  for (int k : {0, 1}) {
    auto& lists = _relimLists[k];
    // A single list has no other to meet.
    if (lists.size() < 2) continue;
    const bool swapped = recorded[k];
    // When nuplets were put in at the front, the lists run against the ribbon, so the one that
    // comes first in the nuplets' sense is the last one made.
    KROListPtrKROTopRibNuplet* a = swapped ? lists.back().get() : lists.front().get();
    KROListPtrKROTopRibNuplet* z = swapped ? lists.front().get() : lists.back().get();
    if (a->Size() == 0 || z->Size() == 0) continue;
    KROTopRibNuplet* firstStep = (*a)[1];
    KROTopRibNuplet* lastStep = (*z)[z->Size()];
    // They are joined if the first list begins at the vertex where the last one ends, as when the
    // track is in play across the closure.
    if (firstStep->GetEndVertex(-1, 1) != lastStep->GetEndVertex(1, 1) || !firstStep->GetEndVertex(-1, 1)) continue;
    z->Append(*a);
    std::unique_ptr<KROListPtrKROTopRibNuplet>& zSlot = swapped ? lists.front() : lists.back();
    std::unique_ptr<KROListPtrKROTopRibNuplet>& aSlot = swapped ? lists.back() : lists.front();
    // The joined list is taken out before the slots are rearranged, as both its old place and its
    // new one are among them. With lists A, B, C not swapped, C followed by A goes to the front,
    // the back is dropped, and the result is CA, B.
    std::unique_ptr<KROListPtrKROTopRibNuplet> joined = std::move(zSlot);
    aSlot.reset();
    lists.front() = std::move(joined);
    lists.pop_back();
  }
}
