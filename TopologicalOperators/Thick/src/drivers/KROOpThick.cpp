// The per-body thickness driver: one domain driver per domain, their
// results united.
#include "KROOpThick.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROhkBorderMapping.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROTopologicalOperator.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtilAttrib.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROOpThick";
// The unit's row in the debug pilot's table.
const int kRow = 5;

std::vector<KROFace*> FacesOf(const KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= cells.Size(); ++i) faces.push_back(static_cast<KROFace*>(cells[i]));
  return faces;
}

// The volumes of a domain and of a body, as journal lists.
void AppendVolumes(const KRODomain* domain, KROListPtrKROGeometry& volumes) {
  KROListPtrKROCell cells;
  domain->GetAllCells(cells, 3);
  for (int32_t i = 1; i <= cells.Size(); ++i) volumes.Append(cells[i]);
}
}  // namespace

KROOpThick::KROOpThick(KROBody* body, KROhkDbgPilot* debugPilot) : _body(body) {
  KROhkDbgPilot* pilot = debugPilot ? debugPilot : KROhkDbgPilot::Get();
  if (pilot->GetDbg(kRow))
    KROPLXOutput::std_out << " KROOpThick::constructeur - entree, iBody=" << (body ? body->GetPersistentTag() : 0)
                          << "\n";
  if (!body) KROhkFail(1001, kUnit);
  _context = std::make_unique<KROhkContext>(body, 1, debugPilot);
  const std::vector<KROFace*> faces = FacesOf(body);
  if (faces.empty()) KROhkFail(1006, kUnit);
  const int32_t key = _context->GetKey(KROhkContext::FaceOffsetKey);
  for (KROFace* face : faces) {
    if (!face->IsValid()) KROhkFail(1005, kUnit);
    face->PutAttribute(key, 0.0);
  }
  KROhkUtilAttrib::CreateInitEdgeReps(_context.get(), body);
}

KROOpThick::~KROOpThick() = default;

int32_t KROOpThick::LocateFace(KROFace* face) const { return _openings ? _openings->Locate(face) : 0; }

namespace {
// The active report items of a journal, its sub-journals' in order.
void ActiveReports(const KROPLXJournalList* list, std::vector<const KROPLXJournalItem*>& out) {
  for (const KROPLXJournal* c = list->Next(); c; c = list->Next(c)) {
    if (const KROPLXJournalItem* it = c->CastToReportItem()) {
      if (it->IsActive()) out.push_back(it);
    } else if (const KROPLXJournalList* sub = c->CastToReportList()) {
      ActiveReports(sub, out);
    }
  }
}
}  // namespace

