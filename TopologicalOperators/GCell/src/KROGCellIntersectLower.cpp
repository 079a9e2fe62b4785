// Geometric-cell intersection of the lower cases: edge/face (with an edge
// lying on the face), edge/edge and vertex/face.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROCellLocationData.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGCellIntersect.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROIntersectionEdgeCrvSur.h"
#include "KROIntersectionVertexSur.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KRORadialIterator.h"
#include "KROSurface.h"
#include "KROUseEdgeCurve.h"
#include "KROVertex.h"

namespace {
KROPLXOutput& Out() { return KROPLXOutput::std_out; }

double ParamOn(const KROPointOnEdgeCurve* p, const KROCurve* curve) {
  KROCrvParam t(0.0);
  if (p) p->GetParamOnCurve(curve, t);
  return t.GetParam();
}

bool HasInitOnPair(const KROGCellTrace* trace, const KROCell* a, const KROCell* b) {
  KROListPtrKROGCellInit found;
  trace->GetInitsOn(a, b, found);
  return found.Size() > 0;
}
}  // namespace

int KROGCellIntersect::Compare(const KROPointOnEdgeCurve* p1, const KROPointOnEdgeCurve* p2) const {
  if (!p1 || !p2) return 1;
  KROEdgeCurve* curve = p2->GetEdgeCurve();
  KROCrvParam t1(0.0), t2(0.0);
  p2->GetParam(t2);
  if (!p1->GetParamOnCurve(curve, t1)) {
    return p1->GetMathPoint().DistanceTo(p2->GetMathPoint()) < _factory->GetResolution() ? 0 : 1;
  }
  if (t1.GetParam() == t2.GetParam()) return 0;
  KROMathPoint p;
  KROMathVector d;
  curve->Evaluate(t2.GetParam(), &p, &d);
  return std::fabs(t2.GetParam() - t1.GetParam()) * std::sqrt(d * d) < _factory->GetResolution() ? 0 : 1;
}

void KROGCellIntersect::GetEBF(KROEdge* edge, KROBody* body, std::vector<KROGCellEBF>& ebfs) const {
  std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
  int16_t o = 1;
  while (KROCell* c = it->Next(&o)) {
    if (c->GetDimension() != 2) continue;
    auto* face = static_cast<KROFace*>(c);
    int16_t faceOrientation = 1;
    face->GetSurface(&faceOrientation);
    const int16_t uses[2] = {static_cast<int16_t>(o == 0 ? 1 : o), -1};
    for (int k = 0; k < (o == 0 ? 2 : 1); ++k) {
      int16_t direction = 1;
      KROPCurve* pc = edge->GetGeometryOnFace(face, uses[k], &direction);
      if (!pc) continue;
      // Matter lies on the left of the loop in (u, v) for a face of
      // orientation +1: the loop runs along the pcurve when the use's
      // orientation times the pcurve's direction along the edge is +1.
      KROGCellEBF ebf;
      ebf.SetFace(face);
      ebf.SetPCurve(pc);
      ebf.SetHolder(KROGetUseEdgeCurve(edge, face, uses[k]));
      ebf.SetSide(static_cast<int16_t>(faceOrientation * uses[k] * direction));
      ebfs.push_back(ebf);
    }
  }
}

// ------------------------------------------------------------------- edge/face

