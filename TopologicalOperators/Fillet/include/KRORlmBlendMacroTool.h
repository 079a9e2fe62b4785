#ifndef KRORlmBlendMacroTool_h
#define KRORlmBlendMacroTool_h
// The relimitation macro tool of a blend's border ribbons: the ribbon
// framework's, with what a blend knows of the side its face lies on.
//
// Where a border ribbon leaves its support face across a sharp edge onto
// the next face, the blend's section on that face's surface runs on the
// face only when the blend lies on the side of the support face towards
// which the next face turns: across a convex edge the next face turns to
// the support's material side, across a concave one away from it. A blend
// on the other side (a fillet adding matter in a re-entrant corner, whose
// ends stand outside the end faces) runs on the next face's complement,
// which the sewing then joins back to the face: the end face grows by the
// blend's section. Every other candidate is typed by the framework.
#include <cstdint>

class KRODomain;
class KROFace;

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KRORlmMacroTool.h"

class KRO_BREPOPS_EXPORT KRORlmBlendMacroTool : public KRORlmMacroTool {
  KRO_DECLARE_CLASS_POOL(KRORlmBlendMacroTool)
 public:
  using KRORlmMacroTool::KRORlmMacroTool;
  KRORlmBlendMacroTool(const KRORlmBlendMacroTool&) = delete;
  KRORlmBlendMacroTool& operator=(const KRORlmBlendMacroTool&) = delete;

  // 2 (the complement) for a candidate face across a sharp edge that turns
  // away from the blend's side of the support face; the framework's type
  // otherwise.
  int GetTypeOfRlm(int d, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                   KROTopRibSupport* candidate) override;

  // The side of the support face (1 the side it looks out to, -1 the
  // other, 0 unknown) on which the skin's face lies, read at a point of the
  // skin's face away from its borders: the middle of its surface's limits.
  static int SideOfSkin(KROFace* support, KRODomain* shell, KROFace* skin, const KROMathPoint& at);
};

#endif
