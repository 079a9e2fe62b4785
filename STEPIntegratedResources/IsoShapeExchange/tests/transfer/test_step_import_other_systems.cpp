// Files of another system (written by OCCT's STEP writer: edges on
// SURFACE_CURVEs and SEAM_CURVEs, faces bounded by FACE_BOUNDs only) import
// as solids of their volumes and cells; imports follow one another in one
// process without any clearing by the caller.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "KRODynMassProperties3DPLX.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROLateTypes.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROTestTempDir.h"
#include "StepBrepText.h"
#include "StepExchangeTestSupport.h"
#include "StepTransferTestSupport.h"

using namespace step_transfer_test;
using step_env_test::Switches;

namespace {

std::string Fixture(const char* name) { return std::string(KRO_STEP_TEST_DATA) + "/" + name; }

struct OtherFile {
  const char* name;
  double volume;
  int faces, edges, vertices;
};

const OtherFile kFiles[] = {
    {"occt_box", 6000.0, 6, 12, 8},
    {"occt_cylinder", 250.0 * KROPI, 3, 3, 2},
    // Axis (1,2,2)/3 through (1,2,3), radius 2, height 7.
    {"occt_turned_cylinder", 28.0 * KROPI, 3, 3, 2},
    // Radii 4 and 2 along y, height 6.
    {"occt_cone", 56.0 * KROPI, 3, 3, 2},
    // A whole sphere bounded by a vertex loop alone comes in bounded by its
    // seam from pole to pole; a box with such a spherical void of radius 3.
    {"occt_sphere", 256.0 * KROPI / 3.0, 1, 1, 2},
    {"occt_box_void", 1000.0 - 36.0 * KROPI, 7, 13, 10},
};

class StepOtherSystem : public ::testing::TestWithParam<OtherFile> {};

TEST_P(StepOtherSystem, ASolidComesInWithItsVolumeAndCells) {
  const OtherFile& f = GetParam();
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(Fixture(f.name).c_str()), KROUnicodeString("stp"),
                           KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  EXPECT_EQ(engine.GetFailedCount(), 0);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* body = static_cast<KROBody*>(part->GetBody(0));
  kro_fixtures::ExpectValid(body);
  const kro_fixtures::TopologyCounts got = kro_fixtures::CountTopology(body);
  EXPECT_EQ(got.faces, f.faces);
  EXPECT_EQ(got.edges, f.edges);
  EXPECT_EQ(got.vertices, f.vertices);
  EXPECT_NEAR(KRODynMassProperties3DPLX(body, 1e-9).GetVolume(), f.volume, f.volume * 1e-9);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// A torus of another system bounded by its two seams alone, whose loop runs
// clockwise in the surface's parameters: on a surface closed both ways the
// two seams bound the whole torus either way, so it comes in whole, with
// the volume 2 pi^2 R r^2 (R = 6, r = 2), never inside out.
TEST(StepOtherSystemTorus, ATorusBoundedByItsSeamsAloneIsTheWholeTorus) {
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(Fixture("occt_torus").c_str()), KROUnicodeString("stp"),
                           KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  EXPECT_EQ(engine.GetFailedCount(), 0);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->GetBodyCount(), 1);
  KROBody* body = static_cast<KROBody*>(part->GetBody(0));
  kro_fixtures::ExpectValid(body);
  const kro_fixtures::TopologyCounts got = kro_fixtures::CountTopology(body);
  EXPECT_EQ(got.faces, 1);
  EXPECT_EQ(got.edges, 2);
  EXPECT_EQ(got.vertices, 1);
  const double volume = 2 * KROPI * KROPI * 6 * 2 * 2;
  EXPECT_NEAR(KRODynMassProperties3DPLX(body, 1e-9).GetVolume(), volume, volume * 1e-9);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, StepOtherSystem, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<OtherFile>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The volume of a part's only body.
double OnlyVolume(KRODocument* doc) {
  auto* part = static_cast<KROPart*>(doc);
  if (!part || part->GetBodyCount() != 1) return -1;
  return KRODynMassProperties3DPLX(static_cast<KROBody*>(part->GetBody(0)), 1e-9).GetVolume();
}

// Imports one after the other, each document released before the next, and
// an export of an imported document, with no clearing of the engine's
// results by the caller in between.
TEST(StepImportSequence, ImportsAndExportsFollowOneAnotherWithoutClearing) {
  kro_test_support::KROTestTempDir dir{"step-import-sequence"};
  Switches s("5");
  for (const char* name : {"occt_box", "occt_cylinder", "occt_box"}) {
    KROExchangeEngine engine(KROUnicodeString(Fixture(name).c_str()), KROUnicodeString("stp"),
                             KROUnicodeString("KROPart"));
    ASSERT_EQ(engine.RunTranscription(), S_OK) << name;
    EXPECT_GT(OnlyVolume(engine.GetDoc()), 0) << name;
  }  // each engine releases its document here
  KROExchangeEngine in(KROUnicodeString(Fixture("occt_cylinder").c_str()), KROUnicodeString("stp"),
                       KROUnicodeString("KROPart"));
  ASSERT_EQ(in.RunTranscription(), S_OK);
  KRODocument* doc = in.GetDoc();
  doc->AddRef();
  const std::string out = dir.File("again");
  {
    void* made = nullptr;
    ASSERT_EQ(KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made), 0);
    KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
    KROIExchangeInterface_var exchange(object);
    object->Release();
    ASSERT_EQ(exchange->InitializeAsOutput(KROUnicodeString(out.c_str())), S_OK);
    ASSERT_EQ(KROExchangeEngine(doc, exchange).RunTranscription(), S_OK);
  }
  doc->Release();  // the exported document goes before the next import
  KROExchangeEngine back(KROUnicodeString(out.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(back.RunTranscription(), S_OK);
  EXPECT_NEAR(OnlyVolume(back.GetDoc()), 250.0 * KROPI, 250.0 * KROPI * 1e-9);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// A file none of whose items makes a body is a failed import, with the
// count of its unread items; items of no reader are counted beside a solid.
TEST(StepImportSequence, AFileOfWhichNothingIsBuiltFails) {
  kro_test_support::KROTestTempDir dir{"step-import-nothing"};
  const std::string base = dir.File("polylines");
  std::ofstream(base + ".stp", std::ios::binary)
      << DegreesFile(".MILLI.", "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=CARTESIAN_POINT('',(1.,0.,0.));\n"
                                "#32=POLYLINE('',(#30,#31));\n#33=POLYLINE('',(#31,#30));\n"
                                "#50=GEOMETRIC_SET('',(#32,#33));\n");
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  EXPECT_EQ(engine.RunTranscription(), E_FAIL);
  EXPECT_EQ(engine.GetDoc(), nullptr);
  EXPECT_TRUE(engine.GetOutputInterface().IsNull());
  EXPECT_EQ(engine.GetFailedCount(), 2);
  ASSERT_EQ(StaticReport()->GetCount(), 2);
  EXPECT_EQ(StaticReport()->GetLine(0).name, "POLYLINE #32");
  EXPECT_EQ(StaticReport()->GetLine(0).status, KROExchangeNoWriter);
  // The same polylines beside a point: the point comes in, two are counted.
  std::ofstream(base + ".stp", std::ios::binary)
      << DegreesFile(".MILLI.", "#30=CARTESIAN_POINT('',(0.,0.,0.));\n#31=CARTESIAN_POINT('',(1.,0.,0.));\n"
                                "#32=POLYLINE('',(#30,#31));\n#33=POLYLINE('',(#31,#30));\n"
                                "#50=GEOMETRIC_SET('',(#32,#30,#33));\n");
  KROExchangeEngine some(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(some.RunTranscription(), S_OK);
  EXPECT_EQ(static_cast<KROPart*>(some.GetDoc())->GetBodyCount(), 1);
  EXPECT_EQ(some.GetFailedCount(), 2);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace

namespace {

// The solids of the reader's benchmark file (boxes, cylinders and spheres
// in turn, every edge a surface or seam curve with two pcurves), written
// small: every one comes in.
TEST(StepImportBenchFile, EverySolidComesIn) {
  kro_test_support::KROTestTempDir dir{"step-import-bench-file"};
  const std::string base = dir.File("brep");
  const std::string text = kro_step_bench::GenerateBrep(3000);
  std::ofstream(base + ".stp", std::ios::binary) << text;
  size_t solids = 0;
  for (size_t at = text.find("MANIFOLD_SOLID_BREP("); at != std::string::npos;
       at = text.find("MANIFOLD_SOLID_BREP(", at + 1))
    ++solids;
  ASSERT_GE(solids, 9u);
  Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  EXPECT_EQ(engine.GetFailedCount(), 0);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), static_cast<int>(solids));
  for (int i = 0; i < part->GetBodyCount(); ++i) {
    auto* body = static_cast<KROBody*>(part->GetBody(i));
    EXPECT_EQ(kro_fixtures::CountTopology(body).volumes, 1) << i;
    EXPECT_GT(KRODynMassProperties3DPLX(body, 1e-9).GetVolume(), 0) << i;
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace

namespace {

// A sphere's file with one changed byte: a circle's centre moved 3 along x,
// so that the circle leaves the sphere (the equator's runs through the
// sphere's centre, every point of the sphere its nearest). The edge on it is
// refused at once, never projected, and the import fails with its count.
TEST(StepImportDamaged, AnEdgeOffItsSurfaceIsRefused) {
  kro_test_support::KROTestTempDir dir{"step-import-moved-centre"};
  const std::string base = dir.File("sphere");
  {
    kro_fixtures::FactoryScope factory;
    ASSERT_EQ(ExportBodies({kro_fixtures::MakeSphere(factory, KROMathPoint(5, 5, 5), 3)}, base), S_OK);
  }
  const std::string text = step_env_test::ReadText(base + ".stp");
  const std::regex placement("AXIS2_PLACEMENT_3D\\('Circle Axis2P3D',#([0-9]+),");
  int variants = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placement); it != std::sregex_iterator(); ++it) {
    const std::string centre = "#" + (*it)[1].str() + "=CARTESIAN_POINT('Axis2P3D Location',(5.,5.,5.))";
    const size_t at = text.find(centre);
    ASSERT_NE(at, std::string::npos) << centre;
    std::string damaged = text;
    damaged[at + centre.size() - 10] = '8';  // (8.,5.,5.)
    std::ofstream(base + ".stp", std::ios::binary | std::ios::trunc) << damaged;
    Switches s("5");
    KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    EXPECT_EQ(engine.RunTranscription(), E_FAIL) << centre;
    EXPECT_EQ(engine.GetFailedCount(), 1) << centre;
    ++variants;
  }
  EXPECT_GE(variants, 3);
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace
