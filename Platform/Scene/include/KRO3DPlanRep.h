#ifndef KRO3DPlanRep_h
#define KRO3DPlanRep_h
#include "KRO3DRep.h"

// A plane shown as a square: centred on its origin, spanned by its two
// directions (the first normalised, the second made orthogonal to it and
// normalised), each side `size` long.
class KRO_SCENE_EXPORT KRO3DPlanRep : public KRO3DRep {
 public:
  // Raises KROSceneInputError "SceneBadPlane" when a direction is null or
  // the two are parallel, a value is not finite or the size is negative.
  KRO3DPlanRep(const double origin[3], const double first[3], const double second[3], double size);
  const char* GetClassName() const override { return "KRO3DPlanRep"; }
  std::unique_ptr<KRO3DRep> Clone() const override { return std::make_unique<KRO3DPlanRep>(*this); }
  void GetOrigin(double origin[3]) const;
  void GetFirstDirection(double direction[3]) const;
  void GetSecondDirection(double direction[3]) const;
  // The unit normal, first direction ^ second direction.
  void GetNormal(double normal[3]) const;
  double GetSize() const { return _size; }
  // The four corners of the square.
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

 private:
  double _origin[3], _u[3], _v[3], _size;
};

#endif
