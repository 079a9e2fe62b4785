#ifndef KRO3DBagRep_h
#define KRO3DBagRep_h
#include <functional>
#include <memory>
#include <vector>

#include "KRO3DRep.h"
#include "KROMathTransformation.h"

class KROSurfacicRep;

// A bag of representations under one placement. The placement is twelve
// numbers in the order of KROMathTransformation: the three columns of the
// rotation matrix, then the translation. It places the children in the frame
// of the bag's own parent.
class KRO_SCENE_EXPORT KRO3DBagRep : public KRO3DRep {
 public:
  KRO3DBagRep();
  KRO3DBagRep(const KRO3DBagRep& other);
  KRO3DBagRep& operator=(const KRO3DBagRep& other);
  ~KRO3DBagRep() override;

  const char* GetClassName() const override { return "KRO3DBagRep"; }
  std::unique_ptr<KRO3DRep> Clone() const override;

  // Adds a child, which the bag owns from then on (null is ignored).
  void AddChild(std::unique_ptr<KRO3DRep> child);
  int GetChildCount() const { return static_cast<int>(_children.size()); }
  // The child at a 0-based index, or null.
  KRO3DRep* GetChild(int index) const;
  // Takes a child out of the bag and hands it back (null when it is not a
  // child of this bag).
  std::unique_ptr<KRO3DRep> RemoveChild(const KRO3DRep* child);

  void SetMatrix(const double coefficients[12]);
  void GetMatrix(double coefficients[12]) const;
  // The inverse placement; raises KROMathInError when it is singular.
  void GetInvertedMatrix(double coefficients[12]) const;
  const KROMathTransformation& GetTransformation() const { return _placement; }

  // The children's points under `placement` times the bag's own placement.
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

  // Calls `visit` for every mesh under the bag, depth first in child order,
  // with the placement that takes the mesh's coordinates to the frame of
  // the bag's parent (`outer` applied last).
  void ForEachMesh(const std::function<void(const KROSurfacicRep&, const KROMathTransformation&)>& visit,
                   const KROMathTransformation& outer = KROMathTransformation()) const;

 private:
  std::vector<std::unique_ptr<KRO3DRep>> _children;
  KROMathTransformation _placement;
};
#endif
