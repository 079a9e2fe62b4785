// Round trips between the two model generations: newer bodies (the box, a
// boolean result and a revolution) translated into an older model and
// migrated back keep their faces, edges and vertices and their volume
// within A t; the older box B migrated to a newer body and translated back
// keeps its counts, its edge lengths and its volume. Every older model made
// is saved, read and saved again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROSurLimits.h"
#include "KROCrvLimits.h"
#include "KROTorus.h"
#include "KROCylinder.h"
#include "KROPointOnEdgeCurve.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybridFixtures.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROLoop.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxEngineZim.h"
#include "KROM2PyxTrace.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimTrace.h"
#include "KROPyxToZimTranslate.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSweep.h"
#include "KROTopologicalOperator.h"
#include "KROTrace.h"
#include "KROVertex.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

const double kPi = std::acos(-1.0);
// The newer mass properties' precision, and closed forms' share for exact
// (planar) round trips.
constexpr double kMassPrecision = 1.0e-9;
constexpr double kShare = 1.0e-6;
constexpr double kResolution = 0.001;

// The model frame, or turned 30 degrees about (1,2,3)/sqrt(14) and moved by
// (7,-4,2).
KROMathTransformation Placement(bool turned) {
  if (!turned) return KROMathTransformation();
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  return KROMathTransformation::Translation(KROMathVector(7, -4, 2)) *
         KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), axis, kPi / 6);
}

KROBody* Box(KROGeoFactory* f, const KROMathTransformation& t) {
  return kro_fixtures::MakeCuboid(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0), t * KROMathPoint(0, 20, 0),
                                  t * KROMathPoint(0, 0, 30));
}

// The box [0,20] x [0,20] x [0,10] less the through cylinder r = 5 about
// x = y = 10.
KROBody* HoledBlock(KROGeoFactory* f, const KROMathTransformation& t) {
  KROBody* box = kro_fixtures::MakeCuboid(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(20, 0, 0),
                                          t * KROMathPoint(0, 20, 0), t * KROMathPoint(0, 0, 10));
  KROBody* tool = kro_fixtures::MakeCylinder(f, t * KROMathPoint(10, 10, -1), t * KROMathPoint(10, 10, 11), 5);
  KROTopologicalOperator op(f);
  KROBody* cut = op.Diff(box, tool);
  op.RemoveBody(box);
  op.RemoveBody(tool);
  return cut;
}

// The rectangle [2,5] x [0,4] of the xz plane revolved a turn about z.
KROBody* Ring(KROGeoFactory* f, const KROMathTransformation& t) {
  KROPlane* plane = f->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(1, 0, 0), t * KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(2, 0), KROSurParam(5, 0), KROSurParam(5, 4), KROSurParam(2, 4)};
  KROBody* profile = KROPolygon(f, plane, corners, 4, nullptr);
  KRORevol revol(f, profile, t * KROMathAxis(), 0.0, 2 * kPi, nullptr);
  revol.Run();
  KROBody* ring = revol.GetResult();
  KROTopologicalOperator(f).RemoveBody(profile);
  return ring;
}

struct Shape {
  const char* name;
  std::function<KROBody*(KROGeoFactory*, const KROMathTransformation&)> make;
  double volume, area;
};

const Shape kShapes[] = {
    {"box 10 x 20 x 30", Box, 6000, 2200},
    {"box minus a through cylinder", HoledBlock, 4000 - 250 * kPi, 1600 + 50 * kPi},
    {"rectangle revolved a turn", Ring, 84 * kPi, 98 * kPi},
};

struct Counts {
  int faces = 0, edges = 0, vertices = 0;
  bool operator==(const Counts& o) const { return faces == o.faces && edges == o.edges && vertices == o.vertices; }
};

Counts CountsOf(const KROBody* body) {
  return {kro_fixtures::CountCells(body, 2), kro_fixtures::CountCells(body, 1), kro_fixtures::CountCells(body, 0)};
}

std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.faces << "/" << c.edges << "/" << c.vertices;
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    newer = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    back = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  }
  void TearDown() override {
    PLXCloseRootContainer(back);
    PLXCloseRootContainer(newer);
    for (NOVRAModel* m : models) NOVRAModel::Close(m);
  }
  // A new older model and its solid container's factory.
  NOVRAModel* NewModel(const char* name, KROGeoFactory*& zim) {
    NOVRAModel* model = NOVRAModel::Create(name);
    models.push_back(model);
    int32_t anchor = 0, err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
    return model;
  }
  // The older solid the newer body gives in build mode 1 (0 on failure).
  int32_t Down(KROBody* body, KROGeoFactory* zim) {
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(body->GetFactory(), objects, 1, 1, zim, code);
    EXPECT_EQ(code, 0);
    if (r.Size() != 1 || !r[1]) return 0;
    const int32_t solid = GetNOVRAJele(r[1]);
    r[1]->Release();
    return solid;
  }
  // The older model saves, reads back and saves to the same bytes.
  void ExpectSavedAlike(NOVRAModel* model) {
    KROZimReleaseViews(model->GetNumber());
    std::vector<std::vector<unsigned char>> first, second;
    int32_t err = 0;
    ASSERT_EQ(gimwriteRecords(model, first, err), 0);
    NOVRAModel* read = nullptr;
    ASSERT_EQ(gimreadRecords(first, read, err), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(gimwriteRecords(read, second, err), 0);
    EXPECT_EQ(first, second);
    NOVRAModel::Close(read);
  }
  // Faces, face uses, distinct edges and their length of an older solid,
  // walked through the store's routines.
  struct OlderCounts {
    int faces = 0, uses = 0, edges = 0;
    double length = 0;
  };
  OlderCounts CountOlder(NOVRAModel* model, int32_t solid) {
    OlderCounts c;
    model->EntityFromJele(solid)->MakeCurrent();
    std::set<int32_t> curves;
    auto links = [](int32_t element) {
      std::vector<int32_t> out;
      EXPECT_EQ(KROLegacyLinks(element, out), 0);
      return out;
    };
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      previous = next;
      for (int32_t face : links(next)) {
        ++c.faces;
        for (int32_t loop : links(face))
          for (int32_t use : links(loop)) {
            ++c.uses;
            int32_t curve = 0, existing = 0, err = 0;
            EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
            if (!curves.insert(curve).second) continue;
            double length = 0;
            EXPECT_EQ(ysismp(use, length, err), 0);
            c.length += length;
          }
      }
    }
    c.edges = static_cast<int>(curves.size());
    return c;
  }
  KROGeoFactory* newer = nullptr;
  KROGeoFactory* back = nullptr;
  std::vector<NOVRAModel*> models;
};

// The curve tolerance of an older model: the fitting keeps within it.
double AreaOf(const KROBody* body) {
  double area = 0;
  for (KROCell* face : kro_fixtures::CellsOf(body, 2)) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(face)));
    area += mp->GetArea();
  }
  return area;
}

