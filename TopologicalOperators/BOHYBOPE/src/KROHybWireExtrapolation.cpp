// Extension of an open wire along its end curves. Each side's curve is
// followed from the wire's end within its maximal limits, then extrapolated
// beyond them for what is missing; the result wire is built anew in the
// target body from the pieces in the wire's order (the start's extension,
// the kept edges over their own curves, with their pcurves, the end's
// extension), so that it runs like the input, and its cells are named from
// the input's.
#include "KROHybWireExtrapolation.h"

#include "KROHybCurvePieces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROAddCurveAlong.h"
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybOperatorCx2.h"
#include "KROHybTools.h"
#include "KROIntersectionCrvCrv.h"
#include "KROKernelTolerances.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireStatus.h"

namespace {

using kro_hyb::CurvePiece;

// A curve of the edge's edge curve (its reference or one of its pcurves)
// and its parameters at the edge's start and end vertices.
struct EdgeOnCurve {
  KROCurve* curve = nullptr;
  double start = 0.0, end = 0.0;
};

EdgeOnCurve OnCurve(KROEdge* edge, KROCurve* curve) {
  EdgeOnCurve out;
  KROEdgeCurve* ec = edge->GetCurve();
  out.curve = curve;
  KROCrvParam a, b;
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  out.start = ec->GetParamOnCurve(a, curve).GetParam();
  out.end = ec->GetParamOnCurve(b, curve).GetParam();
  return out;
}

EdgeOnCurve OnReferenceCurve(KROEdge* edge) { return OnCurve(edge, edge->GetCurve()->GetReferenceCurve()); }

KROCrvLimits Between(double a, double b) { return KROCrvLimits(std::min(a, b), std::max(a, b)); }

// How far, from `at` towards `far` (outward: +1 up the parameters, -1
// down), the pcurve stays inside its surface's maximal box in the
// surface's open directions (a periodic direction bounds nothing). A
// straight pcurve leaves the box where its line crosses it; any other is
// followed by halving the span between the last parameter known inside and
// the first known outside until their points are within the search's floor
// share of the resolution.
double InsideSurface(const KROPCurve* pcurve, double at, double far, int outward, double resolution) {
  const KROSurface* surface = pcurve->GetSurface();
  KROSurLimits max;
  surface->GetMaxLimits(max);
  double lo[2], hi[2];
  max.GetExtremities(lo[0], hi[0], lo[1], hi[1]);
  const bool open[2] = {!surface->IsUPeriodic(), !surface->IsVPeriodic()};
  if (const KROPLine* line = dynamic_cast<const KROPLine*>(pcurve)) {
    // (u, v) = origin + t direction, the direction a unit vector.
    const KROSurParam o = line->GetOrigin();
    const KROMathVector2D d = line->GetDirection();
    const double oc[2] = {o.GetU(), o.GetV()}, dc[2] = {d.GetX(), d.GetY()};
    double reach = far;
    for (int k = 0; k < 2; ++k) {
      if (!open[k] || dc[k] == 0.0) continue;
      const double bound = outward * dc[k] > 0.0 ? hi[k] : lo[k];
      const double t = (bound - oc[k]) / dc[k];
      reach = outward > 0 ? std::min(reach, t) : std::max(reach, t);
    }
    return outward > 0 ? std::max(reach, at) : std::min(reach, at);
  }
  auto inside = [&](double t) {
    KROSurLimits box;
    const KROCrvLimits span = Between(at, t);
    pcurve->GetParamBox(box, &span);
    double b[4];
    box.GetExtremities(b[0], b[1], b[2], b[3]);
    for (int k = 0; k < 2; ++k)
      if (open[k] && (b[2 * k] < lo[k] || b[2 * k + 1] > hi[k])) return false;
    return true;
  };
  if (at == far || inside(far)) return far;
  double in = at, out = far;
  while (pcurve->EvalPoint(in).DistanceTo(pcurve->EvalPoint(out)) > kro_tol::kSearchFloorShare * resolution) {
    const double middle = 0.5 * (in + out);
    if (middle == in || middle == out) break;
    (inside(middle) ? in : out) = middle;
  }
  return in;
}

// A straight pcurve along a closed direction of its surface (an iso line
// going round) comes back on itself after one period: it is followed no
// further than one turn from `inner`, the end edge's other end.
double WithinOneTurn(const KROPCurve* pcurve, double inner, double far, int outward) {
  const KROPLine* line = dynamic_cast<const KROPLine*>(pcurve);
  if (!line) return far;
  const KROSurface* surface = pcurve->GetSurface();
  double period = 0.0;
  const int iso = line->GetIsoType();
  if (iso == 2 && surface->IsUPeriodic()) period = surface->GetUPeriod();
  if (iso == 1 && surface->IsVPeriodic()) period = surface->GetVPeriod();
  if (!(period > 0.0)) return far;
  const double turn = inner + outward * period;
  return outward > 0 ? std::min(far, turn) : std::max(far, turn);
}

// The reach estimated from P along the outward tangent T to the limiting
// wire: through its box when the line meets it (none when the box lies
// behind), else to the line of one of its end tangents when the two lines
// meet ahead.
double Reach(const KROMathPoint& p, KROMathVector t, const KROMathBox& box, const KROMathPoint ends[2],
             const KROMathVector tangents[2], double resolution) {
  if (t.IsNull()) return 0.0;
  t.Normalize();
  // The line through P along T against the box, slab by slab.
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  const double pc[3] = {p.GetX(), p.GetY(), p.GetZ()}, tc[3] = {t.GetX(), t.GetY(), t.GetZ()};
  for (int axis = 0; axis < 3; ++axis) {
    const double mn = box.GetMin(axis) - resolution, mx = box.GetMax(axis) + resolution;
    if (std::fabs(tc[axis]) <= 0.0) {
      if (pc[axis] < mn || pc[axis] > mx) lo = HUGE_VAL;
      continue;
    }
    const double a = (mn - pc[axis]) / tc[axis], b = (mx - pc[axis]) / tc[axis];
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
  }
  const KROMathPoint low = box.GetLow(), high = box.GetHigh();
  double best = 0.0;
  for (int i = 0; i < 2; ++i) {
    double e = 0.0;
    if (lo <= hi) {
      const bool behind = (low - p) * t <= 0.0 && (high - p) * t <= 0.0;
      if (!behind) e = 1.5 * std::max(p.DistanceTo(low), ends[i].DistanceTo(high));
    } else if (!tangents[i].IsNull()) {
      // The closest points of the lines (P, T) and (Q, U).
      KROMathVector u = tangents[i];
      u.Normalize();
      const KROMathVector w = p - ends[i];
      const double b = t * u, d = t * w, f = u * w, den = 1.0 - b * b;
      if (den > resolution) {
        const double s = (b * f - d) / den, r = (f - b * d) / den;
        const KROMathPoint x = p + t * s, y = ends[i] + u * r;
        if (x.DistanceTo(y) < resolution && s > 0.0) e = 1.5 * p.DistanceTo(x);
      }
    }
    best = std::max(best, e);
  }
  return best;
}

class KROHybWireExtrapolationCx2 : public KROHybOperatorCx2 {
 public:
  KROHybWireExtrapolationCx2(KROGeoFactory* factory, KROBody* body, KROWire* wire, KROSurface* surface,
                             double startLength, double endLength, int selection, int replace,
                             KROPLXJournalList* journal)
      : KROHybOperatorCx2(factory, nullptr, journal),
        _Body(body),
        _Wire(wire),
        _Surface(surface),
        _Selection(selection),
        _Replace(replace),
        _Resolution(factory->GetResolution(0)) {
    _Sides[0].length = startLength;
    _Sides[1].length = endLength;
    AddBodyReportCopy(body, 40);
  }

