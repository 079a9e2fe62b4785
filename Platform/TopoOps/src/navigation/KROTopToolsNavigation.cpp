// Navigation queries and local geometry along edges of the topology tools.
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathDirection.h"
#include "KROPoint.h"
#include "KROLocalAnalysis2D.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

// Appends the bounding cells of `cell` of dimension `dim` in boundary order,
// each once, keeping those `keep` accepts.
template <class Keep>
void CollectBoundary(const KROCell* cell, int16_t dim, KROListPtrKROCell& out, Keep keep) {
  // The list is added to, not cleared, so cells already in it are skipped as well. An edge that a
  // face's boundary runs twice appears once.
  if (!cell) return;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  if (!it) return;
  while (KROCell* c = it->Next()) {
    if (c->GetDimension() != dim || out.Locate(c) || !keep(c)) continue;
    out.Append(c);
  }
}

}  // namespace

// Returns the first shell that owns the face, so for a face shared by two volumes the order of the
// volumes decides.
KRODomain* KROTopTools::GetShell(KROBody* body, KROFace* face) {
  if (!body || !face) return nullptr;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (d && d->GetLowDimension() == 2 && d->Owns(face)) return d;
  }
  // Shells that bound a volume are reached through the volume's own domains, hence the second
  // search.
  KROListPtrKROCell volumes;
  body->GetAllCells(volumes, 3);
  for (int i = 1; i <= volumes.Size(); ++i)
    for (int32_t j = 1; j <= volumes[i]->GetNbDomains(); ++j) {
      KRODomain* d = volumes[i]->GetDomain(j);
      if (d && d->GetLowDimension() == 2 && d->Owns(face)) return d;
    }
  return nullptr;
}

// Appends in the shell's order without clearing the list; a face used twice by the shell is added
// once.
void KROTopTools::GetBnddFacesOnShell(KROEdge* edge, KRODomain* shell, KROListPtrKROCell& faces) {
  if (!edge || !shell) return;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROCell* f = shell->GetCell(i);
    if (f && f->GetDimension() == 2 && !faces.Locate(f) && edge->IsOnBorder(f)) faces.Append(f);
  }
}

void KROTopTools::GetBnddEdgesOnFace(KROVertex* vertex, KROFace* face, KROListPtrKROCell& edges) {
  // The vertex is checked here because the filter dereferences it; a null face is handled by
  // CollectBoundary.
  if (!vertex) return;
  CollectBoundary(face, 1, edges, [&](KROCell* e) { return vertex->IsOnBorder(e); });
}

void KROTopTools::GetAllEdges(KROFace* face, KROListPtrKROCell& edges) {
  CollectBoundary(face, 1, edges, [](KROCell*) { return true; });
}

// Gives 1 when the two faces run the edge in opposite directions, such as signs 1 and -1, and -1
// for any other product. 0 means an argument is null or the edge does not bound both faces.
int KROTopTools::GetGoodOrientation(KROFace* first, KROFace* second, KROEdge* edge) {
  int16_t s1 = 0, s2 = 0;
  if (!edge || !first || !second || !edge->IsOnBorder(first, &s1) || !edge->IsOnBorder(second, &s2)) return 0;
  return s1 * s2 == -1 ? 1 : -1;
}

namespace {

// The unit normal of the face at the vertex, through an edge of the face
// that the vertex bounds (or the vertex's point on the surface).
bool NormalAt(KROFace* face, KROVertex* v, KROMathDirection& n) {
  KROListPtrKROCell edges;
  KROTopTools::GetBnddEdgesOnFace(v, face, edges);
  KROSurParam uv;
  // Prefers the parameters found through the first such edge; inverting the vertex's point on the
  // surface is the fallback.
  bool found = edges.Size() > 0 && v->GetGeometryOnEdgeAndFace(static_cast<KROEdge*>(edges[1]), face, uv);
  if (!found && face->GetSurface() && v->GetPoint())
    found = face->GetSurface()->GetParamOfPoint(v->GetPoint()->GetMathPoint(), uv) != 0;
  return found && face->EvalNormal(uv, n);
}

}  // namespace

// Returns 2 when the normals agree within the angular resolution, 1 when they do not, and 0 when
// either normal cannot be evaluated.
int KROTopTools::CheckNormalContinuity(KROFace* first, KROFace* second, KROVertex* vertex) {
  if (!first || !second || !vertex) return 0;
  KROMathDirection n1, n2;
  if (!NormalAt(first, vertex, n1) || !NormalAt(second, vertex, n2)) return 0;
  KROGeoFactory* f = first->GetFactory();
  const double angular = f ? f->GetResolution(1) : KROEpsilon;
  // For unit normals the cross product's length is the sine of their angle. Opposite normals also
  // give a sine of 0, so the positive dot product is needed to rule them out.
  return (n1 ^ n2).Norm() <= std::sin(angular) && n1 * n2 > 0.0 ? 2 : 1;
}

int KROTopTools::TangentToCurve(KROEdge* edge, const KROCrvParam& param, KROMathVector& tangent, int normalise) {
  // Cleared first, so a failed call leaves a zero vector, not an old value.
  tangent = KROMathVector(0, 0, 0);
  if (!edge) return 0;
  int16_t o = 1;
  KROEdgeCurve* curve = edge->GetCurve(&o);
  if (!curve) return 0;
  KROMathVector d1;
  curve->Eval(param, nullptr, &d1);
  // A vanishing derivative has no direction; it is refused before Normalize could divide by its
  // length.
  if (d1.SquareNorm() <= KROSquareEpsg) return 0;
  tangent = o == -1 ? -d1 : d1;
  if (normalise) tangent.Normalize();
  return 1;
}

