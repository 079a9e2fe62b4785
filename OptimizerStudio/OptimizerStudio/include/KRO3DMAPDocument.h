#ifndef KRO3DMAPDocument_h
#define KRO3DMAPDocument_h
#include <memory>
#include <string>

#include "KRO3DBagRep.h"
#include "KRODocument.h"
#include "KROSiIn3DMap.h"
#include "OptimizerStudioExport.h"

// The "3dmap" document: one voxel map, shown by the boundary of its cells,
// stored in a voxel-map file. The kind "3dmap" is known to
// KRODocument::Create and KRODocumentServices::Open once this library is
// loaded.
class KRO_OPTIMIZERSTUDIO_EXPORT KRO3DMAPDocument : public KRODocument {
  KRO_DECLARE_CLASS(KRO3DMAPDocument)
 public:
  KRO3DMAPDocument() = default;
  KRO3DMAPDocument(const KRO3DMAPDocument&) = delete;
  KRO3DMAPDocument& operator=(const KRO3DMAPDocument&) = delete;

  // The document's map, or null while it is empty.
  const KROSiIn3DMap* GetMap() const { return _map.get(); }
  // The boundary of the map's cells, or null while the document is empty or
  // when the boundary could not be built.
  const KRO3DBagRep* GiveRep() const { return _rep.get(); }
  bool IsDirty() const { return _dirty; }
  const char* GiveDocSuffix() const { return "3dmap"; }
  // The path of the last save that succeeded; empty before (also after a
  // Load only).
  const std::string& GetSavedPath() const { return _savedPath; }

  // Takes a copy of `map` (the caller keeps its own), replacing the former
  // map and its representation; the document is then dirty.
  void LoadFromMemory(const KROSiIn3DMap& map);
  // Reads the map from `path`, which becomes the storage name: S_OK, or
  // E_FAIL for a missing, foreign or damaged file, after which the document
  // is empty and clean with the storage name unchanged.
  HRESULT Load(const char* path);
  // Writes the map to the storage name: S_OK and clean, or E_FAIL with the
  // document still dirty (no map, no storage name, a file that cannot be
  // written; the former file stays whole).
  HRESULT Save();
  // Writes the map to `path`, which becomes the storage name on success.
  HRESULT SaveAs(const char* path);

 protected:
  ~KRO3DMAPDocument() override;

 private:
  void SetMap(std::unique_ptr<KROSiIn3DMap> map);

  std::unique_ptr<KROSiIn3DMap> _map;
  std::unique_ptr<KRO3DBagRep> _rep;
  std::string _savedPath;
  bool _dirty = false;
};
#endif
