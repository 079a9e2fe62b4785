/*
 * Turns a chain of edges into laws over one common abscissa, the fraction of the chain's length
 * running from 0 to 1. One law per edge maps the curve parameter to that fraction, and one radius
 * law, interpolated by a spline, gives the radius at a fraction. The base constructor only stores
 * its input; the derived one computes the lengths first, because both kinds of law are scaled by
 * the cumulated lengths. The laws are made by the factory, lent out by the getters and removed by
 * the base destructor.
 */
#include "KROVariableLaw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPolynomX.h"
#include "KROMathVector.h"
#include "KROScopeExit.h"
#include "KROSplineLaw.h"

namespace {

// The parameters of the edge's vertices on its curve, in the chain's
// direction.
void ChainParams(KROEdge* edge, long orientation, KROCrvParam& first, KROCrvParam& last) {
  edge->GetVerticesParamsOnEdgeCurve(&first, &last);
  if (orientation < 1) std::swap(first, last);
}

}  // namespace

KROVariableLaw::KROVariableLaw() = default;

// Reads nbEdges orientations and nbPoints entries from each of the other arrays, so these must be
// at least that long. Nothing is computed here: the mapping slots start null, which lets the
// destructor run correctly at whatever stage a derived constructor stops.
KROVariableLaw::KROVariableLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges,
                               const long* orientations, long closure, long nbPoints, const long* edgeIndices,
                               const double* ratios, const double* radii, const long* directionFlags,
                               const double* directions)
    : _factory(factory),
      _nbEdges(nbEdges),
      _edges(edges),
      _orientations(orientations, orientations + nbEdges),
      _closure(closure),
      _nbPoints(nbPoints),
      _pointEdges(edgeIndices, edgeIndices + nbPoints),
      _pointRatios(ratios, ratios + nbPoints),
      _pointRadii(radii, radii + nbPoints),
      _pointDirectionFlags(directionFlags, directionFlags + nbPoints),
      _pointDirections(directions, directions + nbPoints),
      _mappingLaws(static_cast<size_t>(nbEdges), nullptr) {}

KROVariableLaw::~KROVariableLaw() {
  // A default-constructed object has no factory and made no laws.
  if (_factory == nullptr) return;
  if (_radiusLaw != nullptr) _factory->Remove(_radiusLaw);
  for (KROLaw* law : _mappingLaws)
    if (law != nullptr) _factory->Remove(law);
}

// The index counts from 0, unlike the edge list. Null is returned out of range and for an edge
// whose mapping was not made; the law stays owned by this object.
KROLaw* KROVariableLaw::GetOneMappingLaw(long i) {
  if (i < 0 || i >= static_cast<long>(_mappingLaws.size())) return nullptr;
  return _mappingLaws[static_cast<size_t>(i)];
}

KROLaw* KROVariableLaw::GetRadiusLaw() { return _radiusLaw; }

// Entry i of the cumulated lengths is the length before edge i and the last entry is the whole,
// hence one entry more than there are edges. Lengths 2, 3 and 5 give 0, 2, 5, 10.
void KROVariableLaw::ComputePartialLengths() {
  _edgeLengths.assign(static_cast<size_t>(_nbEdges), 0.0);
  _cumulatedLengths.assign(static_cast<size_t>(_nbEdges) + 1, 0.0);
  for (long i = 0; i < _nbEdges; ++i) {
    KROEdge* edge = _edges[static_cast<int>(i) + 1];
    KROCrvParam u0, u1;
    edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
    KROMassProperties1D mass(edge->GetCurve());
    // The absolute value keeps the cumulated lengths from decreasing, whatever the direction of
    // the parameters.
    _edgeLengths[static_cast<size_t>(i)] = std::fabs(mass.GetLengthFromParams(u0, u1));
    _cumulatedLengths[static_cast<size_t>(i) + 1] = _cumulatedLengths[static_cast<size_t>(i)] + _edgeLengths[static_cast<size_t>(i)];
  }
}

void KROVariableLaw::ComputeCurveMapping() {}

