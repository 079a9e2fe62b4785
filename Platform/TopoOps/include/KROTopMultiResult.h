#ifndef KROTopMultiResult_h
#define KROTopMultiResult_h
// Base of the operators that give several results: a list of result
// bodies, each with its report journal, and a cursor over them. Results are
// numbered from 1 (GetNumBody); the cursor's position counts from 0
// (GetNumCur). The bodies belong to the factory; the operator owns the
// journals it was handed.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROPLXOperator.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROPLXJournalList;

class KRO_TOPOOPS_EXPORT KROTopMultiResult : public KROPLXOperator {
 public:
  ~KROTopMultiResult() override;
  KROTopMultiResult(const KROTopMultiResult&) = delete;
  KROTopMultiResult& operator=(const KROTopMultiResult&) = delete;

  int32_t GetNumberOfResults() const { return static_cast<int32_t>(_bodies.size()); }
  // Result `index` (1-based), null outside 1..count.
  KROBody* GetNumBody(int32_t index) const;
  KROPLXJournalList* GetNumJournal(int32_t index) const;
  // The cursor: before the first result after BeginningResult; NextResult
  // moves it on and answers 1 while it stands on a result.
  unsigned char BeginningResult();
  unsigned char NextResult();
  // The cursor's result from 0; -1 when it stands on none.
  int32_t GetNumCur() const { return _cursor >= 0 && _cursor < GetNumberOfResults() ? _cursor : -1; }
  // The cursor's result and its journal; null when it stands on none.
  KROBody* GetCurrentBody() const { return GetNumBody(GetNumCur() + 1); }
  KROPLXJournalList* GetCurrentJournal() const { return GetNumJournal(GetNumCur() + 1); }

 protected:
  explicit KROTopMultiResult(KROGeoFactory* factory);
  // Appends `count` results with their journals (a null array, or null
  // entries, for none); the journals are taken.
  void AddResults(KROBody* const* bodies, KROPLXJournalList* const* journals, int32_t count);
  void AddResults(KROBody* body, KROPLXJournalList* journal) { AddResults(&body, &journal, 1); }
  // Forgets every result (the bodies stay in the factory) and deletes the
  // journals; the cursor goes back before the first.
  void ReleaseResults();

 private:
  std::vector<KROBody*> _bodies;
  std::vector<std::unique_ptr<KROPLXJournalList>> _journals;
  int32_t _cursor = -1;
};

#endif
