// Documents: the part document with its factory and bodies, the product
// document, and the making of a document by its kind.
#include "KRODocument.h"

#include <cstring>

#include "../documents/KRODocumentKinds.h"

KRO_IMPLEMENT_CLASS(KRODocument, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROPart, KRODocument, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROProduct, KRODocument, "ObjectModel")

KRODocument::~KRODocument() = default;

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