double CurveTolerance(NOVRAModel* model) {
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  EXPECT_EQ(girtol(model, point, curve, t3, t4, t5, err), 0);
  return curve;
}

}  // namespace

// Newer to older to newer: the body migrated back keeps its cells and, within
// A t, its volume.
class NewerOlderNewer : public RoundTrip, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(NewerOlderNewer, KeepsCellsAndVolume) {
  const Shape& s = kShapes[GetParam().first];
  const bool turned = GetParam().second;
  SCOPED_TRACE(std::string(s.name) + (turned ? ", turned" : ", in place"));
  KROBody* body = s.make(newer, Placement(turned));
  ASSERT_NE(body, nullptr);
  const Counts before = CountsOf(body);
  KROGeoFactory* zim = nullptr;
  NOVRAModel* model = NewModel("newer older newer", zim);
  const int32_t solid = Down(body, zim);
  ASSERT_NE(solid, 0);
  std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
  KROBody* migrated = engine->Transfer(solid);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
  ASSERT_NE(migrated, nullptr);
  KROBodyChecker checker(migrated);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(CountsOf(migrated), before);
  KRODynMassProperties3DPLX mass(migrated, kMassPrecision);
  EXPECT_NEAR(mass.GetVolume(), s.volume, s.area * CurveTolerance(model));
  engine->LeastTransferDone();
  engine.reset();
  ExpectSavedAlike(model);
}

INSTANTIATE_TEST_SUITE_P(BoxBooleanSweep, NewerOlderNewer,
                         ::testing::Values(std::make_pair(0, false), std::make_pair(0, true), std::make_pair(1, false),
                                           std::make_pair(1, true), std::make_pair(2, false), std::make_pair(2, true)));

// Older to newer to older: the box B (a solid 254/1 of one lump) migrated to
// a newer body and translated back into a new older model keeps its counts,
// its edges adding to 240 and its volume 6000; both older models save, read
// and save to the same bytes, the first one unchanged by the migration.
TEST_F(RoundTrip, OlderBoxMigratedAndTranslatedBack) {
  NOVRAModel* model = NOVRAModel::Create("B");
  models.push_back(model);
  int32_t err = 0;
  const int32_t solid = kro_legacy_fixtures::MakeB(model);
  ASSERT_NE(solid, 0);
  const OlderCounts first = CountOlder(model, solid);
  EXPECT_EQ(first.faces, 6);
  EXPECT_EQ(first.uses, 24);
  EXPECT_EQ(first.edges, 12);
  EXPECT_NEAR(first.length, 240, 240 * kShare);
  std::vector<std::vector<unsigned char>> before, after;
  ASSERT_EQ(gimwriteRecords(model, before, err), 0);
  std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
  KROBody* migrated = engine->Transfer(solid);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
  ASSERT_NE(migrated, nullptr);
  KROBodyChecker checker(migrated);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(CountsOf(migrated), (Counts{6, 12, 8}));
  KRODynMassProperties3DPLX mass(migrated, kMassPrecision);
  EXPECT_NEAR(mass.GetVolume(), 6000, 6000 * kShare);
  engine->LeastTransferDone();
  engine.reset();
  ASSERT_EQ(gimwriteRecords(model, after, err), 0);
  EXPECT_EQ(after, before);
  // Back into a new older model.
  KROGeoFactory* zim = nullptr;
  NOVRAModel* again = NewModel("B again", zim);
  const int32_t solidAgain = Down(migrated, zim);
  ASSERT_NE(solidAgain, 0);
  const OlderCounts second = CountOlder(again, solidAgain);
  EXPECT_EQ(second.faces, 6);
  EXPECT_EQ(second.uses, 24);
  EXPECT_EQ(second.edges, 12);
  EXPECT_NEAR(second.length, 240, 240 * kShare);
  double volume = 0, centre[3];
  ASSERT_EQ(ansvo(again, solidAgain, volume, centre, err), 0);
  EXPECT_NEAR(volume, 6000, 6000 * kShare);
  EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(KROMathPoint(5, 10, 15)), 30 * kShare);
  ExpectSavedAlike(model);
  ExpectSavedAlike(again);
}

namespace {

// D: the box 20 x 10 x 10 whose bottom (z = 0) lies on a degree-one NURBS
// plane with one simple knot at x = 10 (two C2 pieces), parameterised as
// the box's bottom plane (u along y, v along x), so that the face and its
// uses only change support. Answers the solid (0 on failure).
int32_t MakeD(NOVRAModel* model) {
  const double corner[3] = {0, 0, 0}, lengths[3] = {20, 10, 10};
  int32_t solid = 0, err = 0;
  if (KROLegacyMakeBox(model, corner, lengths, solid, err)) return 0;
  double poles[6 * 3];
  const double xs[3] = {0, 10, 20}, ys[2] = {0, 10};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) {
      double* p = poles + 3 * (2 * j + i);
      p[0] = xs[j];
      p[1] = ys[i];
      p[2] = 0;
    }
  const double knotsU[2] = {0, 10}, knotsV[3] = {0, 10, 20}, limits[4] = {0, 10, 0, 20};
  const int32_t multsU[2] = {2, 2}, multsV[3] = {2, 1, 2};
  int32_t nurbs = 0;
  if (KROLegacyMakeNurbsSurface(model, 1, 1, 2, 3, poles, nullptr, 2, knotsU, multsU, 3, knotsV, multsV, limits, nurbs,
                                err))
    return 0;
  model->EntityFromJele(solid)->MakeCurrent();
  std::vector<int32_t> faces;
  int32_t previous = 0, lump = 0;
  if (lecchn(KROLegacyChainMembers, solid, previous, lump) || lump == solid) return 0;
  KROLegacyLinks(lump, faces);
  for (int32_t face : faces) {
    std::vector<int32_t> loops, uses;
    KROLegacyLinks(face, loops);
    for (int32_t loop : loops) KROLegacyLinks(loop, uses);
    bool bottom = !uses.empty();
    for (int32_t use : uses) {
      double ends[6];
      if (tmnext(use, ends, err) || std::fabs(ends[2]) > kResolution || std::fabs(ends[5]) > kResolution)
        bottom = false;
    }
    if (!bottom) continue;
    if (KROLegacySetSupport(face, nurbs, err)) return 0;
    for (int32_t use : uses)
      if (KROLegacySetSupport(use, nurbs, err)) return 0;
    return solid;
  }
  return 0;
}

}  // namespace

