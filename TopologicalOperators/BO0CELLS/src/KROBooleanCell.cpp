// Cell-level boolean of two bodies.
#include "KROBooleanCell.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODisconnectClass.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROObjectArgument.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorConverter.h"
#include "KROTopOpInError.h"

namespace {
// The cell boolean's traces: written to the standard output when a trace is
// on, dropped otherwise.
bool Tracing() { return KROPLXDebug::TraceOn > 0; }
struct QuietOutput : KROPLXOutput {
  QuietOutput() { SetActive(0); }
};
KROPLXOutput& Out() {
  if (Tracing()) return KROPLXOutput::std_out;
  static QuietOutput quiet;
  return quiet;
}

void DumpBody(KROBody* body) {
  if (!Tracing()) return;
  Out() << "iBody= " << static_cast<const void*>(body) << " avec " << body->GetNbDomains() << " Domains " << "\n";
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    Out() << std::string(54, '-') << "\n" << "Domain= " << static_cast<const void*>(domain) << "[dim="
          << domain->GetLowDimension() << "]," << " avec " << domain->GetNbCellUses() << " Cells " << "\n";
    Out() << "Cellules= ";
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) Out() << static_cast<const void*>(domain->GetCell(i)) << " ";
    Out() << "\n";
  }
  Out() << std::string(58, '=') << "\n";
}

struct BoundaryUse {
  KROCell* cell;
  int16_t orientation;
  KRODomain* domain;
  bool newDomain;
};

// The old and the new objects of the item, or of every active item in the
// list and the lists nested in it.
void Gather(const KROPLXJournal* journal, std::unordered_set<const KROGeometry*>& olds,
            std::vector<const KROGeometry*>& news) {
  if (const KROPLXJournalItem* it = journal->CastToReportItem()) {
    if (!it->IsActive()) return;
    for (int k = 1; k <= it->GetOldObjects().Size(); ++k) olds.insert(it->GetOldObjects()[k]);
    for (int k = 1; k <= it->GetNewObjects().Size(); ++k) news.push_back(it->GetNewObjects()[k]);
  } else if (const KROPLXJournalList* list = journal->CastToReportList()) {
    for (const KROPLXJournal* c = list->Next(); c; c = list->Next(c)) Gather(c, olds, news);
  }
}

// Reports as deleted what the selection dropped: the pieces made by the
// cutting and the merging (reported from `first` on, `first` being the
// intersection's own list in the caller's journal), and the cells of the
// operands that stand for themselves, that no item changed and that the
// result does not hold. Among the operands' cells only those bounding at
// most one cell of their body count (the faces and the volume of a solid):
// a cell inside a domain goes with the cells it bounds.
void ReportDropped(KROPLXJournalList* report, const KROPLXJournal* first, KROBody* body1, KROBody* body2,
                   KROBody* result) {
  std::unordered_set<const KROGeometry*> changed;
  std::vector<const KROGeometry*> made;
  for (const KROPLXJournal* c = first; c; c = report->Next(c)) Gather(c, changed, made);
  std::vector<const KROGeometry*> candidates = made;
  for (KROBody* body : {body1, body2}) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, -1);
    for (int i = 1; i <= cells.Size(); ++i)
      if (cells[i]->GetNbBoundedCells(body) <= 1) candidates.push_back(cells[i]);
  }
  std::unordered_set<const KROGeometry*> seen;
  KROListPtrKROGeometry dropped;
  for (const KROGeometry* g : candidates) {
    const auto* cell = dynamic_cast<const KROCell*>(g);
    if (!cell || !seen.insert(g).second || changed.count(g) || result->HoldsCell(cell)) continue;
    dropped.Append(const_cast<KROGeometry*>(g));
  }
  if (dropped.Size() > 0) report->ReportDeletion(dropped);
}

std::vector<BoundaryUse> Boundary(KROCell* cell) {
  std::vector<BoundaryUse> out;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  int16_t o = 1, isNew = 0;
  KRODomain* d = nullptr;
  while (KROCell* b = it->Next(&o, &d, &isNew)) out.push_back({b, o, d, isNew != 0});
  return out;
}
}  // namespace

KROBooleanCell::KROBooleanCell(KROGeoFactory* factory, KROBody* body1, KROBody* body2, int32_t type,
                               KROPLXJournalList* report)
    : _factory(factory), _report(report), _body1(body1), _body2(body2), _type(type) {}

