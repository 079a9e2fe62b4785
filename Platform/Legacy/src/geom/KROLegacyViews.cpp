// Polynomial views of older curves and surfaces: each arc and patch in the
// power basis of its own [0, 1] (and, for surfaces, its Bezier poles).
// Polynomial elements answer their records; NURBS elements their kernel
// form's arcs and patches.
#include <algorithm>
#include <cmath>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "store/KROLegacyWorkAreas.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

double Binomial(int n, int k) {
  double b = 1;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

// Bezier poles of a power-basis polynomial of degree n on [0, 1]:
// P_k = sum_{i <= k} C(k, i) / C(n, i) c_i, applied along one index of a
// patch (stride between coefficients, count points of 3 values).
void PowerToBezier(const double* c, int n, int stride, double* out) {
  for (int k = 0; k <= n; ++k)
    for (int x = 0; x < 3; ++x) {
      double sum = 0;
      for (int i = 0; i <= k; ++i) sum += Binomial(k, i) / Binomial(n, i) * c[i * stride + x];
      out[k * stride + x] = sum;
    }
}

// Bezier poles of a patch: (du + 1)(dv + 1) points, U index inner.
std::vector<double> PatchPoles(const double* c, int du, int dv) {
  const int ou = du + 1, ov = dv + 1;
  std::vector<double> rows(static_cast<size_t>(ou * ov * 3)), poles(rows.size());
  for (int j = 0; j < ov; ++j) PowerToBezier(c + j * ou * 3, du, 3, &rows[static_cast<size_t>(j * ou * 3)]);
  for (int i = 0; i < ou; ++i) PowerToBezier(&rows[static_cast<size_t>(i * 3)], dv, ou * 3, &poles[static_cast<size_t>(i * 3)]);
  return poles;
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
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
  coefficients = kro_legacy::NewRealArea(values);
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
      // The form takes poles in rows of constant u; the record has V outer.
      const int nU = s.count[0], nV = s.count[1];
      std::vector<double> poles(static_cast<size_t>(3 * nU * nV));
      for (int v = 0; v < nV; ++v)
        for (int u = 0; u < nU; ++u)
          for (int x = 0; x < 3; ++x)
            poles[static_cast<size_t>((u * nV + v) * 3 + x)] = s.poles[(v * nU + u) * 3 + x];
      KROKnotVector k[2];
      for (int i = 0; i < 2; ++i) {
        std::vector<double> knots(s.knots[i], s.knots[i] + s.knotCount[i]);
        std::vector<int> mults;
        for (int32_t j = 0; j < s.knotCount[i]; ++j) mults.push_back(static_cast<int>(s.multiplicities[i][j]));
        k[i] = KROKnotVector(s.degree[i], 0, knots, mults);
      }
      KROFrFNurbsBipar form(poles, 0, k[0], k[1], nU, nV, nullptr);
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
  } else {
    return error = KROLegacyErrWrongType;
  }
  orderU = du + 1;
  orderV = dv + 1;
  const size_t per = static_cast<size_t>(orderU * orderV * 3);
  std::vector<double> poles;
  for (int32_t patch = 0; patch < patchesU * patchesV; ++patch) {
    const std::vector<double> p = PatchPoles(&coefficients[patch * per], du, dv);
    poles.insert(poles.end(), p.begin(), p.end());
  }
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
  blocks = kro_legacy::NewRealArea(coefficients);
  return error = KROLegacyOk;
}
