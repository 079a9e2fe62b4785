/*
 * Tests whether wire vertices keep off the sharp edges of a support, and joins a corner arc with
 * the curves it touches into one wire that can then be checked against the first curve. The join
 * finds each tangency point on its curve, compares tangents to decide which side of the curve
 * carries on from the arc, cuts that side out of a copy, and assembles the pieces with the arc.
 * The check is used inside the join as well, to decide whether the assembled wire must be turned
 * round. Point tests use the factory's resolution, and tangents are taken along the wire, so an
 * edge used backwards has its curve's derivative negated.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybOperator.h"
#include "KROKindCast.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROTopBodyTools.h"
#include "KROTopCorner.h"
#include "KROTopSharpness.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

// Answers null for a null body and for one without a wire, which is how the callers below tell a
// point curve from a wire.
KROWire* FirstWire(KROBody* body) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d)
    if (KROWire* w = KROKindCast<KROWire>(body->GetDomain(d))) return w;
  return nullptr;
}

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// Whether the point lies on the edge (within the resolution, inside its
// bounds), with its parameter on the edge's curve.
bool OnEdge(KROGeoFactory* f, KROEdge* e, const KROMathPoint& p, double* param = nullptr) {
  KROCrvParam a, b;
  if (!e->GetCurve() || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  KRODistanceMinPtCrv nearest(f, p, e->GetCurve());
  // The two vertex parameters may come in either order, so they are sorted. Without the limits, a
  // point on the curve beyond the edge's ends would count as on the edge.
  nearest.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
  nearest.Run();
  if (nearest.GetNumberOfSolutions() == 0 || nearest.GetDistance(1) > f->GetResolution(0)) return false;
  if (param) *param = nearest.GetParam().GetParam();
  return true;
}

// The point and the tangent along the wire at use i's start or end.
void EndOf(KRODomain* wire, int32_t i, bool atEnd, KROMathPoint& p, KROMathVector& t) {
  int16_t o = 1;
  KROEdge* e = static_cast<KROEdge*>(wire->GetCell(i, &o));
  KROCrvParam a, b;
  e->GetVerticesParamsOnEdgeCurve(&a, &b);
  // For an edge used backwards (o = -1), the end along the wire is the curve's first parameter:
  // with atEnd true, (o == 1) == atEnd is false and a is taken.
  KROMathVector d;
  e->GetCurve()->Evaluate(((o == 1) == atEnd ? b : a).GetParam(), &p, &d);
  t = o == 1 ? d : -d;
}

void Ends(KROWire* w, KROMathPoint& pa, KROMathVector& ta, KROMathPoint& pb, KROMathVector& tb) {
  EndOf(w, 1, false, pa, ta);
  EndOf(w, w->GetNbCellUses(), true, pb, tb);
}

// A kink between two tangents: not nearly parallel and equally directed.
bool Kink(const KROMathVector& x, const KROMathVector& y) {
  // The test is that the cosine falls below 1 - KROEpsg, scaled by both lengths so the tangents
  // need not be unit. Opposite tangents count as a kink; a zero tangent does not.
  return (1.0 - KROEpsg) * x.Norm() * y.Norm() - x * y > 0.0;
}

// The part of the curve's wire from the point onwards (after) or up to it
// (before), as a new body; null when the point is not on the wire or the
// part is empty.
KROBody* PartOf(KROGeoFactory* f, KROBody* curve, const KROMathPoint& p, bool after) {
  // The split below changes the wire it works on, so it is done on a copy and the caller's curve
  // stays whole.
  KROBody* copy = f->CreateBody();
  DuplicateDomain(curve, copy, FirstWire(curve));
  KROWire* w = FirstWire(copy);
  const double res = f->GetResolution(0);
  for (int32_t i = 1; i <= w->GetNbCellUses(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(w->GetCell(i));
    double t = 0.0;
    if (!OnEdge(f, e, p, &t)) continue;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    // A point already at one of the edge's vertices needs no split; the search below finds that
    // vertex.
    if (!(a && PointOf(a).DistanceTo(p) <= res) && !(b && PointOf(b).DistanceTo(p) <= res))
      KROTopBodyTools::SplitEdge(f, copy, e, {t}, nullptr);
    break;
  }
  w = FirstWire(copy);
  int32_t at = 0;
  for (int32_t i = 1; i <= w->GetNbVertices() && at == 0; ++i)
    if (w->GetVertex(i) && PointOf(w->GetVertex(i)).DistanceTo(p) <= res) at = i;
  KROBody* part = nullptr;
  if (at > 0) {
    KROListPtrKROCell cells;
    std::vector<int16_t> orientations;
    // Vertex i is taken as the start of use i. With three edges and the point at vertex 3, the
    // part after is use 3 and the part before is uses 1 to 2. At vertex 1 the part before is
    // empty, at vertex 4 the part after.
    const int32_t first = after ? at : 1, last = after ? w->GetNbCellUses() : at - 1;
    for (int32_t i = first; i <= last; ++i) {
      int16_t o = 1;
      cells.Append(w->GetCell(i, &o));
      orientations.push_back(o);
    }
    if (cells.Size() > 0) {
      KROBody* built = KROTopBodyTools::BuildBody(f, cells, orientations.data(), nullptr, KROBodyFreezeOff);
      // The part gets a body of its own, so the built body and the copy can both be removed before
      // returning.
      part = f->CreateBody();
      DuplicateDomain(built, part, FirstWire(built));
      KROTopologicalOperator(f).RemoveBody(built);
    }
  }
  KROTopologicalOperator(f).RemoveBody(copy);
  return part;
}

// The tangent of the curve's wire, along it, where the point lies.
bool TangentAt(KROGeoFactory* f, KROBody* curve, const KROMathPoint& p, KROMathVector& tangent) {
  // At a vertex shared by two edges, the earlier one in the wire gives the tangent. The tangent is
  // not normalised, and is left untouched when the answer is false.
  KROWire* w = FirstWire(curve);
  for (int32_t i = 1; w && i <= w->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROEdge* e = static_cast<KROEdge*>(w->GetCell(i, &o));
    double t = 0.0;
    if (!OnEdge(f, e, p, &t)) continue;
    KROMathPoint q;
    KROMathVector d;
    e->GetCurve()->Evaluate(t, &q, &d);
    tangent = o == 1 ? d : -d;
    return true;
  }
  return false;
}

}  // namespace

int IsWireOnSmoothSupport(KROBody* wires, KROBody* support) {
  KROGeoFactory* f = support->GetFactory();
  const double res = f->GetResolution(0);
  KROListPtrKROCell edges;
  support->GetAllCells(edges, 1);
  KRODomain* shell = support->GetDomain(1);
  for (int32_t d = 1; d <= wires->GetNbDomains(); ++d) {
    KROWire* w = KROKindCast<KROWire>(wires->GetDomain(d));
    if (!w) continue;
    for (int32_t v = 1; v <= w->GetNbVertices(); ++v) {
      KROVertex* vertex = w->GetVertex(v);
      if (!vertex || !vertex->GetPoint()) continue;
      const KROMathPoint p = PointOf(vertex);
      // The support's edges through the vertex (on it, or through a
      // support vertex it lies on).
      for (int32_t i = 1; i <= edges.Size(); ++i) {
        KROEdge* e = static_cast<KROEdge*>(edges[i]);
        if (!OnEdge(f, e, p)) continue;
        KROListPtrKROCell faces;
        e->GetBnddCells(support, faces, 2);
        if (faces.Size() < 2) continue;
        // Each further face is compared with the first one: three faces give the pairs 1-2 and
        // 1-3. A pair whose evaluation fails does not count as sharp.
        for (int32_t k = 2; k <= faces.Size(); ++k) {
          KROTopSharpness sharpness;
          if (KROEvalGlobalSharpness(e, static_cast<KROFace*>(faces[1]), static_cast<KROFace*>(faces[k]), sharpness,
                                     nullptr, shell) &&
              sharpness.sharpness == 1)
            return 0;
        }
      }
      (void)res;
    }
  }
  return 1;
}

void DoSmooth(KROGeoFactory* factory, KROBody* arc, KROBody* first, KROBody* firstTangency, KROBody* second,
              KROBody* secondTangency, KROPLXJournalList* journal, KROBody*& result) {
  // Cleared first, so that every early return below leaves the caller with null.
  result = nullptr;
  KROWire* w = FirstWire(arc);
  if (!w || !firstTangency || !secondTangency) return;
  KROMathPoint p1, p2;
  KROMathVector t1, t2;
  Ends(w, p1, t1, p2, t2);
  KROTopologicalOperator topo(factory);
  std::vector<KROBody*> parts;
  for (int k = 0; k < 2; ++k) {
    KROBody* curve = k == 0 ? first : second;
    KROListPtrKROCell vertices;
    (k == 0 ? firstTangency : secondTangency)->GetAllCells(vertices, 0);
    if (vertices.Size() == 0) return;
    const KROMathPoint q = PointOf(static_cast<KROVertex*>(vertices[1]));
    KROMathVector tc;
    // A point curve has no part to keep.
    if (!FirstWire(curve)) continue;
    if (!TangentAt(factory, curve, q, tc)) return;
    // The arc's end at the point: the curve continues the arc after its
    // end, or leads into it before its start.
    const bool atEnd = p2.DistanceTo(q) <= p1.DistanceTo(q);
    // With the arc's end tangent (1,0,0), a curve tangent (2,0,0) keeps the part after the point,
    // while (-1,0,0) keeps the part before, which is then followed backwards. At the arc's start
    // the choice is reversed: a curve running the arc's way leads into it, so its part before the
    // point is kept.
    const bool after = atEnd ? tc * t2 > 0.0 : !(tc * t1 > 0.0);
    if (KROBody* part = PartOf(factory, curve, q, after)) parts.push_back(part);
  }
  KROBody* all = factory->CreateBody();
  DuplicateDomain(arc, all, w);
  for (KROBody* part : parts) {
    DuplicateDomain(part, all, FirstWire(part));
    topo.RemoveBody(part);
  }
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(factory, all, 1, journal));
  op->Run();
  KROBody* assembled = op->GetResult();
  // The result is taken and the operator destroyed before the body it worked on is removed.
  op.reset();
  topo.RemoveBody(all);
  if (!assembled || assembled->GetNbDomains() != 1) {
    if (assembled) topo.RemoveBody(assembled);
    return;
  }
  // Run along the first curve.
  if (SmoothValidation(factory, assembled, first, second) == 3) {
    // The inverted wire replaces the assembled one only when it validates with 0; otherwise the
    // assembled wire is returned in the direction it had. A first curve that is a point validates
    // with 2, so no inversion is tried.
    KROBody* inverted = nullptr;
    KROTopBodyTools::InvertWire(factory, assembled, inverted);
    if (inverted && SmoothValidation(factory, inverted, first, second) == 0) {
      topo.RemoveBody(assembled);
      assembled = inverted;
    } else if (inverted) {
      topo.RemoveBody(inverted);
    }
  }
  result = assembled;
}

long SmoothValidation(KROGeoFactory* factory, KROBody* smoothed, KROBody* first, KROBody*) {
  if (!smoothed || smoothed->GetNbDomains() != 1 || !FirstWire(smoothed)) return 1;
  KROWire* c = KROKindCast<KROWire>(first->GetDomain(1));
  if (!c) return 2;
  KROWire* r = FirstWire(smoothed);
  const double res = factory->GetResolution(0);
  // Where the first curve lies on the smoothed wire, their tangents agree.
  KROMathPoint ca, cb;
  KROMathVector ua, ub;
  Ends(c, ca, ua, cb, ub);
  // Only the two ends of the first curve are compared. An end that was cut away is not on the
  // smoothed wire and is skipped; one kink at a remaining end is enough to answer 3.
  for (const std::pair<KROMathPoint, KROMathVector>& end : {std::make_pair(ca, ua), std::make_pair(cb, ub)}) {
    KROMathVector tr;
    if (!TangentAt(factory, smoothed, end.first, tr)) continue;
    if (Kink(end.second, tr)) return 3;
  }
  (void)r;
  (void)res;
  return 0;
}
