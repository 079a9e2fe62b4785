#ifndef KROhkStopAnalysis_h
#define KROhkStopAnalysis_h
// What follows a thick point's run that ended with a diagnostic: the
// rescues of the stop, made by the point (CreateIntRescue, CreateRescue)
// on its result, run at once and deleted.
#include <cstdint>
#include <memory>

#include "KROhkDbgPilot.h"
#include "KROhkHomRescue.h"
#include "KROhkPoint.h"

// For a point of 2 or 3 surfaces after its run, `flag` the run's (the
// option ActionIfHomFailure):
// - no intersection under flag 1: the internal rescue;
// - otherwise, on a stop whose result is Stop, under a non-zero flag, a
//   border rescue for each border (1 UMin, 2 UMax, 3 VMin, 4 VMax) a
//   surface stopped on, given to CreateRescue with that side at the
//   surface's index. A surface that stopped at the end of its curve on at
//   most one border lends that border to the next surface: it goes with
//   each border of the next surface when that one has exactly one, else
//   alone.
// A stop on no border (a fold, a pole) or without intersection under
// another flag leaves the result as it is. A diagnostic beyond the six
// known bits, more than 3 surfaces or more than four border bits are an
// internal error at the failure point of the unit.
template <class Point>
void KROhkAnalyzeStop(Point* point, int16_t flag, int failurePoint, const char* unit) {
  const int32_t known = KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits | KROhkPoint::SeamLimits |
                        KROhkPoint::GoToPole | KROhkPoint::NoIntersection | KROhkPoint::StartFromPole;
  const int32_t d = point->GetDiag();
  if (d & ~known) KROhkFail(failurePoint, unit);
  if ((d & KROhkPoint::NoIntersection) && flag == 1) {
    std::unique_ptr<KROhkHomRescue> rescue(point->CreateIntRescue());
    if (rescue) rescue->RunRescue();
    return;
  }
  const KROhkPoint* result = point->GetResult();
  if (!(d & KROhkPoint::HomStop) || !result || result->GetStatus() != KROhkPoint::Stop) return;
  const int n = point->GetNbSurfaces();
  if (n > 3) KROhkFail(failurePoint, unit);
  auto rescueOf = [&](int16_t sides[3]) {
    if (!flag) return;
    std::unique_ptr<KROhkHomRescue> rescue(point->CreateRescue(sides));
    if (rescue) rescue->RunRescue();
  };
  int16_t pending = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t bits = point->GetIsoStop(i);
    if (bits & ~0xF) KROhkFail(failurePoint, unit);
    int16_t borders[4];
    int count = 0;
    for (int16_t side = 1; side <= 4; ++side)
      if (bits & (1 << (side - 1))) borders[count++] = side;
    if (point->GetCurveStop(i) != 0 && count <= 1) {
      pending = count ? borders[0] : 0;
      continue;
    }
    if (pending && i > 0 && count != 1) {
      int16_t sides[3] = {0, 0, 0};
      sides[i - 1] = pending;
      rescueOf(sides);
      pending = 0;
    }
    for (int k = 0; k < count; ++k) {
      int16_t sides[3] = {0, 0, 0};
      sides[i] = borders[k];
      if (pending && i > 0) sides[i - 1] = pending;
      rescueOf(sides);
    }
    pending = 0;
  }
}

#endif
