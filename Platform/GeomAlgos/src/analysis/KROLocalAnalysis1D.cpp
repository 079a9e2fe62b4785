/*
 * Evaluates a curve once at a parameter and derives the curvature there from the stored first and
 * second derivatives.
 */
#include "KROLocalAnalysis1D.h"

#include <cmath>

#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"

KROLocalAnalysis1D::KROLocalAnalysis1D(const KROCurve* curve, double t) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve to analyse is needed");
  curve->Evaluate(t, &_point, &_d1, &_d2);
}

double KROLocalAnalysis1D::GetCurvature() const {
  const double speed = _d1.Norm();
  // A null or non-finite speed gives 0, which also keeps the division below defined.
  if (speed <= 0.0 || !std::isfinite(speed)) return 0.0;
  return (_d1 ^ _d2).Norm() / (speed * speed * speed);
}

double KROLocalAnalysis1D::GetCurvature(const KROCurve* curve, double t) {
  return KROLocalAnalysis1D(curve, t).GetCurvature();
}
