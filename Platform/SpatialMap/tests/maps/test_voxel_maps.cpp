/*
 * Checks voxel maps, and the offset, comparison, free-space and resampling operations on them,
 * against cell counts or volumes worked out by hand for boxes, a sphere and a flat square. A test
 * usually builds a mesh, wraps it in a bag, turns it into a map of cubic cells, applies an
 * operation and then reads back the count, the volume or single cells. Shapes whose faces lie on
 * cell planes are compared exactly, while rounded ones get a few percent of slack. Operations that
 * return or fill in raw pointers hand them to the caller, so the tests put those results in
 * unique_ptr. Refusals appear either as a thrown KROErrorThrow or as a null or status result,
 * depending on the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"

using namespace kro_si_test;

namespace {

const double kPi = std::acos(-1.0);

// Turns a thrown KROErrorThrow into its message id, so that a refusal can be compared with
// EXPECT_EQ. An exception of another type is not caught here and fails the calling test.
std::string KeyOf(const std::function<void()>& f) {
  try {
    f();
  } catch (KROErrorThrow& e) {
    // The std::string result is built before the handler ends, so it does not depend on the
    // exception object's lifetime.
    return e.Get()->GetMsgId();
  }
  return "";
}

// The final argument 1 asks for the inside of a closed mesh to be filled: the cube of side 10 at h
// = 0.5 then gives 20^3 = 8000 cells rather than just a skin.
KROSiIn3DMap MapOf(const KRO3DBagRep& bag, double h) { return KROSiIn3DMap(&bag, 1, 2, 3, h, nullptr, nullptr, 1); }

// Cube of side 10 at the origin: grown by 2 its Minkowski sum with a ball has
// volume 1000 + 6*100*2 + 3*pi*4*10 + (4/3)*pi*8; eroded by 2 it is 6^3.
const double kGrownCube = 1000.0 + 1200.0 + 3.0 * kPi * 4.0 * 10.0 + 4.0 / 3.0 * kPi * 8.0;

// Records what a build reports: SetRange restarts the position at the lower bound and StepForward
// adds to it, so after the last step the position equals the upper bound if the steps add up to
// the whole range.
class Recorder : public KROIComputationProgressFeedBack {
 public:
  HRESULT SetProgressFeedBack(int) override { return S_OK; }
  HRESULT SetRange(int lo, int hi) override {
    ranges.push_back({lo, hi});
    at = lo;
    return S_OK;
  }
  HRESULT StepForward(int step) override {
    at += step;
    ++steps;
    return S_OK;
  }
  std::vector<std::pair<int, int>> ranges;
  int at = 0, steps = 0;
};

}  // namespace

// The sign matters as much as the size: a mesh facing inwards has a negative signed volume. The
// later solid and offset tests build on these meshes, so a failure here casts doubt on their
// results too.
TEST(VoxelMap, TestMeshesAreClosedAndOutward) {
  EXPECT_NEAR(SphereMesh(0, 0, 0, 10, 96)->SignedVolume(), 4.0 / 3.0 * kPi * 1000.0, 0.01 * 4188.8);
  EXPECT_NEAR(BoxMesh(0, 0, 0, 1, 2, 3)->SignedVolume(), 6.0, 1e-12);
}

TEST(VoxelMap, SphereVolumeAndProgress) {
  auto bag = Bag(SphereMesh(0, 0, 0, 10, 96));
  Recorder progress;
  KROSiIn3DMap map(bag.get(), 1, 2, 3, 0.5, nullptr, &progress, 1);
  EXPECT_EQ(map.GetUnitSize(), 0.5);
  EXPECT_NEAR(map.GetVolume(), 4188.79, 0.03 * 4188.79);
  EXPECT_EQ(map.GetBuildStatus(), 0);
  EXPECT_TRUE(map.IsOccupied(0, 0, 0));
  EXPECT_FALSE(map.IsOccupied(10.5, 0, 0));
  // One range must be announced and its steps must end at 100, so a build that restarts its range
  // or stops short fails.
  ASSERT_EQ(progress.ranges.size(), 1u);
  EXPECT_EQ(progress.at, 100);
}

// With faces on cell planes there is no rounding to allow for: 10 / 0.5 = 20 cells per axis, with
// indices 0 to 19. The upper corner of the cell box is therefore inclusive, and a face at 10 must
// not spill into cell 20.
TEST(VoxelMap, CubeCellsAreExactOnTheGrid) {
  auto bag = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  KROSiIn3DMap map = MapOf(*bag, 0.5);
  EXPECT_EQ(map.GetCellCount(), 20u * 20u * 20u);
  int32_t lo[3], hi[3];
  ASSERT_TRUE(map.GetCellBox(lo, hi));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lo[i], 0);
    EXPECT_EQ(hi[i], 19);
  }
  // The boundary mesh encloses exactly the cells.
  std::unique_ptr<KRO3DBagRep> rep(map.BuildRep(0, 0, nullptr));
  // 8000 cells of volume 0.125 make 1000, so the mesh has to be closed and facing outwards as well
  // as in the right place.
  EXPECT_NEAR(BagVolume(*rep), 1000.0, 1e-9);
}

TEST(VoxelMap, GrowAndErodeByTheEuclideanBall) {
  auto bag = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  KROSiIn3DMap grown = MapOf(*bag, 0.5);
  grown.ExpandGrow(2.0);
  EXPECT_NEAR(grown.GetVolume(), kGrownCube, 0.03 * kGrownCube);
  // This point is 1.9 from the face x = 0, within the distance 2. The next one is 1.9 off along
  // all three axes, about 3.29 from the corner, so growing by a cube instead of a ball would
  // wrongly occupy it.
  EXPECT_TRUE(grown.IsOccupied(-1.9, 5, 5));
  EXPECT_FALSE(grown.IsOccupied(-1.9, -1.9, -1.9));  // rounded corner
  KROSiIn3DMap eroded = MapOf(*bag, 0.5);
  eroded.ExpandGrow(-2.0);
  EXPECT_NEAR(eroded.GetVolume(), 216.0, 0.03 * 216.0);
  KROSiIn3DMap same = MapOf(*bag, 0.5);
  // A distance of zero is accepted and leaves the cells as they were, whereas NaN is refused with
  // an exception.
  same.ExpandGrow(0.0);
  EXPECT_EQ(same.GetCellCount(), 8000u);
  EXPECT_EQ(KeyOf([&] { same.ExpandGrow(NAN); }), "SiMapBadArgument");
}

// Only the first map is grown, so its growth alone has to bridge the gap. In each case growth and
// gap differ by 0.3, three cells at h = 0.1, which keeps rounding to whole cells from deciding the
// answer.
TEST(VoxelMap, ClashAfterGrowingExactlyWhenTheGrowthExceedsTheGap) {
  const double h = 0.1;
  struct Case {
    double gap, grow;
    int clash;
  } cases[] = {{0.5, 0.2, 0}, {0.5, 0.8, 1}, {0.3, 0.6, 1}, {0.8, 0.5, 0}, {1.0, 1.3, 1}, {1.0, 0.7, 0}};
  for (const Case& c : cases) {
    auto a = Bag(BoxMesh(0, 0, 0, 1, 1, 1));
    auto b = Bag(BoxMesh(1 + c.gap, 0, 0, 2 + c.gap, 1, 1));
    KROSiIn3DMap ma = MapOf(*a, h), mb = MapOf(*b, h);
    EXPECT_EQ(KROSiIn3DMapClash(&ma, nullptr, &mb, nullptr), 0) << c.gap;
    ma.ExpandGrow(c.grow);
    EXPECT_EQ(KROSiIn3DMapClash(&ma, nullptr, &mb, nullptr), c.clash) << c.gap << " " << c.grow;
    EXPECT_EQ(KROSiIn3DMapClash(&mb, nullptr, &ma, nullptr), c.clash) << "swapped";
  }
  // A placement moves a map onto the other.
  auto a = Bag(BoxMesh(0, 0, 0, 1, 1, 1));
  KROSiIn3DMap ma = MapOf(*a, h);
  const double far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
  const double back[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4.5, 0, 0};
  // The same map is used on both sides, a null placement leaving it where it was built: [5, 6]
  // misses [0, 1] in x, but overlaps [4.5, 5.5] by half a unit.
  EXPECT_EQ(KROSiIn3DMapClash(&ma, far, &ma, nullptr), 0);
  EXPECT_EQ(KROSiIn3DMapClash(&ma, far, &ma, back), 1);
  // A missing map gives -1, so callers must not treat every nonzero result as a clash.
  EXPECT_EQ(KROSiIn3DMapClash(nullptr, nullptr, &ma, nullptr), -1);
}

TEST(VoxelMap, PlacementsTakeColumnsThenTranslation) {
  // A box is an origin corner followed by three edge vectors, here the cube [-5, 5]^3.
  const double box[12] = {-5, -5, -5, 10, 0, 0, 0, 10, 0, 0, 0, 10};
  // 90 degrees about z maps the 1x2x3 box [0,1]x[0,2]x[0,3] onto [-2,0]x[0,1]x[0,3], cell for cell.
  auto thin = Bag(BoxMesh(0, 0, 0, 1, 2, 3));
  auto turned = Bag(BoxMesh(-2, 0, 0, 0, 1, 3));
  KROSiIn3DMap mThin = MapOf(*thin, 0.5), mTurned = MapOf(*turned, 0.5);
  // The columns send x to +y and y to -x, so (x, y, z) becomes (-y, x, z). Both boxes hold 2 * 4 *
  // 6 = 48 cells, so the count alone would not show a wrong turn; the cell-by-cell loop below
  // does.
  const double rz[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  const KROSiIn3DMap* maps[] = {&mThin};
  const double* places[] = {rz};
  std::unique_ptr<KROSiIn3DMap> u(KROSiIn3DMapUnion(1, maps, 1, places, box));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetCellCount(), mTurned.GetCellCount());
  const KROSiIn3DMap* direct[] = {&mTurned};
  std::unique_ptr<KROSiIn3DMap> v(KROSiIn3DMapUnion(1, direct, 0, nullptr, box));
  // Starting at -4.75 with steps of 0.5 samples cell centres, away from the cell faces where the
  // owner of a point would be ambiguous.
  for (double x = -4.75; x < 5; x += 0.5)
    for (double y = -4.75; y < 5; y += 0.5)
      for (double z = -4.75; z < 5; z += 0.5) ASSERT_EQ(u->IsOccupied(x, y, z), v->IsOccupied(x, y, z));
  // 90 degrees about x, then the translation (3, 0, 0): the marker cell
  // centred at (0.25, 1.25, 0.25) goes to (3.25, -0.25, 1.25).
  auto marker = Bag(BoxMesh(0, 1, 0, 0.5, 1.5, 0.5));
  KROSiIn3DMap mMarker = MapOf(*marker, 0.5);
  ASSERT_EQ(mMarker.GetCellCount(), 1u);
  // A single off-axis cell tells the two matrix layouts apart: read as rows, these numbers would
  // send it to (3.25, 0.25, -1.25) instead.
  const double rx[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 3, 0, 0};
  const KROSiIn3DMap* one[] = {&mMarker};
  const double* placeRx[] = {rx};
  std::unique_ptr<KROSiIn3DMap> w(KROSiIn3DMapUnion(1, one, 1, placeRx, box));
  EXPECT_EQ(w->GetCellCount(), 1u);
  EXPECT_TRUE(w->IsOccupied(3.25, -0.25, 1.25));
}

TEST(VoxelMap, FreeSpaceOfABoxAroundACubeAndAroundACavity) {
  auto cube = Bag(BoxMesh(-2, -2, -2, 2, 2, 2));
  KROSiIn3DMap m = MapOf(*cube, 1.0);
  const double box[12] = {-10, -10, -10, 20, 0, 0, 0, 20, 0, 0, 0, 20};
  const KROSiIn3DMap* maps[] = {&m};
  // The free-space call takes no box of its own, so the union is made first to give the map its
  // bounds.
  std::unique_ptr<KROSiIn3DMap> u(KROSiIn3DMapUnion(1, maps, 0, nullptr, box));
  std::unique_ptr<KROSiIn3DMap> free0(KROSiIn3DMapFreeSpace(0, u.get()));
  ASSERT_TRUE(free0);
  // The cube fills 4^3 = 64 of the 20^3 = 8000 cells. The slack of 96 cells is one layer on each
  // of its six 4 x 4 faces.
  EXPECT_NEAR(double(free0->GetCellCount()), 8000.0 - 64.0, 6.0 * 16.0);
  // A closed hollow box: the cavity is free in mode 0, left out in mode 1.
  auto hollow = Bag(BoxMesh(-4, -4, -4, 4, 4, 4));
  hollow->AddChild(BoxMesh(-2, -2, -2, 2, 2, 2, true));
  auto shell = std::make_unique<KROSurfacicRep>(*BoxMesh(-4, -4, -4, 4, 4, 4));
  {
    // One mesh with both sheets (the inner one facing the cavity).
    auto inner = BoxMesh(-2, -2, -2, 2, 2, 2, true);
    // The inner sheet's triangles count their vertices from zero, so they are shifted by the
    // number already in the shell. The base must be read before the inner vertices are added.
    const uint32_t base = static_cast<uint32_t>(shell->GetVertexCount());
    const auto& c = inner->GetCoordinates();
    for (size_t i = 0; i < c.size(); i += 3) shell->AddVertex(c[i], c[i + 1], c[i + 2]);
    const auto& t = inner->GetTriangles();
    for (size_t i = 0; i < t.size(); i += 3) shell->AddTriangle(base + t[i], base + t[i + 1], base + t[i + 2]);
  }
  auto hollowBag = Bag(std::move(shell));
  KROSiIn3DMap hm = MapOf(*hollowBag, 1.0);
  // The inward-facing inner sheet keeps the cavity empty even though a solid is asked for: 8^3 -
  // 4^3 = 448 cells.
  EXPECT_EQ(hm.GetCellCount(), 512u - 64u);
  const double around[12] = {-6, -6, -6, 12, 0, 0, 0, 12, 0, 0, 0, 12};
  const KROSiIn3DMap* hmaps[] = {&hm};
  std::unique_ptr<KROSiIn3DMap> hu(KROSiIn3DMapUnion(1, hmaps, 0, nullptr, around));
  std::unique_ptr<KROSiIn3DMap> all(KROSiIn3DMapFreeSpace(0, hu.get()));
  std::unique_ptr<KROSiIn3DMap> outside(KROSiIn3DMapFreeSpace(1, hu.get()));
  EXPECT_EQ(all->GetCellCount(), 1728u - 448u);
  // The box holds 12^3 = 1728 cells. Mode 0 leaves 1280 free, and mode 1 drops the 64 cavity cells
  // from these, leaving 1216.
  EXPECT_EQ(outside->GetCellCount(), 1728u - 512u);
  EXPECT_FALSE(outside->IsOccupied(0.5, 0.5, 0.5));
  EXPECT_EQ(KROSiIn3DMapFreeSpace(2, hu.get()), nullptr);
}

// The second box sits on the first along z = 10, so the added part is 10 * 10 * 5 = 500 and
// nothing is removed. The slack of 50 is one layer of cells over a 10 x 10 face.
TEST(VoxelMap, ComparisonFindsTheAddedBlock) {
  auto before = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  auto after = Bag(BoxMesh(0, 0, 0, 10, 10, 10), BoxMesh(0, 0, 10, 10, 10, 15));
  KROSiIn3DMap* added = nullptr;
  KROSiIn3DMap* removed = nullptr;
  KRO3DBagRep* addedRep = nullptr;
  double va = -1, vr = -1;
  ASSERT_EQ(KROSiIn3DMapCompar2(before.get(), after.get(), 0.5, &addedRep, nullptr, &added, &removed, &va, &vr, 1, 0,
                                nullptr),
            1);
  std::unique_ptr<KROSiIn3DMap> a(added), r(removed);
  std::unique_ptr<KRO3DBagRep> ar(addedRep);
  const double layer = 100.0 * 0.5;
  EXPECT_NEAR(a->GetVolume(), 500.0, layer);
  EXPECT_NEAR(r->GetVolume(), 0.0, layer);
  // Exact equality is meant: the reported volume has to be the very value the returned map gives.
  EXPECT_EQ(va, a->GetVolume());
  EXPECT_NEAR(BagVolume(*ar), a->GetVolume(), 1e-9);
}

// Old [0,10]^3 against new [2,10]x[0,10]x[0,15], the new one's bag placed
// at x = 30: the cells whose centres lie in one solid and not the other.
struct ComparisonCase {
  double accuracy;
  int positionOption;
  // At accuracy 0.3 the centres (i + 0.5) * 0.3 put 33 cells in [0, 10], 26 in [2, 10] and 50 in
  // [0, 15]. In their own frames, 26 * 33 * 17 = 14586 are added and 7 * 33 * 33 = 7623 removed;
  // placed apart, 26 * 33 * 50 = 42900 and 33^3 = 35937.
  uint64_t added, removed;
};

class Comparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Comparison, CountsTheCellsOfEachSideExactly) {
  const ComparisonCase c = GetParam();
  auto before = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  auto after = Bag(BoxMesh(2, 0, 0, 10, 10, 15));
  // The shift of 30 is a whole number of cells at both accuracies, 30 at 1.0 and 100 at 0.3, so
  // moving the part does not change how many centres fall inside it.
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 0, 0};
  after->SetMatrix(moved);
  KROSiIn3DMap* added = nullptr;
  KROSiIn3DMap* removed = nullptr;
  ASSERT_EQ(KROSiIn3DMapCompar2(before.get(), after.get(), c.accuracy, nullptr, nullptr, &added, &removed, nullptr,
                                nullptr, 1, c.positionOption, nullptr),
            1);
  std::unique_ptr<KROSiIn3DMap> a(added), r(removed);
  EXPECT_EQ(a->GetCellCount(), c.added);
  EXPECT_EQ(r->GetCellCount(), c.removed);
  EXPECT_EQ(a->GetUnitSize(), c.accuracy);
}

INSTANTIATE_TEST_SUITE_P(PlacedApart, Comparison,
                         ::testing::Values(ComparisonCase{1.0, 0, 1200, 1000},  // apart: all of each
                                           ComparisonCase{1.0, 1, 400, 200},    // in their own frames
                                           ComparisonCase{0.3, 1, 14586, 7623},
                                           ComparisonCase{0.3, 0, 42900, 35937}));

TEST(VoxelMap, AComparisonNeedsAPositiveAccuracy) {
  auto cube = Bag(BoxMesh(0, 0, 0, 1, 1, 1));
  // NaN needs its own case because a test such as accuracy <= 0 is false for it.
  for (double accuracy : {0.0, -1.0, double(NAN)}) {
    // The pointers start as arbitrary non-null values, never dereferenced here, to show that a
    // refused comparison still resets both outputs to null.
    KROSiIn3DMap* added = reinterpret_cast<KROSiIn3DMap*>(&accuracy);
    KROSiIn3DMap* removed = added;
    EXPECT_EQ(KROSiIn3DMapCompar2(cube.get(), cube.get(), accuracy, nullptr, nullptr, &added, &removed, nullptr,
                                  nullptr, 1, 1, nullptr),
              0);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(removed, nullptr);
  }
}

TEST(VoxelMap, OffsetSurfacesOfACube) {
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  std::unique_ptr<KRO3DBagRep> out(ComputeOffset(cube.get(), 2.0, 0.0, 0, nullptr, 0.0));
  ASSERT_TRUE(out);
  EXPECT_NEAR(BagVolume(*out), kGrownCube, 0.03 * kGrownCube);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  out->ForEachMesh([&](const KROSurfacicRep& m, const KROMathTransformation&) {
    const auto& c = m.GetCoordinates();
    // Coordinates are packed as x, y, z, so i % 3 selects the axis. The infinite starting bounds
    // are replaced by the first vertex.
    for (size_t i = 0; i < c.size(); ++i) lo[i % 3] = std::min(lo[i % 3], c[i]), hi[i % 3] = std::max(hi[i % 3], c[i]);
  });
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], -2.0, 0.5);
    EXPECT_NEAR(hi[i], 12.0, 0.5);
  }
  // A cube whose triangles face inwards is turned outwards first when an
  // inversion value is given.
  auto inward = Bag(BoxMesh(0, 0, 0, 10, 10, 10, true));
  std::unique_ptr<KRO3DBagRep> turned(ComputeOffset(inward.get(), 2.0, 0.0, 0, nullptr, 1.0));
  ASSERT_TRUE(turned);
  EXPECT_NEAR(BagVolume(*turned), kGrownCube, 0.03 * kGrownCube);
  // Mode 1 is refused for this request, and so is a zero distance in mode 0; both return null
  // rather than throw.
  EXPECT_EQ(ComputeOffset(cube.get(), 2.0, 0.0, 1, nullptr, 0.0), nullptr);
  EXPECT_EQ(ComputeOffset(cube.get(), 0.0, 0.0, 0, nullptr, 0.0), nullptr);
}

// The volume the surface at signed distance r from the cube [0,10]^3 bounds:
// the cube grown by a ball (faces, quarter cylinders on the edges, eighth
// spheres at the corners), or shrunk to a smaller cube.
double CubeOffsetVolume(double r) {
  // Past half the width nothing is left: r = -6 would give a side of -2 and a volume of -8 without
  // the clamp, making the expected shell too large.
  if (r < 0.0) return std::pow(std::max(10.0 + 2.0 * r, 0.0), 3);
  return 1000.0 + 600.0 * r + 30.0 * kPi * r * r + 4.0 / 3.0 * kPi * r * r * r;
}

class CubeShell : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(CubeShell, TheShellBetweenTwoSignedDistances) {
  const double d1 = GetParam().first, d2 = GetParam().second;
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  std::unique_ptr<KRO3DBagRep> shell(ComputeOffset(cube.get(), d1, d2, 2, nullptr, 0.0));
  ASSERT_TRUE(shell);
  // Taking the larger and the smaller distance makes the order irrelevant. For -1 and -3 the shell
  // lies between cubes of side 8 and 4: 512 - 64 = 448.
  const double expected = CubeOffsetVolume(std::max(d1, d2)) - CubeOffsetVolume(std::min(d1, d2));
  EXPECT_NEAR(BagVolume(*shell), expected, 0.03 * expected);
}

INSTANTIATE_TEST_SUITE_P(SignedDistances, CubeShell,
                         ::testing::Values(std::make_pair(2.0, -2.0),    // about the surface, 2394.5
                                           std::make_pair(-2.0, 2.0),    // either order
                                           std::make_pair(3.0, 1.5),     // outside the surface
                                           std::make_pair(-1.0, -3.0),   // inside it
                                           std::make_pair(2.0, 0.0),     // from the surface out
                                           std::make_pair(1.0, -6.0)));  // the part is thinner: solid

// Equal distances would enclose no volume, and a NaN or infinite one has no surface to build. Each
// case returns null, as does a missing part.
TEST(VoxelMap, AShellNeedsTwoDistinctFiniteDistances) {
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  EXPECT_EQ(ComputeOffset(cube.get(), 2.0, 2.0, 2, nullptr, 0.0), nullptr);
  EXPECT_EQ(ComputeOffset(cube.get(), 2.0, NAN, 2, nullptr, 0.0), nullptr);
  EXPECT_EQ(ComputeOffset(cube.get(), HUGE_VAL, 1.0, 2, nullptr, 0.0), nullptr);
  EXPECT_EQ(ComputeOffset(nullptr, 2.0, -2.0, 2, nullptr, 0.0), nullptr);
}

TEST(VoxelMap, ResamplingCoarserAndFiner) {
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  KROSiIn3DMap m = MapOf(*cube, 0.5);
  std::unique_ptr<KROSiIn3DMap> coarse(CreateKROSiIn3DMapVoxsizeChange(&m, 1.0));
  std::unique_ptr<KROSiIn3DMap> fine(CreateKROSiIn3DMapVoxsizeChange(&m, 0.25));
  // Doubling the cell size leaves 10^3 cells and halving it gives 40^3 = 64000, both covering the
  // same cube because its faces lie on all three grids.
  EXPECT_EQ(coarse->GetCellCount(), 1000u);
  EXPECT_EQ(fine->GetCellCount(), 64000u);
  // Coarser keeps any partly occupied cell: a cube off the coarse grid grows to it.
  auto off = Bag(BoxMesh(0.5, 0.5, 0.5, 2.5, 2.5, 2.5));
  KROSiIn3DMap mo = MapOf(*off, 0.5);
  std::unique_ptr<KROSiIn3DMap> co(CreateKROSiIn3DMapVoxsizeChange(&mo, 1.0));
  // The cube [0.5, 2.5] touches the unit cells 0, 1 and 2 on each axis, the outer two only by
  // half, hence 3^3 = 27 cells instead of a volume of 8.
  EXPECT_EQ(co->GetCellCount(), 27u);
  EXPECT_EQ(CreateKROSiIn3DMapVoxsizeChange(&m, 0.0), nullptr);
}

// The square has no inside to fill, so the build reports status 1, where the closed sphere gave 0,
// and keeps the cells the surface passes through. Its height of 0.1 lies strictly within the first
// layer, so the neighbouring layer must stay empty.
TEST(VoxelMap, OpenMeshesAreSurfaces) {
  auto square = std::make_unique<KROSurfacicRep>();
  square->AddVertex(0, 0, 0.1);
  square->AddVertex(4, 0, 0.1);
  square->AddVertex(4, 4, 0.1);
  square->AddVertex(0, 4, 0.1);
  square->AddTriangle(0, 1, 2);
  square->AddTriangle(0, 2, 3);
  auto bag = Bag(std::move(square));
  KROSiIn3DMap m = MapOf(*bag, 0.5);
  EXPECT_EQ(m.GetBuildStatus(), 1);
  EXPECT_EQ(m.GetCellCount(), 64u);  // one layer of 8 x 8 cells
}

TEST(VoxelMap, BadInputIsRefusedBeforeAnythingIsBuilt) {
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  KRO3DBagRep empty;
  // The three vertices lie on one line, so the triangle has no area.
  auto flat = std::make_unique<KROSurfacicRep>();
  flat->AddVertex(0, 0, 0);
  flat->AddVertex(1, 1, 1);
  flat->AddVertex(2, 2, 2);
  flat->AddTriangle(0, 1, 2);
  auto flatBag = Bag(std::move(flat));
  KRO3DBagRep placedNaN;
  placedNaN.AddChild(BoxMesh(0, 0, 0, 1, 1, 1));
  const double nanPlace[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, NAN, 0, 0};
  placedNaN.SetMatrix(nanPlace);
  // The table holds plain pointers, so the bags above must stay alive until the loop is done. Each
  // row spoils one input; the size 1e-6 is valid in itself but would need 10^7 cells along each
  // side of the cube.
  struct Case {
    const KRO3DBagRep* rep;
    double h;
    int axis;
    const char* key;
  } cases[] = {{&empty, 1.0, 1, "SiMapEmptyRep"},
               {nullptr, 1.0, 1, "SiMapEmptyRep"},
               {flatBag.get(), 1.0, 1, "SiMapDegenerateTriangle"},
               {&placedNaN, 1.0, 1, "SiMapBadCoordinates"},
               {cube.get(), 0.0, 1, "SiMapBadCellSize"},
               {cube.get(), -1.0, 1, "SiMapBadCellSize"},
               {cube.get(), NAN, 1, "SiMapBadCellSize"},
               {cube.get(), 1e-6, 1, "SiMapOverBudget"},
               {cube.get(), 1.0, 4, "SiMapBadArgument"}};
  for (const Case& c : cases)
    EXPECT_EQ(KeyOf([&] { KROSiIn3DMap m(c.rep, c.axis, 2, 3, c.h, nullptr, nullptr, 1); }), c.key) << c.key;
  // The first two edges are parallel, so the box has no volume. The constructor reports this by
  // throwing, the union by returning null.
  const double flatBox[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1};
  EXPECT_EQ(KeyOf([&] { KROSiIn3DMap m(cube.get(), 1, 2, 3, 1.0, flatBox, nullptr, 1); }), "SiMapBadArgument");
  KROSiIn3DMap m = MapOf(*cube, 1.0);
  const KROSiIn3DMap* maps[] = {&m};
  EXPECT_EQ(KROSiIn3DMapUnion(1, maps, 0, nullptr, flatBox), nullptr);
  EXPECT_EQ(KROSiIn3DMapUnion(0, maps, 0, nullptr, flatBox), nullptr);
}

TEST(VoxelMap, ClippedMapsKeepTheCellsInTheirBox) {
  auto cube = Bag(BoxMesh(0, 0, 0, 10, 10, 10));
  // The clipping box covers half the cube in x, so 10 of its 20 cell columns remain along that
  // axis: 4000 of 8000 cells.
  const double half[12] = {0, 0, 0, 5, 0, 0, 0, 10, 0, 0, 0, 10};
  KROSiIn3DMap m(cube.get(), 0, 1, 2, 0.5, half, nullptr, 1);
  EXPECT_EQ(m.GetCellCount(), 10u * 20u * 20u);
}

TEST(VoxelMap, VectorHelpers) {
  float v[3] = {3, 0, 4};
  const float w[3] = {1, 2, 3};
  EXPECT_FLOAT_EQ(NormeVect(v), 5.0f);
  EXPECT_FLOAT_EQ(ProdScal(v, w), 15.0f);
  // Normalising overwrites the vector, so the length sqrt(9 + 16) = 5 and the product 3 + 12 = 15
  // are checked first. Afterwards the first component is 3 / 5 = 0.6.
  NormaliseVect(v);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  float zero[3] = {0, 0, 0};
  // A zero vector has no direction and must stay zero; dividing by its length would yield NaN.
  NormaliseVect(zero);
  EXPECT_EQ(zero[2], 0.0f);
}