void KROGCellIntersect::X12(KROEdge* edge, KROBody* body, KROFace* face, const KROListPtrKROGCellInit& inits) {
  int16_t oc = 1;
  KROEdgeCurve* c = edge->GetCurve(&oc);
  if (!c) return;
  KROSurface* s = face->GetSurface();
  KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&start, &end);
  if (start && end && ParamOn(end, c) < ParamOn(start, c)) std::swap(start, end);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  std::vector<KROGCellEBF> ebfs;
  GetEBF(edge, body, ebfs);
  std::vector<KROCurve*> precise;
  for (const KROGCellEBF& e : ebfs) precise.push_back(e.GetPCurve());
  if (precise.empty()) precise.push_back(c->GetReferenceCurve());
  KROIntersectionEdgeCrvSur op(_factory, c, start, end, static_cast<int>(precise.size()), precise.data(), s);
  for (int i = 1; i <= inits.Size(); ++i) {
    KROSurParam uv;
    inits[i]->GetSurParamOn(s, uv);
    op.AddInit(inits[i]->GetPOECOn(c), uv, inits[i]->GetWherePreciseOn(c));
  }
  op.HoldDomain(box);
  // An error of the edge/surface intersection goes on to the caller: a
  // silently smaller intersection would be taken for a complete one.
  op.Run();
  FaceLocationData* location = GetFaceLocationData(_factory, face);
  op.BeginningPoint();
  while (op.NextPoint()) {
    const int related = op.GetRelatedInit();
    KROSurParam uv;
    op.GetSurParam(uv);
    KROGCellTrace* trace = nullptr;
    KROGCellInit* init = related >= 0 && related < inits.Size() ? inits[related + 1] : nullptr;
    if (init) {
      trace = init->GetOwner();
    } else {
      if (location->GetLocation(uv) == 1) {
        if (KROPLXDebug::TraceOn >= 4) Out() << "KROGCellIntersect::X12 Geometric solution eliminated (outside face):";
        _factory->Remove(op.GetPointOnEdgeCurve(), 0);
        continue;
      }
      trace = VertexOrImage(op.GetPointOnEdgeCurve(), _factory->CreatePointOnSurface(s, uv), {edge});
    }
    // The faces already paired with `face` on the trace. A seam edge bounds
    // its face twice: each side gets its init (its own pcurve), so that the
    // face/face intersection starts on both sides of the seam.
    std::set<const KROCell*> paired;
    for (const KROGCellEBF& e : ebfs)
      if (HasInitOnPair(trace, e.GetFace(), face)) paired.insert(e.GetFace());
    for (int k = 1; k <= op.GetNumberOfCarryingCurves(); ++k) {
      KROCurve* carrying = op.GetCarryingCurve(k);
      for (const KROGCellEBF& e : ebfs) {
        if (e.GetPCurve() != carrying || paired.count(e.GetFace())) continue;
        // Through the holder of the pcurve, which may be the use's own
        // edge curve rather than the edge's.
        KROCrvParam on(0.0), t(0.0);
        op.GetCrvParam(on);
        if (KROEdgeCurve* holder = e.GetHolder()) holder->TransferParam(c, on, carrying, t);
        else op.GetParamOnCurve(carrying, t);
        new KROGCellInitSEBF(trace, e, t, face, s, uv);
      }
    }
  }
  if (op.GetNumberOfCurves() > 0) X12Conf(c, oc, ebfs, face, s, op, inits);
}

void KROGCellIntersect::X12Conf(KROEdgeCurve* c, int16_t oc, std::vector<KROGCellEBF>& ebfs, KROFace* face,
                                KROSurface* s, KROIntersectionEdgeCrvSur& op, const KROListPtrKROGCellInit& inits) {
  FaceLocationData* location = GetFaceLocationData(_factory, face);
  op.BeginningCurve();
  while (op.NextCurve()) {
    {
      // An interval no longer than twice the resolution is a crossing seen
      // within tolerance: it stands for one point (no merged curve is made).
      KROPointOnEdgeCurve* p0 = op.GetEndPoint(0);
      KROPointOnEdgeCurve* p1 = op.GetEndPoint(1);
      if (p0->GetMathPoint().DistanceTo(p1->GetMathPoint()) <= 2 * _factory->GetResolution()) {
        const int r0 = op.GetEndRelatedInit(0), r1 = op.GetEndRelatedInit(1);
        int related = r0 >= 0 ? r0 : r1;
        // The crossing may already be known through another pair (a vertex
        // of an edge of the other body on this edge) at the other end of the
        // interval or within it.
        const double reach = 2 * _factory->GetResolution();
        for (int i = 1; related < 0 && i <= inits.Size(); ++i) {
          KROPointOnEdgeCurve* known = nullptr;
          KRO_TRY { known = inits[i]->GetPOECOn(c); }
          KRO_CATCH(KROError, e) { (void)e; }
          KRO_ENDTRY
          if (known && (known->GetMathPoint().DistanceTo(p0->GetMathPoint()) <= reach ||
                        known->GetMathPoint().DistanceTo(p1->GetMathPoint()) <= reach))
            related = i - 1;
        }
        KROSurParam uv;
        op.GetEndSurParam(0, uv);
        if (related < 0 || related >= inits.Size()) {
          if (location->GetLocation(uv) != 1) {
            KROGCellTrace* trace =
                VertexOrImage(p0, _factory->CreatePointOnSurface(s, uv), {PairEdge()});
            for (const KROGCellEBF& e : ebfs) {
              KROCrvParam t(0.0);
              if (e.GetParamOn(p0, t)) new KROGCellInitSEBF(trace, e, t, face, s, uv);
            }
          }
        }
        continue;
      }
    }
    KROEdgeCurve* merged = op.GetEdgeCurve();
    std::vector<KROGCellEdgeCurveMark> marks(2, KROGCellEdgeCurveMark(c));
    int related[2];
    for (int k = 0; k < 2; ++k) {
      marks[k].point = op.GetEndPoint(k);
      op.GetEndSurParam(k, marks[k].uv);
      related[k] = op.GetEndRelatedInit(k);
      marks[k].param = KROCrvParam(ParamOn(marks[k].point, c));
    }
    if (marks[1].param.GetParam() < marks[0].param.GetParam()) {
      std::swap(marks[0], marks[1]);
      std::swap(related[0], related[1]);
    }
    for (int k = 0; k < 2; ++k) {
      KROGCellEdgeCurveMark& mark = marks[k];
      KROGCellInit* init = related[k] >= 0 && related[k] < inits.Size() ? inits[related[k] + 1] : nullptr;
      for (int i = 1; !init && i <= inits.Size(); ++i) {
        KROPointOnEdgeCurve* p = nullptr;
        KRO_TRY { p = inits[i]->GetPOECOn(c); }
        KRO_CATCH(KROError, e) { (void)e; }
        KRO_ENDTRY
        if (p && Compare(p, mark.point) == 0) init = inits[i];
      }
      if (init) {
        mark.LinkToInit(init);
        mark.param = KROCrvParam(ParamOn(mark.point, c));
        continue;
      }
      if (location->GetLocation(mark.uv) != -1) {
        if (KROPLXDebug::TraceOn >= 4) Out() << "KROGCellIntersect::X12Conf() Ending zone point eliminated.";
        mark.state = 1;
        continue;
      }
      if (merged || k == 0) {
        // At an end vertex of the edge, that vertex's image; else a new vertex.
        KROGCellTrace* trace = nullptr;
        if (KROCell* input = InputVertexAt(mark.point->GetMathPoint(), {PairEdge()}))
          trace = ImageTrace(input, nullptr, nullptr);
        else
          trace = MakeVertex(_factory->CreateMacroPoint());
        auto* m = dynamic_cast<KROMacroPoint*>(static_cast<KROVertex*>(trace->GetResult())->GetPoint());
        mark.LinkToNothing(m, trace);
        mark.param = KROCrvParam(ParamOn(mark.point, c));
        mark.state = -1;
      }
    }
    // Init points strictly between the ends get marks of their own.
    for (int i = 1; i <= inits.Size(); ++i) {
      KROPointOnEdgeCurve* p = nullptr;
      KRO_TRY { p = inits[i]->GetPOECOn(c); }
      KRO_CATCH(KROError, e) { (void)e; }
      KRO_ENDTRY
      if (!p) continue;
      const double t = ParamOn(p, c);
      if (!(t > marks.front().param.GetParam() && t < marks.back().param.GetParam())) continue;
      bool linked = false;
      for (const auto& m : marks)
        if (m.init == inits[i] || m.linkedPoint == p) linked = true;
      if (linked) continue;
      KROGCellEdgeCurveMark mark(c, inits[i]);
      mark.param = KROCrvParam(t);
      auto at = std::find_if(marks.begin(), marks.end(),
                             [t](const KROGCellEdgeCurveMark& m) { return m.param.GetParam() > t; });
      marks.insert(at, mark);
    }
    for (KROGCellEdgeCurveMark& mark : marks) {
      if (mark.state == 1 || !mark.owner) continue;
      KROPointOnEdgeCurve* onC = mark.point ? mark.point : mark.linkedPoint;
      // As in X12: the pairs are read before this mark's inits are added,
      // so that both sides of a seam edge get theirs.
      std::set<const KROCell*> paired;
      for (const KROGCellEBF& e : ebfs)
        if (HasInitOnPair(mark.owner, e.GetFace(), face)) paired.insert(e.GetFace());
      for (const KROGCellEBF& e : ebfs) {
        if (paired.count(e.GetFace())) continue;
        KROCrvParam t(0.0);
        if (!e.GetParamOn(onC, t)) continue;
        new KROGCellInitSEBF(mark.owner, e, t, face, s, mark.uv);
      }
      if (!mark.init && mark.macroPoint && mark.point) {
        mark.macroPoint->AddPoint(_factory->CreatePointOnEdgeCurve(c, mark.param, c));
      }
    }
    bool made = false;
    if (merged) {
      KROCurve* reference = merged->GetReferenceCurve();
      const int16_t along = reference && merged->GetEndParam().GetParam() > merged->GetStartParam().GetParam() &&
                                    ParamOn(op.GetEndPoint(1), c) >= ParamOn(op.GetEndPoint(0), c)
                                ? 1
                                : -1;
      for (size_t k = 0; k + 1 < marks.size(); ++k) {
        KROGCellEdgeCurveMark& a = marks[k];
        KROGCellEdgeCurveMark& b = marks[k + 1];
        if (a.state == 1 || b.state == 1 || !a.vertex || !b.vertex || a.vertex == b.vertex) continue;
        KROCrvParam ta(0.0), tb(0.0);
        const KROMathPoint pa = static_cast<KROVertex*>(a.vertex)->GetPoint()->GetMathPoint();
        const KROMathPoint pb = static_cast<KROVertex*>(b.vertex)->GetPoint()->GetMathPoint();
        if (!merged->GetParamOfPoint(pa, ta) || !merged->GetParamOfPoint(pb, tb)) continue;
        if (a.state != -1 && b.state != -1) {
          KROPCurve* pc = merged->GetPCurveOn(s);
          if (pc) {
            KROMathPoint2D q;
            pc->EvaluateUV(merged->GetParamOnCurve(KROCrvParam(0.5 * (ta.GetParam() + tb.GetParam())), pc).GetParam(),
                           &q);
            // A piece outside the face is skipped; the curve may come back
            // into the face further on (an ellipse lying on an equal
            // cylinder, crossing the face's border four times).
            if (location->GetLocation(KROSurParam(q.GetX(), q.GetY(), s)) == 1) continue;
          }
        }
        // Along an edge of the face: the pair of the edge with another face
        // that edge bounds may have made it already.
        KROMathPoint mid;
        merged->Evaluate(0.5 * (ta.GetParam() + tb.GetParam()), &mid);
        if (LyingEdgeImage(a.vertex, b.vertex, mid)) {
          made = true;
          continue;
        }
        KROPointOnEdgeCurve* qa = _factory->CreatePointOnEdgeCurve(merged, ta, merged);
        KROPointOnEdgeCurve* qb = _factory->CreatePointOnEdgeCurve(merged, tb, merged);
        KROCell* edge = (ta.GetParam() <= tb.GetParam()) == (along == 1)
                            ? MakeEdge(a.vertex, b.vertex, merged, static_cast<int16_t>(along == 1 ? oc : -oc), qa, qb)
                            : MakeEdge(a.vertex, b.vertex, merged, static_cast<int16_t>(along == 1 ? -oc : oc), qa, qb);
        if (edge) {
          made = true;
          KeepLyingEdge(edge);
        }
      }
      if (!made) {
        if (KROPLXDebug::TraceOn >= 4) Out() << "KROGCellIntersect::X12Conf(): Geometric interval solution eliminated.\n";
        _factory->Remove(merged, 0);
      }
    }
  }
}

