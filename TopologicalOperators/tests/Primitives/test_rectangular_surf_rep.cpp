// Four-sided faces from chains of edges: corners connected, the face built
// and reported, and the split in two at the middle of the profile side.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KRORectangularSurfRep.h"
#include "KROSurLimits.h"

using namespace kro_fixtures;

namespace {

// Builds a 4 by 2 rectangle on a plane from edges assigned to four numbered sides, then checks the
// face, its corners and its journal. Edge makes the pieces, either bare or already bounded by
// vertices that At shares between neighbours. The tests follow one order: AddSideData for all
// sides, an optional SplitInTwo, RunForEdges, RunForFace, then GetResult. The fixture is rebuilt
// for each test, so no vertices carry over.
class RectangularSurfRepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    body = f.Get()->CreateBody();
    plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    plane->SetLimits(KROSurLimits(0, 4, 0, 2));
  }
  // A straight edge of the plane from a to b; with `bind` its vertices
  // (shared through `ends`, keyed by position) are made too.
  KROEdge* Edge(double ax, double ay, double bx, double by, bool bind) {
    KROPLine* line = f.Get()->CreatePLine(KROSurParam(ax, ay), KROSurParam(bx, by), plane);
    KROEdgeCurve* ec = f.Get()->CreateEdgeCurve(line, 1);
    KROEdge* e = body->CreateEdge();
    e->SetCurve(ec, 1);
    if (bind) {
      KROPointOnEdgeCurve* p0 = f.Get()->CreatePointOnEdgeCurve(ec, ec->GetStartParam(), ec);
      KROPointOnEdgeCurve* p1 = f.Get()->CreatePointOnEdgeCurve(ec, ec->GetEndParam(), ec);
      // The start vertex bounds the edge with orientation 1 and the end vertex with -1; each comes
      // with a point giving its place on the edge curve.
      e->AddBoundingCell(At(ax, ay), 1, nullptr, p0);
      e->AddBoundingCell(At(bx, by), -1, nullptr, p1);
    }
    return e;
  }
  // Positions are compared exactly, which works because neighbouring edges pass the same literals.
  // A corner computed with rounding would get a second vertex and leave the loop unconnected.
  KROVertex* At(double x, double y) {
    for (auto& v : ends)
      if (v.first.first == x && v.first.second == y) return v.second;
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f.Get()->CreateMacroPoint(f.Get()->CreateCartesianPoint(KROMathPoint(x, y, 0))));
    ends.push_back({{x, y}, v});
    return v;
  }
  static double Area(KROFace* face) { return static_cast<KROLoop*>(face->GetDomain(1))->CalcArea(); }

  FactoryScope f;
  KROBody* body = nullptr;
  KROPlane* plane = nullptr;
  std::vector<std::pair<std::pair<double, double>, KROVertex*>> ends;
};

TEST_F(RectangularSurfRepTest, FourBareEdgesGetTheirCorners) {
  KROPLXJournalList journal;
  KRORectangularSurfRep rep(body, plane, &journal);
  KROListPtrKROGeometry profile, none;
  profile.Append(plane);
  // Side 0 is the bottom, 3 the right, 2 the top and 1 the left, so the counter-clockwise walk is
  // 0, 3, 2, 1. The orientation tells whether an edge runs along that walk.
  rep.AddSideData(0, Edge(0, 0, 4, 0, false), 1, profile, 1);
  rep.AddSideData(3, Edge(4, 0, 4, 2, false), 1, none, 0);
  rep.AddSideData(2, Edge(0, 2, 4, 2, false), -1, none, 0);  // against the loop
  rep.AddSideData(1, Edge(0, 0, 0, 2, false), -1, none, 0);
  CapturedStreams quiet;
  rep.RunForEdges();
  rep.RunForFace();
  KROFace* face = nullptr;
  rep.GetResult(face);
  ASSERT_NE(face, nullptr);
  EXPECT_NEAR(Area(face), 8.0, 1e-12);
  // Four corners, each bounding the two edges meeting there.
  std::vector<KROVertex*> corners;
  for (int d = 1; d <= face->GetNbDomains(); ++d)
    for (int32_t i = 1; i <= face->GetDomain(d)->GetNbCellUses(); ++i) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      static_cast<KROEdge*>(face->GetDomain(d)->GetCell(i))->GetVertices(&v0, &v1);
      ASSERT_NE(v0, nullptr);
      ASSERT_NE(v1, nullptr);
      // Vertices are told apart by pointer, so two coincident vertices at one corner would give
      // more than four.
      for (KROVertex* v : {v0, v1})
        if (std::find(corners.begin(), corners.end(), v) == corners.end()) corners.push_back(v);
    }
  EXPECT_EQ(corners.size(), 4u);
  // The face once, from side 0's objects; then one report per edge.
  ASSERT_EQ(journal.GetNbChildren(), 1);
  EXPECT_EQ(journal.Next()->CastToReportItem()->GetOldObjects()[1], plane);
  rep.FillInJournalForEdges();
  EXPECT_EQ(journal.GetNbChildren(), 5);
  const CaughtError bad = CatchError([&] { rep.AddSideData(4, nullptr, 1, none, 0); });
  EXPECT_EQ(bad.key, "TopOpIntBadTopology");
  EXPECT_EQ(bad.number, 15);
}

TEST_F(RectangularSurfRepTest, SplitInTwoAtTheMiddleOfTheProfile) {
  KRORectangularSurfRep rep(body, plane, nullptr);
  KROListPtrKROGeometry none;
  // Side 0 is built from two edges in walking order, each 2 long, so its middle falls on their
  // shared vertex (2,0).
  rep.AddSideData(0, Edge(0, 0, 2, 0, true), 1, none, 0);
  rep.AddSideData(0, Edge(2, 0, 4, 0, true), 1, none, 0);
  rep.AddSideData(3, Edge(4, 0, 4, 2, true), 1, none, 0);
  rep.AddSideData(2, Edge(0, 2, 4, 2, true), -1, none, 0);  // the image runs as the profile
  rep.AddSideData(1, Edge(0, 2, 0, 0, true), 1, none, 0);
  EXPECT_EQ(rep.CalcSplitLocation(), 1);
  KRORectangularSurfRep* other = nullptr;
  CapturedStreams quiet;
  // The second half comes back through the reference and belongs to the caller, hence the
  // unique_ptr.
  rep.SplitInTwo(other);
  std::unique_ptr<KRORectangularSurfRep> owned(other);
  ASSERT_NE(other, nullptr);
  // Each half is run on its own and must be a 2 by 2 square. The top was given as one edge, so it
  // has to be divided at (2,2) as well.
  for (KRORectangularSurfRep* r : {&rep, other}) {
    r->RunForEdges();
    r->RunForFace();
    KROFace* face = nullptr;
    r->GetResult(face);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(Area(face), 4.0, 1e-9);
  }
}

}  // namespace
