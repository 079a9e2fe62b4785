#ifndef KROSurParam_h
#define KROSurParam_h
#include <cstdint>
#include <string>

#include "KROKernelExport.h"

class KROSurface;

// A parameter on a surface: u and v, each an index (always 0 for the
// kernel's global parameters) and a value, with the parametrisation it
// belongs to (the surface it was made for; null when free). A
// default-constructed parameter is "not valuable": reading it raises
// KROGeoObInError "GeoObInNotValuable".
class KRO_KERNEL_EXPORT KROSurParam {
 public:
  KROSurParam();
  KROSurParam(double u, double v, const KROSurface* reference = nullptr);
  KROSurParam(int32_t uIndex, double u, int32_t vIndex, double v, const KROSurface* reference = nullptr);
  // The parameter at a ratio between two corners, in both directions:
  // a + ratio (b - a); the reference of a.
  KROSurParam(const KROSurParam& a, const KROSurParam& b, double ratio);
  KROSurParam(const KROSurParam& a, const KROSurParam& b, double ratioU, double ratioV);

  int IsValuable() const { return _valuable ? 1 : 0; }
  void SetNotValuable() { _valuable = false; }

  void GetParams(double& u, double& v) const;
  double GetU() const;
  double GetV() const;
  int32_t GetUIndex() const;
  int32_t GetVIndex() const;
  // Sets the values (indices 0); the reference is kept.
  void SetParams(double u, double v);
  void SetU(double u);
  void SetV(double v);

  const KROSurface* GetReference() const { return _reference; }
  void SetReference(const KROSurface* reference) { _reference = reference; }

  // Two parameters are the same when u and v each differ by at most tol.
  int IsEqual(const KROSurParam& other, double tol) const;
  bool operator==(const KROSurParam& o) const { return IsEqual(o, 0.0) != 0; }
  bool operator!=(const KROSurParam& o) const { return !(*this == o); }

  // Weighted interpolation (1 - w) a + w b; the reference of a.
  static KROSurParam Interpolate(const KROSurParam& a, const KROSurParam& b, double w);

  // "(index,u)(index,v)" with two decimals, or "NotValuable".
  std::string ToString() const;

 private:
  int32_t _uIndex;
  int32_t _vIndex;
  double _u;
  double _v;
  const KROSurface* _reference;
  bool _valuable;
};
#endif
