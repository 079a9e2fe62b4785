#ifndef KROPLXJournalInfo_h
#define KROPLXJournalInfo_h
#include "KROKernelExport.h"

// Information attached to one journal item: a number whose meaning belongs
// to the operator that reports it. Operators may derive their own kinds and
// override Copy. A journal takes ownership of the information given to
// Report and never copies it, so every report needs its own object; Copy
// makes those copies.
class KRO_KERNEL_EXPORT KROPLXJournalInfo {
 public:
  explicit KROPLXJournalInfo(int number = 0);
  virtual ~KROPLXJournalInfo();

  // A new object of the same kind holding the same data (the caller owns it).
  virtual KROPLXJournalInfo* Copy() const;

  int GetNumber() const { return _number; }
  void SetNumber(int number) { _number = number; }

 protected:
  KROPLXJournalInfo(const KROPLXJournalInfo& other) = default;
  KROPLXJournalInfo& operator=(const KROPLXJournalInfo& other) = default;

 private:
  int _number;
};
#endif
