// Subsets of vertex reps.
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSubset.h"

KROhkChainMaster* KROhkSubset0D::GetCellChain() const { return GetContext()->GetChain(KROhkContext::VRep); }

KROhkChainMaster* KROhkSubset0D::GetBoundingCellChain() const {
  KROhkFail(12001, "TopologicalOperators/Thick.m/src/KROhkSubset0D.h");
}
