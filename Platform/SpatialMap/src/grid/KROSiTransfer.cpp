// Cells carried from one grid to another under placements and scalings
// (clashes, unions, resampling), the marshalled form of a map and the
// boundary mesh of its cells.
#include <openvdb/tools/FindActiveValues.h>

#include <cmath>
#include <cstring>
#include <array>
#include <climits>
#include <stdexcept>
#include <unordered_map>
#include <set>

#include "KROMathTransformation.h"
#include "KROSiGrid.h"
#include "KROSurfacicRep.h"

namespace kro_si {

// ------------------------------------------------------------ index maps

IndexMap MakeIndexMap(double hTarget, const double* targetPlacement, double hSource, const double* sourcePlacement) {
  const KROMathTransformation pt = targetPlacement ? KROMathTransformation(targetPlacement) : KROMathTransformation();
  const KROMathTransformation ps = sourcePlacement ? KROMathTransformation(sourcePlacement) : KROMathTransformation();
  // index of the target -> target's local world -> placed -> source's local world -> index of the source
  const KROMathTransformation total = ps.Inverse() * pt;
  double c[12];
  total.GetCoef(c);  // columns, then translation
  IndexMap m;
  const double s = hTarget / hSource;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = s * c[3 * j + i];
  for (int i = 0; i < 3; ++i) {
    const double r = c[i] * 0.5 * hTarget + c[3 + i] * 0.5 * hTarget + c[6 + i] * 0.5 * hTarget;
    m.t[i] = (r + c[9 + i]) / hSource - 0.5;
  }
  return m;
}

// ------------------------------------------------------------ clips

bool Clip::Inside(const Vec3d& p) const {
  const Vec3d d = p - corner;
  const double eps = kCellRounding;
  for (int i = 0; i < 3; ++i) {
    const double u = inv[i][0] * d[0] + inv[i][1] * d[1] + inv[i][2] * d[2];
    if (u < -eps || u > 1.0 + eps) return false;
  }
  return true;
}

bool MakeClip(const double box[12], double h, Clip& clip) {
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(box[i])) return false;
  // Edge matrix in index units (columns = edges).
  double e[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i][j] = box[3 + 3 * j + i] / h;
  const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                     e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                     e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  if (!(std::fabs(det) > 0.0) || !std::isfinite(1.0 / det)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      clip.inv[i][j] = (e[i1][j1] * e[i2][j2] - e[i1][j2] * e[i2][j1]) / det;
    }
  clip.corner = Vec3d(box[0] / h - 0.5, box[1] / h - 0.5, box[2] / h - 0.5);
  Vec3d lo = clip.corner, hi = clip.corner;
  for (int k = 1; k < 8; ++k) {
    Vec3d p = clip.corner;
    for (int j = 0; j < 3; ++j)
      if (k & (1 << j))
        for (int i = 0; i < 3; ++i) p[i] += e[i][j];
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(lo[i]) < 1e9 && std::fabs(hi[i]) < 1e9)) return false;
  const double r = kCellRounding;
  clip.bounds = CoordBBox(Coord(int(std::ceil(lo[0] - r)), int(std::ceil(lo[1] - r)), int(std::ceil(lo[2] - r))),
                          Coord(int(std::floor(hi[0] + r)), int(std::floor(hi[1] + r)), int(std::floor(hi[2] + r))));
  return !clip.bounds.empty();
}

// ------------------------------------------------------------ transfer

namespace {

class Transferer {
  // Regions of at most this many cells are looked up cell by cell.
  static constexpr openvdb::Index64 kDirect = 512;

 public:
  Transferer(const BoolTree& source, const IndexMap& map, Hit mode, BoolTree* out, const Clip* clip)
      : _find(source), _acc(source), _map(map), _mode(mode), _out(out), _clip(clip) {}

