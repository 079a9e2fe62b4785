#ifndef KROZimTopGeometry_h
#define KROZimTopGeometry_h
// Older topology seen as newer topology: the one error path of the older
// topology objects, a face's geometry orientation, and an older volume's
// shells and box as the newer volume shows them.
#include <cstdint>
#include <vector>

#include "KROLegacyTopoViewExport.h"
#include "KROMathBox.h"

// Raises the kernel's topology error (KROTopObIntError, number 10, key
// "TopObIntSubd", catalog "BrepKernel") whose one message parameter is the
// older topology's error number in decimal. Every failure of the older
// topology objects goes through it; a non-zero error word of an older
// routine is raised unchanged.
[[noreturn]] KRO_LEGACYTOPOVIEW_EXPORT void KROZimRaiseTopologyError(int32_t number);

// A face's geometry orientation: +1 when its outer loop turns
// counterclockwise in its surface's parameters (pptfax's first byte is 1),
// else -1. The face's model becomes the current one. Raises the older
// routine's error word.
KRO_LEGACYTOPOVIEW_EXPORT int16_t KROZimFaceGeometryOrientation(int32_t model, int32_t face);

// One shell of an older volume: its faces, each face's orientation in the
// shell (its geometry orientation times its sense in the volume), and its
// location (1 for the outer shell, -1 for the inner ones).
struct KROZimShellFaces {
  std::vector<int32_t> faces;
  std::vector<int16_t> orientations;
  int16_t location = 1;
};

// An older volume element (7/1), or the lump (254/0) of an older solid
// (its shells from the older topology structure), as the newer volume
// shows it: dimension 3,
// its shells as domains (the first the outer one), its box. The shells are
// read on first need and then kept; a failure while reading leaves none
// (the next request reads again). The box is asked of tpgbox once and kept
// until the view moves the element.
class KRO_LEGACYTOPOVIEW_EXPORT KROZimVolumeShells {
 public:
  KROZimVolumeShells(int32_t model, int32_t element) : _model(model), _element(element) {}

  int32_t GetMnum() const { return _model; }
  int32_t GetJele() const { return _element; }
  int16_t GetDimension() const { return 3; }
  // Shell count; the count less the outer shell.
  int32_t GetNbDomains();
  int32_t GetNbInternalDomains();
  // Shell index (from 1); raises 9508 outside 1..count.
  const KROZimShellFaces& GetDomain(int32_t index);
  // The element's box (xmin, xmax, ymin, ymax, zmin, zmax from tpgbox).
  KROMathBox GetBoundingBox();
  // Moves the element in place with everything it is made of (ytelfx: a
  // 3x3 matrix by rows, a rotation times a uniform scale, then the
  // translation) and drops the kept box; the shells, which hold element
  // numbers and orientations, stay. The older routine's error word is
  // raised, nothing changed.
  void ApplyTransformation(const double transformation[12]);

 private:
  void InitShells();
  void Keep(const std::vector<int32_t>& perShell, const std::vector<int32_t>& faces,
            const std::vector<int32_t>& senses);

  int32_t _model;
  int32_t _element;
  KROMathBox _box;
  int32_t _shellCount = -1;
  std::vector<KROZimShellFaces> _shells;
};

#endif
