#ifndef KROTopJournalTools_h
#define KROTopJournalTools_h
// Tools on the report journal of an operator and its result body.
//
// Operators that work on copies of their input cells (a working copy made
// by duplication, reported as a modification 23 from the input cell to its
// copy) can fold these copies back before the journal is checked against
// the inputs: ReplaceOperandes puts the input cell in the place of its copy
// in every later item and switches the duplication items off, so that the
// journal tells how the result came from the input cells themselves.
#include "KROBody.h"
#include "KROKernelExport.h"

class KROCell;
class KROPLXJournalList;

class KRO_KERNEL_EXPORT KROTopJournalTools {
 public:
  // Neither the journal nor the body is owned; both may be null (then
  // nothing is replaced and no cell lies in the body).
  KROTopJournalTools(KROPLXJournalList* journal, KROBody* body);
  ~KROTopJournalTools();
  KROTopJournalTools(const KROTopJournalTools&) = delete;
  KROTopJournalTools& operator=(const KROTopJournalTools&) = delete;

  // The bodies whose cells are the originals of working copies (each once).
  void AddInputBodies(const KROListPtrKROBody& bodies);
  // A duplication item is an active modification (23) of one cell of an
  // input body into one cell of the same dimension that is held neither by
  // an input body nor by the result body. Every other item naming such a
  // copy names its original instead (a copy of a copy leads back to the
  // input cell), and the duplication items become inactive. Answers the
  // number of copies folded back.
  int ReplaceOperandes();
  // Whether the cell lies in the body given at construction.
  int IsInBody(const KROCell* cell) const;

 private:
  KROPLXJournalList* _journal;
  KROBody* _body;
  KROListPtrKROBody _inputs;
};

#endif
