// Files read back through the read map: the exchange's elements are readers
// of solids or of their faces by the platform level, and the readers give
// what was written in our units, trims and placements completed.
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "KROExchangeGeometry.h"
#include "KROLine.h"
#include "KROPrimitiveFixtures.h"
#include "KRORevolutionSurface.h"
#include "KROSTEPInterface.h"
#include "KROStepReaders.h"
#include "KROTopologicalOperator.h"
#include "StepExchangeTestSupport.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;
using step_env_test::ReadText;
using step_env_test::Switches;

namespace {

// The elements an exchange reads from a file.
struct Elements {
  explicit Elements(const std::string& base) : step(new KROSTEPInterface) {
    rc = step->InitializeAsInput(KROUnicodeString(base.c_str()));
    if (rc == S_OK) list.reset(step->GetListOfElements());
  }
  ~Elements() {
    list.reset();
    step->Release();
    SdaiErrorEvent::SetErrorHandler(nullptr);
  }
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;
  int Count() const { return list ? list->Size() : -1; }
  template <class H>
  int CountOf() const {
    int n = 0;
    for (int i = 1; list && i <= list->Size(); ++i) n += H((*list)[i].get()).IsNull() ? 0 : 1;
    return n;
  }
  KROSTEPInterface* step;
  HRESULT rc = E_FAIL;
  std::unique_ptr<KROListValKROBaseUnknown_var> list;
};

class StepRead : public ::testing::Test {
 protected:
  std::string Exported(KROBody* body, const char* name) {
    const std::string base = dir.File(name);
    EXPECT_EQ(ExportBodies({body}, base), S_OK);
    return base;
  }
  kro_test_support::KROTestTempDir dir{"step-read"};
  FactoryScope factory;
};

TEST_F(StepRead, ASolidIsOneReaderAtLevelFourAndItsFacesBelow) {
  const std::string box = Exported(kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), "box");
  {
    Switches s("4");
    Elements e(box);
    ASSERT_EQ(e.rc, S_OK);
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.CountOf<KROIExchangeVolume_var>(), 1);
  }
  for (bool facesOnly : {false, true}) {
    Switches s(facesOnly ? "5" : "3", facesOnly);
    Elements e(box);
    EXPECT_EQ(e.Count(), 6);
    EXPECT_EQ(e.CountOf<KROIExchangeFace_var>(), 6);
  }
  KROBody* cube = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* cavity = kro_fixtures::MakeBox(factory, KROMathPoint(4, 4, 4), KROMathPoint(6, 6, 6));
  const std::string voided = Exported(KROTopologicalOperator(factory).Diff(cube, cavity), "void");
  Switches s("3");
  Elements e(voided);
  EXPECT_EQ(e.CountOf<KROIExchangeFace_var>(), 12);
}

// The volume a solid's readers bound when its faces are planar, walked down
// to its vertices (each face's loops checked to turn about its normal), and
// the number of faces met.
double PlanarVolume(KROIExchangeVolume_var volume, int& faces, int& shellCount) {
  std::unique_ptr<KROListValKROIExchangeShell_var> shells(volume->EnumShells());
  shellCount = shells->Size();
  double v = 0;
  faces = 0;
  for (int i = 1; i <= shells->Size(); ++i) {
    std::unique_ptr<KROListValKROIExchangeFace_var> fs((*shells)[i]->EnumFaces());
    for (int f = 1; f <= fs->Size(); ++f, ++faces) {
      KROIExchangePlane_var plane((*fs)[f]->GetSurface().get());
      EXPECT_FALSE(plane.IsNull());
      if (plane.IsNull()) return 0;
      double o[3], n[3];
      KROBaseUnknown_var none;
      plane->GetPlaneData(o, n, none);
      KROMathVector normal(n);
      if ((*fs)[f]->IsParamReversed()) normal = -normal;
      std::unique_ptr<KROListValKROIExchangeLoop_var> loops((*fs)[f]->EnumLoops());
      KROMathVector area;
      for (int l = 1; l <= loops->Size(); ++l) {
        std::unique_ptr<KROListValKROIExchangeEdgeUse_var> uses((*loops)[l]->EnumEdgeUses());
        for (int u = 1; u <= uses->Size(); ++u) {
          KROIExchangeEdge_var edge = (*uses)[u]->GetEdge();
          double a[3], b[3];
          const bool reversed = (*uses)[u]->IsReversed() != 0;
          (reversed ? edge->GetEndVertex() : edge->GetStartVertex())->GetPoint(a);
          (reversed ? edge->GetStartVertex() : edge->GetEndVertex())->GetPoint(b);
          const KROMathVector pa(a), pb(b), po(o);
          area += ((pa - po) ^ (pb - po)) * 0.5;
        }
      }
      EXPECT_GT(area * normal, 0) << "shell " << i << " face " << f;
      v += KROMathVector(o) * area / 3;
    }
  }
  return v;
}

