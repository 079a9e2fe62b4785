/*
 * Places curve and surface parameters against their limits, turns such positions back into
 * parameters, measures a box along a direction, finds the directions in which the intersection of
 * two surfaces can leave a point, and walks the vertices of a face's loop. The position codes tie
 * the first functions together: GetNearestLimit asks GetPosition first and measures distances when
 * no limit is hit, and GetParam takes codes of the same kind. The walk fixes its start vertex,
 * edges and loop in the constructor. GetNextVertex then advances edge by edge, lets StopOnVertex
 * judge the vertices it reaches, and keeps its place between calls.
 */
#include "KRORibGeomUtilities.h"

#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTangentSurSurSingular.h"
#include "KROTopOpIntError.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// Order of (index, value) pairs: -1, 0, +1.
int Compare(int32_t i1, double v1, int32_t i2, double v2) {
  // The index decides first and the value counts within one index, so (1, 9.0) comes before (2,
  // 0.5).
  if (i1 != i2) return i1 < i2 ? -1 : 1;
  if (v1 != v2) return v1 < v2 ? -1 : 1;
  return 0;
}

// 1 (low), 2 (high), 0 inside, 15 outside in one direction.
int Position(int32_t i, double v, int32_t li, double lv, int32_t hi, double hv) {
  // The comparison is exact, without tolerance, so a value a hair away from a limit is inside or
  // outside. The low limit is tested first and wins when both limits coincide.
  if (Compare(i, v, li, lv) == 0) return 1;
  if (Compare(i, v, hi, hv) == 0) return 2;
  if (Compare(i, v, li, lv) > 0 && Compare(i, v, hi, hv) < 0) return 0;
  return 15;
}

}  // namespace

int GetPosition(const KROCrvParam& p, const KROCrvLimits& limits) {
  const KROCrvParam& lo = limits.GetLow();
  const KROCrvParam& hi = limits.GetHigh();
  return Position(p.GetIndex(), p.GetParam(), lo.GetIndex(), lo.GetParam(), hi.GetIndex(), hi.GetParam());
}

int GetPosition(const KROSurParam& p, const KROSurLimits& limits) {
  const KROSurParam lo = limits.GetLow(), hi = limits.GetHigh();
  const int u = Position(p.GetUIndex(), p.GetU(), lo.GetUIndex(), lo.GetU(), hi.GetUIndex(), hi.GetU());
  const int v = Position(p.GetVIndex(), p.GetV(), lo.GetVIndex(), lo.GetV(), hi.GetVIndex(), hi.GetV());
  // The v code is shifted by two bits, low becoming 4 and high 8, so that both directions fit in
  // one number: low u with high v gives 1 | 8 = 9. If either direction is outside, the result is
  // 15, which no pair of limits can produce.
  return u | (v == 15 ? 15 : v * 4);
}

int GetNearestLimit(const KROCrvParam& p, const KROCurve* curve, const KROCrvLimits& limits) {
  const int position = GetPosition(p, limits);
  // A parameter already on a limit keeps its code, and the curve is not evaluated.
  if (position != KROPosInside && position != KROPosOutside) return position;
  const KROMathPoint x = curve->EvalPoint(p);
  // Nearness is measured between points in space, not between parameters, and a tie goes to the
  // start. Squared distances keep the same order without a square root.
  return x.SquareDistanceTo(curve->EvalPoint(limits.GetLow())) <= x.SquareDistanceTo(curve->EvalPoint(limits.GetHigh()))
             ? KROPosStart
             : KROPosEnd;
}

