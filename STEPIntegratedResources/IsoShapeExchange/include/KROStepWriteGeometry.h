#ifndef KROStepWriteGeometry_h
#define KROStepWriteGeometry_h
#include "KROStepError.h"
#include "KROUnicodeString.h"
#include "StepRuntimeTypes.h"

// Builders of the geometric entities the STEP writers create: each makes one
// instance of its entity in the model, with the points, directions, vectors
// and placements it needs (created anew every time, under fixed names), sets
// the attributes from its arguments, the name becoming "NAME", and answers
// the instance. Points and vectors are three doubles in the model's units,
// written as given (no unit change, no normalising but the vector's own
// direction); flags are false at zero; enumerations are written UNSPECIFIED.
// B-spline data: control points three doubles each, a surface's point (i, j)
// at i + j x u count; knots as the full sequence, each knot repeated by its
// multiplicity. A placement (p, a, r) is an AXIS2_PLACEMENT_3D with location
// p, axis a and reference direction r (r may be null: left unset).

KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiCartesianPoint(SdaiModel* model, KROUnicodeString name,
                                                              const double* xyz);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiDirection(SdaiModel* model, KROUnicodeString name, const double* xyz);
// MAGNITUDE the length of v, ORIENTATION v over its length; a zero vector
// gets the direction (1, 0, 0).
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiVector(SdaiModel* model, KROUnicodeString name, const double* v);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiAxis1Placement(SdaiModel* model, KROUnicodeString name,
                                                              const double* location, const double* axis);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel* model, KROUnicodeString name,
                                                                const double* location, const double* axis,
                                                                const double* ref);
// Trims are parameter values, kept in the order given.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiTrimmedCurve(SdaiModel* model, KROUnicodeString name,
                                                            SdaiAppInstance* basis, double t1, double t2, int sense);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiLine(SdaiModel* model, KROUnicodeString name, const double* origin,
                                                    const double* direction);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiCircle(SdaiModel* model, KROUnicodeString name, double radius,
                                                      const double* p, const double* a, const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiEllipse(SdaiModel* model, KROUnicodeString name, double semiAxis1,
                                                       double semiAxis2, const double* p, const double* a,
                                                       const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiHyperbola(SdaiModel* model, KROUnicodeString name, double semiAxis,
                                                         double semiImagAxis, const double* p, const double* a,
                                                         const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiParabola(SdaiModel* model, KROUnicodeString name, double focalDist,
                                                        const double* p, const double* a, const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiBSplineCurve(SdaiModel* model, KROUnicodeString name, int degree,
                                                            int count, const double* points, int closed,
                                                            int knotCount, const double* knots);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiNurbsCurve(SdaiModel* model, KROUnicodeString name, int degree,
                                                          int count, const double* points, const double* weights,
                                                          int closed, int knotCount, const double* knots);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiTrimmedSurface(SdaiModel* model, KROUnicodeString name,
                                                              SdaiAppInstance* basis, double u1, double u2, double v1,
                                                              double v2, int usense, int vsense);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiPlane(SdaiModel* model, KROUnicodeString name, const double* p,
                                                     const double* a, const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiCylinder(SdaiModel* model, KROUnicodeString name, double radius,
                                                        const double* p, const double* a, const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiCone(SdaiModel* model, KROUnicodeString name, double radius,
                                                    double semiAngle, const double* p, const double* a,
                                                    const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiSphere(SdaiModel* model, KROUnicodeString name, double radius,
                                                      const double* p, const double* a, const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiTorus(SdaiModel* model, KROUnicodeString name, double majorRadius,
                                                     double minorRadius, const double* p, const double* a,
                                                     const double* r);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiSurfaceOfExtrusion(SdaiModel* model, KROUnicodeString name,
                                                                  SdaiAppInstance* sweptCurve, const double* vector);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiSurfaceOfRevolution(SdaiModel* model, KROUnicodeString name,
                                                                   SdaiAppInstance* sweptCurve,
                                                                   const double* location, const double* axis);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiBSplineSurface(SdaiModel* model, KROUnicodeString name, int uDegree,
                                                              int vDegree, int uCount, int vCount,
                                                              const double* points, int uClosed, int vClosed,
                                                              int uKnotCount, int vKnotCount, const double* uKnots,
                                                              const double* vKnots);
// Null, with a trace line, when the schema lacks the rational surface.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiNurbsSurface(SdaiModel* model, KROUnicodeString name, int uDegree,
                                                            int vDegree, int uCount, int vCount, const double* points,
                                                            const double* weights, int uClosed, int vClosed,
                                                            int uKnotCount, int vKnotCount, const double* uKnots,
                                                            const double* vKnots);

#endif
