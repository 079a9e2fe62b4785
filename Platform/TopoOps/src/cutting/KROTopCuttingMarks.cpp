// The store of cutting marks, their contexts, the origins of duplicates and
// the disconnection data.
//
// Everything is kept by factory, then by tag, with the object's address
// checked on reading, so a removed object is never dereferenced; what was
// kept about removed objects goes when the factory reclaims them, and all
// of a factory's records when it closes. Marks follow smart
// duplication through the kernel's duplication followers: the image of a
// marked face (or shell) gets copies of its marks, the image of a cell that
// made marks gets copies naming it, and the copies' contexts name the
// target body in place of the source body.
#include "KROTopCuttingMarks.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "KROBody.h"
#include "KROCell.h"
#include "KROFactoryCloseFollower.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROSmartBodyDuplicator.h"

namespace kro_topoops {

namespace {

// A record with every object by tag (0 for none).
struct Stored {
  int kind;
  int32_t cell, along, other, other2, track, geometry, geometry2, marked, marking;
  int16_t side;
};

struct Carrier {
  const KROGeometry* object = nullptr;
  std::vector<Stored> marks;
};

struct StoredSide {
  int32_t piece;
  int16_t side, orientation;
};

struct Disconnect {
  const KROGeometry* object = nullptr;
  std::vector<StoredSide> sides;
};

struct Origin {
  const KROGeometry* object = nullptr;
  int32_t source = 0;
};

// What is kept for one factory, by tag: every walk stays inside the
// factory it is asked about.
struct Tables {
  std::map<int32_t, Carrier> carriers;
  std::map<std::pair<int32_t, int32_t>, bool> contexts;
  std::map<int32_t, Origin> origins;
  std::map<int32_t, Disconnect> disconnect;
};

struct Store {
  std::mutex mutex;
  std::map<const KROGeoFactory*, Tables> factories;
};

Store& TheStore() {
  static Store* store = new Store;  // never destroyed: factories may close at exit
  return *store;
}

// The tables of the factory, made on first writing; null on reading when
// nothing was ever kept for it. Called with the store locked.
Tables& TablesOf(Store& st, const KROGeoFactory* f) { return st.factories[f]; }
Tables* FindTables(Store& st, const KROGeoFactory* f) {
  auto it = st.factories.find(f);
  return it == st.factories.end() ? nullptr : &it->second;
}

int32_t Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

// The live object of the factory with that tag (null for 0, a removed
// object or another kind).
template <class T>
T* Resolve(const KROGeoFactory* f, int32_t tag) {
  return tag ? KROKindCast<T>(f->GetObjectByTag(tag)) : nullptr;
}

// Whether the entry kept under the tag still describes the live object it
// was written for.
template <class Entry>
bool Live(const KROGeoFactory* f, int32_t tag, const Entry& e) {
  return e.object && f->GetObjectByTag(tag) == e.object;
}

// A tag naming an object that is gone (tags are never given again).
bool Dead(const KROGeoFactory* f, int32_t tag) { return tag && !f->GetObjectByTag(tag); }

Stored ToStored(const KROTopMark& m) {
  return {m.kind,        Tag(m.cell),          Tag(m.along),     Tag(m.other),      Tag(m.other2), Tag(m.track),
          Tag(m.geometry), Tag(m.geometry2), Tag(m.markedBody), Tag(m.markingBody), m.side};
}

KROTopMark FromStored(const KROGeoFactory* f, const Stored& s) {
  KROTopMark m;
  m.kind = s.kind;
  m.cell = Resolve<KROCell>(f, s.cell);
  m.along = Resolve<KROCell>(f, s.along);
  m.other = Resolve<KROCell>(f, s.other);
  m.other2 = Resolve<KROCell>(f, s.other2);
  m.track = Resolve<KROCell>(f, s.track);
  m.geometry = Resolve<KROGeometry>(f, s.geometry);
  m.geometry2 = Resolve<KROGeometry>(f, s.geometry2);
  m.side = s.side;
  m.markedBody = Resolve<KROBody>(f, s.marked);
  m.markingBody = Resolve<KROBody>(f, s.marking);
  return m;
}

bool Names(const Stored& s, int32_t tag) {
  return s.cell == tag || s.along == tag || s.other == tag || s.other2 == tag || s.track == tag;
}

// The chain of a body and the bodies it was duplicated from (tag 0 for a
// null body), nearest first. Called with the store locked.
std::vector<int32_t> ChainLocked(const Tables& t, const KROGeoFactory* f, int32_t tag) {
  std::vector<int32_t> chain{tag};
  while (tag) {
    auto it = t.origins.find(tag);
    if (it == t.origins.end() || !Live(f, it->first, it->second)) break;
    tag = it->second.source;
    if (std::find(chain.begin(), chain.end(), tag) != chain.end()) break;
    chain.push_back(tag);
  }
  return chain;
}

bool ActiveLocked(const Tables* t, const KROGeoFactory* f, int32_t marked, int32_t marking) {
  if (!t || t->contexts.empty()) return true;
  const std::vector<int32_t> a = ChainLocked(*t, f, marked), b = ChainLocked(*t, f, marking);
  // The setting nearest to the pair itself wins.
  for (size_t d = 0; d < a.size() + b.size(); ++d)
    for (size_t i = 0; i <= d && i < a.size(); ++i) {
      const size_t j = d - i;
      if (j >= b.size()) continue;
      auto it = t->contexts.find({a[i], b[j]});
      if (it != t->contexts.end()) return it->second;
    }
  return true;
}

void GetMarks(const KROGeometry* carrier, std::vector<KROTopMark>& marks, bool activeOnly) {
  marks.clear();
  if (!carrier || !carrier->GetFactory()) return;
  const KROGeoFactory* f = carrier->GetFactory();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  auto it = t->carriers.find(Tag(carrier));
  if (it == t->carriers.end() || it->second.object != carrier) return;
  for (const Stored& s : it->second.marks) {
    KROTopMark m = FromStored(f, s);
    if (!m.cell) continue;
    if (activeOnly && !ActiveLocked(t, f, s.marked, s.marking)) continue;
    marks.push_back(m);
  }
}

// Copies the marks touched by a duplication (see the file comment) and
// records the origins of the images.
void FollowDuplication(const KRODuplicationEvent& event) {
  if (event.cells.empty() || !event.cells.front().first) return;
  const KROGeoFactory* f = event.cells.front().first->GetFactory();
  if (!f) return;
  std::vector<int32_t> sources;
  for (const KROBody* b : event.sources) sources.push_back(Tag(b));
  const int32_t target = Tag(event.target);
  // Snapshot of the records of the factory.
  std::vector<std::pair<const KROGeometry*, Stored>> records;
  Store& st = TheStore();
  {
    std::lock_guard<std::mutex> lock(st.mutex);
    Tables& t = TablesOf(st, f);
    // Images are made after everything recorded so far, and tags only
    // grow: each goes at the end of the map, found there without a descent.
    for (const auto& pair : event.cells)
      if (pair.first && pair.second)
        t.origins.insert_or_assign(t.origins.end(), Tag(pair.second), Origin{pair.second, Tag(pair.first)});
    if (event.target && !sources.empty() && sources.front() != target)
      t.origins[target] = {event.target, sources.front()};
    for (const auto& entry : t.carriers)
      if (Live(f, entry.first, entry.second))
        for (const Stored& s : entry.second.marks) records.emplace_back(entry.second.object, s);
  }
  auto image = [&](int32_t tag, bool& mapped) -> int32_t {
    KROGeometry* g = Resolve<KROGeometry>(f, tag);
    KROGeometry* i = g ? event.image(g) : nullptr;
    if (!i) return tag;
    mapped = true;
    return Tag(i);
  };
  auto isSource = [&](int32_t body) {
    return std::find(sources.begin(), sources.end(), body) != sources.end();
  };
  std::vector<std::pair<const KROGeometry*, Stored>> copies;
  for (const auto& r : records) {
    Stored s = r.second;
    KROGeometry* carrierImage = event.image(r.first);
    bool cellMapped = false, other = false;
    s.cell = image(s.cell, cellMapped);
    s.along = image(s.along, other);
    s.other = image(s.other, other);
    s.other2 = image(s.other2, other);
    s.track = image(s.track, other);
    bool geometryMapped = false;
    s.geometry = image(s.geometry, geometryMapped);
    s.geometry2 = image(s.geometry2, geometryMapped);
    if (!carrierImage && !cellMapped) continue;
    if (carrierImage && (sources.empty() || isSource(s.marked))) s.marked = target;
    if (cellMapped && isSource(s.marking)) s.marking = target;
    copies.emplace_back(carrierImage ? carrierImage : r.first, s);
  }
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables& t = TablesOf(st, f);
  for (const auto& c : copies) {
    Carrier& entry = t.carriers[Tag(c.first)];
    if (entry.object != c.first) {
      entry.object = c.first;
      entry.marks.clear();
    }
    entry.marks.push_back(c.second);
  }
}

// Everything kept for a closing factory goes: a factory made later at its
// address must not find its records.
void FollowClose(const KROGeoFactory* f) {
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.factories.erase(f);
}

// When the factory reclaims its removed objects, what is kept about them
// goes: the records of removed carriers, cells and duplicates, the marks
// made by removed cells (never read again), the sides of removed pieces,
// and the contexts no lookup can reach any longer. A context naming a
// removed body is still read through a live duplicate of that body (its
// origin) or through a mark that names it as marked or marking body; it
// goes when neither is left.
void FollowReclaim(const KROGeoFactory* f) {
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  for (auto it = t->origins.begin(); it != t->origins.end();)
    it = Live(f, it->first, it->second) ? std::next(it) : t->origins.erase(it);
  for (auto it = t->disconnect.begin(); it != t->disconnect.end();) {
    if (!Live(f, it->first, it->second)) {
      it = t->disconnect.erase(it);
      continue;
    }
    auto& v = it->second.sides;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const StoredSide& s) { return Dead(f, s.piece); }), v.end());
    ++it;
  }
  std::vector<int32_t> reached;
  for (auto it = t->carriers.begin(); it != t->carriers.end();) {
    auto& v = it->second.marks;
    if (Live(f, it->first, it->second))
      v.erase(std::remove_if(v.begin(), v.end(), [&](const Stored& s) { return !Resolve<KROCell>(f, s.cell); }),
              v.end());
    if (!Live(f, it->first, it->second) || v.empty()) {
      it = t->carriers.erase(it);
      continue;
    }
    for (const Stored& s : v) {
      reached.push_back(s.marked);
      reached.push_back(s.marking);
    }
    ++it;
  }
  for (const auto& o : t->origins) reached.push_back(o.second.source);
  std::sort(reached.begin(), reached.end());
  auto gone = [&](int32_t tag) { return Dead(f, tag) && !std::binary_search(reached.begin(), reached.end(), tag); };
  for (auto it = t->contexts.begin(); it != t->contexts.end();)
    it = gone(it->first.first) || gone(it->first.second) ? t->contexts.erase(it) : std::next(it);
  if (t->carriers.empty() && t->contexts.empty() && t->origins.empty() && t->disconnect.empty())
    st.factories.erase(f);
}

