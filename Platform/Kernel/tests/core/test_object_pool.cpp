// The factory's object pool carving its chunks (also in a sanitizer build,
// which otherwise gives every object its own heap block): blocks of every
// class keep their bytes while others come and go, a freed block serves the
// next object of its class, and the chunks grow to their cap and no further,
// so that what the pool holds stays within a bound of what it served.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../../src/core/KROObjectPool.h"

namespace {

using kro_kernel::ObjectPool;

struct Block {
  unsigned char* at;
  std::size_t size;
  unsigned char fill;
};

void Fill(const Block& b) { std::memset(b.at, b.fill, b.size); }

bool Intact(const Block& b) {
  for (std::size_t i = 0; i < b.size; ++i)
    if (b.at[i] != b.fill) return false;
  return true;
}

// Sizes of every kind a factory asks: the smallest, class bounds, the
// largest class, and one above it (plain heap memory).
const std::size_t kSizes[] = {1, 16, 17, 40, 96, 200, 1000, 1024, 1025, 4000};

TEST(ObjectPool, CarvedBlocksKeepTheirBytesAndFreedOnesServeTheirClass) {
  ObjectPool pool(ObjectPool::Carved);
  std::vector<Block> blocks;
  std::size_t asked = 0;
  // Enough to take the pool's chunks to their cap and past it.
  for (int round = 0; asked < 6 * ObjectPool::kLastChunk; ++round) {
    for (std::size_t size : kSizes) {
      Block b{static_cast<unsigned char*>(pool.Allocate(size)), size, static_cast<unsigned char>(round * 7 + size)};
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % 16, 0u) << size;
      Fill(b);
      blocks.push_back(b);
      asked += size;
    }
  }
  for (const Block& b : blocks) ASSERT_TRUE(Intact(b)) << b.size;

  // Every other block goes; as many of the same sizes come back in the
  // freed places (the pool holds no more) and the kept ones are untouched.
  const std::size_t held = pool.ChunkBytes();
  const std::size_t chunks = pool.ChunkCount();
  std::vector<Block> kept, again;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i % 2) {
      ObjectPool::Free(blocks[i].at);
      again.push_back(blocks[i]);
    } else {
      kept.push_back(blocks[i]);
    }
  }
  for (Block& b : again) {
    b.at = static_cast<unsigned char*>(pool.Allocate(b.size));
    b.fill = static_cast<unsigned char>(~b.fill);
    Fill(b);
  }
  EXPECT_EQ(pool.ChunkBytes(), held);
  EXPECT_EQ(pool.ChunkCount(), chunks);
  for (const Block& b : kept) ASSERT_TRUE(Intact(b)) << b.size;
  for (const Block& b : again) ASSERT_TRUE(Intact(b)) << b.size;
  for (const Block& b : kept) ObjectPool::Free(b.at);
  for (const Block& b : again) ObjectPool::Free(b.at);
  ObjectPool::Free(nullptr);
}

// What the pool holds is bounded by what it carved: chunks double from the
// first to the cap, then stay at the cap, so the held bytes are less than
// the carved ones plus one chunk and a doubling's worth.
TEST(ObjectPool, ChunksGrowToTheirCapAndNoFurther) {
  struct Case {
    std::size_t size;   // bytes asked each time
    std::size_t total;  // bytes asked in all
  };
  const Case cases[] = {{48, 8 * 1024}, {48, 300 * 1024}, {1024, 5 * ObjectPool::kLastChunk}, {16, 3 * ObjectPool::kLastChunk}};
  for (const Case& c : cases) {
    ObjectPool pool(ObjectPool::Carved);
    std::size_t carved = 0;
    for (std::size_t asked = 0; asked < c.total; asked += c.size) {
      pool.Allocate(c.size);
      carved += 16 + (c.size + 15) / 16 * 16;
    }
    SCOPED_TRACE(c.total);
    EXPECT_GE(pool.ChunkBytes(), carved);
    EXPECT_LT(pool.ChunkBytes(), 2 * carved + ObjectPool::kFirstChunk);
    EXPECT_LT(pool.ChunkBytes(), carved + ObjectPool::kLastChunk + ObjectPool::kFirstChunk);
    // Doubling to the cap: about log2(cap / first) chunks, then one per cap.
    std::size_t bound = 7 + carved / ObjectPool::kLastChunk;
    EXPECT_LE(pool.ChunkCount(), bound);
  }
}

// The plain pool (a sanitizer build's) holds no chunk: each object is a
// heap block of its own, given back by the same static Free.
TEST(ObjectPool, PlainPoolHoldsNoChunk) {
  ObjectPool pool(ObjectPool::Plain);
  std::vector<void*> blocks;
  for (std::size_t size : kSizes) blocks.push_back(pool.Allocate(size));
  EXPECT_EQ(pool.ChunkBytes(), 0u);
  EXPECT_EQ(pool.ChunkCount(), 0u);
  for (void* b : blocks) ObjectPool::Free(b);
}

}  // namespace
