#include "core/KROTolerances.h"
#include "intersection/KROSurSurIntersector.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROFilletSurface.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/elementary/KROElementaryInverse.h"
#include "intersection/KROSurSurCoincidence.h"
#include "intersection/KROSurSurTracer.h"
#include "intersection/edgecurve/KROSurSurEdgeCurves.h"
#include "intersection/analytic/KROSurSurConics.h"
#include "intersection/analytic/KROSurSurQuadrics.h"
#include "intersection/marching/KROSurSurFunction.h"
#include "intersection/marching/KROSurSurTouching.h"

namespace kro_platform {

namespace {

double Length(const std::vector<KROSSPoint>& pts) {
  double l = 0.0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) l += pts[i].p.DistanceTo(pts[i + 1].p);
  return l;
}

bool PositiveSign(KROIntersectionSign s) {
  return s == KROIntersectionSignPositive || s == KROIntersectionSignExpectedPositive ||
         s == KROIntersectionSignAcceptedPositive;
}
bool NegativeSign(KROIntersectionSign s) {
  return s == KROIntersectionSignNegative || s == KROIntersectionSignExpectedNegative ||
         s == KROIntersectionSignAcceptedNegative;
}

}  // namespace

SurSurIntersector::SurSurIntersector(KROGeoFactory* f, KROSurface* s1, KROSurface* s2)
    : _f(f), _s1(s1), _s2(s2), _res(ga::LengthResolution(f)), _sinAngular(std::sin(ga::AngularResolution(f))) {
  if (_res <= 0.0) _res = kro_tol::kRootLengthResolution;
}

SurSurIntersector::~SurSurIntersector() = default;

void SurSurIntersector::HoldDomain(const KROSurLimits& b1, const KROSurLimits& b2) {
  if (b1.IsEmpty() || b2.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "a held box is empty");
  _b1 = b1;
  _b2 = b2;
  _held = true;
  _ran = false;
}

void SurSurIntersector::SetStartingPoints(int count, const KROSurParam* p1, const KROSurParam* p2, const int* signs,
                                          const double* tangents) {
  _starts.clear();
  bool four = false;
  for (int i = 0; signs && i < count; ++i)
    if (signs[i] == KROIntersectionSignTangentPair || signs[i] == KROIntersectionSignTangentPairNull) four = true;
  for (int i = 0; i < count; ++i) {
    KROSSStart s;
    if (!p1[i].IsValuable() || !p2[i].IsValuable())
      KRORaiseGeoOpIn("GeoOpInStartPoint", "a starting point has no parameters");
    s.x = {p1[i].GetU(), p1[i].GetV(), p2[i].GetU(), p2[i].GetV()};
    s.sign = signs ? static_cast<KROIntersectionSign>(signs[i]) : KROIntersectionSignBoth;
    if (tangents) {
      if (four) {
        const double* t = tangents + 4 * i;
        for (int q = 0; q < 4; ++q) s.tangent4[q] = t[q];
        s.hasTangent4 = std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) + std::fabs(t[3]) > 0.0;
      } else {
        const double* t = tangents + 3 * i;
        s.tangent3 = KROMathVector(t[0], t[1], t[2]);
        s.hasTangent3 = !s.tangent3.IsNull(0.0);
      }
    }
    _starts.push_back(s);
  }
  _ran = false;
}

void SurSurIntersector::ReachBoundaryOf(const KROSurface* s) {
  if (s == _s1) _reach[0] = true;
  if (s == _s2) _reach[1] = true;
  _ran = false;
}

void SurSurIntersector::Reset() {
  _quadrics.reset();
  _curves.clear();
  _points.clear();
  _places.clear();
  _nextNumber = static_cast<int>(_starts.size());
  for (KROSSStart& s : _starts) s.used = false;
}

void SurSurIntersector::Normals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2, KROMathVector* su1,
                                KROMathVector* sv1, KROMathVector* su2, KROMathVector* sv2) const {
  KROMathPoint p;
  KROMathVector a, b, c, d;
  _s1->Evaluate(x[0], x[1], &p, &a, &b);
  _s2->Evaluate(x[2], x[3], &p, &c, &d);
  n1 = a ^ b;
  n2 = c ^ d;
  n1.Normalize();
  n2.Normalize();
  if (su1) *su1 = a;
  if (sv1) *sv1 = b;
  if (su2) *su2 = c;
  if (sv2) *sv2 = d;
}

int SurSurIntersector::PlaceNumber(const KROMathPoint& p) {
  for (const auto& pl : _places)
    if (pl.second.DistanceTo(p) <= _res) return pl.first;
  for (size_t i = 0; i < _starts.size(); ++i)
    if (_starts[i].p.DistanceTo(p) <= _res) return static_cast<int>(i);
  int n = _nextNumber++;
  _places.push_back({n, p});
  return n;
}

