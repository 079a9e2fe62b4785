/*
 * Sorts points by index into a tree of boxes with eight children each, so that points within a
 * tolerance of each other are found without comparing every pair. The constructor adds all points
 * to the root, lets Finish split recursively, then lists the leaves. A split goes through the
 * middle of the cloud of points rather than of the box, and stops at a tight cloud. Packs and Ring
 * then only read the tree, using the leaf and the near-border mark that Finish stored for each
 * point.
 */
#include "KROHybPartition.h"

#include <algorithm>
#include <cmath>

// lo and hi bound the box, while clo and chi bound only the points in it; q is the split point,
// taken from the cloud. Points stay listed in a part after it is split, so an inner part can be
// searched without going down to its leaves.
struct KROHybPartition::Part {
  Part* father = nullptr;
  int position = -1;  // child number: x + 2y + 4z
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  double q[3] = {0, 0, 0};
  double clo[3] = {0, 0, 0}, chi[3] = {0, 0, 0};
  // Counts the points while the cloud stays tight and drops to 0 for good once it does not; only a
  // part at 0 may split. An empty part keeps 1 and is a leaf.
  int basic = 1;
  std::vector<int> points;
  std::unique_ptr<Part> children[8];
  bool split = false;

  int Coord(int axis) const { return (position >> axis) & 1; }
};

namespace {

double At(const KROMathPoint& p, int axis) { return axis == 0 ? p.GetX() : (axis == 1 ? p.GetY() : p.GetZ()); }

using Part = KROHybPartition::Part;

// Directions 0 to 2 are +x, +y, +z and 3 to 5 their opposites. For d = 0, child 0 gets its brother
// 0 ^ 1 = 1, while child 1 already lies on that side and asks its father. The result can be larger
// than the part, and is the root itself on the outer side.
const Part* Adjacent(const Part* part, int d) {
  if (!part->father) return part;
  const int axis = d % 3;
  const bool positive = d < 3;
  const int c = part->Coord(axis);
  if ((c == 1 && positive) || (c == 0 && !positive)) return Adjacent(part->father, d);
  return part->father->children[part->position ^ (1 << axis)].get();
}

// On both other axes, both ends of this part's box lie within the other's.
bool PossiblyAdjacent(const Part* part, const Part* other, int axis) {
  if (!other) return false;
  for (int a = 0; a < 3; ++a) {
    if (a == axis) continue;
    for (double v : {part->lo[a], part->hi[a]})
      if (v < other->lo[a] || v > other->hi[a]) return false;
  }
  return true;
}

// The leaves exactly `depth` levels below the part (the part itself at 0).
void Basics(const Part* part, int depth, std::vector<const Part*>& out) {
  if (depth == 0) {
    if (!part->split) out.push_back(part);
    return;
  }
  if (!part->split) return;
  for (const auto& c : part->children) Basics(c.get(), depth - 1, out);
}

bool IsAncestorOf(const Part* a, const Part* p) {
  for (const Part* x = p->father; x; x = x->father)
    if (x == a) return true;
  return false;
}

void Traverse(Part* part, std::vector<Part*>& leaves) {
  if (!part->split) {
    leaves.push_back(part);
    return;
  }
  for (auto& c : part->children) Traverse(c.get(), leaves);
}

}  // namespace

KROHybPartition::KROHybPartition(const std::vector<KROMathPoint>& points, double tolerance, const KROMathPoint& low,
                                 const KROMathPoint& high)
    : _points(points),
      _t(tolerance),
      _root(std::make_unique<Part>()),
      _leafOf(points.size(), nullptr),
      _borderOf(points.size(), nullptr) {
  for (int a = 0; a < 3; ++a) {
    _root->lo[a] = At(low, a);
    _root->hi[a] = At(high, a);
  }
  // All points must be in the root before Finish, which decides on the finished cloud; the leaves
  // are known only after it.
  for (size_t i = 0; i < _points.size(); ++i) AddPt(_root.get(), static_cast<int>(i));
  Finish(_root.get());
  Traverse(_root.get(), _leaves);
}

KROHybPartition::~KROHybPartition() = default;

void KROHybPartition::AddPt(Part* part, int i) {
  const KROMathPoint& p = _points[static_cast<size_t>(i)];
  if (part->points.empty()) {
    for (int a = 0; a < 3; ++a) part->clo[a] = part->chi[a] = At(p, a);
  } else {
    // Whether the cloud, before p joins it, is below the tolerance and p
    // near its low corner.
    double diag = 0.0, d = 0.0;
    for (int a = 0; a < 3; ++a) {
      diag += (part->chi[a] - part->clo[a]) * (part->chi[a] - part->clo[a]);
      d += (At(p, a) - part->clo[a]) * (At(p, a) - part->clo[a]);
    }
    // With a tolerance of 1 and x values 0, 0.5 and 0.9, basic goes 1, 2, 3; a point at 2 has d =
    // 4 and sets it to 0. The cloud must be widened after this test, not before.
    const bool close = diag < _t * _t && d < _t * _t;
    part->basic = (part->basic != 0 && close) ? part->basic + 1 : 0;
    for (int a = 0; a < 3; ++a) {
      part->clo[a] = std::min(part->clo[a], At(p, a));
      part->chi[a] = std::max(part->chi[a], At(p, a));
    }
  }
  part->points.push_back(i);
}

