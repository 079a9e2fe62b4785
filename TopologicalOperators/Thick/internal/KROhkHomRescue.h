#ifndef KROhkHomRescue_h
#define KROhkHomRescue_h
// The rescues of a thick point whose homotopy ended badly: built on the
// son that stopped (the result, whose father is the point that ran), run
// once and deleted by the caller, they make the new thick points that take
// over from the stop. KROhkHomIntKO answers a run that found no
// intersection; the border rescues answer a stop on a border iso of one of
// the point's surfaces: an extrapolation rescue on an open surface
// (KROhkExt3SurKO for sharp tri-points, KROhkExtCrvSurKO for curve/surface
// points), a seam rescue across a closure (KROhkSeam3SurKO, and
// KROhkSeamCrvSurKO for curve/surface points). A rescue keeps no state
// after its run; the thick points it made stay in the run.
//
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROSurParam.h"

class KROCrvSurTriPoint;
class KROEdgeCurve;
class KROSharpTriPoint;
class KROSurface;
class KROhkContext;
class KROhkPoint;

class KRO_BREPOPS_EXPORT KROhkHomRescue {
 public:
  // Border numbers of a stop on a border iso.
  enum Border { UMin = 1, UMax = 2, VMin = 3, VMax = 4 };

  // On the result of a run (a point of 2 or 3 surfaces; null or another
  // number of surfaces is an internal error).
  explicit KROhkHomRescue(KROhkPoint* result);
  KROhkHomRescue& operator=(const KROhkHomRescue&) = delete;
  virtual ~KROhkHomRescue() = default;

  virtual void RunRescue() = 0;
  // The rescue with the partner surface of index `partner`, on the rescues
  // that support it (an internal error on the others).
  virtual void RunPartnerRescue(int32_t partner) = 0;

  KROhkPoint* GetResult() const { return _result; }
  KROhkPoint* GetFather() const { return _father; }
  int32_t GetNbSurfaces() const { return _n; }

 protected:
  // Another rescue's result and context (an internal error when it has
  // none).
  KROhkHomRescue(const KROhkHomRescue& other);

  KROhkContext* _context = nullptr;
  KROhkPoint* _father = nullptr;
  KROhkPoint* _result = nullptr;
  int32_t _n = 0;
};

// No intersection: uni-normal points, sharp bi-points and a sharp
// tri-point around the stop.
class KRO_BREPOPS_EXPORT KROhkHomIntKO : public KROhkHomRescue {
 public:
  explicit KROhkHomIntKO(KROhkPoint* result);

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
  // Two sharp bi-points sharing one surface, consistently, merged into a
  // sharp tri-point on the father's three surfaces (special case 4); with
  // its result Waiting or Final the bi-points' results turn Work and the
  // pair of surfaces each in one bi-point only is marked smooth on it.
  void MergeSharpBiPoints(KROhkPoint* first, KROhkPoint* second);
  // The sharp bi-points the last run made.
  int32_t GetNbSharpBiPoints() const { return _nbSharp; }
  // The uni-normal points the last run made on the result's curve.
  const std::vector<KROhkPoint*>& GetUniNormalPoints() const { return _uniNormal; }

 private:
  // A uni-normal point of the result's first n surfaces (the second with
  // the sign given) at the result's place on its curve, detached from the
  // father but kept among its sons, and run.
  void MakeUniNormalPointOnCurve(KROEdgeCurve* curve, int32_t n, int16_t secondSign);
  int32_t _nbSharp = 0;
  std::vector<KROhkPoint*> _uniNormal;
};

// A stop on a border of an open surface: the surface the stop is on and
// the border.
class KRO_BREPOPS_EXPORT KROhkHomExtKO : public KROhkHomRescue {
 public:
  int32_t GetStoppedSurface() const { return _surfIndex; }
  int16_t GetBorder() const { return _border; }

 protected:
  // Copies the result's surfaces, parameters, done and target offsets.
  KROhkHomExtKO(KROhkPoint* result, int32_t surfIndex, int16_t border);
  // Writes the report (the heading given, the stopped surface and its
  // border, the extra line when given, the input vertex) on the error
  // output, then requires the stopped surface's rep for the offset reached
  // to exist in state Work, else KROTopOpIntError 20.
  void ReportAndCheck(const char* heading, const char* extra, const char* vertexLine);

