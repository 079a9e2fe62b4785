#ifndef KRO3DRep_h
#define KRO3DRep_h
#include <memory>
#include <vector>

#include "KROBoundingSphere.h"
#include "KROGraphicAttributeSet.h"
#include "KROMathTransformation.h"
#include "KROSceneExport.h"

// A node of a scene: a bag of representations (KRO3DBagRep), a triangle mesh
// (KROSurfacicRep), a plane (KRO3DPlanRep) or a list of graphic primitives
// (KRO3DCustomRep). Representations own their children.
//
// Every node carries a graphic attribute set with its inheritance mode (0 by
// default), and a bounding sphere: empty until it is set, or computed from
// the node's geometry by ComputeBoundingElement.
class KRO_SCENE_EXPORT KRO3DRep {
 public:
  virtual ~KRO3DRep();
  // The class name ("KRO3DBagRep", "KROSurfacicRep", ...), for exact-name tests.
  virtual const char* GetClassName() const = 0;
  // A deep copy.
  virtual std::unique_ptr<KRO3DRep> Clone() const = 0;

  const KROGraphicAttributeSet& GetGraphicAttributeSet() const { return _attributes; }
  KROGraphicAttributeSet& GetGraphicAttributeSet() { return _attributes; }
  void SetGraphicAttributeSet(const KROGraphicAttributeSet& attributes) { _attributes = attributes; }
  // The first word of the set (its top byte the colour index).
  void SetGraphicAttribute(unsigned int word) { _attributes.SetFirstWord(word); }
  unsigned int GetGraphicAttribute() const { return _attributes.GetFirstWord(); }
  void SetInheritance(int mode) { _inheritance = mode; }
  int GetInheritance() const { return _inheritance; }

  // The sphere set or last computed (empty at first), in the frame of the
  // node's parent.
  const KROBoundingSphere& GetBoundingSphere() const { return _sphere; }
  void SetBoundingSphere(const KROBoundingSphere& sphere) { _sphere = sphere; }
  // Computes the smallest sphere holding the node's geometry (every point of
  // every mesh, plane corner and primitive below it, under the placements),
  // keeps it as the node's sphere and answers it. Empty when there is no
  // geometry. Spheres set on nodes below are not used.
  const KROBoundingSphere& ComputeBoundingElement();

  // Appends the points that span the node's geometry, placed by `placement`
  // (the frame of the node's parent to the frame wanted), three coordinates
  // each.
  virtual void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const = 0;

 protected:
  KRO3DRep() = default;
  KRO3DRep(const KRO3DRep&) = default;
  KRO3DRep& operator=(const KRO3DRep&) = default;
  // Appends one point placed.
  static void AppendPoint(const KROMathTransformation& placement, double x, double y, double z,
                          std::vector<double>& points);

 private:
  KROGraphicAttributeSet _attributes;
  int _inheritance = 0;
  KROBoundingSphere _sphere;
};
#endif
