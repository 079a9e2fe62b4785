// Whether cells lie on a support, and duplicates of the edges of a wire
// that lie on a shell.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKernelErrors.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROTopCutting.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopEngineRegistry.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

using kro_platform::KROClassifier2D;
using kro_topoops::KROTopBounds;

// The support faces' classifiers, each made when a span is first cut by its
// face and kept for the other cells of the same check (the faces do not
// change while it runs).
class FaceClassifiers {
 public:
  const KROClassifier2D& Of(KROFace* face, double tolerance) {
    for (const std::pair<KROFace*, std::unique_ptr<KROClassifier2D>>& made : _made)
      if (made.first == face) return *made.second;
    _made.emplace_back(face, std::make_unique<KROClassifier2D>(face, tolerance));
    return *_made.back().second;
  }

 private:
  std::vector<std::pair<KROFace*, std::unique_ptr<KROClassifier2D>>> _made;
};

// The cells of a domain or of every domain of a body, once each; raises
// for any other object.
void CellsOf(KROGeometry* g, const char* what, KROGeoFactory* f, std::vector<KROCell*>& cells) {
  kro_topoops::KROTopCheckArgument(g, what, f);
  std::vector<const KRODomain*> domains;
  if (const KRODomain* d = dynamic_cast<const KRODomain*>(g)) {
    domains.push_back(d);
  } else if (const KROBody* b = dynamic_cast<const KROBody*>(g)) {
    for (int32_t i = 1; i <= b->GetNbDomains(); ++i) domains.push_back(b->GetDomain(i));
  } else {
    KRORaiseTopObIn("TopObInDimension", what);
  }
  for (const KRODomain* d : domains)
    for (int32_t k = 1; d && k <= d->GetNbCellUses(); ++k)
      if (KROCell* c = d->GetCell(k))
        if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
}

// An edge's geometry lies on the face: a pcurve of it on the face's
// surface whose span stays inside the face.
bool EdgeOnFace(KROGeoFactory* f, KROEdge* edge, KROFace* face, FaceClassifiers& classifiers) {
  KROSurface* surface = face->GetSurface();
  if (!surface || !edge->GetCurve()) return false;
  KROPCurve* own = kro_topoops::PCurveOfEdgeOn(edge, surface);
  // Without a pcurve of its own, an edge whose ends are off the surface
  // does not lie on it (and is not projected).
  KROVertex* ends[2] = {nullptr, nullptr};
  edge->GetVertices(&ends[0], &ends[1]);
  for (KROVertex* v : ends) {
    if (own || !v || !v->GetPoint()) continue;
    KROSurParam uv;
    double d = 0.0;
    if (!surface->GetParamOfPoint(v->GetPoint()->GetMathPoint(), uv, nullptr, &d) || d > f->GetResolution())
      return false;
  }
  KROPCurve* pc = own ? own : kro_topoops::PCurveOnSurface(f, edge, surface);
  if (!pc) return false;
  double a = 0.0, b = 0.0;
  kro_topoops::EdgeParamsOnPCurve(edge, pc, a, b);
  std::vector<double> cuts;
  std::vector<int> positions;
  kro_topoops::KROTopSplitSpanByFace(pc, a, b, face, f->GetResolution(), cuts, positions,
                                     &classifiers.Of(face, f->GetResolution()));
  const bool inside = !positions.empty() && std::all_of(positions.begin(), positions.end(), [](int p) { return p <= 0; });
  // A pcurve made only to ask goes again.
  if (pc != own && pc->GetUseCount() == 0) f->Remove(pc, 1);
  return inside;
}

// A vertex's point lies on the face's surface, inside the face.
bool VertexOnFace(KROTopologicalOperator& op, KROVertex* vertex, KROFace* face) {
  KROSurface* surface = face->GetSurface();
  KROPoint* point = vertex->GetPoint();
  if (!surface || !point) return false;
  KROSurParam uv;
  double d = 0.0;
  if (!surface->GetParamOfPoint(point->GetMathPoint(), uv, nullptr, &d)) return false;
  return d <= op.GetFactory()->GetResolution() && op.CalculatePosition(face, uv) != 1;
}

