// Multi-normal points: the apex of a cone or of another surface of
// revolution moved along the axis to where its offset meets the axis.
#include "KROhkMultiNormalPoint.h"

#include <algorithm>
#include <cmath>

#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCrvParam.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROGeoFactory.h"
#include "KROError.h"
#include "KROKernelTolerances.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROOffSurAtt.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROPlane.h"
#include "KROSharpTriPoint.h"
#include "KROhkBiPoint.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkUtilRun.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkMultiNormalPoint";

size_t Index(int i) { return static_cast<size_t>(i); }

// `x` moved by whole periods into [lo, hi] (within `tolerance`) when it
// lies outside; unchanged when no shift puts it there.
double IntoPeriod(double x, double lo, double hi, double period, double tolerance) {
  if (!(period > 0.0) || (x >= lo - tolerance && x <= hi + tolerance)) return x;
  const double moved = x - std::floor((x - lo + tolerance) / period) * period;
  return moved <= hi + tolerance ? moved : x;
}
}  // namespace

KROhkMultiNormalPoint::KROhkMultiNormalPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                             int32_t n, double singleTarget)
    : KROhkUniSectorPoint(context, father, vertexRep, n, singleTarget), _multiParams(2 * Index(n)),
      _edgeOrient(Index(n) + 1, 0), _catchUpParams(Index(n)),
      _catchUpPoecs(Index(n) + 1, nullptr) {}

KROhkMultiNormalPoint::KROhkMultiNormalPoint(const KROhkMultiNormalPoint& other)
    : KROhkUniSectorPoint(other), _multiParams(other._multiParams), _edgeOrient(other._edgeOrient),
      _catchUpParams(other._catchUpParams), _catchUpPoecs(other._catchUpPoecs), _isOffsetOutside(other._isOffsetOutside), _isOpen(other._isOpen) {}

KROhkMultiNormalPoint* KROhkMultiNormalPoint::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkMultiNormalPoint*>(KROhkPoint::Cast(element));
}

void KROhkMultiNormalPoint::SetMultiParams(int i, const KROSurParam& first, const KROSurParam& second) {
  GetSurface(i);  // index check
  _multiParams[2 * Index(i)] = first;
  _multiParams[2 * Index(i) + 1] = second;
}

KROSurParam KROhkMultiNormalPoint::GetMultiParam(int i, int k) const {
  GetSurface(i);
  if (k != 0 && k != 1) KROhkFail(7430, kUnit);
  return _multiParams[2 * Index(i) + Index(k)];
}

void KROhkMultiNormalPoint::SetEdgeOrient(int i, int16_t orient, int16_t next) {
  GetSurface(i);
  _edgeOrient[Index(i)] = orient;
  if (next) _edgeOrient[Index(i) + 1] = next;
}

int16_t KROhkMultiNormalPoint::GetEdgeOrient(int k) const {
  if (k < 0 || k > GetNbSurfaces()) KROhkFail(7430, kUnit);
  return _edgeOrient[Index(k)];
}

const KROSurParam& KROhkMultiNormalPoint::GetCatchUpParam(int i) const {
  GetSurface(i);
  return _catchUpParams[Index(i)];
}

KROPointOnEdgeCurve* KROhkMultiNormalPoint::GetCatchUpPoec(int k) const {
  if (k < 0 || k > GetNbSurfaces()) KROhkFail(7430, kUnit);
  return _catchUpPoecs[Index(k)];
}

const KROhkMultiNormalPoint* KROhkMultiNormalPoint::DataPoint() const {
  if (!_getDataOnFather) return this;
  const KROhkMultiNormalPoint* father = dynamic_cast<const KROhkMultiNormalPoint*>(GetFatherTpt());
  if (!father || father->GetNbSurfaces() != GetNbSurfaces()) KROhkFail(7431, kUnit);
  return father;
}

