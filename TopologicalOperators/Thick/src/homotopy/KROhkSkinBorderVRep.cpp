// The skin-border vertex reps of a thickness run: at a vertex rep of a
// vertex on a skin's free border, the two border edges that meet there and
// the skin-border vertex reps at their other ends.
#include <cstdlib>

#include "KROEdge.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSkinBorder.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSkinBorderVRep";

// The context, once the vertex rep is known to take a skin-border vertex
// rep: refused before the element joins its chain.
KROhkContext* Checked(KROhkContext* context, KROhkVertexRep* vertexRep) {
  if (!context || !vertexRep || vertexRep->GetSkinBorderVRep()) KROhkFail(12511, kUnit);
  return context;
}

[[noreturn]] void NonManifold(int point) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG));
  std::abort();
}

void Name(KROPLXOutput& out, const KROhkAlgoElt* element) {
  if (element)
    out << "<" << element->GetShortClassName() << "#" << element->GetNumber() << ">";
  else
    out << "0";
}
}  // namespace

KROhkSkinBorderVRep::KROhkSkinBorderVRep(KROhkContext* context, KROhkVertexRep* vertexRep)
    : KROhkAlgoElt(Checked(context, vertexRep), context ? context->GetChain(KROhkContext::Skbv) : nullptr),
      _vRep(vertexRep) {
  vertexRep->SetSkinBorderVRep(this);
}

KROhkSkinBorderVRep::~KROhkSkinBorderVRep() {
  Clean();
  // Neighbours name each other (the two ends of one border edge): those
  // that stay forget this one.
  KROhkChainMaster* chain = GetChain();
  if (!chain || chain->GetBulkDelete()) return;
  for (KROhkSkinBorderVRep* other : _neighborSkbv)
    if (other && other != this)
      for (KROhkSkinBorderVRep*& back : other->_neighborSkbv)
        if (back == this) back = nullptr;
}

KROhkSkinBorderVRep* KROhkSkinBorderVRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkSkinBorderVRep>(element, KROhkContext::Skbv);
}

void KROhkSkinBorderVRep::SetBorderEdge(int side, KROEdge* borderEdge, KROhkSkinBorderVRep* neighbour) {
  if (side != 0 && side != 1) NonManifold(12512);
  if (_borderEdge[side] && _borderEdge[side] != borderEdge) NonManifold(12513);
  if (_neighborSkbv[side] && neighbour && _neighborSkbv[side] != neighbour) NonManifold(12514);
  if (!_borderEdge[side]) _borderEdge[side] = borderEdge;
  if (!_neighborSkbv[side]) _neighborSkbv[side] = neighbour;
}

KROEdge* KROhkSkinBorderVRep::GetBorderEdge(int side) const {
  if (side != 0 && side != 1) KROhkFail(12515, kUnit);
  return _borderEdge[side];
}

KROhkSkinBorderVRep* KROhkSkinBorderVRep::GetNeighbor(int side) const {
  if (side != 0 && side != 1) KROhkFail(12516, kUnit);
  return _neighborSkbv[side];
}

void KROhkSkinBorderVRep::Clean() {
  if (_vRep && _vRep->GetSkinBorderVRep() == this) _vRep->SetSkinBorderVRep(nullptr);
  _vRep = nullptr;
}

void KROhkSkinBorderVRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _VRep  = ";
  Name(out, _vRep);
  out << "\n             _BorderEdge   = [ tags.";
  for (int side = 0; side < 2; ++side)
    out << (side ? " , " : " ") << (_borderEdge[side] ? static_cast<long>(_borderEdge[side]->GetPersistentTag()) : 0L);
  out << " ]\n             _NeighborSkbv = [ ";
  for (int side = 0; side < 2; ++side) {
    if (side) out << " , ";
    Name(out, _neighborSkbv[side]);
  }
  out << " ]\n";
}
