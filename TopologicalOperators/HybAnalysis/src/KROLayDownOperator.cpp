// Lay-down of the points and wires of a body onto the wires and shells of a
// support.
#include "KROLayDownOperator.h"

#include <vector>

#include "KROBody.h"
#include "KRODistanceMinTopo.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROHybOperator.h"
#include "KROHybProject.h"
#include "KROHybTools.h"
#include "KROPLXJournalList.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

[[noreturn]] void RaiseNull(int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// Counts by the domain's low dimension: here 0 is a point, 1 a wire and 2 a shell. A body holding
// one wire and two shells gives 1 for dimension 1 and 2 for dimension 2.
int CountDomains(const KROBody* body, int16_t dim) {
  int n = 0;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i)->GetLowDimension() == dim) ++n;
  return n;
}

// A new body holding (sharing) the body's domains of the two lowest
// dimensions, those of `first` before those of `second`.
KROBody* DomainsBody(KROGeoFactory* factory, const KROBody* body, int16_t first, int16_t second) {
  // The outer loop runs over the dimensions, so the domains come out grouped: a body holding wire
  // W1, point P, wire W2 gives P, W1, W2 for (0, 1). Domains of another dimension are left out, so
  // the new body can have fewer domains than the source.
  KROBody* result = factory->CreateBody();
  for (int16_t dim : {first, second})
    for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
      if (body->GetDomain(i)->GetLowDimension() == dim) result->AddDomain(body->GetDomain(i));
  return result;
}

// The start and end vertices of a wire: its first vertex twice when closed.
void WireEnds(KRODomain* domain, KROVertex*& start, KROVertex*& end) {
  // Both ends stay null for a domain that is not a wire, which Near then answers with false.
  start = end = nullptr;
  KROWire* wire = dynamic_cast<KROWire*>(domain);
  if (!wire) return;
  if (wire->IsClosed()) {
    start = end = wire->GetVertex(1);
  } else {
    wire->GetExtremities(&start, &end);
  }
}

// The distance starts at -1, so a computation that leaves it unset counts as not near. The bound
// is strict: a distance equal to the resolution does not match.
bool Near(KROVertex* a, KROVertex* b, double resolution) {
  if (!a || !b) return false;
  double d = -1.0;
  int32_t shared = 0;
  ComputeVertexVertexDistance(a, b, d, shared);
  return d >= 0.0 && d < resolution;
}

}  // namespace

KROLayDownOperator::KROLayDownOperator(KROGeoFactory* factory, KROBody* body, KROBody* support,
                                       KROPLXJournalList* journal)
    : _factory(factory), _body(body), _support(support), _journal(journal) {
  // All arguments are checked before the first working body is made, because the destructor does
  // not run for a constructor that raises.
  if (!factory || !body || !support || body == support) RaiseNull(__LINE__);
  kro_hyb::CheckArgument(body, "the body to lay down");
  kro_hyb::CheckArgument(support, "the support");
  if (body->GetFactory() != factory || support->GetFactory() != factory) RaiseNull(__LINE__);
  if (CountDomains(body, 0) + CountDomains(body, 1) == 0) RaiseNull(__LINE__);
  if (CountDomains(support, 1) + CountDomains(support, 2) == 0) RaiseNull(__LINE__);
  _topo = std::make_unique<KROTopologicalOperator>(factory, journal);
  _laid = DomainsBody(factory, body, 0, 1);
  _supportDomains = DomainsBody(factory, support, 1, 2);
}

KROLayDownOperator::~KROLayDownOperator() {
  try {
    // The hybrid operator was given the working bodies, so it goes before them. It is still held
    // here when its Run raised.
    _hybrid.reset();
    if (_result && !_taken && _result != _body) _topo->RemoveBody(_result);
    // The domain bodies share their domains with the caller's bodies: the
    // domains stay with them.
    KROTopologicalOperator topo(_factory);
    topo.RemoveBody(_laid);
    topo.RemoveBody(_supportDomains);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor raises nothing
  }
}

void KROLayDownOperator::SetJournalType(KROPLXJournal::Type type) {
  if (type != KROPLXJournal::Creation && type != KROPLXJournal::Modification) RaiseNull(__LINE__);
  _journalType = type;
}

