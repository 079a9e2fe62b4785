#ifndef KROZimToPyxBezier_h
#define KROZimToPyxBezier_h
// Translators of older polynomial curves (and of parabolas and hyperbolas,
// whose polynomial definition is copied into a new polynomial curve).
#include <memory>

#include "KROZimToPyx.h"
#include "KROZimToPyxSurface.h"

class KROFrFNurbsBipar;
class KROFrFNurbsMultiForm;
class KRONurbsSurface;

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

// A polynomial surface: its patches as one surface form, reparametrised for
// C1 and by its control polygons (as the curve), its removable knots
// removed within the model's surface tolerance unless the patches do not
// join (or the parameterisation had to be repaired), then one C2 NURBS
// surface per block between nodal cuts. Results are numbered as the
// patch-to-surface table: blocks of V ranges inside U ranges, the V range
// running fastest. When the patches do not join, each surface carries its
// own older patch's poles. A failing run removes from the factory every
// surface it made and leaves no result.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxBezierSurface : public KROZimToPyxSurface {
 public:
  KROZimToPyxBezierSurface(NOVRAModel*& model, int element, KROGeoFactory* factory);
  ~KROZimToPyxBezierSurface() override;
  KROZimToPyxBezierSurface(const KROZimToPyxBezierSurface&) = delete;
  KROZimToPyxBezierSurface& operator=(const KROZimToPyxBezierSurface&) = delete;
  void Run(KROZimToPyxHashTable& table) override;
  // The patches as one B-spline form, its knots spaced as the mean
  // control-polygon lengths of the spans.
  void ComputeNurbsSurData() override;

  // The number (from 1) of the result that holds patch (uPatch, vPatch)
  // of the optimised form (from 1); 0 outside.
  long GetNumExplodedSupport(long uPatch, long vPatch) const;
  // Initial patch numbers (from 1) to the optimised form's, in place.
  void UpdatePatchNumber(long count, int* uPatches, int* vPatches) const;
  // Maps the poles of a 2D arc given in the local parameters of initial
  // patch (uPatch, vPatch) to the surface's parameters.
  void SynchronizePArcMultiForm(int uPatch, int vPatch, KROFrFNurbsMultiForm* arc) const;
  // 1 when the patches did not join within the model's tolerance or the
  // parameterisation was repaired.
  int GetDiscontinuity() const { return _discontinuity; }
  // The knot values before the knot removal (distinct, in order).
  const std::vector<double>& GetKnotsBeforeU() const { return _knotsU; }
  const std::vector<double>& GetKnotsBeforeV() const { return _knotsV; }

  // For initial patches i = 1 .. before.size() - 1, the offset that added to
  // i gives the patch of the knots after that contains it.
  static std::vector<int> ComputePartNumberOffset(const std::vector<double>& before,
                                                  const std::vector<double>& after);

 private:
  void SetCutData();
  void ResetDiscontinuities(std::vector<KRONurbsSurface*>& surfaces, const double* poles, int orderU,
                            int orderV) const;

  std::unique_ptr<KROFrFNurbsBipar> _form;
  std::vector<double> _knotsU, _knotsV;
  std::vector<int> _offsetU, _offsetV;
  std::vector<int> _table;
  int _patchesV = 0;
  int _discontinuity = 0;
};

// A net: made by the older model into a polynomial surface through its
// points (gsssnt), which a polynomial surface translator, kept as the
// effective support, translates; this translator takes over its counts,
// cuts and results. The surface made is erased with the translator (a
// failed erase is traced, never raised). A failing run leaves no result.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxNet : public KROZimToPyxSurface {
 public:
  KROZimToPyxNet(NOVRAModel*& model, int element, KROGeoFactory* factory);
  ~KROZimToPyxNet() override;
  KROZimToPyxNet(const KROZimToPyxNet&) = delete;
  KROZimToPyxNet& operator=(const KROZimToPyxNet&) = delete;
  void Run(KROZimToPyxHashTable& table) override;
  // The older polynomial surface made from the net.
  int GetSurfaceElement() const { return _surface; }

 private:
  int _surface = 0;
};

#endif
