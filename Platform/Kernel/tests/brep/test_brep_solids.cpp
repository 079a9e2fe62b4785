// Curved solids built cell by cell: the checker, loop areas and enclosed
// volumes against their closed forms.
#include "BrepFixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "KROBodyChecker.h"
#include "KROKernelErrors.h"
#include "KROLoop.h"
#include "KROMathVector.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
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

}  // namespace
