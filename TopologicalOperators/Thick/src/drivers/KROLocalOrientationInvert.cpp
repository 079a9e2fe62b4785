// Local orientation inversion. Each phase copies its source body in full
// and, in the copy, exchanges the copy of each chosen cell for a new cell of
// the opposite orientation: the new face takes the copied edges of the old
// face's loops in reverse order with opposite sides; the new edge takes the
// old edge's place, at the same rank with the opposite orientation, in the
// loops and wires that held it. Only domains holding the old cell exchange
// it. After the face phase, every listed edge is taken to its copy, so that
// the edge phase reads the intermediate body only. Traces on the unit's
// debug row.
#include "KROLocalOrientationInvert.h"

#include <algorithm>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"
#include "KROhkUtil.h"

namespace {

const char* const kUnit = "KROLocalOrientationInvert";

// Failure points.
constexpr int kNullBody = 9601;
// Raised when the walk around an edge gives a face with no loop, or with a domain whose low
// dimension is not 1.
constexpr int kEdgeNotInLoop = 9602;
// Raised when a volume bounded by the face comes with no shell, or with a domain whose low
// dimension is not 2.
constexpr int kFaceNotInShell = 9603;

// The unit's row in the debug pilot's table.
const int kDebugRow = 96;

bool Tracing() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow) != 0; }
KROPLXOutput& Out() { return KROPLXOutput::std_out; }
// Null gives 0, so traces can print an absent vertex, point or curve without a test at each place.
int32_t Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

// The journal after a step, when there is one.
void TraceJournal(const KROPLXJournalList* journal, const char* step) {
  if (!journal || !Tracing()) return;
  Out() << "KROLocalOrientationInvert::Run - journal " << step << ":\n";
  journal->Dump(Out());
}

// One face around an edge being inverted.
struct Wing {
  // Face and loop belong to the body being read, not to its copy. InvertEdges takes both through
  // the duplicator before changing anything.
  KROFace* face;
  KRODomain* loop;
  // Side of the old edge on this face. It finds the existing pcurve, and its opposite is given to
  // the new edge.
  int16_t side;
};

// Exchanges old for the new cell, the other way round, at old's rank in
// the domain when it holds old; answers whether it did.
bool Exchange(KRODomain* domain, KROCell* oldCell, KROCell* newCell) {
  // Ranks start at 1, so 0 means that the domain does not hold the cell. A null domain is treated
  // the same way.
  int16_t o = 0;
  const int32_t rank = domain ? domain->GetCellRank(oldCell, &o) : 0;
  if (rank == 0) return false;
  // The new cell goes in before the old one leaves, so even a domain of one cell is not empty in
  // between. An old cell at rank 2 with orientation 1 gives a new one at rank 2 with -1. As the
  // new cell's own geometry is reversed too, the two reversals cancel out in the domain.
  domain->InsertAt(rank, newCell, static_cast<int16_t>(-o));
  domain->RemoveCell(oldCell);
  return true;
}

}  // namespace

// The initial body and the source start out the same. The source moves on to the intermediate body
// when an edge phase follows a face phase. The null test comes before the factory is read through
// the body.
KROLocalOrientationInvert::KROLocalOrientationInvert(KROBody* body, KROPLXJournalList* journal)
    : _initial(body), _source(body), _journal(journal) {
  if (Tracing()) Out() << "KROLocalOrientationInvert - Entree dans le constructeur\n";
  if (!body) KROhkFail(kNullBody, kUnit);
  _factory = body->GetFactory();
}

KROLocalOrientationInvert::~KROLocalOrientationInvert() {
  if (Tracing()) Out() << "KROLocalOrientationInvert - Entree dans le destructeur\n";
}

