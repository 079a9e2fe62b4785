// Bad input at the ribbon's entry points: null, removed and foreign bodies,
// domains and cells, more than 3 initial supports, directions other than
// +-1, support numbers outside 1..n and the base operator's computation.
// Each is refused with its error before anything is made: the factory then
// holds exactly the objects it held, each body its domains and cells, and
// the object refused goes on working with good input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCellHashTable.h"
#include "KROComplFace.h"
#include "KROEdge.h"
#include "KROEdgeRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPropagationEdge.h"
#include "KRORibInit.h"
#include "KRORibTopOp.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonAlongEdge.h"
#include "RibbonOperatorFamily.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Domains;
using ribbon_test::Raised;

constexpr int kBadTopology = 0x20002;
constexpr int kBadDirection = 0x20013;
constexpr int kBadSupportNumber = 0x2001a;
constexpr int kNullCell = 0x20020;
constexpr int kInternal = 23;

// What a refused call must leave as it was: the factory's live objects in
// creation order, and each body's domains and cells.
struct Snapshot {
  KROGeometryVector objects;
  std::vector<std::vector<KRODomain*>> domains;
  std::vector<std::vector<KROCell*>> cells;
};

Snapshot Take(KROGeoFactory* f, const std::vector<KROBody*>& bodies) {
  Snapshot s;
  f->GetObjects(s.objects);
  for (KROBody* b : bodies) {
    s.domains.push_back(Domains(b));
    KROListPtrKROCell cells;
    b->GetAllCells(cells);
    std::vector<KROCell*> held;
    for (int32_t i = 1; i <= cells.Size(); ++i) held.push_back(cells[i]);
    s.cells.push_back(held);
  }
  return s;
}

void ExpectSame(const Snapshot& before, const Snapshot& after) {
  EXPECT_EQ(after.objects.size(), before.objects.size());
  EXPECT_TRUE(after.objects == before.objects);
  EXPECT_EQ(after.domains, before.domains);
  EXPECT_EQ(after.cells, before.cells);
}

// The error class of what a call raises, with its number; "" when it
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

// A macro tool on the supports given, choosing no tool.
class PlainMacroTool : public KROTopRibMacroTool {
 public:
  PlainMacroTool(KROBody* creation, const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains)
      : KROTopRibMacroTool(creation, bodies.Size(), bodies, &domains, nullptr) {}
  KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override { return nullptr; }
};

class RibbonBadInput : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  // Builds a macro tool on the creation body, bodies and domains given.
  static void Macro(KROBody* creation, const std::vector<KROBody*>& bodies, const std::vector<KRODomain*>& domains) {
    KROListPtrKROBody b;
    for (KROBody* x : bodies) b.Append(x);
    KROListPtrKRODomain d;
    for (KRODomain* x : domains) d.Append(x);
    PlainMacroTool macro(creation, b, d);
  }
};

// The macro tool refuses, before copying anything, a removed creation
// body (23, no creation body) and (0x20002) a removed support body, a
// support body of another factory, a removed domain, a domain without
// body, and a domain its body does not hold, whether or not the body is
// the creation body (no copy asked). A wire made in another body over the
// support body's edges is a domain of that body. After each refusal the
// factory holds its objects and every body its domains and cells.
TEST_F(RibbonBadInput, MacroToolRefusesBadBodiesAndDomains) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const kro_test::Solid other = ribbon_test::BoxB(f, 0);
  KROBody* creation = f->CreateBody();
  // A removed body (its shell goes with it), a removed wire of B.
  const kro_test::Solid gone = ribbon_test::BoxB(f, 0);
  ASSERT_EQ(f->Remove(gone.body, 0), 1);
  KROWire* removedWire = box.body->CreateWire();
  box.body->AddDomain(removedWire);
  ASSERT_EQ(f->Remove(removedWire, 0), 1);
  KROBody* removedCreation = f->CreateBody();
  ASSERT_EQ(f->Remove(removedCreation, 0), 1);
  // A wire of another body over B's bottom edges.
  KROWire* overB = f->CreateBody()->CreateWire();
  for (int i = 0; i < 4; ++i) overB->AddCell(box.edges[static_cast<size_t>(i)]);
  // A wire over another box's edges, offered for B.
  KROWire* overOther = f->CreateBody()->CreateWire();
  overOther->AddCell(other.edges[0]);
  struct Case {
    const char* name;
    KROBody* creation;
    std::vector<KROBody*> bodies;
    std::vector<KRODomain*> domains;
    int error;
  };
  const std::vector<Case> cases = {
      {"removed creation body", removedCreation, {box.body}, {box.shell}, kInternal},
      {"removed support body", creation, {gone.body}, {gone.shell}, kBadTopology},
      {"removed support body, no domain", creation, {gone.body}, {nullptr}, kBadTopology},
      {"removed domain", creation, {box.body}, {removedWire}, kBadTopology},
      {"domain without body", creation, {nullptr}, {box.shell}, kBadTopology},
      {"shell of another body", creation, {box.body}, {other.shell}, kBadTopology},
      {"shell of another body, no copy", box.body, {box.body}, {other.shell}, kBadTopology},
      {"second support's shell of another body", creation, {box.body, box.body}, {box.shell, other.shell},
       kBadTopology},
      {"wire over another body's edges", creation, {box.body}, {overOther}, kBadTopology},
      {"removed body beside a good one", creation, {box.body, gone.body}, {box.shell, nullptr}, kBadTopology},
  };
  const std::vector<KROBody*> bodies = {box.body, other.body, creation};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot before = Take(f, bodies);
    EXPECT_EQ(Raised([&] { Macro(c.creation, c.bodies, c.domains); }), c.error);
    ExpectSame(before, Take(f, bodies));
  }
  // Accepted: the wire over B's edges made elsewhere, and B's own shell.
  EXPECT_EQ(Raised([&] { Macro(creation, {box.body}, {overB}); }), -1);
  EXPECT_EQ(Raised([&] { Macro(creation, {box.body}, {box.shell}); }), -1);
}

