#ifndef KROCommunicatorFactory_h
#define KROCommunicatorFactory_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROBusDescriptor.h"
#include "KROICommunicator.h"

// Entry point of applications: the connection to a bus.
class KRO_BUSCLIENT_EXPORT KROICommunicatorFactory : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROICommunicatorFactory)
 public:
  // The connection to the bus (the same object at every call for one bus),
  // as a reference that the caller releases; none when the bus's daemon
  // cannot be reached.
  static KROICommunicator* GetConnection(KROBusDescriptor bus);

 protected:
  KROICommunicatorFactory();
  ~KROICommunicatorFactory() override;
};

// Makes bus descriptors and hands out connections.
class KRO_BUSCLIENT_EXPORT KROCommunicatorFactory : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROCommunicatorFactory)
 public:
  KROCommunicatorFactory();
  // As KROICommunicatorFactory::GetConnection.
  virtual KROICommunicator* GetConnection(KROBusDescriptor bus);
  // No bus name: the default bus. Otherwise word 0 is 0 and bytes 4 to 15
  // hold the first 12 characters of the name, zero-filled. The host name does
  // not change the result.
  virtual KROBusDescriptor GetBusDescriptor(const char* busName, const char* hostName);

 protected:
  ~KROCommunicatorFactory() override;
};

#endif