  KROHybWireExtrapolationCx2(KROGeoFactory* factory, KROBody* body, KROWire* wire, KROSurface* surface,
                             KROWire* limiting, int replace, KROPLXJournalList* journal)
      : KROHybOperatorCx2(factory, nullptr, journal),
        _Body(body),
        _Wire(wire),
        _Surface(surface),
        _Replace(replace),
        _Resolution(factory->GetResolution(0)) {
    AddBodyReportCopy(body, 40);
    LengthsTowards(limiting);
  }

  ~KROHybWireExtrapolationCx2() override {
    _Body = nullptr;
    _Wire = nullptr;
  }
  KROHybWireExtrapolationCx2(const KROHybWireExtrapolationCx2&) = delete;
  KROHybWireExtrapolationCx2& operator=(const KROHybWireExtrapolationCx2&) = delete;

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    const KROWireStatus status(_Wire);
    const int32_t n = _Wire->GetNbCellUses();
    if (n < 1 || status.GetFirstVertex() == status.GetLastVertex()) KRO_HYB_RAISE_INPUT(0x20002);
    if (_Selection == 0) _Sides[1].extend = false;
    if (_Selection == 1) _Sides[0].extend = false;
    _Sides[0].replace = _Replace == 0 || _Replace == 2;
    _Sides[1].replace = _Replace == 1 || _Replace == 2;
    if (_Surface) {
      int16_t o = 1;
      for (KROEdge* e : {status.GetFirstEdge(&o), status.GetLastEdge(&o)})
        if (!e->GetCurve()->GetPCurveOn(_Surface)) KRO_HYB_RAISE_INPUT(0x20002);
    }
    for (int side : {1, 0})
      if (_Sides[side].extend) ExtendCurve(status, side);
    CheckCrossing(n);
    if (_Sides[0].built || _Sides[1].built) Build(status, n);
    SetRunDone(1);
  }

