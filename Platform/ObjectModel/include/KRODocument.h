#ifndef KRODocument_h
#define KRODocument_h
#include <memory>
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROObjectModelExport.h"
#include "KROTime.h"
#include "KROUnicodeString.h"

class KROBrpGraph;

// A document of the applications: a kind, known through its class
// ("KROPart", "KROProduct"; IsAKindOf("KRODocument") holds for every one),
// and the name it is stored under.
class KRO_OBJECTMODEL_EXPORT KRODocument : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KRODocument)
 public:
  // A new document of the kind (one reference for the caller): "KROPart",
  // "KROProduct", "vzm" or a kind registered by another library
  // (KRODocumentServices.h); null for a kind that names no document class.
  static KRODocument* Create(const char* kind, const KROUnicodeString& storageName);
  const KROUnicodeString& StorageName() const { return _storageName; }
  void SetStorageName(const KROUnicodeString& name) { _storageName = name; }

  // The objects at the top of the document's tree (borrowed), which
  // KROIDocRoots answers: none for this base; kinds with a tree say theirs.
  virtual std::vector<KROBaseUnknown*> ListRoots() const { return {}; }

  // Documents saved with this one (SetDocumentToSave), in the order they
  // were given; the document holds a reference on each.
  const std::vector<KRODocument*>& GetDocumentsToSave() const { return _toSave; }
  // Saves, through KROIPersistent, each document to be saved with this one
  // that is dirty, in order: S_OK, or E_FAIL at the first that fails (the
  // later ones not tried). A kind's save calls it before writing itself.
  HRESULT SaveDocumentsToSave();

  // When the document was last modified, as its kind says: a kind that
  // reads a file sets it when the read ends. Null until set (borrowed).
  const KROTime* GetModificationTimer() const { return _modifiedSet ? &_modified : nullptr; }
  void SetModificationTimer(const KROTime& when) {
    _modified = when;
    _modifiedSet = true;
  }

 protected:
  KRODocument() = default;
  ~KRODocument() override;

 private:
  friend KRO_OBJECTMODEL_EXPORT HRESULT SetDocumentToSave(KRODocument* owner, KRODocument* document);
// Undoes SetDocumentToSave (a result given up): S_OK, or S_FALSE when
// `document` was not to be saved with `owner` (or either is null).
KRO_OBJECTMODEL_EXPORT HRESULT ForgetDocumentToSave(KRODocument* owner, KRODocument* document);
  friend KRO_OBJECTMODEL_EXPORT HRESULT ForgetDocumentToSave(KRODocument* owner, KRODocument* document);
  KROUnicodeString _storageName;
  std::vector<KRODocument*> _toSave;  // one reference held on each
  KROTime _modified;
  bool _modifiedSet = false;
};

// Makes saving `owner` save `document` too (a product document and a result
// document of one of its products): S_OK, the document kept once however
// often given. E_INVALIDARG, nothing changed, for a null document, the
// same document, or a document that `owner` is already to be saved with
// (directly or through others), which would make a cycle.
KRO_OBJECTMODEL_EXPORT HRESULT SetDocumentToSave(KRODocument* owner, KRODocument* document);

// The part document: the geometric factory of the part and the bodies of it
// that the part shows, in the order added. The document holds a reference on
// the factory and on each body.
class KROBrpScope;

class KRO_OBJECTMODEL_EXPORT KROPart : public KRODocument {
  KRO_DECLARE_CLASS(KROPart)
 public:
  KROPart();
  KROPart(const KROPart&) = delete;
  KROPart& operator=(const KROPart&) = delete;
  KROBaseUnknown* GetFactory() const { return _factory; }
  void SetFactory(KROBaseUnknown* factory);
  void AddBody(KROBaseUnknown* body);
  int GetBodyCount() const { return static_cast<int>(_bodies.size()); }
  KROBaseUnknown* GetBody(int i) const { return _bodies[static_cast<size_t>(i)]; }  // from 0

  // What the part's translation into older models reads and writes
  // (KROPartDocument.h). The root container: the object implementing it
  // (one reference held; null until set), e.g. the workspace of the older
  // model the part is kept with.
  void SetRootContainer(KROBaseUnknown* container);
  KROBaseUnknown* GetRootContainer() const;
  // The containers of the root container in the order made: their types
  // and implementing objects (borrowed), from 0.
  int GetContainerCount() const;
  const std::string& GetContainerType(int i) const;
  KROBaseUnknown* GetContainer(int i) const;
  // A new container of the type, made by the maker registered for it
  // (KRORegisterPartContainerMaker) and kept by the document (borrowed);
  // null, nothing kept, when no maker is registered or it makes none.
  KROBaseUnknown* CreateContainer(const char* type);
  // The members of the part's compound container. The B-rep container
  // ("KROMFBRP"): the part's B-rep graph, made on the first call of
  // CreateBrepContainer; GetBrepGraph is null without the container.
  KROBrpGraph* CreateBrepContainer();
  KROBrpGraph* GetBrepGraph() const;
  // The visualised-body container ("KROSeeBodyCont"): the shown objects
  // by mode, 0 the fallback, 1 solids, 2 datums, 3 others, each in the
  // order added (one reference held on each). AddVisuBody ignores a null
  // object, a mode outside 0 to 3 and a part without the container.
  void CreateVisuBodyContainer();
  bool HasVisuBodyContainer() const;
  void AddVisuBody(int mode, KROBaseUnknown* object);
  std::vector<KROBaseUnknown*> GetVisuBodies(int mode) const;
  // The part feature's attributes by key (the early layout keeps its
  // result under "ResultOUT"). An attribute is made empty by
  // CreateAttribute and holds, once set, a result feature: its objects
  // (one reference held on each, null ones left out) and the B-rep scope
  // of its geometry (one of the part's graph, or null). Setting an
  // attribute that does not exist makes it; setting it again replaces its
  // result.
  void CreateAttribute(const char* key);
  bool HasAttribute(const char* key) const;
  void SetAttributeResult(const char* key, const std::vector<KROBaseUnknown*>& objects, KROBrpScope* scope);
  // The result the attribute holds (objects borrowed): false, the outputs
  // emptied, when the key does not exist or holds none.
  bool GetAttributeResult(const char* key, std::vector<KROBaseUnknown*>& objects, KROBrpScope*& scope) const;

 protected:
  ~KROPart() override;

 private:
  struct Contents;
  Contents& Own();
  KROBaseUnknown* _factory = nullptr;
  std::vector<KROBaseUnknown*> _bodies;
  std::unique_ptr<Contents> _contents;  // made on first use
};

// The product document: a kind only, so far.
class KRO_OBJECTMODEL_EXPORT KROProduct : public KRODocument {
  KRO_DECLARE_CLASS(KROProduct)
 public:
  KROProduct() = default;
};

#endif
