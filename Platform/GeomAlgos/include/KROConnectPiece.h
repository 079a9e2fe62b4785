#ifndef KROConnectPiece_h
#define KROConnectPiece_h
// One piece of a solution of the connect solver. Its tracks are the
// contacts on its supports (track i on support i); one parameter w serves
// the tracks, their pcurves, the centre and the blend surface's u: the
// length of the ball's centre path from the solution's start, or the
// tool's own unknown where it names one (a sweep's spine parameter; a
// parallel's guide parameter scaled by the parallel's speed at the piece's
// start). A limitation narrows the range and keeps the parameter.
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"

class KROFilletSurface;
class KROGeoFactory;
class KROGeometry;
class KROPCurve;
class KROSurface;

class KRO_GEOMALGOS_EXPORT KROConnectPiece {
 public:
  ~KROConnectPiece();
  KROConnectPiece(const KROConnectPiece&) = delete;
  KROConnectPiece& operator=(const KROConnectPiece&) = delete;

  // The parameter range [w0, w1] of the piece (w0 = 0 until a limitation
  // on the length of the centres' path; on a tool's unknown, where the
  // unknown starts, scaled as GetParameterMap says).
  void GetRange(double& w0, double& w1) const;
  // Limits the piece to [w0, w1] inside its range, the parameter kept; a
  // loop limited to less than its whole turn is a loop no longer. An empty
  // range or one outside raises KROGeoOpInError "GeoOpInValue". The tracks
  // built afterwards span the new range.
  void Limit(double w0, double w1);
  // 1 when the piece is a loop (its end is its start).
  int IsClosed() const;
  // The sense of track 0 or 1 along the piece's parameter: 1, or 2 for a
  // loop. Another index raises KROGeoOpInError "GeoOpInIndex".
  int GetSense(int track) const;
  // The side of the blend on track i: +1 when, seen from the side of the
  // support the ball lies on, the blend is on the left of the track run in
  // its sense, -1 on its right.
  int GetSide(int track) const;
  // The contact of track i at parameter w: its parameters on support i. A
  // parameter outside the range (beyond the resolution) raises
  // KROGeoOpInError "GeoOpInValue".
  KROSurParam GetPointOnTrack(int track, double w) const;
  // The parameter on track `to` matching w on track `from`: every track
  // shares the piece's parameter, so the same w (checked as above).
  double GetParamOnTrack(int from, double w, int to) const;
  // 1 when the first parameter u of contact `track` (as GetPointOnTrack
  // gives it) runs affinely with the piece's parameter, w = scale u + offset
  // over the whole range (a parallel's pieces on the guide's own parameter,
  // a guide read on no surface); 0 otherwise (scale 1, offset 0), and after
  // a deformation. Another index raises KROGeoOpInError "GeoOpInIndex".
  int GetParameterMap(int track, double& scale, double& offset) const;
  // The geometry of track i, created in the factory, over the range: a
  // merged edge curve whose reference is the 3D contact curve and whose
  // second member is the contact's pcurve on support i, both on the piece's
  // parameter (the pcurve from the same approximation as the blend surface,
  // within a tenth of the resolution; a tool without a blend surface makes
  // a line or a circle of a track running straight or round at unit speed,
  // and a pline or a pcircle of its pcurve, mapped affinely from the piece's
  // parameter, where the contacts allow); or, when the contact stays within
  // the resolution of one point, a macro point holding that point on
  // support i. A failed approximation raises KROGeoOpIntError
  // "GeoOpIntApproximation" and creates nothing.
  KROGeometry* BuildTrack(int track) const;
  // The middle contact's track of a full round (its second support, which
  // the sections pass through between their ends), built as BuildTrack
  // builds a track without blend surface, on the piece's parameter; null
  // for the pieces of other tools.
  KROGeometry* BuildMiddleTrack() const;
  // Moves the ends of the piece: start[i] (end[i]) are new parameters of
  // contact i on support i at the start (end) of the range, null keeping
  // the contact. Each section is moved by the share of the two end moves
  // its parameter gives (linear along the range, in the supports'
  // parameters), so an end not moved keeps its section; the tracks stay on
  // their supports, the centre of a moved section is the mean of the
  // supports' offsets at its contacts. Answers 0. Parameters off the
  // supports' maximal limits or not finite raise KROGeoOpInError
  // "GeoOpInValue", the piece unchanged.
  int Deform(const KROSurParam* const start[2], const KROSurParam* const end[2]);
  // The twist test over [w0, w1] (parameters of track `track`): 0 when
  // the sections keep their sense there; otherwise the blend folds back on
  // one side, where the centre's path runs back against the other track
  // (the ball larger than that support's curvature allows): 1 names support
  // 0, 2 support 1. Pieces of a connect end at twists, so a range inside a
  // piece is twisted all along or nowhere.
  int IsTwisted(double w0, double w1, int track) const;
  // The centre of the section at w (a sweep segment's: the segment's
  // middle).
  KROMathPoint GetCentre(double w) const;

