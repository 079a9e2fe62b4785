#ifndef KROEdgeCurve_h
#define KROEdgeCurve_h
#include <cstdint>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;

// One edge geometry known through several curves: 3D curves, pcurves (whose
// images on their surfaces run along the same geometry) and other edge
// curves, which makes an edge curve a tree. Each curve held has an
// orientation relative to the edge curve (+1 or -1) and a map from the edge
// curve's parameter to its own parameter. The edge curve's parameter is the
// parameter of its reference curve, its first curve (negated when that curve
// was given with orientation -1); a composite edge curve is a chain of
// pieces whose parameter runs from 0 along the pieces.
//
// The kind is fixed when the edge curve is made and answered by its type
// code: made from one curve (KROTypeEdgeCurveOneCurve, which keeps that kind
// when further curves are added), merged (KROTypeEdgeCurveMerged), made from
// two curves with limits and a correspondence (KROTypeEdgeCurveTwoCurves),
// composite (KROTypeEdgeCurveComposite).
//
// An edge curve uses the curves it holds: removing it removes the curves
// that nothing else uses.
class KRO_KERNEL_EXPORT KROEdgeCurve : public KROCurve {
  KRO_DECLARE_INTERFACE(KROEdgeCurve)
 public:
  // Kinds of parameter map (GetMapKind).
  enum MapKind { MapAffine = 1, MapLinear = 2, MapTabulated = 3 };

  // ---- curves held directly, positions from 1 in order (reference first)
  virtual int GetNbCurves() const = 0;
  virtual KROCurve* GetCurve(int position) const = 0;
  // Orientation of the curve at that position relative to this edge curve.
  virtual int16_t GetCurveOrientation(int position) const = 0;
  // Kind of the map of the curve at that position: affine (identity or
  // shift, when the ends fix a map that holds inside), linear (made from two
  // curves with limits), tabulated (monotone table).
  virtual int GetMapKind(int position) const = 0;
  // Range of the edge-curve parameter the curve at that position stands for
  // (the whole range, except for the pieces of a composite edge curve).
  virtual void GetCurveRange(int position, KROCrvLimits& range) const = 0;

  // Orientation relative to this edge curve of a curve anywhere in the tree
  // (the product of the orientations along the way, first occurrence depth
  // first); 0 when the curve is not held. This edge curve itself answers 1.
  virtual int16_t GetOrientation(const KROCurve* curve) const = 0;

  // Carries a parameter from one curve of the tree (or this edge curve) to
  // another. With option 1 the answer is exact (a tabulated map is refined by
  // a local projection); with 0 the maps' interpolation is answered. Raises
  // KROGeoObInError when either curve is not held.
  virtual void TransferParam(const KROCurve* from, const KROCrvParam& param, const KROCurve* to, KROCrvParam& result,
                             int option = 1) const = 0;

  // Largest 3D distance between the reference and the other curves at
  // corresponding parameters, over the edge curve's range (for a composite
  // edge curve, the largest distance between consecutive pieces at their
  // joins).
  virtual double GetMaxGap() const = 0;
  // The tolerance: the value given when curves were merged (a positive value
  // below the factory resolution counting as the resolution), and at least
  // the maximum gap.
  virtual double GetTolerance() const = 0;

  // Adds a further curve with its orientation. A positive tolerance (a value
  // below the factory resolution counts as the resolution) bounds the gap
  // between the curve and the reference: beyond it KROGeoObInError is
  // raised and nothing changes; 0 trusts the caller. Answers 1 when added, 0
  // when the curve was already held directly. Not allowed on composite edge
  // curves.
  virtual int AddCurve(KROCurve* curve, double tolerance, int16_t orientation) = 0;

  // ---- helpers built on the operations above
  KROCurve* GetReferenceCurve() const;
  void GetCurves(KROListPtr<KROCurve>& curves) const;
  // Every curve of the tree, depth first in member order, each once, this
  // edge curve excluded.
  void GetAllCurves(KROListPtr<KROCurve>& curves) const;
  int IsHolding(const KROCurve* curve) const { return GetOrientation(curve) != 0 ? 1 : 0; }
  // Pcurves of the tree lying on the surface, depth first, each once: the
  // first one, the one after `after`, all of them (answers their count).
  KROPCurve* GetPCurveOn(const KROSurface* surface, const KROPCurve* after = nullptr) const;
  int GetPCurvesOn(const KROSurface* surface, KROListPtr<KROPCurve>& pcurves) const;
  int HasSecondPCurveOn(const KROSurface* surface) const;
  // Edge-curve parameter to the curve's parameter, and back.
  KROCrvParam GetParamOnCurve(const KROCrvParam& param, const KROCurve* curve, int option = 1) const;
  KROCrvParam GetParamFromCurve(const KROCurve* curve, const KROCrvParam& param, int option = 1) const;
  // Evaluation of a curve of the tree at the parameter matching the
  // edge-curve parameter (derivatives in that curve's own parameter).
  void EvaluateCurve(const KROCurve* curve, const KROCrvParam& param, KROMathPoint* point,
                     KROMathVector* d1 = nullptr) const;
  // 1 when the edge curve holds exactly two curves directly, one of kind
  // type1 and the other of kind type2 (in either order).
  int HoldsExactlyTwoCurves(int32_t type1, int32_t type2) const;
  // Confirms two end points: each must be a point of this edge curve (its
  // edge curve is this one or in this one's tree, or holds this one) whose
  // parameters on every curve of the tree give its position within the
  // factory resolution. Answers 2 when both are confirmed, 1 when only one
  // is, 0 when neither is.
  int ConfirmEndPoints(const KROPointOnEdgeCurve* start, const KROPointOnEdgeCurve* end) const;

 protected:
  KROEdgeCurve() = default;
};

KRO_DECLARE_LISTPTR(KROEdgeCurve);
#endif
