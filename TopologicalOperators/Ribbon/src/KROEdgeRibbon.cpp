// The edge ribbon, the input of an edge blend. Its chains are the kernel's tangent
// propagations (KROPropagationEdge); the base keeps at most one. The
// macro-edge and orientation caches are filled on first demand and
// emptied only when Set propagates again. The two faces of a chain edge
// are ordered by the way their loops run the edge: the first face runs it
// along the chain, so the order is the same on every edge of one chain.
#include "KROEdgeRibbon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPropagationEdge.h"
#include "KRORibErrors.h"
#include "KRORibInputs.h"
#include "KROScopeExit.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"

namespace {

// "FilletInternalError": clean edges asked of the base class.
constexpr unsigned int kRibInternal = 0x20006;

// An edge a chain can go through: neither null nor removed, of the support
// body's factory and, with a support body (itself live), one of its cells.
bool UsableEdge(KROEdge* edge, KROBody* support) {
  if (!edge) return false;
  KROGeoFactory* f = support ? support->GetFactory() : edge->GetFactory();
  if (!KRORibIsLive(edge, f) || (support && !KRORibIsLive(support, f))) return false;
  return !support || support->HoldsCell(edge);
}

}  // namespace

// The propagation stays null until Start runs, so every reader tests started before it touches the
// pointer.
struct KROEdgeRibbon::Chain {
  std::unique_ptr<KROPropagationEdge> propagation;
  KROListPtrKROEdge rolling;
  KRODomain* shell = nullptr;
  bool started = false;
};

// Leaves one chain that is not started; the first edge given to AddEdge or AddInitialEdge starts
// it through CollectChain.
KROEdgeRibbon::KROEdgeRibbon(KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType, KROBlendParams* params)
    : _support(support), _cleanEdgesBody(cleanEdgesBody), _params(params) {
  _propagationTypes.Append(propagationType);
  NewChain();
}

KROEdgeRibbon::KROEdgeRibbon(KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                             KROBlendParams* params)
    : _support(support), _cleanEdgesBody(cleanEdgesBody), _params(params) {
  if (!UsableEdge(edge, support)) KRO_RIB_RAISE(KRORibNullCell);
  _propagationTypes.Append(propagationType);
  _initialEdges.Append(edge);
  Chain* chain = NewChain();
  Start(*chain, edge);
  _initialShell = chain->shell;
}

