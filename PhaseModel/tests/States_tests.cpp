/*
 * Exercises the states model through its public interfaces: the types of a container, creation by
 * type name, children of composite states, labels, informations, positions, removal, paste, saving
 * and class registration. Tests that need features build their own StatesWorld, so counts of
 * members or children never depend on another test. The lists that the interfaces return are
 * indexed from 1 and are deleted by the test that asked for them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "KROCutAndPaste.h"
#include "KROPathElement.h"
#include "KROTestTempDir.h"
#include "StatesTestWorld.h"

namespace {

// Counts the type definitions among the container's members, leaving out ordinary instances. The
// member list belongs to the caller, hence the delete.
int CountStartUps(KROIContainer* c) {
  KROListValKROISpecObject_var* m = c->ListMembers();
  int n = 0;
  for (int i = 1; i <= m->Size(); ++i) n += (*m)[i]->IsStartUp();
  delete m;
  return n;
}

KROUnicodeString LabelOf(const KROBaseUnknown_var& o) {
  KROICSPState_var s(o);
  return s.IsNull() ? KROUnicodeString("<none>") : s->GetLabel();
}

TEST(StatesContainer, InitDefinesTheFiveTypesOnce) {
  StatesWorld w;
  EXPECT_EQ(CountStartUps(w.container), 5);
  // The second Init finds the State start-up and returns before creating anything, so the count
  // stays at five instead of growing to ten.
  KROInit_var(w.container.get())->Init(true);
  EXPECT_EQ(CountStartUps(w.container), 5);
  // With a false flag Init stops before the first start-up, which leaves CreateState with nothing
  // to instantiate.
  StatesWorld unset(false);
  EXPECT_EQ(CountStartUps(unset.container), 0);
  EXPECT_TRUE(unset.Create("State").IsNull());
  // The container answers what it is asked by name, and nothing else.
  KROInit_var init(w.container.get());
  KROBaseUnknown* root = init->GetRootContainer("KROICSPStateFactory");
  ASSERT_NE(root, nullptr);
  // The two pointers may be different adapters over one object, so the implementations behind them
  // are compared. The reference obtained from GetRootContainer is then released by hand.
  EXPECT_EQ(root->GetImpl(0), w.container->GetImpl(0));
  root->Release();
  EXPECT_EQ(init->GetRootContainer("KROICSPMetaState"), nullptr);
  EXPECT_EQ(init->GetRootContainer("NoSuchInterface"), nullptr);
}

// Each type: its composite answer and its place in the lattice of types.
struct TypeCase {
  const char* type;
  bool composite;
  bool subOfState, subOfMeta, subOfBasic;
};

TEST(StatesContainer, CreateStateFollowsTheTypeLattice) {
  const TypeCase cases[] = {
      {"State", false, true, false, false},    {"BasicState", false, true, false, true},
      {"MetaState", true, true, true, false},  {"AndState", true, true, true, false},
      {"OrState", true, true, true, false},
  };
  StatesWorld w;
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    KROICSPState_var s = w.Create(c.type);
    ASSERT_FALSE(s.IsNull());
    EXPECT_EQ(s->GetType(), c.type);
    EXPECT_EQ(s->GetLabel(), c.type);  // named after its type, labelled so
    // Asking for KROICSPMetaState is how a caller tells a composite state from a simple one: the
    // handle is null for State and BasicState and set for the other three.
    EXPECT_EQ(KROICSPMetaState_var(s).IsNull(), !c.composite);
    EXPECT_TRUE(s->GetMotherState().IsNull());
    KROISpecObject_var f(s);
    EXPECT_EQ(f->IsSubTypeOf("State"), c.subOfState);
    EXPECT_EQ(f->IsSubTypeOf("MetaState"), c.subOfMeta);
    EXPECT_EQ(f->IsSubTypeOf("BasicState"), c.subOfBasic);
  }
  // Names must match a type exactly. "state" differs by case, "Sons" is an attribute and not a
  // type, and "StateSU" is the name of a start-up, to which CreateState adds another "SU".
  for (const char* unknown : {"Sons", "", "state", "StateSU"}) EXPECT_TRUE(w.Create(unknown).IsNull()) << unknown;
}

TEST(StateInterfaces, MetaobjectsAndNames) {
  EXPECT_STREQ(KROICSPState::MetaObject()->ClassName(), "KROICSPState");
  EXPECT_STREQ(KROICSPMetaState::MetaObject()->ClassName(), "KROICSPMetaState");
  EXPECT_STREQ(KROICSPStateFactory::MetaObject()->ClassName(), "KROICSPStateFactory");
  EXPECT_STREQ(KROICSPStateMgt::MetaObject()->ClassName(), "KROICSPStateMgt");
  EXPECT_EQ(KROICSPMetaState::MetaObject()->GetBase(), KROICSPState::MetaObject());
  EXPECT_EQ(KROICSPState::ClassId(), IID_KROICSPState);
  EXPECT_STREQ(KROICSPState::MetaObject()->GetFramework(), "PhaseModel");
  EXPECT_EQ(KROMetaClass::FindInterface(IID_KROICSPStateMgt), KROICSPStateMgt::MetaObject());
}

TEST(CompositeState, ChildrenByTypeInInsertionOrder) {
  StatesWorld w;
  KROICSPMetaState_var top(w.Create("AndState"));
  ASSERT_FALSE(top.IsNull());
  EXPECT_EQ(top->GetNumberOfStateChildren("State"), 0);
  KROBaseUnknown_var a = top->AddStateChild("AndState", "A");
  KROBaseUnknown_var b = top->AddStateChild("BasicState", "B");
  KROBaseUnknown_var o = top->AddStateChild("OrState", "O");
  // A type also selects its sub types: "MetaState" gives A and O, an AndState and an OrState,
  // while "State" gives all three children. Each label is one character long, so the length of the
  // expected string is also the expected count.
  const struct {
    const char* type;
    const char* labels;
  } cases[] = {{"State", "ABO"}, {"MetaState", "AO"}, {"BasicState", "B"}, {"OrState", "O"}, {"AndState", "A"}};
  for (auto& c : cases) {
    KROListValKROBaseUnknown_var* l = top->GetListOfStateChild(c.type);
    std::string got;
    for (int i = 1; i <= l->Size(); ++i) got += LabelOf((*l)[i]).ConvertToUTF8();
    delete l;
    EXPECT_EQ(got, c.labels) << c.type;
    EXPECT_EQ(top->GetNumberOfStateChildren(c.type), static_cast<int>(std::strlen(c.labels))) << c.type;
  }
  // The child reports its mother; removed, it is gone from her children.
  KROICSPState_var child(b);
  ASSERT_FALSE(child->GetMotherState().IsNull());
  EXPECT_TRUE(child->GetMotherState() == top);
  // The handles b and child outlive the removal on purpose. Of three children two remain, and the
  // removed one must answer with a null mother instead of its former one.
  LifeCycleObject_var(b.get())->remove(0);
  EXPECT_EQ(top->GetNumberOfStateChildren("State"), 2);
  EXPECT_EQ(top->GetNumberOfStateChildren("BasicState"), 0);
  EXPECT_TRUE(child->GetMotherState().IsNull());
  // Unknown type: nothing added.
  EXPECT_TRUE(top->AddStateChild("Sons", "X").IsNull());
  EXPECT_EQ(top->GetNumberOfStateChildren("State"), 2);
}

TEST(CompositeState, LabelsOfNewChildren) {
  StatesWorld w;
  KROICSPMetaState_var top(w.Create("OrState"));
  // An empty label replaces the one given at instantiation.
  KROBaseUnknown_var empty = top->AddStateChild("BasicState", "");
  EXPECT_EQ(LabelOf(empty), "");
  KROISpecObject_var f(empty);
  // The label was replaced but the feature keeps its own name, built on the start-up's. Searching
  // backwards from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(f->GetName().ConvertToUTF8().rfind("BasicStateSU.", 0), 0u);
  // From a model: an empty label takes the model's label.
  KROICSPState_var model = w.Create("BasicState");
  model->SetLabel("Model");
  model->AddInfo("Colour", "string");
  KROBaseUnknown_var copy = top->AddStateChild(model, "");
  EXPECT_EQ(LabelOf(copy), "Model");
  EXPECT_EQ(KROICSPState_var(copy)->GetTypeOfInfo("Colour"), "string");
  EXPECT_EQ(LabelOf(top->AddStateChild(model, "Other")), "Other");
  // The unlabelled child, "Model" and "Other" make three; the model itself stays outside the
  // composite.
  EXPECT_EQ(top->GetNumberOfStateChildren("BasicState"), 3);
  // Children of a container that never got its types: none.
  StatesWorld bare(false);
  EXPECT_TRUE(bare.Create("AndState").IsNull());
}

TEST(StateObject, LabelFromInstantiationName) {
  StatesWorld w;
  KROISpecObject_var su(FindStartUp("KROISpecObject", "BasicStateSU", "BasicState", w.container), 0);
  // The label is the instantiation name with each "SU" taken out, not just the last one:
  // "aSU.bSU.c" becomes "a.b.c". A name without it is kept as it is.
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{"BasicStateSU.3", "BasicState.3"}, {"Plain", "Plain"}, {"aSU.bSU.c", "a.b.c"}};
  for (auto& c : cases) {
    KROISpecObject_var made(su->Instanciate(c.name, w.container, 0), 0);
    EXPECT_EQ(LabelOf(KROBaseUnknown_var(made.get())), c.label) << c.name;
  }
  // A label never written reads "NoValue".
  KROISpecObject_var stateSu(FindStartUp("KROISpecObject", "StateSU", "State", w.container), 0);
  KROICSPState_var unlabelled(stateSu.get());
  EXPECT_EQ(unlabelled->GetLabel(), "NoValue");
}

TEST(StateObject, Informations) {
  StatesWorld w;
  KROICSPState_var s = w.Create("BasicState");
  s->AddInfo("A", "first");
  // Adding a name twice neither changes its type nor lists it again: the first call wins.
  s->AddInfo("A", "second");
  EXPECT_EQ(s->GetTypeOfInfo("A"), "first");
  // Asking for the value of an undeclared name creates a holder that can be written and read back,
  // yet "B" gets no type and does not show up in the list, which still has one entry.
  KROIAny_var b = s->GetInfoValue("B");
  ASSERT_FALSE(b.IsNull());
  b->SetDouble(2.5);
  KROListValKROUnicodeString* infos = s->GetListOfInfos();
  ASSERT_EQ(infos->Size(), 1);
  EXPECT_EQ((*infos)[1], "A");
  delete infos;
  EXPECT_EQ(s->GetTypeOfInfo("B"), "");
  double v = 0;
  EXPECT_EQ(s->GetInfoValue("B")->GetDouble(&v), 0);
  EXPECT_EQ(v, 2.5);
  // The value is written so that the last check can show that RemoveInfo drops the value along
  // with the declaration.
  s->GetInfoValue("A")->SetDouble(1.0);
  s->RemoveInfo("A");
  s->RemoveInfo("Absent");
  infos = s->GetListOfInfos();
  EXPECT_EQ(infos->Size(), 0);
  delete infos;
  EXPECT_EQ(s->GetInfoValue("A")->HasValue(), 0);  // a new, empty holder
}

// A rotation of 30 degrees about z and a translation (1, 2, 3).
KROMathTransformation SamplePosition() {
  // The cosine of 30 degrees has no exact binary form, so rounding on the way through storage
  // would show up in the bitwise comparisons.
  return KROMathTransformation::Translation(KROMathVector(1, 2, 3)) *
         KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), M_PI / 6.0);
}

TEST(StateObject, PositionRoundTripsAndAddsNoInformation) {
  StatesWorld w;
  KROICSPState_var s = w.Create("AndState");
  KROMathTransformation p = SamplePosition();
  double before[12], after[12];
  p.GetCoef(before);
  s->SetPositionInfo(p);
  s->GetPositionInfo().GetCoef(after);
  // Comparing the bytes is stricter than comparing the numbers, since 0.0 and -0.0 would count as
  // equal with ==.
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  KROListValKROUnicodeString* infos = s->GetListOfInfos();
  EXPECT_EQ(infos->Size(), 0);
  delete infos;
  // The twelve names are distinct, each "Position" and k+1 control characters.
  for (int k = 0; k < 12; ++k) {
    // The name grows by one character with each k: for k = 0 it has 8 + 1 + 3 = 12 code units, for
    // k = 11 it has 23. The first added character has code 0, which would end a C string, so the
    // length is passed explicitly.
    std::u16string name = u"Position";
    for (int c = 0; c <= k; ++c) name.push_back(static_cast<char16_t>(c));
    name += u"VAL";
    KROISpecObject_var f(s);
    KROISpecAttribute* a =
        f->GetAttribute(KROUnicodeString::FromCodeUnits(name.data(), static_cast<int>(name.size())));
    ASSERT_NE(a, nullptr) << k;
    KROIAny_var any(a);
    // None of the sample's coefficients is -1, so a read that leaves v untouched fails the
    // comparison.
    double v = -1;
    any->GetDouble(&v);
    EXPECT_EQ(std::memcmp(&v, &before[k], sizeof v), 0) << k;
    a->Release();
  }
  // A position never set reads as twelve zeros.
  double zeros[12];
  w.Create("BasicState")->GetPositionInfo().GetCoef(zeros);
  for (double z : zeros) EXPECT_EQ(z, 0.0);
}

TEST(StateObject, RemovalOfRootAndChild) {
  StatesWorld w;
  KROICSPState_var root = w.Create("BasicState");
  KROListValKROISpecObject_var* before = w.container->ListMembers();
  // The start-ups are members too, so removal is checked against a count taken just before it and
  // not against a fixed number.
  const int n = before->Size();
  delete before;
  LifeCycleObject_var(root)->remove(0);
  KROListValKROISpecObject_var* after = w.container->ListMembers();
  EXPECT_EQ(after->Size(), n - 1);
  delete after;
  // A composite removed takes its children with it.
  KROICSPMetaState_var top(w.Create("AndState"));
  top->AddStateChild("BasicState", "x");
  top->AddStateChild("OrState", "y");
  KROListValKROISpecObject_var* m = w.container->ListMembers();
  const int withChildren = m->Size();
  delete m;
  LifeCycleObject_var(top.get())->remove(0);
  m = w.container->ListMembers();
  // Three members go: the composite and its two children.
  EXPECT_EQ(m->Size(), withChildren - 3);
  delete m;
}

TEST(StatePaste, BasicStatePastedOnAndStateBecomesItsLastChild) {
  StatesWorld w;
  KROICSPMetaState_var andState(w.Create("AndState"));
  // A child already in place makes the order visible: the pasted state has to come second, after
  // "first".
  andState->AddStateChild("OrState", "first");
  KROICSPState_var basic = w.Create("BasicState");
  basic->SetLabel("pasted");
  KROListValKROBaseUnknown_var objects;
  objects.Append(KROBaseUnknown_var(basic.get()));
  // This path is used again as a direct target further down, so it is released only at the end of
  // the test.
  KROPathElement* path = new KROPathElement(andState.get());
  KROListValKROBaseUnknown_var* copies = KROCopyPaste(objects, path);
  ASSERT_EQ(copies->Size(), 1);
  KROListValKROBaseUnknown_var* kids = andState->GetListOfStateChild("State");
  ASSERT_EQ(kids->Size(), 2);
  EXPECT_TRUE((*kids)[2] == (*copies)[1]);
  EXPECT_EQ(LabelOf((*kids)[2]), "pasted");
  EXPECT_TRUE(KROICSPState_var((*copies)[1])->GetMotherState() == andState);
  delete kids;
  delete copies;
  // On a Basic state: a copy, but no child relation.
  KROPathElement* onBasic = new KROPathElement(basic.get());
  copies = KROCopyPaste(objects, onBasic);
  ASSERT_EQ(copies->Size(), 1);
  EXPECT_TRUE(KROICSPState_var((*copies)[1])->GetMotherState().IsNull());
  delete copies;
  // Without a target: the base's paste only.
  copies = KROCopyPaste(objects, nullptr);
  ASSERT_EQ(copies->Size(), 1);
  EXPECT_TRUE(KROICSPState_var((*copies)[1])->GetMotherState().IsNull());
  delete copies;
  // A pasted state that already has a mother is not inserted again.
  KROICutAndPastable_var ccp(basic.get());
  KROBaseUnknown_Associations none;
  KROListValKROBaseUnknown_var targets;
  targets.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(path)));
  KROListValKROBaseUnknown_var* firstKids = andState->GetListOfStateChild("State");
  KROICutAndPastable_var childCcp((*firstKids)[2].get());
  // Update is called directly on the child pasted earlier. It sees a mother and returns before the
  // insertion, so the composite keeps two children. The 1 is the base class's result, passed on
  // unchanged.
  EXPECT_EQ(childCcp->Update(none, KROFormat::SpecFormat(), &targets), 1);
  EXPECT_EQ(andState->GetNumberOfStateChildren("State"), 2);
  delete firstKids;
  path->Release();
  onBasic->Release();
}

TEST(StatesFile, ContainerRoundTripsBitForBit) {
  StatesWorld w;
  KROICSPMetaState_var top(w.Create("AndState"));
  top->SetLabel("Top");
  KROMathTransformation p = SamplePosition();
  top->SetPositionInfo(p);
  top->AddInfo("Mass", "kg");
  // 0.1 is not exact in binary, so a file that kept too few digits would give back a different
  // number.
  top->GetInfoValue("Mass")->SetDouble(0.1);
  top->AddInfo("Note", "text");
  // The negative zero checks that the sign survives too. It equals 0.0 under ==, which is why
  // signbit is used below.
  top->GetInfoValue("Note")->SetDouble(-0.0);
  top->AddStateChild("BasicState", "B1");
  top->AddStateChild("OrState", "O1");
  const std::string bytes = KROWriteSpecContainer(w.container);
  const kro_test_support::KROTestTempDir tmp("states");
  const std::string path = tmp.File("roundtrip.spec");
  KROSaveSpecContainer(w.container, path.c_str());
  KROIContainer_var loaded(KROLoadSpecContainer(path.c_str()), 0);
  std::remove(path.c_str());
  ASSERT_FALSE(loaded.IsNull());
  // Writing the reloaded container must give the same bytes as before the save, which covers
  // features and attributes that the checks below do not look at one by one.
  EXPECT_EQ(KROWriteSpecContainer(loaded), bytes);
  // The reloaded container serves states as before.
  KROListValKROISpecObject_var* members = loaded->ListMembers();
  KROICSPMetaState_var again;
  // Handles into the first container say nothing about the loaded one, so the composite is found
  // again by its label. Start-ups and simple states are in the list as well and are passed over.
  for (int i = 1; i <= members->Size(); ++i) {
    KROICSPMetaState_var m((*members)[i].get());
    if (!m.IsNull() && m->GetLabel() == "Top") again = m;
  }
  delete members;
  ASSERT_FALSE(again.IsNull());
  double before[12], after[12];
  p.GetCoef(before);
  again->GetPositionInfo().GetCoef(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  // The note starts at 1, whose sign bit is clear, so a failed read cannot pass for -0.0.
  double mass = 0, note = 1;
  again->GetInfoValue("Mass")->GetDouble(&mass);
  again->GetInfoValue("Note")->GetDouble(&note);
  EXPECT_EQ(mass, 0.1);
  EXPECT_TRUE(std::signbit(note));
  EXPECT_EQ(again->GetTypeOfInfo("Mass"), "kg");
  EXPECT_EQ(again->GetNumberOfStateChildren("State"), 2);
  // The type definitions came back with the file, so Init finds State and adds nothing.
  KROInit_var(loaded.get())->Init(true);
  EXPECT_EQ(CountStartUps(loaded), 5);
  EXPECT_FALSE(KROICSPStateFactory_var(loaded.get())->CreateState("OrState").IsNull());
  // StatesWorld removes only the container it made, so the loaded one has to be removed here.
  KRORemoveSpecContainer(loaded);
}

}  // namespace

#include "KROMetaAlias.h"

namespace {

TEST(StateRegistration, ExtensionClassesOfTheStateTypes) {
  // Two extension classes share the late type "State", one for behaviour and one for copy and
  // paste. KROCSPMetaState derives from KROCSPState but is registered for "MetaState".
  const struct {
    const char *cls, *base, *lateType;
  } cases[] = {{"KROCSPStateContExt", "KROSpecContExt", "StatesContainer"},
               {"KROCSPState", "KROSpecObjectExt", "State"},
               {"KROCSPMetaState", "KROCSPState", "MetaState"},
               {"KROCSPStateCCPExt", "ObjectCCP_SPEC", "State"}};
  for (auto& c : cases) {
    const KROMetaClass* m = KROMetaClass::Find(c.cls);
    ASSERT_NE(m, nullptr) << c.cls;
    EXPECT_STREQ(m->GetBase()->ClassName(), c.base);
    EXPECT_STREQ(m->GetLateType(), c.lateType);
    EXPECT_STREQ(m->GetFramework(), "PhaseModel");
    EXPECT_EQ(KROGetTypeOfClass(m), TypeOfClassExtension);
  }
  for (const KROMetaClass* i : {KROICSPState::MetaObject(), KROICSPMetaState::MetaObject(),
                                KROICSPStateFactory::MetaObject(), KROICSPStateMgt::MetaObject()})
    EXPECT_EQ(KROGetTypeOfClass(i), 7);
}

}  // namespace