int GetNearestLimit(const KROSurParam& p, const KROSurface* surface, const KROSurLimits& limits) {
  const int position = GetPosition(p, limits);
  if (position != KROPosInside && position != KROPosOutside) return position;
  const KROMathPoint x = surface->EvalPoint(p);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  // Each candidate moves one parameter to a limit and keeps the other. For p = (5, 0.5) and limits
  // 0 to 1 both ways, they are (0, 0.5), (1, 0.5), (5, 0) and (5, 1), so a candidate may itself
  // lie outside the limits.
  const struct {
    double u, v;
    int code;
  } candidates[4] = {{u0, p.GetV(), KROPosStart}, {u1, p.GetV(), KROPosEnd}, {p.GetU(), v0, KROPosLowV},
                     {p.GetU(), v1, KROPosHighV}};
  int best = 0;
  double nearest = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double d = x.SquareDistanceTo(surface->EvalPoint(candidates[i].u, candidates[i].v));
    // The strict comparison keeps the earlier candidate on a tie, u limits before v limits.
    if (i == 0 || d < nearest) {
      nearest = d;
      best = candidates[i].code;
    }
  }
  return best;
}

KROCrvParam GetParam(int position, const KROCrvLimits& limits) {
  // Codes that name no end of a curve are refused, including those with a v bit. Past this test, a
  // code without the start bit means the high end.
  if (position == KROPosInside || position == KROPosOutside || (position & (KROPosLowV | KROPosHighV)))
    KRO_RIB_RAISE(0x20018);
  return (position & KROPosStart) ? limits.GetLow() : limits.GetHigh();
}

KROSurParam GetParam(int position, const KROSurLimits& limits) {
  if (position == KROPosInside || position == KROPosOutside) KRO_RIB_RAISE(0x20018);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  // A direction in which the code names no limit gets the middle of its range. With u from 0 to 4
  // and v from 1 to 3, the low v code alone gives (2, 1).
  const double u = (position & KROPosStart) ? u0 : ((position & KROPosEnd) ? u1 : 0.5 * (u0 + u1));
  const double v = (position & KROPosLowV) ? v0 : ((position & KROPosHighV) ? v1 : 0.5 * (v0 + v1));
  return KROSurParam(u, v);
}

void ComputeBoxExtension(const KROMathVector& direction, const KROMathBox& box, double& extent, double* lowest,
                         double* highest) {
  const KROMathPoint low = box.GetLow();
  double lo = 0.0, hi = 0.0;
  // Corners are measured from the low one, which itself counts as 0, so both bounds can start at
  // 0. The direction is not normalised: one of length 2 doubles the extent.
  for (int i = 1; i < 8; ++i) {
    const double x = (box.GetCorner(i) - low) * direction;
    if (x < lo) lo = x;
    if (x > hi) hi = x;
  }
  extent = hi - lo;
  // Adding the low corner's own product moves the bounds to the origin. For a box from (1, 0, 0)
  // to (3, 1, 1) and direction (-1, 0, 0), lo = -2, hi = 0 and base = -1, giving an extent of 2
  // between -3 and -1.
  const double base = KROMathVector(low.GetX(), low.GetY(), low.GetZ()) * direction;
  if (lowest) *lowest = lo + base;
  if (highest) *highest = hi + base;
}

KROGeometry* CreateExtrapolation(KROCurve*, int) { return nullptr; }
KROGeometry* CreateExtrapolation(KROSurface*, int) { return nullptr; }

int GetInitDataOnIntersection(KROSurface* s1, const KROSurParam& p1, KROSurface* s2, const KROSurParam& p2,
                              KROMathVector directions[2], KROTopSharpness& sharpness) {
  sharpness = KROTopSharpness();
  if (!s1 || !s2) KRO_RIB_RAISE(0x20020);
  const KROMathVector c = s1->EvalNormal(p1) ^ s2->EvalNormal(p2);
  // For unit normals the length of their cross product is the sine of the angle between them,
  // hence the sine of the tolerance. Swapping the two surfaces reverses the direction found.
  if (c.Norm() > std::sin(KRORibAngularTolerance)) {
    directions[0] = c.Normalized();
    sharpness.sharpness = 1;
    sharpness.convexity = 1;
    return 1;
  }
  sharpness.sharpness = 2;
  KROGeoFactory* factory = s1->GetFactory();
  if (!factory)
    KRO_RIB_RAISE_INTERNAL();
  KROTangentSurSurSingular tangents(factory, s1, p1, s2, p2);
  const int n = tangents.GetNumberOfTangents();
  // The caller's array holds two directions, so a third tangent would be written past its end.
  if (n > 2) KRO_RIB_RAISE(0x20006);
  KROMathVector su, sv;
  s1->Evaluate(p1.GetU(), p1.GetV(), nullptr, &su, &sv);
  for (int i = 1; i <= n; ++i) {
    double du = 0.0, dv = 0.0;
    tangents.GetTangent(i, du, dv);
    // The tangents come as (du, dv) in the parameters of the first surface, and its derivatives
    // carry them into space.
    directions[i - 1] = (su * du + sv * dv).Normalized();
  }
  return n;
}

