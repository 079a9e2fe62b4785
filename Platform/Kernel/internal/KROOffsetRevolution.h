#ifndef KROOffsetRevolution_h
#define KROOffsetRevolution_h
// Internal to the platform libraries: offsets of a surface of revolution
// whose profile lies in a plane through its axis (a meridian plane).
//
// Such a surface's own normal Su x Sv turns over where the profile crosses
// the axis (the parallels turn the other way there). Its offset is the
// revolution of the profile's offset curve in the meridian plane: the
// profile's normal is carried through the axis, so the offset is continuous
// there (a profile meeting the axis at right angles puts the offset of its
// end on the axis, at the offset's distance along it), and a meridian that
// crosses the axis obliquely gives an offset apex where its offset curve
// crosses it, as a cone's offset does.
//
// The reference side of the axis is the side of the profile's point
// farthest from the axis among the ends and the middle of the surface's
// current profile range: there the offset's normal is the surface's own.
// System code never includes this file.
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <gp_Dir.hxx>

#include "KROKernelExport.h"

class KROSurface;

namespace kro_platform {

// The unit radial direction of the reference side, when `surface` is a
// surface of revolution of our kernel whose profile is a line, a conic or a
// polynomial curve lying in a meridian plane within `resolution`, with its
// OCCT surface; false otherwise (the offset is then the plain one along
// Su x Sv).
KRO_KERNEL_EXPORT bool KROMeridianFrame(const KROSurface* surface, double resolution,
                                        Handle(Geom_SurfaceOfRevolution)& occt, gp_Dir& side);

// The offset by `occtValue` along OCCT's normal on the reference side
// `side`: the revolution of the profile's offset curve, with the base's
// parameters. Null when the profile has no offset curve (not C1).
KRO_KERNEL_EXPORT Handle(Geom_Surface) KROOffsetOfRevolution(const Handle(Geom_SurfaceOfRevolution)& base,
                                                             const gp_Dir& side, double occtValue);

// True, with the value along OCCT's normal, when `occt` is such an offset
// (summed down a profile that is an offset curve of an offset curve).
KRO_KERNEL_EXPORT bool KRORevolutionOffsetValue(const Handle(Geom_Surface)& occt, double& occtValue);

// The curvatures of the surface at the profile's parameter V, measured
// along the carried normal (positive when the surface bends towards it):
// the profile's own, `meridian`, and the parallel's, `parallel`. `onAxis`
// when the point lies within `resolution` of the axis; the parallel's
// curvature is then the meridian's when the profile meets the axis at right
// angles, and `parallelDefined` false otherwise (an apex). False when the
// profile's derivative vanishes.
struct KRORevolutionCurvatures {
  double meridian = 0.0;
  double parallel = 0.0;
  double radius = 0.0;  // signed distance to the axis, positive on the reference side
  bool onAxis = false;
  bool parallelDefined = true;
};
KRO_KERNEL_EXPORT bool KRORevolutionCurvature(const Handle(Geom_SurfaceOfRevolution)& s, const gp_Dir& side, double V,
                                              double resolution, KRORevolutionCurvatures& k);

// Over the profile's range [V0, V1], the largest curvature towards `sideSign`
// (+1 along OCCT's normal on the reference side), the profile's pieces
// subdivided until their bound settles within `resolution` of the
// threshold: the meridian's curvature everywhere, and the parallels' unless
// the profile meets the axis within the range (that apex sets no threshold,
// as a cone's does not; its offset is resolved by the callers). False when
// nothing bends that way (no threshold).
KRO_KERNEL_EXPORT bool KRORevolutionBound(const Handle(Geom_SurfaceOfRevolution)& s, const gp_Dir& side, double V0,
                                          double V1, double sideSign, double resolution, double& curvature);

}  // namespace kro_platform
#endif
