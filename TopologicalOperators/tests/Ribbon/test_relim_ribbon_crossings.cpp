// Crossings of a ribbon's tracks with another ribbon's tracks, or with an
// edge: one vertex shared by both, a pair of contacts, the cutting records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROIntersectRib.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

constexpr double kResolution = 0.001;

class RelimRibbonCrossings : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

KROFace* FaceAtZ(const kro_test::Solid& s, double z0) {
  for (KROFace* face : s.faces) {
    KROMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(box.GetMin(2) - z0) < kResolution && std::fabs(box.GetMax(2) - z0) < kResolution) return face;
  }
  return nullptr;
}

// Section ribbons of one macro tool on one face: each the inside piece of
// its plane's section, solved by a tool of its own.
struct TwoSections {
  TwoSections(KROGeoFactory* f, const kro_test::Solid& s, KROFace* face, const ribbon_test::SectionPlane& p0,
              const ribbon_test::SectionPlane& p1)
      : support(face, 1, 1, 1) {
    bodies.Append(s.body);
    domains.Append(s.shell);
    macro.reset(new ribbon_test::SectionMacroTool(f->CreateBody(), bodies, domains, p0));
    KROTopRibSupport* supports[1] = {&support};
    tools[0] = macro->GetTool(supports, 1);
    second.reset(new ribbon_test::SectionTool(macro.get(), p1));
    tools[1] = second.get();
    for (int r = 0; r < 2; ++r) {
      KROTopRibNuplet* n = tools[r]->CreateNuplet(supports, 1);
      n->SetTool(tools[r]);
      int32_t count = 0;
      KROListPtrKROTopRibNuplet* lists = nullptr;
      n->ComputeNuplets(1, count, lists);
      EXPECT_EQ(count, 1);
      const int32_t inner = count == 1 ? ribbon_test::InsidePiece(lists[0]) : 0;
      EXPECT_GT(inner, 0);
      ribbons[r].SetMacroTool(macro.get());
      if (inner > 0) ribbons[r].SetList(lists[0], inner, inner, 1);
      delete[] lists;
    }
  }
  KROEdge* Track(int r) { return static_cast<KROEdge*>(ribbons[r].GetNuplet(ribbons[r].GetStartOfRib())->GetTrack(1)); }

  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KROTopRibSupport support;
  std::unique_ptr<ribbon_test::SectionMacroTool> macro;
  std::unique_ptr<ribbon_test::SectionTool> second;
  KROTopRibTool* tools[2] = {nullptr, nullptr};
  KROTopRib ribbons[2];
};

double Length(KROEdge* e) { return ribbon_test::EdgeLength(e); }

// On B's face z = 0, the sections x = 5 and y = 10 cross at (5, 10, 0): one
// pair, ribbon 0's contact first, whichever ribbon is walked; the vertex
// parts the tracks into 10 + 10 and 5 + 5.
TEST_F(RelimRibbonCrossings, TwoSectionsOnAFaceShareOneVertex) {
  for (int walked : {0, 1}) {
    const kro_test::Solid b = ribbon_test::BoxB(f, 0);
    KROFace* bottom = FaceAtZ(b, 0.0);
    ASSERT_NE(bottom, nullptr);
    TwoSections s(f, b, bottom, {KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0)},
                  {KROMathPoint(0, 10, 0), KROMathVector(0, 1, 0)});
    KROEdge* tracks[2] = {s.Track(0), s.Track(1)};
    ASSERT_NEAR(Length(tracks[0]), 20.0, kResolution);
    ASSERT_NEAR(Length(tracks[1]), 10.0, kResolution);
    const int32_t i0 = s.ribbons[0].GetStartOfRib(), i1 = s.ribbons[1].GetStartOfRib();
    // Walked: the ribbon whose step is not 0 when the other's is.
    KROIntersectRib crossing(&s.ribbons[0], 0, i0, i0, 1);
    crossing.SetVsRib(&s.ribbons[1], walked == 1 ? 1 : 0, i1, i1, 1);
    std::vector<KROIntersectRib::ContactPair> contacts;
    KRORawCollint first, second;
    crossing.Run(contacts, first, second);
    ASSERT_EQ(contacts.size(), 1u) << walked;
    ASSERT_EQ(first.Size(), 1);
    ASSERT_EQ(second.Size(), 1);
    EXPECT_EQ(first[1], i0);
    EXPECT_EQ(second[1], i1);
    KROVertex* v = contacts[0].first.GetEndVertex();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(contacts[0].second.GetEndVertex(), v);
    EXPECT_LT(v->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(5, 10, 0)), kResolution);
    EXPECT_EQ(contacts[0].first.GetTrackCell(), tracks[0]) << walked;
    EXPECT_EQ(contacts[0].second.GetTrackCell(), tracks[1]) << walked;
    EXPECT_EQ(contacts[0].first.GetLinkCell(), tracks[1]);
    // The crossing parts each track where it was recorded.
    KROTopologicalOperator op(f, nullptr, s.macro->GetCreationBody());
    KROFace* face = static_cast<KROFace*>(s.ribbons[0].GetNuplet(i0)->GetSupp(1)->GetSuppCell());
    const double expected[2] = {10.0, 5.0};
    for (int r = 0; r < 2; ++r) {
      int count = 0;
      int16_t* positions = nullptr;
      std::unique_ptr<KROEdge*[]> pieces(op.SplitCuttingEdge(face, tracks[r], count, positions));
      delete[] positions;
      ASSERT_EQ(count, 2) << r;
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(Length(pieces[k]), expected[r], kResolution) << r;
    }
  }
}

// Ribbons that do not meet give nothing, and a missing body is refused.
TEST_F(RelimRibbonCrossings, ParallelSectionsDoNotCross) {
  const kro_test::Solid b = ribbon_test::BoxB(f, 0);
  KROFace* bottom = FaceAtZ(b, 0.0);
  TwoSections s(f, b, bottom, {KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0)},
                {KROMathPoint(7, 0, 0), KROMathVector(1, 0, 0)});
  const int32_t i0 = s.ribbons[0].GetStartOfRib(), i1 = s.ribbons[1].GetStartOfRib();
  KROIntersectRib crossing(&s.ribbons[0], 1, i0, i0, 1);
  crossing.SetVsRib(&s.ribbons[1], 1, i1, i1, 1);
  std::vector<KROIntersectRib::ContactPair> contacts;
  KRORawCollint first, second;
  crossing.Run(contacts, first, second);
  EXPECT_TRUE(contacts.empty());
  KROTopRib orphan;
  KROIntersectRib alone(&orphan, 1, 1, 0, 1);
  alone.SetVsEdge(s.Track(0), 1, nullptr, nullptr, bottom);
  KRORawCollint indices;
  EXPECT_EQ(ribbon_test::Raised([&] { alone.Run(contacts, indices); }), 23);
}

}  // namespace
