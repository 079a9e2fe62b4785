// Numbering of a sweep's operands, the generated-cell tables and their
// back-pointers, and the geometric definition over the platform extruders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROError.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROLine.h"
#include "KROOperatorTestSupport.h"
#include "KROTestRaised.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSweepGeo2.h"
#include "KROSweepSpec.h"
#include "KROWire.h"

namespace {

using namespace kro_brepops;
using SweepSpecTest = OperatorTest;

// Returns the error f raises as its class and message id joined by a colon, the form that
// `refused` below is compared in.
template <class F>
std::string Raised(F f) {
  return kro_test_support::RaisedError(f);
}

// A cuboid has known counts (8 vertices, 12 edges, 6 faces), so the spec's tally per dimension can
// be checked directly.
TEST_F(SweepSpecTest, NumberingAndFreeCellsOfASolid) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  Spec spec(box.body);
  EXPECT_EQ(spec.GetNbOfCell(0), 8);
  EXPECT_EQ(spec.GetNbOfCell(1), 12);
  EXPECT_EQ(spec.GetNbOfCell(2), 6);
  SpecCell* face = spec.GetSpecCell(box.faces[3]);
  ASSERT_NE(face, nullptr);
  // Numbers are counted separately in each dimension, so a lookup needs both. Going from cell to
  // number and back must give the same record, not an equal copy.
  EXPECT_EQ(spec.GetSpecCell(2, face->GetNum()), face);
  EXPECT_EQ(face->IsFree(spec), 1);  // bounds one volume
  // Freedom depends on how many cells of the next dimension a cell bounds: one leaves it free, two
  // do not.
  EXPECT_EQ(spec.GetSpecCell(box.edges[0])->IsFree(spec), 0);  // between two faces
  kro_test::Solid other = kro_test::BuildCuboid(factory, KROMathPoint(5, 0, 0), KROMathPoint(6, 0, 0),
                                                KROMathPoint(5, 1, 0), KROMathPoint(5, 0, 1));
  // A cell of another body gives null rather than an error, so callers can use the lookup to ask
  // whether a cell is an operand.
  EXPECT_EQ(spec.GetSpecCell(other.faces[0]), nullptr);
}

TEST_F(SweepSpecTest, WireEdgesInWireOrderAndTheirFreeEnds) {
  KROBody* body = factory->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (int i = 0; i < 4; ++i) v.push_back(kro_test::NewVertex(factory, body));
  std::vector<KROEdge*> e;
  for (int i = 0; i < 3; ++i) e.push_back(body->CreateEdge());
  // Created 0, 1, 2; entered in the wire as 2, 0, 1 (a chain 3-2-0-1... of
  // its own order).
  const double x[4] = {0, 1, 2, 3};
  // Gives edge k the segment on the x axis from x[a] to x[b], running from vertex a to vertex b.
  auto bind = [&](int k, int a, int b) {
    kro_test::BindEdge(e[static_cast<size_t>(k)],
                       kro_test::MakeEdgeGeometry(factory, {factory->CreateLine(KROMathPoint(x[a], 0, 0),
                                                                                KROMathPoint(x[b], 0, 0))}),
                       v[static_cast<size_t>(a)], v[static_cast<size_t>(b)]);
  };
  // Edge 2 covers 0 to 1, edge 0 covers 1 to 2 and edge 1 covers 2 to 3, so consecutive edges of
  // the wire share a vertex.
  bind(2, 0, 1);
  bind(0, 1, 2);
  bind(1, 2, 3);
  wire->AddCell(e[2], 1);
  wire->AddCell(e[0], 1);
  wire->AddCell(e[1], 1);
  Spec spec(body);
  ASSERT_EQ(spec.GetNbOfCell(1), 3);
  // Creation order would put e[0] at number 0, so finding e[2] there shows that the wire's order
  // decides. These numbers start at 0, unlike the kernel's lists, which start at 1.
  EXPECT_EQ(spec.GetSpecCell(1, 0)->GetCell(), e[2]);
  EXPECT_EQ(spec.GetSpecCell(1, 2)->GetCell(), e[1]);
  // v[0] and v[3] each bound a single edge, while v[1] joins e[2] to e[0].
  EXPECT_EQ(spec.GetSpecCell(v[0])->IsFree(spec), 1);
  EXPECT_EQ(spec.GetSpecCell(v[1])->IsFree(spec), 0);
  EXPECT_EQ(spec.GetSpecCell(v[3])->IsFree(spec), 1);
}

TEST_F(SweepSpecTest, TablesPointBackAndForgetOnDeletion) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  Spec spec(box.body);
  // Declared outside the block because it is needed once the table that supplies it has been
  // destroyed.
  int32_t key = 0;
  {
    // One record for each pair of a vertex and an edge of the box: 8 rows of 12.
    Brep table(spec.GetNbOfCell(0), spec.GetNbOfCell(1));
    key = table.GetKey();
    SpecCell* c = spec.GetSpecCell(0, 3);
    SpecCell* p = spec.GetSpecCell(1, 5);
    BrepCell* record = table.GetBCell(c, p);
    EXPECT_EQ(table.GetBCell(c, p), record);
    // The flat index runs row by row: vertex 3 times 12 edges plus edge 5 is 41, the same record
    // as the pair gives.
    EXPECT_EQ(table.GetBCell(3 * 12 + 5), record);
    record->SetBCell(box.faces[2]);
    EXPECT_EQ(table.SearchBrepCell(box.faces[2]), record);
    // Giving the record another cell must also drop the old cell's back-pointer; otherwise a
    // search from faces[2] would still lead to a record that now holds faces[4].
    record->SetBCell(box.faces[4]);
    EXPECT_EQ(table.SearchBrepCell(box.faces[2]), nullptr);
    EXPECT_EQ(record->GetBCell(), box.faces[4]);
  }
  // The box outlives the table, so the table's destruction has to take its attribute off the cell
  // still recorded, or the face would keep a pointer to a dead record.
  EXPECT_EQ(box.faces[4]->HasAttribute(key), 0);
}

