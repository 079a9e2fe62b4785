// Curved solids built cell by cell: the checker, loop areas and enclosed
// volumes against their closed forms.
#include "BrepFixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "KROBodyChecker.h"
#include "KROBoundaryIterator.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTypeCodes.h"
#include "KROKernelErrors.h"
#include "KROLoop.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROTransfoManager.h"
#include "KROVertexRadialIterator.h"

namespace {

class BrepSolidTest : public BrepTest {};

// The one loop of a face.
KROLoop* LoopOf(KROFace* face) { return static_cast<KROLoop*>(face->GetDomain(1)); }

std::vector<KROCell*> Fan(KROVertex* v, KROBody* body) {
  std::vector<KROCell*> out;
  KROVertexRadialIterator* it = v->CreateRadialIterator(body);
  while (KROCell* c = it->Next()) out.push_back(c);
  delete it;
  return out;
}

TEST_F(BrepSolidTest, CylinderHalvesCloseAroundTheAxis) {
  const double r = 1.5, h = 2.0;
  const KROMathPoint base(1, -2, 0.5);
  kro_test::Solid s = kro_test::BuildCylinder(factory, base, base + KROMathVector(0, 0, h), r);
  KROBodyChecker checker(s.body);
  ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(s.shell), 2);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), KROPI * r * r * h, 1e-11 * KROPI * r * r * h);
  EXPECT_EQ(checker.GetVolume(), KROBodyChecker::ComputeVolume(s.body));
  const double areas[4] = {KROPI * r * r, KROPI * r * r, KROPI * r * h, KROPI * r * h};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(LoopOf(s.faces[i])->CalcArea(), areas[i], 1e-9 * areas[i]) << "face " << i;
  // The seam at angle 0 bounds both halves, with opposite sides.
  EXPECT_EQ(s.edges[4]->GetSideOnFace(s.faces[2]), -1);
  EXPECT_EQ(s.edges[4]->GetSideOnFace(s.faces[3]), 1);
  // At a bottom vertex: three edges and three faces, alternating.
  std::vector<KROCell*> fan = Fan(s.vertices[0], s.body);
  ASSERT_EQ(fan.size(), 6u);
  for (size_t i = 0; i < fan.size(); ++i) EXPECT_EQ(fan[i]->GetDimension(), i % 2 == 0 ? 1 : 2);
}

// The lateral face of the seamed cylinder runs E1, E2, E5 (+1), E4 (-1),
// E3 (-1), E5 (-1): its seam is used twice. The orientation given on entry
// picks the use whose neighbours are asked for; 0, or an orientation the
// edge is not used with, gives the first use, as for an edge used once.
TEST_F(BrepSolidTest, LoopNeighboursOfEachUseOfASeam) {
  kro_test::Solid s = kro_test::BuildSeamedCylinder(factory, KROMathPoint(1, -2, 0.5), KROMathPoint(1, -2, 3), 1.5);
  KROFace* side = s.faces[2];
  ASSERT_EQ(s.edges[4]->GetSideOnFace(side), 2);
  const struct {
    int edge;
    int16_t given, direction;
    bool previous;
    int expected;
    int16_t orientation;
  } cases[] = {
      {4, 1, 1, false, 3, -1},  {4, 1, 1, true, 1, 1},    {4, -1, 1, false, 0, 1},  {4, -1, 1, true, 2, -1},
      {4, 1, -1, false, 1, 1},  {4, -1, -1, false, 2, -1}, {4, 1, -1, true, 3, -1}, {4, -1, -1, true, 0, 1},
      {4, 0, 1, false, 3, -1},  {4, 2, 1, false, 3, -1},  {1, 1, 1, false, 4, 1},   {1, -1, 1, false, 4, 1},
      {3, -1, 1, false, 2, -1}, {0, 1, -1, false, 4, -1}, {2, -1, 1, false, 4, -1},
  };
  for (const auto& k : cases) {
    KROEdge* next = nullptr;
    int16_t o = k.given;
    if (k.previous)
      s.edges[k.edge]->GetPreviousInLoop(k.direction, side, &next, &o);
    else
      s.edges[k.edge]->GetNextInLoop(k.direction, side, &next, &o);
    EXPECT_EQ(next, s.edges[k.expected]) << "edge " << k.edge << " given " << k.given << " direction " << k.direction
                                         << (k.previous ? " previous" : " next");
    EXPECT_EQ(o, k.orientation) << "edge " << k.edge << " given " << k.given;
  }
  // Walking the loop from each use of the seam comes back to it after six
  // steps, through every use once.
  for (int16_t start : {int16_t(1), int16_t(-1)}) {
    KROEdge* at = s.edges[4];
    int16_t o = start;
    std::vector<std::pair<KROEdge*, int16_t>> seen;
    for (int step = 0; step < 6; ++step) {
      seen.emplace_back(at, o);
      KROEdge* next = nullptr;
      at->GetNextInLoop(1, side, &next, &o);
      at = next;
    }
    EXPECT_EQ(at, s.edges[4]);
    EXPECT_EQ(o, start);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 6) << start;
  }
}

