/*
 * Finds the directions in which curves follow each other end to end and, in chain mode, their
 * order as well. The constructor copies the input twice: into working arrays, which Run may
 * reorder, and into input arrays, which keep the caller's order. Run sends the chain mode to
 * Arrange, which joins curves by the smallest Gap, and the other modes to Orient, which compares
 * neighbours as given. An orientation is 1 along the curve, -1 against it and 2 while
 * undetermined.
 */
#include "KROCurvesArrange.h"

#include <algorithm>
#include <vector>

#include "KROBrepOpsSourcePositions.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROMathPoint.h"
#include "KROPLXOutput.h"
#include "KROTopOpIntError.h"

namespace {

[[noreturn]] void RaiseBadGeometry(int line) {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(kro_brepops_positions::kCurvesArrangeFile, line, nullptr);
}

double Distance(const KROMathPoint& a, const KROMathPoint& b) { return a.DistanceTo(b); }

}  // namespace

KROCurvesArrange::KROCurvesArrange(int32_t count, KROCurve* const* curves, const KROCrvLimits* limits,
                                   double tolerance, const int16_t* orientations, KROArrangeMode mode)
    : _count(count),
      _curves(nullptr),
      _inputCurves(nullptr),
      _limits(nullptr),
      _inputLimits(nullptr),
      _tolerance(tolerance),
      _orientations(nullptr),
      _mode(mode),
      _valid(1),
      _points(nullptr),
      _traceLevel(0) {
  // All checks come before the first allocation, because the destructor does not run for a
  // constructor that throws and the raw arrays would leak. A single curve has no neighbour, hence
  // the minimum of two.
  if (count < 2 || !curves) RaiseBadGeometry(__LINE__);
  for (int32_t i = 0; i < count; ++i) {
    if (!curves[i]) RaiseBadGeometry(__LINE__);
    if (limits) {
      if (limits[i].GetEmptyWord() != 0) RaiseBadGeometry(__LINE__);
    } else if (curves[i]->GetStartParam().GetParam() > curves[i]->GetEndParam().GetParam()) {
      RaiseBadGeometry(__LINE__);
    }
    if (mode == KROArrangeCheckOrientation && (!orientations || (orientations[i] != 1 && orientations[i] != -1)))
      RaiseBadGeometry(__LINE__);
  }
  const size_t n = static_cast<size_t>(count);
  _curves = new KROCurve*[n];
  _inputCurves = new KROCurve*[n];
  _limits = new KROCrvLimits[n];
  _inputLimits = new KROCrvLimits[n];
  _orientations = new int16_t[n];
  for (size_t i = 0; i < n; ++i) {
    _curves[i] = _inputCurves[i] = curves[i];
    if (limits)
      _limits[i] = limits[i];
    else
      _limits[i] = KROCrvLimits(curves[i]->GetStartParam(), curves[i]->GetEndParam());
    _inputLimits[i] = _limits[i];
    // Outside the check mode the caller's orientations are ignored, even when given, and 2 stands
    // for a direction not yet known.
    _orientations[i] = mode == KROArrangeCheckOrientation ? orientations[i] : static_cast<int16_t>(2);
  }
}

KROCurvesArrange::~KROCurvesArrange() {
  delete[] _curves;
  delete[] _inputCurves;
  delete[] _limits;
  delete[] _inputLimits;
  delete[] _orientations;
  delete[] _points;
}

void KROCurvesArrange::EndPoints(int i, KROMathPoint& start, KROMathPoint& end) const {
  start = _curves[i]->EvalPoint(_limits[i].GetLow());
  end = _curves[i]->EvalPoint(_limits[i].GetHigh());
}

// Gap between curve a left with orientA and curve b entered with orientB;
// an undetermined orientation (0) of either is decided here.
double KROCurvesArrange::Gap(int a, int b, int16_t& orientA, int16_t& orientB) const {
  // Orientation 1 leaves a by its end and enters b by its start; -1 does the opposite. With a from
  // 0 to 1 and b from 5 to 1 on a line, orientA = 1 and orientB = 0 give eS = 4 and eE = 0, so
  // orientB becomes -1 and the gap is 0.
  KROMathPoint as, ae, bs, be;
  EndPoints(a, as, ae);
  EndPoints(b, bs, be);
  const double sS = Distance(as, bs), sE = Distance(as, be), eS = Distance(ae, bs), eE = Distance(ae, be);
  if (orientA == 0) orientA = std::min(sS, sE) <= std::min(eS, eE) ? -1 : 1;
  if (orientA == 1) {
    if (orientB == 1) return eS;
    if (orientB == -1) return eE;
    if (eS >= eE) {
      orientB = -1;
      return eE;
    }
    orientB = 1;
    return eS;
  }
  if (orientA == -1) {
    if (orientB == 1) return sS;
    if (orientB == -1) return sE;
    if (sS >= sE) {
      orientB = -1;
      return sE;
    }
    orientB = 1;
    return sS;
  }
  return -1.0;
}