const bool followerAdded = (KROAddDuplicationFollower(&FollowDuplication), KROAddFactoryCloseFollower(&FollowClose),
                            KROAddFactoryReclaimFollower(&FollowReclaim), true);

}  // namespace

void KROTopAddMark(const KROGeometry* carrier, const KROTopMark& mark) {
  (void)followerAdded;
  if (!carrier || !carrier->GetFactory() || !mark.cell) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Carrier& entry = TablesOf(st, carrier->GetFactory()).carriers[Tag(carrier)];
  if (entry.object != carrier) {
    entry.object = carrier;
    entry.marks.clear();
  }
  entry.marks.push_back(ToStored(mark));
}

void KROTopGetMarks(const KROGeometry* carrier, std::vector<KROTopMark>& marks) { GetMarks(carrier, marks, false); }

void KROTopGetActiveMarks(const KROGeometry* carrier, std::vector<KROTopMark>& marks) {
  GetMarks(carrier, marks, true);
}

int KROTopGetMarkStatus(const KROGeometry* carrier) {
  std::vector<KROTopMark> marks;
  KROTopGetMarks(carrier, marks);
  int status = 0;
  for (const KROTopMark& m : marks) status |= m.kind;
  return status & 0xff;
}

void KROTopClearMarks(const KROGeometry* carrier) {
  if (!carrier || !carrier->GetFactory()) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  if (Tables* t = FindTables(st, carrier->GetFactory())) t->carriers.erase(Tag(carrier));
}

