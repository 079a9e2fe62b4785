// The 3dmap document: a voxel map kept in a voxel-map file.
#include "KRO3DMAPDocument.h"

#include "KRODocumentServices.h"
#include "KROError.h"

KRO_IMPLEMENT_CLASS(KRO3DMAPDocument, KRODocument, "OptimizerStudio")

namespace {

KRODocument* Make3dmap() { return new KRO3DMAPDocument; }
HRESULT Load3dmap(KRODocument* d, const char* path) { return static_cast<KRO3DMAPDocument*>(d)->Load(path); }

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
