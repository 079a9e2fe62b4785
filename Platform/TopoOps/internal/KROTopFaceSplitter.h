#ifndef KROTopFaceSplitter_h
#define KROTopFaceSplitter_h
// The face splitter: cuts a face along cutting edges in its parameter plane
// and builds the pieces as new faces on the face's surface.
#include <cstdint>
#include <map>
#include <vector>

#include "KROTopoOpsExport.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPCurve;
class KROPLXJournalList;
class KROSurface;

namespace kro_topoops {

// An edge use standing for part of another edge: the edge and its direction
// relative to the edge it stands for.
struct KROTopEdgePiece {
  KROEdge* edge = nullptr;
  int16_t orientation = 1;
};

// A cutting edge with its pcurve on the face's surface; without one the
// pcurve is looked up in the edge's curve (a pcurve on that surface).
struct KROTopCuttingEdge {
  KROEdge* edge = nullptr;
  KROPCurve* pcurve = nullptr;
};

// What to cut: the face, the pieces replacing boundary edges of it (each
// boundary edge not named stays itself; the pieces of an edge lie on it and
// its pcurve on the face carries them), and the cutting edges. The cutting
// edges end at vertices of the boundary (after replacement) or of other
// cutting edges; an edge with a free end is dropped, as is a loop of no
// area (a cutting edge running along the boundary replaces it).
struct KROTopFaceCut {
  KROFace* face = nullptr;
  // Faces on the same surface (or a coincident one) whose boundaries join
  // the face's: an edge bounding two of these faces disappears, the others
  // keep their uses, with pcurves on the face's surface.
  std::vector<KROFace*> joined;
  // The surface of the pieces when not the face's: one of the same geometry,
  // parameters and sense with wider limits (faces of two coincident
  // cylinders of different heights joined into one).
  KROSurface* surface = nullptr;
  std::map<const KROEdge*, std::vector<KROTopEdgePiece>> pieces;
  std::vector<KROTopCuttingEdge> cuts;
  // A pcurve that an edge's curve does not hold joins that curve, unless
  // this is set: then the piece's use of the edge ends on points of an edge
  // curve of its own, holding the edge's curve and the pcurve, and the
  // edge's curve (which other bodies holding the edge, or pieces of one
  // of their edges, may share) is left as it is.
  bool ownEdgeCurves = false;
};

// Builds the pieces of the face as new faces of `body` on the face's surface
// with its orientation, each outer loop with the holes it holds, the edges
// with their pcurves per side. The face itself is not changed and the pieces
// are in no shell. Raises KROTopObInError "TopObInNull" for a null face or
// body, "TopObInNoSurface", "TopObInNoPCurve" for an edge without pcurve on
// the surface, and KROTopObIntError "TopObIntSplit" when the edges do not
// close into loops.
KRO_TOPOOPS_EXPORT std::vector<KROFace*> KROTopSplitFace(KROGeoFactory* factory, KROBody* body,
                                                         const KROTopFaceCut& cut);

// Cuts the face in place: the pieces, built in `body`, replace the face in
// every shell holding it (with the face's side in a volume's shell, its
// orientation in a skin), the boundary pieces replace their edges in every
// other face and wire of `body`, and the cut is reported as a subdivision
// (also when the face is rebuilt as one piece): with `reportEdges` each
// boundary edge replaced by pieces, with `reportFace` the face. Answers the
// pieces.
KRO_TOPOOPS_EXPORT std::vector<KROFace*> KROTopDisconnectFace(KROGeoFactory* factory, KROBody* body,
                                                              const KROTopFaceCut& cut, KROPLXJournalList* journal,
                                                              const KRODomain* only = nullptr,
                                                              bool reportEdges = true, bool reportFace = true);

}  // namespace kro_topoops
#endif
