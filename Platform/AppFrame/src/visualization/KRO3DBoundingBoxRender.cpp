// The bounding-box render: a walk of the representation tree that skips
// hidden nodes and boxes the placed points of the rest.
#include "KRO3DBoundingBoxRender.h"

#include <vector>

#include "KRO3DBagRep.h"

namespace {

void Collect(const KRO3DRep& rep, const KROMathTransformation& placement, std::vector<double>& points) {
  if (rep.GetGraphicAttributeSet().IsHidden()) return;
  if (auto* bag = dynamic_cast<const KRO3DBagRep*>(&rep)) {
    const KROMathTransformation here = placement * bag->GetTransformation();
    for (int i = 0; i < bag->GetChildCount(); ++i) Collect(*bag->GetChild(i), here, points);
  } else {
    rep.AppendPoints(placement, points);
  }
}

}  // namespace

KRO3DBoundingBoxRender::KRO3DBoundingBoxRender(const KROSupport& support, const KRO4x4Matrix& placement)
    : _support(support), _placement(placement) {}

void KRO3DBoundingBoxRender::Draw(const KRO3DRep& rep, int inside) {
  _inside = inside;
  std::vector<double> points;
  Collect(rep, _placement.GetTransformation(), points);
  _box.SetToEmpty();
  for (size_t i = 0; i + 2 < points.size(); i += 3) _box.AddInside(KROMathPoint(points[i], points[i + 1], points[i + 2]));
}
