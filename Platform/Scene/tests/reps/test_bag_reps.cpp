/*
 * Tests meshes, bags and the VZM file format together. The mesh and bag tests check volumes,
 * refused input, composed placements and copied attributes on small shapes with known answers. The
 * file tests write a tree, read it back for an exact comparison, then damage the bytes at chosen
 * offsets and check which error key is raised. Those offsets follow the file layout, so a format
 * change must update them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROMeshFixtures.h"
#include "KROSceneErrors.h"
#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROVzmFile.h"

namespace {

// The axis-aligned box [x0,x1]x[y0,y1]x[z0,z1] as 12 outward triangles.
std::unique_ptr<KROSurfacicRep> Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return kro_test_support::BoxMesh(x0, y0, z0, x1, y1, z1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on file before a test
// reads them back.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs f and gives the message key of the scene error it raises. Other exception types are not
// caught and fail the test.
std::string KeyOf(const std::function<void()>& f) {
  try {
    f();
  } catch (KROErrorThrow& e) {
    return e.Get()->GetMsgId();
  }
  return "";
}

}  // namespace

TEST(SurfacicRep, BoxVolumeByDivergenceAndInversion) {
  auto box = Box(0, 0, 0, 1, 2, 3);
  // Positive because the triangles face outwards: 1 x 2 x 3 = 6. Inverting flips the sign of each
  // triangle's share.
  EXPECT_NEAR(box->SignedVolume(), 6.0, 1e-12);
  box->Invert();
  EXPECT_NEAR(box->SignedVolume(), -6.0, 1e-12);
}

TEST(SurfacicRep, BadMeshesAreRefused) {
  // Refused in turn: two numbers that make no whole vertex, index 1 where only vertex 0 exists,
  // and a coordinate that is not a number.
  EXPECT_EQ(KeyOf([] { KROSurfacicRep({0, 0}, {}); }), "SceneBadMesh");
  EXPECT_EQ(KeyOf([] { KROSurfacicRep({0, 0, 0}, {0, 0, 1}); }), "SceneBadMesh");
  EXPECT_EQ(KeyOf([] { KROSurfacicRep m; m.AddVertex(0, NAN, 0); }), "SceneBadMesh");
}

TEST(BagRep, PlacementsComposeOuterLast) {
  // Inner bag: 90 degrees about x (columns (1,0,0), (0,0,1), (0,-1,0)); outer: translation (3,0,0).
  auto inner = std::make_unique<KRO3DBagRep>();
  // Coefficients run axis by axis, with the translation last. This turn takes the vertex (0,1,0)
  // to (0,0,1), and the outer bag then moves it to (3,0,1).
  const double rx[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
  inner->SetMatrix(rx);
  auto mesh = std::make_unique<KROSurfacicRep>();
  mesh->AddVertex(0, 1, 0);
  inner->AddChild(std::move(mesh));
  KRO3DBagRep outer;
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0};
  outer.SetMatrix(t);
  outer.AddChild(std::move(inner));
  // Counts the visits, since the checks inside the visitor would pass unnoticed if it never ran.
  int seen = 0;
  outer.ForEachMesh([&](const KROSurfacicRep& m, const KROMathTransformation& placement) {
    const double* c = m.GetCoordinates().data();
    KROMathPoint p = placement * KROMathPoint(c[0], c[1], c[2]);
    EXPECT_NEAR(p.GetX(), 3.0, 1e-15);
    EXPECT_NEAR(p.GetY(), 0.0, 1e-15);
    EXPECT_NEAR(p.GetZ(), 1.0, 1e-15);
    ++seen;
  });
  EXPECT_EQ(seen, 1);
  double inv[12];
  outer.GetInvertedMatrix(inv);
  // Index 9 is the x translation, so undoing a move of +3 gives -3.
  EXPECT_DOUBLE_EQ(inv[9], -3.0);
}

// Copies, clones and assignments keep the attribute word and inheritance.
TEST(BagRep, CopiesKeepTheGraphicAttributes) {
  KRO3DBagRep bag;
  EXPECT_EQ(bag.GetGraphicAttribute(), 0u);
  EXPECT_EQ(bag.GetInheritance(), 0);
  bag.SetGraphicAttribute(0xF7123456u);
  bag.SetInheritance(4);
  const KRO3DBagRep copy(bag);
  const std::unique_ptr<KRO3DRep> clone = bag.Clone();
  KRO3DBagRep assigned;
  assigned = bag;
  // Clone returns the base type; the downcast holds because a bag clones to a bag.
  const KRO3DBagRep* const copies[] = {&copy, static_cast<const KRO3DBagRep*>(clone.get()), &assigned};
  for (const KRO3DBagRep* b : copies) {
    EXPECT_EQ(b->GetGraphicAttribute(), 0xF7123456u);
    EXPECT_EQ(b->GetInheritance(), 4);
  }
}

TEST(VzmFile, RoundTripKeepsTreePlacementsAndMeshesBitForBit) {
  const kro_test_support::KROTestTempDir tmp("vzm");
  KRO3DBagRep bag;
  // Values such as 0.1 and 1e-300 would suffer from a short decimal form, so the exact comparison
  // below shows that the doubles are stored as raw bytes.
  const double m[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0.1, -2.5, 1e-300};
  bag.SetMatrix(m);
  bag.AddChild(Box(0, 0, 0, 1, 2, 3));
  auto sub = std::make_unique<KRO3DBagRep>();
  sub->AddChild(Box(-1, -1, -1, 0.3, 0.7, 1.0 / 3.0));
  bag.AddChild(std::move(sub));
  const std::string path = tmp.File("roundtrip.vzm");
  KROWriteVzmFile(bag, path);
  auto back = KROReadVzmFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(back->GetChildCount(), 2);
  double mb[12];
  back->GetMatrix(mb);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(mb[i], m[i]);
  std::vector<const KROSurfacicRep*> a, b;
  bag.ForEachMesh([&](const KROSurfacicRep& r, const KROMathTransformation&) { a.push_back(&r); });
  back->ForEachMesh([&](const KROSurfacicRep& r, const KROMathTransformation&) { b.push_back(&r); });
  // Must stop the test on a mismatch, as the loop indexes both lists by the size of the first.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->GetCoordinates(), b[i]->GetCoordinates());
    EXPECT_EQ(a[i]->GetTriangles(), b[i]->GetTriangles());
  }
}

TEST(VzmFile, TruncatedForeignAndCorruptFilesAreRefused) {
  const kro_test_support::KROTestTempDir tmp("vzm");
  KRO3DBagRep bag;
  bag.AddChild(Box(0, 0, 0, 1, 1, 1));
  const std::string path = tmp.File("whole.vzm");
  KROWriteVzmFile(bag, path);
  const std::string whole = ReadAll(path);
  const std::string cut = tmp.File("cut.vzm");
  // Every prefix of the file is refused with a clear key.
  for (size_t n = 0; n < whole.size(); ++n) {
    WriteAll(cut, whole.substr(0, n));
    const std::string key = KeyOf([&] { KROReadVzmFile(cut); });
    EXPECT_TRUE(key == "SceneBadVzm" || key == "SceneNotVzm") << n << " bytes: " << key;
  }
  // A vertex index out of range, a huge count, a foreign file, a missing file.
  std::string bad = whole;
  // The last byte is the high byte of the last triangle index, which becomes at least 0x7f000000,
  // far beyond the box's vertices.
  bad[bad.size() - 1] = '\x7f';
  WriteAll(cut, bad);
  EXPECT_EQ(KeyOf([&] { KROReadVzmFile(cut); }), "SceneBadVzm");
  bad = whole;
  // Skips the magic, version, bag kind, placement, child count and mesh kind, then 7 bytes of the
  // little-endian count: offset 121. The reader must refuse the count before allocating for it.
  bad[8 + 4 + 1 + 96 + 4 + 1 + 7] = '\x7f';  // high byte of the vertex count
  WriteAll(cut, bad);
  EXPECT_EQ(KeyOf([&] { KROReadVzmFile(cut); }), "SceneBadVzm");
  // At 21 bytes this is long enough for the header check, so it is the magic comparison that
  // refuses it.
  WriteAll(cut, "solid ascii\nendsolid\n");
  EXPECT_EQ(KeyOf([&] { KROReadVzmFile(cut); }), "SceneNotVzm");
  std::remove(cut.c_str());
  std::remove(path.c_str());
  // The file was removed just above, so opening it fails.
  EXPECT_EQ(KeyOf([&] { KROReadVzmFile(path); }), "SceneFileRead");
  EXPECT_EQ(KeyOf([&] { KROWriteVzmFile(bag, tmp.File("no-such-dir/x.vzm")); }), "SceneFileWrite");
}
