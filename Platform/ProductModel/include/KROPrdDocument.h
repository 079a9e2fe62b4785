#ifndef KROPrdDocument_h
#define KROPrdDocument_h
#include <map>
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "KRODocument.h"
#include "KROListVal.h"
#include "KROProductModelExport.h"
#include "KROUnicodeString.h"

class KROPrdProduct;
class KROPrdDocument;
class NOVRAReplay;

// The automation interface of a document, as scripts see it: its name, its
// root product and its workbench objects by name.
class KRO_PRODUCTMODEL_EXPORT NOVRADocument : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(NOVRADocument)
 public:
  virtual HRESULT get_Name(KROUnicodeString& name) = 0;
  // The root product (one reference for the caller); E_FAIL when none.
  virtual HRESULT get_Product(KROBaseUnknown*& product) = 0;
  // The workbench object of that name on the document, made on first
  // asking and the same one afterwards (one reference for the caller). What
  // a workbench object offers comes from the extensions of its late type
  // "NOVRAWorkbenchImpl" that the loaded libraries register. E_INVALIDARG
  // for an empty name.
  virtual HRESULT GetWorkbench(const KROUnicodeString& name, KROBaseUnknown*& workbench) = 0;
};
KRO_DECLARE_HANDLER(NOVRADocument);

// A workbench object of a document (late type "NOVRAWorkbenchImpl"): a name
// and the document it belongs to. The document keeps its workbench objects
// and detaches them when it dies; a workbench object outliving its
// document (a script still holding it) answers no document.
class KRO_PRODUCTMODEL_EXPORT NOVRAWorkbenchImpl : public KROBaseUnknown {
  KRO_DECLARE_CLASS(NOVRAWorkbenchImpl)
 public:
  NOVRAWorkbenchImpl(KROPrdDocument* document, const KROUnicodeString& name);
  NOVRAWorkbenchImpl(const NOVRAWorkbenchImpl&) = delete;
  NOVRAWorkbenchImpl& operator=(const NOVRAWorkbenchImpl&) = delete;
  const KROUnicodeString& GetName() const { return _name; }
  // The document (borrowed), or null once it died.
  KROPrdDocument* GetDocument() const { return _document; }
  void Detach() { _document = nullptr; }

 protected:
  ~NOVRAWorkbenchImpl() override;

 private:
  KROPrdDocument* _document;
  KROUnicodeString _name;
};

// The product document: a root product (made with the document) and the
// document's workbench objects. It answers NOVRADocument.
class KRO_PRODUCTMODEL_EXPORT KROPrdDocument : public KROProduct {
  KRO_DECLARE_CLASS(KROPrdDocument)
 public:
  // A new document whose root product has that part number (one reference
  // for the caller).
  static KROPrdDocument* Create(const std::string& partNumber, const KROUnicodeString& storageName);
  KROPrdDocument(const KROPrdDocument&) = delete;
  KROPrdDocument& operator=(const KROPrdDocument&) = delete;
  // The root product (borrowed; the document keeps it).
  KROPrdProduct* GetRootProduct() const { return _root; }
  // The workbench object of that name, made on first asking (borrowed), or
  // null for an empty name.
  NOVRAWorkbenchImpl* GetWorkbench(const KROUnicodeString& name);

  // The document in its file (the storage name), in the feature file
  // format (KROSaveSpecContainer): every product with its name, its
  // reference and its twelve-number position (bit for bit), every
  // reference once with its part number, representation file, named
  // shapes and active and default shape. S_OK and clean, or E_FAIL with
  // the document still dirty and the former file whole.
  // The documents given by SetDocumentToSave (KRODocument.h) that are
  // dirty are saved first; when one fails, E_FAIL, nothing of this one
  // written.
  HRESULT Save();
  // The root product, as KROIDocRoots answers.
  std::vector<KROBaseUnknown*> ListRoots() const override;
  // Replaces the document's products by those of a file: S_OK and clean,
  // or E_FAIL for a file that cannot be read, is foreign or damaged, the
  // document then empty (a root alone) and clean.
  HRESULT Load(const char* path);
  // A new document is dirty, a save or load that succeeds makes it clean;
  // it is dirty again after SetDirty or any change to its products (one
  // added, removed, moved or renamed).
  bool IsDirty() const;
  void SetDirty() { _dirty = true; }
  // The replays of the simulation recorded on the document, in the order
  // they were added (the document holds a reference on each; they are not
  // saved with it). An unnamed replay is named "Replay.<n>", n its number
  // here from 1.
  void AddReplay(NOVRAReplay* replay);
  const std::vector<NOVRAReplay*>& GetReplays() const { return _replays; }

 protected:
  ~KROPrdDocument() override;

 private:
  KROPrdDocument() = default;
  KROPrdProduct* _root = nullptr;
  bool _dirty = true;
  unsigned long _cleanRevision = 0;  // the root's revision when made clean
  void MarkClean();
  std::map<std::string, NOVRAWorkbenchImpl*> _workbenches;  // one reference held on each
  std::vector<NOVRAReplay*> _replays;                        // one reference held on each
};

// What a product answers as an interface (so that picks and selections
// find products by the name "KROIProduct").
class KRO_PRODUCTMODEL_EXPORT KROIProduct : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIProduct)
 public:
  // The product (borrowed).
  virtual KROPrdProduct* GetProduct() = 0;
  // Every product below this one (all levels, depth first in child order)
  // that answers the interface named ("KROIProduct" for all), in a new list
  // the caller deletes, each held by the list; empty for a null or unknown
  // name.
  virtual KROListValKROBaseUnknown_var* GetAllChildren(const char* interfaceName) = 0;
};
KRO_DECLARE_HANDLER(KROIProduct);

// The root product of a document answering NOVRADocument, or of a product
// document, or of a workbench object's document (borrowed); null otherwise.
KRO_PRODUCTMODEL_EXPORT KROPrdProduct* VMKGiveDocRootProduct(KROBaseUnknown* document);
// The product document of an object: the object itself, the document a
// workbench object (or an extension of one) belongs to; null otherwise
// (borrowed).
KRO_PRODUCTMODEL_EXPORT KROPrdDocument* KROPrdFindDocument(KROBaseUnknown* object);

#endif
