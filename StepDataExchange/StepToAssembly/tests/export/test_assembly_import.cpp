// Product structures read from STEP files: ours read back (the tree, names,
// placements and part solids of what was written), hand-written files for
// the placement rules, and files that make no assembly or make it only in
// part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KRODynMassProperties3DPLX.h"
#include "KROEntryPoint.h"
#include "KROIConvert.h"
#include "KRODocumentInterfaces.h"
#include "KRODocumentServices.h"
#include "KROIPersistent.h"
#include "KROInit.h"
#include "KROTie.h"
#include "KROPrdDocument.h"
#include "KROStpExchangeDocu.h"
#include "KROPrdProduct.h"
#include "KROStepAP203.h"
#include "KROStpToAsmMonitor.h"
#include "KROTestTempDir.h"
#include "KROPrimitiveFixtures.h"

namespace {

constexpr double kTolerance = 1e-9;

// Applies a product's position to a point.
std::vector<double> Apply(const KROPrdProduct* p, const std::vector<double>& x) {
  double m[12];
  p->GetPosition(m);
  return {m[0] * x[0] + m[3] * x[1] + m[6] * x[2] + m[9], m[1] * x[0] + m[4] * x[1] + m[7] * x[2] + m[10],
          m[2] * x[0] + m[5] * x[1] + m[8] * x[2] + m[11]};
}

void ExpectPoint(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], kTolerance) << what << " coordinate " << k;
}

