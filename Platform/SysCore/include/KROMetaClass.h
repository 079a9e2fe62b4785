#ifndef KROMetaClass_h
#define KROMetaClass_h
#include "KROGUID.h"
#include "KROSysCoreExport.h"

class KROBaseUnknown;

// Kinds of metaobjects.
enum KROMetaKind {
  KROMetaKindClass = 1,       // an implementation class
  KROMetaKindExtension = 2,   // a component extension of a late type
  KROMetaKindInterface = 3,   // an interface
  KROMetaKindAdapter = 6      // a TIE adapter
};

typedef KROBaseUnknown* (*KROCreateItselfFct)();

// Metaobject of a class: name, kind, base metaobject, late types, framework
// and, for interfaces, the interface identifier. Metaobjects are created once
// per class and live for the process.
class KRO_SYSCORE_EXPORT KROMetaClass {
 public:
  const char* ClassName() const { return _name; }
  const char* IsA() const { return _name; }
  int GetKind() const { return _kind; }
  const KROMetaClass* GetBase() const { return _base; }
  const char* GetFramework() const { return _framework; }
  // Main late type ("KRONull" when none) and further late types.
  const char* GetLateType() const { return _lateTypes[0]; }
  int GetNbLateTypes() const { return _nbLateTypes; }
  const char* GetLateType(int i) const;  // 1-based
  void AddLateType(const char* lateType);
  bool HasLateType(const char* lateType) const;
  // Interface identifier: the given one for interfaces, else one derived from the name.
  const KROGUID& ClassId() const { return _iid; }
  const KROGUID& GetIID() const { return _iid; }

  // True for this class and each of its bases.
  bool IsAKindOf(const char* className) const;
  bool IsAKindOf(const KROMetaClass* other) const;

  // A further kind this class answers for in IsAKindOf, beside its base chain
  // (an implementation object that is also a kind of a marker class).
  void AddKind(const KROMetaClass* kind);

  void SetCreateItself(KROCreateItselfFct fct) { _create = fct; }
  // A new instance when the class registered a creator, else null.
  KROBaseUnknown* CreateItself() const;

  // Registry of every metaobject of the process, by class name.
  static const KROMetaClass* Find(const char* className);
  static const KROMetaClass* FindInterface(const KROGUID& iid);

  // Internal: use fct_RetrieveMetaObject.
  KROMetaClass(const char* name, int kind, const KROMetaClass* base, const char* lateType,
               const char* framework, const KROGUID* iid);
  KROMetaClass(const KROMetaClass&) = delete;
  KROMetaClass& operator=(const KROMetaClass&) = delete;

 private:
  enum { MaxLateTypes = 8, MaxKinds = 4 };
  const KROMetaClass* _kinds[MaxKinds];
  int _nbKinds;
  const char* _name;
  int _kind;
  const KROMetaClass* _base;
  const char* _framework;
  const char* _lateTypes[MaxLateTypes];
  int _nbLateTypes;
  KROGUID _iid;
  KROCreateItselfFct _create;
};

// The metaobject of a class, created on the first call for that name and kept
// for the process. Later calls with the same name answer the same object.
KRO_SYSCORE_EXPORT KROMetaClass* fct_RetrieveMetaObject(const char* className, int kind,
                                                        const KROMetaClass* base,
                                                        const char* lateType,
                                                        const char* framework);
KRO_SYSCORE_EXPORT KROMetaClass* fct_RetrieveInterfaceMetaObject(const char* interfaceName,
                                                                 const KROMetaClass* base,
                                                                 const KROGUID* iid,
                                                                 const char* framework);

// Declaration inside a class body: the class's metaobject, and its
// identifier and name answered through it.
#define KRO_DECLARE_CLASS(Class)                                      \
 public:                                                              \
  static const KROMetaClass* MetaObject();                            \
  static const KROGUID& ClassId() { return MetaObject()->ClassId(); } \
  static const char* ClassName() { return MetaObject()->ClassName(); } \
  const KROMetaClass* GetMetaObject() const override;                 \
                                                                      \
 private:

// Definition in one source file. The static registration creates the
// metaobject when the library loads.
#define KRO_IMPLEMENT_CLASS_KIND(Class, Base, Kind, LateType, Framework)                        \
  const KROMetaClass* Class::MetaObject() {                                                     \
    static const KROMetaClass* kro_meta =                                                       \
        fct_RetrieveMetaObject(#Class, Kind, Base::MetaObject(), LateType, Framework);          \
    return kro_meta;                                                                            \
  }                                                                                             \
  const KROMetaClass* Class::GetMetaObject() const { return Class::MetaObject(); }              \
  static const KROMetaClass* kro_meta_registration_##Class __attribute__((unused)) = Class::MetaObject();

#define KRO_IMPLEMENT_CLASS(Class, Base, Framework) \
  KRO_IMPLEMENT_CLASS_KIND(Class, Base, KROMetaKindClass, "KRONull", Framework)

// Interfaces: abstract classes deriving from KROBaseUnknown (or another
// interface) with an identifier, queried through QueryInterface and _var handles.
#define KRO_DECLARE_INTERFACE(Interface)                              \
 public:                                                              \
  static const KROMetaClass* MetaObject();                            \
  static const KROGUID& ClassId() { return MetaObject()->ClassId(); } \
  static const char* ClassName() { return MetaObject()->ClassName(); } \
                                                                      \
 private:

#define KRO_IMPLEMENT_INTERFACE(Interface, Base, Framework)                                       \
  const KROMetaClass* Interface::MetaObject() {                                                   \
    static const KROMetaClass* kro_meta =                                                         \
        fct_RetrieveInterfaceMetaObject(#Interface, Base::MetaObject(), nullptr, Framework);      \
    return kro_meta;                                                                              \
  }                                                                                               \
  static const KROMetaClass* kro_meta_registration_##Interface __attribute__((unused)) =          \
      Interface::MetaObject();

#endif
