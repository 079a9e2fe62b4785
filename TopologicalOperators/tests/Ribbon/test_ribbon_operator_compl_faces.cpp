// The complementary faces held by the ribbon operator: a macro tool of one
// of its initialisations makes them in the operator's body and finds them
// again there; the clean-up deletes those not exported, keeps an exported
// one, and a failed run leaves the factory and the body as they were. Box
// faces and the seamed cylinder's lateral face, each rolled by the section
// family.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROComplFace.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROPLXJournalList.h"
#include "KRORibInit.h"
#include "KRORibTopOp.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "RibbonOperatorFamily.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

using ribbon_test::Domains;
using ribbon_test::LoopAt;
using ribbon_test::Raised;


// What the operator saw of its complementary face while computing.
struct Seen {
  KROComplFace* complement = nullptr;
  KROFace* face = nullptr;  // the complementary face built
  int32_t position = 0;
  int32_t again = 0;                 // LocateComplFace(face, loop) on the macro tool
  int32_t locatedByOperator = 0;     // LocateComplFace(complement) on the operator
  int32_t countOnMacroTool = 0;
  int32_t countOnOperator = 0;
  bool sameThroughBoth = false;      // GetComplFace on the macro tool and the operator
  bool inOperatorBody = false;
  int beyondCount = 0;               // GetComplFace(count + 1)
  double holeArea = 0;
  int32_t holeEdges = 0;
};

// The section family run as an operation that also makes the complement of
// the seed face across its outer loop through the initialisation's macro
// tool; it may export it, and may fail after it (a numbered internal error
// while creating the result).
class ComplementingOp : public ribbon_test::RollingOp {
 public:
  ComplementingOp(KROPLXJournalList* journal, KROBody* body, KROFace* face, bool exportIt, bool fail)
      : RollingOp(journal, body), _face(face), _export(exportIt), _fail(fail) {}

  void ComputeRibbon() override {
    RollingOp::ComputeRibbon();
    KROTopRibMacroTool* macro = GetRibInit(1)->GetMacroTool();
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(macro->GetRibTopOp(), this);
    KROLoop* outer = LoopAt(_face, 1);
    seen.position = macro->CreateComplFace(_face, outer);
    seen.again = macro->LocateComplFace(_face, outer);
    seen.countOnMacroTool = macro->GetNumberOfComplFaces();
    seen.countOnOperator = GetNumberOfComplFaces();
    seen.complement = GetComplFace(seen.position);
    seen.sameThroughBoth = macro->GetComplFace(seen.position) == seen.complement;
    seen.locatedByOperator = LocateComplFace(seen.complement);
    seen.beyondCount = Raised([&] { macro->GetComplFace(seen.countOnMacroTool + 1); });
    seen.face = seen.complement->GetComplementaryFace();
    seen.inOperatorBody = seen.complement->GetBody() == GetBody();
    KROLoop* hole = LoopAt(seen.face, -1);
    if (hole) {
      seen.holeArea = hole->CalcArea();
      seen.holeEdges = hole->GetNbCellUses();
    }
    if (_export) seen.complement->ExportComplementaryFace();
  }
  void CreateRibbon() override {
    RollingOp::CreateRibbon();
    if (_fail) (new TopologicalOperatorsInternalError(0x20006))->Throw(__FILE__, __LINE__, nullptr);
  }

  Seen seen;

 private:
  KROFace* _face;
  bool _export;
  bool _fail;
};

class RibbonOperatorComplFaces : public ribbon_test::WithFactory<::testing::Test> {};

// How a run goes: plainly (the unexported complement goes with the
// clean-up), with the complement exported (it stays), or failing after it
// was made (the factory and the body as they were).
struct RunKind {
  const char* name;
  bool exportIt;
  bool fail;
};
constexpr RunKind kPlain{"Plain", false, false};
constexpr RunKind kExported{"Exported", true, false};
constexpr RunKind kFailing{"Failing", false, true};

// The section family seeded on face `face` of the solid, cut by z = `z`,
// run as an operation that makes the complement of that face across its
// outer loop (of area `loopArea` and `loopEdges` edge uses): the
// complement holds the loop as a hole of the opposite area and as many
// edge uses, made in the operator's body and found again through the
// macro tool and the operator.
void RunWithComplement(KROGeoFactory* f, const kro_test::Solid& s, int faceIndex, double z, double loopArea,
                       int32_t loopEdges, const RunKind& r) {
  SCOPED_TRACE(r.name);
  KROFace* face = s.faces[static_cast<size_t>(faceIndex)];
  KROLoop* outer = LoopAt(face, 1);
  ASSERT_NE(outer, nullptr);
  ASSERT_NEAR(outer->CalcArea(), loopArea, 1e-6 * loopArea);
  const std::vector<KRODomain*> before = Domains(s.body);
  const int objects = f->GetNbObjects();
  Seen seen;
  int raised = -1;
  {
    KROPLXJournalList journal;
    ribbon_test::SectionInit init(&journal, s, faceIndex, ribbon_test::SectionPlane{KROMathPoint(0, 0, z), {0, 0, 1}});
    ComplementingOp op(&journal, s.body, face, r.exportIt, r.fail);
    op.Append(&init);
    op.AddDomainsToKeep();
    raised = Raised([&] { op.Run(0); });
    seen = op.seen;
    if (!r.fail) {
      ASSERT_EQ(op.rolled.size(), 1u);
      EXPECT_EQ(op.rolled[0].type, KROTopRib::TypeClosed);
    }
  }
  EXPECT_EQ(seen.position, 1);
  EXPECT_EQ(seen.again, 1);
  EXPECT_EQ(seen.countOnMacroTool, 1);
  EXPECT_EQ(seen.countOnOperator, 1);
  EXPECT_TRUE(seen.sameThroughBoth);
  EXPECT_EQ(seen.locatedByOperator, 1);
  EXPECT_EQ(seen.beyondCount, 0x20002);
  EXPECT_TRUE(seen.inOperatorBody);
  EXPECT_NEAR(seen.holeArea, -loopArea, 1e-6 * loopArea);
  EXPECT_EQ(seen.holeEdges, loopEdges);
  // The initial face keeps its loop and the body its domains.
  EXPECT_EQ(LoopAt(face, 1), outer);
  EXPECT_EQ(outer->GetNbCellUses(), loopEdges);
  EXPECT_NEAR(outer->CalcArea(), loopArea, 1e-6 * loopArea);
  EXPECT_EQ(Domains(s.body), before);
  EXPECT_NO_THROW(s.body->Check());
  if (r.fail) {
    EXPECT_EQ(raised, 23);
    EXPECT_FALSE(f->IsValidObject(seen.face));
    EXPECT_EQ(f->GetNbObjects(), objects);
  } else {
    EXPECT_EQ(raised, -1);
    EXPECT_EQ(f->IsValidObject(seen.face) != 0, r.exportIt);
  }
}

// Box B's face x = 0 (outer loop 20 x 30, 4 edges) cut by z = 15: plain,
// exported and failing runs.
TEST_F(RibbonOperatorComplFaces, BoxFaceMadeInTheOperatorAndCleanedWithIt) {
  for (const RunKind& r : {kPlain, kExported, kFailing})
    RunWithComplement(f, ribbon_test::BoxB(f, 0), 2, 15, 600, 4, r);
}

// The seamed cylinder r = 5, h = 10, cut by z = 5: its lateral face's
// outer loop (2 pi 5 x 10; two arcs at each end and the seam twice, 6
// uses), in a run that fails after rolling round (the rolling is the
// costly part; the clean-up of a plain run is the box's).
TEST_F(RibbonOperatorComplFaces, SeamedCylinderFailingRunLeavesNoTrace) {
  RunWithComplement(f, kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5, 0), 2,
                    5, 100 * KROPI, 6, kFailing);
}

