// One draft: its directions, its parting element, its phases.
#include "KRODraft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "KROAxialSurface.h"
#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROComplFace.h"
#include "KROCone.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODraftSurface.h"
#include "KRODrftDomain.h"
#include "KRODrftPartingUntil.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROIntersectRib.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROLump.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KRORibTopoCleanUp.h"
#include "KRORibTopOp.h"
#include "KRORlmClasses.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROScopeExit.h"
#include "KROSewing.h"
#include "KROSimplifyOperator.h"
#include "KROSurface.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTopClassifierScope.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTopOpErrors.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseInternal() {
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

[[noreturn]] void RaiseDraft(int number, const char* key) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}


// The phases of a run and the error each reports.
enum Phase { Initialization = 0, Internal = 1, Relimiting = 2 };

// The operators' own errors, the ribbons' bad topology and the internal
// errors of the kernels and the geometric algorithms met on the way (a
// face the sewing cannot split along the skin's border) are reported as
// the phase's draft error; the numbered errors of the operators (a
// ribbon's, a draft's) and input errors go on as they are.
bool Redefined(const KROError* error) {
  return dynamic_cast<const TopologicalOperatorsInternalError*>(error) != nullptr ||
         dynamic_cast<const TopologicalOperatorsInputError*>(error) != nullptr || error->GetId() == 15 ||
         (dynamic_cast<const KROInternalError*>(error) != nullptr &&
          dynamic_cast<const KROTopOpIntError*>(error) == nullptr);
}

[[noreturn]] void RaiseForPhase(int phase) {
  switch (phase) {
    case Initialization:
      RaiseDraft(39, "TopOpIntDraftInitialization");
    case Relimiting:
      RaiseDraft(38, "TopOpIntDraftRelimitation");
    default:
      RaiseDraft(35, "TopOpIntDraftInternalError");
  }
}

// Each of the faces once, in any order.
bool SameFaces(const std::vector<KROFace*>& a, const std::vector<KROFace*>& b) {
  if (a.size() != b.size()) return false;
  for (KROFace* face : a)
    if (std::find(b.begin(), b.end(), face) == b.end()) return false;
  return true;
}

// The boundary edge of the face the point lies on (null when the point is
// off the face's surface or not on its boundary).
KROEdge* BoundaryEdgeAt(KROTopologicalOperator& op, KROFace* face, const KROMathPoint& point, double tolerance) {
  KROSurface* surface = face->GetSurface();
  KROSurParam uv;
  if (!surface || !surface->GetParamOfPoint(point, uv) || surface->EvalPoint(uv).DistanceTo(point) > tolerance)
    return nullptr;
  KROEdge* edge = nullptr;
  KROCrvParam param;
  return op.CalculatePosition(face, uv, edge, param) == 0 ? edge : nullptr;
}

// The skin's free border edges that run along an edge of the support
// shell (the contact tracks along the neutral element's edges, made apart
// from the body's edges): each is recorded as cutting the shell along that
// edge, so that cutting the faces the edge bounds puts the track in its
// place, and the faces on either side are sorted by the track's sides
// there rather than joined across it.
void RecordTracksAlongShellEdges(KROBody* body, KRODomain* skin, KRODomain* shell, KROPLXJournalList* journal) {
  KROListPtrKROCell faces, border;
  for (int32_t u = 1; u <= skin->GetNbCellUses(); ++u) faces.Append(skin->GetCell(u));
  body->SelectEdgesFromFaces(faces, border);
  const double tolerance = body->GetFactory()->GetResolution(0);
  KROTopologicalOperator op(body->GetFactory(), journal, body);
  for (int32_t i = 1; i <= border.Size(); ++i) {
    auto* track = static_cast<KROEdge*>(border[i]);
    KROListPtrKROCell supports;
    op.GetAllCellSupports(track, supports);
    KROVertex* ends[2] = {nullptr, nullptr};
    track->GetVertices(&ends[0], &ends[1]);
    KROMathPoint middle;
    if (supports.Size() > 0 || !GetEdgeMiddle(track, middle)) continue;
    for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) {
      auto* face = static_cast<KROFace*>(shell->GetCell(u));
      KROEdge* along = BoundaryEdgeAt(op, face, middle, tolerance);
      if (!along) continue;
      // Each end at a vertex of that edge, or inside it.
      KROVertex* vertices[2] = {nullptr, nullptr};
      along->GetVertices(&vertices[0], &vertices[1]);
      KROCell* at[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        const KROMathPoint p = ends[k]->GetPoint()->GetMathPoint();
        for (KROVertex* v : vertices)
          if (!at[k] && v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance) at[k] = v;
        if (!at[k] && BoundaryEdgeAt(op, face, p, tolerance) == along) at[k] = along;
      }
      if (!at[0] || !at[1]) continue;
      op.SetCutting(shell, along, 2, track, at[0], at[1], nullptr, nullptr);
      break;
    }
  }
}


// The point lies on the edge's curve within the resolution.
bool OnCurveOf(KROEdge* edge, const KROMathPoint& point, double resolution) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam t;
  if (!curve || !curve->GetParamOfPoint(point, t)) return false;
  KROMathPoint on;
  curve->EvaluateCurve(curve->GetReferenceCurve(), t, &on);
  return on.DistanceTo(point) <= resolution;
}

// A relimitation track that runs along a free border edge of the skin
// without bounding the skin (the same two vertices, each edge's middle on
// the other's curve) takes that edge's place. A widened cone meets its
// unchanged planar neighbour's complement exactly along its own end
// ruling: where the closing cut the skin at that ruling's end, the skin
// keeps its own ruling beside the track that cut the neighbour, and sewn
// so the two would meet along two edges joined nowhere. A merge the
// kernel refuses leaves both edges, and the sewing's closed-volume check
// refuses the draft.
void MergeSkinEdgesIntoTracks(KROBody* body, KRODomain* skin, const std::vector<KROEdge*>& tracks,
                              KROPLXJournalList* journal) {
  const double resolution = body->GetFactory()->GetResolution(0);
  KROTopologicalOperator op(body->GetFactory(), journal, body);
  op.SetEdgeReporting(0);
  for (KROEdge* track : tracks) {
    // The skin's border as it is now (a merge removes the edge it drops).
    KROListPtrKROCell faces, border;
    for (int32_t u = 1; u <= skin->GetNbCellUses(); ++u) faces.Append(skin->GetCell(u));
    body->SelectEdgesFromFaces(faces, border);
    if (border.Locate(track) > 0) continue;
    KROVertex *a = nullptr, *b = nullptr;
    track->GetVertices(&a, &b);
    KROMathPoint middle;
    if (!a || !b || a == b || !GetEdgeMiddle(track, middle)) continue;
    for (int32_t i = 1; i <= border.Size(); ++i) {
      auto* edge = static_cast<KROEdge*>(border[i]);
      KROVertex *c = nullptr, *d = nullptr;
      edge->GetVertices(&c, &d);
      if (!((c == a && d == b) || (c == b && d == a))) continue;
      KROMathPoint own;
      if (!GetEdgeMiddle(edge, own) || !OnCurveOf(edge, middle, resolution) || !OnCurveOf(track, own, resolution))
        continue;
      try {
        op.MergeEdges(track, edge, c == a ? 0 : 1);
      } catch (const KROErrorThrow&) {
      }
      break;
    }
  }
}


// The last active item of the journal that made or changed the object
// (types 21 to 25 with the object among their new objects), or null.
const KROPLXJournalItem* LastChangeOf(const KROPLXJournalList* journal, const KROGeometry* object) {
  const KROPLXJournalItem* found = nullptr;
  for (int32_t i = 1; i <= journal->GetNbChildren(); ++i) {
    const KROPLXJournal* child = journal->GetChild(i);
    if (const KROPLXJournalList* list = child->CastToReportList()) {
      if (const KROPLXJournalItem* inner = LastChangeOf(list, object)) found = inner;
      continue;
    }
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || !item->IsActive() || item->GetType() < 21 || item->GetType() > 25) continue;
    if (item->GetNewObjects().Locate(const_cast<KROGeometry*>(object)) >= 1) found = item;
  }
  return found;
}

// The information an object carries through its history: that of the last
// item that made or changed it, else (that item without information, as
// the cut of a drafted face along its relimitation) the information its
// former objects carried. Null when none has any.
const KROPLXJournalInfo* InfoThroughHistory(const KROPLXJournalList* journal, const KROGeometry* object) {
  std::vector<const KROGeometry*> front = {object}, seen;
  while (!front.empty()) {
    const KROGeometry* g = front.back();
    front.pop_back();
    if (std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
    seen.push_back(g);
    if (const KROPLXJournalInfo* info = journal->TrackObjectInfo(g)) return info;
    const KROPLXJournalItem* item = LastChangeOf(journal, g);
    if (!item) continue;
    for (int32_t k = 1; k <= item->GetOldObjects().Size(); ++k) front.push_back(item->GetOldObjects()[k]);
  }
  return nullptr;
}

// Whether the object was created in the journal from the face or from what
// the face became: a creation item (21) between them, the object made by it
// or cut from what it made (a reflect draft creates its faces from the face
// it drafts and cuts them along their relimitation).
bool CreatedSince(const KROPLXJournalList* journal, const KROGeometry* face, const KROGeometry* object) {
  std::vector<const KROGeometry*> front = {object}, seen;
  while (!front.empty()) {
    const KROGeometry* g = front.back();
    front.pop_back();
    if (g == face || std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
    seen.push_back(g);
    if (journal->TrackObjectCreation(g)) return true;
    const KROPLXJournalItem* item = LastChangeOf(journal, g);
    if (!item) continue;
    for (int32_t k = 1; k <= item->GetOldObjects().Size(); ++k) front.push_back(item->GetOldObjects()[k]);
  }
  return false;
}

}  // namespace

KRODraft::KRODraft(KROBody* resultBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft,
                   KRODraftType type, KROPLXJournalList* journal)
    : _resultBody(resultBody), _initialBody(initialBody), _faces(facesToDraft), _type(type) {
  _pull[0] = _pull[1] = KROMathVector(0.0, 0.0, 1.0);
  // The caller's journal holds the draft's (and deletes it).
  if (journal) _journal = new KROPLXJournalList(journal);
}

KRODraft::~KRODraft() {
  ReleaseRunObjects();
  // A draft that did not run through leaves nothing in the caller's
  // journal, not even its empty journal.
  if (!_done) delete _journal;
}

void KRODraft::ReleaseRunObjects() {
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) relimitation.reset();
  // The second domain of a bi draft only borrows the first one's ribbon.
  _domains[1].reset();
  _domains[0].reset();
  for (KRORibMultiInitManager* m : _managers) delete m;
  _managers.clear();
  _corners.clear();
  _ribTopOp.reset();
}

