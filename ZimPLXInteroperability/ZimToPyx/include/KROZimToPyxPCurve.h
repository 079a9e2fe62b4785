#ifndef KROZimToPyxPCurve_h
#define KROZimToPyxPCurve_h
// Translator of older edges (curves on a support) into pcurves on the
// surface the support became. The support is the only prerequisite. On a
// plane, lines, circles and ellipses are rebuilt exactly (PLine, PCircle,
// PEllipse); the orientation is -1 when the result runs against the edge.
// On any other single surface, an edge whose start, middle and end share
// one parameter of the surface is iso-parametric: one PLine, an end on the
// seam of a closed surface moved to the side the edge runs on. In mode 1 a
// single closed result is delivered as two halves.
#include <utility>
#include <vector>

#include "KROZimToPyx.h"

class KROPlane;
class KROSurface;

class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxPCurve : public KROZimToPyx {
 public:
  KROZimToPyxPCurve(NOVRAModel*& model, int element, KROGeoFactory* factory);
  void SetPreReqList() override;
  // No error leaves: a failing run has no result.
  void Run(KROZimToPyxHashTable& table) override;
  // Mode 1 delivers a full circle or ellipse as two halves; 0 keeps the
  // mode.
  void SetTransfertMode(int mode) {
    if (mode) _mode = mode;
  }
  int GetTransfertMode() const { return _mode; }

 private:
  // The angle ranges of a conic: the whole, or two halves for a full turn
  // in mode 1.
  std::vector<std::pair<double, double>> Arcs(double start, double end) const;
  void CutAreteOnPlane(KROPlane* plane);
  void CutAreteOnIsoPar(KROSurface* surface, KROZimToPyxHashTable& table);
  void ConvertPCurveToPLine(int curve, KROPlane* plane);
  void ConvertCirToPCir(int curve, KROPlane* plane, int& converted);
  void ConvertEllToPEll(int curve, KROPlane* plane, int& converted);
  // Mode 1: a single result that closes on itself (its ends within the
  // model's tolerance, its length above 10 times their gap) is split at
  // half its length into two pcurves.
  void Disconnect();

  KROZimToPyx* _support = nullptr;
  int _mode = 0;
};

// The older 3D curve of an edge (stored 249): along chain 124 from the edge
// to its first element of another type, then along chain 122 to the first
// geometric element; 0 (type and subtype 0) when there is none.
KRO_LEGACYGEOMUPGRADE_EXPORT void FindCurve(int edge, int& curve, int& type, int& subtype);

#endif
