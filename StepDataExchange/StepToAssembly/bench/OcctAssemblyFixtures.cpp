// Writes the assembly files of another system that the import tests read,
// with OCCT's assembly writer (AP203): the table's assembly (BOX and CYL
// placed three times each) and the nested one (ASM3 holding SUB1 twice,
// SUB1 holding SUB2 twice, SUB2 holding BOX and CYL). Run once by hand; its
// output is kept beside the tests:
//   OcctAssemblyFixtures <folder>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Builds two XCAF assemblies from the same box and cylinder and writes each to its own STEP file
// in the folder given. For each, main creates the parts, then the assembly labels, hangs named and
// placed components under them, updates the assemblies, writes and closes. Placed supplies every
// component's location, a turn about an axis through the origin followed by a move.
gp_Trsf Placed(const gp_Dir& axis, double degrees, const gp_Vec& t) {
  gp_Trsf r;
  if (degrees != 0) r.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), axis), degrees * M_PI / 180);
  gp_Trsf m;
  m.SetTranslation(t);
  // The right-hand factor acts first, so t is not turned. For C1, 90 degrees about z and t = (100,
  // 0, 0), the point (10, 0, 0) goes to (0, 10, 0) and then to (100, 10, 0).
  return m * r;
}

void Name(const TDF_Label& l, const char* name) { TDataStd_Name::Set(l, TCollection_ExtendedString(name)); }

void Component(const Handle(XCAFDoc_ShapeTool) & tool, const TDF_Label& assembly, const TDF_Label& part,
               const char* name, const gp_Trsf& t) {
  // The name goes on the new component label, not on the part, so B1 and B2 stay distinct while
  // both refer to BOX.
  Name(tool->AddComponent(assembly, part, TopLoc_Location(t)), name);
}

bool Write(const Handle(TDocStd_Document) & doc, const std::string& path) {
  STEPCAFControl_Writer writer;
  writer.SetNameMode(Standard_True);
  if (!writer.Transfer(doc, STEPControl_AsIs)) return false;
  return writer.Write(path.c_str()) == IFSelect_RetDone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: OcctAssemblyFixtures <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  STEPCAFControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP203");
  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  const gp_Dir z(0, 0, 1), x(1, 0, 0), diagonal(1, 1, 1);
  bool ok = true;
  {
    Handle(TDocStd_Document) doc;
    app->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const TDF_Label box = tool->AddShape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), Standard_False);
    const TDF_Label cyl = tool->AddShape(BRepPrimAPI_MakeCylinder(5, 10).Shape(), Standard_False);
    Name(box, "BOX");
    Name(cyl, "CYL");
    const TDF_Label asm1 = tool->NewShape();
    Name(asm1, "ASM");
    Component(tool, asm1, box, "B1", Placed(z, 0, gp_Vec(0, 0, 0)));
    Component(tool, asm1, cyl, "C1", Placed(z, 90, gp_Vec(100, 0, 0)));
    // A 120 degree turn about (1,1,1) carries x to y, y to z and z to x, so the 10 x 20 x 30 box
    // comes to span 30 x 10 x 20. A reader that swaps rows and columns would show up here.
    Component(tool, asm1, box, "B2", Placed(diagonal, 120, gp_Vec(0, 100, 0)));
    Component(tool, asm1, cyl, "C2", Placed(x, 180, gp_Vec(0, 0, 100)));
    Component(tool, asm1, box, "B3", Placed(z, 0, gp_Vec(-50.5, 25.25, 12.125)));
    Component(tool, asm1, cyl, "C3", Placed(z, 45, gp_Vec(10, 20, 30)));
    tool->UpdateAssemblies();
    // Write stands left of && so that it runs whatever ok holds; the second file is still written
    // when the first one failed.
    ok = Write(doc, folder + "/occt_asm.stp") && ok;
    app->Close(doc);
  }
  {
    Handle(TDocStd_Document) doc;
    app->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const TDF_Label box = tool->AddShape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), Standard_False);
    const TDF_Label cyl = tool->AddShape(BRepPrimAPI_MakeCylinder(5, 10).Shape(), Standard_False);
    Name(box, "BOX");
    Name(cyl, "CYL");
    // Built from the bottom up, since a component needs the label it refers to. The six components
    // expand to 2 x 2 x 2 = 8 placed parts.
    const TDF_Label sub2 = tool->NewShape();
    Name(sub2, "SUB2");
    Component(tool, sub2, box, "BOX1", Placed(z, 0, gp_Vec(0, 0, 0)));
    Component(tool, sub2, cyl, "CYL1", Placed(z, 0, gp_Vec(100, 0, 0)));
    const TDF_Label sub1 = tool->NewShape();
    Name(sub1, "SUB1");
    Component(tool, sub1, sub2, "S2a", Placed(z, 0, gp_Vec(0, 0, 0)));
    // The turn also acts on what lies inside: CYL1 at (100, 0, 0) in SUB2 lands at (0, 600, 0) in
    // SUB1 through S2b, and at (1000, 600, 0) in ASM3 through S1b.
    Component(tool, sub1, sub2, "S2b", Placed(z, 90, gp_Vec(0, 500, 0)));
    const TDF_Label asm3 = tool->NewShape();
    Name(asm3, "ASM3");
    Component(tool, asm3, sub1, "S1a", Placed(z, 0, gp_Vec(0, 0, 0)));
    Component(tool, asm3, sub1, "S1b", Placed(z, 0, gp_Vec(1000, 0, 0)));
    tool->UpdateAssemblies();
    ok = Write(doc, folder + "/occt_asm3.stp") && ok;
    app->Close(doc);
  }
  return ok ? 0 : 1;
}