TEST_F(StepRead, TheSolidsReadersGiveBackItsTopology) {
  KROBody* cube = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* cavity = kro_fixtures::MakeBox(factory, KROMathPoint(4, 4, 4), KROMathPoint(6, 6, 6));
  const std::string base = Exported(KROTopologicalOperator(factory).Diff(cube, cavity), "walk");
  Switches s("5");
  Elements e(base);
  ASSERT_EQ(e.Count(), 1);
  int faces = 0, shells = 0;
  EXPECT_NEAR(PlanarVolume(KROIExchangeVolume_var((*e.list)[1].get()), faces, shells), 992.0, 992.0 * 1e-12);
  EXPECT_EQ(faces, 12);
  EXPECT_EQ(shells, 2);
}

// Each element read tells its name and label, its entity, and that it has
// no colour and is shown; the solid's shell and faces as well.
TEST_F(StepRead, TheReadersTellTheirInstancesNameEntityAndLabel) {
  const std::string box = Exported(kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), "names");
  ReadBack file(box + ".stp");
  ASSERT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 1);
  SdaiAppInstance* brep = file.All("MANIFOLD_SOLID_BREP")[0];
  const std::string label = "#" + std::to_string(brep->GetLabel());
  Switches s("5");
  Elements e(box);
  ASSERT_EQ(e.Count(), 1);
  KROIExchangeProperty_var property((*e.list)[1].get());
  ASSERT_FALSE(property.IsNull());
  std::unique_ptr<char[]> name(property->GetName()), info(property->GetInfo());
  EXPECT_EQ(std::string(name.get()), brep->GetAttr("NAME").AsString().str() + " " + label);
  EXPECT_EQ(std::string(info.get()), label);
  EXPECT_EQ(property->GetId(), brep->GetLabel());
  KROUnicodeString type("kind ");
  property->GetType(type);
  EXPECT_EQ(type.ConvertToUTF8(), "kind MANIFOLD_SOLID_BREP");
  int r = -1, g = -1, b = -1;
  EXPECT_EQ(property->GetColor(r, g, b), 0);
  EXPECT_EQ(property->IsShow(), 1);
  // The property answers the element it tells of.
  EXPECT_FALSE(KROIExchangeVolume_var(property.get()).IsNull());
  std::unique_ptr<KROListValKROIExchangeShell_var> shells(KROIExchangeVolume_var((*e.list)[1].get())->EnumShells());
  ASSERT_EQ(shells->Size(), 1);
  std::unique_ptr<KROListValKROIExchangeFace_var> faces((*shells)[1]->EnumFaces());
  ASSERT_EQ(faces->Size(), 6);
  for (int i = 1; i <= 6; ++i) {
    KROUnicodeString kind;
    KROIExchangeProperty_var((*faces)[i].get())->GetType(kind);
    EXPECT_EQ(kind.ConvertToUTF8(), "ADVANCED_FACE");
  }
}

// The exported box with its length unit changed in the file: its readers
// give the box in millimetres.
TEST_F(StepRead, LengthsAreReadInMillimetresWhateverTheFilesUnit) {
  const std::string box = Exported(kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), "units");
  const std::string text = ReadText(box + ".stp");
  const std::string mm = kMillimetreUnit;
  ASSERT_NE(text.find(mm), std::string::npos);
  for (const OtherUnit& u : kOtherUnits) {
    std::string changed = text;
    changed.replace(changed.find(mm), mm.size(), u.unit);
    const std::string base = dir.File(u.name);
    std::ofstream(base + ".stp") << changed;
    Switches s("5");
    Elements e(base);
    ASSERT_EQ(e.Count(), 1) << u.name;
    int faces = 0, shells = 0;
    const double expected = 6000 * u.factor * u.factor * u.factor;
    EXPECT_NEAR(PlanarVolume(KROIExchangeVolume_var((*e.list)[1].get()), faces, shells), expected, expected * 1e-12)
        << u.name;
  }
}