// A hand-written file of the schema: contexts in the unit given (the SI
// prefix, "$" for metres), then the data lines.
std::string StepFile(const std::string& data, const char* prefix = ".MILLI.") {
  return std::string(
             "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
             "FILE_NAME('t','2026-01-01T00:00:00',(''),(''),'','','');\n"
             "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
             "#1=APPLICATION_CONTEXT('');\n#2=MECHANICAL_CONTEXT('',#1,'mechanical');\n"
             "#3=DESIGN_CONTEXT('',#1,'design');\n#4=( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(") +
         prefix +
         ",.METRE.) );\n"
         "#5=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.001),#4,'','');\n"
         "#6=( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#5)) "
         "GLOBAL_UNIT_ASSIGNED_CONTEXT((#4)) REPRESENTATION_CONTEXT('','') );\n"
         "#7=( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#5)) "
         "GLOBAL_UNIT_ASSIGNED_CONTEXT((#4)) REPRESENTATION_CONTEXT('','') );\n" +
         data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A product, its formation and definition at labels n, n+1, n+2, and a
// shape representation at n+3 (in context #6 for the parent "ASM", #7
// otherwise) holding the items given, tied to the definition at n+4, n+5.
std::string Product(int n, const std::string& id, const std::string& items = "") {
  const std::string l = "#" + std::to_string(n);
  auto at = [&](int k) { return "#" + std::to_string(n + k); };
  return l + "=PRODUCT('" + id + "','" + id + "','',(#2));\n" + at(1) +
         "=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('','',#" + std::to_string(n) + ",.NOT_KNOWN.);\n" +
         at(2) + "=PRODUCT_DEFINITION('" + id + "','',#" + std::to_string(n + 1) + ",#3);\n" + at(3) +
         "=SHAPE_REPRESENTATION('',(" + items + ")," + (id == "ASM" ? "#6" : "#7") + ");\n" + at(4) +
         "=PRODUCT_DEFINITION_SHAPE('',''," + at(2) + ");\n" + at(5) + "=SHAPE_DEFINITION_REPRESENTATION(" +
         at(4) + "," + at(3) + ");\n";
}

// An occurrence at label n of definition `child` in `parent`, placed by the
// CDSR at n+3 mapping `item1` (in the child) onto `item2` (in the parent).
std::string Occurrence(int n, const std::string& id, const std::string& name, int parent, int child,
                       const std::string& item1, const std::string& item2) {
  auto at = [&](int k) { return "#" + std::to_string(n + k); };
  return at(0) + "=NEXT_ASSEMBLY_USAGE_OCCURRENCE('" + id + "','" + name + "','',#" + std::to_string(parent + 2) +
         ",#" + std::to_string(child + 2) + ",$);\n" + at(1) + "=PRODUCT_DEFINITION_SHAPE('',''," + at(0) + ");\n" +
         at(2) + "=ITEM_DEFINED_TRANSFORMATION('',''," + item1 + "," + item2 + ");\n" + at(4) +
         "=( REPRESENTATION_RELATIONSHIP('','',#" + std::to_string(parent + 3) + ",#" + std::to_string(child + 3) +
         ") REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(" + at(2) + ") SHAPE_REPRESENTATION_RELATIONSHIP() );\n" +
         at(3) + "=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(" + at(4) + "," + at(1) + ");\n";
}

std::string Placement(int n, const char* location, const char* axis, const char* ref) {
  const std::string l = "#" + std::to_string(n);
  std::string s = "#" + std::to_string(n + 1) + "=CARTESIAN_POINT(''," + location + ");\n";
  std::string a = "$", r = "$";
  if (axis) {
    s += "#" + std::to_string(n + 2) + "=DIRECTION(''," + axis + ");\n";
    a = "#" + std::to_string(n + 2);
  }
  if (ref) {
    s += "#" + std::to_string(n + 3) + "=DIRECTION(''," + ref + ");\n";
    r = "#" + std::to_string(n + 3);
  }
  return s + l + "=AXIS2_PLACEMENT_3D(''," + "#" + std::to_string(n + 1) + "," + a + "," + r + ");\n";
}

class Read {
 public:
  Read(const std::string& text) : _dir("asm-import") {
    const std::string path = _dir.File("t.stp");
    std::ofstream(path) << text;
    answer = monitor.ReadStpFile(path.c_str());
    doc = static_cast<KROPrdDocument*>(monitor.GetDocument());
  }
  KROPrdProduct* Child(const std::string& name) const { return doc ? doc->GetRootProduct()->FindChild(name) : nullptr; }
  kro_test_support::KROTestTempDir _dir;
  KROStpToAsmMonitor monitor;
  int answer = 0;
  KROPrdDocument* doc = nullptr;
};

// ITEM_1 at (1,2,3) with its axes set onto ITEM_2 at (100,0,0) with its axes
// unset, in millimetres and in metres.
TEST(StepAssemblyImport, APlacementMapsItsFirstItemOntoItsSecond) {
  for (const char* unit : {"mm", "m"}) {
    const bool metre = std::string(unit) == "m";
    const std::string data =
        Product(100, "ASM", "#300") + Product(200, "P", "#310") +
        Placement(300, metre ? "(0.1,0.,0.)" : "(100.,0.,0.)", nullptr, nullptr) +
        Placement(310, metre ? "(0.001,0.002,0.003)" : "(1.,2.,3.)", "(0.,0.,1.)", "(0.,1.,0.)") +
        Occurrence(400, "N1", "A", 100, 200, "#310", "#300");
    Read r(StepFile(data, metre ? "$" : ".MILLI."));
    ASSERT_EQ(r.answer, 1) << unit;
    KROPrdProduct* a = r.Child("A");
    ASSERT_NE(a, nullptr) << unit;
    EXPECT_EQ(a->GetReference()->GetPartNumber(), "P");
    ExpectPoint(Apply(a, {1, 2, 3}), {100, 0, 0}, unit);
    ExpectPoint(Apply(a, {1, 3, 3}), {101, 0, 0}, unit);
    ExpectPoint(Apply(a, {1, 2, 4}), {100, 0, 1}, unit);
  }
}

// Two occurrences of one NAME, their CDSRs listed in reverse: each keeps the
// placement its CDSR names, and the second is named by its ID.
TEST(StepAssemblyImport, EachOccurrenceKeepsItsOwnPlacement) {
  std::string data = Product(100, "ASM", "#300,#320") + Product(200, "P", "#310") +
                     Placement(300, "(10.,0.,0.)", nullptr, nullptr) + Placement(320, "(0.,20.,0.)", nullptr, nullptr) +
                     Placement(310, "(0.,0.,0.)", nullptr, nullptr);
  std::string occurrences = Occurrence(400, "N1", "A", 100, 200, "#310", "#300") +
                            Occurrence(410, "N2", "A", 100, 200, "#310", "#320");
  // The CDSRs' labels exchanged: the second occurrence's CDSR comes first.
  occurrences.replace(occurrences.find("#403="), 5, "#999=");
  occurrences.replace(occurrences.find("#413="), 5, "#403=");
  occurrences.replace(occurrences.find("#999="), 5, "#413=");
  Read r(StepFile(data + occurrences));
  ASSERT_EQ(r.answer, 2);
  ASSERT_EQ(r.doc->GetRootProduct()->GetChildCount(), 2);
  KROPrdProduct* a = r.Child("A");
  KROPrdProduct* b = r.Child("N2");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ExpectPoint(Apply(a, {0, 0, 0}), {10, 0, 0}, "A");
  ExpectPoint(Apply(b, {0, 0, 0}), {0, 20, 0}, "N2");
}

// Files that make no assembly answer 0 and make nothing; a bad occurrence or
// placement is left out or left unplaced; a document name that is no plain
// file name is not looked up.
TEST(StepAssemblyImport, BadStructuresAndPlacements) {
  const std::string base = Product(100, "ASM", "#300") + Product(200, "P", "#310") +
                           Placement(300, "(5.,0.,0.)", nullptr, nullptr) + Placement(310, "(0.,0.,0.)", nullptr, nullptr);
  {
    // One part and no occurrence.
    Read r(StepFile(Product(200, "P")));
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.doc, nullptr);
  }
  {
    // A cycle: ASM holds P, P holds ASM (no root either).
    Read r(StepFile(base + Occurrence(400, "N1", "A", 100, 200, "#310", "#300") +
                    Occurrence(410, "N2", "B", 200, 100, "#300", "#310")));
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.doc, nullptr);
  }
  {
    // A cycle below the root.
    Read r(StepFile(base + Product(500, "Q", "") + Occurrence(400, "N1", "A", 100, 200, "#310", "#300") +
                    Occurrence(410, "N2", "B", 200, 500, "#310", "#310") +
                    Occurrence(420, "N3", "C", 500, 200, "#310", "#310")));
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.doc, nullptr);
  }
  {
    // An occurrence naming a PRODUCT: skipped, the other kept.
    std::string bad = Occurrence(410, "N2", "B", 100, 200, "#310", "#300");
    bad.replace(bad.find(",#202,"), 6, ",#200,");
    Read r(StepFile(base + Occurrence(400, "N1", "A", 100, 200, "#310", "#300") + bad));
    EXPECT_EQ(r.answer, 2);
    ASSERT_NE(r.doc, nullptr);
    EXPECT_EQ(r.doc->GetRootProduct()->GetChildCount(), 1);
    EXPECT_NE(r.Child("A"), nullptr);
  }
  for (const char* axes : {"parallel", "zero"}) {
    // An axis along the reference direction, or zero: the instance is made,
    // unplaced.
    const bool parallel = std::string(axes) == "parallel";
    Read r(StepFile(Product(100, "ASM", "#300") + Product(200, "P", "#310") +
                    Placement(300, "(5.,0.,0.)", parallel ? "(0.,0.,1.)" : "(0.,0.,0.)", "(0.,0.,2.)") +
                    Placement(310, "(0.,0.,0.)", nullptr, nullptr) +
                    Occurrence(400, "N1", "A", 100, 200, "#310", "#300")));
    EXPECT_EQ(r.answer, 1) << axes;
    ASSERT_NE(r.Child("A"), nullptr) << axes;
    ExpectPoint(Apply(r.Child("A"), {1, 2, 3}), {1, 2, 3}, axes);
  }
  {
    // Forty sub-assemblies nested, each used twice: 2^41 - 2 products once
    // expanded, refused before anything is made.
    std::string data = Placement(300, "(0.,0.,0.)", nullptr, nullptr);
    for (int k = 0; k <= 40; ++k) data += Product(1000 + 10 * k, k == 0 ? "ASM" : "S" + std::to_string(k), "#300");
    for (int k = 0; k < 40; ++k)
      for (int twice = 0; twice < 2; ++twice)
        data += Occurrence(2000 + 20 * k + 10 * twice, "N" + std::to_string(2 * k + twice), "X", 1000 + 10 * k,
                           1010 + 10 * k, "#300", "#300");
    Read r(StepFile(data));
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.doc, nullptr);
  }
}

