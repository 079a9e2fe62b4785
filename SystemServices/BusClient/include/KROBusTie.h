#ifndef KROBusTie_h
#define KROBusTie_h
#include "KROBaseUnknown.h"

// Base of the adapters that present an implementation object through one
// interface. The adapter keeps its implementation (and, for an extension,
// the extended object) alive, answers its own interface and forwards every
// other query to the implementation.
template <class Itf>
class KROTieBase : public Itf {
 public:
  const KROMetaClass* GetMetaObject() const override { return Itf::MetaObject(); }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == Itf::ClassId()) {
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
