// Minimum distance between bodies, domains and cells, and the extremum
// coordinate of a body, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROAnalysisTestShapes.h"
#include "KROBodyExtremumCoord.h"
#include "KROCartesianPoint.h"
#include "KRODistanceMinTopo.h"
#include "KROHybridFixtures.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidTorus.h"
#include "KROTopBodyTools.h"

using namespace kro_fixtures;
using hyb_test::PointOf;

namespace {

KROBody* VertexBody(KROGeoFactory* f, const KROMathPoint& p, KROVertex** vertex = nullptr) {
  KROBody* body = f->CreateBody();
  KRODomain* d = body->CreateDomain(0, 3, 3);
  KROVertex* v = body->CreateVertex();
  v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
  d->AddCell(v, 1);
  body->AddDomain(d);
  if (vertex) *vertex = v;
  return body;
}

// The faces of the 10 x 20 x 30 box as one skin (no volume).
KROBody* BoxSkin(KROGeoFactory* f) {
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  return KROTopBodyTools::BuildBody(f, faces);
}

struct Measure {
  double distance = -1.0;
  KROMathPoint p1, p2;
  KROCell *c1 = nullptr, *c2 = nullptr;
};

Measure Measured(KROGeoFactory* f, KROBody* a, KROBody* b) {
  std::unique_ptr<KRODistanceMinBodyBody> op(CreateDistanceMinTopo(f, a, b, 1));
  op->SetPointComputationMode(1);
  op->Run();
  Measure m;
  m.distance = op->GetDistance();
  KROPoint *p1 = nullptr, *p2 = nullptr;
  op->GetPoints(p1, p2);
  if (p1) m.p1 = p1->GetMathPoint();
  if (p2) m.p2 = p2->GetMathPoint();
  op->GetSupportCells(m.c1, m.c2);
  return m;
}

}  // namespace

// A vertex against the faces of a box: above a face, beside an edge,
// inside the skin.
TEST(DistanceMin, VertexAgainstBoxSkin) {
  FactoryScope f;
  KROBody* skin = BoxSkin(f);
  struct Case {
    KROMathPoint vertex;
    double distance;
    KROMathPoint closest;
    int supportDim;  // -1: not checked
  };
  const Case cases[] = {
      {KROMathPoint(15, 5, 5), 5.0, KROMathPoint(10, 5, 5), 2},
      {KROMathPoint(13, 24, 5), 5.0, KROMathPoint(10, 20, 5), 1},
      {KROMathPoint(14, 23, 34), std::sqrt(16.0 + 9.0 + 16.0), KROMathPoint(10, 20, 30), 0},
      {KROMathPoint(5, 5, 5), 5.0, KROMathPoint(0, 0, 0), -1},
  };
  for (const Case& c : cases) {
    KROBody* v = VertexBody(f, c.vertex);
    const int objects = f.Get()->GetNbObjects();
    Measure m = Measured(f, v, skin);
    // The bodies made for the faces' borders went with the measure; only
    // the two points handed over stay.
    EXPECT_EQ(f.Get()->GetNbObjects(), objects + 2);
    EXPECT_NEAR(m.distance, c.distance, 1e-6);
    EXPECT_NEAR(m.p1.DistanceTo(c.vertex), 0.0, 1e-9);
    if (c.supportDim >= 0) {
      EXPECT_NEAR(m.p2.DistanceTo(c.closest), 0.0, 1e-5);
      ASSERT_NE(m.c2, nullptr);
      EXPECT_EQ(m.c2->GetDimension(), c.supportDim);
    }
  }
}

TEST(DistanceMin, TwoSegments) {
  FactoryScope f;
  KROBody* a = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* b = MakePolyline(f, {KROMathPoint(5, 3, 4), KROMathPoint(5, 3, -4)});
  Measure m = Measured(f, a, b);
  EXPECT_NEAR(m.distance, 3.0, 1e-9);
  EXPECT_NEAR(m.p1.DistanceTo(KROMathPoint(5, 0, 0)), 0.0, 1e-7);
  EXPECT_NEAR(m.p2.DistanceTo(KROMathPoint(5, 3, 0)), 0.0, 1e-7);
  EXPECT_EQ(m.c1->GetDimension(), 1);
  EXPECT_EQ(m.c2->GetDimension(), 1);
  // The same through the cells, and with the order exchanged.
  KROCell* ea = a->GetDomain(1)->GetCell(1);
  KROCell* eb = b->GetDomain(1)->GetCell(1);
  std::unique_ptr<KRODistanceMinBodyBody> cells(CreateDistanceMinTopo(f, eb, ea, 0));
  EXPECT_NEAR(cells->GetDistance(), 3.0, 1e-9);
  KROCell *s1 = nullptr, *s2 = nullptr;
  cells->GetSupportCells(s1, s2);
  EXPECT_EQ(s1, eb);
  EXPECT_EQ(s2, ea);
}