// A hand-written file in degrees: trims across a circle's seam and against
// its sense (limits from the start to the end, decreasing against the
// sense), a cone's half angle, and a placement without reference
// direction; a line trimmed at equal parameters keeps its place in the list
// and refuses its read, the other items read.
TEST_F(StepRead, AnglesInDegreesTrimsAndIncompletePlacementsAreReadInOurTerms) {
  const std::string base = dir.File("degrees");
  std::ofstream(base + ".stp") << DegreesFile(".MILLI.",
         "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=DIRECTION('',(0.,0.,1.));\n#32=DIRECTION('',(1.,0.,0.));\n"
         "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n#34=CIRCLE('',#33,5.);\n"
         "#35=TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.);\n"
         "#36=TRIMMED_CURVE('',#34,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(90.)),.F.,.PARAMETER.);\n"
         "#37=TRIMMED_CURVE('',#34,(PARAMETER_VALUE(270.)),(PARAMETER_VALUE(90.)),.T.,.PARAMETER.);\n"
         "#38=LINE('',#30,#39);\n#39=VECTOR('',#31,1.);\n"
         "#60=TRIMMED_CURVE('',#38,(PARAMETER_VALUE(2.)),(PARAMETER_VALUE(2.)),.T.,.PARAMETER.);\n"
         "#40=DIRECTION('',(1.,2.,3.));\n#41=AXIS2_PLACEMENT_3D('',#30,#40,$);\n"
         "#42=CONICAL_SURFACE('',#41,2.,45.);\n"
         "#50=GEOMETRIC_SET('',(#35,#36,#60,#37,#42));\n");
  Elements e(base);
  ASSERT_EQ(e.rc, S_OK);
  ASSERT_EQ(e.Count(), 5);
  const struct {
    int index;
    double start, end;
  } circles[3] = {{1, 0, KROPI / 2}, {2, 2 * KROPI, KROPI / 2}, {4, 1.5 * KROPI, 2.5 * KROPI}};
  for (const auto& c : circles) {
    KROIExchangeCircle_var circle((*e.list)[c.index].get());
    ASSERT_FALSE(circle.IsNull());
    double t1 = 0, t2 = 0;
    circle->GetParamExtents(t1, t2);
    EXPECT_NEAR(t1, c.start, 1e-15) << "curve " << c.index;
    EXPECT_NEAR(t2, c.end, 1e-15) << "curve " << c.index;
  }
  KROIExchangeCurve_var refused((*e.list)[3].get());
  ASSERT_FALSE(refused.IsNull());
  EXPECT_TRUE(KROIExchangeLine_var(refused).IsNull());
  bool raised = false;
  KRO_TRY {
    double t1 = 0, t2 = 0;
    refused->GetParamExtents(t1, t2);
  }
  KRO_CATCH(KROStepError, err) { raised = true; }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
  KROIExchangeCone_var cone((*e.list)[5].get());
  ASSERT_FALSE(cone.IsNull());
  double o[3], axis[3], ref[3], radius = 0, angle = 0, r1, r2;
  int expanding = 0;
  KROBaseUnknown_var none;
  cone->GetConeData(o, axis, radius, angle, expanding, r1, r2, none, ref);
  EXPECT_NEAR(angle, KROPI / 4, 1e-15);
  const double s = std::sqrt(182.0);
  EXPECT_NEAR(ref[0], 13 / s, 1e-15);
  EXPECT_NEAR(ref[1], -2 / s, 1e-15);
  EXPECT_NEAR(ref[2], -3 / s, 1e-15);
  EXPECT_NEAR(KROMathVector(axis).Norm(), 1.0, 1e-15);
}