 private:
  struct Side {
    bool extend = true, replace = false, built = false;
    double length = 0.0;
    KROCurve* curve = nullptr;
    int16_t sense = 1;  // the wire runs along (+1) or against (-1) the curve
    double endParam = 0.0, linkParam = 0.0;
  };

  // Where the side's extension ends on its curve, and where it joins what
  // is kept of the wire. With a support surface, a side whose end edge is
  // kept goes along the end edge's pcurve on the surface; a replaced one
  // goes along its 3D curve, and along the pcurve when that curve cannot be
  // carried on far enough.
  void ExtendCurve(const KROWireStatus& status, int side) {
    Side& s = _Sides[side];
    int16_t ow = 1;
    KROEdge* edge = side ? status.GetLastEdge(&ow) : status.GetFirstEdge(&ow);
    KROPCurve* pcurve = _Surface ? edge->GetCurve()->GetPCurveOn(_Surface) : nullptr;
    if (pcurve && !s.replace) {
      ExtendAlong(OnCurve(edge, pcurve), ow, side, false);
    } else if (!ExtendAlong(OnReferenceCurve(edge), ow, side, pcurve != nullptr)) {
      s.replace = false;
      ExtendAlong(OnCurve(edge, pcurve), ow, side, false);
    }
  }

  // The side's extension along one curve of its end edge (ow: the edge's
  // orientation in the wire): within the curve's maximal limits, and for a
  // pcurve within its surface's maximal box and one turn round a closed
  // direction; then, for what is still missing, by carrying the curve on.
  // When that fails and `deferable`, answers false and builds nothing;
  // otherwise the extension stops at the last reachable point.
  bool ExtendAlong(const EdgeOnCurve& c, int16_t ow, int side, bool deferable) {
    Side& s = _Sides[side];
    KROCurve* curve = c.curve;
    s.sense = static_cast<int16_t>(ow * (c.end >= c.start ? 1 : -1));
    // The wire's end point is the edge's end in the wire's direction.
    const bool endIsHigh = (side == 1) == (ow > 0);
    const double at = endIsHigh ? c.end : c.start;
    const double inner = endIsHigh ? c.start : c.end;
    const int outward = side == 1 ? s.sense : -s.sense;
    KROCrvLimits max;
    curve->GetMaxLimits(max);
    double far = outward > 0 ? max.GetHighValue() : max.GetLowValue();
    bool own = true;  // the far end is the curve's own limit
    if (const KROPCurve* pc = dynamic_cast<const KROPCurve*>(curve)) {
      const double reach = WithinOneTurn(pc, inner, InsideSurface(pc, at, far, outward, _Resolution), outward);
      own = reach == far;
      far = reach;
    }
    const double length = s.length;
    KROMassProperties1D mp(curve);
    double end = far, remaining = 0.0;
    const double available = std::fabs(mp.GetLengthFromParams(at, far));
    if (curve->IsClosed()) {
      // Along the closed curve from the end point, up to its far limit.
      if (length < available) end = mp.GetParamFromLength(KROCrvParam(at), outward * length).GetParam();
    } else if (available <= _Resolution) {
      remaining = length;
    } else if (length > available + _Resolution) {
      remaining = length - available;
    } else if (length < available - _Resolution) {
      end = mp.GetParamFromLength(KROCrvParam(at), outward * length).GetParam();
    }
    if (remaining > 0.0) {
      bool done = false;
      if (own) {
        std::unique_ptr<KROExtrapolCrv> op(CreateExtrapolation(GetFactory(), curve, KROCrvParam(far), remaining, 0));
        KROCrvLimits widened;
        curve->GetMaxLimits(widened);
        const bool lowMoved = std::fabs(widened.GetLowValue() - max.GetLowValue()) > 0.0;
        const bool highMoved = std::fabs(widened.GetHighValue() - max.GetHighValue()) > 0.0;
        done = lowMoved != highMoved;
        if (done) end = lowMoved ? widened.GetLowValue() : widened.GetHighValue();
        // A pcurve carried on may leave its surface's box.
        if (done)
          if (const KROPCurve* pc = dynamic_cast<const KROPCurve*>(curve))
            end = InsideSurface(pc, at, end, outward, _Resolution);
      }
      if (!done && deferable) return false;
      if (!done && available <= _Resolution) return true;  // nothing to follow on this side
    }
    s.curve = curve;
    s.endParam = end;
    s.linkParam = s.replace ? inner : at;
    s.built = std::fabs(s.endParam - s.linkParam) > 0.0;
    return true;
  }

