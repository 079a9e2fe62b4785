// Folding working copies back onto the input cells before a journal check.
#include "HistoryFixture.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalItem.h"
#include "KROShell.h"
#include "KROTopCheckJournal.h"
#include "KROTopJournalTools.h"

namespace {

// Input I holds face F in a skin shell; the working body W holds its copy
// C; the result R holds face G made from the copy.
class JournalToolsTest : public HistoryTest {
 protected:
  // The base set-up has to run first, since it provides the body and the factory used here. Each
  // of the three bodies gets its own shell and face, so a face identifies its body.
  void SetUp() override {
    HistoryTest::SetUp();
    input = body;
    F = Skin(input);
    working = factory->CreateBody();
    C = Skin(working);
    result = factory->CreateBody();
    G = Skin(result);
  }
  KROFace* Skin(KROBody* b) {
    KROShell* shell = b->CreateShell(3);
    KROFace* f = b->CreateFace();
    shell->AddCell(f, 1);
    b->AddDomain(shell);
    return f;
  }
  // Runs the journal check with the input body registered and turns a raised error into its
  // number. A result of 0 means that the check accepted the journal.
  int Rule(KROPLXJournalList& j) {
    KROTopCheckJournal check(&j, result);
    check.AddInputBody(input, 1);
    Raised r = CatchKRO<KROTopObIntError>([&] { check.Check(); });
    return r.caught ? r.number : 0;
  }
  KROListPtrKROBody Inputs() {
    KROListPtrKROBody l;
    l.Append(input);
    return l;
  }
  // Positions count from 1 and cover direct children only. A position that holds a list gives
  // null, so callers pass positions of items.
  static const KROPLXJournalItem* Item(const KROPLXJournalList& j, int i) {
    return j.GetChild(i)->CastToReportItem();
  }

  KROBody *input, *working, *result;
  KROFace *F, *C, *G;
};

}  // namespace

// C belongs neither to the input nor to the result, so F -> C is taken for a working copy. That
// item is switched off and C is replaced by F in the second one, which then reads F -> G.
TEST_F(JournalToolsTest, CopyIsFoldedBackOntoItsOriginal) {
  KROPLXJournalList j;
  j.Report(23, L({F}), L({C}));
  j.Report(23, L({C}), L({G}));
  KROTopJournalTools tools(&j, result);
  tools.AddInputBodies(Inputs());
  EXPECT_EQ(tools.ReplaceOperandes(), 1);
  // The folded item is switched off but not removed, so the item after it keeps position 2.
  EXPECT_FALSE(Item(j, 1)->IsActive());
  EXPECT_EQ(V(Item(j, 2)->GetOldObjects()), std::vector<KROGeometry*>{F});
  EXPECT_EQ(V(j.FindLasts(F)), std::vector<KROGeometry*>{G});
  EXPECT_EQ(V(j.FindFirsts(G)), std::vector<KROGeometry*>{F});
  EXPECT_EQ(Rule(j), 0);
}

// The copies form a chain, F -> C -> C2, inside a nested list. Both are folded, and the deletion
// of C2 outside that list becomes a deletion of F.
TEST_F(JournalToolsTest, CopyOfCopyLeadsBackToTheInputCell) {
  KROFace* C2 = Skin(working);
  KROPLXJournalList j;
  KROPLXJournalList* nested = new KROPLXJournalList(&j);
  nested->Report(23, L({F}), L({C}));
  nested->Report(23, L({C}), L({C2}));
  j.Report(26, L({C2}), L({}));
  j.Report(21, L({}), L({G}));
  KROTopJournalTools tools(&j, result);
  tools.AddInputBodies(Inputs());
  EXPECT_EQ(tools.ReplaceOperandes(), 2);
  EXPECT_EQ(V(Item(j, 2)->GetOldObjects()), std::vector<KROGeometry*>{F});
  EXPECT_EQ(Rule(j), 0);
}

TEST_F(JournalToolsTest, ModificationsThatAreNotCopiesStay) {
  // Into the result itself, from a cell outside the inputs, or without
  // registered inputs: nothing is folded.
  KROPLXJournalList j;
  j.Report(23, L({F}), L({G}));
  j.Report(23, L({C}), L({G}));
  KROTopJournalTools none(&j, result);
  // No input bodies are registered here, so nothing folds and the journal reaches the second run
  // unchanged.
  EXPECT_EQ(none.ReplaceOperandes(), 0);
  KROTopJournalTools tools(&j, result);
  tools.AddInputBodies(Inputs());
  EXPECT_EQ(tools.ReplaceOperandes(), 0);
  EXPECT_TRUE(Item(j, 1)->IsActive());
  EXPECT_EQ(V(Item(j, 2)->GetOldObjects()), std::vector<KROGeometry*>{C});
}

TEST_F(JournalToolsTest, IsInBody) {
  // Membership needs only the body, so no journal is given. A null cell or a null body answers 0
  // instead of raising.
  KROTopJournalTools tools(nullptr, result);
  EXPECT_EQ(tools.IsInBody(G), 1);
  EXPECT_EQ(tools.IsInBody(F), 0);
  EXPECT_EQ(tools.IsInBody(nullptr), 0);
  KROTopJournalTools noBody(nullptr, nullptr);
  EXPECT_EQ(noBody.IsInBody(G), 0);
}
