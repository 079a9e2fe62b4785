#ifndef KROCurvesArrange_h
#define KROCurvesArrange_h
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROCrvLimits;
class KROCurve;
class KROMathPoint;

// What KROCurvesArrange::Run does.
enum KROArrangeMode {
  // Checks the orientations given by the caller against those computed
  // within the gap tolerance (IsOrientationValid).
  KROArrangeCheckOrientation = 0,
  // Orients a chain given in order within the gap tolerance
  // (GetComputedOrientations).
  KROArrangeOrientWithinGap = 1,
  // Orients a chain given in order by its nearest ends.
  KROArrangeOrientNearest = 2,
  // Puts an unordered set of curves in chain order and orients them
  // (GetArrangedCurves).
  KROArrangeChain = 3
};

// Orientation and ordering of bounded curves meant to form one chain. An
// orientation is 1 when the chain uses the curve from its low to its high
// limit, -1 backwards, 2 when undetermined. Creates no geometry; the curves
// are not owned.
class KRO_BREPOPS_EXPORT KROCurvesArrange {
 public:
  // limits null: each curve's own start and end parameters. orientations:
  // read in the checking mode only (each 1 or -1). Raises KROTopOpIntError
  // "TopOpIntBadGeometry" (16) for fewer than two curves, a null curve,
  // empty limits, a curve whose own start parameter exceeds its end, or a
  // given orientation other than 1 or -1 in the checking mode.
  KROCurvesArrange(int32_t count, KROCurve* const* curves, const KROCrvLimits* limits, double tolerance,
                   const int16_t* orientations, KROArrangeMode mode);
  virtual ~KROCurvesArrange();
  KROCurvesArrange(const KROCurvesArrange&) = delete;
  KROCurvesArrange& operator=(const KROCurvesArrange&) = delete;

  void Run();
  // 1 when every given orientation agrees with the computed one, -1 when
  // every one is reversed, 0 otherwise; 1 until a check has run.
  int16_t IsOrientationValid() const { return _valid; }
  // Mode KROArrangeOrientWithinGap only: copies the n orientations.
  void GetComputedOrientations(int16_t* orientations) const;
  // Mode KROArrangeChain only: the curves in chain order and their orientations.
  void GetArrangedCurves(KROCurve** curves, int16_t* orientations) const;

 private:
  double Gap(int a, int b, int16_t& orientA, int16_t& orientB) const;
  void Arrange();
  void Orient(int16_t* orientations, bool withinGap);
  void EndPoints(int i, KROMathPoint& start, KROMathPoint& end) const;

  int32_t _count;
  KROCurve** _curves;
  KROCurve** _inputCurves;
  KROCrvLimits* _limits;
  KROCrvLimits* _inputLimits;
  double _tolerance;
  int16_t* _orientations;
  KROArrangeMode _mode;
  int16_t _valid;
  KROMathPoint* _points;
  [[maybe_unused]] int16_t _traceLevel;  // kept in the layout; traces read the environment
};

#endif
