// Search of a vertex on faces.
#include "KROSearchPointOnFaces.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROFactoryTransaction.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

// A face that passed the box test. The tag is copied from the surface so that sorting and lookup
// compare plain integers, and faces lying on one surface end up side by side.
struct Candidate {
  KROFace* face;
  KROSurface* surface;
  long index;  // in the caller's list, from 1
  int32_t surfaceTag;
};

// A candidate face together with a point on its surface. The pointer aims into the candidate
// vector, which therefore must not grow or be reordered once the first of these is stored.
struct Found {
  const Candidate* candidate;
  KROPointOnSurface* point;
};

}  // namespace

// Tries three ways in turn and stops at the first that succeeds: a boundary edge reached through a
// pcurve of the vertex's geometry, then the points on surfaces positioned in their faces, then the
// plain point included in each surface. A face index still 0 is the sign of failure, since param
// may have been written for a point that its face then rejected. Only the first way sets edge and
// curveParam.
void KROSearchPointOnFaces(KROGeoFactory* factory, const KROListPtrKROFace* faces, KROVertex* vertex,
                           KROSurParam* param, long* faceIndex, KROCrvParam* curveParam, KROEdge** edge) {
  if (faceIndex) *faceIndex = 0;
  if (edge) *edge = nullptr;
  if (!factory) return;
  // 1. Resolution and the vertex's point.
  const double r = factory->GetResolution(0);
  KROPoint* geometry = vertex ? vertex->GetPoint() : nullptr;
  const KROMathPoint P = geometry ? geometry->GetMathPoint() : KROMathPoint();
  // 2-3. Candidate faces whose box holds P, sorted by the tags of their surfaces.
  std::vector<Candidate> cands;
  // The list counts from 1, and a null list simply gives no candidates.
  for (int i = 1; faces && i <= faces->Size(); ++i) {
    KROFace* f = (*faces)[i];
    if (!f || !f->GetSurface()) continue;
    KROMathBox box;
    f->GetBoundingBox(box);
    if (!box.IsContaining(P, r)) continue;
    cands.push_back({f, f->GetSurface(), static_cast<long>(i), f->GetSurface()->GetPersistentTag()});
  }
  if (cands.empty()) return;
  // Stability keeps faces of the same surface in the caller's order, so the earlier one is tried
  // first.
  std::stable_sort(cands.begin(), cands.end(),
                   [](const Candidate& a, const Candidate& b) { return a.surfaceTag < b.surfaceTag; });
  // Finds the run of candidates on a surface by binary search. It is valid only because the vector
  // is sorted by the same tag; the probe needs nothing but its tag.
  auto ofSurface = [&](const KROSurface* s) {
    const int32_t tag = s->GetPersistentTag();
    return std::equal_range(cands.begin(), cands.end(), Candidate{nullptr, nullptr, 0, tag},
                            [](const Candidate& a, const Candidate& b) { return a.surfaceTag < b.surfaceTag; });
  };
  KROTopologicalOperator op(factory);
  KROFactoryTransaction created(factory);  // points made on surfaces, removed at the end

  // 4. Points on the candidates' surfaces, from the vertex's geometry.
  std::vector<Found> found;
  // Pairs the point with each candidate on its surface whose 2D box holds it, and returns how many
  // were added, so that the caller can drop a point that serves no face.
  auto addPointOnSurface = [&](KROPointOnSurface* ps) {
    size_t added = 0;
    auto range = ofSurface(ps->GetSurface());
    for (auto it = range.first; it != range.second; ++it) {
      KROSurLimits box;
      it->face->Get2DBoundingBox(box);
      if (!box.IsContaining(ps->GetSurParam(), r)) continue;
      found.push_back({&*it, ps});
      ++added;
    }
    return added;
  };
  // Macro points are unfolded onto this stack, so their representations are examined from the last
  // to the first.
  std::vector<KROPoint*> stack;
  if (geometry) stack.push_back(geometry);
  bool edgeFound = false;
  while (!stack.empty() && !edgeFound) {
    KROPoint* g = stack.back();
    stack.pop_back();
    if (g->IsATypeOf(KROTypePointOnSurface)) {
      addPointOnSurface(static_cast<KROPointOnSurface*>(g));
    } else if (g->IsATypeOf(KROTypeMacroPoint)) {
      for (int i = 1; i <= g->GetNbRepresentations(); ++i) stack.push_back(g->GetRepresentation(i));
    } else if (g->IsATypeOf(KROTypePointOnCurve)) {
      KROPointOnCurve* pc = static_cast<KROPointOnCurve*>(g);
      const KROCrvParam t = pc->GetCrvParam();
      std::vector<std::pair<KROCurve*, KROCrvParam>> curves = {{pc->GetCurve(), t}};
      // The list grows while it is walked: an edge curve adds its member curves with the parameter
      // transferred to each. Hence the index loop, and the copies of curve and parameter taken
      // before push_back can move the elements.
      for (size_t k = 0; k < curves.size() && !edgeFound; ++k) {
        KROCurve* c = curves[k].first;
        const KROCrvParam tc = curves[k].second;
        if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(c)) {
          for (int m = 1; m <= ec->GetNbCurves(); ++m) {
            KROCurve* member = ec->GetCurve(m);
            KROCrvParam tm;
            ec->TransferParam(ec, tc, member, tm, 1);
            curves.push_back({member, tm});
          }
          continue;
        }
        KROPCurve* K = dynamic_cast<KROPCurve*>(c);
        if (!K) continue;
        KROSurface* S = K->GetSurface();
        KROPointOnSurface* made = factory->CreatePointOnSurface(S, K->EvalSurParam(tc));
        const size_t before = found.size();
        if (addPointOnSurface(made) == 0) {
          // No entry refers to this point, so it can go at once; one that was added must live
          // until step 5 has read it.
          factory->Remove(made, 0);
          continue;
        }
        // A boundary edge of a found face whose pcurve on S is K.
        for (size_t fi = before; fi < found.size() && !edgeFound; ++fi) {
          KROFace* face = found[fi].candidate->face;
          for (int32_t d = 1; d <= face->GetNbDomains() && !edgeFound; ++d) {
            KRODomain* loop = face->GetDomain(d);
            // Loops of other dimensions are passed over, which is what makes the cast of their
            // cells to edges below valid.
            if (!loop || loop->GetLowDimension() != 1) continue;
            for (int32_t u = 1; u <= loop->GetNbCellUses() && !edgeFound; ++u) {
              KROEdge* e = static_cast<KROEdge*>(loop->GetCell(u));
              KROEdgeCurve* eec = e->GetCurve();
              if (!eec) continue;
              KROEdgeCurveIterator it(eec);
              it.SetTargetType(KROTypePCurve);
              it.SetRepetitions(0);
              it.AppendMandatorySurface(S);
              while (KROCurve* q = it.Next()) {
                if (q != K) continue;
                KROCrvParam te;
                eec->TransferParam(K, tc, eec, te, 1);
                KROCrvParam ps, pe;
                if (!e->GetVerticesParamsOnEdgeCurve(&ps, &pe)) break;
                const KROCrvLimits lim(ps, pe, 1);
                const KROMathPoint at = eec->EvalPoint(te);
                // A parameter slightly outside the edge still counts when its point lies within
                // the resolution of either end, as happens for a vertex at the end of the edge.
                const bool inside = lim.IsContaining(te) || at.DistanceTo(eec->EvalPoint(lim.GetLow())) <= r ||
                                    at.DistanceTo(eec->EvalPoint(lim.GetHigh())) <= r;
                if (!inside) break;
                if (edge) *edge = e;
                if (curveParam) *curveParam = te;
                if (param) *param = made->GetSurParam();
                if (faceIndex) *faceIndex = found[fi].candidate->index;
                // The break leaves only the iterator loop; this flag ends the enclosing loops
                // through their conditions.
                edgeFound = true;
                break;
              }
            }
          }
        }
      }
    }
  }
  if (edgeFound) return;
  // 5. The found points positioned in their faces.
  for (const Found& fp : found) {
    const KROSurParam uv = fp.point->GetSurParam();
    if (param) *param = uv;
    const int pos = op.CalculatePosition(fp.candidate->face, uv);
    if (pos == -1 || pos == 2) {
      if (faceIndex) *faceIndex = fp.candidate->index;
      return;
    }
  }
  // 6. The plain point included in each candidate's surface.
  for (const Candidate& c : cands) {
    KROSurLimits box;
    c.face->Get2DBoundingBox(box);
    std::unique_ptr<KROInclusionPtSur> in(CreateInclusion(factory, P, c.surface, r, 0, 1));
    in->SetLimits(box);
    in->Run();
    if (in->GetNumberOfSolutions() == 0) continue;
    KROSurParam uv;
    in->GetParam(1, uv);
    if (param) *param = uv;
    if (op.CalculatePosition(c.face, uv) == -1) {
      if (faceIndex) *faceIndex = c.index;
      return;
    }
  }
}
