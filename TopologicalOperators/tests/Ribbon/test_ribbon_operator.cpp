// The ribbon operator and its initialisations: a section of B run as an
// operation closes and leaves one wire; the ramp's repetition guard comes
// out of Run as the ribbon internal error with the factory and the body as
// they were; the clean-up of the body; initialisations' options, next
// ribbon and edges to keep; the manager of several initial solutions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCellHashTable.h"
#include "KROMassProperties1D.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROFace.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KRORibTopOp.h"
#include "KRORlmClasses.h"
#include "KROShell.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonOperatorFamily.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

using ribbon_test::EdgeLength;

using ribbon_test::Domains;

// Of the faces, how many the factory still holds and how many the journal
// reports deleted (26, the face alone).
void CountFacesLeftAndReported(KROGeoFactory* f, KROPLXJournalList& journal, const KROListPtrKROCell& faces,
                               int& left, int& reported) {
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    if (f->IsValidObject(faces[i])) ++left;
    for (KROPLXJournal* j = journal.Next(); j; j = journal.Next(j))
      if (auto* item = dynamic_cast<KROPLXJournalItem*>(j))
        if (item->GetType() == 26 && item->GetOldObjects().Size() == 1 && item->GetOldObjects()[1] == faces[i])
          ++reported;
  }
}

// The class name of the error a call raises, with its number; "" when it
// returns.
struct RaisedError {
  std::string kind;
  int number = -1;
};
RaisedError Catch(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    RaisedError r;
    r.number = e.Get()->GetNumber();
    r.kind = e.Get()->IsAKindOf("KROTopOpIntError")                    ? "KROTopOpIntError"
             : e.Get()->IsAKindOf("TopologicalOperatorsInternalError") ? "TopologicalOperatorsInternalError"
                                                                       : "other";
    return r;
  }
  return {};
}

class RibbonOperator : public ribbon_test::WithFactory<::testing::Test> {};

// B cut by z = 15, seeded on x = 0, run as an operation: the ribbon closes
// with 4 live nuplets and its tracks make one closed wire of 20, 10, 20,
// 10 at z = 15, each track reported created from its face; the body keeps
// its domains and the initialisation is done and cleaned.
TEST_F(RibbonOperator, BoxSectionRunAsAnOperation) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const std::vector<KRODomain*> before = Domains(box.body);
  KROPLXJournalList journal;
  ribbon_test::SectionInit init(&journal, box, 2, ribbon_test::SectionPlane{KROMathPoint(0, 0, 15), {0, 0, 1}});
  ribbon_test::RollingOp op(&journal, box.body);
  op.Append(&init);
  EXPECT_EQ(init.GetRibTopOp(), &op);
  EXPECT_EQ(op.GetNbRibInits(), 1);
  EXPECT_EQ(op.GetRibInit(1), &init);
  EXPECT_EQ(op.GetRibInit(0), nullptr);
  EXPECT_EQ(op.GetRibInit(2), nullptr);
  op.AddDomainsToKeep();
  op.Run(1);
  ASSERT_EQ(op.rolled.size(), 1u);
  EXPECT_EQ(op.rolled[0].type, KROTopRib::TypeClosed);
  EXPECT_EQ(op.rolled[0].live, 4);
  ASSERT_EQ(op.rolled[0].wires.size(), 1u);
  KRODomain* wire = op.rolled[0].wires[0];
  ASSERT_TRUE(f->IsValidObject(wire));
  EXPECT_TRUE(wire->IsClosed());
  ASSERT_EQ(wire->GetNbCellUses(), 4);
  const double lengths[4] = {20, 10, 20, 10};
  int created = 0;
  for (int32_t u = 1; u <= 4; ++u) {
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(u));
    EXPECT_NEAR(EdgeLength(e), lengths[u - 1], 1e-9) << u;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    EXPECT_NEAR(a->GetPoint()->GetMathPoint().GetZ(), 15.0, 1e-9) << u;
    const KROPLXJournalItem* item = journal.TrackObjectCreation(e);
    ASSERT_NE(item, nullptr) << u;
    EXPECT_EQ(item->GetType(), 21) << u;
    if (item->GetOldObjects().Size() == 1 && dynamic_cast<KROFace*>(item->GetOldObjects()[1])) ++created;
  }
  EXPECT_EQ(created, 4);
  EXPECT_EQ(Domains(box.body), before);
  EXPECT_TRUE(init.Done());
  // Cleaned up: no ribbon, macro tool, body or operator left.
  EXPECT_EQ(init.GetRib(1), nullptr);
  EXPECT_EQ(init.GetNbRibs(), 0);
  EXPECT_EQ(init.GetMacroTool(), nullptr);
  EXPECT_EQ(init.GetRibTopOp(), nullptr);
  EXPECT_TRUE(op.IsCleaned());
  EXPECT_TRUE(box.body->IsCompleted());
}

