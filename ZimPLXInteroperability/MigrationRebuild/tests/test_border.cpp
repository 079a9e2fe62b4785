// Borders of grid surfaces: walks of the box from a contour's exit to its
// re-entry on a turned plane, the poles of a sphere about an oblique axis,
// two neighbour patches sharing one border v-edge, a surface skip, couples
// found and merged by the v-edges next to them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxBorder.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurfaceSkip.h"
#include "KROM2PyxVEdge.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROEdgeCurve.h"

namespace {

// Checks how a border, a chain of pieces running round a surface's rectangular parameter box, is
// built, queried and edited. Sides are numbered in walking order: 0 is v low with u rising, 1 is u
// high with v rising, 2 is v high with u falling, 3 is u low with v falling. GetCouple and
// GetNearestEdges take positions from 0, while the searches for a next piece or corner answer from
// 1, with 0 for none. The fixture gives every test a new factory and engine, and the tests delete
// the v-edges they make through VEdge before these go.
constexpr double kResolution = 0.001;

// Compares u and v separately, so the two may each be off by almost 1e-9.
bool Same(const KROSurParam& a, double u, double v) {
  return std::fabs(a.GetU() - u) < 1.0e-9 && std::fabs(a.GetV() - v) < 1.0e-9;
}

class M2PyxBorder : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
    plane = Plane(0, 10);
    // The dot product 1*2 + 2*(-1) + 2*0 is 0, so x is square to z and z ^ x completes a
    // right-handed frame.
    const KROMathDirection z(KROMathVector(1, 2, 2)), x(KROMathVector(2, -1, 0));
    sphere = factory->CreateSphere(KROMathAxis(KROMathPoint(1, 1, 1), x, KROMathDirection(z ^ x), z), 3);
  }
  void TearDown() override {
    // The engine was built on the factory, so it goes before the container is closed.
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // A patch [u0, u1] x [0, 4] of one turned plane.
  KROPlane* Plane(double u0, double u1) {
    // These directions are square to each other (-1 + 1 + 0 = 0). Origin and directions are the
    // same in every call, so two patches with different u ranges share one parametrization: (5, 0)
    // is the same point on both.
    const KROMathDirection first(KROMathVector(1, 1, 0)), second(KROMathVector(-1, 1, 1));
    KROPlane* p = factory->CreatePlane(KROMathPoint(3, -2, 7), first, second);
    p->SetLimits(KROSurLimits(u0, u1, 0, 4, p));
    return p;
  }
  // Draws a straight v-edge between two parameter points of the fixture's plane, whatever patch a
  // test uses besides. The caller owns the result and releases it with Delete.
  KROM2PyxVEdge* VEdge(double u0, double v0, double u1, double v1) {
    KROPLine* line = factory->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), plane);
    return new KROM2PyxVEdge(engine.get(), factory->CreateEdgeCurve(line, 1), 1, nullptr);
  }
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  KROPlane* plane = nullptr;
  KROSphere* sphere = nullptr;
};

