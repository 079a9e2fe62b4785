// Shapes computed from the maps of a representation: visual hulls,
// envelopes and swept volumes.
#include <gp_Mat.hxx>
#include <gp_Quaternion.hxx>
#include <gp_QuaternionSLerp.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "KRO3DBagRep.h"
#include "KROSiGrid.h"
#include "KROSiIn3DMap.h"
#include "KROSurfacicRep.h"

using namespace kro_si;

namespace {

KRO3DBagRep* Surfaced(const MapData& map) {
  auto mesh = std::make_unique<KROSurfacicRep>();
  BoundaryMesh(map, *mesh);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(mesh));
  return bag.release();
}

void Hand(std::unique_ptr<MapData> map, KROSiIn3DMap** out, double* volume) {
  if (volume) *volume = double(map->grid->activeVoxelCount()) * map->h * map->h * map->h;
  if (out) *out = new KROSiIn3DMap(std::move(map));
}

// The placement as a rotation (orthonormal, determinant 1) and a translation.
bool Rigid(const double* p) {
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(p[i])) return false;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double d = p[3 * a] * p[3 * b] + p[3 * a + 1] * p[3 * b + 1] + p[3 * a + 2] * p[3 * b + 2];
      if (std::fabs(d - (a == b ? 1.0 : 0.0)) > kro_si::kCellRounding) return false;
    }
  const double det = p[0] * (p[4] * p[8] - p[5] * p[7]) - p[3] * (p[1] * p[8] - p[2] * p[7]) +
                     p[6] * (p[1] * p[5] - p[2] * p[4]);
  return det > 0.0;
}

gp_Quaternion Rotation(const double* p) {
  // Columns of the placement are the images of the axes.
  return gp_Quaternion(gp_Mat(p[0], p[3], p[6], p[1], p[4], p[7], p[2], p[5], p[8]));
}

// The cells of a sweep gathered in blocks of 8^3 cells aligned as the
// tree's leaves, before they go into the tree at once: marking a cell is a
// bit set (the block last used kept at hand), where the tree would walk its
// nodes for every cell of every placement.
class SweptCells {
 public:
  void Set(int x, int y, int z) {
    const Key key{x & ~7, y & ~7, z & ~7};
    if (!_last || !(key == _lastKey)) {
      _last = &_blocks[key];
      _lastKey = key;
    }
    const int n = ((x & 7) << 6) | ((y & 7) << 3) | (z & 7);
    (*_last)[size_t(n >> 6)] |= uint64_t(1) << (n & 63);
  }
  void Into(BoolTree& tree) const {
    for (const auto& b : _blocks) {
      const Coord origin(b.first.x, b.first.y, b.first.z);
      bool full = true;
      for (uint64_t w : b.second) full = full && w == ~uint64_t(0);
      if (full) {
        tree.fill(CoordBBox::createCube(origin, 8), true, true);
        continue;
      }
      auto* leaf = tree.touchLeaf(origin);
      for (openvdb::Index n = 0; n < 512; ++n)
        if ((b.second[n >> 6] >> (n & 63)) & 1u) leaf->setValueOn(n, true);
    }
  }

 private:
  struct Key {
    int x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(uint64_t(uint32_t(k.x)) * 0x9E3779B97F4A7C15ull ^
                                   uint64_t(uint32_t(k.y)) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(uint32_t(k.z)));
    }
  };
  std::unordered_map<Key, std::array<uint64_t, 8>, KeyHash> _blocks;
  std::array<uint64_t, 8>* _last = nullptr;
  Key _lastKey{0, 0, 0};
};

