// Relimitation utilities around a vertex of a support's border. The
// complement test reads the normal curvature of the next face along the
// edge, signed by the side the direction turns to; the loop walk follows
// the face's loop edge by edge (one edge leaving each vertex in the
// direction) and ends on the target with a partial edge when the target is
// an edge.
#include "KRORelimitationUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROVertexRadialIterator.h"

namespace {

// The side the face's loop runs the edge with (0 when it does not).
int16_t SideOnFace(KROEdge* e, KROFace* f) {
  int16_t o = 0;
  if (KRODomain* loop = GetDomainOfBorderCell(nullptr, nullptr, e, f)) loop->Owns(e, &o);
  return o;
}

KROVertex* StartVertex(KROEdge* e) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return s;
}

}  // namespace

int CheckIfComplementNeeded(KROVertex* v, KROEdge* e, KROFace* f, KROFace* g, const KROMathVector& d) {
  KROMathVector t, n;
  if (!EvalOnCell(v, e, e, KROEvalVector, nullptr, &t, true)) KRO_RIB_RAISE(KRORibBadTopology);
  double s = 1.0;
  // At the end vertex the tangent is turned round to point back along the edge, and s carries the
  // same flip into x so that the side direction stays consistent with it.
  if (v != StartVertex(e)) {
    t = -t;
    s = -1.0;
  }
  if (!EvalOnCell(v, e, f, KROEvalVector, nullptr, &n, true)) KRO_RIB_RAISE(KRORibBadTopology);
  const KROMathVector x = (s * SideOnFace(e, f)) * (n ^ d);
  KROGeoFactory* factory = g ? g->GetFactory() : nullptr;
  if (!factory) KRO_RIB_RAISE_INTERNAL();
  const double r = factory->GetResolution(0);
  double c = GetCurvatureOfFace(g, e, v, t, &x);
  // Values within the resolution count as zero curvature. With r = 0.001, c = -0.0005 answers
  // flat, 0.01 positive and -0.01 negative.
  if (std::fabs(c) <= r) c = 0.0;
  if (c > r) return KRORlmPositive;
  if (c >= -r) return KRORlmFlat;
  return KRORlmNegative;
}

namespace {

// The code of a value against a tolerance.
int Code(double f, double g) {
  if (f > g) return KRORlmPositive;
  if (f >= -g) return KRORlmFlat;
  return KRORlmNegative;
}

// The curvature of the edge's curve at V projected on N, signed by the
// edge's curve orientation, reversed for a side -1 on the face and at the
// edge's start vertex.
double SignedCurvature(KROEdge* e, KROVertex* v, KROFace* f, const KROMathVector& n) {
  int16_t orientation = 1;
  KROEdgeCurve* curve = e->GetCurve(&orientation);
  KROPointOnEdgeCurve* at = v->GetGeometryOnEdge(e);
  if (!curve || !at) KRO_RIB_RAISE(KRORibBadTopology);
  KROCrvParam t;
  at->GetParam(t);
  KROMathVector c1, c2;
  curve->Evaluate(t.GetParam(), nullptr, &c1, &c2);
  const double speed = c1.Norm();
  if (speed <= 0.0) KRO_RIB_RAISE(KRORibBadTopology);
  // Dividing by the cubed speed makes the value independent of the parametrization. A circle of
  // radius 2 turning counterclockwise about n has c1 = (0, 2, 0) and c2 = (-2, 0, 0) at angle 0,
  // so k = -4 / 8 = -0.5.
  double k = ((c2 ^ c1) * n) / (speed * speed * speed);
  if (orientation == -1) k = -k;
  if (SideOnFace(e, f) == -1) k = -k;
  if (v == StartVertex(e)) k = -k;
  return k;
}

}  // namespace

