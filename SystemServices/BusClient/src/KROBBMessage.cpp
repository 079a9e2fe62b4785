/*
 * Defines the base class of the bus messages, whose copy and assignment only pass the call on to
 * KROBaseUnknown.
 */
#include "KROBBMessage.h"

KRO_IMPLEMENT_CLASS(KROBBMessage, KROBaseUnknown, "System")

KROBBMessage::KROBBMessage() = default;
KROBBMessage::KROBBMessage(const KROBBMessage& other) : KROBaseUnknown(other) {}
KROBBMessage& KROBBMessage::operator=(const KROBBMessage& other) {
  KROBaseUnknown::operator=(other);
  return *this;
}
KROBBMessage::~KROBBMessage() = default;
