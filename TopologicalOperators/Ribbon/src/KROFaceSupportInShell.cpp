// The face of a shell that carries a vertex or an edge: the surface the
// cell's geometry lies on, read from the representations of a vertex's
// point or from the curves an edge curve holds, then the first face of the
// shell on that surface.
#include <vector>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROShell.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// The surface a point lies on (a point on a surface, or on a pcurve), or
// the edge curve it lies on; the first of the point's forms that gives one.
void ReadPointSupport(KROPoint* point, KROSurface*& surface, KROEdgeCurve*& edgeCurve) {
  if (!point) return;
  std::vector<KROPoint*> forms = {point};
  for (int i = 1; i <= point->GetNbRepresentations(); ++i) forms.push_back(point->GetRepresentation(i));
  for (KROPoint* p : forms) {
    if (!p) continue;
    if (auto* on = dynamic_cast<KROPointOnSurface*>(p)) {
      surface = on->GetSurface();
    } else if (auto* onEdge = dynamic_cast<KROPointOnEdgeCurve*>(p)) {
      edgeCurve = onEdge->GetEdgeCurve();
    } else if (auto* onCurve = dynamic_cast<KROPointOnCurve*>(p)) {
      if (auto* pcurve = dynamic_cast<KROPCurve*>(onCurve->GetCurve())) surface = pcurve->GetSurface();
      else if (auto* ec = dynamic_cast<KROEdgeCurve*>(onCurve->GetCurve())) edgeCurve = ec;
    }
    if (surface || edgeCurve) return;
  }
}

}  // namespace

KROFace* FindFaceSupportInShell(KROCell* cell, KROShell* shell, KROPCurve*, int16_t* geometryOrientation,
                                int16_t* faceOrientation) {
  if (!cell || !shell) return nullptr;
  KROSurface* target = nullptr;
  KROEdgeCurve* edgeCurve = nullptr;
  switch (cell->GetDimension()) {
    case 0:
      ReadPointSupport(static_cast<KROVertex*>(cell)->GetPoint(), target, edgeCurve);
      break;
    case 1:
      edgeCurve = static_cast<KROEdge*>(cell)->GetCurve();
      break;
    case 2:
      target = static_cast<KROFace*>(cell)->GetSurface();
      break;
    default:
      return nullptr;
  }
  if (!target && !edgeCurve) return nullptr;
  const int32_t count = shell->GetNbCellUses();
  for (int32_t i = 1; i <= count; ++i) {
    int16_t inShell = 1;
    KROCell* c = shell->GetCell(i, &inShell);
    if (!c || c->GetDimension() != 2) continue;
    auto* face = static_cast<KROFace*>(c);
    int16_t onSurface = 1;
    KROSurface* surface = face->GetSurface(&onSurface);
    if (!surface) continue;
    if (!target && edgeCurve && edgeCurve->GetPCurveOn(surface)) target = surface;
    if (surface != target) continue;
    if (geometryOrientation) *geometryOrientation = cell->GetGeometryOrientation();
    if (faceOrientation) *faceOrientation = static_cast<int16_t>(inShell * onSurface);
    return face;
  }
  return nullptr;
}
