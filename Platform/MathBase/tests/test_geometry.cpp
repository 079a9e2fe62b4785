/*
 * Checks lines, planes, boxes, axis systems and circles on small figures whose answers can be
 * worked out by hand. Parameters on a line are lengths along its unit direction, and those in a
 * plane are coordinates along its two directions from its origin. Many tests run a table of cases
 * with the expected answer beside the input. Empty boxes and degenerate input are covered too: an
 * empty box meets nothing, and a line or plane that cannot be defined raises an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathCircle.h"
#include "KROMathErrors.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "MathTestUtil.h"

namespace {
// Compares the distance between the points rather than each coordinate, and prints both points
// when the check fails.
void ExpectNear(const KROMathPoint& a, const KROMathPoint& b, double tol = 1e-12) {
  EXPECT_NEAR(a.DistanceTo(b), 0.0, tol) << "(" << a.GetX() << "," << a.GetY() << "," << a.GetZ() << ") vs ("
                                         << b.GetX() << "," << b.GetY() << "," << b.GetZ() << ")";
}
}  // namespace

TEST(MathLine, ThroughTwoPointsProjectionAndDistance) {
  KROMathLine l(KROMathPoint(1, 1, 0), KROMathPoint(4, 5, 0));
  // The points differ by (3, 4, 0), which has length 5, so the direction is (0.6, 0.8, 0) and the
  // second point lies at parameter 5.
  EXPECT_NEAR(l.GetDirection().GetX(), 0.6, 1e-15);
  ExpectNear(l.EvalPoint(5.0), KROMathPoint(4, 5, 0));
  // The point is straight above the one at parameter 5, so the projection ignores the height and
  // the distance is exactly that height.
  EXPECT_NEAR(l.Projection(KROMathPoint(4, 5, 7)), 5.0, 1e-12);
  EXPECT_NEAR(l.DistanceTo(KROMathPoint(4, 5, 7)), 7.0, 1e-12);
  EXPECT_STREQ(l.IsA(), "KROMathLine");
  // The caller owns the clone and deletes it through the base class.
  KROMathGeometry* copy = l.Clone();
  EXPECT_TRUE(copy->IsAKindOf("KROMathLine"));
  EXPECT_TRUE(copy->IsAKindOf("KROMathGeometry"));
  EXPECT_FALSE(copy->IsAKindOf("KROMathCircle"));
  delete copy;
  // Two equal points give a null direction, reported as the null vector error.
  EXPECT_EQ(RaisedError([] { KROMathLine bad(KROMathPoint(1, 2, 3), KROMathPoint(1, 2, 3)); }),
            "KROMathInError:MathInNullVector");
}

TEST(MathLine, DistanceBetweenLines) {
  // Skew lines: the x axis and the line through (0, 0, 2) along y.
  KROMathLine a(KROMathPoint(-3, 0, 0), KROMathDirection(1, 0, 0));
  KROMathLine b(KROMathPoint(0, 5, 2), KROMathDirection(0, 1, 0));
  double d, ta, tb;
  KROMathPoint pa, pb;
  // The answer 1 means that the closest pair is unique. The parameters count from each line's own
  // origin: a starts at x = -3 and reaches 0 at 3, b starts at y = 5 and reaches 0 at -5.
  EXPECT_EQ(a.Distance(b, d, pa, pb, &ta, &tb), 1);
  EXPECT_NEAR(d, 2.0, 1e-12);
  ExpectNear(pa, KROMathPoint(0, 0, 0));
  ExpectNear(pb, KROMathPoint(0, 0, 2));
  EXPECT_NEAR(ta, 3.0, 1e-12);
  EXPECT_NEAR(tb, -5.0, 1e-12);
  // Oblique pair: check the segment is normal to both lines.
  KROMathLine c(KROMathPoint(1, 2, 3), KROMathDirection(1, 1, 0));
  KROMathLine e(KROMathPoint(-2, 0, 1), KROMathDirection(0, 1, 1));
  // The two parameter outputs may be left out.
  EXPECT_EQ(c.Distance(e, d, pa, pb), 1);
  EXPECT_NEAR((pb - pa) * c.GetDirection(), 0.0, 1e-12);
  EXPECT_NEAR((pb - pa) * e.GetDirection(), 0.0, 1e-12);
  // Parallel lines: not unique, distance still right.
  KROMathLine f(KROMathPoint(0, 3, 4), KROMathDirection(-1, 0, 0));
  // The answer 0 marks parallel lines, where any shift along them gives another closest pair, so
  // the points are not checked. The distance is the length of (3, 4).
  EXPECT_EQ(a.Distance(f, d, pa, pb), 0);
  EXPECT_NEAR(d, 5.0, 1e-12);
}

TEST(MathLine, CrossingBoxes) {
  KROMathBox box(KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  struct Case {
    KROMathPoint origin;
    KROMathVector dir;
    double margin;
    bool crosses;
  } cases[] = {
      {KROMathPoint(-5, 0.5, 0.5), KROMathVector(1, 0, 0), 0.0, true},
      {KROMathPoint(-5, 1.5, 0.5), KROMathVector(1, 0, 0), 0.0, false},
      {KROMathPoint(-5, 1.5, 0.5), KROMathVector(1, 0, 0), 0.6, true},
      {KROMathPoint(2, 2, 2), KROMathVector(1, 1, 1), 0.0, true},     // the diagonal
      {KROMathPoint(0, 0, 3), KROMathVector(1, -1, 0), 0.0, false},   // above the box
      {KROMathPoint(1, 1, 3), KROMathVector(0, 0, 1), 0.0, true},     // along an edge
  };
  // The margin widens the box on each side: the line at y = 1.5 misses the box ending at 1, but
  // meets it once 0.6 moves that face to 1.6. Touching an edge counts as crossing.
  for (const Case& c : cases) {
    KROMathLine l(c.origin, c.dir);
    EXPECT_EQ(l.Cross(box, c.margin), c.crosses);
    // The box offers the same test from its side and must agree with the line.
    EXPECT_EQ(box.IsIntersecting(l, c.margin), c.crosses);
  }
  double t0, t1;
  // From x = -5 the line enters the box at x = 0 and leaves at x = 1, which gives parameters 5 and
  // 6.
  ASSERT_TRUE(KROMathLine(KROMathPoint(-5, 0.5, 0.5), KROMathDirection(1, 0, 0)).GetRangeInBox(box, 0, t0, t1));
  EXPECT_NEAR(t0, 5.0, 1e-12);
  EXPECT_NEAR(t1, 6.0, 1e-12);
  EXPECT_FALSE(KROMathLine().Cross(KROMathBox()));
}

TEST(MathPlane, ConstructionsAreOrthonormalAndRightHanded) {
  // The second vector need not be orthogonal to the first: its part along x is removed, so (1, 1,
  // 0) yields (0, 1, 0), and the normal is x ^ y.
  KROMathPlane byDirs(KROMathPoint(1, 2, 3), KROMathVector(2, 0, 0), KROMathVector(1, 1, 0));
  EXPECT_EQ(byDirs.GetSecondDirection(), KROMathVector(0, 1, 0));
  EXPECT_EQ(byDirs.GetNormal(), KROMathVector(0, 0, 1));
  // The origin plus 2 along the first direction and -1 along the second: (1 + 2, 2 - 1, 3).
  ExpectNear(byDirs.EvalPoint(2, -1), KROMathPoint(3, 1, 3));

  // Normals along an axis, reversed, oblique and not unit; from each one the plane has to find two
  // directions of its own.
  const KROMathVector normals[] = {KROMathVector(0, 0, 1), KROMathVector(0, 0, -3), KROMathVector(1, 2, 3),
                                   KROMathVector(-1, 0, 0), KROMathVector(0.2, -5, 0.1)};
  for (const KROMathVector& n : normals) {
    KROMathPlane p(KROMathPoint(0, 1, 0), n);
    const KROMathDirection& f = p.GetFirstDirection();
    const KROMathDirection& s = p.GetSecondDirection();
    EXPECT_NEAR(f * s, 0.0, 1e-15);
    // n is not normalised here, so rounding grows with its length, up to about 5, hence the wider
    // tolerance.
    EXPECT_NEAR(f * n, 0.0, 1e-14);
    // First ^ second must give the normal itself and not its opposite, which is what makes the
    // frame right-handed.
    EXPECT_NEAR(((f ^ s) - n.Normalized()).Norm(), 0.0, 1e-14);
  }
  // The canonical case keeps the world axes.
  KROMathPlane xy(KROMathPoint(), KROMathVector(0, 0, 1));
  EXPECT_EQ(xy.GetFirstDirection(), KROMathVector(1, 0, 0));
  EXPECT_EQ(xy.GetSecondDirection(), KROMathVector(0, 1, 0));

  // The first point becomes the origin, the second fixes the first direction, and the third shows
  // the side of the second direction: (4, 0, 7) less its x part leaves z.
  KROMathPlane three(KROMathPoint(1, 0, 0), KROMathPoint(3, 0, 0), KROMathPoint(5, 0, 7));
  ExpectNear(three.GetOrigin(), KROMathPoint(1, 0, 0));
  EXPECT_EQ(three.GetFirstDirection(), KROMathVector(1, 0, 0));
  EXPECT_NEAR(three.GetSecondDirection().GetZ(), 1.0, 1e-15);
  double u, v;
  three.GetParameters(KROMathPoint(5, 0, 7), u, v);
  EXPECT_NEAR(u, 4.0, 1e-12);
  EXPECT_NEAR(v, 7.0, 1e-12);

  // The three points lie on one line, so they leave no second direction.
  EXPECT_EQ(RaisedError([] { KROMathPlane p(KROMathPoint(), KROMathPoint(1, 1, 1), KROMathPoint(2, 2, 2)); }),
            "KROMathInError:MathInNullVector");
  // The braces matter: with parentheses this would declare a function named p instead of building
  // a plane.
  EXPECT_EQ(RaisedError([] { KROMathPlane p{KROMathPoint(), KROMathVector()}; }), "KROMathInError:MathInNullVector");

  KROMathPlane r = byDirs;
  // Reverse turns the normal over but keeps the origin and the first direction.
  r.Reverse();
  ExpectNear(r.GetOrigin(), byDirs.GetOrigin());
  EXPECT_EQ(r.GetFirstDirection(), byDirs.GetFirstDirection());
  EXPECT_EQ(r.GetNormal(), KROMathVector(0, 0, -1));
}

TEST(MathPlane, IntersectionWithLines) {
  // Plane z = 2 with origin (1, 1, 2).
  KROMathPlane p(KROMathPoint(1, 1, 2), KROMathVector(0, 0, 1));
  struct Case {
    KROMathPoint origin;
    KROMathVector dir;
    int answer;
    KROMathPoint hit;
    double t;
  } cases[] = {
      {KROMathPoint(4, 5, 0), KROMathVector(0, 0, 1), KROMathPlane::OnePoint, KROMathPoint(4, 5, 2), 2.0},
      {KROMathPoint(0, 0, 0), KROMathVector(1, 1, 1), KROMathPlane::OnePoint, KROMathPoint(2, 2, 2), 2 * std::sqrt(3.0)},
      {KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1), KROMathPlane::OnePoint, KROMathPoint(0, 0, 2), -3.0},
      {KROMathPoint(0, 0, 3), KROMathVector(1, 0, 0), KROMathPlane::NoIntersection, KROMathPoint(), 0.0},
      {KROMathPoint(7, 0, 2), KROMathVector(1, 2, 0), KROMathPlane::LineInPlane, KROMathPoint(7, 0, 2), 0.0},
  };
  for (const Case& c : cases) {
    // The outputs start at -1 so that a value left unwritten does not pass for an expected one.
    double u = -1, v = -1, t = -1;
    int answer = p.Intersect(KROMathLine(c.origin, c.dir), u, v, t);
    ASSERT_EQ(answer, c.answer);
    // With no intersection there is no point to compare, so the outputs are not read.
    if (answer == KROMathPlane::NoIntersection) continue;
    // t is measured along the unit direction: from (0, 0, 0) along (1, 1, 1) the height 2 is
    // reached at 2 sqrt(3), and from z = 5 along +z it lies behind, at -3. A line within the plane
    // answers its own origin, at t = 0.
    EXPECT_NEAR(t, c.t, 1e-12);
    ExpectNear(p.EvalPoint(u, v), c.hit);
  }
}

TEST(MathPlane, CrossesBoxes) {
  KROMathBox box(KROMathPoint(0, 0, 0), KROMathPoint(2, 2, 2));
  struct Case {
    KROMathPoint origin;
    KROMathVector normal;
    double margin;
    bool crosses;
  } cases[] = {
      {KROMathPoint(1, 1, 1), KROMathVector(1, 2, 3), 0.0, true},
      {KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1), 0.0, false},
      {KROMathPoint(0, 0, 2), KROMathVector(0, 0, 1), 0.0, true},  // touches the top face
      {KROMathPoint(0, 0, 2.5), KROMathVector(0, 0, 1), 0.6, true},
      {KROMathPoint(7, 0, 0), KROMathVector(1, 1, 1), 0.0, false},  // beyond the far corner (sum 6)
      {KROMathPoint(6, 0, 0), KROMathVector(1, 1, 1), 0.0, true},   // through the far corner
  };
  // Touching counts as crossing. The plane z = 2.5 misses the box ending at 2, but a margin of 0.6
  // extends that to 2.6.
  for (const Case& c : cases) EXPECT_EQ(KROMathPlane(c.origin, c.normal).Cross(box, c.margin), c.crosses);
  EXPECT_FALSE(KROMathPlane().Cross(KROMathBox()));
}

TEST(MathBox, EmptyStateUnionAndIntersection) {
  KROMathBox b;
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_FALSE(b.IsContaining(KROMathPoint()));
  // An empty box does not even meet itself.
  EXPECT_FALSE(b.IsIntersecting(b));
  EXPECT_EQ(b.GetDiagonalLength(), 0.0);
  // Inflating an empty box must leave it empty, or a margin would create a box out of nothing.
  b.Inflate(5.0);
  EXPECT_TRUE(b.IsEmpty());

  // A single point makes a box of zero size, which is not empty.
  b.AddInside(KROMathPoint(1, 2, 3));
  EXPECT_FALSE(b.IsEmpty());
  b.AddInside(KROMathPoint(-1, 5, 0));
  double e[6];
  // The order is low then high for x, then y, then z.
  b.GetExtremities(e);
  EXPECT_EQ(e[0], -1); EXPECT_EQ(e[1], 1);
  EXPECT_EQ(e[2], 2);  EXPECT_EQ(e[3], 5);
  EXPECT_EQ(e[4], 0);  EXPECT_EQ(e[5], 3);

  KROMathBox other(KROMathPoint(0, 4, -2), KROMathPoint(3, 9, 1));
  // The union takes the lower low and the higher high on each axis; the intersection below does
  // the reverse, so x -1..1 with 0..3 gives 0..1.
  KROMathBox u = b + other;
  EXPECT_EQ(u.GetLow(), KROMathPoint(-1, 2, -2));
  EXPECT_EQ(u.GetHigh(), KROMathPoint(3, 9, 3));
  KROMathBox i = b.Intersection(other);
  EXPECT_EQ(i.GetLow(), KROMathPoint(0, 4, 0));
  EXPECT_EQ(i.GetHigh(), KROMathPoint(1, 5, 1));
  EXPECT_TRUE(b.Intersection(KROMathBox(KROMathPoint(5, 5, 5), KROMathPoint(6, 6, 6))).IsEmpty());

  // Corners in unsorted order with sort 1, and an inverted box with sort 0.
  KROMathBox sorted(KROMathPoint(3, 0, 5), KROMathPoint(1, 2, 4));
  // Each axis is sorted on its own, so the low corner (1, 0, 4) mixes coordinates of both given
  // points.
  EXPECT_EQ(sorted.GetLow(), KROMathPoint(1, 0, 4));
  EXPECT_TRUE(KROMathBox(KROMathPoint(3, 0, 5), KROMathPoint(1, 2, 4), 0).IsEmpty());
  KROMathBox set;
  set.SetExtremities(0, 1, 0, 2, 0, 3);
  EXPECT_EQ(set.GetHigh(), KROMathPoint(1, 2, 3));
  // One inverted axis, here y from 3 to 2, is enough to make the whole box empty.
  set.SetExtremities(0, 1, 3, 2, 0, 3);
  EXPECT_TRUE(set.IsEmpty());
  set.SetToEmpty();
  // Adding an empty box adds nothing.
  set.AddInside(KROMathBox());
  EXPECT_TRUE(set.IsEmpty());
}

TEST(MathBox, TestsWithMarginsAndTolerances) {
  KROMathBox b(KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  struct Case {
    KROMathBox other;
    double margin;
    bool meets;
  } cases[] = {
      {KROMathBox(KROMathPoint(1, 0, 0), KROMathPoint(2, 1, 1)), 0.0, true},  // touching faces
      {KROMathBox(KROMathPoint(1.1, 0, 0), KROMathPoint(2, 1, 1)), 0.0, false},
      {KROMathBox(KROMathPoint(1.1, 0, 0), KROMathPoint(2, 1, 1)), 0.2, true},
      {KROMathBox(KROMathPoint(0.2, 0.2, 0.2), KROMathPoint(0.3, 0.3, 0.3)), 0.0, true},  // inside
      {KROMathBox(KROMathPoint(0, 0, -3), KROMathPoint(1, 1, -1.5)), 1.0, false},
      {KROMathBox(), 10.0, false},
  };
  // Each pair is tried in both orders, since the answer must not depend on which box is asked. The
  // margin counts once per pair: a gap of 1.5 with margin 1.0 does not meet, though widening both
  // boxes by 1.0 would close it.
  for (const Case& c : cases) {
    EXPECT_EQ(b.IsIntersecting(c.other, c.margin), c.meets);
    EXPECT_EQ(c.other.IsIntersecting(b, c.margin), c.meets);
  }
  // Points on the boundary are inside.
  EXPECT_TRUE(b.IsContaining(KROMathPoint(1, 1, 1)));
  EXPECT_FALSE(b.IsContaining(KROMathPoint(1, 1, 1.001)));
  EXPECT_TRUE(b.IsContaining(KROMathPoint(1, 1, 1.001), 0.01));
  EXPECT_TRUE(b.IsContaining(KROMathBox(KROMathPoint(0.5, 0.5, 0.5), KROMathPoint(1, 1, 1))));
  EXPECT_FALSE(b.IsContaining(KROMathBox(KROMathPoint(0.5, 0.5, 0.5), KROMathPoint(1, 1, 1.1))));
  // An empty box is contained, although it intersects nothing.
  EXPECT_TRUE(b.IsContaining(KROMathBox()));
}

TEST(MathBox, InflateScaleCorners) {
  KROMathBox b(KROMathPoint(0, 0, 0), KROMathPoint(2, 4, 6));
  KROMathBox inflated = b;
  // Each face moves out by 0.5, so each size grows by 1.
  inflated.Inflate(0.5);
  EXPECT_EQ(inflated.GetLow(), KROMathPoint(-0.5, -0.5, -0.5));
  EXPECT_EQ(inflated.GetHigh(), KROMathPoint(2.5, 4.5, 6.5));
  KROMathBox shrunk = b;
  // The x range becomes 1.5..0.5, and that alone empties the box.
  shrunk.Inflate(-1.5);  // x range 0..2 turns inside out
  EXPECT_TRUE(shrunk.IsEmpty());

  KROMathBox scaled = b;
  // Scaling is about the box's own centre, which stays put while the sizes 2 and 6 become 8 and
  // 24.
  scaled.LocalScale(4.0);
  ExpectNear(scaled.GetCenter(), KROMathPoint(1, 2, 3));
  EXPECT_DOUBLE_EQ(scaled.GetSize(0), 8.0);
  EXPECT_DOUBLE_EQ(scaled.GetSize(2), 24.0);
  EXPECT_DOUBLE_EQ(b.GetDiagonalLength(), std::sqrt(4.0 + 16.0 + 36.0));

  KROMathPoint corners[8];
  // The corner index works as bits: 1 selects the high x, 2 the high y and 4 the high z, so corner
  // 7 is the high corner.
  b.GetCorners(corners);
  EXPECT_EQ(corners[0], KROMathPoint(0, 0, 0));
  EXPECT_EQ(corners[1], KROMathPoint(2, 0, 0));
  EXPECT_EQ(corners[2], KROMathPoint(0, 4, 0));
  EXPECT_EQ(corners[4], KROMathPoint(0, 0, 6));
  EXPECT_EQ(corners[7], KROMathPoint(2, 4, 6));
  KROMathBox fromCorners;
  for (const KROMathPoint& c : corners) fromCorners.AddInside(c);
  EXPECT_EQ(fromCorners.GetLow(), b.GetLow());
  EXPECT_EQ(fromCorners.GetHigh(), b.GetHigh());
}

TEST(MathBox2D, FootprintOperations) {
  KROMathBox2D f;
  EXPECT_TRUE(f.IsEmpty());
  f.AddInside(1, 2);
  f.AddInside(-1, 0);
  double x0, x1, y0, y1;
  f.GetExtremities(x0, x1, y0, y1);
  EXPECT_EQ(x0, -1); EXPECT_EQ(x1, 1); EXPECT_EQ(y0, 0); EXPECT_EQ(y1, 2);
  EXPECT_TRUE(f.IsContaining(KROMathPoint2D(0, 1)));
  EXPECT_FALSE(f.IsContaining(KROMathPoint2D(0, 3)));
  // The boxes share just the corner (1, 2), and that counts as meeting.
  EXPECT_TRUE(f.IsIntersecting(KROMathBox2D(1, 2, 2, 3)));
  // Corner 3 combines the high x and the high y, numbered as in the 3D box.
  EXPECT_EQ(f.GetCorner(3).GetX(), 1);
  EXPECT_EQ(f.GetCorner(3).GetY(), 2);
}

TEST(MathAxisCircle, FramesAndPoints) {
  // Given just an origin, the axis system keeps the world directions.
  KROMathAxis moved(KROMathPoint(1, 2, 3));
  EXPECT_EQ(moved.GetThirdDirection(), KROMathVector(0, 0, 1));
  ExpectNear(moved.EvalPoint(1, 1, 1), KROMathPoint(2, 3, 4));
  EXPECT_TRUE(moved.IsDirect());
  KROMathDirection x(1, 1, 0), z(0, 0, 1);
  // z ^ x in this order gives the second direction of a right-handed frame; x ^ z would make it
  // indirect.
  KROMathAxis a(KROMathPoint(), x, z ^ x, z);
  EXPECT_TRUE(a.IsDirect());
  double l1, l2, l3;
  // The first two directions are (1, 1, 0) and (-1, 1, 0) over sqrt(2), so y = 2 gives 2 / sqrt(2)
  // = sqrt(2) on each.
  a.GetLocalCoord(KROMathPoint(0, 2, 5), l1, l2, l3);
  EXPECT_NEAR(l1, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(l2, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(l3, 5.0, 1e-12);

  KROMathCircle c(KROMathAxis(KROMathPoint(1, 0, 0)), 2.0);
  ExpectNear(c.EvalPoint(KROPIBY2), KROMathPoint(1, 2, 0));
  // The tangent is a unit vector and is not scaled by the radius of 2.
  EXPECT_NEAR((c.EvalTangent(0.0) - KROMathVector(0, 1, 0)).Norm(), 0.0, 1e-15);
  EXPECT_STREQ(c.IsA(), "KROMathCircle");
  KROMathGeometry* g = c.Clone();
  // Clone answers the base type; the downcast holds because the original is a circle.
  EXPECT_EQ(static_cast<KROMathCircle*>(g)->GetRadius(), 2.0);
  delete g;
}