const std::vector<KROFace*>* KRODraft::GetNeutralFaces(int direction) const {
  return direction >= 0 && direction < 2 ? _neutralFaces[direction].get() : nullptr;
}

void KRODraft::AddDirection(const KROMathVector& pull, double angle, KROBody* neutralBody,
                            const std::vector<KROFace*>* neutralFaces) {
  if (_directions >= 2) RaiseInternal();
  const int d = _directions++;
  _pull[d] = pull;
  _angle[d] = angle;
  if (neutralBody && neutralFaces) {
    _neutralBody[d] = neutralBody;
    _neutralFaces[d].reset(new std::vector<KROFace*>(*neutralFaces));
  }
}

void KRODraft::SetPartingElement(KROBody* body, KRODomain* shell, const std::vector<KROFace*>& faces, int side,
                                 long facesOrigin, bool partingUntil) {
  int computed = side;
  if (side != 1 && side != -1) {
    if (_directions > 1) RaiseInternal();
    KROListPtrKROFace list;
    for (KROFace* face : faces) list.Append(face);
    computed = GetSideFaceVsDirection(body, shell, list, 1, _pull[0].GetX(), _pull[0].GetY(), _pull[0].GetZ());
  }
  const bool onNeutral = body == _neutralBody[0] && _neutralFaces[0] && SameFaces(faces, *_neutralFaces[0]);
  _side = computed;
  _facesOrigin = facesOrigin;
  if (onNeutral) {
    _partingMode = 2;
    return;
  }
  // A parting element of its own is built where a neutral mono draft in
  // place stops at a plane; one that cuts the body and goes on is not.
  if (!partingUntil || _type != Neutral || _directions != 1 || !_neutralFaces[0] || !body ||
      _initialBody != _resultBody || !KRODrftPartingUntil::OnOnePlane(faces, body->GetFactory()->GetResolution(0)))
    KROTopRibObject::ThrowInternalError();
  // The cut and the ledge are reported, and the reports read back.
  if (!_journal) RaiseInternal();
  _partingMode = 1;
  _partingBody = body;
  _partingFaces = faces;
}

void KRODraft::CreateDrftDomains() {
  for (int d = 0; d < _directions; ++d)
    _domains[d].reset(new KRODrftDomain(_resultBody, _initialBody, _faces, _ribTopOp.get(), _pull[d], _angle[d], _type,
                                        _journal, nullptr, _neutralBody[d], _neutralFaces[d].get()));
}

void KRODraft::ComputeRibbon() {
  if (_directions != 1 && _directions != 2) RaiseDraft(35, "TopOpIntDraftInternalError");
  _domains[0]->ComputeRibbon();
  // A reflect draft's angle is analysed with its ribbon: an angle within
  // half a degree of 0 has no reflect line to hinge on, and is refused as
  // the ribbon's (its analysis is kept for the skin).
  if (_type != Neutral) _domains[0]->GetRibbon()->GetAngleAnalysis();
  if (_directions == 2) {
    if (_partingMode != 2) RaiseDraft(35, "TopOpIntDraftInternalError");
    _domains[1]->SetRibbon(_domains[0]->GetRibbon());
  }
}

void KRODraft::CreateSkin() {
  KRODrftRib* ribbon = _domains[0]->GetRibbon();
  // The side of the neutral element a direction's draft faces lie on: the
  // parting side given for the first direction, the other side for the
  // second. Faces on the side the pull points to rise along it (the
  // concave side, type 0, the draft surface's high heights), else they
  // hang against it (the convex side, type 1).
  auto edgesType = [&](int direction) {
    if (_side != 1 && _side != -1) return 1;
    const int side = direction == 0 ? _side : -_side;
    KROTopRibMacroTool* macro = ribbon->GetMacroTool();
    const int neutral = ribbon->GetNeutralIndex();
    KROListPtrKROFace faces;
    for (KROFace* face : ribbon->GetListOfNeutralFaces()) faces.Append(face);
    KROMathVector pull;
    ribbon->GetDraftDirection(pull);
    return GetSideFaceVsDirection(macro->GetSupportBody(neutral), macro->GetSupportDomain(neutral), faces,
                                  static_cast<int16_t>(side), pull.GetX(), pull.GetY(), pull.GetZ()) == 1
               ? 0
               : 1;
  };
  if (_directions == 1) {
    ribbon->SetSkinType(0);
    if (_partingMode == 2) ribbon->SetSupportEdgesType(edgesType(0));
    _skin = _domains[0]->GetDrftSkin();
    return;
  }
  if (_partingMode != 2) return;
  ribbon->SetSkinType(1);
  ribbon->SetSupportEdgesType(edgesType(0));
  ribbon->SetInvertRelimNuplet(true);
  KRODomain* first = _domains[0]->GetDrftSkin();
  ribbon->SetInvertRelimNuplet(false);
  _domains[1]->UpdateMacroTool();
  ribbon->SetSupportEdgesType(edgesType(1));
  _skin = _domains[1]->GetDrftSkin();
  if (first && first != _skin) {
    // The first skin's faces join the draft skin, each once (the second
    // skin takes every draft face the ribbon made, the first one's too).
    for (int32_t u = first->GetNbCellUses(); u >= 1; --u) {
      KROCell* face = first->GetCell(u);
      if (!_skin->Owns(face)) _skin->AddCell(face, 1);
      first->RemoveCell(face);
    }
    _resultBody->RemoveDomain(first);
    _resultBody->GetFactory()->Remove(first);
  }
}

void KRODraft::InitializeRelimitation() {
  // The two directions of a bi draft share one ribbon and one skin: the
  // second skin holds every draft face, and the ribbon's relimitation data
  // are the second domain's, which relimits the whole skin.
  const int first = _directions == 2 ? 1 : 0;
  for (int d = first; d < _directions; ++d)
    if (_domains[d]) _domains[d]->Relimitation(3, _relimitations[0].get(), _relimitations[1].get(), &_managers);
}

void KRODraft::GatherComplements() {
  // The complementary faces the relimitation ribbons run on join their
  // driver's sewing complement (the driver gathers those of its exit
  // nuplets' extrapolation ribbons only).
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
    for (int i = 1; i <= relimitation->GetNumberOfRibs(); ++i)
      if (KRORlmRib* rib = relimitation->GetRlmRib(i)) rib->GetCompl(relimitation->GetCompl());
}

void KRODraft::CutSkinBeyondClosedRibbons() {
  // The framework's driver leaves a closed relimitation ribbon out of the
  // edges that cut pieces off the skin; a draft's closed relimitation
  // (the widened cylinder's far circle, on the plane beyond its disc) cuts
  // off the skin beyond it, on the side the ribbon's orientation keeps. A
  // piece the driver removed already is not met again.
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
    for (int i = 1; i <= relimitation->GetNumberOfRibs(); ++i) {
      KRORlmRib* rib = relimitation->GetRlmRib(i);
      auto* macro = rib ? dynamic_cast<KRORlmMacroTool*>(rib->GetMacroTool()) : nullptr;
      const int skin = macro ? macro->GetSkinToRlm() : 0;
      if (!macro || (skin != 1 && skin != 2) || rib->IsClosed() != KROTopRib::TypeClosed) continue;
      KROListPtrKROEdge edges;
      for (int32_t k = std::max<int32_t>(1, rib->GetStartOfRib()); k <= rib->GetEndOfRib(); ++k) {
        KROTopRibNuplet* n = rib->GetNuplet(k);
        KROCell* track = n ? n->GetTrack(skin) : nullptr;
        if (track && track->GetDimension() == 1 && edges.Locate(static_cast<KROEdge*>(track)) == 0)
          edges.Append(static_cast<KROEdge*>(track));
      }
      KRODomain* shell = macro->GetSupportDomain(skin);
      if (edges.Size() == 0 || !shell) continue;
      int16_t orientation = skin == 1 ? 1 : -1;
      if (rib->GetOrientation() == -1) orientation = static_cast<int16_t>(-orientation);
      KROListPtrKROEdge* groups[1] = {&edges};
      const int16_t orientations[1] = {orientation};
      RemoveBadFaces(macro->GetCreationBody(), shell, groups, orientations, 1, _journal, KROListPtrKROEdge(), nullptr,
                     nullptr, 0);
    }
}

