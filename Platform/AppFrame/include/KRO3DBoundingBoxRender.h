#ifndef KRO3DBoundingBoxRender_h
#define KRO3DBoundingBoxRender_h
#include "KRO4x4Matrix.h"
#include "KROAppFrameExport.h"
#include "KROMathBox.h"

class KRO3DRep;

// A drawing surface of a size in pixels.
class KRO_APPFRAME_EXPORT KROSupport {
 public:
  KROSupport(int width, int height) : _width(width), _height(height) {}
  int GetWidth() const { return _width; }
  int GetHeight() const { return _height; }

 private:
  int _width, _height;
};

// A render that draws nothing but measures: drawing a representation
// computes the axis-aligned box of everything shown in it (every mesh vertex,
// plane corner and primitive point, placed by the bags' placements and then
// by the render's own placement); hidden representations (their hide bit
// set) and what they hold are left out.
//
// The box read is the one of the last drawing, so drawings of several
// objects in turn give each object's own box. A drawing that shows nothing
// gives the empty box.
class KRO_APPFRAME_EXPORT KRO3DBoundingBoxRender {
 public:
  KRO3DBoundingBoxRender(const KROSupport& support, const KRO4x4Matrix& placement = KRO4x4Matrix());
  // The inside flag (1: the representation is drawn inside the render's
  // frame) is kept for the caller; every drawing is placed the same way.
  void Draw(const KRO3DRep& rep, int inside = 1);
  void GetBoundingBox(KROMathBox& box) const { box = _box; }
  int GetInsideFlag() const { return _inside; }
  const KROSupport& GetSupport() const { return _support; }

 private:
  KROSupport _support;
  KRO4x4Matrix _placement;
  KROMathBox _box;
  int _inside = 1;
};

#endif
