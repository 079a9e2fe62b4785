#ifndef KROTopCuttingMarks_h
#define KROTopCuttingMarks_h
// The store of cutting marks on faces and shells, in the context of a pair
// of bodies (the body whose face is marked, the body whose cells made the
// marks), the activation of those contexts, the origins of duplicated
// bodies and cells, and the disconnection data kept on cutting edges.
// Records are kept by factory and tags, so that a removed cell is never
// read: a record naming a removed cell is skipped, and forgotten when the
// factory reclaims its removed objects.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "KROTopoOpsExport.h"

class KROBody;
class KROCell;
class KROGeometry;
class KROGeoFactory;

namespace kro_topoops {

// Kinds, as bits of the cutting status.
enum KROTopMarkKind : int {
  KROTopMarkInside = 1,       // (a) a cutting edge lying inside the face
  KROTopMarkBoundaryCut = 2,  // (b) a boundary edge cut at a vertex
  KROTopMarkLink = 4,         // (c) a link between two vertices of the face
  KROTopMarkAlong = 8,        // (d) a cutting edge running along a boundary edge
  KROTopMarkShellCut = 16,    // (e) a cut along a support edge of a shell
  KROTopMarkLyingFace = 32    // (f) a face of another body lying on the face
};

// One record. The fields each kind reads:
//   (a) cell: the cutting edge, geometry: its pcurve on the face's surface
//   (b) along: the boundary edge, cell: the vertex, geometry: its point on
//       the edge's curve, track: the track ending there (may be null)
//   (c) cell: the face's vertex, other: the vertex linked to it, track
//   (d) cell: the track, along: the boundary edge E0, side, other/other2:
//       the first and second vertex, geometry/geometry2: their points on E0
//   (e) cell: the piece, along: the support edge, other/other2: the end
//       cells, geometry/geometry2: the end points
//   (f) cell: the lying face, side: its orientation against the face
struct KROTopMark {
  int kind = KROTopMarkInside;
  KROCell* cell = nullptr;
  KROCell* along = nullptr;
  KROCell* other = nullptr;
  KROCell* other2 = nullptr;
  KROCell* track = nullptr;
  KROGeometry* geometry = nullptr;
  KROGeometry* geometry2 = nullptr;
  int16_t side = 2;  // side of the cutting cell on the face (2 lying on it)
  KROBody* markedBody = nullptr;
  KROBody* markingBody = nullptr;
};

// ---- records; the carrier is a face or a shell
KRO_TOPOOPS_EXPORT void KROTopAddMark(const KROGeometry* carrier, const KROTopMark& mark);
// The marks of the carrier whose cells still exist, in the order they were
// written (all contexts).
KRO_TOPOOPS_EXPORT void KROTopGetMarks(const KROGeometry* carrier, std::vector<KROTopMark>& marks);
// The same, only the marks of active contexts.
KRO_TOPOOPS_EXPORT void KROTopGetActiveMarks(const KROGeometry* carrier, std::vector<KROTopMark>& marks);
// Bits of the kinds present on the carrier (0 when none).
KRO_TOPOOPS_EXPORT int KROTopGetMarkStatus(const KROGeometry* carrier);
// Removes every mark of the carrier.
KRO_TOPOOPS_EXPORT void KROTopClearMarks(const KROGeometry* carrier);
// Removes the marks of the carrier that match; answers how many went.
KRO_TOPOOPS_EXPORT int KROTopRemoveMarksIf(const KROGeometry* carrier,
                                           const std::function<bool(const KROTopMark&)>& match);
// Removes the marks of the context (marked body, marking body) everywhere.
KRO_TOPOOPS_EXPORT void KROTopRemoveMarks(const KROBody* markedBody, const KROBody* markingBody);
// The carriers of the factory holding at least one mark, in tag order.
KRO_TOPOOPS_EXPORT void KROTopGetCarriers(const KROGeoFactory* factory, std::vector<KROGeometry*>& carriers);
// Forgets everything kept about a cell that is going: the marks it carries
// or names, its disconnection data.
KRO_TOPOOPS_EXPORT void KROTopForgetCell(const KROCell* cell);
// Every mark of the factory names the image in place of each cell that has
// one (the cutting cell, the boundary edge, the ends, the track); the
// carriers stay. Answers how many marks changed.
KRO_TOPOOPS_EXPORT int KROTopRenameMarkedCells(const KROGeoFactory* factory,
                                               const std::vector<std::pair<KROCell*, KROCell*>>& images);
// Forgets the cutting data of a body: the marks on its faces and shells,
// the marks its cells made, the disconnection data of its cells.
KRO_TOPOOPS_EXPORT void KROTopForgetCuttingData(const KROBody* body);

// ---- contexts: active unless set inactive; a context (B1, B2) also
// covers the duplicates of B1 and of B2 (the nearest setting wins).
// Sets the context (b1, b2) and (b2, b1).
KRO_TOPOOPS_EXPORT void KROTopSetContextActive(const KROBody* b1, const KROBody* b2, bool active);
KRO_TOPOOPS_EXPORT bool KROTopIsContextActive(const KROBody* markedBody, const KROBody* markingBody);
// Sets every context naming the body (as either member), those of its
// records and those set explicitly.
KRO_TOPOOPS_EXPORT void KROTopSetContextsOf(const KROBody* body, bool active);
// Forgets the settings of (b1, b2) and (b2, b1).
KRO_TOPOOPS_EXPORT void KROTopForgetContext(const KROBody* b1, const KROBody* b2);

// ---- origins: the body or cell an object was duplicated from (null when
// it was not made by a duplication).
KRO_TOPOOPS_EXPORT KROGeometry* KROTopGetOrigin(const KROGeometry* object);

// ---- disconnection data: on a cutting edge (or a vertex where an edge was
// split), the side of each face piece it bounds relative to the cutting
// element: +1 or -1, or 0 with an orientation for a piece lying on the
// other shell.
struct KROTopDisconnectSide {
  KROCell* piece = nullptr;
  int16_t side = 0;
  int16_t orientation = 0;
};
KRO_TOPOOPS_EXPORT void KROTopAddDisconnectSide(const KROCell* cell, const KROTopDisconnectSide& data);
KRO_TOPOOPS_EXPORT void KROTopGetDisconnectSides(const KROCell* cell, std::vector<KROTopDisconnectSide>& data);
// Whether the cell carries disconnection data (possibly without sides: a
// marked vertex).
KRO_TOPOOPS_EXPORT bool KROTopHasDisconnectData(const KROCell* cell);
KRO_TOPOOPS_EXPORT void KROTopMarkDisconnected(const KROCell* cell);
KRO_TOPOOPS_EXPORT void KROTopClearDisconnectData(const KROCell* cell);

// ---- the sizes of what is kept for a factory (all zero when nothing is):
// carriers, marks on them, context settings, origins, cells with
// disconnection data. What removed objects left goes when the factory
// reclaims them (KROGeoFactory::ReclaimRemoved), everything when it closes.
struct KROTopCuttingSizes {
  size_t carriers = 0, marks = 0, contexts = 0, origins = 0, disconnect = 0;
};
KRO_TOPOOPS_EXPORT KROTopCuttingSizes KROTopGetCuttingSizes(const KROGeoFactory* factory);

}  // namespace kro_topoops
#endif
