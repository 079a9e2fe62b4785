#ifndef KROZimToPyxNurbs_h
#define KROZimToPyxNurbs_h
// Translator of older NURBS curves: cut where less than twice continuously
// differentiable, one newer NURBS curve per piece between the curve's
// limits.
#include <memory>
#include <vector>

#include "KROZimToPyx.h"
#include "KROZimToPyxSurface.h"

class KROBaseUnknown;
class KROFrFNurbsBipar;

class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxNurbsCurve : public KROZimToPyx {
 public:
  KROZimToPyxNurbsCurve(NOVRAModel*& model, int element, KROGeoFactory* factory);
  // Erases the older pieces the cut made.
  ~KROZimToPyxNurbsCurve() override;
  KROZimToPyxNurbsCurve(const KROZimToPyxNurbsCurve&) = delete;
  KROZimToPyxNurbsCurve& operator=(const KROZimToPyxNurbsCurve&) = delete;
  void Run(KROZimToPyxHashTable& table) override;
  // Number of pieces translated when the curve was cut.
  int GetNbPieces() const { return _pieces; }

  // The cut parameters limited to [start, end] (sorted): see the source.
  static void ConstructNodalCut(double start, double end, int nbKnots, const double* knots,
                                std::vector<double>& cuts, int& startOnKnot, int& endOnKnot);

 private:
  KROGeometry* ComputeNurbsToPyx(int element);
  int _pieces = 0;
  std::vector<int> _made;
};

// Older NURBS surface: read as one surface form (poles and weights turned
// from V index outer to U index outer together), limited to its limits,
// one newer NURBS surface per block between the knots below C2 (U blocks
// inner, as the conversion makes them). A failing run leaves no result
// and removes from the factory what it made.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxNurbsSurface : public KROZimToPyxSurface {
 public:
  KROZimToPyxNurbsSurface(NOVRAModel*& model, int element, KROGeoFactory* factory);
  ~KROZimToPyxNurbsSurface() override;
  KROZimToPyxNurbsSurface(const KROZimToPyxNurbsSurface&) = delete;
  KROZimToPyxNurbsSurface& operator=(const KROZimToPyxNurbsSurface&) = delete;
  void Run(KROZimToPyxHashTable& table) override;
  // The older poles, weights and knots as they are stored.
  void ComputeNurbsSurData() override;
  // The older surface's form (null before the first run).
  const KROFrFNurbsBipar* GetForm() const { return _form.get(); }

 private:
  void ReadZimData();
  void SetCutData();
  std::unique_ptr<KROFrFNurbsBipar> _form;
};

#endif
