#ifndef KROAnalysisScratch_h
#define KROAnalysisScratch_h
// Geometry and topology made for one computation and removed from the
// factory when it ends (newest first). Objects are recognised by their
// persistent tag, so that those the factory already removed (with an object
// that used them) are skipped.
#include <cstdint>
#include <utility>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeometry.h"

class KROAnalysisScratch {
 public:
  explicit KROAnalysisScratch(KROGeoFactory* factory) : _factory(factory) {}
  ~KROAnalysisScratch() { RemoveAll(); }
  KROAnalysisScratch(const KROAnalysisScratch&) = delete;
  KROAnalysisScratch& operator=(const KROAnalysisScratch&) = delete;

  void Add(KROGeometry* object) {
    if (object) _objects.push_back({object, object->GetPersistentTag()});
  }
  // The object when it is still in the factory, else null.
  static KROGeometry* Alive(KROGeoFactory* factory, KROGeometry* object, int32_t tag) {
    return factory->GetObjectByTag(tag) == object ? object : nullptr;
  }
  void RemoveAll() {
    while (!_objects.empty()) {
      const auto entry = _objects.back();
      _objects.pop_back();
      if (KROGeometry* g = Alive(_factory, entry.first, entry.second)) _factory->Remove(g, 0);
    }
  }

 private:
  KROGeoFactory* _factory;
  std::vector<std::pair<KROGeometry*, int32_t>> _objects;
};

#endif
