#ifndef KRODocument_h
#define KRODocument_h
#include <vector>

#include "KROBaseUnknown.h"
#include "KROObjectModelExport.h"
#include "KROUnicodeString.h"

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

 protected:
  KRODocument() = default;
  ~KRODocument() override;

 private:
  KROUnicodeString _storageName;
};

// The part document: the geometric factory of the part and the bodies of it
// that the part shows, in the order added. The document holds a reference on
// the factory and on each body.
class KRO_OBJECTMODEL_EXPORT KROPart : public KRODocument {
  KRO_DECLARE_CLASS(KROPart)
 public:
  KROPart() = default;
  KROPart(const KROPart&) = delete;
  KROPart& operator=(const KROPart&) = delete;
  KROBaseUnknown* GetFactory() const { return _factory; }
  void SetFactory(KROBaseUnknown* factory);
  void AddBody(KROBaseUnknown* body);
  int GetBodyCount() const { return static_cast<int>(_bodies.size()); }
  KROBaseUnknown* GetBody(int i) const { return _bodies[static_cast<size_t>(i)]; }  // from 0

 protected:
  ~KROPart() override;

 private:
  KROBaseUnknown* _factory = nullptr;
  std::vector<KROBaseUnknown*> _bodies;
};

// The product document: a kind only, so far.
class KRO_OBJECTMODEL_EXPORT KROProduct : public KRODocument {
  KRO_DECLARE_CLASS(KROProduct)
 public:
  KROProduct() = default;
};

#endif