// A set of cells of the shape's own grid, listed and in a dense table over
// the shape's box for look-ups.
struct ShapeCells {
  ShapeCells(const CoordBBox& bounds, std::vector<uint8_t> table) : box(bounds), dim(bounds.dim()), occupied(std::move(table)) {
    for (int x = box.min()[0]; x <= box.max()[0]; ++x)
      for (int y = box.min()[1]; y <= box.max()[1]; ++y)
        for (int z = box.min()[2]; z <= box.max()[2]; ++z)
          if (occupied[Index(x, y, z)]) listed.emplace_back(x, y, z);
  }
  bool IsOn(int x, int y, int z) const {
    if (x < box.min()[0] || y < box.min()[1] || z < box.min()[2] || x > box.max()[0] || y > box.max()[1] ||
        z > box.max()[2])
      return false;
    return occupied[Index(x, y, z)] != 0;
  }
  size_t Index(int x, int y, int z) const {
    return (size_t(x - box.min()[0]) * size_t(dim[1]) + size_t(y - box.min()[1])) * size_t(dim[2]) +
           size_t(z - box.min()[2]);
  }
  CoordBBox box;
  Coord dim;
  std::vector<uint8_t> occupied;
  std::vector<Coord> listed;
};

// The shape a sweep moves: the representation's cells at a 32nd of its
// largest extent, and the band of its cells within three cells (across
// faces, edges or corners) of an empty one.
struct SweptShape {
  double h = 0.0;
  std::unique_ptr<ShapeCells> whole, band;
};

std::shared_ptr<const SweptShape> MakeSweptShape(const std::vector<WorldMesh>& meshes, double h, Progress& steps) {
  auto map = Voxelize(meshes, h, true, steps);
  if (NoCells(map->grid->tree())) return nullptr;
  const CoordBBox box = map->grid->evalActiveVoxelBoundingBox();
  const Coord dim = box.dim();
  const size_t size = size_t(dim[0]) * size_t(dim[1]) * size_t(dim[2]);
  std::vector<uint8_t> cells(size, 0);
  auto index = [&](int x, int y, int z) {
    return (size_t(x - box.min()[0]) * size_t(dim[1]) + size_t(y - box.min()[1])) * size_t(dim[2]) +
           size_t(z - box.min()[2]);
  };
  for (auto it = map->grid->tree().cbeginValueOn(); it; ++it) {
    CoordBBox b;
    it.getBoundingBox(b);  // a cell, or a tile of cells
    b.intersect(box);
    for (int x = b.min()[0]; x <= b.max()[0]; ++x)
      for (int y = b.min()[1]; y <= b.max()[1]; ++y)
        for (int z = b.min()[2]; z <= b.max()[2]; ++z) cells[index(x, y, z)] = 1;
  }
  // The core: the cells whose 7^3 neighbourhood is all shape (outside the
  // box is empty), an erosion by the cube taken one axis after the other.
  std::vector<uint8_t> core = cells, pass(size);
  const int stride[3] = {dim[1] * dim[2], dim[2], 1};
  for (int axis = 0; axis < 3; ++axis) {
    for (int x = 0; x < dim[0]; ++x)
      for (int y = 0; y < dim[1]; ++y)
        for (int z = 0; z < dim[2]; ++z) {
          const int at[3] = {x, y, z};
          const size_t i = size_t(x) * size_t(stride[0]) + size_t(y) * size_t(stride[1]) + size_t(z);
          bool kept = core[i] != 0;
          for (int k = -3; k <= 3 && kept; ++k) {
            const int n = at[axis] + k;
            kept = n >= 0 && n < dim[axis] && core[size_t(int64_t(i) + int64_t(k) * stride[axis])] != 0;
          }
          pass[i] = kept ? 1 : 0;
        }
    core.swap(pass);
  }
  std::vector<uint8_t> band(size);
  for (size_t i = 0; i < size; ++i) band[i] = cells[i] && !core[i] ? 1 : 0;
  auto shape = std::make_shared<SweptShape>();
  shape->h = h;
  shape->whole = std::make_unique<ShapeCells>(box, std::move(cells));
  shape->band = std::make_unique<ShapeCells>(box, std::move(band));
  return shape;
}