void KROhkMultiNormalPoint::ComputeLocalVar(int i, LocalVar& local) const {
  const KROhkMultiNormalPoint* p = DataPoint();
  const int n = GetNbSurfaces();
  if (i < -1 || i >= n) KROhkFail(7430, kUnit);
  const KROPointOnEdgeCurve* poec = p->GetCommonPoec(i);
  if (!poec) KROhkFail(7432, kUnit);
  local.curve = poec->GetEdgeCurve();
  KROCrvParam c;
  if (!local.curve || !poec->GetParamOnCurve(local.curve, c)) KROhkFail(7432, kUnit);
  local.t = c.GetParam();
  const int f = std::max(i, 0);
  KROSurface* s = p->GetSurface(f);
  const KROAxialSurface* axial = dynamic_cast<const KROAxialSurface*>(s);
  if (!axial) KROhkFail(7433, kUnit);
  local.axis = axial->GetAxis().GetThirdDirection();
  const KROPCurve* pcurve = local.curve->GetPCurveOn(s);
  if (!pcurve) KROhkFail(7434, kUnit);
  const KROCrvParam onPCurve = local.curve->GetParamOnCurve(c, pcurve);
  KROSurParam at = pcurve->EvalSurParam(onPCurve);
  local.point = local.curve->EvalPoint(c);
  local.tangent = local.curve->EvalFirstDeriv(c) * static_cast<double>(p->GetEdgeOrient(i + 1));
  if (local.tangent.IsNull()) KROhkFail(7434, kUnit);
  // At the apex the parallels shrink to a point (Su x Sv vanishes): the
  // normal there is its limit along the edge, taken one resolution into it.
  KROMathPoint point;
  KROMathVector su, sv;
  s->Evaluate(at.GetU(), at.GetV(), &point, &su, &sv);
  if ((su ^ sv).Norm() <= KROEpsg * std::max(1.0, su.Norm() * sv.Norm())) {
    const double step = GetContext()->GetTolerance() / local.tangent.Norm();
    const KROCrvParam inside(c.GetParam() + step * p->GetEdgeOrient(i + 1), local.curve);
    at = pcurve->EvalSurParam(local.curve->GetParamOnCurve(inside, pcurve));
  }
  KROMathDirection normal;
  if (!s->EvaluateNormal(at.GetU(), at.GetV(), normal)) KROhkFail(7434, kUnit);
  local.normal = KROMathVector(normal) * (p->GetTargetOffset(f) < 0.0 ? -1.0 : 1.0);
  local.tangent.Normalize();
}

KROSurParam KROhkMultiNormalPoint::IntoFace(const KROhkMultiNormalPoint* from, int i) const {
  const KROPointOnEdgeCurve* poec = from->GetCommonPoec(i - 1);
  KROEdgeCurve* curve = poec ? poec->GetEdgeCurve() : nullptr;
  KROCrvParam c;
  if (!curve || !poec->GetParamOnCurve(curve, c)) KROhkFail(7432, kUnit);
  KROSurface* s = from->GetSurface(i);
  const KROPCurve* pcurve = curve->GetPCurveOn(s);
  if (!pcurve) KROhkFail(7434, kUnit);
  // The edge's orientation leaving the vertex.
  const double orient = static_cast<double>(from->GetEdgeOrient(i));
  const KROMathVector tangent = curve->EvalFirstDeriv(c);
  if (tangent.IsNull()) KROhkFail(7434, kUnit);
  const KROCrvParam inside(c.GetParam() + orient * GetContext()->GetTolerance() / tangent.Norm(), curve);
  return pcurve->EvalSurParam(curve->GetParamOnCurve(inside, pcurve));
}

int16_t KROhkMultiNormalPoint::ComputeOffsetType(int i) const {
  LocalVar local;
  ComputeLocalVar(i, local);
  const KROMathVector towards = local.axis * (local.axis * local.normal < 0.0 ? -1.0 : 1.0);
  return towards * local.tangent >= 0.0 ? 1 : 0;
}

