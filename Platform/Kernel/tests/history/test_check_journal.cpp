// The journal checker on small skin bodies.
#include <functional>

#include "HistoryFixture.h"
#include "KROKernelErrors.h"
#include "KROShell.h"
#include "KROTopCheckJournal.h"

namespace {

// Input body I: a skin shell of faces F1, F2. Result body R: a skin shell of
// faces G1, G2. Z: a body neither registered nor the result.
class CheckJournalTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    input = body;
    F1 = Skin(input, 2, F2);
    result = factory->CreateBody();
    G1 = Skin(result, 2, G2);
    other = factory->CreateBody();
    KROGeometry* unused;
    Z = Skin(other, 1, unused);
  }
  // A skin shell of n faces in b; answers the first face (the second in second).
  KROGeometry* Skin(KROBody* b, int n, KROGeometry*& second) {
    KROShell* shell = b->CreateShell(3);
    KROGeometry* first = nullptr;
    second = nullptr;
    for (int i = 0; i < n; ++i) {
      KROFace* f = b->CreateFace();
      shell->AddCell(f, 1);
      (i == 0 ? first : second) = f;
    }
    b->AddDomain(shell);
    return first;
  }
  // The rule number raised by Check (0 when the journal passes).
  int Rule(KROPLXJournalList& j, int inputType = 1, KROBody* res = nullptr) {
    KROTopCheckJournal check(&j, res ? res : result);
    check.AddInputBody(input, inputType);
    Raised r = CatchKRO<KROTopObIntError>([&] { check.Check(); });
    if (r.caught) {
      EXPECT_EQ(r.key, "TopObIntJournal");
    }
    return r.caught ? r.number : 0;
  }

  KROBody *input, *result, *other;
  KROGeometry *F1, *F2, *G1, *G2, *Z;
};

}  // namespace

TEST_F(CheckJournalTest, EachRuleCatchesItsDefect) {
  struct Case {
    const char* what;
    std::function<void(KROPLXJournalList&)> report;
    int rule;
  } cases[] = {
      {"complete", [&](KROPLXJournalList& j) { j.Report(23, L({F1}), L({G1})), j.Report(23, L({F2}), L({G2})); }, 0},
      {"chain through a cell made and changed",
       [&](KROPLXJournalList& j) {
         j.Report(24, L({F1, F2}), L({Z}));
         j.Report(24, L({Z}), L({G1, G2}));
       },
       0},
      {"old cell from nowhere",
       [&](KROPLXJournalList& j) {
         j.Report(23, L({F1}), L({G1})), j.Report(23, L({F2}), L({G2}));
         j.Report(23, L({Z}), L({G2}));
       },
       1},
      {"new cell lost",
       [&](KROPLXJournalList& j) {
         j.Report(23, L({F1}), L({G1})), j.Report(23, L({F2}), L({G2}));
         j.Report(21, L({F1}), L({Z}));
       },
       2},
      {"result cell unaccounted", [&](KROPLXJournalList& j) { j.Report(23, L({F1}), L({G1})), j.ReportDeletion(F2); },
       3},
      {"input cell unaccounted", [&](KROPLXJournalList& j) { j.Report(23, L({F1}), L({G1})), j.ReportCreation(G2); },
       4},
      {"kept and changed",
       [&](KROPLXJournalList& j) {
         j.Report(23, L({F1}), L({G1})), j.Report(23, L({F2}), L({G2}));
         j.ReportKeep(F1);
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KROPLXJournalList j;
    c.report(j);
    EXPECT_EQ(Rule(j), c.rule);
  }
  // An inactive item does not count.
  KROPLXJournalList j;
  j.Report(23, L({F1}), L({G1}));
  KROPLXJournalList* sub = new KROPLXJournalList(&j);
  sub->Report(23, L({F2}), L({G2}));
  EXPECT_EQ(Rule(j), 0);
  sub->SetActiveMode(0);
  EXPECT_EQ(Rule(j), 3);
}

// A result that takes the input's shell over: its cells are carried over by
// a copy item, or inherited from an input of type 1.
TEST_F(CheckJournalTest, CopiedAndInheritedCells) {
  KROBody* taken = factory->CreateBody();
  taken->AddDomain(input->GetDomain(1));
  KROGeometry* extra;
  KROGeometry* G3 = Skin(taken, 1, extra);
  KROPLXJournalList j;
  j.ReportCreation(L({F1}), G3);
  EXPECT_EQ(Rule(j, 0, taken), 3);  // F1, F2 of the result unaccounted
  EXPECT_EQ(Rule(j, 1, taken), 0);  // inherited
  j.ReportCopy(KROPLXJournal::CopyOther, input, taken);
  EXPECT_EQ(Rule(j, 0, taken), 0);

  KROTopCheckJournal check(&j, taken, input, 0);
  check.AddInputBody(other, 0);
  check.AddInputBody(input, 1);  // registered already: keeps its type
  KROListPtrKROBody bodies;
  check.GetInputBodies(bodies);
  ASSERT_EQ(bodies.Size(), 2);
  EXPECT_EQ(bodies[1], input);
  EXPECT_EQ(bodies[2], other);
  EXPECT_TRUE(CatchKRO<KROTopObInError>([&] { check.AddInputBody(nullptr, 1); }).caught);
  KROTopCheckJournal none(nullptr, taken);
  EXPECT_TRUE(CatchKRO<KROTopObInError>([&] { none.Check(); }).caught);
}
