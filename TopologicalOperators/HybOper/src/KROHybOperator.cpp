#include "KROHybOperator.h"

KROHybOperator::~KROHybOperator() = default;
short KROHybOperator::GetLevel() const { return -1; }
void KROHybOperator::SetExtrapolModeOn() {}
void KROHybOperator::SetExtrapolOperator(KROExtrapolOperator*) {}
double KROHybOperator::GetDistance(KRODomain*) { return 0.0; }
