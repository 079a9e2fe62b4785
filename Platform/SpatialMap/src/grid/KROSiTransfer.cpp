// Cells carried from one grid to another under placements and scalings
// (clashes, unions, resampling), the marshalled form of a map and the
// boundary mesh of its cells.
#include <openvdb/io/Stream.h>
#include <openvdb/tools/FindActiveValues.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_map>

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

namespace {

const char kMagic[8] = {'K', 'R', 'O', 'S', 'I', 'M', 'A', 'P'};
const uint32_t kVersion = 1;

struct Header {
  char magic[8];
  uint32_t version;
  int32_t status;
  double origin[3];  // the corner of cell (0, 0, 0)
  double h;
  int32_t hasBox;
  int32_t box[6];
  int32_t pad;
  uint64_t streamSize;
};

}  // namespace

std::vector<char> Marshal(const MapData& map) {
  std::ostringstream stream(std::ios::binary);
  openvdb::GridPtrVec grids{map.grid};
  openvdb::io::Stream(stream).write(grids);
  const std::string body = stream.str();
  Header head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.version = kVersion;
  head.status = map.status;
  head.h = map.h;
  head.hasBox = map.hasBox ? 1 : 0;
  for (int i = 0; i < 3; ++i) head.box[i] = map.box.min()[i], head.box[3 + i] = map.box.max()[i];
  head.streamSize = body.size();
  std::vector<char> out(sizeof head + body.size());
  std::memcpy(out.data(), &head, sizeof head);
  std::memcpy(out.data() + sizeof head, body.data(), body.size());
  return out;
}

std::unique_ptr<MapData> Unmarshal(const std::vector<char>& bytes) {
  Init();
  Header head;
  if (bytes.size() < sizeof head) return nullptr;
  std::memcpy(&head, bytes.data(), sizeof head);
  if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.version != kVersion) return nullptr;
  if (!(std::isfinite(head.h) && head.h > 0.0) || head.streamSize != bytes.size() - sizeof head) return nullptr;
  if (head.origin[0] != 0.0 || head.origin[1] != 0.0 || head.origin[2] != 0.0) return nullptr;
  if (head.status != 0 && head.status != 1) return nullptr;
  try {
    std::istringstream stream(std::string(bytes.data() + sizeof head, head.streamSize), std::ios::binary);
    openvdb::io::Stream reader(stream);
    openvdb::GridPtrVecPtr grids = reader.getGrids();
    if (!grids || grids->size() != 1) return nullptr;
    BoolGrid::Ptr grid = openvdb::gridPtrCast<BoolGrid>((*grids)[0]);
    if (!grid) return nullptr;
    // The grid must sit on the map's cells.
    const Vec3d centre = grid->transform().indexToWorld(Coord(0, 0, 0));
    const Vec3d voxel = grid->transform().voxelSize();
    const double tol = kCellRounding * head.h;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(centre[i] - 0.5 * head.h) > tol || std::fabs(voxel[i] - head.h) > tol) return nullptr;
    if (!grid->transform().isLinear()) return nullptr;
    auto map = std::make_unique<MapData>();
    map->grid = grid;
    map->grid->setTransform(MakeTransform(head.h));
    map->h = head.h;
    map->status = head.status;
    map->hasBox = head.hasBox != 0;
    map->box = CoordBBox(Coord(head.box[0], head.box[1], head.box[2]), Coord(head.box[3], head.box[4], head.box[5]));
    if (map->hasBox && map->box.empty()) return nullptr;
    return map;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ------------------------------------------------------------ boundary mesh

void BoundaryMesh(const MapData& map, KROSurfacicRep& out) {
  const BoolTree& cells = map.grid->tree();
  openvdb::tree::ValueAccessor<const BoolTree> acc(cells);
  std::unordered_map<uint64_t, uint32_t> corners;
  const double h = map.h;
  auto corner = [&](int x, int y, int z) {
    const uint64_t key = (uint64_t(uint32_t(x) & 0x1FFFFF) << 42) | (uint64_t(uint32_t(y) & 0x1FFFFF) << 21) |
                         uint64_t(uint32_t(z) & 0x1FFFFF);
    auto it = corners.find(key);
    if (it != corners.end()) return it->second;
    const uint32_t v = out.AddVertex(x * h, y * h, z * h);
    corners.emplace(key, v);
    return v;
  };
  // For each of the six faces: the axis and side, and the face's four corner
  // offsets, counter-clockwise seen from outside.
  static const int kFaces[6][5][3] = {
      {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
      {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  auto emit = [&](const Coord& c, const int (&f)[5][3]) {
    if (acc.isValueOn(c.offsetBy(f[0][0], f[0][1], f[0][2]))) return;
    uint32_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = corner(c[0] + f[k + 1][0], c[1] + f[k + 1][1], c[2] + f[k + 1][2]);
    out.AddTriangle(v[0], v[1], v[2]);
    out.AddTriangle(v[0], v[2], v[3]);
  };
  // Cells and tiles; only the outer layer of a tile can be exposed.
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
      for (auto c = layer.begin(); c; ++c) emit(*c, f);
    }
  }
}

}  // namespace kro_si
