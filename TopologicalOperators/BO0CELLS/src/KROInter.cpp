// Cell-by-cell intersection of two bodies.
#include "KROInter.h"

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KRODomain.h"
#include "KROGCellIntersect.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"

#include <vector>

// Intersects two bodies by pairing domains, then cells, and descending into cell boundaries so
// that lower-dimensional intersections exist before the higher ones that they bound. Each pair's
// outcome is kept in _boxes, which stops shared boundaries from being computed twice. Result cells
// gather in _resultCells, and CompleteResult later turns them into domains of the result body.
// Position records link result cells and input cells both ways through attributes; the records
// belong to this operator, so links must be read before Clear or destruction.
void KROPosition::Add(KROCell* cell, int16_t side) {
  _cells.push_back(cell);
  _sides.push_back(side);
}

// Hands out the record's own storage, not copies: entry k of cells goes with entry k of sides, and
// both pointers go stale when Add grows the record or the record is destroyed.
int32_t KROPosition::GetCells(KROCell**& cells, int16_t*& sides) {
  cells = _cells.data();
  sides = _sides.data();
  return static_cast<int32_t>(_cells.size());
}

KROInter::KROInter(KROGeoFactory* factory, KROBody* body1, KROBody* body2, KROPLXJournalList* callerJournal)
    : _factory(factory), _callerJournal(callerJournal), _body1(body1), _body2(body2) {
  _result = factory->CreateBody();
  _resultFactory = _result->GetFactory();
  _boxes = std::make_unique<Intersection>(body1, body2);
  // Two keys for two directions: _keyGround sits on a result cell and lists the input cells it
  // came from, _keyLying sits on an input cell and lists the result cells lying on it.
  _keyGround = KROGiveUniqueAttributeKey();
  _keyLying = KROGiveUniqueAttributeKey();
  _keyBox = _boxes->GetKeyBox();
  _journal = new KROPLXJournalList(callerJournal);
}

KROInter::~KROInter() {
  Clear();
  if (!_callerJournal) delete _journal;
  _journal = nullptr;
}

void KROInter::Clear() {
  // The position records go last: first every attribute pointing to them
  // leaves the input and the result cells.
  _boxes.reset();
  // The result or an input body may already have been removed from the factory, hence the validity
  // test before touching its cells.
  if (_result && _factory->IsValidObject(_result)) KROGCellIntersect::ReleaseImages(_result);
  for (KROBody* body : {_body1, _body2}) {
    if (!body || !_factory->IsValidObject(body)) continue;
    KROListPtrKROCell cells;
    body->GetAllCells(cells, -1);
    for (int i = 1; i <= cells.Size(); ++i) cells[i]->DeleteAttribute(_keyLying);
  }
  for (int i = 1; i <= _resultCells.Size(); ++i)
    if (_factory->IsValidObject(_resultCells[i])) _resultCells[i]->DeleteAttribute(_keyGround);
  _resultCells.RemoveAll();
  _positions.clear();
}

void KROInter::Run() { BodyInter(_body1, _body2); }

void KROInter::CompleteResult() {
  if (_completed) return;
  // SetInter appends without looking for repeats, so a cell returned for two pairs is reduced to
  // one entry before the domains are built.
  _resultCells.RemoveDuplicates();
  BuildResultDomains(_resultCells, _result);
  _completed = true;
}

// Returns 0 for a null cell or one without a record, and then leaves cells and sides unset;
// callers must test the count first.
int32_t KROInter::GetIntersectingCells(KROCell* resultCell, KROCell**& cells, int16_t*& sides) const {
  auto* p = resultCell ? static_cast<KROPosition*>(resultCell->GetAttribute(_keyGround)) : nullptr;
  if (!p) return 0;
  return p->GetCells(cells, sides);
}

int32_t KROInter::GetLyingCells(KROCell* inputCell, KROCell**& cells, int16_t*& sides) const {
  auto* p = inputCell ? static_cast<KROPosition*>(inputCell->GetAttribute(_keyLying)) : nullptr;
  if (!p) return 0;
  return p->GetCells(cells, sides);
}

void KROInter::BodyInter(KROBody* body1, KROBody* body2) {
  _resultCells.RemoveAll();
  // Each domain's box once: a body's box is the union of its domains'.
  const double tol = _factory->GetResolution();
  auto domainBoxes = [tol](KROBody* body, KROMathBox& whole) {
    std::vector<KROMathBox> boxes(static_cast<size_t>(body->GetNbDomains()));
    for (size_t i = 0; i < boxes.size(); ++i) {
      body->GetDomain(static_cast<int32_t>(i) + 1)->GetBoundingBox(boxes[i]);
      // The union takes the box before it is inflated, so the tolerance enters the whole body's
      // box once, on the line after the loop, and not twice.
      whole.AddInside(boxes[i]);
      boxes[i].Inflate(tol);
    }
    whole.Inflate(tol);
    return boxes;
  };
  KROMathBox b1, b2;
  const std::vector<KROMathBox> d1 = domainBoxes(body1, b1), d2 = domainBoxes(body2, b2);
  // An empty box proves nothing here and never rejects a pair; only two non-empty boxes that do
  // not meet end the work early.
  if (!b1.IsEmpty() && !b2.IsEmpty() && !b1.IsIntersecting(b2)) return;
  for (int32_t i = 1; i <= body1->GetNbDomains(); ++i)
    for (int32_t j = 1; j <= body2->GetNbDomains(); ++j)
      DomainInter(body1->GetDomain(i), d1[static_cast<size_t>(i - 1)], body2->GetDomain(j),
                  d2[static_cast<size_t>(j - 1)]);
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << "Nombre de cellules Resultat  = " << _resultCells.Size() << "\n";
}

