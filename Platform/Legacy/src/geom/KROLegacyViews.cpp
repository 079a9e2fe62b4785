// Polynomial views of older curves and surfaces: each arc and patch in the
// power basis of its own [0, 1] (and, for surfaces, its Bezier poles).
// Polynomial elements answer their records; NURBS elements their kernel
// form's arcs and patches; a torus a polynomial approximation within a
// share of the model's point tolerance.
#include <algorithm>
#include <cmath>
#include <utility>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROKernelTolerances.h"
#include "KROLegacyForms.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROMathConstants.h"
#include "store/KROLegacyWorkAreas.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

double Binomial(int n, int k) {
  double b = 1;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

// The change of basis from power to Bezier coefficients of degree n on
// [0, 1]: P_k = sum_{i <= k} C(k, i) / C(n, i) c_i; entry (k, i) at
// k (n + 1) + i.
std::vector<double> PowerToBezierTable(int n) {
  std::vector<double> t(static_cast<size_t>((n + 1) * (n + 1)), 0.0);
  for (int k = 0; k <= n; ++k)
    for (int i = 0; i <= k; ++i) t[static_cast<size_t>(k * (n + 1) + i)] = Binomial(k, i) / Binomial(n, i);
  return t;
}

// The change of basis applied along one index of a patch (stride between
// coefficients, points of 3 values).
void PowerToBezier(const double* c, int n, const std::vector<double>& table, int stride, double* out) {
  for (int k = 0; k <= n; ++k) {
    const double* row = &table[static_cast<size_t>(k * (n + 1))];
    for (int x = 0; x < 3; ++x) {
      double sum = 0;
      for (int i = 0; i <= k; ++i) sum += row[i] * c[i * stride + x];
      out[k * stride + x] = sum;
    }
  }
}

// Bezier poles of every patch of du x dv (coefficients of all patches one
// after the other, (du + 1)(dv + 1) points each, U index inner), appended
// to poles.
void PatchPoles(const double* c, int patches, int du, int dv, std::vector<double>& poles) {
  const int ou = du + 1, ov = dv + 1;
  const size_t per = static_cast<size_t>(ou * ov * 3);
  const std::vector<double> tu = PowerToBezierTable(du), tv = PowerToBezierTable(dv);
  std::vector<double> rows(per);
  const size_t at = poles.size();
  poles.resize(at + per * static_cast<size_t>(patches));
  for (int p = 0; p < patches; ++p) {
    const double* in = c + per * static_cast<size_t>(p);
    double* out = &poles[at + per * static_cast<size_t>(p)];
    for (int j = 0; j < ov; ++j) PowerToBezier(in + j * ou * 3, du, tu, 3, &rows[static_cast<size_t>(j * ou * 3)]);
    for (int i = 0; i < ou; ++i) PowerToBezier(&rows[static_cast<size_t>(i * 3)], dv, tv, ou * 3, out + i * 3);
  }
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The most patches the torus approximation may take.
constexpr int kMaxTorusPatches = 4096;

// Quintic Hermite interpolation of the unit circle (cos, sin) over
// [a, a + h], in the power basis of t in [0, 1]: the value and the first
// two derivatives agree at both ends, so neighbouring spans join C2 exactly.
// c[k] holds the (cos, sin) coefficients of t^k.
void CircleSpan(double a, double h, double c[6][2]) {
  const double b = a + h;
  const double g0[2] = {std::cos(a), std::sin(a)}, g1[2] = {std::cos(b), std::sin(b)};
  for (int x = 0; x < 2; ++x) {
    // d/dt (cos, sin) = h (-sin, cos); d2/dt2 = -h^2 (cos, sin).
    const double d0 = h * (x == 0 ? -g0[1] : g0[0]), d1 = h * (x == 0 ? -g1[1] : g1[0]);
    const double s0 = -h * h * g0[x], s1 = -h * h * g1[x];
    c[0][x] = g0[x];
    c[1][x] = d0;
    c[2][x] = s0 / 2;
    const double A = g1[x] - (c[0][x] + c[1][x] + c[2][x]), B = d1 - (c[1][x] + 2 * c[2][x]), C = s1 - 2 * c[2][x];
    c[3][x] = 10 * A - 4 * B + C / 2;
    c[4][x] = -15 * A + 7 * B - C;
    c[5][x] = 6 * A - 3 * B + C / 2;
  }
}

// Bound of the distance between the circle and its quintic Hermite
// interpolant over a span of h: max |f^(6)| / 6! x max |(t - a)^3 (t - b)^3|
// = (h / 2)^6 / 720 (the Peano form of the remainder holds for the vector).
double CircleSpanError(double h) {
  const double q = h / 2;
  return q * q * q * q * q * q / 720;
}

// A torus (request 51 and 52 records) as quintic x quintic patches, U the
// angle about the axis, V the second angle. The point at (u, b) is
// C + R X(u) + s r (cos b X(u) + sin b Z), X(u) = cos u X + sin u Y, where
// X is the direction from the centre to the angle-0 point made
// perpendicular to the axis, and s is -1 when that point lies inside the
// major radius (the second angle then starts on the inner side), 1
// otherwise. The spans are halved, the one that bounds the error more
// first, until the bound is within tol.
int32_t TorusPatches(const std::vector<double>& r, const std::vector<double>& limits, double tol,
                     int32_t& patchesU, int32_t& patchesV, std::vector<double>& coefficients) {
  const double centre[3] = {r[1], r[2], r[3]}, minor = r[4], major = r[5];
  double z[3] = {r[6], r[7], r[8]}, x[3] = {r[9] - r[1], r[10] - r[2], r[11] - r[3]};
  const double dist = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  const double nz = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  if (!(nz > KROEpsg)) return KROLegacyErrDirection;
  for (double& c : z) c /= nz;
  const double along = x[0] * z[0] + x[1] * z[1] + x[2] * z[2];
  for (int i = 0; i < 3; ++i) x[i] -= along * z[i];
  const double nx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (!(nx > KROEpsg * std::max(1.0, dist))) return KROLegacyErrDirection;
  for (double& c : x) c /= nx;
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  const double sense = dist < major ? -1.0 : 1.0;
  const double spanU = limits[1] - limits[0], spanV = limits[3] - limits[2];
  int nu = 1, nv = 1;
  for (;;) {
    const double eu = CircleSpanError(spanU / nu), ev = CircleSpanError(spanV / nv);
    // |R (X - x)| + r |(cos b X + sin b Z) - (cb x + sb Z)| with
    // |X - x| <= eu and |(cos b, sin b) - (cb, sb)| <= ev.
    const double termU = (major + minor * (1 + ev)) * eu, termV = minor * ev;
    if (termU + termV <= tol) break;
    if (nu * nv * 2 > kMaxTorusPatches) return KROLegacyErrArgument;
    if (termU >= termV)
      nu *= 2;
    else
      nv *= 2;
  }
  patchesU = nu;
  patchesV = nv;
  const int order = 6;
  coefficients.assign(static_cast<size_t>(nu * nv * order * order * 3), 0.0);
  double cu[6][2], cb[6][2];
  for (int q = 0; q < nv; ++q) {
    CircleSpan(limits[2] + spanV * q / nv, spanV / nv, cb);
    for (int p = 0; p < nu; ++p) {
      CircleSpan(limits[0] + spanU * p / nu, spanU / nu, cu);
      double* patch = &coefficients[static_cast<size_t>((q * nu + p) * order * order * 3)];
      for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i) {
          double* c = patch + (j * order + i) * 3;
          for (int k = 0; k < 3; ++k) {
            const double radial = cu[i][0] * x[k] + cu[i][1] * y[k];
            double v = sense * minor * (cb[j][0] * radial + (i == 0 ? cb[j][1] * z[k] : 0.0));
            if (j == 0) v += major * radial + (i == 0 ? centre[k] : 0.0);
            c[k] = v;
          }
        }
    }
  }
  return KROLegacyOk;
}

}  // namespace