int SurSurIntersector::SignatureOf(const std::vector<KROSSPoint>& pts) const {
  if (pts.size() < 2) return 0;
  // At several places along the curve; the first decided one answers.
  const size_t n = pts.size();
  const size_t order[] = {n / 2, n / 3, (2 * n) / 3, n / 4, (3 * n) / 4};
  const double sinAng = _sinAngular;
  for (size_t m : order) {
    size_t a = m > 0 ? m - 1 : 0, b = std::min(n - 1, m + 1);
    if (a == b) continue;
    KROMathVector t = pts[b].p - pts[a].p;
    KROMathVector n1, n2;
    if (!_tracer || !_tracer->Conics().ElementaryNormals(pts[m].x, n1, n2)) Normals(pts[m].x, n1, n2);
    KROMathVector c = n1 ^ n2;
    if (c.Norm() <= 0.5 * sinAng) continue;
    double s = c * t;
    if (std::fabs(s) <= ga::kAccumulatedRounding * t.Norm()) continue;
    return s > 0.0 ? 1 : -1;
  }
  return 0;
}

bool SurSurIntersector::RunsOntoFoundCurve(const KROSSTrace& tr, const KROMathPoint& from) const {
  const KROSSPoint* probe = &tr.pts.back();
  for (const KROSSPoint& q : tr.pts)
    if (q.p.DistanceTo(from) > ga::kProbeDistance * _res) {
      probe = &q;
      break;
    }
  return OnExistingCurve(*probe, ga::kOnSolutionShare * _res);
}

bool SurSurIntersector::OnExistingCurve(const KROSSPoint& p, double tol) const {
  for (const KROSSCurve& c : _curves)
    if (_tracer ? _tracer->NearTrace(c.pts, c.conic, p.p, tol) : PolylineDistance(c.pts, p.p, nullptr, tol) <= tol)
      return true;
  return false;
}

bool SurSurIntersector::SurfacesCoincide() const {
  // Surfaces that are analytic in another form (offsets and drafts of
  // planes, cylinders, cones, spheres and tori) and not one surface cannot
  // share a part: told in closed form, without projecting onto them.
  if (SameAnalyticGeometry(_s1, _b1, _s2, _b2, _res) == 0) return false;
  // Others: proven to lie on each other (one object or one spline, or by
  // subdivision with derivative bounds), or proven apart by a point. Neither
  // answer is safe when undecided: "coincident" answers no curve at all, so
  // a wrong yes loses the curves where the surfaces cross without a trace,
  // and a wrong no marches over surfaces that are one, which finds a solution
  // everywhere and does not end. The intersection is refused instead.
  switch (DecideSurfaceOnSurface(_s1, _b1, _s2, _b2, _res)) {
    case KROSurfaceOnSurface::On:
      return true;
    case KROSurfaceOnSurface::Off:
      return false;
    case KROSurfaceOnSurface::Unknown:
      break;
  }
  KRORaiseGeoOpInt("GeoOpIntCoincidence",
                   "the surfaces are neither shown to be one nor to part by more than the resolution");
}

void SurSurIntersector::AddCurve(KROSSTrace&& trace, int startNo, int endNo, bool closed) {
  KROSSCurve c;
  c.pts = std::move(trace.pts);
  c.conic = trace.conic;
  c.fine = trace.fine;
  c.signature = SignatureOf(c.pts);
  size_t mid = 0;
  // A pole crossed next to the middle of a closed curve: the halves meet at
  // the pole, each with its own parameters there (the first ends on the
  // entry, the second starts from the exit).
  size_t poleSplit = 0;
  if (closed) {
    const double half = 0.5 * Length(c.pts);
    double acc = 0.0;
    for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
      const double seg = c.pts[i].p.DistanceTo(c.pts[i + 1].p);
      bool jump = false;
      for (int q = 0; q < 4; ++q)
        jump = jump || std::fabs(c.pts[i].x[q] - c.pts[i + 1].x[q]) > ga::kAccumulatedRounding;
      if (seg <= ga::kRelativeRounding * (1.0 + half) && jump && std::fabs(acc - half) <= ga::kNearSolution * _res &&
          i > 0 && i + 2 < c.pts.size())
        poleSplit = i + 1;
      acc += seg;
    }
  }
  const bool skeleton = closed && poleSplit == 0 && c.fine > 0.0 && c.conic >= 0 && _tracer;
  if (skeleton) {
    mid = SkeletonMiddle(c, trace);
  } else if (closed && poleSplit == 0) {
    // Two halves split at the middle of the length, at an exact point
    // inserted there.
    const double half = 0.5 * Length(c.pts);
    double acc = 0.0;
    mid = c.pts.size() / 2;
    for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
      const double seg = c.pts[i].p.DistanceTo(c.pts[i + 1].p);
      if (acc + seg >= half) {
        const double w = seg > 0.0 ? (half - acc) / seg : 0.0;
        if (w <= ga::kAccumulatedRounding || w >= 1.0 - ga::kAccumulatedRounding) {
          mid = w < 0.5 ? i : i + 1;
        } else {
          KROUV4 y;
          for (int q = 0; q < 4; ++q) y[q] = c.pts[i].x[q] + w * (c.pts[i + 1].x[q] - c.pts[i].x[q]);
          if (Refine(y)) {
            c.pts.insert(c.pts.begin() + i + 1, KROSSPoint{y, _s1->EvalPoint(y[0], y[1])});
            for (auto& cr : trace.crossings)
              if (cr.first > static_cast<int>(i)) ++cr.first;
            for (int& k : trace.singular)
              if (k > static_cast<int>(i)) ++k;
          }
          mid = i + 1;
        }
        break;
      }
      acc += seg;
    }
    mid = std::max<size_t>(1, std::min(mid, c.pts.size() - 2));
  }
  // Inner places in their order along the curve.
  struct Inner {
    int index, number;
    bool singular;
  };
  std::vector<Inner> inner;
  for (const auto& cr : trace.crossings) inner.push_back({cr.first, cr.second, false});
  for (int idx : trace.singular) inner.push_back({idx, PlaceNumber(c.pts[idx].p), true});
  std::sort(inner.begin(), inner.end(), [](const Inner& a, const Inner& b) { return a.index < b.index; });
  auto finish = [&](KROSSCurve& piece, int first, int last, int s, int e) {
    piece.startNo = s;
    piece.endNo = e;
    piece.exitNumbers.reserve(inner.size() + 2);
    piece.exitPointIndex.reserve(inner.size() + 2);
    piece.exitNumbers.assign(1, s);
    piece.exitPointIndex.assign(1, 0);
    piece.singularPointIndex.clear();
    for (const Inner& in : inner) {
      if (in.index <= first || in.index >= last) continue;
      // A crossing at an end's own place is that end.
      if (in.number == s || in.number == e) continue;
      piece.exitNumbers.push_back(in.number);
      piece.exitPointIndex.push_back(in.index - first);
      if (in.singular) piece.singularPointIndex.push_back(in.index - first);
    }
    piece.exitNumbers.push_back(e);
    piece.exitPointIndex.push_back(static_cast<int>(piece.pts.size()) - 1);
  };
  if (closed) {
    // The halves share the middle point, or meet at the pole (entry and exit).
    const size_t aLast = poleSplit > 0 ? poleSplit - 1 : mid, bFirst = poleSplit > 0 ? poleSplit : mid;
    int midNo = PlaceNumber(c.pts[bFirst].p);
    KROSSCurve a, b;
    for (KROSSCurve* h : {&a, &b}) {
      h->conic = c.conic;
      h->fine = c.fine;
      h->signature = c.signature;
    }
    a.pts.assign(c.pts.begin(), c.pts.begin() + aLast + 1);
    b.pts.assign(c.pts.begin() + bFirst, c.pts.end());
    finish(a, 0, static_cast<int>(aLast), startNo, midNo);
    finish(b, static_cast<int>(bFirst), static_cast<int>(c.pts.size()) - 1, midNo, endNo);
    _curves.reserve(_curves.size() + 2);
    _curves.push_back(std::move(a));
    _curves.push_back(std::move(b));
    return;
  }
  finish(c, 0, static_cast<int>(c.pts.size()) - 1, startNo, endNo);
  _curves.push_back(std::move(c));
}

