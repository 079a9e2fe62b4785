// Reader mapping, file header and the writer base.
#include "KROError.h"
#include "KROISTEPAPInterface.h"
#include "KROSTEPEnvironnement.h"
#include "KROStepElement.h"
#include "KROStepMapping.h"
#include "KROStepTools.h"
#include "StepExchangeTestSupport.h"
#include "StepFileForm.h"

using step_env_test::Exchange;
using step_env_test::Switches;
using step_env_test::TempFiles;

namespace {

// ----- reader mapping ---------------------------------------------------------

class TestReader : public KROBaseUnknown {
  KRO_DECLARE_CLASS(TestReader)
 public:
  // The tag tells which factory ran, and the factors show what it was given.
  TestReader(int tag, double angle, double length) : tag(tag), angle(angle), length(length) {}
  int tag;
  double angle, length;
};
KRO_IMPLEMENT_CLASS(TestReader, KROBaseUnknown, "Tests")

KROBaseUnknown* Reader1(SdaiAppInstance*, double a, double l) { return new TestReader(1, a, l); }
KROBaseUnknown* Reader2(SdaiAppInstance*, double a, double l) { return new TestReader(2, a, l); }
// Stands for an entry that is found but whose factory makes nothing.
KROBaseUnknown* NoReader(SdaiAppInstance*, double, double) { return nullptr; }

// Gives each test its own repository and model. Closing the repository in TearDown ends the model
// too, so instances must not be used after that.
class StepMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("mapping");
    model = repo->CreateModel("m", "CONFIG_CONTROL_DESIGN");
  }
  void TearDown() override { repo->Close(); }
  SdaiVolatileModelRepo* repo;
  SdaiModel* model;
};

TEST_F(StepMappingTest, ReadersAreFoundByTheExactTypeNameFirstEntryFirst) {
  KROStepMapping map;
  // The map deletes its entries, so they are made with new and not kept here. Both point entries
  // have the same name; tag 1 in the table below shows that the first one added wins.
  map.Add(new KROStepConstructor("CARTESIAN_POINT", Reader1));
  map.Add(new KROStepConstructor("CARTESIAN_POINT", Reader2));
  // Placed before the upper-case entry on purpose: a comparison that ignored case would stop here
  // and answer a reader with tag 1 for CLOSED_SHELL.
  map.Add(new KROStepConstructor("closed_shell", Reader1));
  map.Add(new KROStepConstructor("CLOSED_SHELL", NoReader));
  // Search compares whole names, so the order of the parts in a complex type counts. This entry
  // starts with BOUNDED_CURVE and the case below with B_SPLINE_CURVE, so both have to be brought
  // to one order before they can match.
  map.Add(new KROStepConstructor(
      "BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
      "CURVE+REPRESENTATION_ITEM",
      Reader2));
  struct Case {
    const char* entity;
    int tag;  // 0: no reader
  };
  const Case cases[] = {
      {"CARTESIAN_POINT", 1},
      {"OPEN_SHELL", 0},               // no entry
      {"CLOSED_SHELL", 0},             // entry whose factory answers null; the lower-case one is not found
      {"ORIENTED_CLOSED_SHELL", 0},    // a subtype is not matched
      {"B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
       "CURVE+REPRESENTATION_ITEM",
       2},
  };
  for (const auto& c : cases) {
    SdaiAppInstance* inst = model->CreateEntityInstance(c.entity);
    ASSERT_NE(inst, nullptr) << c.entity;
    KROBaseUnknown_var r = map.Construct(inst, 0.5, 25.4);
    if (!c.tag) {
      EXPECT_TRUE(r.IsNull()) << c.entity;
      continue;
    }
    ASSERT_FALSE(r.IsNull()) << c.entity;
    // The cast holds because the factories in this map make no other class than TestReader.
    auto* reader = static_cast<TestReader*>(r.get());
    EXPECT_EQ(reader->tag, c.tag) << c.entity;
    EXPECT_EQ(reader->angle, 0.5);
    EXPECT_EQ(reader->length, 25.4);
    EXPECT_EQ(reader->GetRefCount(), 1u);  // the handle holds the only reference
  }
  // Entries of the same name are all kept; adding one does not replace another.
  EXPECT_EQ(map.Size(), 5);
  EXPECT_TRUE(map.Construct(nullptr, 1, 1).IsNull());
  // These two live on the stack, so they must not be added to a map, which would delete them.
  KROStepConstructor original("X", Reader1);
  KROStepConstructor copy(original);
  EXPECT_EQ(copy.GetEntityName(), KROUnicodeString("X"));
}

