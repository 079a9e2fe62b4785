// Bus descriptors and the connection factory.
#include "KROCommunicatorFactory.h"

#include <cstring>

#include "KROBusInternal.h"

KRO_IMPLEMENT_CLASS(KROICommunicatorFactory, KROBaseUnknown, "System")
KRO_IMPLEMENT_CLASS(KROCommunicatorFactory, KROBaseUnknown, "System")

KROICommunicatorFactory::KROICommunicatorFactory() = default;
KROICommunicatorFactory::~KROICommunicatorFactory() = default;

// A bus for which no contact can be made gives null, so callers test the result before using it.
KROICommunicator* KROICommunicatorFactory::GetConnection(KROBusDescriptor bus) {
  BusContact* contact = FindOrCreateContact(bus);
  return contact ? contact->GetCommunicator() : nullptr;
}

KROCommunicatorFactory::KROCommunicatorFactory() = default;
KROCommunicatorFactory::~KROCommunicatorFactory() = default;

KROICommunicator* KROCommunicatorFactory::GetConnection(KROBusDescriptor bus) {
  return KROICommunicatorFactory::GetConnection(bus);
}

// Starts from the default descriptor, so a null name means the default bus and word[0] keeps its
// default value. The name is copied through a 12-byte buffer over the words from word[1] on. The
// second argument has no effect.
KROBusDescriptor KROCommunicatorFactory::GetBusDescriptor(const char* busName, const char*) {
  KROBusDescriptor d = KROGetDefaultBus();
  if (!busName) return d;
  char name[12];
  KROBusCopyName(name, busName, 12);
  std::memcpy(&d.word[1], name, 12);
  return d;
}
