#ifndef KROM2PyxSaveModel_h
#define KROM2PyxSaveModel_h
// The rebuild's error models: the geometry a failing step worked on, saved
// under the step's name through the process's saver when error models are
// on (KROM2PyxErrorModel.h); nothing otherwise.
#include <cstring>
#include <vector>

#include "KROM2PyxErrorModel.h"

class KROGeometry;

namespace kro_m2pyx {

// Room the debug records of an error model start with.
constexpr long kErrorModelRecords = 20;

// One record per geometry, in order, under name. A save that fails leaves
// the rebuild as it was: the model only helps whoever looks into the case.
inline void SaveErrorModel(const char* name, const std::vector<KROGeometry*>& geometries) {
  if (KROM2PyxErrorModel == 0 || !KROM2PyxSaveErrorModel) return;
  try {
    KROM2PyxDebugInfos infos(kErrorModelRecords);
    for (KROGeometry* g : geometries) infos.Append(g);
    std::vector<char> text(name, name + std::strlen(name) + 1);
    KROM2PyxSaveErrorModel(text.data(), infos);
  } catch (...) {  // see above
  }
}

}  // namespace kro_m2pyx

#endif