// The cell of the support the cell lies on (itself when it is a cell of the
// support or bounds one), null when none.
KROCell* SupportOf(KROTopologicalOperator& op, KROCell* cell, const std::vector<KROCell*>& support,
                   FaceClassifiers& classifiers) {
  for (KROCell* s : support)
    if (KROTopBounds(cell, s)) return cell;
  std::vector<KROTopEngineSupport> lying;
  kro_topoops::KROTopGetLyingOn(cell, lying);
  for (const KROTopEngineSupport& r : lying)
    for (KROCell* s : support)
      if (r.cell && KROTopBounds(r.cell, s)) return r.cell;
  for (KROCell* s : support) {
    KROFace* face = dynamic_cast<KROFace*>(s);
    if (!face) continue;
    if (KROEdge* e = dynamic_cast<KROEdge*>(cell)) {
      if (EdgeOnFace(op.GetFactory(), e, face, classifiers)) return face;
    } else if (KROVertex* v = dynamic_cast<KROVertex*>(cell)) {
      if (VertexOnFace(op, v, face)) return face;
    }
  }
  return nullptr;
}

}  // namespace

int KROTopologicalOperator::IsLyingOn(KROGeometry* laid, KROGeometry* support) {
  std::vector<KROCell*> cells, on;
  CellsOf(laid, "the domain or body said to lie on a support", GetFactory(), cells);
  CellsOf(support, "the support", GetFactory(), on);
  int lying = 0;
  FaceClassifiers classifiers;
  for (KROCell* c : cells)
    if (SupportOf(*this, c, on, classifiers)) ++lying;
  if (lying == 0) return 0;
  return lying == static_cast<int>(cells.size()) ? 2 : 1;
}

KROTopLyingOnDiagnostic KROTopologicalOperator::DuplicateLyingEdges(KRODomain* wire, KRODomain* shell,
                                                                    KROListPtrKROCell& toProject,
                                                                    KROListPtrKROCell& references,
                                                                    KROListPtrKROCell& results,
                                                                    KROListPtrKROCell& supports,
                                                                    KRORawColldouble& distances,
                                                                    KROBody** holder) {
  if (holder) *holder = nullptr;
  std::vector<KROCell*> cells, on;
  CellsOf(wire, "the wire whose lying edges are duplicated", GetFactory(), cells);
  CellsOf(shell, "the support", GetFactory(), on);
  std::vector<KROEdge*> edges;
  for (KROCell* c : cells)
    if (KROEdge* e = dynamic_cast<KROEdge*>(c)) edges.push_back(e);
  if (edges.empty()) KRORaiseTopObIn("TopObInDimension", "the wire whose lying edges are duplicated has no edge");
  std::vector<KROEdge*> lying;
  std::vector<KROCell*> under;
  std::vector<KROEdge*> rest;
  FaceClassifiers classifiers;
  for (KROEdge* e : edges) {
    if (KROCell* s = SupportOf(*this, e, on, classifiers)) {
      lying.push_back(e);
      under.push_back(s);
    } else {
      rest.push_back(e);
    }
  }
  if (lying.empty()) {
    for (KROEdge* e : rest) toProject.Append(e);
    return KROTopLyingOnNone;
  }
  // The lying edges, chained, copied with their vertices into a new body.
  KROListPtrKROCell chosen;
  for (KROEdge* e : lying) chosen.Append(e);
  KROBody* source = KROTopBodyTools::BuildBody(GetFactory(), chosen);
  KROBody* image = GetFactory()->CreateBody();
  if (holder) *holder = image;
  {
    KROSmartBodyDuplicator dup(source, image);
    dup.Run();
    for (size_t i = 0; i < lying.size(); ++i) {
      KROCell* copy = dup.GetDuplicateCell(lying[i]);
      references.Append(lying[i]);
      results.Append(copy);
      supports.Append(under[i]);
      distances.Append(0.0);
      KROTopEngineCell record;
      record.cell = copy;
      record.supports.push_back({under[i], 2});
      kro_topoops::KROTopRecordLyingOn(record);
    }
  }
  RemoveBody(source);
  for (KROEdge* e : rest) toProject.Append(e);
  return KROTopLyingOnSome;
}
