#include "KROSweepJournal.h"

#include "KROBody.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXOutput.h"
#include "KROSweepTrace.h"
#include "KROVertex.h"

namespace kro_brepops {

Journal::Journal(KROPLXJournalList* caller) {
  if (caller) {
    _report = new KROPLXJournalList(caller);
  } else {
    _own.reset(new KROPLXJournalList());
    _report = _own.get();
  }
}

Journal::~Journal() = default;

void Journal::Add(KROGeometry* o1, KROGeometry* o2, KROGeometry* result, bool numbered, int number) {
  if (!_report || !result) return;
  KROListPtrKROGeometry origins(2), results(1);
  if (o1) origins.Append(o1);
  if (o2) origins.Append(o2);
  results.Append(result);
  _report->Report(KROPLXJournal::Creation, origins, results, numbered ? new KROPLXJournalInfo(number) : nullptr);
}

void Journal::AddItem(KROCell* center, KROCell* profile, KROGeometry* generated) {
  Add(center, profile, generated, false, 0);
}

void Journal::AddCreation(KROGeometry* origin, KROGeometry* result) { Add(origin, nullptr, result, false, 0); }

void Journal::AddCenterEdge(int number, KROEdge* edge) { Add(nullptr, nullptr, edge, true, number); }

void Journal::AddCenterEdge(KROEdge* edge) { Add(nullptr, nullptr, edge, false, 0); }

void Journal::AddCenterVertex(int number, KROVertex* vertex) { Add(nullptr, nullptr, vertex, true, number); }

void Journal::AddNewEdge(int number, KROGeometry* geometry) { Add(nullptr, nullptr, geometry, true, number); }

void Journal::Dump() const {
  if (!SweepTraceOn() || !_report) return;
  KROPLXOutput::_std_out << "Dump du Journal Topologique de sweep:\n";
  _report->Dump(KROPLXOutput::_std_out);
}

void Journal::Transfer(const KROPLXJournalList& work, KROPLXJournalList* target, const KROBody* swept) {
  if (!target) return;
  for (const KROPLXJournal* child = work.Next(); child; child = work.Next(child)) {
    if (const KROPLXJournalList* list = child->CastToReportList()) {
      Transfer(*list, target, swept);
      continue;
    }
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item) continue;
    const int type = item->GetType();
    const KROListPtrKROGeometry& olds = item->GetOldObjects();
    const KROListPtrKROGeometry& news = item->GetNewObjects();
    if (type == KROPLXJournal::CopyInherited || type == KROPLXJournal::CopyOther) {
      target->ReportCopy(type, olds[1], news[1]);
      continue;
    }
    KROListPtrKROGeometry origins(olds);
    bool low = type == KROPLXJournal::Creation && news.Size() > 0;
    for (int32_t i = 1; low && i <= news.Size(); ++i) {
      auto* cell = dynamic_cast<const KROCell*>(news[i]);
      low = cell && cell->GetDimension() < 2;
    }
    if (low && swept) {
      KROListPtrKROGeometry others;
      for (int32_t i = 1; i <= olds.Size(); ++i) {
        auto* cell = dynamic_cast<const KROCell*>(olds[i]);
        if (!cell || !swept->HoldsCell(cell)) others.Append(olds[i]);
      }
      if (others.Size() > 0) origins = others;
    }
    target->Report(type, origins, news, item->GetInfo() ? item->GetInfo()->Copy() : nullptr);
  }
}

}  // namespace kro_brepops
