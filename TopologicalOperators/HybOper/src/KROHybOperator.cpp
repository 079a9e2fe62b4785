#include "KROHybOperator.h"

#include "KROExtrapolOperator.h"

KROExtrapolOperator::~KROExtrapolOperator() = default;

KROHybOperator::~KROHybOperator() = default;
short KROHybOperator::GetLevel() const { return -1; }
void KROHybOperator::SetExtrapolModeOn() {}
void KROHybOperator::SetExtrapolOperator(KROExtrapolOperator*) {}
double KROHybOperator::GetDistance(KRODomain*) { return 0.0; }

// The defined bodies of the abstract operations: an override may call them
// qualified to get the interface's neutral answer.
void KROHybOperator::SetTolerance(double) {}
double KROHybOperator::GetTolerance() const { return 0.0; }
KROGeoFactory* KROHybOperator::GetFactory() const { return nullptr; }
KROPLXJournalList* KROHybOperator::GetReport() const { return nullptr; }
void KROHybOperator::SetSoftwareConfiguration(KROSoftwareConfiguration*) {}
KROSoftwareConfiguration* KROHybOperator::GetSoftwareConfiguration() const { return nullptr; }
KROBody* KROHybOperator::GetWorkingBody() const { return nullptr; }
