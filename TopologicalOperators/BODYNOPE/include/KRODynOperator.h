#ifndef KRODynOperator_h
#define KRODynOperator_h
#include "KROTopOperator.h"

class KROPLXActivateDebug;

// Base of the abstract solid operators of the dynamic layer and of the
// operators that share their life cycle (wire tools, shell from closed
// wires): a KROTopOperator that may also keep the result and the journal of
// a boolean step performed after its main shape (prism or revolution with an
// operation).
class KRO_BREPOPS_EXPORT KRODynOperator : public KROTopOperator {
 public:
  KRODynOperator(KROGeoFactory* factory, KROPLXJournalList* journal);
  // Deletes the boolean journal while the operator still owns it.
  ~KRODynOperator() override;

  // The body of the boolean step (null when none). While the log book records
  // and has no item open, registers the body with the log book and writes
  //     KROBody *<body>;
  //     <body> = <operator>->GetBooleanResult();
  // (the declaration every time), or, without a boolean result,
  //     /* WARNING EMPTY BOOLEAN RESULT */<operator>->GetBooleanResult();
  KROBody* GetBooleanResult() const;
  // Hands the boolean journal over to the caller, who owns it from then on.
  KROPLXJournalList* GetBooleanJournal() const;

  // Copies share the boolean result and journal; only the source keeps
  // ownership of the journal.
  KRODynOperator(const KRODynOperator& other);
  KRODynOperator& operator=(const KRODynOperator& other);

 protected:
  // The operator owns the journal from now on (until GetBooleanJournal).
  void SetBooleanJournal(KROPLXJournalList* journal);
  void SetBooleanResult(KROBody* result);

  // Debug checkpoint object of a Run while the modeler's debug mode is on;
  // made and deleted by the implementation, cleared at destruction.
  KROPLXActivateDebug* _debug = nullptr;

 private:
  KROPLXJournalList* _booleanJournal = nullptr;
  mutable KROPLXJournalList* _ownedBooleanJournal = nullptr;
  KROBody* _booleanResult = nullptr;
};

// Deletes the operator through its virtual destructor and clears the pointer;
// does nothing for a null pointer.
KRO_BREPOPS_EXPORT void Remove(KRODynOperator*& op);

#endif
