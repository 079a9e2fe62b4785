/*
 * Builds ordered wires from loose edges by working on copies of them. Assemble drives the steps on
 * edges gathered beforehand through Collect or CollectBody: copy, merge close vertices, optionally
 * drop collapsed copies, chain, report. Chaining relies on neighbouring copies holding the very
 * same vertex object, so merging has to come first. _initial, _duplicated and _orientations run in
 * parallel once the copies exist: one index means one input edge in all three, and its rank there
 * decides which edge gives a wire its direction.
 */
#include "KROHybWireChainer.h"

#include <algorithm>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROHybAssemblyUtils.h"
#include "KROHybErrors.h"
#include "KROHybNeighbVertex.h"
#include "KROHybTools.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopBodyTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"

KROHybWireChainer::KROHybWireChainer(KROGeoFactory* factory, KROTopologicalOperator* topo,
                                     KROPLXJournalList* journal, ReportFn report)
    : _factory(factory), _topo(topo), _journal(journal), _report(std::move(report)) {}

void KROHybWireChainer::Collect(KROBody* working, KROEdge* edge, int16_t orientation) {
  // An edge met again is ignored, so the orientation of its first occurrence is the one that
  // counts.
  if (!edge || std::find(_initial.begin(), _initial.end(), edge) != _initial.end()) return;
  KROWire* wire = working->CreateWire();
  working->AddDomain(wire);
  wire->AddCell(edge, 1);
  _initial.push_back(edge);
  // Anything other than -1 is stored as 1, because BuildWire compares this value directly with
  // orientations of 1 or -1.
  _orientations.push_back(orientation == -1 ? int16_t(-1) : int16_t(1));
}

void KROHybWireChainer::CollectBody(KROBody* working, KROBody* input) {
  // Domains and cells are numbered from 1. A null input collects nothing.
  for (int32_t d = 1; input && d <= input->GetNbDomains(); ++d) {
    KRODomain* wire = input->GetDomain(d);
    if (!wire || wire->GetLowDimension() != 1) continue;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROCell* c = wire->GetCell(i, &o);
      Collect(working, static_cast<KROEdge*>(c), o);
    }
  }
}

void KROHybWireChainer::Assemble(KROBody* working, KROBody* duplicate, KROBody* target, double tolerance,
                                 bool dropDegenerate, const std::function<void()>& releaseWorking) {
  // The working body is the source of the copies, so it can be released only after this step.
  // Merging precedes the dropping because an edge shorter than the tolerance gets a single vertex
  // at both ends only once they are merged.
  Duplicate(working, duplicate);
  releaseWorking();
  MakeMerges(duplicate, tolerance);
  // The wires of dropped copies go back to the duplicate body, which takes
  // them along when it is removed, whether the chaining ends well or not.
  struct Reattach {
    KROHybWireChainer& chainer;
    KROBody* duplicate;
    ~Reattach() {
      for (KRODomain* wire : chainer._detached) duplicate->AddDomain(wire);
      chainer._detached.clear();
    }
  } reattach{*this, duplicate};
  if (dropDegenerate) SuppressInvalidEdges(duplicate);
  MakeDomains(duplicate, target);
  MakeReport(target);
}

void KROHybWireChainer::Duplicate(KROBody* working, KROBody* duplicate) {
  KROSmartBodyDuplicator duplicator(working, duplicate, _journal);
  // The vertices' points copied: merging the copies' vertices (their macro
  // points gather the merged ones' points) never touches the inputs; the
  // curves the copies lie on are shared.
  duplicator.SetFullDuplication(2);
  duplicator.Run();
  _duplicated.clear();
  // Filled in the order of _initial, which is what keeps the indices of the parallel lists in
  // step.
  for (KROEdge* e : _initial) _duplicated.push_back(static_cast<KROEdge*>(duplicator.GetDuplicateCell(e)));
}

void KROHybWireChainer::MakeMerges(KROBody* duplicate, double tolerance) {
  KROListPtrKROCell cells;
  duplicate->GetAllCells(cells, 0);
  std::vector<KROVertex*> vertices;
  for (int i = 1; i <= cells.Size(); ++i) vertices.push_back(static_cast<KROVertex*>(cells[i]));
  KROHybNeighbVertex neighbours(vertices, tolerance);
  std::vector<KROVertex*> pack;
  // The operator is shared with the caller: its creation body is switched to the duplicate for the
  // merges and put back afterwards.
  KROBody* creation = _topo->GetCreationBody();
  _topo->SetCreationBody(duplicate);
  while (neighbours.NextVertexPack(pack)) {
    KROVertex* first = pack.front();
    // Each pack is folded into its first vertex. A vertex the operator refuses to merge stays
    // separate, and edges meeting there do not share an end.
    for (size_t k = 1; k < pack.size(); ++k)
      if (pack[k] != first && _topo->CanMergeVertices(first, pack[k])) _topo->MergeVertices(first, pack[k], 0);
  }
  _topo->SetCreationBody(creation);
}

