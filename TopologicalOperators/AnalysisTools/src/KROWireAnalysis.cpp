/*
 * Looks for kinks between consecutive edges of a wire and can split the wire there into
 * tangent-continuous pieces. A kink is judged by its angle and, when a law is given, also by the
 * gap that angle opens at the law's distance. FindBreak does the search for both IsG1 and
 * SplitToG1Wires. It works on the current wire, which is the original until a split succeeds and
 * the last piece afterwards.
 */
#include "KROWireAnalysis.h"

#include <utility>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROVariableLaw.h"
#include "KROWire.h"

namespace {

// The square of half a degree in radians: a kink whose squared sine is
// below it may still be tangent-continuous.
constexpr double kHalfDegree = 0.5 * KRODegreeToRadian;
// About 7.6e-5. For so small an angle the sine and the angle are nearly equal, so the squared
// angle serves as the bound.
constexpr double kMaxSquaredSine = kHalfDegree * kHalfDegree;

// Use k (1-based) of the wire: its edge, and the parameters on its curve
// and the unit tangents along the wire at its start and its end.
struct EdgeEnds {
  KROEdge* edge;
  KROCrvParam start, end;
  KROMathVector startTangent, endTangent;
};

EdgeEnds ReadUse(KROWire* wire, int32_t k) {
  int16_t inWire = 1;
  EdgeEnds ends{static_cast<KROEdge*>(wire->GetCell(k, &inWire)), {}, {}, {}, {}};
  int16_t onCurve = 1;
  KROEdgeCurve* curve = ends.edge->GetCurve(&onCurve);
  ends.edge->GetVerticesParamsOnEdgeCurve(&ends.start, &ends.end);
  if (inWire == -1) std::swap(ends.start, ends.end);
  // The curve's derivative follows the wire when the edge runs the same way in the wire as on its
  // curve. With -1 in the wire and 1 on the curve both tangents are reversed; with -1 for both
  // they are kept.
  const double sign = inWire == onCurve ? 1.0 : -1.0;
  ends.startTangent = curve->EvalFirstDeriv(ends.start) * sign;
  ends.endTangent = curve->EvalFirstDeriv(ends.end) * sign;
  ends.startTangent.Normalize();
  ends.endTangent.Normalize();
  return ends;
}

}  // namespace

KROWireAnalysis::KROWireAnalysis(KROWire* wire, KROLaw* law) : _wire(wire), _currentWire(wire), _law(law) {
  if (_wire != nullptr) _breakIndex = _wire->GetNbCellUses();
  // A constant law needs no mapping, since FindBreak uses its value directly; only a varying one
  // must know where along the wire each edge starts.
  if (_law == nullptr || _wire == nullptr || _law->IsConstant() == 1) return;
  const int32_t n = _wire->GetNbCellUses();
  if (n == 0) return;
  KRO_TRY {
    KROListPtrKROEdge edges;
    std::vector<long> orientations;
    for (int32_t i = 1; i <= n; ++i) {
      int16_t orientation = 1;
      edges.Append(static_cast<KROEdge*>(_wire->GetCell(i, &orientation)));
      orientations.push_back(orientation);
    }
    const long edgeIndices[2] = {0, n - 1};
    const double ratios[2] = {0.0, 1.0};
    const double values[2] = {1.0, 1.0};
    const long flags[2] = {0, 0};
    const double directions[2] = {0.0, 0.0};
    _parallelLaw = std::make_unique<KROVariableParallelLaw>(_wire->GetFactory(), n, edges, orientations.data(),
                                                            _wire->IsClosed() ? 1 : 0, 2, edgeIndices, ratios,
                                                            values, flags, directions);
    for (int32_t i = 0; i < n; ++i) _mappingLaws.push_back(_parallelLaw->GetOneMappingLaw(i));
  }
  KRO_CATCH(KROError, e) {
    // Without mapping laws the kinks are judged by their angle alone.
    _parallelLaw.reset();
    _mappingLaws.clear();
  }
  KRO_ENDTRY
}

KROWireAnalysis::~KROWireAnalysis() = default;

