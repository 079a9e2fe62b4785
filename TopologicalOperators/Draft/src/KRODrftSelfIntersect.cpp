// The crossings of a draft's relimitation ribbons where the draft ribbon
// meets itself.
#include "KRODrftSelfIntersect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathVector.h"
#include "KROPlanarRibMaker.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopOpErrors.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopSharpness.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROPoint.h"

namespace {

// The error names the line of its caller.
[[noreturn]] void RaiseInternal(int line = __builtin_LINE()) {
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, line, nullptr);
  __builtin_unreachable();
}

// The face a draft step's support gives: its face; for an edge with
// exactly two bumpers (a reflect step along a kept edge) the first bumper
// when edges are allowed; else none.
KROFace* FaceOfDraftSupport(KROTopRibNuplet* nuplet, int support, bool edgeAllowed) {
  KROTopRibSupport* s = nuplet && support >= 1 && support <= nuplet->GetDimension() ? nuplet->GetSupp(support) : nullptr;
  KROCell* cell = s ? s->GetSuppCell() : nullptr;
  if (!cell) return nullptr;
  if (cell->GetDimension() == 2) return static_cast<KROFace*>(cell);
  if (!edgeAllowed || cell->GetDimension() != 1 || s->GetNumberOfBumpers() != 2) return nullptr;
  KROCell* bumper = s->GetBumper(1);
  return bumper && bumper->GetDimension() == 2 ? static_cast<KROFace*>(bumper) : nullptr;
}

// The draft step a relimitation step was started from.
KROTopRibNuplet* InitialOf(KROTopRibNuplet* nuplet) {
  auto* entry = dynamic_cast<KRORlmInNuplet*>(nuplet);
  return entry ? entry->GetInitialNuplet() : nullptr;
}

// The orientation of the relimitation step's support on its skin, the
// support other than the relimiting one given.
int SkinOrientationOf(KROTopRibNuplet* nuplet, int relimiting) {
  if ((relimiting != 1 && relimiting != 2) || nuplet->GetDimension() != 2) RaiseInternal();
  KROTopRibSupport* s = nuplet->GetSupp(3 - relimiting);
  if (!s) RaiseInternal();
  return s->GetOrientation();
}

}  // namespace

KRODrftSelfIntersect::KRODrftSelfIntersect(KROBlendDrftRlm* driver) : KROSelfIntersect(driver), _drftDriver(driver) {}

KRODrftSelfIntersect::~KRODrftSelfIntersect() {
  // The planar end ribbons run on the makers' planes: they go before them.
  KROSelfIntersect::PartialClean();
  _makers.clear();
}

void KRODrftSelfIntersect::AddPlanarEndRibbons() {
  const int count = GetNumberOfSelfRelimRibs();
  if (GetNumberOfSelfRelimDirections() != count || GetNumberOfSelfRelimEndKinds() != count) RaiseInternal();
  KROTopRibMacroTool* tool = GetMToolSelfRelim();
  for (int i = 1; i <= count; ++i) {
    KRORlmRib* ribbon = GetSelfRelimRib(i);
    // A ribbon that ran on to another crossing (a taller D-prism's single
    // track from corner to corner over the apex of the curve where its
    // drafted faces cross) ends there, not on a free support.
    if (ribbon && GetSelfRelimEndKind(i) == 2) continue;
    KROTopRibNuplet* last = ribbon ? ribbon->GetEndNuplet(1) : nullptr;
    if (!last || last->GetDimension() != 2) RaiseInternal();
    KROSupContact contacts[2];
    bool free[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      last->GetSupContact(1, 0, k + 1, contacts[k]);
      KROCell* link = contacts[k].GetLinkCell();
      free[k] = !link || link->GetDimension() != 1;
    }
    if (free[0] && free[1]) RaiseInternal();
    if (!free[0] && !free[1]) continue;
    const int b = free[0] ? 1 : 2;
    const KROSupContact& contact = contacts[b - 1];
    KROCell* track = last->GetTrack(b);
    KROTopRibSupport* support = last->GetSupp(b);
    KROCell* cell = support ? support->GetSuppCell() : nullptr;
    if (!track || track->GetDimension() != 1 || !cell || cell->GetDimension() != 2) RaiseInternal();
    auto* edge = static_cast<KROEdge*>(track);
    auto* face = static_cast<KROFace*>(cell);
    KROVertex* v = contact.GetEndVertex();
    KROVertex *start = nullptr, *end = nullptr;
    edge->GetVertices(&start, &end);
    if (!v || (v != start && v != end)) RaiseInternal();
    // The tangent in the edge's sense, turned to point out of the ribbon
    // where the track goes on from the vertex.
    KROCrvParam t;
    KROMathVector tangent;
    if (!v->GetParamOnEdgeCurve(edge, t) || !EvalOnEdge(t, edge, KROEvalVector, nullptr, &tangent, true))
      RaiseInternal();
    if (v == start) tangent = tangent * -1.0;
    KROBody* body = tool ? tool->GetCreationBody() : ribbon->GetCreationBody();
    KRODomain* domain = tool ? tool->GetSupportDomain(b) : nullptr;
    if (!body || !domain) RaiseInternal();
    std::unique_ptr<KROPlanarRibMaker> maker(new KROPlanarRibMaker(body, domain, b, body, tangent, 1));
    maker->SetInit(v, face, edge, 1);
    maker->Run(true);
    KRORlmRib* planar = maker->GetRib();
    _makers.push_back(std::move(maker));
    if (planar) AppendSelfRelimRib(planar, 1);
  }
}

