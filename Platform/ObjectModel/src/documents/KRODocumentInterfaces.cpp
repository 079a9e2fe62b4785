// The adapters through which documents answer their interfaces: the editor
// showing them, their roots, themselves as linkable objects, and the "vzm"
// document's representation.
#include "KRODocumentInterfaces.h"

#include <atomic>

#include "KRODocument.h"
#include "KROTie.h"
#include "KROVzmDocument.h"

KRO_IMPLEMENT_INTERFACE(KROIEditor, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROIDocRoots, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROILinkableObject, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROIVZMDocumentEditRep, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROIExchangeDocument, KROBaseUnknown, "ObjectModel")

namespace {

// The function-local static is built on first use, so a finder can be registered from another
// library's static initializer. Being atomic, the pointer can be stored and loaded from different
// threads without a lock.
std::atomic<KROEditorFinder>& TheFinder() {
  static std::atomic<KROEditorFinder> finder{nullptr};
  return finder;
}

template <class Itf>
class DocumentTie : public KROTieBase<Itf> {
 protected:
  explicit DocumentTie(KROBaseUnknown* o) : KROTieBase<Itf>(o) {}
  // The cast holds because the dictionary entries at the end of the file bind these ties to
  // KRODocument.
  KRODocument* Document() const { return static_cast<KRODocument*>(this->_impl); }
};

class TIEKROIEditorKRODocument : public DocumentTie<KROIEditor> {
 public:
  explicit TIEKROIEditorKRODocument(KROBaseUnknown* o) : DocumentTie<KROIEditor>(o) {}
  KROBaseUnknown* GetEditor() override {
    const KROEditorFinder find = TheFinder().load();
    // Until a finder is registered, a document answers that it has no editor.
    return find ? find(Document()) : nullptr;
  }
};

class TIEKROIDocRootsKRODocument : public DocumentTie<KROIDocRoots> {
 public:
  explicit TIEKROIDocRootsKRODocument(KROBaseUnknown* o) : DocumentTie<KROIDocRoots>(o) {}
  // Builds a new list for each call, which then belongs to the caller. A document without roots
  // gives an empty list, not null.
  KROListValKROBaseUnknown_var* GiveDocRoots() override {
    auto* roots = new KROListValKROBaseUnknown_var;
    for (KROBaseUnknown* root : Document()->ListRoots()) roots->Append(KROBaseUnknown_var(root));
    return roots;
  }
};

class TIEKROILinkableObjectKRODocument : public DocumentTie<KROILinkableObject> {
 public:
  explicit TIEKROILinkableObjectKRODocument(KROBaseUnknown* o) : DocumentTie<KROILinkableObject>(o) {}
  KRODocument* GetDocument() override { return Document(); }
};

class TIEKROIVZMDocumentEditRepKROVzmDocument : public KROTieBase<KROIVZMDocumentEditRep> {
 public:
  explicit TIEKROIVZMDocumentEditRepKROVzmDocument(KROBaseUnknown* o) : KROTieBase<KROIVZMDocumentEditRep>(o) {}
  HRESULT SetRep(std::unique_ptr<KRO3DBagRep> bag) override {
    // A null bag is refused before the document is touched, so its present bag and its dirty flag
    // stay as they are.
    if (!bag) return E_INVALIDARG;
    // Ownership of the bag moves to the document, and SetBag marks the document as changed.
    static_cast<KROVzmDocument*>(_impl)->SetBag(std::move(bag));
    return S_OK;
  }
};

}  // namespace

// There is one finder for all documents: a later call replaces the earlier one, and null removes
// it.
void KRORegisterEditorFinder(KROEditorFinder finder) { TheFinder().store(finder); }

// Defines the exported creation function of a tie and a static object that enters it in the
// dictionary at load time. With KROIEditor and KRODocument this gives
// CreateTIEKROIEditorKRODocument and kro_doc_KROIEditor. The static's name uses the interface
// alone, so one interface can't be given to two classes in this file.
#define KRO_DOCUMENT_TIE(Itf, Class)                                                               \
  KRO_OBJECTMODEL_EXPORT KROBaseUnknown* CreateTIE##Itf##Class(KROBaseUnknown* o) {                \
    return KROMakeTie<TIE##Itf##Class>(o);                                                         \
  }                                                                                                \
  static KROFillLateTypeDictionary kro_doc_##Itf(#Class, Itf::MetaObject(), &CreateTIE##Itf##Class);

KRO_DOCUMENT_TIE(KROIEditor, KRODocument)
KRO_DOCUMENT_TIE(KROIDocRoots, KRODocument)
KRO_DOCUMENT_TIE(KROILinkableObject, KRODocument)
KRO_DOCUMENT_TIE(KROIVZMDocumentEditRep, KROVzmDocument)
