// A step solved into a point track on one of its supports: on B's front
// y = 0 the line z = 15 across the face (widened by 0.2 at both ends), on
// its side x = 0 the point (0, 0, 15) where that line meets the edge
// between the two faces. The step cuts the line by the front and hands the
// one point to every piece.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPoint.h"
#include "KROPointOnSurface.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

constexpr int kFront = 1, kSide = 2;
constexpr double kHeight = 15.0;

// A line track on the first support and a point track on the second; a
// parameter on the line is its own on either.
class LinePointGeoNuplet : public KROTopRibGeoNuplet {
 public:
  LinePointGeoNuplet(KROPCurve* line, KROGeometry* point) : _line(line), _point(point) {
    KROCrvLimits l;
    line->GetLimits(l);
    _ends[0] = l.GetLow();
    _ends[1] = l.GetHigh();
  }
  int32_t GetDimension() override { return 2; }
  KROGeometry* GetTrack(int i) override { return i == 0 ? static_cast<KROGeometry*>(_line) : _point; }
  KROPCurve* GetReference(int i) override { return i == 0 ? _line : nullptr; }
  int16_t GetTrackDimension(int i) override { return i == 0 ? 1 : 0; }
  KROCrvParam* GetEndParam(int i, int side) override { return i == 0 ? &_ends[side == -1 ? 0 : 1] : nullptr; }
  void SetTrack(int i, KROGeometry* track) override {
    if (i == 0)
      _line = static_cast<KROPCurve*>(track);
    else
      _point = track;
  }
  int32_t GetSide(int) override { return -1; }
  void GetPointOnTrack(int, const KROCrvParam& p, int, KROCrvParam& q) override { q = p; }

 private:
  KROPCurve* _line;
  KROGeometry* _point;
  KROCrvParam _ends[2];
};

class LinePointNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  explicit LinePointNuplet(int) : KROTopRibNuplet(2, _nupletSlots) {}
  bool ComputeInitAndExitData(int direction) override { return ribbon_test::RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROGeoFactory* f = GetFactory();
    KROSurface* front = static_cast<KROFace*>(GetSupp(1)->GetSuppCell())->GetSurface();
    KROSurLimits max;
    front->GetMaxLimits(max);
    KROSurParam a, b;
    front->GetParamOfPoint(KROMathPoint(-2, 0, kHeight), a, &max);
    front->GetParamOfPoint(KROMathPoint(12, 0, kHeight), b, &max);
    KROSurface* side = static_cast<KROFace*>(GetSupp(2)->GetSuppCell())->GetSurface();
    KROSurParam corner;
    side->GetParamOfPoint(KROMathPoint(0, 0, kHeight), corner);
    SetGeoNuplet(new LinePointGeoNuplet(f->CreatePLine(a, b, front), f->CreatePointOnSurface(side, corner)));
  }
};

using LinePointMacroTool = ribbon_test::FamilyMacroTool<LinePointNuplet, int, 2>;

using RibbonPointStep = ribbon_test::WithFactory<::testing::Test>;

// Three pieces: the line's pieces of lengths 2, 10, 2 coded outside,
// inside, outside on the front, each nuplet's track on the side the same
// vertex at (0, 0, 15), located on the side's boundary (12), evaluated
// there with the side's normal, and kept until the last nuplet holding
// it goes.
TEST_F(RibbonPointStep, PointTrackGoesWithEveryPieceOfTheLine) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int i = 0; i < 2; ++i) {
    bodies.Append(box.body);
    domains.Append(box.shell);
  }
  std::unique_ptr<LinePointMacroTool> macro(new LinePointMacroTool(f->CreateBody(), bodies, domains, 0));
  KROTopRibSupport front(box.faces[kFront], 1, 1, 1), side(box.faces[kSide], 1, 1, 1);
  KROTopRibSupport* supports[2] = {&front, &side};
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KROTopRibNuplet* solved = ribbon_test::SolveStep(*macro, supports, 2, count, lists);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
  ASSERT_EQ(count, 1);
  KROListPtrKROTopRibNuplet& list = lists[0];
  ASSERT_EQ(list.Size(), 3);
  const double lengths[3] = {2, 10, 2};
  const int codes[3] = {2, 1, 2};
  KROVertex* point = nullptr;
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    KROTopRibNuplet* n = list[k];
    KROCell* line = n->GetTrack(1);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetDimension(), 1);
    EXPECT_NEAR(ribbon_test::EdgeLength(static_cast<KROEdge*>(line)), lengths[k - 1], 1e-9);
    EXPECT_EQ(n->GetSolTypeOnSupport(1), codes[k - 1]);
    EXPECT_TRUE(n->IsVertexTrack(2));
    KROCell* track = n->GetTrack(2);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetDimension(), 0);
    if (!point) point = static_cast<KROVertex*>(track);
    EXPECT_EQ(track, point);
    EXPECT_EQ(n->GetSolTypeOnSupport(2), 12);
    KROMathPoint p;
    KROMathVector normal;
    ASSERT_TRUE(n->EvalOnNuplet(2, KROCrvParam(), &p, &normal));
    EXPECT_NEAR(p.DistanceTo(KROMathPoint(0, 0, kHeight)), 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(normal.GetX()), normal.Norm(), 1e-12);
  }
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(At(point).DistanceTo(KROMathPoint(0, 0, kHeight)), 0.0, 1e-12);
  // Each nuplet holds the point through a holder of its own, and so does
  // the nuplet solved (the macro tool's): the point stays while one of
  // them lives and goes with the last.
  EXPECT_EQ(solved->GetTrack(2), point);
  for (int32_t k = 1; k <= list.Size(); ++k) {
    EXPECT_TRUE(f->IsValidObject(point)) << k;
    delete list[k];
  }
  EXPECT_TRUE(f->IsValidObject(point));
  macro.reset();
  EXPECT_FALSE(f->IsValidObject(point));
}

}  // namespace
