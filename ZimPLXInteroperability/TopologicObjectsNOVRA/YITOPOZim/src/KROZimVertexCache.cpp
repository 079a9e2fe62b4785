// Per-model cache of the older points that stand for edge ends.
#include "KROZimVertexCache.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "NOVRAModel.h"

namespace {

struct Entry {
  double x, y, z;
  int32_t element;
};

struct CellKey {
  int64_t i, j, k;
  bool operator==(const CellKey& o) const { return i == o.i && j == o.j && k == o.k; }
};

struct CellHash {
  size_t operator()(const CellKey& c) const {
    uint64_t h = static_cast<uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(c.k) + 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

struct ModelCache {
  NOVRAModel* model = nullptr;  // the model the entries belong to
  double tolerance = 0;
  std::vector<Entry> entries;
  std::unordered_map<CellKey, std::vector<size_t>, CellHash> grid;
};

std::map<int32_t, ModelCache>& Caches() {
  static std::map<int32_t, ModelCache> caches;
  return caches;
}

// Drops the caches of closed models; the model's cache, or null when the
// model is missing or has no usable tolerance.
ModelCache* CacheOf(int32_t number) {
  auto& caches = Caches();
  for (auto it = caches.begin(); it != caches.end();) {
    if (NOVRAModel::FromNumber(it->first) != it->second.model)
      it = caches.erase(it);
    else
      ++it;
  }
  NOVRAModel* model = NOVRAModel::FromNumber(number);
  if (!model) return nullptr;
  auto found = caches.find(number);
  if (found != caches.end()) return &found->second;
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t error = 0;
  if (girtol(model, t1, t2, t3, t4, t5, error) != 0 || !(t1 > 0) || !std::isfinite(t1)) return nullptr;
  ModelCache& cache = caches[number];
  cache.model = model;
  cache.tolerance = t1;
  return &cache;
}

// Grid cell of a coordinate; coordinates too far out for the grid share
// the extreme cells (still compared exactly). Below the limit cell numbers
// are exact integers, so the box within t of a point spans a few cells
// per axis at most.
int64_t CellOf(double v, double t) {
  const double c = std::floor(v / t);
  const double limit = 4.0e15;
  if (!(c > -limit)) return static_cast<int64_t>(-limit);
  if (!(c < limit)) return static_cast<int64_t>(limit);
  return static_cast<int64_t>(c);
}

// Grid cells are kGridCells tolerances wide. An entry is filed in every
// cell that the box within t of it meets (at most two per axis), so a
// point looks in its own cell only.
constexpr double kGridCells = 8;

CellKey KeyOf(const ModelCache& cache, double x, double y, double z) {
  const double size = kGridCells * cache.tolerance;
  return {CellOf(x, size), CellOf(y, size), CellOf(z, size)};
}

// The earliest entry within t of the point on every axis, or 0.
int32_t Find(const ModelCache& cache, double x, double y, double z) {
  const double t = cache.tolerance;
  auto it = cache.grid.find(KeyOf(cache, x, y, z));
  if (it == cache.grid.end()) return 0;
  for (size_t index : it->second) {
    const Entry& e = cache.entries[index];
    if (std::fabs(e.x - x) < t && std::fabs(e.y - y) < t && std::fabs(e.z - z) < t) return e.element;
  }
  return 0;
}

void File(ModelCache& cache, const Entry& entry) {
  const double t = cache.tolerance;
  const size_t index = cache.entries.size();
  cache.entries.push_back(entry);
  const CellKey low = KeyOf(cache, entry.x - t, entry.y - t, entry.z - t);
  const CellKey high = KeyOf(cache, entry.x + t, entry.y + t, entry.z + t);
  for (int64_t i = low.i; i <= high.i; ++i)
    for (int64_t j = low.j; j <= high.j; ++j)
      for (int64_t k = low.k; k <= high.k; ++k) cache.grid[{i, j, k}].push_back(index);
}

}  // namespace

int32_t KROZimVertexSearch(int32_t model, double x, double y, double z) {
  const ModelCache* cache = CacheOf(model);
  return cache ? Find(*cache, x, y, z) : 0;
}

int32_t KROZimVertexSearchCreate(int32_t model, double x, double y, double z) {
  ModelCache* cache = CacheOf(model);
  if (!cache) return 0;
  if (const int32_t found = Find(*cache, x, y, z)) return found;
  int32_t element = 0, error = 0;
  autfon();
  int32_t word = giwpt(cache->model, x, y, z, element, error);
  // The point is the views' own: the model saves as it was read.
  if (word == 0 && error == 0) word = KROLegacyKeepUnsaved(cache->model, element, error);
  autfof();
  if (word != 0 || error != 0 || element == 0) return 0;
  File(*cache, {x, y, z, element});
  return element;
}

int32_t KROZimVertexCacheSize(int32_t model) {
  const ModelCache* cache = CacheOf(model);
  return cache ? static_cast<int32_t>(cache->entries.size()) : 0;
}
