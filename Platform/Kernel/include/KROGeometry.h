#ifndef KROGeometry_h
#define KROGeometry_h
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBaseUnknown.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROTypeCodes.h"

class KROGeoFactory;
class KROPLXAttrId;
class KROPLXAttribute;
KRO_DECLARE_LISTPTR(KROPLXAttribute);

// Base of every object a geometry factory creates: geometry, bodies, domains
// and cells. The factory owns its objects: callers never delete them; they
// call KROGeoFactory::Remove. A removed object stays as a tombstone (IsValid
// answers 0) until its factory closes or KROGeoFactory::ReclaimRemoved.
class KRO_KERNEL_EXPORT KROGeometry : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROGeometry)
 public:
  virtual KROGeoFactory* GetFactory() const = 0;
  // Creation-order tag, from 1, never reused within a factory.
  virtual int32_t GetPersistentTag() const = 0;
  virtual int32_t GetTypeCode() const = 0;
  int IsATypeOf(int32_t code) const { return KROIsATypeOf(GetTypeCode(), code) ? 1 : 0; }
  // 1 while the object is in its factory; 0 once removed.
  virtual int IsValid() const = 0;

  // Number of live objects that reference this one (plus explicit-mode keeps).
  virtual int GetUseCount() const = 0;
  // Objects this one references: mode 0 direct links only, otherwise every
  // object reached through links (each once, in reach order).
  virtual void GetLinks(std::vector<KROGeometry*>& links, int mode = 0) const = 0;
  // Mode 1: kept by its owner even when unused (never removed by cascades).
  virtual void SetMode(int mode) = 0;
  virtual int GetMode() const = 0;

  virtual void SetDebugColor(int color) = 0;
  virtual int GetDebugColor() const = 0;

  // Keyed attribute values (see KROAttributeStore).
  virtual KROAttributeStore* GetAttributeStore() const = 0;
  void PutAttribute(int32_t key, int32_t value, int mode = 0);
  void PutAttribute(int32_t key, int16_t value, int mode = 0);
  void PutAttribute(int32_t key, double value, int mode = 0);
  void PutAttribute(int32_t key, void* value, int mode = 0);
  void PutAttribute(int32_t key, const void* data, size_t size, int mode);  // byte block, copied
  void PutAttributeBox(int32_t key, const double box[6], int mode = 0);     // xmin, xmax, ymin, ymax, zmin, zmax
  // Absent keys answer 0 / null / false, never raise.
  int GetAttribute(int32_t key, int32_t& value) const;
  int GetAttribute(int32_t key, int16_t& value) const;
  int GetAttribute(int32_t key, double& value) const;
  void* GetAttribute(int32_t key) const;  // pointer value, or null
  const void* GetAttribute(int32_t key, size_t& size) const;  // byte block, or null
  int GetAttributeBox(int32_t key, double box[6]) const;
  int GetAttributeMode(int32_t key) const;
  int HasAttribute(int32_t key) const;
  int DeleteAttribute(int32_t key);
  void DeleteAllAttribute();

  // Attribute objects (see KROPLXAttribute), in the order they were put on
  // the object. Putting an attribute the object already carries changes
  // nothing and answers 0; a null attribute, or a removed object, raises
  // KROGeoObInError.
  int PutAttribute(KROPLXAttribute* attribute);
  // The first attribute whose identity is id or descends from it; null when
  // none.
  KROPLXAttribute* GetAttribute(const KROPLXAttrId* id) const;
  // Appends the attributes of identity id (every attribute for a null id).
  void GetListAttribute(KROListPtrKROPLXAttribute& attributes, const KROPLXAttrId* id = nullptr) const;
  // The attribute put after `attribute` (the first one for null); null at
  // the end and for an attribute the object does not carry.
  void GetNextAttribute(const KROPLXAttribute* attribute, KROPLXAttribute*& next) const;
  // Takes the attribute off the object and releases the object's reference
  // (the attribute is deleted with its last reference): 1 when the object
  // carried it, else 0.
  int ReleaseAttribute(KROPLXAttribute* attribute);

  // Internal: the kernel's bookkeeping node behind an object of our own kernel,
  // null for objects implemented elsewhere.
  virtual void* GetKernelNode() const { return nullptr; }

 protected:
  KROGeometry() = default;
};

typedef std::vector<KROGeometry*> KROGeometryVector;
#endif
