/*
 * Keeps an ordered list of body and journal pairs, read by 1-based index or through a cursor that
 * BeginningResult resets and NextResult advances. The list owns its journals, deleted on release
 * or destruction, but leaves its bodies alone.
 */
#include "KROTopMultiResult.h"

#include "KROKernelErrors.h"
#include "KROPLXJournalList.h"

KROTopMultiResult::~KROTopMultiResult() { ReleaseResults(); }

KROBody* KROTopMultiResult::GetNumBody(int i) const {
  return i >= 1 && i <= GetNumberOfResults() ? _results[static_cast<size_t>(i - 1)].body : nullptr;
}

KROPLXJournalList* KROTopMultiResult::GetNumJournal(int i) const {
  return i >= 1 && i <= GetNumberOfResults() ? _results[static_cast<size_t>(i - 1)].journal : nullptr;
}

unsigned char KROTopMultiResult::BeginningResult() {
  _cursor = 0;
  return _results.empty() ? 0 : 1;
}

unsigned char KROTopMultiResult::NextResult() {
  // The cursor stops one past the last result, where the current getters give null: with two
  // results it goes 0, 1, 2 and stays.
  if (_cursor < GetNumberOfResults()) ++_cursor;
  return _cursor < GetNumberOfResults() ? 1 : 0;
}

KROBody* KROTopMultiResult::GetCurrentBody() const { return GetNumBody(_cursor + 1); }

KROPLXJournalList* KROTopMultiResult::GetCurrentJournal() const { return GetNumJournal(_cursor + 1); }

void KROTopMultiResult::AddResults(KROBody* const bodies[], KROPLXJournalList* const journals[], int count) {
  // Every body is checked before the first is stored, so a null one is reported while the list is
  // still unchanged.
  for (int i = 0; i < count; ++i)
    if (!bodies || !bodies[i]) KRORaiseTopObIn("TopObInNull", "a result body is null");
  _results.reserve(_results.size() + static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) _results.push_back({bodies[i], journals ? journals[i] : nullptr});
}

void KROTopMultiResult::AddResults(KROBody* body, KROPLXJournalList* journal) { AddResults(&body, &journal, 1); }

void KROTopMultiResult::ReleaseResults() {
  for (Result& r : _results) delete r.journal;
  _results.clear();
  _cursor = 0;
}
