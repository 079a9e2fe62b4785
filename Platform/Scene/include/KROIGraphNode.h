#ifndef KROIGraphNode_h
#define KROIGraphNode_h
#include <string>
#include "KROBaseUnknown.h"
#include "KROSceneExport.h"

// What a tree node shows beside its texts: a number and a picture name.
class KRO_SCENE_EXPORT KROIGraphNode : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIGraphNode)
 public:
  virtual void SetNumber(int number) = 0;
  virtual int GetNumber() const = 0;  // 0 until set
  virtual void SetPictureName(const char* picture) = 0;
  virtual std::string GetPictureName() const = 0;  // empty until set
};
KRO_DECLARE_HANDLER(KROIGraphNode);

#endif