TEST_F(BrepSolidTest, SphereTrianglesMeetAtThePoles) {
  const double r = 2.0;
  kro_test::Solid s = kro_test::BuildSphere(factory, KROMathPoint(0.5, 0.25, -1), r);
  KROBodyChecker checker(s.body);
  ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(s.shell), 2);
  const double volume = 4.0 / 3.0 * KROPI * r * r * r;
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), volume, 1e-11 * volume);
  EXPECT_NEAR(checker.GetVolume(), volume, 1e-11 * volume);
  // Each face covers a quarter of the parameter box of the sphere.
  for (KROFace* f : s.faces) EXPECT_NEAR(LoopOf(f)->CalcArea(), KROPI * r * KROPI * r / 2, 1e-9);
  // At the north pole: E1 and E2 with the two northern faces.
  std::vector<KROCell*> fan = Fan(s.vertices[2], s.body);
  ASSERT_EQ(fan.size(), 4u);
  for (KROCell* c : fan) EXPECT_TRUE(c == s.edges[0] || c == s.edges[1] || c == s.faces[0] || c == s.faces[1]);
  // Breaking one face's side is caught here too.
  kro_test::Solid t = kro_test::BuildSphere(factory, KROMathPoint(0, 0, 0), r, 0);
  t.volume->RemoveBoundingCell(t.faces[3]);
  t.volume->AddBoundingCell(t.faces[3], 1, t.shell);
  KROBodyChecker broken(t.body);
  EXPECT_EQ(broken.Run(), 9);
  EXPECT_STREQ(broken.GetKey(), "TopObIntShellOrientation");
}

// The enclosed volume of solids on every kind of elementary surface, turned
// off the axes and moved off the origin (the flux's parts then change sign
// over the faces), against their closed forms: the torus turned about its
// axis and through both parameters, the cone whose parameter along its base
// is a length, the frustum, the cylinder and the ball.
TEST_F(BrepSolidTest, EnclosedVolumesOfTurnedElementarySolids) {
  const KROMathAxis turned(KROMathPoint(1.5, -2.0, 0.75),
                           KROMathDirection(0.36, 0.48, 0.8), KROMathDirection(0.8, -0.6, 0.0),
                           KROMathDirection(0.48, 0.64, -0.6));
  const KROMathPoint b(1.0, -0.5, 2.0), t(-1.0, 2.5, 4.0);
  const double h = b.DistanceTo(t), r = 1.25, rTop = 0.5, R = 3.0, m = 0.75;
  struct Row {
    const char* name;
    kro_test::Solid solid;
    double volume;
  };
  const Row rows[] = {
      {"torus", kro_test::BuildTorus(factory, turned, R, m), 2.0 * KROPI * KROPI * R * m * m},
      {"cone", kro_test::BuildCone(factory, b, t, r), KROPI * r * r * h / 3.0},
      {"frustum", kro_test::BuildCylinder(factory, b, t, r, 1, rTop), KROPI * h * (r * r + r * rTop + rTop * rTop) / 3.0},
      {"cylinder", kro_test::BuildCylinder(factory, b, t, r), KROPI * r * r * h},
      {"ball", kro_test::BuildSphere(factory, turned, r), 4.0 / 3.0 * KROPI * r * r * r},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROBodyChecker checker(row.solid.body);
    ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
    EXPECT_NEAR(checker.GetVolume(), row.volume, 1e-11 * row.volume);
  }
}

