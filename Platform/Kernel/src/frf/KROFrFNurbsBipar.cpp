// Piecewise NURBS surface forms: one OCCT B-spline surface with its
// limits. Patches become poles through Convert_GridPolynomialToPoles, knot
// removal is RemoveUKnot/RemoveVKnot within the tolerance, the C2 split
// cuts both directions at the knots whose multiplicity exceeds degree - 2.
#include "KROFrFNurbsBipar.h"

#include <BSplSLib.hxx>
#include <Convert_GridPolynomialToPoles.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColStd_HArray2OfInteger.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray2OfPnt.hxx>
#include <algorithm>
#include <cmath>

#include "KROFrFNurbsMultiForm.h"
#include "KROFrFOCCT.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKernelErrors.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KRONurbsSurface.h"

// The limits are stored as u start, u end, v start, v end. SetKnotValues and the C2 split index
// them by direction, so this order must hold.
struct KROFrFNurbsBipar::Impl {
  Handle(Geom_BSplineSurface) surface;
  double limits[4] = {0, 0, 0, 0};
};

namespace {

using kro_frf::Guard;

// A handle only shares the surface, and Segment, SetUKnots and the like change it in place. Code
// that must leave the original alone works on a copy from here.
Handle(Geom_BSplineSurface) Copy(const Handle(Geom_BSplineSurface)& s) {
  return Handle(Geom_BSplineSurface)::DownCast(s->Copy());
}

// Both arrays must already run from 1 to the number of distinct knots.
void Fill(const KROKnotVector& k, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  for (int i = 1; i <= k.GetNbKnots(); ++i) {
    knots.SetValue(i, k.GetKnot(i));
    mults.SetValue(i, k.GetKnotMultiplicity(i));
  }
}

KROKnotVector Vector(const Handle(Geom_BSplineSurface)& s, bool u) {
  std::vector<double> k;
  std::vector<int> m;
  const int n = u ? s->NbUKnots() : s->NbVKnots();
  for (int i = 1; i <= n; ++i) {
    k.push_back(u ? s->UKnot(i) : s->VKnot(i));
    m.push_back(u ? s->UMultiplicity(i) : s->VMultiplicity(i));
  }
  return KROKnotVector(u ? s->UDegree() : s->VDegree(), 0, k, m);
}

// The rows of poles across direction u (or v) as curves of that direction:
// for u, one curve per V pole index, through the poles (i, j), i = 1 .. nU.
std::vector<Handle(Geom_BSplineCurve)> RowCurves(const Handle(Geom_BSplineSurface)& s, bool u) {
  // Weights in either direction make the rows rational, since a row along u can carry varying
  // weights even if only the other direction was flagged.
  const bool rational = s->IsURational() || s->IsVRational();
  const int along = u ? s->NbUPoles() : s->NbVPoles(), across = u ? s->NbVPoles() : s->NbUPoles();
  const int nk = u ? s->NbUKnots() : s->NbVKnots();
  TColStd_Array1OfReal knots(1, nk);
  TColStd_Array1OfInteger mults(1, nk);
  for (int i = 1; i <= nk; ++i) {
    knots.SetValue(i, u ? s->UKnot(i) : s->VKnot(i));
    mults.SetValue(i, u ? s->UMultiplicity(i) : s->VMultiplicity(i));
  }
  const int degree = u ? s->UDegree() : s->VDegree();
  TColgp_Array1OfPnt poles(1, along);
  TColStd_Array1OfReal weights(1, along);
  std::vector<Handle(Geom_BSplineCurve)> rows;
  rows.reserve(static_cast<size_t>(across));
  return Guard("surface form rows", [&] {
    for (int r = 1; r <= across; ++r) {
      for (int k = 1; k <= along; ++k) {
        poles.SetValue(k, u ? s->Pole(k, r) : s->Pole(r, k));
        weights.SetValue(k, u ? s->Weight(k, r) : s->Weight(r, k));
      }
      rows.push_back(rational ? new Geom_BSplineCurve(poles, weights, knots, mults, degree)
                              : new Geom_BSplineCurve(poles, knots, mults, degree));
    }
    return rows;
  });
}

// Where t of the old knots lands in the new ones, linearly in its span.
double MapParameter(double t, const std::vector<double>& old, const std::vector<double>& knots) {
  // Example: with old knots 0, 1, 2 and new knots 0, 1, 4, t = 1.5 lies halfway through the second
  // span and lands at 1 + 0.5 * 3 = 2.5. A t outside the old range is extended linearly from the
  // first or last span. The old knots must increase strictly, or the division fails.
  for (size_t i = 1; i < old.size(); ++i)
    if (t <= old[i] || i + 1 == old.size())
      return knots[i - 1] + (t - old[i - 1]) / (old[i] - old[i - 1]) * (knots[i] - knots[i - 1]);
  return t;
}

}  // namespace

KROFrFNurbsBipar::KROFrFNurbsBipar(int patchesU, int patchesV, int degreeU, int degreeV, const double* coefficients)
    : _impl(new Impl) {
  if (patchesU < 1 || patchesV < 1 || degreeU < 1 || degreeV < 1 || !coefficients)
    KRORaiseGeoObIn("GeoObInKnots", "a surface form needs patches, degrees and coefficients");
  Guard("surface form from patches", [&] {
    // A patch of degree n has n + 1 coefficients per direction, the constant term included.
    const int ou = degreeU + 1, ov = degreeV + 1, patches = patchesU * patchesV;
    Handle(TColStd_HArray2OfInteger) perPatch = new TColStd_HArray2OfInteger(1, patches, 1, 2);
    for (int i = 1; i <= patches; ++i) {
      perPatch->SetValue(i, 1, ou);
      perPatch->SetValue(i, 2, ov);
    }
    // OCCT reads [patch V][patch U][U power][V power][3]; ours has the U
    // power inner within a patch.
    Handle(TColStd_HArray1OfReal) coeffs = new TColStd_HArray1OfReal(1, patches * ou * ov * 3);
    for (int q = 0; q < patchesV; ++q)
      for (int p = 0; p < patchesU; ++p)
        for (int i = 0; i < ou; ++i)
          for (int j = 0; j < ov; ++j)
            for (int k = 0; k < 3; ++k) {
              const int patch = q * patchesU + p;
              // Example: with degreeU 1 and degreeV 2 (ou 2, ov 3), the first patch's coefficient
              // of U power 1 and V power 0 is read from (0 * 2 + 1) * 3 = 3 and written to (1 * 3
              // + 0) * 3 = 9.
              const int from = ((patch * ov + j) * ou + i) * 3 + k;
              const int to = (((patch * ou) + i) * ov + j) * 3 + k;
              coeffs->SetValue(to + 1, coefficients[from]);
            }
    // Each patch is a polynomial in its own parameter from 0 to 1, while the true intervals place
    // the patches side by side at whole numbers: three patches in U give the knots 0, 1, 2, 3.
    Handle(TColStd_HArray1OfReal) unit = new TColStd_HArray1OfReal(1, 2);
    unit->SetValue(1, 0.0);
    unit->SetValue(2, 1.0);
    Handle(TColStd_HArray1OfReal) trueU = new TColStd_HArray1OfReal(1, patchesU + 1);
    Handle(TColStd_HArray1OfReal) trueV = new TColStd_HArray1OfReal(1, patchesV + 1);
    for (int i = 0; i <= patchesU; ++i) trueU->SetValue(i + 1, i);
    for (int i = 0; i <= patchesV; ++i) trueV->SetValue(i + 1, i);
    // The two zeros ask for C0 continuity only, so neighbouring patches need to agree in position
    // and nothing more. OptimiseContinuities can lower the interior multiplicities afterwards
    // where the shape allows it.
    Convert_GridPolynomialToPoles convert(patchesU, patchesV, 0, 0, degreeU, degreeV, perPatch, coeffs, unit,
                                          unit, trueU, trueV);
    if (!convert.IsDone()) KRORaiseGeoObInt("GeoObIntOCCT", "the patches could not be converted to poles");
    _impl->surface = new Geom_BSplineSurface(convert.Poles()->Array2(), convert.UKnots()->Array1(),
                                             convert.VKnots()->Array1(), convert.UMultiplicities()->Array1(),
                                             convert.VMultiplicities()->Array1(), convert.UDegree(),
                                             convert.VDegree());
    return 0;
  });
  _impl->limits[0] = 0;
  _impl->limits[1] = patchesU;
  _impl->limits[2] = 0;
  _impl->limits[3] = patchesV;
}

KROFrFNurbsBipar::KROFrFNurbsBipar(const std::vector<double>& poles, int rational, const KROKnotVector& uKnots,
                                   const KROKnotVector& vKnots, int nU, int nV, const std::vector<double>* weights)
    : _impl(new Impl) {
  // The sizes are checked before anything is read, and the weights pointer is tested before its
  // size. Distinct knots number at least two, so there is at least one span per direction.
  if (uKnots.GetNbKnots() < 2 || vKnots.GetNbKnots() < 2 || nU != uKnots.GetNbControlPoints() ||
      nV != vKnots.GetNbControlPoints() || static_cast<int>(poles.size()) != 3 * nU * nV ||
      (rational && (!weights || static_cast<int>(weights->size()) != nU * nV)))
    KRORaiseGeoObIn("GeoObInKnots", "the poles or weights do not match the knot vectors");
  // Written as a negated comparison so that a NaN weight is refused as well as zero and negative
  // ones.
  if (rational)
    for (double w : *weights)
      if (!(w > 0)) KRORaiseGeoObIn("GeoObInKnots", "weights must be above zero");
  _impl->surface = Guard("surface form from poles", [&] {
    TColgp_Array2OfPnt p(1, nU, 1, nV);
    TColStd_Array2OfReal w(1, nU, 1, nV);
    for (int i = 0; i < nU; ++i)
      for (int j = 0; j < nV; ++j) {
        // The V index runs fastest: with nV = 3, the pole i = 1, j = 2 is number 5 and its
        // coordinates are poles[15] to poles[17]. GetPoles and GetWeights answer in the same
        // order.
        const size_t at = static_cast<size_t>(i * nV + j);
        p.SetValue(i + 1, j + 1, gp_Pnt(poles[3 * at], poles[3 * at + 1], poles[3 * at + 2]));
        w.SetValue(i + 1, j + 1, rational ? (*weights)[at] : 1.0);
      }
    TColStd_Array1OfReal ku(1, uKnots.GetNbKnots()), kv(1, vKnots.GetNbKnots());
    TColStd_Array1OfInteger mu(1, uKnots.GetNbKnots()), mv(1, vKnots.GetNbKnots());
    Fill(uKnots, ku, mu);
    Fill(vKnots, kv, mv);
    return Handle(Geom_BSplineSurface)(
        rational ? new Geom_BSplineSurface(p, w, ku, kv, mu, mv, uKnots.GetDegree(), vKnots.GetDegree())
                 : new Geom_BSplineSurface(p, ku, kv, mu, mv, uKnots.GetDegree(), vKnots.GetDegree()));
  });
  // The limits start as the full parameter range, read back from the surface rather than from the
  // knot vectors.
  _impl->surface->Bounds(_impl->limits[0], _impl->limits[1], _impl->limits[2], _impl->limits[3]);
}

KROFrFNurbsBipar::KROFrFNurbsBipar(const KROFrFNurbsBipar& other) : _impl(new Impl(*other._impl)) {
  // The member copy above shares the other form's surface. Without this deep copy, trimming or new
  // knot values in one form would change the other.
  _impl->surface = Copy(other._impl->surface);
}

KROFrFNurbsBipar& KROFrFNurbsBipar::operator=(const KROFrFNurbsBipar& other) {
  if (this != &other) {
    *_impl = *other._impl;
    // As in the copy constructor, the shared handle is replaced by an own surface; the limits are
    // plain values and are already copied.
    _impl->surface = Copy(other._impl->surface);
  }
  return *this;
}

KROFrFNurbsBipar::~KROFrFNurbsBipar() = default;

int KROFrFNurbsBipar::GetNbUPoles() const { return _impl->surface->NbUPoles(); }
int KROFrFNurbsBipar::GetNbVPoles() const { return _impl->surface->NbVPoles(); }
int KROFrFNurbsBipar::IsRational() const {
  return _impl->surface->IsURational() || _impl->surface->IsVRational() ? 1 : 0;
}
KROKnotVector KROFrFNurbsBipar::GetUKnotVector() const { return Vector(_impl->surface, true); }
KROKnotVector KROFrFNurbsBipar::GetVKnotVector() const { return Vector(_impl->surface, false); }

std::vector<double> KROFrFNurbsBipar::GetPoles() const {
  std::vector<double> out;
  // Same order as the constructor from poles expects, U outer and V inner, so the result can be
  // passed back to it.
  for (int i = 1; i <= GetNbUPoles(); ++i)
    for (int j = 1; j <= GetNbVPoles(); ++j) {
      const gp_Pnt p = _impl->surface->Pole(i, j);
      out.insert(out.end(), {p.X(), p.Y(), p.Z()});
    }
  return out;
}