bool KROhkMultiNormalPoint::MeridianAxisCrossing(const KROSurface* s, const KROSurParam& start, double offset,
                                                 double res, const KROMathVector& into, KROSurParam& foot,
                                                 KROMathPoint& image) {
  const KROAxialSurface* axial = dynamic_cast<const KROAxialSurface*>(s);
  if (!axial || !(res > 0.0)) return false;
  const KROMathAxis axis = axial->GetAxis();
  const KROMathPoint o = axis.GetOrigin();
  const KROMathVector a(axis.GetThirdDirection());
  // Along the axis the parallels shrink to the apex: the meridian is the
  // parameter direction whose derivative does not vanish there.
  KROMathPoint at;
  KROMathVector su, sv;
  s->Evaluate(start.GetU(), start.GetV(), &at, &su, &sv);
  const bool alongU = su.Norm() >= sv.Norm();
  const double speed = std::max(su.Norm(), sv.Norm());
  if (speed <= KROEpsg) return false;
  auto radial = [&](const KROMathPoint& p) {
    const KROMathVector w = p - o;
    return w - a * (w * a);
  };
  if (radial(at).Norm() > res) return false;
  auto param = [&](double step) {
    return alongU ? KROSurParam(start.GetU() + step, start.GetV(), s) : KROSurParam(start.GetU(), start.GetV() + step, s);
  };
  // The offset point at a step, its normal kept continuous with `normal`
  // (the surface's own normal turns over where the meridian passes the
  // axis, its parallels turning the other way).
  auto offsetPoint = [&](double step, KROMathVector& normal, KROMathPoint& q) {
    const KROSurParam p = param(step);
    KROMathDirection n;
    if (!s->EvaluateNormal(p.GetU(), p.GetV(), n)) return false;
    KROMathVector m(n);
    if (m * normal < 0.0) m = m * -1.0;
    normal = m;
    q = s->EvalPoint(p) + m * offset;
    return true;
  };
  // The meridian's half-plane and the face's normal, one resolution into
  // the face (the way `into` goes along the meridian).
  const double h = res / speed * ((into * (alongU ? su : sv)) < 0.0 ? -1.0 : 1.0);
  KROMathVector side = radial(s->EvalPoint(param(h)));
  KROMathDirection n0;
  if (side.IsNull() || !s->EvaluateNormal(param(h).GetU(), param(h).GetV(), n0)) return false;
  side.Normalize();
  // Steps doubling from one resolution on either side until the offset
  // point crosses the axis, within a thousand times the offset's length.
  const double reach = 1e3 * std::max(std::fabs(offset), res);
  double lo = 0.0, hi = 0.0;
  KROMathVector loNormal;
  bool found = false;
  double previous[2] = {0.0, 0.0}, value[2] = {0.0, 0.0};
  KROMathVector normal[2] = {KROMathVector(n0), KROMathVector(n0)};
  bool valid[2] = {false, false};
  for (int k = 0; !found && std::ldexp(std::fabs(h), k) * speed <= 2.0 * reach; ++k) {
    for (int sense = 0; sense < 2 && !found; ++sense) {
      const double step = (sense == 0 ? 1.0 : -1.0) * std::ldexp(h, k);
      KROMathVector m = normal[sense];
      KROMathPoint q;
      if (!offsetPoint(step, m, q)) {
        valid[sense] = false;
        continue;
      }
      const double v = radial(q) * side;
      if (valid[sense] && (v == 0.0 || (v < 0.0) != (value[sense] < 0.0))) {
        lo = previous[sense];
        loNormal = normal[sense];
        hi = step;
        found = true;
      }
      previous[sense] = step;
      value[sense] = v;
      normal[sense] = m;
      valid[sense] = true;
    }
  }
  if (!found) return false;
  // Halving the bracket until its offset points are within the search
  // floor's share of the resolution.
  KROMathPoint qLo, qHi;
  KROMathVector nHi = loNormal;
  if (!offsetPoint(lo, loNormal, qLo) || !offsetPoint(hi, nHi, qHi)) return false;
  double fLo = radial(qLo) * side;
  for (int k = 0; k < 200 && qLo.DistanceTo(qHi) > kro_tol::kSearchFloorShare * res; ++k) {
    const double mid = 0.5 * (lo + hi);
    KROMathVector nMid = loNormal;
    KROMathPoint qMid;
    if (!offsetPoint(mid, nMid, qMid)) return false;
    const double fMid = radial(qMid) * side;
    if ((fMid < 0.0) == (fLo < 0.0)) {
      lo = mid;
      qLo = qMid;
      fLo = fMid;
      loNormal = nMid;
    } else {
      hi = mid;
      qHi = qMid;
    }
  }
  const double step = 0.5 * (lo + hi);
  KROMathPoint q;
  if (!offsetPoint(step, loNormal, q) || radial(q).Norm() > res) return false;
  foot = param(step);
  image = o + a * ((q - o) * a);
  return true;
}

std::vector<KROMathPoint> KROhkMultiNormalPoint::ApexImages(const KROhkMultiNormalPoint* from) const {
  const int n = from->GetNbSurfaces();
  const double tolerance = GetContext()->GetTolerance();
  std::vector<KROMathPoint> images(Index(n));
  auto offsetOf = [&](int i) { return from->GetTargetOffset(i) + from->GetDoneOffset(i); };
  if (const KROCone* cone = dynamic_cast<const KROCone*>(from->GetSurface(0))) {
    // The offset cone's apex, in closed form, for each face's offset.
    // Each face's nappe is its own: the surface's limits may reach past
    // the apex onto the other one, where the normal turns over.
    for (int i = 0; i < n; ++i) {
      const KROSurParam nappe = IntoFace(from, i);
      KROMathPoint apex;
      if (!KROhkUtilDistrict::ConeApexImage(cone, nappe, 0.0, apex)) KROhkFail(7436, kUnit);
      if (from->GetSurface(i)->EvalPoint(from->GetSurParam(i)).DistanceTo(apex) > tolerance) KROhkFail(7436, kUnit);
      if (!KROhkUtilDistrict::ConeApexImage(cone, nappe, offsetOf(i), images[Index(i)])) KROhkFail(7436, kUnit);
    }
    return images;
  }
  // Another surface of revolution meeting its axis: where the offset of
  // each face's meridian crosses the axis; faces of one offset must agree.
  for (int i = 0; i < n; ++i) {
    KROSurParam foot;
    // The face's parameter is the vertex's on the edge before it: that
    // edge leaves the apex along the face's meridian.
    LocalVar local;
    ComputeLocalVar(i - 1, local);
    if (!MeridianAxisCrossing(from->GetSurface(i), from->GetSurParam(i), offsetOf(i), tolerance, local.tangent, foot,
                              images[Index(i)]))
      KROhkFail(7436, kUnit);
    for (int k = 0; k < i; ++k)
      if (std::fabs(offsetOf(k) - offsetOf(i)) <= KROEpsg && images[Index(k)].DistanceTo(images[Index(i)]) > tolerance)
        KROhkFail(7436, kUnit);
  }
  return images;
}

