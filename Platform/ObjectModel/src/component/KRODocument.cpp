// Documents: the part document with its factory and bodies, the product
// document, and the making of a document by its kind.
#include "KRODocument.h"

#include <algorithm>
#include <cstring>

#include "../documents/KRODocumentKinds.h"
#include "KROIPersistent.h"

KRO_IMPLEMENT_CLASS(KRODocument, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROPart, KRODocument, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROProduct, KRODocument, "ObjectModel")

KRODocument::~KRODocument() {
  for (KRODocument* d : _toSave) d->Release();
}

namespace {
// Whether `document` is saved with `owner`, directly or through others.
bool SavedWith(const KRODocument* owner, const KRODocument* document) {
  for (const KRODocument* d : owner->GetDocumentsToSave())
    if (d == document || SavedWith(d, document)) return true;
  return false;
}
}  // namespace

HRESULT SetDocumentToSave(KRODocument* owner, KRODocument* document) {
  if (!owner || !document || owner == document || SavedWith(document, owner)) return E_INVALIDARG;
  std::vector<KRODocument*>& list = owner->_toSave;
  if (std::find(list.begin(), list.end(), document) != list.end()) return S_OK;
  document->AddRef();
  list.push_back(document);
  return S_OK;
}

HRESULT ForgetDocumentToSave(KRODocument* owner, KRODocument* document) {
  if (!owner || !document) return S_FALSE;
  std::vector<KRODocument*>& list = owner->_toSave;
  const auto it = std::find(list.begin(), list.end(), document);
  if (it == list.end()) return S_FALSE;
  list.erase(it);
  document->Release();
  return S_OK;
}

HRESULT KRODocument::SaveDocumentsToSave() {
  for (KRODocument* d : _toSave) {
    KROIPersistent_var persistent(d);
    if (!persistent.IsNull() && persistent->IsDirty() && persistent->Save() < 0) return E_FAIL;
  }
  return S_OK;
}

KRODocument* KRODocument::Create(const char* kind, const KROUnicodeString& storageName) {
  KRODocument* d = nullptr;
  if (kind && std::strcmp(kind, "KROPart") == 0) {
    d = new KROPart;
  } else {
    d = KROCreateRegisteredDocument(kind);  // "vzm", the product library's product, the registered kinds
    if (!d && kind && std::strcmp(kind, "KROProduct") == 0) d = new KROProduct;  // no product library loaded
  }
  if (d) d->SetStorageName(storageName);
  return d;
}

KROPart::~KROPart() {
  for (KROBaseUnknown* b : _bodies) b->Release();
  if (_factory) _factory->Release();
}

void KROPart::SetFactory(KROBaseUnknown* factory) {
  if (factory) factory->AddRef();
  if (_factory) _factory->Release();
  _factory = factory;
}

void KROPart::AddBody(KROBaseUnknown* body) {
  if (!body) return;
  body->AddRef();
  _bodies.push_back(body);
}
