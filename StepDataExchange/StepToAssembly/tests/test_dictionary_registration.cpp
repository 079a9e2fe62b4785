// The dictionary is known to the run time once the library is loaded.
#include <gtest/gtest.h>

#include "KROAP203Dictionary.h"

namespace {

// Creates a model by schema name in a volatile repository, then looks up entities and attribute
// positions through that model.
TEST(AP203Dictionary, LoadingTheLibraryRegistersTheSchema) {
  EXPECT_GT(KROAP203DictionaryRegistration(), 0);
  SdaiVolatileModelRepo* repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("r");
  SdaiModel* m = repo->CreateModel("AP203_MODEL", "CONFIG_CONTROL_DESIGN");
  // A fatal assertion, since the next statement dereferences the model.
  ASSERT_NE(m, nullptr);
  const SdaiEntity* product = m->GetEntityDefinition("PRODUCT");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->AttrIndex("PROD_CTX"), 3);
  EXPECT_EQ(m->GetEntityDefinition("PRODUCT_DEFINITION")->AttrIndex("PROD_DEF_CTX"), 3);
  // Both spellings of the schema name, upper and lower case, must lead to the same schema.
  EXPECT_EQ(m->Underlying_schema(), SdaiDictionaryRepo::TheOne()->FindSchema("config_control_design"));
  repo->Close();
  KROSdaiCONFIG_CONTROL_DESIGNdummy();
}

}  // namespace
