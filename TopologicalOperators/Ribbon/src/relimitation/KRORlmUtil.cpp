// The relimitation utility of a nuplet end.
#include "KRORlmUtil.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORelimitationUtilities.h"
#include "KRORibErrors.h"
#include "KRORibVertexOnFaceIterator.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

KRORlmUtil::KRORlmUtil(KRORlmNuplet* nuplet, int end, KROParting* parting, int partingMask, int partingOption)
    : _nuplet(nuplet), _end(end), _parting(parting), _partingMask(partingMask), _partingOption(partingOption) {
  if (end != 1 && end != -1) KRO_RIB_RAISE(KRORibBadTopology);
  if (!nuplet) KRO_RIB_RAISE(KRORibBadTopology);
  _tool = nuplet->GetTool();
  auto* rlm = dynamic_cast<KRORlmTool*>(_tool);
  _skin = rlm ? rlm->GetSkinToRlm() : 0;
  if (_skin != 1 && _skin != 2) KRO_RIB_RAISE(KRORibBadTopology);
  const int k = 3 - _skin;
  _support = nuplet->GetSupp(k);
  _body = nuplet->GetSupportBody(k);
  const KROListPtrKRODomain& domains = _tool->GetSupportDomains();
  _shell = k <= domains.Size() ? domains[k] : nullptr;
  ReadRelimSupport();
}

void KRORlmUtil::ReadRelimSupport() {
  if (!_support) KRO_RIB_RAISE(KRORibBadTopology);
  _sign = _support->GetOrientation();
  _state = 1;
  _complement = nullptr;
  if (KROFace* initial = _support->GetOldSuppCell()) {
    _face = initial;
    _complement = _support->GetSuppCell();
    _state = 2;
  } else {
    _face = dynamic_cast<KROFace*>(_support->GetSuppCell());
    if (_support->GetSolType() & KRORibSolOutside) {
      _state = 2;
      _sign = -_sign;
    }
  }
  if (!_face) KRO_RIB_RAISE(KRORibBadTopology);
  if (_complement && _complement->GetDimension() != 2) KRO_RIB_RAISE(KRORibBadTopology);
  int16_t sense = 1;
  _good = static_cast<int16_t>(::GetGoodOrientation(_face, _body, _shell, 1, sense));
}

void KRORlmUtil::GetLoopAndDirection(KROCell* cell, KRODomain*& loop, int& direction) const {
  loop = GetLoop(_body, cell, _face);
  if (!loop) KRO_RIB_RAISE(KRORibBadTopology);
  int a = _sign;
  if (_state == 2) {
    if ((_end == 1 && _skin == 2) || (_end == -1 && _skin == 1)) a = -a;
  } else if ((_end == -1 && _skin == 2) || (_end == 1 && _skin == 1)) {
    a = -a;
  }
  direction = a == 1 ? 1 : -1;
  if (loop->GetLocation() == -1) direction = -direction;
  if (_tool->GetMacroTool() && _tool->GetMacroTool()->GetSideToKeep(1) == -1) direction = -direction;
  if (_inverted) direction = -direction;
}

KROVertex* KRORlmUtil::GetExtrapolationVertex(KROCell* start, KROEdge*& previous, KROEdge*& current, KROCell* stop,
                                              int* reason) {
  KRODomain* loop = nullptr;
  int direction = 0;
  GetLoopAndDirection(start, loop, direction);
  auto* rlm = dynamic_cast<KRORlmTool*>(_tool);
  const bool sharp = rlm ? rlm->CanSharpEdgesBeExtrapolated() : true;
  KRORibVertexOnFaceIterator walk(_body, _shell, start, _face, loop, direction, 1, _state == 2 ? 1 : 0,
                                  _state != 2 ? 1 : 0, 1, sharp ? 0 : 1, _parting);
  KROVertex* v = walk.GetNextVertex(stop, reason);
  current = walk.GetCurrentEdge();
  previous = walk.GetPreviousEdge();
  return v;
}

KROEdge* KRORlmUtil::GetAdjacentEdge(int direction, KROVertex* vertex) const {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(KRORibBadTopology);
  KRODomain* loop = nullptr;
  int d = 0;
  GetLoopAndDirection(vertex, loop, d);
  if (direction == -1) d = -d;
  KROListPtrKROCell edges;
  GetBnddEdgesOnFaceAndLoop(vertex, _face, loop, d, edges);
  if (edges.Size() != 1) KRO_RIB_RAISE(KRORibBadTopology);
  return static_cast<KROEdge*>(edges[1]);
}

int KRORlmUtil::GetCellLocation(KROCell* cell, KROVertex* vertex, KROCell* second) const {
  if (cell == vertex) return second == vertex ? 2 : 1;
  if (cell == second) return -1;
  if (second == vertex) return 2;
  KRODomain* loop = nullptr;
  int d = 0;
  GetLoopAndDirection(vertex, loop, d);
  KROVertex* v = vertex;
  // One turn of the loop at most: as many steps as it has edge uses.
  for (int32_t step = 0; step <= loop->GetNbCellUses(); ++step) {
    KROEdge* e = GetAdjacentEdge(1, v);
    if (e == second) return 1;
    if (e == cell) return -1;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    v = a == v ? b : a;
    if (v == second) return 1;
    if (v == cell) return -1;
    if (v == vertex) break;
  }
  return 0;
}

void KRORlmUtil::ComputePropagationDirection(KROVertex* vertex, KROFace* face, int& direction,
                                             KROTopSharpness& sharpness, KROEdge* edge) const {
  direction = 0;
  sharpness = KROTopSharpness();
  if (!edge) KRO_RIB_RAISE(KRORibBadTopology);
  const int16_t side = edge->GetMatterSide(_face);
  if (side != 1 && side != -1) KRO_RIB_RAISE(KRORibBadTopology);
  KROEvalGlobalSharpness(edge, _face, face, sharpness);
  if (sharpness.sharpness == 2) return;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  if (vertex != start && vertex != end) KRO_RIB_RAISE(KRORibBadTopology);
  direction = ((vertex == end && side == 1) || (vertex == start && side == -1)) ? 1 : -1;
  if (_complement) direction = -direction;
  if (sharpness.convexity == -1) direction = -direction;
}
