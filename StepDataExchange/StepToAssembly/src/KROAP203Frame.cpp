// The frame of a CONFIG_CONTROL_DESIGN file: contexts, date and time, units,
// products and the management data the schema's rules ask of each product.
#include "KROAP203Frame.h"

#include "KROTime.h"

namespace {

// Fills a STEP model with the instances that surround the geometry: contexts, units, products and
// management data. KROAP203WriteFrame comes first, because the frame it returns carries the model
// and the shared instances the other functions refer to. Products and contexts are then made one
// call at a time, and KROAP203WriteManagement closes with the complete lists; it creates its
// categories and roles anew, so a second call would write a second set. Put passes each value
// along with its own kind, and the callers here do not look at its answer.
int Put(SdaiAppInstance* inst, const char* attr, const SdaiPrimitiveH& v) { return inst->PutAttr(attr, v.Kind(), v); }

// Enumeration values are stored by their position in the attribute's underlying type, found by
// item name. An unknown attribute or item gives position -1 and no message here, so the names must
// be spelled as the schema has them.
int PutEnum(SdaiAppInstance* inst, const char* attr, const char* item) {
  const SdaiAttr* a = inst->GetEntity()->AttrDefinition(attr);
  const SdaiType* t = a ? a->Domain()->Underlying() : nullptr;
  int pos = t ? t->ItemPosition(item) : -1;
  return Put(inst, attr, SdaiPrimitiveH(SdaiEnum(a, pos)));
}

SdaiAggrInstance* List(SdaiAppInstance* inst, const char* attr, const std::vector<SdaiAppInstance*>& members) {
  // The aggregate is created even when members is empty, which leaves the attribute an empty list
  // instead of unset.
  SdaiAggrInstance* l = inst->CreateAggrInstance(attr);
  for (SdaiAppInstance* m : members) l->AddMember(SdaiPrimitiveH(m));
  return l;
}

// Fits only entities whose NAME is a string; the units below have an enumeration there and go
// through PutEnum.
SdaiAppInstance* Named(SdaiModel* model, const char* entity, const char* name) {
  SdaiAppInstance* inst = model->CreateEntityInstance(entity);
  Put(inst, "NAME", name);
  return inst;
}

// Concatenates in the order given and keeps duplicates. The pointers avoid copying whole vectors
// into the initializer list.
std::vector<SdaiAppInstance*> Join(std::initializer_list<const std::vector<SdaiAppInstance*>*> parts) {
  std::vector<SdaiAppInstance*> all;
  for (const auto* p : parts) all.insert(all.end(), p->begin(), p->end());
  return all;
}

// The date and time of the export, in UTC as its zero offset states.
SdaiAppInstance* DateAndTime(SdaiModel* model) {
  // The clock is read once, so the date and the time of day cannot fall on different sides of
  // midnight.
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
  // The seconds component is a real in the schema, unlike the hour and minute, hence the cast.
  Put(time, "SECOND_COMPONENT", SdaiPrimitiveH(static_cast<double>(now.GetSecond())));
  Put(time, "ZONE", SdaiPrimitiveH(zone));
  SdaiAppInstance* dt = model->CreateEntityInstance("DATE_AND_TIME");
  Put(dt, "DATE_COMPONENT", SdaiPrimitiveH(date));
  Put(dt, "TIME_COMPONENT", SdaiPrimitiveH(time));
  return dt;
}

}  // namespace

