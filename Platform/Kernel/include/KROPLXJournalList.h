#ifndef KROPLXJournalList_h
#define KROPLXJournalList_h
#include <vector>

#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"

class KROPLXJournalFilter;

// A report journal: an ordered list of items and nested lists. A list built
// with a parent is appended to the parent's children and belongs to it;
// InsertJournal moves a list under another one. Lists own their children and
// the information objects of their items.
//
// History. Each active item of type 21 to 25 adds arcs from each of its old
// objects to each of its new objects; 26 marks its old objects deleted and 27
// its old object kept. FindLasts follows the arcs through the whole tree below
// this list (nested and inserted journals included), in report order, and
// answers the objects reached that have no arc to another object, each once,
// in the order first reached. A kept object is its own image, an object that
// no active item changes answers itself, and a branch that ends in a deletion
// gives nothing. FindFirsts follows the arcs backwards the same way; an object
// created from nothing has no first object. Copy items (40, 41) add no arcs:
// the cells they carry over stay themselves.
class KRO_KERNEL_EXPORT KROPLXJournalList : public KROPLXJournal {
 public:
  explicit KROPLXJournalList(KROPLXJournalList* parent = nullptr);
  // A journal that keeps only the items naming an object of the filter or an
  // image (through this journal) of one. The filter is not owned.
  explicit KROPLXJournalList(KROPLXJournalFilter* filter, KROPLXJournalList* parent = nullptr);
  ~KROPLXJournalList() override;

  KROPLXJournalList* CastToReportList() override { return this; }
  const KROPLXJournalList* CastToReportList() const override { return this; }

  // ---- reporting
  // Appends one item. type is one of 21 to 27; the lists may not hold null
  // objects. The journal takes the information object (also when it refuses
  // the report, in which case it deletes it).
  void Report(int type, const KROListPtrKROGeometry& oldObjects, const KROListPtrKROGeometry& newObjects,
              KROPLXJournalInfo* info = nullptr);
  // Shorthands: 22 unspecified modification, 21 creation (from origins or
  // from nothing), 26 deletion, 27 keep.
  void ReportUnspecModify(const KROListPtrKROGeometry& oldObjects, const KROListPtrKROGeometry& newObjects,
                          KROPLXJournalInfo* info = nullptr);
  void ReportCreation(const KROListPtrKROGeometry& origins, const KROGeometry* result,
                      KROPLXJournalInfo* info = nullptr);
  void ReportCreation(const KROGeometry* result, KROPLXJournalInfo* info = nullptr);
  void ReportDeletion(const KROGeometry* object, KROPLXJournalInfo* info = nullptr);
  void ReportDeletion(const KROListPtrKROGeometry& objects, KROPLXJournalInfo* info = nullptr);
  void ReportKeep(const KROGeometry* object);
  // Copy of a body into a result body: type 40 for the body whose cells the
  // result inherits, 41 for another input. The copy item holds from as its
  // old object and to as its new object and adds no arc: the cells of from
  // that to holds stay themselves (the journal checker counts them as
  // carried over).
  void ReportCopy(int type, const KROGeometry* from, const KROGeometry* to);

  // ---- tree
  // The first child when child is null, else the child after it; null at the end.
  KROPLXJournal* Next(const KROPLXJournal* child = nullptr) const;
  int GetNbChildren() const;
  KROPLXJournal* GetChild(int position) const;  // 1-based
  // Moves child (and everything below it) to the end of this list's
  // children; this list owns it from then on.
  void InsertJournal(KROPLXJournalList* child);
  // A copy of this list and everything below it (information objects copied
  // with their Copy), appended to parent when one is given.
  KROPLXJournalList* Duplicate(KROPLXJournalList* parent = nullptr) const;
  KROPLXJournalFilter* GetFilter() const { return _filter; }

  void SetActiveMode(int flag) override;
  void Dump(KROPLXOutput& out) const override;

  // Normalises the journal: the items of nested lists move up into this list
  // in report order, inactive items and items without objects are deleted,
  // and an item identical to an earlier one (same type, same objects in the
  // same order, same kind and number of information) is deleted. Nested list
  // objects stay (empty) where they were, since their makers may still report
  // into them. Chains are not resolved.
  void Tass();

  // ---- history (the request value is accepted and does not change the answer)
  KROListPtrKROGeometry FindLasts(const KROGeometry* object, int request = 0) const;
  KROListPtrKROGeometry FindFirsts(const KROGeometry* object, int request = 0) const;
  // 1 when an active item names the object (as an old or a new object).
  int SearchReportsAbout(const KROGeometry* object) const;
  // The information of the last active item that created or changed the
  // object (types 21 to 25 with the object among their new objects); null
  // when none, or when that item has no information.
  KROPLXJournalInfo* TrackObjectInfo(const KROGeometry* object) const;
  // The first active creation item (21) with the object among its new
  // objects, or null.
  KROPLXJournalItem* TrackObjectCreation(const KROGeometry* object) const;

  // The process-wide current report journal (none by default). A journal
  // that is deleted stops being current.
  static KROPLXJournalList* GetJournal();
  static void SetJournal(KROPLXJournalList* journal);

  struct History;  // internal

 private:
  void Append(KROPLXJournal* child);
  void Detach(KROPLXJournal* child);
  void Renumber();
  void StripItems();
  void AddItem(KROPLXJournalItem* item);
  void CollectItems(std::vector<const KROPLXJournalItem*>& out, bool activeOnly) const;
  const History& GetHistory() const;
  void DropHistory() const;
  void DumpAt(KROPLXOutput& out, int depth) const;

  friend class KROPLXJournal;
  friend KROPLXJournalList* KROPLXExtractJournal(const KROPLXJournalList*, const KROListPtrKROGeometry&);
  std::vector<KROPLXJournal*> _children;
  KROPLXJournalFilter* _filter = nullptr;
  struct FilterImages;
  FilterImages* _images = nullptr;
  mutable History* _history = nullptr;
};

// Tass on a list; an item or null is left alone.
KRO_KERNEL_EXPORT void Tass(KROPLXJournal* journal);

// KROPLXExtractJournal (declared in KROPLXJournal.h): items active or not,
// copied with their state and a copy of their information.
#endif
