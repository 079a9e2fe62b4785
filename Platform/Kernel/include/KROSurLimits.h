#ifndef KROSurLimits_h
#define KROSurLimits_h
#include <cstdint>

#include "KROKernelExport.h"
#include "KROSurParam.h"

class KROSurface;

// A box of surface parameters: the low corner (uMin, vMin) and the high
// corner (uMax, vMax), bound to a surface (rebindable), or empty.
class KRO_KERNEL_EXPORT KROSurLimits {
 public:
  KROSurLimits();
  // The corners are sorted per direction.
  KROSurLimits(const KROSurParam& low, const KROSurParam& high);
  KROSurLimits(double uMin, double uMax, double vMin, double vMax, const KROSurface* reference = nullptr);

  int IsEmpty() const { return _empty ? 1 : 0; }
  void SetEmpty();

  void SetLimits(const KROSurParam& low, const KROSurParam& high);
  void SetLimits(double uMin, double uMax, double vMin, double vMax);

  // Corners; on empty limits they are not valuable.
  void GetLow(KROSurParam& low) const;
  void GetHigh(KROSurParam& high) const;
  KROSurParam GetLow() const;
  KROSurParam GetHigh() const;
  void GetExtremities(KROSurParam& low, KROSurParam& high) const;
  // Raises KROGeoObInError "GeoObInEmptyLimits" on empty limits.
  void GetExtremities(double& uMin, double& uMax, double& vMin, double& vMax) const;
  double GetUMin() const;
  double GetUMax() const;
  double GetVMin() const;
  double GetVMax() const;

  // The parameter at ratios of the box in u and v.
  KROSurParam GetParamAtRatio(double ratioU, double ratioV) const;

  const KROSurface* GetReference() const { return _reference; }
  void SetReference(const KROSurface* reference) { _reference = reference; }

  // 1 when the parameter lies inside the box grown by tol, else 0.
  int IsContaining(const KROSurParam& param, double tol = 0.0) const;
  int IsContaining(double u, double v, double tol = 0.0) const;
  int IsContaining(const KROSurLimits& other, double tol = 0.0) const;
  // The two boxes (grown by tol) share a point.
  int Meets(const KROSurLimits& other, double tol = 0.0) const;

  // Grows the box to hold the parameter or the other box.
  void Widen(const KROSurParam& param);
  void Widen(double u, double v);
  void Widen(const KROSurLimits& other);
  // Grows the box by d on every side.
  void Inflate(double du, double dv);
  // Keeps the common part; answers 0 (and empties) when there is none.
  int Intersect(const KROSurLimits& other);

  // Same u range (or v range) within tol.
  int IsEqualU(const KROSurLimits& other, double tol = 0.0) const;
  int IsEqualV(const KROSurLimits& other, double tol = 0.0) const;
  int IsEqual(const KROSurLimits& other, double tol = 0.0) const { return IsEqualU(other, tol) && IsEqualV(other, tol); }

 private:
  double _uMin, _uMax, _vMin, _vMax;
  const KROSurface* _reference;
  bool _empty;
};
#endif