// A support body of another factory, or supports of another factory than
// the creation body, are refused (0x20002) with both factories as they
// were.
TEST_F(RibbonBadInput, MacroToolRefusesAnotherFactory) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROBody* creation = f->CreateBody();
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const kro_test::Solid foreign = ribbon_test::BoxB(g, 0);
    KROBody* foreignCreation = g->CreateBody();
    const Snapshot mine = Take(f, {box.body, creation});
    const Snapshot theirs = Take(g, {foreign.body, foreignCreation});
    EXPECT_EQ(Raised([&] { Macro(creation, {box.body, foreign.body}, {box.shell, foreign.shell}); }), kBadTopology);
    EXPECT_EQ(Raised([&] { Macro(foreignCreation, {box.body}, {box.shell}); }), kBadTopology);
    EXPECT_EQ(Raised([&] { Macro(creation, {box.body}, {foreign.shell}); }), kBadTopology);
    ExpectSame(mine, Take(f, {box.body, creation}));
    ExpectSame(theirs, Take(g, {foreign.body, foreignCreation}));
  }
  PLXCloseRootContainer(g);
}

// An additional domain that was removed is refused (0x20002) and the one
// set before stays; a support number outside 1..n raises 0x20010.
TEST_F(RibbonBadInput, AdditionalDomainRefusedWhenRemoved) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  PlainMacroTool macro(box.body, bodies, domains);
  macro.SetAdditionalDomain(1, skin.shell);
  KROWire* removed = box.body->CreateWire();
  box.body->AddDomain(removed);
  ASSERT_EQ(f->Remove(removed, 0), 1);
  EXPECT_EQ(Raised([&] { macro.SetAdditionalDomain(1, removed); }), kBadTopology);
  EXPECT_EQ(macro.GetAdditionalDomain(1), skin.shell);
  EXPECT_EQ(Raised([&] { macro.SetAdditionalDomain(2, skin.shell); }), 0x20010);
  EXPECT_EQ(Raised([&] { macro.SetAdditionalDomain(0, skin.shell); }), 0x20010);
  macro.SetAdditionalDomain(1, nullptr);
  EXPECT_EQ(macro.GetAdditionalDomain(1), nullptr);
}

// Splitting edges and exit contacts take only live cells of the factory: a
// removed face or edge (or a null one for a splitting edge) raises 0x20002
// before anything is recorded or taken; the splitting edges held stay, and
// a refused exit array stays the caller's.
TEST_F(RibbonBadInput, SplittingEdgesAndExitsRefuseRemovedCells) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  PlainMacroTool macro(box.body, bodies, domains);
  macro.AddSplittingEdge(box.faces[0], box.edges[0], 1);
  KROEdge* removedEdge = box.body->CreateEdge();
  ASSERT_EQ(f->Remove(removedEdge, 0), 1);
  KROFace* removedFace = box.body->CreateFace();
  ASSERT_EQ(f->Remove(removedFace, 0), 1);
  EXPECT_EQ(Raised([&] { macro.AddSplittingEdge(box.faces[0], removedEdge, 1); }), kBadTopology);
  EXPECT_EQ(Raised([&] { macro.AddSplittingEdge(removedFace, box.edges[1], 1); }), kBadTopology);
  EXPECT_EQ(Raised([&] { macro.AddSplittingEdge(nullptr, box.edges[1], 1); }), kBadTopology);
  KROTopRibMacroTool::SplittingEdges given = {{box.faces[1], {{box.edges[2], 1, 0}, {removedEdge, -1, 0}}}};
  EXPECT_EQ(Raised([&] { macro.SetSplittingEdge(false, given); }), kBadTopology);
  EXPECT_EQ(given.size(), 1u);
  EXPECT_EQ(macro.GetNbCuttingEdges(box.faces[0]), 1);
  EXPECT_EQ(macro.GetNbCuttingEdges(box.faces[1]), 0);
  std::unique_ptr<KROSupContact[]> exit(new KROSupContact[1]);
  exit[0] = KROSupContact(nullptr, removedEdge, nullptr, box.faces[0], KROContactOnLink);
  EXPECT_EQ(Raised([&] { macro.SetExitContact(exit.get()); }), kBadTopology);
  EXPECT_EQ(macro.GetNbExitContact(), 0);
  exit[0] = KROSupContact(nullptr, box.edges[0], nullptr, box.faces[0], KROContactOnLink);
  macro.SetExitContact(exit.release());
  EXPECT_EQ(macro.GetNbExitContact(), 1);
}

// An operator that computes and creates nothing.
class IdleOp : public KRORibTopOp {
 public:
  using KRORibTopOp::KRORibTopOp;
  void ComputeRibbon() override { ++computed; }
  void CreateRibbon() override {}
  int computed = 0;
};

// The operator's Run without body or on a removed body raises
// KROTopOpIntError 23 before anything is computed (the initialisation is
// never run) and the body is never cleaned; the base operator's
// computation raises 28. The factory and the bodies are left as they were.
TEST_F(RibbonBadInput, OperatorRunRefusesMissingOrRemovedBody) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const kro_test::Solid gone = ribbon_test::BoxB(f, 0);
  ASSERT_EQ(f->Remove(gone.body, 0), 1);
  struct Case {
    const char* name;
    KROBody* body;
    bool base;
    int error;
  };
  const std::vector<Case> cases = {
      {"no body", nullptr, false, kInternal},
      {"removed body", gone.body, false, kInternal},
      {"no body, base operator", nullptr, true, kInternal},
      {"base operator", box.body, true, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot before = Take(f, {box.body});
    {
      KROPLXJournalList journal;
      ribbon_test::SectionInit init(&journal, box, 2, ribbon_test::SectionPlane{KROMathPoint(0, 0, 15), {0, 0, 1}});
      RaisedError e;
      if (c.base) {
        KRORibTopOp op(&journal, c.body);
        op.Append(&init);
        e = Catch([&] { op.Run(1); });
        EXPECT_TRUE(op.IsCleaned());
      } else {
        ribbon_test::RollingOp op(&journal, c.body);
        op.Append(&init);
        op.AddShellToDelete(nullptr);
        e = Catch([&] { op.Run(1); });
        EXPECT_TRUE(op.rolled.empty());
        EXPECT_TRUE(op.IsCleaned());
      }
      EXPECT_EQ(e.kind, "KROTopOpIntError");
      EXPECT_EQ(e.number, c.error);
      EXPECT_FALSE(init.Done());
      EXPECT_EQ(init.GetMacroTool(), nullptr);
    }
    ExpectSame(before, Take(f, {box.body}));
  }
  // An operator whose body is good runs.
  IdleOp idle(nullptr, box.body);
  idle.AddDomainsToKeep();
  idle.Run(0);
  EXPECT_EQ(idle.computed, 1);
  EXPECT_EQ(Domains(box.body).size(), 1u);
}

// The operator's lists take only live domains of its body (0x20002 for a
// removed domain, one of another body, or any domain without body), and
// complementary faces only of live faces and loops in a live body
// (KROTopOpIntError 23); the lists, the factory and the other body stay as
// they were, and the clean-up never reaches the other body.
TEST_F(RibbonBadInput, OperatorListsAndComplementsRefuseForeignAndRemoved) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const kro_test::Solid other = ribbon_test::BoxB(f, 0);
  KROWire* removed = box.body->CreateWire();
  box.body->AddDomain(removed);
  ASSERT_EQ(f->Remove(removed, 0), 1);
  const kro_test::Solid plate = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
  KROFace* face = plate.faces[0];
  KROLoop* loop = ribbon_test::LoopAt(face, 1);
  ASSERT_NE(loop, nullptr);
  KROFace* removedFace = f->CreateBody()->CreateFace();
  ASSERT_EQ(f->Remove(removedFace, 0), 1);
  const std::vector<KROBody*> bodies = {box.body, other.body, plate.body};
  const Snapshot before = Take(f, bodies);
  {
    IdleOp op(nullptr, box.body);
    IdleOp none(nullptr, nullptr);
    struct Case {
      const char* name;
      std::function<void()> call;
      int error;
    };
    const std::vector<Case> cases = {
        {"removed shell to delete", [&] { op.AddShellToDelete(removed); }, kBadTopology},
        {"shell of another body to delete", [&] { op.AddShellToDelete(other.shell); }, kBadTopology},
        {"domain of another body to keep", [&] { op.AddDomainsToKeep(other.shell); }, kBadTopology},
        {"removed domain to keep", [&] { op.AddDomainsToKeep(removed); }, kBadTopology},
        {"shell to delete without body", [&] { none.AddShellToDelete(box.shell); }, kBadTopology},
        {"complement of a removed face", [&] { op.CreateComplFace(removedFace, loop); }, kInternal},
        {"complement of a null face", [&] { op.CreateComplFace(nullptr, loop); }, kInternal},
        {"complement without body", [&] { none.CreateComplFace(face, loop); }, kInternal},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Raised(c.call), c.error);
    }
    EXPECT_EQ(op.GetNbShellsToDelete(), 0);
    EXPECT_EQ(op.GetNbDomainsToKeep(), 0);
    EXPECT_EQ(op.GetNumberOfComplFaces(), 0);
    EXPECT_EQ(none.GetNumberOfComplFaces(), 0);
    ExpectSame(before, Take(f, bodies));
    // Null domains are ignored; the body's own are taken.
    op.AddShellToDelete(nullptr);
    op.AddDomainsToKeep(nullptr);
    EXPECT_EQ(op.GetNbShellsToDelete(), 0);
    op.AddDomainsToKeep();
    op.Run(0);
  }
  ExpectSame(before, Take(f, bodies));
}

