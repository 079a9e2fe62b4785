#ifndef KROHybAnalysisTools_h
#define KROHybAnalysisTools_h
// Helpers of the analysis tools on the hybrid operators: working bodies
// removed together, a body of one cell, and the copy of a private journal
// into the caller's.
#include <algorithm>
#include <utility>
#include <vector>

#include "KROAnalysisScratch.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace kro_hyb_analysis {

// Bodies made for a step, removed by Clear or at the end of the scope (the
// domains another body took stay with it).
class ScratchBodies {
 public:
  explicit ScratchBodies(KROGeoFactory* factory) : _factory(factory) {}
  ~ScratchBodies() {
    try {
      Clear();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor raises nothing
    }
  }
  ScratchBodies(const ScratchBodies&) = delete;
  ScratchBodies& operator=(const ScratchBodies&) = delete;
  KROBody* Add(KROBody* body) {
    if (body) _bodies.push_back(body);
    return body;
  }
  void Clear() {
    std::vector<KROBody*> bodies;
    bodies.swap(_bodies);
    KROTopologicalOperator topo(_factory);
    for (KROBody* b : bodies) topo.RemoveBody(b);
  }

 private:
  KROGeoFactory* _factory;
  std::vector<KROBody*> _bodies;
};

// A new body holding the cell (of another body) in a new domain of its
// dimension.
inline KROBody* CellBody(KROGeoFactory* factory, KROCell* cell) {
  KROBody* body = factory->CreateBody();
  KRODomain* d = body->CreateDomain(cell->GetDimension(), 3, 3);
  d->AddCell(cell, 1);
  body->AddDomain(d);
  return body;
}

// Whether the object is a cell or a domain of the body, or the body.
inline bool IsOf(const KROGeometry* object, const KROBody* body) {
  if (object == body) return true;
  if (const KROCell* c = dynamic_cast<const KROCell*>(object)) return body->HoldsCell(c) != 0;
  if (const KRODomain* d = dynamic_cast<const KRODomain*>(object)) return body->HoldsDomain(d) != 0;
  return false;
}

// Copies the items of the private journal (depth first, in order) into the
// caller's journal, keeping of each item only what the result holds among
// the new objects and leaving out every object of the excluded body. The
// cells of the input body the result holds and no item names are reported
// as kept.
inline void TransferJournal(const KROPLXJournalList& from, KROPLXJournalList* to, const KROBody* excluded,
                            const KROBody* input, const KROBody* result) {
  std::vector<const KROPLXJournalItem*> items;
  std::vector<const KROPLXJournalList*> stack{&from};
  while (!stack.empty()) {
    const KROPLXJournalList* list = stack.back();
    stack.pop_back();
    // Children in reverse on the stack, so that they come out in order;
    // items met are gathered at once, in order.
    std::vector<const KROPLXJournalList*> nested;
    for (int i = 1; i <= list->GetNbChildren(); ++i) {
      const KROPLXJournal* child = list->GetChild(i);
      if (const KROPLXJournalItem* item = child->CastToReportItem()) items.push_back(item);
      if (const KROPLXJournalList* sub = child->CastToReportList()) nested.push_back(sub);
    }
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) stack.push_back(*it);
  }
  std::vector<const KROGeometry*> named;
  std::vector<std::pair<const KROGeometry*, KROListPtrKROGeometry>> origins;
  auto filter = [&](const KROListPtrKROGeometry& objects, bool inResult) {
    KROListPtrKROGeometry out;
    for (int i = 1; i <= objects.Size(); ++i) {
      KROGeometry* g = objects[i];
      if (!g || IsOf(g, excluded) || (inResult && !IsOf(g, result))) continue;
      out.Append(g);
    }
    return out;
  };
  for (const KROPLXJournalItem* item : items) {
    const int type = item->GetType();
    if (type < 21 || type > 27 || type == 22) continue;
    const KROListPtrKROGeometry olds = filter(item->GetOldObjects(), false);
    const KROListPtrKROGeometry news = filter(item->GetNewObjects(), true);
    if (type == 26 || type == 27) continue;  // nothing of the private work outlives it
    if (news.Size() == 0) continue;
    for (int i = 1; i <= news.Size(); ++i) {
      named.push_back(news[i]);
      origins.emplace_back(news[i], olds);
    }
    if (type == 21) {
      for (int i = 1; i <= news.Size(); ++i) to->ReportCreation(olds, news[i]);
    } else if (olds.Size() > 0) {
      to->Report(type, olds, news);
    }
  }
  KROListPtrKROCell cells;
  result->GetAllCells(cells);
  for (int i = 1; i <= cells.Size(); ++i)
    if (input->HoldsCell(cells[i]) && std::find(named.begin(), named.end(), cells[i]) == named.end())
      to->ReportKeep(cells[i]);
  // A new vertex no item names (where a cut curve crosses the border of
  // the faces it was cut on) is made from what its edges are made from.
  for (int i = 1; i <= cells.Size(); ++i) {
    KROVertex* v = dynamic_cast<KROVertex*>(cells[i]);
    if (!v || input->HoldsCell(v) || std::find(named.begin(), named.end(), v) != named.end()) continue;
    KROListPtrKROGeometry olds;
    for (int k = 1; k <= cells.Size(); ++k) {
      KROEdge* e = dynamic_cast<KROEdge*>(cells[k]);
      KROVertex *a = nullptr, *b = nullptr;
      if (e) e->GetVertices(&a, &b);
      if (a != v && b != v) continue;
      for (const auto& made : origins)
        if (made.first == e)
          for (int j = 1; j <= made.second.Size(); ++j)
            if (!olds.Locate(made.second[j])) olds.Append(made.second[j]);
    }
    if (olds.Size() > 0) to->ReportCreation(olds, v);
  }
}

}  // namespace kro_hyb_analysis

#endif