  int32_t _surfIndex;
  int16_t _border;
  KROSurface* _surfaces[3] = {nullptr, nullptr, nullptr};
  double _done[3] = {0, 0, 0};
  double _target[3] = {0, 0, 0};
};

// Reports the stop and checks that the stopped surface's rep for the
// offset reached is in work (else KROTopOpIntError 20
// "TopOpIntShellSurfaceExtrapolation"); the run does nothing more.
class KRO_BREPOPS_EXPORT KROhkExt3SurKO : public KROhkHomExtKO {
 public:
  KROhkExt3SurKO(KROhkPoint* result, int32_t surfIndex, int16_t border);

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
};

class KRO_BREPOPS_EXPORT KROhkExtCrvSurKO : public KROhkHomExtKO {
 public:
  KROhkExtCrvSurKO(KROhkPoint* result, int32_t surfIndex, int16_t border);

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
};

// A stop on a border across which the surface goes on: itself (a seam) or
// a closure partner.
class KRO_BREPOPS_EXPORT KROhkHomSeamKO : public KROhkHomRescue {
 public:
  // The parameter across the border on the partner, and the closure edge
  // curve with its parameter there: along the given closure curve to a
  // partner (its pcurves on both surfaces required); on the surface's own
  // seam the facing border's parameter and the border's iso-curve, or,
  // when the stop was on homotopy limits inside the surface, the same
  // parameter and the iso-curve through it. False, and nothing found, when
  // the point does not stand on that border of its limits (within the
  // resolution): a seam's other border, half a turn away.
  bool FindSeamEdgeCurveAndParam(int32_t surfIndex, int16_t border, KROSurface* partner, int16_t sign,
                                 KROSurParam& across, KROEdgeCurve*& closureCurve, KROCrvParam& crvParam);
  // The iso-curve of the border (mode 2, one curve for the border and its
  // facing one) or through the parameter (mode 1), made and recorded on
  // the surface's attribute when missing, with the offset reached added
  // for the edge stage; its edge curve (on the initial surface) and the
  // parameter's place on it.
  void FindClosureEdgeCurveAndParam(int32_t surfIndex, int16_t border, const KROSurParam& param, int16_t mode,
                                    KROEdgeCurve*& closureCurve, KROCrvParam& crvParam);

 protected:
  // Copies the result's surfaces, parameters, done and target offsets.
  explicit KROhkHomSeamKO(KROhkPoint* result);

  KROSurface* _surfaces[3] = {nullptr, nullptr, nullptr};
  KROSurParam _params[3];
  double _done[3] = {0, 0, 0};
  double _target[3] = {0, 0, 0};
};

// The bi-points of the pole the father's homotopy went to, a sharp
// tri-point across the seam, and the curve/surface tri-points on the
// closure curve with each other surface.
class KRO_BREPOPS_EXPORT KROhkSeam3SurKO : public KROhkHomSeamKO {
 public:
  KROhkSeam3SurKO(KROhkPoint* result, int32_t surfIndex, int16_t border, KROEdgeCurve* closureCurve,
                  KROSurface* partner, int16_t sign);
  KROhkSeam3SurKO(const KROhkSeam3SurKO&) = delete;

  void RunRescue() override;
  // A curve/surface tri-point on the closure curve with the stopped
  // surface, its partner and surface `partner` (none for the plane of a
  // point whose father is at work); two at most.
  void RunPartnerRescue(int32_t partner) override;
  // With a surface other than the stopped one at its target already, and
  // the father's homotopy gone to the stopped surface's pole: a sharp
  // bi-point of the two per pole parameter.
  void PoleRescue();
  // False when the point does not stand on the border: the rescue makes
  // nothing.
  bool IsOnBorder() const { return _onBorder; }

