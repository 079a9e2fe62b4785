// Faces, lumps and shared edges assembled on the element store, and the
// volume of closed elements.
#include "KROLegacySolidBuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "KROKernelTolerances.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROLegacyUseEval.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

using Vec = std::array<double, 3>;

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Deepest halving of a span when integrating along a pcurve.
constexpr int kMaxHalvings = 40;

// The record of an edge use: the element of its ring 124 that is no use.
int32_t UseRecord(ModelStore& store, int32_t use) {
  const int32_t bound = static_cast<int32_t>(store.elements.size());
  for (int32_t at = use, steps = 0; steps <= bound; ++steps) {
    const Element* x = store.Find(at);
    if (!x) return 0;
    const auto link = x->chains.find(KROLegacyChainEdge);
    if (link == x->chains.end() || (at = link->second.next) == use) return 0;
    const Element* y = store.Find(at);
    if (!y) return 0;
    if (y->type >= KROLegacyEdgeRecord && y->type <= KROLegacyEdgeRecordLast) return at;
  }
  return 0;
}

// The ring of an element for a chain code, the element first.
std::vector<int32_t> Ring(ModelStore& store, int32_t element, int32_t chain) {
  std::vector<int32_t> out{element};
  const int32_t bound = static_cast<int32_t>(store.elements.size());
  for (int32_t at = element, steps = 0; steps <= bound; ++steps) {
    const Element* x = store.Find(at);
    if (!x) break;
    const auto link = x->chains.find(chain);
    if (link == x->chains.end() || (at = link->second.next) == element) break;
    out.push_back(at);
  }
  return out;
}

// A record's 3D curve: the member of its chain 122 that is no record.
int32_t RecordCurve(ModelStore& store, int32_t record) {
  for (int32_t x : Ring(store, record, KROLegacyChainMembers)) {
    const Element* e = store.Find(x);
    if (x != record && e && e->type <= KROLegacyLastGeometryType) return x;
  }
  return 0;
}

// Points of a use's pcurve at its two limits, in the support's parameters
// and in space.
struct UseEnds {
  double uv[2][2];
  double p[2][3];
};

int32_t Ends(NOVRAModel* model, int32_t use, int32_t support, UseEnds& ends) {
  int32_t error = 0;
  double limits[2];
  if (KROLegacyFaceUseEval(model, use, 0, nullptr, nullptr, limits, error)) return error;
  for (int k = 0; k < 2; ++k) {
    if (KROLegacyFaceUseEval(model, use, limits[k], ends.uv[k], nullptr, nullptr, error)) return error;
    double point[9];
    if (KROLegacySupportEval(model, support, ends.uv[k][0], ends.uv[k][1], point, nullptr, nullptr, error))
      return error;
    std::copy(point, point + 3, ends.p[k]);
  }
  return KROLegacyOk;
}

// The breaks of a use's pcurve over its limits: its distinct knots inside.
int32_t Breaks(const Element& use, std::vector<double>& breaks) {
  kro_legacy::NurbsCurveData data;
  if (int32_t e = kro_legacy::ReadNurbsCurve(use.record, 2, data)) return e;
  breaks.assign(1, data.start);
  for (int32_t i = 0; i < data.knotCount; ++i)
    if (data.knots[i] > data.start && data.knots[i] < data.end) breaks.push_back(data.knots[i]);
  breaks.push_back(data.end);
  return KROLegacyOk;
}

// The moments of a region in (u, v) taken along one of its boundary
// pieces, with Green's formula: integrals of u dv, u^2/2 dv, u v dv,
// u^3/3 dv, u^2 v/2 dv and u v^2 dv (area, first and second moments).
using Moments = std::array<double, 6>;

Moments Integrand(const double uv[2], const double duv[2]) {
  const double u = uv[0], v = uv[1], dv = duv[1];
  return {u * dv, u * u / 2 * dv, u * v * dv, u * u * u / 3 * dv, u * u * v / 2 * dv, u * v * v * dv};
}

struct Integrator {
  const kro_legacy::UsePCurve& pcurve;  // read once for the whole use
  int32_t error = KROLegacyOk;
  bool settled = true;

  Moments At(double t) const {
    double uv[2], duv[2];
    pcurve(t, uv, duv);
    return Integrand(uv, duv);
  }
  static Moments Simpson(double a, double b, const Moments& fa, const Moments& fm, const Moments& fb) {
    Moments s;
    for (size_t i = 0; i < s.size(); ++i) s[i] = (b - a) / 6 * (fa[i] + 4 * fm[i] + fb[i]);
    return s;
  }
  // Adaptive Simpson over [a, b]: halved until the two halves agree with
  // the whole within the rounding share of their scale.
  Moments Span(double a, double b, const Moments& fa, const Moments& fm, const Moments& fb, const Moments& whole,
               int depth) {
    const double m = (a + b) / 2;
    const Moments fl = At((a + m) / 2), fr = At((m + b) / 2);
    const Moments left = Simpson(a, m, fa, fl, fm), right = Simpson(m, b, fm, fr, fb);
    double gap = 0, scale = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      gap = std::max(gap, std::fabs(left[i] + right[i] - whole[i]));
      scale = std::max(scale, std::fabs(left[i]) + std::fabs(right[i]));
    }
    Moments out;
    if (gap <= kro_tol::kRelativeRounding * std::max(scale, 1.0) || error) {
      for (size_t i = 0; i < out.size(); ++i) out[i] = left[i] + right[i] + (left[i] + right[i] - whole[i]) / 15;
      return out;
    }
    if (depth >= kMaxHalvings) {
      settled = false;
      for (size_t i = 0; i < out.size(); ++i) out[i] = left[i] + right[i];
      return out;
    }
    const Moments l = Span(a, m, fa, fl, fm, left, depth + 1), r = Span(m, b, fm, fr, fb, right, depth + 1);
    for (size_t i = 0; i < out.size(); ++i) out[i] = l[i] + r[i];
    return out;
  }
};