// A zone of a ball between two parallels, whose seam runs over part of the
// meridian only (the sphere's parameters are lengths along it), on axes
// along z and oblique, thin and nearly whole: the enclosed volume
// pi (2 h r^2 - 2 h^3 / 3) against the checker's.
TEST_F(BrepSolidTest, EnclosedVolumesOfZonesOfBalls) {
  struct Row {
    KROMathPoint centre;
    KROMathVector axis;
    double r, h;
  };
  const Row rows[] = {
      {KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 10.0, 5.0},
      {KROMathPoint(1.5, -2.0, 0.75), KROMathVector(0.36, 0.48, 0.8), 2.5, 0.3},
      {KROMathPoint(-7.0, 4.0, 2.0), KROMathVector(2.0, -6.0, 3.0) / 7.0, 4.0, 3.9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.h);
    kro_test::Solid s = kro_test::BuildBarrel(factory, row.centre, row.axis, row.r, row.h);
    const double volume = KROPI * (2.0 * row.h * row.r * row.r - 2.0 * row.h * row.h * row.h / 3.0);
    KROBodyChecker checker(s.body);
    ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
    EXPECT_NEAR(checker.GetVolume(), volume, 1e-11 * volume);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), volume, 1e-11 * volume);
  }
}

TEST_F(BrepSolidTest, FullDuplicationOfACylinderStaysValid) {
  kro_test::Solid s = kro_test::BuildCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 3), 1.0);
  KROSmartBodyDuplicator dup(s.body, nullptr);
  dup.SetFullDuplication(1);
  dup.Run();
  KROBodyChecker checker(dup.GetResult());
  EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(dup.GetResult()), 3.0 * KROPI, 1e-8);
  EXPECT_NE(static_cast<KROFace*>(dup.GetDuplicateCell(s.faces[2]))->GetSurface(), s.faces[2]->GetSurface());
}

// A moved duplication copies every piece of geometry moved as it is made:
// the copy is the one a full duplication moved in place afterwards gives,
// its vertices are the source's moved, its volume the source's times the
// ratio cubed, and the source is left as it was.
TEST_F(BrepSolidTest, MovedDuplicationIsTheFullCopyMovedAfterwards) {
  const KROMathAxis turned(KROMathPoint(1.5, -2.0, 0.75), KROMathDirection(0.36, 0.48, 0.8),
                           KROMathDirection(0.8, -0.6, 0.0), KROMathDirection(0.48, 0.64, -0.6));
  const KROMathPoint b(1.0, -0.5, 2.0), t(-1.0, 2.5, 4.0);
  const double ratio = 1.5;
  const KROMathTransformation move =
      KROMathTransformation::Translation(KROMathVector(-3.0, 4.5, 1.25)) *
      KROMathTransformation::Rotation(KROMathPoint(0.5, 1.0, -2.0), KROMathVector(0.2, -0.7, 0.4), 2.1) *
      KROMathTransformation::Scaling(KROMathPoint(0.25, 0.5, 0.75), ratio);
  struct Row {
    const char* name;
    kro_test::Solid solid;
  };
  const Row rows[] = {
      {"torus", kro_test::BuildTorus(factory, turned, 3.0, 0.75)},
      {"cone", kro_test::BuildCone(factory, b, t, 1.25)},
      {"cylinder", kro_test::BuildCylinder(factory, b, t, 1.25)},
      {"ball", kro_test::BuildSphere(factory, turned, 1.25)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kro_test::Solid& s = row.solid;
    const double volume = KROBodyChecker::ComputeVolume(s.body);
    std::vector<KROMathPoint> points;
    for (KROVertex* v : s.vertices) points.push_back(v->GetPoint()->GetMathPoint());

    KROSmartBodyDuplicator moved(s.body, nullptr);
    moved.SetTransformation(move);
    moved.Run();
    KROSmartBodyDuplicator copied(s.body, nullptr);
    copied.SetFullDuplication(1);
    copied.Run();
    {
      std::vector<KROGeometry*> links;
      copied.GetResult()->GetLinks(links, 2);
      KROTransfoManager mover(move, factory, 2);
      // Geometry moves; cells and domains map to themselves.
      for (KROGeometry* g : links)
        mover.Add(g, g->IsATypeOf(0x2000002) || g->IsATypeOf(0x3000002) || g->IsATypeOf(0x4000002) ||
                             g->IsATypeOf(0x6000002)
                         ? nullptr
                         : g);
      mover.Run();
    }

    KROBodyChecker checker(moved.GetResult());
    ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(moved.GetResult()), ratio * ratio * ratio * volume, 1e-9 * volume);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(moved.GetResult()), KROBodyChecker::ComputeVolume(copied.GetResult()),
                1e-12 * volume);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), volume, 1e-12 * volume);
    for (size_t i = 0; i < s.vertices.size(); ++i) {
      const KROMathPoint image = static_cast<KROVertex*>(moved.GetDuplicateCell(s.vertices[i]))->GetPoint()->GetMathPoint();
      const KROMathPoint other = static_cast<KROVertex*>(copied.GetDuplicateCell(s.vertices[i]))->GetPoint()->GetMathPoint();
      EXPECT_LT(image.DistanceTo(move * points[i]), 1e-9);
      EXPECT_LT(image.DistanceTo(other), 1e-12);
      EXPECT_EQ(s.vertices[i]->GetPoint()->GetMathPoint().DistanceTo(points[i]), 0.0);
    }
    for (KROFace* f : s.faces)
      EXPECT_NE(static_cast<KROFace*>(moved.GetDuplicateCell(f))->GetSurface(), f->GetSurface());
  }
}

