#ifndef KROTopSharpness_h
#define KROTopSharpness_h
#include <cstdint>

#include "KROCrvParam.h"

#include "KROTopoOpsExport.h"

class KRODomain;
class KROEdge;
class KROFace;

// Sharpness of an edge between two faces: kind 1 sharp, 2 smooth, 0 unset
// (or mixed along the edge); convexity +1 convex, -1 concave, 0 for smooth
// or unset.
struct KROTopSharpness {
  int16_t sharpness = 0;
  int16_t convexity = 0;
};

// The sharpness of the edge between the two faces it bounds: their normals
// (each face's normal with its orientation, outwards in a volume, as its
// orientation in a skin; in `shell` when given, else in the first volume
// both faces bound, else in the first shell holding each face) compared along the edge within the angular resolution:
// smooth when they agree everywhere, sharp when they differ everywhere,
// with the convexity from the sign of (n1 x n2) . T, T the edge's tangent
// as the first face's loop runs it about its outward normal (against the
// loop for a face whose normal points into its material). The edge's span is split while the
// classes at the ends and the middle of a piece differ or the angle between
// the normals bends away from its chord, down to pieces shorter than the
// resolution, so that a change of class between samples is not missed. `orientation` (when asked) receives the
// edge's orientation on its curve. Answers 1, or 0 with an unset result
// when the edge does not bound both faces or a pcurve is missing.
KRO_TOPOOPS_EXPORT int KROEvalGlobalSharpness(KROEdge* edge, KROFace* first, KROFace* second, KROTopSharpness& out,
                                              int16_t* orientation = nullptr, KRODomain* shell = nullptr);

// The same at one parameter of the edge's curve (the edge curve): kind 2
// where the normals agree, else 1 with the convexity there. Answers 0 with
// an unset result when the edge does not bound both faces, a pcurve is
// missing or the second face's surface is not at the point.
KRO_TOPOOPS_EXPORT int KROEvalSharpness(KROEdge* edge, KROFace* first, KROFace* second, const KROCrvParam& param,
                                        KROTopSharpness& out, KRODomain* shell = nullptr);

#endif