// ----- file header ----------------------------------------------------------

TEST_F(StepMappingTest, TheHeaderCarriesTheSystemsValues) {
  TempFiles files("header");
  const std::string path = files.base + ".stp";
  files.Track(path);
  SdaiAppInstance* p = model->CreateEntityInstance("CARTESIAN_POINT");
  p->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("p"));
  // The level goes into the version text, so "5" gives "Release 5 (IN-2)" and "3" gives "Release 3
  // (IN-2)". Changing it between two writes shows that it is read anew for each file.
  for (const char* level : {"5", "3"}) {
    Switches s(level);
    // Here 1 means written and 0 failed, the reverse of the exchange's own calls, where 0 is
    // success.
    ASSERT_EQ(KROStepTools::WriteExchangeStructure(model, SdaiString(path)), 1);
    std::string text = step_env_test::ReadText(path);
    // FILE_NAME is checked in two pieces, up to the file name and from the author on, because the
    // time stamp between them differs from run to run.
    const std::string expected[] = {
        "FILE_DESCRIPTION(('NOVRA Pyx STEP Exchange'),'2;1');",
        "FILE_NAME('" + path + "','",
        "',('none'),('none'),'NOVRA Pyx Edition Release " + std::string(level) +
            " (IN-2)','NOVRA Pyx STEP AP203',' none');",
        "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));",
        "#1=CARTESIAN_POINT('p',$);",
    };
    for (const auto& e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  }
  // A file that cannot be written answers failure.
  EXPECT_EQ(KROStepTools::WriteExchangeStructure(model, SdaiString(files.base + "_missing_dir/x.stp")), 0);
  EXPECT_EQ(KROStepTools::WriteExchangeStructure(nullptr, SdaiString(path)), 0);
}

// ----- writer base ----------------------------------------------------------

// An element answering the property interface, shown or hidden.
class TestElement : public KROIExchangeProperty {
  KRO_DECLARE_CLASS(TestElement)
 public:
  // The value is handed out by IsShow: 0 for hidden, 1 for shown.
  explicit TestElement(short show) : show(show) {}
  char* GetName() override { return nullptr; }
  int GetColor(int&, int&, int&) override { return 0; }
  short IsShow() override { return show; }
  int GetType() override { return 0; }
  void GetType(KROUnicodeString&) override {}
  char* GetInfo() override { return nullptr; }
  int GetId() override { return 0; }
  short show;
};
KRO_IMPLEMENT_CLASS(TestElement, KROIExchangeProperty, "Tests")

class PlainElement : public KROBaseUnknown {
  // Does not answer the property interface, so a writer cannot ask it whether it is shown and has
  // to write it.
  KRO_DECLARE_CLASS(PlainElement)
};
KRO_IMPLEMENT_CLASS(PlainElement, KROBaseUnknown, "Tests")

// Writes a cartesian point into the exchange's model.
class PointWriter : public KROStepElement {
  KRO_DECLARE_CLASS(PointWriter)
 public:
  // The name is kept as a pointer and not copied, so it has to outlive the writer, as the string
  // literals used here do.
  PointWriter(const char* rep, bool fail) : rep(rep), fail(fail) {}
  SdaiAppInstance* CreateInStep(KROBaseUnknown_var&, KROSTEPInterface* exchange) override {
    // Thrown before anything is created. The number lets the test recognise this very error.
    if (fail) KRO_THROW(new KROInternalError(7));
    // The model owns the instance; the writer just remembers it for GetSdaiInstance.
    last = exchange->GetSdaiModel()->CreateEntityInstance("CARTESIAN_POINT");
    last->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("written"));
    return last;
  }
  KROUnicodeString GetRepName() override { return KROUnicodeString(rep); }
  SdaiAppInstance* GetSdaiInstance() override { return last; }
  const char* rep;
  bool fail;
  SdaiAppInstance* last = nullptr;
};
KRO_IMPLEMENT_CLASS(PointWriter, KROStepElement, "Tests")

