#ifndef KRORibDisplays_h
#define KRORibDisplays_h
// What the ribbon framework shows under its debug switches: the tracks of
// nuplets and ribbons as display geometry (KROTopologicalDumps' Show), the
// raw tracks of a nuplet joined by coloured lines, and the check of a
// vertex's points. The framework calls them only when a switch is active
// (GetTopRibDebug); their text lines are written only under the ribbon
// trace.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROPLXJournal.h"

class KROEdge;
class KROFace;
class KROGeoFactory;
class KROGeometry;
class KROSurParam;
class KROSurface;
class KROTopRib;
class KROTopRibNuplet;
class KROVertex;

// Colours the geometry for the visual debugger.
KRO_BREPOPS_EXPORT void ShowGeometry(KROGeometry* geometry, int red, int green, int blue);
// Whether every point of the vertex's macro point lies within 0.1 of the
// first; false without macro point or without point.
KRO_BREPOPS_EXPORT unsigned char CheckIsOK(KROVertex* vertex);
// The edge shown (mode as Show's) in the colour code (1 red, 2 green, 3
// blue, 4 yellow, 5 magenta, 6 cyan), with its vertices and the face named
// under the trace ("ShowEdgeOnFace: iEdge = " ...); the display geometry
// appended to `out`. A platform error on the way is discarded.
KRO_BREPOPS_EXPORT void ShowEdgeOnFace(KROGeoFactory* factory, KROEdge* edge, KROFace* face, int colour, int mode,
                                       KROListPtrKROGeometry& out);
// The track of support `support` (from 1) of the nuplet, when it is an
// edge: both end vertices checked, then shown on its support cell
// (ShowEdgeOnFace).
KRO_BREPOPS_EXPORT void ShowNuplet(KROGeoFactory* factory, KROTopRibNuplet* nuplet, int32_t support, int colour,
                                   int mode, KROListPtrKROGeometry& out);
// ShowNuplet on every support of every live nuplet of the ribbon.
KRO_BREPOPS_EXPORT void ShowRibbon(KROGeoFactory* factory, KROTopRib* ribbon, int colour, int mode,
                                   KROListPtrKROGeometry& out);
// The vertex's point on the edge, a point coloured by the type (the
// colour codes of ShowNuplet); appended to `out`. Nothing for a vertex
// without point on the edge.
KRO_BREPOPS_EXPORT void ShowVertexOnEdge(KROGeoFactory* factory, KROVertex* vertex, KROEdge* edge, int type,
                                         KROListPtrKROGeometry& out);
// The surface's point at the parameter and a segment from it along the
// unit normal, 1.1 resolutions long but at least 1; appended to `out`.
KRO_BREPOPS_EXPORT void ShowNormal(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& param, int red,
                                   int green, int blue, KROListPtrKROGeometry& out);
// For a nuplet of at least two supports with a solution: 16 parameters
// evenly spread over the reference track (its end parameters, else its
// limits), each joined by a line to the corresponding point of every other
// track where they differ, coloured (k, 15 - k, 0); the lines appended.
KRO_BREPOPS_EXPORT void ShowRawTracks(KROGeoFactory* factory, KROTopRibNuplet* nuplet, KROListPtrKROGeometry& out);

#endif
