// A half turn of a planar profile on the axis: its first and last copies,
// on one plane through the axis, become one face by the kernel's
// simplification of the edges they share there, and the straight edges
// then meeting on one line at the axis become one edge.
#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPLXJournalList.h"
#include "KROSweepKinds.h"
#include "KROSweepSimplify.h"
#include "KROSweepSpec.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

KROFace* KRORevolEngine::SimplifyAcrossAxis(KROFace* first, KROFace* last) {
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
  // by their cells, before the edges merge; then each merge, wherever
  // the simplification reported it in its journal, relinks them.
  kro_brepops::HeldCells held = kro_brepops::HeldCellsOf(GetTable(0, 1));
  KROPLXJournalList journal;
  KROTopologicalOperator op(_factory, &journal);
  op.Simplify(domain, vertices);
  kro_brepops::RelinkAbsorbed(journal, held);
  return static_cast<KROFace*>(left[1]);
}
