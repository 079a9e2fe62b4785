// The offset sweep: a shell profile moved by offset distances. Without a
// geometric definition it only checks its profile.
#include "KROBody.h"
#include "KRODomain.h"
#include "KROSweepKinds.h"

KROOffstEngine::KROOffstEngine(KROGeoFactory* factory, KROBody* profile, double offset, KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, nullptr, journal), _first(offset) {
  _type = KROSweepOffset;
}

KROOffstEngine::KROOffstEngine(KROGeoFactory* factory, KROBody* profile, double first, double second,
                               KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, nullptr, journal), _first(first), _second(second), _two(1) {
  _type = KROSweepOffset;
}

KROOffstEngine::~KROOffstEngine() = default;

KROBody* KROOffstEngine::SweepCnt(KROGeoFactory*) {
  // The center waits for the geometric definition: nothing is built.
  return nullptr;
}

void KROOffstEngine::SetVerifProfile() {
  if (!_profile) RaiseInput(2, "TopOpInInvalidProfileBody");
  for (int32_t i = 1; i <= _profile->GetNbDomains(); ++i)
    if (_profile->GetDomain(i)->GetLowDimension() != 2) RaiseInput(7, "TopOpInInvalidDimension");
  RaiseInternal(14, "TopOpIntNotImplemented");
}
