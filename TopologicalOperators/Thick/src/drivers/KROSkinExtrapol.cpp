// The extrapolation of skin borders over the thickness operator.
#include "KROSkinExtrapol.h"

#include "KROThick.h"

// Extends the border edges of a skin by passing edges, values and modes to a thickness operator it
// owns, whose Run does the work and whose body is the result.
KROSkinExtrapol::KROSkinExtrapol(KROBody* body, KROPLXJournalList* journal)
    : _thick(std::make_unique<KROThick>(body, journal)) {}

KROSkinExtrapol::~KROSkinExtrapol() = default;

void KROSkinExtrapol::Append(KROEdge* edge, double value) { _thick->Append(edge, value); }

void KROSkinExtrapol::Append(const KROListPtrKROEdge& edges, double value) { _thick->Append(edges, value); }

void KROSkinExtrapol::SetDefaultExtrapolationValue(double value) { _thick->SetDefaultExtrapolationValue(value); }

// Values other than 0 and 1 leave the mode unchanged. Set it before appending edges, since
// KROThick reads the propagation at each Append and not at Run.
void KROSkinExtrapol::SetPropagationMode(int16_t mode) {
  if (mode == 0) _thick->SetPropagationOff();
  if (mode == 1) _thick->SetPropagationOn();
}

void KROSkinExtrapol::SetFreezeMode(KROBodyFreezeMode mode) { _thick->SetFreezeMode(mode); }

void KROSkinExtrapol::Run() { _thick->Run(); }

KROBody* KROSkinExtrapol::GetResult() const { return _thick->GetResult(); }

KROPLXJournalList* KROSkinExtrapol::GetJournal() const { return _thick->GetJournal(); }
