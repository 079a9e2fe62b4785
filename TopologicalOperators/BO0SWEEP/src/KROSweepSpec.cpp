/*
 * Numbers the cells of a swept body by dimension and keeps a table with one record per (center
 * cell, profile cell) pair, holding the cell generated from that pair. The numbers given when a
 * body is indexed are the row and column that find a record. A record tags its cell with an
 * attribute under the table's key, so the way back from cell to record needs no search. While a
 * cell's boundary is built, records also note the faces an edge bounds and the vertices at its
 * ends.
 */
#include "KROSweepSpec.h"

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROSweepKinds.h"
#include "KROSweepGeo2.h"
#include "KROSweepTrace.h"
#include "KROTopBodyTools.h"

namespace kro_brepops {

// The answer is worked out once; a negative _free means not yet. A cell bounding at most one cell
// of the body is free.
int SpecCell::IsFree(const Spec& spec) {
  if (_free >= 0) return _free;
  KROBody* body = spec.GetBody();
  _free = _cell->GetNbBoundedCells(body) <= 1 ? 1 : 0;
  if (!_free && body->GetNbDomains() > 1) {
    const int dim = _cell->GetDimension();
    for (int32_t i = 1; i <= body->GetNbDomains() && !_free; ++i) {
      KROListPtrKROCell border;
      // With several domains, a cell shared by two others is still free when it lies on the border
      // of one domain. Edges are looked up among the border edges, other cells among the border
      // vertices.
      KROTopBodyTools::GetDomainBoundingCells(body, dim == 1 ? 1 : 0, body->GetDomain(i), border);
      if (border.Locate(_cell) > 0) _free = 1;
    }
  }
  return _free;
}

Spec::Spec(KROBody* body) : _body(body) {
  // One walk of the body for every dimension: its cells come in tag order,
  // which each dimension keeps. A body of one wire numbers its edges in
  // wire order instead.
  KROListPtrKROCell all;
  body->GetAllCells(all, -1);
  const bool wire = body->GetNbDomains() == 1 && body->GetDomain(1)->GetLowDimension() == 1;
  // The lists are sized first: they never grow after, so their cells stay
  // where they are.
  std::vector<int> dims(static_cast<size_t>(all.Size()));
  size_t counts[3] = {0, 0, 0};
  for (int i = 1; i <= all.Size(); ++i) {
    const int dim = all[i]->GetDimension();
    dims[static_cast<size_t>(i - 1)] = dim;
    if (dim >= 0 && dim <= 2 && !(dim == 1 && wire)) ++counts[dim];
  }
  KRODomain* domain = wire ? body->GetDomain(1) : nullptr;
  if (wire) counts[1] = static_cast<size_t>(domain->GetNbCellUses());
  for (int dim = 0; dim <= 2; ++dim) _cells[dim].reserve(counts[dim]);
  for (int i = 1; i <= all.Size(); ++i) {
    const int dim = dims[static_cast<size_t>(i - 1)];
    if (dim < 0 || dim > 2 || (dim == 1 && wire)) continue;
    _cells[dim].emplace_back(all[i], static_cast<int>(_cells[dim].size()));
  }
  // Entries follow cell uses, so an edge the wire uses twice has two numbers; looking it up by
  // cell finds the first.
  if (wire)
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) _cells[1].emplace_back(domain->GetCell(i), i - 1);
}

Spec::~Spec() = default;

SpecCell* Spec::GetSpecCell(const KROCell* cell) const {
  const int dim = cell ? cell->GetDimension() : -1;
  if (dim >= 0 && dim <= 2)
    for (const SpecCell& s : _cells[dim])
      if (s.GetCell() == cell) return const_cast<SpecCell*>(&s);
  if (SweepTraceOn())
    KROPLXOutput::_std_out << "erreur Get SpecCell \nCell non trouvee-> " << (cell ? cell->GetPersistentTag() : 0)
                           << " (" << dim << ")\n";
  return nullptr;
}

SpecCell* Spec::GetSpecCell(int dimension, int32_t number) const {
  if (dimension < 0 || dimension > 2 || number < 0 || number >= GetNbOfCell(dimension)) return nullptr;
  return const_cast<SpecCell*>(&_cells[dimension][static_cast<size_t>(number)]);
}

int32_t Spec::GetNbOfCell(int dimension) const {
  return dimension >= 0 && dimension <= 2 ? static_cast<int32_t>(_cells[dimension].size()) : 0;
}

BrepCell::~BrepCell() { SetBCell(nullptr); }

// The new cell is referenced before the old one is released, so setting the same cell again cannot
// drop its last reference. The notes describe the old cell and are cleared with it.
void BrepCell::SetBCell(KROCell* cell) {
  if (cell) cell->AddRef();
  if (_cell) {
    // Only a valid cell has its attribute removed, but the reference is given back either way.
    if (_cell->IsValid()) _cell->DeleteAttribute(_table->GetKey());
    _cell->Release();
  }
  _cell = cell;
  _nbBound = 0;
  _nbEnds[0] = _nbEnds[1] = 0;
  if (_cell) _cell->PutAttribute(_table->GetKey(), static_cast<void*>(this));
}

// Keeps up to two distinct faces. A face met again from the other side gets side 2, and a third
// face turns the count to -1 for good, until another cell is set.
void BrepCell::NoteBoundFace(KROCell* face, int16_t side) {
  if (_nbBound < 0) return;
  for (int i = 0; i < _nbBound; ++i)
    if (_bound[i].face == face) {
      if (_bound[i].side != side) _bound[i].side = 2;
      return;
    }
  if (_nbBound == 2) {
    _nbBound = -1;
    return;
  }
  _bound[_nbBound++] = {face, side};
}

void BrepCell::NoteEnd(KROCell* vertex, int16_t side) {
  if (side != 1 && side != -1) return;
  const int i = side == 1 ? 0 : 1;
  if (_nbEnds[i]++ == 0) _ends[i] = vertex;
}

// Answers only when exactly one vertex was noted on each side; 0 means the notes cannot tell. If
// both ends are the same vertex, side 1 is returned.
int16_t BrepCell::NotedEndSide(const KROCell* vertex) const {
  if (_nbEnds[0] != 1 || _nbEnds[1] != 1) return 0;
  if (_ends[0] == vertex) return 1;
  if (_ends[1] == vertex) return -1;
  return 0;
}

KROCell* BrepCell::GetBCell() const { return _cell && _cell->IsValid() ? _cell : nullptr; }


Brep::Brep(int32_t rows, int32_t columns)
    : _columns(columns), _key(KROGiveUniqueAttributeKey()), _cells(static_cast<size_t>(rows) * columns) {}

Brep::~Brep() = default;

BrepCell* Brep::GetBCell(SpecCell* center, SpecCell* profile) {
  // Rows are center cells: with 3 columns, center 2 and profile 1 give slot 2 * 3 + 1 = 7. The
  // record is made on first request, and the table is never resized here, so its address holds.
  const size_t i = static_cast<size_t>(center->GetNum()) * _columns + profile->GetNum();
  if (!_cells[i]) _cells[i].emplace(center, profile, this);
  return &*_cells[i];
}

BrepCell* Brep::SearchBrepCell(const KROCell* cell) const {
  return cell ? static_cast<BrepCell*>(cell->GetAttribute(_key)) : nullptr;
}

}  // namespace kro_brepops

void KROSweepEngine::GetProfileExtremities(KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide, KROVertex*& last,
                                           KROEdge*& lastEdge, int16_t& lastSide) const {
  GetBodyExtremities(_profile, first, firstEdge, firstSide, last, lastEdge, lastSide);
}
