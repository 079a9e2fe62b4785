// Report journals: the tree of lists and items, reporting, copies,
// normalisation and dumps.
#include <functional>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "KROGeometry.h"
#include "KROHistoryRefs.h"
#include "KROJournalHistory.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalFilter.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"
#include "KROSmallBlocks.h"

using kro_history::HeldObject;

namespace {
// A plain pointer that owns nothing; the destructor of a list clears it when it points to that
// list.
KROPLXJournalList* g_currentJournal = nullptr;

void CheckObjects(const KROListPtrKROGeometry& list, const char* what, KROPLXJournalInfo* info) {
  for (int i = 1; i <= list.Size(); ++i)
    if (!list[i]) {
      // Report has taken over info by now, so it is freed before the raise leaves the function.
      delete info;
      KRORaiseGeoObIn("GeoObInNull", (std::string("a journal report holds a null object among its ") + what).c_str());
    }
}

KROListPtrKROGeometry One(const KROGeometry* g) {
  KROListPtrKROGeometry l;
  l.Append(const_cast<KROGeometry*>(g));
  return l;
}
}  // namespace

// ------------------------------------------------------------------ info

KROPLXJournalInfo::KROPLXJournalInfo(int number) : _number(number) {}
KROPLXJournalInfo::~KROPLXJournalInfo() = default;
KROPLXJournalInfo* KROPLXJournalInfo::Copy() const { return new KROPLXJournalInfo(*this); }

// ------------------------------------------------------------------ node

KROPLXJournal::~KROPLXJournal() {
  // A node deleted on its own takes itself out of its list. Code that deletes nodes while walking
  // a list clears _parent first, which skips this.
  if (_parent) _parent->Detach(this);
}

void* KROPLXJournal::operator new(size_t size) { return ::operator new(size); }
void KROPLXJournal::operator delete(void* p) { ::operator delete(p); }

// The arcs of a list come from the whole tree below it, so a change makes the history of the lists
// from here up to the root stale. Items on the way cast to null and are passed over.
void KROPLXJournal::Touch() {
  for (KROPLXJournal* n = this; n; n = n->_parent)
    if (KROPLXJournalList* l = n->CastToReportList()) l->DropHistory();
}

// ------------------------------------------------------------------ item

// The objects an item holds: a few each, made and dropped with every
// report, in blocks the thread keeps for reuse.
struct KROPLXJournalItem::Refs {
  using Held = std::vector<HeldObject, kro_kernel::SmallBlockAllocator<HeldObject>>;
  // Entry i - 1 here is the hold for position i of the matching object list. The two must change
  // together, as ReplaceObject does.
  Held oldObjects, newObjects;
  static void* operator new(size_t size) { return kro_kernel::SmallBlocks::Take(size); }
  static void operator delete(void* p, size_t size) noexcept { kro_kernel::SmallBlocks::Give(p, size); }
};

KROPLXJournalItem::KROPLXJournalItem(int type, const KROListPtrKROGeometry& oldObjects,
                                     const KROListPtrKROGeometry& newObjects, KROPLXJournalInfo* info)
    : _type(type), _old(oldObjects), _new(newObjects), _info(info), _refs(new Refs) {
  // An object named twice is held twice, which the destructor matches with one Drop per entry. The
  // item also takes over info and deletes it.
  _refs->oldObjects.reserve(static_cast<size_t>(_old.Size()));
  for (int i = 1; i <= _old.Size(); ++i) _refs->oldObjects.push_back(kro_history::Hold(_old[i]));
  _refs->newObjects.reserve(static_cast<size_t>(_new.Size()));
  for (int i = 1; i <= _new.Size(); ++i) _refs->newObjects.push_back(kro_history::Hold(_new[i]));
}

KROPLXJournalItem::~KROPLXJournalItem() {
  delete _info;
  for (HeldObject& h : _refs->oldObjects) kro_history::Drop(h);
  for (HeldObject& h : _refs->newObjects) kro_history::Drop(h);
  delete _refs;
}

