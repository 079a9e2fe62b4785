// The multi-result base: results kept in order with their journals, the
// cursor before the first after BeginningResult, counted from 0 on a result.
#include <gtest/gtest.h>

#include "KROBody.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROTopMultiResult.h"

namespace {

// Checks how a multi-result operator stores its bodies and journals and how its cursor walks them.
// Run adds two results through arrays and a third one singly, and the test then compares the
// cursor's current body and journal with those fetched by number. Results are numbered from 1, so
// cursor value 0 belongs to result 1.
class TwoResults : public KROTopMultiResult {
 public:
  explicit TwoResults(KROGeoFactory* f) : KROTopMultiResult(f) {}
  int Run() override {
    KROBody* bodies[2] = {GetFactory()->CreateBody(), GetFactory()->CreateBody()};
    // The null entry must still hold its place: journal 2 reads back as null and the singly added
    // journal is number 3, not 2.
    KROPLXJournalList* journals[2] = {new KROPLXJournalList(), nullptr};
    AddResults(bodies, journals, 2);
    AddResults(GetFactory()->CreateBody(), new KROPLXJournalList());
    return 0;
  }
  using KROTopMultiResult::AddResults;
  using KROTopMultiResult::ReleaseResults;
};

TEST(MultiResult, ResultsAndCursor) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    TwoResults op(f);
    EXPECT_EQ(op.BeginningResult(), 0);
    EXPECT_EQ(op.NextResult(), 0);
    EXPECT_EQ(op.GetNumCur(), -1);
    EXPECT_EQ(op.GetCurrentBody(), nullptr);
    EXPECT_EQ(op.Run(), 0);
    ASSERT_EQ(op.GetNumberOfResults(), 3);
    EXPECT_EQ(op.GetNumJournal(2), nullptr);
    EXPECT_NE(op.GetNumJournal(3), nullptr);
    EXPECT_EQ(op.GetNumBody(0), nullptr);
    EXPECT_EQ(op.GetNumBody(4), nullptr);
    int seen = 0;
    EXPECT_EQ(op.BeginningResult(), 1);
    EXPECT_EQ(op.GetNumCur(), -1);
    while (op.NextResult()) {
      EXPECT_EQ(op.GetNumCur(), seen);
      EXPECT_EQ(op.GetCurrentBody(), op.GetNumBody(seen + 1));
      EXPECT_EQ(op.GetCurrentJournal(), op.GetNumJournal(seen + 1));
      ++seen;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(op.GetNumCur(), -1);
    EXPECT_EQ(op.NextResult(), 0);
    EXPECT_EQ(op.GetCurrentBody(), nullptr);
    op.ReleaseResults();
    EXPECT_EQ(op.GetNumberOfResults(), 0);
    EXPECT_EQ(op.GetNumCur(), -1);
    op.Run();  // the destructor deletes these journals
  }
  // The inner scope has already destroyed the operator, so the container holding its bodies closes
  // last.
  PLXCloseRootContainer(f);
}

}  // namespace
