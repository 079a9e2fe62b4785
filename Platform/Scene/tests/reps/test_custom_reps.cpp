/*
 * Tests graphic attributes, smallest enclosing spheres, custom representations with arrows and
 * texts, plane representations and the removal of children from a bag. Spheres are compared with
 * closed forms where these exist and with a brute-force search for scattered points. Later tests
 * then use spheres and gathered points to see where a representation ends up under its placements.
 * Refused input is checked through the error class and key that RaisedError returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KRO3DCustomRep.h"
#include "KRO3DPlanRep.h"
#include "KROBoundingSphere.h"
#include "KROMeshFixtures.h"
#include "KROSceneErrors.h"
#include "KROSurfacicRep.h"
#include "KROTestRaised.h"

namespace {

using kro_test_support::RaisedError;

void ExpectSphere(const KROBoundingSphere& s, double x, double y, double z, double r, double tol = 1e-12) {
  EXPECT_NEAR(s.center[0], x, tol);
  EXPECT_NEAR(s.center[1], y, tol);
  EXPECT_NEAR(s.center[2], z, tol);
  EXPECT_NEAR(s.radius, r, tol);
}

// The three low bits of i choose the x, y and z side: i = 5 gives (x1, y0, z1).
std::vector<double> BoxCorners(double x0, double y0, double z0, double x1, double y1, double z1) {
  std::vector<double> p;
  for (int i = 0; i < 8; ++i) p.insert(p.end(), {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
  return p;
}

// Smallest sphere by brute force: among the spheres of every pair, every
// triple's great circle and every quadruple's circumsphere, the smallest
// holding all points.
double BruteForceRadius(const std::vector<double>& pts) {
  const size_t n = pts.size() / 3;
  double best = 1e300;
  auto consider = [&](std::vector<double> subset) {
    const KROBoundingSphere s = KROSmallestEnclosingSphere(subset);
    for (size_t i = 0; i < n; ++i) {
      const double d = std::hypot(pts[3 * i] - s.center[0], pts[3 * i + 1] - s.center[1], pts[3 * i + 2] - s.center[2]);
      // A candidate that leaves a point outside is dropped. The slack keeps rounding from
      // rejecting a sphere because of the very points that define it.
      if (d > s.radius + 1e-9) return;
    }
    best = std::min(best, s.radius);
  };
  auto pick = [&](std::initializer_list<size_t> idx) {
    std::vector<double> s;
    for (size_t i : idx) s.insert(s.end(), {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]});
    consider(s);
  };
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a + 1; b < n; ++b) {
      pick({a, b});
      for (size_t c = b + 1; c < n; ++c) {
        pick({a, b, c});
        for (size_t d = c + 1; d < n; ++d) pick({a, b, c, d});
      }
    }
  return best;
}

}  // namespace

TEST(GraphicAttributes, HideBitAndColourIndexKeepTheRestOfTheWord) {
  KROGraphicAttributeSet set;
  EXPECT_EQ(set.GetFirstWord(), 0u);
  EXPECT_EQ(set.GetSecondWord(), 255u);
  set.SetFirstWord(0xf7014000);
  // The colour index is the top byte of the first word.
  EXPECT_EQ(set.GetColourIndex(), 0xf7u);
  EXPECT_EQ(set.IsHidden(), 0);
  set.SetHidden(1);
  // Hiding sets bit 0x100 and nothing else: 0xf7014000 becomes 0xf7014100.
  EXPECT_EQ(set.GetFirstWord(), 0xf7014100u);
  set.SetColourIndex(0xF8);
  // Only the top byte changed, and the hide bit set before is still there.
  EXPECT_EQ(set.GetFirstWord(), 0xf8014100u);
  set.SetHidden(0);
  EXPECT_EQ(set.GetFirstWord(), 0xf8014000u);
  EXPECT_EQ(set.GetFirstWord() & KROGraphicAttributeSet::kDisplayModeMask, 0u);

  // Every kind of representation carries a set, kept by deep copies.
  KRO3DBagRep bag;
  auto custom = std::make_unique<KRO3DCustomRep>();
  custom->SetGraphicAttributeSet(KROGraphicAttributeSet(0xf4014000, 255));
  custom->SetInheritance(4);
  auto mesh = kro_test_support::BoxMesh(0, 0, 0, 1, 1, 1);
  // The accessor returns the mesh's own set, so this edits it in place.
  mesh->GetGraphicAttributeSet().SetFirstWord(0x20);
  bag.AddChild(std::move(custom));
  bag.AddChild(std::move(mesh));
  bag.SetGraphicAttribute(0xf6014000);
  bag.GetGraphicAttributeSet().SetSecondWord(0xFF);
  const KRO3DBagRep copy(bag);
  // The first word came from SetGraphicAttribute and the second from the set itself, so both
  // routes reach the same set and survive the copy.
  EXPECT_EQ(copy.GetGraphicAttributeSet(), KROGraphicAttributeSet(0xf6014000, 0xFF));
  EXPECT_EQ(copy.GetChild(0)->GetGraphicAttributeSet(), KROGraphicAttributeSet(0xf4014000, 255));
  EXPECT_EQ(copy.GetChild(0)->GetInheritance(), 4);
  EXPECT_EQ(copy.GetChild(1)->GetGraphicAttribute() & KROGraphicAttributeSet::kDisplayModeMask, 0x20u);
}

TEST(BoundingSphere, SmallestSpheresAgainstClosedForms) {
  const double s3 = std::sqrt(3.0);
  struct Case {
    const char* name;
    std::vector<double> points;
    double x, y, z, r;
  };
  // Each case gives the points, then the expected centre and radius. In the corner tetrahedron the
  // centre is sqrt(6)/3, about 0.816, from the three far corners and only about 0.577 from the
  // origin, which therefore lies inside. In the obtuse triangle the point (1,1,0) is sqrt(2) from
  // the centre (2,0,0), inside the radius of 2.
  const std::vector<Case> cases = {
      {"box corners", BoxCorners(0, 0, 0, 1, 2, 3), 0.5, 1, 1.5, std::sqrt(14.0) / 2},
      // The circumsphere's centre (1/2,1/2,1/2) lies outside this tetrahedron:
      // the smallest sphere is the one on the far face's circumcircle.
      {"corner tetrahedron", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0 / 3, 1.0 / 3, 1.0 / 3, std::sqrt(6.0) / 3},
      {"regular tetrahedron", {1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1}, 0, 0, 0, s3},
      // An obtuse triangle: its longest side is a diameter.
      {"obtuse triangle", {0, 0, 0, 4, 0, 0, 1, 1, 0}, 2, 0, 0, 2},
      // An acute triangle: its circumcircle (right angle at the origin: the hypotenuse's midpoint).
      {"right triangle", {0, 0, 0, 6, 0, 0, 0, 8, 0}, 3, 4, 0, 5},
      {"collinear with repeats", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0.25, 0, 0, 0, 0, 0}, 0.5, 0, 0, 0.5},
      {"one point", {2, -3, 7}, 2, -3, 7, 0},
      // Coplanar and cocircular: a square's corners and its centre.
      {"square", {-1, -1, 5, 1, -1, 5, 1, 1, 5, -1, 1, 5, 0, 0, 5}, 0, 0, 5, std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSphere(KROSmallestEnclosingSphere(c.points), c.x, c.y, c.z, c.r);
    // The order of the points does not matter.
    std::vector<double> reversed;
    // Steps back a whole point at a time, so the points change order while x, y and z within each
    // stay in place. Stopping at i >= 3 keeps the unsigned i from wrapping.
    for (size_t i = c.points.size(); i >= 3; i -= 3) reversed.insert(reversed.end(), c.points.begin() + long(i) - 3, c.points.begin() + long(i));
    ExpectSphere(KROSmallestEnclosingSphere(reversed), c.x, c.y, c.z, c.r);
  }
  // No points at all is valid and gives an empty sphere, while an incomplete point or a NaN is an
  // error.
  EXPECT_TRUE(KROSmallestEnclosingSphere({}).IsEmpty());
  EXPECT_EQ(RaisedError([] { KROSmallestEnclosingSphere({0, 0}); }), "KROSceneInputError:SceneBadPoints");
  EXPECT_EQ(RaisedError([] { KROSmallestEnclosingSphere({0, 0, NAN}); }), "KROSceneInputError:SceneBadPoints");
}

TEST(BoundingSphere, UvSphereWithPolesAndScatteredCloudsAgreeWithBruteForce) {
  // A UV sphere of radius 2 about (1,2,3), poles included: the sphere itself.
  std::vector<double> uv = {1, 2, 5, 1, 2, 1};
  // Rows 0 and 12 are left out because they would repeat each pole 24 times; the poles are listed
  // once above. They lie 4 apart, which alone forces a radius of at least 2.
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < 24; ++j) {
      const double t = M_PI * i / 12, p = 2 * M_PI * j / 24;
      uv.insert(uv.end(), {1 + 2 * std::sin(t) * std::cos(p), 2 + 2 * std::sin(t) * std::sin(p), 3 + 2 * std::cos(t)});
    }
  ExpectSphere(KROSmallestEnclosingSphere(uv), 1, 2, 3, 2, 1e-9);

  // Scattered clouds (a fixed sequence), checked against the brute force.
  unsigned state = 12345;
  // A small generator of its own gives the same clouds on each run. The shift drops the low bits,
  // which repeat quickly in this kind of generator, and the results lie from -5 to 4.999.
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return double((state >> 8) % 10000) / 1000.0 - 5.0;
  };
  for (int cloud = 0; cloud < 6; ++cloud) {
    std::vector<double> pts;
    // Odd clouds are flat, with z = 0, which tests coplanar points. Braced lists are evaluated
    // left to right, so the order of the draws is fixed.
    for (int i = 0; i < 9; ++i) pts.insert(pts.end(), {next(), next(), cloud % 2 ? 0.0 : next()});
    SCOPED_TRACE(cloud);
    const KROBoundingSphere s = KROSmallestEnclosingSphere(pts);
    EXPECT_NEAR(s.radius, BruteForceRadius(pts), 1e-9);
    // The radius alone would not show a misplaced centre, so each point is also checked to lie
    // inside.
    for (size_t i = 0; i < pts.size(); i += 3)
      EXPECT_LE(std::hypot(pts[i] - s.center[0], pts[i + 1] - s.center[1], pts[i + 2] - s.center[2]), s.radius + 1e-9);
  }
}

TEST(BoundingSphere, RepresentationsComputeTheirSphereUnderTheirPlacements) {
  // A box mesh in a bag turned a quarter about z and moved by (5,0,0): the
  // centre (0.5,1,1.5) goes to (4,0.5,1.5), the radius stays.
  KRO3DBagRep bag;
  bag.AddChild(kro_test_support::BoxMesh(0, 0, 0, 1, 2, 3));
  // Takes (x, y, z) to (5 - y, x, z), so the centre (0.5, 1, 1.5) lands on (4, 0.5, 1.5).
  const double quarter[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
  bag.SetMatrix(quarter);
  // Reading the sphere does not compute it; it stays empty until ComputeBoundingElement runs.
  EXPECT_TRUE(bag.GetBoundingSphere().IsEmpty());
  ExpectSphere(bag.ComputeBoundingElement(), 4, 0.5, 1.5, std::sqrt(14.0) / 2);
  ExpectSphere(bag.GetBoundingSphere(), 4, 0.5, 1.5, std::sqrt(14.0) / 2);

  // A set sphere is kept until computed again; an empty bag computes empty.
  const double c[3] = {0, 0, -5};
  KRO3DBagRep marker;
  marker.SetBoundingSphere(KROBoundingSphere(c, 5));
  ExpectSphere(marker.GetBoundingSphere(), 0, 0, -5, 5);
  EXPECT_TRUE(marker.ComputeBoundingElement().IsEmpty());

  // Nested bags, meshes beside primitives and planes.
  KRO3DBagRep outer;
  const double up[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
  outer.SetMatrix(up);
  // The clone brings its own placement along, so the box is turned and moved by it first and then
  // raised by 10.
  outer.AddChild(bag.Clone());
  auto arrow = std::make_unique<KRO3DCustomRep>();
  const float o[3] = {4, 0.5f, -20}, d[3] = {0, 0, -2};
  // The direction (0,0,-2) only gives the way to point; the length is 10. The arrow runs from z =
  // -20 to -30 here, and the outer bag raises it by 10.
  arrow->AddGP(std::make_unique<KRO3DFixedArrowGP>(o, d, 10.0f, 2.0f, 0));
  outer.AddChild(std::move(arrow));
  // Points: the box around (4,0.5,11.5) and the arrow from (4,0.5,-10) down to (4,0.5,-20).
  const KROBoundingSphere s = outer.ComputeBoundingElement();
  std::vector<double> pts;
  outer.AppendPoints(KROMathTransformation(), pts);
  // Eight box vertices and the arrow's two ends, three numbers each. The arrow head adds no
  // points.
  EXPECT_EQ(pts.size(), 3u * (8 + 2));
  EXPECT_NEAR(s.radius, BruteForceRadius(pts), 1e-9);
}

TEST(CustomRep, ArrowsAndTextsAsPrimitivesReplacedInPlace) {
  const float o[3] = {0, 0, 0}, down[3] = {0, 0, -1};
  KRO3DCustomRep rep;
  rep.AddGP(std::make_unique<KRO3DFixedArrowGP>(o, down, 20.0f, 5.0f, 0));
  // A null primitive is ignored, so the count below stays 1.
  rep.AddGP(nullptr);
  ASSERT_EQ(rep.GetGPCount(), 1);
  EXPECT_STREQ(rep.GetClassName(), "KRO3DCustomRep");
  const auto* arrow = static_cast<const KRO3DFixedArrowGP*>(rep.GetGP(0));
  EXPECT_STREQ(arrow->GetClassName(), "KRO3DFixedArrowGP");
  EXPECT_EQ(arrow->GetLength(), 20.0f);
  EXPECT_EQ(arrow->GetHeadSize(), 5.0f);
  // The ends at z = 0 and z = -20 span the sphere; the head size of 5 does not widen it.
  ExpectSphere(rep.ComputeBoundingElement(), 0, 0, -10, 10);

  // A direction of any length is kept normalised.
  const float slanted[3] = {3, 0, 4};
  float dir[3];
  KRO3DFixedArrowGP(o, slanted, 1.0f, 0.0f).GetDirection(dir);
  EXPECT_FLOAT_EQ(dir[0], 0.6f);
  EXPECT_FLOAT_EQ(dir[2], 0.8f);

  // Texts: the size annotation's replacement keeps the list's length.
  const float corner[3] = {-10, -10, -10};
  KRO3DCustomRep note;
  note.AddGP(std::make_unique<KRO3DAnnotationTextGP>(corner, " 102 bytes ", 3, 0.0, 0));
  EXPECT_TRUE(note.ReplaceGP(0, std::make_unique<KRO3DAnnotationTextGP>(corner, " 126 bytes ", 3, 0.0, 0)));
  // Replacing works only on an index already in use: index 1 does not extend the list, and a null
  // replacement keeps the old text.
  EXPECT_FALSE(note.ReplaceGP(1, std::make_unique<KRO3DAnnotationTextGP>(corner, "past the end")));
  EXPECT_FALSE(note.ReplaceGP(0, nullptr));
  ASSERT_EQ(note.GetGPCount(), 1);
  const auto* text = static_cast<const KRO3DAnnotationTextGP*>(note.GetGP(0));
  EXPECT_EQ(text->GetText(), " 126 bytes ");
  EXPECT_EQ(text->GetAnchor(), 3);
  // A text counts as its anchor position alone, which gives a radius of 0.
  ExpectSphere(note.ComputeBoundingElement(), -10, -10, -10, 0);

  // Copies are deep: replacing in the copy leaves the original.
  auto copy = note.Clone();
  static_cast<KRO3DCustomRep&>(*copy).ReplaceGP(0, std::make_unique<KRO3DAnnotationTextGP>(corner, "other"));
  EXPECT_EQ(static_cast<const KRO3DAnnotationTextGP*>(note.GetGP(0))->GetText(), " 126 bytes ");

  const float nan3[3] = {NAN, 0, 0}, zero[3] = {0, 0, 0};
  // Refused in turn: a zero direction, which cannot be normalised, a negative length, and
  // positions that are not numbers.
  EXPECT_EQ(RaisedError([&] { KRO3DFixedArrowGP(o, zero, 1.0f, 1.0f); }), "KROSceneInputError:SceneBadPrimitive");
  EXPECT_EQ(RaisedError([&] { KRO3DFixedArrowGP(o, down, -1.0f, 1.0f); }), "KROSceneInputError:SceneBadPrimitive");
  EXPECT_EQ(RaisedError([&] { KRO3DFixedArrowGP(nan3, down, 1.0f, 1.0f); }), "KROSceneInputError:SceneBadPrimitive");
  EXPECT_EQ(RaisedError([&] { KRO3DAnnotationTextGP(nan3, "x"); }), "KROSceneInputError:SceneBadPrimitive");
}

TEST(PlanRep, SquareOnOrthonormalisedDirections) {
  const double origin[3] = {1, 2, 3}, first[3] = {2, 0, 0}, second[3] = {1, 1, 0};
  // The second direction loses its part along the first, so (1,1,0) becomes (0,1,0), and the
  // normal is z.
  const KRO3DPlanRep plane(origin, first, second, 20);
  double u[3], v[3], n[3];
  plane.GetFirstDirection(u);
  plane.GetSecondDirection(v);
  plane.GetNormal(n);
  EXPECT_EQ(u[0], 1.0);
  EXPECT_NEAR(v[0], 0.0, 1e-15);
  EXPECT_NEAR(v[1], 1.0, 1e-15);
  EXPECT_NEAR(n[2], 1.0, 1e-15);
  KRO3DPlanRep copy = plane;
  // The origin is the square's centre and 20 is its full side, so the corners lie 10 away along
  // each direction. The sphere is computed on a copy because the computation changes the object.
  ExpectSphere(copy.ComputeBoundingElement(), 1, 2, 3, 10 * std::sqrt(2.0));

  // Turned a quarter about x inside a bag: the square stands in the xz plane.
  KRO3DBagRep bag;
  // Takes (x, y, z) to (x, -z, y), so the square at z = 3 ends up at y = -3.
  const double rx[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
  bag.SetMatrix(rx);
  bag.AddChild(plane.Clone());
  std::vector<double> pts;
  bag.AppendPoints(KROMathTransformation(), pts);
  // Four corners of three numbers each.
  ASSERT_EQ(pts.size(), 12u);
  for (size_t i = 0; i < pts.size(); i += 3) EXPECT_NEAR(pts[i + 1], -3.0, 1e-12);  // y = -z before the turn

  // Opposite to the first direction, so nothing is left of it once the part along the first is
  // removed.
  const double para[3] = {-4, 0, 0}, zero[3] = {0, 0, 0}, nan3[3] = {NAN, 0, 0};
  EXPECT_EQ(RaisedError([&] { KRO3DPlanRep(origin, first, para, 1); }), "KROSceneInputError:SceneBadPlane");
  EXPECT_EQ(RaisedError([&] { KRO3DPlanRep(origin, zero, second, 1); }), "KROSceneInputError:SceneBadPlane");
  EXPECT_EQ(RaisedError([&] { KRO3DPlanRep(nan3, first, second, 1); }), "KROSceneInputError:SceneBadPlane");
  EXPECT_EQ(RaisedError([&] { KRO3DPlanRep(origin, first, second, -1); }), "KROSceneInputError:SceneBadPlane");
}

TEST(BagRep, ChildrenAreTakenOutByAddress) {
  KRO3DBagRep bag;
  bag.AddChild(std::make_unique<KRO3DCustomRep>());
  bag.AddChild(kro_test_support::BoxMesh(0, 0, 0, 1, 1, 1));
  KRO3DRep* first = bag.GetChild(0);
  KRO3DBagRep other;
  // The other bag is empty, so this passes null, which matches no child because bags do not store
  // null.
  EXPECT_EQ(bag.RemoveChild(other.GetChild(0)), nullptr);
  EXPECT_EQ(bag.RemoveChild(&other), nullptr);
  // The ownership moves to taken, which keeps the address in first valid for the comparison.
  std::unique_ptr<KRO3DRep> taken = bag.RemoveChild(first);
  EXPECT_EQ(taken.get(), first);
  ASSERT_EQ(bag.GetChildCount(), 1);
  // The remaining child moves down, so the box that was at index 1 is now at 0.
  EXPECT_STREQ(bag.GetChild(0)->GetClassName(), "KROSurfacicRep");
}