bool KRODrftSelfIntersect::CutAcross(int index, int32_t step, int32_t support, KROVertex* low, KROVertex* high) {
  const int count = GetNumberOfSelfRelimRibs();
  if (index < 1 || index > count || GetSelfRelimEndKind(index) != 2 || !low || !high || low == high) return false;
  KRORlmRib* self = GetSelfRelimRib(index);
  if (!self || step < 1 || step != self->GetEndOfRib() || step != self->GetNbNuplets()) return false;
  KROTopRibNuplet* n = self->GetNuplet(step);
  if (!n || support < 1 || support > n->GetDimension() || !n->GetTool()) return false;
  KROCell* track = n->GetTrack(support);
  if (!track || track->GetDimension() != 1) return false;
  // Both points inside the track, the low one first.
  KROCrvParam from, to;
  KROCurve* curve = nullptr;
  if (!n->GetEndParam(-1, support, from, curve) || !n->GetEndParam(1, support, to, curve) || !curve) return false;
  const KROCrvLimits limits(std::min(from.GetParam(), to.GetParam()), std::max(from.GetParam(), to.GetParam()));
  KROCrvParam a, b;
  if (!curve->GetParamOfPoint(low->GetPoint()->GetMathPoint(), a, &limits) ||
      !curve->GetParamOfPoint(high->GetPoint()->GetMathPoint(), b, &limits))
    return false;
  const double start = from.GetParam();
  if (!(std::fabs(a.GetParam() - start) < std::fabs(b.GetParam() - start))) return false;
  // The second part is a copy of the step holding the same tracks: the
  // first part's cut at the low point hands it the rest of each track,
  // which it cuts at the high point; the piece between goes.
  KROTopRibNuplet* after = n->GetTool()->CloneNuplet(n);
  for (int32_t j = 1; j <= n->GetDimension(); ++j) n->SwapEndVertex(low, j, 1);
  n->TrimTracks(1, after);
  for (int32_t j = 1; j <= after->GetDimension(); ++j) after->SwapEndVertex(high, j, -1);
  after->TrimTracks(-1);
  std::unique_ptr<KRORlmRib> piece(new KRORlmRib(nullptr, 1));
  piece->SetMacroTool(self->GetMacroTool());
  KROListPtrKROTopRibNuplet list;
  list.Append(after);
  piece->SetList(list, 1, 1, 1);
  const bool inStep = GetNumberOfSelfRelimEndKinds() == count;
  SetSelfRelimDirection(index, 1);
  SetSelfRelimEndKind(index, 1);
  KRORlmRib* made = piece.release();
  AppendSelfRelimRib(made, -1, inStep ? 1 : 0);
  self->UpdateExportedPart(1, self->GetStartOfRib(), self->GetEndOfRib(), false);
  made->UpdateExportedPart(-1, made->GetStartOfRib(), made->GetEndOfRib(), false);
  return true;
}

