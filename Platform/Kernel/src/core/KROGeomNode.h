#ifndef KROGeomNode_h
#define KROGeomNode_h
// The hooks through which the transformation and clone managers move and
// copy factory objects: every kind of geometry, point and edge curve
// implements GeomNode; a copy is made inside a CopyContext that knows the
// target factory, the transformation and the images already made.
#include "KROCrvLimits.h"
#include "KROGeometry.h"
#include "KROMathTransformation.h"

namespace kro_kernel {

class FactoryImpl;

// What a copy is made into: the target factory, the transformation applied
// to copies (null for plain copies), and the images of dependencies.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual FactoryImpl* Target() const = 0;
  virtual const KROMathTransformation* Transformation() const = 0;
  // The image of an object a copy depends on (a pcurve's surface, a
  // profile, the curves of an edge curve, the support of a point): the image
  // already known, else the object itself when the context shares what is
  // already in the target, else a copy made now.
  virtual KROGeometry* ImageOf(KROGeometry* source) = 0;
  // The image of an object that a copy owns as a part of itself (the members
  // of a macro point, the representations of a point): the image already
  // known, else a copy made now, even where ImageOf would share.
  virtual KROGeometry* CopyOf(KROGeometry* source) = 0;
  // True when the image of `source` has the parameters of the source (the
  // source itself, or a copy made by the context); false for an image the
  // caller chose, whose parameters are its own.
  virtual bool KeepsParameters(const KROGeometry* source) const = 0;
};

// Implemented by every factory object whose shape a transformation moves or
// that can be copied (curves, pcurves, surfaces, laws, points, edge curves).
class GeomNode {
 public:
  virtual ~GeomNode() = default;
  // Moves the object by a similitude, keeping every parameter: the point of
  // parameters p becomes T(P(p)). Objects without a shape of their own
  // (points on a support, macro points) do nothing: they follow their
  // supports, which the manager moves too. Raises before changing anything
  // when the move is impossible.
  virtual void MoveInPlace(const KROMathTransformation& t) = 0;
  // False for objects that a similitude leaves as they are and whose links
  // are not followed (pcurves, laws).
  virtual bool MovesWithSimilitude() const { return true; }
  // A copy in ctx.Target(), transformed by ctx.Transformation() when set.
  virtual KROGeometry* CopyInto(CopyContext& ctx) const = 0;
  // Copy whose current and maximal limits are the given ones (curves and
  // pcurves); others raise KROGeoObInError "GeoObInNotCurve".
  virtual KROGeometry* CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const;
};

// The hook of an object of our kernel, or null.
GeomNode* GeomNodeOf(const KROGeometry* g);

// The ratio of a similitude (its absolute value), 1 for none: the factor by
// which it multiplies lengths.
double LengthRatioOf(const KROMathTransformation* t);

}  // namespace kro_kernel
#endif
