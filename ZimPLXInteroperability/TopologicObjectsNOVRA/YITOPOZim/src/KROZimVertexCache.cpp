// Per-model cache of the older points that stand for edge ends.
#include "KROZimVertexCache.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "NOVRAModel.h"

namespace {

struct CellKey {
  int64_t i, j, k;
  bool operator==(const CellKey& o) const { return i == o.i && j == o.j && k == o.k; }
};

size_t Hash(const CellKey& c) {
  uint64_t h = static_cast<uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(c.k) + 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return static_cast<size_t>(h ^ (h >> 29));
}

constexpr uint32_t kNone = UINT32_MAX;

// A point filed in one grid cell: its coordinates and element, and the
// next point of that cell, in the order they were made.
struct Node {
  double x, y, z;
  int32_t element;
  uint32_t next;
};

// A grid cell in use: its first point held in place (coordinates and
// element: most cells hold one point, so a lookup reads the slot alone),
// then the nodes of its further points, first and last; an empty slot has
// no element.
struct Slot {
  CellKey key{0, 0, 0};
  double x = 0, y = 0, z = 0;
  int32_t element = 0;
  uint32_t head = kNone, tail = kNone;
};

// Room the slot table starts with (a power of two); it doubles when half
// full, so that a probe mostly reads one slot.
constexpr size_t kFirstSlots = 64;

struct ModelCache {
  NOVRAModel* model = nullptr;  // the model the entries belong to
  double tolerance = 0;
  size_t points = 0;
  // Flat storage: the nodes of every cell in one array, the cells in an
  // open-addressed table (linear probing), so that a lookup reads a slot
  // and a node or two, with no allocation per cell.
  std::vector<Node> nodes;
  std::vector<Slot> slots;
  size_t used = 0;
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
// per axis at most. The cells are offset by half their width, so that
// round coordinates (the common case: multiples of the cell width) lie in
// the middle of a cell and their boxes meet that cell alone.
int64_t CellOf(double v, double size) {
  const double c = std::floor(v / size + 0.5);
  const double limit = 4.0e15;
  if (!(c > -limit)) return static_cast<int64_t>(-limit);
  if (!(c < limit)) return static_cast<int64_t>(limit);
  return static_cast<int64_t>(c);
}

// Grid cells are kGridCells tolerances wide. A point is filed in every
// cell that the box within t of it meets (at most two per axis), so a
// point looks in its own cell only.
constexpr double kGridCells = 8;

CellKey KeyOf(const ModelCache& cache, double x, double y, double z) {
  const double size = kGridCells * cache.tolerance;
  return {CellOf(x, size), CellOf(y, size), CellOf(z, size)};
}

// The slot of key: its own, or the empty one where it would go.
size_t SlotOf(const ModelCache& cache, const CellKey& key) {
  const size_t mask = cache.slots.size() - 1;
  size_t at = Hash(key) & mask;
  while (cache.slots[at].element != 0 && !(cache.slots[at].key == key)) at = (at + 1) & mask;
  return at;
}

// The earliest point within t of (x, y, z) on every axis, or 0.
int32_t Find(const ModelCache& cache, double x, double y, double z) {
  if (cache.slots.empty()) return 0;
  const double t = cache.tolerance;
  const Slot& slot = cache.slots[SlotOf(cache, KeyOf(cache, x, y, z))];
  if (slot.element == 0) return 0;
  if (std::fabs(slot.x - x) < t && std::fabs(slot.y - y) < t && std::fabs(slot.z - z) < t) return slot.element;
  for (uint32_t n = slot.head; n != kNone; n = cache.nodes[n].next) {
    const Node& e = cache.nodes[n];
    if (std::fabs(e.x - x) < t && std::fabs(e.y - y) < t && std::fabs(e.z - z) < t) return e.element;
  }
  return 0;
}

void Grow(ModelCache& cache) {
  std::vector<Slot> former;
  former.swap(cache.slots);
  cache.slots.assign(former.empty() ? kFirstSlots : 2 * former.size(), Slot());
  for (const Slot& s : former)
    if (s.element != 0) cache.slots[SlotOf(cache, s.key)] = s;
}

// Files the point in the cell of key, after the cell's earlier points:
// the first in the slot itself, the others as nodes.
void FileIn(ModelCache& cache, const CellKey& key, double x, double y, double z, int32_t element) {
  if (2 * (cache.used + 1) > cache.slots.size()) Grow(cache);
  Slot& slot = cache.slots[SlotOf(cache, key)];
  if (slot.element == 0) {
    slot.key = key;
    slot.x = x;
    slot.y = y;
    slot.z = z;
    slot.element = element;
    ++cache.used;
    return;
  }
  const uint32_t node = static_cast<uint32_t>(cache.nodes.size());
  cache.nodes.push_back({x, y, z, element, kNone});
  if (slot.head == kNone)
    slot.head = node;
  else
    cache.nodes[slot.tail].next = node;
  slot.tail = node;
}

// Cells a point's box meets, at most.
constexpr size_t kMostCells = 8;

void File(ModelCache& cache, double x, double y, double z, int32_t element) {
  // The node indices stay below kNone (a bound no model reaches).
  if (cache.nodes.size() + kMostCells >= kNone) return;
  const double t = cache.tolerance;
  ++cache.points;
  const CellKey low = KeyOf(cache, x - t, y - t, z - t);
  const CellKey high = KeyOf(cache, x + t, y + t, z + t);
  for (int64_t i = low.i; i <= high.i; ++i)
    for (int64_t j = low.j; j <= high.j; ++j)
      for (int64_t k = low.k; k <= high.k; ++k) FileIn(cache, {i, j, k}, x, y, z, element);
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
  File(*cache, x, y, z, element);
  return element;
}

int32_t KROZimVertexCacheSize(int32_t model) {
  const ModelCache* cache = CacheOf(model);
  return cache ? static_cast<int32_t>(cache->points) : 0;
}
