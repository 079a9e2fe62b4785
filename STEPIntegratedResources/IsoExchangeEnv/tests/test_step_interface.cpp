// The STEP exchange: initialisation, unit factors, items of representations,
// output and the library's registrations.
#include <memory>
#include <vector>

#include "KROExchangeGeometry.h"
#include "KROExchangeMapping.h"
#include "KROLateTypes.h"
#include "KROStepError.h"
#include "KROTrace.h"
#include "StepExchangeTestSupport.h"

using step_env_test::Exchange;
using step_env_test::Switches;
using step_env_test::TempFiles;

namespace {

// A length and an angle unit of a context, in file form.
const char* kUnitsHead =
    "#1=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#2,#3))REPRESENTATION_CONTEXT('',''));\n";

// One row of the unit table: the instances that complete kUnitsHead, and the return value and
// factors expected from them. The angle factor is in radians per file unit, the length factor in
// millimetres per file unit.
struct UnitCase {
  const char* what;
  const char* units;  // #2 and #3 and what they need
  int answer;
  double angle, length;
};

TEST(StepInterface, UnitFactorsComeFromTheRepresentationContext) {
  // The SI prefix scales the base unit: a plain metre gives 1000 mm, a centimetre 10, a
  // milliradian 0.001. A conversion based unit goes through its measure: INCH is 25.4 times #6, a
  // millimetre, hence 25.4. Steradians are neither length nor plane angle, so that row still
  // answers 1 and both factors are 1.0.
  const UnitCase cases[] = {
      {"inch and degree",
       "#2=(CONVERSION_BASED_UNIT('INCH',#4)LENGTH_UNIT()NAMED_UNIT(*));\n"
       "#3=(CONVERSION_BASED_UNIT('DEGREE',#5)NAMED_UNIT(*)PLANE_ANGLE_UNIT());\n"
       "#4=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#6);\n"
       "#5=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925),#7);\n"
       "#6=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
       "#7=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n",
       1, 0.0174532925, 25.4},
      {"metre and radian",
       "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));\n#3=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n",
       1, 1.0, 1000.0},
      {"centimetre and milliradian",
       "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));\n"
       "#3=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT(.MILLI.,.RADIAN.));\n",
       1, 0.001, 10.0},
      {"millimetre and kiloradian",
       "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
       "#3=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT(.KILO.,.RADIAN.));\n",
       1, 1000.0, 1.0},
      {"units of other kinds only",
       "#2=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
       "#3=(NAMED_UNIT(*)SI_UNIT(.KILO.,.STERADIAN.)SOLID_ANGLE_UNIT());\n",
       1, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    TempFiles files("units");
    // The context #1 in the head refers to #2 and #3, so each row has to define at least these two
    // labels.
    files.Write("stp", std::string(kUnitsHead) + c.units);
    Exchange x;
    ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0) << c.what;
    SdaiAppInstance* ctx = x->GetSdaiModel()->FindInstance(1);
    ASSERT_NE(ctx, nullptr);
    double angle = 1.0, length = 1.0;
    EXPECT_EQ(x->GetUnitOfContext(ctx, &angle, &length), c.answer) << c.what;
    EXPECT_DOUBLE_EQ(angle, c.angle) << c.what;
    EXPECT_DOUBLE_EQ(length, c.length) << c.what;
  }
}

// Two contexts without usable units: #1 is a simple instance with no unit part, and #2 has the
// part but its unit list is unset. Both answer 0, unlike a context whose units are merely of other
// kinds, which answers 1.
TEST(StepInterface, ASimpleGeometricContextKeepsTheDefaultFactors) {
  TempFiles files("simplectx");
  files.Write("stp", "#1=GEOMETRIC_REPRESENTATION_CONTEXT('','',3);\n"
                     "#2=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT($)REPRESENTATION_CONTEXT('',''));\n");
  Exchange x;
  ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
  double angle = 1.0, length = 1.0;
  EXPECT_EQ(x->GetUnitOfContext(x->GetSdaiModel()->FindInstance(1), &angle, &length), 0);
  EXPECT_EQ(x->GetUnitOfContext(x->GetSdaiModel()->FindInstance(2), &angle, &length), 0);  // units unset
  // The same two variables went through both calls, so these checks show that neither call touched
  // them.
  EXPECT_EQ(angle, 1.0);
  EXPECT_EQ(length, 1.0);
}

// One solid of two faces in an advanced B-rep representation, one geometric
// set with a point and a polyline, and one representation without items.
const char* kShapes =
    "#1=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#2),$);\n"
    "#2=MANIFOLD_SOLID_BREP('',#3);\n"
    "#3=CLOSED_SHELL('',(#4,#5));\n"
    "#4=ADVANCED_FACE('',(),#6,.T.);\n"
    "#5=ADVANCED_FACE('',(),#6,.F.);\n"
    "#6=PLANE('',#7);\n"
    "#7=AXIS2_PLACEMENT_3D('',#8,$,$);\n"
    "#8=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#9=GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION('',(#10),$);\n"
    "#10=GEOMETRIC_SET('',(#8,#11));\n"
    "#11=POLYLINE('',(#8,#8));\n"
    "#12=MANIFOLD_SURFACE_SHAPE_REPRESENTATION('',$,$);\n";

// Takes over the list and deletes it, so pass a list that the caller owns and that came from new,
// not one on the stack. The list is dereferenced without a test, so a null answer from the
// exchange would crash here: an empty result has to be an empty list. The order of the labels is
// kept.
std::vector<long long> Labels(KROListPtrSdaiAppInstance* l) {
  std::vector<long long> v;
  for (int i = 1; i <= l->Size(); ++i) v.push_back((*l)[i]->GetLabel());
  delete l;
  return v;
}

// A platform level and faces-only switch, and the item labels the solid's
// representation gives under them.
struct ShellMode {
  const char* level;
  bool facesOnly;
  // Expected labels in order. For kShapes {2} means the solid as a whole and {4, 5} its two faces.
  std::vector<long long> items;
};

// Reads the file under each mode and checks the items of #1, then whatever
// more check asks of the exchange and its model.
template <class F>
void UnderEachShellMode(const std::string& base, const std::vector<ShellMode>& modes, F check) {
  for (const auto& m : modes) {
    // Declared before the exchange so that the environment is set before the exchange is built and
    // reads it. Destruction runs the other way round, so the switches outlast the exchange.
    Switches s(m.level, m.facesOnly);
    Exchange x;
    ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(base.c_str())), 0);
    SdaiModel* model = x->GetSdaiModel();
    EXPECT_EQ(Labels(x->GetListOfItems(model->FindInstance(1))), m.items) << m.level << m.facesOnly;
    check(x, model);
  }
}

