// Sorting of intersection cells into domains of a body.
#include <memory>
#include <string>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROInter.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {
// The cell boolean's traces: written to the standard output when a trace is
// on, dropped otherwise.
bool Tracing() { return KROPLXDebug::TraceOn > 0; }
// One shared instance takes the output when tracing is off, so callers can stream without testing
// first.
struct QuietOutput : KROPLXOutput {
  QuietOutput() { SetActive(0); }
};
KROPLXOutput& Out() {
  if (Tracing()) return KROPLXOutput::std_out;
  static QuietOutput quiet;
  return quiet;
}
unsigned Tag(const KROCell* c) { return static_cast<unsigned>(c->GetPersistentTag()); }

// Position (from 0) of a vertex at an end of the wire, -1 elsewhere.
int32_t EndPosition(KROWire* wire, KROVertex* v) {
  // The start is tested first, so a vertex found at both ends of a wire counts as its start.
  const int32_t n = wire->GetNbVertices();
  if (n > 0 && wire->GetVertex(1) == v) return 0;
  if (n > 1 && wire->GetVertex(n) == v) return n - 1;
  return -1;
}

// Only an edge joining a wire that already has edges needs placing. Other cells, and the first
// edge, are added with orientation 1, and that first edge sets the wire's direction.
void AddToDomain(KRODomain* domain, KROCell* cell) {
  auto* wire = dynamic_cast<KROWire*>(domain);
  if (!wire || cell->GetDimension() != 1 || domain->GetNbCellUses() == 0) {
    domain->AddCell(cell, 1);
    return;
  }
  auto* edge = static_cast<KROEdge*>(cell);
  KROVertex *first = nullptr, *second = nullptr;
  edge->GetVertices(&first, &second);
  // An edge whose first vertex is the wire's start runs away from it, so it goes in front
  // reversed. At the far end it goes last, unreversed: with 3 vertices j is 2 and the edge becomes
  // number 3. For the second vertex the orientations swap.
  int32_t j = EndPosition(wire, first);
  if (j == 0) {
    wire->InsertEdge(edge, 1, -1);
  } else if (j > 0) {
    wire->InsertEdge(edge, j + 1, 1);
  } else if ((j = EndPosition(wire, second)) == 0) {
    wire->InsertEdge(edge, 1, 1);
  } else if (j > 0) {
    wire->InsertEdge(edge, j + 1, -1);
  } else {
    Out() << " WARNING : wire non ordonne  " << "\n";
    domain->AddCell(edge, 1);
  }
}
}  // namespace

void CellSort(const KROListPtrKROCell& cells, int16_t lowDimension, KROBody* body) {
  // Vertices have no boundary to connect through, so each gets its own domain.
  if (lowDimension == 0) {
    for (int i = 1; i <= cells.Size(); ++i) {
      KRODomain* d = body->CreateDomain(0, 3, 3);
      body->AddDomain(d);
      d->AddCell(cells[i], 1);
    }
    return;
  }
  // The attribute holds a cell's state: 1 waiting, 2 on the stack, 3 placed in a domain.
  const int32_t key = KROGiveUniqueAttributeKey();
  for (int i = 1; i <= cells.Size(); ++i) cells[i]->PutAttribute(key, static_cast<int32_t>(1));
  for (int i = 1; i <= cells.Size(); ++i) {
    int32_t mark = 0;
    // A cell reached from an earlier seed, or listed twice, is no longer 1 and starts no second
    // domain.
    if (!cells[i]->GetAttribute(key, mark) || mark != 1) continue;
    std::vector<KROCell*> stack{cells[i]};
    cells[i]->PutAttribute(key, static_cast<int32_t>(2));
    Out() << std::string(48, '=') << "\n" << " Initial - " << " Process + " << Tag(cells[i]) << "\n";
    KRODomain* domain = body->CreateDomain(lowDimension, 3, 3);
    Out() << std::string(46, '-') << "\n" << " Creation du manifold " << "\n";
    body->AddDomain(domain);
    while (!stack.empty()) {
      // Taking the last cell pushed follows a chain of edges to one end before turning to the
      // other, so each new edge meets an end of the wire.
      KROCell* cell = stack.back();
      AddToDomain(domain, cell);
      cell->PutAttribute(key, static_cast<int32_t>(3));
      stack.pop_back();
      Out() << " Process - " << Tag(cell) << " Domain - " << "\n";
      std::unique_ptr<KROBoundaryIterator> borders(cell->CreateBoundaryIterator());
      while (KROCell* border = borders->Next()) {
        std::unique_ptr<KROBoundedCellsIterator> around(border->CreateBoundedCellsIterator(body));
        // Counts the sorted cells around the border in any state, the current one included. Only a
        // count of 2 lets the domain continue: three edges meeting at a vertex give 3, and none is
        // reached through it.
        int marked = 0;
        std::vector<KROCell*> kept;
        while (KROCell* other = around->Next()) {
          int32_t m = 0;
          if (!other->GetAttribute(key, m)) continue;
          ++marked;
          if (m == 1 && other != cell && kept.size() < 2) kept.push_back(other);
        }
        if (marked == 2 && !kept.empty()) {
          for (KROCell* k : kept) {
            Out() << "Process + " << Tag(k) << " Initial - " << "\n";
            // Marked when pushed, so that another border cannot push it again.
            k->PutAttribute(key, static_cast<int32_t>(2));
            stack.push_back(k);
          }
        }
      }
    }
  }
  for (int i = 1; i <= cells.Size(); ++i) cells[i]->DeleteAttribute(key);
}

void BuildResultDomains(const KROListPtrKROCell& cells, KROBody* result) {
  // These domains put the cells into the result body, where the searches for bounded and
  // neighbouring cells look. They must stay until both sorts are done.
  KRODomain* temporary[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 1; i <= cells.Size(); ++i) {
    const int d = cells[i]->GetDimension();
    if (d < 1 || d > 3) continue;
    if (!temporary[d]) {
      temporary[d] = result->CreateDomain(static_cast<int16_t>(d), 3, 3);
      result->AddDomain(temporary[d]);
    }
    temporary[d]->AddCell(cells[i], 1);
  }
  KROListPtrKROCell kept[4];
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    const int d = c->GetDimension();
    bool maximal = true;
    if (d < 3) {
      // If the search throws, the cell still counts as maximal and is kept.
      KRO_TRY {
        KROListPtrKROCell above;
        c->GetBnddCells(result, above);
        if (above.Size() > 0) {
          maximal = false;
          Out() << "Cellule sup = " << Tag(above[1]) << " [" << Tag(c) << "]" << "\n";
        }
      }
      KRO_CATCH(KROError, e) { (void)e; }
      KRO_ENDTRY
    }
    if (maximal) kept[d].Append(c);
  }
  // Vertices and volumes are not grouped: one domain each.
  for (int d : {0, 3}) {
    for (int i = 1; i <= kept[d].Size(); ++i) {
      KRODomain* domain = result->CreateDomain(static_cast<int16_t>(d), 3, 3);
      result->AddDomain(domain);
      domain->AddCell(kept[d][i], 1);
    }
  }
  CellSort(kept[1], 1, result);
  CellSort(kept[2], 2, result);
  for (KRODomain* t : temporary)
    if (t) result->RemoveDomain(t);
  result->Completed();
}
