// Bodies made from cells: grouping into domains, wire inversion.
#include "KROTopBodyTools.h"

#include <algorithm>
#include <map>

#include "KROBrepInternal.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"

using kro_kernel::BodyImpl;
using kro_kernel::CellCore;
using kro_kernel::CellUse;
using kro_kernel::CellUses;
using kro_kernel::DomainCore;
using kro_kernel::FactoryImpl;

namespace {

// Groups loose cells into the domains of a body, and makes a body whose wires run the other way
// round. Building first checks each cell and files it by dimension with an orientation; then,
// inside a transaction, it makes one domain for the vertices, a wire for each chain of connected
// edges, a shell for each set of faces linked by edges and one lump for the volumes. An
// orientation of 2 survives the checks only for edges that no wire holds, and the chain then
// decides their direction. Inversion uses the same cells and changes only their order and
// orientations.
FactoryImpl* CheckFactory(KROGeoFactory* factory) {
  if (!factory) KRORaiseTopObIn("TopObInNull", "the factory is null");
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f) KRORaiseTopObIn("TopObInForeign", "the factory is not a factory of this kernel");
  return f;
}

struct Entry {
  CellCore* cell;
  int16_t orient;  // 2: the cell's own
};

// The orientation a cell has in a domain of its dimension that already holds
// it, else 0. A face taken from the shell of a volume keeps its outward
// normal: its orientation in a skin is minus its side there.
int16_t OwnOrientation(const CellCore* c) {
  for (const DomainCore* d : c->Holders()) {
    if (d->Low() != c->Dim()) continue;
    // Only a wire tells the direction of an edge here; other domains made of edges are passed
    // over, and the first holder that qualifies decides.
    if (c->Dim() == 1 && d->Kind() != kro_kernel::KindWire) continue;
    for (const CellUse& u : d->Uses())
      if (u.cell == c) {
        // BuildBody makes its shells with location 3, and their uses are taken as they stand. In a
        // shell at another location a use of -1 gives +1.
        const bool side = d->Kind() == kro_kernel::KindShell && d->Location() != 3;
        return side ? static_cast<int16_t>(-u.orient) : u.orient;
      }
  }
  return 0;
}

// Groups the entries into connected sets (joined when find(a) == find(b)).
template <class Joined>
std::vector<std::vector<Entry>> Components(const std::vector<Entry>& entries, Joined joined) {
  // A group of -1 means not reached yet. Each such entry starts a flood fill, so the sets come out
  // in the order of their first entries: with joins 0-2 and 1-3 they are {0, 2} and {1, 3}. The
  // number of tests grows with the square of the entries.
  std::vector<int> group(entries.size(), -1);
  std::vector<std::vector<Entry>> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (group[i] >= 0) continue;
    group[i] = static_cast<int>(out.size());
    std::vector<size_t> todo{i};
    std::vector<size_t> members;
    while (!todo.empty()) {
      size_t k = todo.back();
      todo.pop_back();
      members.push_back(k);
      for (size_t j = 0; j < entries.size(); ++j)
        if (group[j] < 0 && joined(entries[k].cell, entries[j].cell)) {
          group[j] = group[i];
          todo.push_back(j);
        }
    }
    // The stack reaches the members out of order; sorting restores the caller's order, by which
    // Chains picks its edges.
    std::sort(members.begin(), members.end());
    std::vector<Entry> set;
    for (size_t k : members) set.push_back(entries[k]);
    out.push_back(set);
  }
  return out;
}

// Compares both ends of one edge with both ends of the other by vertex identity, so distinct
// vertices at the same point do not join. A missing vertex matches nothing.
bool EdgesJoined(const CellCore* a, const CellCore* b) {
  for (int16_t s : {int16_t(1), int16_t(-1)})
    for (int16_t t : {int16_t(1), int16_t(-1)}) {
      const CellCore* v = a->EdgeVertex(s);
      if (v && v == b->EdgeVertex(t)) return true;
    }
  return false;
}

// Two faces join only through an edge cell they both use; a common vertex is not enough.
bool FacesJoined(const CellCore* a, const CellCore* b) {
  std::vector<CellCore*> ea, eb;
  for (const DomainCore* d : a->Domains())
    for (const CellUse& u : d->Uses())
      if (u.cell->Dim() == 1) ea.push_back(u.cell);
  for (const DomainCore* d : b->Domains())
    for (const CellUse& u : d->Uses())
      if (u.cell->Dim() == 1) eb.push_back(u.cell);
  for (CellCore* e : ea)
    if (std::find(eb.begin(), eb.end(), e) != eb.end()) return true;
  return false;
}

