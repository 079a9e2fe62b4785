#include "KROTopRibPool.h"

#include "KRORibErrors.h"

namespace {

// Locks the class mutex for one call when the platform runs several
// threads; the mode is read once and decides the unlock as well.
class PoolLock {
 public:
  explicit PoolLock(KROPLXMutex& m) : _mutex(KROPLXThreadManager::_mode ? &m : nullptr) {
    if (_mutex) _mutex->Lock();
  }
  ~PoolLock() {
    if (_mutex) _mutex->Unlock();
  }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  KROPLXMutex* _mutex;
};

}  // namespace

void* KROClassPoolAllocate(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, size_t size, int blockCount,
                           const char* className) {
  PoolLock lock(mutex);
  // A node holds what the first request asked; other sizes are not served.
  if (record.size != 0 && size != record.objectSize) return nullptr;
  KROCXWord* node = nullptr;
  if (record.cursor) {
    node = record.cursor;
    record.cursor = (node == record.low) ? nullptr : node - record.size;
  } else if (record.freeList) {
    node = record.freeList;
    record.freeList = reinterpret_cast<KROCXWord*>(node[1]);
  } else {
    if (record.size == 0) KROCGAMEM::init(&record, static_cast<unsigned int>(size), blockCount, className);
    node = KROCGAMEM::allocate(&record);
  }
  if (node) {
    ++record.nbNew;
    if (KROCGAMEM::needfollow == 1) KROCGAMEM::lognew(node, &record);
  }
  return node;
}

namespace {

// Whether an object of that size is served by the record (its element size
// is fixed by the first allocation and never changes afterwards).
bool ServedByPool(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, size_t size) {
  PoolLock lock(mutex);
  return record.size == 0 || size == record.objectSize;
}

}  // namespace

void* KROClassPoolNew(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, size_t size, int blockCount,
                      const char* className) {
  if (void* node = KROClassPoolAllocate(record, mutex, size, blockCount, className)) return node;
  if (!ServedByPool(record, mutex, size)) return ::operator new(size);
  KRO_RIB_RAISE_INTERNAL();
}

void KROClassPoolRelease(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, void* p, size_t size) {
  if (!p) return;
  if (record.size == 0 || size != record.objectSize) {
    ::operator delete(p);
    return;
  }
  PoolLock lock(mutex);
  int live = record.nbNew - record.nbDelete;
  if (live > record.maxUsed) record.maxUsed = live;
  ++record.nbDelete;
  if (KROCGAMEM::needfollow == 1) KROCGAMEM::logdel(p, &record);
  KROCXWord* node = static_cast<KROCXWord*>(p);
  switch (KROCGAMEM::strategy) {
    case KROCGAMEM::KeepInClass:
      node[0] = KROCX_FREE_NODE_MARKER;
      node[1] = reinterpret_cast<KROCXWord>(record.freeList);
      record.freeList = node;
      break;
    case KROCGAMEM::GiveBack:
      KROCGAMEM::desallocate(&record, node);
      break;
    default:
      // The holes chain is shared by every pool: pushed under its own mutex.
      KROCGAMEM::PushHole(&record, node);
      break;
  }
}
