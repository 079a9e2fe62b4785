// The older topology structure: what a shell, volume, skin, lump, solid or
// single face is made of, taken once from the store when it is built, read
// by face number. Structures nest: the last one started is the current one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "KROKernelTolerances.h"
#include "KROLegacyStore.h"
#include "KROMathConstants.h"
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

// A cache line, and the most lines of one list asked for ahead (a longer
// list is read as it comes).
constexpr size_t kLineBytes = 64;
constexpr size_t kMostListLines = 4;

// Asks for the element's two cache lines ahead of reading it: the faces of
// a shell, the loops of a face and the uses of a structure are fetched
// together rather than one after the other.
void Prefetch(const ModelStore& store, int32_t element) {
  if (element < 1 || static_cast<size_t>(element) > store.elements.size()) return;
  const char* at = reinterpret_cast<const char*>(&store.elements[static_cast<size_t>(element) - 1]);
  __builtin_prefetch(at);
  __builtin_prefetch(at + kLineBytes);
}

// Asks for the first lines of an element's links or record.
template <class T>
void PrefetchList(const std::vector<T>& list) {
  const char* at = reinterpret_cast<const char*>(list.data());
  const size_t bytes = std::min(list.size() * sizeof(T), kMostListLines * kLineBytes);
  for (size_t offset = 0; offset < bytes; offset += kLineBytes) __builtin_prefetch(at + offset);
}

