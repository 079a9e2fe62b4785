#ifndef KROTopCorner_h
#define KROTopCorner_h
// Corners: the circles of a radius lying on a support shell tangent to two
// curves lying on it (either may be a single point, which the circle then
// passes at the radius). Each corner is one result: a closed wire on the
// shell, with its centre and its two tangency points. On request each
// circle is cut back to the arc between its tangency points (circle mode),
// and a single corner is joined with the two curves into one wire (support
// trimming mode 1).
//
// The centres are where the parallels of the two curves at the radius (a
// point's: the circle about it) meet; each circle is rolled about its
// centre from its first tangency point.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROTopMultiResult.h"

class KROBody;
class KROGeoFactory;
class KROMathPoint;
class KROPLXJournalList;

enum KROCircleMode : int32_t { KROCircleShortArc = 0, KROCircleLongArc = 1, KROCircleFull = 3 };

class KRO_BREPOPS_EXPORT KROTopCorner : public KROTopMultiResult {
 public:
  ~KROTopCorner() override;
  virtual long GetNumberOfCorners() = 0;
  virtual unsigned char BeginningCorner() = 0;
  virtual unsigned char NextCorner() = 0;
  // The current corner as a new body (the caller's), its creation reported
  // in the journal; null when the cursor stands on no corner.
  virtual KROBody* GetCorner(KROPLXJournalList* journal) = 0;
  // The current corner's sides on the two curves and 1; KROTopOpIntError
  // 15 "TopOpIntBadTopology" without a current corner.
  virtual void GetCurOrients(short& first, short& second, short& third) = 0;
  // The current corner's centre and the radius; 15 "TopOpIntBadTopology"
  // without a current corner.
  virtual void GetCenterRadius(KROMathPoint& centre, double& radius) = 0;
  // Side +1 (N x T of the curve) when 1 is given, else -1; the third
  // argument is not read. A point's side is always +1.
  virtual void SetOffsetOrientation(int first, int second, int third) = 0;
  virtual void GetOffsetOrientation(int& first, int& second, int& third) = 0;
  // All corners in one new body (the caller's), null without corner.
  // Errors: KROTopOpInError 45 "TopOpInCornerNotAvailable" (an unknown
  // circle mode), "TopOpInTrimmedCorner_ERR_6300" (trimming mode 1 with
  // several corners).
  virtual KROBody* GetResult() = 0;
  // 1: the single corner is joined with its two curves.
  virtual long SetSupportTrimmingMode(long mode) = 0;
  // Mode 2 is refused (answers 2, the mode unchanged); other values are
  // stored (answers 0). The two reals are not read.
  virtual long SetCircleMode(int32_t mode, double, double) = 0;
  virtual int32_t GetCircleMode(int32_t& mode, double&, double&) = 0;

 protected:
  explicit KROTopCorner(KROGeoFactory* factory);
};

// The operator on two curve bodies (a wire or a point each) and a support
// shell body, one domain each. Errors: KROTopOpInError 0 "TopOpInNull" (a
// null body), 12 "TopOpInNonConnectedBody" (a body without exactly one
// domain), 7 "TopOpInInvalidDimension" with "1" (a curve body of dimension
// above 1) or "2" (the support not of dimension 2). The caller deletes it.
KRO_BREPOPS_EXPORT KROTopCorner* CreateTopOpCorner(KROGeoFactory* factory, KROBody* first, KROBody* second,
                                                   KROBody* support, double radius, KROPLXJournalList* journal);

// 1 when no vertex of the wires of the body touches a sharp edge of the
// support (an edge between two of its faces whose normals differ), else 0.
KRO_BREPOPS_EXPORT int IsWireOnSmoothSupport(KROBody* wires, KROBody* support);

// The corner arc joined with the two curves it is tangent to: each curve
// cut at its tangency point, the part continuing the arc kept, all
// assembled into one wire (null when they do not make one).
KRO_BREPOPS_EXPORT void DoSmooth(KROGeoFactory* factory, KROBody* arc, KROBody* first, KROBody* firstTangency,
                                 KROBody* second, KROBody* secondTangency, KROPLXJournalList* journal,
                                 KROBody*& result);
// 0 when the smoothed body is one wire continuing the first curve without a
// kink; 1 not one wire; 2 the first curve not a wire; 3 a kink or a
// reversal where it meets the first curve.
KRO_BREPOPS_EXPORT long SmoothValidation(KROGeoFactory* factory, KROBody* smoothed, KROBody* first, KROBody* second);

#endif
