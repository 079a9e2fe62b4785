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
#include "KROEdgeCurve.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KROTopOpErrors.h"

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

void KRONtrlDrftRibNuplet::DuplicateOutputs(KROTopRibNuplet* other) {
  KRORlmInNuplet::DuplicateOutputs(other);
  KRONtrlDrftConeData cone;
  if (ConeDataOf(other, cone)) _cone = cone;
}

KROIntRibGeoNuplet* KRONtrlDrftRibNuplet::CreateGeoNuplet(const KROIntRibGeoNuplet* other) {
  return new KRONtrlDrftRibGeoNuplet(other, true, true);
}

KROIntRibGeoNuplet* KRONtrlDrftRibNuplet::CreateGeoNuplet() { return new KRONtrlDrftRibGeoNuplet(true, true); }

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