void KROHybPartition::Finish(Part* part) {
  if (part->basic == 0) {
    int k = 0;
    for (int a = 0; a < 3; ++a) {
      part->q[a] = 0.5 * (part->clo[a] + part->chi[a]);
      if (part->chi[a] - part->clo[a] < _t) k = a + 1;
    }
    // The last axis on which the cloud is thinner than the tolerance is cut a third of the way
    // towards the low side, so the cut does not run through the middle of close points: lo 0 and
    // centre 9 give 6.
    if (k) part->q[k - 1] = (part->lo[k - 1] + 2.0 * part->q[k - 1]) / 3.0;
    std::vector<int> target(part->points.size());
    bool separated = false;
    for (size_t j = 0; j < part->points.size(); ++j) {
      const KROMathPoint& p = _points[static_cast<size_t>(part->points[j])];
      int n = 0;
      // One bit per axis, matching Part::position; a point on the cut goes to the upper child.
      // Upper in x and z but lower in y gives 1 + 4 = 5.
      for (int a = 0; a < 3; ++a) n |= (At(p, a) >= part->q[a] ? 1 : 0) << a;
      target[j] = n;
      // If all points fell into one child, splitting could repeat on the same points without end.
      separated = separated || n != target[0];
    }
    // A cloud that no split point separates stays one leaf.
    if (separated) {
      part->split = true;
      for (int n = 0; n < 8; ++n) {
        auto c = std::make_unique<Part>();
        c->father = part;
        c->position = n;
        for (int a = 0; a < 3; ++a) {
          c->lo[a] = part->lo[a];
          c->hi[a] = part->hi[a];
          if ((n >> a) & 1)
            c->lo[a] = part->q[a];
          else
            c->hi[a] = part->q[a];
        }
        part->children[n] = std::move(c);
      }
      for (size_t j = 0; j < part->points.size(); ++j) {
        const int i = part->points[j];
        Part* child = part->children[target[j]].get();
        const KROMathPoint& p = _points[static_cast<size_t>(i)];
        // Deeper splits may overwrite the entry; Packs and IsNearBorder only test it for null.
        for (int a = 0; a < 3; ++a)
          if (std::fabs(At(p, a) - part->q[a]) < _t) _borderOf[static_cast<size_t>(i)] = child;
        AddPt(child, i);
      }
      for (auto& c : part->children) Finish(c.get());
      return;
    }
  }
  for (int i : part->points) _leafOf[static_cast<size_t>(i)] = part;
}

// Measures the point against all points of the part next to the leaf in each of the six
// directions. The same index can be appended more than once, and the point itself too when the
// neighbour is the root, so the caller has to filter.
void KROHybPartition::RealNeighbours(const Part* leaf, int i, std::vector<int>& out) const {
  if (!leaf->father) return;
  const KROMathPoint& p = _points[static_cast<size_t>(i)];
  for (int d = 0; d < 6; ++d) {
    const Part* adjacent = Adjacent(leaf, d);
    if (!PossiblyAdjacent(leaf, adjacent, d % 3)) continue;
    for (int j : adjacent->points)
      if (p.SquareDistanceTo(_points[static_cast<size_t>(j)]) < _t * _t) out.push_back(j);
  }
}

std::vector<std::vector<int>> KROHybPartition::Packs() const {
  std::vector<std::vector<int>> packs;
  auto contains = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  for (const Part* leaf : _leaves) {
    if (leaf->points.empty()) continue;
    std::vector<int> current = leaf->points;
    std::vector<int> collected;
    // Only a point within the tolerance of a cut can have a partner across it, so the others skip
    // the neighbour search.
    for (int i : leaf->points)
      if (_borderOf[static_cast<size_t>(i)]) RealNeighbours(leaf, i, collected);
    for (int q : collected) {
      if (contains(current, q)) continue;
      auto found = std::find_if(packs.begin(), packs.end(), [&](const std::vector<int>& p) { return contains(p, q); });
      if (found == packs.end()) {
        current.push_back(q);
        continue;
      }
      // The neighbour already has a pack, so that pack is taken out and joined with the current
      // one. With close points 0 and 1 in two leaves, the first leaf makes {0, 1}; the second
      // starts at {1}, finds 0 in that pack and puts {0, 1} back once.
      std::vector<int> joined = std::move(*found);
      packs.erase(found);
      for (int x : current)
        if (!contains(joined, x)) joined.push_back(x);
      current.swap(joined);
    }
    if (current.size() >= 2) packs.push_back(std::move(current));
  }
  return packs;
}

std::vector<int> KROHybPartition::Ring(int i, int n) const {
  std::vector<int> out;
  const Part* leaf = i >= 0 && static_cast<size_t>(i) < _leafOf.size() ? _leafOf[static_cast<size_t>(i)] : nullptr;
  if (!leaf || n < 1) return out;
  for (int k = 1; k <= n; ++k) {
    const Part* at = leaf;
    int climbed = 0;
    while (climbed < k && at->father) {
      at = at->father;
      ++climbed;
    }
    const int unclimbed = k - climbed;
    if (!at->split) {  // the root alone, a leaf
      for (int j : at->points)
        if (std::find(out.begin(), out.end(), j) == out.end()) out.push_back(j);
      continue;
    }
    for (const auto& c : at->children) {
      if (IsAncestorOf(c.get(), leaf)) continue;
      std::vector<const Part*> leaves;
      // The depth equals n minus the levels climbed, so the leaves found lie as deep as the
      // starting leaf. For n = 2, one level up looks one level below each child, two levels up
      // takes the children themselves. For n = 1 the starting leaf is included. Near the root the
      // same leaves come up again, and the search in out drops the repeats.
      Basics(c.get(), n - k + unclimbed, leaves);
      for (const Part* l : leaves)
        for (int j : l->points)
          if (std::find(out.begin(), out.end(), j) == out.end()) out.push_back(j);
    }
  }
  return out;
}

bool KROHybPartition::IsNearBorder(int i) const { return _borderOf[static_cast<size_t>(i)] != nullptr; }

int KROHybPartition::GetNbLeaves() const { return static_cast<int>(_leaves.size()); }

const double* KROHybPartition::GetRootSplit() const { return _root->q; }