// At levels 5 and 4 the solid #2 comes back whole, unless the faces-only switch is set. At level 3
// it is split into faces even without the switch.
TEST(StepInterface, ItemsOfRepresentationsFollowTheShellMode) {
  TempFiles files("items");
  files.Write("stp", kShapes);
  UnderEachShellMode(files.base, {{"5", false, {2}}, {"4", false, {2}}, {"4", true, {4, 5}}, {"3", false, {4, 5}}},
                     [](Exchange& x, SdaiModel* model) {
    // The geometric set #10 is not an item itself; its members #8 and #11 come in its place.
    EXPECT_EQ(Labels(x->GetListOfItems(model->FindInstance(9))), (std::vector<long long>{8, 11}));
    // The items of #12 are unset, which gives an empty list.
    EXPECT_TRUE(Labels(x->GetListOfItems(model->FindInstance(12))).empty());
    EXPECT_EQ(Labels(x->GetFacesFromShell(model->FindInstance(3))), (std::vector<long long>{4, 5}));
    // #4 is a face and not a shell, so there is nothing to collect and the list is empty.
    EXPECT_TRUE(Labels(x->GetFacesFromShell(model->FindInstance(4))).empty());
  });
}

// The solid has an outer shell #3 with two faces and one void, the oriented shell #4 around #5,
// with three. Split into faces it gives all five, the outer shell's first.
TEST(StepInterface, FaceByFaceASolidWithVoidsGivesTheFacesOfItsVoidsToo) {
  TempFiles files("voids");
  files.Write("stp",
              "#1=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#2),$);\n"
              "#2=BREP_WITH_VOIDS('',#3,(#4));\n"
              "#3=CLOSED_SHELL('',(#10,#11));\n"
              "#4=ORIENTED_CLOSED_SHELL('',*,#5,.F.);\n"
              "#5=CLOSED_SHELL('',(#12,#13,#14));\n"
              "#10=ADVANCED_FACE('',(),#20,.T.);\n#11=ADVANCED_FACE('',(),#20,.T.);\n"
              "#12=ADVANCED_FACE('',(),#20,.T.);\n#13=ADVANCED_FACE('',(),#20,.T.);\n"
              "#14=ADVANCED_FACE('',(),#20,.T.);\n"
              "#20=PLANE('',#21);\n#21=AXIS2_PLACEMENT_3D('',#22,$,$);\n#22=CARTESIAN_POINT('',(0.,0.,0.));\n");
  // The switch splits the solid at level 5 just as level 3 does without it.
  UnderEachShellMode(files.base, {{"5", false, {2}}, {"3", false, {10, 11, 12, 13, 14}}, {"5", true, {10, 11, 12, 13, 14}}},
                     [](Exchange& x, SdaiModel* model) {
    // The oriented shell's own face list is derived, written as * in the file, so its faces have
    // to be taken from the shell #5 that it refers to.
    EXPECT_EQ(Labels(x->GetFacesFromShell(model->FindInstance(4))), (std::vector<long long>{12, 13, 14}));
  });
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

TEST(StepInterface, ItemsBecomeReadersOfTheirKinds) {
  TempFiles files("elements");
  files.Write("stp", kShapes);
  // Level 5 without the faces-only switch keeps the solid as one item, which the count of three
  // below depends on.
  Switches s("5");
  Exchange x;
  ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
  // The list belongs to the caller, and the unique_ptr deletes it.
  std::unique_ptr<KROListValKROBaseUnknown_var> elements(x->GetListOfElements());
  ASSERT_NE(elements, nullptr);
  // The set's point (its representation's type is searched first), the
  // polyline, which has no reader, by a stand-in that only names it (so that
  // an import reports it unread), then the solid.
  ASSERT_EQ(elements->Size(), 3);
  // A handle of an interface type is null when the object does not answer that interface, which is
  // how these checks tell the kinds of reader apart.
  EXPECT_FALSE(KROIExchangePoint_var((*elements)[1].get()).IsNull());
  EXPECT_TRUE(KROIExchangeCurve_var((*elements)[2].get()).IsNull());
  KROIExchangeProperty_var unread((*elements)[2].get());
  ASSERT_FALSE(unread.IsNull());
  // The name is a buffer that the caller has to free with delete[].
  std::unique_ptr<char[]> name(unread->GetName());
  EXPECT_STREQ(name.get(), "POLYLINE #11");
  EXPECT_EQ(unread->GetId(), 11);
  EXPECT_FALSE(KROIExchangeVolume_var((*elements)[3].get()).IsNull());
}

TEST(StepInterface, InputNamesExtensionsAndFailures) {
  TempFiles files("input");
  files.Write("step", "#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
  {
    Exchange x;
    // The two-name form takes the extension from the caller, so base plus "step" finds the file
    // written above.
    EXPECT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str()), KROUnicodeString("step")), 0);
    EXPECT_EQ(x->GetDocName(), KROUnicodeString((files.base + ".step").c_str()));
    EXPECT_EQ(x->GetSdaiModel()->GetInstanceCount(), 1);
    EXPECT_STREQ(x->GetSdaiModel()->Name(), "AP203_MODEL");
    EXPECT_STREQ(x->GetSdaiModel()->Repo()->Name(), "STEP Exchanges Repo");
  }
  {
    // The one-name form reads N.stp, which does not exist: a failed import.
    Exchange x;
    EXPECT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), E_FAIL);
    // The document name is set although the import failed, so it can still be used to say which
    // file was meant.
    EXPECT_EQ(x->GetDocName(), KROUnicodeString((files.base + ".stp").c_str()));
    // The cast picks the overload that takes a document. Without a document it answers
    // E_NOINTERFACE, not the E_FAIL of a file that cannot be read.
    EXPECT_EQ(x->InitializeAsInput(static_cast<KRODocument*>(nullptr)), E_NOINTERFACE);
    EXPECT_EQ(x->GetInfo(), nullptr);
    EXPECT_EQ(x->GetDoc(), nullptr);
    EXPECT_EQ(x->Clean(), 0);
  }
  {
    TempFiles bad("badinput");
    bad.Write("stp", "#1=CARTESIAN_POINT('unterminated,(0.));\n");
    Exchange x;
    EXPECT_EQ(x->InitializeAsInput(KROUnicodeString(bad.base.c_str())), E_FAIL);
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// With the protocol unregistered, each way of initialising fails before a repository is opened, so
// the session's count stays as it was.
TEST(StepInterface, WithoutTheApplicationProtocolNothingStarts) {
  // This is process-wide state, set back at the end of the test. The checks between are EXPECT and
  // not ASSERT, so that a failing one cannot leave the test early and keep the protocol off for
  // later tests.
  KROStepAP203SetRegistered(0);
  SdaiSession* session = SdaiSession::CurrentSession();
  const int repos = session->GetRepoCount();
  {
    Exchange x;
    EXPECT_EQ(x->InitializeAsInput(KROUnicodeString("whatever")), E_FAIL);
    EXPECT_EQ(x->InitializeAsOutput(KROUnicodeString("whatever")), E_FAIL);
    EXPECT_EQ(x->InitializeMapping(nullptr), E_FAIL);
    EXPECT_EQ(x->GetSdaiModel(), nullptr);
    EXPECT_EQ(session->GetRepoCount(), repos);
    KROUnicodeString name("ADVANCED_BREP_SHAPE_REPRESENTATION");
    x->StoreElement(nullptr, name);  // does nothing
    EXPECT_EQ(x->InitializeAsOutput(nullptr, nullptr, nullptr), E_FAIL);
  }
  KROStepAP203SetRegistered(1);
}

// Follows an output from initialising to reading the file back. Close writes the file but keeps
// model and repository open; these go when the exchange is destroyed.
TEST(StepInterface, OutputWritesTheFileOnClose) {
  TempFiles files("output");
  files.Track(files.base + ".stp");
  SdaiSession* session = SdaiSession::CurrentSession();
  // Counts are compared with this starting value, so repositories already open in the session do
  // not matter.
  const int repos = session->GetRepoCount();
  {
    Exchange x;
    ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
    ASSERT_NE(x->GetSdaiContext(), nullptr);
    // The geometry library's writers, one per exchange kind.
    KROExchangeMapping mapping;
    EXPECT_EQ(x->InitializeMapping(&mapping), 0);
    EXPECT_EQ(mapping.GetCount(), 20);
    // A missing mapping is refused even on an exchange that is ready for output.
    EXPECT_EQ(x->InitializeMapping(nullptr), E_FAIL);
    SdaiAppInstance* p = x->GetSdaiModel()->CreateEntityInstance("CARTESIAN_POINT");
    p->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("p"));
    KROUnicodeString rep("GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION");
    // The test creates no representation itself. Storing under this name is what brings about the
    // one found when the file is read back.
    x->StoreElement(p, rep);
    EXPECT_EQ(x->Close(), 0);
    EXPECT_EQ(session->GetRepoCount(), repos + 1);
  }
  EXPECT_EQ(session->GetRepoCount(), repos);  // model and repository gone with the exchange
  // Read back: the context gives millimetres and radians, the point sits in its representation.
  Exchange y;
  ASSERT_EQ(y->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
  SdaiModel* m = y->GetSdaiModel();
  KROListPtrSdaiAppInstance reps;
  m->GetExtent(m->GetEntityDefinition("GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION"), reps);
  ASSERT_EQ(reps.Size(), 1);
  // Starting from 0 makes sure that the factors of 1.0 below were set by the call and are not left
  // over.
  double angle = 0, length = 0;
  EXPECT_EQ(y->GetUnitOfContext(reps[1]->GetAttr("CONTEXT_OF_ITEMS").AsInstance(), &angle, &length), 1);
  EXPECT_EQ(angle, 1.0);
  EXPECT_EQ(length, 1.0);
  // The point went into the representation's geometric set.
  SdaiAppInstance* set = reps[1]->GetAttr("ITEMS").AsAggr()->GetMember(0).AsInstance();
  ASSERT_STREQ(set->EntityTypeName(), "GEOMETRIC_SET");
  EXPECT_STREQ(set->GetAttr("ELEMENTS").AsAggr()->GetMember(0).AsInstance()->EntityTypeName(), "CARTESIAN_POINT");
  EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("SHAPE_DEFINITION_REPRESENTATION")), 1);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// Some representations cannot hold a stored item directly: points and curves go into a geometric
