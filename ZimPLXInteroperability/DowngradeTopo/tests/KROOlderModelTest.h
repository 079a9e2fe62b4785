// A test with an older model of its own, a factory, and the older model's
// factory anchored at a point of it; the links and live elements of the
// older store read back.
#ifndef KRO_OLDER_MODEL_TEST_H
#define KRO_OLDER_MODEL_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

// The model saves, reads back and saves to the same bytes.
inline void ExpectSavesAndReadsBackToTheSameBytes(NOVRAModel* model) {
  std::vector<std::vector<unsigned char>> first, second;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, first, err), 0);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimreadRecords(first, read, err), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(gimwriteRecords(read, second, err), 0);
  EXPECT_EQ(first, second);
  NOVRAModel::Close(read);
}

class OlderModelTest : public ::testing::Test {
 protected:
  explicit OlderModelTest(const char* name) : _name(name) {}
  void SetUp() override {
    model = NOVRAModel::Create(_name);
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  }
  void TearDown() override {
    KROZimReleaseViews(model->GetNumber());
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> out;
    EXPECT_EQ(KROLegacyLinks(element, out), 0);
    return out;
  }
  // Live elements of a stored type.
  int Live(int32_t wanted) {
    int n = 0;
    model->EntityFromJele(anchor)->MakeCurrent();
    for (int32_t e = 1;; ++e) {
      int32_t type = 0, subtype = 0;
      const int32_t answer = lectyp(e, type, subtype);
      if (answer == KROLegacyErrErased) continue;
      if (answer) break;
      n += type == wanted;
    }
    return n;
  }

  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* zim = nullptr;
  int32_t anchor = 0;

 private:
  const char* _name;
};

#endif