KROAP203Frame KROAP203WriteFrame(SdaiModel* model) {
  KROAP203Frame f;
  // Without a model the frame comes back with null members. The functions below use frame.model
  // untested, so a caller must not pass such a frame on.
  if (!model) return f;
  f.model = model;
  SdaiAppInstance* ac = model->CreateEntityInstance("APPLICATION_CONTEXT");
  Put(ac, "APPLICATION", "configuration controlled 3D designs of mechanical parts and assemblies");
  // Created before everything that points to it: the protocol definition and both contexts refer
  // to this one instance.
  f.applicationContext = ac;
  SdaiAppInstance* apd = model->CreateEntityInstance("APPLICATION_PROTOCOL_DEFINITION");
  Put(apd, "STATUS", "international standard");
  Put(apd, "APPLICATION_INTERPRETED_MODEL_SCHEMA_NAME", "config_control_design");
  Put(apd, "APPLICATION_PROTOCOL_YEAR", SdaiPrimitiveH(1994));
  Put(apd, "APPLICATION", SdaiPrimitiveH(ac));
  f.productContext = Named(model, "MECHANICAL_CONTEXT", "");
  Put(f.productContext, "FRAME_OF_REFERENCE", SdaiPrimitiveH(ac));
  Put(f.productContext, "DISCIPLINE_TYPE", "mechanical");
  f.definitionContext = Named(model, "DESIGN_CONTEXT", "");
  Put(f.definitionContext, "FRAME_OF_REFERENCE", SdaiPrimitiveH(ac));
  Put(f.definitionContext, "LIFE_CYCLE_STAGE", "design");
  f.dateAndTime = DateAndTime(model);

  // A plus sign joins the entity types of one complex instance, listed in alphabetical order here
  // and in KROAP203NewContext.
  SdaiAppInstance* mm = model->CreateEntityInstance("LENGTH_UNIT+NAMED_UNIT+SI_UNIT");
  PutEnum(mm, "PREFIX", "MILLI");
  PutEnum(mm, "NAME", "METRE");
  SdaiAppInstance* rad = model->CreateEntityInstance("NAMED_UNIT+PLANE_ANGLE_UNIT+SI_UNIT");
  // PREFIX is left unset for radian and steradian, since neither is scaled; only the length unit
  // has one, MILLI with METRE giving the millimetre.
  PutEnum(rad, "NAME", "RADIAN");
  SdaiAppInstance* sr = model->CreateEntityInstance("NAMED_UNIT+SI_UNIT+SOLID_ANGLE_UNIT");
  PutEnum(sr, "NAME", "STERADIAN");
  f.units = {mm, rad, sr};
  SdaiAppInstance* unc = model->CreateEntityInstance("UNCERTAINTY_MEASURE_WITH_UNIT");
  // The value is a select, so the number has to say which measure it is: the underlying type is
  // chosen first, then the value set. With the millimetre as unit, 1e-3 means 0.001 mm.
  SdaiSelectH v = unc->GetEntity()->AttrDefinition("VALUE_COMPONENT")->Domain()->AsSelect()->CreateSelect();
  v.SetUnderlyingType("LENGTH_MEASURE");
  v.set(SdaiPrimitiveH(1e-3));
  Put(unc, "VALUE_COMPONENT", SdaiPrimitiveH(v));
  Put(unc, "UNIT_COMPONENT", SdaiPrimitiveH(mm));
  Put(unc, "NAME", "TOL_CRV");
  Put(unc, "DESCRIPTION", "CONFUSED CURVE UNCERTAINTY");
  f.uncertainty = unc;
  return f;
}

KROAP203Product KROAP203WriteProduct(const KROAP203Frame& frame, const std::string& id, const std::string& name,
                                     const char* definitionEntity) {
  KROAP203Product p;
  SdaiModel* model = frame.model;
  p.product = model->CreateEntityInstance("PRODUCT");
  Put(p.product, "ID", id.c_str());
  Put(p.product, "NAME", name.c_str());
  Put(p.product, "DESCRIPTION", "");
  List(p.product, "PROD_CTX", {frame.productContext});
  p.formation = model->CreateEntityInstance("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE");
  Put(p.formation, "ID", id.c_str());
  Put(p.formation, "DESCRIPTION", " ");
  // The links run upwards: the definition points to its formation and the formation to its
  // product, so the three are created in the order product, formation, definition.
  Put(p.formation, "OF_PRODUCT", SdaiPrimitiveH(p.product));
  PutEnum(p.formation, "MAKE_OR_BUY", "NOT_KNOWN");
  p.definition = model->CreateEntityInstance(definitionEntity);
  Put(p.definition, "ID", id.c_str());
  Put(p.definition, "DESCRIPTION", " ");
  Put(p.definition, "FORMATION", SdaiPrimitiveH(p.formation));
  Put(p.definition, "PROD_DEF_CTX", SdaiPrimitiveH(frame.definitionContext));
  // Only this subtype has the attribute. Creating the aggregate without members writes an empty
  // list; a plain PRODUCT_DEFINITION is left alone.
  if (p.definition->IsKindOf("PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS"))
    p.definition->CreateAggrInstance("DOCUMENTATION_IDS");
  return p;
}

SdaiAppInstance* KROAP203NewContext(const KROAP203Frame& frame) {
  SdaiAppInstance* ctx = frame.model->CreateEntityInstance(
      "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+"
      "REPRESENTATION_CONTEXT");
  Put(ctx, "CONTEXT_IDENTIFIER", "");
  Put(ctx, "CONTEXT_TYPE", "3D");
  Put(ctx, "COORDINATE_SPACE_DIMENSION", SdaiPrimitiveH(3));
  // The context is new on each call, but the uncertainty and unit instances are the frame's own,
  // referred to and not copied.
  List(ctx, "UNCERTAINTY", {frame.uncertainty});
  List(ctx, "UNITS", frame.units);
  return ctx;
}