// Segments against the faces of a box: parallel above a face, lying on a
// face, piercing it, beside an edge.
TEST(DistanceMin, SegmentsAgainstBoxSkin) {
  FactoryScope f;
  KROBody* skin = BoxSkin(f);
  struct Case {
    KROMathPoint a, b;
    double distance;
  };
  for (const Case& c : {Case{KROMathPoint(1, 5, 33), KROMathPoint(9, 5, 33), 3.0},
                        Case{KROMathPoint(1, 5, 30), KROMathPoint(9, 5, 30), 0.0},
                        Case{KROMathPoint(5, 5, 25), KROMathPoint(5, 5, 35), 0.0},
                        Case{KROMathPoint(13, 24, -5), KROMathPoint(13, 24, 40), 5.0},
                        Case{KROMathPoint(12, 5, 5), KROMathPoint(20, 6, 5), 2.0}}) {
    KROBody* segment = MakePolyline(f, {c.a, c.b});
    EXPECT_NEAR(Measured(f, segment, skin).distance, c.distance, 1e-6);
  }
}

// Solids are measured through their shells; a point inside is at 0.
TEST(DistanceMin, Solids) {
  FactoryScope f;
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROBody* apart = MakeBox(f, KROMathPoint(12, 0, 0), KROMathPoint(20, 20, 30));
  EXPECT_NEAR(Measured(f, box, apart).distance, 2.0, 1e-6);
  KROBody* inside = VertexBody(f, KROMathPoint(5, 5, 5));
  Measure m = Measured(f, inside, box);
  EXPECT_DOUBLE_EQ(m.distance, 0.0);
  EXPECT_EQ(m.c2->GetDimension(), 3);
  KROBody* outside = VertexBody(f, KROMathPoint(5, 5, 33));
  EXPECT_NEAR(Measured(f, outside, box).distance, 3.0, 1e-6);
  KROBody* nested = MakeBox(f, KROMathPoint(2, 2, 2), KROMathPoint(4, 4, 4));
  EXPECT_DOUBLE_EQ(Measured(f, nested, box).distance, 0.0);
  // Nothing made for the measures is left in the factory.
  const int objects = f.Get()->GetNbObjects();
  Measured(f, box, apart);
  EXPECT_EQ(f.Get()->GetNbObjects(), objects + 2);  // the two points handed over
}

// Freeform and curved: a sphere against a torus, closed form.
TEST(DistanceMin, SphereAndTorus) {
  FactoryScope f;
  KROBody* torus = MakeTorus(f, KROMathPoint(0, 0, 0), 10.0, 2.0);
  KROBody* sphere = MakeSphere(f, KROMathPoint(0, 0, 9), 3.0);
  // The sphere's centre is at sqrt(100 + 81) from the tube's circle... the
  // nearest tube point lies towards the centre's direction in the plane.
  const double toTube = std::sqrt(10.0 * 10.0 + 9.0 * 9.0) - 2.0;
  EXPECT_NEAR(Measured(f, sphere, torus).distance, toTube - 3.0, 1e-5);
  // Two tori side by side, their outer equators 1 apart.
  KROBody* other = MakeTorus(f, KROMathPoint(25, 0, 0), 10.0, 2.0);
  Measure m = Measured(f, torus, other);
  EXPECT_NEAR(m.distance, 1.0, 1e-6);
  EXPECT_NEAR(m.p1.DistanceTo(KROMathPoint(12, 0, 0)), 0.0, 1e-4);
  EXPECT_NEAR(m.p2.DistanceTo(KROMathPoint(13, 0, 0)), 0.0, 1e-4);
  // Without points, run by the creation function.
  std::unique_ptr<KRODistanceMinBodyBody> plain(CreateDistanceMinTopo(f, torus, other, 0));
  EXPECT_NEAR(plain->GetDistance(), 1.0, 1e-6);
}

