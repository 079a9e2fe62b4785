#include "KROSweptCell.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROKindCast.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROExtrude.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIdentical.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KRONurbsCurve.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPSpline.h"
#include "KROMathPlane.h"
#include "KROEllipse.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROSmallBlocks.h"
#include "KROSweepFrames.h"
#include "KROTransfoManager.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace sweep {

namespace {

// The 3D curve of a PLine, PCircle, PEllipse, PSpline or PNurbs on a plane,
// with the same parameter (the plane's parameters are lengths); null for
// other pcurves.
KROCurve* PlanarImage(KROGeoFactory* f, KROPCurve* pc) {
  auto* plane = KROKindCast<KROPlane>(pc->GetSurface());
  if (!plane) return nullptr;
  KROMathPoint o;
  KROMathVector su, sv;
  plane->Evaluate(0.0, 0.0, &o, &su, &sv);
  const double tol = ga::LengthResolution(f) * kro_tol::kFineShare;
  if (std::fabs(su.Norm() - 1.0) > tol || std::fabs(sv.Norm() - 1.0) > tol) return nullptr;
  KROCrvLimits lim;
  pc->GetLimits(lim);
  if (auto* pl = KROKindCast<KROPLine>(pc)) {
    const KROSurParam a = pl->GetOrigin();
    const KROMathVector2D d = pl->GetDirection();
    return f->CreateLine(plane->EvalPoint(a), su * d.GetX() + sv * d.GetY(), &lim);
  }
  if (auto* pcirc = KROKindCast<KROPCircle>(pc)) {
    const double r = pcirc->GetRadius();
    const KROMathAxis axis(plane->EvalPoint(pcirc->GetCenter()), KROMathDirection(su), KROMathDirection(sv),
                           KROMathDirection(su ^ sv));
    return f->CreateCircle(axis, r, lim.GetLowValue() / r, lim.GetHighValue() / r);
  }
  if (auto* pell = KROKindCast<KROPEllipse>(pc)) {
    // Both parameters are the major radius times the angle from the major
    // axis, counterclockwise about su ^ sv.
    const double a = pell->GetMajorRadius(), b = pell->GetMinorRadius(), w = pell->GetAxisAngle();
    const KROMathVector major = su * std::cos(w) + sv * std::sin(w);
    const KROMathVector minor = sv * std::cos(w) - su * std::sin(w);
    const KROMathPlane frame(plane->EvalPoint(pell->GetCenter()), major, minor);
    KROCurve* image = f->CreateEllipse(a, b, frame, lim.GetLowValue() / a, lim.GetHighValue() / a);
    image->SetLimits(lim);
    return image;
  }
  if (auto* pspline = KROKindCast<KROPSpline>(pc)) {
    // A polynomial spline on its knots: the plane maps its poles.
    std::vector<KROMathPoint> poles;
    for (int i = 1; i <= pspline->GetNbPoles(); ++i) {
      const KROMathPoint2D p = pspline->GetPole(i);
      poles.push_back(plane->EvalPoint(KROSurParam(p.GetX(), p.GetY())));
    }
    KROCurve* image = f->CreateNurbsCurve(pspline->GetKnotVector(), poles, nullptr);
    image->SetLimits(lim);
    return image;
  }
  if (auto* pnurbs = KROKindCast<KROPNurbs>(pc)) {
    // The plane is affine: the images of the poles are the image's poles.
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 1; i <= pnurbs->GetNbPoles(); ++i) {
      const KROMathPoint2D p = pnurbs->GetPole(i);
      poles.push_back(plane->EvalPoint(KROSurParam(p.GetX(), p.GetY())));
      if (pnurbs->IsRational()) weights.push_back(pnurbs->GetWeight(i));
    }
    KROCurve* image = f->CreateNurbsCurve(pnurbs->GetKnotVector(), poles, weights.empty() ? nullptr : &weights);
    image->SetLimits(lim);
    return image;
  }
  return nullptr;
}

// Whether the cells of `def` share the images of planar pcurves: a linear
// or circular definition's cells only read them (a circular cell that
// makes a surface of revolution makes its own image for it).
bool SharesPlanarImages(const KROExtrudeDef& def) { return def.GetKind() == 1 || def.GetKind() == 2; }

// The image of a planar pcurve for a cell of `def`: made once per pcurve
// and limits where the definition's cells share them.
KROCurve* SharedPlanarImage(const KROExtrudeDef& def, KROPCurve* pc) {
  KROGeoFactory* f = def.GetFactory();
  if (!SharesPlanarImages(def)) return PlanarImage(f, pc);
  KROCrvLimits lim;
  pc->GetLimits(lim);
  KROExtrudeDef::PlanarImages::Entry& known = def.GetPlanarImages().entries[pc];
  const int32_t tag = pc->GetPersistentTag();
  // The image is looked up by address before it is read: the caller may
  // have removed it, and its place may hold another object since.
  if (known.image && known.tag == tag && known.low == lim.GetLowValue() && known.high == lim.GetHighValue() &&
      f->IsValidObject(known.image) && known.image->GetPersistentTag() == known.imageTag)
    return known.image;
  KROCurve* image = PlanarImage(f, pc);
  known.tag = tag;
  known.imageTag = image ? image->GetPersistentTag() : 0;
  known.low = lim.GetLowValue();
  known.high = lim.GetHighValue();
  known.image = image;
  return image;
}

// The 3D curve behind a curve or an edge curve (whose parameter is its
// reference curve's): the curve itself, or the exact image of a planar
// pcurve (that pcurve in `planar`); null otherwise.
KROCurve* SupportCurve(const KROExtrudeDef& def, KROCurve* c, KROPCurve** planar) {
  if (auto* ec = KROKindCast<KROEdgeCurve>(c)) c = ec->GetReferenceCurve();
  if (!c || KROKindCast<KROEdgeCurve>(c)) return nullptr;
  if (auto* pc = KROKindCast<KROPCurve>(c)) {
    *planar = pc;
    return SharedPlanarImage(def, pc);
  }
  return c;
}

// A copy of a curve or surface moved by t, in the factory.
KROGeometry* MovedCopy(KROGeoFactory* f, KROGeometry* g, const KROMathTransformation& t) {
  return KROTransformedCopy(g, t, f);
}

bool SameBits(const KROMathDirection& a, const KROMathDirection& b) {
  return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}

// A line moved along v made directly: the line through the moved origin
// along the same direction. A line's parameter is the distance from its
// origin, so this is the moved copy, parameters and all, when its maximal
// limits are the model's (a new line's) and the factory keeps the
// direction as it is; otherwise null, and the line is copied.
KROCurve* TranslatedLine(const KROExtrudeDef& def, KROCurve* c, const KROMathVector& v) {
  KROGeoFactory* f = def.GetFactory();
  auto* line = KROKindCast<KROLine>(c);
  if (!line) return nullptr;
  KROCrvLimits max;
  line->GetMaxLimits(max);
  const double size = f->GetModelSize();
  if (max.GetLowValue() != -size || max.GetHighValue() != size) return nullptr;
  KROExtrudeDef::PlanarImages& kept = def.GetPlanarImages();
  const KROExtrudeDef::PlanarImages::KeptLine* known = nullptr;
  int32_t tag = 0;
  if (kept.keepLines) {
    tag = line->GetPersistentTag();
    for (const auto& k : kept.lines)
      if (k.line == line && k.tag == tag) {
        known = &k;
        break;
      }
  }
  const KROMathDirection d = known ? known->direction : line->GetDirection();
  const KROMathPoint origin = known ? known->origin : line->GetOrigin();
  if (kept.keepLines && !known) kept.lines.push_back({line, tag, origin, d});
  KROLine* moved = f->CreateLine(origin + v, KROMathVector(d), nullptr);
  if (kept.keepLines)
    for (const KROMathDirection& k : kept.keptDirections)
      if (SameBits(k, d)) return moved;
  if (SameBits(moved->GetDirection(), d)) {
    if (kept.keepLines) kept.keptDirections.push_back(d);
    return moved;
  }
  f->Remove(moved);
  return nullptr;
}

