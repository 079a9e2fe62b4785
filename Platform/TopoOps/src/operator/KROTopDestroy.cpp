// Destruction of edges and vertices by the topological operator, and the
// recomputation of touched cells.
//
// A destroyed cell leaves the domains holding it through the factory's
// removal (which takes a removed cell out of every domain); a face given
// to DestroyEdge only loses its own uses. Everything is checked before the
// first change, so a refused call leaves the bodies as they were.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalList.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

void CheckMode(int mode) {
  if (mode != 0 && mode != 1) KRORaiseTopObIn("TopObInMode", "the destruction mode is neither 0 nor 1");
}

// Whether some cell or domain still holds or uses the cell.
bool Used(const KROCell* cell) { return cell->GetUseCount() > 0; }

// Whether a frozen body holds the cell or a domain that holds it.
void CheckModifiable(const KROCell* cell, const char* what) {
  if (!cell->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", what);
}

// Clears the touch marks of a cell and of its whole boundary.
void ClearTouched(const KROCell* cell, std::vector<const KROCell*>& seen) {
  for (const KROCell* s : seen)
    if (s == cell) return;
  seen.push_back(cell);
  const_cast<KROCell*>(cell)->ClearTouch(nullptr);
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* c = it->Next()) ClearTouched(c, seen);
}

}  // namespace

int KROTopologicalOperator::DestroyEdge(KROEdge* edge, int mode, KROFace* face) {
  kro_topoops::KROTopCheckArgument(edge, "the edge to destroy", _factory);
  if (face) kro_topoops::KROTopCheckArgument(face, "the face losing the edge", _factory);
  CheckMode(mode);
  if (face && !edge->IsOnBorder(face)) KRORaiseTopObIn("TopObInNotBounding", "the edge does not bound the face");
  if (mode == 1 && !face && Used(edge)) return 0;
  CheckModifiable(edge, "a frozen body holds the edge to destroy");
  if (face) {
    CheckModifiable(face, "a frozen body holds the face losing the edge");
    face->RemoveBoundingCell(edge, nullptr);
    if (Used(edge)) return 0;
  }
  kro_topoops::KROTopForgetCell(edge);
  if (_journal && _journalReporting && _edgeReporting) _journal->ReportDeletion(edge);
  return _factory->Remove(edge, 0);
}

int KROTopologicalOperator::DestroyVertex(KROVertex* vertex, int mode) {
  kro_topoops::KROTopCheckArgument(vertex, "the vertex to destroy", _factory);
  CheckMode(mode);
  KROListPtrKROCell edges;
  vertex->GetBnddCells(nullptr, edges, 1);
  if (edges.Size() > 0) return 0;
  if (mode == 1 && Used(vertex)) return 0;
  CheckModifiable(vertex, "a frozen body holds the vertex to destroy");
  kro_topoops::KROTopForgetCell(vertex);
  if (_journal && _journalReporting && _vertexReporting) _journal->ReportDeletion(vertex);
  return _factory->Remove(vertex, 0);
}

void KROTopologicalOperator::RecalculateTouched(KRODomain* domain) {
  kro_topoops::KROTopCheckArgument(domain, "the domain to recalculate", _factory);
  std::vector<const KROCell*> seen;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i)
    if (const KROCell* c = domain->GetCell(i)) ClearTouched(c, seen);
}

void KROTopologicalOperator::RecalculateTouched(KROFace* face) {
  kro_topoops::KROTopCheckArgument(face, "the face to recalculate", _factory);
  std::vector<const KROCell*> seen;
  ClearTouched(face, seen);
}

namespace {

// The domains reached from a domain through the cells it holds and their
// own domains, each once.
void CollectDomains(KRODomain* d, std::vector<KRODomain*>& seen) {
  for (KRODomain* s : seen)
    if (s == d) return;
  seen.push_back(d);
  for (int32_t i = 1; i <= d->GetNbCellUses(); ++i)
    if (KROCell* c = d->GetCell(i))
      for (int32_t k = 1; k <= c->GetNbDomains(); ++k)
        if (KRODomain* inner = c->GetDomain(k)) CollectDomains(inner, seen);
}

}  // namespace

int KROTopologicalOperator::RemoveCellFromBody(KROBody* body, KROCell* cell) {
  kro_topoops::KROTopCheckArgument(body, "the body losing the cell", _factory);
  kro_topoops::KROTopCheckArgument(cell, "the cell to remove from the body", _factory);
  std::vector<KRODomain*> domains;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (KRODomain* d = body->GetDomain(i)) CollectDomains(d, domains);
  std::vector<KRODomain*> holders;
  // The domains of space (wires, shells, lumps, isolated points), not the
  // boundaries of other cells (loops, an edge's vertices).
  for (KRODomain* d : domains)
    if (d->GetHighDimension() == 3 && d->Owns(cell)) {
      if (!d->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds a domain losing the cell");
      holders.push_back(d);
    }
  for (KRODomain* d : holders) d->RemoveCell(cell);
  if (!Used(cell)) {
    const int16_t dim = cell->GetDimension();
    const int on = dim == 0 ? _vertexReporting : dim == 1 ? _edgeReporting : dim == 2 ? _faceReporting : 1;
    if (_journal && _journalReporting && on) _journal->ReportDeletion(cell);
    _factory->Remove(cell, 0);
  }
  return static_cast<int>(holders.size());
}
