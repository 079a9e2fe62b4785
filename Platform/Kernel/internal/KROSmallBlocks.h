#ifndef KROSmallBlocks_h
#define KROSmallBlocks_h
// Small blocks kept by each thread for reuse.
//
// The topology makes and drops small arrays (a cell's holders and domains, a
// domain's uses) and iterators by the hundred in one operation, a sweep its
// swept cells by the dozen. The general heap serves a burst of same-sized
// requests from its bins after its per-thread cache of a few blocks runs
// dry, at several times the cost of a list pop. Here each thread keeps the
// blocks it is given back in one list per size class (multiples of Grain
// bytes up to Grain * Classes), at most KeptMax each, and hands them out
// again before asking the heap.
//
// A block may be given back on another thread than the one that took it:
// it joins that thread's lists (every block comes from ::operator new). A
// thread's kept blocks go back to the heap when it ends; a block given back
// after that goes straight to the heap. Under the address sanitizer a kept
// block is poisoned, so that a use after it was given back is still caught.
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KRO_SMALL_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRO_SMALL_BLOCKS_ASAN 1
#endif
#endif
#ifdef KRO_SMALL_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace kro_kernel {

template <std::size_t Grain, std::size_t Classes, std::uint32_t KeptMax>
class BlockLists {
 public:
  static constexpr std::size_t kGrain = Grain;
  static constexpr std::size_t kClasses = Classes;
  static constexpr std::size_t kLargest = kGrain * kClasses;
  static constexpr std::uint32_t kKept = KeptMax;
  static_assert(Grain % alignof(std::max_align_t) == 0, "blocks keep the heap's alignment");

  // A block of at least `bytes` bytes, aligned as ::operator new aligns.
  static void* Take(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    const std::size_t c = (bytes - 1) / kGrain;
    Lists& l = Mine();
    Block* b = l.head[c];
    if (!b) return ::operator new((c + 1) * kGrain);
    Unpoison(b, (c + 1) * kGrain);
    l.head[c] = b->next;
    --l.count[c];
    return b;
  }

  // Gives back a block that Take(bytes) handed out (null: nothing).
  static void Give(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0 || bytes > kLargest) return ::operator delete(p);
    const std::size_t c = (bytes - 1) / kGrain;
    Lists& l = Mine();
    if (l.ended || l.count[c] >= kKept) return ::operator delete(p);
    if (!l.armed) Arm(l);
    auto* b = static_cast<Block*>(p);
    b->next = l.head[c];
    l.head[c] = b;
    ++l.count[c];
    Poison(b, (c + 1) * kGrain);
  }

  // The blocks this thread keeps in the size class of `bytes`.
  static std::uint32_t Kept(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return 0;
    return Mine().count[(bytes - 1) / kGrain];
  }

 private:
  struct Block {
    Block* next;
  };
  // Zero-initialised and trivially destructible: read without a guard.
  struct Lists {
    Block* head[kClasses];
    std::uint32_t count[kClasses];
    bool armed;  // the thread's reaper is set up
    bool ended;  // the thread is ending: blocks go to the heap
  };
  // Returns a thread's kept blocks to the heap when the thread ends.
  struct Reaper {
    ~Reaper() {
      Lists& l = Mine();
      l.ended = true;
      for (std::size_t c = 0; c < kClasses; ++c) {
        while (Block* b = l.head[c]) {
          Unpoison(b, (c + 1) * kGrain);
          l.head[c] = b->next;
          ::operator delete(b);
        }
        l.count[c] = 0;
      }
    }
  };
  static Lists& Mine() {
    static thread_local Lists lists;
    return lists;
  }
  static void Arm(Lists& l) {
    l.armed = true;
    static thread_local Reaper reaper;
    (void)reaper;
  }
  static void Poison(void* p, std::size_t n) {
#ifdef KRO_SMALL_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }
  static void Unpoison(void* p, std::size_t n) {
#ifdef KRO_SMALL_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }
};

// The topology's size classes: multiples of 16 bytes up to 256.
using SmallBlocks = BlockLists<16, 16, 512>;

// Blocks of one class's size only (a class's own operator new and delete):
// its size rounded up to the grain.
template <class Owner, std::uint32_t KeptMax = 256>
using OwnerBlocks = BlockLists<(sizeof(Owner) + 15) / 16 * 16, 1, KeptMax>;

// The standard allocator interface over SmallBlocks, for the topology's
// small vectors.
template <class T>
struct SmallBlockAllocator {
  using value_type = T;
  SmallBlockAllocator() noexcept = default;
  template <class U>
  SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(SmallBlocks::Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { SmallBlocks::Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SmallBlockAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const SmallBlockAllocator<U>&) const noexcept {
    return false;
  }
};

}  // namespace kro_kernel

#endif
