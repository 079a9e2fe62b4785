// Radial iterator around vertices and the ordered cells iterator, on boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "KROBody.h"
#include "KROCubeFixture.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROOrderedCellsIter.h"
#include "KROPrimitiveFixtures.h"
#include "KRORadialIterator.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"

namespace {
using namespace kro_fixtures;

// Every face of the fan is bounded by the edge before it and the edge after it.
void ExpectConsistentFan(KRORadialIterator& it) {
  for (int32_t p = 2; p <= it.GetNCells(); p += 2) {
    KROCell* face = it.GetCell(p);
    KROCell* before = it.GetCell(p - 1);
    KROCell* after = p + 1 <= it.GetNCells() ? it.GetCell(p + 1) : it.GetCell(1);
    EXPECT_TRUE(before->IsOnBorder(face)) << p;
    EXPECT_TRUE(after->IsOnBorder(face)) << p;
  }
}

TEST(RadialIterator, ClosedFanAtABoxCorner) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  for (KROVertex* v : cube.vertices) {
    KRORadialIterator it(v, cube.body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    ASSERT_EQ(number, 1);
    EXPECT_EQ(it.GetNCells(), 6);
    EXPECT_EQ(it.IsOnBorder(d, 1), 0);
    EXPECT_EQ(it.GetNSharp(d, 1), 3);
    EXPECT_EQ(it.GetNSectors(d, 1), 3);
    for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(it.GetNFacesInSector(d, 1, s), 1);
    ExpectConsistentFan(it);
    // Walking the faces one by one goes round once.
    std::set<KROCell*> faces;
    KROFace* face = nullptr;
    for (int k = 0; k < 3; ++k) {
      face = it.NextFace(d, 1, face, 0, 0);
      ASSERT_TRUE(face);
      faces.insert(face);
    }
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_EQ(it.NextDomain(d, number), nullptr);
  }
}

TEST(RadialIterator, OpenFanAtARimCornerOfAnOpenBox) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                        KROMathPoint(0, 0, 30), false);
  // The box without its top face, as a skin.
  KROBody* body = cube.body;
  body->RemoveDomain(cube.lump);
  KROShell* skin = body->CreateShell(3);
  KROFace* top = nullptr;
  for (KROFace* face : cube.faces) {
    KROMathBox b;
    face->GetBoundingBox(b);
    if (b.GetMin(2) > 29.0) {
      top = face;
      continue;
    }
    skin->AddCell(face, 1);
  }
  ASSERT_TRUE(top);
  body->AddDomain(skin);
  body->Completed();
  int rim = 0;
  for (KROVertex* v : cube.vertices) {
    if (v->GetPoint()->GetMathPoint().GetZ() < 29.0) continue;
    ++rim;
    KRORadialIterator it(v, body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    EXPECT_EQ(it.IsOnBorder(d, 1), 1);
    EXPECT_EQ(it.GetNCells(), 5);
    EXPECT_EQ(it.GetNSharp(d, 1), 1);
    EXPECT_EQ(it.GetNSectors(d, 1), 2);
    // The fan runs from a border edge to the other one.
    EXPECT_EQ(it.GetViv(0), 2);
    EXPECT_EQ(it.GetViv(2), 2);
    ExpectConsistentFan(it);
    KROFace* faces[2];
    int16_t sides[2];
    it.GetAdjFaces(d, 1, static_cast<KROEdge*>(it.GetCell(1)), faces, sides);
    EXPECT_EQ(faces[0], nullptr);
    EXPECT_EQ(faces[1], it.GetCell(2));
    it.Reset();
    EXPECT_EQ(it.NextFace(d, 1, static_cast<KROFace*>(it.GetCell(4)), 0, 0), nullptr);
  }
  EXPECT_EQ(rim, 4);
}

// The box [0,10]^3 with three pyramidal pits in its top face, whose openings
// are triangles meeting at the face's centre V: the top face holds its outer
// loop and three inner loops, all three through V. Around V the fan is
// closed: each pit gives its two edges on the top face and the edge down to
// its apex, and its two walls through V; the top face comes three times,
// once between each pair of pits. Every edge is sharp.
TEST(RadialIterator, ClosedFanWhereThreeLoopsOfAFaceMeet) {
  FactoryScope f;
  std::vector<KROMathPoint> p = {{0, 0, 0},   {10, 0, 0},  {10, 10, 0}, {0, 10, 0},
                                 {0, 0, 10},  {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {5, 5, 10}};
  const int v = 8;
  std::vector<std::vector<std::vector<int>>> faces = {
      {{0, 3, 2, 1}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}, {{4, 5, 6, 7}}};
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 3; ++k) {
    // Opening V, P, Q counter-clockwise seen from above (P at angle a, Q at
    // a + 60 degrees), run clockwise as an inner loop; apex under its centre.
    const double a = k * 2.0 * pi / 3.0, b = a + pi / 3.0;
    const int ip = static_cast<int>(p.size()), iq = ip + 1, ia = ip + 2;
    p.emplace_back(5 + 3 * std::cos(a), 5 + 3 * std::sin(a), 10);
    p.emplace_back(5 + 3 * std::cos(b), 5 + 3 * std::sin(b), 10);
    p.emplace_back((15 + 3 * std::cos(a) + 3 * std::cos(b)) / 3.0, (15 + 3 * std::sin(a) + 3 * std::sin(b)) / 3.0, 8);
    faces[5].push_back({v, iq, ip});
    faces.push_back({{iq, v, ia}});
    faces.push_back({{ip, iq, ia}});
    faces.push_back({{v, ip, ia}});
  }
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(f, s, s.shell, p, faces);
  s.body->Completed(1, "KROTestPittedBox");
  KROFace* top = s.faces[5];
  ASSERT_EQ(top->GetNbDomains(), 4);
  EXPECT_NO_THROW(s.body->Check());
  KRORadialIterator it(s.vertices[v], s.body);
  int32_t number = 0;
  KRODomain* d = it.NextDomain(nullptr, number);
  ASSERT_EQ(number, 1);
  EXPECT_EQ(it.IsOnBorder(d, 1), 0);
  EXPECT_EQ(it.GetNCells(), 18);
  EXPECT_EQ(it.GetNSharp(d, 1), 9);
  EXPECT_EQ(it.GetNSectors(d, 1), 9);
  ExpectConsistentFan(it);
  // Each cell once, but the top face three times, never twice in a row of
  // faces: between two of its visits come a pit's two walls.
  std::map<KROCell*, int> seen;
  for (int32_t q = 1; q <= it.GetNCells(); ++q) ++seen[it.GetCell(q)];
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen[top], 3);
  for (int32_t q = 2; q <= it.GetNCells(); q += 2) {
    if (it.GetCell(q) != top) continue;
    const int32_t after = q + 2 > it.GetNCells() ? q + 2 - it.GetNCells() : q + 2;
    const int32_t later = after + 2 > it.GetNCells() ? after + 2 - it.GetNCells() : after + 2;
    EXPECT_NE(it.GetCell(after), top) << q;
    EXPECT_NE(it.GetCell(later), top) << q;
  }
}

