#ifndef KROEdgeCurveIterator_h
#define KROEdgeCurveIterator_h
#include <cstdint>

#include "KROKernelExport.h"

class KROCurve;
class KROEdgeCurve;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;

// Walks the tree of an edge curve from its root, depth first in member
// order, the root first. Each step (Next) gives a curve, its orientation
// relative to the root and its pcurve count (the number of distinct pcurves
// in its own tree; 1 for a pcurve, 0 for a 3D curve).
//
// Options:
// - target type (SetTargetType): a kind code; only curves of that kind are
//   given. Any edge-curve kind code selects every edge curve, KROTypePCurve
//   every pcurve, 0 (the default) every curve;
// - repetitions (SetRepetitions): with 0 a curve met at several places of
//   the tree is given once; with 1 (the default) at each place;
// - leaf scan (SetLeafScan): with 0 the walk does not go below a curve it
//   has given; with 1 (the default) it goes through the whole tree;
// - mandatory surfaces (AppendMandatorySurface, numbered from 1): a given
//   edge curve must hold a pcurve on every mandatory surface, a given pcurve
//   must lie on one of them;
// - mandatory pcurves (AppendMandatoryPCurve): a given edge curve must hold
//   every one of them, a given pcurve must be one of them.
// The iterator keeps a reference on its root while it lives.
class KRO_KERNEL_EXPORT KROEdgeCurveIterator {
 public:
  explicit KROEdgeCurveIterator(KROEdgeCurve* root);
  ~KROEdgeCurveIterator();
  KROEdgeCurveIterator(const KROEdgeCurveIterator&) = delete;
  KROEdgeCurveIterator& operator=(const KROEdgeCurveIterator&) = delete;

  KROEdgeCurve* GetRoot() const;

  void SetTargetType(int32_t typeCode);
  void SetRepetitions(int repetitions);
  void SetLeafScan(int scan);
  // Answers the surface's number (from 1); a surface appended twice keeps
  // its first number.
  int16_t AppendMandatorySurface(KROSurface* surface);
  // The number of a mandatory surface, 0 when it is not one.
  int16_t GetSurfaceNumber(const KROSurface* surface) const;
  KROSurface* GetSurface(int16_t number) const;
  void CancelAllMandatorySurfaces();
  // Answers 1 when appended, 0 when already there.
  int AppendMandatoryPCurve(KROPCurve* pcurve);
  void CancelAllMandatoryPCurves();

  // The next curve, or null at the end. Orientation and pcurve count are
  // optional outputs.
  KROCurve* Next(int16_t* orientation = nullptr, int32_t* nbPCurves = nullptr);
  // Restarts the walk from the root.
  void Reset();

  // The pcurves of the current curve's tree (the curve itself when it is a
  // pcurve) lying on the numbered mandatory surface, each once, depth first;
  // null at the end. LocalReset restarts them. The orientation is relative
  // to the root.
  KROPCurve* NextPCurveOn(int16_t surfaceNumber, int16_t* orientation = nullptr);
  void LocalReset();

  // Makes, in the factory of the root, a point on the edge curve `curve` (the
  // root or an edge curve of its tree) at the location of `old`, a point on
  // an edge curve of the same tree: its parameter is carried onto `curve`.
  // Answers 1 and the new point, or 0 (and null) when `curve` is not an edge
  // curve of the tree or `old` does not lie on it.
  int MakeSimplifiedPoec(KROPointOnEdgeCurve* old, KROPointOnEdgeCurve** result, KROEdgeCurve* curve);

 private:
  struct Data;
  Data* _d;
};
#endif