// Reads every datum an element answers through its exchange interface;
// true when a STEP error was raised.
bool ReadRaises(KROBaseUnknown* element) {
  double a[3], b[3], c[3], r1 = 0, r2 = 0, x1 = 0, x2 = 0;
  int i1 = 0, i2 = 0, i3 = 0;
  short s1 = 0, s2 = 0, s3 = 0;
  KROBaseUnknown_var none;
  bool raised = false;
  KRO_TRY {
    if (KROIExchangePoint_var p(element); !p.IsNull()) p->GetPointData(a);
    if (KROIExchangeLine_var l(element); !l.IsNull()) l->GetLineData(a, b);
    if (KROIExchangeCircle_var ci(element); !ci.IsNull()) ci->GetCircleData(a, b, r1), ci->GetCircleInfo(c);
    if (KROIExchangeEllipse_var e(element); !e.IsNull()) e->GetEllipseData(a, b, c, r1, r2);
    if (KROIExchangeBSplineCurve_var bs(element); !bs.IsNull()) bs->GetBSplineInfo(i1, i2, i3, s1, s2, s3, s1, i1);
    if (KROIExchangePlane_var pl(element); !pl.IsNull()) pl->GetPlaneData(a, b, none);
    if (KROIExchangeCylinder_var cy(element); !cy.IsNull()) cy->GetCylinderData(a, b, r1, none);
    if (KROIExchangeCone_var co(element); !co.IsNull()) co->GetConeData(a, b, r1, r2, i1, x1, x2, none, c);
    if (KROIExchangeSphere_var sp(element); !sp.IsNull()) sp->GetSphereData(a, r1, b, none), sp->GetSphereInfo(c);
    if (KROIExchangeTorus_var to(element); !to.IsNull()) to->GetTorusData(a, b, r1, r2, none), to->GetTorusInfo(c);
    if (KROIExchangeSurfaceOfRevolution_var rv(element); !rv.IsNull()) rv->GetSurfaceOfRevolutionData(a, b, x1, x2, none);
    if (KROIExchangeTabulatedCylinder_var tc(element); !tc.IsNull()) tc->GetTabulatedCylinderData(a, x1, x2, none);
  }
  KRO_CATCH(KROStepError, e) { raised = true; }
  KRO_ENDTRY
  return raised;
}

// Loose items whose attributes cannot all be evaluated: each refuses its
// read with a STEP error (nothing is computed from an unset or out-of-range
// value) while the well-formed ones beside them read; a cone may have a
// radius of 0, and its half angle lies strictly between 0 and 90 degrees.
TEST_F(StepRead, AttributesThatCannotBeEvaluatedRefuseTheirRead) {
  const struct {
    const char* item;
    bool raises;
  } rows[] = {
      {"CIRCLE('',#33,5.)", false},
      {"CIRCLE('',#33,0.)", true},
      {"CIRCLE('',#33,$)", true},
      {"CIRCLE('',#36,5.)", true},  // axis of no length
      {"CIRCLE('',#37,5.)", true},  // reference direction along the axis
      {"CIRCLE('',#31,5.)", true},  // position not a placement
      {"ELLIPSE('',#33,4.,-1.)", true},
      {"CARTESIAN_POINT('',(1.,2.))", true},
      {"CARTESIAN_POINT('',(1.,2.,3.,4.))", true},
      {"CYLINDRICAL_SURFACE('',#33,-2.)", true},
      {"CONICAL_SURFACE('',#33,0.,30.)", false},
      {"CONICAL_SURFACE('',#33,2.,90.)", true},
      {"CONICAL_SURFACE('',#33,2.,0.)", true},
      {"CONICAL_SURFACE('',#33,-2.,30.)", true},
      {"SPHERICAL_SURFACE('',#33,0.)", true},
      {"TOROIDAL_SURFACE('',#33,10.,0.)", true},
      {"SURFACE_OF_LINEAR_EXTRUSION('',#34,#38)", false},
      {"SURFACE_OF_LINEAR_EXTRUSION('',#34,#39)", true},  // vector of magnitude 0
      {"SURFACE_OF_REVOLUTION('',$,#40)", true},
      {"B_SPLINE_CURVE_WITH_KNOTS('',1,(#30,#35),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.UNSPECIFIED.)", false},
      {"B_SPLINE_CURVE_WITH_KNOTS('',1,(#30,#35),.UNSPECIFIED.,.F.,.F.,(2,2,1),(0.,1.),.UNSPECIFIED.)", true},
      {"B_SPLINE_CURVE_WITH_KNOTS('',1,(#30,#35),.UNSPECIFIED.,.F.,.F.,(2,0),(0.,1.),.UNSPECIFIED.)", true},
      {"B_SPLINE_CURVE_WITH_KNOTS('',$,(#30,#35),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.UNSPECIFIED.)", true},
  };
  std::string items =
      "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=DIRECTION('',(0.,0.,1.));\n#32=DIRECTION('',(1.,0.,0.));\n"
      "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n#34=CIRCLE('',#33,5.);\n#35=CARTESIAN_POINT('',(1.,0.,0.));\n"
      "#41=DIRECTION('',(0.,0.,0.));\n#36=AXIS2_PLACEMENT_3D('',#30,#41,#32);\n"
      "#37=AXIS2_PLACEMENT_3D('',#30,#31,#31);\n#38=VECTOR('',#31,2.);\n#39=VECTOR('',#31,0.);\n"
      "#42=CARTESIAN_POINT('',(5.,0.,0.));\n#43=LINE('',#42,#38);\n"
      "#40=TRIMMED_CURVE('',#43,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(5.)),.T.,.PARAMETER.);\n";
  std::string set;
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    const std::string label = "#" + std::to_string(100 + i);
    items += label + "=" + rows[i].item + ";\n";
    set += (i ? "," : "") + label;
  }
  const std::string base = dir.File("refused");
  std::ofstream(base + ".stp") << DegreesFile(".MILLI.", items + "#50=GEOMETRIC_SET('',(" + set + "));\n");
  Elements e(base);
  ASSERT_EQ(e.rc, S_OK);
  ASSERT_EQ(e.Count(), static_cast<int>(sizeof(rows) / sizeof(rows[0])));
  for (int i = 1; i <= e.Count(); ++i)
    EXPECT_EQ(ReadRaises((*e.list)[i].get()), rows[i - 1].raises) << rows[i - 1].item;
}

