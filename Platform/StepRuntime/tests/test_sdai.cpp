// Models, instances, values and error events of the SDAI run time.
#include "StepTestSupport.h"

using step_test::ModelTest;

namespace {

class SdaiTest : public ModelTest {};

// Repository and model names are labels, not keys. Opening the same name twice gives two
// repositories, and a model of the same name can live in each without sharing instances.
TEST_F(SdaiTest, RepositoriesWithTheSameNameAreDistinct) {
  SdaiSession* s = SdaiSession::CurrentSession();
  SdaiVolatileModelRepo* a = s->OpenVolatileModelRepo("STEP Exchanges Repo");
  SdaiVolatileModelRepo* b = s->OpenVolatileModelRepo("STEP Exchanges Repo");
  EXPECT_NE(a, b);
  SdaiModel* ma = a->CreateModel("AP203_MODEL", "CONFIG_CONTROL_DESIGN");
  SdaiModel* mb = b->CreateModel("AP203_MODEL", "CONFIG_CONTROL_DESIGN");
  ma->CreateEntityInstance("CARTESIAN_POINT");
  EXPECT_EQ(ma->GetInstanceCount(), 1);
  EXPECT_EQ(mb->GetInstanceCount(), 0);
  EXPECT_EQ(ma->Repo(), a);
  // DeleteModel takes the pointer by reference and sets it to null, as the next check shows, so it
  // needs a variable and not a temporary.
  a->DeleteModel(ma);
  EXPECT_EQ(ma, nullptr);
  EXPECT_EQ(a->GetModelCount(), 0);
  a->Close();
  b->Close();
  EXPECT_EQ(repo->CreateModel("x", "NO_SUCH_SCHEMA"), nullptr);
  EXPECT_TRUE(SawEvent(sdaiSC_NEXS));
}

TEST_F(SdaiTest, ValuesOfEveryKindRoundTripThroughTheirAttributes) {
  // The first instance of a fresh model gets label 1.
  SdaiAppInstance* p = Point("origin", 1.5, -2, 3e-9);
  EXPECT_EQ(p->GetLabel(), 1);
  EXPECT_STREQ(p->EntityTypeName(), "CARTESIAN_POINT");
  EXPECT_STREQ(p->GetAttr("NAME").AsString().c_str(), "origin");
  // Attribute names match in either case, as entity names do.
  SdaiAggrInstance* c = p->GetAttr("coordinates").AsAggr();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetMemberCount(), 3);
  EXPECT_EQ(c->GetMember(1).AsReal(), -2.0);  // an integer member of a real list is stored as a real
  EXPECT_EQ(c->GetMember(1).Kind(), sdaiREAL);

