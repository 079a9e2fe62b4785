// Map files (written the same every time, read back whole, anything altered
// refused without allocating beyond the budget), the boundary mesh of cells
// far apart, and map builds that do not depend on the number of threads.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"
#include "KROSpatialMapErrors.h"

using namespace kro_si_test;

namespace {

// Files named after the running test, which may run beside the others.
std::string Path(const char* name) {
  return ::testing::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<KROSiIn3DMap> ReadBytes(const std::string& bytes) {
  const std::string path = Path("bytes.3dmap");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  std::unique_ptr<KROSiIn3DMap> map(CreateKROSiIn3DMapFromMarshalledDataInFile(path.c_str()));
  std::remove(path.c_str());
  return map;
}

// A map file put together field by field, as a writer of another program
// would from the file's description (little-endian; FNV-1a over every byte
// before the final checksum).
class FileBuilder {
 public:
  FileBuilder& Head(double h, uint64_t tiles, uint64_t leaves, uint64_t cells, const int32_t* box = nullptr) {
    _b.append("KROSIMAP", 8);
    U32(2);
    I32(0);
    uint64_t hb;
    std::memcpy(&hb, &h, 8);
    U64(hb);
    I32(box ? 1 : 0);
    for (int i = 0; i < 6; ++i) I32(box ? box[i] : 0);
    U32(0);
    U64(tiles);
    U64(leaves);
    U64(cells);
    return *this;
  }
  FileBuilder& Tile(int32_t x, int32_t y, int32_t z, uint32_t side) {
    I32(x), I32(y), I32(z), U32(side);
    return *this;
  }
  // A leaf with the given cell offsets (x * 64 + y * 8 + z) occupied.
  FileBuilder& Leaf(int32_t x, int32_t y, int32_t z, std::vector<int> offsets) {
    I32(x), I32(y), I32(z);
    uint64_t words[8] = {};
    for (int n : offsets) words[n / 64] |= uint64_t(1) << (n % 64);
    for (uint64_t w : words) U64(w);
    return *this;
  }
  std::string Done() const {
    uint64_t sum = 0xCBF29CE484222325ull;
    for (char c : _b) sum = (sum ^ uint8_t(c)) * 0x100000001B3ull;
    std::string out = _b;
    for (int i = 0; i < 8; ++i) out.push_back(char((sum >> (8 * i)) & 0xFF));
    return out;
  }

 private:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) _b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) _b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  std::string _b;
};

// The voxel budget set for the life of one scope.
class Budget {
 public:
  explicit Budget(const char* cells) {
    const char* old = std::getenv("KROPLT_SPATIALMAP_MAX_CELLS");
    _had = old != nullptr;
    if (old) _old = old;
    setenv("KROPLT_SPATIALMAP_MAX_CELLS", cells, 1);
  }
  ~Budget() {
    if (_had)
      setenv("KROPLT_SPATIALMAP_MAX_CELLS", _old.c_str(), 1);
    else
      unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
  }

 private:
  bool _had = false;
  std::string _old;
};

// Two maps hold the same cells when each holds as many as their union.
bool SameCells(const KROSiIn3DMap& a, const KROSiIn3DMap& b) {
  int32_t lo[3], hi[3], lo2[3], hi2[3];
  if (!a.GetCellBox(lo, hi) || !b.GetCellBox(lo2, hi2)) return a.GetCellCount() == b.GetCellCount();
  const double h = a.GetUnitSize();
  double box[12] = {};
  for (int i = 0; i < 3; ++i) {
    box[i] = (std::min(lo[i], lo2[i]) - 1) * h;
    box[3 + 4 * i] = (std::max(hi[i], hi2[i]) - std::min(lo[i], lo2[i]) + 3) * h;
  }
  const KROSiIn3DMap* maps[] = {&a, &b};
  std::unique_ptr<KROSiIn3DMap> u(KROSiIn3DMapUnion(2, maps, 0, nullptr, box));
  return u && a.GetCellCount() == b.GetCellCount() && u->GetCellCount() == a.GetCellCount();
}

}  // namespace