// Faces on elementary surfaces in a turned placement: a sphere off a torus's
// axis, measured in closed form; and closest points off the faces (beside a
// cylinder's rim, beside a box's edge), measured through the borders.
TEST(DistanceMin, SpheresInTurnedPlacements) {
  FactoryScope f;
  const KROMathVector e1 = KROMathVector(1.0, 2.0, -1.0).Normalized();
  const KROMathVector e3 = (e1 ^ KROMathVector(0.5, -1.0, 3.0)).Normalized();
  const KROMathVector e2 = e3 ^ e1;
  const KROMathPoint o(4.0, -3.0, 2.5);
  auto at = [&](double x, double y, double z) { return o + e1 * x + e2 * y + e3 * z; };
  KROBody* torus = KROSolidTorus(f, KROMathAxis(o, e1, e2, e3), at(10, 0, 0), at(12, 0, 0)).GetResult();
  KROBody* sphere = MakeSphere(f, at(3, 4, 9), 3.0);
  Measure m = Measured(f, sphere, torus);
  EXPECT_NEAR(m.distance, std::sqrt(106.0) - 5.0, 1e-9);
  // The tube's point towards the sphere's centre, and the sphere's towards it.
  const KROMathPoint core = at(6, 8, 0);
  const KROMathPoint foot = core + (at(3, 4, 9) - core) * (2.0 / std::sqrt(106.0));
  EXPECT_NEAR(m.p2.DistanceTo(foot), 0.0, 1e-7);
  EXPECT_NEAR(m.p1.DistanceTo(at(3, 4, 9)), 3.0, 1e-9);
  EXPECT_EQ(m.c2->GetDimension(), 2);
  // Above a cylinder's top, beyond its rim: the nearest point is on the rim.
  KROBody* cylinder = MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 4.0);
  KROBody* beyondRim = MakeSphere(f, KROMathPoint(10, 0, 14), 2.0);
  m = Measured(f, beyondRim, cylinder);
  EXPECT_NEAR(m.distance, std::sqrt(52.0) - 2.0, 1e-6);
  EXPECT_NEAR(m.p2.DistanceTo(KROMathPoint(4, 0, 10)), 0.0, 1e-4);
  // Beside a box's edge.
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROBody* besideEdge = MakeSphere(f, KROMathPoint(15, 25, 5), 2.0);
  EXPECT_NEAR(Measured(f, besideEdge, box).distance, std::sqrt(50.0) - 2.0, 1e-6);
}

TEST(DistanceMin, InputsAndReplace) {
  FactoryScope f;
  KROBody* a = VertexBody(f, KROMathPoint(0, 0, 0));
  KROBody* b = VertexBody(f, KROMathPoint(3, 4, 0));
  KROBody* c = VertexBody(f, KROMathPoint(0, 0, 1));
  KROBody* empty = f.Get()->CreateBody();
  EXPECT_EQ(CreateDistanceMinTopo(f, a, empty, 0), nullptr);
  EXPECT_EQ(CreateDistanceMinTopo(nullptr, a, b, 0), nullptr);
  EXPECT_THROW(CreateDistanceMinTopo(f, a, a, 0), KROErrorThrow);
  std::unique_ptr<KRODistanceMinBodyBody> op(CreateDistanceMinTopo(f, a, b, 1));
  EXPECT_EQ(op->GetDistance(), -1.0);
  op->Run();
  EXPECT_DOUBLE_EQ(op->GetDistance(), 5.0);
  KROPoint *p1 = nullptr, *p2 = nullptr;
  op->GetPoints(p1, p2);
  EXPECT_EQ(p1, nullptr);  // no point without the point mode
  op->ReplaceBody(b, c);
  op->Run();
  EXPECT_DOUBLE_EQ(op->GetDistance(), 1.0);
  // A bound below the true distance does not by itself hide the first pair.
  std::unique_ptr<KRODistanceMinBodyBody> bounded(CreateDistanceMinTopo(f, a, b, 1));
  bounded->SetDistanceMax(1.0);
  bounded->Run();
  EXPECT_DOUBLE_EQ(bounded->GetDistance(), 5.0);
  bounded->Run();  // a second run changes nothing
  EXPECT_DOUBLE_EQ(bounded->GetDistance(), 5.0);
  EXPECT_THROW(op->ReplaceBody(c, a), KROErrorThrow);
  // A body removed from the factory is refused without being read.
  KROBody* gone = VertexBody(f, KROMathPoint(9, 9, 9));
  f.Get()->Remove(gone, 0);
  EXPECT_EQ(hyb_test::KeyOf([&] { delete CreateDistanceMinTopo(f, a, gone, 0); }), "GeoObInRemoved");
  EXPECT_EQ(hyb_test::KeyOf([&] { delete KROCreateBodyExtremumCoord(gone, KROMax, KRODirZ, nullptr); }), "GeoObInRemoved");
}

