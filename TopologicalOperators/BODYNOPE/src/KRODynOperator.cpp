// Base of the dynamic operators: the result and journal of a boolean step.
#include "KRODynOperator.h"

#include "KROBody.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"

KRODynOperator::KRODynOperator(KROGeoFactory* factory, KROPLXJournalList* journal)
    : KROTopOperator(factory, journal) {}

// The copy refers to the source's boolean journal without owning it, so that only one operator
// deletes it.
KRODynOperator::KRODynOperator(const KRODynOperator& other)
    : KROTopOperator(other),
      _booleanJournal(other._booleanJournal),
      _ownedBooleanJournal(nullptr),
      _booleanResult(other._booleanResult) {}

KRODynOperator& KRODynOperator::operator=(const KRODynOperator& other) {
  if (this != &other) {
    KROTopOperator::operator=(other);
    // A journal we own goes, unless it is the other operator's one too (then
    // we keep owning it).
    if (_ownedBooleanJournal && _ownedBooleanJournal != other._booleanJournal) {
      delete _ownedBooleanJournal;
      _ownedBooleanJournal = nullptr;
    }
    _booleanJournal = other._booleanJournal;
    _booleanResult = other._booleanResult;
  }
  return *this;
}

// Deletes the boolean journal only if it is still owned, that is, set but never fetched. The
// result body is not deleted.
KRODynOperator::~KRODynOperator() {
  delete _ownedBooleanJournal;
  _ownedBooleanJournal = nullptr;
  _booleanJournal = nullptr;
  _booleanResult = nullptr;
  _debug = nullptr;
}

KROBody* KRODynOperator::GetBooleanResult() const {
  if (KROPLXLogBook::GetStatus() != 0 || !KROPLXLogBook::IsRecording()) return _booleanResult;
  KROPLXOutput& out = KROPLXLogBook::GetStream();
  const KROString* id = GetOperatorId();
  const char* op = id ? id->c_str() : "";
  if (_booleanResult) {
    // The body is registered before its identifier is asked for, since the replay lines below need
    // that name.
    KROPLXLogBook::StoreRef(_booleanResult, nullptr);
    const KROString name = KROPLXLogBook::GetPersistentId(_booleanResult);
    out << "    KROBody *" << name.c_str() << ";" << "\n";
    out << "    " << name.c_str() << " = " << op << "->GetBooleanResult();" << "\n";
  } else {
    out << "    /* WARNING EMPTY BOOLEAN RESULT */" << op << "->GetBooleanResult();" << "\n";
  }
  return _booleanResult;
}

// Fetching the journal hands it over: the operator stops owning it and the caller must delete it.
// Later calls still answer the same pointer.
KROPLXJournalList* KRODynOperator::GetBooleanJournal() const {
  _ownedBooleanJournal = nullptr;
  return _booleanJournal;
}

// Takes ownership of the journal. The previous one is deleted if still owned, but not if it was
// already fetched or is the same one passed again.
void KRODynOperator::SetBooleanJournal(KROPLXJournalList* journal) {
  if (_ownedBooleanJournal && _ownedBooleanJournal != journal) delete _ownedBooleanJournal;
  _booleanJournal = journal;
  _ownedBooleanJournal = journal;
}

void KRODynOperator::SetBooleanResult(KROBody* result) { _booleanResult = result; }

// Nulls the caller's pointer too, so a second call with the same variable does nothing.
void Remove(KRODynOperator*& op) {
  if (!op) return;
  delete op;
  op = nullptr;
}
