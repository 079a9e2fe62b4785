// Subsets of edge reps, bounded by vertex reps.
#include "KROhkContext.h"
#include "KROhkSubset.h"

KROhkChainMaster* KROhkSubset1D::GetBoundingCellChain() const { return GetContext()->GetChain(KROhkContext::VRep); }

KROhkSubset* KROhkSubset1D::CreateSubset(KROhkContext* context, int16_t dimension) const {
  if (dimension == 1) return new KROhkSubset1D(context, _cellChain);
  return KROhkSubset::CreateSubset(context, dimension);
}