// ---------------------------------------------------------------- walk on a loop

KROVertexOnFaceIterator::KROVertexOnFaceIterator(KROBody* body, KRODomain* shell, KROCell* start, KROFace* face,
                                                 KRODomain* loop, int direction, unsigned char sharpEdge,
                                                 unsigned char otherEdge, unsigned char concave, unsigned char convex,
                                                 unsigned char smoothNext)
    : _body(body),
      _shell(shell),
      _startCell(start),
      _face(face),
      _loop(loop),
      _direction(direction),
      _sharpEdge(sharpEdge),
      _otherEdge(otherEdge),
      _concave(concave),
      _convex(convex),
      _smoothNext(smoothNext) {
  if ((direction != 1 && direction != -1) || !start || !face) KRO_RIB_RAISE(0x20002);
  if (start->GetDimension() == 1) {
    _startEdge = static_cast<KROEdge*>(start);
    KRODomain* found = nullptr;
    // The walk enters the start edge at its vertex on the side opposite to the direction, so that
    // the first step runs along the whole edge.
    _startVertex = GetBrdrVertexOnFace(body, shell, _startEdge, face, -direction, &found);
    if (!_startVertex) KRO_RIB_RAISE(0x20002);
    if (!_loop) _loop = found;
  } else if (start->GetDimension() == 0) {
    // A vertex alone does not tell which loop to follow, whereas an edge can supply it above.
    if (!loop) KRO_RIB_RAISE(0x20002);
    _startVertex = static_cast<KROVertex*>(start);
    _startEdge = OnlyEdge(_startVertex, direction);
  } else {
    KRO_RIB_RAISE(0x20002);
  }
  // OnlyEdge searches in _loop, so the loop must be settled before this call.
  _previousEdge = OnlyEdge(_startVertex, -direction);
  _currentVertex = _startVertex;
  _currentEdge = _startEdge;
  _boundary.iterator = face->CreateBoundaryIterator();
  while (KROCell* c = _boundary.iterator->Next())
    if (c == _currentEdge) break;
}

KROVertexOnFaceIterator::~KROVertexOnFaceIterator() = default;

KROVertexOnFaceIterator::Boundary::Boundary(const Boundary& o)
    : iterator(o.iterator ? o.iterator->Duplicate() : nullptr) {}

KROVertexOnFaceIterator::Boundary& KROVertexOnFaceIterator::Boundary::operator=(const Boundary& o) {
  if (this == &o) return *this;
  // The copy is made before the old iterator is deleted, so an error in Duplicate leaves this
  // object as it was.
  KROBoundaryIterator* copy = o.iterator ? o.iterator->Duplicate() : nullptr;
  delete iterator;
  iterator = copy;
  return *this;
}

KROVertexOnFaceIterator::Boundary::~Boundary() { delete iterator; }

KROEdge* KROVertexOnFaceIterator::OnlyEdge(KROVertex* v, int direction) const {
  KROListPtrKROCell edges;
  GetBnddEdgesOnFaceAndLoop(v, _face, _loop, direction, edges);
  // The walk relies on a single edge on each side of a vertex within the loop; none or several
  // raise an error.
  if (edges.Size() != 1) KRO_RIB_RAISE(0x20002);
  return static_cast<KROEdge*>(edges[1]);
}

