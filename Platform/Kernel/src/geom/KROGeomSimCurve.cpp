// The sim curve: a 3D curve read through its pcurve, S(p(t)) with the
// pcurve's own 3D evaluation (exact, derivatives by the chain rule there).
// It holds its pcurve as a link (the pcurve, and through it the surface,
// stays while the sim curve does), is not moved by a similitude (its pcurve
// follows its surface) and is copied with the image of its pcurve.
#include <algorithm>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROFactoryImpl.h"
#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROMetaClass.h"
#include "KROPCurve.h"
#include "KROSimCurve.h"
#include "KROTypeCodes.h"

// Gives a pcurve the interface of a 3D curve, with both sharing the same parameter t. The factory
// function checks its inputs, takes a snapshot of the pcurve's ranges and period, and passes them
// to the implementation. From then on the limits are the sim curve's own state, while evaluation,
// closure, boxes and point searches go to the pcurve. The use of the pcurve taken at construction
// is given back in DropLinks.
KRO_IMPLEMENT_INTERFACE(KROSimCurve, KROCurve, "GeomKernel")

namespace kro_kernel {

namespace {

class SimCurveImpl : public ObjectImpl<KROSimCurve>, public GeomNode {
  KRO_DECLARE_CLASS(SimCurveImpl)
 public:
  SimCurveImpl(FactoryImpl* f, KROPCurve* pcurve, const Limits1D& limits)
      : ObjectImpl(f, KROTypeSimCurve), _pcurve(pcurve), _lim(limits) {
    // Each construction, copies included, takes one use of its pcurve, which DropLinks must match
    // with one Unuse.
    ObjectNode::Use(pcurve);
  }
  KROPCurve* GetPCurve() const override { return _pcurve; }
  void GetLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.cur0, this), KROCrvParam(_lim.cur1, this));
  }
  void SetLimits(const KROCrvLimits& l) override {
    _lim.SetCurrent(l.GetLowValue(), l.GetHighValue(), ResolutionOf(this), "sim curve");
  }
  void GetMaxLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.max0, this), KROCrvParam(_lim.max1, this));
  }
  void Evaluate(double t, KROMathPoint* p, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    _pcurve->Evaluate(t, p, d1, d2, d3);
  }
  int IsClosed() const override { return _pcurve->IsClosed(); }
  // A stored period of 0 stands for a curve that is not periodic.
  int IsPeriodic() const override { return _lim.period > 0.0 ? 1 : 0; }
  double GetPeriod() const override { return _lim.period; }
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const override {
    KROCrvLimits own;
    GetLimits(own);
    // Without limits from the caller, the box covers this curve's current range, which can differ
    // from the pcurve's.
    _pcurve->GetBoundingBox(box, limits ? limits : &own);
  }
  int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                      double* distance = nullptr) const override {
    KROCrvLimits own;
    GetLimits(own);
    KROCrvParam on;
    const int found = _pcurve->GetParamOfPoint(p, on, limits ? limits : &own, distance);
    // The search answers with a parameter on the pcurve; the same number is valid here, so it is
    // only rebuilt on this curve.
    param = KROCrvParam(on.GetParam(), this);
    return found;
  }
  // Its pcurve keeps its parameters when the surface moves.
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    KROPCurve* image = static_cast<KROPCurve*>(ctx.ImageOf(_pcurve));
    return new (ctx.Target()) SimCurveImpl(ctx.Target(), image, _lim);
  }
  KROGeometry* CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const override {
    double lo = limits.GetLowValue(), hi = limits.GetHighValue();
    // Limits given in reverse are accepted: 5 to 2 becomes 2 to 5.
    if (lo > hi) std::swap(lo, hi);
    // Works on a copy, so the source curve keeps its own range. The new range is set while the
    // source's maximum range still stands, and only then restricted.
    Limits1D check = _lim;
    check.SetCurrent(lo, hi, ResolutionOf(this), "copied sim curve");
    check.Restrict(lo, hi);
    KROPCurve* image = static_cast<KROPCurve*>(ctx.ImageOf(_pcurve));
    return new (ctx.Target()) SimCurveImpl(ctx.Target(), image, check);
  }
  void CollectLinks(std::vector<KROGeometry*>& out) const override { out.push_back(_pcurve); }
  void DropLinks() override {
    // The flag lets a repeated call release nothing more, keeping one Unuse for the constructor's
    // one Use.
    if (_pcurve && !_dropped) ObjectNode::Unuse(_pcurve);
    _dropped = true;
  }

 private:
  KROPCurve* _pcurve;
  Limits1D _lim;
  bool _dropped = false;
};

KRO_IMPLEMENT_KERNEL_CLASS(SimCurveImpl, KROSimCurve)

}  // namespace

}  // namespace kro_kernel

KROSimCurve* KROCreateSimCurve(KROGeoFactory* factory, KROPCurve* pcurve) {
  using namespace kro_kernel;
  if (!factory || !pcurve) KRORaiseGeoObIn("GeoObInNull", "the factory and the pcurve are needed");
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f || pcurve->GetFactory() != factory || !ObjectNode::Of(pcurve))
    KRORaiseGeoObIn("GeoObInForeign", "the pcurve is not one of this factory");
  KROCrvLimits cur, max;
  pcurve->GetLimits(cur);
  pcurve->GetMaxLimits(max);
  Limits1D limits;
  // A pcurve with maximum range 0 to 10 and current range 2 to 5 gives max0 = 0, max1 = 10, cur0 =
  // 2 and cur1 = 5.
  limits.max0 = max.GetLowValue();
  limits.max1 = max.GetHighValue();
  limits.cur0 = cur.GetLowValue();
  limits.cur1 = cur.GetHighValue();
  limits.period = pcurve->IsPeriodic() ? pcurve->GetPeriod() : 0.0;
  return new (f) SimCurveImpl(f, pcurve, limits);
}