// A moved duplication is refused, before anything is copied, for a mirror
// through a plane or a point, a value that is not finite and an affinity.
TEST_F(BrepSolidTest, MovedDuplicationRefusesWhatIsNotAPositiveSimilitude) {
  kro_test::Solid s = kro_test::BuildCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 3), 1.0);
  const double nan = std::nan("");
  const KROMathTransformation refused[] = {
      KROMathTransformation::Mirror(KROMathPlane(KROMathPoint(0, 0, 1), KROMathVector(0.6, 0.0, 0.8))),
      KROMathTransformation::Mirror(KROMathPoint(1, 2, 3)),
      KROMathTransformation::Translation(KROMathVector(1.0, nan, 0.0)),
      KROMathTransformation(KROMathVector(2, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1),
                            KROMathVector(0, 0, 0)),
  };
  const int before = factory->GetNbObjects();
  for (size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i) {
    SCOPED_TRACE(i);
    KROSmartBodyDuplicator dup(s.body, nullptr);
    std::string key;
    KRO_TRY { dup.SetTransformation(refused[i]); }
    KRO_CATCH(KROGeoObInError, e) { key = e->GetMsgId(); }
    KRO_ENDTRY
    EXPECT_EQ(key, "GeoObInTransformation");
  }
  EXPECT_EQ(factory->GetNbObjects(), before);
}

// Border edges of face sets: counted against the cells each set bounds.
std::vector<KROCell*> Border(KROBody* body, const std::vector<KROCell*>& faces) {
  KROListPtrKROCell in, out;
  for (KROCell* f : faces) in.Append(f);
  body->SelectEdgesFromFaces(in, out);
  std::vector<KROCell*> edges;
  for (int i = 1; i <= out.Size(); ++i) edges.push_back(out[i]);
  return edges;
}

