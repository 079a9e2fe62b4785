// Bodies exported through the exchange engine: the file read back passes the
// dictionary's rules, its shells are closed and consistently oriented, its
// counts are the body's and planar solids keep their volume.
#include "KROPrimitiveFixtures.h"
#include "KROTopologicalOperator.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;

namespace {

struct Case {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  long faces, edges, vertices;  // -1: as the body has them
  double planarVolume;  // 0: the body has curved faces
  long voids = 0;
};

KROBody* Cuboid(KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
KROBody* Cylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5);
}
KROBody* Pyramid(KROGeoFactory* f) {
  return kro_fixtures::MakePyramid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                                   KROMathPoint(0, 0, 10));
}
KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 5); }
KROBody* Torus(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 3); }
KROBody* Cube(KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10)); }
KROBody* CubeLessCylinder(KROGeoFactory* f) {
  KROBody* hole = kro_fixtures::MakeCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2);
  return KROTopologicalOperator(f).Diff(Cube(f), hole);
}
KROBody* CubeWithVoid(KROGeoFactory* f) {
  KROBody* cavity = kro_fixtures::MakeBox(f, KROMathPoint(4, 4, 4), KROMathPoint(6, 6, 6));
  return KROTopologicalOperator(f).Diff(Cube(f), cavity);
}

class StepExport : public ::testing::TestWithParam<Case> {};

TEST_P(StepExport, TheFileKeepsTheSolidAndPassesTheDictionary) {
  const Case& c = GetParam();
  FactoryScope factory;
  KROBody* body = c.make(factory);
  ASSERT_NE(body, nullptr);
  kro_test_support::KROTestTempDir dir("step-export");
  const std::string base = dir.File(c.name);
  ASSERT_EQ(ExportBodies({body}, base), S_OK);
  // The engine's line for the body comes last, after its elements' lines.
  ASSERT_GT(StaticReport()->GetCount(), 0);
  for (int i = 0; i < StaticReport()->GetCount(); ++i) EXPECT_EQ(StaticReport()->GetLine(i).status, KROExchangeWritten);

  ReadBack file(base + ".stp");
  ASSERT_EQ(file.rc, 0);
  EXPECT_TRUE(file.events.empty()) << file.events.front();
  EXPECT_EQ(DictionaryFault(file.model), "");
  EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 1);
  EXPECT_EQ(file.Count("BREP_WITH_VOIDS"), c.voids);
  EXPECT_EQ(file.Count("ORIENTED_CLOSED_SHELL"), c.voids);
  EXPECT_EQ(file.Count("ADVANCED_BREP_SHAPE_REPRESENTATION"), 1);
  const kro_fixtures::TopologyCounts counts = kro_fixtures::CountTopology(body);
  EXPECT_EQ(file.Count("ADVANCED_FACE"), c.faces < 0 ? counts.faces : c.faces);
  EXPECT_EQ(file.Count("EDGE_CURVE"), c.edges < 0 ? counts.edges : c.edges);
  EXPECT_EQ(file.Count("VERTEX_POINT"), c.vertices < 0 ? counts.vertices : c.vertices);
  for (SdaiAppInstance* solid : file.All("MANIFOLD_SOLID_BREP")) {
    std::vector<SdaiAppInstance*> shells{Ref(solid, "OUTER")};
    EXPECT_TRUE(shells[0]->IsInstanceOf("CLOSED_SHELL"));
    if (solid->IsKindOf("BREP_WITH_VOIDS"))
      for (SdaiAppInstance* v : Refs(solid, "VOIDS")) shells.push_back(v);
    double volume = 0;
    std::string fault;
    for (SdaiAppInstance* shell : shells) {
      EXPECT_EQ(ShellFault(shell), "");
      if (c.planarVolume > 0) volume += PlanarVolume(shell, fault);
    }
    if (c.planarVolume > 0) {
      EXPECT_NEAR(volume, c.planarVolume, c.planarVolume * 1e-12);
      EXPECT_EQ(fault, "");
    }
  }
  // Every circle starts its angle at its reference direction.
  for (SdaiAppInstance* circle : file.All("CIRCLE"))
    EXPECT_TRUE(Ref(circle, "POSITION")->TestAttr("REF_DIRECTION"));
}

INSTANTIATE_TEST_SUITE_P(Bodies, StepExport,
                         ::testing::Values(Case{"cuboid", Cuboid, 6, 12, 8, 6000.0},
                                           Case{"cylinder", Cylinder, 4, 6, 4, 0},
                                           Case{"pyramid", Pyramid, 4, 6, 4, 500.0 / 3},
                                           Case{"sphere", Sphere, 4, 6, 4, 0},
                                           Case{"torus", Torus, 4, 8, 4, 0},
                                           Case{"cube_less_cylinder", CubeLessCylinder, -1, -1, -1, 0},
                                           Case{"cube_with_void", CubeWithVoid, 12, 24, 16, 992.0, 1}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
