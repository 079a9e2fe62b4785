#ifndef KROConnectFunctions_h
#define KROConnectFunctions_h
// The equations of the connect tools, each a function the continuation
// engine follows. Internal to the geometric operators.
#include <vector>

#include "KROContinuation.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROGeoFactory;
class KROPCurve;
class KROSurface;
class KROSurLimits;
class KROConnectTool;
class KROLaw;
class KROSurTo2DMapping;

namespace kro_platform {

// The equations of a connect tool between two supports, and the sections
// they make: a section has a centre (the ball's centre, or the guide point
// of a straight section) and one contact on each support. The solvers, the
// pieces and the blend surface read sections only through this interface.
// Contact i has parameters on its track surface (support i, or the face an
// edge support is read on), where the track's pcurve lies.
class KRO_GEOMALGOS_EXPORT KROConnectSection : public KROContinuationFunction {
 public:
  ~KROConnectSection() override;
  // The centre of the section at x.
  virtual bool SectionCentre(const double* x, double c[3]) const = 0;
  // Contact i (0 or 1) at x: its point and its parameters on its track
  // surface.
  virtual bool Contact(int i, const double* x, double p[3], double uv[2]) const = 0;
  virtual KROSurface* GetTrackSurface(int i) const = 0;
  // The orientation (+1 or -1) of track surface i: the side the section
  // lies on.
  virtual int GetOrientation(int i) const = 0;
  // Support i's signed value on the blend surface (radius times
  // orientation; 0 for an edge).
  virtual double GetSupportValue(int i) const = 0;
  // 1 when the sections are arcs about their centre, 0 when straight.
  virtual int GetCircularIsos() const { return 1; }
  // The box and the periods (0: none) of the unknowns given the limits of
  // the supports (two, or three for a full round). The default reads unknowns (u1, v1, u2, v2) on the
  // two track surfaces.
  virtual void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const;
  // The derivatives of the centre and of the contacts along the direction
  // t of the unknowns. The default differentiates the sections numerically.
  virtual bool Motion(const double* x, const double* t, double dc[3], double dp[2][3]) const;
  // The section at x: its centre c, its contacts p and their parameters
  // uv; the default asks SectionCentre and Contact in turn.
  virtual bool SectionOf(const double* x, double c[3], double p[2][3], double uv[2][2]) const;
  // The section at x (centre c, contacts p) and its motion along t at once;
  // the default asks SectionCentre, Contact and Motion in turn.
  virtual bool SectionMotion(const double* x, const double* t, double c[3], double p[2][3], double dc[3],
                             double dp[2][3]) const;
  // True when the unknowns start with the contacts' parameters (u1, v1, u2,
  // v2), so that a move of the contacts is a move of the unknowns.
  virtual bool HoldsContactParameters() const { return true; }
  // A contact the section passes through between its two ends (a full
  // round's middle support), with its parameters; false when there is none.
  virtual bool MiddleContact(const double* x, double p[3], double uv[2]) const;
  // The surface the middle contact lies on; null when there is none.
  virtual KROSurface* GetMiddleSurface() const { return nullptr; }
  // How far beyond a support's limits a section may reach (an extension
  // of the support grows its limits by this length); 0 for none.
  virtual double GetReach() const { return 0.0; }
  // Where the section is allowed: a margin below 0 inside, above 0 outside
  // (everywhere by default); false where it is not defined.
  virtual bool Margin(const double* x, double& margin) const;
  // Points near every section inside the limits of the two supports, from
  // which the solver traces them; objects made on the way are removed.
  virtual std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const = 0;
  // The unknown the pieces run on, when the tool names one (a sweep's
  // spine parameter); -1: the pieces run on the length of the centres'
  // path.
  virtual int PieceParameterUnknown() const { return -1; }
  // That unknown's value at x; false when there is none.
  bool PieceParameter(const double* x, double& w) const;
  // The rate of the piece's parameter along that unknown, read at a piece's
  // first point x: the piece runs on w = rate * unknown. 1 by default; 0 or
  // less (or not finite) when no rate is known there (1 is taken).
  virtual double PieceParameterRate(const double*) const { return 1.0; }
  // True when contact i's first parameter is that unknown itself (a guide
  // read on no surface), so that the map between the contact's parameter
  // and the piece's is affine and known.
  virtual bool ContactRunsOnPieceUnknown(int) const { return false; }
  // False when the sections are not cut where the centre's path turns back.
  virtual bool CutsAtTwists() const { return true; }
  // False when the sections make no blend surface (a sweep segment, a
  // curve mapping): the pieces then build no surface, no tracks and no side.
  virtual bool HasBlendSurface() const { return true; }
  // A copy of these sections with the range of curve support k (null when
  // support k is not a curve of theirs).
  virtual KROConnectSection* WithCurveLimits(int, double, double) const { return nullptr; }
  // A copy with the orientation of support k (null when it is fixed).
  virtual KROConnectSection* WithOrientation(int, int) const { return nullptr; }
  // Raises KROGeoOpInError when the sections cannot be traced over their
  // current ranges (a run is refused then); nothing by default.
  virtual void CheckBeforeRun() const {}
  // True when a solution found through these points runs against the
  // tool's own sense (a parallel along its guide, a corner circle about
  // the normal) and is to be reversed; false by default.
  virtual bool RunsBackward(const std::vector<std::vector<double>>&, bool /*closed*/) const { return false; }
  // The points and tangents of the one open run of solutions inside the
  // supports' limits, in closed form where the tool knows it (no march);
  // false otherwise, or where the run would leave the limits.
  virtual bool ClosedFormRun(const KROSurLimits[2], double /*res*/, double /*angular*/,
                             std::vector<std::vector<double>>& /*points*/,
                             std::vector<std::vector<double>>& /*tangents*/) const {
    return false;
  }
  // Reads the supports' maximal limits again (after an extension grew them).
  void RefreshLimits();

