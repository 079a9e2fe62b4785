// Bodies exported to STEP and built back from the file's readers: each keeps
// its volume and its faces, edges and vertices.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <functional>
#include <memory>

#include "KRODynMassProperties2D.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROExchangeBuilder.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROFace.h"
#include "KROSurface.h"
#include "KROLateTypes.h"
#include "KROExchangeGeometry.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSTEPInterface.h"
#include "KROSolidFixtures.h"
#include "KROPoint.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "StepExchangeTestSupport.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;
using step_env_test::ReadText;
using step_env_test::Switches;

namespace {

struct Case {
  const char* name;
  std::function<KROBody*(KROGeoFactory*)> make;
  double volume;
  int faces, edges, vertices, shells;
};

KROBody* BoxMinus(KROGeoFactory* f, KROBody* tool) {
  return KROTopologicalOperator(f).Diff(kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10)), tool);
}

const Case kCases[] = {
    {"cuboid", [](KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); },
     6000.0, 6, 12, 8, 1},
    {"cylinder",
     [](KROGeoFactory* f) { return kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5); },
     250.0 * KROPI, 4, 6, 4, 1},
    {"pyramid",
     [](KROGeoFactory* f) {
       return kro_fixtures::MakePyramid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                                        KROMathPoint(0, 0, 10));
     },
     500.0 / 3.0, 4, 6, 4, 1},
    {"sphere", [](KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(1, 2, 3), 5); },
     500.0 * KROPI / 3.0, 4, 6, 4, 1},
    {"torus", [](KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 3); },
     180.0 * KROPI * KROPI, 4, 8, 4, 1},
    {"through_hole",
     [](KROGeoFactory* f) {
       return BoxMinus(f, kro_fixtures::MakeCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2));
     },
     1000.0 - 40.0 * KROPI, -1, -1, -1, 1},
    {"cavity",
     [](KROGeoFactory* f) { return BoxMinus(f, kro_fixtures::MakeBox(f, KROMathPoint(4, 4, 4), KROMathPoint(6, 6, 6))); },
     992.0, 12, 24, 16, 2},
    // A void's faces keep their sense against the solid.
    {"spherical_void", [](KROGeoFactory* f) { return BoxMinus(f, kro_fixtures::MakeSphere(f, KROMathPoint(5, 5, 5), 3)); },
     1000.0 - 36.0 * KROPI, -1, -1, -1, 2},
    {"toric_void",
     [](KROGeoFactory* f) { return BoxMinus(f, kro_fixtures::MakeTorus(f, KROMathPoint(5, 5, 5), 3, 1)); },
     1000.0 - 6.0 * KROPI * KROPI, -1, -1, -1, 2},
    // Cones narrowing along their axes, on an oblique axis: the file's conical
    // surfaces open along theirs, with a positive half-angle.
    {"cone",
     [](KROGeoFactory* f) { return kro_test::BuildCone(f, KROMathPoint(1, -2, 0), KROMathPoint(4, 2, 12), 3).body; },
     KROPI * 9.0 * 13.0 / 3.0, -1, -1, -1, 1},
    {"frustum",
     [](KROGeoFactory* f) {
       return kro_test::BuildCylinder(f, KROMathPoint(1, -2, 0), KROMathPoint(4, 2, 12), 4, 1, 1.5).body;
     },
     KROPI * 13.0 * (16.0 + 6.0 + 2.25) / 3.0, -1, -1, -1, 1},
    // Cut solids (a volume below 0: the original's). A seamed cylinder less a
    // turned box: an ellipse of the cut ends on the cylinder's seam, and its
    // pcurve is the projection on that side of the seam alone.
    {"cylinder_less_turned_box",
     [](KROGeoFactory* f) {
       return KROTopologicalOperator(f).Diff(
           kro_test::BuildSeamedCylinder(
               f, KROMathPoint(-0.62532663534503463, 0.44977576298155919, 2.8970726721328366),
               KROMathPoint(0.62532663534503463, -0.44977576298155919, -2.8970726721328366), 2.6311047375286707)
               .body,
           kro_test::BuildCuboid(f, KROMathPoint(-4.5962195644348043, 4.2135542519698683, -2.5260152511361631),
                                 KROMathPoint(1.7966581870787275, 9.4957584351556257, 1.2192617331317157),
                                 KROMathPoint(-0.99778546103895582, -3.0243555091190171, 1.5398436857655526),
                                 KROMathPoint(-0.56102081581709307, 3.1740874938510264, -7.9477388593634704))
               .body);
     },
     -1.0, -1, -1, -1, 1},
    // A seamed cylinder less a box whose face lies nearly along the axis:
    // the cut edges are arcs of negative angles on a long ellipse (semi-axes
    // 18.5 and 1.7), each written with its sense on its ellipse.
    {"cylinder_less_box_along_it",
     [](KROGeoFactory* f) {
       return KROTopologicalOperator(f).Diff(
           kro_test::BuildSeamedCylinder(
               f, KROMathPoint(-0.35395136236357133, 2.8631822682605632, 2.436625307710234),
               KROMathPoint(0.35395136236357133, -2.8631822682605632, -2.436625307710234), 1.7304542939137018)
               .body,
           kro_test::BuildCuboid(f, KROMathPoint(-4.3362091609860292, -4.8005569538122339, -3.384759195453046),
                                 KROMathPoint(-1.2104268522082235, -4.8005569538122339, -3.384759195453046),
                                 KROMathPoint(-4.3362091609860292, 4.1518838311951027, -3.384759195453046),
                                 KROMathPoint(-4.3362091609860292, -4.8005569538122339, 3.9707549198337397))
               .body);
     },
     -1.0, -1, -1, -1, 1},
    // A box less a sphere centred beside one of its faces: the arcs of the
    // cut on the box's planes have their centres outside the faces.
    {"box_less_sphere",
     [](KROGeoFactory* f) {
       return KROTopologicalOperator(f).Diff(
           kro_test::BuildCuboid(f, KROMathPoint(-2.5008624943137425, -4.672763002878602, -4.7609836234635399),
                                 KROMathPoint(2.5008624943137425, -4.672763002878602, -4.7609836234635399),
                                 KROMathPoint(-2.5008624943137425, 4.672763002878602, -4.7609836234635399),
                                 KROMathPoint(-2.5008624943137425, -4.672763002878602, 4.7609836234635399))
               .body,
           kro_test::BuildSphere(
               f,
               KROMathAxis(KROMathPoint(-1.282923828500284, 4.6762021208465594, -0.89737826016399469),
                           KROMathDirection(-0.53336159061130672, 0.46409851482670456, 0.70720434260277554),
                           KROMathDirection(0.80498422067420161, 0.53531547513888433, 0.25580802673563424),
                           KROMathDirection(-0.25985730339192936, 0.70572651261836394, -0.6591086945727519)),
               4.7905916628651557)
               .body);
     },
     -1.0, -1, -1, -1, 1},
};