// The third constructor argument picks the flavour: 1 builds an extrude definition and leaves the
// extruder null, 0 builds a platform extruder.
TEST_F(SweepSpecTest, GeometricDefinitionFlavours) {
  KROSweepGeo2Def byDef(KROSweepPrism, KROMathAxis(), 1, factory);
  EXPECT_NE(dynamic_cast<KROExtrudeDefLinear*>(byDef.GetExtrudeDef()), nullptr);
  EXPECT_EQ(byDef.GetExtruder(), nullptr);
  KROSweepGeo2Def byExtruder(KROSweepRevolution, KROMathAxis(), 0, factory);
  EXPECT_NE(dynamic_cast<KROExtruderByCircle*>(byExtruder.GetExtruder()), nullptr);
  const std::string refused = "KROTopOpInError:TopOpInInvalidProfileBody";
  // Three inputs share one refusal: a null center body, an offset sweep asked for by definition,
  // and a definition given neither of its two pointers.
  EXPECT_EQ(Raised([&] { byDef.SetCenterBody(nullptr); }), refused);
  EXPECT_EQ(Raised([&] { KROSweepGeo2Def bad(KROSweepOffset, KROMathAxis(), 1, factory); }), refused);
  EXPECT_EQ(Raised([&] { KROSweepGeo2Def none(1, nullptr, nullptr); }), refused);
  // A cell: a profile segment along the center line gives a plane.
  KROCurve* side = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  // The center line runs along z and the profile segment along x, so the swept face lies in the
  // xz-plane.
  KROCurve* up = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  KROCrvLimits sl, ul;
  side->GetLimits(sl);
  up->GetLimits(ul);
  const KROListPtr<KROSweepGeo2> none;
  const KROListPtr<KROGeometry> noGeometry;
  for (KROSweepGeo2Def* def : {&byDef}) {
    KROSweepGeo2 face(1, side, sl, 1, up, ul, 1, none, noGeometry, {}, *def);
    EXPECT_NE(dynamic_cast<KROPlane*>(face.GetResult()), nullptr);
    KROSetOfCrvParams* params = nullptr;
    // Cutting parameters are refused under the extrude definition, whereas the extruder flavour
    // below accepts the same call.
    EXPECT_EQ(Raised([&] { face.GetCuttingParams(params); }), refused);
  }
  KROSweepGeo2Def prismExtruder(KROSweepPrism, KROMathAxis(), 0, factory);
  KROSweepGeo2 face(1, side, sl, 1, up, ul, 1, none, noGeometry, {}, prismExtruder);
  EXPECT_NE(dynamic_cast<KROPlane*>(face.GetResult()), nullptr);
  KROSetOfCrvParams* params = nullptr;
  // Nothing is raised here, and for this plain segment with no neighbouring geometry the pointer
  // is still null afterwards.
  face.GetCuttingParams(params);
  EXPECT_EQ(params, nullptr);
}

}  // namespace

#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROSweepJournal.h"

namespace {

using kro_brepops::Journal;

// The sweep's items go to a child of the caller's journal: creation items
// whose origins are the pair and whose numbers ride as information.
TEST_F(SweepSpecTest, JournalItems) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  KROPLXJournalList caller;
  {
    // The inner block ends the sweep journal's life before the items are read back through the
    // caller.
    Journal journal(&caller);
    ASSERT_NE(journal.GetReport(), nullptr);
    // The child is attached on construction, before any item is added.
    EXPECT_EQ(caller.GetNbChildren(), 1);
    // The two origins come first and the cell created from them last.
    journal.AddItem(box.edges[0], box.edges[1], box.faces[0]);
    journal.AddCenterEdge(7, box.edges[2]);
    journal.AddCenterVertex(2, box.vertices[0]);
  }
  // The caller's journal keeps the items after the sweep's journal is gone.
  auto* report = caller.GetChild(1)->CastToReportList();
  ASSERT_NE(report, nullptr);
  // One item for each of the three Add calls, in the order they were made, which the child indices
  // below rely on.
  ASSERT_EQ(report->GetNbChildren(), 3);
  auto* item = report->GetChild(1)->CastToReportItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetType(), 21);
  ASSERT_EQ(item->GetOldObjects().Size(), 2);
  EXPECT_EQ(item->GetOldObjects()[1], box.edges[0]);
  EXPECT_EQ(item->GetNewObjects()[1], box.faces[0]);
  auto* numbered = report->GetChild(2)->CastToReportItem();
  // A center item has no origin cells; the number passed in, 7 for the edge and 2 for the vertex,
  // is what identifies it.
  EXPECT_EQ(numbered->GetOldObjects().Size(), 0);
  ASSERT_NE(numbered->GetInfo(), nullptr);
  EXPECT_EQ(numbered->GetInfo()->GetNumber(), 7);
  EXPECT_EQ(report->GetChild(3)->CastToReportItem()->GetInfo()->GetNumber(), 2);
  // Without a caller the journal keeps its own list.
  Journal alone(nullptr);
  // With a null caller there is no parent to reach the items through, so they are read from the
  // journal's own report.
  alone.AddCreation(box.faces[0], box.faces[1]);
  EXPECT_EQ(alone.GetReport()->GetNbChildren(), 1);
}

}  // namespace
