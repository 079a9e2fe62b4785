#ifndef RibbonBoxSide_h
#define RibbonBoxSide_h
// A test fixture holding the section of B's face x = 0 by z = 15, solved
// forward: three pieces, the middle one (`inner`) inside the face. The
// macro tool copies B into its creation body: the ribbon rolls on `copy`.
#include <gtest/gtest.h>

#include <memory>

#include "KROCrvParam.h"
#include "KROTopRib.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace ribbon_test {

class BoxSideTest : public WithFactory<::testing::Test> {
 protected:
  // The box and the step, not solved yet.
  void MakeBoxSide() {
    box = BoxB(f);
    step.reset(new SectionStep(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1)));
    copy = InCreationBody(box, *step->macro);
  }
  void SolveBoxSide() {
    MakeBoxSide();
    step->Solve(1);
    ASSERT_EQ(step->count, 1);
    ASSERT_EQ(step->lists[0].Size(), 3);
    inner = step->lists[0][2];
  }
  // The box side solved, its pieces in a ribbon living on the inside
  // piece, that piece split 0.3 along its track into `first` and `second`.
  void SplitRibbonOfInner(KROTopRib& r, int32_t& first, int32_t& second) {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    r.SetMacroTool(step->macro.get());
    r.SetList(step->lists[0], 2, 2, 1);
    KROCrvParam p0, p1;
    KROCurve* curve = nullptr;
    ASSERT_TRUE(r.GetNuplet(2)->GetEndParam(-1, 1, p0, curve));
    ASSERT_TRUE(r.GetNuplet(2)->GetEndParam(1, 1, p1, curve));
    r.Split(2, KROCrvParam(p0, p1, 0.3), 1, first, second);
  }
  void TearDown() override {
    step.reset();
    WithFactory::TearDown();
  }
  kro_test::Solid box;
  kro_test::Solid copy;
  std::unique_ptr<SectionStep> step;
  KROTopRibNuplet* inner = nullptr;
};

}  // namespace ribbon_test

#endif
