// Bodies exported through the exchange engine: the file read back passes the
// dictionary's rules, its shells are closed and consistently oriented, its
// counts are the body's and planar solids keep their volume.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROTime.h"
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

namespace {

// The string value of an attribute ("" when unset or not a string).
std::string Text(SdaiAppInstance* inst, const char* attr) {
  if (!inst || !inst->TestAttr(attr)) return "";
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  return v.Kind() == sdaiSTRING ? v.AsString().str() : "";
}

// The instances an attribute names (one, or the members of its aggregate).
std::vector<SdaiAppInstance*> Named(SdaiAppInstance* inst, const char* attr) {
  std::vector<SdaiAppInstance*> out;
  if (!inst || !inst->TestAttr(attr)) return out;
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  if (v.Kind() == sdaiINSTANCE) {
    out.push_back(v.AsInstance());
  } else if (SdaiAggrInstance* a = v.AsAggr()) {
    for (long i = 0; i < a->GetMemberCount(); ++i)
      if (a->GetMember(i).Kind() == sdaiINSTANCE) out.push_back(a->GetMember(i).AsInstance());
  }
  return out;
}

// A rule of the AP203 schema checked on the file: every instance of
// `entity` is named by `attr` of an instance of `by` (whose role, when
// given, has that NAME).
struct Coverage {
  const char* rule;
  const char* entity;
  const char* by;
  const char* attr;
  const char* role;
};

// A part exported alone carries the frame of a configuration-controlled
// design: one product "Part" with its categories, the date and time of the
// export in UTC, millimetres, radians and steradians with the uncertainty
// "TOL_CRV", and the approval, classification, dates and people that the
// schema's rules ask of every product, formation and definition.
TEST(StepExportFrame, APartCarriesItsManagementData) {
  FactoryScope factory;
  kro_test_support::KROTestTempDir dir("step-export-frame");
  const std::string base = dir.File("part");
  const KROTime before = KROTime::NowUTC();
  ASSERT_EQ(ExportBodies({Cuboid(factory)}, base), S_OK);
  const KROTime after = KROTime::NowUTC();
  ReadBack file(base + ".stp");
  ASSERT_EQ(file.rc, 0);
  EXPECT_EQ(DictionaryFault(file.model), "");
  ASSERT_EQ(file.Count("PRODUCT"), 1);
  SdaiAppInstance* product = file.All("PRODUCT")[0];
  EXPECT_EQ(Text(product, "ID"), "Part");
  EXPECT_EQ(Text(product, "NAME"), "Part");
  // The date and time, with a zero offset: the time of the export in UTC.
  ASSERT_EQ(file.Count("DATE_AND_TIME"), 1);
  SdaiAppInstance* dt = file.All("DATE_AND_TIME")[0];
  SdaiAppInstance* date = Named(dt, "DATE_COMPONENT")[0];
  SdaiAppInstance* time = Named(dt, "TIME_COMPONENT")[0];
  SdaiAppInstance* zone = Named(time, "ZONE")[0];
  EXPECT_EQ(zone->GetAttr("HOUR_OFFSET").AsInteger(), 0);
  EXPECT_EQ(zone->GetAttr("MINUTE_OFFSET").AsInteger(), 0);
  struct tm fields = {};
  fields.tm_year = static_cast<int>(date->GetAttr("YEAR_COMPONENT").AsInteger()) - 1900;
  fields.tm_mon = static_cast<int>(date->GetAttr("MONTH_COMPONENT").AsInteger()) - 1;
  fields.tm_mday = static_cast<int>(date->GetAttr("DAY_COMPONENT").AsInteger());
  fields.tm_hour = static_cast<int>(time->GetAttr("HOUR_COMPONENT").AsInteger());
  fields.tm_min = static_cast<int>(time->GetAttr("MINUTE_COMPONENT").AsInteger());
  fields.tm_sec = static_cast<int>(time->GetAttr("SECOND_COMPONENT").AsReal());
  const time_t written = timegm(&fields);
  EXPECT_GE(written, before.GetSeconds());
  EXPECT_LE(written, after.GetSeconds());
  // Units and uncertainty: no unit that no context lists.
  EXPECT_EQ(file.Count("NAMED_UNIT"), 3);
  EXPECT_EQ(file.Count("CONVERSION_BASED_UNIT"), 0);
  ASSERT_EQ(file.Count("UNCERTAINTY_MEASURE_WITH_UNIT"), 1);
  SdaiAppInstance* uncertainty = file.All("UNCERTAINTY_MEASURE_WITH_UNIT")[0];
  EXPECT_EQ(Text(uncertainty, "NAME"), "TOL_CRV");
  EXPECT_EQ(uncertainty->GetAttr("VALUE_COMPONENT").AsReal(), 0.001);
  // The product's categories.
  ASSERT_EQ(file.Count("PRODUCT_RELATED_PRODUCT_CATEGORY"), 1);
  SdaiAppInstance* detail = file.All("PRODUCT_RELATED_PRODUCT_CATEGORY")[0];
  EXPECT_EQ(Text(detail, "NAME"), "detail");
  EXPECT_EQ(Named(detail, "PRODUCTS"), std::vector<SdaiAppInstance*>{product});
  // The rules of the schema on the management data, each by its name.
  const Coverage rules[] = {
      {"product_requires_version", "PRODUCT", "PRODUCT_DEFINITION_FORMATION", "OF_PRODUCT", nullptr},
      {"product_requires_product_category", "PRODUCT", "PRODUCT_RELATED_PRODUCT_CATEGORY", "PRODUCTS", nullptr},
      {"product_requires_person_organization (design_owner)", "PRODUCT",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "design_owner"},
      {"product_version_requires_approval", "PRODUCT_DEFINITION_FORMATION", "CC_DESIGN_APPROVAL", "ITEMS", nullptr},
      {"product_version_requires_person_organization (creator)", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "creator"},
      {"product_version_requires_person_organization (design_supplier)", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "design_supplier"},
      {"product_version_requires_security_classification", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_SECURITY_CLASSIFICATION", "ITEMS", nullptr},
      {"product_definition_requires_approval", "PRODUCT_DEFINITION", "CC_DESIGN_APPROVAL", "ITEMS", nullptr},
      {"product_definition_requires_date_time (creation_date)", "PRODUCT_DEFINITION",
       "CC_DESIGN_DATE_AND_TIME_ASSIGNMENT", "ITEMS", "creation_date"},
      {"product_definition_requires_person_organization (creator)", "PRODUCT_DEFINITION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "creator"},
      {"approval_requires_approval_person_organization", "APPROVAL", "APPROVAL_PERSON_ORGANIZATION",
       "AUTHORIZED_APPROVAL", nullptr},
      {"approval_requires_approval_date_time", "APPROVAL", "APPROVAL_DATE_TIME", "DATED_APPROVAL", nullptr},
      {"security_classification_requires_approval", "SECURITY_CLASSIFICATION", "CC_DESIGN_APPROVAL", "ITEMS",
       nullptr},
      {"security_classification_requires_date_time (classification_date)", "SECURITY_CLASSIFICATION",
       "CC_DESIGN_DATE_AND_TIME_ASSIGNMENT", "ITEMS", "classification_date"},
      {"security_classification_requires_person_organization (classification_officer)", "SECURITY_CLASSIFICATION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "classification_officer"},
  };
  for (const Coverage& r : rules) {
    const std::vector<SdaiAppInstance*> all = file.All(r.entity);
    ASSERT_FALSE(all.empty()) << r.rule;
    for (SdaiAppInstance* inst : all) {
      bool covered = false;
      for (SdaiAppInstance* by : file.All(r.by)) {
        if (r.role && Text(Named(by, "ROLE").empty() ? nullptr : Named(by, "ROLE")[0], "NAME") != r.role) continue;
        for (SdaiAppInstance* named : Named(by, r.attr)) covered = covered || named == inst;
      }
      EXPECT_TRUE(covered) << r.rule << ": #" << inst->GetLabel();
    }
  }
}

}  // namespace

namespace {

// What OCCT's STEP reader, run as a program of its own, finds in a file: the
// volumes of its solids; false when the peer is not built or fails.
bool PeerVolumes(const std::string& path, std::vector<double>& volumes) {
#ifdef KRO_OCCT_STEP_PEER
  volumes.clear();
  const std::string command = std::string("'") + KRO_OCCT_STEP_PEER + "' '" + path + "'";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  char line[256];
  long count = -1;
  while (std::fgets(line, sizeof line, out)) {
    double v = 0;
    if (std::sscanf(line, "solids %ld", &count) == 1) continue;
    if (std::sscanf(line, "solid %lf", &v) == 1) volumes.push_back(v);
  }
  return pclose(out) == 0 && count == static_cast<long>(volumes.size());
#else
  (void)path;
  (void)volumes;
  return false;
#endif
}

// Our files read by another system: OCCT's reader finds each exported
// solid with the volume of ours.
TEST(StepExportPeer, AnotherSystemReadsEachSolidWithItsVolume) {
#ifndef KRO_OCCT_STEP_PEER
  GTEST_SKIP() << "OCCT's STEP reader is not installed";
#endif
  const struct {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double volume;
  } cases[] = {
      {"cuboid", Cuboid, 6000.0},
      {"cylinder", Cylinder, 250.0 * KROPI},
      {"sphere", Sphere, 500.0 * KROPI / 3.0},
      {"torus", Torus, 180.0 * KROPI * KROPI},
      {"cube_with_void", CubeWithVoid, 992.0},
      {"cube_less_cylinder", CubeLessCylinder, 1000.0 - 40.0 * KROPI},
  };
  kro_test_support::KROTestTempDir dir("step-export-peer");
  for (const auto& c : cases) {
    FactoryScope factory;
    const std::string base = dir.File(c.name);
    ASSERT_EQ(ExportBodies({c.make(factory)}, base), S_OK) << c.name;
    std::vector<double> volumes;
    ASSERT_TRUE(PeerVolumes(base + ".stp", volumes)) << c.name;
    ASSERT_EQ(volumes.size(), 1u) << c.name;
    EXPECT_NEAR(volumes[0], c.volume, c.volume * 1e-9) << c.name;
  }
}

}  // namespace
