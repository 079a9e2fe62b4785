/*
 * Keeps the bodies and journals of several results in two parallel lists that grow and empty
 * together, read by an index from 1 or walked with a cursor.
 */
#include "KROTopMultiResult.h"

#include "KROPLXJournalList.h"

KROTopMultiResult::KROTopMultiResult(KROGeoFactory* factory) : KROPLXOperator(factory) {}

KROTopMultiResult::~KROTopMultiResult() = default;

KROBody* KROTopMultiResult::GetNumBody(int32_t index) const {
  return index >= 1 && index <= GetNumberOfResults() ? _bodies[static_cast<size_t>(index - 1)] : nullptr;
}

KROPLXJournalList* KROTopMultiResult::GetNumJournal(int32_t index) const {
  return index >= 1 && index <= GetNumberOfResults() ? _journals[static_cast<size_t>(index - 1)].get() : nullptr;
}

unsigned char KROTopMultiResult::BeginningResult() {
  _cursor = -1;
  return GetNumberOfResults() > 0 ? 1 : 0;
}

// With two results, the calls after BeginningResult answer 1, 1, 0; the cursor stops at the count,
// so further calls stay at 0.
unsigned char KROTopMultiResult::NextResult() {
  if (_cursor < GetNumberOfResults()) ++_cursor;
  return _cursor < GetNumberOfResults() ? 1 : 0;
}

void KROTopMultiResult::AddResults(KROBody* const* bodies, KROPLXJournalList* const* journals, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // A null array still adds a null entry per result, which keeps both lists the same length.
    _bodies.push_back(bodies ? bodies[i] : nullptr);
    _journals.emplace_back(journals ? journals[i] : nullptr);
  }
}

void KROTopMultiResult::ReleaseResults() {
  _bodies.clear();
  _journals.clear();
  _cursor = -1;
}