// The ramp round [0,10] x [0,20] x [0,100] never closes: the repetition
// guard's 0x20006 comes out of Run as KROTopOpIntError 23; after the run
// and the deletion of the operator and the initialisation, the factory
// holds its former objects and the body its former domains. Finish flags
// 0 and 1 alike.
TEST_F(RibbonOperator, RampGuardBecomesTheRibbonInternalError) {
  kro_test::Solid tower = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 100), 0);
  const std::vector<KRODomain*> before = Domains(tower.body);
  for (int finish : {0, 1}) {
    SCOPED_TRACE(finish);
    const int objects = f->GetNbObjects();
    {
      KROPLXJournalList journal;
      ribbon_test::RampInit init(&journal, tower, 2, KROMathPoint(0, 0, 50));
      ribbon_test::RollingOp op(&journal, tower.body);
      op.Append(&init);
      const RaisedError e = Catch([&] { op.Run(finish); });
      EXPECT_EQ(e.kind, "KROTopOpIntError");
      EXPECT_EQ(e.number, 23);
      EXPECT_TRUE(op.rolled.empty());
      EXPECT_EQ(init.GetMacroTool(), nullptr);
    }
    EXPECT_EQ(f->GetNbObjects(), objects);
    EXPECT_EQ(Domains(tower.body), before);
  }
}

// Errors of other kinds pass unchanged: the base operator's 28, and a
// KROTopOpIntError raised while computing; the factory and body as they
// were.
TEST_F(RibbonOperator, OtherErrorsPassUnchanged) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const std::vector<KRODomain*> before = Domains(box.body);
  const int objects = f->GetNbObjects();
  {
    KRORibTopOp base(nullptr, box.body);
    const RaisedError e = Catch([&] { base.Run(1); });
    EXPECT_EQ(e.kind, "KROTopOpIntError");
    EXPECT_EQ(e.number, 28);
  }
  {
    // A section plane missing the face: no inside piece, 0x20011 from the
    // initialisation, turned into 23.
    ribbon_test::SectionInit init(nullptr, box, 2, ribbon_test::SectionPlane{KROMathPoint(0, 0, 50), {0, 0, 1}});
    ribbon_test::RollingOp op(nullptr, box.body);
    op.Append(&init);
    const RaisedError e = Catch([&] { op.Run(1); });
    EXPECT_EQ(e.kind, "KROTopOpIntError");
    EXPECT_EQ(e.number, 23);
  }
  EXPECT_EQ(f->GetNbObjects(), objects);
  EXPECT_EQ(Domains(box.body), before);
}

// An operator that computes and creates nothing, to see the clean-up.
class IdleOp : public KRORibTopOp {
 public:
  using KRORibTopOp::KRORibTopOp;
  void ComputeRibbon() override {}
  void CreateRibbon() override {}
};

// A box with a box-shaped cavity whose body is not frozen.
kro_test::Solid BoxWithCavity(KROGeoFactory* f) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShell(f, s, s.shell,
                               kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                    KROMathVector(0, 10, 0), KROMathVector(0, 0, 10)),
                               kro_test::BoxFaces());
  KROShell* cavity = s.body->CreateShell(-1);
  s.volume->AddDomain(cavity);
  kro_test::AddPolyhedronShell(f, s, cavity,
                               kro_test::BoxCorners(KROMathPoint(4, 4, 4), KROMathVector(2, 0, 0),
                                                    KROMathVector(0, 2, 0), KROMathVector(0, 0, 2)),
                               kro_test::BoxFaces(true));
  s.body->Completed(0, "RibbonCavity");
  return s;
}