  bool Visit(const CoordBBox& region, bool insideClip) {
    if (_clip && !insideClip) {
      CoordBBox r = region;
      r.intersect(_clip->bounds);
      if (r.empty()) return false;
      if (r != region) return Split(r, false);
      bool all = true;
      for (int k = 0; k < 8 && all; ++k) all = _clip->Inside(Corner(region, k, 0.0));
      if (all) {
        insideClip = true;
      } else if (region.volume() == 1) {
        if (!_clip->Inside(region.min().asVec3d())) return false;
        insideClip = true;
      } else {
        return Split(region, false);
      }
    }
    const CoordBBox reach = Reach(region);
    if (reach.empty() || _find.noActiveValues(reach)) return false;
    if (_mode == Hit::Centre && region.volume() <= kDirect) {
      // Small regions: each centre looked up directly.
      bool hit = false;
      for (auto c = region.begin(); c; ++c) {
        const Vec3d p = _map.Apply((*c).asVec3d());
        const Coord s(int(std::floor(p[0] + 0.5)), int(std::floor(p[1] + 0.5)), int(std::floor(p[2] + 0.5)));
        if (!_acc.isValueOn(s) || (_clip && !insideClip && !_clip->Inside((*c).asVec3d()))) continue;
        hit = true;
        if (!_out) return true;
        _out->setValueOn(*c, true);
      }
      return hit;
    }
    if (region.volume() == 1) {
      if (_mode == Hit::Centre) {
        const Vec3d p = _map.Apply(region.min().asVec3d());
        const Coord c(int(std::floor(p[0] + 0.5)), int(std::floor(p[1] + 0.5)), int(std::floor(p[2] + 0.5)));
        if (!_acc.isValueOn(c)) return false;
      }
      if (_out) _out->setValueOn(region.min(), true);
      return true;
    }
    if (_find.count(reach) == reach.volume()) {
      // Every reachable source cell is occupied: the whole region hits.
      if (_out) _out->fill(region, true, true);
      return true;
    }
    return Split(region, insideClip);
  }

  // Whether any occupied source cell lies within reach of the region.
  bool Reaches(const CoordBBox& region) const {
    const CoordBBox reach = Reach(region);
    return !reach.empty() && !_find.noActiveValues(reach);
  }

 private:
  // The source cells the region's centres (or extents) can reach.
  CoordBBox Reach(const CoordBBox& region) const {
    const double grow = _mode == Hit::Overlap ? 0.5 : 0.0;
    Vec3d lo(HUGE_VAL), hi(-HUGE_VAL);
    for (int k = 0; k < 8; ++k) {
      const Vec3d p = _map.Apply(Corner(region, k, grow));
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
    }
    // Centres: the cell that holds a point is the nearest index.
    CoordBBox reach(Coord(int(std::floor(lo[0] + 0.5)), int(std::floor(lo[1] + 0.5)), int(std::floor(lo[2] + 0.5))),
                    Coord(int(std::floor(hi[0] + 0.5)), int(std::floor(hi[1] + 0.5)), int(std::floor(hi[2] + 0.5))));
    if (_mode == Hit::Overlap) {
      // Cells touched by [lo, hi]: i with i + 1/2 > lo and i - 1/2 < hi.
      const double r = kCellRounding;
      reach = CoordBBox(Coord(int(std::floor(lo[0] + 0.5 + r)), int(std::floor(lo[1] + 0.5 + r)),
                              int(std::floor(lo[2] + 0.5 + r))),
                        Coord(int(std::ceil(hi[0] - 0.5 - r)), int(std::ceil(hi[1] - 0.5 - r)),
                              int(std::ceil(hi[2] - 0.5 - r))));
    }
    return reach;
  }
  bool Split(const CoordBBox& region, bool insideClip) {
    const Coord d = region.dim();
    const int axis = d[0] >= d[1] && d[0] >= d[2] ? 0 : (d[1] >= d[2] ? 1 : 2);
    CoordBBox a = region, b = region;
    const int mid = region.min()[axis] + d[axis] / 2;
    a.max()[axis] = mid - 1;
    b.min()[axis] = mid;
    const bool hitA = Visit(a, insideClip);
    if (hitA && !_out) return true;
    const bool hitB = Visit(b, insideClip);
    return hitA || hitB;
  }
  static Vec3d Corner(const CoordBBox& r, int k, double grow) {
    return Vec3d(k & 1 ? r.max()[0] + grow : r.min()[0] - grow, k & 2 ? r.max()[1] + grow : r.min()[1] - grow,
                 k & 4 ? r.max()[2] + grow : r.min()[2] - grow);
  }