KROEdgeRibbon::~KROEdgeRibbon() {
  // A raise must not leave a destructor, as that would end the program; a KROErrorThrow from the
  // cleanup is reported through a clone of its error instead.
  try {
    CleanProvi();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

// Each chain is allocated on its own, so the returned pointer stays valid when the vector grows.
KROEdgeRibbon::Chain* KROEdgeRibbon::NewChain() {
  _chains.emplace_back(new Chain);
  Chain* chain = _chains.back().get();
  if (_params) chain->rolling.Append(_params->GetEdgesToKeep());
  return chain;
}

// Propagates in the present _support, so Set must switch _support before it calls this. The shell
// stays null when there is no support body or no face of the edge gives one.
void KROEdgeRibbon::Start(Chain& chain, KROEdge* edge) {
  chain.propagation.reset(new KROPropagationEdge(_support));
  chain.propagation->Run(edge);
  chain.started = true;
  // The shell of the edge's first face in the support body.
  chain.shell = nullptr;
  if (_support) {
    KROTopologicalOperator op(_support->GetFactory());
    KROListPtrKROCell faces;
    op.GetBoundedCellsOnSide(edge, 0, faces, _support);
    for (int32_t i = 1; i <= faces.Size() && !chain.shell; ++i)
      if (faces[i]->GetDimension() == 2) chain.shell = KROTopTools::GetShell(_support, static_cast<KROFace*>(faces[i]));
  }
}

// Only a single chain not yet started is propagated from the edge. Once it has started, the edge
// plays no part here: the list is filled with the chain's edges and the caller checks whether its
// edge is among them.
void KROEdgeRibbon::CollectChain(KROEdge* edge, KROListPtrKROEdge& edges) {
  if (_chains.size() == 1 && !_chains[0]->started) {
    Start(*_chains[0], edge);
    if (!_initialShell) _initialShell = _chains[0]->shell;
  }
  for (const std::unique_ptr<Chain>& c : _chains) {
    if (!c->started || c->propagation->GetNbEdges() == 0) KRO_RIB_RAISE(KRORibNullCell);
    for (int i = 1; i <= c->propagation->GetNbEdges(); ++i) edges.Append(c->propagation->GetEdge(i));
  }
}

// The first usable edge fixes the chain, and later ones are only tested against it. If e1
// propagates to e1, e2, e3, then AddEdge(e2) returns true without recording e2 as an initial edge,
// and AddEdge of an edge outside the three returns false.
bool KROEdgeRibbon::AddEdge(KROEdge* edge) {
  if (!UsableEdge(edge, _support)) return false;
  if (_initialEdges.Size() == 0) _initialEdges.Append(edge);
  KROListPtrKROEdge edges;
  CollectChain(edge, edges);
  return edges.Locate(edge) != 0;
}

// Unlike AddEdge, this raises on an edge outside the chain and records each accepted edge, so
// giving the same edge twice lists it twice.
void KROEdgeRibbon::AddInitialEdge(KROEdge* edge) {
  if (!UsableEdge(edge, _support)) KRO_RIB_RAISE(KRORibNullCell);
  KROListPtrKROEdge edges;
  CollectChain(edge, edges);
  if (edges.Locate(edge) == 0) KRO_RIB_RAISE(KRORibNullCell);
  _initialEdges.Append(edge);
}

// Returns the cached list itself, not a copy, so a caller's reference sees the list emptied when
// Set propagates again.
KROListPtrKROEdge& KROEdgeRibbon::GetMacroEdge() {
  if (_macroEdges.Size() == 0) {
    for (const std::unique_ptr<Chain>& c : _chains) {
      if (!c->started || c->propagation->GetNbEdges() == 0) KRO_RIB_RAISE(KRORibNullCell);
      for (int i = 1; i <= c->propagation->GetNbEdges(); ++i) _macroEdges.Append(c->propagation->GetEdge(i));
    }
  }
  // Filled together with the edges and walked in the same order, so entry k here is the
  // orientation of macro edge k.
  GetOriEdge();
  return _macroEdges;
}

KRORawCollint& KROEdgeRibbon::GetOriEdge() {
  if (_orientations.Size() == 0) {
    for (const std::unique_ptr<Chain>& c : _chains) {
      if (!c->started || c->propagation->GetNbEdges() == 0) KRO_RIB_RAISE(KRORibNullCell);
      for (int i = 1; i <= c->propagation->GetNbEdges(); ++i) {
        int16_t o = 1;
        c->propagation->GetEdge(i, &o);
        _orientations.Append(o);
      }
    }
  }
  return _orientations;
}

KROVertex* KROEdgeRibbon::GetStartVertex() const {
  return _chains.empty() || !_chains.front()->started ? nullptr : _chains.front()->propagation->GetStartVertex();
}

KROVertex* KROEdgeRibbon::GetEndVertex() const {
  return _chains.empty() || !_chains.back()->started ? nullptr : _chains.back()->propagation->GetEndVertex();
}

KROPropagationEdge* KROEdgeRibbon::GetSA() const {
  return _chains.empty() || !_chains.front()->started ? nullptr : _chains.front()->propagation.get();
}

// The reference faces can be given once only; a second call raises and keeps the first list.
// SwapSup and Update do nothing until they are set.
void KROEdgeRibbon::SetRefElements(const KROListPtrKROFace& faces) {
  if (_refFaces) KRO_RIB_RAISE(KRORibNullCell);
  _refFaces.reset(new KROListPtrKROFace);
  _refFaces->Append(faces);
}

// Compares the way the loop of the first face found runs the edge with the edge's orientation in
// the chain. With orientation -1 and side -1 that face comes first; with orientation 1 and side -1
// the two are exchanged. If the edge has one face and the ways differ, first is null and second
// holds it.
void KROEdgeRibbon::OrderFaces(KROEdge* edge, int16_t orientation, KROFace*& first, KROFace*& second) const {
  first = second = nullptr;
  KROListPtrKROCell faces;
  if (_initialShell) KROTopTools::GetBnddFacesOnShell(edge, _initialShell, faces);
  KROFace* a = faces.Size() >= 1 ? static_cast<KROFace*>(faces[1]) : nullptr;
  KROFace* b = faces.Size() >= 2 ? static_cast<KROFace*>(faces[2]) : nullptr;
  int16_t side = 0;
  if (a)
    if (KRODomain* loop = GetDomainOfBorderCell(_support, nullptr, edge, a)) loop->Owns(edge, &side);
  if (side == orientation) {
    first = a;
    second = b;
  } else {
    first = b;
    second = a;
  }
}

KROEdge* KROEdgeRibbon::GetInitEdge() {
  KROFace *first = nullptr, *second = nullptr;
  return GetInitEdge(first, second);
}

KROEdge* KROEdgeRibbon::GetInitEdge(KROFace*& first, KROFace*& second) {
  first = second = nullptr;
  if (_initialEdges.Size() == 0) KRO_RIB_RAISE(KRORibNullCell);
  KROEdge* edge = nullptr;
  // Set leaves a null entry for an initial edge that has no image in the new body, so the first
  // entry that is not null is taken.
  for (int32_t i = 1; i <= _initialEdges.Size() && !edge; ++i) edge = _initialEdges[i];
  if (!edge) return nullptr;
  // GetEdge writes the orientation of each edge it visits; the break keeps the one that belongs to
  // the initial edge.
  int16_t orientation = 1;
  if (KROPropagationEdge* chain = GetSA())
    for (int i = 1; i <= chain->GetNbEdges(); ++i)
      if (chain->GetEdge(i, &orientation) == edge) break;
  OrderFaces(edge, orientation, first, second);
  return edge;
}

// Steps one place along the first chain and does not wrap round at its ends. In a chain of 4
// edges, edge 2 with direction -1 gives edge 1, while edge 4 with direction 1 gives null.
KROEdge* KROEdgeRibbon::GetNextAuthorizedEdge(KROEdge* edge, int direction, KROFace*& first, KROFace*& second) {
  first = second = nullptr;
  KROPropagationEdge* chain = GetSA();
  if (!chain || (direction != 1 && direction != -1)) return nullptr;
  int p = 0;
  for (int i = 1; i <= chain->GetNbEdges() && !p; ++i)
    if (chain->GetEdge(i) == edge) p = i;
  if (p == 0 || (p <= 1 && direction == -1) || (p >= chain->GetNbEdges() && direction == 1)) return nullptr;
  int16_t orientation = 1;
  KROEdge* next = chain->GetEdge(p + direction, &orientation);
  OrderFaces(next, orientation, first, second);
  // A stopping face on either side refuses the step, but first and second still hold the refused
  // edge's faces, so callers must go by the returned edge.
  if (_stoppingFaces.Size() > 0 &&
      ((first && _stoppingFaces.Locate(first)) || (second && _stoppingFaces.Locate(second))))
    return nullptr;
  return next;
}

// A radius whose location is not an edge casts to null, which AddEdge refuses, so it never reaches
// _radii.
bool KROEdgeRibbon::AddSpec(KROFilletRadius* radius) {
  if (!radius) return false;
  const bool accepted = AddEdge(dynamic_cast<KROEdge*>(radius->GetLocation()));
  if (!accepted) return false;
  _radii.Append(radius);
  // Each radius is compared with the first, not with the one before, so small steps cannot add up
  // unnoticed. With a resolution of 0.001, radii 5 and 5.0005 stay constant, and 5.002 clears the
  // flag.
  if (_constantRadius && _radii.Size() > 1) {
    const double resolution = _support && _support->GetFactory() ? _support->GetFactory()->GetResolution(0) : 0.0;
    // A difference that equals the resolution up to the rounding of the
    // radii themselves is not below it.
    const double a = _radii[1]->GetRadius(), b = radius->GetRadius();
    const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a), std::fabs(b));
    // Written as a negated test so that a NaN radius also counts as different.
    if (!(std::fabs(a - b) < resolution - rounding)) _constantRadius = 0;
  }
  return true;
}