int KROTopRemoveMarksIf(const KROGeometry* carrier, const std::function<bool(const KROTopMark&)>& match) {
  if (!carrier || !carrier->GetFactory()) return 0;
  const KROGeoFactory* f = carrier->GetFactory();
  std::vector<Stored> marks;
  Store& st = TheStore();
  {
    std::lock_guard<std::mutex> lock(st.mutex);
    Tables* t = FindTables(st, f);
    if (!t) return 0;
    auto it = t->carriers.find(Tag(carrier));
    if (it == t->carriers.end() || it->second.object != carrier) return 0;
    marks = it->second.marks;
  }
  // The match runs unlocked: it may read the kernel.
  std::vector<Stored> kept;
  int removed = 0;
  for (const Stored& s : marks) {
    const KROTopMark m = FromStored(f, s);
    if (m.cell && match(m))
      ++removed;
    else
      kept.push_back(s);
  }
  if (removed) {
    std::lock_guard<std::mutex> lock(st.mutex);
    if (Tables* t = FindTables(st, f)) {
      auto it = t->carriers.find(Tag(carrier));
      if (it != t->carriers.end()) it->second.marks.swap(kept);
    }
  }
  return removed;
}

void KROTopRemoveMarks(const KROBody* markedBody, const KROBody* markingBody) {
  if (!markedBody || !markingBody || !markedBody->GetFactory()) return;
  const int32_t a = markedBody->GetPersistentTag(), b = markingBody->GetPersistentTag();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, markedBody->GetFactory());
  if (!t) return;
  for (auto& entry : t->carriers) {
    auto& v = entry.second.marks;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Stored& s) { return s.marked == a && s.marking == b; }),
            v.end());
  }
}

