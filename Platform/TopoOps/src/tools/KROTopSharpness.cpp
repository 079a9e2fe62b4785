// Sharpness of an edge between two faces.
#include "KROTopSharpness.h"

#include <cmath>
#include <memory>

#include "KROBoundedCellsIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBase.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTopEdgeGeometry.h"

namespace {

// +1 when the face's normal points out of its material (or is a skin
// face's normal as oriented in the skin), -1 otherwise.
int16_t OutwardSign(KROFace* face, KRODomain* shell) {
  if (shell) {
    int16_t o = 1;
    if (shell->Owns(face, &o)) {
      if (o == 2) o = 1;
      return shell->GetOwningCell() ? static_cast<int16_t>(-o) : o;
    }
  }
  std::unique_ptr<KROBoundedCellsIterator> it(face->CreateBoundedCellsIterator(nullptr));
  int16_t side = 0;
  while (KROCell* c = it->Next(&side))
    if (c->GetDimension() == 3) return static_cast<int16_t>(side > 0 ? -1 : 1);
  return 1;
}

}  // namespace

int KROEvalGlobalSharpness(KROEdge* edge, KROFace* first, KROFace* second, KROTopSharpness& out,
                           int16_t* orientation, KRODomain* shell) {
  out = KROTopSharpness();
  if (!edge || !first || !second) return 0;
  if (orientation) *orientation = edge->GetGeometryOrientation();
  int16_t side1 = 0, side2 = 0;
  if (!edge->IsOnBorder(first, &side1) || !edge->IsOnBorder(second, &side2)) return 0;
  if (side1 == 2 || side1 == 0) side1 = 1;
  if (side2 == 2 || side2 == 0) side2 = -1;
  int16_t po1 = 1;
  KROCrvParam a1, b1;
  KROPCurve* pc1 = edge->GetGeometryOnFace(first, side1, &po1, &a1, &b1);
  KROSurface* s1 = first->GetSurface();
  KROSurface* s2 = second->GetSurface();
  if (!pc1 || !s1 || !s2) return 0;
  double t0 = a1.IsValuable() ? a1.GetParam() : 0.0, t1 = b1.IsValuable() ? b1.GetParam() : 0.0;
  if (!a1.IsValuable() || !b1.IsValuable()) kro_topoops::EdgeParamsOnPCurve(edge, pc1, t0, t1);
  KROGeoFactory* factory = edge->GetFactory();
  const double angular = factory ? factory->GetResolution(1) : 0.001;
  const double tol = factory ? factory->GetResolution() : 0.001;
  const int16_t o1 = OutwardSign(first, shell), o2 = OutwardSign(second, shell);
  int smooth = 0, sharp = 0, convex = 0, concave = 0;
  // Along the edge, away from its ends (where a face may be degenerate).
  for (double w : {0.125, 0.375, 0.5, 0.625, 0.875}) {
    const double t = t0 + w * (t1 - t0);
    KROMathPoint2D uv;
    KROMathVector2D d;
    pc1->EvaluateUV(t, &uv, &d);
    KROMathPoint p;
    KROMathVector su, sv;
    s1->Evaluate(uv.GetX(), uv.GetY(), &p, &su, &sv);
    // Tangent as the first face's loop runs the edge.
    KROMathVector tangent = (su * d.GetX() + sv * d.GetY()) * static_cast<double>(po1 * side1);
    KROSurParam uv2;
    double dist = 0.0;
    if (!s2->GetParamOfPoint(p, uv2, nullptr, &dist) || dist > 10.0 * tol) return 0;
    KROMathDirection n1, n2;
    first->EvalNormal(KROSurParam(uv.GetX(), uv.GetY(), s1), n1);
    second->EvalNormal(uv2, n2);
    const KROMathVector m1 = KROMathVector(n1) * static_cast<double>(o1);
    const KROMathVector m2 = KROMathVector(n2) * static_cast<double>(o2);
    const double c = std::max(-1.0, std::min(1.0, m1 * m2));
    if (std::acos(c) <= angular) {
      ++smooth;
      continue;
    }
    ++sharp;
    ((m1 ^ m2) * tangent > 0.0 ? convex : concave) += 1;
  }
  if (smooth && !sharp) {
    out.sharpness = 2;
  } else if (sharp && !smooth) {
    out.sharpness = 1;
    out.convexity = convex && !concave ? 1 : (concave && !convex ? -1 : 0);
  }
  return 1;
}
