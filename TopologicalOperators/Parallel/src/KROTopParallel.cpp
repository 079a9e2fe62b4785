#include "KROTopParallel.h"

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROLayDownOperator.h"
#include "KROPLXJournalList.h"
#include "KROParallelRibbon.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROTopOpErrors.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireAnalysis.h"
#include "KROWireTopOp.h"

namespace {

[[noreturn]] void RaiseInput(unsigned int number, const char* key, const char* param = nullptr) {
  KROTopOpInError* error = new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG);
  if (param) error->AddNLSParameter(param);
  error->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The operator's implementation: one wire body, one shell body.
class KROTopParallelCx2 : public KROTopParallel {
 public:
  KROTopParallelCx2(KROGeoFactory* factory, KROBody* wire, KROBody* shell, KROLaw* law, short side,
                    KROPLXJournalList* journal, KROLaw** edgeLaws)
      : KROTopParallel(factory, journal),
        _factory(factory),
        _wire(wire),
        _shell(shell),
        _law(law),
        _side(side == 1 || side == -1 ? side : 0) {
    if (edgeLaws) {
      const int32_t n = wire->GetDomain(1)->GetNbCellUses();
      _edgeLaws.assign(edgeLaws, edgeLaws + n);
    }
  }
  ~KROTopParallelCx2() override {
    _wire = nullptr;
    _shell = nullptr;
    _law = nullptr;
    _result = nullptr;
  }

  int Run() override;
  KROBody* GetResult() override { return _result; }
  unsigned char HasConsistentResult(int32_t& count, KROError**& errors) const override;

 private:
  // A new body holding copies of the body's domains.
  KROBody* CopyOf(KROBody* body) const {
    KROBody* copy = _factory->CreateBody();
    for (int32_t d = 1; d <= body->GetNbDomains(); ++d) DuplicateDomain(body, copy, body->GetDomain(d));
    return copy;
  }
  void Report(KROBody* result);