// The index counts from 0, as vectors do, and -1 means absent. Ranks in domains and kernel lists
// count from 1.
int KROLocalOrientationInvert::LocateCellIndex(KROCell* cell, int16_t dimension) {
  const std::vector<KROCell*>& l = List(dimension);
  auto it = std::find(l.begin(), l.end(), cell);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

// Answers 1 only when the list grows. A null cell, a dimension other than 1 or 2, a cell already
// listed, or a dimension already taken as a whole answers 0. Without the duplicate test a cell
// would be inverted twice in one phase.
int16_t KROLocalOrientationInvert::AppendCellToInvert(KROCell* cell) {
  if (!cell) return 0;
  const int16_t d = cell->GetDimension();
  if ((d != 1 && d != 2) || All(d) || LocateCellIndex(cell, d) >= 0) return 0;
  List(d).push_back(cell);
  return 1;
}

// Three cells of which one is already listed give 2 appended out of 3, which is traced but is no
// failure. A null array appends nothing.
void KROLocalOrientationInvert::AppendListOfCellsToInvert(KROCell** cells, int count) {
  int appended = 0;
  for (int i = 0; cells && i < count; ++i) appended += AppendCellToInvert(cells[i]);
  if (appended < count && Tracing())
    Out() << "KROLocalOrientationInvert::AppendListOfCellsToInvert - " << " NbAppended =" << appended
          << " ,iNumberOfCells =" << count << "\n";
}

int16_t KROLocalOrientationInvert::RemoveCellToInvert(KROCell* cell) {
  if (!cell) return 0;
  const int16_t d = cell->GetDimension();
  if (d != 1 && d != 2) return 0;
  // While the whole dimension is chosen its list does not count, so it is first filled with every
  // cell of the source. Removing one of 12 faces then leaves 11 listed. The flag is lowered only
  // once the cell has been found, so an unknown cell leaves the whole dimension chosen.
  if (All(d)) ImportAllCells(d, 0);
  const int at = LocateCellIndex(cell, d);
  if (at < 0) return 0;
  List(d).erase(List(d).begin() + at);
  All(d) = false;
  return 1;
}

void KROLocalOrientationInvert::RemoveListOfCellsToInvert(KROCell** cells, int count) {
  int removed = 0;
  for (int i = 0; cells && i < count; ++i) removed += RemoveCellToInvert(cells[i]);
  if (removed < count && Tracing())
    Out() << "KROLocalOrientationInvert::RemoveListOfCellsToInvert - " << " NbRemoved =" << removed
          << " ,iNumberOfCells =" << count << "\n";
}

// The flag replaces the list. The faces themselves are looked up when they are needed, in the body
// that is the source at that time.
void KROLocalOrientationInvert::InvertAllFaces() {
  _faces.clear();
  _allFaces = true;
}

void KROLocalOrientationInvert::InvertAllEdges() {
  _edges.clear();
  _allEdges = true;
}

void KROLocalOrientationInvert::InvertAllCells() {
  InvertAllFaces();
  InvertAllEdges();
}

// Replaces the list instead of adding to it, so cells chosen earlier are lost. Orientation 0 means
// no filter; otherwise only cells whose geometry has exactly that orientation are kept.
void KROLocalOrientationInvert::ImportAllCells(int16_t dimension, int16_t orientation) {
  KROListPtrKROCell cells;
  _source->GetAllCells(cells, dimension);
  std::vector<KROCell*>& l = List(dimension);
  l.clear();
  for (int i = 1; i <= cells.Size(); ++i)
    if (orientation == 0 || cells[i]->GetGeometryOrientation() == orientation) l.push_back(cells[i]);
}

// The faces to invert are those that now have the opposite orientation: asking for 1 collects the
// faces at -1. The flag is lowered first, because while it is up the list is ignored.
void KROLocalOrientationInvert::SetAllFacesTo(int16_t orientation) {
  _allFaces = false;
  ImportAllCells(2, static_cast<int16_t>(-orientation));
}

void KROLocalOrientationInvert::SetAllEdgesTo(int16_t orientation) {
  _allEdges = false;
  ImportAllCells(1, static_cast<int16_t>(-orientation));
}

void KROLocalOrientationInvert::SetOrientation(int16_t orientation, KROCell* cell) {
  if (!cell) {
    SetAllFacesTo(orientation);
    SetAllEdgesTo(orientation);
    return;
  }
  // The product is negative only when the two orientations differ in sign: 1 wanted and -1 found
  // gives -1, and the cell is listed. A cell already as wanted is left alone.
  if (cell->GetGeometryOrientation() * orientation < 0) AppendCellToInvert(cell);
}

void KROLocalOrientationInvert::UpdateList(int16_t dimension, KROCell* oldCell, KROCell* newCell) {
  for (KROCell*& c : List(dimension == 1 ? 1 : 2))
    if (c == oldCell) c = newCell;
}

// Reads the source as it stands at the call, so with all edges chosen the edge phase gets those of
// the intermediate body. The answer is a copy, so later changes to the lists do not disturb a
// caller's walk.
std::vector<KROCell*> KROLocalOrientationInvert::Sources(int16_t dimension) {
  if (!All(dimension)) return List(dimension);
  KROListPtrKROCell cells;
  _source->GetAllCells(cells, dimension);
  std::vector<KROCell*> all;
  for (int i = 1; i <= cells.Size(); ++i) all.push_back(cells[i]);
  return all;
}

bool KROLocalOrientationInvert::ThereAreCellsToProcess(int16_t dimension) {
  return All(dimension) || !List(dimension).empty();
}

// Marks the boundary of the chosen cells: vertices for edges, edges for faces. The count includes
// repeats, so an edge closed on one vertex counts 2 but adds one entry. Run only asks whether it
// is above 0.
int KROLocalOrientationInvert::TouchCells(int16_t dimension, std::vector<KROCell*>& touched) {
  int marks = 0;
  const bool trace = Tracing();
  auto touch = [&](KROCell* c, const char* kind) {
    if (!c) return;
    if (trace) Out() << "\n   " << kind << " " << Tag(c) << " -> Touch( body " << Tag(_source) << ")";
    // Only cells not yet touched are recorded, so clearing the record leaves in place the touches
    // that were there before this call.
    if (!c->IsTouched(_source)) {
      c->Touch(_source);
      touched.push_back(c);
    }
    ++marks;
  };
  if (dimension != 2)
    for (KROCell* e : Sources(1)) {
      if (trace) Out() << "KROLocalOrientationInvert::TouchCells : pour l edge " << Tag(e);
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(e)->GetVertices(&a, &b);
      touch(a, "vertex");
      touch(b, "vertex");
      if (trace) Out() << "\n";
    }
  if (dimension != 1)
    for (KROCell* f : Sources(2)) {
      if (trace) Out() << "KROLocalOrientationInvert::TouchCells : pour la face " << Tag(f);
      std::unique_ptr<KROBoundaryIterator> it(f->CreateBoundaryIterator());
      while (KROCell* c = it->Next()) touch(c, "edge");
      if (trace) Out() << "\n";
    }
  return marks;
}

void KROLocalOrientationInvert::JournalizeModification(KROGeometry* oldCell, KROGeometry* newCell) {
  if (!_journal) return;
  KROListPtrKROGeometry from, to;
  from.Append(oldCell);
  to.Append(newCell);
  _journal->ReportUnspecModify(from, to);
}

// Makes a new result body and keeps the duplicator, whose old-to-copy map the inversion methods
// read. It must therefore run before InvertFaces or InvertEdges, and the duplicator must live
// until they end.
void KROLocalOrientationInvert::Duplicate() {
  _result = _factory->CreateBody();
  _duplicator.reset(new KROSmartBodyDuplicator(_source, _result, _journal));
  _duplicator->SetFullDuplication(1);
  _duplicator->Run();
  JournalizeModification(_source, _result);
}

void KROLocalOrientationInvert::InvertFaces() {
  const KROSmartBodyDuplicator& dup = *_duplicator;
  for (KROCell* cell : Sources(2)) {
    KROFace* f = static_cast<KROFace*>(cell);
    KROFace* d = static_cast<KROFace*>(dup.GetDuplicateCell(f));
    int16_t o = 1;
    KROSurface* s = d->GetSurface(&o);
    KROFace* n = _result->CreateFace();
    // The new face shares the copy's surface and only the orientation changes: 1 becomes -1.
    n->SetSurface(s, static_cast<int16_t>(-o));
    JournalizeModification(d, n);
    // Loops: the copied edges from the last to the first, sides opposite.
    for (int32_t i = 1; i <= f->GetNbDomains(); ++i) {
      KRODomain* loop = f->GetDomain(i);
      // Only loops of edges are rebuilt here; domains of another low dimension are passed over.
      if (loop->GetLowDimension() != 1) continue;
      KRODomain* copied = dup.GetDuplicateDomain(loop);
      KROLoop* fresh = _result->CreateLoop(loop->GetLocation());
      n->AddDomain(fresh);
      // Edges with sides 1, 1, -1 at ranks 1, 2, 3 go in as third with 1, second with -1, first
      // with -1. The same rank is read in the source loop and in its copy, so the duplication must
      // keep the order of cells.
      for (int32_t k = loop->GetNbCellUses(); k >= 1; --k) {
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(k));
        KROEdge* e2 = static_cast<KROEdge*>(dup.GetDuplicateCell(e));
        // A listed edge must name its copy before the edge phase, which reads the intermediate
        // body. When all edges are chosen the list is empty and this does nothing.
        UpdateList(1, e, e2);
        int16_t side = 0;
        // The side comes from this use in the loop and not from the edge alone, so an edge that
        // the loop holds twice gets the side and pcurve of each use.
        copied->GetCell(k, &side);
        // The pcurve is looked up with the old face's copy and the old side, so this must happen
        // before that copy is emptied and removed. The new face takes over the same pcurve.
        KROPCurve* pc = e2->GetGeometryOnFace(d, side);
        n->AddBoundingCell(e2, KROhkUtil::InvertSide(side), fresh, pc);
      }
      fresh->Done();
    }
    // Shells of volumes that the face bounds.
    std::unique_ptr<KROBoundedCellsIterator> it(f->CreateBoundedCellsIterator(_source));
    KRODomain* shell = nullptr;
    // The walk is over the source body while the exchanges are made in the copy, so the iterator
    // is not disturbed by them.
    while (KROCell* v = it->Next(nullptr, &shell)) {
      if (v->GetDimension() != 3) continue;
      if (!shell || shell->GetLowDimension() != 2) KROhkFail(kFaceNotInShell, kUnit);
      Exchange(dup.GetDuplicateDomain(shell), d, n);
    }
    // Skins holding the face.
    for (int32_t i = 1; i <= _source->GetNbDomains(); ++i) {
      KRODomain* skin = _source->GetDomain(i);
      if (skin->GetLowDimension() == 2) Exchange(dup.GetDuplicateDomain(skin), d, n);
    }
    // The copy of the old face goes, with its loops.
    for (int32_t i = d->GetNbDomains(); i >= 1; --i) {
      // The loops are emptied before the face is removed, so the copied edges, now bounding the
      // new face, are no longer held by the old one. The count is read again after each removal.
      KRODomain* loop = d->GetDomain(i);
      while (loop->GetNbCellUses() > 0) loop->RemoveCell(loop->GetCell(1));
    }
    _factory->Remove(d, 0);
  }
  // Listed edges that bound no inverted face are taken to their copies too.
  for (KROCell*& e : _edges)
    if (KROCell* c = dup.GetDuplicateCell(e)) e = c;
}

