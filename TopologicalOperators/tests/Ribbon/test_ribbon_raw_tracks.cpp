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
#include "KROTopRibObject.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROMathPoint2D.h"
#include "KROKnotVector.h"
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

class RibbonCheckedTrack : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {};

class RibbonCheckedStep : public ribbon_test::WithFactory<::testing::Test> {};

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
  // The nuplet rolls on the copy of B: the link given is read there.
  link = step.macro->GetSupportImage(link);
  ASSERT_NE(link, contacts[0].GetLinkCell());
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

// With the checks at level 2, a track whose curve stops (a quadratic
// spline out and back along one line of x = 0, at rest half way) is
// refused before the face cuts it, the check naming it; the same spline
// straight on passes.
TEST_P(RibbonCheckedTrack, CurveUnderTheTrackValidatedBeforeTheCut) {
  const bool folded = GetParam();
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, kFaceX0, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KROSurface* surface = box.faces[kFaceX0]->GetSurface();
  auto uv = [&](double y) {
    KROSurParam p;
    surface->GetParamOfPoint(KROMathPoint(0, y, 15), p);
    return KROMathPoint2D(p.GetU(), p.GetV());
  };
  KROPCurve* track =
      f->CreatePNurbs(surface, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), {uv(5), uv(15), folded ? uv(5) : uv(25)});
  KROTopRibSupport* supports[1] = {&step.support};
  KROTopRibNuplet* n = step.tool->CreateNuplet(supports, 1);
  n->SetTool(step.tool);
  n->SetGeoNuplet(new ribbon_test::SectionGeoNuplet(track));
  n->GetGeoNuplet()->SetCommonTrackOrientation(1);
  ASSERT_NE(n->CreateRawTrack(1), nullptr);
  const unsigned int saved = KROTopRibObject::_CheckOption;
  KROTopRibObject::_CheckOption = 2;
  KROListPtrKROTopRibNuplet out;
  int raised = -1;
  const std::string written = ribbon_test::Written([&] { raised = ribbon_test::Raised([&] { n->CutAndSynchronize(1, out); }); });
  KROTopRibObject::_CheckOption = saved;
  EXPECT_EQ(raised != -1, folded);
  EXPECT_EQ(written.find("Wrong Geometry under Edge to be trimmed") != std::string::npos, folded);
  for (int32_t i = 1; i <= out.Size(); ++i) delete out[i];
  delete n;
}

// The same refusal met while the nuplet is solved: the error leaves the
// caller who gave no lists with none (the array grown for the solution is
// freed, not left to leak).
TEST_F(RibbonCheckedStep, RefusedTrackLeavesNoLists) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, kFaceX0, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KROSurface* surface = box.faces[kFaceX0]->GetSurface();
  auto uv = [&](double y) {
    KROSurParam p;
    surface->GetParamOfPoint(KROMathPoint(0, y, 15), p);
    return KROMathPoint2D(p.GetU(), p.GetV());
  };
  KROPCurve* track = f->CreatePNurbs(surface, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), {uv(5), uv(15), uv(5)});
  KROTopRibSupport* supports[1] = {&step.support};
  KROTopRibNuplet* n = step.tool->CreateNuplet(supports, 1);
  n->SetTool(step.tool);
  n->SetGeoNuplet(new ribbon_test::SectionGeoNuplet(track));
  const unsigned int saved = KROTopRibObject::_CheckOption;
  KROTopRibObject::_CheckOption = 2;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  int raised = -1;
  ribbon_test::Written([&] { raised = ribbon_test::Raised([&] { n->ComputeNuplets(1, count, lists); }); });
  KROTopRibObject::_CheckOption = saved;
  EXPECT_NE(raised, -1);
  EXPECT_EQ(lists, nullptr);
  EXPECT_EQ(count, 0);
  delete n;
}

INSTANTIATE_TEST_SUITE_P(Spline, RibbonCheckedTrack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "FoldedBack" : "StraightOn");
                         });

}  // namespace