// The copy is built with empty lists and filled afterwards, so that holds are copied from holds.
// Passing the objects to the constructor would read their tags again, which is not possible once
// their factory has closed. The copy keeps the active state and has no parent yet.
KROPLXJournalItem* KROPLXJournalItem::Clone() const {
  KROPLXJournalItem* c = new KROPLXJournalItem(_type, KROListPtrKROGeometry(), KROListPtrKROGeometry(),
                                               _info ? _info->Copy() : nullptr);
  c->_old = _old;
  c->_new = _new;
  for (const HeldObject& h : _refs->oldObjects) c->_refs->oldObjects.push_back(kro_history::Hold(h));
  for (const HeldObject& h : _refs->newObjects) c->_refs->newObjects.push_back(kro_history::Hold(h));
  c->_active = _active;
  return c;
}

void KROPLXJournalItem::SetActiveMode(int flag) {
  // Flags are reduced to 0 or 1, so that 1 followed by 5 is no change and does not throw away the
  // histories.
  int a = flag ? 1 : 0;
  if (a == _active) return;
  _active = a;
  Touch();
}

// Replaces the object at each position where it appears and answers the number of positions. With
// A in the old list and A in the new list, replacing A by C answers 2.
int KROPLXJournalItem::ReplaceObject(const KROGeometry* from, KROGeometry* to) {
  if (!from || !to || from == to) return 0;
  int changed = 0;
  auto replaceIn = [&](KROListPtrKROGeometry& list, Refs::Held& held) {
    for (int i = 1; i <= list.Size(); ++i) {
      if (list[i] != from) continue;
      list[i] = to;
      HeldObject& h = held[static_cast<size_t>(i - 1)];
      kro_history::Drop(h);
      // The new hold also records the tag of the replacement, so later dumps and tag queries show
      // that one.
      h = kro_history::Hold(to);
      ++changed;
    }
  };
  replaceIn(_old, _refs->oldObjects);
  replaceIn(_new, _refs->newObjects);
  if (changed) Touch();
  return changed;
}

// Positions start at 1. The tag was recorded when the object was taken, so the object itself is
// not touched and its factory may have closed since.
int32_t KROPLXJournalItem::GetOldTag(int position) const {
  if (position < 1 || position > static_cast<int>(_refs->oldObjects.size()))
    KRORaiseGeoObIn("GeoObInRange", "no old object at this position of the journal item");
  return _refs->oldObjects[static_cast<size_t>(position - 1)].tag;
}

int32_t KROPLXJournalItem::GetNewTag(int position) const {
  if (position < 1 || position > static_cast<int>(_refs->newObjects.size()))
    KRORaiseGeoObIn("GeoObInRange", "no new object at this position of the journal item");
  return _refs->newObjects[static_cast<size_t>(position - 1)].tag;
}

void KROPLXJournalItem::Dump(KROPLXOutput& out) const { DumpLine(out, 0); }

void KROPLXJournalItem::DumpLine(KROPLXOutput& out, int depth) const {
  // At depth 1, an item of type 21 without info, with old tags 5 and 7 and new tag 9, prints as "
  // Report 21 info=- old=(5,7) new=(9)". Inactive items carry that word at the end.
  std::string line(static_cast<size_t>(2 * depth), ' ');
  line += "Report " + std::to_string(_type) + " info=";
  line += _info ? std::to_string(_info->GetNumber()) : std::string("-");
  line += " old=(";
  for (size_t i = 0; i < _refs->oldObjects.size(); ++i) {
    if (i) line += ",";
    line += std::to_string(_refs->oldObjects[i].tag);
  }
  line += ") new=(";
  for (size_t i = 0; i < _refs->newObjects.size(); ++i) {
    if (i) line += ",";
    line += std::to_string(_refs->newObjects[i].tag);
  }
  line += ")";
  if (!_active) line += " inactive";
  line += "\n";
  out << line;
}

// ------------------------------------------------------------------ filter

struct KROPLXJournalFilter::Index {
  // Gives fast membership tests, while _objects keeps the order of insertion. Insert and Empty
  // change both together.
  std::unordered_set<const KROGeometry*> set;
};

