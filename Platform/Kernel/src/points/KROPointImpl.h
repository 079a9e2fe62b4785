#ifndef KROPointImpl_h
#define KROPointImpl_h
// Implementation classes of the kernel's points.
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROFactoryImpl.h"
#include "KROGeomNode.h"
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

// The image of a point's support in a copy: raises KROGeoObInError when it
// is not of the support's kind or not in the target factory.
KROCurve* CurveImage(CopyContext& ctx, KROCurve* curve);
KROSurface* SurfaceImage(CopyContext& ctx, KROSurface* surface);

// Representation list shared by every kind of point: the point uses the
// points attached to it. A copy of a point holds copies of its
// representations; a similitude moves the supports, and the point follows.
template <class I>
class PointBase : public ObjectImpl<I>, public GeomNode {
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
  void MoveInPlace(const KROMathTransformation&) override {}
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    CheckAlive(this, "point to copy");
    // The representations first: a failure then leaves no half-made copy.
    std::vector<KROPoint*> reps;
    reps.reserve(_reps.size());
    for (KROPoint* p : _reps) reps.push_back(static_cast<KROPoint*>(ctx.CopyOf(p)));
    PointBase* copy = MakeCopy(ctx);
    // The copy is new: none of its representations can hold it, and each is
    // alive in the target, so they are attached without the checks of
    // AttachPoint (a walk of each one's points).
    copy->_reps.reserve(reps.size());
    for (KROPoint* p : reps) copy->AttachNew(p);
    return copy;
  }

 protected:
  PointBase(FactoryImpl* f, int32_t typeCode) : ObjectImpl<I>(f, typeCode) {}
  // The copy of the point itself, on the images of its supports.
  virtual PointBase* MakeCopy(CopyContext& ctx) const = 0;
  // The support (curve, surface, edge curve) the point refers to.
  virtual void CollectSupport(std::vector<KROGeometry*>& out) const { (void)out; }
  virtual void DropSupport() {}
  const std::vector<KROPoint*>& Reps() const { return _reps; }

 private:
  // Attaches a point known not to hold this one (once).
  void AttachNew(KROPoint* point) {
    for (KROPoint* p : _reps)
      if (p == point) return;
    _reps.push_back(point);
    ObjectNode::Use(point);
  }

  std::vector<KROPoint*> _reps;
};

class CartesianPointImpl : public PointBase<KROCartesianPoint> {
  KRO_DECLARE_CLASS(CartesianPointImpl)
 public:
  CartesianPointImpl(FactoryImpl* f, const KROMathPoint& p);
  KROMathPoint GetMathPoint() const override { return _p; }
  void Transform(const KROMathTransformation& t) override;
  void MoveInPlace(const KROMathTransformation& t) override { Transform(t); }

 protected:
  PointBase* MakeCopy(CopyContext& ctx) const override;

 private:
  KROMathPoint _p;
};

// A point given by a parameter on a support that it uses (a curve or a
// surface).
template <class I, class S, class P>
class PointOnSupport : public PointBase<I> {
 public:
  KROMathPoint GetMathPoint() const override {
    CheckAlive(this, "point");
    return _support->EvalPoint(_param);
  }
  void GetParam(P& param) const override { param = _param; }

 protected:
  PointOnSupport(FactoryImpl* f, int32_t typeCode, S* support, const P& param)
      : PointBase<I>(f, typeCode), _support(support), _param(param) {
    ObjectNode::Use(_support);
  }
  void CollectSupport(std::vector<KROGeometry*>& out) const override {
    if (_support) out.push_back(_support);
  }
  void DropSupport() override {
    if (_support) ObjectNode::Unuse(_support);
    _support = nullptr;
  }

  S* _support;
  P _param;
};

class PointOnCurveImpl : public PointOnSupport<KROPointOnCurve, KROCurve, KROCrvParam> {
  KRO_DECLARE_CLASS(PointOnCurveImpl)
 public:
  PointOnCurveImpl(FactoryImpl* f, KROCurve* curve, const KROCrvParam& param)
      : PointOnSupport(f, KROTypePointOnCurve, curve, param) {}
  KROCurve* GetCurve() const override { return _support; }

 protected:
  PointBase* MakeCopy(CopyContext& ctx) const override;
};

class PointOnSurfaceImpl : public PointOnSupport<KROPointOnSurface, KROSurface, KROSurParam> {
  KRO_DECLARE_CLASS(PointOnSurfaceImpl)
 public:
  PointOnSurfaceImpl(FactoryImpl* f, KROSurface* surface, const KROSurParam& param)
      : PointOnSupport(f, KROTypePointOnSurface, surface, param) {}
  KROSurface* GetSurface() const override { return _support; }

 protected:
  PointBase* MakeCopy(CopyContext& ctx) const override;
};

// The (curve, parameter) pairs of a point on an edge curve, kept in place
// up to N pairs and on the heap beyond, so that making a point usually
// allocates nothing besides the point.
template <size_t N>
class CurveParamList {
 public:
  typedef std::pair<const KROCurve*, KROCrvParam> value_type;
  static_assert(std::is_trivially_destructible<value_type>::value, "the pairs in place are never destroyed");

