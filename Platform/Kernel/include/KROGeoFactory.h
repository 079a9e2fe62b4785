#ifndef KROGeoFactory_h
#define KROGeoFactory_h
#include <cstdint>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"

class KROBody;
// geometry created by the factory (geometry creation block below)
class KROCurve;
class KROLine;
class KROCircle;
class KROEllipse;
class KRONurbsCurve;
class KROPLine;
class KROPCircle;
class KROPEllipse;
class KROPNurbs;
class KROPSpline;
class KROSurface;
class KROPlane;
class KROCylinder;
class KROCone;
class KROSphere;
class KROTorus;
class KRORevolutionSurface;
class KROTabulatedCylinder;
class KRONurbsSurface;
class KROBezierSurface;
class KROFilletSurface;
struct KROFilletTracks;
class KROOffsetSurface;
class KROLaw;
class KROConstantLaw;
class KROSplineLaw;
class KROMathPolynomX;
class KROKnotVector;
class KROCrvLimits;
class KROSurLimits;
class KROSurParam;
class KROMathPoint;
class KROMathPoint2D;
class KROMathVector;
class KROMathVector2D;
class KROMathPlane;
class KROMathAxis;

// points and edge curves created by the factory (points block below)
class KROCrvParam;
class KROPoint;
class KROCartesianPoint;
class KROCloudOfPoints;
class KROMathSetOfPoints;
class KROPointOnCurve;
class KROPointOnSurface;
class KROPointOnEdgeCurve;
class KROMacroPoint;
class KROEdgeCurve;
class KROPCurve;

