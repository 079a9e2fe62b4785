// The geometric solution of a neutral-line draft step.
#include "KRONtrlDrftRibGeoNuplet.h"

#include "KROCurve.h"
#include "KRODraftSurfaceComputer.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROPCurve.h"
#include "KROTopOpErrors.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The computer's deleter: Remove, once, by the last share.
struct RemoveComputer {
  void operator()(KRODraftSurfaceComputer* c) const {
    if (c) c->Remove();
  }
};

}  // namespace

KRONtrlDrftRibGeoNuplet::KRONtrlDrftRibGeoNuplet(bool leftInverted, bool rightInverted)
    : _leftInverted(leftInverted), _rightInverted(rightInverted) {}

KRONtrlDrftRibGeoNuplet::KRONtrlDrftRibGeoNuplet(const KROIntRibGeoNuplet* from, bool leftInverted,
                                                 bool rightInverted)
    : KROIntRibGeoNuplet(from), _leftInverted(leftInverted), _rightInverted(rightInverted) {
  if (!from) return;
  // The edge curve on its first curve when that is an edge curve of its
  // own (the intersection's, holding both pcurves), else as copied: a
  // single pcurve would lose the other.
  if (KROEdgeCurve* curve = from->GetEdgeCurve()) {
    KROCurve* first = curve->GetNbCurves() > 0 ? curve->GetCurve(1) : nullptr;
    SetEdgeCurve(dynamic_cast<KROEdgeCurve*>(first) ? first : static_cast<KROCurve*>(curve));
  }
  const auto* draft = dynamic_cast<const KRONtrlDrftRibGeoNuplet*>(from);
  if (!draft) return;
  _side = draft->_side;
  _selected = _side == 0 ? _leftPCurve : _side == 1 ? _rightPCurve : nullptr;
  _pull = draft->_pull;
  _angle = draft->_angle;
  _heights[0] = draft->_heights[0];
  _heights[1] = draft->_heights[1];
  _dsc = draft->_dsc;
  _diags[0] = draft->_diags[0];
  _diags[1] = draft->_diags[1];
  if (GetEdgeCurve() && GetPCurve()) GetEdgeCurveOrient();
}

KRONtrlDrftRibGeoNuplet::~KRONtrlDrftRibGeoNuplet() = default;

void KRONtrlDrftRibGeoNuplet::SetEdgeCurve(KROCurve* curve) {
  KROGeoFactory* factory = GetGeoFactory() ? GetGeoFactory() : (curve ? curve->GetFactory() : nullptr);
  if (!curve || !factory) RaiseBadTopology();
  KROEdgeCurve* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve);
  if (!edgeCurve) {
    edgeCurve = factory->CreateEdgeCurve(curve, 1);
    if (!edgeCurve || edgeCurve->GetOrientation(curve) != 1) RaiseBadTopology();
  }
  KROIntRibGeoNuplet::SetEdgeCurve(edgeCurve);
  _leftPCurve = GetLeftSurface() ? edgeCurve->GetPCurveOn(GetLeftSurface()) : nullptr;
  _rightPCurve = GetRightSurface() ? edgeCurve->GetPCurveOn(GetRightSurface()) : nullptr;
  _leftOrient = 0;
  _selectedOrient = 0;
}

KROCurve* KRONtrlDrftRibGeoNuplet::PCurveOn(int side) const {
  if (KROCurve* own = side == 0 ? _leftPCurve : _rightPCurve) return own;
  // An edge curve set by the framework (along an edge the two faces
  // share) holds its pcurves on the faces' surfaces.
  KROEdgeCurve* curve = GetEdgeCurve();
  KROSurface* surface = side == 0 ? GetLeftSurface() : GetRightSurface();
  return curve && surface ? curve->GetPCurveOn(surface) : nullptr;
}

KROCurve* KRONtrlDrftRibGeoNuplet::GetPCurve() const { return _selected ? _selected : PCurveOn(0); }

void KRONtrlDrftRibGeoNuplet::SetSupportForDraftSurf(int side) {
  if (side != 0 && side != 1) RaiseBadTopology();
  _side = side;
  _selected = PCurveOn(side);
  _selectedOrient = 0;
}

void KRONtrlDrftRibGeoNuplet::SetDSC(KRODraftSurfaceComputer* computer) {
  if (computer == _dsc.get()) return;
  _dsc = computer ? std::shared_ptr<KRODraftSurfaceComputer>(computer, RemoveComputer()) : nullptr;
}

void KRONtrlDrftRibGeoNuplet::RemoveDSC() {
  if (!_dsc) RaiseBadTopology();
  _dsc.reset();
}

int KRONtrlDrftRibGeoNuplet::SetDSCDiags() {
  if (!_dsc) RaiseBadTopology();
  const int low = _dsc->GetDiagnostic(0), high = _dsc->GetDiagnostic(1);
  if (low == -1 || high == -1) RaiseBadTopology();
  _diags[0] = low;
  _diags[1] = high;
  return high;
}

int KRONtrlDrftRibGeoNuplet::GetDSCDiag(int side) const {
  if (side != 0 && side != 1) RaiseBadTopology();
  return _diags[side];
}

KROCrvParam KRONtrlDrftRibGeoNuplet::GetParameterOnPCurve(const KROCrvParam& param) const {
  KROEdgeCurve* curve = GetEdgeCurve();
  KROCurve* on = GetPCurve();
  if (!curve || !on) RaiseBadTopology();
  return curve->GetParamOnCurve(param, on);
}

int KRONtrlDrftRibGeoNuplet::GetEdgeCurveOrient() {
  int& cache = _selected ? _selectedOrient : _leftOrient;
  if (cache == 1 || cache == -1) return cache;
  KROEdgeCurve* curve = GetEdgeCurve();
  KROCurve* on = GetPCurve();
  const int o = curve && on ? curve->GetOrientation(on) : 0;
  if (o == 0) RaiseBadTopology();
  cache = o > 0 ? 1 : -1;
  return cache;
}

double KRONtrlDrftRibGeoNuplet::ComputeFirstDerivNormOfPCurve(const KROCrvParam& param, KROMathVector* d1) const {
  KROCurve* on = GetPCurve();
  if (!on) RaiseBadTopology();
  KROMathVector d;
  on->Evaluate(param.GetParam(), nullptr, &d);
  if (d1) *d1 = d;
  return d.Norm();
}

void KRONtrlDrftRibGeoNuplet::InvertSurfaceOrientations(int which) {
  if ((which & 1) && !_leftInverted) {
    SetLeftSurfaceOrientation(-GetLeftSurfaceOrientation());
    _leftInverted = true;
  }
  if ((which & 2) && !_rightInverted) {
    SetRightSurfaceOrientation(-GetRightSurfaceOrientation());
    _rightInverted = true;
  }
}
