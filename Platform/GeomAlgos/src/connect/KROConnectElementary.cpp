// The blend surface of a piece in closed form where the tool and its
// supports make it an elementary surface: a ball of constant radius rolling
// between two planes has its centre on the line where the planes' offsets
// meet and its sections are arcs of one radius normal to that line (a
// circular cylinder); a chamfer between two planes has its two contacts on
// lines parallel to the planes' common line (a plane); a ball of constant
// radius rolling between a plane and a cylinder, cone, sphere or torus
// whose axis stands square on the plane turns about that axis, its centre
// on a circle and its sections arcs in the meridian half-planes (a torus).
// The surface keeps the approximated blend's parametrisation: u the piece's
// parameter, v from 0 on support 0 to 1 on support 1, here at a constant
// rate along the arc or the segment.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "KROAxialSurface.h"
#include "KROConnectFunctions.h"
#include "KROFilletSurface.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "connect/KROConnectPieceData.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// A contact track from its parameters at the two ends of the range: a
// segment in the plane's parameters, run at a constant rate along u.
Handle(Geom2d_Curve) StraightContactTrack(const KROMathPoint2D& a, const KROMathPoint2D& b, double w0, double w1) {
  constexpr int kLinear = 1;
  TColgp_Array1OfPnt2d poles(1, 2);
  poles(1) = gp_Pnt2d(a.GetX(), a.GetY());
  poles(2) = gp_Pnt2d(b.GetX(), b.GetY());
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = w0;
  knots(2) = w1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = kLinear + 1;
  return new Geom2d_BSplineCurve(poles, knots, mults, kLinear);
}


// The axis of a cylinder, cone, sphere or torus standing square on a plane
// (its axis along the plane's normal within the angular resolution): true
// with the plane's number among the supports. A sphere's axis is its poles'
// line: the contact then runs along a parallel, straight in its parameters
// (a sphere turned otherwise keeps the approximated blend).
bool CoaxialRim(const KROSurface* s[2], double angular, int& plane) {
  for (int k = 0; k < 2; ++k) {
    const KROSurface* other = s[1 - k];
    if (!s[k]->IsATypeOf(KROTypePlane) || !(other->IsATypeOf(KROTypeCylinder) || other->IsATypeOf(KROTypeCone) ||
                                            other->IsATypeOf(KROTypeSphere) || other->IsATypeOf(KROTypeTorus)))
      continue;
    const auto* axial = dynamic_cast<const KROAxialSurface*>(other);
    if (!axial) return false;
    KROMathDirection n;
    if (!s[k]->EvaluateNormal(0.0, 0.0, n)) return false;
    const KROMathVector a(axial->GetAxis().GetThirdDirection());
    if (!((KROMathVector(n) ^ a).Norm() <= angular)) return false;
    plane = k;
    return true;
  }
  return false;
}

}  // namespace

bool KROConnectPiece::Data::RollsRoundAxis(KROMathPoint& origin, KROMathVector& axis) const {
  const kro_platform::KROConnectSection* section = fn.get();
  if (!section || typeid(*section) != typeid(kro_platform::KROConstantFilletFunction)) return false;
  const KROSurface* s[2] = {fn->GetTrackSurface(0), fn->GetTrackSurface(1)};
  int plane = 0;
  if (!s[0] || !s[1] || !CoaxialRim(s, kro_platform::ga::AngularResolution(factory), plane)) return false;
  const KROMathAxis frame = dynamic_cast<const KROAxialSurface*>(s[1 - plane])->GetAxis();
  origin = frame.GetOrigin();
  axis = KROMathVector(frame.GetThirdDirection());
  return true;
}