namespace {

// The nuplet indices of the ribbon whose track on the support has the
// vertex.
std::vector<int32_t> NupletsThrough(KRORlmRib* rib, int support, KROVertex* vertex) {
  std::vector<int32_t> found;
  for (int32_t k = 1; k <= rib->GetNbNuplets(); ++k) {
    KROTopRibNuplet* n = rib->GetNuplet(k);
    auto* track = n && support <= n->GetDimension() ? dynamic_cast<KROEdge*>(n->GetTrack(support)) : nullptr;
    KROVertex *a = nullptr, *b = nullptr;
    if (track) track->GetVertices(&a, &b);
    if (track && (a == vertex || b == vertex)) found.push_back(k);
  }
  return found;
}

// The complement the nuplet's relimiting support is switched to, when it
// is the complement of a planar face (two such meet along a line), or null.
// A face drafted earlier from a straight edge is planar: its draft surface
// is based on a plane.
KROComplFace* RelimitingComplement(KROTopRibNuplet* n, int other) {
  KROTopRibSupport* support = n && other <= n->GetDimension() ? n->GetSupp(other) : nullptr;
  KROComplFace* complement = support ? support->GetComplFace() : nullptr;
  KROFace* initial = complement ? complement->GetInitialFace() : nullptr;
  KROSurface* surface = initial ? initial->GetSurface() : nullptr;
  if (surface && surface->IsATypeOf(KROTypeDraftSurface)) surface = static_cast<KRODraftSurface*>(surface)->GetBase(0);
  return surface && surface->IsATypeOf(KROTypePlane) ? complement : nullptr;
}

// The cylinder or cone the surface lies on (a face drafted earlier from a
// circle across the pull lies on a cone: its draft surface is based on
// one), or null.
const KROAxialSurface* RoundSurface(KROSurface* surface) {
  if (surface && surface->IsATypeOf(KROTypeDraftSurface)) surface = static_cast<KRODraftSurface*>(surface)->GetBase(0);
  if (!surface || !(surface->IsATypeOf(KROTypeCylinder) || surface->IsATypeOf(KROTypeCone))) return nullptr;
  return static_cast<const KROAxialSurface*>(surface);
}

// The radius of the circle where the round surface crosses the plane across
// its axis at the height (along the axis from its origin): a cone's grows
// by the tangent of its half-angle.
double RadiusAt(const KROAxialSurface* round, double height) {
  if (round->IsATypeOf(KROTypeCone)) {
    const auto* cone = static_cast<const KROCone*>(round);
    return cone->GetRadius() + height * std::tan(cone->GetHalfAngle());
  }
  return static_cast<const KROCylinder*>(round)->GetRadius();
}

// The complement a side neighbour's end step is switched to: that of a
// planar face, or of a face on a cylinder or a cone (the D-shaped prism's
// round side, or the half cone of a D-shaped frustum, beside its widened
// flat side, which grows past its end rulings), or null.
KROComplFace* SideComplement(KROTopRibNuplet* n, int other) {
  if (KROComplFace* planar = RelimitingComplement(n, other)) return planar;
  KROTopRibSupport* support = n && other <= n->GetDimension() ? n->GetSupp(other) : nullptr;
  KROComplFace* complement = support ? support->GetComplFace() : nullptr;
  KROFace* initial = complement ? complement->GetInitialFace() : nullptr;
  return initial && RoundSurface(initial->GetSurface()) ? complement : nullptr;
}

// The edge curve from a widened side's corner p on to the crossing q where
// the side neighbour's complement meets the top's: the line of the edge
// the two share where the neighbour is planar; where it is on a cylinder
// and the top on a plane, the arc of the circle where they meet, the short
// way from p (at most half a turn), held as the pcurves on both surfaces
// (a circle in the plane's parameters, a line of constant height in the
// cylinder's); null where q is not on that circle.
KROEdgeCurve* CornerCurve(KROGeoFactory* factory, KROFace* side, KROFace* top, const KROMathPoint& p,
                          const KROMathPoint& q) {
  KROSurface* surface = side ? side->GetSurface() : nullptr;
  const KROAxialSurface* round = RoundSurface(surface);
  if (!round) return factory->CreateEdgeCurve(factory->CreateLine(p, q), 1);
  KROSurface* plane = top ? top->GetSurface() : nullptr;
  if (!plane || !plane->IsATypeOf(KROTypePlane)) return nullptr;
  const KROMathAxis axis = round->GetAxis();
  const KROMathVector along(axis.GetThirdDirection());
  const double height = KROMathVector(p - axis.GetOrigin()) * along;
  const KROMathPoint centre = axis.GetOrigin() + along * height;
  const double radius = RadiusAt(round, height);
  const double resolution = factory->GetResolution(0);
  const KROMathVector toCorner(p - centre), toCrossing(q - centre);
  if (radius <= resolution || std::fabs(toCorner.Norm() - radius) > resolution ||
      std::fabs(toCrossing.Norm() - radius) > resolution || std::fabs(toCrossing * along) > resolution)
    return nullptr;
  // In the plane's parameters (orthonormal, turning about its normal).
  KROSurParam c, from, to;
  if (!plane->GetParamOfPoint(centre, c) || !plane->GetParamOfPoint(p, from) || !plane->GetParamOfPoint(q, to) ||
      plane->EvalPoint(c).DistanceTo(centre) > resolution)
    return nullptr;
  const double start = std::atan2(from.GetV() - c.GetV(), from.GetU() - c.GetU());
  const double end = std::atan2(to.GetV() - c.GetV(), to.GetU() - c.GetU());
  double turn = std::remainder(end - start, 2.0 * KROPI);
  if (std::fabs(turn) * radius <= resolution) return nullptr;
  KROCurve* curves[2] = {nullptr, nullptr};
  int16_t orientations[2] = {1, 1};
  if (turn > 0.0) {
    curves[0] = factory->CreatePCircle(radius, c, start, start + turn, plane);
  } else {
    curves[0] = factory->CreatePCircle(radius, c, end, end - turn, plane);
    orientations[0] = -1;
  }
  // On the side's surface: the same arc at constant height, a line in its
  // parameters (u turning about the axis in proportion), the short way: its
  // middle on the arc's middle, the ends a whole period apart at most
  // shifted.
  const KROMathPoint middle =
      plane->EvalPoint(KROSurParam(c.GetU() + radius * std::cos(start + 0.5 * turn),
                                   c.GetV() + radius * std::sin(start + 0.5 * turn)));
  KROSurParam a, b;
  if (!surface->GetParamOfPoint(p, a) || !surface->GetParamOfPoint(q, b) ||
      surface->EvalPoint(a).DistanceTo(p) > resolution || surface->EvalPoint(b).DistanceTo(q) > resolution)
    return nullptr;
  const double period = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
  bool found = false;
  for (double shift : {0.0, period, -period}) {
    if (found || (shift != 0.0 && period <= resolution)) continue;
    const KROSurParam shifted(b.GetU() + shift, b.GetV());
    const KROSurParam half(0.5 * (a.GetU() + shifted.GetU()), 0.5 * (a.GetV() + shifted.GetV()));
    if (surface->EvalPoint(half).DistanceTo(middle) > resolution) continue;
    b = shifted;
    found = true;
  }
  if (!found) return nullptr;
  curves[1] = factory->CreatePLine(a, b, surface);
  return factory->CreateMergedCurve(2, curves, orientations, resolution);
}

// The edge curve of the arc of the circle (centre, radius) where the round
// surface (a cylinder or a cone, or a draft surface based on one: its u
// turns about the axis in proportion to the angle, a period a turn) meets
// the plane across its axis, from p turning by `turn` (radians, about the
// normal of the plane's parameters) to q: a circle in the plane's
// parameters and a line of constant height in the round surface's, taken
// a whole number of turns from `near` in u (the u its other pcurves run
// about); null where p or q is off that circle.
KROEdgeCurve* ArcOnRoundAndPlane(KROGeoFactory* factory, KROSurface* round, KROSurface* plane,
                                 const KROMathPoint& centre, double radius, const KROMathPoint& p,
                                 const KROMathPoint& q, double turn, double near) {
  const double resolution = factory->GetResolution(0), period = round->GetUPeriod();
  KROSurParam c, from;
  if (std::fabs(turn) * radius <= resolution || period <= resolution || !plane->GetParamOfPoint(centre, c) ||
      !plane->GetParamOfPoint(p, from) || plane->EvalPoint(c).DistanceTo(centre) > resolution)
    return nullptr;
  const double start = std::atan2(from.GetV() - c.GetV(), from.GetU() - c.GetU());
  auto onPlane = [&](double angle) {
    return plane->EvalPoint(KROSurParam(c.GetU() + radius * std::cos(angle), c.GetV() + radius * std::sin(angle)));
  };
  const KROMathPoint middle = onPlane(start + 0.5 * turn);
  if (onPlane(start).DistanceTo(p) > resolution || onPlane(start + turn).DistanceTo(q) > resolution) return nullptr;
  KROCurve* curves[2] = {nullptr, nullptr};
  int16_t orientations[2] = {1, 1};
  if (turn > 0.0) {
    curves[0] = factory->CreatePCircle(radius, c, start, start + turn, plane);
  } else {
    curves[0] = factory->CreatePCircle(radius, c, start + turn, start, plane);
    orientations[0] = -1;
  }
  // On the round surface: u runs by the part of a turn, the way through
  // its middle.
  KROSurParam a;
  if (!round->GetParamOfPoint(p, a)) return nullptr;
  const double length = std::fabs(turn) / (2.0 * KROPI) * period;
  double du = 0.0;
  for (double sense : {1.0, -1.0})
    if (!du &&
        round->EvalPoint(KROSurParam(a.GetU() + 0.5 * sense * length, a.GetV())).DistanceTo(middle) <= resolution)
      du = sense * length;
  if (!du || round->EvalPoint(KROSurParam(a.GetU() + du, a.GetV())).DistanceTo(q) > resolution) return nullptr;
  const double shift = period * std::round((near - (a.GetU() + 0.5 * du)) / period);
  curves[1] = factory->CreatePLine(KROSurParam(a.GetU() + shift, a.GetV()),
                                   KROSurParam(a.GetU() + du + shift, a.GetV()), round);
  return factory->CreateMergedCurve(2, curves, orientations, resolution);
}

// The cell the nuplet's track lies on on the support, or null.
KROCell* SupportCell(KROTopRibNuplet* n, int support) {
  KROTopRibSupport* on = n && support <= n->GetDimension() ? n->GetSupp(support) : nullptr;
  return on ? on->GetSuppCell() : nullptr;
}

// The first nuplet of the ribbon's range on the cell of the support, 0
// when none is.
int32_t NupletOnCell(KRORlmRib* rib, int support, KROCell* cell) {
  for (int32_t k = rib->GetStartOfRib(); cell && k >= 1 && k <= rib->GetEndOfRib(); ++k)
    if (SupportCell(rib->GetNuplet(k), support) == cell) return k;
  return 0;
}

// Whether the vertex ends an edge of any of the faces.
bool BoundsAnyOf(const std::vector<KROFace*>& faces, const KROVertex* v) {
  for (KROFace* face : faces) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(edges[e])->GetVertices(&a, &b);
      if (a == v || b == v) return true;
    }
  }
  return false;
}

}  // namespace

