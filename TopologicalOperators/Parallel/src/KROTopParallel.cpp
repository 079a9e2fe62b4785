#include "KROTopParallel.h"

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROKindCast.h"
#include "KROPLXJournalList.h"
#include "KROCrvLimits.h"
#include "KRODistanceOperators.h"
#include "KROParallelJoin.h"
#include "KROTopBodyTools.h"
#include <algorithm>
#include <cmath>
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
#include "KROTopClassifierScope.h"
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
  // Each edge of the copy made (21) from the edge of the same rank in the
  // body copied, domain by domain, into `journal`.
  static void ReportCopiedEdges(KROPLXJournalList* journal, KROBody* body, KROBody* copy);
  // Each edge of the result made (21) in the caller's journal from the
  // edges of the input wire its history reaches: `steps` are the run's own
  // journals, the latest first (the lay-down's last), read back in turn.
  // The cells of the working bodies between stay out of the caller's
  // journal, and so do the faces the lay-down reports its edges from.
  void ReportFromGuides(KROBody* result, const std::vector<const KROPLXJournalList*>& steps) const;
  // The parallel of the laid wire: one per tangent-continuous piece, joined
  // across the corners; null when no piece has one. Bodies made on the way
  // go to `scratch`; the edges of the result are reported from the laid
  // edges into `steps` (the latest journal first).
  KROBody* Parallels(KROWire* laidWire, std::vector<KROBody*>& scratch,
                     std::vector<std::unique_ptr<KROPLXJournalList>>& steps);
  // Whether the wires of one piece's parallel end at the piece's ends or
  // on the shell's free border.
  bool WireEndsAccepted(KROBody* parallel) const;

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
  // The run reports into journals of its own; the caller's journal gets the
  // result's history once the run has succeeded (nothing on a failure).
  std::vector<std::unique_ptr<KROPLXJournalList>> steps;
  std::unique_ptr<KROPLXJournalList> laidJournal(GetJournal() ? new KROPLXJournalList : nullptr);
  KRO_TRY {
    // The classifiers of the run's faces (the shell's, the ribbons' copies)
    // share their loops' outlines: each outlined once.
    const KROTopClassifierScope outlines;
    // The wire laid onto the shell.
    KROLayDownOperator layDown(_factory, _wire, _shell, laidJournal.get());
    layDown.Run();
    const KROLayDownDiagnostic diagnostic = layDown.GetDiagnostic();
    if (diagnostic == KROLayDownNoResult || diagnostic == KROLayDownUnmatched) RaiseInput(35, "TopOpInNotLyingOn");
    KROBody* laid = layDown.GetResult();
    if (laid != _wire) scratch.push_back(laid);
    KROWire* laidWire = static_cast<KROWire*>(laid->GetDomain(1));
    double value = 0.0;
    KROBody* result = nullptr;
    if (_law->IsConstant(&value) && value < _factory->GetResolution(0)) {
      // No distance: the laid wire, each edge made from the laid edge it
      // copies (and so from its guiding edge).
      result = CopyOf(laid);
      if (laidJournal) {
        steps.emplace_back(new KROPLXJournalList);
        ReportCopiedEdges(steps.back().get(), laid, result);
      }
    } else {
      result = Parallels(laidWire, scratch, steps);
    }
    if (result) result->Completed(0, "");
    // Each scratch body once, the result kept.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    for (KROBody* b : scratch)
      if (b && b != result) topo.RemoveBody(b);
    scratch.clear();
    _result = result;
    if (result && laidJournal) {
      std::vector<const KROPLXJournalList*> chain;
      for (auto it = steps.rbegin(); it != steps.rend(); ++it) chain.push_back(it->get());
      chain.push_back(laidJournal.get());
      ReportFromGuides(result, chain);
    }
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

KROBody* KROTopParallelCx2::Parallels(KROWire* laidWire, std::vector<KROBody*>& scratch,
                                      std::vector<std::unique_ptr<KROPLXJournalList>>& steps) {
  const bool journaled = GetJournal() != nullptr;
  // The pieces' parallels report their edges from the laid edges, the
  // joining its copies from what they copy.
  if (journaled) steps.emplace_back(new KROPLXJournalList);
  KROPLXJournalList* rolled = journaled ? steps.back().get() : nullptr;
  KROWireAnalysis analysis(laidWire, _law);
  KROBody* split = analysis.SplitToG1Wires(_factory);
  scratch.push_back(split);
  const int32_t count = split->GetNbDomains();
  const bool closed = laidWire->IsClosed() != 0;
  const bool smooth = count == 1 && (!closed || analysis.IsG1());
  KROPLXJournalList* journal = rolled;
  const short side = _side == 1 ? 1 : (_side == -1 ? -1 : 0);
  KROShell* shell = static_cast<KROShell*>(_shell->GetDomain(1));
  // Each piece a body of its own over the laid wire's edges; its parallel.
  std::vector<KROBody*> pieces, parallels;
  int32_t offset = 0;
  for (int32_t l = 1; l <= count; ++l) {
    KRODomain* wire = split->GetDomain(l);
    KROListPtrKROCell edges;
    std::vector<int16_t> orientations;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      edges.Append(wire->GetCell(i, &o));
      orientations.push_back(o);
    }
    KROBody* piece = KROTopBodyTools::BuildBody(_factory, edges, orientations.data(), nullptr, KROBodyFreezeOff);
    scratch.push_back(piece);
    KROBody* parallel = _factory->CreateBody();
    {
      KROParallelInit init(nullptr, parallel, piece, static_cast<KROWire*>(piece->GetDomain(1)), _shell, shell, _law,
                           _edgeLaws.empty() ? nullptr : _edgeLaws.data() + offset, side);
      KROWireTopOp driver(_factory, journal, parallel);
      driver.Append(&init);
      driver.Run(0);
      if (parallel->GetNbDomains() > 1 && count >= 2 && !WireEndsAccepted(parallel))
        (new KROTopOpIntError(48, "TopOpIntCornerTooManySolutions", KRO_BREPOPS_CATALOG))
            ->Throw(__FILE__, __LINE__, nullptr);
    }
    offset += wire->GetNbCellUses();
    if (parallel->GetNbDomains() == 0) {
      scratch.push_back(parallel);
      continue;
    }
    pieces.push_back(piece);
    parallels.push_back(parallel);
  }
  const size_t n = parallels.size();
  if (n == 0) return nullptr;
  if (smooth) return parallels.front();
  for (KROBody* p : parallels) scratch.push_back(p);
  if (journaled) steps.emplace_back(new KROPLXJournalList);
  journal = journaled ? steps.back().get() : nullptr;
  // The extensions closing the gaps at the corners.
  std::vector<KROBody*> starts(n, nullptr), ends(n, nullptr);
  for (size_t l = 0; l + 1 < n; ++l)
    ComputeExtrapol(_factory, _shell, pieces[l], pieces[l + 1], _law, side, parallels[l], parallels[l + 1], ends[l],
                    starts[l + 1], journal);
  if (closed)
    ComputeExtrapol(_factory, _shell, pieces[n - 1], pieces[0], _law, side, parallels[n - 1], parallels[0],
                    ends[n - 1], starts[0], journal);
  // Straight parallels meeting end to start at every corner are chained
  // at once; else corner by corner.
  if (KROBody* joined = JoinStraightParallels(_factory, starts, parallels, ends, closed, journal)) {
    for (size_t l = 0; l < n; ++l) {
      scratch.push_back(starts[l]);
      scratch.push_back(ends[l]);
    }
    return joined;
  }
  for (size_t l = 0; l < n; ++l) {
    scratch.push_back(starts[l]);
    scratch.push_back(ends[l]);
    AssWire(_factory, starts[l], parallels[l], ends[l], journal);
    scratch.push_back(parallels[l]);
  }
  // Trimmed against each other, in order; a closed wire of one piece
  // against itself.
  KROBody* accumulated = parallels[0];
  for (size_t l = 1; l < n; ++l) {
    KROBody* trimmed = nullptr;
    TrimParallel(_factory, _shell, pieces[l - 1], pieces[l], _law, side, closed && l == n - 1 ? 1 : 0, accumulated,
                 parallels[l], trimmed, journal);
    scratch.push_back(trimmed);
    accumulated = trimmed;
  }
  if (n == 1 && closed) {
    KROBody* trimmed = nullptr;
    TrimParallel(_factory, _shell, pieces[0], pieces[0], _law, side, 0, accumulated, accumulated, trimmed, journal);
    scratch.push_back(trimmed);
    accumulated = trimmed;
  }
  for (size_t k = 0; k < scratch.size(); ++k)
    if (scratch[k] == accumulated) scratch[k] = nullptr;
  return accumulated;
}