 protected:
  KROConnectSection() = default;
  // The supports whose maximal limits the sections read, in order.
  void SetDomainSurfaces(std::vector<const KROSurface*> surfaces);
  // True when (u, v) is finite and lies within the maximal limits of
  // domain surface k (periodic directions aside).
  bool InDomainOf(int k, double u, double v) const;

 private:
  struct Domain {
    const KROSurface* surface;
    double box[4];
    bool periodic[2];
  };
  std::vector<Domain> _domains;
};

// A ball of radius r touching two oriented surfaces: unknowns (u1, v1, u2,
// v2), equations C1 = C2 with C_i = S_i(u_i, v_i) + o_i r n_i(u_i, v_i), n_i
// the unit normal along Su x Sv. Its image is the ball's centre. Outside the
// surfaces' maximal limits (periodic directions aside) or where a normal is
// not defined the function has no value.
class KRO_GEOMALGOS_EXPORT KROConstantFilletFunction : public KROConnectSection {
 public:
  // Orientations are +1 or -1 and r > 0; anything else raises
  // KROGeoOpInError.
  KROConstantFilletFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, double r);
  ~KROConstantFilletFunction() override;
  int GetNbEquations() const override { return 3; }
  bool Value(const double* x, double* f) const override;
  bool Jacobian(const double* x, double* jac) const override;
  // The centres and their derivatives from one evaluation of each support.
  bool ValueAndJacobian(const double* x, double* f, double* jac) const override;
  bool Image(const double* x, double p[3]) const override;
  // The centre seen from support i (0 or 1) and its contact point.
  bool Centre(int i, const double* x, double centre[3], double contact[3] = nullptr) const;
  bool SectionCentre(const double* x, double c[3]) const override { return Centre(0, x, c); }
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override { return const_cast<KROSurface*>(_s[i]); }
  int GetOrientation(int i) const override { return _o[i]; }
  double GetSupportValue(int i) const override { return _o[i] * _r; }
  double GetReach() const override { return 2.0 * _r; }
  bool Motion(const double* x, const double* t, double dc[3], double dp[2][3]) const override;
  // From one evaluation of each support.
  bool SectionOf(const double* x, double c[3], double p[2][3], double uv[2][2]) const override;
  bool SectionMotion(const double* x, const double* t, double c[3], double p[2][3], double dc[3],
                     double dp[2][3]) const override;
  // One point of each curve where the supports' offsets meet.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  // Point, unit normal and their derivatives in u and v on support i.
  bool Frame(int i, double u, double v, double p[3], double n[3], double cu[3], double cv[3],
             double su[3] = nullptr, double sv[3] = nullptr) const;
  bool InDomain(int i, double u, double v) const;

