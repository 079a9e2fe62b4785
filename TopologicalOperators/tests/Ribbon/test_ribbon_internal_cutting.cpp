// The cuttings recorded inside a ribbon rolled around B at z = 15: every
// pair of neighbours in the run handed to the pairwise update, end +1 of
// one against end -1 of the next, and bad ranges refused untouched.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonBoxSide.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

// Where two neighbours meet: the link edge, the vertex, the face of the
// nuplet before and the face across the edge.
struct Joint {
  KROEdge* link = nullptr;
  KROVertex* vertex = nullptr;
  KROFace* own = nullptr;
  KROFace* other = nullptr;
};

class RibbonInternalCutting : public ribbon_test::BoxSideTest {
 protected:
  // Four live nuplets around B; the joints between them read from their
  // contacts, each mark they hold taken off.
  void Roll() {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(step->macro.get());
    ribbon->SetList(step->lists[0], 2, 2, 1);
    ASSERT_TRUE(ribbon->StepOver(1, 3));
    start = ribbon->GetStartOfRib();
    end = ribbon->GetEndOfRib();
    ASSERT_EQ(end - start + 1, 4);
    op.reset(new KROTopologicalOperator(f, nullptr, ribbon->GetCreationBody()));
    for (int32_t i = start; i < end; ++i) {
      KROTopRibNuplet* a = ribbon->GetNuplet(i);
      KROTopRibNuplet* b = ribbon->GetNuplet(i + 1);
      KROSupContact out, in;
      a->GetSupContact(1, 0, 1, out);
      b->GetSupContact(-1, 0, 1, in);
      ASSERT_TRUE(out.GetContactType() & KROContactOnLink) << i;
      ASSERT_TRUE(in.GetContactType() & KROContactOnLink) << i;
      ASSERT_NE(out.GetLinkCell(), nullptr);
      ASSERT_EQ(out.GetLinkCell()->GetDimension(), 1);
      ASSERT_EQ(in.GetLinkCell(), out.GetLinkCell()) << i;
      ASSERT_EQ(in.GetEndVertex(), out.GetEndVertex()) << i;
      Joint j;
      j.link = static_cast<KROEdge*>(out.GetLinkCell());
      j.vertex = out.GetEndVertex();
      j.own = static_cast<KROFace*>(a->GetSupp(1)->GetSuppCell());
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(j.link, a->GetSupportDomain(1), faces);
      ASSERT_EQ(faces.Size(), 2);
      j.other = static_cast<KROFace*>(faces[1] == j.own ? faces[2] : faces[1]);
      ASSERT_EQ(j.other, b->GetSupp(1)->GetSuppCell()) << i;
      joints.push_back(j);
    }
    Clear();
  }
  void Clear() {
    for (const Joint& j : joints) {
      op->UnsetCutting(j.own, j.link, 2, j.vertex);
      op->UnsetCutting(j.other, j.link, 2, j.vertex);
    }
  }
  // For each joint, whether the face before and the face after it are cut
  // at the joint's vertex.
  std::vector<int> Statuses() const {
    std::vector<int> s;
    for (const Joint& j : joints) {
      s.push_back(op->RetrieveCuttingStatus(j.own, j.link, 2, j.vertex) != 0);
      s.push_back(op->RetrieveCuttingStatus(j.other, j.link, 2, j.vertex) != 0);
    }
    return s;
  }
  // The nuplets after each joint no longer hold a contact on a link on
  // their way in (no type, no link cell; the end vertex stays): only the
  // nuplet before the joint cuts.
  void CutFromOneSideOnly() {
    for (int32_t i = start + 1; i <= end; ++i) {
      ribbon->GetNuplet(i)->SetContactType(-1, KROContactNone, 1);
      ribbon->GetNuplet(i)->SetLinkCell(-1, nullptr, 1);
    }
  }
  void TearDown() override {
    op.reset();
    ribbon.reset();
    BoxSideTest::TearDown();
  }
  std::unique_ptr<KROTopRib> ribbon;
  std::unique_ptr<KROTopologicalOperator> op;
  std::vector<Joint> joints;
  int32_t start = 0, end = 0;
};

