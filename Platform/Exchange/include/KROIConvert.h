#ifndef KROIConvert_h
#define KROIConvert_h
#include "KROBaseUnknown.h"
#include "KROExchangeExport.h"
#include "KROUnicodeString.h"

// Where a conversion writes: an area naming its target, the full path of the
// file to write (no extension is added).
class KRO_EXCHANGE_EXPORT KROStreamArea {
 public:
  explicit KROStreamArea(const KROUnicodeString& path) : _path(path) {}
  // The target's path; the area keeps it.
  const KROUnicodeString* Get() const { return &_path; }

 private:
  KROUnicodeString _path;
};

// A converter of documents to a file format, registered for that format's
// late type. Transcript writes the document to the target; failures raise
// the format's error.
class KRO_EXCHANGE_EXPORT KROIConvert : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIConvert)
 public:
  virtual void Transcript(KROBaseUnknown* document, KROStreamArea* target) = 0;
};
KRO_DECLARE_HANDLER(KROIConvert);

#endif
