// The product document, its workbench objects and its automation interface.
#include "KROPrdDocument.h"

#include <string>

#include "KROAutomation.h"
#include "KRODocumentServices.h"
#include "KROLateTypes.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROTie.h"

// Builds the product document and the objects reached from it: a root product, workbenches made on
// demand and replays handed in from outside. Create ties the root back to the document, and the
// destructor cuts that link before releasing the root. The document holds one reference per stored
// workbench and per AddReplay call, while its plain C++ getters lend pointers without adding one.
// The two ties put interfaces over this: the document tie adds a reference to what it hands out,
// and the product tie lists descendants. Static objects register the ties and the document kind
// when the library loads.
KRO_IMPLEMENT_INTERFACE(NOVRADocument, KROBaseUnknown, "InfraAutomation")
KRO_IMPLEMENT_INTERFACE(KROIProduct, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_CLASS(NOVRAWorkbenchImpl, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_CLASS(KROPrdDocument, KROProduct, "ProductModel")

NOVRAWorkbenchImpl::NOVRAWorkbenchImpl(KROPrdDocument* document, const KROUnicodeString& name)
    : _document(document), _name(name) {}

NOVRAWorkbenchImpl::~NOVRAWorkbenchImpl() = default;

KROPrdDocument* KROPrdDocument::Create(const std::string& partNumber, const KROUnicodeString& storageName) {
  // The caller receives the reference that comes with new. The document in turn keeps the one from
  // CreateRoot until its destructor or Load releases it.
  KROPrdDocument* document = new KROPrdDocument;
  document->_root = KROPrdProduct::CreateRoot(partNumber);
  document->_root->SetDocument(document);
  document->SetStorageName(storageName);
  return document;
}

KROPrdDocument::~KROPrdDocument() {
  for (auto& w : _workbenches) {
    // Detach comes first, while the document's own reference still keeps the workbench alive;
    // another holder may keep it longer than the document.
    w.second->Detach();
    w.second->Release();
  }
  for (NOVRAReplay* replay : _replays) replay->Release();
  if (_root) {
    _root->SetDocument(nullptr);  // a holder of the root outlives the link
    _root->Release();
  }
}

void KROPrdDocument::AddReplay(NOVRAReplay* replay) {
  if (!replay) return;
  replay->AddRef();
  _replays.push_back(replay);
  // The size already counts the new replay, so the first unnamed one becomes "Replay.1". Named
  // replays count too: after two of them, an unnamed third becomes "Replay.3".
  if (replay->GetAlias().empty()) replay->SetAlias("Replay." + std::to_string(_replays.size()));
}

std::vector<KROBaseUnknown*> KROPrdDocument::ListRoots() const {
  if (!_root) return {};
  // The root is lent without an added reference; a caller that keeps it must add its own.
  return {_root};
}

NOVRAWorkbenchImpl* KROPrdDocument::GetWorkbench(const KROUnicodeString& name) {
  const std::string key = name.ConvertToUTF8();
  if (key.empty()) return nullptr;
  // The reference to the map slot lets one lookup serve both cases: a new key yields a null slot,
  // filled just below. Later calls with the same name return the same object, which stays owned by
  // the map.
  NOVRAWorkbenchImpl*& w = _workbenches[key];
  if (!w) w = new NOVRAWorkbenchImpl(this, name);
  return w;
}

KROPrdDocument* KROPrdFindDocument(KROBaseUnknown* object) {
  // GetImpl leads from an interface adapter to the object behind it, so a script's handle works as
  // well as the document itself. The kind checks below are what make the static casts valid.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  if (!impl) return nullptr;
  if (impl->IsAKindOf(KROPrdDocument::MetaObject())) return static_cast<KROPrdDocument*>(impl);
  if (impl->IsAKindOf(NOVRAWorkbenchImpl::MetaObject())) return static_cast<NOVRAWorkbenchImpl*>(impl)->GetDocument();
  return nullptr;
}

KROPrdProduct* VMKGiveDocRootProduct(KROBaseUnknown* document) {
  KROPrdDocument* d = KROPrdFindDocument(document);
  return d ? d->GetRootProduct() : nullptr;
}

namespace {

class TIENOVRADocumentKROPrdDocument : public KROTieBase<NOVRADocument> {
 public:
  explicit TIENOVRADocumentKROPrdDocument(KROBaseUnknown* o) : KROTieBase<NOVRADocument>(o) {}
  HRESULT get_Name(KROUnicodeString& name) override {
    ExitBeforeCall(this, "NOVRADocument", 1);
    name = Doc()->StorageName();
    ExitAfterCall(this, "NOVRADocument", 1);
    return S_OK;
  }
  HRESULT get_Product(KROBaseUnknown*& product) override {
    ExitBeforeCall(this, "NOVRADocument", 2);
    product = Doc()->GetRootProduct();
    // The getter lends the root, so the reference added here is the one the script later releases.
    if (product) product->AddRef();
    ExitAfterCall(this, "NOVRADocument", 2);
    return product ? S_OK : E_FAIL;
  }
  HRESULT GetWorkbench(const KROUnicodeString& name, KROBaseUnknown*& workbench) override {
    ExitBeforeCall(this, "NOVRADocument", 3);
    workbench = Doc()->GetWorkbench(name);
    if (workbench) workbench->AddRef();
    ExitAfterCall(this, "NOVRADocument", 3);
    // A null workbench comes from an empty name, hence the argument error.
    return workbench ? S_OK : E_INVALIDARG;
  }

 private:
  KROPrdDocument* Doc() const { return static_cast<KROPrdDocument*>(_impl); }
};

class TIEKROIProductKROPrdProduct : public KROTieBase<KROIProduct> {
 public:
  explicit TIEKROIProductKROPrdProduct(KROBaseUnknown* o) : KROTieBase<KROIProduct>(o) {}
  KROPrdProduct* GetProduct() override { return static_cast<KROPrdProduct*>(_impl); }
  KROListValKROBaseUnknown_var* GetAllChildren(const char* interfaceName) override {
    // The list is allocated for the caller and is empty, not null, when no interface name is
    // given.
    auto* children = new KROListValKROBaseUnknown_var;
    if (!interfaceName || !*interfaceName) return children;
    for (KROPrdProduct* p : GetProduct()->ListDescendants(false)) {
      void* out = nullptr;
      if (p->QueryInterface(interfaceName, &out) < 0 || !out) continue;
      // The query serves as a test: its reference is dropped at once, and the list receives the
      // product itself, not the interface found.
      static_cast<KROBaseUnknown*>(out)->Release();
      children->Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(p)));
    }
    return children;
  }
};

}  // namespace

KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIProductKROPrdProduct(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIProductKROPrdProduct>(o);
}
static KROFillLateTypeDictionary kro_prd_product("KROPrdProduct", KROIProduct::MetaObject(),
                                                 &CreateTIEKROIProductKROPrdProduct);

KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIENOVRADocumentKROPrdDocument(KROBaseUnknown* o) {
  return KROMakeTie<TIENOVRADocumentKROPrdDocument>(o);
}
static KROFillLateTypeDictionary kro_prd_document("KROPrdDocument", NOVRADocument::MetaObject(),
                                                  &CreateTIENOVRADocumentKROPrdDocument);

// KRODocument::Create("KROProduct") makes a product document from this
// library's load on; its root's part number is "Product" until set.
HRESULT KROPrdLoadDocument(KRODocument* document, const char* path);  // KROPrdDocumentFile.cpp
namespace {
// Such a document has no storage name yet, so Save returns E_FAIL until one is set.
KRODocument* MakeProductDocument() { return KROPrdDocument::Create("Product", KROUnicodeString()); }
const struct ProductKind {
  ProductKind() { KRORegisterProductDocumentKind(MakeProductDocument, &KROPrdLoadDocument); }
} kro_product_kind;
}  // namespace
