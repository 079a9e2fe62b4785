#ifndef KROConnectTool_h
#define KROConnectTool_h
// The tools of the connect solver: a tool says which cross-section joins the
// supports (a ball of constant radius, a chamfer ruling, ...); the connect
// solver traces the sections the tool makes between its supports.
#include "KROGeomAlgosExport.h"

class KRO_GEOMALGOS_EXPORT KROConnectTool {
 public:
  virtual ~KROConnectTool();
  // The kind of section: 1 a ball of constant radius, 2 a chamfer, 3 a
  // ball of variable radius, 4 a sweep segment, 5 a curve mapping, 6 a
  // parallel of a curve, 7 a corner circle.
  virtual int GetType() const = 0;

 protected:
  KROConnectTool() = default;
  KROConnectTool(const KROConnectTool&) = default;
  KROConnectTool& operator=(const KROConnectTool&) = default;
};

// A ball of constant radius r rolling on the supports: its centre lies at r
// along the oriented normal of every support it touches, C = S_i + o_i r n_i.
// A radius of 0 stands for an unknown radius (the tritangent case, three
// supports). A negative or non-finite radius raises KROGeoOpInError.
class KRO_GEOMALGOS_EXPORT KROConstantFilletTool : public KROConnectTool {
 public:
  explicit KROConstantFilletTool(double radius);
  ~KROConstantFilletTool() override;
  int GetType() const override { return 1; }
  double GetRadius() const { return _radius; }

 private:
  double _radius;
};

class KROCurve;
class KROLaw;

// A chamfer: a straight section from a contact on each support, both in
// the plane through a guide point normal to the guide (the supports'
// common curve, or a given curve). Kind 3: contact i at distance d_i from
// the guide point. Kind 4: contact 1 at distance d1, the ruling from it at
// d2 degrees to the direction from contact 1 to the guide point. With a
// curve, the guide points are the curve's and the distances d1, d2 (kind 3).
// Values that are not finite or not positive, angles outside (0, 180), a
// kind other than 3 or 4 and a null curve raise KROGeoOpInError.
class KRO_GEOMALGOS_EXPORT KROChamferTool : public KROConnectTool {
 public:
  KROChamferTool(double d1, double d2, int kind);
  KROChamferTool(double d1, double d2, KROCurve* curve);
  ~KROChamferTool() override;
  int GetType() const override { return 2; }
  double GetValue(int i) const { return i == 0 ? _d[0] : _d[1]; }
  int GetKind() const { return _kind; }
  KROCurve* GetCurve() const { return _curve; }

 private:
  double _d[2];
  int _kind;
  KROCurve* _curve;
};

// A ball whose radius varies along a spine Γ: at the spine's parameter w
// its centre lies in the plane normal to the spine at Γ(w), its radius the
// radius law at the mapping law's value at w, r(w) = R(M(w)). Null
// arguments raise KROGeoOpInError; a radius law negative or zero inside
// the spine's limits raises KROGeoOpInError when the solver is made (zero
// at an end makes the ball a point there).
class KRO_GEOMALGOS_EXPORT KROVariableFilletTool : public KROConnectTool {
 public:
  KROVariableFilletTool(KROCurve* spine, KROLaw* radius, KROLaw* mapping);
  ~KROVariableFilletTool() override;
  int GetType() const override { return 3; }
  KROCurve* GetSpine() const { return _spine; }
  KROLaw* GetRadiusLaw() const { return _radius; }
  KROLaw* GetMappingLaw() const { return _mapping; }

 private:
  KROCurve* _spine;
  KROLaw* _radius;
  KROLaw* _mapping;
};

// A sweep segment: in the plane normal to a spine at Γ(w), the segment from
// the guide point G (where the guide curve crosses that plane) to a foot P
// = S(u, v) on the skin, where the skin's section by that plane has its
// normal through G. The skin, the guide and the spine are the supports of
// the connect solver (CreateConnect with a surface and two curves); its
// pieces answer the numbered queries of KROConnectPiece.
class KRO_GEOMALGOS_EXPORT KROSweepSegmentTool : public KROConnectTool {
 public:
  KROSweepSegmentTool();
  ~KROSweepSegmentTool() override;
  int GetType() const override { return 4; }
};

class KROSurTo2DMapping;

// A curve mapping: a curve drawn on a source surface, laid flat by M_in,
// carried onto a target surface laid flat by M_out: the section at the
// curve's parameter w is the target's point S(u, v) with M_out(u, v) =
// M_in(P(w)), P the curve's pcurve on the source. The mappings are read,
// not owned: they must outlive the tool and its solvers. Null mappings, or
// mappings of state 2, raise KROGeoOpInError.
class KRO_GEOMALGOS_EXPORT KROCurveMappingOpeTool : public KROConnectTool {
 public:
  KROCurveMappingOpeTool(const KROSurTo2DMapping* in, const KROSurTo2DMapping* out);
  ~KROCurveMappingOpeTool() override;
  int GetType() const override { return 5; }
  const KROSurTo2DMapping* GetMappingIn() const { return _in; }
  const KROSurTo2DMapping* GetMappingOut() const { return _out; }

 private:
  const KROSurTo2DMapping* _in;
  const KROSurTo2DMapping* _out;
};
// A parallel of a guide curve on a surface: the points S of the surface at
// the distance D(L(t)) from the guide point G(t), in the plane normal to
// the guide there, |S - G(t)| = D(L(t)) and (S - G(t)).G'(t) = 0: D the
// distance law read at the per-edge law's image of the guide's parameter. Side +1 keeps the points on
// the side N x G' of the guide, N = Su x Sv the surface's normal at S and
// G' the guide's own tangent; -1 the other side. With the twist check on
// (the default) a piece is cut where the parallel's tangent turns back
// against G'. A null law or a side other than +1 or -1 raises
// KROGeoOpInError; a distance law not proven positive over the guide's
// current range (the connect's curve limits) makes Run raise
// KROGeoOpInError "GeoOpInValue": nothing is traced.
class KRO_GEOMALGOS_EXPORT KROEuclidianParallelTool : public KROConnectTool {
 public:
  KROEuclidianParallelTool(int side, KROLaw* distance, KROLaw* edgeLaw);
  ~KROEuclidianParallelTool() override;
  int GetType() const override { return 6; }
  void SetSide(int side);
  int GetSide() const { return _side; }
  // 0 switches the twist check off, any other value on.
  void SetCheckTwist(int check) { _checkTwist = check != 0 ? 1 : 0; }
  int GetCheckTwist() const { return _checkTwist; }
  KROLaw* GetDistanceLaw() const { return _distance; }
  KROLaw* GetEdgeLaw() const { return _edgeLaw; }

 private:
  int _side;
  KROLaw* _distance;
  KROLaw* _edgeLaw;
  int _checkTwist = 1;
};

// A corner circle: the points S of a surface at the radius r from a point,
// |S - P| = r, run counter-clockwise about the surface's normal N = Su x Sv
// for side +1, clockwise for -1. A radius not finite and positive, or a
// side other than +1 or -1, raises KROGeoOpInError.
class KRO_GEOMALGOS_EXPORT KROEuclidianCornerTool : public KROConnectTool {
 public:
  KROEuclidianCornerTool(int side, double radius);
  ~KROEuclidianCornerTool() override;
  int GetType() const override { return 7; }
  void SetSide(int side);
  int GetSide() const { return _side; }
  double GetRadius() const { return _radius; }

 private:
  int _side;
  double _radius;
};
#endif
