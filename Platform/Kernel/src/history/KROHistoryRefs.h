#ifndef KROHistoryRefs_h
#define KROHistoryRefs_h
// References that journals, the log book, names and attribute objects keep
// on factory objects.
//
// A journal keeps the objects it names alive: it holds one reference on each
// (a removed object then stays as a tombstone until the journal lets go, so
// its address is never reused while a journal names it). It also holds a
// reference on the object's factory: when that factory has been closed, its
// objects are gone and the journal must not release them any more; the
// factory object itself, kept alive by the reference, still answers Closing().
//
// Side data are records hung on an object under a reserved attribute key
// (names of result cells, attribute objects). They are freed when the
// attribute is deleted, when the object is removed (unless the record asks to
// stay reachable through the tombstone) and, for objects of a factory that has
// been closed, at the next purge.
#include <cstdint>
#include <vector>

#include "KROFactoryImpl.h"
#include "KROGeometry.h"

namespace kro_history {

// One held object: the object, its factory (null for objects of other
// implementations) and its tag at the time it was taken.
struct HeldObject {
  KROGeometry* object = nullptr;
  kro_kernel::FactoryImpl* factory = nullptr;
  int32_t tag = 0;
};

HeldObject Hold(const KROGeometry* object);
HeldObject Hold(const HeldObject& other);  // one more reference on the same object
void Drop(HeldObject& held);
// The factory implementation behind an object of our kernel, or null.
kro_kernel::FactoryImpl* FactoryOf(const KROGeometry* object);

class SideData;
void AttachSideData(KROGeometry* object, int32_t key, SideData* data);

// A record hung on an object under a key.
class SideData {
 public:
  SideData() = default;
  SideData(const SideData&) = delete;
  SideData& operator=(const SideData&) = delete;
  virtual ~SideData() = default;
  // Records that answer true stay reachable through the object's tombstone
  // when the object is removed (until its factory closes); the others are
  // freed at removal.
  virtual bool KeepOnRemoval() const { return false; }

  KROGeometry* Owner() const { return _owner; }
  int32_t OwnerTag() const { return _tag; }
  int32_t Key() const { return _key; }
  kro_kernel::FactoryImpl* Factory() const { return _factory; }

 private:
  friend struct SideDataRegistry;
  friend void AttachSideData(KROGeometry* object, int32_t key, SideData* data);
  KROGeometry* _owner = nullptr;
  kro_kernel::FactoryImpl* _factory = nullptr;
  int32_t _tag = 0;
  int32_t _key = 0;
  bool _detached = false;
};

// Hangs data on the object under key (the previous record under that key is
// freed). The object must not be null.
void AttachSideData(KROGeometry* object, int32_t key, SideData* data);
// The record under key, or null. A removed object answers the records that
// were kept at its removal.
SideData* FindSideData(const KROGeometry* object, int32_t key);
// Frees the record under key; answers 1 when there was one.
int DetachSideData(KROGeometry* object, int32_t key);
// Frees the records of objects whose factory has been closed.
void PurgeClosedFactories();
// A fresh reserved key whose records are managed here.
int32_t NewSideDataKey();

}  // namespace kro_history
#endif
