#ifndef KROSharpTriPoint_h
#define KROSharpTriPoint_h
// Tri-points: thick points on three surfaces.
// - KROTriPoint: the base of both kinds, with the poecs beside each of the
//   three surfaces.
// - KROSharpTriPoint: where the offsets of three surfaces meeting at a
//   sharp vertex meet, followed by the three-surface homotopy of the
//   geometry library.
// - KROCrvSurTriPoint: where an edge curve inside a sector, carried along
//   the offsets of its two faces' surfaces (0 and 1), meets the offset of
//   a face of another sector (surface 2), followed by the curve/surface
//   homotopy.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROhkPoint.h"

class KROEdgeCurve;
class KROHomotopy3Sur;
class KROHomotopyCrvSur;
class KROhkHomRescue;
class KROMathVector;
class KROPointOnEdgeCurve;
class KROSurface;

class KRO_BREPOPS_EXPORT KROTriPoint : public KROhkPoint {
 public:
  KROTriPoint& operator=(const KROTriPoint&) = delete;

  // The tri-point of an element of the run, null for anything else.
  static KROTriPoint* Cast(KROhkAlgoElt* element);

  // The poecs of surface i (0..2, else an internal error) at its start
  // and its end. Each slot keeps two side numbers (2 unknown): the first
  // is the surface's own use of the edge, the second the use by the
  // surface on the poec's other side (sides[0], sides[1] for the start
  // poec, sides[2], sides[3] for the end one). Null poecs or sides clear.
  void SetPoec(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]) override;
  // end 0 start, 1 end.
  KROPointOnEdgeCurve* GetPoec(int i, int end) const;
  // The end poec of surface i when it is also the start poec of surface
  // (i + 1) modulo 3.
  KROPointOnEdgeCurve* GetCommonPoec(int i) const override;
  // Over (0, start), (0, end), (1, start), ... (2, end): the next non-null
  // poec with the surfaces before and after it and their sides. A start
  // poec of surface c has c after it (its slot's first side), and the
  // previous surface before it (the slot's second side) when that surface
  // ends on the same poec; an end poec has c before it and the next
  // surface after it when that one starts on it. A poec shared by two
  // surfaces is met twice.
  KROPointOnEdgeCurve* NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const override;
  // The three surfaces meet two by two at the vertex.
  int16_t AreAdjacent(int i, int j) const override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  KROTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep);
  // Takes the poecs and their sides of another tri-point (a copy made by
  // a run).
  void CopyPoecsFrom(const KROTriPoint& other);
  // True when two of the three directions are parallel within half a
  // degree or the three are coplanar within it.
  static bool AreDegenerateNormals(const KROMathVector normals[3]);

 private:
  KROhkPoecSlots<3> _slots;
};

class KRO_BREPOPS_EXPORT KROSharpTriPoint : public KROTriPoint {
 public:
  // Targets copied; done offsets copied or 0.
  KROSharpTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, KROSurface* const surfaces[3],
                   const KROSurParam params[3], const double targets[3], const double* done = nullptr);
  ~KROSharpTriPoint() override;
  KROSharpTriPoint& operator=(const KROSharpTriPoint&) = delete;

  // The son is recorded as the result:
  // - two of the three surfaces the same: a copy, Stop; then, unless
  //   `flag` is set while the option CreateSharp3PtWith2IdentSurf is not
  //   2, a sharp bi-point on surface 0 and the other surface (with their
  //   parameters, targets and done offsets), a son of this point, runs
  //   with flag 1;
  // - all targets below KROEpsg: a copy, Final (done offsets all below
  //   KROEpsg) or Waiting;
  // - else the homotopy runs (within each surface's homotopy limits unless
  //   this point or its father is an extrapolation trigger); the son stands
  //   at the reached parameters with the remaining offsets as targets and
  //   the grown done offsets, Waiting when every remaining offset is below
  //   KROEpsg, else Stop.
  // A son too large under ActionIfTooBigHomTpt 1 or 3 is an internal
  // error, under 2 it is not made. A run with a diagnostic is then
  // analysed for its rescues (KROhkAnalyzeStop); the rescues are not built
  // yet (KROTopOpIntError 14 when one is made).
  void Run(int16_t flag) override;
  // Moved by no homotopy of its own (its run made a copy).
  int16_t IsClone() const override { return _homotopy ? 0 : 1; }
  // The rescue of a stop on border sides[a] (1 UMin, 2 UMax, 3 VMin,
  // 4 VMax) of the one surface a given a side (none or several is an
  // internal error): a seam rescue across a closure partner, or across the
  // surface itself when it is closed in that direction; on an open border
  // none for a point under computation (Work) or a run that went to a
  // pole, else an extrapolation rescue. A seam edge curve known for the
  // border gets its import requested. Without an offset-surface attribute
  // where closure must be read: an internal error.
  KROhkHomRescue* CreateRescue(const int16_t sides[3]);
  // The rescue of a run that found no intersection, on the result.
  KROhkHomRescue* CreateIntRescue();
  // The operator's diagnostic (0 before any homotopy), HomStop added to a
  // stop on limits or without intersection, NoIntersection set exactly
  // when the normals of the result's surfaces at its parameters are
  // degenerate (two parallel, or the three coplanar, within half a
  // degree).
  int32_t GetDiag() const override;
  int32_t GetIsoStop(int i) const override;
  // The sharpness of the pair (0, 1), (1, 2) or (2, 0), in either order:
  // stores the value and answers the pair's index (0, 1, 2); any other
  // pair changes nothing and answers -1.
  int SetPairSharpness(int i, int j, int16_t value);
  // 1 for every pair until a value is set, then the pair's value; 0 for a
  // pair that is not two distinct indexes of 0..2.
  int32_t GetPairSharpness(int i, int j) const override;
  KROHomotopy3Sur* GetHomotopy() const { return _homotopy.get(); }

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  std::unique_ptr<KROHomotopy3Sur> _homotopy;
  std::unique_ptr<int16_t[]> _pairSharpness;
};

