// The generated-cell records relinked after the merges of their cells.
#include "KROSweepSimplify.h"

#include "KROCell.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSweepGeo2.h"
#include "KROSweepSpec.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"

namespace kro_brepops {

// Pairs each generated cell with its table record. Take it before the merges: a record whose cell
// is no longer valid yields null and is left out. A null table gives an empty list.
HeldCells HeldCellsOf(const Brep* table) {
  HeldCells held;
  for (int32_t i = 0; table && i < table->GetNbOfCell(); ++i)
    if (BrepCell* record = table->GetBCell(i))
      if (KROCell* cell = record->GetBCell()) held.emplace_back(cell, record);
  return held;
}

int RelinkAbsorbed(KROPLXJournalList& journal, HeldCells& held) {
  journal.Tass();
  int relinked = 0;
  // Items are followed in journal order, and an entry takes its merged cell at once. If A is
  // absorbed into B and a later item absorbs B into C, the record that held A ends on C and counts
  // twice in the result.
  for (int i = 1; i <= journal.GetNbChildren(); ++i) {
    KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    if (!item || !item->IsActive() || item->GetType() != KROPLXJournal::Absorption ||
        item->GetNewObjects().Size() < 1)
      continue;
    auto* merged = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    if (!merged) continue;
    const KROListPtrKROGeometry& olds = item->GetOldObjects();
    for (auto& entry : held) {
      bool absorbed = false;
      for (int32_t k = 1; k <= olds.Size() && !absorbed; ++k) absorbed = olds[k] == entry.first;
      if (!absorbed) continue;
      entry.second->SetBCell(merged);
      entry.first = merged;
      ++relinked;
    }
  }
  return relinked;
}

// Each cell must have exactly one last image, else this throws. Null means the two images differ,
// so the cells were not merged together, or that the shared image is no cell.
KROCell* SingleMergedImage(const KROPLXJournalList& journal, const KROCell* a, const KROCell* b) {
  const KROListPtrKROGeometry first = journal.FindLasts(a), second = journal.FindLasts(b);
  if (first.Size() != 1 || second.Size() != 1)
    (new KROTopOpInError(2, "TopOpInInvalidProfileBody", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  if (first[1] != second[1]) return nullptr;
  return dynamic_cast<KROCell*>(first[1]);
}

}  // namespace kro_brepops