// set, a shell into a surface model, an edge set into a wireframe model. The test checks that
// these wrappers are made on output and taken off again on input.
TEST(StepInterface, StoredItemsAreWrappedAsTheRepresentationsAskAndReadBackAsStored) {
  TempFiles files("wrapped");
  files.Track(files.base + ".stp");
  std::vector<long long> stored;
  {
    Exchange x;
    ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
    SdaiModel* m = x->GetSdaiModel();
    // Stores an instance under a representation name and notes its label. The order of these calls
    // is the order in which the labels are expected back.
    auto store = [&](SdaiAppInstance* inst, const char* rep) {
      KROUnicodeString name(rep);
      x->StoreElement(inst, name);
      stored.push_back(inst->GetLabel());
    };
    SdaiAppInstance* face = m->CreateEntityInstance("ADVANCED_FACE");
    SdaiAppInstance* shell = m->CreateEntityInstance("OPEN_SHELL");
    shell->CreateAggrInstance("CFS_FACES")->AddMember(SdaiPrimitiveH(face));
    SdaiAppInstance* edge = m->CreateEntityInstance("EDGE_CURVE");
    SdaiAppInstance* set = m->CreateEntityInstance("CONNECTED_EDGE_SET");
    set->CreateAggrInstance("CES_EDGES")->AddMember(SdaiPrimitiveH(edge));
    store(m->CreateEntityInstance("CARTESIAN_POINT"), "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION");
    store(m->CreateEntityInstance("LINE"), "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION");
    store(set, "EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION");
    store(shell, "MANIFOLD_SURFACE_SHAPE_REPRESENTATION");
    store(m->CreateEntityInstance("MANIFOLD_SOLID_BREP"), "ADVANCED_BREP_SHAPE_REPRESENTATION");
    // The point and the line were stored one by one, yet share a single set.
    EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("GEOMETRIC_SET")), 1);
    EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("SHELL_BASED_SURFACE_MODEL")), 1);
    EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("EDGE_BASED_WIREFRAME_MODEL")), 1);
    EXPECT_EQ(x->Close(), 0);
    // The slots follow the store calls: 0 point, 1 line, 2 edge set, 3 shell, 4 solid. Reading
    // takes the edge set apart, so slot 2 must expect the label of its edge.
    stored[2] = edge->GetLabel();  // an edge set is read back edge by edge
    stored[3] = shell->GetLabel();
  }
  // Read back whole, each representation gives what was stored in it.
  Switches s("5");
  Exchange y;
  ASSERT_EQ(y->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
  SdaiModel* m = y->GetSdaiModel();
  std::vector<long long> read;
  // The types are listed in the order of the store calls above, because the two label vectors are
  // compared element by element.
  for (const char* type : {"GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION",
                           "EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION", "MANIFOLD_SURFACE_SHAPE_REPRESENTATION",
                           "ADVANCED_BREP_SHAPE_REPRESENTATION"}) {
    KROListPtrSdaiAppInstance reps;
    m->GetExtent(m->GetEntityDefinition(type), reps);
    ASSERT_EQ(reps.Size(), 1) << type;
    for (long long label : Labels(y->GetListOfItems(reps[1]))) read.push_back(label);
  }
  EXPECT_EQ(read, stored);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// A missing directory does not show at initialisation, which still answers 0. The failure comes
// with Close, so its result has to be checked.
TEST(StepInterface, CloseFailsWhenTheFileCannotBeWritten) {
  Exchange x;
  ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString((::testing::TempDir() + "/no_such_dir_stepenv/out").c_str())), 0);
  SdaiErrorEvent::SetErrorHandler(nullptr);  // keep the test's output quiet
  EXPECT_EQ(x->Close(), E_FAIL);
}

