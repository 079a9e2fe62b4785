#ifndef KRODraftSurfaceComputer_h
#define KRODraftSurfaceComputer_h
// The draft surface of a generating pcurve: the ruled surface
// G(t) + v d(t), d(t) = P + tan(a) h(t), G the 3D image of the pcurve, P
// the unit pull direction, h(t) = P x G'(t) / |P x G'(t)| the unit
// horizontal normal to the generator (a positive angle leans the rulings
// to the side of P x G') and v the height along P. A straight generator
// gives a plane, a circle in a plane normal to P a cone (a cylinder at a
// zero angle), any other generator a spline surface of degree 1 in v. The
// surface handed over is a draft surface (KRODraftSurface) over that
// basis, its v the height.
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurParam.h"

class KRODraftSurface;
class KROMathSetOfPointsND;
class KROPCurve;

class KRO_GEOMALGOS_EXPORT KRODraftSurfaceComputer : public KROGeoOperator {
 public:
  ~KRODraftSurfaceComputer() override;

  // The three options (recorded; the callers set 1, 0, 0).
  void SetOptions(int first, int second, int third);
  void GetOptions(int& first, int& second, int& third) const;

  // Builds the surface between the low and high heights. Where the
  // rulings meet before a height is reached (a cone's apex; the focal
  // height of a curved generator), that height is cut there and the side's
  // diagnostic says on which side of the generator they meet: 3 on the side
  // of P x G' (the side positive angles lean to), 4 on the other; 0 when
  // the height is reached. Raises KROGeoOpIntError "GeoOpIntDraftTangent"
  // when the generator runs along P somewhere in its limits.
  void Run() override;
  // Side 0 (low height) or 1 (high height): -1 before the first run.
  int GetDiagnostic(int side) const;
  // The heights after the run (cut where the rulings meet).
  void GetHeights(double& low, double& high) const;
  // New heights: the surface's v limits follow when it is made.
  void SetHeights(double low, double high);

  // The surface (made in the factory by the first run; the same object
  // afterwards) and, when map is given, a new set of (pcurve parameter,
  // surface u) pairs of dimension 2, increasing in the pcurve parameter,
  // whose piecewise linear interpolation gives u within a tenth of the
  // resolution (the caller deletes it).
  KRODraftSurface* GetSurface(KROMathSetOfPointsND** map = nullptr);
  // The surface parameters of the generator's point at t (height 0).
  KROSurParam GetSurfaceParam(const KROCrvParam& t) const;
  // The ruling direction at t (its component along P is 1).
  KROMathVector GetRuling(double t) const;
  // The limits the surface would need to hold the point p (its nearest
  // point on the surface): low u, high u, low v, high v, each the current
  // limit or beyond it. Answers 1 when they differ from the current limits.
  int GetNewLimits(const KROMathPoint& p, double limits[4]) const;

  // Links this computer's ruling at `mine` with the other's at `theirs`:
  // both take the normalised mean of the two directions there (scaled to a
  // unit component along P). A spline surface is made again with its
  // rulings turned towards it, the turn fading linearly to the far end of
  // its range; planes and cones keep their exact rulings (their faces meet
  // their neighbours along the intersection the relimitation computes).
  // Raises KROGeoOpInError "GeoOpInNull" for a null or the same computer.
  void Link(KRODraftSurfaceComputer* other, double theirs, double mine);

  // The segment's direction given at creation (recorded: the surface's u
  // runs with the pcurve's parameter whatever it is).
  int GetDirection() const { return _direction; }
  // 1 plane, 2 cone (3 cylinder), 4 spline: the kind of the basis (0
  // before the run).
  int GetBasisKind() const { return _basis; }

 private:
  friend KRO_GEOMALGOS_EXPORT KRODraftSurfaceComputer* CreateDraftSurfaceComputer(
      KROGeoFactory*, KROPCurve*, int, const KROMathVector&, double, double, double, const KROCrvLimits&,
      const std::vector<KROCrvParam>*, KROSkillValue);
  KRODraftSurfaceComputer(KROGeoFactory* factory, KROPCurve* generator, int direction, const KROMathVector& pull,
                          double angle, double low, double high, const KROCrvLimits& limits,
                          const std::vector<double>& inner);
  KROMathVector RulingOf(double t) const;
  void Build();
  void Unlink(KRODraftSurfaceComputer* other);

  struct Junction {
    double t;
    KROMathVector ruling;
    KRODraftSurfaceComputer* other;
  };
  KROPCurve* _generator;
  int _direction;
  KROMathVector _pull;
  double _angle, _tan;
  double _low, _high, _lowAsked, _highAsked;
  double _t0, _t1;
  std::vector<double> _inner;
  int _options[3] = {0, 0, 0};
  int _diag[2] = {-1, -1};
  int _basis = 0;
  KRODraftSurface* _surface = nullptr;
  // u along the generator at height 0 (plane and cone), as pairs.
  std::vector<std::pair<double, double>> _map;
  // The plane's frame, or the cone's axis, for GetSurfaceParam.
  KROMathPoint _origin;
  KROMathVector _x, _y, _z;
  double _radius = 0.0, _vScale = 1.0;
  std::vector<Junction> _junctions;
};

// The computer of the pcurve over limits (its current limits when empty),
// with the segment's direction (+1 or -1, recorded), the pull direction,
// the angle (radians, |a| < pi/2), the low and high heights (low < 0 <
// high is usual; low < high required) and the parameters inside the
// limits where the segment's nuplets meet (kept as breaks of the spline).
// skill 0 runs at once. Raises KROGeoOpInError "GeoOpInNull" for a null
// factory or pcurve, "GeoOpInValue" for a null pull, an angle out of range,
// heights not increasing or non-finite values.
KRO_GEOMALGOS_EXPORT KRODraftSurfaceComputer* CreateDraftSurfaceComputer(
    KROGeoFactory* factory, KROPCurve* generator, int direction, const KROMathVector& pull, double angle,
    double low, double high, const KROCrvLimits& limits, const std::vector<KROCrvParam>* inner,
    KROSkillValue skill);

#endif