std::vector<double> KROFrFNurbsBipar::GetWeights() const {
  std::vector<double> out;
  for (int i = 1; i <= GetNbUPoles(); ++i)
    for (int j = 1; j <= GetNbVPoles(); ++j) out.push_back(_impl->surface->Weight(i, j));
  return out;
}

void KROFrFNurbsBipar::GetLimits(double& u0, double& u1, double& v0, double& v1) const {
  u0 = _impl->limits[0];
  u1 = _impl->limits[1];
  v0 = _impl->limits[2];
  v1 = _impl->limits[3];
}

// Trims the surface itself, not just the stored limits, so the range can shrink but not grow back:
// after SetULimits(0.5, 2) on knots 0 to 3, a call with (0, 3) raises. Pole and knot counts may
// change with it.
void KROFrFNurbsBipar::SetULimits(double start, double end) {
  double u0, u1, v0, v1;
  _impl->surface->Bounds(u0, u1, v0, v1);
  // The negated comparison also refuses a NaN and an empty range.
  if (!(start < end) || start < u0 || end > u1) KRORaiseGeoObIn("GeoObInKnots", "limits must increase inside the knots");
  Guard("surface form limits", [&] {
    // The full V range is passed along, so only U is cut.
    _impl->surface->Segment(start, end, v0, v1);
    return 0;
  });
  // Stored after the trimming, so that a cut that raises leaves the old limits standing.
  _impl->limits[0] = start;
  _impl->limits[1] = end;
}

// The counterpart of SetULimits: the U range is passed unchanged, and what lies outside the new V
// range is gone from the surface.
void KROFrFNurbsBipar::SetVLimits(double start, double end) {
  double u0, u1, v0, v1;
  _impl->surface->Bounds(u0, u1, v0, v1);
  if (!(start < end) || start < v0 || end > v1) KRORaiseGeoObIn("GeoObInKnots", "limits must increase inside the knots");
  Guard("surface form limits", [&] {
    _impl->surface->Segment(u0, u1, start, end);
    return 0;
  });
  _impl->limits[2] = start;
  _impl->limits[3] = end;
}

void KROFrFNurbsBipar::Evaluate(double u, double v, double* point, double* du, double* dv) const {
  gp_Pnt p;
  gp_Vec d1u, d1v;
  _impl->surface->D1(u, v, p, d1u, d1v);
  point[0] = p.X();
  point[1] = p.Y();
  point[2] = p.Z();
  // Either derivative pointer may be null when the caller does not want it; point must hold three
  // values.
  for (int k = 0; k < 3; ++k) {
    if (du) du[k] = d1u.Coord(k + 1);
    if (dv) dv[k] = d1v.Coord(k + 1);
  }
}

// The Taylor coefficients of one patch at its lower corner, in local parameters from 0 to 1.
// Patches are numbered from 1 along the distinct knots, so a direction with n knots has patches 1
// to n - 1. The result has the layout the constructor from patches reads.
std::vector<double> KROFrFNurbsBipar::GetPatchPolynomial(int p, int q) const {
  const Handle(Geom_BSplineSurface)& s = _impl->surface;
  if (p < 1 || q < 1 || p >= s->NbUKnots() || q >= s->NbVKnots()) KRORaiseGeoObIn("GeoObInKnots", "no such patch");
  const int du = s->UDegree(), dv = s->VDegree();
  std::vector<double> out(static_cast<size_t>((du + 1) * (dv + 1) * 3));
  Guard("patch polynomial", [&] {
    // Restricting the conversion to one knot span in each direction leaves a single Bezier patch,
    // which is why Patch(1, 1) is the one asked for.
    GeomConvert_BSplineSurfaceToBezierSurface split(s, s->UKnot(p), s->UKnot(p + 1), s->VKnot(q), s->VKnot(q + 1),
                                                    Precision::PConfusion());
    Handle(Geom_BezierSurface) patch = split.Patch(1, 1);
    // fi and fj carry i! and j! from step to step; fj starts afresh for each i.
    double fi = 1;
    for (int i = 0; i <= du; ++i) {
      if (i > 0) fi *= i;
      double fj = 1;
      for (int j = 0; j <= dv; ++j) {
        if (j > 0) fj *= j;
        // DN does not accept order zero in both directions, so the constant term comes from the
        // point itself.
        const gp_Vec d = (i == 0 && j == 0) ? gp_Vec(patch->Value(0, 0).XYZ()) : patch->DN(0, 0, i, j);
        // The coefficient is the mixed derivative over i! * j!, with the U power inner: for degree
        // 2 in U, powers i = 1, j = 2 start at (2 * 3 + 1) * 3 = 21.
        for (int k = 0; k < 3; ++k) out[static_cast<size_t>((j * (du + 1) + i) * 3 + k)] = d.Coord(k + 1) / (fi * fj);
      }
    }
    return 0;
  });
  return out;
}

