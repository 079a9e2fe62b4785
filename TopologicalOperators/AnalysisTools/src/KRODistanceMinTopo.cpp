// Minimum distance between bodies, domains and cells: the front.
#include "KRODistanceMinTopo.h"

#include <memory>

#include "KROBody.h"
#include "KRODistanceCellBoxCache.h"
#include "KRODistanceMinFDM.h"
#include "KROGeoFactory.h"
#include "KROHybTools.h"
#include "KROPoint.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"

namespace {

// Measures the minimum distance between two bodies, two domains or two cells through one shared
// body-level engine. Run on domains or cells first wraps them in temporary bodies, so the same box
// caches and search serve all three cases. The result is kept until the operator is destroyed or a
// body is replaced, and a second Run does nothing meanwhile. Closest points are factory objects
// that the operator removes itself unless GetPoints has handed them to the caller. Destruction
// goes from the engine to its caches and then to the temporary bodies.
[[noreturn]] void RaiseNull(int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- bodies

KRODistanceMinBodyBody::KRODistanceMinBodyBody(KROGeoFactory* factory, KROBody* first, KROBody* second)
    : _first(first), _second(second), _factory(factory) {
  if (factory) _operator = std::make_unique<KROTopologicalOperator>(factory);
  // Null bodies pass here because the domain and cell classes hand null to this constructor and
  // fill the bodies in Run.
  if (first && second && first == second) {
    _computed = true;
    RaiseNull(__LINE__);
  }
}

KRODistanceMinBodyBody::~KRODistanceMinBodyBody() {
  if (!_pointsHandedOver) {
    ErasePoint(_firstPoint);
    ErasePoint(_secondPoint);
  }
  // The engine holds plain pointers to both caches, so it goes first.
  _engine.reset();
  _firstCache.reset();
  _secondCache.reset();
}

void KRODistanceMinBodyBody::ErasePoint(KROPoint*& point) {
  if (point && _factory) _factory->Remove(point, 0);
  point = nullptr;
}

// Points already handed over are only forgotten, since they belong to the caller. Resetting the
// flag afterwards makes the points of the next run this object's own again.
void KRODistanceMinBodyBody::ClearResult() {
  if (!_pointsHandedOver) {
    ErasePoint(_firstPoint);
    ErasePoint(_secondPoint);
  }
  _firstPoint = _secondPoint = nullptr;
  _firstCell = _secondCell = nullptr;
  _distance = -1.0;
  _pointsHandedOver = false;
  _computed = false;
}

// Asking for the points transfers them: from here on neither the destructor nor ClearResult
// removes them from the factory.
void KRODistanceMinBodyBody::GetPoints(KROPoint*& first, KROPoint*& second) {
  first = _firstPoint;
  second = _secondPoint;
  _pointsHandedOver = true;
}

void KRODistanceMinBodyBody::GetSupportCells(KROCell*& first, KROCell*& second) const {
  first = _firstCell;
  second = _secondCell;
}

void KRODistanceMinBodyBody::RunEngine(bool withTests) {
  if (!_firstCache) _firstCache = std::make_unique<KRODistanceCellBoxCache>(_first);
  if (!_secondCache) _secondCache = std::make_unique<KRODistanceCellBoxCache>(_second);
  // Caches and engine are made once and kept, so a run after ReplaceBody rebuilds only the cache
  // of the replaced body.
  if (!_engine) _engine = std::make_unique<KRODistanceMinBodyFDM>(_factory, _firstCache.get(), _secondCache.get());
  // Only the body operator passes its limit on tests; for domains and cells the engine keeps its
  // default of -1.
  if (withTests) _engine->SetMaxNumberOfTests(_maxTests);
  _engine->SetDistanceMax(_distanceMax);
  _engine->SetPointComputationMode(_pointMode);
  _engine->Run();
  _distance = _engine->GetDistance();
  _engine->GetSupportCells(_firstCell, _secondCell);
  // A negative distance means that no pair was accepted. The engine keeps mere descriptions of
  // points, so factory points are made here for the final pair alone.
  if (_pointMode && _distance >= 0.0) {
    KRODistancePoint a, b;
    _engine->GetPoints(a, b);
    _firstPoint = a.Make(_factory);
    _secondPoint = b.Make(_factory);
  }
  _computed = true;
}

void KRODistanceMinBodyBody::Run() {
  if (!_first || !_second || !_factory || _computed) return;
  RunEngine(true);
}

// Swaps one body and drops the old result without measuring again; the caller has to call Run. A
// body that is neither of the two leaves everything unchanged, the result included.
void KRODistanceMinBodyBody::ReplaceBody(KROBody* old, KROBody* replacement) {
  if (!replacement || (old != _first && old != _second)) return;
  ClearResult();
  const bool isFirst = old == _first;
  (isFirst ? _first : _second) = replacement;
  if (_first == _second) {
    // The replacement is already stored at this point, so marking the work as computed keeps a
    // later Run from measuring a body against itself.
    _computed = true;
    RaiseNull(__LINE__);
  }
  std::unique_ptr<KRODistanceCellBoxCache> fresh = std::make_unique<KRODistanceCellBoxCache>(replacement);
  std::unique_ptr<KRODistanceCellBoxCache>& cache = isFirst ? _firstCache : _secondCache;
  // The engine finds the side to change by the old cache's address, so it is told before the
  // assignment below destroys that cache.
  if (_engine && cache) _engine->ReplaceBody(cache.get(), fresh.get());
  cache = std::move(fresh);
}

// ---------------------------------------------------------------- domains

KRODistanceMinDomDom::KRODistanceMinDomDom(KROGeoFactory* factory, KRODomain* first, KRODomain* second)
    : KRODistanceMinBodyBody(factory, nullptr, nullptr), _firstDomain(first), _secondDomain(second) {
  if (first && second && first == second) {
    _computed = true;
    RaiseNull(__LINE__);
  }
}

KRODistanceMinDomDom::~KRODistanceMinDomDom() {
  _engine.reset();
  _firstCache.reset();
  _secondCache.reset();
  // The flag is unset when Run never wrapped the domains, or when the cell destructor, which runs
  // before this one, has already removed the bodies.
  if (!_ownsBodies) return;
  // The caller's domains leave the temporary bodies, which leave the factory.
  KROTopologicalOperator topo(_factory);
  if (_first) {
    _first->RemoveDomain(_firstDomain);
    topo.RemoveBody(_first);
  }
  if (_second) {
    _second->RemoveDomain(_secondDomain);
    topo.RemoveBody(_second);
  }
  _first = _second = nullptr;
}

void KRODistanceMinDomDom::Run() {
  if (!_firstDomain || !_secondDomain || !_factory || _computed) return;
  // The bodies are made on the first run only; the caller's domains stay in them until the
  // destructor takes them out.
  if (!_first) {
    _first = _factory->CreateBody();
    _first->AddDomain(_firstDomain);
    _second = _factory->CreateBody();
    _second->AddDomain(_secondDomain);
    _ownsBodies = true;
  }
  RunEngine(false);
}

// ---------------------------------------------------------------- cells

KRODistanceMinCellCell::KRODistanceMinCellCell(KROGeoFactory* factory, KROCell* first, KROCell* second)
    : KRODistanceMinDomDom(factory, nullptr, nullptr), _firstCell0(first), _secondCell0(second) {
  if (first && second && first == second) {
    _computed = true;
    RaiseNull(__LINE__);
  }
}

KRODistanceMinCellCell::~KRODistanceMinCellCell() {
  // The caller's cells are taken out before the domains that hold them are removed. Both domains
  // are null if Run never got as far as making them.
  if (_firstDomain) _firstDomain->RemoveCell(_firstCell0);
  if (_secondDomain) _secondDomain->RemoveCell(_secondCell0);
  KRODomain* d1 = _firstDomain;
  KRODomain* d2 = _secondDomain;
  // The base removes the bodies after taking the domains out; then the
  // domains made here go.
  _engine.reset();
  _firstCache.reset();
  _secondCache.reset();
  // Set only once Run has made both bodies and both domains, so none of the four is null here. The
  // domain destructor would remove just the bodies; the domains created by Run have to go too,
  // after them.
  if (_ownsBodies) {
    KROTopologicalOperator topo(_factory);
    _first->RemoveDomain(d1);
    _second->RemoveDomain(d2);
    topo.RemoveBody(_first);
    topo.RemoveBody(_second);
    _factory->Remove(d1, 0);
    _factory->Remove(d2, 0);
    _first = _second = nullptr;
    // With the flag cleared, the domain destructor that follows returns early instead of repeating
    // this cleanup.
    _ownsBodies = false;
  }
}

void KRODistanceMinCellCell::Run() {
  if (!_firstCell0 || !_secondCell0 || !_factory || _computed) return;
  if (!_first) {
    _first = _factory->CreateBody();
    // The domain's first argument follows the cell, so a face, of dimension 2, gives
    // CreateDomain(2, 3, 3).
    _firstDomain = _first->CreateDomain(_firstCell0->GetDimension(), 3, 3);
    _firstDomain->AddCell(_firstCell0, 1);
    _first->AddDomain(_firstDomain);
    _second = _factory->CreateBody();
    _secondDomain = _second->CreateDomain(_secondCell0->GetDimension(), 3, 3);
    _secondDomain->AddCell(_secondCell0, 1);
    _second->AddDomain(_secondDomain);
    _ownsBodies = true;
  }
  RunEngine(false);
}

// ---------------------------------------------------------------- creation

namespace {

// Holding the operator in a unique_ptr deletes it if Run raises. Any skill other than 0 returns it
// unrun, so that options can be set before the caller's own Run.
KRODistanceMinBodyBody* RunUnlessDeferred(KRODistanceMinBodyBody* op, KROSkillValue skill) {
  std::unique_ptr<KRODistanceMinBodyBody> owned(op);
  if (skill == 0) owned->Run();
  return owned.release();
}

}  // namespace

KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KROBody* first, KROBody* second,
                                              KROSkillValue skill) {
  kro_hyb::CheckArgument(first, "the first body");
  kro_hyb::CheckArgument(second, "the second body");
  // A body without domains gives null, not an operator without a result. The same body given twice
  // passes this test and raises in the constructor.
  if (!factory || !first || !second || first->GetNbDomains() < 1 || second->GetNbDomains() < 1) return nullptr;
  return RunUnlessDeferred(new KRODistanceMinBodyBody(factory, first, second), skill);
}

KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KRODomain* first, KRODomain* second,
                                              KROSkillValue skill) {
  kro_hyb::CheckArgument(first, "the first domain");
  kro_hyb::CheckArgument(second, "the second domain");
  // As for bodies, an empty domain is turned away here, before any temporary body exists.
  if (!factory || !first || !second || first->GetNbCellUses() < 1 || second->GetNbCellUses() < 1) return nullptr;
  return RunUnlessDeferred(new KRODistanceMinDomDom(factory, first, second), skill);
}

KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KROCell* first, KROCell* second,
                                              KROSkillValue skill) {
  kro_hyb::CheckArgument(first, "the first cell");
  kro_hyb::CheckArgument(second, "the second cell");
  if (!factory || !first || !second) return nullptr;
  return RunUnlessDeferred(new KRODistanceMinCellCell(factory, first, second), skill);
}

// Deleting null does nothing. Points not fetched through GetPoints leave the factory with the
// operator, so fetch them before this call if they are to outlive it.
void Remove(KRODistanceMinBodyBody* op) { delete op; }
