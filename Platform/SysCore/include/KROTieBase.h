#ifndef KROTieBase_h
#define KROTieBase_h
#include "KROBaseUnknown.h"

// Base of the adapters ("ties") that present an implementation object through
// one interface Itf: the one tie template of the component model.
//
// A tie keeps its implementation alive, and with it the object that the
// implementation stands for (its GetImpl(0): the extended object when the
// implementation is an extension). It answers its own interface and the
// interfaces that interface derives from, and forwards every other query to
// the implementation; GetImpl answers the object the implementation stands
// for, so that two ties of one object are the same component (IsEqual).
template <class Itf>
class KROTieBase : public Itf {
 public:
  const KROMetaClass* GetMetaObject() const override { return Itf::MetaObject(); }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    for (const KROMetaClass* m = Itf::MetaObject(); m && m != KROBaseUnknown::MetaObject(); m = m->GetBase())
      if (m->GetKind() == KROMetaKindInterface && m->ClassId() == iid) {
        this->AddRef();
        *out = static_cast<KROBaseUnknown*>(this);
        return S_OK;
      }
    return _impl->QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  KROBaseUnknown* GetImpl(int) override { return _impl->GetImpl(0); }

 protected:
  // Takes its own references on impl and on the object impl stands for.
  explicit KROTieBase(KROBaseUnknown* impl) : _impl(impl), _object(impl->GetImpl(0)) {
    _impl->AddRef();
    if (_object != _impl) _object->AddRef();
  }
  ~KROTieBase() override {
    if (_object != _impl) _object->Release();
    _impl->Release();
  }
  KROBaseUnknown* _impl;

 private:
  KROBaseUnknown* _object;
};

#endif
