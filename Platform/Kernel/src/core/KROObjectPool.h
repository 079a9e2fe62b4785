#ifndef KROObjectPool_h
#define KROObjectPool_h
// The memory of one factory's objects (cells, domains, bodies, curves,
// surfaces, points, edge curves, laws).
//
// Method. An operation makes many small objects of a few sizes, and a
// factory frees them all at once when it closes. Blocks are carved one
// after the other from chunks the pool owns (each chunk twice the last, up
// to a cap); a freed block goes onto the free list of its size class and
// serves the next object of that class. Each block starts with a header
// naming its pool and class, so that a block is given back from its address
// alone. Objects larger than the largest class, and every object under a
// sanitizer (so that it sees each object's life and misuse), take plain
// heap memory; the header says so. The chunks go back when the pool is
// destroyed, after every object of the factory is gone.
//
// A pool is used by its factory's thread only, as the factory is: no lock.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kro_kernel {

class ObjectPool {
 public:
  // Plain: every object on the heap (what a sanitizer build uses); Carved:
  // small objects carved from chunks.
  enum Mode { Plain, Carved };
  ObjectPool();
  explicit ObjectPool(Mode mode) : _mode(mode) {}
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A block of at least `size` bytes, aligned for any object.
  void* Allocate(std::size_t size);
  // Gives back a block that `Allocate` of some pool answered (null: nothing).
  static void Free(void* block);
  // Bytes of the chunks the pool holds, and how many it holds (for tests).
  std::size_t ChunkBytes() const { return _heldBytes; }
  std::size_t ChunkCount() const { return _chunks.size(); }
  // The first chunk's size and the cap of a chunk's.
  static constexpr std::size_t kFirstChunk = 16 * 1024;
  static constexpr std::size_t kLastChunk = 64 * 1024;

 private:
  struct Header {
    ObjectPool* pool;  // null: plain heap memory
    std::uint32_t sizeClass;
    std::uint32_t spare;
  };
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 64;  // blocks of 16 to 1024 bytes of object
  static_assert(sizeof(Header) == kGrain, "the header keeps the object's alignment");

  // The next `bytes` of the current chunk (in line), else of a new one.
  void* Carve(std::size_t bytes) {
    if (static_cast<std::size_t>(_end - _next) < bytes) return CarveNewChunk(bytes);
    void* block = _next;
    _next += bytes;
    return block;
  }
  void* CarveNewChunk(std::size_t bytes);

  Mode _mode;
  FreeBlock* _free[kClasses] = {};
  char* _next = nullptr;
  char* _end = nullptr;
  std::size_t _chunkBytes = 0;  // the last chunk's
  std::size_t _heldBytes = 0;
  std::vector<void*> _chunks;
};

}  // namespace kro_kernel
#endif
