// Registration of the CONFIG_CONTROL_DESIGN dictionary: its descriptor and
// relation tables, handed to the run time's restoring service.
#include "KROAP203Dictionary.h"

#include <vector>

#include "StepDictionaryTables.h"

namespace {

// Fills the two arrays of table entries and restores the schema into the
// repository. The arrays are freed once the restore is done (it keeps nothing
// of them).
void TableLoader(SdaiDictionaryRepo* repo) {
  KROStepDictionaryTables t{};
  KROStepAP203Tables(&t);
  std::vector<const char*> descriptors(t.descriptors, t.descriptors + t.descriptorCount);
  std::vector<const char*> relations(t.relations, t.relations + t.relationCount);
  KROSdaiSchemaRestore::Restore(repo, t.descriptorCount, descriptors.data(), t.relationCount, relations.data(), 1,
                                417);
}

void Loader() { TableLoader(SdaiDictionaryRepo::TheOne()); }

const KROSdaiSchemaDecl kroSchemaDecl(SdaiDictionaryRepo::TheOne()->AddPtr(&Loader,
                                                                            SdaiString("CONFIG_CONTROL_DESIGN")));

}  // namespace

void KROSdaiCONFIG_CONTROL_DESIGNdummy() {}
void CkmLoadDicoCONFIG_CONTROL_DESIGN(CkmDictionary&) {}
int KROAP203DictionaryRegistration() { return kroSchemaDecl.Registration(); }
