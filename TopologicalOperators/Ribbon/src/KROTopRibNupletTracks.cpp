// Solving a nuplet and turning its solution into topology: the driver of a
// step, the raw tracks bounded by the end vertices, their cutting by the
// supports, the synchronisation of the cuts along the nuplet and the
// nuplets made of the synchronised pieces; the end parameters and the
// evaluation of a nuplet.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCheckCurve.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROPointOnNuplet.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROMathBox.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// Code of a track piece on the support's boundary.
constexpr int kOnBoundary = KRORibSolAlong + KRORibSolUnknown;
// Points of a track piece checked on a boundary edge it covers: at a
// quarter, half and three quarters.
constexpr int kAlongSamples = 3;
// Support kind whose tracks stay on the support's boundary.
constexpr int kKindBoundary = 2;
// Support kind bit of a support the nuplet rolls on.
constexpr int kKindRolling = 1;

// The direction serves as a plain sign later on (d * _orientation, -d for the opposite side) and
// picks the order of the results, so a value other than 1 or -1 is refused before it can turn a
// product into nonsense.
void CheckDirection(int d) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
}

KROCurve* CurveOf(KROGeometry* g) { return KROKindCast<KROCurve>(g); }

// Side 1 gives the start vertex and any other value the end vertex, the same signs AddBoundingCell
// takes in EdgeBetween. The result is null when the edge has no vertex there, which callers test
// where it matters.
KROVertex* Bound(KROEdge* e, int side) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return side == 1 ? s : t;
}

// Whether the vertex lies within the gap of an end of the edge (or is one).
bool NearAnEnd(KROEdge* e, KROVertex* v, double gap) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  for (KROVertex* end : {s, t}) {
    // Identity comes before distance, so a vertex that bounds the edge is accepted even when it
    // carries no point.
    if (end == v) return true;
    if (end && v && end->GetPoint() && v->GetPoint() &&
        end->GetPoint()->GetMathPoint().DistanceTo(v->GetPoint()->GetMathPoint()) <= gap)
      return true;
  }
  return false;
}

// Where a piece lies against a cutting edge of the face, by the piece's
// middle: -1 on its left (seen along it from the side the face's normal
// points to), 1 on its right, 0 along it.
int SideOfCuttingEdge(KROFace* face, KROEdge* piece, KROEdge* cutting) {
  // The piece's middle is projected on the cutting edge, and the side is read from the edge's
  // tangent at the foot of that projection and the face's normal there. Besides -1, 0 and 1 the
  // result can be 2, for a piece whose middle touches the edge while its quarters are not both on
  // it.
  KROCrvParam a, b, c0, c1;
  KROEdgeCurve* curve = piece->GetCurve();
  int16_t sense = 1;
  KROEdgeCurve* along = cutting->GetCurve(&sense);
  if (!curve || !along || !piece->GetVerticesParamsOnEdgeCurve(&a, &b) ||
      !cutting->GetVerticesParamsOnEdgeCurve(&c0, &c1))
    KRO_RIB_RAISE(KRORibNullCell);
  KROGeoFactory* f = face->GetFactory();
  // The parameters of the edge's vertices may come in decreasing order, hence the min and max. The
  // limits keep the projection between the edge's own ends instead of on the rest of its curve.
  const KROCrvLimits limits(std::min(c0.GetParam(), c1.GetParam()), std::max(c0.GetParam(), c1.GetParam()));
  auto onEdge = [&](double ratio, KROMathPoint& x, KROCrvParam& t) {
    x = curve->EvalPoint(KROCrvParam(a.GetParam() + ratio * (b.GetParam() - a.GetParam()), curve));
    KRODistanceMinPtCrv nearest(f, x, along, &limits);
    nearest.Run();
    if (nearest.GetNumberOfSolutions() == 0) KRO_RIB_RAISE(KRORibBadGeometry);
    // The nearest parameter is stored even when the point is not on the edge: after the test at
    // the middle fails, t is still needed as the foot of the projection.
    t = nearest.GetParam();
    return nearest.GetDistance(1) <= f->GetResolution(0);
  };
  KROMathPoint middle, quarter;
  KROCrvParam t, tq;
  // Touching at its middle: along the edge when its quarters are on it
  // too, else touching only (undecided by the middle).
  if (onEdge(0.5, middle, t)) return onEdge(0.25, quarter, tq) && onEdge(0.75, quarter, tq) ? 0 : 2;
  // The curve's derivative is multiplied by the edge's sense on its curve, so the left and right
  // sides refer to the edge and not to the curve under it.
  const KROMathVector tangent = static_cast<double>(sense) * along->EvalFirstDeriv(t);
  KROSurParam uv;
  KROMathPoint onFace;
  KROMathVector normal;
  face->GetSurface()->GetParamOfPoint(middle, uv);
  if (!EvalOnFace(uv, face, KROEvalPoint | KROEvalVector, &onFace, &normal)) KRO_RIB_RAISE(KRORibBadGeometry);
  // With a tangent (1,0,0), a middle offset by (0,1,0) from the edge and a normal (0,0,1), the
  // cross product is (0,0,1) and its product with the normal is 1, so the piece is on the left and
  // -1 is returned.
  return ((tangent ^ (middle - along->EvalPoint(t))) * normal) > 0.0 ? -1 : 1;
}

// The code of a piece cut by a cutting edge from its former code, its side
// of the edge, the side to keep and the edge's flag (a piece only touching
// the edge keeps its code here).
int32_t CodeAgainstCuttingEdge(int32_t old, int position, int side, int flag) {
  // A side outside -1 to 1 means that no side was given (CutWithCuttingEdges starts from 2), and
  // the piece keeps the code it had.
  if (side < -1 || side > 1) return old;
  // The side to keep is opposite in sign to the position: with side 1 a piece at -1 becomes Inside
  // and one at 1 Outside. With side 0 both become Outside, so just a piece running along the edge
  // stays marked as such.
  if (position == -1) return side == 1 ? KRORibSolInside : KRORibSolOutside;
  if (position == 1) return side == -1 ? KRORibSolInside : KRORibSolOutside;
  if (position == 0) return side == 0 || flag ? old + KRORibSolAlong : old;
  return old;
}

// The parameter on the edge's curve of the curve's point nearest x.
KROCrvParam Nearest(KROGeoFactory* f, KROCurve* curve, const KROMathPoint& x) {
  // The search runs over the curve's maximal limits, not over an edge's range, so the parameter
  // may lie beyond an edge on this curve. CutEdgeWithEdge relies on that to see that a track end
  // passes the edge's bounds.
  KROCrvLimits limits;
  curve->GetMaxLimits(limits);
  KRODistanceMinPtCrv op(f, x, curve, &limits);
  op.Run();
  KROCrvParam t;
  op.GetParam(t);
  return KROCrvParam(t.GetParam(), curve);
}

// A new edge of the body on the curve, with the orientation, from one
// vertex to the other at their points on the curve.
KROEdge* EdgeBetween(KROBody* body, KROEdgeCurve* curve, int16_t orientation, KROVertex* from,
                     KROPointOnEdgeCurve* fromPoint, KROVertex* to, KROPointOnEdgeCurve* toPoint) {
  // The first vertex is bound with 1 and the second with -1, so Bound(e, 1) gives back the vertex
  // passed first. Callers pass the vertices in the track's order to keep the pieces running the
  // same way as the track.
  KROEdge* e = body->CreateEdge();
  e->SetCurve(curve, orientation);
  e->AddBoundingCell(from, 1, nullptr, fromPoint);
  e->AddBoundingCell(to, -1, nullptr, toPoint);
  return e;
}

}  // namespace

// ------------------------------------------------------------ the step

