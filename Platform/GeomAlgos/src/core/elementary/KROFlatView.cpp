#include "core/elementary/KROFlatView.h"

#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"

namespace kro_platform {

bool FlatOf(const KROSurface* s, KROFlatView& out) {
  const KROSurface* root = s;
  while (root && root->IsATypeOf(KROTypeOffsetSurface)) root = static_cast<const KROOffsetSurface*>(root)->GetBaseSurface();
  if (!root || !root->IsATypeOf(KROTypePlane)) return false;
  const KROPlane* plane = static_cast<const KROPlane*>(root);
  const KROMathVector n = KROMathVector(plane->GetNormal());
  const double len = n.Norm();
  if (!(len > 0.0)) return false;
  out.root = plane;
  out.normal = n * (1.0 / len);
  // The offsets' sum, read from the surface itself at one parameter (its
  // sign is the offsets' own); only its part along the normal is kept, so
  // that the view is a plane parallel to the root to the last bit.
  const KROMathPoint o = plane->GetOrigin();
  if (s == root) {
    out.shift = KROMathVector(0.0, 0.0, 0.0);
  } else {
    const double along = (s->EvalPoint(0.0, 0.0) - root->EvalPoint(0.0, 0.0)) * out.normal;
    out.shift = out.normal * along;
  }
  out.origin = o + out.shift;
  KROMathPoint r00;
  root->Evaluate(0.0, 0.0, &r00, &out.du, &out.dv);
  out.at00 = r00 + out.shift;
  out.uu = out.du * out.du;
  out.uv = out.du * out.dv;
  out.vv = out.dv * out.dv;
  out.det = out.uu * out.vv - out.uv * out.uv;
  return true;
}

bool KROFlatView::Params(const KROMathPoint& p, double& u, double& v) const {
  // A map whose sides are nearly parallel is left to the projections.
  if (!(det > ga::kSumRounding * uu * vv)) return false;
  const KROMathVector w = p - at00;
  const double wu = w * du, wv = w * dv;
  u = (wu * vv - wv * uv) / det;
  v = (wv * uu - wu * uv) / det;
  return true;
}

}  // namespace kro_platform
