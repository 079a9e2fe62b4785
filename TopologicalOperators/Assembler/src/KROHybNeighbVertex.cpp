#include "KROHybNeighbVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROVertex.h"

namespace {

int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

}  // namespace

KROHybNeighbVertex::KROHybNeighbVertex(const std::vector<KROVertex*>& vertices, double tolerance) {
  const size_t n = vertices.size();
  if (n == 0) return;
  if (tolerance <= 0.0) tolerance = vertices.front()->GetFactory()->GetResolution(0);
  std::vector<KROMathPoint> points(n);
  for (size_t i = 0; i < n; ++i)
    points[i] = vertices[i]->GetPoint() ? vertices[i]->GetPoint()->GetMathPoint() : KROMathPoint(0, 0, 0);
  // Grid cells of the size of the tolerance: two points within the
  // tolerance lie in the same or in neighbouring cells.
  using Key = std::array<long long, 3>;
  std::map<Key, std::vector<int>> grid;
  auto keyOf = [&](const KROMathPoint& p) {
    return Key{static_cast<long long>(std::floor(p.GetX() / tolerance)),
               static_cast<long long>(std::floor(p.GetY() / tolerance)),
               static_cast<long long>(std::floor(p.GetZ() / tolerance))};
  };
  for (size_t i = 0; i < n; ++i) grid[keyOf(points[i])].push_back(static_cast<int>(i));
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  const double tol2 = tolerance * tolerance;
  for (size_t i = 0; i < n; ++i) {
    const Key k = keyOf(points[i]);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(Key{k[0] + dx, k[1] + dy, k[2] + dz});
          if (it == grid.end()) continue;
          for (int j : it->second) {
            if (static_cast<size_t>(j) <= i) continue;
            if (points[i].SquareDistanceTo(points[static_cast<size_t>(j)]) > tol2) continue;
            const int a = Find(parent, static_cast<int>(i)), b = Find(parent, j);
            if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
          }
        }
  }
  // Packs numbered in the order of their first vertex.
  std::map<int, int> number;
  std::vector<std::vector<KROVertex*>> all;
  _group.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int root = Find(parent, static_cast<int>(i));
    auto it = number.find(root);
    if (it == number.end()) {
      it = number.emplace(root, static_cast<int>(all.size())).first;
      all.emplace_back();
    }
    _group[i] = it->second;
    all[static_cast<size_t>(it->second)].push_back(vertices[i]);
  }
  for (auto& p : all)
    if (p.size() >= 2) _packs.push_back(std::move(p));
}

bool KROHybNeighbVertex::NextVertexPack(std::vector<KROVertex*>& pack) {
  if (_next >= _packs.size()) return false;
  pack = _packs[_next++];
  return true;
}
