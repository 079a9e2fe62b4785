#include "KROIntersectionCrvCrv.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCircle.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "KROCoincidence.h"
#include "core/coincidence/KROConicView.h"
#include "core/subdivision/KROHullPieces.h"
#include "intersection/KROIntersectionBuild.h"

using namespace kro_platform;

namespace {

// Gauss-Newton on |A(s) - B(t)|^2 within the limits; answers the distance.
double ClosestPair(const KROCurve* a, const KROCurve* b, double& s, double& t, double a0, double a1, double b0,
                   double b1) {
  KROMathPoint pa, pb;
  KROMathVector da, db;
  for (int it = 0; it < 50; ++it) {
    a->Evaluate(s, &pa, &da);
    b->Evaluate(t, &pb, &db);
    KROMathVector r = pa - pb;
    // Normal equations of [da, -db] x = -r.
    double m11 = da * da, m12 = -(da * db), m22 = db * db;
    double g1 = -(da * r), g2 = db * r;
    double det = m11 * m22 - m12 * m12;
    double ds, dt;
    if (std::fabs(det) > kro_platform::ga::kSumRounding * (m11 * m22 + kro_platform::ga::kDivisionGuard)) {
      ds = (g1 * m22 - g2 * m12) / det;
      dt = (m11 * g2 - m12 * g1) / det;
    } else {
      // Parallel tangents: move along the first curve only.
      ds = m11 > 0.0 ? g1 / m11 : 0.0;
      dt = 0.0;
    }
    double ns = Clamp(s + ds, a0, a1), nt = Clamp(t + dt, b0, b1);
    double moved = std::fabs(ns - s) + std::fabs(nt - t);
    s = ns;
    t = nt;
    if (moved <= kro_platform::ga::kDoubleRounding * (1.0 + std::fabs(s) + std::fabs(t))) break;
  }
  a->Evaluate(s, &pa);
  b->Evaluate(t, &pb);
  return pa.DistanceTo(pb);
}

// A box holding the curve between lo and hi in closed form, when it is (or
// an edge curve runs along) a line, the segment between its ends, or a
// circle, the whole circle; false for other curves.
bool ClosedFormBox(const KROCurve* c, double lo, double hi, KROMathBox& box) {
  const KROEdgeCurve* edge = dynamic_cast<const KROEdgeCurve*>(c);
  const KROCurve* g = edge ? edge->GetReferenceCurve() : c;
  if (!g) return false;
  if (g->IsATypeOf(KROTypeLine)) {
    box = KROMathBox(c->EvalPoint(lo), c->EvalPoint(hi));
    return true;
  }
  if (!g->IsATypeOf(KROTypeCircle)) return false;
  const KROCircle* circle = static_cast<const KROCircle*>(g);
  const KROMathAxis ax = circle->GetAxis();
  const KROMathVector n(ax.GetThirdDirection());
  const double r = circle->GetRadius();
  const double half[3] = {r * std::sqrt(std::max(0.0, 1.0 - n.GetX() * n.GetX())),
                          r * std::sqrt(std::max(0.0, 1.0 - n.GetY() * n.GetY())),
                          r * std::sqrt(std::max(0.0, 1.0 - n.GetZ() * n.GetZ()))};
  const KROMathPoint o = ax.GetOrigin();
  box = KROMathBox(o.GetX() - half[0], o.GetX() + half[0], o.GetY() - half[1], o.GetY() + half[1],
                   o.GetZ() - half[2], o.GetZ() + half[2]);
  return true;
}

}  // namespace

struct KROIntersectionCrvCrv::Impl {
  KROGeoFactory* f;
  KROCurve* c[2];
  KROCrvLimits given[2];
  bool limitsSet = false;
  bool ran = false;
  struct Pt {
    double t1, t2;
    KROMathPoint p;
  };
  std::vector<Pt> points;
  struct Ov {
    KROCoincidenceRange r;
    bool analytic = false;
    std::vector<double> pairs;
    KROEdgeCurve* edge = nullptr;
  };
  std::vector<Ov> overlaps;
  KROSolutionCursor pc{KROSolutionCursor::Clear}, cc{KROSolutionCursor::Clear};

  Pt& CurPt() { return ga::CurrentItem(points, pc, "GeoOpInNoCurrentPoint", "no intersection point is current"); }
  Ov& CurOv() { return ga::CurrentItem(overlaps, cc, "GeoOpInNoCurrentCurve", "no overlap is current"); }