// Classifies the direction d against the edges e1 and e2 at V. When e is given it must be one of
// the two: d is then overwritten with e's unit tangent, and just the other edge is tested. Without
// e, the caller's d is used as it stands.
int CheckIfComplementNeeded(KROVertex* v, KROFace* f, KROEdge* e1, KROEdge* e2, KROEdge* e, KROMathVector& d,
                            int16_t** sides, int* flat) {
  KROEdge* tested[2] = {e1, e2};
  if (e) {
    if (e != e1 && e != e2) KRO_RIB_RAISE(KRORibBadTopology);
    tested[e == e1 ? 0 : 1] = nullptr;
    KROMathVector t;
    if (!EvalOnCell(v, e, e, KROEvalVector, nullptr, &t, false)) KRO_RIB_RAISE(KRORibBadTopology);
    // Flipping the tangent at the start vertex makes d leave V on the far side of e at either end,
    // as a prolongation of the edge.
    if (v == StartVertex(e)) t = -t;
    const double norm = t.Norm();
    if (norm <= 0.0) KRO_RIB_RAISE(KRORibBadTopology);
    d = t / norm;
  }
  const double angular = std::sin(KRORibAngularTolerance);
  int codes[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    KROEdge* ei = tested[i];
    if (!ei) continue;
    KROMathVector n, t;
    if (!EvalOnCell(v, ei, f, KROEvalVector, nullptr, &n, true)) KRO_RIB_RAISE(KRORibBadTopology);
    if (!EvalOnCell(v, ei, ei, KROEvalVector, nullptr, &t, false)) KRO_RIB_RAISE(KRORibBadTopology);
    double value = n * (t ^ d);
    // A nonzero side from the caller takes precedence; a zero, or no array, falls back to the side
    // read from the face's loop.
    const int16_t side = sides && *sides && (*sides)[i] != 0 ? (*sides)[i] : SideOnFace(ei, f);
    if (side == -1) value = -value;
    double tolerance = angular;
    // Close to tangency the sine no longer tells the sides apart, so the curvatures of the two
    // edges decide. This needs e, because a bare direction has no curvature.
    if (std::fabs(value) <= tolerance && e) {
      double k1 = SignedCurvature(ei, v, f, n);
      // The edges run opposite ways here, and k1 has to be reversed before it can be compared with
      // k2.
      if (d * t < 0.0) k1 = -k1;
      KROGeoFactory* factory = e->GetFactory();
      if (!factory) KRO_RIB_RAISE_INTERNAL();
      const double k2 = SignedCurvature(e, v, f, n);
      // Scaling by |k1 * k2| turns the test into one on the radii. Curvatures 0.5 and 0.25 differ
      // by 0.25, and 0.25 / 0.125 = 2 is the gap between radii 2 and 4, held against the
      // resolution. If one edge is straight, the tolerance is 0.
      tolerance = factory->GetResolution(0) * std::fabs(k1 * k2);
      value = k2 - k1;
    }
    codes[i] = Code(value, tolerance);
  }
  // A skipped edge takes the code of the tested one, so it does not sway the result, and a flat
  // answer with e given sets both bits of flat, making 3.
  if (!codes[0]) codes[0] = codes[1];
  if (!codes[1]) codes[1] = codes[0];
  int result = codes[0] | codes[1];
  // Where the two edges disagree the negative answer wins, and a caller does not get both signs
  // together.
  if ((result & KRORlmPositive) && (result & KRORlmNegative)) result &= ~KRORlmPositive;
  if (flat) *flat = (codes[0] == KRORlmFlat ? 1 : 0) + (codes[1] == KRORlmFlat ? 2 : 0);
  return result;
}