// A B-spline reader fills each array up to the count its caller gives and
// writes nothing beyond it: the poles, flat knots and weights (1 for a
// polynomial B-spline) of a cubic curve and of a bilinear surface, whose
// poles (i, j) come at i + j x (u count).
TEST_F(StepRead, BSplineArraysAreFilledWithinTheCountsAsked) {
  const std::string base = dir.File("arrays");
  std::ofstream(base + ".stp") << DegreesFile(".MILLI.",
         "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=CARTESIAN_POINT('',(1.,2.,0.));\n"
         "#32=CARTESIAN_POINT('',(3.,2.,0.));\n#33=CARTESIAN_POINT('',(4.,0.,0.));\n"
         "#34=B_SPLINE_CURVE_WITH_KNOTS('',3,(#30,#31,#32,#33),.UNSPECIFIED.,.F.,.F.,(4,4),(0.,1.),.UNSPECIFIED.);\n"
         "#35=B_SPLINE_SURFACE_WITH_KNOTS('',1,1,((#30,#31),(#32,#33)),.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),"
         "(0.,1.),.UNSPECIFIED.);\n"
         "#50=GEOMETRIC_SET('',(#34,#35));\n");
  Elements e(base);
  ASSERT_EQ(e.Count(), 2);
  KROIExchangeBSplineCurve_var curve((*e.list)[1].get());
  KROIExchangeBSplineSurface_var surface((*e.list)[2].get());
  ASSERT_FALSE(curve.IsNull());
  ASSERT_FALSE(surface.IsNull());
  const double points[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  const int curveOrder[4] = {0, 1, 2, 3}, surfaceOrder[4] = {0, 2, 1, 3};
  const double curveKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1}, surfaceKnots[4] = {0, 0, 1, 1};
  const double guard = -7;
  for (int n : {4, 2, 0}) {
    std::vector<double> p(3 * n + 1, guard), k(2 * n + 1, guard), w(n + 1, guard);
    curve->GetBSplineData(n, 2 * n, n, p.data(), k.data(), w.data());
    std::vector<double> sp(3 * n + 1, guard), uk(n + 1, guard), vk(n + 1, guard), sw(n + 1, guard);
    surface->GetBSplineData(n, n, n, n, sp.data(), uk.data(), vk.data(), sw.data());
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p[static_cast<size_t>(3 * i + c)], points[curveOrder[i]][c]) << n << " " << i;
        EXPECT_EQ(sp[static_cast<size_t>(3 * i + c)], points[surfaceOrder[i]][c]) << n << " " << i;
      }
      EXPECT_EQ(w[static_cast<size_t>(i)], 1.0);
      EXPECT_EQ(sw[static_cast<size_t>(i)], 1.0);
      EXPECT_EQ(uk[static_cast<size_t>(i)], surfaceKnots[i]);
      EXPECT_EQ(vk[static_cast<size_t>(i)], surfaceKnots[i]);
    }
    for (int i = 0; i < 2 * n; ++i) EXPECT_EQ(k[static_cast<size_t>(i)], curveKnots[i]) << n << " " << i;
    for (const std::vector<double>* a : {&p, &k, &w, &sp, &uk, &vk, &sw}) EXPECT_EQ(a->back(), guard) << n;
  }
}

