#include "KROGeoOperator.h"

#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROGeomAlgosErrors.h"
#include "core/KROTolerances.h"

KROGeoOperator::KROGeoOperator(KROGeoFactory* factory) : _factory(factory) {
  if (!factory) KRORaiseGeoOpIn("GeoOpInNullFactory", "the geometry factory is null");
}

KROGeoOperator::~KROGeoOperator() { RemoveScratch(); }

void KROGeoOperator::Remove() { delete this; }

void KROGeoOperator::SetTolerance(double tolerance) {
  if (tolerance < 0.0) KRORaiseGeoOpIn("GeoOpInTolerance", "the tolerance is negative");
  _tolerance = tolerance;
  _run = false;
}

double KROGeoOperator::GetTolerance() const {
  return _tolerance > 0.0 ? _tolerance : kro_platform::ga::LengthResolution(_factory);
}

void KROGeoOperator::CheckRun() const {
  if (!_run) KRORaiseGeoOpIn("GeoOpInNotRun", "the operator has not been run");
}

void KROGeoOperator::AddScratch(KROGeometry* object) {
  if (!object) return;
  _scratch.push_back(object);
  _scratchTags.push_back(object->GetPersistentTag());
}

void KROGeoOperator::RemoveScratch() {
  // Newest first: later scratch objects may use earlier ones.
  // An object removed with another one may be gone: it is recognised by its
  // tag, never dereferenced.
  for (size_t i = _scratch.size(); i-- > 0;)
    if (_factory->GetObjectByTag(_scratchTags[i]) == _scratch[i]) _factory->Remove(_scratch[i], 0);
  _scratch.clear();
  _scratchTags.clear();
}