  const KROSurface* _s[2];
  int _o[2];
  double _r;
};

// A ball of radius r rolling on a sharp edge and on an oriented surface:
// unknowns (t, u, v), the edge's parameter and the surface's; with C = S(u,
// v) + o r n(u, v) the centre, the equations |C - E(t)| = r and (C - E(t)).
// E'(t) = 0 (scaled to lengths). Contact 0 is E(t), read on the first
// bumper face through its pcurve (the pcurves share the edge's parameter);
// contact 1 is S(u, v). The ball belongs to the edge while its centre lies
// in the bumpers' open sector: seen along the edge, beyond both faces, away
// from each face's side of the edge. Bumper i's face lies on the left of
// the edge run in its sense when o_i = +1 (on its right when -1), seen from
// the side sigma_i (Su x Sv) of its surface points to.
class KRO_GEOMALGOS_EXPORT KROEdgeBallFunction : public KROConnectSection {
 public:
  // Null or foreign objects, pcurves not on surfaces, sides or orientation
  // other than +1 or -1 and r <= 0 raise KROGeoOpInError.
  KROEdgeBallFunction(const KROCurve* edge, const KROPCurve* p1, int o1, int sigma1, const KROPCurve* p2, int o2,
                      int sigma2, const KROSurface* s, int o, double r);
  // The edge's range (its current limits by default).
  void SetEdgeLimits(double t0, double t1);
  ~KROEdgeBallFunction() override;
  int GetNbEquations() const override { return 2; }
  bool Value(const double* x, double* f) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override;
  int GetOrientation(int i) const override { return i == 0 ? 1 : _o; }
  double GetSupportValue(int i) const override { return i == 0 ? 0.0 : _o * _r; }
  double GetReach() const override { return 2.0 * _r; }
  // t within the edge's range, (u, v) within the limits of support 1.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  bool HoldsContactParameters() const override { return false; }
  // The larger of the centre's heights over the two faces' sides of the
  // edge, over r: below 0 inside the open sector.
  bool Margin(const double* x, double& margin) const override;
  // Along the edge, split until each span is shorter than the radius and
  // turns by less than a quarter turn: from the middle of each, the centre
  // put on the sector's bisector at r from the edge, its foot on the
  // surface.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  bool Centre(double u, double v, double c[3]) const;
  // The edge's point and unit tangent at t, and the unit directions into
  // the two faces, normal to the edge.
  bool EdgeFrame(double t, double e[3], double tangent[3], double into[2][3]) const;

  const KROCurve* _edge;
  const KROPCurve* _p[2];
  int _side[2];  // o_i sigma_i: the face's side seen from Su x Sv
  double _range[2];
  const KROSurface* _s;
  int _o;
  double _r;
};

// Sections whose contacts are the first four unknowns (u1, v1, u2, v2) on
// two oriented surfaces, read within the surfaces' maximal limits (periodic
// directions aside).
class KRO_GEOMALGOS_EXPORT KROSupportPairSection : public KROConnectSection {
 public:
  ~KROSupportPairSection() override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override { return const_cast<KROSurface*>(_s[i]); }
  int GetOrientation(int i) const override { return _o[i]; }

