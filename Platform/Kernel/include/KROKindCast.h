#ifndef KROKindCast_h
#define KROKindCast_h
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
// sits in it) and on the two static types. Each calling thread keeps, per
// pair of static types, a few vtable addresses with the offset they lead to
// (or their failure); a hit answers without the walk, a miss asks
// dynamic_cast and remembers. Vtables live as long as their library, and the
// platform never unloads libraries that hold factory classes.
template <class To, class From>
To* KROKindCast(From* p) {
  static_assert(std::is_polymorphic<From>::value, "KROKindCast needs a polymorphic source");
  static_assert(std::is_class<To>::value, "KROKindCast answers class pointers");
  using Target = typename std::conditional<std::is_const<From>::value, const To, To>::type;
  if (!p) return nullptr;
  struct Entry {
    const void* vtable;
    std::ptrdiff_t offset;  // PTRDIFF_MIN: the cast fails
  };
  // 64 slots, chosen by the top bits of the address times an odd constant
  // (vtable addresses share their low bits); an answer sits in its slot or
  // the next, so that two classes meeting in one slot do not evict each
  // other on every call.
  constexpr int kSlotBits = 6;
  constexpr std::size_t kMask = (std::size_t(1) << kSlotBits) - 1;
  static thread_local Entry cache[kMask + 1] = {};
  const void* vtable = nullptr;
  std::memcpy(&vtable, static_cast<const void*>(p), sizeof vtable);
  const std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(vtable)) * 0x9E3779B97F4A7C15ull;
  const std::size_t slot = static_cast<std::size_t>(mixed >> (64 - kSlotBits));
  Entry* e = &cache[slot];
  Entry* next = &cache[(slot + 1) & kMask];
  const char* from = reinterpret_cast<const char*>(static_cast<const void*>(p));
  if (e->vtable != vtable && next->vtable == vtable) e = next;
  if (e->vtable == vtable) {
    if (e->offset == PTRDIFF_MIN) return nullptr;
    return static_cast<Target*>(const_cast<void*>(static_cast<const void*>(from + e->offset)));
  }
  Target* r = dynamic_cast<Target*>(p);
  // Into the slot when it is free or the next is taken, else the next.
  if (e->vtable && !next->vtable) e = next;
  e->vtable = vtable;
  e->offset = r ? reinterpret_cast<const char*>(static_cast<const void*>(r)) - from : PTRDIFF_MIN;
  return r;
}
#endif
