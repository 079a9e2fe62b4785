// Intersections of domains of bodies and the lying-on records of the cells
// they make.
#include <algorithm>
#include <map>
#include <memory>
#include <iterator>
#include <mutex>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROShell.h"
#include "KROWire.h"
#include "KROFactoryTransaction.h"
#include "KROFactoryCloseFollower.h"
#include "KROScopeExit.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopEngineRegistry.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"

namespace kro_topoops {

namespace {

// Records by (factory, cell tag): the cell itself (checked on reading) and
// its supports by tag.
struct Record {
  const KROCell* cell;
  std::vector<std::pair<int32_t, int16_t>> supports;
};

struct Store {
  std::mutex mutex;
  std::map<std::pair<const KROGeoFactory*, int32_t>, Record> records;
};

Store& TheStore();

// The records of a closing factory go: a factory made later at its
// address must not find them.
void FollowClose(const KROGeoFactory* f) {
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  for (auto it = st.records.begin(); it != st.records.end();)
    it = it->first.first == f ? st.records.erase(it) : std::next(it);
}

// When the factory reclaims its removed objects, the records of removed
// cells go (their tags are never given again), and the supports that are
// gone from the others.
void FollowReclaim(const KROGeoFactory* f) {
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  for (auto it = st.records.lower_bound({f, 0}); it != st.records.end() && it->first.first == f;) {
    if (f->GetObjectByTag(it->first.second) != it->second.cell) {
      it = st.records.erase(it);
      continue;
    }
    auto& v = it->second.supports;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& s) { return !f->GetObjectByTag(s.first); }), v.end());
    ++it;
  }
}

Store& TheStore() {
  static Store* store = new Store;  // never destroyed: factories may close at exit
  static const bool follower =
      (KROAddFactoryCloseFollower(&FollowClose), KROAddFactoryReclaimFollower(&FollowReclaim), true);
  (void)follower;
  return *store;
}

}  // namespace

void KROTopRecordLyingOn(const KROTopEngineCell& record) {
  if (!record.cell || !record.cell->GetFactory()) return;
  Record r;
  r.cell = record.cell;
  for (const KROTopEngineSupport& s : record.supports)
    if (s.cell && s.cell != record.cell) r.supports.push_back({s.cell->GetPersistentTag(), s.side});
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.records[{record.cell->GetFactory(), record.cell->GetPersistentTag()}] = r;
}

size_t KROTopCountLyingOn(const KROGeoFactory* factory) {
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  size_t n = 0;
  for (auto it = st.records.lower_bound({factory, 0}); it != st.records.end() && it->first.first == factory; ++it) ++n;
  return n;
}

void KROTopGetLyingOn(const KROCell* cell, std::vector<KROTopEngineSupport>& supports) {
  supports.clear();
  if (!cell || !cell->GetFactory()) return;
  KROGeoFactory* f = cell->GetFactory();
  Store& st = TheStore();
  std::lock_guard<std::mutex> lock(st.mutex);
  auto it = st.records.find({f, cell->GetPersistentTag()});
  if (it == st.records.end() || it->second.cell != cell || f->GetObjectByTag(cell->GetPersistentTag()) != cell) return;
  for (const auto& s : it->second.supports)
    if (KROCell* c = dynamic_cast<KROCell*>(f->GetObjectByTag(s.first))) supports.push_back({c, s.second});
}

namespace {

// A temporary body holding a new body-level domain with the cells of the
// domain (a wire, or a skin of the faces of a shell).
KROBody* TemporaryBody(KROGeoFactory* f, KRODomain* domain, int16_t dim) {
  KROTopCheckArgument(domain, "a domain to intersect", f);
  if (domain->GetLowDimension() != dim) KRORaiseTopObIn("TopObInDimension", "a domain to intersect has the wrong dimension");
  KROBody* body = f->CreateBody();
  KRODomain* copy = dim == 2 ? static_cast<KRODomain*>(body->CreateShell(3)) : static_cast<KRODomain*>(body->CreateWire());
  body->AddDomain(copy);
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROCell* c = domain->GetCell(i, &o);
    if (c) copy->AddCell(c, o == 2 ? int16_t(1) : o);
  }
  return body;
}