// An exchange bound to a model from outside neither writes nor deletes it. After the exchange has
// gone, the repository still holds the model with the same two instances.
TEST(StepInterface, ABoundModelBelongsToTheCaller) {
  SdaiVolatileModelRepo* repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("caller");
  SdaiModel* model = repo->CreateModel("mine", "CONFIG_CONTROL_DESIGN");
  SdaiAppInstance* ctx = model->CreateEntityInstance("GEOMETRIC_REPRESENTATION_CONTEXT");
  SdaiAppInstance* rep = model->CreateEntityInstance("SHAPE_REPRESENTATION");
  {
    Exchange x;
    EXPECT_EQ(x->InitializeAsOutput(model, ctx, rep), 0);
    EXPECT_EQ(x->GetSdaiShapeRep(), rep);
    EXPECT_EQ(x->Close(), 0);  // the caller writes the file
  }
  EXPECT_EQ(repo->GetModelCount(), 1);
  EXPECT_EQ(model->GetInstanceCount(), 2);
  // Closing the repository is left to the caller who opened it.
  repo->Close();
}

// A copy refers to the same model and does not clone it. Releasing the original leaves the
// repository open, and releasing the last holder closes it.
TEST(StepInterface, CopiesShareTheModelWhichGoesWithTheLastOne) {
  TempFiles files("copies");
  files.Write("stp", "#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
  SdaiSession* session = SdaiSession::CurrentSession();
  const int repos = session->GetRepoCount();
  KROSTEPInterface* original = new KROSTEPInterface;
  ASSERT_EQ(original->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
  KROSTEPInterface* copy = new KROSTEPInterface(*original);
  EXPECT_EQ(copy->GetSdaiModel(), original->GetSdaiModel());
  EXPECT_EQ(copy->GetDocName(), original->GetDocName());
  original->Release();
  // An ASSERT, because the next line reaches into the model, which would be gone if the original
  // had closed the repository.
  ASSERT_EQ(session->GetRepoCount(), repos + 1);
  EXPECT_EQ(copy->GetSdaiModel()->GetInstanceCount(), 1);  // still alive
  copy->Release();
  EXPECT_EQ(session->GetRepoCount(), repos);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

TEST(StepInterface, InitialisingAgainClosesTheFirstModelAndRepository) {
  TempFiles files("twice");
  files.Write("stp", "#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
  SdaiSession* session = SdaiSession::CurrentSession();
  const int repos = session->GetRepoCount();
  {
    Exchange x;
    ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
    ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
    // Still one above the start: the second initialisation closed the first repository before or
    // after opening its own. The single instance below shows that the file was not read into the
    // old model on top of the first point.
    EXPECT_EQ(session->GetRepoCount(), repos + 1);
    EXPECT_EQ(x->GetSdaiModel()->GetInstanceCount(), 1);
    ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
    EXPECT_EQ(session->GetRepoCount(), repos + 1);
    EXPECT_NE(x->GetSdaiContext(), nullptr);
    // A copy keeps the model it shares; re-initialising the original leaves it alive.
    Exchange copy;
    *copy.p = *x.p;
    ASSERT_EQ(x->InitializeAsInput(KROUnicodeString(files.base.c_str())), 0);
    // Two are open now: the output model, kept alive by the copy alone, and the input model just
    // read by the original.
    EXPECT_EQ(session->GetRepoCount(), repos + 2);
    // The input file holds exactly one point, so more than one instance proves that the copy still
    // sees the output model.
    EXPECT_GT(copy->GetSdaiModel()->GetInstanceCount(), 1);  // the output model with its context
  }
  EXPECT_EQ(session->GetRepoCount(), repos);
}

// Collects the SDAI events a caller's handler receives.
std::vector<std::string>& Caught() {
  // A static inside the function, so that a plain handler function can reach it. It outlives each
  // test and has to be cleared before use.
  static std::vector<std::string> caught;
  return caught;
}
void CallerHandler(const SdaiErrorEvent& e) { Caught().push_back(e.Message()); }

// Imports the same faulty file three times: with neither handler nor active trace, with a caller's
// handler, and with an active trace. The first two leave standard error empty and the third writes
// the event there. An undefined reference does not fail the import, which answers 0 each time.
TEST(StepInterface, SdaiEventsReachStandardErrorOnlyThroughTheTrace) {
  TempFiles files("events");
  files.Write("stp", "#1=AXIS2_PLACEMENT_3D('',#99,$,$);\n");  // an undefined label: an event
  const KROUnicodeString name(files.base.c_str());
  SdaiErrorEvent::SetErrorHandler(nullptr);
  {
    ::testing::internal::CaptureStderr();
    {
      Exchange x;
      ASSERT_EQ(x->InitializeAsInput(name), 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  {
    Caught().clear();
    SdaiErrorEvent::SetErrorHandler(&CallerHandler);
    ::testing::internal::CaptureStderr();
    {
      Exchange x;
      ASSERT_EQ(x->InitializeAsInput(name), 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(Caught().empty());
    EXPECT_EQ(SdaiErrorEvent::GetErrorHandler(), &CallerHandler);  // the caller's handler stays
    SdaiErrorEvent::SetErrorHandler(nullptr);
  }
  {
    // The trace installed below is a local object, so the former one is kept here and put back
    // before the local goes out of scope. Otherwise the shared trace would point to a dead object.
    KROTrace* former = GetStepTrace();
    KROTrace on("StepEventsTest", "", KROTraModeImmediate, "STDERR");
    on.SetActivation(1);
    SetStepTrace(&on);
    ::testing::internal::CaptureStderr();
    {
      Exchange x;
      ASSERT_EQ(x->InitializeAsInput(name), 0);
    }
    // Flushed while standard error is still captured, so that text held back by the trace ends up
    // in err.
    on.Flush();
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetStepTrace(former);
    EXPECT_NE(err.find("SDAI error"), std::string::npos) << err;
    EXPECT_NE(err.find("#99"), std::string::npos) << err;
  }
  // With no handler set beforehand, the exchanges must not leave one of their own behind.
  EXPECT_EQ(SdaiErrorEvent::GetErrorHandler(), nullptr);
}

// The late type is found under the file extension in lower and upper case. The object is then
// reached through the exchange interface and traced back to its class.
TEST(StepInterface, TheLateTypesMakeExchangesThatAnswerTheExchangeInterface) {
  for (const char* type : {"stp", "step", "STP", "STEP"}) {
    void* out = nullptr;
    ASSERT_EQ(KROCreateClassInstance(type, nullptr, 0, KROIExchangeInterface::ClassId(), &out), 0) << type;
    // The void pointer is cast to the base class first and from there to the interface, the same
    // route as for the engine's export.
    KROIExchangeInterface* exchange = static_cast<KROIExchangeInterface*>(static_cast<KROBaseUnknown*>(out));
    KROBaseUnknown* impl = exchange->GetImpl(1);
    EXPECT_STREQ(impl->IsA(), "KROSTEPInterface");
    EXPECT_EQ(exchange->GetInfo(), nullptr);
    // No handle is used here, so the reference from the creation has to be given back by hand.
    exchange->Release();
  }
  const KROMetaClass* meta = KROSTEPInterface::MetaObject();
  EXPECT_STREQ(meta->GetFramework(), "STEPIntegratedResources");
  EXPECT_TRUE(meta->HasLateType("STEP"));
}

}  // namespace
