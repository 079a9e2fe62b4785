// The order of the edge fillets of one request at their shared vertices.
#include "KRORibbonsReorder.h"

#include <algorithm>
#include <utility>

#include "KRODomain.h"
#include "KROEnvironment.h"
#include "KROFace.h"
#include "KROFilletTraces.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

// Decides in which order edge fillets that meet at vertices are made. Run wraps each ribbon in a
// super edge, and RunWithOrder records the shared vertices and links the super edges around each
// one, sometimes merging two into one. A link means "done after": getListOfSATraversed holds the
// predecessors. SetOrderedRibbons then sorts depth first along these links, and GetRidOfCycles
// checks the result. The super edges are owned by _superEdges, while the records and the order
// hold bare pointers to them.
[[noreturn]] void Raise(unsigned int number, const char* key) {
  (new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

constexpr unsigned int kMultipleSelection = 51;
constexpr unsigned int kVariableSelection = 52;
constexpr unsigned int kCycle = 54;

// The first ribbon of the 1-based list speaks for the whole super edge. With no ribbon, or one
// that is not a fillet, both this and IsConstantFillet are false, so neither is the negation of
// the other.
bool IsVariable(const KROExtendedSuperEdge* x) {
  const KROListPtrKROEdgeRibbon& ribbons = x->GetRibbons();
  return ribbons.Size() > 0 && ribbons[1] && ribbons[1]->GetRibbonType() == KROEdgeRibbon::RibbonFillet &&
         ribbons[1]->IsVariable();
}

bool IsConstantFillet(const KROExtendedSuperEdge* x) {
  const KROListPtrKROEdgeRibbon& ribbons = x->GetRibbons();
  return ribbons.Size() > 0 && ribbons[1] && ribbons[1]->GetRibbonType() == KROEdgeRibbon::RibbonFillet &&
         !ribbons[1]->IsVariable();
}

void AddStopping(KROExtendedSuperEdge* x, KROExtendedSuperEdge* y) {
  auto& list = x->getListOfSAStopping();
  if (std::find(list.begin(), list.end(), y) == list.end()) list.push_back(y);
}

// Null ends and self links are dropped here; a super edge that had to follow itself would count as
// a cycle later.
void DoneAfter(KROExtendedSuperEdge* x, KROExtendedSuperEdge* y) {
  if (x && y && x != y) x->isDoneAfter(y);
}

// Whether T is reached from Z through predecessors.
bool Prereq(KROExtendedSuperEdge* z, KROExtendedSuperEdge* t, std::vector<KROExtendedSuperEdge*>& visited) {
  visited.push_back(z);
  for (KROExtendedSuperEdge* p : z->getListOfSATraversed()) {
    if (p == t) return true;
    if (std::find(visited.begin(), visited.end(), p) != visited.end()) return false;
    if (Prereq(p, t, visited)) return true;
  }
  return false;
}

void WriteEdges(KROPLXOutput& out, const KROExtendedSuperEdge* x) {
  const KROListPtrKROEdge* edges = x->getListOfEdge();
  for (int32_t i = 1; edges && i <= edges->Size(); ++i) out << (*edges)[i]->GetPersistentTag() << " ";
}

}  // namespace

// Only the presence of TORVALE counts, not its value. It turns on the grouping by ID in
// SetOrderedRibbons and lets a variable fillet share a vertex with one other entry.
KRORibbonsReorder::KRORibbonsReorder(KROBody*, int) : _byWireId(KROGetEnv("TORVALE") != nullptr) {}

KRORibbonsReorder::~KRORibbonsReorder() = default;

// Fills positions with one number per ribbon, the 1-based place in the order of the super edge
// that holds its initial edge. It is 0 when there is no such edge or its holder is not in the
// order. Ribbons found in the same super edge get the same number. The pointers in ordered stay
// owned by this object and die with it or at the next Run.
void KRORibbonsReorder::Run(const KROListPtrKROEdgeRibbon& ribbons, std::vector<KROExtendedSuperEdge*>& ordered,
                            KRORawCollint& positions) {
  _superEdges.clear();
  _ordered.clear();
  _records.clear();
  std::vector<KROEdge*> initial;
  for (int32_t i = 1; i <= ribbons.Size(); ++i) {
    KROEdgeRibbon* ribbon = ribbons[i];
    _superEdges.push_back(std::make_unique<KROExtendedSuperEdge>());
    KROExtendedSuperEdge* x = _superEdges.back().get();
    // The initial edge is noted before any merge, so that the ribbon can still be located by it
    // afterwards.
    initial.push_back(ribbon && ribbon->GetInitialEdges().Size() > 0 ? ribbon->GetInitEdge() : nullptr);
    x->SetRibbon(ribbon);
    KROListPtrKROFilletRadius radii;
    if (ribbon) ribbon->GetRadii(radii);
    // The first radius stands for the whole ribbon in all later comparisons.
    if (radii.Size() > 0 && radii[1]) x->SetRadius(radii[1]->GetRadius());
  }
  RunWithOrder();
  ordered = _ordered;
  positions.RemoveAll();
  for (KROEdge* e : initial) {
    int index = -1;
    int position = 0;
    if (e && GetEdgeInfo(e, index)) {
      KROExtendedSuperEdge* holder = _superEdges[static_cast<size_t>(index)].get();
      const auto at = std::find(_ordered.begin(), _ordered.end(), holder);
      if (at != _ordered.end()) position = static_cast<int>(at - _ordered.begin()) + 1;
    }
    positions.Append(position);
  }
}

// Returns the 1-based rank of the edge in the first chain that holds it and sets index to that
// chain's 0-based place. When no chain holds it, the result is 0 and index is left alone.
int KRORibbonsReorder::GetEdgeInfo(KROEdge* edge, int& index) const {
  for (size_t i = 0; i < _superEdges.size(); ++i) {
    const KROListPtrKROEdge* edges = _superEdges[i]->getListOfEdge();
    if (!edges) continue;
    if (const int32_t at = edges->Locate(edge)) {
      index = static_cast<int>(i);
      return at;
    }
  }
  return 0;
}

void KRORibbonsReorder::RunWithOrder() {
  // An edge in two chains.
  for (size_t i = 0; i < _superEdges.size(); ++i) {
    const KROListPtrKROEdge* a = _superEdges[i]->getListOfEdge();
    for (size_t j = i + 1; a && j < _superEdges.size(); ++j) {
      const KROListPtrKROEdge* b = _superEdges[j]->getListOfEdge();
      for (int32_t k = 1; b && k <= a->Size(); ++k)
        if (b->Locate((*a)[k])) Raise(kMultipleSelection, "TopOpInRibbonMultipleSelection");
    }
  }
  // The vertices where super edges end.
  std::vector<std::pair<KROVertex*, KROExtendedSuperEdge*>> met;
  for (auto& owned : _superEdges) {
    KROExtendedSuperEdge* x = owned.get();
    // A closed chain has the same vertex at both ends and so is entered twice, giving a record in
    // which both entries are the same super edge. The ordering code must cope with such pairs.
    for (KROVertex* v : {x->getStartVertex(), x->getEndVertex()}) {
      if (!v) continue;
      auto record = std::find_if(_records.begin(), _records.end(), [v](const Record& r) { return r.vertex == v; });
      if (record != _records.end()) {
        record->entries.push_back(x);
        continue;
      }
      // A vertex gets a record only when a second end arrives. With three chains ending at one
      // vertex, the first goes to met, the second creates the record with both, and the third is
      // appended above.
      auto first = std::find_if(met.begin(), met.end(), [v](const auto& m) { return m.first == v; });
      if (first == met.end())
        met.emplace_back(v, x);
      else
        _records.push_back({v, {first->second, x}});
    }
  }
  for (const Record& record : _records) {
    // A variable fillet is refused at a shared vertex, unless _byWireId is set and just two ends
    // meet there.
    const bool variable = std::any_of(record.entries.begin(), record.entries.end(), IsVariable);
    if (variable && (!_byWireId || record.entries.size() > 2))
      Raise(kVariableSelection, "TopOpInRibbonVariableSelection");
  }
  // Records are handled one after another because a merge at one vertex rewrites the entries of
  // the others, and later vertices must see the merged super edge.
  for (size_t r = 0; r < _records.size(); ++r) SetOrderedRibbonsArroundAVertex(_records[r]);
  SetOrderedRibbons();
  if (GetRidOfCycles()) Raise(kCycle, "TopOpIntRibbonVariableSelection");
}

// Gives a whole group a new ID, so that super edges joined at several vertices end with a common
// one. The old ID is passed by value, since the super edge it was read from may change during the
// loop.
void KRORibbonsReorder::UpdateID(int32_t from, int32_t to) {
  for (Record& record : _records)
    for (KROExtendedSuperEdge* x : record.entries)
      if (x->getID() == from) x->setID(to);
}

// Two super edges can merge when they are constant fillets of equal radius and, at a vertex with
// three entries, the third does not already depend on either. The callers place the merged one
// after the third, so such a dependency would close a cycle.
bool KRORibbonsReorder::ConcatenableSA(const Record& record, KROExtendedSuperEdge* x, KROExtendedSuperEdge* y) const {
  if (x == y) return true;
  if (!x || !y) return false;
  if (x->getRadius() != y->getRadius()) return false;
  if (!IsConstantFillet(x) || !IsConstantFillet(y)) return false;
  if (record.entries.size() != 3) return true;
  KROExtendedSuperEdge* z = nullptr;
  for (KROExtendedSuperEdge* e : record.entries)
    if (e != x && e != y) {
      z = e;
      break;
    }
  // There is no third super edge when one of the pair fills two of the three entries.
  if (!z) return true;
  std::vector<KROExtendedSuperEdge*> visited;
  if (Prereq(z, x, visited)) return false;
  visited.clear();
  return !Prereq(z, y, visited);
}

// Moves the content of y into x and redirects the links to y held by recorded super edges.
// Afterwards y is marked null but not deleted, as _superEdges still owns it; SetOrderedRibbons
// passes over it.
void KRORibbonsReorder::ConcatenTwoSA(KROExtendedSuperEdge* x, KROExtendedSuperEdge* y, KROVertex* vertex) {
  if (x == y) return;
  x->SetRibbons(y->GetRibbons());
  if (const KROListPtrKROEdge* edges = y->getListOfEdge())
    for (int32_t i = 1; i <= edges->Size(); ++i) x->AddEdge((*edges)[i]);
  for (KROExtendedSuperEdge* p : y->getListOfSATraversed())
    if (p != x) x->isDoneAfter(p);
  for (KROExtendedSuperEdge* s : y->getListOfSAStopping())
    if (s != x) AddStopping(x, s);
  // Which stop flag of y passes to x depends on which end of y lies at the joined vertex.
  if (vertex == y->getStartVertex() && y->isStop(1)) x->SetStop(1);
  if (vertex == y->getEndVertex() && y->isStop(0)) x->SetStop(0);
  for (Record& record : _records) {
    // The entry is taken by reference so that writing to it replaces y in the record itself.
    for (KROExtendedSuperEdge*& e : record.entries) {
      if (e == y) {
        e = x;
        continue;
      }
      auto& before = e->getListOfSATraversed();
      if (std::find(before.begin(), before.end(), y) != before.end()) {
        before.erase(std::remove(before.begin(), before.end(), y), before.end());
        // DoneAfter drops the link when e is x, so a super edge that followed y does not end up
        // following itself.
        DoneAfter(e, x);
      }
      auto& stopping = e->getListOfSAStopping();
      if (std::find(stopping.begin(), stopping.end(), y) != stopping.end()) {
        stopping.erase(std::remove(stopping.begin(), stopping.end(), y), stopping.end());
        AddStopping(e, x);
      }
    }
  }
  y->SetNull();
}

// Links the super edges of one vertex. It finds the sharp edges there, compares their convexities,
// using the super edge's own sharpness where one holds the edge, and picks a case from the number
// of entries and whether one edge differs from the others. A combination that fits no case adds no
// link.
void KRORibbonsReorder::SetOrderedRibbonsArroundAVertex(Record& record) {
  KROExtendedSuperEdge* first = record.entries.front();
  KRODomain* shell = first->getShell();
  KROVertex* v = record.vertex;
  if (!shell || !v) return;
  // The sharp edges around the vertex.
  KROListPtrKROCell around;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
    if (KROFace* face = dynamic_cast<KROFace*>(shell->GetCell(i))) {
      KROListPtrKROCell edges;
      KROTopTools::GetBnddEdgesOnFace(v, face, edges);
      // Neighbouring faces share an edge, so each edge is listed once only.
      for (int32_t k = 1; k <= edges.Size(); ++k)
        if (!around.Locate(edges[k])) around.Append(edges[k]);
    }
  std::vector<KROEdge*> sharp;
  std::vector<int> edgeConvexity;
  for (int32_t i = 1; i <= around.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(around[i]);
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(e, shell, faces);
    if (faces.Size() != 2) continue;
    KROTopSharpness s;
    KROEvalGlobalSharpness(e, static_cast<KROFace*>(faces[1]), static_cast<KROFace*>(faces[2]), s);
    if (s.sharpness == 2) continue;
    sharp.push_back(e);
    edgeConvexity.push_back(s.convexity);
  }
  // The cases below know at most three sharp edges; with more, the vertex imposes no order.
  if (sharp.size() > 3) return;
  int conv[3] = {0, 0, 0};
  int idx[3] = {0, 0, 0};
  for (size_t k = 0; k < sharp.size(); ++k) {
    conv[k] = edgeConvexity[k];
    for (size_t n = 0; n < record.entries.size(); ++n) {
      const KROListPtrKROEdge* edges = record.entries[n]->getListOfEdge();
      if (edges && edges->Locate(sharp[k])) {
        conv[k] = record.entries[n]->GetSharpness();
        // An idx of 0 means that no super edge of this record holds the sharp edge.
        idx[k] = static_cast<int>(n) + 1;
        break;
      }
    }
  }
  const size_t entries = record.entries.size();
  const bool three = sharp.size() == 3;
  const bool same = three ? (conv[0] == conv[1] && conv[1] == conv[2]) : (conv[0] == conv[1]);
  // The odd edge is the one that differs from two equal ones. Convexities 1, 2, 1 give odd = 1,
  // and if that edge belongs to the third entry, oddEntry is 3. Three different values leave odd
  // at -1 and oddEntry at 0, as does an odd edge that no entry holds.
  int odd = -1;
  if (three) {
    if (conv[0] == conv[1] && conv[1] != conv[2]) odd = 2;
    if (conv[1] == conv[2] && conv[2] != conv[0]) odd = 0;
    if (conv[0] == conv[2] && conv[0] != conv[1]) odd = 1;
  }
  const int oddEntry = odd >= 0 ? idx[odd] : 0;  // 1-based entry holding the odd edge
  // Puts the larger radius first: with radii 3 and 5, the first entry stops at the vertex and is
  // done after the second. On a tie the second entry follows the first if orderOnTie is set;
  // otherwise both stop against each other with no order between them. Both get one ID, and a
  // super edge paired with itself gets no link.
  auto largerFirst = [&](bool orderOnTie) {
    KROExtendedSuperEdge* a = record.entries[0];
    KROExtendedSuperEdge* b = entries > 1 ? record.entries[1] : a;
    KROExtendedSuperEdge* L = b->getRadius() > a->getRadius() ? b : a;
    KROExtendedSuperEdge* S = L == a ? b : a;
    if (L != S) {
      S->SetStop(v);
      AddStopping(S, L);
      if (L->getRadius() != S->getRadius() || orderOnTie) {
        S->isDoneAfter(L);
      } else {
        L->SetStop(v);
        AddStopping(L, S);
      }
    }
    UpdateID(S->getID(), L->getID());
  };
  const bool allNonZero = !three || (conv[0] && conv[1] && conv[2]);
  // Case 1: same sharpness, two super edges.
  if (entries <= 2 && same) {
    largerFirst(false);
    return;
  }
  // Case 2: same sharpness, three super edges.
  if (entries == 3 && three && same) {
    KROExtendedSuperEdge* x[3] = {record.entries[0], record.entries[1], record.entries[2]};
    // Two passes are enough to sort three radii in descending order, and equal ones keep their
    // entry order. Radii 2, 5, 3 become 5, 3, 2.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < 2; ++k)
        if (x[k + 1]->getRadius() > x[k]->getRadius()) std::swap(x[k], x[k + 1]);
    KROExtendedSuperEdge *F = nullptr, *P1 = nullptr, *P2 = nullptr;
    const double r1 = x[0]->getRadius(), r2 = x[1]->getRadius(), r3 = x[2]->getRadius();
    // F is to be made first, while P1 and P2 are the pair that may merge. A single largest radius
    // becomes F.
    if (r1 > r2) {
      F = x[0], P1 = x[1], P2 = x[2];
    } else if (r1 == r2 && r2 > r3) {
      // Two equal largest radii are the pair, so the smaller one goes first: 5, 5, 3 makes F the
      // fillet of radius 3.
      F = x[2], P1 = x[1], P2 = x[0];
    } else if (x[0] == x[1] && x[1] != x[2]) {
      // From here on all radii are equal. A super edge that appears twice is its own pair, and the
      // other one becomes F.
      F = x[2], P1 = x[0], P2 = x[1];
    } else if (x[0] == x[2] && x[0] != x[1]) {
      F = x[1], P1 = x[0], P2 = x[2];
    } else if (x[1] == x[2] && x[1] != x[0]) {
      F = x[0], P1 = x[1], P2 = x[2];
    } else {
      // With three distinct super edges of equal radius, the predecessors gathered so far decide.
      // Counts of 0, 2, 1 give F = x[0], P1 = x[2] and P2 = x[1].
      const size_t n1 = x[0]->getListOfSATraversed().size(), n2 = x[1]->getListOfSATraversed().size(),
                   n3 = x[2]->getListOfSATraversed().size();
      if (n2 < n1) {
        F = x[1], P1 = x[0], P2 = x[2];
      } else if (n3 < n1) {
        F = x[2], P1 = x[1], P2 = x[0];
      } else {
        F = x[0];
        P1 = n3 < n2 ? x[2] : x[1];
        P2 = n3 < n2 ? x[1] : x[2];
      }
    }
    if (ConcatenableSA(record, P1, P2)) {
      // P1 is linked before the merge and survives it, so the merged super edge follows F. If P1
      // and P2 are the same, the merge does nothing.
      DoneAfter(P1, F);
      ConcatenTwoSA(P1, P2, v);
    } else if (P1->getRadius() != P2->getRadius()) {
      // A pair of unequal radii cannot merge and is chained instead: F, then P1, then P2.
      DoneAfter(P1, F);
      P1->SetStop(v);
      AddStopping(P1, F);
      DoneAfter(P2, P1);
      DoneAfter(P2, F);
    }
    return;
  }
  // Case 3: different sharpness, two super edges.
  if (entries == 2 && allNonZero) {
    KROExtendedSuperEdge* a = record.entries[0];
    KROExtendedSuperEdge* b = record.entries[1];
    // Equal sharpness here means that the two entries do not account for the difference at the
    // vertex, so even equal radii get an order.
    if (a->GetSharpness() == b->GetSharpness()) {
      largerFirst(true);
    } else if (three) {
      if (IsVariable(a) || IsVariable(b)) Raise(kVariableSelection, "TopOpInRibbonVariableSelection");
      // The super edge holding the odd edge waits for the other: an oddEntry of 2 puts b after a.
      // With 0 there is no link.
      KROExtendedSuperEdge* later = oddEntry == 2 ? b : (oddEntry == 1 ? a : nullptr);
      if (later) DoneAfter(later, later == a ? b : a);
    }
    return;
  }
  // Case 4: different sharpness, three super edges.
  if (entries == 3 && three && allNonZero && oddEntry) {
    KROExtendedSuperEdge* E[3] = {record.entries[0], record.entries[1], record.entries[2]};
    KROExtendedSuperEdge *F = nullptr, *second = nullptr, *third = nullptr;
    bool merged = false;
    const int j = oddEntry;
    // These are the two entries other than the odd one, 0-based: j = 1 gives 1 and 2, j = 2 gives
    // 0 and 2, j = 3 gives 0 and 1.
    const int m1 = j == 1 ? 1 : 0, m2 = j == 3 ? 1 : 2;  // the pair that may merge
    if (ConcatenableSA(record, E[m1], E[m2])) {
      ConcatenTwoSA(E[m1], E[m2], v);
      merged = true;
      F = E[j - 1];
      // For j = 3 the survivor is E[0], held in third. E[1] has just been merged into it, so the
      // null tests below leave it without links.
      if (j == 3) {
        third = E[0];
        second = E[1];
      } else {
        second = E[m1];
      }
    } else if (j == 1) {
      F = E[1], second = E[2], third = E[0];
    } else if (j == 2) {
      F = E[0], second = E[2], third = E[1];
    } else {
      F = E[0], second = E[1], third = E[2];
    }
    if (!merged) {
      // The larger radius of the pair goes first. With j = 2, E[0] of radius 2 and E[2] of radius
      // 4, the order is E[2], E[0], E[1].
      if (second->getRadius() > F->getRadius()) std::swap(F, second);
      second->SetStop(v);
      AddStopping(second, F);
      DoneAfter(second, F);
      DoneAfter(third, F);
      DoneAfter(third, second);
    } else {
      if (second && !second->IsNull() && second != F) DoneAfter(second, F);
      if (third && !third->IsNull()) {
        DoneAfter(third, F);
        if (second && !second->IsNull()) DoneAfter(third, second);
      }
    }
  }
}

// Places the pending predecessors of x, and theirs in turn, before x itself. If A follows B and B
// follows C, the order becomes C, B, A. The caller must already have taken x out of pending.
void KRORibbonsReorder::Order(KROExtendedSuperEdge* x, std::vector<KROExtendedSuperEdge*>& pending) {
  for (KROExtendedSuperEdge* p : std::vector<KROExtendedSuperEdge*>(x->getListOfSATraversed())) {
    if (pending.empty()) break;
    if (std::find(_ordered.begin(), _ordered.end(), p) != _ordered.end()) continue;
    auto at = std::find(pending.begin(), pending.end(), p);
    if (at == pending.end()) continue;
    // Removal comes before the recursion so that a cycle ends: a super edge still being placed is
    // no longer pending and is skipped. The order then breaks one link, which GetRidOfCycles
    // detects.
    pending.erase(at);
    Order(p, pending);
  }
  _ordered.push_back(x);
}

void KRORibbonsReorder::SetOrderedRibbons() {
  std::vector<KROExtendedSuperEdge*> pending;
  // Starting in request order keeps unrelated fillets as they were given.
  for (auto& owned : _superEdges)
    if (!owned->IsNull()) pending.push_back(owned.get());
  while (!pending.empty()) {
    KROExtendedSuperEdge* x = pending.front();
    pending.erase(pending.begin());
    Order(x, pending);
  }
  if (_byWireId) {
    // Super edges of one wire are brought next to each other.
    std::vector<KROExtendedSuperEdge*> placed(_ordered.begin(), _ordered.end());
    // Works from the back, pulling earlier super edges with the ID of q up to it. For IDs 1, 2, 1
    // held by A, B, C, the order A, B, C becomes B, A, C, unless B has A as a predecessor.
    for (size_t qi = placed.size(); qi-- > 0;) {
      KROExtendedSuperEdge* q = placed[qi];
      if (!q || q->getID() == 0) continue;
      std::vector<KROExtendedSuperEdge*> needed;
      size_t block = qi;
      for (size_t k = qi; k-- > 0;) {
        KROExtendedSuperEdge* r = placed[k];
        if (!r) continue;
        auto add = [&](KROExtendedSuperEdge* e) {
          for (KROExtendedSuperEdge* p : e->getListOfSATraversed()) needed.push_back(p);
        };
        // What stays between r and q must keep its predecessors ahead of it, so they are gathered
        // in needed.
        if (r->getID() != q->getID()) {
          add(r);
        } else if (std::find(needed.begin(), needed.end(), r) != needed.end()) {
          // Since something behind it needs r, it cannot move; ID 0 takes it out of the grouping.
          r->setID(0);
          add(r);
        } else if (k + 1 == block) {
          block = k;
        } else {
          placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(qi), r);
          // The old slot is emptied rather than erased, so the indices below qi stay valid; the
          // empty slots are dropped at the end.
          placed[k] = nullptr;
        }
      }
    }
    _ordered.clear();
    for (KROExtendedSuperEdge* e : placed)
      if (e) _ordered.push_back(e);
  }
}

