#ifndef KROM2PyxCurveBuilder_h
#define KROM2PyxCurveBuilder_h
// The edge curve a rebuilt edge rests on, with the edge's orientation on
// it: its two ends as points on the edge curve and as 3D points, its
// limits, its parameters on a surface and its length; and two services of
// the migration: the length of a curve between limits and an edge curve
// joining two curves.
#include <cstdint>

#include "KROListPtr.h"
#include "KROM2PyxExport.h"

class KROCrvLimits;
class KROCrvParam;
class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROMathPoint;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;
class KROSurParam;
class KROM2PyxCurveBuilder;

KRO_DECLARE_LISTPTR(KROM2PyxCurveBuilder);

class KRO_M2PYX_EXPORT KROM2PyxCurveBuilder {
 public:
  // orientation: +1 when the edge runs with the edge curve, -1 against.
  KROM2PyxCurveBuilder(KROEdgeCurve* edgeCurve, int orientation);
  ~KROM2PyxCurveBuilder();
  KROM2PyxCurveBuilder(const KROM2PyxCurveBuilder&) = delete;
  KROM2PyxCurveBuilder& operator=(const KROM2PyxCurveBuilder&) = delete;

  int GetOrientation() const { return _orientation; }
  KROEdgeCurve* GetEdgeCurve() const { return _edgeCurve; }
  // Makes the points at the edge curve's start and end once (in the
  // factory), each knowing its parameter on every curve of the edge curve.
  void BuildPoecs(KROGeoFactory* factory);
  // In the edge's sense ("0" where it starts, "1" where it ends); null
  // before BuildPoecs.
  KROPointOnEdgeCurve* GetPoec0() const;
  KROPointOnEdgeCurve* GetPoec1() const;
  const KROMathPoint* GetMathPoint0() const;
  const KROMathPoint* GetMathPoint1() const;
  // The edge curve's start or end limit, in the edge's sense.
  KROCrvParam GetLimit0() const;
  KROCrvParam GetLimit1() const;
  // This builder's end nearest to other's ends (the edge curve's start
  // when the smallest of the four distances involves it).
  const KROMathPoint* GetIntersectionPoint(const KROM2PyxCurveBuilder& other) const;
  // The end point on the edge curve nearest to point (the end's when tied).
  KROPointOnEdgeCurve* GetMatchingPoec(const KROMathPoint& point) const;
  double GetLength() const;
  // The edge's limits on a pcurve of the edge curve lying on surface
  // (pcurve, when null, is found and answered: none raises
  // KROInteropInternalError 0x20001), and the surface parameters there.
  void GetParamsOn(KROSurface* surface, KROPCurve*& pcurve, KROCrvParam& w0, KROCrvParam& w1, KROSurParam& s0,
                   KROSurParam& s1) const;

  // The length of curve between the limits' low and high parameters (its
  // current limits when null).
  static double GetCurveLength(const KROCurve* curve, const KROCrvLimits* limits = nullptr);
  // The edge curve over curve1 and curve2 with their limits, their ends
  // paired alike when the orientations agree, crosswise otherwise; made by
  // curve1's factory (none: KROInteropInternalError 0x20001).
  static KROEdgeCurve* MakeBasicEdgeCurve(KROCurve* curve1, int orientation1, KROCurve* curve2, int orientation2);

 private:
  int _orientation;
  KROEdgeCurve* _edgeCurve;  // the factory's
  // The points made by BuildPoecs, in factory: removed with the builder
  // when nothing uses them then (no vertex holds them).
  KROGeoFactory* _factory = nullptr;
  KROPointOnEdgeCurve* _poec0 = nullptr;
  KROPointOnEdgeCurve* _poec1 = nullptr;
  KROMathPoint* _point0 = nullptr;  // owned copies of the points' positions
  KROMathPoint* _point1 = nullptr;
};

// A list of builders, owning none.
class KRO_M2PYX_EXPORT KROM2PyxCurveBuilders : public KROListPtrKROM2PyxCurveBuilder {
 public:
  explicit KROM2PyxCurveBuilders(int initialSize = 0) : KROListPtrKROM2PyxCurveBuilder(initialSize) {}
  ~KROM2PyxCurveBuilders() override;
};

#endif