KROPLXJournalFilter::KROPLXJournalFilter(int size) : _objects(size > 0 ? size : 0), _index(new Index) {
  if (size > 0) _index->set.reserve(static_cast<size_t>(size));
}

KROPLXJournalFilter::~KROPLXJournalFilter() { delete _index; }

void KROPLXJournalFilter::Insert(const KROGeometry* object) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "the object to follow is null");
  // The set decides whether the object is new, so a repeated insertion does not lengthen the list.
  if (_index->set.insert(object).second) _objects.Append(const_cast<KROGeometry*>(object));
}

int KROPLXJournalFilter::Contains(const KROGeometry* object) const { return _index->set.count(object) ? 1 : 0; }

void KROPLXJournalFilter::Empty() {
  _objects.RemoveAll(KROCollecKeepMemory);
  _index->set.clear();
}

// ------------------------------------------------------------------ list

struct KROPLXJournalList::FilterImages {
  // Holds the objects derived from followed ones by earlier reports. Report adds to it and
  // consults it together with the filter.
  std::unordered_set<const KROGeometry*> set;
};

KROPLXJournalList::KROPLXJournalList(KROPLXJournalList* parent) {
  if (parent) parent->Append(this);
}

// Images exist exactly when there is a filter, and Report relies on this by using _images after
// testing _filter alone. The list does not delete the filter, which has to outlive the reports
// made through it.
KROPLXJournalList::KROPLXJournalList(KROPLXJournalFilter* filter, KROPLXJournalList* parent)
    : _filter(filter), _images(filter ? new FilterImages : nullptr) {
  if (parent) parent->Append(this);
}

KROPLXJournalList::~KROPLXJournalList() {
  // Clears the global pointers to this list so that they do not dangle.
  if (g_currentJournal == this) g_currentJournal = nullptr;
  if (KROPLXLogBook::journal == this) KROPLXLogBook::journal = nullptr;
  std::vector<KROPLXJournal*> children;
  children.swap(_children);
  for (KROPLXJournal* c : children) {
    // Without this the destructor of the child would call back into Detach on a list that is being
    // destroyed.
    c->_parent = nullptr;
    delete c;
  }
  delete _images;
  delete _history;
  _history = nullptr;
}

KROPLXJournalList* KROPLXJournalList::GetJournal() { return g_currentJournal; }
void KROPLXJournalList::SetJournal(KROPLXJournalList* journal) { g_currentJournal = journal; }

// The list now owns the child and deletes it in its destructor. The child must not still sit in
// another list; InsertJournal detaches it first for that reason.
void KROPLXJournalList::Append(KROPLXJournal* child) {
  child->_parent = this;
  child->_rank = static_cast<int>(_children.size());
  // An operation reports tens of items: room for them at the first.
  if (_children.empty()) _children.reserve(16);
  _children.push_back(child);
  Touch();
}

void KROPLXJournalList::Detach(KROPLXJournal* child) {
  if (child->_parent != this) return;
  // The rank normally gives the place at once. The search below covers a rank that does not match
  // the position.
  size_t r = static_cast<size_t>(child->_rank);
  if (r < _children.size() && _children[r] == child) {
    _children.erase(_children.begin() + static_cast<long>(r));
  } else {
    for (size_t i = 0; i < _children.size(); ++i)
      if (_children[i] == child) {
        _children.erase(_children.begin() + static_cast<long>(i));
        break;
      }
  }
  child->_parent = nullptr;
  // Later children have moved down by one, and Next depends on their ranks.
  Renumber();
  Touch();
}

void KROPLXJournalList::Renumber() {
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->_rank = static_cast<int>(i);
}

// A null child starts the walk at the first one, and a child of another list gives null. The
// stored rank avoids a search at each step.
KROPLXJournal* KROPLXJournalList::Next(const KROPLXJournal* child) const {
  if (!child) return _children.empty() ? nullptr : _children.front();
  if (child->_parent != this) return nullptr;
  size_t next = static_cast<size_t>(child->_rank) + 1;
  return next < _children.size() ? _children[next] : nullptr;
}

