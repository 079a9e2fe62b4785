#ifndef KROhkBiPoint_h
#define KROhkBiPoint_h
// Bi-points: thick points on exactly two surfaces.
// - KROhkBiPoint: a point found by other means (a staple between two
//   surfaces, a collision), set by its maker and never moved.
// - KROhkHomBiPoint: the base of the bi-points moved by a homotopy; the two
//   surfaces meet sharply.
// - KROhkHomCrvSurBiPoint: where an edge curve lying on surface 0, carried
//   along surface 0's offset, meets the offset of surface 1.
// - KROhkHomSharpBiPoint: where the offsets of two surfaces meeting along a
//   sharp edge meet, computed as a sharp tri-point with a work plane
//   across the edge (a plane of the run, reused by later points at the
//   same place).
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROhkPoint.h"

class KROEdgeCurve;
class KROHomotopyCrvSur;
class KROhkHomRescue;
class KROPlane;
class KROPointOnEdgeCurve;
class KROSharpTriPoint;

class KRO_BREPOPS_EXPORT KROhkBiPoint : public KROhkPoint {
 public:
  KROhkBiPoint(KROhkContext* context, KROSurface* const surfaces[2], const KROSurParam params[2],
               KROhkPoint* father = nullptr, KROhkVertexRep* vertexRep = nullptr);
  // A son of `other` with its surfaces, parameters, offsets and poecs.
  KROhkBiPoint(const KROhkBiPoint& other);
  KROhkBiPoint& operator=(const KROhkBiPoint&) = delete;
  ~KROhkBiPoint() override;

  // The bi-point of an element of the run, null for anything else.
  static KROhkBiPoint* Cast(KROhkAlgoElt* element);

  // Does nothing: the maker sets the point.
  void Run(int16_t flag) override;
  // A plain bi-point aims at no offset: an internal error for any index
  // (the bi-points moved by a homotopy answer their targets).
  double GetTargetOffset(int i) const override;
  int32_t GetPairSharpness(int i, int j) const override;
  int16_t AreAdjacent(int i, int j) const override;
  // Index 0 or 1, else an internal error.
  void SetSurParam(int i, const KROSurParam& param);
  void SetSurf(int i, KROSurface* surface);

  // The poecs of surface i at its start and end sides, with two side
  // numbers each (2 undetermined): sides[0], sides[1] for the start poec,
  // sides[2], sides[3] for the end one.
  void SetPoec(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]) override;
  KROPointOnEdgeCurve* GetPoec(int i, int end) const;
  // A plain, homotopic or sharp bi-point joins its surfaces by no edge
  // curve: null and 0 for any pair.
  KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const override;
  int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const override;
  // The end poec of surface i when it is also the start poec of the other.
  KROPointOnEdgeCurve* GetCommonPoec(int i) const override;
  // The next non-null poec after the iterator (start at 0) over (surface
  // 0, start), (0, end), (1, start), (1, end), with the surface on each of
  // its sides (-1 unknown) and the side numbers (2 unknown); null at the
  // end.
  KROPointOnEdgeCurve* NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROhkPoecSlots<2> _slots;
};

class KRO_BREPOPS_EXPORT KROhkHomBiPoint : public KROhkBiPoint {
 public:
  int32_t GetPairSharpness(int i, int j) const override;
  // The offset still to reach on surface i (0 or 1, else an internal
  // error).
  double GetTargetOffset(int i) const override;

 protected:
  // Targets copied; done offsets copied or 0.
  KROhkHomBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                  KROSurface* const surfaces[2], const KROSurParam params[2], const double targets[2],
                  const double* done);
  KROhkHomBiPoint(const KROhkHomBiPoint& other) = default;
};

