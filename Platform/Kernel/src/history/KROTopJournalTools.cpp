/*
 * Rewrites a journal so that it refers to the cells of the input bodies instead of intermediate
 * copies of them. AddInputBodies must come before ReplaceOperandes, which otherwise returns 0 and
 * changes nothing. That method maps each copy to its original, substitutes it in the other items,
 * then deactivates the items that reported the copying.
 */
#include "KROTopJournalTools.h"

#include <unordered_map>
#include <vector>

#include "KROCell.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"

namespace {

void CollectItems(KROPLXJournal* node, std::vector<KROPLXJournalItem*>& items) {
  if (!node) return;
  if (KROPLXJournalItem* item = node->CastToReportItem()) {
    items.push_back(item);
    return;
  }
  if (KROPLXJournalList* list = node->CastToReportList())
    for (KROPLXJournal* child = list->Next(); child; child = list->Next(child)) CollectItems(child, items);
}

KROCell* AsCell(KROGeometry* object) {
  return object && object->IsATypeOf(KROTypeCell) ? static_cast<KROCell*>(object) : nullptr;
}

}  // namespace

KROTopJournalTools::KROTopJournalTools(KROPLXJournalList* journal, KROBody* body) : _journal(journal), _body(body) {}

KROTopJournalTools::~KROTopJournalTools() = default;

void KROTopJournalTools::AddInputBodies(const KROListPtrKROBody& bodies) {
  for (int i = 1; i <= bodies.Size(); ++i)
    if (bodies[i] && !_inputs.Locate(bodies[i])) _inputs.Append(bodies[i]);
}

int KROTopJournalTools::IsInBody(const KROCell* cell) const {
  return cell && _body && _body->HoldsCell(cell) ? 1 : 0;
}

int KROTopJournalTools::ReplaceOperandes() {
  if (!_journal || _inputs.Size() == 0) return 0;
  auto inInput = [&](const KROCell* c) {
    for (int i = 1; i <= _inputs.Size(); ++i)
      if (_inputs[i]->HoldsCell(c)) return true;
    return false;
  };
  std::vector<KROPLXJournalItem*> items;
  CollectItems(_journal, items);
  // Copies and their originals, in report order (a copy may be copied again).
  std::unordered_map<const KROGeometry*, KROGeometry*> original;
  std::vector<KROPLXJournalItem*> duplications;
  for (KROPLXJournalItem* item : items) {
    if (!item->IsActive() || item->GetType() != 23) continue;
    if (item->GetOldObjects().Size() != 1 || item->GetNewObjects().Size() != 1) continue;
    KROCell* from = AsCell(item->GetOldObjects()[1]);
    KROCell* to = AsCell(item->GetNewObjects()[1]);
    if (!from || !to || from == to || from->GetDimension() != to->GetDimension()) continue;
    // A cell held by an input or by the body must keep its own identity, so it is not treated as a
    // replaceable copy.
    if (inInput(to) || (_body && _body->HoldsCell(to))) continue;
    auto known = original.find(from);
    if (!inInput(from) && known == original.end()) continue;
    // Chains collapse to the input cell: after A to B and B to C, both B and C map to A.
    original[to] = known == original.end() ? static_cast<KROGeometry*>(from) : known->second;
    duplications.push_back(item);
  }
  for (KROPLXJournalItem* item : items) {
    bool duplication = false;
    for (KROPLXJournalItem* d : duplications) duplication = duplication || d == item;
    if (duplication) continue;
    // Keys are never input cells and values always are, so no replacement is replaced again and
    // the map's order is irrelevant.
    for (const auto& copy : original) item->ReplaceObject(copy.first, copy.second);
  }
  // Deactivated items stay in the journal, but KROTopCheckJournal passes over them.
  for (KROPLXJournalItem* d : duplications) d->SetActiveMode(0);
  return static_cast<int>(duplications.size());
}
