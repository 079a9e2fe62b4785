#ifndef KROFilletSurface_h
#define KROFilletSurface_h
#include <vector>

#include "KROKnotVector.h"
#include "KROMathCircle.h"
#include "KROMathPoint2D.h"
#include "KROSurParam.h"
#include "KROSurface.h"

// The contact tracks of a blend surface: on each support, the support's
// parameters where the blend touches it, as a spline in the blend's own u
// (one knot vector for both, non-rational poles in the support's (u, v)).
struct KROFilletTracks {
  KROKnotVector knots;
  std::vector<KROMathPoint2D> poles[2];
};

// A blend surface between two supports, swept by the sections of a connect
// tool: u runs along the blend (the parameter of the contact tracks), v
// across a section from the contact on support 0 (low v) to the contact on
// support 1 (high v). A ball's sections are circular arcs (its u isos are
// circles); a chamfer's are segments. Backed by a rational spline surface.
class KRO_KERNEL_EXPORT KROFilletSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KROFilletSurface)
 public:
  // Support i (0 or 1); another index raises KROGeometricObjectsInputError
  // "GeoObInIndex".
  virtual KROSurface* GetSupport(int i) const = 0;
  // The signed value on support i: the radius times the support's
  // orientation (the side of the support the blend lies on).
  virtual double GetSupportValue(int i) const = 0;
  // 1 when the isos at constant u are circles (a ball's sections), 0
  // otherwise.
  int GetCircularIsos() const override = 0;
  // The circle carrying the iso at u (its axis along the circle's normal,
  // first direction towards the support-0 end of the arc). Raises
  // KROGeometricObjectsInputError "GeoObInNotCircular" when the isos are
  // not circles.
  virtual KROMathCircle GetIsoCircle(double u) const = 0;
  // 1 when the surface keeps its contact tracks (given at creation), else 0.
  virtual int HasContactTracks() const = 0;
  // The parameters on support i (0 or 1) of the contact at u, read on the
  // stored track (u clamped to the track's range). Raises
  // KROGeometricObjectsInputError "GeoObInIndex" for another index and
  // "GeoObInNoTrack" when the surface keeps no tracks.
  virtual KROSurParam GetContactParam(int i, double u) const = 0;

 protected:
  KROFilletSurface() = default;
};
#endif
