#ifndef KROPLXJournalFilter_h
#define KROPLXJournalFilter_h
#include "KROKernelExport.h"
#include "KROPLXJournal.h"

// The set of objects (edges, in practice) that a filtered journal follows: a
// journal built on a filter keeps only the items that name one of them or an
// image of one. The filter holds plain pointers: whoever fills it keeps the
// objects alive. It is emptied and refilled from one operator to the next.
class KRO_KERNEL_EXPORT KROPLXJournalFilter {
 public:
  // size: the number of objects expected (room is made for them).
  explicit KROPLXJournalFilter(int size = 0);
  ~KROPLXJournalFilter();
  KROPLXJournalFilter(const KROPLXJournalFilter&) = delete;
  KROPLXJournalFilter& operator=(const KROPLXJournalFilter&) = delete;

  // Adds the object once; a null object raises KROGeoObInError.
  void Insert(const KROGeometry* object);
  int Contains(const KROGeometry* object) const;
  int GetNbObjects() const { return _objects.Size(); }
  KROGeometry* GetObject(int position) const { return _objects[position]; }  // 1-based
  const KROListPtrKROGeometry& GetObjects() const { return _objects; }
  // Forgets every object, keeping the room made.
  void Empty();

 private:
  KROListPtrKROGeometry _objects;
  struct Index;
  Index* _index;
};
#endif