void KROInter::DomainInter(KRODomain* domain1, const KROMathBox& b1, KRODomain* domain2, const KROMathBox& b2) {
  if (!b1.IsEmpty() && !b2.IsEmpty() && !b1.IsIntersecting(b2)) return;
  for (int32_t i = 1; i <= domain1->GetNbCellUses(); ++i) {
    KROCell* c1 = domain1->GetCell(i);
    const int32_t n1 = _boxes->GetNum1(c1);
    // A cell numbered -1 has no Cellule to fetch, so it takes no part.
    if (n1 == -1) continue;
    const Cellule* k1 = _boxes->GetCellule(0, n1);
    for (int32_t j = 1; j <= domain2->GetNbCellUses(); ++j) {
      KROCell* c2 = domain2->GetCell(j);
      const int32_t n2 = _boxes->GetNum2(c2);
      if (n2 == -1) continue;
      InterCell* known = nullptr;
      // Zero means the pair is still undecided. A pair may already be settled because it was
      // reached as a boundary of an earlier pair or through another domain.
      if (_boxes->GetBCell(n1, n2, known) != 0) continue;
      const Cellule* k2 = _boxes->GetCellule(1, n2);
      // These lists only serve the descent; at this top level nothing reads them, since the cells
      // found are already in _resultCells.
      KROListPtrInterCell l1, l2;
      CellInter(c1, n1, k1->GetDimension(), k1->GetBox(), 1, l1, c2, n2, k2->GetDimension(), k2->GetBox(), 1, l2);
    }
  }
}

namespace {
// Reduces the orientation to 1 or -1: a cell not on the border, or any value other than -1, counts
// as 1.
int16_t BoundingOrientation(KROCell* border, KROCell* cell) {
  int16_t o = 1;
  if (!border->IsOnBorder(cell, &o)) return 1;
  return o == -1 ? -1 : 1;
}
}  // namespace

// Settles the boundaries of c1 against c2, then c1 against the boundaries of c2, and only then the
// pair itself. For two edges, that means the end vertices of each against the other edge before
// edge against edge. On return l1 holds the intersections found on the boundary of c1 and l2 those
// on the boundary of c2. Null means that the pair has no intersection cell of its own.
InterCell* KROInter::CellInter(KROCell* c1, int32_t n1, int32_t d1, const KROMathBox& box1, int16_t o1,
                               KROListPtrInterCell& l1, KROCell* c2, int32_t n2, int32_t d2, const KROMathBox& box2,
                               int16_t o2, KROListPtrInterCell& l2) {
  // A volume gets no intersection cell: for a solid against a face, the solid's faces are
  // intersected with the face and the solid/face pair itself is only marked as done.
  const bool volume = d1 == 3 || d2 == 3;
  if (d1 > 0) {
    for (int32_t k : _boxes->GetCellule(0, n1)->GetList()) {
      KROListPtrInterCell a, b;
      InterCell* answer = nullptr;
      const int status = _boxes->GetBCell(k, n2, answer);
      if (status == 1) continue;
      // Status 1 is a pair known not to meet, 2 a pair with a stored answer, whose boundary lists
      // are reused in place of a new descent.
      if (status == 2) {
        a.Append(answer->GetList1());
        b.Append(answer->GetList2());
      } else {
        const Cellule* h = _boxes->GetCellule(0, k);
        if (!h->GetBox().IsIntersecting(box2)) {
          // Recording the miss spares the same test when another cell shares this boundary.
          _boxes->SetBCell0(k, n2);
          continue;
        }
        answer = CellInter(h->GetCell(), k, h->GetDimension(), h->GetBox(), BoundingOrientation(h->GetCell(), c1), a,
                           c2, n2, d2, box2, o2, b);
      }
      if (!volume) {
        l1.Append(a);
        if (answer) l1.Append(answer);
      }
    }
  }
  if (d2 > 0) {
    for (int32_t k : _boxes->GetCellule(1, n2)->GetList()) {
      KROListPtrInterCell a, b;
      const Cellule* h = _boxes->GetCellule(1, k);
      if (!box1.IsIntersecting(h->GetBox())) {
        InterCell* known = nullptr;
        // The box test precedes the lookup in this loop, so the pair may already have an answer;
        // marking it only while undecided keeps a stored InterCell from being overwritten.
        if (_boxes->GetBCell(n1, k, known) == 0) _boxes->SetBCell0(n1, k);
        continue;
      }
      InterCell* answer = nullptr;
      const int status = _boxes->GetBCell(n1, k, answer);
      if (status == 1) continue;
      if (status == 2) {
        a.Append(answer->GetList1());
        b.Append(answer->GetList2());
      } else {
        answer = CellInter(c1, n1, d1, box1, o1, a, h->GetCell(), k, h->GetDimension(), h->GetBox(),
                           BoundingOrientation(h->GetCell(), c2), b);
      }
      if (!volume) {
        l2.Append(b);
        if (answer) l2.Append(answer);
      }
    }
  }
  if (volume) {
    _boxes->SetBCell0(n1, n2);
    return nullptr;
  }
  InterCell* inter = GeoInter(c1, n1, o1, d1, l1, c2, n2, o2, d2, l2);
  // Kept with the answer because the status 2 branches above read these lists when the pair comes
  // up again.
  if (inter) inter->SetLists(l1, l2);
  return inter;
}

