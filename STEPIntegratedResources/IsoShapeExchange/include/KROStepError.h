#ifndef KROStepError_h
#define KROStepError_h
#include "KROError.h"
#include "KROTrace.h"

#define KRO_ISOSHAPE_EXPORT __attribute__((visibility("default")))

// Error raised by the STEP readers. It carries no message of its own: its
// error table holds one empty entry, number 0.
class KRO_ISOSHAPE_EXPORT KROStepError : public KROResourceError {
  KRO_DECLARE_CLASS(KROStepError)
 public:
  KROStepError() : KROResourceError(0) {}
  explicit KROStepError(unsigned number) : KROResourceError(static_cast<int>(number)) {}
  KROStepError(unsigned number, const char* key, const char* catalog)
      : KROResourceError(static_cast<int>(number), key, catalog) {}
  KROStepError(const KROStepError& other) = default;
  void Setup(const char* sourceFile, int line) { KROError::Setup(sourceFile, line); }
  KROError* CloneSelf() const override { return new KROStepError(*this); }
  void GetErrorTable(int& count, const KROErrDsc*& table) const override;
  // The same table in the counted form: answers 1.
  int GetErrorTable(unsigned* count, const KROErrDsc** table) const;

 protected:
  ~KROStepError() override = default;
};

// The one diagnostic trace of the STEP libraries ("StepTrace"), made on the
// first call and never destroyed.
KRO_ISOSHAPE_EXPORT KROTrace* GetStepTrace();
// Makes trace the STEP trace for later calls; the former one is kept as it
// is and the caller keeps ownership of the new one.
KRO_ISOSHAPE_EXPORT void SetStepTrace(KROTrace* trace);

#endif
