#ifndef KROTopCutting_h
#define KROTopCutting_h
// Shared pieces of the cutting services: the faces of a body with their
// shells, interior points of faces, and the building of shells and volumes
// from oriented faces.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurParam.h"
#include "KROTopEngineRegistry.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROCell;
class KRODomain;
class KROFace;
class KROGeometry;
class KROGeoFactory;
class KROPCurve;
class KROTopologicalOperator;
struct KROTopCutState;
namespace kro_platform {
class KROClassifier2D;
}

namespace kro_topoops {

// A face in a shell: the volume it bounds (null in a skin), the shell and
// the face's side in the volume (its orientation in a skin).
struct KROTopFaceUse {
  KROFace* face = nullptr;
  KROCell* volume = nullptr;
  KRODomain* shell = nullptr;
  int16_t side = 1;
};

// Checks an object handed in by a caller before it is read (null, made by
// no open factory or by another one than `factory`, removed): raises
// KROTopObInError "TopObInNull", "TopObInForeign" or "TopObInRemoved".
KRO_TOPOOPS_EXPORT void KROTopCheckArgument(const KROGeometry* object, const char* what,
                                            const KROGeoFactory* factory = nullptr);

// Highest dimension of the body-level domains of a body: 3 lumps, 2 skins,
// 1 wires, 0 points; -1 for a body without domains.
KRO_TOPOOPS_EXPORT int KROTopBodyDimension(const KROBody* body);

// The faces bounding a volume cell, every shell in order, with their sides.
KRO_TOPOOPS_EXPORT void KROTopGetVolumeFaceUses(KROCell* volume, std::vector<KROTopFaceUse>& uses);

// The faces of a body's lumps and skins, in domain order.
KRO_TOPOOPS_EXPORT void KROTopGetFaceUses(const KROBody* body, std::vector<KROTopFaceUse>& uses);

// A surface parameter strictly inside the face (away from its boundary by
// more than the tolerance) and its point. Answers 0 when none is found.
// The first point found at least `wanted` (or ten tolerances, when more)
// from the boundary in space is taken; else the clearest point found.
KRO_TOPOOPS_EXPORT int KROTopInteriorPoint(KROFace* face, double tolerance, KROSurParam& uv, KROMathPoint& point,
                                           double wanted = 0.0);
// Points strictly inside the face (one or two from each boundary element),
// the clearest of the boundary first.
KRO_TOPOOPS_EXPORT void KROTopInteriorPoints(KROFace* face, double tolerance,
                                             std::vector<std::pair<KROSurParam, KROMathPoint>>& points);

// Outward normal of a face use at a parameter: the face normal, reversed
// for side +1 in a volume (a skin's face normal as it is).
KRO_TOPOOPS_EXPORT KROMathVector KROTopOutwardNormal(const KROTopFaceUse& use, const KROSurParam& uv);

// Builds the faces, each with its side, into lumps of `body`: faces joined
// by shared edges make a shell (at an edge of more than two faces, only the
// two faces around each wedge of material: solids touching along an edge
// make lumps of their own that share the edge), a shell whose faces point
// into what it encloses is a cavity of the smallest outer shell holding it,
// each outer shell with its cavities makes a volume in a lump of its own.
// Answers the volumes.
KRO_TOPOOPS_EXPORT std::vector<KROCell*> KROTopBuildVolumes(KROGeoFactory* factory, KROBody* body,
                                                          const std::vector<KROTopFaceUse>& faces);

// Builds the faces into skins of `body` (faces joined by shared edges make
// one skin), each face with its orientation.
KRO_TOPOOPS_EXPORT void KROTopBuildSkins(KROBody* body, const std::vector<KROTopFaceUse>& faces);

// The span [a, b] of a pcurve on the surface of `face` (run from a to b)
// cut where it crosses the face's boundary or passes one of its vertices:
// the inner cut parameters in the span's direction and the position of
// each piece by its middle (-1 inside, 0 on the boundary, 1 outside). The
// face's classifier, when given, is the caller's (made once for many spans).
KRO_TOPOOPS_EXPORT void KROTopSplitSpanByFace(const KROPCurve* pcurve, double a, double b, KROFace* face,
                                              double tolerance, std::vector<double>& cuts,
                                              std::vector<int>& positions,
                                              const kro_platform::KROClassifier2D* classifier = nullptr);

// The boolean of two bodies (1 union, 2 intersection, 3 the first minus the
// second, KROTopCellsOfBoth the cells of both) for the operator (factory,
// journal, switches). The cells of both: the regions into which the faces
// of the two bodies divide space, each a volume of the result bounded by
// face pieces that two neighbouring regions share (a piece lying inside the
// other body bounds a region on each side; a skin's pieces split regions
// and bound none outside the solid; pieces with a free edge go); the first
// body may be such a result, its shared faces kept; no faces are merged. `lyingOn`, when
// given, receives for every cell of the result made by the intersection or
// lying on both bodies (coincident pieces) the input cells it lies on.
constexpr int KROTopCellsOfBoth = 4;
KROBody* KROTopBoolean(KROTopologicalOperator& op, int operation, KROBody* first, KROBody* second,
                       std::vector<KROTopEngineCell>* lyingOn = nullptr);

// Frees the last cut an operator keeps (null does nothing).
void KROTopDeleteCutState(KROTopCutState* state);

// Lying-on records of cells made on supports (process-wide, by factory and
// tag, so that a removed cell or support is never read): the input cells a
// cell lies on, with the sides.
KRO_TOPOOPS_EXPORT void KROTopRecordLyingOn(const KROTopEngineCell& record);
KRO_TOPOOPS_EXPORT void KROTopGetLyingOn(const KROCell* cell, std::vector<KROTopEngineSupport>& supports);
// How many lying-on records the factory keeps (those of removed cells go
// when it reclaims them).
KRO_TOPOOPS_EXPORT size_t KROTopCountLyingOn(const KROGeoFactory* factory);

}  // namespace kro_topoops
#endif
