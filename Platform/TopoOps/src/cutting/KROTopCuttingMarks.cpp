// The store of cutting marks.
#include "KROTopCuttingMarks.h"

#include <map>
#include <mutex>
#include <utility>

#include "KROBody.h"
#include "KROCell.h"
#include "KROGeoFactory.h"

namespace kro_topoops {

namespace {

struct Stored {
  int kind;
  int32_t cell, along, marked, marking;
  int16_t side;
};

struct Store {
  std::mutex mutex;
  std::map<std::pair<const KROGeoFactory*, int32_t>, std::pair<const KROCell*, std::vector<Stored>>> faces;
};

Store& TheStore() {
  static Store store;
  return store;
}

int32_t Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

template <class T>
T* Resolve(KROGeoFactory* f, int32_t tag) {
  return tag ? dynamic_cast<T*>(f->GetObjectByTag(tag)) : nullptr;
}

}  // namespace

void KROTopAddMark(const KROCell* face, const KROTopMark& mark) {
  if (!face || !face->GetFactory() || !mark.cell) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  auto& entry = st.faces[{face->GetFactory(), face->GetPersistentTag()}];
  if (entry.first != face) {
    entry.first = face;
    entry.second.clear();
  }
  entry.second.push_back(
      {mark.kind, Tag(mark.cell), Tag(mark.along), Tag(mark.markedBody), Tag(mark.markingBody), mark.side});
}

void KROTopGetMarks(const KROCell* face, std::vector<KROTopMark>& marks) {
  marks.clear();
  if (!face || !face->GetFactory()) return;
  KROGeoFactory* f = face->GetFactory();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  auto it = st.faces.find({f, face->GetPersistentTag()});
  if (it == st.faces.end() || it->second.first != face) return;
  for (const Stored& s : it->second.second) {
    KROTopMark m;
    m.kind = s.kind;
    m.cell = Resolve<KROCell>(f, s.cell);
    if (!m.cell) continue;
    m.along = Resolve<KROCell>(f, s.along);
    m.side = s.side;
    m.markedBody = Resolve<KROBody>(f, s.marked);
    m.markingBody = Resolve<KROBody>(f, s.marking);
    marks.push_back(m);
  }
}

int KROTopGetMarkStatus(const KROCell* face) {
  std::vector<KROTopMark> marks;
  KROTopGetMarks(face, marks);
  int status = 0;
  for (const KROTopMark& m : marks) status |= m.kind;
  return status & 0xff;
}

void KROTopClearMarks(const KROCell* face) {
  if (!face || !face->GetFactory()) return;
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.faces.erase({face->GetFactory(), face->GetPersistentTag()});
}

void KROTopRemoveMarks(const KROBody* markedBody, const KROBody* markingBody) {
  if (!markedBody || !markingBody) return;
  const int32_t a = markedBody->GetPersistentTag(), b = markingBody->GetPersistentTag();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  for (auto& entry : st.faces) {
    if (entry.first.first != markedBody->GetFactory()) continue;
    auto& v = entry.second.second;
    std::vector<Stored> kept;
    for (const Stored& s : v)
      if (s.marked != a || s.marking != b) kept.push_back(s);
    v.swap(kept);
  }
}

}  // namespace kro_topoops
