#ifndef KROSharpTriPoint_h
#define KROSharpTriPoint_h
// The thick point where the offsets of three surfaces meeting at a sharp
// vertex meet. Its run follows the three offsets from the done offsets to
// the targets with the three-surface homotopy of the geometry library.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROhkPoint.h"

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

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  int32_t _diag = 0;
  int32_t _iso[3] = {0, 0, 0};
};

#endif