// Each chosen edge is handled in turn: its faces are gathered in the source, a reversed edge is
// built in the copy, it replaces the old edge in each loop and wire, and the old copy is removed
// last.
void KROLocalOrientationInvert::InvertEdges() {
  const KROSmartBodyDuplicator& dup = *_duplicator;
  for (KROCell* cell : Sources(1)) {
    KROEdge* e = static_cast<KROEdge*>(cell);
    // Wings: the faces around the edge, each holding it in a loop.
    std::vector<Wing> wings;
    {
      std::unique_ptr<KROBoundedCellsIterator> it(e->CreateBoundedCellsIterator(_source));
      KRODomain* loop = nullptr;
      while (KROCell* f = it->Next(nullptr, &loop)) {
        if (f->GetDimension() != 2) continue;
        if (!loop || loop->GetLowDimension() != 1) KROhkFail(kEdgeNotInLoop, kUnit);
        wings.push_back({static_cast<KROFace*>(f), loop, e->GetSideOnFace(static_cast<KROFace*>(f))});
      }
    }
    KROEdge* e2 = static_cast<KROEdge*>(dup.GetDuplicateCell(e));
    int16_t o = 1;
    KROEdgeCurve* curve = e2->GetCurve(&o);
    KROVertex *a = nullptr, *b = nullptr;
    e2->GetVertices(&a, &b);
    // Each vertex keeps its point on the curve. These points are looked up through the old edge,
    // so they are read while it still exists.
    KROPointOnEdgeCurve* pa = a->GetGeometryOnEdge(e2, 1);
    KROPointOnEdgeCurve* pb = b->GetGeometryOnEdge(e2, -1);
    KROEdge* n = _result->CreateEdge();
    const bool trace = Tracing();
    if (trace) {
      KROVertex *oa = nullptr, *ob = nullptr;
      e->GetVertices(&oa, &ob);
      Out() << "\nKROLocalOrientationInvert::InvertEdges - old edge " << Tag(e) << " duplicata " << Tag(e2)
            << " et edge neuve =" << Tag(n);
      Out() << "\n   old vertex de old edge = [" << Tag(oa) << " , " << Tag(ob) << " ]";
      Out() << "\n   old poec   de" << " old edge = [" << Tag(oa ? oa->GetGeometryOnEdge(e, 1) : nullptr) << " , "
            << Tag(ob ? ob->GetGeometryOnEdge(e, -1) : nullptr) << " ]";
      Out() << "\n   new vertex de new edge = [" << Tag(b) << " <- " << Tag(ob) << " , " << Tag(a) << " <- " << Tag(oa)
            << " ]";
      Out() << "\n  edge " << Tag(n) << " -> SetCurve( ecrv " << Tag(curve) << ", orientation = " << -o << " )";
      Out() << "\n  edge " << Tag(n) << " -> AddBoundingCell( vertex " << Tag(b) << " ,side = " << KROhkPCurveRep::SideLetter(1)
            << ", domain=0, poec " << Tag(pb) << " )";
      Out() << "\n  edge " << Tag(n) << " -> AddBoundingCell( vertex " << Tag(a) << " ,side = " << KROhkPCurveRep::SideLetter(-1)
            << ", domain=0, poec " << Tag(pa) << " )";
      Out() << "\n  vertex " << Tag(b) << " -> SetGeometryOnEdge( edg " << Tag(n) << ", R, poec " << Tag(pb) << " )";
      Out() << "\n  vertex " << Tag(a) << " -> SetGeometryOnEdge( edg " << Tag(n) << ", L, poec " << Tag(pa) << " )";
    }
    JournalizeModification(e2, n);
    n->SetCurve(curve, static_cast<int16_t>(-o));
    // The ends trade places: an edge from a to b becomes one from b to a, with b now at side 1 and
    // a at side -1. This matches the curve's orientation, which is reversed just above.
    n->AddBoundingCell(b, 1, nullptr, pb);
    n->AddBoundingCell(a, -1, nullptr, pa);
    for (size_t i = 0; i < wings.size(); ++i) {
      const Wing& w = wings[i];
      KROFace* face = static_cast<KROFace*>(dup.GetDuplicateCell(w.face));
      KRODomain* loop = dup.GetDuplicateDomain(w.loop);
      UpdateList(2, w.face, face);
      const int16_t side = KROhkUtil::InvertSide(w.side);
      // The pcurve is filed under the old side, so the lookup uses that side, while the new edge
      // stores it under the opposite one.
      KROPCurve* pc = e2->GetGeometryOnFace(face, w.side);
      int16_t lo = 0;
      // The rank is read in the copied loop as it stands now. Edges inverted earlier in the same
      // loop put one in for each one taken out, so the others keep their places.
      const int32_t rank = loop->GetCellRank(e2, &lo);
      if (trace) {
        Out() << "\nKROLocalOrientationInvert::InvertEdges - wing # " << static_cast<int>(i + 1) << " / "
              << static_cast<int>(wings.size());
        Out() << "\n  old wing =" << " { Wing: pcrv " << Tag(pc) << ", fac " << Tag(face) << ", loop " << Tag(loop)
              << ", side=" << KROhkPCurveRep::SideLetter(w.side) << ", rank " << rank << " / " << loop->GetNbCellUses() << ", ori=" << lo
              << " }";
        Out() << "\n  new wing =" << " { Wing: pcrv " << Tag(pc) << ", fac " << Tag(face) << ", loop " << Tag(loop)
              << ", side=" << KROhkPCurveRep::SideLetter(side) << ", rank " << rank << " / " << loop->GetNbCellUses()
              << ", ori=" << -lo << " }";
        Out() << "\n  loop " << Tag(loop) << " -> InsertEdge( edg " << Tag(n) << ", rank=" << rank
              << ", orientation = " << -lo << " )\n  loop " << Tag(loop) << " -> RemoveCell( edg " << Tag(e2)
              << ")\n  edge " << Tag(n) << " -> SetSideOnFace( face " << Tag(face) << ", side " << KROhkPCurveRep::SideLetter(side)
              << " )\n  edge " << Tag(n) << " -> SetGeometryOnFace( face " << Tag(face) << ", side "
              << KROhkPCurveRep::SideLetter(side) << ", pcrv " << Tag(pc) << " )";
        Out() << "\n  loop " << Tag(loop) << " -> Done() a venir";
      }
      // Inserted at the old edge's rank while that edge is still there, then the old edge is taken
      // out. Going round the face, the order of edges stays the same and only this edge's
      // orientation turns.
      static_cast<KROLoop*>(loop)->InsertEdge(n, rank, static_cast<int16_t>(-lo));
      loop->RemoveCell(e2);
      n->SetSideOnFace(face, side);
      n->SetGeometryOnFace(face, side, pc);
      loop->Done();
    }
    if (trace) Out() << "\n";
    // Wires holding the edge.
    for (int32_t i = 1; i <= _source->GetNbDomains(); ++i) {
      KRODomain* wire = _source->GetDomain(i);
      if (wire->GetLowDimension() == 1) Exchange(dup.GetDuplicateDomain(wire), e2, n);
    }
    // By now the loops and wires have let go of the old edge, so its removal leaves none of them
    // holding it.
    _factory->Remove(e2, 0);
  }
}

