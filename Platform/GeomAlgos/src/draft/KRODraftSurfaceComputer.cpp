// The draft surface computer: the rulings of a generating pcurve, the
// heights they reach before meeting, and the draft surface over its basis
// (a plane, a cone or cylinder, or a spline of degree 1 in v).
#include "KRODraftSurfaceComputer.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_Circle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODraftGeometry.h"
#include "KRODraftSurface.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSurLimits.h"

using kro_platform::draft::Ruling;
using kro_platform::draft::RulingAt;
using kro_platform::draft::Sample;

namespace {

// Share of the resolution that approximations and shape tests keep to.
constexpr double kShapeShare = 0.1;
// The spline's v knots reach this many times the largest height.
constexpr double kHeightReach = 100.0;
// The spline's u runs this many times the generator's range beyond each
// end (the generator carried on by its end tangents).
constexpr double kGeneratorReach = 100.0;
// Most sample parameters of a spline basis.
constexpr int kMaxSplinePoints = 1024;

}  // namespace

// The asked heights are stored twice: Run narrows _low and _high where rulings meet, and goes back
// to _lowAsked and _highAsked on its next call. The pull is made unit length so that v along a
// ruling P + tan(a) h measures height along P.
KRODraftSurfaceComputer::KRODraftSurfaceComputer(KROGeoFactory* factory, KROPCurve* generator, int direction,
                                                 const KROMathVector& pull, double angle, double low, double high,
                                                 const KROCrvLimits& limits, const std::vector<double>& inner)
    : KROGeoOperator(factory),
      _generator(generator),
      _direction(direction),
      _pull(pull.Normalized()),
      _angle(angle),
      _tan(std::tan(angle)),
      _low(low),
      _high(high),
      _lowAsked(low),
      _highAsked(high),
      _inner(inner) {
  // Empty limits mean the generator's own. Whatever way round they come, _t0 <= _t1 holds from
  // here on, and the sampling, the sorting and the spline's parameters count on it.
  KROCrvLimits own = limits;
  if (own.IsEmpty()) generator->GetLimits(own);
  _t0 = std::min(own.GetLowValue(), own.GetHighValue());
  _t1 = std::max(own.GetLowValue(), own.GetHighValue());
}

// Linked computers point at each other through their junctions, so each partner is told to forget
// this one before it goes.
KRODraftSurfaceComputer::~KRODraftSurfaceComputer() {
  for (const Junction& j : _junctions)
    if (j.other) j.other->Unlink(this);
}

// Only the pointer is cleared. The junction keeps its parameter and common ruling, so the
// surviving computer still turns its rulings there when it builds again.
void KRODraftSurfaceComputer::Unlink(KRODraftSurfaceComputer* other) {
  for (Junction& j : _junctions)
    if (j.other == other) j.other = nullptr;
}

void KRODraftSurfaceComputer::SetOptions(int first, int second, int third) {
  _options[0] = first, _options[1] = second, _options[2] = third;
}

void KRODraftSurfaceComputer::GetOptions(int& first, int& second, int& third) const {
  first = _options[0], second = _options[1], third = _options[2];
}

// Side 0 tells of the low height and side 1 of the high one: 0 when Run left it as asked, 3 or 4
// when a focal height cut it. Any other side gives -1.
int KRODraftSurfaceComputer::GetDiagnostic(int side) const { return side == 0 || side == 1 ? _diag[side] : -1; }

void KRODraftSurfaceComputer::GetHeights(double& low, double& high) const {
  low = _low;
  high = _high;
}

// Replaces the heights without a new Run; a surface already built takes them as its v limits and
// keeps its u limits. They last until the next Run, which starts again from the asked heights.
void KRODraftSurfaceComputer::SetHeights(double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
    KRORaiseGeoOpIn("GeoOpInValue", "the heights must be finite and increasing");
  _low = low;
  _high = high;
  if (_surface) {
    KROSurLimits l;
    _surface->GetLimits(l);
    KROSurLimits max;
    _surface->GetMaxLimits(max);
    if (low < max.GetVMin() || high > max.GetVMax())
      KRORaiseGeoOpIn("GeoOpInValue", "the heights reach beyond the draft surface");
    _surface->SetLimits(KROSurLimits(l.GetUMin(), l.GetUMax(), low, high));
  }
}

