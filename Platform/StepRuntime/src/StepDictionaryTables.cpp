// Restore of the generated CONFIG_CONTROL_DESIGN tables.
#include "StepDictionaryTables.h"

// Fills a descriptor table and a relation table in a local struct and returns the result of
// restoring the schema from both.
int KROStepRestoreAP203(SdaiDictionaryRepo* repository) {
  KROStepDictionaryTables t{};
  KROStepAP203Tables(&t);
  return KROSdaiSchemaRestore::Restore(repository, t.descriptorCount, const_cast<const char**>(t.descriptors),
                                       t.relationCount, const_cast<const char**>(t.relations), 1, 417);
}
