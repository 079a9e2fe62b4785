// Older elements answering the newer topology interfaces: the views of
// faces, edges, vertices, volumes and lumps, and of the older bodies, and
// their registration for the older elements' late types.
#include "KROZimViews.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KRODictionary.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROLoop.h"
#include "KROLump.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROWire.h"
#include "KROZimEdgeUses.h"
#include "KROZimGroupCells.h"
#include "KROZimIterators.h"
#include "KROZimLoops.h"
#include "KROZimSolidCells.h"
#include "KROZimVertexCache.h"
#include "KROZimViewBase.h"
#include "NOVRAModel.h"

namespace kro_zim {

// ------------------------------------------------------------ the kept views

namespace {

// An element object and the views asked of it (each one the object's
// own, so borrowed).
struct KeptObject {
  // Holds one counted reference, which Drop gives back; null marks an entry not in use.
  KROImplementationNOVRA* object = nullptr;
  // Searched in order by KeptView. An interface the element did not answer leaves no entry here
  // and is queried again next time.
  std::vector<std::pair<const KROMetaClass*, KROBaseUnknown*>> views;
};

// The entries by element number (element n at n - 1, an entry without
// object unused): a walk finds an element's entry at its place, not
// through a hash table's buckets and nodes spread over the heap as the
// model grows.
struct KeptModel {
  // Compared by address with what FromNumber gives now, so a number that was closed, or taken by
  // another model since, no longer matches and DropClosed removes its entries.
  NOVRAModel* model = nullptr;  // the model the entries belong to
  // Grows as elements are kept, so a KeptObject pointer into it may be stale after any later Keep.
  std::vector<KeptObject> objects;
  // Sizes the list in Drop and answers KROZimKeptViewCount, so it has to change together with the
  // entries.
  int32_t count = 0;  // entries with an object
  // Element 5 is looked up at index 4. Zero, a negative number, a number past the table's end and
  // an entry without object all give null.
  KeptObject* Find(int32_t element) {
    if (element < 1 || static_cast<size_t>(element) > objects.size()) return nullptr;
    KeptObject& entry = objects[static_cast<size_t>(element) - 1];
    return entry.object ? &entry : nullptr;
  }
};

// Never destroyed: what a program still keeps at its end stays reachable.
std::map<int32_t, KeptModel>& Kept() {
  static auto* kept = new std::map<int32_t, KeptModel>;
  return *kept;
}

// Releases the objects kept (the table keeps its size for the next walk).
void Drop(KeptModel& kept) {
  // Released aside: an object's death releases its extensions, which may
  // not reach the table again.
  std::vector<KROImplementationNOVRA*> objects;
  objects.reserve(static_cast<size_t>(kept.count));
  for (KeptObject& entry : kept.objects)
    if (entry.object) {
      objects.push_back(entry.object);
      // Cleared before the first Release below, so a lookup made while an object dies finds an
      // unused entry and not the dying object.
      entry = KeptObject();
    }
  kept.count = 0;
  for (KROImplementationNOVRA* object : objects) object->Release();
}

// Drops the views of closed models.
void DropClosed() {
  auto& kept = Kept();
  for (auto it = kept.begin(); it != kept.end();) {
    if (NOVRAModel::FromNumber(it->first) != it->second.model) {
      // Moved out and erased before its objects are released, so a lookup during their release no
      // longer meets the closed model's table.
      KeptModel gone = std::move(it->second);
      it = kept.erase(it);
      Drop(gone);
    } else {
      ++it;
    }
  }
}

// Finds the element's entry or binds the element and makes one. A missing model, element 0 or an
// element that cannot be bound gives null and records no object. The pointer returned lies in the
// model's vector and is good until that vector grows or the entry is dropped.
KeptObject* Keep(int32_t model, int32_t element) {
  DropClosed();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m || element == 0) return nullptr;
  KeptModel& kept = Kept()[model];
  kept.model = m;
  if (KeptObject* found = kept.Find(element)) return found;
  KROImplementationNOVRA* object = KROLegacyBindElement(m, element);
  if (!object) return nullptr;
  // A bound element is one of the model's: the table grows to twice its
  // number at most.
  const size_t at = static_cast<size_t>(element);
  // Doubling keeps repeated growth cheap when elements come in rising order: a table of 100 asked
  // for element 101 grows to 200, while element 500 takes it straight to 500.
  if (at > kept.objects.size()) kept.objects.resize(std::max(at, 2 * kept.objects.size()));
  KeptObject& entry = kept.objects[at - 1];
  entry.object = object;
  ++kept.count;
  return &entry;
}

}  // namespace

KROImplementationNOVRA* KeptElement(int32_t model, int32_t element) {
  KeptObject* kept = Keep(model, element);
  return kept ? kept->object : nullptr;
}

// Answers from the entry's short list when the interface was asked before; otherwise it queries
// the object and records the pointer found. The caller gets no reference of its own and so must
// not release the result.
KROBaseUnknown* KeptView(int32_t model, int32_t element, const KROMetaClass* interface) {
  KeptObject* kept = Keep(model, element);
  if (!kept) return nullptr;
  for (const auto& view : kept->views)
    if (view.first == interface) return view.second;
  void* out = nullptr;
  // A refusal is not recorded, so an interface registered later can still be answered.
  if (kept->object->QueryInterface(interface->ClassId(), &out) < 0 || !out) return nullptr;
  auto* view = static_cast<KROBaseUnknown*>(out);
  // The object keeps its extensions (and they the domains they answer);
  // the table's hold would keep the object from ever ending.
  view->Release();
  // Making the view may have kept other elements and moved the table.
  kept = Kept()[model].Find(element);
  if (!kept) return view;
  kept->views.emplace_back(interface, view);
  return view;
}

// Views and domains built here carry their element themselves and are read by a cast; other
// objects are asked through an implementation handle. A domain made without an element, such as a
// face's loop, gives (0, 0).
std::pair<int32_t, int32_t> ElementOf(const KROBaseUnknown* object) {
  if (!object) return {0, 0};
  if (const auto* id = dynamic_cast<const ZimIdentity*>(object)) return {id->Mnum(), id->Jele()};
  KROImplementationNOVRA_var impl(const_cast<KROBaseUnknown*>(object));
  if (!impl) return {0, 0};
  return {impl->GetNOVRAMnum(), impl->GetNOVRAJele()};
}

bool ElementExists(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  return m && m->EntityFromJele(element);
}

// Needed before the routines that take an element number and no model, since that number means
// something only within the current model.
void Prepare(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) KROZimRaiseTopologyError(KROZimErrNoElement);
  entity->MakeCurrent();
}

bool SameCell(const KROCell* a, const KROCell* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const auto ea = ElementOf(a), eb = ElementOf(b);
  // Element 0 matches nothing, so two objects without an older element stay different unless they
  // are one address. The dimension keeps apart cells of different kinds that share an element.
  return ea.second != 0 && ea == eb && a->GetDimension() == b->GetDimension();
}

// Walks depth first down the cells' domains with a stack of its own, appending a cell when first
// met. From cells A and B, where A is bounded by x and y, the order is A, x, y, B. A negative dim
// takes all dimensions; otherwise cells of other dimensions are still walked through, just not
// appended.
void AppendReached(const std::vector<KROCell*>& cells, KROListPtrKROCell& out, int16_t dim) {
  std::unordered_set<const KROCell*> seen;
  // What the list already holds counts as visited, so it is not appended a second time.
  for (int i = 1; i <= out.Size(); ++i) seen.insert(out[i]);
  std::vector<KROCell*> stack(cells.rbegin(), cells.rend());
  while (!stack.empty()) {
    KROCell* cell = stack.back();
    stack.pop_back();
    // insert reports whether the cell is new, which also stops a cell shared by two parents, such
    // as an edge between two faces, from being walked twice.
    if (!cell || !seen.insert(cell).second) continue;
    if (dim < 0 || cell->GetDimension() == dim) out.Append(cell);
    std::vector<KROCell*> below;
    for (int32_t d = 1; d <= cell->GetNbDomains(); ++d) {
      KRODomain* domain = cell->GetDomain(d);
      for (int32_t k = 1; domain && k <= domain->GetNbCellUses(); ++k) below.push_back(domain->GetCell(k));
    }
    // Pushed in reverse because the stack gives back the last one first; the cells are thereby met
    // in domain order.
    stack.insert(stack.end(), below.rbegin(), below.rend());
  }
}

// The iterator belongs to this call. Locate keeps a cell that is already in the list from being
// added again, so results of several calls can be gathered in one list.
void BoundedCells(const KROCell* cell, KROBody* body, KROListPtrKROCell& cells, int16_t dim) {
  std::unique_ptr<KROBoundedCellsIterator> it(cell->CreateBoundedCellsIterator(body));
  while (KROCell* bounded = it->Next())
    if ((dim < 0 || bounded->GetDimension() == dim) && !cells.Locate(bounded)) cells.Append(bounded);
}

void ElementBox(int32_t model, int32_t element, KROMathBox& box) {
  Prepare(model, element);
  double b[6];
  int32_t error = 0;
  if (tpgbox(element, 0, b, error) != 0 || error != 0) KROZimRaiseTopologyError(error ? error : KROZimErrNoGeometry);
  box.SetExtremities(b[0], b[1], b[2], b[3], b[4], b[5]);
}

// ------------------------------------------------------------------- domains