// The clean-up removes the shells and wires to delete (each listed once),
// and in mode 2 every domain of the body not kept; it cleans the body
// once.
TEST_F(RibbonOperator, CleanUpOfTheBody) {
  struct Case {
    const char* name;
    int32_t mode;
    bool keepAll;
    bool deleteCavity;
    bool deleteWire;
    int32_t domains;  // body domains after
    bool cavityFacesLeft;
  } cases[] = {
      {"KeepAllDeleteCavity", 2, true, true, false, 2, false},
      {"KeepAllDeleteWire", 2, true, false, true, 1, true},
      {"KeepNothing", 2, false, false, false, 0, true},
      {"ModeOneKeepsTheRest", 1, false, false, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid s = BoxWithCavity(f);
    KROWire* wire = s.body->CreateWire();
    s.body->AddDomain(wire);
    ASSERT_EQ(s.body->GetNbDomains(), 2);
    KROShell* cavity = static_cast<KROShell*>(s.volume->GetDomain(2));
    ASSERT_NE(cavity, nullptr);
    KROListPtrKROCell cavityFaces;
    cavity->GetAllCells(cavityFaces, 2);
    ASSERT_EQ(cavityFaces.Size(), 6);
    KROPLXJournalList journal;
    IdleOp op(&journal, s.body);
    op.SetCleanUpMode(c.mode);
    if (c.keepAll) op.AddDomainsToKeep();
    if (c.deleteCavity) {
      op.AddShellToDelete(cavity);
      op.AddShellToDelete(cavity);
      EXPECT_EQ(op.GetNbShellsToDelete(), 1);
    }
    if (c.deleteWire) op.AddShellToDelete(wire);
    op.Run(0);
    EXPECT_EQ(s.body->GetNbDomains(), c.domains);
    EXPECT_TRUE(op.IsCleaned());
    int left = 0, reported = 0;
    CountFacesLeftAndReported(f, journal, cavityFaces, left, reported);
    EXPECT_EQ(left, c.cavityFacesLeft ? 6 : 0);
    EXPECT_EQ(reported, c.cavityFacesLeft ? 0 : 6);
    if (!c.cavityFacesLeft) {
      EXPECT_EQ(s.volume->GetNbDomains(), 1);
    }
    // Cleaned once: a later clean-up leaves a new domain alone.
    if (c.keepAll) {
      KROWire* later = s.body->CreateWire();
      s.body->AddDomain(later);
      op.CleanUp();
      EXPECT_EQ(s.body->GetNbDomains(), c.domains + 1);
    }
  }
}

// Deleting a volume's outer shell leaves the volume without its boundary:
// in mode 2 the lump holding it goes too, even when listed to keep, while
// the wire stays; mode 1 keeps the lump. The outer shell's 6 faces go and
// are reported deleted; the cavity stays with the volume.
TEST_F(RibbonOperator, OuterShellTakesItsLumpWithIt) {
  for (int32_t mode : {2, 1}) {
    SCOPED_TRACE(mode);
    kro_test::Solid s = BoxWithCavity(f);
    KRODomain* lump = s.body->GetDomain(1);
    KROWire* wire = s.body->CreateWire();
    s.body->AddDomain(wire);
    KROListPtrKROCell outerFaces;
    s.shell->GetAllCells(outerFaces, 2);
    ASSERT_EQ(outerFaces.Size(), 6);
    KROPLXJournalList journal;
    IdleOp op(&journal, s.body);
    op.SetCleanUpMode(mode);
    op.AddDomainsToKeep();
    op.AddShellToDelete(s.shell);
    op.Run(0);
    const std::vector<KRODomain*> after = Domains(s.body);
    if (mode == 2)
      EXPECT_EQ(after, std::vector<KRODomain*>{wire});
    else
      EXPECT_EQ(after, (std::vector<KRODomain*>{lump, wire}));
    int left = 0, reported = 0;
    CountFacesLeftAndReported(f, journal, outerFaces, left, reported);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(reported, 6);
    ASSERT_EQ(s.volume->GetNbDomains(), 1);
    EXPECT_EQ(s.volume->GetDomain(1)->GetLocation(), -1);
  }
}

// The finish flag: with 1 the body's newer objects that nothing uses go
// and the body is completed and frozen; with 0 neither.
TEST_F(RibbonOperator, FinishFlag) {
  for (int finish : {0, 1}) {
    SCOPED_TRACE(finish);
    kro_test::Solid box = ribbon_test::BoxB(f, 0);
    KROGeometry* stray = f->CreateCartesianPoint(KROMathPoint(1, 2, 3));
    IdleOp op(nullptr, box.body);
    op.AddDomainsToKeep();
    op.Run(finish);
    EXPECT_EQ(op.GetFinish(), finish);
    EXPECT_EQ(f->IsValidObject(stray) != 0, finish == 0);
    EXPECT_EQ(box.body->GetFreezeMode() == KROBodyFreezeOn, finish == 1);
    EXPECT_EQ(box.body->GetNbDomains(), 1);
  }
}

// Lists of the operator: ribbons appended, located, the current one; a
// shell to delete unlisted.
TEST_F(RibbonOperator, RibbonsAndListsOfTheOperator) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  IdleOp op(nullptr, box.body);
  KROTopRib a, b;
  op.Append(&a);
  op.Append(&b);
  EXPECT_EQ(op.GetNbRib(), 2);
  EXPECT_EQ(op.GetRib(1), &a);
  EXPECT_EQ(op.GetRib(3), nullptr);
  EXPECT_EQ(op.GetCurrentRib(), &b);
  EXPECT_EQ(op.Locate(&a), 1);
  EXPECT_EQ(op.Locate(&b), 2);
  EXPECT_EQ(op.Locate(nullptr), 0);
  op.AddShellToDelete(box.shell);
  op.RemoveShellToDelete(box.shell);
  op.AddDomainsToKeep(box.body->GetDomain(1));
  op.AddDomainsToKeep(box.body->GetDomain(1));
  EXPECT_EQ(op.GetNbDomainsToKeep(), 1);
  EXPECT_EQ(op.GetPrevisu(), 0);
  op.SetPrevisu();
  EXPECT_EQ(op.GetPrevisu(), 1);
  // The shell's entry was nulled: running keeps it.
  op.Run(0);
  EXPECT_EQ(box.body->GetNbDomains(), 1);
  EXPECT_EQ(box.shell->GetNbCellUses(), 6);
}

// An initialisation that seeds nothing: its options, next ribbon, macro
// tool and edges to keep.
class BareInit : public KRORibInit {
 public:
  using KRORibInit::KRORibInit;
  void Init() override {}
  using KRORibInit::AddRib;
  using KRORibInit::SetMacroTool;
  using KRORibInit::SetSkinMode;
};

void OtherEndShell(const KROMathPoint&, const KROMathVector&, const KROMathVector&, int, KROBody*, KROBody*,
                   KRODomain*&, KROFace*&, KROSurParam&, KROMathVector&) {}
int32_t OtherFill(KROGeoFactory*, KROBody*, int32_t, KROEdge**, KROFace**, KROFace*&) { return 0; }

TEST_F(RibbonOperator, InitialisationOptions) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  BareInit init(nullptr, box.body);
  // Skin options 1, 1, 1, 0, 0 with the planar end shell.
  const int expected[5] = {1, 1, 1, 0, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(init.GetSkinOptions().GetOption(i), expected[i - 1]) << i;
  EXPECT_EQ(init.GetSkinOptions().GetEndShellFunction(), &KROPlanarRibMaker::CreatePlanarShell);
  // Options given without an end shell keep the planar one; not in skin
  // mode the skin code stays 0.
  KROBlendParams given;
  given.SetOption(3, 1);
  given.GetEdgesToKeep().Append(box.edges[0]);
  init.SetSkinOptions(given);
  EXPECT_EQ(init.GetSkinOptions().GetOption(3), 1);
  EXPECT_EQ(init.GetSkinOptions().GetEndShellFunction(), &KROPlanarRibMaker::CreatePlanarShell);
  EXPECT_EQ(init.GetSkinOptions().GetReconfigFillFunction(), nullptr);
  EXPECT_EQ(init.GetKeepEdges().Size(), 1);
  EXPECT_EQ(init.GetSkinCode(), 0);
  // In skin mode: 3 when options 2 and 3 are 1, else 0; a given end shell
  // replaces the planar one; edges are appended.
  init.SetSkinMode(1);
  given.SetEndShellFunction(&OtherEndShell);
  given.SetReconfigFillFunction(&OtherFill);
  init.SetSkinOptions(given);
  EXPECT_EQ(init.GetSkinCode(), 3);
  EXPECT_EQ(init.GetSkinOptions().GetEndShellFunction(), &OtherEndShell);
  EXPECT_EQ(init.GetSkinOptions().GetReconfigFillFunction(), &OtherFill);
  EXPECT_EQ(init.GetKeepEdges().Size(), 2);
  // A null fill function later leaves the one given.
  given.SetOption(2, 0);
  given.SetReconfigFillFunction(nullptr);
  init.SetSkinOptions(given);
  EXPECT_EQ(init.GetSkinOptions().GetReconfigFillFunction(), &OtherFill);
  EXPECT_EQ(init.GetSkinCode(), 0);
  // Base answers.
  EXPECT_EQ(init.GetRibbon(), nullptr);
  EXPECT_FALSE(init.IsMatching(nullptr));
  EXPECT_EQ(init.IsCovered(1, nullptr), 0);
  EXPECT_EQ(init.IsInitCell(box.faces[0]), 0);
  EXPECT_EQ(
      Raised([&] { init.UpdateSupports(KROListPtrKROBody(), box.body, KROListPtrKRODomain(), KROListPtrKRODomain()); }),
      0x20006);
  // No ribbon to record inner edges: the ribbon internal error.
  EXPECT_EQ(Raised([&] { init.RecordInternalEdges(nullptr); }), 23);
}

