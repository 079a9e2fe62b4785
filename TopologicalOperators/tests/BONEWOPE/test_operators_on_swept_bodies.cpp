// The draft and the fillet on bodies the sweeps make (whose edges' curves
// are made from one 3D curve and given their pcurves afterwards, unlike the
// test fixtures' merged ones), one operator after the other in one
// process. B = [0,10]x[0,20]x[0,30] as the prism of the rectangle 10 x 20
// by 30, in place and turned 30 degrees about (1,2,3)/sqrt(14) and moved
// by (7,-4,2). Its side y = 0 drafted by 5 degrees about the bottom leans
// in and cuts off a wedge 30 high, 30 tan 5 deep, 10 long: V = 6000 -
// 4500 tan 5 = 5606.301014; its edge E (x = 10, y = 20) filleted by 2 gives
// 6000 - (1 - pi/4) 4 30 = 5974.247780. The cylinder users bring most, the
// prism of a disc (its lateral face closing on a seam, each rim one closed
// edge), has its top rim and both rims filleted to their closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <cmath>
#include <functional>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODraft.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynSolidCreate.h"
#include "KRODynFilletRibbon.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMultiDraft.h"
#include "KROMultiRibbonFillet.h"
#include "KROLoop.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROShell.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROPoint.h"

namespace {

class SweptBodies : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) kro_test::TurnedTestFrame(x, y, z, o);
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // B as the prism of its bottom rectangle, thawed for the operators.
  KROBody* PrismBox() {
    KROPlane* plane = f->CreatePlane(o, x, y);
    const KROSurParam corners[4] = {KROSurParam(0, 0), KROSurParam(10, 0), KROSurParam(10, 20), KROSurParam(0, 20)};
    KROPrism prism(f, KROPolygon(f, plane, corners, 4, nullptr), KROMathDirection(z), 0.0, 30.0, nullptr);
    prism.Run();
    KROBody* body = prism.GetResult();
    body->Freeze(KROBodyFreezeOff);
    return body;
  }
  // The first cell of the dimension whose box, read in B's frame, passes.
  KROCell* Find(KROBody* body, int dimension, const std::function<bool(const double lo[3], const double hi[3])>& test) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, dimension);
    for (int i = 1; i <= cells.Size(); ++i) {
      // The ends of the cell's edges (the cell itself when an edge).
      KROListPtrKROCell edges;
      if (dimension == 2)
        KROTopTools::GetAllEdges(static_cast<KROFace*>(cells[i]), edges);
      else
        edges.Append(cells[i]);
      double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
      for (int e = 1; e <= edges.Size(); ++e) {
        KROVertex *a = nullptr, *b = nullptr;
        static_cast<KROEdge*>(edges[e])->GetVertices(&a, &b);
        for (KROVertex* v : {a, b}) {
          const KROMathPoint p = v->GetPoint()->GetMathPoint();
          const KROMathVector d(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ());
          const double c[3] = {d * x, d * y, d * z};
          for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
      }
      if (test(lo, hi)) return cells[i];
    }
    return nullptr;
  }
  static double Volume(KROBody* body) { return KRODynMassProperties3DPLX(body, 1e-12).GetVolume(); }
  // The cylinder R = 10, H = 20 as the prism of its bottom disc (bounded by
  // one closed edge on one vertex): its lateral face closes on a seam, each
  // rim is one closed edge. Thawed for the operators.
  KROBody* PrismDisc() {
    kro_test::Solid disc;
    KROPlane* plane = kro_test::StartPlanarSkin(f, disc, o, x, y);
    KROFace* face = disc.faces[0];
    KROLoop* loop = disc.body->CreateLoop(1);
    face->AddDomain(loop);
    KROVertex* v = kro_test::NewVertex(f, disc.body);
    KROPCircle* circle = f->CreatePCircle(10.0, KROSurParam(0, 0), 0.0, 2.0 * KROPI, plane);
    KROEdge* rim = disc.body->CreateEdge();
    kro_test::BindEdge(rim, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
    face->AddBoundingCell(rim, 1, loop, circle);
    loop->Done();
    disc.shell->AddCell(face, 1);
    disc.body->Completed(1, "disc");
    KROPrism prism(f, disc.body, KROMathDirection(z), 0.0, 20.0, nullptr);
    prism.Run();
    KROBody* body = prism.GetResult();
    body->Freeze(KROBodyFreezeOff);
    return body;
  }
  // The closed edge of the rim at the height h (in B's frame).
  KROEdge* RimAt(KROBody* body, double h) {
    return static_cast<KROEdge*>(Find(body, 1, [h](const double lo[3], const double hi[3]) {
      return std::fabs(lo[2] - h) < 1e-6 && std::fabs(hi[2] - h) < 1e-6;
    }));
  }

  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

}  // namespace

