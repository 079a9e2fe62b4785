// Errors, traces and the hand-over rules of the hybrid operator bases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <cstdlib>

#include "KROHybridFixtures.h"
#include "KROPrimitiveFixtures.h"
#include "KROHybAssembly.h"
#include "KROLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPlane.h"
#include "KROPCircle.h"
#include "KROMathConstants.h"
#include "KROEdgeCurve.h"
#include "KROCrvLimits.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybOperatorCx2.h"
#include "KROHybOperatorImp.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROHybridFixtures.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLXDebug.h"
#include "KROShell.h"
#include "KROSoftwareConfiguration.h"
#include "KROTopCheckJournal.h"

using namespace kro_fixtures;
using hyb_test::KeyOf;

namespace {

struct Entry {
  unsigned int number;
  const char* key;
  const char* text;
};

}  // namespace

TEST(HybErrors, TablesGiveKeysAndTexts) {
  const Entry input[] = {{0x20001, "UnexpectedGeometry", "Unexpected Geometry Input"},
                         {0x20003, "ClosedWireOperatorInput", "Unexpected Closed Wire Input"},
                         {0x20008, "InvalidRunManagement", "Invalid Run() method management "},
                         {0x20009, "InvalidGetResultManagement", "Invalid GetResult() method management "}};
  for (const Entry& e : input) {
    KROHybInputError* err = new KROHybInputError(e.number);
    EXPECT_STREQ(err->GetMsgId(), e.key);
    EXPECT_STREQ(err->GetCatalogName(), "BrepOps");
    EXPECT_TRUE(err->IsAKindOf("KROInputError"));
    int n = 0;
    const KROErrDsc* table = nullptr;
    err->GetErrorTable(n, table);
    EXPECT_EQ(n, 9);
    EXPECT_STREQ(table[e.number - 0x20001].text, e.text);
    err->Flush();
  }
  // Two internal entries share their texts under different keys.
  KROHybInternalError* a = new KROHybInternalError(0x20006);
  KROHybInternalError* b = new KROHybInternalError(0x20007);
  EXPECT_STREQ(a->GetMsgId(), "ExtrapolWireError");
  EXPECT_STREQ(b->GetMsgId(), "ExtrapolEdgeError");
  int n = 0;
  const KROErrDsc* table = nullptr;
  a->GetErrorTable(n, table);
  EXPECT_EQ(n, 11);
  EXPECT_STREQ(table[5].text, table[6].text);
  EXPECT_STREQ(table[5].advice, table[6].advice);
  EXPECT_TRUE(a->IsAKindOf("KROInternalError"));
  a->Flush();
  b->Flush();
}

TEST(HybDebug, TracesInOrderAndOff) {
  EXPECT_EQ(KROHybDebug::GetNbTraces(), 21);
  EXPECT_STREQ(KROHybDebug::GetTraceName(1), "KROHybDump");
  EXPECT_STREQ(KROHybDebug::GetTraceName(5), "KROHybAssBdry");
  EXPECT_STREQ(KROHybDebug::GetTraceName(21), "KROHybBoolDsc");
  EXPECT_EQ(KROHybDebug::GetTraceName(22), nullptr);
  KROHybDebug debug;
  EXPECT_EQ(debug.GetIntersectCellInput(), 0);
  EXPECT_EQ(debug.GetAssembleDump(), 0);
}

// The first family: GetResult only after Run, the configuration rules.
TEST(HybOperatorImp, ResultAndConfigurationManagement) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROListPtrKROBody bodies;
  bodies.Append(wire);
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, &bodies, nullptr));
  EXPECT_EQ(op->GetLevel(), -1);
  EXPECT_DOUBLE_EQ(op->GetTolerance(), f.Get()->GetResolution(0));
  EXPECT_EQ(KeyOf([&] { op->GetResult(); }), "TopOpIntHybOpInvalidGetResultManagement_ERR_7552");
  KROSoftwareConfiguration config;
  op->SetSoftwareConfiguration(&config);
  EXPECT_EQ(op->GetSoftwareConfiguration(), &config);
  op->SetFreezeMode(0);
  op->Run();
  EXPECT_EQ(KeyOf([&] { op->SetSoftwareConfiguration(nullptr); }), "TopOpIntHybOpInvalidGetConfigManagement_ERR_7554");
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetFreezeMode(), KROBodyFreezeOff);
  EXPECT_EQ(op->GetResult(), nullptr);  // handed over once
  op.reset();
  EXPECT_TRUE(f.Get()->IsValidObject(result));  // the result stays in the factory
}