  CurveParamList() = default;
  CurveParamList(const CurveParamList& other) { Append(other); }
  CurveParamList(CurveParamList&& other) noexcept { Take(other); }
  CurveParamList& operator=(const CurveParamList& other) {
    if (this != &other) {
      clear();
      Append(other);
    }
    return *this;
  }
  CurveParamList& operator=(CurveParamList&& other) noexcept {
    if (this != &other) {
      clear();
      Take(other);
    }
    return *this;
  }

  size_t size() const { return _n; }
  bool empty() const { return _n == 0; }
  value_type* begin() { return Data(); }
  value_type* end() { return Data() + _n; }
  const value_type* begin() const { return Data(); }
  const value_type* end() const { return Data() + _n; }
  // Room on the heap for more pairs than the place holds.
  void reserve(size_t n) {
    if (n > kInPlace) _heap.reserve(n);
  }
  void emplace_back(const KROCurve* curve, const KROCrvParam& param) { push_back(value_type(curve, param)); }
  void push_back(const value_type& v) {
    if (_heap.empty() && _n < kInPlace) {
      new (Here() + _n) value_type(v);
      ++_n;
      return;
    }
    if (_heap.empty()) _heap.assign(Here(), Here() + _n);  // leaving the place
    _heap.push_back(v);
    ++_n;
  }
  void clear() {
    _n = 0;
    _heap.clear();
  }

 private:
  static constexpr size_t kInPlace = N;
  value_type* Here() { return std::launder(reinterpret_cast<value_type*>(_here)); }
  const value_type* Here() const { return std::launder(reinterpret_cast<const value_type*>(_here)); }
  value_type* Data() { return _heap.empty() ? Here() : _heap.data(); }
  const value_type* Data() const { return _heap.empty() ? Here() : _heap.data(); }
  void Append(const CurveParamList& other) {
    for (const value_type& v : other) push_back(v);
  }
  void Take(CurveParamList& other) {
    if (other._heap.empty())
      for (size_t i = 0; i < other._n; ++i) new (Here() + i) value_type(other.Here()[i]);
    _heap.swap(other._heap);
    _n = other._n;
    other._n = 0;
    other._heap.clear();
  }

  // The pairs while there are at most kInPlace of them (constructed as they
  // come: nothing is made for an empty list).
  alignas(value_type) unsigned char _here[kInPlace * sizeof(value_type)];
  std::vector<value_type> _heap;  // every pair, once there are more
  size_t _n = 0;
};

class PointOnEdgeCurveImpl : public PointBase<KROPointOnEdgeCurve> {
  KRO_DECLARE_CLASS(PointOnEdgeCurveImpl)
 public:
  // A point is usually given on one curve of its edge curve and computed on
  // the others; an edge curve commonly holds three (a curve in space and a
  // pcurve on each of its two faces), all three computed on a copy.
  static constexpr size_t kGivenInPlace = 1;
  static constexpr size_t kComputedInPlace = 3;
  typedef CurveParamList<kGivenInPlace> GivenParams;
  typedef CurveParamList<kComputedInPlace> CurveParams;
  // `given` holds the parameters the caller gave on curves of the tree,
  // `computed` those computed on the other curves.
  PointOnEdgeCurveImpl(FactoryImpl* f, KROEdgeCurve* edgeCurve, const KROCrvParam& param, GivenParams given,
                       CurveParams computed);
  // The parameters on every curve of the edge curve's tree that `given`
  // does not hold (computed before the point is made, so that a failure
  // leaves nothing behind).
  static CurveParams ComputeParams(const KROEdgeCurve* edgeCurve, const KROCrvParam& param, const GivenParams& given);
  KROMathPoint GetMathPoint() const override;
  KROCurve* GetCurve() const override { return _ec; }
  void GetParam(KROCrvParam& param) const override { param = _s; }
  KROEdgeCurve* GetEdgeCurve() const override { return _ec; }
  int GetParamOnCurve(const KROCurve* curve, KROCrvParam& param) const override;
  void AddParamOnCurve(const KROCurve* curve, const KROCrvParam& param) override;
  // The parameters recorded on curves given at creation or added later.
  const GivenParams& Given() const { return _given; }

 protected:
  PointBase* MakeCopy(CopyContext& ctx) const override;
  void CollectSupport(std::vector<KROGeometry*>& out) const override;
  void DropSupport() override;

 private:
  // The parameters on the curves of `image`, this point's copy's edge curve
  // at `s`, taken from those this point computed where the copy keeps them;
  // false (out unspecified) when the image is not a like copy of curves
  // alone, for ComputeParams to answer.
  bool CarryComputed(CopyContext& ctx, const KROEdgeCurve* image, const KROCrvParam& s, const GivenParams& given,
                     CurveParams& out) const;

  KROEdgeCurve* _ec;
  KROCrvParam _s;
  GivenParams _given;             // recorded by the caller
  mutable CurveParams _computed;  // computed once per curve
};

class MacroPointImpl : public PointBase<KROMacroPoint> {
  KRO_DECLARE_CLASS(MacroPointImpl)
 public:
  explicit MacroPointImpl(FactoryImpl* f);
  // The first member's position; raises KROGeoObInError "GeoObInEmptyPoint"
  // when the macro point holds no point.
  KROMathPoint GetMathPoint() const override;

 protected:
  PointBase* MakeCopy(CopyContext& ctx) const override;
};

}  // namespace kro_kernel
#endif
