#ifndef KROFace_h
#define KROFace_h
#include <cstdint>

#include "KROCell.h"
#include "KROKernelExport.h"

class KRODomain;
class KROFace;
class KROMathDirection;
class KROPLXJournalList;
class KROSurface;
class KROSurLimits;
class KROSurParam;

KRO_DECLARE_LISTPTR(KROFace);

// A face: a surface with the face's orientation on it, bounded by loops of
// edges (the outer loop first in the usual build) and possibly by isolated
// vertices. The face normal is the orientation times the surface normal
// Su x Sv; the material of the face lies on the left of each loop seen along
// the face normal, so an outer loop runs counter-clockwise in (u, v) on a
// face of orientation +1.
class KRO_KERNEL_EXPORT KROFace : public KROCell {
  KRO_DECLARE_INTERFACE(KROFace)
 public:
  virtual void SetSurface(KROSurface* surface, int16_t orientation = 1) = 0;
  virtual KROSurface* GetSurface(int16_t* orientation = nullptr) const = 0;

  // Unit face normal (orientation times the surface normal) at a surface
  // parameter. Answers 0 where the normal is not defined.
  virtual int EvalNormal(const KROSurParam& param, KROMathDirection& normal) const = 0;
  // Box of the surface parameters covered by the boundary pcurves; the
  // surface's current limits when the face has no pcurve.
  virtual void Get2DBoundingBox(KROSurLimits& box) const = 0;

  // 0 for a valid face; otherwise the number of the first defect found:
  // 1 no surface, 2 no loop, 3 a loop not closed head to tail, 4 an edge
  // without pcurve on the face, 5 a pcurve whose ends miss the edge's
  // vertex points, 6 an outer loop of non-positive area or an inner loop of
  // non-negative area. Never raises for an invalid face.
  virtual int Check() const = 0;

  // Duplicates the face with its boundary into `body` and puts the image in
  // the place of this face in `shell` (when given). With a journal the
  // copied cells are reported as modified into their images. Answers the
  // image.
  virtual KROFace* SmartDuplicationReplace(KROBody* body, KRODomain* shell, KROPLXJournalList* journal) = 0;

 protected:
  KROFace() = default;
};

#endif