// The ruling the spline is built on: the plain draft ruling plus a correction for each junction.
// At the junction's own parameter the weight is 1, so the correction replaces the plain ruling by
// the common one. It falls linearly to 0 one full range away, so junctions at the two ends do not
// disturb each other.
KROMathVector KRODraftSurfaceComputer::RulingOf(double t) const {
  const double angTol = GetFactory()->GetResolution(1);
  KROMathVector d = RulingAt(_generator, _t0, _t1, t, _pull, _tan, angTol).d;
  // Linked junctions turn the ruling, fading over the range.
  const double span = _t1 - _t0;
  for (const Junction& j : _junctions) {
    // Over a range from 0 to 10 with a junction at 10, t = 5 gets the weight 0.5 and t = 0 gets 0.
    // On the continuations beyond the far end the weight would be negative, and the junction is
    // passed over.
    const double w = span > 0.0 ? 1.0 - std::fabs(t - j.t) / span : 1.0;
    if (w <= 0.0) continue;
    const KROMathVector dj = RulingAt(_generator, _t0, _t1, j.t, _pull, _tan, angTol).d;
    d = d + (j.ruling - dj) * w;
  }
  return d;
}

// Gives the common ruling at a linked parameter, within a relative tolerance, and the plain draft
// ruling elsewhere. Unlike RulingOf it does not fade the junctions in between. With several
// junctions at one parameter the first one linked answers.
KROMathVector KRODraftSurfaceComputer::GetRuling(double t) const {
  for (const Junction& j : _junctions)
    if (std::fabs(t - j.t) <= KROEpsg * std::max(1.0, std::fabs(t))) return j.ruling;
  return RulingAt(_generator, _t0, _t1, t, _pull, _tan, GetFactory()->GetResolution(1)).d;
}

// Gives both computers one ruling where they meet: the bisector of their two rulings, taken from
// unit vectors so that neither weighs more. The junction is recorded on both sides, each with its
// own parameter.
void KRODraftSurfaceComputer::Link(KRODraftSurfaceComputer* other, double theirs, double mine) {
  if (!other || other == this) KRORaiseGeoOpIn("GeoOpInNull", "a draft computer links with another one");
  const KROMathVector a = GetRuling(mine), b = other->GetRuling(theirs);
  KROMathVector m = a.Normalized() + b.Normalized();
  const double up = m * _pull;
  if (!(up > 0.0)) KRORaiseGeoOpIn("GeoOpInValue", "the two rulings point away from each other");
  // Scaling to a unit component along the pull keeps v a height. With the pull along z, rulings
  // (1,0,1) and (0,0,1) add up as unit vectors to (0.707,0,1.707), which becomes (0.414,0,1).
  m = m / up;
  _junctions.push_back({mine, m, other});
  other->_junctions.push_back({theirs, m, this});
  // Of the bases only the spline reads the junctions, so only a spline already built is made
  // again. A surface not yet built picks them up when GetSurface first asks for it.
  if (_surface && _basis == 4) _surface = nullptr, Build();
  if (other->_surface && other->_basis == 4) other->_surface = nullptr, other->Build();
}

