// Deleting from an attribute store: the key's clean-up call-back, when one
// is registered, gets the whole value once it has left the store; other
// keys are simply removed, the remaining values keeping their order.
#include <gtest/gtest.h>

#include <vector>

#include "KROAttributeStore.h"

namespace {

struct Seen {
  KROAttributeStore* store = nullptr;
  std::vector<KROAttributeStore::Value> values;
  std::vector<bool> stillThere;
  std::vector<void*> owners;
};

void Record(void* owner, const KROAttributeStore::Value& v, void* data) {
  Seen* seen = static_cast<Seen*>(data);
  seen->values.push_back(v);
  seen->owners.push_back(owner);
  seen->stillThere.push_back(seen->store->Find(v.key) != nullptr);
}

KROAttributeStore::Value BytesValue(int32_t key, std::vector<unsigned char> bytes) {
  KROAttributeStore::Value v;
  v.key = key;
  v.kind = KROAttributeStore::Bytes;
  v.bytes = std::move(bytes);
  return v;
}

}  // namespace

TEST(AttributeStore, DeletingRunsTheCleanUpWithTheWholeValueAfterItLeftTheStore) {
  const int32_t watched = KROGiveUniqueAttributeKey(), plain = KROGiveUniqueAttributeKey(),
                other = KROGiveUniqueAttributeKey();
  KROAttributeStore store;
  Seen seen;
  seen.store = &store;
  KROSetAttributeCleanUp(watched, &Record, &seen);
  store.Put(BytesValue(plain, {1, 2}));
  store.Put(BytesValue(watched, {7, 8, 9, 10}));
  KROAttributeStore::Value d;
  d.key = other;
  d.kind = KROAttributeStore::Double;
  d.d = 2.5;
  store.Put(d);
  int owner = 0;

  // A key without a clean-up: removed, the others kept in their order.
  EXPECT_EQ(store.Delete(plain, &owner), 1);
  EXPECT_EQ(store.Delete(plain, &owner), 0);
  ASSERT_EQ(store.GetCount(), 2);
  EXPECT_EQ(store.GetValue(0).key, watched);
  EXPECT_EQ(store.GetValue(1).key, other);
  EXPECT_TRUE(seen.values.empty());

  // The watched key: the call-back sees its bytes, its owner, and a store
  // that no longer holds it.
  EXPECT_EQ(store.Delete(watched, &owner), 1);
  ASSERT_EQ(seen.values.size(), 1u);
  EXPECT_EQ(seen.values[0].key, watched);
  EXPECT_EQ(seen.values[0].bytes, (std::vector<unsigned char>{7, 8, 9, 10}));
  EXPECT_EQ(seen.owners[0], &owner);
  EXPECT_FALSE(seen.stillThere[0]);
  ASSERT_EQ(store.GetCount(), 1);
  EXPECT_EQ(store.GetValue(0).d, 2.5);

  // Put back and deleted with everything else: one call for it alone.
  store.Put(BytesValue(watched, {5}));
  store.DeleteAll(&owner);
  EXPECT_TRUE(store.Empty());
  ASSERT_EQ(seen.values.size(), 2u);
  EXPECT_EQ(seen.values[1].bytes, (std::vector<unsigned char>{5}));
  KROSetAttributeCleanUp(watched, nullptr, nullptr);
}

// Every field of a value comes back as it was put, for a store's first
// values, for those that make it grow, and for a value put again under its
// key (which keeps its place).
TEST(AttributeStore, PuttingKeepsEveryFieldOfTheValue) {
  std::vector<KROAttributeStore::Value> put;
  for (int k = 0; k < 7; ++k) {
    KROAttributeStore::Value v;
    v.key = KROGiveUniqueAttributeKey();
    v.kind = 1 + k % 6;
    v.mode = k - 3;
    v.i32 = -1000 * (k + 1);
    v.i16 = static_cast<int16_t>(7 * k + 1);
    v.d = 0.1 * k - 2.0;
    v.ptr = static_cast<intptr_t>(0x1000 + 16 * k);
    for (int i = 0; i < 6; ++i) v.box[i] = 10.0 * k + i + 0.5;
    if (k % 3 != 0) v.bytes.assign(static_cast<size_t>(k), static_cast<unsigned char>(200 + k));
    put.push_back(v);
  }
  auto same = [](const KROAttributeStore::Value& a, const KROAttributeStore::Value& b) {
    bool box = true;
    for (int i = 0; i < 6; ++i) box = box && a.box[i] == b.box[i];
    return a.key == b.key && a.kind == b.kind && a.mode == b.mode && a.i32 == b.i32 && a.i16 == b.i16 &&
           a.d == b.d && a.ptr == b.ptr && box && a.bytes == b.bytes;
  };
  KROAttributeStore store;
  for (size_t n = 0; n < put.size(); ++n) {
    store.Put(put[n]);
    ASSERT_EQ(store.GetCount(), static_cast<int>(n + 1));
    for (size_t i = 0; i <= n; ++i) EXPECT_TRUE(same(store.GetValue(static_cast<int>(i)), put[i])) << n << " " << i;
  }
  KROAttributeStore::Value again = put[4];
  again.kind = KROAttributeStore::Bytes;
  again.bytes = {1, 2, 3};
  again.d = 9.75;
  store.Put(again);
  ASSERT_EQ(store.GetCount(), 7);
  EXPECT_TRUE(same(store.GetValue(4), again));
  ASSERT_NE(store.Find(put[2].key), nullptr);
  EXPECT_TRUE(same(*store.Find(put[2].key), put[2]));
}