class KRO_BREPOPS_EXPORT KROCrvSurTriPoint : public KROTriPoint {
 public:
  // Targets: curve offset x sign k on surfaces 0 and 1, the surface offset
  // on surface 2; done offsets copied or 0.
  KROCrvSurTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                    KROSurface* const surfaces[3], const KROSurParam params[3], KROEdgeCurve* curve,
                    double curveParam, double curveOffset, const int16_t signs[2], double surfaceOffset,
                    const double* done = nullptr);
  ~KROCrvSurTriPoint() override;
  KROCrvSurTriPoint& operator=(const KROCrvSurTriPoint&) = delete;

  // The son is recorded as the result:
  // - all targets below KROEpsg: a copy, Final or Waiting (by the done
  //   offsets); a curve already lying on surface 2: a copy, Stop;
  // - else the homotopy runs (within surface 2's homotopy limits) and the
  //   son stands at the reached curve parameter, its feet on surfaces 0
  //   and 1 (on a seam, the pcurve on this point's side of it) and the
  //   reached parameter on surface 2, Waiting when every remaining offset
  //   is below KROEpsg, else Stop.
  // A stopped run that reached an end of the curve without stopping on
  // the limits of surfaces 0 and 1 needs the curve extended: the case is
  // reported on the error output, and with `flag`, when the curve crosses
  // surface 2 there (its tangent not within the resolution of surface 2's
  // tangent plane), KROTopOpIntError 21 "TopOpIntShellCurveExtrapolation"
  // is raised. The other stopped runs go to the stop analysis and its
  // rescues; a son too large as for the sharp tri-point.
  void Run(int16_t flag) override;
  // Moved by no homotopy of its own (its run made a copy).
  int16_t IsClone() const override { return _homotopy ? 0 : 1; }
  // The rescue of a stop on borders (1 UMin, 2 UMax, 3 VMin, 4 VMax, 0
  // none, one per surface): a border of surface 0 or 1 with one of
  // surface 2, or no border at all, is an internal error; borders of
  // surfaces 0 and 1 have a rescue only when the run reached an end of the
  // curve (else null). A surface with no closure partner across its border
  // is its own partner when limits are stored for it, it is closed in that
  // direction or the run went to a pole; the first that has none gets an
  // extrapolation rescue, else all get one seam rescue (the import of the
  // known seam edge curves requested).
  KROhkHomRescue* CreateRescue(const int16_t sides[3]);
  KROhkHomRescue* CreateIntRescue();
  // The operator's diagnostic (0 before any homotopy), HomStop added to a
  // stop on limits or without intersection, NoIntersection set exactly
  // when the curve is tangent to surface 2 (within half a degree) at the
  // result.
  int32_t GetDiag() const override;
  // Surfaces 0 and 1: the operator's stops of its indexes 1 and 2;
  // surface 2: its index 3.
  int32_t GetIsoStop(int i) const override;
  // For 0: the curve end the run reached (0 none, 1 start, 2 end).
  int32_t GetCurveStop(int i) const override;
  // -1 (smooth) for the pair {0, 1}, 0 for any other.
  int32_t GetPairSharpness(int i, int j) const override;
  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  double GetCurveParam() const { return _curveParam; }
  // The sign of surface 0 or 1's offset against the curve offset.
  int16_t GetSign(int k) const { return k == 0 || k == 1 ? _signs[k] : 0; }
  KROHomotopyCrvSur* GetHomotopy() const { return _homotopy.get(); }
  // The edge curve joins surfaces 0 and 1.
  KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const override;
  int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const override;
  // The parameters of surfaces 0 and 1 at a curve parameter: the curve's
  // pcurves there; on a seam (surfaces 0 and 1 the same closed surface),
  // the pcurve on the same side of the closure as this point's own
  // parameters. A pcurve running on past a pole of its surface (a border
  // collapsed to a point, the other direction periodic: the homotopy
  // follows the curve's side over it) gives the point reached from the
  // other side of the pole, the other parameter turned by half its period.
  void FindCorrespHomotpParms(double curveParam, KROSurParam params[2]) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROEdgeCurve* _curve;
  double _curveParam;
  double _curveOffset;
  int16_t _signs[2];
  std::unique_ptr<KROHomotopyCrvSur> _homotopy;
};

#endif
