// Loose geometry of a file (the items of a GEOMETRIC_SET) imported through
// the engine: a trimmed or bounded curve becomes a wire of its length, a
// trimmed surface a skin of one face of its rectangle's area, a sphere, a
// torus or a B-spline surface untrimmed a skin of the whole surface, a point
// a vertex; an unbounded item, a rectangle turning more than once about a
// closed direction or an item the readers refuse fails alone.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "KROPoint.h"
#include "KROVertex.h"
#include "StepTransferTestSupport.h"

using namespace step_transfer_test;

namespace {

enum class Measure { Length, Area, Point, None };

struct Loose {
  const char* item;
  Measure measure;
  double value;  // the length or area, or the point's distance from (1, 2, 3)
};

// In millimetres and degrees; #30 the origin, #33 the placement on z and x.
const Loose kLoose[] = {
    {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.)", Measure::Length, 2.5 * KROPI},
    {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.F.,.PARAMETER.)", Measure::Length, 7.5 * KROPI},
    {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(270.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.)", Measure::Length, 5 * KROPI},
    {"CIRCLE('',#33,5.)", Measure::Length, 10 * KROPI},
    // Trims by points only: on the circle at 0 and 90 degrees, on the line
    // 10 apart, on the ellipse of semi-axes 6 and 3 a quarter (its length
    // the integral of sqrt(36 sin^2 + 9 cos^2) over a quarter turn).
    {"TRIMMED_CURVE('',#34,(#61),(#48),.T.,.CARTESIAN.)", Measure::Length, 2.5 * KROPI},
    {"TRIMMED_CURVE('',#38,(#61),(#49),.T.,.CARTESIAN.)", Measure::Length, 10},
    {"TRIMMED_CURVE('',#67,(#68),(#69),.T.,.CARTESIAN.)", Measure::Length, 7.266336165411128},
    // ISO's line parameter runs the vector's magnitude (2) per unit.
    {"TRIMMED_CURVE('',#38,(PARAMETER_VALUE(1.)),(PARAMETER_VALUE(6.)),.T.,.PARAMETER.)", Measure::Length, 10},
    {"B_SPLINE_CURVE_WITH_KNOTS('',1,(#30,#40),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.UNSPECIFIED.)", Measure::Length, 5},
    {"LINE('',#30,#37)", Measure::None, 0},
    {"TRIMMED_CURVE('',#41,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.)", Measure::None, 0},
    // A plane's pair read against its sense; a cylinder's angles across its
    // seam and its whole turn (a seam edge); a cone frustum of radii 2 and 3
    // between the axial distances 0 and 1.
    {"RECTANGULAR_TRIMMED_SURFACE('',#42,10.,0.,0.,5.,.F.,.T.)", Measure::Area, 50},
    {"RECTANGULAR_TRIMMED_SURFACE('',#43,270.,90.,0.,1.,.T.,.T.)", Measure::Area, 2 * KROPI},
    {"RECTANGULAR_TRIMMED_SURFACE('',#43,0.,360.,0.,3.,.T.,.T.)", Measure::Area, 12 * KROPI},
    {"RECTANGULAR_TRIMMED_SURFACE('',#44,0.,360.,0.,1.,.T.,.T.)", Measure::Area, 5 * KROPI * std::sqrt(2.0)},
    {"SPHERICAL_SURFACE('',#33,3.)", Measure::Area, 36 * KROPI},
    // A hemisphere; the extrusion of the circle of radius 5 by two units a
    // vector, a quarter turn for 3 vectors; the line x = 5 (two units a
    // vector) turned half a turn about z for 5 vectors.
    {"RECTANGULAR_TRIMMED_SURFACE('',#66,0.,360.,0.,90.,.T.,.T.)", Measure::Area, 18 * KROPI},
    {"RECTANGULAR_TRIMMED_SURFACE('',#62,0.,90.,0.,3.,.T.,.T.)", Measure::Area, 15 * KROPI},
    {"RECTANGULAR_TRIMMED_SURFACE('',#64,0.,180.,0.,5.,.T.,.T.)", Measure::Area, 50 * KROPI},
    {"TOROIDAL_SURFACE('',#33,10.,3.)", Measure::Area, 120 * KROPI * KROPI},
    {"B_SPLINE_SURFACE_WITH_KNOTS('',1,1,((#30,#45),(#46,#47)),.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),(0.,1.),"
     ".UNSPECIFIED.)",
     Measure::Area, 12},
    {"PLANE('',#33)", Measure::None, 0},
    {"RECTANGULAR_TRIMMED_SURFACE('',#43,0.,720.,0.,1.,.T.,.T.)", Measure::None, 0},
    {"CARTESIAN_POINT('',(1.,2.,3.))", Measure::Point, 0},
};

TEST(StepImportLoose, LooseItemsComeInAsWiresSkinsAndVertices) {
  kro_test_support::KROTestTempDir dir{"step-import-loose"};
  const std::string base = dir.File("loose");
  std::string items =
      "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=DIRECTION('',(0.,0.,1.));\n#32=DIRECTION('',(1.,0.,0.));\n"
      "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n#34=CIRCLE('',#33,5.);\n#37=VECTOR('',#32,2.);\n"
      "#38=LINE('',#30,#37);\n#40=CARTESIAN_POINT('',(3.,4.,0.));\n#41=CIRCLE('',#33,0.);\n#42=PLANE('',#33);\n"
      "#43=CYLINDRICAL_SURFACE('',#33,2.);\n#44=CONICAL_SURFACE('',#33,2.,45.);\n#45=CARTESIAN_POINT('',(0.,4.,0.));\n"
      "#46=CARTESIAN_POINT('',(3.,0.,0.));\n#47=CARTESIAN_POINT('',(3.,4.,0.));\n#60=VECTOR('',#31,2.);\n"
      "#61=CARTESIAN_POINT('',(5.,0.,0.));\n#62=SURFACE_OF_LINEAR_EXTRUSION('',#34,#60);\n#63=LINE('',#61,#60);\n"
      "#64=SURFACE_OF_REVOLUTION('',#63,#65);\n#65=AXIS1_PLACEMENT('',#30,#31);\n#66=SPHERICAL_SURFACE('',#33,3.);\n"
      "#48=CARTESIAN_POINT('',(0.,5.,0.));\n#49=CARTESIAN_POINT('',(15.,0.,0.));\n#67=ELLIPSE('',#33,6.,3.);\n"
      "#68=CARTESIAN_POINT('',(6.,0.,0.));\n#69=CARTESIAN_POINT('',(0.,3.,0.));\n";
  std::string set;
  const size_t n = sizeof(kLoose) / sizeof(kLoose[0]);
  for (size_t i = 0; i < n; ++i) {
    items += "#" + std::to_string(100 + i) + "=" + kLoose[i].item + ";\n";
    set += (i ? ",#" : "#") + std::to_string(100 + i);
  }
  std::ofstream(base + ".stp") << DegreesFile(".MILLI.", items + "#50=GEOMETRIC_SET('',(" + set + "));\n");
  step_env_test::Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(StaticReport()->GetCount(), static_cast<int>(n));
  int body = 0;
  for (size_t i = 0; i < n; ++i) {
    const Loose& l = kLoose[i];
    const int status = StaticReport()->GetLine(static_cast<int>(i)).status;
    if (l.measure == Measure::None) {
      EXPECT_EQ(status, KROExchangeFailed) << l.item;
      continue;
    }
    ASSERT_EQ(status, KROExchangeWritten) << l.item;
    ASSERT_LT(body, part->GetBodyCount());
    auto* b = static_cast<KROBody*>(part->GetBody(body++));
    kro_fixtures::ExpectValid(b);
    const kro_fixtures::TopologyCounts c = kro_fixtures::CountTopology(b);
    if (l.measure == Measure::Length) {
      EXPECT_EQ(c.wires, 1) << l.item;
      EXPECT_NEAR(WireLength(b), l.value, l.value * 1e-9) << l.item;
    } else if (l.measure == Measure::Area) {
      EXPECT_EQ(c.faces, 1) << l.item;
      EXPECT_NEAR(KRODynMassProperties3DPLX(b, 1e-9).GetWetArea(), l.value, l.value * 1e-9) << l.item;
    } else {
      const std::vector<KROCell*> vertices = kro_fixtures::CellsOf(b, 0);
      ASSERT_EQ(vertices.size(), 1u);
      const KROMathPoint p = static_cast<KROVertex*>(vertices[0])->GetPoint()->GetMathPoint();
      EXPECT_NEAR(p.DistanceTo(KROMathPoint(1, 2, 3)), 0, 1e-15);
    }
  }
  EXPECT_EQ(body, part->GetBodyCount());
  ClearResults();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace
