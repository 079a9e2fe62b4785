// Shared pieces of the voxel maps: set-up, errors, budgets, the meshes of a
// representation in world coordinates.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "KRO3DBagRep.h"
#include "KROEnvironment.h"
#include "KROSiGrid.h"
#include "KROSurfacicRep.h"

// Gathers what the voxel maps build on: limits on cell size and cell count that raise coded
// errors, the half-cell grid transform, and the conversion of a representation into world-space
// meshes. CollectMeshes places and welds each mesh, tests whether it is closed and, if so, has
// SplitSheets part it into signed sheets, which decide later what counts as inside. Grids take
// their transform from MakeTransform, which also starts OpenVDB, so no separate set-up call has to
// come first.
KRO_IMPLEMENT_ERROR_CLASS(KROSiMapError, KROInputError, "SpatialMap")

namespace kro_si {

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { openvdb::initialize(); });
}

void Raise(const char* key, const char* text) {
  KROSiMapError* error = new KROSiMapError(0, key, KRO_SPATIALMAP_CATALOG);
  if (text) error->AddNLSParameter(text);
  KRO_THROW(error);
}

void CheckCellSize(double h) {
  if (!(std::isfinite(h) && h > 0.0)) Raise("SiMapBadCellSize", "a cell size must be finite and positive");
}

// The environment is read again at each call. The whole text must parse as a positive number:
// "5e8" is taken, while "5e8 cells" falls back to 1e10.
double CellBudget() {
  const char* v = std::getenv("KROPLT_SPATIALMAP_MAX_CELLS");
  if (v && *v) {
    char* end = nullptr;
    const double b = std::strtod(v, &end);
    if (end && *end == '\0' && b > 0.0) return b;
  }
  return 1e10;
}

void CheckBudget(double nx, double ny, double nz) {
  const double cells = nx * ny * nz;
  // The product is taken in doubles, so a grid of 3000 cells a side gives 2.7e10 instead of
  // overflowing an int. The negated test also raises when the product is NaN.
  if (!(cells <= CellBudget())) Raise("SiMapOverBudget", "the grid would exceed the voxel budget");
}

openvdb::math::Transform::Ptr MakeTransform(double h) {
  Init();
  openvdb::math::Transform::Ptr xf = openvdb::math::Transform::createLinearTransform(h);
  // Moves each centre half a cell up, so cell i spans i*h to (i+1)*h. With h = 2, cell 0 has its
  // centre at 1, and floor(x / h) finds the cell of a point.
  xf->postTranslate(Vec3d(0.5 * h, 0.5 * h, 0.5 * h));
  return xf;
}

std::unique_ptr<MapData> MakeEmpty(double h) {
  auto map = std::make_unique<MapData>();
  map->h = h;
  map->grid = BoolGrid::create(false);
  map->grid->setTransform(MakeTransform(h));
  return map;
}

std::unique_ptr<MapData> MapData::Copy() const {
  auto copy = std::make_unique<MapData>(*this);
  // Copying the struct copies just the grid's pointer; without the deep copy both maps would
  // change the same cells.
  copy->grid = grid->deepCopy();
  return copy;
}