// Trimmed surfaces in a file in degrees and centimetres: a plane's pair read
// against its sense comes in increasing, a cylinder's angles decreasing
// across the seam wrap by a turn, a sphere's latitudes are angles that do
// not turn, an extrusion's profile parameter is its circle's angle and its
// other parameter the distance along its vector (v times the magnitude); a plane trimmed to
// nothing and a sphere trimmed beyond its pole keep their places in the
// list and refuse their reads while the others are read.
TEST_F(StepRead, TrimmedSurfacesGiveTheirRectanglesInOurTerms) {
  const std::string base = dir.File("trimmed");
  std::ofstream(base + ".stp") << DegreesFile(".CENTI.",
         "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=DIRECTION('',(0.,0.,1.));\n#32=DIRECTION('',(1.,0.,0.));\n"
         "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n#34=PLANE('',#33);\n#35=CYLINDRICAL_SURFACE('',#33,2.);\n"
         "#36=RECTANGULAR_TRIMMED_SURFACE('',#34,10.,0.,0.,5.,.F.,.T.);\n"
         "#37=RECTANGULAR_TRIMMED_SURFACE('',#35,270.,90.,0.,1.,.T.,.T.);\n"
         "#38=RECTANGULAR_TRIMMED_SURFACE('',#34,0.,1.,2.,2.,.T.,.T.);\n"
         "#39=SPHERICAL_SURFACE('',#33,3.);\n#40=RECTANGULAR_TRIMMED_SURFACE('',#39,0.,360.,-90.,90.,.T.,.T.);\n"
         "#41=RECTANGULAR_TRIMMED_SURFACE('',#39,0.,360.,0.,100.,.T.,.T.);\n#42=CIRCLE('',#33,2.);\n"
         "#43=VECTOR('',#31,2.);\n#44=SURFACE_OF_LINEAR_EXTRUSION('',#42,#43);\n"
         "#45=RECTANGULAR_TRIMMED_SURFACE('',#44,0.,90.,0.,1.,.T.,.T.);\n"
         "#50=GEOMETRIC_SET('',(#36,#38,#37,#40,#41,#45));\n");
  Elements e(base);
  ASSERT_EQ(e.rc, S_OK);
  ASSERT_EQ(e.Count(), 6);
  struct Expected {
    bool refused;
    double low[2], high[2];
  } const expected[6] = {{false, {0, 0}, {100, 50}},
                         {true, {0, 0}, {0, 0}},
                         {false, {1.5 * KROPI, 0}, {2.5 * KROPI, 10}},
                         {false, {0, -KROPI / 2}, {2 * KROPI, KROPI / 2}},
                         {true, {0, 0}, {0, 0}},
                         {false, {0, 0}, {KROPI / 2, 20}}};
  for (int i = 0; i < 6; ++i) {
    KROIExchangeSurface_var surface((*e.list)[i + 1].get());
    ASSERT_FALSE(surface.IsNull());
    double low[2] = {0, 0}, high[2] = {0, 0};
    KROBaseUnknown_var none;
    bool raised = false;
    KRO_TRY { surface->GetParamRangeRect(low, high, none); }
    KRO_CATCH(KROStepError, err) { raised = true; }
    KRO_ENDTRY
    EXPECT_EQ(raised, expected[i].refused) << i;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(low[k], expected[i].low[k], 1e-12) << i << " " << k;
      EXPECT_NEAR(high[k], expected[i].high[k], 1e-12) << i << " " << k;
    }
  }
  EXPECT_FALSE(KROIExchangePlane_var((*e.list)[1].get()).IsNull());
  EXPECT_FALSE(KROIExchangeCylinder_var((*e.list)[3].get()).IsNull());
}

}  // namespace

