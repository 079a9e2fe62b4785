#ifndef KROStpExchangeDocu_h
#define KROStpExchangeDocu_h
#include "KROAP203Dictionary.h"
#include "KRODocument.h"

// A STEP file opened as a document: the document kinds "stp", "step", "STP"
// and "STEP", registered when the library loads, so that
// KRODocumentServices::Open of such a file answers one. Loading reads the
// file's product structure into a product document; a file without
// assembly comes in as a part document of its geometry. The loaded document
// stands behind this one: initialisation and editor requests go to it.
//
// The document answers KROInit, KROIPersistent, KROIEditor and
// KROIExchangeDocument through adapters forwarding to the operations below.
// Nothing is ever saved: the file is only read.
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

  // KROInit: initialisation does nothing; the root container is the loaded
  // document's answer to the same query (one reference for the caller),
  // null before a load or when that document has no KROInit.
  void Init(bool flag);
  KROBaseUnknown* GetRootContainer(const char* interfaceName);
  // KROIPersistent: never dirty; a save writes nothing and answers S_FALSE.
  bool IsDirty() const { return false; }
  HRESULT Save() { return S_FALSE; }
  // KROIEditor: the loaded document's editor, null before a load.
  KROBaseUnknown* GetEditor();
  // KROIExchangeDocument: removed through this document's own
  // LifeCycleObject (mode 0), S_OK; E_FAIL when it answers none.
  HRESULT EndExchange();

 protected:
  ~KROStpExchangeDocu() override;

 private:
  KRODocument* _loaded = nullptr;  // holds a reference
};

#endif