TEST_F(BrepSolidTest, BorderEdgesOfFaceSets) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  std::vector<KROCell*> all(box.faces.begin(), box.faces.end());
  EXPECT_TRUE(Border(box.body, all).empty());  // a closed shell
  // One face: its four edges in loop order; two neighbours: 4 + 4 - 2.
  std::vector<KROCell*> one = Border(box.body, {box.faces[0]});
  ASSERT_EQ(one.size(), 4u);
  KROLoop* loop = LoopOf(box.faces[0]);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(one[static_cast<size_t>(i - 1)], loop->GetCell(i)) << i;
  std::vector<KROCell*> firstFive(all.begin(), all.end() - 1);
  EXPECT_EQ(Border(box.body, firstFive).size(), 4u);  // the rim of the missing face
  EXPECT_EQ(Border(box.body, {box.faces[0], box.faces[0]}).size(), 4u);  // listed twice, counted once
  int adjacentPairs = 0;
  for (size_t j = 1; j < box.faces.size(); ++j) {
    const size_t n = Border(box.body, {box.faces[0], box.faces[j]}).size();
    EXPECT_TRUE(n == 6u || n == 8u) << j;
    adjacentPairs += n == 6u ? 1 : 0;
  }
  EXPECT_EQ(adjacentPairs, 4);

  // A skin gives its free edges; the seam of a cylinder skin is inside.
  kro_test::Solid rect = kro_test::BuildRectangleSkin(factory, 0, 0, 2, 3);
  EXPECT_EQ(Border(rect.body, {rect.faces[0]}).size(), 4u);
  kro_test::Solid tube = kro_test::BuildCylinderSkin(factory, 1.0, 2.0);
  std::vector<KROCell*> rims = Border(tube.body, {tube.faces[0]});
  ASSERT_EQ(rims.size(), 4u);
  EXPECT_EQ(std::count(rims.begin(), rims.end(), tube.edges[4]), 0);

  // Faces of two shells, of another body, null entries, no face: nothing.
  kro_test::Solid hollow = kro_test::BuildBoxWithCavity(factory, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                        KROMathVector(0, 10, 0), KROMathVector(0, 0, 10),
                                                        KROMathPoint(2, 2, 2), KROMathVector(2, 0, 0),
                                                        KROMathVector(0, 2, 0), KROMathVector(0, 0, 2));
  std::vector<KROCell*> cavity(hollow.faces.begin() + 6, hollow.faces.end());
  EXPECT_TRUE(Border(hollow.body, cavity).empty());
  EXPECT_EQ(Border(hollow.body, {hollow.faces[6]}).size(), 4u);
  EXPECT_TRUE(Border(hollow.body, {hollow.faces[0], hollow.faces[6]}).empty());
  EXPECT_TRUE(Border(hollow.body, {box.faces[0]}).empty());
  EXPECT_TRUE(Border(box.body, {box.faces[0], nullptr}).empty());
  EXPECT_TRUE(Border(box.body, {}).empty());
}

