// The ribbon operator. Run: compute, create, clean up, then (finish flag)
// drop the body's newer cells that nothing uses and complete the body, all
// inside one try block that turns the older numbered errors into the ribbon
// internal error. Clean-up: every initialisation first (their ribbons and
// macro tools go), then the complementary faces, then, once per operator,
// the body: the listed shells and wires leave it (touched cells recomputed
// first in mode 2) and, in mode 2, the domains holding a volume whose outer
// shell went, and every domain not listed to keep.
#include "KRORibTopOp.h"

#include <memory>

#include "KROComplFace.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROPLXJournalList.h"
#include "KRORibErrors.h"
#include "KRORibInit.h"
#include "KRORibInputs.h"
#include "KRORibTopoCleanUp.h"
#include "KROTopOpIntError.h"
#include "KROTopRib.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "TopologicalOperatorsInputError.h"
#include "TopologicalOperatorsInternalError.h"

KRO_DEFINE_CLASS_POOL(KRORibTopOp, 10)

namespace {

// Whether the domain is one of the body's own domains.
bool HoldsAtTop(KROBody* body, KRODomain* domain) {
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i) == domain) return true;
  return false;
}

// Whether the domain holds the cell, directly or on the boundary of one of
// its cells.
bool Contains(KRODomain* domain, KROCell* cell) {
  if (domain->Owns(cell)) return true;
  KROListPtrKROCell cells;
  domain->GetAllCells(cells, cell->GetDimension());
  return cells.Locate(cell) != 0;
}

}  // namespace

KRORibTopOp::KRORibTopOp(KROPLXJournalList* journal, KROBody* body) : _body(body), _journal(journal) {}