// Two faces of one plane, measured through their borders: touching along
// an edge of distinct cells, one inside the other, and apart.
TEST(DistanceMin, FacesOfOnePlane) {
  FactoryScope f;
  KROBody* a = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)});
  KROBody* b = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0), KROMathPoint(2, 1, 0), KROMathPoint(1, 1, 0)});
  EXPECT_NEAR(Measured(f, a, b).distance, 0.0, 1e-9);
  KROBody* inner = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0.2, 0.2, 0), KROMathPoint(0.4, 0.2, 0), KROMathPoint(0.4, 0.4, 0), KROMathPoint(0.2, 0.4, 0)});
  EXPECT_NEAR(Measured(f, inner, a).distance, 0.0, 1e-9);
  KROBody* apart = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(3, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 1, 0), KROMathPoint(3, 1, 0)});
  EXPECT_NEAR(Measured(f, apart, b).distance, 1.0, 1e-9);
}

TEST(BodyExtremumCoord, SphereAndBox) {
  // Quiet unless a trace is on: the wall it builds on a face says nothing.
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* sphere = MakeSphere(f, KROMathPoint(1, 2, 3), 5.0);
  struct Case {
    KROBody* body;
    MinMax minmax;
    Direction direction;
    double value;
  };
  KROBody* box = MakeBox(f, KROMathPoint(-1, -2, -3), KROMathPoint(4, 5, 6));
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(3, -4, 7), KROMathPoint(6, 1, 2)});
  for (const Case& c : {Case{sphere, KROMax, KRODirZ, 8.0}, Case{sphere, KROMin, KRODirX, -4.0},
                        Case{sphere, KROMax, KRODirY, 7.0}, Case{box, KROMin, KRODirY, -2.0},
                        Case{box, KROMax, KRODirX, 4.0}, Case{wire, KROMin, KRODirY, -4.0},
                        Case{wire, KROMax, KRODirX, 6.0}}) {
    std::unique_ptr<KROBodyExtremumCoord> op(KROCreateBodyExtremumCoord(c.body, c.minmax, c.direction, nullptr));
    EXPECT_NEAR(op->GetExtremum(), c.value, 1e-7);
  }
  KROPLXJournalList journal;
  std::unique_ptr<KROBodyExtremumCoord> top(KROCreateBodyExtremumCoord(sphere, KROMax, KRODirZ, &journal));
  KROBody* vertex = top->GetResult();
  ASSERT_NE(vertex, nullptr);
  KROListPtrKROCell v;
  vertex->GetAllCells(v, 0);
  ASSERT_EQ(v.Size(), 1);
  EXPECT_NEAR(PointOf(static_cast<KROVertex*>(v[1])).DistanceTo(KROMathPoint(1, 2, 8)), 0.0, 1e-6);
  EXPECT_THROW(KROCreateBodyExtremumCoord(nullptr, KROMax, KRODirZ, nullptr), KROErrorThrow);
  quiet.End();
  EXPECT_EQ(quiet.err, "");
}

// Isolated vertices: the extremum over all of them, the first one on a tie;
// a box's lowest x found on a face, reported as the vertex's origin.
TEST(BodyExtremumCoord, VerticesAndJournal) {
  FactoryScope f;
  KROBody* points =
      kro_analysis_test::PointsBody(f, {KROMathPoint(1, 5, 0), KROMathPoint(2, 7, 1), KROMathPoint(3, 7, 2)});
  std::unique_ptr<KROBodyExtremumCoord> top(KROCreateBodyExtremumCoord(points, KROMax, KRODirY, nullptr));
  EXPECT_DOUBLE_EQ(top->GetExtremum(), 7.0);
  KROBody* at = top->GetResult();
  KROListPtrKROCell v;
  at->GetAllCells(v, 0);
  ASSERT_EQ(v.Size(), 1);
  EXPECT_NEAR(PointOf(static_cast<KROVertex*>(v[1])).DistanceTo(KROMathPoint(2, 7, 1)), 0.0, 1e-12);
  KROBody* box = MakeBox(f, KROMathPoint(-1, -2, -3), KROMathPoint(4, 5, 6));
  KROPLXJournalList journal;
  std::unique_ptr<KROBodyExtremumCoord> low(KROCreateBodyExtremumCoord(box, KROMin, KRODirX, &journal));
  EXPECT_NEAR(low->GetExtremum(), -1.0, 1e-9);
  KROBody* vertex = low->GetResult();
  KROListPtrKROCell w;
  vertex->GetAllCells(w, 0);
  ASSERT_EQ(w.Size(), 1);
  EXPECT_NEAR(PointOf(static_cast<KROVertex*>(w[1])).GetX(), -1.0, 1e-9);
  KROListPtrKROGeometry firsts = journal.FindFirsts(w[1]);
  ASSERT_EQ(firsts.Size(), 1);
  EXPECT_TRUE(box->HoldsCell(static_cast<KROCell*>(firsts[1])));
}