  openvdb::tools::FindActiveValues<BoolTree> _find;
  openvdb::tree::ValueAccessor<const BoolTree> _acc;
  const IndexMap& _map;
  Hit _mode;
  BoolTree* _out;
  const Clip* _clip;
};

}  // namespace

bool Transfer(const BoolTree& source, const IndexMap& map, const CoordBBox& region, Hit mode, BoolTree* out,
              const Clip* clip) {
  if (region.empty() || NoCells(source)) return false;
  Transferer t(source, map, mode, out, clip);
  return t.Visit(region, false);
}

bool TransferEach(const BoolTree& source, const IndexMap& map, const BoolTree& regions, Hit mode, BoolTree* out) {
  if (NoCells(source) || NoCells(regions)) return false;
  Transferer t(source, map, mode, out, nullptr);
  bool hit = false;
  // Leaf nodes whose box reaches nothing are passed over whole.
  for (auto leaf = regions.cbeginLeaf(); leaf; ++leaf) {
    if (!t.Reaches(leaf->getNodeBoundingBox())) continue;
    for (auto v = leaf->cbeginValueOn(); v; ++v) {
      if (t.Visit(CoordBBox(v.getCoord(), v.getCoord()), false)) {
        hit = true;
        if (!out) return true;
      }
    }
  }
  // Tiles above the leaves.
  for (auto it = regions.cbeginValueOn(); it; ++it) {
    if (it.isVoxelValue()) continue;
    CoordBBox r;
    it.getBoundingBox(r);
    if (t.Visit(r, false)) {
      hit = true;
      if (!out) return true;
    }
  }
  return hit;
}

// ------------------------------------------------------------ marshalled form
//
// A map file is little-endian throughout:
//   "KROSIMAP", version (u32), build status (i32), cell size (f64),
//   box flag (i32), box (6 x i32: min, then max), a zero word (u32),
//   tile count, leaf count, cell count (3 x u64),
//   the tiles (origin 3 x i32, side u32: wholly occupied cubes of 8, 128 or
//   4096 cells aligned on their side), the leaves (origin 3 x i32, then the
//   512 occupancy bits of the 8^3 cells from that origin as 8 x u64),
//   then a checksum (u64, FNV-1a) over every byte before it.
// Nothing in it depends on the moment or the process, so a map written
// twice gives the same bytes.

namespace {

const char kMagic[8] = {'K', 'R', 'O', 'S', 'I', 'M', 'A', 'P'};
const uint32_t kVersion = 2;
const size_t kHeadSize = 80;
const size_t kTileSize = 16;
const size_t kLeafWords = 8;
const size_t kLeafSize = 12 + 8 * kLeafWords;
const size_t kSumSize = 8;

using LeafT = BoolTree::LeafNodeType;
using Node2 = BoolTree::RootNodeType::ChildNodeType;
using Node1 = Node2::ChildNodeType;

class Writer {
 public:
  void U32(uint32_t v) { Put(v, 4); }
  void I32(int32_t v) { Put(uint32_t(v), 4); }
  void U64(uint64_t v) { Put(v, 8); }
  void F64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    Put(b, 8);
  }
  void Raw(const char* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
  std::vector<char> bytes;

 private:
  void Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
  }
};

class Reader {
 public:
  Reader(const char* p, size_t n) : _p(p), _n(n) {}
  uint32_t U32() { return uint32_t(Get(4)); }
  int32_t I32() { return int32_t(uint32_t(Get(4))); }
  uint64_t U64() { return Get(8); }
  double F64() {
    const uint64_t b = Get(8);
    double v;
    std::memcpy(&v, &b, 8);
    return v;
  }
  size_t Left() const { return _n - _at; }

 private:
  // Callers check the sizes first; reading past the end is a programming error.
  uint64_t Get(int n) {
    if (_at + size_t(n) > _n) throw std::out_of_range("map file");
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(uint8_t(_p[_at + i])) << (8 * i);
    _at += size_t(n);
    return v;
  }
  const char* _p;
  size_t _n;
  size_t _at = 0;
};

