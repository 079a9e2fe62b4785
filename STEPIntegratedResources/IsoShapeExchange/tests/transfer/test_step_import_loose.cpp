// Loose geometry of a file (the items of a GEOMETRIC_SET) imported through
// the engine: a trimmed or bounded curve becomes a wire of its length, a
// trimmed surface a skin of one face of its rectangle's area, a sphere, a
// torus or a B-spline surface untrimmed a skin of the whole surface, a point
// a vertex; an unbounded item, a rectangle turning more than once about a
// closed direction or an item the readers refuse fails alone, reported and
// leaving nothing in the factory.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "KROCurve.h"
#include "KRODomain.h"
#include "KROExchangeBuilder.h"
#include "KROExchangeGeometry.h"
#include "KROPoint.h"
#include "KROSTEPInterface.h"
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
    // Trims the readers refuse: a line trimmed at equal parameters, a plane
    // trimmed to an empty rectangle, a sphere beyond its pole.
    {"TRIMMED_CURVE('',#38,(PARAMETER_VALUE(2.)),(PARAMETER_VALUE(2.)),.T.,.PARAMETER.)", Measure::None, 0},
    {"RECTANGULAR_TRIMMED_SURFACE('',#42,0.,1.,2.,2.,.T.,.T.)", Measure::None, 0},
    {"RECTANGULAR_TRIMMED_SURFACE('',#66,0.,360.,0.,100.,.T.,.T.)", Measure::None, 0},
    {"CARTESIAN_POINT('',(1.,2.,3.))", Measure::Point, 0},
};

// In millimetres and degrees: the geometry the items refer to.
const char kLooseBases[] =
    "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=DIRECTION('',(0.,0.,1.));\n#32=DIRECTION('',(1.,0.,0.));\n"
    "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n#34=CIRCLE('',#33,5.);\n#37=VECTOR('',#32,2.);\n"
    "#38=LINE('',#30,#37);\n#40=CARTESIAN_POINT('',(3.,4.,0.));\n#41=CIRCLE('',#33,0.);\n#42=PLANE('',#33);\n"
    "#43=CYLINDRICAL_SURFACE('',#33,2.);\n#44=CONICAL_SURFACE('',#33,2.,45.);\n#45=CARTESIAN_POINT('',(0.,4.,0.));\n"
    "#46=CARTESIAN_POINT('',(3.,0.,0.));\n#47=CARTESIAN_POINT('',(3.,4.,0.));\n#60=VECTOR('',#31,2.);\n"
    "#61=CARTESIAN_POINT('',(5.,0.,0.));\n#62=SURFACE_OF_LINEAR_EXTRUSION('',#34,#60);\n#63=LINE('',#61,#60);\n"
    "#64=SURFACE_OF_REVOLUTION('',#63,#65);\n#65=AXIS1_PLACEMENT('',#30,#31);\n#66=SPHERICAL_SURFACE('',#33,3.);\n"
    "#48=CARTESIAN_POINT('',(0.,5.,0.));\n#49=CARTESIAN_POINT('',(15.,0.,0.));\n#67=ELLIPSE('',#33,6.,3.);\n"
    "#68=CARTESIAN_POINT('',(6.,0.,0.));\n#69=CARTESIAN_POINT('',(0.,3.,0.));\n";

// A file in millimetres and degrees whose GEOMETRIC_SET holds the items, in
// their order, labelled from #100.
std::string LooseFile(const std::vector<std::string>& items) {
  std::string text = kLooseBases, set;
  for (size_t i = 0; i < items.size(); ++i) {
    text += "#" + std::to_string(100 + i) + "=" + items[i] + ";\n";
    set += (i ? ",#" : "#") + std::to_string(100 + i);
  }
  return DegreesFile(".MILLI.", text + "#50=GEOMETRIC_SET('',(" + set + "));\n");
}

