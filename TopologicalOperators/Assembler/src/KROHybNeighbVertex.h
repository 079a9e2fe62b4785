#ifndef KROHybNeighbVertex_h
#define KROHybNeighbVertex_h
// Neighbour search among the vertices, edges and faces to assemble, on the
// partition of their points (KROHybPartition): packs of vertices and of
// edges, rings of faces.
#include <cstddef>
#include <memory>
#include <vector>

class KROGeoFactory;
class KROHybCells;
class KROHybEdge;
class KROHybFace;
class KROMathPoint;
class KROVertex;

// The groups of the packs of the point partition (KROHybPartition) on a
// root box ten model sizes of the factory wide: each point's pack number,
// points in no pack numbered alone after the packs.
std::vector<int> KROHybPartitionGroups(KROGeoFactory* factory, const std::vector<KROMathPoint>& points,
                                       double tolerance);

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
  // The pack number of every vertex (vertices in no pack numbered alone).
  const std::vector<int>& GetGroups() const { return _group; }

 private:
  std::vector<std::vector<KROVertex*>> _packs;
  std::vector<int> _group;
  size_t _next = 0;
};

// Packs of the edges of a list of face nodes by the partition of their
// representative points: each face's edges listed once for it (an edge
// bounding two faces twice), each edge once in its pack.
class KROHybNeighbEdge {
 public:
  KROHybNeighbEdge(KROGeoFactory* factory, KROHybCells& faces, double tolerance);
  // Appends the edges of the next pack; 0 when no pack is left.
  int NextEdgePack(std::vector<KROHybEdge*>& edges);

 private:
  std::vector<std::vector<KROHybEdge*>> _packs;
  size_t _next = 0;
};

// The faces near a face: the faces of the leaves of the partition of their
// representative points (on their bounding box, with the factory's
// resolution) ring after ring about the face's leaf.
class KROHybNeighbFace {
 public:
  KROHybNeighbFace(KROGeoFactory* factory, KROHybCells& faces);
  ~KROHybNeighbFace();
  // The next face near `face` after `after` (from the start of the ring for
  // null or a face not in it), ring after ring up to the third; null then.
  KROHybFace* NextFace(KROHybFace* face, KROHybFace* after);

 private:
  std::vector<KROHybFace*> _faces;
  std::unique_ptr<class KROHybPartition> _partition;
  int _current = -1;
  int _ring = 0;
  std::vector<int> _list;
};

#endif
