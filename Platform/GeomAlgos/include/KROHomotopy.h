#ifndef KROHomotopy_h
#define KROHomotopy_h
#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

#include <vector>

class KROCurve;
class KROGeoFactory;
class KROSurface;

// Diagnostic bits of the homotopies: 0 when the homotopy parameter reached
// 1 (every target offset reached).
enum KROHomotopyDiagnostic {
  KROHomStop = 1 << 0,             // stopped before the targets
  KROHomSpecifiedLimits = 1 << 1,  // at a border of the limits given for a surface
  KROHomSeamLimits = 1 << 2,       // at a border that is a seam or closure of the surface
  KROHomGoToPole = 1 << 3,         // at a pole of a surface
  KROHomNoIntersection = 1 << 4,   // no solution at the start
  KROHomStartFromPole = 1 << 5     // the start lies at a pole
};

// Iso-stop bits, per surface index: the border of its limits reached.
enum KROHomotopyIsoStop { KROHomUMin = 1 << 0, KROHomUMax = 1 << 1, KROHomVMin = 1 << 2, KROHomVMax = 1 << 3 };

// The start of a three-surface homotopy: the parameter on each surface, the
// offset each surface was already moved by (done) and the offset it must
// still move by (target). The three done offset points must agree.
struct KROInitialPoint3Sur {
  KROSurParam params[3];
  double doneOffsets[3] = {0.0, 0.0, 0.0};
  double targetOffsets[3] = {0.0, 0.0, 0.0};
};

// The point common to the offsets of three surfaces, followed while each
// surface's offset grows from its done value d to d + D: the unknowns
// (u0, v0, u1, v1, u2, v2, lambda) solve Si(ui, vi) + (di + lambda Di)
// Ni(ui, vi) equal for the three surfaces, lambda from 0 to 1, on the
// continuation engine inside the surfaces' limits. A border of the limits,
// a pole or a fold in lambda stops it.
class KRO_GEOMALGOS_EXPORT KROHomotopy3Sur : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoObInNull", "GeoObInRemoved" or
  // "GeoObInForeign" for a null, removed or foreign surface.
  KROHomotopy3Sur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1, KROSurface* s2,
                  const KROInitialPoint3Sur& start);
  // The limits of surface i (0 to 2) the point stays in; the surface's
  // current limits until set. Asks for a new run.
  void SetLimits(int i, const KROSurLimits& limits);
  void Run() override;

  // Raises KROGeoOpInError "GeoOpInNotRun" before Run.
  int GetDiagnostic() const;
  // The homotopy parameter reached (1 when the targets were reached).
  double GetReachedLambda() const;
  KROMathPoint GetReachedPoint() const;
  KROSurParam GetReachedParam(int i) const;
  // The offset reached on surface i, as an increment from its done offset
  // (lambda Di): the remaining offset is the target minus it.
  double GetReachedOffset(int i) const;
  // Iso-stop bits of surface index i + 1 (1 to 3).
  int GetIsoStop(int index) const;
  // With KROHomGoToPole: the index (0 to 2) of the surface whose pole was
  // reached, -1 otherwise.
  int GetPoleSurface() const;
  // With KROHomGoToPole: the pole parameters, the parameters on that
  // surface's degenerate border from which its meridians leave the pole
  // point along the intersection of the other two offsets (both ways along
  // it; where that intersection crosses the offset along its normal, the
  // way the common point goes on as lambda grows instead), followed by the
  // reached parameter as the last one. Empty otherwise.
  const std::vector<KROSurParam>& GetPoleParams() const;

 private:
  void FindPoleParams(const double* x);

  KROSurface* _s[3];
  KROSurLimits _limits[3];
  KROInitialPoint3Sur _start;
  int _diagnostic = 0;
  double _lambda = 0.0;
  KROSurParam _reached[3];
  KROMathPoint _point;
  int _iso[3] = {0, 0, 0};
  int _pole = -1;
  std::vector<KROSurParam> _poleParams;
};