class KROZimLoop final : public Domain<KROLoop> {
 public:
  using Domain<KROLoop>::Domain;
  int32_t GetTypeCode() const override { return KROTypeLoop; }
  void InsertEdge(KROEdge*, int32_t, int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  double CalcArea() const override { KROZimRaiseTopologyError(KROZimErrCannotEvaluate); }
};

class KROZimShell final : public Domain<KROShell> {
 public:
  using Domain<KROShell>::Domain;
  int32_t GetTypeCode() const override { return KROTypeShell; }
};

// A skin's one shell: a position is asked of a face, and of one the skin
// holds.
class KROZimSkinShell final : public Domain<KROShell> {
 public:
  using Domain<KROShell>::Domain;
  int32_t GetTypeCode() const override { return KROTypeShell; }
  // Stricter than the general domain, where a cell that is not found gives rank 0: here a null
  // cell, a cell other than a face and a face outside the skin each raise.
  int32_t GetCellRank(const KROCell* cell, int16_t* orientation = nullptr) const override {
    if (!cell || cell->GetDimension() != 2) KROZimRaiseTopologyError(KROZimErrCellDimension);
    const int32_t rank = Domain<KROShell>::GetCellRank(cell, orientation);
    if (!rank) KROZimRaiseTopologyError(KROZimErrNotInSkin);
    return rank;
  }
};

class KROZimLumpDomain final : public Domain<KROLump> {
 public:
  using Domain<KROLump>::Domain;
  int32_t GetTypeCode() const override { return KROTypeLump; }
};

class KROZimVertexDomain final : public Domain<KRODomain> {
 public:
  using Domain<KRODomain>::Domain;
  int32_t GetTypeCode() const override { return KROTypeVertexDomain; }
};

// The deleter is a function because a domain is counted: its maker gives up a reference rather
// than deleting an object that a caller may still hold.
template <class D>
using DomainPtr = std::unique_ptr<D, void (*)(D*)>;

template <class D>
void ReleaseDomain(D* d) {
  if (d) d->Release();
}

// A new domain held by its maker (one reference, released with it).
template <class D, class... Args>
DomainPtr<D> MakeDomain(Args&&... args) {
  // The new object's first reference is the one ReleaseDomain returns, so no AddRef is made here.
  return DomainPtr<D>(new D(std::forward<Args>(args)...), &ReleaseDomain<D>);
}

// ------------------------------------------------------------------ vertices

class KROZimVertex final : public Cell<KROVertex> {
  KRO_DECLARE_CLASS(KROZimVertex)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROVertex*>(new KROZimVertex); }
  int32_t GetTypeCode() const override { return KROTypeVertex; }
  int16_t GetDimension() const override { return 0; }
  KROGeometry* GetGeometry(int16_t* orientation = nullptr) const override {
    if (orientation) *orientation = 1;
    return GetPoint();
  }
  int16_t GetGeometryOrientation() const override { return 1; }
  KROGeometry* GetGeometryOnCell(const KROCell*, int16_t = 0, int16_t* = nullptr) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  // A vertex has nothing below it: no domain, no valid domain index, and a boundary iterator over
  // an empty list.
  int32_t GetNbDomains() const override { return 0; }
  KRODomain* GetDomain(int32_t) const override { KROZimRaiseTopologyError(KROZimErrDomainIndex); }
  int IsOnBorder(const KROCell* bounded, int16_t* orientation = nullptr) const override {
    if (!bounded || bounded->GetDimension() != 1) return 0;
    // The orientation comes from the edge's vertex domain: 1 at its start, -1 at its end, and 2
    // when both ends are this vertex, because Owns merges differing uses into 2.
    return bounded->GetNbDomains() >= 1 && bounded->GetDomain(1)->Owns(this, orientation);
  }
  int16_t GetMatterSide(const KROCell* bounded) const override {
    if (!bounded || bounded->GetDimension() != 1) KROZimRaiseTopologyError(KROZimErrCellDimension);
    // The value 2 is returned both for a vertex at the two ends of the edge and for one that does
    // not bound it; IsOnBorder tells the cases apart.
    int16_t side = 2;
    return IsOnBorder(bounded, &side) ? side : int16_t(2);
  }
  KROBoundaryIterator* CreateBoundaryIterator() const override {
    return new KROZimBoundaryIterator({}, const_cast<KROZimVertex*>(this));
  }
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* body) const override;
  void SetPoint(KROPoint*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  // The older point itself (the older-geometry bridge's view).
  KROPoint* GetPoint() const override { return ViewOrRaise<KROPoint>(_model, _element, KROZimErrCannotEvaluate); }
  void SetGeometryOnEdge(KROEdge*, int16_t, KROPointOnEdgeCurve*) override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  KROPointOnEdgeCurve* GetGeometryOnEdge(KROEdge*, int16_t = 0) const override { return nullptr; }
  int GetParamOnEdgeCurve(KROEdge*, KROCrvParam&, int16_t = 0) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  int GetGeometryOnEdgeAndFace(KROEdge*, KROFace*, KROSurParam&, KROPCurve** = nullptr, int16_t = 0) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  KROVertexRadialIterator* CreateRadialIterator(KROBody*) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
};

// --------------------------------------------------------------------- edges

class KROZimEdge final : public Cell<KROEdge> {
  KRO_DECLARE_CLASS(KROZimEdge)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROEdge*>(new KROZimEdge); }
  // A pointer with a function as its deleter has no default constructor, so the empty state must
  // name the deleter too.
  KROZimEdge() : _vertices(nullptr, &ReleaseDomain<KROZimVertexDomain>) {}
  int32_t GetTypeCode() const override { return KROTypeEdge; }
  int16_t GetDimension() const override { return 1; }
  // The older curve itself (the older-geometry bridge's view); none: 9002.
  KROGeometry* GetGeometry(int16_t* orientation = nullptr) const override {
    // The curve is answered by the edge's own element, so no other element is looked up.
    KROCurve* curve = ViewOrRaise<KROCurve>(_model, _element, KROZimErrNoGeometry);
    if (orientation) *orientation = 1;
    return curve;
  }
  int16_t GetGeometryOrientation() const override { return 1; }
  // The edge's use on the face: its pcurve on the face's support (the
  // older-geometry bridge's view of the face use).
  KROGeometry* GetGeometryOnCell(const KROCell* face, int16_t = 0, int16_t* orientation = nullptr) const override {
    if (!face) KROZimRaiseTopologyError(KROZimErrNullArgument);
    const auto f = ElementOf(face);
    // A face object with no older element behind it can have no use of this edge, which is
    // answered with null rather than an error.
    if (f.second == 0) return nullptr;
    const int32_t use = KROZimEdgeUseOnFace(_model, _element, f.second);
    if (orientation) *orientation = 1;
    // Null when the use does not answer as a pcurve; GetGeometryOnFace turns that into an error.
    return View<KROPCurve>(_model, use);
  }
  int32_t GetNbDomains() const override { return 1; }
  // An edge has exactly one domain, the one holding its two ends, and asking for it may read the
  // geometry and create the vertices.
  KRODomain* GetDomain(int32_t i) const override {
    if (i != 1) KROZimRaiseTopologyError(KROZimErrDomainIndex);
    return VertexDomain();
  }
  int IsOnBorder(const KROCell* bounded, int16_t* orientation = nullptr) const override {
    if (!bounded || bounded->GetDimension() != 2) return 0;
    // Stops at the first loop that holds the edge. An edge run through in both directions by that
    // loop, such as a seam, gets orientation 2.
    for (int32_t i = 1; i <= bounded->GetNbDomains(); ++i)
      if (bounded->GetDomain(i)->Owns(this, orientation)) return 1;
    return 0;
  }
  int16_t GetMatterSide(const KROCell* face) const override {
    if (!face || face->GetDimension() != 2) KROZimRaiseTopologyError(KROZimErrCellDimension);
    // Starts at 2 and is returned as 2 for a face that the edge does not bound.
    int16_t side = 2;
    return IsOnBorder(face, &side) ? side : int16_t(2);
  }
  KROBoundaryIterator* CreateBoundaryIterator() const override {
    return new KROZimBoundaryIterator({VertexDomain()}, const_cast<KROZimEdge*>(this));
  }
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* body) const override;

  void SetCurve(KROEdgeCurve*, int16_t = 1) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROEdgeCurve* GetCurve(int16_t* = nullptr) const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void GetVertices(KROVertex** start, KROVertex** end) const override {
    // VertexDomain puts the start in cell 1 and the end in cell 2. Both pointers are borrowed, and
    // on a closed edge they are the same vertex.
    KRODomain* d = VertexDomain();
    if (start) *start = static_cast<KROVertex*>(d->GetCell(1));
    if (end) *end = static_cast<KROVertex*>(d->GetCell(2));
  }
  void GetVerticesPointsOnEdgeCurve(KROPointOnEdgeCurve**, KROPointOnEdgeCurve**) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  int GetVerticesParamsOnEdgeCurve(KROCrvParam*, KROCrvParam*) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  void SetGeometryOnFace(KROFace*, int16_t, KROPCurve*, KROPointOnEdgeCurve* = nullptr,
                         KROPointOnEdgeCurve* = nullptr) override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  // The pcurve on the face, its direction along the edge, and its limits
  // as the edge's start and end parameters.
  KROPCurve* GetGeometryOnFace(KROFace* face, int16_t = 0, int16_t* orientation = nullptr,
                               KROCrvParam* start = nullptr, KROCrvParam* end = nullptr) const override {
    if (!face) KROZimRaiseTopologyError(KROZimErrNullArgument);
    auto* pcurve = static_cast<KROPCurve*>(GetGeometryOnCell(face, 0, orientation));
    // GetGeometryOnCell may answer null; here the pcurve's limits are read next, so its absence
    // has to raise.
    if (!pcurve) KROZimRaiseTopologyError(KROZimErrNoGeometry);
    if (start) *start = pcurve->GetStartParam();
    if (end) *end = pcurve->GetEndParam();
    return pcurve;
  }
  void GetPointsOnFace(KROFace*, int16_t, KROPointOnEdgeCurve**, KROPointOnEdgeCurve**) const override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
  void SetGeometryOnSupport(KROPCurve*, int16_t, KROPointOnEdgeCurve* = nullptr,
                            KROPointOnEdgeCurve* = nullptr) override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  KROPCurve* GetGeometryOnSupport(int16_t* = nullptr, KROPointOnEdgeCurve** = nullptr,
                                  KROPointOnEdgeCurve** = nullptr) const override {
    return nullptr;
  }
  int16_t GetSideOnFace(KROFace* face) const override {
    int16_t side = 2;
    // A null face ends here as well, since IsOnBorder answers 0 for it.
    if (!IsOnBorder(face, &side)) KROZimRaiseTopologyError(KROZimErrLoopDirection);
    return side;
  }
  void SetSideOnFace(KROFace*, int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void GetNextInLoop(int16_t direction, KROFace* face, KROEdge** next, int16_t* orientation = nullptr) const override;
  void GetPreviousInLoop(int16_t direction, KROFace* face, KROEdge** previous,
                         int16_t* orientation = nullptr) const override {
    // Turning the direction round makes this the same walk, with one wrap rule for both ways.
    GetNextInLoop(static_cast<int16_t>(-direction), face, previous, orientation);
  }
  void GetBnddFaces(KROBody* body, KROListPtrKROCell& faces) const override { BoundedCells(this, body, faces, 2); }
  void Completed() override {}
  int IsCompleted() const override { return 1; }
  // Forgets the vertices once the curve moved: they are found again at the
  // new ends.
  void DropVertices() { _vertices.reset(); }

 private:
  // The vertices at the curve's ends, from the model's vertex cache.
  KROZimVertexDomain* VertexDomain() const;
  // Null until first asked and again after DropVertices; mutable because const queries fill it.
  mutable DomainPtr<KROZimVertexDomain> _vertices;
};

