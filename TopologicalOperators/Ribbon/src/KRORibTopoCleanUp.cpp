/*
 * Takes topology out of a body: single faces with their edges, whole shells, the faces on the
 * wrong side of splitting edges, and faces left without a use. DisconnectionShell collects edges
 * from the relimitations and its own arguments into groups of orientation 1, -1 and 0, has the
 * shell disconnected, and passes the groups to RemoveBadFaces, which picks the faces and deletes
 * them through the face form of CleanAndRemove. SplitWithCuttingEdges thins the crossings with
 * KeepOnlyBestVertexOnEdge before it splits, and SortBnddCells only reads the cells around a
 * vertex. The functions share no state beyond the body and its factory, so what must survive has
 * to be passed in as edges to keep.
 */
#include "KRORibTopoCleanUp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KRORibErrors.h"
#include "KRORlmClasses.h"
#include "KROTopRib.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertexRadialIterator.h"

namespace {

// A null list holds nothing, so callers can pass null for a keep list they do not need. The cast
// is unchecked: the cell must be an edge.
bool Holds(const KROListPtrKROEdge* list, KROCell* cell) {
  return list && list->Locate(static_cast<KROEdge*>(cell)) != 0;
}

void AppendOnce(KROListPtrKROCell& list, KROCell* cell) {
  if (list.Locate(cell) == 0) list.Append(cell);
}

}  // namespace

// Deletes one face together with its edges, except those in either keep list. The operator starts
// without a journal and gets one only when report is set, and then for edges alone: the deletion
// of the face itself is left for the caller to report, as RemoveBadFaces does.
void CleanAndRemove(KROBody* body, KROFace* face, const KROListPtrKROEdge* keep1, const KROListPtrKROEdge* keep2,
                    KROPLXJournalList* journal, int report) {
  if (!body || !face) KRO_RIB_RAISE(KRORibNullCell);
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  if (report) {
    op.SetJournal(journal);
    op.SetEdgeReporting(1);
    op.SetFaceReporting(0);
  }
  // The edges are listed before the loop because the loop changes the boundary it would otherwise
  // be walking.
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  // An edge shared with another face only leaves this one; an edge of a
  // frozen body (a complementary face's copy of a support's loop) stays as
  // it is, the face's removal drops its uses.
  // A kept edge leaves the face first: the face's removal takes with it
  // what only the face uses.
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    if (Holds(keep1, edges[i]) || Holds(keep2, edges[i]))
      face->RemoveBoundingCell(edges[i]);
    else if (edges[i]->IsModifiable())
      op.DestroyEdge(static_cast<KROEdge*>(edges[i]), 0, face);
  }
  body->GetFactory()->Remove(face);
}

// Empties the shell face by face, then detaches and removes the shell itself. It takes the first
// cell each time because each removal shortens the list; the number of turns is fixed by the count
// read at the start.
void CleanAndRemove(KROBody* body, KRODomain* shell, KROPLXJournalList* journal) {
  if (!body || !shell) KRO_RIB_RAISE(KRORibNullCell);
  for (int32_t n = shell->GetNbCellUses(); n > 0; --n) {
    KROFace* face = static_cast<KROFace*>(shell->GetCell(1));
    shell->RemoveCell(face);
    // Reported while the face still exists. The face form is then called with no journal and
    // report 0, so its edges go unreported.
    if (journal) journal->ReportDeletion(face);
    CleanAndRemove(body, face, nullptr, nullptr, nullptr, 0);
  }
  // A shell of a volume leaves the volume; a skin leaves the body.
  if (KROCell* volume = shell->GetOwningCell())
    volume->RemoveDomain(shell);
  else
    body->RemoveDomain(shell);
  // Comes last, once neither a volume nor the body refers to the shell any more.
  body->GetFactory()->Remove(shell);
}

