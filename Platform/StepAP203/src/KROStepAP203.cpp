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
#include "KROTime.h"
#include "KROAP203Dictionary.h"

namespace {

bool g_registered = true;

int Put(SdaiAppInstance* inst, const char* attr, const SdaiPrimitiveH& v) { return inst->PutAttr(attr, v.Kind(), v); }

int PutEnum(SdaiAppInstance* inst, const char* attr, const char* item) {
  const SdaiAttr* a = inst->GetEntity()->AttrDefinition(attr);
  const SdaiType* t = a ? a->Domain()->Underlying() : nullptr;
  int pos = t ? t->ItemPosition(item) : -1;
  return Put(inst, attr, SdaiPrimitiveH(SdaiEnum(a, pos)));
}

SdaiAggrInstance* List(SdaiAppInstance* inst, const char* attr, std::initializer_list<SdaiAppInstance*> members) {
  SdaiAggrInstance* l = inst->CreateAggrInstance(attr);
  for (SdaiAppInstance* m : members) l->AddMember(SdaiPrimitiveH(m));
  return l;
}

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

// A new instance of the entity with its NAME set.
SdaiAppInstance* Named(SdaiModel* model, const char* entity, const char* name) {
  SdaiAppInstance* inst = model->CreateEntityInstance(entity);
  Put(inst, "NAME", name);
  return inst;
}

// The product's categories: a 'detail' of the 'part' category.
void Categories(SdaiModel* model, SdaiAppInstance* product) {
  SdaiAppInstance* part = Named(model, "PRODUCT_CATEGORY", "part");
  SdaiAppInstance* detail = Named(model, "PRODUCT_RELATED_PRODUCT_CATEGORY", "detail");
  List(detail, "PRODUCTS", {product});
  SdaiAppInstance* rel = Named(model, "PRODUCT_CATEGORY_RELATIONSHIP", "");
  Put(rel, "DESCRIPTION", "");
  Put(rel, "CATEGORY", SdaiPrimitiveH(part));
  Put(rel, "SUB_CATEGORY", SdaiPrimitiveH(detail));
}

// The date and time of the export, in UTC as its zero offset states.
SdaiAppInstance* DateAndTime(SdaiModel* model) {
  const KROTime now = KROTime::NowUTC();
  SdaiAppInstance* zone = model->CreateEntityInstance("COORDINATED_UNIVERSAL_TIME_OFFSET");
  Put(zone, "HOUR_OFFSET", SdaiPrimitiveH(0));
  Put(zone, "MINUTE_OFFSET", SdaiPrimitiveH(0));
  PutEnum(zone, "SENSE", "AHEAD");
  SdaiAppInstance* date = model->CreateEntityInstance("CALENDAR_DATE");
  Put(date, "DAY_COMPONENT", SdaiPrimitiveH(now.GetDay()));
  Put(date, "MONTH_COMPONENT", SdaiPrimitiveH(now.GetMonth()));
  Put(date, "YEAR_COMPONENT", SdaiPrimitiveH(now.GetYear()));
  SdaiAppInstance* time = model->CreateEntityInstance("LOCAL_TIME");
  Put(time, "HOUR_COMPONENT", SdaiPrimitiveH(now.GetHour()));
  Put(time, "MINUTE_COMPONENT", SdaiPrimitiveH(now.GetMinute()));
  Put(time, "SECOND_COMPONENT", SdaiPrimitiveH(static_cast<double>(now.GetSecond())));
  Put(time, "ZONE", SdaiPrimitiveH(zone));
  SdaiAppInstance* dt = model->CreateEntityInstance("DATE_AND_TIME");
  Put(dt, "DATE_COMPONENT", SdaiPrimitiveH(date));
  Put(dt, "TIME_COMPONENT", SdaiPrimitiveH(time));
  return dt;
}

// The configuration-management data of the product: its classification,
// approval, dates and the person and organisation in their roles, one
// person, organisation and date and time serving them all.
void Management(SdaiModel* model, SdaiAppInstance* product, SdaiAppInstance* formation, SdaiAppInstance* definition,
                SdaiAppInstance* dateAndTime) {
  SdaiAppInstance* level = Named(model, "SECURITY_CLASSIFICATION_LEVEL", "unclassified");
  SdaiAppInstance* classification = Named(model, "SECURITY_CLASSIFICATION", "");
  Put(classification, "SECURITY_LEVEL", SdaiPrimitiveH(level));
  Put(classification, "PURPOSE", "");
  auto dated = [&](const char* role, std::initializer_list<SdaiAppInstance*> items) {
    SdaiAppInstance* r = Named(model, "DATE_TIME_ROLE", role);
    SdaiAppInstance* a = model->CreateEntityInstance("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT");
    Put(a, "ASSIGNED_DATE_AND_TIME", SdaiPrimitiveH(dateAndTime));
    Put(a, "ROLE", SdaiPrimitiveH(r));
    List(a, "ITEMS", items);
  };
  dated("classification_date", {classification});
  SdaiAppInstance* approvalRole = model->CreateEntityInstance("APPROVAL_ROLE");
  Put(approvalRole, "ROLE", "APPROVER");
  SdaiAppInstance* status = Named(model, "APPROVAL_STATUS", "not_yet_approved");
  SdaiAppInstance* approval = model->CreateEntityInstance("APPROVAL");
  Put(approval, "STATUS", SdaiPrimitiveH(status));
  Put(approval, "LEVEL", "");
  SdaiAppInstance* person = model->CreateEntityInstance("PERSON");
  Put(person, "ID", "");
  Put(person, "LAST_NAME", "");
  Put(person, "FIRST_NAME", "");
  SdaiAppInstance* organization = Named(model, "ORGANIZATION", "");
  Put(organization, "ID", "");
  Put(organization, "DESCRIPTION", "");
  SdaiAppInstance* po = model->CreateEntityInstance("PERSON_AND_ORGANIZATION");
  Put(po, "THE_PERSON", SdaiPrimitiveH(person));
  Put(po, "THE_ORGANIZATION", SdaiPrimitiveH(organization));
  auto assigned = [&](const char* role, std::initializer_list<SdaiAppInstance*> items) {
    SdaiAppInstance* r = Named(model, "PERSON_AND_ORGANIZATION_ROLE", role);
    SdaiAppInstance* a = model->CreateEntityInstance("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT");
    Put(a, "ASSIGNED_PERSON_AND_ORGANIZATION", SdaiPrimitiveH(po));
    Put(a, "ROLE", SdaiPrimitiveH(r));
    List(a, "ITEMS", items);
  };
  assigned("classification_officer", {classification});
  dated("creation_date", {definition});
  SdaiAppInstance* approved = model->CreateEntityInstance("CC_DESIGN_APPROVAL");
  Put(approved, "ASSIGNED_APPROVAL", SdaiPrimitiveH(approval));
  List(approved, "ITEMS", {classification, formation, definition});
  SdaiAppInstance* apo = model->CreateEntityInstance("APPROVAL_PERSON_ORGANIZATION");
  Put(apo, "AUTHORIZED_APPROVAL", SdaiPrimitiveH(approval));
  Put(apo, "ROLE", SdaiPrimitiveH(approvalRole));
  Put(apo, "PERSON_ORGANIZATION", SdaiPrimitiveH(po));
  SdaiAppInstance* adt = model->CreateEntityInstance("APPROVAL_DATE_TIME");
  Put(adt, "DATED_APPROVAL", SdaiPrimitiveH(approval));
  Put(adt, "DATE_TIME", SdaiPrimitiveH(dateAndTime));
  assigned("design_supplier", {formation});
  assigned("creator", {formation, definition});
  assigned("design_owner", {product});
  SdaiAppInstance* classified = model->CreateEntityInstance("CC_DESIGN_SECURITY_CLASSIFICATION");
  Put(classified, "ASSIGNED_SECURITY_CLASSIFICATION", SdaiPrimitiveH(classification));
  List(classified, "ITEMS", {formation});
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
    SdaiAppInstance* ac = model->CreateEntityInstance("APPLICATION_CONTEXT");
    Put(ac, "APPLICATION", "configuration controlled 3D designs of mechanical parts and assemblies");
    SdaiAppInstance* apd = model->CreateEntityInstance("APPLICATION_PROTOCOL_DEFINITION");
    Put(apd, "STATUS", "international standard");
    Put(apd, "APPLICATION_INTERPRETED_MODEL_SCHEMA_NAME", "config_control_design");
    Put(apd, "APPLICATION_PROTOCOL_YEAR", SdaiPrimitiveH(1994));
    Put(apd, "APPLICATION", SdaiPrimitiveH(ac));
    SdaiAppInstance* mc = model->CreateEntityInstance("MECHANICAL_CONTEXT");
    Put(mc, "NAME", "");
    Put(mc, "FRAME_OF_REFERENCE", SdaiPrimitiveH(ac));
    Put(mc, "DISCIPLINE_TYPE", "mechanical");
    SdaiAppInstance* product = model->CreateEntityInstance("PRODUCT");
    Put(product, "ID", "Part");
    Put(product, "NAME", "Part");
    Put(product, "DESCRIPTION", "");
    List(product, "PROD_CTX", {mc});
    SdaiAppInstance* pdf = model->CreateEntityInstance("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE");
    Put(pdf, "ID", "Part");
    Put(pdf, "DESCRIPTION", "");
    Put(pdf, "OF_PRODUCT", SdaiPrimitiveH(product));
    PutEnum(pdf, "MAKE_OR_BUY", "NOT_KNOWN");
    SdaiAppInstance* dc = model->CreateEntityInstance("DESIGN_CONTEXT");
    Put(dc, "NAME", "");
    Put(dc, "FRAME_OF_REFERENCE", SdaiPrimitiveH(ac));
    Put(dc, "LIFE_CYCLE_STAGE", "design");
    SdaiAppInstance* pd = model->CreateEntityInstance("PRODUCT_DEFINITION");
    Put(pd, "ID", "design");
    Put(pd, "DESCRIPTION", "");
    Put(pd, "FORMATION", SdaiPrimitiveH(pdf));
    Put(pd, "PROD_DEF_CTX", SdaiPrimitiveH(dc));
    SdaiAppInstance* pds = model->CreateEntityInstance("PRODUCT_DEFINITION_SHAPE");
    Put(pds, "NAME", "");
    Put(pds, "DESCRIPTION", "");
    Put(pds, "DEFINITION", SdaiPrimitiveH(pd));

    SdaiAppInstance* mm = model->CreateEntityInstance("LENGTH_UNIT+NAMED_UNIT+SI_UNIT");
    PutEnum(mm, "PREFIX", "MILLI");
    PutEnum(mm, "NAME", "METRE");
    SdaiAppInstance* rad = model->CreateEntityInstance("NAMED_UNIT+PLANE_ANGLE_UNIT+SI_UNIT");
    PutEnum(rad, "NAME", "RADIAN");
    SdaiAppInstance* sr = model->CreateEntityInstance("NAMED_UNIT+SI_UNIT+SOLID_ANGLE_UNIT");
    PutEnum(sr, "NAME", "STERADIAN");
    SdaiAppInstance* unc = model->CreateEntityInstance("UNCERTAINTY_MEASURE_WITH_UNIT");
    SdaiSelectH v = unc->GetEntity()->AttrDefinition("VALUE_COMPONENT")->Domain()->AsSelect()->CreateSelect();
    v.SetUnderlyingType("LENGTH_MEASURE");
    v.set(SdaiPrimitiveH(1e-3));
    Put(unc, "VALUE_COMPONENT", SdaiPrimitiveH(v));
    Put(unc, "UNIT_COMPONENT", SdaiPrimitiveH(mm));
    Put(unc, "NAME", "TOL_CRV");
    Put(unc, "DESCRIPTION", "CONFUSED CURVE UNCERTAINTY");
    SdaiAppInstance* ctx = model->CreateEntityInstance(
        "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+"
        "REPRESENTATION_CONTEXT");
    Put(ctx, "CONTEXT_IDENTIFIER", "");
    Put(ctx, "CONTEXT_TYPE", "3D");
    Put(ctx, "COORDINATE_SPACE_DIMENSION", SdaiPrimitiveH(3));
    List(ctx, "UNCERTAINTY", {unc});
    List(ctx, "UNITS", {mm, rad, sr});
    Categories(model, product);
    Management(model, product, pdf, pd, DateAndTime(model));
    return ctx;
  }

  // Adds the instance to the representation of that type in the exchange's
  // context, made on first use and tied to the product's shape, wrapped as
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
      if (SdaiAppInstance* pds = First(model, "PRODUCT_DEFINITION_SHAPE")) {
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