// A ribbon on the section of an open B by z = 15, its macro tool copying
// B into the creation body; a face of B removed afterwards (its copy
// lives), a live face of another solid, a removed face of another solid.
class RibbonBadInitialData : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    box = ribbon_test::BoxB(f, 0);
    step.reset(new ribbon_test::SectionStep(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1)));
    copy = ribbon_test::InCreationBody(box, *step->macro);
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(step->macro.get());
    removedOfB = box.faces[3];
    ASSERT_NE(copy.faces[3], removedOfB);
    ASSERT_EQ(f->Remove(removedOfB, 0), 1);
    ASSERT_TRUE(f->IsValidObject(copy.faces[3]));
    cylinder = kro_test::BuildCylinder(f, KROMathPoint(30, 0, 0), KROMathPoint(30, 0, 30), 5.0);
    const kro_test::Solid spare = ribbon_test::BoxB(f, 0);
    removedFace = spare.faces[2];
    ASSERT_EQ(f->Remove(removedFace, 0), 1);
  }
  void TearDown() override {
    ribbon.reset();
    step.reset();
    WithFactory::TearDown();
  }
  std::vector<KROBody*> Bodies() const { return {box.body, step->macro->GetCreationBody(), cylinder.body}; }
  // The vertex of the creation body at (0, 0, 15) on B's edge x = y = 0.
  KROVertex* StartVertex() {
    if (!start) {
      start = step->macro->GetCreationBody()->CreateVertex();
      start->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(0, 0, 15))));
    }
    return start;
  }
  // The first nuplet on x = 0 from the contact at the start vertex on the
  // link, in the direction.
  unsigned char StartAt(int d, KROCell* face, KROVertex* v, KROCell* link) {
    const int kind = 1, solType = 1, orientation = 1, type = KROContactOnLink;
    return ribbon->MakeAndAddNupletWithInits(d, &kind, &solType, &orientation, &face, &type, &v, &link, nullptr);
  }
  KROEdge* VerticalEdgeAtOrigin() const {
    return ribbon_test::EdgeBetween(box, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  }

  kro_test::Solid box, copy, cylinder;
  std::unique_ptr<ribbon_test::SectionStep> step;
  std::unique_ptr<KROTopRib> ribbon;
  KROFace* removedOfB = nullptr;
  KROFace* removedFace = nullptr;
  KROVertex* start = nullptr;
};

// Initial cells and supports: null, removed (of B, whose copy lives, or of
// another solid) and foreign cells (a face of the cylinder, which no
// support rolls on), more than 3 data, and a kind of data that is neither
// cells nor supports are refused before anything is solved, also when the
// bad datum is an alternative after good ones: the lists given stay
// empty, and the factory and bodies as they were. Good data then solve.
TEST_F(RibbonBadInitialData, InitialDataRefusedBeforeSolving) {
  KROTopRibSupport onRemoved(removedOfB, 1, 1, 1);
  KROTopRibSupport onCylinder(cylinder.faces[0], 1, 1, 1);
  KROTopRibSupport good(box.faces[2], 1, 1, 1);
  KROTopRibSupport onBottom(box.faces[0], 1, 1, 1), onFront(box.faces[1], 1, 1, 1), onBack(box.faces[4], 1, 1, 1);
  struct Case {
    const char* name;
    std::vector<void*> data;
    int argType;
    int error;
    bool alternative;  // also refused as an alternative after a good one
  };
  const std::vector<Case> cases = {
      {"null cell", {nullptr}, KROTopRib::ArgCells, kBadTopology, false},
      {"removed face of B", {removedOfB}, KROTopRib::ArgCells, kBadTopology, true},
      {"removed face of another solid", {removedFace}, KROTopRib::ArgCells, kBadTopology, true},
      {"face of another solid", {cylinder.faces[0]}, KROTopRib::ArgCells, kBadTopology, true},
      {"null support", {nullptr}, KROTopRib::ArgSupports, kBadTopology, false},
      {"support on a removed face", {&onRemoved}, KROTopRib::ArgSupports, kBadTopology, true},
      {"support on another solid", {&onCylinder}, KROTopRib::ArgSupports, kBadTopology, true},
      {"four cells",
       {box.faces[0], box.faces[1], box.faces[2], box.faces[4]},
       KROTopRib::ArgCells,
       kBadTopology,
       false},
      {"four supports", {&onBottom, &onFront, &good, &onBack}, KROTopRib::ArgSupports, kBadTopology, false},
      {"neither cells nor supports", {box.faces[2]}, 5, 0x20006, true},
  };
  const Snapshot before = Take(f, Bodies());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    KRORawCollint firsts, lasts;
    EXPECT_EQ(Raised([&] { ribbon->FindInitialNuplet(c.data, nullptr, count, lists, firsts, lasts, false, c.argType); }),
              c.error);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lists, nullptr);
    EXPECT_EQ(firsts.Size(), 0);
    // The same datum as the alternative after a good one.
    if (c.alternative) {
      void* first = c.argType == KROTopRib::ArgSupports ? static_cast<void*>(&good) : box.faces[2];
      EXPECT_EQ(Raised([&] {
                  ribbon->FindInitialNuplet({nullptr}, {{first, c.data[0]}}, {0}, {{1, 1}}, count, lists, firsts, lasts,
                                            c.argType, c.argType == KROTopRib::ArgSupports ? 1 : 0);
                }),
                c.error);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(lists, nullptr);
    }
    ExpectSame(before, Take(f, Bodies()));
  }
  // Good data solve: the face x = 0 both ways, and as a support.
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KRORawCollint firsts, lasts;
  ribbon->FindInitialNuplet({box.faces[2]}, nullptr, count, lists, firsts, lasts, false, KROTopRib::ArgCells);
  EXPECT_EQ(count, 2);
  ribbon->FindInitialNuplet({&good}, nullptr, count, lists, firsts, lasts, false, KROTopRib::ArgSupports);
  EXPECT_EQ(count, 4);
  for (int32_t j = 0; j < count; ++j) {
    ASSERT_GE(lists[j].Size(), 2) << j;
    EXPECT_EQ(lists[j][2]->GetSupp(1)->GetSuppCell(), copy.faces[2]) << j;
    for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
  }
  delete[] lists;
}

