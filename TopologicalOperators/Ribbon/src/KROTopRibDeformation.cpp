// The deformation of the tracks at the joints of a ribbon: the targets that
// the track ends on each side of a joint are to reach, the deformation of a
// solution towards them, and the length of a track.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

KROPLXOutput& Out() { return KROPLXOutput::_std_out; }
bool Tracing() { return KROTopRibObject::GetTraceOption() != 0; }

// One side of a joint on one support: the face, the end vertex, the track
// and link cells, the vertex's parameters on the face through the track and
// through the link, and on the link edge's curve.
struct JointSide {
  KROFace* face = nullptr;
  KROVertex* vertex = nullptr;
  KROCell* track = nullptr;
  KROCell* link = nullptr;
  KROSurParam onTrack, onLink;
  KROCrvParam onLinkCurve;
  bool hasTrack = false, hasLink = false, hasLinkCurve = false;
  bool locked = false;
};

KROEdge* AsEdge(KROCell* c) { return c && c->GetDimension() == 1 ? static_cast<KROEdge*>(c) : nullptr; }

// The parameter of a point on the face's surface (over its maximal limits).
KROSurParam OnFace(KROFace* face, const KROMathPoint& p) {
  KROSurLimits max;
  face->GetSurface()->GetMaxLimits(max);
  KROSurParam q;
  face->GetSurface()->GetParamOfPoint(p, q, &max);
  return q;
}

// The parameter of the point of the nuplet's solution at its end on the
// face: on the solution's pcurve of the face's surface, else its point
// projected onto the face.
bool EndOnFace(KROTopRibNuplet* nuplet, int side, int32_t index, KROFace* face, KROSurParam& uv) {
  KROCrvParam t;
  KROCurve* curve = nullptr;
  if (!nuplet->GetEndParam(side, index, t, curve) || !curve) return false;
  auto* pc = dynamic_cast<KROPCurve*>(curve);
  if (pc && pc->GetSurface() == face->GetSurface()) {
    KROMathPoint2D p;
    pc->EvaluateUV(t.GetParam(), &p);
    uv = KROSurParam(p.GetX(), p.GetY());
    return true;
  }
  uv = OnFace(face, curve->EvalPoint(t));
  return true;
}

void Locate(JointSide& s, KROTopRibNuplet* nuplet, int side, int32_t index) {
  if (!s.face || !s.vertex) return;
  // Where the track ends: on the track edge, else on the solution.
  s.hasTrack = s.track && GetGeometryOn(s.face, s.track, s.vertex, s.onTrack);
  if (!s.hasTrack) s.hasTrack = EndOnFace(nuplet, side, index, s.face, s.onTrack);
  s.hasLink = s.link && GetGeometryOn(s.face, s.link, s.vertex, s.onLink);
  // On the link edge, where the side's own track ends (the vertex's point
  // there may be the other side's once the two vertices were merged).
  KROEdge* e = AsEdge(s.link);
  if (!e || !e->GetCurve()) return;
  if (s.hasTrack) {
    KRODistanceMinPtCrv d(e->GetFactory(), s.face->GetSurface()->EvalPoint(s.onTrack), e->GetCurve());
    d.Run();
    if (d.GetNumberOfSolutions() > 0) {
      s.onLinkCurve = d.GetParam();
      s.hasLinkCurve = true;
    }
  }
  if (!s.hasLinkCurve) s.hasLinkCurve = s.vertex->GetParamOnEdgeCurve(e, s.onLinkCurve) != 0;
}

// The track of support v in its face is a line or a circle of the face's
// parameters: the track edge's pcurve there, else the solution's own.
bool IsCanonical(KROTopRibNuplet* nuplet, int32_t v) {
  KROCell* cell = nuplet->GetSupp(v)->GetSuppCell();
  if (!cell || cell->GetDimension() != 2) return false;
  KROFace* face = static_cast<KROFace*>(cell);
  KROEdge* e = AsEdge(nuplet->GetTrack(v));
  KROPCurve* pc = e ? e->GetGeometryOnFace(face) : nullptr;
  KROTopRibGeoNuplet* geo = nuplet->GetGeoNuplet();
  if (!pc && geo && geo->GetTrackDimension(v - 1) == 1) {
    pc = dynamic_cast<KROPCurve*>(geo->GetTrack(v - 1));
    if (pc && pc->GetSurface() != face->GetSurface()) pc = nullptr;
  }
  return pc && (pc->IsATypeOf(KROTypePCircle) || pc->IsATypeOf(KROTypePLine));
}

