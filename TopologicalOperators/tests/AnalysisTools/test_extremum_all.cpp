// Everything of a body at its extremum along an axis, against closed forms:
// a face lying in the plane joins whole with its hole, a line, a point, an
// edge or a vertex of the body touching the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROAnalysisTestShapes.h"
#include "KROBodyExtremumCoord.h"
#include "KROCartesianPoint.h"
#include "KROCrvParam.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KRODomain.h"
#include "KROHybridFixtures.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

using namespace kro_fixtures;

namespace {

double FaceArea(const KROCell* face) {
  double a = 0.0;
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i)
    if (const KROLoop* loop = dynamic_cast<const KROLoop*>(face->GetDomain(i))) a += loop->CalcArea();
  return a;
}

// The plate [0, 10]^2 x [0, 2] with a through hole of radius 2 about (5, 5).
KROBody* HoledPlate(KROGeoFactory* f) {
  kro_test::Solid profile = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROPrism prism(f, profile.body, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 2.0, nullptr);
  prism.Run();
  return prism.GetResult();
}

KROMathBox BoxOf(const KROBody* body) {
  KROMathBox b;
  body->GetBoundingBox(b);
  return b;
}

// Every cell of the result is the input's or lies at the extremum.
void ExpectAtExtremum(const KROBody* result, int axis, double value, double tolerance) {
  const KROMathBox b = BoxOf(result);
  EXPECT_NEAR(b.GetMin(axis), value, tolerance);
  EXPECT_NEAR(b.GetMax(axis), value, tolerance);
}

}  // namespace

// The plate's bottom face lies on z = 0: it is the contact, whole with its
// hole, with its own edges and vertices; the same for the top at z = 2.
TEST(AllBodyExtremum, HoledPlateFaceJoinsWithItsHole) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* plate = HoledPlate(f);
  for (KROMinMax sense : {KROMinMaxMin, KROMinMaxMax}) {
    SCOPED_TRACE(sense == KROMinMaxMin ? "minimum" : "maximum");
    const double z = sense == KROMinMaxMin ? 0.0 : 2.0;
    KROPLXJournalList journal;
    std::unique_ptr<KROBodyExtremumCoord> op(KROCreateAllBodyExtremumCoord(f, plate, sense, KRODirAxisZ, &journal));
    EXPECT_NEAR(op->GetExtremum(), z, 1e-7);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    const std::vector<KROCell*> faces = CellsOf(result, 2);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(plate->HoldsCell(faces[0]));
    EXPECT_EQ(faces[0]->GetNbDomains(), 2);
    EXPECT_NEAR(FaceArea(faces[0]), 100.0 - 4.0 * KROPI, 1e-9);
    ExpectAtExtremum(result, 2, z, 1e-9);
    // The face's own boundary, and nothing else.
    for (KROCell* c : CellsOf(result, 1)) EXPECT_TRUE(plate->HoldsCell(c));
    for (KROCell* c : CellsOf(result, 0)) EXPECT_TRUE(plate->HoldsCell(c));
    EXPECT_GE(CellsOf(result, 1).size(), 5u);
    // The journal keeps the face.
    EXPECT_EQ(journal.SearchReportsAbout(faces[0]), 1);
    KROTopCheckJournal(&journal, result, plate, 0).Check();
    KROTopologicalOperator(f).RemoveBody(result);
  }
  quiet.End();
  EXPECT_EQ(quiet.err, "");
}

struct ContactCase {
  const char* name;
  std::function<KROBody*(KROGeoFactory*)> make;
  KROMinMax sense;
  KRODir axis;
  double extremum;
  int faces, minEdges, vertices;  // vertices -1: not checked
  KROMathPoint point;             // the contact point, when the contact is one
};

class AllBodyExtremumContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(AllBodyExtremumContact, GathersTheContact) {
  const ContactCase& c = GetParam();
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* body = c.make(f);
  const int objects = f.Get()->GetNbObjects();
  const TopologyCounts before = CountTopology(body);
  KROPLXJournalList journal;
  std::unique_ptr<KROBodyExtremumCoord> op(KROCreateAllBodyExtremumCoord(f, body, c.sense, c.axis, &journal));
  EXPECT_NEAR(op->GetExtremum(), c.extremum, 1e-6);
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(static_cast<int>(CellsOf(result, 2).size()), c.faces);
  EXPECT_GE(static_cast<int>(CellsOf(result, 1).size()), c.minEdges);
  if (c.vertices >= 0) {
    EXPECT_EQ(static_cast<int>(CellsOf(result, 0).size()), c.vertices);
  }
  ExpectAtExtremum(result, static_cast<int>(c.axis), c.extremum, 1e-6);
  if (c.faces == 0 && c.minEdges == 0 && c.vertices == 1 && CellsOf(result, 0).size() == 1) {
    EXPECT_NEAR(VertexPoint(CellsOf(result, 0)[0]).DistanceTo(c.point), 0.0, 1e-6);
  }
  // Every result cell is named: kept from the input, or made from it.
  KROTopCheckJournal(&journal, result, body, 0).Check();
  for (KROCell* cell : CellsOf(result, -1)) EXPECT_EQ(journal.SearchReportsAbout(cell), 1) << cell->GetDimension();
  // Only the result stays of what the operator made, and the input is
  // whole.
  op.reset();
  KROTopologicalOperator(f).RemoveBody(result);
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  const TopologyCounts after = CountTopology(body);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(after.edges, before.edges);
  EXPECT_EQ(after.vertices, before.vertices);
  quiet.End();
  EXPECT_EQ(quiet.err, "");
}