// The interface's defined bodies, called qualified from an override: the
// neutral answers, whatever the implementation holds.
TEST(HybOperator, DefinedBodiesOfTheAbstractOperations) {
  struct Probe : KROHybOperator {
    void Run() override {}
    KROBody* GetResult() override { return nullptr; }
    short GetFreezeMode() const override { return 0; }
    void SetFreezeMode(short) override {}
    void SetTolerance(double t) override { KROHybOperator::SetTolerance(t); }
    double GetTolerance() const override { return KROHybOperator::GetTolerance(); }
    KROGeoFactory* GetFactory() const override { return KROHybOperator::GetFactory(); }
    KROPLXJournalList* GetReport() const override { return KROHybOperator::GetReport(); }
    void SetSoftwareConfiguration(KROSoftwareConfiguration* c) override {
      KROHybOperator::SetSoftwareConfiguration(c);
    }
    KROSoftwareConfiguration* GetSoftwareConfiguration() const override {
      return KROHybOperator::GetSoftwareConfiguration();
    }
    KROBody* GetWorkingBody() const override { return KROHybOperator::GetWorkingBody(); }
  };
  Probe probe;
  KROHybOperator& op = probe;
  KROSoftwareConfiguration config;
  op.SetTolerance(0.5);
  op.SetSoftwareConfiguration(&config);
  EXPECT_EQ(op.GetTolerance(), 0.0);
  EXPECT_EQ(op.GetFactory(), nullptr);
  EXPECT_EQ(op.GetReport(), nullptr);
  EXPECT_EQ(op.GetSoftwareConfiguration(), nullptr);
  EXPECT_EQ(op.GetWorkingBody(), nullptr);
  EXPECT_EQ(op.GetLevel(), -1);
  EXPECT_EQ(op.GetDistance(nullptr), 0.0);
}

// The docked family: an empty result is removed and no longer named.
TEST(HybOperatorCx2, EmptyResultIsRemovedAndForgotten) {
  FactoryScope f;
  KROBody* noWire = f.Get()->CreateBody();
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, noWire, 0, nullptr));
  const int objects = f.Get()->GetNbObjects();
  EXPECT_EQ(op->GetResult(), nullptr);
  EXPECT_LT(f.Get()->GetNbObjects(), objects);
  EXPECT_EQ(op->GetResult(), nullptr);
  EXPECT_EQ(KeyOf([&] { op->Run(); }), "InvalidRunManagement");
}

namespace {

// A docked operator that files the cells it is given and assembles them.
class DockProbe : public KROHybOperatorCx2 {
 public:
  DockProbe(KROGeoFactory* f, KROPLXJournalList* journal) : KROHybOperatorCx2(f, nullptr, journal) {}
  void Run() override {
    GetDocker()->AddCells(static_cast<int>(cells.size()), cells.data());
    GetDocker()->AssembleTargetBody();
    for (KROBody* b : copies) AddBodyReportCopy(b, 41);
    SetRunDone(1);
  }
  std::vector<KROCell*> cells;
  std::vector<KROBody*> copies;
};

}  // namespace

