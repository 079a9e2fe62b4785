// The journal checker.
#include "KROTopCheckJournal.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "KROCell.h"
#include "KROEnvironment.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalList.h"

// Set once during static initialisation, so a later change of the environment variable has no
// effect. Check does not consult it.
int KROTopCheckJournal::CheckOn = KROGetEnvInt("KROPLT_CHECK_JOURNAL", 0);

namespace {

const KROCell* AsCell(const KROGeometry* g) {
  if (!g || !g->IsATypeOf(KROTypeCell)) return nullptr;
  return dynamic_cast<const KROCell*>(g);
}

KROBody* AsBody(const KROGeometry* g) {
  if (!g || !g->IsATypeOf(KROTypeBody)) return nullptr;
  return dynamic_cast<KROBody*>(const_cast<KROGeometry*>(g));
}

// Reads the cell's tag for the message, so the cell must not be null. It never returns, so Check
// stops at the first broken rule.
[[noreturn]] void Broken(int rule, const KROGeometry* cell, const char* what) {
  std::string text = "rule " + std::to_string(rule) + ": cell " + std::to_string(cell->GetPersistentTag()) + " " + what;
  KRORaiseTopObInt("TopObIntJournal", text.c_str(), rule);
}

// Flattens nested lists depth first and drops inactive items. An item's position in the output is
// its report order, which rules 1 and 2 compare.
void ActiveItems(const KROPLXJournalList* l, std::vector<const KROPLXJournalItem*>& out) {
  for (const KROPLXJournal* c = l->Next(); c; c = l->Next(c)) {
    if (const KROPLXJournalItem* it = c->CastToReportItem()) {
      if (it->IsActive()) out.push_back(it);
    } else if (const KROPLXJournalList* sub = c->CastToReportList()) {
      ActiveItems(sub, out);
    }
  }
}

bool IsCopy(int type) { return type == KROPLXJournal::CopyInherited || type == KROPLXJournal::CopyOther; }

// A count of 0 or 1 passes; a cell with 2 or more bounded cells in the body is exempt from rules 3
// and 4.
bool Reportable(const KROCell* cell, KROBody* body) { return cell->GetNbBoundedCells(body) <= 1; }

}  // namespace

KROTopCheckJournal::KROTopCheckJournal(KROPLXJournalList* journal, KROBody* result, KROBody* input, int type)
    : _journal(journal), _result(result) {
  // A null input is accepted here and leaves the list empty, whereas AddInputBody raises an error
  // for it.
  if (input) AddInputBody(input, type);
}

KROTopCheckJournal::~KROTopCheckJournal() = default;

void KROTopCheckJournal::AddInputBody(KROBody* body, int type) {
  if (!body) KRORaiseTopObIn("TopObInNull", "the input body to check against is null");
  // A body added twice keeps the type of its first call. Returning before both appends also keeps
  // the two lists in step: _inputs[b], counted from 1, belongs to _types[b - 1].
  if (_inputs.Locate(body)) return;
  _inputs.Append(body);
  // Only type 1 marks an inherited input, and other values are stored as 0. Rules 3 and 4 look at
  // inherited inputs only, while rule 1 accepts cells from either kind.
  _types.push_back(type == 1 ? 1 : 0);
}

void KROTopCheckJournal::GetInputBodies(KROListPtrKROBody& bodies) const { bodies.Append(_inputs); }

