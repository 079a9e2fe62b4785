#ifndef KROExchangeResults_h
#define KROExchangeResults_h
#include <string>
#include <vector>

#include "KROExchangeInterfaces.h"

// Outcomes of the writers, recorded per element, so that a writer can reuse
// what another wrote: 1 written, 0 failed, 3 no writer or wrong interface,
// 4 an element below not written, -1 an error.
enum KROExchangeStatus {
  KROExchangeFailed = 0,
  KROExchangeWritten = 1,
  KROExchangeNoWriter = 3,
  KROExchangeSubElementFailed = 4,
  KROExchangeError = -1
};

// Records (or replaces) the outcome of an element: the writer and a status.
// The registry holds a reference on both.
KRO_EXCHANGE_EXPORT void PutResult(KROBaseUnknown_var& element, KROBaseUnknown_var& writer, int status);
// The writer recorded for the element (a null handle when none) and its
// status through the optional pointer; answers 1 when a result was recorded.
KRO_EXCHANGE_EXPORT KROBaseUnknown_var GetResult(KROBaseUnknown_var& element, int* status = nullptr);
// Forgets every recorded result (the engine does it at the start of a transcription).
KRO_EXCHANGE_EXPORT void ClearResults();

// The engine's report: one line per reported element.
class KRO_EXCHANGE_EXPORT KROReport {
 public:
  struct Line {
    std::string name;
    int status;
    int detail;
  };
  void PutReport(KROIExchangeProperty_var& property, int status, int detail);
  int GetCount() const { return static_cast<int>(_lines.size()); }
  const Line& GetLine(int i) const { return _lines[static_cast<size_t>(i)]; }  // from 0
  void Clear() { _lines.clear(); }

 private:
  std::vector<Line> _lines;
};
KRO_EXCHANGE_EXPORT KROReport* StaticReport();

#endif
