// The shape checks a profile and a center pass before they are swept.
#ifndef KROSweepProfileChecks_h
#define KROSweepProfileChecks_h

class KROBody;
class KROCurve;
class KROGeoFactory;

namespace kro_brepops {

// Whether the curve is straight: a line, a line of a plane's parameters, an
// edge curve on one, or a curve whose definition is a line.
bool StraightCurve(KROCurve* curve);

// Whether a face of the profile bounds no area (a face of a plane below
// the square of the resolution) or has a boundary crossing itself (two of
// its edges meeting away from a vertex they share, or running along each
// other): its sweep would be no solid.
bool FlatOrCrossingFace(KROGeoFactory* factory, KROBody* profile);

// Whether two edges of the wire meet away from a vertex they share, or run
// along each other: a center crossing itself sweeps a solid through itself.
bool CrossingWire(KROGeoFactory* factory, KROBody* wire);

}  // namespace kro_brepops
#endif
