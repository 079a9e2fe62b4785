// The vzm document: a bag representation kept in a vzm file.
#include "KROVzmDocument.h"

#include "KROError.h"
#include "KROI3DGeoVisu.h"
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

class TIEKROI3DGeoVisuKROVzmDocument : public KROTieBase<KROI3DGeoVisu> {
 public:
  explicit TIEKROI3DGeoVisuKROVzmDocument(KROBaseUnknown* o) : KROTieBase<KROI3DGeoVisu>(o) {}
  KRO3DBagRep* GiveRep() override {
    // The interface hands out a modifiable representation while GetBag returns a const one.
    // Changes made through this pointer don't pass through SetBag and so don't set the dirty flag.
    return const_cast<KRO3DBagRep*>(static_cast<KROVzmDocument*>(_impl)->GetBag());
  }
};
KROBaseUnknown* CreateTIEKROI3DGeoVisuKROVzmDocument(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROI3DGeoVisuKROVzmDocument>(o);
}
const KROFillLateTypeDictionary kro_vzm_visu("KROVzmDocument", KROI3DGeoVisu::MetaObject(),
                                             &CreateTIEKROI3DGeoVisuKROVzmDocument);
}  // namespace

KROVzmDocument::~KROVzmDocument() = default;

// Replaces and destroys the previous bag, so pointers to it obtained earlier become invalid.
void KROVzmDocument::SetBag(std::unique_ptr<KRO3DBagRep> bag) {
  _bag = std::move(bag);
  _dirty = true;
}

// Reads into a local bag first and replaces the document's own afterwards. A null or empty path
// ends like a failed read.
HRESULT KROVzmDocument::Load(const char* path) {
  std::unique_ptr<KRO3DBagRep> bag;
  if (path && *path) {
    try {
      bag = KROReadVzmFile(path);
    } catch (const KROErrorThrow&) {
      bag.reset();  // the scene library's error stays here
    }
  }
  // Cleared on failure too: the document then has no bag, and so nothing left to save. Its storage
  // name is kept.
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
  // A document without a bag can't be saved, and an empty path is refused before a file is
  // written.
  if (!_bag || !path || !*path) return E_FAIL;
  try {
    KROWriteVzmFile(*_bag, path);
  } catch (const KROErrorThrow&) {
    return E_FAIL;
  }
  // Reached only after the write succeeded. A failed write leaves the old name and the dirty flag,
  // so the changes still count as unsaved.
  SetStorageName(KROUnicodeString(path));
  _dirty = false;
  return S_OK;
}

// Saves under the current storage name. With an empty name SaveAs returns E_FAIL.
HRESULT KROVzmDocument::Save() {
  const std::string path = StorageName().ConvertToUTF8();
  return SaveAs(path.c_str());
}