bool KRODraft::CloseWidenedSide() {
  _corners.clear();
  if (_type != Neutral || _directions != 1 || _partingMode != 0 || !_domains[0] || _domains[1]) return false;
  // One driver holds one open ribbon, the other none.
  int d = -1;
  for (int k = 0; k < 2; ++k)
    if (_relimitations[k]->GetNumberOfRibs() == 1 && _relimitations[1 - k]->GetNumberOfRibs() == 0) d = k;
  if (d < 0) return false;
  KROBlendDrftRlm* driver = _relimitations[d].get();
  KRORlmRib* contact = driver->GetRlmRib(1);
  auto* macro = contact ? dynamic_cast<KRORlmMacroTool*>(contact->GetMacroTool()) : nullptr;
  const int skin = macro ? macro->GetSkinToRlm() : 0;
  if (!macro || (skin != 1 && skin != 2) || contact->IsClosed() == KROTopRib::TypeClosed) return false;
  const int other = 3 - skin;
  const int32_t first = contact->GetStartOfRib(), last = contact->GetEndOfRib();
  if (first < 1 || last - first < 2) return false;
  // Both ends run up complements of side neighbours on planes or
  // cylinders.
  if (!SideComplement(contact->GetNuplet(first), other) || !SideComplement(contact->GetNuplet(last), other))
    return false;
  KRORlmRib* beyond = _domains[0]->SeedBeyondContactChain(d == 0 ? 1 : -1, driver);
  if (!beyond || beyond->GetStartOfRib() < 1 || beyond->GetStartOfRib() > beyond->GetEndOfRib()) return false;
  auto* beyondMacro = dynamic_cast<KRORlmMacroTool*>(beyond->GetMacroTool());
  if (!beyondMacro || beyondMacro->GetSkinToRlm() != skin) return false;
  // The ribbon beyond is seeded on one drafted face's skin; where the
  // contact ribbon's ends lie on other skin faces (adjacent sides drafted
  // together), it is rolled across the skin's corner edges onto them, one
  // step at a time, at most one step a drafted face at each end.
  KROCell* endCells[2] = {SupportCell(contact->GetNuplet(first), skin), SupportCell(contact->GetNuplet(last), skin)};
  if (!endCells[0] || !endCells[1]) return false;
  for (int s : {-1, 1})
    for (size_t steps = 0; steps < _faces.size(); ++steps) {
      if (NupletOnCell(beyond, skin, endCells[0]) && NupletOnCell(beyond, skin, endCells[1])) break;
      if (!beyond->GetNewNuplets(s, 0)) break;
    }
  // Where the end steps' skin tracks cross the track beyond: each on a
  // step beyond on the same skin face, exactly once.
  KROVertex* crossings[2] = {nullptr, nullptr};
  int32_t through[2] = {0, 0};
  for (int end = 0; end < 2; ++end) {
    const int32_t k = end == 0 ? first : last;
    int crossed = 0;
    for (int32_t j = beyond->GetStartOfRib(); j >= 1 && j <= beyond->GetEndOfRib(); ++j) {
      if (SupportCell(beyond->GetNuplet(j), skin) != endCells[end]) continue;
      KROIntersectRib crossing(beyond, 0, j, j, skin);
      crossing.SetVsRib(contact, 0, k, k, skin);
      std::vector<KROIntersectRib::ContactPair> found;
      KRORawCollint onBeyond, onContact;
      crossing.Run(found, onBeyond, onContact);
      crossed += static_cast<int>(found.size());
      if (found.size() != 1) continue;
      through[end] = j;
      crossings[end] = found.front().first.GetEndVertex();
      if (!crossings[end] || crossings[end] != found.front().second.GetEndVertex()) return false;
    }
    if (crossed != 1 || !through[end]) return false;
  }
  if (crossings[0] == crossings[1]) return false;
  // The ribbon beyond runs from the contact ribbon's last end to its first,
  // on the complement of a planar face (the top's) all the way.
  if (through[1] > through[0]) return false;
  for (int32_t k = through[1]; k <= through[0]; ++k)
    if (!RelimitingComplement(beyond->GetNuplet(k), other)) return false;
  KROTopRibNuplet* entry = beyond->GetNuplet(through[1]);
  KROTopRibNuplet* exit = beyond->GetNuplet(through[0]);
  if (through[0] == through[1]) {
    KROVertex* from = entry->GetEndVertex(-1, skin);
    KROVertex* to = entry->GetEndVertex(1, skin);
    if (!from || !to) return false;
    const KROMathPoint p0 = crossings[0]->GetPoint()->GetMathPoint(), p1 = crossings[1]->GetPoint()->GetMathPoint();
    const KROMathPoint pf = from->GetPoint()->GetMathPoint();
    if (pf.DistanceTo(p1) >= pf.DistanceTo(p0)) return false;
  }
  KROTopRibNuplet* head = contact->GetNuplet(first);
  KROTopRibNuplet* tail = contact->GetNuplet(last);
  for (int32_t q = 1; q <= 2; ++q) {
    head->SwapEndVertex(crossings[0], q, -1);
    tail->SwapEndVertex(crossings[1], q, 1);
    entry->SwapEndVertex(crossings[1], q, -1);
    exit->SwapEndVertex(crossings[0], q, 1);
  }
  // The driver splits the steps at the crossings; the loop is then the
  // contact ribbon between them and the ribbon beyond between them.
  driver->Run(_journal, false, true);
  const std::vector<int32_t> atHead = NupletsThrough(contact, skin, crossings[0]);
  const std::vector<int32_t> atTail = NupletsThrough(contact, skin, crossings[1]);
  const std::vector<int32_t> beyondIn = NupletsThrough(beyond, skin, crossings[1]);
  const std::vector<int32_t> beyondOut = NupletsThrough(beyond, skin, crossings[0]);
  if (atHead.empty() || atTail.empty() || beyondIn.empty() || beyondOut.empty()) return false;
  const int32_t start = *std::max_element(atHead.begin(), atHead.end());
  const int32_t end = *std::min_element(atTail.begin(), atTail.end());
  if (start >= end) return false;
  int32_t pieceStart = 0, pieceEnd = 0;
  if (through[0] == through[1]) {
    for (int32_t k : beyondOut)
      if (std::find(beyondIn.begin(), beyondIn.end(), k) != beyondIn.end()) pieceStart = pieceEnd = k;
  } else {
    pieceStart = *std::max_element(beyondIn.begin(), beyondIn.end());
    pieceEnd = *std::min_element(beyondOut.begin(), beyondOut.end());
  }
  if (!pieceStart || !pieceEnd || pieceStart > pieceEnd) return false;
  // The piece kept beyond runs on, step after step, from one crossing to
  // the other.
  for (int32_t k = pieceStart; k < pieceEnd; ++k) {
    KROTopRibNuplet* n = beyond->GetNuplet(k);
    KROTopRibNuplet* next = beyond->GetNuplet(k + 1);
    if (!n || !next || !n->GetEndVertex(1, skin) || n->GetEndVertex(1, skin) != next->GetEndVertex(-1, skin))
      return false;
  }
  contact->SetEndOfRib(start, -1);
  contact->SetEndOfRib(end, 1);
  beyond->SetEndOfRib(pieceStart, -1);
  beyond->SetEndOfRib(pieceEnd, 1);
  driver->SetConnexion(contact, beyond);
  driver->SetConnexion(beyond, contact);
  for (int s : {-1, 1}) {
    contact->UnsetFreeDir(s);
    beyond->UnsetFreeDir(s);
  }
  contact->SetTouched();
  beyond->SetTouched();
  if (!driver->Run(_journal, false, false)) return false;
  MarkBeyondEndsOnSkinBorder(beyond, skin, pieceStart, pieceEnd);
  KROComplFace* tops[2] = {RelimitingComplement(beyond->GetNuplet(pieceEnd), other),
                           RelimitingComplement(beyond->GetNuplet(pieceStart), other)};
  KROComplFace* sides[2] = {SideComplement(contact->GetNuplet(start), other),
                            SideComplement(contact->GetNuplet(end), other)};
  if (!tops[0] || !tops[1] || !sides[0] || !sides[1]) return false;
  for (int k = 0; k < 2; ++k) _corners.push_back({sides[k], tops[k], crossings[k]});
  return true;
}

void KRODraft::MarkBeyondEndsOnSkinBorder(KRORlmRib* beyond, int skin, int32_t first, int32_t last) {
  // Rolled across a skin corner edge, the ribbon beyond leaves a drafted
  // face's skin at a point of that edge: the face it runs on between two
  // such edges (the middle one of three sides) is cut there on both sides
  // only when its border records the cut, which the roll records on one
  // face of the edge only.
  KROTopologicalOperator op(_resultBody->GetFactory(), nullptr, _resultBody);
  const double resolution = _resultBody->GetFactory()->GetResolution(0);
  for (int32_t k = first; k <= last; ++k) {
    KROTopRibNuplet* n = beyond->GetNuplet(k);
    auto* face = dynamic_cast<KROFace*>(SupportCell(n, skin));
    auto* track = n ? dynamic_cast<KROEdge*>(n->GetTrack(skin)) : nullptr;
    KROSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface || !track) continue;
    for (int side : {-1, 1}) {
      KROVertex* v = n->GetEndVertex(side, skin);
      if (!v || !v->GetPoint() || v->IsOnBorder(face)) continue;
      const KROMathPoint x = v->GetPoint()->GetMathPoint();
      KROSurParam uv;
      if (!surface->GetParamOfPoint(x, uv)) continue;
      KROEdge* on = nullptr;
      KROCrvParam t;
      if (op.CalculatePosition(face, uv, on, t) != 0 || !on) continue;
      KROVertex *e0 = nullptr, *e1 = nullptr;
      on->GetVertices(&e0, &e1);
      KROVertex* at = nullptr;
      for (KROVertex* e : {e0, e1})
        if (e && e->GetPoint() && e->GetPoint()->GetMathPoint().DistanceTo(x) <= resolution) at = e;
      if (at) {
        if (op.RetrieveCuttingStatus(face, at, v) == 0) op.SetCutting(face, at, v, track);
      } else if (op.RetrieveCuttingStatus(face, on, 2, v) == 0) {
        op.SetCutting(face, on, 2, v, nullptr, track);
      }
    }
  }
}

void KRODraft::CutComplementsAtCorners() {
  _cornerEdges.clear();
  if (_corners.empty()) return;
  KROGeoFactory* factory = _resultBody->GetFactory();
  KROTopologicalOperator op(factory, nullptr, _resultBody);
  KROBlendDrftRlm* driver = _relimitations[0]->GetNumberOfRibs() > 0 ? _relimitations[0].get() : _relimitations[1].get();
  KROSewingCompl& complement = driver->GetCompl();
  // The vertices of the drafted faces.
  auto onDrafted = [&](KROVertex* v) { return BoundsAnyOf(_faces, v); };
  for (const WidenedCorner& corner : _corners) {
    // The corner: the vertex on a drafted face of the edge the two initial
    // faces share.
    KROFace* side = corner.side->GetInitialFace();
    KROFace* top = corner.beyond->GetInitialFace();
    KROListPtrKROCell shared;
    if (side && top) side->GetCommonBorderCells(top, shared);
    // Where both ends of that edge lie on drafted faces (a neighbour
    // between two drafted sides), the corner is the end the crossing lies
    // beyond, on the edge's line: the nearer one.
    const KROMathPoint q = corner.crossing->GetPoint()->GetMathPoint();
    KROVertex* at = nullptr;
    for (int32_t c = 1; c <= shared.Size(); ++c) {
      auto* edge = dynamic_cast<KROEdge*>(shared[c]);
      KROVertex *a = nullptr, *b = nullptr;
      if (edge) edge->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        if (v && onDrafted(v)) {
          if (at && at != v) {
            const double there = at->GetPoint()->GetMathPoint().DistanceTo(q);
            const double here = v->GetPoint()->GetMathPoint().DistanceTo(q);
            if (std::fabs(there - here) <= factory->GetResolution(0)) RaiseDraft(38, "TopOpIntDraftRelimitation");
            if (here < there) at = v;
          } else {
            at = v;
          }
        }
    }
    if (!at) RaiseDraft(38, "TopOpIntDraftRelimitation");
    // The edge from the corner to the crossing (along the two initial
    // faces' common edge carried on past the corner).
    const KROMathPoint p = at->GetPoint()->GetMathPoint();
    if (p.DistanceTo(q) <= factory->GetResolution(0)) RaiseDraft(38, "TopOpIntDraftRelimitation");
    KROEdgeCurve* curve = CornerCurve(factory, side, top, p, q);
    if (!curve) RaiseDraft(38, "TopOpIntDraftRelimitation");
    KROEdge* edge = _resultBody->CreateEdge();
    edge->SetCurve(curve, 1);
    KROCrvParam a, b;
    curve->GetParamOfPoint(p, a);
    curve->GetParamOfPoint(q, b);
    KROVertex* start = at;
    KROVertex* end = corner.crossing;
    CreateBorder(_resultBody, edge, a, b, nullptr, start, end, nullptr);
    if (start != at || end != corner.crossing) RaiseDraft(38, "TopOpIntDraftRelimitation");
    _cornerEdges.push_back(edge);
    // On each complement the edge keeps the side of the track it continues
    // round the piece kept: the track's own where the track leaves the
    // crossing, the other where it arrives there.
    for (KROComplFace* on : {corner.side, corner.beyond}) {
      const int entry = complement.FindByInitialFace(on->GetInitialFace());
      const KROListPtrKROEdge* cutting = entry ? complement.GetCuttingEdges(entry) : nullptr;
      const KRORawCollint* kinds = entry ? complement.GetEdgeKinds(entry) : nullptr;
      short kind = 0;
      for (int32_t e = 1; cutting && kinds && e <= cutting->Size() && !kind; ++e) {
        KROVertex *s = nullptr, *f = nullptr;
        (*cutting)[e]->GetVertices(&s, &f);
        const int k = (*kinds)[e];
        if ((k == 1 || k == -1) && (s == corner.crossing || f == corner.crossing))
          kind = static_cast<short>(s == corner.crossing ? k : -k);
      }
      if (!kind) RaiseDraft(38, "TopOpIntDraftRelimitation");
      complement.AddComplFace(*on, edge, kind);
      KROFace* face = on->GetComplementaryFace();
      op.SetCutting(face, edge, nullptr);
      op.SetCutting(face, at, at, edge);
    }
  }
}

