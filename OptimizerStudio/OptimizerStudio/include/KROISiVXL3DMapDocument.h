#ifndef KROISiVXL3DMapDocument_h
#define KROISiVXL3DMapDocument_h
#include "KROBaseUnknown.h"
#include "KROMetaClass.h"
#include "OptimizerStudioExport.h"

class KROSiIn3DMap;

extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROISiVXL3DMapDocument;

// What a document holding a voxel map offers (the "3dmap" document).
class KRO_OPTIMIZERSTUDIO_EXPORT KROISiVXL3DMapDocument : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISiVXL3DMapDocument)
 public:
  // The document takes a copy of the map (a null map is ignored); the
  // caller keeps its own.
  virtual void LoadFromMemory(const KROSiIn3DMap* map) = 0;
  // The path of the document's last save that succeeded; empty before.
  virtual const char* GetStorageName() const = 0;
};
KRO_DECLARE_HANDLER(KROISiVXL3DMapDocument);
#endif