// Both neighbours cutting on their own faces: the pairwise update leaves
// every joint unmarked, and so does the ribbon's, over its whole live range
// (0, 0), making nothing in the factory.
TEST_F(RibbonInternalCutting, NeighboursBothCuttingMarkNothing) {
  Roll();
  if (HasFatalFailure()) return;
  const std::vector<int> none(2 * joints.size(), 0);
  for (int32_t i = start; i < end; ++i) UpdateCutting(ribbon->GetNuplet(i), 1, ribbon->GetNuplet(i + 1), -1, 0);
  EXPECT_EQ(Statuses(), none);
  const int objects = f->GetNbObjects();
  ribbon->UpdateInternalCutting(0, 0, 0);
  EXPECT_EQ(Statuses(), none);
  EXPECT_EQ(f->GetNbObjects(), objects);
}

// Only the nuplet before each joint cutting: each joint inside the range
// has the face across it cut at its vertex (the nuplet's own face never),
// exactly as the pairwise update gives over the same pairs; joints outside
// the range stay unmarked. Ranges by index and by 0, one nuplet alone
// (no pair), support 1 or every support.
TEST_F(RibbonInternalCutting, EachPairOfTheRangeIsUpdated) {
  Roll();
  if (HasFatalFailure()) return;
  CutFromOneSideOnly();
  struct Case {
    int32_t first, last;  // offsets from the start; -1 for 0
    int32_t support;
  };
  const Case cases[] = {{-1, -1, 0}, {-1, -1, 1}, {0, 3, 0}, {1, -1, 0}, {-1, 1, 1}, {1, 2, 0}, {2, 2, 0}, {3, -1, 0}};
  for (const Case& c : cases) {
    const int32_t first = c.first < 0 ? 0 : start + c.first;
    const int32_t last = c.last < 0 ? 0 : start + c.last;
    const int32_t from = first == 0 ? start : first;
    const int32_t to = last == 0 ? end : last;
    SCOPED_TRACE(testing::Message() << "range " << first << ".." << last << " support " << c.support);
    // The expected marks: the face across each joint of the range.
    std::vector<int> expected;
    for (int32_t i = start; i < end; ++i) {
      expected.push_back(0);
      expected.push_back(i >= from && i < to ? 1 : 0);
    }
    Clear();
    for (int32_t i = from; i < to; ++i)
      UpdateCutting(ribbon->GetNuplet(i), 1, ribbon->GetNuplet(i + 1), -1, c.support);
    const std::vector<int> pairwise = Statuses();
    EXPECT_EQ(pairwise, expected);
    Clear();
    ribbon->UpdateInternalCutting(first, last, c.support);
    EXPECT_EQ(Statuses(), pairwise);
  }
  Clear();
}

// Indices outside the list, or a range running backwards, raise 0x20011
// with no mark made; an emptied ribbon refuses its (0, 0) range.
TEST_F(RibbonInternalCutting, BadRangesAreRefused) {
  Roll();
  if (HasFatalFailure()) return;
  CutFromOneSideOnly();
  const std::vector<int> none(2 * joints.size(), 0);
  const int32_t count = ribbon->GetNbNuplets();
  const int32_t ranges[][2] = {{-1, end}, {start, count + 1}, {count + 1, 0}, {0, -2}, {end, start}, {start + 2, start + 1}};
  for (const auto& r : ranges) {
    EXPECT_EQ(Raised([&] { ribbon->UpdateInternalCutting(r[0], r[1], 0); }), 0x20011) << r[0] << ".." << r[1];
    EXPECT_EQ(Statuses(), none) << r[0] << ".." << r[1];
  }
  ribbon->RemoveAllNuplets();
  ASSERT_EQ(ribbon->GetNbNuplets(), 0);
  EXPECT_EQ(Raised([&] { ribbon->UpdateInternalCutting(0, 0, 0); }), 0x20011);
}

}  // namespace