// The moments along a use in its own sense (a span per knot interval).
int32_t UseMoments(NOVRAModel* model, const Element& use, Moments& out) {
  out.fill(0);
  std::vector<double> breaks;
  if (int32_t e = Breaks(use, breaks)) return e;
  kro_legacy::UsePCurve pcurve;
  if (int32_t e = kro_legacy::LoadUsePCurve(model, use.number, pcurve)) return e;
  Integrator integrator{pcurve};
  for (size_t k = 0; k + 1 < breaks.size(); ++k) {
    const double a = breaks[k], b = breaks[k + 1];
    const Moments fa = integrator.At(a), fm = integrator.At((a + b) / 2), fb = integrator.At(b);
    const Moments whole = Integrator::Simpson(a, b, fa, fm, fb);
    const Moments span = integrator.Span(a, b, fa, fm, fb, whole, 0);
    if (integrator.error) return integrator.error;
    if (!integrator.settled) return KROLegacyErrArgument;
    for (size_t i = 0; i < out.size(); ++i) out[i] += span[i];
  }
  return KROLegacyOk;
}

// Elements made so far, erased (last first) unless kept.
struct Made {
  NOVRAModel* model;
  std::vector<int32_t> elements;
  bool kept = false;
  ~Made() {
    int32_t ignored;
    if (!kept)
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) gieras(model, *it, ignored);
  }
};

}  // namespace

int32_t crefa2(NOVRAModel* model, int32_t loopCount, const int32_t* loopSizes, const int32_t* uses, int32_t support,
               int32_t, int32_t& face, int32_t& diagnostic, int32_t& error) {
  face = 0;
  diagnostic = KROLegacyFaceBuilt;
  if (loopCount < 1 || !loopSizes || !uses) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  if (!kro_legacy::FindElement(model, support, error, &store)) return error;
  const double tolerance = store->tolerances[0];
  struct Loop {
    std::vector<int32_t> uses, senses;
  };
  std::vector<Loop> loops;
  int64_t offset = 0;
  for (int32_t l = 0; l < loopCount; ++l) {
    if (loopSizes[l] < 1) return error = KROLegacyErrArgument;
    Loop loop;
    std::vector<UseEnds> ends(static_cast<size_t>(loopSizes[l]));
    for (int32_t k = 0; k < loopSizes[l]; ++k) {
      const int32_t use = uses[offset + k];
      const Element* u = kro_legacy::FindElement(model, use, error);
      if (!u) return error;
      if (u->type != KROLegacyEdgeUse) return error = KROLegacyErrWrongType;
      if (u->support != support) {
        diagnostic = KROLegacyFaceForeignUse;
        return error = 1;
      }
      if (int32_t e = Ends(model, use, support, ends[static_cast<size_t>(k)])) return error = e;
      loop.uses.push_back(use);
    }
    offset += loopSizes[l];
    // Chain end to end: the first use's sense from where the second (or
    // itself) starts, then each one from the end reached.
    const size_t n = ends.size();
    auto meets = [&](const double* a, const double* b) { return Distance(a, b) <= tolerance; };
    // A use closed in space (a circle on a cylinder between its seam's two
    // sides) meets the point reached at both its ends: there its ends in
    // the support's parameters say which one continues the loop.
    auto closed = [&](const UseEnds& e) { return meets(e.p[0], e.p[1]); };
    auto gap = [](const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); };
    auto nearest = [&](const double* uv, const UseEnds& e) { return std::min(gap(uv, e.uv[0]), gap(uv, e.uv[1])); };
    int first = 1;
    if (n > 1 && closed(ends[0]))
      first = nearest(ends[0].uv[0], ends[1]) < nearest(ends[0].uv[1], ends[1]) ? -1 : 1;
    else if (n > 1 && !meets(ends[0].p[1], ends[1].p[0]) && !meets(ends[0].p[1], ends[1].p[1]))
      first = -1;
    loop.senses.push_back(first);
    const double* reached = ends[0].p[first > 0 ? 1 : 0];
    const double* reachedUV = ends[0].uv[first > 0 ? 1 : 0];
    for (size_t k = 1; k < n; ++k) {
      int sense = 0;
      const bool atStart = meets(ends[k].p[0], reached), atEnd = meets(ends[k].p[1], reached);
      if (atStart && atEnd)
        sense = gap(ends[k].uv[1], reachedUV) < gap(ends[k].uv[0], reachedUV) ? -1 : 1;
      else if (atStart)
        sense = 1;
      else if (atEnd)
        sense = -1;
      if (!sense) {
        diagnostic = KROLegacyFaceOpenLoop;
        return error = 1;
      }
      loop.senses.push_back(sense);
      reached = ends[k].p[sense > 0 ? 1 : 0];
      reachedUV = ends[k].uv[sense > 0 ? 1 : 0];
    }
    if (!meets(reached, ends[0].p[first > 0 ? 0 : 1])) {
      diagnostic = KROLegacyFaceOpenLoop;
      return error = 1;
    }
    // The area the loop encloses in the support's parameters, signed.
    double area = 0, scale = 0;
    for (size_t k = 0; k < n; ++k) {
      Moments m;
      const Element* u = store->Find(loop.uses[k]);
      if (int32_t e = UseMoments(model, *u, m)) return error = e;
      area += loop.senses[k] * m[0];
      for (int c = 0; c < 2; ++c)
        scale = std::max({scale, std::fabs(ends[k].uv[0][c]), std::fabs(ends[k].uv[1][c])});
    }
    if (!(std::fabs(area) > kro_tol::kRelativeRounding * std::max(scale * scale, 1.0))) {
      diagnostic = KROLegacyFaceFlatLoop;
      return error = 1;
    }
    // The matter on the loop's left: the outer loop counterclockwise.
    if ((l == 0) != (area > 0)) {
      std::reverse(loop.uses.begin(), loop.uses.end());
      std::reverse(loop.senses.begin(), loop.senses.end());
      for (int32_t& s : loop.senses) s = -s;
    }
    loops.push_back(std::move(loop));
  }
  Made made{model, {}};
  std::vector<int32_t> loopElements;
  for (const Loop& loop : loops) {
    int32_t element = 0;
    if (KROLegacyMakeLoop(model, static_cast<int32_t>(loop.uses.size()), loop.uses.data(), loop.senses.data(),
                          element, error))
      return error;
    made.elements.push_back(element);
    loopElements.push_back(element);
  }
  if (KROLegacyMakeFace(model, support, loopCount, loopElements.data(), face, error)) return error;
  made.kept = true;
  return error = KROLegacyOk;
}