// Collects the faces around V that lie between E1 and E2 on the side holding neither F1 nor F2,
// and appends them to faces in order from E1 to E2. If F1 and F2 separate the two edges on both
// sides, nothing is added.
void GetSurroundingFaces(KROBody* body, KRODomain* shell, KROVertex* v, KROFace* f1, KROEdge* e1, KROFace* f2,
                         KROEdge* e2, std::vector<KRORlmSurroundingFace>& faces) {
  if (!body || !shell || !v || e1 == e2) KRO_RIB_RAISE(KRORibBadTopology);
  std::unique_ptr<KROVertexRadialIterator> around(v->CreateRadialIterator(body));
  if (!around) KRO_RIB_RAISE(KRORibBadTopology);
  // The walk, kept to the shell's cells; the special cells and the groups
  // of faces before, between and after E1 and E2.
  std::vector<KRORlmSurroundingFace> groups[3];
  int special = 0, p1 = -1, p2 = -1, group = 0;
  KROEdge* firstEdge = nullptr;
  KROEdge* lastEdge = nullptr;
  std::vector<KRORlmSurroundingFace>* open = nullptr;  // the group whose last face waits for its next edge
  int16_t o = 0;
  for (KROCell* c = around->Next(&o); c; c = around->Next(&o)) {
    if (c->GetDimension() == 1) {
      KROEdge* e = static_cast<KROEdge*>(c);
      KROListPtrKROCell bounded;
      KROTopTools::GetBnddFacesOnShell(e, shell, bounded);
      // Edges without a face on this shell are passed over, so a waiting face gets the next edge
      // that belongs to the shell.
      if (bounded.Size() == 0) continue;
      if (!firstEdge) firstEdge = e;
      if (open && !open->empty() && !open->back().next) open->back().next = e;
      open = nullptr;
      lastEdge = e;
      if (e == e1 || e == e2) {
        if (e == e1) p1 = special;
        if (e == e2) p2 = special;
        ++special;
        ++group;
      }
      continue;
    }
    if (c->GetDimension() != 2 || !shell->Owns(c)) continue;
    KROFace* face = static_cast<KROFace*>(c);
    // F1 and F2 count among the special cells and stay in their group:
    // the group answered never holds them.
    if (face == f1 || face == f2) ++special;
    std::vector<KRORlmSurroundingFace>& g = groups[std::min(group, 2)];
    g.push_back({face, o, lastEdge, nullptr});
    open = &g;
  }
  // The walk is circular: a face still waiting at its end is closed by the first edge met.
  if (open && !open->empty() && !open->back().next) open->back().next = firstEdge;
  if (special != (f1 == f2 ? 3 : 4) || p1 < 0 || p2 < 0) KRO_RIB_RAISE(KRORibBadTopology);
  // The faces after the second edge and those before the first form one run across the arbitrary
  // starting point of the walk.
  groups[2].insert(groups[2].end(), groups[0].begin(), groups[0].end());
  if (groups[1].empty() || groups[2].empty()) KRO_RIB_RAISE(KRORibBadTopology);
  std::vector<KRORlmSurroundingFace> result;
  const int n = special;
  // Turning a run round also exchanges each face's two edges, or previous and next would
  // contradict the new order.
  auto reversed = [](std::vector<KRORlmSurroundingFace> g) {
    std::reverse(g.begin(), g.end());
    for (KRORlmSurroundingFace& r : g) std::swap(r.previous, r.next);
    return g;
  };
  // E1 and E2 next to each other in the special order mean that neither F1 nor F2 lies between
  // them. For E1, A, B, E2, F2, F1 the positions are 0 and 1, and A, B is taken as walked. For E1,
  // F1, F2, E2, A they are 0 and 3, so the wrapped run is reversed.
  if (p1 == p2 + 1)
    result = reversed(groups[1]);
  else if (p2 == p1 + 1)
    result = groups[1];
  else if (p2 == 0 && p1 == n - 1)
    result = groups[2];
  else if (p2 == n - 1 && p1 == 0)
    result = reversed(groups[2]);
  if (result.empty()) return;
  result.front().previous = e1;
  result.back().next = e2;
  faces.insert(faces.end(), result.begin(), result.end());
}

// An edge answers with its own loop. A vertex answers with a loop only if all its edges on the
// face share it; no edges, or edges on two loops, give null.
KRODomain* GetLoop(KROBody* body, KROCell* cell, KROFace* face) {
  if (!cell || !face) return nullptr;
  if (cell->GetDimension() == 1) return GetDomainOfBorderCell(body, nullptr, static_cast<KROEdge*>(cell), face);
  if (cell->GetDimension() != 0) KRO_RIB_RAISE(KRORibBadTopology);
  KROListPtrKROCell edges;
  KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(cell), face, edges);
  KRODomain* loop = nullptr;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KRODomain* l = GetDomainOfBorderCell(body, nullptr, static_cast<KROEdge*>(edges[i]), face);
    if (!l || (loop && l != loop)) return nullptr;
    loop = l;
  }
  return loop;
}

