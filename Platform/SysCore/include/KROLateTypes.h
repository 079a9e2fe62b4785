#ifndef KROLateTypes_h
#define KROLateTypes_h
#include "KROBaseUnknown.h"
#include "KROSysCoreExport.h"

// Late types, extensions and creation by late-type name.
//
// A late type is a name that classes declare in their metaobject (and every
// class whose metaobject chain holds a class name answers that name too).
// Interfaces can be registered in the dictionary for a late type; querying an
// object of that late type then goes through the registered adapter creation
// function (KROFillDictionary).
//
// A data extension adds data and behaviour to every object of a late type:
// the object gets its own extension on first use and keeps it until it dies.
// An adapter creation function registered for the late type reaches it with
// KROGetDataExtension. A code extension holds no data; it is created afresh
// for each query.

// Base of extension classes: knows the object it extends (GetImpl answers
// that object, so handles on an extension compare equal to handles on the
// object), and forwards queries that it cannot answer itself to it.
class KRO_SYSCORE_EXPORT KROExtension : public KROBaseUnknown {
 public:
  KROBaseUnknown* GetImpl(int mode = 0) override;
  void SetImpl(KROBaseUnknown* object) override;
  // The extended object, or null once it died or for a code extension.
  KROBaseUnknown* GetExtendedObject() const { return _object; }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override;
  using KROBaseUnknown::QueryInterface;

 protected:
  KROExtension();
  KROExtension(const KROExtension& other);
  KROExtension& operator=(const KROExtension& other);
  ~KROExtension() override;

 private:
  KROBaseUnknown* _object;
};

// The data extension of the given class for the object: the existing one, or
// a new one made with create and kept for the life of the object. When the
// object is itself of the extension's class, the object. Answers the
// extension with one reference for the caller, or null when object or create
// is null.
KRO_SYSCORE_EXPORT KROBaseUnknown* KROGetDataExtension(KROBaseUnknown* object, const KROMetaClass* extensionClass,
                                                        KROCreateItselfFct create);

// Creation of an object of a late type. Implemented by a code extension of
// that late type. CreateInstance answers the new object with one reference
// for the caller, or E_UNEXPECTED when it cannot be made.
class KRO_SYSCORE_EXPORT KROICreateInstance : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICreateInstance)
 public:
  virtual HRESULT CreateInstance(void** instance) = 0;
};
KRO_DECLARE_HANDLER(KROICreateInstance);

// Creates an object of the late type named through the KROICreateInstance
// registered for that late type, and queries it for the interface iid.
// outer must be null and flags 0. Answers 0 and the interface pointer (one
// reference for the caller) in *out; E_FAIL when the late type has no
// creation, E_NOINTERFACE when the object lacks the interface,
// E_INVALIDARG for bad arguments.
KRO_SYSCORE_EXPORT HRESULT KROCreateClassInstance(const char* lateType, KROBaseUnknown* outer, int flags,
                                                  const KROGUID& iid, void** out);

namespace kro_platform {
// Called when an object dies: releases its data extensions.
KRO_SYSCORE_EXPORT void DropDataExtensions(KROBaseUnknown* object);
}  // namespace kro_platform

#endif