// Finds the two end points, from a face use if there is one and from a line's record if not, turns
// each into a vertex through the model's cache and keeps both in one domain. A failure on the way
// raises and leaves _vertices null, so the next call starts afresh.
KROZimVertexDomain* KROZimEdge::VertexDomain() const {
  if (_vertices) return _vertices.get();
  // The ends of the edge's 3D geometry: read through its first face use
  // (its record's chain 124), or, for a curve that no face uses (a wire's
  // component), a line's from its record.
  Prepare(_model, _element);
  int32_t record = 0, use = 0;
  // Both chain reads lie between autfon and autfof, and the raising comes after, so the pair stays
  // balanced when nothing is found.
  autfon();
  // A result equal to the element the chain started from means that the chain leads back to its
  // start without naming another, which counts as not found.
  const bool found = lecchn(KROLegacyChainMembers, _element, 0, record) == 0 && record != _element &&
                     lecchn(KROLegacyChainEdge, record, 0, use) == 0 && use != record;
  autfof();
  // The start's x, y, z come first and the end's x, y, z after them, so end number e begins at
  // index 3 * e.
  double ends[6];
  int32_t error = 0;
  if (found) {
    if (tmnext(use, ends, error) != 0 || error != 0) KROZimRaiseTopologyError(KROZimErrNoGeometry);
  } else {
    int32_t type = 0;
    std::vector<double> line;
    // The values at 0 to 7 are read below, hence the least size of eight. A curve other than a
    // line has no ends to take from its record this way and raises.
    if (girmat(NOVRAModel::FromNumber(_model), _element, type, line, error) != 0 || type != KROLegacyLine ||
        line.size() < 8)
      KROZimRaiseTopologyError(KROZimErrNoEdgeRecord);
    // Each end is the point at 5 to 7 plus its parameter, at 0 or 1, times the direction at 2 to
    // 4. Parameters 0 and 10, direction (1, 0, 0) and point (5, 5, 0) give the ends (5, 5, 0) and
    // (15, 5, 0).
    for (int end = 0; end < 2; ++end)
      for (int k = 0; k < 3; ++k)
        ends[3 * end + k] = line[static_cast<size_t>(5 + k)] + line[static_cast<size_t>(end)] * line[static_cast<size_t>(2 + k)];
  }
  std::vector<KROCell*> cells;
  for (int end = 0; end < 2; ++end) {
    // The cache returns a point already made within the model's tolerance, which is how edges that
    // meet share a vertex and a closed edge gets one vertex twice. If no point can be made it
    // returns 0, for which ViewOrRaise finds no view and raises.
    const int32_t point = KROZimVertexSearchCreate(_model, ends[3 * end], ends[3 * end + 1], ends[3 * end + 2]);
    cells.push_back(ViewOrRaise<KROVertex>(_model, point, KROZimErrNoGeometry));
  }
  // Owned by the edge, which is also its only bounded cell; the orientations 1 and -1 mark start
  // and end.
  _vertices = MakeDomain<KROZimVertexDomain>(int16_t(0), int16_t(1), int16_t(1), const_cast<KROZimEdge*>(this),
                                             std::move(cells), std::vector<int16_t>{1, -1});
  return _vertices.get();
}

// ---------------------------------------------------------------------- faces

class KROZimFace final : public Cell<KROFace> {
  KRO_DECLARE_CLASS(KROZimFace)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROFace*>(new KROZimFace); }
  int32_t GetTypeCode() const override { return KROTypeFace; }
  int16_t GetDimension() const override { return 2; }
  // The support's view (the older-geometry bridge's), with the face's
  // geometry orientation on it.
  KROGeometry* GetGeometry(int16_t* orientation = nullptr) const override { return GetSurface(orientation); }
  // Read once: a move (a rotation times a positive scale) keeps the turn
  // of the loops.
  int16_t GetGeometryOrientation() const override {
    // Zero can serve as the unread mark because the reading gives 1 or -1.
    if (!_orientation) _orientation = KROZimFaceGeometryOrientation(_model, _element);
    return _orientation;
  }
  KROGeometry* GetGeometryOnCell(const KROCell*, int16_t = 0, int16_t* = nullptr) const override { return nullptr; }
  int32_t GetNbDomains() const override { return static_cast<int32_t>(Loops().size()); }
  KRODomain* GetDomain(int32_t i) const override {
    const auto& loops = Loops();
    // Checked here because the loops lie in a plain vector, counted from 0, while domain numbers
    // start at 1.
    if (i < 1 || i > static_cast<int32_t>(loops.size())) KROZimRaiseTopologyError(KROZimErrDomainIndex);
    return loops[static_cast<size_t>(i - 1)].get();
  }
  int IsOnBorder(const KROCell* bounded, int16_t* orientation = nullptr) const override {
    if (!bounded || bounded->GetDimension() != 3) return 0;
    // Goes through the volume's shells in order and takes the sign from the first that holds the
    // face.
    for (int32_t i = 1; i <= bounded->GetNbDomains(); ++i)
      if (bounded->GetDomain(i)->Owns(this, orientation)) return 1;
    return 0;
  }
  int16_t GetMatterSide(const KROCell* volume) const override {
    if (!volume || volume->GetDimension() != 3) KROZimRaiseTopologyError(KROZimErrNotInVolume);
    // As with edges, 2 comes back for a face outside the volume as well as for one used with both
    // signs.
    int16_t side = 2;
    return IsOnBorder(volume, &side) ? side : int16_t(2);
  }
  KROBoundaryIterator* CreateBoundaryIterator() const override {
    std::vector<KRODomain*> domains;
    for (const auto& loop : Loops()) domains.push_back(loop.get());
    return new KROZimBoundaryIterator(domains, const_cast<KROZimFace*>(this));
  }
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* body) const override;

  void SetSurface(KROSurface*, int16_t = 1) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROSurface* GetSurface(int16_t* orientation = nullptr) const override {
    Prepare(_model, _element);
    int32_t support = 0, kind = 0;
    // The surface belongs to another element, the support, so its number has to be read before a
    // view can be asked for.
    if (recfon(_element, support, kind) != 0) KROZimRaiseTopologyError(KROZimErrNoSurface);
    KROSurface* surface = ViewOrRaise<KROSurface>(_model, support, KROZimErrNoSurface);
    // Written after the surface was found, so a raise above leaves the caller's value untouched.
    if (orientation) *orientation = GetGeometryOrientation();
    return surface;
  }
  // The face normal at a parameter of its support: the geometry orientation
  // times the support's Su x Sv.
  int EvalNormal(const KROSurParam& param, KROMathDirection& normal) const override {
    Prepare(_model, _element);
    int32_t support = 0, kind = 0, error = 0;
    if (recfon(_element, support, kind) != 0) KROZimRaiseTopologyError(KROZimErrNoSurface);
    // Three vectors of three values: the derivatives used below begin at 3 for Su and at 6 for Sv.
    double uv[2], values[9];
    param.GetParams(uv[0], uv[1]);
    if (ypreva(support, 1, 1, uv, 3, values, error) != 0 || error != 0)
      KROZimRaiseTopologyError(error ? error : KROZimErrNoSurface);
    const double* su = values + 3;
    const double* sv = values + 6;
    // With Su (2, 0, 0), Sv (0, 3, 0) and orientation -1 the product is (0, 0, -6), its length 6
    // and the normal (0, 0, -1).
    const double g = GetGeometryOrientation();
    const double n[3] = {g * (su[1] * sv[2] - su[2] * sv[1]), g * (su[2] * sv[0] - su[0] * sv[2]),
                         g * (su[0] * sv[1] - su[1] * sv[0])};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Where Su and Sv are parallel or one vanishes, as at a pole, there is no normal: 0 is
    // returned and the caller's direction stays as it was. Written as a negated test so that a NaN
    // length is caught too.
    if (!(length > 0) || !std::isfinite(length)) return 0;
    normal.SetCoord(n[0] / length, n[1] / length, n[2] / length);
    return 1;
  }
  void Get2DBoundingBox(KROSurLimits&) const override { KROZimRaiseTopologyError(KROZimErrCannotEvaluate); }
  int Check() const override { return 0; }
  KROFace* SmartDuplicationReplace(KROBody*, KRODomain*, KROPLXJournalList*) override {
    KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }

 private:
  // The loops, outer first, each edge with its sense in the loop.
  const std::vector<DomainPtr<KROZimLoop>>& Loops() const;
  mutable std::vector<DomainPtr<KROZimLoop>> _loops;
  // A flag of its own, so that a face read with no loops is not read again on each call.
  mutable bool _read = false;
  mutable int16_t _orientation = 0;  // 0 until read
};