namespace {

// Each face of an exported solid comes back on a surface of its own kind with
// the kernel surface's placement and radii.
TEST_F(StepRead, SurfacesComeBackAsTheirOwnKinds) {
  struct Expected {
    const char* name;
    KROBody* body;
    int planes, cylinders, spheres, tori;
  };
  const Expected cases[] = {
      {"cylinder", kro_fixtures::MakeCylinder(factory, KROMathPoint(1, 2, 3), KROMathPoint(1, 2, 13), 5), 2, 2, 0, 0},
      {"sphere", kro_fixtures::MakeSphere(factory, KROMathPoint(1, 2, 3), 5), 0, 0, 4, 0},
      {"torus", kro_fixtures::MakeTorus(factory, KROMathPoint(1, 2, 3), 10, 3), 0, 0, 0, 4},
  };
  for (const Expected& c : cases) {
    const std::string base = Exported(c.body, c.name);
    Switches s("3");
    Elements e(base);
    int planes = 0, cylinders = 0, spheres = 0, tori = 0;
    for (int i = 1; e.list && i <= e.list->Size(); ++i) {
      KROIExchangeFace_var face((*e.list)[i].get());
      ASSERT_FALSE(face.IsNull()) << c.name;
      KROIExchangeSurface_var surface = face->GetSurface();
      double o[3], axis[3], radius = 0, minor = 0;
      KROBaseUnknown_var none;
      if (KROIExchangeCylinder_var cyl(surface.get()); !cyl.IsNull()) {
        cyl->GetCylinderData(o, axis, radius, none);
        EXPECT_NEAR(radius, 5, 1e-12);
        ++cylinders;
      } else if (KROIExchangeSphere_var sph(surface.get()); !sph.IsNull()) {
        sph->GetSphereData(o, radius, axis, none);
        EXPECT_NEAR(radius, 5, 1e-12);
        ++spheres;
      } else if (KROIExchangeTorus_var tor(surface.get()); !tor.IsNull()) {
        tor->GetTorusData(o, axis, radius, minor, none);
        EXPECT_NEAR(radius, 10, 1e-12);
        EXPECT_NEAR(minor, 3, 1e-12);
        ++tori;
      } else if (KROIExchangePlane_var pl(surface.get()); !pl.IsNull()) {
        ++planes;
        continue;
      } else {
        ADD_FAILURE() << c.name << ": a face on a surface of another kind";
        continue;
      }
      EXPECT_NEAR(KROMathPoint(o).DistanceTo(KROMathPoint(1, 2, 3)), 0, 1e-12) << c.name;
      EXPECT_NEAR(std::fabs(axis[2]), 1, 1e-12) << c.name;
    }
    EXPECT_EQ(planes, c.planes) << c.name;
    EXPECT_EQ(cylinders, c.cylinders) << c.name;
    EXPECT_EQ(spheres, c.spheres) << c.name;
    EXPECT_EQ(tori, c.tori) << c.name;
  }
}

// A face on a surface of revolution comes back with the sense the modeler
// gave it on its surface, though the file holds ISO's opposite normal.
TEST_F(StepRead, AFaceOnASurfaceOfRevolutionKeepsItsSense) {
  KROCurve* profile = factory.Get()->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
  KROSurface* surface =
      factory.Get()->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0, KRO2PI);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(factory, surface);
  KROListPtrKROCell faces;
  skin->GetAllCells(faces, 2);
  ASSERT_GT(faces.Size(), 0);
  int16_t sense = 1;
  static_cast<KROFace*>(faces[1])->GetSurface(&sense);
  const std::string base = Exported(skin, "revolution");
  Switches s("3");
  Elements e(base);
  ASSERT_EQ(e.Count(), faces.Size());
  for (int i = 1; i <= e.list->Size(); ++i) {
    KROIExchangeFace_var face((*e.list)[i].get());
    ASSERT_FALSE(face.IsNull());
    // Asked before and after the face's surface is read.
    const int before = face->IsParamReversed();
    EXPECT_FALSE(KROIExchangeSurfaceOfRevolution_var(face->GetSurface().get()).IsNull());
    EXPECT_EQ(before, sense < 0 ? 1 : 0);
    EXPECT_EQ(face->IsParamReversed(), before);
  }
}

}  // namespace
