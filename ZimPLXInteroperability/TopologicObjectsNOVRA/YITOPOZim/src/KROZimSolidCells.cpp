// The cells of an older solid, read lump by lump.
#include "KROZimSolidCells.h"

#include <unordered_set>

#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROZimLoops.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"
#include "KROZimVertexCache.h"
#include "NOVRAModel.h"

namespace {

// The set answers whether an element was met, while the list keeps the order of first meeting.
void AddOnce(std::vector<int32_t>& list, std::unordered_set<int32_t>& seen, int32_t element) {
  if (seen.insert(element).second) list.push_back(element);
}

// A solid root of subtype 1 is read through its chain 122, and a KROLegacySolid through its links.
// A root of subtype 0 or a volume is already a single lump and comes back alone. Any other type
// raises.
std::vector<int32_t> Lumps(int32_t element, int32_t type, int32_t subtype) {
  std::vector<int32_t> lumps;
  if (type == KROLegacySolidRoot && subtype == 1) {
    int32_t previous = element, next = 0, size = 0;
    if (recchn(element, 122, size) != 0) KROZimRaiseTopologyError(KROZimErrUses);
    for (int32_t step = 0; step <= size; ++step) {
      // The previous member must be 0 to get the first one, so the element's own number stands for
      // the start here and is replaced in the call.
      const int32_t word = lecchn(122, element, previous == element ? 0 : previous, next);
      // Tested before the status word, so reaching the head again is a normal end.
      if (next == element) break;
      if (word != 0) KROZimRaiseTopologyError(word);
      lumps.push_back(next);
      previous = next;
    }
  } else if (type == KROLegacySolid) {
    if (const int32_t word = KROLegacyLinks(element, lumps)) KROZimRaiseTopologyError(word);
  } else if ((type == KROLegacySolidRoot && subtype == 0) || type == KROLegacyVolume) {
    lumps.push_back(element);
  } else {
    KROZimRaiseTopologyError(KROZimErrNoElement);
  }
  return lumps;
}

// The entity is returned so that a caller can make it current again after calls that may change
// the current model.
NOVRAEntity* Current(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) KROZimRaiseTopologyError(KROZimErrNoElement);
  entity->MakeCurrent();
  return entity;
}

// Takes no model, so Current must have been called first.
std::vector<int32_t> LumpsOf(int32_t element) {
  int32_t type = 0, subtype = 0;
  if (lectyp(element, type, subtype) != 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  return Lumps(element, type, subtype);
}

// An integer work area released with the guard.
struct Area {
  // Work areas are released with detes, unlike the work stacks of the loop reading, which end with
  // finpil.
  KROLegacyWorkArea area;
  Area() = default;
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  ~Area() { detes(area); }
};

}  // namespace

std::vector<int32_t> KROZimSolidLumps(int32_t model, int32_t element) {
  Current(model, element);
  return LumpsOf(element);
}

// The lump is found from the first face of faces1 alone, and the remaining faces go to itmxfa as
// given. The returned edges and values run in parallel by index.
std::vector<int32_t> KROZimCommonEdges(int32_t model, int32_t solid, const std::vector<int32_t>& faces1,
                                       const std::vector<int32_t>& faces2, std::vector<int32_t>& values) {
  values.clear();
  if (faces1.empty()) KROZimRaiseTopologyError(KROZimErrNullArgument);
  Current(model, solid);
  int32_t lump = 0;
  for (int32_t candidate : LumpsOf(solid)) {
    std::vector<int32_t> faces;
    if (const int32_t word = KROLegacyLinks(candidate, faces)) KROZimRaiseTopologyError(word);
    for (int32_t face : faces)
      if (face == faces1[0]) lump = candidate;
    if (lump) break;
  }
  if (!lump) KROZimRaiseTopologyError(KROZimErrNotInSolid);
  Area edges, joined;
  int32_t error = 0;
  // The routine's own error number is raised when it gives one. The general one serves only when
  // the call fails without a number.
  if (itmxfa(lump, faces1.data(), static_cast<int32_t>(faces1.size()), faces2.data(),
             static_cast<int32_t>(faces2.size()), edges.area, joined.area, error) != 0 ||
      error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrNotInSolid);
  std::vector<int32_t> result;
  const int32_t* e = lecwai(edges.area);
  const int32_t* v = lecwai(joined.area);
  // The fourth word of the area is used as the number of entries, here and in Read.
  const int32_t count = edges.area.words[3];
  for (int32_t i = 0; e && i < count; ++i) {
    result.push_back(e[i]);
    // The values area may hold fewer entries than the edges, so values can end up shorter than the
    // result.
    if (v && i < joined.area.words[3]) values.push_back(v[i]);
  }
  return result;
}