TEST_F(RibbonOperator, NextRibbonMacroToolAndInnerEdges) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROPLXJournalList journal, other;
  BareInit init(&journal, box.body);
  KROTopRib* ribbon = new KROTopRib;
  init.AddRib(ribbon);
  EXPECT_EQ(init.GetRib(7), ribbon);
  // The ribbon once, then null (the base's solution is not still valid).
  EXPECT_EQ(init.GetNextRib(), ribbon);
  EXPECT_EQ(init.GetNextRib(), nullptr);
  EXPECT_EQ(init.GetNextRib(), nullptr);
  init.RecordInternalEdges(nullptr);
  EXPECT_EQ(ribbon->GetRecordInnerEdges(), &journal);
  init.RecordInternalEdges(&other);
  EXPECT_EQ(ribbon->GetRecordInnerEdges(), &other);
  // An external macro tool is not deleted by the clean-up; a second one
  // is refused.
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  ribbon_test::SectionMacroTool macro(f->CreateBody(), bodies, domains,
                                      ribbon_test::SectionPlane{KROMathPoint(0, 0, 15), {0, 0, 1}});
  init.SetExternalMacroTool(&macro);
  EXPECT_EQ(Raised([&] { init.SetExternalMacroTool(&macro); }), 0x20006);
  EXPECT_EQ(Raised([&] { init.SetMacroTool(&macro); }), 0x20006);
  init.CleanUp();
  EXPECT_EQ(init.GetMacroTool(), nullptr);
  EXPECT_EQ(init.GetBody(), nullptr);
  EXPECT_EQ(init.GetJournal(), nullptr);
  // The macro tool is still whole: it hands out its tool.
  KROTopRibSupport support(box.faces[2], 1, 1, 1);
  KROTopRibSupport* supports[1] = {&support};
  EXPECT_NE(macro.GetTool(supports, 1), nullptr);
}