int KROPLXJournalList::GetNbChildren() const { return static_cast<int>(_children.size()); }

KROPLXJournal* KROPLXJournalList::GetChild(int position) const {
  if (position < 1 || position > static_cast<int>(_children.size()))
    KRORaiseGeoObIn("GeoObInRange", "no journal child at this position");
  return _children[static_cast<size_t>(position - 1)];
}

void KROPLXJournalList::InsertJournal(KROPLXJournalList* child) {
  if (!child) KRORaiseGeoObIn("GeoObInNull", "the journal to insert is null");
  // A cycle would make the walks over parents and children run without end, so this list and its
  // ancestors are refused.
  for (const KROPLXJournal* n = this; n; n = n->_parent)
    if (n == child) KRORaiseGeoObIn("GeoObInJournalCycle", "a journal cannot be inserted into itself or below itself");
  if (child->_parent) child->_parent->Detach(child);
  Append(child);
}

void KROPLXJournalList::AddItem(KROPLXJournalItem* item) { Append(item); }

// The report takes over info on each path: it is freed when the report is refused or filtered out,
// and otherwise goes to the item.
void KROPLXJournalList::Report(int type, const KROListPtrKROGeometry& oldObjects,
                               const KROListPtrKROGeometry& newObjects, KROPLXJournalInfo* info) {
  if (type < Creation || type > Keep) {
    delete info;
    KRORaiseGeoObIn("GeoObInJournalType", ("journal item type " + std::to_string(type) + " is not 21 to 27").c_str());
  }
  CheckObjects(oldObjects, "old objects", info);
  CheckObjects(newObjects, "new objects", info);
  if (_filter) {
    // Keep only what concerns a followed object or one of its images.
    bool follows = false;
    for (int i = 1; i <= oldObjects.Size() && !follows; ++i)
      follows = _filter->Contains(oldObjects[i]) || _images->set.count(oldObjects[i]);
    // Remembers whether an old object was followed, before the new objects are looked at. A report
    // kept just because of a new object adds no images.
    bool fromFollowed = follows;
    for (int i = 1; i <= newObjects.Size() && !follows; ++i)
      follows = _filter->Contains(newObjects[i]) || _images->set.count(newObjects[i]);
    if (!follows) {
      delete info;
      return;
    }
    // Results of followed objects are followed in turn. With A in the filter, a creation of B from
    // A makes B an image, so a later creation of C from B is kept as well. A creation of A from X
    // is kept too, but adds nothing here.
    if (fromFollowed && kro_history::IsArcType(type))
      for (int i = 1; i <= newObjects.Size(); ++i) _images->set.insert(newObjects[i]);
  }
  AddItem(new KROPLXJournalItem(type, oldObjects, newObjects, info));
}

void KROPLXJournalList::ReportUnspecModify(const KROListPtrKROGeometry& oldObjects,
                                           const KROListPtrKROGeometry& newObjects, KROPLXJournalInfo* info) {
  Report(UnspecModification, oldObjects, newObjects, info);
}

void KROPLXJournalList::ReportCreation(const KROListPtrKROGeometry& origins, const KROGeometry* result,
                                       KROPLXJournalInfo* info) {
  if (!result) {
    delete info;
    KRORaiseGeoObIn("GeoObInNull", "the created object to report is null");
  }
  Report(Creation, origins, One(result), info);
}

void KROPLXJournalList::ReportCreation(const KROGeometry* result, KROPLXJournalInfo* info) {
  ReportCreation(KROListPtrKROGeometry(), result, info);
}

void KROPLXJournalList::ReportDeletion(const KROGeometry* object, KROPLXJournalInfo* info) {
  if (!object) {
    delete info;
    KRORaiseGeoObIn("GeoObInNull", "the deleted object to report is null");
  }
  Report(Deletion, One(object), KROListPtrKROGeometry(), info);
}