// Works downwards from lumps to faces, edges and vertices, each list in order of first meeting. A
// face shared by two lumps or an edge shared by two faces is listed once.
KROZimSolidCells KROZimReadSolidCells(int32_t model, int32_t element) {
  NOVRAEntity* entity = Current(model, element);
  KROZimSolidCells cells;
  cells.lumps = LumpsOf(element);
  std::unordered_set<int32_t> faces, edges, vertices;
  for (int32_t lump : cells.lumps) {
    std::vector<int32_t> linked;
    if (const int32_t word = KROLegacyLinks(lump, linked)) KROZimRaiseTopologyError(word);
    for (int32_t face : linked) AddOnce(cells.faces, faces, face);
  }
  for (int32_t face : cells.faces)
    for (const KROZimFaceLoop& loop : KROZimFaceLoops(model, face))
      for (size_t i = 0; i < loop.edges.size(); ++i)
        if (edges.insert(loop.edges[i]).second) {
          // The use is stored only with the first meeting of its edge, so edges and edgeUses stay
          // the same length and match by index.
          cells.edges.push_back(loop.edges[i]);
          cells.edgeUses.push_back(loop.uses[i]);
        }
  // Reading the loops made the individual faces current, and tmnext takes no model, so the solid
  // is made current again.
  entity->MakeCurrent();
  for (int32_t use : cells.edgeUses) {
    double ends[6] = {0, 0, 0, 0, 0, 0};
    int32_t error = 0;
    if (tmnext(use, ends, error) != 0 || error != 0) KROZimRaiseTopologyError(error ? error : KROZimErrNoGeometry);
    for (int end = 0; end < 2; ++end) {
      // The six values are two points, so end 0 reads entries 0 to 2 and end 1 reads entries 3 to
      // 5. Ends that resolve to a vertex already met add nothing to the list.
      const int32_t vertex = KROZimVertexSearchCreate(model, ends[3 * end], ends[3 * end + 1], ends[3 * end + 2]);
      if (!vertex) KROZimRaiseTopologyError(KROZimErrNoGeometry);
      AddOnce(cells.vertices, vertices, vertex);
    }
    // The next tmnext must not depend on what the vertex search left current.
    entity->MakeCurrent();
  }
  return cells;
}