// Sorts the faces next to the group edges into bad and good, may spread the bad set through the
// disconnector, then deletes the bad ones and returns how many there were. In a group of
// orientation 1 or -1, a face is bad when the edge lies on its border with that same orientation,
// and good otherwise; in a group of orientation 0 each adjacent face is bad. For example, with
// orientation 1 an edge that bounds one face with 1 and another with -1 condemns the first and
// spares the second.
int RemoveBadFaces(KROBody* body, KRODomain* shell, KROListPtrKROEdge* const* groups, const int16_t* orientations,
                   int32_t n, KROPLXJournalList* journal, const KROListPtrKROEdge& keep,
                   KROTopologicalOperator* disconnector, const KROListPtrKROCell* extraFaces, int report) {
  if (!body || !shell) KRO_RIB_RAISE(KRORibNullCell);
  KROListPtrKROCell bad, good;
  KROListPtrKROEdge kept;
  for (int32_t g = 0; g < n; ++g) {
    if (!groups || !groups[g]) continue;
    const KROListPtrKROEdge& edges = *groups[g];
    const int16_t og = orientations[g];
    // Edges of an oriented group end up bounding the faces that stay, so they must outlive the bad
    // faces. Edges of group 0 are not protected here, since the faces on both sides go.
    if (og != 0)
      for (int32_t i = 1; i <= edges.Size(); ++i) kept.Append(edges[i]);
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      KROEdge* edge = edges[i];
      if (!edge || edge->GetDimension() != 1) continue;
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
      for (int32_t j = 1; j <= faces.Size(); ++j) {
        KROCell* face = faces[j];
        // The start value 2 equals neither orientation, so a face for which IsOnBorder sets
        // nothing counts as good in an oriented group.
        int16_t s = 2;
        edge->IsOnBorder(face, &s);
        if (og == 0 || s == og) {
          // A face that one edge calls good and another calls bad means the groups contradict each
          // other; the error is raised before anything is deleted.
          if (good.Locate(face)) KRO_RIB_RAISE(0x20006);
          AppendOnce(bad, face);
        } else {
          if (bad.Locate(face)) KRO_RIB_RAISE(0x20006);
          AppendOnce(good, face);
        }
      }
    }
  }
  if (extraFaces)
    for (int32_t i = 1; i <= extraFaces->Size(); ++i) AppendOnce(bad, (*extraFaces)[i]);
  if (disconnector) {
    // The count is fixed before the loop because the loop appends to the same list: only the faces
    // found from the edges, and the extra ones, serve as starting points, not the faces reached
    // from them.
    const int32_t found = bad.Size();
    for (int32_t i = 1; i <= found; ++i) {
      int count = 0, position = 0;
      std::unique_ptr<KROCell*[]> reached(
          disconnector->PropagatePositionVsDisconnector(bad[i], count, shell, position));
      for (int k = 0; k < count; ++k) AppendOnce(bad, reached[static_cast<size_t>(k)]);
    }
    // The disconnect information is needed by the propagation above, so it is cleared only after
    // the last starting face.
    disconnector->CleanDisconnectInfo(shell);
  }
  for (int32_t i = 1; i <= keep.Size(); ++i) kept.Append(keep[i]);
  for (int32_t i = 1; i <= bad.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(bad[i]);
    if (journal) journal->ReportDeletion(face);
    // The face leaves the shell before it is removed from the factory, so the shell does not keep
    // a cell that is gone.
    shell->RemoveCell(face);
    CleanAndRemove(body, face, &kept, nullptr, journal, report);
  }
  return bad.Size();
}