// Sorts the generator into one of four shapes and cuts the heights where rulings meet; the surface
// itself waits for GetSurface. The run mark is cleared first and set last, so after a failure
// CheckRun does not take the old results for new ones.
void KRODraftSurfaceComputer::Run() {
  SetRun(false);
  KROGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0), angTol = f->GetResolution(1);
  const double tol = res * kShapeShare;
  // Cuts made by an earlier run are undone, and the old surface is dropped so that the next
  // GetSurface builds from the new results.
  _low = _lowAsked;
  _high = _highAsked;
  _surface = nullptr;
  // Regular along the whole range.
  std::vector<std::pair<double, double>> reg;
  // Regularity is sampled as 1 or 0. A generator regular throughout is read at 17 parameters: its
  // start, then the middle and the end of each of 8 spans.
  Sample([&](double t) { return RulingAt(_generator, _t0, _t1, t, _pull, _tan, angTol).regular ? 1.0 : 0.0; }, _t0,
         _t1, 0.5, reg, 8);
  for (const auto& tv : reg)
    if (tv.second < 0.5) KRORaiseGeoOpInt("GeoOpIntDraftTangent", "the generator runs along the pull direction");
  KROMathPoint g0, g1, gm;
  _generator->Evaluate(_t0, &g0);
  _generator->Evaluate(_t1, &g1);
  // A straight generator: every point within the tolerance of the chord.
  _basis = 4;
  const KROMathVector chord = g1 - g0;
  // A generator whose image is a segment or an arc (a line of a plane's
  // parameters, a parameter line of a cylinder or a cone, ...) is read as
  // its line or circle: the arc is straight where its sagitta stays within
  // the tolerance, round in a plane normal to P.
  Handle(Geom_Curve) image;
  kro_platform::KROParamMap1D map;
  const bool conic =
      kro_platform::KROGetPCurveConicImage(_generator, std::min(_t0, _t1), std::max(_t0, _t1), image, map);
  const Handle(Geom_Circle) arc = conic ? Handle(Geom_Circle)::DownCast(image) : Handle(Geom_Circle)();
  // An image that is not a circle is taken as a line. When its ends fall within the resolution of
  // each other the chord gives no direction, and the spline stays.
  if (conic && arc.IsNull()) {
    if (chord.Norm() > res) _basis = 1, _origin = g0, _x = chord.Normalized();
  } else if (conic) {
    // Dividing by map.a turns the parameter range into the angle swept on the circle. A sweep of 2
    // radians at radius 10 has the sagitta 10 (1 - cos 1) = 4.6. At a half turn the formula gives
    // the radius, which is also used for larger sweeps.
    const double sweep = std::fabs(_t1 - _t0) / std::fabs(map.a);
    const double sagitta = sweep >= KROPI ? arc->Radius() : arc->Radius() * (1.0 - std::cos(0.5 * sweep));
    const gp_Dir axis = arc->Axis().Direction();
    if (chord.Norm() > res && sagitta <= tol) {
      _basis = 1, _origin = g0, _x = chord.Normalized();
    } else if (const double tilt = (KROMathVector(axis.X(), axis.Y(), axis.Z()) ^ _pull).Norm();
               tilt <= angTol && tilt * arc->Radius() <= tol) {
      // The tilt is the sine of the angle between the arc's axis and the pull. Its product with
      // the radius bounds how far the arc leaves the plane normal to the pull, so a large arc
      // needs a finer alignment than the angular tolerance alone.
      const gp_Pnt c = arc->Location();
      // With no draft angle the rulings run parallel to the axis and the surface is a cylinder;
      // otherwise they lean in or out and make a cone.
      _basis = std::fabs(_tan) > KROEpsg ? 2 : 3;
      _origin = KROMathPoint(c.X(), c.Y(), c.Z());
      _radius = arc->Radius();
      // The first direction points at the generator's start, so angles on the cone or cylinder
      // count from there.
      _x = (g0 - _origin).Normalized();
    }
  } else if (chord.Norm() > res) {
    const KROMathVector x = chord.Normalized();
    std::vector<std::pair<double, double>> s;
    // The function sampled is the distance from the chord's line: what remains of the vector from
    // the start once its part along the chord is taken away.
    Sample([&](double t) {
             KROMathPoint p;
             _generator->Evaluate(t, &p);
             const KROMathVector r = p - g0;
             return (r - x * (r * x)).Norm();
           },
           _t0, _t1, tol, s, 8);
    bool straight = true;
    for (const auto& tv : s) straight = straight && tv.second <= tol;
    if (straight) _basis = 1, _origin = g0, _x = x;
  }
  // A generator with a conic image was settled above from its exact circle, so only the others are
  // tried here by sampling.
  if (_basis == 4 && !conic) {
    // A circle in a plane normal to P: the circle through three points.
    const bool closed = g0.DistanceTo(g1) <= res;
    KROMathPoint p[3];
    // On a closed generator the two ends are one point and would fix no circle, so thirds are
    // taken: over 0 to 6 the parameters are 0, 2 and 4, against 0, 3 and 6 on an open one.
    const double ts[3] = {_t0, closed ? _t0 + (_t1 - _t0) / 3.0 : 0.5 * (_t0 + _t1),
                          closed ? _t0 + 2.0 * (_t1 - _t0) / 3.0 : _t1};
    for (int k = 0; k < 3; ++k) _generator->Evaluate(ts[k], &p[k]);
    const KROMathVector a = p[0] - p[1], b = p[2] - p[1], n = a ^ b;
    const double nn = n * n;
    // A zero cross product means the three points lie on a line and have no circle; the test also
    // guards the division by nn below.
    if (nn > 0.0 && (n.Normalized() ^ _pull).Norm() <= angTol) {
      // The centre of the circle through the three points, seen from p[1]. With a = (2,0,0) and b
      // = (0,2,0), n is (0,0,4), the sum is (32,32,0) and nn is 16, which puts the centre at
      // (1,1,0) from p[1].
      const KROMathPoint c = p[1] + ((b ^ n) * (a * a) + (n ^ a) * (b * b)) / (2.0 * nn);
      const double r = c.DistanceTo(p[0]);
      std::vector<std::pair<double, double>> s;
      Sample([&](double t) {
               KROMathPoint q;
               _generator->Evaluate(t, &q);
               const KROMathVector w = q - c;
               // The radial error and the height off the circle's plane are added, so one bound
               // holds both.
               return std::fabs(w.Norm() - r) + std::fabs(w * _pull);
             },
             _t0, _t1, tol, s, 8);
      bool round = true;
      for (const auto& tv : s) round = round && tv.second <= tol;
      if (round) {
        _basis = std::fabs(_tan) > KROEpsg ? 2 : 3;
        _origin = c;
        _radius = r;
        _x = (p[0] - c).Normalized();
      }
    }
  }
  // Where the rulings meet: the heights are cut there.
  _diag[0] = _diag[1] = 0;
  auto cut = [&](double focal, double t) {
    // An infinite focal height belongs to rulings that stay parallel. One within the resolution of
    // the generator itself is passed over too.
    if (!std::isfinite(focal) || std::fabs(focal) <= res) return;
    (void)t;
    const int side = focal * _tan > 0.0 ? 3 : 4;
    // Each side only shrinks, so the nearest focal height wins whatever the order. For heights 0
    // to 50, focal heights 40, 30 and -20 leave 0 to 30.
    if (focal > 0.0 && focal < _high) _high = focal, _diag[1] = side;
    if (focal < 0.0 && focal > _low) _low = focal, _diag[0] = side;
  };
  if (_basis == 2) {
    // The cone: the radius changes by k per unit of height.
    const Ruling r = RulingAt(_generator, _t0, _t1, _t0, _pull, _tan, angTol);
    // k is the ruling's part along the outward radius at the start, so the radius at height v is
    // _radius + k v and the apex lies at -_radius / k. Radius 10 with k = -0.5 gives an apex at
    // height 20.
    const double k = r.d * _x;
    if (std::fabs(k) > KROEpsg) cut(-_radius / k, _t0);
  } else if (_basis == 4) {
    // On a spline the focal height varies along the generator, so each sample may cut. Planes and
    // cylinders need no cut, as their rulings are parallel.
    std::vector<std::pair<double, double>> s;
    Sample([&](double t) { return RulingAt(_generator, _t0, _t1, t, _pull, _tan, angTol).focal; }, _t0, _t1, tol, s,
           8);
    for (const auto& tv : s) cut(tv.second, tv.first);
  }
  SetRun(true);
}

