// Solid primitives against closed forms: topology counts, the kernel's
// checker, pcurves agreeing with the edge curves, outward normals, corners
// and volumes; bad input leaves the factory as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROMathConstants.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTypeCodes.h"

using namespace kro_fixtures;

namespace {

// Every edge bounds exactly two faces of the body, with opposite
// orientations in their loops (all faces have one side in the shell).
void ExpectEdgesUsedTwiceOpposite(KROBody* body) {
  // Lists here count from 1. The ASSERT checks leave this helper alone, so the calling test goes
  // on with its later checks after a failure here.
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* edge = static_cast<KROEdge*>(edges[i]);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    ASSERT_EQ(faces.Size(), 2) << "edge " << i;
    // The volume is looked up through the first face, and the size check guards volumes[1], which
    // then serves both faces as the common reference.
    KROListPtrKROCell volumes;
    faces[1]->GetBnddCells(body, volumes, 3);
    ASSERT_EQ(volumes.Size(), 1);
    // The edge's side on a face is relative to that face's own orientation, so it is multiplied by
    // the face's matter side before comparing. With sides 1 and 1 but matter sides 1 and -1 the
    // products are 1 and -1, which passes; comparing the bare sides would wrongly fail.
    const int s1 = edge->GetSideOnFace(static_cast<KROFace*>(faces[1])) *
                   faces[1]->GetMatterSide(volumes[1]);
    const int s2 = edge->GetSideOnFace(static_cast<KROFace*>(faces[2])) *
                   faces[2]->GetMatterSide(volumes[1]);
    EXPECT_EQ(s1, -s2) << "edge " << i;
  }
}

// The loop count is expected to equal the face count, which fits faces bounded by a single loop
// without holes. The arguments must also fit Euler's formula: 8 - 12 + 6 = 2 for the cuboid, 4 - 8
// + 4 = 0 for the torus.
void ExpectCounts(KROBody* body, int faces, int edges, int vertices) {
  const TopologyCounts c = CountTopology(body);
  EXPECT_EQ(c.lumps, 1);
  EXPECT_EQ(c.volumes, 1);
  EXPECT_EQ(c.shells, 1);
  EXPECT_EQ(c.faces, faces);
  EXPECT_EQ(c.loops, faces);
  EXPECT_EQ(c.edges, edges);
  EXPECT_EQ(c.vertices, vertices);
}

// The creation items of a journal: (face, number) in report order.
std::vector<std::pair<KROGeometry*, int>> Creations(const KROPLXJournalList& journal) {
  std::vector<std::pair<KROGeometry*, int>> out;
  // Next() without an argument starts the walk and Next(child) continues it until null.
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child)) {
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item) continue;
    EXPECT_EQ(item->GetType(), 21);
    EXPECT_EQ(item->GetOldObjects().Size(), 0);
    // An item without exactly one new object, or without info, is dropped without a failure here.
    // It shows up later as a wrong size in the caller, which is why callers assert the size before
    // indexing.
    if (item->GetNewObjects().Size() != 1 || !item->GetInfo()) continue;
    out.push_back({item->GetNewObjects()[1], item->GetInfo()->GetNumber()});
  }
  return out;
}

// ------------------------------------------------------------------ cuboid

struct CuboidCase {
  const char* name;
  KROMathPoint o, p1, p2, p3;
};

TEST(SolidCuboid, ClosedOutwardSolidWithExactCorners) {
  // Swapping P1 and P2 flips the sign of the triple product, from 6000 to -6000, so the second
  // case checks that the solid still comes out with outward normals. The third has edge vectors
  // (10,0,0), (3,20,0) and (1,3,30), which are not perpendicular yet also give 10 * 20 * 30 =
  // 6000.
  const CuboidCase cases[] = {
      {"right-handed", {0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {0, 0, 30}},
      {"left-handed", {0, 0, 0}, {0, 20, 0}, {10, 0, 0}, {0, 0, 30}},
      {"parallelepiped", {1, -2, 3}, {11, -2, 3}, {4, 18, 3}, {2, 1, 33}},
  };
  for (const CuboidCase& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROPLXJournalList journal;
    KROSolidCuboid cuboid(f, c.o, c.p1, c.p2, c.p3, &journal);
    KROBody* body = cuboid;
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsCompleted());
    ExpectCounts(body, 6, 12, 8);
    ExpectValid(body);
    ExpectEdgesUsedTwiceOpposite(body);
    const KROMathVector u = c.p1 - c.o, v = c.p2 - c.o, w = c.p3 - c.o;
    // Half the long diagonal from the origin corner is the centre, (8, 9.5, 18) for the
    // parallelepiped. The solid is convex, so outward normals on all its faces must point away
    // from this interior point.
    const KROMathPoint centroid = c.o + (u + v + w) * 0.5;
    ExpectNormalsAwayFrom(body, centroid);
    EXPECT_LT(MaxPCurveGap(body), 1e-7);

    // The eight corners, each exactly once.
    std::vector<KROMathPoint> expected = {c.o,         c.o + u,     c.o + v,     c.o + w,
                                          c.o + u + v, c.o + u + w, c.o + v + w, c.o + u + v + w};
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = VertexPoint(vertices[i]);
      // A matched corner is erased below, so a second vertex at the same place finds no partner
      // and fails. The assertion also keeps erase from being called with end().
      auto it = std::find_if(expected.begin(), expected.end(), [&](const KROMathPoint& e) { return e.DistanceTo(p) <= 1e-9; });
      ASSERT_NE(it, expected.end()) << "vertex " << i;
      expected.erase(it);
    }
    EXPECT_TRUE(expected.empty());

    // The absolute value is needed for the left-handed case, whose triple product is negative. The
    // tolerance is relative: 0.006 on a volume of 6000.
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), std::fabs((u ^ v) * w), 1e-6 * std::fabs((u ^ v) * w));

    // F1 lies at the origin, opposite P3; the faces are reported 1 to 6.
    const auto created = Creations(journal);
    ASSERT_EQ(created.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(created[static_cast<size_t>(i)].second, i + 1);
    KROFace* f1 = static_cast<KROFace*>(created[0].first);
    KROPlane* plane = static_cast<KROPlane*>(f1->GetSurface());
    // Three faces meet at the origin corner, and the other two also contain P3. Passing through
    // the origin is therefore not enough to identify F1; the distance to P3 in the next check
    // singles it out.
    EXPECT_LE(plane->GetMathPlane().DistanceTo(c.o), 1e-9);
    EXPECT_GT(plane->GetMathPlane().DistanceTo(c.p3), 1.0);
  }
}

// ------------------------------------------------------------------ cylinder

TEST(SolidCylinder, HalvesDiscsAndSeamAgreeWithTheAxis) {
  struct Case {
    const char* name;
    KROMathPoint b, t;
    double r;
  };
  // The tilted axis is (3, 4, 12), whose length is exactly 13, so the expected height is a round
  // number although the axis follows no coordinate direction.
  const Case cases[] = {{"along z", {0, 0, 0}, {0, 0, 10}, 2.0}, {"tilted", {1, 2, 3}, {4, 6, 15}, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROPLXJournalList journal;
    KROSolidCylinder cylinder(f, c.b, c.t, c.r, &journal);
    KROBody* body = cylinder.GetResult();
    ASSERT_NE(body, nullptr);
    // Two lateral halves and two discs make 4 faces. With two vertices on each end circle there
    // are 4 arcs and 2 straight seams, hence 6 edges.
    ExpectCounts(body, 4, 6, 4);
    ExpectValid(body);
    ExpectEdgesUsedTwiceOpposite(body);
    ExpectNormalsAwayFrom(body, c.b + (c.t - c.b) * 0.5);
    EXPECT_LT(MaxPCurveGap(body), 1e-7);
    const double h = c.b.DistanceTo(c.t);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), KROPI * c.r * c.r * h, 1e-6 * KROPI * c.r * c.r * h);

    // Vertices on the two end circles.
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    // Dividing by the height makes d a unit vector. Both measures below rely on that: the dot
    // product gives the position along the axis and the norm of the cross product gives the
    // distance from it.
    const KROMathVector d = (c.t - c.b) / h;
    for (int i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = VertexPoint(vertices[i]);
      const double along = (p - c.b) * d;
      EXPECT_TRUE(std::fabs(along) < 1e-9 || std::fabs(along - h) < 1e-9);
      EXPECT_NEAR((d ^ (p - c.b)).Norm(), c.r, 1e-9);
    }

    // Reports: the lateral halves (0, 1), then the top (2) and the bottom (3).
    const auto created = Creations(journal);
    ASSERT_EQ(created.size(), 4u);
    // Numbers start at 0 for the cylinder and the torus, but at 1 for the cuboid and the sphere,
    // so the expected value is i here and i + 1 there.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(created[static_cast<size_t>(i)].second, i);
    auto surfaceOf = [](KROGeometry* g) { return static_cast<KROFace*>(g)->GetSurface(); };
    // The surface type is checked for the halves. The discs are told apart by position instead:
    // the plane of the third report must contain the top point and that of the fourth the bottom
    // point.
    EXPECT_TRUE(surfaceOf(created[0].first)->IsATypeOf(KROTypeCylinder));
    EXPECT_TRUE(surfaceOf(created[1].first)->IsATypeOf(KROTypeCylinder));
    EXPECT_NEAR(static_cast<KROPlane*>(surfaceOf(created[2].first))->GetMathPlane().DistanceTo(c.t), 0.0, 1e-9);
    EXPECT_NEAR(static_cast<KROPlane*>(surfaceOf(created[3].first))->GetMathPlane().DistanceTo(c.b), 0.0, 1e-9);
  }
}