void KROTopRibNuplet::ComputeNuplets(int d, int32_t& count, KROListPtrKROTopRibNuplet*& lists) {
  // Appends to lists one list of resulting nuplets for each solution that yields usable tracks,
  // and raises count accordingly. When the end data cannot be computed, or there is no solution,
  // count and lists are left as they were.
  CheckDirection(d);
  if (!ComputeInitAndExitData(d)) return;
  int32_t usedInit = -1, usedExit = -1;
  KROListPtrKROTopRibNuplet* further = nullptr;
  // A solution already attached to the nuplet is used again without solving. Its exit index is
  // asked for only when there is exactly one exit contact; otherwise usedExit stays -1 and no exit
  // vertices are set below.
  if (_geo) {
    const int32_t exits = GetTool()->GetNbExitContact();
    if (exits >= 0) usedInit = _geo->GetIndexOfUsedInit();
    if (exits == 1) usedExit = _geo->GetIndexOfUsedExit();
  } else {
    ComputeSolOnNuplet(d, further, usedInit, usedExit);
  }
  // This owns the list object alone: the nuplets in it are deleted one by one, by the loop below
  // or by OnError. OnError is declared later and so destroyed earlier, while the list it walks
  // still exists.
  std::unique_ptr<KROListPtrKROTopRibNuplet> furtherOwner(further);
  // _geo is read after the solving step, so a solution left on this nuplet without a list of
  // further ones counts as one.
  const int32_t s = further ? further->Size() : (_geo ? 1 : 0);
  // On an error the caller gets back no lists when it gave none (the array
  // grown here and the nuplets cut into it are freed), and the solutions
  // not yet handed out are deleted.
  struct OnError {
    KROTopRibNuplet* self;
    KROListPtrKROTopRibNuplet* further;
    int32_t& count;
    KROListPtrKROTopRibNuplet*& lists;
    // True when the caller came with no lists. Only then does an error free the whole array; lists
    // the caller already had are not thrown away.
    bool started;
    int32_t next = 2;  // the first of the further solutions not yet deleted
    bool done = false;
    ~OnError() {
      if (done) return;
      // The walk starts at 2 because the first solution is this nuplet itself, which the caller
      // owns. The comparison with self guards the same rule for the other entries.
      for (int32_t k = next; further && k <= further->Size(); ++k)
        if ((*further)[k] != self) delete (*further)[k];
      if (!started) return;
      for (int32_t j = 0; lists && j < count; ++j)
        for (int32_t p = 1; p <= lists[j].Size(); ++p) delete lists[j][p];
      delete[] lists;
      lists = nullptr;
      count = 0;
    }
  } onError{this, further, count, lists, count == 0 && !lists};
  // The contacts the solution was computed from become the end vertices.
  for (const int32_t used : {usedInit == 0 ? 0 : -1, usedExit > 0 ? usedExit : -1}) {
    // The value -1 stands for no contact to apply: the init contact counts only with index 0, an
    // exit contact only with an index above 0.
    if (used < 0) continue;
    std::vector<KROSupContact> contacts(static_cast<size_t>(_n));
    // Init contacts bound the side the step comes from and exit contacts the side it goes to. With
    // d = 1, index 0 sets the vertices of side -1 and index 2 those of side 1; with d = -1 the
    // sides change over.
    if (GetTool()->GetContacts(used, d, this, contacts.data())) SetInitOrExitVertices(used == 0 ? -d : d, contacts.data());
  }
  if (s > 0) {
    const bool fresh = count == 0 && !lists;
    const bool grown = lists && count > 0;
    // The count and the array must agree: either both empty or both filled. A count without an
    // array, or an array with a count of 0, is refused because the copy below could not tell what
    // to keep.
    if (!fresh && !grown) KRO_RIB_RAISE(KRORibBadNuplet);
    // Room is made for each solution at once, but count grows only when one is accepted. With 2
    // lists and 3 solutions the array has 5 slots, and if one solution is rejected count ends at 4
    // with the last slot empty.
    KROListPtrKROTopRibNuplet* bigger = new KROListPtrKROTopRibNuplet[static_cast<size_t>(count + s)];
    for (int32_t j = 0; j < count; ++j) bigger[j] = lists[j];
    delete[] lists;
    lists = bigger;
  }
  for (int32_t k = 1; k <= s; ++k) {
    KROTopRibNuplet* n = k == 1 ? this : (*further)[k];
    // While solution k is worked on it still counts as not deleted, so an error frees it; once it
    // is deleted below, next moves to k + 1. The max keeps this nuplet, solution 1, out of that
    // range.
    onError.next = std::max(k, 2);
    if (!n) continue;
    if (n->_geo) {
      // The common orientation has to be set before CreateRawTracks, which multiplies it into the
      // orientation of each edge and into the choice of its ends.
      n->_geo->SetCommonTrackOrientation(static_cast<int16_t>(n->ComputeConventionalOrientation()));
      n->SetInitAndExitOnGeometry(d);
    }
    // A common orientation of 2 means that the tracks have none in common; such a solution is
    // dropped, as is one whose raw tracks cannot be made. DestroyTracks then removes whatever
    // tracks were made before the failure.
    if (n->_geo && n->_geo->GetCommonTrackOrientation() != 2 && n->CreateRawTracks()) {
      // The count is raised before the cutting starts, so that if CutAndSynchronize fails halfway,
      // the nuplets already put in this list fall within the range OnError frees.
      KROListPtrKROTopRibNuplet& out = lists[count++];
      n->CutAndSynchronize(d, out);
    } else {
      n->DestroyTracks(true);
    }
    if (n != this) delete n;
    onError.next = k + 1;
  }
  onError.done = true;
  // The switch comes after the solutions have been cut, so the loop above still works with the
  // unswitched supports. It concerns a step in direction -1 and supports of dimension 1.
  if (d == -1)
    for (int i = 1; i <= _n; ++i)
      if (KROTopRibSupport* sp = SupportSlot(i))
        if (sp->GetDimension() == 1) sp->SwitchOrientation();
  // The checks run once the results are handed over (done is already set), so an error raised here
  // does not free them. They cover the lists the caller had before as well as the new ones.
  if (GetCheckOption() != 0)
    for (int32_t j = 0; j < count; ++j)
      for (int i = 1; i <= lists[j].Size(); ++i)
        if (lists[j][i]) lists[j][i]->Check();
}

// ------------------------------------------------------------ end data

unsigned char KROTopRibNuplet::GetEndParam(int side, int32_t index, KROCrvParam& param, KROCurve*& curve) {
  // Returns 1 with a parameter and the curve it belongs to, or 0 when the support has no curve to
  // measure on. The curve handed back is the solution's when the track is one-dimensional there,
  // else the one under the track's edge.
  CheckIndex(index);
  curve = _geo && _geo->GetTrackDimension(index - 1) == 1 ? CurveOf(_geo->GetTrack(index - 1)) : nullptr;
  if (KROCell* track = GetTrack(index)) {
    if (track->GetDimension() != 1) return 0;
    KROEdge* edge = static_cast<KROEdge*>(track);
    KROVertex* v = GetEndVertex(side, index);
    KROEdgeCurve* ec = edge->GetCurve();
    KROCrvParam onEdge;
    if (v && ec && v->GetParamOnEdgeCurve(edge, onEdge)) {
      // The vertex gives its parameter on the edge's curve; it is translated when the solution
      // uses another curve, so that param and curve always match on return.
      param = curve && curve != ec ? ec->GetParamOnCurve(onEdge, curve) : onEdge;
      if (!curve) curve = ec;
      return 1;
    }
    // The vertex does not bound the edge, or has no parameter on it: its macro point may still
    // hold a point on the solution's curve. With a track present there is no further fallback, so
    // a missing point is an error.
    KROMacroPoint* macro = v ? KROKindCast<KROMacroPoint>(v->GetPoint()) : nullptr;
    KROPointOnEdgeCurve* p = macro && curve ? macro->GetPointOnEdgeCurve(curve) : nullptr;
    if (!p || !p->GetParamOnCurve(curve, param)) KRO_RIB_RAISE(KRORibBadGeometry);
    return 1;
  }
  // Without a track, as when CreateRawTrack asks before making it, the end is looked for in order
  // of precision: the end vertex's point on the curve, the end parameter stored with the solution,
  // then the limit of the curve.
  if (!curve) return 0;
  KROVertex* v = GetEndVertex(side, index);
  KROMacroPoint* macro = v ? KROKindCast<KROMacroPoint>(v->GetPoint()) : nullptr;
  if (KROPointOnEdgeCurve* p = macro ? macro->GetPointOnEdgeCurve(curve) : nullptr)
    if (p->GetParamOnCurve(curve, param)) return 1;
  // The side refers to the nuplet, the stored ends to the solution; the common orientation
  // converts one to the other. Side -1 with a common orientation of -1 reads end 1.
  const int end = side * _geo->GetCommonTrackOrientation();
  if (KROCrvParam* stored = _geo->GetEndParam(index - 1, end)) {
    param = *stored;
    return 1;
  }
  KROCrvLimits limits;
  curve->GetLimits(limits);
  // The track's own orientation decides which limit is meant. For side 1, common orientation -1
  // and track orientation 1, end is -1, the product is -1 and the low limit is taken.
  param = end * _geo->GetTrackOrientation(index - 1) == 1 ? limits.GetHigh() : limits.GetLow();
  return 1;
}

// Finds the outermost end of the nuplet on one side. The first edge track not kept on a boundary
// becomes the reference, and the ends of the others are mapped onto it before they are compared.
// On return index names that reference and param is a parameter on its track.
void KROTopRibNuplet::GetEndParam(int side, KROCrvParam& param, int32_t& index) {
  if (!_geo) KRO_RIB_RAISE(KRORibNullCell);
  index = 0;
  const int o = side * _geo->GetCommonTrackOrientation();
  for (int i = 1; i <= _n; ++i) {
    KROCell* track = GetTrack(i);
    if (!track || track->GetDimension() != 1 || GetSupp(i)->GetSupportType() == kKindBoundary) continue;
    // Each track taken into account must have its end vertex on this side; otherwise GetEndParam
    // could fall back on a limit of the curve, which says nothing about where the track was
    // stopped.
    if (!GetEndVertex(side, i)) KRO_RIB_RAISE(KRORibNullCell);
    KROCrvParam p;
    KROCurve* curve = nullptr;
    GetEndParam(side, i, p, curve);
    if (index == 0) {
      index = i;
      param = p;
      continue;
    }
    KROCrvParam mapped;
    _geo->GetPointOnTrack(i - 1, p, index - 1, mapped);
    // Outermost means the largest parameter when o is 1 and the smallest when it is -1. With ends
    // at 2.0 and, once mapped, 2.5, the result is 2.5 for o = 1 and 2.0 for o = -1.
    if ((o == 1 && mapped > param) || (o == -1 && mapped < param)) param = mapped;
  }
  if (index == 0) KRO_RIB_RAISE(KRORibNullCell);
}