TEST_F(M2PyxBorder, WalksOfTheBox) {
  struct Piece {
    int side;
    double u0, v0, u1, v1;
  };
  // One walk: the exit (pu, pv), the re-entry (qu, qv) and the pieces expected between them, in
  // order.
  struct Row {
    double pu, pv, qu, qv;
    std::vector<Piece> pieces;
  };
  const Row rows[] = {
      // Out on side 1, back on side 3: the rest of 1, all of 2, the start of 3.
      {10, 1, 0, 2, {{1, 10, 1, 10, 4}, {2, 10, 4, 0, 4}, {3, 0, 4, 0, 2}}},
      // Back further on the same side: one piece.
      {2, 0, 7, 0, {{0, 2, 0, 7, 0}}},
      // Back behind the exit: round the box.
      {7, 0, 2, 0, {{0, 7, 0, 10, 0}, {1, 10, 0, 10, 4}, {2, 10, 4, 0, 4}, {3, 0, 4, 0, 0}, {0, 0, 0, 2, 0}}},
      // A re-entry off the boundary is moved onto it.
      {10, 3, 4, 3.9995, {{1, 10, 3, 10, 4}, {2, 10, 4, 4, 4}}},
  };
  // Their ends match only the first row's exit (10, 1) and re-entry (0, 2). The other rows reuse
  // them, since the pieces start and end at the parameters handed to the border, not at the
  // v-edges' own ends.
  KROM2PyxVEdge* leaving = VEdge(5, 2, 10, 1);
  KROM2PyxVEdge* entering = VEdge(0, 2, 5, 2);
  for (const Row& r : rows) {
    KROM2PyxBorder border(plane, leaving, KROSurParam(r.pu, r.pv), entering, KROSurParam(r.qu, r.qv));
    // Stops here on a wrong count, because the loop below indexes the expected pieces by the
    // border's count.
    ASSERT_EQ(border.GetNbCouples(), static_cast<int>(r.pieces.size())) << r.pu << " " << r.pv;
    for (int i = 0; i < border.GetNbCouples(); ++i) {
      const KROM2PyxCouple* c = border.GetCouple(i);
      const Piece& e = r.pieces[static_cast<size_t>(i)];
      EXPECT_EQ(c->_side, e.side);
      EXPECT_TRUE(Same(c->_start, e.u0, e.v0)) << i;
      EXPECT_NEAR(c->_end.GetU(), e.u1, 1.0e-6);
      EXPECT_NEAR(c->_end.GetV(), e.v1, 1.0e-6);
      // Only the first piece knows the v-edge the walk leaves by and only the last the one it
      // re-enters by; pieces between corners carry null. A walk of one piece carries both.
      EXPECT_EQ(c->_startVEdge, i == 0 ? leaving : nullptr);
      EXPECT_EQ(c->_endVEdge, i + 1 == border.GetNbCouples() ? entering : nullptr);
      EXPECT_FALSE(c->IsDegenerated());
    }
    EXPECT_FALSE(border.ContainsDegenerated());
  }
  leaving->Delete();
  entering->Delete();
}

TEST_F(M2PyxBorder, ParametersOnAPiece) {
  const KROM2PyxCouple c(plane, KROM2PyxSideVMin, nullptr, KROSurParam(2, 0), nullptr, KROSurParam(7, 0));
  EXPECT_TRUE(c.IsParamInCouple(KROSurParam(5, 0)));
  EXPECT_TRUE(c.IsParamInCouple(KROSurParam(7, 0)));
  // Just beyond an end: within 1e-9 squared, accepted; further, not.
  EXPECT_TRUE(c.IsParamInCouple(KROSurParam(2 - 1.0e-5, 0)));
  // The limit applies to the squared distance: 1e-3 gives 1e-6, above 1e-9, while the 1e-5 above
  // gives 1e-10.
  EXPECT_FALSE(c.IsParamInCouple(KROSurParam(2 - 1.0e-3, 0)));
  // Here u lies within the piece but v is 0.5 off its side, so the range along the side is not
  // enough.
  EXPECT_FALSE(c.IsParamInCouple(KROSurParam(5, 0.5)));
  EXPECT_FALSE(c.IsParamInCouple(KROSurParam(8, 0)));
}

// A border built from a surface alone is its whole box, four pieces from side 0 to side 3. On the
// sphere sides 0 and 2 shrink to points, which the searches must step over.
TEST_F(M2PyxBorder, ThePolesOfASphere) {
  KROM2PyxBorder box(sphere);
  ASSERT_EQ(box.GetNbCouples(), 4);
  EXPECT_TRUE(box.ContainsDegenerated());
  // v low and high collapse to the poles.
  EXPECT_TRUE(box.GetCouple(0)->IsDegenerated());
  EXPECT_FALSE(box.GetCouple(1)->IsDegenerated());
  EXPECT_TRUE(box.GetCouple(2)->IsDegenerated());
  EXPECT_TRUE(box.GetCouple(1)->_prevDegenerated && box.GetCouple(1)->_nextDegenerated);
  EXPECT_TRUE(box.IsNextToDegeneratedOn(3));
  KROM2PyxVEdge* out = nullptr;
  // The search starts after the given number, and 0 begins it. Pieces 1 and 3 are the poles, so it
  // finds 2, then 4, then nothing.
  EXPECT_EQ(box.NextBorderEdge(0, out), 2);
  EXPECT_EQ(box.NextBorderEdge(2, out), 4);
  EXPECT_EQ(box.NextBorderEdge(4, out), 0);
  KROM2PyxVEdge* corner[2] = {};
  // Every corner of the sphere's box touches a collapsed side, so none is found.
  EXPECT_EQ(box.GetNextCornerEdges(0, corner), 0);
  // The plane's box: every corner.
  KROM2PyxBorder flat(plane);
  EXPECT_FALSE(flat.ContainsDegenerated());
  EXPECT_EQ(flat.GetNextCornerEdges(0, corner), 1);
  EXPECT_EQ(flat.GetNextCornerEdges(2, corner), 3);
  // The corner of u low and v low is where the fourth piece runs down into the first, so it is
  // numbered 4.
  EXPECT_EQ(flat.GetCornerEdges(KROM2PyxSideUMin, KROM2PyxSideVMin, corner), 4);
  EXPECT_EQ(flat.NextCoupleOn(KROM2PyxSideVMax, 0), 3);
  EXPECT_EQ(flat.NextCoupleOn(KROM2PyxSideVMax, 3), 0);
}

TEST_F(M2PyxBorder, NeighbourPatchesShareOneBorderVEdge) {
  KROPlane* right = Plane(5, 10);
  KROPlane* left = Plane(0, 5);
  // Held by pointers so that the borders can be released one at a time below.
  auto a = std::make_unique<KROM2PyxBorder>(left);
  auto b = std::make_unique<KROM2PyxBorder>(right);
  // Left's u-high side against right's u-low side.
  KROM2PyxVEdge* v = a->MakeVEdge(engine.get(), 1, *b, 3, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetReferences(), 2);
  // Asked from the other side, with borders and positions swapped, the call finds the v-edge
  // already made instead of making a second one.
  EXPECT_EQ(b->MakeVEdge(engine.get(), 3, *a, 1, nullptr), v);
  EXPECT_EQ(a->GetSide(v), KROM2PyxSideUMax);
  EXPECT_EQ(b->GetSide(v), KROM2PyxSideUMin);
  EXPECT_EQ(v->IsOnSurface(left), 1);
  EXPECT_EQ(v->IsOnSurface(right), 1);
  EXPECT_NEAR(v->GetLength(), 4.0, kResolution);
  // Running up the left patch's side, down the right one's.
  KROPCurve* onLeft = nullptr;
  KROCrvParam w0, w1;
  KROSurParam s0, s1;
  v->GetParamsOn(left, onLeft, w0, w1, s0, s1);
  EXPECT_TRUE(Same(s0, 5, 0));
  EXPECT_TRUE(Same(s1, 5, 4));
  KROPCurve* onRight = nullptr;
  // The v-edge keeps one direction on both patches, (5, 0) to (5, 4), although the right border
  // walks its side 3 from v 4 down to 0.
  v->GetParamsOn(right, onRight, w0, w1, s0, s1);
  EXPECT_TRUE(Same(s0, 5, 0));
  EXPECT_TRUE(Same(s1, 5, 4));
  // Each border releases its hold.
  a.reset();
  // Reading v is still valid because b holds it; after b goes it is not used again.
  EXPECT_EQ(v->GetReferences(), 1);
  b.reset();
}