// The 3D curve of a profile or center curve and the limits to sweep over
// (given, else the curve's own); raises `key` for a curve with none.
KROCurve* SweptCurve(const KROExtrudeDef& def, KROCurve* c, const KROCrvLimits* limits, const char* key,
                     KROCrvLimits& used, KROPCurve** planar) {
  KROCurve* support = SupportCurve(def, c, planar);
  if (!support) KRORaiseGeoOpIn(key, "a swept curve must be a 3D curve, an edge curve or a planar pcurve");
  if (limits && !limits->IsEmpty())
    used = *limits;
  else
    c->GetLimits(used);
  return support;
}

KROMathVector Perp(const KROMathVector& v, const KROMathVector& axis) { return v - axis * (v * axis); }

// Whether `other` is a plane identical to the plane `moved` (same side)
// whose parameters are the same: the same point and derivatives at the
// middle of the moved plane's limits (the origin for unbounded ones), the
// derivatives close enough that no point of the model space parts.
bool SameChartedPlane(KROGeoFactory* factory, KROSurface* moved, KROSurface* other) {
  if (!other || other == moved || !KROKindCast<KROPlane>(moved) || !KROKindCast<KROPlane>(other)) return false;
  KROSurLimits limits;
  moved->GetLimits(limits);
  KROSurParam mid = limits.GetParamAtRatio(0.5, 0.5);
  if (!std::isfinite(mid.GetU()) || !std::isfinite(mid.GetV())) mid = KROSurParam(0.0, 0.0);
  const double res = ga::LengthResolution(factory);
  KROMathPoint p, q;
  KROMathVector su, sv, tu, tv;
  moved->Evaluate(mid.GetU(), mid.GetV(), &p, &su, &sv);
  other->Evaluate(mid.GetU(), mid.GetV(), &q, &tu, &tv);
  const double reach = 2.0 * factory->GetModelSize();
  if (!((p - q).Norm() <= res) || !(((su - tu).Norm() + (sv - tv).Norm()) * reach <= res)) return false;
  std::unique_ptr<KROIdentical> same(CreateIdentical(factory, moved, other));
  return same->IsIdentical() && same->GetOrientation() == 1;
}

// Whether the swept surface over the cell's limits is the existing one.
// Compared over both surfaces' own limits first; failing that, over the
// part of the existing one the cell's corners and side midpoints fall on:
// an existing surface's limits may reach past the swept one's maximal
// limits (two charts of one freeform surface with their origins apart;
// analytic surfaces of one kind are compared by their geometry at once).
bool SameAsExisting(KROGeoFactory* factory, KROSurface* swept, const KROSurLimits& cell, KROSurface* existing) {
  std::unique_ptr<KROIdentical> same(CreateIdentical(factory, swept, existing));
  if (same->IsIdentical()) return true;
  const double res = ga::LengthResolution(factory);
  KROSurLimits max, image;
  existing->GetMaxLimits(max);
  for (double a : {0.0, 0.5, 1.0})
    for (double b : {0.0, 0.5, 1.0}) {
      const KROSurParam at = cell.GetParamAtRatio(a, b);
      KROSurParam uv;
      double dist = 0.0;
      if (!existing->GetParamOfPoint(swept->EvalPoint(at.GetU(), at.GetV()), uv, &max, &dist) || dist > res)
        return false;
      image.Widen(uv);
    }
  KROIdentical narrowed(factory, swept, existing);
  narrowed.SetLimits(cell, image);
  return narrowed.IsIdentical() != 0;
}

// The tangent basis (su, sv) of a surface point: the coordinates along it
// of the part of a vector in its plane, through the Gram matrix.
struct TangentBasis {
  TangentBasis(const KROMathVector& u, const KROMathVector& v)
      : su(u), sv(v), g11(u * u), g12(u * v), g22(v * v), det(g11 * g22 - g12 * g12) {}
  bool IsValid() const { return det > 0.0; }
  void Solve(const KROMathVector& w, double& a, double& b) const {
    const double r1 = su * w, r2 = sv * w;
    a = (r1 * g22 - r2 * g12) / det;
    b = (g11 * r2 - g12 * r1) / det;
  }
  KROMathVector su, sv;
  double g11, g12, g22, det;
};

}  // namespace

void* SweptCell::operator new(std::size_t bytes) { return kro_kernel::OwnerBlocks<SweptCell>::Take(bytes); }

void SweptCell::operator delete(void* p, std::size_t bytes) noexcept {
  kro_kernel::OwnerBlocks<SweptCell>::Give(p, bytes);
}

SweptCell::SweptCell(const KROExtrudeDef& def, KROGeometry* profile, const KROCrvLimits* profileLimits,
                     KROGeometry* center, const KROCrvLimits* centerLimits)
    : _def(def), _factory(def.GetFactory()), _profile(profile), _center(center) {
  if (!profile) KRORaiseGeoOpIn("GeoOpInNullObject", "the profile geometry is null");
  if (!center) KRORaiseGeoOpIn("GeoOpInNullObject", "the center geometry is null");
  if (auto* p = KROKindCast<KROPoint>(profile)) {
    _pdim = 0;
    _ppoint = _def.PointPosition(p);
  } else if (auto* s = KROKindCast<KROSurface>(profile)) {
    _pdim = 2;
    _psurface = s;
  } else if (auto* c = KROKindCast<KROCurve>(profile)) {
    _pdim = 1;
    _pcurve = SweptCurve(_def, c, profileLimits, "GeoOpInBadProfile", _plim, &_planarProfile);
  } else {
    KRORaiseGeoOpIn("GeoOpInBadProfile", "the profile is not a point, curve or surface");
  }
  if (auto* p = KROKindCast<KROPoint>(center)) {
    _cdim = 0;
    _cpoint = _def.PointPosition(p);
  } else if (auto* c = KROKindCast<KROCurve>(center)) {
    _cdim = 1;
    KROPCurve* planar = nullptr;
    _ccurve = SweptCurve(_def, c, centerLimits, "GeoOpInBadCenter", _clim, &planar);
    if (_def.GetKind() == 1 && !KROKindCast<KROLine>(_ccurve))
      KRORaiseGeoOpIn("GeoOpInBadCenter", "a linear sweep runs along a line");
    if (_def.GetKind() == 4) {
      _piece = FindPiece(static_cast<const KROExtrudeDefSweep&>(_def), _ccurve);
      if (_piece < 0) KRORaiseGeoOpIn("GeoOpInBadCenter", "the center curve is not one of the sweep's");
    }
    if (_def.GetKind() == 2) {
      auto* circle = KROKindCast<KROCircle>(_ccurve);
      const auto& axis = static_cast<const KROExtrudeDefCircular&>(_def).GetAxis();
      const double res = ga::LengthResolution(_factory);
      bool coaxial = circle != nullptr;
      if (coaxial) {
        const KROMathAxis ca = circle->GetAxis();
        const KROMathVector z = axis.GetThirdDirection();
        coaxial = ((ca.GetThirdDirection() ^ z).Norm() <= ga::AngularResolution(_factory)) &&
                  (Perp(ca.GetOrigin() - axis.GetOrigin(), z).Norm() <= res);
      }
      if (!coaxial) KRORaiseGeoOpIn("GeoOpInBadCenter", "a circular sweep runs along a circle about its axis");
    }
  } else {
    KRORaiseGeoOpIn("GeoOpInBadCenter", "the center is not a point or a curve");
  }
  if (_def.GetKind() == 4) {
    const auto& sweep = static_cast<const KROExtrudeDefSweep&>(_def);
    // Without center curves there is no frame: GetResult says so.
    if (_cdim == 0)
      _mitred = sweep.GetNbCenterCurves() > 0 && MitredJointAt(sweep, _cpoint, &_mitre) >= 0;
    else
      FindMitreEnds();
  }
}