 protected:
  // Orientations other than +1 or -1 raise KROGeoOpInError.
  KROSupportPairSection(const KROSurface* s1, int o1, const KROSurface* s2, int o2);
  // The point of support i at (u, v) and its unit normal along Su x Sv;
  // false outside the maximal limits or where there is no normal.
  bool Point(int i, double u, double v, double p[3], double n[3] = nullptr) const;
  // The unit directions on the supports away from their meeting along the
  // tangent t (unit), normal to it, each towards the side the other
  // support's orientation gives (P1 towards o2 n2, P2 towards o1 n1): a
  // ball of the same orientations touches there.
  void AwayFromMeeting(const double t[3], const double n1[3], const double n2[3], double w[2][3]) const;
  // The parameters of support i one linear step from (u, v) along the 3D
  // move d (least squares on Su, Sv); false where they are dependent.
  bool StepAlong(int i, double u, double v, const double d[3], double uv[2]) const;
  // The feet of g on the two supports (within their current limits): their
  // parameters, points and unit normals; false where one is not found.
  bool Feet(const double g[3], double foot[2][2], double p[2][3], double n[2][3]) const;
  // Below 0 when P1 - G lies towards o2 n2 and P2 - G towards o1 n1.
  double SideMargin(const double p1[3], const double p2[3], const double g[3], const double n1[3],
                    const double n2[3], double scale) const;

  const KROSurface* _s[2];
  int _o[2];
};

// A chamfer between two oriented surfaces: unknowns (u1, v1, u2, v2, a1,
// b1, a2, b2), the contacts P_i = S_i(u_i, v_i) and the guide point G =
// S1(a1, b1) = S2(a2, b2) on the supports' common curve, whose tangent is T
// = n1(G) x n2(G). Equations: the guide point on both supports, (P_i - G).
// T = 0, and the tool's distances (kind 3: |P_i - G| = d_i; kind 4: |P1 -
// G| = d1 and the ruling P1 P2 at the angle d2 to P1 G). Its centre is G;
// its sections are straight. The contacts belong to the side the supports'
// orientations give: P1 towards o2 n2, P2 towards o1 n1 (the side a ball
// of the same orientations would touch).
class KRO_GEOMALGOS_EXPORT KROChamferFunction : public KROSupportPairSection {
 public:
  // Orientations other than +1 or -1 raise KROGeoOpInError; the tool's
  // values are checked by the tool.
  KROChamferFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, double d1, double d2, int kind);
  ~KROChamferFunction() override;
  int GetNbEquations() const override { return 7; }
  bool Value(const double* x, double* f) const override;
  // The central differences of Value, each unknown moving only the point it
  // places (a contact, or the guide point and its normal on one support):
  // the other three are evaluated once.
  bool Jacobian(const double* x, double* jac) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  // The contacts' distances from the guide point together.
  double GetReach() const override;
  // The contacts within the limits, the guide point within the supports'
  // maximal limits.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  // Below 0 when both contacts lie on their side of the guide point.
  bool Margin(const double* x, double& margin) const override;
  // From a point of each curve where the supports meet, the contacts put
  // at their distances along the supports, normal to the curve.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  // The points the unknowns place, in their order: P1, P2, G on S1 with
  // its normal, G on S2 with its normal.
  struct Placed {
    double p[4][3];
    double n[2][3];
  };
  // Places point k (0 to 3) from its two unknowns.
  bool Place(int k, const double* x, Placed& at) const;
  // The equations at placed points.
  bool Equations(const Placed& at, double* f) const;

  double _d[2];
  int _kind;
};

