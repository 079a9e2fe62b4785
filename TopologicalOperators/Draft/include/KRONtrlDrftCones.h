#ifndef KRONtrlDrftCones_h
#define KRONtrlDrftCones_h
// The cone analysis of a run of neutral-line draft steps that share one
// solution: where along the run's track the draft surface (the rulings
// leaving the track at the draft angle to the pull, between the low and
// high heights of the draft extent) is regular, and which nuplet of the
// run holds a parameter of the track.
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROMathVector.h"

class KROCurve;
class KROGeoFactory;

// A regular piece of the draft surface along the track: its parameters on
// the track, its start and end flags (1 where the piece ends with the
// limits it was asked over, 0 where the surface stops being regular) and
// whether the surface degenerates on the track above it or below it.
struct KRONtrlDrftConePiece {
  double start = 0.0, end = 0.0;
  int startFlag = 0, endFlag = 0;
  bool twistAbove = false, twistBelow = false;
};

class KRO_BREPOPS_EXPORT KRONtrlDrftCones {
 public:
  // The regular pieces of the draft surface of `track` over `limits`
  // (increasing), with the pull, the angle in degrees, the draft extent
  // (low, high) and the parameters where the run's nuplets meet, at the
  // resolution r: a twist is a focal height within r of the track.
  // `trimmed` holds up to two attempts at the part of the run that lies
  // on the real faces (converted to the track, increasing): a piece that
  // twists and contains the first such part that it does not lie in
  // (within r over the mean speed of the track at the piece's ends) is
  // analysed again over that part alone; one piece found there splits it
  // in three (before, the part, after; the part's ends flagged 1), the
  // outer two dropped when shorter than r. The draft extent must have
  // both heights at least KROEpsg in magnitude, else KROTopOpIntError 15
  // "TopOpIntBadTopology"; what the platform's draft curve raises passes
  // through.
  static std::vector<KRONtrlDrftConePiece> GetPieces(KROGeoFactory* factory, KROCurve* track,
                                                     const KROMathVector& pull, double angle, double low,
                                                     double high, const KROCrvLimits& limits,
                                                     const std::vector<KROCrvParam>& params, double resolution,
                                                     const std::vector<KROCrvLimits>& trimmed);
};

#endif
