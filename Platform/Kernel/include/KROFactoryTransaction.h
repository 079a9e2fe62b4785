#ifndef KROFactoryTransaction_h
#define KROFactoryTransaction_h
// What one step makes in a factory, undone unless the step commits.
//
//   KROFactoryTransaction txn(factory);
//   ... create objects; any of it may raise ...
//   txn.Commit();
//
// The transaction remembers the factory's last tag. Destroyed without a
// commit (an error unwinding, or scratch work that keeps nothing) it removes
// the objects made since then that nothing uses, the most recent first, so
// that each removal frees what only it used; then those the step attached
// to older objects, which takes them out of their holders. Objects older
// than the mark are never removed: those the new objects use (the step's
// inputs) are kept out of the removals' cascades. The factory is left with
// exactly the objects it had. The cost follows the number of objects made,
// not the factory's size.
#include <cstdint>
#include <vector>

#include "KROKernelExport.h"

class KROGeoFactory;
class KROGeometry;

class KRO_KERNEL_EXPORT KROFactoryTransaction {
 public:
  // A null factory makes a transaction that does nothing.
  explicit KROFactoryTransaction(KROGeoFactory* factory);
  ~KROFactoryTransaction();
  KROFactoryTransaction(const KROFactoryTransaction&) = delete;
  KROFactoryTransaction& operator=(const KROFactoryTransaction&) = delete;

  // Keeps everything made so far; the destructor then removes nothing.
  void Commit() { _committed = true; }
  bool Committed() const { return _committed; }
  // Removes now what the destructor would, and answers how many objects went
  // (cascades included). The transaction stays open: what is made next is
  // removed in turn unless committed.
  int RollBack();
  // The last tag in use at construction.
  int32_t GetMark() const { return _mark; }

 private:
  KROGeoFactory* _factory;
  int32_t _mark = 0;
  bool _committed = false;
};

#endif