// Builds the domains in a local list and takes it over at the end, so an edge that does not answer
// raises without leaving half the loops behind. Callers get a reference to the kept list and
// borrowed domains.
const std::vector<DomainPtr<KROZimLoop>>& KROZimFace::Loops() const {
  if (_read) return _loops;
  std::vector<DomainPtr<KROZimLoop>> loops;
  // The first loop gets location 1 and the following ones -1, so the order from KROZimFaceLoops
  // decides which is the outer one.
  int16_t location = 1;
  for (const KROZimFaceLoop& loop : KROZimFaceLoops(_model, _element)) {
    std::vector<KROCell*> edges;
    for (int32_t edge : loop.edges) edges.push_back(ViewOrRaise<KROEdge>(_model, edge, KROZimErrNoEdgeRecord));
    loops.push_back(MakeDomain<KROZimLoop>(int16_t(1), int16_t(2), location, const_cast<KROZimFace*>(this),
                                           std::move(edges), loop.senses));
    location = -1;
  }
  _loops = std::move(loops);
  _read = true;
  return _loops;
}

// Looks for the face's first loop that holds the edge, steps one place along it and wraps at
// either end. An edge in none of the loops raises.
void KROZimEdge::GetNextInLoop(int16_t direction, KROFace* face, KROEdge** next, int16_t* orientation) const {
  if (!face) KROZimRaiseTopologyError(KROZimErrNullArgument);
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i) {
    KRODomain* loop = face->GetDomain(i);
    int16_t side = 2;
    if (!loop->Owns(this, &side)) continue;
    const int32_t rank = loop->GetCellRank(this);
    if (rank == 0) KROZimRaiseTopologyError(KROZimErrEdgeNotInLoop);
    // Only a single step either way is allowed, which is what the wrapping below depends on.
    if (direction != 1 && direction != -1) KROZimRaiseTopologyError(KROZimErrLoopDirection);
    const int32_t n = loop->GetNbCellUses();
    int32_t at = rank + direction;
    // Ranks run from 1 to n. With n = 4, stepping on from 4 gives 5 and so 1, and stepping back
    // from 1 gives 0 and so 4; a loop of one edge leads to itself.
    if (at == 0) at = n;
    if (at == n + 1) at = 1;
    if (next) *next = static_cast<KROEdge*>(loop->GetCell(at));
    if (orientation) *orientation = side;
    return;
  }
  KROZimRaiseTopologyError(KROZimErrLoopDirection);
}

// ------------------------------------------------------- volumes and lumps

// An older volume (7/1) or lump (254/0) as a newer volume, and as the lump
// domain that holds it.
class VolumeView : public Cell<KROVolume> {
 public:
  int32_t GetTypeCode() const override { return KROTypeVolume; }
  int16_t GetDimension() const override { return 3; }
  KROGeometry* GetGeometry(int16_t* = nullptr) const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int16_t GetGeometryOrientation() const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROGeometry* GetGeometryOnCell(const KROCell*, int16_t = 0, int16_t* = nullptr) const override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  int32_t GetNbDomains() const override { return Shells().GetNbDomains(); }
  KRODomain* GetDomain(int32_t i) const override {
    KROZimVolumeShells& shells = Shells();
    // Comes first because its index check also covers the access to the kept views below.
    const KROZimShellFaces& faces = shells.GetDomain(i);  // 9508 outside
    auto& kept = _shellViews;
    // Makes one empty place for each shell, so later calls find the count right and keep the views
    // already made.
    if (kept.size() != static_cast<size_t>(shells.GetNbDomains())) {
      kept.clear();
      for (int32_t k = 0; k < shells.GetNbDomains(); ++k)
        kept.push_back(DomainPtr<KROZimShell>(nullptr, &ReleaseDomain<KROZimShell>));
    }
    auto& slot = kept[static_cast<size_t>(i - 1)];
    // Each shell is bound when asked for, so looking at the outer shell does not bind the faces of
    // the inner ones.
    if (!slot) {
      std::vector<KROCell*> cells;
      for (int32_t face : faces.faces) cells.push_back(ViewOrRaise<KROFace>(_model, face, KROZimErrNoSurface));
      // The cells and the orientations run in step, since both come from one KROZimShellFaces in
      // its order.
      slot = MakeDomain<KROZimShell>(int16_t(2), int16_t(3), faces.location, const_cast<VolumeView*>(this),
                                     std::move(cells), faces.orientations);
    }
    return slot.get();
  }
  int IsOnBorder(const KROCell*, int16_t* = nullptr) const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int16_t GetMatterSide(const KROCell*) const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROBoundaryIterator* CreateBoundaryIterator() const override {
    std::vector<KRODomain*> domains;
    for (int32_t i = 1; i <= GetNbDomains(); ++i) domains.push_back(GetDomain(i));
    return new KROZimBoundaryIterator(domains, const_cast<VolumeView*>(this));
  }
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody*) const override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  void GetBoundingBox(KROMathBox& box) const override { box = Shells().GetBoundingBox(); }
  KROMathBox Box() { return Shells().GetBoundingBox(); }
  // Moves the element; its edges find their vertices again at their new
  // ends.
  void Move(const double transformation[12]) {
    KROListPtrKROCell edges;
    // The edges are gathered before the element moves, so a face or edge that cannot be read
    // raises while the geometry is still unchanged.
    AppendReached({this}, edges, 1);
    Shells().ApplyTransformation(transformation);
    // An edge that kept its old vertices would go on answering the ends it had before the move.
    for (int i = 1; i <= edges.Size(); ++i)
      if (auto* edge = dynamic_cast<KROZimEdge*>(edges[i])) edge->DropVertices();
  }

  // The lump that holds the volume alone.
  KROLump* Lump() {
    // Made once and owned by this view. The object given as its implementation is the volume's
    // own, and the domain therefore does not count this cell: the two would otherwise keep each
    // other alive.
    if (!_lump)
      _lump = MakeDomain<KROZimLumpDomain>(int16_t(3), int16_t(3), int16_t(3), nullptr,
                                           std::vector<KROCell*>{this}, std::vector<int16_t>{1}, GetImpl(0), _model,
                                           _element);
    return _lump.get();
  }

 protected:
  VolumeView() : _lump(nullptr, &ReleaseDomain<KROZimLumpDomain>) {}

 private:
  KROZimVolumeShells& Shells() const {
    // Made late because the element number is not known at construction; Bound sets it afterwards.
    if (!_shells) _shells.reset(new KROZimVolumeShells(_model, _element));
    return *_shells;
  }
  // Holds the shell numbers and the box; _shellViews holds the domains built from them.
  mutable std::unique_ptr<KROZimVolumeShells> _shells;
  mutable std::vector<DomainPtr<KROZimShell>> _shellViews;
  DomainPtr<KROZimLumpDomain> _lump;
};

class KROZimVolume final : public VolumeView {
  KRO_DECLARE_CLASS(KROZimVolume)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROVolume*>(new KROZimVolume); }
};

class KROZimFRLumpVolume final : public VolumeView {
  KRO_DECLARE_CLASS(KROZimFRLumpVolume)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROVolume*>(new KROZimFRLumpVolume); }
};

// -------------------------------------------------------------------- bodies