std::vector<KROMathVector> SurSurIntersector::StartDirections(const KROSSStart& s) const {
  std::vector<KROMathVector> dirs;
  KROMathVector n1, n2, su1, sv1, su2, sv2;
  Normals(s.x, n1, n2, &su1, &sv1, &su2, &sv2);
  if (s.hasTangent4) {
    KROMathVector t = su1 * s.tangent4[0] + sv1 * s.tangent4[1];
    if (t.IsNull(0.0)) t = su2 * s.tangent4[2] + sv2 * s.tangent4[3];
    if (!t.IsNull(0.0)) return {t};
  }
  if (s.hasTangent3) return {s.tangent3};
  // At a pole, a surface's normal is its limit from inside.
  for (int k = 0; k < 2; ++k) {
    KROMathVector& nk = k == 0 ? n1 : n2;
    const KROMathVector& su = k == 0 ? su1 : su2;
    const KROMathVector& sv = k == 0 ? sv1 : sv2;
    if (su.Norm() >= KROSqrtEpsg && sv.Norm() >= KROSqrtEpsg) continue;
    const KROSurface* sf = GetSurface(k);
    KROSurLimits ml;
    sf->GetMaxLimits(ml);
    double u = s.x[2 * k], v = s.x[2 * k + 1];
    // Step off the degenerate border, inwards.
    if (su.Norm() < KROSqrtEpsg) {
      const double d = ga::kDifferenceShare * (ml.GetVMax() - ml.GetVMin());
      v += std::fabs(v - ml.GetVMax()) < std::fabs(v - ml.GetVMin()) ? -d : d;
    } else {
      const double d = ga::kDifferenceShare * (ml.GetUMax() - ml.GetUMin());
      u += std::fabs(u - ml.GetUMax()) < std::fabs(u - ml.GetUMin()) ? -d : d;
    }
    KROMathPoint q;
    KROMathVector a, b;
    sf->Evaluate(u, v, &q, &a, &b);
    nk = a ^ b;
    if (nk.Norm() > 0.0) nk.Normalize();
  }
  const double sinAng = _sinAngular;
  KROMathVector c = n1 ^ n2;
  if (c.Norm() > sinAng) {
    if (PositiveSign(s.sign)) return {c};
    if (NegativeSign(s.sign)) return {-c};
    return {c, -c};
  }
  // A tangent place: the half-branches of the singular analysis, each with
  // its signature measured one step away.
  double t[2][4];
  int nt = 0;
  KRO_TRY { nt = std::max(0, TrySingularTangents(_s1, s.x[0], s.x[1], _s2, s.x[2], s.x[3], t)); }
  KRO_CATCH(KROError, e) { nt = 0; }
  KRO_ENDTRY
  std::vector<KROMathVector> all, pos, neg;
  for (int i = 0; i < nt; ++i) {
    KROMathVector d = su1 * t[i][0] + sv1 * t[i][1];
    if (d.IsNull(0.0)) continue;
    d.Normalize();
    for (double sense : {1.0, -1.0}) {
      KROMathVector hd = d * sense;
      all.push_back(hd);
      // One step along it, back onto the solution.
      const double h = ga::kNearSolution * _res;
      KROUV4 y = s.x;
      y[0] += h * sense * t[i][0];
      y[1] += h * sense * t[i][1];
      y[2] += h * sense * t[i][2];
      y[3] += h * sense * t[i][3];
      if (!Refine(y)) continue;
      KROMathVector m1, m2;
      Normals(y, m1, m2);
      double sg = (m1 ^ m2) * hd;
      if (sg > ga::kRelativeRounding) pos.push_back(hd);
      if (sg < -ga::kRelativeRounding) neg.push_back(hd);
    }
  }
  if (PositiveSign(s.sign) && !pos.empty()) return pos;
  if (NegativeSign(s.sign) && !neg.empty()) return neg;
  return all;
}

