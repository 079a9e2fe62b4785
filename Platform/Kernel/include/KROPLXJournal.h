#ifndef KROPLXJournal_h
#define KROPLXJournal_h
#include <cstddef>

#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROGeometry;
class KROPLXJournalList;
class KROPLXJournalItem;
class KROPLXOutput;

KRO_DECLARE_LISTPTR(KROGeometry);

// A new flat journal (owned by the caller) holding copies, in report order,
// of the items of journal that name one of the objects (see KROPLXJournalList.h).
KRO_KERNEL_EXPORT KROPLXJournalList* KROPLXExtractJournal(const KROPLXJournalList* journal,
                                                          const KROListPtrKROGeometry& objects);

// A node of a report journal: either a list (ordered children, see
// KROPLXJournalList) or an item (one report, see KROPLXJournalItem). Lists
// own their children; deleting a node detaches it from its parent first.
class KRO_KERNEL_EXPORT KROPLXJournal {
 public:
  // Kinds of items.
  enum Type {
    Creation = 21,            // new objects from origins (or from nothing)
    UnspecModification = 22,  // old objects changed into new ones, unspecified
    Modification = 23,        // old objects into new objects
    Subdivision = 24,         // one old object into one or more pieces
    Absorption = 25,          // several old objects into one new object
    Deletion = 26,            // old objects without result
    Keep = 27,                // old object kept as is
    CopyInherited = 40,       // the body whose cells the result inherits
    CopyOther = 41            // another input body copied into the result
  };

  virtual ~KROPLXJournal();

  // The node as a list, or null for an item.
  virtual KROPLXJournalList* CastToReportList() { return nullptr; }
  virtual const KROPLXJournalList* CastToReportList() const { return nullptr; }
  // The node as an item, or null for a list.
  virtual KROPLXJournalItem* CastToReportItem() { return nullptr; }
  virtual const KROPLXJournalItem* CastToReportItem() const { return nullptr; }

  // 0 makes the item (every item below a list) inactive, 1 active again.
  // Inactive items stay in the tree but take no part in the history queries,
  // the naming walk or the checker; Tass drops them.
  virtual void SetActiveMode(int flag) = 0;

  // Writes one line per item to out (type, info number, tags of the old and
  // the new objects; inactive items are marked).
  virtual void Dump(KROPLXOutput& out) const = 0;

  KROPLXJournalList* GetParent() const { return _parent; }

  // Nodes are allocated plainly.
  static void* operator new(size_t size);
  static void operator delete(void* p);

 protected:
  KROPLXJournal() = default;
  KROPLXJournal(const KROPLXJournal&) = delete;
  KROPLXJournal& operator=(const KROPLXJournal&) = delete;

  // Forgets cached history of this node and of every list above it.
  void Touch();

 private:
  friend class KROPLXJournalList;
  KROPLXJournalList* _parent = nullptr;
  int _rank = 0;  // position among the parent's children, from 0
};
#endif
