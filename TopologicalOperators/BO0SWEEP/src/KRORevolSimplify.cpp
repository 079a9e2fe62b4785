// A half turn of a planar profile on the axis: its first and last copies,
// on one plane through the axis, become one face by the kernel's
// simplification of the edges they share there, and the straight edges
// then meeting on one line at the axis become one edge.
#include <map>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSweep.h"
#include "KROSweepSpec.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

KROFace* KRORevol::SimplifyAcrossAxis(KROFace* first, KROFace* last) {
  KROListPtrKROCell shared, vertices, left;
  first->GetCommonBorderCells(last, shared, 1);
  if (shared.Size() == 0) return nullptr;
  for (int32_t i = 1; i <= shared.Size(); ++i) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    static_cast<KROEdge*>(shared[i])->GetVertices(&v0, &v1);
    for (KROVertex* v : {v0, v1})
      if (v && vertices.Locate(v) <= 0) vertices.Append(v);
  }
  // The result's domain holding the copies.
  KRODomain* domain = nullptr;
  for (int32_t i = 1; i <= _result->GetNbDomains() && !domain; ++i) {
    KROListPtrKROCell faces;
    _result->GetDomain(i)->GetAllCells(faces, 2);
    if (faces.Locate(first) > 0) domain = _result->GetDomain(i);
  }
  if (!domain) return nullptr;
  {
    KROPLXJournalList journal;
    KROTopologicalOperator op(_factory, &journal);
    if (op.Simplify(domain, shared, &left) != 1 || left.Size() != 1) return nullptr;
  }
  // The records of the profile edges' copies at the center's vertices,
  // by their cells, before the edges merge.
  std::map<const KROGeometry*, std::vector<kro_brepops::BrepCell*>> records;
  kro_brepops::Brep* copies = GetTable(0, 1);
  for (int32_t i = 0; copies && i < copies->GetNbOfCell(); ++i)
    if (kro_brepops::BrepCell* record = copies->GetBCell(i))
      if (KROCell* cell = record->GetBCell()) records[cell].push_back(record);
  KROPLXJournalList journal;
  KROTopologicalOperator op(_factory, &journal);
  op.Simplify(domain, vertices);
  for (int32_t i = 1; i <= journal.GetNbChildren(); ++i) {
    KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    if (!item || item->GetType() != 25 || item->GetNewObjects().Size() < 1) continue;
    auto* merged = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    for (int32_t k = 1; merged && k <= item->GetOldObjects().Size(); ++k) {
      const auto found = records.find(item->GetOldObjects()[k]);
      if (found == records.end()) continue;
      for (kro_brepops::BrepCell* record : found->second) record->SetBCell(merged);
    }
  }
  return static_cast<KROFace*>(left[1]);
}