void KRODrftSelfIntersect::UpdateExportedParts() {
  const int count = GetNumberOfSelfRelimRibs();
  if (GetNumberOfSelfRelimDirections() != count) RaiseInternal();
  for (int i = 1; i <= count; ++i) {
    KRORlmRib* ribbon = GetSelfRelimRib(i);
    ribbon->UpdateExportedPart(GetSelfRelimDirection(i), ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
  }
}

void KRODrftSelfIntersect::ComputeSelfRelimDirection(KROSupContact* pair, KROTopRibNuplet* first,
                                                     KROTopRibNuplet* second, int firstIndex, int secondIndex,
                                                     int& direction) {
  KRODrftRib* draft = _drftDriver->GetDrftRib();
  if (!draft) RaiseInternal();
  const int kind = draft->GetSelfXType();
  if (kind != 0 && kind != 1 && kind != 2) return;
  if (!pair || !first || !second) RaiseInternal();
  KROTopRibNuplet* n1 = InitialOf(first);
  KROTopRibNuplet* n2 = InitialOf(second);
  if (!n1 || !n2) RaiseInternal();
  const int type = draft->GetDraftRibbonType();
  const bool neutral = type == KRODrftRib::NeutralDraft;
  if (kind == 0 || kind == 1) {
    if (type != KRODrftRib::NeutralDraft && type != KRODrftRib::ReflectDraft && type != KRODrftRib::ReflectDraftBoth)
      RaiseInternal();
    if (kind == 1 && !neutral) RaiseInternal();
    int support = 1;
    if (neutral) support = kind == 0 ? draft->GetNeutralIndex() : 3 - draft->GetNeutralIndex();
    KROCell* cells[2] = {pair[0].GetBaseCell(), pair[1].GetBaseCell()};
    if (!cells[0] || !cells[1] || cells[0] == cells[1]) RaiseInternal();
    // On a reflect ribbon a step along a kept edge reads the edge's first
    // bumper.
    KROFace* f1 = FaceOfDraftSupport(n1, support, !neutral);
    KROFace* f2 = FaceOfDraftSupport(n2, support, !neutral);
    if (!f1 || f1 != f2) RaiseInternal();
    KROSupContact copies[2];
    for (int k = 0; k < 2; ++k)
      copies[k] = KROSupContact(pair[k].GetEndVertex(), pair[k].GetLinkCell(), pair[k].GetTrackCell(), f1,
                                pair[k].GetContactType());
    KROSelfIntersect::ComputeSelfRelimDirection(copies, n1, n2, support, support, direction);
    return;
  }
  // Kind 2: one step on a face, the other along a kept edge between two
  // faces; the edge's sharpness against the side.
  const int initial = draft->GetInitialIndex();
  KROCell* cells[2] = {n1->GetSupp(initial) ? n1->GetSupp(initial)->GetSuppCell() : nullptr,
                       n2->GetSupp(initial) ? n2->GetSupp(initial)->GetSuppCell() : nullptr};
  if (!cells[0] || !cells[1]) RaiseInternal();
  int onEdge = -1;
  if (cells[0]->GetDimension() == 2 && cells[1]->GetDimension() == 1) onEdge = 1;
  if (cells[0]->GetDimension() == 1 && cells[1]->GetDimension() == 2) onEdge = 0;
  if (onEdge < 0) RaiseInternal();
  KROTopRibSupport* edgeSupport = (onEdge == 0 ? n1 : n2)->GetSupp(initial);
  if (edgeSupport->GetNumberOfBumpers() != 2) RaiseInternal();
  KROCell* bumper = edgeSupport->GetBumper(1);
  if (!bumper || bumper->GetDimension() != 2) RaiseInternal();
  KROBody* body = draft->GetMacroTool() ? draft->GetMacroTool()->GetCreationBody() : nullptr;
  if (!body) RaiseInternal();
  const KROTopSharpness sharpness =
      GetGlobalSharpness(static_cast<KROEdge*>(cells[onEdge]), static_cast<KROFace*>(bumper), body);
  if (sharpness.sharpness == 2 || (sharpness.convexity != 1 && sharpness.convexity != -1)) RaiseInternal();
  int d = SkinOrientationOf(first, firstIndex) != SkinOrientationOf(second, secondIndex) ? 1 : -1;
  if (sharpness.convexity != _drftDriver->GetSide()) d = -d;
  if (d != 1 && d != -1) RaiseInternal();
  direction = d;
}