void KROPLXJournalList::ReportDeletion(const KROListPtrKROGeometry& objects, KROPLXJournalInfo* info) {
  Report(Deletion, objects, KROListPtrKROGeometry(), info);
}

void KROPLXJournalList::ReportKeep(const KROGeometry* object) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "the kept object to report is null");
  Report(Keep, One(object), KROListPtrKROGeometry(), nullptr);
}

void KROPLXJournalList::ReportCopy(int type, const KROGeometry* from, const KROGeometry* to) {
  if (type != CopyInherited && type != CopyOther)
    KRORaiseGeoObIn("GeoObInJournalType", ("a body copy is reported with type 40 or 41, not " + std::to_string(type)).c_str());
  if (!from || !to) KRORaiseGeoObIn("GeoObInNull", "a body copy needs its source and its target body");
  // Tests the filter alone, not the images, and adds no image. Types 40 and 41 lie outside the
  // range that Report accepts, so the item is added directly.
  if (_filter && !_filter->Contains(from) && !_filter->Contains(to)) return;
  AddItem(new KROPLXJournalItem(type, One(from), One(to), nullptr));
}

KROPLXJournalList* KROPLXJournalList::Duplicate(KROPLXJournalList* parent) const {
  // The copy carries no filter, so later reports to it are all recorded. Given a parent, it is
  // appended there at once.
  KROPLXJournalList* copy = new KROPLXJournalList(parent);
  for (const KROPLXJournal* c : _children) {
    if (const KROPLXJournalItem* it = c->CastToReportItem())
      copy->Append(it->Clone());
    else if (const KROPLXJournalList* l = c->CastToReportList())
      l->Duplicate(copy);
  }
  return copy;
}

void KROPLXJournalList::SetActiveMode(int flag) {
  // Nested lists pass the flag on, so it reaches the items of the whole tree.
  for (KROPLXJournal* c : _children) c->SetActiveMode(flag);
}

void KROPLXJournalList::Dump(KROPLXOutput& out) const { DumpAt(out, 0); }

void KROPLXJournalList::DumpAt(KROPLXOutput& out, int depth) const {
  for (const KROPLXJournal* c : _children) {
    if (const KROPLXJournalItem* it = c->CastToReportItem())
      it->DumpLine(out, depth);
    else if (const KROPLXJournalList* l = c->CastToReportList())
      l->DumpAt(out, depth + 1);
  }
}

// Walks depth first, so items come out in report order with nested ones in place. The pointers
// still belong to their lists.
void KROPLXJournalList::CollectItems(std::vector<const KROPLXJournalItem*>& out, bool activeOnly) const {
  for (const KROPLXJournal* c : _children) {
    if (const KROPLXJournalItem* it = c->CastToReportItem()) {
      if (!activeOnly || it->IsActive()) out.push_back(it);
    } else if (const KROPLXJournalList* l = c->CastToReportList()) {
      l->CollectItems(out, activeOnly);
    }
  }
}

namespace {
bool SameInfo(const KROPLXJournalInfo* a, const KROPLXJournalInfo* b) {
  // Two missing infos are equal, while one missing info differs from a present one.
  if (!a || !b) return a == b;
  // Infos match when they have the same dynamic type and number; further data of a derived info is
  // not compared.
  return typeid(*a) == typeid(*b) && a->GetNumber() == b->GetNumber();
}

bool SameItem(const KROPLXJournalItem* a, const KROPLXJournalItem* b) {
  return a->GetType() == b->GetType() && a->GetOldObjects() == b->GetOldObjects() &&
         a->GetNewObjects() == b->GetNewObjects() && SameInfo(a->GetInfo(), b->GetInfo());
}

size_t HashItem(const KROPLXJournalItem* a) {
  size_t h = std::hash<int>()(a->GetType());
  auto mix = [&h](const void* p) { h = h * 1000003u ^ std::hash<const void*>()(p); };
  for (int i = 1; i <= a->GetOldObjects().Size(); ++i) mix(a->GetOldObjects()[i]);
  // Marks the border between old and new objects, so that old (A, B) with no new object mixes
  // differently from old (A) with new (B). Info is left out of the hash, and SameItem has the last
  // word.
  mix(nullptr);
  for (int i = 1; i <= a->GetNewObjects().Size(); ++i) mix(a->GetNewObjects()[i]);
  return h;
}
}  // namespace