void KROLayDownOperator::Run() {
  // A former result not handed over goes.
  if (_result && !_taken && _result != _body) _topo->RemoveBody(_result);
  // Cleared before the work starts, so a Run that raises leaves a null result and the no-result
  // diagnostic, not those of the former run.
  _result = nullptr;
  _taken = false;
  _diagnostic = KROLayDownNoResult;
  if (_topo->IsLyingOn(_laid, _supportDomains) == 2) {
    // The input can stand as the result only if it has nothing but points and wires. With two
    // wires and a shell, 3 domains against 2, a new body sharing the two wires is made instead.
    if (_body->GetNbDomains() == _laid->GetNbDomains()) {
      _result = _body;
      if (_journal && _journalType == KROPLXJournal::Creation) {
        for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
          KRODomain* wire = _body->GetDomain(i);
          if (wire->GetLowDimension() != 1) continue;
          auto itself = [this](KROGeometry* cell) {
            KROListPtrKROGeometry from;
            from.Append(cell);
            _journal->ReportCreation(from, cell);
          };
          for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) itself(wire->GetCell(k));
          KROVertex *start = nullptr, *end = nullptr;
          if (KROWire* w = dynamic_cast<KROWire*>(wire)) w->GetExtremities(&start, &end);
          // A closed wire, or one without both extremities, reports its edges only; this also
          // keeps one vertex from being reported twice.
          if (start && end && start != end) {
            itself(start);
            itself(end);
          }
        }
      }
    } else {
      _result = _factory->CreateBody();
      for (int32_t i = 1; i <= _laid->GetNbDomains(); ++i) _result->AddDomain(_laid->GetDomain(i));
    }
  } else {
    _hybrid.reset(CreateHybPoseSur(_factory, _laid, _supportDomains, nullptr, _journal));
    _hybrid->Run();
    _result = _hybrid->GetResult();
    _hybrid.reset();
  }
  // Must precede the copy reports below, whose kind depends on the diagnostic.
  _diagnostic = Diagnose();
  if (_journal && _result) {
    _journal->ReportCopy(_diagnostic == KROLayDownAlreadyLying ? KROPLXJournal::CopyInherited : KROPLXJournal::CopyOther,
                         _body, _result);
    _journal->ReportCopy(KROPLXJournal::CopyOther, _support, _result);
  }
}

KROLayDownDiagnostic KROLayDownOperator::Diagnose() const {
  if (!_result) return KROLayDownNoResult;
  if (_result == _body) return KROLayDownAlreadyLying;
  const int32_t n = _result->GetNbDomains();
  // With equal counts, pairing each laid domain with a different result domain leaves none over on
  // either side.
  if (n != _laid->GetNbDomains()) return KROLayDownUnmatched;
  const double r = _factory->GetResolution();
  std::vector<bool> matched(static_cast<size_t>(n), false);
  for (int32_t i = 1; i <= _laid->GetNbDomains(); ++i) {
    KRODomain* laid = _laid->GetDomain(i);
    const int16_t dim = laid->GetLowDimension();
    KROVertex *s = nullptr, *e = nullptr;
    WireEnds(laid, s, e);
    for (int32_t k = 1; k <= n; ++k) {
      KRODomain* made = _result->GetDomain(k);
      if (matched[static_cast<size_t>(k - 1)] || made->GetLowDimension() != dim) continue;
      // Points match by dimension alone, their position is not compared. Wires must also agree end
      // for end, start with start, so an open wire that came out reversed does not match.
      bool match = dim == 0;
      if (dim == 1) {
        KROVertex *ms = nullptr, *me = nullptr;
        WireEnds(made, ms, me);
        match = Near(s, ms, r) && Near(e, me, r);
      }
      if (match) {
        // A result domain is used up by its first match: two laid wires with the same ends need
        // two result wires.
        matched[static_cast<size_t>(k - 1)] = true;
        break;
      }
    }
  }
  for (bool m : matched)
    if (!m) return KROLayDownUnmatched;
  return KROLayDownMatched;
}

KROBody* KROLayDownOperator::GetResult() {
  if (!_result) return nullptr;
  // Freezing happens at the first handover only, and never to the input body. Once taken, the
  // result is no longer removed by Run or the destructor.
  if (_result != _body && !_taken) {
    _result->Freeze();
    _result->Completed(0, "");
  }
  _taken = true;
  return _result;
}