// A chamfer guided by a curve Γ between two oriented surfaces: unknowns
// (u1, v1, u2, v2, s), the contacts P_i = S_i(u_i, v_i) in the plane normal
// to the curve at Γ(s), at the distances d_i from it: (P_i - Γ(s)).Γ'(s) =
// 0 and |P_i - Γ(s)| = d_i. Its centre is Γ(s); its sections are straight;
// the contacts belong to the side the orientations give, as a chamfer's.
class KRO_GEOMALGOS_EXPORT KROCurveChamferFunction : public KROSupportPairSection {
 public:
  KROCurveChamferFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, double d1, double d2,
                          const KROCurve* guide);
  ~KROCurveChamferFunction() override;
  int GetNbEquations() const override { return 4; }
  bool Value(const double* x, double* f) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  double GetReach() const override { return _d[0] + _d[1]; }
  // The contacts within the limits, s within the curve's limits.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  bool Margin(const double* x, double& margin) const override;
  // Along the curve, split until each span is shorter than the larger
  // distance and turns by less than a quarter turn: from the middle of each,
  // each contact put at its distance from the curve's foot on its support.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  // The curve's point and unit tangent at s.
  bool Guide(double s, double g[3], double t[3]) const;

  double _d[2];
  const KROCurve* _guide;
};

// A ball of variable radius along a spine Γ between two oriented
// surfaces: unknowns (u1, v1, u2, v2, w), w the spine's parameter, r(w) =
// R(M(w)) the radius; equations C1 = C2 with C_i = S_i + o_i r(w) n_i and
// (C1 - Γ(w)).Γ'(w) = 0 (the centre in the plane normal to the spine).
// Its centre is C1.
class KRO_GEOMALGOS_EXPORT KROVariableFilletFunction : public KROSupportPairSection {
 public:
  // Null laws or spine raise KROGeoOpInError "GeoOpInNull"; a radius law
  // negative or zero inside the spine's limits (checked on pieces of the
  // limits split until each is decided) raises KROGeoOpInError
  // "GeoOpInRadius".
  KROVariableFilletFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, const KROCurve* spine,
                            const KROLaw* radius, const KROLaw* mapping);
  ~KROVariableFilletFunction() override;
  int GetNbEquations() const override { return 4; }
  bool Value(const double* x, double* f) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  // o_i times the radius at the start of the spine's limits.
  double GetSupportValue(int i) const override;
  // Twice the larger radius at the spine's ends.
  double GetReach() const override;
  // The contacts within the limits, w within the spine's limits.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  // Along the spine, split until each span is shorter than the radius
  // there and turns by less than a quarter turn: from the middle of each,
  // the centre where it would be if the supports were their tangent planes
  // at the spine's feet.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;
  // The radius at the spine's parameter w and its derivative; false where
  // the laws give no finite value.
  bool Radius(double w, double& r, double* dr = nullptr) const;
  // The same ball with w within [t0, t1] (k = 2, the spine), a range inside
  // the spine's maximal limits over which the radius is proven positive
  // as at creation; null for another k. A range beyond the maximal limits
  // raises KROGeoOpInError "GeoOpInValue", a radius not proven positive
  // over it "GeoOpInRadius".
  KROConnectSection* WithCurveLimits(int k, double t0, double t1) const override;

 private:
  bool Guide(double w, double g[3], double t[3]) const;
  bool CentreOf(int i, const double* x, double r, double c[3]) const;
  void CheckRadiusSign() const;

  const KROCurve* _spine;
  const KROLaw* _radius;
  const KROLaw* _mapping;
  double _range[2];
};

// A ball of unknown radius touching three oriented surfaces (a full
// round): unknowns (u1, v1, u2, v2, u3, v3, r); equations C1 = C2 = C3 with
// C_i = S_i + o_i r n_i. Its centre is C1; contact 0 is on the first
// support, contact 1 on the third, the second support's contact lies
// between them on the section (the middle contact).
class KRO_GEOMALGOS_EXPORT KROTritangentFunction : public KROConnectSection {
 public:
  // Orientations other than +1 or -1 raise KROGeoOpInError.
  KROTritangentFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, const KROSurface* s3, int o3);
  ~KROTritangentFunction() override;
  int GetNbEquations() const override { return 6; }
  bool Value(const double* x, double* f) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  bool MiddleContact(const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetMiddleSurface() const override { return const_cast<KROSurface*>(_s[1]); }
  KROSurface* GetTrackSurface(int i) const override { return const_cast<KROSurface*>(_s[i == 0 ? 0 : 2]); }
  int GetOrientation(int i) const override { return _o[i == 0 ? 0 : 2]; }
  double GetSupportValue(int) const override { return 0.0; }
  bool HoldsContactParameters() const override { return false; }
  // The contacts within the limits of the three supports, r from 0.
  void GetBox(const KROSurLimits limits[3], double* low, double* high, double* period) const override;
  // -r: only balls of positive radius.
  bool Margin(const double* x, double& margin) const override;
  // From the points of each curve where the first two supports meet: the
  // centre on their bisector, at the radius the third support's tangent
  // plane at its foot asks for.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[3]) const override;

 private:
  bool Centre(int i, const double* x, double c[3], double n[3] = nullptr) const;

  const KROSurface* _s[3];
  int _o[3];
};

