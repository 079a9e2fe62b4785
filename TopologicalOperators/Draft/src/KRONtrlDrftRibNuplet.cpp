// The entry and exit nuplets of a neutral-line draft ribbon.
#include "KRONtrlDrftRibNuplet.h"

#include "KROCurve.h"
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
