#ifndef KROZimToPyxPCurve_h
#define KROZimToPyxPCurve_h
// Translator of older edges (curves on a support) into pcurves on the
// surface the support became. The support is the only prerequisite. On a
// plane, lines, circles and ellipses are rebuilt exactly (PLine, PCircle,
// PEllipse); the orientation is -1 when the result runs against the edge.
// On a cylinder, cone, sphere or torus an iso-parametric edge (its start,
// middle and end share one parameter of the surface) is one PLine, an end
// on the seam of a closed surface moved to the side the edge runs on; any
// other edge is rebuilt from its pcurve in the older surface's parameters,
// mapped onto the newer ones, and accepted when its ends and length are the
// edge's, else its 3D curve is projected onto the surface. Every other
// edge (other curves on planes, other supports, supports split into
// several surfaces) goes through the general pcurve conversion
// (FromZimPCurveToPyxPNurbs); on a NURBS support cut at its knots below C2
// the edge is cut there too, each piece on its surface. In mode 1 a single closed result is
// delivered as two halves.
#include <utility>
#include <vector>

#include "KROZimToPyx.h"

class KROMathPoint;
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
  // Removes the results from the factory (the support's surfaces stay) and
  // forgets them.
  void DiscardResults();

 private:
  // The angle ranges of a conic: the whole, or two halves for a full turn
  // in mode 1.
  std::vector<std::pair<double, double>> Arcs(double start, double end) const;
  void CutAreteOnPlane(KROPlane* plane);
  static bool IsElementary(KROGeometry* surface);
  // 1 when the older edge is iso-parametric on its support; points receive
  // its 3D start, middle and end, isoKind and isoValue the older constant
  // parameter (1 the first, 2 the second) and its value.
  int IsIsoPar(KROMathPoint* points = nullptr, int* isoKind = nullptr, double* isoValue = nullptr) const;
  // The PLine of an iso-parametric edge from its start, middle and end;
  // false when the points do not tell which parameter is constant. On a
  // closed surface an edge on the seam takes the seam value on the side of
  // the older iso's neighbours.
  bool IsoPLine(KROSurface* surface, const KROMathPoint* points, int isoKind, double isoValue);
  // The varying newer parameter (v when u is constant, else u) a quarter
  // along the older edge (its 3D curve, else its pcurve); false when it
  // cannot be read.
  bool QuarterAlong(KROSurface* surface, bool uConstant, double& value) const;
  void ConvertToPNurbs();
  // An edge on a NURBS support that its translation cut into several
  // surfaces at the knots below C2 (a ruled support's rows, for one): cut
  // at those knots, one run of pcurves per surface it crosses, in order.
  void CutAreteOnSurC2();
  // The general conversion's pcurves replaced by the PLines between their
  // ends.
  void ConvertToPLines(KROSurface* surface);
  void KROZimToPyxPasteEdgeOverConicSurface(KROSurface* surface, int& failed);
  void CutAreteOnSurConique(KROSurface* surface, KROZimToPyxHashTable& table);
  std::vector<KROGeometry*> KROZimToPyxEdgeOnConic(KROSurface* surface, double tolerance);
  // Which newer parameter is constant (dir: 0 U, 1 V, 2 undecided) where the
  // older one of that direction (0: first, 1: second) is, and whether the
  // other newer parameter grows with the older one (sense 1) or not (-1).
  void Cherche_Iso_conique(KROSurface* surface, int direction, int& dir, int& sense) const;
  // The newer parameters of the older surface's points at params.
  void Eval3pt(KROSurface* surface, const double params[3][2], double u[3], double v[3]) const;
  // The newer constant parameter (dir as above) and its value along the
  // older iso a quarter away from isoValue (isoKind 1: the first older
  // parameter constant, 2: the second), off the seam.
  void Cherche_sens_IsoPyx(KROSurface* surface, int isoKind, double isoValue, int& dir, double& iso) const;
  // The orientation from the ends of the results and of the older edge.
  void ComputeOrientation();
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