// A document name is looked up as a plain file name in the document folders
// only: "../x.KROPart" and "/x.KROPart" are not, even when the file is there.
TEST(StepAssemblyImport, DocumentNamesAreLookedUpAsPlainFileNamesOnly) {
  kro_test_support::KROTestTempDir dir("asm-docs");
  const std::string outside = dir.File("x.KROPart");
  std::ofstream(outside) << "not a part";
  const std::string folder = dir.File("parts");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/y.KROPart") << "not a part either";
  std::ofstream(folder + "/y.vzt") << "an older model's file";
  std::ofstream(folder + "/y.model") << "an older model's file";
  for (const char* name : {"y.KROPart", "y.vzt", "y.model", "../x.KROPart", "/x.KROPart", "..", "C:x.KROPart",
                           "parts/y.KROPart", "y.txt"}) {
    std::string data = Product(100, "ASM", "#300") + Product(200, "P", "#310") +
                       Placement(300, "(5.,0.,0.)", nullptr, nullptr) + Placement(310, "(0.,0.,0.)", nullptr, nullptr) +
                       Occurrence(400, "N1", "A", 100, 200, "#310", "#300") + "#500=DOCUMENT_TYPE('cad_filename');\n" +
                       "#501=DOCUMENT('1','" + name + "','',#500);\n";
    data.replace(data.find("#202=PRODUCT_DEFINITION("), 24, "#202=PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS(");
    data.replace(data.find(",#201,#3);"), 10, ",#201,#3,(#501));");
    data.replace(data.find("#102=PRODUCT_DEFINITION("), 24, "#102=PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS(");
    data.replace(data.find(",#101,#3);"), 10, ",#101,#3,());");
    const char* former = getenv("KROPLT_DOCUMENT_PATH");
    const std::string kept = former ? former : "";
    setenv("KROPLT_DOCUMENT_PATH", folder.c_str(), 1);
    Read r(StepFile(data));
    if (former) {
      setenv("KROPLT_DOCUMENT_PATH", kept.c_str(), 1);
    } else {
      unsetenv("KROPLT_DOCUMENT_PATH");
    }
    ASSERT_EQ(r.answer, 1) << name;
    ASSERT_NE(r.Child("A"), nullptr) << name;
    // Found in the folder: named by the reference (it does not open as a
    // part document, so no part is held), whichever of the three kinds it
    // is. Anything else: not looked up.
    const std::string n(name);
    const bool plain = n == "y.KROPart" || n == "y.vzt" || n == "y.model";
    EXPECT_EQ(r.Child("A")->GetReference()->GetPartDocument(), plain ? folder + "/" + n : "") << name;
    EXPECT_EQ(r.Child("A")->GetReference()->GetPart(), nullptr) << name;
  }
}