  KROGeoFactory* _factory;
  KROBody* _wire;
  KROBody* _shell;
  KROLaw* _law;
  std::vector<KROLaw*> _edgeLaws;
  short _side;
  KROBody* _result = nullptr;
};

int KROTopParallelCx2::Run() {
  _result = nullptr;
  KROFactoryTransaction transaction(_factory);
  KROTopologicalOperator topo(_factory, GetJournal());
  std::vector<KROBody*> scratch;
  KRO_TRY {
    // The wire laid onto the shell.
    KROLayDownOperator layDown(_factory, _wire, _shell, GetJournal());
    layDown.Run();
    const KROLayDownDiagnostic diagnostic = layDown.GetDiagnostic();
    if (diagnostic == KROLayDownNoResult || diagnostic == KROLayDownUnmatched) RaiseInput(35, "TopOpInNotLyingOn");
    KROBody* laid = layDown.GetResult();
    if (laid != _wire) scratch.push_back(laid);
    KROWire* laidWire = static_cast<KROWire*>(laid->GetDomain(1));
    double value = 0.0;
    KROBody* result = nullptr;
    if (_law->IsConstant(&value) && value < _factory->GetResolution(0)) {
      // No distance: the laid wire.
      result = CopyOf(laid);
    } else {
      KROWireAnalysis analysis(laidWire, _law);
      KROBody* pieces = analysis.SplitToG1Wires(_factory);
      scratch.push_back(pieces);
      const int32_t n = pieces->GetNbDomains();
      // Joining the parallels of several pieces across the wire's corners
      // is not available: refused rather than answered unjoined.
      if (n != 1) RaiseInput(46, "TopOpInParallelExtrapolation");
      const int side = _side == 1 ? 1 : (_side == -1 ? -1 : 0);
      KROWire* piece = static_cast<KROWire*>(pieces->GetDomain(1));
      KROBody* parallel = _factory->CreateBody();
      {
        KROParallelInit init(nullptr, parallel, pieces, piece, _shell, static_cast<KROShell*>(_shell->GetDomain(1)),
                             _law, _edgeLaws.empty() ? nullptr : _edgeLaws.data(), side);
        KROWireTopOp driver(_factory, GetJournal(), parallel);
        driver.Append(&init);
        driver.Run(0);
      }
      result = parallel;
    }
    result->Completed(0, "");
    for (KROBody* b : scratch) topo.RemoveBody(b);
    scratch.clear();
    _result = result;
    Report(result);
    SetResult(result);
    transaction.Commit();
  }
  KRO_CATCH(KROError, e) {
    _result = nullptr;
    KROTopOpErrorConverter(e);
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
  return 0;
}

void KROTopParallelCx2::Report(KROBody* result) {
  KROPLXJournalList* journal = GetJournal();
  if (!journal || !result) return;
  // The ends of an open result wire come from the ends of the input wire.
  KROWire* input = static_cast<KROWire*>(_wire->GetDomain(1));
  KROVertex* ends[2] = {nullptr, nullptr};
  input->GetExtremities(&ends[0], &ends[1]);
  for (int32_t d = 1; d <= result->GetNbDomains(); ++d) {
    KROWire* wire = dynamic_cast<KROWire*>(result->GetDomain(d));
    if (!wire || !ends[0] || !ends[1]) continue;
    KROVertex *first = nullptr, *last = nullptr;
    wire->GetExtremities(&first, &last);
    if (!first || !last || first == last) continue;
    KROVertex* made[2] = {first, last};
    for (int k = 0; k < 2; ++k) {
      KROListPtrKROGeometry from, to;
      from.Append(ends[k]);
      to.Append(made[k]);
      journal->Report(21, from, to);
    }
  }
  journal->ReportCopy(41, _wire, result);
  journal->ReportCopy(41, _shell, result);
}

unsigned char KROTopParallelCx2::HasConsistentResult(int32_t& count, KROError**& errors) const {
  count = 0;
  errors = nullptr;
  if (!_result) return 1;
  std::vector<KROError*> found;
  const double res = _factory->GetResolution(0);
  // The end of a wire's edge in the wire's direction.
  auto endOf = [](KRODomain* wire, int32_t i, bool last) {
    int16_t o = 1;
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(i, &o));
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    const bool second = (o == 1) == last;
    return e->GetCurve()->EvalPoint(second ? b : a);
  };
  for (int32_t d = 1; d <= _result->GetNbDomains(); ++d) {
    KRODomain* wire = _result->GetDomain(d);
    if (!wire || wire->GetLowDimension() != 1) continue;
    const int32_t n = wire->GetNbCellUses();
    // Each junction of consecutive edges, and the closing one of a closed
    // wire.
    const int32_t junctions = wire->IsClosed() ? n : n - 1;
    for (int32_t i = 1; i <= junctions; ++i) {
      const int32_t next = i == n ? 1 : i + 1;
      if (endOf(wire, i, true).DistanceTo(endOf(wire, next, false)) > res)
        found.push_back(new KROTopOpInError(13, "TopOpInTooLargeGapBody", KRO_BREPOPS_CATALOG));
    }
  }
  count = static_cast<int32_t>(found.size());
  if (count > 0) {
    errors = new KROError*[found.size()];
    for (size_t i = 0; i < found.size(); ++i) errors[i] = found[i];
  }
  return 1;
}

}  // namespace

KROTopParallel::KROTopParallel(KROGeoFactory* factory, KROPLXJournalList* journal)
    : KROTopOperator(factory, journal) {}

KROTopParallel::~KROTopParallel() = default;

KROTopParallel* CreateTopOpParallel(KROGeoFactory* factory, KROBody* wire, KROBody* shell, KROLaw* law, short side,
                                    KROPLXJournalList* journal, KROLaw** edgeLaws) {
  if (!factory || !wire || !shell || !law) RaiseInput(0, "TopOpInNull");
  if (wire->GetNbDomains() != 1 || shell->GetNbDomains() != 1) RaiseInput(12, "TopOpInNonConnectedBody");
  if (wire->GetDomain(1)->GetLowDimension() != 1) RaiseInput(7, "TopOpInInvalidDimension", "1");
  if (shell->GetDomain(1)->GetLowDimension() != 2) RaiseInput(7, "TopOpInInvalidDimension", "2");
  return new KROTopParallelCx2(factory, wire, shell, law, side, journal, edgeLaws);
}
