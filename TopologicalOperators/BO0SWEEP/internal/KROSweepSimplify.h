#ifndef KROSweepSimplify_h
#define KROSweepSimplify_h
// How the sweeps follow the merges of their generated cells: the records
// of the generated-cell tables relinked to what the cells became
// (exported for the module's tests).
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"

class KROCell;
class KROGeometry;
class KROPLXJournalList;

namespace kro_brepops {

class Brep;
class BrepCell;

// The records of a table with the cells they hold, taken before a merge
// removes some of those cells (a record no longer answers a removed cell).
using HeldCells = std::vector<std::pair<const KROGeometry*, BrepCell*>>;
KRO_BREPOPS_EXPORT HeldCells HeldCellsOf(const Brep* table);

// Normalises the journal (Tass: nested lists' items moved up, inactive and
// repeated items dropped), then each absorption (type 25) relinks the
// records holding one of its old objects to its first new object, in
// report order, so that a cell absorbed twice ends on the last one.
// Answers how many relinks were made.
KRO_BREPOPS_EXPORT int RelinkAbsorbed(KROPLXJournalList& journal, HeldCells& held);

// The one cell both `a` and `b` became in the journal of their merge, or
// null when each is one cell of its own (the merge left them apart).
// Raises KROTopOpInError 2 "TopOpInInvalidProfileBody" when either became
// no cell or several.
KRO_BREPOPS_EXPORT KROCell* SingleMergedImage(const KROPLXJournalList& journal, const KROCell* a, const KROCell* b);

}  // namespace kro_brepops
#endif
