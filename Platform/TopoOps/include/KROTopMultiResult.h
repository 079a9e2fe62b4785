#ifndef KROTopMultiResult_h
#define KROTopMultiResult_h
// Base of the operators that give several results: each result is a body
// with its journal (often an extract of the operator's journal), browsed
// with a cursor.
#include <vector>

#include "KROPLXOperator.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROPLXJournalList;

class KRO_TOPOOPS_EXPORT KROTopMultiResult : public KROPLXOperator {
 public:
  // Deletes the results' journals (the bodies belong to the factory).
  ~KROTopMultiResult() override;
  KROTopMultiResult(const KROTopMultiResult&) = delete;
  KROTopMultiResult& operator=(const KROTopMultiResult&) = delete;

  int GetNumberOfResults() const { return static_cast<int>(_results.size()); }
  // Result i (from 1) and its journal; null outside 1..count.
  KROBody* GetNumBody(int i) const;
  KROPLXJournalList* GetNumJournal(int i) const;

  // The cursor: its position counted from 0 in the order the results were
  // added (the count when it stands past the last result).
  int GetNumCur() const { return _cursor; }
  // Puts the cursor on the first result; 1 when there is one.
  unsigned char BeginningResult();
  // Moves the cursor to the next result; 1 when it stands on one.
  unsigned char NextResult();
  // The result under the cursor and its journal; null past the last one.
  KROBody* GetCurrentBody() const;
  KROPLXJournalList* GetCurrentJournal() const;

 protected:
  explicit KROTopMultiResult(KROGeoFactory* factory) : KROPLXOperator(factory) {}

  // Appends results in order; the operator takes the journals (null for a
  // result without journal). A null body is refused with KROTopObInError
  // "TopObInNull" before anything is added (the journals then stay the
  // caller's).
  void AddResults(KROBody* const bodies[], KROPLXJournalList* const journals[], int count);
  void AddResults(KROBody* body, KROPLXJournalList* journal);
  // Forgets every result and deletes their journals; the cursor goes back
  // to 0.
  void ReleaseResults();

 private:
  struct Result {
    KROBody* body;
    KROPLXJournalList* journal;
  };
  std::vector<Result> _results;
  int _cursor = 0;
};

#endif
