#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "KROPointerTable.h"

namespace {

// Addresses as keys: neighbours in memory (as objects made one after the
// other) and scattered ones, never null.
const void* Address(uintptr_t x) { return reinterpret_cast<const void*>(x); }

// The table against an ordered map holding the same entries, through many
// doublings, for keys close together and keys far apart: every value found,
// a key never put answers nothing, and a walk meets each entry once with
// its value.
TEST(PointerTable, AgreesWithAMapThroughEveryGrowth) {
  const int kEntries = 5000;
  const uintptr_t kStride = 48;  // objects of one size side by side
  std::mt19937_64 random(7);
  for (const bool scattered : {false, true}) {
    SCOPED_TRACE(scattered ? "scattered keys" : "neighbouring keys");
    KROPointerTable<int> table(-1);
    std::map<const void*, int> truth;
    for (int k = 0; k < kEntries; ++k) {
      const uintptr_t x = scattered ? (random() | 1u) : 0x10000 + kStride * static_cast<uintptr_t>(k);
      const void* key = Address(x);
      int& slot = table.Get(key);
      if (truth.count(key)) {
        EXPECT_EQ(slot, truth[key]);
        continue;
      }
      EXPECT_EQ(slot, -1);  // a new entry holds the empty value
      slot = k;
      truth[key] = k;
      EXPECT_FALSE(table.Insert(key));
    }
    EXPECT_EQ(table.Size(), truth.size());
    for (const auto& e : truth) {
      const int* found = table.Find(e.first);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, e.second);
    }
    EXPECT_EQ(table.Find(Address(2)), nullptr);
    std::map<const void*, int> walked;
    table.ForEach([&](const void* key, int value) { EXPECT_TRUE(walked.emplace(key, value).second); });
    EXPECT_EQ(walked, truth);
    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(truth.begin()->first), nullptr);
  }
}

// Room made beforehand changes no answer: a reserved table and one grown
// step by step hold the same entries.
TEST(PointerTable, ReservedAndGrownTablesAnswerAlike) {
  const int kEntries = 3000;
  KROPointerTable<long> reserved, grown;
  reserved.Reserve(kEntries);
  std::mt19937_64 random(11);
  for (int k = 0; k < kEntries; ++k) {
    const void* key = Address(random() | 1u);
    reserved.Get(key) = k;
    grown.Get(key) = k;
  }
  std::map<const void*, long> a, b;
  reserved.ForEach([&](const void* key, long v) { a.emplace(key, v); });
  grown.ForEach([&](const void* key, long v) { b.emplace(key, v); });
  EXPECT_EQ(a.size(), static_cast<size_t>(kEntries));
  EXPECT_EQ(a, b);
}

}  // namespace