double KROTopTools::EvalTransversalCurvature(KROEdge* edge, KROFace* face, const KROCrvParam& param, int& valid) {
  // Stays 0 on every early return, so callers can tell a failure from a true curvature of 0.0.
  valid = 0;
  if (!edge || !face) return 0.0;
  int16_t faceOrientation = 1;
  KROSurface* surface = face->GetSurface(&faceOrientation);
  KROPCurve* pcurve = edge->GetGeometryOnFace(face);
  KROEdgeCurve* curve = edge->GetCurve();
  if (!surface || !pcurve || !curve) return 0.0;
  KROMathVector tangent;
  if (!TangentToCurve(edge, param, tangent)) return 0.0;
  // The parameter on the face through the edge's pcurve there.
  KROCrvParam onPCurve;
  try {
    curve->TransferParam(curve, param, pcurve, onPCurve);
  } catch (const KROErrorThrow&) {
    return 0.0;  // the pcurve is not one of the edge curve's curves
  }
  const KROSurParam uv = pcurve->EvalSurParam(onPCurve);
  KROLocalAnalysis2D local(surface, uv.GetU(), uv.GetV());
  if (!local.IsRegular()) return 0.0;
  const KROMathVector normal = faceOrientation == -1 ? -local.GetNormal() : local.GetNormal();
  // Lies in the tangent plane at right angles to the edge, the direction in which the curvature is
  // measured.
  const KROMathVector across = normal ^ tangent;
  if (across.SquareNorm() <= KROSquareEpsg) return 0.0;
  // Curvature with the face's normal: positive towards N; the face is
  // convex seen from N where it bends away.
  double k = local.GetCurvatureAlongDirection(across);
  if (faceOrientation == -1) k = -k;
  valid = 1;
  // Negated so that bending away from the face's normal is positive: a sphere of radius 2 with its
  // normal outward has k = -0.5 and returns 0.5.
  return -k;
}

// Compares the skin with another face of the body at the middle of the edge. Returns 1 or -1 for
// the side and 2 when it cannot be decided; null arguments raise an error instead.
int KROTopTools::GetSideEdgeVsShell(KROBody* body, KRODomain* skin, KROEdge* edge) {
  if (!body || !skin || !edge) KRORaiseTopObIn("TopObInNull", "the body, the skin and the edge are required");
  KROEdgeCurve* curve = edge->GetCurve();
  KROGeoFactory* f = edge->GetFactory();
  if (!curve || !f) return 2;
  KROCrvParam a, b;
  if (!edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return 2;
  // The middle keeps the test away from the end vertices, where further faces may meet.
  const KROCrvParam middle(0.5 * (a.GetParam() + b.GetParam()), curve);
  const KROMathPoint p = curve->EvalPoint(middle);
  KROMathVector t;
  if (!TangentToCurve(edge, middle, t)) return 2;
  // The skin's face bounded by the edge, and the way into it: left of the
  // edge as its loop runs it, about the face's normal.
  KROFace* skinFace = nullptr;
  for (int32_t i = 1; i <= skin->GetNbCellUses() && !skinFace; ++i) {
    KROCell* c = skin->GetCell(i);
    if (c && c->GetDimension() == 2 && edge->IsOnBorder(c)) skinFace = static_cast<KROFace*>(c);
  }
  if (!skinFace) return 2;
  const int16_t side = edge->GetSideOnFace(skinFace);
  KROSurParam onSkin;
  KROMathDirection skinNormal;
  if ((side != 1 && side != -1) || !skinFace->GetSurface()->GetParamOfPoint(p, onSkin) ||
      !skinFace->EvalNormal(onSkin, skinNormal))
    return 2;
  // Normal cross tangent points to the left of the edge: normal z and tangent x give y. Side -1
  // reverses the tangent, and so the result.
  KROMathVector into = KROMathVector(skinNormal) ^ (side == 1 ? t : -t);
  if (into.SquareNorm() <= KROSquareEpsg) return 2;
  into.Normalize();
  // The body's face outside the skin that carries the edge's point.
  const double tolerance = 10.0 * f->GetResolution(0);
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    // The skin's own faces carry the edge too and would only compare the skin with itself.
    if (!face || skin->Owns(face)) continue;
    KROMathBox box;
    face->GetBoundingBox(box);
    // A cheap rejection by box before the point is inverted on the surface; the same tolerance
    // widens the box and limits the distance below.
    if (box.IsEmpty() || p.GetX() < box.GetMin(0) - tolerance || p.GetX() > box.GetMax(0) + tolerance ||
        p.GetY() < box.GetMin(1) - tolerance || p.GetY() > box.GetMax(1) + tolerance ||
        p.GetZ() < box.GetMin(2) - tolerance || p.GetZ() > box.GetMax(2) + tolerance)
      continue;
    KROSurface* s = face->GetSurface();
    KROSurParam uv;
    if (!s || !s->GetParamOfPoint(p, uv) || s->EvalPoint(uv).DistanceTo(p) > tolerance) continue;
    KROMathDirection n;
    if (!face->EvalNormal(uv, n)) continue;
    // With skin normal z, t along x and into along y, this is the z component of n times the
    // length of t. A face normal of z gives a positive value and 1, while -z gives -1.
    const double value = (KROMathVector(n) ^ t) * into;
    // The first face that carries the point decides, even when the answer is 2; later faces are
    // not consulted. Near zero, the face's normal is almost perpendicular to the skin's and shows
    // no side.
    if (std::fabs(value) <= std::sin(f->GetResolution(1))) return 2;
    return value > 0.0 ? 1 : -1;
  }
  return 2;
}
