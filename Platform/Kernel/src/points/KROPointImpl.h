#ifndef KROPointImpl_h
#define KROPointImpl_h
// Implementation classes of the kernel's points.
#include <utility>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROFactoryImpl.h"
#include "KROMacroPoint.h"
#include "KROObjectNode.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"

namespace kro_kernel {

// Checks a point given to be attached to `holder`: an object of our kernel
// (of any factory: construction points of the scratch factory may stand for
// a point of its parent), not removed, not the holder and not holding it.
void CheckAttachable(const KROPoint* holder, KROPoint* point);
// Raises KROGeoObInError "GeoObInRemoved" when the object was removed.
void CheckAlive(const ObjectNode* node, const char* what);

// Representation list shared by every kind of point: the point uses the
// points attached to it.
template <class I>
class PointBase : public ObjectImpl<I> {
 public:
  int GetNbRepresentations() const override { return static_cast<int>(_reps.size()); }
  KROPoint* GetRepresentation(int position) const override {
    return (position >= 1 && position <= static_cast<int>(_reps.size())) ? _reps[position - 1] : nullptr;
  }
  int AttachPoint(KROPoint* point) override {
    CheckAlive(this, "point");
    CheckAttachable(this, point);
    for (KROPoint* p : _reps)
      if (p == point) return 0;
    _reps.push_back(point);
    ObjectNode::Use(point);
    return 1;
  }
  int DetachPoint(KROPoint* point) override {
    for (size_t i = 0; i < _reps.size(); ++i)
      if (_reps[i] == point) {
        _reps.erase(_reps.begin() + static_cast<long>(i));
        ObjectNode::Unuse(point);
        return 1;
      }
    return 0;
  }
  void CollectLinks(std::vector<KROGeometry*>& out) const override {
    CollectSupport(out);
    for (KROPoint* p : _reps) out.push_back(p);
  }
  void DropLinks() override {
    DropSupport();
    std::vector<KROPoint*> reps;
    reps.swap(_reps);
    for (KROPoint* p : reps) ObjectNode::Unuse(p);
  }

 protected:
  PointBase(FactoryImpl* f, int32_t typeCode) : ObjectImpl<I>(f, typeCode) {}
  // The support (curve, surface, edge curve) the point refers to.
  virtual void CollectSupport(std::vector<KROGeometry*>& out) const { (void)out; }
  virtual void DropSupport() {}
  const std::vector<KROPoint*>& Reps() const { return _reps; }

 private:
  std::vector<KROPoint*> _reps;
};

class CartesianPointImpl : public PointBase<KROCartesianPoint> {
  KRO_DECLARE_CLASS(CartesianPointImpl)
 public:
  CartesianPointImpl(FactoryImpl* f, const KROMathPoint& p);
  KROMathPoint GetMathPoint() const override { return _p; }
  void Transform(const KROMathTransformation& t) override;

 private:
  KROMathPoint _p;
};

class PointOnCurveImpl : public PointBase<KROPointOnCurve> {
  KRO_DECLARE_CLASS(PointOnCurveImpl)
 public:
  PointOnCurveImpl(FactoryImpl* f, KROCurve* curve, const KROCrvParam& param);
  KROMathPoint GetMathPoint() const override;
  KROCurve* GetCurve() const override { return _curve; }
  void GetParam(KROCrvParam& param) const override { param = _param; }

 protected:
  void CollectSupport(std::vector<KROGeometry*>& out) const override;
  void DropSupport() override;

 private:
  KROCurve* _curve;
  KROCrvParam _param;
};

class PointOnSurfaceImpl : public PointBase<KROPointOnSurface> {
  KRO_DECLARE_CLASS(PointOnSurfaceImpl)
 public:
  PointOnSurfaceImpl(FactoryImpl* f, KROSurface* surface, const KROSurParam& param);
  KROMathPoint GetMathPoint() const override;
  KROSurface* GetSurface() const override { return _surface; }
  void GetParam(KROSurParam& param) const override { param = _param; }

 protected:
  void CollectSupport(std::vector<KROGeometry*>& out) const override;
  void DropSupport() override;

 private:
  KROSurface* _surface;
  KROSurParam _param;
};

class PointOnEdgeCurveImpl : public PointBase<KROPointOnEdgeCurve> {
  KRO_DECLARE_CLASS(PointOnEdgeCurveImpl)
 public:
  typedef std::vector<std::pair<const KROCurve*, KROCrvParam>> CurveParams;
  // `given` holds the parameters the caller gave on curves of the tree,
  // `computed` those computed on the other curves.
  PointOnEdgeCurveImpl(FactoryImpl* f, KROEdgeCurve* edgeCurve, const KROCrvParam& param, const CurveParams& given,
                       const CurveParams& computed);
  // The parameters on every curve of the edge curve's tree that `given`
  // does not hold (computed before the point is made, so that a failure
  // leaves nothing behind).
  static CurveParams ComputeParams(const KROEdgeCurve* edgeCurve, const KROCrvParam& param, const CurveParams& given);
  KROMathPoint GetMathPoint() const override;
  KROCurve* GetCurve() const override { return _ec; }
  void GetParam(KROCrvParam& param) const override { param = _s; }
  KROEdgeCurve* GetEdgeCurve() const override { return _ec; }
  int GetParamOnCurve(const KROCurve* curve, KROCrvParam& param) const override;
  void AddParamOnCurve(const KROCurve* curve, const KROCrvParam& param) override;
  // The parameters recorded on curves given at creation or added later.
  const CurveParams& Given() const { return _given; }

 protected:
  void CollectSupport(std::vector<KROGeometry*>& out) const override;
  void DropSupport() override;

 private:
  KROEdgeCurve* _ec;
  KROCrvParam _s;
  CurveParams _given;             // recorded by the caller
  mutable CurveParams _computed;  // computed once per curve
};

class MacroPointImpl : public PointBase<KROMacroPoint> {
  KRO_DECLARE_CLASS(MacroPointImpl)
 public:
  explicit MacroPointImpl(FactoryImpl* f);
  // The first member's position; raises KROGeoObInError "GeoObInEmptyPoint"
  // when the macro point holds no point.
  KROMathPoint GetMathPoint() const override;
};

}  // namespace kro_kernel
#endif