void KRODraft::CloseGrownRing() {
  if (_type != Neutral || _directions != 1 || _partingMode != 0 || !_corners.empty() || !_domains[0] || _domains[1] ||
      !_ribTopOp || !_neutralFaces[0])
    return;
  KROGeoFactory* factory = _resultBody->GetFactory();
  const double resolution = factory->GetResolution(0);
  KRODomain* support = _domains[0]->GetMacroTool2()->GetSupportDomain(1);
  if (!support) return;
  auto listed = [](const std::vector<KROFace*>& faces, const KROCell* face) {
    return std::find(faces.begin(), faces.end(), face) != faces.end();
  };
  auto onDrafted = [&](KROVertex* v) { return BoundsAnyOf(_faces, v); };
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) {
    if (relimitation->GetNumberOfRibs() == 0) continue;
    KROSewingCompl& complement = relimitation->GetCompl();
    const int entries = complement.GetNbEntries();
    for (int i = 1; i <= entries; ++i) {
      KROFace* side = complement.GetInitialFace(i);
      KROFace* grown = complement.GetComplFace(i);
      KROSurface* surface = side ? side->GetSurface() : nullptr;
      const KROListPtrKROEdge* cutting = complement.GetCuttingEdges(i);
      const KRORawCollint* kinds = complement.GetEdgeKinds(i);
      const int32_t at = _ribTopOp->LocateComplFace(side, complement.GetLinkLoop(i));
      KROComplFace* grownComplement = at ? _ribTopOp->GetComplFace(at) : nullptr;
      // The side on a cylinder or a cone (a face an earlier draft leaned
      // from a circle across the pull lies on a draft surface based on a
      // cone).
      const KROAxialSurface* round = RoundSurface(surface);
      if (!grown || !grownComplement || !round || !cutting || !kinds || cutting->Size() != 1 || kinds->Size() != 1 ||
          ((*kinds)[1] != 1 && (*kinds)[1] != -1) || listed(_faces, side) || listed(*_neutralFaces[0], side))
        continue;
      const KROMathAxis axis = round->GetAxis();
      const KROMathVector along(axis.GetThirdDirection());
      // The track runs from one end of the side to the other: both its
      // ends are at vertices of the side on drafted faces.
      KROEdge* track = (*cutting)[1];
      KROVertex *t0 = nullptr, *t1 = nullptr;
      track->GetVertices(&t0, &t1);
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(side, edges);
      auto atCorner = [&](KROVertex* v) {
        for (int32_t e = 1; v && v->GetPoint() && e <= edges.Size(); ++e) {
          KROVertex *a = nullptr, *b = nullptr;
          static_cast<KROEdge*>(edges[e])->GetVertices(&a, &b);
          for (KROVertex* w : {a, b})
            if (w && w->GetPoint() && onDrafted(w) &&
                w->GetPoint()->GetMathPoint().DistanceTo(v->GetPoint()->GetMathPoint()) <= resolution)
              return w;
        }
        return static_cast<KROVertex*>(nullptr);
      };
      KROVertex* c0 = atCorner(t0);
      KROVertex* c1 = atCorner(t1);
      if (!c0 || !c1 || c0 == c1) continue;
      // The top: a face of the shell on a plane across the axis, neither
      // drafted nor neutral nor grown already, sharing with the side an
      // edge whose ends are on drafted faces.
      KROFace* top = nullptr;
      KROEdge* rim = nullptr;
      for (int32_t e = 1; e <= edges.Size() && !top; ++e) {
        auto* edge = static_cast<KROEdge*>(edges[e]);
        KROVertex *a = nullptr, *b = nullptr;
        edge->GetVertices(&a, &b);
        if (!a || !b || a == b || a == c0 || a == c1 || b == c0 || b == c1 || !onDrafted(a) || !onDrafted(b)) continue;
        KROListPtrKROCell around;
        edge->GetBnddCells(_resultBody, around, 2);
        for (int32_t k = 1; k <= around.Size() && !top; ++k) {
          auto* face = dynamic_cast<KROFace*>(around[k]);
          KROSurface* plane = face && face != side ? face->GetSurface() : nullptr;
          KROSurParam uv;
          KROMathDirection normal;
          if (!plane || !plane->IsATypeOf(KROTypePlane) || !support->Owns(face) || listed(_faces, face) ||
              listed(*_neutralFaces[0], face) || complement.FindByInitialFace(face) ||
              !plane->GetParamOfPoint(a->GetPoint()->GetMathPoint(), uv) || !face->EvalNormal(uv, normal) ||
              (KROMathVector(normal) ^ along).Norm() > KROSqrtEpsg)
            continue;
          top = face;
          rim = edge;
        }
      }
      if (!top) continue;
      KROVertex *p0 = nullptr, *p1 = nullptr;
      rim->GetVertices(&p0, &p1);
      const KROMathPoint p = p0->GetPoint()->GetMathPoint(), q = p1->GetPoint()->GetMathPoint();
      const double height = KROMathVector(p - axis.GetOrigin()) * along;
      const KROMathPoint centre = axis.GetOrigin() + along * height;
      // The top circle's radius (a cone's at the top's height).
      const double radius = RadiusAt(round, height);
      KROMathPoint rimMiddle;
      if (radius <= resolution || !GetEdgeMiddle(rim, rimMiddle) ||
          std::fabs(p.DistanceTo(centre) - radius) > resolution ||
          std::fabs(q.DistanceTo(centre) - radius) > resolution ||
          std::fabs(rimMiddle.DistanceTo(centre) - radius) > resolution ||
          std::fabs(KROMathVector(q - axis.GetOrigin()) * along - height) > resolution)
        continue;
      // The track lies wholly on the side's side of the top, clear of its
      // plane: the plane left the side below it. On the side's surface the
      // height along the axis is affine in v alone (a cylinder's height, a
      // cone's slant length, a draft surface's height along the pull its
      // base cone turns about), so the box of the track's parameters on it
      // bounds the track's heights; a box in space bounds them too loosely
      // where the axis is oblique.
      KROPCurve* trackCurve = track->GetCurve() ? track->GetCurve()->GetPCurveOn(surface) : nullptr;
      if (!trackCurve) continue;
      KROSurLimits onTrack;
      trackCurve->GetParamBox(onTrack);
      const double near = 0.5 * (onTrack.GetLow().GetU() + onTrack.GetHigh().GetU());
      const double below = KROMathVector(t0->GetPoint()->GetMathPoint() - centre) * along > 0.0 ? 1.0 : -1.0;
      bool clear = true;
      for (double v : {onTrack.GetLow().GetV(), onTrack.GetHigh().GetV()})
        clear = clear && KROMathVector(surface->EvalPoint(KROSurParam(near, v)) - centre) * along * below > resolution;
      if (!clear) continue;
      // The rest of the circle, from p round the far side to q.
      KROSurface* plane = top->GetSurface();
      KROSurParam c, from, to, mid;
      if (!plane->GetParamOfPoint(centre, c) || !plane->GetParamOfPoint(p, from) || !plane->GetParamOfPoint(q, to) ||
          !plane->GetParamOfPoint(rimMiddle, mid))
        continue;
      auto angle = [&](const KROSurParam& x) { return std::atan2(x.GetV() - c.GetV(), x.GetU() - c.GetU()); };
      auto sweep = [](double a) { return a - 2.0 * KROPI * std::floor(a / (2.0 * KROPI)); };
      const double toQ = sweep(angle(to) - angle(from)), toMiddle = sweep(angle(mid) - angle(from));
      const double turn = toMiddle < toQ ? toQ - 2.0 * KROPI : toQ;
      KROEdgeCurve* curve = ArcOnRoundAndPlane(factory, surface, plane, centre, radius, p, q, turn, near);
      if (!curve) continue;
      // The arc, from new vertices at p and q.
      KROEdge* arc = _resultBody->CreateEdge();
      arc->SetCurve(curve, 1);
      KROCrvParam a, b;
      curve->GetParamOfPoint(p, a);
      curve->GetParamOfPoint(q, b);
      KROVertex* q0 = nullptr;
      KROVertex* q1 = nullptr;
      CreateBorder(_resultBody, arc, a, b, nullptr, q0, q1, nullptr);
      if (!q0 || !q1 || q0 == p0 || q1 == p1) RaiseDraft(38, "TopOpIntDraftRelimitation");
      KROPCurve* arcOnCylinder = curve->GetPCurveOn(surface);
      KROPCurve* arcOnPlane = curve->GetPCurveOn(plane);
      if (!arcOnCylinder || !arcOnPlane) RaiseDraft(38, "TopOpIntDraftRelimitation");
      // The track's ends in the side's parameters (its pcurve's window).
      KROCrvParam s0, s1;
      if (!track->GetVerticesParamsOnEdgeCurve(&s0, &s1)) RaiseDraft(38, "TopOpIntDraftRelimitation");
      KROSurParam uvT0 = trackCurve->EvalSurParam(s0), uvT1 = trackCurve->EvalSurParam(s1);
      if (surface->EvalPoint(uvT0).DistanceTo(t0->GetPoint()->GetMathPoint()) > resolution)
        std::swap(uvT0, uvT1);
      // The rulings from the track's ends up to the arc's: t0 under the
      // arc's end nearer to it.
      KROVertex* up[2] = {t0, t1};
      const KROSurParam uvUp[2] = {uvT0, uvT1};
      KROVertex* over[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        const KROMathPoint x = up[k]->GetPoint()->GetMathPoint();
        over[k] = x.DistanceTo(p) < x.DistanceTo(q) ? q0 : q1;
      }
      if (over[0] == over[1]) RaiseDraft(38, "TopOpIntDraftRelimitation");
      KROEdge* rulings[2] = {nullptr, nullptr};
      KROPCurve* rulingCurves[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        const KROMathPoint from = up[k]->GetPoint()->GetMathPoint(), to = over[k]->GetPoint()->GetMathPoint();
        KROSurParam uvTo;
        if (!surface->GetParamOfPoint(to, uvTo)) RaiseDraft(38, "TopOpIntDraftRelimitation");
        uvTo = KROSurParam(uvUp[k].GetU(), uvTo.GetV());
        if (surface->EvalPoint(uvTo).DistanceTo(to) > resolution) RaiseDraft(38, "TopOpIntDraftRelimitation");
        KROCurve* pieces[2] = {factory->CreatePLine(uvUp[k], uvTo, surface), factory->CreateLine(from, to)};
        const int16_t same[2] = {1, 1};
        KROEdgeCurve* line = factory->CreateMergedCurve(2, pieces, same, resolution);
        rulings[k] = _resultBody->CreateEdge();
        rulings[k]->SetCurve(line, 1);
        KROCrvParam la, lb;
        line->GetParamOfPoint(from, la);
        line->GetParamOfPoint(to, lb);
        KROVertex* ra = up[k];
        KROVertex* rb = over[k];
        CreateBorder(_resultBody, rulings[k], la, lb, nullptr, ra, rb, nullptr);
        if (ra != up[k] || rb != over[k]) RaiseDraft(38, "TopOpIntDraftRelimitation");
        rulingCurves[k] = line->GetPCurveOn(surface);
      }
      // The diameter across the top, from q0 to q1.
      KROSurParam uvQ0, uvQ1;
      if (!plane->GetParamOfPoint(q0->GetPoint()->GetMathPoint(), uvQ0) ||
          !plane->GetParamOfPoint(q1->GetPoint()->GetMathPoint(), uvQ1))
        RaiseDraft(38, "TopOpIntDraftRelimitation");
      KROCurve* chordPieces[1] = {factory->CreatePLine(uvQ0, uvQ1, plane)};
      const int16_t forward[1] = {1};
      KROEdgeCurve* chordCurve = factory->CreateMergedCurve(1, chordPieces, forward, resolution);
      KROEdge* chord = _resultBody->CreateEdge();
      chord->SetCurve(chordCurve, 1);
      {
        KROCrvParam ca, cb;
        chordCurve->GetParamOfPoint(q0->GetPoint()->GetMathPoint(), ca);
        chordCurve->GetParamOfPoint(q1->GetPoint()->GetMathPoint(), cb);
        KROVertex* ra = q0;
        KROVertex* rb = q1;
        CreateBorder(_resultBody, chord, ca, cb, nullptr, ra, rb, nullptr);
        if (ra != q0 || rb != q1) RaiseDraft(38, "TopOpIntDraftRelimitation");
      }
      // The ring's piece: track t0 -> t1, ruling up at t1, the arc back,
      // ruling down at t0; the disc's: the arc q0 -> q1, the chord back.
      // Each face takes the sense of the face it grows.
      int16_t sideOrientation = 0, topOrientation = 0;
      side->GetSurface(&sideOrientation);
      top->GetSurface(&topOrientation);
      const int16_t arcFromT1 = over[1] == q0 ? 1 : -1;
      // Each loop runs counter-clockwise in the surface's parameters on a
      // face of orientation +1 (clockwise on -1): the ring's goes along the
      // track towards greater u when the track does, the disc's along the
      // arc the way the arc turns.
      auto build = [&](KROSurface* on, int16_t sense, const std::vector<KROEdge*>& loopEdges,
                       const std::vector<int16_t>& sides, const std::vector<KROGeometry*>& pcurves, bool counter) {
        KROFace* face = _resultBody->CreateFace();
        face->SetSurface(on, sense);
        KROLoop* loop = _resultBody->CreateLoop(1);
        face->AddDomain(loop);
        const bool turned = counter != (sense == 1);
        const size_t n = loopEdges.size();
        for (size_t k = 0; k < n; ++k) {
          const size_t i = turned ? n - 1 - k : k;
          face->AddBoundingCell(loopEdges[i], static_cast<int16_t>(turned ? -sides[i] : sides[i]), loop, pcurves[i]);
        }
        loop->Done();
        return face;
      };
      KROFace* ring = build(surface, sideOrientation, {track, rulings[1], arc, rulings[0]}, {1, 1, arcFromT1, -1},
                            {trackCurve, rulingCurves[1], arcOnCylinder, rulingCurves[0]},
                            uvUp[1].GetU() > uvUp[0].GetU());
      KROFace* disc = build(plane, topOrientation, {arc, chord}, {1, -1}, {arcOnPlane, chordPieces[0]}, turn > 0.0);
      // Into the skin beside the drafted face, each in the sense that uses
      // the shared edge the other way.
      KROFace* drafted = nullptr;
      int16_t draftedSense = 0;
      for (int32_t u = 1; u <= _skin->GetNbCellUses() && !drafted; ++u) {
        int16_t o = 0;
        auto* face = dynamic_cast<KROFace*>(_skin->GetCell(u, &o));
        if (face && track->IsOnBorder(face)) {
          drafted = face;
          draftedSense = o;
        }
      }
      if (!drafted) RaiseDraft(38, "TopOpIntDraftRelimitation");
      const int16_t ringSense =
          static_cast<int16_t>(-draftedSense * track->GetSideOnFace(drafted) * track->GetSideOnFace(ring));
      const int16_t discSense = static_cast<int16_t>(-ringSense * arc->GetSideOnFace(ring) * arc->GetSideOnFace(disc));
      _skin->AddCell(ring, ringSense);
      _skin->AddCell(disc, discSense);
      _grownPieces = {ring, disc};
      _grownFrom = {side, top};
      // Each made from the face it grows.
      if (_journal) {
        for (KROFace* grownFrom : {side, top}) {
          KROListPtrKROGeometry origins;
          origins.Append(grownFrom);
          _journal->ReportCreation(origins, grownFrom == side ? ring : disc);
        }
      }
      // The track no longer cuts the side's complement.
      if (complement.RemoveEdge(track, *grownComplement)) grownComplement->UnExportComplementaryFace();
      return;
    }
  }
}