// What every older body answers the same way: no creation or change
// (9004), cells read from the older element.
class BodyView : public Extension<KROBody> {
 public:
  int32_t GetTypeCode() const override { return KROTypeBody; }
  KRODomain* CreateDomain(int16_t, int16_t, int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROCell* CreateCell(int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROVertex* CreateVertex() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROEdge* CreateEdge() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROFace* CreateFace() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROVolume* CreateVolume() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROLump* CreateLump() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROShell* CreateShell(int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROLoop* CreateLoop(int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROWire* CreateWire() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROVertexInVolume* CreateVertexInVolume() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROVertexInFace* CreateVertexInFace() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void AddDomain(KRODomain*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void RemoveDomain(KRODomain*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int32_t GetNbDomains() const override { return static_cast<int32_t>(Domains().size()); }
  KRODomain* GetDomain(int32_t i) const override {
    const auto& domains = Domains();
    // Domain numbers start at 1, the vector at 0.
    if (i < 1 || i > static_cast<int32_t>(domains.size())) KROZimRaiseTopologyError(KROZimErrDomainIndex);
    return domains[static_cast<size_t>(i - 1)];
  }
  // Cells of the dimension (-1: all, vertices first), each once, in the
  // order the domains meet them.
  void GetAllCells(KROListPtrKROCell& cells, int16_t dim = -1) const override {
    // Cell dimensions run from 0 for a vertex to 3 for a volume, with -1 for all of them; anything
    // else raises before the cells are read.
    if (dim < -1 || dim > 3) KROZimRaiseTopologyError(KROZimErrCellIndex);
    const auto& byDimension = Cells();
    for (int16_t d = 0; d <= 3; ++d)
      if (dim < 0 || d == dim)
        for (KROCell* cell : byDimension[static_cast<size_t>(d)]) cells.Append(cell);
  }
  KROCellHashTable* GetAllCells(int16_t dim) const override {
    KROListPtrKROCell cells;
    GetAllCells(cells, dim);
    // The table is new for each call and handed to the caller.
    return new KROCellHashTable(cells);
  }
  int HoldsCell(const KROCell* cell) const override {
    KROListPtrKROCell cells;
    // Only cells of the same dimension are compared, as SameCell asks for that anyway. A null cell
    // matches nothing and gives 0.
    GetAllCells(cells, cell ? cell->GetDimension() : int16_t(-1));
    for (int i = 1; i <= cells.Size(); ++i)
      if (SameCell(cells[i], cell)) return 1;
    return 0;
  }
  int HoldsDomain(const KRODomain* domain) const override {
    if (!domain) return 0;
    // The body's own domains are recognised by address; a shell, loop or vertex domain further
    // down is recognised through the cell that owns it.
    for (KRODomain* d : Domains())
      if (d == domain) return 1;
    return domain->GetOwningCell() && HoldsCell(domain->GetOwningCell());
  }
  // Edges used once by the faces of one shell of the body.
  void SelectEdgesFromFaces(const KROListPtrKROCell& faces, KROListPtrKROCell& edges) const override;
  void Completed(int = 0, const char* = nullptr) override {}
  int IsCompleted() const override { return 1; }
  const char* GetName() const override { return ""; }
  void Freeze(KROBodyFreezeMode = KROBodyFreezeOn) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  // Older bodies are read-only through the views.
  KROBodyFreezeMode GetFreezeMode() const override { return KROBodyFreezeOn; }
  void Check() const override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void GetBoundingBox(KROMathBox& box) const override { box = Box(); }
  void ForceActivate() override {}
  void Inactivate() override {}
  int IsActive() const override { return 1; }
  KROSmartBodyDuplicator* CreateSmartDuplicator(KROBody*, KROPLXJournalList* = nullptr) override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }

  // The union of the domains' element boxes, kept until a move.
  KROMathBox Box() const {
    // Empty means not computed since the start or since the last DropBox. Each domain is measured
    // through its own element, so a solid's box covers all of its lumps.
    if (_box.IsEmpty())
      for (KRODomain* d : Domains()) {
        const auto e = ElementOf(d);
        KROMathBox one;
        ElementBox(e.first, e.second, one);
        _box.AddInside(one);
      }
    return _box;
  }
  // Left to the kinds of body because a solid moves lump by lump, while a skin or wire moves as
  // one element.
  virtual void Move(const double transformation[12]) = 0;
  void DropBox() { _box = KROMathBox(); }

 private:
  // The cells the domains reach, by dimension, read once: a move changes
  // no cell, only where they lie.
  const std::vector<std::vector<KROCell*>>& Cells() const {
    // Emptiness can mean unread because a finished reading has four lists, even for a body without
    // cells.
    if (_cells.empty()) {
      KROListPtrKROCell all;
      std::vector<KROCell*> top;
      // The uses of all domains go into one walk, so a cell reached from two of them is listed
      // once.
      for (KRODomain* d : Domains())
        for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) top.push_back(d->GetCell(k));
      AppendReached(top, all, -1);
      std::vector<std::vector<KROCell*>> byDimension(4);
      for (int i = 1; i <= all.Size(); ++i) {
        // A list for each dimension lets GetAllCells answer for one dimension without walking the
        // body again.
        const int16_t d = all[i]->GetDimension();
        if (d >= 0 && d <= 3) byDimension[static_cast<size_t>(d)].push_back(all[i]);
      }
      _cells = std::move(byDimension);
    }
    return _cells;
  }
  mutable std::vector<std::vector<KROCell*>> _cells;

 protected:
  // Moves the body's element with everything it is made of (ytelfx), drops
  // the box and lets the edges find their vertices again.
  void MoveElement(const double transformation[12]);

 protected:
  virtual const std::vector<KRODomain*>& Domains() const = 0;

 private:
  mutable KROMathBox _box;
};

// Solids of the solid container (254/1), solids of lump records (17/1,
// 17/2) and volumes (7/1): their lumps.
class SolidBodyView : public BodyView {
 public:
  void Move(const double transformation[12]) override {
    // Dropped before the first lump moves, so a raise part way cannot leave the former box in use.
    DropBox();
    for (KRODomain* d : Domains()) {
      const auto e = ElementOf(d);
      // The lump domain is not moved itself: the volume view over the same element is, because it
      // knows the shells, the box and the edges to refresh.
      auto* volume = dynamic_cast<VolumeView*>(ViewOrRaise<KROVolume>(e.first, e.second, KROZimErrUses));
      volume->Move(transformation);
    }
  }

 protected:
  // The lumps, held while the body lives (a volume's own lump is not: the
  // element holds both).
  const std::vector<KRODomain*>& Domains() const override {
    if (!_read) {
      // Filled completely before a reference is taken, so a lump that does not answer raises with
      // nothing held.
      std::vector<KRODomain*> lumps;
      for (int32_t lump : KROZimSolidLumps(_model, _element))
        lumps.push_back(ViewOrRaise<KROLump>(_model, lump, KROZimErrUses));
      for (KRODomain* lump : lumps)
        if (ElementOf(lump).second != _element) {
          lump->AddRef();
          _held.push_back(lump);
        }
      _lumps = std::move(lumps);
      // Set last, so a call that raised is tried again from the beginning.
      _read = true;
    }
    return _lumps;
  }

 public:
  ~SolidBodyView() override {
    // Returns just the references taken in Domains; lumps that share the body's element were not
    // counted.
    for (KRODomain* lump : _held) lump->Release();
  }

 private:
  mutable std::vector<KRODomain*> _lumps;
  // A subset of _lumps: the ones whose element is not the body's.
  mutable std::vector<KRODomain*> _held;  // counted
  mutable bool _read = false;
};

class KROZimFRBody final : public SolidBodyView {
  KRO_DECLARE_CLASS(KROZimFRBody)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROBody*>(new KROZimFRBody); }
};
class KROZimBodySolid final : public SolidBodyView {
  KRO_DECLARE_CLASS(KROZimBodySolid)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROBody*>(new KROZimBodySolid); }
};
class KROZimBodyLump final : public SolidBodyView {
  KRO_DECLARE_CLASS(KROZimBodyLump)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROBody*>(new KROZimBodyLump); }
};

// Skins (13/1): one shell at body level, each face with its orientation in
// the skin.
class KROZimBodyShell final : public BodyView {
  KRO_DECLARE_CLASS(KROZimBodyShell)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROBody*>(new KROZimBodyShell); }
  KROZimBodyShell() : _shell(nullptr, &ReleaseDomain<KROZimSkinShell>) {}
  void Move(const double transformation[12]) override { MoveElement(transformation); }
  // Reads the skin's faces and their orientations by number, then binds the faces and makes the
  // domain, once. Nothing is stored until all of it succeeded.
  KROShell* Shell() const {
    if (!_shell) {
      Prepare(_model, _element);
      int32_t count = 0;
      // skifac returns its error as a word, 0 for success, and that word is raised as it is.
      if (const int32_t word = skifac(_element, count)) KROZimRaiseTopologyError(word);
      std::vector<int32_t> faces;
      std::vector<int16_t> orientations;
      // The faces of a skin are asked for by position from 1 to count, which fixes their rank in
      // the shell.
      for (int32_t i = 1; i <= count; ++i) {
        int32_t face = 0, other = 0, error = 0;
        int16_t orientation = 1;
        if (skirfa(_element, i, face, orientation, other, error) != 0 || error != 0)
          KROZimRaiseTopologyError(error ? error : KROZimErrUses);
        faces.push_back(face);
        orientations.push_back(orientation);
      }
      std::vector<KROCell*> cells;
      for (int32_t face : faces) cells.push_back(ViewOrRaise<KROFace>(_model, face, KROZimErrNoSurface));
      // GetImpl is not const, while this query is; the object serves as the domain's
      // implementation and is not changed.
      auto* self = const_cast<KROZimBodyShell*>(this);
      _shell = MakeDomain<KROZimSkinShell>(int16_t(2), int16_t(3), int16_t(3), nullptr, std::move(cells),
                                       std::move(orientations), self->GetImpl(0), _model, _element);
      // Set together with _shell, so Domains can call Shell for its effect and return this list.
      _domains = {_shell.get()};
    }
    return _shell.get();
  }

 protected:
  const std::vector<KRODomain*>& Domains() const override {
    Shell();
    return _domains;
  }

 private:
  mutable DomainPtr<KROZimSkinShell> _shell;
  mutable std::vector<KRODomain*> _domains;
};

