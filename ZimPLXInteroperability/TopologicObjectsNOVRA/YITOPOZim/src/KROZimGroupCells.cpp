// Grouping faces of older solids through their shared edges.
#include "KROZimGroupCells.h"

#include <algorithm>

#include "KROZimLoops.h"

namespace {

// Sorted edges of each face; adjacency of every pair.
std::vector<std::vector<char>> Adjacency(int32_t model, const std::vector<int32_t>& faces) {
  // The result is symmetric and its diagonal stays 0, so a face is never its own neighbour. Time
  // and memory grow with the square of the number of faces.
  const size_t n = faces.size();
  std::vector<std::vector<int32_t>> edges(n);
  for (size_t i = 0; i < n; ++i) {
    for (const KROZimFaceLoop& loop : KROZimFaceLoops(model, faces[i]))
      edges[i].insert(edges[i].end(), loop.edges.begin(), loop.edges.end());
    // The intersection below needs both ranges sorted. An edge listed twice, as for a seam, does
    // no harm because only an empty or non-empty result matters.
    std::sort(edges[i].begin(), edges[i].end());
  }
  std::vector<std::vector<char>> adjacent(n, std::vector<char>(n, 0));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      std::vector<int32_t> shared;
      std::set_intersection(edges[i].begin(), edges[i].end(), edges[j].begin(), edges[j].end(),
                            std::back_inserter(shared));
      adjacent[i][j] = adjacent[j][i] = shared.empty() ? 0 : 1;
    }
  return adjacent;
}

}  // namespace

// Returns the faces reordered group after group, with counts giving the length of each group. If
// among A, B, C, D only A and C share an edge, the result is A, C, B, D with counts 2, 1, 1.
std::vector<int32_t> KROZimGroupConnected(int32_t model, const std::vector<int32_t>& faces,
                                          std::vector<int32_t>& counts) {
  if (faces.empty()) return {};
  counts.clear();
  const std::vector<std::vector<char>> adjacent = Adjacency(model, faces);
  const size_t n = faces.size();
  std::vector<char> placed(n, 0);
  std::vector<int32_t> result;
  for (size_t start = 0; start < n; ++start) {
    if (placed[start]) continue;
    int32_t size = 0;
    // Depth first with an explicit stack (no recursion on long lists):
    // each entry the face and the next neighbour index to look at.
    std::vector<std::pair<size_t, size_t>> stack;
    auto place = [&](size_t i) {
      placed[i] = 1;
      result.push_back(faces[i]);
      ++size;
      stack.emplace_back(i, 0);
    };
    place(start);
    while (!stack.empty()) {
      auto& top = stack.back();
      const size_t i = top.first;
      size_t& k = top.second;
      while (k < n && (placed[k] || !adjacent[i][k])) ++k;
      if (k == n) {
        stack.pop_back();
        continue;
      }
      // The index is advanced before place is called, because place grows the stack and may move
      // its entries, which would leave top and k dangling.
      const size_t next = k++;
      place(next);
    }
    counts.push_back(size);
  }
  return result;
}

// Each face joins the first group that already holds a neighbour, and groups are never merged
// afterwards. If C touches both A and B but A and B do not touch, C joins A and B stays alone,
// giving counts 2 and 1. KROZimGroupConnected would put all three in one group.
std::vector<int32_t> KROZimGroupFirstTouched(int32_t model, const std::vector<int32_t>& faces,
                                             std::vector<int32_t>& counts) {
  if (faces.empty()) return {};
  counts.clear();
  const std::vector<std::vector<char>> adjacent = Adjacency(model, faces);
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < faces.size(); ++i) {
    // Points into groups, which is safe to keep because groups itself grows only when nothing was
    // joined.
    std::vector<size_t>* joined = nullptr;
    for (auto& group : groups) {
      for (size_t member : group)
        if (adjacent[i][member]) {
          joined = &group;
          break;
        }
      if (joined) break;
    }
    if (joined)
      joined->push_back(i);
    else
      groups.push_back({i});
  }
  std::vector<int32_t> result;
  for (const auto& group : groups) {
    for (size_t member : group) result.push_back(faces[member]);
    counts.push_back(static_cast<int32_t>(group.size()));
  }
  return result;
}