bool KROhkMultiNormalPoint::SameOffsetAcross(const KROhkMultiNormalPoint* from, int i) const {
  const int n = from->GetNbSurfaces();
  const int before = i, after = i + 1 < n ? i + 1 : (from->_isOpen ? -1 : 0);
  if (before < 0 || after < 0) return true;
  return std::fabs(from->GetTargetOffset(before) + from->GetDoneOffset(before) - from->GetTargetOffset(after) -
                   from->GetDoneOffset(after)) <= KROEpsg;
}

void KROhkMultiNormalPoint::CatchUp(int i, const KROMathPoint& image) {
  const KROhkMultiNormalPoint* p = DataPoint();
  KROSurface* s = p->GetSurface(i);
  const KROSurParam start = p->GetMultiParam(i, 0);
  const double tolerance = GetContext()->GetTolerance();
  const double signedOffset = p->GetTargetOffset(i) + p->GetDoneOffset(i);
  KROSurParam foot;
  if (dynamic_cast<const KROCone*>(s)) {
    // A cone's v runs along the generatrix, at unit speed: the foot of the
    // image on the generatrix through the vertex.
    KROMathPoint at;
    KROMathVector su, sv;
    s->Evaluate(start.GetU(), start.GetV(), &at, &su, &sv);
    const double speed = sv.SquareNorm();
    if (speed <= KROEpsg) KROhkFail(7437, kUnit);
    foot = KROSurParam(start.GetU(), start.GetV() + ((image - at) * sv) / speed, s);
  } else {
    KROMathPoint mine;
    LocalVar local;
    ComputeLocalVar(i - 1, local);
    if (!MeridianAxisCrossing(s, start, signedOffset, tolerance, local.tangent, foot, mine) ||
        mine.DistanceTo(image) > tolerance)
      KROhkFail(7437, kUnit);
    // Beyond the apex a closed meridian (a circle's) may leave its one
    // period: the same point, whole periods back.
    KROSurLimits maximal;
    s->GetMaxLimits(maximal);
    double u0, u1, v0, v1;
    maximal.GetExtremities(u0, u1, v0, v1);
    const double u = s->IsUPeriodic() ? IntoPeriod(foot.GetU(), u0, u1, s->GetUPeriod(), tolerance) : foot.GetU();
    const double v = s->IsVPeriodic() ? IntoPeriod(foot.GetV(), v0, v1, s->GetVPeriod(), tolerance) : foot.GetV();
    foot = KROSurParam(u, v, s);
  }
  // The image lies on the normal at the foot, at the offset's distance.
  if (std::fabs(s->EvalPoint(foot).DistanceTo(image) - std::fabs(signedOffset)) > tolerance) KROhkFail(7437, kUnit);
  _catchUpParams[Index(i)] = foot;
}

bool KROhkMultiNormalPoint::OffsetHoldsImages(const std::vector<KROMathPoint>& images) const {
  KROhkContext* context = GetContext();
  const double tolerance = context->GetTolerance();
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    KROSurface* s = GetSurface(i);
    const KROSurParam& foot = _catchUpParams[Index(i)];
    KROSurLimits box;
    s->GetLimits(box);
    box.Widen(foot);
    KROSurLimits maximal;
    s->GetMaxLimits(maximal);
    if (!maximal.IsContaining(box, tolerance)) return false;
    KROOffsetSurface* probe = nullptr;
    try {
      probe = context->GetFactory()->CreateOffsetSurface(s, GetTargetOffset(i) + GetDoneOffset(i), &box);
    } catch (const KROErrorThrow& e) {
      if (e.Get() && e.Get()->IsAKindOf("KROGeometricObjectsInputError")) return false;
      throw;
    }
    const double gap = probe->EvalPoint(KROSurParam(foot.GetU(), foot.GetV(), probe)).DistanceTo(images[Index(i)]);
    context->RemoveObject(probe, 0);
    if (!(gap <= tolerance)) return false;
  }
  return true;
}

