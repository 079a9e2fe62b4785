// Growing and eroding a map by the Euclidean ball, exactly.
//
// In index space a cell c is the closed cube [c - 1/2, c + 1/2]^3. The
// distance from a cell centre p to the cube of c is separable: its square is
// the sum over the axes of q(p_a - c_a) / 4 with q(0) = 0 and
// q(k) = (2|k| - 1)^2, so four times the squared distance from p to a union
// of cubes is the integer
//     D(p) = min_c sum_a q(p_a - c_a),
// a minimum of separable costs that three one-dimensional passes compute
// (one per axis), as a squared Euclidean distance transform does.
//
// Growing measures D from the occupied cells (the distance from an empty
// centre to the occupied region); eroding measures it from the empty cells
// (the distance from an occupied centre to the closure of the free space,
// which is its distance to the region's boundary). The passes run on dense
// blocks of 32^3 cells padded by the reach, in parallel, and only on the
// blocks where the result can change.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "KROSiGrid.h"

namespace kro_si {

namespace {

using Leaf = BoolTree::LeafNodeType;
using ConstAccessor = openvdb::tree::ValueAccessor<const BoolTree>;

constexpr int kBlock = 32;  // output cells per block edge (a multiple of the leaf edge)
constexpr int kLeaf = int(Leaf::DIM);
constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 4;  // beyond any reach

// q(k): four times the squared distance along one axis from a centre to a
// cube k cells away.
inline int32_t AxisCost(int k) { return k == 0 ? 0 : (2 * std::abs(k) - 1) * (2 * std::abs(k) - 1); }

// Floor division for block indices.
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The second and third passes, a row of the block at a time:
// out[x] = min over |k| <= reach of rows[k + reach][x] + q(k), where
// rows[j] starts at in + j * stride. The rows run along x, so the loops
// vectorise.
inline void Window(const int32_t* in, size_t stride, int reach, int32_t* out) {
  for (int x = 0; x < kBlock; ++x) out[x] = in[size_t(reach) * stride + x];
  for (int k = 1; k <= reach; ++k) {
    const int32_t cost = AxisCost(k);
    const int32_t* below = in + size_t(reach - k) * stride;
    const int32_t* above = in + size_t(reach + k) * stride;
    for (int x = 0; x < kBlock; ++x) out[x] = std::min(out[x], std::min(below[x], above[x]) + cost);
  }
}

struct Morphology {
  const BoolTree& tree;
  bool grow;      // true: distances from the occupied cells; false: from the empty ones
  int reach;      // cells farther than this along an axis are out of reach
  double limit;   // the decision on four times the squared distance
  int pad() const { return kBlock + 2 * reach; }

  // Whether the cell state of a whole output block already settles it: all
  // occupied when growing, all empty when eroding.
  bool Settled(ConstAccessor& acc, const Coord& origin) const {
    for (int z = 0; z < kBlock; z += kLeaf)
      for (int y = 0; y < kBlock; y += kLeaf)
        for (int x = 0; x < kBlock; x += kLeaf) {
          const Coord o = origin.offsetBy(x, y, z);
          if (const Leaf* leaf = acc.probeConstLeaf(o)) {
            if (grow ? !leaf->getValueMask().isOn() : !leaf->getValueMask().isOff()) return false;
          } else if (acc.isValueOn(o) != grow) {
            return false;
          }
        }
    return true;
  }

