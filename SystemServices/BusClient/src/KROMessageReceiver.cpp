/*
 * Supplies the default message handler, which accepts a message and does nothing, and the tie
 * through which a raw message pointer reaches an implementation's HandleMessage. The creation
 * function gives no tie for a null implementation.
 */
#include "KROMessageReceiver.h"

#include "KROBusInternal.h"
#include "KROBusTie.h"

KRO_IMPLEMENT_CLASS_KIND(KROMessageReceiver, KROBaseUnknown, KROMetaKindClass, "KROnull", "System")

KROMessageReceiver::KROMessageReceiver() = default;
KROMessageReceiver::~KROMessageReceiver() = default;

HRESULT KROMessageReceiver::HandleMessage(const KROICommMsg_var&) { return S_OK; }

namespace {
class TieReceiver : public KROTieBase<KROIMessageReceiver> {
 public:
  explicit TieReceiver(KROBaseUnknown* impl) : KROTieBase<KROIMessageReceiver>(impl) {}
  HRESULT HandleMessage(KROICommMsg* message) override {
    // The handle is a local, so it lasts until the handler returns.
    KROICommMsg_var handle(static_cast<KROBaseUnknown*>(message));
    return static_cast<KROMessageReceiver*>(_impl)->HandleMessage(handle);
  }
};
}  // namespace

KROBaseUnknown* CreateTIEKROIMessageReceiverKROMessageReceiver(KROBaseUnknown* impl) {
  return impl ? new TieReceiver(impl) : nullptr;
}
