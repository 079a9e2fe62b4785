#include "KROBlendFillCorner.h"

KROBlendCornerEdge::~KROBlendCornerEdge() = default;

void KROBlendCornerEdge::SetFirstEnd(KROVertex* vertex, int32_t nuplet, int32_t support) {
  _vertices[0] = vertex;
  _nuplets[0] = nuplet;
  _supports[0] = support;
}

void KROBlendCornerEdge::SetSecondEnd(KROVertex* vertex, int32_t nuplet, int32_t support) {
  _vertices[1] = vertex;
  _nuplets[1] = nuplet;
  _supports[1] = support;
}

KROVertex* KROBlendCornerEdge::GetEnd(int end, int32_t& nuplet, int32_t& support) const {
  const int k = end == 2 ? 1 : 0;
  nuplet = _nuplets[k];
  support = _supports[k];
  return _vertices[k];
}

void KROBlendFillCorner::Set(const KROListPtrKROBlendCornerEdge& edges, KROVertex* vertex) {
  _edges = edges;
  _vertex = vertex;
}

int KROBlendFillCorner::Run() { return 0; }

void KROBlendFillCorner::GetEdgesOnRibbons(KROListPtrKROEdge& edges, KROListPtrKROTopRib& ribbons) const {
  edges = _edgesOnRibbons;
  ribbons = _ribbons;
}
