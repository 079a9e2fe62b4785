#ifndef RibbonParallelStep_h
#define RibbonParallelStep_h
// A first step of the parallel-lines family at distance 2 from the edge
// x = y = 0 of a skin, between its face on x = 0 (inwards +y) and its face
// on y = 0 (inwards +x), solved forward.
#include <memory>

#include "KROSolidFixtures.h"
#include "RibbonTestFamilies.h"

namespace ribbon_test {

struct ParallelStep {
  ParallelStep(KROGeoFactory* f, const kro_test::Solid& skin, int onX, int onY)
      : lines{KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30), {KROMathVector(0, 1, 0), KROMathVector(1, 0, 0)}, 2.0},
        x(skin.faces[static_cast<size_t>(onX)], 1, 1, 1),
        y(skin.faces[static_cast<size_t>(onY)], 1, 1, 1) {
    for (int i = 0; i < 2; ++i) {
      bodies.Append(skin.body);
      domains.Append(skin.shell);
    }
    macro.reset(new ParallelMacroTool(f->CreateBody(), bodies, domains, lines));
    KROTopRibSupport* supports[2] = {&x, &y};
    SolveStep(*macro, supports, 2, count, lists);
  }
  ~ParallelStep() { delete[] lists; }
  ParallelStep(const ParallelStep&) = delete;
  ParallelStep& operator=(const ParallelStep&) = delete;

  ParallelLines lines;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KROTopRibSupport x, y;
  std::unique_ptr<ParallelMacroTool> macro;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
};

}  // namespace ribbon_test

#endif