// D the same way: its bottom on two C2 pieces becomes two newer faces (7
// faces, 15 edges, 10 vertices), which the translation back keeps: 15 older
// edges adding up to 170, volume 2000.
TEST_F(RoundTrip, OlderSplitBottomBoxMigratedAndTranslatedBack) {
  NOVRAModel* model = NOVRAModel::Create("D");
  models.push_back(model);
  int32_t err = 0;
  const int32_t solid = MakeD(model);
  ASSERT_NE(solid, 0);
  double volume = 0;
  ASSERT_EQ(ansvo(model, solid, volume, nullptr, err), 0);
  EXPECT_NEAR(volume, 2000, 2000 * kShare);
  std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
  KROBody* migrated = engine->Transfer(solid);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
  ASSERT_NE(migrated, nullptr);
  KROBodyChecker checker(migrated);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(CountsOf(migrated), (Counts{7, 15, 10}));
  // The faces y = 0 and y = 10 meet the split bottom twice: 5 edges each.
  int fiveSided = 0;
  for (KROCell* face : kro_fixtures::CellsOf(migrated, 2)) {
    int uses = 0;
    for (int32_t l = 1; l <= face->GetNbDomains(); ++l) uses += face->GetDomain(l)->GetNbCellUses();
    if (uses == 5) ++fiveSided;
  }
  EXPECT_EQ(fiveSided, 2);
  KRODynMassProperties3DPLX mass(migrated, kMassPrecision);
  EXPECT_NEAR(mass.GetVolume(), 2000, 2000 * kShare);
  engine->LeastTransferDone();
  engine.reset();
  KROGeoFactory* zim = nullptr;
  NOVRAModel* again = NewModel("D again", zim);
  const int32_t solidAgain = Down(migrated, zim);
  ASSERT_NE(solidAgain, 0);
  const OlderCounts second = CountOlder(again, solidAgain);
  EXPECT_EQ(second.faces, 7);
  EXPECT_EQ(second.uses, 30);
  EXPECT_EQ(second.edges, 15);
  EXPECT_NEAR(second.length, 170, CurveTolerance(again));
  ASSERT_EQ(ansvo(again, solidAgain, volume, nullptr, err), 0);
  EXPECT_NEAR(volume, 2000, 1000 * CurveTolerance(again));
  ExpectSavedAlike(model);
  ExpectSavedAlike(again);
}

// A cone less a turned box (the invariant harness's seed 6 of its cut
// solids), translated into an older model and migrated back: a valid body
// of the same cells, nothing recorded, its volume within A t. (A face was
// refused and recorded: its pcurve ended about 7 resolutions from a vertex
// made at a join of the older fitting's pieces.)
TEST_F(RoundTrip, CutConeMigratedBackKeepsEveryFace) {
  KROBody* cone = kro_test::BuildCone(newer, KROMathPoint(-4.1695645385351998, -1.5409992360486344, 0.48006958847149933),
                                      KROMathPoint(4.1695645385351998, 1.5409992360486344, -0.48006958847149933),
                                      3.1014843931631404)
                      .body;
  KROBody* tool = kro_test::BuildCuboid(newer, KROMathPoint(-2.7446565108807905, -3.41385361359856, -2.8125884254692983),
                                        KROMathPoint(1.4862445484857703, -4.808000596718724, 1.0032570008314776),
                                        KROMathPoint(-0.74949341900716648, -4.088511931351607, -5.2712599514919578),
                                        KROMathPoint(-0.43587083681557548, 3.5160445466438777, -2.8406155410552039))
                      .body;
  KROBody* body = KROTopologicalOperator(newer).Diff(cone, tool);
  ASSERT_NE(body, nullptr);
  const Counts before = CountsOf(body);
  ASSERT_EQ(before.faces, 4);
  KROGeoFactory* zim = nullptr;
  NOVRAModel* model = NewModel("cut cone", zim);
  const int32_t solid = Down(body, zim);
  ASSERT_NE(solid, 0);
  std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
  KROBody* migrated = nullptr;
  try {
    migrated = engine->Transfer(solid);
  } catch (KROErrorThrow&) {
    migrated = nullptr;
  }
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  KROListPtrKROError errors;
  const int failures = engine->GetUnsuccessfullJeles(failed, geometries, errors);
  for (int i = 1; i <= errors.Size(); ++i)
    if (errors[i]) errors[i]->Release();
  engine->LeastTransferDone();
  EXPECT_EQ(failures, 0);
  ASSERT_NE(migrated, nullptr);
  EXPECT_EQ(KROBodyChecker(migrated).Run(), 0);
  EXPECT_EQ(CountsOf(migrated), before);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(migrated), KROBodyChecker::ComputeVolume(body),
              AreaOf(body) * CurveTolerance(model));
  ExpectSavedAlike(model);
}

// Cut solids of the invariant harness (a turned box less a box, its seed 18
// as the optimised build draws it, which leaves a sliver apart from the
// rest; a box less a spline solid, its seed 23 as the sanitizer build draws
// it) translated into an older model and migrated back: a valid body of the
// same cells, nothing recorded, its volume within A t. (The sliver's lump was read as a cavity of
// the other lump's volume: a body the checker refuses, once answered as a
// success, then recorded and not returned.)
TEST_F(RoundTrip, CutSolidsMigratedBackKeepTheirCells) {
  const std::pair<const char*, std::function<KROBody*(KROGeoFactory*)>> cases[] = {
      {"turned box less a box",
       [](KROGeoFactory* f) {
         KROBody* box =
             kro_test::BuildCuboid(f, KROMathPoint(1.2128205291852727, -5.540877317543516, -4.2479075968662183),
                                   KROMathPoint(2.5445896681691762, -6.5667777350270073, -0.78706266268668834),
                                   KROMathPoint(5.528796557791706, 2.8004428661657057, -3.4361173454187197),
                                   KROMathPoint(-6.8605656967756108, -1.7745424486822148, -0.024727588760809383))
                 .body;
         KROBody* tool =
             kro_test::BuildCuboid(f, KROMathPoint(-6.7965175232113744, -2.6935991318805774, -0.62418246999063642),
                                   KROMathPoint(2.2417115479212963, -2.6935991318805774, -0.62418246999063642),
                                   KROMathPoint(-6.7965175232113744, 2.1457079265087371, -0.62418246999063642),
                                   KROMathPoint(-6.7965175232113744, -2.6935991318805774, 2.7523377592099663))
                 .body;
         return KROTopologicalOperator(f).Diff(box, tool);
       }},
      {"box less a spline solid",
       [](KROGeoFactory* f) {
         KROBody* box =
             kro_test::BuildCuboid(f, KROMathPoint(-4.1586737707968897, -3.3595263945824003, -4.6042067644995477),
                                   KROMathPoint(4.1586737707968897, -3.3595263945824003, -4.6042067644995477),
                                   KROMathPoint(-4.1586737707968897, 3.3595263945824003, -4.6042067644995477),
                                   KROMathPoint(-4.1586737707968897, -3.3595263945824003, 4.6042067644995477))
                 .body;
         KROBody* tool = kro_test::BuildSplineTopBox(
                             f, KROMathPoint(-8.4678213740829804, -3.6162918365821799, -2.6959098034974547),
                             KROMathVector(3.3150920650091447, 1.8532403808258795, -5.4306669228314268),
                             KROMathVector(3.0504020394741778, 8.0336716423125392, 4.6036128978691124),
                             KROMathVector(5.5156124921225373, -3.3655432487375907, 2.2184388631300869),
                             -0.41480041032436032)
                             .body;
         return KROTopologicalOperator(f).Diff(box, tool);
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.first);
    KROBody* body = row.second(newer);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(KROBodyChecker(body).Run(), 0);
    const Counts before = CountsOf(body);
    KROGeoFactory* zim = nullptr;
    NOVRAModel* model = NewModel(row.first, zim);
    const int32_t solid = Down(body, zim);
    ASSERT_NE(solid, 0);
    std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
    KROBody* migrated = nullptr;
    try {
      migrated = engine->Transfer(solid);
    } catch (KROErrorThrow&) {
      migrated = nullptr;
    }
    std::vector<int> failed;
    KROListPtrKROGeometry geometries;
    KROListPtrKROError errors;
    const int failures = engine->GetUnsuccessfullJeles(failed, geometries, errors);
    for (int i = 1; i <= errors.Size(); ++i)
      if (errors[i]) errors[i]->Release();
    engine->LeastTransferDone();
    engine.reset();
    EXPECT_EQ(failures, 0);
    ASSERT_NE(migrated, nullptr);
    KROBodyChecker checker(migrated);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(CountsOf(migrated), before);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(migrated), KROBodyChecker::ComputeVolume(body),
                AreaOf(body) * CurveTolerance(model));
    ExpectSavedAlike(model);
  }
}

