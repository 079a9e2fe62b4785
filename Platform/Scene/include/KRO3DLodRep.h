#ifndef KRO3DLodRep_h
#define KRO3DLodRep_h
#include <memory>
#include <vector>

#include "KRO3DBagRep.h"

// Levels of detail of one object: bags of the same object, each with the
// sag (the largest distance from the true shape) it is good for, finest
// first as added. The levels are the bag's children, so a file keeps them
// as a bag's children (their sags are not kept).
class KRO_SCENE_EXPORT KRO3DLodRep : public KRO3DBagRep {
 public:
  KRO3DLodRep() = default;
  const char* GetClassName() const override { return "KRO3DLodRep"; }
  std::unique_ptr<KRO3DRep> Clone() const override { return std::make_unique<KRO3DLodRep>(*this); }
  // Adds a level (null is ignored).
  void AddLod(std::unique_ptr<KRO3DBagRep> level, double sag);
  int GetLodCount() const { return static_cast<int>(_sags.size()); }
  double GetSag(int index) const { return index >= 0 && index < GetLodCount() ? _sags[static_cast<size_t>(index)] : 0.0; }
  // The level at a 0-based index (borrowed), or null.
  const KRO3DBagRep* GetLod(int index) const;

 private:
  std::vector<double> _sags;
};
#endif
