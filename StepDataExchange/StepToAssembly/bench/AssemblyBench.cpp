// Export and import of an assembly of 1000 instances (BOX and CYL
// alternating, k at 100 (k mod 10, k/10 mod 10, k/100), turned k quarters
// about z), here and by OCCT's assembly writer and reader side by side:
// ours writes a product document with the "stp" converter and reads the file
// back into a product document with its part solids; OCCT transfers an XCAF
// document and writes it, and reads its own file and transfers it.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <benchmark/benchmark.h>
#include <gp_Trsf.hxx>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "KRODocument.h"
#include "KROEntryPoint.h"
#include "KROIConvert.h"
#include "KROLateTypes.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROPrimitiveFixtures.h"
#include "KROStepAP203.h"
#include "KROStpToAsmMonitor.h"

namespace {

// Times export and import of one thousand-instance assembly, for this project's converter and for
// OCCT. Position supplies the placements to both builders, Ours and OcctDocument, so the two sides
// carry the same geometry and names. The files live in one temporary folder shared through
// Files(). Each import benchmark first writes its own input outside the timed loop, so it does not
// depend on the export benchmark having run.
constexpr int kInstances = 1000;

// The position of instance k: rotation columns, then translation.
void Position(int k, double m[12]) {
  // Quarter turns come from a table instead of cos and sin, so the matrix entries are exact. For k
  // = 123, q is 3, c is 0 and s is -1: the columns are (0,-1,0), (1,0,0), (0,0,1) and the
  // translation is (300, 200, 100).
  const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
  const int q = k % 4;
  const double v[12] = {c[q], s[q], 0, -s[q], c[q], 0, 0, 0, 1,
                        100.0 * (k % 10), 100.0 * ((k / 10) % 10), 100.0 * (k / 100)};
  for (int i = 0; i < 12; ++i) m[i] = v[i];
}

// A private folder for the files, removed at exit.
class Folder {
 public:
  Folder() {
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp just as an unset one does. The six X at the end are the
    // pattern mkdtemp overwrites in place with the name it made.
    _path = std::string(tmp && *tmp ? tmp : "/tmp") + "/asm-bench-XXXXXX";
    if (!mkdtemp(&_path[0])) _path.clear();
  }
  ~Folder() {
    // rmdir removes only an empty folder, so the files go first; a benchmark that writes another
    // file must add its name here. Removing a file that was not written merely fails, which is
    // harmless when only some benchmarks run.
    for (const char* f : {"/ours.stp", "/occt.stp"}) std::remove((_path + f).c_str());
    if (!_path.empty()) rmdir(_path.c_str());
  }
  std::string File(const char* name) const { return _path + "/" + name; }

 private:
  std::string _path;
};
Folder& Files() {
  // Made on the first call and destroyed at normal process exit, so the files outlast every single
  // benchmark function.
  static Folder folder;
  return folder;
}

// Our assembly: a product document placing the two parts' references.
class Ours {
 public:
  Ours() {
    _box = Part(kro_fixtures::MakeBox(_factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), "BOX");
    _cyl = Part(kro_fixtures::MakeCylinder(_factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5), "CYL");
    _doc = KROPrdDocument::Create("ASM", KROUnicodeString("ASM.KROProduct"));
    for (int k = 0; k < kInstances; ++k) {
      double m[12];
      Position(k, m);
      // Odd k places the cylinder and even k the box: I0 is a box, I1 a cylinder. All instances
      // share the two references, so each part exists once in the document.
      _doc->GetRootProduct()->AddProduct(k % 2 ? _cyl : _box, "I" + std::to_string(k))->SetPosition(m);
    }
  }
  ~Ours() {
    _doc->Release();
    _box->Release();
    _cyl->Release();
  }
  KROPrdDocument* Document() const { return _doc; }

 private:
  static KROPrdReference* Part(KROBody* body, const char* number) {
    KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString(number));
    static_cast<KROPart*>(doc)->AddBody(body);
    auto* ref = new KROPrdReference(number);
    ref->SetPart(doc);
    // The reference now holds the part document, so the local hold from Create is given back.
    doc->Release();
    return ref;
  }
  // Declared first, so it is constructed before the bodies are made with it and destroyed after
  // the destructor has released the document and both references.
  kro_fixtures::FactoryScope _factory;
  KROPrdReference *_box, *_cyl;
  KROPrdDocument* _doc;
};