// Orders a connected set of edges into chains run head to tail. Fixed
// orientations decide the direction of each chain and are kept.
std::vector<std::vector<Entry>> Chains(std::vector<Entry> edges) {
  std::vector<std::vector<Entry>> chains;
  std::vector<bool> used(edges.size(), false);
  // Counts the ends at v among the edges still unused, so the result falls as chains are taken
  // out. An edge closed on v counts twice and is never mistaken for a free end.
  auto degree = [&](const CellCore* v) {
    int n = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
      if (used[i]) continue;
      n += edges[i].cell->EdgeVertex(1) == v ? 1 : 0;
      n += edges[i].cell->EdgeVertex(-1) == v ? 1 : 0;
    }
    return n;
  };
  // Each pass takes one chain out of the unused edges. With edges A-V, V-B and V-C in that order,
  // the first pass gives A-V, V-B and the second V-C alone.
  for (;;) {
    size_t first = edges.size();
    for (size_t i = 0; i < edges.size() && first == edges.size(); ++i)
      if (!used[i]) first = i;
    if (first == edges.size()) break;
    // Start at a free end when the set has one.
    const CellCore* start = nullptr;
    for (size_t i = 0; i < edges.size() && !start; ++i) {
      if (used[i]) continue;
      for (int16_t s : {int16_t(1), int16_t(-1)}) {
        const CellCore* v = edges[i].cell->EdgeVertex(s);
        if (v && degree(v) == 1) {
          start = v;
          break;
        }
      }
    }
    // Without a free end, as in a ring, the walk enters the first unused edge at the end its fixed
    // orientation starts from, so the ring begins with that edge in that direction.
    if (!start) {
      const Entry& e = edges[first];
      start = e.cell->EdgeVertex(e.orient == -1 ? -1 : 1);
    }
    std::vector<Entry> chain;
    const CellCore* current = start;
    for (;;) {
      // At a branch the unused edge with the lowest index wins. A null current vertex, left by an
      // edge that lacks one end, stops the walk.
      size_t k = edges.size();
      for (size_t i = 0; i < edges.size() && k == edges.size(); ++i)
        if (!used[i] && current && (edges[i].cell->EdgeVertex(1) == current || edges[i].cell->EdgeVertex(-1) == current))
          k = i;
      if (k == edges.size()) break;
      used[k] = true;
      const CellCore* e = edges[k].cell;
      // The orientation is +1 when the walk enters at EdgeVertex(1), also for a closed edge, and
      // -1 otherwise. The walk goes on from the opposite end.
      const int16_t along = e->EdgeVertex(1) == current ? 1 : -1;
      chain.push_back(Entry{edges[k].cell, along});
      current = e->EdgeVertex(static_cast<int16_t>(-along));
    }
    if (chain.empty()) {  // an edge without vertices
      // The walk marked nothing, so the edge must be marked here or the outer loop would find it
      // again forever.
      used[first] = true;
      chain.push_back(Entry{edges[first].cell, 1});
    }
    chains.push_back(chain);
  }
  // Direction: the one most fixed orientations agree with; fixed ones kept.
  for (std::vector<Entry>& chain : chains) {
    // A tie keeps the walked direction. If three edges were walked as +1 and two of them are fixed
    // at -1, none agree and two disagree: the order is reversed and all three become -1.
    int agree = 0, disagree = 0;
    for (const Entry& c : chain)
      for (const Entry& e : edges)
        if (e.cell == c.cell && e.orient != 2) (e.orient == c.orient ? agree : disagree)++;
    if (disagree > agree) {
      std::reverse(chain.begin(), chain.end());
      for (Entry& c : chain) c.orient = static_cast<int16_t>(-c.orient);
    }
    // Fixed edges that lost the vote get their own value back; free edges keep the direction of
    // the chain.
    for (Entry& c : chain)
      for (const Entry& e : edges)
        if (e.cell == c.cell && e.orient != 2) c.orient = e.orient;
  }
  return chains;
}

void Fill(DomainCore* d, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) d->AddCell(e.cell->Cell(), e.orient == -1 ? -1 : 1);
}

}  // namespace

KROBody* KROTopBodyTools::BuildBody(KROGeoFactory* factory, const KROListPtrKROCell& cells, KROBodyFreezeMode freeze) {
  return BuildBody(factory, cells, nullptr, nullptr, freeze, nullptr);
}