TEST(SolidCylinder, ThreePointFormTakesTheRadiusFromTheAxisWhateverTheHeight) {
  FactoryScope f;
  // Q at radius 2, above the top.
  KROSolidCylinder cylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), KROMathPoint(0, 2, 25));
  KROBody* body = cylinder.GetResult();
  ASSERT_NE(body, nullptr);
  ExpectValid(body);
  // Q = (0, 2, 25) is 2 away from the z axis, so the volume is 40 pi, about 125.66. If Q's height
  // had stretched the cylinder to 25, it would be 100 pi.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), KROPI * 4.0 * 10.0, 1e-5);
}

// ------------------------------------------------------------------ sphere

TEST(SolidSphere, FourFacesMeetingAtThePoles) {
  FactoryScope f;
  KROPLXJournalList journal;
  const KROMathPoint c(1, 2, 3);
  const double r = 5.0;
  KROSolidSphere sphere(f, c, r, &journal);
  KROBody* body = sphere.GetResult();
  ASSERT_NE(body, nullptr);
  // Two equator arcs and four quarter meridians, joining the two equator points to the poles, make
  // the 6 edges; 4 - 6 + 4 = 2 as for any closed surface without handles.
  ExpectCounts(body, 4, 6, 4);
  ExpectValid(body);
  ExpectEdgesUsedTwiceOpposite(body);
  ExpectNormalsAwayFrom(body, c);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), 4.0 / 3.0 * KROPI * r * r * r, 1e-4);

  // Two equator points at longitudes 0 and pi, and the poles.
  std::vector<KROMathPoint> expected = {{6, 2, 3}, {-4, 2, 3}, {1, 2, 8}, {1, 2, -2}};
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  ASSERT_EQ(vertices.Size(), 4);
  // Unlike the cuboid's corners, these are compared by position in the list, so the order in which
  // the body returns its vertices is part of what is tested. The index shifts by one because the
  // vector counts from 0.
  for (int i = 1; i <= 4; ++i) EXPECT_LE(VertexPoint(vertices[i]).DistanceTo(expected[static_cast<size_t>(i - 1)]), 1e-9);

  // Edge curves made from one line and extended by the second.
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdgeCurve* curve = static_cast<KROEdge*>(edges[i])->GetCurve();
    EXPECT_TRUE(curve->IsATypeOf(KROTypeEdgeCurveOneCurve));
    EXPECT_EQ(curve->GetNbCurves(), 2);
  }
  const auto created = Creations(journal);
  ASSERT_EQ(created.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(created[static_cast<size_t>(i)].second, i + 1);
}

// ------------------------------------------------------------------ torus