bool KROhkMultiNormalPoint::ConeFeetReachable(const std::vector<KROMathPoint>& images) const {
  const KROhkMultiNormalPoint* p = DataPoint();
  const double tolerance = GetContext()->GetTolerance();
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    KROSurface* s = p->GetSurface(i);
    const KROSurParam start = p->GetMultiParam(i, 0);
    KROMathPoint at;
    KROMathVector su, sv;
    s->Evaluate(start.GetU(), start.GetV(), &at, &su, &sv);
    const double speed = sv.SquareNorm();
    if (speed <= KROEpsg) return false;
    const KROMathPoint& image = images[Index(i)];
    const KROSurParam foot(start.GetU(), start.GetV() + ((image - at) * sv) / speed, s);
    // On the face's stretch of the surface (its current limits): an image
    // past the base (an offset beyond the cone's reach) is not caught up.
    KROSurLimits current;
    s->GetLimits(current);
    if (!current.IsContaining(foot, tolerance)) return false;
    const double signedOffset = p->GetTargetOffset(i) + p->GetDoneOffset(i);
    if (std::fabs(s->EvalPoint(foot).DistanceTo(image) - std::fabs(signedOffset)) > tolerance) return false;
  }
  return true;
}

void KROhkMultiNormalPoint::CatchUpAll(const std::vector<KROMathPoint>& images) {
  for (int i = 0; i < GetNbSurfaces(); ++i) CatchUp(i, images[Index(i)]);
}

KROEdgeCurve* KROhkMultiNormalPoint::CreateOffsetEdge(int i) const {
  const KROhkMultiNormalPoint* father = dynamic_cast<const KROhkMultiNormalPoint*>(GetFatherTpt());
  if (!father || father->GetNbSurfaces() != GetNbSurfaces()) KROhkFail(7431, kUnit);
  const int n = GetNbSurfaces();
  if (i < -1 || i >= n) KROhkFail(7430, kUnit);
  KROhkContext* context = GetContext();
  const KROPointOnEdgeCurve* poec = father->GetCommonPoec(i);
  KROEdgeCurve* curve = poec ? poec->GetEdgeCurve() : nullptr;
  if (!curve) KROhkFail(7432, kUnit);
  // The faces along the edge: the one before it (none for edge -1) and the
  // one after it (the first after the last face, none when the sector is
  // open there).
  const int sides[2] = {i, i + 1 < n ? i + 1 : (father->_isOpen ? -1 : 0)};
  KROSurface* base = nullptr;
  double value = 0.0;
  KROSurface* offsets[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    if (sides[k] < 0) continue;
    const double d = father->GetTargetOffset(sides[k]) + father->GetDoneOffset(sides[k]);
    offsets[k] = KROhkUtilOffset::FindOffsetSurface(context, father->GetSurface(sides[k]), d);
    if (!offsets[k]) KROhkFail(7438, kUnit);
    if (!base) {
      base = father->GetSurface(sides[k]);
      value = d;
    }
  }
  if (!offsets[0]) std::swap(offsets[0], offsets[1]);
  if (offsets[1] == offsets[0]) offsets[1] = nullptr;
  const KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(context, curve);
  KROhkEdgCrvRep* rep = object ? object->GetOffsetEdgeCurve(value, base) : nullptr;
  if (!rep) KROhkFail(7444, kUnit);
  if (!rep->GetFinalECrv()) {
    KROEdgeCurveOffset* op = CreateEdgeCurveOffset(context->GetFactory(), curve, offsets[0], offsets[1], 0);
    {
      // The operator goes when the rep does not take its curve.
      KROScopeExit drop(KROOnError, [op] { op->Remove(); });
      rep->SetFinalECrv(op->GetEdgeCurve());
    }
    rep->SetOffsetOperator(op);
  }
  return rep->GetFinalECrv();
}

void KROhkMultiNormalPoint::CatchUpPoecs(const std::vector<KROMathPoint>& images) {
  const KROhkMultiNormalPoint* p = DataPoint();
  const int n = GetNbSurfaces();
  const bool outside = _isOffsetOutside == 1;
  const double tolerance = GetContext()->GetTolerance();
  KROGeoFactory* factory = GetContext()->GetFactory();
  std::vector<KROPointOnEdgeCurve*> made(Index(n) + 1, nullptr);
  {
    // A failed catch-up leaves none of the points it made.
    KROScopeExit drop(KROOnError, [&] {
      for (KROPointOnEdgeCurve* q : made)
        if (q) GetContext()->RemoveObject(q, 0);
    });
    for (int i = p->_isOpen ? -1 : 0; i < n; ++i) {
      // Faces of different offsets along the edge have no common foot on
      // it (nor an offset edge curve): no poec there.
      if (!SameOffsetAcross(p, i)) continue;
      const KROMathPoint& image = images[Index(std::max(i, 0))];
      LocalVar local;
      ComputeLocalVar(i, local);
      KROEdgeCurve* curve = outside ? CreateOffsetEdge(i) : local.curve;
      // On the edge's own curve the foot of the image lies at the offset's
      // distance from it (the image is on the normal there); the offset
      // edge curve passes through the image.
      const int f = std::max(i, 0);
      const double gap = outside ? 0.0 : std::fabs(p->GetTargetOffset(f) + p->GetDoneOffset(f));
      KROCrvLimits whole;
      curve->GetMaxLimits(whole);
      KROCrvParam param;
      double distance = 0.0;
      if (!curve->GetParamOfPoint(image, param, &whole, &distance) || std::fabs(distance - gap) > tolerance)
        KROhkFail(7437, kUnit);
      made[Index(i) + 1] = factory->CreatePointOnEdgeCurve(curve, param, curve);
    }
  }
  if (!p->_isOpen) made[0] = made[Index(n)];
  _catchUpPoecs = made;
}

