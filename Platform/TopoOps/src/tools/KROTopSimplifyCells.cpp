// Simplification of chosen cells of a domain: the faces the given edges
// bound merged where they lie on one surface, or the straight edges meeting
// at the given vertices merged where they run on one line.
#include <set>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopCutting.h"
#include "KROTopSimplify.h"
#include "KROTopologicalOperator.h"

using kro_topoops::KROTopCheckArgument;

int KROTopologicalOperator::Simplify(KRODomain* domain, const KROListPtrKROCell& cells, KROListPtrKROCell* faces) {
  KROTopCheckArgument(domain, "the domain to simplify", _factory);
  KROBody* body = domain->GetNbBodies() > 0 ? domain->GetBody(1) : _body;
  if (!body) KRORaiseTopObIn("TopObInNull", "no body holds the domain to simplify");
  KROTopCheckArgument(body, "the body of the domain", _factory);
  int dimension = -1;
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROTopCheckArgument(cells[i], "a cell to simplify", _factory);
    const int d = cells[i]->GetDimension();
    if ((d != 0 && d != 1) || (dimension >= 0 && d != dimension))
      KRORaiseTopObIn("TopObInDimension", "the cells to simplify are not all edges or all vertices");
    dimension = d;
  }
  if (dimension < 0) return 0;
  if (!domain->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the domain");
  KROPLXJournalList* journal = _journalReporting ? _journal : nullptr;
  if (dimension == 0) {
    std::set<const KROCell*> at;
    for (int32_t i = 1; i <= cells.Size(); ++i) at.insert(cells[i]);
    return kro_topoops::KROTopMergeEdges(_factory, body, journal, nullptr, nullptr, &at);
  }
  // The faces of the domain the edges bound; merges stay among them.
  KROListPtrKROCell held;
  domain->GetAllCells(held, 2);
  std::set<KROFace*> chosen;
  KROListPtrKROCell order;
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROListPtrKROCell bounded;
    static_cast<KROEdge*>(cells[i])->GetBnddFaces(body, bounded);
    for (int32_t k = 1; k <= bounded.Size(); ++k)
      if (held.Locate(bounded[k]) > 0 && chosen.insert(static_cast<KROFace*>(bounded[k])).second)
        order.Append(bounded[k]);
  }
  const KRODomain* shell = domain->GetLowDimension() == 2 ? domain : nullptr;
  const int merges = chosen.size() < 2 ? 0 : kro_topoops::KROTopMergeFaces(_factory, body, journal, &chosen, shell);
  if (faces) {
    // The given faces still there, in their order, then the merged ones.
    for (int32_t i = 1; i <= order.Size(); ++i)
      if (chosen.count(static_cast<KROFace*>(order[i]))) faces->Append(order[i]);
    for (KROFace* face : chosen)
      if (order.Locate(face) <= 0) faces->Append(face);
  }
  return merges;
}