// Leaves the nested lists in place and cuts the items loose without deleting them. The caller must
// already hold the item pointers, or they are lost.
void KROPLXJournalList::StripItems() {
  std::vector<KROPLXJournal*> lists;
  for (KROPLXJournal* c : _children) {
    if (KROPLXJournalList* l = c->CastToReportList()) {
      l->StripItems();
      lists.push_back(l);
    } else {
      c->_parent = nullptr;  // taken by the caller
    }
  }
  _children.swap(lists);
  Renumber();
  // Needed in nested lists, because the Touch at the end of Tass reaches just the list itself and
  // its ancestors.
  DropHistory();
}

// Removes inactive, empty and repeated items and gathers the rest in this list. From item a, a
// nested list with b and a repeat of a, and an inactive c, there remain a, b and the nested list,
// now without items.
void KROPLXJournalList::Tass() {
  // Every item of the tree, in report order, taken out of its list; what
  // stays in this list afterwards: the kept items, then the nested lists.
  std::vector<const KROPLXJournalItem*> all;
  // Collecting has to come before stripping, which drops the lists' own pointers to the items.
  CollectItems(all, false);
  StripItems();
  std::vector<KROPLXJournal*> lists;
  lists.swap(_children);
  std::unordered_map<size_t, std::vector<const KROPLXJournalItem*>> seen;
  for (const KROPLXJournalItem* it : all) {
    KROPLXJournalItem* item = const_cast<KROPLXJournalItem*>(it);
    bool drop = !item->IsActive() || (item->GetOldObjects().Size() == 0 && item->GetNewObjects().Size() == 0);
    if (!drop) {
      std::vector<const KROPLXJournalItem*>& bucket = seen[HashItem(item)];
      // Equal hashes may come from different items, so candidates in the bucket are compared in
      // full. The first one in report order is the one kept.
      for (const KROPLXJournalItem* other : bucket)
        if (SameItem(other, item)) {
          drop = true;
          break;
        }
      if (!drop) bucket.push_back(item);
    }
    if (drop) {
      // StripItems cleared the parent, so this deletion does not call Detach.
      delete item;
    } else {
      item->_parent = this;
      _children.push_back(item);
    }
  }
  for (KROPLXJournal* l : lists) _children.push_back(l);
  Renumber();
  Touch();
}

// A journal node that is an item has nothing to normalise and is left as it is.
void Tass(KROPLXJournal* journal) {
  if (!journal) return;
  if (KROPLXJournalList* l = journal->CastToReportList()) l->Tass();
}

// Builds a new flat list of clones that belongs to the caller; the source journal stays unchanged.
// Null entries among the objects are skipped.
KROPLXJournalList* KROPLXExtractJournal(const KROPLXJournalList* journal, const KROListPtrKROGeometry& objects) {
  if (!journal) KRORaiseGeoObIn("GeoObInNull", "no journal to extract from");
  std::unordered_set<const KROGeometry*> wanted;
  for (int i = 1; i <= objects.Size(); ++i)
    if (objects[i]) wanted.insert(objects[i]);
  KROPLXJournalList* extract = new KROPLXJournalList();
  // Every item, active or not; copies keep their state.
  std::vector<const KROPLXJournalItem*> all;
  journal->CollectItems(all, false);
  for (const KROPLXJournalItem* it : all) {
    // The loops stop at the first hit, and an item naming several wanted objects is copied once.
    bool names = false;
    for (int i = 1; i <= it->GetOldObjects().Size() && !names; ++i) names = wanted.count(it->GetOldObjects()[i]) > 0;
    for (int i = 1; i <= it->GetNewObjects().Size() && !names; ++i) names = wanted.count(it->GetNewObjects()[i]) > 0;
    if (names) extract->Append(it->Clone());
  }
  return extract;
}
