// The older topology structure: what a shell, volume, skin, lump, solid or
// single face is made of, taken once from the store when it is built, read
// by face number. Structures nest: the last one started is the current one.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"
#include "store/KROLegacyWorkAreas.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

struct LoopEntry {
  std::vector<int32_t> uses, senses;
};

struct FaceEntry {
  int32_t element = 0;
  std::vector<LoopEntry> loops;
};

struct Structure {
  int32_t number = 0;
  bool built = false;
  std::vector<std::vector<int32_t>> shells;       // face numbers per shell
  std::vector<std::vector<int32_t>> orientations;  // one per face of each shell
  std::vector<FaceEntry> faces;                    // face number n at n - 1
  std::map<int32_t, int32_t> numberOf;             // face element -> face number
};

// Structures alive, the current one last (one calling thread).
std::vector<Structure>& Structures() {
  static std::vector<Structure> structures;
  return structures;
}

int32_t gNextStructure = 0;

Structure* Find(int32_t number) {
  for (Structure& s : Structures())
    if (s.number == number) return &s;
  return nullptr;
}

// Adds a face (once) and answers its number.
int32_t AddFace(const ModelStore& store, Structure& s, int32_t face, int32_t& error) {
  const auto known = s.numberOf.find(face);
  if (known != s.numberOf.end()) return known->second;
  const Element* f = const_cast<ModelStore&>(store).Find(face);
  if (!f || f->userType != KROLegacyFace) {
    error = f ? KROLegacyErrWrongType : KROLegacyErrLink;
    return 0;
  }
  FaceEntry entry;
  entry.element = face;
  for (int32_t l : f->links) {
    const Element* loop = const_cast<ModelStore&>(store).Find(l);
    if (!loop || loop->record.size() != loop->links.size()) {
      error = KROLegacyErrLink;
      return 0;
    }
    LoopEntry le;
    le.uses = loop->links;
    for (double sense : loop->record) le.senses.push_back(sense > 0 ? 1 : -1);
    entry.loops.push_back(std::move(le));
  }
  s.faces.push_back(std::move(entry));
  const int32_t number = static_cast<int32_t>(s.faces.size());
  s.numberOf.emplace(face, number);
  return number;
}

// A shell of faces with their senses.
int32_t AddShell(const ModelStore& store, Structure& s, const std::vector<int32_t>& faces,
                 const std::vector<double>& senses) {
  std::vector<int32_t> numbers, orientations;
  for (size_t i = 0; i < faces.size(); ++i) {
    int32_t error = KROLegacyOk;
    const int32_t n = AddFace(store, s, faces[i], error);
    if (error) return error;
    numbers.push_back(n);
    orientations.push_back(i < senses.size() && senses[i] < 0 ? -1 : 1);
  }
  s.shells.push_back(std::move(numbers));
  s.orientations.push_back(std::move(orientations));
  return KROLegacyOk;
}

int32_t AddLump(const ModelStore& store, Structure& s, int32_t lump) {
  const Element* l = const_cast<ModelStore&>(store).Find(lump);
  if (!l || l->type != KROLegacySolidRoot || l->subtype != KROLegacyLumpSubtype) return KROLegacyErrLink;
  return AddShell(store, s, l->links, l->record);
}

int32_t Build(const ModelStore& store, const Element& e, int32_t option, Structure& s) {
  if (option == 2) {
    if (e.userType != KROLegacyFace) return KROLegacyErrWrongType;
    int32_t error = KROLegacyOk;
    AddFace(store, s, e.number, error);
    return error;
  }
  switch (e.userType) {
    case KROLegacyVolume: {
      const size_t shells = static_cast<size_t>(e.record[0]);
      size_t at = 0;
      for (size_t i = 0; i < shells; ++i) {
        const size_t count = static_cast<size_t>(e.record[1 + i]);
        const std::vector<int32_t> faces(e.links.begin() + static_cast<std::ptrdiff_t>(at),
                                         e.links.begin() + static_cast<std::ptrdiff_t>(at + count));
        const std::vector<double> senses(e.record.begin() + static_cast<std::ptrdiff_t>(1 + shells + at),
                                         e.record.begin() + static_cast<std::ptrdiff_t>(1 + shells + at + count));
        if (int32_t err = AddShell(store, s, faces, senses)) return err;
        at += count;
      }
      return KROLegacyOk;
    }
    case KROLegacySkin:
      return AddShell(store, s, e.links, e.record);
    case KROLegacySolidRoot:
      return AddLump(store, s, e.number);
    case KROLegacySolid: {
      if (e.type == KROLegacySolid) {
        for (int32_t lump : e.links)
          if (int32_t err = AddLump(store, s, lump)) return err;
        return KROLegacyOk;
      }
      // The lumps of the solid's chain 122.
      int32_t at = e.number;
      for (size_t steps = 0; steps < store.elements.size(); ++steps) {
        const Element* x = const_cast<ModelStore&>(store).Find(at);
        const auto it = x->chains.find(KROLegacyChainMembers);
        if (it == x->chains.end() || (at = it->second.next) == e.number) break;
        if (int32_t err = AddLump(store, s, at)) return err;
      }
      return KROLegacyOk;
    }
    default:
      return KROLegacyErrWrongType;
  }
}

}  // namespace

int32_t istini() {
  Structure s;
  s.number = ++gNextStructure;
  Structures().push_back(std::move(s));
  return KROLegacyOk;
}

int32_t istchx(int32_t element, int32_t, int32_t, int32_t& structure, int32_t option, int32_t& error) {
  structure = 0;
  if (Structures().empty() || Structures().back().built) return error = KROLegacyErrArgument;
  if (option != 2 && option != 3) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(nullptr, element, error, &store);
  if (!e) return error;
  Structure built;
  built.number = Structures().back().number;
  if (int32_t err = Build(*store, *e, option, built)) return error = err;
  built.built = true;
  Structures().back() = std::move(built);
  structure = Structures().back().number;
  return error = KROLegacyOk;
}

int32_t istch23(int32_t structure) {
  const Structure* s = Find(structure);
  if (!s || !s->built) return KROLegacyErrArgument;
  // Uses per edge (the edge record of each face use): an edge used once
  // leaves the shell open.
  std::map<int32_t, int> uses;
  for (const FaceEntry& f : s->faces)
    for (const LoopEntry& l : f.loops)
      for (int32_t u : l.uses) {
        int32_t record = 0;
        if (recbig(u, KROLegacyChainEdge, record)) return KROLegacyErrLink;
        ++uses[record];
      }
  for (const auto& u : uses)
    if (u.second == 1) return -1;
  return KROLegacyOk;
}

int32_t istch3(int32_t structure) {
  const Structure* s = Find(structure);
  return s && s->built ? KROLegacyOk : KROLegacyErrArgument;
}

int32_t istch22(int32_t structure) { return istch3(structure); }
int32_t iss052(int32_t structure) { return istch3(structure); }

int32_t istdel(int32_t structure) {
  std::vector<Structure>& all = Structures();
  if (all.empty() || (structure != 0 && all.back().number != structure)) return KROLegacyErrArgument;
  all.pop_back();
  return KROLegacyOk;
}

int32_t KROLegacyStructureCount() { return static_cast<int32_t>(Structures().size()); }

int32_t topfr2(int32_t structure, int32_t& shells, KROLegacyWorkArea& faceCounts, KROLegacyWorkArea& faces,
               KROLegacyWorkArea& faceNumbers, KROLegacyWorkArea& orientations, int32_t& error) {
  shells = 0;
  const Structure* s = Find(structure);
  if (!s || !s->built) return error = KROLegacyErrArgument;
  std::vector<int32_t> counts, elements, numbers, senses;
  for (size_t i = 0; i < s->shells.size(); ++i) {
    counts.push_back(static_cast<int32_t>(s->shells[i].size()));
    for (size_t j = 0; j < s->shells[i].size(); ++j) {
      const int32_t n = s->shells[i][j];
      elements.push_back(s->faces[static_cast<size_t>(n) - 1].element);
      numbers.push_back(n);
      senses.push_back(s->orientations[i][j]);
    }
  }
  shells = static_cast<int32_t>(counts.size());
  faceCounts = kro_legacy::NewIntegerArea(counts);
  faces = kro_legacy::NewIntegerArea(elements);
  faceNumbers = kro_legacy::NewIntegerArea(numbers);
  orientations = kro_legacy::NewIntegerArea(senses);
  return error = KROLegacyOk;
}

int32_t topfad(int32_t faceNumber, int32_t& loops, KROLegacyWorkArea& area, int32_t& error) {
  loops = 0;
  if (Structures().empty() || !Structures().back().built) return error = KROLegacyErrArgument;
  const Structure& s = Structures().back();
  if (faceNumber < 1 || static_cast<size_t>(faceNumber) > s.faces.size()) return error = KROLegacyErrArgument;
  const FaceEntry& f = s.faces[static_cast<size_t>(faceNumber) - 1];
  std::vector<int32_t> values, edges, orientations;
  for (size_t l = 0; l < f.loops.size(); ++l) {
    values.push_back(static_cast<int32_t>(f.loops[l].uses.size()));
    values.push_back(l == 0 ? 1 : -1);
    edges.insert(edges.end(), f.loops[l].uses.begin(), f.loops[l].uses.end());
    for (int32_t sense : f.loops[l].senses)
      orientations.push_back(static_cast<int32_t>(static_cast<uint16_t>(static_cast<int16_t>(sense))));
  }
  values.insert(values.end(), edges.begin(), edges.end());
  values.insert(values.end(), orientations.begin(), orientations.end());
  loops = static_cast<int32_t>(f.loops.size());
  area = kro_legacy::NewIntegerArea(values);
  return error = KROLegacyOk;
}

