#ifndef KROBBMessage_h
#define KROBBMessage_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include <new>

#include "KRODictionary.h"
#include "KROLateTypes.h"

// Base class of bus messages. A message class derives from it, presents
// itself through KROIStreamMsg (KRO_BUS_TIE_STREAMMSG) and registers its
// creation by name (KRO_BUS_MESSAGE_CREATION) so that a receiving process
// can make it from the class name in a header.
class KRO_BUSCLIENT_EXPORT KROBBMessage : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROBBMessage)
 public:
  KROBBMessage();
  KROBBMessage(const KROBBMessage& other);
  KROBBMessage& operator=(const KROBBMessage& other);

 protected:
  ~KROBBMessage() override;
};

// Admits a message class for reception: a received header naming a class
// creates an object only when the class was admitted here or declared with
// KROICommunicator::DeclareEventManaged. 0, or E_FAIL for an empty name.
KRO_BUSCLIENT_EXTERN_C HRESULT KROBusRegisterMessageClass(const char* messageClass);
// 1 when the class was admitted, else 0 (names compared over 64 characters).
KRO_BUSCLIENT_EXTERN_C int KROBusIsMessageClassRegistered(const char* messageClass);

// Creation by name of a message class (a code extension of the late type
// named after the class), as a template and a registration macro.
template <class Message>
class KROBusMessageCreator : public KROICreateInstance {
 public:
  const KROMetaClass* GetMetaObject() const override { return KROICreateInstance::MetaObject(); }
  HRESULT CreateInstance(void** instance) override {
    if (!instance) return E_UNEXPECTED;
    Message* m = new (std::nothrow) Message;
    *instance = static_cast<KROBaseUnknown*>(m);
    return m ? S_OK : E_UNEXPECTED;
  }
};

// In a source file of the message class: registers its creation by name
// under the class name and admits the class for reception.
#define KRO_BUS_MESSAGE_CREATION(Class)                                                              \
  KROBaseUnknown* CreateTIEKROICreateInstance##Class##_CreateExt(KROBaseUnknown*) {                  \
    return new KROBusMessageCreator<Class>;                                                          \
  }                                                                                                  \
  static KROFillDictionary kro_fill_KROICreateInstance_##Class(#Class, "KROICreateInstance",         \
                                                               CreateTIEKROICreateInstance##Class##_CreateExt); \
  static const HRESULT kro_bus_admit_##Class __attribute__((unused)) = KROBusRegisterMessageClass(#Class);

#endif