void SweptCell::FindMitreEnds() {
  const auto& sweep = static_cast<const KROExtrudeDefSweep&>(_def);
  const auto& piece = sweep.GetFrames().pieces[static_cast<size_t>(_piece)];
  const double speed = std::max(piece.speed, std::numeric_limits<double>::min());
  const double tol = ga::LengthResolution(_factory) * std::fabs(piece.map.a) / speed;
  const double enter = piece.map.FromOCCT(piece.enter), leave = piece.map.FromOCCT(piece.leave);
  for (int end = 0; end < 2; ++end) {
    const double s = end ? _clim.GetHighValue() : _clim.GetLowValue();
    if (std::fabs(s - enter) <= tol && TurnsAt(sweep, _piece, true)) {
      _mitreEnd[end] = true;
      _mitreEnter[end] = true;
    } else if (std::fabs(s - leave) <= tol && TurnsAt(sweep, _piece, false)) {
      _mitreEnd[end] = true;
      _mitreEnter[end] = false;
    }
  }
}

double SweptCell::Turn() const {
  const auto* circle = static_cast<const KROCircle*>(_ccurve);
  const auto& axis = static_cast<const KROExtrudeDefCircular&>(_def).GetAxis();
  const double sense = (circle->GetAxis().GetThirdDirection() * axis.GetThirdDirection()) > 0.0 ? 1.0 : -1.0;
  return sense * _clim.GetLength() / circle->GetRadius();
}

KROMathPoint SweptCell::SweptPoint(double t, double s) const {
  const KROMathPoint x = _pdim == 0 ? _ppoint : _pcurve->EvalPoint(t);
  return FrameAt(s) * x;
}

KROMathTransformation SweptCell::FrameAt(double s, KROMathPoint* center) const {
  if (_mitred) {
    if (center) *center = _cpoint;
    return _mitre;
  }
  if (_def.GetKind() == 1) {
    const KROMathPoint p = _cdim == 0 ? _cpoint : _ccurve->EvalPoint(s);
    if (center) *center = p;
    return _def.GetFrame(p);
  }
  // A center point has one frame, whatever s.
  const double key = _cdim == 0 ? 0.0 : s;
  for (const KnownFrame& known : _frames)
    if (known.s == key) {
      if (center) *center = known.center;
      return known.frame;
    }
  constexpr size_t kKnownFrames = 4;
  if (_frames.size() < kKnownFrames) {
    if (_frames.empty()) _frames.reserve(kKnownFrames);
    _frames.emplace_back();
    _nextFrame = _frames.size() - 1;
  }
  KnownFrame& slot = _frames[_nextFrame];
  _nextFrame = (_nextFrame + 1) % kKnownFrames;
  slot.s = key;
  slot.center = _cdim == 0 ? _cpoint : _ccurve->EvalPoint(s);
  // Along a center curve of a general sweep the frame is its piece's: a
  // point at a joint lies on two pieces, whose frames differ where the
  // chain turns.
  slot.frame = _def.GetKind() == 4 && _cdim == 1
                   ? FrameOnPiece(static_cast<const KROExtrudeDefSweep&>(_def), _piece, s)
                   : _def.GetFrame(slot.center);
  if (center) *center = slot.center;
  return slot.frame;
}

void SweptCell::SweptGrid(const double (&ts)[3], const double (&ss)[3], KROMathPoint (&out)[3][3],
                          KROMathPoint* centers, KROMathTransformation* frames) const {
  KROMathPoint x[3];
  KROMathTransformation f[3];
  for (int i = 0; i < 3; ++i) x[i] = _pdim == 0 ? _ppoint : _pcurve->EvalPoint(ts[i]);
  for (int j = 0; j < 3; ++j) {
    f[j] = FrameAt(ss[j], centers ? &centers[j] : nullptr);
    if (frames) frames[j] = f[j];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = f[j] * x[i];
}

KROEdgeCurve* SweptCell::MakeEdge(KROCurve* curve) {
  _edgeCurve = curve;
  _edge = _factory->CreateEdgeCurve(curve);
  return _edge;
}

KROGeometry* SweptCell::Result() {
  if (!_built) Build();
  return _result;
}

bool SweptCell::OrientationChanged() {
  if (!_built) Build();
  return _reversed;
}

void SweptCell::Build() {
  _built = true;
  if (_cdim == 0) {
    const KROMathTransformation frame = FrameAt(0.0);
    if (_pdim == 0) {
      _result = _factory->CreateCartesianPoint(frame * _ppoint);
    } else if (_pdim == 1) {
      // At a turning joint the copy lies on the bisecting plane: the mitre
      // map is affine, not a motion.
      // A linear sweep's frame is the translation by the center point.
      KROCurve* copy =
          _def.GetKind() == 1
              ? TranslatedLine(_def, _pcurve,
                               _cpoint - static_cast<const KROExtrudeDefLinear&>(_def).GetOrigin())
              : nullptr;
      if (!copy)
        copy = _mitred ? MakeMitredCopy(static_cast<const KROExtrudeDefSweep&>(_def), _pcurve, _plim.GetLowValue(),
                                        _plim.GetHighValue(), _mitre)
                       : static_cast<KROCurve*>(MovedCopy(_factory, _pcurve, frame));
      copy->SetLimits(_plim);
      _result = MakeEdge(copy);
    } else {
      if (_mitred) KRORaiseGeoOpInt("GeoOpIntSweepMitre", "a profile surface is not carried onto a mitre");
      _surface = static_cast<KROSurface*>(MovedCopy(_factory, _psurface, frame));
      // A co-operand's plane that is the moved one with the same parameters
      // is taken instead: the profile's pcurves carry over to it unchanged.
      for (KROSurface* e : _existing)
        if (SameChartedPlane(_factory, _surface, e)) {
          _factory->Remove(_surface);
          _surface = e;
          break;
        }
      _result = _surface;
    }
    return;
  }
  if (_pdim == 0)
    BuildPointAlongCenter();
  else if (_pdim == 1)
    BuildSurface();
  // A surface along a curve is a volume: no geometry.
}

void SweptCell::BuildPointAlongCenter() {
  const double s0 = _clim.GetLowValue(), s1 = _clim.GetHighValue();
  if (_def.GetKind() == 4) {
    // At a turning joint the trail runs to the bisecting plane.
    const auto& sweep = static_cast<const KROExtrudeDefSweep&>(_def);
    double ends[2] = {s0, s1};
    for (int end = 0; end < 2; ++end)
      if (_mitreEnd[end]) ends[end] = MitredCenterParam(sweep, _piece, _mitreEnter[end], _ppoint);
    const auto& piece = sweep.GetFrames().pieces[static_cast<size_t>(_piece)];
    if ((ends[1] - ends[0]) * piece.speed / std::fabs(piece.map.a) <= ga::LengthResolution(_factory))
      KRORaiseGeoOpIn("GeoOpInBadProfile", "the profile reaches past the bisecting plane of a corner of the center");
    KROCurve* trail = MakeTrail(sweep, _ppoint, _piece, ends[0], ends[1], _ea, _eb);
    _trailEnd[0] = _ea * ends[0] + _eb;
    _trailEnd[1] = _ea * ends[1] + _eb;
    _result = MakeEdge(trail);
    return;
  }
  if (_def.GetKind() == 1) {
    // The center line moved by x - origin keeps its parameter.
    const auto& lin = static_cast<const KROExtrudeDefLinear&>(_def);
    KROCurve* copy = TranslatedLine(_def, _ccurve, _ppoint - lin.GetOrigin());
    if (!copy)
      copy = static_cast<KROCurve*>(
          MovedCopy(_factory, _ccurve, KROMathTransformation::Translation(_ppoint - lin.GetOrigin())));
    copy->SetLimits(_clim);
    _ea = 1.0;
    _eb = 0.0;
    _result = MakeEdge(copy);
    return;
  }
  const auto& circ = static_cast<const KROExtrudeDefCircular&>(_def);
  const KROMathAxis& axis = circ.GetAxis();
  const KROMathDirection z = axis.GetThirdDirection();
  const KROMathPoint x0 = SweptPoint(0.0, s0);
  const KROMathPoint foot = axis.GetOrigin() + z * ((x0 - axis.GetOrigin()) * z);
  const KROMathVector radial = x0 - foot;
  const double rho = radial.Norm();
  if (rho <= ga::LengthResolution(_factory)) return;  // on the axis: stays a point
  const double turn = Turn();
  const KROMathDirection first(radial);
  const KROMathDirection third(turn >= 0.0 ? z : KROMathDirection(z * -1.0));
  const KROMathDirection second(third ^ first);
  KROCircle* circle = _factory->CreateCircle(KROMathAxis(foot, first, second, third), rho, 0.0, std::fabs(turn));
  _ea = rho * std::fabs(turn) / (s1 - s0);
  _eb = -_ea * s0;
  _result = MakeEdge(circle);
}

KROSurface* SweptCell::SpecialSurface() {
  const double res = ga::LengthResolution(_factory);
  const double ang = ga::AngularResolution(_factory);
  const double t0 = _plim.GetLowValue(), t1 = _plim.GetHighValue();
  const double s0 = _clim.GetLowValue(), s1 = _clim.GetHighValue();
  const KROMathTransformation start = FrameAt(s0);
  auto* line = KROKindCast<KROLine>(_pcurve);
  auto* circle = KROKindCast<KROCircle>(_pcurve);
  if (_def.GetKind() == 1) {
    const KROMathDirection d = static_cast<KROLine*>(_ccurve)->GetDirection();
    const double length = s1 - s0;
    if (line) {
      const KROMathDirection e = line->GetDirection();
      if ((e ^ d).Norm() <= ang) return nullptr;  // a line along itself
      return _factory->CreatePlane(start * _pcurve->EvalPoint(t0), e, d);
    }
    if (circle) {
      KROMathCircle mc;
      double a0 = 0.0, a1 = 0.0;
      circle->GetCircleData(mc, a0, a1);
      const KROMathDirection n = mc.GetNormal();
      if ((n ^ d).Norm() <= ang) {
        const KROMathAxis& ca = mc.GetAxis();
        const KROMathAxis moved(start * ca.GetOrigin(), ca.GetFirstDirection(), ca.GetSecondDirection(),
                                ca.GetThirdDirection());
        const double h = length * (d * n);
        return _factory->CreateCylinder(moved, mc.GetRadius(), std::min(0.0, h), std::max(0.0, h), a0, a1);
      }
    }
    return nullptr;
  }
  const auto& circ = static_cast<const KROExtrudeDefCircular&>(_def);
  const KROMathAxis& axis = circ.GetAxis();
  const KROMathPoint o = axis.GetOrigin();
  const KROMathDirection z = axis.GetThirdDirection();
  const double turn = Turn();
  const KROMathDirection third(turn >= 0.0 ? z : KROMathDirection(z * -1.0));
  const double span = std::fabs(turn);
  auto frameAt = [&](const KROMathPoint& p, KROMathPoint& foot, KROMathVector& radial) {
    foot = o + z * ((p - o) * z);
    radial = p - foot;
  };
  auto axisFrom = [&](const KROMathPoint& foot, const KROMathVector& radial) {
    const KROMathDirection first(start * radial);
    return KROMathAxis(foot, first, KROMathDirection(third ^ first), third);
  };
  if (line) {
    const KROMathDirection e = line->GetDirection();
    const double tm = 0.5 * (t0 + t1);
    KROMathPoint q = _pcurve->EvalPoint(tm), foot;
    KROMathVector radial;
    frameAt(q, foot, radial);
    // A cylinder or a plane only where the ends keep their distance from
    // the axis or their height along it: a line leaning by less than the
    // angular resolution still sweeps a cone, its ends apart by its length
    // times the lean.
    const KROMathVector chord = _pcurve->EvalPoint(t1) - _pcurve->EvalPoint(t0);
    const double flat = res * kro_tol::kConvergedShare;
    if (Perp(chord, z).Norm() <= flat) {
      if (radial.Norm() <= res) return nullptr;  // on the axis
      const double h0 = (_pcurve->EvalPoint(t0) - foot) * third, h1 = (_pcurve->EvalPoint(t1) - foot) * third;
      return _factory->CreateCylinder(axisFrom(foot, radial), radial.Norm(), std::min(h0, h1), std::max(h0, h1),
                                      0.0, span);
    }
    if (std::fabs(chord * z) <= flat) return _factory->CreatePlane(start * _pcurve->EvalPoint(t0), third);
    const KROMathVector ez = e ^ z;
    if (std::fabs((q - o) * ez) / ez.Norm() > res) return nullptr;  // skew: a hyperboloid
    // Coplanar with the axis: a cone about a point of the line off the axis.
    if (radial.Norm() <= res) {
      q = _pcurve->EvalPoint(t0);
      frameAt(q, foot, radial);
      if (radial.Norm() <= res) {
        q = _pcurve->EvalPoint(t1);
        frameAt(q, foot, radial);
      }
    }
    const KROMathVector g = (e * third) >= 0.0 ? KROMathVector(e) : KROMathVector(e * -1.0);
    const KROMathDirection ur(radial);
    const double half = std::atan2(g * ur, g * third);
    const double v0 = (_pcurve->EvalPoint(t0) - q) * g, v1 = (_pcurve->EvalPoint(t1) - q) * g;
    return _factory->CreateCone(axisFrom(foot, radial), radial.Norm(), KROPIBY2 - half, 0.0, span,
                                std::min(v0, v1), std::max(v0, v1));
  }
  if (circle) {
    KROMathCircle mc;
    double a0 = 0.0, a1 = 0.0;
    circle->GetCircleData(mc, a0, a1);
    const KROMathDirection n = mc.GetNormal();
    const KROMathPoint cc = mc.GetCenter();
    const double r = mc.GetRadius();
    if (std::fabs(n * z) > ang || std::fabs((cc - o) * n) > res) return nullptr;
    KROMathPoint foot;
    KROMathVector radial;
    frameAt(cc, foot, radial);
    const double rc = radial.Norm();
    const double tm = 0.5 * (t0 + t1);
    if (rc <= res) {
      // A meridian arc: a sphere when the arc stays in one half plane, its
      // latitude running monotonically within [-pi/2, pi/2].
      KROMathPoint mfoot;
      KROMathVector w;
      frameAt(_pcurve->EvalPoint(tm), mfoot, w);
      if (w.Norm() <= res) return nullptr;
      const KROMathDirection wd(w);
      const KROMathVector p0 = _pcurve->EvalPoint(t0) - cc;
      const double f0 = std::atan2(p0 * z, p0 * wd);
      const double sense = (n * (wd ^ z)) >= 0.0 ? 1.0 : -1.0;
      const double f1 = f0 + sense * (t1 - t0) / r;
      const double slack = res / r;
      if (std::min(f0, f1) < -KROPIBY2 - slack || std::max(f0, f1) > KROPIBY2 + slack) return nullptr;
      const KROMathDirection first(start * wd);
      // Latitudes about the sphere's axis, which runs against z for a turn
      // against the axis.
      const double lat = turn >= 0.0 ? f0 : -f0, lat2 = turn >= 0.0 ? f1 : -f1;
      return _factory->CreateSphere(KROMathAxis(cc, first, KROMathDirection(third ^ first), third), r, 0.0, span,
                                    std::max(-KROPIBY2, std::min(lat, lat2)), std::min(KROPIBY2, std::max(lat, lat2)));
    }
    const KROMathDirection ur(radial);
    const KROMathVector p0 = _pcurve->EvalPoint(t0) - cc;
    const double f0 = std::atan2(p0 * third, p0 * ur);
    const double sense = (n * (ur ^ third)) >= 0.0 ? 1.0 : -1.0;
    const double f1 = f0 + sense * (t1 - t0) / r;
    if (rc <= r + res) {
      // The circle reaches the axis (a spindle torus): a torus piece still
      // when the arc keeps to one side of the axis, reaching it at most at
      // its ends; its minor angles are then limited there, so that a point
      // on the axis is a pole along a constant minor angle. The distance
      // to the axis, rc + r cos f, at its least and greatest on the arc.
      const double lo = std::min(f0, f1), hi = std::max(f0, f1);
      const auto holds = [&](double a) { return std::ceil((lo - a) / KRO2PI) * KRO2PI + a <= hi; };
      const double least = holds(KROPI) ? rc - r : rc + r * std::min(std::cos(lo), std::cos(hi));
      const double most = holds(0.0) ? rc + r : rc + r * std::max(std::cos(lo), std::cos(hi));
      if (least < -res && most > res) return nullptr;
    }
    return _factory->CreateTorus(axisFrom(foot, radial), rc, 0.0, span, r, std::min(f0, f1), std::max(f0, f1));
  }
  return nullptr;
}

bool SweptCell::FitPolar(KROSurface* surface) {
  // A plane normal to the axis of a circular sweep, turning the right way:
  // trails are arcs about the axis's trace, profile copies keep their shape.
  const double res = ga::LengthResolution(_factory);
  const auto& axis = static_cast<const KROExtrudeDefCircular&>(_def).GetAxis();
  const KROMathDirection third(Turn() >= 0.0 ? axis.GetThirdDirection()
                                             : KROMathDirection(axis.GetThirdDirection() * -1.0));
  KROSurLimits max;
  surface->GetMaxLimits(max);
  KROSurParam uv;
  double dist = 0.0;
  // The swept points checked below, at the ends and middles of the cell's
  // sides: their first is the start corner.
  const double tm = 0.5 * (_plim.GetLowValue() + _plim.GetHighValue());
  const double ts[3] = {_plim.GetLowValue(), tm, _plim.GetHighValue()};
  double ss[3];
  for (int j = 0; j < 3; ++j) ss[j] = _clim.GetLowValue() + (0.5 * j) * _clim.GetLength();
  KROMathPoint swept[3][3], centers[3];
  KROMathTransformation frames[3];
  SweptGrid(ts, ss, swept, centers, frames);
  // The swept points' projections on the plane, in closed form: the foot
  // along the plane's (constant) derivatives and the distance to it, as
  // the plane's own projection finds them inside its maximal limits; a
  // foot outside them (never for a point of the model) goes through that
  // projection.
  KROMathPoint origin;
  KROMathVector su, sv;
  surface->Evaluate(0.0, 0.0, &origin, &su, &sv);
  const double suu = su * su, svv = sv * sv;
  auto onPlane = [&](const KROMathPoint& p, KROSurParam& at) {
    const KROMathVector w = p - origin;
    const double u = (w * su) / suu, v = (w * sv) / svv;
    if (!max.IsContaining(u, v)) return surface->GetParamOfPoint(p, at, &max, &dist) && dist <= res;
    at = KROSurParam(u, v);
    const KROMathPoint q = origin + su * u + sv * v;
    return (p - q).Norm() <= res;
  };
  const KROMathPoint& x = swept[0][0];
  if (!onPlane(x, uv)) return false;
  if (surface->EvalNormal(uv) * third < 1.0 - ga::AngularResolution(_factory)) return false;
  const KROMathPoint foot = axis.GetOrigin() + axis.GetThirdDirection() * ((x - axis.GetOrigin()) * axis.GetThirdDirection());
  if (!surface->GetParamOfPoint(foot, _axisUV, &max, &dist) || dist > res) return false;
  double reach = 0.0;
  for (const auto& row : swept)
    for (const KROMathPoint& p : row) {
      if (!onPlane(p, uv)) return false;
      reach = std::max(reach, (p - foot).Norm());
    }
  _polar = true;
  _reach = reach;
  _surface = surface;
  const KROMathVector xt = frames[0] * _pcurve->EvalFirstDeriv(KROCrvParam(tm));
  const KROMathPoint& xm = swept[1][0];
  const KROMathVector xs = _def.GetVelocity(xm, centers[0], _ccurve->EvalFirstDeriv(KROCrvParam(_clim.GetLowValue())));
  _reversed = ((xt ^ xs) * third) < 0.0;
  return true;
}

KROSurParam SweptCell::ChartAt(double t, double s) const {
  if (!_polar && !_projected) return KROSurParam(_m[0][0] * t + _m[0][1] * s + _b[0], _m[1][0] * t + _m[1][1] * s + _b[1]);
  KROSurParam uv;
  KROSurLimits max;
  _surface->GetMaxLimits(max);
  _surface->GetParamOfPoint(SweptPoint(t, s), uv, _polar ? &max : nullptr);
  return uv;
}

KROSurParam SweptCell::NearChart(KROSurParam uv, const KROSurParam& ref) const {
  // The copy of uv nearest ref: a period away on a periodic surface, the
  // other side of the seam on a closed one.
  const double pu = _surface->IsUPeriodic() ? _surface->GetUPeriod() : 0.0;
  const double pv = _surface->IsVPeriodic() ? _surface->GetVPeriod() : 0.0;
  KROSurLimits lim;
  _surface->GetLimits(lim);
  auto across = [](double x, double r, double lo, double hi) {
    // On a side of the seam: within a share of the span of it.
    const double eps = kro_tol::kSameParamShare * (hi - lo);
    if (std::fabs(x - lo) <= eps && std::fabs(r - hi) < std::fabs(r - lo)) return hi;
    if (std::fabs(x - hi) <= eps && std::fabs(r - lo) < std::fabs(r - hi)) return lo;
    return x;
  };
  if (pu > 0.0)
    uv.SetU(uv.GetU() + pu * std::round((ref.GetU() - uv.GetU()) / pu));
  else
    uv.SetU(across(uv.GetU(), ref.GetU(), lim.GetUMin(), lim.GetUMax()));
  if (pv > 0.0)
    uv.SetV(uv.GetV() + pv * std::round((ref.GetV() - uv.GetV()) / pv));
  else
    uv.SetV(across(uv.GetV(), ref.GetV(), lim.GetVMin(), lim.GetVMax()));
  return uv;
}

KROSurParam SweptCell::TrackedChartAt(double t, double s) const {
  if (!_polar && !_projected) return ChartAt(t, s);
  // A surface without a period or a seam (the plane of a polar chart) has
  // one copy of the parameters: nothing to track.
  if (!_surface->IsUPeriodic() && !_surface->IsVPeriodic() && !_surface->IsUClosed() && !_surface->IsVClosed())
    return ChartAt(t, s);
  // Each step moves less than half a period, so the copy of the projected
  // parameters nearest the previous step's continues the path.
  // A general sweep's surface runs along the profile from its start: a
  // closed profile's start lies on the seam, whose two copies of the
  // parameters are equally near; the path starts off it, mid-profile.
  const double t0 = _projected ? 0.5 * (_plim.GetLowValue() + _plim.GetHighValue()) : _plim.GetLowValue();
  const double s0 = _clim.GetLowValue();
  KROSurParam uv = ChartAt(t0, s0);
  constexpr int kSteps = 4;  // a closed profile or center turns once: a quarter turn a step
  for (int k = 1; k <= kSteps; ++k) uv = NearChart(ChartAt(t0 + (t - t0) * k / kSteps, s0), uv);
  for (int k = 1; k <= kSteps; ++k) uv = NearChart(ChartAt(t, s0 + (s - s0) * k / kSteps), uv);
  return uv;
}

int SweptCell::CenterEnd(double s) const {
  if (_cdim != 1) return -1;
  // The nearer end, if the point at s is on it (a closed center meets both).
  const double res = ga::LengthResolution(_factory);
  const KROMathPoint p = _ccurve->EvalPoint(s);
  const double d0 = (p - _ccurve->EvalPoint(_clim.GetLowValue())).Norm();
  const double d1 = (p - _ccurve->EvalPoint(_clim.GetHighValue())).Norm();
  const bool nearLow = std::fabs(s - _clim.GetLowValue()) <= std::fabs(s - _clim.GetHighValue());
  if (nearLow && d0 <= res) return 0;
  if (d1 <= res) return 1;
  return d0 <= res ? 0 : -1;
}

int SweptCell::MitredEndAt(double s) const {
  // Only a general sweep's legs end on mitres: the others need no lookup.
  return _mitreEnd[0] || _mitreEnd[1] ? CenterEnd(s) : -1;
}

KROSurParam SweptCell::MitreChartAt(double t, int end) const {
  // The mitred point, projected; its copy nearest the chart of the leg's
  // own end (the trail runs along the surface from one to the other).
  const double s = end ? _clim.GetHighValue() : _clim.GetLowValue();
  KROMathTransformation mitre;
  if (MitredJointAt(static_cast<const KROExtrudeDefSweep&>(_def), _ccurve->EvalPoint(s), &mitre) < 0)
    return TrackedChartAt(t, s);
  const KROMathPoint m = mitre * _pcurve->EvalPoint(t);
  KROSurParam uv;
  _surface->GetParamOfPoint(m, uv);
  if (!_surface->IsUPeriodic() && !_surface->IsVPeriodic() && !_surface->IsUClosed() && !_surface->IsVClosed())
    return uv;
  return NearChart(uv, TrackedChartAt(t, s));
}

KROPCurve* SweptCell::MitrePCurve(double t0, double t1, int end, KROCurve* mitreCopy) {
  // A line swept along a straight piece: the surface is affine in the
  // profile and center parameters, the mitre a line, its pcurve a PLine.
  const auto& piece = static_cast<const KROExtrudeDefSweep&>(_def).GetFrames().pieces[static_cast<size_t>(_piece)];
  if (piece.straight && KROKindCast<KROLine>(_pcurve))
    return _factory->CreatePLine(MitreChartAt(t0, end), MitreChartAt(t1, end), _surface);
  // Another curve: the mitre copy projected on the surface, its ends
  // checked against the charts of the mitred ends.
  KROPCurve* pc = mitreCopy ? ProjectedPCurve(mitreCopy, t0, t1, _surface) : nullptr;
  if (pc) {
    const double res = ga::LengthResolution(_factory);
    KROCrvLimits lim;
    pc->GetLimits(lim);
    KROMathPoint2D a, b;
    pc->EvaluateUV(lim.GetLowValue(), &a);
    pc->EvaluateUV(lim.GetHighValue(), &b);
    const KROSurParam ea = MitreChartAt(t0, end), eb = MitreChartAt(t1, end);
    auto far = [&](const KROMathPoint2D& p, const KROSurParam& q) {
      return (_surface->EvalPoint(p.GetX(), p.GetY()) - _surface->EvalPoint(q)).Norm() > res;
    };
    if (!far(a, ea) && !far(b, eb)) return pc;
    _factory->Remove(pc);
  }
  KRORaiseGeoOpInt("GeoOpIntSweepMitre", "the mitre of a curved profile has no pcurve on its legs");
}

bool SweptCell::FitProjected(KROSurface* surface) {
  // An approximated sweep: parameters by projection, every swept point of
  // a grid on the surface.
  const double res = ga::LengthResolution(_factory);
  KROSurLimits lim;
  surface->GetLimits(lim);
  double ts[3], ss[3];
  for (int k = 0; k < 3; ++k) {
    ts[k] = _plim.GetLowValue() + (0.5 * k) * _plim.GetLength();
    ss[k] = _clim.GetLowValue() + (0.5 * k) * _clim.GetLength();
  }
  KROMathPoint swept[3][3];
  SweptGrid(ts, ss, swept);
  for (const auto& row : swept)
    for (const KROMathPoint& p : row) {
      KROSurParam uv;
      double dist = 0.0;
      if (!surface->GetParamOfPoint(p, uv, &lim, &dist) || dist > res) return false;
    }
  const double tm = 0.5 * (_plim.GetLowValue() + _plim.GetHighValue());
  const double sm = 0.5 * (_clim.GetLowValue() + _clim.GetHighValue());
  KROMathPoint cp;
  const KROMathTransformation frame = FrameAt(sm, &cp);
  const KROMathPoint x = frame * _pcurve->EvalPoint(tm);
  const KROMathVector xt = frame * _pcurve->EvalFirstDeriv(KROCrvParam(tm));
  const KROMathVector xs = _def.GetVelocity(x, cp, _ccurve->EvalFirstDeriv(KROCrvParam(sm)));
  KROSurParam uv;
  surface->GetParamOfPoint(x, uv, &lim);
  _reversed = (surface->EvalNormal(uv) * (xt ^ xs)) < 0.0;
  _projected = true;
  _surface = surface;
  return true;
}

bool SweptCell::FitPlanar(KROSurface* surface) {
  // A line translated along a line sweeps a parallelogram, affine in
  // (t, s), and a plane is affine in (u, v): the chart's error
  //   e(t, s) = S(M (t, s) + b) - X(t, s)
  // is affine too, e0 at the middle plus the parts of X_t and X_s off the
  // plane, so it is largest at a corner, and the image of the cell lies in
  // the (convex) maximal limits when its corners do. Everything comes from
  // one evaluation of the plane and of the swept point and derivatives at
  // the middle.
  const double res = ga::LengthResolution(_factory);
  const double t0 = _plim.GetLowValue(), t1 = _plim.GetHighValue();
  const double s0 = _clim.GetLowValue(), s1 = _clim.GetHighValue();
  const double tm = 0.5 * (t0 + t1), sm = 0.5 * (s0 + s1);
  KROMathPoint cp;
  const KROMathTransformation frame = FrameAt(sm, &cp);
  const KROMathPoint x = frame * _pcurve->EvalPoint(tm);
  const KROMathVector xt = frame * _pcurve->EvalFirstDeriv(KROCrvParam(tm));
  const KROMathVector xs = _def.GetVelocity(x, cp, _ccurve->EvalFirstDeriv(KROCrvParam(sm)));
  KROMathPoint origin;
  KROMathVector su, sv;
  surface->Evaluate(0.0, 0.0, &origin, &su, &sv);
  const TangentBasis basis(su, sv);
  if (!basis.IsValid()) return false;
  double um = 0.0, vm = 0.0;
  basis.Solve(x - origin, um, vm);
  basis.Solve(xt, _m[0][0], _m[1][0]);
  basis.Solve(xs, _m[0][1], _m[1][1]);
  _b[0] = um - _m[0][0] * tm - _m[0][1] * sm;
  _b[1] = vm - _m[1][0] * tm - _m[1][1] * sm;
  const KROMathVector e0 = x - (origin + su * um + sv * vm);
  const KROMathVector nt = xt - (su * _m[0][0] + sv * _m[1][0]);
  const KROMathVector ns = xs - (su * _m[0][1] + sv * _m[1][1]);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  for (double t : {t0, t1})
    for (double s : {s0, s1}) {
      const double u = _m[0][0] * t + _m[0][1] * s + _b[0], v = _m[1][0] * t + _m[1][1] * s + _b[1];
      if (!max.IsContaining(KROSurParam(u, v), res)) return false;
      if ((e0 + nt * (t - tm) + ns * (s - sm)).Norm() > res) return false;
    }
  _reversed = (_m[0][0] * _m[1][1] - _m[0][1] * _m[1][0]) < 0.0;
  _surface = surface;
  return true;
}

bool SweptCell::FitMap(KROSurface* surface) {
  _polar = false;
  _projected = false;
  if (_def.GetKind() == 4) return FitProjected(surface);
  if (_def.GetKind() == 2 && KROKindCast<KROPlane>(surface)) return FitPolar(surface);
  if (_def.GetKind() == 1 && _pdim == 1 && KROKindCast<KROLine>(_pcurve) && KROKindCast<KROPlane>(surface))
    return FitPlanar(surface);
  const double res = ga::LengthResolution(_factory);
  const double tm = 0.5 * (_plim.GetLowValue() + _plim.GetHighValue());
  const double sm = 0.5 * (_clim.GetLowValue() + _clim.GetHighValue());
  // The swept points at the corners and midpoints of the sides, against
  // which the chart is checked; the middle one fixes it.
  const double ts[3] = {_plim.GetLowValue(), tm, _plim.GetHighValue()};
  const double ss[3] = {_clim.GetLowValue(), sm, _clim.GetHighValue()};
  KROMathPoint swept[3][3], centers[3];
  KROMathTransformation frames[3];
  SweptGrid(ts, ss, swept, centers, frames);
  const KROMathPoint& cp = centers[1];
  const KROMathTransformation& frame = frames[1];
  const KROMathPoint& x = swept[1][1];
  const KROMathVector xt = frame * _pcurve->EvalFirstDeriv(KROCrvParam(tm));
  const KROMathVector xs = _def.GetVelocity(x, cp, _ccurve->EvalFirstDeriv(KROCrvParam(sm)));
  KROSurLimits max, made;
  surface->GetMaxLimits(max);
  surface->GetLimits(made);
  KROSurParam uv;
  double dist = 0.0;
  // Within the limits the surface was made with first: a profile crossing
  // the axis has a second preimage half a turn away.
  if ((!surface->GetParamOfPoint(x, uv, &made, &dist) || dist > res) &&
      (!surface->GetParamOfPoint(x, uv, &max, &dist) || dist > res))
    return false;
  KROMathPoint sp;
  KROMathVector su, sv;
  surface->Evaluate(uv.GetU(), uv.GetV(), &sp, &su, &sv);
  const TangentBasis basis(su, sv);
  if (!basis.IsValid()) return false;
  basis.Solve(xt, _m[0][0], _m[1][0]);
  basis.Solve(xs, _m[0][1], _m[1][1]);
  _b[0] = uv.GetU() - _m[0][0] * tm - _m[0][1] * sm;
  _b[1] = uv.GetV() - _m[1][0] * tm - _m[1][1] * sm;
  // The chart must hold at the corners and midpoints of the sides.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double t = ts[i], s = ss[j];
      const double u = _m[0][0] * t + _m[0][1] * s + _b[0], v = _m[1][0] * t + _m[1][1] * s + _b[1];
      if (!max.IsContaining(KROSurParam(u, v), res)) return false;
      if ((surface->EvalPoint(u, v) - swept[i][j]).Norm() > res) return false;
    }
  _reversed = (_m[0][0] * _m[1][1] - _m[0][1] * _m[1][0]) < 0.0;
  _surface = surface;
  return true;
}