// The kinds of the surfaces of a body's faces, sorted.
std::vector<int32_t> SurfaceKinds(const KROBody* body) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  std::vector<int32_t> kinds;
  for (int i = 1; i <= faces.Size(); ++i) kinds.push_back(static_cast<KROFace*>(faces[i])->GetSurface()->GetTypeCode());
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

class StepImport : public ::testing::TestWithParam<Case> {
 protected:
  kro_test_support::KROTestTempDir dir{"step-import"};
  FactoryScope factory;
};

TEST_P(StepImport, ABodyComesBackWithItsVolumeAndCells) {
  const Case& c = GetParam();
  KROBody* original = c.make(factory);
  ASSERT_NE(original, nullptr);
  const std::string base = dir.File(c.name);
  ASSERT_EQ(ExportBodies({original}, base), S_OK);
  Switches s("5");
  KROSTEPInterface* step = new KROSTEPInterface;
  ASSERT_EQ(step->InitializeAsInput(KROUnicodeString(base.c_str())), S_OK);
  std::unique_ptr<KROListValKROBaseUnknown_var> list(step->GetListOfElements());
  ASSERT_TRUE(list && list->Size() == 1);
  KROIExchangeVolume_var volume((*list)[1].get());
  ASSERT_FALSE(volume.IsNull());
  KROBody* body = KROExchangeBuildSolid(factory, volume.get());
  list.reset();
  step->Release();
  ASSERT_NE(body, nullptr);
  kro_fixtures::ExpectValid(body);
  const auto got = kro_fixtures::CountTopology(body), want = kro_fixtures::CountTopology(original);
  EXPECT_EQ(got.faces, want.faces);
  EXPECT_EQ(got.edges, want.edges);
  EXPECT_EQ(got.vertices, want.vertices);
  EXPECT_EQ(got.shells, c.shells);
  // Planes, cylinders, spheres and tori come back as such.
  EXPECT_EQ(SurfaceKinds(body), SurfaceKinds(original));
  if (c.faces >= 0) {
    EXPECT_EQ(got.faces, c.faces);
    EXPECT_EQ(got.edges, c.edges);
    EXPECT_EQ(got.vertices, c.vertices);
  }
  const double expected = c.volume > 0 ? c.volume : KRODynMassProperties3DPLX(original, 1e-9).GetVolume();
  KRODynMassProperties3DPLX mass(body, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), expected, expected * 1e-9);
}

