#ifndef KROMathGeometry_h
#define KROMathGeometry_h
#include "KROMathBaseExport.h"

// Base of the mathematical definitions that a geometry hands out (a line, a
// circle, a plane): callers recognise the kind by class name and delete the
// object when they are done with it.
class KRO_MATHBASE_EXPORT KROMathGeometry {
 public:
  virtual ~KROMathGeometry();
  // The class name ("KROMathLine", "KROMathCircle", "KROMathPlane").
  virtual const char* IsA() const = 0;
  // True for the own class name and "KROMathGeometry".
  int IsAKindOf(const char* className) const;
  // An independent copy on the heap.
  virtual KROMathGeometry* Clone() const = 0;

 protected:
  KROMathGeometry() = default;
  KROMathGeometry(const KROMathGeometry&) = default;
  KROMathGeometry& operator=(const KROMathGeometry&) = default;
};

#endif