// Evaluates the point and the support's normal at a parameter of one track. The solution's curve
// is preferred, because param is given on it; the geometry of the track's cell serves when there
// is no solution or the track is a point.
bool KROTopRibNuplet::EvalOnNuplet(int32_t index, const KROCrvParam& param, KROMathPoint* point,
                                   KROMathVector* normal) {
  if (!point && !normal) return true;
  KROTopRibSupport* s = GetSupp(index);
  KROGeometry* g = nullptr;
  KROCell* track = nullptr;
  if (_geo && _geo->GetTrackDimension(index - 1) != 0) {
    g = _geo->GetTrack(index - 1);
  } else {
    track = GetTrack(index);
    if (!track) KRO_RIB_RAISE_INTERNAL();
    g = track->GetGeometry();
  }
  KROCurve* curve = CurveOf(g);
  KROCell* cell = s->GetSuppCell();
  // A point track is read through its point on the support's geometry.
  KROPoint* onSupport = nullptr;
  if (!curve && track && track->GetDimension() == 0 && cell) {
    onSupport = GetPointOnSupport(static_cast<KROVertex*>(track), cell);
    if (!onSupport) KRO_RIB_RAISE(KRORibBadGeometry);
  }
  // On an edge support the point is read from the support's own curve. The parameter is converted
  // only if that curve holds the track's curve; otherwise it is used as it is.
  if ((curve || onSupport) && cell && cell->GetDimension() == 1) {
    KROEdgeCurve* ec = static_cast<KROEdge*>(cell)->GetCurve();
    if (!ec) KRO_RIB_RAISE(KRORibBadGeometry);
    if (point) {
      if (onSupport) {
        KROCrvParam t;
        static_cast<KROPointOnEdgeCurve*>(onSupport)->GetParamOnCurve(ec, t);
        *point = ec->EvalPoint(KROCrvParam(t.GetParam(), ec));
      } else {
        *point = ec->EvalPoint(ec->IsHolding(curve) ? ec->GetParamFromCurve(curve, param) : param);
      }
    }
    // An edge has no normal of its own: the result is false when one was asked for, although the
    // point has been filled in by then.
    return !normal;
  }
  if ((curve || onSupport) && cell && cell->GetDimension() == 2) {
    KROFace* face = static_cast<KROFace*>(cell);
    KROSurface* surface = face->GetSurface();
    KROSurParam uv;
    if (onSupport) {
      uv = static_cast<KROPointOnSurface*>(onSupport)->GetSurParam();
    } else {
      KROPCurve* pcurve = KROKindCast<KROPCurve>(curve);
      KROCrvParam on = param;
      // The track may be a curve of this surface already. If it lies on another surface or is an
      // edge curve, the curve it has on this surface is looked up and the parameter carried over
      // to it; without one the face cannot be evaluated.
      if (!pcurve || pcurve->GetSurface() != surface) {
        KROEdgeCurve* ec = KROKindCast<KROEdgeCurve>(curve);
        pcurve = ec ? ec->GetPCurveOn(surface) : nullptr;
        if (!pcurve) KRO_RIB_RAISE(KRORibBadGeometry);
        on = ec->GetParamOnCurve(param, pcurve);
      }
      uv = pcurve->EvalSurParam(on);
    }
    const int mode = (point ? 1 : 0) | (normal ? 2 : 0);
    const bool ok = EvalOnFace(uv, face, mode, point, normal);
    // The face's normal is reversed for a support taken with orientation -1, so that callers get
    // the normal on the support's side and not on the face's.
    if (ok && normal && s->GetOrientation() == -1) *normal = -*normal;
    return ok;
  }
  KRO_RIB_RAISE(KRORibBadDimension);
}

// Bit 1 of what asks for the point and bit 2 for the normal, so 3 gives both. For a point track
// GetEndParam yields no parameter, and the evaluation does not use one: it reads the track's
// vertex on the support.
bool KROTopRibNuplet::EvalOnNuplet(int side, int32_t index, int what, KROMathPoint* point, KROMathVector* normal) {
  if (what == 0) return true;
  KROCrvParam p;
  KROCurve* curve = nullptr;
  GetEndParam(side, index, p, curve);
  return EvalOnNuplet(index, p, (what & 1) ? point : nullptr, (what & 2) ? normal : nullptr);
}

// ------------------------------------------------------------ raw tracks

bool KROTopRibNuplet::CreateRawTracks() {
  // Fails on the first support whose track cannot be made, leaving the tracks already made to the
  // caller, which destroys them. A solution made of points alone also gives false, as it sweeps
  // nothing along the supports.
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  for (int i = 1; i <= _n; ++i)
    if (!CreateRawTrack(i)) return false;
  for (int i = 1; i <= _n; ++i)
    if (_geo->GetTrackDimension(i - 1) > 0) return true;
  return false;
}

// Gives an end vertex that may be used to bound a new track, and through previous the vertex that
// was there before. No vertex at that end gives null.
KROVertex* KROTopRibNuplet::GetVertexInNuplet(int side, int32_t index, KROVertex** previous) {
  KROVertex* v = GetEndVertex(side, index);
  if (previous) *previous = v;
  if (!v || v->IsModifiable()) return v;
  // A vertex of an input body: a new one at its place bounds the tracks.
  KROGeoFactory* f = GetFactory();
  KROVertex* w = GetCreationBody()->CreateVertex();
  w->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(v->GetPoint()->GetMathPoint())));
  // The new vertex replaces the old one on each support that shared it at this side. Otherwise the
  // next support would make its own copy, and tracks meeting at one point would no longer share a
  // vertex.
  for (int i = 1; i <= _n; ++i)
    if (GetEndVertex(side, i) == v) AddEndVertex(side, w, i);
  return w;
}

