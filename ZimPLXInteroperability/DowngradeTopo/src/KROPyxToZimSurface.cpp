// Surfaces and isolated pcurves written into an older model.
#include "KROPyxToZimSurface.h"

#include <cmath>

#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODowngradeErrors.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROPyxToZimBind.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathConstants.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPyxToZimGeom.h"
#include "KROPyxToZimPCurve.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

namespace {

// Descriptor removed from an older plane made for a surface.
constexpr int32_t kPlaneDescriptor = 4;

[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

// Puts the surface's limits back when the translation ends.
struct LimitsRestorer {
  KROSurface* surface = nullptr;
  KROSurLimits saved;
  ~LimitsRestorer() {
    if (surface) surface->SetLimits(saved);
  }
};

}  // namespace

PyxToZimSurface::PyxToZimSurface(KROGeoFactory* factory, KROSurface* surface, KROGeoFactory* zimFactory, int key,
                                 KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, surface, zimFactory, key, 0, list) {
  surface->GetLimits(_limits);
}

PyxToZimSurface::~PyxToZimSurface() {
  // An older surface made for no face goes, unless an element made on it
  // keeps it (the store refuses to erase it then).
  if (!_face && !_numbers.empty()) {
    if (NOVRAModel* m = NOVRAModel::FromNumber(GetNOVRAMnum(_zimFactory))) {
      int32_t ignored = 0;
      gieras(m, _numbers.front(), ignored);
    }
  }
  if (_fitted && static_cast<KROGeometry*>(_fitted) != _object && _factory) _factory->Remove(_fitted);
}

namespace {

// The whole periods that carry [low, high] into [min, max] (within the
// rounding of the period), the lowest placement when several do; 0 where
// it lies there already, where none does or where the direction is not
// periodic.
double WholePeriods(double low, double high, double min, double max, double period) {
  if (!(period > 0) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(low) || !std::isfinite(high))
    return 0;
  const double slack = KROEpsg * std::fmax(1.0, period);
  if (low >= min - slack && high <= max + slack) return 0;
  const double k = std::ceil((min - slack - low) / period);
  if (high + k * period > max + slack) return 0;
  return k * period;
}

// A pcurve's box between first and second (both given), else over its
// limits widened to those given.
KROSurLimits BoxOf(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second, bool between) {
  KROCrvLimits own;
  pcurve->GetLimits(own);
  double a = own.GetLowValue(), b = own.GetHighValue();
  if (between && first && second) {
    a = std::fmin(first->GetParam(), second->GetParam());
    b = std::fmax(first->GetParam(), second->GetParam());
  } else {
    for (const KROCrvParam* p : {first, second}) {
      if (!p) continue;
      a = std::fmin(a, p->GetParam());
      b = std::fmax(b, p->GetParam());
    }
  }
  KROSurLimits box;
  const KROCrvLimits range{KROCrvParam(a, pcurve), KROCrvParam(b, pcurve)};
  pcurve->GetParamBox(box, &range);
  return box;
}

}  // namespace

void PyxToZimSurface::GetPeriodShift(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                                     double& du, double& dv) const {
  du = dv = 0;
  const auto* surface = static_cast<const KROSurface*>(_object);
  if (!surface->IsUPeriodic() && !surface->IsVPeriodic()) return;
  const KROSurLimits box = BoxOf(pcurve, first, second, true);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  if (surface->IsUPeriodic())
    du = WholePeriods(box.GetLow().GetU(), box.GetHigh().GetU(), max.GetLow().GetU(), max.GetHigh().GetU(),
                      surface->GetUPeriod());
  if (surface->IsVPeriodic())
    dv = WholePeriods(box.GetLow().GetV(), box.GetHigh().GetV(), max.GetLow().GetV(), max.GetHigh().GetV(),
                      surface->GetVPeriod());
}

void PyxToZimSurface::AddPCurveRange(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second) {
  // The pcurve's whole limits (widened to the parameters given) are
  // registered, carried by the periods of the part between them.
  const KROSurLimits box = BoxOf(pcurve, first, second, false);
  double du = 0, dv = 0;
  GetPeriodShift(pcurve, first, second, du, dv);
  KROSurLimits max;
  static_cast<KROSurface*>(_object)->GetMaxLimits(max);
  const double u0 = std::fmax(box.GetLow().GetU() + du, max.GetLow().GetU());
  const double v0 = std::fmax(box.GetLow().GetV() + dv, max.GetLow().GetV());
  const double u1 = std::fmin(box.GetHigh().GetU() + du, max.GetHigh().GetU());
  const double v1 = std::fmin(box.GetHigh().GetV() + dv, max.GetHigh().GetV());
  if (u0 > u1 || v0 > v1) return;  // nothing of it on the surface
  _limits.Widen(KROSurLimits(u0, u1, v0, v1, static_cast<KROSurface*>(_object)));
}

void PyxToZimSurface::GetParamTransformations(KROMathTransformation1D*& u, KROMathTransformation1D*& v) const {
  u = _transformations ? const_cast<KROMathTransformation1D*>(&_u) : nullptr;
  v = _transformations ? const_cast<KROMathTransformation1D*>(&_v) : nullptr;
}

void PyxToZimSurface::GetParamTransformations(KROPCurve* pcurve, const KROCrvParam* first,
                                              const KROCrvParam* second, KROMathTransformation1D& u,
                                              KROMathTransformation1D& v, KROMathTransformation1D*& pu,
                                              KROMathTransformation1D*& pv) const {
  GetParamTransformations(pu, pv);
  double du = 0, dv = 0;
  GetPeriodShift(pcurve, first, second, du, dv);
  if (du == 0 && dv == 0) return;
  // u' = a (u + du) + b.
  const double au = pu ? pu->GetMatrix1D() : 1.0, bu = pu ? pu->GetVector1D() : 0.0;
  const double av = pv ? pv->GetMatrix1D() : 1.0, bv = pv ? pv->GetVector1D() : 0.0;
  u = KROMathTransformation1D(au, au * du + bu);
  v = KROMathTransformation1D(av, av * dv + bv);
  pu = &u;
  pv = &v;
}

void PyxToZimSurface::Convert() {
  if (_results.Size() > 0) return;
  int model = ModelNumber();
  auto* surface = static_cast<KROSurface*>(_object);
  auto* offset = dynamic_cast<KROOffsetSurface*>(surface);
  const bool planeLike = offset && dynamic_cast<KROPlane*>(offset->GetBaseSurface());
  const bool plane = planeLike || dynamic_cast<KROPlane*>(surface);
  int element = 0;
  LimitsRestorer restorer;
  if (plane) {
    surface->GetParamTransformations(_u, _v);
    _transformations = true;
    element = TranslatePyxPlane(surface, model);
  } else {
    // Widened for the translation to hold the pcurves on it; the newer
    // surface keeps its own limits.
    KROSurLimits current;
    surface->GetLimits(current);
    if (!current.IsContaining(_limits, KROEpsg)) {
      restorer.saved = current;
      restorer.surface = surface;
      surface->SetLimits(_limits);
    }
    if (dynamic_cast<KROSphere*>(surface))
      element = TranslatePyxSphere(_factory, surface, model, _fitted);
    else if (dynamic_cast<KROCylinder*>(surface))
      element = TranslatePyxCylinder(_factory, surface, model, _fitted);
    else if (dynamic_cast<KROCone*>(surface))
      element = TranslatePyxCone(_factory, surface, model, _fitted);
    else
      element = TranslatePyxGenericSurface(_factory, surface, model, _fitted);
  }
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  m->EntityFromJele(element)->MakeCurrent();
  int32_t type = 0, subtype = 0, error = 0;
  lectyp(element, type, subtype);
  if (type == KROLegacyPlane) {
    const int32_t code = supdes(element, kPlaneDescriptor, 0, error);
    if (code != 0 && code != KROLegacyErrNoBlock) {
      auto* e = new PyxToZimGeometryCreationError(PyxToZimMiscError);
      e->SetErrorNumbers(0, code);
      e->Throw(__FILE__, __LINE__);
    }
  }
  AddResult(element, PyxToZimBind(element, "KROSurface", model));
}

PyxToZimIsolatedPCurve::PyxToZimIsolatedPCurve(KROGeoFactory* factory, KROPCurve* pcurve, KROGeoFactory* zimFactory,
                                               int key, KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, pcurve, zimFactory, key, 0, list) {}

void PyxToZimIsolatedPCurve::CollectSubObjects() {
  auto* pcurve = static_cast<KROPCurve*>(_object);
  KROSurface* support = pcurve->GetSurface();
  _subObjects.Append(support);
  if (!FindAssociation(_key, _list, support)) CreateAssociation(_factory, _zimFactory, _key, support, _list, 0);
  auto* converter = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, support));
  if (!converter) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  converter->AddPCurveRange(pcurve, nullptr, nullptr);
}

void PyxToZimIsolatedPCurve::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  auto* surface = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, _subObjects[1]));
  if (!surface || surface->GetZimNumbers().size() != 1) RaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  KROMathTransformation1D su, sv;
  KROMathTransformation1D* u = nullptr;
  KROMathTransformation1D* v = nullptr;
  surface->GetParamTransformations(static_cast<KROPCurve*>(_object), nullptr, nullptr, su, sv, u, v);
  PyxToZimPCurveConvert convert(_factory, model, static_cast<KROPCurve*>(_object), 1, surface->GetZimNumbers().front(),
                                surface->GetFittedSurface(), u, v);
  bool tooSmall = false;
  KRO_TRY { convert.EdgeConvert(); }
  KRO_CATCH(PyxToZimGeometryInternalError, e) {
    if (e->GetId() != static_cast<int>(PyxToZimElementTooSmall)) KRO_RETHROW;
    tooSmall = true;
  }
  KRO_ENDTRY
  if (tooSmall) {
    AddResult(0, nullptr);
    return;
  }
  _edge = convert.GetZimEdge();
  _curve = convert.GetZimCurve();
  AddResult(_curve, PyxToZimBind(_curve, "KROCurve", model));
}
