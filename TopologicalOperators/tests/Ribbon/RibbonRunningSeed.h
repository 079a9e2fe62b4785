#ifndef RibbonRunningSeed_h
#define RibbonRunningSeed_h
// A ribbon that rolls past its own start, and its seed: the inside piece
// of a first step split at a quarter of its track, only the part after the
// split live. Shared by the self-overlap tests.
#include <gtest/gtest.h>

#include "KROCrvParam.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "RibbonTestFamilies.h"

namespace ribbon_test {

// A ribbon that never stops on its own closure.
class RunningRibbon : public KROTopRib {
 public:
  unsigned char CheckIfEnded(int, int, int32_t) override { return 0; }
};

// Makes the inside piece of the list the ribbon's live range, split at a
// quarter of its track, and keeps only the part after the split live (the
// seed; the split nuplets' shared track is cut at the seed's start, the
// piece before it handed to the first quarter). The seed's index, 0 on
// failure.
inline int32_t SeedFromAQuarter(KROTopRib& r, KROTopRibMacroTool* macro, KROListPtrKROTopRibNuplet& list) {
  const int32_t inner = InsidePiece(list);
  if (inner == 0) return 0;
  KROTopRibNuplet* piece = list[inner];
  KROCrvParam p0, p1;
  KROCurve* curve = nullptr;
  if (!piece->GetEndParam(-1, 1, p0, curve) || !piece->GetEndParam(1, 1, p1, curve)) return 0;
  r.SetMacroTool(macro);
  r.SetList(list, inner, inner, 1);
  int32_t first = 0, second = 0;
  r.Split(inner, KROCrvParam(p0, p1, 0.25), 1, first, second);
  if (second == 0) return 0;
  r.SetStartOfRib(second);
  if (!r.SplitTrackOnNuplet(-1, second, true)) return 0;
  EXPECT_NE(r.GetNuplet(second)->GetTrack(1), r.GetNuplet(first)->GetTrack(1));
  return second;
}

}  // namespace ribbon_test

#endif
