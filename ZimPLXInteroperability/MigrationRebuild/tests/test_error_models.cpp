// The rebuild's error models: pcurves the edge merger cannot merge and
// chains it cannot pair, saved under their case's name when error models
// are on, and only then; the merge goes on as it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROM2PyxErrorModel.h"
#include "KROM2PyxMerger.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {

constexpr double kResolution = 0.001;

// What the rebuild hands to the saver.
struct Saved {
  std::string name;
  std::vector<KROGeometry*> geometries;
};
std::vector<Saved> gSaved;
void Record(char* name, KROM2PyxDebugInfos& infos) {
  Saved s{name ? name : "", {}};
  for (long i = 0; i < infos.Size(); ++i) s.geometries.push_back(infos.GetGeometry(i));
  gSaved.push_back(s);
}

// The merger's steps, reached from a test.
class Merger : public KROM2PyxMergerNYI {
 public:
  using KROM2PyxMergerNYI::KROM2PyxMergerNYI;
  using KROM2PyxMergerNYI::Merge2Lists;
};

class M2PyxErrorModels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    gSaved.clear();
    _switch = KROM2PyxErrorModel;
    _saver = KROM2PyxSaveErrorModel;
    KROM2PyxErrorModel = GetParam();
    KROM2PyxSaveErrorModel = &Record;
  }
  void TearDown() override {
    KROM2PyxErrorModel = _switch;
    KROM2PyxSaveErrorModel = _saver;
    gSaved.clear();
    PLXCloseRootContainer(factory);
  }
  // A turned plane over [u0, u1] x [0, 4].
  KROPlane* Plane(double u0, double u1) {
    KROPlane* p = factory->CreatePlane(KROMathPoint(3, -2, 7), KROMathDirection(KROMathVector(1, 1, 0)),
                                       KROMathDirection(KROMathVector(-1, 1, 1)));
    p->SetLimits(KROSurLimits(u0, u1, 0, 4, p));
    return p;
  }
  // What is expected saved: one model of that name and geometry when error
  // models are on, none when they are off.
  void ExpectSaved(const char* name, const std::vector<KROGeometry*>& geometries) {
    if (!GetParam()) {
      EXPECT_TRUE(gSaved.empty());
      return;
    }
    ASSERT_EQ(gSaved.size(), 1u);
    EXPECT_EQ(gSaved[0].name, name);
    EXPECT_EQ(gSaved[0].geometries, geometries);
  }
  KROGeoFactory* factory = nullptr;

 private:
  int _switch = 0;
  KROM2PyxSaveErrorModelFunction _saver = nullptr;
};

// Two pcurves of one edge a unit apart (beyond the hundred resolutions the
// merge accepts): the basic construction joins them, after the pair is
// saved as "CreateEdgeCurveComputation_Failed".
TEST_P(M2PyxErrorModels, PCurvesTheMergeCannotHold) {
  KROPlane* plane = Plane(0, 10);
  KROListPtr<KROPCurve> a, b;
  a.Append(factory->CreatePLine(KROSurParam(0, 1), KROSurParam(10, 1), plane));
  b.Append(factory->CreatePLine(KROSurParam(0, 2), KROSurParam(10, 2), plane));
  KROListPtr<KROPCurve>* chains[2] = {&a, &b};
  const int orientations[2] = {1, 1};
  KROListPtr<KROEdgeCurve> curves;
  KRORawCollint orients;
  CreateMergedCurvesNYI(factory, kResolution, chains, orientations, 2, curves, orients);
  ASSERT_EQ(curves.Size(), 1);
  EXPECT_EQ(curves[1]->GetOrientation(a[1]) * curves[1]->GetOrientation(b[1]), 1);
  ExpectSaved("CreateEdgeCurveComputation_Failed", {a[1], b[1]});
}

// Lists of different counts handed to one merge pass: nothing merged, all
// their curves saved as "KROM2PyxMergerNYI::Run_size_PB".
TEST_P(M2PyxErrorModels, ListsOfDifferentCounts) {
  KROPlane* plane = Plane(0, 10);
  KROListPtr<KROPCurve> a, b;
  a.Append(factory->CreatePLine(KROSurParam(0, 1), KROSurParam(10, 1), plane));
  b.Append(factory->CreatePLine(KROSurParam(0, 1), KROSurParam(4, 1), plane));
  b.Append(factory->CreatePLine(KROSurParam(4, 1), KROSurParam(10, 1), plane));
  KROListPtr<KROPCurve>* chains[2] = {&a, &b};
  const int orientations[2] = {1, 1};
  KROListPtr<KROEdgeCurve> out;
  KRORawCollint outOrients;
  Merger merger(factory, kResolution, 2, chains, orientations, out, outOrients);
  KROListPtr<KROCurve> first, second;
  KROM2PyxMergerNYI::ConvertListP(a, first);
  KROM2PyxMergerNYI::ConvertListP(b, second);
  KROListPtr<KROEdgeCurve> result;
  KRORawCollint orients;
  merger.Merge2Lists(first, 1, second, 1, result, orients);
  EXPECT_EQ(result.Size(), 0);
  ExpectSaved("KROM2PyxMergerNYI::Run_size_PB", {a[1], b[1], b[2]});
}

INSTANTIATE_TEST_SUITE_P(Switch, M2PyxErrorModels, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "On" : "Off"; });

}  // namespace
