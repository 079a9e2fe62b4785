#ifndef KROSharpTriPoint_h
#define KROSharpTriPoint_h
// The thick point where the offsets of three surfaces meeting at a sharp
// vertex meet. Its run follows the three offsets from the done offsets to
// the targets with the three-surface homotopy of the geometry library.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROhkPoint.h"

class KROEdgeCurve;
class KROHomotopy3Sur;
class KROSurface;

class KRO_BREPOPS_EXPORT KROSharpTriPoint : public KROhkPoint {
 public:
  // Targets copied; done offsets copied or 0.
  KROSharpTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, KROSurface* const surfaces[3],
                   const KROSurParam params[3], const double targets[3], const double* done = nullptr);
  ~KROSharpTriPoint() override;
  KROSharpTriPoint& operator=(const KROSharpTriPoint&) = delete;

  // The son is recorded as the result:
  // - all targets below KROEpsg: a copy, Final (done offsets all below
  //   KROEpsg) or Waiting;
  // - else the homotopy runs (within each surface's homotopy limits unless
  //   this point or its father is an extrapolation trigger); the son stands
  //   at the reached parameters with the remaining offsets as targets and
  //   the grown done offsets, Waiting when every remaining offset is below
  //   KROEpsg, else Stop.
  // Two identical surfaces, a son too large (ActionIfTooBigHomTpt 1 or 3)
  // and the rescues of a stopped run are not built yet (KROTopOpIntError
  // 14, or 13 for the too large son).
  void Run(int16_t flag) override;
  int32_t GetDiag() const override { return _diag; }
  int32_t GetIsoStop(int i) const override;
  // The three surfaces meet two by two at the vertex.
  int16_t AreAdjacent(int i, int j) const override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  int32_t _diag = 0;
  int32_t _iso[3] = {0, 0, 0};
};

// The thick point where an edge curve inside a sector, carried along the
// offsets of its two faces' surfaces, meets the offset of a face of
// another sector. Its run follows the curve/surface homotopy of the
// geometry library.
class KRO_BREPOPS_EXPORT KROCrvSurTriPoint : public KROhkPoint {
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
  // The rescues of a stopped run and the extension of the edge curve are
  // not built yet (KROTopOpIntError 14).
  void Run(int16_t flag) override;
  int32_t GetDiag() const override { return _diag; }
  int16_t AreAdjacent(int i, int j) const override;
  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  double GetCurveParam() const { return _curveParam; }
  // The edge curve joins surfaces 0 and 1.
  KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const override;
  int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const override;
  // The parameters of surfaces 0 and 1 at a curve parameter: the curve's
  // pcurves there; on a seam (surfaces 0 and 1 the same closed surface),
  // the pcurve on the same side of the closure as this point's own
  // parameters.
  void FindCorrespHomotpParms(double curveParam, KROSurParam params[2]) const;

 private:
  KROEdgeCurve* _curve;
  double _curveParam;
  double _curveOffset;
  int16_t _signs[2];
  int32_t _diag = 0;
};

#endif