// A solid of revolution about the axis through b along d: a zone of a
// cylinder, cone, sphere or torus between two whole circles of its lateral
// surface, closed by two discs. Each rim is one closed edge with one vertex,
// the seam at angle 0 is used twice by the lateral face. With `mirrored` the
// bottom rim's pcurve on the lateral face runs the other way round (u from
// the period back to 0): its ends still meet the rim's vertex.
enum class Zone { Cylinder, Cone, Sphere, Torus };
kro_test::Solid BuildZone(KROGeoFactory* f, Zone kind, const KROMathPoint& b, const KROMathVector& d, bool mirrored) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const KROMathDirection dir(d);
  const KROMathPlane base(b, dir);
  const KROMathAxis axis(b, base.GetFirstDirection(), base.GetSecondDirection(), dir);
  // The lateral surface, the period of u, the rims' v, and each rim's
  // radius and height along the axis.
  KROSurface* side = nullptr;
  double period = 0.0, v[2] = {0.0, 0.0}, radius[2] = {0.0, 0.0}, height[2] = {0.0, 0.0};
  switch (kind) {
    case Zone::Cylinder:
      side = f->CreateCylinder(axis, 1.5, 0.0, 2.0, 0.0, 2.0 * KROPI);
      period = 3.0 * KROPI;
      v[1] = height[1] = 2.0;
      radius[0] = radius[1] = 1.5;
      break;
    case Zone::Cone: {
      // Radii 2 and 1 over a height of 3: the slant length along v.
      const double half = std::atan2(-1.0, 3.0), slant = std::hypot(3.0, 1.0);
      side = f->CreateCone(axis, 2.0, KROPI / 2.0 - half, 0.0, 2.0 * KROPI, 0.0, slant);
      period = 4.0 * KROPI;
      v[1] = slant;
      radius[0] = 2.0;
      radius[1] = 1.0;
      height[1] = 3.0;
      break;
    }
    case Zone::Sphere: {
      // Latitudes -30 and 45 degrees on a sphere of radius 2 (v in arc length).
      side = f->CreateSphere(axis, 2.0, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
      period = 4.0 * KROPI;
      const double lat[2] = {-KROPI / 6.0, KROPI / 4.0};
      for (int k = 0; k < 2; ++k) {
        v[k] = 2.0 * lat[k];
        radius[k] = 2.0 * std::cos(lat[k]);
        height[k] = 2.0 * std::sin(lat[k]);
      }
      break;
    }
    case Zone::Torus: {
      // The outer half of a torus R = 3, m = 1 between angles -60 and 30
      // degrees round its tube (u and v in units of R and m).
      side = f->CreateTorus(axis, 3.0, 0.0, 2.0 * KROPI, 1.0, -KROPI / 2.0, KROPI / 2.0);
      period = 6.0 * KROPI;
      const double a[2] = {-KROPI / 3.0, KROPI / 6.0};
      for (int k = 0; k < 2; ++k) {
        v[k] = a[k];
        radius[k] = 3.0 + std::cos(a[k]);
        height[k] = std::sin(a[k]);
      }
      break;
    }
  }
  KROPlane* discs[2] = {f->CreatePlane(KROMathPlane(b + height[0] * KROMathVector(dir), dir)),
                        f->CreatePlane(KROMathPlane(b + height[1] * KROMathVector(dir), dir))};
  // F1 top disc, F2 bottom disc, F3 the lateral face.
  for (int i = 0; i < 3; ++i) {
    s.faces.push_back(s.body->CreateFace());
    s.faces[i]->SetSurface(i == 0 ? discs[1] : i == 1 ? discs[0] : side, 1);
  }
  std::vector<KROLoop*> loops;
  for (KROFace* face : s.faces) {
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  // E1 the bottom rim, E2 the top rim, E3 the seam; N1 bottom, N2 top.
  for (int i = 0; i < 3; ++i) s.edges.push_back(s.body->CreateEdge());
  for (int i = 0; i < 2; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), side);
  };
  KROPCurve* onDisc[2] = {f->CreatePCircle(radius[0], KROSurParam(0.0, 0.0), 0.0, 2.0 * KROPI, discs[0]),
                          f->CreatePCircle(radius[1], KROSurParam(0.0, 0.0), 0.0, 2.0 * KROPI, discs[1])};
  KROPCurve* onSide[2] = {line(0.0, v[0], period, v[0]), line(0.0, v[1], period, v[1])};
  KROPCurve* seamLeft = line(0.0, v[0], 0.0, v[1]);
  KROPCurve* seamRight = line(period, v[0], period, v[1]);
  std::vector<kro_test::EdgeGeometry> geo;
  for (int e = 0; e < 2; ++e) {
    geo.push_back(kro_test::MakeEdgeGeometry(f, {onDisc[e], onSide[e]}));
    kro_test::BindEdge(s.edges[e], geo[e], s.vertices[e], s.vertices[e]);
  }
  geo.push_back(kro_test::MakeEdgeGeometry(f, {seamLeft, seamRight}));
  kro_test::BindEdge(s.edges[2], geo[2], s.vertices[0], s.vertices[1]);
  KROPCurve* bottomOnSide = mirrored ? line(period, v[0], 0.0, v[0]) : onSide[0];
  struct Use {
    int face, edge;
    int16_t orientation;
    KROPCurve* pcurve;
  };
  const Use uses[] = {{0, 1, 1, onDisc[1]},  {1, 0, 1, onDisc[0]},  {2, 0, 1, bottomOnSide},
                      {2, 2, 1, seamRight}, {2, 1, -1, onSide[1]}, {2, 2, -1, seamLeft}};
  for (const Use& u : uses) {
    s.faces[u.face]->AddBoundingCell(s.edges[u.edge], u.orientation, loops[u.face], nullptr);
    s.edges[u.edge]->SetGeometryOnFace(s.faces[u.face], u.orientation, u.pcurve, geo[u.edge].start,
                                       geo[u.edge].end);
  }
  for (KROLoop* loop : loops) loop->Done();
  const int16_t sides[3] = {-1, 1, -1};
  for (int fi = 0; fi < 3; ++fi) s.volume->AddBoundingCell(s.faces[fi], sides[fi], s.shell, nullptr);
  s.body->Completed(1, "KROTestZone");
  return s;
}

