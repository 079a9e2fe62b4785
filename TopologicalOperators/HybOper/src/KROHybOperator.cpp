#include "KROHybOperator.h"

#include "KROExtrapolOperator.h"

KROExtrapolOperator::~KROExtrapolOperator() = default;

KROHybOperator::~KROHybOperator() = default;
short KROHybOperator::GetLevel() const { return -1; }
void KROHybOperator::SetExtrapolModeOn() {}
void KROHybOperator::SetExtrapolOperator(KROExtrapolOperator*) {}
double KROHybOperator::GetDistance(KRODomain*) { return 0.0; }