// Places the given points on the abscissa, sorts them, drops duplicates, completes the ends and
// passes a spline through the radii. The radius law stays null when no point is usable.
void KROVariableLaw::ComputeRadiusLaw() {
  const double whole = _cumulatedLengths.empty() ? 0.0 : _cumulatedLengths.back();
  struct Point {
    double position, radius, direction;
    long flag;
  };
  std::vector<std::pair<double, long>> order;
  for (long k = 0; k < _nbPoints; ++k) {
    const long i = _pointEdges[static_cast<size_t>(k)];
    if (i < 0 || i >= _nbEdges || whole <= 0.0) continue;
    // Ratios are given along the edge itself, so they are reversed for an edge used backwards.
    // With edge lengths 4 and 6, ratio 0.25 on the second edge gives (0.25 * 6 + 4) / 10 = 0.55
    // forwards and (0.75 * 6 + 4) / 10 = 0.85 backwards.
    const double r = _orientations[static_cast<size_t>(i)] < 1 ? 1.0 - _pointRatios[static_cast<size_t>(k)]
                                                                 : _pointRatios[static_cast<size_t>(k)];
    order.emplace_back((r * _edgeLengths[static_cast<size_t>(i)] + _cumulatedLengths[static_cast<size_t>(i)]) / whole,
                       k);
  }
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<double, long>& a, const std::pair<double, long>& b) { return a.first < b.first; });
  std::vector<Point> kept;
  for (const auto& entry : order) {
    // Of points at the same position the first given wins, since the sort is stable. Dropping the
    // others keeps the spline's abscissas strictly increasing.
    if (!kept.empty() && std::fabs(entry.first - kept.back().position) <= KROEpsg) continue;
    const size_t k = static_cast<size_t>(entry.second);
    kept.push_back({entry.first, _pointRadii[k], _pointDirections[k], _pointDirectionFlags[k]});
  }
  // A closed chain needs a full period: points at 0.2 and 0.7 gain a copy of the first at 1.2.
  // Points at 0 and 1 already span it and get no copy.
  if (_closure == 1 && std::fabs(kept.back().position - kept.front().position - 1.0) > KROEpsg) {
    Point copy = kept.front();
    copy.position += 1.0;
    kept.push_back(copy);
  }
  // Only an open chain can still have a single point here, because closure would have added its
  // copy. The radius is then constant from 0 to 1, with no imposed direction.
  if (kept.size() == 1) {
    const double radius = kept.front().radius;
    kept = {{0.0, radius, 0.0, 0}, {1.0, radius, 0.0, 0}};
  }
  std::vector<double> x, y;
  for (const Point& p : kept) {
    x.push_back(p.position);
    y.push_back(p.radius);
  }
  KROSplineLaw* spline = _factory->CreateSplineLaw(static_cast<int>(x.size()), x.data(), y.data());
  {
    // The scratch spline goes however the law ends.
    KROScopeExit removeSpline([&] { _factory->Remove(spline); });
    const int last = static_cast<int>(kept.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      // Only a flag of 1 imposes the direction at a point; elsewhere the spline is left free.
      if (kept[static_cast<size_t>(i)].flag != 1) continue;
      spline->SetDirection(i, kept[static_cast<size_t>(i)].direction);
      if (_closure != 1 && kept[static_cast<size_t>(i)].direction == 0.0 && (i == 0 || i == last))
        spline->SetFollowing(i == 0 ? 0 : 1, 0);
    }
    if (_closure == 1) {
      spline->SetClosure(0, 1);
      spline->SetClosure(1, 1);
    }
    _radiusLaw = _factory->CreateLawFromSpline(spline);
  }
}

KROVariableParallelLaw::KROVariableParallelLaw() = default;

// The order of the calls matters: the mapping and the radius law both divide by the total length,
// which ComputePartialLengths must have filled in.
KROVariableParallelLaw::KROVariableParallelLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges,
                                               const long* orientations, long closure, long nbPoints,
                                               const long* edgeIndices, const double* ratios, const double* radii,
                                               const long* directionFlags, const double* directions)
    : KROVariableLaw(factory, nbEdges, edges, orientations, closure, nbPoints, edgeIndices, ratios, radii,
                     directionFlags, directions) {
  // A failure here runs the base's destructor, which removes what was made.
  ComputePartialLengths();
  KROVariableParallelLaw::ComputeCurveMapping();
  ComputeRadiusLaw();
}

KROVariableParallelLaw::~KROVariableParallelLaw() = default;

// Approximates the length fraction on each edge by a quintic that matches its value and its first
// two derivatives at both ends. A chain of no length leaves the mappings null.
void KROVariableParallelLaw::ComputeCurveMapping() {
  const double whole = _cumulatedLengths.empty() ? 0.0 : _cumulatedLengths.back();
  if (whole <= 0.0) return;
  for (long i = 0; i < _nbEdges; ++i) {
    KROEdge* edge = _edges[static_cast<int>(i) + 1];
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam first, last;
    ChainParams(edge, _orientations[static_cast<size_t>(i)], first, last);
    const double f0 = _cumulatedLengths[static_cast<size_t>(i)] / whole;
    const double f1 = _cumulatedLengths[static_cast<size_t>(i) + 1] / whole;
    // The abscissa grows along the chain: against the curve's parameter
    // when the chain runs towards its smaller values.
    const double sign = first.GetParam() <= last.GetParam() ? 1.0 : -1.0;
    // With s the arc length, ds/du is |C'| and its derivative is C'.C''/|C'|; both are divided by
    // the whole length and signed. Where C' vanishes the second term is set to 0 to avoid dividing
    // by zero.
    auto terms = [&](const KROCrvParam& u, double& speed, double& acceleration) {
      KROMathPoint p;
      KROMathVector d1, d2;
      curve->Eval(u, &p, &d1, &d2);
      const double n = d1.Norm();
      speed = sign * n / whole;
      acceleration = n > 0.0 ? sign * (d1 * d2) / (n * whole) : 0.0;
    };
    double s0, a0, s1, a1;
    terms(first, s0, a0);
    terms(last, s1, a1);
    const double u0 = first.GetParam(), u1 = last.GetParam();
    // The quintic is given its ends by increasing parameter, so a reversed edge exchanges them
    // with all their data. An edge run from parameter 5 to 2 over fractions 0.4 to 0.7 gives 0.7
    // at 2 and 0.4 at 5.
    const KROMathHermiteQuintic quintic = u0 <= u1 ? KROMathHermiteQuintic(u0, f0, s0, a0, u1, f1, s1, a1)
                                                   : KROMathHermiteQuintic(u1, f1, s1, a1, u0, f0, s0, a0);
    _mappingLaws[static_cast<size_t>(i)] = _factory->CreatePolynomialLaw(std::min(u0, u1), std::max(u0, u1), quintic);
  }
}