TEST(MapFile, SavedTwiceOrReadAndSavedAgainGivesTheSameBytes) {
  auto bag = Bag(SphereMesh(1, 2, 3, 4, 48), BoxMesh(-20, -20, -20, -4, -4, -4));
  const KROSiIn3DMap m(bag.get(), 1, 2, 3, 0.25, nullptr, nullptr, 1);
  const std::string first = Path("first.3dmap"), second = Path("second.3dmap"), again = Path("again.3dmap");
  ASSERT_EQ(m.SaveToFile(first.c_str()), S_OK);
  ASSERT_EQ(m.SaveToFile(second.c_str()), S_OK);
  const std::string bytes = Read(first);
  EXPECT_EQ(Read(second), bytes);
  std::unique_ptr<KROSiIn3DMap> back(CreateKROSiIn3DMapFromMarshalledDataInFile(first.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetUnitSize(), 0.25);
  EXPECT_TRUE(SameCells(*back, m));
  ASSERT_EQ(back->SaveToFile(again.c_str()), S_OK);
  EXPECT_EQ(Read(again), bytes);
  // The exported data is the file's content.
  std::vector<char> exported(m.ExportData(0, nullptr));
  m.ExportData(0, exported.data());
  EXPECT_EQ(std::string(exported.begin(), exported.end()), bytes);
  // A map with a box (free space) keeps it.
  std::unique_ptr<KROSiIn3DMap> free(KROSiIn3DMapFreeSpace(1, back.get()));
  ASSERT_TRUE(free);
  ASSERT_EQ(free->SaveToFile(again.c_str()), S_OK);
  std::unique_ptr<KROSiIn3DMap> freeBack(CreateKROSiIn3DMapFromMarshalledDataInFile(again.c_str()));
  ASSERT_TRUE(freeBack);
  EXPECT_TRUE(SameCells(*freeBack, *free));
  std::unique_ptr<KROSiIn3DMap> free2(KROSiIn3DMapFreeSpace(0, freeBack.get()));
  std::unique_ptr<KROSiIn3DMap> free1(KROSiIn3DMapFreeSpace(0, free.get()));
  EXPECT_EQ(free2->GetCellCount(), free1->GetCellCount());
  for (const std::string& p : {first, second, again}) std::remove(p.c_str());
  EXPECT_EQ(m.SaveToFile(Path("no-such-dir/m.3dmap").c_str()), E_FAIL);
  EXPECT_EQ(CreateKROSiIn3DMapFromMarshalledDataInFile(first.c_str()), nullptr);
  EXPECT_EQ(CreateKROSiIn3DMapFromMarshalledDataInFile(nullptr), nullptr);
}

TEST(MapFile, EveryAlteredOrMissingByteIsRefused) {
  auto bag = Bag(BoxMesh(0, 0, 0, 2, 2, 2), BoxMesh(3.5, 0, 0, 4, 0.5, 0.5));
  const KROSiIn3DMap m(bag.get(), 1, 2, 3, 0.25, nullptr, nullptr, 1);
  std::vector<char> data(m.ExportData(0, nullptr));
  m.ExportData(0, data.data());
  const std::string bytes(data.begin(), data.end());
  ASSERT_TRUE(ReadBytes(bytes));
  for (size_t i = 0; i < bytes.size(); ++i)
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string altered = bytes;
      altered[i] = char(altered[i] ^ flip);
      EXPECT_FALSE(ReadBytes(altered)) << "byte " << i << " flipped by " << flip;
    }
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ReadBytes(bytes.substr(0, n))) << "first " << n << " bytes";
  EXPECT_FALSE(ReadBytes(bytes + '\0'));
}

TEST(MapFile, AFileWrittenFromItsDescriptionReads) {
  // One whole leaf-sized cube at (8, 0, 0) and two cells of the leaf at the origin.
  const std::string file = FileBuilder().Head(0.5, 1, 1, 514).Tile(8, 0, 0, 8).Leaf(0, 0, 0, {0, 64 + 8 + 1}).Done();
  std::unique_ptr<KROSiIn3DMap> m = ReadBytes(file);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 514u);
  EXPECT_EQ(m->GetUnitSize(), 0.5);
  EXPECT_TRUE(m->IsOccupied(0.25, 0.25, 0.25));
  EXPECT_TRUE(m->IsOccupied(0.75, 0.75, 0.75));   // cell (1, 1, 1)
  EXPECT_FALSE(m->IsOccupied(0.75, 0.25, 0.25));  // cell (1, 0, 0)
  EXPECT_TRUE(m->IsOccupied(7.9, 3.9, 3.9));      // cell (15, 7, 7)
  EXPECT_FALSE(m->IsOccupied(8.1, 0.1, 0.1));
  // Written back by the library, it is the same file.
  std::vector<char> out(m->ExportData(0, nullptr));
  m->ExportData(0, out.data());
  EXPECT_EQ(std::string(out.begin(), out.end()), file);
}