// Makes the edge or vertex of one support's track from the solution, in the creation body and not
// yet cut by the support. A null result means that there is no usable track and makes
// CreateRawTracks fail.
KROCell* KROTopRibNuplet::CreateRawTrack(int32_t index) {
  CheckIndex(index);
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  KROTopRibSupport* s = GetSupp(index);
  KROCell* cell = s->GetSuppCell();
  const int c = cell ? cell->GetDimension() : -1;
  const int t = _geo->GetTrackDimension(index - 1);
  KROGeometry* g = _geo->GetTrack(index - 1);
  // A track reduced to nothing between its two ends is refused before a cell is created. The test
  // needs at least one end vertex, since those are what can stop a track short, and is not made
  // for a transition.
  if (t == 1 && (GetEndVertex(-1, index) || GetEndVertex(1, index)) && !_transition) {
    KROCrvParam a, b;
    KROCurve* curve = nullptr;
    if (GetEndParam(-1, index, a, curve) && GetEndParam(1, index, b, curve) && _geo->IsDegenerate(index - 1, a, b))
      return nullptr;
  }
  KROVertex* vs = GetVertexInNuplet(-1, index);
  KROVertex* ve = GetVertexInNuplet(1, index);
  // The contacts at the ends that bound the track are marked again once it
  // is made (not for a point track, nor on an edge the track stays along).
  const bool remark = t == 1 && !(c == 1 && s->GetSupportType() == kKindBoundary);
  // These are taken before vs and ve may be exchanged below, so entry 0 remains side -1 of the
  // nuplet and entry 1 side 1, whatever way the edge runs.
  KROVertex* const remembered[2] = {remark ? vs : nullptr, remark ? ve : nullptr};
  KROCell* result = nullptr;
  if (t == 1) {
    KROCurve* curve = CurveOf(g);
    if ((c != 1 && c != 2) || !curve) KRO_RIB_RAISE(KRORibBadDimension);
    KROGeoFactory* f = GetFactory();
    KROBody* body = GetCreationBody();
    KROEdge* e = body->CreateEdge();
    const int16_t trackOrientation = _geo->GetTrackOrientation(index - 1);
    // Three signs combine into the edge's orientation on its curve: for a track orientation of -1,
    // a common one of 1 and a nuplet orientation of -1 the edge runs along its curve, o = 1.
    const int16_t o =
        static_cast<int16_t>(trackOrientation * _geo->GetCommonTrackOrientation() * static_cast<int16_t>(_orientation));
    KROEdgeCurve* ec = KROKindCast<KROEdgeCurve>(curve);
    // An edge needs an edge curve, so another kind of curve is wrapped in a new one. Its
    // parameters need not be those of the wrapped curve, hence the conversion before CreateBorder.
    if (!ec) ec = f->CreateEdgeCurve(curve, 1);
    e->SetCurve(ec, o);
    KROCrvParam a, b;
    _geo->GetParamsForInclusionTest(index - 1, a, b);
    // The track's own orientation appears twice in this product and cancels out: the parameters
    // are exchanged when the common orientation times the nuplet's is -1.
    if (trackOrientation * o == -1) std::swap(a, b);
    // The vertices are known by side of the nuplet, but CreateBorder takes them in the order of
    // the edge, which runs against the nuplet when its orientation is -1.
    if (_orientation == -1) std::swap(vs, ve);
    // End vertices placed on the track (the tool's contacts) bound it where
    // they lie.
    // Looked for within the solution's range (a periodic surface repeats
    // the point beyond it).
    const double near = KRORibCoincidenceFactor * f->GetResolution(0);
    const KROCrvLimits range(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
    for (auto end : {std::make_pair(vs, &a), std::make_pair(ve, &b)}) {
      if (!end.first || !end.first->GetPoint()) continue;
      KRODistanceMinPtCrv nearest(f, end.first->GetPoint()->GetMathPoint(), curve, &range);
      // A vertex farther from the track than the gap leaves the solution's own parameter in place;
      // one within it moves the bound to its projection.
      nearest.Run();
      if (nearest.GetNumberOfSolutions() > 0 && nearest.GetDistance(1) <= near)
        *end.second = KROCrvParam(nearest.GetParam().GetParam(), curve);
    }
    if (ec != curve) {
      // The projections above were made on the solution's curve, so the change to the edge curve's
      // parameters has to follow them.
      a = ec->GetParamFromCurve(curve, a);
      b = ec->GetParamFromCurve(curve, b);
    }
    CreateBorder(body, e, a, b, c == 2 ? static_cast<KROFace*>(cell) : nullptr, vs, ve,
                 _geo->GetReference(index - 1));
    result = e;
  } else if (t == 0) {
    KROVertex* v = GetCreationBody()->CreateVertex();
    KROPoint* point = KROKindCast<KROPoint>(g);
    if (!point) KRO_RIB_RAISE(KRORibBadDimension);
    v->SetPoint(point);
    result = v;
  } else {
    return nullptr;
  }
  AddTrack(result, index);
  // A contact whose link is a vertex, or an edge the end vertex does not
  // bound, marks the track as cutting the support there; the track's own
  // bounds then carry the ends.
  for (int k = 0; k < 2; ++k) {
    const int end = k == 0 ? -1 : 1;
    // The contact is looked up while the end vertex is still attached to the support; the
    // statement after this block removes it, at both ends and for a point track too.
    if (KROVertex* v = remembered[k] ? GetEndVertex(end, index) : nullptr) {
      KROSupContact contact;
      GetSupContact(end, 0, index, contact);
      KROCell* link = contact.GetLinkCell();
      if (link && (link->GetDimension() != 1 || (Bound(static_cast<KROEdge*>(link), 1) != v &&
                                                   Bound(static_cast<KROEdge*>(link), -1) != v)))
        SetCutting(end, index, link);
    }
    AddEndVertex(end, nullptr, index);
  }
  return result;
}

// ------------------------------------------------------------ cutting

void KROTopRibNuplet::CutAndSynchronize(int d, KROListPtrKROTopRibNuplet& out) {
  // Cuts each raw track by its support, then cuts the tracks again where another one was cut, so
  // that piece j corresponds on all of them, and makes one nuplet per piece. The raw tracks must
  // have been made and _geo must be set.
  CheckDirection(d);
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  std::unique_ptr<KROListPtrKROCell[]> pieces(new KROListPtrKROCell[static_cast<size_t>(_n)]);
  std::unique_ptr<KRORawCollint[]> codes(new KRORawCollint[static_cast<size_t>(_n)]);
  KROListPtrKROPointOnNuplet points;
  KROArrayOfPointOnSupport entries(nullptr, _n);
  // Positions in points of the nuplet's two ends, shared by the supports; 0 means not made yet.
  // They are valid only until the points are sorted.
  int32_t first = 0, last = 0;
  // Frees the points on each way out, errors included. It is declared after entries and points, so
  // it runs while the slots that the points refer to are still there.
  struct PointsOwner {
    KROListPtrKROPointOnNuplet& list;
    ~PointsOwner() {
      for (int i = 1; i <= list.Size(); ++i) delete list[i];
      list.RemoveAll();
    }
  } owner{points};
  for (int i = 1; i <= _n; ++i) {
    CutTrackWithSupport(d, i, pieces[static_cast<size_t>(i - 1)], codes[static_cast<size_t>(i - 1)]);
    CreatePointsOnNuplet(i, pieces[static_cast<size_t>(i - 1)], points, entries, first, last);
  }
  // This needs the cuts of all the supports together, so it cannot be moved into the loop above.
  SynchronizeCutsOnAllTracks(pieces.get(), codes.get(), points);
  CreateResultingNuplets(d, pieces.get(), codes.get(), points, out);
  // The resulting nuplets receive _geo in CreateResultingNuplets, and the steps before read it
  // throughout, so it is detached here at the very end.
  UnsetGeoNuplet();
}

// Fills pieces and codes in parallel: entry k of codes tells where entry k of pieces lies against
// the support. An edge track may give several pieces in the track's order, a point track gives
// exactly one.
void KROTopRibNuplet::CutTrackWithSupport(int d, int32_t index, KROListPtrKROCell& pieces, KRORawCollint& codes) {
  CheckDirection(d);
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  KROTopRibSupport* s = GetSupp(index);
  KROCell* cell = s->GetSuppCell();
  const int c = cell ? cell->GetDimension() : -1;
  const int t = _geo->GetTrackDimension(index - 1);
  KROCell* track = GetTrack(index);
  // The track must still have the dimension the solution gives it, since the casts below depend on
  // t and not on the cell itself.
  if (!track || track->GetDimension() != t) KRO_RIB_RAISE(KRORibBadDimension);
  KROCurve* g = CurveOf(_geo->GetTrack(index - 1));
  AddEndVertex(-1, nullptr, index);
  AddEndVertex(1, nullptr, index);
  if (t == 1) {
    KROEdge* edge = static_cast<KROEdge*>(track);
    if (c == 2) {
      KROFace* face = static_cast<KROFace*>(cell);
      if (s->IsSplitWithFaceMode()) {
        CutEdgeWithFace(edge, g, face, pieces, codes, nullptr);
      } else {
        // When the support is not to be split, the track is not trimmed by the face: it is
        // recorded whole as cutting the face and counts as inside it.
        KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
        op.SetCutting(face, edge, _geo->GetReference(index - 1));
        pieces.Append(edge);
        codes.Append(KRORibSolInside);
      }
      // The cutting edges given by the macro tool apply in both modes, after the face's own
      // boundary, and so only to pieces that survived it.
      CutWithCuttingEdges(d, face, pieces, codes);
    } else if (c == 1) {
      CutEdgeWithEdge(edge, static_cast<KROEdge*>(cell), d, s, pieces, codes);
    } else {
      KRO_RIB_RAISE(KRORibBadDimension);
    }
    // Only a track the support left in one piece can still be closed on itself. It is halved when
    // the support has the rolling bit and the tool asks for it.
    if (pieces.Size() == 1 && (s->GetSupportType() & kKindRolling) && _tool && _tool->CutClosedEdge())
      HalveClosedTrack(pieces, codes);
    // The kernel replaced a track it cut: the pieces stand for it now.
    if (pieces.Locate(edge) == 0) ReleaseTrack(index);
    return;
  }
  if (t != 0) KRO_RIB_RAISE(KRORibBadDimension);
  KROVertex* v = static_cast<KROVertex*>(track);
  KROListPtrKROCell located;
  KRORawCollint locatedCodes;
  if (c == 2) {
    GetVertexLocationInFace(v, static_cast<KROFace*>(cell), located, locatedCodes);
  } else if (c == 1) {
    GetVertexLocationInEdge(v, static_cast<KROEdge*>(cell), located, locatedCodes);
  } else if (c == 0) {
    located.Append(v);
    locatedCodes.Append(KRORibSolInside);
  } else {
    KRO_RIB_RAISE(KRORibBadDimension);
  }
  // A vertex cannot be divided, so anything but one located cell is an error.
  if (located.Size() != 1) KRO_RIB_RAISE(KRORibBadNumber);
  pieces.Append(located[1]);
  codes.Append(locatedCodes[1]);
}

void KROTopRibNuplet::CutWithCuttingEdges(int d, KROFace* face, KROListPtrKROCell& pieces, KRORawCollint& codes) {
  KROTopRibMacroTool* macro = _tool ? _tool->GetMacroTool() : nullptr;
  const int32_t count = macro ? macro->GetNbCuttingEdges(face) : 0;
  // Without a macro tool, or with no cutting edge on this face, the pieces and their codes stay
  // untouched.
  if (count == 0) return;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // Edges whose boxes lie apart by more than the gap a crossing is read
  // within cannot cross: their intersection is not computed.
  const double margin = KRORibCoincidenceFactor * GetFactory()->GetResolution(0);
  for (int32_t k = 1; k <= count; ++k) {
    // The value 2 is no valid side: if it is left so, CodeAgainstCuttingEdge keeps the old codes
    // and the piece is split without being judged.
    int16_t side = 2;
    int flag = 0;
    KROEdge* cutting = macro->GetCuttingEdge(face, k, &side, &flag);
    if (!cutting) continue;
    KROMathBox cuttingBox;
    cutting->GetBoundingBox(cuttingBox);
    for (int32_t p = 1; p <= pieces.Size(); ++p) {
      // A piece already found outside cannot come back, so further edges skip it. The codes are
      // updated in place, which lets each cutting edge work on what the earlier ones left.
      if (!(codes[p] & (KRORibSolInside | KRORibSolAlong)) || pieces[p]->GetDimension() != 1) continue;
      KROEdge* piece = static_cast<KROEdge*>(pieces[p]);
      KROMathBox pieceBox;
      piece->GetBoundingBox(pieceBox);
      // An empty box proves nothing about the distance, so the intersection is then computed all
      // the same.
      const bool apart = !pieceBox.IsEmpty() && !cuttingBox.IsEmpty() && !pieceBox.IsIntersecting(cuttingBox, margin);
      int crossings = 0;
      std::unique_ptr<KROVertex*[]> vertices(apart ? nullptr
                                                   : op.IntersectCuttingEdges(face, piece, cutting, crossings, 0, 0));
      // A crossing within the gap of an end of the piece is that end (the
      // piece was cut there already, by this edge read on another curve):
      // a piece crossed only there is not cut again. Otherwise the crossings
      // are read again, recorded for the split; the vertices the first
      // reading made go (those bounding an edge stay).
      bool atEnds = true;
      for (int q = 0; q < crossings && atEnds; ++q) atEnds = NearAnEnd(piece, vertices[q], margin);
      if (crossings > 0) {
        for (int q = 0; q < crossings; ++q) op.DestroyVertex(vertices[q]);
        vertices.reset();
        if (!atEnds) vertices.reset(op.IntersectCuttingEdges(face, piece, cutting, crossings, 1, 0));
      }
      int made = 0;
      int16_t* positions = nullptr;
      std::unique_ptr<KROEdge*[]> cut(op.SplitCuttingEdge(face, piece, made, positions, 1));
      // The positions returned by the split are merely freed; the side of each part is measured
      // again by SideOfCuttingEdge.
      std::unique_ptr<int16_t[]> positionsOwner(positions);
      // The code is saved first because the loop overwrites codes[p] with its first part, while
      // the other parts also start from the former code.
      const int32_t old = codes[p];
      for (int j = 0; j < made; ++j) {
        const int position = SideOfCuttingEdge(face, cut[j], cutting);
        int32_t code = CodeAgainstCuttingEdge(old, position, side, flag);
        // A flagged edge the piece only touches decides by the angle there.
        int32_t decided = old;
        // Only a position of 2, a touch without running along, comes here, and only for a flagged
        // edge with a known side. If the angle gives no answer, the code computed above stands.
        if (position != -1 && position != 0 && position != 1 && side >= -1 && side <= 1 && flag &&
            PositionVsSE(d, face, cut[j], cutting, side, decided))
          code = decided;
        if (j == 0) {
          pieces[p] = cut[j];
          codes[p] = code;
        } else {
          // The parts take the place of the piece in the same order: 3 parts of piece 2 become
          // entries 2, 3 and 4. The loop on p then meets the added parts with the same cutting
          // edge, and the test on crossings at the ends keeps them from being cut again.
          pieces.InsertAt(p + j, cut[j]);
          codes.InsertAt(p + j, code);
        }
      }
    }
  }
}

// Decides the side of a piece that touches a cutting edge at its first vertex in the direction of
// the step, by the angle at which it leaves the edge. Returns false and leaves code alone when the
// piece does not touch there or the angle does not decide.
bool KROTopRibNuplet::PositionVsSE(int d, KROFace* face, KROEdge* piece, KROEdge* cutting, int side,
                                   int32_t& code) {
  if (!face || !piece || !cutting || (side != -1 && side != 1)) return false;
  // For d * _orientation = 1 this is the start of the piece, otherwise its end. The tangent t1
  // below gets the same sign, so it points from this vertex into the piece in both cases.
  KROVertex* v = Bound(piece, d * _orientation == 1 ? 1 : -1);
  if (!v || !v->GetPoint()) return false;
  // It touches the edge there when the vertex is the edge's bound, carries
  // a point on the edge, or the kernel records it on the edge or a bound.
  KROVertex* e0 = Bound(cutting, 1);
  KROVertex* e1 = Bound(cutting, -1);
  bool touches = v == e0 || v == e1 || v->GetGeometryOnEdge(cutting);
  if (!touches) {
    KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
    KROListPtrKROCell supports;
    op.GetAllCellSupports(v, supports);
    touches = supports.Locate(cutting) || (e0 && supports.Locate(e0)) || (e1 && supports.Locate(e1));
  }
  if (!touches) return false;
  KROGeoFactory* f = GetFactory();
  const KROMathPoint x = v->GetPoint()->GetMathPoint();
  auto tangentOf = [&](KROEdge* e) {
    int16_t sense = 1;
    KROEdgeCurve* curve = e->GetCurve(&sense);
    if (!curve) KRO_RIB_RAISE(KRORibBadGeometry);
    KROCrvParam t;
    // A vertex that does not bound the edge has no parameter on it; the nearest point of the curve
    // stands in.
    if (!v->GetParamOnEdgeCurve(e, t)) t = Nearest(f, curve, x);
    return static_cast<double>(sense) * curve->EvalFirstDeriv(KROCrvParam(t.GetParam(), curve));
  };
  const KROMathVector t1 = static_cast<double>(d * _orientation) * tangentOf(piece);
  const KROMathVector t2 = tangentOf(cutting);
  KROSurParam uv;
  KROMathPoint onFace;
  KROMathVector n;
  face->GetSurface()->GetParamOfPoint(x, uv);
  if (!EvalOnFace(uv, face, KROEvalPoint | KROEvalVector, &onFace, &n)) return false;
  // The angle from the cutting edge to the piece, turning about the normal. Both arguments carry
  // the same lengths, so none of the vectors has to be normalised. With t2 = (1,0,0), t1 = (0,1,0)
  // and n = (0,0,1) this is atan2(1, 0), a quarter turn to the left.
  double a = std::atan2((t2 ^ t1) * n, (t2 * t1) * n.Norm());
  if (a < 0.0) a += 2.0 * KROPI;
  // Above half a turn the piece leaves to the right of the edge, below it to the left, with the
  // same sides kept as in CodeAgainstCuttingEdge. Within KROEpsilon of half a turn it goes
  // straight back along the edge, and no side is chosen.
  if (a > KROPI + KROEpsilon) {
    code = side == -1 ? KRORibSolInside : KRORibSolOutside;
    return true;
  }
  if (a < KROPI - KROEpsilon) {
    code = side == -1 ? KRORibSolOutside : KRORibSolInside;
    return true;
  }
  return false;
}

// Divides a closed track at the middle of its parameters, so that each piece has two distinct
// ends. A track whose ends are the resolution or more apart is open and stays whole.
void KROTopRibNuplet::HalveClosedTrack(KROListPtrKROCell& pieces, KRORawCollint& codes) {
  KROEdge* piece = pieces.Size() == 1 ? KROKindCast<KROEdge>(pieces[1]) : nullptr;
  if (!piece) KRO_RIB_RAISE_INTERNAL();
  KROVertex* a = Bound(piece, 1);
  KROVertex* b = Bound(piece, -1);
  KROMathPoint pa, pb;
  if (!a || !b || !EvalOnCell(a, piece, piece, KROEvalPoint, &pa, nullptr, false) ||
      !EvalOnCell(b, piece, piece, KROEvalPoint, &pb, nullptr, false) ||
      pa.DistanceTo(pb) >= GetFactory()->GetResolution(0))
    return;
  KROCrvParam ta, tb;
  if (!a->GetParamOnEdgeCurve(piece, ta) || !b->GetParamOnEdgeCurve(piece, tb)) KRO_RIB_RAISE_INTERNAL();
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROEdge *first = nullptr, *second = nullptr;
  // With ends at parameters 0 and 6 the cut falls at 3.
  op.SplitEdge(piece, KROCrvParam(0.5 * (ta.GetParam() + tb.GetParam()), piece->GetCurve()), &first, &second);
  // The code is read before the lists are emptied; both halves lie on the support just as the
  // whole did, so both take it.
  const int32_t code = codes[1];
  pieces.RemoveAll();
  codes.RemoveAll();
  for (KROEdge* half : {first, second}) {
    pieces.Append(half);
    codes.Append(code);
  }
  // The solution has to know that the track was closed, since the two halves no longer show it.
  _geo->SetClosed();
}

// A piece of a track on the face's boundary that covers one of its edges
// from end to end (a track reaching the far side of its face) cuts the
// face along that edge: the track takes the edge's place there and in the
// faces across it. An edge between this face and another support of the
// nuplet (the edge a draft turns about) is left to the supports' own cuts.
void KROTopRibNuplet::MarkAlongCoveredEdge(KROFace* face, KROEdge* piece) {
  KROVertex* ends[2] = {Bound(piece, 1), Bound(piece, -1)};
  KROEdgeCurve* curve = piece->GetCurve();
  KROCrvParam p, q;
  // A piece that closes on one vertex, or lacks a point or a curve, cannot be matched end to end
  // with an edge and is left alone.
  if (!ends[0] || !ends[1] || ends[0] == ends[1] || !ends[0]->GetPoint() || !ends[1]->GetPoint() || !curve ||
      !piece->GetVerticesParamsOnEdgeCurve(&p, &q))
    return;
  const double resolution = GetFactory()->GetResolution(0);
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = dynamic_cast<KROEdge*>(edges[i]);
    KROEdgeCurve* under = edge ? edge->GetCurve() : nullptr;
    if (!under) continue;
    KROVertex* bounds[2] = {Bound(edge, 1), Bound(edge, -1)};
    if (!bounds[0] || !bounds[1] || bounds[0] == bounds[1] || !bounds[0]->GetPoint() || !bounds[1]->GetPoint())
      continue;
    bool between = false;
    for (int32_t j = 1; j <= _n && !between; ++j) {
      KROCell* other = GetSupp(j)->GetSuppCell();
      // The face itself is passed over here, since each of its edges borders it; a border with any
      // other support's cell is enough to leave the edge out.
      between = other && other != face && edge->IsOnBorder(other);
    }
    if (between) continue;
    // The edge's vertex at each end of the piece, in the piece's order.
    KROVertex* at[2] = {nullptr, nullptr};
    for (int j = 0; j < 2; ++j)
      for (KROVertex* v : bounds)
        if (v->GetPoint()->GetMathPoint().DistanceTo(ends[j]->GetPoint()->GetMathPoint()) <= resolution) at[j] = v;
    // Both ends must fall on different vertices of the edge. They are compared by position,
    // because the piece has vertices of its own there and need not share those of the face.
    if (!at[0] || !at[1] || at[0] == at[1]) continue;
    bool on = true;
    // Matching ends are not enough, as an arc and its chord share them; points at 0.25, 0.5 and
    // 0.75 of the piece must lie on the edge too.
    for (int k = 1; k <= kAlongSamples && on; ++k) {
      KROMathPoint x;
      curve->EvaluateCurve(curve->GetReferenceCurve(), KROCrvParam(p, q, k / (kAlongSamples + 1.0)), &x);
      KROCrvParam t;
      // It starts beyond the tolerance, so a call that does not set the distance cannot pass for a
      // point on the edge.
      double distance = 2 * resolution;
      on = under->GetParamOfPoint(x, t, nullptr, &distance) && distance <= resolution;
    }
    if (!on) continue;
    int16_t side = 2;
    if (!edge->IsOnBorder(face, &side)) continue;
    KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
    op.SetCutting(face, edge, side, piece, at[0], at[1], nullptr, nullptr);
    // A piece covers one edge from end to end, so the search stops at the first match.
    return;
  }
}

