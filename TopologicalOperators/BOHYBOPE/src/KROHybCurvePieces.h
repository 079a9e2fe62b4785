#ifndef KROHybCurvePieces_h
#define KROHybCurvePieces_h
// A wire built anew from pieces of curves in order, each between limits
// and run along (+1) or against (-1) its parameters: the wire extension
// and the segmentation make their results so.
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROWire.h"
#include "KROWireOperator.h"

namespace kro_hyb {

struct CurvePiece {
  KROCurve* curve;
  KROCrvLimits limits;
  int16_t orientation;
};

// The wire of the pieces, made in the target body, closed (its last vertex
// merged with its first) when asked; KROHybInternalError 0x20006 when none
// is made.
inline KROWire* BuildWireOfPieces(KROGeoFactory* factory, const std::vector<CurvePiece>& pieces, KROBody* target,
                                  bool closed = false) {
  std::vector<KROCurve*> curves;
  std::vector<KROCrvLimits> limits;
  std::vector<int16_t> orientations;
  for (const CurvePiece& p : pieces) {
    curves.push_back(p.curve);
    limits.push_back(p.limits);
    orientations.push_back(p.orientation);
  }
  KROWireOperator op(factory, static_cast<int>(pieces.size()), curves.data(), limits.data(), orientations.data(),
                     target, KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  KROWire* wire = op.GetWire();
  if (!wire) KRO_HYB_RAISE_INTERNAL(0x20006);
  return wire;
}

}  // namespace kro_hyb

#endif
