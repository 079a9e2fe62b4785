#ifndef KROIPersistent_h
#define KROIPersistent_h
#include "KROBaseUnknown.h"
#include "KROMetaClass.h"
#include "KROObjectModelExport.h"

// What a document kept in a file offers to those saving it: whether it has
// changed since its last load or save, and its save to its storage name.
// The "vzm" document answers it, and so do the kinds of other libraries
// that say so.
class KRO_OBJECTMODEL_EXPORT KROIPersistent : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIPersistent)
 public:
  virtual bool IsDirty() = 0;
  // S_OK and clean, or a failure with the document still dirty.
  virtual HRESULT Save() = 0;
  // Reads the document from the file at `path`: S_OK, or a failure after
  // which the document is empty. The kinds read through
  // KRODocumentServices::Open answer E_NOTIMPL.
  virtual HRESULT Load(const char* path) {
    (void)path;
    return E_NOTIMPL;
  }
};
KRO_DECLARE_HANDLER(KROIPersistent);

#include "KROTie.h"
// The adapter of a document class with IsDirty() and Save() of these
// meanings, for the class's library to register (KROFillLateTypeDictionary).
template <class Document>
class KROPersistentTie : public KROTieBase<KROIPersistent> {
 public:
  explicit KROPersistentTie(KROBaseUnknown* o) : KROTieBase<KROIPersistent>(o) {}
  bool IsDirty() override { return static_cast<Document*>(_impl)->IsDirty(); }
  HRESULT Save() override { return static_cast<Document*>(_impl)->Save(); }
};
#endif