TEST_F(M2PyxBorder, ASurfaceSkipAndAnInclusion) {
  KROM2PyxBorder box(plane);
  KROM2PyxSurfaceSkip skip(KROSurParam(3, 0), KROM2PyxSideVMin, KROSurParam(6, 4), KROM2PyxSideVMax);
  KROListPtr<KROM2PyxSurfaceSkip> skips;
  skips.Append(&skip);
  // The skip cuts off the box beyond it: side 0 now ends at u 3, the jump to (6, 4) takes the
  // place of side 1, and side 2 starts at u 6. The count therefore stays four.
  box.Relimit(&skips);
  ASSERT_EQ(box.GetNbCouples(), 4);
  EXPECT_TRUE(Same(box.GetCouple(0)->_end, 3, 0));
  const KROM2PyxCouple* jump = box.GetCouple(1);
  EXPECT_EQ(jump->_side, KROM2PyxSideNone);
  EXPECT_TRUE(jump->IsDegenerated());
  EXPECT_TRUE(Same(jump->_start, 3, 0) && Same(jump->_end, 6, 4));
  EXPECT_TRUE(Same(box.GetCouple(2)->_start, 6, 4));
  EXPECT_TRUE(box.GetCouple(0)->_nextDegenerated && box.GetCouple(2)->_prevDegenerated);

  // Another contour met on side 2 of a border: the piece is split round it.
  KROM2PyxVEdge* leaving = VEdge(5, 2, 10, 1);
  KROM2PyxVEdge* entering = VEdge(0, 2, 5, 2);
  KROM2PyxVEdge* in = VEdge(6, 4, 5, 3);
  KROM2PyxVEdge* out = VEdge(4, 3, 3, 4);
  KROM2PyxBorder border(plane, leaving, KROSurParam(10, 1), entering, KROSurParam(0, 2));
  // Both points lie on side 2, which this walk covers from u 10 to 0. In the next check (5, 0)
  // lies on side 0, which the walk from (10, 1) to (0, 2) never touches.
  EXPECT_TRUE(border.IsIncluding(KROSurParam(6, 4), KROSurParam(3, 4)));
  EXPECT_FALSE(border.IsIncluding(KROSurParam(5, 0), KROSurParam(3, 4)));
  // Side 2 becomes two pieces, u 10 to 6 ending at the v-edge in, and u 3 to 0 starting at out.
  // The stretch from 6 to 3 drops out, and three pieces become four.
  border.Include(in, KROSurParam(6, 4), out, KROSurParam(3, 4));
  ASSERT_EQ(border.GetNbCouples(), 4);
  EXPECT_TRUE(Same(border.GetCouple(1)->_end, 6, 4));
  EXPECT_EQ(border.GetCouple(1)->_endVEdge, in);
  EXPECT_TRUE(Same(border.GetCouple(2)->_start, 3, 4) && Same(border.GetCouple(2)->_end, 0, 4));
  EXPECT_EQ(border.GetCouple(2)->_startVEdge, out);
  EXPECT_EQ(border.GetCouple(2)->_side, KROM2PyxSideVMax);
  KROM2PyxVEdge *before = nullptr, *after = nullptr;
  // The search passes over piece ends without a v-edge: from piece 0 it goes forward to in, at the
  // end of piece 1. From piece 3 it goes back to out, at the start of piece 2.
  border.GetNearestEdges(0, before, after);
  EXPECT_EQ(before, leaving);
  EXPECT_EQ(after, in);
  border.GetNearestEdges(3, before, after);
  EXPECT_EQ(before, out);
  EXPECT_EQ(after, entering);
  for (KROM2PyxVEdge* v : {leaving, entering, in, out}) v->Delete();
}