bool SameMeshes(const std::vector<WorldMesh>& a, const std::vector<WorldMesh>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].points != b[i].points || a[i].triangles != b[i].triangles || a[i].closed != b[i].closed ||
        a[i].sheets != b[i].sheets || a[i].sheetSigns != b[i].sheetSigns)
      return false;
  return true;
}

// The shape of the meshes at the cell size. The elbows and the
// interpolation of a path sweep one representation one after the other, so
// the last shape made on the thread is kept for a call on the same meshes.
std::shared_ptr<const SweptShape> ShapeOf(const std::vector<WorldMesh>& meshes, double h, Progress& steps) {
  struct Last {
    std::vector<WorldMesh> meshes;
    std::shared_ptr<const SweptShape> shape;
  };
  thread_local Last last;
  if (last.shape && last.shape->h == h && SameMeshes(last.meshes, meshes)) return last.shape;
  last.shape.reset();
  last.meshes.clear();
  std::shared_ptr<const SweptShape> shape = MakeSweptShape(meshes, h, steps);
  if (shape) {
    last.meshes = meshes;
    last.shape = shape;
  }
  return shape;
}

// Marks the target cells whose centres the map takes into occupied cells of
// the shape, among the cells of `reach`. A map without rotation or scaling
// moves every cell by the same whole number of cells (the nearest to its
// translation), so the shape's cells are shifted; otherwise each target
// cell of the reach is looked up.
void PlaceCells(const ShapeCells& shape, const IndexMap& m, const CoordBBox& reach, SweptCells& out) {
  bool identity = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) identity = identity && m.m[i][j] == (i == j ? 1.0 : 0.0);
  if (identity) {
    const int k[3] = {int(std::floor(m.t[0] + 0.5)), int(std::floor(m.t[1] + 0.5)), int(std::floor(m.t[2] + 0.5))};
    for (const Coord& c : shape.listed) {
      const int x = c[0] - k[0], y = c[1] - k[1], z = c[2] - k[2];
      if (reach.isInside(Coord(x, y, z))) out.Set(x, y, z);
    }
    return;
  }
  // Along each row of the reach (z varying), only the stretch whose centres
  // fall in the shape's box (widened by a cell) is looked up.
  const Vec3d along(m.m[0][2], m.m[1][2], m.m[2][2]);
  for (int x = reach.min()[0]; x <= reach.max()[0]; ++x)
    for (int y = reach.min()[1]; y <= reach.max()[1]; ++y) {
      const Vec3d base = m.Apply(Vec3d(x, y, 0));
      double z0 = reach.min()[2], z1 = reach.max()[2];
      for (int i = 0; i < 3 && z0 <= z1; ++i) {
        const double a = shape.box.min()[i] - 1.5 - base[i], b = shape.box.max()[i] + 1.5 - base[i];
        if (along[i] == 0.0) {
          if (a > 0.0 || b < 0.0) z1 = z0 - 1;
          continue;
        }
        const double t1 = std::min(a / along[i], b / along[i]), t2 = std::max(a / along[i], b / along[i]);
        z0 = std::max(z0, std::floor(t1)), z1 = std::min(z1, std::ceil(t2));
      }
      for (int z = int(z0); z <= int(z1) && z0 <= z1; ++z) {
        const Vec3d p = m.Apply(Vec3d(x, y, z));
        if (shape.IsOn(int(std::floor(p[0] + 0.5)), int(std::floor(p[1] + 0.5)), int(std::floor(p[2] + 0.5))))
          out.Set(x, y, z);
      }
    }
}