void KROCurvesArrange::Run() {
  if (_mode == KROArrangeChain) {
    Arrange();
    return;
  }
  delete[] _points;
  _points = new KROMathPoint[4];
  if (_mode == KROArrangeCheckOrientation) {
    std::vector<int16_t> computed(static_cast<size_t>(_count), 2);
    Orient(computed.data(), true);
    int agree = 0, reversed = 0;
    for (int32_t i = 0; i < _count; ++i) {
      const int16_t c = computed[static_cast<size_t>(i)];
      if (c == _orientations[i]) {
        ++agree;
      } else if (c == -_orientations[i]) {
        ++reversed;
      } else {
        KROPLXOutput::std_err << "******************************************" << "\n";
        KROPLXOutput::std_err << "****** ERROR : KROCurvesArrangement ******" << "\n";
        KROPLXOutput::std_err << "****** La courbe " << (i + 1) << " est mal orientee" << "\n";
        KROPLXOutput::std_err << "******************************************" << "\n";
      }
    }
    // -1 means that every curve is reversed, which is the same chain travelled backwards; a mix or
    // an undetermined curve gives 0. Given 1, 1, -1 and computed -1, -1, 1, the answer is -1.
    _valid = agree == _count ? 1 : (reversed == _count ? -1 : 0);
    return;
  }
  Orient(_orientations, _mode == KROArrangeOrientWithinGap);
}

// Orientations of the chain in working order, comparing each curve with the
// previous one through their raw end points.
void KROCurvesArrange::Orient(int16_t* orientations, bool withinGap) {
  for (int32_t i = 1; i < _count; ++i) {
    EndPoints(i - 1, _points[0], _points[1]);
    EndPoints(i, _points[2], _points[3]);
    int first = -1, second = -1;
    if (withinGap) {
      static const int pairs[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
      // The first pair of ends closer than the tolerance wins, not the closest pair. The test is
      // strict, so a tolerance of 0 accepts nothing and the orientation becomes 2.
      for (const auto& p : pairs)
        if (Distance(_points[p[0]], _points[p[1]]) < _tolerance) {
          first = p[0];
          second = p[1];
          break;
        }
    } else {
      const double d02 = Distance(_points[0], _points[2]), d03 = Distance(_points[0], _points[3]);
      const double d12 = Distance(_points[1], _points[2]), d13 = Distance(_points[1], _points[3]);
      first = std::min(d02, d03) >= std::min(d12, d13) ? 1 : 0;
      second = Distance(_points[first], _points[2]) >= Distance(_points[first], _points[3]) ? 3 : 2;
    }
    if (i == 1) {
      if (first < 0) {
        orientations[0] = 2;
        orientations[1] = 2;
      } else {
        orientations[0] = first == 1 ? 1 : -1;
        orientations[1] = second == 2 ? 1 : -1;
      }
    } else {
      orientations[i] = first < 0 ? 2 : (second == 2 ? 1 : -1);
    }
  }
}

void KROCurvesArrange::Arrange() {
  const size_t n = static_cast<size_t>(_count);
  // Step 1: the chain from scratch, growing at its head or tail.
  std::vector<int> chain = {0};
  std::vector<int16_t> orient = {1};
  std::vector<double> gaps;
  std::vector<int> remaining;
  for (int i = 1; i < _count; ++i) remaining.push_back(i);
  while (!remaining.empty()) {
    int winner = -1;
    bool atHead = false;
    int16_t winnerOrient = 0;
    double best = 0.0;
    for (size_t r = 0; r < remaining.size(); ++r) {
      const int c = remaining[r];
      // At the head the chain is walked backwards, so the head's orientation is negated, and the
      // candidate's result is negated again before it is stored. A head of orientation 1 preceded
      // by a curve that ends on its start gives headB = -1, stored as 1.
      int16_t headA = static_cast<int16_t>(-orient.front()), headB = 0;
      const double head = Gap(chain.front(), c, headA, headB);
      int16_t tailA = orient.back(), tailB = 0;
      const double tail = Gap(chain.back(), c, tailA, tailB);
      // A candidate equally far from both ends does not tell which end to take, like a curve that
      // exactly closes a loop, so it is passed over here.
      if (tail == head) continue;
      const double gap = tail < head ? tail : head;
      if (winner < 0 || gap < best) {
        winner = static_cast<int>(r);
        best = gap;
        atHead = head < tail;
        winnerOrient = atHead ? static_cast<int16_t>(-headB) : tailB;
      }
    }
    if (winner < 0) {
      // No curve is nearer one end than the other: the first remaining one
      // goes to the tail.
      winner = 0;
      atHead = false;
      int16_t tailA = orient.back(), tailB = 0;
      best = Gap(chain.back(), remaining[0], tailA, tailB);
      winnerOrient = tailB;
    }
    const int c = remaining[static_cast<size_t>(winner)];
    if (atHead) {
      chain.insert(chain.begin(), c);
      orient.insert(orient.begin(), winnerOrient);
      // The gap goes in on the same side as the curve, so gaps[k] stays the gap between chain[k]
      // and chain[k + 1].
      gaps.insert(gaps.begin(), best);
    } else {
      chain.push_back(c);
      orient.push_back(winnerOrient);
      gaps.push_back(best);
    }
    remaining.erase(remaining.begin() + winner);
  }
  std::vector<KROCurve*> curves(n);
  std::vector<KROCrvLimits> limits(n);
  for (size_t k = 0; k < n; ++k) {
    curves[k] = _inputCurves[chain[k]];
    limits[k] = _inputLimits[chain[k]];
  }
  // The working arrays take the new order before the closing gap is measured, because Gap finds
  // curves by their position in them.
  for (size_t k = 0; k < n; ++k) {
    _curves[k] = curves[k];
    _limits[k] = limits[k];
    _orientations[k] = orient[k];
  }
  {
    int16_t a = _orientations[n - 1], b = _orientations[0];
    gaps.push_back(Gap(static_cast<int>(n - 1), 0, a, b));
  }

  // Step 2: cut the chain at its largest gap (the closing gap wins ties).
  size_t cut = n - 1;
  double largest = gaps[n - 1];
  for (size_t k = 0; k + 1 < n; ++k)
    if (gaps[k] > largest) {
      largest = gaps[k];
      cut = k;
    }
  if (cut != n - 1) {
    std::vector<size_t> order(n);
    // The rotation starts just after the cut: with n = 4 and cut = 1 the order is 2, 3, 0, 1, and
    // the largest gap falls between the last curve and the first.
    for (size_t k = 0; k < n; ++k) order[k] = (cut + 1 + k) % n;
    std::vector<KROCurve*> c2(n);
    std::vector<KROCrvLimits> l2(n);
    std::vector<int16_t> o2(n);
    for (size_t k = 0; k < n; ++k) {
      c2[k] = _curves[order[k]];
      l2[k] = _limits[order[k]];
      o2[k] = _orientations[order[k]];
    }
    for (size_t k = 0; k < n; ++k) {
      _curves[k] = c2[k];
      _limits[k] = l2[k];
      _orientations[k] = o2[k];
    }
  }
  // A chain whose two end curves both run against it is turned round. Order and signs change
  // together, so neighbours still meet: -1, -1, 1, -1 becomes 1, -1, 1, 1.
  if (_orientations[0] == -1 && _orientations[n - 1] == -1) {
    std::reverse(_curves, _curves + n);
    std::reverse(_limits, _limits + n);
    std::reverse(_orientations, _orientations + n);
    for (size_t k = 0; k < n; ++k) _orientations[k] = static_cast<int16_t>(-_orientations[k]);
  }
}

void KROCurvesArrange::GetComputedOrientations(int16_t* orientations) const {
  if (_mode != KROArrangeOrientWithinGap || !orientations) return;
  for (int32_t i = 0; i < _count; ++i) orientations[i] = _orientations[i];
}

void KROCurvesArrange::GetArrangedCurves(KROCurve** curves, int16_t* orientations) const {
  // Outside chain mode the caller's arrays are left untouched; otherwise each needs room for one
  // entry per curve.
  if (_mode != KROArrangeChain || !curves || !orientations) return;
  for (int32_t i = 0; i < _count; ++i) {
    curves[i] = _curves[i];
    orientations[i] = _orientations[i];
  }
}