// Marks of an intersection cell on every face it lies on, in the context
// (the face's body, the result body): an edge inside the face or along one
// of its boundary edges, a vertex cutting a boundary edge, a region lying on
// the face.
void WriteMarks(const KROTopEngineCell& r, KROBody* result, KRODomain* d1, KROBody* b1, KRODomain* d2, KROBody* b2) {
  for (const KROTopEngineSupport& s : r.supports) {
    if (!s.cell || s.cell->GetDimension() != 2) continue;
    KROBody* owner = d1 && d1->Owns(s.cell) ? b1 : (d2 && d2->Owns(s.cell) ? b2 : nullptr);
    KROTopMark m;
    m.cell = r.cell;
    m.side = s.side;
    m.markedBody = owner;
    m.markingBody = result;
    // A boundary edge of the face the cell also lies on.
    for (const KROTopEngineSupport& e : r.supports)
      if (e.cell && e.cell->GetDimension() == 1 && KROTopBounds(e.cell, s.cell)) m.along = e.cell;
    switch (r.cell->GetDimension()) {
      case 0:
        if (!m.along) continue;  // a point inside the face cuts nothing
        m.kind = KROTopMarkBoundaryCut;
        break;
      case 1:
        m.kind = m.along ? KROTopMarkAlong : KROTopMarkInside;
        break;
      default:
        m.kind = KROTopMarkLyingFace;
        break;
    }
    KROTopAddMark(s.cell, m);
  }
}

KROBody* IntersectDomains(KROTopologicalOperator& op, KRODomain* d1, int16_t dim1, KRODomain* d2, int16_t dim2,
                          KROBody* b1, KROBody* b2) {
  KROGeoFactory* f = op.GetFactory();
  // The temporary bodies and the result go again if the intersection fails.
  KROFactoryTransaction made(f);
  KROBody* t1 = TemporaryBody(f, d1, dim1);
  KROBody* t2 = TemporaryBody(f, d2, dim2);
  KROBody* result = nullptr;
  std::vector<KROTopEngineCell> records;
  if (dim1 == 2 && dim2 == 2) {
    KROPLXJournalList* journal = op.GetJournal();
    op.SetJournal(nullptr);
    // The operator's journal is the caller's setting, not the factory's.
    KROScopeExit restore([&] { op.SetJournal(journal); });
    result = KROTopBoolean(op, 2, t1, t2, &records);
  } else {
    KROTopEngineIntersection inter;
    KROTopEngineRegistry::Get()->Intersect(f, t1, t2, op.GetJournal(), inter);
    result = inter.result ? inter.result : f->CreateBody();
    records = inter.cells;
  }
  made.Commit();
  for (const KROTopEngineCell& r : records) {
    KROTopRecordLyingOn(r);
    WriteMarks(r, result, d1, b1, d2, b2);
  }
  op.RemoveBody(t1);
  op.RemoveBody(t2);
  return result;
}

}  // namespace

}  // namespace kro_topoops

KROBody* KROTopologicalOperator::IntersectShells(KRODomain* shell1, KRODomain* shell2, KROBody* body1, KROBody* body2,
                                                 int) {
  return kro_topoops::IntersectDomains(*this, shell1, 2, shell2, 2, body1, body2);
}

KROBody* KROTopologicalOperator::IntersectWireShell(KRODomain* wire, KRODomain* shell, KROBody* body1, KROBody* body2,
                                                    int) {
  return kro_topoops::IntersectDomains(*this, wire, 1, shell, 2, body1, body2);
}

KROBody* KROTopologicalOperator::IntersectWires(KRODomain* wire1, KRODomain* wire2, KROBody* body1, KROBody* body2,
                                                int) {
  return kro_topoops::IntersectDomains(*this, wire1, 1, wire2, 1, body1, body2);
}

KROCell* KROTopologicalOperator::GetCellSupport(KROCell* cell, KROCell* onCell, int* count) {
  if (count) *count = 0;
  kro_topoops::KROTopCheckArgument(cell, "the cell whose support is asked");
  std::vector<KROTopEngineSupport> supports;
  kro_topoops::KROTopGetLyingOn(cell, supports);
  KROCell* best = nullptr;
  int n = 0;
  for (const KROTopEngineSupport& s : supports) {
    if (onCell && !kro_topoops::KROTopBounds(s.cell, onCell)) continue;
    ++n;
    if (!best || s.cell->GetDimension() < best->GetDimension()) best = s.cell;
  }
  if (count) *count = n;
  return best;
}

void KROTopologicalOperator::GetAllCellSupports(KROCell* cell, KROListPtrKROCell& out) {
  kro_topoops::KROTopCheckArgument(cell, "the cell whose supports are asked");
  std::vector<KROTopEngineSupport> supports;
  kro_topoops::KROTopGetLyingOn(cell, supports);
  for (const KROTopEngineSupport& s : supports) out.Append(s.cell);
}

void KROTopologicalOperator::CleanTemporaryBoolean(KROBody* body) {
  kro_topoops::KROTopCheckArgument(body, "the body to clean");
  std::vector<int32_t> keys;
  if (KROTopEngine* engine = KROTopEngineRegistry::Find()) engine->GetAttributeKeys(keys);
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int i = 1; i <= cells.Size(); ++i)
    for (int32_t key : keys) cells[i]->DeleteAttribute(key);
  kro_topoops::KROTopForgetCuttingData(body);
}