struct TileRecord {
  Coord origin;
  int32_t side;
};
struct LeafRecord {
  Coord origin;
  uint64_t words[kLeafWords];
};

bool Aligned(int32_t v, int32_t side) { return (uint32_t(v) & uint32_t(side - 1)) == 0; }

// Cell indices a file may hold: the grid's own arithmetic steps one past the
// last cell of a node, so indices stay well inside 32 bits.
const int64_t kIndexLimit = int64_t(1) << 30;
bool InRange(const Coord& origin, int64_t side) {
  for (int i = 0; i < 3; ++i)
    if (origin[i] < -kIndexLimit || int64_t(origin[i]) + side > kIndexLimit) return false;
  return true;
}

}  // namespace

uint64_t Checksum(const char* data, size_t size) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= uint8_t(data[i]);
    h *= 0x100000001B3ull;
  }
  return h;
}

std::vector<char> Marshal(const MapData& map) {
  const BoolTree& tree = map.grid->tree();
  std::vector<TileRecord> tiles;
  for (auto it = tree.cbeginValueOn(); it; ++it) {
    if (it.isVoxelValue()) continue;
    CoordBBox b;
    it.getBoundingBox(b);
    tiles.push_back({b.min(), b.dim()[0]});
  }
  Writer w;
  w.Raw(kMagic, sizeof kMagic);
  w.U32(kVersion);
  w.I32(map.status);
  w.F64(map.h);
  w.I32(map.hasBox ? 1 : 0);
  for (int i = 0; i < 3; ++i) w.I32(map.hasBox ? map.box.min()[i] : 0);
  for (int i = 0; i < 3; ++i) w.I32(map.hasBox ? map.box.max()[i] : 0);
  w.U32(0);
  uint64_t leafCount = 0;
  for (auto leaf = tree.cbeginLeaf(); leaf; ++leaf)
    if (!leaf->getValueMask().isOff()) ++leafCount;
  w.U64(tiles.size());
  w.U64(leafCount);
  w.U64(tree.activeVoxelCount());
  for (const TileRecord& t : tiles) {
    for (int i = 0; i < 3; ++i) w.I32(t.origin[i]);
    w.U32(uint32_t(t.side));
  }
  for (auto leaf = tree.cbeginLeaf(); leaf; ++leaf) {
    const auto& mask = leaf->getValueMask();
    if (mask.isOff()) continue;
    for (int i = 0; i < 3; ++i) w.I32(leaf->origin()[i]);
    for (openvdb::Index n = 0; n < kLeafWords; ++n) w.U64(mask.template getWord<openvdb::Index64>(n));
  }
  w.U64(Checksum(w.bytes.data(), w.bytes.size()));
  return std::move(w.bytes);
}

