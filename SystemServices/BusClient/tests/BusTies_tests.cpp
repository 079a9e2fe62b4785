// A host includes the feature modeler's ties and the bus client's together:
// both rest on the component model's one tie template.
#include <gtest/gtest.h>

#include <type_traits>

#include "KROBusTie.h"
#include "KROIStreamMsg.h"
#include "KROTie.h"

namespace {

class NoMessage;

TEST(BusTies, ShareTheOneTieTemplateWithTheFeatureModeler) {
  static_assert(std::is_base_of<KROTieBase<KROIStreamMsg>, KROTieStreamMsg<NoMessage>>::value,
                "the bus adapters are component-model ties");
  static_assert(std::is_base_of<KROTieBase<KROIStreamMsg>, KROExtTie<KROIStreamMsg, NoMessage>>::value,
                "and so are the feature modeler's");
  SUCCEED();
}

}  // namespace
