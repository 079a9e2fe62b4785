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
// Built: the base, the internal rescue of a sharp tri-point and the
// extrapolation rescues (the internal rescue's curve/surface forms and the
// seam rescues are declared only: their operations raise KROTopOpIntError
// 14 "TopOpIntNotImplemented").
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROCrvParam;
class KROEdgeCurve;
class KROSurParam;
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

 private:
  int32_t _nbSharp = 0;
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
  // curve (found when not given) with its parameter there.
  void FindSeamEdgeCurveAndParam(int32_t surfIndex, int16_t border, KROSurface* partner, int16_t sign,
                                 KROSurParam& across, KROEdgeCurve*& closureCurve, KROCrvParam& crvParam);
  // The iso edge curve of the border (mode 2) or at the parameter (mode 1)
  // for the offset reached, made when missing, and the parameter on it.
  void FindClosureEdgeCurveAndParam(int32_t surfIndex, int16_t border, const KROSurParam& param, int16_t mode,
                                    KROEdgeCurve*& closureCurve, KROCrvParam& crvParam);

 protected:
  explicit KROhkHomSeamKO(KROhkPoint* result);
};

// A sharp tri-point across the seam, after the pole bi-points, and the
// curve/surface tri-points on the closure curve with each other surface.
class KRO_BREPOPS_EXPORT KROhkSeam3SurKO : public KROhkHomSeamKO {
 public:
  KROhkSeam3SurKO(KROhkPoint* result, int32_t surfIndex, int16_t border, KROEdgeCurve* closureCurve,
                  KROSurface* partner, int16_t sign);
  KROhkSeam3SurKO(const KROhkSeam3SurKO&) = delete;

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
  void PoleRescue();
};

// A curve/surface bi-point or tri-point across the closure, on the edge
// curve that continues the point's own. Per surface (2 or 3): its border
// (0 when it did not stop), closure edge curve, partner and sign.
class KRO_BREPOPS_EXPORT KROhkSeamCrvSurKO : public KROhkHomSeamKO {
 public:
  KROhkSeamCrvSurKO(KROhkPoint* result, const int16_t* borders, KROEdgeCurve* const* closureCurves,
                    KROSurface* const* partners, const int16_t* signs);

  void RunRescue() override;
  void RunPartnerRescue(int32_t partner) override;
  void CrvSurBiPointRescue();
  void CrvSurTriPointRescue();
  // A curve/surface tri-point on surface a's closure edge curve, with a,
  // its partner across and surface b.
  void CreateCrvSurTriPoint(int32_t a, int32_t b);
};

#endif
