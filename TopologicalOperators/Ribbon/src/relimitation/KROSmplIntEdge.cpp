// Simple intersection edges: new edges on a track curve along the common
// edges of an intersection nuplet's faces, ordered along a common curve.
#include "KROSmplIntEdge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

constexpr unsigned int kMissesBothEnds = 0x20008;
constexpr unsigned int kOtherCommonCurve = 0x20009;
constexpr unsigned int kCannotPlace = 0x20015;

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The parameter of a 3D point on a curve, with the distance to it.
bool ParamOn(const KROCurve* curve, const KROMathPoint& p, KROCrvParam& t, double& distance) {
  // The distance stays -1 if the curve does not set it, and a result of false means that t must
  // not be used.
  distance = -1;
  return curve->GetParamOfPoint(p, t, nullptr, &distance) != 0;
}

}  // namespace

// Clears the pointers without deleting anything: the edges, vertices and curves are not owned by
// this object.
KROSmplIntEdge::~KROSmplIntEdge() {
  _newEdge = nullptr;
  _newStart = _newEnd = nullptr;
  _support = nullptr;
  _face = nullptr;
  _startCell = _endCell = nullptr;
  _common = _newCurve = _supportCurve = nullptr;
}

// Lays a new edge on the track between the two ends of the support edge and keeps the cells,
// curves and parameters of both edges. The other methods rely on these values, so this call comes
// first.
void KROSmplIntEdge::CreateNewEdge(KROBody* body, KROCurve* track, int orientation, KROEdge* support, KROFace* face,
                                   KROSmplIntEdge* previous) {
  if (!body || !track || !support) KRO_RIB_RAISE(KRORibNullCell);
  KROGeoFactory* factory = body->GetFactory();
  const double near = KRORibCoincidenceFactor * factory->GetResolution(0);
  KROVertex* ends[2] = {nullptr, nullptr};
  support->GetVertices(&ends[0], &ends[1]);
  KROCrvParam t[2];
  bool on[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    double distance = -1;
    on[k] = ends[k] && ends[k]->GetPoint() && ParamOn(track, PointOf(ends[k]), t[k], distance) && distance <= near;
  }
  // Both ends must lie on the track: a support edge off it at either end
  // is refused.
  if (!on[0] || !on[1]) KRO_RIB_RAISE(kMissesBothEnds);
  KROCrvParam supportParams[2];
  support->GetVerticesParamsOnEdgeCurve(&supportParams[0], &supportParams[1]);
  int16_t so = 2;
  KROEdgeCurve* supportCurve = support->GetCurve(&so);
  _relative = 1;
  // Start and end must follow the wanted orientation along the track. With orientation -1 and
  // parameters 2 and 5 the product is -3, so ends and parameters are exchanged, the edge runs from
  // 5 to 2 and _relative becomes -1.
  if (orientation * (t[1].GetParam() - t[0].GetParam()) < 0) {
    std::swap(ends[0], ends[1]);
    std::swap(t[0], t[1]);
    std::swap(supportParams[0], supportParams[1]);
    _relative = -1;
  }
  KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(track);
  if (!ec) ec = factory->CreateEdgeCurve(track, 1);
  // When an edge curve had to be created over the track, its parameters may differ from the
  // track's, so both ends are converted before the edge is bounded.
  KROCrvParam a = ec != track ? ec->GetParamFromCurve(track, t[0]) : t[0];
  KROCrvParam b = ec != track ? ec->GetParamFromCurve(track, t[1]) : t[1];
  KROVertex* vs = nullptr;
  KROVertex* ve = nullptr;
  // Sharing the end vertex of the previous edge, when the two points coincide, joins the edges
  // topologically. Otherwise vs goes into CreateBorder as null.
  if (previous && previous->_newEnd && PointOf(previous->_newEnd).DistanceTo(PointOf(ends[0])) <= near)
    vs = previous->_newEnd;
  KROEdge* e = body->CreateEdge();
  e->SetCurve(ec, static_cast<int16_t>(orientation));
  KROPCurve* pcurve = face ? ec->GetPCurveOn(face->GetSurface()) : nullptr;
  CreateBorder(body, e, a, b, pcurve ? face : nullptr, vs, ve, pcurve);
  _newEdge = e;
  _newStart = vs;
  _newEnd = ve;
  _support = support;
  _face = face;
  _startCell = ends[0];
  _endCell = ends[1];
  _supportStart = supportParams[0];
  _supportEnd = supportParams[1];
  _newStartParam = a;
  _newEndParam = b;
  _newCurve = ec;
  _newOrientation = orientation;
  _supportCurve = supportCurve;
  _supportOrientation = so;
}