KROSurParam Between(const KROSurParam& a, const KROSurParam& b, double ratio) {
  return KROSurParam(a.GetU() + ratio * (b.GetU() - a.GetU()), a.GetV() + ratio * (b.GetV() - a.GetV()));
}

KROMathPoint Eval(KROFace* face, const KROSurParam& p) { return face->GetSurface()->EvalPoint(p); }

// The 2D tangent of the side's track in its face at the end vertex.
bool TrackTangent(const JointSide& s, KROMathVector2D& tangent) {
  KROEdge* e = AsEdge(s.track);
  KROPCurve* pc = e ? e->GetGeometryOnFace(s.face) : nullptr;
  KROCrvParam t;
  if (!pc || !pc->GetParamOfSurParam(s.onTrack, t)) return false;
  KROMathPoint2D uv;
  pc->EvaluateUV(t.GetParam(), &uv, &tangent);
  return tangent.Norm() > KROEpsg;
}

// Where the two tangent lines (p + a s, q + b t) of the face's parameter
// plane cross, when they do.
bool Crossing(const KROSurParam& p, const KROMathVector2D& a, const KROSurParam& q, const KROMathVector2D& b,
              KROSurParam& x) {
  const double det = a.GetX() * b.GetY() - a.GetY() * b.GetX();
  if (std::fabs(det) <= KROEpsg * a.Norm() * b.Norm()) return false;
  const double du = q.GetU() - p.GetU(), dv = q.GetV() - p.GetV();
  const double s = (du * b.GetY() - dv * b.GetX()) / det;
  x = KROSurParam(p.GetU() + s * a.GetX(), p.GetV() + s * a.GetY());
  return true;
}

// The vertex's point on the link edge's curve goes to the parameter: the
// representation is replaced where it stood among the vertex's points (or
// added last when there was none).
void MoveOnLink(KROVertex* v, KROEdge* link, const KROCrvParam& param) {
  KROMacroPoint* macro = v ? dynamic_cast<KROMacroPoint*>(v->GetPoint()) : nullptr;
  KROEdgeCurve* ec = link ? link->GetCurve() : nullptr;
  if (!macro || !ec) return;
  KROPointOnEdgeCurve* moved = link->GetFactory()->CreatePointOnEdgeCurve(ec, KROCrvParam(param.GetParam(), ec), ec);
  KROPointOnEdgeCurve* old = macro->GetPointOnEdgeCurve(ec);
  if (!old || old->GetEdgeCurve() != ec) {
    macro->AddPoint(moved);
    return;
  }
  KROListPtr<KROPoint> points;
  macro->GetPoints(points);
  for (int i = 1; i <= points.Size(); ++i) macro->RemovePoint(points[i]);
  for (int i = 1; i <= points.Size(); ++i) macro->AddPoint(points[i] == old ? moved : points[i]);
}

void TracePoint(const char* what, const KROMathPoint& p) {
  Out() << what << p.GetX() << " " << p.GetY() << " " << p.GetZ() << "\n";
}

void TraceParam(const char* what, const KROSurParam& p) { Out() << what << p.GetU() << " , " << p.GetV() << "\n"; }

}  // namespace

double KROTopRib::GetLengthOfATrack(KROTopRibNuplet* nuplet, int32_t index) const {
  if (!nuplet || index < 1 || index > nuplet->GetDimension()) return 0.0;
  KROTopRibGeoNuplet* geo = nuplet->GetGeoNuplet();
  if (!geo || geo->GetTrackDimension(index - 1) != 1) return 0.0;
  KROCrvParam start, end;
  KROCurve *c0 = nullptr, *c1 = nullptr;
  if (!nuplet->GetEndParam(-1, index, start, c0) || !nuplet->GetEndParam(1, index, end, c1) || !c0 || c0 != c1)
    return 0.0;
  KROMassProperties1D mass(c0);
  return std::fabs(mass.GetLengthFromParams(start, end));
}

