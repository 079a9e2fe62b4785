// Reader mapping: entity type names to reader factories.
#include "KROStepMapping.h"

#include <cstring>

#include "KROStepTraceLine.h"

// Turns a STEP entity instance into a reader object by looking up its type name among registered
// factories. Construct calls Search, which walks the entries in the order they were added, then
// calls Trigger on the entry found, which runs its factory with the unit factors unchanged. A null
// handle comes back for a null instance, an unknown type, a missing factory or a factory that
// answers null.
KROBaseUnknown_var KROStepConstructor::Trigger(SdaiAppInstance* instance, double angleFactor, double lengthFactor) {
  KROBaseUnknown* reader = _factory ? _factory(instance, angleFactor, lengthFactor) : nullptr;
  if (!reader) return KROBaseUnknown_var();
  KROBaseUnknown_var handle(reader);
  reader->Release();  // the handle holds the only reference
  return handle;
}

KROStepMapping::~KROStepMapping() {
  // The mapping owns its entries, so what is passed to Add must come from new and must not be
  // deleted by the caller.
  for (int i = 1; i <= _constructors.Size(); ++i) delete _constructors[i];
}

void KROStepMapping::Add(KROStepConstructor* constructor) {
  if (constructor) _constructors.Append(constructor);
}

KROStepConstructor* KROStepMapping::Search(SdaiAppInstance* instance) {
  if (!instance) return nullptr;
  const char* type = instance->EntityTypeName();
  KROStepTraceLine(5, "search Mapping : Type de l instance = %s\n", type);
  const KROUnicodeString name(type);
  // The list counts from 1. The first equal name wins, so a second entry for the same type is not
  // reached.
  for (int i = 1; i <= _constructors.Size(); ++i)
    if (_constructors[i]->GetEntityName() == name) return _constructors[i];
  return nullptr;
}

KROBaseUnknown_var KROStepMapping::Construct(SdaiAppInstance* instance, double angleFactor, double lengthFactor) {
  KROStepConstructor* c = Search(instance);
  if (!c) {
    KROStepTraceLine(5, "No Mapping found for this type of Element : %s\n", instance ? instance->EntityTypeName() : "");
    return KROBaseUnknown_var();
  }
  KROBaseUnknown_var reader = c->Trigger(instance, angleFactor, lengthFactor);
  if (reader.IsNull()) KROStepTraceLine(5, "The Mapped Element doesn't adhere to KROBaseUnknown !!!\n");
  return reader;
}
