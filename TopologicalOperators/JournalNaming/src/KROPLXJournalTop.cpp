// Naming of the result cells: the walk of an operator's report journal,
// neighbour names of subdivided cells and adjacency names of edges.
#include "KROPLXJournalTop.h"

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODynOperator.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournalObj.h"

// Puts names on the cells of an operator's result in two passes. A recursive walk first hands the
// active journal items to the hook for their kind, filtered by a rule. Edges still without a name
// are then named from the faces they bound. AssignCommon and AssignWithBoolean are the entries:
// they set the body, walk, then name edges, and that order matters because the edge pass reads the
// face names and skips edges already named. ResolveJournalObj is a separate walk that adds
// neighbour names to subdivided cells.
KROPLXJournalTop::KROPLXJournalTop(KROBaseUnknown* body) : KROPLXJournalOperator(body) {}
KROPLXJournalTop::KROPLXJournalTop(const char* name) : KROPLXJournalOperator(name) {}
KROPLXJournalTop::~KROPLXJournalTop() = default;

int KROPLXJournalTop::Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) const {
  return KROPLXJournalOperator::Compare(a, b, mode);
}
const char* KROPLXJournalTop::GetName() const { return KROPLXJournalOperator::GetName(); }
void KROPLXJournalTop::SetName(const char* name) { KROPLXJournalOperator::SetName(name); }
KROBaseUnknown* KROPLXJournalTop::GetBody() const { return KROPLXJournalOperator::GetBody(); }
void KROPLXJournalTop::SetBody(KROBaseUnknown* body) { KROPLXJournalOperator::SetBody(body); }

KROPLXJournalGeoToTop::~KROPLXJournalGeoToTop() = default;
KROPLXJournalDyn::~KROPLXJournalDyn() = default;

// The result is a sum over the leaves of the journal, 0 for a null journal or an inactive item. A
// kind the rule leaves out counts 1: under WalkCreationOnly, two creations whose hook returns 0
// and one modification add up to 1.
int KROPLXJournalTop::WalkJournal(KROPLXJournal* journal, WalkRule rule) {
  if (!journal) return 0;
  if (KROPLXJournalList* list = journal->CastToReportList()) {
    int sum = 0;
    for (KROPLXJournal* child = list->Next(nullptr); child; child = list->Next(child)) sum += WalkJournal(child, rule);
    return sum;
  }
  const KROPLXJournalItem* item = journal->CastToReportItem();
  if (!item || !item->IsActive()) return 0;
  const int kind = item->GetType();
  bool creation = false, modification = false, subdivision = false, absorption = false;
  switch (rule) {
    case WalkAllKinds:
    case WalkAllKindsSilent:
      creation = modification = subdivision = absorption = true;
      break;
    case WalkNoCreation:
      modification = subdivision = absorption = true;
      break;
    case WalkCreateModSubd:
      creation = modification = subdivision = true;
      break;
    case WalkCreationOnly:
    case WalkCreationSilent:
      creation = true;
      break;
    case WalkModificationOnly:
      modification = true;
      break;
  }
  int r = 1;
  if (kind == KROPLXJournal::Creation && creation) {
    r = Creation(item);
  } else if (kind == KROPLXJournal::Modification && modification) {
    r = Modification(item);
  } else if (kind == KROPLXJournal::Subdivision && subdivision) {
    r = Subdivision(item);
  } else if (kind == KROPLXJournal::Absorption && absorption) {
    // A deletion has no hook. It counts 0 under these two rules and keeps the initial 1 under the
    // other non-silent ones.
    r = Absorption(item);
  } else if (kind == KROPLXJournal::Deletion && (rule == WalkAllKinds || rule == WalkNoCreation)) {
    r = 0;
  }
  // The silent rules still run the hooks above; just their return values are dropped, so a whole
  // silent walk sums to 0.
  if (rule == WalkAllKindsSilent || rule == WalkCreationSilent) return 0;
  return r;
}

// Depth first, stopping at the first non-zero result, unlike WalkJournal, which visits all
// children and adds up.
int KROPLXJournalTop::ResolveJournalObj(KROPLXJournal* journal) {
  if (!journal) return 0;
  if (KROPLXJournalList* list = journal->CastToReportList()) {
    for (KROPLXJournal* child = list->Next(nullptr); child; child = list->Next(child)) {
      const int r = ResolveJournalObj(child);
      if (r) return r;
    }
    return 0;
  }
  const KROPLXJournalItem* item = journal->CastToReportItem();
  if (item && item->IsActive() && item->GetType() == KROPLXJournal::Subdivision) return SubdivStep2(item);
  return 0;
}