int32_t KROTopRib::FirstJointIndex(int32_t from) const {
  int32_t i = from;
  while (i < _end && _nuplets[i] && _nuplets[i]->IsTransition()) ++i;
  return i;
}

void KROTopRib::ComputeDataForDeformation() {
  if (_start < 1 || _end < _start || !_nuplets[_start]) return;
  const int32_t S = _start, E = _end;
  const int32_t n = _nuplets[S]->GetDimension();
  const bool closed = _type == TypeClosed;
  if (Tracing()) {
    Out() << "SetDataForDeformation : " << S << "   ->   " << E << "\n";
    Out() << "IsClosed ?  :  " << (closed ? 1 : 0) << "\n";
  }
  int32_t s = S;
  while (true) {
    s = FirstJointIndex(s);
    int32_t h = 0;
    bool bridging = false;
    if (s >= E) {
      if (!closed) break;
      h = FirstJointIndex(S);
      if (h >= s) break;
      bridging = h > S;
    } else {
      h = s + 1;
      while (h < E && _nuplets[h] && _nuplets[h]->IsTransition()) ++h;
      bridging = h - s > 1;
    }
    if (Tracing()) Out() << "On travaille sur : " << s << "  et  " << h << "\n";
    if (bridging) {
      auto* joint = new KROTopRibNupletConnexion(n);
      joint->SetRetained(true);
      FreeConnexion(h);
      _connexions[h] = joint;
    }
    KROTopRibNupletConnexion* joint = GetConnexion(h);
    if (joint && joint->IsRetained()) RecordJointTargets(s, h);
    if (bridging && s + 1 <= _connexions.Size() && GetConnexion(h)) {
      FreeConnexion(s + 1);
      _connexions[s + 1] = new KROTopRibNupletConnexion(GetConnexion(h));
    }
    if (s >= E || h <= s) break;
    s = h;
  }
}

void KROTopRib::RecordJointTargets(int32_t s, int32_t h) {
  KROTopRibNupletConnexion* joint = GetConnexion(h);
  KROTopRibNuplet* o = _nuplets[s];
  KROTopRibNuplet* t = _nuplets[h];
  if (!joint || !o || !t || o->GetDimension() != t->GetDimension()) return;
  const int32_t n = o->GetDimension();
  if (Tracing()) {
    Out() << "\n";
    Out() << "On travaille sur les GeoNuplets : " << s << "  et  " << h << "\n";
  }
  // A side is canonical when one of its tracks is a line or a circle of its
  // face's parameters.
  bool canonical[2] = {false, false};
  for (int32_t v = 1; v <= n; ++v) {
    if (IsCanonical(o, v)) canonical[0] = true;
    if (IsCanonical(t, v)) canonical[1] = true;
  }
  if (Tracing()) Out() << "Test de canonicite : " << canonical[0] << "  et  " << canonical[1] << "\n";
  if (!(canonical[0] && canonical[1])) {
    for (int32_t v = 1; v <= n; ++v) RecordSupportTargets(joint, o, t, v, canonical);
  }
  bool any = false;
  for (int32_t v = 1; v <= n; ++v) {
    KROTopRibSuppConnexion* sc = joint->GetSupp(v - 1);
    if (sc && (sc->IsStartDeformationSet() || sc->IsEndDeformationSet())) any = true;
  }
  if (!any) {
    FreeConnexion(h);
    return;
  }
  joint->SetRetained(true);
}