// A composite curve's wire: its component curves as edges, in order, each
// with its sense along the composite.
class KROZimWire final : public Domain<KROWire> {
 public:
  using Domain<KROWire>::Domain;
  int32_t GetTypeCode() const override { return KROTypeWire; }
  int IsClosed() const override {
    KROVertex *start = nullptr, *end = nullptr;
    Ends(start, end);
    // Comparing addresses is enough because ends that coincide get one point from the vertex
    // cache, and one element gives one view for each interface. An empty wire has null ends and is
    // not closed.
    return start && start == end ? 1 : 0;
  }
  void InsertEdge(KROEdge*, int32_t, int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void GetExtremities(KROVertex** start, KROVertex** end) const override {
    KROVertex *first = nullptr, *last = nullptr;
    Ends(first, last);
    // A closed wire has no extremities, so both results are null then, and likewise for a wire
    // without edges.
    const bool open = first != last;
    if (start) *start = open ? first : nullptr;
    if (end) *end = open ? last : nullptr;
  }
  KROVertex* GetVertex(int32_t i) const override {
    const int32_t n = GetNbCellUses();
    if (i < 1 || i > GetNbVertices()) KROZimRaiseTopologyError(KROZimErrCellIndex);
    // Vertex i is where edge i starts along the wire. Number n + 1 exists only on an open wire and
    // is the end of the last edge: three edges give vertices 1 to 4 when open and 1 to 3 when
    // closed.
    if (i <= n) return Along(i, true);
    return Along(n, false);
  }
  int32_t GetNbVertices() const override {
    const int32_t n = GetNbCellUses();
    // A closed wire's last end is its first start and is not counted again.
    return n == 0 ? 0 : (IsClosed() ? n : n + 1);
  }

 private:
  // The start (or end) of use i along the wire.
  KROVertex* Along(int32_t i, bool start) const {
    KROVertex *a = nullptr, *b = nullptr;
    int16_t o = 1;
    static_cast<KROEdge*>(GetCell(i, &o))->GetVertices(&a, &b);
    // An edge used against its own direction swaps its ends: with orientation -1 the start along
    // the wire is the edge's end vertex b.
    return (o == 1) == start ? a : b;
  }
  void Ends(KROVertex*& start, KROVertex*& end) const {
    const int32_t n = GetNbCellUses();
    // Both results are set first, so the caller has defined values for an empty wire too.
    start = end = nullptr;
    if (n == 0) return;
    start = Along(1, true);
    end = Along(n, false);
  }
};

// Composite curves (24/1) as wire bodies.
class KROZimBodyWire final : public BodyView {
  KRO_DECLARE_CLASS(KROZimBodyWire)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROBody*>(new KROZimBodyWire); }
  KROZimBodyWire() : _wire(nullptr, &ReleaseDomain<KROZimWire>) {}
  // Moves the composite with its component curves; the edges find their
  // vertices again at their new ends.
  void Move(const double transformation[12]) override { MoveElement(transformation); }
  // The component curves (the composite's links) and their senses; each
  // is marked as a wire's component.
  KROWire* Wire() const {
    // Built once from the composite's links. Locals collect the edges and senses, so a raise part
    // way leaves the wire unmade and the next call begins again.
    if (!_wire) {
      Prepare(_model, _element);
      std::vector<int32_t> curves;
      if (const int32_t word = KROLegacyLinks(_element, curves)) KROZimRaiseTopologyError(word);
      std::vector<KROCell*> edges;
      std::vector<int16_t> senses;
      NOVRAModel* model = NOVRAModel::FromNumber(_model);
      for (size_t i = 0; i < curves.size(); ++i) {
        int32_t sense = 0;
        // The word from ccvsen is raised only after autfof, which keeps the pair balanced when the
        // sense cannot be read.
        autfon();
        // Component numbers start at 1, while curves is counted from 0.
        const int32_t word = ccvsen(_element, static_cast<int32_t>(i + 1), sense);
        NOVRAEntity* entity = model->EntityFromJele(curves[i]);
        if (word == 0 && entity) entity->markDatb(KROLegacyDatumWireComponent, 1.0);
        autfof();
        if (word != 0) KROZimRaiseTopologyError(word);
        // Asked without raising so that a component that is no edge can be reported with an error
        // of its own.
        KROEdge* edge = View<KROEdge>(_model, curves[i]);
        if (!edge) KROZimRaiseTopologyError(KROZimErrNoComponentEdge);
        edges.push_back(edge);
        // The composite codes a reversed component as 1, which becomes -1 here; other values count
        // as running along it.
        senses.push_back(sense == 1 ? int16_t(-1) : int16_t(1));
      }
      auto* self = const_cast<KROZimBodyWire*>(this);
      _wire = MakeDomain<KROZimWire>(int16_t(1), int16_t(3), int16_t(3), nullptr, std::move(edges),
                                     std::move(senses), self->GetImpl(0), _model, _element);
      // Kept beside _wire for Domains, which calls Wire first and then returns this list.
      _domains = {_wire.get()};
    }
    return _wire.get();
  }

 protected:
  const std::vector<KRODomain*>& Domains() const override {
    Wire();
    return _domains;
  }

 private:
  mutable DomainPtr<KROZimWire> _wire;
  mutable std::vector<KRODomain*> _domains;
};

void BodyView::MoveElement(const double transformation[12]) {
  KROListPtrKROCell edges;
  // Collected while the geometry still lies where it was; a failure to reach an edge thus raises
  // before anything moves.
  GetAllCells(edges, 1);
  // Placed directly before ytelfx, because the walk above runs kernel reads of its own.
  Prepare(_model, _element);
  int32_t a = 0, b = 0, c = 0, error = 0;
  if (ytelfx(_element, transformation, 0, 0, a, b, c, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrNotAnswered);
  // Reached only when the move succeeded, so after a failure the box and the vertices still
  // describe the unmoved body.
  DropBox();
  for (int i = 1; i <= edges.Size(); ++i)
    if (auto* edge = dynamic_cast<KROZimEdge*>(edges[i])) edge->DropVertices();
}

// Finds the first shell that holds all the given faces, counts how often their loops use each edge
// and appends those used once: the outline of the set. Two neighbouring faces of a box have 8 uses
// of 7 edges, and the shared one drops out, which leaves 6. Without faces, or when no one shell
// holds them all, nothing is appended.
void BodyView::SelectEdgesFromFaces(const KROListPtrKROCell& faces, KROListPtrKROCell& edges) const {
  if (faces.Size() == 0) return;
  // The shell of the body holding every face.
  for (KRODomain* top : Domains()) {
    std::vector<KRODomain*> shells;
    // A low dimension of 2 is a skin's shell, which is taken directly. Otherwise the domain's
    // cells are volumes, or a wire's edges, and their own domains are tried; a wire's hold no face
    // and so match nothing.
    if (top->GetLowDimension() == 2) {
      shells.push_back(top);
    } else {
      for (int32_t k = 1; k <= top->GetNbCellUses(); ++k) {
        KROCell* volume = top->GetCell(k);
        for (int32_t s = 1; s <= volume->GetNbDomains(); ++s) shells.push_back(volume->GetDomain(s));
      }
    }
    for (KRODomain* shell : shells) {
      bool all = true;
      // A null entry among the faces makes the test fail for each shell.
      for (int i = 1; i <= faces.Size() && all; ++i) all = faces[i] && shell->Owns(faces[i]);
      if (!all) continue;
      // The map has no useful order, so the edges are also listed as first met, which makes the
      // result depend on the input alone.
      std::vector<KROCell*> order;
      std::unordered_map<const KROCell*, int> uses;
      std::unordered_set<const KROCell*> seenFaces;
      for (int i = 1; i <= faces.Size(); ++i) {
        // A face given twice must count once, or the edges on its outline would reach two uses and
        // be lost.
        if (!seenFaces.insert(faces[i]).second) continue;
        for (int32_t l = 1; l <= faces[i]->GetNbDomains(); ++l) {
          KRODomain* loop = faces[i]->GetDomain(l);
          for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) {
            KROCell* edge = loop->GetCell(k);
            // Counts uses, not faces, so a seam that one face runs along twice has a count of 2
            // and is left out.
            if (uses[edge]++ == 0) order.push_back(edge);
          }
        }
      }
      for (KROCell* edge : order)
        if (uses[edge] == 1) edges.Append(edge);
      // Stops at the first shell that fits, which keeps the edges from being appended again for
      // another one.
      return;
    }
  }
}

// --------------------------------------------------- bounded-cells iterators

KROBoundedCellsIterator* KROZimVertex::CreateBoundedCellsIterator(KROBody* body) const {
  // The edges are searched in the given body, so there is nothing to search without one.
  if (!body) KROZimRaiseTopologyError(KROZimErrNullArgument);
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  std::vector<KROCell*> bounded;
  std::vector<int16_t> sides;
  for (int i = 1; i <= edges.Size(); ++i) {
    int16_t side = 2;
    // Domain 1 is an edge's only domain, the one with its two ends.
    if (edges[i]->GetDomain(1)->Owns(this, &side)) {
      bounded.push_back(edges[i]);
      // An edge that both starts and ends here has side 2 from Owns, recorded as 0 in the
      // iterator's domain.
      sides.push_back(side == 2 ? int16_t(0) : side);
    }
  }
  // A vertex of no edge in the body raises, whereas an edge without faces or a face without
  // volumes gets an iterator over an empty domain.
  if (bounded.empty()) KROZimRaiseTopologyError(KROZimErrVertexBoundsNothing);
  auto domain = MakeDomain<KROZimVertexDomain>(int16_t(1), int16_t(3), int16_t(3), nullptr, std::move(bounded),
                                               std::move(sides));
  return new KROZimBoundedCellsIterator({domain.get()}, const_cast<KROZimVertex*>(this), body);
}

