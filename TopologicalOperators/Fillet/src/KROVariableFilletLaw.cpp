// The radius law of a variable fillet: spine, mapping law, radius law.
#include "KROVariableFilletLaw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROInterpolation.h"
#include "KROLaw.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPolynomX.h"
#include "KROMathSetOfPointsND.h"
#include "KROMathVector.h"
#include "KRONurbsCurve.h"
#include "KROSplineLaw.h"
#include "KROTopOpInError.h"

namespace {

// An edge turning by more than this (degrees, from its start tangent to its
// middle one and on to its end one) is split at its middle on the spine.
constexpr double kSplitTurn = 120.0;
// The spine stays within this share of the resolution of the chain's edges.
constexpr double kSpineTolerance = 0.1;
// The most pieces an edge is cut into on the spine (a bound on the halving).
constexpr int kMostSpinePieces = 256;
// Where the spine is checked inside each piece.
constexpr double kQuarter = 0.25;
// Together with kQuarter and 1 - kQuarter it puts the checks at 0.25, 0.5 and 0.75 of a piece.
constexpr double kHalf = 0.5;
// The spine is prolonged at an end whose radius is not null by this many
// resolutions, so that the ball can roll slightly beyond the chain.
constexpr double kSpineExtension = 100000.0;

// The vertices and the parameter middle of one edge, with index 0 at its first vertex and 1 at its
// second.
struct EdgeEnds {
  KROCrvParam u0, um, u1;
  KROMathPoint p0, pm, p1;
  KROMathVector t0, tm, t1;  // along the edge
};

EdgeEnds Ends(KROEdge* edge) {
  EdgeEnds e;
  edge->GetVerticesParamsOnEdgeCurve(&e.u0, &e.u1);
  e.um = KROCrvParam::Interpolate(e.u0, e.u1, 0.5);
  KROEdgeCurve* curve = edge->GetCurve();
  // An edge can run against its curve: with u0 = 5 and u1 = 2 the curve's derivatives point from
  // the second vertex to the first, so all three are reversed.
  const double sense = e.u1.GetParam() < e.u0.GetParam() ? -1.0 : 1.0;
  curve->Eval(e.u0, &e.p0, &e.t0);
  curve->Eval(e.um, &e.pm, &e.tm);
  curve->Eval(e.u1, &e.p1, &e.t1);
  e.t0 = e.t0 * sense;
  e.tm = e.tm * sense;
  e.t1 = e.t1 * sense;
  return e;
}

void AddPoint(KROMathSetOfPointsND& set, const KROMathPoint& p, const KROMathVector& t) {
  const double c[3] = {p.GetX(), p.GetY(), p.GetZ()};
  const double v[3] = {t.GetX(), t.GetY(), t.GetZ()};
  set.AddPoint(c, v);
}

}  // namespace

KROVariableFilletLaw::KROVariableFilletLaw() = default;

KROVariableFilletLaw::KROVariableFilletLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges,
                                           const long* orientations, long closure, long nbPoints,
                                           const long* edgeIndices, const double* ratios, const double* radii,
                                           const long* directionFlags, const double* directions)
    : _factory(factory),
      _nbEdges(nbEdges),
      _edges(edges),
      _orientations(orientations, orientations + nbEdges),
      _closure(closure),
      _valid(1) {
  // The three steps depend on their order: the spine leaves the knots and segments that the
  // mapping reads, and the mapping leaves the edge lengths that place the radii. The destructor
  // does not run for a constructor that throws, hence the release in the handler.
  try {
    ComputeCleanedCurves();
    ComputeCurveMapping();
    ComputeRadiusLaw(nbPoints, edgeIndices, ratios, radii, directionFlags, directions);
  } catch (const KROErrorThrow&) {
    // What was made goes: the factory holds what it held before.
    Release();
    throw;
  }
}

KROVariableFilletLaw::~KROVariableFilletLaw() { Release(); }

void KROVariableFilletLaw::Release() {
  if (!_factory) return;
  // Only what nothing else uses (a wire of clean edges runs on the spine).
  if (_radiusLaw) _factory->Remove(_radiusLaw, 1);
  if (_mappingLaw) _factory->Remove(_mappingLaw, 1);
  if (_cleanedCurve) _factory->Remove(_cleanedCurve, 1);
  // Cleared so that a second call finds nothing left to remove.
  _radiusLaw = nullptr;
  _mappingLaw = nullptr;
  _cleanedCurve = nullptr;
}

