#ifndef KROSweepBlocks_h
#define KROSweepBlocks_h
// Blocks of one size kept by each thread for reuse.
//
// A sweep makes and drops one swept cell per (center cell, profile cell)
// pair, by the dozen in one run. The general heap serves such a burst of
// same-sized requests from its bins once its per-thread cache of a few
// blocks runs dry, at several times the cost of a list pop. Here each thread
// keeps up to kKept blocks of the owner's size that were given back, and
// hands them out again before asking the heap.
//
// A block may be given back on another thread than the one that took it: it
// joins that thread's list (every block comes from ::operator new). A
// thread's kept blocks go back to the heap when it ends; a block given back
// after that goes straight to the heap. Under the address sanitizer a kept
// block is poisoned, so that a use after it was given back is still caught.
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KRO_SWEEP_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRO_SWEEP_BLOCKS_ASAN 1
#endif
#endif
#ifdef KRO_SWEEP_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace kro_platform {
namespace sweep {

// Blocks of sizeof(Owner) bytes; any other size goes to the heap.
template <class Owner>
class KeptBlocks {
 public:
  static constexpr std::uint32_t kKept = 256;

  static void* Take(std::size_t bytes) {
    if (bytes != sizeof(Owner)) return ::operator new(bytes);
    List& l = Mine();
    Block* b = l.head;
    if (!b) return ::operator new(bytes);
    Unpoison(b, bytes);
    l.head = b->next;
    --l.count;
    return b;
  }

  static void Give(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes != sizeof(Owner)) return ::operator delete(p);
    List& l = Mine();
    if (l.ended || l.count >= kKept) return ::operator delete(p);
    if (!l.armed) Arm(l);
    auto* b = static_cast<Block*>(p);
    b->next = l.head;
    l.head = b;
    ++l.count;
    Poison(b, bytes);
  }

 private:
  struct Block {
    Block* next;
  };
  static_assert(sizeof(Owner) >= sizeof(Block), "a kept block holds a link");
  // Zero-initialised and trivially destructible: read without a guard.
  struct List {
    Block* head;
    std::uint32_t count;
    bool armed;  // the thread's reaper is set up
    bool ended;  // the thread is ending: blocks go to the heap
  };
  // Returns a thread's kept blocks to the heap when the thread ends.
  struct Reaper {
    ~Reaper() {
      List& l = Mine();
      l.ended = true;
      while (Block* b = l.head) {
        Unpoison(b, sizeof(Owner));
        l.head = b->next;
        ::operator delete(b);
      }
      l.count = 0;
    }
  };
  static List& Mine() {
    static thread_local List list;
    return list;
  }
  static void Arm(List& l) {
    l.armed = true;
    static thread_local Reaper reaper;
    (void)reaper;
  }
  static void Poison(void* p, std::size_t n) {
#ifdef KRO_SWEEP_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }
  static void Unpoison(void* p, std::size_t n) {
#ifdef KRO_SWEEP_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
  }
};

}  // namespace sweep
}  // namespace kro_platform
#endif