// Checks that each predecessor stands earlier in the order. One that stands later or is absent
// counts as a cycle, its link is reversed, and the result is true, on which RunWithOrder raises.
// If A and B each follow the other, the order B, A fails at B. Tracing only writes output.
bool KRORibbonsReorder::GetRidOfCycles() {
  bool cycle = false;
  const bool traced = KROFilletTracing();
  KROPLXOutput& out = KROPLXOutput::_std_out;
  if (traced) out << "\nKRORibbonsReorder::";
  for (size_t i = 0; i < _ordered.size(); ++i) {
    KROExtendedSuperEdge* x = _ordered[i];
    if (traced) {
      out << static_cast<int>(i + 1) << " (";
      WriteEdges(out, x);
      out << ") ,";
    }
    // The loop runs over a copy because links are erased from the list itself.
    for (KROExtendedSuperEdge* p : std::vector<KROExtendedSuperEdge*>(x->getListOfSATraversed())) {
      const auto at = std::find(_ordered.begin(), _ordered.end(), p);
      if (at != _ordered.end() && static_cast<size_t>(at - _ordered.begin()) < i) continue;
      cycle = true;
      if (traced) {
        out << "\n" << "KRORibbonsReorder:: a trouve un cycle :\n" << "Ruban referencant : ";
        WriteEdges(out, x);
        out << "Ruban reference   : ";
        WriteEdges(out, p);
        out << "\n";
      }
      p->isDoneAfter(x);
      auto& before = x->getListOfSATraversed();
      before.erase(std::remove(before.begin(), before.end(), p), before.end());
    }
  }
  if (traced) out << "\n";
  return cycle;
}