  void Compute() {
    points.clear();
    overlaps.clear();
    pc.Beginning();
    cc.Beginning();
    const double res = ga::LengthResolution(f);
    double lo[2], hi[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvLimits l;
      if (limitsSet && given[k].IsEmpty())
        c[k]->GetMaxLimits(l);
      else if (limitsSet)
        l = given[k];
      else
        c[k]->GetLimits(l);
      lo[k] = std::min(l.GetLowValue(), l.GetHighValue());
      hi[k] = std::max(l.GetLowValue(), l.GetHighValue());
    }
    // Lines and circles whose boxes lie farther apart than the resolution
    // neither overlap nor meet.
    KROMathBox box[2];
    if (ClosedFormBox(c[0], lo[0], hi[0], box[0]) && ClosedFormBox(c[1], lo[1], hi[1], box[1])) {
      box[0].Inflate(res);
      if (!box[0].IsIntersecting(box[1])) {
        ran = true;
        return;
      }
    }
    // Overlaps.
    KROCoincidenceCrvCrv co(c[0], KROCrvLimits(lo[0], hi[0]), c[1], KROCrvLimits(lo[1], hi[1]), res);
    co.Run();
    for (int i = 0; i < co.GetNbRanges(); ++i) {
      Ov o;
      o.r = co.GetRange(i);
      o.analytic = co.IsAnalytic();
      if (!o.analytic) {
        // The parameter correspondence: an even table to begin with (the
        // kernel fits the map through it), a stretch then halved while the
        // point of B at the interpolated parameter strays from the mapped
        // one by more than a tenth of the resolution.
        const int n = 64;
        std::vector<std::pair<double, double>> table;
        for (int k = 0; k <= n; ++k) {
          const double a = o.r.a0 + (o.r.a1 - o.r.a0) * k / n;
          table.push_back({a, k == 0 ? o.r.b0 : (k == n ? o.r.b1 : co.MapParam(i, a))});
        }
        for (size_t k = 0; k + 1 < table.size();) {
          const double a = 0.5 * (table[k].first + table[k + 1].first);
          const double b = co.MapParam(i, a), bl = 0.5 * (table[k].second + table[k + 1].second);
          const bool fine =
              c[1]->EvalPoint(b).DistanceTo(c[1]->EvalPoint(bl)) <= 0.1 * res ||
              table[k + 1].first - table[k].first <= kro_platform::ga::kRelativeRounding * (1.0 + std::fabs(a)) ||
              table.size() > (size_t(1) << 16);
          if (fine) {
            ++k;
            continue;
          }
          table.insert(table.begin() + static_cast<std::ptrdiff_t>(k) + 1, {a, b});
        }
        for (const auto& ab : table) {
          o.pairs.push_back(ab.first);
          o.pairs.push_back(ab.second);
        }
      }
      overlaps.push_back(o);
    }
    // Points: both curves cut into pieces bounded by their control hulls;
    // pairs of pieces whose boxes miss are dropped, pairs whose tangent
    // cones are apart hold at most one point (found by Newton), the others
    // are halved down to the resolution.
    std::vector<Pt> found;
    auto insideOverlap = [&](double a0, double a1) {
      for (const Ov& o : overlaps)
        if (a0 >= o.r.a0 && a1 <= o.r.a1) return true;
      return false;
    };
    auto consider = [&](double s, double t, double a0, double a1, double b0, double b1, bool tangent) {
      double d = ClosestPair(c[0], c[1], s, t, a0, a1, b0, b1);
      if (d > res) return false;
      if (tangent) {
        // A tangent contact: the minimum of the distance along the first
        // curve by golden section, the Gauss-Newton steps being slow there.
        KROMathPoint p;
        KROMathVector da, db;
        c[0]->Evaluate(s, &p, &da);
        c[1]->Evaluate(t, &p, &db);
        if ((da ^ db).Norm() <= kro_tol::kRootAngularResolution * da.Norm() * db.Norm()) {
          const double w = std::max(a1 - a0, kro_platform::ga::kAccumulatedRounding * (1.0 + std::fabs(s)));
          double a = std::max(lo[0], s - w), b = std::min(hi[0], s + w);
          double tt = t;
          auto dist = [&](double x) {
            return ProjectOnCurve(c[1], c[0]->EvalPoint(x), tt, lo[1], hi[1], true, KROMathInfinite);
          };
          GoldenSectionNarrow(dist, a, b, 120, kro_platform::ga::kDoubleRounding);
          s = 0.5 * (a + b);
          tt = t;
          dist(s);
          t = tt;
        }
      }
      found.push_back({s, t, c[0]->EvalPoint(s)});
      return true;
    };
    // Two curves running along lines (see ConicOf) meet inside their ranges
    // only where the lines pass nearest each other, found in closed form
    // (parallel lines meet only at ends, found below, or overlap).
    ga::ConicTrack line[2];
    bool straight = true;
    for (int k = 0; k < 2 && straight; ++k)
      straight = ga::ConicOf(c[k], lo[k], hi[k], res, line[k].conic) && line[k].conic.line &&
                 line[k].Follow(c[k], lo[k], hi[k]) && line[k].Holds(lo[k], ga::kFineShare * res) &&
                 line[k].Holds(hi[k], ga::kFineShare * res);
    if (straight) {
      const KROMathVector &d1 = line[0].e1, &d2 = line[1].e1;
      const KROMathVector r = line[0].conic.p0 - line[1].conic.p0;
      const double b = d1 * d2, det = 1.0 - b * b;
      if (det > ga::kRelativeRounding) {
        const double e = d2 * r, d = d1 * r;
        std::vector<double> ta, tb;
        line[0].ParamsAt((b * e - d) / det, 0.0, ta);
        line[1].ParamsAt((e - b * d) / det, 0.0, tb);
        if (ta.size() == 1 && tb.size() == 1 && !insideOverlap(ta[0], ta[0]))
          consider(ta[0], tb[0], lo[0], hi[0], lo[1], hi[1], false);
      }
    }
    // Two arcs of one line or one circle (their overlaps found in closed
    // form) meet only in their overlaps and where their ranges touch, at an
    // end of one of them (found below): no search for points. The search
    // would only halve the pieces astride an overlap's end down to the
    // resolution, to find points that the overlap's end replaces.
    const bool oneConic = co.IsAnalytic() && !overlaps.empty();
    if (!straight && !oneConic) {
      ga::CurvePieces pa(c[0], lo[0], hi[0], res), pb(c[1], lo[1], hi[1], res);
      struct Job {
        ga::CurvePiece a, b;
      };
      std::vector<Job> jobs;
      for (const ga::CurvePiece& x : pa.Spans())
        for (const ga::CurvePiece& y : pb.Spans()) jobs.push_back({x, y});
      while (!jobs.empty()) {
        Job j = std::move(jobs.back());
        jobs.pop_back();
        if (insideOverlap(j.a.a, j.a.b)) continue;
        ga::HullBox ba = pa.Box(j.a), bb = pb.Box(j.b);
        ba.Grow(0.5 * res);
        bb.Grow(0.5 * res);
        if (!ba.Meets(bb)) continue;
        const double sa = 0.5 * (j.a.a + j.a.b), sb = 0.5 * (j.b.a + j.b.b);
        const bool small = ba.Diagonal() <= 3.0 * res && bb.Diagonal() <= 3.0 * res;
        const bool deep = j.a.depth >= ga::kMaxSplitDepth || j.b.depth >= ga::kMaxSplitDepth;
        if (ga::ConesSeparated(pa.Tangents(j.a), pb.Tangents(j.b))) {
          // At most one point: Newton from the middles, kept inside the pair.
          if (consider(sa, sb, j.a.a, j.a.b, j.b.a, j.b.b, false) || small || deep) continue;
        } else if (small || deep) {
          consider(sa, sb, j.a.a, j.a.b, j.b.a, j.b.b, true);
          continue;
        }
        ga::SplitLarger(pa, pb, std::move(j), ba.Diagonal(), bb.Diagonal(), jobs);
      }
    }
    // Ends of each curve lying on the other.
    for (int k = 0; k < 2; ++k) {
      for (double e : {lo[k], hi[k]}) {
        KROMathPoint p;
        c[k]->Evaluate(e, &p);
        double other = 0.5 * (lo[1 - k] + hi[1 - k]);
        double d = ProjectOnCurve(c[1 - k], p, other, lo[1 - k], hi[1 - k], false, 0.0);
        if (d >= 0.0 && d <= res) {
          if (k == 0)
            found.push_back({e, other, p});
          else
            found.push_back({other, e, c[0]->EvalPoint(other)});
        }
      }
    }
    // The ends of the overlaps are points; points inside them are not.
    std::vector<Pt> kept;
    for (const Pt& p : found) {
      bool inside = false;
      // Inside an overlap, or at one of its ends within the resolution (its
      // ends are points of their own).
      for (const Ov& o : overlaps) {
        if ((p.t1 >= o.r.a0 && p.t1 <= o.r.a1) || c[0]->EvalPoint(o.r.a0).DistanceTo(p.p) <= res ||
            c[0]->EvalPoint(o.r.a1).DistanceTo(p.p) <= res)
          inside = true;
      }
      if (!inside) kept.push_back(p);
    }
    std::sort(kept.begin(), kept.end(), [](const Pt& a, const Pt& b) {
      return a.t1 != b.t1 ? a.t1 < b.t1 : a.t2 < b.t2;
    });
    // Two points between which the first curve stays within the resolution
    // of the second are one contact.
    // (The second curve's nearness is made when first asked.)
    std::unique_ptr<ga::CurveNearness> nearB;
    auto sameContact = [&](const Pt& a, const Pt& b) {
      if (a.p.DistanceTo(b.p) <= res) return true;
      if (!nearB) nearB = std::make_unique<ga::CurveNearness>(c[1], lo[1], hi[1], res);
      double tt = a.t2;
      for (int k = 1; k < 8; ++k) {
        double x = a.t1 + (b.t1 - a.t1) * k / 8.0;
        if (nearB->DistanceWithin(c[0]->EvalPoint(x), res, tt) > res) return false;
      }
      return true;
    };
    // A contact stands for the point of it where the curves meet closest.
    // Curves crossing at a shallow angle keep within the resolution over
    // resolution / sin(angle) on each side of the crossing, and pieces
    // ending in that stretch hold points of it off the crossing (Newton
    // held to a pair of pieces stops at their ends). The first of them was
    // taken: two plane sections of a torus crossing at 18 degrees met at a
    // point 0.0025 from the crossing, 0.0008 apart, and the other edges
    // through the crossing got a vertex of their own. Each point is still
    // compared with the contact's first one. (A closest point at a cone's
    // apex, exactly, was refused by the projection onto the cone: the first
    // point, a rounding off the apex, was kept for that alone.)
    const auto gapOf = [&](const Pt& p) { return c[1]->EvalPoint(p.t2).DistanceTo(p.p); };
    const Pt* first = nullptr;
    double best = 0.0;
    for (const Pt& p : kept) {
      if (first && sameContact(*first, p)) {
        const double gap = gapOf(p);
        if (gap < best) {
          points.back() = p;
          best = gap;
        }
        continue;
      }
      points.push_back(p);
      first = &p;
      best = gapOf(p);
    }
    for (const Ov& o : overlaps) {
      points.push_back({o.r.a0, o.r.b0, c[0]->EvalPoint(o.r.a0)});
      points.push_back({o.r.a1, o.r.b1, c[0]->EvalPoint(o.r.a1)});
    }
    std::sort(points.begin(), points.end(), [](const Pt& a, const Pt& b) {
      return a.t1 != b.t1 ? a.t1 < b.t1 : a.t2 < b.t2;
    });
    ran = true;
  }
};