KROBooleanCell::~KROBooleanCell() {
  _factory = nullptr;
  _body1 = _body2 = nullptr;
  _result = nullptr;
}

void KROBooleanCell::Run() {
  // Operands are checked before anything is made.
  KRO_TRY {
    if (!_factory) KROCheckObjectArgument(nullptr, "factory");
    KROCheckObjectArgument(_body1, "body1", _factory);
    KROCheckObjectArgument(_body2, "body2", _factory);
  }
  KRO_CATCH(KROError, e) {
    KROTopOpErrorConverter(e);
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
  // The cell boolean works on solids: every domain of both operands a lump,
  // and at least one.
  for (KROBody* body : {_body1, _body2}) {
    bool solid = body->GetNbDomains() > 0;
    for (int32_t d = 1; d <= body->GetNbDomains() && solid; ++d) solid = body->GetDomain(d)->GetLowDimension() == 3;
    if (!solid)
      (new KROTopOpInError(7, "TopOpInInvalidDimension", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
  Out() << "Entree dans le Run de KROBooleanCell" << "\n";
  _result = nullptr;
  KROListPtrKROCell l1, l2, l3;
  // Everything the boolean makes goes again if it fails, and the result
  // with it.
  KROFactoryTransaction made(_factory);
  struct ForgetResult {
    KROBody*& result;
    const KROFactoryTransaction& made;
    ~ForgetResult() {
      if (!made.Committed()) result = nullptr;
    }
  } forget{_result, made};
  // With a caller's journal, the intersection's own list (where the cutting
  // reports its pieces) is a child of it and outlives the intersection.
  const KROPLXJournalList* cutting = nullptr;
  {
    auto inter = std::make_unique<KROInter>(_factory, _body1, _body2, _report);
    if (_report) cutting = inter->GetTopReport();
    inter->Run();
    _result = inter->GetResult();
    Disconnect(inter.get(), _body1, _body2, _result, l1, l2, l3);
  }
  Out() << "Sortie du Disconnect : " << "\n";
  Out() << "Liste 1 " << "\n";
  DumpList(l1);
  Out() << "Liste 2 " << "\n";
  DumpList(l2);
  Out() << "Liste 12 " << "\n";
  DumpList(l3);
  while (_result->GetNbDomains() > 0) {
    KRODomain* d = _result->GetDomain(1);
    while (d->GetNbCellUses() > 0) d->RemoveCell(d->GetCell(1));
    _result->RemoveDomain(d);
  }
  Out() << std::string(58, '=') << "\n" << "Dump du body resultat apres nettoyage " << "\n";
  DumpBody(_result);
  KROListPtrKROCell selection;
  switch (_type) {
    case 1:
      selection.Append(l1);
      selection.Append(l2);
      selection.Append(l3);
      Simplify(_factory, selection, _result);
      break;
    case 2:
    case 4:
      selection.Append(l3);
      break;
    case 3:
      selection.Append(l1);
      break;
    default:
      break;
  }
  BuildResultDomains(selection, _result);
  if (cutting) ReportDropped(_report, cutting, _body1, _body2, _result);
  _result->Completed(1, "KROBooleanCell");
  Out() << std::string(58, '=') << "\n" << "Dump du body resultat " << "\n";
  DumpBody(_result);
  _result->Check();
  Nettoy(_result);
  made.Commit();
  Out() << "Sortie du Run de KROBooleanCell" << "\n";
}

void KROBooleanCell::DumpList(const KROListPtrKROCell& cells) {
  if (!Tracing()) return;
  Out() << "Liste = " << static_cast<const void*>(&cells) << " [size=" << cells.Size() << "]" << "\n";
  for (int i = 1; i <= cells.Size(); ++i)
    Out() << "Cellule " << static_cast<const void*>(cells[i]) << "  [" << cells[i]->GetDimension() << "]" << "\n";
}

void KROBooleanCell::Nettoy(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  Out() << "Nombre de cellules du body resultat " << cells.Size() << "\n";
  for (int i = 1; i <= cells.Size(); ++i) cells[i]->DeleteAllAttribute();
}

void KROBooleanCell::Simplify(KROGeoFactory* factory, KROListPtrKROCell& cells, KROBody* body) {
  for (int i = 1; i <= cells.Size(); ++i) Out() << static_cast<const void*>(cells[i]) << "\n";
  int k = 1;
  while (k < cells.Size()) {
    bool merged = false;
    for (int m = k + 1; m <= cells.Size() && !merged; ++m) {
      KROCell* a = cells[k];
      KROCell* b = cells[m];
      KROCell* c = Simplify(factory, a, b, body);
      if (!c) continue;
      if (_report) {
        KROListPtrKROGeometry olds, news;
        olds.Append(a);
        olds.Append(b);
        news.Append(c);
        _report->Report(KROPLXJournal::Absorption, olds, news);
      }
      cells.RemoveValue(b);
      cells.RemoveValue(a);
      // An operand's cell the cutting left whole still belongs to its
      // (frozen) body: only the boolean's own pieces go.
      for (KROCell* old : {a, b})
        if (old->IsModifiable()) factory->Remove(old, 0);
      cells.Append(c);
      Out() << "Ajout de la cellule" << static_cast<const void*>(c) << "\n";
      Out() << "Retrait de la cellule" << static_cast<const void*>(a) << "\n";
      Out() << "Retrait de la cellule" << static_cast<const void*>(b) << "\n";
      merged = true;
    }
    if (!merged) ++k;
  }
}

KROCell* KROBooleanCell::Simplify(KROGeoFactory*, KROCell* cell1, KROCell* cell2, KROBody* body) {
  Out() << "Simplification  entre [" << static_cast<const void*>(cell1) << "," << static_cast<const void*>(cell2)
        << "]" << "\n";
  if (cell1->GetDimension() != cell2->GetDimension()) return nullptr;
  int16_t o1 = 1, o2 = 1;
  KROGeometry* g1 = cell1->GetGeometry(&o1);
  KROGeometry* g2 = cell2->GetGeometry(&o2);
  if (g1 != g2) return nullptr;
  const std::vector<BoundaryUse> b1 = Boundary(cell1), b2 = Boundary(cell2);
  Out() << "Nombre de cellules de iCell2 : " << static_cast<int>(b2.size()) << "\n";
  std::vector<KROCell*> common;
  KRODomain* common1 = nullptr;
  for (const BoundaryUse& u : b1) {
    for (const BoundaryUse& v : b2) {
      if (u.cell == v.cell) {
        common.push_back(u.cell);
        common1 = u.domain;
        break;
      }
    }
  }
  Out() << "Nombre de cellules de iCell1 : " << static_cast<int>(b1.size()) << "\n";
  if (common.empty()) return nullptr;
  Out() << "Nombre de cellules communes : " << static_cast<int>(common.size()) << "\n";
  KRODomain* common2 = nullptr;
  for (const BoundaryUse& v : b2) {
    if (std::find(common.begin(), common.end(), v.cell) != common.end()) {
      common2 = v.domain;
      break;
    }
  }
  const int16_t location = (common1 && common1->GetLocation() == -1) || (common2 && common2->GetLocation() == -1) ? -1 : 1;
  const int16_t dim = cell1->GetDimension();
  KROCell* merged = body->CreateCell(dim);
  // The merged cell stands on the geometry of the two cells it replaces.
  if (g1) merged->SetGeometry(g1, o1);
  // The two domains sharing the common cells join into one, unless every
  // cell of both is common: a cell nested in the other's cavity and bounded
  // by it whole (a ball inside the other solid) leaves nothing of them, and
  // an empty inner shell would come first.
  bool joined = false;
  for (const auto* walk : {&b1, &b2})
    for (const BoundaryUse& u : *walk)
      if ((u.domain == common1 || u.domain == common2) && std::find(common.begin(), common.end(), u.cell) == common.end())
        joined = true;
  KRODomain* domain = nullptr;
  if (joined) {
    domain = body->CreateDomain(static_cast<int16_t>(dim - 1), dim, location);
    merged->AddDomain(domain);
  }
  for (const auto* walk : {&b1, &b2}) {
    KRODomain* commonDomain = walk == &b1 ? common1 : common2;
    KRODomain* current = nullptr;
    for (const BoundaryUse& u : *walk) {
      if (u.domain == commonDomain) {
        if (std::find(common.begin(), common.end(), u.cell) == common.end())
          merged->AddBoundingCell(u.cell, u.orientation, domain, nullptr);
        continue;
      }
      if (u.newDomain || !current) {
        current = body->CreateDomain(static_cast<int16_t>(dim - 1), dim, u.domain->GetLocation());
        merged->AddDomain(current);
      }
      merged->AddBoundingCell(u.cell, u.orientation, current, nullptr);
    }
  }
  return merged;
}
