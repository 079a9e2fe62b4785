#ifndef KROTie_h
#define KROTie_h
#include "KROBaseUnknown.h"
#include "KROLateTypes.h"
#include "KROObjectModelExport.h"
#include "KROTieBase.h"

// Adapters ("ties") present an object through one interface, on the
// component model's tie template (KROTieBase.h). The adapter linked to an
// object is reused: a second query of the same interface on the same object
// answers the tie made by the first, as long as that one lives.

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
