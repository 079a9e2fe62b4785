// The sweep's geometric definition and per-cell objects over the platform's
// extrusion definitions and extruders.
#include "KROSweepGeo2.h"

#include <optional>

#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROSweepTrace.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"

namespace {

// Traces the class name when tracing is on, then throws the catalogued input error. Being
// noreturn, it lets GetDeriv end on a call to it without a return value.
[[noreturn]] void WrongType(const char* cls) {
  if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "Functional Error in " << cls << ":: Wrong type\n";
  (new KROTopOpInError(2, "TopOpInInvalidProfileBody", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

const char* const kDef = "KROSweepGeo2Def";
const char* const kGeo = "KROSweepGeo2";

}  // namespace

// Builds and owns the one object the flavour calls for: an extrude definition when it is non-zero,
// an extruder when it is zero. A prism with flavour 0, for instance, gets a KROExtruderByLine
// placed at the origin.
KROSweepGeo2Def::KROSweepGeo2Def(KROSweepType type, const KROMathAxis& axis, unsigned char flavour,
                                 KROGeoFactory* factory)
    : _flavour(flavour), _owned(true) {
  // The swept geometry goes to the factory of the cells it is set on.
  KROGeoFactory* scratch = factory;
  // Tested before anything is allocated, so a null factory or a type other than prism or
  // revolution throws with nothing to release.
  if (!scratch || (type != KROSweepPrism && type != KROSweepRevolution)) WrongType(kDef);
  if (type == KROSweepPrism) {
    if (flavour)
      _def = new KROExtrudeDefLinear(scratch);
    else
      _extruder = new KROExtruderByLine(scratch, KROMathPoint(0.0, 0.0, 0.0));
  } else if (flavour) {
    _def = new KROExtrudeDefCircular(scratch, axis);
  } else {
    _extruder = new KROExtruderByCircle(scratch, axis);
  }
}

// Wraps objects the caller keeps: _owned is false, so the destructor leaves both alone. Only the
// pointer the flavour selects is required to be non-null.
KROSweepGeo2Def::KROSweepGeo2Def(unsigned char flavour, KROExtrudeDef* definition, KROExtruder* extruder)
    : _flavour(flavour), _def(definition), _extruder(extruder), _owned(false) {
  if (flavour ? !definition : !extruder) WrongType(kDef);
}

KROSweepGeo2Def::~KROSweepGeo2Def() {
  if (!_owned) return;
  delete _def;
  delete _extruder;
}

// Center body, profile body, existing surfaces and discontinuity vertices exist on extruders only.
// These four methods throw when there is no extruder or the flavour is non-zero.
void KROSweepGeo2Def::SetCenterBody(KROBody* body) {
  if (!_extruder || _flavour) WrongType(kDef);
  _extruder->SetCenterBody(body);
}

void KROSweepGeo2Def::SetProfileBody(KROBody* body) {
  if (!_extruder || _flavour) WrongType(kDef);
  _extruder->SetProfileBody(body);
}

void KROSweepGeo2Def::SetExistingSurfaces(const KROListPtr<KROSurface>* surfaces) {
  if (!_extruder || _flavour) WrongType(kDef);
  _extruder->SetExistingSurfaces(surfaces);
}

void KROSweepGeo2Def::GetDiscontinuityVerticesOnCenter(KROListPtr<KROVertex>& vertices, KROListPtr<KROEdge>& edges,
                                                       std::vector<KROCrvLimits>& limits) {
  if (!_extruder || _flavour) WrongType(kDef);
  _extruder->GetDiscontinuityVerticesOnCenter(vertices, edges, limits);
}

// Accepts either kind of definition, the extrude definition being tried first.
void KROSweepGeo2Def::SetCenterCurves(const KROListPtr<KROCurve>& curves, const std::vector<int>& orientations) {
  if (_def)
    _def->SetCenterCurves(curves, orientations);
  else if (_extruder)
    _extruder->SetCenterCurves(curves, orientations);
  else
    WrongType(kDef);
}

void KROSweepGeo2Def::SetPlacement(const KROMathPoint* point) {
  if (_def)
    _def->SetPlacement(point);
  else if (_extruder)
    _extruder->SetPlacement(point);
}

KROMathDirection KROSweepGeo2Def::GetDeriv(KROSurface* surface, const KROSurParam& param, KROCurve* center) const {
  if (_def) return _def->GetDeriv(surface, param, center);
  if (_extruder) return _extruder->GetDeriv(surface, param, center);
  WrongType(kDef);
}

// Creates either _extrude or _extruded, following the kind of object the definition holds; the
// other methods branch on which one is set. A definition holding neither throws.
KROSweepGeo2::KROSweepGeo2(int profileDim, KROGeometry* profile, const KROCrvLimits& profileLimits, int centerDim,
                           KROGeometry* center, const KROCrvLimits& centerLimits, unsigned char c1,
                           const KROListPtr<KROSweepGeo2>& neighbours, const KROListPtr<KROGeometry>& geometries,
                           const std::vector<int>& signs, const KROSweepGeo2Def& definition) {
  // Continuity drops to 0 only for a center vertex that is not C1. With centerDim 0 and c1 0 it is
  // 0; with centerDim 1 it stays 1 whatever c1 says.
  int continuity = 1;
  if (centerDim == 0 && !c1) {
    if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "Warning in KROSweepGeo2:: Vertex C0\n";
    continuity = 0;
  }
  if (definition.GetExtrudeDef()) {
    KROListPtr<KROExtrude> around;
    // The lists count from 1. Null neighbours and those built on an extruder are skipped, as they
    // have no KROExtrude to give.
    for (int i = 1; i <= neighbours.Size(); ++i)
      if (neighbours[i] && neighbours[i]->_extrude) around.Append(neighbours[i]->_extrude.get());
    _extrude.reset(new KROExtrude(profile, center, around, definition.GetExtrudeDef()));
  } else if (definition.GetExtruder()) {
    // Without neighbours (the sweep's own case), a list made once.
    static const KROListPtr<KROExtruded> none;
    // Filled only when there are neighbours, so the usual call builds no list and passes the
    // shared empty one.
    std::optional<KROListPtr<KROExtruded>> around;
    if (neighbours.Size()) {
      around.emplace();
      for (int i = 1; i <= neighbours.Size(); ++i)
        if (neighbours[i] && neighbours[i]->_extruded) around->Append(neighbours[i]->_extruded.get());
    }
    // Limits mean something only for an edge, so a vertex or face operand passes null in their
    // place.
    _extruded.reset(definition.GetExtruder()->CreateExtruded(
        profile, profileDim == 1 ? &profileLimits : nullptr, center, centerDim == 1 ? &centerLimits : nullptr,
        around ? *around : none, geometries, signs, continuity));
  } else {
    WrongType(kGeo);
  }
}

KROSweepGeo2::~KROSweepGeo2() = default;

KROGeometry* KROSweepGeo2::GetResult() {
  if (_extrude) return _extrude->GetResult();
  return _extruded->GetResult();
}

// Relates this cell's geometry to that of another swept cell, such as an edge's pcurve on a face.
// Both should be built on the same kind of definition, since the matching pointer of the other is
// passed on without a test. The extrude branch does not use g3, and a null other gives null.
KROGeometry* KROSweepGeo2::GetResult(KROGeometry* g1, KROGeometry* g2, KROSweepGeo2* other, KROGeometry* g3) {
  if (!other) return nullptr;
  if (_extrude) return _extrude->GetResult(g1, g2, other->_extrude.get());
  return _extruded->GetResult(g1, g2, other->_extruded.get(), g3);
}

int KROSweepGeo2::IsOrientationChanged() {
  return _extrude ? _extrude->IsOrientationChanged() : _extruded->IsOrientationChanged();
}

// Only an extruder's result has cutting parameters; on an extrude definition this throws and
// params keeps its value.
void KROSweepGeo2::GetCuttingParams(KROSetOfCrvParams*& params) {
  if (!_extruded) WrongType(kGeo);
  params = _extruded->GetCuttingParams();
}
