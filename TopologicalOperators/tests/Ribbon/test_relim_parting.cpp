// The parting element's cell map, and the side of a parting face a
// direction points to.
#include <gtest/gtest.h>

#include <vector>

#include "KROBody.h"
#include "KROLoop.h"
#include "KROMapParting.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KRORlmClasses.h"
#include "KROSolidFixtures.h"
#include "RibbonTestSupport.h"

namespace {

// Two tests that need no ribbon run. The first fills a cell map past its capacity twice and moves
// one entry to a new cell, checking that indices follow insertion order and survive each growth.
// The second builds a one-face skin by hand, then asks which side of that face a direction points
// to as the sign, shell and face list change.
TEST(RelimPartingMap, GrowsKeepingIndicesAndData) {
  EXPECT_EQ(KROMapParting::UpToNiceModulo(24), 29);
  EXPECT_EQ(KROMapParting::UpToNiceModulo(48), 53);
  EXPECT_EQ(KROMapParting::UpToNiceModulo(2), 2);
  // The modulus need not be prime: 899 = 29 x 31 passes, while 25, 27, 49 and 51, with smaller
  // factors, are skipped.
  EXPECT_EQ(KROMapParting::UpToNiceModulo(898), 899);
  KROMapParting map(10);
  // GetCount gives buckets, Size entries. A request for 10 still gets 24, which is not rounded up
  // to 29.
  EXPECT_EQ(map.GetCount(), 24);
  // Fake cells: the map compares addresses only.
  std::vector<long> cells(60);
  auto cell = [&cells](int i) { return reinterpret_cast<KROCell*>(&cells[static_cast<size_t>(i)]); };
  // One element past its cell, so a lookup that returned the key instead of the data would fail.
  auto data = [&cells](int i) { return static_cast<void*>(&cells[static_cast<size_t>(i)] + 1); };
  for (int i = 0; i < 24; ++i) map.Insert(cell(i), data(i));
  EXPECT_EQ(map.GetCount(), 24);
  map.Insert(cell(3), data(40));  // a second time: the first data stays
  EXPECT_EQ(map.Size(), 24);
  EXPECT_EQ(map.LocateCell(cell(3)), data(3));
  map.Insert(cell(24), data(24));  // the 25th grows the table
  // 53 is UpToNiceModulo(48), twice the old 24.
  EXPECT_EQ(map.GetCount(), 53);
  for (int i = 0; i <= 24; ++i) {
    void* d = nullptr;
    EXPECT_EQ(map.Locate(cell(i), &d), i);
    EXPECT_EQ(d, data(i));
    EXPECT_EQ(map.GetCell(i), cell(i));
    EXPECT_EQ(map.GetPtr(i), data(i));
  }
  EXPECT_EQ(map.Locate(cell(50)), -1);
  EXPECT_EQ(map.LocateCell(cell(50)), nullptr);
  // Refiled under a new cell.
  map.SetCell(5, cell(55));
  EXPECT_EQ(map.LocateCell(cell(55)), data(5));
  EXPECT_EQ(map.Locate(cell(55)), 5);
  EXPECT_EQ(map.LocateCell(cell(5)), nullptr);
  for (int i = 0; i <= 24; ++i)
    if (i != 5) EXPECT_EQ(map.Locate(cell(i)), i);
  // Adds 29 entries to the 25 present; the 54th exceeds 53 buckets, and 2 x 53 = 106 rounds up to
  // 107.
  for (int i = 25; i < 54; ++i) map.Insert(cell(i), data(i));  // 54 entries: 107 buckets
  EXPECT_EQ(map.GetCount(), 107);
  EXPECT_EQ(map.Locate(cell(53)), 53);
  // Growth must rehash by the cell set through SetCell, not the one first inserted.
  EXPECT_EQ(map.LocateCell(cell(55)), data(5));
}

// The parting face z = 15 over [-5, 15] x [-5, 25], normal +z.
TEST(RelimPartingSide, DirectionsAgainstTheFaceNormal) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid skin;
  skin.body = f->CreateBody();
  skin.shell = skin.body->CreateShell(3);
  skin.body->AddDomain(skin.shell);
  // The axes are x and y, so the (u, v) corners below are plain (x, y) values and the normal is x
  // cross y = +z.
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 15), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROFace* face = skin.body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = skin.body->CreateLoop(1);
  face->AddDomain(loop);
  const double c[4][2] = {{-5, -5}, {15, -5}, {15, 25}, {-5, 25}};
  for (int k = 0; k < 4; ++k) skin.vertices.push_back(kro_test::NewVertex(f, skin.body));
  for (int k = 0; k < 4; ++k) {
    // The modulo closes the loop: k = 3 runs from (-5, 25) back to (-5, -5).
    KROPLine* pl = f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[(k + 1) % 4][0], c[(k + 1) % 4][1]), plane);
    KROEdge* e = skin.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), skin.vertices[k], skin.vertices[(k + 1) % 4]);
    face->AddBoundingCell(e, 1, loop, pl);
  }
  loop->Done();
  skin.shell->AddCell(face, 1);
  KROListPtrKROFace faces;
  faces.Append(face);
  // The argument after the list is a sign that multiplies the side; the last three are the
  // direction.
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, nullptr, faces, 1, 0, 0, 1), 1);
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, nullptr, faces, 1, 0, 0, -1), -1);
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, skin.shell, faces, 1, 1, 0, 0), 0);
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, nullptr, faces, -1, 0, 0, 1), -1);
  // Reversed in its shell, the face's side turns over.
  KRODomain* other = skin.body->CreateShell(3);
  other->AddCell(face, -1);
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, other, faces, 1, 0, 0, 1), -1);
  KROListPtrKROFace none;
  // An empty list gives 0, the same answer as a direction lying in the face.
  EXPECT_EQ(GetSideFaceVsDirection(skin.body, nullptr, none, 1, 0, 0, 1), 0);
  PLXCloseRootContainer(f);
}

}  // namespace
