// Hybrid intersection. The pairs of domains: both restricted (checked), one
// restricted (the other body's domains of the right dimension), or none
// (every shell of each body, a lump contributing the shells of its volumes,
// against every one of the other; wires by their domains). Each pair goes to
// the kernel's intersection; the domains of the body it answers move into
// the result body and that body goes. A failure cleans the kernel's
// temporary data from both bodies and is raised again; the run then stays
// undone and the operator's deletion removes what it made.
#include "KROHybIntersect.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROVertex.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybOperatorImp.h"
#include "KROHybTools.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROPoint.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"

KROHybIntersectDomains::~KROHybIntersectDomains() = default;

namespace {

enum class PairKind { ShellShell, WireShell, WireWire };

using kro_hyb::DomainsOf;
using kro_hyb::HighestDimension;
using kro_hyb::ShellsOf;

class KROHybIntersect : public KROHybOperatorImp, public KROHybIntersectDomains {
 public:
  KROHybIntersect(KROGeoFactory* factory, KROBody* first, KROBody* second, KROPLXJournalList* journal, PairKind kind)
      : KROHybOperatorImp(factory, journal),
        _FirstBody(first),
        _SecondBody(second),
        _FirstInputBody(first),
        _SecondInputBody(second),
        _Kind(kind) {
    static const char* const ids[] = {"IntersectShellShell", "IntersectWireShell", "IntersectWireWire"};
    SetOperatorId(ids[static_cast<int>(kind)]);
  }
  ~KROHybIntersect() override = default;

  void SetFirstDomainToIntersect(KRODomain* domain) override { _FirstDomain = domain; }
  void SetSecondDomainToIntersect(KRODomain* domain) override { _SecondDomain = domain; }

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    {
      KROScopeExit clean(KROOnError, [&] {
        GetTopoOperator()->CleanTemporaryBoolean(_FirstInputBody);
        GetTopoOperator()->CleanTemporaryBoolean(_SecondInputBody);
      });
      GetTopoOperator()->SetEdgeReporting(1);
      if (IsDumpActive()) {
        KROPLXOutput::std_out << " --- Dump Input Bodies --- " << *GetOperatorId() << "\n";
        GetTopoOperator()->Dump(_FirstBody);
        GetTopoOperator()->Dump(_SecondBody);
      }
      ChoosePairs();
    }
    _FirstBody = nullptr;
    JoinWires();
    JoinPoints();
    MakeReport();
    SetRunDone(1);
  }

  KROBody* GetResult() override { return KROHybOperatorImp::GetResult(); }

 protected:
  void SetInputsToReportChecker() override {
    GetReportChecker()->AddInputBody(_FirstInputBody, 0);
    GetReportChecker()->AddInputBody(_SecondInputBody, 0);
    if (GetExternalReport() && GetTargetBody()) {
      GetExternalReport()->ReportCopy(41, _FirstInputBody, GetTargetBody());
      GetExternalReport()->ReportCopy(41, _SecondInputBody, GetTargetBody());
    }
  }

 private:
  int K1() const { return _Kind == PairKind::ShellShell ? 2 : 1; }
  int K2() const { return _Kind == PairKind::WireWire ? 1 : 2; }

  void ChoosePairs() {
    const int k1 = K1(), k2 = K2();
    if (_FirstDomain && _SecondDomain) {
      if (_FirstDomain->GetLowDimension() != k1 || _SecondDomain->GetLowDimension() != k2) KRO_HYB_RAISE_INPUT(0x20002);
      Compute(_FirstDomain, _SecondDomain);
    } else if (_FirstDomain) {
      if (_FirstDomain->GetLowDimension() != k1) KRO_HYB_RAISE_INPUT(0x20002);
      for (KRODomain* d : DomainsOf(_SecondBody, k2)) Compute(_FirstDomain, _SecondDomain = d);
    } else if (_SecondDomain) {
      for (KRODomain* d : DomainsOf(_FirstBody, k1)) {
        _FirstDomain = d;
        if (_SecondDomain->GetLowDimension() != k2) KRO_HYB_RAISE_INPUT(0x20002);
        Compute(_FirstDomain, _SecondDomain);
      }
    } else {
      const std::vector<KRODomain*> firsts = k1 == 2 ? ShellsOf(_FirstBody) : DomainsOf(_FirstBody, 1);
      for (KRODomain* a : firsts) {
        const std::vector<KRODomain*> seconds = k2 == 2 ? ShellsOf(_SecondBody) : DomainsOf(_SecondBody, 1);
        for (KRODomain* b : seconds) Compute(_FirstDomain = a, _SecondDomain = b);
      }
    }
  }