void KROAP203WriteManagement(const KROAP203Frame& frame, const std::vector<KROAP203Product>& products,
                             const std::vector<SdaiAppInstance*>& occurrences) {
  SdaiModel* model = frame.model;
  // Split by level because the assignments below apply to different levels: some to products, some
  // to formations or definitions.
  std::vector<SdaiAppInstance*> prods, forms, defs;
  for (const KROAP203Product& p : products) {
    prods.push_back(p.product);
    forms.push_back(p.formation);
    defs.push_back(p.definition);
  }
  // The categories: every product a 'detail' of the 'part' category.
  SdaiAppInstance* part = Named(model, "PRODUCT_CATEGORY", "part");
  SdaiAppInstance* detail = Named(model, "PRODUCT_RELATED_PRODUCT_CATEGORY", "detail");
  List(detail, "PRODUCTS", prods);
  SdaiAppInstance* rel = Named(model, "PRODUCT_CATEGORY_RELATIONSHIP", "");
  Put(rel, "DESCRIPTION", "");
  // CATEGORY is the broader side, SUB_CATEGORY the narrower one, so 'detail' lies under 'part'.
  Put(rel, "CATEGORY", SdaiPrimitiveH(part));
  Put(rel, "SUB_CATEGORY", SdaiPrimitiveH(detail));

  // One classification, approval, person, organisation and date and time
  // serve every product.
  SdaiAppInstance* level = Named(model, "SECURITY_CLASSIFICATION_LEVEL", "unclassified");
  SdaiAppInstance* classification = Named(model, "SECURITY_CLASSIFICATION", "");
  Put(classification, "SECURITY_LEVEL", SdaiPrimitiveH(level));
  Put(classification, "PURPOSE", "");
  // Wrapped in a one-member list so that it can serve as the items of an assignment and as a part
  // of Join.
  const std::vector<SdaiAppInstance*> classified{classification};
  // Each call makes a role and an assignment of its own but shares the frame's date and time, so
  // classification and creation both carry the moment of export.
  auto dated = [&](const char* role, const std::vector<SdaiAppInstance*>& items) {
    SdaiAppInstance* r = Named(model, "DATE_TIME_ROLE", role);
    SdaiAppInstance* a = model->CreateEntityInstance("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT");
    Put(a, "ASSIGNED_DATE_AND_TIME", SdaiPrimitiveH(frame.dateAndTime));
    Put(a, "ROLE", SdaiPrimitiveH(r));
    List(a, "ITEMS", items);
  };
  dated("classification_date", classified);
  SdaiAppInstance* approvalRole = model->CreateEntityInstance("APPROVAL_ROLE");
  Put(approvalRole, "ROLE", "APPROVER");
  // The approval is written as still open, yet it gets an approver and a date below.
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
  // The counterpart of dated for people: a new role and assignment for each call, all naming the
  // same person and organisation, whose texts are empty.
  auto assigned = [&](const char* role, const std::vector<SdaiAppInstance*>& items) {
    SdaiAppInstance* r = Named(model, "PERSON_AND_ORGANIZATION_ROLE", role);
    SdaiAppInstance* a = model->CreateEntityInstance("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT");
    Put(a, "ASSIGNED_PERSON_AND_ORGANIZATION", SdaiPrimitiveH(po));
    Put(a, "ROLE", SdaiPrimitiveH(r));
    List(a, "ITEMS", items);
  };
  assigned("classification_officer", classified);
  dated("creation_date", defs);
  SdaiAppInstance* approved = model->CreateEntityInstance("CC_DESIGN_APPROVAL");
  Put(approved, "ASSIGNED_APPROVAL", SdaiPrimitiveH(approval));
  // One approval covers the classification, the formations and the definitions: two products give
  // 1 + 2 + 2 = 5 items. The products themselves are not listed.
  List(approved, "ITEMS", Join({&classified, &forms, &defs}));
  SdaiAppInstance* apo = model->CreateEntityInstance("APPROVAL_PERSON_ORGANIZATION");
  Put(apo, "AUTHORIZED_APPROVAL", SdaiPrimitiveH(approval));
  Put(apo, "ROLE", SdaiPrimitiveH(approvalRole));
  Put(apo, "PERSON_ORGANIZATION", SdaiPrimitiveH(po));
  SdaiAppInstance* adt = model->CreateEntityInstance("APPROVAL_DATE_TIME");
  Put(adt, "DATED_APPROVAL", SdaiPrimitiveH(approval));
  Put(adt, "DATE_TIME", SdaiPrimitiveH(frame.dateAndTime));
  assigned("design_supplier", forms);
  // The creator is assigned to both formations and definitions, the supplier to formations only
  // and the owner to products only.
  assigned("creator", Join({&forms, &defs}));
  assigned("design_owner", prods);
  SdaiAppInstance* security = model->CreateEntityInstance("CC_DESIGN_SECURITY_CLASSIFICATION");
  Put(security, "ASSIGNED_SECURITY_CLASSIFICATION", SdaiPrimitiveH(classification));
  // The one place where the occurrences are used. Two products placed six times give 2 + 6 = 8
  // items; with no occurrences the formations alone are classified.
  List(security, "ITEMS", Join({&forms, &occurrences}));
}
