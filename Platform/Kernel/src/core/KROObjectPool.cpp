#include "KROObjectPool.h"

#include <algorithm>
#include <new>

// Under a sanitizer every object takes its own heap block, so that the
// sanitizer sees its allocation, its release and any use after it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KRO_OBJECT_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KRO_OBJECT_POOL_PLAIN 1
#endif
#endif

namespace kro_kernel {

#ifdef KRO_OBJECT_POOL_PLAIN
ObjectPool::ObjectPool() : _mode(Plain) {}
#else
ObjectPool::ObjectPool() : _mode(Carved) {}
#endif

ObjectPool::~ObjectPool() {
  for (void* chunk : _chunks) ::operator delete(chunk);
}

void* ObjectPool::CarveNewChunk(std::size_t bytes) {
  // The rest of the current chunk is left: less than one block.
  const std::size_t size = _chunks.empty() ? kFirstChunk : std::min(2 * _chunkBytes, kLastChunk);
  const std::size_t chunk = std::max(size, bytes);
  char* start = static_cast<char*>(::operator new(chunk));
  _chunks.push_back(start);
  _next = start;
  _end = start + chunk;
  _chunkBytes = chunk;
  _heldBytes += chunk;
  void* block = _next;
  _next += bytes;
  return block;
}

void* ObjectPool::Allocate(std::size_t size) {
  const std::size_t sizeClass = (size + kGrain - 1) / kGrain;  // 1 to kClasses in a class
  if (_mode == Carved && sizeClass >= 1 && sizeClass <= kClasses) {
    Header* h;
    if (FreeBlock* f = _free[sizeClass - 1]) {
      _free[sizeClass - 1] = f->next;
      h = reinterpret_cast<Header*>(f);
    } else {
      h = static_cast<Header*>(Carve(sizeof(Header) + sizeClass * kGrain));
    }
    h->pool = this;
    h->sizeClass = static_cast<std::uint32_t>(sizeClass);
    return h + 1;
  }
  auto* h = static_cast<Header*>(::operator new(sizeof(Header) + std::max<std::size_t>(size, 1)));
  h->pool = nullptr;
  h->sizeClass = 0;
  return h + 1;
}

void ObjectPool::Free(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  ObjectPool* pool = h->pool;
  if (!pool) {
    ::operator delete(h);
    return;
  }
  auto* f = reinterpret_cast<FreeBlock*>(h);
  FreeBlock*& head = pool->_free[h->sizeClass - 1];
  f->next = head;
  head = f;
}

}  // namespace kro_kernel
