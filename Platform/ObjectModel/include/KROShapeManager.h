#ifndef KROShapeManager_h
#define KROShapeManager_h
#include "KROBaseUnknown.h"
#include "KROMetaClass.h"
#include "KROObjectModelExport.h"

// Shape managers make the tessellation of a document of their kind, so that
// a storage name's hint (KROStorageName.h) can stand for a file not made
// yet. A manager is the component of late type "ShapeMng_<kind>" that a
// library registers; only the kinds of a fixed list can be created, so a
// kind read from a name never reaches the dictionary (or a file path)
// unchecked:
//   "vzm"        a "vzm" document (this library): its bag, copied;
//   "KROProduct" a product document (the product library): every product's
//                representation in the root's frame, together.
class KRO_OBJECTMODEL_EXPORT KROIShapeManager : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIShapeManager)
 public:
  // Writes the tessellation of the document in the file `document` as a
  // vzm file at `file`, replacing it through a temporary file: S_OK, or
  // E_FAIL (a document that cannot be read or holds no representation, a
  // file that cannot be written; no file is then left at `file`), or
  // E_INVALIDARG for a null or empty argument.
  virtual HRESULT WriteTessellation(const char* document, const char* file) = 0;
};
KRO_DECLARE_HANDLER(KROIShapeManager);

// Whether `kind` is one of the list above (exact, case-sensitive).
KRO_OBJECTMODEL_EXPORT bool KROIsShapeManagerKind(const char* kind);
// A new shape manager of that kind (one reference for the caller), or null
// for a kind not on the list or whose library is not loaded.
KRO_OBJECTMODEL_EXPORT KROIShapeManager* KROCreateShapeManager(const char* kind);
#endif