TEST(StepImportLoose, LooseItemsComeInAsWiresSkinsAndVertices) {
  kro_test_support::KROTestTempDir dir{"step-import-loose"};
  const std::string base = dir.File("loose");
  std::vector<std::string> items;
  for (const Loose& l : kLoose) items.push_back(l.item);
  const size_t n = items.size();
  std::ofstream(base + ".stp") << LooseFile(items);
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
  // Built alone, each item that fails leaves its factory as it was.
  KROSTEPInterface* step = new KROSTEPInterface;
  ASSERT_EQ(step->InitializeAsInput(KROUnicodeString(base.c_str())), S_OK);
  std::unique_ptr<KROListValKROBaseUnknown_var> list(step->GetListOfElements());
  ASSERT_TRUE(list && list->Size() == static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    if (kLoose[i].measure != Measure::None) continue;
    kro_fixtures::FactoryScope factory;
    const int before = factory.Get()->GetNbObjects();
    KROBody* made = nullptr;
    KRO_TRY {
      const KROBaseUnknown_var& element = (*list)[static_cast<int>(i) + 1];
      if (KROIExchangeCurve_var curve(element.get()); !curve.IsNull())
        made = KROExchangeBuildCurve(factory, curve.get());
      else if (KROIExchangeSurface_var surface(element.get()); !surface.IsNull())
        made = KROExchangeBuildSurface(factory, surface.get());
      else
        ADD_FAILURE() << kLoose[i].item << ": neither a curve nor a surface";
    }
    KRO_CATCH(KROError, e) { made = nullptr; }
    KRO_ENDTRY
    EXPECT_EQ(made, nullptr) << kLoose[i].item;
    EXPECT_EQ(factory.Get()->GetNbObjects(), before) << kLoose[i].item;
  }
  list.reset();
  step->Release();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// A trimmed curve's wire runs from its first trim to its second, the
// curve's way with SENSE_AGREEMENT .T. and against it with .F., across a
// circle's seam too: its length, its start and its direction there.
TEST(StepImportLoose, ATrimmedCurveWireRunsItsSenseFromItsFirstTrim) {
  const struct {
    const char* item;
    double length;
    KROMathPoint start;
    KROMathVector tangent;
  } rows[] = {
      {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.)", 2.5 * KROPI,
       KROMathPoint(5, 0, 0), KROMathVector(0, 1, 0)},
      {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.F.,.PARAMETER.)", 7.5 * KROPI,
       KROMathPoint(5, 0, 0), KROMathVector(0, -1, 0)},
      {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(270.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.)", 5 * KROPI,
       KROMathPoint(0, -5, 0), KROMathVector(1, 0, 0)},
      {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(270.)),(PARAMETER_VALUE(90.)),.F.,.PARAMETER.)", 5 * KROPI,
       KROMathPoint(0, -5, 0), KROMathVector(-1, 0, 0)},
      {"TRIMMED_CURVE('',#34,(PARAMETER_VALUE(90.)),(PARAMETER_VALUE(270.)),.F.,.PARAMETER.)", 5 * KROPI,
       KROMathPoint(0, 5, 0), KROMathVector(1, 0, 0)},
      // Trimmed by points against the sense; the line's parameter runs two
      // units a vector.
      {"TRIMMED_CURVE('',#34,(#48),(#61),.F.,.CARTESIAN.)", 0.5 * KROPI * 5, KROMathPoint(0, 5, 0),
       KROMathVector(1, 0, 0)},
      {"TRIMMED_CURVE('',#38,(PARAMETER_VALUE(6.)),(PARAMETER_VALUE(1.)),.F.,.PARAMETER.)", 10,
       KROMathPoint(12, 0, 0), KROMathVector(-1, 0, 0)},
  };
  kro_test_support::KROTestTempDir dir{"step-import-sense"};
  const std::string base = dir.File("sense");
  std::vector<std::string> items;
  for (const auto& r : rows) items.push_back(r.item);
  std::ofstream(base + ".stp") << LooseFile(items);
  step_env_test::Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    auto* b = static_cast<KROBody*>(part->GetBody(static_cast<int>(i)));
    kro_fixtures::ExpectValid(b);
    EXPECT_NEAR(WireLength(b), rows[i].length, rows[i].length * 1e-12) << rows[i].item;
    ASSERT_EQ(b->GetNbDomains(), 1) << rows[i].item;
    int16_t use = 0, onCurve = 0;
    auto* edge = static_cast<KROEdge*>(b->GetDomain(1)->GetCell(1, &use));
    ASSERT_NE(edge, nullptr);
    KROCrvParam a, z;
    edge->GetVerticesParamsOnEdgeCurve(&a, &z);
    KROCurve* curve = edge->GetCurve(&onCurve);
    KROMathPoint p;
    KROMathVector d;
    curve->Evaluate((use > 0 ? a : z).GetParam(), &p, &d);
    d = d * static_cast<double>(use * onCurve);
    EXPECT_NEAR(p.DistanceTo(rows[i].start), 0, 1e-12) << rows[i].item;
    EXPECT_NEAR((d.Normalized() - rows[i].tangent).Norm(), 0, 1e-12) << rows[i].item;
  }
  ClearResults();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace

namespace {

// The placement on z with the reference y (#202), and the one turned to the
// axis y with the reference z (#201).
const char kTurnedPlacement[] =
    "#200=DIRECTION('',(0.,1.,0.));\n#201=AXIS2_PLACEMENT_3D('',#30,#200,#31);\n"
    "#202=AXIS2_PLACEMENT_3D('',#30,#31,#200);\n";

// A cylinder of radius 2 about z trimmed to a quarter turn from its
// reference direction: its corners lie at that direction and a quarter turn
// on, (2,0,.) and (0,2,.), or (0,2,.) and (-2,0,.) with the reference y.
TEST(StepImportLoose, ATrimmedCylinderKeepsItsReferenceDirection) {
  kro_test_support::KROTestTempDir dir{"step-import-trimmed-cylinder"};
  const std::string base = dir.File("quarter");
  std::ofstream(base + ".stp") << DegreesFile(
      ".MILLI.", std::string(kLooseBases) + kTurnedPlacement +
                     "#203=CYLINDRICAL_SURFACE('',#202,2.);\n"
                     "#100=RECTANGULAR_TRIMMED_SURFACE('',#43,0.,90.,0.,3.,.T.,.T.);\n"
                     "#101=RECTANGULAR_TRIMMED_SURFACE('',#203,0.,90.,0.,3.,.T.,.T.);\n"
                     "#50=GEOMETRIC_SET('',(#100,#101));\n");
  step_env_test::Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), 2);
  const std::vector<std::vector<KROMathPoint>> corners{
      {KROMathPoint(2, 0, 0), KROMathPoint(2, 0, 3), KROMathPoint(0, 2, 0), KROMathPoint(0, 2, 3)},
      {KROMathPoint(0, 2, 0), KROMathPoint(0, 2, 3), KROMathPoint(-2, 0, 0), KROMathPoint(-2, 0, 3)}};
  for (int b = 0; b < 2; ++b) {
    auto* skin = static_cast<KROBody*>(part->GetBody(b));
    kro_fixtures::ExpectValid(skin);
    const std::vector<KROCell*> vertices = kro_fixtures::CellsOf(skin, 0);
    ASSERT_EQ(vertices.size(), 4u) << b;
    for (const KROMathPoint& want : corners[static_cast<size_t>(b)]) {
      double nearest = 1e300;
      for (KROCell* v : vertices)
        nearest = std::min(nearest, static_cast<KROVertex*>(v)->GetPoint()->GetMathPoint().DistanceTo(want));
      EXPECT_NEAR(nearest, 0, 1e-12) << b;
    }
    EXPECT_NEAR(KRODynMassProperties3DPLX(skin, 1e-9).GetWetArea(), 3 * KROPI, 3 * KROPI * 1e-9) << b;
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// The normals and tangent directions of the elementary surfaces' readers at
// parameters (u, v) in radians and millimetres, on the placement z, x and on
// one turned to axis y, reference z (where each vector (a, b, c) of the
// first becomes (b, c, a)).
struct Evaluation {
  const char* surface;  // on placement #P
  double u, v;
  KROMathVector normal, du, dv;
};

TEST(StepImportLoose, ElementarySurfacesAnswerTheirNormalsAndTangents) {
  const double h = std::sqrt(0.5);
  const Evaluation cases[] = {
      {"PLANE('',#P)", 1.5, -2.0, KROMathVector(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)},
      {"CYLINDRICAL_SURFACE('',#P,5.)", KROPI / 2, 3, KROMathVector(0, 1, 0), KROMathVector(-1, 0, 0),
       KROMathVector(0, 0, 1)},
      {"CONICAL_SURFACE('',#P,10.,45.)", 0, 2, KROMathVector(h, 0, -h), KROMathVector(0, 1, 0), KROMathVector(h, 0, h)},
      {"SPHERICAL_SURFACE('',#P,2.)", 0, KROPI / 2, KROMathVector(0, 0, 1), KROMathVector(0, 1, 0),
       KROMathVector(-1, 0, 0)},
      {"TOROIDAL_SURFACE('',#P,10.,2.)", 0, 0, KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)},
      {"TOROIDAL_SURFACE('',#P,10.,2.)", KROPI, KROPI / 2, KROMathVector(0, 0, 1), KROMathVector(0, -1, 0),
       KROMathVector(1, 0, 0)},
  };
  kro_test_support::KROTestTempDir dir{"step-import-normals"};
  for (int turned = 0; turned < 2; ++turned) {
    const std::string placement = turned ? "#201" : "#33";
    std::string text = std::string(kLooseBases) + kTurnedPlacement, set;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string label = "#" + std::to_string(100 + i);
      text += label + "=" + std::regex_replace(cases[i].surface, std::regex("#P"), placement) + ";\n";
      set += (i ? "," : "") + label;
    }
    const std::string base = dir.File(turned ? "turned" : "straight");
    std::ofstream(base + ".stp") << DegreesFile(".MILLI.", text + "#50=GEOMETRIC_SET('',(" + set + "));\n");
    step_env_test::Switches s("5");
    KROSTEPInterface* step = new KROSTEPInterface;
    ASSERT_EQ(step->InitializeAsInput(KROUnicodeString(base.c_str())), S_OK);
    std::unique_ptr<KROListValKROBaseUnknown_var> list(step->GetListOfElements());
    ASSERT_TRUE(list && list->Size() == static_cast<int>(std::size(cases)));
    auto turn = [&](const KROMathVector& v) {
      return turned ? KROMathVector(v.GetY(), v.GetZ(), v.GetX()) : v;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Evaluation& c = cases[i];
      KROIExchangeSurface_var surface((*list)[static_cast<int>(i) + 1].get());
      ASSERT_FALSE(surface.IsNull()) << c.surface;
      const double uv[4] = {c.u, c.v, c.u, c.v};
      double n[6], du[6], dv[6];
      surface->GetNormal(2, uv, n);
      surface->GetTangeants(2, uv, du, dv);
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR((KROMathVector(n[3 * k], n[3 * k + 1], n[3 * k + 2]) - turn(c.normal)).Norm(), 0, 1e-15)
            << c.surface << " turned " << turned;
        EXPECT_NEAR((KROMathVector(du[3 * k], du[3 * k + 1], du[3 * k + 2]) - turn(c.du)).Norm(), 0, 1e-15)
            << c.surface << " turned " << turned;
        EXPECT_NEAR((KROMathVector(dv[3 * k], dv[3 * k + 1], dv[3 * k + 2]) - turn(c.dv)).Norm(), 0, 1e-15)
            << c.surface << " turned " << turned;
      }
    }
    list.reset();
    step->Release();
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace
