// Application-protocol library of CONFIG_CONTROL_DESIGN: writer registration,
// the application context of an output model and the shape representations
// that gather the written items.
#include "KROStepAP203.h"

#include <cstring>

#include "KRODictionary.h"
#include "KROEntryPoint.h"
#include "KROExchangeMapping.h"
#include "KROISTEPAPInterface.h"
#include "KROSTEPInterface.h"
#include "KROAP203Dictionary.h"
#include "KROAP203Frame.h"

namespace {

bool g_registered = true;

int Put(SdaiAppInstance* inst, const char* attr, const SdaiPrimitiveH& v) { return inst->PutAttr(attr, v.Kind(), v); }

SdaiAppInstance* First(SdaiModel* model, const char* entity) {
  const SdaiEntity* e = model->GetEntityDefinition(entity);
  for (long i = 0; e && i < model->GetInstanceCount(); ++i)
    if (model->GetInstance(i)->IsKindOf(e)) return model->GetInstance(i);
  return nullptr;
}

// A new item of the entity holding the member (none: an empty set) in its set attribute.
SdaiAppInstance* Wrapper(SdaiModel* model, const char* entity, const char* set, SdaiAppInstance* member) {
  SdaiAppInstance* inst = model->CreateEntityInstance(entity);
  Put(inst, "NAME", "");
  SdaiAggrInstance* a = inst->CreateAggrInstance(set);
  if (member) a->AddMember(SdaiPrimitiveH(member));
  return inst;
}

class KROStepAP203 : public KROISTEPAPInterface {
  KRO_DECLARE_CLASS(KROStepAP203)
 public:
  explicit KROStepAP203(KROBaseUnknown* environment) : _environment(environment) { _environment->AddRef(); }
  ~KROStepAP203() override { _environment->Release(); }
  KROBaseUnknown* GetImpl(int) override { return _environment; }

  // The geometry library's writers, when it is present.
  void InitializeMapping(KROExchangeMapping* mapping) override {
    typedef void (*InitFct)(KROExchangeMapping*);
    auto f = reinterpret_cast<InitFct>(KROGetEntryPoint("IsoShapeExchange", "InitializeP42Mapping"));
    if (f && mapping) f(mapping);
  }

  // Application context, protocol, product and its definition with their
  // categories and configuration-management data, the date and time of the
  // export, and the representation context in millimetres and radians.
  SdaiAppInstance* InitializeContext(SdaiModel* model) override {
    if (!model) return nullptr;
    const KROAP203Frame frame = KROAP203WriteFrame(model);
    const KROAP203Product part = KROAP203WriteProduct(frame, "Part", "Part", "PRODUCT_DEFINITION");
    SdaiAppInstance* pds = model->CreateEntityInstance("PRODUCT_DEFINITION_SHAPE");
    Put(pds, "NAME", "");
    Put(pds, "DESCRIPTION", "");
    Put(pds, "DEFINITION", SdaiPrimitiveH(part.definition));
    SdaiAppInstance* ctx = KROAP203NewContext(frame);
    KROAP203WriteManagement(frame, {part}, {});
    return ctx;
  }

  // Adds the instance to the representation of that type in the exchange's
  // context, made on first use and tied to the product's shape (to the
  // shape representation the exchange is bound to, when it is), wrapped as
  // the representation's rules ask: a shell in a SHELL_BASED_SURFACE_MODEL,
  // an edge set in an EDGE_BASED_WIREFRAME_MODEL, points, curves and
  // surfaces in the representation's GEOMETRIC_SET; solids as they are.
  void StoreElement(KROSTEPInterface* exchange, SdaiAppInstance* instance, KROUnicodeString& name) override {
    if (!exchange || !instance) return;
    SdaiModel* model = exchange->GetSdaiModel();
    std::string type = name.ConvertToUTF8();
    const SdaiEntity* e = model ? model->GetEntityDefinition(type.c_str()) : nullptr;
    if (!e || !e->IsKindOf("SHAPE_REPRESENTATION")) return;
    SdaiAppInstance* rep = nullptr;
    for (long i = 0; i < model->GetInstanceCount() && !rep; ++i) {
      SdaiAppInstance* r = model->GetInstance(i);
      if (r->GetEntity() == e && r->TestAttr("CONTEXT_OF_ITEMS") &&
          r->GetAttr("CONTEXT_OF_ITEMS").AsInstance() == exchange->GetSdaiContext())
        rep = r;
    }
    if (!rep) {
      rep = e->CreateEntityInstance(model);
      Put(rep, "NAME", "");
      rep->CreateAggrInstance("ITEMS");
      if (exchange->GetSdaiContext()) Put(rep, "CONTEXT_OF_ITEMS", SdaiPrimitiveH(exchange->GetSdaiContext()));
      if (SdaiAppInstance* bound = exchange->GetSdaiShapeRep()) {
        // Bound to a product's shape: the items' representation is tied to it.
        SdaiAppInstance* srr = model->CreateEntityInstance("SHAPE_REPRESENTATION_RELATIONSHIP");
        Put(srr, "NAME", "");
        Put(srr, "DESCRIPTION", "");
        Put(srr, "REP_1", SdaiPrimitiveH(bound));
        Put(srr, "REP_2", SdaiPrimitiveH(rep));
      } else if (SdaiAppInstance* pds = First(model, "PRODUCT_DEFINITION_SHAPE")) {
        SdaiAppInstance* sdr = model->CreateEntityInstance("SHAPE_DEFINITION_REPRESENTATION");
        Put(sdr, "DEFINITION", SdaiPrimitiveH(pds));
        Put(sdr, "USED_REPRESENTATION", SdaiPrimitiveH(rep));
      }
    }
    SdaiAggrInstance* items = rep->GetAttr("ITEMS").AsAggr();
    if (instance->IsKindOf("POINT") || instance->IsKindOf("CURVE") || instance->IsKindOf("SURFACE")) {
      SdaiAppInstance* set = nullptr;
      for (long i = 0; i < items->GetMemberCount() && !set; ++i) {
        SdaiAppInstance* item = items->GetMember(i).AsInstance();
        if (item && item->IsInstanceOf("GEOMETRIC_SET")) set = item;
      }
      if (!set) {
        set = Wrapper(model, "GEOMETRIC_SET", "ELEMENTS", nullptr);
        items->AddMember(SdaiPrimitiveH(set));
      }
      set->GetAttr("ELEMENTS").AsAggr()->AddMember(SdaiPrimitiveH(instance));
      return;
    }
    if (instance->IsKindOf("CONNECTED_FACE_SET"))
      instance = Wrapper(model, "SHELL_BASED_SURFACE_MODEL", "SBSM_BOUNDARY", instance);
    else if (instance->IsKindOf("CONNECTED_EDGE_SET"))
      instance = Wrapper(model, "EDGE_BASED_WIREFRAME_MODEL", "EBWM_BOUNDARY", instance);
    items->AddMember(SdaiPrimitiveH(instance));
  }

 private:
  KROBaseUnknown* _environment;
};
KRO_IMPLEMENT_CLASS_KIND(KROStepAP203, KROISTEPAPInterface, KROMetaKindAdapter, "KRONull", "StepAP203")

KROBaseUnknown* CreateAP(KROBaseUnknown* environment) {
  return (g_registered && environment) ? new KROStepAP203(environment) : nullptr;
}
KROFillDictionary kroFillAP203("KROSTEPEnvironnement", "KROISTEPAPInterface", CreateAP);

// The schema comes with this library: keep the dictionary's library loaded.
const int kroDictionary = KROAP203DictionaryRegistration();

}  // namespace

void KROStepAP203SetRegistered(int registered) { g_registered = registered != 0; }
int KROStepAP203IsRegistered() { return g_registered ? 1 : 0; }