// Returns the rank of the first use that makes a kink with the use before it, 1 for a kink at the
// closing vertex (only when asked for), or 0 when there is none.
long KROWireAnalysis::FindBreak(bool withClosure) const {
  const int32_t m = _currentWire->GetNbCellUses();
  if (m == 0) return 0;
  double constant = 0.0;
  if (_law != nullptr && _law->IsConstant(&constant) != 1) constant = 0.0;
  const double resolution = _wire->GetFactory()->GetResolution(0);
  auto smooth = [&](const EdgeEnds& before, const EdgeEnds& after) {
    const double c = before.endTangent * after.startTangent;
    const double s2 = 1.0 - c * c;
    // The cosine must be positive because a full turn back also has a squared sine of 0. Written
    // as a negation, the test also rejects tangents that are not numbers.
    if (!(c > 0.0 && s2 < kMaxSquaredSine)) return false;
    // The gap at distance d is about d times the sine. At distance 10 with resolution 0.001 the
    // sine must stay below 0.0001.
    if (constant != 0.0) return constant * constant * s2 < resolution * resolution;
    if (!_mappingLaws.empty()) {
      // The mapping laws follow the original wire, so the rank is taken there and not in the
      // current piece.
      const int32_t rank = _wire->GetCellRank(after.edge);
      KROLaw* mapping = rank >= 1 ? _mappingLaws[static_cast<size_t>(rank - 1)] : nullptr;
      if (mapping != nullptr) {
        const double d = _law->Evaluate(mapping->Evaluate(after.start.GetParam()));
        return d * d * s2 < resolution * resolution;
      }
    }
    return true;
  };
  const EdgeEnds first = ReadUse(_currentWire, 1);
  EdgeEnds previous = first;
  for (int32_t k = 2; k <= m; ++k) {
    EdgeEnds current = ReadUse(_currentWire, k);
    if (!smooth(previous, current)) return k;
    previous = std::move(current);
  }
  if (withClosure && _currentWire->IsClosed() && !smooth(previous, first)) return 1;
  return 0;
}

int KROWireAnalysis::IsG1() {
  const long m = _currentWire != nullptr ? _currentWire->GetNbCellUses() : 0;
  const long k = _currentWire != nullptr ? FindBreak(true) : 0;
  // The index is the number of uses before the break: a kink at use 3 gives 2. No kink and a kink
  // at the closing vertex both give the full count, as neither cuts the sequence.
  _breakIndex = k == 0 ? m : (k == 1 ? m : k - 1);
  return k == 0 ? 1 : 0;
}

// Works on a copy of the wire's uses and builds the body once; later calls return the same one. A
// kink at the closing vertex causes no split.
KROBody* KROWireAnalysis::SplitToG1Wires(KROGeoFactory* factory) {
  if (_result != nullptr || _wire == nullptr) return _result;
  KROBody* result = factory->CreateBody();
  KRO_TRY {
    KROWire* current = result->CreateWire();
    result->AddDomain(current);
    const int32_t n = _wire->GetNbCellUses();
    for (int32_t i = 1; i <= n; ++i) {
      int16_t orientation = 1;
      KROCell* edge = _wire->GetCell(i, &orientation);
      current->AddCell(edge, orientation);
    }
    _currentWire = current;
    for (long k = FindBreak(false); k >= 2; k = FindBreak(false)) {
      // The uses from the kink onwards move to a new wire, which is searched next. Six edges with
      // kinks at the third and fifth end as three wires of two.
      KROWire* next = result->CreateWire();
      result->AddDomain(next);
      const int32_t m = current->GetNbCellUses();
      std::vector<std::pair<KROCell*, int16_t>> moved;
      // All moved uses are read before the first removal, while their ranks still hold.
      for (int32_t i = static_cast<int32_t>(k); i <= m; ++i) {
        int16_t orientation = 1;
        KROCell* edge = current->GetCell(i, &orientation);
        moved.emplace_back(edge, orientation);
      }
      for (const auto& use : moved) {
        current->RemoveCell(use.first);
        next->AddCell(use.first, use.second);
      }
      current->Done();
      current = next;
      _currentWire = current;
    }
    current->Done();
  }
  KRO_CATCH(KROError, e) {
    // The unfinished body is removed and the state put back, so a later call can start again; the
    // error still reaches the caller.
    _currentWire = _wire;
    factory->Remove(result);
    KRO_RETHROW;
  }
  KRO_ENDTRY
  _result = result;
  _breakIndex = _currentWire->GetNbCellUses();
  return _result;
}