KROBoundedCellsIterator* KROZimEdge::CreateBoundedCellsIterator(KROBody* body) const {
  if (!body) KROZimRaiseTopologyError(KROZimErrNullArgument);
  // The faces of the body's volumes (or skins) whose loops hold the edge.
  std::vector<KROCell*> faces;
  std::vector<int16_t> sides;
  KROListPtrKROCell all;
  body->GetAllCells(all, 2);
  // The search ends once two faces are found, so the iterator offers at most two, in the order the
  // body lists them.
  for (int i = 1; i <= all.Size() && faces.size() < 2; ++i) {
    int16_t side = 2;
    if (IsOnBorder(all[i], &side)) {
      faces.push_back(all[i]);
      sides.push_back(side == 2 ? int16_t(0) : side);
    }
  }
  // Made for this query alone and owned by no cell; it only carries the faces and their sides.
  auto domain = MakeDomain<KROZimShell>(int16_t(2), int16_t(3), int16_t(1), nullptr, std::move(faces),
                                        std::move(sides));
  return new KROZimBoundedCellsIterator({domain.get()}, const_cast<KROZimEdge*>(this), body);
}

KROBoundedCellsIterator* KROZimFace::CreateBoundedCellsIterator(KROBody* body) const {
  if (!body) KROZimRaiseTopologyError(KROZimErrNullArgument);
  std::vector<KROCell*> volumes;
  std::vector<int16_t> sides;
  KROListPtrKROCell all;
  // A skin has no cells of dimension 3, so for a skin's face the list is empty and so is the
  // domain.
  body->GetAllCells(all, 3);
  for (int i = 1; i <= all.Size(); ++i) {
    int16_t side = 2;
    if (IsOnBorder(all[i], &side)) {
      volumes.push_back(all[i]);
      // A volume that uses the face with both signs is recorded with side 0.
      sides.push_back(side == 2 ? int16_t(0) : side);
    }
  }
  auto domain = MakeDomain<KROZimLumpDomain>(int16_t(3), int16_t(3), int16_t(3), nullptr, std::move(volumes),
                                             std::move(sides));
  return new KROZimBoundedCellsIterator({domain.get()}, const_cast<KROZimFace*>(this), body);
}

// ------------------------------------------------------------- registration

const char* const kFramework = "TopologicObjectsNOVRA";

}  // namespace kro_zim

using namespace kro_zim;

// The quoted type ties each class to one late type; the further types of edges, lumps and solids
// are added by Registration below. KRO_7_1 appears twice, since such an element is both a volume
// and a body.
KRO_IMPLEMENT_CLASS_KIND(KROZimVertex, KROVertex, KROMetaKindExtension, "KRO_1_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimEdge, KROEdge, KROMetaKindExtension, "KRO_2_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimFace, KROFace, KROMetaKindExtension, "KRO_6_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimVolume, KROVolume, KROMetaKindExtension, "KRO_7_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimFRLumpVolume, KROVolume, KROMetaKindExtension, "KROKROSOLCR_254_0",
                         "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimFRBody, KROBody, KROMetaKindExtension, "KROKROSOLCR_254_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimBodySolid, KROBody, KROMetaKindExtension, "KRO_17_2", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimBodyLump, KROBody, KROMetaKindExtension, "KRO_7_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimBodyWire, KROBody, KROMetaKindExtension, "KRO_24_1", "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KROZimBodyShell, KROBody, KROMetaKindExtension, "KRO_13_1", "TopologicObjectsNOVRA")

namespace {

// The data extension of class C of the object, with one reference for the
// caller.
template <class C>
KROBaseUnknown* ExtensionOf(KROBaseUnknown* object) {
  // GetImpl leads from whichever view or extension was asked to the element object, so the
  // extension is looked up on the same object from each of them.
  return KROGetDataExtension(object ? object->GetImpl(0) : nullptr, C::MetaObject(), &C::CreateItself);
}

// The lump domain of a volume or lump's extension.
template <class C>
KROBaseUnknown* LumpOf(KROBaseUnknown* object) {
  KROBaseUnknown* ext = ExtensionOf<C>(object);
  if (!ext) return nullptr;
  // The two casts retrace the way CreateItself went, through KROVolume, because the base pointer
  // was made from that side of the class.
  KROLump* lump = static_cast<C*>(static_cast<KROVolume*>(ext))->Lump();
  // Taken before the extension's reference is returned, so the lump is not left without a holder
  // in between. As the second reference it also makes the domain count its element object.
  lump->AddRef();
  ext->Release();  // the extension lives with the object, and owns the lump
  return lump;
}

KROBaseUnknown* WireOf(KROBaseUnknown* object) {
  KROBaseUnknown* ext = ExtensionOf<KROZimBodyWire>(object);
  if (!ext) return nullptr;
  // Goes down through KROBody, as KROZimBodyWire's CreateItself returned it. The wire is built
  // here, on the first request for it.
  KROWire* wire = static_cast<KROZimBodyWire*>(static_cast<KROBody*>(ext))->Wire();
  wire->AddRef();
  ext->Release();
  return wire;
}

KROBaseUnknown* SkinShellOf(KROBaseUnknown* object) {
  KROBaseUnknown* ext = ExtensionOf<KROZimBodyShell>(object);
  if (!ext) return nullptr;
  // Same order as for the wire: get the shell, count it for the caller, then return the
  // extension's reference.
  KROShell* shell = static_cast<KROZimBodyShell*>(static_cast<KROBody*>(ext))->Shell();
  shell->AddRef();
  ext->Release();
  return shell;
}

// The dictionary is filled with the interface's class name, not its identifier, together with the
// function that makes the answer.
void Register(const char* lateType, const KROMetaClass* interface, KROAdapterCreateFct create) {
  KROFillDictionary(lateType, interface->ClassName(), create);
}

// Each late type a class extends, the interfaces answered, in the
// registration order of the older topology objects.
struct Registration {
  // Announces the extra late types to the classes and then fills the dictionary, one entry for
  // each pair of type and interface. A type missing here would not answer the interface, and View
  // would give null for it.
  Registration() {
    const char* const edges[] = {"KRO_2_1", "KRO_3_1", "KRO_3_2", "KRO_20_1", "KRO_21_1", "KRO_22_1", "KRO_23_1"};
    const char* const lumps[] = {"KROKROSOLCR_254_0", "KRO__254_0"};
    const char* const solids[] = {"KRO_17_2", "KRO_17_1"};
    for (const char* t : lumps) const_cast<KROMetaClass*>(KROZimFRLumpVolume::MetaObject())->AddLateType(t);
    for (const char* t : solids) const_cast<KROMetaClass*>(KROZimBodySolid::MetaObject())->AddLateType(t);
    for (const char* t : edges) const_cast<KROMetaClass*>(KROZimEdge::MetaObject())->AddLateType(t);

    Register("KRO_7_1", KROBody::MetaObject(), &ExtensionOf<KROZimBodyLump>);
    // A 7/1 element answers as a body through KROZimBodyLump but as a lump through KROZimVolume,
    // since the lump domain belongs to the volume view.
    Register("KRO_7_1", KROLump::MetaObject(), &LumpOf<KROZimVolume>);
    Register("KRO_13_1", KROBody::MetaObject(), &ExtensionOf<KROZimBodyShell>);
    Register("KRO_13_1", KROShell::MetaObject(), &SkinShellOf);
    for (const char* t : solids) Register(t, KROBody::MetaObject(), &ExtensionOf<KROZimBodySolid>);
    Register("KRO_24_1", KROBody::MetaObject(), &ExtensionOf<KROZimBodyWire>);
    Register("KRO_24_1", KROWire::MetaObject(), &WireOf);
    for (const char* t : edges) {
      Register(t, KROEdge::MetaObject(), &ExtensionOf<KROZimEdge>);
      // KROCell is served by the same extension as KROEdge, so asking by either interface leads to
      // one object; faces, vertices and volumes follow the same pattern.
      Register(t, KROCell::MetaObject(), &ExtensionOf<KROZimEdge>);
    }
    Register("KROKROSOLCR_254_1", KROBody::MetaObject(), &ExtensionOf<KROZimFRBody>);
    for (const char* t : lumps) {
      Register(t, KROLump::MetaObject(), &LumpOf<KROZimFRLumpVolume>);
      // Lumps are registered as volumes and cells too, which SolidBodyView::Move needs to get from
      // a lump domain to its volume.
      Register(t, KROVolume::MetaObject(), &ExtensionOf<KROZimFRLumpVolume>);
      Register(t, KROCell::MetaObject(), &ExtensionOf<KROZimFRLumpVolume>);
    }
    Register("KRO_6_1", KROFace::MetaObject(), &ExtensionOf<KROZimFace>);
    Register("KRO_6_1", KROCell::MetaObject(), &ExtensionOf<KROZimFace>);
    Register("KRO_1_1", KROVertex::MetaObject(), &ExtensionOf<KROZimVertex>);
    Register("KRO_1_1", KROCell::MetaObject(), &ExtensionOf<KROZimVertex>);
    Register("KRO_7_1", KROVolume::MetaObject(), &ExtensionOf<KROZimVolume>);
    Register("KRO_7_1", KROCell::MetaObject(), &ExtensionOf<KROZimVolume>);
    (void)kFramework;
  }
};
// Its constructor runs when static objects are initialised, which fills the dictionary without a
// call from outside.
const Registration kRegistration;

}  // namespace

// --------------------------------------------------------------- entries

