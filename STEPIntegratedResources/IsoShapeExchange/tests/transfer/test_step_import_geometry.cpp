// Solids whose faces lie on surfaces of revolution, extrusions and B-spline
// surfaces, and whose edges run on B-spline curves, built from files
// written by hand on the same shapes as planes and cylinders: each comes
// back with the volume of the shape. A file with what other systems write
// beside a solid imports the same solid.
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "KRODynMassProperties3DPLX.h"
#include "KROExchangeBuilder.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "StepExchangeTestSupport.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;
using step_env_test::ReadText;
using step_env_test::Switches;

namespace {

// The cylinder of radius 5 about z from 0 to 10 (its two half faces on one
// surface), with its cylindrical surface given another way.
void CylinderAs(StepText& t, const std::string& surface) {
  const std::vector<long> cylinders = t.Find("CYLINDRICAL_SURFACE");
  ASSERT_EQ(cylinders.size(), 1u);
  t.Set(cylinders[0], surface);
}

// The line x = 5, y = 0 turned about z.
void Revolution(StepText& t) {
  const long z = t.Direction(KROMathVector(0, 0, 1));
  const long line = t.Add("LINE(''," + StepText::Label(t.Point(KROMathVector(5, 0, 0))) + "," +
                          StepText::Label(t.Add("VECTOR(''," + StepText::Label(z) + ",1.)")) + ")");
  const long axis = t.Add("AXIS1_PLACEMENT(''," + StepText::Label(t.Point(KROMathVector(0, 0, 0))) + "," +
                          StepText::Label(z) + ")");
  CylinderAs(t, "SURFACE_OF_REVOLUTION(''," + StepText::Label(line) + "," + StepText::Label(axis) + ")");
}

// The circle of radius 5 about z swept along z (two units a vector).
void Extrusion(StepText& t) {
  const long z = t.Direction(KROMathVector(0, 0, 1));
  const long place = t.Add("AXIS2_PLACEMENT_3D(''," + StepText::Label(t.Point(KROMathVector(0, 0, 0))) + "," +
                           StepText::Label(z) + "," + StepText::Label(t.Direction(KROMathVector(1, 0, 0))) + ")");
  const long circle = t.Add("CIRCLE(''," + StepText::Label(place) + ",5.)");
  CylinderAs(t, "SURFACE_OF_LINEAR_EXTRUSION(''," + StepText::Label(circle) + "," +
                    StepText::Label(t.Add("VECTOR(''," + StepText::Label(z) + ",2.)")) + ")");
}

struct Shape {
  const char* name;
  bool box;  // else the cylinder
  std::function<std::string(StepText&)> edit;
  int32_t kind;  // the surface kind the edited faces come back on
  int faces;     // the faces on it
};

const Shape kShapes[] = {
    {"revolution", false, [](StepText& t) { Revolution(t); return std::string(); }, KROTypeRevolutionSurface, 2},
    {"extrusion", false, [](StepText& t) { Extrusion(t); return std::string(); }, KROTypeTabulatedCylinder, 2},
    {"spline_face", true, [](StepText& t) { return PlanarSpline(t); }, KROTypeNurbsSurface, 1},
    {"spline_face_and_edge", true,
     [](StepText& t) {
       const std::string fault = PlanarSpline(t);
       return fault.empty() ? SplineEdge(t) : fault;
     },
     KROTypeNurbsSurface, 1},
};

class StepImportGeometry : public ::testing::TestWithParam<Shape> {
 protected:
  kro_test_support::KROTestTempDir dir{"step-import-geometry"};
};

TEST_P(StepImportGeometry, TheSolidKeepsTheShapesVolumeAndCells) {
  const Shape& c = GetParam();
  const std::string base = dir.File(c.name);
  kro_fixtures::TopologyCounts counts;
  {
    FactoryScope factory;
    KROBody* original = c.box ? kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30))
                              : kro_fixtures::MakeCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5);
    counts = kro_fixtures::CountTopology(original);
    ASSERT_EQ(ExportBodies({original}, base), S_OK);
  }
  StepText text(ReadText(base + ".stp"));
  ASSERT_EQ(c.edit(text), "");
  std::ofstream(base + ".stp", std::ios::binary) << text.Text();
  {
    ReadBack file(base + ".stp");
    EXPECT_EQ(file.rc, 0);
    EXPECT_TRUE(file.events.empty());
    EXPECT_EQ(DictionaryFault(file.model), "");
  }
  ExpectImportedSolid(base, counts, c.box ? 6000.0 : 250.0 * KROPI, 1e-9, [&](KROBody* body) {
    KROListPtrKROCell faces;
    body->GetAllCells(faces, 2);
    int onKind = 0;
    for (int i = 1; i <= faces.Size(); ++i)
      onKind += static_cast<KROFace*>(faces[i])->GetSurface()->GetTypeCode() == c.kind ? 1 : 0;
    EXPECT_EQ(onKind, c.faces);
  });
}

INSTANTIATE_TEST_SUITE_P(Shapes, StepImportGeometry, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

// The exported box with what other systems write beside a solid: a style and
// a colour on a face, a layer, a derived unit and a pcurve in a parametric
// context. Every instance is kept (those outside the dictionary with an event
// saying so), no reference is lost, and the box comes in as without them.
TEST(StepImportStyled, ABoxWithStylesLayersAndPcurvesComesInAsWithout) {
  kro_test_support::KROTestTempDir dir{"step-import-styled"};
  const std::string base = dir.File("styled");
  {
    FactoryScope factory;
    ASSERT_EQ(ExportBodies({kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30))}, base),
              S_OK);
  }
  StepText t(ReadText(base + ".stp"));
  const long face = t.Find("ADVANCED_FACE").at(0), plane = t.Refs(face).back();
  const long colour = t.Add("COLOUR_RGB('',0.8,0.2,0.2)");
  const long fill = t.Add("FILL_AREA_STYLE('',(" +
                          StepText::Label(t.Add("FILL_AREA_STYLE_COLOUR(''," + StepText::Label(colour) + ")")) + "))");
  const long side = t.Add("SURFACE_SIDE_STYLE('',(" + StepText::Label(t.Add("SURFACE_STYLE_FILL_AREA(" +
                                                                             StepText::Label(fill) + ")")) + "))");
  const long usage = t.Add("SURFACE_STYLE_USAGE(.BOTH.," + StepText::Label(side) + ")");
  const long styled = t.Add("STYLED_ITEM('',(" + StepText::Label(t.Add("PRESENTATION_STYLE_ASSIGNMENT((" +
                                                                      StepText::Label(usage) + "))")) +
                            ")," + StepText::Label(face) + ")");
  t.Add("PRESENTATION_LAYER_ASSIGNMENT('layer 1','',(" + StepText::Label(face) + "," + StepText::Label(styled) + "))");
  const long mm = t.Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
  const long area = t.Add("DERIVED_UNIT((" + StepText::Label(t.Add("DERIVED_UNIT_ELEMENT(" + StepText::Label(mm) +
                                                                     ",2.)")) + "))");
  t.Add("MEASURE_WITH_UNIT(LENGTH_MEASURE(2.5)," + StepText::Label(area) + ")");
  const long context = t.Add(
      "(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()REPRESENTATION_CONTEXT('2D SPACE',''))");
  const long line = t.Add("LINE(''," + StepText::Label(t.Add("CARTESIAN_POINT('',(0.,0.))")) + "," +
                          StepText::Label(t.Add("VECTOR(''," + StepText::Label(t.Add("DIRECTION('',(1.,0.))")) +
                                                ",1.)")) + ")");
  const long pcurve = t.Add("PCURVE(''," + StepText::Label(plane) + "," +
                            StepText::Label(t.Add("DEFINITIONAL_REPRESENTATION('',(" + StepText::Label(line) + ")," +
                                                  StepText::Label(context) + ")")) + ")");
  std::ofstream(base + ".stp", std::ios::binary) << t.Text();
  {
    ReadBack file(base + ".stp");
    EXPECT_EQ(file.rc, 0);
    for (const std::string& e : file.events) {
      EXPECT_EQ(e.find("does not define"), std::string::npos) << e;
      EXPECT_EQ(e.find("dropped"), std::string::npos) << e;
    }
    SdaiAppInstance* curve = file.model->FindInstance(pcurve);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetAttr("BASIS_SURFACE").AsInstance()->GetLabel(), plane);
    EXPECT_NE(file.model->FindInstance(styled)->UnknownRecord(), nullptr);  // kept outside the dictionary
  }
  kro_fixtures::TopologyCounts counts;
  counts.faces = 6, counts.edges = 12, counts.vertices = 8;
  ExpectImportedSolid(base, counts, 6000.0, 1e-9);
}

}  // namespace
