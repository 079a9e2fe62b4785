// Lists and iteration sets of the disconnect engine.
#include <gtest/gtest.h>

#include <cstdint>

#include "KRODisconnectLists.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"

namespace {

// Checks the lists' storage growth, order-keeping edits and error messages, then the set's cursor
// when elements are removed during a loop. The elements are small integers cast to pointers,
// compared but never dereferenced. Messages depend on the global trace level, so a test sets that
// level for a scope and reads the text between BeginCapture and EndCapture.
void* P(intptr_t i) { return reinterpret_cast<void*>(i); }

// The trace level for the scope of a test: the lists' messages are traces.
struct TraceLevel {
  // Initialized before the constructor body overwrites the global, so it holds the earlier level;
  // the destructor restores it even when an ASSERT leaves the test early.
  const int saved = KROPLXDebug::TraceOn;
  explicit TraceLevel(int level) { KROPLXDebug::TraceOn = level; }
  ~TraceLevel() { KROPLXDebug::TraceOn = saved; }
};

TEST(BasicList, GrowsFromInlineToHeapAndBack) {
  VoidList l;
  EXPECT_EQ(l.Capacity(), 0);
  for (int i = 1; i <= 10; ++i) l.Add(P(i));
  EXPECT_EQ(l.Capacity(), 10);
  EXPECT_TRUE(l.IsInline());
  l.Add(P(11));
  EXPECT_EQ(l.Capacity(), 20);
  EXPECT_FALSE(l.IsInline());
  for (int i = 12; i <= 21; ++i) l.Add(P(i));
  EXPECT_EQ(l.Capacity(), 40);
  l.SetSize(5);
  EXPECT_TRUE(l.IsInline());
  ASSERT_EQ(l.Size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l[i], P(i + 1));
  // A copy takes the capacity of the list copied.
  VoidList big;
  for (int i = 1; i <= 25; ++i) big.Add(P(i));
  VoidList copy(big);
  // 25 elements pass the steps 10, 20 and 40, so the copy has 40 rather than a capacity fitted to
  // its size.
  EXPECT_EQ(copy.Capacity(), 40);
  EXPECT_EQ(copy.Size(), 25);
  EXPECT_EQ(copy[24], P(25));
}

TEST(BasicList, OrderPreservingEditsAndErrors) {
  VoidBasicList l;
  l.Add(P(1));
  l.Add(P(2));
  l.Add(P(3));
  l.InsertByIndex(P(9), 0);
  // An index equal to the size is valid and appends.
  l.InsertByIndex(P(8), l.Size());
  const void* want[] = {P(9), P(1), P(2), P(3), P(8)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l[i], want[i]);
  EXPECT_EQ(l.AddIfNotPresentAndNonzero(nullptr), 0);
  EXPECT_EQ(l.AddIfNotPresentAndNonzero(P(2)), 0);
  // The result is the index the element had; the list is then 9, 1, 3, 8, which puts P(8) at index
  // 3.
  EXPECT_EQ(l.Remove(P(2)), 2);
  EXPECT_EQ(l.Remove(P(77)), -1);
  EXPECT_EQ(l[3], P(8));
  const VoidBasicList& cl = l;
  EXPECT_EQ(cl[l.Size()], nullptr);  // one past the end reads the null element
  // Traced, the errors are written; untraced, nothing is.
  VoidBasicList empty;
  {
    TraceLevel quiet(0);
    KROPLXOutput::std_err.BeginCapture();
    EXPECT_EQ(l.RemoveByIndex(10), nullptr);
    l.Swap(0, 10);
    EXPECT_EQ(empty.Remove(), nullptr);
    EXPECT_EQ(KROPLXOutput::std_err.EndCapture(), "");
  }
  TraceLevel traced(1);
  KROPLXOutput::std_err.BeginCapture();
  EXPECT_EQ(l.RemoveByIndex(10), nullptr);
  l.Swap(0, 10);
  EXPECT_EQ(empty.Remove(), nullptr);
  const std::string text = KROPLXOutput::std_err.EndCapture();
  EXPECT_NE(text.find("ERROR: BasicList::RemoveByIndex, bad index or empty loop"), std::string::npos);
  EXPECT_NE(text.find("Error, bad index, BasicList::swap"), std::string::npos);
  EXPECT_NE(text.find("ERROR: BasicList::Remove, list is empty"), std::string::npos);
}

TEST(BasicList, ValueListsCompareByPointer) {
  IVPairBasicList l;
  int a = 0, b = 0;
  IVPair x(&a);
  x = 7;
  l.Add(x);
  l.Add(IVPair(&b));
  // The probe carries only the pointer, yet finds the entry whose count was set to 7.
  EXPECT_EQ(l.Index(IVPair(&a)), 0);
  EXPECT_EQ(l[0].count, 7);
  IVPairBasicList empty;
  KROPLXOutput::std_err.BeginCapture();
  EXPECT_TRUE(!empty.Remove());
  KROPLXOutput::std_err.EndCapture();
}

TEST(Set, RemovalDuringLoopAndNestedLoopWarning) {
  KROSet<VoidList, void*> s;
  for (int i = 1; i <= 4; ++i) s.GetList().Add(P(i));
  s.Begin();
  std::vector<void*> seen;
  // A null ends the loop, so the elements start at P(1).
  while (void* e = s.Next()) {
    seen.push_back(e);
    // P(3) drops from index 2 to 1 here; a cursor left unadjusted would skip it and see three
    // elements.
    if (e == P(2)) s.Remove(P(1));  // below the cursor: nothing skipped
  }
  EXPECT_EQ(seen.size(), 4u);
  TraceLevel traced(1);
  KROPLXOutput::std_out.BeginCapture();
  s.Begin("outer loop");
  // Begun while the named loop is still open, this draws the one warning; Abandon closes it, so
  // the next Begin adds none.
  s.Begin();
  s.Abandon();
  s.Begin();
  const std::string text = KROPLXOutput::std_out.EndCapture();
  EXPECT_NE(text.find("Set.h, origin of problem: outer loop"), std::string::npos);
  size_t n = 0;
  for (size_t at = text.find("possible nested loop bug"); at != std::string::npos;
       at = text.find("possible nested loop bug", at + 1))
    ++n;
  EXPECT_EQ(n, 1u);
}

}  // namespace