// Edges to keep move to their images in a new body: the first image the
// table holds replaces the edge, further ones are appended; an edge
// without image raises 0x20006.
TEST_F(RibbonOperator, EdgesToKeepFollowTheirImages) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  kro_test::Solid copy = ribbon_test::BoxB(f, 0);
  BareInit init(nullptr, box.body);
  KROBlendParams given;
  given.GetEdgesToKeep().Append(box.edges[0]);
  given.GetEdgesToKeep().Append(box.edges[1]);
  init.SetSkinOptions(given);
  KROPLXJournalList journal;
  KROListPtrKROGeometry from, to;
  from.Append(box.edges[0]);
  to.Append(copy.edges[0]);
  to.Append(box.edges[5]);  // not in the table
  to.Append(copy.edges[3]);
  journal.Report(24, from, to);
  journal.ReportKeep(box.edges[1]);
  KROCellHashTable table;
  for (KROEdge* e : copy.edges) table.Insert(e);
  init.Update(copy.body, &journal, &table);
  KROListPtrKROEdge& keep = init.GetKeepEdges();
  ASSERT_EQ(keep.Size(), 3);
  EXPECT_EQ(keep[1], copy.edges[0]);
  // Kept as itself, not in the table: unchanged.
  EXPECT_EQ(keep[2], box.edges[1]);
  EXPECT_EQ(keep[3], copy.edges[3]);
  // Deleted: no image.
  KROPLXJournalList deleting;
  deleting.ReportDeletion(copy.edges[0]);
  EXPECT_EQ(Raised([&] { init.Update(copy.body, &deleting, &table); }), 0x20006);
}

// Candidate first steps of the section by z = 15 on the faces given, one
// solution list each (empty when the plane misses the face), as an array
// made with new[].
KROListPtrKROTopRibNuplet* SolveOnFaces(KROTopRibMacroTool& macro, const kro_test::Solid& box,
                                        const std::vector<int>& faces) {
  KROListPtrKROTopRibNuplet* lists = new KROListPtrKROTopRibNuplet[faces.size()];
  for (size_t k = 0; k < faces.size(); ++k) {
    KROTopRibSupport support(box.faces[static_cast<size_t>(faces[k])], 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* solved = nullptr;
    ribbon_test::SolveStep(macro, supports, 1, count, solved);
    if (count >= 1) lists[k].Append(solved[0]);
    for (int32_t j = 1; j < count; ++j)
      for (int32_t i = 1; i <= solved[j].Size(); ++i) delete solved[j][i];
    delete[] solved;
  }
  return lists;
}

// The manager of several initial solutions: the section of B solved from
// x = 0 and again from x = 10; once the ribbon from the first has gone
// round, the second solution is covered and deleted.
TEST_F(RibbonOperator, ManagerDropsCoveredSolutions) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  const ribbon_test::SectionPlane plane{KROMathPoint(0, 0, 15), {0, 0, 1}};
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  ribbon_test::SectionMacroTool macro(f->CreateBody(), bodies, domains, plane);
  // Solutions found again later come from the same macro tool, whose tool
  // last solved the ribbon's last step.
  // Three candidate solutions: x = 0 (chosen), x = 10, and the box's top
  // face missed by the plane (no inside piece: covered at once).
  KROListPtrKROTopRibNuplet* lists = SolveOnFaces(macro, box, {2, 3, 5});
  ASSERT_NE(ribbon_test::InsidePiece(lists[0]), 0);
  ASSERT_NE(ribbon_test::InsidePiece(lists[1]), 0);
  {
    KROTopRib ribbon;
    ribbon.SetMacroTool(&macro);
    const int32_t inner = ribbon_test::InsidePiece(lists[0]);
    ribbon.SetList(lists[0], inner, inner, 1);
    // Before rolling, x = 10 is not covered: nothing is cleaned.
    KRORibMultiInitManager manager(&ribbon, nullptr, 3, 0, new KRORawCollint, new KRORawCollint, lists);
    EXPECT_FALSE(manager.CheckAndCleanInits(false));
    EXPECT_EQ(manager.GetNbSolutions(), 3);
    EXPECT_NE(manager.GetSolution(1)->Size(), 0);
    // The third had no inside piece: covered and emptied already.
    EXPECT_EQ(manager.GetSolution(2)->Size(), 0);
    ribbon.ContinueRibbon(1, 0);
    ASSERT_EQ(ribbon.IsClosed(), KROTopRib::TypeClosed);
    EXPECT_TRUE(manager.CheckAndCleanInits(false));
    EXPECT_EQ(manager.GetNbSolutions(), 0);
    EXPECT_EQ(manager.GetChosenSolution(), -1);
    EXPECT_EQ(manager.GetSolution(0), nullptr);
    // A manager whose own ribbon covers nothing: the x = 10 solution is
    // covered by the other ribbon, listed last, after the manager's own
    // ribbon (the copy leaves out the ribbon itself, wherever it stands).
    KROTopRib idle;
    idle.SetMacroTool(&macro);
    KROListPtrKROTopRibNuplet* again = SolveOnFaces(macro, box, {2, 3});
    ASSERT_NE(ribbon_test::InsidePiece(again[1]), 0);
    KROListPtrKROTopRib others;
    others.Append(&idle);
    others.Append(&ribbon);
    KRORibMultiInitManager second(&idle, &others, 2, 0, nullptr, nullptr, again);
    EXPECT_TRUE(second.CheckAndCleanInits(false));
    // Forced with nothing covered: cleaned up, not all covered.
    KROListPtrKROTopRibNuplet* third = SolveOnFaces(macro, box, {2, 3});
    ASSERT_NE(ribbon_test::InsidePiece(third[1]), 0);
    KRORibMultiInitManager alone(&idle, nullptr, 2, 0, nullptr, nullptr, third);
    EXPECT_FALSE(alone.CheckAndCleanInits(true));
    EXPECT_EQ(alone.GetNbSolutions(), 0);
  }
}

