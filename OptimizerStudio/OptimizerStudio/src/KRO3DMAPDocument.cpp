// The 3dmap document: a voxel map kept in a voxel-map file; the selection
// of 3dmap files.
#include "KRO3DMAPDocument.h"

#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROIPersistent.h"
#include "KROISiVXL3DMapDocument.h"
#include "KROTie.h"
#include "KROVXL3dmapFileSelection.h"

KRO_IMPLEMENT_CLASS(KRO3DMAPDocument, KRODocument, "OptimizerStudio")

const IID IID_KROISiVXL3DMapDocument = {0x488DC3BB, 0x8391, 0x11D2, {0xBC, 0x36, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};

const KROMetaClass* KROISiVXL3DMapDocument::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROISiVXL3DMapDocument", KROBaseUnknown::MetaObject(), &IID_KROISiVXL3DMapDocument, "OptimizerStudio");
  return m;
}
static const KROMetaClass* kro_reg_document __attribute__((unused)) = KROISiVXL3DMapDocument::MetaObject();

namespace {

KRODocument* Make3dmap() { return new KRO3DMAPDocument; }
HRESULT Load3dmap(KRODocument* d, const char* path) { return static_cast<KRO3DMAPDocument*>(d)->Load(path); }

class TIEKROISiVXL3DMapDocumentKRO3DMAPDocument : public KROTieBase<KROISiVXL3DMapDocument> {
 public:
  explicit TIEKROISiVXL3DMapDocumentKRO3DMAPDocument(KROBaseUnknown* o) : KROTieBase<KROISiVXL3DMapDocument>(o) {}
  void LoadFromMemory(const KROSiIn3DMap* map) override {
    if (map) Doc()->LoadFromMemory(*map);
  }
  const char* GetStorageName() const override { return static_cast<const KRO3DMAPDocument*>(_impl)->GetSavedPath().c_str(); }

 private:
  KRO3DMAPDocument* Doc() { return static_cast<KRO3DMAPDocument*>(_impl); }
};

KROBaseUnknown* CreateTIEKROISiVXL3DMapDocumentKRO3DMAPDocument(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROISiVXL3DMapDocumentKRO3DMAPDocument>(o);
}

const KROFillLateTypeDictionary kro_document_tie("KRO3DMAPDocument", KROISiVXL3DMapDocument::MetaObject(),
                                                 &CreateTIEKROISiVXL3DMapDocumentKRO3DMAPDocument);

KROBaseUnknown* CreateTIEKROIPersistentKRO3DMAPDocument(KROBaseUnknown* o) {
  return KROMakeTie<KROPersistentTie<KRO3DMAPDocument>>(o);
}
const KROFillLateTypeDictionary kro_persistent_tie("KRO3DMAPDocument", KROIPersistent::MetaObject(),
                                                   &CreateTIEKROIPersistentKRO3DMAPDocument);

// Known to the document services from the library's load on.
const struct Registration {
  Registration() { KRORegisterDocumentKind("3dmap", Make3dmap, Load3dmap); }
} registration;

}  // namespace

KRO3DMAPDocument::~KRO3DMAPDocument() = default;

void KRO3DMAPDocument::SetMap(std::unique_ptr<KROSiIn3DMap> map) {
  _rep.reset();
  _map = std::move(map);
  if (!_map) return;
  try {
    _rep.reset(_map->BuildRep(0, 0, nullptr));
  } catch (const KROErrorThrow&) {
    _rep.reset();  // the document shows nothing; the map stays
  }
}

void KRO3DMAPDocument::LoadFromMemory(const KROSiIn3DMap& map) {
  SetMap(std::make_unique<KROSiIn3DMap>(map));
  _dirty = true;
}

HRESULT KRO3DMAPDocument::Load(const char* path) {
  std::unique_ptr<KROSiIn3DMap> map;
  if (path && *path) map.reset(CreateKROSiIn3DMapFromMarshalledDataInFile(path));
  _dirty = false;
  SetMap(std::move(map));
  if (!_map) return E_FAIL;
  SetStorageName(KROUnicodeString(path));
  return S_OK;
}

HRESULT KRO3DMAPDocument::SaveAs(const char* path) {
  if (!_map || !path || !*path) return E_FAIL;
  if (_map->SaveToFile(path) != S_OK) return E_FAIL;
  _savedPath = path;
  SetStorageName(KROUnicodeString(path));
  _dirty = false;
  return S_OK;
}

HRESULT KRO3DMAPDocument::Save() {
  const std::string path = StorageName().ConvertToUTF8();
  return SaveAs(path.c_str());
}

KRO_IMPLEMENT_CLASS(KROVXL3dmapFileSelection, KROPrdCommonFileSelection, "OptimizerStudio")

KROVXL3dmapFileSelection::~KROVXL3dmapFileSelection() = default;