// The engine reads the file into a new part with a factory of its own, a
// solid of each volume in it.
TEST(StepImportEngine, AFileBecomesAPartWithItsSolids) {
  kro_test_support::KROTestTempDir dir{"step-import-engine"};
  std::string base;
  {
    FactoryScope factory;
    KROBody* cube = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* hole = kro_fixtures::MakeCylinder(factory, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2);
    base = dir.File("two");
    ASSERT_EQ(ExportBodies({KROTopologicalOperator(factory).Diff(cube, hole),
                            kro_fixtures::MakeSphere(factory, KROMathPoint(20, 0, 0), 5)},
                           base),
              S_OK);
  }
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->GetFactory(), nullptr);
  ASSERT_EQ(part->GetBodyCount(), 2);
  const double volumes[] = {1000.0 - 40.0 * KROPI, 500.0 * KROPI / 3.0};
  for (int i = 0; i < 2; ++i) {
    auto* body = static_cast<KROBody*>(part->GetBody(i));
    KRODynMassProperties3DPLX mass(body, 1e-9);
    EXPECT_NEAR(mass.GetVolume(), volumes[i], volumes[i] * 1e-9) << i;
  }
  ClearResults();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bodies, StepImport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A hole at a slant: its edges are neither iso-parameter lines nor circles
// on planes, and their pcurves are projections. The halves of the hole's
// ellipses run on limited parts of one ellipse each: each is written with
// its own sense on the whole ellipse, so the two halves stay apart.
TEST(StepImportProjected, ASlantHoleComesBackWithinTheResolution) {
  kro_test_support::KROTestTempDir dir{"step-import-slant"};
  FactoryScope factory;
  KROBody* hole = kro_fixtures::MakeCylinder(factory, KROMathPoint(2, 2, -1), KROMathPoint(8, 8, 11), 1.5);
  KROBody* original = BoxMinus(factory, hole);
  const std::string base = dir.File("slant");
  ASSERT_EQ(ExportBodies({original}, base), S_OK);
  // The hole's horizontal sections are ellipses of area pi r^2 / cos(tilt).
  const double tilt = 12.0 / std::sqrt(216.0), expected = 1000.0 - 10.0 * KROPI * 2.25 / tilt;
  ExpectImportedSolid(base, kro_fixtures::CountTopology(original), expected, 1e-6);
}

