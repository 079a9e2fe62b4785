#ifndef KROPyxToZimPCurve_h
#define KROPyxToZimPCurve_h
// A newer pcurve written into an older model as an edge on the older
// element of its support: exactly for a line of a plane (the older line
// between its ends, laid on the plane), else by fitting the pcurve to a
// NURBS pcurve in the older support's parameters (each arc on its own
// poles). The edge holds its 3D curve.
#include "KROCrvParam.h"
#include "KRODowngradeGeomExport.h"

class KROGeoFactory;
class KROMathTransformation1D;
class KRONurbsSurface;
class KROPCurve;

class KRO_DOWNGRADEGEOM_EXPORT PyxToZimPCurveConvert {
 public:
  // The whole pcurve, in the sense given (+1 when not given). u and v map
  // the support's newer parameters onto the older support's (null: the
  // identity); nurbs is the surface fitted for a support that is no older
  // plane.
  PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, short sense, int support,
                        KRONurbsSurface* nurbs, KROMathTransformation1D* u, KROMathTransformation1D* v);
  PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, int support, KRONurbsSurface* nurbs,
                        KROMathTransformation1D* u, KROMathTransformation1D* v);
  // The part between start and end.
  PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, short sense, const KROCrvParam& start,
                        const KROCrvParam& end, int support, KRONurbsSurface* nurbs, KROMathTransformation1D* u,
                        KROMathTransformation1D* v);

  // The edge alone is wanted: GetZimCurve answers 0 (the edge keeps its
  // 3D curve, which the older edge cannot go without).
  void SetEdgeOnly();
  // Makes the edge (and its curve). Raises the errors of KRODowngradeErrors.h:
  // a line of a plane between confused ends, or a pcurve too short for the
  // older model, raises PyxToZimGeometryInternalError 0x2000a.
  void EdgeConvert();
  int GetZimEdge() const { return _edge; }
  int GetZimCurve() const { return _curve; }

 private:
  KROPCurve* _pcurve;
  KRONurbsSurface* _nurbs;
  KROMathTransformation1D* _u;
  KROMathTransformation1D* _v;
  int _relimit;
  int _model;
  KROCrvParam _start;
  KROCrvParam _end;
  int _edge = 0;
  int _support;
  int _makeCurve = 1;
  int _curve = 0;
  KROGeoFactory* _factory;
  short _sense;
};

class KROCurve;
class KROGeometry;

// The older curve of a curve of an edge between two of its parameters
// (relimit non-zero) or whole: a pcurve on a fitted support (nurbs given)
// through the pcurve conversion (its edge bound as a curve when edgeOnly,
// else its curve); any other curve through the geometry translators over
// the part between the two parameters (for start above end, the part
// between them: across the seam of a closed curve). Answers the older
// element bound as a newer curve (one reference for the caller) and its
// number in element.
KRO_DOWNGRADEGEOM_EXPORT KROGeometry* CreateZimRelimitedCurve(KROGeoFactory* factory, KROGeoFactory* zimContainer,
                                                              const KROCurve* curve, short sense, int relimit,
                                                              KROCrvParam*& start, KROCrvParam*& end, int edgeOnly,
                                                              int support, KRONurbsSurface* nurbs,
                                                              KROMathTransformation1D* u, KROMathTransformation1D* v,
                                                              int& element);

// The edge and curve elements made by a fitting.
struct ZimEdgeFittingResult {
  int edge = 0;
  int curve = 0;
};

#endif