class KRO_BREPOPS_EXPORT KROhkHomCrvSurBiPoint : public KROhkHomBiPoint {
 public:
  KROhkHomCrvSurBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                        KROSurface* const surfaces[2], const KROSurParam params[2], KROEdgeCurve* curve,
                        double curveParam, const double targets[2], const double* done = nullptr);
  KROhkHomCrvSurBiPoint(const KROhkHomCrvSurBiPoint& other);
  KROhkHomCrvSurBiPoint& operator=(const KROhkHomCrvSurBiPoint&) = delete;
  ~KROhkHomCrvSurBiPoint() override;

  // The son is recorded as the result:
  // - both targets below KROEpsg: a copy, Waiting when a done offset is
  //   not, else Final;
  // - a target to reach while the curve already has a pcurve on surface 1:
  //   a copy, Stop;
  // - else the curve/surface homotopy runs (within surface 1's homotopy
  //   limits): the son stands at the reached curve parameter, its foot on
  //   surface 0 and the reached parameter on surface 1, with the remaining
  //   offsets as targets and the grown done offsets, Waiting when both
  //   remaining offsets are below KROEpsg, else Stop.
  // A son too large under ActionIfTooBigHomTpt 1 or 3 is an internal
  // error, under 2 it is not made. A run stopped at an end of the curve
  // while surface 0 goes on reports on the error output that the curve
  // would have to be extended; with `flag`, when the curve crosses surface
  // 1 there, KROTopOpIntError 21 "TopOpIntShellCurveExtrapolation". Any
  // other stop with a diagnostic is analysed (AnalyzeStop).
  void Run(int16_t flag) override;
  // The analysis of a stopped run, `flag` the run's (KROhkAnalyzeStop):
  // the internal rescue without intersection under flag 1, else a border
  // rescue for each border a surface stopped on (with a flag); a stop on
  // no border (a fold, a pole) leaves the result Stop. The rescues are not
  // built yet: making one raises KROTopOpIntError 14.
  void AnalyzeStop(int16_t flag);
  // The rescue of a stop on border sides[i] (1 UMin, 2 UMax, 3 VMin,
  // 4 VMax) of surface i; exactly one side is given, else an internal
  // error. Null for a stop on surface 0 without the curve's end reached.
  // Otherwise a seam rescue when the surface goes on across that border
  // (a closure partner, or the surface itself when limits are stored for
  // it or it is closed in that direction; the border's import request is
  // raised when a seam edge curve is known), else an extrapolation rescue.
  KROhkHomRescue* CreateRescue(const int16_t sides[2]);
  // The rescue of a run that found no intersection, on the result.
  KROhkHomRescue* CreateIntRescue();
  // For a pair of sum -1 (the curve and surface 0): the edge curve and
  // the point's parameter on it; null and 0 otherwise.
  KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const override;
  int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const override;
  // The operator's diagnostic, HomStop added to a stop on limits or
  // without intersection, NoIntersection set exactly when the curve is
  // tangent to surface 1 (within half a degree) at the reached point.
  int32_t GetDiag() const override;
  int32_t GetIsoStop(int i) const override;
  // For -1: the curve end the run reached (0 none, 1 start, 2 end).
  int32_t GetCurveStop(int i) const override;
  // True while the point holds no homotopy.
  int16_t IsClone() const override { return _homotopy ? 0 : 1; }
  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  const KROCrvParam& GetCrvParam() const { return _crvParam; }

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROEdgeCurve* _curve;
  KROCrvParam _crvParam;
  std::unique_ptr<KROHomotopyCrvSur> _homotopy;
};

class KRO_BREPOPS_EXPORT KROhkHomSharpBiPoint : public KROhkHomBiPoint {
 public:
  KROhkHomSharpBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                       KROSurface* const surfaces[2], const KROSurParam params[2], const double targets[2],
                       const double* done = nullptr);
  KROhkHomSharpBiPoint(const KROhkHomSharpBiPoint& other) = default;
  KROhkHomSharpBiPoint& operator=(const KROhkHomSharpBiPoint&) = delete;

  // The son is a copy recorded as the result: Final or Waiting (by the
  // done offsets) when both targets are below KROEpsg; Stop when the two
  // normals are parallel within half a degree (the surfaces are tangent).
  // Otherwise a sharp tri-point on the two surfaces and the work plane
  // through the mid-point spanned by the two normals (an axial surface
  // whose axis the point lies on gives its axis) runs; every Final or
  // Waiting point of its tree that stands on the work plane turns Work and
  // gives a sharp bi-point on its two other surfaces (ExTrigger when this
  // point is, else Waiting), the one of the tri-point's result becoming
  // this point's result.
  void Run(int16_t flag) override;
  int32_t GetDiag() const override;
  int32_t GetIsoStop(int i) const override;
  int16_t IsClone() const override { return GetResult() ? 1 : 0; }
  KROPlane* GetWorkPlane() const { return _workPlane; }
  KROSharpTriPoint* GetHomologousTriPoint() const { return _homolog; }

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROPlane* _workPlane = nullptr;
  KROSharpTriPoint* _homolog = nullptr;
};

#endif
