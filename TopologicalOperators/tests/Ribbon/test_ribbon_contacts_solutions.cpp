// Support contacts and geometric solutions of nuplets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROError.h"
#include "KROHybridFixtures.h"
#include "KROLine.h"
#include "KROPLXOutput.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopTools.h"

namespace {

using ribbon_test::Raised;

// Each test gets its own factory and a box built in it. The order in SetUp matters because the box
// builder needs an open factory, and TearDown closes that factory after the test body has finished
// with the box.
class RibbonContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = ribbon_test::BoxB(f, 0);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
};

// A solution of straight tracks (or points) given by the test.
class LineSolution : public KROTopRibGeoNuplet {
 public:
  LineSolution() = default;
  // Only the base class state is taken from the other solution. Tracks, dims, sides and end
  // parameters start empty and orientation restarts at 1, so a copy has dimension 0 until a test
  // fills it.
  explicit LineSolution(const LineSolution* other) : KROTopRibGeoNuplet(other) {}
  std::vector<KROGeometry*> tracks;
  std::vector<int16_t> dims;
  // Runs parallel to tracks and dims. The getters index without a bounds check, so a test must
  // give the three vectors the same length.
  std::vector<int32_t> sides;
  std::vector<KROCrvParam*> starts, ends;
  int16_t orientation = 1;
  int32_t GetDimension() override { return static_cast<int32_t>(tracks.size()); }
  KROGeometry* GetTrack(int i) override { return tracks[i]; }
  int16_t GetTrackDimension(int i) override { return dims[i]; }
  void SetTrack(int i, KROGeometry* g) override { tracks[i] = g; }
  int32_t GetSide(int i) override { return sides[i]; }
  int16_t GetTrackOrientation(int) override { return orientation; }
  // An empty starts vector means the tracks carry no end parameters, and null is returned.
  // Otherwise side -1 picks the start and any other value the end, so both vectors then need one
  // entry per track.
  KROCrvParam* GetEndParam(int i, int side) override {
    if (starts.empty()) return nullptr;
    return side == -1 ? starts[i] : ends[i];
  }
};

}  // namespace

TEST_F(RibbonContacts, DefaultsParametersAndSides) {
  KROSupContact none;
  EXPECT_EQ(none.GetContactType(), 128);
  EXPECT_EQ(none.GetEndVertex(), nullptr);
  EXPECT_EQ(none.GetLinkCell(), nullptr);
  EXPECT_EQ(none.GetBaseCell(), nullptr);
  EXPECT_EQ(none.GetTrackCell(), nullptr);
  // 2 stands for no side at all, and comes back below whenever the link and base are not an edge
  // and a face.
  EXPECT_EQ(none.GetLinkCellSideVsBaseCell(), 2);
  std::unique_ptr<KROSupContact[]> array(new KROSupContact[3]);
  EXPECT_EQ(array[2].GetContactType(), 128);

  KROFace* bottom = b.faces[0];
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(bottom, edges);
  // KRO lists count from 1, so this is the first edge of the bottom face.
  KROEdge* e = static_cast<KROEdge*>(edges[1]);
  KROVertex *v = nullptr, *w = nullptr;
  e->GetVertices(&v, &w);
  // A link edge: the end vertex's parameter on the given edge.
  KROSupContact onEdge(w, e, nullptr, bottom, 16);
  KROCrvParam p, expected;
  ASSERT_TRUE(onEdge.GetCrvParam(e, p));
  ASSERT_TRUE(w->GetParamOnEdgeCurve(e, expected));
  // Compared without a tolerance: the contact has to hand back the very value the vertex itself
  // gives on that edge.
  EXPECT_EQ(p.GetParam(), expected.GetParam());
  EXPECT_EQ(onEdge.GetLinkCellSideVsBaseCell(), e->GetSideOnFace(bottom));
  KROSurParam uv;
  ASSERT_TRUE(onEdge.GetSurParam(bottom, uv));
  EXPECT_LT(bottom->GetSurface()->EvalPoint(uv).DistanceTo(hyb_test::PointOf(w)), 1e-9);
  // A link vertex: its own parameter; sides only between an edge and a face.
  KROSupContact onVertex(w, v, nullptr, bottom, 16);
  ASSERT_TRUE(onVertex.GetCrvParam(e, p));
  // The expected value comes from v, the link, although the end vertex of this contact is w.
  ASSERT_TRUE(v->GetParamOnEdgeCurve(e, expected));
  EXPECT_EQ(p.GetParam(), expected.GetParam());
  EXPECT_EQ(onVertex.GetLinkCellSideVsBaseCell(), 2);
  KROSupContact edgeBase(w, e, nullptr, e, 8);
  EXPECT_EQ(edgeBase.GetLinkCellSideVsBaseCell(), 2);
}

TEST_F(RibbonContacts, HoldingTheEndVertex) {
  KROBody* scratch = f->CreateBody();
  KROVertex* v = scratch->CreateVertex();
  v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(1, 2, 3))));
  KROEdge* held = nullptr;
  {
    // The contact lives in its own scope so that its destructor runs before the held edge is
    // checked again at the end.
    KROSupContact c(v);
    c.AddRefOnEndVertex(scratch);
    held = c.GetHoldingEdge();
    ASSERT_NE(held, nullptr);
    c.AddRefOnEndVertex(scratch);
    EXPECT_EQ(c.GetHoldingEdge(), held);  // only one
    EXPECT_TRUE(v->IsValid());
    {
      KROSupContact copy(c);
      EXPECT_EQ(copy.GetHoldingEdge(), nullptr);
      EXPECT_EQ(copy.GetEndVertex(), v);
      KROSupContact assigned;
      assigned = c;
      EXPECT_EQ(assigned.GetHoldingEdge(), nullptr);
    }
    EXPECT_TRUE(held->IsValid());  // the copies leave it to the source
    EXPECT_TRUE(v->IsValid());
  }
  EXPECT_FALSE(held->IsValid());  // given back with the source
  KROSupContact nothing;
  // Without an end vertex there is nothing to hold, so the call makes no edge.
  nothing.AddRefOnEndVertex(scratch);
  EXPECT_EQ(nothing.GetHoldingEdge(), nullptr);
}