void KRODraft::MergeCornerEdges() {
  // Each edge made along the extension of a widened side's neighbours'
  // edge continues that edge on its line: the two become one, once the
  // faces the sewing replaced (still bounded by the edges at the corner)
  // are gone.
  if (_cornerEdges.empty()) return;
  KROGeoFactory* factory = _resultBody->GetFactory();
  KROListPtrKROCell edges;
  for (KROEdge* edge : _cornerEdges) {
    if (!factory->IsValidObject(edge) || !_resultBody->HoldsCell(edge)) continue;
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    KROListPtrKROCell around;
    if (a) a->GetBnddCells(_resultBody, around, 1);
    for (int32_t k = 1; k <= around.Size(); ++k)
      if (edges.Locate(around[k]) == 0) edges.Append(around[k]);
  }
  _cornerEdges.clear();
  if (edges.Size() == 0) return;
  // Not reported: the edges made here were never reported, and the merged
  // ones bound two faces each (none of them is reportable).
  KROSimplifyOperator merge(factory, nullptr);
  merge.SetBody(_resultBody);
  merge.SimplifyCells(edges);
  merge.MergeStraightEdges();
  // An arc made along a neighbour on a cylinder continues that neighbour's
  // edge on the top's circle the same way; the merged edge is reported from
  // the neighbour's edge where the journal names that.
  KROSimplifyOperator arcs(factory, _journal);
  arcs.SetBody(_resultBody);
  arcs.SimplifyCells(edges);
  arcs.MergeCircularEdges();
}

void KRODraft::MergeGrownPieces() {
  if (_grownPieces.empty()) return;
  KROGeoFactory* factory = _resultBody->GetFactory();
  // Each piece with its neighbours across its edges on the same surface.
  KROListPtrKROCell faces;
  for (KROFace* piece : _grownPieces) {
    if (!factory->IsValidObject(piece) || !_resultBody->HoldsCell(piece)) continue;
    faces.Append(piece);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(piece, edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      KROListPtrKROCell around;
      edges[e]->GetBnddCells(_resultBody, around, 2);
      for (int32_t k = 1; k <= around.Size(); ++k) {
        auto* face = dynamic_cast<KROFace*>(around[k]);
        if (face && face != piece && face->GetSurface() == piece->GetSurface() && faces.Locate(face) == 0)
          faces.Append(face);
      }
    }
  }
  const std::vector<KROFace*> from = _grownFrom;
  _grownPieces.clear();
  _grownFrom.clear();
  if (faces.Size() < 2) return;
  KROSimplifyOperator join(factory, _journal);
  join.SetBody(_resultBody);
  join.SimplifyCells(faces);
  join.JoinAcrossSeams();
  if (join.Run() == 0) return;
  // The arcs of the top circle, now bounding the same two faces.
  KROListPtrKROCell left, arcs;
  join.RegisterOutputCellsInTable(left);
  for (int32_t k = 1; k <= left.Size(); ++k) {
    if (left[k]->GetDimension() != 2 || !factory->IsValidObject(left[k]) || !_resultBody->HoldsCell(left[k])) continue;
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(left[k]), edges);
    for (int32_t e = 1; e <= edges.Size(); ++e)
      if (arcs.Locate(edges[e]) == 0) arcs.Append(edges[e]);
  }
  // A ruling kept as the band's seam now bounds that face alone: made from
  // the face it lies on, where nothing reports it.
  for (int32_t k = 1; _journal && k <= left.Size(); ++k) {
    auto* face = dynamic_cast<KROFace*>(left[k]);
    if (!face || !factory->IsValidObject(face) || !_resultBody->HoldsCell(face)) continue;
    KROFace* origin = nullptr;
    for (KROFace* grown : from)
      if (grown && grown->GetSurface() == face->GetSurface()) origin = grown;
    std::map<KROCell*, int> uses;
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d)
      for (int32_t u = 1; face->GetDomain(d) && u <= face->GetDomain(d)->GetNbCellUses(); ++u)
        ++uses[face->GetDomain(d)->GetCell(u)];
    for (const auto& use : uses) {
      if (!origin || use.second != 2 || use.first->GetNbBoundedCells(_resultBody) > 1 ||
          _journal->SearchReportsAbout(use.first))
        continue;
      KROListPtrKROGeometry origins;
      origins.Append(origin);
      _journal->ReportCreation(origins, use.first);
    }
  }
  KROSimplifyOperator circle(factory, _journal);
  circle.SetBody(_resultBody);
  circle.SimplifyCells(arcs);
  circle.MergeCircularEdges();
}

