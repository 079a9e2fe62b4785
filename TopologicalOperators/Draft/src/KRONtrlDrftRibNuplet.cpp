// The entry and exit nuplets of a neutral-line draft ribbon.
#include "KRONtrlDrftRibNuplet.h"

#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint2D.h"
#include "KRONtrlDrftRib.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROTopRibUtilities.h"
#include "KROTopSharpness.h"
#include "KROTopologicalOperator.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtandLimits.h"
#include "KROFilletSurface.h"
#include "KROIntersectionSurSur.h"
#include "KRORlmRib.h"
#include "KROSurLimits.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KROTopOpErrors.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROSurParam.h"
#include "KROCrvParam.h"

KRO_DEFINE_CLASS_POOL(KRONtrlDrftRibNuplet, 50)
KRO_DEFINE_CLASS_POOL(KRONtrlDrftOutNuplet, 50)

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The cone data of a neutral-line draft nuplet; false for another nuplet.
bool ConeDataOf(KROTopRibNuplet* nuplet, KRONtrlDrftConeData& cone) {
  if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(nuplet)) {
    cone = in->GetConeData();
    return true;
  }
  if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(nuplet)) {
    cone = out->GetConeData();
    return true;
  }
  return false;
}

}  // namespace

KRONtrlDrftRibNuplet::KRONtrlDrftRibNuplet() { SetUseCommonEdges(true); }