KROIntersectionCrvCrv::KROIntersectionCrvCrv(KROGeoFactory* factory, KROCurve* c1, KROCurve* c2)
    : KROGeoOperator(factory) {
  if (!c1 || !c2) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve of the intersection is null");
  if (!factory->IsValidObject(c1) || !factory->IsValidObject(c2))
    KRORaiseGeoOpIn("GeoOpInCurve", "a curve is not a valid object of the factory");
  ga::CheckCurveInput(c1);
  ga::CheckCurveInput(c2);
  _impl = std::make_unique<Impl>();
  _impl->f = factory;
  _impl->c[0] = c1;
  _impl->c[1] = c2;
}

KROIntersectionCrvCrv::~KROIntersectionCrvCrv() = default;

void KROIntersectionCrvCrv::SetLimits(const KROCrvLimits& limits1, const KROCrvLimits& limits2) {
  ga::CheckLimitsInput(limits1);
  ga::CheckLimitsInput(limits2);
  _impl->given[0] = limits1;
  _impl->given[1] = limits2;
  _impl->limitsSet = true;
  _impl->ran = false;
}

void KROIntersectionCrvCrv::Run() {
  _impl->Compute();
  SetRun(true);
}

int KROIntersectionCrvCrv::GetNumberOfPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->points.size());
}

