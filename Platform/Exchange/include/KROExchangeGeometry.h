#ifndef KROExchangeGeometry_h
#define KROExchangeGeometry_h
#include "KROExchangeInterfaces.h"

// The geometry and topology of an exchanged body as the exchange writers and
// readers see it, in ISO 10303-42 terms: conic and angular parameters in
// radians, the surface of revolution with u the angle and v the profile
// parameter, B-spline data as held. Points and lengths are in model units.
// Arrays of three doubles are points or vectors. Handle arguments that are
// not used are passed as empty handles. The operations are in their fixed
// slot order; each list answered is new and owned by the caller.

// ---- geometry

class KRO_EXCHANGE_EXPORT KROIExchangePoint : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangePoint)
 public:
  virtual void GetPointData(double xyz[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangePoint);

class KRO_EXCHANGE_EXPORT KROIExchangeCurve : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeCurve)
 public:
  // The parameter range of the curve (its current limits), from its start
  // to its end: t2 < t1 for a curve running against its parameter (a
  // trimmed curve read against its basis).
  virtual void GetParamExtents(double& t1, double& t2) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeCurve);

// Parameter: the distance from the origin along the unit direction.
class KRO_EXCHANGE_EXPORT KROIExchangeLine : public KROIExchangeCurve {
  KRO_DECLARE_INTERFACE(KROIExchangeLine)
 public:
  virtual void GetLineData(double origin[3], double direction[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeLine);

// Parameter: the angle from the reference direction about the axis.
class KRO_EXCHANGE_EXPORT KROIExchangeCircle : public KROIExchangeCurve {
  KRO_DECLARE_INTERFACE(KROIExchangeCircle)
 public:
  virtual void GetCircleData(double centre[3], double axis[3], double& radius) = 0;
  // The unit direction from the centre to the point at parameter 0.
  virtual void GetCircleInfo(double ref[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeCircle);

// Parameter: the angle from d1 (the direction of the first semi-axis s1).
class KRO_EXCHANGE_EXPORT KROIExchangeEllipse : public KROIExchangeCurve {
  KRO_DECLARE_INTERFACE(KROIExchangeEllipse)
 public:
  virtual void GetEllipseData(double centre[3], double d1[3], double d2[3], double& s1, double& s2) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeEllipse);

class KRO_EXCHANGE_EXPORT KROIExchangeBSplineCurve : public KROIExchangeCurve {
  KRO_DECLARE_INTERFACE(KROIExchangeBSplineCurve)
 public:
  // Degree, number of poles, length of the flat knot vector, rational and
  // closed flags, periodic flag, and a flag and count left 0.
  virtual void GetBSplineInfo(int& degree, int& count, int& knotCount, short& rational, short& closed,
                              short& periodic, short& reserved, int& reservedCount) = 0;
  // Poles three doubles each, the flat knot vector, one weight per pole
  // (1 for a polynomial curve); each array filled up to its count.
  virtual void GetBSplineData(int count, int knotCount, int weightCount, double* points, double* knots,
                              double* weights) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeBSplineCurve);

class KRO_EXCHANGE_EXPORT KROIExchangeSurface : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeSurface)
 public:
  // Unit normals (Su x Sv) at count parameter points (u, v).
  virtual void GetNormal(int count, const double* uv, double* normals) = 0;
  // First derivatives along u and v at count parameter points.
  virtual void GetTangeants(int count, const double* uv, double* du, double* dv) = 0;
  // The current limits: lower corner (u, v) and upper corner; a reader
  // without limits (an untrimmed surface of a file) leaves the arrays as
  // they were.
  virtual void GetParamRangeRect(double low[2], double high[2], KROBaseUnknown_var& unused) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeSurface);

class KRO_EXCHANGE_EXPORT KROIExchangePlane : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangePlane)
 public:
  virtual void GetPlaneData(double origin[3], double normal[3], KROBaseUnknown_var& unused) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangePlane);

class KRO_EXCHANGE_EXPORT KROIExchangeCylinder : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeCylinder)
 public:
  virtual void GetCylinderData(double origin[3], double axis[3], double& radius, KROBaseUnknown_var& unused) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeCylinder);

class KRO_EXCHANGE_EXPORT KROIExchangeCone : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeCone)
 public:
  // Radius at the axis point, half angle (radians), 1 when the cone widens
  // along its axis, two values left 0, the reference direction.
  virtual void GetConeData(double origin[3], double axis[3], double& radius, double& semiAngle, int& expanding,
                           double& reserved1, double& reserved2, KROBaseUnknown_var& unused, double ref[3]) = 0;
  virtual void IsAxisDirect(int& direct) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeCone);

class KRO_EXCHANGE_EXPORT KROIExchangeSphere : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeSphere)
 public:
  virtual void GetSphereData(double centre[3], double& radius, double axis[3], KROBaseUnknown_var& unused) = 0;
  virtual void GetSphereInfo(double ref[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeSphere);

class KRO_EXCHANGE_EXPORT KROIExchangeTorus : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeTorus)
 public:
  virtual void GetTorusData(double centre[3], double axis[3], double& major, double& minor,
                            KROBaseUnknown_var& unused) = 0;
  virtual void IsAxisDirect(int& direct) = 0;
  virtual void GetTorusInfo(double ref[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeTorus);

// u the angle about the axis, v the profile's parameter; answers the profile.
class KRO_EXCHANGE_EXPORT KROIExchangeSurfaceOfRevolution : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeSurfaceOfRevolution)
 public:
  virtual KROBaseUnknown_var GetSurfaceOfRevolutionData(double axis[3], double point[3], double& reserved1,
                                                        double& reserved2, KROBaseUnknown_var& unused) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeSurfaceOfRevolution);

