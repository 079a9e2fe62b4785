#ifndef KROTangentSurSurSingular_h
#define KROTangentSurSurSingular_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// Directions of the intersection of two surfaces at a point where they
// touch (their normals parallel, or nearly: the first-order term is
// ignored). The directions d of S1's tangent plane solve
// II1(d) - sigma II2(d) = 0, the two second fundamental forms expressed on
// S1's basis (S2's through the least-squares map of S1's directions into
// S2's parameters), sigma the sign of N1 . N2: 0, 1 or 2 tangents, each
// answered in both parameter planes. Osculating surfaces (a null form) and
// a point at a pole of either surface (a first derivative shorter than
// KROSqrtEpsg) raise KROGeoOpIntError.
class KRO_GEOMALGOS_EXPORT KROTangentSurSurSingular : public KROGeoOperator {
 public:
  // Null arguments raise KROGeoOpInError. Runs at once.
  KROTangentSurSurSingular(KROGeoFactory* factory, KROSurface* s1, const KROSurParam& uv1, KROSurface* s2,
                           const KROSurParam& uv2);
  ~KROTangentSurSurSingular() override;

  void Run() override;
  int GetNumberOfTangents() const;
  // Tangent i (1 <= i <= count): a unit 3D direction's (du1, dv1) on S1 and
  // (du2, dv2) on S2.
  void GetTangent(int i, double& du1, double& dv1) const;
  void GetTangent(int i, double& du1, double& dv1, double& du2, double& dv2) const;
  // The same directions without raising, for callers that go on without
  // them: -1 where the operator raises (a parameter not set, a pole,
  // osculating surfaces), else the count, tangent i's (du1, dv1, du2, dv2)
  // in dirs[i - 1].
  static int TryTangents(const KROSurface* s1, const KROSurParam& uv1, const KROSurface* s2, const KROSurParam& uv2,
                         double dirs[2][4]);

 private:
  KROSurface* _s1;
  KROSurface* _s2;
  KROSurParam _uv1, _uv2;
  int _count;
  double _dirs[2][4];
};
#endif