void SurSurIntersector::Run() {
  Reset();
  _ran = false;
  if (!_f->IsValidObject(_s1) || !_f->IsValidObject(_s2))
    KRORaiseGeoOpIn("GeoOpInSurface", "a surface is not a valid object of the factory");
  if (!_held) {
    _s1->GetLimits(_b1);
    _s2->GetLimits(_b2);
  }
  RefineStarts();
  if (RunOnStoredTracks()) {
    _tracer.reset();
    _ran = true;
    return;
  }
  _tracer.reset(new SurSurTracer(*this, _s1, _s2));
  _tracer->Prepare();
  if (_tracer->AreSame() || (!_tracer->IsAnalytic() && SurfacesCoincide())) {
    _ran = true;
    return;
  }
  const KROSSBox box = BoxOf(_b1, _b2);
  AddIsolatedPoints(box);
  if (_starts.empty())
    RunUnseeded();
  else
    RunSeeded();
  if (_onlyBetween) {
    const int n = static_cast<int>(_starts.size());
    std::vector<KROSSCurve> kept;
    for (KROSSCurve& c : _curves)
      if (c.startNo >= 0 && c.startNo < n && c.endNo >= 0 && c.endNo < n) kept.push_back(std::move(c));
    _curves.swap(kept);
  }
  _ran = true;
}

void SurSurIntersector::RefineStarts() {
  // Starting points: refined onto both surfaces, by Newton's least step.
  // Where it fails, two quadrics (one of them a cylinder or a cone) put the
  // start on the solution in closed form, on the ruling through it: at a
  // sphere's pole Newton's step in the parameters cannot move the start
  // off sideways (the longitude does not move the point, the latitude runs
  // out of the sphere's limits), the ruling's root can. Newton comes first
  // elsewhere: it moves the start across the solution, where a ruling
  // nearly along the solution would slide it along.
  std::unique_ptr<QuadricPairCurves> quadrics;
  for (KROSSStart& s : _starts) {
    KROMathPoint p1 = _s1->EvalPoint(s.x[0], s.x[1]), p2 = _s2->EvalPoint(s.x[2], s.x[3]);
    if (p1.DistanceTo(p2) > ga::kNearSolution * _res)
      KRORaiseGeoOpIn("GeoOpInStartPoint", "a starting point does not lie on both surfaces");
    KROUV4 y = s.x;
    if (!Refine(y)) {
      if (!quadrics) quadrics = std::make_unique<QuadricPairCurves>(_s1, _s2, _res);
      KROSSPoint exact;
      if (!quadrics->IsValid() || !quadrics->OnRuling(s.x, exact))
        KRORaiseGeoOpIn("GeoOpInStartPoint", "a starting point cannot be put on both surfaces");
      y = exact.x;
    }
    s.x = y;
    s.p = _s1->EvalPoint(y[0], y[1]);
    if (s.p.DistanceTo(p1) > ga::kNearSolution * _res)
      KRORaiseGeoOpIn("GeoOpInStartPoint", "a starting point does not lie on both surfaces");
  }
}

void SurSurIntersector::AddIsolatedPoints(const KROSSBox& box) {
  for (const KROSSPoint& p : _tracer->IsolatedPoints()) {
    KROUV4 x = p.x;
    bool in = true;
    for (int k = 0; k < 2 && in; ++k) {
      KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      in = InBoxModPeriod(GetSurface(k), bk, x[2 * k], x[2 * k + 1], ga::kSlackShare * _res);
    }
    if (in) _points.push_back({x, p.p});
  }
}

namespace {

// The box with the other surface's current limits in place of its held box.
KROSSBox Relaxed(const KROSSBox& box, int k, const KROSurface* s) {
  KROSSBox b = box;
  KROSurLimits l;
  s->GetLimits(l);
  b.low[2 * k] = std::min(b.low[2 * k], l.GetUMin());
  b.high[2 * k] = std::max(b.high[2 * k], l.GetUMax());
  b.low[2 * k + 1] = std::min(b.low[2 * k + 1], l.GetVMin());
  b.high[2 * k + 1] = std::max(b.high[2 * k + 1], l.GetVMax());
  return b;
}

}  // namespace

