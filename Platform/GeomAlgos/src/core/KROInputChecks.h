#ifndef KROInputChecks_h
#define KROInputChecks_h
// Checks of the geometry handed to the operators, before any work: limits
// and boxes made of finite numbers, curves and surfaces that are not
// degenerate (a NURBS whose poles all coincide, non-positive weights, a
// value that is not finite at its limits). Each raises KROGeoOpInError and
// touches nothing.
class KROCurve;
class KROGeoFactory;
class KROGeometry;
class KROMathPoint;
class KROSurface;
class KROCrvLimits;
class KROSurLimits;

namespace kro_platform {
namespace ga {

void CheckPointInput(const KROMathPoint& p);
// The point itself, once checked.
const KROMathPoint& CheckedPoint(const KROMathPoint& p);
void CheckCurveInput(const KROCurve* c);
void CheckSurfaceInput(const KROSurface* s);
// A geometry an operator of the factory works on: "GeoObInNull" when null,
// "GeoObInRemoved" when removed, "GeoObInForeign" when of another factory.
void CheckOperatorGeometry(const KROGeoFactory* factory, const KROGeometry* g, const char* what);
// Empty limits pass (they stand for the current ones).
void CheckLimitsInput(const KROCrvLimits& l);
void CheckLimitsInput(const KROSurLimits& l);

}  // namespace ga
}  // namespace kro_platform
#endif