void KROTopRib::RecordSupportTargets(KROTopRibNupletConnexion* joint, KROTopRibNuplet* o, KROTopRibNuplet* t, int32_t v,
                                     const bool canonical[2]) {
  KROCell* fo = o->GetSupp(v)->GetSuppCell();
  KROCell* ft = t->GetSupp(v)->GetSuppCell();
  if (Tracing()) Out() << "    Pour le support  " << v << "\n";
  // Targets are surface parameters: only face supports are deformed.
  if (!fo || !ft || fo->GetDimension() != 2 || ft->GetDimension() != 2) return;
  KROTopRibSuppConnexion* sc = joint->GetSupp(v - 1);
  KROVertex* target = sc && sc->GetSecondCell() && sc->GetSecondCell()->GetDimension() == 0
                          ? static_cast<KROVertex*>(sc->GetSecondCell())
                          : nullptr;
  if (Tracing())
    Out() << (target ? "       -> Il existe un  SuppConnexion avec Target Vertex"
                     : "       -> Il n'existe pas de  SuppConnexion avec Target Vertex")
          << "\n";
  JointSide side[2];
  side[0].face = static_cast<KROFace*>(fo);
  side[1].face = static_cast<KROFace*>(ft);
  side[0].track = o->GetTrack(v);
  side[1].track = t->GetTrack(v);
  KROSupContact co, ct;
  o->GetSupContact(1, 0, v, co);
  t->GetSupContact(-1, 0, v, ct);
  side[0].vertex = target ? target : co.GetEndVertex();
  side[1].vertex = target ? target : ct.GetEndVertex();
  if (fo != ft) {
    side[0].link = target ? o->ReadLinkCell(1, v) : co.GetLinkCell();
    side[1].link = target ? t->ReadLinkCell(-1, v) : ct.GetLinkCell();
  }
  Locate(side[0], o, 1, v);
  Locate(side[1], t, -1, v);
  side[0].locked = o->IsSolLocked(v) || !side[0].hasTrack || canonical[0];
  side[1].locked = t->IsSolLocked(v) || !side[1].hasTrack || canonical[1];
  if (side[0].link != side[1].link) side[0].locked = side[1].locked = true;
  const bool both = !side[0].locked && !side[1].locked;
  if (Tracing())
    Out() << "IsLocked Start = " << side[0].locked << "   et IsLocked End = " << side[1].locked
          << "  =>  Both = " << both << "\n";
  if (side[0].locked && side[1].locked) return;
  const double l1 = GetLengthOfATrack(o, v), l2 = GetLengthOfATrack(t, v);
  const double ratio = l1 + l2 > KROEpsg ? l1 / (l1 + l2) : 0.5;
  KROEdge* link = AsEdge(side[0].link);
  const bool onLinks = side[0].hasLinkCurve && side[1].hasLinkCurve && link && side[0].link == side[1].link;
  if (!sc) {
    sc = new KROTopRibSuppConnexion;
    sc->SetCell(side[0].link);
    joint->SetSupp(v - 1, sc);
  }
  for (int x = 0; x < 2; ++x) {
    JointSide& me = side[x];
    const JointSide& other = side[1 - x];
    if (me.locked) continue;
    KROSurParam aim;
    KROCrvParam onCurve;
    bool hasCurve = false;
    if (target) {
      aim = me.hasLink ? me.onLink : (both ? Between(side[0].onTrack, side[1].onTrack, ratio) : other.onTrack);
    } else if (onLinks) {
      // On the link edge: at the share of the lengths between the two ends,
      // else at the other side's end.
      const double a = side[0].onLinkCurve.GetParam(), b = side[1].onLinkCurve.GetParam();
      onCurve = KROCrvParam(both ? a + ratio * (b - a) : other.onLinkCurve.GetParam(), link->GetCurve());
      hasCurve = true;
      aim = OnFace(me.face, link->GetCurve()->EvalPoint(onCurve));
    } else if (both && fo == ft) {
      aim = Between(side[0].onTrack, side[1].onTrack, ratio);
      KROMathVector2D ta, tb;
      KROSurParam cross;
      if (TrackTangent(side[0], ta) && TrackTangent(side[1], tb) &&
          Crossing(side[0].onTrack, ta, side[1].onTrack, tb, cross)) {
        auto dist = [](const KROSurParam& p, const KROSurParam& q) {
          return std::hypot(p.GetU() - q.GetU(), p.GetV() - q.GetV());
        };
        const double apart = dist(side[0].onTrack, side[1].onTrack);
        if (std::min(dist(cross, side[0].onTrack), dist(cross, side[1].onTrack)) < apart) aim = cross;
      }
    } else if (fo == ft) {
      aim = other.onTrack;
    } else {
      continue;
    }
    const KROMathPoint end = Eval(me.face, me.onTrack);
    const KROMathPoint goal = Eval(me.face, aim);
    if (Tracing()) {
      Out() << "*************************************"
            << "\n";
      TracePoint("   Point sur la trace : ", end);
      TracePoint("   Point sur la surface : ", goal);
      if (hasCurve) TracePoint("   Point sur le lien : ", link->GetCurve()->EvalPoint(onCurve));
      Out() << "*************************************"
            << "\n";
      TraceParam(x == 0 ? "Surparam courant sur Trace : " : "Surparam suivant sur Trace : ", me.onTrack);
      if (me.hasLink) TraceParam(x == 0 ? "Surparam courant sur Link : " : "Surparam suivant sur Link : ", me.onLink);
    }
    const double squared = (goal - end) * (goal - end);
    if (squared <= KROSquareEpsg) {
      if (Tracing())
        Out() << (x == 0 ? "Pas de SetDataForDeformationStart : " : "Pas de SetDataForDeformationEnd : ") << squared
              << "\n";
      continue;
    }
    KROTopRibNuplet* nuplet = x == 0 ? o : t;
    KROCrvParam onTrack;
    KROCurve* curve = nullptr;
    if (!nuplet->GetEndParam(x == 0 ? 1 : -1, v, onTrack, curve)) continue;
    if (x == 0)
      sc->SetDataForDeformationStart(onTrack, aim, hasCurve ? &onCurve : nullptr);
    else
      sc->SetDataForDeformationEnd(onTrack, aim, hasCurve ? &onCurve : nullptr);
  }
  if (!sc->IsStartDeformationSet() && !sc->IsEndDeformationSet()) joint->RemoveSupp(v - 1);
}