KROEdgeCurve* KROhkMultiNormalPoint::CatchUpCurve(int i, const LocalVar& local, double& t) const {
  t = local.t;
  if (_isOffsetOutside != 1) return local.curve;
  // Once the offset surfaces exist: the edge's offset edge curve, the
  // vertex's parameter carried over by its offset operator.
  KROEdgeCurve* offset = CreateOffsetEdge(i);
  const KROhkMultiNormalPoint* p = DataPoint();
  const int f = i >= 0 ? i : 0;
  const KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(GetContext(), local.curve);
  const KROhkEdgCrvRep* rep =
      object ? object->GetOffsetEdgeCurve(p->GetTargetOffset(f) + p->GetDoneOffset(f), p->GetSurface(f)) : nullptr;
  const KROEdgeCurveOffset* op = rep ? rep->GetOffsetOperator() : nullptr;
  if (!op || rep->GetFinalECrv() != offset) KROhkFail(7444, kUnit);
  t = op->Report(local.t);
  return offset;
}

KROhkPoint* KROhkMultiNormalPoint::CreatehkPoint(int i, const LocalVar& local) {
  const int n = GetNbSurfaces();
  if (i < -1 || i >= n) KROhkFail(7430, kUnit);
  KROhkContext* context = GetContext();
  const KROhkMultiNormalPoint* p = DataPoint();
  const bool outside = _isOffsetOutside == 1;
  double t = 0.0;
  KROEdgeCurve* curve = CatchUpCurve(i, local, t);
  // The work plane holds the axis and crosses the edge's meridian plane.
  double angle = local.axis.GetAngleTo(local.normal);
  if (angle > 0.5 * KROPI) angle = KROPI - angle;
  const KROMathVector d = angle > 0.5 * KRODegreeToRadian ? local.normal : local.tangent;
  const KROMathVector across = local.axis ^ d;
  if (across.IsNull()) KROhkFail(7446, kUnit);
  const KROMathPlane plane(local.point, local.axis, across);
  KROPlane* work = KROhkUtilRun::FindOffsetPlane(context, plane, KROOffSurAtt::ForHomotopy);
  if (!work) work = context->GetFactory()->CreatePlane(local.point, local.axis, across);
  if (!KROOffSurAtt::Find(context, work)) new KROOffSurAtt(context, work, KROOffSurAtt::ForHomotopy);
  KROSurParam onPlane;
  work->GetParamOfPoint(local.point, onPlane);
  onPlane.SetReference(work);
  // A face along the edge with its parameter there (its first or second
  // one): on the initial surface with its done offset, or, once the
  // offset surfaces exist, on its offset surface (which keeps its base's
  // parameters) with the offset to come undone.
  auto face = [&](int f, int k, KROSurface*& surface, KROSurParam& param, double& done) {
    surface = p->GetSurface(f);
    param = p->GetMultiParam(f, k);
    done = p->GetDoneOffset(f);
    if (!outside) return;
    KROSurface* offset =
        KROhkUtilOffset::FindOffsetSurface(context, surface, p->GetTargetOffset(f) + p->GetDoneOffset(f));
    if (!offset) KROhkFail(7438, kUnit);
    surface = offset;
    param = KROSurParam(param.GetU(), param.GetV(), offset);
    done = -p->GetSign(f) * p->GetSingleTarget();
  };
  // The faces along the edge: the one before it (its second parameter)
  // and the one after it (its first).
  const int before = i, after = i + 1 < n ? i + 1 : (p->_isOpen ? -1 : 0);
  if (before < 0 || after < 0) {
    const int f = before < 0 ? after : before;
    KROSurface* two[2] = {nullptr, work};
    KROSurParam params[2] = {KROSurParam(), onPlane};
    double done[2] = {0.0, 0.0};
    face(f, before < 0 ? 0 : 1, two[0], params[0], done[0]);
    const double targets[2] = {p->GetTargetOffset(f), 0.0};
    return new KROhkHomCrvSurBiPoint(context, this, nullptr, two, params, curve, t, targets, done);
  }
  KROSurface* three[3] = {nullptr, nullptr, work};
  KROSurParam params[3] = {KROSurParam(), KROSurParam(), onPlane};
  double done[3] = {0.0, 0.0, 0.0};
  face(before, 1, three[0], params[0], done[0]);
  face(after, 0, three[1], params[1], done[1]);
  const int16_t signs[2] = {p->GetSign(before), p->GetSign(after)};
  return new KROCrvSurTriPoint(context, this, nullptr, three, params, curve, t, p->GetSingleTarget(), signs, 0.0,
                               done);
}

