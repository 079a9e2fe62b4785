// Merges of chosen neighbouring faces on one surface, on the face-merging
// core of the simplification.
#include "KROSimplifyOperator.h"

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTopSimplify.h"

KROSimplifyOperator::KROSimplifyOperator(KROGeoFactory* factory, KROPLXJournalList* journal)
    : _factory(factory), _journal(journal) {}

KROSimplifyOperator::~KROSimplifyOperator() = default;

void KROSimplifyOperator::SetBody(KROBody* body, KRODomain* shell) {
  _body = body;
  _shell = shell;
}

void KROSimplifyOperator::SimplifyCells(const KROListPtrKROCell& cells) {
  _restricted = true;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (cells[i] && cells[i]->GetDimension() == 2) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (_faces.insert(face).second) _order.push_back(face);
    }
}

int KROSimplifyOperator::Run() {
  if (!_body || !_factory) KRORaiseTopObIn("TopObInNull", "the body to simplify is null");
  return kro_topoops::KROTopMergeFaces(_factory, _body, _journal, _restricted ? &_faces : nullptr, _shell);
}

void KROSimplifyOperator::RegisterOutputCellsInTable(KROListPtrKROCell& cells) const {
  // The given faces still there first, in their order, then the merged ones.
  for (KROFace* face : _order)
    if (_faces.count(face)) cells.Append(face);
  for (KROFace* face : _faces)
    if (cells.Locate(face) <= 0) cells.Append(face);
}