// Creates the operator; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROHomotopy3Sur* CreateHomotopy3Sur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1,
                                                        KROSurface* s2, const KROInitialPoint3Sur& start,
                                                        KROSkillValue skill = 0);

// The start of a curve/surface homotopy. The curve E lies on S0 (and S1);
// its side moves along sign0 N0 (the mean of sign0 N0 and sign1 N1 when S1
// is given) by curveDoneOffset + lambda curveOffset; the surface S moves
// along its normal by doneOffset + lambda targetOffset.
struct KROInitialPointCrvSur {
  double curveParam = 0.0;
  KROSurParam param;  // on S
  double curveDoneOffset = 0.0;
  double curveOffset = 0.0;
  int sign0 = 1;
  int sign1 = 1;
  double doneOffset = 0.0;
  double targetOffset = 0.0;
};

// The point where the curve E, carried along the offsets of its surfaces,
// meets the offset of S: the unknowns (t, u, v, lambda) solve
// X(t, lambda) = S(u, v) + (d + lambda D) N(u, v), three equations, with
// X(t, lambda) = E(t) + (R0 + lambda c) n(t), n the curve side's normal at
// E(t) (its foot on S0, and S1). t runs within E's maximal limits (or the
// limits set); a curve end stops it, as do a border of S's limits, a pole
// and a fold in lambda. Iso-stop index 3 is S's.
class KRO_GEOMALGOS_EXPORT KROHomotopyCrvSur : public KROGeoOperator {
 public:
  // S1 may be null. Raises KROGeoOpInError "GeoObInNull", "GeoObInRemoved"
  // or "GeoObInForeign" for a null (S1 aside), removed or foreign input.
  KROHomotopyCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* s0, KROSurface* s1, KROSurface* s,
                    const KROInitialPointCrvSur& start);
  void SetCurveLimits(const KROCrvLimits& limits);
  void SetLimits(const KROSurLimits& limits);
  void Run() override;

  // Each raises KROGeoOpInError "GeoOpInNotRun" before Run.
  int GetDiagnostic() const;
  double GetReachedLambda() const;
  KROMathPoint GetReachedPoint() const;
  double GetReachedCurveParam() const;
  // The feet of E's reached point on S0 and S1 (S1 null: S0's).
  KROSurParam GetReachedParam0() const;
  KROSurParam GetReachedParam1() const;
  KROSurParam GetReachedParam() const;
  // Increments from the done values: lambda c and lambda D.
  double GetReachedCurveOffset() const;
  double GetReachedOffset() const;
  // 0 inside, 1 at the start of the curve's limits, 2 at their end.
  int GetReachedCurveEnd() const;
  // Iso-stop bits: index 3 for S's border reached; at a curve end, index 1
  // (2) for the borders of S0's (S1's) current limits that E's foot on it
  // lies on (within the resolution; on a seam, both borders of it).
  int GetIsoStop(int index) const;

 private:
  KROCurve* _curve;
  KROSurface* _s0;
  KROSurface* _s1;
  KROSurface* _s;
  KROCrvLimits _curveLimits;
  KROSurLimits _limits;
  KROInitialPointCrvSur _start;
  int _diagnostic = 0;
  double _lambda = 0.0;
  double _t = 0.0;
  KROSurParam _reached;
  KROSurParam _reached0;
  KROSurParam _reached1;
  KROMathPoint _point;
  int _curveEnd = 0;
  int _iso = 0;
  int _iso0 = 0;
  int _iso1 = 0;
};

// Creates the operator; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROHomotopyCrvSur* CreateHomotopyCrvSur(KROGeoFactory* factory, KROCurve* curve,
                                                            KROSurface* s0, KROSurface* s1, KROSurface* s,
                                                            const KROInitialPointCrvSur& start,
                                                            KROSkillValue skill = 0);

#endif
