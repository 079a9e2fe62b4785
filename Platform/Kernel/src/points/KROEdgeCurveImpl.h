#ifndef KROEdgeCurveImpl_h
#define KROEdgeCurveImpl_h
// The kernel's edge curves.
#include <vector>

#include "KROEdgeCurve.h"
#include "KROFactoryImpl.h"
#include "KROGeomNode.h"
#include "KROObjectNode.h"
#include "KROParamMap.h"
#include "KROSmallBlocks.h"

namespace kro_kernel {

// 3D evaluation of a curve in its own parameter, over its maximal limits
// (widened by a period on each side for periodic curves).
class CurveEvalOf : public points::CurveEval {
 public:
  explicit CurveEvalOf(const KROCurve* curve);
  KROMathPoint Point(double t) const override;
  void D1(double t, KROMathPoint& p, KROMathVector& d) const override;
  // The range is read from the curve when first asked for (merging
  // straight curves whose ends are known never asks).
  double Low() const override {
    if (!_ranged) FindRange();
    return _lo;
  }
  double High() const override {
    if (!_ranged) FindRange();
    return _hi;
  }
  bool IsStraight() const override { return _straight; }
  // Circles, and circles of a plane's parameters; found on first use.
  bool AsTrig(Trig& form) const override;
  const KROCurve* Underlying(double& a, double& b) const override {
    a = 1.0;
    b = 0.0;
    return _c;
  }

 private:
  void FindRange() const;
  const KROCurve* _c;
  mutable double _lo = 0.0, _hi = 0.0;
  mutable bool _ranged = false;
  bool _straight;
  mutable int _trig = 0;  // 0 not looked at, 1 a trig form, 2 none
  mutable Trig _form;
};

// A curve evaluated at t = a s + b, in s.
class AffineEval : public points::CurveEval {
 public:
  AffineEval(const KROCurve* curve, double a, double b);
  KROMathPoint Point(double s) const override;
  void D1(double s, KROMathPoint& p, KROMathVector& d) const override;
  double Low() const override { return _lo; }
  double High() const override { return _hi; }
  bool IsStraight() const override { return _c.IsStraight(); }
  bool AsTrig(Trig& form) const override;
  const KROCurve* Underlying(double& a, double& b) const override {
    a = _a;
    b = _b;
    double a0 = 1.0, b0 = 0.0;
    return _c.Underlying(a0, b0);
  }

 private:
  CurveEvalOf _c;
  double _a, _b, _lo, _hi;
};

// One curve held by an edge curve.
struct EdgeMember {
  KROCurve* curve = nullptr;
  int16_t orient = 1;
  int mapKind = KROEdgeCurve::MapAffine;
  points::ParamMap map;  // edge-curve parameter -> the curve's parameter
  // Range of the edge-curve parameter the curve stands for: a piece of a
  // composite edge curve, unbounded otherwise.
  double lo = -1.0e300, hi = 1.0e300;
  double gap = 0.0;  // largest distance to the reference
  // Whether gap is proven to bound the distance at every parameter (false:
  // an estimate from samples, for curves without derivative bounds).
  bool gapProven = true;
};

// An edge curve's members. Edge curves are made and dropped by the dozen in
// one operation, mostly with one to three members: their arrays come from
// the blocks each thread keeps.
using EdgeMembers = std::vector<EdgeMember, SmallBlockAllocator<EdgeMember>>;

// Points a caller has already evaluated, so that merging does not evaluate
// them again: the reference at s0 and s1, the curve at the low and high
// values of its limits.
struct MemberEnds {
  bool reference = false, curve = false;
  KROMathPoint r0, r1;
  KROMathPoint low, high;
  // With both ends known, the distances between them when `distances`:
  // low to r0 and to r1, high to r0 and to r1.
  bool distances = false;
  double lowR0 = 0.0, lowR1 = 0.0, highR0 = 0.0, highR1 = 0.0;
};

// The map and gap of a curve merged with a reference known as an evaluator
// over the edge-curve parameter range [s0, s1]. Raises KROGeoObInError when
// the curve does not run along the reference in the given orientation.
EdgeMember BuildMergedMember(const points::CurveEval& reference, double s0, double s1, KROCurve* curve,
                             int16_t orientation, double endTolerance, double resolution,
                             const MemberEnds* known = nullptr);

class EdgeCurveImpl : public ObjectImpl<KROEdgeCurve>, public GeomNode {
  KRO_DECLARE_CLASS(EdgeCurveImpl)
 public:
  // The members are used by the new edge curve. [s0, s1] is its range (its
  // first current limits); tolerance is the effective tolerance given (0
  // when none).
  EdgeCurveImpl(FactoryImpl* f, int32_t kind, EdgeMembers members, double s0, double s1,
                double tolerance);

