#ifndef KROLegacyExtension_h
#define KROLegacyExtension_h
// The behaviour shared by every view that extends an older element's object
// (a data extension over `Base`, a platform interface): it answers the object
// as its implementation, so handles on it compare equal to handles on the
// object, and forwards the queries it cannot answer. The object owns one
// reference of its extension; every further one (a caller's) keeps the
// object alive with it. When bound, the view learns its model and element
// through `Bound`.
#include <cstdint>

#include "KROLegacyBridge.h"

template <class Base>
class KROLegacyExtension : public Base {
 public:
  KROBaseUnknown* GetImpl(int = 0) override { return _object ? _object : this; }
  void SetImpl(KROBaseUnknown* object) override {
    _object = object;
    if (auto* impl = dynamic_cast<KROImplementationNOVRA*>(object)) Bound(impl->GetNOVRAMnum(), impl->GetNOVRAJele());
  }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    const HRESULT hr = KROBaseUnknown::QueryInterface(iid, out);
    if (hr >= 0 || !_object) return hr;
    return _object->QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  unsigned long AddRef() override {
    const unsigned long n = KROBaseUnknown::AddRef();
    if (n == 2 && _object) _object->AddRef();
    return n;
  }
  unsigned long Release() override {
    KROBaseUnknown* object = _object;
    const unsigned long n = KROBaseUnknown::Release();
    if (n == 1 && object) object->Release();  // may end the object, and with it this extension
    return n;
  }

 protected:
  // The model and element of the object the view was bound to.
  virtual void Bound(int32_t model, int32_t element) = 0;

 private:
  KROBaseUnknown* _object = nullptr;  // the extended object; it owns the extension
};

#endif