// A pcurve meeting its closed edge's vertex at both ends but running the
// other way round the rim is refused; the sound zones pass, in place and
// turned 30 degrees about (1, 2, 3) and moved by (7, -4, 2).
TEST_F(BrepSolidTest, RimPCurveRunningTheOtherWayRoundIsRefused) {
  const KROMathVector k(1.0 / std::sqrt(14.0), 2.0 / std::sqrt(14.0), 3.0 / std::sqrt(14.0));
  const double c = std::cos(KROPI / 6.0), sn = std::sin(KROPI / 6.0);
  auto turn = [&](const KROMathVector& x) { return c * x + sn * (k ^ x) + (1.0 - c) * (k * x) * k; };
  const KROMathVector move(7.0, -4.0, 2.0);
  for (Zone kind : {Zone::Cylinder, Zone::Cone, Zone::Sphere, Zone::Torus}) {
    for (bool turned : {false, true}) {
      const KROMathPoint b0(0.5, -1.0, 0.25);
      const KROMathVector b0v(b0.GetX(), b0.GetY(), b0.GetZ());
      const KROMathVector bv = turned ? turn(b0v) + move : b0v;
      const KROMathPoint b(bv.GetX(), bv.GetY(), bv.GetZ());
      const KROMathVector d = turned ? turn(KROMathVector(0, 0, 1)) : KROMathVector(0, 0, 1);
      const int row = static_cast<int>(kind);
      kro_test::Solid sound = BuildZone(factory, kind, b, d, false);
      KROBodyChecker good(sound.body);
      EXPECT_EQ(good.Run(), 0) << "zone " << row << " turned " << turned << ": " << good.GetMessage();
      kro_test::Solid broken = BuildZone(factory, kind, b, d, true);
      KROBodyChecker bad(broken.body);
      EXPECT_EQ(bad.Run(), 15) << "zone " << row << " turned " << turned << ": " << bad.GetMessage();
      EXPECT_STREQ(bad.GetKey(), "TopObIntPCurveCourse") << "zone " << row;
      EXPECT_EQ(bad.GetFaultyObject(), static_cast<KROGeometry*>(broken.edges[0])) << "zone " << row;
    }
  }
}

// An arc's pcurve running along the other arc of its circle between the
// same vertices (the bottom half-circle of the cylinder primitive laid on
// the lateral half of angles pi to 2 pi, traversed backwards).
TEST_F(BrepSolidTest, ArcPCurveAlongTheOtherArcIsRefused) {
  const double r = 1.5;
  kro_test::Solid s = kro_test::BuildCylinder(factory, KROMathPoint(7, -4, 2), KROMathPoint(8, -2, 5), r, 0);
  KROBodyChecker sound(s.body);
  ASSERT_EQ(sound.Run(), 0) << sound.GetMessage();
  KROSurface* side = s.faces[2]->GetSurface();
  KROPCurve* other = factory->CreatePLine(KROSurParam(2.0 * KROPI * r, 0.0), KROSurParam(KROPI * r, 0.0), side);
  KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
  s.edges[0]->GetPointsOnFace(s.faces[2], 1, &p1, &p2);
  s.edges[0]->SetGeometryOnFace(s.faces[2], 1, other, p1, p2);
  KROBodyChecker checker(s.body);
  EXPECT_EQ(checker.Run(), 15) << checker.GetMessage();
  EXPECT_STREQ(checker.GetKey(), "TopObIntPCurveCourse");
  EXPECT_EQ(checker.GetFaultyObject(), static_cast<KROGeometry*>(s.edges[0]));
}

}  // namespace

