#ifndef KROM2PyxSurfUtility_h
#define KROM2PyxSurfUtility_h
// Questions about the parameter box of a surface the face rebuild works in:
// which side of the box a parameter or a pcurve lies on, the nearest side
// and the projection onto it, the vector leaving the surface across a side,
// degenerate sides, closure, p-lines along or across sides, resolutions in
// parameter space, confusion of a pcurve with a side. One process-wide
// instance, KROM2PyxSurfaceUtility, serves the library.
#include "KROListPtr.h"
#include "KROM2PyxExport.h"

class KROM2PyxSurfaceSkip;
class KROMathVector;
class KROPCurve;
class KROPLine;
class KROSurface;
class KROSurParam;

// The sides of a parameter box, counterclockwise: 0 from (uMin, vMin) to
// (uMax, vMin), 1 from (uMax, vMin) to (uMax, vMax), 2 from (uMax, vMax) to
// (uMin, vMax), 3 from (uMin, vMax) to (uMin, vMin); 4 none (interior or
// not determined). A corner belongs to the side that starts at it.
enum KROM2PyxSide { KROM2PyxSideVMin = 0, KROM2PyxSideUMax = 1, KROM2PyxSideVMax = 2, KROM2PyxSideUMin = 3, KROM2PyxSideNone = 4 };

// Every operation needing the surface's factory raises
// KROInteropInternalError 0x20001 when the surface has none; messages go to
// the migration's error trace first. Temporary geometry is made in the
// surface's factory and removed before the answer.
class KRO_M2PYX_EXPORT KROM2PyxSurfUtility {
 public:
  KROM2PyxSurfUtility() = default;
  virtual ~KROM2PyxSurfUtility();
  KROM2PyxSurfUtility(const KROM2PyxSurfUtility&) = delete;
  KROM2PyxSurfUtility& operator=(const KROM2PyxSurfUtility&) = delete;

  // (s + 2) mod 4 for the four sides; none is its own opposite.
  KROM2PyxSide Opposite(KROM2PyxSide side) const;
  // The box corners (the surface's current limits) as (u, v) pairs.
  void GetGlobalExtremities(const KROSurface* surface, double low[2], double high[2]) const;
  // The corners bounding a side in counterclockwise order; nothing for none.
  void GetSurfBorderParams(const KROSurface* surface, KROM2PyxSide side, KROSurParam& start, KROSurParam& end) const;

  // The side the parameter lies on within 0.0001 in u and v (half the span
  // where a span is below 0.0002); none inside.
  KROM2PyxSide GetSide(const KROSurface* surface, const KROSurParam& param) const;
  // GetSide, and the nearest side by ComputeNearestSide when inside.
  KROM2PyxSide GetNearestSide(KROSurface* surface, const KROSurParam& param) const;
  // The side nearest to the parameter in 3D within the factory's
  // resolution, and the parameter projected onto it.
  KROM2PyxSide ComputeNearestSide(KROSurface* surface, const KROSurParam& param, KROSurParam& projected) const;
  // Sets the parameter on the side (bound to the surface); none leaves it.
  void AttractToSide(const KROSurface* surface, KROSurParam& param, KROM2PyxSide side) const;

  // The side a pcurve runs along: thinner than 0.0001 across it and within
  // 0.0002 of it; none otherwise.
  KROM2PyxSide GetSide(const KROPCurve* pcurve) const;
  // The side nearer to a pcurve thinner than 5 % of the span (at least
  // 0.001) across it; none otherwise.
  KROM2PyxSide GetNearestSide(const KROPCurve* pcurve) const;

  // The side's counterclockwise direction at the parameter (a degenerate
  // side replaced by the next one).
  void GetDirectBorderVector(KROSurface* surface, const KROSurParam& param, KROM2PyxSide side,
                             KROMathVector& vector) const;
  // The direction leaving the surface across the side; at a pole rebuilt
  // from the normal and the other derivative.
  void GetVectorOut(const KROSurface* surface, const KROSurParam& param, KROM2PyxSide side,
                    KROMathVector& vector) const;
  // Whether the surface maps the segment start-end (the side's corners when
  // null) to one point within tolerance (the factory's resolution when null).
  bool ComputeDegeneration(KROSurface* surface, KROM2PyxSide side, const KROSurParam* start = nullptr,
                           const KROSurParam* end = nullptr, const double* tolerance = nullptr) const;
  // Closure with position continuity in u and in v.
  void GetClosure(KROSurface* surface, int& closedInU, int& closedInV) const;

  // The p-line across the whole box through the parameter, normal to the
  // side and ending on it (the diagonal low to high for none).
  KROPLine* CreateNormalUVPLine(KROSurface* surface, const KROSurParam& param, KROM2PyxSide side) const;
  // The four sides as p-lines, in side order and counterclockwise; answers 4.
  int GetSurfaceBoundaries(KROSurface* surface, KROPLine* sides[4]) const;

  // A 3D resolution turned into resolutions in u and v at a parameter, or
  // over a pcurve's ends.
  void GetUVResolution(const KROSurface* surface, const KROSurParam& param, double resolution, double& ru,
                       double& rv) const;
  void GetUVResolution(const KROSurface* surface, const KROPCurve* pcurve, double resolution, double& ru,
                       double& rv) const;
  // The side a pcurve may be confused with (its p-line made in the factory
  // and answered), tolerances growing tenfold up to 0.1; -1 when none.
  int GetPotentiallyConfusedEdge(const KROPCurve* pcurve, KROSurface* surface, KROPLine*& border) const;
  // The side the whole pcurve is confused with within tolerance; none otherwise.
  KROM2PyxSide ComputeConfusedSide(KROPCurve* pcurve, double tolerance) const;

  // The candidate nearest to the parameter in |du| + |dv| (the first of
  // equals); no candidate raises 0x20001.
  void GetNearestUVOppositeParam(const double param[2], int n, const double (*candidates)[2],
                                 double nearest[2]) const;
  // The parameter of surface near the grid neighbour other, on the way from
  // param to the nearest candidate; flags per direction: 1 high, 0 low, 10
  // same row or column.
  void GetParamNearOppositeSurface(const double param[2], const KROSurface* surface, const int position[2], int n,
                                   const double (*candidates)[2], const KROSurface* other,
                                   const int otherPosition[2], KROSurParam& out, int flags[2]) const;
  // The point of the segment first-last whose coordinate index (0 u, 1 v)
  // is x.
  void ComputeOnBorder(const double first[2], const double last[2], int index, double x, double point[2]) const;
  // A contour jumping from grid surface grid[0] (where params[0] ends its
  // last v-edge) to grid[1] (where params[1] starts the next one), the grid
  // of rows x columns surfaces in row order (row i by u, column j by v):
  // each surface passed over in between gets a skip (new, for the list's
  // owner) from where the segment params[0]-params[1] enters it to where it
  // leaves it, with the sides crossed. The two ends' surfaces get none, nor
  // does a corner passed exactly.
  void GetSurfacesSkip(const int grid[2], const KROSurParam params[2], int rows, int columns,
                       KROSurface* const* surfaces, KROListPtr<KROM2PyxSurfaceSkip>* skips) const;
};

// Created when the library loads, never replaced.
extern KRO_M2PYX_EXPORT KROM2PyxSurfUtility* const KROM2PyxSurfaceUtility;

#endif
