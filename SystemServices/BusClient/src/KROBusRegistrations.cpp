// The interfaces of the bus client with their identifiers, the adapters of
// the message extension, and what the library registers when it is loaded.
#include <cstring>

#include "KROBBMessage.h"
#include "KROBusInternal.h"
#include "KROBusTie.h"
#include "KROCommMsg.h"
#include "KRODictionary.h"
#include "KROIBBStreamer.h"
#include "KROICommMsg.h"
#include "KROICommunicator.h"
#include "KROIMessageReceiver.h"
#include "KROIStreamMsg.h"

// The identifiers are what QueryInterface searches by, as in BusContact::GetCommunicator, so no
// two interfaces may share one.
KRO_BUS_IMPLEMENT_INTERFACE(KROICommunicator, 0x8896B905, 0xC666, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00, 0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROICommunicatorLoop, 0x8AAFED57, 0x5113, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00,
                            0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROICommMsg, 0x88AE2223, 0xA449, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00, 0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROIGetCommMsg, 0x8C8E3A55, 0x35C7, 0x0000, 0x02, 0x80, 0x03, 0x0F, 0x1D, 0x00, 0x00, 0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROIMessageReceiver, 0x889174DD, 0xC8FF, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00,
                            0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROIStreamMsg, 0x88AEF79E, 0xF0B3, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00, 0x00)
KRO_BUS_IMPLEMENT_INTERFACE(KROIBBStreamer, 0x8B92BE8F, 0x5B15, 0x0000, 0x02, 0x80, 0x02, 0x0C, 0x81, 0x00, 0x00, 0x00)

namespace {

// The message extension through its two interfaces.
class TieCommMsg : public KROTieBase<KROICommMsg> {
 public:
  // impl must be a KROCommMsg, since Self() casts it without a check. OnCommMsgExtension meets
  // this by asking for the extension by KROCommMsg's metaobject.
  explicit TieCommMsg(KROBaseUnknown* impl) : KROTieBase<KROICommMsg>(impl) {}
  const char* GetMessageClass() override { return Self()->GetMessageClass(); }
  HRESULT SetMessageClass(const char* c) override { return Self()->SetMessageClass(c); }
  const char* GetDestinatorAppClass() override { return Self()->GetDestinatorAppClass(); }
  HRESULT SetDestinatorAppClass(const char* c) override { return Self()->SetDestinatorAppClass(c); }
  HRESULT SetDestinatorAppType(unsigned int t) override { return Self()->SetDestinatorAppType(t); }
  unsigned int GetDestinatorAppType() override { return Self()->GetDestinatorAppType(); }
  KROBusDescriptor GetDestinatorBus() override { return Self()->GetDestinatorBus(); }
  HRESULT SetDestinatorBus(const KROBusDescriptor& b) override { return Self()->SetDestinatorBus(b); }
  HRESULT SetDestinatorDomain(const KROBusDescriptor& d) override { return Self()->SetDestinatorDomain(d); }
  HRESULT GetDestinatorDomain(KROBusDescriptor* d) override { return Self()->GetDestinatorDomain(d); }
  unsigned int GetMessageSpecifiers() override { return Self()->GetMessageSpecifiers(); }
  HRESULT SetMessageSpecifiers(unsigned int bits, int reset) override { return Self()->SetMessageSpecifiers(bits, reset); }
  HRESULT Answers(KROICommMsg* answer) override {
    // The extension's Answers takes a handle where the interface passes a bare pointer, so the
    // pointer is wrapped for the length of the call.
    KROICommMsg_var handle(static_cast<KROBaseUnknown*>(answer));
    return Self()->Answers(handle);
  }
  const char* GetSenderUsername() override { return Self()->GetSenderUsername(); }
  const char* GetSenderHostname() override { return Self()->GetSenderHostname(); }