bool KROTopParallelCx2::WireEndsAccepted(KROBody* parallel) const {
  // Every end of a wire lies on the shell's free border, but the first
  // wire's start and the last wire's end (at the piece's ends).
  KROListPtrKROCell border;
  KROTopBodyTools::GetDomainBoundingCells(_shell, 1, _shell->GetDomain(1), border);
  const double res = _factory->GetResolution(0);
  auto onBorder = [&](KROVertex* v) {
    const KROMathPoint p = v->GetPoint()->GetMathPoint();
    for (int32_t i = 1; i <= border.Size(); ++i) {
      KROEdge* e = static_cast<KROEdge*>(border[i]);
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      KRODistanceMinPtCrv nearest(_factory, p, e->GetCurve());
      nearest.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
      nearest.Run();
      if (nearest.GetNumberOfSolutions() > 0 && nearest.GetDistance(1) <= res) return true;
    }
    return false;
  };
  const int32_t n = parallel->GetNbDomains();
  for (int32_t d = 1; d <= n; ++d) {
    KROWire* w = KROKindCast<KROWire>(parallel->GetDomain(d));
    KROVertex *s = nullptr, *e = nullptr;
    if (!w) continue;
    w->GetExtremities(&s, &e);
    if (!s || !e) continue;
    if (d > 1 && !onBorder(s)) return false;
    if (d < n && !onBorder(e)) return false;
  }
  return true;
}

