// The typed stream offered to any component: a data extension holding a
// data message, presented through KROIBBStreamer.
#include "KROBBDataMessage.h"
#include "KROBusInternal.h"
#include "KROBusTie.h"
#include "KROIBBStreamer.h"
#include "KROLateTypes.h"

// Every operation of the streamer: result, name, parameters, arguments.
#define KRO_BB_STREAMER_OPS(X)                                                                 \
  X(HRESULT, BeginStream, (), ())                                                              \
  X(HRESULT, StreamByte, (char v), (v))                                                        \
  X(HRESULT, StreamShort, (short v), (v))                                                      \
  X(HRESULT, StreamUnsignedShort, (unsigned short v), (v))                                     \
  X(HRESULT, StreamInt, (int v), (v))                                                          \
  X(HRESULT, StreamUnsigned, (unsigned int v), (v))                                            \
  X(HRESULT, StreamFloat, (float v), (v))                                                      \
  X(HRESULT, StreamDouble, (double v), (v))                                                    \
  X(HRESULT, StreamString, (const char* t), (t))                                               \
  X(HRESULT, StreamFixedByteArray, (const char* p, unsigned int n), (p, n))                    \
  X(HRESULT, StreamVariableByteArray, (const char* p, unsigned int n), (p, n))                 \
  X(HRESULT, StreamFixedIntArray, (const int* p, unsigned int n), (p, n))                      \
  X(HRESULT, StreamVariableIntArray, (const int* p, unsigned int n), (p, n))                   \
  X(HRESULT, StreamFixedUnsignedArray, (const unsigned int* p, unsigned int n), (p, n))        \
  X(HRESULT, StreamVariableUnsignedArray, (const unsigned int* p, unsigned int n), (p, n))     \
  X(HRESULT, StreamFixedShortArray, (const short* p, unsigned int n), (p, n))                  \
  X(HRESULT, StreamVariableShortArray, (const short* p, unsigned int n), (p, n))               \
  X(HRESULT, StreamFixedUnsignedShortArray, (const unsigned short* p, unsigned int n), (p, n)) \
  X(HRESULT, StreamVariableUnsignedShortArray, (const unsigned short* p, unsigned int n), (p, n)) \
  X(HRESULT, StreamFixedFloatArray, (const float* p, unsigned int n), (p, n))                  \
  X(HRESULT, StreamVariableFloatArray, (const float* p, unsigned int n), (p, n))               \
  X(HRESULT, StreamFixedDoubleArray, (const double* p, unsigned int n), (p, n))                \
  X(HRESULT, StreamVariableDoubleArray, (const double* p, unsigned int n), (p, n))             \
  X(char*, EndStream, (unsigned int* n), (n))                                                  \
  X(HRESULT, ResetStreamData, (), ())                                                          \
  X(HRESULT, BeginUnstream, (const char* p, unsigned int n), (p, n))                           \
  X(HRESULT, UnstreamByte, (char* v), (v))                                                     \
  X(HRESULT, UnstreamShort, (short* v), (v))                                                   \
  X(HRESULT, UnstreamUnsignedShort, (unsigned short* v), (v))                                  \
  X(HRESULT, UnstreamInt, (int* v), (v))                                                       \
  X(HRESULT, UnstreamUnsigned, (unsigned int* v), (v))                                         \
  X(HRESULT, UnstreamFloat, (float* v), (v))                                                   \
  X(HRESULT, UnstreamDouble, (double* v), (v))                                                 \
  X(HRESULT, UnstreamString, (char* t, unsigned int n), (t, n))                                \
  X(HRESULT, UnstreamFixedByteArray, (char* p, unsigned int n), (p, n))                        \
  X(HRESULT, UnstreamVariableArrayLength, (int* n), (n))                                       \
  X(HRESULT, UnstreamNeededStringLength, (unsigned int* n), (n))                               \
  X(HRESULT, UnstreamFixedFloatArray, (float* p, unsigned int n), (p, n))                      \
  X(HRESULT, UnstreamFixedDoubleArray, (double* p, unsigned int n), (p, n))                    \
  X(HRESULT, UnstreamFixedShortArray, (short* p, unsigned int n), (p, n))                      \
  X(HRESULT, UnstreamFixedUnsignedShortArray, (unsigned short* p, unsigned int n), (p, n))     \
  X(HRESULT, UnstreamFixedIntArray, (int* p, unsigned int n), (p, n))                          \
  X(HRESULT, UnstreamFixedUnsignedArray, (unsigned int* p, unsigned int n), (p, n))            \
  X(HRESULT, EndUnstream, (), ())