// The dock files cells by dimension: vertices alone, edges chained into
// wires, faces in one shell; volumes are ignored.
TEST(HybDocker, AssembleTargetBody) {
  FactoryScope f;
  KROBody* path = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0)});
  KROBody* square = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)});
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROListPtrKROCell edges, faces, vertices, volumes;
  path->GetAllCells(edges, 1);
  square->GetAllCells(faces, 2);
  square->GetAllCells(vertices, 0);
  box->GetAllCells(volumes, 3);
  KROPLXJournalList journal;
  DockProbe probe(f, &journal);
  probe.cells = {vertices[1], edges[1], edges[2], faces[1], volumes[1]};
  probe.copies = {path};
  probe.Run();
  KROBody* result = probe.GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 3);
  EXPECT_EQ(result->GetDomain(1)->GetLowDimension(), 0);
  EXPECT_EQ(result->GetDomain(2)->GetLowDimension(), 1);
  EXPECT_EQ(result->GetDomain(2)->GetNbCellUses(), 2);
  EXPECT_EQ(result->GetDomain(3)->GetLowDimension(), 2);
  // The dock's report, with the copy item, went to the caller's journal.
  EXPECT_EQ(probe.GetReport(), nullptr);
  EXPECT_GT(journal.GetNbChildren(), 0);
  // The lists were emptied: a second assembly adds nothing.
  probe.GetDocker()->AssembleTargetBody();
  EXPECT_EQ(result->GetNbDomains(), 3);
  // Reference cells stay in step, nulls included.
  probe.GetDocker()->KeepReferenceElem(edges[1], nullptr, faces[1]);
  EXPECT_EQ(probe.GetDocker()->GetReferenceCellsSecondList()->Size(), 1);
  EXPECT_EQ((*probe.GetDocker()->GetReferenceCellsSecondList())[1], nullptr);
}

// The dock chains edges through the wire assembly the assembly module hands
// it when the library loads; without one it refuses two edges or more
// instead of calling up a level.
TEST(HybDocker, ChainsEdgesOnlyThroughTheRegisteredWireAssembly) {
  ASSERT_NE(KROHybDocker::GetWireAssembly(), nullptr);
  FactoryScope f;
  KROBody* path = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0)});
  KROListPtrKROCell edges;
  path->GetAllCells(edges, 1);
  const KROHybDocker::WireAssemblyFct registered = KROHybDocker::GetWireAssembly();
  KROHybDocker::SetWireAssembly(nullptr);
  DockProbe probe(f, nullptr);
  probe.cells = {edges[1], edges[2]};
  const std::string key = KeyOf([&] { probe.Run(); });
  KROHybDocker::SetWireAssembly(registered);
  EXPECT_EQ(key, "InvalidWireError");
}

// The dump switch from the environment is read once and announced once.
TEST(HybDebug, DumpFromEnvironment) {
  KROHybDebug debug;
  KROHybDebug::ResetEnvironmentCache();
  setenv("KROHybridDump", "1", 1);
  KROPLXOutput::std_out.BeginCapture();
  EXPECT_EQ(debug.GetHybridDump(), 1);
  EXPECT_EQ(debug.GetHybridDump(), 1);
  const std::string out = KROPLXOutput::std_out.EndCapture();
  unsetenv("KROHybridDump");
  KROHybDebug::ResetEnvironmentCache();
  EXPECT_EQ(out, ">>****>>  Mode Debug ACTIF\n");
  EXPECT_EQ(debug.GetHybridDump(), 0);
}

namespace {

// A first-family operator whose run reports the boundary of a domain.
class ImpProbe : public KROHybOperatorImp {
 public:
  ImpProbe(KROGeoFactory* f) : KROHybOperatorImp(f, nullptr) { SetOperatorId("Probe"); }
  void Run() override { SetRunDone(1); }
  using KROHybOperatorImp::ComputeBoundaryOnJournal;
  using KROHybOperatorImp::IsCellToReport;
  using KROHybOperatorImp::MakeIsolateEdge;
  using KROHybOperatorImp::Report;
  using KROHybOperatorImp::VisuBodyOrientation;
  using KROHybOperatorImp::VisuElement;
  using KROHybOperatorImp::VisuElementInBody;
};

// A first-family operator that works on a copy of its input face: the
// copy is made in the working body (reported 23 from the input face), and
// the result face is made from the copy.
class CopyProbe : public KROHybOperatorImp {
 public:
  CopyProbe(KROGeoFactory* f, KROBody* input) : KROHybOperatorImp(f, nullptr), _input(input) {}
  void Run() override {
    KROCell* face = _input->GetDomain(1)->GetCell(1);
    KROShell* work = GetWorkingBody()->CreateShell(3);
    KROFace* copy = GetWorkingBody()->CreateFace();
    work->AddCell(copy, 1);
    GetWorkingBody()->AddDomain(work);
    KROShell* shell = GetTargetBody()->CreateShell(3);
    result = GetTargetBody()->CreateFace();
    shell->AddCell(result, 1);
    GetTargetBody()->AddDomain(shell);
    Report(23, face, copy, nullptr, nullptr);
    Report(23, copy, result, nullptr, nullptr);
    SetRunDone(1);
  }
  void SetInputsToReportChecker() override { GetReportChecker()->AddInputBody(_input, 0); }
  KROBody* _input;
  KROFace* result = nullptr;
};

int Items(KROPLXJournalList* j) { return j->GetNbChildren(); }

}  // namespace

