// Error models saved to files: the geometry file and the information text
// side by side, in the chosen directory or the debug directory, created new
// with mode 0600 under safe names, never through a link in the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROGeoFactory.h"
#include "KROLegacyFixtures.h"
#include "KROLine.h"
#include "KROM2PyxErrorModel.h"
#include "KROM2PyxErrorModelFile.h"
#include "KROM2PyxEngineZim.h"
#include "KROM2PyxObjectsZim.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPLXContainerFile.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"
#include "KROTestTempDir.h"
#include "NOVRAModel.h"

namespace {

using kro_test_support::KROTestTempDir;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Mode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The save count a stem "<name>_<n>" ends with; -1 when none of dir's
// files is a save of name.
long LastSave(const std::string& dir, const std::string& name) {
  long last = -1;
  for (const std::string& f : Names(dir)) {
    if (f.compare(0, name.size() + 1, name + "_") != 0) continue;
    last = std::max(last, std::strtol(f.c_str() + name.size() + 1, nullptr, 10));
  }
  return last;
}

void SetOrUnset(const char* variable, const std::string& value) {
  if (value.empty()) {
    unsetenv(variable);
  } else {
    setenv(variable, value.c_str(), 1);
  }
}

class ErrorModelFile : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"QBL_ZRT_ERROR", "KROPLT_DEBUG_DIR"}) {
      const char* was = std::getenv(v);
      kept.push_back(was ? was : "");
    }
    SetOrUnset("QBL_ZRT_ERROR", dir.path());
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
  void TearDown() override {
    SetOrUnset("QBL_ZRT_ERROR", kept[0]);
    SetOrUnset("KROPLT_DEBUG_DIR", kept[1]);
    KROM2PyxErrorModel = 0;
    KROM2PyxSaveErrorModel = &KROM2PyxSaveNoErrorModel;
    PLXCloseRootContainer(factory);
  }
  // Saves one record, a point with a field, under name.
  void SaveOne(const char* name) {
    KROM2PyxDebugInfos infos(1);
    infos.Append(factory->CreateCartesianPoint(KROMathPoint(1, 2, 3)))->AppendLong("case", 1);
    std::string copy(name);
    KROM2PyxSaveErrorModelFile(&copy[0], infos);
  }

  KROTestTempDir dir{"error-model"};
  std::vector<std::string> kept;
  KROGeoFactory* factory = nullptr;
};

// Records of every sort: the geometry file holds what it can, a pcurve's
// plane written before it; each record with a text gets the position of
// its geometry there as "VTag", which the record keeps.
TEST_F(ErrorModelFile, GeometryAndFieldsGoSideBySide) {
  KROPlane* floor = factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  KROPLine* track = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(3, 4), floor);
  KROLine* line = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROGeometry* offset =
      static_cast<KROGeometry*>(factory->CreateOffsetSurface(static_cast<KROSurface*>(floor), 1, nullptr));
  KROM2PyxDebugInfos infos(2);
  infos.Append(factory->CreateCartesianPoint(KROMathPoint(1, 2, 3)))->AppendField("role", "point");
  infos.Append(track)->AppendDouble("length", 5);
  infos.Append("role : nothing\n", nullptr);
  infos.Append("role : offset\n", offset);
  infos.Append(line);  // no text: not in the information file
  char name[] = "Side";
  KROM2PyxSaveErrorModelFile(name, infos);

  const long n = LastSave(dir.path(), "Side");
  ASSERT_GT(n, 0);
  const std::string stem = dir.File("Side_" + std::to_string(n));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"Side_" + std::to_string(n) + ".NPLX",
                                                      "Side_" + std::to_string(n) + ".info"}));
  EXPECT_EQ(Mode(stem + ".NPLX"), 0600);
  EXPECT_EQ(Mode(stem + ".info"), 0600);

  // point 0, the plane 1, the pcurve 2, the line 3; the others none.
  const long tags[] = {0, 2, -1, -1, 3};
  const char* const texts[] = {"role : point\n", "length : 5\n", "role : nothing\n", "role : offset\n"};
  std::string expected = "4\n";
  for (long i = 0; i < 4; ++i) {
    const std::string text = std::string(texts[i]) + "VTag : " + std::to_string(tags[i]) + "\n";
    expected += std::to_string(text.size()) + "\n" + text;
    EXPECT_EQ(infos.Get(i)->GetInfo(), text);
  }
  EXPECT_EQ(Text(stem + ".info"), expected);
  EXPECT_TRUE(infos.Get(4)->InfoEmpty());

  std::vector<KROGeometry*> made;
  std::string why;
  ASSERT_EQ(KROReadPLXContainer((stem + ".NPLX").c_str(), factory, made, &why), 0) << why;
  ASSERT_EQ(made.size(), 4u);
  auto* point = dynamic_cast<KROCartesianPoint*>(made[0]);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetMathPoint().DistanceTo(KROMathPoint(1, 2, 3)), 0);
  EXPECT_NE(dynamic_cast<KROPlane*>(made[1]), nullptr);
  EXPECT_NE(dynamic_cast<KROPLine*>(made[2]), nullptr);
  EXPECT_NE(dynamic_cast<KROLine*>(made[3]), nullptr);

  // A second save under the same name takes the next count.
  SaveOne("Side");
  EXPECT_EQ(LastSave(dir.path(), "Side"), n + 1);
}

