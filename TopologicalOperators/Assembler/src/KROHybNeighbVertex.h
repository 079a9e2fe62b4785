#ifndef KROHybNeighbVertex_h
#define KROHybNeighbVertex_h
// Neighbour search among the vertices to assemble: the vertices are sorted
// into a grid of cells as large as the tolerance, so that only vertices of
// neighbouring cells are compared, and grouped into packs: two vertices
// nearer than the tolerance are in one pack, and packs sharing a vertex are
// one pack.
#include <cstddef>
#include <vector>

class KROVertex;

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
