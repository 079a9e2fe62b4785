#ifndef KROStepMapping_h
#define KROStepMapping_h
#include "KROBaseUnknown.h"
#include "KROIsoExchangeEnvExport.h"
#include "KROListPtr.h"
#include "KROUnicodeString.h"
#include "StepRuntimeTypes.h"

// Reader factory: a new reader (one reference for the caller) of an SDAI
// instance carrying the angle factor and the length factor, or null.
typedef KROBaseUnknown* (*KROStepReaderFactory)(SdaiAppInstance* instance, double angleFactor, double lengthFactor);

// One entry of a reader mapping: an entity type name and its factory.
class KRO_ISOEXCHANGEENV_EXPORT KROStepConstructor {
 public:
  KROStepConstructor(const KROUnicodeString& entityName, KROStepReaderFactory factory)
      : _entityName(entityName), _factory(factory) {}
  KROStepConstructor(const KROStepConstructor&) = default;
  KROStepConstructor& operator=(const KROStepConstructor&) = default;
  KROUnicodeString GetEntityName() const { return _entityName; }
  // The factory's reader in a handle that holds its only reference; a null
  // handle when the factory answers null.
  KROBaseUnknown_var Trigger(SdaiAppInstance* instance, double angleFactor, double lengthFactor);

 private:
  KROUnicodeString _entityName;
  KROStepReaderFactory _factory;
};

KRO_DECLARE_LISTPTR(KROStepConstructor);

// Ordered reader mapping; owns its constructors.
class KRO_ISOEXCHANGEENV_EXPORT KROStepMapping {
 public:
  KROStepMapping() = default;
  ~KROStepMapping();
  KROStepMapping(const KROStepMapping&) = delete;
  KROStepMapping& operator=(const KROStepMapping&) = delete;
  // Appends; the mapping takes ownership. A name already present is not checked.
  void Add(KROStepConstructor* constructor);
  // The reader of the instance, found by its exact entity type name (a
  // complex instance by its whole name), or a null handle.
  KROBaseUnknown_var Construct(SdaiAppInstance* instance, double angleFactor, double lengthFactor);
  int Size() const { return _constructors.Size(); }

 private:
  KROStepConstructor* Search(SdaiAppInstance* instance);
  KROListPtrKROStepConstructor _constructors;
};

#endif