void KROOpThick::Run() {
  if (_result) return;
  if (!_context) KROhkFail(1001, kUnit);
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (dbg) out << "KROOpThick::Run() - Entree " << "\n";
  KROGeoFactory* factory = _context->GetFactory();
  // What a failed run made goes, with the context and the attributes it
  // put on the input.
  KROFactoryTransaction made(factory);
  // The reports of the domains run before a failing one name what the
  // failure takes away: they go too.
  const int reported = _journal ? _journal->GetNbChildren() : 0;
  KROScopeExit failed(KROOnError, [&] {
    if (dbg) out << "KROOpThick::Run - BLOC KROCatchOthers" << "\n";
    _borderMapping.reset();
    _context.reset();
    while (_journal && _journal->GetNbChildren() > reported) delete _journal->GetChild(_journal->GetNbChildren());
  });
  if (_context->GetPilot().GetTouchAllCells()) KROhkUtilAttrib::TouchAllInputCells(_context.get());
  KROBody* united = nullptr;
  for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
    KRODomain* domain = _body->GetDomain(i);
    KROBody* result = nullptr;
    {
      KROManThick driver(_context.get(), domain);
      driver.SetJournal(_journal, _offsetType, _offsetInfo, _reportedFaceKey);
      // The skins after the first go into the first one's body, a shell
      // each: their border mappings name the cells of that body (a union
      // would make new ones).
      const bool skin = domain->GetLowDimension() == 2;
      if (skin) driver.SetResultBody(united);
      driver.Run();
      result = driver.GetResult();
      if (skin) {
        std::unique_ptr<KROhkBorderMapping> mapping = driver.TakeBorderMapping();
        if (!_borderMapping)
          _borderMapping = std::move(mapping);
        else if (mapping)
          _borderMapping->Append(*mapping);
      }
    }
    if (dbg) out << "KROOpThick::Run() - resulist[" << i - 1 << "] = tag " << result->GetPersistentTag() << "\n";
    if (result == united) continue;
    if (_journal && domain->GetLowDimension() == 3) {
      // The domain's volumes became the result's.
      KROListPtrKROGeometry before, after;
      AppendVolumes(domain, before);
      KROListPtrKROCell volumes;
      result->GetAllCells(volumes, 3);
      for (int32_t k = 1; k <= volumes.Size(); ++k) after.Append(volumes[k]);
      if (before.Size() && after.Size()) _journal->Report(KROPLXJournal::Modification, before, after);
    }
    if (!united) {
      united = result;
      continue;
    }
    // The union reports about the domains' bodies in a journal of its own:
    // the cells it names as old that no report made yet (edges and
    // vertices of a domain's body; the face reps reported its faces) are
    // reported made first, so that its reports follow from the runs'.
    std::unique_ptr<KROPLXJournalList> unionJournal;
    if (_journal) unionJournal = std::make_unique<KROPLXJournalList>();
    KROTopologicalOperator op(factory, unionJournal.get());
    united->Freeze();
    result->Freeze();
    KROBody* both = op.Union(united, result);
    if (_journal) {
      std::unordered_set<const KROGeometry*> made;
      std::vector<const KROPLXJournalItem*> items;
      ActiveReports(_journal, items);
      for (const KROPLXJournalItem* it : items)
        for (int32_t k = 1; k <= it->GetNewObjects().Size(); ++k) made.insert(it->GetNewObjects()[k]);
      items.clear();
      ActiveReports(unionJournal.get(), items);
      KROListPtrKROGeometry none, news;
      for (const KROPLXJournalItem* it : items)
        for (int32_t k = 1; k <= it->GetOldObjects().Size(); ++k) {
          KROGeometry* g = it->GetOldObjects()[k];
          const KROCell* cell = dynamic_cast<const KROCell*>(g);
          if (!cell || _body->HoldsCell(cell) || !made.insert(g).second) continue;
          news.Append(g);
        }
      if (news.Size()) _journal->Report(KROPLXJournal::Creation, none, news);
      _journal->InsertJournal(unionJournal.release());
    }
    if (dbg) out << "KROOpThick::Run() -> resultat curbody = tag " << both->GetPersistentTag() << "\n";
    op.RemoveBody(result, 0);
    op.RemoveBody(united, 0);
    united = both;
  }
  _result = united;
  made.Commit();
  if (dbg)
    out << "KROOpThick::Run - Body resultant = tag " << (_result ? _result->GetPersistentTag() : 0) << "\n"
        << "KROOpThick::Run() - Sortie " << "\n";
}

void KROOpThick::ReportUntouchedFaces(KROOpThick* const* drivers, int count, int32_t reportedFaceKey,
                                      KROPLXJournalList* journal) {
  if (!journal || count < 1 || !drivers[0] || !drivers[0]->_body) return;
  KROBody* result = drivers[0]->_result;
  for (KROFace* face : FacesOf(drivers[0]->_body)) {
    bool touched = false;
    for (int k = 0; k < count && !touched; ++k)
      if (drivers[k] && drivers[k]->_context &&
          KROhkUtilAttrib::GetTouchFlag(drivers[k]->_context.get(), face) != 0)
        touched = true;
    if (touched || (reportedFaceKey && face->HasAttribute(reportedFaceKey))) continue;
    // A face the result took over is kept, not deleted.
    if (result && result->HoldsCell(face))
      journal->ReportKeep(face);
    else
      journal->ReportDeletion(face);
  }
}