// The union of the representation's map placed at each placement.
KRO3DBagRep* SweptUnion(const KRO3DBagRep* rep, const std::vector<std::array<double, 12>>& places, bool continuous,
                        KROIComputationProgressFeedBack* progress) {
  const std::vector<WorldMesh> meshes = CollectMeshes(*rep);
  double extent = 0.0;
  for (const WorldMesh& m : meshes)
    for (int a = 0; a < 3; ++a) extent = std::max(extent, m.max[a] - m.min[a]);
  if (!(extent > 0.0)) return nullptr;
  const double h = extent / 32.0;
  Progress steps(progress);
  const std::shared_ptr<const SweptShape> shape = ShapeOf(meshes, h, steps);
  if (!shape) return nullptr;
  const CoordBBox local = shape->whole->box;
  // The target box: the placed boxes of the shape's cells.
  Vec3d lo(HUGE_VAL), hi(-HUGE_VAL);
  for (const auto& p : places)
    for (int k = 0; k < 8; ++k) {
      const double x = ((k & 1 ? local.max()[0] + 1 : local.min()[0])) * h;
      const double y = ((k & 2 ? local.max()[1] + 1 : local.min()[1])) * h;
      const double z = ((k & 4 ? local.max()[2] + 1 : local.min()[2])) * h;
      for (int i = 0; i < 3; ++i) {
        const double w = p[i] * x + p[3 + i] * y + p[6 + i] * z + p[9 + i];
        lo[i] = std::min(lo[i], w), hi[i] = std::max(hi[i], w);
      }
    }
  const CoordBBox region(Coord(int(std::floor(lo[0] / h)) - 1, int(std::floor(lo[1] / h)) - 1, int(std::floor(lo[2] / h)) - 1),
                         Coord(int(std::ceil(hi[0] / h)) + 1, int(std::ceil(hi[1] / h)) + 1, int(std::ceil(hi[2] / h)) + 1));
  const Coord d = region.dim();
  CheckBudget(d[0], d[1], d[2]);
  // A point of the swept volume lies in the first placed shape, or the
  // moving boundary passes over it: so along a continuous motion the first
  // placement carries the whole shape and the others a band of three cells
  // along its boundary (thicker than the cell a step moves any point).
  const ShapeCells& whole = *shape->whole;
  const ShapeCells& boundary = *shape->band;
  SweptCells swept;
  for (size_t i = 0; i < places.size(); ++i) {
    // Only the target cells the placed shape's box can reach.
    const auto& p = places[i];
    Vec3d plo(HUGE_VAL), phi(-HUGE_VAL);
    for (int k = 0; k < 8; ++k) {
      const double x = ((k & 1 ? local.max()[0] + 1 : local.min()[0])) * h;
      const double y = ((k & 2 ? local.max()[1] + 1 : local.min()[1])) * h;
      const double z = ((k & 4 ? local.max()[2] + 1 : local.min()[2])) * h;
      for (int a = 0; a < 3; ++a) {
        const double w = p[a] * x + p[3 + a] * y + p[6 + a] * z + p[9 + a];
        plo[a] = std::min(plo[a], w), phi[a] = std::max(phi[a], w);
      }
    }
    const CoordBBox reach(Coord(int(std::floor(plo[0] / h)), int(std::floor(plo[1] / h)), int(std::floor(plo[2] / h))),
                          Coord(int(std::ceil(phi[0] / h)), int(std::ceil(phi[1] / h)), int(std::ceil(phi[2] / h))));
    const IndexMap m = MakeIndexMap(h, nullptr, h, p.data());
    PlaceCells(i == 0 || !continuous ? whole : boundary, m, reach, swept);
  }
  auto result = MakeEmpty(h);
  swept.Into(result->grid->tree());
  result->grid->tree().prune();
  return Surfaced(*result);
}

// A sweep past the voxel budget is told to the caller (the error goes on);
// any other failure gives no shape.
bool OverBudget(const KROErrorThrow& e) {
  const KROError* error = e.Get();
  return error && std::strcmp(error->GetMsgId(), "SiMapOverBudget") == 0;
}