  SdaiAppInstance* curve = Make("B_SPLINE_CURVE_WITH_KNOTS");
  const SdaiEntity* ce = curve->GetEntity();
  // An attribute can be addressed by its definition or, as in the next lines, by name. The kind
  // code states what the value holds and has to agree with it; PutAttr answers 1 when the value
  // was stored.
  EXPECT_EQ(curve->PutAttr(ce->AttrDefinition("DEGREE"), sdaiINTEGER, SdaiPrimitiveH(3)), 1);
  EXPECT_EQ(curve->PutAttr("CLOSED_CURVE", sdaiLOGICAL, SdaiPrimitiveH(sdaiUNKNOWN)), 1);
  EXPECT_EQ(curve->PutAttr("SELF_INTERSECT", sdaiLOGICAL, SdaiPrimitiveH(SdaiLogical(0))), 1);
  // An enumeration value is a position within the attribute's type, so it is built from the
  // attribute definition. Position 4, counted from 0, is UNSPECIFIED.
  EXPECT_EQ(curve->PutAttr("CURVE_FORM", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(ce->AttrDefinition("CURVE_FORM"), 4))), 1);
  // The new aggregate is already attached to the attribute, so members added through cps show up
  // in GetAttr without a further PutAttr.
  SdaiAggrInstance* cps = curve->CreateAggrInstance("CONTROL_POINTS_LIST");
  EXPECT_EQ(cps->AddMember(SdaiPrimitiveH(p)), 1);
  EXPECT_EQ(curve->GetAttr("DEGREE").AsInteger(), 3);
  EXPECT_EQ(curve->GetAttr("CLOSED_CURVE").AsLogical(), sdaiUNKNOWN);
  SdaiEnum form = curve->GetAttr("CURVE_FORM").AsEnum();
  EXPECT_EQ(form.Position(), 4);
  EXPECT_STREQ(form.Name(), "UNSPECIFIED");
  EXPECT_EQ(curve->GetAttr("CONTROL_POINTS_LIST").AsAggr()->GetMember(0).AsInstance(), p);

  // A list of reals takes members of other kinds too (here an unset one).
  SdaiAggrInstance* knots = curve->CreateAggrInstance("KNOTS");
  EXPECT_EQ(knots->AddMember(0.5), 1);
  EXPECT_EQ(knots->AddMember(SdaiPrimitiveH(2)), 1);
  EXPECT_EQ(knots->AddMember(SdaiPrimitiveH()), 1);
  EXPECT_EQ(knots->AddMember(1.5), 1);
  EXPECT_EQ(knots->AddMember(SdaiPrimitiveH("x")), 0);
  // Five members were offered and the string was refused with 0, so four remain: 0.5, the integer
  // 2 as 2.0, an unset one and 1.5. The refusal leaves no gap in the positions.
  ASSERT_EQ(knots->GetMemberCount(), 4);
  EXPECT_EQ(knots->GetMember(0).AsReal(), 0.5);
  EXPECT_EQ(knots->GetMember(1).AsReal(), 2.0);
  EXPECT_TRUE(knots->GetMember(2).IsNull());
  EXPECT_EQ(knots->GetMember(3).AsReal(), 1.5);
  // Discards what the refused string raised, so that the zero count at the end of the test speaks
  // for the steps from here on.
  step_test::Events().clear();

  // CreateAggrInstance replaces the former aggregate by an empty one.
  SdaiAggrInstance* fresh = curve->CreateAggrInstance("CONTROL_POINTS_LIST");
  // cps belongs to the replaced aggregate, so it is compared as a pointer and not used for access
  // any more.
  EXPECT_NE(fresh, cps);
  EXPECT_EQ(curve->GetAttr("CONTROL_POINTS_LIST").AsAggr()->GetMemberCount(), 0);

  // Nested lists: one member list per row.
  SdaiAppInstance* surf = Make("B_SPLINE_SURFACE_WITH_KNOTS");
  SdaiAggrInstance* rows = surf->CreateAggrInstance("CONTROL_POINTS_LIST");
  for (int i = 0; i < 2; ++i) {
    // Appends an empty list to the outer one and returns it for filling.
    SdaiAggrInstance* row = rows->CreateAggrMember();
    ASSERT_NE(row, nullptr);
    row->AddMember(SdaiPrimitiveH(p));
    row->AddMember(SdaiPrimitiveH(p));
  }
  EXPECT_EQ(rows->GetMemberCount(), 2);
  EXPECT_EQ(rows->GetMember(1).AsAggr()->GetMemberCount(), 2);
  SdaiIterator it(rows);
  int n = 0;
  // Beginning places the iterator before the first member and Next moves it, so the current value
  // may be read only after Next has answered true. The sum counts rows that are not empty: two.
  for (it.Beginning(); it.Next();) n += it.GetCurrentValue().AsAggr()->GetMemberCount() > 0;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(EventCount(), 0u);
}

// A select value carries the chosen type along with the value: the type is set first, then the
// value. Reading the attribute with AsReal looks through the select to the 2.5 inside.
TEST_F(SdaiTest, SelectsCarryTheirChosenType) {
  SdaiAppInstance* m = Make("LENGTH_MEASURE_WITH_UNIT");
  const SdaiSelectType* sel = m->GetEntity()->AttrDefinition("VALUE_COMPONENT")->Domain()->AsSelect();
  ASSERT_NE(sel, nullptr);
  SdaiSelectH v = sel->CreateSelect();
  EXPECT_EQ(v.SetUnderlyingType("LENGTH_MEASURE"), 1);
  v.set(SdaiPrimitiveH(2.5));
  EXPECT_EQ(m->PutAttr("VALUE_COMPONENT", sdaiSELECT, SdaiPrimitiveH(v)), 1);
  SdaiSelectH back = m->GetAttr("VALUE_COMPONENT").AsSelect();
  EXPECT_STREQ(back.UnderlyingTypeName(), "LENGTH_MEASURE");
  EXPECT_EQ(back.getValue().AsReal(), 2.5);
  EXPECT_EQ(m->GetAttr("VALUE_COMPONENT").AsReal(), 2.5);
  EXPECT_EQ(v.SetUnderlyingType("NO_SUCH_TYPE"), 0);
  EXPECT_TRUE(SawEvent(sdaiVT_NVLD));
}

