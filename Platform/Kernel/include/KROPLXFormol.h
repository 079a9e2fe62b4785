#ifndef KROPLXFormol_h
#define KROPLXFormol_h
#include <unordered_set>
#include <vector>

#include "KROKernelExport.h"

class KROGeometry;

// References held from outside the factory (an algorithm's record of a
// curve, a preservation lock): a referenced object counts as used, so a
// conditional removal (mode 1) and the cascades of removal keep it while
// the reference is held. Releasing a reference removes nothing. Taking a
// reference on a removed object raises KROGeoObInError "GeoObInRemoved";
// releasing one not held does nothing. Null objects and objects
// implemented outside the kernel are ignored.
KRO_KERNEL_EXPORT void KROTakeReference(KROGeometry* object);
KRO_KERNEL_EXPORT void KROReleaseReference(KROGeometry* object);

// A preservation set: every object locked in it holds one reference
// (KROTakeReference) until the set is unlocked or destroyed, so
// that nothing removes it as unused meanwhile. Locking an object twice
// holds one reference. Objects whose factory has closed (or reclaimed them)
// are let go without being read.
class KRO_KERNEL_EXPORT KROPLXFormol {
 public:
  KROPLXFormol() = default;
  ~KROPLXFormol();
  KROPLXFormol(const KROPLXFormol&) = delete;
  KROPLXFormol& operator=(const KROPLXFormol&) = delete;

  // 1 when the object was newly locked; 0 for null or an object already
  // locked. Raises KROGeoObInError "GeoObInRemoved" for a removed object.
  int lock(KROGeometry* object);
  int IsLocked(const KROGeometry* object) const;
  int GetNbLocked() const { return static_cast<int>(_order.size()); }
  // Releases every lock, latest first; the objects stay in their factory.
  void UnlockAll();

 private:
  std::vector<KROGeometry*> _order;
  std::unordered_set<const KROGeometry*> _locked;
};
#endif