// Splits the track by the face's boundary and gives each part its code, in the order of the track.
// It also marks the face's edges covered by boundary parts and keeps the tool's exits in line with
// the new end vertices.
void KROTopRibNuplet::CutEdgeWithFace(KROEdge* track, KROCurve*, KROFace* face, KROListPtrKROCell& pieces,
                                      KRORawCollint& codes, KRODomain* loop) {
  // The bounds are noted before the split, which may put other vertices at the track's ends; the
  // comparison with the first and last parts then shows what was replaced.
  KROVertex* b1 = Bound(track, 1);
  KROVertex* b2 = Bound(track, -1);
  // With the checks on, the curve under the track is validated between its
  // bounds first.
  KROCrvParam t1, t2;
  if (GetCheckOption() != 0 && track->GetCurve() && track->GetVerticesParamsOnEdgeCurve(&t1, &t2)) {
    std::vector<KROCurveDefect> defects;
    const KROCrvLimits range(std::min(t1.GetParam(), t2.GetParam()), std::max(t1.GetParam(), t2.GetParam()));
    if (KROCheckCurve(track->GetCurve(), range, defects) > 0) {
      if (GetTraceOption()) {
        KROPLXOutput& out = KROPLXOutput::_std_out;
        for (const KROCurveDefect& defect : defects) out << defect.message.c_str() << "\n";
      }
      CheckKO("Wrong Geometry under Edge to be trimmed");
    }
  }
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  int count = 0;
  int16_t* positions = nullptr;
  KROEdge** cut = op.SplitEdge(track, face, count, positions, 1, 1, 1, loop);
  std::unique_ptr<KROEdge*[]> cutOwner(cut);
  std::unique_ptr<int16_t[]> positionsOwner(positions);
  if (count > 0 && (!Bound(cut[0], 1) || !Bound(cut[count - 1], -1))) KRO_RIB_RAISE_INTERNAL();
  // The tool's exits follow the track's ends when the cut replaced them.
  if (count > 0 && _tool) {
    if (b1 && Bound(cut[0], 1) != b1) _tool->UpdateExit(b1, Bound(cut[0], 1), _n);
    if (b2 && Bound(cut[count - 1], -1) != b2) _tool->UpdateExit(b2, Bound(cut[count - 1], -1), _n);
  }
  for (int k = 0; k < count; ++k) {
    pieces.Append(cut[k]);
    // A part with position 0 lies on the face's boundary and may cover a whole edge of it, which
    // then has to be marked as cut along its length.
    if (positions[k] == 0) MarkAlongCoveredEdge(face, cut[k]);
    // The split reports -1 inside, 0 on the boundary and 1 outside the face; another value has no
    // code and is an error.
    switch (positions[k]) {
      case -1:
        codes.Append(KRORibSolInside);
        break;
      case 0:
        codes.Append(kOnBoundary);
        break;
      case 1:
        codes.Append(KRORibSolOutside);
        break;
      default:
        KRO_RIB_RAISE(KRORibBadLocation);
    }
  }
}

