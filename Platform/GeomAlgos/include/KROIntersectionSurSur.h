#ifndef KROIntersectionSurSur_h
#define KROIntersectionSurSur_h
#include <memory>
#include <cstdint>

#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROIntersectionSign.h"
#include "KROMathPoint.h"
#include "KROMathSetOfLongs.h"
#include "KROMathSetOfPointsND.h"
#include "KROSetOfCrvParams.h"
#include "KROSetOfSurParams.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROSurface;

namespace kro_platform {
class SurSurIntersector;
class SurSurReader;
}

// Intersection of two surfaces S1 and S2.
//
// Without starting points the curves are all the intersection curves inside
// the held boxes (the surfaces' current limits by default): analytic pairs
// of planes and quadrics give exact lines, circles and ellipses, other
// pairs are marched. Every curve is answered as a merged edge curve holding
// the 3D curve (its reference) and the pcurves on S1 and S2, in that order,
// running in the curve's sense. A closed solution is answered as two curves
// split at its middle. Isolated tangent contacts are answered as points.
// Two surfaces that coincide over the held boxes answer nothing.
//
// Signatures: on S1, +1 when (N1 x N2) . T > 0 along the curve (T its
// tangent, N1 and N2 the surfaces' own normals Su x Sv), -1 when negative, 0
// for a tangent contact curve; on S2 the opposite.
//
// Curve ends are numbered: the starting points 0 to N - 1 in the order
// given, then fresh numbers N, N + 1, ... for every other place where a
// curve ends (a box exit, a singular point, the split point of a closed
// solution), one number per place.
//
// Curves are read in order: BeginningCurve puts the cursor before the first,
// NextCurve moves it and answers 1 while a curve is current.
class KRO_GEOMALGOS_EXPORT KROIntersectionSurSurGen : public KROGeoOperator {
 public:
  ~KROIntersectionSurSurGen() override;
  // Limits the computation to a box on each surface. An empty box raises
  // KROGeoOpInError.
  void HoldDomain(const KROSurLimits& box1, const KROSurLimits& box2);
  KROSurface* GetSurface(int index) const;  // 0 or 1

 protected:
  KROIntersectionSurSurGen(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2);
  std::unique_ptr<kro_platform::SurSurReader> _impl;
};

class KRO_GEOMALGOS_EXPORT KROIntersectionSurSur : public KROIntersectionSurSurGen {
 public:
  ~KROIntersectionSurSur() override;

  // Starting points: point i is (set1[i + 1] on S1, set2[i + 1] on S2) with
  // the sign signs[i]. The tangents (or null) hold three doubles per point (a
  // 3D direction), or four (a direction on S1 and one on S2 in their
  // parameters) as soon as some sign is 14 or 15; a zero direction means
  // none. The last argument is recorded and has no effect.
  void SetStartingPoints(const KROSetOfSurParams& set1, const KROSetOfSurParams& set2, const KROIntersectionSign* signs,
                         const double* tangents, int flag = 0);
  // A curve ending inside S's held box because it left the other surface's
  // held box is continued on the other surface, within that surface's
  // current limits, until it reaches the border of S's held box.
  void ReachBoundaryOf(const KROSurface* surface);

  void Run() override;

  // ---- curves
  int GetNumberOfCurves();
  void BeginningCurve();
  int NextCurve();
  // The current curve (created in the factory on the first call, the same
  // object afterwards). Raises KROGeoOpInError when no curve is current.
  KROEdgeCurve* GetEdgeCurve();
  // Its pcurve on a surface (null for another surface), or by index 0 / 1.
  KROPCurve* GetPCurve(const KROSurface* surface);
  KROPCurve* GetPCurve(int index);
  KROIntersectionSign GetSignatureOn(const KROSurface* surface);
  // Numbers of the places where the current curve starts and ends.
  void GetStartingPointsIndex(int& start, int& end);
  // The marched points, in the curve's sense: (u1, v1, u2, v2) each.
  void GetDefinitionPoints(KROMathSetOfPointsNDTwoTangents& points);
  // The current curve passes singular points (inner ones).
  int AreThereSingularities();

  // ---- isolated points (tangent contacts)
  int GetNumberOfPoints();
  void BeginningPoint();
  int NextPoint();
  void GetPointParams(KROSurParam& onS1, KROSurParam& onS2);
  KROMathPoint GetPointPosition();

 protected:
  KROIntersectionSurSur(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2);
};

class KRO_GEOMALGOS_EXPORT KROIntersectionSurSurWithInits : public KROIntersectionSurSur {
 public:
  // A null factory or surface raises KROGeoOpInError.
  KROIntersectionSurSurWithInits(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2);
  ~KROIntersectionSurSurWithInits() override;

  // 1: a march is captured by a starting point within its current step
  // length instead of the resolution (a straight line, whose step has no
  // limit, within the resolution still).
  void SetConvergeInit(int converge);
  // 1: marches go through starting points and record them.
  void SetNonCutting(int nonCutting);
  // Any call (whatever the argument): only curves whose two ends are both
  // starting points are kept.
  void SetOnlyBetweenInits(int value);

  // The current curve's place numbers in order: its start, the starting
  // points crossed (non-cutting mode), the singular points crossed, its end.
  void GetExitNumero(KROMathSetOfLongs& numbers);
  // The edge-curve parameters of those places, in the same order.
  void GetExitPoints(KROSetOfCrvParams& params);
  // The edge-curve parameters of the singular points the curve crosses.
  void GetSingularPoints(KROSetOfCrvParams& params);
};

// Creation: skill 0 runs at once, 1 leaves Run to the caller. The flag is
// recorded and has no effect. Null arguments raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROIntersectionSurSur* CreateIntersection(KROGeoFactory* factory, KROSurface* s1,
                                                               KROSurface* s2, int skill = 0, int flag = 0);
KRO_GEOMALGOS_EXPORT KROIntersectionSurSur* CreateIntersectionWithInits(KROGeoFactory* factory, KROSurface* s1,
                                                                        KROSurface* s2, int skill = 1);
#endif