void KROTopGetCarriers(const KROGeoFactory* factory, std::vector<KROGeometry*>& carriers) {
  carriers.clear();
  if (!factory) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, factory);
  if (!t) return;
  for (const auto& entry : t->carriers)
    if (!entry.second.marks.empty() && Live(factory, entry.first, entry.second))
      carriers.push_back(const_cast<KROGeometry*>(entry.second.object));
}

int KROTopRenameMarkedCells(const KROGeoFactory* factory, const std::vector<std::pair<KROCell*, KROCell*>>& images) {
  if (!factory || images.empty()) return 0;
  std::map<int32_t, int32_t> image;
  for (const auto& pair : images)
    if (pair.first && pair.second && pair.first != pair.second) image[Tag(pair.first)] = Tag(pair.second);
  auto rename = [&](int32_t& tag) {
    auto it = image.find(tag);
    if (it == image.end()) return false;
    tag = it->second;
    return true;
  };
  int changed = 0;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, factory);
  if (!t) return 0;
  for (auto& entry : t->carriers)
    for (Stored& s : entry.second.marks) {
      bool any = false;
      for (int32_t* tag : {&s.cell, &s.along, &s.other, &s.other2, &s.track}) any = rename(*tag) || any;
      if (any) ++changed;
    }
  return changed;
}

void KROTopForgetCell(const KROCell* cell) {
  if (!cell || !cell->GetFactory()) return;
  const int32_t tag = Tag(cell);
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, cell->GetFactory());
  if (!t) return;
  t->carriers.erase(tag);
  t->disconnect.erase(tag);
  for (auto& entry : t->carriers) {
    auto& v = entry.second.marks;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Stored& s) { return Names(s, tag); }), v.end());
  }
}

void KROTopForgetCuttingData(const KROBody* body) {
  if (!body || !body->GetFactory()) return;
  const KROGeoFactory* f = body->GetFactory();
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  std::vector<int32_t> tags;
  for (int i = 1; i <= cells.Size(); ++i) tags.push_back(cells[i]->GetPersistentTag());
  std::vector<const KROGeometry*> shells;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) shells.push_back(body->GetDomain(i));
  for (int i = 1; i <= cells.Size(); ++i)
    for (int32_t k = 1; k <= cells[i]->GetNbDomains(); ++k) shells.push_back(cells[i]->GetDomain(k));
  for (const KROGeometry* s : shells)
    if (s) tags.push_back(s->GetPersistentTag());
  std::sort(tags.begin(), tags.end());
  auto held = [&](int32_t tag) { return tag && std::binary_search(tags.begin(), tags.end(), tag); };
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  for (auto it = t->carriers.begin(); it != t->carriers.end();) {
    if (held(it->first)) {
      it = t->carriers.erase(it);
      continue;
    }
    auto& v = it->second.marks;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Stored& s) { return held(s.cell) || held(s.track) || held(s.other); }),
            v.end());
    ++it;
  }
  for (auto it = t->disconnect.begin(); it != t->disconnect.end();)
    it = held(it->first) ? t->disconnect.erase(it) : std::next(it);
}