// The side y = 0 drafted, then E of a second prism box filleted, in one
// process: the draft refused the sweeps' edge curves (35: it asked for a
// merged one), and once it ran, the fillet after it failed with 23 (the
// ribbon operators' node pool, sized by the draft's operator, refused the
// fillet's larger one).
TEST_P(SweptBodies, DraftThenFilletInOneProcess) {
  const double planar = 1e-9;
  KROBody* drafted = PrismBox();
  auto* side = static_cast<KROFace*>(
      Find(drafted, 2, [](const double lo[3], const double hi[3]) { return hi[1] < 1e-6 && hi[2] - lo[2] > 1.0; }));
  auto* bottom = static_cast<KROFace*>(
      Find(drafted, 2, [](const double lo[3], const double hi[3]) { return hi[2] < 1e-6 && lo[2] > -1e-6; }));
  ASSERT_TRUE(side && bottom);
  {
    KROPLXJournalList journal;
    KROMultiDraft multi(drafted, drafted, &journal);
    const std::vector<KROFace*> neutralFaces = {bottom};
    KROMultiDraft::KRONeutralData neutral{drafted, &neutralFaces};
    multi.AppendMonoDraft({side}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
  }
  const double wedge = 4500.0 * std::tan(5.0 * KROPI / 180.0);
  EXPECT_NEAR(6000.0 - wedge, 5606.301014, 1e-6);
  EXPECT_NEAR(Volume(drafted), 6000.0 - wedge, planar * 6000.0);
  KROBodyChecker checker(drafted);
  EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();

  KROBody* filleted = PrismBox();
  auto* e = static_cast<KROEdge*>(Find(filleted, 1, [](const double lo[3], const double hi[3]) {
    return lo[0] > 10.0 - 1e-6 && lo[1] > 20.0 - 1e-6 && hi[2] - lo[2] > 1.0;
  }));
  ASSERT_NE(e, nullptr);
  {
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(filleted, filleted, &journal);
    driver.AppendEdgeFilletLazy(2.0, e, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  const double fillet = 6000.0 - (1.0 - KROPI / 4.0) * 4.0 * 30.0;
  EXPECT_NEAR(fillet, 5974.247780, 1e-6);
  EXPECT_NEAR(Volume(filleted), fillet, 1e-7 * fillet);
  KROBodyChecker second(filleted);
  EXPECT_EQ(second.Run(), 0) << second.GetMessage();
}

// The rims of the prism of a disc (R = 10, H = 20), r = 2. Each rim's
// fillet takes off the section r^2 (1 - pi/4) turned about the axis at the
// radius of its centroid, R - r (5/6 - pi/4) / (1 - pi/4) (Pappus): V =
// pi R^2 H - 2 pi [R r^2 (1 - pi/4) - r^3 (5/6 - pi/4)] a rim; the blend is
// the ring of the torus (R - r, r), pi^2 r (R - r) + 2 pi r^2, made of two
// faces (the closed ring is cut in two). The lateral track closes through
// a vertex on the seam: the seam is cut there and the lateral face comes
// apart. The result passes the body checker and the journal checker; the
// body given stays as it was. The bottom rim alone, whose ring's two runs
// end across the seam on the lateral face, closes there like the top rim;
// turned, its lateral border comes in two pieces meeting end to end, which
// is no crossing.
TEST_P(SweptBodies, RimsOfThePrismOfADisc) {
  const double R = 10, H = 20, r = 2;
  const double full = KROPI * R * R * H;
  const double removed = 2 * KROPI * (R * r * r * (1 - KROPI / 4) - r * r * r * (5.0 / 6 - KROPI / 4));
  const double blend = KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
  EXPECT_NEAR(full - removed, 6231.659467, 1e-6);
  EXPECT_NEAR(blend, 183.046412, 1e-6);
  struct Row {
    const char* name;
    std::vector<double> heights;
    int faces;
    const char* refused;
  };
  for (const Row& row : {Row{"top", {20}, 5, nullptr}, Row{"bottom", {0}, 5, nullptr},
                         Row{"both", {20, 0}, 7, nullptr}}) {
    SCOPED_TRACE(row.name);
    KROBody* body = PrismDisc();
    KROListPtrKROCell before;
    body->GetAllCells(before, -1);
    const int objects = f->GetNbObjects();
    KROPLXJournalList journal;
    std::string raised;
    {
      std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, body, &journal));
      // One request a rim.
      std::vector<std::unique_ptr<KRODynFilletRadius>> radii;
      std::vector<KROListPtrKRODynFilletRadius> lists(row.heights.size());
      std::vector<std::unique_ptr<KRODynEdgeFilletRibbon>> records;
      for (size_t k = 0; k < row.heights.size(); ++k) {
        KROEdge* rim = RimAt(body, row.heights[k]);
        ASSERT_NE(rim, nullptr);
        radii.push_back(std::make_unique<KRODynFilletRadius>(r, rim, nullptr, nullptr));
        lists[k].Append(radii.back().get());
        KROListPtrKROEdge rims;
        rims.Append(rim);
        records.push_back(std::make_unique<KRODynEdgeFilletRibbon>(rims, lists[k], KROBody::KROPropagationTangent,
                                                                   KROListPtrKROEdge(), KRODynRolling));
        op->Append(records.back().get());
      }
      raised = kro_test_support::RaisedError([&] { op->Run(); });
      if (!row.refused) {
        EXPECT_EQ(raised, "");
        KROBody* result = op->GetResult();
        ASSERT_NE(result, nullptr);
        KROBodyChecker checker(result);
        EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
        KROTopCheckJournal journalChecker(&journal, result, body, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
        KROListPtrKROCell faces;
        result->GetAllCells(faces, 2);
        EXPECT_EQ(faces.Size(), row.faces);
        const double rims = static_cast<double>(row.heights.size());
        EXPECT_NEAR(Volume(result), full - rims * removed, rims * blend * 1e-3 / 10);
      } else {
        EXPECT_EQ(raised, row.refused);
        EXPECT_EQ(op->GetResult(), nullptr);
      }
    }
    KROListPtrKROCell after;
    body->GetAllCells(after, -1);
    EXPECT_TRUE(after == before) << after.Size() << " cells for " << before.Size();
    EXPECT_NEAR(Volume(body), full, 1e-9 * full);
    if (row.refused) {
      EXPECT_EQ(f->GetNbObjects(), objects);
      EXPECT_EQ(journal.GetNbChildren(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, SweptBodies, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });
