#ifndef KROTopCheckJournal_h
#define KROTopCheckJournal_h
#include <vector>

#include "KROBody.h"
#include "KROKernelExport.h"

class KROPLXJournalList;

// Checks that a report journal describes how a result body came from its
// input bodies. Check raises KROTopObIntError "TopObIntJournal", with the
// number of the first rule broken, when:
//  1. an old cell of an item is neither a cell of an input body nor a new
//     cell of an earlier item;
//  2. a new cell of an item is neither a cell of the result body nor an old
//     cell of a later item;
//  3. a reportable cell of the result body is not accounted for: it is not
//     a new cell of an item, not kept (27), not held by the source body of a
//     copy item (40, 41) into the result, and not held by an input body
//     registered as inherited (type 1);
//  4. a reportable cell of an inherited input body is neither an old cell of
//     an item nor held by the result body;
//  5. a cell is kept and also the old cell of a change (22 to 26).
// A cell is reportable in a body when it bounds at most one cell of that body
// (cells of the top dimension and free borders); cells inside a domain never
// need to appear. Only active items count; objects that are not cells (and
// the bodies of copy items) are left to their reporters.
class KRO_KERNEL_EXPORT KROTopCheckJournal {
 public:
  // Whether operators check their journals: initial value from the
  // environment variable KROPLT_CHECK_JOURNAL (default 0).
  static int CheckOn;

  // The journal and the result body are not owned; an input body given here
  // is registered with the type.
  KROTopCheckJournal(KROPLXJournalList* journal, KROBody* result, KROBody* input = nullptr, int type = 1);
  ~KROTopCheckJournal();
  KROTopCheckJournal(const KROTopCheckJournal&) = delete;
  KROTopCheckJournal& operator=(const KROTopCheckJournal&) = delete;

  // type 1: the result inherits the body's cells; 0: another input. A body
  // registered twice keeps its first type. A null body raises KROTopObInError.
  void AddInputBody(KROBody* body, int type);
  // Appends the registered input bodies in registration order.
  void GetInputBodies(KROListPtrKROBody& bodies) const;
  void Check() const;

 private:
  KROPLXJournalList* _journal;
  KROBody* _result;
  KROListPtrKROBody _inputs;
  std::vector<int> _types;  // parallel to _inputs
};
#endif