  int Compute(KRODomain* d1, KRODomain* d2) {
    static const char* const titles[][2] = {{" --- Intersection Shell-Shell : Shell1 ", " Shell2 "},
                                            {" --- New Intersection Wire-Shell : Wire ", " Shell "},
                                            {" --- New Intersection Wire-Wire : Wire1 ", " Wire2 "}};
    const int k = static_cast<int>(_Kind);
    if (IsDumpActive())
      KROPLXOutput::std_out << titles[k][0] << d1->GetPersistentTag() << titles[k][1] << d2->GetPersistentTag()
                            << "\n";
    KROTopologicalOperator* top = GetTopoOperator();
    top->SetFreezeResultBody(0);
    KROBody* found = nullptr;
    switch (_Kind) {
      case PairKind::ShellShell:
        found = top->IntersectShells(d1, d2, _FirstBody, _SecondBody);
        break;
      case PairKind::WireShell:
        found = top->IntersectWireShell(d1, d2, _FirstBody, _SecondBody);
        break;
      case PairKind::WireWire:
        found = top->IntersectWires(d1, d2, _FirstBody, _SecondBody);
        break;
    }
    int n = 0;
    if (found) {
      n = found->GetNbDomains();
      std::vector<KRODomain*> domains;
      for (int32_t i = 1; i <= n; ++i) domains.push_back(found->GetDomain(i));
      for (KRODomain* d : domains) {
        GetTargetBody()->AddDomain(d);
        found->RemoveDomain(d);
      }
      top->RemoveBody(found);
    }
    if (IsDumpActive()) KROPLXOutput::std_out << "      --- Nombre de Domaines solutions apres Intersect = " << n << "\n";
    return n;
  }

  // The kernel answers a wire per piece of curve (a circle met across two
  // faces comes in two halves): wires of the result whose ends meet (the
  // same vertex, or two within the resolution, merged) are chained into
  // one, a wire whose two ends meet is closed. Vertex merges are not
  // reported: the result's cells are reported once they are final.
  void JoinWires() {
    KROBody* target = GetTargetBody();
    KROTopologicalOperator* top = GetTopoOperator();
    const int reporting = top->GetVertexReporting();
    top->SetVertexReporting(0);
    for (bool joined = true; joined;) {
      joined = false;
      const std::vector<KRODomain*> wires = DomainsOf(target, 1);
      for (size_t i = 0; i < wires.size() && !joined; ++i) {
        for (size_t j = 0; j < wires.size() && !joined; ++j) {
          KROEdge *fa, *la, *fb, *lb;
          KROVertex *sa, *ea, *sb, *eb;
          if (!kro_hyb::WireEnds(wires[i], fa, sa, la, ea)) continue;
          if (i == j) {
            if (Meet(ea, sa)) {
              wires[i]->Done();
              joined = true;
            }
            continue;
          }
          if (!kro_hyb::WireEnds(wires[j], fb, sb, lb, eb)) continue;
          const bool direct = Meet(ea, sb);
          if (!direct && !Meet(ea, eb)) continue;
          Append(wires[i], wires[j], !direct);
          target->RemoveDomain(wires[j]);
          GetFactory()->Remove(wires[j], 0);
          joined = true;
        }
      }
    }
    top->SetVertexReporting(reporting);
  }