// Makes the basis surface for the shape Run found, then the map from generator parameter to
// surface u, then the draft surface over the basis. It needs the results of Run, and sets _vScale
// so that basis v times _vScale is the height along the pull.
void KRODraftSurfaceComputer::Build() {
  KROGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0), angTol = f->GetResolution(1);
  const double tol = res * kShapeShare;
  // A failure leaves the factory with the objects it had.
  KROFactoryTransaction txn(f);
  KROSurface* basis = nullptr;
  _map.clear();
  const Ruling mid = RulingAt(_generator, _t0, _t1, 0.5 * (_t0 + _t1), _pull, _tan, angTol);
  if (_basis == 1) {
    const KROMathVector d = mid.d;
    // The plane's second direction is the ruling's part square to the generator. Its length dPerp
    // is the plane's v per unit of height: for a level generator at 45 degrees it is 1.414, so
    // height 10 lies at v = 14.14.
    KROMathVector perp = d - _x * (d * _x);
    const double dPerp = perp.Norm();
    _y = perp / dPerp;
    _z = _x ^ _y;
    _vScale = 1.0 / dPerp;
    KROPlane* plane = f->CreatePlane(_origin, _x, _y);
    KROMathPoint g1;
    _generator->Evaluate(_t1, &g1);
    // On a sloping generator the rulings drift along it by dx per unit of height, so the u limits
    // must hold all four corners. Length 10, dx = 0.5 and heights 0 to 4 put the corners at 0, 2,
    // 10 and 12, giving 0 to 12.
    const double u0 = 0.0, u1 = (g1 - _origin) * _x, dx = d * _x;
    const double lo = std::min({u0, u0 + _low * dx, u0 + _high * dx, u1 + _low * dx, u1 + _high * dx}),
                 hi = std::max({u1, u0 + _low * dx, u0 + _high * dx, u1 + _low * dx, u1 + _high * dx});
    plane->SetLimits(KROSurLimits(lo, hi, _low * dPerp, _high * dPerp));
    basis = plane;
  } else if (_basis == 2 || _basis == 3) {
    KROMathVector g1;
    KROMathPoint p0;
    _generator->Evaluate(_t0, &p0, &g1);
    // The sign tells whether the generator turns positively about the pull. The axis is reversed
    // when it does not, so the surface's angle grows along the generator in both cases.
    const double s = ((_x ^ g1) * _pull) >= 0.0 ? 1.0 : -1.0;
    _z = _pull * s;
    _y = _z ^ _x;
    const KROMathAxis axis(_origin, _x, _y, _z);
    if (_basis == 2) {
      const double k = RulingAt(_generator, _t0, _t1, _t0, _pull, _tan, angTol).d * _x;
      // semi is the slope angle of the radius along the axis. The cone's v runs along the slant,
      // so height is v times cos(semi), negated on a reversed axis. With k = 1 and s = 1, height
      // 10 lies at v = 14.14.
      const double semi = std::atan(k * s);
      _vScale = s * std::cos(semi);
      double v0 = _low / _vScale, v1 = _high / _vScale;
      // A negative scale turns the order of the heights round, while the cone needs its v limits
      // increasing.
      if (v0 > v1) std::swap(v0, v1);
      basis = f->CreateCone(axis, _radius, KROPIBY2 - semi, 0.0, KRO2PI, v0, v1);
    } else {
      _vScale = s;
      double v0 = _low * s, v1 = _high * s;
      if (v0 > v1) std::swap(v0, v1);
      basis = f->CreateCylinder(axis, _radius, v0, v1, 0.0, KRO2PI);
    }
  } else {
    // The spline: G and d interpolated with their derivatives at common
    // parameters (one knot vector), refined until both follow within the
    // tolerance at the middle of every span.
    std::vector<double> ts;
    const int start = 16;
    for (int i = 0; i <= start; ++i) ts.push_back(_t0 + (_t1 - _t0) * i / start);
    // The generator's line continuations, as far as an extension may ask.
    const double reach = kGeneratorReach * (_t1 - _t0);
    // The continuations are sampled more closely towards the generator. For a range from 0 to 10
    // the parameters before it are -1000, -500, -125 and -31.25.
    for (double w : {1.0, 0.5, 0.125, 0.03125}) ts.push_back(_t0 - w * reach), ts.push_back(_t1 + w * reach);
    for (double t : _inner)
      if (t > _t0 && t < _t1) ts.push_back(t);
    // Interpolation needs distinct, increasing parameters, so a caller's parameter that nearly
    // coincides with another one is dropped.
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end(), [&](double a, double b) { return b - a <= KROEpsg * (_t1 - _t0); }),
             ts.end());
    Handle(Geom_BSplineCurve) cg, cd;
    // H is both the spline's reach in v and the lever for errors in the ruling. Heights from -2 to
    // 5 give 500. The asked heights are used, so cuts made in Run do not shorten the reach.
    const double H = kHeightReach * std::max({std::fabs(_lowAsked), std::fabs(_highAsked), 1.0});
    // Each pass fits both curves through all parameters and adds the middle of every span that
    // misses the tolerance. It ends when no middle is added, or when the refined list would pass
    // kMaxSplinePoints, keeping the last fit.
    for (;;) {
      const int n = static_cast<int>(ts.size());
      Handle(TColgp_HArray1OfPnt) PG = new TColgp_HArray1OfPnt(1, n), PD = new TColgp_HArray1OfPnt(1, n);
      Handle(TColStd_HArray1OfReal) T = new TColStd_HArray1OfReal(1, n);
      TColgp_Array1OfVec VG(1, n), VD(1, n);
      Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, n);
      for (int i = 0; i < n; ++i) {
        const double t = ts[static_cast<size_t>(i)];
        const Ruling r = RulingAt(_generator, _t0, _t1, t, _pull, _tan, angTol);
        const KROMathVector d = RulingOf(t);
        PG->SetValue(i + 1, kro_platform::ToOCCT(r.g));
        // The row at height 1, G + d: its points stay apart where d does not.
        PD->SetValue(i + 1, kro_platform::ToOCCT(r.g + d));
        VG.SetValue(i + 1, kro_platform::ToOCCT(r.g1));
        VD.SetValue(i + 1, kro_platform::ToOCCT(r.g1 + r.d1));
        T->SetValue(i + 1, t);
        flags->SetValue(i + 1, Standard_True);
      }
      kro_platform::KROOCCTCall("draft spline", [&] {
        GeomAPI_Interpolate ig(PG, T, Standard_False, tol), id(PD, T, Standard_False, tol);
        // The derivatives are loaded unscaled because the curves run in the generator's own
        // parameter, where they already have the right length.
        ig.Load(VG, flags, Standard_False);
        id.Load(VD, flags, Standard_False);
        ig.Perform();
        id.Perform();
        if (!ig.IsDone() || !id.IsDone()) throw Standard_Failure("the draft rulings cannot be interpolated");
        cg = ig.Curve();
        cd = id.Curve();
        return 0;
      });
      std::vector<double> refined;
      for (int i = 0; i + 1 < n; ++i) {
        const double a = ts[static_cast<size_t>(i)], b = ts[static_cast<size_t>(i + 1)], m = 0.5 * (a + b);
        KROMathPoint g;
        KROMathVector g1, g2;
        kro_platform::draft::EvalGenerator(_generator, _t0, _t1, m, g, g1, g2);
        const KROMathVector d = RulingOf(m);
        const double eg = g.DistanceTo(kro_platform::FromOCCT(cg->Value(m)));
        const KROMathVector dm = kro_platform::FromOCCT(cd->Value(m)) - kro_platform::FromOCCT(cg->Value(m));
        // An error in the ruling grows with height, so it is measured at the farthest one: with H
        // = 500 an error of 0.000001 moves the surface by 0.0005.
        const double ed = (dm - d).Norm() * H;
        refined.push_back(a);
        if (eg > tol || ed > tol) refined.push_back(m);
      }
      refined.push_back(ts.back());
      if (refined.size() == ts.size() || static_cast<int>(refined.size()) > kMaxSplinePoints) break;
      ts.swap(refined);
    }
    // The poles are subtracted in pairs below, which gives the ruling's own poles only if both
    // curves share degree and knots.
    if (cg->NbPoles() != cd->NbPoles() || cg->NbKnots() != cd->NbKnots())
      KRORaiseGeoOpInt("GeoOpIntDraftSpline", "the draft rulings do not share the generator's knots");
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 1; i <= cg->NbKnots(); ++i) knots.push_back(cg->Knot(i)), mults.push_back(cg->Multiplicity(i));
    const KROKnotVector uk(cg->Degree(), 0, knots, mults);
    const KROKnotVector vk(1, 0, {-H, H}, {2, 2});
    std::vector<KROMathPoint> poles;
    for (int i = 1; i <= cg->NbPoles(); ++i) {
      const KROMathPoint pg = kro_platform::FromOCCT(cg->Pole(i));
      const KROMathVector d = kro_platform::FromOCCT(cd->Pole(i)) - pg;
      // Each u pole gives two v poles, at -H and then at +H. Being linear between them, the
      // surface at v is the generator plus v times the ruling, so v is the height itself.
      poles.push_back(pg - d * H);
      poles.push_back(pg + d * H);
    }
    KRONurbsSurface* spline = f->CreateNurbsSurface(uk, vk, poles);
    // The surface shows the generator's range only; the continuations beyond it remain as room for
    // an extension.
    spline->SetLimits(KROSurLimits(_t0, _t1, _low, _high));
    basis = spline;
    _vScale = 1.0;
  }
  // u along the generator at height 0.
  if (_basis != 4) {
    std::vector<std::pair<double, double>> s;
    double last = 0.0;
    bool first = true;
    Sample([&](double t) {
             KROSurParam p = GetSurfaceParam(KROCrvParam(t));
             // Unwrapped angle on cones and cylinders.
             double u = p.GetU();
             if (_basis != 1 && !first) {
               const double period = KRO2PI * _radius;
               while (u < last - 0.5 * period) u += period;
               while (u > last + 0.5 * period) u -= period;
             }
             first = false;
             last = u;
             return u;
           },
           _t0, _t1, tol, s, 10);
    std::sort(s.begin(), s.end());
    // The sampling evaluates out of order: the angles are made continuous
    // again along the generator's parameter.
    if (_basis != 1) {
      const double period = KRO2PI * _radius;
      // Each u is moved by whole periods to within half a period of the one before. With a period
      // of 100, 98 followed by 3 becomes 98 and 103.
      for (size_t i = 1; i < s.size(); ++i) s[i].second += period * std::round((s[i - 1].second - s[i].second) / period);
    }
    _map = s;
    if (_basis != 1) {
      // Cones and cylinders take the angles of the generator's range.
      KROSurLimits l;
      basis->GetLimits(l);
      double u0 = _map.front().second, u1 = _map.back().second;
      if (u0 > u1) std::swap(u0, u1);
      // The angles from the first period of the surface on, so that a range
      // across the seam is held whole.
      const double period = KRO2PI * _radius;
      // With a period of 100 starting at 0, a range from -30 to 40 has the shift -100 and becomes
      // 70 to 140, across the seam in one piece. The map moves by the same shift so that it agrees
      // with the limits, which are held to one turn.
      const double shift = period * std::floor((u0 - l.GetUMin()) / period);
      if (shift != 0.0)
        for (auto& tu : _map) tu.second -= shift;
      u0 -= shift;
      u1 -= shift;
      basis->SetLimits(KROSurLimits(u0, std::min(u1, u0 + period), l.GetVMin(), l.GetVMax()));
    }
  } else {
    // The spline's u is the generator's parameter, so two points describe the whole map.
    _map = {{_t0, _t0}, {_t1, _t1}};
  }
  // The second sign: the normal against P x G'.
  KRODraftSurface* draft = KROCreateDraftSurface(f, basis, _vScale, _low, _high, _pull, _angle, 1, 1);
  // A trial surface with sign 1 is compared at the generator's middle with the horizontal normal
  // there. If they oppose, the trial is removed and a new one is made with sign -1 over the same
  // basis.
  const KROSurParam pm = GetSurfaceParam(KROCrvParam(0.5 * (_t0 + _t1)));
  KROMathDirection n;
  int secondSign = 1;
  if (draft->EvaluateNormal(pm.GetU(), pm.GetV(), n) && mid.regular) secondSign = n * mid.h >= 0.0 ? 1 : -1;
  if (secondSign != 1) {
    f->Remove(draft, 0);
    draft = KROCreateDraftSurface(f, basis, _vScale, _low, _high, _pull, _angle, 1, secondSign);
  }
  // The commit comes once nothing is left that can fail, and _surface is set after it, so a failed
  // build is not kept as the result.
  txn.Commit();
  _surface = draft;
}

// Builds on the first call and returns the same surface afterwards. The optional map holds pairs
// of generator parameter and surface u; the set is newly allocated on each call and is the
// caller's to delete.
KRODraftSurface* KRODraftSurfaceComputer::GetSurface(KROMathSetOfPointsND** map) {
  CheckRun();
  if (!_surface) Build();
  if (map) {
    auto* set = new KROMathSetOfPointsND(2, static_cast<int>(_map.size()));
    for (const auto& tu : _map) {
      const double c[2] = {tu.first, tu.second};
      set->AddPoint(c);
    }
    *map = set;
  }
  return _surface;
}

// The surface parameters of a generator point; v is 0 because the generator lies at height 0. On
// cones and cylinders u is arc length at the generator's radius, with the angle brought into 0 to
// a full turn, so it can jump where the map runs on. Those two use _y, which Build sets.
KROSurParam KRODraftSurfaceComputer::GetSurfaceParam(const KROCrvParam& param) const {
  const double t = param.GetParam();
  KROMathPoint g;
  KROMathVector g1, g2;
  kro_platform::draft::EvalGenerator(_generator, _t0, _t1, t, g, g1, g2);
  if (_basis == 1) return KROSurParam((g - _origin) * _x, 0.0);
  if (_basis == 2 || _basis == 3) {
    const KROMathVector w = g - _origin;
    double a = std::atan2(w * _y, w * _x);
    if (a < 0.0) a += KRO2PI;
    return KROSurParam(_radius * a, 0.0);
  }
  return KROSurParam(t, 0.0);
}

// Gives the current limits widened just enough to take in p, in the order u low, u high, v low, v
// high, and leaves the surface as it is. The answer is 1 when a limit moved and 0 when p lies
// within them or has no parameters on the surface.
int KRODraftSurfaceComputer::GetNewLimits(const KROMathPoint& p, double limits[4]) const {
  CheckRun();
  // The surface is built on demand even from this const method, since the limits come from it.
  KRODraftSurface* s = _surface ? _surface : const_cast<KRODraftSurfaceComputer*>(this)->GetSurface();
  KROSurLimits cur, max;
  s->GetLimits(cur);
  s->GetMaxLimits(max);
  limits[0] = cur.GetUMin(), limits[1] = cur.GetUMax(), limits[2] = cur.GetVMin(), limits[3] = cur.GetVMax();
  KROSurParam at;
  // The point is sought within the largest limits, as the current ones would shut out the very
  // points that call for an extension.
  if (!s->GetParamOfPoint(p, at, &max)) return 0;
  bool changed = false;
  if (at.GetU() < limits[0]) limits[0] = at.GetU(), changed = true;
  if (at.GetU() > limits[1]) limits[1] = at.GetU(), changed = true;
  if (at.GetV() < limits[2]) limits[2] = at.GetV(), changed = true;
  if (at.GetV() > limits[3]) limits[3] = at.GetV(), changed = true;
  return changed ? 1 : 0;
}

KRODraftSurfaceComputer* CreateDraftSurfaceComputer(KROGeoFactory* factory, KROPCurve* generator, int direction,
                                                    const KROMathVector& pull, double angle, double low,
                                                    double high, const KROCrvLimits& limits,
                                                    const std::vector<KROCrvParam>* inner, KROSkillValue skill) {
  if (!factory || !generator) KRORaiseGeoOpIn("GeoOpInNull", "the factory and the generating pcurve are needed");
  // The comparisons are written negated so that a NaN fails them as well. The angle stays short of
  // a right angle, where its tangent has no finite value.
  if (pull.IsNull() || !std::isfinite(angle) || !(std::fabs(angle) < KROPIBY2) || !std::isfinite(low) ||
      !std::isfinite(high) || !(low < high))
    KRORaiseGeoOpIn("GeoOpInValue", "the draft's direction, angle or heights are not valid");
  std::vector<double> in;
  if (inner)
    for (const KROCrvParam& p : *inner) in.push_back(p.GetParam());
  // The smart pointer frees the computer if Run raises. On success the caller takes it over; with
  // a skill other than 0 the caller must also call Run before asking for the surface.
  std::unique_ptr<KRODraftSurfaceComputer> c(
      new KRODraftSurfaceComputer(factory, generator, direction, pull, angle, low, high, limits, in));
  if (skill == 0) c->Run();
  return c.release();
}