void SweptCell::BuildSurface() {
  KROSurface* swept = nullptr;
  if (_def.GetKind() == 4) {
    // A leg ending at a turning joint reaches the bisecting plane: past
    // the piece's end on the outer side of the corner.
    const auto& sweep = static_cast<const KROExtrudeDefSweep&>(_def);
    double s0 = _clim.GetLowValue(), s1 = _clim.GetHighValue();
    for (int end = 0; end < 2; ++end) {
      if (!_mitreEnd[end]) continue;
      double lo = 0.0, hi = 0.0;
      MitredCenterRange(sweep, _piece, _mitreEnter[end], _pcurve, _plim.GetLowValue(), _plim.GetHighValue(), lo, hi);
      s0 = std::min(s0, lo);
      s1 = std::max(s1, hi);
    }
    swept = MakeSweptSurface(sweep, _pcurve, _plim.GetLowValue(), _plim.GetHighValue(), _piece, s0, s1);
  } else
    swept = SpecialSurface();
  if (!swept) {
    const double t0 = _plim.GetLowValue(), t1 = _plim.GetHighValue();
    const double s0 = _clim.GetLowValue(), s1 = _clim.GetHighValue();
    const KROMathTransformation start = FrameAt(s0);
    if (_def.GetKind() == 1) {
      const KROMathDirection d = static_cast<KROLine*>(_ccurve)->GetDirection();
      const KROMathVector chord = _pcurve->EvalPoint(t1) - _pcurve->EvalPoint(t0);
      if (KROKindCast<KROLine>(_pcurve) && (chord ^ d).Norm() <= ga::LengthResolution(_factory))
        return;  // a line along itself
      auto* directrix = static_cast<KROCurve*>(MovedCopy(_factory, _pcurve, start));
      swept = _factory->CreateTabulatedCylinder(directrix, d, 0.0, s1 - s0);
    } else {
      const auto& axis = static_cast<const KROExtrudeDefCircular&>(_def).GetAxis();
      const double a0 = static_cast<const KROExtrudeDefCircular&>(_def).GetAngle(_ccurve->EvalPoint(s0));
      const double a1 = a0 + Turn();
      // A profile lying on the axis sweeps into nothing.
      const KROMathDirection z = axis.GetThirdDirection();
      const double res = ga::LengthResolution(_factory);
      bool onAxis = true;
      for (double r : {0.0, 0.5, 1.0}) {
        const KROMathVector w = _pcurve->EvalPoint(t0 + r * (t1 - t0)) - axis.GetOrigin();
        if (Perp(w, z).Norm() > res) onAxis = false;
      }
      if (onAxis) return;
      // The surface references its generatrix: a shared image is not its own.
      KROCurve* generatrix = _pcurve;
      if (_planarProfile && SharesPlanarImages(_def))
        if (KROCurve* own = PlanarImage(_factory, _planarProfile)) generatrix = own;
      swept = _factory->CreateRevolutionSurface(generatrix, axis.GetOrigin(), z, std::min(a0, a1), std::max(a0, a1));
    }
  }
  if (!FitMap(swept)) {
    _factory->Remove(swept);
    KRORaiseGeoOpInt("GeoOpIntSweepChart", "the swept surface does not follow the profile");
  }
  // Limits: the image of the cell.
  KROSurLimits box;
  if (_projected) {
    swept->GetLimits(box);
  } else if (_polar) {
    box.Widen(_axisUV.GetU() - _reach, _axisUV.GetV() - _reach);
    box.Widen(_axisUV.GetU() + _reach, _axisUV.GetV() + _reach);
  } else {
    for (double t : {_plim.GetLowValue(), _plim.GetHighValue()})
      for (double s : {_clim.GetLowValue(), _clim.GetHighValue()}) box.Widen(ChartAt(t, s));
  }
  KROSurLimits max;
  swept->GetMaxLimits(max);
  box.Intersect(max);
  swept->SetLimits(box);
  for (KROSurface* e : _existing) {
    if (!e || e == swept) continue;
    // The swept plane of a polar chart is normal to the axis through the
    // cell; another plane normal to the axis that holds the cell's points
    // (the polar fit below checks both) is the same plane.
    if ((!_polar || !KROKindCast<KROPlane>(e)) && !SameAsExisting(_factory, swept, box, e)) continue;
    const double m00 = _m[0][0], m01 = _m[0][1], m10 = _m[1][0], m11 = _m[1][1], b0 = _b[0], b1 = _b[1];
    const bool reversed = _reversed, polar = _polar, projected = _projected;
    const double reach = _reach;
    if (FitMap(e)) {
      _factory->Remove(swept);
      swept = e;
      break;
    }
    _m[0][0] = m00, _m[0][1] = m01, _m[1][0] = m10, _m[1][1] = m11, _b[0] = b0, _b[1] = b1;
    _reversed = reversed, _polar = polar, _projected = projected, _reach = reach;
    _surface = swept;
  }
  _result = swept;
}

namespace {

// The parameter of a point on a curve: its own when it is a point of that
// curve (or of the edge curve given), else its projection within the
// limits, then within the curve's maximal limits.
double ParamOn(KROGeometry* g, const KROGeometry* given, KROCurve* curve, const KROCrvLimits& limits,
               const char* which) {
  if (auto* poc = KROKindCast<KROPointOnCurve>(g)) {
    KROCurve* c = poc->GetCurve();
    if (c == given || c == curve) {
      KROCrvParam p;
      poc->GetParam(p);
      return p.GetParam();
    }
  }
  auto* point = KROKindCast<KROPoint>(g);
  if (!point) KRORaiseGeoOpIn("GeoOpInBadPoint", which);
  KROCrvParam p;
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  if (!curve->GetParamOfPoint(point->GetMathPoint(), p, &limits) &&
      !curve->GetParamOfPoint(point->GetMathPoint(), p, &max))
    KRORaiseGeoOpIn("GeoOpInBadPoint", which);
  return p.GetParam();
}

}  // namespace

double SweptCell::ProfileParamOf(KROGeometry* g) const {
  return ParamOn(g, _profile, _pcurve, _plim, "a point of the profile curve is expected");
}

double SweptCell::CenterParamOf(KROGeometry* g) const {
  return ParamOn(g, _center, _ccurve, _clim, "a point of the center curve is expected");
}

KROGeometry* SweptCell::Trace(KROGeometry* g1, KROGeometry* g2, SweptCell* other) {
  if (!other) return nullptr;
  Result();
  KROGeometry* target = other->Result();
  if (!target || !_result) return nullptr;
  auto uvAt = [other](double t, double s) { return other->ChartAt(t, s); };
  const bool otherSwept = other->_pdim == 1 && other->_cdim == 1;
  if (_pdim == 0 && _cdim == 1 && otherSwept) {
    // The profile point's trail: an iso of the swept surface.
    const double t = other->ProfileParamOf(g1);
    if (other->_polar) {
      // An arc about the axis's trace, in the plane's own sense.
      const KROSurParam a = uvAt(t, other->_clim.GetLowValue());
      const KROSurParam& c = other->_axisUV;
      const double du = a.GetU() - c.GetU(), dv = a.GetV() - c.GetV();
      const double rho = std::hypot(du, dv);
      if (rho <= ga::LengthResolution(_factory)) return nullptr;
      const double a0 = std::atan2(dv, du);
      return _factory->CreatePCircle(rho, c, a0, a0 + std::fabs(other->Turn()), other->_surface);
    }
    // It ends on the mitre where the leg meets a turning joint.
    auto endAt = [&](int end) {
      return other->_mitreEnd[end] ? other->MitreChartAt(t, end)
                                   : other->TrackedChartAt(t, end ? other->_clim.GetHighValue()
                                                                  : other->_clim.GetLowValue());
    };
    return _factory->CreatePLine(endAt(0), endAt(1), other->_surface);
  }
  if (_pdim == 1 && _cdim == 0 && otherSwept) {
    const double s = other->CenterParamOf(g2 ? g2 : _center);
    const int end = other->MitredEndAt(s);
    if (end >= 0 && other->_mitreEnd[end])
      return other->MitrePCurve(other->_plim.GetLowValue(), other->_plim.GetHighValue(), end, _edgeCurve);
    return _factory->CreatePLine(other->TrackedChartAt(other->_plim.GetLowValue(), s),
                                 other->TrackedChartAt(other->_plim.GetHighValue(), s), other->_surface);
  }
  if (_pdim == 1 && _cdim == 0 && other->_pdim == 2 && other->_cdim == 0) {
    // The profile edge's pcurve on the profile surface, carried to the
    // moved surface (a moved copy keeps its parameters).
    auto* pc = KROKindCast<KROPCurve>(g1);
    if (!pc || pc->GetSurface() != other->_psurface) return nullptr;
    return KROCopyPCurveOn(pc, other->_surface);
  }
  if (_pdim == 0 && _cdim == 0 && other->_edge) {
    double param = 0.0;
    if (other->_pdim == 1 && other->_cdim == 0)
      param = other->ProfileParamOf(g1 ? g1 : _profile);
    else if (other->_pdim == 0 && other->_cdim == 1) {
      const double s = other->CenterParamOf(g2 ? g2 : _center);
      const int end = other->MitredEndAt(s);
      // A trail ending on a mitre: its end is the mitred point.
      param = end >= 0 && other->_mitreEnd[end] ? other->_trailEnd[end] : other->_ea * s + other->_eb;
    }
    else
      return nullptr;
    return _factory->CreatePointOnEdgeCurve(other->_edgeCurve, KROCrvParam(param), other->_edge);
  }
  return nullptr;
}

}  // namespace sweep
}  // namespace kro_platform