// Data extension of every component: one data message per object.
class KROBBStreamImpl : public KROExtension {
  KRO_DECLARE_CLASS(KROBBStreamImpl)
 public:
  // _data is set only here and is not replaced later, so the forwarding members use it without a
  // null check. The destructor gives back the reference obtained here.
  KROBBStreamImpl() : _data(new KROBBDataMessage) {}
// Turns each row of the list into a member that passes its arguments on to the data message. The
// row for StreamInt becomes HRESULT StreamInt(int v) { return _data->StreamInt(v); }. Parameters
// and arguments come wrapped in their own brackets, so the comma in (p, n) does not split the
// macro's arguments.
#define KRO_BB_FORWARD(R, Name, Params, Args) \
  R Name Params { return _data->Name Args; }
  // The list is expanded here and again in TieStreamer, so a new row reaches both classes at once.
  // KROBBDataMessage needs a member of that name, and KROIBBStreamer a virtual function with the
  // same signature, or the build stops.
  KRO_BB_STREAMER_OPS(KRO_BB_FORWARD)
#undef KRO_BB_FORWARD

 protected:
  // Protected, so outside code ends the object through its reference count and not with delete.
  // The message is released rather than deleted, in case someone else still holds a reference to
  // it.
  ~KROBBStreamImpl() override { _data->Release(); }

 private:
  // Carries the stream between calls: what BeginStream starts, the Stream calls and EndStream
  // continue on this same message.
  KROBBDataMessage* _data;
};

// Data extension of the null late type, which every component has.
const KROMetaClass* KROBBStreamImpl::MetaObject() {
  // Made on the first call, so code that runs during start-up gets a valid metaobject whatever
  // order the files are initialized in. The late type "KRONull" must stay the same as the name
  // under which BusClientRegistrations enters the streamer's adapter.
  static const KROMetaClass* m =
      fct_RetrieveMetaObject("KROBBStreamImpl", KROMetaKindExtension, KROBBMessage::MetaObject(), "KRONull", "System");
  return m;
}
const KROMetaClass* KROBBStreamImpl::GetMetaObject() const { return MetaObject(); }
// Nothing reads this pointer. Its initialization calls MetaObject at load, so the class is
// registered then and not at its first use; the attribute keeps the compiler from warning.
static const KROMetaClass* kro_meta_registration_KROBBStreamImpl __attribute__((unused)) = KROBBStreamImpl::MetaObject();

namespace {
// A plain function, because KROGetDataExtension takes the creator as a function to call when an
// extension has to be made.
KROBaseUnknown* CreateStreamImpl() { return new KROBBStreamImpl; }

class TieStreamer : public KROTieBase<KROIBBStreamer> {
 public:
  // impl must be a KROBBStreamImpl, as the members below cast it without a check.
  // CreateTIEKROIBBStreamerKROBBStreamImpl ensures this by passing only what it got for that
  // metaobject.
  explicit TieStreamer(KROBaseUnknown* impl) : KROTieBase<KROIBBStreamer>(impl) {}
// Same macro name, second meaning: these members override the interface's virtual functions and
// call the extension, which calls the data message. The #undef after the first expansion is what
// allows the new definition.
#define KRO_BB_FORWARD(R, Name, Params, Args) \
  R Name Params override { return static_cast<KROBBStreamImpl*>(_impl)->Name Args; }
  KRO_BB_STREAMER_OPS(KRO_BB_FORWARD)
#undef KRO_BB_FORWARD
};
}  // namespace

// Returns a new tie over the object's stream extension, or null when there is no extension to be
// had. Ties made for one object share its extension and so its one data message: a BeginStream
// through one tie also affects a stream in progress through another.
KROBaseUnknown* CreateTIEKROIBBStreamerKROBBStreamImpl(KROBaseUnknown* object) {
  KROBaseUnknown* ext = KROGetDataExtension(object, KROBBStreamImpl::MetaObject(), CreateStreamImpl);
  if (!ext) return nullptr;
  KROBaseUnknown* tie = new TieStreamer(ext);
  // The tie has been built on the extension, so the reference obtained above is given back;
  // keeping it would leave the extension alive after the tie is gone.
  ext->Release();
  return tie;
}
