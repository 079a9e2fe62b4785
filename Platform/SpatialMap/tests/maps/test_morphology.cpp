// Growing and eroding maps, checked cell for cell against a brute-force
// distance to the union of the cells' cubes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"

using namespace kro_si_test;

namespace {

struct CellSet {
  int n = 0;  // cells [0, n)^3
  std::vector<char> on;
  bool At(int i, int j, int k) const {
    return i >= 0 && j >= 0 && k >= 0 && i < n && j < n && k < n && on[(size_t(k) * n + j) * n + i];
  }
};

// A random set of cells (fixed seed) of about the given density.
CellSet RandomCells(int n, double density, uint32_t seed) {
  CellSet s;
  s.n = n;
  s.on.resize(size_t(n) * n * n);
  for (char& c : s.on) {
    seed = seed * 1664525u + 1013904223u;
    c = (seed >> 8) % 1000 < density * 1000;
  }
  return s;
}

// A map holding exactly those cells (of size h): a small cube around each
// centre, taken as a surface, occupies its own cell only.
KROSiIn3DMap MapOf(const CellSet& s, double h) {
  auto mesh = std::make_unique<KROSurfacicRep>();
  for (int k = 0; k < s.n; ++k)
    for (int j = 0; j < s.n; ++j)
      for (int i = 0; i < s.n; ++i) {
        if (!s.At(i, j, k)) continue;
        auto cube = BoxMesh((i + 0.4) * h, (j + 0.4) * h, (k + 0.4) * h, (i + 0.6) * h, (j + 0.6) * h, (k + 0.6) * h);
        const uint32_t base = uint32_t(mesh->GetVertexCount());
        const std::vector<double>& c = cube->GetCoordinates();
        for (size_t v = 0; v + 2 < c.size(); v += 3) mesh->AddVertex(c[v], c[v + 1], c[v + 2]);
        const std::vector<uint32_t>& t = cube->GetTriangles();
        for (size_t v = 0; v + 2 < t.size(); v += 3) mesh->AddTriangle(base + t[v], base + t[v + 1], base + t[v + 2]);
      }
  auto bag = Bag(std::move(mesh));
  return KROSiIn3DMap(bag.get(), 1, 2, 3, h, nullptr, nullptr, 0);
}

// Four times the squared distance from the centre of cell p to the cube of
// cell c (in cells).
int CubeDistance4(int pi, int pj, int pk, int ci, int cj, int ck) {
  int d = 0;
  for (int delta : {pi - ci, pj - cj, pk - ck})
    if (delta != 0) d += (2 * std::abs(delta) - 1) * (2 * std::abs(delta) - 1);
  return d;
}

struct Case {
  int n;
  double density;
  uint32_t seed;
  double cells;  // the distance in cells (negative erodes)
  double h;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.n << "^3 cells at density " << c.density << " (seed " << c.seed << "), " << c.cells << " cells, h " << c.h;
}

class GrowByBruteForce : public ::testing::TestWithParam<Case> {};

TEST_P(GrowByBruteForce, MatchesTheDistanceToTheUnionOfCubes) {
  const Case c = GetParam();
  const CellSet s = RandomCells(c.n, c.density, c.seed);
  KROSiIn3DMap map = MapOf(s, c.h);
  for (int k = 0; k < c.n; ++k)
    for (int j = 0; j < c.n; ++j)
      for (int i = 0; i < c.n; ++i)
        ASSERT_EQ(map.IsOccupied((i + 0.5) * c.h, (j + 0.5) * c.h, (k + 0.5) * c.h), s.At(i, j, k));
  map.ExpandGrow(c.cells * c.h);
  const double d4 = 4.0 * c.cells * c.cells;
  const int m = int(std::ceil(std::fabs(c.cells))) + 2;
  for (int k = -m; k < c.n + m; ++k)
    for (int j = -m; j < c.n + m; ++j)
      for (int i = -m; i < c.n + m; ++i) {
        // The distance to the occupied cubes when growing, to the empty ones
        // (the closure of the free space) when eroding.
        const bool grow = c.cells > 0;
        int best = 1 << 30;
        for (int z = k - m; z <= k + m; ++z)
          for (int y = j - m; y <= j + m; ++y)
            for (int x = i - m; x <= i + m; ++x)
              if (s.At(x, y, z) == grow) best = std::min(best, CubeDistance4(i, j, k, x, y, z));
        const bool expected = grow ? s.At(i, j, k) || best <= d4 + 1e-9 : s.At(i, j, k) && !(best < d4 - 1e-9);
        ASSERT_EQ(map.IsOccupied((i + 0.5) * c.h, (j + 0.5) * c.h, (k + 0.5) * c.h), expected)
            << "cell " << i << " " << j << " " << k << " distance^2 " << best / 4.0;
      }
}

// Sparse sets grown, dense ones eroded, with distances that fall exactly on
// cube faces, edges and corners (1.5, sqrt(2.5), sqrt(1.5^2 * 2 + 0.5^2)).
INSTANTIATE_TEST_SUITE_P(
    RandomCells, GrowByBruteForce,
    ::testing::Values(Case{7, 0.08, 1u, 0.9, 1.0}, Case{7, 0.05, 2u, 1.5, 1.0}, Case{7, 0.1, 3u, std::sqrt(2.5), 0.5},
                      Case{6, 0.05, 4u, 3.2, 1.0}, Case{6, 0.02, 5u, std::sqrt(4.75), 0.25},
                      Case{9, 0.9, 6u, -0.8, 1.0}, Case{9, 0.95, 7u, -1.5, 0.5}, Case{9, 0.97, 8u, -std::sqrt(2.5), 1.0},
                      Case{8, 0.99, 9u, -2.2, 1.0}));

// Boxes of cells grown and eroded (the large one holds whole leaves; the
// last erosions go past its half-width, to nothing; the small one grows
// farther than a block): the distance to a box is closed-form. Every cell
// within two cells of the result's boundary is checked, and the count.
TEST(GrowByBruteForce, BoxesAgainstTheClosedForm) {
  struct BoxCase {
    int lo[3], hi[3];  // cells [lo, hi)
    double d;
  } cases[] = {{{-37, 5, 2}, {41, 29, 70}, 3.3},   {{-37, 5, 2}, {41, 29, 70}, 10.0},
               {{-37, 5, 2}, {41, 29, 70}, -2.7},  {{-37, 5, 2}, {41, 29, 70}, -9.5},
               {{-37, 5, 2}, {41, 29, 70}, -12.0}, {{-37, 5, 2}, {41, 29, 70}, -13.0},
               {{-1, 0, 3}, {2, 2, 5}, 33.5}};
  for (const BoxCase& c : cases) {
    auto bag = Bag(BoxMesh(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]));
    KROSiIn3DMap map(bag.get(), 1, 2, 3, 1.0, nullptr, nullptr, 1);
    map.ExpandGrow(c.d);
    const int m = int(std::ceil(std::fabs(c.d))) + 2;
    uint64_t count = 0;
    for (int k = c.lo[2] - m; k < c.hi[2] + m; ++k)
      for (int j = c.lo[1] - m; j < c.hi[1] + m; ++j)
        for (int i = c.lo[0] - m; i < c.hi[0] + m; ++i) {
          const int p[3] = {i, j, k};
          double out = 0.0, in = HUGE_VAL;
          bool inside = true;
          for (int a = 0; a < 3; ++a) {
            const double centre = p[a] + 0.5;
            out += std::pow(std::max({0.0, c.lo[a] - centre, centre - c.hi[a]}), 2.0);
            in = std::min(in, std::min(centre - c.lo[a], c.hi[a] - centre));
            inside = inside && p[a] >= c.lo[a] && p[a] < c.hi[a];
          }
          out = std::sqrt(out);
          const bool expected = c.d > 0 ? out <= c.d + 1e-9 : inside && !(in < -c.d - 1e-9);
          count += expected;
          if (std::fabs((c.d > 0 ? out : inside ? in : 0.0) - std::fabs(c.d)) < 2.0) {
            ASSERT_EQ(map.IsOccupied(i + 0.5, j + 0.5, k + 0.5), expected) << c.d << ": " << i << " " << j << " " << k;
          }
        }
    EXPECT_EQ(map.GetCellCount(), count) << c.d;
  }
}

}  // namespace