namespace {

// What one newer-to-older-to-newer round trip gives: the counts before and
// after, the volumes, the area, the failures recorded and the checker's
// answer on the body migrated back (none: -1).
// The objects of a factory that no body there uses: neither a body nor
// reached from one.
int UnusedObjects(KROGeoFactory* f) {
  KROGeometryVector all;
  f->GetObjects(all);
  std::set<const KROGeometry*> used;
  for (KROGeometry* g : all)
    if (dynamic_cast<KROBody*>(g)) {
      used.insert(g);
      std::vector<KROGeometry*> links;
      g->GetLinks(links, 1);
      used.insert(links.begin(), links.end());
    }
  int unused = 0;
  for (KROGeometry* g : all)
    if (g && !used.count(g)) ++unused;
  return unused;
}

struct Trip {
  Counts before, after;
  double volume = 0, migratedVolume = 0, area = 0, tolerance = 0;
  int failures = -1, checker = -1;
  bool migrated = false;
};


}  // namespace

class RoundTripShapes : public RoundTrip {
 protected:
  Trip Run(KROBody* body, const char* name) {
    Trip trip;
    trip.before = CountsOf(body);
    trip.volume = KROBodyChecker::ComputeVolume(body);
    trip.area = AreaOf(body);
    KROGeoFactory* zim = nullptr;
    NOVRAModel* model = NewModel(name, zim);
    trip.tolerance = CurveTolerance(model);
    const int32_t solid = Down(body, zim);
    EXPECT_NE(solid, 0);
    if (!solid) return trip;
    std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
    KROBody* migrated = nullptr;
    try {
      migrated = engine->Transfer(solid);
    } catch (KROErrorThrow&) {
      migrated = nullptr;
    }
    std::vector<int> failed;
    KROListPtrKROGeometry geometries;
    KROListPtrKROError errors;
    trip.failures = engine->GetUnsuccessfullJeles(failed, geometries, errors);
    for (int i = 1; i <= errors.Size(); ++i)
      if (errors[i]) errors[i]->Release();
    engine->LeastTransferDone();
    engine.reset();
    // Once the migration ends, the factory holds the bodies and what they
    // use, nothing else (the pieces joined into one pcurve stayed).
    EXPECT_EQ(UnusedObjects(back), 0);
    if (migrated) {
      trip.migrated = true;
      trip.after = CountsOf(migrated);
      trip.migratedVolume = KROBodyChecker::ComputeVolume(migrated);
      KROBodyChecker checker(migrated);
      trip.checker = checker.Run();
    }
    ExpectSavedAlike(model);
    return trip;
  }
};

namespace {

using ShapeMaker = std::function<KROBody*(KROGeoFactory*, const KROMathTransformation&)>;

KROBody* Less(KROGeoFactory* f, KROBody* body, KROBody* tool) {
  KROTopologicalOperator op(f);
  KROBody* cut = op.Diff(body, tool);
  op.RemoveBody(body);
  op.RemoveBody(tool);
  return cut;
}

// The box [-10,10] x [-10,10] x [5,15] turned 0.5 rad about the x axis
// through (0,0,5): its bottom face cuts the solids below obliquely.
KROBody* ObliqueBlock(KROGeoFactory* f, const KROMathTransformation& t) {
  const KROMathTransformation r =
      t * KROMathTransformation::Rotation(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), 0.5);
  return kro_fixtures::MakeCuboid(f, r * KROMathPoint(-10, -10, 5), r * KROMathPoint(10, -10, 5),
                                  r * KROMathPoint(-10, 10, 5), r * KROMathPoint(-10, -10, 15));
}

KROBody* Cylinder(KROGeoFactory* f, const KROMathTransformation& t) {
  return kro_fixtures::MakeCylinder(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(0, 0, 10), 5);
}

KROBody* Cone(KROGeoFactory* f, const KROMathTransformation& t) {
  return kro_test::BuildCone(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(0, 0, 10), 5).body;
}

}  // namespace

