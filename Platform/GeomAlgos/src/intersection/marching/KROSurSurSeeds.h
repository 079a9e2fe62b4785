#ifndef KROSurSurSeeds_h
#define KROSurSurSeeds_h
// Internal: seeds of the unseeded surface/surface intersection found by
// subdivision, so that no closed loop larger than the resolution is lost.
//
// Both surfaces are cut into patches bounded by their control hulls; pairs
// of patches whose boxes miss are dropped. A pair whose normal cones are
// apart holds no closed loop (every solution inside it reaches its border):
// one seed is taken there. Other pairs are halved until they are apart or
// down to a few resolutions, where a seed is taken too (a small loop or a
// tangent place). Each seed is put on both surfaces by `correct`; seeds
// that do not converge are dropped, those of the smallest pairs then kept
// in `touching` (when given): where the surfaces touch, correcting fails.
#include <functional>
#include <vector>

#include "KROContinuation.h"
#include "intersection/KROSurSurPair.h"

class KROSurface;

namespace kro_platform {

// sampled (when given) receives whether a surface's pieces were only
// sampled, their bounds then not certain.
std::vector<KROUV4> SubdivisionSeeds(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                     const std::function<bool(KROUV4&)>& correct, bool* sampled = nullptr,
                                     std::vector<KROUV4>* touching = nullptr);

// The seeds of a pair that is not analytic: by subdivision, and from grids
// of both patches where a surface's patches are only sampled.
class SurSurSeeds {
 public:
  SurSurSeeds(const SurSurPair& pair, const KROContinuationEngine& corrector)
      : _pair(pair), s{pair.s[0], pair.s[1]}, res(pair.res), corrector(corrector) {}
  SurSurSeeds(const SurSurSeeds&) = delete;
  SurSurSeeds& operator=(const SurSurSeeds&) = delete;

  // Points of the solutions inside the box from which to trace every
  // solution. touching (when given) receives the places of the smallest
  // patch pairs where no seed could be put on both surfaces.
  std::vector<KROUV4> Seeds(const KROSSBox& box, std::vector<KROUV4>* touching) const;

 private:
  const SurSurPair& _pair;
  KROSurface* const s[2];
  const double res;
  const KROContinuationEngine& corrector;

  // x corrected onto the solution, inside the box and in its windows.
  bool Correct(KROUV4& x, const KROSSBox& box) const;
  // Sign changes of the signed distance from one surface's grid to the
  // other surface, refined onto the solutions.
  void GridSeeds(int a, const KROSSBox& box, std::vector<KROUV4>& seeds) const;
};

}  // namespace kro_platform
#endif
