/*
 * Checks the list and raw-value collections through one set of operations: 1-based access, search,
 * editing, set operations, sorting and comparison. Pointer lists run on a fixture of numbered
 * items, raw collections run one typed test per value kind, and value lists are tried with counted
 * handles and strings. Lists are turned into plain vectors for comparison, and range errors are
 * turned into the text of the condition that failed. Many tests carry one list through a chain of
 * edits, so an expected value depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROListPtr.h"
#include "KROListVal.h"
#include "KRORawColl.h"

namespace {

struct Item {
  int value;
};
KRO_DECLARE_LISTPTR(Item);

// Only declared, so the macro below compiles only if the list code never needs the size or members
// of its element.
class TestIncomplete;  // lists need no definition of their element class
KRO_DECLARE_LISTPTR(TestIncomplete);

// The condition text of the KROInternalError raised by f ("" when none).
template <class F>
std::string RaisedCondition(F f) {
  std::string condition;
  // The error is caught inside the helper, so a caller can check several failing calls in a row.
  // Parameter 1 of the error carries the condition text.
  KRO_TRY { f(); }
  KRO_CATCH(KROInternalError, e) {
    EXPECT_STREQ(e->GetMsgId(), "PositionOutOfRange");
    condition = e->GetNLSParameter(1);
  }
  KRO_ENDTRY
  return condition;
}

std::vector<int> Values(const KROListPtrItem& l) {
  std::vector<int> v;
  // Null entries become -1, the same mark that Make turns into a null pointer, so a list reads
  // back as the numbers it was made from.
  for (int i = 1; i <= l.Size(); ++i) v.push_back(l[i] ? l[i]->value : -1);
  return v;
}

class PointerLists : public ::testing::Test {
 protected:
  // Each item's value equals its index. The lists point into this array, so removing an entry must
  // not delete the item.
  Item items[12] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}};
  Item* p(int i) { return &items[i]; }
  KROListPtrItem Make(std::initializer_list<int> ids) {
    KROListPtrItem l;
    for (int i : ids) l.Append(i < 0 ? nullptr : p(i));
    return l;
  }
};

// Ten entries fit inline, the eleventh doubles the room to 20, and a requested size such as 25 is
// taken as it is. Reading the values after the move shows that the old entries came along.
TEST_F(PointerLists, StorageMovesFromInlineRoomToADoublingHeapArray) {
  KROListPtrItem l;
  for (int i = 0; i < 10; ++i) l.Append(p(i));
  EXPECT_EQ(l.Capacity(), 10);
  l.Append(p(10));  // the eleventh
  EXPECT_EQ(l.Capacity(), 20);
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  KROListPtrItem big(25);
  EXPECT_EQ(big.Capacity(), 25);
  l.RemoveAll(KROCollecKeepMemory);
  EXPECT_EQ(l.Size(), 0);
  EXPECT_EQ(l.Capacity(), 20);
  l.Append(p(1));
  l.RemoveAll();  // gives the heap array back
  EXPECT_EQ(l.Capacity(), 10);
  EXPECT_EQ(l.Size(), 0);
}

TEST_F(PointerLists, EditingOperations) {
  KROListPtrItem l = Make({1, 2, 3, 2, -1, 4});
  // The list is 1 2 3 2 null 4. The search starts at the given position, counting from 1, so from
  // 3 it finds the second 2 at position 4; 0 means not found.
  EXPECT_EQ(l.Locate(p(2)), 2);
  EXPECT_EQ(l.Locate(p(2), 3), 4);
  EXPECT_EQ(l.Locate(p(2), 5), 0);
  EXPECT_EQ(l.Locate(p(9)), 0);
  EXPECT_EQ(l.NbOccur(p(2)), 2);

  EXPECT_EQ(l.RemoveValue(p(9)), 0);  // absent: nothing removed
  EXPECT_EQ(l.Size(), 6);
  // Returns the position of the entry removed, not a count: the first 2 stood at position 2, and
  // the other one stays.
  EXPECT_EQ(l.RemoveValue(p(2)), 2);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 3, 2, -1, 4}));
  EXPECT_EQ(l.RemoveNulls(), 1);
  l.InsertAt(1, p(0));
  // Size() + 1 is the last position InsertAt accepts and acts as an append.
  l.InsertAt(l.Size() + 1, p(5));
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 3, 2, 4, 5}));
  l.Swap(1, 6);
  // The swap gives 5 1 3 2 4 0, and dropping position 2 takes out the 1.
  l.RemovePosition(2);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 3, 2, 4, 0}));
  // Here the result is a count: 3 and 0 are removed, and 9 is not in the list.
  EXPECT_EQ(l.Remove(Make({3, 9, 0})), 2);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 2, 4}));
  l.Size(5);  // grows with nulls
  EXPECT_EQ(Values(l), (std::vector<int>{5, 2, 4, -1, -1}));
  l.Size(2);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 2}));
  // The source grows while it is being read, so the append has to stop at the two entries present
  // at the start.
  l.Append(l);  // appending a list to itself doubles it
  EXPECT_EQ(Values(l), (std::vector<int>{5, 2, 5, 2}));
  EXPECT_EQ(l.Remove(l), 4);  // removing the list from itself empties it
  EXPECT_EQ(l.Size(), 0);
}

TEST_F(PointerLists, DuplicatesGoToTheOptionalList) {
  KROListPtrItem l = Make({1, 2, 1, 3, 2, 1});
  KROListPtrItem removed;
  // The first occurrence of each item stays. The later ones, at positions 3, 5 and 6, go to the
  // other list in that order: 1 2 1.
  EXPECT_EQ(l.RemoveDuplicates(&removed), 3);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Values(removed), (std::vector<int>{1, 2, 1}));
  KROListPtrItem again = Make({4, 4});
  EXPECT_EQ(again.RemoveDuplicates(), 1);
}

TEST_F(PointerLists, ComparisonIntersectionAndCopies) {
  const KROListPtrItem a = Make({1, 2, 3});
  const KROListPtrItem b = Make({1, 2, 3});
  const KROListPtrItem c = Make({1, 3, 2});
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  // Compare looks at the sizes first and calls this function only for lists of equal length, which
  // is why a lone 9 ranks below 1 2 3.
  auto byValue = [](Item* x, Item* y) { return x->value < y->value ? -1 : x->value > y->value ? 1 : 0; };
  EXPECT_EQ(KROListPtrItem::Compare(a, Make({1, 2}), byValue), 1);   // longer
  EXPECT_EQ(KROListPtrItem::Compare(Make({9}), a, byValue), -1);     // shorter wins before the elements
  EXPECT_EQ(KROListPtrItem::Compare(a, c, byValue), -1);             // 2 < 3 at position 2
  EXPECT_EQ(KROListPtrItem::Compare(a, b, byValue), 0);

  KROListPtrItem out = Make({7});
  KROListPtrItem::Intersection(Make({1, 2, 3, 4}), Make({4, 9, 2}), out);
  EXPECT_EQ(Values(out), (std::vector<int>{7, 2, 4}));  // appended, in the first list's order
  KROListPtrItem all;
  KROListPtrItem::Intersection(a, a, all);
  EXPECT_TRUE(all == a);

  Item* array[] = {p(4), p(5), nullptr};
  KROListPtrItem fromArray(array, 3);
  EXPECT_EQ(Values(fromArray), (std::vector<int>{4, 5, -1}));
  KROListPtrItem copy(fromArray);
  copy[3] = p(6);  // writing through the 1-based index
  EXPECT_EQ(Values(copy), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(Values(fromArray), (std::vector<int>{4, 5, -1}));
  Item* filled[2] = {nullptr, nullptr};
  // The array's size is the limit: only two of the three entries are written, and the count
  // written is returned.
  EXPECT_EQ(copy.FillArray(filled, 2), 2);
  EXPECT_EQ(filled[1], p(5));
  // Storage() is the bare array counted from 0, so index 2 is the entry that copy[3] names.
  EXPECT_EQ(copy.Storage()[2], p(6));

  // Deleting through the base pointer relies on a virtual destructor in KROCollecRoot.
  KROCollecRoot* root = new KROListPtrItem(a);  // deleted through the root
  delete root;
  KROListPtrTestIncomplete opaque;
  opaque.Append(nullptr);
  EXPECT_EQ(opaque.Size(), 1);
}

TEST_F(PointerLists, QuickSortAgreesWithAReferenceSort) {
  // Thirteen entries, three more than the inline room, so the sort works on the heap array; 5
  // occurs twice to cover equal items.
  const int order[] = {7, 3, 11, 0, 5, 5, 9, 1, 10, 2, 8, 4, 6};
  KROListPtrItem l;
  std::vector<int> expected;
  for (int i : order) {
    l.Append(p(i % 12));
    expected.push_back(i % 12);
  }
  l.QuickSort([](Item* x, Item* y) { return x->value - y->value; });
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Values(l), expected);
}

TEST_F(PointerLists, PositionsOutOfRangeRaiseAndLeaveTheListIntact) {
  KROListPtrItem l = Make({1, 2, 3});
  struct Case {
    std::function<void()> call;
    const char* condition;
  } cases[] = {
      {[&] { l.InsertAt(0, p(4)); }, "iPos >= 1 && iPos <= _Size+1"},
      {[&] { l.InsertAt(5, p(4)); }, "iPos >= 1 && iPos <= _Size+1"},
      {[&] { l.RemovePosition(0); }, "iPos > 0 && iPos <= _Size"},
      {[&] { l.RemovePosition(4); }, "iPos > 0 && iPos <= _Size"},
      {[&] { l.Swap(1, 4); }, "iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size"},
      {[&] { l.Swap(0, 1); }, "iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size"},
      {[&] { (void)l[0]; }, "iPos > 0 && iPos <= _Size"},
      {[&] { (void)static_cast<const KROListPtrItem&>(l)[4]; }, "iPos > 0 && iPos <= _Size"},
      {[&] { l.Size(-1); }, "iSize >= 0"},
  };
  // The expected text must match the library's condition character by character, so rewording a
  // check there means changing the table here. With three entries, InsertAt still takes 4 and
  // fails at 5, while RemovePosition already fails at 4.
  for (const Case& c : cases) EXPECT_EQ(RaisedCondition(c.call), c.condition);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));
}

// Raw collections: the same operations for every value kind.
template <class C>
class RawCollections : public ::testing::Test {};

// Left undefined, so a value kind added to the type list without its own specialization does not
// compile. In each one, Of keeps the order of its argument and maps 0 to the kind's zero.
template <class C>
struct Val;
template <>
struct Val<KRORawCollint> {
  static int Of(int i) { return 10 * i; }
};
template <>
struct Val<KRORawColllong> {
  // Beyond 32 bits from i = 1, so a value narrowed to int on the way would be noticed.
  static long Of(int i) { return 10000000000L * i; }
};
template <>
struct Val<KRORawColldouble> {
  // Multiples of 0.5, like those of 0.25 for float, are exact in binary, so comparing with == is
  // reliable.
  static double Of(int i) { return 0.5 * i; }
};
template <>
struct Val<KRORawCollfloat> {
  static float Of(int i) { return 0.25f * static_cast<float>(i); }
};
template <>
struct Val<KRORawCollPV> {
  // Made-up addresses that are only stored and compared, never followed.
  static void* Of(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 * i)); }
};

typedef ::testing::Types<KRORawCollint, KRORawColllong, KRORawColldouble, KRORawCollfloat, KRORawCollPV> RawKinds;
TYPED_TEST_SUITE(RawCollections, RawKinds);

TYPED_TEST(RawCollections, OneBasedEditingSortingAndComparison) {
  typedef Val<TypeParam> V;
  TypeParam c(2);
  for (int i : {4, 1, 3, 1, 2}) c.Append(V::Of(i));
  ASSERT_EQ(c.Size(), 5);
  EXPECT_EQ(c[1], V::Of(4));
  EXPECT_EQ(c.Locate(V::Of(1)), 2);
  EXPECT_EQ(c.Locate(V::Of(1), 3), 4);
  EXPECT_EQ(c.Locate(V::Of(9)), 0);
  EXPECT_EQ(c.NbOccur(V::Of(1)), 2);
  EXPECT_EQ(c.RemoveValue(V::Of(9)), 0);

  TypeParam removed;
  // Drops the second 1 and leaves 4 1 3 2; that 1 is used again for the intersection below.
  EXPECT_EQ(c.RemoveDuplicates(&removed), 1);
  EXPECT_EQ(removed.Size(), 1);
  c.InsertAt(1, V::Of(5));
  c[2] = V::Of(6);  // 5 6 1 3 2
  // The function gets pointers to the stored values, unlike the pointer lists' one, which gets the
  // entries themselves. The generic parameters let one lambda serve each value kind.
  c.QuickSort([](const auto* a, const auto* b) { return *a < *b ? -1 : *b < *a ? 1 : 0; });
  const int sorted[] = {1, 2, 3, 5, 6};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(c[i], V::Of(sorted[i - 1])) << i;

  TypeParam copy(c);
  EXPECT_TRUE(copy == c);
  copy.Swap(1, 5);
  EXPECT_TRUE(copy != c);
  EXPECT_EQ(TypeParam::Compare(c, copy), -1);  // plain value order: 1 < 6 at position 1
  EXPECT_EQ(TypeParam::Compare(copy, c), 1);
  copy.RemovePosition(1);
  // The copy is now 2 3 5 1: its first value is larger, but the shorter length decides.
  EXPECT_EQ(TypeParam::Compare(copy, c), -1);  // shorter
  EXPECT_EQ(copy.Remove(c), 4);
  EXPECT_EQ(copy.Size(), 0);

  TypeParam common;
  TypeParam::Intersection(c, removed, common);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(common[1], V::Of(1));

  c.Size(7);  // grows with zeros
  EXPECT_EQ(c[7], V::Of(0));
  decltype(V::Of(0)) array[3];
  // The collection reads 1 2 3 5 6 0 0 here, so the array receives 1 2 3.
  EXPECT_EQ(c.FillArray(array, 3), 3);
  EXPECT_EQ(array[2], V::Of(3));
  TypeParam fromArray(array, 3);
  EXPECT_EQ(fromArray[3], V::Of(3));

  EXPECT_EQ(RaisedCondition([&] { c.InsertAt(9, V::Of(1)); }), "iPos >= 1 && iPos <= _Size+1");
  EXPECT_EQ(RaisedCondition([&] { c.RemovePosition(8); }), "iPos > 0 && iPos <= _Size");
  EXPECT_EQ(RaisedCondition([&] { (void)c[0]; }), "iPos > 0 && iPos <= _Size");
  EXPECT_EQ(c.Size(), 7);
  c.RemoveAll();
  EXPECT_EQ(c.Size(), 0);
  // Raw collections have no inline room to fall back on: the capacity drops to 0, where an emptied
  // pointer list returns to 10.
  EXPECT_EQ(c.Capacity(), 0);
}

// Value lists of handles hold references and compare components.
class Counted : public KROBaseUnknown {};

TEST(ValueLists, HandlesAreKeptAndComparedAsComponents) {
  Counted* a = new Counted;
  Counted* b = new Counted;
  {
    KROListValKROBaseUnknown_var l(1);
    l.Append(KROBaseUnknown_var(a));
    l.Append(KROBaseUnknown_var(b));
    // One reference is the creator's and one the list's; the temporary handle gave its own back at
    // the end of the Append statement.
    EXPECT_EQ(a->GetRefCount(), 2u);  // the list holds a reference
    EXPECT_EQ(l.Locate(KROBaseUnknown_var(b)), 2);
    KROListValKROBaseUnknown_var copy(l);
    EXPECT_TRUE(copy == l);
    EXPECT_EQ(a->GetRefCount(), 3u);
    EXPECT_EQ(copy.RemoveValue(KROBaseUnknown_var(a)), 1);
    EXPECT_EQ(a->GetRefCount(), 2u);  // released on removal
    EXPECT_TRUE(copy != l);
    EXPECT_EQ(copy.Locate(KROBaseUnknown_var(a)), 0);
    EXPECT_EQ(RaisedCondition([&] { copy.RemovePosition(2); }), "iPos > 0 && iPos <= _Size");
  }
  // Both lists ended with the block and returned their references, so only the creator's is left,
  // which the Release below gives up.
  EXPECT_EQ(a->GetRefCount(), 1u);
  EXPECT_EQ(b->GetRefCount(), 1u);
  a->Release();
  b->Release();
}

TEST(ValueLists, Strings) {
  KROListValKROUnicodeString l;
  l.Append(KROUnicodeString("3dmap"));
  l.Append(KROUnicodeString("vzm"));
  l.InsertAt(1, KROUnicodeString("stp"));
  // The insert at the front moved "vzm" from position 2 to 3.
  EXPECT_EQ(l.Locate(KROUnicodeString("vzm")), 3);
  EXPECT_EQ(l[1], "stp");
  KROListValKROUnicodeString other(l);
  other.Swap(1, 3);
  EXPECT_TRUE(other != l);
  // Strings match by content and order plays no part: the reversed list still removes the three
  // entries.
  EXPECT_EQ(l.Remove(other), 3);
  EXPECT_EQ(l.Size(), 0);
  other.Append(other);
  EXPECT_EQ(other.Size(), 6);
  EXPECT_EQ(other.Remove(other), 6);
}

}  // namespace