// Unusable radii do not stop the construction: ComputeRadiusLaw only clears _valid, and the error
// is raised here when a law or the number of curves is asked for. The spine, the edge starts and
// the lengths can still be read without it.
void KROVariableFilletLaw::CheckValid() const {
  if (!_valid)
    (new KROTopOpInError(26, "TopOpInRibbonNullRadius", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

long KROVariableFilletLaw::GetNumberOfCleanedCurves() {
  CheckValid();
  return _nbCleanedCurves;
}

KROCurve* KROVariableFilletLaw::GetOneCleanedCurve(long, long& orientation) {
  orientation = _cleanedOrientation;
  return _cleanedCurve;
}

KROLaw* KROVariableFilletLaw::GetOneMappingLaw(long) {
  CheckValid();
  return _mappingLaw;
}

KROLaw* KROVariableFilletLaw::GetRadiusLaw() {
  CheckValid();
  return _radiusLaw;
}

// Counts from 0 and accepts the number of edges itself, which gives the end of the chain. Any
// other index outside the table gives a default parameter.
KROCrvParam KROVariableFilletLaw::GetParamAtEdgeStart(long i) {
  if (i < 0 || i >= static_cast<long>(_edgeStarts.size())) return KROCrvParam();
  return KROCrvParam(_edgeStarts[static_cast<size_t>(i)], _cleanedCurve);
}

double KROVariableFilletLaw::GetEdgeLength(long i) const {
  return i >= 0 && i < static_cast<long>(_edgeLengths.size()) ? _edgeLengths[static_cast<size_t>(i)] : 0.0;
}

// The length of the spine before edge i: edges of 4 and 6 give 0, 4 and 10 for i = 0, 1 and 2.
double KROVariableFilletLaw::GetCumulatedLength(long i) const {
  return i >= 0 && i < static_cast<long>(_cumulatedLengths.size()) ? _cumulatedLengths[static_cast<size_t>(i)] : 0.0;
}

// Works by trial: a spine is interpolated through the current pieces, measured against the edges,
// and thrown away for a finer one while some edge is too far off and can still be cut.
void KROVariableFilletLaw::ComputeCleanedCurves() {
  const size_t n = static_cast<size_t>(_nbEdges);
  if (n == 0) return;
  // Each edge starts as one piece of the spine, or two when it turns far;
  // the pieces of an edge are halved while the spine strays from the edge
  // by more than a tenth of the resolution inside one of them (a spine
  // through the pieces' ends alone cuts a curved edge's corners, and the
  // radius law, read along the spine, would follow a shorter path).
  std::vector<int> pieces(n, 1);
  for (size_t i = 0; i < n; ++i) {
    const EdgeEnds e = Ends(_edges[static_cast<int>(i) + 1]);
    // The two halves are added because a single angle between the end tangents would hide a large
    // turn: a 270 degree arc shows only 90 between its ends, but 135 + 135 here.
    if (e.t0.AngleTo(e.tm) + e.tm.AngleTo(e.t1) > kSplitTurn) pieces[i] = 2;
  }
  const double tolerance = _factory->GetResolution() * kSpineTolerance;
  for (;;) {
    // Held by the law at once, so that an error on the way releases it.
    _cleanedCurve = InterpolateSpine(pieces);
    KROCurve* spine = _cleanedCurve;
    std::vector<bool> finer(n, false);
    bool any = false;
    size_t knot = 0;
    for (size_t i = 0; i < n; ++i) {
      KROEdge* edge = _edges[static_cast<int>(i) + 1];
      KROCrvParam u0, u1;
      edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
      // Keeps the distance search on the edge's own stretch of its curve, with the limits in
      // increasing order whichever way the edge runs.
      const KROCrvLimits range(std::min(u0.GetParam(), u1.GetParam()), std::max(u0.GetParam(), u1.GetParam()));
      for (int j = 0; j < pieces[i] && !finer[i]; ++j, ++knot) {
        const double a = _knots[knot], b = _knots[knot + 1];
        for (double share : {kQuarter, kHalf, 1.0 - kQuarter}) {
          KRODistanceMinPtCrv distance(_factory, spine->EvalPoint(a + share * (b - a)), edge->GetCurve(), &range);
          distance.Run();
          // A point for which no distance is found counts as straying, so the edge is cut further.
          if (distance.GetNumberOfSolutions() < 1 || distance.GetDistance(1) > tolerance) {
            finer[i] = true;
            break;
          }
        }
      }
      // The piece loop stops early on a failure and leaves knot short of the next edge. It is
      // therefore recounted: with 2 and 4 pieces, the third edge starts at knot 6.
      knot = 0;
      for (size_t k = 0; k <= i; ++k) knot += static_cast<size_t>(pieces[k]);
      // An edge already at the bound no longer asks for another pass, which guarantees that the
      // loop ends. Starting from one piece, that is after eight doublings, and the spine is then
      // accepted as it is.
      if (finer[i] && pieces[i] < kMostSpinePieces) any = true;
    }
    if (!any) break;
    _factory->Remove(_cleanedCurve, 1);
    // Cleared before the next interpolation: if that one throws, Release must not remove this
    // curve a second time.
    _cleanedCurve = nullptr;
    for (size_t i = 0; i < n; ++i)
      if (finer[i] && pieces[i] < kMostSpinePieces) pieces[i] *= 2;
  }
  _cleanedOrientation = 1;
  _nbCleanedCurves = 1;
}

// Interpolates one curve through the start of each piece and the end of the chain, with tangents.
// The knots are the lengths accumulated along the edges: an edge of length 4 in two equal halves,
// then one of length 6, gives knots 0, 2, 4, 10 and edge starts 0, 4, 10. The tables are rewritten
// on each call, so they match the latest spine.
KRONurbsCurve* KROVariableFilletLaw::InterpolateSpine(const std::vector<int>& pieces) {
  const size_t n = static_cast<size_t>(_nbEdges);
  int count = 1;
  for (int m : pieces) count += m;
  KROMathSetOfPointsND points(3, count);
  _knots.assign(1, 0.0);
  _edgeStarts.assign(1, 0.0);
  _segments.assign(pieces.begin(), pieces.end());
  for (size_t i = 0; i < n; ++i) {
    KROEdge* edge = _edges[static_cast<int>(i) + 1];
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam u0, u1;
    edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
    const double sense = u1.GetParam() < u0.GetParam() ? -1.0 : 1.0;
    const bool along = _orientations[i] >= 1;
    KROMassProperties1D mass(curve);
    const int m = pieces[i];
    for (int j = 0; j < m; ++j) {
      // The piece's ends in the chain's sense.
      const double s0 = static_cast<double>(j) / m, s1 = static_cast<double>(j + 1) / m;
      // An edge used against its own sense is walked backwards: with two pieces, the first goes
      // from share 1 to 0.5 and the second from 0.5 to 0.
      const KROCrvParam a = KROCrvParam::Interpolate(u0, u1, along ? s0 : 1.0 - s0);
      const KROCrvParam b = KROCrvParam::Interpolate(u0, u1, along ? s1 : 1.0 - s1);
      KROMathPoint p;
      KROMathVector t;
      curve->Eval(a, &p, &t);
      // Two reversals combine: sense turns the curve's derivative along the edge, and along turns
      // the edge into the chain's sense. When both apply, they cancel.
      AddPoint(points, p, t * (along ? sense : -sense));
      _knots.push_back(_knots.back() + std::fabs(mass.GetLengthFromParams(a, b)));
    }
    _edgeStarts.push_back(_knots.back());
  }
  const EdgeEnds first = Ends(_edges[1]), last = Ends(_edges[static_cast<int>(n)]);
  // A closed chain ends on its first point again, with the same tangent, as a periodic curve
  // needs. An open one ends on the far vertex of its last edge.
  if (_closure == 1) {
    const bool along = _orientations[0] >= 1;
    AddPoint(points, along ? first.p0 : first.p1, along ? first.t0 : first.t1 * -1.0);
    points.SetPeriodic(1);
  } else {
    const bool along = _orientations[n - 1] >= 1;
    AddPoint(points, along ? last.p1 : last.p0, along ? last.t1 : last.t0 * -1.0);
  }
  return KROCreateInterpolatedCurve(_factory, points, _knots.data(), 0, 1, 2);
}

// Builds the law that turns a spine parameter into the share of the spine's length covered so far,
// from 0 to 1. Each knot interval gets a quintic that matches value, first and second derivative
// at both ends, so neighbouring pieces join smoothly.
void KROVariableFilletLaw::ComputeCurveMapping() {
  const size_t intervals = _knots.size() > 0 ? _knots.size() - 1 : 0;
  if (intervals == 0 || !_cleanedCurve) return;
  KROMassProperties1D mass(_cleanedCurve);
  std::vector<double> lengths(intervals), cumulated(intervals + 1, 0.0);
  for (size_t k = 0; k < intervals; ++k) {
    lengths[k] = std::fabs(mass.GetLengthFromParams(_knots[k], _knots[k + 1]));
    cumulated[k + 1] = cumulated[k] + lengths[k];
  }
  const double whole = cumulated.back();
  // The first and second derivatives of that share. The length grows at the rate |d1|, whose own
  // derivative is d1.d2 / |d1|: with d1 = (3, 4, 0), d2 = (1, 2, 0) and a whole length of 10, they
  // are 0.5 and 0.22. Null lengths and null derivatives give 0 instead of a division by zero.
  auto terms = [&](double u, double& speed, double& acceleration) {
    KROMathPoint p;
    KROMathVector d1, d2;
    _cleanedCurve->Evaluate(u, &p, &d1, &d2);
    const double norm = d1.Norm();
    speed = whole > 0.0 ? norm / whole : 0.0;
    acceleration = norm > 0.0 && whole > 0.0 ? (d1 * d2) / (norm * whole) : 0.0;
  };
  std::vector<std::unique_ptr<KROMathPolynomX>> polynomials;
  std::vector<const KROMathPolynomX*> pointers;
  for (size_t k = 0; k < intervals; ++k) {
    double s0, a0, s1, a1;
    terms(_knots[k], s0, a0);
    terms(_knots[k + 1], s1, a1);
    const double f0 = whole > 0.0 ? cumulated[k] / whole : 0.0, f1 = whole > 0.0 ? cumulated[k + 1] / whole : 0.0;
    polynomials.emplace_back(new KROMathHermiteQuintic(_knots[k], f0, s0, a0, _knots[k + 1], f1, s1, a1));
    pointers.push_back(polynomials.back().get());
  }
  _mappingLaw = _factory->CreatePiecewisePolynomialLaw(static_cast<int>(intervals), _knots.data(), pointers.data());
  // The lengths per edge, along the spine.
  _edgeLengths.assign(static_cast<size_t>(_nbEdges), 0.0);
  _cumulatedLengths.assign(static_cast<size_t>(_nbEdges) + 1, 0.0);
  // k runs on across the edges, each taking as many intervals as it has segments: segments 2 and 1
  // with lengths 2, 2, 6 give edges of 4 and 6.
  size_t k = 0;
  for (size_t i = 0; i < static_cast<size_t>(_nbEdges); ++i) {
    for (int s = 0; s < _segments[i] && k < intervals; ++s) _edgeLengths[i] += lengths[k++];
    _cumulatedLengths[i + 1] = _cumulatedLengths[i] + _edgeLengths[i];
  }
}

// Turns each radius given at a ratio of an edge into a position from 0 to 1 along the whole chain,
// then passes a spline law through the sorted positions. Radii it cannot use clear _valid and
// leave no radius law, without raising an error.
void KROVariableFilletLaw::ComputeRadiusLaw(long nbPoints, const long* edgeIndices, const double* ratios,
                                            const double* radii, const long* directionFlags,
                                            const double* directions) {
  const double whole = _cumulatedLengths.empty() ? 0.0 : _cumulatedLengths.back();
  struct Point {
    double position, radius, direction;
    long flag;
  };
  std::vector<std::pair<double, long>> order;
  for (long k = 0; k < nbPoints; ++k) {
    const long i = edgeIndices[k];
    // A point on an edge outside the chain is dropped. With a null whole length all of them are,
    // which also avoids the division below.
    if (i < 0 || i >= _nbEdges || whole <= 0.0) continue;
    // Ratios follow the edge's own sense, positions the chain's. With edges of 4 and 6, ratio 0.25
    // on a reversed second edge becomes 0.75, so the position is (0.75 * 6 + 4) / 10 = 0.85.
    const double r = _orientations[static_cast<size_t>(i)] < 1 ? 1.0 - ratios[k] : ratios[k];
    order.emplace_back((r * _edgeLengths[static_cast<size_t>(i)] + _cumulatedLengths[static_cast<size_t>(i)]) / whole,
                       k);
  }
  // Stable, so that of several points at the same position the one given first comes first, and is
  // the one kept below.
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<double, long>& a, const std::pair<double, long>& b) { return a.first < b.first; });
  std::vector<Point> kept;
  for (const auto& entry : order) {
    // Two edges meeting at a vertex can both give a radius there, one at ratio 1 and the next at
    // ratio 0. Only one may stay, as the spline's positions must differ.
    if (!kept.empty() && std::fabs(entry.first - kept.back().position) <= KROEpsg) continue;
    const long k = entry.second;
    kept.push_back({entry.first, radii[k], directions ? directions[k] : 0.0, directionFlags ? directionFlags[k] : 0});
  }
  if (kept.empty()) {
    _valid = 0;
    return;
  }
  // On a closed chain the law covers a full turn: points at 0.2 and 0.7 get a copy of the first at
  // 1.2. Nothing is added when the last point is already one turn from the first.
  if (_closure == 1 && std::fabs(kept.back().position - kept.front().position - 1.0) > KROEpsg) {
    Point copy = kept.front();
    copy.position += 1.0;
    kept.push_back(copy);
  }
  // Only an open chain gets here with one point, since a closed one has just received its copy.
  // The radius becomes constant from 0 to 1, and the point's direction is dropped.
  if (kept.size() == 1) {
    const double radius = kept.front().radius;
    kept = {{0.0, radius, 0.0, 0}, {1.0, radius, 0.0, 0}};
  }
  const double resolution = _factory->GetResolution();
  if (_closure != 1) {
    // An open chain may taper to a null radius at its ends but not between them, and not
    // everywhere: radii 0, 5, 0 pass, while 5, 0, 5 and 0, 0 do not.
    bool some = false, interiorNull = false;
    for (const Point& p : kept) {
      if (std::fabs(p.radius) > resolution) some = true;
      const bool interior = std::fabs(p.position) > KROEpsg && std::fabs(p.position - 1.0) > KROEpsg;
      if (interior && std::fabs(p.radius) < resolution) interiorNull = true;
    }
    if (!some || interiorNull) {
      _valid = 0;
      return;
    }
  }
  std::vector<double> x, y;
  for (const Point& p : kept) {
    x.push_back(p.position);
    y.push_back(p.radius);
  }
  KROSplineLaw* spline = _factory->CreateSplineLaw(static_cast<int>(x.size()), x.data(), y.data());
  // The spline only serves to make the final law, and is removed from the factory on both ways
  // out.
  try {
    const int lastPoint = static_cast<int>(kept.size()) - 1;
    for (int i = 0; i <= lastPoint; ++i) {
      const Point& p = kept[static_cast<size_t>(i)];
      if (p.flag != 1) continue;
      spline->SetDirection(i, p.direction);
      if (_closure != 1 && p.direction == 0.0 && (i == 0 || i == lastPoint)) spline->SetFollowing(i == 0 ? 0 : 1, 0);
    }
    if (_closure == 1) {
      spline->SetClosure(0, 1);
      spline->SetClosure(1, 1);
      _radiusLaw = _factory->CreateLawFromSpline(spline);
    } else {
      const double r0 = kept.front().radius, r1 = kept.back().radius;
      const bool atStart = std::fabs(r0) > resolution, atEnd = std::fabs(r1) > resolution;
      // With both ends null the ball has nowhere to roll past the chain, so neither the spine nor
      // the law is prolonged.
      if (!atStart && !atEnd) {
        _radiusLaw = _factory->CreateLawFromSpline(spline);
      } else {
        // The spine prolonged at the ends the ball may roll past.
        KROCrvLimits limits;
        // Read once before any prolonging, so that each end is still the chain's own when its turn
        // comes.
        _cleanedCurve->GetMaxLimits(limits);
        const double length = kSpineExtension * resolution;
        for (int end = 0; end < 2; ++end) {
          if (!(end == 0 ? atStart : atEnd)) continue;
          const KROCrvParam at = end == 0 ? limits.GetLow() : limits.GetHigh();
          // Made for its effect on the spine and dropped at once. A resolution of 0.001 gives a
          // length of 100. The edge lengths were measured earlier and still cover the chain alone,
          // so this must stay after the mapping.
          std::unique_ptr<KROExtrapolCrv> extrapolation(CreateExtrapolation(_factory, _cleanedCurve, at, length, 0));
        }
        // Tells the law which ends were prolonged: 0 for both, 1 for the start only, 2 for the end
        // only. The bound passed beside it is twice the larger end radius, so 3 and 5 give 10.
        const int mode = atStart && atEnd ? 0 : (atStart ? 1 : 2);
        _radiusLaw = _factory->CreateExtendedLaw(spline, 0.0, 2.0 * std::max(std::fabs(r0), std::fabs(r1)), mode);
      }
    }
  } catch (const KROErrorThrow&) {
    _factory->Remove(spline);
    throw;
  }
  _factory->Remove(spline);
}