  // The numbered queries of a sweep segment's piece, with G the guide
  // point, P its foot on the skin, N the skin's normal and o its
  // orientation, Γ the spine:
  //   1 (integer) the guide's side, the sign of o (G - P).N: +1 or -1, 2
  //     when it changes along the piece, 0 when the guide lies on the skin;
  //   2 (integer) the guide's sense along the spine, the sign of G'.Γ':
  //     +1 or -1, 2 when it changes along the piece;
  //   3 (real) the segment's length |G - P| at the start of the piece;
  //   4 (parameters) the spine's parameters at the start, at each change of
  //     side and at the end, increasing;
  //   5 (one integer per interval of query 4) the side on each.
  // The pieces of other tools raise KROGeoOpInError "GeoOpInTool", a query
  // of another number or kind "GeoOpInValue".
  int QueryInteger(int number) const;
  double QueryReal(int number) const;
  std::vector<double> QueryParameters(int number) const;
  std::vector<int> QueryPerInterval(int number) const;

  // The blend surface over [w0, w1] inside the range, created in the
  // factory (u: the piece's parameter, v from 0 on support 0 to 1 on
  // support 1), accurate to a tenth of the resolution; orientation +1 when
  // its normal Su x Sv points to the centres of its circular isos, else -1.
  // The four pcurves on it (PLines, created too), in order: along the
  // border on support 0, across the start, along the border on support 1,
  // across the end, each with its limits; across an end whose section is a
  // point (a ball of radius 0) there is none (null, empty limits). A range not inside the piece's
  // raises KROGeoOpInError; a failed approximation raises KROGeoOpIntError
  // "GeoOpIntApproximation" and creates nothing.
  KROFilletSurface* ComputeSurface(double w0, double w1, KROPCurve* pcurves[4], int& orientation,
                                   KROCrvLimits limits[4]) const;
  // The same over [w0, w1] read on track `track` (every track shares the
  // piece's parameter), the pcurves along the borders in the order border1,
  // border2 (the tracks 0 and 1, either first), and with the degeneracy
  // code of the face it bounds: bit 1 (2) set when border 1 (2) is a curve,
  // 4 (8) when the start (end) is; a border or an end without its bit has
  // no pcurve (null, empty limits). The code kUnknownDegeneracy (255) keeps
  // every pcurve the surface has. Other track or border indices raise
  // KROGeoOpInError "GeoOpInIndex", another code "GeoOpInValue".
  static constexpr long kUnknownDegeneracy = 255;
  KROFilletSurface* ComputeSurface(double w0, double w1, int track, long code, int border1, int border2,
                                   KROPCurve* pcurves[4], int& orientation, KROCrvLimits limits[4]) const;

 private:
  friend class KROConnect;
  struct Data;
  explicit KROConnectPiece(std::unique_ptr<Data> data);
  std::unique_ptr<Data> _d;
};
#endif