// Walks from W along the loop until it meets C, appending the edges passed. V matters when C is an
// edge, as the point where the partial edge stops. Both lists keep what they held and must have
// equal lengths on entry for the answer to be true.
bool GetIntermediateEdges(KROBody* body, KROFace* face, KROVertex* v, KROCell* c, KRODomain* loop, int direction,
                          KROVertex* w, KROListPtrKROCell& edges, KRORawCollint& orientations) {
  if (!c || !w || !face || !loop || (c->GetDimension() != 0 && c->GetDimension() != 1))
    KRO_RIB_RAISE(KRORibBadTopology);
  // Bounds the walk, so a target that is not on the loop ends in false instead of circling
  // forever.
  const int32_t steps = loop->GetNbCellUses() + 1;
  const int32_t before = edges.Size();
  for (int32_t k = 0; k < steps; ++k) {
    if (c->GetDimension() == 0 && w == c) break;
    KROListPtrKROCell next;
    GetBnddEdgesOnFaceAndLoop(w, face, loop, direction, next);
    if (next.Size() != 1) KRO_RIB_RAISE(KRORibBadTopology);
    KROEdge* e = static_cast<KROEdge*>(next[1]);
    if (e == c) {
      // The part of C from its start to V, a new edge on C's curve.
      int16_t orientation = 1;
      KROEdgeCurve* curve = e->GetCurve(&orientation);
      KROCrvParam start, ignored, at;
      if (!curve || !v || !v->GetPoint() || !e->GetVerticesParamsOnEdgeCurve(&start, &ignored))
        KRO_RIB_RAISE(KRORibBadTopology);
      if (!curve->GetParamOfPoint(v->GetPoint()->GetMathPoint(), at)) KRO_RIB_RAISE(KRORibBadTopology);
      KROEdge* part = body->CreateEdge();
      part->SetCurve(curve, orientation);
      KROVertex* from = w;
      KROVertex* to = v;
      CreateBorder(body, part, start, at, nullptr, from, to, nullptr);
      edges.Append(part);
      orientations.Append(1);
      return edges.Size() > before && edges.Size() == orientations.Size();
    }
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    edges.Append(e);
    // With A from P to Q and B from R to Q, walking P to R gives A orientation 1 and B orientation
    // -1, and W moves to Q and then R.
    orientations.Append(w == s ? 1 : -1);
    w = w == s ? t : s;
  }
  const bool reached = c->GetDimension() == 0 && w == c;
  // Starting on the target vertex appends nothing and so answers false.
  return reached && edges.Size() > before && edges.Size() == orientations.Size();
}

// Here V is where the walk starts and W where a partial edge stops, the reverse of their roles in
// the callee; that partial edge is created in the second body.
bool MergedInNewSupport(KROBody*, KROBody* second, KROVertex* v, KROVertex* w, KROCell* c, KRODomain* loop,
                        int direction, KROFace* f1, KROFace*, KROListPtrKROCell& edges, KRORawCollint& orientations) {
  return GetIntermediateEdges(second, f1, w, c, loop, direction, v, edges, orientations);
}

// Makes a separate vertex at the same parameter of the edge's curve, with a macro point of its
// own. The given vertex and the edge's bounds stay unchanged.
KROVertex* GetIntermidiateVertex(KROBody* body, KROEdge* edge, KROVertex* vertex) {
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  KROPointOnEdgeCurve* on = curve && vertex ? vertex->GetGeometryOnEdge(edge) : nullptr;
  if (!curve || !on || !body) KRO_RIB_RAISE(KRORibBadTopology);
  KROGeoFactory* f = body->GetFactory();
  KROCrvParam t;
  on->GetParam(t);
  KROPointOnEdgeCurve* point = f->CreatePointOnEdgeCurve(curve, t, curve);
  KROVertex* result = body->CreateVertex();
  result->SetPoint(f->CreateMacroPoint(point));
  return result;
}

// Orders by decreasing angle: 30 against 10 gives -1, so the larger angle sorts first.
int CompareSupports(const KROSpprtCmpElmnt& a, const KROSpprtCmpElmnt& b) {
  if (a.angle > b.angle) return -1;
  if (a.angle < b.angle) return 1;
  return 0;
}

// Moves the cuts recorded at W to V for the faces of the domain. A null domain does nothing, and
// cells that are not faces are passed over.
void RenameBoundaryCuts(KROTopologicalOperator& op, KRODomain* domain, KROVertex* w, KROVertex* v) {
  for (int32_t u = 1; domain && u <= domain->GetNbCellUses(); ++u) {
    auto* face = dynamic_cast<KROFace*>(domain->GetCell(u));
    if (!face) continue;
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t q = 1; q <= edges.Size(); ++q) {
      auto* e = static_cast<KROEdge*>(edges[q]);
      for (int16_t side : {int16_t(2), int16_t(1), int16_t(-1)})
        if (op.RetrieveCuttingStatus(face, e, side, w) != 0) {
          // The record at W goes before the one at V is set, so the cut is not held at both
          // vertices. The old status value is not carried over.
          op.UnsetCutting(face, e, side, w);
          op.SetCutting(face, e, side, v, nullptr, nullptr);
        }
    }
  }
}
