#ifndef KROTie_h
#define KROTie_h
#include "KROBaseUnknown.h"
#include "KROLateTypes.h"
#include "KROObjectModelExport.h"

// Adapters ("ties") present an object through one interface.
//
// A tie keeps the object it serves alive, answers its own interface and
// forwards every other query to the object. The adapter linked to an object
// is reused: a second query of the same interface on the same object answers
// the tie made by the first, as long as that one lives.

namespace kro_platform {
// The live tie of a class for an object (one reference for the caller), or null.
KRO_OBJECTMODEL_EXPORT KROBaseUnknown* FindLinkedTie(KROBaseUnknown* object, const void* tieClass);
KRO_OBJECTMODEL_EXPORT void LinkTie(KROBaseUnknown* object, const void* tieClass, KROBaseUnknown* tie);
KRO_OBJECTMODEL_EXPORT void UnlinkTie(KROBaseUnknown* object, const void* tieClass, KROBaseUnknown* tie);
}  // namespace kro_platform

// A handle that takes over the reference an operation answered with.
template <class I>
KROHandle<I> KROAdopt(I* p) {
  return KROHandle<I>(p, 0);
}

template <class Itf>
class KROTieBase : public Itf {
 public:
  const KROMetaClass* GetMetaObject() const override { return Itf::MetaObject(); }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The tie's interface and the interfaces it derives from.
    for (const KROMetaClass* m = Itf::MetaObject(); m && m != KROBaseUnknown::MetaObject(); m = m->GetBase())
      if (m->GetKind() == KROMetaKindInterface && m->ClassId() == iid) {
        this->AddRef();
        *out = static_cast<KROBaseUnknown*>(this);
        return S_OK;
      }
    return _object->QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  KROBaseUnknown* GetImpl(int) override { return _object->GetImpl(0); }

 protected:
  explicit KROTieBase(KROBaseUnknown* object) : _object(object) { _object->AddRef(); }
  ~KROTieBase() override { _object->Release(); }
  KROBaseUnknown* _object;
};

// A tie over the data extension Ext of the object (made on first use).
template <class Itf, class Ext>
class KROExtTie : public KROTieBase<Itf> {
 protected:
  explicit KROExtTie(KROBaseUnknown* object)
      : KROTieBase<Itf>(object),
        _ext(static_cast<Ext*>(KROGetDataExtension(object, Ext::MetaObject(), &Ext::CreateItself))) {}
  ~KROExtTie() override {
    if (_ext) _ext->Release();
  }
  Ext* _ext;
};

// The tie of class Tie for the object: the one already linked, or a new one.
template <class Tie>
KROBaseUnknown* KROMakeTie(KROBaseUnknown* object) {
  static const char tag = 0;
  if (!object) return nullptr;
  if (KROBaseUnknown* linked = kro_platform::FindLinkedTie(object, &tag)) return linked;
  struct Linked : Tie {
    explicit Linked(KROBaseUnknown* o) : Tie(o), _key(o) { kro_platform::LinkTie(_key, &tag, this); }
    ~Linked() override { kro_platform::UnlinkTie(_key, &tag, this); }
    KROBaseUnknown* _key;
  };
  return new Linked(object);
}



#include "KRODictionary.h"
// Load-time registration of an adapter for a class or late type named, the
// interface given by its metaobject (so that its identifier is known even
// when the interface is defined in another file of the library).
struct KRO_OBJECTMODEL_EXPORT KROFillLateTypeDictionary {
  KROFillLateTypeDictionary(const char* classOrLateType, const KROMetaClass* interfaceMeta,
                            KROAdapterCreateFct create);
};
#endif