void KROIntersectionCrvCrv::BeginningPoint() {
  if (!_impl->ran) Run();
  _impl->pc.Beginning();
}

int KROIntersectionCrvCrv::NextPoint() {
  if (!_impl->ran) Run();
  return _impl->pc.Next(static_cast<int>(_impl->points.size()));
}

void KROIntersectionCrvCrv::GetParams(KROCrvParam& onC1, KROCrvParam& onC2) {
  const Impl::Pt& p = _impl->CurPt();
  onC1 = KROCrvParam(p.t1, _impl->c[0]);
  onC2 = KROCrvParam(p.t2, _impl->c[1]);
}

KROMathPoint KROIntersectionCrvCrv::GetPointPosition() {
  return _impl->CurPt().p;
}

int KROIntersectionCrvCrv::HasCurveSolutions() { return GetNumberOfCurves() > 0 ? 1 : 0; }

int KROIntersectionCrvCrv::GetNumberOfCurves() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->overlaps.size());
}

void KROIntersectionCrvCrv::BeginningCurve() {
  if (!_impl->ran) Run();
  _impl->cc.Beginning();
}

int KROIntersectionCrvCrv::NextCurve() {
  if (!_impl->ran) Run();
  return _impl->cc.Next(static_cast<int>(_impl->overlaps.size()));
}