void KROTopSetContextActive(const KROBody* b1, const KROBody* b2, bool active) {
  const KROGeoFactory* f = b1 ? b1->GetFactory() : (b2 ? b2->GetFactory() : nullptr);
  if (!f) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables& t = TablesOf(st, f);
  t.contexts[{Tag(b1), Tag(b2)}] = active;
  t.contexts[{Tag(b2), Tag(b1)}] = active;
}

bool KROTopIsContextActive(const KROBody* markedBody, const KROBody* markingBody) {
  const KROGeoFactory* f = markedBody ? markedBody->GetFactory() : (markingBody ? markingBody->GetFactory() : nullptr);
  if (!f) return true;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  return ActiveLocked(FindTables(st, f), f, Tag(markedBody), Tag(markingBody));
}

void KROTopSetContextsOf(const KROBody* body, bool active) {
  if (!body || !body->GetFactory()) return;
  const KROGeoFactory* f = body->GetFactory();
  const int32_t tag = body->GetPersistentTag();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (const auto& entry : t->carriers)
    for (const Stored& s : entry.second.marks)
      if (s.marked == tag || s.marking == tag) pairs.emplace_back(s.marked, s.marking);
  for (const auto& c : t->contexts)
    if (c.first.first == tag || c.first.second == tag) pairs.push_back(c.first);
  for (const auto& p : pairs) t->contexts[p] = active;
}

void KROTopForgetContext(const KROBody* b1, const KROBody* b2) {
  const KROGeoFactory* f = b1 ? b1->GetFactory() : (b2 ? b2->GetFactory() : nullptr);
  if (!f) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  t->contexts.erase({Tag(b1), Tag(b2)});
  t->contexts.erase({Tag(b2), Tag(b1)});
}

KROGeometry* KROTopGetOrigin(const KROGeometry* object) {
  if (!object || !object->GetFactory()) return nullptr;
  const KROGeoFactory* f = object->GetFactory();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return nullptr;
  auto it = t->origins.find(Tag(object));
  if (it == t->origins.end() || it->second.object != object) return nullptr;
  return Resolve<KROGeometry>(f, it->second.source);
}

void KROTopAddDisconnectSide(const KROCell* cell, const KROTopDisconnectSide& data) {
  if (!cell || !cell->GetFactory()) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Disconnect& d = TablesOf(st, cell->GetFactory()).disconnect[Tag(cell)];
  if (d.object != cell) {
    d.object = cell;
    d.sides.clear();
  }
  if (data.piece) d.sides.push_back({Tag(data.piece), data.side, data.orientation});
}

void KROTopMarkDisconnected(const KROCell* cell) { KROTopAddDisconnectSide(cell, KROTopDisconnectSide()); }

void KROTopGetDisconnectSides(const KROCell* cell, std::vector<KROTopDisconnectSide>& data) {
  data.clear();
  if (!cell || !cell->GetFactory()) return;
  const KROGeoFactory* f = cell->GetFactory();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, f);
  if (!t) return;
  auto it = t->disconnect.find(Tag(cell));
  if (it == t->disconnect.end() || it->second.object != cell) return;
  for (const StoredSide& s : it->second.sides)
    if (KROCell* piece = Resolve<KROCell>(f, s.piece)) data.push_back({piece, s.side, s.orientation});
}

bool KROTopHasDisconnectData(const KROCell* cell) {
  if (!cell || !cell->GetFactory()) return false;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, cell->GetFactory());
  if (!t) return false;
  auto it = t->disconnect.find(Tag(cell));
  return it != t->disconnect.end() && it->second.object == cell;
}

void KROTopClearDisconnectData(const KROCell* cell) {
  if (!cell || !cell->GetFactory()) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  if (Tables* t = FindTables(st, cell->GetFactory())) t->disconnect.erase(Tag(cell));
}

KROTopCuttingSizes KROTopGetCuttingSizes(const KROGeoFactory* factory) {
  KROTopCuttingSizes sizes;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  Tables* t = FindTables(st, factory);
  if (!t) return sizes;
  sizes.carriers = t->carriers.size();
  for (const auto& entry : t->carriers) sizes.marks += entry.second.marks.size();
  sizes.contexts = t->contexts.size();
  sizes.origins = t->origins.size();
  sizes.disconnect = t->disconnect.size();
  return sizes;
}

}  // namespace kro_topoops