KROConnectPiece::Data::ElementaryKind KROConnectPiece::Data::Elementary() const {
  if (moved || onUnknown) return kNoElementary;
  const KROSurface* s[2] = {fn->GetTrackSurface(0), fn->GetTrackSurface(1)};
  if (!s[0] || !s[1]) return kNoElementary;
  const bool planes = s[0]->IsATypeOf(KROTypePlane) && s[1]->IsATypeOf(KROTypePlane);
  const kro_platform::KROConnectSection* section = fn.get();
  if (typeid(*section) == typeid(kro_platform::KROConstantFilletFunction)) {
    if (planes) return kCylinderBlend;
    int plane = 0;
    if (CoaxialRim(s, kro_platform::ga::AngularResolution(factory), plane)) return kTorusBlend;
    return kNoElementary;
  }
  if (planes && typeid(*section) == typeid(kro_platform::KROChamferFunction)) return kPlaneBlend;
  return kNoElementary;
}

KROFilletSurface* KROConnectPiece::Data::ElementarySurface(double w0, double w1) const {
  using namespace kro_platform;
  const ElementaryKind kind = Elementary();
  if (kind == kNoElementary || !(w1 > w0)) return nullptr;
  if (kind == kTorusBlend) return TorusSurface(w0, w1);
  const double res = ga::LengthResolution(factory);
  const double tol = kro_tol::kFineShare * res;
  const double wm = 0.5 * (w0 + w1);
  KROFilletSection ends[3];
  const double at[3] = {w0, wm, w1};
  for (int i = 0; i < 3; ++i)
    if (!SectionAt(at[i], ends[i])) return nullptr;
  const KROFilletSection &first = ends[0], &last = ends[2];
  KROSurface* support[2] = {fn->GetTrackSurface(0), fn->GetTrackSurface(1)};
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  try {
    if (kind == kCylinderBlend) {
      // From the centre towards contact k: against the side of support k
      // the ball lies on.
      KROMathVector towards[2];
      for (int k = 0; k < 2; ++k) {
        KROMathDirection n;
        if (!support[k]->EvaluateNormal(first.param[k].GetX(), first.param[k].GetY(), n)) return nullptr;
        towards[k] = KROMathVector(n) * static_cast<double>(-fn->GetOrientation(k));
      }
      const KROMathVector axis = towards[0] ^ towards[1];
      const double sine = axis.Norm();
      // Parallel planes: no line of centres.
      if (!(sine > ga::AngularResolution(factory))) return nullptr;
      const double angle = std::atan2(sine, towards[0] * towards[1]);
      const KROMathVector z = axis / sine;
      const double height = (last.centre - first.centre) * z;
      if (!(std::fabs(height) > res)) return nullptr;
      const double radius = std::fabs(fn->GetSupportValue(0));
      // The arc turns from support 0 towards support 1 about z, centred on
      // the angle pi: the cylinder's seam (angle 0) lies opposite, so that
      // points at and beyond the arc's ends read their angles without a
      // turn between them. The axial parameter is 0 at the start's centre.
      const double start = KROPI - 0.5 * angle;
      const KROMathVector side = z ^ towards[0];
      const KROMathVector x = towards[0] * std::cos(start) - side * std::sin(start);
      occt = new Geom_CylindricalSurface(gp_Ax3(ToOCCT(first.centre), gp_Dir(ToOCCT(z)), gp_Dir(ToOCCT(x))), radius);
      map.exchange = true;
      map.mu.a = (w1 - w0) / height;
      map.mu.b = w0;
      map.mv.a = 1.0 / angle;
      map.mv.b = -start / angle;
    } else {
      const KROMathVector along = last.centre - first.centre, across = first.contact[1] - first.contact[0];
      const double length = along.Norm(), width = across.Norm();
      if (!(length > res) || !(width > res)) return nullptr;
      const KROMathVector x = along / length, y = across / width;
      if (!(std::fabs(x * y) <= ga::AngularResolution(factory))) return nullptr;
      occt = new Geom_Plane(gp_Ax3(ToOCCT(first.contact[0]), gp_Dir(ToOCCT(x ^ y)), gp_Dir(ToOCCT(x))));
      map.mu.a = (w1 - w0) / length;
      map.mu.b = w0;
      map.mv.a = 1.0 / width;
    }
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  // Each section's contacts (and a ball's centre) where the surface has
  // them at the section's parameter; each contact's parameters on its plane
  // where the straight track has them.
  for (int i = 0; i < 3; ++i) {
    const KROFilletSection& s = ends[i];
    const double t = (at[i] - w0) / (w1 - w0);
    for (int k = 0; k < 2; ++k) {
      double U, V;
      map.ToOCCT(at[i], k, U, V);
      if (FromOCCT(occt->Value(U, V)).DistanceTo(s.contact[k]) > tol) return nullptr;
      const KROMathPoint2D a = first.param[k], b = last.param[k];
      const KROMathPoint q = support[k]->EvalPoint(a.GetX() + t * (b.GetX() - a.GetX()),
                                                   a.GetY() + t * (b.GetY() - a.GetY()));
      if (q.DistanceTo(s.contact[k]) > tol) return nullptr;
    }
    if (kind == kCylinderBlend) {
      const Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(occt);
      const gp_Ax1 axis = c->Axis();
      double U, V;
      map.ToOCCT(at[i], 0.0, U, V);
      const KROMathPoint onAxis = FromOCCT(axis.Location().Translated(gp_Vec(axis.Direction()) * V));
      if (onAxis.DistanceTo(s.centre) > tol) return nullptr;
    }
  }
  Handle(Geom2d_Curve) tracks[2];
  try {
    for (int k = 0; k < 2; ++k) tracks[k] = StraightContactTrack(first.param[k], last.param[k], w0, w1);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  return KROCreateElementaryFilletSurface(factory, occt, map, w0, w1, 0.0, 1.0, support[0], fn->GetSupportValue(0),
                                          support[1], fn->GetSupportValue(1), fn->GetCircularIsos(), tracks);
}

// The torus: the ball's centre runs round the circle of radius rho about
// the axis at its height, the sections' arcs lie in the meridian
// half-planes. The torus's frame stands at the axis's point at that height,
// its first direction towards the first section's centre and its axis
// turned so that the centre turns positively along the piece: its angle U
// about the axis is 0 at w0 and grows at one rate, our u = w0 + U (w1 -
// w0) / T for the turn T of the range (the piece's parameter is the length
// of the centres' path, which is the circle's arc length within the
// resolution: the sections along the range prove the rate). Its angle V in
// the meridian half-plane (0 outwards, pi/2 along the axis) runs from the
// first contact's V0 to the second's over the arc a (less than a half
// turn, signed): v = (V - V0) / a. The contact tracks: on the plane the
// circle about the axis's foot in the plane's parameters (orthonormal),
// its angle turning with U, kept with the map from its own angle to our u;
// on the cylinder, cone, sphere or torus the segment between the first and
// the last contacts' parameters (the angle unwrapped along the range: the
// contact runs along a parameter line about the axis).
KROFilletSurface* KROConnectPiece::Data::TorusSurface(double w0, double w1) const {
  using namespace kro_platform;
  const double res = ga::LengthResolution(factory);
  const double tol = kro_tol::kFineShare * res;
  KROSurface* support[2] = {fn->GetTrackSurface(0), fn->GetTrackSurface(1)};
  const KROSurface* held[2] = {support[0], support[1]};
  int plane = 0;
  if (!CoaxialRim(held, ga::AngularResolution(factory), plane)) return nullptr;
  const int side = 1 - plane;
  const KROMathAxis frame = dynamic_cast<const KROAxialSurface*>(support[side])->GetAxis();
  const KROMathPoint origin = frame.GetOrigin();
  const KROMathVector axis(frame.GetThirdDirection());
  // The plane's parameters must be lengths along two orthogonal unit
  // directions for its track to be a circle of the contact's radius.
  KROMathVector pu, pv;
  {
    KROMathPoint p;
    support[plane]->Evaluate(0.0, 0.0, &p, &pu, &pv);
    const double rounding = ga::kAccumulatedRounding;
    if (std::fabs(pu.Norm() - 1.0) > rounding || std::fabs(pv.Norm() - 1.0) > rounding || std::fabs(pu * pv) > rounding)
      return nullptr;
  }
  const double radius = std::fabs(fn->GetSupportValue(0));
  KROFilletSection first;
  if (!SectionAt(w0, first)) return nullptr;
  const double height = (first.centre - origin) * axis;
  const KROMathPoint foot = origin + axis * height;
  const KROMathVector out = first.centre - foot;
  const double rho = out.Norm();
  if (!(rho > res) || !(radius > res)) return nullptr;
  // Sections at most an eighth of a turn apart (the range's length over
  // the circle's radius tells the turn within the resolution), at most a
  // turn in all.
  const double estimate = (w1 - w0) / rho;
  if (!(estimate <= KRO2PI + res / rho)) return nullptr;
  const int spans = std::max(2, static_cast<int>(std::ceil(estimate / (0.25 * KROPI))));
  std::vector<KROFilletSection> at(static_cast<size_t>(spans) + 1);
  std::vector<double> ws(at.size());
  at[0] = first;
  ws[0] = w0;
  for (int i = 1; i <= spans; ++i) {
    ws[static_cast<size_t>(i)] = i == spans ? w1 : w0 + (w1 - w0) * i / spans;
    if (!SectionAt(ws[static_cast<size_t>(i)], at[static_cast<size_t>(i)])) return nullptr;
  }
  const KROMathVector x = out / rho;
  // The axis turned so that the centre turns positively along the piece.
  KROMathVector z = axis;
  if (((x ^ (at[1].centre - foot)) * z) < 0.0) z = z * -1.0;
  const KROMathVector y = z ^ x;
  // The centre's angle at each section, unwrapped along the range.
  std::vector<double> angle(at.size(), 0.0);
  for (size_t i = 1; i < at.size(); ++i) {
    const KROMathVector c = at[i].centre - foot;
    double step = std::atan2(c * y, c * x) - angle[i - 1];
    step -= KRO2PI * std::round(step / KRO2PI);
    angle[i] = angle[i - 1] + step;
  }
  const double turn = angle.back();
  if (!(turn * rho > res) || turn * rho > KRO2PI * rho + res) return nullptr;
  // The arc from contact 0 to contact 1 in the first meridian half-plane.
  double V[2];
  for (int k = 0; k < 2; ++k) {
    const KROMathVector t = first.contact[k] - first.centre;
    V[k] = std::atan2(t * z, t * x);
  }
  double arc = V[1] - V[0];
  arc -= KRO2PI * std::round(arc / KRO2PI);
  if (!(std::fabs(arc) * radius > res)) return nullptr;
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  map.mu.a = (w1 - w0) / turn;
  map.mu.b = w0;
  map.mv.a = 1.0 / arc;
  map.mv.b = -V[0] / arc;
  // The plane's track: the circle about the axis's foot in its parameters.
  double centreUV[2] = {0.0, 0.0};
  {
    const KROMathPoint o = support[plane]->EvalPoint(0.0, 0.0);
    const KROMathVector to = foot - o;
    centreUV[0] = to * pu;
    centreUV[1] = to * pv;
  }
  const KROMathPoint2D start = first.param[plane];
  const double du = start.GetX() - centreUV[0], dv = start.GetY() - centreUV[1];
  const double contactRadius = std::hypot(du, dv);
  if (!(contactRadius > res)) return nullptr;
  // The circle's angle turns with the centre's where the plane's own normal
  // runs along z.
  const double sense = ((pu ^ pv) * z) > 0.0 ? 1.0 : -1.0;
  const double phi0 = std::atan2(dv, du);
  auto planeTrack = [&](double w) {
    const double phi = phi0 + sense * turn * (w - w0) / (w1 - w0);
    return KROMathPoint2D(centreUV[0] + contactRadius * std::cos(phi), centreUV[1] + contactRadius * std::sin(phi));
  };
  // The side's track: its contact's parameters, the periodic
  // angle unwrapped along the sections.
  std::vector<KROMathPoint2D> sideUV(at.size());
  const double period = support[side]->IsUPeriodic() ? support[side]->GetUPeriod() : 0.0;
  const double vPeriod = support[side]->IsVPeriodic() ? support[side]->GetVPeriod() : 0.0;
  for (size_t i = 0; i < at.size(); ++i) {
    double u = at[i].param[side].GetX(), v = at[i].param[side].GetY();
    if (i > 0 && period > 0.0) u -= period * std::round((u - sideUV[i - 1].GetX()) / period);
    // (A torus's meridian angle stays; it may read either side of its seam.)
    if (i > 0 && vPeriod > 0.0) v -= vPeriod * std::round((v - sideUV[i - 1].GetY()) / vPeriod);
    sideUV[i] = KROMathPoint2D(u, v);
  }
  auto sideTrack = [&](double w) {
    const double t = (w - w0) / (w1 - w0);
    const KROMathPoint2D &a = sideUV.front(), &b = sideUV.back();
    return KROMathPoint2D(a.GetX() + t * (b.GetX() - a.GetX()), a.GetY() + t * (b.GetY() - a.GetY()));
  };
  Handle(Geom2d_Curve) tracks[2];
  KROParamMap1D trackMaps[2];
  try {
    occt = new Geom_ToroidalSurface(gp_Ax3(ToOCCT(foot), gp_Dir(ToOCCT(z)), gp_Dir(ToOCCT(x))), rho, radius);
    // The plane's circle from its first contact, its own angle 0 there and
    // turning as the contact does: s = turn (w - w0) / (w1 - w0).
    const gp_Ax22d circleFrame(gp_Pnt2d(centreUV[0], centreUV[1]), gp_Dir2d(du, dv), sense > 0.0);
    // (A whole turn trimmed at most at one period: beyond, the trim would
    // wrap round to a sliver.)
    tracks[plane] = new Geom2d_TrimmedCurve(new Geom2d_Circle(circleFrame, contactRadius), 0.0, std::min(turn, KRO2PI));
    trackMaps[plane].a = (w1 - w0) / turn;
    trackMaps[plane].b = w0;
    tracks[side] = StraightContactTrack(sideUV.front(), sideUV.back(), w0, w1);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  // Each section's contacts and centre where the torus has them at the
  // section's parameter; each contact's parameters on its support where
  // its track has them.
  for (size_t i = 0; i < at.size(); ++i) {
    const KROFilletSection& s = at[i];
    for (int k = 0; k < 2; ++k) {
      double U, Vk;
      map.ToOCCT(ws[i], k, U, Vk);
      if (FromOCCT(occt->Value(U, Vk)).DistanceTo(s.contact[k]) > tol) return nullptr;
    }
    const double U = (ws[i] - w0) * turn / (w1 - w0);
    const KROMathPoint centre = foot + (x * std::cos(U) + y * std::sin(U)) * rho;
    if (centre.DistanceTo(s.centre) > tol) return nullptr;
    const KROMathPoint2D q[2] = {planeTrack(ws[i]), sideTrack(ws[i])};
    const int which[2] = {plane, side};
    for (int j = 0; j < 2; ++j)
      if (support[which[j]]->EvalPoint(q[j].GetX(), q[j].GetY()).DistanceTo(s.contact[which[j]]) > tol) return nullptr;
  }
  return KROCreateElementaryFilletSurface(factory, occt, map, w0, w1, 0.0, 1.0, support[0], fn->GetSupportValue(0),
                                          support[1], fn->GetSupportValue(1), fn->GetCircularIsos(), tracks,
                                          trackMaps);
}