void KROIntersectionCrvCrv::GetCurveLimits(KROCrvLimits& onC1, KROCrvLimits& onC2, int16_t& orientation) {
  const Impl::Ov& o = _impl->CurOv();
  onC1 = KROCrvLimits(KROCrvParam(o.r.a0, _impl->c[0]), KROCrvParam(o.r.a1, _impl->c[0]));
  onC2 = KROCrvLimits(KROCrvParam(std::min(o.r.b0, o.r.b1), _impl->c[1]),
                      KROCrvParam(std::max(o.r.b0, o.r.b1), _impl->c[1]));
  orientation = static_cast<int16_t>(o.r.orientation);
}

KROEdgeCurve* KROIntersectionCrvCrv::GetEdgeCurve() {
  Impl::Ov& o = _impl->CurOv();
  if (o.edge) return o.edge;
  KROCrvLimits l1(o.r.a0, o.r.a1), l2(std::min(o.r.b0, o.r.b1), std::max(o.r.b0, o.r.b1));
  KRO_TRY {
    if (o.analytic)
      o.edge = GetFactory()->CreateEdgeCurveFromTwoCurves(_impl->c[0], l1, _impl->c[1], l2,
                                                          static_cast<int16_t>(o.r.orientation), 1.0);
    else
      o.edge = GetFactory()->CreateEdgeCurveFromTwoCurves(_impl->c[0], l1, _impl->c[1], l2,
                                                          static_cast<int16_t>(o.r.orientation), 0.0,
                                                          static_cast<int>(o.pairs.size() / 2), o.pairs.data());
  }
  KRO_CATCH(KROGeoOpIntError, e) { KRO_RETHROW; }
  KRO_AND_CATCH(KROError, e) { KRORaiseGeoOpInt("GeoOpIntCurve", e->GetMsgId()); }
  KRO_ENDTRY
  return o.edge;
}

KROIntersectionCrvCrv* CreateIntersection(KROGeoFactory* factory, KROCurve* c1, KROCurve* c2, int skill) {
  KROIntersectionCrvCrv* op = new KROIntersectionCrvCrv(factory, c1, c2);
  op->SetLimits(KROCrvLimits(), KROCrvLimits());
  return kro_platform::ga::RunUnlessDeferred(op, skill);
}

KROIntersectionCrvCrv* CreateIntersection(KROGeoFactory* factory, KROCurve* c1, const KROCrvLimits& limits1,
                                          KROCurve* c2, const KROCrvLimits& limits2, int skill) {
  auto op = std::make_unique<KROIntersectionCrvCrv>(factory, c1, c2);
  if (limits1.IsEmpty() || limits2.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "empty curve limits");
  op->SetLimits(limits1, limits2);
  return kro_platform::ga::RunUnlessDeferred(op.release(), skill);
}