void KROZimReleaseViews(int32_t model) {
  // Model 0 releases the views of all models. Borrowed pointers from KeptView must not be used
  // afterwards unless the caller holds a reference.
  for (auto& kept : Kept())
    if (model == 0 || kept.first == model) Drop(kept.second);
}

// Counts the element objects kept, not the views asked of them: a face queried as KROFace and as
// KROCell counts once. Closed models are dropped first, so they give 0.
int32_t KROZimKeptViewCount(int32_t model) {
  DropClosed();
  auto found = Kept().find(model);
  return found == Kept().end() ? 0 : found->second.count;
}

KROMathBox KROZimBoundingBox(KROBaseUnknown* view) {
  // Tried first because a body may have several lumps, whose boxes it joins, while the element
  // path below measures one element.
  if (auto* body = dynamic_cast<BodyView*>(view)) return body->Box();
  const auto e = ElementOf(view);
  if (e.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  // A volume, or the lump domain over it, is answered from the box that its view keeps; other
  // elements are measured anew on each call.
  if (auto* volume = dynamic_cast<VolumeView*>(View<KROVolume>(e.first, e.second))) return volume->Box();
  KROMathBox box;
  ElementBox(e.first, e.second, box);
  return box;
}

void KROZimApplyTransformation(KROBaseUnknown* view, const double transformation[12]) {
  if (!view || !transformation) KROZimRaiseTopologyError(KROZimErrNullArgument);
  // A body moves itself by its own kind's rule and drops its own box, so nothing more is needed
  // here.
  if (auto* body = dynamic_cast<BodyView*>(view)) return body->Move(transformation);
  const auto e = ElementOf(view);
  if (e.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  // What is not a body has to lead to a volume: a volume view or its lump domain does, while a
  // face, edge or vertex raises as not answered.
  auto* volume = dynamic_cast<VolumeView*>(View<KROVolume>(e.first, e.second));
  if (!volume) KROZimRaiseTopologyError(KROZimErrNotAnswered);
  volume->Move(transformation);
  // A body over the element keeps a box of its own.
  if (auto* body = dynamic_cast<BodyView*>(View<KROBody>(e.first, e.second))) body->DropBox();
}

void KROZimCommonEdges(KROBody* body, const KROListPtrKROCell& faces1, const KROListPtrKROCell& faces2,
                       KROListPtrKROCell& edges, std::vector<int32_t>& values) {
  values.clear();
  // The first list must have faces; the second may be empty and is then passed on as such.
  if (!body || faces1.Size() == 0) KROZimRaiseTopologyError(KROZimErrNullArgument);
  const auto solid = ElementOf(body);
  if (solid.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  // The cell lists become element numbers in the same order, the form in which the overload called
  // below does the search.
  std::vector<int32_t> list1, list2;
  for (int i = 1; i <= faces1.Size(); ++i) {
    const auto e = ElementOf(faces1[i]);
    if (e.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
    // A face of another model is in no lump of the solid.
    if (e.first != solid.first) KROZimRaiseTopologyError(KROZimErrNotInSolid);
    list1.push_back(e.second);
  }
  for (int i = 1; i <= faces2.Size(); ++i) {
    const int32_t e = ElementOf(faces2[i]).second;
    if (e == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
    list2.push_back(e);
  }
  // The overload on element numbers fills values; its edges are bound here one by one and appended
  // in its order.
  for (int32_t edge : KROZimCommonEdges(solid.first, solid.second, list1, list2, values))
    edges.Append(ViewOrRaise<KROEdge>(solid.first, edge, KROZimErrNoEdgeRecord));
}

void KROZimGroupCells(KROBody* body, const KROListPtrKROCell& faces, KROListPtrKROCell& grouped,
                      std::vector<int32_t>& counts) {
  if (!body) KROZimRaiseTopologyError(KROZimErrNullArgument);
  // Returns before the body's kind is looked at, with grouped and counts left as they were.
  if (faces.Size() == 0) return;
  // The kind of solid decides the grouping: a 254/1 body goes to KROZimGroupFirstTouched, a 17/1
  // or 17/2 body to KROZimGroupConnected. Any other body, a 7/1 volume included, raises.
  const bool firstTouched = dynamic_cast<KROZimFRBody*>(body) != nullptr;
  if (!firstTouched && !dynamic_cast<KROZimBodySolid*>(body)) KROZimRaiseTopologyError(KROZimErrNotAnswered);
  const auto solid = ElementOf(body);
  std::vector<int32_t> elements;
  for (int i = 1; i <= faces.Size(); ++i) {
    const auto e = ElementOf(faces[i]);
    // Element numbers are unique only within a model, so a face of another model could pass for a
    // different face of this one.
    if (e.second == 0 || e.first != solid.first) KROZimRaiseTopologyError(KROZimErrNoElement);
    elements.push_back(e.second);
  }
  std::vector<int32_t> sizes;
  const std::vector<int32_t> order = firstTouched ? KROZimGroupFirstTouched(solid.first, elements, sizes)
                                                  : KROZimGroupConnected(solid.first, elements, sizes);
  // Assigned, not added to, unlike grouped, to which the faces are appended.
  counts = sizes;
  for (int32_t face : order) grouped.Append(ViewOrRaise<KROFace>(solid.first, face, KROZimErrNoElement));
}

namespace {

// The older elements of cells of the body's model; 9514 for any other.
std::vector<int32_t> ElementsOf(const std::pair<int32_t, int32_t>& solid, const KROListPtrKROCell& cells) {
  // Keeps the order of the cells and any repeats, so position i of the result belongs to cell i +
  // 1 of the list.
  std::vector<int32_t> elements;
  for (int i = 1; i <= cells.Size(); ++i) {
    const auto e = ElementOf(cells[i]);
    if (e.second == 0 || e.first != solid.first) KROZimRaiseTopologyError(KROZimErrNoElement);
    elements.push_back(e.second);
  }
  return elements;
}

// Gives the model and element that the overloads on numbers take, raising separately for a null
// body and for one without an element.
std::pair<int32_t, int32_t> SolidOf(KROBody* body) {
  if (!body) KROZimRaiseTopologyError(KROZimErrNullArgument);
  const auto solid = ElementOf(body);
  if (solid.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  return solid;
}

}  // namespace

void KROZimFacePropagate(KROBody* body, const KROListPtrKROCell& faces, KROListPtrKROCell& out) {
  const auto solid = SolidOf(body);
  // Calls the overload that works on element numbers; the cells go in as numbers and each number
  // reached is turned back into a face view.
  const std::vector<int32_t> reached = KROZimFacePropagate(solid.first, solid.second, ElementsOf(solid, faces));
  for (int32_t face : reached) out.Append(ViewOrRaise<KROFace>(solid.first, face, KROZimErrNoGeometry));
}

void KROZimEdgePropagate(KROBody* body, const KROListPtrKROCell& edges, int32_t type, KROListPtrKROCell& out) {
  const auto solid = SolidOf(body);
  const std::vector<int32_t> reached =
      KROZimEdgePropagate(solid.first, solid.second, ElementsOf(solid, edges), type);
  for (int32_t edge : reached) out.Append(ViewOrRaise<KROEdge>(solid.first, edge, KROZimErrNoGeometry));
}

void KROZimCellNeighbours(KROBody* body, const KROListPtrKROCell& cells, const std::vector<int32_t>& codes,
                          KROListPtrKROCell& out, std::vector<int32_t>& counts) {
  // Emptied before the first check, so a caller that catches an error does not read counts of an
  // earlier call.
  counts.clear();
  const auto solid = SolidOf(body);
  const std::vector<int32_t> found =
      KROZimCellNeighbours(solid.first, solid.second, ElementsOf(solid, cells), codes, counts);
  // Bound first, appended only when every one answers.
  std::vector<KROCell*> bound;
  for (int32_t cell : found) {
    // Asked for as a plain cell, since the neighbours may be of different dimensions.
    KROCell* c = View<KROCell>(solid.first, cell);
    if (!c) {
      // out has not been touched at this point, and clearing counts keeps the two results
      // consistent when a neighbour does not answer.
      counts.clear();
      KROZimRaiseTopologyError(KROZimErrNoGeometry);
    }
    bound.push_back(c);
  }
  for (KROCell* c : bound) out.Append(c);
}

void KROZimEstimateCenter(const KROCell* cell, double centre[3]) {
  const auto e = ElementOf(cell);
  // ElementOf accepts null, so the test for a null cell can follow it, but it has to come before
  // GetDimension.
  if (!cell || e.second == 0) KROZimRaiseTopologyError(KROZimErrNoElement);
  switch (cell->GetDimension()) {
    case 1:
      return KROZimEdgeCentre(e.first, e.second, centre);
    case 2: {
      // facpt is given only the element number, so the face's model must be current. The vertex
      // case passes its model to girmat instead.
      Prepare(e.first, e.second);
      int32_t error = 0;
      if (facpt(e.second, centre, error) != 0 || error != 0)
        KROZimRaiseTopologyError(error ? error : KROZimErrNoGeometry);
      return;
    }
    case 0: {
      int32_t type = 0;
      std::vector<double> record;
      int32_t error = 0;
      // The first three values of a point's record are its coordinates, hence the least size of
      // three.
      if (girmat(NOVRAModel::FromNumber(e.first), e.second, type, record, error) != 0 || record.size() < 3)
        KROZimRaiseTopologyError(KROZimErrNoGeometry);
      std::copy(record.begin(), record.begin() + 3, centre);
      return;
    }
    default:
      // Volumes end here: a centre is given for vertices, edges and faces only.
      KROZimRaiseTopologyError(KROZimErrCannotEvaluate);
  }
}
