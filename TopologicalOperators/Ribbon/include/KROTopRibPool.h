#ifndef KROTopRibPool_h
#define KROTopRibPool_h
// Class node pools of the ribbon-based operators. A pooled class declares
// KRO_DECLARE_CLASS_POOL(Class) in its body and KRO_DEFINE_CLASS_POOL(Class,
// blocks) in one source: its objects then come from the class's pool record
// (the rest of the current block first, then the class free list, then the
// memory manager) under the class's mutex in multi-thread mode, and go back
// according to the manager's release strategy. The first allocation fixes
// the pool's element size; an object of another size (a derived class that
// declares no pool of its own) comes from the general heap and goes back
// there, told apart by the size the sized delete hands over, so operators
// of different derived classes run one after the other in one process.
#include <cstddef>

#include "KROBrepOpsExport.h"
#include "KROCGAMEM.h"
#include "KROPLXMutex.h"

// A node of `size` bytes from the record, or null when the manager has none
// or the record serves objects of another size.
KRO_BREPOPS_EXPORT void* KROClassPoolAllocate(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, size_t size,
                                              int blockCount, const char* className);
// Takes a node of the record back: kept on the class free list (strategy
// 1), given back to the manager (2), or pushed on the guarded holes chain.
// An object of `size` other than the record's element goes to the heap.
KRO_BREPOPS_EXPORT void KROClassPoolRelease(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, void* node,
                                            size_t size);
// The class operator new: the pool's node, or the heap's for an object of
// another size than the element; a new expression cannot take a null
// node, so an exhausted manager raises KROTopOpIntError 23.
KRO_BREPOPS_EXPORT void* KROClassPoolNew(t_KROCXNewMetaBloc& record, KROPLXMutex& mutex, size_t size,
                                         int blockCount, const char* className);

#define KRO_DECLARE_CLASS_POOL(Class)       \
 public:                                    \
  static t_KROCXNewMetaBloc cganew;         \
  static KROPLXMutex& GetPoolMutex();       \
  static void* operator new(size_t size);   \
  static void operator delete(void* node, size_t size);

#define KRO_DEFINE_CLASS_POOL(Class, blocks)                                               \
  t_KROCXNewMetaBloc Class::cganew{};                                                      \
  KROPLXMutex& Class::GetPoolMutex() {                                                     \
    static KROPLXMutex mutex;                                                              \
    return mutex;                                                                          \
  }                                                                                        \
  void* Class::operator new(size_t size) {                                                 \
    return KROClassPoolNew(cganew, GetPoolMutex(), size, blocks, #Class);                  \
  }                                                                                        \
  void Class::operator delete(void* node, size_t size) { KROClassPoolRelease(cganew, GetPoolMutex(), node, size); }

#endif
