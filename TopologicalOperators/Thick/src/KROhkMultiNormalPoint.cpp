// Multi-normal points: a cone's apex moved along the axis to the apex of
// the offset cone.
#include "KROhkMultiNormalPoint.h"

#include <algorithm>
#include <cmath>

#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkMultiNormalPoint";

size_t Index(int i) { return static_cast<size_t>(i); }
}  // namespace

// Consecutive sectors share an edge, so n surfaces have n + 1 edge orientations. With n = 3 there
// are 6 multi-params, 4 orientations and 3 catch-up params.
KROhkMultiNormalPoint::KROhkMultiNormalPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                             int32_t n, double singleTarget)
    : KROhkUniSectorPoint(context, father, vertexRep, n, singleTarget), _multiParams(2 * Index(n)),
      _edgeOrient(Index(n) + 1, 0), _catchUpParams(Index(n)) {}

KROhkMultiNormalPoint::KROhkMultiNormalPoint(const KROhkMultiNormalPoint& other)
    : KROhkUniSectorPoint(other), _multiParams(other._multiParams), _edgeOrient(other._edgeOrient),
      _catchUpParams(other._catchUpParams), _isOffsetOutside(other._isOffsetOutside), _isOpen(other._isOpen) {}

KROhkMultiNormalPoint* KROhkMultiNormalPoint::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkMultiNormalPoint*>(KROhkPoint::Cast(element));
}

// The pair of surface i sits at 2i and 2i + 1, so surface 2 uses slots 4 and 5.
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

// Slot i holds the edge before surface i and slot i + 1 the edge after it. A zero next leaves the
// following slot as it was, so an orientation set earlier survives.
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

// Gives the point whose surfaces, offsets and edges are to be read: this one, or its father once
// Update has set _getDataOnFather. The surface counts must agree because callers use the same
// index on both points.
const KROhkMultiNormalPoint* KROhkMultiNormalPoint::DataPoint() const {
  if (!_getDataOnFather) return this;
  const KROhkMultiNormalPoint* father = dynamic_cast<const KROhkMultiNormalPoint*>(GetFatherTpt());
  if (!father || father->GetNbSurfaces() != GetNbSurfaces()) KROhkFail(7431, kUnit);
  return father;
}

// Evaluates common edge i at the vertex, with i running from -1 (before the first surface) to n -
// 1 (after the last).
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
  // Edge i is evaluated on surface i; edge -1 has no surface before it, so it uses surface 0.
  const int f = std::max(i, 0);
  KROSurface* s = p->GetSurface(f);
  const KROAxialSurface* axial = dynamic_cast<const KROAxialSurface*>(s);
  if (!axial) KROhkFail(7433, kUnit);
  local.axis = axial->GetAxis().GetThirdDirection();
  const KROPCurve* pcurve = local.curve->GetPCurveOn(s);
  if (!pcurve) KROhkFail(7434, kUnit);
  // The normal needs surface parameters, so the curve parameter is first converted to the pcurve's
  // own parameter and then evaluated to u and v.
  const KROSurParam at = pcurve->EvalSurParam(local.curve->GetParamOnCurve(c, pcurve));
  KROMathDirection normal;
  if (!s->EvaluateNormal(at.GetU(), at.GetV(), normal)) KROhkFail(7434, kUnit);
  // A negative target offset flips the normal, so it points to the side the offset moves to.
  local.normal = KROMathVector(normal) * (p->GetTargetOffset(f) < 0.0 ? -1.0 : 1.0);
  local.point = local.curve->EvalPoint(c);
  // Edge i reads orientation slot i + 1, so edge -1 reads slot 0. An orientation left at 0 gives a
  // null tangent and is caught by the test below.
  local.tangent = local.curve->EvalFirstDeriv(c) * static_cast<double>(p->GetEdgeOrient(i + 1));
  if (local.tangent.IsNull()) KROhkFail(7434, kUnit);
  local.tangent.Normalize();
}

// Turns the axis to the side of the offset normal and tells whether the oriented tangent goes that
// way. With axis (0,0,1), normal (0.8,0,-0.6) and tangent (0.6,0,0.8), the axis flips to (0,0,-1),
// the product is -0.8 and the result is 0. A product of exactly 0 gives 1.
int16_t KROhkMultiNormalPoint::ComputeOffsetType(int i) const {
  LocalVar local;
  ComputeLocalVar(i, local);
  const KROMathVector towards = local.axis * (local.axis * local.normal < 0.0 ? -1.0 : 1.0);
  return towards * local.tangent >= 0.0 ? 1 : 0;
}

