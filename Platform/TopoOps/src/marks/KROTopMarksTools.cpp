// Readers shared by the marks and disconnection services.
#include "KROTopMarksTools.h"

#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace kro_topoops {

// Answers small topology questions for its callers: which body holds a cell, where a vertex or
// point sits on an edge's curve, which faces a shell has, and whether one cell bounds another. The
// functions keep no state between calls. A missing body, parameter or shell comes back as null, 0
// or an empty list.
KROBody* KROTopBodyHolding(const KROCell* cell, KROBody* preferred, KROBody* second) {
  if (!cell || !cell->GetFactory()) return nullptr;
  for (KROBody* b : {preferred, second})
    if (b && b->GetFactory() == cell->GetFactory() && b->HoldsCell(cell)) return b;
  return KROFirstBodyHoldingCell(cell);
}

// Tries the point's own parameter, then the one the vertex has on this edge, and last inverts a 3D
// position on the curve. When it returns 0, param is left untouched.
int KROTopParamOnEdge(const KROEdge* edge, const KROVertex* vertex, const KROPointOnEdgeCurve* point, double& param) {
  KROEdgeCurve* ec = edge ? edge->GetCurve() : nullptr;
  if (!ec) return 0;
  KROCrvParam p;
  if (point && point->GetEdgeCurve() == ec) {
    point->GetParam(p);
    param = p.GetParam();
    return 1;
  }
  if (!vertex) return 0;
  if (vertex->IsOnBorder(edge) && vertex->GetParamOnEdgeCurve(const_cast<KROEdge*>(edge), p)) {
    param = p.GetParam();
    return 1;
  }
  KROPoint* vp = vertex->GetPoint();
  if (!vp) return 0;
  KROMathPoint xyz = point ? point->GetMathPoint() : vp->GetMathPoint();
  if (!ec->GetParamOfPoint(xyz, p)) return 0;
  param = p.GetParam();
  return 1;
}

void KROTopFacesOf(const KRODomain* shell, std::vector<KROFace*>& faces) {
  faces.clear();
  if (!shell) return;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
    if (KROFace* f = dynamic_cast<KROFace*>(shell->GetCell(i))) faces.push_back(f);
}

// Recurses down to the vertices, and a cell counts as bounding itself.
bool KROTopBounds(const KROCell* border, const KROCell* cell) {
  if (border == cell) return true;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* c = it->Next())
    if (KROTopBounds(border, c)) return true;
  return false;
}

}  // namespace kro_topoops
