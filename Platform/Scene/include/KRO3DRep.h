#ifndef KRO3DRep_h
#define KRO3DRep_h
#include <memory>

#include "KROSceneExport.h"

// A node of a scene: a bag of representations (KRO3DBagRep) or a triangle
// mesh (KROSurfacicRep). Representations own their children.
class KRO_SCENE_EXPORT KRO3DRep {
 public:
  virtual ~KRO3DRep();
  // The class name ("KRO3DBagRep", "KROSurfacicRep"), for exact-name tests.
  virtual const char* GetClassName() const = 0;
  // A deep copy.
  virtual std::unique_ptr<KRO3DRep> Clone() const = 0;

 protected:
  KRO3DRep() = default;
  KRO3DRep(const KRO3DRep&) = default;
  KRO3DRep& operator=(const KRO3DRep&) = default;
};
#endif