// A sweep segment between a skin, a guide curve and a spine: unknowns (u,
// v, t, w), the skin's parameters, the guide's and the spine's. With T the
// spine's unit tangent at Γ(w), G the guide point, P = S(u, v) and N the
// skin's unit normal: (G - Γ).T = 0 and (P - Γ).T = 0 (both in the plane
// normal to the spine) and (G - P).(N x T) = 0 (G on the normal of the
// skin's section by that plane). Contact 0 is P on the skin, contact 1 the
// guide point (its parameters (t, 0)); the centre is the segment's middle,
// so that solutions sharing their guide points stay apart. The pieces run
// on the spine's parameter.
class KRO_GEOMALGOS_EXPORT KROSweepSegmentFunction : public KROConnectSection {
 public:
  // Null or foreign objects are checked by the solver; an orientation other
  // than +1 or -1 raises KROGeoOpInError.
  KROSweepSegmentFunction(const KROSurface* skin, int o, const KROCurve* guide, const KROCurve* spine);
  ~KROSweepSegmentFunction() override;
  int GetNbEquations() const override { return 3; }
  bool Value(const double* x, double* f) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override { return i == 0 ? const_cast<KROSurface*>(_skin) : nullptr; }
  int GetOrientation(int i) const override { return i == 0 ? _o : 1; }
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  bool HoldsContactParameters() const override { return false; }
  int PieceParameterUnknown() const override { return 3; }
  bool CutsAtTwists() const override { return false; }
  bool HasBlendSurface() const override { return false; }
  // Support 1 the guide, 2 the spine.
  KROConnectSection* WithCurveLimits(int k, double t0, double t1) const override;
  // Support 0, the skin.
  KROConnectSection* WithOrientation(int k, int o) const override;
  // (u, v) within the skin's limits, t and w within the curves' ranges.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  // Along the spine, split until each span is shorter than a quarter of
  // the skin's extent and turns by less than a quarter turn: at the middle
  // of each, every guide point in the plane normal to the spine (the guide
  // split likewise, each sign change of its height over the plane bisected)
  // and every foot of the skin's normals through it.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;
  // The side of the guide: o (G - P).N.
  bool Side(const double* x, double& side) const;
  // The guide's sense against the spine's: G'(t).Γ'(w).
  bool Direction(const double* x, double& along) const;
  // |G - P|.
  bool Length(const double* x, double& length) const;

 private:
  bool Points(const double* x, double p[3], double n[3], double g[3], double gamma[3], double t[3]) const;
  double SkinExtent(const KROSurLimits& limits) const;

  const KROSurface* _skin;
  int _o;
  const KROCurve* _guide;
  const KROCurve* _spine;
  double _range[2][2];  // the guide's and the spine's
};

