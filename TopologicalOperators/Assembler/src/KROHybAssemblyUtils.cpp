#include "KROHybAssemblyUtils.h"

#include "KROBody.h"
#include "KROEdge.h"
#include "KROHybErrors.h"
#include "KROVertex.h"

KROCell* GetSafeNeighborCell(KROCell* cell, KROCell* boundary, KROBody* body) {
  if (!cell || !boundary || !body) return nullptr;
  KROListPtrKROCell bounded;
  boundary->GetBnddCells(body, bounded, cell->GetDimension());
  if (bounded.Size() != 2) return nullptr;
  if (bounded[1] == cell) return bounded[2];
  if (bounded[2] == cell) return bounded[1];
  return nullptr;
}

void CreateLinkedIsoCellsTable(KROBody* body, KROCell* start, KROListPtrKROCell& linked) {
  linked.RemoveAll();
  if (!start) return;
  linked.Append(start);
  KROListPtrKROCell work;
  work.Append(start);
  while (work.Size() > 0) {
    KROCell* c = work[1];
    work.RemovePosition(1);
    if (c->GetDimension() != 1) continue;
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      if (!v) continue;
      KROListPtrKROCell bounded;
      v->GetBnddCells(body, bounded, 1);
      if (bounded.Size() > 2) continue;
      for (int i = 1; i <= bounded.Size(); ++i)
        if (!linked.Locate(bounded[i])) {
          linked.Append(bounded[i]);
          work.Append(bounded[i]);
        }
    }
  }
}

void SortLinkedEdgesTable(KROBody* body, const KROListPtrKROCell& table, std::vector<KROEdge*>& chain,
                          int16_t& orientation) {
  chain.clear();
  if (table.Size() == 0) KRO_HYB_RAISE_INPUT(0x20001);
  auto inTable = [&](KROCell* c) { return c && table.Locate(c) != 0; };
  // The start: an edge with an end across which the chain does not go on.
  KROEdge* start = nullptr;
  for (int i = 1; i <= table.Size() && !start; ++i) {
    KROEdge* e = static_cast<KROEdge*>(table[i]);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if (!inTable(GetSafeNeighborCell(e, a, body)) || !inTable(GetSafeNeighborCell(e, b, body))) start = e;
  }
  if (!start) start = static_cast<KROEdge*>(table[1]);
  KROVertex *a = nullptr, *b = nullptr;
  start->GetVertices(&a, &b);
  KROVertex* from = nullptr;
  orientation = 1;
  if (inTable(GetSafeNeighborCell(start, a, body))) {
    orientation = -1;
    from = b;
  } else if (inTable(GetSafeNeighborCell(start, b, body))) {
    from = a;
  }
  KROEdge* current = start;
  while (current) {
    chain.push_back(current);
    KROVertex *p = nullptr, *q = nullptr;
    current->GetVertices(&p, &q);
    KROVertex* exit = (p != from) ? p : q;
    if (chain.size() == 1) exit = orientation == 1 ? q : p;
    KROCell* next = GetSafeNeighborCell(current, exit, body);
    from = exit;
    if (!inTable(next)) break;
    bool seen = false;
    for (KROEdge* e : chain) seen = seen || e == next;
    if (seen) break;
    current = static_cast<KROEdge*>(next);
  }
  if (static_cast<int>(chain.size()) != table.Size()) {
    chain.clear();
    KRO_HYB_RAISE_INTERNAL(0x20009);
  }
}