// Primitives and cuts whose edges are lines, circles or iso curves of their
// surfaces, in place and turned: each keeps its faces, edges and vertices,
// no older element is recorded as failed, the checker takes the body and its
// volume is within A t of the original's. Two solids apart (two boxes, a
// cylinder cut in two) go down as one older solid of two lumps and come
// back as two volumes, neither a cavity of the other.
TEST_F(RoundTripShapes, VariedShapesKeepCellsAndVolume) {
  const std::pair<const char*, ShapeMaker> rows[] = {
      {"cylinder of two halves", Cylinder},
      {"cone", Cone},
      {"cylinder closing on a seam",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return kro_test::BuildSeamedCylinder(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(0, 0, 10), 5).body;
       }},
      {"sphere",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return kro_test::BuildSphere(f, t * KROMathAxis(KROMathPoint(1, 2, 3)), 4).body;
       }},
      {"torus",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return kro_test::BuildTorus(f, t * KROMathAxis(KROMathPoint(1, 2, 3)), 6, 2).body;
       }},
      {"box less a box over its corner",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f, kro_fixtures::MakeCuboid(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                                 t * KROMathPoint(0, 10, 0), t * KROMathPoint(0, 0, 10)),
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(5, 5, 5), t * KROMathPoint(15, 5, 5),
                                              t * KROMathPoint(5, 15, 5), t * KROMathPoint(5, 5, 15)));
       }},
      {"cylinder less a box along its axis",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f, Cylinder(f, t),
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(2, -10, 5), t * KROMathPoint(10, -10, 5),
                                              t * KROMathPoint(2, 10, 5), t * KROMathPoint(2, -10, 15)));
       }},
      {"cone less its tip",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f, Cone(f, t),
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(-10, -10, 6), t * KROMathPoint(10, -10, 6),
                                              t * KROMathPoint(-10, 10, 6), t * KROMathPoint(-10, -10, 15)));
       }},
      {"sphere less a slab",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f, kro_fixtures::MakeSphere(f, t * KROMathPoint(0, 0, 0), 4),
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(1, -10, -10), t * KROMathPoint(10, -10, -10),
                                              t * KROMathPoint(1, 10, -10), t * KROMathPoint(1, -10, 10)));
       }},
      {"two boxes apart",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         KROBody* a = kro_fixtures::MakeCuboid(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(4, 0, 0),
                                               t * KROMathPoint(0, 5, 0), t * KROMathPoint(0, 0, 6));
         KROBody* b = kro_fixtures::MakeCuboid(f, t * KROMathPoint(8, 0, 0), t * KROMathPoint(11, 0, 0),
                                               t * KROMathPoint(8, 5, 0), t * KROMathPoint(8, 0, 6));
         KROTopologicalOperator op(f);
         KROBody* both = op.Union(a, b);
         op.RemoveBody(a);
         op.RemoveBody(b);
         return both;
       }},
      {"cylinder cut in two by a slab across it",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f, Cylinder(f, t),
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(-10, -10, 4), t * KROMathPoint(10, -10, 4),
                                              t * KROMathPoint(-10, 10, 4), t * KROMathPoint(-10, -10, 6)));
       }},
      {"box less a ball at its corner",
       [](KROGeoFactory* f, const KROMathTransformation& t) {
         return Less(f,
                     kro_fixtures::MakeCuboid(f, t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                              t * KROMathPoint(0, 10, 0), t * KROMathPoint(0, 0, 10)),
                     kro_fixtures::MakeSphere(f, t * KROMathPoint(10, 10, 10), 4));
       }},
  };
  for (const auto& row : rows)
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(row.first) + (turned ? ", turned" : ", in place"));
      KROBody* body = row.second(newer, Placement(turned));
      ASSERT_NE(body, nullptr);
      ASSERT_EQ(KROBodyChecker(body).Run(), 0);
      const Trip trip = Run(body, row.first);
      EXPECT_EQ(trip.failures, 0);
      ASSERT_TRUE(trip.migrated);
      EXPECT_EQ(trip.checker, 0);
      EXPECT_EQ(trip.after, trip.before);
      EXPECT_NEAR(trip.migratedVolume, trip.volume, trip.area * trip.tolerance);
    }
}

// A cylinder whose circles are each one closed edge with one vertex (a disc
// of one closed edge extruded 10 along its normal: 3/3/2), in place and
// turned: translated down and migrated back, each circle stays one closed
// edge with its one vertex, the volume 250 pi within A t, every run (the
// older face's loop runs each circle in the sense its seam's sides say,
// not the sense of whichever end it meets first).
TEST_F(RoundTripShapes, CylinderOfClosedEdgesKeepsThem) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "in place");
    const KROMathTransformation t = Placement(turned);
    kro_test::Solid s;
    kro_test::StartPlanarSkin(newer, s);
    KROPlane* plane =
        newer->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(1, 0, 0), t * KROMathVector(0, 1, 0));
    KROFace* face = s.faces[0];
    face->SetSurface(plane, 1);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    KROVertex* v = kro_test::NewVertex(newer, s.body);
    KROPCircle* circle = newer->CreatePCircle(5, KROSurParam(0, 0), 0.0, 2 * kPi, plane);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(newer, {static_cast<KROCurve*>(circle)}), v, v);
    face->AddBoundingCell(e, 1, loop, circle);
    loop->Done();
    s.shell->AddCell(face, 1);
    s.body->Completed(1, "disc");
    KROPrism prism(newer, s.body, KROMathDirection(t * KROMathVector(0, 0, 1)), 0.0, 10.0, nullptr);
    prism.Run();
    KROBody* body = prism.GetResult();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(CountsOf(body), (Counts{3, 3, 2}));
    const Trip trip = Run(body, "cylinder of closed edges");
    EXPECT_EQ(trip.failures, 0);
    ASSERT_TRUE(trip.migrated);
    EXPECT_EQ(trip.checker, 0);
    EXPECT_EQ(trip.after, (Counts{3, 3, 2}));
    EXPECT_NEAR(trip.migratedVolume, 250 * kPi, 150 * kPi * trip.tolerance);
  }
}

// A cylinder and a cone cut by one oblique plane (one elliptic edge round
// the solid), in place and turned: the older fitting leaves the cut edge's
// pcurves in pieces joined below C2, at other places on each face, and the
// two faces' pcurves some resolutions apart. The pieces of one pcurve on
// one surface are one pcurve again, so the edge is one edge with no vertex
// at the pieces' joins (where the two pcurves' ends missed each other and
// the plane's face was refused): every face kept, nothing recorded, the
// counts and the volume kept.
TEST_F(RoundTripShapes, ObliqueCutsKeepEveryFace) {
  const std::pair<const char*, ShapeMaker> rows[] = {
      {"cylinder less an oblique block",
       [](KROGeoFactory* f, const KROMathTransformation& t) { return Less(f, Cylinder(f, t), ObliqueBlock(f, t)); }},
      {"cone less an oblique block",
       [](KROGeoFactory* f, const KROMathTransformation& t) { return Less(f, Cone(f, t), ObliqueBlock(f, t)); }},
  };
  for (const auto& row : rows)
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(row.first) + (turned ? ", turned" : ", in place"));
      KROBody* body = row.second(newer, Placement(turned));
      ASSERT_NE(body, nullptr);
      ASSERT_EQ(KROBodyChecker(body).Run(), 0);
      const Trip trip = Run(body, row.first);
      EXPECT_EQ(trip.failures, 0);
      ASSERT_TRUE(trip.migrated);
      EXPECT_EQ(trip.checker, 0);
      EXPECT_EQ(trip.after, trip.before);
      EXPECT_NEAR(trip.migratedVolume, trip.volume, trip.area * trip.tolerance);
    }
}

