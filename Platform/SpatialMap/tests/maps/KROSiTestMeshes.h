/*
 * Builds simple solids and measures them: a sphere is two pole fans joined by bands of split
 * quads, Bag packs one or two meshes together, and BagVolume gives a figure that tests can compare
 * with the known volume.
 */
#ifndef KROSiTestMeshes_h
#define KROSiTestMeshes_h
// Meshes the voxel-map tests and timings voxelise: boxes and spheres with
// outward triangles.
#include <cmath>
#include <memory>

#include "KRO3DBagRep.h"
#include "KROMeshFixtures.h"
#include "KROSurfacicRep.h"

namespace kro_si_test {

using kro_test_support::BoxMesh;

// A latitude-longitude sphere with poles shared by their fans.
inline std::unique_ptr<KROSurfacicRep> SphereMesh(double cx, double cy, double cz, double r, int n) {
  auto m = std::make_unique<KROSurfacicRep>();
  const double pi = std::acos(-1.0);
  const uint32_t south = m->AddVertex(cx, cy, cz - r);
  for (int i = 1; i < n; ++i) {
    const double th = -pi / 2 + pi * i / n;
    for (int j = 0; j < 2 * n; ++j) {
      const double ph = pi * j / n;
      m->AddVertex(cx + r * std::cos(th) * std::cos(ph), cy + r * std::cos(th) * std::sin(ph), cz + r * std::sin(th));
    }
  }
  const uint32_t north = m->AddVertex(cx, cy, cz + r);
  // Relies on vertices being numbered in the order added, south being 0. With n = 4 a ring has 8
  // vertices, so at(2, 9) wraps to 1 + 8 + 1 = 10. The fans need at least one ring, hence n >= 2.
  auto at = [&](int ring, int j) { return uint32_t(1 + (ring - 1) * 2 * n + (j % (2 * n))); };
  for (int j = 0; j < 2 * n; ++j) {
    m->AddTriangle(south, at(1, j + 1), at(1, j));
    m->AddTriangle(north, at(n - 1, j), at(n - 1, j + 1));
  }
  for (int i = 1; i + 1 < n; ++i)
    for (int j = 0; j < 2 * n; ++j) {
      m->AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
      m->AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
    }
  return m;
}

inline std::unique_ptr<KRO3DBagRep> Bag(std::unique_ptr<KROSurfacicRep> a, std::unique_ptr<KROSurfacicRep> b = nullptr) {
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(a));
  if (b) bag->AddChild(std::move(b));
  return bag;
}

// Volume enclosed by every mesh of a bag (divergence theorem).
inline double BagVolume(const KRO3DBagRep& bag) {
  // Placements are ignored, so each mesh counts in its own coordinates.
  double v = 0.0;
  bag.ForEachMesh([&](const KROSurfacicRep& m, const KROMathTransformation&) { v += m.SignedVolume(); });
  return v;
}

}  // namespace kro_si_test
#endif