  // The sources (occupied cells when growing, empty ones when eroding) of
  // the padded slice at `lo` (z fixed), as 0/1 with x fastest; false when
  // there is none.
  bool Sources(ConstAccessor& acc, const Coord& lo, std::vector<uint8_t>& src) const {
    const int p = pad();
    src.assign(size_t(p) * p, 0);
    bool any = false;
    const Coord hi = lo.offsetBy(p - 1, p - 1, 0);
    for (int ly = lo.y() & ~(kLeaf - 1); ly <= hi.y(); ly += kLeaf)
      for (int lx = lo.x() & ~(kLeaf - 1); lx <= hi.x(); lx += kLeaf) {
        const Coord o(lx, ly, lo.z());
        const Leaf* leaf = acc.probeConstLeaf(o);
        const bool tileOn = leaf ? false : acc.isValueOn(o);
        if (!leaf && tileOn != grow) continue;
        const int x0 = std::max(lx, lo.x()), x1 = std::min(lx + kLeaf - 1, hi.x());
        const int y0 = std::max(ly, lo.y()), y1 = std::min(ly + kLeaf - 1, hi.y());
        for (int y = y0; y <= y1; ++y) {
          uint8_t* row = &src[size_t(y - lo.y()) * p];
          for (int x = x0; x <= x1; ++x) {
            const bool on = leaf ? leaf->getValueMask().isOn(Leaf::coordToOffset(Coord(x, y, lo.z()))) : tileOn;
            row[x - lo.x()] = uint8_t(on == grow);
            any |= on == grow;
          }
        }
      }
    return any;
  }

  // The cells of the block at `origin` the operation adds (growing) or drops
  // (eroding), as leaves.
  void Block(ConstAccessor& acc, const Coord& origin, std::vector<std::unique_ptr<Leaf>>& out) const {
    if (Settled(acc, origin)) return;
    const int p = pad(), r = reach;
    std::vector<uint8_t> src;
    std::vector<int32_t> ax(size_t(p) * kBlock);
    // Slice by slice along z: along x the nearest source on the line (for
    // the block's x), then along y.
    std::vector<int32_t> ay(size_t(p) * kBlock * kBlock, kFar);
    bool anySource = false;
    for (int z = 0; z < p; ++z) {
      if (!Sources(acc, origin.offsetBy(-r, -r, z - r), src)) continue;
      anySource = true;
      for (int y = 0; y < p; ++y) {
        const uint8_t* row = &src[size_t(y) * p];
        int32_t* o = &ax[size_t(y) * kBlock];
        int last = -(1 << 20);
        for (int x = 0; x < r + kBlock; ++x) {
          if (row[x]) last = x;
          if (x >= r) o[x - r] = x - last <= r ? AxisCost(x - last) : kFar;
        }
        int next = 1 << 20;
        for (int x = p - 1; x >= r; --x) {
          if (row[x]) next = x;
          if (x < r + kBlock && next - x <= r) o[x - r] = std::min(o[x - r], AxisCost(next - x));
        }
      }
      for (int y = 0; y < kBlock; ++y)
        Window(&ax[size_t(y) * kBlock], kBlock, r, &ay[(size_t(z) * kBlock + y) * kBlock]);
    }
    if (!anySource) return;
    // Along z, and the decision.
    Leaf* leaves[kBlock / kLeaf][kBlock / kLeaf][kBlock / kLeaf] = {};
    int32_t d[kBlock];
    for (int z = 0; z < kBlock; ++z)
      for (int y = 0; y < kBlock; ++y) {
        Window(&ay[(size_t(z) * kBlock + y) * kBlock], size_t(kBlock) * kBlock, r, d);
        for (int x = 0; x < kBlock; ++x) {
          if (!(double(d[x]) < limit)) continue;
          Leaf*& leaf = leaves[x / kLeaf][y / kLeaf][z / kLeaf];
          if (!leaf) {
            out.push_back(std::make_unique<Leaf>(origin.offsetBy(x & ~(kLeaf - 1), y & ~(kLeaf - 1), z & ~(kLeaf - 1)),
                                                 false, false));
            leaf = out.back().get();
          }
          leaf->setValueOn(origin.offsetBy(x, y, z), true);
        }
      }
  }

