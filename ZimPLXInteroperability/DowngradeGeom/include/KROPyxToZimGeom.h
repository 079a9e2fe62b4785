#ifndef KROPyxToZimGeom_h
#define KROPyxToZimGeom_h
// Newer geometry written into an older model: each translator makes one
// older element of the geometry given and answers its element number (in
// the older model of that number; the number is not changed). Curves and
// surfaces the older model has no exact form for are fitted to NURBS
// within the model's curve tolerance and written as older B-splines.
// Errors are those of KRODowngradeErrors.h (a refused older routine raises
// PyxToZimGeometryCreationError 0x20001 with the numbers 0 and its code);
// any other error goes on unchanged.
#include "KRODowngradeGeomExport.h"

class KROCrvParam;
class KROGeoFactory;
class KROGeometry;
class KRONurbsSurface;

// Translates geometry (living in factory) into the older model of the
// older container zimContainer: element receives the element made (0 until
// one is); answers the element bound under the interface of its kind (one
// reference for the caller; null when the element does not answer it).
// Geometry of no kind the older model takes raises
// PyxToZimGeometryInternalError 0x20008.
KRO_DOWNGRADEGEOM_EXPORT KROGeometry* PyxToZimGeom(KROGeoFactory* factory, KROGeometry* geometry,
                                                   KROGeoFactory* zimContainer, int& element);

KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxCartesianPoint(KROGeometry* point, int& model);
// A plane (or the plane an offset surface stands for), made a datum plane
// (type modifier 1).
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxPlane(KROGeometry* plane, int& model);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxCloudOfPoints(KROGeometry* cloud, int& model);

// Curves: with relimit 0 over the curve's own limits (start and end not
// read), else from the parameter start designates to the one end
// designates. Lines are clamped to the model size; a line or conic in the
// parameters of a surface that is not a plane (or a circle on a plane
// scaled unequally in u and v) is fitted.
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxLine(KROGeoFactory* factory, KROGeometry* line, int& model, int& relimit,
                                              const KROCrvParam*& start, const KROCrvParam*& end);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxCircle(KROGeoFactory* factory, KROGeometry* circle, int& model, int& relimit,
                                                const KROCrvParam*& start, const KROCrvParam*& end);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxEllipse(KROGeoFactory* factory, KROGeometry* ellipse, int& model,
                                                 int& relimit, const KROCrvParam*& start, const KROCrvParam*& end);
// A B-spline with every interior knot at multiplicity degree + 1 (each arc
// its own poles).
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxGenericCurve(KROGeoFactory* factory, KROGeometry* curve, int& model,
                                                      int& relimit, const KROCrvParam*& start,
                                                      const KROCrvParam*& end);

// Surfaces, fitted: fitted receives the NURBS surface of the fitting (in
// factory; the input itself when it is NURBS: the caller removes it
// otherwise). Spheres, cylinders and cones keep their exact description on
// the older surface (descriptor 51).
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxGenericSurface(KROGeoFactory* factory, KROGeometry* surface, int& model,
                                                        KRONurbsSurface*& fitted);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxSphere(KROGeoFactory* factory, KROGeometry* sphere, int& model,
                                                KRONurbsSurface*& fitted);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxCylinder(KROGeoFactory* factory, KROGeometry* cylinder, int& model,
                                                  KRONurbsSurface*& fitted);
KRO_DOWNGRADEGEOM_EXPORT int TranslatePyxCone(KROGeoFactory* factory, KROGeometry* cone, int& model,
                                              KRONurbsSurface*& fitted);

// Older descriptor kinds: the exact description of a fitted surface (its
// first value holds the 16-bit type code in its first two bytes: 5 sphere,
// 7 cylinder, 9 cone), and the one removed from it.
constexpr int KROPyxToZimExactDescriptor = 51;
constexpr int KROPyxToZimRemovedDescriptor = 75;
// The type code of an exact description's first value.
KRO_DOWNGRADEGEOM_EXPORT int KROPyxToZimExactType(double first);

#endif