// The extrusion vector (its length the extrusion's unit); answers the profile.
class KRO_EXCHANGE_EXPORT KROIExchangeTabulatedCylinder : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeTabulatedCylinder)
 public:
  virtual KROBaseUnknown_var GetTabulatedCylinderData(double direction[3], double& reserved1, double& reserved2,
                                                      KROBaseUnknown_var& unused) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeTabulatedCylinder);

class KRO_EXCHANGE_EXPORT KROIExchangeBSplineSurface : public KROIExchangeSurface {
  KRO_DECLARE_INTERFACE(KROIExchangeBSplineSurface)
 public:
  // Per direction (u, v): degree, pole count, flat knot vector length,
  // periodic flags, closed flags; the rational flag; a count left 0.
  virtual void GetBSplineInfo(int degree[2], int count[2], int knotCount[2], short& rational, short periodic[2],
                              short closed[2], int& reserved, KROBaseUnknown_var& unused) = 0;
  // Poles (i, j) at i + j x u count, three doubles each; weights likewise.
  virtual void GetBSplineData(int pointCount, int uKnotCount, int vKnotCount, int weightCount, double* points,
                              double* uKnots, double* vKnots, double* weights) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeBSplineSurface);

// ---- topology

class KROIExchangeEdgeUse;
class KROIExchangeEdge;
class KROIExchangeLoop;
class KROIExchangeFace;
class KROIExchangeShell;
class KROIExchangeVolume;

class KRO_EXCHANGE_EXPORT KROIExchangeVertex : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeVertex)
 public:
  virtual void GetPoint(double xyz[3]) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeVertex);

class KRO_EXCHANGE_EXPORT KROIExchangeEdge : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeEdge)
 public:
  virtual KROIExchangeCurve_var GetCurve() = 0;
  virtual KROIExchangeVertex_var GetStartVertex() = 0;
  virtual KROIExchangeVertex_var GetEndVertex() = 0;
  // 1 when the edge runs against its curve's parameter.
  virtual int IsParamReversed() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeEdge);

// A curve in a surface's parameter plane.
class KRO_EXCHANGE_EXPORT KROIExchangePCurve : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangePCurve)
};
KRO_DECLARE_HANDLER(KROIExchangePCurve);

class KRO_EXCHANGE_EXPORT KROIExchangeEdgeUse : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeEdgeUse)
 public:
  virtual KROIExchangeEdge_var GetEdge() = 0;
  // Non-zero when the loop runs against the edge.
  virtual int IsReversed() = 0;
  virtual KROIExchangePCurve_var GetPCurve() = 0;
  virtual HRESULT GetUseFlag(int* flag) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeEdgeUse);

KRO_DECLARE_LISTVAL(KROIExchangeEdgeUse_var);
KRO_DECLARE_LISTVAL(KROIExchangeEdge_var);

class KRO_EXCHANGE_EXPORT KROIExchangeLoop : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeLoop)
 public:
  virtual HRESULT IsOuterLoop(short* outer) = 0;
  // The uses in loop order (null when none).
  virtual KROListValKROIExchangeEdgeUse_var* EnumEdgeUses() = 0;
  virtual KROListValKROIExchangeEdge_var* EnumEdges() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeLoop);
KRO_DECLARE_LISTVAL(KROIExchangeLoop_var);

class KRO_EXCHANGE_EXPORT KROIExchangeFace : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeFace)
 public:
  // Outer loop first; the loops run counter-clockwise about the face's
  // normal, material on their left.
  virtual KROListValKROIExchangeLoop_var* EnumLoops() = 0;
  virtual KROIExchangeSurface_var GetSurface() = 0;
  // 1 when the face's normal is opposite to its surface's normal (Su x Sv
  // of the surface as the modeler holds it).
  virtual int IsParamReversed() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeFace);
KRO_DECLARE_LISTVAL(KROIExchangeFace_var);

class KRO_EXCHANGE_EXPORT KROIExchangeShell : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeShell)
 public:
  virtual KROListValKROIExchangeFace_var* EnumFaces() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeShell);
KRO_DECLARE_LISTVAL(KROIExchangeShell_var);

class KRO_EXCHANGE_EXPORT KROIExchangeVolume : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeVolume)
 public:
  // Outer shell first.
  virtual KROListValKROIExchangeShell_var* EnumShells() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeVolume);
KRO_DECLARE_LISTVAL(KROIExchangeVolume_var);

class KRO_EXCHANGE_EXPORT KROIExchangeSurfaceBody : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeSurfaceBody)
 public:
  virtual KROListValKROIExchangeVolume_var* EnumVolumes() = 0;
  // The shells that bound no volume.
  virtual KROListValKROIExchangeShell_var* EnumShells() = 0;
  virtual KROListValKROIExchangeFace_var* EnumFaces() = 0;
  virtual KROListValKROIExchangeEdge_var* EnumEdges() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeSurfaceBody);

#endif