bool ReadPlaces(int count, const double* positions, std::vector<std::array<double, 12>>& places) {
  if (count < 1 || !positions) return false;
  for (int i = 0; i < count; ++i) {
    std::array<double, 12> p;
    std::copy(positions + 12 * i, positions + 12 * i + 12, p.begin());
    if (!Rigid(p.data())) return false;
    places.push_back(p);
  }
  return true;
}

}  // namespace

KRO3DBagRep* ComputeSilhouette(const KRO3DBagRep* rep, double grain, const double* directions, int count,
                               KROSiIn3DMap** hull, double* volume, KROIComputationProgressFeedBack* progress) {
  if (hull) *hull = nullptr;
  if (!rep || !directions || count < 1) return nullptr;
  try {
    Progress steps(progress);
    auto map = Voxelize(CollectMeshes(*rep), grain, true, steps);
    if (NoCells(map->grid->tree())) return nullptr;
    const double h = map->h;
    const CoordBBox box = map->grid->evalActiveVoxelBoundingBox();
    BoolTree cells(map->grid->tree());
    cells.voxelizeActiveTiles();
    auto result = MakeEmpty(h);
    result->grid->tree().fill(box, true, true);
    result->grid->tree().voxelizeActiveTiles();
    for (int k = 0; k < count; ++k) {
      // An orthonormal frame (u, v) across the direction.
      Vec3d dir(directions[3 * k], directions[3 * k + 1], directions[3 * k + 2]);
      if (!std::isfinite(dir.length()) || !(dir.length() > 0.0)) return nullptr;
      dir.normalize();
      Vec3d u = std::fabs(dir[0]) < 0.9 ? Vec3d(1, 0, 0).cross(dir) : Vec3d(0, 1, 0).cross(dir);
      u.normalize();
      const Vec3d v = dir.cross(u);
      // The shadow, on pixels of half a cell: every pixel whose centre lies in
      // the projected box of an occupied cell's cube.
      const double px = 0.5 * h;
      const double ru = 0.5 * h * (std::fabs(u[0]) + std::fabs(u[1]) + std::fabs(u[2]));
      const double rv = 0.5 * h * (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]));
      std::unordered_set<uint64_t> shadow;
      auto key = [](int64_t a, int64_t b) { return (uint64_t(uint32_t(int32_t(a))) << 32) | uint32_t(int32_t(b)); };
      for (auto it = cells.cbeginValueOn(); it; ++it) {
        const Vec3d c = (it.getCoord().asVec3d() + Vec3d(0.5)) * h;
        const double cu = c.dot(u), cv = c.dot(v);
        for (int64_t a = int64_t(std::ceil((cu - ru) / px - 0.5)); a <= int64_t(std::floor((cu + ru) / px - 0.5)); ++a)
          for (int64_t b = int64_t(std::ceil((cv - rv) / px - 0.5)); b <= int64_t(std::floor((cv + rv) / px - 0.5)); ++b)
            shadow.insert(key(a, b));
      }
      // Keep the cells whose centre falls on the shadow.
      std::vector<Coord> out;
      for (auto it = result->grid->tree().cbeginValueOn(); it; ++it) {
        const Vec3d c = (it.getCoord().asVec3d() + Vec3d(0.5)) * h;
        const int64_t a = int64_t(std::floor(c.dot(u) / px)), b = int64_t(std::floor(c.dot(v) / px));
        if (!shadow.count(key(a, b))) out.push_back(it.getCoord());
      }
      for (const Coord& c : out) result->grid->tree().setValueOff(c);
      steps.To(static_cast<int>(100.0 * (k + 1) / count));
    }
    result->grid->tree().prune();
    KRO3DBagRep* surfaced = Surfaced(*result);
    Hand(std::move(result), hull, volume);
    return surfaced;
  } catch (const KROErrorThrow&) {
    return nullptr;
  }
}

