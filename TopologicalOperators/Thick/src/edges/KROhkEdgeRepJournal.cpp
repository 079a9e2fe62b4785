// The process-wide switch of the edge reps' journal traces.
#include "KROhkEdgeRep.h"

namespace {
int16_t g_journal = 0;
}  // namespace

void KROhkEdgeRep::SetJournalTraces(int16_t on) { g_journal = on; }
int16_t KROhkEdgeRep::GetJournalTraces() { return g_journal; }