int32_t crevel(NOVRAModel* model, int32_t, int32_t, int32_t shells, const int32_t* facesPerShell, const int32_t* faces,
               const int32_t* senses, int32_t& element, int32_t& error) {
  element = 0;
  int32_t total = 0;
  if ((error = KROLegacyShellFaceTotal(shells, facesPerShell, faces, senses, total)) != KROLegacyOk) return error;
  return KROLegacyMakeLump(model, total, faces, senses, element, error);
}

int32_t expfr2(NOVRAModel* model, int32_t element, std::vector<int32_t>& facesPerShell, std::vector<int32_t>& faces,
               std::vector<int32_t>& senses, int32_t& error) {
  facesPerShell.clear();
  faces.clear();
  senses.clear();
  const Element* e = kro_legacy::FindElement(model, element, error);
  if (!e) return error;
  const size_t n = e->links.size();
  size_t first = 0;  // where the senses start in the record
  if (e->type == KROLegacySkin) {
    facesPerShell.push_back(static_cast<int32_t>(n));
  } else if (e->type == KROLegacyVolume && !e->record.empty()) {
    const auto shells = static_cast<size_t>(e->record[0]);
    if (e->record.size() < 1 + shells) return error = KROLegacyErrWrongType;
    for (size_t i = 0; i < shells; ++i) facesPerShell.push_back(static_cast<int32_t>(e->record[1 + i]));
    first = 1 + shells;
  } else {
    return error = KROLegacyErrWrongType;
  }
  if (e->record.size() != first + n) {
    facesPerShell.clear();
    return error = KROLegacyErrWrongType;
  }
  faces.assign(e->links.begin(), e->links.end());
  for (size_t i = 0; i < n; ++i) senses.push_back(static_cast<int32_t>(e->record[first + i]));
  return error = KROLegacyOk;
}

int32_t crevel2(NOVRAModel* model, int32_t, int32_t, int32_t, int32_t shells, const int32_t* facesPerShell,
                const int32_t* faces, const int32_t* senses, int32_t& element, int32_t& error) {
  return crevel(model, 0, 0, shells, facesPerShell, faces, senses, element, error);
}