namespace {

const double kS3 = 1.0 / std::sqrt(3.0), kS2 = 1.0 / std::sqrt(2.0), kS6 = 1.0 / std::sqrt(6.0);

const ContactCase kContactCases[] = {
    {"SphereAtItsPole", [](KROGeoFactory* f) { return MakeSphere(f, KROMathPoint(1, 2, 3), 4.0); }, KROMinMaxMin,
     KRODirAxisZ, -1.0, 0, 0, 1, KROMathPoint(1, 2, -1)},
    {"BoxFaceOnTop", [](KROGeoFactory* f) { return MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); },
     KROMinMaxMax, KRODirAxisZ, 30.0, 1, 4, 4, KROMathPoint()},
    {"CubeOnItsCorner",
     [](KROGeoFactory* f) {
       const double a = 3.0;
       return MakeCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(2 * kS6 * a, 0, kS3 * a),
                         KROMathPoint(-kS6 * a, kS2 * a, kS3 * a), KROMathPoint(-kS6 * a, -kS2 * a, kS3 * a));
     },
     KROMinMaxMin, KRODirAxisZ, 0.0, 0, 0, 1, KROMathPoint(0, 0, 0)},
    {"CubeOnAnEdge",
     [](KROGeoFactory* f) {
       return MakeCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 2, 2),
                         KROMathPoint(0, -2, 2));
     },
     KROMinMaxMin, KRODirAxisZ, 0.0, 0, 1, 2, KROMathPoint()},
    {"CylinderOnItsSide",
     [](KROGeoFactory* f) { return MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), 2.0); },
     KROMinMaxMin, KRODirAxisZ, -2.0, 0, 1, -1, KROMathPoint()},
    {"ConeOnItsTip",
     [](KROGeoFactory* f) {
       return kro_test::BuildCone(f, KROMathPoint(0, 0, 5), KROMathPoint(0, 0, 0), 2.0).body;
     },
     KROMinMaxMin, KRODirAxisZ, 0.0, 0, 0, 1, KROMathPoint(0, 0, 0)},
    {"ConeOnItsBase",
     [](KROGeoFactory* f) {
       return kro_test::BuildCone(f, KROMathPoint(0, 0, 5), KROMathPoint(0, 0, 0), 2.0).body;
     },
     KROMinMaxMax, KRODirAxisZ, 5.0, 1, 1, -1, KROMathPoint()},
    {"SplinePatchTop",
     [](KROGeoFactory* f) {
       return kro_test::BuildSplineTopBox(f, KROMathPoint(0, 0, 0), KROMathVector(6, 0, 0), KROMathVector(0, 6, 0),
                                          KROMathVector(0, 0, 2), 1.6)
           .body;
     },
     KROMinMaxMax, KRODirAxisZ, 2.0 + 1.6 * 9.0 / 16.0, 0, 0, 1, KROMathPoint(3, 3, 2.0 + 1.6 * 9.0 / 16.0)},
    {"TorusAlongX", [](KROGeoFactory* f) { return MakeTorus(f, KROMathPoint(0, 0, 0), 5.0, 1.0); }, KROMinMaxMax,
     KRODirAxisX, 6.0, 0, 0, 1, KROMathPoint(6, 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Shapes, AllBodyExtremumContact, ::testing::ValuesIn(kContactCases),
                         [](const ::testing::TestParamInfo<ContactCase>& i) { return std::string(i.param.name); });

}  // namespace

