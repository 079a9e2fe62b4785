// Zipping of two edge chains from their common vertex.
#include "KROZipEdges.h"

#include <algorithm>

#include "KROBody.h"
#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROFilletErrors.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// The current edge of one chain as the zipping sees it.
struct ChainEdge {
  KROEdge* edge = nullptr;
  int orientation = 1;  // +1: the chain runs along the edge
  KROVertex* far = nullptr;
  KROEdgeCurve* curve = nullptr;
  int16_t curveOrientation = 1;
  int sense = 1;  // the chain's direction on the curve
  double low = 0.0, high = 0.0;
  double farParam = 0.0;
};

// Positions count from 1. An edge that does not touch the current vertex raises, so both chains
// must stay connected from the shared start. An edge closed on one vertex matches the first test
// and is read forward.
ChainEdge Read(KROListPtrKROEdge& chain, int position, KROVertex* current) {
  ChainEdge c;
  c.edge = position >= 1 && position <= chain.Size() ? chain[position] : nullptr;
  if (!c.edge || !current) KRO_FILLET_RAISE(KROFilletBadNuplet);
  KROVertex *first = nullptr, *second = nullptr;
  c.edge->GetVertices(&first, &second);
  if (first == current) {
    c.far = second;
  } else if (second == current) {
    c.orientation = -1;
    c.far = first;
  } else {
    KRO_FILLET_RAISE(KROFilletZipFailure);
  }
  c.curve = c.edge->GetCurve(&c.curveOrientation);
  KROCrvParam p1, p2;
  if (!c.curve || !c.edge->GetVerticesParamsOnEdgeCurve(&p1, &p2)) KRO_FILLET_RAISE(KROFilletZipFailure);
  // Two reversals cancel: an edge walked backward (-1) on a curve it runs against (-1) gives +1,
  // so its far end is at the high parameter.
  c.sense = c.orientation * c.curveOrientation;
  c.low = std::min(p1.GetParam(), p2.GetParam());
  c.high = std::max(p1.GetParam(), p2.GetParam());
  c.farParam = c.sense > 0 ? c.high : c.low;
  return c;
}

KROMathPoint At(const KROCurve* curve, double t) {
  KROMathPoint p;
  curve->Evaluate(t, &p);
  return p;
}

}  // namespace

KROZipEdges::KROZipEdges(KROListPtrKROEdge& chainA, KROBody* bodyA, KROListPtrKROEdge& chainB, KROBody* bodyB,
                         KROGeoFactory* factory, KROPLXJournalList* journal)
    : _chainA(chainA), _chainB(chainB), _factory(factory), _bodyA(bodyA), _bodyB(bodyB), _journal(journal) {}

KROZipEdges::~KROZipEdges() {
  _factory = nullptr;
  _start = nullptr;
  _journal = nullptr;
}

// Ignored once the run has begun.
void KROZipEdges::SetInit(KROVertex* start) {
  if (!_run) _start = start;
}

