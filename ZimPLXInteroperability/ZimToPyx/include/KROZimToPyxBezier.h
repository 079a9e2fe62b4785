#ifndef KROZimToPyxBezier_h
#define KROZimToPyxBezier_h
// Translators of older polynomial curves (and of parabolas and hyperbolas,
// whose polynomial definition is copied into a new polynomial curve).
#include <memory>

#include "KROZimToPyx.h"

class KROFrFNurbsMultiForm;

// A polynomial curve: its arcs as one curve form, reparametrised for C1
// and by the lengths of its control polygon where the spans disagree with
// them by more than a factor 10, its removable knots removed within the
// model's curve tolerance (knots where the curvature jumps are kept), then
// one C2 NURBS curve per smooth piece. The ends must meet the older
// curve's within the point tolerance (KROInteropInternalError CurveError);
// a failing run removes from the factory every curve it made.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxBezierCurve : public KROZimToPyx {
 public:
  KROZimToPyxBezierCurve(NOVRAModel*& model, int element, KROGeoFactory* factory, int flag);
  void Run(KROZimToPyxHashTable& table) override;
  // The older curve as one curve form (the caller owns it).
  KROFrFNurbsMultiForm* ComputeMultiFormFromZimCurve();
};

// Parabola (22) and hyperbola (23): the polynomial definition copied into a
// new older polynomial curve, translated by a polynomial curve translator;
// the copy is erased with the translator.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxConicByPolynomial : public KROZimToPyx {
 public:
  KROZimToPyxConicByPolynomial(NOVRAModel*& model, int element, KROGeoFactory* factory);
  ~KROZimToPyxConicByPolynomial() override;
  KROZimToPyxConicByPolynomial(const KROZimToPyxConicByPolynomial&) = delete;
  KROZimToPyxConicByPolynomial& operator=(const KROZimToPyxConicByPolynomial&) = delete;
  void Run(KROZimToPyxHashTable& table) override;
  // The older polynomial curve made for the translation (0 when none).
  int GetCopiedElement() const { return _copy; }

 private:
  int _copy = 0;
  std::unique_ptr<KROZimToPyxBezierCurve> _sub;
};

#endif