void KRODraft::Relimitation() {
  bool ran = true;
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
    if (relimitation->GetNumberOfRibs() > 0) ran = relimitation->Run(_journal, false, false) != 0 && ran;
  if (!ran) ran = CloseWidenedSide();
  if (!CheckAndCleanMultipleInits(_managers, true) || !ran) RaiseDraft(38, "TopOpIntDraftRelimitation");
  _managers.clear();
  CutSkinBeyondClosedRibbons();
  DisconnectDraftSkin();
  ManageDisconnectResult();
  GatherComplements();
  CheckSkinRelimited();
}

void KRODraft::CheckSkinRelimited() {
  // The sewing changes the body in place: a skin whose free border does
  // not lie wholly on the support shell (a draft face not cut where it
  // meets the faces relimiting it) is refused before anything is sewn.
  KROListPtrKROCell faces, border;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) faces.Append(_skin->GetCell(u));
  _resultBody->SelectEdgesFromFaces(faces, border);
  if (faces.Size() == 0 || border.Size() == 0) RaiseDraft(38, "TopOpIntDraftRelimitation");
  // A draft face on a cone reaching its apex (the drafted face narrowed to
  // a point before the faces that relimit it) would be sewn through
  // itself: refused, as any face whose box holds that apex.
  const double resolution = _resultBody->GetFactory()->GetResolution(0);
  for (int32_t k = 1; k <= faces.Size(); ++k) {
    KROSurface* surface = static_cast<KROFace*>(faces[k])->GetSurface();
    if (surface && surface->IsATypeOf(KROTypeDraftSurface)) surface = static_cast<KRODraftSurface*>(surface)->GetBase(0);
    if (!surface || !surface->IsATypeOf(KROTypeCone)) continue;
    const auto* cone = static_cast<const KROCone*>(surface);
    const double half = cone->GetHalfAngle(), sine = std::sin(half);
    if (std::fabs(sine) <= KROEpsg) continue;
    const KROMathAxis axis = cone->GetAxis();
    const KROMathPoint apex = axis.GetOrigin() - axis.GetThirdDirection() * (cone->GetRadius() * std::cos(half) / sine);
    KROMathBox box;
    faces[k]->GetBoundingBox(box);
    bool inside = !box.IsEmpty();
    for (int i = 0; i < 3 && inside; ++i)
      inside = apex.GetCoord(i) >= box.GetMin(i) - resolution && apex.GetCoord(i) <= box.GetMax(i) + resolution;
    if (inside) RaiseDraft(38, "TopOpIntDraftRelimitation");
  }
  KRODomain* support = _domains[0]->GetMacroTool2()->GetSupportDomain(1);
  KROGeoFactory* factory = _resultBody->GetFactory();
  KRODomain* wire = _resultBody->CreateDomain(1, 3, 3);
  KROScopeExit drop([&] { factory->Remove(wire); });
  for (int32_t e = 1; e <= border.Size(); ++e) wire->AddCell(border[e], 1);
  KROTopologicalOperator op(factory, nullptr, _resultBody);
  // Whether the edges lie wholly on the support shell: a border the kernel
  // cannot even place on it (an edge no pcurve of the shell's surfaces
  // follows, as where drafted faces run past the point they meet at) does
  // not.
  auto onSupport = [&](KRODomain* edges) {
    try {
      return op.IsLyingOn(edges, support) == 2;
    } catch (const KROErrorThrow&) {
      return false;
    }
  };
  if (onSupport(wire)) return;
  // Else each edge lies on the shell, or on a complementary face a
  // relimitation ribbon runs on (the top disc's plane beyond it, for a
  // widened draft), which the sewing merges into the shell.
  std::vector<KROFace*> complements;
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) {
    if (relimitation->GetNumberOfRibs() == 0) continue;
    KROSewingCompl& complement = relimitation->GetCompl();
    for (int i = 1; i <= complement.GetNbEntries(); ++i)
      if (KROFace* face = complement.GetComplFace(i)) complements.push_back(face);
  }
  for (int32_t e = 1; e <= border.Size(); ++e) {
    auto* edge = static_cast<KROEdge*>(border[e]);
    KRODomain* one = _resultBody->CreateDomain(1, 3, 3);
    KROScopeExit dropOne([&] { factory->Remove(one); });
    one->AddCell(edge, 1);
    if (onSupport(one)) continue;
    KROMathPoint middle;
    bool on = GetEdgeMiddle(edge, middle);
    bool found = false;
    for (size_t k = 0; on && k < complements.size() && !found; ++k) {
      KROSurface* surface = complements[k]->GetSurface();
      KROSurParam uv;
      found = surface && surface->GetParamOfPoint(middle, uv) &&
              surface->EvalPoint(uv).DistanceTo(middle) <= resolution && op.CalculatePosition(complements[k], uv) != 1;
    }
    if (!found) RaiseDraft(38, "TopOpIntDraftRelimitation");
  }
}

int KRODraft::SewingSide(KRODomain* support, bool& invert) const {
  // The skin's faces join the shell with the orientation -(o * side), o
  // their orientation in the skin, a face's orientation in a shell being
  // -1 where its normal leaves the solid; and the sewing keeps, of a face
  // of the shell a skin border edge cuts, the pieces on the side it reads
  // from that edge (GetSideEdgeVsShell) times the face's orientation in the
  // shell times the side. The side is read where a border edge of a skin
  // face cuts a face of the shell inside: the piece kept lies behind the
  // skin face (against its outer normal, the side the face it tilts looks
  // out to); the skin is inverted when that side would turn its faces
  // inwards. Without such an edge, the side keeps the skin's faces looking
  // out.
  invert = false;
  KROTopologicalOperator op(_resultBody->GetFactory(), nullptr, _resultBody);
  const double resolution = _resultBody->GetFactory()->GetResolution(0);
  int outward = 0;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) {
    int16_t o = 0;
    auto* face = dynamic_cast<KROFace*>(_skin->GetCell(u, &o));
    KROSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface || (o != 1 && o != -1)) continue;
    // The sense of the face's normal against the outer normal of the face
    // it tilts, at the middle of its box.
    KROMathBox box;
    face->GetBoundingBox(box);
    const KROMathPoint centre(0.5 * (box.GetMin(0) + box.GetMax(0)), 0.5 * (box.GetMin(1) + box.GetMax(1)),
                              0.5 * (box.GetMin(2) + box.GetMax(2)));
    KROSurParam uv;
    KROMathDirection normal;
    if (!surface->GetParamOfPoint(centre, uv) || !face->EvalNormal(uv, normal)) continue;
    const KROMathPoint at = surface->EvalPoint(uv);
    // The face it tilts is the drafted face nearest to it (its surface
    // nearest the point): another drafted face across the body looks out
    // the other way and would read the sense reversed.
    int sense = 0;
    double nearest = -1.0;
    for (KROFace* tilted : _faces) {
      int16_t t = 0;
      KROSurParam onTilted;
      KROMathDirection outer;
      if (!support->Owns(tilted, &t) || (t != 1 && t != -1) || !tilted->GetSurface() ||
          !tilted->GetSurface()->GetParamOfPoint(at, onTilted) || !tilted->EvalNormal(onTilted, outer))
        continue;
      const double distance = tilted->GetSurface()->EvalPoint(onTilted).DistanceTo(at);
      if (nearest >= 0.0 && distance >= nearest) continue;
      const double dot = (KROMathVector(normal) * KROMathVector(outer)) * -t;
      if (std::fabs(dot) <= KROSqrtEpsg) continue;
      nearest = distance;
      sense = dot > 0.0 ? 1 : -1;
    }
    if (!sense) continue;
    if (!outward) outward = sense * o;
    // A border edge of the face cutting a face of the shell inside.
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      auto* edge = static_cast<KROEdge*>(edges[e]);
      KROCrvParam first, last;
      KROMathVector tangent;
      if (!edge->GetCurve() || !edge->GetVerticesParamsOnEdgeCurve(&first, &last)) continue;
      const KROCrvParam middle(0.5 * (first.GetParam() + last.GetParam()), edge->GetCurve());
      const KROMathPoint p = edge->GetCurve()->EvalPoint(middle);
      if (!KROTopTools::TangentToCurve(edge, middle, tangent)) continue;
      KROSurParam onSkin;
      KROMathDirection skinNormal;
      if (!surface->GetParamOfPoint(p, onSkin) || !face->EvalNormal(onSkin, skinNormal)) continue;
      for (int32_t g = 1; g <= support->GetNbCellUses(); ++g) {
        auto* cut = dynamic_cast<KROFace*>(support->GetCell(g));
        KROSurface* s = cut ? cut->GetSurface() : nullptr;
        KROSurParam onCut;
        KROMathDirection cutNormal;
        if (!s || !s->GetParamOfPoint(p, onCut) || s->EvalPoint(onCut).DistanceTo(p) > resolution ||
            op.CalculatePosition(cut, onCut) != -1 || !cut->EvalNormal(onCut, cutNormal))
          continue;
        const int read = KROTopTools::GetSideEdgeVsShell(_resultBody, _skin, edge);
        const int16_t inShell = GetSideFaceVsShell(support, cut);
        const double behind = (KROMathVector(cutNormal) ^ tangent) * (KROMathVector(skinNormal) * -sense);
        if ((read != 1 && read != -1) || (inShell != 1 && inShell != -1) || std::fabs(behind) <= KROSqrtEpsg)
          continue;
        const int side = (behind > 0.0 ? 1 : -1) * read * inShell;
        invert = side != sense * o;
        return side;
      }
    }
  }
  return outward ? outward : 1;
}

