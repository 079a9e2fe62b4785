#ifndef KROPyxToZimSurface_h
#define KROPyxToZimSurface_h
// Converters of surfaces and of pcurves given by themselves.
#include <array>
#include <map>
#include <vector>

#include "KROCrvParam.h"
#include "KROMathTransformation.h"
#include "KROPyxToZimAssociation.h"
#include "KROSurLimits.h"

class KRONurbsSurface;
class KROPCurve;
class KROSurface;

// The older surface of a newer surface: an exact older plane (keeping the
// surface's parameter transformations for the pcurves on it) or a fitted
// B-spline (keeping the fitted NURBS surface), widened first to hold every
// pcurve registered on it. An older surface not marked as a face's is
// erased with the converter.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimSurface : public PyxToZimAssociation {
 public:
  PyxToZimSurface(KROGeoFactory* factory, KROSurface* surface, KROGeoFactory* zimFactory, int key,
                  KROListPtrPyxToZimAssociation& list);
  ~PyxToZimSurface() override;
  void Convert() override;
  void CollectSubObjects() override {}
  // Registers a pcurve on the surface over its limits widened to first and
  // second when given. The limits the surface is made over hold its own
  // and every pcurve's box: in a periodic direction, the stretch of at most
  // one period that holds them all, each box carried by the whole periods
  // that keep it shortest (unwrapped across the seam: a pcurve may straddle
  // the edge of the maximal limits, or run a period or more away from
  // them); where no such stretch holds the surface's own limits with them,
  // the pcurves' alone; where none holds the pcurves (pcurves a period
  // apart), each box carried into the maximal limits and clamped to them.
  // A pcurve longer than one period is registered as its pieces between
  // its period cuts (below). A direction that is not periodic: the boxes
  // clamped to the maximal limits.
  // seams: the periodic directions (bit 0 u, bit 1 v) in which the pcurve
  // is cut at every seam line it crosses (its face is split there).
  void AddPCurveRange(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second, int seams = 0);
  // A face's loop within one period, registered whole: its pcurves between
  // their parameters at the edges' first and second vertex, each carried by
  // the whole periods (du, dv) that make the loop run on unbroken and
  // close. In a periodic direction the limits the surface is made over
  // hold each such loop unwrapped (loops placed before single pcurves),
  // and each of its pcurves is carried there by the loop's own whole
  // periods (see GetPeriodShift).
  struct LoopPCurve {
    KROPCurve* pcurve;
    KROCrvParam first, second;
    double du, dv;
  };
  void AddLoop(const std::vector<LoopPCurve>& loop);
  // The whole periods of a periodic surface that carry a pcurve's box
  // (between first and second when both are given, else over its limits)
  // into the limits the surface is made over (above), in u and v: 0 where
  // the box lies there already, or where no whole period puts all of it
  // there. A pcurve of a loop registered whole (AddLoop) goes by the
  // loop's placement and its own carry in it, in each direction where the
  // limits hold the loops unwrapped.
  void GetPeriodShift(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second, double& du,
                      double& dv) const;
  // The parameters, strictly between first and second (the pcurve's limits
  // when either is missing) and in increasing order, where the pcurve
  // passes from one period of the surface to the next (across a seam line
  // of the maximal limits moved by whole periods), in each periodic
  // direction where the box between them is longer than one period: each
  // piece between two of them lies within one period and is written as an
  // older edge of its own. Empty where the pcurve needs no cut. Raises
  // PyxToZimGeometryInternalError 0x20009 where a bounded search cannot
  // tell the crossings apart (a pcurve running along a seam line). In the
  // directions of seams (bit 0 u, bit 1 v) it is cut at every seam line it
  // crosses, however short.
  std::vector<double> PeriodCuts(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                                 int seams = 0) const;
  // The parameter transformations of a pcurve on the surface: the plane's
  // (above) after the pcurve's whole periods. Null where both are the
  // identity; u and v hold them otherwise.
  void GetParamTransformations(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                               KROMathTransformation1D& u, KROMathTransformation1D& v, KROMathTransformation1D*& pu,
                               KROMathTransformation1D*& pv) const;
  KRONurbsSurface* GetFittedSurface() const { return _fitted; }
  // Null but for planes and offsets of planes.
  void GetParamTransformations(KROMathTransformation1D*& u, KROMathTransformation1D*& v) const;
  void MarkAsFace() { _face = 1; }
  short IsMarkedAsFace() const { return _face; }
  // The limits the surface is made over (see AddPCurveRange).
  const KROSurLimits& GetAccumulatedLimits() const;

 private:
  KRONurbsSurface* _fitted = nullptr;
  bool _transformations = false;
  KROMathTransformation1D _u;
  KROMathTransformation1D _v;
  // The stretch of a periodic direction (0 u, 1 v) holding the surface's
  // own limits (or, where none does, only the pcurves) and every pcurve
  // registered, unwrapped; false where the direction is not periodic, no
  // pcurve is registered, or no stretch of one period holds them.
  bool Unwrapped(int direction, double& low, double& high) const;

  struct Range {
    KROSurLimits whole;    // the pcurve's limits widened to the parameters given
    KROSurLimits between;  // the part between them (its limits when not both given)
  };
  // Works out the limits and the unwrapped stretches from the ranges
  // registered, once after each registration.
  void Settle() const;

  KROSurLimits _own;
  std::vector<Range> _ranges;
  // The loops registered whole: each one's box unwrapped, and its pcurves.
  std::vector<KROSurLimits> _loopBoxes;
  std::vector<std::vector<LoopPCurve>> _loops;
  // Per pcurve of such a loop, the whole periods that carry it where its
  // loop lies in the limits, in u and v (a pcurve two loops would carry
  // differently is left out).
  mutable std::map<const KROPCurve*, std::array<double, 2>> _loopShifts;
  mutable bool _settled = false;
  mutable KROSurLimits _limits;
  mutable bool _unwrapped[2] = {false, false};
  mutable double _window[4] = {0, 0, 0, 0};  // u low, u high, v low, v high when unwrapped
  short _face = 0;
};

// A pcurve given by itself: an older edge and curve on the older element
// of its support. A pcurve too small for the older model gives a null
// result and no error. A pcurve longer than one period of its support
// gives one older edge per piece between its period cuts, each within the
// one period the older surface is made over and ending where the next
// starts; their curves, in order, make one older composite curve, which is
// its result, bound as the wire body the older views make of it (a piece
// too small for the older model is left out).
class KRO_DOWNGRADETOPO_EXPORT PyxToZimIsolatedPCurve : public PyxToZimAssociation {
 public:
  PyxToZimIsolatedPCurve(KROGeoFactory* factory, KROPCurve* pcurve, KROGeoFactory* zimFactory, int key,
                         KROListPtrPyxToZimAssociation& list);
  void Convert() override;
  void CollectSubObjects() override;
  // The first piece's edge and curve; the result's curve (a composite one
  // for several pieces).
  int GetZimEdge() const { return _edge; }
  int GetZimCurve() const { return _curve; }
  // Every piece's older edge, in order along the pcurve.
  const std::vector<int>& GetZimEdges() const { return _edges; }

 private:
  int _curve = 0;
  int _edge = 0;
  std::vector<int> _edges;
};

#endif