namespace {

// Tallies one undirected edge. Each triangle adds 1 to count, and +1 or -1 to direction depending
// on whether it runs from the lower to the higher index.
struct EdgeUse {
  int count = 0;
  int direction = 0;
};

// Union-find over vertices: triangles of one sheet share vertices.
uint32_t Find(std::vector<uint32_t>& parent, uint32_t v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

// Expects a closed mesh, since the signed volume that gives a sheet its sign depends on the origin
// otherwise. Sheets keep indices into the shared points, and parts that touch at one vertex form a
// single sheet.
void SplitSheets(WorldMesh& w, const std::vector<Vec3d>& world) {
  std::vector<uint32_t> parent(world.size());
  for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
  for (const auto& t : w.triangles)
    for (int e = 1; e < 3; ++e) parent[Find(parent, t[e])] = Find(parent, t[0]);
  std::unordered_map<uint32_t, size_t> sheetOf;
  std::vector<double> volumes;
  for (const auto& t : w.triangles) {
    const uint32_t root = Find(parent, t[0]);
    // A root met for the first time gets the next sheet number, so sheets are ordered by their
    // first triangle.
    auto ins = sheetOf.emplace(root, w.sheets.size());
    if (ins.second) w.sheets.emplace_back(), volumes.push_back(0.0);
    const size_t s = ins.first->second;
    w.sheets[s].push_back(t);
    // The signed volume of the tetrahedron from the origin: corners (1,0,0), (0,1,0), (0,0,1) add
    // 1/6, and the reverse winding adds -1/6.
    volumes[s] += world[t[0]].dot(world[t[1]].cross(world[t[2]])) / 6.0;
  }
  for (double v : volumes) w.sheetSigns.push_back(v < 0.0 ? -1 : 1);
}

}  // namespace

// Gives one entry for each mesh that has triangles, in the order visited. A single bad placement,
// coordinate or triangle raises and gives up the whole collection.
std::vector<WorldMesh> CollectMeshes(const KRO3DBagRep& rep, bool ownPlacement) {
  std::vector<WorldMesh> meshes;
  auto collect = [&](const KROSurfacicRep& mesh, const KROMathTransformation& placement) {
    if (mesh.GetTriangleCount() == 0) return;
    double coef[12];
    placement.GetCoef(coef);
    for (double c : coef)
      if (!std::isfinite(c)) Raise("SiMapBadCoordinates", "a placement is not finite");
    WorldMesh w;
    for (int a = 0; a < 3; ++a) w.min[a] = HUGE_VAL, w.max[a] = -HUGE_VAL;
    // Vertices in world coordinates, welded where they coincide exactly, so
    // that a mesh whose copies of a vertex share a position counts as closed.
    const std::vector<double>& c = mesh.GetCoordinates();
    std::vector<uint32_t> canon(mesh.GetVertexCount());
    std::vector<Vec3d> world;
    struct Key {
      double x, y, z;
      bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
      size_t operator()(const Key& k) const {
        uint64_t b[3];
        std::memcpy(b, &k, sizeof b);
        return std::hash<uint64_t>()(b[0] * 0x9E3779B97F4A7C15ull ^ b[1] * 0xC2B2AE3D27D4EB4Full ^ b[2]);
      }
    };
    std::unordered_map<Key, uint32_t, KeyHash> weld;
    for (size_t i = 0; i < mesh.GetVertexCount(); ++i) {
      const KROMathPoint p = placement * KROMathPoint(c[3 * i], c[3 * i + 1], c[3 * i + 2]);
      const Key k{p.GetX(), p.GetY(), p.GetZ()};
      if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z))
        Raise("SiMapBadCoordinates", "a coordinate is not finite");
      // A new position takes the next index and a known one keeps its own: positions A, B, A give
      // canon 0, 1, 0.
      auto ins = weld.emplace(k, static_cast<uint32_t>(world.size()));
      if (ins.second) world.emplace_back(k.x, k.y, k.z);
      canon[i] = ins.first->second;
    }
    for (const Vec3d& p : world) {
      w.points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
      for (int a = 0; a < 3; ++a) w.min[a] = std::min(w.min[a], p[a]), w.max[a] = std::max(w.max[a], p[a]);
    }
    std::unordered_map<uint64_t, EdgeUse> edges;
    const std::vector<uint32_t>& t = mesh.GetTriangles();
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
      const uint32_t v[3] = {canon[t[k]], canon[t[k + 1]], canon[t[k + 2]]};
      const Vec3d e1 = world[v[1]] - world[v[0]], e2 = world[v[2]] - world[v[0]];
      // The index test catches triangles that welding has collapsed; the cross product catches
      // three distinct corners on one line.
      if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2] || e1.cross(e2).lengthSqr() == 0.0)
        Raise("SiMapDegenerateTriangle", "a triangle has no area");
      w.triangles.emplace_back(v[0], v[1], v[2]);
      for (int e = 0; e < 3; ++e) {
        const uint32_t a = v[e], b = v[(e + 1) % 3];
        // The lower index goes in the high 32 bits, so 3 to 7 and 7 to 3 reach the same entry.
        EdgeUse& use = edges[(uint64_t(std::min(a, b)) << 32) | std::max(a, b)];
        ++use.count;
        use.direction += a < b ? 1 : -1;
      }
    }
    w.closed = true;
    // A count of 1 is a free border, and above 2 several parts meet there. Two uses with a
    // direction of 2 or -2 mean neighbours wound in opposite senses.
    for (const auto& e : edges)
      if (e.second.count != 2 || e.second.direction != 0) {
        w.closed = false;
        break;
      }
    if (w.closed) SplitSheets(w, world);
    meshes.push_back(std::move(w));
  };
  if (ownPlacement) {
    rep.ForEachMesh(collect);
  } else {
    // The children in the bag's own frame.
    for (int i = 0; i < rep.GetChildCount(); ++i) {
      // A child that is neither a mesh nor a bag adds nothing.
      const KRO3DRep* child = rep.GetChild(i);
      if (auto* mesh = dynamic_cast<const KROSurfacicRep*>(child))
        collect(*mesh, KROMathTransformation());
      else if (auto* bag = dynamic_cast<const KRO3DBagRep*>(child))
        bag->ForEachMesh(collect);
    }
  }
  if (meshes.empty()) Raise("SiMapEmptyRep", "the representation holds no triangle");
  return meshes;
}

}  // namespace kro_si
