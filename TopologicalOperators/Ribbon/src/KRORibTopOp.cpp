// The ribbon operator. Run: compute, create, clean up, then (finish flag)
// drop the body's newer cells that nothing uses and complete the body, all
// inside one try block that turns the older numbered errors into the ribbon
// internal error. Clean-up: every initialisation first (their ribbons and
// macro tools go), then, once per operator, the body: the listed shells and
// wires leave it (touched cells recomputed first in mode 2) and, in mode 2,
// every domain not listed to keep goes too.
#include "KRORibTopOp.h"

#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KRORibErrors.h"
#include "KRORibInit.h"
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

// Takes each face out of the shell (reported deleted), destroys its edges
// and the face, then takes the shell out of the body (or of the volume it
// bounds) and the factory.
void RemoveShell(KROBody* body, KRODomain* shell, KROPLXJournalList* journal) {
  KROGeoFactory* factory = body->GetFactory();
  KROTopologicalOperator op(factory, nullptr, body);
  KROListPtrKROCell faces;
  shell->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    shell->RemoveCell(face);
    if (journal) journal->ReportDeletion(face);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t k = 1; k <= edges.Size(); ++k)
      if (factory->IsValidObject(edges[k])) op.DestroyEdge(static_cast<KROEdge*>(edges[k]));
    factory->Remove(face);
  }
  if (HoldsAtTop(body, shell)) {
    body->RemoveDomain(shell);
  } else {
    KROListPtrKROCell volumes;
    body->GetAllCells(volumes, 3);
    for (int32_t i = 1; i <= volumes.Size(); ++i)
      for (int32_t k = volumes[i]->GetNbDomains(); k >= 1; --k)
        if (volumes[i]->GetDomain(k) == shell) volumes[i]->RemoveDomain(shell);
  }
  factory->Remove(shell);
}

}  // namespace

KRORibTopOp::KRORibTopOp(KROPLXJournalList* journal, KROBody* body) : _body(body), _journal(journal) {}

KRORibTopOp::~KRORibTopOp() {
  try {
    if (!_complFacesOnly) KRORibTopOp::CleanUp();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
  _body = nullptr;
  _currentRib = nullptr;
  _journal = nullptr;
}

void KRORibTopOp::Run(int finish) {
  // What the run makes in the factory goes again when it fails, and the
  // body keeps its domains.
  KROGeoFactory* factory = _body ? _body->GetFactory() : nullptr;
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
  // The ribbons and macro tools first: they still point at what goes.
  for (int32_t i = 1; i <= _inits.Size(); ++i)
    if (_inits[i]) _inits[i]->CleanUp();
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
  if (!_body || _cleaned) return;
  KROTopologicalOperator op(_body->GetFactory(), _journal, _body);
  for (int32_t i = 1; i <= _shellsToDelete.Size(); ++i) {
    KRODomain* d = _shellsToDelete[i];
    if (!d) continue;
    if (_cleanUpMode == 2) op.RecalculateTouched(d);
    if (d->GetLowDimension() == 2) {
      RemoveShell(_body, d, _journal);
    } else if (HoldsAtTop(_body, d)) {
      _body->RemoveDomain(d);
    }
    _shellsToDelete[i] = nullptr;
  }
  _shellsToDelete.RemoveAll();
  if (_cleanUpMode == 2) {
    for (int32_t i = _body->GetNbDomains(); i >= 1; --i) {
      KRODomain* d = _body->GetDomain(i);
      if (d && _domainsToKeep.Locate(d) == 0) _body->RemoveDomain(d);
    }
    _domainsToKeep.RemoveAll();
  }
  _cleaned = 1;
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

void KRORibTopOp::AddShellToDelete(KRODomain* domain) {
  if (domain && _shellsToDelete.Locate(domain) == 0) _shellsToDelete.Append(domain);
}

void KRORibTopOp::RemoveShellToDelete(KRODomain* domain) {
  if (!domain) return;
  if (const int32_t at = _shellsToDelete.Locate(domain)) _shellsToDelete[at] = nullptr;
}

void KRORibTopOp::AddDomainsToKeep(KRODomain* domain) {
  if (domain && _domainsToKeep.Locate(domain) == 0) _domainsToKeep.Append(domain);
}

void KRORibTopOp::AddDomainsToKeep() {
  if (!_body) return;
  for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) AddDomainsToKeep(_body->GetDomain(i));
}

void KRORibTopOp::UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                                 const KROListPtrKRODomain& otherDomains) {
  for (int32_t i = _updatedInits + 1; i <= _inits.Size(); ++i)
    if (_inits[i]) _inits[i]->UpdateSupports(bodies, body, domains, otherDomains);
}
