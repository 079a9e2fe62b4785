#ifndef KROPLXJournalItem_h
#define KROPLXJournalItem_h
#include <cstdint>

#include "KROPLXJournal.h"

class KROPLXJournalInfo;

// One report of a journal: its type (KROPLXJournal::Type), the old objects,
// the new objects and an optional information object that the item owns.
// A copy item (40, 41) holds the source body as its old object and the
// target body as its new object. Items are made by KROPLXJournalList::Report
// and its shorthands; the journal holds a reference on every object it names,
// so a removed object stays a tombstone (answering IsValid 0) while a journal
// names it. A journal may outlive the factory of its objects: objects of a
// closed factory are let go without being touched (only their tags remain
// readable).
class KRO_KERNEL_EXPORT KROPLXJournalItem : public KROPLXJournal {
 public:
  ~KROPLXJournalItem() override;

  KROPLXJournalItem* CastToReportItem() override { return this; }
  const KROPLXJournalItem* CastToReportItem() const override { return this; }

  int GetType() const { return _type; }
  const KROListPtrKROGeometry& GetOldObjects() const { return _old; }
  const KROListPtrKROGeometry& GetNewObjects() const { return _new; }
  // The item's information (owned by the item), or null.
  KROPLXJournalInfo* GetInfo() const { return _info; }

  void SetActiveMode(int flag) override;
  int IsActive() const { return _active; }
  // Puts `to` in the place of every occurrence of `from` among the old and
  // the new objects; answers the number of places changed. A null `to` or
  // `from` changes nothing.
  int ReplaceObject(const KROGeometry* from, KROGeometry* to);
  void Dump(KROPLXOutput& out) const override;

  // Tags of the objects when they were reported (readable after the objects
  // are gone).
  int32_t GetOldTag(int position) const;  // 1-based
  int32_t GetNewTag(int position) const;

 private:
  friend class KROPLXJournalList;
  friend KROPLXJournalList* KROPLXExtractJournal(const KROPLXJournalList*, const KROListPtrKROGeometry&);
  KROPLXJournalItem(int type, const KROListPtrKROGeometry& oldObjects, const KROListPtrKROGeometry& newObjects,
                    KROPLXJournalInfo* info);
  KROPLXJournalItem* Clone() const;  // with a copy of the information
  void DumpLine(KROPLXOutput& out, int depth) const;

  int _type;
  int _active = 1;
  KROListPtrKROGeometry _old;
  KROListPtrKROGeometry _new;
  KROPLXJournalInfo* _info;
  struct Refs;
  Refs* _refs;  // references taken on the objects, and their tags
};
#endif
