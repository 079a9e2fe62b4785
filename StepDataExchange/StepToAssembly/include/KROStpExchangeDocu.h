#ifndef KROStpExchangeDocu_h
#define KROStpExchangeDocu_h
#include "KROAP203Dictionary.h"
#include "KRODocument.h"

// A STEP file opened as a document: the document kinds "stp" and "step",
// registered when the library loads, so that KRODocumentServices::Open of
// such a file answers one. Loading reads the file's product structure into
// a product document; a file without assembly comes in as a part document
// of its geometry. The loaded document stands behind this one.
class KRO_ISOASSEMBLY_EXPORT KROStpExchangeDocu : public KRODocument {
  KRO_DECLARE_CLASS(KROStpExchangeDocu)
 public:
  KROStpExchangeDocu() = default;
  // Loads the file at `path`, taken whole: S_OK with the loaded document
  // set, E_FAIL when neither an assembly nor any geometry comes of it.
  HRESULT Load(const char* path);
  // The product or part document loaded (borrowed; this document holds it),
  // or null before a load.
  KRODocument* GetLoadedDocument() const { return _loaded; }
  // The loaded document's roots.
  std::vector<KROBaseUnknown*> ListRoots() const override;

 protected:
  ~KROStpExchangeDocu() override;

 private:
  KRODocument* _loaded = nullptr;  // holds a reference
};

#endif
