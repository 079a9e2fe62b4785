#ifndef KROTransfoManager_h
#define KROTransfoManager_h
#include "KROCrvLimits.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROMathTransformation.h"

class KROGeoFactory;
class KROPCurve;
class KROSurface;

// Applies a transformation to geometry.
// - In place: type 2, a similitude, and the target factory null or the
//   objects' own factory. Every object added with a null image is moved (its
//   parameters never change: a point of parameters p moves to T(S(p))), and
//   so is every object it references, except through pcurves: pcurves,
//   topology and laws map to themselves. Points on curves, surfaces and edge
//   curves, macro points and edge curves have no shape of their own: they
//   follow their supports, which move with them. Objects added with an image
//   just record that image.
// - Otherwise (another target factory, another type, the identity, or a
//   transformation that is not a similitude where a copy is possible) each
//   added object is copied into the target factory and the copy
//   transformed; objects it depends on (a pcurve's surface, a profile, the
//   curves of an edge curve, the support of a point) are copied too, once,
//   except that with no transformation those already in the target factory
//   are shared. A point's representations and a macro point's members are
//   always copied. A copied point keeps its parameters on the images of its
//   supports; an edge curve's copy holds the images of its curves with the
//   same orientations and parameter maps. Where the caller gave an image for
//   a dependency, that image is used and the parameters on it are computed.
//   Images are read with GetImage after Run.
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

// Copies geometry, points and edge curves within a factory or into another
// one, keeping images. What a copy depends on (a pcurve's surface, the
// curves of an edge curve, the support of a point) is shared when it is
// already in the factory receiving the copies, and copied otherwise; with
// deep copies it is always copied. A point's representations and a macro
// point's members are always copied.
class KRO_KERNEL_EXPORT KROCloneManager {
 public:
  // The factory receiving the copies.
  explicit KROCloneManager(KROGeoFactory* factory);
  ~KROCloneManager();
  KROCloneManager(const KROCloneManager&) = delete;
  KROCloneManager& operator=(const KROCloneManager&) = delete;

  // Registers an object to copy; an image given by the caller is used
  // instead of a copy (also for the objects that copies depend on). Giving
  // an image for a curve of an edge curve and then copying the edge curve
  // makes a copy with that curve replaced: the image's parameter map is
  // computed against the edge curve (KROGeoObInError when the image does not
  // run along it).
  void Add(KROGeometry* object, KROGeometry* image = nullptr);
  // Deep copies (1): every dependency is copied too, none shared. Off (0)
  // by default.
  void SetDeepCopy(int deep = 1);
  int IsDeepCopy() const;
  // Copies made from now on are moved by the transformation (a copy of it
  // is kept; null or the identity: unmoved copies). Parameters are kept, as
  // in a move in place. Raises KROGeoObInError "GeoObInTransformation", the
  // manager unchanged, for a transformation that is not a similitude or
  // holds a value that is not finite.
  void SetTransformation(const KROMathTransformation* transformation);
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

// One copy at once, without a manager's maps. Each gives the same objects
// as the manager it stands for would, raises the same errors, and on an
// error removes whatever it made; the copies carry no extra reference.

// A copy of one object moved by a transformation, in `factory` (null: the
// object's own factory): what KROTransfoManager(transformation, factory, 1)
// gives for the object added alone. Objects it depends on are copied and
// moved with it (shared when the transformation is the identity and they
// are already in that factory). Raises KROGeoObInError "GeoObInNull",
// "GeoObInForeign" or "GeoObInRemoved" for the object, "GeoObInForeign" for
// a factory not of the kernel, "GeoObInTransformation" for a
// transformation that is not a similitude (nothing made then).
KRO_KERNEL_EXPORT KROGeometry* KROTransformedCopy(KROGeometry* object, const KROMathTransformation& transformation,
                                                  KROGeoFactory* factory = nullptr);

// A copy of a pcurve on another surface, in that surface's factory, with
// the same parameters (the same curve of the parameter plane and limits):
// what a KROCloneManager of that factory gives for the pcurve once the
// pcurve's surface was added with `surface` as its image. Raises
// KROGeoObInError "GeoObInNull", "GeoObInForeign" or "GeoObInRemoved" for
// either argument.
KRO_KERNEL_EXPORT KROPCurve* KROCopyPCurveOn(KROPCurve* pcurve, KROSurface* surface);
#endif
