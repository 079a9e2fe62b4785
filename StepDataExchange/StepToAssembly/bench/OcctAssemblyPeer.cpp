// The peer reader of the assembly tests: a STEP file read by OCCT's assembly
// reader into an XCAF document, its tree listed one line a placed part:
//   free <count of free shapes>
//   part <instance>|<shape name>|<12 numbers: rotation columns, translation>|<volume>
// the instance being the innermost component's name and the location the
// composed one from the free shape down; exit status 0 when the file reads.
//   OcctAssemblyPeer <file.stp>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <cstdio>
#include <string>

namespace {
constexpr double kRelativeError = 1.0e-13;
constexpr int kDepthLimit = 64;

std::string NameOf(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (!label.FindAttribute(TDataStd_Name::GetID(), name)) return "";
  return TCollection_AsciiString(name->Get()).ToCString();
}

void List(const Handle(XCAFDoc_ShapeTool) & tool, const TDF_Label& label, const TopLoc_Location& above,
          const std::string& instance, int depth) {
  if (depth > kDepthLimit) return;
  if (XCAFDoc_ShapeTool::IsAssembly(label)) {
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(label, components, Standard_False);
    for (int i = 1; i <= components.Length(); ++i) {
      const TDF_Label& c = components.Value(i);
      TDF_Label referred;
      if (!XCAFDoc_ShapeTool::GetReferredShape(c, referred)) continue;
      List(tool, referred, above * XCAFDoc_ShapeTool::GetLocation(c), NameOf(c), depth + 1);
    }
    return;
  }
  const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, kRelativeError);
  const gp_Trsf t = above.Transformation();
  std::printf("part %s|%s|", instance.c_str(), NameOf(label).c_str());
  for (int col = 1; col <= 3; ++col)
    for (int row = 1; row <= 3; ++row) std::printf("%.17g ", t.Value(row, col));
  std::printf("%.17g %.17g %.17g|%.12f\n", t.Value(1, 4), t.Value(2, 4), t.Value(3, 4), props.Mass());
}
}  // namespace

// Under the leak sanitizer: what OCCT's toolkits keep to the end of the
// process is theirs, not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: OcctAssemblyPeer <file.stp>\n");
    return 2;
  }
  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  Handle(TDocStd_Document) doc;
  app->NewDocument("MDTV-XCAF", doc);
  STEPCAFControl_Reader reader;
  reader.SetNameMode(Standard_True);
  if (reader.ReadFile(argv[1]) != IFSelect_RetDone) return 1;
  if (!reader.Transfer(doc)) return 1;
  Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  TDF_LabelSequence free;
  tool->GetFreeShapes(free);
  std::printf("free %d\n", free.Length());
  for (int i = 1; i <= free.Length(); ++i) List(tool, free.Value(i), TopLoc_Location(), NameOf(free.Value(i)), 0);
  app->Close(doc);
  return 0;
}