// A wedge of a seamed cylinder (radius R about z, from z = 0 up) under a
// plane rising at the slope k towards the direction at the angle m from the
// seam, crossing the bottom disc along the chord between the angles m - w
// and m + w; the chord ends d short of the seam, so that the lateral face is
// cut by the seam into a sliver (the angles -d..0) and the rest. The arc of
// the ellipse over the sliver bows from its chord in the cylinder's
// parameters by less than the resolution, yet it is no line: read as one,
// the sliver's area was off by 1e-4. Closed forms: with h(x) = k (x - R cos w)
// over the disc, V = integral of h over x > R cos w, the lateral area
// 2 R^2 k (sin w - w cos w), of which the sliver's R^2 k (sin(d + m) - sin m
// - d cos w).
TEST(StepImportProjected, ASliverUnderAnArcOfAnEllipseKeepsItsAreaAndVolume) {
  constexpr double R = 2.5, k = 0.47, d = 0.12, w = 1.37, m = w - d;
  kro_test_support::KROTestTempDir dir{"step-import-sliver"};
  FactoryScope factory;
  const kro_test::Solid cylinder =
      kro_test::BuildSeamedCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 6), R);
  // The seam's direction from the bottom vertex at angle 0.
  const KROMathVector e0 = (kro_fixtures::VertexPoint(cylinder.vertices[0]) - KROMathPoint(0, 0, 0)) * (1.0 / R);
  const KROMathVector e1 = KROMathVector(0, 0, 1) ^ e0;
  const KROMathVector toward = e0 * std::cos(m) + e1 * std::sin(m);
  // The plane z = k (P.toward - R cos w); a box above it takes the rest.
  const KROMathVector normal = (KROMathVector(0, 0, 1) - toward * k).Normalized();
  const KROMathVector a = (toward + KROMathVector(0, 0, k)).Normalized(), b = normal ^ a;
  const KROMathPoint onPlane = KROMathPoint(0, 0, 0) + toward * (R * std::cos(w));
  const KROMathPoint o = onPlane - a * 10.0 - b * 10.0;
  KROBody* box = kro_test::BuildCuboid(factory, o, o + a * 20.0, o + b * 20.0, o + normal * 20.0).body;
  KROBody* original = KROTopologicalOperator(factory).Diff(cylinder.body, box);
  ASSERT_NE(original, nullptr);
  const double x0 = R * std::cos(w), s0 = std::sqrt(R * R - x0 * x0);
  const double segment = KROPI / 2.0 * R * R - x0 * s0 - R * R * std::asin(x0 / R);  // the disc beyond the chord
  const double volume = k * (2.0 / 3.0 * s0 * s0 * s0 - x0 * segment);
  const double sliver = R * R * k * (std::sin(d + m) - std::sin(m) - d * std::cos(w));
  const double rest = 2.0 * R * R * k * (std::sin(w) - w * std::cos(w)) - sliver;
  // The faces on the cylinder, the smaller first.
  auto lateral = [](KROBody* body) {
    KROListPtrKROCell faces;
    body->GetAllCells(faces, 2);
    std::vector<double> areas;
    for (int i = 1; i <= faces.Size(); ++i) {
      auto* face = static_cast<KROFace*>(faces[i]);
      if (!face->GetSurface()->IsATypeOf(KROTypeCylinder)) continue;
      std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
      areas.push_back(mp->GetArea());
    }
    std::sort(areas.begin(), areas.end());
    return areas;
  };
  const std::vector<double> before = lateral(original);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_NEAR(before[0], sliver, sliver * 1e-8);
  ASSERT_NEAR(before[1], rest, rest * 1e-8);
  ASSERT_NEAR(KRODynMassProperties3DPLX(original, 1e-9).GetVolume(), volume, volume * 1e-9);
  const std::string base = dir.File("sliver");
  ASSERT_EQ(ExportBodies({original}, base), S_OK);
  ExpectImportedSolid(base, kro_fixtures::CountTopology(original), volume, 1e-9, [&](KROBody* body) {
    const std::vector<double> after = lateral(body);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0], sliver, sliver * 1e-8);
    EXPECT_NEAR(after[1], rest, rest * 1e-8);
  });
}