// A cone cut along its axis by a plane off the axis (a hyperbolic edge),
// in place and turned: each cut edge's pcurves come in pieces (three on
// each face, joined at other places), which made an edge per stretch
// (4/15/13 in place, 4/13/11 turned, for 4/7/5); one edge of one older
// edge keeps the counts.
TEST_F(RoundTripShapes, ConeCutAlongItsAxisKeepsItsEdges) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "in place");
    const KROMathTransformation t = Placement(turned);
    KROBody* body =
        Less(newer, Cone(newer, t),
             kro_fixtures::MakeCuboid(newer, t * KROMathPoint(1, -10, -1), t * KROMathPoint(10, -10, -1),
                                      t * KROMathPoint(1, 10, -1), t * KROMathPoint(1, -10, 15)));
    ASSERT_NE(body, nullptr);
    const Trip trip = Run(body, "cone cut along its axis");
    EXPECT_EQ(trip.before, (Counts{4, 7, 5}));
    EXPECT_EQ(trip.failures, 0);
    ASSERT_TRUE(trip.migrated);
    EXPECT_EQ(trip.checker, 0);
    EXPECT_EQ(trip.after, trip.before);
    EXPECT_NEAR(trip.migratedVolume, trip.volume, trip.area * trip.tolerance);
  }
}

// A turned torus less a spline solid (the invariant harness's seed 42 of
// its cut solids): translated down (code 0) and migrated back, counts,
// checker and volume kept. The cut leaves one torus face's pcurve a period
// away from the torus's box, which the older torus, fitted over that box,
// did not hold: the face was refused (code 1) and the older solid open.
// Migrated back, its seam v-edges with a corner end were carried onto the
// other side's wrong stretch (the side closes on itself at the corner).
TEST_F(RoundTripShapes, TorusLessASplineSolidGoesDownAndBack) {
  const KROMathAxis axis(KROMathPoint(0, 0, 0),
                         KROMathDirection(-0.55306116009967632, -0.62258614964376335, -0.55363330775970643),
                         KROMathDirection(-0.82277323978844297, 0.30364090442742803, 0.48046477190999437),
                         KROMathDirection(-0.13102499409360654, 0.72124107441981355, -0.68017921424615979));
  KROBody* torus = kro_test::BuildTorus(newer, axis, 3.1140905056207386, 2.2759877301291049).body;
  KROBody* tool = kro_test::BuildSplineTopBox(
                      newer, KROMathPoint(5.2724632126143147, 0.49394130955238136, -3.9736223311718915),
                      KROMathVector(-0.55704183437168897, -7.0903888014208709, 0.33410681512629919),
                      KROMathVector(-4.6832366621884756, 0.67138253150071436, 6.4398699586738317),
                      KROMathVector(-3.5678896145701753, 0.15726814642333392, -2.6110556026397425), -2.0687744567848476)
                      .body;
  KROBody* body = Less(newer, torus, tool);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(KROBodyChecker(body).Run(), 0);
  const Trip trip = Run(body, "torus less a spline solid");
  EXPECT_EQ(trip.failures, 0);
  ASSERT_TRUE(trip.migrated);
  EXPECT_EQ(trip.checker, 0);
  EXPECT_EQ(trip.after, trip.before);
  EXPECT_NEAR(trip.migratedVolume, trip.volume, trip.area * trip.tolerance);
}

// A torus (its faces on four objects of one torus with one
// parametrisation, cut at the angles 0 and pi about its axis and at its two
// equators) less a coaxial cylinder of radius R (the inner half of its
// tube) and less a quarter turn, from 0.3 rad about the axis, of all below
// z = c (the bottom of the tube there and a strip of its top along the
// outer equator), in place and turned. The top's piece and the bottom's
// pieces either side of the quarter turn share stretches of the outer
// equator, the seam circle of the torus's second parameter, and merge into
// one face running across the seam there, within one period. That face
// goes down as one older face whose loop lies unbroken on the older torus
// (carried pcurve by pcurve, it broke at the older surface's border and
// the face came back covering the wrong part of the torus, the counts and
// the checker unchanged) and comes back with its cells. Volume by Pappus:
// the outer half disc of the tube turned a whole turn about the axis, less
// its part below z = c turned a quarter.
TEST_F(RoundTripShapes, TorusFaceMergedAcrossTheSeamComesBackWithItsVolume) {
  const double R = 5, m = 2, L = 2 * (R + m);
  struct Row {
    double c;
    bool turned;
  };
  const Row rows[] = {{0.5, false}, {0.5, true}, {1.2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("c = ") + std::to_string(row.c) + (row.turned ? ", turned" : ""));
    const KROMathTransformation t = Placement(row.turned);
    const KROMathAxis axis(t * KROMathPoint(0, 0, 0), KROMathDirection(t * KROMathVector(1, 0, 0)),
                           KROMathDirection(t * KROMathVector(0, 1, 0)), KROMathDirection(t * KROMathVector(0, 0, 1)));
    KROBody* ring = Less(newer, kro_test::BuildTorus(newer, axis, R, m).body,
                         kro_fixtures::MakeCylinder(newer, t * KROMathPoint(0, 0, -L), t * KROMathPoint(0, 0, L), R));
    const KROMathTransformation w =
        t * KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.3);
    KROBody* body = Less(newer, ring,
                         kro_fixtures::MakeCuboid(newer, w * KROMathPoint(0, 0, -L), w * KROMathPoint(L, 0, -L),
                                                  w * KROMathPoint(0, L, -L), w * KROMathPoint(0, 0, row.c)));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(KROBodyChecker(body).Run(), 0);
    // The outer half disc (x' >= 0 from the tube's centre line) below z = c:
    // its area and its first moment in x'.
    const double c = row.c, h = std::sqrt(m * m - c * c);
    const double area = (c * h + m * m * std::asin(c / m) + m * m * kPi / 2) / 2;
    const double moment = (m * m * c - c * c * c / 3 + 2 * m * m * m / 3) / 2;
    const double volume = kPi * kPi * R * m * m + 4 * kPi * m * m * m / 3 - kPi / 2 * (R * area + moment);
    const Trip trip = Run(body, "torus less a quarter of its bottom");
    EXPECT_NEAR(trip.volume, volume, volume * kMassPrecision);
    // Ten faces made by the cuts (five of the torus, two of the cylinder,
    // three of the quarter), two merged across the seam.
    EXPECT_EQ(trip.before.faces, 9);
    EXPECT_EQ(trip.failures, 0);
    ASSERT_TRUE(trip.migrated);
    EXPECT_EQ(trip.checker, 0);
    EXPECT_EQ(trip.after, trip.before);
    EXPECT_NEAR(trip.migratedVolume, volume, trip.area * trip.tolerance);
  }
}

