#ifndef KROSearchPointOnFaces_h
#define KROSearchPointOnFaces_h
#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROFace.h"
#include "KROSurParam.h"

class KROEdge;
class KROGeoFactory;
class KROVertex;

// Finds among the faces the one on which the vertex's point lies: first
// from the geometry attached to the vertex (points on the faces' surfaces,
// points on pcurves, which may also name a boundary edge of the face), then
// by positioning those points in their faces, then by including the point
// in each candidate face's surface. faceIndex (from 1) is 0 when no face is
// found; param is the point's surface parameter on the face found; edge the
// boundary edge on which the point lies (or null) and curveParam its
// parameter on that edge's curve.
KRO_BREPOPS_EXPORT void KROSearchPointOnFaces(KROGeoFactory* factory, const KROListPtrKROFace* faces,
                                              KROVertex* vertex, KROSurParam* param, long* faceIndex,
                                              KROCrvParam* curveParam, KROEdge** edge);

#endif
