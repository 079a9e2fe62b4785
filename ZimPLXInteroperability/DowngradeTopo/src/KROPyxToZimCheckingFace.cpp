// Loops of a newer face checked for closure.
#include "KROPyxToZimCheckingFace.h"

#include <memory>
#include <vector>

#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"

int CheckingFaceOperator::IsMaterialClosedWithinValue() const {
  if (!_face) return 0;
  // Each loop's pieces: where each starts and ends in the loop's sense.
  std::vector<std::vector<std::pair<KROMathPoint, KROMathPoint>>> loops;
  std::unique_ptr<KROBoundaryIterator> it(_face->CreateBoundaryIterator());
  int16_t side = 0, fresh = 0;
  KRODomain* loop = nullptr;
  while (KROCell* cell = it->Next(&side, &loop, &fresh)) {
    auto* edge = dynamic_cast<KROEdge*>(cell);
    KROCrvParam start, end;
    KROPCurve* pcurve = edge ? edge->GetGeometryOnFace(_face, side, nullptr, &start, &end) : nullptr;
    // A cell that is no edge, or a side of 0, also ends the check with 0.
    if (!pcurve || side == 0) return 0;
    const KROMathPoint a = pcurve->EvalPoint(start.GetParam()), b = pcurve->EvalPoint(end.GetParam());
    if (fresh || loops.empty()) loops.emplace_back();
    // On side -1 the ends are swapped: a pcurve running from a to b is walked from b to a.
    loops.back().emplace_back(side > 0 ? a : b, side > 0 ? b : a);
  }
  // The index wraps round, so with three pieces the last end is compared with the first start, and
  // a lone piece with itself. A gap equal to the value passes, and a face without loops gives 1.
  for (const auto& pieces : loops)
    for (size_t k = 0; k < pieces.size(); ++k)
      if (pieces[k].second.DistanceTo(pieces[(k + 1) % pieces.size()].first) > _value) return 0;
  return 1;
}
