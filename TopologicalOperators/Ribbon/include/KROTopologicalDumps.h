#ifndef KROTopologicalDumps_h
#define KROTopologicalDumps_h
// Debugging aids of the topological utilities: text dumps of the geometry
// a vertex, an edge or a face carries, and temporary display geometry for
// a cell (curves and points in the body's factory, coloured for the visual
// debugger) with its removal. The dumps and Show's lines are written on
// the standard output stream only while the ribbon trace is on
// (KROTopRibObject::GetTraceOption); objects are named by their persistent
// tags.
#include "KROBrepOpsExport.h"
#include "KROPLXJournal.h"

class KROBody;
class KROCell;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROVertex;

// The vertex's point on the edge and its parameter; nothing for a null
// edge; 0x20020 when the vertex has no point on the edge.
KRO_BREPOPS_EXPORT void DumpGeometryOnVertex(KROVertex* vertex, KROEdge* edge);
// The edge's curve, its orientation and its curves (each pcurve with its
// surface), with both vertices.
KRO_BREPOPS_EXPORT void DumpGeometryOnEdge(KROEdge* edge);
// The face's surface and orientation, then every edge of its boundary.
KRO_BREPOPS_EXPORT void DumpGeometryOnFace(KROFace* face);

// Display geometry of a cell, made in the body's factory and coloured:
// for an edge, a curve on the edge's curve limited between its vertices,
// the start point (mode 1 or 3), the end point (mode 2 or 3) and an arrow
// point at 0.9 of the way; for a face, that of each of its edges; for a
// vertex, a point. Raises 0x20010 for a mode outside 0..3, 0x20020 for a
// null body or cell, 0x20014 for a volume.
KRO_BREPOPS_EXPORT KROListPtrKROGeometry Show(KROBody* body, KROCell* cell, int mode, int red, int green, int blue);
// The same in a factory.
KRO_BREPOPS_EXPORT KROListPtrKROGeometry Show(KROGeoFactory* factory, KROCell* cell, int mode, int red, int green,
                                              int blue);
// Removes the display geometry from the body's factory and empties the
// list; 0x20008 for a null body.
KRO_BREPOPS_EXPORT void NoShow(KROBody* body, KROListPtrKROGeometry& geometry);

#endif