bool Export(KROPrdDocument* doc, const std::string& path) {
  // The answer is dropped: the call counts only for its side effect, and it comes before the
  // registration test and the request for an instance.
  KROGetEntryPoint("IsoAssemblyExchange", "CreateTIEKROIConvertKROAsmToStepMonitor");
  void* made = nullptr;
  if (!KROStepAP203IsRegistered() ||
      KROCreateClassInstance("stp", nullptr, 0, KROIConvert::ClassId(), &made) != 0 || !made)
    return false;
  // The smart pointer must take hold before the creation reference is released on the next line,
  // or nothing would keep the object alive.
  KROIConvert_var convert(static_cast<KROBaseUnknown*>(made));
  static_cast<KROBaseUnknown*>(made)->Release();
  KROStreamArea target(KROUnicodeString(path.c_str()));
  // Nothing is answered here. A failed write raises KROStepError, which this function does not
  // catch, so true means that a converter was found and its call returned.
  convert->Transcript(doc, &target);
  return true;
}

void BM_OursExport(benchmark::State& state) {
  Ours ours;
  const std::string path = Files().File("ours.stp");
  for (auto _ : state)
    if (!Export(ours.Document(), path)) state.SkipWithError("no converter");
}
BENCHMARK(BM_OursExport)->Unit(benchmark::kMillisecond);

void BM_OursImport(benchmark::State& state) {
  const std::string path = Files().File("ours.stp");
  {
    // The inner scope frees the assembly before timing starts. An error set here makes the loop
    // below run no iterations.
    Ours ours;
    if (!Export(ours.Document(), path)) state.SkipWithError("no converter");
  }
  for (auto _ : state) {
    // A new monitor for each pass, so giving up the document it read is part of the measured time;
    // the OCCT import closes its document inside the loop to match.
    KROStpToAsmMonitor monitor;
    if (monitor.ReadStpFile(path.c_str()) != kInstances) state.SkipWithError("not read");
  }
}
BENCHMARK(BM_OursImport)->Unit(benchmark::kMillisecond);

// OCCT's document of the same assembly.
Handle(TDocStd_Document) OcctDocument() {
  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  Handle(TDocStd_Document) doc;
  app->NewDocument("MDTV-XCAF", doc);
  Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  // Standard_False keeps the shape a single part instead of having it split into an assembly.
  const TDF_Label box = tool->AddShape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), Standard_False);
  const TDF_Label cyl = tool->AddShape(BRepPrimAPI_MakeCylinder(5, 10).Shape(), Standard_False);
  TDataStd_Name::Set(box, "BOX");
  TDataStd_Name::Set(cyl, "CYL");
  const TDF_Label root = tool->NewShape();
  TDataStd_Name::Set(root, "ASM");
  for (int k = 0; k < kInstances; ++k) {
    double m[12];
    Position(k, m);
    gp_Trsf t;
    // SetValues takes the matrix row by row, while m holds columns, hence the steps of three. For
    // k = 1 the first row is m[0], m[3], m[6], m[9] = 0, -1, 0, 100.
    t.SetValues(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
    TDataStd_Name::Set(tool->AddComponent(root, k % 2 ? cyl : box, TopLoc_Location(t)),
                       TCollection_ExtendedString(("I" + std::to_string(k)).c_str()));
  }
  // AddComponent does not refresh the assembly's compound shape; this rebuilds it from the
  // components before the document is transferred.
  tool->UpdateAssemblies();
  return doc;
}

bool OcctWrite(const Handle(TDocStd_Document) & doc, const std::string& path) {
  STEPCAFControl_Writer writer;
  if (!writer.Transfer(doc, STEPControl_AsIs)) return false;
  return writer.Write(path.c_str()) == IFSelect_RetDone;
}

void BM_OcctExport(benchmark::State& state) {
  // Init comes first because it sets up the STEP parameters; the schema name can only be set once
  // they exist.
  STEPCAFControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP203");
  Handle(TDocStd_Document) doc = OcctDocument();
  const std::string path = Files().File("occt.stp");
  for (auto _ : state)
    if (!OcctWrite(doc, path)) state.SkipWithError("not written");
  XCAFApp_Application::GetApplication()->Close(doc);
}
BENCHMARK(BM_OcctExport)->Unit(benchmark::kMillisecond);

void BM_OcctImport(benchmark::State& state) {
  STEPCAFControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP203");
  const std::string path = Files().File("occt.stp");
  {
    Handle(TDocStd_Document) doc = OcctDocument();
    if (!OcctWrite(doc, path)) state.SkipWithError("not written");
    XCAFApp_Application::GetApplication()->Close(doc);
  }
  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  for (auto _ : state) {
    Handle(TDocStd_Document) doc;
    // A fresh document for each pass, so that transfers do not pile up in one document.
    app->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(doc)) state.SkipWithError("not read");
    app->Close(doc);
  }
}
BENCHMARK(BM_OcctImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