KROhkPoint* KROhkMultiNormalPoint::ValidRattrapPoint(KROhkPoint* catchUp) const {
  KROhkPoint* result = catchUp ? catchUp->GetResult() : nullptr;
  if (!result || result->GetStatus() != Waiting) KROhkFail(7447, kUnit);
  const KROSurface* plane = catchUp->GetSurface(catchUp->GetNbSurfaces() - 1);
  int count = 0;
  for (int k = 0; k < result->GetNbSurfaces(); ++k) count += result->GetSurface(k) == plane ? 1 : 0;
  if (count != 1) KROhkFail(7447, kUnit);
  return result;
}

double KROhkMultiNormalPoint::HomotopyRattrap(int i, int16_t flag) {
  LocalVar local;
  ComputeLocalVar(i, local);
  double start = 0.0;
  KROEdgeCurve* curve = CatchUpCurve(i, local, start);
  KROhkPoint* catchUp = CreatehkPoint(i, local);
  catchUp->Run(flag);
  KROhkPoint* result = ValidRattrapPoint(catchUp);
  double t = 0.0;
  if (const KROCrvSurTriPoint* tri = dynamic_cast<const KROCrvSurTriPoint*>(result))
    t = tri->GetCurveParam();
  else if (const KROhkHomCrvSurBiPoint* bi = dynamic_cast<const KROhkHomCrvSurBiPoint*>(result))
    t = bi->GetCrvParam().GetParam();
  else
    KROhkFail(7447, kUnit);
  const KROCrvParam c(t, curve);
  // The parameter on the result's surface 0: through the curve's pcurve
  // there; an offset edge curve may have none on the offset surface, where
  // the result's own parameter stands at the same point.
  KROSurface* s0 = result->GetSurface(0);
  KROSurParam q;
  if (const KROPCurve* pcurve = curve->GetPCurveOn(s0))
    q = pcurve->EvalSurParam(curve->GetParamOnCurve(c, pcurve));
  else if (_isOffsetOutside == 1)
    q = result->GetSurParam(0);
  else
    KROhkFail(7434, kUnit);
  q.SetReference(s0);
  _catchUpParams[Index(std::max(i, 0))] = q;
  const size_t k = Index(i + 1);
  const bool shared = !DataPoint()->_isOpen && k == Index(GetNbSurfaces());
  KROPointOnEdgeCurve*& slot = _catchUpPoecs[k];
  if (slot) {
    KROPointOnEdgeCurve* old = slot;
    for (KROPointOnEdgeCurve*& other : _catchUpPoecs)
      if (other == old) other = nullptr;
    GetContext()->RemoveObject(old, 0);
  }
  slot = GetContext()->GetFactory()->CreatePointOnEdgeCurve(curve, c, curve);
  if (shared) _catchUpPoecs[0] = slot;
  catchUp->SetStatus(Work);
  result->SetStatus(Work);
  return t;
}

void KROhkMultiNormalPoint::ReportValuesOnSon(KROhkMultiNormalPoint* son, bool outside) const {
  const KROhkMultiNormalPoint* p = DataPoint();
  KROhkContext* context = GetContext();
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    const KROSurParam& q = _catchUpParams[Index(i)];
    KROPointOnEdgeCurve* const poecs[2] = {_catchUpPoecs[Index(i)], _catchUpPoecs[Index(i) + 1]};
    if (outside) {
      const double d = p->GetDoneOffset(i) + p->GetTargetOffset(i);
      KROSurface* offset = KROhkUtilOffset::FindOffsetSurface(context, p->GetSurface(i), d);
      if (!offset) KROhkFail(7438, kUnit);
      // Offset surfaces keep their base's parameters.
      son->SetSurfaceData(i, offset, KROSurParam(q.GetU(), q.GetV(), offset), poecs, nullptr, p->GetSign(i), 0.0);
    } else {
      son->SetSurfaceData(i, p->GetSurface(i), q, poecs, nullptr, p->GetSign(i),
                          p->GetDoneOffset(i) + p->GetSign(i) * p->GetSingleTarget());
    }
  }
  son->SetOwnsPoecs(1);
}

void KROhkMultiNormalPoint::CheckAtImage(const std::vector<KROMathPoint>& images) const {
  const double tolerance = GetContext()->GetTolerance();
  for (int i = 0; i < GetNbSurfaces(); ++i)
    if (GetSurface(i)->EvalPoint(GetSurParam(i)).DistanceTo(images[Index(i)]) > tolerance) KROhkFail(7439, kUnit);
}