bool KROEdgeRibbon::AddSpec(double value, KROEdge* edge) {
  // _radii holds plain pointers, so this list keeps the new radius alive; it stays here even when
  // the edge is refused.
  _ownRadii.emplace_back(new KROFilletRadius(value, edge));
  return AddSpec(_ownRadii.back().get());
}

void KROEdgeRibbon::Set(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) {
  // The new body: live, and of the factory of the present support body.
  KROGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (_support) factory = _support->GetFactory();
  if (!KRORibIsLive(body, factory)) KRO_RIB_RAISE(KRORibNullCell);
  // The initial edges' images, each checked before anything changes: an
  // image the table holds must be live in the body's factory.
  const int32_t n = _initialEdges.Size();
  // All changes go into a copy, so a raise further down leaves _initialEdges as it was.
  KROListPtrKROEdge initial(_initialEdges);
  for (int32_t i = 1; i <= n; ++i) {
    KROEdge* e = initial[i];
    if (!e) continue;
    const KROListPtrKROGeometry images = journal ? journal->FindLasts(e) : KROListPtrKROGeometry();
    // An edge without a usable image keeps its place as null. If e1 becomes a and b and e2 has no
    // image, the list [e1, e2] turns into [a, null, b]. Without a journal or a table every entry
    // ends up null and no chain is built.
    initial[i] = nullptr;
    bool first = true;
    for (int32_t k = 1; k <= images.Size(); ++k) {
      KROEdge* image = dynamic_cast<KROEdge*>(images[k]);
      if (!image || !table || !table->Locate(image)) continue;
      if (!KRORibIsLive(image, body->GetFactory())) KRO_RIB_RAISE(KRORibNullCell);
      if (first)
        initial[i] = image;
      else
        initial.Append(image);
      first = false;
    }
  }
  // The chain propagated again in the new body; the edge ribbon takes it
  // only when every surviving initial edge lies in it (else 0x20008 and
  // nothing changed).
  KROBody* former = _support;
  // The former chains are moved aside rather than destroyed, so that a refusal can swap them back.
  std::vector<std::unique_ptr<Chain>> chains;
  chains.swap(_chains);
  KRODomain* shell = _initialShell;
  {
    // Refused: the ribbon keeps its former support and chains.
    KROScopeExit restore(KROOnError, [&] {
      _support = former;
      _chains.swap(chains);
      _initialShell = shell;
    });
    _support = body;
    for (int32_t j = 1; j <= n; ++j) {
      KROEdge* e = initial[j];
      if (!e) continue;
      // The first surviving edge starts the one new chain; the following ones are only checked
      // against it.
      if (_chains.empty()) {
        // An edge the new body does not hold lies in none of its chains.
        if (!body->HoldsCell(e)) KRO_RIB_RAISE(KRORibFilletBadTopology);
        Chain* chain = NewChain();
        Start(*chain, e);
        _initialShell = chain->shell;
      }
      bool in = false;
      for (int i = 1; i <= _chains[0]->propagation->GetNbEdges() && !in; ++i)
        in = _chains[0]->propagation->GetEdge(i) == e;
      if (!in) KRO_RIB_RAISE(KRORibFilletBadTopology);
    }
  }
  // Emptied only after the new chain has been accepted, since the restore above does not bring the
  // caches back.
  if (!_chains.empty()) {
    _macroEdges.RemoveAll();
    _orientations.RemoveAll();
  }
  _initialEdges = initial;
}

