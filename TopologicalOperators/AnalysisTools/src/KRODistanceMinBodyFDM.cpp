// Minimum distance between two bodies, cell pair by cell pair.
#include <algorithm>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KROFace.h"
#include "KRODistanceCellBoxCache.h"
#include "KRODistanceMinFDM.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"

namespace {

// Squared gap between two boxes (0 on the axes where they overlap).
double SquaredGap(const KROMathBox& a, const KROMathBox& b) {
  // An empty box says nothing about where its cell is, so the gap is 0 and the pair is not
  // rejected on it.
  if (a.IsEmpty() || b.IsEmpty()) return 0.0;
  // The gaps per axis add up as squares: 2 in x, 4 in y and none in z give 4 + 16 = 20. No root is
  // taken, so callers must compare with a squared bound.
  double g = 0.0;
  for (int k = 0; k < 3; ++k) {
    double d = 0.0;
    if (a.GetMax(k) < b.GetMin(k))
      d = b.GetMin(k) - a.GetMax(k);
    else if (b.GetMax(k) < a.GetMin(k))
      d = a.GetMin(k) - b.GetMax(k);
    g += d * d;
  }
  return g;
}

}  // namespace

// The search itself works on plain KRODistancePoint values, so rejected candidates leave no points
// in the factory; a factory object is made when this is called. A kind outside 0 to 2 gives null.
KROPoint* KRODistancePoint::Make(KROGeoFactory* factory) const {
  switch (kind) {
    case 0: return factory->CreateCartesianPoint(position);
    case 1: return factory->CreatePointOnCurve(curve, KROCrvParam(t, curve));
    case 2: return factory->CreatePointOnSurface(surface, uv);
    default: return nullptr;
  }
}

