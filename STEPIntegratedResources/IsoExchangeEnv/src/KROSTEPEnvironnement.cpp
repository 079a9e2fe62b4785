// The exchange environment, the application-protocol interface and the
// writer base.
#include "KROSTEPEnvironnement.h"

#include "KRODictionary.h"
#include "KROError.h"
#include "KROISTEPAPInterface.h"
#include "KROSTEPInterface.h"
#include "KROStepElement.h"
#include "KROStepTraceLine.h"
#include "KROTieBase.h"

// Links the exchange engine to STEP output through two adapters, one for the environment and one
// for the writers. Static dictionary entries pair each adapter factory with its implementation
// class when the library loads. A writer call goes from the adapter to KROStepElement::Create,
// which filters the element, has CreateInStep build the instances and passes the top-level one to
// the exchange's StoreElement. The environment's own Create does nothing.
KRO_IMPLEMENT_INTERFACE(KROISTEPAPInterface, KROBaseUnknown, "STEPIntegratedResources")
const KROGUID& IID_KROISTEPAPInterface = KROISTEPAPInterface::ClassId();

KRO_IMPLEMENT_CLASS(KROSTEPEnvironnement, KROBaseUnknown, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepElement, KROBaseUnknown, "STEPIntegratedResources")

KROBaseUnknown_var KROSTEPEnvironnement::Create(KROBaseUnknown_var&, KROIExchangeInterface_var&) {
  return KROBaseUnknown_var();
}

namespace {

// Adapters serving KROIExchangeElement for the environment and for writers.
class TIEKROIExchangeElementKROSTEPEnvironnement : public KROTieBase<KROIExchangeElement> {
  KRO_DECLARE_CLASS(TIEKROIExchangeElementKROSTEPEnvironnement)
 public:
  explicit TIEKROIExchangeElementKROSTEPEnvironnement(KROBaseUnknown* impl) : KROTieBase<KROIExchangeElement>(impl) {}
  KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) override {
    // The cast is unchecked, so the wrapped object must be a KROSTEPEnvironnement; the dictionary
    // entry below names that class for this factory.
    return static_cast<KROSTEPEnvironnement*>(_impl)->Create(element, exchange);
  }
};
KRO_IMPLEMENT_CLASS_KIND(TIEKROIExchangeElementKROSTEPEnvironnement, KROIExchangeElement, KROMetaKindAdapter,
                         "KRONull", "STEPIntegratedResources")

class TIEKROIExchangeElementKROStepElement : public KROTieBase<KROIExchangeElement> {
  KRO_DECLARE_CLASS(TIEKROIExchangeElementKROStepElement)
 public:
  explicit TIEKROIExchangeElementKROStepElement(KROBaseUnknown* impl) : KROTieBase<KROIExchangeElement>(impl) {}
  KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) override {
    // Calls the base Create, which reaches the derived writer through the virtual CreateInStep,
    // GetRepName and possibly an overridden Create.
    return static_cast<KROStepElement*>(_impl)->Create(element, exchange);
  }
};
KRO_IMPLEMENT_CLASS_KIND(TIEKROIExchangeElementKROStepElement, KROIExchangeElement, KROMetaKindAdapter, "KRONull",
                         "STEPIntegratedResources")

}  // namespace

KRO_EXTERN_C_EXPORT KROBaseUnknown* CreateTIEKROIExchangeElementKROSTEPEnvironnement(KROBaseUnknown* impl) {
  return impl ? new TIEKROIExchangeElementKROSTEPEnvironnement(impl) : nullptr;
}
KRO_EXTERN_C_EXPORT KROBaseUnknown* CreateTIEKROIExchangeElementKROStepElement(KROBaseUnknown* impl) {
  return impl ? new TIEKROIExchangeElementKROStepElement(impl) : nullptr;
}

// The names are lookup keys: implementation class, then interface, so they must match the class
// and interface names exactly.
static KROFillDictionary kroFillEnvElement("KROSTEPEnvironnement", "KROIExchangeElement",
                                           CreateTIEKROIExchangeElementKROSTEPEnvironnement);
static KROFillDictionary kroFillStepElement("KROStepElement", "KROIExchangeElement",
                                            CreateTIEKROIExchangeElementKROStepElement);

// An element without KROIExchangeProperty is not treated as hidden. The exchange's implementation
// must be a KROSTEPInterface, which the type test proves before the static cast. GetRepName is
// asked after CreateInStep, and a null instance or an empty name means nothing is stored.
KROBaseUnknown_var KROStepElement::Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) {
  KRO_TRY {
    KROIExchangeProperty_var property(element.get());
    if (!property.IsNull() && property->IsShow() == 0 && KRODXGetNovraLevel() >= 4) {
      KROStepTraceLine(4, "Entite en No Show => non exportee\n");
      return KROBaseUnknown_var();
    }
    KROBaseUnknown* impl = exchange.IsNull() ? nullptr : exchange->GetImpl(1);
    if (!impl || !impl->IsAKindOf(KROSTEPInterface::MetaObject())) return KROBaseUnknown_var();
    KROSTEPInterface* step = static_cast<KROSTEPInterface*>(impl);
    SdaiAppInstance* instance = CreateInStep(element, step);
    KROUnicodeString name = GetRepName();
    if (instance && !name.IsEmpty()) step->StoreElement(instance, name);
  }
  KRO_CATCH(KROError, e) {
    KROStepTraceLine(4, "<E> Exception capturee dans KROStepElement::Create\n");
    // Passes the error on after tracing it, so the engine can tell a failed element from a skipped
    // one, which just answers a null handle.
    KRO_RETHROW;
  }
  KRO_ENDTRY
  return KROBaseUnknown_var();
}

SdaiAppInstance* KROStepElement::CreateInStep(KROBaseUnknown_var&, KROSTEPInterface*) { return nullptr; }