int32_t klumer(NOVRAModel* model, int32_t use, int32_t other, int32_t& merged, int32_t& error,
               std::vector<int32_t>* erasable) {
  merged = 0;
  ModelStore* store = nullptr;
  const Element* a = kro_legacy::FindElement(model, use, error, &store);
  if (!a) return error;
  const Element* b = kro_legacy::FindElement(model, other, error);
  if (!b) return error;
  if (a->type != KROLegacyEdgeUse || b->type != KROLegacyEdgeUse) return error = KROLegacyErrWrongType;
  const int32_t recordA = UseRecord(*store, use), recordB = UseRecord(*store, other);
  if (!recordA || !recordB) return error = KROLegacyErrNotChained;
  if (recordA == recordB) {
    merged = 1;
    return error = KROLegacyOk;
  }
  const int32_t curveA = RecordCurve(*store, recordA), curveB = RecordCurve(*store, recordB);
  if (!curveA || !curveB) return error = KROLegacyErrNotChained;
  // Same ends in the same sense and the same middle.
  double range[2][2], points[2][3][3];
  const int32_t curves[2] = {curveA, curveB};
  for (int c = 0; c < 2; ++c) {
    if (KROLegacyCurveEval(model, curves[c], 0, nullptr, nullptr, range[c], error)) return error;
    for (int k = 0; k < 3; ++k)
      if (KROLegacyCurveEval(model, curves[c], range[c][0] + (range[c][1] - range[c][0]) * k / 2, points[c][k],
                             nullptr, nullptr, error))
        return error;
  }
  const double tolerance = store->tolerances[0];
  for (int k = 0; k < 3; ++k)
    if (Distance(points[0][k], points[1][k]) > tolerance) return error = KROLegacyOk;
  // The uses of use's edge join other's record; use's record and curve go.
  for (int32_t x : Ring(*store, recordA, KROLegacyChainEdge))
    if (x != recordA)
      if (int32_t e = store->Link(KROLegacyChainEdge, x, recordB)) return error = e;
  merged = 1;
  if (erasable) {
    erasable->push_back(recordA);
    erasable->push_back(curveA);
    return error = KROLegacyOk;
  }
  int32_t ignored = 0;
  gieras(model, recordA, ignored);
  gieras(model, curveA, ignored);
  return error = KROLegacyOk;
}

int32_t soacvf(NOVRAModel* model, int32_t curve, int32_t, int32_t, int32_t code, int32_t& error) {
  Element* e = kro_legacy::FindElement(model, curve, error);
  if (!e) return error;
  if (e->type > KROLegacyLastGeometryType) return error = KROLegacyErrWrongType;
  e->EditExtras().data[KROLegacyDatumEdgeCode] = code;
  return error = KROLegacyOk;
}

int32_t KROLegacyEdgeCode(NOVRAModel* model, int32_t curve, int32_t& code, int32_t& error) {
  code = 0;
  const Element* e = kro_legacy::FindElement(model, curve, error);
  if (!e) return error;
  const auto it = e->Extras().data.find(KROLegacyDatumEdgeCode);
  if (it != e->Extras().data.end()) code = static_cast<int32_t>(it->second);
  return error = KROLegacyOk;
}