// Chooses new knot spacings, first in U and then in V, so that the speed leaving a span matches
// the speed entering the next. Poles and multiplicities stay, so the shape does too. Where the
// rows differ, the largest speed stands for all of them, so the match is exact only where they
// share the same ratio.
void KROFrFNurbsBipar::NormalReparametrisationForC1(int, int) {
  for (int direction = 0; direction < 2; ++direction) {
    const Handle(Geom_BSplineSurface)& s = _impl->surface;
    const bool u = direction == 0;
    const KROKnotVector k = Vector(s, u);
    const int n = k.GetNbKnots(), degree = k.GetDegree();
    // When every span has its own Bezier poles along the direction (clamped
    // ends, interior knots of multiplicity degree, no weights), a span's
    // speeds at its ends in its local parameter are degree times its first
    // and last pole steps; otherwise the pole rows are evaluated.
    bool bezier = !s->IsURational() && !s->IsVRational();
    for (int i = 1; i <= n && bezier; ++i)
      bezier = k.GetKnotMultiplicity(i) == (i == 1 || i == n ? degree + 1 : degree);
    const int across = u ? s->NbVPoles() : s->NbUPoles();
    auto pole = [&](int along, int row) -> const gp_Pnt& { return u ? s->Pole(along, row) : s->Pole(row, along); };
    // The row curves are built only for the general case; the Bezier case reads the poles
    // directly.
    const std::vector<Handle(Geom_BSplineCurve)> rows =
        bezier ? std::vector<Handle(Geom_BSplineCurve)>() : RowCurves(s, u);
    // Each span's speeds at its two ends in its local parameter, the
    // largest over the rows, read inside the span (a border may be C0).
    std::vector<double> knots{k.GetKnot(1)};
    // The previous span's end speed and new length; the first span has no predecessor and keeps
    // its length.
    double previousEnd = 0, previousLength = 1;
    for (int i = 1; i < n; ++i) {
      const double a = k.GetKnot(i), b = k.GetKnot(i + 1), h = b - a;
      double startSpeed = 0, endSpeed = 0;
      if (bezier) {
        // Neighbouring spans share a pole: with degree 3, span 1 uses poles 1 to 4 and span 2
        // starts at 4.
        const int first = (i - 1) * degree + 1;
        for (int r = 1; r <= across; ++r) {
          startSpeed = std::max(startSpeed, degree * pole(first, r).Distance(pole(first + 1, r)));
          endSpeed = std::max(endSpeed, degree * pole(first + degree - 1, r).Distance(pole(first + degree, r)));
        }
      } else {
        Guard("surface form span speeds", [&] {
          for (const Handle(Geom_BSplineCurve)& row : rows) {
            gp_Pnt p;
            gp_Vec d;
            row->LocalD1(a, i, i + 1, p, d);
            // The derivative by the knot parameter times the span length is the derivative by the
            // local parameter: magnitude 3 over a span of length 2 gives 6.
            startSpeed = std::max(startSpeed, d.Magnitude() * h);
            row->LocalD1(b, i, i + 1, p, d);
            endSpeed = std::max(endSpeed, d.Magnitude() * h);
          }
          return 0;
        });
      }
      // The old length is kept where either speed is near zero, as at a collapsed edge, since the
      // ratio would then be meaningless or divide by zero.
      double length = h;
      // Example: a span of new length 1 ends with local speed 2 and the next starts with 6, so its
      // length becomes 6 * 1 / 2 = 3. Both sides then run at speed 2 in the knot parameter.
      if (i > 1 && startSpeed > KROEpsg && previousEnd > KROEpsg) length = startSpeed * previousLength / previousEnd;
      knots.push_back(knots.back() + length);
      previousEnd = endSpeed;
      previousLength = length;
    }
    // Moves the limits along with the knots. The old values this loop needed were copied into k
    // beforehand, so the change in place does not disturb it.
    SetKnotValues(direction, knots);
  }
}