// The front end's gap check with error models switched on: an edge whose
// two pcurves lie apart (more than the factory's resolution, within the
// translation's tolerance) leaves its error model in the chosen directory,
// its geometry file holding both pcurves (each after its surface), its
// information file no record (the pcurves come without fields).
TEST_F(ErrorModelFile, AnEdgesPCurvesApartSavedFromTheFrontEnd) {
  constexpr double kGap = 0.004, kTolerance = 0.01, kResolution = 0.001;
  NOVRAModel* model = NOVRAModel::Create("gap");
  const int32_t edge = kro_legacy_fixtures::MakeGapEdge(model, kGap, kTolerance, kResolution);
  ASSERT_NE(edge, 0);
  KROM2PyxSetSaveFonction();
  EXPECT_EQ(KROM2PyxErrorModel, 1);
  const char* name = "PCurveZimMakeC2_GapInterPCurve";
  KROListPtrKROPCurve made;
  {
    KROM2PyxEngineZim engine(model, factory, kTolerance);
    KROM2PyxPCurveZim pcurve(&engine, edge);
    int orientation = 0;
    EXPECT_NO_THROW(pcurve.MakeC2(made, orientation));
  }
  NOVRAModel::Close(model);
  ASSERT_EQ(made.Size(), 2);
  const long n = LastSave(dir.path(), name);
  ASSERT_GT(n, 0);
  const std::string stem = dir.File(std::string(name) + "_" + std::to_string(n));
  EXPECT_EQ(Names(dir.path()).size(), 2u);
  EXPECT_EQ(Mode(stem + ".NPLX"), 0600);
  EXPECT_EQ(Mode(stem + ".info"), 0600);
  EXPECT_EQ(Text(stem + ".info"), "0\n");
  std::vector<KROGeometry*> read;
  std::string why;
  ASSERT_EQ(KROReadPLXContainer((stem + ".NPLX").c_str(), factory, read, &why), 0) << why;
  std::vector<KROPCurve*> pcurves;
  for (KROGeometry* g : read)
    if (auto* p = dynamic_cast<KROPCurve*>(g)) pcurves.push_back(p);
  ASSERT_EQ(pcurves.size(), 2u);
  // Read back, they still miss each other by the gap where they meet.
  const KROMathPoint end = pcurves[0]->EvalPoint(pcurves[0]->GetEndParam());
  const KROMathPoint start = pcurves[1]->EvalPoint(pcurves[1]->GetStartParam());
  EXPECT_NEAR(end.DistanceTo(start), kGap, 1e-9);
  EXPECT_NEAR(end.DistanceTo(KROMathPoint(5, 5, 0)), 0, 1e-9);
}

