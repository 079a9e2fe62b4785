// Lay-down of points and wires onto a support: what lies on it is itself
// the result, the rest is laid on by the hybrid lay-on, and the diagnostic
// tells whether the topology was kept.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "KROAnalysisTestShapes.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROLine.h"
#include "KRODistanceMinTopo.h"
#include "KRODomain.h"
#include "KROHybridFixtures.h"
#include "KROLayDownOperator.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopBodyTools.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"

using namespace kro_fixtures;

static_assert(!std::is_copy_constructible<KROLayDownOperator>::value &&
              !std::is_copy_assignable<KROLayDownOperator>::value);

namespace {

// The six faces of the box [0, 10] x [0, 20] x [0, 30] as one skin.
KROBody* BoxSkin(KROGeoFactory* f) {
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  return KROTopBodyTools::BuildBody(f, faces);
}

// An unfrozen wire body through the curves, in order, each whole, run
// forwards (1) or backwards (-1).
KROBody* Wire(KROGeoFactory* f, std::vector<KROCurve*> curves, std::vector<int16_t> orientations = {}) {
  orientations.resize(curves.size(), 1);
  std::vector<KROCrvLimits> limits;
  for (KROCurve* c : curves) limits.emplace_back(c->GetStartParam(), c->GetEndParam());
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
}

using kro_analysis_test::PointsBody;

// The copy items of the journal: (type, from, to).
struct Copy {
  int type;
  const KROGeometry* from;
  const KROGeometry* to;
};
std::vector<Copy> Copies(const KROPLXJournalList& journal) {
  std::vector<Copy> out;
  for (int i = 1; i <= journal.GetNbChildren(); ++i)
    if (const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem())
      if (item->GetType() == 40 || item->GetType() == 41)
        out.push_back({item->GetType(), item->GetOldObjects()[1], item->GetNewObjects()[1]});
  return out;
}

int Domains(const KROBody* body, int16_t dim) {
  int n = 0;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) n += body->GetDomain(i)->GetLowDimension() == dim;
  return n;
}

}  // namespace