void SurSurIntersector::RunUnseeded() {
  const KROSSBox box = BoxOf(_b1, _b2);
  struct Found {
    KROSSTrace trace;
    bool closed;
  };
  std::vector<Found> found;
  // Quadrics that do not meet in conics: every solution in closed form.
  bool algebraic = false;
  _quadrics.reset();
  if (!_tracer->IsAnalytic() && !_reach[0] && !_reach[1]) {
    auto quadrics = std::make_unique<QuadricPairCurves>(_s1, _s2, _res);
    if (quadrics->IsValid()) {
      algebraic = true;
      _quadrics = std::move(quadrics);
      for (const KROSSPoint& p : _quadrics->IsolatedPoints(box)) _points.push_back(p);
      for (KROSSTrace& tr : _quadrics->Curves(box)) {
        if (Length(tr.pts) <= _res) continue;
        const bool closed = tr.end == KROSSTrace::Closed;
        found.push_back({std::move(tr), closed});
      }
    }
  }
  std::vector<KROUV4> seeds;
  // Places where the surfaces may touch: seeds that lead nowhere.
  std::vector<KROUV4> touching;
  if (!algebraic) seeds = _tracer->Seeds(box, &touching);
  KROSSTraceOptions opt;
  auto onFound = [&](const KROMathPoint& p) {
    for (const Found& f : found)
      if (_tracer->NearTrace(f.trace.pts, f.trace.conic, p, ga::kOnSolutionShare * _res)) return true;
    return false;
  };
  // A trace whose points nearly all lie on curves already found (a seed
  // missed by onFound next to a pole or a crossing) repeats them.
  auto repeats = [&](const std::vector<KROSSPoint>& pts) {
    if (found.empty() || pts.empty()) return false;
    // Ends as soon as more points are off the found curves than allowed.
    const size_t allowed = pts.size() / 10;
    size_t off = 0;
    for (const KROSSPoint& q : pts) {
      bool covered = false;
      for (size_t k = 0; k < found.size() && !covered; ++k)
        covered = _tracer->NearTrace(found[k].trace.pts, found[k].trace.conic, q.p, _res);
      if (!covered && ++off > allowed) return false;
    }
    return true;
  };
  // A piece ending on a side of the other surface's box goes on to the
  // border of the surface asked.
  auto reach = [&](KROSSTrace& tr, const KROMathVector& along) {
    if (tr.end != KROSSTrace::Box || tr.boxSide < 0 || tr.pts.empty()) return;
    const int unknown = tr.boxSide / 2;
    const int other = unknown / 2;  // the surface whose box was left
    const int asked = 1 - other;
    if (!_reach[asked]) return;
    KROSSBox relaxed = Relaxed(box, other, GetSurface(other));
    KROMathVector dir = along;
    if (tr.pts.size() >= 2) dir = tr.pts.back().p - tr.pts[tr.pts.size() - 2].p;
    KROSSTrace more = _tracer->Trace(tr.pts.back().x, dir, {}, relaxed, opt);
    if (more.pts.size() < 2) return;
    tr.fine = JoinFine(tr, more);
    tr.pts.insert(tr.pts.end(), more.pts.begin() + 1, more.pts.end());
    tr.end = more.end;
    tr.boxSide = more.boxSide;
  };
  for (const KROUV4& seed : seeds) {
    KROSSPoint sp{seed, _s1->EvalPoint(seed[0], seed[1])};
    if (onFound(sp.p)) continue;
    KROMathVector t = _tracer->TangentAt(seed);
    if (t.IsNull(0.0)) {
      touching.push_back(seed);
      continue;
    }
    KROSSTrace fwd = _tracer->Trace(seed, t, {}, box, opt);
    if (fwd.end == KROSSTrace::Closed) {
      if (Length(fwd.pts) > _res && !repeats(fwd.pts)) found.push_back({std::move(fwd), true});
      continue;
    }
    KROSSTrace bwd = _tracer->Trace(seed, -t, {}, box, opt);
    reach(fwd, t);
    reach(bwd, -t);
    KROSSTrace all;
    all.conic = fwd.conic;
    all.fine = JoinFine(fwd, bwd);
    for (auto it = bwd.pts.rbegin(); it != bwd.pts.rend(); ++it) all.pts.push_back(*it);
    for (size_t i = all.pts.empty() ? 0 : 1; i < fwd.pts.size(); ++i) all.pts.push_back(fwd.pts[i]);
    all.end = fwd.end;
    if (Length(all.pts) <= _res) touching.push_back(seed);
    if (Length(all.pts) <= _res || repeats(all.pts)) continue;
    found.push_back({std::move(all), false});
  }
  if (!_tracer->IsAnalytic()) {
    for (const KROSSPoint& p : TouchingPoints(_s1, _s2, box, _res, ga::AngularResolution(_f), touching, onFound)) {
      bool known = false;
      for (const KROSSPoint& q : _points) known = known || q.p.DistanceTo(p.p) <= _res;
      if (!known) _points.push_back(p);
    }
  }
  // Each curve runs along N1 x N2 (signature +1 on S1) when it has a sense.
  for (Found& f : found) {
    if (SignatureOf(f.trace.pts) < 0) std::reverse(f.trace.pts.begin(), f.trace.pts.end());
  }
  // Order: by the parameters of their starts on S1, then on S2.
  std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
    const KROUV4& x = a.trace.pts.front().x;
    const KROUV4& y = b.trace.pts.front().x;
    for (int q = 0; q < 4; ++q) {
      if (std::fabs(x[q] - y[q]) > _res) return x[q] < y[q];
    }
    return false;
  });
  for (Found& f : found) {
    int startNo = PlaceNumber(f.trace.pts.front().p);
    int endNo = f.closed ? startNo : PlaceNumber(f.trace.pts.back().p);
    // A curve whose two ends meet is answered as two halves.
    bool closed = f.closed || startNo == endNo;
    AddCurve(std::move(f.trace), startNo, endNo, closed);
  }
}

bool SurSurIntersector::RunOnStoredTracks() {
  if (!_starts.empty() || _reach[0] || _reach[1]) return false;
  std::vector<std::vector<KROSSPoint>> found;
  for (int f = 0; f < 2; ++f) {
    const KROSurface* s = GetSurface(f);
    if (!s->IsATypeOf(KROTypeFilletSurface)) continue;
    const KROFilletSurface* blend = static_cast<const KROFilletSurface*>(s);
    if (!blend->HasContactTracks() || !blend->GetCircularIsos()) continue;
    const int k = 1 - f;
    const KROSurface* support = GetSurface(k);
    const KROSurLimits& bf = f == 0 ? _b1 : _b2;
    const KROSurLimits& bs = k == 0 ? _b1 : _b2;
    KROSurLimits ml;
    blend->GetMaxLimits(ml);
    for (int i = 0; i < 2; ++i) {
      if (blend->GetSupport(i) != support) continue;
      const double vb = i == 0 ? ml.GetVMin() : ml.GetVMax();
      const double slack = ga::kSlackShare * (1.0 + std::fabs(vb));
      if (vb < bf.GetVMin() - slack || vb > bf.GetVMax() + slack) return false;
      const double u0 = std::max(bf.GetUMin(), ml.GetUMin()), u1 = std::min(bf.GetUMax(), ml.GetUMax());
      if (!(u1 > u0)) return false;
      // A section is an arc of a ball tangent to its support: the
      // approximated blend's normal there is within the arc's sag over
      // the resolution.
      const double radius = std::max(std::fabs(blend->GetSupportValue(i)), _res);
      const double sinTangent = std::sqrt(_res / radius);
      // The support's periodic parameters run on continuously along the
      // track, as a march's do: the turn that brings the first point into
      // the box is kept for every point, so a seam crossed is not a jump.
      bool turnKnown = false;
      double turn[2] = {0.0, 0.0};
      auto at = [&](double u, KROSSPoint& out) {
        const KROSurParam q = blend->GetContactParam(i, u);
        double su = q.GetU(), sv = q.GetV();
        if (!InBoxModPeriod(support, bs, su, sv, _res)) return false;
        if (!turnKnown) {
          turn[0] = su - q.GetU();
          turn[1] = sv - q.GetV();
          turnKnown = true;
        }
        if (support->IsUPeriodic())
          su = q.GetU() + turn[0];
        else
          su = std::min(std::max(su, bs.GetUMin()), bs.GetUMax());
        if (support->IsVPeriodic())
          sv = q.GetV() + turn[1];
        else
          sv = std::min(std::max(sv, bs.GetVMin()), bs.GetVMax());
        KROMathPoint pf, ps;
        KROMathVector a, b, c, d;
        blend->Evaluate(u, vb, &pf, &a, &b);
        support->Evaluate(su, sv, &ps, &c, &d);
        if (pf.DistanceTo(ps) > _res) return false;
        KROMathVector nf = a ^ b, ns = c ^ d;
        const double lf = nf.Norm(), ls = ns.Norm();
        if (!(lf > 0.0) || !(ls > 0.0) || (nf ^ ns).Norm() > sinTangent * lf * ls) return false;
        out.x = f == 0 ? KROUV4{u, vb, su, sv} : KROUV4{su, sv, u, vb};
        out.p = pf;
        return true;
      };
      // Split until the middle of every span lies within half the
      // resolution of its chord (a few levels at least, so that a turn of
      // the track between the first points is seen).
      const int minDepth = 2, maxDepth = 30;
      const double sag = ga::kOnSolutionShare * _res;
      std::vector<KROSSPoint> pts(1);
      if (!at(u0, pts[0])) return false;
      bool ok = true;
      std::function<void(double, const KROSSPoint&, double, const KROSSPoint&, int)> split =
          [&](double a, const KROSSPoint& pa, double b, const KROSSPoint& pb, int depth) {
            if (!ok) return;
            KROSSPoint pm;
            const double m = 0.5 * (a + b);
            if (!at(m, pm) || depth > maxDepth) {
              ok = false;
              return;
            }
            const KROMathPoint chordMiddle = pa.p + (pb.p - pa.p) * 0.5;
            if (depth >= minDepth && pm.p.DistanceTo(chordMiddle) <= sag) {
              pts.push_back(pb);
              return;
            }
            split(a, pa, m, pm, depth + 1);
            split(m, pm, b, pb, depth + 1);
          };
      KROSSPoint last;
      if (!at(u1, last)) return false;
      split(u0, pts[0], u1, last, 0);
      if (!ok || Length(pts) <= _res) return false;
      found.push_back(std::move(pts));
    }
  }
  if (found.empty()) return false;
  for (std::vector<KROSSPoint>& pts : found) {
    KROSSTrace tr;
    tr.pts = std::move(pts);
    const int startNo = PlaceNumber(tr.pts.front().p), endNo = PlaceNumber(tr.pts.back().p);
    const size_t first = _curves.size();
    AddCurve(std::move(tr), startNo, endNo, startNo == endNo);
    // The blend touches its support: no side to sign.
    for (size_t c = first; c < _curves.size(); ++c) {
      _curves[c].signature = 0;
      _curves[c].onTrack = true;
    }
  }
  return true;
}

void SurSurIntersector::RunSeeded() {
  const KROSSBox box = BoxOf(_b1, _b2);
  const int n = static_cast<int>(_starts.size());
  KROSSTraceOptions opt;
  opt.cutting = !_nonCutting;
  opt.converge = _converge;
  opt.stopAtSingular = !_nonCutting;
  // The starting point at a place caught by a march: the one whose sign is
  // opposite to the curve's signature, else any one there (unused first).
  std::vector<KROSSPoint> singular;  // passed in non-cutting mode, in order
  auto choose = [&](int caught, int signature) {
    std::vector<int> there;
    for (int k = 0; k < n; ++k)
      if (_starts[k].p.DistanceTo(_starts[caught].p) <= _res) there.push_back(k);
    auto opposite = [&](int k) {
      return (signature > 0 && NegativeSign(_starts[k].sign)) || (signature < 0 && PositiveSign(_starts[k].sign));
    };
    for (int k : there)
      if (!_starts[k].used && opposite(k)) return k;
    for (int k : there)
      if (opposite(k)) return k;
    for (int k : there)
      if (!_starts[k].used) return k;
    return caught;
  };
  for (int i = 0; i < n; ++i) {
    KROSSStart& s = _starts[i];
    if (s.sign == KROIntersectionSignExitOnly || s.used) continue;
    std::vector<KROSSStop> stops;
    for (int k = 0; k < n; ++k)
      if (k != i) stops.push_back({_starts[k].x, _starts[k].p, k});
    bool closedDone = false;
    for (const KROMathVector& dir : StartDirections(s)) {
      if (closedDone) break;
      KROSSTrace tr = _tracer->Trace(s.x, dir, stops, box, opt);
      // A piece ending on a side of the other surface's box goes on.
      if (tr.end == KROSSTrace::Box && tr.boxSide >= 0) {
        const int other = (tr.boxSide / 2) / 2, asked = 1 - other;
        if (_reach[asked]) {
          KROSSBox relaxed = Relaxed(box, other, GetSurface(other));
          KROMathVector d = tr.pts.size() >= 2 ? tr.pts.back().p - tr.pts[tr.pts.size() - 2].p : dir;
          KROSSTrace more = _tracer->Trace(tr.pts.back().x, d, stops, relaxed, opt);
          if (more.pts.size() >= 2) {
            tr.fine = JoinFine(tr, more);
            const int offset = static_cast<int>(tr.pts.size()) - 1;
            tr.pts.insert(tr.pts.end(), more.pts.begin() + 1, more.pts.end());
            for (auto c : more.crossings) tr.crossings.push_back({c.first + offset, c.second});
            for (int k : more.singular) tr.singular.push_back(k + offset);
            tr.end = more.end;
            tr.endStop = more.endStop;
            tr.boxSide = more.boxSide;
          }
        }
      }
      if (Length(tr.pts) <= _res) continue;
      // Dropped when its first step runs onto a curve already found.
      if (RunsOntoFoundCurve(tr, s.p)) continue;
      const int signature = SignatureOf(tr.pts);
      int endNo;
      bool closed = false;
      if (tr.end == KROSSTrace::Stop) {
        endNo = choose(tr.endStop, signature);
        _starts[endNo].used = true;
      } else if (tr.end == KROSSTrace::Closed) {
        endNo = i;
        closedDone = true;
      } else {
        endNo = PlaceNumber(tr.pts.back().p);
      }
      // Crossed starting points (non-cutting mode).
      for (auto& cr : tr.crossings) {
        cr.second = choose(cr.second, signature);
        _starts[cr.second].used = true;
      }
      if (tr.end == KROSSTrace::Closed && _nonCutting && !tr.crossings.empty()) {
        // Through the start's own place again at the end: that is its end.
        auto& last = tr.crossings.back();
        if (_starts[last.second].p.DistanceTo(s.p) <= _res) {
          endNo = last.second;
          tr.crossings.pop_back();
        }
      }
      if (!_nonCutting) {
        // Cutting mode: a curve whose two ends are one place is split.
        const bool endIsStart = endNo >= 0 && endNo < n;
        if (endNo == i || (endIsStart && _starts[endNo].p.DistanceTo(s.p) <= _res)) closed = true;
        if (tr.end == KROSSTrace::Stop && endIsStart && _starts[endNo].p.DistanceTo(s.p) <= _res) closedDone = true;
      }
      if (_nonCutting)
        for (int k : tr.singular) singular.push_back(tr.pts[k]);
      AddCurve(std::move(tr), i, endNo, closed);
    }
    s.used = true;
  }
  if (!_nonCutting) return;
  // Non-cutting mode: the other branches through the singular points
  // passed are traced from them. A branch that comes back to its singular
  // point is a loop through it, answered in two halves.
  std::vector<KROSSStop> stops;
  for (int k = 0; k < n; ++k) stops.push_back({_starts[k].x, _starts[k].p, k});
  for (size_t q = 0; q < singular.size(); ++q) {
    const KROSSPoint sp = singular[q];
    bool seen = false;
    for (size_t r = 0; r < q && !seen; ++r) seen = singular[r].p.DistanceTo(sp.p) <= _res;
    if (seen) continue;
    KROSSStart here;
    here.x = sp.x;
    here.p = sp.p;
    here.sign = KROIntersectionSignBoth;
    const int startNo = PlaceNumber(sp.p);
    for (const KROMathVector& dir : StartDirections(here)) {
      KROSSTrace tr = _tracer->Trace(sp.x, dir, stops, box, opt);
      if (Length(tr.pts) <= _res) continue;
      if (RunsOntoFoundCurve(tr, sp.p)) continue;
      const int signature = SignatureOf(tr.pts);
      int endNo;
      bool closed = false;
      if (tr.end == KROSSTrace::Stop) {
        endNo = choose(tr.endStop, signature);
        _starts[endNo].used = true;
      } else if (tr.end == KROSSTrace::Closed ||
                 (tr.pts.size() > 2 && tr.pts.back().p.DistanceTo(sp.p) <= _res)) {
        endNo = startNo;
        closed = true;
      } else {
        endNo = PlaceNumber(tr.pts.back().p);
      }
      for (auto& cr : tr.crossings) {
        cr.second = choose(cr.second, signature);
        _starts[cr.second].used = true;
      }
      for (int k : tr.singular) singular.push_back(tr.pts[k]);
      AddCurve(std::move(tr), startNo, endNo, closed);
    }
  }
}

void SurSurIntersector::Build(int i) {
  SurSurEdgeCurveBuilder(*this, _tracer.get(), _quadrics.get()).Build(_curves[i]);
}

bool SurSurIntersector::Refine(KROUV4& x) const {
  SurSurFunction fn(_s1, _s2, _res);
  KROContinuationEngine e(fn);
  std::vector<double> y(x.begin(), x.end());
  if (!e.Correct(y, 50)) return false;
  for (int q = 0; q < 4; ++q) x[q] = y[q];
  return true;
}

void SurSurIntersector::Flatten(KROSSTrace& tr) const {
  if (tr.fine <= 0.0 || !_tracer) return;
  std::vector<size_t> at;
  tr.pts = _tracer->Conics().Densify(tr.pts, tr.conic, tr.fine, &at);
  for (auto& cr : tr.crossings) cr.first = static_cast<int>(at[cr.first]);
  for (int& k : tr.singular) k = static_cast<int>(at[k]);
  tr.fine = 0.0;
}

double SurSurIntersector::JoinFine(KROSSTrace& a, KROSSTrace& b) const {
  if (a.fine > 0.0 && b.fine > 0.0 && a.conic >= 0 && a.conic == b.conic) {
    // A trace along no length (the continuation of a piece that already
    // ends on the border it was to reach) spaces its points by a share of
    // nothing: the other's spacing, within its own step along the conic,
    // holds for both (the smaller one remade a drafted box's line of 13 as
    // 300 000 points).
    const bool aNone = Length(a.pts) <= _res, bNone = Length(b.pts) <= _res;
    if (aNone != bNone) return aNone ? b.fine : a.fine;
    return std::min(a.fine, b.fine);
  }
  Flatten(a);
  Flatten(b);
  return 0.0;
}

std::vector<KROSSPoint> SurSurIntersector::DefinitionPoints(int i) const {
  const KROSSCurve& c = _curves[i];
  if (c.fine > 0.0 && _tracer) return _tracer->Conics().Densify(c.pts, c.conic, c.fine);
  return c.pts;
}

size_t SurSurIntersector::SkeletonMiddle(KROSSCurve& c, KROSSTrace& trace) const {
  // A whole turn of a circle or an ellipse halves at the opposite point.
  size_t mid = c.pts.size() / 2;
  const std::vector<double> t = _tracer->Conics().ConicParams(c.pts, c.conic);
  const double half = 0.5 * (t.back() + t.front());
  const bool up = t.back() >= t.front();
  for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
    if (up ? t[i + 1] < half : t[i + 1] > half) continue;
    const double seg = t[i + 1] - t[i];
    const double w = seg != 0.0 ? (half - t[i]) / seg : 0.0;
    KROSSPoint y;
    if (w <= ga::kAccumulatedRounding || w >= 1.0 - ga::kAccumulatedRounding) {
      mid = w < 0.5 ? i : i + 1;
    } else if (_tracer->Conics().ConicPoint(c.conic, half, c.pts[i].x, y)) {
      c.pts.insert(c.pts.begin() + i + 1, y);
      for (auto& cr : trace.crossings)
        if (cr.first > static_cast<int>(i)) ++cr.first;
      for (int& k : trace.singular)
        if (k > static_cast<int>(i)) ++k;
      mid = i + 1;
    } else {
      mid = i + 1;
    }
    break;
  }
  return std::max<size_t>(1, std::min(mid, c.pts.size() - 2));
}

}  // namespace kro_platform