// Files in metres and in inches come in as solids in millimetres: the
// cuboid 10 x 20 x 30 and the cube less a through hole, their volumes by the
// cube of the unit's factor, the cuboid's corners spanning 10, 20 and 30
// times it (in inches 254 x 508 x 762 and 98,322,384).
TEST(StepImportUnits, SolidsAreBuiltInMillimetresWhateverTheFilesUnit) {
  kro_test_support::KROTestTempDir dir{"step-import-units"};
  const std::string base = dir.File("mm");
  {
    FactoryScope factory;
    KROBody* cube = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* hole = kro_fixtures::MakeCylinder(factory, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2);
    ASSERT_EQ(ExportBodies({kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)),
                            KROTopologicalOperator(factory).Diff(cube, hole)},
                           base),
              S_OK);
  }
  const std::string text = ReadText(base + ".stp");
  const std::string mm = kMillimetreUnit;
  ASSERT_NE(text.find(mm), std::string::npos);
  for (const OtherUnit& u : kOtherUnits) {
    std::string changed = text;
    changed.replace(changed.find(mm), mm.size(), u.unit);
    const std::string file = dir.File(u.name);
    std::ofstream(file + ".stp") << changed;
    Switches s("5");
    KROExchangeEngine engine(KROUnicodeString(file.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    ASSERT_EQ(engine.RunTranscription(), S_OK) << u.name;
    auto* part = static_cast<KROPart*>(engine.GetDoc());
    ASSERT_EQ(part->GetBodyCount(), 2) << u.name;
    const double cube = u.factor * u.factor * u.factor, volumes[2] = {6000.0 * cube, (1000.0 - 40.0 * KROPI) * cube};
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(KRODynMassProperties3DPLX(static_cast<KROBody*>(part->GetBody(i)), 1e-9).GetVolume(), volumes[i],
                  volumes[i] * 1e-9)
          << u.name << " " << i;
    KROMathPoint low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
    for (KROCell* v : kro_fixtures::CellsOf(static_cast<KROBody*>(part->GetBody(0)), 0)) {
      const KROMathPoint p = static_cast<KROVertex*>(v)->GetPoint()->GetMathPoint();
      low = KROMathPoint(std::min(low.GetX(), p.GetX()), std::min(low.GetY(), p.GetY()), std::min(low.GetZ(), p.GetZ()));
      high = KROMathPoint(std::max(high.GetX(), p.GetX()), std::max(high.GetY(), p.GetY()), std::max(high.GetZ(), p.GetZ()));
    }
    const KROMathVector span = high - low;
    EXPECT_NEAR(span.GetX(), 10 * u.factor, 10 * u.factor * 1e-12) << u.name;
    EXPECT_NEAR(span.GetY(), 20 * u.factor, 20 * u.factor * 1e-12) << u.name;
    EXPECT_NEAR(span.GetZ(), 30 * u.factor, 30 * u.factor * 1e-12) << u.name;
    ClearResults();
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// Faults written into the first solid of a file holding a box then a
// sphere: the box makes no solid, with nothing of it left in the factory,
// and the sphere comes in. A box whose shell lacks a face comes in as a
// skin of its other faces instead.
struct Fault {
  const char* name;
  std::function<std::string(const std::string&)> edit;
  int skinFaces = 0;  // the faces of the skin the box comes in as, if any
};

// The label of the first instance of an entity.
std::string LabelOf(const std::string& text, const std::string& entity) {
  std::smatch m;
  std::regex_search(text, m, std::regex("(#[0-9]+)=" + entity + "\\("));
  return m[1];
}

// The file's text edited through its instances (unchanged when the edit
// finds nothing to change).
std::string Edited(const std::string& text, const std::function<std::string(StepText&)>& edit) {
  StepText t(text);
  return edit(t).empty() ? t.Text() : text;
}

// The file's text with one instance given a new body: the label and the
// body `rewrite` answers.
std::string Rewritten(const std::string& text, const std::function<std::pair<long, std::string>(StepText&)>& rewrite) {
  StepText t(text);
  const std::pair<long, std::string> change = rewrite(t);
  t.Set(change.first, change.second);
  return t.Text();
}

// The placement of the file's first plane, then its location, axis and
// reference direction.
std::vector<long> FirstPlanePlacement(const StepText& s) {
  const long placement = s.Refs(s.Find("PLANE").at(0)).at(0);
  std::vector<long> out{placement};
  for (long r : s.Refs(placement)) out.push_back(r);
  return out;
}

const Fault kFaults[] = {
    {"face_on_a_point",
     [](const std::string& t) {
       return std::regex_replace(t, std::regex("(ADVANCED_FACE\\('[^']*',\\([^)]*\\),)#[0-9]+"),
                                 "$1" + LabelOf(t, "CARTESIAN_POINT"), std::regex_constants::format_first_only);
     }},
    {"edge_element_a_vertex",
     [](const std::string& t) {
       return std::regex_replace(t, std::regex("(ORIENTED_EDGE\\('[^']*',\\*,\\*,)#[0-9]+"),
                                 "$1" + LabelOf(t, "VERTEX_POINT"), std::regex_constants::format_first_only);
     }},
    // B-splines whose multiplicities do not add up to poles + degree + 1,
    // or whose knots decrease.
    {"spline_surface_multiplicities",
     [](const std::string& t) { return Edited(t, [](StepText& s) { return PlanarSpline(s, "(3,2)"); }); }},
    {"spline_surface_knots_decreasing",
     [](const std::string& t) { return Edited(t, [](StepText& s) { return PlanarSpline(s, "(3,3)", "(1.,0.)"); }); }},
    // A B-spline surface whose last row of poles is one short.
    {"spline_surface_rows_unequal",
     [](const std::string& t) {
       return Edited(t, [](StepText& s) {
         const std::string fault = PlanarSpline(s);
         if (!fault.empty()) return fault;
         const long spline = s.Find("B_SPLINE_SURFACE_WITH_KNOTS").at(0);
         s.Set(spline, std::regex_replace(s.Get(spline), std::regex(",#[0-9]+\\)\\),"), ")),",
                                          std::regex_constants::format_first_only));
         return std::string();
       });
     }},
    {"spline_curve_multiplicities",
     [](const std::string& t) { return Edited(t, [](StepText& s) { return SplineEdge(s, "(2,2)"); }); }},
    {"spline_curve_knots_decreasing",
     [](const std::string& t) { return Edited(t, [](StepText& s) { return SplineEdge(s, "(3,3)", "(1.,0.)"); }); }},
    {"face_on_an_undefined_label",
     [](const std::string& t) {
       return std::regex_replace(t, std::regex("(ADVANCED_FACE\\('[^']*',\\([^)]*\\),)#[0-9]+"), "$1#999999",
                                 std::regex_constants::format_first_only);
     }},
    // A line edge whose curve is the line trimmed at equal parameters.
    {"line_trimmed_with_equal_trims",
     [](const std::string& t) {
       return Edited(t, [](StepText& s) {
         return OnOneLineEdge(s, [&](long line, const KROMathVector&, const KROMathVector&) {
           return s.Add("TRIMMED_CURVE(''," + StepText::Label(line) +
                        ",(PARAMETER_VALUE(2.)),(PARAMETER_VALUE(2.)),.T.,.PARAMETER.)");
         });
       });
     }},
    // Attributes the readers cannot evaluate: a vertex's point of two
    // coordinates, a plane's axis of no length, a placement without its
    // location or with its reference direction along its axis, a line
    // without its vector.
    {"vertex_point_of_two_coordinates",
     [](const std::string& t) {
       return Rewritten(t, [](StepText& s) {
         return std::make_pair(s.Refs(s.Find("VERTEX_POINT").at(0)).at(0), std::string("CARTESIAN_POINT('',(1.,2.))"));
       });
     }},
    {"axis_of_no_length",
     [](const std::string& t) {
       return Rewritten(t, [](StepText& s) {
         return std::make_pair(FirstPlanePlacement(s).at(1), std::string("DIRECTION('',(0.,0.,0.))"));
       });
     }},
    {"placement_without_location",
     [](const std::string& t) {
       return Rewritten(t, [](StepText& s) {
         const std::vector<long> r = FirstPlanePlacement(s);
         return std::make_pair(r.at(0), "AXIS2_PLACEMENT_3D('',$," + StepText::Label(r.at(2)) + "," +
                                            StepText::Label(r.at(3)) + ")");
       });
     }},
    {"reference_direction_along_the_axis",
     [](const std::string& t) {
       return Rewritten(t, [](StepText& s) {
         const std::vector<long> r = FirstPlanePlacement(s);
         return std::make_pair(r.at(0), "AXIS2_PLACEMENT_3D(''," + StepText::Label(r.at(1)) + "," +
                                            StepText::Label(r.at(2)) + "," + StepText::Label(r.at(2)) + ")");
       });
     }},
    {"line_without_its_vector",
     [](const std::string& t) {
       return Rewritten(t, [](StepText& s) {
         const long line = s.Find("LINE").at(0);
         return std::make_pair(line, "LINE(''," + StepText::Label(s.Refs(line).at(0)) + ",$)");
       });
     }},
    {"shell_lacking_a_face",
     [](const std::string& t) {
       return std::regex_replace(t, std::regex("(CLOSED_SHELL\\('[^']*',\\()#[0-9]+,"), "$1",
                                 std::regex_constants::format_first_only);
     },
     5},
};

class StepImportFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StepImportFault, TheFaultySolidIsRefusedAndTheOtherComesIn) {
  kro_test_support::KROTestTempDir dir{"step-import-fault"};
  const std::string base = dir.File(GetParam().name);
  {
    FactoryScope factory;
    ASSERT_EQ(ExportBodies({kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)),
                            kro_fixtures::MakeSphere(factory, KROMathPoint(40, 0, 0), 5)},
                           base),
              S_OK);
  }
  const std::string text = ReadText(base + ".stp"), edited = GetParam().edit(text);
  ASSERT_NE(edited, text);
  std::ofstream(base + ".stp", std::ios::binary) << edited;
  Switches s("5");
  // Built alone, the box leaves the factory as it was.
  {
    KROSTEPInterface* step = new KROSTEPInterface;
    ASSERT_EQ(step->InitializeAsInput(KROUnicodeString(base.c_str())), S_OK);
    std::unique_ptr<KROListValKROBaseUnknown_var> list(step->GetListOfElements());
    ASSERT_TRUE(list && list->Size() == 2);
    FactoryScope factory;
    const int before = factory.Get()->GetNbObjects();
    EXPECT_EQ(KROExchangeBuildSolid(factory, KROIExchangeVolume_var((*list)[1].get()).get()), nullptr);
    EXPECT_EQ(factory.Get()->GetNbObjects(), before);
    list.reset();
    step->Release();
  }
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  const int skinFaces = GetParam().skinFaces;
  ASSERT_EQ(part->GetBodyCount(), skinFaces ? 2 : 1);
  if (skinFaces) {
    auto* skin = static_cast<KROBody*>(part->GetBody(0));
    kro_fixtures::ExpectValid(skin);
    const kro_fixtures::TopologyCounts c = kro_fixtures::CountTopology(skin);
    EXPECT_EQ(c.volumes, 0);
    EXPECT_EQ(c.faces, skinFaces);
  }
  KRODynMassProperties3DPLX mass(static_cast<KROBody*>(part->GetBody(part->GetBodyCount() - 1)), 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 500.0 * KROPI / 3.0, 1e-9 * 500.0 * KROPI / 3.0);
  // The report names the box by its label: no solid made of it, or its
  // solid not made and its shell a skin.
  ASSERT_EQ(StaticReport()->GetCount(), 2);
  EXPECT_EQ(StaticReport()->GetLine(0).status, skinFaces ? KROExchangeSubElementFailed : KROExchangeFailed);
  EXPECT_TRUE(std::regex_search(StaticReport()->GetLine(0).name, std::regex(" #[0-9]+$")))
      << StaticReport()->GetLine(0).name;
  EXPECT_EQ(StaticReport()->GetLine(1).status, KROExchangeWritten);
  EXPECT_EQ(engine.GetFailedCount(), 1);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, StepImportFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

}  // namespace