  // The two extensions, each over its own piece of curve, must not meet:
  // a wire whose ends would cross or run along each other is refused. One
  // edge replaced from both sides, or two edges both replaced, leave
  // nothing of the wire between the two pieces to compare.
  void CheckCrossing(int32_t n) {
    const Side& start = _Sides[0];
    const Side& end = _Sides[1];
    if (!start.built || !end.built || start.curve == end.curve) return;
    if (start.replace && end.replace && n == 2) return;
    std::unique_ptr<KROIntersectionCrvCrv> meet(CreateIntersection(GetFactory(), end.curve,
                                                                   Between(end.linkParam, end.endParam), start.curve,
                                                                   Between(start.endParam, start.linkParam), 1));
    meet->Run();
    if (meet->GetNumberOfPoints() > 0 || meet->GetNumberOfCurves() > 0) KRO_HYB_RAISE_INTERNAL(0x20006);
  }

  // The result wire from the pieces in the wire's order, then its names.
  void Build(const KROWireStatus& status, int32_t n) {
    const Side& start = _Sides[0];
    const Side& end = _Sides[1];
    std::vector<CurvePiece> pieces;
    std::vector<KROEdge*> kept;
    if (n == 1 && start.built && end.built && start.replace && end.replace) {
      // One edge replaced from both sides: one edge over both extensions.
      KROCrvLimits max;
      end.curve->GetMaxLimits(max);
      pieces.push_back({end.curve, end.curve->IsClosed() ? max : Between(start.endParam, end.endParam), end.sense});
    } else {
      if (start.built) pieces.push_back({start.curve, Between(start.endParam, start.linkParam), start.sense});
      const int32_t first = start.built && start.replace ? 2 : 1;
      const int32_t last = end.built && end.replace ? n - 1 : n;
      for (int32_t i = first; i <= last; ++i) {
        int16_t ow = 1;
        KROEdge* e = static_cast<KROEdge*>(_Wire->GetCell(i, &ow));
        const EdgeOnCurve c = OnReferenceCurve(e);
        pieces.push_back({c.curve, Between(c.start, c.end), static_cast<int16_t>(ow * (c.end >= c.start ? 1 : -1))});
        kept.push_back(e);
      }
      if (end.built) pieces.push_back({end.curve, Between(end.linkParam, end.endParam), end.sense});
    }
    KROWire* result = kro_hyb::BuildWireOfPieces(GetFactory(), pieces, GetTargetBody());
    // The kept edges' pcurves go with them: each result edge over a kept
    // edge's curve holds that edge's pcurves too.
    const int32_t shift = start.built && !(n == 1 && end.built && start.replace && end.replace) ? 1 : 0;
    for (size_t k = 0; k < kept.size(); ++k) {
      KROEdgeCurve* from = kept[k]->GetCurve();
      KROEdgeCurve* to = static_cast<KROEdge*>(result->GetCell(static_cast<int32_t>(k) + 1 + shift))->GetCurve();
      for (int c = 1; c <= from->GetNbCurves(); ++c)
        if (KROPCurve* pc = dynamic_cast<KROPCurve*>(from->GetCurve(c)))
          if (!to->GetPCurveOn(pc->GetSurface())) KROAddCurveAlong(to, pc, _Resolution);
    }
    Name(status, n, result, kept);
  }