// A solution the ribbon never covered stays with its manager while its
// nuplets are linked to the macro tool, which deletes what is linked to it:
// each nuplet is freed once whichever goes first, the manager or the macro
// tool (the draft deletes its ribbons and macro tools before its managers).
TEST_F(RibbonOperator, ManagerAndMacroToolFreeUncoveredSolutionOnce) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  const ribbon_test::SectionPlane plane{KROMathPoint(0, 0, 15), {0, 0, 1}};
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  for (const bool macroFirst : {true, false}) {
    SCOPED_TRACE(macroFirst ? "macro tool first" : "manager first");
    auto macro = std::make_unique<ribbon_test::SectionMacroTool>(f->CreateBody(), bodies, domains, plane);
    KROListPtrKROTopRibNuplet* lists = SolveOnFaces(*macro, box, {2, 3});
    ASSERT_NE(ribbon_test::InsidePiece(lists[0]), 0);
    ASSERT_NE(ribbon_test::InsidePiece(lists[1]), 0);
    auto ribbon = std::make_unique<KROTopRib>();
    ribbon->SetMacroTool(macro.get());
    const int32_t inner = ribbon_test::InsidePiece(lists[0]);
    ribbon->SetList(lists[0], inner, inner, 1);
    auto manager = std::make_unique<KRORibMultiInitManager>(ribbon.get(), nullptr, 2, 0, nullptr, nullptr, lists);
    EXPECT_FALSE(manager->CheckAndCleanInits(false));
    ASSERT_NE(manager->GetSolution(1)->Size(), 0);
    if (macroFirst) {
      ribbon.reset();
      macro.reset();
      // The macro tool's nuplets left the manager's list.
      EXPECT_EQ(manager->GetSolution(1)->Size(), 0);
      manager.reset();
    } else {
      manager.reset();
      ribbon.reset();
      macro.reset();
    }
  }
}

// A single solution list: nothing to check, all covered, cleaned up; the
// chosen list's nuplets are left alone.
TEST_F(RibbonOperator, ManagerWithOneSolution) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  step.Solve(1);
  ASSERT_EQ(step.count, 1);
  KROListPtrKROTopRibNuplet* lists = new KROListPtrKROTopRibNuplet[1];
  lists[0].Append(step.lists[0]);
  std::vector<KROTopRibNuplet*> kept;
  for (int32_t i = 1; i <= lists[0].Size(); ++i) kept.push_back(lists[0][i]);
  KROTopRib other;
  KROListPtrKROTopRib others;
  others.Append(&other);
  KRORibMultiInitManager manager(nullptr, &others, 1, 0, nullptr, nullptr, lists);
  EXPECT_TRUE(manager.CheckAndCleanInits(false));
  EXPECT_EQ(manager.GetChosenSolution(), -1);
  // Still whole.
  for (KROTopRibNuplet* n : kept) EXPECT_EQ(n->GetDimension(), 1);
  for (int32_t i = 1; i <= step.lists[0].Size(); ++i) delete step.lists[0][i];
  step.lists[0].RemoveAll();
}

}  // namespace