// ------------------------------------------------------------------- edge/edge

void KROGCellIntersect::X11(KROEdge* e1, KROBody* b1, KROEdge* e2, KROBody* b2, const KROListPtrKROGCellInit&) {
  KROEdgeCurve* c1 = e1->GetCurve();
  KROEdgeCurve* c2 = e2->GetCurve();
  if (!c1 || !c2) return;
  KROCrvLimits l1, l2;
  GetLimits(e1, l1);
  GetLimits(e2, l2);
  std::vector<KROGCellEBF> ebf1, ebf2;
  GetEBF(e1, b1, ebf1);
  GetEBF(e2, b2, ebf2);
  KROIntersectionCrvCrv op(_factory, c1, c2);
  op.SetLimits(l1, l2);
  op.Run();
  const double tol = _factory->GetResolution();
  const auto within = [tol](const KROCrvLimits& l, const KROCrvParam& t, const KROEdgeCurve* c) {
    KROMathPoint p;
    KROMathVector d;
    c->Evaluate(t.GetParam(), &p, &d);
    const double slack = tol / std::max(std::sqrt(d * d), KROEpsilon);
    return t.GetParam() >= l.GetLow().GetParam() - slack && t.GetParam() <= l.GetHigh().GetParam() + slack;
  };
  // An overlap no longer than twice the resolution is a crossing seen
  // within tolerance (two edges crossing at an angle, one ending at the
  // crossing, keep within the resolution over resolution / sin(angle)): it
  // stands for one point, the one of its ends where the curves meet closest.
  // Its ends taken as two points made a vertex at the crossing and another
  // a little more than a resolution along the edge.
  struct ShortOverlap {
    double lo, hi, closest;
    bool taken;
  };
  std::vector<ShortOverlap> shortOverlaps;
  const auto gapAt = [c1, c2](const KROCrvParam& t1, const KROCrvParam& t2) {
    KROMathPoint p, q;
    c1->Evaluate(t1.GetParam(), &p);
    c2->Evaluate(t2.GetParam(), &q);
    return p.DistanceTo(q);
  };
  // Curves crossing at a small angle keep within the resolution longer
  // (a cylinder's ruling and an ellipse of a plane leant 10 degrees off
  // the axis ending on it: 5.9 resolutions); curves touching (tangent
  // where they meet closest and bending apart on each side: a plane's
  // section passing within the resolution of a circle of the same torus)
  // longer still. An overlap along which the curves part by half a
  // resolution or more stands for one point too: its length times the
  // sine of the angle the curves meet at, at its middle (a crossing) or
  // at an end (a touch, where that is twice what they part by), reaches
  // half a resolution. Curves lying on each other meet at no angle along
  // it.
  const auto sineAt = [c1, c2](double t1, double t2) {
    KROMathPoint p, q;
    KROMathVector d1, d2;
    c1->Evaluate(t1, &p, &d1);
    c2->Evaluate(t2, &q, &d2);
    const double n1 = d1.Norm(), n2 = d2.Norm();
    if (!(n1 > 0.0) || !(n2 > 0.0)) return 0.0;
    return (d1 ^ d2).Norm() / (n1 * n2);
  };
  const auto Crossing = [c1, c2, tol, &sineAt](const KROCrvLimits& on1, const KROCrvLimits& on2) {
    const double lo1 = on1.GetLow().GetParam(), hi1 = on1.GetHigh().GetParam();
    const double lo2 = on2.GetLow().GetParam(), hi2 = on2.GetHigh().GetParam();
    KROMathPoint a, b, a2, b2;
    c1->Evaluate(lo1, &a);
    c1->Evaluate(hi1, &b);
    c2->Evaluate(lo2, &a2);
    c2->Evaluate(hi2, &b2);
    const double length = a.DistanceTo(b);
    // The second curve's end beside each end of the first.
    const bool same = a.DistanceTo(a2) + b.DistanceTo(b2) <= a.DistanceTo(b2) + b.DistanceTo(a2);
    const double sine = std::max({sineAt(0.5 * (lo1 + hi1), 0.5 * (lo2 + hi2)), sineAt(lo1, same ? lo2 : hi2),
                                  sineAt(hi1, same ? hi2 : lo2)});
    return length * sine >= 0.5 * tol;
  };
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROCrvLimits on1, on2;
    int16_t orientation = 1;
    op.GetCurveLimits(on1, on2, orientation);
    KROMathPoint a, b;
    c1->Evaluate(on1.GetLow().GetParam(), &a);
    c1->Evaluate(on1.GetHigh().GetParam(), &b);
    if (a.DistanceTo(b) > 2 * tol && !Crossing(on1, on2)) continue;
    const double lo = std::min(on1.GetLow().GetParam(), on1.GetHigh().GetParam());
    const double hi = std::max(on1.GetLow().GetParam(), on1.GetHigh().GetParam());
    shortOverlaps.push_back({lo, hi, KROMathInfinite, false});
  }
  // The overlap a point of the intersection ends (its parameter on the
  // first curve at an end of it), or null.
  const auto endingShort = [&shortOverlaps](double t) -> ShortOverlap* {
    for (ShortOverlap& o : shortOverlaps) {
      const double pt = KROEpsg * (1.0 + std::fabs(o.lo) + std::fabs(o.hi));
      if (t >= o.lo - pt && t <= o.hi + pt) return &o;
    }
    return nullptr;
  };
  if (!shortOverlaps.empty()) {
    op.BeginningPoint();
    while (op.NextPoint()) {
      KROCrvParam t1(0.0), t2(0.0);
      op.GetParams(t1, t2);
      if (ShortOverlap* o = endingShort(t1.GetParam())) o->closest = std::min(o->closest, gapAt(t1, t2));
    }
  }
  std::vector<std::pair<double, KROCell*>> madeOnC1;
  op.BeginningPoint();
  while (op.NextPoint()) {
    KROCrvParam t1(0.0), t2(0.0);
    op.GetParams(t1, t2);
    if (!within(l1, t1, c1) || !within(l2, t2, c2)) continue;
    if (ShortOverlap* o = endingShort(t1.GetParam())) {
      if (o->taken || gapAt(t1, t2) > o->closest) continue;
      o->taken = true;
    }
    KROPointOnEdgeCurve* p1 = _factory->CreatePointOnEdgeCurve(c1, t1, c1);
    KROPointOnEdgeCurve* p2 = _factory->CreatePointOnEdgeCurve(c2, t2, c2);
    KROGCellTrace* trace = VertexOrImage(p1, p2, {e1, e2});
    madeOnC1.push_back({t1.GetParam(), trace->GetResult()});
    if (KROPLXDebug::TraceOn >= 4) Out() << "KROGCellIntersect::X11() isolated geometric solution found.\n";
    // A start on a face's pcurve whose parameter at the point is not known
    // is not made (it would sit at the pcurve's parameter 0).
    std::vector<std::pair<bool, KROCrvParam>> on1(ebf1.size(), {false, KROCrvParam(0.0)}),
        on2(ebf2.size(), {false, KROCrvParam(0.0)});
    for (size_t i = 0; i < ebf1.size(); ++i) on1[i].first = ebf1[i].GetParamOn(p1, on1[i].second) != 0;
    for (size_t j = 0; j < ebf2.size(); ++j) on2[j].first = ebf2[j].GetParamOn(p2, on2[j].second) != 0;
    for (size_t i = 0; i < ebf1.size(); ++i)
      for (size_t j = 0; j < ebf2.size(); ++j)
        if (on1[i].first && on2[j].first)
          new KROGCellInitEBF2(trace, ebf1[i], on1[i].second, ebf2[j], on2[j].second);
    if (!ebf2.empty())
      for (size_t i = 0; i < ebf1.size(); ++i)
        if (on1[i].first) new KROGCellInitEBFE(trace, ebf1[i], on1[i].second, e2, ebf2[0].GetPCurve(), p2);
    if (!ebf1.empty())
      for (size_t j = 0; j < ebf2.size(); ++j)
        if (on2[j].first) new KROGCellInitEBFE(trace, ebf2[j], on2[j].second, e1, ebf1[0].GetPCurve(), p1);
  }
  if (!op.HasCurveSolutions()) return;
  if (!ebf1.empty() || !ebf2.empty()) {
    // Where an edge bounds a face, the edge/face pair makes the common edge.
    if (KROPLXDebug::TraceOn >= 1) Out() << "KROGCellIntersect::X11() ERROR Edge on Edge not supported yet.\n";
    return;
  }
  // Two wire edges overlapping: the common edge between the vertices made at
  // the overlap's ends.
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROCrvLimits on1, on2;
    int16_t orientation = 1;
    op.GetCurveLimits(on1, on2, orientation);
    if (endingShort(on1.GetLow().GetParam())) continue;  // one crossing, made above
    KROCell *va = nullptr, *vb = nullptr;
    double best[2] = {1e300, 1e300};
    for (const auto& m : madeOnC1) {
      const double da = std::fabs(m.first - on1.GetLow().GetParam()), db = std::fabs(m.first - on1.GetHigh().GetParam());
      if (da < best[0]) {
        best[0] = da;
        va = m.second;
      }
      if (db < best[1]) {
        best[1] = db;
        vb = m.second;
      }
    }
    if (!va || !vb || va == vb) continue;
    KROEdgeCurve* common = op.GetEdgeCurve();
    KROCrvParam ta(0.0), tb(0.0);
    common->GetParamOfPoint(static_cast<KROVertex*>(va)->GetPoint()->GetMathPoint(), ta);
    common->GetParamOfPoint(static_cast<KROVertex*>(vb)->GetPoint()->GetMathPoint(), tb);
    KROPointOnEdgeCurve* pa = _factory->CreatePointOnEdgeCurve(common, ta, common);
    KROPointOnEdgeCurve* pb = _factory->CreatePointOnEdgeCurve(common, tb, common);
    if (!MakeEdge(va, vb, common, ta.GetParam() <= tb.GetParam() ? 1 : -1, pa, pb)) _factory->Remove(common, 0);
  }
}

// ------------------------------------------------------------------- vertex/face

namespace {
// The edges and sectors around a vertex, in fan order: sector i lies
// between edge i and edge i + 1.
void GetVBx(KROVertex* vertex, KRORadialIterator& it, KRODomain* domain, int32_t number, std::vector<KROGCellVBE>& vbes,
            std::vector<KROGCellVBF>& vbfs) {
  it.Reset();
  KROEdge* first = nullptr;
  KROEdge* previous = nullptr;
  KROFace* current = nullptr;
  for (int32_t guard = 0; guard <= it.GetNCells(); ++guard) {
    KROEdge* edge = it.NextEdge(domain, number, current, 0, 0);
    if (!edge) break;
    if (edge == first) {
      if (current) vbfs.emplace_back(vertex, current, previous, edge);
      break;
    }
    if (!first) first = edge;
    vbes.emplace_back(vertex, edge);
    if (current) vbfs.emplace_back(vertex, current, previous, edge);
    KROFace* faces[2] = {nullptr, nullptr};
    int16_t sides[2];
    it.GetAdjFaces(domain, number, edge, faces, sides);
    current = faces[1];
    previous = edge;
    if (!current) break;
  }
}

// The fan kept on a vertex for the rest of the intersection: its body's
// edges and faces around it do not change while the bodies are cut.
struct VertexFan {
  KROBody* body = nullptr;
  std::unique_ptr<KRORadialIterator> it;
};
const int32_t g_vertexFanKey = KROGiveUniqueAttributeKey();

KRORadialIterator& FanOf(KROVertex* vertex, KROBody* body) {
  auto* fan = static_cast<VertexFan*>(vertex->GetAttribute(g_vertexFanKey));
  if (fan && fan->body == body) return *fan->it;
  auto made = std::make_unique<VertexFan>();
  made->body = body;
  made->it = std::make_unique<KRORadialIterator>(vertex, body);
  if (fan) {
    delete fan;
    vertex->DeleteAttribute(g_vertexFanKey);
  }
  fan = made.release();
  vertex->PutAttribute(g_vertexFanKey, static_cast<void*>(fan));
  return *fan->it;
}
}  // namespace

void KROGCellIntersect::ReleaseFan(KROCell* vertex) {
  if (auto* fan = static_cast<VertexFan*>(vertex->GetAttribute(g_vertexFanKey))) {
    delete fan;
    vertex->DeleteAttribute(g_vertexFanKey);
  }
}

void KROGCellIntersect::X02(KROCell* vertexCell, KROBody* body, KROFace* face, const KROListPtrKROGCellInit&) {
  auto* vertex = static_cast<KROVertex*>(vertexCell);
  {
    // A vertex bounding no face (of a wire) has no neighbourhood to cut:
    // its edges meet the face in the edge/face cases.
    KROListPtrKROCell faces;
    vertex->GetBnddCells(body, faces, 1);
    bool anyFace = false;
    for (int i = 1; i <= faces.Size() && !anyFace; ++i) {
      KROListPtrKROCell around;
      faces[i]->GetBnddCells(body, around, 2);
      anyFace = around.Size() > 0;
    }
    if (!anyFace) return;
  }
  {
    // Errors go on to the caller rather than leaving a smaller result.
    KROSurface* s = face->GetSurface();
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    KRORadialIterator& it = FanOf(vertex, body);
    int32_t number = 0;
    KROGCellTrace* trace = nullptr;
    for (KRODomain* domain = it.NextDomain(nullptr, number); domain; domain = it.NextDomain(domain, number)) {
      std::vector<KROGCellVBE> vbes;
      std::vector<KROGCellVBF> vbfs;
      GetVBx(vertex, it, domain, number, vbes, vbfs);
      if (vbfs.empty()) continue;
      std::vector<KROSurface*> surfaces;
      std::vector<KROSurParam> params;
      for (const KROGCellVBF& f : vbfs) {
        KROSurParam a, b;
        f.GetSurParam(a, b);
        surfaces.push_back(f.GetSurface());
        params.push_back(a);
        params.push_back(b);
      }
      const int n = static_cast<int>(vbfs.size());
      KROIntersectionVertexSur op(_factory, n, surfaces.data(), params.data(), s);
      op.HoldDomain(box);
      op.Run();
      const auto vbeAt = [&vbes](int i) -> const KROGCellVBE& { return vbes[static_cast<size_t>(i) % vbes.size()]; };
      if (op.IsVertexSolution()) {
        KROSurParam uv;
        op.GetSurfaceParam(uv);
        if (MakeTrace(trace, face, vertex, uv)) {
          for (const KROGCellVBF& f : vbfs) {
            KROSurParam a, b;
            f.GetSurParam(a, b);
            new KROGCellInitSVBF(trace, f, a, face, s, uv, KROIntersectionSignBoth);
          }
          for (size_t i = 0; i < vbes.size(); ++i) {
            KROPCurve* precise = i < vbfs.size() ? vbfs[i].GetPCurve(0) : vbfs[i - 1].GetPCurve(1);
            new KROGCellInitSVBE(trace, vbes[i], face, s, precise, uv, KROIntersectionSignBoth);
          }
        }
      }
      op.BeginningVBFPoint();
      while (op.NextVBFPoint()) {
        int side = 0;
        KROSurParam onSide, uv;
        KROIntersectionSign sign;
        op.GetVBFPoint(side, onSide, sign);
        op.GetSurfaceParam(uv);
        if (side < 0 || side >= n || !MakeTrace(trace, face, vertex, uv)) continue;
        new KROGCellInitSVBF(trace, vbfs[side], onSide, face, s, uv, sign);
      }
      op.BeginningVBEPoint();
      while (op.NextVBEPoint()) {
        int index = 0;
        KROSurParam uv;
        KROIntersectionSign sign;
        op.GetVBEPoint(index, sign);
        op.GetSurfaceParam(uv);
        if (index < 0 || vbes.empty() || !MakeTrace(trace, face, vertex, uv)) continue;
        new KROGCellInitSVBE(trace, vbeAt(index), face, s, nullptr, uv, sign);
      }
      op.BeginningMixedPoint();
      while (op.NextMixedPoint()) {
        int k = 0;
        KROSurParam onSide, uv;
        KROIntersectionSign sign;
        op.GetMixedPoint(k, sign);
        op.GetSurfaceParamMixed(onSide);
        op.GetSurfaceParam(uv);
        if (k < 0 || k / 2 >= n || !MakeTrace(trace, face, vertex, uv)) continue;
        const KROGCellVBF& f = vbfs[static_cast<size_t>(k / 2)];
        new KROGCellInitSVBF(trace, f, onSide, face, s, uv, sign);
        // A mixed point of odd index lies at the end edge of its side, the
        // start edge of the next side.
        const KROGCellVBE& e = k % 2 ? vbeAt(k / 2 + 1) : vbeAt(k / 2);
        new KROGCellInitSVBE(trace, e, face, s, f.GetPCurve(k % 2), uv, sign);
      }
    }
    // The face passes through the vertex along one of its edges (the edge
    // lies on the face) and the sectors tell nothing: the vertex still lies
    // on the face. Its image is made here, so that it is recorded on the
    // vertex, and the edges' pairs meet the face at that same image.
    if (!trace) {
      KROSurParam uv;
      double dist = 0.0;
      if (s->GetParamOfPoint(vertex->GetPoint()->GetMathPoint(), uv, &box, &dist) && dist <= _factory->GetResolution())
        MakeTrace(trace, face, vertex, uv);
    }
  }
}