namespace {

// The faces and senses of a closed element, lumps of a solid included.
int32_t ClosedFaces(ModelStore& store, const Element& element, std::vector<int32_t>& faces,
                    std::vector<int32_t>& senses) {
  if (element.type == KROLegacySolidRoot && element.subtype == KROLegacySolidSubtype) {
    for (int32_t lump : Ring(store, element.number, KROLegacyChainMembers)) {
      if (lump == element.number) continue;
      const Element* l = store.Find(lump);
      if (!l || l->type != KROLegacySolidRoot || l->subtype != KROLegacyLumpSubtype) return KROLegacyErrLink;
      if (int32_t e = ClosedFaces(store, *l, faces, senses)) return e;
    }
    return KROLegacyOk;
  }
  size_t first = 0;
  if (element.type == KROLegacyVolume) {
    if (element.record.empty()) return KROLegacyErrRecordSize;
    first = 1 + static_cast<size_t>(element.record[0]);
  } else if (!(element.type == KROLegacySolidRoot && element.subtype == KROLegacyLumpSubtype)) {
    return KROLegacyErrWrongType;
  }
  if (element.record.size() != first + element.links.size()) return KROLegacyErrRecordSize;
  for (size_t i = 0; i < element.links.size(); ++i) {
    faces.push_back(element.links[i]);
    senses.push_back(static_cast<int32_t>(element.record[first + i]));
  }
  return KROLegacyOk;
}

// Adaptive Simpson of a vector function over [a, b]: halved until the
// halves agree with the whole within share of their scale, at most
// kMaxHalvings deep (settled cleared beyond).
template <size_t N, class F>
std::array<double, N> Simpson(F& f, double a, double b, double share, bool& settled) {
  using V = std::array<double, N>;
  struct Step {
    static V Rule(double a, double b, const V& fa, const V& fm, const V& fb) {
      V s;
      for (size_t i = 0; i < N; ++i) s[i] = (b - a) / 6 * (fa[i] + 4 * fm[i] + fb[i]);
      return s;
    }
    static V Run(F& f, double a, double b, const V& fa, const V& fm, const V& fb, const V& whole, double share,
                 int depth, bool& settled) {
      const double m = (a + b) / 2;
      const V fl = f((a + m) / 2), fr = f((m + b) / 2);
      const V left = Rule(a, m, fa, fl, fm), right = Rule(m, b, fm, fr, fb);
      double gap = 0, scale = 0;
      for (size_t i = 0; i < N; ++i) {
        gap = std::max(gap, std::fabs(left[i] + right[i] - whole[i]));
        scale = std::max(scale, std::fabs(left[i]) + std::fabs(right[i]));
      }
      V out;
      if (gap <= share * std::max(scale, 1.0)) {
        for (size_t i = 0; i < N; ++i) out[i] = left[i] + right[i] + (left[i] + right[i] - whole[i]) / 15;
        return out;
      }
      if (depth >= kMaxHalvings) {
        settled = false;
        for (size_t i = 0; i < N; ++i) out[i] = left[i] + right[i];
        return out;
      }
      const V l = Run(f, a, m, fa, fl, fm, left, share, depth + 1, settled);
      const V r = Run(f, m, b, fm, fr, fb, right, share, depth + 1, settled);
      for (size_t i = 0; i < N; ++i) out[i] = l[i] + r[i];
      return out;
    }
  };
  const V fa = f(a), fm = f((a + b) / 2), fb = f(b);
  return Step::Run(f, a, b, fa, fm, fb, Step::Rule(a, b, fa, fm, fb), share, 0, settled);
}

// Volume and first moments (times 2) of a face on a curved support, by
// Green's formula over its loops: the flux densities f(s, t) (P.n / 3 and
// x_k^2 n_k / 2, n the area vector Ps x Pt) integrated in s from the
// support's lowest s, then along the loops against dt.
using Flux = std::array<double, 4>;

int32_t CurvedFlux(NOVRAModel* model, ModelStore& store, const Element& face, int32_t support, Flux& out) {
  out.fill(0);
  double box[4];
  int32_t error = 0;
  if (KROLegacySupportEval(model, support, 0, 0, nullptr, box, nullptr, error)) return error;
  const double reference = std::isfinite(box[0]) ? box[0] : 0.0;
  bool settled = true;
  kro_legacy::SupportPoint surface;
  if (int32_t e = kro_legacy::LoadSupport(model, support, surface)) return e;
  auto density = [&](double s, double t) {
    double p[9];
    Flux f{};
    surface(s, t, p);
    const double n[3] = {p[4] * p[8] - p[5] * p[7], p[5] * p[6] - p[3] * p[8], p[3] * p[7] - p[4] * p[6]};
    f[0] = (p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / 3;
    for (int k = 0; k < 3; ++k) f[static_cast<size_t>(k) + 1] = p[k] * p[k] * n[k] / 2;
    return f;
  };
  for (int32_t loopNumber : face.links) {
    const Element* loop = store.Find(loopNumber);
    if (!loop || loop->type != KROLegacyLoop || loop->record.size() != loop->links.size()) return KROLegacyErrLink;
    for (size_t k = 0; k < loop->links.size(); ++k) {
      const Element* use = store.Find(loop->links[k]);
      if (!use) return KROLegacyErrLink;
      std::vector<double> breaks;
      if (int32_t e = Breaks(*use, breaks)) return e;
      kro_legacy::UsePCurve pcurve;
      if (int32_t e = kro_legacy::LoadUsePCurve(model, use->number, pcurve)) return e;
      auto along = [&](double tau) {
        double uv[2], duv[2];
        Flux g{};
        pcurve(tau, uv, duv);
        auto inner = [&](double s) { return density(s, uv[1]); };
        const Flux column = Simpson<4>(inner, reference, uv[0], kro_tol::kAccumulatedRounding, settled);
        for (size_t i = 0; i < g.size(); ++i) g[i] = column[i] * duv[1];
        return g;
      };
      for (size_t b = 0; b + 1 < breaks.size(); ++b) {
        const Flux piece = Simpson<4>(along, breaks[b], breaks[b + 1], kro_tol::kAccumulatedRounding, settled);
        if (error) return error;
        if (!settled) return KROLegacyErrArgument;
        for (size_t i = 0; i < out.size(); ++i) out[i] += loop->record[k] * piece[i];
      }
    }
  }
  return KROLegacyOk;
}

// Whether the faces' loops use every edge an even number of times (a
// volume's faces do; an open lump, made of skins' faces, does not); an error
// word when a face or loop link is missing.
int32_t UsesEveryEdgeTwice(ModelStore& store, const std::vector<int32_t>& faces, bool& even) {
  std::map<int32_t, int> usesPerEdge;
  for (int32_t f : faces) {
    const Element* face = store.Find(f);
    if (!face) return KROLegacyErrLink;
    for (int32_t loop : face->links) {
      const Element* l = store.Find(loop);
      if (!l) return KROLegacyErrLink;
      for (int32_t use : l->links) ++usesPerEdge[UseRecord(store, use)];
    }
  }
  even = true;
  for (const auto& uses : usesPerEdge) even = even && uses.first != 0 && uses.second % 2 == 0;
  return KROLegacyOk;
}

}  // namespace

int32_t ansvo(NOVRAModel* model, int32_t element, double& volume, double centre[3], int32_t& error) {
  volume = 0;
  if (centre) std::fill(centre, centre + 3, 0.0);
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, element, error, &store);
  if (!e) return error;
  std::vector<int32_t> faces, senses;
  if (int32_t err = ClosedFaces(*store, *e, faces, senses)) return error = err;
  // Closed: an open lump, made of skins' faces, has no volume.
  bool closed = false;
  if (int32_t err = UsesEveryEdgeTwice(*store, faces, closed)) return error = err;
  if (!closed) return error = KROLegacyErrWrongType;
  double v = 0, first[3] = {0, 0, 0};
  for (size_t f = 0; f < faces.size(); ++f) {
    const Element* face = store->Find(faces[f]);
    if (!face || face->type != KROLegacyFace) return error = KROLegacyErrLink;
    const Element* plane = store->Find(face->support);
    if (!plane) return error = KROLegacyErrLink;
    if (plane->type != KROLegacyPlane) {
      Flux flux;
      if (int32_t err = CurvedFlux(model, *store, *face, plane->number, flux)) return error = err;
      const double out = -senses[f];
      v += out * flux[0];
      for (int k = 0; k < 3; ++k) first[k] += out * flux[static_cast<size_t>(k) + 1];
      continue;
    }
    // The region's moments in the plane's parameters, loop by loop.
    Moments m{};
    for (int32_t loopNumber : face->links) {
      const Element* loop = store->Find(loopNumber);
      if (!loop || loop->type != KROLegacyLoop || loop->record.size() != loop->links.size())
        return error = KROLegacyErrLink;
      for (size_t k = 0; k < loop->links.size(); ++k) {
        const Element* use = store->Find(loop->links[k]);
        if (!use) return error = KROLegacyErrLink;
        Moments piece;
        if (int32_t err = UseMoments(model, *use, piece)) return error = err;
        for (size_t i = 0; i < m.size(); ++i) m[i] += loop->record[k] * piece[i];
      }
    }
    // The plane: P(u, v) = c + u a + v b, n = a x b (the area element).
    double point[9];
    if (KROLegacySupportEval(model, plane->number, 0, 0, point, nullptr, nullptr, error)) return error;
    const double* c = point;
    const double* a = point + 3;
    const double* b = point + 6;
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // Outward: a sense of -1 means the normal points out of the matter.
    const double out = -senses[f];
    v += out * (c[0] * n[0] + c[1] * n[1] + c[2] * n[2]) * m[0] / 3;
    for (int k = 0; k < 3; ++k) {
      const double squares = c[k] * c[k] * m[0] + 2 * c[k] * a[k] * m[1] + 2 * c[k] * b[k] * m[2] +
                             a[k] * a[k] * m[3] + 2 * a[k] * b[k] * m[4] + b[k] * b[k] * m[5];
      first[k] += out * squares * n[k] / 2;
    }
  }
  volume = v;
  if (centre && std::fabs(v) > 0)
    for (int k = 0; k < 3; ++k) centre[k] = first[k] / v;
  return error = KROLegacyOk;
}

namespace {

// The class of a distance: 0 below the point tolerance p, 4 at or beyond
// the curve tolerance c, else 1 below 3 p, 2 below 10 p, 3 the rest.
int DistanceClass(double d, double p, double c) {
  if (d < p) return 0;
  if (d >= c) return 4;
  if (d < 3 * p) return 1;
  if (d < 10 * p) return 2;
  return 3;
}

double Gap(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int32_t valvom(NOVRAModel* model, int32_t element, int32_t option, int32_t gaps[5], int32_t merges[5],
               int32_t& status, int32_t& error) {
  std::fill(gaps, gaps + 5, 0);
  std::fill(merges, merges + 5, 0);
  status = 0;
  if (option != 1) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, element, error, &store);
  if (!e) return error;
  std::vector<int32_t> faces, senses;
  const bool skin = e->type == KROLegacySkin;
  if (skin)
    faces.assign(e->links.begin(), e->links.end());
  else if (int32_t err = ClosedFaces(*store, *e, faces, senses))
    return error = err;
  const double p = store->tolerances[0], c = store->tolerances[1];
  bool badTopology = false, badFace = false;
  std::map<int32_t, std::vector<UseEnds>> byEdge;  // each edge's uses' ends, along its curve
  std::map<int32_t, int> usesPerEdge;
  for (int32_t f : faces) {
    const Element* face = store->Find(f);
    if (!face || face->type != KROLegacyFace) {
      badTopology = true;
      continue;
    }
    for (int32_t l : face->links) {
      const Element* loop = store->Find(l);
      if (!loop || loop->type != KROLegacyLoop || loop->record.size() != loop->links.size()) {
        badTopology = true;
        continue;
      }
      std::vector<std::array<double, 6>> ends;  // each use's start and end in the loop's sense
      for (size_t k = 0; k < loop->links.size(); ++k) {
        const int32_t use = loop->links[k];
        const int32_t record = UseRecord(*store, use);
        if (!record) badTopology = true;
        ++usesPerEdge[record];
        UseEnds u;
        if (int32_t err = Ends(model, use, face->support, u)) return error = err;
        byEdge[record].push_back(u);
        const int along = loop->record[k] < 0 ? 1 : 0;  // the end the use starts from
        std::array<double, 6> se;
        for (int i = 0; i < 3; ++i) {
          se[static_cast<size_t>(i)] = u.p[along][i];
          se[static_cast<size_t>(3 + i)] = u.p[1 - along][i];
        }
        ends.push_back(se);
      }
      for (size_t k = 0; k < ends.size(); ++k) {
        const std::array<double, 6>& a = ends[k];
        const std::array<double, 6>& b = ends[(k + 1) % ends.size()];
        const double d = Gap(a.data() + 3, b.data());
        ++gaps[DistanceClass(d, p, c)];
        if (d >= c) badFace = true;
      }
    }
  }
  for (const auto& edge : byEdge) {
    if (edge.second.size() < 2) continue;
    double d = 0;
    for (size_t k = 1; k < edge.second.size(); ++k)
      for (int end = 0; end < 2; ++end) d = std::max(d, Gap(edge.second[k].p[end], edge.second[0].p[end]));
    ++merges[DistanceClass(d, p, c)];
  }
  bool open = false;
  for (const auto& uses : usesPerEdge) open = open || uses.second % 2 != 0;
  status = badTopology ? 3 : badFace ? 2 : (open && !skin) ? 1 : 0;
  return error = KROLegacyOk;
}

int32_t tocxfa(NOVRAModel* model, int32_t, int32_t, int32_t count, const int32_t* faces, std::vector<int32_t>& sets,
               int32_t& error) {
  sets.clear();
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  if (count < 0 || (count > 0 && !faces)) return error = KROLegacyErrArgument;
  // Union of the faces sharing an edge record.
  std::vector<int32_t> parent(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) parent[static_cast<size_t>(i)] = i;
  auto root = [&](int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
  };
  std::map<int32_t, int32_t> firstFaceOfEdge;
  for (int32_t i = 0; i < count; ++i) {
    const Element* face = store->Find(faces[i]);
    if (!face || face->type != KROLegacyFace) return error = KROLegacyErrWrongType;
    for (int32_t l : face->links) {
      const Element* loop = store->Find(l);
      if (!loop) return error = KROLegacyErrLink;
      for (int32_t use : loop->links) {
        const int32_t record = UseRecord(*store, use);
        if (!record) continue;
        const auto found = firstFaceOfEdge.emplace(record, i);
        if (!found.second) parent[static_cast<size_t>(root(i))] = root(found.first->second);
      }
    }
  }
  std::map<int32_t, std::vector<int32_t>> byRoot;
  std::vector<int32_t> order;
  for (int32_t i = 0; i < count; ++i) {
    auto& set = byRoot[root(i)];
    if (set.empty()) order.push_back(root(i));
    set.push_back(i + 1);
  }
  sets.push_back(static_cast<int32_t>(order.size()));
  for (int32_t r : order) {
    sets.push_back(static_cast<int32_t>(byRoot[r].size()));
    sets.insert(sets.end(), byRoot[r].begin(), byRoot[r].end());
  }
  return error = KROLegacyOk;
}

namespace {

// Senses of count faces oriented alike from the first face's (first): two
// faces sharing an edge (its only two uses) run it opposite ways in their
// senses. A face not reached that way (the faces not connected through
// such edges) or a face reached with both senses (no consistent side)
// answers KROLegacyErrArgument.
int32_t Orient(ModelStore& store, int32_t count, const int32_t* faces, int32_t first, std::vector<int32_t>& senses) {
  senses.assign(static_cast<size_t>(count), 0);
  if (count < 1 || !faces) return KROLegacyErrArgument;
  // Each edge record's uses among the faces: (face index, loop sense).
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> uses;
  for (int32_t i = 0; i < count; ++i) {
    const Element* face = store.Find(faces[i]);
    if (!face || face->type != KROLegacyFace) return KROLegacyErrWrongType;
    for (int32_t l : face->links) {
      const Element* loop = store.Find(l);
      if (!loop || loop->record.size() != loop->links.size()) return KROLegacyErrLink;
      for (size_t k = 0; k < loop->links.size(); ++k)
        if (const int32_t record = UseRecord(store, loop->links[k]))
          uses[record].emplace_back(i, static_cast<int32_t>(loop->record[k]));
    }
  }
  std::vector<std::vector<std::pair<int32_t, int32_t>>> across(static_cast<size_t>(count));
  for (const auto& edge : uses) {
    const auto& u = edge.second;
    if (u.size() != 2 || u[0].first == u[1].first) continue;  // a free edge, a seam or a non-manifold edge
    const int32_t relation = -u[0].second * u[1].second;
    across[static_cast<size_t>(u[0].first)].emplace_back(u[1].first, relation);
    across[static_cast<size_t>(u[1].first)].emplace_back(u[0].first, relation);
  }
  senses[0] = first;
  std::vector<int32_t> todo{0};
  while (!todo.empty()) {
    const int32_t i = todo.back();
    todo.pop_back();
    for (const auto& next : across[static_cast<size_t>(i)]) {
      const int32_t wanted = senses[static_cast<size_t>(i)] * next.second;
      int32_t& s = senses[static_cast<size_t>(next.first)];
      if (s == 0) {
        s = wanted;
        todo.push_back(next.first);
      } else if (s != wanted) {
        return KROLegacyErrArgument;
      }
    }
  }
  for (int32_t s : senses)
    if (s == 0) return KROLegacyErrArgument;
  return KROLegacyOk;
}

// Pending analyses (gsdifv, read by girana): one per model and element.
struct Analysis {
  int32_t model = 0;
  int32_t element = 0;
  double volume = 0;
  double centre[3] = {0, 0, 0};
};
std::vector<Analysis>& Analyses() {
  static std::vector<Analysis> analyses;
  return analyses;
}

}  // namespace

int32_t gcwski(NOVRAModel* model, int32_t count, const int32_t* faces, const double*, int32_t mode, int32_t& skin,
               int32_t& error) {
  skin = 0;
  if (mode != 1 && mode != 2) return error = KROLegacyErrArgument;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  std::vector<int32_t> senses;
  if (int32_t err = Orient(*store, count, faces, mode == 1 ? 1 : -1, senses)) return error = err;
  return KROLegacyMakeSkin(model, count, faces, senses.data(), skin, error);
}

int32_t gcwvol(NOVRAModel* model, int32_t shells, const int32_t* facesPerShell, const int32_t* faces, int32_t& volume,
               int32_t& error) {
  volume = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  int32_t total = 0;
  if (shells < 1 || !facesPerShell) return error = KROLegacyErrArgument;
  // Checked with placeholder senses: the counts and the arrays.
  std::vector<int32_t> ones;
  for (int32_t s = 0; s < shells; ++s) ones.resize(ones.size() + static_cast<size_t>(std::max(facesPerShell[s], 0)), 1);
  if ((error = KROLegacyShellFaceTotal(shells, facesPerShell, faces, ones.data(), total)) != KROLegacyOk) return error;
  // Each shell oriented alike, then turned so that the outer one encloses
  // its matter (a positive volume by its senses) and each further one a
  // cavity (a negative one).
  std::vector<int32_t> senses;
  int32_t offset = 0;
  for (int32_t s = 0; s < shells; ++s) {
    std::vector<int32_t> shell;
    if (int32_t err = Orient(*store, facesPerShell[s], faces + offset, 1, shell)) return error = err;
    int32_t lump = 0, ignored = 0;
    if (KROLegacyMakeLump(model, facesPerShell[s], faces + offset, shell.data(), lump, error)) return error;
    double v = 0;
    const int32_t measured = ansvo(model, lump, v, nullptr, error);
    gieras(model, lump, ignored);
    if (measured) return error = measured;
    if (v == 0) return error = KROLegacyErrDegenerate;
    if ((s == 0) != (v > 0))
      for (int32_t& x : shell) x = -x;
    senses.insert(senses.end(), shell.begin(), shell.end());
    offset += facesPerShell[s];
  }
  return KROLegacyMakeVolume(model, shells, facesPerShell, faces, senses.data(), volume, error);
}

int32_t vorvol(NOVRAModel* model, int32_t element, int32_t option, int32_t& answer, int32_t& error) {
  answer = 1;
  if (option != 1) return error = KROLegacyErrArgument;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, element, error, &store);
  if (!e) return error;
  std::vector<int32_t> faces, senses;
  if (int32_t err = ClosedFaces(*store, *e, faces, senses)) return error = err;
  bool closed = false;
  if (int32_t err = UsesEveryEdgeTwice(*store, faces, closed)) return error = err;
  closed = closed && !faces.empty();
  answer = closed ? 0 : 1;
  return error = KROLegacyOk;
}

int32_t gsdifv(NOVRAModel* model, int32_t element, double density, int32_t& analysis, int32_t& error) {
  analysis = 0;
  if (!(density > 0) || !std::isfinite(density)) return error = KROLegacyErrArgument;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  Analysis a;
  a.model = store->number;
  a.element = element;
  if (ansvo(model, element, a.volume, a.centre, error)) return error;
  std::vector<Analysis>& all = Analyses();
  // The same element's pending analysis is replaced, else a free place
  // taken.
  size_t at = 0;
  while (at < all.size() && (all[at].model != a.model || all[at].element != a.element)) ++at;
  if (at == all.size()) {
    at = 0;
    while (at < all.size() && all[at].element != 0) ++at;
  }
  if (at == all.size()) all.push_back(a);
  else all[at] = a;
  analysis = static_cast<int32_t>(at) + 1;
  return error = KROLegacyOk;
}

int32_t girana(int32_t analysis, double& volume, double centre[3], int32_t& error) {
  volume = 0;
  std::vector<Analysis>& all = Analyses();
  if (analysis < 1 || static_cast<size_t>(analysis) > all.size() || all[static_cast<size_t>(analysis) - 1].element == 0)
    return error = KROLegacyErrArgument;
  Analysis& a = all[static_cast<size_t>(analysis) - 1];
  volume = a.volume;
  if (centre) std::copy(a.centre, a.centre + 3, centre);
  // Read once: the place is free for the next analysis.
  a = Analysis();
  while (!all.empty() && all.back().element == 0) all.pop_back();
  return error = KROLegacyOk;
}