KROMathPoint KROhkMultiNormalPoint::ApexImage(const KROhkMultiNormalPoint* from) const {
  const KROCone* cone = dynamic_cast<const KROCone*>(from->GetSurface(0));
  // The apex of another axial surface (a surface of revolution meeting its
  // axis) would need the catch-up homotopies.
  if (!cone) KROhkNotImplemented(7435, kUnit);
  // One image serves all the sectors, so target plus done offset must be equal on every surface
  // within KROEpsg.
  const double offset = from->GetTargetOffset(0) + from->GetDoneOffset(0);
  for (int i = 1; i < from->GetNbSurfaces(); ++i)
    if (std::fabs(from->GetTargetOffset(i) + from->GetDoneOffset(i) - offset) > KROEpsg)
      KROhkNotImplemented(7435, kUnit);
  KROMathPoint apex, image;
  if (!KROhkUtilDistrict::ConeApexImage(cone, 0.0, apex) || !KROhkUtilDistrict::ConeApexImage(cone, offset, image))
    KROhkFail(7436, kUnit);
  const double tolerance = GetContext()->GetTolerance();
  // The image is that of the apex, so it is valid for this point only if every sector's stored
  // position lies at the apex.
  for (int i = 0; i < from->GetNbSurfaces(); ++i)
    if (from->GetSurface(i)->EvalPoint(from->GetSurParam(i)).DistanceTo(apex) > tolerance) KROhkFail(7436, kUnit);
  return image;
}

void KROhkMultiNormalPoint::CatchUp(int i, const KROMathPoint& image) {
  const KROhkMultiNormalPoint* p = DataPoint();
  KROSurface* s = p->GetSurface(i);
  const KROSurParam start = p->GetMultiParam(i, 0);
  // A cone's v runs along the generatrix, at unit speed: the foot of the
  // image on the generatrix through the vertex.
  KROMathPoint at;
  KROMathVector su, sv;
  s->Evaluate(start.GetU(), start.GetV(), &at, &su, &sv);
  const double speed = sv.SquareNorm();
  if (speed <= KROEpsg) KROhkFail(7437, kUnit);
  // Dividing by the squared length of sv turns the projection into a step in v; u is kept. With
  // image - at = (0,0,5) and sv = (0.6,0,0.8) the step is 4, and the foot (2.4,0,3.2) from at lies
  // 3 from the image, which must match the offset.
  const KROSurParam foot(start.GetU(), start.GetV() + ((image - at) * sv) / speed, s);
  // The image lies on the normal at the foot, at the offset's distance.
  const double offset = std::fabs(p->GetTargetOffset(i) + p->GetDoneOffset(i));
  if (std::fabs(s->EvalPoint(foot).DistanceTo(image) - offset) > GetContext()->GetTolerance()) KROhkFail(7437, kUnit);
  _catchUpParams[Index(i)] = foot;
}

void KROhkMultiNormalPoint::CatchUpAll(const KROMathPoint& image) {
  for (int i = 0; i < GetNbSurfaces(); ++i) CatchUp(i, image);
}

// Reads the catch-up params, so CatchUpAll has to run first. Update passes this point as its own
// son; the surfaces are then read from the father, so overwriting them here does no harm.
void KROhkMultiNormalPoint::ReportValuesOnSon(KROhkMultiNormalPoint* son, bool outside) const {
  const KROhkMultiNormalPoint* p = DataPoint();
  KROhkContext* context = GetContext();
  KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    const KROSurParam& q = _catchUpParams[Index(i)];
    if (outside) {
      const double d = p->GetDoneOffset(i) + p->GetTargetOffset(i);
      KROSurface* offset = KROhkUtilOffset::FindOffsetSurface(context, p->GetSurface(i), d);
      if (!offset) KROhkFail(7438, kUnit);
      // Offset surfaces keep their base's parameters.
      son->SetSurfaceData(i, offset, KROSurParam(q.GetU(), q.GetV(), offset), none, nullptr, p->GetSign(i), 0.0);
    } else {
      // The son stays on the base surface and its done offset grows by the signed target: done 0,
      // sign -1 and target 2 give -2.
      son->SetSurfaceData(i, p->GetSurface(i), q, none, nullptr, p->GetSign(i),
                          p->GetDoneOffset(i) + p->GetSign(i) * p->GetSingleTarget());
    }
  }
}

