#ifndef KROVisManager_h
#define KROVisManager_h
#include <string>
#include <vector>

#include "KROAppFrameExport.h"

class KRO3DBagRep;
class KRO3DRep;
class KRO3DViewpoint;
class KROCommand;
class KROPathElement;
class KROPickPath;

// The visualisation manager of the process: it shows objects in viewpoints.
// Attaching an object's path to a viewpoint shows the representation that
// the path's object gives through KROI3DGeoVisu in the viewpoint's viewer;
// picks on that representation then stand for the object: CompletePick
// fills a pick's object path, keeping only objects that answer one of the
// attachment's interfaces (any, when none is named). The command selector
// is kept with the attachment; the options are the display's.
class KRO_APPFRAME_EXPORT KROVisManager {
 public:
  static KROVisManager* GetVisManager();

  // Answers 0, or -1 when the path or viewpoint is null, the path is empty,
  // its object gives no representation, or the path is attached there
  // already (the attachment is then unchanged).
  int AttachTo(KROPathElement* path, KRO3DViewpoint* viewpoint, const std::vector<std::string>& interfaces,
               KROCommand* selector = nullptr, int option1 = 0, int option2 = 0, int option3 = 0);
  // Takes the path's representation out of the viewer; answers 0, or -1
  // when that path was not attached to the viewpoint.
  int DetachFrom(KROPathElement* path, KRO3DViewpoint* viewpoint);
  // Every attachment of a viewpoint goes (its viewer closing).
  void DetachAll(KRO3DViewpoint* viewpoint);
  int GetAttachmentCount(const KRO3DViewpoint* viewpoint) const;

  // The path whose representation holds the pick's picked representation in
  // this viewpoint, copied into the pick as its object path; answers true
  // when found and one of the attachment's interfaces is answered.
  bool CompletePick(const KRO3DViewpoint* viewpoint, KROPickPath& pick) const;

 private:
  KROVisManager() = default;
  struct Attachment;
  std::vector<Attachment*> _attachments;
};

// The level-of-detail mode of the visualisation, process-wide (0 at first):
// 1 asks representations built meanwhile for their finest level.
KRO_APPFRAME_EXPORT int KROVisGetLODMode();
KRO_APPFRAME_EXPORT void KROVisSetLODMode(int mode);

#endif
