#ifndef KROTopOperator_h
#define KROTopOperator_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROPLXOperator.h"

class KROBody;
class KROError;
class KROGeoFactory;
class KROPLXJournalList;

// Common base of the topological operators of this library.
//
// Life of an operator: construct on a factory and the caller's report journal
// (may be null); set options; Run; GetResult; delete. At the end of Run a
// derived operator stores its result with SetResult and, while the log book
// keeps journals (KROPLXLogBook::JournalKey non-zero), calls SetLog with its
// operator type code so that the cells of the result get their names.
//
// Journals. Without the log-book key the operator reports straight into the
// caller's journal. With the key set at construction it makes a private
// journal chained to the caller's one (a child of it, or a parentless journal
// when the caller gave none) and reports there while the log book has an
// item open; GetJournal then answers the private journal, and the caller's
// journal when no item is open. The operator never deletes a journal it did
// not make, nor a private journal made under the caller's journal (that one
// belongs to the caller's journal); a parentless private journal is deleted
// by SetLog once a result exists, or with the operator.
//
// Replay text: GetResult writes the statement that reads the result into the
// log book's stream while the log book records (see GetResult).
class KRO_BREPOPS_EXPORT KROTopOperator : public KROPLXOperator {
 public:
  KROTopOperator(KROGeoFactory* factory, KROPLXJournalList* journal);
  ~KROTopOperator() override;

  // The result body (null before Run or when nothing was made). While the
  // log book records and has no item open, writes the replay lines
  //     KROBody *<body>;                    (only for a body the log book does not know yet)
  //     <body> = <operator>->GetResult();
  // or, without a result,
  //     /* WARNING EMPTY RESULT */ <operator>->GetResult();
  // where <operator> is the operator's identifier (empty when it has none).
  virtual KROBody* GetResult() const;
  // Whether the result is consistent; the base answers 1 with diagnosis 0
  // and no error array. Derived operators that can check their result
  // override it (the array then belongs to the caller).
  virtual unsigned char HasConsistentResult(int32_t& diagnosis, KROError**& errors) const;

  // The journal reports go to (see the class comment).
  KROPLXJournalList* GetJournal() const;

  // Copies share the result and the journals; a copy never owns the source's
  // parentless private journal (it reports into it while the source lives).
  KROTopOperator(const KROTopOperator& other);
  KROTopOperator& operator=(const KROTopOperator& other);

 protected:
  // Names the result cells through the naming class of the operator type
  // (the values of E_Operators) and renews the private journal: a new one
  // under the caller's journal, or, without a caller's journal and with a
  // result, the parentless one is deleted and reports stop.
  void SetLog(int32_t type);
  // Replaces the report journal; nothing is deleted (a parentless private
  // journal replaced this way stays the operator's and goes with it).
  void SetJournal(KROPLXJournalList* journal);
  void SetResult(KROBody* result);

 private:
  void DeleteOwnJournal();

  KROBody* _result = nullptr;
  KROPLXJournalList* _journal = nullptr;        // where reports go
  KROPLXJournalList* _callerJournal = nullptr;  // kept only with the log-book key
  KROPLXJournalList* _ownJournal = nullptr;     // parentless private journal we delete
  bool _private = false;                        // a private journal was made
};

#endif