KROWire* KROEdgeRibbon::GetCleanEdgesWire() { return nullptr; }

// Puts the reference face first and returns true only if it had to swap. With F2 as reference,
// [F1, F2] becomes [F2, F1]. When both faces are references it raises; when neither is, it prints
// the message and returns false.
bool KROEdgeRibbon::SwapSup(KROListPtrKROFace& faces) {
  if (!_refFaces || faces.Size() < 2) return false;
  const bool a = _refFaces->Locate(faces[1]) != 0;
  const bool b = _refFaces->Locate(faces[2]) != 0;
  if (a == b) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "\n";
    out << "KROEdgeRibbon : Attention EdgeRibbon sans face de reference coherente !";
    out << "\n";
    out << "\n";
    if (a) KRO_RIB_RAISE(KRORibBadTopology);
    return false;
  }
  if (b) {
    KROFace* f0 = faces[1];
    faces[1] = faces[2];
    faces[2] = f0;
    return true;
  }
  return false;
}

void KROEdgeRibbon::Update(KROPLXJournalList* journal) {
  if (!_refFaces || !journal) return;
  // The size is read before the loop because images are appended to the same list; they are not
  // looked up in their turn. The former faces stay in the list beside their images.
  const int32_t n = _refFaces->Size();
  for (int32_t i = 1; i <= n; ++i) {
    KROFace* face = (*_refFaces)[i];
    const KROListPtrKROGeometry images = journal->FindLasts(face);
    for (int32_t k = 1; k <= images.Size(); ++k) {
      KROFace* image = dynamic_cast<KROFace*>(images[k]);
      if (image && image != face) _refFaces->Append(image);
    }
  }
}

