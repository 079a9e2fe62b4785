// Where an edge's use in a face holds its pcurve.
#include "KROUseEdgeCurve.h"

#include "KROBrepInternal.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROKindCast.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"

namespace kro_kernel {

// Finds the edge curve that holds the pcurve of an edge's use in a face, and reads a point's
// parameter on a held curve. The holder is the edge's own curve or, failing that, the edge curve
// under the use's start point, accepted only if its first curve is the edge's curve with
// orientation 1.
KROEdgeCurve* UseHolder(KROEdgeCurve* curve, const KROGeometry* start, const KROCurve* pcurve) {
  if (!curve || !pcurve) return nullptr;
  if (curve->IsHolding(pcurve)) return curve;
  const KROPointOnEdgeCurve* p = KROKindCast<const KROPointOnEdgeCurve>(start);
  KROEdgeCurve* own = p ? p->GetEdgeCurve() : nullptr;
  if (!own || own == curve || own->GetNbCurves() < 1 || own->GetCurve(1) != curve ||
      own->GetCurveOrientation(1) != 1 || !own->IsHolding(pcurve))
    return nullptr;
  return own;
}

}  // namespace kro_kernel

KROEdgeCurve* KROGetUseEdgeCurve(const KROEdge* edge, KROFace* face, int16_t side) {
  if (!edge || !face) return nullptr;
  KROPCurve* pcurve = edge->GetGeometryOnFace(face, side);
  if (!pcurve) return nullptr;
  KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
  edge->GetPointsOnFace(face, side, &start, &end);
  return kro_kernel::UseHolder(edge->GetCurve(), start, pcurve);
}

int KROParamOnHeldCurve(const KROEdgeCurve* holder, const KROPointOnEdgeCurve* point, const KROCurve* curve,
                        KROCrvParam& param) {
  if (!point || !curve) return 0;
  // The direct answer is preferred. Otherwise the point's parameter on its own edge curve is
  // transferred by the holder, which must hold both curves.
  if (point->GetParamOnCurve(curve, param)) return 1;
  const KROEdgeCurve* on = point->GetEdgeCurve();
  KROCrvParam t(0.0);
  if (!holder || !on || !holder->IsHolding(curve) || !holder->IsHolding(on) || !point->GetParamOnCurve(on, t))
    return 0;
  holder->TransferParam(on, t, curve, param);
  return 1;
}
