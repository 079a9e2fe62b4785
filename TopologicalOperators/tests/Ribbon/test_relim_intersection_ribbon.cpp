// The intersection ribbon's solution (the edge curve where two surfaces
// meet, the track of both supports) and the record of a vertex where three
// faces meet.
#include <gtest/gtest.h>

#include <memory>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROIntRib.h"
#include "KROLine.h"
#include "KROVertex.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr int kBadSupportNumber = 0x2001a;

class RelimIntersectionRibbon : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// A ribbon of the family, as the relimitation ribbons derive it.
class DerivedRibbon : public KROIntRib {};

TEST_F(RelimIntersectionRibbon, OneEdgeCurveIsTheTrackOfBothSupports) {
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROEdgeCurve* ec = f->CreateEdgeCurve(line, 1);
  KROEdgeCurve* other = f->CreateEdgeCurve(f->CreateLine(KROMathPoint(0, 1, 0), KROMathPoint(10, 1, 0)), 1);
  KROIntRibGeoNuplet g;
  EXPECT_EQ(g.GetDimension(), 2);
  EXPECT_EQ(g.GetTrack(0), nullptr);
  g.SetTrack(1, ec);  // given for support 1, the track of both
  EXPECT_EQ(g.GetTrack(0), ec);
  EXPECT_EQ(g.GetTrack(1), ec);
  EXPECT_EQ(g.GetEdgeCurve(), ec);
  EXPECT_EQ(g.GetTrackDimension(0), 1);
  EXPECT_EQ(g.GetTrackDimension(1), 1);
  // Bad indices and a track that is no edge curve change nothing.
  EXPECT_EQ(Raised([&] { g.GetTrack(2); }), kBadSupportNumber);
  EXPECT_EQ(Raised([&] { g.GetSide(-1); }), kBadSupportNumber);
  EXPECT_EQ(Raised([&] { g.SetTrack(0, line); }), kBadSupportNumber);
  EXPECT_EQ(Raised([&] { g.SetTrack(0, nullptr); }), kBadSupportNumber);
  EXPECT_EQ(g.GetTrack(0), ec);
  g.SetEdgeCurve(other);
  EXPECT_EQ(g.GetTrack(1), other);
  // Matter sides per surface.
  g.SetMatterSideOnLeftSurface(-1);
  g.SetMatterSideOnRightSurface(1);
  EXPECT_EQ(g.GetSide(0), -1);
  EXPECT_EQ(g.GetSide(1), 1);
}

TEST_F(RelimIntersectionRibbon, EndParametersAreOwnedAndCopiedOnDuplication) {
  KROIntRibGeoNuplet* g = new KROIntRibGeoNuplet;
  EXPECT_EQ(g->GetEndParam(0, -1), nullptr);
  EXPECT_EQ(g->GetEndParam(1, 1), nullptr);
  g->SetEndParam(-1, KROCrvParam(2.0));
  g->SetEndParam(1, KROCrvParam(7.0));
  g->SetEndParam(5, KROCrvParam(8.0));  // any side but -1 is the end
  ASSERT_NE(g->GetEndParam(0, -1), nullptr);
  EXPECT_EQ(g->GetEndParam(1, -1)->GetParam(), 2.0);  // the support does not matter
  EXPECT_EQ(g->GetEndParam(0, 1)->GetParam(), 8.0);
  g->SetLeftSurfaceOrientation(-1);
  g->SetRightSurfaceOrientation(1);
  g->SetCommonTrackOrientation(-1);
  g->AddUser();
  KROIntRibGeoNuplet copy(g);
  EXPECT_EQ(copy.GetNbOfUsers(), 0);
  EXPECT_EQ(copy.GetCommonTrackOrientation(), -1);
  EXPECT_EQ(copy.GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(copy.GetRightSurfaceOrientation(), 1);
  ASSERT_NE(copy.GetEndParam(0, -1), g->GetEndParam(0, -1));
  g->RemoveUser();
  delete g;  // the copy's parameters are its own
  EXPECT_EQ(copy.GetEndParam(0, -1)->GetParam(), 2.0);
  EXPECT_EQ(copy.GetEndParam(0, 1)->GetParam(), 8.0);
  // A duplicate of a solution without parameters has none.
  KROIntRibGeoNuplet bare;
  KROIntRibGeoNuplet bareCopy(&bare);
  EXPECT_EQ(bareCopy.GetEndParam(0, 1), nullptr);
}

// Orientation of curves and edges against the solution's edge curve and
// its common track orientation.
TEST_F(RelimIntersectionRibbon, ContainedCurvesAndRelativeOrientationOfEdges) {
  KROLine* reference = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* reversed = f->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(0, 0, 0));
  KROLine* apart = f->CreateLine(KROMathPoint(0, 5, 0), KROMathPoint(10, 5, 0));
  KROEdgeCurve* ec = f->CreateEdgeCurve(reference, 1);
  ASSERT_EQ(ec->AddCurve(reversed, 0.001, -1), 1);
  KROIntRibGeoNuplet g;
  g.SetEdgeCurve(ec);
  int o = 5;
  EXPECT_TRUE(g.IsContaining(ec, &o));
  EXPECT_EQ(o, 1);
  EXPECT_TRUE(g.IsContaining(reference, &o));
  EXPECT_EQ(o, 1);
  EXPECT_TRUE(g.IsContaining(reversed, &o));
  EXPECT_EQ(o, -1);
  EXPECT_FALSE(g.IsContaining(apart, &o));
  EXPECT_EQ(o, 0);
  EXPECT_TRUE(g.IsContaining(reversed));

  KROBody* body = f->CreateBody();
  KROEdge* along = body->CreateEdge();
  along->SetCurve(ec, 1);
  KROEdge* against = body->CreateEdge();
  against->SetCurve(ec, -1);
  KROEdge* elsewhere = body->CreateEdge();
  elsewhere->SetCurve(f->CreateEdgeCurve(apart, 1), 1);
  struct Row {
    int16_t common;
    int along, against;
  };
  for (const Row& r : {Row{1, 1, -1}, Row{-1, -1, 1}, Row{2, 1, 1}}) {
    g.SetCommonTrackOrientation(r.common);
    EXPECT_EQ(g.GetRelativeOrientation(along), r.along) << r.common;
    EXPECT_EQ(g.GetRelativeOrientation(against), r.against) << r.common;
    EXPECT_EQ(g.GetRelativeOrientation(elsewhere), 0) << r.common;
  }
  EXPECT_EQ(g.GetRelativeOrientation(nullptr), 0);
}

