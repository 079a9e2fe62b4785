// The blocks a thread keeps for the topology's small vectors and iterators:
// reuse within a size class, the cap, blocks given back on another thread,
// and the return of a thread's blocks to the heap when it ends (the leak
// checker of the sanitized build sees any block lost there).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "../../internal/KROSmallBlocks.h"

using kro_kernel::SmallBlockAllocator;
using kro_kernel::SmallBlocks;

namespace {

// Empties this thread's list of the size class of `bytes`.
void Drain(std::size_t bytes) {
  std::vector<void*> taken;
  while (SmallBlocks::Kept(bytes) > 0) taken.push_back(SmallBlocks::Take(bytes));
  for (void* p : taken) ::operator delete(p);
}

TEST(SmallBlocks, AGivenBlockServesItsSizeClassAgain) {
  Drain(40);
  void* a = SmallBlocks::Take(40);
  std::memset(a, 0xab, 48);  // the whole class, 33 to 48 bytes
  SmallBlocks::Give(a, 40);
  EXPECT_EQ(SmallBlocks::Kept(33), 1u);
  EXPECT_EQ(SmallBlocks::Kept(32), 0u);  // another class
#ifdef KRO_SMALL_BLOCKS_ASAN
  EXPECT_TRUE(__asan_address_is_poisoned(a));
#endif
  void* b = SmallBlocks::Take(33);
  EXPECT_EQ(b, a);
  EXPECT_EQ(SmallBlocks::Kept(40), 0u);
  std::memset(b, 0xcd, 48);
  void* c = SmallBlocks::Take(48);  // the list is empty: a new block
  EXPECT_NE(c, b);
  SmallBlocks::Give(b, 48);
  SmallBlocks::Give(c, 33);
  EXPECT_EQ(SmallBlocks::Kept(40), 2u);
  Drain(40);
}

TEST(SmallBlocks, LargeBlocksAndTheCapGoToTheHeap) {
  const std::size_t largest = SmallBlocks::kLargest;
  SmallBlocks::Give(SmallBlocks::Take(largest + 1), largest + 1);
  EXPECT_EQ(SmallBlocks::Kept(largest + 1), 0u);
  Drain(largest);
  std::vector<void*> blocks;
  for (std::uint32_t i = 0; i < SmallBlocks::kKept + 10; ++i) blocks.push_back(SmallBlocks::Take(largest));
  for (void* p : blocks) SmallBlocks::Give(p, largest);
  EXPECT_EQ(SmallBlocks::Kept(largest), SmallBlocks::kKept);
  Drain(largest);
}

TEST(SmallBlocks, BlocksCrossThreadsAndLeaveWithTheirThread) {
  Drain(24);
  std::vector<void*> mine;
  for (int i = 0; i < 100; ++i) mine.push_back(SmallBlocks::Take(24));
  std::uint32_t keptThere = 0;
  // Given back on another thread: kept there, freed when it ends.
  std::thread other([&] {
    for (void* p : mine) SmallBlocks::Give(p, 24);
    keptThere = SmallBlocks::Kept(24);
    // A vector of the allocator grows past the largest class and back.
    std::vector<int, SmallBlockAllocator<int>> v;
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    v.shrink_to_fit();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(v[static_cast<std::size_t>(i)], i);
  });
  other.join();
  EXPECT_EQ(keptThere, 100u);
  EXPECT_EQ(SmallBlocks::Kept(24), 0u);
}

}  // namespace