KRONtrlDrftRibNuplet::~KRONtrlDrftRibNuplet() {
  try {
    for (int32_t i = 1; i <= 2; ++i)
      if (GetType(i) == TypeNone) AddTrack(nullptr, i);
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

void KRONtrlDrftRibNuplet::SetIntersectionLimits(KROIntersectionSurSur* op, KROSurface* surface1,
                                                 KROSurface* surface2) {
  if (!op || !surface1 || !surface2) RaiseBadTopology();
  KROSurface* surfaces[2] = {surface1, surface2};
  KROSurLimits widened[2];
  for (int k = 0; k < 2; ++k) {
    auto* face = dynamic_cast<KROFace*>(GetSupp(k + 1) ? GetSupp(k + 1)->GetSuppCell() : nullptr);
    if (!face) RaiseBadTopology();
    KROSurLimits box, own;
    face->Get2DBoundingBox(box);
    surfaces[k]->GetLimits(own);
    KROExtandSurLimits(box, own, GetExtrapolRatio(), widened[k]);
  }
  if (dynamic_cast<KROFilletSurface*>(surface1) || dynamic_cast<KROFilletSurface*>(surface2)) return;
  op->HoldDomain(widened[0], widened[1]);
  op->ReachBoundaryOf(surface1);
  op->ReachBoundaryOf(surface2);
}

void KRONtrlDrftRibNuplet::DuplicateOutputs(KROTopRibNuplet* other) {
  KRORlmInNuplet::DuplicateOutputs(other);
  KRONtrlDrftConeData cone;
  if (ConeDataOf(other, cone)) _cone = cone;
}

KROIntRibGeoNuplet* KRONtrlDrftRibNuplet::CreateGeoNuplet(const KROIntRibGeoNuplet* other) {
  return new KRONtrlDrftRibGeoNuplet(other, true, true);
}

KROIntRibGeoNuplet* KRONtrlDrftRibNuplet::CreateGeoNuplet() { return new KRONtrlDrftRibGeoNuplet(true, true); }

void KRONtrlDrftRibNuplet::SetNeutralSupportCell(KROCell* cell) {
  const KROTopRibSupport support(cell, 1, 1, 8);
  SetSupport(2, &support);
}

void KRONtrlDrftRibNuplet::SetInitialSupportCell(KROCell* cell) {
  const KROTopRibSupport support(cell, 1, 1, 8);
  SetSupport(1, &support);
}

int KRONtrlDrftRibNuplet::GetNeutralIndex() const {
  auto* tool = HasTool() ? dynamic_cast<KRONtrlDrftRibTool*>(GetTool()) : nullptr;
  return tool ? tool->GetNeutralIndex() : 0;
}

int KRONtrlDrftRibNuplet::GetInitialIndex() const {
  auto* tool = HasTool() ? dynamic_cast<KRONtrlDrftRibTool*>(GetTool()) : nullptr;
  return tool ? tool->GetInitialIndex() : 0;
}

bool KRONtrlDrftRibNuplet::GetTrackCurveForEdgeOnEdge(KROCurve* supportCurve, KROCurve* track, int orientation,
                                                      KROCurve*& out, int& outOrientation) {
  if (!supportCurve || !track) RaiseBadTopology();
  if (track != supportCurve) {
    auto* held = dynamic_cast<KROEdgeCurve*>(supportCurve);
    if (!held || held->GetOrientation(track) == 0) RaiseBadTopology();
  }
  out = supportCurve;
  outOrientation = orientation;
  return true;
}

void KRONtrlDrftRibNuplet::InvertEdgeType() {
  if (_edgeType == 0)
    _edgeType = 1;
  else if (_edgeType == 1)
    _edgeType = 0;
}

namespace {

// Whether the middle of the edge (halfway between its vertices on its
// curve) lies strictly inside the face.
bool TrackMiddleInside(KROEdge* track, KROFace* face) {
  KROSurface* surface = face->GetSurface();
  KROEdgeCurve* curve = track->GetCurve();
  KROVertex *a = nullptr, *b = nullptr;
  track->GetVertices(&a, &b);
  if (!surface || !curve || !a || !b || !a->GetPoint() || !b->GetPoint()) return false;
  KROCrvParam p, q;
  if (!curve->GetParamOfPoint(a->GetPoint()->GetMathPoint(), p) || !curve->GetParamOfPoint(b->GetPoint()->GetMathPoint(), q))
    return false;
  KROMathPoint middle;
  curve->EvaluateCurve(curve->GetReferenceCurve(), KROCrvParam(p, q, 0.5), &middle);
  KROSurParam uv;
  if (!surface->GetParamOfPoint(middle, uv)) return false;
  KROTopologicalOperator op(face->GetFactory(), nullptr, nullptr);
  return op.CalculatePosition(face, uv) == -1;
}

}  // namespace

int KRONtrlDrftRibNuplet::GetEdgeType() {
  if (_edgeType != 3) return _edgeType;
  auto* tool = dynamic_cast<KRONtrlDrftRibTool*>(GetTool());
  KRONtrlDrftRibMacroTool* macro = tool ? tool->GetDraftMacroTool() : nullptr;
  if (!macro) RaiseBadTopology();
  const int i = tool->GetInitialIndex(), n = tool->GetNeutralIndex();
  const int type = GetType(i);
  if (type != GetType(n)) RaiseBadTopology();
  auto* track = dynamic_cast<KROEdge*>(GetTrack(i));
  KROFace* face = dynamic_cast<KROFace*>(GetSupp(i) ? GetSupp(i)->GetSuppCell() : nullptr);
  if (!track || !face) RaiseBadTopology();
  // The cell the track runs on.
  KROCell* on = GetCommonEdge();
  if (!on && (GetSupp(i)->GetSolType() & 2)) on = face;
  // (A track that is itself an edge of the face runs on that edge.)
  if (!on && track->IsOnBorder(face)) on = track;
  if (!on) {
    KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
    on = op.GetCellSupport(track, face);
  }
  // A track made on the curve of an edge of the face runs on that edge.
  if (!on) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    KROEdgeCurve* curve = track->GetCurve();
    for (int k = 1; k <= edges.Size() && !on && curve; ++k) {
      KROEdgeCurve* other = static_cast<KROEdge*>(edges[k])->GetCurve();
      if (other && (other == curve || other->GetOrientation(curve) != 0 || curve->GetOrientation(other) != 0))
        on = edges[k];
    }
  }
  // A track without records that runs inside the face (its middle strictly
  // inside it: a neutral element crossing the face) is carried by the face.
  if (!on && TrackMiddleInside(track, face)) on = face;
  if (type == 1 && on == face) return _edgeType = 2;
  KROEdge* edge = nullptr;
  if (type == 1 && on && on->GetDimension() == 1)
    edge = static_cast<KROEdge*>(on);
  else if (type == 0)
    edge = track;
  if (!edge) RaiseBadTopology();
  // The shell of the face to draft (the support domain or its copy).
  KRODomain* shell = macro->GetSupportDomain(i);
  if (shell && !shell->Owns(face)) shell = macro->GetSupportImage(shell);
  if (!shell || !shell->Owns(face)) RaiseBadTopology();
  // The neighbour across the edge.
  KROCell* neutralCell = GetSupp(n) ? GetSupp(n)->GetSuppCell() : nullptr;
  KROFace* neighbour = nullptr;
  bool searched = false;
  if (neutralCell && shell->Owns(neutralCell)) {
    if (neutralCell->GetDimension() != 2) RaiseBadTopology();
    if (edge->IsOnBorder(neutralCell)) neighbour = static_cast<KROFace*>(neutralCell);
  }
  if (!neighbour) {
    searched = true;
    KROListPtrKROCell faces;
    edge->GetBnddFaces(GetCreationBody(), faces);
    for (int k = 1; k <= faces.Size() && !neighbour; ++k)
      if (faces[k] != face && shell->Owns(faces[k])) neighbour = static_cast<KROFace*>(faces[k]);
    if (!neighbour) RaiseBadTopology();
  }
  // Its orientation: the neutral support's, negated where the neighbour's
  // orientation in the shell disagrees.
  int16_t sense = 0;
  const int16_t reference = GetSupp(n)->GetOrientation() == -1 ? -1 : 1;
  const int orientation =
      reference * GetGoodOrientation(neighbour, GetCreationBody(), shell, reference, sense);
  KROCrvParam start;
  KROPCurve* pcurve = edge->GetGeometryOnFace(neighbour, 0, nullptr, &start, nullptr);
  KROSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  KROMathPoint2D uv;
  KROMathDirection normal;
  if (pcurve) pcurve->EvaluateUV(start.GetParam(), &uv);
  if (!surface || !surface->EvaluateNormal(uv.GetX(), uv.GetY(), normal)) RaiseBadTopology();
  // A face's sense in its shell is -1 where its normal leaves the matter:
  // the oriented normal points into the solid, and the neighbour's outer
  // side is against it. The draft face lies where the face to draft lies:
  // across a convex edge behind the neighbour's outer side, across a
  // concave one beyond it; the concave side (type 0) is the side the pull
  // points to from the neutral line, the convex side (type 1) the other.
  const double s = -((normal * static_cast<double>(orientation)) * tool->GetDirection().Normalized());
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(edge, face, neighbour, sharpness, nullptr, shell);
  const int k = sharpness.convexity;
  if (std::fabs(s) < KROEpsg || (k != 1 && k != -1)) {
    if (!searched) RaiseBadTopology();
    return _edgeType = 2;
  }
  const int result = ((k == 1 && s < 0) || (k == -1 && s > 0)) ? 0 : 1;
  // The neighbour plays the neutral role: the neutral face itself always,
  // a searched one when the step lies on its supports along that edge.
  if (!searched || ((GetSupp(i)->GetSolType() & 4) && on == edge)) {
    const auto& known = macro->GetEquivNeutralFaces();
    if (std::find(known.begin(), known.end(), neighbour) == known.end()) macro->AddEquivNeutralFace(neighbour);
  }
  return _edgeType = result;
}

void KRONtrlDrftRibNuplet::GetFaceInclinations(int samples, double& min, double& max) {
  if (samples < 2) RaiseBadTopology();
  auto* tool = dynamic_cast<KRONtrlDrftRibTool*>(GetTool());
  KRONtrlDrftRibMacroTool* macro = tool ? tool->GetDraftMacroTool() : nullptr;
  if (!macro) RaiseBadTopology();
  const int i = tool->GetInitialIndex();
  KROFace* face = dynamic_cast<KROFace*>(GetSupp(i) ? GetSupp(i)->GetSuppCell() : nullptr);
  // The support domain, or its copy in the creation body.
  int16_t orientation = 0;
  bool owned = false;
  if (KRODomain* shell = macro->GetSupportDomain(i); face && shell) {
    owned = shell->Owns(face, &orientation) != 0;
    if (!owned) owned = macro->GetSupportImage(shell)->Owns(face, &orientation) != 0;
  }
  if (!owned || (orientation != 1 && orientation != -1)) RaiseBadTopology();
  // The track's pcurve on the face: its use there, else the pcurve its edge
  // curve holds on the face's surface between the track's vertices.
  auto* track = dynamic_cast<KROEdge*>(GetTrack(i));
  if (!track) RaiseBadTopology();
  KROCrvParam start, end;
  KROPCurve* pcurve = track->IsOnBorder(face) ? track->GetGeometryOnFace(face, 0, nullptr, &start, &end) : nullptr;
  if (!pcurve) {
    KROEdgeCurve* curve = track->GetCurve();
    pcurve = curve ? curve->GetPCurveOn(face->GetSurface()) : nullptr;
    KROCrvParam a, b;
    if (!pcurve || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) RaiseBadTopology();
    start = curve->GetParamOnCurve(a, pcurve);
    end = curve->GetParamOnCurve(b, pcurve);
  }
  KROSurface* surface = pcurve->GetSurface();
  const KROMathVector pull = tool->GetDirection().Normalized();
  const double t0 = start.GetParam(), t1 = end.GetParam();
  double low = 90.0, high = -90.0;
  for (int j = 1; j <= samples; ++j) {
    const double t = (t0 * (samples - j) + t1 * (j - 1)) / (samples - 1);
    KROMathPoint2D uv;
    pcurve->EvaluateUV(t, &uv);
    KROMathDirection normal;
    if (!surface || !surface->EvaluateNormal(uv.GetX(), uv.GetY(), normal)) RaiseBadTopology();
    const KROMathVector inward = normal * (-static_cast<double>(orientation));
    const double cosine = std::max(-1.0, std::min(1.0, inward * pull));
    const double inclination = 90.0 - std::acos(cosine) * KRORadianToDegree;
    low = std::min(low, inclination);
    high = std::max(high, inclination);
  }
  min = low;
  max = high;
}

void KRONtrlDrftRibNuplet::TakeOverFromCompletion(KROTopRibNuplet* source, int edgeType, int surfacesToInvert) {
  DuplicateOutputs(source);
  _edgeType = edgeType;
  if (surfacesToInvert > 0)
    if (auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(GetGeoNuplet()))
      geo->InvertSurfaceOrientations(surfacesToInvert);
}

KRONtrlDrftOutNuplet::KRONtrlDrftOutNuplet() { SetUseCommonEdges(true); }

void KRONtrlDrftOutNuplet::DuplicateOutputs(KROTopRibNuplet* other) {
  KRORlmOutNuplet::DuplicateOutputs(other);
  KRONtrlDrftConeData cone;
  if (ConeDataOf(other, cone)) _cone = cone;
}

KROIntRibGeoNuplet* KRONtrlDrftOutNuplet::CreateGeoNuplet() { return new KRONtrlDrftRibGeoNuplet(false, false); }

KROTopRibSupport* KRONtrlDrftOutNuplet::GetNextRelimSupport(int end, int flags, int& index) {
  index = 0;
  if (!QueryEdgeExtrapolationDone(end)) return nullptr;
  int direction = 0;
  int16_t orientation = 0;
  GetExtrapolationEdgeRibbon(end, direction, orientation);
  auto* last = dynamic_cast<KRORlmNuplet*>(GetLastExtrapolationEdgeNuplet(end));
  if (!last) return nullptr;
  int16_t sharpness[2] = {0, 0};
  last->EvalSharpness(direction, sharpness);
  if (sharpness[0] != 2) return nullptr;
  return KRORlmOutNuplet::GetNextRelimSupport(end, flags, index);
}
