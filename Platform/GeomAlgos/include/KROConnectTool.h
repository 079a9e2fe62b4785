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
  // ball of variable radius.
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
#endif
