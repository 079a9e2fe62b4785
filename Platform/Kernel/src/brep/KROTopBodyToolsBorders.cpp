// Border cells of the domains of a body.
#include <memory>
#include <vector>

#include "KROBoundaryIterator.h"
#include "KROEdge.h"
#include "KROKernelErrors.h"
#include "KROTopBodyTools.h"
#include "KROVertex.h"

namespace {

// Collects the border of one domain or of all domains of a body, as edges in mode 1 and as
// vertices in any other mode. For faces the border is the edges used exactly once, or their
// vertices; for a wire it is all its edges, or its two ends when it is open. Domains of other low
// dimensions add nothing. Results are appended to the caller's list without clearing it, and a
// cell already there is not added again.
void AppendOnce(KROListPtrKROCell& cells, KROCell* c) {
  if (c && !cells.Locate(c)) cells.Append(c);
}

// Edges used once by the faces of a shell, in the order of its faces.
std::vector<KROEdge*> FreeEdges(const KRODomain* shell) {
  std::vector<KROEdge*> edges;
  std::vector<int> uses;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROCell* face = shell->GetCell(i);
    if (!face) continue;
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    while (KROCell* c = it->Next()) {
      if (c->GetDimension() != 1) continue;
      KROEdge* e = static_cast<KROEdge*>(c);
      // The search by identity keeps edges in the order first met. An edge met twice, even within
      // one face, is not free.
      size_t k = 0;
      while (k < edges.size() && edges[k] != e) ++k;
      if (k == edges.size()) {
        edges.push_back(e);
        uses.push_back(1);
      } else {
        ++uses[k];
      }
    }
  }
  std::vector<KROEdge*> free;
  for (size_t k = 0; k < edges.size(); ++k)
    if (uses[k] == 1) free.push_back(edges[k]);
  return free;
}

void DomainBorder(const KRODomain* d, int mode, KROListPtrKROCell& cells) {
  if (d->GetLowDimension() == 2) {
    for (KROEdge* e : FreeEdges(d)) {
      if (mode == 1) {
        AppendOnce(cells, e);
      } else {
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        AppendOnce(cells, a);
        AppendOnce(cells, b);
      }
    }
  } else if (d->GetLowDimension() == 1 && d->GetNbCellUses() > 0) {
    if (mode == 1) {
      // A wire's edges bound no face: all of them are free.
      for (int32_t i = 1; i <= d->GetNbCellUses(); ++i) AppendOnce(cells, d->GetCell(i));
      return;
    }
    int16_t o1 = 1, o2 = 1;
    KROEdge* first = static_cast<KROEdge*>(d->GetCell(1, &o1));
    KROEdge* last = static_cast<KROEdge*>(d->GetCell(d->GetNbCellUses(), &o2));
    KROVertex *a = nullptr, *b = nullptr, *c = nullptr, *e = nullptr;
    first->GetVertices(&a, &b);
    last->GetVertices(&c, &e);
    // A first edge used at -1 is entered at its second vertex, and a last edge used at -1 is left
    // at its first. A wire of one edge a-b used at -1 thus runs from b to a. Equal ends mean a
    // closed wire, which has no border vertices.
    KROVertex* start = o1 == -1 ? b : a;
    KROVertex* end = o2 == -1 ? c : e;
    if (start && end && start != end) {
      AppendOnce(cells, start);
      AppendOnce(cells, end);
    }
  }
}

}  // namespace

// A given domain takes precedence, and the body is then not looked at and may be null.
void KROTopBodyTools::GetDomainBoundingCells(KROBody* body, int mode, KRODomain* domain, KROListPtrKROCell& cells) {
  if (domain) {
    DomainBorder(domain, mode, cells);
    return;
  }
  if (!body) KRORaiseTopObIn("TopObInNull", "the body is null");
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) DomainBorder(body->GetDomain(i), mode, cells);
}
