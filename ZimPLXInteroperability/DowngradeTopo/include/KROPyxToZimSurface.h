#ifndef KROPyxToZimSurface_h
#define KROPyxToZimSurface_h
// Converters of surfaces and of pcurves given by themselves.
#include "KROCrvParam.h"
#include "KROMathTransformation.h"
#include "KROPyxToZimAssociation.h"
#include "KROSurLimits.h"

class KRONurbsSurface;
class KROPCurve;
class KROSurface;

// The older surface of a newer surface: an exact older plane (keeping the
// surface's parameter transformations for the pcurves on it) or a fitted
// B-spline (keeping the fitted NURBS surface), widened first to hold every
// pcurve registered on it. An older surface not marked as a face's is
// erased with the converter.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimSurface : public PyxToZimAssociation {
 public:
  PyxToZimSurface(KROGeoFactory* factory, KROSurface* surface, KROGeoFactory* zimFactory, int key,
                  KROListPtrPyxToZimAssociation& list);
  ~PyxToZimSurface() override;
  void Convert() override;
  void CollectSubObjects() override {}
  // Registers a pcurve on the surface over its limits widened to first and
  // second when given; its box, carried by its whole periods (below) and
  // clamped to the surface's maximal limits, is added to the limits the
  // surface is made over.
  void AddPCurveRange(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second);
  // The whole periods of a periodic surface that carry a pcurve's box
  // (between first and second when both are given, else over its limits)
  // into the surface's maximal limits, in u and v: 0 where the box lies
  // there already, or where no whole period puts all of it there. A pcurve
  // of a periodic surface may run a period or more away from them; the
  // older surface is made over them only.
  void GetPeriodShift(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second, double& du,
                      double& dv) const;
  // The parameter transformations of a pcurve on the surface: the plane's
  // (above) after the pcurve's whole periods. Null where both are the
  // identity; u and v hold them otherwise.
  void GetParamTransformations(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                               KROMathTransformation1D& u, KROMathTransformation1D& v, KROMathTransformation1D*& pu,
                               KROMathTransformation1D*& pv) const;
  KRONurbsSurface* GetFittedSurface() const { return _fitted; }
  // Null but for planes and offsets of planes.
  void GetParamTransformations(KROMathTransformation1D*& u, KROMathTransformation1D*& v) const;
  void MarkAsFace() { _face = 1; }
  short IsMarkedAsFace() const { return _face; }
  const KROSurLimits& GetAccumulatedLimits() const { return _limits; }

 private:
  KRONurbsSurface* _fitted = nullptr;
  bool _transformations = false;
  KROMathTransformation1D _u;
  KROMathTransformation1D _v;
  KROSurLimits _limits;
  short _face = 0;
};

// A pcurve given by itself: an older edge and curve on the older element
// of its support. A pcurve too small for the older model gives a null
// result and no error.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimIsolatedPCurve : public PyxToZimAssociation {
 public:
  PyxToZimIsolatedPCurve(KROGeoFactory* factory, KROPCurve* pcurve, KROGeoFactory* zimFactory, int key,
                         KROListPtrPyxToZimAssociation& list);
  void Convert() override;
  void CollectSubObjects() override;
  int GetZimEdge() const { return _edge; }
  int GetZimCurve() const { return _curve; }

 private:
  int _curve = 0;
  int _edge = 0;
};

#endif
