#ifndef KRODocumentInterfaces_h
#define KRODocumentInterfaces_h
#include <memory>

#include "KRO3DBagRep.h"
#include "KROBaseUnknown.h"
#include "KROListVal.h"
#include "KROMetaClass.h"
#include "KROObjectModelExport.h"

class KRODocument;

// The interfaces documents answer to those who hold them as components.
// Every document (KRODocument and its kinds) answers KROIEditor,
// KROIDocRoots and KROILinkableObject; the "vzm" document also answers
// KROIVZMDocumentEditRep.

// The editor that shows a document.
class KRO_OBJECTMODEL_EXPORT KROIEditor : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIEditor)
 public:
  // The editor showing the document, as a component (borrowed), or null
  // when no editor shows it. The answer comes from the editor finder the
  // application layer registers (KRORegisterEditorFinder); without one,
  // null.
  virtual KROBaseUnknown* GetEditor() = 0;
};
KRO_DECLARE_HANDLER(KROIEditor);

// Finds the editor showing a document (borrowed), or null. The application
// layer, which owns the editors, registers one at load; a null finder
// removes it.
using KROEditorFinder = KROBaseUnknown* (*)(KRODocument* document);
KRO_OBJECTMODEL_EXPORT void KRORegisterEditorFinder(KROEditorFinder finder);

// The roots of a document: the product document's root product; none for
// the kinds that hold no object tree (part, "vzm" and "3dmap" documents).
class KRO_OBJECTMODEL_EXPORT KROIDocRoots : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIDocRoots)
 public:
  // A new list the caller deletes, holding a reference on each root, in
  // the document's order (empty when the document has none).
  virtual KROListValKROBaseUnknown_var* GiveDocRoots() = 0;
};
KRO_DECLARE_HANDLER(KROIDocRoots);

// An object that can be linked to from another document: it tells the
// document it belongs to. A document belongs to itself.
class KRO_OBJECTMODEL_EXPORT KROILinkableObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROILinkableObject)
 public:
  // The document (borrowed).
  virtual KRODocument* GetDocument() = 0;
};
KRO_DECLARE_HANDLER(KROILinkableObject);

// A document that only stands for a file of another format while it is
// exchanged: ending the exchange removes it by its own life-cycle rules.
class KRO_OBJECTMODEL_EXPORT KROIExchangeDocument : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeDocument)
 public:
  // S_OK once removed; E_FAIL when the document has no life-cycle rules
  // (LifeCycleObject), nothing done.
  virtual HRESULT EndExchange() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeDocument);

// A "vzm" document given a representation to keep.
class KRO_OBJECTMODEL_EXPORT KROIVZMDocumentEditRep : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIVZMDocumentEditRep)
 public:
  // Makes `bag` the document's representation (the document then dirty):
  // S_OK, or E_INVALIDARG for a null bag, the document unchanged.
  virtual HRESULT SetRep(std::unique_ptr<KRO3DBagRep> bag) = 0;
};
KRO_DECLARE_HANDLER(KROIVZMDocumentEditRep);

#endif
