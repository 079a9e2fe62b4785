// A raw track marks again the contacts it was bounded by: an end vertex
// carried from a previous nuplet with its link cell (a contact not yet
// cutting its support) becomes, once the track is made, a cutting contact
// on that link, and the track's bound carries the end from then on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "KROCartesianPoint.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROMacroPoint.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

constexpr int kFaceX0 = 2;

struct Remark {
  std::string name;
  KROMathPoint origin;  // the section plane of x = 0
  KROMathVector normal;
  KROMathPoint end;  // where the carried end vertex lies
  bool onVertex;     // its link: B's vertex there, else B's edge x = y = 0
};

void PrintTo(const Remark& c, std::ostream* os) { *os << c.name; }

class RibbonRawTrack : public ribbon_test::WithFactory<::testing::TestWithParam<Remark>> {};

TEST_P(RibbonRawTrack, CarriedContactCutsItsSupportOnceTheTrackIsMade) {
  const Remark& c = GetParam();
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROCell* link = nullptr;
  if (c.onVertex) {
    for (KROVertex* v : box.vertices)
      if (At(v).DistanceTo(c.end) < 1e-12) link = v;
  } else {
    for (KROEdge* e : box.edges) {
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      if (At(a).GetX() == 0 && At(a).GetY() == 0 && At(b).GetX() == 0 && At(b).GetY() == 0) link = e;
    }
  }
  ASSERT_NE(link, nullptr);
  ribbon_test::SectionStep step(f, box, kFaceX0, c.origin, c.normal);
  KROTopRibSupport* supports[1] = {&step.support};
  KROTopRibNuplet* n = step.tool->CreateNuplet(supports, 1);
  n->SetTool(step.tool);
  KROVertex* carried = step.macro->GetCreationBody()->CreateVertex();
  carried->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(c.end)));
  const KROSupContact contacts[1] = {KROSupContact(carried, link, nullptr, box.faces[kFaceX0], KROContactNone)};
  n->SetInitOrExitVertices(-1, contacts);
  KROSupContact before;
  n->GetSupContact(-1, 0, 1, before);
  EXPECT_EQ(before.GetContactType(), KROContactNone);
  EXPECT_EQ(before.GetLinkCell(), link);
  // Solved: the raw track starts at the carried vertex, and the solved
  // nuplet keeps the contact that track made.
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  n->ComputeNuplets(1, count, lists);
  ASSERT_EQ(count, 1);
  KROSupContact after;
  n->GetSupContact(-1, 0, 1, after);
  EXPECT_EQ(after.GetContactType() & KROContactOnLink, KROContactOnLink);
  EXPECT_EQ(after.GetLinkCell(), link);
  // The piece from the carried vertex starts there.
  bool starts = false;
  for (int32_t i = 1; i <= lists[0].Size(); ++i)
    starts = starts || lists[0][i]->GetEndVertex(-1, 1) == carried;
  EXPECT_TRUE(starts);
  for (int32_t i = 1; i <= lists[0].Size(); ++i) delete lists[0][i];
  delete[] lists;
  delete n;
}

INSTANTIATE_TEST_SUITE_P(
    OnB, RibbonRawTrack,
    ::testing::Values(Remark{"OnAnEdge", KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1), KROMathPoint(0, 0, 15), false},
                      Remark{"AtACorner", KROMathPoint(0, 0, 30), KROMathVector(-1, 1, 1), KROMathPoint(0, 0, 30),
                             true}),
    [](const ::testing::TestParamInfo<Remark>& i) { return i.param.name; });

}  // namespace
