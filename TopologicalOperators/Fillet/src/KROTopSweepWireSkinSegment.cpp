// The wire-on-skin sweep segment: the sweep's shells as separate results.
#include "KROTopSweepWireSkinSegment.h"

#include <memory>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFilletErrors.h"
#include "KROGeoFactory.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROShell.h"
#include "KROSweepRib.h"
#include "KROTopBodyTools.h"

// Splits a wire-on-skin sweep into one body per sweep domain, each with three numbers describing
// it. Run checks the skin, guide and spine, sweeps them into a scratch body, then moves each
// domain that passes the two filters into a body of its own. It stores the domain's numbers just
// before adding the result, so GetResultInformation can use the current result's index to read
// them back.
KROTopSweepWireSkinSegment::KROTopSweepWireSkinSegment(KROGeoFactory* factory, KROBody* skin, KROBody* spine,
                                                       KROBody* guide)
    : KROTopMultiResult(factory), _skin(skin), _spine(spine), _guide(guide) {}

KROTopSweepWireSkinSegment::~KROTopSweepWireSkinSegment() {
  _skin = nullptr;
  _spine = nullptr;
  _guide = nullptr;
}

int KROTopSweepWireSkinSegment::Run() {
  KROGeoFactory* factory = GetFactory();
  KRODomain* shell = _skin ? _skin->GetDomain(1) : nullptr;
  KRODomain* guideWire = _guide ? _guide->GetDomain(1) : nullptr;
  KRODomain* spineWire = _spine ? _spine->GetDomain(1) : nullptr;
  if (!factory || !shell || !guideWire || !spineWire || shell->GetLowDimension() != 2 ||
      guideWire->GetLowDimension() != 1 || spineWire->GetLowDimension() != 1)
    KRO_FILLET_RAISE(KROFilletBadTopology);
  // Declared before init and op, which are given its raw pointer, so that it is destroyed after
  // them on every way out.
  std::unique_ptr<KROPLXJournalList> journal(new KROPLXJournalList);
  KROBody* result = factory->CreateBody();
  std::unique_ptr<KROSweepInit> init;
  std::unique_ptr<KROSweepTopOp> op;
  KRO_TRY {
    init.reset(new KROSweepInit(journal.get(), result, _skin, static_cast<KROShell*>(shell), _guide, guideWire,
                                _spine, spineWire, 1));
    op.reset(new KROSweepTopOp(factory, journal.get(), result));
    op->Append(init.get());
    op->Run(0);
  }
  KRO_CATCH_ALL {
    op.reset();
    init.reset();
    factory->Remove(result);
    KRO_RETHROW;
  }
  KRO_ENDTRY
  const std::vector<KRODomain*> domains = op->GetSweepDomains();
  for (size_t i = 0; i < domains.size(); ++i) {
    int kind = 0, orientation = 0, position = 0;
    op->GetCaracteristicInformation(static_cast<int>(i + 1), kind, orientation, position);
    // A filter of 0 is switched off. The shell filter is compared with kind, the guide filter with
    // orientation.
    if (_shellOrientation != 0 && _shellOrientation != kind) continue;
    if (_guideOrientation != 0 && _guideOrientation != orientation) continue;
    KRODomain* domain = domains[i];
    KROBody* body = factory->CreateBody();
    // The domain leaves the scratch body first, so that removing that body at the end does not
    // concern it. The loop runs on a copy of the list, which this does not disturb.
    result->RemoveDomain(domain);
    body->AddDomain(domain);
    _information.push_back({kind, orientation, position});
    KROListPtrKROCell cells;
    domain->GetAllCells(cells, 2);
    KROTopBodyTools::GetDomainBoundingCells(body, 1, domain, cells);
    KROListPtrKROGeometry objects;
    for (int32_t k = 1; k <= cells.Size(); ++k) objects.Append(cells[k]);
    AddResults(body, KROPLXExtractJournal(journal.get(), objects));
  }
  op.reset();
  init.reset();
  factory->Remove(result);
  return 0;
}

int KROTopSweepWireSkinSegment::GetResultInformation(int& kind, int& orientation, int& position) const {
  const int32_t at = GetNumCur();
  // Result numbers count from 0 here. Outside the recorded range all three values are zeroed and 0
  // is returned.
  if (at < 0 || at >= static_cast<int32_t>(_information.size())) {
    kind = orientation = position = 0;
    return 0;
  }
  kind = _information[at][0];
  orientation = _information[at][1];
  position = _information[at][2];
  return 1;
}