// The operator's references: a face someone else still holds stays with
// its count answered; the last release deletes it and nulls the pointer.
// The complement-only flag cleans the faces and leaves the body alone.
TEST_F(RibbonOperatorComplFaces, ReferencesAndRemoval) {
  kro_test::Solid s = ribbon_test::BoxB(f, 0);
  KROFace* face = s.faces[2];
  const std::vector<KRODomain*> before = Domains(s.body);
  {
    KRORibTopOp op(nullptr, s.body);
    op.AddDomainsToKeep();
    EXPECT_EQ(op.CreateComplFace(face, LoopAt(face, 1)), 1);
    KROComplFace* c = op.GetComplFace(1);
    KROFace* made = c->GetComplementaryFace();
    c->AddRef();
    EXPECT_EQ(op.RemoveComplFace(c), 1);
    EXPECT_EQ(op.GetComplFace(1), c);
    EXPECT_TRUE(f->IsValidObject(made));
    EXPECT_EQ(op.RemoveComplFace(c), 0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(op.GetComplFace(1), nullptr);
    EXPECT_FALSE(f->IsValidObject(made));
    // Bad loops: none, and another face's.
    EXPECT_EQ(Raised([&] { op.CreateComplFace(face, nullptr); }), 23);
    EXPECT_EQ(Raised([&] { op.CreateComplFace(face, LoopAt(s.faces[3], 1)); }), 15);
    EXPECT_EQ(op.GetNumberOfComplFaces(), 1);
    EXPECT_EQ(op.LocateComplFace(nullptr), 0);
    EXPECT_EQ(op.LocateComplFace(face, LoopAt(face, 1)), 0);
  }
  KROFace* made = nullptr;
  {
    KRORibTopOp op(nullptr, s.body);
    op.CreateComplFace(face, LoopAt(face, 1));
    made = op.GetComplFace(1)->GetComplementaryFace();
    // Nothing listed to keep: a clean-up would strip the body.
    op.SetCleanComplFacesOnly(1);
  }
  EXPECT_FALSE(f->IsValidObject(made));
  EXPECT_EQ(Domains(s.body), before);
}

// A macro tool that made complements before it knew its operator hands
// them over: the operator lists them, the macro tool finds them there, and
// they outlive the macro tool. Another macro tool may share the operator;
// one without an operator gives none (0x20002).
TEST_F(RibbonOperatorComplFaces, MacroToolHandsItsFacesToTheOperator) {
  kro_test::Solid s = ribbon_test::BoxB(f, 0);
  KROFace* face = s.faces[2];
  KRORibTopOp op(nullptr, s.body);
  KROComplFace* c = nullptr;
  KROFace* made = nullptr;
  {
    ribbon_test::SectionStep step(f, s, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
    ribbon_test::SectionStep other(f, s, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
    EXPECT_EQ(Raised([&] { other.macro->SetRibTopOpFromOtherMacroTool(step.macro.get()); }), 0x20002);
    EXPECT_EQ(step.macro->CreateComplFace(face, LoopAt(face, 1)), 1);
    c = step.macro->GetComplFace(1);
    made = c->GetComplementaryFace();
    EXPECT_EQ(c->GetBody(), step.macro->GetCreationBody());
    step.macro->SetRibTopOp(&op);
    EXPECT_EQ(op.GetNumberOfComplFaces(), 1);
    EXPECT_EQ(op.GetComplFace(1), c);
    EXPECT_EQ(step.macro->GetNumberOfComplFaces(), 1);
    EXPECT_EQ(step.macro->LocateComplFace(c), 1);
    other.macro->SetRibTopOpFromOtherMacroTool(step.macro.get());
    EXPECT_EQ(other.macro->GetRibTopOp(), &op);
    EXPECT_EQ(other.macro->LocateComplFace(face, LoopAt(face, 1)), 1);
  }
  EXPECT_TRUE(f->IsValidObject(made));
  EXPECT_EQ(op.GetComplFace(1), c);
  op.CleanComplFaces();
  EXPECT_FALSE(f->IsValidObject(made));
}

}  // namespace
