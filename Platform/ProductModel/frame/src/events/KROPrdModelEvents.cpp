// Products as models with events: the channel through which commands put
// their manipulators on a product's representation and take them off.
#include "KROApplicationFrame.h"
#include "KROManipulator.h"
#include "KROPrdProduct.h"
#include "KROProductFrameExport.h"
#include "KROTie.h"

namespace {

// Each product's events, made on first use and kept for the product's life.
class KROPrdModelEventsExt : public KROExtension {
  KRO_DECLARE_CLASS(KROPrdModelEventsExt)
 public:
  static KROBaseUnknown* CreateItself() { return new KROPrdModelEventsExt; }
  void Dispatch(KRONotification* notification) { _events->Dispatch(notification); }

 protected:
  ~KROPrdModelEventsExt() override { _events->Release(); }

 private:
  KROModelEvents* _events = new KROModelEvents;  // held
};

class TIEKROIModelEventsKROPrdProduct : public KROExtTie<KROIModelEvents, KROPrdModelEventsExt> {
 public:
  explicit TIEKROIModelEventsKROPrdProduct(KROBaseUnknown* o)
      : KROExtTie<KROIModelEvents, KROPrdModelEventsExt>(o) {}
  void Dispatch(KRONotification* notification) override { _ext->Dispatch(notification); }
};

}  // namespace

KRO_IMPLEMENT_CLASS_KIND(KROPrdModelEventsExt, KROExtension, KROMetaKindExtension, "KROPrdProduct", "ProductFrame")
KRO_PRODUCTFRAME_EXPORT KROBaseUnknown* CreateTIEKROIModelEventsKROPrdProduct(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIModelEventsKROPrdProduct>(o);
}
static KROFillLateTypeDictionary kro_product_events("KROPrdProduct", KROIModelEvents::MetaObject(),
                                                    &CreateTIEKROIModelEventsKROPrdProduct);