// For each knot span of the direction, the length of its control polygon, taken as the largest
// over all pole rows. The form itself is not changed.
std::vector<double> KROFrFNurbsBipar::Get3DPolygonLength(int direction) const {
  // One copy with every interior knot of the direction raised to the
  // degree: each span's poles along a row are then its Bezier poles.
  const bool u = direction == 0;
  const Handle(Geom_BSplineSurface)& s = _impl->surface;
  const int knots = u ? s->NbUKnots() : s->NbVKnots(), degree = u ? s->UDegree() : s->VDegree();
  bool bezier = true;
  for (int i = 2; i < knots && bezier; ++i) bezier = (u ? s->UMultiplicity(i) : s->VMultiplicity(i)) == degree;
  // When the spans already have their own Bezier poles, the surface is shared rather than copied;
  // the insertion below is then skipped, so nothing writes to it.
  Handle(Geom_BSplineSurface) split = bezier ? s : Copy(s);
  Guard("surface form knot insertion", [&] {
    if (knots > 2 && !bezier) {
      if (u)
        split->IncreaseUMultiplicity(2, knots - 1, degree);
      else
        split->IncreaseVMultiplicity(2, knots - 1, degree);
    }
    return 0;
  });
  const int across = u ? split->NbVPoles() : split->NbUPoles();
  // One length per span, hence one fewer than the distinct knots.
  std::vector<double> lengths(static_cast<size_t>(knots - 1), 0.0);
  for (int r = 1; r <= across; ++r)
    for (int arc = 0; arc < knots - 1; ++arc) {
      double length = 0;
      for (int j = 1; j <= degree; ++j) {
        // Spans share their border pole: with degree 3, arc 1 adds the steps 4 to 5, 5 to 6 and 6
        // to 7.
        const int a = arc * degree + j;
        length += u ? split->Pole(a, r).Distance(split->Pole(a + 1, r)) : split->Pole(r, a).Distance(split->Pole(r, a + 1));
      }
      lengths[static_cast<size_t>(arc)] = std::max(lengths[static_cast<size_t>(arc)], length);
    }
  return lengths;
}

// Replaces the distinct knot values and keeps poles and multiplicities, which stretches the
// parameter but leaves the shape. The limits are carried over, so they keep marking the same
// places on the surface.
void KROFrFNurbsBipar::SetKnotValues(int direction, const std::vector<double>& knots) {
  Handle(Geom_BSplineSurface)& s = _impl->surface;
  const bool u = direction == 0;
  const int n = u ? s->NbUKnots() : s->NbVKnots();
  // Repeated knots are given once; their multiplicities come from the surface.
  if (static_cast<int>(knots.size()) != n) KRORaiseGeoObIn("GeoObInKnots", "one value per distinct knot");
  for (int i = 1; i < n; ++i)
    if (!(knots[static_cast<size_t>(i)] > knots[static_cast<size_t>(i) - 1]))
      KRORaiseGeoObIn("GeoObInKnots", "knots must increase");
  // Read before the surface changes, because MapParameter needs the old values to place the
  // limits.
  std::vector<double> old;
  for (int i = 1; i <= n; ++i) old.push_back(u ? s->UKnot(i) : s->VKnot(i));
  Guard("surface form knot values", [&] {
    TColStd_Array1OfReal k(1, n);
    for (int i = 0; i < n; ++i) k.SetValue(i + 1, knots[static_cast<size_t>(i)]);
    if (u)
      s->SetUKnots(k);
    else
      s->SetVKnots(k);
    return 0;
  });
  // U limits are at 0 and 1, V limits at 2 and 3.
  double* limits = _impl->limits + (u ? 0 : 2);
  limits[0] = MapParameter(limits[0], old, knots);
  limits[1] = MapParameter(limits[1], old, knots);
}

// Removes interior knots wherever the surface stays within the tolerance, and answers the number
// of multiplicities taken away in both directions together. The end knots are not touched, so the
// limits stay valid.
int KROFrFNurbsBipar::OptimiseContinuities(double tolerance, int mode) {
  Handle(Geom_BSplineSurface)& s = _impl->surface;
  int removed = 0;
  Guard("knot removal", [&] {
    // The removal runs on plain arrays, the surface rebuilt once at the
    // end: each step through the surface itself would allocate its arrays
    // and recompute its knot tables. Same steps, same arithmetic.
    const bool rational = s->IsURational() || s->IsVRational();
    int rows = s->NbUPoles(), cols = s->NbVPoles();
    // Sized for the starting pole count. Removal only lowers that count, so both buffers stay
    // large enough for every later step.
    std::vector<gp_Pnt> poles(static_cast<size_t>(rows * cols)), newPoles(poles.size());
    std::vector<double> weights(poles.size(), 1.0), newWeights(poles.size());
    {
      // The OCCT arrays here are views on the vectors' storage, so these assignments copy the
      // surface's poles and weights into the vectors.
      TColgp_Array2OfPnt p(poles[0], 1, rows, 1, cols);
      p = s->Poles();
      if (rational) {
        TColStd_Array2OfReal w(weights[0], 1, rows, 1, cols);
        w = *s->Weights();
      }
    }
    std::vector<double> knots[2] = {{s->UKnots().begin(), s->UKnots().end()}, {s->VKnots().begin(), s->VKnots().end()}};
    std::vector<int> mults[2] = {{s->UMultiplicities().begin(), s->UMultiplicities().end()},
                                 {s->VMultiplicities().begin(), s->VMultiplicities().end()}};
    const int degrees[2] = {s->UDegree(), s->VDegree()};
    const bool periodic[2] = {s->IsUPeriodic() == Standard_True, s->IsVPeriodic() == Standard_True};
    std::vector<double> newKnots;
    std::vector<int> newMults;
    // Lowers the multiplicity of knot i in the direction to target.
    auto remove = [&](int direction, int i, int target) {
      const bool u = direction == 0;
      std::vector<double>& k = knots[direction];
      std::vector<int>& m = mults[direction];
      // Each multiplicity taken away costs one row of poles in U or one column in V. The knot
      // itself disappears only at target 0: lowering from 2 to 1 turns 8 rows into 7 and keeps nk,
      // and lowering from 1 to 0 also takes one off nk.
      const int nKnots = static_cast<int>(k.size()), step = m[static_cast<size_t>(i) - 1] - target;
      const int nRows = u ? rows - step : rows, nCols = u ? cols : cols - step, nk = target == 0 ? nKnots - 1 : nKnots;
      newKnots.resize(k.size());
      newMults.resize(m.size());
      // The inputs view the current arrays and the outputs the spare ones. The views are laid out
      // with the present rows and columns, so these counts must always match the data.
      const TColgp_Array2OfPnt p(poles[0], 1, rows, 1, cols);
      const TColStd_Array2OfReal w(weights[0], 1, rows, 1, cols);
      const TColStd_Array1OfReal ka(k[0], 1, nKnots);
      const TColStd_Array1OfInteger ma(m[0], 1, nKnots);
      TColgp_Array2OfPnt np(newPoles[0], 1, nRows, 1, nCols);
      TColStd_Array2OfReal nw(newWeights[0], 1, nRows, 1, nCols);
      TColStd_Array1OfReal nka(newKnots[0], 1, nk);
      TColStd_Array1OfInteger nma(newMults[0], 1, nk);
      if (!BSplSLib::RemoveKnot(u, i, target, degrees[direction], periodic[direction], p, rational ? &w : nullptr, ka,
                                ma, np, rational ? &nw : nullptr, nka, nma, tolerance))
        return false;
      // Reached only after a successful removal. On failure nothing is swapped, so the arrays
      // still describe the last accepted surface.
      poles.swap(newPoles);
      weights.swap(newWeights);
      // Cut to the real knot count before the swap, because the outer loop takes the size as the
      // number of distinct knots.
      newKnots.resize(static_cast<size_t>(nk));
      newMults.resize(static_cast<size_t>(nk));
      k.swap(newKnots);
      m.swap(newMults);
      rows = nRows;
      cols = nCols;
      return true;
    };
    for (int direction = 0; direction < 2; ++direction) {
      // Starts at the second knot and stops before the last. The bound is read anew each time,
      // since knots may vanish on the way.
      for (int i = 2; i < static_cast<int>(knots[direction].size());) {
        // One multiplicity at a time while the removal stays within the
        // tolerance: a failed attempt costs one step, not all of them.
        const int m = mults[direction][static_cast<size_t>(i) - 1];
        // Example: with multiplicity 3, two successful steps and a failed third leave target 1 and
        // add 2 to the count.
        int target = m;
        while (target > 0 && remove(direction, i, target - 1)) --target;
        removed += m - target;
        // A knot that is gone has been replaced at index i by the next one, so i advances only if
        // the knot remains.
        if (target > 0) ++i;
      }
    }
    // Without a removal the existing surface object is kept.
    if (removed == 0) return 0;
    // Only the leading rows * cols entries of the buffers are in use now; the views take the final
    // counts.
    const TColgp_Array2OfPnt p(poles[0], 1, rows, 1, cols);
    const TColStd_Array2OfReal w(weights[0], 1, rows, 1, cols);
    const TColStd_Array1OfReal ku(knots[0][0], 1, static_cast<int>(knots[0].size())),
        kv(knots[1][0], 1, static_cast<int>(knots[1].size()));
    const TColStd_Array1OfInteger mu(mults[0][0], 1, static_cast<int>(mults[0].size())),
        mv(mults[1][0], 1, static_cast<int>(mults[1].size()));
    if (rational)
      s = new Geom_BSplineSurface(p, w, ku, kv, mu, mv, degrees[0], degrees[1], periodic[0], periodic[1]);
    else
      s = new Geom_BSplineSurface(p, ku, kv, mu, mv, degrees[0], degrees[1], periodic[0], periodic[1]);
    return 0;
  });
  return removed;
}

// Cuts the surface where it may be less than C2 and creates one NURBS surface per piece in the
// factory. The form keeps its own surface whole.
std::vector<KRONurbsSurface*> KROFrFNurbsBipar::ConvertToC2NurbsSurfaces(KROGeoFactory* factory, int& count) const {
  // Set before the checks, so a call that raises leaves zero.
  count = 0;
  if (!factory) KRORaiseGeoObIn("GeoObInKnots", "no factory");
  const Handle(Geom_BSplineSurface)& s = _impl->surface;
  // Break values of each direction inside the limits.
  auto cuts = [&](bool u) {
    std::vector<double> c{_impl->limits[u ? 0 : 2]};
    const int n = u ? s->NbUKnots() : s->NbVKnots(), degree = u ? s->UDegree() : s->VDegree();
    for (int i = 2; i < n; ++i) {
      const double k = u ? s->UKnot(i) : s->VKnot(i);
      // At a knot of multiplicity m the continuity is degree - m. With degree 3, a simple knot is
      // C2 and is kept, while a double knot is C1 and becomes a cut; with degree 2 every interior
      // knot is a cut. Knots within KROEpsg of the last cut or of the upper limit are passed over,
      // which avoids slivers.
      if ((u ? s->UMultiplicity(i) : s->VMultiplicity(i)) > degree - 2 && k > c.back() + KROEpsg &&
          k < _impl->limits[u ? 1 : 3] - KROEpsg)
        c.push_back(k);
    }
    c.push_back(_impl->limits[u ? 1 : 3]);
    return c;
  };
  const std::vector<double> cu = cuts(true), cv = cuts(false);
  std::vector<KRONurbsSurface*> surfaces;
  // U pieces run fastest: with three in U and two in V, the middle piece of the second V strip is
  // surfaces[4].
  for (size_t q = 0; q + 1 < cv.size(); ++q)
    for (size_t p = 0; p + 1 < cu.size(); ++p) {
      double u0, u1, v0, v1;
      s->Bounds(u0, u1, v0, v1);
      Handle(Geom_BSplineSurface) piece = s;
      // A piece that covers the whole surface is used as it is. Any other is cut from a copy,
      // since Segment changes the surface in place and the next pieces still need the original.
      if (cu[p] != u0 || cu[p + 1] != u1 || cv[q] != v0 || cv[q + 1] != v1) {
        piece = Copy(s);
        Guard("surface form split", [&] {
          piece->Segment(cu[p], cu[p + 1], cv[q], cv[q + 1]);
          return 0;
        });
      }
      // Collected with V inner, the same order as GetPoles.
      std::vector<KROMathPoint> poles;
      std::vector<double> weights;
      for (int i = 1; i <= piece->NbUPoles(); ++i)
        for (int j = 1; j <= piece->NbVPoles(); ++j) {
          poles.push_back(kro_platform::FromOCCT(piece->Pole(i, j)));
          weights.push_back(piece->Weight(i, j));
        }
      // Asked of the piece, not of the whole: weights that vary elsewhere may be constant here,
      // and the piece is then passed without weights.
      const bool rational = piece->IsURational() || piece->IsVRational();
      surfaces.push_back(factory->CreateNurbsSurface(Vector(piece, true), Vector(piece, false), poles,
                                                     rational ? &weights : nullptr));
    }
  count = static_cast<int>(surfaces.size());
  return surfaces;
}
