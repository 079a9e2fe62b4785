#ifndef KRORlmRibLists_h
#define KRORlmRibLists_h
// Small readings shared by the self-intersection's passes over relimitation
// ribbons: a ribbon's relimitation tool and the skin it relimits, and lists
// of ribbons kept without repeats.
#include <algorithm>
#include <vector>

#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROTopRib.h"

namespace kro_rlm_lists {

inline KRORlmMacroTool* RlmToolOf(const KROTopRib* ribbon) {
  return ribbon ? dynamic_cast<KRORlmMacroTool*>(ribbon->GetMacroTool()) : nullptr;
}

// The skin the ribbon relimits (0 for a ribbon of no relimitation tool).
inline int SkinOf(const KROTopRib* ribbon) {
  KRORlmMacroTool* t = RlmToolOf(ribbon);
  return t ? t->GetSkinToRlm() : 0;
}

inline bool Holds(const std::vector<KRORlmRib*>& list, const KRORlmRib* r) {
  return std::find(list.begin(), list.end(), r) != list.end();
}

inline void AddOnce(std::vector<KRORlmRib*>& list, KRORlmRib* r) {
  if (r && !Holds(list, r)) list.push_back(r);
}

}  // namespace kro_rlm_lists

#endif
