#ifndef KROTopBodyTools_h
#define KROTopBodyTools_h
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROKernelExport.h"

class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;

// Tools that make bodies from cells.
class KRO_KERNEL_EXPORT KROTopBodyTools {
 public:
  // A body holding the given cells, grouped into body-level domains by
  // dimension and connection: vertices into one domain of isolated vertices,
  // edges into wires (chains joined at their vertices, each run head to
  // tail), faces into skin shells (faces joined by edges), volumes into one
  // lump. orientations (one per cell, may be null) gives each cell's
  // orientation in its domain; 2 (or a null array) keeps the cell's own:
  // its orientation in a domain that already holds it (for a face of a
  // volume's shell, minus its side, so that the skin's normal points out of
  // the solid), else +1; an edge without one is turned to follow its chain. The domains go into `target`
  // when given (else into a new body of the factory); `domains` (optional)
  // receives them in order. Cells appear once per call (repeats ignored).
  static KROBody* BuildBody(KROGeoFactory* factory, const KROListPtrKROCell& cells,
                            KROBodyFreezeMode freeze = KROBodyFreezeOff);
  static KROBody* BuildBody(KROGeoFactory* factory, const KROListPtrKROCell& cells, const int16_t* orientations,
                            KROBody* target, KROBodyFreezeMode freeze, KROListPtrKRODomain* domains = nullptr);

  // A new body of the factory holding, for each wire of `body` in order, a
  // new wire with the same edges in reverse order and opposite orientations.
  // `result` receives the new body. Raises KROTopObInError "TopObInNoWire"
  // when the body holds no wire.
  // The cells on the border of a domain of the body (every domain of the
  // body when none is given), appended to `cells`, each once: with mode 1
  // the free edges (those of a shell that bound one of its faces once, every
  // edge of a wire); with mode 0 the border vertices (the vertices of a
  // shell's free border, the end vertices of an open wire). A closed shell
  // has neither, a closed wire no border vertex. Raises KROTopObInError
  // "TopObInNull" for a null body when no domain is given.
  static void GetDomainBoundingCells(KROBody* body, int mode, KRODomain* domain, KROListPtrKROCell& cells);
  static void InvertWire(KROGeoFactory* factory, KROBody* body, KROBody*& result);

  // Editing a body in place (built with the topological operator, in the
  // TopoOps library). SplitEdge cuts an edge of the body at the parameters
  // of its edge curve strictly inside it (in any order; repeats and those
  // within the resolution of an end or of one another count once): the
  // pieces, joined by new vertices of the body, replace it in every domain
  // holding it, the subdivision reported into the journal (may be null).
  // Answers the pieces in the edge's direction (the edge alone without a
  // cut). RemoveEdge takes the edge out of every wire and face loop of the
  // body, RemoveFace the face out of every skin and shell of the body; each
  // goes from the factory when nothing else holds it (a face with its
  // loops). Each raises KROTopObInError "TopObInNull" for a null argument,
  // "TopObInNotBounding" for a cell the body does not hold and
  // "TopObInFrozen" for a frozen body (nothing changed). Inactivate marks
  // the body inactive for cutting marks and booleans (null does nothing).
  static KROListPtrKROCell SplitEdge(KROGeoFactory* factory, KROBody* body, KROEdge* edge,
                                     const std::vector<double>& parameters, KROPLXJournalList* journal);
  static void RemoveEdge(KROBody* body, KROEdge* edge);
  static void RemoveFace(KROBody* body, KROFace* face);
  static void Inactivate(KROBody* body);
};

#endif