void KROhkMultiNormalPoint::CheckAtImage(const KROMathPoint& image) const {
  const double tolerance = GetContext()->GetTolerance();
  for (int i = 0; i < GetNbSurfaces(); ++i)
    if (GetSurface(i)->EvalPoint(GetSurParam(i)).DistanceTo(image) > tolerance) KROhkFail(7439, kUnit);
}

void KROhkMultiNormalPoint::Run(int16_t) {
  KROhkContext* context = GetContext();
  const int n = GetNbSurfaces();
  // With no offset left to run, the result is a copy. It is Final only if no surface has a done
  // offset, otherwise it still waits for the move to the offset surfaces.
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
  const KROMathPoint image = ApexImage(this);
  // All n + 1 edges must agree on the type. The value -1 means undecided, so the first edge sets
  // it and the others are compared with it.
  for (int i = -1; i < n; ++i) {
    const int16_t type = ComputeOffsetType(i);
    if (_isOffsetOutside == -1)
      _isOffsetOutside = type;
    else if (type != _isOffsetOutside)
      KROhkFail(7440, kUnit);
  }
  // The sectors close around the vertex when the first and last common points are the same object.
  _isOpen = GetCommonPoec(n - 1) != GetCommonPoec(-1) ? 1 : 0;
  KROhkMultiNormalPoint* son = new KROhkMultiNormalPoint(context, this, nullptr, n, GetSingleTarget());
  SetResult(son);
  if (_isOffsetOutside == 0) {
    CatchUpAll(image);
    ReportValuesOnSon(son, false);
  } else {
    // The son waits at the vertex; its catch-ups come once the offset
    // surfaces exist.
    KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
    for (int i = 0; i < n; ++i)
      son->SetSurfaceData(i, GetSurface(i), GetSurParam(i), none, nullptr, GetSign(i), GetDoneOffset(i));
  }
  for (int i = 0; i < n; ++i) {
    KROOffSurAtt* att = KROOffSurAtt::Find(context, GetSurface(i));
    if (!att) KROhkFail(7441, kUnit);
    KROhkSurfRep* rep = att->GetSurfRep(GetTargetOffset(i) + GetDoneOffset(i), 0);
    if (!rep) KROhkFail(7441, kUnit);
    // The box is extended only while the rep has no image yet. Catch-up params were computed only
    // for type 0, so type 1 uses the current surface parameter.
    if (!rep->GetImage()) rep->ExtendUVBoxByParam(_isOffsetOutside == 0 ? _catchUpParams[Index(i)] : GetSurParam(i));
  }
  son->SetStatus(Waiting);
}

// Completes a waiting son once. Its type must still be -1, and is then taken from the father along
// with the geometry.
void KROhkMultiNormalPoint::Update(int16_t handle) {
  if (_isOffsetOutside != -1) KROhkFail(7442, kUnit);
  if (!dynamic_cast<const KROhkMultiNormalPoint*>(GetFatherTpt())) KROhkFail(7431, kUnit);
  // Must be set before DataPoint is called, which would otherwise return this point instead of the
  // father.
  _getDataOnFather = 1;
  const KROhkMultiNormalPoint* father = DataPoint();
  _isOffsetOutside = father->_isOffsetOutside;
  const KROMathPoint image = ApexImage(father);
  // Type 1 was left at the vertex by Run, so its catch-up and its transfer to the offset surfaces
  // both happen here.
  if (_isOffsetOutside == 1) {
    CatchUpAll(image);
    ReportValuesOnSon(this, true);
    SetStatus(Final);
  } else {
    KROhkPoint::Update(handle);
  }
  // The offset is now used up, so a later Run on this point takes the short copying branch.
  SetSingleTarget(0.0);
  if (GetStatus() == Final) CheckAtImage(image);
}

void KROhkMultiNormalPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkUniSectorPoint::Dump(out, level, flags);
  out << "      KROhkMultiNormalPoint:\n";
  out << "        _IsOffsetOutside =" << _isOffsetOutside << "\n";
  out << "        _GetDataOnFather =" << _getDataOnFather << "\n";
}
