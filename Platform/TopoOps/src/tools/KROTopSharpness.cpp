// Sharpness of an edge between two faces.
#include "KROTopSharpness.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBoundedCellsIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMathBase.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopEdgeGeometry.h"

namespace {

// The second surface is found at a point of the edge within this many
// resolutions; the sharpness along an edge is read from this share of its
// span off its ends (a face may be degenerate at an end), and its span is
// split this many times at least before samples that agree settle it.
constexpr double kSurfaceGapFactor = 10.0;
constexpr double kEndMarginShare = 1.0 / 64.0;
constexpr int kMinSplits = 2;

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

// Whether the second surface passes through the point at the first's
// parameters (two faces on equal surfaces, as the pieces of a ring or a
// ball): the point is then its own foot on that surface, at distance nil,
// and the search for it is spared. The parameters must lie within the
// surface's range, and the surface's point there must be the point to the
// rounding of its coordinates.
bool SameParameters(const KROSurface* surface, const KROMathPoint2D& uv, const KROMathPoint& p) {
  KROSurLimits range;
  surface->GetLimits(range);
  if (range.IsEmpty() || !range.IsContaining(uv.GetX(), uv.GetY())) return false;
  const KROMathPoint q = surface->EvalPoint(uv.GetX(), uv.GetY());
  const double scale = 1.0 + std::max({std::fabs(p.GetX()), std::fabs(p.GetY()), std::fabs(p.GetZ())});
  return q.DistanceTo(p) <= kro_tol::kAccumulatedRounding * scale;
}

// The first volume both faces bound, or null. A body's cells may be shared
// with other bodies: a boolean's result keeps the faces of its operands it
// does not cut, and the operands keep their volumes. A face of the tool
// kept whole in a removal (a blind hole's floor) bounds the tool's volume
// on one side and the result's on the other, so that the sides of two
// faces are only comparable when read in one volume.
KROCell* CommonVolume(KROFace* first, KROFace* second) {
  std::unique_ptr<KROBoundedCellsIterator> it(first->CreateBoundedCellsIterator(nullptr));
  while (KROCell* c = it->Next())
    if (c->GetDimension() == 3 && second->IsOnBorder(c)) return c;
  return nullptr;
}

// +1 when the face's normal points out of the volume's material.
int16_t OutwardSignIn(KROFace* face, KROCell* volume) {
  std::unique_ptr<KROBoundedCellsIterator> it(face->CreateBoundedCellsIterator(nullptr));
  int16_t side = 0;
  while (KROCell* c = it->Next(&side))
    if (c == volume) return static_cast<int16_t>(side > 0 ? -1 : 1);
  return 1;
}

// The two faces along an edge: the first face's pcurve of the edge, the
// surfaces and the faces' outward signs.
struct EdgeBetweenFaces {
  KROEdge* edge = nullptr;
  KROFace* first = nullptr;
  KROFace* second = nullptr;
  KROPCurve* pcurve = nullptr;  // of the edge on the first face
  int16_t pcurveOrientation = 1;
  int16_t side = 1;  // of the edge in the first face's loop
  KROSurface* s1 = nullptr;
  KROSurface* s2 = nullptr;
  int16_t o1 = 1, o2 = 1;
  double t0 = 0.0, t1 = 0.0;  // the edge's ends on the pcurve
  double tol = 0.0, angular = 0.0;

  // Reads the faces around the edge; false when the edge does not bound
  // both or a pcurve or a surface is missing.
  bool Init(KROEdge* e, KROFace* f1, KROFace* f2, KRODomain* shell) {
    edge = e;
    first = f1;
    second = f2;
    int16_t side1 = 0, side2 = 0;
    if (!edge->IsOnBorder(first, &side1) || !edge->IsOnBorder(second, &side2)) return false;
    if (side1 == 2 || side1 == 0) side1 = 1;
    side = side1;
    KROCrvParam a1, b1;
    pcurve = edge->GetGeometryOnFace(first, side1, &pcurveOrientation, &a1, &b1);
    s1 = first->GetSurface();
    s2 = second->GetSurface();
    if (!pcurve || !s1 || !s2) return false;
    t0 = a1.IsValuable() ? a1.GetParam() : 0.0;
    t1 = b1.IsValuable() ? b1.GetParam() : 0.0;
    if (!a1.IsValuable() || !b1.IsValuable()) kro_topoops::EdgeParamsOnPCurve(edge, pcurve, t0, t1);
    const KROGeoFactory* factory = edge->GetFactory();
    angular = kro_tol::AngularResolution(factory);
    tol = kro_tol::LengthResolution(factory);
    // Without a shell, both sides in a volume the two faces bound.
    KROCell* volume = shell ? nullptr : CommonVolume(first, second);
    o1 = volume ? OutwardSignIn(first, volume) : OutwardSign(first, shell);
    o2 = volume ? OutwardSignIn(second, volume) : OutwardSign(second, shell);
    return true;
  }

  // At a parameter of the pcurve: the angle between the outward normals and
  // the class there (2 smooth, +1 convex, -1 concave; 0 when the second
  // surface is not found at the point).
  struct Sample {
    double t = 0.0;
    double angle = 0.0;
    int kind = 0;
  };
  Sample At(double t) const {
    Sample out;
    out.t = t;
    KROMathPoint2D uv;
    KROMathVector2D d;
    pcurve->EvaluateUV(t, &uv, &d);
    KROMathPoint p;
    KROMathVector su, sv;
    s1->Evaluate(uv.GetX(), uv.GetY(), &p, &su, &sv);
    // Tangent as the first face's loop runs the edge about the face's
    // outward normal: a face whose normal points into its material (turned
    // over in its shell) runs its loops the other way about it.
    const KROMathVector tangent =
        (su * d.GetX() + sv * d.GetY()) * static_cast<double>(pcurveOrientation * side * o1);
    // Two faces of one surface (a seam's two sides, a face along itself)
    // meet at the point of the first's parameters: the second's normal is
    // read there, with no search for the point on the surface (on a seam,
    // where the search would choose between the two sides).
    KROSurParam uv2(uv.GetX(), uv.GetY(), s2);
    double dist = 0.0;
    if (s2 != s1 && !SameParameters(s2, uv, p) &&
        (!s2->GetParamOfPoint(p, uv2, nullptr, &dist) || dist > kSurfaceGapFactor * tol))
      return out;
    KROMathDirection n1, n2;
    first->EvalNormal(KROSurParam(uv.GetX(), uv.GetY(), s1), n1);
    second->EvalNormal(uv2, n2);
    const KROMathVector m1 = KROMathVector(n1) * static_cast<double>(o1);
    const KROMathVector m2 = KROMathVector(n2) * static_cast<double>(o2);
    out.angle = std::acos(std::max(-1.0, std::min(1.0, m1 * m2)));
    if (out.angle <= angular)
      out.kind = 2;
    else
      out.kind = (m1 ^ m2) * tangent > 0.0 ? 1 : -1;
    return out;
  }

  // Classes met between two samples: the span is split while its ends and
  // middle differ in class or the angle bends away from its chord by more
  // than half the angular resolution, down to spans shorter than the
  // resolution in 3D. `minDepth` splits are made whatever the samples.
  void Refine(const Sample& a, const Sample& b, int depth, int minDepth, int counts[4]) const {
    const Sample m = At(0.5 * (a.t + b.t));
    const bool settled = a.kind == m.kind && m.kind == b.kind &&
                         std::fabs(m.angle - 0.5 * (a.angle + b.angle)) <= 0.5 * angular;
    const double chord = pcurve->EvalPoint(a.t).DistanceTo(pcurve->EvalPoint(b.t));
    const double range = std::fabs(t1 - t0);
    if ((settled && depth >= minDepth) || chord <= tol || std::fabs(b.t - a.t) <= kro_tol::kSmallestSplitShare * range) {
      ++counts[m.kind + 1];
      return;
    }
    Refine(a, m, depth + 1, minDepth, counts);
    Refine(m, b, depth + 1, minDepth, counts);
  }
};

// The sharpness out of the classes met: smooth or sharp when only one of
// them is met, with the convexity when it is single.
KROTopSharpness FromCounts(const int counts[4]) {
  KROTopSharpness out;
  const int concave = counts[0], lost = counts[1], convex = counts[2], smooth = counts[3];
  if (lost) return out;
  if (smooth && !convex && !concave) {
    out.sharpness = 2;
  } else if (!smooth && (convex || concave)) {
    out.sharpness = 1;
    out.convexity = static_cast<int16_t>(convex && !concave ? 1 : (concave && !convex ? -1 : 0));
  }
  return out;
}

}  // namespace

int KROEvalGlobalSharpness(KROEdge* edge, KROFace* first, KROFace* second, KROTopSharpness& out,
                           int16_t* orientation, KRODomain* shell) {
  out = KROTopSharpness();
  if (!edge || !first || !second) return 0;
  if (orientation) *orientation = edge->GetGeometryOrientation();
  EdgeBetweenFaces faces;
  if (!faces.Init(edge, first, second, shell)) return 0;
  // Along the edge, just off its ends (where a face may be degenerate).
  const double margin = kEndMarginShare * (faces.t1 - faces.t0);
  const EdgeBetweenFaces::Sample a = faces.At(faces.t0 + margin), b = faces.At(faces.t1 - margin);
  if (!a.kind || !b.kind) return 0;
  int counts[4] = {0, 0, 0, 0};
  ++counts[a.kind + 1];
  ++counts[b.kind + 1];
  faces.Refine(a, b, 0, kMinSplits, counts);
  if (counts[1]) return 0;
  out = FromCounts(counts);
  return 1;
}

int KROEvalSharpness(KROEdge* edge, KROFace* first, KROFace* second, const KROCrvParam& param,
                     KROTopSharpness& out, KRODomain* shell) {
  out = KROTopSharpness();
  if (!edge || !first || !second) return 0;
  EdgeBetweenFaces faces;
  if (!faces.Init(edge, first, second, shell)) return 0;
  KROEdgeCurve* ec = edge->GetCurve();
  if (!ec) return 0;
  // The first face's use may carry a pcurve that an edge curve of its own
  // holds (not the edge's): the edge's point is then read back on it.
  KROListPtr<KROCurve> held;
  ec->GetAllCurves(held);
  double t = 0.0;
  if (held.Locate(faces.pcurve) != 0) {
    t = ec->GetParamOnCurve(KROCrvParam(param.GetParam(), ec), faces.pcurve).GetParam();
  } else {
    KROCrvParam on;
    if (!faces.pcurve->GetParamOfPoint(ec->EvalPoint(param.GetParam()), on)) return 0;
    t = on.GetParam();
  }
  const EdgeBetweenFaces::Sample sample = faces.At(t);
  if (!sample.kind) return 0;
  int counts[4] = {0, 0, 0, 0};
  ++counts[sample.kind + 1];
  out = FromCounts(counts);
  return 1;
}
