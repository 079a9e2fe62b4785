#include "KROHybNeighbVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include "KROGeoFactory.h"
#include "KROHybCell.h"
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

std::vector<int> KROHybPointGroups(const std::vector<KROMathPoint>& points, double tolerance) {
  const size_t n = points.size();
  std::vector<int> group(n, 0);
  if (n == 0 || !(tolerance > 0.0)) {
    std::iota(group.begin(), group.end(), 0);
    return group;
  }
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
  std::map<int, int> number;
  for (size_t i = 0; i < n; ++i) {
    const int root = Find(parent, static_cast<int>(i));
    auto it = number.find(root);
    if (it == number.end()) it = number.emplace(root, static_cast<int>(number.size())).first;
    group[i] = it->second;
  }
  return group;
}

KROHybNeighbVertex::KROHybNeighbVertex(const std::vector<KROVertex*>& vertices, double tolerance) {
  const size_t n = vertices.size();
  if (n == 0) return;
  if (tolerance <= 0.0) tolerance = vertices.front()->GetFactory()->GetResolution(0);
  std::vector<KROMathPoint> points(n);
  for (size_t i = 0; i < n; ++i)
    points[i] = vertices[i]->GetPoint() ? vertices[i]->GetPoint()->GetMathPoint() : KROMathPoint(0, 0, 0);
  _group = KROHybPointGroups(points, tolerance);
  // Packs numbered in the order of their first vertex.
  _packs = KROHybPacks(vertices, _group);
}

bool KROHybNeighbVertex::NextVertexPack(std::vector<KROVertex*>& pack) {
  if (_next >= _packs.size()) return false;
  pack = _packs[_next++];
  return true;
}

KROHybNeighbEdge::KROHybNeighbEdge(KROGeoFactory* factory, KROHybCells& faces, double tolerance) {
  if (!(tolerance > 0.0) && factory) tolerance = factory->GetResolution(0);
  std::vector<KROHybEdge*> edges;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(faces[i]);
    for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
      if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
  }
  std::vector<KROMathPoint> points(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) edges[i]->GetPoint(points[i]);
  _packs = KROHybPacks(edges, KROHybPointGroups(points, tolerance));
}

int KROHybNeighbEdge::NextEdgePack(std::vector<KROHybEdge*>& edges) {
  if (_next >= _packs.size()) return 0;
  edges.insert(edges.end(), _packs[_next].begin(), _packs[_next].end());
  ++_next;
  return 1;
}

KROHybNeighbFace::KROHybNeighbFace(KROGeoFactory* factory, KROHybCells& faces)
    : _tolerance(factory ? factory->GetResolution(0) : 0.0) {
  for (int i = 1; i <= faces.Size(); ++i) _faces.push_back(static_cast<KROHybFace*>(faces[i]));
}

KROHybFace* KROHybNeighbFace::NextFace(KROHybFace* face, KROHybFace* after) {
  if (!face) return nullptr;
  if (face != _current) {
    _current = face;
    _near.clear();
    KROMathPoint p;
    face->GetPoint(p);
    const double r = std::sqrt(face->GetSquareRadius());
    std::vector<std::pair<double, KROHybFace*>> found;
    for (KROHybFace* g : _faces) {
      if (g == face || g->IsRemoved()) continue;
      KROMathPoint q;
      g->GetPoint(q);
      const double d = p.DistanceTo(q);
      if (d <= r + std::sqrt(g->GetSquareRadius()) + _tolerance) found.push_back({d, g});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const std::pair<double, KROHybFace*>& a, const std::pair<double, KROHybFace*>& b) {
                       return a.first < b.first;
                     });
    for (const auto& x : found) _near.push_back(x.second);
  }
  auto it = after ? std::find(_near.begin(), _near.end(), after) : _near.end();
  if (!after || it == _near.end()) return _near.empty() ? nullptr : _near.front();
  ++it;
  return it == _near.end() ? nullptr : *it;
}