void KROHybWireChainer::SuppressInvalidEdges(KROBody* duplicate) {
  size_t i = 0;
  while (i < _duplicated.size()) {
    KROVertex *a = nullptr, *b = nullptr;
    _duplicated[i]->GetVertices(&a, &b);
    // An edge without vertices gives two nulls and is kept; one that was already closed on a
    // single vertex in the input is dropped like a collapsed one.
    if (a && a == b) {
      _report(26, _duplicated[i], nullptr);
      Detach(duplicate, _duplicated[i]);
      // The three lists lose the same index together, and i stays put because the next edge slides
      // into its place.
      _initial.erase(_initial.begin() + static_cast<long>(i));
      _duplicated.erase(_duplicated.begin() + static_cast<long>(i));
      _orientations.erase(_orientations.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// A dropped copy's wire leaves the duplicate body while the copies are
// chained, so that the copy does not count among the edges at its vertex.
void KROHybWireChainer::Detach(KROBody* duplicate, KROEdge* edge) {
  for (int32_t d = 1; d <= duplicate->GetNbDomains(); ++d) {
    KRODomain* wire = duplicate->GetDomain(d);
    // Collect gave each edge a wire of its own, so the search stops at the first owner; returning
    // at once also avoids walking on over shifted domain numbers.
    if (!wire || wire->GetLowDimension() != 1 || !wire->Owns(edge)) continue;
    duplicate->RemoveDomain(wire);
    _detached.push_back(wire);
    return;
  }
}

KRODomain* KROHybWireChainer::BuildWire(KROBody* target, const std::vector<KROEdge*>& chain,
                                        int16_t firstOrientation) {
  // Orientations along the chain from its first edge's.
  std::vector<int16_t> orient(chain.size());
  // The vertex where the chain built so far stops; the next edge runs forward if it starts there,
  // backward if it ends there.
  KROVertex* end = nullptr;
  for (size_t k = 0; k < chain.size(); ++k) {
    KROVertex *a = nullptr, *b = nullptr;
    chain[k]->GetVertices(&a, &b);
    if (k == 0) {
      orient[k] = firstOrientation;
    } else if (a == end) {
      orient[k] = 1;
    } else if (b == end) {
      orient[k] = -1;
    } else {
      KRO_HYB_RAISE_INTERNAL(0x20009);
    }
    end = orient[k] == 1 ? b : a;
  }
  // The reference edge: the first of the inputs among the chain.
  size_t ref = 0, refIndex = _duplicated.size();
  for (size_t k = 0; k < chain.size(); ++k) {
    const size_t idx = static_cast<size_t>(std::find(_duplicated.begin(), _duplicated.end(), chain[k]) - _duplicated.begin());
    if (idx < refIndex) {
      refIndex = idx;
      ref = k;
    }
  }
  std::vector<KROEdge*> edges = chain;
  // Reversing the order and negating each orientation walks the same path the other way. For
  // inputs e0, e1, e2 chained as e2, e0, e1 with orientations 1, 1, -1, and e0 stored as -1, ref
  // is 1; the result is e1, e0, e2 with 1, -1, -1, and ref becomes 3 - 1 - 1 = 1.
  if (refIndex < _duplicated.size() && orient[ref] != _orientations[refIndex]) {
    std::reverse(edges.begin(), edges.end());
    std::reverse(orient.begin(), orient.end());
    for (int16_t& o : orient) o = static_cast<int16_t>(-o);
    ref = edges.size() - 1 - ref;
  }
  // A closed chain starts at its reference edge.
  KROVertex* first = kro_hyb::StartVertex(edges.front(), orient.front());
  KROVertex* last = kro_hyb::EndVertex(edges.back(), orient.back());
  // Only a closed chain can be rotated without breaking its continuity. With ref 1, e1, e0, e2
  // becomes e0, e2, e1, and the orientations move along.
  if (first == last && ref > 0) {
    std::rotate(edges.begin(), edges.begin() + static_cast<long>(ref), edges.end());
    std::rotate(orient.begin(), orient.begin() + static_cast<long>(ref), orient.end());
  }
  KROWire* wire = target->CreateWire();
  for (size_t k = 0; k < edges.size(); ++k) wire->AddCell(edges[k], orient[k]);
  target->AddDomain(wire);
  return wire;
}

void KROHybWireChainer::MakeDomains(KROBody* duplicate, KROBody* target) {
  // Edges are crossed off a copy, since BuildWire still looks up ranks in _duplicated and erasing
  // there would shift them.
  std::vector<KROEdge*> left = _duplicated;
  while (!left.empty()) {
    KROListPtrKROCell linked;
    CreateLinkedIsoCellsTable(duplicate, left.front(), linked);
    std::vector<KROEdge*> chain;
    int16_t orientation = 2;
    SortLinkedEdgesTable(duplicate, linked, chain, orientation);
    BuildWire(target, chain, orientation);
    const size_t before = left.size();
    for (KROEdge* e : chain) left.erase(std::remove(left.begin(), left.end(), e), left.end());
    // Every pass places at least the edge it started from.
    if (left.size() == before) left.erase(left.begin());
  }
}

void KROHybWireChainer::MakeReport(KROBody* target) {
  if (!_journal) return;
  KROListPtrKROCell vertices, border;
  target->GetAllCells(vertices, 0);
  // Vertices bounding the target's domains are the free ends of the wires; those absent from this
  // list were passed through by the chaining and are reported.
  KROTopBodyTools::GetDomainBoundingCells(target, 0, nullptr, border);
  for (int i = 1; i <= vertices.Size(); ++i)
    if (!border.Locate(vertices[i])) _report(26, vertices[i], nullptr);
}