// The first nuplet from initial contacts: a direction other than +-1
// raises 0x20013, and a removed or foreign face, a removed end vertex or
// link cell 0x20002, before the tool takes the contacts: the ribbon stays
// empty, the factory and bodies as they were, and good contacts then start
// the ribbon (the tool kept no contacts of a refused call), which rolls
// round B.
TEST_F(RibbonBadInitialData, InitialContactsRefusedBeforeTheToolTakesThem) {
  KROVertex* v = StartVertex();
  KROEdge* link = VerticalEdgeAtOrigin();
  ASSERT_NE(link, nullptr);
  KROVertex* removedVertex = step->macro->GetCreationBody()->CreateVertex();
  ASSERT_EQ(f->Remove(removedVertex, 0), 1);
  KROEdge* removedEdge = step->macro->GetCreationBody()->CreateEdge();
  ASSERT_EQ(f->Remove(removedEdge, 0), 1);
  struct Case {
    const char* name;
    int d;
    KROCell* face;
    KROVertex* vertex;
    KROCell* link;
    int error;
  };
  const std::vector<Case> cases = {
      {"direction 0", 0, box.faces[2], v, link, kBadDirection},
      {"direction 2", 2, box.faces[2], v, link, kBadDirection},
      {"direction -2", -2, box.faces[2], v, link, kBadDirection},
      {"null face", 1, nullptr, v, link, kBadTopology},
      {"removed face of B", 1, removedOfB, v, link, kBadTopology},
      {"face of another solid", 1, cylinder.faces[0], v, link, kBadTopology},
      {"removed end vertex", 1, box.faces[2], removedVertex, link, kBadTopology},
      {"removed link", 1, box.faces[2], v, removedEdge, kBadTopology},
  };
  const Snapshot before = Take(f, Bodies());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Raised([&] { StartAt(c.d, c.face, c.vertex, c.link); }), c.error);
    EXPECT_EQ(ribbon->GetNbNuplets(), 0);
    EXPECT_EQ(ribbon->GetStartOfRib(), 0);
    ExpectSame(before, Take(f, Bodies()));
  }
  ASSERT_TRUE(StartAt(1, box.faces[2], v, link));
  EXPECT_TRUE(ribbon->ContinueRibbon(1, 0));
  EXPECT_EQ(ribbon->IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1, 4);
}

// Directions other than +-1 (0x20013) and support numbers outside 1..n
// (0x2001a) given to a nuplet and to a ribbon change nothing: the nuplet's
// support and solution stay, the ribbon keeps its nuplets and live range,
// the factory its objects and the bodies their domains and cells; then the
// nuplet solves and the ribbon closes round B.
TEST_F(RibbonBadInitialData, DirectionsAndSupportNumbersChangeNothing) {
  KROTopRibNuplet* nuplet = step->solved;
  KROTopRibSupport other(copy.faces[1], -1, 1, 1);
  KROTopRibSupport* held = nuplet->GetSupp(1);
  // A second ribbon, seeded on a closed B (its step goes before it).
  ribbon_test::SectionStep seed(f, ribbon_test::BoxB(f), 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KROTopRib seeded;
  const int32_t inner = seed.SeedInside(seeded);
  ASSERT_NE(inner, 0);
  const int32_t nuplets = seeded.GetNbNuplets();
  KROTopRibNuplet* live = seeded.GetNuplet(inner);
  KROTopRibSupport* liveSupport = live->GetSupp(1);
  KROCell* liveTrack = live->GetTrack(1);
  KROListPtrKROTopRibNuplet out;
  KROCell* track = nullptr;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  struct Case {
    const char* name;
    std::function<void()> call;
    int error;
  };
  const std::vector<Case> cases = {
      {"solve towards 0", [&] { nuplet->ComputeNuplets(0, count, lists); }, kBadDirection},
      {"solve towards 2", [&] { nuplet->ComputeNuplets(2, count, lists); }, kBadDirection},
      {"solve towards -3", [&] { nuplet->ComputeNuplets(-3, count, lists); }, kBadDirection},
      {"cut towards 0", [&] { live->CutAndSynchronize(0, out); }, kBadDirection},
      {"contact on side 0", [&] { live->GetSupportContact(0, liveSupport, track); }, kBadDirection},
      {"ribbon rolled towards 0", [&] { seeded.ContinueRibbon(0, 0); }, kBadDirection},
      {"ribbon rolled towards 2", [&] { seeded.ContinueRibbon(2, 1); }, kBadDirection},
      {"track split towards 0", [&] { seeded.SplitTrackOnNuplet(0, inner, true); }, kBadDirection},
      {"first nuplet towards 0",
       [&] {
         KROTopRibSupport* supports[1] = {held};
         seeded.MakeAndAddNuplets(0, nuplet->GetTool(), supports, 1, nullptr, nullptr);
       },
       kBadDirection},
      {"support 0 set", [&] { nuplet->SetSupport(0, &other); }, kBadSupportNumber},
      {"support 2 set", [&] { nuplet->SetSupport(2, &other); }, kBadSupportNumber},
      {"support 0 read", [&] { nuplet->GetSupp(0); }, kBadSupportNumber},
      {"support 2 read", [&] { nuplet->GetSupp(2); }, kBadSupportNumber},
      {"solution type at position 1", [&] { nuplet->SetSolType(2, 1); }, kBadSupportNumber},
      {"solution type at position -1", [&] { nuplet->SetSolType(2, -1); }, kBadSupportNumber},
      {"solution type of a live support 2", [&] { live->SetSolType(2, 1); }, kBadSupportNumber},
  };
  const std::vector<KROBody*> bodies = {box.body, step->macro->GetCreationBody(), seed.macro->GetCreationBody()};
  const Snapshot before = Take(f, bodies);
  const int solType = live->GetSolType();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Raised(c.call), c.error);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lists, nullptr);
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(nuplet->GetSupp(1), held);
    EXPECT_EQ(held->GetSuppCell(), copy.faces[2]);
    EXPECT_EQ(seeded.GetNbNuplets(), nuplets);
    EXPECT_EQ(seeded.GetStartOfRib(), inner);
    EXPECT_EQ(seeded.GetEndOfRib(), inner);
    EXPECT_EQ(live->GetSupp(1), liveSupport);
    EXPECT_EQ(live->GetTrack(1), liveTrack);
    EXPECT_EQ(live->GetSolType(), solType);
    ExpectSame(before, Take(f, bodies));
  }
  // Good input works on: the step's three pieces, the ribbon round B.
  step->Solve(1);
  ASSERT_EQ(step->count, 1);
  EXPECT_EQ(step->lists[0].Size(), 3);
  EXPECT_TRUE(seeded.ContinueRibbon(1, 0));
  EXPECT_EQ(seeded.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(seeded.GetEndOfRib() - seeded.GetStartOfRib() + 1, 4);
}

