// Subsets of face reps, bounded by edge reps.
#include "KROhkContext.h"
#include "KROhkFaceRep.h"
#include "KROhkSubset.h"

KROhkChainMaster* KROhkSubset2D::GetCellChain() const { return GetContext()->GetChain(KROhkContext::FRep); }

KROhkChainMaster* KROhkSubset2D::GetBoundingCellChain() const { return GetContext()->GetChain(KROhkContext::ERep); }

void KROhkSubset2D::ClearCaches() {
  _ancestorKnown = false;
  _ancestor = nullptr;
}

KROhkVertexRep* KROhkSubset2D::GetCommonAncestorVRep() {
  if (_ancestorKnown) return _ancestor;
  KROhkVertexRep* common = nullptr;
  for (int32_t i = 0; i < GetNbCellReps(); ++i) {
    KROhkVertexRep* v = static_cast<KROhkFaceRep*>(GetCellRep(i))->GetCommonAncestorVRep();
    if (!v || (common && v != common)) {
      common = nullptr;
      break;
    }
    common = v;
  }
  _ancestor = common;
  _ancestorKnown = true;
  return _ancestor;
}
