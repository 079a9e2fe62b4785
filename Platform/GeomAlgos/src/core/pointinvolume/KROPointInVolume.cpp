// Core 2: position of a point against a closed region bounded by faces, by
// ray casting.
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <Standard_Failure.hxx>
#include <gp_Dir.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROMathPlane.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROVolume.h"
#include "core/KROTolerances.h"
#include "core/classifier2d/KROLocalSolver.h"

namespace kro_platform {

namespace {

// Fixed ray directions, chosen away from the axes and from each other so
// that rays rarely graze the edges of axis-aligned bodies.
const double kDirections[][3] = {{0.8717, 0.3571, 0.3357},  {-0.2718, 0.8632, 0.4254}, {0.3312, -0.4178, 0.8461},
                                 {-0.6521, -0.5147, 0.5566}, {0.5033, 0.7171, -0.4822}, {-0.4480, 0.2951, -0.8439},
                                 {0.1387, -0.9391, -0.3144}};

struct Hit {
  double t;
  double u, v;
  double U = 0.0, V = 0.0;  // the OCCT surface's parameters
  bool grazing;
};

void RaiseOCCT(const Standard_Failure& f) {
  KRORaiseGeoOpInt("GeoOpIntOCCT", f.GetMessageString() ? f.GetMessageString() : "OCCT failure");
}

// The hits of the segment [p, p + length d] with the surface inside the
// box (surface parameters); false when the segment lies on the surface.
bool SurfaceHits(const KROSurface* s, const KROSurLimits& box, const KROMathPoint& p, const KROMathVector& d,
                 double length, double tol, std::vector<Hit>& hits) {
  if (s->IsATypeOf(KROTypePlane)) {
    const KROMathPlane mp = static_cast<const KROPlane*>(s)->GetMathPlane();
    const double dn = d * mp.GetNormal();
    const double dist = mp.GetSignedDistance(p);
    if (std::fabs(dn) <= ga::kRelativeRounding) return std::fabs(dist) > tol;
    const double t = -dist / dn;
    if (t < 0.0 || t > length) return true;
    Hit h;
    h.t = t;
    mp.GetParameters(p + d * t, h.u, h.v);
    h.grazing = std::fabs(dn) < ga::kGrazingCosine;
    hits.push_back(h);
    return true;
  }
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  if (!KROGetOCCTSurface(s, occt, map))
    KRORaiseGeoOpIn("GeoOpInSurfaceKind", "the surface cannot be intersected by a ray");
  // The box, a little wider, kept inside the maximal limits in directions
  // that are not periodic.
  KROSurLimits lim = box;
  KROSurLimits maxLim;
  s->GetMaxLimits(maxLim);
  double u0, u1, v0, v1, mu0, mu1, mv0, mv1;
  lim.GetExtremities(u0, u1, v0, v1);
  maxLim.GetExtremities(mu0, mu1, mv0, mv1);
  const double du = ga::kDifferenceShare * (u1 - u0) + ga::kDifferenceFloor,
               dv = ga::kDifferenceShare * (v1 - v0) + ga::kDifferenceFloor;
  u0 -= du;
  u1 += du;
  v0 -= dv;
  v1 += dv;
  if (!s->IsUPeriodic()) {
    u0 = std::max(u0, mu0);
    u1 = std::min(u1, mu1);
  }
  if (!s->IsVPeriodic()) {
    v0 = std::max(v0, mv0);
    v1 = std::min(v1, mv1);
  }
  lim.SetLimits(u0, u1, v0, v1);
  try {
    Handle(GeomAdaptor_Surface) hs = KROMakeSurfaceAdaptor(s, &lim);
    Handle(Geom_Line) line = new Geom_Line(ToOCCT(p), gp_Dir(d.GetX(), d.GetY(), d.GetZ()));
    Handle(GeomAdaptor_Curve) hc = new GeomAdaptor_Curve(line, 0.0, length);
    // The hits of the ray with an OCCT surface of the same parameters as
    // ours over the adaptor's box: 0 when the ray lies on it, -1 when the
    // intersection fails, 1 otherwise.
    const auto meet = [&](const Handle(Geom_Surface)& shape, std::vector<Hit>& out) {
      Handle(GeomAdaptor_Surface) hshape =
          shape == occt ? hs
                        : new GeomAdaptor_Surface(shape, hs->FirstUParameter(), hs->LastUParameter(),
                                                  hs->FirstVParameter(), hs->LastVParameter());
      IntCurveSurface_HInter inter;
      inter.Perform(hc, hshape);
      if (!inter.IsDone()) return -1;
      // A ray parallel to the equivalent (lying on it or not) is left to
      // the offset's own intersection.
      if (inter.NbSegments() > 0 || (shape != occt && inter.IsParallel())) return 0;
      for (int i = 1; i <= inter.NbPoints(); ++i) {
        const IntCurveSurface_IntersectionPoint& ip = inter.Point(i);
        Hit h;
        h.t = ip.W();
        h.U = ip.U();
        h.V = ip.V();
        map.FromOCCT(ip.U(), ip.V(), h.u, h.v);
        h.grazing = ip.Transition() == IntCurveSurface_Tangent;
        KROMathDirection n;
        if (!s->EvaluateNormal(h.u, h.v, n) || std::fabs(n * d) < ga::kGrazingCosine) h.grazing = true;
        out.push_back(h);
      }
      return 1;
    };
    // The offset of a plane, cylinder, cone, sphere or torus is such a
    // surface again, met by a line in closed form where the offset itself
    // would be met through a polyhedron of it. Its hits are taken when the
    // offset's own point at each is the ray's point there (the equivalent
    // runs its parameters as the offset does); else the offset is met as it
    // is.
    if (occt->DynamicType() == STANDARD_TYPE(Geom_OffsetSurface)) {
      const Handle(Geom_Surface) equivalent = static_cast<const Geom_OffsetSurface&>(*occt).Surface();
      std::vector<Hit> found;
      if (!equivalent.IsNull() && meet(equivalent, found) == 1) {
        bool same = true;
        for (const Hit& h : found) same = same && occt->Value(h.U, h.V).Distance(ToOCCT(p + d * h.t)) <= tol;
        if (same) {
          hits.insert(hits.end(), found.begin(), found.end());
          return true;
        }
      }
    }
    std::vector<Hit> found;
    const int met = meet(occt, found);
    if (met <= 0) return false;
    hits.insert(hits.end(), found.begin(), found.end());
  } catch (const Standard_Failure& f) {
    RaiseOCCT(f);
  }
  return true;
}

}  // namespace

int KROPointInVolume(const std::vector<KROVolumeFace>& faces, const KROMathPoint& point, double tolerance, int* face,
                     KROSurParam* uv) {
  if (faces.empty()) return -1;
  // Boundary: the point lies within the tolerance of a face.
  KROMathBox all;
  for (size_t i = 0; i < faces.size(); ++i) {
    const KROVolumeFace& f = faces[i];
    if (!f.surface || !f.classifier) KRORaiseGeoOpIn("GeoOpInNullFace", "a face of the region is missing");
    KROMathBox fb;
    f.surface->GetBoundingBox(fb, &f.box);
    all.AddInside(fb);
    if (!fb.IsContaining(point, tolerance)) continue;
    double uMin, uMax, vMin, vMax;
    f.box.GetExtremities(uMin, uMax, vMin, vMax);
    ga::ParamObject a = ga::ParamObject::Point(point);
    ga::ParamObject b = ga::ParamObject::Surface(f.surface, uMin, uMax, vMin, vMax);
    std::vector<ga::PairSolution> sols = ga::FindLocalMinima(a, b, tolerance, tolerance);
    for (const ga::PairSolution& s : sols) {
      if (s.distance > tolerance) continue;
      if (f.classifier->Classify(s.x[0], s.x[1]) >= 0) {
        if (face) *face = static_cast<int>(i);
        if (uv) *uv = KROSurParam(s.x[0], s.x[1], f.surface);
        return 0;
      }
    }
  }
  if (!all.IsContaining(point, tolerance)) return -1;
  double far = 0.0;
  for (int c = 0; c < 8; ++c) far = std::max(far, point.DistanceTo(all.GetCorner(c)));
  const double length = far + 1.0;
  int votes[2] = {0, 0};  // outside, inside
  for (const auto& dd : kDirections) {
    const KROMathVector d = KROMathVector(dd[0], dd[1], dd[2]).Normalized();
    bool clean = true;
    int count = 0;
    for (size_t i = 0; i < faces.size() && clean; ++i) {
      const KROVolumeFace& f = faces[i];
      KROMathBox fb;
      f.surface->GetBoundingBox(fb, &f.box);
      if (!fb.IsIntersecting(KROMathLine(point, d), tolerance)) continue;
      std::vector<Hit> hits;
      if (!SurfaceHits(f.surface, f.box, point, d, length, tolerance, hits)) {
        clean = false;
        break;
      }
      for (const Hit& h : hits) {
        const int pos = f.classifier->Classify(h.u, h.v);
        if (pos < 0) continue;
        if (pos == 0 || h.grazing) {
          clean = false;
          break;
        }
        ++count;
      }
    }
    if (!clean) continue;
    ++votes[count % 2];
    if (votes[0] >= 2 || votes[1] >= 2) break;
  }
  if (votes[0] == votes[1]) KRORaiseGeoOpInt("GeoOpIntNoRay", "no ray gives a clean answer for the point");
  return votes[1] > votes[0] ? 1 : -1;
}

void KROGetVolumeFaces(const KROVolume* volume, std::vector<const KROFace*>& faces) {
  if (!volume) return;
  for (int32_t i = 1; i <= volume->GetNbDomains(); ++i) {
    const KRODomain* shell = volume->GetDomain(i);
    if (!shell || shell->GetLowDimension() != 2) continue;
    for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
      const KROCell* c = shell->GetCell(k);
      if (c && c->GetDimension() == 2) faces.push_back(static_cast<const KROFace*>(c));
    }
  }
}

int KROPointInVolumeCell(const KROVolume* volume, const KROMathPoint& point, double tolerance, const KROFace** face,
                         KROSurParam* uv) {
  return KROPreparedVolume(volume, tolerance).Classify(point, face, uv);
}

KROPreparedVolume::KROPreparedVolume(const KROVolume* volume, double tolerance) : _tolerance(tolerance) {
  if (!volume) KRORaiseGeoOpIn("GeoOpInNullVolume", "the volume is null");
  std::vector<const KROFace*> cells;
  KROGetVolumeFaces(volume, cells);
  for (const KROFace* c : cells) {
    _classifiers.emplace_back(new KROClassifier2D(c, tolerance));
    KROVolumeFace f;
    f.surface = c->GetSurface();
    f.classifier = _classifiers.back().get();
    c->Get2DBoundingBox(f.box);
    f.face = c;
    _faces.push_back(f);
  }
}

KROPreparedVolume::~KROPreparedVolume() = default;

int KROPreparedVolume::Classify(const KROMathPoint& point, const KROFace** face, KROSurParam* uv) const {
  int index = -1;
  const int pos = KROPointInVolume(_faces, point, _tolerance, &index, uv);
  if (face) *face = index >= 0 ? _faces[index].face : nullptr;
  return pos;
}

}  // namespace kro_platform
