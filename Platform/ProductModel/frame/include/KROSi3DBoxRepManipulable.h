#ifndef KROSi3DBoxRepManipulable_h
#define KROSi3DBoxRepManipulable_h
#include <memory>

#include "KRO3DBagRep.h"
#include "KROCommand.h"
#include "KROProductFrameExport.h"

class KRONavigation3DViewer;

// A box shown in a 3D viewer that the user can drag: a corner and three
// edge vectors, the box array being the corner (3 numbers) then the three
// vectors (3 each). Its representation is a bag holding the unit cube's six
// faces as one mesh of twelve triangles, under the placement whose columns
// are the three vectors and whose origin is the corner (a flat box shows a
// flat mesh). The box is a command
// under its father, so that those deriving from it can notify the father.
// After each drag (UserDrag: the frame draws nothing, so the test or the
// frame's manipulation hands the box the user left) it calls
// BoxHasBeenManipulated, which does nothing here; SetBox does not.
class KRO_PRODUCTFRAME_EXPORT KROSi3DBoxRepManipulable : public KROCommand {
  KRO_DECLARE_CLASS(KROSi3DBoxRepManipulable)
 public:
  // The box shown in `viewer` (held by a reference while the box lives;
  // null shows it nowhere). A box array with a number that is not finite
  // leaves the unit box at the origin.
  KROSi3DBoxRepManipulable(KROCommand* father, const char* name, KRONavigation3DViewer* viewer,
                           const double box[12]);
  KROSi3DBoxRepManipulable(const KROSi3DBoxRepManipulable&) = delete;
  KROSi3DBoxRepManipulable& operator=(const KROSi3DBoxRepManipulable&) = delete;

  void GetBox(double box[12]) const;
  // Moves and resizes the box (its representation follows): true, or false
  // for a number that is not finite, the box unchanged.
  bool SetBox(const double box[12]);
  // The user leaves the box as given: SetBox, then BoxHasBeenManipulated
  // when the box changed.
  void UserDrag(const double box[12]);
  // The representation (borrowed; the box keeps it).
  const KRO3DBagRep* GetRep() const { return _rep.get(); }
  KRONavigation3DViewer* GetViewer() const { return _viewer; }

 protected:
  ~KROSi3DBoxRepManipulable() override;
  virtual void BoxHasBeenManipulated() {}

 private:
  void BuildRep();
  double _box[12];
  std::unique_ptr<KRO3DBagRep> _rep;
  KRONavigation3DViewer* _viewer;  // one reference held
};
#endif
