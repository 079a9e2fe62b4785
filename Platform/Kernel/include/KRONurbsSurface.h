#ifndef KRONurbsSurface_h
#define KRONurbsSurface_h
#include "KROKnotVector.h"
#include "KROSurface.h"

class KROMathGridOfPoints;

// NURBS surface; (u, v) are knot parameters. Poles are numbered (i, j),
// i along u from 1, j along v from 1.
class KRO_KERNEL_EXPORT KRONurbsSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KRONurbsSurface)
 public:
  virtual KROKnotVector GetUKnotVector() const = 0;
  virtual KROKnotVector GetVKnotVector() const = 0;
  virtual int GetUDegree() const = 0;
  virtual int GetVDegree() const = 0;
  virtual int IsRational() const = 0;
  virtual int GetNbUPoles() const = 0;
  virtual int GetNbVPoles() const = 0;
  virtual KROMathPoint GetPole(int i, int j) const = 0;
  virtual double GetWeight(int i, int j) const = 0;
  // Replaces one pole (the shape changes; parameters stay).
  virtual void SetPole(int i, int j, const KROMathPoint& pole) = 0;
  // Replaces every pole from a grid of nU x nV points (grid (i, j) to pole
  // (i, j)); a grid of another size raises KROGeoObInError.
  void SetPoles(const KROMathGridOfPoints& grid);

 protected:
  KRONurbsSurface() = default;
};

// Bezier surface: a NURBS surface of one patch over [0, 1] x [0, 1].
class KRO_KERNEL_EXPORT KROBezierSurface : public KRONurbsSurface {
  KRO_DECLARE_INTERFACE(KROBezierSurface)
 protected:
  KROBezierSurface() = default;
};
#endif