// Asks for what a shell's faces are made of a level at a time across all
// its faces: the faces, their lists of loops, the loops, the loops' uses
// and senses. Each element and list is found through the one before it;
// asked for level by level, reading them waits once per level rather than
// once per element. Only reads ahead: what it meets is checked when read.
void PrefetchFaces(ModelStore& store, const std::vector<int32_t>& faces) {
  for (int32_t f : faces) Prefetch(store, f);
  for (int32_t f : faces)
    if (const Element* face = store.Find(f)) PrefetchList(face->links);
  for (int32_t f : faces)
    if (const Element* face = store.Find(f))
      for (int32_t l : face->links) Prefetch(store, l);
  for (int32_t f : faces)
    if (const Element* face = store.Find(f))
      for (int32_t l : face->links)
        if (const Element* loop = store.Find(l)) {
          PrefetchList(loop->links);
          PrefetchList(loop->record);
        }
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
  for (int32_t l : f->links) Prefetch(store, l);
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
  PrefetchFaces(const_cast<ModelStore&>(store), faces);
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
  // The face uses are what the loops are read for next.
  for (const FaceEntry& f : built.faces)
    for (const LoopEntry& l : f.loops)
      for (int32_t u : l.uses) Prefetch(*store, u);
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

// ---- propagations and neighbours ----

namespace {

struct Vec {
  double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

// The edge curves each face uses, and the faces using each edge curve, in
// the order of the faces given.
struct Adjacency {
  std::map<int32_t, std::vector<int32_t>> curvesOf;  // face -> its edge curves
  std::map<int32_t, std::vector<int32_t>> facesOf;   // edge curve -> its faces
};

Adjacency AdjacencyOf(ModelStore& store, const std::vector<int32_t>& faces) {
  Adjacency a;
  for (int32_t f : faces) {
    std::vector<int32_t>& curves = a.curvesOf[f];
    curves = EdgeCurves(store, {f});
    for (int32_t c : curves) {
      std::vector<int32_t>& users = a.facesOf[c];
      if (std::find(users.begin(), users.end(), f) == users.end()) users.push_back(f);
    }
  }
  return a;
}

// A plane element's origin and unit normal; false for another element or
// a degenerate record.
bool PlaneOf(const ModelStore& store, int32_t element, Vec& origin, Vec& normal) {
  const Element* e = const_cast<ModelStore&>(store).Find(element);
  if (!e || e->userType != KROLegacyPlane || e->record.size() != 9) return false;
  const std::vector<double>& r = e->record;
  origin = {r[0], r[3], r[6]};
  const Vec n = Cross({r[1], r[4], r[7]}, {r[2], r[5], r[8]});
  const double length = Norm(n);
  if (!(length > 0) || !std::isfinite(length)) return false;
  normal = {n.x / length, n.y / length, n.z / length};
  return true;
}

// A cylinder element's axis point, unit axis and radius; false for another
// element.
bool CylinderOf(const ModelStore& store, int32_t element, Vec& origin, Vec& axis, double& radius) {
  const Element* e = const_cast<ModelStore&>(store).Find(element);
  if (!e || e->userType != KROLegacySurface || kro_legacy::SurfaceKind(*e) != KROLegacyCylinder ||
      e->record.size() != 12)
    return false;
  const std::vector<double>& r = e->record;
  origin = {r[1], r[2], r[3]};
  const Vec a = Sub({r[4], r[5], r[6]}, origin);
  const double length = Norm(a);
  if (!(length > 0) || !std::isfinite(length) || !(r[7] > 0)) return false;
  axis = {a.x / length, a.y / length, a.z / length};
  radius = r[7];
  return true;
}

// Whether two faces meeting along an edge join tangentially all along it
// (their tangent planes agree there): decided exactly where it can be (one
// support; two coplanar planes; a plane tangent to a cylinder, whose one
// common line the edge is); anything else is answered as not tangent.
bool Tangent(const ModelStore& store, int32_t f1, int32_t f2) {
  const Element* a = const_cast<ModelStore&>(store).Find(f1);
  const Element* b = const_cast<ModelStore&>(store).Find(f2);
  if (!a || !b || !a->support || !b->support) return false;
  if (a->support == b->support) return true;
  const double tol = store.tolerances[0], angle = kro_tol::kRootAngularResolution;
  Vec o1, n1, o2, n2;
  const bool plane1 = PlaneOf(store, a->support, o1, n1), plane2 = PlaneOf(store, b->support, o2, n2);
  if (plane1 && plane2) return Norm(Cross(n1, n2)) <= angle && std::fabs(Dot(Sub(o2, o1), n1)) <= tol;
  if (plane1 == plane2) return false;
  const Vec planeOrigin = plane1 ? o1 : o2, normal = plane1 ? n1 : n2;
  Vec centre, axis;
  double radius = 0;
  if (!CylinderOf(store, plane1 ? b->support : a->support, centre, axis, radius)) return false;
  return std::fabs(Dot(normal, axis)) <= angle &&
         std::fabs(std::fabs(Dot(Sub(centre, planeOrigin), normal)) - radius) <= tol;
}

// A line's or circle's two ends and unit tangents there (along the curve);
// false for another element.
bool EndsOf(const ModelStore& store, int32_t element, Vec ends[2], Vec tangents[2]) {
  const Element* e = const_cast<ModelStore&>(store).Find(element);
  if (!e) return false;
  const std::vector<double>& r = e->record;
  if (e->userType == KROLegacyLine && r.size() == 8) {
    const Vec d{r[2], r[3], r[4]}, o{r[5], r[6], r[7]};
    const double length = Norm(d);
    if (!(length > 0) || !std::isfinite(length)) return false;
    for (int i = 0; i < 2; ++i) {
      ends[i] = {o.x + r[i] * d.x, o.y + r[i] * d.y, o.z + r[i] * d.z};
      tangents[i] = {d.x / length, d.y / length, d.z / length};
    }
    return true;
  }
  if (e->userType == KROLegacyCircle && r.size() == 15) {
    const Vec u{r[1], r[4], r[7]}, v{r[2], r[5], r[8]}, c{r[9], r[10], r[11]};
    const double radius = r[12];
    for (int i = 0; i < 2; ++i) {
      const double t = r[13 + i] * KRODegreeToRadian, cs = std::cos(t), sn = std::sin(t);
      ends[i] = {c.x + radius * (cs * u.x + sn * v.x), c.y + radius * (cs * u.y + sn * v.y),
                 c.z + radius * (cs * u.z + sn * v.z)};
      const Vec d{-sn * u.x + cs * v.x, -sn * u.y + cs * v.y, -sn * u.z + cs * v.z};
      const double length = Norm(d);
      if (!(length > 0) || !std::isfinite(length)) return false;
      tangents[i] = {d.x / length, d.y / length, d.z / length};
    }
    return true;
  }
  return false;
}

// Whether two edge curves share an end where they run on tangentially:
// decided exactly for lines and circles (their tangents parallel at a
// common end); any other curve is answered as not tangent.
bool TangentEdges(const ModelStore& store, int32_t c1, int32_t c2) {
  Vec e1[2], t1[2], e2[2], t2[2];
  if (!EndsOf(store, c1, e1, t1) || !EndsOf(store, c2, e2, t2)) return false;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (Norm(Sub(e1[i], e2[j])) <= store.tolerances[0] &&
          Norm(Cross(t1[i], t2[j])) <= kro_tol::kRootAngularResolution)
        return true;
  return false;
}

// Breadth first from the seeds over the neighbours that join: the seeds
// first, then each element reached, once each.
template <class Next>
std::vector<int32_t> Propagate(const std::vector<int32_t>& seeds, Next next) {
  std::vector<int32_t> order;
  for (int32_t s : seeds)
    if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
  for (size_t i = 0; i < order.size(); ++i)
    for (int32_t n : next(order[i]))
      if (std::find(order.begin(), order.end(), n) == order.end()) order.push_back(n);
  return order;
}

// The faces of a lump, volume or skin (the containing volume of a
// propagation).
const Element* VolumeOf(int32_t volume, int32_t& error, ModelStore*& store, std::vector<int32_t>& faces) {
  const Element* v = kro_legacy::FindElement(nullptr, volume, error, &store);
  if (!v) return nullptr;
  const bool ok = v->userType == KROLegacyVolume || v->userType == KROLegacySkin ||
                  (v->type == KROLegacySolidRoot && v->subtype == KROLegacyLumpSubtype);
  if (!ok || !FacesOf(*store, *v, faces)) {
    error = KROLegacyErrWrongType;
    return nullptr;
  }
  return v;
}

}  // namespace

int32_t ytfrvi(int32_t volume, int32_t count, const int32_t* faces, KROLegacyWorkArea& area, int32_t& error) {
  ModelStore* store = nullptr;
  std::vector<int32_t> own;
  if (!VolumeOf(volume, error, store, own)) return error;
  if (count < 1 || !faces) return error = KROLegacyErrArgument;
  const std::vector<int32_t> seeds(faces, faces + count);
  for (int32_t f : seeds)
    if (std::find(own.begin(), own.end(), f) == own.end()) return error = KROLegacyErrNotInSolid;
  const Adjacency adjacency = AdjacencyOf(*store, own);
  const std::vector<int32_t> reached = Propagate(seeds, [&](int32_t face) {
    std::vector<int32_t> next;
    for (int32_t c : adjacency.curvesOf.at(face))
      for (int32_t other : adjacency.facesOf.at(c))
        if (other != face && Tangent(*store, face, other)) next.push_back(other);
    return next;
  });
  area = kro_legacy::NewIntegerArea(reached);
  return error = KROLegacyOk;
}

int32_t ytpoed(int32_t volume, int32_t count, const int32_t* edges, int32_t type, int32_t, const int32_t*,
               KROLegacyWorkArea& area, int32_t& error) {
  ModelStore* store = nullptr;
  std::vector<int32_t> own;
  if (!VolumeOf(volume, error, store, own)) return error;
  if (count < 1 || !edges || (type != 0 && type != 1)) return error = KROLegacyErrArgument;
  const std::vector<int32_t> curves = EdgeCurves(*store, own);
  const std::vector<int32_t> seeds(edges, edges + count);
  for (int32_t c : seeds)
    if (std::find(curves.begin(), curves.end(), c) == curves.end()) return error = KROLegacyErrNotInSolid;
  const std::vector<int32_t> reached = Propagate(seeds, [&](int32_t curve) {
    std::vector<int32_t> next;
    if (type == 1)
      for (int32_t other : curves)
        if (other != curve && TangentEdges(*store, curve, other)) next.push_back(other);
    return next;
  });
  area = kro_legacy::NewIntegerArea(reached);
  return error = KROLegacyOk;
}

int32_t itmlim(int32_t solid, const int32_t* pairs, int32_t count, KROLegacyWorkArea& area, int32_t& error) {
  ModelStore* store = nullptr;
  const Element* s = kro_legacy::FindElement(nullptr, solid, error, &store);
  if (!s) return error;
  std::vector<int32_t> own;
  if (!FacesOf(*store, *s, own)) return error = KROLegacyErrWrongType;
  if (count < 0 || (count && !pairs)) return error = KROLegacyErrArgument;
  const Adjacency adjacency = AdjacencyOf(*store, own);
  std::vector<int32_t> records{count};
  for (int32_t i = 0; i < count; ++i) {
    const int32_t element = pairs[2 * i], code = pairs[2 * i + 1];
    if (code != 1) return error = KROLegacyErrArgument;
    std::vector<int32_t> neighbours;
    const auto face = adjacency.curvesOf.find(element);
    const auto edge = adjacency.facesOf.find(element);
    if (face != adjacency.curvesOf.end()) {
      // The faces sharing an edge with it, in the solid's face order.
      for (int32_t f : own) {
        if (f == element || std::find(neighbours.begin(), neighbours.end(), f) != neighbours.end()) continue;
        for (int32_t c : face->second) {
          const std::vector<int32_t>& users = adjacency.facesOf.at(c);
          if (std::find(users.begin(), users.end(), f) != users.end()) {
            neighbours.push_back(f);
            break;
          }
        }
      }
    } else if (edge != adjacency.facesOf.end()) {
      neighbours = edge->second;  // the faces it bounds
    } else {
      return error = KROLegacyErrNotInSolid;
    }
    records.push_back(static_cast<int32_t>(neighbours.size()));
    records.insert(records.end(), neighbours.begin(), neighbours.end());
  }
  area = kro_legacy::NewIntegerArea(records);
  return error = KROLegacyOk;
}