TEST_F(SdaiTest, BadAccessRaisesAnEventAndAnswersNull) {
  SdaiAppInstance* p = Point("p", 0, 0, 0);
  SdaiAppInstance* dir = Make("DIRECTION");
  struct Case {
    const char* what;
    // The lambdas capture p and dir by reference and run in the loop below, while both are still
    // in scope.
    std::function<bool()> run;
    int code;
  };
  const Case cases[] = {
      {"unknown attribute read", [&] { return p->GetAttr("RADIUS").IsNull(); }, sdaiAT_NDEF},
      {"unknown attribute put", [&] { return p->PutAttr("RADIUS", sdaiREAL, SdaiPrimitiveH(1.0)) == 0; }, sdaiAT_NDEF},
      {"unset attribute read", [&] { return dir->GetAttr("NAME").IsNull(); }, sdaiVA_NSET},
      {"kind code not matching the value", [&] { return p->PutAttr("NAME", sdaiREAL, SdaiPrimitiveH("x")) == 0; }, sdaiVT_NVLD},
      {"value not fitting the type", [&] { return p->PutAttr("NAME", sdaiREAL, SdaiPrimitiveH(1.0)) == 0; }, sdaiVT_NVLD},
      {"instance of the wrong entity", [&] {
         SdaiAppInstance* a = Make("AXIS2_PLACEMENT_3D");
         // LOCATION takes a point and dir is a DIRECTION, so the put answers 0 although the kind
         // code is right.
         return a->PutAttr("LOCATION", sdaiINSTANCE, SdaiPrimitiveH(dir)) == 0;
       }, sdaiVT_NVLD},
      {"wrong conversion", [&] { return p->GetAttr("NAME").AsReal() == 0.0; }, sdaiVT_NVLD},
      {"index out of range", [&] { return p->GetAttr("COORDINATES").AsAggr()->GetMember(3).IsNull(); }, sdaiIX_NVLD},
      {"unknown entity", [&] { return model->CreateEntityInstance("NO_SUCH_ENTITY") == nullptr; }, sdaiED_NDEF},
      {"abstract entity", [&] { return model->CreateEntityInstance("APPROVAL_ASSIGNMENT") == nullptr; }, sdaiED_NVLD},
      {"aggregate on a scalar", [&] { return p->CreateAggrInstance("NAME") == nullptr; }, sdaiVT_NVLD},
      {"enumeration position outside", [&] {
         SdaiAppInstance* c = Make("B_SPLINE_CURVE_WITH_KNOTS");
         // The type has six items at positions 0 to 5, so 6 is the first position outside.
         return c->PutAttr("CURVE_FORM", sdaiENUMERATION,
                           SdaiPrimitiveH(SdaiEnum(c->GetEntity()->AttrDefinition("CURVE_FORM"), 6))) == 0;
       }, sdaiVT_NVLD},
  };
  for (const auto& c : cases) {
    step_test::Events().clear();
    EXPECT_TRUE(c.run()) << c.what;
    EXPECT_TRUE(SawEvent(c.code)) << c.what;
  }
  // The refused puts left the earlier name in place. TestAttr answers 0 both for an unset
  // attribute and for one the entity does not have.
  EXPECT_EQ(p->TestAttr("NAME"), 1);
  EXPECT_EQ(dir->TestAttr("NAME"), 0);
  EXPECT_EQ(p->TestAttr("RADIUS"), 0);
}

// An extent holds instances of the entity and of its subtypes. The point made between the shells
// is left out and does not disturb their order.
TEST_F(SdaiTest, ExtentsListSubtypesInCreationOrder) {
  SdaiAppInstance* a = Make("OPEN_SHELL");
  SdaiAppInstance* b = Make("CLOSED_SHELL");
  Make("CARTESIAN_POINT");
  SdaiAppInstance* d = Make("OPEN_SHELL");
  KROListPtrSdaiAppInstance ext;
  model->GetExtent(model->GetEntityDefinition("CONNECTED_FACE_SET"), ext);
  ASSERT_EQ(ext.Size(), 3);
  // This list counts from 1, unlike GetMember and GetInstance, which count from 0.
  EXPECT_EQ(ext[1], a);
  EXPECT_EQ(ext[2], b);
  EXPECT_EQ(ext[3], d);
  EXPECT_EQ(model->GetExtentSize(model->GetEntityDefinition("CLOSED_SHELL")), 1);
  EXPECT_EQ(b->IsKindOf("CONNECTED_FACE_SET"), 1);
  // IsInstanceOf asks for the exact entity, where IsKindOf also accepts supertypes.
  EXPECT_EQ(b->IsInstanceOf("CONNECTED_FACE_SET"), 0);
  EXPECT_EQ(b->IsInstanceOf("closed_shell"), 1);
  EXPECT_EQ(model->FindInstance(b->GetLabel()), b);
}

TEST_F(SdaiTest, EventsReachTheHandlerAndTheLogWhileLogging) {
  SdaiSession* s = SdaiSession::CurrentSession();
  s->ClearEventLog();
  s->StartEventLogging();
  long before = s->GetEventCount();
  model->CreateEntityInstance("NO_SUCH_ENTITY");
  s->StopEventLogging();
  model->CreateEntityInstance("NO_SUCH_ENTITY");
  // Both failed creations count and both reach the handler, but the log holds just the one raised
  // between start and stop.
  EXPECT_EQ(s->GetEventCount(), before + 2);
  ASSERT_EQ(s->GetEventLog().size(), 1u);
  EXPECT_EQ(s->GetEventLog()[0].Code(), sdaiED_NDEF);
  EXPECT_EQ(EventCount(), 2u);
}

}  // namespace
