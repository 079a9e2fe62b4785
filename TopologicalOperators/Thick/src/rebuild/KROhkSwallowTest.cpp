// Whether a face rep lies inside the matter of a uniform outward offset:
// an inner point of the face rep (met on grids over its parameter box) is
// compared with points of the input body, the foot of its projection on
// each face's surface when the foot lies in the face, and its nearest
// point on each edge. Each is a point of the input, so that the nearest
// of them bounds the distance from above: a bound below the offset by
// more than the run's tolerance proves the point inside the result.
#include "KROhkSwallowTest.h"

#include <cmath>
#include <memory>

#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROhkContext.h"
#include "KROhkFaceRep.h"

namespace {
// Positions answered by the face's position operator.
const int kInsideFace = -1;
const int kOnFaceBoundary = 2;
// The grids over a face rep's parameter box where an inner point is looked
// for, finer and finer (a face rep where none is met is not judged).
const int kGridSteps[] = {2, 3, 5, 7};

// A point strictly inside the face rep, from its grids; false when none is
// met.
bool InnerPoint(KROhkFaceRep* faceRep, KROSurParam& uv) {
  const KROSurLimits limits = faceRep->GetUVLimits();
  if (limits.IsEmpty()) return false;
  for (const int n : kGridSteps)
    for (int i = 1; i < n; ++i)
      for (int j = 1; j < n; ++j) {
        const KROSurParam p = limits.GetParamAtRatio(static_cast<double>(i) / n, static_cast<double>(j) / n);
        if (faceRep->PointIsInside(p) >= 1) {
          uv = KROSurParam(p.GetU(), p.GetV(), faceRep->GetSurface());
          return true;
        }
      }
  return false;
}
}  // namespace

KROhkSwallowTest::KROhkSwallowTest(KROhkContext* context, KRODomain* domain) : _context(context) {
  if (!context || !domain) return;
  KROListPtrKROCell faces, edges;
  domain->GetAllCells(faces, 2);
  domain->GetAllCells(edges, 1);
  const int32_t key = context->GetKey(KROhkContext::FaceOffsetKey);
  const double tolerance = context->GetTolerance();
  double common = 0;
  bool uniform = faces.Size() > 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* face = static_cast<KROFace*>(faces[i]);
    _faces.push_back(face);
    double d = 0;
    if (!face->GetAttribute(key, d) || d <= tolerance || (i > 1 && std::abs(d - common) > tolerance)) uniform = false;
    common = d;
  }
  for (int32_t i = 1; i <= edges.Size(); ++i) _edges.push_back(static_cast<KROEdge*>(edges[i]));
  if (uniform) _offset = common;
}

double KROhkSwallowTest::DistanceBound(const KROMathPoint& point) const {
  KROGeoFactory* factory = _context->GetFactory();
  double best = -1;
  const auto keep = [&best](double d) {
    if (best < 0 || d < best) best = d;
  };
  for (KROFace* face : _faces) {
    KROSurface* surface = face->GetSurface();
    if (!surface) continue;
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    KRODistanceMinPtSur nearest(factory, point, surface, box.IsEmpty() ? nullptr : &box);
    nearest.Run();
    if (nearest.GetNumberOfSolutions() < 1) continue;
    const KROSurParam foot = nearest.GetParam();
    std::unique_ptr<KROPositionPtFaceOperator> position(KROCreatePositionPtFaceOperator(factory, foot, face));
    if (!position) continue;
    position->Run();
    const int where = position->GetPosition();
    if (where == kInsideFace || where == kOnFaceBoundary) keep(surface->EvalPoint(foot).DistanceTo(point));
  }
  for (KROEdge* edge : _edges) {
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam start, end;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&start, &end)) continue;
    const bool forward = start.GetParam() <= end.GetParam();
    const KROCrvLimits range(forward ? start : end, forward ? end : start);
    KRODistanceMinPtCrv nearest(factory, point, curve, &range);
    nearest.Run();
    if (nearest.GetNumberOfSolutions() >= 1) keep(nearest.GetDistance(1));
  }
  return best;
}

bool KROhkSwallowTest::IsSwallowed(KROhkFaceRep* faceRep) {
  if (!IsOn() || !faceRep || !faceRep->GetSurface()) return false;
  const auto known = _answers.find(faceRep);
  if (known != _answers.end()) return known->second;
  KROSurParam uv;
  bool swallowed = false;
  if (InnerPoint(faceRep, uv)) {
    const double bound = DistanceBound(faceRep->GetSurface()->EvalPoint(uv));
    swallowed = bound >= 0 && bound < _offset - _context->GetTolerance();
  }
  _answers.emplace(faceRep, swallowed);
  return swallowed;
}