void KROTopCheckJournal::Check() const {
  if (!_journal) KRORaiseTopObIn("TopObInNull", "no journal to check");
  if (!_result) KRORaiseTopObIn("TopObInNull", "no result body to check the journal against");

  std::vector<const KROPLXJournalItem*> items;
  ActiveItems(_journal, items);

  // Where each cell first appears as a new cell and last appears as an old
  // cell, in report order.
  std::unordered_map<const KROGeometry*, size_t> firstNew, lastOld;
  std::unordered_set<const KROGeometry*> changed;  // old cells of 22..26 (rule 5)
  std::unordered_set<const KROGeometry*> kept;     // old cells of 27
  for (size_t i = 0; i < items.size(); ++i) {
    const KROPLXJournalItem* it = items[i];
    // Copy items relate whole bodies here, so they stay out of these maps and are gathered
    // separately for rule 3.
    if (IsCopy(it->GetType())) continue;
    const KROListPtrKROGeometry& olds = it->GetOldObjects();
    const KROListPtrKROGeometry& news = it->GetNewObjects();
    for (int k = 1; k <= olds.Size(); ++k) {
      // Assignment overwrites, leaving the last index, whereas emplace below keeps the first. A
      // cell made by items 2 and 5 and changed by items 3 and 6 gets firstNew 2 and lastOld 6.
      lastOld[olds[k]] = i;
      // Old objects of a Creation item enter neither set, though they are still recorded in
      // lastOld.
      if (it->GetType() == KROPLXJournal::Keep)
        kept.insert(olds[k]);
      else if (it->GetType() != KROPLXJournal::Creation)
        changed.insert(olds[k]);
    }
    for (int k = 1; k <= news.Size(); ++k) firstNew.emplace(news[k], i);
  }

  auto inInput = [this](const KROCell* c) {
    for (int b = 1; b <= _inputs.Size(); ++b)
      if (_inputs[b]->HoldsCell(c)) return true;
    return false;
  };

  // 1. Old cells come from an input or from an earlier item.
  for (size_t i = 0; i < items.size(); ++i) {
    if (IsCopy(items[i]->GetType())) continue;
    const KROListPtrKROGeometry& olds = items[i]->GetOldObjects();
    for (int k = 1; k <= olds.Size(); ++k) {
      const KROCell* c = AsCell(olds[k]);
      if (!c || inInput(c)) continue;
      // The maker must come strictly earlier: a cell first made by item 4 may be old in item 5,
      // but not in item 4 itself.
      auto f = firstNew.find(olds[k]);
      if (f == firstNew.end() || f->second >= i)
        Broken(1, olds[k], "is reported changed but is neither a cell of an input body nor made by an earlier item");
    }
  }

  // 2. New cells end in the result or are changed later.
  for (size_t i = 0; i < items.size(); ++i) {
    if (IsCopy(items[i]->GetType())) continue;
    const KROListPtrKROGeometry& news = items[i]->GetNewObjects();
    for (int k = 1; k <= news.Size(); ++k) {
      const KROCell* c = AsCell(news[k]);
      if (!c || _result->HoldsCell(c)) continue;
      // The mirror of rule 1: the change must come strictly later, so an item listing the same
      // cell as old and new does not account for it by itself.
      auto l = lastOld.find(news[k]);
      if (l == lastOld.end() || l->second <= i)
        Broken(2, news[k], "is reported made but is neither a cell of the result body nor changed by a later item");
    }
  }

  // Bodies copied into the result.
  std::vector<KROBody*> copied;
  for (const KROPLXJournalItem* it : items) {
    // The lists count from 1, so both sizes are tested before the first elements are read.
    if (!IsCopy(it->GetType()) || it->GetOldObjects().Size() < 1 || it->GetNewObjects().Size() < 1) continue;
    KROBody* from = AsBody(it->GetOldObjects()[1]);
    // Only a copy whose first new object is the checked result counts; copies into other bodies
    // vouch for nothing.
    if (from && AsBody(it->GetNewObjects()[1]) == _result) copied.push_back(from);
  }

  // 3. Every reportable cell of the result is accounted for.
  {
    KROListPtrKROCell cells;
    _result->GetAllCells(cells, -1);
    for (int k = 1; k <= cells.Size(); ++k) {
      const KROCell* c = cells[k];
      if (!Reportable(c, _result)) continue;
      // Being new in a non-copy item or old in a Keep item is enough. Otherwise the cell must be
      // held by an inherited input or a copied body.
      if (firstNew.count(c) || kept.count(c)) continue;
      bool inherited = false;
      for (int b = 1; b <= _inputs.Size() && !inherited; ++b)
        inherited = _types[static_cast<size_t>(b - 1)] == 1 && _inputs[b]->HoldsCell(c);
      for (size_t b = 0; b < copied.size() && !inherited; ++b) inherited = copied[b]->HoldsCell(c) != 0;
      if (!inherited) Broken(3, c, "of the result body is not accounted for by the journal");
    }
  }

  // 4. Every reportable cell of an inherited input is accounted for.
  for (int b = 1; b <= _inputs.Size(); ++b) {
    if (_types[static_cast<size_t>(b - 1)] != 1) continue;
    KROBody* input = _inputs[b];
    KROListPtrKROCell cells;
    input->GetAllCells(cells, -1);
    for (int k = 1; k <= cells.Size(); ++k) {
      const KROCell* c = cells[k];
      if (!Reportable(c, input)) continue;
      // Keep items also fill lastOld, so a kept cell counts as reported here.
      if (lastOld.count(c) || _result->HoldsCell(c)) continue;
      Broken(4, c, "of an inherited input body is neither reported nor held by the result");
    }
  }

  // 5. No cell is both kept and changed.
  for (const KROPLXJournalItem* it : items) {
    if (it->GetType() != KROPLXJournal::Keep) continue;
    const KROListPtrKROGeometry& olds = it->GetOldObjects();
    for (int k = 1; k <= olds.Size(); ++k) {
      if (!AsCell(olds[k])) continue;
      // The changed set was completed in the first pass, so the order of the two reports does not
      // matter: kept by item 2 and changed by item 7 fails just as the reverse does.
      if (changed.count(olds[k])) Broken(5, olds[k], "is reported both kept and changed");
    }
  }
}
