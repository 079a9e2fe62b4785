#ifndef KROBodyMove_h
#define KROBodyMove_h
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathTransformation.h"

class KROBody;
class KROGeoFactory;
class KROGeometry;
class KROTransfoManager;

// Moves a body in place by a similitude of positive ratio: every object the
// body reaches (its domains, cells and their geometry) is handed to the
// kernel's transformation manager, which moves geometry and maps topology to
// itself; the body's boxes are then reset. Only an isolated body is moved:
// one no object of which is used from outside it (a copy sharing geometry
// with its original is not isolated), since moving a shared object would
// move the other bodies that use it too.
//
// Run and IsIsolated write their check and analysis lines on the modeler's
// standard output.
class KRO_BREPOPS_EXPORT KROBodyMove {
 public:
  // `transformation` may be null (nothing to move until SetTransformation).
  // Raises TopologicalOperatorsInternalError 0x20003 for a transformation
  // that is not a similitude of ratio above 0 (a mirror, a scaling by 0, an
  // affinity) or holds a value that is not finite.
  KROBodyMove(KROGeoFactory* factory, KROBody* body, const KROMathTransformation* transformation);
  virtual ~KROBodyMove();
  // The move owns its transformation manager.
  KROBodyMove(const KROBodyMove&) = delete;
  KROBodyMove& operator=(const KROBodyMove&) = delete;

  // Replaces the transformation; the same refusal as the constructor, after
  // which the move has no transformation and Run does nothing.
  void SetTransformation(const KROMathTransformation& transformation);
  // Moves the body. Without a transformation, does nothing and writes
  // nothing. A null or removed body, or one that is not isolated (the
  // analysis lines are written first), raises
  // TopologicalOperatorsInternalError 0x20003 with nothing moved.
  void Run();
  // 1 when no object the body reaches is used from outside it, else 0 after
  // writing the analysis lines naming each such object with its two counts.
  unsigned char IsIsolated();

 private:
  struct Count {
    int counter;
    int useCount;
    int linksBegin, linksEnd;
  };
  void FindLinks(KROGeometry* body, std::vector<Count>& counts);

  KROBody* _body = nullptr;
  KROGeoFactory* _factory = nullptr;
  KROMathTransformation _transformation;
  KROTransfoManager* _manager = nullptr;
  std::vector<KROGeometry*> _linked;
};
#endif