// Isolated vertices: the extremum keeps every one at it, reported as kept.
TEST(AllBodyExtremum, IsolatedVerticesAndBadInput) {
  FactoryScope f;
  KROBody* points =
      kro_analysis_test::PointsBody(f, {KROMathPoint(1, 5, 0), KROMathPoint(2, 7, 1), KROMathPoint(3, 7, 2)});
  KROPLXJournalList journal;
  std::unique_ptr<KROBodyExtremumCoord> op(
      KROCreateAllBodyExtremumCoord(f, points, KROMinMaxMax, KRODirAxisY, &journal));
  EXPECT_DOUBLE_EQ(op->GetExtremum(), 7.0);
  KROBody* result = op->GetResult();
  const std::vector<KROCell*> kept = CellsOf(result, 0);
  ASSERT_EQ(kept.size(), 2u);
  for (KROCell* v : kept) {
    EXPECT_TRUE(points->HoldsCell(v));
    EXPECT_NEAR(VertexPoint(v).GetY(), 7.0, 1e-12);
  }
  // A run again leaves the handed result alone and makes a new one.
  op->Run();
  EXPECT_NE(op->GetResult(), result);
  EXPECT_EQ(CellsOf(result, 0).size(), 2u);

  EXPECT_EQ(hyb_test::KeyOf([&] { delete KROCreateAllBodyExtremumCoord(nullptr, points, KROMinMaxMin, KRODirAxisZ, nullptr); }),
            "TopOpInNull");
  EXPECT_EQ(hyb_test::KeyOf([&] { delete KROCreateAllBodyExtremumCoord(f, nullptr, KROMinMaxMin, KRODirAxisZ, nullptr); }),
            "TopOpInNull");
  KROBody* empty = f.Get()->CreateBody();
  EXPECT_EQ(hyb_test::KeyOf([&] { delete KROCreateAllBodyExtremumCoord(f, empty, KROMinMaxMin, KRODirAxisZ, nullptr); }),
            "TopOpInNull");
  KROTopologicalOperator(f).RemoveBody(empty);
  EXPECT_EQ(hyb_test::KeyOf([&] { delete KROCreateAllBodyExtremumCoord(f, empty, KROMinMaxMin, KRODirAxisZ, nullptr); }),
            "GeoObInRemoved");
}

// A torus resting on the plane of its lowest (highest) points touches it
// along a circle of radius R: the result is that circle, edges only, every
// point of it within 1e-9 of the closed form, about z and off the origin.
TEST(AllBodyExtremum, TorusTouchesAlongItsCircle) {
  const double R = 5.0, m = 1.0;
  for (const KROMathPoint& c : {KROMathPoint(0, 0, 0), KROMathPoint(1, -2, 3)})
    for (KROMinMax sense : {KROMinMaxMin, KROMinMaxMax}) {
      SCOPED_TRACE(sense == KROMinMaxMin ? "minimum" : "maximum");
      CapturedStreams quiet;
      FactoryScope f;
      KROBody* torus = MakeTorus(f, c, R, m);
      const double z = c.GetZ() + (sense == KROMinMaxMin ? -m : m);
      KROPLXJournalList journal;
      std::unique_ptr<KROBodyExtremumCoord> op(KROCreateAllBodyExtremumCoord(f, torus, sense, KRODirAxisZ, &journal));
      EXPECT_NEAR(op->GetExtremum(), z, 1e-9);
      KROBody* result = op->GetResult();
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(CellsOf(result, 2).size(), 0u);
      const std::vector<KROCell*> edges = CellsOf(result, 1);
      ASSERT_GE(edges.size(), 1u);
      double length = 0.0;
      for (KROCell* e : edges) {
        KROEdgeCurve* curve = static_cast<KROEdge*>(e)->GetCurve();
        KROCrvParam a, b;
        static_cast<KROEdge*>(e)->GetVerticesParamsOnEdgeCurve(&a, &b);
        for (int k = 0; k <= 8; ++k) {
          const KROMathPoint p = curve->EvalPoint(a.GetParam() + k * (b.GetParam() - a.GetParam()) / 8.0);
          EXPECT_NEAR(std::hypot(p.GetX() - c.GetX(), p.GetY() - c.GetY()), R, 1e-9);
          EXPECT_NEAR(p.GetZ(), z, 1e-9);
        }
        std::unique_ptr<KRODynMassProperties1DOnEdge> mp(
            KRODynCreateMassProperties1DOnEdge(static_cast<KROEdge*>(e)));
        length += mp->GetLength();
      }
      EXPECT_NEAR(length, 2.0 * KROPI * R, 1e-9 * R);
      KROTopCheckJournal(&journal, result, torus, 0).Check();
      for (KROCell* cell : CellsOf(result, -1)) EXPECT_EQ(journal.SearchReportsAbout(cell), 1) << cell->GetDimension();
      KROTopologicalOperator(f).RemoveBody(result);
      quiet.End();
      EXPECT_EQ(quiet.err, "");
    }
}