namespace {

// A cubic spline of n spans over the pcurve's parameters [t0, t1] running
// along the same segment from uv(t0) to uv(t1), its poles at the squares of
// the Greville abscissae: the same course, travelled unevenly.
KROPCurve* UnevenAlong(KROGeoFactory* f, KROSurface* surface, double t0, double t1, const KROMathPoint2D& a,
                       const KROMathPoint2D& b, int n) {
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  const KROMathPoint2D& first = t0 < t1 ? a : b;
  const KROMathPoint2D& last = t0 < t1 ? b : a;
  std::vector<double> knots;
  std::vector<int> mults;
  std::vector<double> flat(4, 0.0);
  for (int i = 0; i <= n; ++i) {
    knots.push_back(lo + (hi - lo) * i / n);
    mults.push_back(i == 0 || i == n ? 4 : 1);
    if (i > 0 && i < n) flat.push_back(static_cast<double>(i) / n);
  }
  flat.insert(flat.end(), 4, 1.0);
  std::vector<KROMathPoint2D> poles;
  for (int i = 0; i < n + 3; ++i) {
    const double g = (flat[i + 1] + flat[i + 2] + flat[i + 3]) / 3.0, s = g * g;
    poles.emplace_back(first.GetX() + s * (last.GetX() - first.GetX()), first.GetY() + s * (last.GetY() - first.GetY()));
  }
  return f->CreatePNurbs(surface, KROKnotVector(3, 0, knots, mults), poles);
}

}  // namespace

// Solids whose straight pcurves are all replaced by splines of many spans
// along the same segments, travelled unevenly: the enclosed volume is the
// solid's own (the flux read span by span through the spline's parameter
// and speed), on a turned cube off the origin, where every face's flux
// counts, and on an oblique cylinder, where the generatrices are the only
// pcurves along the axis.
TEST_F(BrepSolidTest, EnclosedVolumesOverUnevenSplinePCurves) {
  const double a = 1.75, r = 1.25;
  const KROMathPoint b(7.0, -4.0, 2.0), t(8.0, -2.0, 5.0);
  struct Row {
    const char* name;
    kro_test::Solid solid;
    double volume;
  };
  const Row rows[] = {
      {"cube", kro_test::BuildTurnedCube(factory, KROMathPoint(3.0, -2.0, 1.5), a, 0.4, 0.7, 0), a * a * a},
      {"cylinder", kro_test::BuildCylinder(factory, b, t, r, 0), KROPI * r * r * b.DistanceTo(t)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int replaced = 0;
    // Each loop's area in its surface's parameters, along the straight
    // pcurves in closed form, is the area along the splines that replace
    // them (read span by span).
    std::vector<std::pair<KROLoop*, double>> areas;
    for (KROFace* face : row.solid.faces) {
      KROLoop* loop = LoopOf(face);
      areas.emplace_back(loop, loop->CalcArea());
      std::vector<std::pair<KROEdge*, int16_t>> uses;
      KROBoundaryIterator* it = face->CreateBoundaryIterator();
      int16_t side = 0;
      while (KROCell* c = it->Next(&side)) uses.emplace_back(static_cast<KROEdge*>(c), side);
      delete it;
      for (const auto& [edge, use] : uses) {
        KROCrvParam t0, t1;
        KROPCurve* line = edge->GetGeometryOnFace(face, use, nullptr, &t0, &t1);
        if (!line || !line->IsATypeOf(KROTypePLine)) continue;
        KROMathPoint2D p0, p1;
        line->EvaluateUV(t0.GetParam(), &p0);
        line->EvaluateUV(t1.GetParam(), &p1);
        KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
        edge->GetPointsOnFace(face, use, &start, &end);
        const int spans = 9;
        edge->SetGeometryOnFace(face, use,
                                UnevenAlong(factory, face->GetSurface(), t0.GetParam(), t1.GetParam(), p0, p1, spans),
                                start, end);
        ++replaced;
      }
    }
    EXPECT_GT(replaced, 0);
    for (const auto& [loop, area] : areas) EXPECT_NEAR(loop->CalcArea(), area, 1e-12 * std::fabs(area) + 1e-12);
    KROBodyChecker checker(row.solid.body);
    ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
    EXPECT_NEAR(checker.GetVolume(), row.volume, 1e-11 * row.volume);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(row.solid.body), row.volume, 1e-11 * row.volume);
  }
}