InterCell* KROInter::GeoInter(KROCell* c1, int32_t n1, int16_t o1, int32_t d1, KROListPtrInterCell& l1, KROCell* c2,
                              int32_t n2, int16_t o2, int32_t d2, KROListPtrInterCell& l2) {
  auto geo = std::make_unique<KROGCellIntersect>(_resultFactory, _result, c1, _body1, c2, _body2);
  // Boundary intersections must be handed over before Run, which takes them into account; entries
  // without an intersector are passed over.
  for (KROListPtrInterCell* list : {&l1, &l2})
    for (int i = 1; i <= list->Size(); ++i)
      if (KROGCellIntersect* g = (*list)[i]->GetBGeo()) geo->AddOnBorder(g);
  geo->Run();
  KROListPtrKROCell cells;
  geo->GetResult(cells);
  if (cells.Size() == 0) {
    _boxes->SetBCell0(n1, n2);
    return nullptr;
  }
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* r = cells[i];
    const int g = r->GetDimension();
    // A side is set only when the result is one dimension below the input cell; otherwise it is 2.
    // For two faces meeting in an edge with o1 = o2 = 1, side1 is -1 and side2 is 1. For an edge
    // (d1 = 1) piercing a face (d2 = 2) at a vertex, side1 comes from o2 and side2 is 2.
    const int16_t side1 = g != d1 - 1 ? 2 : (o2 == -1 ? 1 : -1);
    const int16_t side2 = g != d2 - 1 ? 2 : (o1 == -1 ? -1 : 1);
    SetPoseSur(r, c1, side1, c2, side2);
  }
  // Ownership of the intersector leaves the unique_ptr here; SetInter attaches it to the
  // InterCell, or deletes it if there are no cells.
  return SetInter(c1, n1, c2, n2, cells, geo.release());
}

InterCell* KROInter::SetInter(KROCell* c1, int32_t n1, KROCell* c2, int32_t n2, KROListPtrKROCell& cells,
                              KROGCellIntersect* intersector) {
  if (cells.Size() == 0) {
    delete intersector;
    _boxes->SetBCell0(n1, n2);
    return nullptr;
  }
  auto* inter = new InterCell(c1, c2);
  inter->SetBGeo(intersector);
  std::vector<KROCell*> array;
  for (int i = 1; i <= cells.Size(); ++i) {
    array.push_back(cells[i]);
    _resultCells.Append(cells[i]);
  }
  inter->SetBCells(static_cast<int>(array.size()), array.data());
  _boxes->SetBCell(n1, n2, inter);
  return inter;
}

// Records are allocated one by one so that their addresses stay fixed while _positions grows; cell
// attributes hold these raw addresses.
KROPosition* KROInter::CreatePosition() {
  _positions.push_back(std::make_unique<KROPosition>());
  return _positions.back().get();
}

// Writes the link both ways. A vertex r on edge c1 and face c2 with sides -1 and 2 gets (c1, -1),
// (c2, 2) in its ground record, while c1's lying record gains (r, -1) and c2's gains (r, 2).
// Existing records are extended, so a cell met in several pairs collects them all, repeats
// included.
void KROInter::SetPoseSur(KROCell* result, KROCell* c1, int16_t side1, KROCell* c2, int16_t side2) {
  auto* ground = static_cast<KROPosition*>(result->GetAttribute(_keyGround));
  if (!ground) {
    ground = CreatePosition();
    result->PutAttribute(_keyGround, static_cast<void*>(ground));
  }
  if (c1) ground->Add(c1, side1);
  if (c2) ground->Add(c2, side2);
  const struct {
    KROCell* cell;
    int16_t side;
  } inputs[2] = {{c1, side1}, {c2, side2}};
  for (const auto& in : inputs) {
    if (!in.cell) continue;
    auto* lying = static_cast<KROPosition*>(in.cell->GetAttribute(_keyLying));
    if (!lying) {
      lying = CreatePosition();
      in.cell->PutAttribute(_keyLying, static_cast<void*>(lying));
    }
    lying->Add(result, in.side);
  }
}
