#ifndef KROBaseUnknown_h
#define KROBaseUnknown_h
#include "KROGUID.h"
#include "KROMetaClass.h"
#include "KROStatus.h"
#include "KROSysCoreExport.h"

// Root of every component: reference count, interface query, metaobject.
// Reference counts start at 1 for the creator; Release at 0 deletes.
// Implementation classes derive along one chain of interfaces; further
// interfaces are served by adapters registered in the dictionary.
class KRO_SYSCORE_EXPORT KROBaseUnknown {
 public:
  // The class's own metaobject, identifier and name (every class declared
  // with KRO_DECLARE_CLASS or KRO_DECLARE_INTERFACE answers its own); IsA
  // answers the name of an object's class.
  static const KROMetaClass* MetaObject();
  static const KROGUID& ClassId() { return MetaObject()->ClassId(); }
  static const char* ClassName() { return MetaObject()->ClassName(); }
  virtual const KROMetaClass* GetMetaObject() const;

  virtual unsigned long AddRef();
  virtual unsigned long Release();
  unsigned long GetRefCount() const { return _refCount; }

  // Answers in *out a pointer with one reference for the caller, or E_NOINTERFACE.
  virtual HRESULT QueryInterface(const KROGUID& iid, void** out);
  HRESULT QueryInterface(const char* interfaceName, void** out);

  // The implementing object behind an adapter or extension; the object itself otherwise.
  virtual KROBaseUnknown* GetImpl(int mode = 0);
  virtual void SetImpl(KROBaseUnknown* impl);

  const char* IsA() const;
  int IsAKindOf(const char* className) const;
  int IsAKindOf(const KROMetaClass* meta) const;
  // Same component: same implementation object.
  int IsEqual(KROBaseUnknown* other);

 protected:
  KROBaseUnknown();
  KROBaseUnknown(const KROBaseUnknown&);
  KROBaseUnknown& operator=(const KROBaseUnknown&);
  virtual ~KROBaseUnknown();

 private:
  unsigned long _refCount;
};

// Handle on an interface: queries the interface when built from an object and
// releases it when destroyed.
template <class I>
class KROHandle {
 public:
  KROHandle() : _p(nullptr) {}
  KROHandle(I* p, int /*noQuery*/) : _p(p) {}  // adopts one reference
  KROHandle(KROBaseUnknown* obj) : _p(nullptr) { Query(obj); }
  template <class J>
  KROHandle(const KROHandle<J>& other) : _p(nullptr) { Query(other.get()); }
  KROHandle(const KROHandle& other) : _p(other._p) {
    if (_p) _p->AddRef();
  }
  ~KROHandle() { Reset(); }
  KROHandle& operator=(const KROHandle& other) {
    if (this != &other) {
      I* p = other._p;
      if (p) p->AddRef();
      Reset();
      _p = p;
    }
    return *this;
  }
  KROHandle& operator=(KROBaseUnknown* obj) {
    I* old = _p;
    _p = nullptr;
    Query(obj);
    if (old) old->Release();
    return *this;
  }
  template <class J>
  KROHandle& operator=(const KROHandle<J>& other) {
    return *this = static_cast<KROBaseUnknown*>(other.get());
  }
  I* operator->() const { return _p; }
  operator I*() const { return _p; }
  I* get() const { return _p; }
  bool IsNull() const { return _p == nullptr; }
  bool operator!() const { return _p == nullptr; }
  // Component identity.
  bool operator==(const KROHandle& o) const { return Same(_p, o._p); }
  bool operator!=(const KROHandle& o) const { return !Same(_p, o._p); }
  void Reset() {
    if (_p) {
      I* p = _p;
      _p = nullptr;
      p->Release();
    }
  }

 private:
  void Query(KROBaseUnknown* obj) {
    if (!obj) return;
    void* out = nullptr;
    if (obj->QueryInterface(I::ClassId(), &out) >= 0) _p = static_cast<I*>(static_cast<KROBaseUnknown*>(out));
  }
  static bool Same(I* a, I* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return static_cast<KROBaseUnknown*>(a)->IsEqual(static_cast<KROBaseUnknown*>(b)) != 0;
  }
  I* _p;
};

#define KRO_DECLARE_HANDLER(Interface) typedef KROHandle<Interface> Interface##_var
KRO_DECLARE_HANDLER(KROBaseUnknown);

#endif