  // The result's edges and vertices named from the input's: the kept edges
  // and vertices modified, a replaced end edge and its end vertex modified
  // into the extended edge and its outer vertex, an added extension and
  // its outer vertex created from the end vertex.
  void Name(const KROWireStatus& status, int32_t n, KROWire* result, const std::vector<KROEdge*>& kept) {
    KROHybDocker* dock = GetDocker();
    const KROWireStatus out(result);
    const int32_t m = result->GetNbCellUses();
    const Side& start = _Sides[0];
    const Side& end = _Sides[1];
    const bool merged = kept.empty() && m == 1 && n == 1 && start.built && end.built;
    // Edges.
    int32_t r = 1;
    if (start.built && !merged) {
      if (start.replace)
        dock->Report(23, _Wire->GetCell(1), result->GetCell(r));
      else
        dock->ReportCreationOnElem(status.GetFirstVertex(), result->GetCell(r));
      ++r;
    }
    if (merged) dock->Report(23, _Wire->GetCell(1), result->GetCell(1));
    for (KROEdge* e : kept) dock->Report(23, e, result->GetCell(r++));
    if (end.built && !merged) {
      if (end.replace)
        dock->Report(23, _Wire->GetCell(n), result->GetCell(r));
      else
        dock->ReportCreationOnElem(status.GetLastVertex(), result->GetCell(r));
    }
    // Vertices: the input's k-th is the result's (k + shift)-th, but for
    // the end vertices of replaced edges, which become the outer ones.
    const int32_t shift = start.built && !start.replace ? 1 : 0;
    for (int32_t k = 0; k <= n; ++k) {
      if (k == 0 && start.built && start.replace)
        dock->Report(23, status.GetVertex(0), out.GetVertex(0));
      else if (k == n && end.built && end.replace)
        dock->Report(23, status.GetVertex(n), out.GetVertex(m));
      else
        dock->Report(23, status.GetVertex(k), out.GetVertex(k + shift));
    }
    if (start.built && !start.replace) dock->ReportCreationOnElem(status.GetFirstVertex(), out.GetVertex(0));
    if (end.built && !end.replace) dock->ReportCreationOnElem(status.GetLastVertex(), out.GetVertex(m));
  }

  // Lengths and selection that bring the wire to the limiting wire.
  void LengthsTowards(KROWire* limiting) {
    _Sides[0].extend = _Sides[1].extend = false;
    if (!limiting) return;
    const KROWireStatus status(_Wire);
    int16_t o = 1;
    KROEdge* first = status.GetFirstEdge(&o);
    KROEdge* last = status.GetLastEdge(&o);
    KROCurve* c = first ? OnReferenceCurve(first).curve : nullptr;
    if (c && last && c == OnReferenceCurve(last).curve && c->IsClosed()) {
      _Sides[0].length = _Sides[1].length = 2.0 * status.GetMaxDimension();
      _Selection = 2;
      _Sides[0].extend = _Sides[1].extend = true;
      return;
    }
    const KROWireStatus lim(limiting);
    const KROMathPoint ends[2] = {lim.GetFirstCoord(), lim.GetLastCoord()};
    const KROMathVector tangents[2] = {-lim.GetFirstTangent(), lim.GetLastTangent()};
    const KROMathBox box = lim.GetBoundingBox();
    const double e1 = Reach(status.GetLastCoord(), status.GetLastTangent(), box, ends, tangents, _Resolution);
    const double e0 = Reach(status.GetFirstCoord(), -status.GetFirstTangent(), box, ends, tangents, _Resolution);
    _Sides[0].length = e0;
    _Sides[1].length = e1;
    if (e1 > 0.0) _Selection = 1;
    if (e0 > 0.0) _Selection = 0;
    if (e0 * e1 > 0.0) _Selection = 2;
    _Sides[0].extend = _Sides[1].extend = e0 > 0.0 || e1 > 0.0;
  }