  int32_t GetStoppedSurface() const { return _surfIndex; }
  int16_t GetBorder() const { return _border; }
  const KROSurParam& GetAcross() const { return _across; }
  KROEdgeCurve* GetClosureCurve() const { return _closureCurve; }
  const KROCrvParam& GetClosureParam() const { return _crvParam; }
  KROSharpTriPoint* GetAcrossPoint() const { return _acrossPoint; }
  KROCrvSurTriPoint* GetPartnerPoint(int slot) const { return slot == 0 || slot == 1 ? _crvSur[slot] : nullptr; }
  int32_t GetNbPoleBiPoints() const { return _nbPoleBiPoints; }

 private:
  int32_t _surfIndex;
  int16_t _border;
  KROEdgeCurve* _closureCurve;
  int16_t _sign;
  KROSurface* _partner;
  KROSurParam _across;
  KROCrvParam _crvParam;
  double _partnerDone = 0.0;
  double _partnerTarget = 0.0;
  KROSharpTriPoint* _acrossPoint = nullptr;
  KROCrvSurTriPoint* _crvSur[2] = {nullptr, nullptr};
  int32_t _nbPoleBiPoints = 0;
  bool _onBorder = false;
};

// A curve/surface bi-point or tri-point across the closure, on the edge
// curve that continues the point's own. Per surface (2 or 3): its border
// (0 when it did not stop), closure edge curve, partner and sign.
class KRO_BREPOPS_EXPORT KROhkSeamCrvSurKO : public KROhkHomSeamKO {
 public:
  // The continuation of the point's curve across the closure: the closure
  // curve of a seam curve whose two sides stopped; the curve itself at its
  // other end when the point is at an end of a closed curve; none inside
  // the curve. At an end of an open curve: the report and
  // KROTopOpIntError 21 "TopOpIntShellCurveExtrapolation".
  KROhkSeamCrvSurKO(KROhkPoint* result, const int16_t* borders, KROEdgeCurve* const* closureCurves,
                    KROSurface* const* partners, const int16_t* signs);

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
  // The bi-point across the closure on the continuation (the point's own
  // curve without one); when surface 0 stopped, the tri-point of its
  // closure curve with surface 1 and the uni-normal point of surface 0
  // and its partner.
  void CrvSurBiPointRescue();
  // The tri-point across on the continuation; then the tri-points of the
  // stopped surfaces' closure curves with the others, and, when a curve
  // surface stopped, the uni-normal point of the curve's surfaces and
  // their partners.
  void CrvSurTriPointRescue();
  // A curve/surface tri-point on surface a's closure edge curve, with a,
  // its partner across and surface b.
  void CreateCrvSurTriPoint(int32_t a, int32_t b);

  KROEdgeCurve* GetContinuation() const { return _continuation; }
  const KROCrvParam& GetContinuationParam() const { return _continuationParam; }
  const KROSurParam& GetAcross(int i) const { return _sides[i < 0 || i > 2 ? 0 : i].across; }
  // Whether the point stood at the start or the end of its curve.
  bool IsAtCurveStart() const { return _atStart; }
  bool IsAtCurveEnd() const { return _atEnd; }
  // The points the run made, in order.
  const std::vector<KROhkPoint*>& GetMadePoints() const { return _made; }

 private:
  struct Side {
    int16_t border = 0;
    KROEdgeCurve* closureCurve = nullptr;
    KROSurface* partner = nullptr;
    int16_t sign = 1;
    KROSurParam across;
    KROCrvParam crvParam;
    double done = 0.0;
    double target = 0.0;
    bool found = false;
    int snap = -1;
  };
  // Surface i as it goes on across its border (itself when it did not
  // stop).
  void Across(int i, KROSurface*& s, KROSurParam& p, double& done, double& target) const;

  Side _sides[3];
  KROEdgeCurve* _curve = nullptr;
  KROCrvParam _crvParam;
  KROEdgeCurve* _continuation = nullptr;
  KROCrvParam _continuationParam;
  bool _atStart = false;
  bool _atEnd = false;
  KROCrvSurTriPoint* _crvSur[3] = {nullptr, nullptr, nullptr};
  std::vector<KROhkPoint*> _made;
};

#endif