  // The blocks where the result can change: those within the reach of an
  // occupied cell when growing, those holding an occupied cell when eroding.
  std::vector<Coord> Blocks() const {
    std::vector<Coord> blocks;
    // Neighbouring leaves and tiles mostly mark the same blocks: a small
    // cache of the last marks keeps the list short before it is sorted.
    std::vector<Coord> recent(4096, Coord(std::numeric_limits<int32_t>::min()));
    const int r = grow ? reach : 0;
    auto mark = [&](const CoordBBox& b, bool tile) {
      const Coord lo = b.min().offsetBy(-r), hi = b.max().offsetBy(r);
      for (int k = FloorDiv(lo.z(), kBlock); k <= FloorDiv(hi.z(), kBlock); ++k)
        for (int j = FloorDiv(lo.y(), kBlock); j <= FloorDiv(hi.y(), kBlock); ++j)
          for (int i = FloorDiv(lo.x(), kBlock); i <= FloorDiv(hi.x(), kBlock); ++i) {
            const Coord o(i * kBlock, j * kBlock, k * kBlock);
            // Inside an occupied tile nothing changes: a grown block is full,
            // an eroded one keeps cells whose padded box is all occupied.
            const CoordBBox inner = grow ? CoordBBox(o, o.offsetBy(kBlock - 1))
                                         : CoordBBox(o.offsetBy(-reach), o.offsetBy(kBlock - 1 + reach));
            if (tile && b.isInside(inner)) continue;
            Coord& seen = recent[(uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u ^ uint32_t(k) * 83492791u) & 4095u];
            if (seen == o) continue;
            seen = o;
            blocks.push_back(o);
          }
    };
    for (auto it = tree.cbeginLeaf(); it; ++it) mark(it->getNodeBoundingBox(), false);
    auto tiles = tree.cbeginValueOn();
    tiles.setMaxDepth(BoolTree::ValueOnCIter::LEAF_DEPTH - 1);
    for (; tiles; ++tiles) {
      CoordBBox b;
      tiles.getBoundingBox(b);
      mark(b, true);
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
  }
};

}  // namespace

void Grow(MapData& map, double distance) {
  if (!std::isfinite(distance)) Raise("SiMapBadArgument", "the distance must be finite");
  if (distance == 0.0 || NoCells(map.grid->tree())) return;
  // The reach in cells, with a ten-thousandth of a cell given to the cells
  // the distance reaches exactly.
  const double reach = std::fabs(distance) / map.h;
  const double slack = kReachSlack;
  if (distance > 0.0) {
    const Coord d = map.grid->evalActiveVoxelBoundingBox().dim();
    const double grow = 2.0 * std::ceil(reach);
    CheckBudget(d[0] + grow, d[1] + grow, d[2] + grow);
  } else if (reach <= slack) {
    return;
  } else {
    // Along the box's shortest side every occupied centre lies within half
    // that side (and half a cell) of the free space around the box.
    const Coord d = map.grid->evalActiveVoxelBoundingBox().dim();
    if (reach - slack > double(std::min({d[0], d[1], d[2]}) / 2) + 0.5) {
      map.grid->tree().clear();
      return;
    }
  }
  const double cells = std::floor(reach + slack + 0.5);
  // The costs are 32-bit: (2 reach + 1)^2 stays well below kFar.
  if (cells > 10000.0) Raise("SiMapOverBudget", "the distance spans too many cells");
  const bool grow = distance > 0.0;
  const double within = grow ? reach + slack : reach - slack;
  // Growing adds the centres within the distance of the occupied region
  // (D <= 4 d^2); eroding drops the occupied centres closer than |d| to its
  // boundary (D < 4 d^2). D is an integer: both become D < limit.
  const double d4 = 4.0 * within * within;
  const double limit = grow ? std::floor(d4) + 1.0 : std::ceil(d4);
  const Morphology job{map.grid->tree(), grow, int(cells), limit};
  const std::vector<Coord> blocks = job.Blocks();
  std::vector<std::vector<std::unique_ptr<Leaf>>> found(blocks.size());
  tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks.size(), 1), [&](const tbb::blocked_range<size_t>& range) {
    ConstAccessor acc(job.tree);
    for (size_t i = range.begin(); i != range.end(); ++i) job.Block(acc, blocks[i], found[i]);
  });
  BoolTree changed(false);
  for (auto& leaves : found)
    for (auto& leaf : leaves) changed.addLeaf(leaf.release());
  if (grow)
    map.grid->tree().topologyUnion(changed);
  else
    map.grid->tree().topologyDifference(changed);
  map.grid->tree().prune();
}

}  // namespace kro_si
