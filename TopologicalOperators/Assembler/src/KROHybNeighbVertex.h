#ifndef KROHybNeighbVertex_h
#define KROHybNeighbVertex_h
// Neighbour search among the vertices to assemble: the vertices are sorted
// into a grid of cells as large as the tolerance, so that only vertices of
// neighbouring cells are compared, and grouped into packs: two vertices
// nearer than the tolerance are in one pack, and packs sharing a vertex are
// one pack.
#include <cstddef>
#include <vector>

class KROGeoFactory;
class KROHybCells;
class KROHybEdge;
class KROHybFace;
class KROMathPoint;
class KROVertex;

// The groups of points (numbered from 0 in the order of their first
// point) in which two points nearer than the tolerance, and groups sharing
// a point, are one; the points are sorted into a grid of cells as large as
// the tolerance so that only points of neighbouring cells are compared.
std::vector<int> KROHybPointGroups(const std::vector<KROMathPoint>& points, double tolerance);

// The items in packs by their group (as KROHybPointGroups gives them),
// each item once in its pack, in item order; only packs of two or more.
template <class T>
std::vector<std::vector<T*>> KROHybPacks(const std::vector<T*>& items, const std::vector<int>& group) {
  std::vector<std::vector<T*>> all;
  for (size_t i = 0; i < items.size() && i < group.size(); ++i) {
    const size_t g = static_cast<size_t>(group[i]);
    if (all.size() <= g) all.resize(g + 1);
    bool known = false;
    for (T* x : all[g]) known = known || x == items[i];
    if (!known) all[g].push_back(items[i]);
  }
  std::vector<std::vector<T*>> packs;
  for (auto& p : all)
    if (p.size() >= 2) packs.push_back(std::move(p));
  return packs;
}

class KROHybNeighbVertex {
 public:
  // A tolerance of 0 or less is taken as the factory's resolution.
  KROHybNeighbVertex(const std::vector<KROVertex*>& vertices, double tolerance);
  KROHybNeighbVertex(const KROHybNeighbVertex&) = delete;
  KROHybNeighbVertex& operator=(const KROHybNeighbVertex&) = delete;

  // The next pack of two or more vertices, in the order of their first
  // vertex in the input, the vertices of a pack in input order; false when
  // no pack is left.
  bool NextVertexPack(std::vector<KROVertex*>& pack);
  // The pack number of every vertex (packs of one vertex included), from 0,
  // in the order of the input.
  const std::vector<int>& GetGroups() const { return _group; }

 private:
  std::vector<std::vector<KROVertex*>> _packs;
  std::vector<int> _group;
  size_t _next = 0;
};

#endif

// Packs of the edges of a list of face nodes whose representative points
// lie within the tolerance of each other (each edge once).
class KROHybNeighbEdge {
 public:
  KROHybNeighbEdge(KROGeoFactory* factory, KROHybCells& faces, double tolerance);
  // Appends the edges of the next pack; 0 when no pack is left.
  int NextEdgePack(std::vector<KROHybEdge*>& edges);

 private:
  std::vector<std::vector<KROHybEdge*>> _packs;
  size_t _next = 0;
};

// The faces near a face: the other faces whose bounding spheres (about
// their representative points) come within the tolerance of its own, in
// order of growing distance between the points.
class KROHybNeighbFace {
 public:
  KROHybNeighbFace(KROGeoFactory* factory, KROHybCells& faces);
  // The face after `after` (the nearest for null) near `face`; null at the end.
  KROHybFace* NextFace(KROHybFace* face, KROHybFace* after);

 private:
  std::vector<KROHybFace*> _faces;
  double _tolerance;
  KROHybFace* _current = nullptr;
  std::vector<KROHybFace*> _near;
};
