// Confusion groups of close points.
#include "KROhkPtConfusion.h"

#include <algorithm>
#include <cmath>

#include "KROMathConstants.h"
#include "KROhkDbgPilot.h"

namespace {
// Groups points so that within a group every pair is linked. The constructor does all the work: it
// measures each pair, links those that are forced or permitted and close enough, cuts the longest
// links of a component until each one is fully linked, then numbers the groups. The labels are the
// shared state: positive while a component awaits its check, negative once accepted, and finally
// the group numbers from 1 up. The readers use these final labels, so FindPtConfusions builds the
// object before it asks for groups, distance and count.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPtConfusion";
// The squared distance answered when no unlinked pair lies between groups.
const double kNoDistance = 1e20;
}  // namespace

// As a permission this leaves the tolerance alone to decide; as a forcing it links every pair,
// however far apart.
int8_t KROhkUtilAlwaysTrue(void*, int, int) { return 1; }
int8_t KROhkUtilAlwaysFalse(void*, int, int) { return 0; }

KROhkPtConfusion::KROhkPtConfusion(double tolerance, int16_t dimension, int n, void* data, KROhkPtCoordFct point,
                                   KROhkPtPairFct permission, KROhkPtPairFct forcing)
    : _n(n > 0 ? n : 0), _data(data), _forcing(forcing),
      _tolcar(tolerance * tolerance) {
  // Each unordered pair is stored once, at the index Pair gives: 4 points need 6 entries, and 0 or
  // 1 point needs none.
  const size_t pairs = static_cast<size_t>(_n) * static_cast<size_t>(_n > 0 ? _n - 1 : 0) / 2;
  _squareDist.assign(pairs, 0.0);
  _links.assign(pairs, 0);
  _labels.assign(static_cast<size_t>(_n), 0);
  std::vector<double> a(static_cast<size_t>(dimension > 0 ? dimension : 1)), b(a.size());
  for (int i = 1; i <= _n; ++i)
    for (int j = i + 1; j <= _n; ++j) {
      point(data, i, a.data());
      point(data, j, b.data());
      double d = 0.0;
      for (int k = 0; k < dimension; ++k) d += (a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]) *
                                               (a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]);
      const size_t p = Pair(i, j);
      _squareDist[p] = d;
      const bool forced = forcing && forcing(data, i, j);
      const bool allowed = permission && permission(data, i, j);
      // A forced pair ignores both the permission and the tolerance. The comparison is strict on
      // squares: with a tolerance of 0.1, d must be below 0.01, and with zero tolerance even
      // coincident points stay unlinked unless forced. A null permission permits nothing.
      _links[p] = forced || (allowed && d < _tolcar) ? 1 : 0;
    }
  MakeTransitive();
  SetNbGroups();
}

// Takes two different 1-based points in either order and packs the upper triangle row by row. For
// 4 points, (1,2) gives 0, (1,4) gives 2, (2,3) gives 3 and (3,4) gives 5.
size_t KROhkPtConfusion::Pair(int i, int j) const {
  const int m = std::min(i, j), M = std::max(i, j);
  return static_cast<size_t>((m - 1) * _n + M - m * (m - 1) / 2 - m) - 1;
}

// Splits the points labelled key into connected components under new labels above _nbComponents.
// The old label is not reused, so a component that gets split leaves an empty number behind.
void KROhkPtConfusion::ComputeConnectedComponents(int key) {
  std::vector<int> fresh;
  int next = _nbComponents;
  for (int i = 0; i < _n; ++i)
    if (_labels[static_cast<size_t>(i)] == key) {
      _labels[static_cast<size_t>(i)] = ++next;
      fresh.push_back(i);
    }
  if (fresh.empty()) return;
  // Linked fresh points take the smaller label until none differ.
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t a = 0; a < fresh.size(); ++a)
      for (size_t b = a + 1; b < fresh.size(); ++b) {
        const int i = fresh[a], j = fresh[b];
        if (!_links[Pair(i + 1, j + 1)]) continue;
        int& li = _labels[static_cast<size_t>(i)];
        int& lj = _labels[static_cast<size_t>(j)];
        if (li == lj) continue;
        // Both labels are copied before the loop, because li and lj refer to entries that the loop
        // rewrites.
        const int keep = std::min(li, lj), gone = std::max(li, lj);
        for (int x : fresh)
          if (_labels[static_cast<size_t>(x)] == gone) _labels[static_cast<size_t>(x)] = keep;
        changed = true;
      }
  }
  // Labels in use are renumbered without holes above the former count.
  std::vector<int> used;
  for (int x : fresh) used.push_back(_labels[static_cast<size_t>(x)]);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  for (int x : fresh) {
    const int rank = static_cast<int>(std::lower_bound(used.begin(), used.end(), _labels[static_cast<size_t>(x)]) -
                                      used.begin());
    // Starting from no components, four points with only 1 and 3 linked go from 1,2,1,4 to
    // 1,2,1,3, and the count becomes 3.
    _labels[static_cast<size_t>(x)] = _nbComponents + 1 + rank;
  }
  _nbComponents += static_cast<int>(used.size());
}

