#include "KROSolidPrimitive.h"

#include <algorithm>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"

// ---------------------------------------------------------------- helpers

namespace kro_prims {

void RaiseNull(const char* file, int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void RaiseInvalidGeometry(const char* file, int line, const char* what) {
  KROTopOpInError* error = new KROTopOpInError(10, "TopOpInInvalidGeometry", KRO_BREPOPS_CATALOG);
  if (what) error->AddNLSParameter(what);
  error->Throw(file, line, nullptr);
}

void RaiseBadTopology(const char* file, int line) {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void RaiseBadGeometry(const char* file, int line) {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void Report(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result, int number) {
  if (!journal) return;
  KROListPtrKROGeometry origins, results;
  if (origin) origins.Append(const_cast<KROGeometry*>(origin));
  if (result) results.Append(const_cast<KROGeometry*>(result));
  journal->Report(type, origins, results, number >= 0 ? new KROPLXJournalInfo(number) : nullptr);
}

double Resolution(KROGeoFactory* factory) { return factory ? factory->GetResolution(0) : 0.001; }

FactoryMark::FactoryMark(KROGeoFactory* factory) : _factory(factory) {
  if (!_factory) return;
  // A throw-away object gives the last tag in use.
  KROCartesianPoint* marker = _factory->CreateCartesianPoint(KROMathPoint(0.0, 0.0, 0.0));
  _tag = marker->GetPersistentTag();
  _factory->Remove(marker, 0);
}

void FactoryMark::RemoveNewer(KROGeometry* first) {
  if (!_factory) return;
  if (first && _factory->IsValidObject(first)) _factory->Remove(first, 0);
  KROGeometryVector objects;
  _factory->GetObjects(objects);
  std::vector<KROGeometry*> newer;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if ((*it)->GetPersistentTag() <= _tag) break;
    newer.push_back(*it);
  }
  // Bodies first (they release their domains and cells), then the rest from
  // the most recent.
  std::stable_partition(newer.begin(), newer.end(), [](KROGeometry* g) { return g->IsATypeOf(KROTypeBody) != 0; });
  for (KROGeometry* g : newer)
    if (_factory->IsValidObject(g)) _factory->Remove(g, 0);
}

}  // namespace kro_prims

// ---------------------------------------------------------------- base

KROSolidPrimitive::KROSolidPrimitive(KROGeoFactory* factory, KROPLXJournalList* journal)
    : _factory(factory), _result(nullptr), _report(journal) {}

KROSolidPrimitive::~KROSolidPrimitive() = default;

void KROSolidPrimitive::AbandonResult() {
  if (_result && _factory && _factory->IsValidObject(_result)) _factory->Remove(_result, 0);
  _result = nullptr;
}
