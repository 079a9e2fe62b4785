// The blend operator on B = [0,10]x[0,20]x[0,30] and its edge E (x = 10,
// y = 20), in place and turned 30 degrees about (1,2,3)/sqrt(14) and moved
// by (7,-4,2): the constant fillet r = 2 computed and exported into the
// skin shell; refusals that leave B and the factory as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "../Ribbon/RibbonStrips.h"
#include "../Ribbon/RibbonTestSupport.h"
#include "KROBlendParams.h"
#include "KROBlendRib.h"
#include "KROTopRibNuplet.h"
#include "KROBlendTopOp.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletEdge.h"
#include "KROMathConstants.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROError.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;

// The class and number of the error a call raises; ("", -1) when it returns.
std::pair<std::string, int> Kind(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return {x.Get()->IsAKindOf("KROTopOpIntError") ? "KROTopOpIntError" : "other", static_cast<int>(x.Get()->GetNumber())};
  }
  return {"", -1};
}

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;  // areas, relative
constexpr double kVolumeAbsolute = 1.0e-5;

class BlendOperator : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      if (std::hypot(p.GetX() - 10, p.GetY() - 20) + std::hypot(q.GetX() - 10, q.GetY() - 20) < kResolution) e = edge;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint Local(KROVertex* v) const {
    const KROMathVector q = v->GetPoint()->GetMathPoint() - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
  KROEdge* e = nullptr;
};

// E's fillet r = 2: one ribbon from the edge fillet's initialisation, its
// steps inside the faces x = 10 and y = 20 and one step beyond each end
// face (z = 0 and z = 30), exported into the skin shell of B's body: one
// blend face of area 50 pi over z = -10..40, bounded by the quarter circles
// about (8, 18, z) at z = -10 and 40 and the lines x = 10, y = 18 and
// x = 8, y = 20, with the steps' vertices at z = 0 and 30 on them (the
// relimitation cuts it there); the face reported created (21).
TEST_P(BlendOperator, ConstantFilletOnEExported) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROPLXJournalList journal;
  KROFilletEdge init(&request, b.body, &journal);
  KROBlendTopOp op(&journal, b.body);
  op.Append(&init);
  op.ComputeBlendRibbon();
  ASSERT_EQ(op.GetNbRib(), 1);
  ASSERT_NE(op.GetCurrentBlendRib(), nullptr);
  KROShell* skin = op.CreateBlendRibbon();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin, op.GetSkinShell());
  EXPECT_EQ(b.body->GetNbDomains(), 2);
  ASSERT_EQ(skin->GetNbCellUses(), 1);
  auto* blend = static_cast<KROFace*>(skin->GetCell(1));
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(blend));
  EXPECT_NEAR(mp->GetArea(), 50 * KROPI, kAreaRelative * 50 * KROPI);
  KROListPtrKROCell vertices;
  blend->GetDomain(1)->GetAllCells(vertices, 0);
  EXPECT_EQ(vertices.Size(), 8);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
    EXPECT_NEAR(std::hypot(p.GetX() - 8, p.GetY() - 18), 2.0, kResolution / 10);
    const double z = p.GetZ();
    EXPECT_TRUE(std::fabs(z + 10) <= kResolution / 10 || std::fabs(z) <= kResolution / 10 ||
                std::fabs(z - 30) <= kResolution / 10 || std::fabs(z - 40) <= kResolution / 10)
        << z;
  }
  int created = 0;
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
    if (const KROPLXJournalItem* item = child->CastToReportItem())
      if (item->GetType() == 21 && item->GetNewObjects().Size() == 1 && item->GetNewObjects()[1] == blend) ++created;
  EXPECT_EQ(created, 1);
  // The relimitation macro tools: one per support domain (both supports
  // lie in B's shell), at each border support's position.
  KRORawCollPV tools;
  op.GetRlmMacroTool(tools, 0);
  ASSERT_EQ(tools.Size(), 2);
  EXPECT_NE(tools[1], nullptr);
  EXPECT_EQ(tools[1], tools[2]);
  // Not sewn: B's shell, still to be replaced by the sewn one, stays.
  op.SetCleanComplFacesOnly(1);
}

// E's fillet r = 2 through the whole run: computed, exported, relimited
// round the blend face and sewn into B, which becomes one closed shell of
// 7 faces (the blend face, B's six faces, four of them cut along the
// fillet's tracks), volume 6000 - 30 (4 - pi); the skin shell is gone.
TEST_P(BlendOperator, ConstantFilletOnEThroughRun) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROPLXJournalList journal;
  KROFilletEdge init(&request, b.body, &journal);
  KROBlendTopOp op(&journal, b.body);
  op.Append(&init);
  op.Run(1);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  KROShell* shell = b.shell;
  EXPECT_TRUE(shell->IsClosed());
  KROListPtrKROCell faces;
  shell->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 7);
  std::vector<double> areas;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[i])));
    areas.push_back(mp->GetArea());
  }
  std::sort(areas.begin(), areas.end());
  const double expected[7] = {30 * KROPI, 196 + KROPI, 196 + KROPI, 240, 300, 540, 600};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(areas[static_cast<size_t>(i)], expected[i], kAreaRelative * expected[i]) << i;
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
  EXPECT_NEAR(mp->GetVolume(), 6000 - 30 * (4 - KROPI), kVolumeAbsolute);
}

// Refusals through Run: no initialisation gives no ribbon (28
// "TopOpIntRibbonInitialization", raised as it is); a request without
// radius fails inside its initialisation (0x20002), which the run reports
// as 23 "TopOpIntRibbonInternalError". Either way B keeps its cells and
// its one domain and the factory its objects.
TEST_P(BlendOperator, RefusalsLeaveTheBodyAsItWas) {
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  KRODomain* domain = b.body->GetDomain(1);
  KROListPtrKROCell cellsBefore;
  domain->GetAllCells(cellsBefore, 2);
  const int objects = f->GetNbObjects();
  {
    KROBlendTopOp op(nullptr, b.body);
    EXPECT_EQ(Kind([&] { op.Run(0); }), std::make_pair(std::string("KROTopOpIntError"), 28));
  }
  EXPECT_EQ(f->GetNbObjects(), objects);
  KROBlendParams params;
  KROEdgeFilletRibbon empty(b.body, nullptr, KROBody::KROPropagationTangent, &params);
  const int withRequest = f->GetNbObjects();
  {
    KROFilletEdge init(&empty, b.body, nullptr);
    KROBlendTopOp op(nullptr, b.body);
    op.Append(&init);
    EXPECT_EQ(Kind([&] { op.Run(0); }), std::make_pair(std::string("KROTopOpIntError"), 23));
  }
  EXPECT_EQ(f->GetNbObjects(), withRequest);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  EXPECT_EQ(b.body->GetDomain(1), domain);
  KROListPtrKROCell cellsAfter;
  domain->GetAllCells(cellsAfter, 2);
  ASSERT_EQ(cellsAfter.Size(), cellsBefore.Size());
  for (int32_t i = 1; i <= cellsBefore.Size(); ++i) EXPECT_EQ(cellsAfter[i], cellsBefore[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Placements, BlendOperator, ::testing::Bool());

}  // namespace