// The edge ribbon starts only from a live edge of its support body
// (0x20020 otherwise, as for no edge); an unusable edge is no edge of the
// chain and cannot be an initial edge.
TEST_F(RibbonBadInput, EdgeRibbonRefusesRemovedAndForeignEdges) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  const kro_test::Solid other = ribbon_test::BoxB(f, 0);
  const kro_test::Solid spare = ribbon_test::BoxB(f, 0);
  KROEdge* removed = spare.edges[0];
  ASSERT_EQ(f->Remove(removed, 0), 1);
  const kro_test::Solid gone = ribbon_test::BoxB(f, 0);
  KROEdge* ofGone = gone.edges[0];
  ASSERT_EQ(f->Remove(gone.body, 0), 1);
  const Snapshot before = Take(f, {box.body, other.body});
  struct Case {
    const char* name;
    KROEdge* edge;
    KROBody* support;
  };
  const std::vector<Case> cases = {
      {"null edge", nullptr, box.body},
      {"removed edge", removed, box.body},
      {"edge of another body", other.edges[0], box.body},
      {"removed support body", ofGone, gone.body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Raised([&] { KROEdgeRibbon r(c.edge, c.support, nullptr, KROBody::KROPropagationTangent, nullptr); }),
              kNullCell);
  }
  KROEdgeRibbon empty(box.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  EXPECT_FALSE(empty.AddEdge(removed));
  EXPECT_FALSE(empty.AddEdge(other.edges[0]));
  EXPECT_EQ(empty.GetInitialEdges().Size(), 0);
  EXPECT_EQ(Raised([&] { empty.AddInitialEdge(removed); }), kNullCell);
  ExpectSame(before, Take(f, {box.body, other.body}));
  // A live edge of the support starts the chain.
  EXPECT_TRUE(empty.AddEdge(box.edges[0]));
  EXPECT_EQ(empty.GetInitialEdges().Size(), 1);
}

