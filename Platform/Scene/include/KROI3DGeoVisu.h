#ifndef KROI3DGeoVisu_h
#define KROI3DGeoVisu_h
#include "KROBaseUnknown.h"
#include "KROSceneExport.h"

class KRO3DBagRep;

// What an object shows in a 3D viewer: its representation, built on demand
// and kept by the object.
class KRO_SCENE_EXPORT KROI3DGeoVisu : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROI3DGeoVisu)
 public:
  // The object's representation (kept by the object, which must outlive
  // its display), or null when it has none.
  virtual KRO3DBagRep* GiveRep() = 0;
};
KRO_DECLARE_HANDLER(KROI3DGeoVisu);

#endif