KROBody* KROTopBodyTools::BuildBody(KROGeoFactory* factory, const KROListPtrKROCell& cells,
                                    const int16_t* orientations, KROBody* target, KROBodyFreezeMode freeze,
                                    KROListPtrKRODomain* domains) {
  FactoryImpl* f = CheckFactory(factory);
  BodyImpl* body = target ? kro_kernel::CheckBody(f, target, "the target body") : nullptr;
  if (body && body->GetFreezeMode() == KROBodyFreezeOn) KRORaiseTopObIn("TopObInFrozen", "the target body is frozen");
  // Checks first: nothing is made for bad input.
  std::vector<Entry> byDim[4];
  for (int i = 1; i <= cells.Size(); ++i) {
    CellCore* c = kro_kernel::CheckCell(f, cells[i], "a cell");
    // The array counts from 0 and the list from 1; when given, the array needs a value for each
    // cell of the list, repeats included.
    int16_t o = orientations ? orientations[i - 1] : 2;
    if (o != 1 && o != -1 && o != 2) KRORaiseTopObIn("TopObInOrientation", "an orientation is +1, -1 or 2");
    std::vector<Entry>& list = byDim[c->Dim()];
    // A repeated cell keeps its first entry; the orientation that comes with the repeat is checked
    // but not used.
    if (std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.cell == c; }) != list.end()) continue;
    // Vertices, faces and volumes must leave this step with a definite sign. An edge without one
    // stays at 2 so that Chains can turn it to follow its neighbours.
    if (o == 2 && c->Dim() != 1) {
      o = OwnOrientation(c);
      if (o == 0) o = 1;
    } else if (o == 2) {
      int16_t own = OwnOrientation(c);
      if (own != 0) o = own;
    }
    list.push_back(Entry{c, o});
  }
  // What is made goes again if a creation fails (a target body gets back
  // its former domains).
  KROFactoryTransaction txn(factory);
  if (!body) body = kro_kernel::CoreOf(f->CreateBody());
  // Attaches the domain and reports it to the caller's list before Fill puts cells into it.
  // Domains are added in the order vertices, wires, shells, lump.
  auto made = [&](KRODomain* d) {
    body->AddDomain(d);
    if (domains) domains->Append(d);
    return kro_kernel::CoreOf(d);
  };
  if (!byDim[0].empty()) Fill(made(body->CreateVertexInVolume()), byDim[0]);
  for (const std::vector<Entry>& set : Components(byDim[1], EdgesJoined))
    for (const std::vector<Entry>& chain : Chains(set)) Fill(made(body->CreateWire()), chain);
  for (const std::vector<Entry>& set : Components(byDim[2], FacesJoined)) Fill(made(body->CreateShell(3)), set);
  if (!byDim[3].empty()) Fill(made(body->CreateLump()), byDim[3]);
  // Freezing waits until every domain is filled, and precedes the commit so that an error raised
  // here still undoes the build.
  if (freeze == KROBodyFreezeOn) body->Freeze(KROBodyFreezeOn);
  txn.Commit();
  return body;
}

// Only the wires go into the result; other domains of the source are left out, and the source
// itself is just read.
void KROTopBodyTools::InvertWire(KROGeoFactory* factory, KROBody* body, KROBody*& result) {
  FactoryImpl* f = CheckFactory(factory);
  BodyImpl* source = kro_kernel::CheckBody(f, body, "the wire body");
  std::vector<DomainCore*> wires;
  for (DomainCore* d : source->Domains())
    if (d->Kind() == kro_kernel::KindWire) wires.push_back(d);
  if (wires.empty()) KRORaiseTopObIn("TopObInNoWire", "the body holds no wire");
  BodyImpl* inverted = kro_kernel::CoreOf(f->CreateBody());
  for (DomainCore* w : wires) {
    DomainCore* copy = kro_kernel::CoreOf(inverted->CreateWire());
    const CellUses& uses = w->Uses();
    // Going backwards reverses the path, and each sign must flip with it: uses (A, +1), (B, -1)
    // become (B, +1), (A, -1). Geometry and parameters are passed on unchanged.
    for (size_t i = uses.size(); i-- > 0;)
      copy->InsertUse(copy->Uses().size(), uses[i].cell, static_cast<int16_t>(-uses[i].orient), uses[i].geom,
                      uses[i].p1, uses[i].p2);
    copy->SetDone(w->IsDone() != 0);
    inverted->AttachDomain(copy);
  }
  result = inverted;
}