// Prepares the edge groups for RemoveBadFaces and returns its count of bad faces. Null
// relimitations are skipped, and with n at 0 only the edges given as arguments play a part.
int DisconnectionShell(KRODomain* shell, KROBody* body, KROBlendRlm** relimitations, int32_t n,
                       const KROListPtrKROEdge* plus, const KROListPtrKROEdge* minus, const KROListPtrKROEdge* zero,
                       KROPLXJournalList* journal, int disconnect, int report, const KROListPtrKROEdge* keep) {
  if (!body || !shell) KRO_RIB_RAISE(KRORibNullCell);
  KROListPtrKROEdge splitting, toKeep;
  // The value 2 stands for not yet known. The first relimitation that yields splitting edges sets
  // the orientation for the whole splitting list.
  int16_t splitOrientation = 2;
  for (int32_t r = 0; r < n; ++r) {
    KROBlendRlm* rlm = relimitations[r];
    if (!rlm) continue;
    for (int i = 1; i <= rlm->GetNumberOfRibs(); ++i)
      if (KROTopRib* rib = rlm->GetRib(i)) rib->RemoveUnusedNuplets(0);
    if (KROListPtrKROEdge* k = rlm->GetEdgeToKeep()) toKeep.Append(*k);
    KROListPtrKROEdge edges;
    int16_t o = 2;
    rlm->GetSplittingEdge(edges, o);
    if (edges.Size() > 0) {
      splitting.Append(edges);
      if (splitOrientation == 2) splitOrientation = o;
    }
    for (int i = 1; i <= rlm->GetNumberOfRibs(); ++i)
      if (KROTopRib* rib = rlm->GetRib(i)) {
        rib->UpdateExportedPart(-1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
        rib->UpdateExportedPart(1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
      }
  }
  if (keep) toKeep.Append(*keep);
  KROTopologicalOperator op(body->GetFactory(), journal, body);
  // Edges are reported only when asked: the shell of a ribbon's own skin
  // has edges the journal never heard of.
  op.SetEdgeReporting(report ? 1 : 0);
  // The same operator goes to RemoveBadFaces as the disconnector, because the propagation there
  // relies on what this call prepared. With disconnect at 0 none is passed, and only faces
  // touching the group edges go.
  op.DisconnectShell(shell, disconnect ? 1 : 0);
  KROListPtrKROEdge groupPlus, groupMinus, groupZero;
  if (n > 0 && splitOrientation == 1) groupPlus.Append(splitting);
  if (n > 0 && splitOrientation == -1) groupMinus.Append(splitting);
  if (plus) groupPlus.Append(*plus);
  if (minus) groupMinus.Append(*minus);
  if (zero) groupZero.Append(*zero);
  KROListPtrKROEdge* groups[3] = {&groupPlus, &groupMinus, &groupZero};
  int16_t orientations[3] = {1, -1, 0};
  // The count takes in the leading groups, so the order plus, minus, zero matters. If only zero is
  // given the count is 3, and the empty plus and minus groups simply add no faces.
  int32_t count = 1;
  if (groupMinus.Size() > 0) count = 2;
  if (zero) count = 3;
  return RemoveBadFaces(body, shell, groups, orientations, count, journal, toKeep, disconnect ? &op : nullptr,
                        nullptr, report);
}

// Crosses e2 with e1 on the face, splits e1 there, and classifies each piece by its position. With
// one piece or none, types stays null. Otherwise types is a new array that the caller must free,
// with one entry per piece.
void SplitWithCuttingEdges(KROBody* body, KROFace* face, KROEdge* e1, int16_t o, KROEdge* e2, KROEdge**& pieces,
                           int*& types, int& count, int* choice) {
  pieces = nullptr;
  types = nullptr;
  count = 0;
  if (!body || !face || !e1 || !e2) KRO_RIB_RAISE(KRORibNullCell);
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  int found = 0;
  std::unique_ptr<KROVertex*[]> crossings(op.IntersectCuttingEdges(face, e2, e1, found));
  // With several crossings and a choice given, only one vertex is kept and the others are
  // destroyed before e1 is split, so they cannot cut it.
  if (choice && found > 1) {
    KROListPtrKROVertex vertices;
    for (int k = 0; k < found; ++k) vertices.Append(crossings[static_cast<size_t>(k)]);
    KROVertex* best = nullptr;
    KeepOnlyBestVertexOnEdge(body, face, e2, vertices, *choice, best, 1, found);
  }
  int16_t* positions = nullptr;
  pieces = op.SplitCuttingEdge(face, e1, count, positions, 1);
  std::unique_ptr<int16_t[]> freeing(positions);
  if (count <= 1) return;
  types = new int[static_cast<size_t>(count)];
  for (int i = 0; i < count; ++i) {
    const int p = positions[i];
    // Type 1 is a piece whose position is opposite to o, type 2 one whose position equals o, and 8
    // the rest. With o = 1, positions -1, 1 and 0 give 1, 2 and 8.
    types[i] = (p == -o && (p == 1 || p == -1)) ? 1 : ((p == o && (p == 1 || p == -1)) ? 2 : 8);
  }
}

// Keeps the vertex lying furthest along the edge's curve on the wanted side and destroys the
// others in the range. Positions count from 1, and a bound outside the list falls back to the
// list's own end. A vertex without a parameter on the curve is passed over and left alive; if none
// has one, best is null and the index 0.
void KeepOnlyBestVertexOnEdge(KROBody* body, KROFace*, KROEdge* edge, KROListPtrKROVertex vertices, int side,
                              KROVertex*& best, int32_t first, int32_t last, int32_t* index) {
  best = nullptr;
  if (index) *index = 0;
  if (!body || !edge) KRO_RIB_RAISE(KRORibNullCell);
  const int32_t n = vertices.Size();
  if (first < 1 || first > n) first = 1;
  if (last < 1 || last > n) last = n;
  int16_t sense = 1;
  edge->GetCurve(&sense);
  // The side is meant along the edge, while parameters run along the curve, so a reversed edge
  // swaps the comparison. With sense 1 and side 1 the largest wins: of 0.2, 0.7 and 0.5 the second
  // vertex stays, and the index is 2.
  const bool smaller = (sense == 1 && side == -1) || (sense == -1 && side == 1);
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  double bestParam = 0.0;
  int32_t bestIndex = 0;
  for (int32_t i = first; i <= last; ++i) {
    KROVertex* v = vertices[i];
    KROCrvParam t;
    if (!v || !v->GetParamOnEdgeCurve(edge, t)) continue;
    if (!best) {
      best = v;
      bestParam = t.GetParam();
      bestIndex = i;
      continue;
    }
    // The comparison is strict, so on equal parameters the earlier vertex stays.
    const bool better = smaller ? t.GetParam() < bestParam : t.GetParam() > bestParam;
    KROVertex* loser = better ? best : v;
    if (better) {
      best = v;
      bestParam = t.GetParam();
      bestIndex = i;
    }
    op.DestroyVertex(loser);
  }
  if (index) *index = bestIndex;
}

// Walks the cells around the vertex and lists its edges and faces in the order met. With e given,
// the walk starts there and the edges are recorded; without e, a null goes into edges for each
// face recorded, which keeps the two lists in step. Faces are recorded only when f is given.
void SortBnddCells(KROVertex* v, KROEdge* e, KROFace* f, KROBody* body, bool stop, KROListPtrKROCell& edges,
                   KROListPtrKROCell& faces) {
  if (!v) KRO_RIB_RAISE(KRORibNullCell);
  std::unique_ptr<KROVertexRadialIterator> it(v->CreateRadialIterator(body));
  if (e) it->SetStart(e, f);
  bool active = f != nullptr;
  KROCell* previous = nullptr;
  int32_t gap = 0;
  while (KROCell* x = it->Next()) {
    if (x->GetDimension() == 1) {
      // The fan is broken when two edges follow each other with no face between, or when a face is
      // followed by an edge that does not bound it.
      if (active && previous &&
          (previous->GetDimension() == 1 || (previous->GetDimension() == 2 && !x->IsOnBorder(previous)))) {
        if (!stop) {
          faces.Append(static_cast<KROCell*>(nullptr));
          gap = edges.Size() + 1;
        }
        active = false;
      }
      if (e) edges.Append(x);
    } else if (x->GetDimension() == 2) {
      if (active) {
        // A face counts only when it comes right after an edge that bounds it; otherwise the run
        // of connected faces ends here.
        if (previous && previous->GetDimension() == 1 && previous->IsOnBorder(x)) {
          faces.Append(x);
          if (!e) edges.Append(static_cast<KROCell*>(nullptr));
        } else {
          active = false;
        }
      }
      if (gap > 0 && x == f) {
        // The part of the fan beyond the gap is turned round.
        const int32_t m = faces.Size();
        for (int32_t j = gap; j <= m; ++j) {
          const int32_t k = m + 1 - j;
          KROCell* t = faces[j];
          faces[j] = faces[k];
          faces[k] = t;
          if (j <= edges.Size() && k <= edges.Size()) {
            KROCell* u = edges[j];
            edges[j] = edges[k];
            edges[k] = u;
          }
        }
        gap = 0;
      }
    }
    previous = x;
  }
}

// Removes the faces that have no use left but are still bounded by edges of the body, and returns
// the sum of what the factory reports. Such faces are reached through the edges.
int RemoveReplacedFaces(KROBody* body) {
  KROGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (!factory || !factory->IsValidObject(body)) KRO_RIB_RAISE_INTERNAL();
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  std::vector<KROCell*> replaced;
  for (int32_t k = 1; k <= edges.Size(); ++k) {
    KROListPtrKROCell bounded;
    edges[k]->GetBnddCells(nullptr, bounded, 2);
    for (int32_t i = 1; i <= bounded.Size(); ++i) {
      KROCell* face = bounded[i];
      // A face is met once from each of its edges, so it is noted only the first time.
      if (face && face->GetUseCount() == 0 && std::find(replaced.begin(), replaced.end(), face) == replaced.end())
        replaced.push_back(face);
    }
  }
  int removed = 0;
  for (KROCell* face : replaced)
    if (factory->IsValidObject(face) && face->GetUseCount() == 0) removed += factory->Remove(face, 0);
  return removed;
}