void KROZipEdges::Run() {
  if (_run) return;
  // Set before any work, so a run that raised is not started again on chains it has partly
  // changed.
  _run = true;
  _cursor = 0;
  if (!_factory) KRO_FILLET_RAISE(KROFilletBadNuplet);
  const double resolution = _factory->GetResolution();
  KROVertex* current = _start;
  int position[2] = {1, 1};
  KROListPtrKROEdge* chains[2] = {&_chainA, &_chainB};
  KROBody* bodies[2] = {_bodyA, _bodyB ? _bodyB : _bodyA};
  // Sizes are read afresh each turn because a split lengthens its chain. Edges left over in the
  // longer chain stay unzipped.
  while (position[0] <= _chainA.Size() && position[1] <= _chainB.Size()) {
    ChainEdge c[2] = {Read(_chainA, position[0], current), Read(_chainB, position[1], current)};
    // One edge curve for the common stretch of the two curves.
    const KROCrvLimits limitsA(c[0].low, c[0].high), limitsB(c[1].low, c[1].high);
    KROEdgeCurve* common = KROTryConfusionCrvCrv(_factory, c[0].curve, limitsA, c[1].curve, limitsB, resolution);
    if (!common) KRO_FILLET_RAISE(KROFilletZipFailure);
    const int16_t commonVsA = common->GetOrientation(c[0].curve);
    KROCrvLimits range;
    common->GetLimits(range);
    // The end of the common range in the direction chain A walks, whichever way the common curve
    // runs.
    const KROCrvParam mergedEnd = commonVsA * c[0].sense > 0 ? range.GetHigh() : range.GetLow();
    bool covered[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      KROCrvParam p;
      common->TransferParam(common, mergedEnd, c[k].curve, p);
      const double t = p.GetParam();
      // With sense +1 and a far end at 5, a merged end at 7 covers the edge and one at 3 does not.
      // The distance test below then accepts a shortfall within the resolution.
      covered[k] = c[k].sense > 0 ? c[k].farParam <= t : c[k].farParam >= t;
      if (!covered[k])
        covered[k] = At(c[k].curve, c[k].farParam).DistanceTo(At(c[k].curve, t)) <= resolution;
    }
    // Edges that already share their far vertex need no cut, even if only one tests as covered.
    if (c[0].far == c[1].far && (covered[0] || covered[1])) covered[0] = covered[1] = true;
    // Here the curves part before either edge ends, so no vertex could close the merged stretch.
    if (!covered[0] && !covered[1]) KRO_FILLET_RAISE(KROFilletZipFailure);
    // The longer edge is cut at the far end of the shorter one.
    for (int k = 0; k < 2; ++k) {
      if (covered[k]) continue;
      const ChainEdge& other = c[1 - k];
      KROCrvParam onCommon, onThis;
      common->TransferParam(other.curve, KROCrvParam(other.farParam, other.curve), common, onCommon);
      common->TransferParam(common, onCommon, c[k].curve, onThis);
      KROTopologicalOperator op(_factory, _journal, bodies[k]);
      KROEdge *first = nullptr, *second = nullptr;
      op.SplitEdge(c[k].edge, KROCrvParam(onThis.GetParam(), c[k].curve), &first, &second);
      if (!first || !second) KRO_FILLET_RAISE(KROFilletZipFailure);
      KROListPtrKROEdge& chain = *chains[k];
      chain[position[k]] = first;
      // The piece touching the current vertex must stay at this position. For a reversed edge at
      // position 3, the second piece goes in at 3 and pushes the first to 4; the remainder is
      // zipped next turn.
      chain.InsertAt(c[k].orientation > 0 ? position[k] + 1 : position[k], second);
      c[k] = Read(chain, position[k], current);
    }
    // The edge of chain A takes the common edge curve, its vertices points
    // on it.
    KROEdge* kept = c[0].edge;
    KROCrvParam ends[2];
    // Read before the curve is replaced, since these parameters belong to the old curve and are
    // transferred from it below.
    kept->GetVerticesParamsOnEdgeCurve(&ends[0], &ends[1]);
    KROVertex* vertices[2] = {nullptr, nullptr};
    kept->GetVertices(&vertices[0], &vertices[1]);
    // If the common curve opposes A's curve (-1) and the edge opposes it too (-1), the edge
    // follows the common curve (+1).
    kept->SetCurve(common, static_cast<int16_t>(commonVsA * c[0].curveOrientation));
    for (int k = 0; k < 2; ++k) {
      KROCrvParam onCommon;
      common->TransferParam(c[0].curve, ends[k], common, onCommon);
      KROPointOnEdgeCurve* point = _factory->CreatePointOnEdgeCurve(common, onCommon, common);
      if (KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(vertices[k]->GetPoint())) macro->AddPoint(point);
      vertices[k]->SetGeometryOnEdge(kept, static_cast<int16_t>(k == 0 ? 1 : -1), point);
    }
    KROTopologicalOperator op(_factory, _journal, _bodyA);
    op.MergeEdges(kept, c[1].edge, c[0].orientation != c[1].orientation ? 1 : 0);
    ++position[0];
    ++position[1];
    // Taken from the kept edge after the merge, so the next pair is read from the vertex it now
    // ends on.
    kept->GetVertices(c[0].orientation > 0 ? nullptr : &current, c[0].orientation > 0 ? &current : nullptr);
  }
}

// At the end it returns 0 and rewinds, so a further call starts again at the first edge.
int KROZipEdges::NextEdge() {
  Run();
  if (++_cursor <= _chainA.Size()) return 1;
  _cursor = 0;
  return 0;
}

// Called before any advance, it selects the first edge, and the next advance then moves to the
// second. Null when chain A is empty.
KROEdge* KROZipEdges::GetEdge() {
  Run();
  if (_cursor == 0) _cursor = 1;
  return _cursor >= 1 && _cursor <= _chainA.Size() ? _chainA[_cursor] : nullptr;
}