// Cuts a track that runs along an edge support at the edge's two ends. Up to three pieces result,
// in the track's order: one before the edge, one on it and one after it. With both ends within the
// edge the track itself is the only piece.
void KROTopRibNuplet::CutEdgeWithEdge(KROEdge* track, KROEdge* edge, int, KROTopRibSupport*,
                                      KROListPtrKROCell& pieces, KRORawCollint& codes) {
  KROGeoFactory* f = GetFactory();
  const double resolution = f->GetResolution(0);
  int16_t trackOrientation = 1, edgeOrientation = 1;
  KROEdgeCurve* tc = track->GetCurve(&trackOrientation);
  KROEdgeCurve* ecurve = edge->GetCurve(&edgeOrientation);
  if (!tc || !ecurve) KRO_RIB_RAISE(KRORibBadGeometry);
  KROVertex* tb[2] = {Bound(track, 1), Bound(track, -1)};
  KROVertex* eb[2] = {Bound(edge, 1), Bound(edge, -1)};
  KROPointOnEdgeCurve* tp[2] = {nullptr, nullptr};
  track->GetVerticesPointsOnEdgeCurve(&tp[0], &tp[1]);
  KROCrvParam es, ee;
  if (!tb[0] || !tb[1] || !eb[0] || !eb[1] || !edge->GetVerticesParamsOnEdgeCurve(&es, &ee))
    KRO_RIB_RAISE(KRORibNullCell);
  const double low = std::min(es.GetParam(), ee.GetParam()), high = std::max(es.GetParam(), ee.GetParam());
  const KROMathPoint ePoint[2] = {ecurve->EvalPoint(es), ecurve->EvalPoint(ee)};
  // Per end of the track: 4 on a bound of the edge, 1 within it, 2 beyond;
  // the side +1 beyond or at the edge's start, -1 at its end.
  int code[2] = {8, 8}, side[2] = {0, 0}, confused[2] = {-1, -1};
  KROCrvParam onEdge[2];
  for (int j = 0; j < 2; ++j) {
    const KROMathPoint x = tb[j]->GetPoint()->GetMathPoint();
    // The edge's bounds are tried first: a track end within the resolution of one counts as being
    // on it, even if its parameter falls slightly outside the edge's range.
    for (int k = 0; k < 2 && confused[j] < 0; ++k)
      if (x.DistanceTo(ePoint[k]) <= resolution) {
        code[j] = KRORibSolAlong;
        side[j] = k == 0 ? 1 : -1;
        confused[j] = k;
      }
    if (confused[j] >= 0) continue;
    onEdge[j] = Nearest(f, ecurve, x);
    const double u = onEdge[j].GetParam();
    if (u >= low && u <= high) {
      code[j] = KRORibSolInside;
    } else {
      code[j] = KRORibSolOutside;
      side[j] = u < low ? 1 : -1;
      if (edgeOrientation == -1) side[j] = -side[j];
    }
  }
  const bool beyond0 = code[0] == KRORibSolOutside || code[0] == KRORibSolAlong;
  const bool beyond1 = code[1] == KRORibSolOutside || code[1] == KRORibSolAlong;
  // Both ends lie beyond or on the same end of the edge, so the track has no length on it. On an
  // edge from 0 to 10, a track from -5 to 0 is such a case and stays whole as a single Outside
  // piece.
  if (beyond0 && beyond1 && side[0] == side[1]) {
    pieces.Append(track);
    codes.Append(KRORibSolOutside);
    return;
  }
  KROBody* body = GetCreationBody();
  // The inner piece's ends: new vertices at the edge's bounds where the
  // track goes beyond them (or ends on the edge's own vertex).
  KROVertex* inner[2] = {tb[0], tb[1]};
  KROPointOnEdgeCurve* innerPoint[2] = {tp[0], tp[1]};
  bool made[2] = {false, false};
  for (int j = 0; j < 2; ++j) {
    const int k = code[j] == KRORibSolOutside ? (side[j] * edgeOrientation == 1 ? 0 : 1) : confused[j];
    // An end within the edge keeps its vertex. An end on a bound gets a new one only when it uses
    // the edge's own vertex, so that the piece does not share it with the support.
    if (!(code[j] == KRORibSolOutside || (code[j] == KRORibSolAlong && eb[k] == tb[j]))) continue;
    KROVertex* v = body->CreateVertex();
    KROPointOnEdgeCurve* onTrack = nullptr;
    if (code[j] == KRORibSolAlong)
      onTrack = tp[j];
    else
      onTrack = f->CreatePointOnEdgeCurve(tc, Nearest(f, tc, ePoint[k]), tc);
    // The vertex must be found from both curves: its macro point carries a point on the track's
    // curve and, when the edge lies on another curve, one on that as well.
    KROMacroPoint* macro = f->CreateMacroPoint(onTrack);
    if (ecurve != tc) macro->AddPoint(f->CreatePointOnEdgeCurve(ecurve, k == 0 ? es : ee, ecurve));
    v->SetPoint(macro);
    inner[j] = v;
    innerPoint[j] = onTrack;
    made[j] = true;
  }
  KROEdge* piece = track;
  // When an end goes beyond the edge, a new edge is made for the inner piece and the track is left
  // out of the list, which leads CutTrackWithSupport to release it. Otherwise the track stays and
  // only the replaced vertices are exchanged on it.
  if (code[0] == KRORibSolOutside || code[1] == KRORibSolOutside) {
    piece = EdgeBetween(body, tc, trackOrientation, inner[0], innerPoint[0], inner[1], innerPoint[1]);
  } else {
    for (int j = 0; j < 2; ++j)
      if (made[j]) {
        track->RemoveBoundingCell(tb[j]);
        track->AddBoundingCell(inner[j], static_cast<int16_t>(j == 0 ? 1 : -1), nullptr, innerPoint[j]);
      }
  }
  // On an edge from 0 to 10, a track from -5 to 15 gives -5 to 0 Outside, 0 to 10 Inside and 10 to
  // 15 Outside. The order of these appends matters, since the points of the nuplet are built from
  // neighbouring pieces.
  if (code[0] == KRORibSolOutside) {
    pieces.Append(EdgeBetween(body, tc, trackOrientation, tb[0], tp[0], inner[0], innerPoint[0]));
    codes.Append(KRORibSolOutside);
  }
  pieces.Append(piece);
  codes.Append(KRORibSolInside);
  if (code[1] == KRORibSolOutside) {
    pieces.Append(EdgeBetween(body, tc, trackOrientation, inner[1], innerPoint[1], tb[1], tp[1]));
    codes.Append(KRORibSolOutside);
  }
}

