// Files of another system (written by OCCT's STEP writer: edges on
// SURFACE_CURVEs and SEAM_CURVEs, faces bounded by FACE_BOUNDs only) import
// as solids of their volumes and cells; imports follow one another in one
// process without any clearing by the caller.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "KRODynMassProperties3DPLX.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROLateTypes.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROTestTempDir.h"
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