// A turned cone less a spline solid (the invariant harness's seed 138 of
// its cut solids): translated down, migrated back, counts, checker and
// volume kept. The translation down raised "Geometry missing" (0x20004 of
// the edge converter): a cut edge, a short piece of the curve where the
// cone meets the spline solid, keeps the whole curve's edge curve; the
// pcurve the face splitter cut the spline solid's planar side with covers
// the piece only, the whole curve's edge curve could not hold it, and the
// use's ends had no parameter on it. The use now ends on an edge curve of
// its own holding the pcurve over the piece's range.
TEST_F(RoundTripShapes, ConeLessASplineSolidGoesDownAndBack) {
  KROBody* cone = kro_test::BuildCone(newer, KROMathPoint(0.50394808985110018, -1.9207810361495792, 1.8295378287484416),
                                      KROMathPoint(-0.50394808985110018, 1.9207810361495792, -1.8295378287484416),
                                      3.4988977222365625)
                      .body;
  KROBody* tool = kro_test::BuildSplineTopBox(
                      newer, KROMathPoint(-8.2933755554104938, -1.3767122627850581, -2.1772212727911127),
                      KROMathVector(4.1137766174242607, 2.7217353651634353, -4.3268067417776868),
                      KROMathVector(1.1497894677476963, 3.7971167444304181, 3.4817187028238461),
                      KROMathVector(7.0551761099569683, -5.2556099713083686, 3.4018249177656315), -1.1135353574596891)
                      .body;
  KROBody* body = Less(newer, cone, tool);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(KROBodyChecker(body).Run(), 0);
  const Trip trip = Run(body, "cone less a spline solid");
  EXPECT_EQ(trip.failures, 0);
  ASSERT_TRUE(trip.migrated);
  EXPECT_EQ(trip.checker, 0);
  EXPECT_EQ(trip.after, trip.before);
  EXPECT_NEAR(trip.migratedVolume, trip.volume, trip.area * trip.tolerance);
}