void KRODraft::Sewing() {
  // A grown ring the kernel will not build is a skin left unrelimited.
  try {
    CloseGrownRing();
  } catch (const KROErrorThrow&) {
    RaiseDraft(38, "TopOpIntDraftRelimitation");
  }
  KROListPtrKROCell skinFaces;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) skinFaces.Append(_skin->GetCell(u));
  KROTopRibMacroTool* macro = _domains[0]->GetMacroTool2();
  KRODomain* support = macro->GetSupportDomain(1);
  const bool volume = IsVolume(_resultBody, support);
  if (!_corners.empty()) {
    std::vector<KROEdge*> tracks;
    for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
      for (int i = 1; i <= relimitation->GetNumberOfRibs(); ++i) {
        KRORlmRib* rib = relimitation->GetRlmRib(i);
        for (int32_t k = rib ? rib->GetStartOfRib() : 0; k >= 1 && k <= rib->GetEndOfRib(); ++k)
          for (int32_t j = 1; j <= rib->GetNuplet(k)->GetDimension(); ++j) {
            auto* track = dynamic_cast<KROEdge*>(rib->GetNuplet(k)->GetTrack(j));
            if (track && std::find(tracks.begin(), tracks.end(), track) == tracks.end()) tracks.push_back(track);
          }
      }
    MergeSkinEdgesIntoTracks(_resultBody, _skin, tracks, _journal);
  }
  RecordTracksAlongShellEdges(_resultBody, _skin, support, _journal);
  CutComplementsAtCorners();
  bool invert = false;
  const int side = SewingSide(support, invert);
  if (invert) _skin->Invert();
  {
    KROSewing sewing(_skin, support, _resultBody, macro->GetSupportBody(1), _journal);
    for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
      if (relimitation->GetNumberOfRibs() > 0) sewing.SetComplement(relimitation->GetCompl());
    if (_type != Neutral) sewing.KeepCoveredFaces();
    sewing.SidesFromSkinLoops();
    // A face the kernel cannot cut into pieces along the skin's border, or
    // a shell the sewing empties, is one the relimitation left unbounded:
    // the flat side of the D-shaped prism widened so far that the drafted
    // plane leaves the cylinder below the top makes the cylinder grow round
    // its whole surface, a ring above the plane that nothing relimits
    // against the top. The skin was not relimited into a closed shell:
    // refused as such.
    try {
      sewing.Run(side);
    } catch (const KROErrorThrow& e) {
      const bool emptied = std::strcmp(e.Get()->GetMsgId(), "TopOpInFilletTooLargeImpact_ERR_6100") == 0;
      if (!emptied && !dynamic_cast<const KROTopObIntError*>(e.Get())) throw;
      RaiseDraft(38, "TopOpIntDraftRelimitation");
    }
  }
  if (volume && !IsVolume(_resultBody, support)) RaiseDraft(38, "TopOpIntDraftRelimitation");
  // The lump whose volume the shell bounds, when it is the only one.
  _lump = nullptr;
  int lumps = 0;
  for (int32_t d = 1; d <= _resultBody->GetNbDomains(); ++d) {
    auto* lump = dynamic_cast<KROLump*>(_resultBody->GetDomain(d));
    if (!lump) continue;
    bool bounded = false;
    for (int32_t c = 1; c <= lump->GetNbCellUses() && !bounded; ++c) {
      KROCell* cell = lump->GetCell(c);
      for (int32_t k = 1; cell && k <= cell->GetNbDomains() && !bounded; ++k) bounded = cell->GetDomain(k) == support;
    }
    if (bounded && ++lumps == 1) _lump = lump;
  }
  if (lumps != 1) _lump = nullptr;
  // The draft faces merged with their neighbours where they continue them.
  KROSimplifyOperator simplify(_resultBody->GetFactory(), _journal);
  simplify.SetBody(_resultBody, support);
  simplify.SimplifyCells(skinFaces);
  simplify.Run();
  // The emptied skin goes.
  CleanAndRemove(_resultBody, _skin, nullptr);
  _skin = nullptr;
}

void KRODraft::DisconnectDraftSkin() {
  KROListPtrKROCell fromOut;
  _domains[0]->GetRibbon()->GetEdgesFromOut(fromOut);
  if (_domains[1] && _domains[1]->GetRibbon() != _domains[0]->GetRibbon())
    _domains[1]->GetRibbon()->GetEdgesFromOut(fromOut);
  KROListPtrKROEdge edges;
  for (int32_t k = 1; k <= fromOut.Size(); ++k)
    if (auto* edge = dynamic_cast<KROEdge*>(fromOut[k])) edges.Append(edge);
  KROBlendRlm* relimitations[2] = {_relimitations[0].get(), _relimitations[1].get()};
  DisconnectionShell(_skin, _resultBody, relimitations, 2, nullptr, nullptr, &edges, _journal, 0, 0, nullptr);
}

void KRODraft::ManageDisconnectResult() {
  KROListPtrKROCell faces, grouped;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) faces.Append(_skin->GetCell(u));
  KRORawColllong counts;
  if (faces.Size() == 0 || KROTopTools::GroupCells(faces, grouped, counts) <= 1) return;
  KROTopologicalOperator op(_resultBody->GetFactory(), nullptr, _resultBody);
  int32_t at = 1;
  for (int32_t g = 1; g <= counts.Size(); ++g) {
    KROListPtrKROCell group;
    for (long k = 0; k < counts[g]; ++k) {
      if (!dynamic_cast<KROFace*>(grouped[at])) RaiseDraft(35, "TopOpIntDraftInternalError");
      group.Append(grouped[at++]);
    }
    KROListPtrKROCell border;
    _resultBody->SelectEdgesFromFaces(group, border);
    for (int32_t b = 1; b <= border.Size(); ++b) {
      KROListPtrKROCell supports;
      op.GetAllCellSupports(border[b], supports);
      if (supports.Size() > 0) continue;
      // A piece that leads nowhere: its faces go, unless a relimitation
      // cuts along its border.
      KROListPtrKROEdge edges;
      for (int32_t e = 1; e <= border.Size(); ++e) edges.Append(static_cast<KROEdge*>(border[e]));
      for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
        if (relimitation->GetNumberOfRibs() > 0 && relimitation->GetCompl().IsSharedByCuttingEdges(&edges))
          RaiseDraft(35, "TopOpIntDraftInternalError");
      for (int32_t k = 1; k <= group.Size(); ++k) {
        auto* face = static_cast<KROFace*>(group[k]);
        _skin->RemoveCell(face);
        CleanAndRemove(_resultBody, face, nullptr, nullptr, _journal, 0);
      }
      break;
    }
  }
}


void KRODraft::Run(int complete) {
  KROGeoFactory* factory = _resultBody->GetFactory();
  KROFactoryTransaction made(factory);
  int phase = Internal;
  try {
    // The classifiers of the run's positions, splits and lying-on checks
    // share their faces' outlines: no surface is moved in place meanwhile.
    const KROTopClassifierScope outlines;
    KROScopeExit undo(KROOnError, [&] {
      // Nothing of a failed run stays: the objects it made go with their
      // reports.
      ReleaseRunObjects();
      _until.reset();
      _cornerEdges.clear();
      _grownPieces.clear();
      _grownFrom.clear();
      delete _journal;
      _journal = nullptr;
      _skin = nullptr;
      _lump = nullptr;
      made.RollBack();
    });
    _ribTopOp.reset(new KRORibTopOp(_journal, _resultBody));
    _ribTopOp->SetCleanComplFacesOnly(1);
    _relimitations[0].reset(new KROBlendDrftRlm(1, true));
    _relimitations[1].reset(new KROBlendDrftRlm(-1, true));
    for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) relimitation->SetSelfIntersectMode(2);
    // A draft that stops at a parting element of its own drafts the part
    // of the shell below it, capped there.
    KRODomain* shell = nullptr;
    if (_partingMode == 1) {
      shell = _faces.empty() ? nullptr : KROTopTools::GetShell(_initialBody, _faces.front());
      if (!shell) RaiseDraft(39, "TopOpIntDraftInitialization");
      _until.reset(new KRODrftPartingUntil(_resultBody, _partingFaces, _journal));
      _until->Cut(shell, _faces, *_neutralFaces[0], _pull[0]);
    }
    CreateDrftDomains();
    phase = Initialization;
    ComputeRibbon();
    phase = Internal;
    CreateSkin();
    phase = Relimiting;
    InitializeRelimitation();
    Relimitation();
    phase = Internal;
    Sewing();
    if (_until) {
      _until->Join(shell);
      _until.reset();
    }
    // A neutral element of another body leaves the result body (the
    // ribbon's copy of its shell went into it).
    for (std::unique_ptr<KRODrftDomain>& domain : _domains)
      if (domain) domain->CleanBody();
    ReleaseRunObjects();
    // The faces the relimitation and the sewing replaced by their pieces
    // go now that the draft holds.
    RemoveReplacedFaces(_resultBody);
    MergeGrownPieces();
    MergeCornerEdges();
    if (complete) _resultBody->Completed(1, "KRODraft");
    _done = true;
    made.Commit();
  } catch (const KROErrorThrow& e) {
    if (!Redefined(e.Get())) throw;
    RaiseForPhase(phase);
  }
}

void KRODraft::Update(KROBody* newBody, KROPLXJournalList* journal, const KROCellHashTable& faces) {
  if (!_canRun) return;
  for (int d = 0; d < 2; ++d)
    if (_neutralBody[d] == _initialBody) _neutralBody[d] = newBody;
  _initialBody = newBody;
  // The last image of a face: the one face it became, or none.
  auto lastImage = [&](KROFace* face) -> KROFace* {
    KROListPtrKROGeometry lasts = journal->FindLasts(face);
    return lasts.Size() == 1 ? dynamic_cast<KROFace*>(lasts[1]) : nullptr;
  };
  for (int d = 0; d < _directions; ++d) {
    std::unique_ptr<std::vector<KROFace*>> remapped(new std::vector<KROFace*>);
    if (_neutralFaces[d])
      for (KROFace* face : *_neutralFaces[d]) {
        KROFace* image = lastImage(face);
        if (!image) {
          _canRun = false;
          continue;
        }
        remapped->push_back(image);
      }
    _neutralFaces[d] = std::move(remapped);
  }
  std::vector<KROFace*> kept;
  for (KROFace* face : _faces) {
    if (!_canRun) break;
    if (faces.Locate(face)) {
      kept.push_back(face);
      continue;
    }
    KROListPtrKROGeometry lasts = journal->FindLasts(face);
    if (lasts.Size() == 1) {
      auto* image = dynamic_cast<KROFace*>(lasts[1]);
      if (!image || !faces.Locate(image)) {
        _canRun = false;
        continue;
      }
      // A face an earlier draft made (a neutral draft reports its faces
      // with the information 1, a reflect draft creates them) is drafted.
      const KROPLXJournalInfo* info = InfoThroughHistory(journal, image);
      if (_type == Neutral ? (info && info->GetNumber() == 1) : CreatedSince(journal, face, image)) {
        _canRun = false;
        continue;
      }
      kept.push_back(image);
    } else if (lasts.Size() == 0) {
      _canRun = false;
    } else {
      // Split: a reflect draft's face an earlier draft made faces from (a
      // reflect draft splits the zone it drafts at its reflect line and
      // creates the draft faces from it, all without information) was
      // drafted; else drafted when the pieces say so, else dropped.
      if (_type != Neutral) {
        bool drafted = false;
        for (int32_t k = 1; k <= lasts.Size() && !drafted; ++k) drafted = CreatedSince(journal, face, lasts[k]);
        if (drafted) {
          _canRun = false;
          continue;
        }
      }
      const KROPLXJournalInfo* info = nullptr;
      for (int32_t k = 1; k <= lasts.Size() && !info; ++k) info = InfoThroughHistory(journal, lasts[k]);
      if (!info) RaiseInternal();
      if (info->GetNumber() == 1) _canRun = false;
    }
  }
  _faces = kept;
}