int32_t KROTopRib::ComputeDeformation(KROTopRibGeoNuplet* solution, int32_t first, int32_t last) {
  if (!solution || first < 1 || last < first || last > _nuplets.Size()) return 0;
  const int32_t afterSlot = last == _end && _type == TypeClosed ? FirstJointIndex(_start) : last + 1;
  KROTopRibNupletConnexion* before = GetConnexion(first);
  KROTopRibNupletConnexion* after = afterSlot != first ? GetConnexion(afterSlot) : nullptr;
  if (before && !before->IsRetained()) before = nullptr;
  if (after && !after->IsRetained()) after = nullptr;
  if (!before && !after) return 0;
  KROTopRibNuplet* head = _nuplets[first];
  KROTopRibNuplet* tail = _nuplets[last];
  const int32_t n = solution->GetDimension();
  if (!head || !tail || head->GetDimension() != n || tail->GetDimension() != n) return 0;
  const size_t count = static_cast<size_t>(n);
  // Per support, at the solution's start (0) and end (1): the parameter on
  // the track, the target in the face, the move there, and whether a
  // joint's data were used.
  std::vector<KROCrvParam> onTrack[2] = {std::vector<KROCrvParam>(count), std::vector<KROCrvParam>(count)};
  std::vector<KROSurParam> aim[2] = {std::vector<KROSurParam>(count), std::vector<KROSurParam>(count)};
  std::vector<KROMathVector2D> move[2] = {std::vector<KROMathVector2D>(count), std::vector<KROMathVector2D>(count)};
  std::vector<char> used[2] = {std::vector<char>(count, 0), std::vector<char>(count, 0)};
  for (int e = 0; e < 2; ++e) {
    KROTopRibNuplet* nuplet = e == 0 ? head : tail;
    const int side = e == 0 ? -1 : 1;
    for (int32_t k = 1; k <= n; ++k) {
      const size_t at = static_cast<size_t>(k - 1);
      KROCell* cell = nuplet->GetSupp(k)->GetSuppCell();
      KROFace* face = cell && cell->GetDimension() == 2 ? static_cast<KROFace*>(cell) : nullptr;
      KROCurve* curve = nullptr;
      nuplet->GetEndParam(side, k, onTrack[e][at], curve);
      KROSupContact c;
      nuplet->GetSupContact(side, 0, k, c);
      // The end as it is (unset on a support that is no face): on the link
      // or the track, else on the solution's end.
      KROSurParam now;
      bool located =
          face && GetGeometryOn(face, c.GetLinkCell() ? c.GetLinkCell() : nuplet->GetTrack(k), c.GetEndVertex(), now);
      if (face && !located) located = EndOnFace(nuplet, side, k, face, now);
      aim[e][at] = now;
      // The data of the solution's own side of the joint: the later side at
      // the joint before, the earlier side at the joint after.
      KROTopRibNupletConnexion* joint = e == 0 ? before : after;
      KROTopRibSuppConnexion* sc = joint ? joint->GetSupp(static_cast<int>(at)) : nullptr;
      const bool set = sc && (e == 0 ? sc->IsEndDeformationSet() : sc->IsStartDeformationSet());
      if (set) {
        onTrack[e][at] = *(e == 0 ? sc->GetEndParamOnTrack() : sc->GetStartParamOnTrack());
        aim[e][at] = *(e == 0 ? sc->GetEndTarget() : sc->GetStartTarget());
        used[e][at] = 1;
      }
      if (located) move[e][at] = KROMathVector2D(aim[e][at].GetU() - now.GetU(), aim[e][at].GetV() - now.GetV());
    }
  }
  // In the solution's own sense.
  const int s0 = solution->GetCommonTrackOrientation() < 1 ? 1 : 0;
  const int s1 = 1 - s0;
  const int32_t answer = solution->Deform(onTrack[s0].data(), onTrack[s1].data(), aim[s0].data(), aim[s1].data(),
                                          move[s0].data(), move[s1].data(), nullptr, nullptr);
  if (answer == 1) {
    for (int e = 0; e < 2; ++e) {
      KROTopRibNupletConnexion* joint = e == 0 ? before : after;
      KROTopRibNuplet* nuplet = e == 0 ? head : tail;
      for (int32_t k = 1; k <= n; ++k) {
        const size_t at = static_cast<size_t>(k - 1);
        KROTopRibSuppConnexion* sc = used[e][at] ? joint->GetSupp(static_cast<int>(at)) : nullptr;
        const KROCrvParam* onLink =
            sc ? (e == 0 ? sc->GetEndParamOnEdgeCurve() : sc->GetStartParamOnEdgeCurve()) : nullptr;
        if (!onLink) continue;
        KROSupContact c;
        nuplet->GetSupContact(e == 0 ? -1 : 1, 0, k, c);
        MoveOnLink(c.GetEndVertex(), AsEdge(c.GetLinkCell()), *onLink);
      }
    }
  } else if (Tracing()) {
    Out() << "Deformation non realisee avec diagnostique = " << answer << "\n";
  }
  // The data used go; a joint left without data is freed.
  for (int e = 0; e < 2; ++e) {
    KROTopRibNupletConnexion* joint = e == 0 ? before : after;
    if (!joint) continue;
    bool left = false;
    for (int32_t k = 1; k <= n; ++k) {
      const size_t at = static_cast<size_t>(k - 1);
      KROTopRibSuppConnexion* sc = joint->GetSupp(static_cast<int>(at));
      if (!sc) continue;
      if (used[e][at]) {
        if (e == 0)
          sc->RemoveDataForDeformationEnd();
        else
          sc->RemoveDataForDeformationStart();
      }
      if (!sc->IsStartDeformationSet() && !sc->IsEndDeformationSet())
        joint->RemoveSupp(static_cast<int>(at));
      else
        left = true;
    }
    if (!left) FreeConnexion(e == 0 ? first : afterSlot);
  }
  return 1;
}
