// Faces bounded by polygons and triangles, and a face moved onto a new
// surface.
#include <gtest/gtest.h>

#include "KROLoop.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROPrimitiveFixtures.h"

using namespace kro_fixtures;

namespace {

// Builds four-sided and triangular faces on one plane and checks that the outer loop comes out
// counter-clockwise whatever the order of the points or the senses given. OuterArea returns the
// signed area of domain 1, so a loop left turning the wrong way fails on its sign even when its
// size is right. The last step moves a finished triangle face onto a second plane and measures it
// the same way.
double OuterArea(KROFace* face) { return static_cast<KROLoop*>(face->GetDomain(1))->CalcArea(); }

TEST(Polygon, LoopTurnsCounterClockwiseAboutTheNormal) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam ccw[4] = {KROSurParam(0, 0), KROSurParam(2, 0), KROSurParam(2, 1), KROSurParam(0, 1)};
  const KROSurParam cw[4] = {KROSurParam(0, 0), KROSurParam(0, 1), KROSurParam(2, 1), KROSurParam(2, 0)};
  const int senses[4] = {1, -1, 1, -1};
  struct Case {
    const KROSurParam* params;
    const int* senses;
  } cases[] = {{ccw, nullptr}, {cw, nullptr}, {ccw, senses}, {cw, senses}};
  for (const Case& k : cases) {
    KROPLXJournalList journal;
    KROPolygon polygon(f, plane, k.params, 4, k.senses, &journal);
    KROBody* body = polygon;
    ExpectValid(body);
    EXPECT_NEAR(OuterArea(polygon.GetFace()), 2.0, 1e-12);
    EXPECT_EQ(CountCells(body, 1), 4);
    EXPECT_EQ(CountCells(body, 0), 4);
    // One creation per side, numbered 1 to 4; none for the face.
    ASSERT_EQ(journal.GetNbChildren(), 4);
    int number = 1;
    // Next() without an argument gives the first child and Next(j) the one after j, so creation
    // order is checked along with the numbers.
    for (KROPLXJournal* j = journal.Next(); j; j = journal.Next(j), ++number) {
      const KROPLXJournalItem* item = j->CastToReportItem();
      EXPECT_EQ(item->GetType(), 21);
      EXPECT_EQ(item->GetInfo()->GetNumber(), number);
    }
  }
  // Without a surface the face stays empty.
  KROPolygon empty(f, nullptr);
  empty.SetVertices(ccw, 4);
  EXPECT_EQ(empty.GetFace()->GetNbDomains(), 0);
  // A sense other than 1 or -1.
  const int bad[4] = {1, 2, 1, 1};
  CapturedStreams quiet;
  // One bad entry among four valid senses is enough to raise.
  const CaughtError e = CatchError([&] { KROPolygon p(f, plane, ccw, 4, bad, nullptr); });
  EXPECT_EQ(e.number, 475);
}

TEST(Polygon, TrianglesAndASurfaceSwap) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  // The points (0,0), (0,3), (4,0) have signed area (0*0 - 3*4)/2 = -6, so only an inverted loop
  // measures +6.
  KROTriangle t1(f, plane, 0, 0, 0, 3, 4, 0);  // clockwise: inverted
  KROTriangle t2(f, plane, KROSurParam(0, 0), KROSurParam(4, 0), KROSurParam(0, 3));
  EXPECT_NEAR(OuterArea(t1.GetFace()), 6.0, 1e-12);
  EXPECT_NEAR(OuterArea(t2.GetFace()), 6.0, 1e-12);
  EXPECT_EQ(t1.GetReport(), nullptr);

  // The triangle's face onto a plane lying on the first one.
  KROPlane* other = f.Get()->CreatePlane(KROMathPoint(1, 1, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROBody* target = f.Get()->CreateBody();
  CapturedStreams quiet;
  // The second plane's origin is at (1,1,0), so the corner at (0,0) has parameters (-1,-1) there;
  // the area must survive that shift.
  KROFace* moved = SwappSurface(t2, t2.GetFace(), target, other, nullptr, 0);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetSurface(), other);
  EXPECT_NEAR(OuterArea(moved), 6.0, 1e-6);
  EXPECT_EQ(target->IsCompleted(), 0);
}

}  // namespace