// An initialisation runs only on a live body of its factory, and of the
// factory of its operator's body when it has an operator: null, removed,
// or (with an operator) of another factory, its Run raises
// KROTopOpIntError 23 before anything is made (no macro tool, no ribbon),
// both factories and the bodies left as they were, and through the
// operator's Run the same error comes out, the body keeping its domains.
// Given a good body it seeds its ribbon.
TEST_F(RibbonBadInput, InitialisationRefusesBadBody) {
  const kro_test::Solid box = ribbon_test::BoxB(f, 0);
  kro_test::Solid gone = ribbon_test::BoxB(f, 0);
  ASSERT_EQ(f->Remove(gone.body, 0), 1);
  kro_test::Solid none = box;
  none.body = nullptr;
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const kro_test::Solid foreign = ribbon_test::BoxB(g, 0);
    const ribbon_test::SectionPlane plane{KROMathPoint(0, 0, 15), {0, 0, 1}};
    struct Case {
      const char* name;
      const kro_test::Solid* solid;
      bool withOperator;
    };
    const std::vector<Case> cases = {
        {"no body", &none, false},
        {"removed body", &gone, false},
        {"no body, with operator", &none, true},
        {"removed body, with operator", &gone, true},
        {"body of another factory than the operator's", &foreign, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Snapshot mine = Take(f, {box.body});
      const Snapshot theirs = Take(g, {foreign.body});
      {
        KROPLXJournalList journal;
        ribbon_test::SectionInit init(&journal, *c.solid, 2, plane);
        if (c.withOperator) {
          ribbon_test::RollingOp op(&journal, box.body);
          op.Append(&init);
          op.AddDomainsToKeep();
          const RaisedError direct = Catch([&] { init.Run(); });
          EXPECT_EQ(direct.kind, "KROTopOpIntError");
          EXPECT_EQ(direct.number, kInternal);
          EXPECT_EQ(init.GetMacroTool(), nullptr);
          const RaisedError e = Catch([&] { op.Run(1); });
          EXPECT_EQ(e.kind, "KROTopOpIntError");
          EXPECT_EQ(e.number, kInternal);
          EXPECT_TRUE(op.rolled.empty());
        } else {
          const RaisedError e = Catch([&] { init.Run(); });
          EXPECT_EQ(e.kind, "KROTopOpIntError");
          EXPECT_EQ(e.number, kInternal);
        }
        EXPECT_FALSE(init.Done());
        EXPECT_EQ(init.GetMacroTool(), nullptr);
        EXPECT_EQ(init.GetNbRibs(), 0);
      }
      ExpectSame(mine, Take(f, {box.body}));
      ExpectSame(theirs, Take(g, {foreign.body}));
    }
    // A live body of the operator's factory seeds the ribbon.
    KROPLXJournalList journal;
    ribbon_test::SectionInit init(&journal, box, 2, plane);
    init.Run();
    EXPECT_EQ(init.GetNbRibs(), 1);
  }
  PLXCloseRootContainer(g);
}

// Moving an edge ribbon onto a new body: a null or removed body, a body
// of another factory than its support body, or an image of an initial
// edge (held by the table) that was removed, raise 0x20020; an initial
// edge's image that the new body does not hold raises 0x20008 (it lies in
// none of its chains). Each time the edge ribbon keeps its support body,
// initial edges, shell and chain, and the factories are unchanged; a good
// move then goes through.
TEST_F(RibbonBadInput, EdgeRibbonSetRefusesBadBodiesAndImages) {
  const kro_test::Solid s = ribbon_test::Stadium(f);
  const kro_test::Solid copy = ribbon_test::Stadium(f);
  const kro_test::Solid other = ribbon_test::Stadium(f);
  const kro_test::Solid gone = ribbon_test::Stadium(f);
  const kro_test::Solid spare = ribbon_test::Stadium(f);
  ASSERT_EQ(f->Remove(gone.body, 0), 1);
  KROEdge* removedEdge = spare.edges[0];
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const kro_test::Solid foreign = ribbon_test::Stadium(g);
    KROEdgeRibbon ribbon(s.edges[0], s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    ribbon.AddInitialEdge(s.edges[2]);
    const std::vector<KROEdge*> chainBefore = [&] {
      std::vector<KROEdge*> c;
      KROListPtrKROEdge& edges = ribbon.GetMacroEdge();
      for (int32_t i = 1; i <= edges.Size(); ++i) c.push_back(edges[i]);
      return c;
    }();
    ASSERT_EQ(chainBefore.size(), 4u);
    // Images of the two initial edges, the table holding them.
    auto imagesOf = [&](KROEdge* first, KROEdge* second) {
      auto journal = std::make_shared<KROPLXJournalList>();
      auto table = std::make_shared<KROCellHashTable>();
      const std::pair<KROEdge*, KROEdge*> pairs[2] = {{s.edges[0], first}, {s.edges[2], second}};
      for (const auto& p : pairs) {
        KROListPtrKROGeometry from, to;
        from.Append(p.first);
        to.Append(p.second);
        journal->Report(23, from, to);
        table->Insert(p.second);
      }
      return std::make_pair(journal, table);
    };
    auto good = imagesOf(copy.edges[0], copy.edges[2]);
    auto removedImage = imagesOf(copy.edges[0], removedEdge);
    auto outside = imagesOf(other.edges[0], copy.edges[2]);
    ASSERT_EQ(f->Remove(removedEdge, 0), 1);
    struct Case {
      const char* name;
      KROBody* body;
      std::pair<std::shared_ptr<KROPLXJournalList>, std::shared_ptr<KROCellHashTable>>* images;
      int error;
    };
    const std::vector<Case> cases = {
        {"null body", nullptr, &good, kNullCell},
        {"removed body", gone.body, &good, kNullCell},
        {"body of another factory", foreign.body, &good, kNullCell},
        {"removed image", copy.body, &removedImage, kNullCell},
        {"image outside the body", copy.body, &outside, 0x20008},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Snapshot mine = Take(f, {s.body, copy.body, other.body});
      const Snapshot theirs = Take(g, {foreign.body});
      EXPECT_EQ(Raised([&] { ribbon.Set(c.body, c.images->first.get(), c.images->second.get()); }), c.error);
      EXPECT_EQ(ribbon.GetSupportBody(), s.body);
      EXPECT_EQ(ribbon.GetInitialShell(), s.shell);
      ASSERT_EQ(ribbon.GetInitialEdges().Size(), 2);
      EXPECT_EQ(ribbon.GetInitialEdges()[1], s.edges[0]);
      EXPECT_EQ(ribbon.GetInitialEdges()[2], s.edges[2]);
      KROListPtrKROEdge& chain = ribbon.GetMacroEdge();
      ASSERT_EQ(chain.Size(), 4);
      for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(chain[i], chainBefore[static_cast<size_t>(i - 1)]) << i;
      EXPECT_EQ(ribbon.GetSA()->GetNbEdges(), 4);
      ExpectSame(mine, Take(f, {s.body, copy.body, other.body}));
      ExpectSame(theirs, Take(g, {foreign.body}));
    }
    ribbon.Set(copy.body, good.first.get(), good.second.get());
    EXPECT_EQ(ribbon.GetSupportBody(), copy.body);
    EXPECT_EQ(ribbon.GetInitialShell(), copy.shell);
    ASSERT_EQ(ribbon.GetInitialEdges().Size(), 2);
    EXPECT_EQ(ribbon.GetInitialEdges()[1], copy.edges[0]);
    EXPECT_EQ(ribbon.GetMacroEdge().Size(), 4);
  }
  PLXCloseRootContainer(g);
}

