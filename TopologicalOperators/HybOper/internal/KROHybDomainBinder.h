#ifndef KROHybDomainBinder_h
#define KROHybDomainBinder_h
// Binding of an attribute class's domain to its late type for the modeler:
// a data extension "<Domain>Ext" of the late type <Domain> implements
// KROIPLXDomainBinder through an adapter made by the exported function
// CreateTIEKROIPLXDomainBinder<Domain>Ext, entered in the dictionary when
// the library loads. The binder answers the domain name. Used once per
// attribute class, in its source file, at namespace scope:
//   KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROTopOpSpecAttrSchmurz)
#include "KROBrepOpsExport.h"
#include "KRODictionary.h"
#include "KROIPLXDomainBinder.h"
#include "KROLateTypes.h"
#include "KROMetaClass.h"

namespace kro_hyb {

// The adapter over the extension Ext of an object, answering the domain.
template <class Ext>
class DomainBinderTie : public KROIPLXDomainBinder {
 public:
  // Adopts the extension's reference and keeps the extended object alive.
  explicit DomainBinderTie(KROBaseUnknown* ext) : _ext(ext), _object(ext->GetImpl(0)) { _object->AddRef(); }
  ~DomainBinderTie() override {
    _ext->Release();
    _object->Release();
  }
  DomainBinderTie(const DomainBinderTie&) = delete;
  DomainBinderTie& operator=(const DomainBinderTie&) = delete;
  const char* GetDomainName() override { return Ext::kDomain; }
  KROBaseUnknown* GetImpl(int) override { return _ext->GetImpl(0); }

 private:
  KROBaseUnknown* _ext;
  KROBaseUnknown* _object;
};

template <class Ext>
KROBaseUnknown* MakeDomainBinder(KROBaseUnknown* object) {
  KROBaseUnknown* ext = KROGetDataExtension(object, Ext::MetaObject(), &Ext::Create);
  return ext ? new DomainBinderTie<Ext>(ext) : nullptr;
}

}  // namespace kro_hyb

#define KRO_HYB_BIND_ATTRIBUTE_DOMAIN(Domain)                                                                 \
  class Domain##Ext : public KROExtension {                                                                  \
    KRO_DECLARE_CLASS(Domain##Ext)                                                                           \
   public:                                                                                                   \
    static constexpr const char* kDomain = #Domain;                                                          \
    static KROBaseUnknown* Create() { return new Domain##Ext; }                                              \
  };                                                                                                         \
  KRO_IMPLEMENT_CLASS_KIND(Domain##Ext, KROExtension, KROMetaKindExtension, #Domain, "TopologicalOperators") \
  KRO_BREPOPS_EXPORT KROBaseUnknown* CreateTIEKROIPLXDomainBinder##Domain##Ext(KROBaseUnknown* object) {     \
    return kro_hyb::MakeDomainBinder<Domain##Ext>(object);                                                   \
  }                                                                                                          \
  static KROFillDictionary kro_bind_##Domain(#Domain, "KROIPLXDomainBinder",                                 \
                                             &CreateTIEKROIPLXDomainBinder##Domain##Ext)

#endif