// The status tells about the watched cell: 2 when the walk stops on it, -1 when it was passed on
// the way, 1 when it was not met, and 0 when nothing is watched or the loop closed without a stop.
// After a null result the current vertex is null, and further calls return null without moving.
KROVertex* KROVertexOnFaceIterator::GetNextVertex(KROCell* watched, int* status) {
  int s = watched ? 1 : 0;
  KROVertex* stop = nullptr;
  KROEdge* last = _currentEdge;
  if (_currentVertex) {
    KROVertex* v = _currentVertex;
    KROEdge* edge = _currentEdge;
    for (;;) {
      if (watched && (watched == edge || watched == v)) s = -1;
      KROVertex* next = GetOtherVertex(edge, v);
      KROEdge* nextEdge = OnlyEdge(next, _direction);
      last = edge;
      // This test precedes the one for the start edge, so the start vertex can be returned as a
      // stop like the others before the closed loop is noticed.
      if (StopOnVertex(next, edge, nextEdge)) {
        stop = next;
        edge = nextEdge;
        break;
      }
      if (nextEdge == _startEdge) {
        if (watched) s = 0;
        edge = nextEdge;
        break;
      }
      v = next;
      edge = nextEdge;
    }
    _previousEdge = last;
    _currentEdge = edge;
  }
  _currentVertex = stop;
  if (stop && stop == watched) s = 2;
  if (status) *status = s;
  return stop;
}

bool KROVertexOnFaceIterator::StopOnVertex(KROVertex* v, KROEdge* before, KROEdge* after) {
  // Each flag stands for a requested condition not yet met and is cleared when the condition is
  // found. With no option set all four are false, and the walk stops at each vertex unless
  // _smoothNext objects.
  bool k1 = _sharpEdge != 0, k2 = _otherEdge != 0, k3 = _concave != 0, k4 = _convex != 0;
  int n = 0;
  bool fold = false;
  if (_sharpEdge || _otherEdge) {
    KROListPtrKROCell around;
    v->GetBnddCells(_body, around);
    for (int i = 1; i <= around.Size(); ++i) {
      KROCell* c = around[i];
      if (c->GetDimension() != 1) KRO_RIB_RAISE(0x20002);
      if (c == before || c == after) continue;
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(static_cast<KROEdge*>(c), _shell, faces);
      // Edges that do not have exactly two faces on the shell are left out of the count n.
      if (faces.Size() != 2) continue;
      ++n;
      if (_sharpEdge) {
        KROTopSharpness s;
        KROEvalGlobalSharpness(static_cast<KROEdge*>(c), static_cast<KROFace*>(faces[1]),
                               static_cast<KROFace*>(faces[2]), s, nullptr, _shell);
        if (s.sharpness & 1) k1 = false;
      }
      if (_otherEdge) k2 = false;
    }
  }
  if ((_concave || _convex) && n == 1) {
    // The two edges are put in the same order whichever way the loop is walked, as the sign of the
    // convexity depends on it.
    KROEdge* e1 = _direction == 1 ? before : after;
    KROEdge* e2 = _direction == 1 ? after : before;
    const int convexity = ComputeVertexConvexityInFace(v, e1, e2, _loop, _face, fold);
    if (_concave && convexity == -1) k3 = false;
    if (_convex && convexity == 1) k4 = false;
  }
  // Two or more other edges are enough to stop once k2 is clear. With just _sharpEdge set and one
  // smooth edge, n = 1 and k1 stays true, so the walk goes on unless the vertex is a fold.
  bool stop = !k2 && (n >= 2 || !((k1 && !fold) || k3 || k4));
  if (stop && _smoothNext) {
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(after, _shell, faces);
    stop = false;
    if (faces.Size() == 2) {
      KROTopSharpness s;
      KROEvalGlobalSharpness(after, static_cast<KROFace*>(faces[1]), static_cast<KROFace*>(faces[2]), s, nullptr,
                             _shell);
      stop = !(s.sharpness & 1);
    }
  }
  return stop;
}
