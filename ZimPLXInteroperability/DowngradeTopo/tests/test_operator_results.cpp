// Bodies made by the newer operators written as older solids: a box with a
// through hole (a boolean difference) and a ring revolved a whole turn, in
// place and turned about an oblique axis and moved. Each gives one closed
// older solid holding the newer body's cells, every edge shared by two face
// uses, whose volume by the divergence theorem lies within A t of the
// closed form (A the area, t the older curve tolerance the fitting keeps);
// the model saved, read and saved to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBodyMove.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimTranslate.h"
#include "KROSurParam.h"
#include "KROSweep.h"
#include "KROTopologicalOperator.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"
#include "KROOlderModelTest.h"

namespace {

const double kPi = std::acos(-1.0);
// The newer mass properties' precision, and their share of the closed forms.
constexpr double kMassPrecision = 1.0e-9;
constexpr double kShare = 1.0e-7;

// The placements: the model frame, and the frame turned 30 degrees about
// (1,2,3)/sqrt(14) then moved by (7,-4,2).
struct Placement {
  const char* name;
  KROMathTransformation t;
};

std::vector<Placement> Placements() {
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathTransformation turn = KROMathTransformation::Translation(KROMathVector(7, -4, 2)) *
                                     KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), axis, kPi / 6);
  return {{"in place", KROMathTransformation()}, {"turned", turn}};
}

// The box [0,20] x [0,20] x [0,10] minus the cylinder r = 5 about x = y = 10
// passing through it, placed.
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

// The rectangle [2,5] x [0,4] of the xz plane revolved a whole turn about z,
// placed.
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
  KROMathPoint centre;  // in place
};

const Shape kShapes[] = {
    {"box minus a through cylinder", HoledBlock, 4000 - 250 * kPi, 1600 + 50 * kPi, KROMathPoint(10, 10, 5)},
    {"rectangle revolved a turn", Ring, 84 * kPi, 98 * kPi, KROMathPoint(0, 0, 2)},
};

// One shape (its row in kShapes) in one placement (its row in Placements()).
class OperatorResultsToSolids : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("operator results");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> out;
    EXPECT_EQ(KROLegacyLinks(element, out), 0);
    return out;
  }
  // Faces, face uses and distinct edge curves of the older solid.
  void Count(int32_t solid, int& faces, int& uses, int& edges) {
    faces = uses = 0;
    std::set<int32_t> curves;
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      previous = next;
      for (int32_t face : Links(next)) {
        ++faces;
        for (int32_t loop : Links(face))
          for (int32_t use : Links(loop)) {
            ++uses;
            int32_t curve = 0, existing = 0, err = 0;
            EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
            curves.insert(curve);
          }
      }
    }
    edges = static_cast<int>(curves.size());
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* zim = nullptr;
  int32_t anchor = 0;
};

}  // namespace

TEST_P(OperatorResultsToSolids, KeepTheirCellsAndVolumes) {
  double pointTolerance = 0, curveTolerance = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, pointTolerance, curveTolerance, t3, t4, t5, err), 0);
  const Shape& s = kShapes[GetParam().first];
  const Placement p = Placements()[GetParam().second];
  SCOPED_TRACE(std::string(s.name) + ", " + p.name);
  KROBody* body = s.make(factory, p.t);
  ASSERT_NE(body, nullptr);
  KROBodyChecker checker(body);
  ASSERT_EQ(checker.Run(), 0) << checker.GetKey();
  // The newer body against the closed forms first.
  KRODynMassProperties3DPLX mass(body, kMassPrecision);
  ASSERT_NEAR(mass.GetVolume(), s.volume, s.volume * kShare);
  const int f = kro_fixtures::CountCells(body, 2), e = kro_fixtures::CountCells(body, 1);
  const int objectsBefore = factory->GetNbObjects();
  KROListPtrKROBaseUnknown objects;
  objects.Append(body);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(code, 0);
  const int32_t solid = GetNOVRAJele(r[1]);
  model->EntityFromJele(solid)->MakeCurrent();
  int32_t type = 0, subtype = 0;
  ASSERT_EQ(lectyp(solid, type, subtype), 0);
  EXPECT_EQ(type, 254);
  EXPECT_EQ(subtype, 1);
  int faces = 0, uses = 0, edges = 0;
  Count(solid, faces, uses, edges);
  EXPECT_EQ(faces, f);
  EXPECT_EQ(edges, e);
  EXPECT_EQ(uses, 2 * e);  // closed: every edge used by two faces
  double volume = 0, centre[3];
  ASSERT_EQ(ansvo(model, solid, volume, centre, err), 0);
  EXPECT_NEAR(volume, s.volume, s.area * curveTolerance);
  EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(p.t * s.centre), 10 * curveTolerance);
  EXPECT_EQ(factory->GetNbObjects(), objectsBefore);  // no scratch geometry
  for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// Each shape and placement a test of its own: the fitted surfaces' volume
// integration is slow under the sanitizers.
INSTANTIATE_TEST_SUITE_P(BooleanAndSweep, OperatorResultsToSolids,
                         ::testing::Values(std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 0),
                                           std::make_pair(1, 1)));

