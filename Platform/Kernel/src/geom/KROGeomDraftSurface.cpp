// Draft surfaces: a copy of their basis's OCCT surface, in the basis's u
// and the height along the pull as v, with the basis kept as a link.
#include <cmath>

#include "KRODraftSurface.h"
#include "KROFactoryImpl.h"
#include "KROGeomImpl.h"
#include "KROGeomOCCT.h"
#include "KROKernelErrors.h"
#include "KROMetaClass.h"
#include "KROSurLimits.h"
#include "KROTypeCodes.h"

// Builds a surface that reuses its basis's geometry with a rescaled v, and remembers the pull,
// angle and signs it was given. The creation function checks its input, takes the basis's OCCT
// surface and parameter map, adapts map and limits, then hands a copy to the node. The node
// registers the basis as a dependency, and copying or moving it carries the pull direction along
// with the geometry.
KRO_IMPLEMENT_INTERFACE(KRODraftSurface, KROSurface, "GeomKernel")

namespace kro_kernel {

namespace {

class DraftSurfaceImpl : public SurfaceImpl<KRODraftSurface> {
  KRO_DECLARE_CLASS(DraftSurfaceImpl)
 public:
  DraftSurfaceImpl(FactoryImpl* f, SurfaceCore&& core, KROSurface* basis, const KROMathVector& pull, double angle,
                   int s1, int s2)
      : SurfaceImpl(f, KROTypeDraftSurface, std::move(core)), _pull(pull), _angle(angle), _s1(s1), _s2(s2) {
    // Marks the basis as used by this node; GetBase reads it back as dependency 0.
    HoldDeps({basis});
  }
  KROSurface* GetBase(int i) const override { return i == 0 ? static_cast<KROSurface*>(Deps()[0]) : nullptr; }
  KROMathVector GetPullDirection() const override { return _pull; }
  double GetDraftAngle() const override { return _angle; }
  void GetSigns(int& first, int& second) const override {
    first = _s1;
    second = _s2;
  }
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    KROSurface* basis = static_cast<KROSurface*>(ctx.ImageOf(GetBase(0)));
    KROMathVector pull = _pull;
    if (const KROMathTransformation* t = ctx.Transformation()) {
      // A vector ignores the translation but takes on the scale, so a similitude of ratio 2 would
      // leave a pull of length 2; normalising restores unit length. ToOCCTTrsf raises if the
      // transformation is not a similitude.
      const gp_Vec moved = kro_platform::ToOCCT(pull).Transformed(kro_platform::ToOCCTTrsf(*t));
      pull = kro_platform::FromOCCT(moved).Normalized();
    }
    return new (ctx.Target()) DraftSurfaceImpl(ctx.Target(), CopyCore(ctx), basis, pull, _angle, _s1, _s2);
  }
  void MoveInPlace(const KROMathTransformation& t) override {
    SurfaceImpl::MoveInPlace(t);
    const gp_Vec moved = kro_platform::ToOCCT(_pull).Transformed(kro_platform::ToOCCTTrsf(t));
    _pull = kro_platform::FromOCCT(moved).Normalized();
  }

 private:
  KROMathVector _pull;
  double _angle;
  int _s1, _s2;
};

KRO_IMPLEMENT_KERNEL_CLASS(DraftSurfaceImpl, KRODraftSurface)

}  // namespace

}  // namespace kro_kernel

KRODraftSurface* KROCreateDraftSurface(KROGeoFactory* factory, KROSurface* basis, double vScale, double v0, double v1,
                                       const KROMathVector& pull, double angle, int firstSign, int secondSign) {
  using namespace kro_kernel;
  if (!factory || !basis) KRORaiseGeoObIn("GeoObInNull", "the factory and the basis are needed");
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  // The order matters: the last test also fills occt and map, which everything below relies on.
  if (!f || basis->GetFactory() != factory || !ObjectNode::Of(basis) ||
      !kro_platform::KROGetOCCTSurface(basis, occt, map))
    KRORaiseGeoObIn("GeoObInForeign", "the basis is not a surface of this factory");
  // A zero scale would leave the v map without an inverse. Reversed v limits are refused, not
  // swapped, while v0 equal to v1 passes.
  if (!std::isfinite(vScale) || vScale == 0.0 || !std::isfinite(angle) || pull.IsNull() ||
      (firstSign != 1 && firstSign != -1) || (secondSign != 1 && secondSign != -1) || !std::isfinite(v0) ||
      !std::isfinite(v1) || v0 > v1)
    KRORaiseGeoObIn("GeoObInValue", "the draft surface's data are not valid");
  // Our v = vScale times the basis's v.
  map.mv.a *= vScale;
  // The offset scales too: with v = s + 2 and vScale 0.5, s = 8 must give 5, not 6.
  map.mv.b *= vScale;
  KROSurLimits cur, max;
  basis->GetLimits(cur);
  basis->GetMaxLimits(max);
  Limits1D u, v;
  u.max0 = max.GetUMin(), u.max1 = max.GetUMax(), u.cur0 = cur.GetUMin(), u.cur1 = cur.GetUMax();
  u.period = basis->IsUPeriodic() ? basis->GetUPeriod() : 0.0;
  double m0 = max.GetVMin() * vScale, m1 = max.GetVMax() * vScale;
  // A negative vScale reverses the ends: 0..10 scaled by -2 becomes -20..0. The requested range
  // then widens it, so -5..5 gives maximal limits -20..5.
  if (m0 > m1) std::swap(m0, m1);
  v.max0 = std::min(m0, v0), v.max1 = std::max(m1, v1), v.cur0 = v0, v.cur1 = v1;
  Handle(Geom_Surface) copy = Handle(Geom_Surface)::DownCast(occt->Copy());
  return new (f) DraftSurfaceImpl(f, SurfaceCore(copy, map, u, v), basis, pull.Normalized(), angle, firstSign,
                                  secondSign);
}
