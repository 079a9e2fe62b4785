// Common base of the topological operators: result, report journals and the
// replay text of the result.
#include "KROTopOperator.h"

#include "KROBody.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPLXOutput.h"

namespace {

// The operator's name in replay text: its identifier, empty when it has none.
const char* OperatorName(const KROPLXOperator& op) {
  const KROString* id = op.GetOperatorId();
  return id ? id->c_str() : "";
}

// Replay lines are written at top level only (no log-book item open) and only
// while the log book records.
bool WritesReplay() { return KROPLXLogBook::GetStatus() == 0 && KROPLXLogBook::IsRecording(); }

}  // namespace

KROTopOperator::KROTopOperator(KROGeoFactory* factory, KROPLXJournalList* journal)
    : KROPLXOperator(factory), _journal(journal) {
  if (KROPLXLogBook::JournalKey) {
    // A private journal chained to the caller's one. Made under a parent it
    // belongs to the parent; made without one it is ours.
    KROPLXJournalList* own = new KROPLXJournalList(journal);
    if (!journal) _ownJournal = own;
    _journal = own;
    _callerJournal = journal;
    _private = true;
  }
}

KROTopOperator::KROTopOperator(const KROTopOperator& other)
    : KROPLXOperator(other),
      _result(other._result),
      _journal(other._journal),
      _callerJournal(other._callerJournal),
      _private(other._private) {}

KROTopOperator& KROTopOperator::operator=(const KROTopOperator& other) {
  if (this != &other) {
    KROPLXOperator::operator=(other);
    // Our own parentless journal goes, unless the other operator reports
    // into it (then we keep it, and its ownership).
    if (_ownJournal && _ownJournal != other._journal) DeleteOwnJournal();
    _result = other._result;
    _journal = other._journal;
    _callerJournal = other._callerJournal;
    _private = other._private;
  }
  return *this;
}

KROTopOperator::~KROTopOperator() {
  // A parentless private journal is ours whatever the key says now.
  DeleteOwnJournal();
  _result = nullptr;
  _journal = nullptr;
  _callerJournal = nullptr;
}

void KROTopOperator::DeleteOwnJournal() {
  if (!_ownJournal) return;
  if (_journal == _ownJournal) _journal = nullptr;
  delete _ownJournal;
  _ownJournal = nullptr;
}

KROPLXJournalList* KROTopOperator::GetJournal() const {
  // Without the key, or when no private journal was made (the key was set
  // after construction), reports go to the journal the operator holds.
  if (!KROPLXLogBook::JournalKey || !_private) return _journal;
  if (KROPLXLogBook::GetStatus() != 0) return _journal;
  return _callerJournal;
}

void KROTopOperator::SetJournal(KROPLXJournalList* journal) { _journal = journal; }

void KROTopOperator::SetResult(KROBody* result) { _result = result; }

void KROTopOperator::SetLog(int32_t type) {
  KROPLXLogBook::journal = _callerJournal;
  KROPLXLogBookOper::StoreJournal(static_cast<E_Operators>(type), this);
  if (_callerJournal) {
    // The previous private journal stays with the caller's journal.
    _journal = new KROPLXJournalList(_callerJournal);
    _private = true;
  } else if (_result && _ownJournal && _journal == _ownJournal) {
    DeleteOwnJournal();
  }
}

KROBody* KROTopOperator::GetResult() const {
  if (!WritesReplay()) return _result;
  KROPLXOutput& out = KROPLXLogBook::GetStream();
  if (!_result) {
    out << "    /* WARNING EMPTY RESULT */ " << OperatorName(*this) << "->GetResult();" << "\n";
    return nullptr;
  }
  const KROString name = KROPLXLogBook::GetPersistentId(_result);
  if (!KROPLXLogBook::IsLogged(_result)) {
    out << "    KROBody *" << name.c_str() << ";" << "\n";
    KROPLXLogBook::StoreRef(_result, nullptr);
  }
  out << "    " << name.c_str() << " = " << OperatorName(*this) << "->GetResult();" << "\n";
  return _result;
}

unsigned char KROTopOperator::HasConsistentResult(int32_t& diagnosis, KROError**& errors) const {
  diagnosis = 0;
  errors = nullptr;
  return 1;
}
