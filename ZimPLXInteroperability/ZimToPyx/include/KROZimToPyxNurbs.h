#ifndef KROZimToPyxNurbs_h
#define KROZimToPyxNurbs_h
// Translator of older NURBS curves: cut where less than twice continuously
// differentiable, one newer NURBS curve per piece between the curve's
// limits.
#include <vector>

#include "KROZimToPyx.h"

class KROBaseUnknown;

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

#endif