// A lump holding two volumes (the union of two apart boxes, its second
// lump's volume moved into the first): two older volumes in build mode 0,
// each of its own shell; in build mode 1 one older solid of two members.
TEST_F(OperatorResultsToSolids, LumpOfTwoVolumesGivesTwoOlderVolumes) {
  for (const Placement& p : Placements()) {
    SCOPED_TRACE(p.name);
    auto box = [&](const KROMathPoint& low, double dx, double dy, double dz) {
      return kro_fixtures::MakeCuboid(factory, p.t * low, p.t * (low + KROMathVector(dx, 0, 0)),
                                      p.t * (low + KROMathVector(0, dy, 0)), p.t * (low + KROMathVector(0, 0, dz)));
    };
    KROBody* a = box(KROMathPoint(0, 0, 0), 1, 2, 3);
    KROBody* b = box(KROMathPoint(5, 0, 0), 2, 2, 3);
    KROTopologicalOperator op(factory);
    KROBody* body = op.Union(a, b);
    op.RemoveBody(a);
    op.RemoveBody(b);
    ASSERT_EQ(body->GetNbDomains(), 2);
    KRODomain* second = body->GetDomain(2);
    KROCell* volume = second->GetCell(1);
    second->RemoveCell(volume);
    body->RemoveDomain(second);
    body->GetDomain(1)->AddCell(volume, 1);
    body->GetDomain(1)->Done();
    ASSERT_EQ(body->GetNbDomains(), 1);
    ASSERT_EQ(body->GetDomain(1)->GetNbCellUses(), 2);
    KROBodyChecker checker(body);
    ASSERT_EQ(checker.Run(), 0) << checker.GetKey();
    for (int mode : {0, 1}) {
      KROListPtrKROBaseUnknown objects;
      objects.Append(body);
      int code = -1;
      KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, mode, zim, code);
      EXPECT_EQ(code, 0);
      ASSERT_EQ(r.Size(), mode ? 1 : 2) << mode;
      std::vector<double> volumes;
      for (int i = 1; i <= r.Size(); ++i) {
        ASSERT_NE(r[i], nullptr);
        const int32_t element = GetNOVRAJele(r[i]);
        model->EntityFromJele(element)->MakeCurrent();
        int32_t type = 0, subtype = 0, err = 0;
        ASSERT_EQ(lectyp(element, type, subtype), 0);
        EXPECT_EQ(type, mode ? 254 : KROLegacyVolume);
        double v = 0;
        ASSERT_EQ(ansvo(model, element, v, nullptr, err), 0);
        volumes.push_back(v);
        if (mode) {
          // Two members, each of six faces.
          int faces = 0, uses = 0, edges = 0;
          Count(element, faces, uses, edges);
          EXPECT_EQ(faces, 12);
          EXPECT_EQ(edges, 24);
          int32_t previous = 0, next = 0, members = 0;
          while (!lecchn(KROLegacyChainMembers, element, previous, next) && next != element && members < 10) {
            previous = next;
            ++members;
          }
          EXPECT_EQ(members, 2);
        }
        r[i]->Release();
      }
      const std::vector<double> expected = mode ? std::vector<double>{18} : std::vector<double>{6, 12};
      ASSERT_EQ(volumes.size(), expected.size());
      for (size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], expected[i] * kShare) << mode;
    }
  }
  KROZimReleaseViews(model->GetNumber());
}

// A box less a cylinder crossing it obliquely: the cut edges are fitted
// curves of several arcs (interior knots at multiplicity degree + 1 in the
// older records, which the older routines once refused). One closed older
// solid of the newer body's faces and edges, in place and turned (its
// volume is not integrated here: on these fitted faces that takes seconds).
TEST_F(OperatorResultsToSolids, ObliqueCutBecomesOneClosedOlderSolid) {
  for (const Placement& p : Placements()) {
    SCOPED_TRACE(p.name);
    const KROMathTransformation& t = p.t;
    KROBody* box = kro_fixtures::MakeCuboid(factory, t * KROMathPoint(0, 0, 0), t * KROMathPoint(20, 0, 0),
                                            t * KROMathPoint(0, 20, 0), t * KROMathPoint(0, 0, 10));
    KROBody* tool = kro_fixtures::MakeCylinder(factory, t * KROMathPoint(2, 3, -4), t * KROMathPoint(17, 14, 16), 4);
    KROTopologicalOperator op(factory);
    KROBody* body = op.Diff(box, tool);
    op.RemoveBody(box);
    op.RemoveBody(tool);
    ASSERT_NE(body, nullptr);
    KROBodyChecker checker(body);
    ASSERT_EQ(checker.Run(), 0) << checker.GetKey();
    const int f = kro_fixtures::CountCells(body, 2), e = kro_fixtures::CountCells(body, 1);
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t solid = GetNOVRAJele(r[1]);
    int faces = 0, uses = 0, edges = 0;
    Count(solid, faces, uses, edges);
    EXPECT_EQ(faces, f);
    EXPECT_EQ(edges, e);
    EXPECT_EQ(uses, 2 * e);
    r[1]->Release();
  }
  KROZimReleaseViews(model->GetNumber());
}
