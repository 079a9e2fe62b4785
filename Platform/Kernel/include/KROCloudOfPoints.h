#ifndef KROCloudOfPoints_h
#define KROCloudOfPoints_h
#include <vector>

#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROMathSetOfPoints.h"
#include "KROMathTransformation.h"

// A cloud of points: sets of 3D points (scanned lines, for instance) with
// the step value they were taken at. It references nothing; it moves and
// copies with its points.
class KRO_KERNEL_EXPORT KROCloudOfPoints : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROCloudOfPoints)
 public:
  virtual int GetNbSets() const = 0;
  // Set at position (from 1); a position outside raises KROGeoObInError.
  virtual const KROMathSetOfPoints& GetSet(int position) const = 0;
  // Total number of points over the sets.
  virtual int GetNbPoints() const = 0;
  virtual double GetStep() const = 0;
  // Moves the points in place.
  virtual void Transform(const KROMathTransformation& transformation) = 0;

 protected:
  KROCloudOfPoints() = default;
};

#endif
