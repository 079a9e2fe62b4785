// The two translation passes of a part: two datums (a plane and a line)
// into one older model, the box into another as one older solid; a part
// without bodies runs the first pass only.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROLine.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KRODowngradeErrors.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"
#include "KROTrace.h"
#include "NOVRAModel.h"

namespace {

class MigratePart : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    for (int i = 0; i < 2; ++i) {
      models[i] = NOVRAModel::Create(i == 0 ? "datums" : "solids");
      EXPECT_EQ(giwpt(models[i], 0, 0, 0, anchors[i], err), 0);
      zim[i] = KROLegacyContainerFactoryOf(models[i]->GetNumber(), anchors[i]);
    }
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    for (NOVRAModel* m : models) NOVRAModel::Close(m);
  }
  // The count of each (stored type, subtype) of a model, its anchor left out.
  std::map<std::pair<int32_t, int32_t>, int> Kinds(int i) {
    std::map<std::pair<int32_t, int32_t>, int> out;
    models[i]->EntityFromJele(anchors[i])->MakeCurrent();
    for (int32_t e = anchors[i] + 1;; ++e) {
      int32_t type = 0, subtype = 0;
      const int32_t answer = lectyp(e, type, subtype);
      if (answer == KROLegacyErrErased) continue;  // scratch work of the translation
      if (answer) break;
      ++out[{type, subtype}];
    }
    return out;
  }
  KROGeoFactory* factory = nullptr;
  NOVRAModel* models[2] = {nullptr, nullptr};
  int32_t anchors[2] = {0, 0};
  KROGeoFactory* zim[2] = {nullptr, nullptr};
};

}  // namespace

TEST_F(MigratePart, DatumsAndBoxGoToTheirContainers) {
  const KROCrvLimits limits(KROCrvParam(0.0), KROCrvParam(10.0));
  KROListPtrKROBaseUnknown datums, solids;
  datums.Append(factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)));
  datums.Append(factory->CreateLine(KROMathPoint(1, 2, 3), KROMathVector(0, 0.6, 0.8), &limits));
  solids.Append(kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)));
  int code = -1;
  EXPECT_EQ(MigrPart(factory, &datums, &solids, nullptr, zim[0], zim[1], code), 0);
  EXPECT_EQ(code, 0);
  const auto geo = Kinds(0);
  EXPECT_EQ(geo.count({KROLegacyPlane, 1}) + geo.count({KROLegacyLine, 1}), 2u);
  int elements = 0;
  for (const auto& k : geo) elements += k.second;
  EXPECT_EQ(elements, 2);
  EXPECT_EQ(Kinds(1).at({KROLegacySolidRoot, KROLegacySolidSubtype}), 1);
  EXPECT_EQ(Kinds(0).count({KROLegacySolidRoot, KROLegacySolidSubtype}), 0u);
}

TEST_F(MigratePart, PartWithoutBodiesRunsTheDatumPassOnly) {
  KROListPtrKROBaseUnknown datums;
  datums.Append(factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 1, 1)));
  int code = -1;
  EXPECT_EQ(MigrPart(factory, &datums, nullptr, nullptr, zim[0], zim[1], code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Kinds(0).size(), 1u);
  EXPECT_TRUE(Kinds(1).empty());
  // No datums either: the first pass runs on nothing and still sets the code.
  code = -1;
  EXPECT_EQ(MigrPart(factory, nullptr, nullptr, nullptr, zim[0], zim[1], code), 0);
  EXPECT_EQ(code, 0);
}


// Trace lines: two blanks per level up to 18 (level 12 as level 9); the
// passes' lines with the trace on, nothing with it off, the nesting level
// back where it was either way.
TEST_F(MigratePart, TraceLinesAndLevels) {
  EXPECT_EQ(PyxToZimTraceLine(0, "--> ", "ReadPart"), "--> ReadPart");
  EXPECT_EQ(PyxToZimTraceLine(3, "<-> ", "x"), "      <-> x");
  EXPECT_EQ(PyxToZimTraceLine(12, "<-- ", "y"), std::string(18, ' ') + "<-- y");
  EXPECT_EQ(PyxToZimTraceLine(12, "<-- ", "y"), PyxToZimTraceLine(9, "<-- ", "y"));
  EXPECT_EQ(PyxToZimTraceLine(0, "<-> ", std::string(300, 'a').c_str()).size(), 254u);
  KROTrace& trace = PyxToZimTrace();
  const int activation = trace.GetLevel();
  for (int on : {1, 0}) {
    trace.SetActivation(on);
    const int level = PyxToZimRgIncr(0);
    KROListPtrKROBaseUnknown datums;
    datums.Append(factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 1, 1)));
    int code = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(MigrPart(factory, &datums, nullptr, nullptr, zim[0], zim[1], code), 0);
    trace.Flush();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(PyxToZimRgIncr(0), level);
    if (!on) {
      EXPECT_TRUE(out.empty()) << out;
      continue;
    }
    for (const char* line : {"--> MigrPart\n", "  <-> --- Lancement de PyxToZimGeometryTranslate #1 ---\n",
                             "  <-> Part sans Body\n", "<-- MigrPart OK\n"})
      EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  }
  trace.SetActivation(activation);
}
