// Solids whose faces lie on surfaces of revolution, extrusions and B-spline
// surfaces, and whose edges run on B-spline curves, built from files
// written by hand on the same shapes as planes and cylinders: each comes
// back with the volume of the shape.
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
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* body = static_cast<KROBody*>(part->GetBody(0));
  kro_fixtures::ExpectValid(body);
  const auto got = kro_fixtures::CountTopology(body);
  EXPECT_EQ(got.faces, counts.faces);
  EXPECT_EQ(got.edges, counts.edges);
  EXPECT_EQ(got.vertices, counts.vertices);
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  int onKind = 0;
  for (int i = 1; i <= faces.Size(); ++i)
    onKind += static_cast<KROFace*>(faces[i])->GetSurface()->GetTypeCode() == c.kind ? 1 : 0;
  EXPECT_EQ(onKind, c.faces);
  const double volume = c.box ? 6000.0 : 250.0 * KROPI;
  KRODynMassProperties3DPLX mass(body, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-9);
  ClearResults();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, StepImportGeometry, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
