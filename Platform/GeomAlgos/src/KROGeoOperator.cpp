/*
 * Holds what the operators share: the factory, the tolerance and the run flag, which a new
 * tolerance clears so that CheckRun raises until it is set again.
 */
#include "KROGeoOperator.h"

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "core/KROTolerances.h"

KROGeoOperator::KROGeoOperator(KROGeoFactory* factory) : _factory(factory) {
  if (!factory) KRORaiseGeoOpIn("GeoOpInNullFactory", "the geometry factory is null");
}

KROGeoOperator::~KROGeoOperator() = default;

// The object must come from new and not be used afterwards.
void KROGeoOperator::Remove() { delete this; }

void KROGeoOperator::SetTolerance(double tolerance) {
  if (tolerance < 0.0) KRORaiseGeoOpIn("GeoOpInTolerance", "the tolerance is negative");
  _tolerance = tolerance;
  _run = false;
}

double KROGeoOperator::GetTolerance() const {
  // Zero selects the factory's length resolution.
  return _tolerance > 0.0 ? _tolerance : kro_platform::ga::LengthResolution(_factory);
}

void KROGeoOperator::CheckRun() const {
  if (!_run) KRORaiseGeoOpIn("GeoOpInNotRun", "the operator has not been run");
}
