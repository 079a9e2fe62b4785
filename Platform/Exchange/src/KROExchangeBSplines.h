#ifndef KROExchangeBSplines_h
#define KROExchangeBSplines_h
// The B-spline form of curves and surfaces that have no exchange kind of
// their own: exact for the kernel's 3D curves and surfaces over their
// current limits, an approximation within a tolerance for the images of
// pcurves.
#include <vector>

#include "KROMathPoint.h"

class KROCurve;
class KROPCurve;
class KROSurface;

struct KROExchangeBSplineForm {
  int degree[2] = {0, 0};           // u, v (curves: u only)
  int count[2] = {0, 0};            // poles along u and v
  bool rational = false;
  bool closed[2] = {false, false};
  std::vector<KROMathPoint> poles;  // (i, j) at i + j x count[0]
  std::vector<double> weights;      // likewise, 1 when polynomial
  std::vector<double> knots[2];     // flat knot vectors
  // Curves: +1 when the B-spline's parameter runs along the source's, -1
  // against; surfaces: +1 when its normal is the source's, -1 opposite.
  double sense = 1.0;
};

// Answer false when no B-spline form could be made.
bool KROExchangeCurveBSpline(const KROCurve* curve, KROExchangeBSplineForm& form);
bool KROExchangePCurveImageBSpline(const KROPCurve* pcurve, double tolerance, KROExchangeBSplineForm& form);
bool KROExchangeSurfaceBSpline(const KROSurface* surface, KROExchangeBSplineForm& form);

// Our parameters (u, v) of a surface's point given by ISO 10303-42's
// parameters (iu, iv), converted as the exchange views of our surfaces
// convert them the other way; false for a surface without a view.
bool KROExchangeSurfaceIsoToOurs(KROSurface* surface, double iu, double iv, double& u, double& v);

#endif