// A curve carried from a source surface onto a target by two flat
// mappings: unknowns (w, u, v), the pcurve's parameter and the target's;
// equations M_out(u, v) = M_in(P(w)). Contact 0 is the pcurve's point on
// the source, contact 1 (and the centre) the target's point.
class KRO_GEOMALGOS_EXPORT KROCurveMappingFunction : public KROConnectSection {
 public:
  // Mappings of other surfaces than the pcurve's and the target, mappings
  // of state 2 and orientations other than +1 or -1 raise KROGeoOpInError.
  KROCurveMappingFunction(const KROPCurve* curve, int og, const KROSurface* target, int ot,
                          const KROSurTo2DMapping* in, const KROSurTo2DMapping* out);
  ~KROCurveMappingFunction() override;
  int GetNbEquations() const override { return 2; }
  bool Value(const double* x, double* f) const override;
  bool Jacobian(const double* x, double* jac) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override;
  int GetOrientation(int i) const override { return _o[i == 0 ? 0 : 1]; }
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  bool HoldsContactParameters() const override { return false; }
  bool CutsAtTwists() const override { return false; }
  bool HasBlendSurface() const override { return false; }
  // Support 0, the pcurve.
  KROConnectSection* WithCurveLimits(int k, double t0, double t1) const override;
  // w within the pcurve's range, (u, v) within the target's limits.
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  // Along the pcurve, split until each span is shorter than a quarter of
  // the target's extent and turns by less than a quarter turn: the inverse
  // image of each middle on the target.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  const KROPCurve* _curve;
  const KROSurface* _target;
  int _o[2];
  const KROSurTo2DMapping* _in;
  const KROSurTo2DMapping* _out;
  double _range[2];
};

// A parallel of a guide curve on a target surface: unknowns (t, u, v), the
// guide's parameter and the target's; equations |S - G|^2 - D^2 = 0 and
// (S - G).G' = 0, D = D(L(t)) the distance law through the per-edge law.
// Contact 0 is the guide's point (on its own surface for a pcurve),
// contact 1 (and the centre) the parallel's point. The margin keeps the side N x G' (side +1)
// or the other, and with the twist check the parallel's tangent along G'.
class KRO_GEOMALGOS_EXPORT KROEuclidianParallelFunction : public KROConnectSection {
 public:
  // A guide that is not a pcurve lies on no surface: its contact's
  // parameters are (t, 0) and its track has no surface.
  KROEuclidianParallelFunction(const KROCurve* guide, int og, const KROSurface* target, int ot,
                               const KROConnectTool& tool);
  ~KROEuclidianParallelFunction() override;
  int GetNbEquations() const override { return 2; }
  bool Value(const double* x, double* f) const override;
  bool Jacobian(const double* x, double* jac) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int i) const override;
  int GetOrientation(int i) const override { return _o[i == 0 ? 0 : 1]; }
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  bool HoldsContactParameters() const override { return false; }
  bool CutsAtTwists() const override { return false; }
  bool HasBlendSurface() const override { return false; }
  bool Margin(const double* x, double& margin) const override;
  KROConnectSection* WithCurveLimits(int k, double t0, double t1) const override;
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  // The parallel runs along its guide: backward when its guide's parameter
  // falls.
  bool RunsBackward(const std::vector<std::vector<double>>& points, bool closed) const override;
  // The pieces run on the guide's parameter, scaled by the parallel's speed
  // over it at their start: w = |dS/dt| t. A parallel moving at a constant
  // rate along its guide (of a line, of a circle on a plane about its
  // axis, of a latitude on a surface of revolution about its axis) then
  // runs at unit speed along w, as its own line's or circle's parameter.
  int PieceParameterUnknown() const override { return 0; }
  double PieceParameterRate(const double* x) const override;
  bool ContactRunsOnPieceUnknown(int i) const override { return i == 0 && !_pguide; }
  // A circle guide (a circle, an edge curve of one, a pcircle of a plane
  // whose parameters are lengths of one scale) over a plane normal to its
  // axis, or a line guide (a line, an edge curve of one, a pline of a
  // plane) over a plane along it, at a constant distance: the parallel is
  // the concentric circle S = F + rho (G - C) / R in the plane, F the
  // centre's foot, rho = R +- sqrt(D^2 - h^2), or the line
  // S = G - h N +- sqrt(D^2 - h^2) N x T, h the guide's height over the
  // plane, the sign the side's (the margin read at the middle). A latitude
  // of a sphere, a cylinder or a cone (a circle about its axis, or a pline
  // of it at constant v): the latitude at v +- 2 R asin(D / 2R) on the
  // sphere, v +- D along a generatrix (the meridian's other generatrix
  // further than D from the guide), u following the guide's. A line's
  // points are its ends, a circle's at angle steps whose chords stay
  // within the resolution of the circle; each is checked on the equations
  // and inside the target's limits.
  bool ClosedFormRun(const KROSurLimits limits[2], double res, double angular,
                     std::vector<std::vector<double>>& points,
                     std::vector<std::vector<double>>& tangents) const override;
  // A distance law not proven positive over the guide's current range
  // (decided on the laws' pieces when the range is set) raises
  // KROGeoOpInError "GeoOpInValue".
  void CheckBeforeRun() const override;
  // Along the guide, split until each span is shorter than a quarter of the
  // target's extent and turns by less than a quarter turn: the feet on the
  // target of the point at the distance on the side, from each middle.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  bool Distance(double t, double& d, double& dd) const;
  // The closed-form run about a sphere's, a cylinder's or a cone's axis at
  // the constant distance d (see ClosedFormRun).
  bool LatitudeClosedFormRun(const KROSurLimits limits[2], double d, double res, double angular,
                             std::vector<std::vector<double>>& points,
                             std::vector<std::vector<double>>& tangents) const;
  const KROCurve* _guide;
  const KROPCurve* _pguide;  // the guide as a pcurve, or null
  const KROSurface* _target;
  int _o[2];
  const KROLaw* _distance;
  const KROLaw* _edgeLaw;
  int _side;
  bool _checkTwist;
  double _range[2];
  bool _positive = false;  // the distance law proven positive over the range
};