std::unique_ptr<MapData> Unmarshal(const std::vector<char>& bytes) {
  Init();
  // Everything is checked before anything is allocated for the grid: the
  // sizes against the bytes there are, the cells and the memory the tree
  // needs against the voxel budget.
  if (bytes.size() < kHeadSize + kSumSize) return nullptr;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return nullptr;
  const size_t body = bytes.size() - kSumSize;
  if (Reader(bytes.data() + body, kSumSize).U64() != Checksum(bytes.data(), body)) return nullptr;
  try {
    Reader r(bytes.data() + sizeof kMagic, body - sizeof kMagic);
    if (r.U32() != kVersion) return nullptr;
    const int32_t status = r.I32();
    const double h = r.F64();
    const int32_t hasBox = r.I32();
    int32_t box[6];
    for (int32_t& b : box) b = r.I32();
    if (r.U32() != 0) return nullptr;
    const uint64_t tileCount = r.U64(), leafCount = r.U64(), cellCount = r.U64();
    if (status != 0 && status != 1) return nullptr;
    if (hasBox != 0 && hasBox != 1) return nullptr;
    const double budget = CellBudget();
    // A cell size whose volumes and corner coordinates stay finite and normal.
    const double cube = h * h * h;
    if (!(h > 0.0 && std::isnormal(cube) && std::isfinite(cube * budget) && std::isfinite(h * double(kIndexLimit))))
      return nullptr;
    if (hasBox) {
      double cells = 1.0;
      for (int i = 0; i < 3; ++i) {
        if (box[i] > box[3 + i] || !InRange(Coord(box[i]), int64_t(box[3 + i]) - box[i] + 1)) return nullptr;
        cells *= double(int64_t(box[3 + i]) - box[i] + 1);
      }
      if (!(cells <= budget)) return nullptr;
    } else if (box[0] || box[1] || box[2] || box[3] || box[4] || box[5]) {
      return nullptr;
    }
    const size_t left = r.Left();
    if (tileCount > left / kTileSize || leafCount > left / kLeafSize) return nullptr;
    if (tileCount * kTileSize + leafCount * kLeafSize != left) return nullptr;
    if (!(double(cellCount) <= budget)) return nullptr;

    // The records, checked one by one: aligned cubes, non-empty leaves,
    // never more cells than announced.
    std::vector<TileRecord> tiles(tileCount);
    std::vector<LeafRecord> leaves(leafCount);
    uint64_t cells = 0;
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    std::set<std::array<int32_t, 3>> nodes1, nodes2;
    auto account = [&](const Coord& o, int64_t side) {
      for (int i = 0; i < 3; ++i)
        lo[i] = std::min<int64_t>(lo[i], o[i]), hi[i] = std::max<int64_t>(hi[i], o[i] + side - 1);
      auto key = [&](openvdb::Index shift) {
        return std::array<int32_t, 3>{o[0] >> shift, o[1] >> shift, o[2] >> shift};
      };
      nodes2.insert(key(Node2::TOTAL));
      if (side < int64_t(Node1::DIM)) nodes1.insert(key(Node1::TOTAL));
    };
    for (TileRecord& t : tiles) {
      for (int i = 0; i < 3; ++i) t.origin[i] = r.I32();
      const uint32_t side = r.U32();
      if (side != LeafT::DIM && side != Node1::DIM && side != Node2::DIM) return nullptr;
      t.side = int32_t(side);
      for (int i = 0; i < 3; ++i)
        if (!Aligned(t.origin[i], t.side)) return nullptr;
      if (!InRange(t.origin, t.side)) return nullptr;
      const uint64_t n = uint64_t(side) * side * side;
      if (n > cellCount - cells) return nullptr;
      cells += n;
      account(t.origin, side);
    }
    for (LeafRecord& l : leaves) {
      for (int i = 0; i < 3; ++i) l.origin[i] = r.I32();
      for (int i = 0; i < 3; ++i)
        if (!Aligned(l.origin[i], int32_t(LeafT::DIM))) return nullptr;
      if (!InRange(l.origin, LeafT::DIM)) return nullptr;
      uint64_t n = 0;
      for (uint64_t& word : l.words) word = r.U64(), n += uint64_t(__builtin_popcountll(word));
      if (n == 0 || n > cellCount - cells) return nullptr;
      cells += n;
      account(l.origin, LeafT::DIM);
    }
    if (cells != cellCount) return nullptr;
    if (cells > 0) {
      const double span = double(hi[0] - lo[0] + 1) * double(hi[1] - lo[1] + 1) * double(hi[2] - lo[2] + 1);
      if (!(span <= budget)) return nullptr;
    }
    // The tree's nodes may take no more memory than the budget's cells at a
    // bit each: scattered records cost a node of each level apiece.
    const double memory = double(nodes2.size()) * sizeof(Node2) + double(nodes1.size()) * sizeof(Node1) +
                          double(leafCount) * sizeof(LeafT);
    if (!(memory <= budget / 8.0)) return nullptr;

    auto map = MakeEmpty(h);
    map->status = status;
    map->hasBox = hasBox != 0;
    if (map->hasBox) map->box = CoordBBox(Coord(box[0], box[1], box[2]), Coord(box[3], box[4], box[5]));
    BoolTree& tree = map->grid->tree();
    for (const TileRecord& t : tiles)
      tree.fill(CoordBBox::createCube(t.origin, t.side), true, true);
    for (const LeafRecord& l : leaves) {
      LeafT* leaf = tree.touchLeaf(l.origin);
      for (openvdb::Index n = 0; n < LeafT::SIZE; ++n)
        if ((l.words[n / 64] >> (n % 64)) & 1u) leaf->setValueOn(n, true);
    }
    // Overlapping records would leave fewer cells than announced.
    if (tree.activeVoxelCount() != cellCount) return nullptr;
    return map;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ------------------------------------------------------------ boundary mesh

namespace {
// What one exposed cell face costs in the mesh: two triangles, its share of
// the corners and of their index. The mesh may take no more memory than the
// budget's cells at a bit each, as the tree itself.
constexpr double kBytesPerExposedFace = 64.0;
double ExposedFaceBudget() { return CellBudget() / 8.0 / kBytesPerExposedFace; }
}  // namespace

void BoundaryMesh(const MapData& map, KROSurfacicRep& out) {
  const BoolTree& cells = map.grid->tree();
  openvdb::tree::ValueAccessor<const BoolTree> acc(cells);
  // The mesh is bounded before anything of it is allocated: first by the
  // faces of the occupied boxes (cells and tiles), which no exposed face
  // outnumbers; when that bound is past the budget, by the exposed faces
  // themselves, counted until the budget is passed.
  const double limit = ExposedFaceBudget();
  double bound = 0;
  for (auto it = cells.cbeginValueOn(); it && bound <= limit; ++it) {
    CoordBBox b;
    it.getBoundingBox(b);
    const Coord d = b.dim();
    bound += 2.0 * (double(d[0]) * d[1] + double(d[1]) * d[2] + double(d[0]) * d[2]);
  }
  // Corners keyed on their whole 64-bit coordinates (a corner may lie one
  // past the last representable cell index).
  struct CornerKey {
    int64_t x, y, z;
    bool operator==(const CornerKey& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct CornerHash {
    size_t operator()(const CornerKey& k) const {
      return std::hash<uint64_t>()(uint64_t(k.x) * 0x9E3779B97F4A7C15ull ^ uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full ^
                                   uint64_t(k.z));
    }
  };
  std::unordered_map<CornerKey, uint32_t, CornerHash> corners;
  const double h = map.h;
  auto corner = [&](int64_t x, int64_t y, int64_t z) {
    const CornerKey key{x, y, z};
    auto it = corners.find(key);
    if (it != corners.end()) return it->second;
    const uint32_t v = out.AddVertex(double(x) * h, double(y) * h, double(z) * h);
    corners.emplace(key, v);
    return v;
  };
  // For each of the six faces: the axis and side, and the face's four corner
  // offsets, counter-clockwise seen from outside.
  static const int kFaces[6][5][3] = {
      {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
      {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  // Each exposed face of the occupied boxes goes to `face` (cell, face).
  auto forEachExposed = [&](auto face) {
    for (auto it = cells.cbeginValueOn(); it; ++it) {
      CoordBBox b;
      it.getBoundingBox(b);
      for (const auto& f : kFaces) {
        int axis = 0;
        while (f[0][axis] == 0) ++axis;
        CoordBBox layer = b;
        if (f[0][axis] < 0)
          layer.max()[axis] = b.min()[axis];
        else
          layer.min()[axis] = b.max()[axis];
        for (auto c = layer.begin(); c; ++c)
          if (!acc.isValueOn((*c).offsetBy(f[0][0], f[0][1], f[0][2])) && !face(*c, f)) return;
      }
    }
  };
  if (!(bound <= limit)) {
    double exposed = 0;
    forEachExposed([&](const Coord&, const int (&)[5][3]) { return ++exposed <= limit; });
    if (!(exposed <= limit)) Raise("SiMapOverBudget", "the boundary mesh would exceed the voxel budget");
  }
  auto emit = [&](const Coord& c, const int (&f)[5][3]) {
    uint32_t v[4];
    for (int k = 0; k < 4; ++k)
      v[k] = corner(int64_t(c[0]) + f[k + 1][0], int64_t(c[1]) + f[k + 1][1], int64_t(c[2]) + f[k + 1][2]);
    out.AddTriangle(v[0], v[1], v[2]);
    out.AddTriangle(v[0], v[2], v[3]);
    return true;
  };
  // Cells and tiles; only the outer layer of a tile can be exposed.
  forEachExposed(emit);
}

}  // namespace kro_si
