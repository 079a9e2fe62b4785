#ifndef KROTopCuttingMarks_h
#define KROTopCuttingMarks_h
// The store of cutting marks on faces, in the context of a pair of bodies
// (the body whose face is marked, the body whose cells made the marks).
// Records are kept by factory and tags, so that a removed cell is never
// read.
#include <cstdint>
#include <vector>

#include "KROTopoOpsExport.h"

class KROBody;
class KROCell;

namespace kro_topoops {

// Kinds, as bits of the cutting status.
enum KROTopMarkKind : int {
  KROTopMarkInside = 1,     // (a) a cutting edge lying inside the face
  KROTopMarkBoundaryCut = 2,  // (b) a boundary edge cut at a vertex
  KROTopMarkLink = 4,       // (c) a link between two vertices of the face
  KROTopMarkAlong = 8,      // (d) a cutting edge running along a boundary edge
  KROTopMarkShellCut = 16,  // (e) a cut along a support edge of a shell
  KROTopMarkLyingFace = 32  // (f) a face of another body lying on the face
};

struct KROTopMark {
  int kind = KROTopMarkInside;
  KROCell* cell = nullptr;   // the cutting edge, the vertex or the lying face
  KROCell* along = nullptr;  // (b), (d): the boundary edge
  int16_t side = 2;          // side of the cutting cell on the face (2 lying on it)
  KROBody* markedBody = nullptr;
  KROBody* markingBody = nullptr;
};

KRO_TOPOOPS_EXPORT void KROTopAddMark(const KROCell* face, const KROTopMark& mark);
// The marks of the face whose cells still exist, in the order they were
// written (all contexts).
KRO_TOPOOPS_EXPORT void KROTopGetMarks(const KROCell* face, std::vector<KROTopMark>& marks);
// Bits of the kinds present on the face (0 when none).
KRO_TOPOOPS_EXPORT int KROTopGetMarkStatus(const KROCell* face);
// Removes every mark of the face.
KRO_TOPOOPS_EXPORT void KROTopClearMarks(const KROCell* face);
// Removes the marks of the context (marked body, marking body) everywhere.
KRO_TOPOOPS_EXPORT void KROTopRemoveMarks(const KROBody* markedBody, const KROBody* markingBody);

}  // namespace kro_topoops
#endif
