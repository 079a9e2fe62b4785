#ifndef KROSi3DBoxRepManipulable_h
#define KROSi3DBoxRepManipulable_h
#include <memory>

#include "KRO3DBagRep.h"
#include "KROBaseUnknown.h"
#include "KROProductModelExport.h"

// A box that the user drags in a 3D viewer, held as a corner and three edge
// vectors (any directions: a turned box is a parallelepiped). Its
// representation is a bag whose first child is the box's closed mesh
// (twelve triangles facing outwards); children added after it (annotations)
// stay when the box changes. Whoever shows the box adds GetRep to a viewer
// and feeds the user's drags to UserTranslate and UserMoveFace; after each
// drag the box calls BoxHasBeenManipulated, which derived boxes override.
class KRO_PRODUCTMODEL_EXPORT KROSi3DBoxRepManipulable : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROSi3DBoxRepManipulable)
 public:
  // A box with a non-finite value starts as the point box at the origin.
  KROSi3DBoxRepManipulable(const double corner[3], const double first[3], const double second[3],
                           const double third[3]);
  KROSi3DBoxRepManipulable(const KROSi3DBoxRepManipulable& other);
  KROSi3DBoxRepManipulable& operator=(const KROSi3DBoxRepManipulable& other);

  void GetBox(double corner[3], double first[3], double second[3], double third[3]) const;
  // Sets the box from code (no call to BoxHasBeenManipulated). E_INVALIDARG,
  // the box unchanged, when a value is not finite.
  HRESULT SetBox(const double corner[3], const double first[3], const double second[3], const double third[3]);
  // The representation (kept by the box).
  KRO3DBagRep* GetRep() { return &_rep; }
  const KRO3DBagRep* GetRep() const { return &_rep; }

  // The user drags the whole box by a motion.
  HRESULT UserTranslate(const double motion[3]);
  // The user drags a face outwards by a distance (inwards when negative).
  // Faces 0 and 1 are the corner's and the far face across the first edge,
  // 2 and 3 across the second, 4 and 5 across the third. E_INVALIDARG, the
  // box unchanged, for another face, a non-finite distance, an edge of
  // length 0 (no direction to move along) or a face pushed past the
  // opposite one.
  HRESULT UserMoveFace(int face, double distance);

 protected:
  ~KROSi3DBoxRepManipulable() override;
  // Called after each drag, the box and its representation already changed.
  virtual void BoxHasBeenManipulated() {}

 private:
  void Rebuild();
  double _corner[3], _edges[3][3];
  KRO3DBagRep _rep;
};

#endif