// A wire lying on the box's top face is the result itself, copied with
// type 40 and left unfrozen; one whose middle edge arches 1 above the face
// keeps only its two lying edges: two wires, diagnostic 3.
TEST(LayDown, WireOnTheTopFaceAndWireArchingAboveIt) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* support = BoxSkin(f);
  KROBody* lying = Wire(f, {f.Get()->CreateLine(KROMathPoint(2, 2, 30), KROMathPoint(8, 2, 30)),
                            f.Get()->CreateLine(KROMathPoint(8, 2, 30), KROMathPoint(8, 15, 30))});
  {
    KROPLXJournalList journal;
    KROLayDownOperator op(f, lying, support, &journal);
    EXPECT_EQ(op.GetDiagnostic(), KROLayDownNoResult);
    op.Run();
    EXPECT_EQ(op.GetDiagnostic(), KROLayDownAlreadyLying);
    EXPECT_EQ(op.GetResult(), lying);
    EXPECT_EQ(lying->GetFreezeMode(), KROBodyFreezeOff);
    const std::vector<Copy> copies = Copies(journal);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].type, 40);
    EXPECT_EQ(copies[0].from, lying);
    EXPECT_EQ(copies[0].to, lying);
    EXPECT_EQ(copies[1].type, 41);
    EXPECT_EQ(copies[1].from, support);
    // Each edge and the two ends named from themselves.
    KROListPtrKROCell cells;
    lying->GetAllCells(cells, 1);
    KROVertex *start = nullptr, *end = nullptr;
    static_cast<KROWire*>(lying->GetDomain(1))->GetExtremities(&start, &end);
    cells.Append(start);
    cells.Append(end);
    for (int i = 1; i <= cells.Size(); ++i) EXPECT_EQ(journal.SearchReportsAbout(cells[i]), 1);
    KROTopCheckJournal check(&journal, lying, lying, 1);
    check.AddInputBody(support, 0);
    check.Check();
  }
  // The operator's deletion left the input and the support whole.
  EXPECT_EQ(lying->GetNbDomains(), 1);
  EXPECT_EQ(CountCells(support, 2), 6);

  // The arch: a half circle of radius sqrt 2 in the plane through y = 2
  // tilted by 45 degrees, its top 1 above the face.
  const double h = std::sqrt(2.0);
  const KROMathPlane tilted(KROMathPoint(5, 2, 30), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROBody* arching = Wire(f, {f.Get()->CreateLine(KROMathPoint(2, 2, 30), KROMathPoint(5 - h, 2, 30)),
                              f.Get()->CreateCircle(h, tilted, 0.0, KROPI),
                              f.Get()->CreateLine(KROMathPoint(5 + h, 2, 30), KROMathPoint(8, 2, 30))},
                             {1, -1, 1});
  ASSERT_EQ(arching->GetDomain(1)->GetNbCellUses(), 3);
  KROPLXJournalList journal;
  KROLayDownOperator op(f, arching, support, &journal);
  op.Run();
  EXPECT_EQ(op.GetDiagnostic(), KROLayDownUnmatched);
  KROBody* result = op.GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, arching);
  EXPECT_EQ(Domains(result, 1), 2);
  // The lying edges, on the face.
  KROMathBox box;
  result->GetBoundingBox(box);
  EXPECT_NEAR(box.GetMin(2), 30.0, 1e-6);
  EXPECT_NEAR(box.GetMax(2), 30.0, 1e-6);
  EXPECT_NEAR(box.GetMin(0), 2.0, 1e-6);
  EXPECT_NEAR(box.GetMax(0), 8.0, 1e-6);
  EXPECT_NE(result->GetFreezeMode(), KROBodyFreezeOff);
  KROTopCheckJournal check(&journal, result, arching, 0);
  check.AddInputBody(support, 0);
  check.Check();
  // The input and the support copied into the result with type 41 (after
  // what the lay-on reported).
  const std::vector<Copy> copies = Copies(journal);
  ASSERT_GE(copies.size(), 2u);
  const Copy& input = copies[copies.size() - 2];
  const Copy& other = copies.back();
  EXPECT_EQ(input.type, 41);
  EXPECT_EQ(input.from, arching);
  EXPECT_EQ(input.to, result);
  EXPECT_EQ(other.type, 41);
  EXPECT_EQ(other.from, support);
  quiet.End();
  EXPECT_EQ(quiet.err, "");
}

// Points and wires on other supports: a wire on a cylinder lies on it; a
// point on a wire support is laid on it (matched), one beside the support
// gives no result.
TEST(LayDown, PointsAndWiresOnOtherSupports) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* tube = MakeSurfaceSkin(
      f, f.Get()->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, -5)), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
  KROBody* onTube = Wire(f, {f.Get()->CreateLine(KROMathPoint(0, 5, -3), KROMathPoint(0, 5, 3))});
  PointsBody(f, {KROMathPoint(0, -5, 1)}, onTube);
  KROLayDownOperator lying(f, onTube, tube, nullptr);
  lying.Run();
  EXPECT_EQ(lying.GetDiagnostic(), KROLayDownAlreadyLying);
  EXPECT_EQ(lying.GetResult(), onTube);

  KROBody* rail = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* near = PointsBody(f, {KROMathPoint(3, 0, 0)});
  KROLayDownOperator laid(f, near, rail, nullptr);
  laid.Run();
  EXPECT_TRUE(laid.GetDiagnostic() == KROLayDownAlreadyLying || laid.GetDiagnostic() == KROLayDownMatched)
      << laid.GetDiagnostic();
  ASSERT_NE(laid.GetResult(), nullptr);

  KROBody* away = PointsBody(f, {KROMathPoint(3, 0.5, 0)});
  KROLayDownOperator none(f, away, rail, nullptr);
  none.Run();
  EXPECT_NE(none.GetDiagnostic(), KROLayDownAlreadyLying);
  EXPECT_NE(none.GetDiagnostic(), KROLayDownMatched);
  quiet.End();
  EXPECT_EQ(quiet.err, "");
}