KRODistanceMinBodyFDM::KRODistanceMinBodyFDM(KROGeoFactory* factory, KRODistanceCellBoxCache* first,
                                             KRODistanceCellBoxCache* second)
    : _factory(factory), _firstCache(first), _secondCache(second) {
  _operator = std::make_unique<KROTopologicalOperator>(factory);
  _resolution = factory->GetResolution(0);
  if (first && second && first->GetBody() == second->GetBody()) {
    _computed = true;
    (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
}

KRODistanceMinBodyFDM::~KRODistanceMinBodyFDM() = default;

void KRODistanceMinBodyFDM::ClearResult() {
  _minimum = -1.0;
  _firstPoint = KRODistancePoint();
  _secondPoint = KRODistancePoint();
  _firstCell = _secondCell = nullptr;
}

// Decides whether a candidate becomes the result. A negative d means that nothing was found and is
// refused, and d must be strictly smaller than the kept value, so the first of two equal
// candidates stays. Distance, points and cells are written together and therefore describe the
// same pair.
bool KRODistanceMinBodyFDM::Accept(double d, const KRODistancePoint& p1, const KRODistancePoint& p2, KROCell* c1,
                                   KROCell* c2) {
  if (d < 0.0 || (_minimum >= 0.0 && d >= _minimum)) return false;
  _minimum = d;
  _firstPoint = p1;
  _secondPoint = p2;
  _firstCell = c1;
  _secondCell = c2;
  return true;
}

void KRODistanceMinBodyFDM::GetPoints(KRODistancePoint& first, KRODistancePoint& second) const {
  first = _firstPoint;
  second = _secondPoint;
}

void KRODistanceMinBodyFDM::GetSupportCells(KROCell*& first, KROCell*& second) const {
  first = _firstCell;
  second = _secondCell;
}

// Exchanges the two sides, results included, so a second call restores the order. Run swaps before
// its loops to put the cache with fewer records outside, and swaps again afterwards to return
// points and cells in the caller's order.
void KRODistanceMinBodyFDM::InvertData() {
  std::swap(_firstPoint, _secondPoint);
  std::swap(_firstCell, _secondCell);
  std::swap(_firstCache, _secondCache);
  std::swap(_currentFirst, _currentSecond);
  if (_maxTests > 0) std::swap(_firstIndex, _secondIndex);
}

bool KRODistanceMinBodyFDM::BoxesAreTooFar(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b) const {
  double bound = _minimum;
  if (_distanceMax >= 0.0 && _distanceMax < bound) bound = _distanceMax;
  if (bound < 0.0) return false;
  KROMathBox ba, bb;
  a->GetBox(ba);
  b->GetBox(bb);
  // The gap between the boxes is a lower bound for the distance between the cells. With _minimum 5
  // and _distanceMax 3 the bound is 3, and a gap of 4 gives 16 > 9, so the pair is skipped.
  return SquaredGap(ba, bb) > bound * bound;
}

// Keeps the most promising pairs, _maxTests at most, by insertion into a sorted list. Testing them
// early gives a small distance with which later pairs can be rejected by their boxes. Slots left
// unused hold -1.
void KRODistanceMinBodyFDM::IdentifyClosestCells() {
  const size_t n = static_cast<size_t>(_maxTests);
  _firstIndex.assign(n, -1);
  _secondIndex.assign(n, -1);
  std::vector<double> gaps(n, 0.0), keys(n, 0.0);
  size_t used = 0;
  for (int i = 1; i <= _firstCache->GetCount(); ++i)
    for (int j = 1; j <= _secondCache->GetCount(); ++j) {
      KROMathBox a, b;
      _firstCache->GetItem(i)->GetBox(a);
      _secondCache->GetItem(j)->GetBox(b);
      const double g = SquaredGap(a, b);
      // A squared gap under 0.001 counts as touching and gets the squared centre distance as its
      // key. Other pairs get -1, so the sign of the key separates the two groups.
      const double k = g < 0.001 ? a.GetCenter().SquareDistanceTo(b.GetCenter()) : -1.0;
      // Touching pairs first by centre distance, then the others by gap.
      auto before = [&](size_t p) {
        const bool touching = k >= 0.0, other = keys[p] >= 0.0;
        if (touching != other) return touching;
        return touching ? k < keys[p] : g < gaps[p];
      };
      size_t at = 0;
      while (at < used && !before(at)) ++at;
      // The list is full and holds no worse pair, so this one is dropped.
      if (at >= n) continue;
      // While there is room the tail moves into the free slot; once the list is full, its last
      // entry is overwritten. With n 3, used 3 and at 1, entry 1 moves to 2, the old entry 2 is
      // lost and the new pair goes to 1.
      const size_t last = std::min(used, n - 1);
      for (size_t p = last; p > at; --p) {
        _firstIndex[p] = _firstIndex[p - 1];
        _secondIndex[p] = _secondIndex[p - 1];
        gaps[p] = gaps[p - 1];
        keys[p] = keys[p - 1];
      }
      _firstIndex[at] = i;
      _secondIndex[at] = j;
      gaps[at] = g;
      keys[at] = k;
      used = std::min(used + 1, n);
    }
}

bool KRODistanceMinBodyFDM::IsAlreadyTested(int i, int j) const {
  for (size_t k = 0; k < _firstIndex.size(); ++k)
    if (_firstIndex[k] == i && _secondIndex[k] == j) return true;
  return false;
}

namespace {

// A lower bound of the distance between two faces on elementary surfaces:
// the least distance of their whole surfaces in closed form; -1 when none.
double ElementaryLowerBound(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b, double tolerance) {
  KROCell* ca = a->GetCell();
  KROCell* cb = b->GetCell();
  if (!ca || !cb || ca->GetDimension() != 2 || cb->GetDimension() != 2) return -1.0;
  KROSurface* sa = static_cast<KROFace*>(ca)->GetSurface();
  KROSurface* sb = static_cast<KROFace*>(cb)->GetSurface();
  if (!sa || !sb || sa == sb) return -1.0;
  return KROElementaryDistanceBound(sa, sb, tolerance);
}

}  // namespace

void KRODistanceMinBodyFDM::ComputePair(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b) {
  // Faces whose surfaces lie no nearer than the distance found cannot
  // bring a smaller one.
  if (_minimum >= 0.0) {
    // Faces cannot be nearer than the whole surfaces they lie on, so a bound of 10 against a kept
    // distance of 8 ends the pair without running the cell engine.
    const double lower = ElementaryLowerBound(a, b, _resolution);
    if (lower >= 0.0 && lower >= _minimum) return;
  }
  // The engine is built for the first pair and reloaded for later ones. Its distance limit has to
  // be set again each time, because the kept distance may have shrunk since the last pair.
  if (!_cellEngine) {
    if (a == b) return;
    _cellEngine = std::make_unique<KRODistanceMinCellFDM>(_factory, a, b);
  } else {
    _cellEngine->Load(a, b);
  }
  _currentFirst = a;
  _currentSecond = b;
  _cellEngine->SetPointComputationMode(_pointMode);
  _cellEngine->SetDistanceMax(_minimum >= 0.0 ? _minimum : _distanceMax);
  _cellEngine->Run();
  KRODistancePoint p1, p2;
  KROCell *c1 = nullptr, *c2 = nullptr;
  _cellEngine->GetPoints(p1, p2);
  _cellEngine->GetSupportCells(c1, c2);
  Accept(_cellEngine->GetDistance(), p1, p2, c1, c2);
}

void KRODistanceMinBodyFDM::RunHighPerformance() {
  IdentifyClosestCells();
  const int n = std::min({_firstCache->GetCount(), _secondCache->GetCount(), static_cast<int>(_maxTests)});
  for (int k = 0; k < n; ++k) {
    if (Stop()) return;
    if (_firstIndex[static_cast<size_t>(k)] < 1) continue;
    KRODistanceCellBoxRecord* a = _firstCache->GetItem(_firstIndex[static_cast<size_t>(k)]);
    KRODistanceCellBoxRecord* b = _secondCache->GetItem(_secondIndex[static_cast<size_t>(k)]);
    if (!BoxesAreTooFar(a, b)) ComputePair(a, b);
  }
}

void KRODistanceMinBodyFDM::Run() {
  if (_computed || !_firstCache || !_secondCache) return;
  const bool inverted = _firstCache->GetCount() > _secondCache->GetCount();
  if (inverted) InvertData();
  if (_maxTests > 0) RunHighPerformance();
  for (int i = 1; i <= _firstCache->GetCount() && !Stop(); ++i)
    for (int j = 1; j <= _secondCache->GetCount() && !Stop(); ++j) {
      if (IsAlreadyTested(i, j)) continue;
      KRODistanceCellBoxRecord* a = _firstCache->GetItem(i);
      KRODistanceCellBoxRecord* b = _secondCache->GetItem(j);
      if (!BoxesAreTooFar(a, b)) ComputePair(a, b);
    }
  if (inverted) InvertData();
  _computed = true;
}

void KRODistanceMinBodyFDM::ReplaceBody(KRODistanceCellBoxCache* old, KRODistanceCellBoxCache* replacement) {
  if (!replacement || (old != _firstCache && old != _secondCache)) return;
  // The result, the pair lists and the engine all refer to the old cache, so they are dropped
  // together and the next Run starts afresh.
  ClearResult();
  _computed = false;
  _firstIndex.clear();
  _secondIndex.clear();
  if (old == _firstCache)
    _firstCache = replacement;
  else
    _secondCache = replacement;
  // The cell engine keeps no record of the cache the caller will delete.
  _cellEngine.reset();
  _currentFirst = _currentSecond = nullptr;
  if (_firstCache->GetBody() == _secondCache->GetBody()) {
    // Marked as computed before the throw, so a Run after the caller has caught the error returns
    // at once.
    _computed = true;
    (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
}
