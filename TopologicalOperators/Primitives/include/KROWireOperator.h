#ifndef KROWireOperator_h
#define KROWireOperator_h
#include <cstdint>
#include <memory>

#include "KROCrvLimits.h"
#include "KROGeoToTopOperator.h"

class KROCurve;
class KROEdge;
class KROMacroPoint;
class KROPointOnEdgeCurve;
class KROVertex;
class KROWire;

// A wire body from curves chained end to end in the given order, each with
// optional limits and orientation (1: the wire runs from the curve's low to
// its high limit, -1 backwards; found by the curve arrangement within the
// tolerance when not given). One closed curve used over its whole range (or
// one curve with ForceWireClosure) gives a closed wire of two edges split at
// the middle parameter; a line over its maximal limits an infinite edge.
// Two further constructors extend a one-wire body at an end vertex by a
// curve, or close an open one-wire body by a curve, at construction.
//
// Errors: KROTopOpInError "TopOpInNull" (0) for null or missing inputs,
// orientations other than 1 or -1 and empty limits given to the
// constructors; KROTopOpIntError "TopOpIntBadGeometry" (16) when Run meets a
// curve whose orientation could not be found (a gap above the tolerance).
class KRO_BREPOPS_EXPORT KROWireOperator : public KROGeoToTopOperator {
 public:
  // One curve between limits, with its orientation.
  KROWireOperator(KROGeoFactory* factory, KROCurve* curve, KROCrvLimits limits, int16_t orientation,
                  KROBody* target, KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // n curves with limits and orientations (all three arrays required).
  KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves, const KROCrvLimits* limits,
                  const int16_t* orientations, KROBody* target, KROBodyFreezeMode freeze,
                  KROPLXJournalList* journal);
  // n whole curves, orientations found by the arrangement.
  KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves, KROBody* target,
                  KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // n whole curves with orientations.
  KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves, const int16_t* orientations,
                  KROBody* target, KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // One whole curve.
  KROWireOperator(KROGeoFactory* factory, KROCurve* curve, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  // Extension of the one-wire body at its end vertex by the curve (a new
  // body; the input is unchanged). Raises KROTopOpIntError
  // "TopOpIntBadTopology" (15) when the vertex is not an end of the wire or
  // the curve does not start or end on it.
  KROWireOperator(KROGeoFactory* factory, KROBody* body, KROVertex* vertex, KROCurve* curve,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  // Closing of the open one-wire body by the curve joining its ends (a new
  // body; the input is unchanged): side 1 when the curve runs from the last
  // vertex to the first, -1 when it runs from the first to the last. A body
  // that is not one wire is reported on the error stream and gives an empty
  // result.
  KROWireOperator(KROGeoFactory* factory, KROBody* body, KROCurve* curve, int16_t side,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  ~KROWireOperator() override;
  KROWireOperator(const KROWireOperator&) = delete;
  KROWireOperator& operator=(const KROWireOperator&) = delete;

  // A chain of several curves is closed (its last vertex merged with its
  // first) only when this is called before Run.
  void ForceWireClosure() { _forcedClosure = 1; }
  // Builds the wire (unless built at construction) and hands it over; answers 0.
  int Run() override;
  // The wire built; completes the result body in freeze mode.
  KROWire* GetWire() const;

 private:
  void InitCurves(int count, KROCurve* const* curves, const KROCrvLimits* limits, const int16_t* orientations,
                  bool banner);
  void SingleCurveFlags();
  int IsCurveClosed(KROCurve* curve) const;
  void CurveRange(int i, KROCrvParam& low, KROCrvParam& high) const;
  void OrientCurves();
  void BuildChain();
  void BuildSingle();
  KROEdge* SingleEdge(KROCurve* curve, const KROCrvParam& low, const KROCrvParam& high, int16_t orientation);
  void Extend(KROBody* body, KROVertex* vertex, KROCurve* curve);
  void Close(KROBody* body, KROCurve* curve, int16_t side);
  KROWire* NewWire();

  KROEdge* _singleEdge = nullptr;
  KROVertex* _startVertex = nullptr;
  KROMacroPoint* _startMacro = nullptr;
  KROPointOnEdgeCurve* _startPoint = nullptr;
  KROVertex* _endVertex = nullptr;
  KROMacroPoint* _endMacro = nullptr;
  KROPointOnEdgeCurve* _endPoint = nullptr;
  std::unique_ptr<KROCurve*[]> _curves;
  int _count = 0;
  std::unique_ptr<KROCrvLimits[]> _limits;
  std::unique_ptr<int16_t[]> _orientations;
  int _builtAtConstruction = 0;
  int _closedCurve = 0;
  int _forcedClosure = 0;
  int _infiniteLine = 0;
};

#endif
