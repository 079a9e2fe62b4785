/*
 * Finds vertices, edges and faces that lie close together. Vertices and edges are reduced to
 * points, KROHybPartitionGroups gives each point a group number, and KROHybPacks gathers the
 * objects by that number. This is done in the constructors; the packs are then handed out one per
 * call while _next moves forward. Faces are not packed: KROHybNeighbFace keeps its partition and
 * looks up the neighbours of a chosen face ring by ring, remembering the face, the ring and its
 * list between calls.
 */
#include "KROHybNeighbVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include "KROGeoFactory.h"
#include "KROHybCell.h"
#include "KROHybPartition.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROVertex.h"


KROHybNeighbVertex::KROHybNeighbVertex(const std::vector<KROVertex*>& vertices, double tolerance) {
  const size_t n = vertices.size();
  if (n == 0) return;
  if (tolerance <= 0.0) tolerance = vertices.front()->GetFactory()->GetResolution(0);
  std::vector<KROMathPoint> points(n);
  for (size_t i = 0; i < n; ++i)
    points[i] = vertices[i]->GetPoint() ? vertices[i]->GetPoint()->GetMathPoint() : KROMathPoint(0, 0, 0);
  _group = KROHybPartitionGroups(vertices.front()->GetFactory(), points, tolerance);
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
  // Each face's bounding edges once (a seam used twice by a face is one
  // point); an edge bounding two faces is listed for each, and its two
  // points fall in one pack, where it counts once.
  std::vector<KROHybEdge*> edges;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(faces[i]);
    const size_t first = edges.size();
    for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
      if (std::find(edges.begin() + static_cast<std::ptrdiff_t>(first), edges.end(), e) == edges.end())
        edges.push_back(e);
  }
  std::vector<KROMathPoint> points(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) edges[i]->GetPoint(points[i]);
  _packs = KROHybPacks(edges, KROHybPartitionGroups(factory, points, tolerance));
}

int KROHybNeighbEdge::NextEdgePack(std::vector<KROHybEdge*>& edges) {
  if (_next >= _packs.size()) return 0;
  // Appends to edges, where NextVertexPack replaces its argument, so a caller wanting one pack at
  // a time must clear the vector first.
  edges.insert(edges.end(), _packs[_next].begin(), _packs[_next].end());
  ++_next;
  return 1;
}

std::vector<int> KROHybPartitionGroups(KROGeoFactory* factory, const std::vector<KROMathPoint>& points,
                                       double tolerance) {
  const double infinite = 10.0 * (factory ? factory->GetModelSize() : 1.0e6);
  KROHybPartition partition(points, tolerance, KROMathPoint(-infinite, -infinite, -infinite),
                            KROMathPoint(infinite, infinite, infinite));
  // A point that no pack lists becomes a group of its own, so each point ends up with a number.
  // Four points with the single pack {0, 2} give group {0, 1, 0, 2}.
  std::vector<int> group(points.size(), -1);
  int n = 0;
  for (const std::vector<int>& pack : partition.Packs()) {
    for (int i : pack) group[static_cast<size_t>(i)] = n;
    ++n;
  }
  for (int& g : group)
    if (g < 0) g = n++;
  return group;
}

KROHybNeighbFace::KROHybNeighbFace(KROGeoFactory* factory, KROHybCells& faces) {
  std::vector<KROMathPoint> points;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int i = 1; i <= faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(faces[i]);
    KROMathPoint p;
    f->GetPoint(p);
    _faces.push_back(f);
    points.push_back(p);
    const double c[3] = {p.GetX(), p.GetY(), p.GetZ()};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], c[a]);
      hi[a] = std::max(hi[a], c[a]);
    }
  }
  // Without faces no partition is built, and NextFace then returns null.
  if (points.empty()) return;
  _partition = std::make_unique<KROHybPartition>(points, factory ? factory->GetResolution(0) : 0.0,
                                                 KROMathPoint(lo[0], lo[1], lo[2]), KROMathPoint(hi[0], hi[1], hi[2]));
}

// Defined here, where KROHybPartition is a complete type, as std::unique_ptr needs in order to
// destroy it.
KROHybNeighbFace::~KROHybNeighbFace() = default;

// Pass the face last returned as after to go on from it. Asking about another face starts again at
// ring 1. The search gives up after ring 3, so null means that no further neighbour was found that
// near, not that no other face exists.
KROHybFace* KROHybNeighbFace::NextFace(KROHybFace* face, KROHybFace* after) {
  const auto at = std::find(_faces.begin(), _faces.end(), face);
  if (!_partition || at == _faces.end()) return nullptr;
  const int p = static_cast<int>(at - _faces.begin());
  if (p != _current) {
    _current = p;
    _ring = 1;
    _list = _partition->Ring(p, _ring);
  }
  const auto from = std::find(_faces.begin(), _faces.end(), after);
  const int a = after && from != _faces.end() ? static_cast<int>(from - _faces.begin()) : -1;
  auto it = a >= 0 ? std::find(_list.begin(), _list.end(), a) : _list.end();
  it = it == _list.end() ? _list.begin() : it + 1;
  for (;;) {
    for (; it != _list.end(); ++it)
      if (*it != p) return _faces[static_cast<size_t>(*it)];
    if (++_ring > 3) return nullptr;
    _list = _partition->Ring(p, _ring);
    it = _list.begin();
  }
}