int32_t v4creq(NOVRAModel* model, int32_t element, int32_t& arcs, int32_t& order, int32_t& dimension,
               KROLegacyWorkArea& coefficients, int32_t& error) {
  arcs = order = dimension = 0;
  coefficients = KROLegacyWorkArea();
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  Element* e = store->Find(element);
  if (!e) return error = store->Check(element);
  std::vector<double> values;
  switch (e->userType) {
    case KROLegacyPolynomialCurve:
    case KROLegacyParabola:
    case KROLegacyHyperbola:
      arcs = static_cast<int32_t>(e->record[0]);
      order = static_cast<int32_t>(e->record[1]) + 1;
      values.assign(e->record.begin() + 2, e->record.end());
      break;
    case KROLegacyLine: {
      const std::vector<double>& r = e->record;
      arcs = 1;
      order = 2;
      values = {r[5] + r[0] * r[2], r[6] + r[0] * r[3], r[7] + r[0] * r[4],
                (r[1] - r[0]) * r[2], (r[1] - r[0]) * r[3], (r[1] - r[0]) * r[4]};
      break;
    }
    case KROLegacyNurbsCurve: {
      kro_legacy::NurbsCurveData d;
      if ((error = kro_legacy::ReadNurbsCurve(e->record, 3, d))) return error;
      try {
        std::vector<double> poles(d.poles, d.poles + 3 * d.poleCount), weights(d.weights, d.weights + d.poleCount);
        std::vector<double> knots(d.knots, d.knots + d.knotCount);
        std::vector<int> mults;
        for (int32_t i = 0; i < d.knotCount; ++i) mults.push_back(static_cast<int>(d.multiplicities[i]));
        KROFrFNurbsMultiForm form(3, poles, KROKnotVector(d.degree, 0, knots, mults), d.rational ? &weights : nullptr);
        if (form.IsRational()) return error = KROLegacyErrWrongType;  // no polynomial view
        form.SetLimits(d.start, d.end);
        arcs = form.GetNbArcs();
        order = d.degree + 1;
        for (int a = 1; a <= arcs; ++a) {
          const std::vector<double> c = form.GetArcPolynomial(a);
          values.insert(values.end(), c.begin(), c.end());
        }
      } catch (const KROErrorThrow&) {
        arcs = order = 0;
        return error = KROLegacyErrArgument;
      }
      break;
    }
    default:
      return error = KROLegacyErrWrongType;
  }
  dimension = 3;
  coefficients = kro_legacy::NewRealArea(std::move(values));
  return error = KROLegacyOk;
}

int32_t v4sreq(NOVRAModel* model, int32_t element, int32_t& patchesU, int32_t& patchesV, int32_t& orderU,
               int32_t& orderV, double& d, KROLegacyWorkArea& blocks, int32_t& error) {
  patchesU = patchesV = orderU = orderV = 0;
  d = 0;
  blocks = KROLegacyWorkArea();
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  Element* e = store->Find(element);
  if (!e) return error = store->Check(element);
  std::vector<double> coefficients;
  int du = 0, dv = 0;
  if (e->userType == KROLegacySurface && kro_legacy::SurfaceKind(*e) == KROLegacyPolynomialSurface) {
    patchesU = static_cast<int32_t>(e->record[0]);
    patchesV = static_cast<int32_t>(e->record[1]);
    du = static_cast<int>(e->record[2]);
    dv = static_cast<int>(e->record[3]);
    coefficients.assign(e->record.begin() + 4, e->record.end());
  } else if (e->userType == KROLegacyNurbsSurface) {
    kro_legacy::NurbsSurfaceData s;
    if ((error = kro_legacy::ReadNurbsSurface(e->record, s))) return error;
    if (s.rational) return error = KROLegacyErrWrongType;
    try {
      KROFrFNurbsBipar form = kro_legacy::SurfaceForm(s);
      form.SetULimits(s.limits[0], s.limits[1]);
      form.SetVLimits(s.limits[2], s.limits[3]);
      patchesU = form.GetUKnotVector().GetNbArcs();
      patchesV = form.GetVKnotVector().GetNbArcs();
      du = s.degree[0];
      dv = s.degree[1];
      for (int q = 1; q <= patchesV; ++q)
        for (int p = 1; p <= patchesU; ++p) {
          const std::vector<double> c = form.GetPatchPolynomial(p, q);
          coefficients.insert(coefficients.end(), c.begin(), c.end());
        }
    } catch (const KROErrorThrow&) {
      patchesU = patchesV = 0;
      return error = KROLegacyErrArgument;
    }
  } else if (e->userType == KROLegacySurface && kro_legacy::SurfaceKind(*e) == KROLegacyTorus) {
    const double tol = store->tolerances[0] * kro_tol::kApproximationShare;
    if ((error = TorusPatches(e->record, e->Extras().limits, tol, patchesU, patchesV, coefficients))) {
      patchesU = patchesV = 0;
      return error;
    }
    du = dv = 5;
  } else {
    return error = KROLegacyErrWrongType;
  }
  orderU = du + 1;
  orderV = dv + 1;
  const size_t per = static_cast<size_t>(orderU * orderV * 3);
  std::vector<double> poles;
  poles.reserve(per * static_cast<size_t>(patchesU * patchesV));
  PatchPoles(coefficients.data(), patchesU * patchesV, du, dv, poles);
  // The largest distance between the poles neighbours share on a border.
  auto pole = [&](int p, int q, int i, int j) {
    return &poles[static_cast<size_t>(q * patchesU + p) * per + static_cast<size_t>((j * orderU + i) * 3)];
  };
  for (int q = 0; q < patchesV; ++q)
    for (int p = 0; p < patchesU; ++p) {
      if (p + 1 < patchesU)
        for (int j = 0; j < orderV; ++j) d = std::max(d, Distance(pole(p, q, du, j), pole(p + 1, q, 0, j)));
      if (q + 1 < patchesV)
        for (int i = 0; i < orderU; ++i) d = std::max(d, Distance(pole(p, q, i, dv), pole(p, q + 1, i, 0)));
    }
  coefficients.insert(coefficients.end(), poles.begin(), poles.end());
  blocks = kro_legacy::NewRealArea(std::move(coefficients));
  return error = KROLegacyOk;
}