  // KROCurve
  void GetLimits(KROCrvLimits& limits) const override;
  void SetLimits(const KROCrvLimits& limits) override;
  void GetMaxLimits(KROCrvLimits& limits) const override;
  void Evaluate(double t, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override;
  int IsClosed() const override;
  int IsPeriodic() const override;
  double GetPeriod() const override;
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const override;
  int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                      double* distance = nullptr) const override;

  // KROEdgeCurve
  int GetNbCurves() const override { return static_cast<int>(_m.size()); }
  KROCurve* GetCurve(int position) const override;
  int16_t GetCurveOrientation(int position) const override;
  int GetMapKind(int position) const override;
  void GetCurveRange(int position, KROCrvLimits& range) const override;
  int16_t GetOrientation(const KROCurve* curve) const override;
  void TransferParam(const KROCurve* from, const KROCrvParam& param, const KROCurve* to, KROCrvParam& result,
                     int option = 1) const override;
  double GetMaxGap() const override;
  // Whether GetMaxGap bounds every member's distance to the reference at
  // every parameter (proven when merged), rather than estimates it.
  bool IsMaxGapProven() const;
  double GetTolerance() const override;
  int AddCurve(KROCurve* curve, double tolerance, int16_t orientation) override;
  // KROAddCurveAlong: the sense from the ends (or the middle tangent of a
  // closed edge curve), the points evaluated for it reused by the merge.
  int16_t AddCurveAlong(KROCurve* curve, double tolerance);
  // The same for several curves in turn, the reference's evaluator and end
  // points found once for all of them; senses[i] (when given) as
  // AddCurveAlong answers for curves[i].
  void AddCurvesAlong(KROCurve* const* curves, int count, double tolerance, int16_t* senses);
  // KROAddCurveWithMap: the map from the caller's pairs.
  int AddCurveWithMap(KROCurve* curve, int16_t orientation, int count, const double* pairs, double tolerance);

  // ObjectNode
  void CollectLinks(std::vector<KROGeometry*>& out) const override;
  void DropLinks() override;

  // GeomNode. A similitude moves the curves (the manager moves them with
  // the edge curve); parameters and maps stay, lengths (gaps, tolerance)
  // scale with it. A copy holds the images of the curves with the same
  // orientations, maps and limits; a curve replaced by an image the caller
  // chose gets a map computed against the edge curve.
  void MoveInPlace(const KROMathTransformation& t) override;
  KROGeometry* CopyInto(CopyContext& ctx) const override;

  // The one member the edge curve evaluates as at every parameter, under
  // an affine map (an edge curve that is not composite); null otherwise.
  const EdgeMember* SingleAffineReference() const;

 private:
  bool IsComposite() const { return TypeCode() == KROTypeEdgeCurveComposite; }
  const EdgeMember& Ref() const;
  size_t PieceAt(double s) const;
  const EdgeMember& Position(int position) const;
  // The reference (or the piece at s) as an evaluator over s.
  void EvalAt(double s, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2, KROMathVector* d3) const;
  double ToMember(size_t i, double s, bool exact) const;
  double FromMember(size_t i, double t, bool exact) const;
  // The member through which `curve` is reached (held directly, or inside a
  // member edge curve), or -1.
  int Route(const KROCurve* curve) const;
  // Edge-curve parameter range [lo, hi] carried onto the reference curve.
  KROCrvLimits ToReference(double lo, double hi) const;
  // The member at position i rebuilt on `image`, a curve the caller chose to
  // replace it in a copy transformed by t (null for none).
  EdgeMember ReplacedMember(size_t i, KROCurve* image, const KROMathTransformation* t, double ratio) const;
  // AddCurve's checks; false when the curve is already held directly.
  bool CheckCurveToAdd(KROCurve* curve, double tolerance, int16_t orientation) const;
  // Adds the checked curve (tolerance as given to AddCurve), merged against
  // `reference`, the reference over the edge-curve parameter (built here
  // when null).
  void AddChecked(KROCurve* curve, double tolerance, int16_t orientation, const MemberEnds* known,
                  const points::CurveEval* reference = nullptr);

  EdgeMembers _m;
  KROCrvLimits _limits;
  double _s0, _s1;
  double _tol;
};

}  // namespace kro_kernel
#endif
