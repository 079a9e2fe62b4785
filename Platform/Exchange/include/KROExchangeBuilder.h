#ifndef KROExchangeBuilder_h
#define KROExchangeBuilder_h
// The import builder: bodies of ours (solids, skins, wires) made from the
// exchange readers of a file. Curves and surfaces are made from the readers' data; vertices are
// shared by position and edges by their end vertices and their middle, so
// that faces sharing an edge in the file share it in the body; each edge
// gets a pcurve on each face it bounds (two a period apart on a seam),
// exact when the edge is an iso-parameter line or a circle on a plane.
#include "KROExchangeGeometry.h"

class KROBody;
class KROGeoFactory;

// A solid of the volume's shells (outer shell first, then its voids), made
// in `factory` and completed. Lines, circles, ellipses and B-spline curves;
// planes, cylinders, cones, spheres, tori, surfaces of revolution and of
// linear extrusion and B-spline surfaces are made. Null when an element has
// another kind, a B-spline's knots do not fit its poles (multiplicities not
// adding up to poles + degree + 1, decreasing knots, a weight not
// positive), the volume has no shell, or the kernel refuses its geometry;
// nothing of a solid that could not be built is left in the factory.
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildSolid(KROGeoFactory* factory, KROIExchangeVolume* volume);

// A skin of the shell's faces (an open shell, or a closed one read as a
// surface), or of one face, each face keeping its sense; an edge bounds one
// face or two that run opposite ways along it. Null as for a solid.
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildSkin(KROGeoFactory* factory, KROIExchangeShell* shell);
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildFace(KROGeoFactory* factory, KROIExchangeFace* face);

// A wire of one edge, on its curve between its vertices. Null as for a solid.
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildWire(KROGeoFactory* factory, KROIExchangeEdge* edge);

// Loose geometry. A wire of one edge on the curve between the limits it
// answers (a trimmed curve's trims); a skin of one face on the surface within
// its trimmed rectangle (ISO parameters converted to ours), or over the
// whole of a sphere, a torus or a B-spline surface without one; a body of
// one vertex on a point. Null for an unbounded curve or surface, else as
// for a solid.
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildCurve(KROGeoFactory* factory, KROIExchangeCurve* curve);
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildSurface(KROGeoFactory* factory, KROIExchangeSurface* surface);
KRO_EXCHANGE_EXPORT KROBody* KROExchangeBuildPoint(KROGeoFactory* factory, KROIExchangePoint* point);

#endif
