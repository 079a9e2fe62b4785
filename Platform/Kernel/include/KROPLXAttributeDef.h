#ifndef KROPLXAttributeDef_h
#define KROPLXAttributeDef_h
#include "KROKernelExport.h"

class KROPLXAttrId;
class KROPLXAttribute;
class KROPLXAttributeDef;

// Creation function of an attribute class: a new default attribute (or null
// for an abstract class).
typedef KROPLXAttribute* (*KROPLXAttrCreateFct)();

// Loads (or reloads, replacing the creation function) the definition of an
// identity and answers it. A null identity raises KROGeoObInError.
KRO_KERNEL_EXPORT KROPLXAttributeDef* LoadAttributeDef(const KROPLXAttrId* id, KROPLXAttrCreateFct create);

// Definition of an attribute class, loaded when the library of the class
// loads (LoadAttributeDef) and kept for the process.
class KRO_KERNEL_EXPORT KROPLXAttributeDef {
 public:
  const KROPLXAttrId* GetAttrId() const { return _id; }
  KROPLXAttrCreateFct GetCreateFunction() const { return _create; }
  // A new default attribute of the class, or null when it makes none.
  KROPLXAttribute* CreateAttribute() const;

  // The definition loaded for an identity, or for a class name; null when none.
  static const KROPLXAttributeDef* Find(const KROPLXAttrId* id);
  static const KROPLXAttributeDef* Find(const char* className);

 private:
  friend KROPLXAttributeDef* LoadAttributeDef(const KROPLXAttrId*, KROPLXAttrCreateFct);
  KROPLXAttributeDef(const KROPLXAttrId* id, KROPLXAttrCreateFct create) : _id(id), _create(create) {}
  KROPLXAttributeDef(const KROPLXAttributeDef&) = delete;
  KROPLXAttributeDef& operator=(const KROPLXAttributeDef&) = delete;

  const KROPLXAttrId* _id;
  KROPLXAttrCreateFct _create;
};
#endif
