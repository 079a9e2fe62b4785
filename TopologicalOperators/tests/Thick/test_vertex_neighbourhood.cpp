// Radial iterator around vertices and the ordered cells iterator, on boxes.
#include <gtest/gtest.h>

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
