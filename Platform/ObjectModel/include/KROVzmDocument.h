#ifndef KROVzmDocument_h
#define KROVzmDocument_h
#include <memory>

#include "KRO3DBagRep.h"
#include "KRODocument.h"

// The "vzm" document: one bag representation, stored as a vzm file
// (KROVzmFile.h) under the document's storage name. Changing the bag marks
// the document dirty; a load or a save that succeeds leaves it clean.
// It answers KROI3DGeoVisu with its bag (null while empty); whoever shows
// the bag takes it out of the viewer before the bag is replaced.
class KRO_OBJECTMODEL_EXPORT KROVzmDocument : public KRODocument {
  KRO_DECLARE_CLASS(KROVzmDocument)
 public:
  KROVzmDocument() = default;
  KROVzmDocument(const KROVzmDocument&) = delete;
  KROVzmDocument& operator=(const KROVzmDocument&) = delete;

  // The document's bag, or null while it is empty; the document keeps it.
  const KRO3DBagRep* GetBag() const { return _bag.get(); }
  // Replaces the bag (null empties the document) and marks it dirty.
  void SetBag(std::unique_ptr<KRO3DBagRep> bag);
  bool IsDirty() const { return _dirty; }

  // Reads the document from `path`, which becomes its storage name: S_OK, or
  // E_FAIL for a missing, foreign or damaged file, after which the document
  // is empty and clean with the storage name unchanged.
  HRESULT Load(const char* path);
  // Writes the bag to the storage name: S_OK, or E_FAIL when there is no
  // bag or no storage name or the file cannot be written (the document then
  // stays dirty and the former file whole).
  HRESULT Save();
  // Writes the bag to `path`, which becomes the storage name on success.
  HRESULT SaveAs(const char* path);

 protected:
  ~KROVzmDocument() override;

 private:
  std::unique_ptr<KRO3DBagRep> _bag;
  bool _dirty = false;
};
#endif
