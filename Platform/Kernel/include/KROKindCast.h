#ifndef KROKindCast_h
#define KROKindCast_h
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// KROKindCast<To>(p): dynamic_cast<To*>(p), with the answer remembered per
// dynamic class.
//
// A failing dynamic_cast walks the whole class tree of the object and
// compares type names as strings at every step (the runtime cannot tell two
// classes apart by address alone). The factory's objects sit on deep trees
// (interface chain, implementation templates, kernel nodes), so the hot
// "is this curve a line" questions cost more than the work around them.
//
// The result of dynamic_cast depends only on the vtable the source
// subobject points to (it fixes the most-derived class and where the source
// sits in it) and on the two static types. Per pair of static types, the
// program keeps a few vtable addresses with the offset they lead to (or
// their failure); a hit answers without the walk, a miss asks dynamic_cast
// and remembers. Vtables live as long as their library, and the platform
// never unloads libraries that hold factory classes.
//
// An answer is one word, the vtable address shifted up with the offset
// below it, read and written whole: every thread shares the answers without
// a lock or a thread-local lookup, since any thread's answer for a vtable is
// the same. A vtable address or an offset that does not fit is simply not
// remembered.
namespace kro_kind_cast {
constexpr int kOffsetBits = 16;
constexpr std::uint64_t kOffsetMask = (std::uint64_t(1) << kOffsetBits) - 1;
constexpr std::ptrdiff_t kOffsetBias = std::ptrdiff_t(1) << (kOffsetBits - 1);
// 64 slots, chosen by the top bits of the address times an odd constant
// (vtable addresses share their low bits); an answer sits in its slot or the
// next, so that two classes meeting in one slot do not evict each other on
// every call.
constexpr int kSlotBits = 6;
constexpr std::size_t kSlotMask = (std::size_t(1) << kSlotBits) - 1;

// The answers of one pair of static types. 0: an empty slot (no vtable
// lies at address 0); low bits 0: the cast fails; else the offset plus
// kOffsetBias.
template <class To, class From>
struct KROKindCastAnswers {
  static std::atomic<std::uint64_t> slots[kSlotMask + 1];
};
template <class To, class From>
std::atomic<std::uint64_t> KROKindCastAnswers<To, From>::slots[kSlotMask + 1] = {};

// A miss: dynamic_cast answers and is remembered (kept out of line, so
// that the callers inline only the lookup).
template <class To, class From>
[[gnu::noinline]] To* KROKindCastMiss(From* p, std::uint64_t key, std::size_t slot) {
  using Target = typename std::conditional<std::is_const<From>::value, const To, To>::type;
  std::atomic<std::uint64_t>* cache = KROKindCastAnswers<Target, From>::slots;
  Target* r = dynamic_cast<Target*>(p);
  std::uint64_t code = 0;
  if (r) {
    const char* from = reinterpret_cast<const char*>(static_cast<const void*>(p));
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(static_cast<const void*>(r)) - from;
    if (offset <= -kOffsetBias || offset >= kOffsetBias) return r;
    code = static_cast<std::uint64_t>(offset + kOffsetBias);
  }
  const std::uint64_t made = (key << kOffsetBits) | code;
  if ((made >> kOffsetBits) != key) return r;
  // Into the slot when it is free or the next is taken, else the next.
  std::atomic<std::uint64_t>* into = &cache[slot];
  std::atomic<std::uint64_t>* next = &cache[(slot + 1) & kSlotMask];
  if (into->load(std::memory_order_relaxed) && !next->load(std::memory_order_relaxed)) into = next;
  into->store(made, std::memory_order_relaxed);
  return r;
}

}  // namespace kro_kind_cast

template <class To, class From>
inline To* KROKindCast(From* p) {
  static_assert(std::is_polymorphic<From>::value, "KROKindCast needs a polymorphic source");
  static_assert(std::is_class<To>::value, "KROKindCast answers class pointers");
  using Target = typename std::conditional<std::is_const<From>::value, const To, To>::type;
  using namespace kro_kind_cast;
  if (!p) return nullptr;
  std::atomic<std::uint64_t>* cache = KROKindCastAnswers<Target, From>::slots;
  const void* vtable = nullptr;
  std::memcpy(&vtable, static_cast<const void*>(p), sizeof vtable);
  const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(vtable));
  const std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  std::uint64_t word = cache[slot].load(std::memory_order_relaxed);
  if ((word >> kOffsetBits) != key) word = cache[(slot + 1) & kSlotMask].load(std::memory_order_relaxed);
  if ((word >> kOffsetBits) != key) return KROKindCastMiss<To, From>(p, key, slot);
  const std::uint64_t code = word & kOffsetMask;
  if (code == 0) return nullptr;
  const char* from = reinterpret_cast<const char*>(static_cast<const void*>(p));
  return static_cast<Target*>(
      const_cast<void*>(static_cast<const void*>(from + (static_cast<std::ptrdiff_t>(code) - kOffsetBias))));
}
#endif
