// The vzm document: a bag representation kept in a vzm file.
#include "KROVzmDocument.h"

#include "KROError.h"
#include "KROIPersistent.h"
#include "KROVzmFile.h"

KRO_IMPLEMENT_CLASS(KROVzmDocument, KRODocument, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROIPersistent, KROBaseUnknown, "ObjectModel")

namespace {
KROBaseUnknown* CreateTIEKROIPersistentKROVzmDocument(KROBaseUnknown* o) {
  return KROMakeTie<KROPersistentTie<KROVzmDocument>>(o);
}
const KROFillLateTypeDictionary kro_vzm_persistent("KROVzmDocument", KROIPersistent::MetaObject(),
                                                   &CreateTIEKROIPersistentKROVzmDocument);
}  // namespace

KROVzmDocument::~KROVzmDocument() = default;

void KROVzmDocument::SetBag(std::unique_ptr<KRO3DBagRep> bag) {
  _bag = std::move(bag);
  _dirty = true;
}

HRESULT KROVzmDocument::Load(const char* path) {
  std::unique_ptr<KRO3DBagRep> bag;
  if (path && *path) {
    try {
      bag = KROReadVzmFile(path);
    } catch (const KROErrorThrow&) {
      bag.reset();  // the scene library's error stays here
    }
  }
  _dirty = false;
  if (!bag) {
    _bag.reset();
    return E_FAIL;
  }
  _bag = std::move(bag);
  SetStorageName(KROUnicodeString(path));
  return S_OK;
}

HRESULT KROVzmDocument::SaveAs(const char* path) {
  if (!_bag || !path || !*path) return E_FAIL;
  try {
    KROWriteVzmFile(*_bag, path);
  } catch (const KROErrorThrow&) {
    return E_FAIL;
  }
  SetStorageName(KROUnicodeString(path));
  _dirty = false;
  return S_OK;
}

HRESULT KROVzmDocument::Save() {
  const std::string path = StorageName().ConvertToUTF8();
  return SaveAs(path.c_str());
}