// Geometry factory: creates, owns and removes geometry and topology.
class KRO_KERNEL_EXPORT KROGeoFactory : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROGeoFactory)
 public:
  // Kind 0: length resolution; kind 1: angular resolution in radians.
  virtual double GetResolution(int kind = 0) const = 0;
  virtual double GetModelSize() const = 0;
  virtual void SetModelSize(double size) = 0;
  virtual double GetSmallLengthTolerance() const = 0;

  // The factory in which new objects go (this one).
  virtual KROGeoFactory* GetFactory() = 0;
  // Scratch child factory with the same resolution, created on first request
  // and closed with this one.
  virtual KROGeoFactory* GetImplicitFactory() = 0;
  virtual KROGeoFactory* GetParentFactory() const = 0;

  virtual KROBody* CreateBody() = 0;

  // Mode 0 removes the object unconditionally; mode 1 only when nothing uses
  // it. What the object alone used goes with it. Answers 1 when removed.
  virtual int Remove(KROGeometry* object, int mode = 0) = 0;
  // The object exists in this factory and is not removed. Answered by
  // looking the address up, never by reading the object, so a stale pointer
  // answers 0.
  virtual int IsValidObject(const KROGeometry* object) const = 0;
  // A removed object keeps its memory (a tombstone) while the factory is
  // open, so that its address is never handed out again and a stale pointer
  // to it is refused ("GeoObInRemoved") instead of read. This call frees the
  // tombstones that nothing references any more (the implicit factory's
  // too) and answers how many it freed. Call it only when no pointer to a
  // removed object is held any longer: from then on their addresses may be
  // reused. Closing the factory frees everything without this call.
  virtual int ReclaimRemoved() = 0;
  // Live objects, in creation order.
  virtual int GetNbObjects() const = 0;
  virtual KROGeometry* GetObjectByTag(int32_t tag) const = 0;
  // The persistent tag of the most recent object the factory made (removed
  // or not); 0 before the first. Every later object has a greater tag.
  virtual int32_t GetLastTag() const = 0;
  virtual void GetObjects(KROGeometryVector& objects, int32_t typeCode = 0) const = 0;

  // Registers a key as a debug-display key or for simplifications.
  virtual void DeclareKey(int32_t key, int code) = 0;
  virtual int GetKeyCode(int32_t key) const = 0;

  // ---- geometry creation
  // Each creation checks its arguments first and raises KROGeoObInError
  // (with a key naming the defect) before anything is made, so that bad
  // input leaves the factory unchanged. Angles are in radians; parameters
  // follow each class's header.
  //
  // Line through two points: origin at the first, current limits from 0 to
  // the distance to the second. From an origin and a direction: current
  // limits as given, else the maximal ones (+-model size).
  virtual KROLine* CreateLine(const KROMathPoint& first, const KROMathPoint& second) = 0;
  virtual KROLine* CreateLine(const KROMathPoint& origin, const KROMathVector& direction,
                              const KROCrvLimits* limits = nullptr) = 0;
  // Circle centred at the plane's origin (angle 0 along its first direction,
  // normal the plane's normal), or in an axis system (centre at its origin,
  // angle 0 along its first direction, normal its third); between two angles.
  virtual KROCircle* CreateCircle(double radius, const KROMathPlane& plane, double startAngle, double endAngle) = 0;
  virtual KROCircle* CreateCircle(const KROMathAxis& axis, double radius, double startAngle, double endAngle) = 0;
  // Ellipse of semi-axes s1 (along the plane's first direction) and s2.
  virtual KROEllipse* CreateEllipse(double s1, double s2, const KROMathPlane& plane, double startAngle,
                                    double endAngle) = 0;
  // NURBS curve; weights (one per pole) make it rational.
  virtual KRONurbsCurve* CreateNurbsCurve(const KROKnotVector& knots, const std::vector<KROMathPoint>& poles,
                                          const std::vector<double>* weights = nullptr) = 0;

  // Plane through three points (origin at the first, first direction towards
  // the second, the third on the side of positive v); from a mathematical
  // plane; from an origin and a normal; from an origin and two directions.
  virtual KROPlane* CreatePlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) = 0;
  virtual KROPlane* CreatePlane(const KROMathPlane& plane) = 0;
  virtual KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& normal) = 0;
  virtual KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& first,
                                const KROMathVector& second) = 0;
  // Axis systems: origin on the axis, first direction at angle 0, third
  // direction along the axis.
  virtual KROCylinder* CreateCylinder(const KROMathAxis& axis, double radius, double heightStart, double heightEnd,
                                      double angleStart, double angleEnd) = 0;
  // coneAngle is the angle between the generatrix and the plane normal to
  // the axis (pi/2 minus the half-angle); slant lengths from the axis origin.
  virtual KROCone* CreateCone(const KROMathAxis& axis, double radius, double coneAngle, double angleStart,
                              double angleEnd, double slantStart, double slantEnd) = 0;
  // Without ranges: the whole sphere.
  virtual KROSphere* CreateSphere(const KROMathAxis& axis, double radius, double longitudeStart = 0.0,
                                  double longitudeEnd = 6.28318530717958647692,
                                  double latitudeStart = -1.57079632679489661923,
                                  double latitudeEnd = 1.57079632679489661923) = 0;
  // Whole sphere about the world axes moved to the centre.
  virtual KROSphere* CreateSphere(const KROMathPoint& center, double radius) = 0;
  virtual KROTorus* CreateTorus(const KROMathAxis& axis, double majorRadius, double majorStart, double majorEnd,
                                double minorRadius, double minorStart, double minorEnd) = 0;
  // The profile turned about the line (origin, direction) between two angles.
  virtual KRORevolutionSurface* CreateRevolutionSurface(KROCurve* profile, const KROMathPoint& origin,
                                                        const KROMathVector& direction, double angleStart,
                                                        double angleEnd) = 0;
  // The directrix swept along the direction, v from start to end.
  virtual KROTabulatedCylinder* CreateTabulatedCylinder(KROCurve* directrix, const KROMathVector& direction,
                                                        double start, double end) = 0;
  // Poles and weights in rows of constant u: pole (i, j) at (i - 1) * nbV + (j - 1).
  virtual KRONurbsSurface* CreateNurbsSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                              const std::vector<KROMathPoint>& poles,
                                              const std::vector<double>* weights = nullptr) = 0;
  virtual KROBezierSurface* CreateBezierSurface(int nbUPoles, int nbVPoles, const std::vector<KROMathPoint>& poles,
                                                const std::vector<double>* weights = nullptr) = 0;
  // Offset along the base's normal Su x Sv; limits inside the base's
  // maximal limits (the base's current limits when null). A value past a
  // centre of curvature of the base over the limits by more than the
  // resolution raises KROGeometricObjectsInputError "GeoObInOffsetValue"
  // and creates nothing; a value at one (a collapse: a cylinder of radius r
  // by -r) is made.
  virtual KROOffsetSurface* CreateOffsetSurface(KROSurface* base, double value,
                                                const KROSurLimits* limits = nullptr) = 0;
  // A blend surface between two supports (see KROFilletSurface): a rational
  // spline surface as CreateNurbsSurface takes it, u along the blend, v
  // across from support 0 to support 1; the signed values (radius times
  // orientation) and whether the u isos are circles (1) or not (0). Bad
  // knots, poles or weights, null or foreign supports, values that are not
  // finite or a flag other than 0 or 1 raise KROGeometricObjectsInputError.
  // The contact tracks (or null) are kept by the surface: their knots must
  // span the surface's u knots, their poles be finite, one per control point.
  virtual KROFilletSurface* CreateFilletSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                                const std::vector<KROMathPoint>& poles,
                                                const std::vector<double>* weights, KROSurface* support0,
                                                double value0, KROSurface* support1, double value1,
                                                int circularIsos, const KROFilletTracks* tracks = nullptr) = 0;

  // Pcurves (in the surface's own parameters). A PLine between two surface
  // parameters (current limits from 0 to their distance), or from an origin
  // along a direction.
  virtual KROPLine* CreatePLine(const KROSurParam& start, const KROSurParam& end, KROSurface* surface) = 0;
  virtual KROPLine* CreatePLine(KROSurface* surface, const KROSurParam& origin, const KROMathVector2D& direction,
                                const KROCrvLimits* limits = nullptr) = 0;
  virtual KROPCircle* CreatePCircle(double radius, const KROSurParam& center, double startAngle, double endAngle,
                                    KROSurface* surface) = 0;
  virtual KROPEllipse* CreatePEllipse(double s1, double s2, double axisAngle, const KROSurParam& center,
                                      double startAngle, double endAngle, KROSurface* surface) = 0;
  virtual KROPNurbs* CreatePNurbs(KROSurface* surface, const KROKnotVector& knots,
                                  const std::vector<KROMathPoint2D>& poles,
                                  const std::vector<double>* weights = nullptr) = 0;
  // Cubic spline from its knot vector and poles.
  virtual KROPSpline* CreatePSpline(KROSurface* surface, const KROKnotVector& knots,
                                    const std::vector<KROMathPoint2D>& poles) = 0;

  // Laws: a constant value on (-inf, +inf); the identity x -> x.
  virtual KROConstantLaw* CreateConstantLaw(double value) = 0;
  virtual KROLaw* CreateLinearLaw() = 0;
  // Spline law through nbPoints (x, y), x strictly increasing (KROSplineLaw
  // tells its settings).
  virtual KROSplineLaw* CreateSplineLaw(int nbPoints, const double* x, const double* y) = 0;
  // The spline as it stands, a law of its own (later settings of the spline
  // do not reach it); its domain is the spline's.
  virtual KROLaw* CreateLawFromSpline(const KROSplineLaw* spline) = 0;
  // The spline prolonged beyond its domain along its end tangents: mode 0 at
  // both ends, 1 at the start, 2 at the end, any other value at neither (the
  // end value is kept there); the value everywhere is clamped to [low, high].
  // Its domain is (-inf, +inf).
  virtual KROLaw* CreateExtendedLaw(const KROSplineLaw* spline, double low, double high, int mode) = 0;
  // Polynomial i over [knots[i], knots[i + 1]] (knots strictly increasing);
  // beyond the end knots the end polynomials go on. The polynomials are
  // copied.
  virtual KROLaw* CreatePiecewisePolynomialLaw(int nbIntervals, const double* knots,
                                               const KROMathPolynomX* const* polynomials) = 0;
  // One polynomial over [low, high].
  virtual KROLaw* CreatePolynomialLaw(double low, double high, const KROMathPolynomX& polynomial) = 0;
  // ---- end of geometry creation

  // ---- points and edge curves
  // Checked like the geometry creations: bad input raises KROGeoObInError
  // before anything is made.
  virtual KROCartesianPoint* CreateCartesianPoint(const KROMathPoint& position) = 0;
  virtual KROPointOnCurve* CreatePointOnCurve(KROCurve* curve, const KROCrvParam& param) = 0;
  virtual KROPointOnSurface* CreatePointOnSurface(KROSurface* surface, const KROSurParam& param) = 0;
  // Point of an edge curve at the parameter of `curve`, which is the edge
  // curve itself or a curve of its tree; its parameter is computed on every
  // curve of the tree.
  virtual KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROCurve* curve, const KROCrvParam& param,
                                                      KROEdgeCurve* edgeCurve) = 0;
  // Point of an edge curve from (curve, parameter) pairs: the first pair
  // fixes the position, every pair is kept as the point's parameter on its
  // curve.
  virtual KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROEdgeCurve* edgeCurve, int count, KROCurve* const curves[],
                                                      const KROCrvParam params[]) = 0;
  // A cloud of points from its sets (none empty) and its step value.
  virtual KROCloudOfPoints* CreateCloudOfPoints(const std::vector<KROMathSetOfPoints>& sets, double step) = 0;
  // A macro point, empty or holding the given points (null ones skipped).
  virtual KROMacroPoint* CreateMacroPoint(KROPoint* first = nullptr, KROPoint* second = nullptr) = 0;
  // A new point of the same kind on the same support (a macro point: a new
  // macro point holding the same member points).
  virtual KROPoint* CreatePointCopy(KROPoint* point) = 0;

  // Edge curve made from one curve (kind KROTypeEdgeCurveOneCurve).
  virtual KROEdgeCurve* CreateEdgeCurve(KROCurve* curve, int16_t orientation = 1) = 0;
  // Merged edge curve (kind KROTypeEdgeCurveMerged) of the curves with
  // their orientations (null: all +1); the first is the reference. The gap
  // between each curve and the reference is measured; with a positive
  // tolerance (a value below the resolution counts as the resolution) a gap
  // beyond it raises KROGeoObInError "GeoObInGap"; 0 trusts the caller.
  virtual KROEdgeCurve* CreateMergedCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                          double tolerance) = 0;
  // Merged edge curve holding the edge curve (as reference) and the pcurve.
  virtual KROEdgeCurve* CreateEdgeCurveWithPCurve(KROEdgeCurve* edgeCurve, KROPCurve* pcurve,
                                                  int16_t orientation = 1, double tolerance = 0.0) = 0;
  // Edge curve of two curves over their own limits (kind
  // KROTypeEdgeCurveTwoCurves): the first, over its limits, is the
  // reference. With value 1.0 the correspondence is linear from the first
  // limits to the second (orientation -1 pairs the first's low end with the
  // second's high end); otherwise `pairs` (count pairs of (first parameter,
  // second parameter), monotone) give it and the edge curve covers the
  // first's limits within the pairs' range.
  virtual KROEdgeCurve* CreateEdgeCurveFromTwoCurves(KROCurve* first, const KROCrvLimits& firstLimits,
                                                     KROCurve* second, const KROCrvLimits& secondLimits,
                                                     int16_t orientation, double value = 1.0, int count = 0,
                                                     const double pairs[] = nullptr) = 0;
  // Composite edge curve (kind KROTypeEdgeCurveComposite): a chain of
  // pieces, each a curve between the limits given (in its own parameter)
  // run with its orientation; consecutive pieces must meet within the
  // tolerance (0: the factory resolution). Its parameter runs from 0 and
  // grows by each piece's parameter length.
  virtual KROEdgeCurve* CreateCompositeEdgeCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                                 const KROCrvLimits limits[], double tolerance = 0.0) = 0;
  // ---- end of points and edge curves

 protected:
  KROGeoFactory() = default;
};

// Standalone factory. The resolution 0 selects the default 0.001. The type
// name must be "KROGeoFactory".
KRO_KERNEL_EXPORT KROGeoFactory* PLXCreateRootContainer(KROGeoFactory* parent, const char* type, double resolution);
// Closes the factory and frees everything in it.
KRO_KERNEL_EXPORT void PLXCloseRootContainer(KROGeoFactory* factory);
#endif