TEST_F(M2PyxBorder, CouplesFoundByTheirNeighboursAndMerged) {
  KROM2PyxFace face(engine.get(), nullptr, 0);
  KROM2PyxVEdge* leaving = VEdge(5, 2, 2, 0);
  KROM2PyxVEdge* entering = VEdge(7, 0, 5, 2);
  KROM2PyxVEdge* a = VEdge(2, 0, 1, -1);
  KROM2PyxVEdge* b = VEdge(8, -1, 7, 0);
  KROM2PyxVEdge* stranger = VEdge(1, 1, 2, 2);
  // At (2, 0) a follows leaving, and at (7, 0) b precedes entering. GetCoupleNextTo is given these
  // neighbours, not the v-edges the piece itself holds.
  leaving->SetNext(a, &face);
  entering->SetPrev(b, &face);
  KROM2PyxBorder border(plane, leaving, KROSurParam(2, 0), entering, KROSurParam(7, 0));
  ASSERT_EQ(border.GetNbCouples(), 1);
  KROM2PyxCouple* only = border.GetCouple(0);
  int partial = -1;
  EXPECT_EQ(border.GetCoupleNextTo(a, b, KROM2PyxSideVMin, partial, false), only);
  EXPECT_EQ(partial, 0);
  // With one neighbour null the piece is still found, but partial becomes 1 to tell it from a
  // match on both.
  EXPECT_EQ(border.GetCoupleNextTo(a, nullptr, KROM2PyxSideVMin, partial, false), only);
  EXPECT_EQ(partial, 1);
  EXPECT_EQ(border.GetCoupleNextTo(stranger, b, KROM2PyxSideVMin, partial, false), nullptr);
  // The last argument lets one matching neighbour suffice, so b alone finds the piece despite the
  // stranger.
  EXPECT_EQ(border.GetCoupleNextTo(stranger, b, KROM2PyxSideVMin, partial, true), only);
  EXPECT_EQ(border.GetCoupleNextTo(a, b, KROM2PyxSideVMax, partial, false), nullptr);
  // The piece holds leaving at its start and entering at its end; the two are accepted in swapped
  // order.
  EXPECT_EQ(border.GetCoupleOwning(entering, leaving, KROM2PyxSideVMin, false), only);
  EXPECT_EQ(border.GetCoupleOwning(leaving, stranger, KROM2PyxSideVMin, false), nullptr);
  EXPECT_EQ(border.GetCoupleOwning(leaving, stranger, KROM2PyxSideVMin, true), only);

  // A border of three pieces: the piece holding only the leaving v-edge is
  // merged into the next; one holding both or none cannot go.
  KROM2PyxBorder three(plane, leaving, KROSurParam(10, 1), entering, KROSurParam(0, 2));
  EXPECT_EQ(three.TryToRemove(0, 2), 3);
  EXPECT_EQ(three.TryToRemove(2, 0), 3);
  // The piece on side 1 goes and hands leaving to the piece on side 2, so the border still begins
  // at the v-edge it left by.
  three.SuppressEdgesOn(KROM2PyxSideUMax);
  ASSERT_EQ(three.GetNbCouples(), 2);
  EXPECT_EQ(three.GetCouple(0)->_side, KROM2PyxSideVMax);
  EXPECT_EQ(three.GetCouple(0)->_startVEdge, leaving);
  EXPECT_EQ(three.GetCouple(1)->_endVEdge, entering);
  for (KROM2PyxVEdge* v : {leaving, entering, a, b, stranger}) v->Delete();
}

TEST_F(M2PyxBorder, AWalkThatNeverEndsIsRefused) {
  // The re-entry lies on no side reached by the walk's pieces: refused
  // once ten pieces are made.
  KROM2PyxVEdge* leaving = VEdge(5, 2, 10, 1);
  // Starts at 0 so that a walk ending without an error fails the comparison below.
  unsigned raised = 0;
  KRO_TRY {
    KROM2PyxBorder border(plane, leaving, KROSurParam(10, 1), nullptr, KROSurParam(20, 9));
  }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
  // The constructor threw, so no border exists, and leaving is still the test's to delete.
  leaving->Delete();
}

}  // namespace