TEST(HybOperatorImp, BoundaryOnJournal) {
  FactoryScope f;
  KROBody* open = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0)});
  KROBody* closed = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0),
                                     KROMathPoint(0, 0, 0)});
  KROBody* square = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)});
  struct Case {
    KROBody* body;
    int type;
    int items;
  };
  for (const Case& c : {Case{open, 21, 2}, Case{open, 26, 2}, Case{open, 27, 2}, Case{open, 23, 0},
                        Case{closed, 21, 0}, Case{square, 21, 4}, Case{square, 26, 4}}) {
    ImpProbe probe(f);
    probe.ComputeBoundaryOnJournal(c.type, c.body->GetDomain(1), c.body);
    EXPECT_EQ(Items(probe.GetReport()), c.items) << "type " << c.type;
  }
  // The creation reports of a wire's ends carry the infos 1 and 2.
  ImpProbe probe(f);
  probe.ComputeBoundaryOnJournal(21, open->GetDomain(1), open);
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(open->GetDomain(1)->GetCell(2))->GetVertices(&a, &b);
  ASSERT_NE(probe.GetReport()->TrackObjectInfo(b), nullptr);
  EXPECT_EQ(probe.GetReport()->TrackObjectInfo(b)->GetNumber(), 2);
  // A cell inside a domain, or outside the body, is not reported.
  KROListPtrKROCell vertices;
  open->GetAllCells(vertices, 0);
  int inner = 0;
  for (int i = 1; i <= vertices.Size(); ++i) inner += probe.IsCellToReport(vertices[i], open) ? 0 : 1;
  EXPECT_EQ(inner, 1);
  KROListPtrKROCell other;
  square->GetAllCells(other, 2);
  const int before = Items(probe.GetReport());
  probe.Report(27, other[1], nullptr, new KROPLXJournalInfo(5), open);
  EXPECT_EQ(Items(probe.GetReport()), before);
}

TEST(HybOperatorImp, DisplaysAreRecordedCopies) {
  FactoryScope f;
  KROBody* square = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)});
  KRODomain* shell = square->GetDomain(1);
  KROCell* face = shell->GetCell(1);
  ImpProbe probe(f);
  int r = 0, g = 0, b = 0;
  KROGeometry* surface = static_cast<KROFace*>(face)->GetSurface();
  KROGeometry* copy = probe.VisuElement(surface, 15, 0, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, surface);
  EXPECT_EQ(copy->GetTypeCode(), surface->GetTypeCode());
  EXPECT_EQ(copy->GetDebugColor(), (15 << 8) | 3);
  KROPLXDebug::GetLastColor(r, g, b);
  EXPECT_EQ(r * 100 + g * 10 + b, 1503);
  // The domain and the cell forms show new bodies; the input stays as it was.
  KROBody* ofDomain = probe.VisuElementInBody(shell, 1, 2, 3);
  KROBody* ofCell = probe.VisuElementInBody(face, 1, 2, 3);
  for (KROBody* shown : {ofDomain, ofCell}) {
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, square);
    ASSERT_EQ(shown->GetNbDomains(), 1);
    EXPECT_EQ(shown->GetDomain(1)->GetNbCellUses(), 1);
    EXPECT_EQ(shown->GetDomain(1)->GetCell(1), face);
  }
  EXPECT_EQ(square->GetNbDomains(), 1);
  EXPECT_EQ(probe.VisuElementInBody(square, 4, 5, 6), square);
  // Orientation: one green line per face, whatever colour is asked.
  probe.VisuBodyOrientation(square, 9, 9, 9);
  KROPLXDebug::GetLastColor(r, g, b);
  EXPECT_EQ(r * 100 + g * 10 + b, 150);
  EXPECT_EQ(probe.VisuElement(nullptr, 1, 1, 1), nullptr);
}

