// Subsets of the edge reps laid on one surface rep.
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkSubset.h"
#include "KROhkSurfRep.h"

namespace {
// The row of these subsets in the debug pilot's unit table.
const int kSubsetOnSRepRow = 130;
}  // namespace

KROhkSubset1DOnSRep::KROhkSubset1DOnSRep(KROhkContext* context, KROhkSurfRep* surfRep)
    : KROhkSubset1D(context, context->GetChain(KROhkContext::ERep)), _sharedSRep(surfRep) {}

void KROhkSubset1DOnSRep::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkSubset1D::Dump(out, level, flags);
  out << "   KROhkSubset1DOnSRep :\n      _SharedSRep = " << (_sharedSRep ? _sharedSRep->GetNumber() : 0) << "\n";
}

void KROhkSubset1DOnSRep::Initialize(KROhkSubsetFilter filter, void* data) {
  const int16_t trace = KROhkDbgPilot::Get()->GetDbg(kSubsetOnSRepRow);
  if (trace) KROPLXOutput::std_out << " KROhkSubset1DOnSRep::Initialize\n";
  if (!_sharedSRep) return;
  for (int i = 0; i < _sharedSRep->GetNbEReps(); ++i) {
    KROhkEdgeRep* e = _sharedSRep->GetERep(i);
    if (e && e->GetStatus() == 0 && (!filter || filter(e, data))) AddCellRep(e);
  }
  if (trace >= 2) Dump(KROPLXOutput::std_out, 0, 0);
}

int16_t KROhkSubset1DOnSRep::IsCandidate(KROhkCellRep* cell) const {
  if (!KROhkSubset1D::IsCandidate(cell)) return 0;
  KROhkEdgeRep* e = KROhkEdgeRep::Cast(cell);
  return e && _sharedSRep && _sharedSRep->FindERep(e) ? 1 : 0;
}

KROhkSubset* KROhkSubset1DOnSRep::CreateSubset(KROhkContext* context, int16_t dimension) const {
  if (dimension == 1) return new KROhkSubset1DOnSRep(context, _sharedSRep);
  return KROhkSubset1D::CreateSubset(context, dimension);
}