// At each vertex of the cylinder primitive the two circle arcs are sharp and
// the line between the two lateral halves is smooth (the halves lie on one
// surface): a closed fan of 3 edges and 3 faces in 2 sectors.
TEST(RadialIterator, SmoothLineBetweenTheHalvesOfACylinder) {
  FactoryScope f;
  kro_test::Solid s = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 5), 2.0);
  for (KROVertex* v : s.vertices) {
    KRORadialIterator it(v, s.body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    EXPECT_EQ(it.GetNCells(), 6);
    EXPECT_EQ(it.GetNSharp(d, 1), 2);
    EXPECT_EQ(it.GetNSectors(d, 1), 2);
    ExpectConsistentFan(it);
  }
}

TEST(OrderedCellsIter, BoxCellsOnceEach) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  const struct {
    int16_t dim;
    size_t count;
  } cases[] = {{0, 8}, {1, 12}, {2, 6}, {3, 1}};
  for (const auto& c : cases) {
    KROOrderedCellsIter it(cube.body, c.dim);
    std::set<KROCell*> seen;
    size_t n = 0;
    while (KROCell* cell = it.Next()) {
      EXPECT_EQ(cell->GetDimension(), c.dim);
      seen.insert(cell);
      ++n;
    }
    EXPECT_EQ(n, c.count) << "dim " << c.dim;
    EXPECT_EQ(seen.size(), c.count);
    EXPECT_EQ(it.Next(), nullptr);
  }
  // All dimensions in pre-order: each cell once, before the cells bounding it.
  KROOrderedCellsIter all(cube.body);
  std::map<int, int> counts;
  std::set<KROCell*> seen;
  while (KROCell* cell = all.Next()) {
    EXPECT_TRUE(seen.insert(cell).second);
    ++counts[cell->GetDimension()];
  }
  EXPECT_EQ(counts[0], 8);
  EXPECT_EQ(counts[1], 12);
  EXPECT_EQ(counts[2], 6);
  EXPECT_EQ(counts[3], 1);
}

TEST(OrderedCellsIter, EdgesOfAShellCarryTheFirstFacesOrientation) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROOrderedCellsIter it(static_cast<KRODomain*>(cube.shell), 1);
  int n = 0;
  int16_t o = 0;
  while (it.NextEdge(&o)) {
    EXPECT_TRUE(o == 1 || o == -1);
    ++n;
  }
  EXPECT_EQ(n, 12);
  // Vertices lie two dimensions below the faces: no orientation.
  KROOrderedCellsIter vertices(static_cast<KRODomain*>(cube.shell), 0);
  while (vertices.Next(&o)) EXPECT_EQ(o, 0);
  // A skip call-back hiding one face: its edges still come through the others.
  KROOrderedCellsIter faces(static_cast<KRODomain*>(cube.shell), 2);
  faces.SetFilter([](KROCell* c, void* data) -> int16_t { return c == data ? 1 : 0; }, cube.faces[0]);
  int nf = 0;
  while (faces.Next()) ++nf;
  EXPECT_EQ(nf, 5);
}

TEST(OrderedCellsIter, WrongTypedCallRaisesShellFailure) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROOrderedCellsIter it(cube.body, 1);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { it.NextFace(); });
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_EQ(e.number, 13);
  quiet.End();
  EXPECT_NE(quiet.out.find("BFTIER 2903 in "), std::string::npos);
}

TEST(ThickUtil, FaceOrientationInBodyAndInvertSide) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  for (KROFace* face : cube.faces) {
    EXPECT_EQ(KROhkUtil::GetFaceOrientationInBody(face, cube.body, 0), 1);
    EXPECT_EQ(KROhkUtil::GetFaceOrientationInBody(face, cube.body, 1), -1);
  }
  EXPECT_EQ(KROhkUtil::InvertSide(1), -1);
  EXPECT_EQ(KROhkUtil::InvertSide(-1), 1);
  EXPECT_EQ(KROhkUtil::InvertSide(2), 2);
}

}  // namespace
