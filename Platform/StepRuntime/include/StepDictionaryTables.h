#ifndef StepDictionaryTables_h
#define StepDictionaryTables_h
#include "StepRuntimeSession.h"

// Descriptor and relation tables of a schema, in the form the dictionary
// restore (KROSdaiSchemaRestore::Restore) reads.
struct KROStepDictionaryTables {
  const char* schemaName;
  const char* const* descriptors;
  int descriptorCount;
  const char* const* relations;
  int relationCount;
};

// The CONFIG_CONTROL_DESIGN (AP203) tables, generated at build time from the
// schema's EXPRESS long form.
KRO_STEPRUNTIME_EXPORT void KROStepAP203Tables(KROStepDictionaryTables* tables);

// Restores the CONFIG_CONTROL_DESIGN schema from those tables into the
// repository; answers the restore's result (1, or 0 with an error event).
KRO_STEPRUNTIME_EXPORT int KROStepRestoreAP203(SdaiDictionaryRepo* repository);

#endif