void KROTopRibNuplet::GetVertexLocationInFace(KROVertex* vertex, KROFace* face, KROListPtrKROCell& pieces,
                                              KRORawCollint& codes) {
  KROSurParam uv;
  if (!vertex || !face || !GetGeometryOn(face, vertex, vertex, uv)) KRO_RIB_RAISE(KRORibBadLocation);
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // This call reports the boundary as 2, unlike the edge split of CutEdgeWithFace, which uses 0;
  // the two sets of values must not be mixed.
  const int position = op.CalculatePosition(face, uv);
  int code = 0;
  if (position == -1)
    code = KRORibSolInside;
  else if (position == 1)
    code = KRORibSolOutside;
  else if (position == 2)
    code = kOnBoundary;
  else
    KRO_RIB_RAISE(KRORibBadLocation);
  pieces.Append(vertex);
  codes.Append(code);
}

// ------------------------------------------------------------ points and synchronisation

void KROTopRibNuplet::CreatePointsOnNuplet(int32_t index, const KROListPtrKROCell& pieces,
                                           KROListPtrKROPointOnNuplet& points, KROArrayOfPointOnSupport& entries,
                                           int32_t& first, int32_t& last) {
  // Makes the points between the pieces of one support's track and at its two ends. A point track
  // has nothing to cut and adds none.
  if (_geo->GetTrackDimension(index - 1) != 1) return;
  KROCurve* track = CurveOf(_geo->GetTrack(index - 1));
  KROTopRibSupport* support = GetSupp(index);
  const int m = pieces.Size();
  // A track in m pieces has m + 1 points: 3 pieces give 4, of which the first and last are shared
  // with the other supports and the 2 between are appended.
  entries.ReAllocateMemory(m + 1);
  const int reference = _geo->GetSuppReference() + 1;
  // The ends of the nuplet are one point for all supports.
  auto shared = [&](KROPointOnNuplet* p, int32_t& position) {
    if (position == 0) {
      points.Append(p);
      position = points.Size();
      return;
    }
    KROPointOnNuplet* stored = points[position];
    // The point on the reference support goes first into the merged one. The stored point is also
    // put first when neither is on that support.
    const bool storedFirst = stored->GetSupportIndex() == reference || p->GetSupportIndex() != reference;
    KROPointOnNuplet* merged = storedFirst ? new KROPointOnNuplet(stored, p) : new KROPointOnNuplet(p, stored);
    // The merged point replaces both, so both are deleted here; it takes the same position, which
    // keeps first and last valid.
    delete stored;
    delete p;
    points[position] = merged;
  };
  for (int k = 1; k <= m + 1; ++k) {
    // The track has no piece before its first point and none after its last, so these stay null
    // there.
    KROEdge* previous = k > 1 ? static_cast<KROEdge*>(pieces[k - 1]) : nullptr;
    KROEdge* next = k <= m ? static_cast<KROEdge*>(pieces[k]) : nullptr;
    KROPointOnNuplet* p = new KROPointOnNuplet(_n, &entries, entries.TakeSlots(1), _geo);
    p->SetPointOnSupport(support, index, previous, next, track);
    if (k == 1)
      shared(p, first);
    else if (k == m + 1)
      shared(p, last);
    else
      points.Append(p);
  }
}

// Turns inner points that stand for the same place, cut on different tracks, into one. Without it
// the synchronisation would cut a track twice at nearly one parameter and leave a tiny piece. The
// list must be sorted, since the points are merged in consecutive runs.
void KROTopRibNuplet::MergeAllIdenticalPointsOnNuplet(KROListPtrKROPointOnNuplet& points) {
  int curves = 0;
  for (int i = 0; i < _n; ++i)
    if (_geo->GetTrackDimension(i) == 1) ++curves;
  // The two ends of the nuplet are left out; they were already made common to the supports when
  // they were created.
  const int count = points.Size() - 2;
  if (curves < 2 || count < 1) return;
  std::unique_ptr<KROCrvParam[]> params(new KROCrvParam[static_cast<size_t>(count)]);
  std::unique_ptr<KROVertex*[]> vertices(new KROVertex*[static_cast<size_t>(count)]);
  std::unique_ptr<int[]> tracks(new int[static_cast<size_t>(count)]);
  for (int k = 0; k < count; ++k) {
    // k counts from 0 and the list from 1, and the first end is skipped, hence the 2.
    KROPointOnNuplet* p = points[k + 2];
    const int i = p->GetSupportIndex();
    params[static_cast<size_t>(k)] = p->GetParam();
    tracks[static_cast<size_t>(k)] = i >= 1 && i <= p->GetNumberOfSupports() ? i - 1 : -1;
    vertices[static_cast<size_t>(k)] = tracks[static_cast<size_t>(k)] >= 0 ? p->GetVertex(i) : nullptr;
  }
  int runs = 0;
  int* positions = nullptr;
  KROCrvParam* merged = nullptr;
  _geo->AnalyzeParams(GetCreationBody(), count, params.get(), vertices.get(), tracks.get(), runs, positions, merged);
  std::unique_ptr<int[]> positionsOwner(positions);
  std::unique_ptr<KROCrvParam[]> mergedOwner(merged);
  int shift = 0;
  for (int r = 0; r < runs; ++r) {
    // The runs are given by their first and last inner point counted from 0, and shift is the
    // number of points already merged away. For runs 0-1, 2-2 and 3-4, entries 2 to 3 are merged
    // first, then 3 alone, then 4 to 5.
    const int from = positions[2 * r] + 2 - shift, to = positions[2 * r + 1] + 2 - shift;
    KROPointOnNuplet* head = points[from];
    // The common parameter is set on the first point of the run before the others are merged into
    // it.
    head->SetParam(head->GetSupportIndex(), merged[r]);
    MergePointsOnNuplet(points, from, to - from + 1);
    shift += to - from;
  }
}