int32_t recbig(int32_t record, int32_t index, int32_t& referred) {
  referred = 0;
  int32_t error = 0;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(nullptr, record, error, &store);
  if (!e) return error;
  if (index != KROLegacyChainEdge) return KROLegacyErrArgument;
  if (e->type >= KROLegacyEdgeRecord && e->type <= KROLegacyEdgeRecordLast) {
    referred = record;
    return KROLegacyOk;
  }
  int32_t at = record;
  for (size_t steps = 0; steps < store->elements.size(); ++steps) {
    const Element* x = store->Find(at);
    const auto it = x->chains.find(KROLegacyChainEdge);
    if (it == x->chains.end() || (at = it->second.next) == record) break;
    const Element* y = store->Find(at);
    if (y && y->type >= KROLegacyEdgeRecord && y->type <= KROLegacyEdgeRecordLast) {
      referred = at;
      return KROLegacyOk;
    }
  }
  return KROLegacyErrNotChained;
}

namespace {

// The faces of a solid 254/1 or of lump records, a lump, a volume or a skin.
bool FacesOf(ModelStore& store, const Element& e, std::vector<int32_t>& faces) {
  std::vector<int32_t> lumps;
  if (e.type == KROLegacySolidRoot && e.subtype == KROLegacySolidSubtype) {
    int32_t at = e.number;
    for (size_t steps = 0; steps < store.elements.size(); ++steps) {
      const auto it = store.Find(at)->chains.find(KROLegacyChainMembers);
      if (it == store.Find(at)->chains.end() || (at = it->second.next) == e.number) break;
      lumps.push_back(at);
    }
  } else if (e.type == KROLegacySolid) {
    lumps = e.links;
  } else if (e.userType == KROLegacyVolume || e.userType == KROLegacySkin ||
             (e.type == KROLegacySolidRoot && e.subtype == KROLegacyLumpSubtype)) {
    faces = e.links;
    return true;
  } else {
    return false;
  }
  for (int32_t l : lumps)
    if (const Element* lump = store.Find(l)) faces.insert(faces.end(), lump->links.begin(), lump->links.end());
  return true;
}

// The curves of the edges of some faces, each once, in the order met.
std::vector<int32_t> EdgeCurves(ModelStore& store, const std::vector<int32_t>& faces) {
  std::vector<int32_t> curves;
  for (int32_t f : faces) {
    const Element* face = store.Find(f);
    for (int32_t l : face->links) {
      const Element* loop = store.Find(l);
      if (!loop) continue;
      for (int32_t u : loop->links) {
        int32_t record = 0, curve = 0;
        if (recbig(u, KROLegacyChainEdge, record)) continue;
        const auto it = store.Find(record)->chains.find(KROLegacyChainMembers);
        if (it == store.Find(record)->chains.end()) continue;
        curve = it->second.next;
        if (std::find(curves.begin(), curves.end(), curve) == curves.end()) curves.push_back(curve);
      }
    }
  }
  return curves;
}

}  // namespace

int32_t itmxfa(int32_t solid, const int32_t* faces1, int32_t count1, const int32_t* faces2, int32_t count2,
               KROLegacyWorkArea& edges, KROLegacyWorkArea& values, int32_t& error) {
  ModelStore* store = nullptr;
  const Element* s = kro_legacy::FindElement(nullptr, solid, error, &store);
  if (!s) return error;
  std::vector<int32_t> own;
  if (!FacesOf(*store, *s, own)) return error = KROLegacyErrWrongType;
  if (count1 < 0 || count2 < 0 || (count1 && !faces1) || (count2 && !faces2)) return error = KROLegacyErrArgument;
  const std::vector<int32_t> first(faces1, faces1 + count1), second(faces2, faces2 + count2);
  for (const std::vector<int32_t>* list : {&first, &second})
    for (int32_t f : *list)
      if (std::find(own.begin(), own.end(), f) == own.end()) return error = KROLegacyErrNotInSolid;
  const std::vector<int32_t> a = EdgeCurves(*store, first), b = EdgeCurves(*store, second);
  std::vector<int32_t> common, counts;
  for (int32_t c : a)
    if (std::find(b.begin(), b.end(), c) != b.end()) {
      common.push_back(c);
      counts.push_back(2);
    }
  edges = kro_legacy::NewIntegerArea(common);
  values = kro_legacy::NewIntegerArea(counts);
  return error = KROLegacyOk;
}

int32_t sofrsa(int32_t solid, int32_t, int32_t previous, int32_t& next, int32_t& end, int32_t& error) {
  next = 0;
  end = 1;
  ModelStore* store = nullptr;
  const Element* s = kro_legacy::FindElement(nullptr, solid, error, &store);
  if (!s) return error;
  if (s->type != KROLegacySolid) return error = KROLegacyErrWrongType;
  size_t at = 0;
  if (previous) {
    const auto it = std::find(s->links.begin(), s->links.end(), previous);
    if (it == s->links.end()) return error = KROLegacyErrArgument;
    at = static_cast<size_t>(it - s->links.begin()) + 1;
  }
  if (at < s->links.size()) {
    next = s->links[at];
    end = 0;
  }
  return error = KROLegacyOk;
}
