// Clouds of points: sets of positions and a step value, owned by value.
#include "KROCloudOfPoints.h"

#include <cmath>
#include <vector>

#include "KROFactoryImpl.h"
#include "KROGeomNode.h"
#include "KROKernelErrors.h"
#include "KROObjectNode.h"
#include "KROTypeCodes.h"

KRO_IMPLEMENT_INTERFACE(KROCloudOfPoints, KROGeometry, "GeomKernel")

namespace kro_kernel {

namespace {

class CloudOfPointsImpl : public ObjectImpl<KROCloudOfPoints>, public GeomNode {
  KRO_DECLARE_CLASS(CloudOfPointsImpl)
 public:
  CloudOfPointsImpl(FactoryImpl* f, std::vector<KROMathSetOfPoints> sets, double step)
      : ObjectImpl<KROCloudOfPoints>(f, KROTypeCloudOfPoints), _sets(std::move(sets)), _step(step) {}
  int GetNbSets() const override { return static_cast<int>(_sets.size()); }
  // Positions count from 1, so position 1 reads _sets[0], and 0 is refused like any position past
  // the end. The reference points into the cloud itself, and a later Transform changes what it
  // shows.
  const KROMathSetOfPoints& GetSet(int position) const override {
    if (position < 1 || position > GetNbSets()) KRORaiseGeoObIn("GeoObInIndex", "no such set of points");
    return _sets[static_cast<size_t>(position) - 1];
  }
  int GetNbPoints() const override {
    int n = 0;
    for (const KROMathSetOfPoints& s : _sets) n += s.GetNumberOfPoints();
    return n;
  }
  double GetStep() const override { return _step; }
  void Transform(const KROMathTransformation& t) override {
    if (Removed()) KRORaiseGeoObIn("GeoObInRemoved", "the cloud was removed");
    for (KROMathSetOfPoints& s : _sets) s = Moved(s, t);
  }
  void MoveInPlace(const KROMathTransformation& t) override { Transform(t); }
  // Works on a copy of the sets, so the source cloud stays as it is even when a transformation
  // applies. The new cloud is made in the target factory of the context, which need not be the
  // source's own.
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    if (Removed()) KRORaiseGeoObIn("GeoObInRemoved", "the cloud to copy was removed");
    std::vector<KROMathSetOfPoints> sets = _sets;
    if (const KROMathTransformation* t = ctx.Transformation())
      for (KROMathSetOfPoints& s : sets) s = Moved(s, *t);
    return new (ctx.Target()) CloudOfPointsImpl(ctx.Target(), std::move(sets), _step);
  }

 private:
  // Fills a fresh set in the same order, so point i of the result is the image of point i. A
  // translation by (1, 0, 0) takes (2, 3, 4) to (3, 3, 4).
  static KROMathSetOfPoints Moved(const KROMathSetOfPoints& s, const KROMathTransformation& t) {
    KROMathSetOfPoints moved;
    for (int i = 1; i <= s.GetNumberOfPoints(); ++i) moved.AddPoint(t * s.GetPoint(i));
    return moved;
  }
  std::vector<KROMathSetOfPoints> _sets;
  double _step;
};

KRO_IMPLEMENT_KERNEL_CLASS(CloudOfPointsImpl, KROCloudOfPoints)

}  // namespace

// Checks all the input before creating anything, so a refusal leaves no cloud behind. A cloud made
// here therefore has at least one set and no empty one. A step of zero or below is accepted, while
// NaN and infinity are refused.
KROCloudOfPoints* FactoryImpl::CreateCloudOfPoints(const std::vector<KROMathSetOfPoints>& sets, double step) {
  if (sets.empty()) KRORaiseGeoObIn("GeoObInCount", "a cloud needs a set of points");
  if (!std::isfinite(step)) KRORaiseGeoObIn("GeoObInValue", "the step is not a finite number");
  for (const KROMathSetOfPoints& s : sets) {
    if (s.GetNumberOfPoints() < 1) KRORaiseGeoObIn("GeoObInCount", "a set of the cloud is empty");
    for (int i = 1; i <= s.GetNumberOfPoints(); ++i) {
      const KROMathPoint& p = s.GetPoint(i);
      if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
        KRORaiseGeoObIn("GeoObInPoint", "the coordinates are not finite numbers");
    }
  }
  return new (this) CloudOfPointsImpl(this, sets, step);
}

}  // namespace kro_kernel