// A corner circle on a target surface: unknowns (u, v), the target's;
// equation side (|S - P|^2 - r^2) / 2 = 0. Contact 0 is the point P (at
// its foot's parameters on the target), contact 1 (and the centre) the
// circle's point. The circle runs counter-clockwise about N = Su x Sv for
// side +1.
class KRO_GEOMALGOS_EXPORT KROEuclidianCornerFunction : public KROConnectSection {
 public:
  KROEuclidianCornerFunction(const double point[3], const double foot[2], const KROSurface* target, int ot,
                             const KROConnectTool& tool);
  ~KROEuclidianCornerFunction() override;
  int GetNbEquations() const override { return 1; }
  bool Value(const double* x, double* f) const override;
  bool Jacobian(const double* x, double* jac) const override;
  bool Image(const double* x, double p[3]) const override { return SectionCentre(x, p); }
  bool SectionCentre(const double* x, double c[3]) const override;
  bool Contact(int i, const double* x, double p[3], double uv[2]) const override;
  KROSurface* GetTrackSurface(int) const override { return const_cast<KROSurface*>(_target); }
  int GetOrientation(int) const override { return _o; }
  double GetSupportValue(int) const override { return 0.0; }
  int GetCircularIsos() const override { return 0; }
  bool HoldsContactParameters() const override { return false; }
  bool CutsAtTwists() const override { return false; }
  bool HasBlendSurface() const override { return false; }
  void GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const override;
  bool RunsBackward(const std::vector<std::vector<double>>& points, bool closed) const override;
  // The feet on the target of eight points at the radius about the point's
  // foot, in the target's tangent plane there.
  std::vector<std::vector<double>> Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const override;

 private:
  double _p[3];
  double _foot[2];
  const KROSurface* _target;
  int _o;
  int _side;
  double _r;
};

// The function of a tool between two surfaces; null for tools whose
// equations are not built yet. Raises KROGeoOpInError on bad input.
KRO_GEOMALGOS_EXPORT KROConnectSection* KROCreateConnectFunction(const KROConnectTool& tool,
                                                                       const KROSurface* s1, int o1,
                                                                       const KROSurface* s2, int o2);

}  // namespace kro_platform
#endif