// A STEP file opened as a document: the product document of its assembly,
// or the part document of its geometry; the path taken whole.
TEST(StepDocument, OpensAnAssemblyOrAPart) {
  kro_test_support::KROTestTempDir dir("step-document");
  const std::string folder = dir.File("v1.2");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  struct Case {
    const char* source;
    const char* name;
    bool assembly;
  };
  const std::string asmData = KRO_ASSEMBLY_TEST_DATA;
  const std::string partData = std::string(KRO_ASSEMBLY_TEST_DATA) +
                               "/../../../../STEPIntegratedResources/IsoShapeExchange/tests/transfer/data";
  for (const Case& c : {Case{"/occt_asm.stp", "asm.stp", true}, Case{"/occt_box.stp", "box.step", false}}) {
    const std::string path = folder + "/" + c.name;
    {
      std::ifstream in((c.assembly ? asmData : partData) + c.source, std::ios::binary);
      ASSERT_TRUE(in.good()) << c.source;
      std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    KRODocument* doc = nullptr;
    ASSERT_EQ(KRODocumentServices::Open(path.c_str(), doc), S_OK) << c.name;
    ASSERT_TRUE(doc->IsAKindOf("KROStpExchangeDocu")) << c.name;
    KRODocument* loaded = static_cast<KROStpExchangeDocu*>(doc)->GetLoadedDocument();
    ASSERT_NE(loaded, nullptr) << c.name;
    if (c.assembly) {
      ASSERT_TRUE(loaded->IsAKindOf("KROPrdDocument"));
      EXPECT_EQ(static_cast<KROPrdDocument*>(loaded)->GetRootProduct()->GetChildCount(), 6);
      EXPECT_EQ(doc->ListRoots().size(), 1u);
    } else {
      ASSERT_TRUE(loaded->IsAKindOf("KROPart"));
      EXPECT_EQ(static_cast<KROPart*>(loaded)->GetBodyCount(), 1);
    }
    EXPECT_EQ(KRODocumentServices::Remove(doc), S_OK);
    doc->Release();
  }
  // A file that makes neither (it does not read): no document, nothing in
  // session.
  const std::string junk = folder + "/junk.stp";
  std::ofstream(junk) << "ISO-10303-21;\nHEADER;\nFILE_SCHEMA((\n";
  const int before = KRODocumentServices::GetSessionCount();
  KRODocument* none = nullptr;
  EXPECT_EQ(KRODocumentServices::Open(junk.c_str(), none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), before);
}


// What the object modeler asks of a STEP document, through its adapters:
// nothing to save, the loaded document's root container and editor, and
// the end of the exchange through the document's own life-cycle rules.
KRODocument* gEditorAskedFor = nullptr;
KROBaseUnknown* FindEditor(KRODocument* document) {
  gEditorAskedFor = document;
  return document;
}

class ProductInit : public KROTieBase<KROInit> {
 public:
  explicit ProductInit(KROBaseUnknown* o) : KROTieBase<KROInit>(o) {}
  void Init(bool) override {}
  // The product document answers its root product for any name.
  KROBaseUnknown* GetRootContainer(const char*) override {
    KROBaseUnknown* root = static_cast<KROPrdDocument*>(_impl)->GetRootProduct();
    root->AddRef();
    return root;
  }
};
KROBaseUnknown* MakeProductInit(KROBaseUnknown* o) { return KROMakeTie<ProductInit>(o); }

int gRemovedWithMode = -1;
class RemovedStepDocument : public KROTieBase<LifeCycleObject> {
 public:
  explicit RemovedStepDocument(KROBaseUnknown* o) : KROTieBase<LifeCycleObject>(o) {}
  void remove(int mode) override { gRemovedWithMode = mode; }
};
KROBaseUnknown* MakeRemovedStepDocument(KROBaseUnknown* o) { return KROMakeTie<RemovedStepDocument>(o); }

TEST(StepDocument, AnswersTheObjectModelersInterfaces) {
  kro_test_support::KROTestTempDir dir("step-document-itf");
  const std::string path = dir.File("asm.STP");
  {
    std::ifstream in(std::string(KRO_ASSEMBLY_TEST_DATA) + "/occt_asm.stp", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ofstream(path, std::ios::binary) << in.rdbuf();
  }
  KRODocument* doc = KRODocument::Create("STP", KROUnicodeString("asm"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->IsAKindOf("KROStpExchangeDocu"));
  KROInit_var init(doc);
  KROIPersistent_var persistent(doc);
  KROIEditor_var editor(doc);
  KROIExchangeDocument_var exchange(doc);
  ASSERT_TRUE(init && persistent && editor && exchange);

  // Before a load: nothing behind it.
  EXPECT_EQ(init->GetRootContainer("KROInit"), nullptr);
  KRORegisterEditorFinder(&FindEditor);
  gEditorAskedFor = nullptr;
  EXPECT_EQ(editor->GetEditor(), nullptr);
  EXPECT_EQ(gEditorAskedFor, nullptr);

  // Loaded through the persistence adapter: the product document, its
  // modification time set; still nothing to save.
  ASSERT_EQ(persistent->Load(path.c_str()), S_OK);
  KRODocument* loaded = static_cast<KROStpExchangeDocu*>(doc)->GetLoadedDocument();
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->IsAKindOf("KROPrdDocument"));
  ASSERT_NE(loaded->GetModificationTimer(), nullptr);
  EXPECT_LE(std::abs(double(loaded->GetModificationTimer()->GetSeconds() - KROTime::Now().GetSeconds())), 60.0);
  EXPECT_FALSE(persistent->IsDirty());
  EXPECT_EQ(persistent->Save(), S_FALSE);

  // The editor asked of the loaded document, not of this one.
  EXPECT_EQ(editor->GetEditor(), loaded);
  EXPECT_EQ(gEditorAskedFor, loaded);
  KRORegisterEditorFinder(nullptr);

  // The root container: none while the product document answers no
  // KROInit; its answer once it does.
  EXPECT_EQ(init->GetRootContainer("KROInit"), nullptr);
  static const KROFillLateTypeDictionary productInit("KROPrdDocument", KROInit::MetaObject(), &MakeProductInit);
  KROBaseUnknown* root = init->GetRootContainer("KROInit");
  EXPECT_EQ(root, static_cast<KROPrdDocument*>(loaded)->GetRootProduct());
  if (root) root->Release();

  // Ending the exchange: refused without life-cycle rules, then mode 0.
  EXPECT_EQ(exchange->EndExchange(), E_FAIL);
  EXPECT_EQ(gRemovedWithMode, -1);
  static const KROFillLateTypeDictionary removed("KROStpExchangeDocu", LifeCycleObject::MetaObject(),
                                                 &MakeRemovedStepDocument);
  EXPECT_EQ(exchange->EndExchange(), S_OK);
  EXPECT_EQ(gRemovedWithMode, 0);

  // A file that gives no document: E_FAIL, nothing loaded.
  EXPECT_EQ(persistent->Load(dir.File("missing.stp").c_str()), E_FAIL);
  EXPECT_EQ(static_cast<KROStpExchangeDocu*>(doc)->GetLoadedDocument(), nullptr);
  init = KROInit_var();
  persistent = KROIPersistent_var();
  editor = KROIEditor_var();
  exchange = KROIExchangeDocument_var();
  doc->Release();
}


// Geometry loaded under the document trace: the banner, and the name the
// engine is given (the path whole but its suffix, dots of folders kept).
TEST(StepDocument, TheGeometryLoadIsTraced) {
  kro_test_support::KROTestTempDir dir("step-document-trace");
  const std::string folder = dir.File("v1.2");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/box.step";
  {
    std::ifstream in(std::string(KRO_ASSEMBLY_TEST_DATA) +
                         "/../../../../STEPIntegratedResources/IsoShapeExchange/tests/transfer/data/occt_box.stp",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ofstream(path, std::ios::binary) << in.rdbuf();
  }
  KRODocument* doc = KRODocument::Create("step", KROUnicodeString("box"));
  ASSERT_NE(doc, nullptr);
  setenv("STEPDocTrace", "3", 1);
  testing::internal::CaptureStderr();
  const HRESULT hr = static_cast<KROStpExchangeDocu*>(doc)->Load(path.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("STEPDocTrace");
  ASSERT_EQ(hr, S_OK);
  EXPECT_NE(err.find("DEBUT FILE OPEN STEP"), std::string::npos) << err;
  EXPECT_NE(err.find("FIN FILE OPEN STEP"), std::string::npos) << err;
  EXPECT_NE(err.find("\tReal FileName = " + folder + "/box \n"), std::string::npos) << err;
  EXPECT_NE(static_cast<KROStpExchangeDocu*>(doc)->GetLoadedDocument()->GetModificationTimer(), nullptr);
  doc->Release();
}

}  // namespace
