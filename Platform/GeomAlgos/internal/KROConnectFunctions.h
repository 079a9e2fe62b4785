#ifndef KROConnectFunctions_h
#define KROConnectFunctions_h
// The equations of the connect tools, each a function the continuation
// engine follows. Internal to the geometric operators.
#include "KROContinuation.h"
#include "KROGeomAlgosExport.h"

class KROSurface;
class KROConnectTool;

namespace kro_platform {

// A ball of radius r touching two oriented surfaces: unknowns (u1, v1, u2,
// v2), equations C1 = C2 with C_i = S_i(u_i, v_i) + o_i r n_i(u_i, v_i), n_i
// the unit normal along Su x Sv. Its image is the ball's centre. Outside the
// surfaces' maximal limits (periodic directions aside) or where a normal is
// not defined the function has no value.
class KRO_GEOMALGOS_EXPORT KROConstantFilletFunction : public KROContinuationFunction {
 public:
  // Orientations are +1 or -1 and r > 0; anything else raises
  // KROGeoOpInError.
  KROConstantFilletFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, double r);
  ~KROConstantFilletFunction() override;
  int GetNbEquations() const override { return 3; }
  bool Value(const double* x, double* f) const override;
  bool Jacobian(const double* x, double* jac) const override;
  bool Image(const double* x, double p[3]) const override;
  // The centre seen from support i (0 or 1) and its contact point.
  bool Centre(int i, const double* x, double centre[3], double contact[3] = nullptr) const;

 private:
  // Point, unit normal and their derivatives in u and v on support i.
  bool Frame(int i, double u, double v, double p[3], double n[3], double cu[3], double cv[3]) const;
  bool InDomain(int i, double u, double v) const;

  const KROSurface* _s[2];
  int _o[2];
  double _r;
  double _lim[2][4];  // umin, umax, vmin, vmax of the maximal limits
  bool _per[2][2];
};

// The function of a tool between two surfaces; null for tools whose
// equations are not built yet. Raises KROGeoOpInError on bad input.
KRO_GEOMALGOS_EXPORT KROContinuationFunction* KROCreateConnectFunction(const KROConnectTool& tool,
                                                                       const KROSurface* s1, int o1,
                                                                       const KROSurface* s2, int o2);

}  // namespace kro_platform
#endif
