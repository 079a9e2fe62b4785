#ifndef KROPLXAttribute_h
#define KROPLXAttribute_h
#include <vector>

#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROPLXAttrId.h"
#include "KROPLXAttributeDef.h"

class KROGeometry;
class KROPLXAttribute;
KRO_DECLARE_LISTPTR(KROGeometry);
KRO_DECLARE_LISTPTR(KROPLXAttribute);

// Base of attribute objects: objects that operators hang on cells and other
// factory objects. An attribute is reference counted: each object that
// carries it holds one reference, and the attribute is deleted when its last
// reference is released (released back to the attribute management). A new
// attribute has no reference; whoever makes one and never puts it anywhere
// deletes it. Putting an attribute on an object that already carries it
// changes nothing. An object's attributes are released when it is removed.
// Attributes that are not local follow their objects through duplication
// (KROFollowAttributeObjects puts them on the image too).
class KRO_KERNEL_EXPORT KROPLXAttribute {
 public:
  virtual ~KROPLXAttribute();
  virtual int IsPersistent() const;  // 0: attributes are not saved with models
  virtual int IsActive() const;      // 1
  virtual int IsLocal() const;       // 0: follows duplication
  // The creation function of the class's definition, or null.
  virtual KROPLXAttrCreateFct GetAttrFunc() const;
  // The class's definition (classes override it; the base answers its own).
  virtual const KROPLXAttributeDef* GetAttributeDef() const;
  // The objects that carry this attribute, in the order it was put on them.
  virtual void GetListOfAttr(KROListPtrKROGeometry& objects) const;
  // The class's identity: that of its definition, else the base's.
  virtual const KROPLXAttrId* GetPLXAttrId() const;
  virtual int AddAttrRef();
  // Answers the references left; the attribute is deleted when none is left.
  virtual int ReleaseAttrRef();
  virtual int GetNbAttrRef() const;
  // Puts the attribute on the object (KROPutAttributeObject).
  virtual int PutObject(KROGeometry* object);
  // 0 for attributes of the same identity, else the order of their class names.
  virtual int Compare(const KROPLXAttribute* other) const;

  // Identity of the base class.
  static KROPLXAttrId _UAID;

 protected:
  KROPLXAttribute();
  // A copy has no reference and is carried by no object.
  KROPLXAttribute(const KROPLXAttribute& other);
  KROPLXAttribute& operator=(const KROPLXAttribute& other);

 private:
  friend struct KROPLXAttributeAccess;
  int _refs = 0;
  std::vector<KROGeometry*> _carriers;
};

// Puts the attribute on a live object: 1 when put, 0 when the object already
// carries it. A null or removed object, or a null attribute, raises
// KROGeoObInError.
KRO_KERNEL_EXPORT int KROPutAttributeObject(KROGeometry* object, KROPLXAttribute* attribute);
// The first attribute of the object (in the order they were put) whose
// identity is id or descends from it; null when none.
KRO_KERNEL_EXPORT KROPLXAttribute* KROGetAttributeObject(const KROGeometry* object, const KROPLXAttrId* id);
// Appends the object's attributes of identity id (every attribute for a null
// id), in order.
KRO_KERNEL_EXPORT void KROGetListAttributeObjects(const KROGeometry* object, KROListPtrKROPLXAttribute& out,
                                                  const KROPLXAttrId* id = nullptr);
// Takes the attribute off the object and releases the object's reference:
// 1 when the object carried it, else 0.
KRO_KERNEL_EXPORT int KROReleaseAttributeObject(KROGeometry* object, KROPLXAttribute* attribute);
// Puts every attribute of from that is not local on to as well (used by the
// body duplicator for images); answers how many were put.
KRO_KERNEL_EXPORT int KROFollowAttributeObjects(const KROGeometry* from, KROGeometry* to);
#endif