 private:
  KROCommMsg* Self() { return static_cast<KROCommMsg*>(_impl); }
};

class TieGetCommMsg : public KROTieBase<KROIGetCommMsg> {
 public:
  explicit TieGetCommMsg(KROBaseUnknown* impl) : KROTieBase<KROIGetCommMsg>(impl) {}
  // Gives the holder of an interface the concrete KROCommMsg behind it, for work that KROICommMsg
  // does not offer.
  KROCommMsg* GetIt() override { return static_cast<KROCommMsg*>(_impl)->GetIt(); }
};

// Common to both interfaces of the message extension, with Tie choosing the adapter. Both ask for
// the extension by the same metaobject, so what is set through KROICommMsg on an object is seen by
// the KROCommMsg reached through KROIGetCommMsg.
template <class Tie>
KROBaseUnknown* OnCommMsgExtension(KROBaseUnknown* object) {
  KROBaseUnknown* ext = KROGetDataExtension(object, KROCommMsg::MetaObject(), KROBusCreateCommMsg);
  // No extension means no interface: the caller gets null and no tie is made.
  if (!ext) return nullptr;
  KROBaseUnknown* tie = new Tie(ext);
  // Gives back the reference obtained above; the tie stays as the holder of the extension.
  ext->Release();
  return tie;
}

// Load-time registrations, in order, and their release at unload.
struct BusClientRegistrations {
  // Each entry links a class or late type name and an interface name to the function that makes
  // the adapter. The names are plain strings, so a misspelt one still compiles and shows only when
  // the interface is asked for.
  BusClientRegistrations() {
    // The adapters: implementations (by class name) and extensions (by the
    // late type they extend).
    KROFillDictionary("KROBBServiceMsg", KROIStreamMsg::MetaObject()->ClassName(),
                      CreateTIEKROIStreamMsgKROBBServiceMsg);
    // The key is the late type given in KRO_IMPLEMENT_CLASS_KIND, not the name of the extension
    // class KROBBServiceMsg_CreateExt.
    KROFillDictionary("KROBBServiceMsg", KROICreateInstance::MetaObject()->ClassName(),
                      CreateTIEKROICreateInstanceKROBBServiceMsg_CreateExt);
    // Must match the late type in KROBBStreamImpl::MetaObject.
    KROFillDictionary("KRONull", KROIBBStreamer::MetaObject()->ClassName(), CreateTIEKROIBBStreamerKROBBStreamImpl);
    // Entered for the root class, from which the messages derive. KROBBServiceMsg::PrepareToSend
    // depends on this when it asks its own object for KROICommMsg.
    KROFillDictionary("KROBaseUnknown", KROICommMsg::MetaObject()->ClassName(), CreateTIEKROICommMsgKROCommMsg);
    KROFillDictionary("KROBaseUnknown", KROIGetCommMsg::MetaObject()->ClassName(), CreateTIEKROIGetCommMsgKROCommMsg);
    // A communicator has a separate adapter for each of its two interfaces, so both this entry and
    // the next are needed.
    KROFillDictionary("KROCommunicator", KROICommunicator::MetaObject()->ClassName(),
                      CreateTIEKROICommunicatorKROCommunicator);
    KROFillDictionary("KROCommunicator", KROICommunicatorLoop::MetaObject()->ClassName(),
                      CreateTIEKROICommunicatorLoopKROCommunicator);
    KROFillDictionary("KROMessageReceiver", KROIMessageReceiver::MetaObject()->ClassName(),
                      CreateTIEKROIMessageReceiverKROMessageReceiver);
    // The shared mutex of the connections.
    KROBusCreateSharedLock();
    // The interfaces' metaobjects are entered under their names and
    // identifiers by the calls above.
    // Only the message extension can be made through its metaobject.
    const_cast<KROMetaClass*>(KROCommMsg::MetaObject())->SetCreateItself(KROBusCreateCommMsg);
    // The library's own message class can be received.
    KROBusRegisterMessageClass("KROBBServiceMsg");
  }
  // The name tables allocate again when used after this, but the shared lock is gone, so
  // connections must be finished by the time the library is unloaded.
  ~BusClientRegistrations() {
    KROBusReleaseNameTables();
    KROBusDestroySharedLock();
  }
};
// The one instance whose construction and destruction do the work at load and unload. The name
// tables it calls keep their lock and admitted set in function-local statics, so it does not
// matter which file is initialized first.
BusClientRegistrations g_registrations;

}  // namespace

// A plain function around the template, so that the adapter can be declared and entered in the
// dictionary under its own name.
KROBaseUnknown* CreateTIEKROICommMsgKROCommMsg(KROBaseUnknown* object) { return OnCommMsgExtension<TieCommMsg>(object); }

KROBaseUnknown* CreateTIEKROIGetCommMsgKROCommMsg(KROBaseUnknown* object) {
  return OnCommMsgExtension<TieGetCommMsg>(object);
}