namespace {

// Copies the words out, because the area is released when its guard ends. An area without data
// gives an empty list.
std::vector<int32_t> Read(const Area& a) {
  const int32_t* v = lecwai(a.area);
  return v ? std::vector<int32_t>(v, v + a.area.words[3]) : std::vector<int32_t>();
}

// The first lump of the solid whose faces (or their edge curves) hold
// every element; 0 when none (an empty list never qualifies).
int32_t HoldingLump(int32_t solid, const std::vector<int32_t>& elements, bool edges) {
  if (elements.empty()) return 0;
  int32_t type = 0, subtype = 0;
  if (lectyp(solid, type, subtype) != 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  // A skin is its own shell.
  const std::vector<int32_t> lumps = type == KROLegacySkin ? std::vector<int32_t>{solid} : LumpsOf(solid);
  for (int32_t lump : lumps) {
    std::vector<int32_t> faces;
    if (const int32_t word = KROLegacyLinks(lump, faces)) KROZimRaiseTopologyError(word);
    std::unordered_set<int32_t> held;
    if (!edges) {
      held.insert(faces.begin(), faces.end());
    } else {
      // The lump's edge curves: the common edges of its faces with themselves.
      Area curves, values;
      int32_t error = 0;
      if (itmxfa(lump, faces.data(), static_cast<int32_t>(faces.size()), faces.data(),
                 static_cast<int32_t>(faces.size()), curves.area, values.area, error) != 0 ||
          error != 0)
        KROZimRaiseTopologyError(error ? error : KROZimErrNoElement);
      for (int32_t c : Read(curves)) held.insert(c);
    }
    bool all = true;
    // One missing element rules the lump out, so elements spread over two lumps find no holder.
    for (int32_t e : elements) all = all && held.count(e);
    if (all) return lump;
  }
  return 0;
}

}  // namespace

// All the given faces must lie in one lump, since the propagation runs inside a single lump. An
// empty list raises as well, because HoldingLump returns 0 for it.
std::vector<int32_t> KROZimFacePropagate(int32_t model, int32_t solid, const std::vector<int32_t>& faces) {
  Current(model, solid);
  const int32_t lump = HoldingLump(solid, faces, false);
  if (!lump) KROZimRaiseTopologyError(KROZimErrNoLumpForFaces);
  Area reached;
  int32_t error = 0;
  if (ytfrvi(lump, static_cast<int32_t>(faces.size()), faces.data(), reached.area, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrNoLumpForFaces);
  return Read(reached);
}

// Follows the same course as KROZimFacePropagate, but the lump is chosen by its edge curves. The
// type is handed to ytpoed unchanged.
std::vector<int32_t> KROZimEdgePropagate(int32_t model, int32_t solid, const std::vector<int32_t>& edges,
                                         int32_t type) {
  Current(model, solid);
  const int32_t lump = HoldingLump(solid, edges, true);
  if (!lump) KROZimRaiseTopologyError(KROZimErrNoElement);
  Area reached;
  int32_t error = 0;
  if (ytpoed(lump, static_cast<int32_t>(edges.size()), edges.data(), type, 0, nullptr, reached.area, error) != 0 ||
      error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrNoElement);
  return Read(reached);
}

std::vector<int32_t> KROZimCellNeighbours(int32_t model, int32_t solid, const std::vector<int32_t>& cells,
                                          const std::vector<int32_t>& codes, std::vector<int32_t>& counts) {
  counts.clear();
  // Codes are optional, but when given there must be one for each cell, since they are read by the
  // same index.
  if (!codes.empty() && codes.size() != cells.size()) KROZimRaiseTopologyError(KROZimErrNotAnswered);
  Current(model, solid);
  std::vector<int32_t> pairs;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
    pairs.push_back(cells[i]);
    // Cells and codes are interleaved, with 1 as the code when none are given. Cells 7 and 9
    // without codes become 7, 1, 9, 1, and the count passed to itmlim is the number of pairs, 2,
    // not of words.
    pairs.push_back(codes.empty() ? 1 : codes[i]);
  }
  Area records;
  int32_t error = 0;
  if (itmlim(solid, pairs.data(), static_cast<int32_t>(cells.size()), records.area, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrNoElement);
  const std::vector<int32_t> words = Read(records);
  std::vector<int32_t> neighbours;
  // The first word is skipped, then each record is a count followed by that many neighbours. After
  // the first word, 2, 11, 12, 1, 13 gives neighbours 11, 12, 13 and counts 2, 1.
  size_t at = 1;
  // Reading also stops when the words run out, so counts can have fewer entries than cells.
  for (size_t r = 0; r < cells.size() && at < words.size(); ++r) {
    const int32_t k = words[at++];
    // The sign is tested before the conversion to an unsigned size, and the end before the copy,
    // so a bad count cannot lead the insert past the words.
    if (k < 0 || at + static_cast<size_t>(k) > words.size()) KROZimRaiseTopologyError(KROZimErrUses);
    neighbours.insert(neighbours.end(), words.begin() + static_cast<long>(at),
                      words.begin() + static_cast<long>(at + static_cast<size_t>(k)));
    counts.push_back(k);
    at += static_cast<size_t>(k);
  }
  return neighbours;
}