TEST(SolidTorus, FourQuartersOfGenusOne) {
  FactoryScope f;
  KROPLXJournalList journal;
  const double R = 10.0, m = 2.0;
  const KROMathAxis axis(KROMathPoint(0, 0, 0));
  // The second point is the centre of the tube section, R away from the axis, and the third lies
  // on the tube, m = 2 above that centre.
  KROSolidTorus torus(f, axis, KROMathPoint(0, R, 0), KROMathPoint(0, R, m), &journal);
  KROBody* body = torus.GetResult();
  ASSERT_NE(body, nullptr);
  ExpectCounts(body, 4, 8, 4);
  ExpectValid(body);
  ExpectEdgesUsedTwiceOpposite(body);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  // The closed form 2 pi² R m² gives 80 pi², about 789.57.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(body), 2.0 * KROPI * KROPI * R * m * m, 1e-3);
  KROListPtrKROCell volumes;
  body->GetAllCells(volumes, 3);
  // The Euler characteristic of a closed orientable surface is 2 - 2g, so 0 means genus 1, where a
  // sphere would give 2.
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(volumes[1]->GetDomain(1)), 0);

  // Outward normals point away from the tube's centre circle.
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    KROMathPoint p;
    KROMathVector n;
    // The point and normal are used only after the call reports success, hence ASSERT rather than
    // EXPECT.
    ASSERT_TRUE(FaceOutwardNormal(body, static_cast<KROFace*>(faces[i]), p, n));
    // A torus is not convex, so no single interior point can serve for the normal check. Dropping
    // z and scaling to length R gives the nearest point of the centre circle: (0, 12, 0) maps to
    // (0, 10, 0), a distance of m. The radial vector cannot vanish, since the surface stays at
    // least R - m = 8 from the axis.
    const KROMathVector radial(p.GetX(), p.GetY(), 0.0);
    const KROMathPoint onCircle = KROMathPoint(0, 0, 0) + radial.Normalized() * R;
    EXPECT_GT((p - onCircle) * n, 0.0) << "face " << i;
    EXPECT_NEAR(p.DistanceTo(onCircle), m, 1e-9);
  }
  const auto created = Creations(journal);
  ASSERT_EQ(created.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(created[static_cast<size_t>(i)].second, i);
}

// ------------------------------------------------------------------ bad input

TEST(SolidPrimitives, DegenerateInputRaisesAndLeavesTheFactoryUnchanged) {
  FactoryScope f;
  const KROMathPoint o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const KROMathAxis axis;
  struct Case {
    const char* name;
    std::function<void()> build;
  };
  KROGeoFactory* factory = f;
  // Some cases are degenerate only by derived values. The flat cuboid's third point (1, 1, 0) lies
  // in the plane of the other two edges, so its triple product is 0. In the last torus the tube
  // centre is 1 from the axis while the tube radius is 3 - 1 = 2.
  const Case cases[] = {
      {"cuboid with a zero edge", [&] { KROSolidCuboid(factory, o, x, o, z); }},
      {"flat cuboid", [&] { KROSolidCuboid(factory, o, x, y, KROMathPoint(1, 1, 0)); }},
      {"cylinder of zero length", [&] { KROSolidCylinder(factory, x, x, 1.0); }},
      {"cylinder of zero radius", [&] { KROSolidCylinder(factory, o, z, 0.0); }},
      {"cylinder of negative radius", [&] { KROSolidCylinder(factory, o, z, -2.0); }},
      {"cylinder with Q on the axis", [&] { KROSolidCylinder(factory, o, z, KROMathPoint(0, 0, 5)); }},
      {"sphere of zero radius", [&] { KROSolidSphere(factory, o, 0.0); }},
      {"sphere of negative radius", [&] { KROSolidSphere(factory, o, -1.0); }},
      {"torus centred on its axis", [&] { KROSolidTorus(factory, axis, o, x); }},
      {"torus without tube", [&] { KROSolidTorus(factory, axis, y, y); }},
      {"torus whose tube reaches the axis", [&] { KROSolidTorus(factory, axis, y, KROMathPoint(0, 3, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is taken anew for each case, so an object left behind by one failed construction
    // is charged to that case alone.
    const int before = factory->GetNbObjects();
    const CaughtError e = CatchError(c.build);
    ASSERT_TRUE(e.raised);
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(e.key, "TopOpInInvalidGeometry");
    EXPECT_EQ(e.catalog, "BrepOps");
    EXPECT_EQ(e.number, 10);
    EXPECT_EQ(factory->GetNbObjects(), before);
  }
  // With a null factory there is no object count to compare, and the error is a different one: its
  // own key, with number 0 instead of 10.
  const CaughtError null = CatchError([&] { KROSolidSphere(nullptr, o, 1.0); });
  EXPECT_EQ(null.key, "TopOpInNull");
  EXPECT_EQ(null.number, 0);
}

}  // namespace
