// The relimitation macro tool of a blend's border ribbons.
#include "KRORlmBlendMacroTool.h"

#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopSharpness.h"
#include "KROVertex.h"

KRO_DEFINE_CLASS_POOL(KRORlmBlendMacroTool, 10)

int KRORlmBlendMacroTool::SideOfSkin(KROFace* support, KRODomain* shell, KROFace* skin, const KROMathPoint& at) {
  // Tells on which side of the support the skin lies near the given point: 1 for the side of the
  // oriented normal, -1 for the opposite one, 0 when it cannot be decided. The middle of the skin
  // surface's parameter box stands for the whole skin.
  if (!support || !skin || !support->GetSurface() || !skin->GetSurface()) return 0;
  KROSurParam onSupport;
  KROMathDirection normal;
  if (!support->GetSurface()->GetParamOfPoint(at, onSupport) || !support->EvalNormal(onSupport, normal)) return 0;
  int16_t side = 1;
  if (shell && (!shell->Owns(support, &side) || (side != 1 && side != -1))) return 0;
  KROSurLimits limits;
  skin->GetSurface()->GetLimits(limits);
  KROMathPoint inside;
  skin->GetSurface()->Evaluate((limits.GetUMin() + limits.GetUMax()) / 2, (limits.GetVMin() + limits.GetVMax()) / 2,
                               &inside);
  const KROMathVector n(normal);
  // The shell holds a volume's faces looking out with -1, a skin's with +1.
  if (shell && shell->GetOwningCell()) side = static_cast<int16_t>(-side);
  // The scalar product measures the offset along the normal, with the shell's sign applied: an
  // offset of 5 with side -1 gives -5 and so the answer -1. Offsets within the resolution count as
  // undecided.
  const double along = (inside - at) * n * side;
  const double resolution = skin->GetFactory() ? skin->GetFactory()->GetResolution() : 0.0;
  if (along > resolution) return 1;
  if (along < -resolution) return -1;
  return 0;
}

int KRORlmBlendMacroTool::GetTypeOfRlm(int d, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                                       KROTopRibSupport* candidate) {
  const int type = KRORlmMacroTool::GetTypeOfRlm(d, nuplet, index, contact, candidate);
  // Only a base answer of 1 is reconsidered, and only without a parting element and on the support
  // that is not the skin.
  if (type != 1 || !nuplet || !candidate || GetPartingElement()) return type;
  const int skinIndex = GetSkinToRlm();
  if ((skinIndex != 1 && skinIndex != 2) || index == skinIndex) return type;
  KROTopRibSupport* own = nuplet->GetSupp(index);
  KROTopRibSupport* skin = nuplet->GetSupp(skinIndex);
  auto* f = own ? dynamic_cast<KROFace*>(own->GetSuppCell()) : nullptr;
  auto* g = dynamic_cast<KROFace*>(candidate->GetSuppCell());
  auto* s = skin ? dynamic_cast<KROFace*>(skin->GetSuppCell()) : nullptr;
  KROCell* link = contact.GetLinkCell();
  KROVertex* v = contact.GetEndVertex();
  if (!f || !g || !s || !v || !v->GetPoint() || !link || link->GetDimension() != 1) return type;
  auto* e = static_cast<KROEdge*>(link);
  KROCrvParam t;
  KROTopSharpness sharpness;
  // The edge must have sharpness 1 at the contact vertex; if the evaluation fails, the base answer
  // stands.
  if (!v->GetParamOnEdgeCurve(e, t) || !KROEvalSharpness(e, f, g, t, sharpness) || sharpness.sharpness != 1)
    return type;
  const int side = SideOfSkin(f, GetSupportDomain(index), s, v->GetPoint()->GetMathPoint());
  // Across a convex edge the next face turns to the material side (-1 of
  // the outward normal), across a concave one to the outward side.
  return side != 0 && side == sharpness.convexity ? 2 : type;
}
