// Writes the STEP files of another system that the import tests read, with
// OCCT's STEP writer (AP203): a box, a cylinder, a box with a spherical
// void, a turned cylinder, a cone frustum, a sphere and a torus, one solid
// each. Run once by hand; its output is kept beside the tests:
//   OcctStepFixtures <folder>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdio>
#include <string>

namespace {
bool Write(const TopoDS_Shape& shape, const std::string& path) {
  STEPControl_Writer writer;
  if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone) return false;
  return writer.Write(path.c_str()) == IFSelect_RetDone;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: OcctStepFixtures <folder>\n");
    return 2;
  }
  STEPControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP203");
  Interface_Static::SetCVal("write.step.unit", "MM");
  const std::string dir = argv[1];
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(5, 5, 5), 3).Shape();
  const TopoDS_Shape voided = BRepAlgoAPI_Cut(cube, ball).Shape();
  const gp_Ax2 oblique(gp_Pnt(1, 2, 3), gp_Dir(1, 2, 2), gp_Dir(2, -1, 0));
  const TopoDS_Shape turned = BRepPrimAPI_MakeCylinder(oblique, 2, 7).Shape();
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 4, 2, 6).Shape();
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(1, -2, 3), 4).Shape();
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 6, 2).Shape();
  const struct {
    const char* name;
    const TopoDS_Shape& shape;
  } files[] = {{"occt_box", box},     {"occt_cylinder", cylinder}, {"occt_box_void", voided},
               {"occt_turned_cylinder", turned}, {"occt_cone", cone}, {"occt_sphere", sphere},
               {"occt_torus", torus}};
  for (const auto& f : files)
    if (!Write(f.shape, dir + "/" + f.name + ".stp")) {
      std::fprintf(stderr, "%s not written\n", f.name);
      return 1;
    }
  return 0;
}