void KROTopParallelCx2::ReportFromGuides(KROBody* result, const std::vector<const KROPLXJournalList*>& steps) const {
  KROPLXJournalList* caller = GetJournal();
  KRODomain* guide = _wire->GetDomain(1);
  KROListPtrKROCell edges;
  result->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    // The origins at each step back, each once.
    KROListPtrKROGeometry reached;
    reached.Append(edges[i]);
    for (const KROPLXJournalList* step : steps) {
      KROListPtrKROGeometry before;
      for (int32_t k = 1; k <= reached.Size(); ++k) {
        const KROListPtrKROGeometry firsts = step->FindFirsts(reached[k]);
        for (int32_t g = 1; g <= firsts.Size(); ++g)
          if (!before.Locate(firsts[g])) before.Append(firsts[g]);
      }
      reached = before;
    }
    KROListPtrKROGeometry guides;
    for (int32_t k = 1; k <= reached.Size(); ++k) {
      const KROCell* cell = KROKindCast<KROCell>(reached[k]);
      if (cell && cell->GetDimension() == 1 && guide->GetCellRank(cell) > 0) guides.Append(reached[k]);
    }
    if (guides.Size() == 0) continue;
    KROListPtrKROGeometry made;
    made.Append(edges[i]);
    caller->Report(21, guides, made);
  }
}

void KROTopParallelCx2::ReportCopiedEdges(KROPLXJournalList* journal, KROBody* body, KROBody* copy) {
  if (!journal || !copy || body == copy || body->GetNbDomains() != copy->GetNbDomains()) return;
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* from = body->GetDomain(d);
    KRODomain* to = copy->GetDomain(d);
    if (!from || !to || from->GetLowDimension() != 1 || from->GetNbCellUses() != to->GetNbCellUses()) continue;
    for (int32_t i = 1; i <= from->GetNbCellUses(); ++i) {
      KROListPtrKROGeometry guides, made;
      guides.Append(from->GetCell(i));
      made.Append(to->GetCell(i));
      journal->Report(21, guides, made);
    }
  }
}

void KROTopParallelCx2::Report(KROBody* result) {
  KROPLXJournalList* journal = GetJournal();
  if (!journal || !result) return;
  // The ends of an open result wire come from the ends of the input wire.
  KROWire* input = static_cast<KROWire*>(_wire->GetDomain(1));
  KROVertex* ends[2] = {nullptr, nullptr};
  input->GetExtremities(&ends[0], &ends[1]);
  for (int32_t d = 1; d <= result->GetNbDomains(); ++d) {
    KROWire* wire = KROKindCast<KROWire>(result->GetDomain(d));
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
  if (count == 0) return 1;
  errors = new KROError*[found.size()];
  for (size_t i = 0; i < found.size(); ++i) errors[i] = found[i];
  return 0;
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