struct WriteCase {
  const char* what;
  const char* level;
  int element;  // 0 hidden, 1 shown, 2 without properties
  const char* rep;
  // How many points the writer adds to the model, and how many representations of the advanced
  // B-rep type exist afterwards.
  int points, stored;
};

// A hidden element is skipped at level 4 but still written at level 3. An element without
// properties counts as shown. With an empty representation name the point is created but not
// stored in a representation.
TEST(StepElement, WritersSkipHiddenElementsFromLevelFourAndStoreNamedOnes) {
  const WriteCase cases[] = {
      {"hidden at level 4", "4", 0, "ADVANCED_BREP_SHAPE_REPRESENTATION", 0, 0},
      {"hidden at level 3", "3", 0, "ADVANCED_BREP_SHAPE_REPRESENTATION", 1, 1},
      {"shown at level 5", "5", 1, "ADVANCED_BREP_SHAPE_REPRESENTATION", 1, 1},
      {"without properties", "5", 2, "ADVANCED_BREP_SHAPE_REPRESENTATION", 1, 1},
      {"no representation name", "5", 1, "", 1, 0},
  };
  for (const auto& c : cases) {
    Switches s(c.level);
    TempFiles files("writer");
    Exchange x;
    ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
    SdaiModel* m = x->GetSdaiModel();
    // The exchange may have put points of its own into the new model, so the result is taken as a
    // difference.
    const long before = m->GetExtentSize(m->GetEntityDefinition("CARTESIAN_POINT"));
    KROBaseUnknown* e = c.element == 2 ? static_cast<KROBaseUnknown*>(new PlainElement)
                                       : static_cast<KROBaseUnknown*>(new TestElement(static_cast<short>(c.element)));
    KROBaseUnknown_var element(e);
    // The handle holds its own reference, so the one from new is dropped and the element goes with
    // the handle.
    e->Release();
    KROIExchangeInterface_var exchange(x.p);
    PointWriter* w = new PointWriter(c.rep, false);
    KROIExchangeElement_var writer(w);  // through the writer base's adapter
    // From here on the writer is kept alive through the interface handle alone.
    w->Release();
    ASSERT_FALSE(writer.IsNull());
    // The handle is null whether or not something was written, so the outcome has to be read from
    // the model.
    EXPECT_TRUE(writer->Create(element, exchange).IsNull()) << c.what;
    EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("CARTESIAN_POINT")) - before, c.points) << c.what;
    EXPECT_EQ(m->GetExtentSize(m->GetEntityDefinition("ADVANCED_BREP_SHAPE_REPRESENTATION")), c.stored) << c.what;
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

TEST(StepElement, ErrorsOfTheDerivedWriterPassThrough) {
  TempFiles files("writererr");
  Exchange x;
  ASSERT_EQ(x->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
  KROBaseUnknown* e = new PlainElement;
  KROBaseUnknown_var element(e);
  e->Release();
  KROIExchangeInterface_var exchange(x.p);
  PointWriter* w = new PointWriter("SHAPE_REPRESENTATION", true);
  bool caught = false;
  // Create must let an error from CreateInStep through to its caller and not turn it into a null
  // result.
  KRO_TRY { w->Create(element, exchange); }
  KRO_CATCH(KROInternalError, err) { caught = err->GetNumber() == 7; }
  KRO_ENDTRY
  EXPECT_TRUE(caught);
  w->Release();
  // The environment's own Create does nothing.
  KROSTEPEnvironnement* env = new KROSTEPEnvironnement;
  EXPECT_TRUE(env->Create(element, exchange).IsNull());
  // The meta object makes no instance of this class, so it has to be created directly, as above.
  EXPECT_EQ(KROSTEPEnvironnement::MetaObject()->CreateItself(), nullptr);
  KROIExchangeElement_var envElement(env);
  EXPECT_FALSE(envElement.IsNull());
  KROISTEPAPInterface_var ap(env);
  EXPECT_FALSE(ap.IsNull());
  // Both interface handles refer to this one object and hold their own references, so it lives on
  // until they go out of scope.
  env->Release();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace
