// The edge joining two contacts on a face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtandLimits.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROMacroPoint.h"
#include "KROMath3x3Matrix.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

struct UV {
  double u, v;
};

// The control polygon of a cubic lies within the box (u0..u1, v0..v1), or
// one of its pieces' end points leaves it, decided by halving the cubic
// (de Casteljau) until one of the two holds.
bool CubicInside(const UV p[4], double u0, double u1, double v0, double v1, int depth) {
  auto in = [&](const UV& q) { return q.u >= u0 && q.u <= u1 && q.v >= v0 && q.v <= v1; };
  // The outer poles lie on the curve itself, so one of them outside proves that the curve leaves
  // the box; inner poles outside merely call for a split.
  if (!in(p[0]) || !in(p[3])) return false;
  if (in(p[1]) && in(p[2])) return true;
  if (depth >= KRORibMaxSupportDepth) return true;  // pieces smaller than any tolerance
  auto mid = [](const UV& a, const UV& b) { return UV{0.5 * (a.u + b.u), 0.5 * (a.v + b.v)}; };
  // Halving at the middle parameter puts m on the curve, where the left half ends and the right
  // one starts. With u poles 0, 0, 4, 4 the first midpoints are 0, 2, 4, then d and e are 1 and 3,
  // and m is 2.
  const UV a = mid(p[0], p[1]), b = mid(p[1], p[2]), c = mid(p[2], p[3]);
  const UV d = mid(a, b), e = mid(b, c), m = mid(d, e);
  const UV left[4] = {p[0], a, d, m}, right[4] = {m, e, c, p[3]};
  return CubicInside(left, u0, u1, v0, v1, depth + 1) && CubicInside(right, u0, u1, v0, v1, depth + 1);
}

// The direction in the parameter plane of a contact's link edge at its end
// vertex (null when the link cell is no edge).
bool LinkDirection(KROSupContact* c, KROSurface* s, const KROSurParam& at, UV& d) {
  KROCell* link = c->GetLinkCell();
  if (!link || link->GetDimension() != 1 || !c->GetEndVertex()) return false;
  KROEdge* e = static_cast<KROEdge*>(link);
  KROCrvParam t;
  KROMathVector tangent;
  if (!c->GetEndVertex()->GetParamOnEdgeCurve(e, t) || !KROTopTools::TangentToCurve(e, t, tangent)) return false;
  KROMathVector su, sv;
  s->Evaluate(at.GetU(), at.GetV(), nullptr, &su, &sv);
  // As n is normal to both derivatives, det is its squared length, and the triple products below
  // solve tangent = d.u * su + d.v * sv, dropping any part along n.
  const KROMathVector n = su ^ sv;
  // Inverse of the frame (Su, Sv, N) applied to the tangent.
  const double det = (su ^ sv) * n;
  // Parallel or vanishing derivatives give no frame to invert. d stays untouched, so the caller's
  // default direction holds.
  if (std::fabs(det) <= KROSquareEpsg) return false;
  d.u = ((sv ^ n) * tangent) / det;
  d.v = ((n ^ su) * tangent) / det;
  return true;
}

double AngleTo(const UV& d, const UV& chord) {
  const double cross = d.u * chord.v - d.v * chord.u, dot = d.u * chord.u + d.v * chord.v;
  return std::atan2(cross, dot);
}

// A link running against the chord counts like one running with it, so angles near 0, pi and -pi
// all pass.
bool AlongChord(double angle) {
  const double a = std::fabs(angle);
  return a <= KRORibAngularTolerance || std::fabs(a - KROPI) <= KRORibAngularTolerance;
}

}  // namespace

// Draws a curve in the face's parameter plane from the contact of a to that of b and checks it
// against the surface limits before the edge is made and the two vertices change. pcurve hands the
// curve back, and is null after a rejection.
KROEdge* CreateHybFilletEdge(KROSupContact* a, KROSupContact* b, KROFace* face, KROFace*, KROBody* body, int kind,
                             KROPCurve*& pcurve) {
  pcurve = nullptr;
  if (!a || !b || !face || !body || !a->GetEndVertex() || !b->GetEndVertex())
    KRO_RIB_RAISE(0x20020);
  if (kind != KROHybEdgeStraight && kind != KROHybEdgeStraight2 && kind != KROHybEdgeTangent)
    KRO_RIB_RAISE(0x20010);
  KROSurface* surface = face->GetSurface();
  KROGeoFactory* f = surface ? surface->GetFactory() : nullptr;
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROSurLimits limits;
  surface->GetLimits(limits);
  KROSurParam pa, pb;
  if (!a->GetSurParam(face, pa) || !b->GetSurParam(face, pb))
    KRO_RIB_RAISE(0x20006);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  // One margin serves both directions, taken from the larger product of range and upper bound, the
  // bound counting as at least 1. Ranges 0..10 in u and 0..1 in v give 100 * KROSqrtEpsg.
  const double tol = std::max((u1 - u0) * std::max(1.0, std::fabs(u1)), (v1 - v0) * std::max(1.0, std::fabs(v1))) *
                     KROSqrtEpsg;
  const UV ua{pa.GetU(), pa.GetV()}, ub{pb.GetU(), pb.GetV()};
  const UV chord{ub.u - ua.u, ub.v - ua.v};
  const double length = std::hypot(chord.u, chord.v);
  bool straight = kind != KROHybEdgeTangent;
  // The chord stands in for a contact without a usable link direction; if neither has one, angles
  // 0 and equal scales lead to the straight line even for the tangent kind.
  UV da = chord, db = chord;
  if (!straight) {
    const bool ea = LinkDirection(a, surface, pa, da), eb = LinkDirection(b, surface, pb, db);
    const double angleA = ea ? AngleTo(da, chord) : 0.0, angleB = ea && eb ? AngleTo(db, chord) : 0.0;
    const double na = std::hypot(da.u, da.v), nb = std::hypot(db.u, db.v);
    const double scaleA = length > 0 ? na / length : 1.0, scaleB = length > 0 ? nb / length : 1.0;
    straight = std::fabs(scaleA - scaleB) < KRORibAngularTolerance && AlongChord(angleA) && AlongChord(angleB);
    if (!straight) {
      if (na > 0) da = UV{da.u / na, da.v / na};
      if (nb > 0) db = UV{db.u / nb, db.v / nb};
    }
  }
  bool inside = false;
  if (straight) {
    pcurve = f->CreatePLine(pa, pb, surface);
    // With both ends doubled the inner poles coincide with the outer ones, so the test comes down
    // to the two end points.
    inside = CubicInside(std::vector<UV>{ua, ua, ub, ub}.data(), u0 - tol, u1 + tol, v0 - tol, v1 + tol, 0);
  } else {
    const UV poles[4] = {ua, {ua.u + KRORibCubicInner * length * da.u, ua.v + KRORibCubicInner * length * da.v},
                         {ub.u - KRORibCubicInner * length * db.u, ub.v - KRORibCubicInner * length * db.v}, ub};
    std::vector<KROMathPoint2D> p2;
    for (const UV& p : poles) p2.push_back(KROMathPoint2D(p.u, p.v));
    // Knots 0 and 1 of multiplicity 4 make a single cubic span, so these poles are the very
    // polygon that CubicInside tests.
    pcurve = f->CreatePNurbs(surface, KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), p2);
    inside = CubicInside(poles, u0 - tol, u1 + tol, v0 - tol, v1 + tol, 0);
  }
  if (!inside) {
    // The factory has already made the rejected curve, so it is removed before the throw rather
    // than left behind without an edge.
    f->Remove(pcurve);
    pcurve = nullptr;
    (new KROTopOpInError(32, "TopOpIntRibbonNoExtrapolation", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
  KROEdgeCurve* curve = f->CreateEdgeCurve(pcurve, 1);
  KROCrvLimits lim;
  curve->GetLimits(lim);
  KROPointOnEdgeCurve* start = f->CreatePointOnEdgeCurve(curve, lim.GetLow(), curve);
  KROPointOnEdgeCurve* end = f->CreatePointOnEdgeCurve(curve, lim.GetHigh(), curve);
  KROVertex* va = a->GetEndVertex();
  KROVertex* vb = b->GetEndVertex();
  // The macro point gathers the point the vertex already has with the one on the new curve;
  // replacing it outright would lose the geometry used by edges already meeting here.
  if (auto* m = dynamic_cast<KROMacroPoint*>(va->GetPoint())) m->AddPoint(start);
  else va->SetPoint(f->CreateMacroPoint(va->GetPoint(), start));
  if (auto* m = dynamic_cast<KROMacroPoint*>(vb->GetPoint())) m->AddPoint(end);
  else vb->SetPoint(f->CreateMacroPoint(vb->GetPoint(), end));
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, 1);
  edge->AddBoundingCell(va, 1, nullptr, start);
  edge->AddBoundingCell(vb, -1, nullptr, end);
  edge->SetGeometryOnFace(face, 1, pcurve, start, end);
  return edge;
}
