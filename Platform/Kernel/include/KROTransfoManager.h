#ifndef KROTransfoManager_h
#define KROTransfoManager_h
#include "KROCrvLimits.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROMathTransformation.h"

class KROGeoFactory;

// Applies a transformation to geometry.
// - In place: type 2, a similitude, and the target factory null or the
//   objects' own factory. Every object added with a null image is moved (its
//   parameters never change: a point of parameters p moves to T(S(p)));
//   pcurves, topology and laws map to themselves. Objects added with an
//   image just record that image.
// - Otherwise (another target factory, another type, the identity, or a
//   transformation that is not a similitude where a copy is possible) each
//   added object is copied into the target factory and the copy
//   transformed; objects it depends on (a pcurve's surface, a profile) are
//   copied too, once. Images are read with GetImage after Run.
class KRO_KERNEL_EXPORT KROTransfoManager {
 public:
  // A null factory means "the objects' own factory".
  KROTransfoManager(const KROMathTransformation& transformation, KROGeoFactory* factory, int type = 2);
  ~KROTransfoManager();
  KROTransfoManager(const KROTransfoManager&) = delete;
  KROTransfoManager& operator=(const KROTransfoManager&) = delete;

  // Registers an object (and the image already known for it, if any).
  // Raises KROGeoObInError for a null or removed object.
  void Add(KROGeometry* object, KROGeometry* image = nullptr);
  // Moves or copies every registered object. Raises KROGeoObInError
  // "GeoObInTransformation" for a transformation that cannot be applied
  // in place (not a similitude); nothing is changed then.
  void Run();
  // The image of an object after Run (the object itself when moved in
  // place), or null when unknown.
  KROGeometry* GetImage(const KROGeometry* object) const;
  // 1 when Run moves objects in place.
  int IsInPlace() const;
  const KROMathTransformation& GetTransformation() const;

 private:
  struct Data;
  Data* _d;
};

// Copies geometry within a factory or into another one, keeping images.
class KRO_KERNEL_EXPORT KROCloneManager {
 public:
  // The factory receiving the copies.
  explicit KROCloneManager(KROGeoFactory* factory);
  ~KROCloneManager();
  KROCloneManager(const KROCloneManager&) = delete;
  KROCloneManager& operator=(const KROCloneManager&) = delete;

  // Registers an object to copy; an image given by the caller is used
  // instead of a copy (also for the objects that copies depend on).
  void Add(KROGeometry* object, KROGeometry* image = nullptr);
  // Copies every registered object not copied yet.
  void Run();
  // Copy of one object at once (copied once: a second call answers the same
  // copy).
  KROGeometry* Clone(KROGeometry* object);
  // A copy of a curve or pcurve whose current and maximal limits are the
  // given ones (inside the source's maximal limits).
  KROGeometry* CloneLimited(KROGeometry* curve, const KROCrvLimits& limits);
  // The image of an object, or null.
  KROGeometry* ReadImage(const KROGeometry* object) const;
  KROGeoFactory* GetFactory() const;

 private:
  struct Data;
  Data* _d;
};
#endif