// Pieces of one subdivided cell would otherwise share the same origins; the names of the faces
// around each piece are added to tell them apart. Returns 1 for a null item or another kind, 0
// otherwise.
int KROPLXJournalTop::SubdivStep2(const KROPLXJournalItem* item) {
  if (!item || item->GetType() != KROPLXJournal::Subdivision) return 1;
  const KROListPtrKROGeometry& pieces = item->GetNewObjects();
  KROListPtrKROCell others;
  // The candidates are the body's faces that are not pieces themselves. When the body is not a
  // KROBody the list stays empty and the origins are written back unchanged.
  if (KROBody* body = dynamic_cast<KROBody*>(GetBody())) {
    KROListPtrKROCell faces;
    body->GetAllCells(faces, 2);
    for (int i = 1; i <= faces.Size(); ++i)
      if (!pieces.Locate(faces[i])) others.Append(faces[i]);
  }
  for (int i = 1; i <= pieces.Size(); ++i) {
    KROCell* piece = dynamic_cast<KROCell*>(pieces[i]);
    KROPLXJournalObj* name = GetJournalObj(pieces[i]);
    if (!piece || !name) continue;
    // Works on a copy that starts with the existing origins, so the neighbours come after them.
    KROListPtrKROPLXJournalObj origins(name->GetFromList());
    KROBoundaryIterator* it = piece->CreateBoundaryIterator();
    for (KROCell* b = it ? it->Next() : nullptr; b; b = it->Next()) {
      // One append per boundary cell shared: a neighbour touching the piece along two cells is
      // appended twice.
      for (int k = 1; k <= others.Size(); ++k)
        if (b->IsOnBorder(others[k])) origins.Append(GiveJournalObj(others[k]));
    }
    delete it;
    name->SetFromList(origins);
  }
  return 0;
}

// An edge is named by the faces it bounds, provided that those faces have no other edge in common.
// Where two faces meet along two edges the name would fit both, so neither gets one.
void KROPLXJournalTop::AssignEdge(KROBody* body) {
  if (!body) return;
  KROListPtrKROCell edges, faces;
  body->GetAllCells(edges, 1);
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROCell* edge = edges[i];
    if (GetJournalObj(edge)) continue;
    KROListPtrKROCell bounded;
    KROListPtrKROPLXJournalObj names;
    for (int k = 1; k <= faces.Size(); ++k) {
      if (!edge->IsOnBorder(faces[k])) continue;
      bounded.Append(faces[k]);
      if (KROPLXJournalObj* n = GetJournalObj(faces[k])) names.Append(n);
    }
    // An edge of fewer than two faces, such as a free border, has no adjacency to be named by.
    if (bounded.Size() < 2) continue;
    // The edges the first face shares with every other face.
    KROListPtrKROCell common;
    bounded[1]->GetCommonBorderCells(bounded[2], common, 1);
    for (int k = 3; k <= bounded.Size() && common.Size() > 0; ++k) {
      KROListPtrKROCell withK;
      bounded[1]->GetCommonBorderCells(bounded[k], withK, 1);
      for (int c = 1; c <= common.Size();) {
        if (withK.Locate(common[c])) {
          ++c;
          continue;
        }
        // The last candidate takes the freed place.
        common[c] = common[common.Size()];
        // The index stays put so that the moved candidate is tested too. With candidates e1, e2,
        // e3 and e1 rejected, the list becomes e3, e2 and e3 is tested next.
        common.Size(common.Size() - 1);
      }
    }
    if (common.Size() != 1) continue;
    KROPLXJournalObj adjacency(KROPLXJournalObj::ADJACENCE, this, edge);
    adjacency.SetFromList(names);
    SetJournalObj(&adjacency, edge);
  }
}

// Returns -1, with nothing touched, when the operator is not a topological one; otherwise the sum
// of the walk.
int KROPLXJournalTop::AssignCommon(KROPLXOperator* op, WalkRule rule) {
  KROTopOperator* top = dynamic_cast<KROTopOperator*>(op);
  if (!top) return -1;
  // Set before the walk, since SubdivStep2 looks for neighbouring faces in the current body.
  SetBody(top->GetResult());
  const int r = WalkJournal(top->GetJournal(), rule);
  AssignEdge(top->GetResult());
  return r;
}

// For a dynamic operator with a boolean result the naming is repeated on that second body. The sum
// returned is then that of the second walk, and the boolean result stays the current body.
int KROPLXJournalTop::AssignWithBoolean(KROPLXOperator* op, WalkRule rule) {
  int r = AssignCommon(op, rule);
  if (r < 0) return r;
  KRODynOperator* dyn = dynamic_cast<KRODynOperator*>(op);
  if (dyn && dyn->GetBooleanResult()) {
    SetBody(dyn->GetBooleanResult());
    r = WalkJournal(dyn->GetJournal(), rule);
    AssignEdge(dyn->GetBooleanResult());
  }
  return r;
}