// The complementary face takes cells given directly only when they live
// in its body's factory: a removed or foreign body, face, loop, second
// face or second loop is refused as a missing one (KROTopOpIntError 23)
// and a face removed or of another factory given to copy its loops too,
// before anything is made; the object stays unset (or keeps its face),
// the factories as they were. A removed or foreign cell lies on no link.
TEST_F(RibbonBadInput, ComplementaryFaceRefusesRemovedAndForeignCells) {
  const kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROFace* face = plate.faces[0];
  KROLoop* loop = ribbon_test::LoopAt(face, 1);
  ASSERT_NE(loop, nullptr);
  const kro_test::Solid second = kro_test::BuildHoledSquare(f, 8, 4, 4, 1, 0);
  KROFace* removedFace = f->CreateBody()->CreateFace();
  KROLoop* removedLoop = f->CreateBody()->CreateLoop(1);
  KROBody* removedBody = f->CreateBody();
  ASSERT_EQ(f->Remove(removedFace, 0), 1);
  ASSERT_EQ(f->Remove(removedLoop, 0), 1);
  ASSERT_EQ(f->Remove(removedBody, 0), 1);
  KROBody* body = f->CreateBody();
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const kro_test::Solid foreign = kro_test::BuildRectangleSkin(g, 0, 0, 10, 10);
    KROFace* foreignFace = foreign.faces[0];
    KROLoop* foreignLoop = ribbon_test::LoopAt(foreignFace, 1);
    KROBody* foreignBody = g->CreateBody();
    struct Case {
      const char* name;
      KROBody* body;
      KROFace* face;
      KROLoop* loop;
      KROFace* secondFace;
      KROLoop* secondLoop;
    };
    const std::vector<Case> cases = {
        {"removed body", removedBody, face, loop, nullptr, nullptr},
        {"body of another factory", foreignBody, face, loop, nullptr, nullptr},
        {"removed face", body, removedFace, loop, nullptr, nullptr},
        {"removed loop", body, face, removedLoop, nullptr, nullptr},
        {"face and loop of another factory", body, foreignFace, foreignLoop, nullptr, nullptr},
        {"removed second face", body, face, loop, removedFace, nullptr},
        {"second face of another factory", body, face, loop, foreignFace, foreignLoop},
        {"removed second loop", body, face, loop, second.faces[0], removedLoop},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Snapshot mine = Take(f, {plate.body, second.body, body});
      const Snapshot theirs = Take(g, {foreign.body, foreignBody});
      KROComplFace complement;
      const RaisedError e = Catch([&] { complement.Set(c.body, c.face, c.loop, c.secondFace, c.secondLoop); });
      EXPECT_EQ(e.kind, "KROTopOpIntError");
      EXPECT_EQ(e.number, kInternal);
      EXPECT_EQ(complement.GetComplementaryFace(), nullptr);
      EXPECT_EQ(complement.GetBody(), nullptr);
      ExpectSame(mine, Take(f, {plate.body, second.body, body}));
      ExpectSame(theirs, Take(g, {foreign.body, foreignBody}));
    }
    // Built on good cells, it copies no loop of a removed or foreign face
    // and finds no such cell on its link.
    KROComplFace complement(body, face, loop);
    KROFace* made = complement.GetComplementaryFace();
    ASSERT_NE(made, nullptr);
    const int32_t loops = made->GetNbDomains();
    const Snapshot mine = Take(f, {plate.body, second.body, body});
    for (KROFace* bad : {removedFace, foreignFace}) {
      const RaisedError e = Catch([&] { complement.CopyFace(bad, 0); });
      EXPECT_EQ(e.kind, "KROTopOpIntError");
      EXPECT_EQ(e.number, kInternal);
    }
    EXPECT_EQ(made->GetNbDomains(), loops);
    ExpectSame(mine, Take(f, {plate.body, second.body, body}));
    EXPECT_EQ(complement.IsCellOnLink(foreign.edges[0], true), nullptr);
    EXPECT_EQ(complement.IsCellOnLink(removedFace, false), nullptr);
    EXPECT_EQ(complement.IsCellOnLink(loop->GetCell(1), false), loop);
    // The loops of a good face (outer and hole) are copied.
    complement.CopyFace(second.faces[0], 0);
    EXPECT_EQ(made->GetNbDomains(), loops + 2);
  }
  PLXCloseRootContainer(g);
}

}  // namespace
