#ifndef KROSurfaceClosure_h
#define KROSurfaceClosure_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROGeoFactory;
class KROPCurve;
class KROPoint;
class KROPointOnEdgeCurve;
class KROSurface;

// Closure of a surface in one direction over a box of parameters: iso type
// 1 compares the two border isos u = low and u = high, type 2 the isos
// v = low and v = high. The surface is closed with position continuity (G0)
// when the two isos meet everywhere within the resolution (bounded over
// pieces halved until decided), directly (v to v) or reversed (v to low +
// high - v);
// with tangent-plane continuity (G1) when moreover the normals agree within
// the angular resolution, up to the sense. The answers are computed on the
// first query after a change.
class KRO_GEOMALGOS_EXPORT KROSurfaceClosure : public KROGeoOperator {
 public:
  // Limits null: the surface's current limits. Raises KROGeoOpInError for
  // a null surface, empty limits or an iso type other than 1 or 2.
  KROSurfaceClosure(KROGeoFactory* factory, KROSurface* surface, const KROSurLimits* limits = nullptr,
                    int isoType = 1);
  void SetLimits(const KROSurLimits& limits);
  void SetIsoparType(int isoType);
  void Run() override;
  int IsClosedG0();
  int IsClosedG1();
  // The parameter facing p across the closure (p on either border); answers
  // 0 when the surface is not closed with position continuity.
  int GetParamReport(const KROSurParam& p, KROSurParam& report);
  // 1 when the closure pairs the borders directly, -1 reversed, 0 not closed.
  int GetReportSense();

 private:
  void Ensure();
  KROSurface* _surface;
  KROSurLimits _limits;
  int _iso;
  int _g0 = 0;
  int _g1 = 0;
  int _sense = 0;
};

// Where curves and parameters lie against the borders of a surface's
// parameter box (the surface's current limits, or reference limits) and its
// closures. Border indices: 0 the border u = low, 1 u = high, 2 v = low,
// 3 v = high. Tests are made in 3D within the factory's resolution.
class KRO_GEOMALGOS_EXPORT KROPositionVsSurfaceBorder {
 public:
  // 1 when the parameter lies on the border `border` of the limits.
  static int IsBorder(const KROSurParam& uv, const KROSurface* surface, const KROSurLimits& limits, int border);
  // 1 when the pcurve lies along a border of its surface's current limits:
  // borders[i] is 1 for each border it runs along (0 otherwise) and `side`
  // its iso orientation: +1 when it runs towards increasing parameter along
  // that border, -1 otherwise.
  static int IsBorder(const KROPCurve* pcurve, int borders[4], int* side);
  // An edge curve or a pcurve against a surface: 1 when the curve (or one
  // of the edge curve's pcurves on the surface) lies on a border of the
  // surface's limits; then the border pcurve, its border index and its iso
  // orientation.
  static int IsBorder(const KROCurve* curve, const KROSurface* surface, KROPCurve** borderPCurve, int* border,
                      int* orientation);
  // 1 when the curve's pcurve on the surface is an iso: direction 1 (u
  // constant) or 2 (v constant), the constant, and the orientation (+1 when
  // the free parameter grows along the curve); 0 when it is not an iso;
  // 2 when the curve has no pcurve on the surface.
  static int IsIsoParametric(const KROCurve* curve, const KROSurface* surface, int* direction, double* value,
                             int* orientation);
  // 0 when the pcurve lies on no closure of its surface; 1 when it lies on
  // the closure in u (a border u = low or high of a direction closed with
  // position continuity), 2 in v; side -1 on the low border, +1 on the high.
  static int GetClosureNumber(const KROPCurve* pcurve, int* side);
  // The closures a point of an edge curve lies on, one after the other:
  // `cursor` starts at 0 and moves on at each call. Each call answers 1 with
  // the next pcurve of the point's edge curve (held directly, in order) that
  // lies on a closure of its surface, the point's position on that closure
  // (the side of that pcurve: -1 the low border, +1 the high one) and the
  // closure number (1 u, 2 v); 0 when none is left. Raises KROGeoOpInError
  // "GeoOpInNullPoint" for a null point.
  static int NextClosure(const KROPointOnEdgeCurve* point, int& cursor, KROPCurve** closurePCurve, int* position,
                         int* closureNumber);
  // Which side of the closure `closureNumber` (1 u, 2 v) of the surface's
  // limits a point lies on: -1 the low border, +1 the high one, 0 neither.
  // A point of an edge curve is placed by its parameter on the first pcurve
  // of its edge curve on that surface (so a point of a seam edge curve is
  // on the side of that pcurve), any other point by its parameters on the
  // surface. Parameters compare within the resolution's image through the
  // surface's first derivatives. Raises "GeoOpInNullPoint" or
  // "GeoOpInNullSurface" for null input, "GeoOpInValue" for a closure
  // number other than 1 or 2.
  static int GetPosVsClosure(const KROPoint* point, const KROSurface* surface, int closureNumber);
};

#endif