TEST(HybDocker, DisplaysAreRecordedCopies) {
  FactoryScope f;
  KROBody* path = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROHybDocker dock(f, nullptr, nullptr);
  KROCell* edge = path->GetDomain(1)->GetCell(1);
  KROBody* shown = dock.VisuElementInBody(edge, 15, 0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetDomain(1)->GetCell(1), edge);
  EXPECT_EQ(shown->GetDebugColor(), 15 << 8);
  KROGeometry* curve = edge->GetGeometry();
  KROGeometry* copy = dock.VisuElement(curve, 0, 0, 15);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, curve);
  EXPECT_EQ(copy->GetDebugColor(), 15);
}

TEST(HybOperatorImp, WorkingCopiesFoldBackBeforeTheJournalCheck) {
  FactoryScope f;
  KROBody* square = hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)});
  KROCell* input = square->GetDomain(1)->GetCell(1);
  const int saved = KROTopCheckJournal::CheckOn;
  for (int check : {1, 0}) {
    KROTopCheckJournal::CheckOn = check;
    CopyProbe probe(f, square);
    probe.Run();
    KROBody* result = probe.GetResult();
    ASSERT_NE(result, nullptr);
    // The result face comes from the input face; once checked, through a
    // report naming the input face itself, the copy's report switched off.
    const KROListPtrKROGeometry firsts = probe.GetReport()->FindFirsts(probe.result);
    ASSERT_EQ(firsts.Size(), 1);
    EXPECT_EQ(firsts[1], input);
    const KROPLXJournalItem* copied = probe.GetReport()->GetChild(1)->CastToReportItem();
    const KROPLXJournalItem* made = probe.GetReport()->GetChild(2)->CastToReportItem();
    EXPECT_EQ(copied->IsActive(), check == 1 ? 0 : 1) << "check " << check;
    EXPECT_EQ(made->GetOldObjects()[1] == input, check == 1) << "check " << check;
  }
  KROTopCheckJournal::CheckOn = saved;
}

// Isolated edges on a line (limits given or the line's own), on an edge
// curve used as it is, and on a pcurve of a plane, which the edge keeps as its
// geometry on the support: the ends lie where the parameters say, and the
// edge belongs to no domain.
TEST(HybOperatorImp, IsolatedEdgeOnACurve) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 1), KROMathPoint(1, 0, 1), KROMathPoint(0, 1, 1));
  KROCurve* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROEdgeCurve* edgeCurve = f.Get()->CreateEdgeCurve(f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 4, 0)));
  KROPCurve* arc = f.Get()->CreatePCircle(2.0, KROSurParam(0, 0), 0.0, 0.5 * KROPI, plane);
  const KROCrvLimits part(2.0, 5.0);
  const struct {
    const char* name;
    KROCurve* curve;
    const KROCrvLimits* limits;
    KROMathPoint start, end;
  } cases[] = {{"line within limits", line, &part, {2, 0, 0}, {5, 0, 0}},
               {"whole line", line, nullptr, {0, 0, 0}, {10, 0, 0}},
               {"edge curve", edgeCurve, nullptr, {0, 0, 0}, {0, 4, 0}},
               {"pcurve", arc, nullptr, {2, 0, 1}, {0, 2, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImpProbe op(f);
    KROBody* body = f.Get()->CreateBody();
    KROEdge* edge = op.MakeIsolateEdge(body, c.curve, c.limits);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(body->GetNbDomains(), 0);
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_LT(hyb_test::PointOf(a).DistanceTo(c.start), 1e-12);
    EXPECT_LT(hyb_test::PointOf(b).DistanceTo(c.end), 1e-12);
    int16_t o = 0;
    KROEdgeCurve* ec = edge->GetCurve(&o);
    EXPECT_EQ(o, 1);
    if (c.curve == edgeCurve) {
      EXPECT_EQ(ec, edgeCurve);
    }
    KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
    edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
    ASSERT_TRUE(p0 && p1);
    EXPECT_LT(p0->GetMathPoint().DistanceTo(c.start), 1e-12);
    EXPECT_LT(p1->GetMathPoint().DistanceTo(c.end), 1e-12);
    EXPECT_EQ(edge->GetGeometryOnSupport(), c.curve == arc ? arc : nullptr);
  }
}