// On failure squareDist is the longest unforced link of the component, which tells MakeTransitive
// what to cut; on success it is 0 and the members' labels turn negative.
int KROhkPtConfusion::CheckTransitiveAndFlag(int component, double& squareDist) {
  std::vector<int> members;
  for (int i = 0; i < _n; ++i)
    if (_labels[static_cast<size_t>(i)] == component) members.push_back(i);
  size_t links = 0;
  squareDist = 0.0;
  for (size_t a = 0; a < members.size(); ++a)
    for (size_t b = a + 1; b < members.size(); ++b) {
      const size_t p = Pair(members[a] + 1, members[b] + 1);
      if (!_links[p]) continue;
      ++links;
      if (!(_forcing && _forcing(_data, members[a] + 1, members[b] + 1))) squareDist = std::max(squareDist, _squareDist[p]);
    }
  // m members are fully linked when they have m(m-1)/2 links. A single point passes, and so does a
  // number with no members left, whether already accepted or split up.
  if (links == members.size() * (members.size() - (members.empty() ? 0 : 1)) / 2) {
    for (int i : members) _labels[static_cast<size_t>(i)] = -component;
    squareDist = 0.0;
    return 1;
  }
  return 0;
}

int KROhkPtConfusion::FindNonTransitive(double& squareDist) {
  for (int k = 1; k <= _nbComponents; ++k)
    if (!CheckTransitiveAndFlag(k, squareDist)) return k;
  return 0;
}

void KROhkPtConfusion::MakeTransitive() {
  std::fill(_labels.begin(), _labels.end(), 0);
  _nbComponents = 0;
  ComputeConnectedComponents(0);
  double d = 0.0;
  // Each round that goes on cuts at least one link, so the rounds cannot outnumber the pairs and
  // the bound is never the limit.
  for (long iter = 0, bound = static_cast<long>(_n) * _n + 1; iter < bound; ++iter) {
    const int k = FindNonTransitive(d);
    if (!k) return;
    // Only forced or zero-length links remain here, so no cut could make the component fully
    // linked.
    if (d <= 0.0) KROhkFail(6101, kUnit);
    int cut = 0;
    for (int i = 0; i < _n; ++i)
      for (int j = i + 1; j < _n; ++j) {
        if (_labels[static_cast<size_t>(i)] != k || _labels[static_cast<size_t>(j)] != k) continue;
        const size_t p = Pair(i + 1, j + 1);
        if (!_links[p] || (_forcing && _forcing(_data, i + 1, j + 1))) continue;
        // Links as long as the longest one, within KROEpsg on the squares, go together. With
        // points at 0, 1 and 2.5 and a tolerance of 2, the squares 1 and 2.25 are linked; cutting
        // 2.25 leaves {1,2} and {3}.
        if (std::fabs(_squareDist[p] - d) <= KROEpsg) {
          _links[p] = 0;
          ++cut;
        }
      }
    if (!cut) KROhkFail(6102, kUnit);
    ComputeConnectedComponents(k);
  }
}

void KROhkPtConfusion::SetNbGroups() {
  std::vector<int> seen;
  for (int& l : _labels) {
    if (l >= 0) continue;
    auto it = std::find(seen.begin(), seen.end(), l);
    if (it == seen.end()) {
      seen.push_back(l);
      it = seen.end() - 1;
    }
  }
  // Renumber -k to the order of first appearance (kept negative until all
  // are read).
  for (int& l : _labels)
    if (l < 0) l = static_cast<int>(std::find(seen.begin(), seen.end(), l) - seen.begin()) + 1;
    else l = 0;
  _nbGroups = static_cast<int>(seen.size());
}

// Writes each group as its size followed by its 1-based points: groups {1,2} and {3} give
// 2,1,2,1,3.
void KROhkPtConfusion::SetGroups(std::vector<int>& groups) const {
  groups.clear();
  for (int g = 1; g <= _nbGroups; ++g) {
    const size_t sizeAt = groups.size();
    groups.push_back(0);
    for (int i = 0; i < _n; ++i)
      if (_labels[static_cast<size_t>(i)] == g) {
        groups.push_back(i + 1);
        ++groups[sizeAt];
      }
  }
}

double KROhkPtConfusion::GetMinSquareDist() const {
  if (_n <= 0) return 0.0;
  double best = kNoDistance;
  for (int i = 0; i < _n; ++i)
    for (int j = i + 1; j < _n; ++j) {
      const size_t p = Pair(i + 1, j + 1);
      if (_links[p] || _labels[static_cast<size_t>(i)] == _labels[static_cast<size_t>(j)]) continue;
      best = std::min(best, _squareDist[p]);
    }
  return best;
}

int FindPtConfusions(double tolerance, int16_t dimension, int n, void* data, KROhkPtCoordFct point,
                     KROhkPtPairFct permission, KROhkPtPairFct forcing, std::vector<int>& groups, double* distance) {
  KROhkPtConfusion confusion(tolerance, dimension, n, data, point, permission, forcing);
  confusion.SetGroups(groups);
  // With points but no unlinked pair between two groups, the squared value 1e20 comes out here as
  // a distance of 1e10.
  if (distance) *distance = std::sqrt(confusion.GetMinSquareDist());
  return confusion.GetNbGroups();
}
