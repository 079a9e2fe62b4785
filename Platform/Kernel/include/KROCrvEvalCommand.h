#ifndef KROCrvEvalCommand_h
#define KROCrvEvalCommand_h
#include "KROCrvParam.h"
#include "KROKernelExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;

// A reusable evaluation of curves: what to compute is fixed once (the
// point, the first and the second derivative, by flags), then each Run
// evaluates one curve at one parameter and keeps the answers until the
// next Run.
class KRO_KERNEL_EXPORT KROCrvEvalCommand {
 public:
  enum Flag { Point = 1, FirstDerivative = 2, SecondDerivative = 4 };
  // Raises KROGeoObInError "GeoObInValue" for flags outside 1..7.
  explicit KROCrvEvalCommand(int flags = Point);
  int GetFlags() const { return _flags; }
  void SetFlags(int flags);
  // Raises "GeoObInNull" for a null curve and "GeoObInNotValuable" for a
  // parameter that is not valuable.
  void Run(const KROCurve* curve, const KROCrvParam& param);
  void Run(const KROCurve* curve, double t);
  // 1 when the last Run computed that answer.
  int IsComputed(Flag flag) const { return (_done & flag) ? 1 : 0; }
  // The answers of the last Run; reading one that was not computed raises
  // "GeoObInNotValuable".
  const KROMathPoint& GetPoint() const;
  const KROMathVector& GetFirstDerivative() const;
  const KROMathVector& GetSecondDerivative() const;

 private:
  int _flags;
  int _done = 0;
  KROMathPoint _point;
  KROMathVector _d1;
  KROMathVector _d2;
};
#endif
