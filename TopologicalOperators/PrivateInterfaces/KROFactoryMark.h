#ifndef KROFactoryMark_h
#define KROFactoryMark_h
// Removal of what a build made in a factory when it fails, shared by the
// operators that build topology (the primitives, the cell boolean and the
// body-level intersection operators).
#include <cstdint>

#include "KROError.h"
#include "KROTopOpErrorConverter.h"

class KROGeoFactory;
class KROGeometry;

namespace kro_prims {

// The objects of a factory made after a point in time: the mark remembers
// the last tag in use; RemoveNewer removes `first` (a body, when given) and
// then every object made since the mark, most recent first.
class FactoryMark {
 public:
  explicit FactoryMark(KROGeoFactory* factory);
  void RemoveNewer(KROGeometry* first = nullptr);

 private:
  KROGeoFactory* _factory;
  int32_t _tag = 0;
};

// Runs build(). When it raises, failed() runs, everything the build made in
// the factory is removed, an error of the platform is converted into this
// library's (KROTopOpErrorConverter) and the error goes on to the caller.
template <class Build, class Failed>
void GuardedBuild(KROGeoFactory* factory, Build build, Failed failed) {
  FactoryMark mark(factory);
  KRO_TRY { build(); }
  KRO_CATCH(KROError, e) {
    failed();
    mark.RemoveNewer();
    KROTopOpErrorConverter(e);
    KRO_RETHROW;
  }
  KRO_AND_CATCH_OTHERS {
    failed();
    mark.RemoveNewer();
    KRO_RETHROW;
  }
  KRO_ENDTRY
}

}  // namespace kro_prims

#endif
