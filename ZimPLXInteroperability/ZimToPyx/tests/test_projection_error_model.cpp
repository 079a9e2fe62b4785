// The projection's error model: a projection whose kept pcurve ends farther
// from the curve's ends than twice the tolerance allows saves the curve, the
// surface and the solutions of a second projection when the switch is on,
// and returns the pcurve all the same; a good projection, or the switch
// off, saves nothing. The solutions of the second projection do not stay in
// the factory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLine.h"
#include "KROM2PyxErrorModel.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROZimToPyxPNurbs.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

// What one call of the saver received.
struct SavedModel {
  std::string name;
  std::vector<KROM2PyxDebugInfo> records;
  std::vector<KROGeometry*> geometries;
};
std::vector<SavedModel> saved;

void Record(char* name, KROM2PyxDebugInfos& infos) {
  SavedModel m;
  m.name = name;
  for (long i = 0; i < infos.Size(); ++i) {
    m.records.push_back(*infos.Get(i));
    m.geometries.push_back(infos.GetGeometry(i));
  }
  saved.push_back(m);
}

// The record's field name read as a real, or -1e300 when absent.
double FigureOf(const KROM2PyxDebugInfo& record, const char* name) {
  int found = 0;
  const double v = record.GetDouble(name, &found);
  return found ? v : -1e300;
}

// The figures are written with 6 significant digits.
constexpr double kFigure = 1e-5;

class ProjectionErrorModelTest : public TranslatorFixture {
 protected:
  void SetUp() override {
    TranslatorFixture::SetUp();
    saved.clear();
    KROM2PyxSaveErrorModel = &Record;
  }
  void TearDown() override {
    KROM2PyxErrorModel = 0;
    KROM2PyxSaveErrorModel = &KROM2PyxSaveNoErrorModel;
    TranslatorFixture::TearDown();
  }
};

TEST_F(ProjectionErrorModelTest, APoorProjectionSavesItsModelWhenTheSwitchIsOn) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROCylinder* cylinder = factory->CreateCylinder(KROMathAxis(), 5, 0, 10, 0, KRO2PI);
  struct Case {
    const char* name;
    std::function<KROCurve*()> curve;
    KROSurface* surface;
    double tolerance;
    int on;         // the switch
    double gap;     // the kept pcurve's ends off the curve's, summed
    bool poor;      // a model is saved
  };
  const Case cases[] = {
      {"line on the plane", [&] { return factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)); },
       plane, 1, 1, 0, false},
      {"line 3 above the plane", [&] { return factory->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)); },
       plane, 1, 1, 6, true},
      {"line 3 above the plane, switch off",
       [&] { return factory->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)); }, plane, 1, 0, 6, false},
      {"line 3 above the plane, within twice 3.5",
       [&] { return factory->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)); }, plane, 3.5, 1, 6, false},
      {"generator line 2 off the cylinder",
       [&] { return factory->CreateLine(KROMathPoint(7, 0, 1), KROMathPoint(7, 0, 9)); }, cylinder, 1, 1, 4, true},
      {"generator line on the cylinder",
       [&] { return factory->CreateLine(KROMathPoint(0, 5, 1), KROMathPoint(0, 5, 9)); }, cylinder, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saved.clear();
    KROM2PyxErrorModel = c.on;
    KROCurve* curve = c.curve();
    const int before = factory->GetNbObjects();
    KROPCurve* pcurve = ProjectCurveOnSurface(factory, curve, c.surface, c.tolerance);
    // The pcurve is returned whatever its quality; the factory gains it alone.
    ASSERT_NE(pcurve, nullptr);
    EXPECT_EQ(factory->GetNbObjects(), before + 1);
    KROMathPoint cs, ce, ps, pe;
    GetCurveEnds(curve, cs, ce);
    GetCurveEnds(pcurve, ps, pe);
    EXPECT_NEAR(cs.DistanceTo(ps) + ce.DistanceTo(pe), c.gap, 1e-6);
    ASSERT_EQ(saved.size(), c.poor ? 1u : 0u);
    if (!c.poor) continue;
    const SavedModel& m = saved.front();
    EXPECT_EQ(m.name, "KROProjectionCrvSur_KO");
    // The curve with its figures, the surface, then the solutions.
    ASSERT_GE(m.geometries.size(), 3u);
    EXPECT_EQ(m.geometries[0], curve);
    EXPECT_EQ(m.records[0].GetField("role", nullptr), "curve");
    EXPECT_NEAR(FigureOf(m.records[0], "gap"), c.gap, kFigure);
    EXPECT_NEAR(FigureOf(m.records[0], "tolerance"), c.tolerance, kFigure * c.tolerance);
    EXPECT_EQ(m.geometries[1], c.surface);
    for (size_t i = 2; i < m.geometries.size(); ++i) {
      EXPECT_EQ(m.records[i].GetField("role", nullptr), "solution");
      EXPECT_NE(dynamic_cast<KROPCurve*>(m.geometries[i]), nullptr);
      EXPECT_NEAR(FigureOf(m.records[i], "distance"), c.gap / 2, kFigure);
    }
  }
  // A saver that raises changes nothing: the pcurve is returned, the second
  // projection's solutions leave the factory, nothing raises.
  KROM2PyxErrorModel = 1;
  KROM2PyxSaveErrorModel = [](char*, KROM2PyxDebugInfos&) { throw std::runtime_error("saver failed"); };
  KROCurve* above = factory->CreateLine(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3));
  const int before = factory->GetNbObjects();
  KROPCurve* pcurve = nullptr;
  EXPECT_NO_THROW(pcurve = ProjectCurveOnSurface(factory, above, plane, 1));
  EXPECT_NE(pcurve, nullptr);
  EXPECT_EQ(factory->GetNbObjects(), before + 1);
}

// Through the edge translation: an edge on a cylinder whose pcurve is a
// helix but whose 3D curve is a line 1 off the cylinder falls back to
// projecting that line, which is poor (its ends 1 off, tolerance 100 x the
// resolution); with the switch on the error model is saved and the edge
// still fails as before, the factory holding what it held plus the
// translated cylinder and line. A cone edge projected from its circle
// (a good projection) saves nothing.
TEST_F(ProjectionErrorModelTest, TheEdgeFallbackSavesAModelOnlyForAPoorProjection) {
  KROM2PyxErrorModel = 1;
  const int32_t cylinder = Quadric(KROLegacyCylinder, {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, {0, KRO2PI, 0, 0});
  const int32_t off = Edge(cylinder, Segment(model, KROMathPoint(6, 0, 1), KROMathPoint(6, 0, 9)),
                           Straight(0, 0.1, 1, 0.9));
  int before = factory->GetNbObjects();
  int orientation = 0;
  EXPECT_EQ(InternalErrorOf([&] { Transfer(off, orientation, KROGeomZimToPyx::Default); }),
            KROInteropWrongResultForEdge);
  EXPECT_EQ(factory->GetNbObjects(), before + 2);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "KROProjectionCrvSur_KO");
  ASSERT_GE(saved[0].geometries.size(), 3u);
  EXPECT_NE(dynamic_cast<KROLine*>(saved[0].geometries[0]), nullptr);
  EXPECT_NE(dynamic_cast<KROCylinder*>(saved[0].geometries[1]), nullptr);
  EXPECT_NEAR(FigureOf(saved[0].records[0], "gap"), 2, kFigure);
  const double tolerance = 100 * factory->GetResolution(0);
  EXPECT_NEAR(FigureOf(saved[0].records[0], "tolerance"), tolerance, kFigure * tolerance);

  saved.clear();
  const int32_t good = BulgingConeEdge();
  before = factory->GetNbObjects();
  const std::vector<KROGeometry*> results = Transfer(good, orientation, KROGeomZimToPyx::Default);
  EXPECT_FALSE(results.empty());
  EXPECT_EQ(factory->GetNbObjects(), before + 2 + static_cast<int>(results.size()));
  EXPECT_TRUE(saved.empty());
}

TEST_F(ProjectionErrorModelTest, DebugRecordsGrowByDoublingAndKeepTheirGeometry) {
  KROM2PyxDebugInfos infos(2);
  EXPECT_EQ(infos.Size(), 0);
  EXPECT_EQ(infos.GetCapacity(), 2);
  KROGeometry* marks[5];
  for (int i = 0; i < 5; ++i) {
    marks[i] = factory->CreateCartesianPoint(KROMathPoint(i, 0, 0));
    KROM2PyxDebugInfo* r = infos.Append(marks[i]);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->InfoEmpty());
  }
  EXPECT_EQ(infos.Size(), 5);
  EXPECT_EQ(infos.GetCapacity(), 8);  // 2, 4, 8
  for (long i = 0; i < 5; ++i) EXPECT_EQ(infos.GetGeometry(i), marks[i]);
  EXPECT_EQ(infos.Get(-1), nullptr);
  EXPECT_EQ(infos.Get(5), nullptr);
  EXPECT_EQ(KROM2PyxDebugInfos(0).GetCapacity(), 1);
}

}  // namespace