// Runs at most two phases, faces before edges, each on its own copy. If only one kind of cell is
// chosen, one copy is made and there is no intermediate body to remove.
void KROLocalOrientationInvert::Run() {
  KROBody* intermediate = nullptr;
  std::vector<KROCell*> touched;
  // Clears the touches against the current source, so it must be called before the source changes.
  // Emptying the record makes a second call harmless.
  auto untouch = [&]() {
    for (KROCell* c : touched) c->ClearTouch(_source);
    touched.clear();
  };
  if (ThereAreCellsToProcess(2) && TouchCells(2, touched) > 0) {
    untouch();
    Duplicate();
    TraceJournal(_journal, "apres 1e duplicate");
    InvertFaces();
    _result->Completed(0, "");
    // The map is dropped only after InvertFaces, which also uses it to take the listed edges to
    // their copies.
    _duplicator.reset();
    intermediate = _result;
  }
  // Covers the case where the face phase did not run, and comes before the source may move to the
  // intermediate body.
  untouch();
  if (ThereAreCellsToProcess(1)) {
    if (intermediate) {
      // From here on the edges are read from the face phase's result, which is frozen before it is
      // duplicated.
      _source = intermediate;
      _source->Freeze();
    }
    // When no vertex is found the edge phase makes no copy, and the result of the face phase, if
    // there was one, stands.
    if (TouchCells(1, touched) > 0) {
      untouch();
      Duplicate();
      TraceJournal(_journal, "apres 2e duplicate");
      InvertEdges();
      _result->Completed(0, "");
      _duplicator.reset();
      // Once the second copy is complete the intermediate body is no longer the result and is
      // removed. The operator is given the same journal as the two phases.
      if (intermediate && intermediate != _result) {
        KROTopologicalOperator top(_factory, _journal, nullptr);
        top.RemoveBody(intermediate);
      }
    }
    untouch();
  }
  TraceJournal(_journal, "en sortie");
}