  // A point met on two faces' boundaries (a seam, an edge between faces)
  // comes once from each: points of the result within the resolution are
  // merged into the first, and emptied point domains go.
  void JoinPoints() {
    KROBody* target = GetTargetBody();
    KROTopologicalOperator* top = GetTopoOperator();
    const int reporting = top->GetVertexReporting();
    top->SetVertexReporting(0);
    std::vector<std::pair<KRODomain*, KROVertex*>> points;
    for (KRODomain* d : DomainsOf(target, 0))
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k)
        if (KROVertex* v = dynamic_cast<KROVertex*>(d->GetCell(k))) points.emplace_back(d, v);
    std::vector<KROVertex*> kept;
    for (const auto& p : points) {
      bool met = false;
      for (KROVertex* k : kept) {
        if (!Near(k, p.second)) continue;
        p.first->RemoveCell(p.second);
        MergeVertexInto(k, p.second);
        met = true;
        break;
      }
      if (!met) kept.push_back(p.second);
    }
    for (KRODomain* d : DomainsOf(target, 0))
      if (d->GetNbCellUses() == 0) {
        target->RemoveDomain(d);
        GetFactory()->Remove(d, 0);
      }
    top->SetVertexReporting(reporting);
  }

  bool Near(KROVertex* a, KROVertex* b) const {
    KROPoint *p = a->GetPoint(), *q = b->GetPoint();
    return p && q && p->GetMathPoint().DistanceTo(q->GetMathPoint()) <= GetFactory()->GetResolution(0);
  }

  // The same vertex, or two vertices within the resolution (then merged).
  bool Meet(KROVertex* a, KROVertex* b) { return a == b || TryToMergeVertices(a, b) != nullptr; }

  // Moves the edges of `from` to the end of `to`, in reverse order and
  // orientation when asked.
  static void Append(KRODomain* to, KRODomain* from, bool reverse) {
    std::vector<std::pair<KROCell*, int16_t>> uses;
    for (int32_t k = 1; k <= from->GetNbCellUses(); ++k) {
      int16_t o = 1;
      KROCell* e = from->GetCell(k, &o);
      uses.emplace_back(e, o);
    }
    if (reverse) {
      std::reverse(uses.begin(), uses.end());
      for (auto& u : uses) u.second = static_cast<int16_t>(-u.second);
    }
    for (auto& u : uses) from->RemoveCell(u.first);
    for (auto& u : uses) to->AddCell(u.first, u.second);
  }

  // Every reportable cell of the result is reported as created from each
  // cell of the inputs that the kernel recorded it lies on (from nothing
  // when it recorded none), vertex domains and their points included.
  void MakeReport() {
    KROBody* target = GetTargetBody();
    if (!GetReport()) return;
    KROListPtrKROCell cells;
    target->GetAllCells(cells);
    for (int i = 1; i <= cells.Size(); ++i) {
      KROCell* c = cells[i];
      if (!IsCellToReport(c, target)) continue;
      KROListPtrKROCell supports;
      GetTopoOperator()->GetAllCellSupports(c, supports);
      bool named = false;
      for (int k = 1; k <= supports.Size(); ++k) {
        KROCell* s = supports[k];
        if (!s || (!_FirstInputBody->HoldsCell(s) && !_SecondInputBody->HoldsCell(s))) continue;
        kro_hyb::ReportItem(GetReport(), 21, s, c);
        named = true;
      }
      if (!named) Report(21, nullptr, c, nullptr, target);
    }
  }

  KROBody* _FirstBody;
  KROBody* _SecondBody;
  KROBody* _FirstInputBody;
  KROBody* _SecondInputBody;
  KRODomain* _FirstDomain = nullptr;
  KRODomain* _SecondDomain = nullptr;
  PairKind _Kind;
};

}  // namespace

KROHybOperator* CreateHybIntersect(KROGeoFactory* factory, KROBody* first, KROBody* second,
                                   KROPLXJournalList* journal) {
  if (!factory || !first || !second) return nullptr;
  if (first == second) KRO_HYB_RAISE_INPUT(0x20002);
  for (KROBody* b : {first, second}) {
    if (!factory->IsValidObject(b)) KRO_HYB_RAISE_INPUT(0x20002);
  }
  const int d1 = HighestDimension(first), d2 = HighestDimension(second);
  auto shellish = [](int d) { return d == 2 || d == 3; };
  KROHybIntersect* op = nullptr;
  if (shellish(d1) && shellish(d2))
    op = new KROHybIntersect(factory, first, second, journal, PairKind::ShellShell);
  else if (d1 == 1 && d2 == 1)
    op = new KROHybIntersect(factory, first, second, journal, PairKind::WireWire);
  else if (d1 == 1 && shellish(d2))
    op = new KROHybIntersect(factory, first, second, journal, PairKind::WireShell);
  else if (shellish(d1) && d2 == 1)
    op = new KROHybIntersect(factory, second, first, journal, PairKind::WireShell);
  else
    KRO_HYB_RAISE_INPUT(0x20002);
  return op;
}