void KROhkMultiNormalPoint::Run(int16_t) {
  KROhkContext* context = GetContext();
  const int n = GetNbSurfaces();
  if (std::fabs(GetSingleTarget()) < KROEpsg) {
    KROhkMultiNormalPoint* son = new KROhkMultiNormalPoint(*this);
    bool moved = false;
    for (int i = 0; i < n; ++i) moved = moved || std::fabs(GetDoneOffset(i)) > KROEpsg;
    son->SetStatus(moved ? Waiting : Final);
    SetResult(son);
    return;
  }
  KROSurface* surface = GetSurface(0);
  if (!dynamic_cast<const KROAxialSurface*>(surface)) KROhkFail(7433, kUnit);
  for (int i = 1; i < n; ++i)
    if (GetSurface(i) != surface) KROhkFail(7433, kUnit);
  const std::vector<KROMathPoint> images = ApexImages(this);
  for (int i = -1; i < n; ++i) {
    const int16_t type = ComputeOffsetType(i);
    if (_isOffsetOutside == -1)
      _isOffsetOutside = type;
    else if (type != _isOffsetOutside)
      KROhkFail(7440, kUnit);
  }
  // Edges leaving against the move put the feet beyond the apex. A cone's
  // offset continues through its axis, and so does the kernel's offset of
  // a surface of revolution whose profile lies in a plane through its axis
  // (it carries the profile's normal across); another surface's offset
  // holds the image there only when the offset surface the kernel makes
  // at each foot stands at the face's image, which is checked first.
  if (_isOffsetOutside == 0 && !dynamic_cast<const KROCone*>(surface)) {
    CatchUpAll(images);
    if (!OffsetHoldsImages(images)) {
      _isOffsetOutside = -1;
      KROhkNotImplemented(7443, kUnit);
    }
  }
  _isOpen = GetCommonPoec(n - 1) != GetCommonPoec(-1) ? 1 : 0;
  KROhkMultiNormalPoint* son = new KROhkMultiNormalPoint(context, this, nullptr, n, GetSingleTarget());
  SetResult(son);
  if (_isOffsetOutside == 0) {
    CatchUpAll(images);
    CatchUpPoecs(images);
    ReportValuesOnSon(son, false);
  } else {
    // The son waits at the vertex; its catch-ups come once the offset
    // surfaces exist.
    KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
    for (int i = 0; i < n; ++i)
      son->SetSurfaceData(i, GetSurface(i), GetSurParam(i), none, nullptr, GetSign(i), GetDoneOffset(i));
  }
  // The offset surface is built over the box the son will stand in: the
  // feet, found already on the base, rather than the apex, where the
  // parallels' curvature has no bound (on a cone too: whether a box that
  // reaches the apex passes the offset's curvature limit depends on the
  // last digit of its parameter there).
  bool feet = true;
  if (_isOffsetOutside == 1) {
    if (dynamic_cast<const KROCone*>(surface)) feet = ConeFeetReachable(images);
    if (feet) CatchUpAll(images);
  }
  for (int i = 0; i < n; ++i) {
    KROOffSurAtt* att = KROOffSurAtt::Find(context, GetSurface(i));
    if (!att) KROhkFail(7441, kUnit);
    KROhkSurfRep* rep = att->GetSurfRep(GetTargetOffset(i) + GetDoneOffset(i), 0);
    if (!rep) KROhkFail(7441, kUnit);
    if (!rep->GetImage()) rep->ExtendUVBoxByParam(feet ? _catchUpParams[Index(i)] : GetSurParam(i));
  }
  son->SetStatus(Waiting);
}

void KROhkMultiNormalPoint::Update(int16_t handle) {
  if (_isOffsetOutside != -1) KROhkFail(7442, kUnit);
  if (!dynamic_cast<const KROhkMultiNormalPoint*>(GetFatherTpt())) KROhkFail(7431, kUnit);
  _getDataOnFather = 1;
  const KROhkMultiNormalPoint* father = DataPoint();
  _isOffsetOutside = father->_isOffsetOutside;
  const std::vector<KROMathPoint> images = ApexImages(father);
  if (_isOffsetOutside == 1) {
    CatchUpAll(images);
    // On the edges' offset edge curves, which pass through the image (the
    // offset meridians cross the axis there).
    CatchUpPoecs(images);
    ReportValuesOnSon(this, true);
    SetStatus(Final);
  } else {
    KROhkPoint::Update(handle);
  }
  SetSingleTarget(0.0);
  if (GetStatus() == Final) CheckAtImage(images);
}

void KROhkMultiNormalPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkUniSectorPoint::Dump(out, level, flags);
  out << "      KROhkMultiNormalPoint:\n";
  out << "        _IsOffsetOutside =" << _isOffsetOutside << "\n";
  out << "        _GetDataOnFather =" << _getDataOnFather << "\n";
}