void KROTopRibNuplet::SynchronizeCutsOnAllTracks(KROListPtrKROCell* pieces, KRORawCollint* codes,
                                                 KROListPtrKROPointOnNuplet& points) {
  // The points were appended support by support; from here on their order is that along the
  // nuplet. The walks below take the two ends to be the first and last entries.
  points.QuickSort([](KROPointOnNuplet* p, KROPointOnNuplet* q) { return ComparePointsOnNuplet(p, q); });
  MergeAllIdenticalPointsOnNuplet(points);
  const int common = _geo->GetCommonTrackOrientation();
  for (int pos = 2; pos < points.Size(); ++pos) {
    KROPointOnNuplet* p = points[pos];
    for (int s = 1; s <= p->GetNumberOfSupports(); ++s) {
      // A vertex on this support means that its track is already cut at this point, by its own
      // support or through a merge.
      if (p->GetVertex(s)) continue;
      KROListPtrKROCell& ps = pieces[s - 1];
      KRORawCollint& cs = codes[s - 1];
      KROCrvParam mapped;
      // The point is known on the track that was cut; the solution gives the parameter of the same
      // place on track s.
      _geo->GetPointOnTrack(p->GetSupportIndex() - 1, p->GetParam(), s - 1, mapped);
      KROCell *first = nullptr, *second = nullptr;
      int at = 0;
      if (_geo->GetTrackDimension(s - 1) == 1) {
        // The piece to cut is the one after the nearest earlier point that has a vertex on this
        // track. As the points are taken in order, earlier cuts made here are seen too.
        KROPointOnNuplet* earlier = nullptr;
        for (int q = pos - 1; q >= 1 && !earlier; --q)
          if (points[q]->GetVertex(s)) earlier = points[q];
        if (!earlier) KRO_RIB_RAISE(KRORibNullCell);
        // An edge already cut by the previous point comes first, then the piece noted as following
        // that point, and last the kernel's own record of what the vertex bounds.
        KROEdge* edge = earlier->GetEdgeToCut(s);
        if (!edge) {
          edge = earlier->GetNextEdge(s);
          // The note is cleared once used, because the piece is about to be cut; later points find
          // the edge through GetEdgeToCut.
          earlier->SetNextEdge(s, nullptr);
        }
        if (!edge) {
          // The piece leaving the earlier point's vertex along the nuplet.
          if (common != 1 && common != -1) KRO_RIB_RAISE(KRORibBadOrientation);
          KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
          KROListPtrKROCell bounded, onTrack;
          op.GetBoundedCellsOnSide(earlier->GetVertex(s), common, bounded);
          KROListPtrKROCell::Intersection(bounded, ps, onTrack);
          // Exactly one piece of this track may leave the vertex on that side; none or several
          // would make the choice arbitrary.
          if (onTrack.Size() != 1) KRO_RIB_RAISE(KRORibBadNumberOfEdges);
          edge = static_cast<KROEdge*>(onTrack[1]);
        }
        KROEdge *before = nullptr, *after = nullptr;
        SplitTrackAndUpdatePointsOnNuplet(edge, mapped, points, pos, s, before, after);
        first = before;
        second = after;
        // An edge cut more than once is listed once per part, and the search from the end picks
        // its last entry.
        for (int k = ps.Size(); k >= 1 && at == 0; --k)
          if (ps[k] == edge) at = k;
      } else {
        // A point track: every piece holds the same vertex.
        at = ps.Size();
        first = second = at > 0 ? ps[at] : nullptr;
      }
      if (at == 0) KRO_RIB_RAISE(KRORibBadIndex);
      // The entry is replaced by the first part and the second goes right after it with the same
      // code, so both lists stay parallel. Cutting A in pieces A, B with codes 1, 2 gives A, A, B
      // with 1, 1, 2.
      ps[at] = first;
      ps.InsertAt(at + 1, second);
      cs.InsertAt(at + 1, cs[at]);
    }
  }
}

void KROTopRibNuplet::SplitTrackAndUpdatePointsOnNuplet(KROEdge* edge, const KROCrvParam& param,
                                                        KROListPtrKROPointOnNuplet& points, int32_t position,
                                                        int32_t index, KROEdge*& first, KROEdge*& second) {
  KROEdgeCurve* ec = edge->GetCurve();
  KROCurve* track = CurveOf(_geo->GetTrack(index - 1));
  if (!ec) KRO_RIB_RAISE(KRORibBadGeometry);
  // The parameter arrives on the solution's curve, while the edge may lie on an edge curve made
  // around it.
  const KROCrvParam onEdge = track && track != ec ? ec->GetParamFromCurve(track, param) : param;
  KROPointOnNuplet* p = points[position];
  bool anyVertex = false;
  // A point must already have a vertex on another support, the one whose cut is being carried
  // over; without it there is nothing to synchronise with.
  for (int i = 1; i <= p->GetNumberOfSupports() && !anyVertex; ++i) anyVertex = i != index && p->GetVertex(i);
  if (!anyVertex) KRO_RIB_RAISE(KRORibNullCell);
  KROVertex* v = SplitTrackEdge(edge, onEdge, first, second);
  p->SetVertex(index, v);
  // Since the edge is not really divided, it is remembered as still to be cut, and the next point
  // on this track takes it from here.
  p->SetEdgeToCut(index, first == second ? edge : nullptr);
}

// Only puts a vertex on the edge at the parameter. The edge itself stays whole and is given back
// as both parts, so the callers must tell the parts by their place in the list.
KROVertex* KROTopRibNuplet::SplitTrackEdge(KROEdge* edge, const KROCrvParam& param, KROEdge*& first,
                                           KROEdge*& second) {
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROVertex* v = op.CreateVertexOnEdge(edge, param);
  first = second = edge;
  return v;
}

// Returns the number of pieces, taken from the first support, after checking that the others have
// as many. A single vertex is accepted for any number, as it stands for the same point in each
// piece; an empty list is an error.
int32_t KROTopRibNuplet::CheckSynchronization(const KROListPtrKROCell* pieces) {
  int32_t m = 0;
  for (int i = 0; i < _n; ++i) {
    const KROListPtrKROCell& ps = pieces[i];
    if (ps.Size() == 0) KRO_RIB_RAISE(KRORibBadNumber);
    if (i == 0) {
      m = ps.Size();
      continue;
    }
    const bool loneVertex = ps.Size() == 1 && ps[1]->GetDimension() == 0;
    if (ps.Size() != m && !loneVertex) KRO_RIB_RAISE(KRORibBadNumber);
  }
  return m;
}

void KROTopRibNuplet::CreateResultingNuplets(int d, const KROListPtrKROCell* pieces, const KRORawCollint* codes,
                                             KROListPtrKROPointOnNuplet& points, KROListPtrKROTopRibNuplet& out) {
  CheckDirection(d);
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  const int32_t m = CheckSynchronization(pieces);
  const int o = _geo->GetCommonTrackOrientation();
  for (int32_t step = 1; step <= m; ++step) {
    // The nuplets come out in the order of the step: for 3 pieces, direction 1 gives 1, 2, 3 and
    // direction -1 gives 3, 2, 1.
    const int32_t j = d == 1 ? step : m - step + 1;
    KROTopRibNuplet* n = GetTool()->CreateNuplet();
    // The nuplet joins the list before it is filled, so that an error further on leaves it where
    // ComputeNuplets can free it.
    out.Append(n);
    n->DuplicateContents(this);
    n->SetOrientation(_orientation);
    n->SetGeoNuplet(_geo);
    // Numbers of the points at side -1 and side 1 of piece j. With a common orientation of 1,
    // piece 1 runs from point 1 to point 2; with -1 and 3 pieces it runs from point 4 to point 3.
    const int32_t a = o == 1 ? j : m - j + 2, b = o == 1 ? j + 1 : m - j + 1;
    KROPointOnNuplet* start = a >= 1 && a <= points.Size() ? points[a] : nullptr;
    KROPointOnNuplet* end = b >= 1 && b <= points.Size() ? points[b] : nullptr;
    for (int i = 1; i <= _n; ++i) {
      const KROListPtrKROCell& ps = pieces[i - 1];
      // A track with a single piece serves for each of the nuplets; otherwise piece j goes with
      // piece j of the other tracks.
      const int32_t k = ps.Size() == 1 ? 1 : j;
      n->AddTrack(ps[k], i);
      // A vertex without a support at that point comes from the synchronisation, which sets the
      // vertex alone. The edge was not divided there, so its own bounds do not show where this
      // nuplet ends, and the vertex must be given as its end.
      if (start && !start->GetSupport(i) && start->GetVertex(i)) n->AddEndVertex(-1, start->GetVertex(i), i);
      if (end && !end->GetSupport(i) && end->GetVertex(i)) n->AddEndVertex(1, end->GetVertex(i), i);
      // The code found by the cutting becomes the solution type of the new nuplet's support, not
      // of this nuplet's.
      n->GetSupp(i)->SetSolType(codes[i - 1][k]);
    }
  }
}
