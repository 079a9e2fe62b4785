/*
 * Carries a debugging representation on a vertex or an edge as an opaque pointer plus callbacks
 * that know how to read it. Dumps and side queries pass that pointer back to the callback, and a
 * callback that is null makes the query answer a neutral value.
 */
#include "KRODebugAttributes.h"

KROPLXAttrId KROAttribVertexRep::_UAID("KROAttribVertexRep", "KROAttribVertexRep", &KROPLXAttribute::_UAID, 1);
KROPLXAttrId KROAttribEdgeRep::_UAID("KROAttribEdgeRep", "KROAttribEdgeRep", &KROPLXAttribute::_UAID, 1);

KROAttribVertexRep::KROAttribVertexRep(KROVertex* vertex, int32_t number, const void* rep, KRODebugDumpCallback dump)
    : _vertex(vertex), _number(number), _rep(rep), _dump(dump) {}

void KROAttribVertexRep::Dump(KROPLXOutput& out) const {
  if (_dump) _dump(_rep, out);
}

KROAttribEdgeRep::KROAttribEdgeRep(KROEdge* edge, int32_t number, const void* rep, KRODebugDumpCallback dump,
                                   KRODebugNbSidesCallback nbSides, KRODebugSideCallback side, const void* shown)
    : _edge(edge), _number(number), _rep(rep), _dump(dump), _nbSides(nbSides), _side(side), _shown(shown) {}

void KROAttribEdgeRep::Dump(KROPLXOutput& out) const {
  if (_dump) _dump(_rep, out);
}

int KROAttribEdgeRep::GetNbSides() const { return _nbSides ? _nbSides(_rep) : 0; }

int KROAttribEdgeRep::GetSide(int index, KROSurface** surface) const {
  KROSurface* s = nullptr;
  // Side 2 with a null surface is the answer without a callback or for an index outside 0 to
  // GetNbSides() - 1.
  const int side = !_side || index < 0 || index >= GetNbSides() ? 2 : _side(_rep, index, &s);
  if (surface) *surface = s;
  return side;
}
