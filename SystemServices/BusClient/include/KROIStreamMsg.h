#ifndef KROIStreamMsg_h
#define KROIStreamMsg_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROBusTie.h"
#include "KRODictionary.h"

// How a message moves its data: every message class implements it.
class KRO_BUSCLIENT_EXPORT KROIStreamMsg : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIStreamMsg)
 public:
  // Rebuilds the message's own fields from received data (length bytes). 0 or a failure code.
  virtual HRESULT UnstreamData(const char* data, int length) = 0;
  // Gives a buffer holding the message's data and its length. 0 or a failure code.
  virtual HRESULT StreamData(char** data, int* length) = 0;
  // Releases a buffer given by StreamData. 0.
  virtual HRESULT FreeStreamData(char* data, int length) = 0;
  // Lets the message fix its own addressing before it is sent. 0 or a failure code.
  virtual HRESULT PrepareToSend() = 0;
};
KRO_DECLARE_HANDLER(KROIStreamMsg);

// Adapter presenting an implementation class with the four operations above
// through KROIStreamMsg.
template <class Impl>
class KROTieStreamMsg : public KROTieBase<KROIStreamMsg> {
 public:
  explicit KROTieStreamMsg(KROBaseUnknown* impl) : KROTieBase<KROIStreamMsg>(impl) {}
  HRESULT UnstreamData(const char* data, int length) override { return Self()->UnstreamData(data, length); }
  HRESULT StreamData(char** data, int* length) override { return Self()->StreamData(data, length); }
  HRESULT FreeStreamData(char* data, int length) override { return Self()->FreeStreamData(data, length); }
  HRESULT PrepareToSend() override { return Self()->PrepareToSend(); }

 private:
  Impl* Self() { return static_cast<Impl*>(_impl); }
};

// Registers, in a source file of a message class, the adapter that presents
// it through KROIStreamMsg (creation function CreateTIEKROIStreamMsg<Class>).
#define KRO_BUS_TIE_STREAMMSG(Class)                                                         \
  KROBaseUnknown* CreateTIEKROIStreamMsg##Class(KROBaseUnknown* impl) {                      \
    return impl ? new KROTieStreamMsg<Class>(impl) : nullptr;                                \
  }                                                                                          \
  static KROFillDictionary kro_fill_KROIStreamMsg_##Class(#Class, "KROIStreamMsg",           \
                                                          CreateTIEKROIStreamMsg##Class);

#endif