// Where the files go: the chosen directory, else the debug directory; never
// the shared temporary directory. Names keep letters, digits, '.', '-' and
// '_'; a null name is "ErrorModel"; texts all empty give "0\n".
TEST_F(ErrorModelFile, DirectoryAndNames) {
  KROTestTempDir debug("error-model-debug");
  SetOrUnset("KROPLT_DEBUG_DIR", debug.path());
  SetOrUnset("QBL_ZRT_ERROR", "");
  SaveOne("Unset.Case");
  const long n = LastSave(debug.path(), "Unset.Case");
  EXPECT_GT(n, 0);
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_FALSE(std::filesystem::exists("/tmp/Unset.Case_" + std::to_string(n) + ".info"));

  SetOrUnset("QBL_ZRT_ERROR", dir.path());
  SaveOne("../up/a b");
  EXPECT_GT(LastSave(dir.path(), "_._up_a_b"), 0);
  EXPECT_EQ(Names(dir.path()).size(), 2u);
  KROM2PyxDebugInfos blank(1);
  blank.Append(factory->CreateCartesianPoint(KROMathPoint(0, 0, 0)));
  KROM2PyxSaveErrorModelFile(nullptr, blank);
  const long e = LastSave(dir.path(), "ErrorModel");
  ASSERT_GT(e, 0);
  EXPECT_EQ(Text(dir.File("ErrorModel_" + std::to_string(e) + ".info")), "0\n");

  // A directory that is not there: nothing written, nothing raised.
  SetOrUnset("QBL_ZRT_ERROR", dir.File("missing"));
  EXPECT_NO_THROW(SaveOne("Lost"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A link (or a file) in the way of either name refuses that save whole:
// the link's target is untouched and no half pair is left; the next save
// works.
TEST_F(ErrorModelFile, ALinkInTheWayIsRefused) {
  KROTestTempDir elsewhere("error-model-target");
  const std::string target = elsewhere.File("target");
  std::ofstream(target) << "keep";
  const int targetMode = Mode(target);
  for (const char* blocked : {".info", ".NPLX"}) {
    SCOPED_TRACE(blocked);
    SaveOne("Way");
    const long n = LastSave(dir.path(), "Way");
    ASSERT_GT(n, 0);
    const std::string next = dir.File("Way_" + std::to_string(n + 1));
    ASSERT_EQ(symlink(target.c_str(), (next + blocked).c_str()), 0);
    const size_t before = Names(dir.path()).size();
    SaveOne("Way");
    EXPECT_EQ(Names(dir.path()).size(), before);
    EXPECT_EQ(Text(target), "keep");
    EXPECT_EQ(Mode(target), targetMode);
    std::filesystem::remove(next + blocked);
    SaveOne("Way");
    EXPECT_EQ(LastSave(dir.path(), "Way"), n + 2);
    EXPECT_EQ(Mode(dir.File("Way_" + std::to_string(n + 2) + ".NPLX")), 0600);
  }
}

// The switch: before KROM2PyxSetSaveFonction the saver keeps nothing; after
// it, error models are written, and KROM2PyxSaveList saves the process-wide
// records and renews them.
TEST_F(ErrorModelFile, TheSwitchInstallsTheSaver) {
  char name[] = "Switch";
  KROM2PyxDebugInfos infos(1);
  infos.Append("role : any\n", nullptr);
  KROM2PyxSaveErrorModel(name, infos);
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_EQ(KROM2PyxErrorModel, 0);

  KROM2PyxSetSaveFonction();
  EXPECT_EQ(KROM2PyxErrorModel, 1);
  KROM2PyxSaveErrorModel(name, infos);
  EXPECT_GT(LastSave(dir.path(), "Switch"), 0);

  for (int i = 0; i < 3; ++i) KROM2PyxDIs->Append("role : listed\n", nullptr);
  KROM2PyxSaveList(nullptr);
  const long n = LastSave(dir.path(), "DebugModel");
  ASSERT_GT(n, 0);
  EXPECT_EQ(Text(dir.File("DebugModel_" + std::to_string(n) + ".info")).substr(0, 2), "3\n");
  EXPECT_EQ(KROM2PyxDIs->Size(), 0);
  EXPECT_EQ(KROM2PyxDIs->GetCapacity(), 20);
}

}  // namespace
