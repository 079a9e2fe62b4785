// The blend surface of a piece in closed form where the tool and its
// supports make it an elementary surface: a ball of constant radius rolling
// between two planes has its centre on the line where the planes' offsets
// meet and its sections are arcs of one radius normal to that line (a
// circular cylinder); a chamfer between two planes has its two contacts on
// lines parallel to the planes' common line (a plane). The surface keeps the
// approximated blend's parametrisation: u the piece's parameter, v from 0
// on support 0 to 1 on support 1, here at a constant rate along the arc or
// the segment.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <typeinfo>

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

}  // namespace

KROConnectPiece::Data::ElementaryKind KROConnectPiece::Data::Elementary() const {
  if (moved || onUnknown) return kNoElementary;
  for (int k = 0; k < 2; ++k) {
    const KROSurface* s = fn->GetTrackSurface(k);
    if (!s || !s->IsATypeOf(KROTypePlane)) return kNoElementary;
  }
  const kro_platform::KROConnectSection* section = fn.get();
  if (typeid(*section) == typeid(kro_platform::KROConstantFilletFunction)) return kCylinderBlend;
  if (typeid(*section) == typeid(kro_platform::KROChamferFunction)) return kPlaneBlend;
  return kNoElementary;
}

KROFilletSurface* KROConnectPiece::Data::ElementarySurface(double w0, double w1) const {
  using namespace kro_platform;
  const ElementaryKind kind = Elementary();
  if (kind == kNoElementary || !(w1 > w0)) return nullptr;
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