TEST(MapFile, FilesWithAGoodChecksumButBadSizesAreRefusedBeforeAllocating) {
  const int32_t hugeBox[6] = {0, 0, 0, 1 << 20, 1 << 20, 1 << 20};
  const int32_t flippedBox[6] = {5, 0, 0, 4, 1, 1};
  const int32_t endBox[6] = {0, 0, INT32_MAX - 1, 1, 1, INT32_MAX};
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"counts past the bytes there are", FileBuilder().Head(1.0, uint64_t(1) << 60, 0, 1).Done()},
      {"leaf count past the bytes", FileBuilder().Head(1.0, 0, (uint64_t(1) << 62) + 1, 1).Leaf(0, 0, 0, {0}).Done()},
      {"a cube past the budget", FileBuilder().Head(1.0, 1, 0, uint64_t(4096) * 4096 * 4096).Tile(0, 0, 0, 4096).Done()},
      {"cells announced past the budget", FileBuilder().Head(1.0, 0, 1, uint64_t(1) << 40).Leaf(0, 0, 0, {0}).Done()},
      {"fewer cells than announced", FileBuilder().Head(1.0, 0, 1, 2).Leaf(0, 0, 0, {0}).Done()},
      {"more cells than announced", FileBuilder().Head(1.0, 0, 1, 1).Leaf(0, 0, 0, {0, 1}).Done()},
      {"a cube of no node's side", FileBuilder().Head(1.0, 1, 0, 1000).Tile(0, 0, 0, 10).Done()},
      {"a cube off its alignment", FileBuilder().Head(1.0, 1, 0, 512).Tile(4, 0, 0, 8).Done()},
      {"a leaf off its alignment", FileBuilder().Head(1.0, 0, 1, 1).Leaf(0, 3, 0, {0}).Done()},
      {"an empty leaf", FileBuilder().Head(1.0, 0, 1, 0).Leaf(0, 0, 0, {}).Done()},
      {"the same leaf twice", FileBuilder().Head(1.0, 0, 2, 2).Leaf(0, 0, 0, {0}).Leaf(0, 0, 0, {0}).Done()},
      {"cells spread past the budget",
       FileBuilder().Head(1.0, 0, 2, 2).Leaf(-(1 << 30), 0, 0, {0}).Leaf(1 << 30, 0, 0, {0}).Done()},
      {"a leaf at the end of the indices", FileBuilder().Head(1.0, 0, 1, 1).Leaf(INT32_MAX - 7, 0, 0, {0}).Done()},
      {"a cube at the end of the indices",
       FileBuilder().Head(1.0, 1, 0, 512).Tile(0, INT32_MIN, 0, 8).Done()},
      {"a box at the end of the indices", FileBuilder().Head(1.0, 0, 0, 0, endBox).Done()},
      {"a box past the budget", FileBuilder().Head(1.0, 0, 0, 0, hugeBox).Done()},
      {"a box inside out", FileBuilder().Head(1.0, 0, 0, 0, flippedBox).Done()},
      {"a cell size of zero", FileBuilder().Head(0.0, 0, 0, 0).Done()},
      {"a cell size that is not a number", FileBuilder().Head(NAN, 0, 0, 0).Done()},
      {"a cell size that is denormal", FileBuilder().Head(1e-310, 0, 0, 0).Done()},
      {"a cell size whose corners overflow", FileBuilder().Head(1e300, 0, 1, 1).Leaf(8, 0, 0, {0}).Done()},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadBytes(c.file)) << c.what;
  EXPECT_TRUE(ReadBytes(FileBuilder().Head(1.0, 0, 0, 0).Done()));  // an empty map is a map
}

TEST(MapFile, ScatteredCellsAreReadOnlyWhenTheirNodesFitTheBudget) {
  // Cells in distant corners each need nodes of every level of the tree.
  FileBuilder b;
  b.Head(1.0, 0, 4, 4);
  for (int i = 0; i < 4; ++i) b.Leaf(i * 4096, 0, 0, {0});
  const std::string file = b.Done();
  EXPECT_TRUE(ReadBytes(file));
  Budget small("1000000");  // the cells' span fits, their nodes do not
  EXPECT_FALSE(ReadBytes(file));
}