TEST_F(RelimIntersectionRibbon, ThreeFacesAroundAVertex) {
  kro_test::Solid b = ribbon_test::BoxB(f, 0);
  KROFace* x = b.faces[0];
  KROFace* y = b.faces[1];
  KROFace* z = b.faces[2];
  KROFace* w = b.faces[3];
  KROIntVertex v;
  EXPECT_EQ(v.GetVertex(), nullptr);
  v.vertex = b.vertices[0];
  v.faces[0] = x;
  v.faces[1] = y;
  v.faces[2] = z;
  v.cells[0] = b.edges[0];  // between x and y
  v.cells[1] = b.edges[1];  // between y and z
  v.cells[2] = b.edges[2];  // between z and x
  EXPECT_EQ(v.GetVertex(), b.vertices[0]);
  int ia = 9, ib = 9, ic = 9;
  EXPECT_TRUE(v.Contains(z, x, nullptr, &ia, &ib, &ic));
  EXPECT_EQ(ia, 2);
  EXPECT_EQ(ib, 0);
  EXPECT_EQ(ic, -1);
  EXPECT_FALSE(v.Contains(x, w, nullptr, &ia, &ib));
  EXPECT_EQ(ib, -1);
  EXPECT_FALSE(v.Contains(w, nullptr, nullptr));
  EXPECT_TRUE(v.Contains(b.edges[1], b.edges[2], nullptr));
  EXPECT_FALSE(v.Contains(b.edges[1], b.edges[3], nullptr));
  // Between two faces, in either order; first and third give the third cell.
  EXPECT_EQ(v.GetCellOnFace(x, y), b.edges[0]);
  EXPECT_EQ(v.GetCellOnFace(y, x), b.edges[0]);
  EXPECT_EQ(v.GetCellOnFace(z, y), b.edges[1]);
  EXPECT_EQ(v.GetCellOnFace(x, z), b.edges[2]);
  EXPECT_EQ(v.GetCellOnFace(z, x), b.edges[2]);
  // One face: the cell after it, else the one before it.
  EXPECT_EQ(v.GetCellOnFace(y), b.edges[1]);
  EXPECT_EQ(v.GetCellOnFace(y, y), b.edges[1]);
  EXPECT_EQ(v.GetCellOnFace(y, w), b.edges[1]);
  v.cells[0] = nullptr;
  EXPECT_EQ(v.GetCellOnFace(x), b.edges[2]);
  v.cells[1] = nullptr;
  EXPECT_EQ(v.GetCellOnFace(y), nullptr);  // cell 0 unset too
  EXPECT_EQ(v.GetCellOnFace(w, x), nullptr);
  // The third face; none when a face repeats.
  EXPECT_EQ(v.GetThirdFace(x, z), y);
  EXPECT_EQ(v.GetThirdFace(nullptr, nullptr), x);
  v.faces[2] = x;
  EXPECT_EQ(v.GetThirdFace(x, y), nullptr);
}

TEST_F(RelimIntersectionRibbon, DerivedRibbonsComeFromThePool) {
  std::unique_ptr<DerivedRibbon> r(new DerivedRibbon);
  EXPECT_EQ(r->GetStartOfRib(), 0);
  EXPECT_EQ(r->GetEndOfRib(), 0);
}

}  // namespace