// The vertex distance the diagnostic uses: 0 for a shared point, else the
// smallest distance between the points.
TEST(LayDown, VertexVertexDistance) {
  FactoryScope f;
  KROBody* body = PointsBody(f, {KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0)});
  KROVertex* a = static_cast<KROVertex*>(body->GetDomain(1)->GetCell(1));
  KROVertex* b = static_cast<KROVertex*>(body->GetDomain(2)->GetCell(1));
  double d = 0.0;
  int32_t shared = 7;
  ComputeVertexVertexDistance(a, b, d, shared);
  EXPECT_DOUBLE_EQ(d, 5.0);
  EXPECT_EQ(shared, 0);
  KROVertex* c = body->CreateVertex();
  c->SetPoint(a->GetPoint());
  ComputeVertexVertexDistance(a, c, d, shared);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(shared, 1);
  ComputeVertexVertexDistance(a, nullptr, d, shared);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(shared, 0);
}

// Refusals before anything is made, the journal type, and the deletion of
// an operator whose new result was never taken.
TEST(LayDown, BadInputAndCleanUp) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* support = BoxSkin(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(2, 2, 30), KROMathPoint(8, 2, 30)});
  KROBody* point = PointsBody(f, {KROMathPoint(1, 1, 1)});
  const int objects = f.Get()->GetNbObjects();
  auto key = [&](KROGeoFactory* factory, KROBody* body, KROBody* on) {
    return hyb_test::KeyOf([&] { KROLayDownOperator op(factory, body, on, nullptr); });
  };
  EXPECT_EQ(key(nullptr, wire, support), "TopOpInNull");
  EXPECT_EQ(key(f, nullptr, support), "TopOpInNull");
  EXPECT_EQ(key(f, wire, nullptr), "TopOpInNull");
  EXPECT_EQ(key(f, wire, wire), "TopOpInNull");
  EXPECT_EQ(key(f, support, wire), "TopOpInNull");  // nothing to lay down
  EXPECT_EQ(key(f, wire, point), "TopOpInNull");    // nothing to lay on
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);

  KROLayDownOperator op(f, wire, support, nullptr);
  EXPECT_EQ(hyb_test::KeyOf([&] { op.SetJournalType(KROPLXJournal::Deletion); }), "TopOpInNull");
  op.SetJournalType(KROPLXJournal::Modification);

  // A body holding a wire and a shell: the lying wire is laid into a new
  // body, which the operator's deletion removes when not taken.
  KROBody* mixed = Wire(f, {f.Get()->CreateLine(KROMathPoint(2, 2, 30), KROMathPoint(8, 2, 30))});
  KROBody* patch = MakePlanarSkin(f, KROMathPoint(0, 0, 50), KROMathVector(0, 0, 1),
                                  KROMathBox(KROMathPoint(0, 0, 49), KROMathPoint(1, 1, 51)));
  KROListPtrKROCell faces;
  patch->GetAllCells(faces, 2);
  KROTopBodyTools::BuildBody(f, faces, nullptr, mixed, KROBodyFreezeOff);
  ASSERT_EQ(mixed->GetNbDomains(), 2);
  const int before = f.Get()->GetNbObjects();
  {
    KROLayDownOperator laid(f, mixed, support, nullptr);
    laid.Run();
    EXPECT_EQ(laid.GetDiagnostic(), KROLayDownMatched);
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(mixed->GetNbDomains(), 2);
  int32_t tag = 0;
  {
    KROLayDownOperator laid(f, mixed, support, nullptr);
    laid.Run();
    KROBody* kept = laid.GetResult();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, mixed);
    EXPECT_EQ(kept->GetNbDomains(), 1);
    tag = kept->GetPersistentTag();
  }
  EXPECT_NE(f.Get()->GetObjectByTag(tag), nullptr);
  KROTopologicalOperator(f).RemoveBody(point);
  EXPECT_EQ(key(f, wire, point), "GeoObInRemoved");
}