  KROBody* _Body;
  KROWire* _Wire;
  KROSurface* _Surface;
  int _Selection = 2;
  int _Replace;
  double _Resolution;
  Side _Sides[2];
};

// The body's only domain, a wire; else 0x20002.
KROWire* OnlyWire(KROGeoFactory* factory, const KROBody* body) {
  if (!factory || !body || !factory->IsValidObject(body) || body->GetNbDomains() != 1) KRO_HYB_RAISE_INPUT(0x20002);
  KROWire* wire = dynamic_cast<KROWire*>(body->GetDomain(1));
  if (!wire || wire->GetLowDimension() != 1) KRO_HYB_RAISE_INPUT(0x20002);
  return wire;
}

// The given wire, one of the body's wire domains; else 0x20002.
KROWire* WireOf(KROGeoFactory* factory, const KROBody* body, const KROWire* wire) {
  if (!factory || !body || !factory->IsValidObject(body) || !wire) KRO_HYB_RAISE_INPUT(0x20002);
  for (KRODomain* d : kro_hyb::DomainsOf(body, 1))
    if (d == wire) return const_cast<KROWire*>(wire);
  KRO_HYB_RAISE_INPUT(0x20002);
}

void CheckOptions(double startLength, double endLength, int selection, int replace) {
  const bool bad = (selection == 0 && !(startLength > 0.0)) || (selection == 1 && !(endLength > 0.0)) ||
                   (selection == 2 && !(startLength > 0.0)) || (selection < 0 || selection > 2) ||
                   (replace == 0 && selection == 1) || (replace == 1 && selection == 0) ||
                   (replace == 2 && selection != 2);
  if (bad) KRO_HYB_RAISE_INPUT(0x20007);
}

KROHybOperator* RunIfAsked(KROHybOperator* made, KROSkillValue skill) {
  std::unique_ptr<KROHybOperator> op(made);
  if (skill == 0) op->Run();
  return op.release();
}

}  // namespace

KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body, KROSurface* surface,
                                           double startLength, double endLength,
                                           KROHybExtrapolSelectionMode selection, KROHybExtrapolReplaceMode replace,
                                           KROSkillValue skill, KROPLXJournalList* journal) {
  KROWire* wire = OnlyWire(factory, body);
  return CreateHybWireExtrapolation(factory, body, wire, surface, startLength, endLength, selection, replace, skill,
                                    journal);
}

KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body, const KROWire* wire,
                                           KROSurface* surface, double startLength, double endLength,
                                           KROHybExtrapolSelectionMode selection, KROHybExtrapolReplaceMode replace,
                                           KROSkillValue skill, KROPLXJournalList* journal) {
  KROWire* w = WireOf(factory, body, wire);
  CheckOptions(startLength, endLength, selection, replace);
  return RunIfAsked(new KROHybWireExtrapolationCx2(factory, const_cast<KROBody*>(body), w, surface, startLength,
                                                   endLength, selection, replace, journal),
                    skill);
}

KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body, KROSurface* surface,
                                           const KROWire* limiting, KROHybExtrapolReplaceMode replace,
                                           KROSkillValue skill, KROPLXJournalList* journal) {
  KROWire* wire = OnlyWire(factory, body);
  return CreateHybWireExtrapolation(factory, body, wire, surface, limiting, replace, skill, journal);
}

KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body, const KROWire* wire,
                                           KROSurface* surface, const KROWire* limiting,
                                           KROHybExtrapolReplaceMode replace, KROSkillValue skill,
                                           KROPLXJournalList* journal) {
  KROWire* w = WireOf(factory, body, wire);
  if (!limiting || !factory->IsValidObject(limiting)) KRO_HYB_RAISE_INPUT(0x20002);
  return RunIfAsked(new KROHybWireExtrapolationCx2(factory, const_cast<KROBody*>(body), w, surface,
                                                   const_cast<KROWire*>(limiting), replace, journal),
                    skill);
}