KROListPtrKROEdge KROEdgeRibbon::GetCleanEdges(KROBody*) { KRO_RIB_RAISE(kRibInternal); }

// One chain alone must hold all of the other ribbon's edges; edges spread over two chains do not
// count. Asking for the other's macro edge raises if a chain of that ribbon has not started.
bool KROEdgeRibbon::Contains(KROEdgeRibbon* other) {
  if (!other) return false;
  const KROListPtrKROEdge& theirs = other->GetMacroEdge();
  for (const std::unique_ptr<Chain>& c : _chains) {
    if (!c->started) continue;
    bool all = true;
    for (int32_t k = 1; k <= theirs.Size() && all; ++k) {
      bool in = false;
      for (int i = 1; i <= c->propagation->GetNbEdges() && !in; ++i) in = c->propagation->GetEdge(i) == theirs[k];
      all = in;
    }
    if (all) return true;
  }
  return false;
}

// Needs a support body, whose factory is read for each edge. Every macro edge must lead to the
// same shell, and that shell's location then decides the answer.
bool KROEdgeRibbon::IsOnSkinSupport() {
  const KROListPtrKROEdge& edges = GetMacroEdge();
  if (edges.Size() == 0) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KRODomain* shell = nullptr;
  for (int32_t k = 1; k <= edges.Size(); ++k) {
    KROTopologicalOperator op(_support->GetFactory());
    KROListPtrKROCell faces;
    op.GetBoundedCellsOnSide(edges[k], 0, faces, _support);
    KRODomain* s = nullptr;
    for (int32_t i = 1; i <= faces.Size() && !s; ++i)
      if (faces[i]->GetDimension() == 2) s = KROTopTools::GetShell(_support, static_cast<KROFace*>(faces[i]));
    if (!s || (shell && s != shell)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    shell = s;
  }
  // The shell cannot be null here: the list has at least one edge, and an edge without a shell has
  // raised in the loop.
  switch (shell->GetLocation()) {
    case 1:
    case -1:
      return false;
    case 3:
      return true;
    default:
      KRO_RIB_RAISE(KRORibFilletBadTopology);
  }
}
