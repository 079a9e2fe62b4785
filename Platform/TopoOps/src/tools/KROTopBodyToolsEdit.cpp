// Editing a body in place: an edge split at parameters of its curve, an
// edge or a face taken out of the body, the body made inactive.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopBodyTools.h"
#include "KROTopologicalOperator.h"

namespace {

void CheckEdit(KROBody* body, KROCell* cell, const char* what) {
  if (!body || !cell) KRORaiseTopObIn("TopObInNull", what);
  if (!body->HoldsCell(cell)) KRORaiseTopObIn("TopObInNotBounding", "the body does not hold the cell to edit");
  if (!cell->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the cell to edit");
}

// The domains of the body holding the cell (wires, loops of its faces,
// skins, shells of its volumes).
std::vector<KRODomain*> DomainsHolding(KROBody* body, KROCell* cell) {
  std::vector<KRODomain*> domains;
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  const auto holds = [cell](KRODomain* d) {
    for (int32_t k = 1; d && k <= d->GetNbCellUses(); ++k)
      if (d->GetCell(k) == cell) return true;
    return false;
  };
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (holds(body->GetDomain(i))) domains.push_back(body->GetDomain(i));
  for (int32_t i = 1; i <= cells.Size(); ++i)
    for (int32_t k = 1; k <= cells[i]->GetNbDomains(); ++k)
      if (holds(cells[i]->GetDomain(k))) domains.push_back(cells[i]->GetDomain(k));
  return domains;
}

// Whether some cell or domain still holds or uses the cell.
bool Held(const KROCell* cell) { return cell->GetUseCount() > 0; }

}  // namespace

KROListPtrKROCell KROTopBodyTools::SplitEdge(KROGeoFactory* factory, KROBody* body, KROEdge* edge,
                                             const std::vector<double>& parameters, KROPLXJournalList* journal) {
  if (!factory) KRORaiseTopObIn("TopObInNull", "the factory of the edge split is null");
  CheckEdit(body, edge, "the body or the edge to split is null");
  KROEdgeCurve* ec = edge->GetCurve();
  KROCrvParam t0, t1;
  if (!ec || !edge->GetVerticesParamsOnEdgeCurve(&t0, &t1))
    KRORaiseTopObIn("TopObInNoCurve", "the edge to split has no curve");
  const double start = t0.GetParam(), end = t1.GetParam();
  const double tol = factory->GetResolution();
  // The cuts strictly inside, in the edge's direction, each farther than the
  // resolution from the ends and from the cut before it.
  std::vector<double> cuts;
  for (double t : parameters)
    if ((t - start) * (end - t) > 0.0) cuts.push_back(t);
  std::sort(cuts.begin(), cuts.end(),
            [start](double a, double b) { return std::fabs(a - start) < std::fabs(b - start); });
  KROListPtrKROCell pieces;
  KROTopologicalOperator op(factory, journal, body);
  KROEdge* rest = edge;
  KROMathPoint last = ec->EvalPoint(start);
  const KROMathPoint far = ec->EvalPoint(end);
  for (double t : cuts) {
    const KROMathPoint p = ec->EvalPoint(t);
    if (p.DistanceTo(last) <= tol || p.DistanceTo(far) <= tol) continue;
    KROEdge *first = nullptr, *second = nullptr;
    op.SplitEdge(rest, KROCrvParam(t, ec), &first, &second);
    pieces.Append(first);
    rest = second;
    last = p;
  }
  pieces.Append(rest);
  return pieces;
}

void KROTopBodyTools::RemoveEdge(KROBody* body, KROEdge* edge) {
  CheckEdit(body, edge, "the body or the edge to remove is null");
  for (KRODomain* d : DomainsHolding(body, edge)) d->RemoveCell(edge);
  if (!Held(edge)) edge->GetFactory()->Remove(edge, 0);
}

void KROTopBodyTools::RemoveFace(KROBody* body, KROFace* face) {
  CheckEdit(body, face, "the body or the face to remove is null");
  for (KRODomain* d : DomainsHolding(body, face)) {
    KROCell* volume = d->GetOwningCell();
    if (volume && volume->GetDimension() == 3)
      volume->RemoveBoundingCell(face, d);
    else
      d->RemoveCell(face);
  }
  if (!Held(face)) face->GetFactory()->Remove(face, 0);
}

void KROTopBodyTools::Inactivate(KROBody* body) {
  if (body) body->Inactivate();
}