TEST(BoundaryMesh, CellsFarApartKeepTheirOwnCorners) {
  // Unit cubes 2^21 cells apart, and on either side of the origin.
  for (double far : {double(1 << 21), -double(1 << 21), -1.0}) {
    auto bag = Bag(BoxMesh(0, 0, 0, 1, 1, 1), BoxMesh(far + 0.0, 0, 0, far + 1.0, 1, 1));
    const KROSiIn3DMap m(bag.get(), 1, 2, 3, 1.0, nullptr, nullptr, 1);
    ASSERT_EQ(m.GetCellCount(), 2u);
    std::unique_ptr<KRO3DBagRep> rep(m.BuildRep(0, 0, nullptr));
    size_t vertices = 0;
    rep->ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation&) {
      vertices += mesh.GetVertexCount();
    });
    // Two separate cubes, or two sharing a face when side by side.
    EXPECT_EQ(vertices, far == -1.0 ? 12u : 16u) << far;
    EXPECT_NEAR(BagVolume(*rep), 2.0, 1e-9) << far;
  }
}

// The triangles of a bag's meshes.
size_t TrianglesOf(const KRO3DBagRep& bag) {
  size_t n = 0;
  bag.ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation&) { n += mesh.GetTriangleCount(); });
  return n;
}

TEST(BoundaryMesh, AMeshPastTheBudgetIsRefusedBeforeItIsMade) {
  // A tile of 128^3 cells: 6 x 128^2 exposed faces, past what a budget of
  // 10^7 cells allows the mesh (10^7 / 8 bytes / 64 bytes a face).
  const std::string tile = FileBuilder().Head(1.0, 1, 0, 128u * 128u * 128u).Tile(0, 0, 0, 128).Done();
  // A 32^3 block of full leaves: each of its cells is a box of 6 faces, far
  // more than the budget allows, but only its 6 x 32^2 outer faces show.
  FileBuilder block;
  block.Head(1.0, 0, 64, 32u * 32u * 32u);
  std::vector<int> full(512);
  for (int n = 0; n < 512; ++n) full[static_cast<size_t>(n)] = n;
  for (int x = 0; x < 32; x += 8)
    for (int y = 0; y < 32; y += 8)
      for (int z = 0; z < 32; z += 8) block.Leaf(x, y, z, full);
  {
    Budget small("10000000");
    std::unique_ptr<KROSiIn3DMap> m = ReadBytes(tile);
    ASSERT_TRUE(m);
    try {
      std::unique_ptr<KRO3DBagRep> rep(m->BuildRep(0, 0, nullptr));
      ADD_FAILURE() << "a mesh past the budget was built";
    } catch (const KROErrorThrow& e) {
      EXPECT_STREQ(e.Get()->GetMsgId(), "SiMapOverBudget");
    }
    std::unique_ptr<KROSiIn3DMap> b = ReadBytes(block.Done());
    ASSERT_TRUE(b);
    std::unique_ptr<KRO3DBagRep> rep(b->BuildRep(0, 0, nullptr));
    EXPECT_EQ(TrianglesOf(*rep), 2u * 6u * 32u * 32u);
    EXPECT_NEAR(BagVolume(*rep), 32.0 * 32.0 * 32.0, 1e-6);
  }
  // Under the default budget the tile's mesh is made.
  std::unique_ptr<KROSiIn3DMap> m = ReadBytes(tile);
  ASSERT_TRUE(m);
  std::unique_ptr<KRO3DBagRep> rep(m->BuildRep(0, 0, nullptr));
  EXPECT_EQ(TrianglesOf(*rep), 2u * 6u * 128u * 128u);
}

TEST(MapBuild, OneThreadAndManyThreadsGiveTheSameCells) {
  auto bag = Bag(SphereMesh(0.3, 0.1, -0.2, 4, 32), BoxMesh(2, 2, 2, 7, 4, 5));
  auto hollow = Bag(BoxMesh(-3, -3, -3, 3, 3, 3), BoxMesh(-2, -2, -2, 2, 2, 2, true));
  for (const KRO3DBagRep* rep : {bag.get(), hollow.get()}) {
    std::unique_ptr<KROSiIn3DMap> one, many;
    tbb::task_arena(1).execute([&] { one.reset(new KROSiIn3DMap(rep, 1, 2, 3, 0.25, nullptr, nullptr, 1)); });
    tbb::task_arena(8).execute([&] { many.reset(new KROSiIn3DMap(rep, 1, 2, 3, 0.25, nullptr, nullptr, 1)); });
    ASSERT_GT(one->GetCellCount(), 0u);
    EXPECT_TRUE(SameCells(*one, *many));
    if (rep != bag.get()) continue;
    // Grown alike.
    tbb::task_arena(1).execute([&] { one->ExpandGrow(0.35); });
    tbb::task_arena(8).execute([&] { many->ExpandGrow(0.35); });
    EXPECT_TRUE(SameCells(*one, *many));
  }
}
