/*
 * Holds the factory, journal and body an operator works with, refuses a null factory, and deletes
 * the cut state on destruction.
 */
#include "KROTopologicalOperator.h"

#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopCutting.h"

KROTopologicalOperator::KROTopologicalOperator(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* body)
    : _factory(factory), _journal(journal), _body(body) {
  if (!factory) KRORaiseTopObIn("TopObInNull", "the geometry factory of the topological operator is null");
}

KROTopologicalOperator::~KROTopologicalOperator() { kro_topoops::KROTopDeleteCutState(_cut); }
