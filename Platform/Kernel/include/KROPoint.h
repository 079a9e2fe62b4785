#ifndef KROPoint_h
#define KROPoint_h
#include "KROCrvParam.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"

class KROCurve;
class KROSurface;
class KROCartesianPoint;

// A point of the kernel: a 3D position. A point may also hold
// representations: other points attached to it that stand for the same
// location (a vertex's points on curves, surfaces and edge curves). A point
// uses the points attached to it; removing it removes the attached points
// that nothing else uses.
class KRO_KERNEL_EXPORT KROPoint : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROPoint)
 public:
  // The 3D position.
  virtual KROMathPoint GetMathPoint() const = 0;

  // Representations, positions from 1 in attachment order.
  virtual int GetNbRepresentations() const = 0;
  virtual KROPoint* GetRepresentation(int position) const = 0;
  // Attaches a point as a representation. Answers 1 when attached, 0 when it
  // was already attached. Raises KROGeoObInError for a null, removed or
  // foreign point, and for a point that already holds this one (a cycle).
  virtual int AttachPoint(KROPoint* point) = 0;
  // Answers 1 when the point was attached and is detached now, 0 otherwise.
  virtual int DetachPoint(KROPoint* point) = 0;

  // ---- helpers built on the operations above
  void GetCoord(double& x, double& y, double& z) const;
  void GetCoord(double coord[3]) const;
  void GetRepresentations(KROListPtr<KROPoint>& points) const;
  int HasRepresentation(const KROPoint* point) const;
  // The (u, v) of the point on the surface: this point and its
  // representations are searched breadth first; a point on that surface
  // gives it directly, a point on a curve through the curve's pcurve on the
  // surface (the curve itself when it is such a pcurve, else the pcurve of
  // that surface in the edge curve, the parameter carried onto it). The
  // first hit ends the search. Answers 1 when found.
  int GetSurParamOn(const KROSurface* surface, KROSurParam& param) const;
  // The parameter of the point on the curve, searched the same way among
  // points on curves and edge curves (the curve, or an edge curve holding
  // it). Answers 1 when found.
  int GetCrvParamOn(const KROCurve* curve, KROCrvParam& param) const;
  // The first Cartesian point met breadth first (this point included), or
  // null. IncludesCartesianPoint answers 1 when there is one.
  KROCartesianPoint* GetCartesianPoint() const;
  int IncludesCartesianPoint() const;

 protected:
  KROPoint() = default;
};

KRO_DECLARE_LISTPTR(KROPoint);
#endif
