/*
 * Wraps a real geometry factory and passes the calls on: the constructor opens a root container,
 * the overrides hand their arguments to it unchanged and return its answer, and the destructor
 * closes it. The wrapper adds only its own runtime class. Creation, removal, lookup by tag and
 * counting all reach the same container, so what is made through the wrapper can be found and
 * removed through it too. The pointers it returns belong to that container and end with the
 * wrapper.
 */
#ifndef KROOlderFactoryDouble_h
#define KROOlderFactoryDouble_h
// A geometry factory whose implementing class is named "KROSOLCR", as the
// older model's store answers: the dynamic creators bind to the older
// modeler on it. Every operation goes to a factory of ours inside, so that
// what a test makes on it is real.
#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROMetaClass.h"

// Holds no geometry state besides _inner. A pure virtual added to KROGeoFactory needs a forwarding
// line here, or the class can no longer be instantiated. A new virtual with a default body would
// compile without one, but would then run its base version on the wrapper.
class KROSOLCR : public KROGeoFactory {
  // Only declares the class data. The matching KRO_IMPLEMENT_CLASS, with KROGeoFactory as the
  // base, stands in test_dyn_binding.cpp.
  KRO_DECLARE_CLASS(KROSOLCR)
 public:
  // The container is asked for as "KROGeoFactory", not "KROSOLCR", so only the outer object
  // carries the older name and the inner one is of the ordinary kind.
  KROSOLCR() : _inner(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  // Closing the container ends whatever was made through the wrapper, so the wrapper must outlive
  // its users. In test_dyn_binding.cpp the operators live inside the loop and go before the double
  // does.
  ~KROSOLCR() override { PLXCloseRootContainer(_inner); }
  // A copy would hold the same _inner, and the two destructors would close one container twice.
  KROSOLCR(const KROSOLCR&) = delete;
  // Assignment would share the container in the same way, and would also drop the one held before
  // without closing it.
  KROSOLCR& operator=(const KROSOLCR&) = delete;

  double GetResolution(int kind) const override { return _inner->GetResolution(kind); }
  double GetModelSize() const override { return _inner->GetModelSize(); }
  // The size is kept by the inner factory alone, which is why GetModelSize must ask there too.
  void SetModelSize(double size) override { _inner->SetModelSize(size); }
  double GetSmallLengthTolerance() const override { return _inner->GetSmallLengthTolerance(); }
  // This and the next two return whatever the inner factory answers, not the wrapper. Code that
  // goes on from the returned pointer may therefore no longer see the older class name.
  KROGeoFactory* GetFactory() override { return _inner->GetFactory(); }
  KROGeoFactory* GetImplicitFactory() override { return _inner->GetImplicitFactory(); }
  KROGeoFactory* GetParentFactory() const override { return _inner->GetParentFactory(); }
  KROBody* CreateBody() override { return _inner->CreateBody(); }
  // The object should come from this wrapper. The cuboids in test_dyn_binding.cpp, for instance,
  // are built on the fixture's factory and are not in _inner.
  int Remove(KROGeometry* object, int mode) override { return _inner->Remove(object, mode); }
  int IsValidObject(const KROGeometry* object) const override { return _inner->IsValidObject(object); }
  int ReclaimRemoved() override { return _inner->ReclaimRemoved(); }
  int GetNbObjects() const override { return _inner->GetNbObjects(); }
  // Tags are those of the inner container, so a tag from GetLastTag is looked up where it was
  // given out. A tag of another factory has no meaning here.
  KROGeometry* GetObjectByTag(int32_t tag) const override { return _inner->GetObjectByTag(tag); }
  int32_t GetLastTag() const override { return _inner->GetLastTag(); }
  // The caller's vector is passed by reference, so the inner factory alone decides how its earlier
  // content is treated.
  void GetObjects(KROGeometryVector& objects, int32_t typeCode) const override { _inner->GetObjects(objects, typeCode); }
  // Declared keys are stored by the inner factory, and GetKeyCode must read them there.
  void DeclareKey(int32_t key, int code) override { _inner->DeclareKey(key, code); }
  int GetKeyCode(int32_t key) const override { return _inner->GetKeyCode(key); }
  // Both overloads are overridden together. In C++, overriding just one would hide the other for
  // calls made on a KROSOLCR directly.
  KROLine* CreateLine(const KROMathPoint& first, const KROMathPoint& second) override { return _inner->CreateLine(first, second); }
  // The limits pointer goes on as it is, null included, so the inner factory decides what missing
  // limits mean.
  KROLine* CreateLine(const KROMathPoint& origin, const KROMathVector& direction, const KROCrvLimits* limits) override { return _inner->CreateLine(origin, direction, limits); }
  KROCircle* CreateCircle(double radius, const KROMathPlane& plane, double startAngle, double endAngle) override { return _inner->CreateCircle(radius, plane, startAngle, endAngle); }
  // Here the axis comes first, while the overload above starts with the radius. The first
  // argument's type is what picks the overload.
  KROCircle* CreateCircle(const KROMathAxis& axis, double radius, double startAngle, double endAngle) override { return _inner->CreateCircle(axis, radius, startAngle, endAngle); }
  KROEllipse* CreateEllipse(double s1, double s2, const KROMathPlane& plane, double startAngle, double endAngle) override { return _inner->CreateEllipse(s1, s2, plane, startAngle, endAngle); }
  // A null weights pointer is passed on as null and is not replaced by a vector of ones.
  KRONurbsCurve* CreateNurbsCurve(const KROKnotVector& knots, const std::vector<KROMathPoint>& poles, const std::vector<double>* weights) override { return _inner->CreateNurbsCurve(knots, poles, weights); }
  KROPlane* CreatePlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) override { return _inner->CreatePlane(p1, p2, p3); }
  KROPlane* CreatePlane(const KROMathPlane& plane) override { return _inner->CreatePlane(plane); }
  // One vector is taken as the normal. With two vectors, the overload below is chosen and they are
  // its first and second directions.
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& normal) override { return _inner->CreatePlane(origin, normal); }
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second) override { return _inner->CreatePlane(origin, first, second); }
  KROCylinder* CreateCylinder(const KROMathAxis& axis, double radius, double heightStart, double heightEnd, double angleStart, double angleEnd) override { return _inner->CreateCylinder(axis, radius, heightStart, heightEnd, angleStart, angleEnd); }
  // Six doubles follow the axis, so two swapped by mistake would still compile. The order is
  // radius, cone angle, angle range, slant range.
  KROCone* CreateCone(const KROMathAxis& axis, double radius, double coneAngle, double angleStart, double angleEnd, double slantStart, double slantEnd) override { return _inner->CreateCone(axis, radius, coneAngle, angleStart, angleEnd, slantStart, slantEnd); }
  // The longitude range comes before the latitude range, and all four bounds are plain doubles
  // that the compiler cannot tell apart.
  KROSphere* CreateSphere(const KROMathAxis& axis, double radius, double longitudeStart, double longitudeEnd, double latitudeStart, double latitudeEnd) override { return _inner->CreateSphere(axis, radius, longitudeStart, longitudeEnd, latitudeStart, latitudeEnd); }
  KROSphere* CreateSphere(const KROMathPoint& center, double radius) override { return _inner->CreateSphere(center, radius); }
  // Each radius is followed by its own start and end, the major three first and then the minor
  // three.
  KROTorus* CreateTorus(const KROMathAxis& axis, double majorRadius, double majorStart, double majorEnd, double minorRadius, double minorStart, double minorEnd) override { return _inner->CreateTorus(axis, majorRadius, majorStart, majorEnd, minorRadius, minorStart, minorEnd); }
  // The profile goes on as the caller's own pointer. The wrapper neither copies nor converts it.
  KRORevolutionSurface* CreateRevolutionSurface(KROCurve* profile, const KROMathPoint& origin, const KROMathVector& direction, double angleStart, double angleEnd) override { return _inner->CreateRevolutionSurface(profile, origin, direction, angleStart, angleEnd); }
  KROTabulatedCylinder* CreateTabulatedCylinder(KROCurve* directrix, const KROMathVector& direction, double start, double end) override { return _inner->CreateTabulatedCylinder(directrix, direction, start, end); }
  KRONurbsSurface* CreateNurbsSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots, const std::vector<KROMathPoint>& poles, const std::vector<double>* weights) override { return _inner->CreateNurbsSurface(uKnots, vKnots, poles, weights); }
  // The poles come as one flat vector with the two counts beside it. The wrapper does not compare
  // its size with nbUPoles times nbVPoles.
  KROBezierSurface* CreateBezierSurface(int nbUPoles, int nbVPoles, const std::vector<KROMathPoint>& poles, const std::vector<double>* weights) override { return _inner->CreateBezierSurface(nbUPoles, nbVPoles, poles, weights); }
  KROOffsetSurface* CreateOffsetSurface(KROSurface* base, double value, const KROSurLimits* limits) override { return _inner->CreateOffsetSurface(base, value, limits); }
  // Each support stays next to its value: support0 with value0, support1 with value1. Exchanging
  // only the supports would compile and pair them wrongly.
  KROFilletSurface* CreateFilletSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots, const std::vector<KROMathPoint>& poles, const std::vector<double>* weights, KROSurface* support0, double value0, KROSurface* support1, double value1, int circularIsos, const KROFilletTracks* tracks) override { return _inner->CreateFilletSurface(uKnots, vKnots, poles, weights, support0, value0, support1, value1, circularIsos, tracks); }
  KROPLine* CreatePLine(const KROSurParam& start, const KROSurParam& end, KROSurface* surface) override { return _inner->CreatePLine(start, end, surface); }
  // The surface comes first here but last in the overload above, so the two calls cannot be made
  // from one pattern.
  KROPLine* CreatePLine(KROSurface* surface, const KROSurParam& origin, const KROMathVector2D& direction, const KROCrvLimits* limits) override { return _inner->CreatePLine(surface, origin, direction, limits); }
  KROPCircle* CreatePCircle(double radius, const KROSurParam& center, double startAngle, double endAngle, KROSurface* surface) override { return _inner->CreatePCircle(radius, center, startAngle, endAngle, surface); }
  KROPEllipse* CreatePEllipse(double s1, double s2, double axisAngle, const KROSurParam& center, double startAngle, double endAngle, KROSurface* surface) override { return _inner->CreatePEllipse(s1, s2, axisAngle, center, startAngle, endAngle, surface); }
  KROPNurbs* CreatePNurbs(KROSurface* surface, const KROKnotVector& knots, const std::vector<KROMathPoint2D>& poles, const std::vector<double>* weights) override { return _inner->CreatePNurbs(surface, knots, poles, weights); }
  KROPSpline* CreatePSpline(KROSurface* surface, const KROKnotVector& knots, const std::vector<KROMathPoint2D>& poles) override { return _inner->CreatePSpline(surface, knots, poles); }
  KROConstantLaw* CreateConstantLaw(double value) override { return _inner->CreateConstantLaw(value); }
  KROLaw* CreateLinearLaw() override { return _inner->CreateLinearLaw(); }
  // x and y are bare arrays whose length is known only from nbPoints. The caller must keep that
  // number true for both.
  KROSplineLaw* CreateSplineLaw(int nbPoints, const double* x, const double* y) override { return _inner->CreateSplineLaw(nbPoints, x, y); }
  KROLaw* CreateLawFromSpline(const KROSplineLaw* spline) override { return _inner->CreateLawFromSpline(spline); }
  KROLaw* CreateExtendedLaw(const KROSplineLaw* spline, double low, double high, int mode) override { return _inner->CreateExtendedLaw(spline, low, high, mode); }
  KROLaw* CreatePiecewisePolynomialLaw(int nbIntervals, const double* knots, const KROMathPolynomX* const* polynomials) override { return _inner->CreatePiecewisePolynomialLaw(nbIntervals, knots, polynomials); }
  KROLaw* CreatePolynomialLaw(double low, double high, const KROMathPolynomX& polynomial) override { return _inner->CreatePolynomialLaw(low, high, polynomial); }
  KROCartesianPoint* CreateCartesianPoint(const KROMathPoint& position) override { return _inner->CreateCartesianPoint(position); }
  KROPointOnCurve* CreatePointOnCurve(KROCurve* curve, const KROCrvParam& param) override { return _inner->CreatePointOnCurve(curve, param); }
  KROPointOnSurface* CreatePointOnSurface(KROSurface* surface, const KROSurParam& param) override { return _inner->CreatePointOnSurface(surface, param); }
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROCurve* curve, const KROCrvParam& param, KROEdgeCurve* edgeCurve) override { return _inner->CreatePointOnEdgeCurve(curve, param, edgeCurve); }
  // One count serves two parallel arrays, so curves[i] and params[i] belong together and both need
  // count entries.
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROEdgeCurve* edgeCurve, int count, KROCurve* const curves[], const KROCrvParam params[]) override { return _inner->CreatePointOnEdgeCurve(edgeCurve, count, curves, params); }
  KROCloudOfPoints* CreateCloudOfPoints(const std::vector<KROMathSetOfPoints>& sets, double step) override { return _inner->CreateCloudOfPoints(sets, step); }
  KROMacroPoint* CreateMacroPoint(KROPoint* first, KROPoint* second) override { return _inner->CreateMacroPoint(first, second); }
  KROPoint* CreatePointCopy(KROPoint* point) override { return _inner->CreatePointCopy(point); }
  KROEdgeCurve* CreateEdgeCurve(KROCurve* curve, int16_t orientation) override { return _inner->CreateEdgeCurve(curve, orientation); }
  KROEdgeCurve* CreateMergedCurve(int count, KROCurve* const curves[], const int16_t orientations[], double tolerance) override { return _inner->CreateMergedCurve(count, curves, orientations, tolerance); }
  KROEdgeCurve* CreateEdgeCurveWithPCurve(KROEdgeCurve* edgeCurve, KROPCurve* pcurve, int16_t orientation, double tolerance) override { return _inner->CreateEdgeCurveWithPCurve(edgeCurve, pcurve, orientation, tolerance); }
  KROEdgeCurve* CreateEdgeCurveFromTwoCurves(KROCurve* first, const KROCrvLimits& firstLimits, KROCurve* second, const KROCrvLimits& secondLimits, int16_t orientation, double value, int count, const double pairs[]) override { return _inner->CreateEdgeCurveFromTwoCurves(first, firstLimits, second, secondLimits, orientation, value, count, pairs); }
  // Curves, orientations and limits are three arrays under one count, and each must hold that many
  // entries.
  KROEdgeCurve* CreateCompositeEdgeCurve(int count, KROCurve* const curves[], const int16_t orientations[], const KROCrvLimits limits[], double tolerance) override { return _inner->CreateCompositeEdgeCurve(count, curves, orientations, limits, tolerance); }

 private:
  // Set once by the constructor and never pointed elsewhere, so the container opened is the one
  // closed. The const overrides can call through it because constness covers the pointer, not the
  // factory behind it.
  KROGeoFactory* _inner;
};

#endif
