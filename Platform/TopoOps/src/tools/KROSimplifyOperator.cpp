// Merges of chosen neighbouring faces on one surface, on the face-merging
// core of the simplification.
#include "KROSimplifyOperator.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopSimplify.h"

KROSimplifyOperator::KROSimplifyOperator(KROGeoFactory* factory, KROPLXJournalList* journal)
    : _factory(factory), _journal(journal) {}

KROSimplifyOperator::~KROSimplifyOperator() = default;

void KROSimplifyOperator::SetBody(KROBody* body, KRODomain* shell) {
  _body = body;
  _shell = shell;
}

// Successive calls add up. The sets drop repeats, while the two order lists remember the sequence
// in which the cells were given.
void KROSimplifyOperator::SimplifyCells(const KROListPtrKROCell& cells) {
  // A list of edges alone leaves the faces free.
  bool edgesOnly = cells.Size() > 0;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    edgesOnly = edgesOnly && cells[i] && cells[i]->GetDimension() == 1;
  // An empty list also restricts: Run then passes an empty set of faces, not null. Once set here,
  // the restriction is not lifted by a later list of edges.
  if (!edgesOnly) _restricted = true;
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    if (cells[i] && cells[i]->GetDimension() == 2) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (_faces.insert(face).second) _order.push_back(face);
    }
    if (cells[i] && cells[i]->GetDimension() == 1) {
      auto* edge = static_cast<KROEdge*>(cells[i]);
      if (_edges.insert(edge).second) _edgeOrder.push_back(edge);
    }
  }
}

// Replaces the earlier list, where SimplifyCells adds to its own.
void KROSimplifyOperator::SetUntouchedBodies(const KROListPtrKROBody& bodies) {
  _untouched.clear();
  for (int32_t i = 1; i <= bodies.Size(); ++i)
    if (bodies[i]) _untouched.push_back(bodies[i]);
}

int KROSimplifyOperator::Run() {
  if (!_body || !_factory) KRORaiseTopObIn("TopObInNull", "the body to simplify is null");
  // Null stands for no restriction. Otherwise the core gets the operator's own set, so changes it
  // makes there show up in RegisterOutputCellsInTable.
  return kro_topoops::KROTopMergeFaces(_factory, _body, _journal, _restricted ? &_faces : nullptr, _shell, _seams);
}

int KROSimplifyOperator::MergeStraightEdges() { return MergeEdges(false); }

int KROSimplifyOperator::MergeCircularEdges() { return MergeEdges(true); }

int KROSimplifyOperator::MergeEdges(bool circular) {
  if (!_body || !_factory) KRORaiseTopObIn("TopObInNull", "the body to simplify is null");
  // Both kinds of merge take the same arguments, so the choice of edges below is written once for
  // the two.
  const auto merge = [&](std::set<KROEdge*>* only) {
    return circular ? kro_topoops::KROTopMergeCircularEdges(_factory, _body, _journal, &_untouched, only)
                    : kro_topoops::KROTopMergeEdges(_factory, _body, _journal, &_untouched, only);
  };
  // The shell counts only when no edge was chosen. Its edges go into a local set, so they do not
  // reach the output table through _edges.
  if (_edgeOrder.empty() && _shell) {
    // The shell's edges.
    std::set<KROEdge*> inShell;
    KROListPtrKROCell faces;
    _shell->GetAllCells(faces, 2);
    for (int32_t i = 1; i <= faces.Size(); ++i) {
      KROListPtrKROCell edges;
      faces[i]->GetCommonBorderCells(faces[i], edges, 1);
      // An edge between two faces of the shell is met twice, and the set keeps it once.
      for (int32_t k = 1; k <= edges.Size(); ++k) inShell.insert(static_cast<KROEdge*>(edges[k]));
    }
    return merge(&inShell);
  }
  return merge(_edgeOrder.empty() ? nullptr : &_edges);
}

// The order lists may name cells that have since left the sets; looking them up compares pointers
// only and does not touch the cell.
void KROSimplifyOperator::RegisterOutputCellsInTable(KROListPtrKROCell& cells) const {
  // The given faces still there first, in their order, then the merged
  // ones; the edges the same way.
  for (KROFace* face : _order)
    if (_faces.count(face)) cells.Append(face);
  // What remains in the set has no given place, so it follows in the set's own pointer order.
  for (KROFace* face : _faces)
    if (cells.Locate(face) <= 0) cells.Append(face);
  for (KROEdge* edge : _edgeOrder)
    if (_edges.count(edge)) cells.Append(edge);
  for (KROEdge* edge : _edges)
    if (cells.Locate(edge) <= 0) cells.Append(edge);
}
