/*
 * Drives the progress panel with a replaceable clock, so that redraw timing is tested without
 * waiting. A step moves the position at once, while the percent text and the bar follow only when
 * a redraw is due. The clock and the replay flag are shared by all panels, so the fixture sets
 * both before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KRODlgIndicators.h"
#include "KROQTOProgress.h"

namespace {

int64_t fakeNow = 0;
int64_t FakeClock() { return fakeNow; }

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    // A clock value cut to 32 bits anywhere in the panel would lose this start value.
    fakeNow = int64_t{1} << 40;  // past what 32 bits of milliseconds hold
    KROQTOProgressBarDialog::SetClock(FakeClock);
    KROSetScriptReplaying(0);
  }
  void TearDown() override {
    KROQTOProgressBarDialog::SetClock(nullptr);
    KROSetScriptReplaying(0);
    feedback->Release();
  }
  KROQTOProgressBarDialog* Panel() const { return feedback->GetPanel(); }
  KROQTOProgressFeedBack* feedback = new KROQTOProgressFeedBack;
};

}  // namespace

TEST_F(Progress, StepsRedrawOnlyAfterHalfASecond) {
  EXPECT_FALSE(Panel()->IsVisible());
  feedback->SetProgressFeedBack(1);
  EXPECT_TRUE(Panel()->IsVisible());
  feedback->SetRange(0, 200);
  EXPECT_STREQ(Panel()->GetPercentText(), "   0 % ");
  // Exactly 500 ms is still too early; the extra millisecond below makes the redraw due, showing
  // 100 of 200 as 50 %.
  fakeNow += 500;
  feedback->StepForward(50);  // not yet past the half second
  EXPECT_EQ(Panel()->GetPosition(), 50);
  EXPECT_STREQ(Panel()->GetPercentText(), "   0 % ");
  EXPECT_EQ(Panel()->GetProgressPos(), 0);
  fakeNow += 1;
  feedback->StepForward(50);
  EXPECT_STREQ(Panel()->GetPercentText(), "  50 % ");
  EXPECT_EQ(Panel()->GetProgressPos(), 100);
  // Past the end: the bar stops at its maximum, the text goes on.
  feedback->StepForward(150);
  // Position 250 of 200 gives 125 %, while the bar is held at 200.
  EXPECT_STREQ(Panel()->GetPercentText(), "  125 % ");
  EXPECT_EQ(Panel()->GetProgressPos(), 200);
  // A new range starts over, from its minimum.
  feedback->SetRange(-10, 10);
  EXPECT_EQ(Panel()->GetPosition(), -10);
  EXPECT_STREQ(Panel()->GetPercentText(), "   0 % ");
  feedback->SetProgressFeedBack(0);
  EXPECT_FALSE(Panel()->IsVisible());
}

TEST_F(Progress, AnEmptyRangeShowsZero) {
  feedback->SetProgressFeedBack(1);
  feedback->SetRange(0, 0);
  EXPECT_STREQ(Panel()->GetPercentText(), "   0 % ");
  fakeNow += 1000;
  // The range has zero width, so the percentage cannot be had by dividing by it.
  feedback->StepForward(1);
  EXPECT_STREQ(Panel()->GetPercentText(), "   0 % ");
  EXPECT_EQ(Panel()->GetProgressPos(), 0);
}

TEST_F(Progress, ReplayingKeepsThePanelHiddenAndStill) {
  KROSetScriptReplaying(1);
  feedback->SetProgressFeedBack(1);
  EXPECT_FALSE(Panel()->IsVisible());
  KROSetScriptReplaying(0);  // read only when switched on or off
  feedback->SetRange(0, 10);
  fakeNow += 1000;
  feedback->StepForward(5);
  EXPECT_EQ(Panel()->GetPosition(), 0);
  EXPECT_STREQ(Panel()->GetPercentText(), "");
  feedback->SetProgressFeedBack(0);
  // Switching off and on again reads the flag anew, now 0, so the panel appears.
  feedback->SetProgressFeedBack(1);
  EXPECT_TRUE(Panel()->IsVisible());
}

TEST(ProgressPanel, RedrawsOnIntervalRules) {
  int64_t now = 0;
  // The clock is a plain function, so the lambda cannot capture the local time and reaches it
  // through this static pointer.
  static int64_t* at = nullptr;
  at = &now;
  KROQTOProgressBarDialog::SetClock([] { return *at; });
  auto* panel = new KROQTOProgressBarDialog(nullptr);
  EXPECT_EQ(panel->GetResourceFilename(0), "KROQTOProgressBarDialog");
  panel->SetRange(0, 4);
  panel->StepForward(1);
  now = 10000;
  panel->UpdateDisplay(-1);  // never
  EXPECT_STREQ(panel->GetPercentText(), "   0 % ");
  panel->UpdateDisplay(0);  // at once, restarting the clock
  EXPECT_STREQ(panel->GetPercentText(), "  25 % ");
  // The position is now 2 of 4, but no time has passed since the restart, so the text stays at 25
  // %.
  panel->StepForward(1);
  EXPECT_STREQ(panel->GetPercentText(), "  25 % ");
  // The clock must be put back before the local time it reads goes out of scope.
  KROQTOProgressBarDialog::SetClock(nullptr);
  panel->Release();
}