KRORibTopOp::~KRORibTopOp() {
  try {
    if (_complFacesOnly)
      CleanComplFaces();
    else
      KRORibTopOp::CleanUp();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
  // A face someone still holds goes with its owner all the same (its
  // deletion reports the misuse).
  for (int32_t i = 1; i <= _complFaces.Size(); ++i) {
    delete _complFaces[i];
    _complFaces[i] = nullptr;
  }
  _body = nullptr;
  _currentRib = nullptr;
  _journal = nullptr;
}

void KRORibTopOp::Run(int finish) {
  // No body, or a removed one: nothing is run and the body is not cleaned
  // later either.
  KROGeoFactory* factory = _body ? _body->GetFactory() : nullptr;
  if (!KRORibIsLive(_body, factory)) {
    _cleaned = 1;
    KRO_RIB_RAISE_INTERNAL();
  }
  // What the run makes in the factory goes again when it fails, and the
  // body keeps its domains.
  KROFactoryTransaction made(factory);
  KROListPtrKRODomain domains;
  for (int32_t i = 1; _body && i <= _body->GetNbDomains(); ++i) domains.Append(_body->GetDomain(i));
  bool convert = false;
  KRO_TRY {
    _finish = finish;
    ComputeRibbon();
    CreateRibbon();
    CleanUp();
    if (_finish && _body) {
      KROTopologicalOperator op(factory, _journal, _body);
      op.CleanNewerUnused(_body);
      _body->Completed(1, "Ribbon");
    }
    made.Commit();
  }
  KRO_CATCH(TopologicalOperatorsInternalError, e) {
    e->Flush();
    convert = true;
  }
  KRO_AND_CATCH(TopologicalOperatorsInputError, e) {
    e->Flush();
    convert = true;
  }
  KRO_AND_CATCH_OTHERS {
    Undo(made, domains);
    KRO_RETHROW;
  }
  KRO_ENDTRY
  if (convert) {
    Undo(made, domains);
    KRO_RIB_RAISE_INTERNAL();
  }
}

void KRORibTopOp::Undo(KROFactoryTransaction& made, const KROListPtrKRODomain& domains) {
  // The ribbons and macro tools first: they still point at what goes; then
  // the complementary faces, whose faces may be among it.
  for (int32_t i = 1; i <= _inits.Size(); ++i)
    if (_inits[i]) _inits[i]->CleanUp();
  try {
    CleanComplFaces();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
  for (int32_t i = 1; i <= _complFaces.Size(); ++i) {
    delete _complFaces[i];
    _complFaces[i] = nullptr;
  }
  _complFaces.RemoveAll();
  made.RollBack();
  made.Commit();
  if (_body) {
    KROGeoFactory* factory = _body->GetFactory();
    for (int32_t i = 1; i <= domains.Size(); ++i) {
      KRODomain* d = domains[i];
      bool held = false;
      for (int32_t k = 1; k <= _body->GetNbDomains() && !held; ++k) held = _body->GetDomain(k) == d;
      if (!held && factory->IsValidObject(d)) _body->AddDomain(d);
    }
  }
  // The body is left as it was: the destructor does not clean it.
  _cleaned = 1;
}

void KRORibTopOp::ComputeRibbon() {
  (new KROTopOpIntError(28, "TopOpIntRibbonInitialization", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

void KRORibTopOp::CreateRibbon() {
  (new KROTopOpIntError(28, "TopOpIntRibbonInitialization", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

void KRORibTopOp::CleanUp() {
  for (int32_t i = 1; i <= _inits.Size(); ++i)
    if (_inits[i]) _inits[i]->CleanUp();
  CleanComplFaces();
  if (!_body || _cleaned) return;
  KROTopologicalOperator op(_body->GetFactory(), _journal, _body);
  // The volumes whose outer shell goes: the domains holding them go too (a
  // cavity leaves its volume whole).
  KROListPtrKROCell lost;
  for (int32_t i = 1; i <= _shellsToDelete.Size(); ++i) {
    KRODomain* d = _shellsToDelete[i];
    if (!d) continue;
    if (_cleanUpMode == 2) op.RecalculateTouched(d);
    if (d->GetLowDimension() == 2) {
      KROCell* volume = d->GetOwningCell();
      if (_cleanUpMode == 2 && volume && d->GetLocation() == 1 && lost.Locate(volume) == 0) lost.Append(volume);
      if (!_heldShells) {
        CleanAndRemove(_body, d, _journal);
      } else {
        if (volume)
          volume->RemoveDomain(d);
        else
          _body->RemoveDomain(d);
        if (_heldShells->Locate(d) == 0) _heldShells->Append(d);
      }
    } else if (HoldsAtTop(_body, d)) {
      _body->RemoveDomain(d);
    }
    _shellsToDelete[i] = nullptr;
  }
  _shellsToDelete.RemoveAll();
  if (_cleanUpMode == 2) {
    for (int32_t i = _body->GetNbDomains(); i >= 1 && lost.Size() > 0; --i) {
      KRODomain* d = _body->GetDomain(i);
      bool holds = false;
      for (int32_t k = 1; k <= lost.Size() && !holds; ++k) holds = Contains(d, lost[k]);
      if (holds) _body->RemoveDomain(d);
    }
    for (int32_t i = _body->GetNbDomains(); i >= 1; --i) {
      KRODomain* d = _body->GetDomain(i);
      if (d && _domainsToKeep.Locate(d) == 0) _body->RemoveDomain(d);
    }
    _domainsToKeep.RemoveAll();
  }
  _cleaned = 1;
}

// ---------------------------------------------------------------- complementary faces

int32_t KRORibTopOp::CreateComplFace(KROFace* face, KRODomain* loop) {
  KROGeoFactory* factory = _body ? _body->GetFactory() : nullptr;
  if (!KRORibIsLive(_body, factory) || !KRORibIsLive(face, factory) || !KRORibIsLive(loop, factory))
    KRO_RIB_RAISE_INTERNAL();
  if (loop->GetLowDimension() != 1 || loop->GetOwningCell() != face)
    (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  std::unique_ptr<KROComplFace> made(new KROComplFace(_body, face, static_cast<KROLoop*>(loop)));
  made->AddRef();
  _complFaces.Append(made.release());
  return _complFaces.Size();
}

int32_t KRORibTopOp::AdoptComplFace(KROComplFace* complement) {
  if (!complement) KRO_RIB_RAISE_INTERNAL();
  if (const int32_t at = _complFaces.Locate(complement)) return at;
  _complFaces.Append(complement);
  return _complFaces.Size();
}

int32_t KRORibTopOp::LocateComplFace(const KROComplFace* complement) const {
  return complement ? _complFaces.Locate(complement) : 0;
}

int32_t KRORibTopOp::LocateComplFace(const KROFace* face, const KRODomain* loop) const {
  for (int32_t i = 1; i <= _complFaces.Size(); ++i)
    if (_complFaces[i] && _complFaces[i]->GetInitialFace() == face && _complFaces[i]->GetInitialLoop() == loop)
      return i;
  return 0;
}

KROComplFace* KRORibTopOp::GetComplFace(int32_t index) const {
  if (index < 1 || index > _complFaces.Size()) KRO_RIB_RAISE(KRORibBadTopology);
  return _complFaces[index];
}

int32_t KRORibTopOp::RemoveComplFace(KROComplFace*& complement) {
  if (!complement) return 0;
  if (const int32_t left = complement->Release()) return left;
  const int32_t at = _complFaces.Locate(complement);
  if (at) _complFaces[at] = nullptr;
  delete complement;
  complement = nullptr;
  return 0;
}

void KRORibTopOp::CleanComplFaces() {
  for (int32_t i = 1; i <= _complFaces.Size(); ++i) {
    KROComplFace* c = _complFaces[i];
    if (c) RemoveComplFace(c);
  }
}

void KRORibTopOp::Append(KRORibInit* init) {
  if (!init) KRO_RIB_RAISE_INTERNAL();
  _inits.Append(init);
  init->SetRibTopOp(this);
}

void KRORibTopOp::Append(KROTopRib* ribbon) {
  if (!ribbon) KRO_RIB_RAISE_INTERNAL();
  _ribbons.Append(ribbon);
  _currentRib = ribbon;
}

KRORibInit* KRORibTopOp::GetRibInit(int32_t index) const {
  return index >= 1 && index <= _inits.Size() ? _inits[index] : nullptr;
}

KROTopRib* KRORibTopOp::GetRib(int32_t index) const {
  return index >= 1 && index <= _ribbons.Size() ? _ribbons[index] : nullptr;
}

int32_t KRORibTopOp::Locate(const KROTopRib* ribbon) const { return ribbon ? _ribbons.Locate(ribbon) : 0; }

void KRORibTopOp::CheckOwnDomain(const KRODomain* domain) const {
  KROGeoFactory* factory = _body ? _body->GetFactory() : nullptr;
  if (!KRORibIsLive(_body, factory) || !KRORibIsLive(domain, factory) || !_body->HoldsDomain(domain))
    KRO_RIB_RAISE(KRORibBadTopology);
}

void KRORibTopOp::AddShellToDelete(KRODomain* domain) {
  if (!domain) return;
  CheckOwnDomain(domain);
  if (_shellsToDelete.Locate(domain) == 0) _shellsToDelete.Append(domain);
}

void KRORibTopOp::RemoveShellToDelete(KRODomain* domain) {
  if (!domain) return;
  if (const int32_t at = _shellsToDelete.Locate(domain)) _shellsToDelete[at] = nullptr;
}

void KRORibTopOp::AddDomainsToKeep(KRODomain* domain) {
  if (!domain) return;
  CheckOwnDomain(domain);
  if (_domainsToKeep.Locate(domain) == 0) _domainsToKeep.Append(domain);
}

void KRORibTopOp::AddDomainsToKeep() {
  if (!_body) return;
  for (int32_t i = 1; i <= _body->GetNbDomains(); ++i)
    if (KRODomain* d = _body->GetDomain(i); d && _domainsToKeep.Locate(d) == 0) _domainsToKeep.Append(d);
}

void KRORibTopOp::UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                                 const KROListPtrKRODomain& otherDomains) {
  for (int32_t i = _updatedInits + 1; i <= _inits.Size(); ++i)
    if (_inits[i]) _inits[i]->UpdateSupports(bodies, body, domains, otherDomains);
}