// Expresses the edge's range on a curve shared by the whole list. The support curve and the new
// curve have known parameters. Another curve must belong to the same edge curve as the support
// curve, and the support's end points are then projected onto it.
void KROSmplIntEdge::SetParametersOnCommonCurve(KROCurve* curve) {
  _common = curve;
  if (curve == _supportCurve) {
    _commonStart = _supportStart;
    _commonEnd = _supportEnd;
  } else if (curve == _newCurve) {
    _commonStart = _newStartParam;
    _commonEnd = _newEndParam;
  } else {
    auto* ec = dynamic_cast<KROEdgeCurve*>(_newCurve);
    if (!ec || !curve || ec->GetOrientation(curve) == 0 || !_supportCurve || ec->GetOrientation(_supportCurve) == 0)
      KRO_RIB_RAISE(kOtherCommonCurve);
    KROMathPoint p, q;
    _supportCurve->Eval(_supportStart, &p);
    _supportCurve->Eval(_supportEnd, &q);
    double d = -1;
    if (!ParamOn(curve, p, _commonStart, d) || !ParamOn(curve, q, _commonEnd, d)) KRO_RIB_RAISE(kOtherCommonCurve);
  }
  _commonOrientation = _commonEnd.GetParam() >= _commonStart.GetParam() ? 1 : -1;
}

void KROSmplIntEdge::CommonRange(double& low, double& high) const {
  low = std::min(_commonStart.GetParam(), _commonEnd.GetParam());
  high = std::max(_commonStart.GetParam(), _commonEnd.GetParam());
}

// Adds this edge at one end of a list kept in order along the common curve.
// SetParametersOnCommonCurve must have run with the same curve, and the orientations must agree.
// With orientation 1 and ranges 0 to 2 and 2 to 5 in the list, 5 to 7 goes last, -1 to 0 goes
// first, and 1 to 3 overlaps and raises with the list unchanged.
void KROSmplIntEdge::InsertInList(KROListPtrKROSmplIntEdge& list) {
  if (list.Size() == 0) {
    list.Append(this);
    return;
  }
  KROSmplIntEdge* first = list[1];
  KROSmplIntEdge* last = list[list.Size()];
  if (first->_common != _common || first->_commonOrientation != _commonOrientation) KRO_RIB_RAISE(kOtherCommonCurve);
  const double o = _commonOrientation;
  double lo = 0, hi = 0, flo = 0, fhi = 0, llo = 0, lhi = 0;
  CommonRange(lo, hi);
  first->CommonRange(flo, fhi);
  last->CommonRange(llo, lhi);
  // Along the common orientation: after the last one, or before the first.
  KROGeoFactory* factory = _newEdge ? _newEdge->GetFactory() : nullptr;
  const double tol = factory ? KRORibCoincidenceFactor * factory->GetResolution(0) : 0;
  // With orientation -1 the list runs towards falling parameters, so the last edge has the lowest
  // range and the comparisons are mirrored. The tolerance lets neighbours overlap slightly at a
  // shared end.
  const bool after = o > 0 ? lo >= lhi - tol : hi <= llo + tol;
  const bool before = o > 0 ? hi <= flo + tol : lo >= fhi - tol;
  if (after)
    list.Append(this);
  else if (before)
    list.InsertAt(1, this);
  else
    KRO_RIB_RAISE(kCannotPlace);
}

void KROSmplIntEdge::SetNewEdgeCuttingOnSupportEdge(KROBody* body, KROGeoFactory* factory, KRODomain* shell,
                                                    KROFace* face) {
  if (!_newEdge || !_support || !face) KRO_RIB_RAISE(KRORibNullCell);
  KROTopologicalOperator op(factory, nullptr, body);
  // The start and end cells are the support edge's own vertices, already put in the order of the
  // new edge by CreateNewEdge, so the ends correspond even when the two edges run opposite ways.
  op.SetCutting(shell, _support, _support->GetSideOnFace(face), _newEdge, _startCell, _endCell, nullptr, nullptr);
}
