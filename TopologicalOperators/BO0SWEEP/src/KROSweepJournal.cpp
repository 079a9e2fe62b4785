/*
 * Records which geometry a sweep makes from which origins, retires the records of intermediate
 * cells that ended up serving nothing, and copies a working journal into a target one. Creations
 * are appended as items to a list held in _report, and the two Drop methods read that list back,
 * so they belong after the reports that could cite those cells. Dropping switches an item inactive
 * and leaves it in the list. Transfer works on the lists it is given and uses no member state.
 */
#include "KROSweepJournal.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXOutput.h"
#include "KROSweepTrace.h"
#include "KROVertex.h"

namespace kro_brepops {

Journal::Journal(KROPLXJournalList* caller) {
  if (caller) {
    // _own stays empty here, so the destructor releases no list; the standalone list below is the
    // one it holds.
    _report = new KROPLXJournalList(caller);
  } else {
    _own.reset(new KROPLXJournalList());
    _report = _own.get();
  }
}

Journal::~Journal() = default;

// Null origins are skipped, so a creation with neither has an empty origin list, the mark by which
// DropUnusedCenterCells finds its candidates.
void Journal::Add(KROGeometry* o1, KROGeometry* o2, KROGeometry* result, bool numbered, int number) {
  if (!_report || !result) return;
  KROListPtrKROGeometry origins(2), results(1);
  if (o1) origins.Append(o1);
  if (o2) origins.Append(o2);
  results.Append(result);
  _report->Report(KROPLXJournal::Creation, origins, results, numbered ? new KROPLXJournalInfo(number) : nullptr);
}

void Journal::AddItem(KROCell* center, KROCell* profile, KROGeometry* generated) {
  Add(center, profile, generated, false, 0);
}

void Journal::AddCreation(KROGeometry* origin, KROGeometry* result) { Add(origin, nullptr, result, false, 0); }

// Works in two passes: collect the active items with no origin and one result, then mark those
// whose cell appears as an origin anywhere. If E comes from nothing and F from E and P, E's item
// stays; without F it is deactivated. One round is enough, since a dropped item has no origins
// that could become unused in turn.
void Journal::DropUnusedCenterCells() {
  if (!_report) return;
  // The items of cells made from nothing (the center's, a handful), each
  // kept while another item has its cell among its origins.
  struct Made {
    KROPLXJournalItem* item;
    const KROGeometry* cell;
    bool used;
  };
  std::vector<Made> made;
  for (int i = 1; i <= _report->GetNbChildren(); ++i) {
    KROPLXJournalItem* item = _report->GetChild(i)->CastToReportItem();
    if (item && item->IsActive() && item->GetOldObjects().Size() == 0 && item->GetNewObjects().Size() == 1)
      made.push_back({item, item->GetNewObjects()[1], false});
  }
  if (made.empty()) return;
  // std::less orders unrelated pointers, which the built-in comparison does not guarantee; the
  // search must use the same order as the sort.
  const auto before = [](const Made& m, const KROGeometry* g) { return std::less<const KROGeometry*>()(m.cell, g); };
  std::sort(made.begin(), made.end(),
            [](const Made& a, const Made& b) { return std::less<const KROGeometry*>()(a.cell, b.cell); });
  for (int i = 1; i <= _report->GetNbChildren(); ++i) {
    const KROPLXJournalItem* item = _report->GetChild(i)->CastToReportItem();
    if (!item) continue;
    const KROListPtrKROGeometry& olds = item->GetOldObjects();
    for (int32_t k = 1; k <= olds.Size(); ++k)
      for (auto m = std::lower_bound(made.begin(), made.end(), olds[k], before);
           m != made.end() && m->cell == olds[k]; ++m)
        m->used = true;
  }
  for (const Made& m : made)
    if (!m.used) m.item->SetActiveMode(0);
}

// The cell is also remembered in _profileMade, which limits DropUnusedProfileCells to cells
// reported through here.
void Journal::AddProfileCreation(const KROListPtrKROGeometry& origins, KROGeometry* made) {
  if (!_report || !made) return;
  KROListPtrKROGeometry news;
  news.Append(made);
  _report->Report(KROPLXJournal::Creation, origins, news);
  _profileMade.push_back(made);
}

// An item goes when its single result was made for the profile, is no item's origin and is not
// held by the result body. Origins are gathered before anything is deactivated, so if A made B and
// B is dropped, A still counts as used.
void Journal::DropUnusedProfileCells(KROBody* result) {
  if (!_report || _profileMade.empty()) return;
  std::vector<const KROGeometry*> origins;
  std::vector<KROPLXJournalItem*> items;
  for (int i = 1; i <= _report->GetNbChildren(); ++i)
    if (KROPLXJournalItem* item = _report->GetChild(i)->CastToReportItem()) {
      items.push_back(item);
      for (int32_t k = 1; k <= item->GetOldObjects().Size(); ++k) origins.push_back(item->GetOldObjects()[k]);
    }
  std::sort(origins.begin(), origins.end(), std::less<const KROGeometry*>());
  std::vector<const KROGeometry*> made(_profileMade.begin(), _profileMade.end());
  std::sort(made.begin(), made.end(), std::less<const KROGeometry*>());
  auto in = [](const std::vector<const KROGeometry*>& sorted, const KROGeometry* g) {
    return std::binary_search(sorted.begin(), sorted.end(), g, std::less<const KROGeometry*>());
  };
  for (KROPLXJournalItem* item : items) {
    if (!item->IsActive() || item->GetNewObjects().Size() != 1) continue;
    KROGeometry* cell = item->GetNewObjects()[1];
    if (!in(made, cell) || in(origins, cell)) continue;
    auto* asCell = dynamic_cast<KROCell*>(cell);
    if (result && asCell && result->HoldsCell(asCell)) continue;
    item->SetActiveMode(0);
  }
  // Forgetting the cells makes a second call return at once.
  _profileMade.clear();
}

void Journal::AddCenterEdge(int number, KROEdge* edge) { Add(nullptr, nullptr, edge, true, number); }

void Journal::AddCenterEdge(KROEdge* edge) { Add(nullptr, nullptr, edge, false, 0); }

void Journal::AddCenterVertex(int number, KROVertex* vertex) { Add(nullptr, nullptr, vertex, true, number); }

void Journal::AddNewEdge(int number, KROGeometry* geometry) { Add(nullptr, nullptr, geometry, true, number); }

void Journal::Dump() const {
  if (!SweepTraceOn() || !_report) return;
  KROPLXOutput::_std_out << "Dump du Journal Topologique de sweep:\n";
  _report->Dump(KROPLXOutput::_std_out);
}

namespace {

// Copies the items of `work` into `target`; `unnamed` holds the cells no
// item of `named` names (swept cells the sweep did not report, and what
// items left out made from them), `made` the cells a copied item made (a
// piece both a swept cell and another body's cell made stays named).
void TransferItems(const KROPLXJournalList& work, KROPLXJournalList* target, const KROBody* swept,
                   const KROPLXJournalList* named, std::set<const KROGeometry*>& unnamed,
                   std::set<const KROGeometry*>& made) {
  // The order of the tests matters: a cell already made by a copied item counts as named even if
  // it was put in unnamed earlier.
  const auto isUnnamed = [&](const KROGeometry* g) {
    if (made.count(g)) return false;
    if (unnamed.count(g)) return true;
    auto* cell = dynamic_cast<const KROCell*>(g);
    if (!swept || !cell || !swept->HoldsCell(cell) || named->TrackObjectCreation(cell) ||
        named->SearchReportsAbout(cell))
      return false;
    unnamed.insert(g);
    return true;
  };
  for (const KROPLXJournal* child = work.Next(); child; child = work.Next(child)) {
    if (const KROPLXJournalList* list = child->CastToReportList()) {
      // Nested lists are flattened into the target, sharing both sets so that what one list leaves
      // out is known to the next.
      TransferItems(*list, target, swept, named, unnamed, made);
      continue;
    }
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item) continue;
    const int type = item->GetType();
    const KROListPtrKROGeometry& olds = item->GetOldObjects();
    const KROListPtrKROGeometry& news = item->GetNewObjects();
    if (type == KROPLXJournal::CopyInherited || type == KROPLXJournal::CopyOther) {
      target->ReportCopy(type, olds[1], news[1]);
      continue;
    }
    KROListPtrKROGeometry origins;
    for (int32_t i = 1; i <= olds.Size(); ++i)
      if (!isUnnamed(olds[i])) origins.Append(olds[i]);
    // With S unnamed, an item turning S into T is left out and T becomes unnamed, so a later item
    // from T alone goes too, while one from T and a named B is reported from B. This relies on
    // work listing items in the order they happened. Creations are kept even with no origin left.
    if (origins.Size() == 0 && olds.Size() > 0 && type != KROPLXJournal::Creation) {
      for (int32_t i = 1; i <= news.Size(); ++i) unnamed.insert(news[i]);
      continue;
    }
    bool low = type == KROPLXJournal::Creation && news.Size() > 0;
    for (int32_t i = 1; low && i <= news.Size(); ++i) {
      auto* cell = dynamic_cast<const KROCell*>(news[i]);
      low = cell && cell->GetDimension() < 2;
    }
    // An edge or vertex created where a swept face meets another body's face is reported from the
    // latter alone; if all its origins are swept cells, they all stay.
    if (low && swept) {
      KROListPtrKROGeometry others;
      for (int32_t i = 1; i <= origins.Size(); ++i) {
        auto* cell = dynamic_cast<const KROCell*>(origins[i]);
        if (!cell || !swept->HoldsCell(cell)) others.Append(origins[i]);
      }
      if (others.Size() > 0) origins = others;
    }
    target->Report(type, origins, news, item->GetInfo() ? item->GetInfo()->Copy() : nullptr);
    for (int32_t i = 1; i <= news.Size(); ++i) made.insert(news[i]);
  }
}

}  // namespace

void Journal::Transfer(const KROPLXJournalList& work, KROPLXJournalList* target, const KROBody* swept,
                       const KROPLXJournalList* named) {
  if (!target) return;
  // When named is not given, the lookups run on the target itself and so see the items copied so
  // far.
  std::set<const KROGeometry*> unnamed, made;
  TransferItems(work, target, swept, named ? named : target, unnamed, made);
}

}  // namespace kro_brepops
