#ifndef KROhkTestPoints_h
#define KROhkTestPoints_h
// Helpers of the thickness tests: the faces of a body, and a thick point
// whose run moves nothing (its son is a copy standing at the targets, done
// offsets set to the targets, Final).
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROPrimitiveFixtures.h"
#include "KROhkPoint.h"

namespace kro_fixtures {

inline std::vector<KROFace*> FacesOf(KROBody* body) {
  std::vector<KROFace*> faces;
  for (KROCell* c : CellsOf(body, 2)) faces.push_back(static_cast<KROFace*>(c));
  return faces;
}

class StillPoint : public KROhkPoint {
 public:
  StillPoint(KROhkContext* context, int32_t n, KROhkPoint* father = nullptr, KROhkVertexRep* vertexRep = nullptr,
             int16_t clone = 0)
      : KROhkPoint(context, father, vertexRep, n), _clone(clone) {}
  StillPoint(const StillPoint& other) : KROhkPoint(other), _clone(other._clone) {}
  void Run(int16_t) override {
    StillPoint* son = new StillPoint(*this);
    for (int i = 0; i < GetNbSurfaces(); ++i)
      son->SetSurface(i, GetSurface(i), GetSurParam(i), GetTargetOffset(i));
    son->SetStatus(Final);
    SetResult(son);
  }
  int16_t IsClone() const override { return _clone; }

 private:
  int16_t _clone;
};

}  // namespace kro_fixtures

#endif