TEST_F(RibbonContacts, SolutionsCountUsersAndCompareTracks) {
  LineSolution s;
  EXPECT_EQ(s.GetCommonTrackOrientation(), 2);
  EXPECT_FALSE(s.IsClosed());
  EXPECT_EQ(s.GetIndexOfUsedInit(), -1);
  EXPECT_EQ(s.GetIndexOfUsedExit(), -1);
  // These values all differ from the defaults checked just above, so the copy below cannot pass by
  // merely being default constructed. The user count is the exception: three users here, none in
  // the copy.
  s.SetCommonTrackOrientation(-1);
  s.SetClosed();
  s.SetIndexOfUsedInit(2);
  s.SetIndexOfUsedExit(3);
  for (int i = 0; i < 3; ++i) s.AddUser();
  LineSolution fresh(&s);
  EXPECT_EQ(fresh.GetNbOfUsers(), 0);
  EXPECT_EQ(fresh.GetCommonTrackOrientation(), -1);
  EXPECT_TRUE(fresh.IsClosed());
  EXPECT_EQ(fresh.GetIndexOfUsedInit(), 2);
  EXPECT_EQ(fresh.GetIndexOfUsedExit(), 3);
  // Deleting a solution in use is reported, never raised (debug builds
  // stop on the report).
  for (int i = 0; i < 3; ++i) s.RemoveUser();
  // In debug builds the block runs in a child process that must die with this message. With NDEBUG
  // it runs in this process and has to return normally.
  EXPECT_DEBUG_DEATH(
      {
        LineSolution* used = new LineSolution;
        used->AddUser();
        delete used;
      },
      "platform misuse");

  // Two tracks along x (one reversed) and a point track.
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  // A second line object with the same geometry as the first, so that equality across tracks 0 and
  // 1 must come from comparing points and not track pointers.
  KROLine* c = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  s.tracks = {a, c, f->CreateCartesianPoint(KROMathPoint(0, 0, 0))};
  s.dims = {1, 1, 0};
  s.sides = {1, -1, 1};
  // Track 2 has dimension 0, so it is degenerate even though the parameters 0 and 5 differ.
  EXPECT_TRUE(s.IsDegenerate(2, KROCrvParam(0.0), KROCrvParam(5.0)));
  KROCrvLimits la;
  a->GetLimits(la);
  const KROCrvParam a0 = la.GetLow(), a1 = la.GetHigh();
  EXPECT_FALSE(s.IsDegenerate(0, a0, a1));
  EXPECT_TRUE(s.IsDegenerate(0, a0, KROCrvParam(a0, a1, 1e-6)));  // within the resolution
  EXPECT_TRUE(s.IsEqual(KROCrvParam(a0, a1, 0.5), 0, KROCrvParam(a0, a1, 0.5), 1));
  // Halfway is x = 5 and 0.6 is x = 6, so the points lie one unit apart.
  EXPECT_FALSE(s.IsEqual(KROCrvParam(a0, a1, 0.5), 0, KROCrvParam(a0, a1, 0.6), 1));
  // Inclusion limits of a track without end parameters, reversed.
  s.orientation = -1;
  KROCrvParam from, to;
  // With no end parameters the limits come from the line itself, and orientation -1 swaps them:
  // from is the high end, to the low one.
  s.GetParamsForInclusionTest(0, from, to);
  EXPECT_EQ(from.GetParam(), a1.GetParam());
  EXPECT_EQ(to.GetParam(), a0.GetParam());

  // Runs: points on the same track never merge; the second and third of
  // four points (on two tracks) do.
  const KROCrvParam params[4] = {KROCrvParam(a0, a1, 0.1), KROCrvParam(a0, a1, 0.4), KROCrvParam(a0, a1, 0.4),
                                 KROCrvParam(a0, a1, 0.9)};
  // No vertices are given, so merging depends on the parameters and tracks alone.
  KROVertex* none[4] = {nullptr, nullptr, nullptr, nullptr};
  const int sameTrack[4] = {0, 0, 0, -1};
  int runs = -1;
  int* positions = nullptr;
  KROCrvParam* merged = nullptr;
  s.AnalyzeParams(b.body, 4, params, none, sameTrack, runs, positions, merged);
  // Points 1 and 2 share the parameter at 0.4 but also track 0, so no run forms and no array is
  // handed out to free.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(positions, nullptr);
  const int alternate[4] = {0, 1, 0, 1};
  s.AnalyzeParams(b.body, 4, params, none, alternate, runs, positions, merged);
  ASSERT_EQ(runs, 1);
  // Positions count from 0 and give the first and last point of the run. Here point 1 on track 1
  // and point 2 on track 0 both sit at x = 4.
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[1], 2);
  EXPECT_NEAR(merged[0].GetParam(), params[1].GetParam(), 1e-12);
  // The caller owns both arrays and must free them with delete[].
  delete[] positions;
  delete[] merged;
  // The same vertex is one point whatever the parameters.
  EXPECT_TRUE(s.IsEqual(b.body, b.vertices[0], b.vertices[0]));
  EXPECT_FALSE(s.IsEqual(b.body, b.vertices[0], b.vertices[1]));

  // LineSolution does not override Deform, so this exercises the inherited one.
  EXPECT_EQ(Raised([&] { s.Deform(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }),
            0x20003);
  KROPLXOutput::_std_out.BeginCapture();
  s.Dump(KROPLXOutput::_std_out);
  const std::string dump = KROPLXOutput::_std_out.EndCapture();
  // rfind from position 0 tests that the dump begins with this text. The values trace back to the
  // steps above: three tracks, orientation -1, three users added and removed, and exit index 3.
  EXPECT_EQ(dump.rfind(" Dimension=3 Type=1 CommonTrackOrientation=-1 NbOfUsers=0 IndexOfUsedExit=3\n", 0), 0u)
      << dump;
  EXPECT_NE(dump.find(" from undefined to undefined"), std::string::npos);
  s.Check();  // nothing to report
}