KRO3DBagRep* ComputeEnveloppe(const KRO3DBagRep* rep, double grain, double radius, KROSiIn3DMap** envelope,
                              double* volume, const void*, KROIComputationProgressFeedBack* progress) {
  if (envelope) *envelope = nullptr;
  if (!rep || !(radius >= 0.0 && std::isfinite(radius))) return nullptr;
  try {
    Progress steps(progress);
    auto map = Voxelize(CollectMeshes(*rep), grain, true, steps);
    Grow(*map, radius);
    Grow(*map, -radius);
    if (NoCells(map->grid->tree())) return nullptr;
    // Fill the cavities: everything but the empty cells that reach the border.
    CoordBBox box = map->grid->evalActiveVoxelBoundingBox();
    box.expand(1);
    auto outside = FreeCells(*map, box, true);
    auto filled = MakeEmpty(map->h);
    filled->grid->tree().fill(box, true, true);
    filled->grid->tree().topologyDifference(outside->grid->tree());
    filled->grid->tree().prune();
    KRO3DBagRep* surfaced = Surfaced(*filled);
    Hand(std::move(filled), envelope, volume);
    return surfaced;
  } catch (const KROErrorThrow&) {
    return nullptr;
  }
}

KRO3DBagRep* ComputeInterpolationRep(const KRO3DBagRep* rep, int count, const double* positions, int, int, int, int,
                                     KROIComputationProgressFeedBack* progress) {
  std::vector<std::array<double, 12>> given;
  if (!rep || !ReadPlaces(count, positions, given)) return nullptr;
  try {
    const std::vector<WorldMesh> meshes = CollectMeshes(*rep);
    double extent = 0.0, radius = 0.0;
    for (const WorldMesh& m : meshes)
      for (int a = 0; a < 3; ++a) {
        extent = std::max(extent, m.max[a] - m.min[a]);
        radius = std::max(radius, std::max(std::fabs(m.min[a]), std::fabs(m.max[a])));
      }
    radius *= std::sqrt(3.0);
    const double step = extent / 32.0;
    std::vector<std::array<double, 12>> places{given[0]};
    for (size_t i = 0; i + 1 < given.size(); ++i) {
      const double* a = given[i].data();
      const double* b = given[i + 1].data();
      const gp_Quaternion qa = Rotation(a), qb = Rotation(b);
      double angle = std::fabs((qa.Inverted() * qb).GetRotationAngle());
      angle = std::min(angle, 2.0 * M_PI - angle);
      const double move = std::hypot(b[9] - a[9], b[10] - a[10], b[11] - a[11]) + std::fabs(angle) * radius;
      const int n = std::max(1, static_cast<int>(std::ceil(move / step)));
      if (n > 100000) return nullptr;
      const gp_QuaternionSLerp slerp(qa, qb);
      // A move without turn keeps its rotation exactly.
      const bool turns = !std::equal(a, a + 9, b);
      for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n;
        std::array<double, 12> p;
        std::copy(a, a + 9, p.begin());
        if (turns) {
          gp_Quaternion q;
          slerp.Interpolate(t, q);
          const gp_Mat r = q.GetMatrix();
          for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) p[3 * col + row] = r.Value(row + 1, col + 1);
        }
        for (int i2 = 0; i2 < 3; ++i2) p[9 + i2] = a[9 + i2] + t * (b[9 + i2] - a[9 + i2]);
        places.push_back(p);
      }
    }
    return SweptUnion(rep, places, true, progress);
  } catch (const KROErrorThrow& e) {
    if (OverBudget(e)) throw;
    return nullptr;
  }
}

KRO3DBagRep* ComputeElbowsRep(const KRO3DBagRep* rep, int count, const double* positions, int, int, int,
                              KROIComputationProgressFeedBack* progress) {
  std::vector<std::array<double, 12>> places;
  if (!rep || !ReadPlaces(count, positions, places)) return nullptr;
  try {
    return SweptUnion(rep, places, false, progress);
  } catch (const KROErrorThrow& e) {
    if (OverBudget(e)) throw;
    return nullptr;
  }
}