// A helix of more than a turn given by itself (a line pcurve on a cylinder,
// on a turned one, a winding of a torus) goes down as one older edge per
// period crossed, gathered in one older composite curve, and comes back as
// a body of one wire of as many edges that the checker accepts, running
// from the helix's start to its end along it within the resolution. A
// helix of exactly one turn goes down as one older edge and comes back as
// one edge; a circle of one turn goes down as one closed older edge and
// comes back as a closed wire of two halves, as closed curves migrate.
TEST_F(RoundTrip, HelixLongerThanATurnComesBackAlongItself) {
  const KROMathVector z(1, 2, 3), x(2, -1, 0);
  const KROMathAxis turned(KROMathPoint(7, -4, 2), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
  struct Row {
    const char* name;
    bool torus, turn;
    double turns, rise;  // u in periods from the maximal limits' start (0.2 on), v from 0.5 (in periods on a torus)
    int edges;
  };
  const Row rows[] = {
      {"cylinder, 1.5 turns", false, false, 1.5, 6, 2},
      {"cylinder, 3 turns", false, false, 3, 9, 4},
      {"turned cylinder, 1.5 turns", false, true, 1.5, 6, 2},
      {"turned cylinder, 3 turns", false, true, 3, 9, 4},
      {"turned torus, 1.5 by 0.25 turns", true, true, 1.5, 0.25, 2},
      {"cylinder, exactly one turn", false, false, 1, 5, 1},
      {"cylinder, a circle of one turn", false, false, 1, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathAxis axis = row.turn ? turned : KROMathAxis();
    KROSurface* surface = row.torus ? static_cast<KROSurface*>(newer->CreateTorus(axis, 5, 0, 2 * kPi, 1.5, 0, 2 * kPi))
                                    : newer->CreateCylinder(axis, 2, 0, 10, 0, 2 * kPi);
    KROSurLimits max;
    surface->GetMaxLimits(max);
    const double pu = surface->GetUPeriod(), pv = row.torus ? surface->GetVPeriod() : 1.0;
    const double u0 = max.GetLow().GetU() + 0.2 * pu, v0 = (row.torus ? max.GetLow().GetV() : 0.0) + 0.5 * pv;
    KROPLine* helix =
        newer->CreatePLine(KROSurParam(u0, v0), KROSurParam(u0 + row.turns * pu, v0 + row.rise * pv), surface);
    KROCrvLimits lim;
    helix->GetLimits(lim);
    KROGeoFactory* zim = nullptr;
    NOVRAModel* model = NewModel("helix", zim);
    KROListPtrKROBaseUnknown objects;
    objects.Append(helix);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(newer, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t curve = GetNOVRAJele(r[1]);
    r[1]->Release();
    std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
    KROBody* migrated = engine->Transfer(curve);
    std::vector<int> failed;
    KROListPtrKROGeometry geometries;
    EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
    ASSERT_NE(migrated, nullptr);
    KROBodyChecker checker(migrated);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    const std::vector<KROCell*> edges = kro_fixtures::CellsOf(migrated, 1);
    EXPECT_EQ(static_cast<int>(edges.size()), row.edges);
    // Each edge along the helix; the wire's loose ends at the helix's ends.
    std::vector<KROMathPoint> loose;
    for (KROCell* cell : edges) {
      auto* edge = static_cast<KROEdge*>(cell);
      int16_t orientation = 1;
      KROEdgeCurve* edgeCurve = edge->GetCurve(&orientation);
      ASSERT_NE(edgeCurve, nullptr);
      const KROCurve* along = edgeCurve->GetCurve(1);
      KROPointOnEdgeCurve* first = nullptr;
      KROPointOnEdgeCurve* second = nullptr;
      edge->GetVerticesPointsOnEdgeCurve(&first, &second);
      ASSERT_TRUE(first && second);
      KROCrvParam a, b;
      ASSERT_TRUE(first->GetParamOnCurve(along, a) && second->GetParamOnCurve(along, b));
      for (int k = 0; k <= 8; ++k) {
        const KROMathPoint p = along->EvalPoint(a.GetParam() + k * (b.GetParam() - a.GetParam()) / 8);
        KROCrvParam nearest;
        double distance = -1;
        helix->GetParamOfPoint(p, nearest, nullptr, &distance);
        EXPECT_LT(helix->EvalPoint(nearest).DistanceTo(p), kResolution) << k;
      }
      for (const KROCrvParam* end : {&a, &b}) {
        const KROMathPoint p = along->EvalPoint(*end);
        bool shared = false;
        for (size_t i = 0; i < loose.size() && !shared; ++i)
          if (loose[i].DistanceTo(p) < kResolution) {
            loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(i));
            shared = true;
          }
        if (!shared) loose.push_back(p);
      }
    }
    const KROMathPoint start = helix->EvalPoint(lim.GetLowValue()), end = helix->EvalPoint(lim.GetHighValue());
    if (start.DistanceTo(end) < kResolution) {
      EXPECT_TRUE(loose.empty());
    } else {
      ASSERT_EQ(loose.size(), 2u);
      EXPECT_LT(std::fmin(loose[0].DistanceTo(start) + loose[1].DistanceTo(end),
                          loose[1].DistanceTo(start) + loose[0].DistanceTo(end)),
                2 * kResolution);
    }
    engine->LeastTransferDone();
    engine.reset();
    ExpectSavedAlike(model);
  }
}

// The cylinder C the same way: each circle is one closed edge with one
// vertex (3/3/2), and C goes back to 3 older faces and 3 older edges adding
// up to 20 pi + 10.
TEST_F(RoundTrip, OlderCylinderMigratedAndTranslatedBack) {
  NOVRAModel* model = NOVRAModel::Create("C");
  models.push_back(model);
  const int32_t volume = kro_legacy_fixtures::MakeC(model);
  ASSERT_NE(volume, 0);
  std::unique_ptr<KROM2PyxEngineZim> engine(new KROM2PyxEngineZim(model, back, kResolution));
  KROBody* migrated = engine->Transfer(volume);
  ASSERT_NE(migrated, nullptr);
  KROBodyChecker checker(migrated);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(CountsOf(migrated), (Counts{3, 3, 2}));
  KRODynMassProperties3DPLX mass(migrated, kMassPrecision);
  EXPECT_NEAR(mass.GetVolume(), 250 * kPi, 150 * kPi * CurveTolerance(model));
  engine->LeastTransferDone();
  engine.reset();
  KROGeoFactory* zim = nullptr;
  NOVRAModel* again = NewModel("C again", zim);
  const int32_t solidAgain = Down(migrated, zim);
  ASSERT_NE(solidAgain, 0);
  const OlderCounts second = CountOlder(again, solidAgain);
  EXPECT_EQ(second.faces, 3);
  EXPECT_EQ(second.edges, 3);
  EXPECT_NEAR(second.length, 20 * kPi + 10, CurveTolerance(model));
  double v = 0;
  int32_t err = 0;
  ASSERT_EQ(ansvo(again, solidAgain, v, nullptr, err), 0);
  EXPECT_NEAR(v, 250 * kPi, 150 * kPi * CurveTolerance(model));
  ExpectSavedAlike(again);
}

namespace {

// A planar square face whose third side's pcurve is moved by gap across the
// plane (it no longer meets its neighbours'), each side an edge of its own.
KROFace* GappedSquare(KROGeoFactory* f, double gap) {
  const KROMathPoint p[4] = {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0),
                             KROMathPoint(0, 10, 0)};
  KROPlane* plane = f->CreatePlane(p[0], p[1], p[3]);
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    const KROMathVector shift(0, i == 2 ? gap : 0, 0);
    KROSurParam a, b;
    plane->GetParamOfPoint(p[i] + shift, a);
    plane->GetParamOfPoint(p[(i + 1) % 4] + shift, b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROEdge* e = hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]);
    face->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(face, 1);
  return face;
}

// What one pass over the bad inputs gives, to compare with the traces on
// and off.
struct Outcome {
  std::vector<bool> made;  // the newer-to-older entries that are not null
  int code = -1;
  std::vector<std::vector<unsigned char>> saved;  // the older model made
  bool pointRefused = false;
  Counts migrated;
  double volume = 0;
  int failed = -1;
  bool operator==(const Outcome& o) const {
    return made == o.made && code == o.code && saved == o.saved && pointRefused == o.pointRefused &&
           migrated == o.migrated && volume == o.volume && failed == o.failed;
  }
};

// Every trace of both directions on (their lines thrown away) or off.
void SetTraces(bool on) {
  if (on) {
    setenv("TestTopology", "3", 1);
    setenv("MassProperties", "1", 1);
  } else {
    unsetenv("TestTopology");
    unsetenv("MassProperties");
  }
  PyxToZimTrace().SetActivation(on ? 1 : 0);
  KROM2PyxObject::KROM2PyxTracesInit();
  for (KROM2PyxTrace* t : {KROM2PyxObject::GetTrace(), KROM2PyxObject::GetErrorTrace()})
    if (t) t->GetSysTrace()->SetActivation(on ? 2 : 0);
}

// Newer to older: a turned box, a face whose loop does not close (a null
// entry, code 5), a good square, a pcurve too small for the older model (a
// null entry, no error); older to newer: a point (refused) and the box B.
Outcome Pass() {
  Outcome out;
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  KROGeoFactory* back = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  NOVRAModel* model = NOVRAModel::Create("bad input");
  int32_t anchor = 0, err = 0;
  EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
  KROGeoFactory* zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  KROListPtrKROBaseUnknown objects;
  objects.Append(Box(f, Placement(true)));
  objects.Append(GappedSquare(f, 1.0));
  objects.Append(GappedSquare(f, 0.0));
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 0));
  objects.Append(f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(1.0e-4, 0.0), plane));
  const int objectsBefore = f->GetNbObjects();
  const int32_t depth = KROLegacyBracketDepth(), misuses = KROLegacyBracketMisuses();
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(f, objects, 0, 1, zim, out.code);
  EXPECT_EQ(f->GetNbObjects(), objectsBefore);  // no scratch geometry
  for (int i = 1; i <= r.Size(); ++i) {
    out.made.push_back(r[i] != nullptr);
    if (r[i]) r[i]->Release();
  }
  KROZimReleaseViews(model->GetNumber());
  EXPECT_EQ(gimwriteRecords(model, out.saved, err), 0);
  NOVRAModel::Close(model);
  // Older to newer.
  NOVRAModel* older = NOVRAModel::Create("B");
  int32_t point = 0;
  EXPECT_EQ(giwpt(older, 1, 2, 3, point, err), 0);
  const int32_t solid = kro_legacy_fixtures::MakeB(older);
  {
    KROM2PyxEngineZim engine(older, back, kResolution);
    const int backBefore = back->GetNbObjects();
    out.pointRefused = engine.Transfer(point) == nullptr && back->GetNbObjects() == backBefore;
    if (KROBody* body = engine.Transfer(solid)) {
      out.migrated = CountsOf(body);
      out.volume = KRODynMassProperties3DPLX(body, kMassPrecision).GetVolume();
    }
    std::vector<int> failed;
    KROListPtrKROGeometry geometries;
    out.failed = engine.GetUnsuccessfullJeles(failed, geometries);
    engine.LeastTransferDone();
  }
  NOVRAModel::Close(older);
  // The older calls' brackets balanced.
  EXPECT_EQ(KROLegacyBracketDepth(), depth);
  EXPECT_EQ(KROLegacyBracketMisuses(), misuses);
  PLXCloseRootContainer(back);
  PLXCloseRootContainer(f);
  return out;
}

}  // namespace

TEST(RoundTripTraces, BadInputGivesTheSameResultsWithEveryTraceOnAndOff) {
  const int activation = PyxToZimTrace().GetLevel();
  SetTraces(false);
  const Outcome off = Pass();
  EXPECT_EQ(off.made, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(off.code, 5);  // the face not made; the pcurve too small is no error
  EXPECT_TRUE(off.pointRefused);
  EXPECT_EQ(off.migrated, (Counts{6, 12, 8}));
  EXPECT_NEAR(off.volume, 6000, 6000 * kShare);
  EXPECT_EQ(off.failed, 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SetTraces(true);
  const Outcome on = Pass();
  SetTraces(false);
  fflush(stdout);
  fflush(stderr);
  const std::string written = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(on == off);
  PyxToZimTrace().SetActivation(activation);
}

