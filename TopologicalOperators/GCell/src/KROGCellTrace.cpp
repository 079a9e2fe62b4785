// Traces, init points and the side selections of edges and vertices in faces.
#include "KROGCellTrace.h"

#include <cmath>

#include "KROCellLocationData.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopOpInError.h"
#include "KROUseEdgeCurve.h"
#include "KROVertex.h"

namespace {

// Distance between an init point's two evaluations above which its
// construction warns (with a trace on).
constexpr double KROGCellGapWarning = 0.01;

// The caller passes its own __LINE__, since the macro used here would name this helper. Because
// the function never returns, callers that must yield a value need no return statement after it.
[[noreturn]] void RaiseNonManifold(int line) {
  (new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// The failing end of the base class accessors below. The text is written with a trace on, the
// error is raised either way, and [[noreturn]] lets GetPOECOn and GetWherePreciseOn end without
// returning a pointer.
[[noreturn]] void WrongDimension(const char* text, int line) {
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << text;
  RaiseNonManifold(line);
}

KROPLXOutput& Out() { return KROPLXOutput::std_out; }

// A cell as the traces write it: its tag and, in brackets, its dimension.
void WriteCell(const KROCell* cell) {
  // A null cell is written as a plain 0 without brackets, so the traces can be called before
  // anything has checked the cell.
  if (!cell) {
    Out() << "0";
    return;
  }
  Out() << cell->GetPersistentTag() << "[" << static_cast<int>(cell->GetDimension()) << "]";
}

void WriteVector(const KROMathVector& v) { Out() << "(" << v.GetX() << "," << v.GetY() << "," << v.GetZ() << ")"; }

void WriteUV(const KROSurParam& uv) { Out() << "(" << uv.GetU() << "," << uv.GetV() << ")"; }

// The result carries the pcurve's surface along with its two coordinates. The pcurve must not be
// null.
KROSurParam EvalUV(const KROPCurve* pc, const KROCrvParam& t) {
  KROMathPoint2D p;
  pc->EvaluateUV(t.GetParam(), &p);
  return KROSurParam(p.GetX(), p.GetY(), pc->GetSurface());
}

// The derivative in the surface's parameters, in the pcurve's own direction and not normalised.
// The edge's direction and the face's side are not applied here: the callers flip it or compare
// signs.
KROMathVector2D Tangent(const KROPCurve* pc, const KROCrvParam& t) {
  KROMathPoint2D p;
  KROMathVector2D d;
  pc->EvaluateUV(t.GetParam(), &p, &d);
  return d;
}

// Side of a vertex on an edge: 1 at its start, -1 at its end.
int16_t VertexSide(const KROVertex* vertex, const KROEdge* edge) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  // The start is tested first, so a closed edge with one vertex at both ends gives 1. A vertex
  // that is at neither end gives -1, so the caller must pass one that bounds the edge.
  return vertex == a ? 1 : -1;
}

// The pcurve of an edge on a face (first use), its direction relative to
// the edge, and its parameter at the vertex.
KROPCurve* PCurveAtVertex(KROVertex* vertex, KROEdge* edge, KROFace* face, int16_t& direction, KROCrvParam& at) {
  KROCrvParam s, e;
  direction = 1;
  KROPCurve* pc = edge->GetGeometryOnFace(face, 0, &direction, &s, &e);
  // The choice follows VertexSide: on a closed edge with a single vertex this is the start
  // parameter, even where the use meant is the one arriving at the end.
  at = VertexSide(vertex, edge) == 1 ? s : e;
  return pc;
}

}  // namespace

// ------------------------------------------------------------------- EBF

void KROGCellEBF::SetPCurve(KROPCurve* pcurve) {
  // The surface is kept in step with the pcurve because the init points recognise their surface by
  // comparing this pointer. A null pcurve clears both.
  _pcurve = pcurve;
  _surface = pcurve ? pcurve->GetSurface() : nullptr;
}

void KROGCellEBF::SetSide(int16_t side) {
  // The check comes before the assignment, so a side refused here leaves the previous one in
  // place.
  if (side == 2 && KROPLXDebug::TraceOn > 0) RaiseNonManifold(__LINE__);
  _side = side;
}

// Returns 1 with t set, or 0 when the point cannot be read on the pcurve, in which case t must not
// be used. The curve's holder is asked first, and projection is tried when that gives nothing.
int KROGCellEBF::GetParamOn(const KROPointOnEdgeCurve* point, KROCrvParam& t) const {
  if (KROParamOnHeldCurve(_holder, point, _pcurve, t)) return 1;
  // A face of a cell boolean's result may bound an edge made along an edge
  // of an operand with that edge's pcurve, held by neither the edge's curve
  // nor a use's own edge curve: the point is read on it by projection.
  return point && _pcurve && KROParamOnEdgePCurve(point, _pcurve, true, t) ? 1 : 0;
}

// Evaluates the pcurve without a null test, so a real one must have been set before.
void KROGCellEBF::GetSurParam(const KROCrvParam& t, KROSurParam& uv) const { uv = EvalUV(_pcurve, t); }

// Tells where the face lies along (du, dv), in positive, and along the opposite direction, in
// negative: 1 inside, -1 outside, 0 undecided. Side 1 puts the face on the left of the pcurve's
// tangent. With tangent (1,0), direction (0,1) and side 1, b is 1, so positive is 1 and negative
// -1; side -1 gives the reverse.
void KROGCellEBF::Select(const KROCrvParam& t, double du, double dv, int16_t& positive, int16_t& negative) const {
  if (_side == 2 && KROPLXDebug::TraceOn > 0) RaiseNonManifold(__LINE__);
  positive = negative = 1;
  // With side 0 the edge does not limit the face: both answers stay 1 and the pcurve is not
  // evaluated.
  if (_side == 0) return;
  const KROMathVector2D d = Tangent(_pcurve, t);
  const double b = d.GetX() * dv - d.GetY() * du;
  // The direction runs along the edge, so neither side can be told. The threshold is on the raw
  // cross product, which grows with the lengths of the tangent and of (du, dv); it is not an
  // angle.
  if (std::fabs(b) < KROEpsilon) {
    positive = negative = 0;
  } else if ((b > 0) != (_side == 1)) {
    positive = -1;
    negative = 1;
  } else {
    positive = 1;
    negative = -1;
  }
  // The surface is evaluated for the trace alone; the answers are already fixed at this point.
  if (KROPLXDebug::TraceOn >= 4) {
    const KROSurParam uv = EvalUV(_pcurve, t);
    KROMathPoint p;
    KROMathVector su, sv;
    if (_surface) _surface->Evaluate(uv.GetU(), uv.GetV(), &p, &su, &sv);
    Out() << "KROGCellEBF::Select(" << t.GetParam() << "," << du << "," << dv << "): returns Positive=" << positive
          << " & Negative=" << negative << " with PCurve Tangent=(" << d.GetX() << "," << d.GetY()
          << "), Side=" << _side << ", Surface=" << static_cast<const void*>(_surface) << ", dSurface/du=";
    WriteVector(su);
    Out() << ", dSurface/dv=";
    WriteVector(sv);
    Out() << "\n";
  }
}

// ------------------------------------------------------------------- VBE

KROGCellVBE::KROGCellVBE(KROVertex* vertex, KROEdge* edge)
    : _edge(edge), _point(vertex->GetGeometryOnEdge(edge, 0)), _side(VertexSide(vertex, edge)) {
  // The vertex may hold no point for this edge; the edge's own end point is then taken, at the end
  // _side names. It can still be null, which GetEdgeCurve allows for.
  if (!_point) {
    KROPointOnEdgeCurve *a = nullptr, *b = nullptr;
    edge->GetVerticesPointsOnEdgeCurve(&a, &b);
    _point = _side == 1 ? a : b;
  }
}

KROEdgeCurve* KROGCellVBE::GetEdgeCurve() const { return _point ? _point->GetEdgeCurve() : nullptr; }

// ------------------------------------------------------------------- VBF

KROGCellVBF::KROGCellVBF(KROVertex* vertex, KROFace* face, KROEdge* edge1, KROEdge* edge2) : _face(face) {
  int16_t dir1 = 1, dir2 = 1;
  _pcurve1 = PCurveAtVertex(vertex, edge1, face, dir1, _param1);
  _pcurve2 = PCurveAtVertex(vertex, edge2, face, dir2, _param2);
  // The product tells how the pcurve itself meets the vertex: 1 when it leaves it as its parameter
  // grows, -1 when it arrives. A vertex at the edge's end (-1) on a reversed pcurve (-1) gives 1.
  _side1 = static_cast<int16_t>(dir1 * VertexSide(vertex, edge1));
  _side2 = static_cast<int16_t>(dir2 * VertexSide(vertex, edge2));
  int16_t faceOrientation = 1;
  face->GetSurface(&faceOrientation);
  int16_t inFace = edge2->GetSideOnFace(face);
  // The side goes into a product of signs that is later compared with 1, so 2 has to be brought
  // back to 1 first.
  if (inFace == 2) inFace = 1;
  // Tells which way round the corner is walked: 1 keeps the order edge1 then edge2, another value
  // makes SelectSides reverse it. A vertex at the end of edge2 (-1), side 1 and a reversed surface
  // (-1) give 1.
  _vbfSide = static_cast<int16_t>(VertexSide(vertex, edge2) * inFace * faceOrientation);
  // The pcurve's surface is preferred, as the parameters of the corner are read on it; the face's
  // is used when edge1 has no pcurve here.
  _surface = _pcurve1 ? _pcurve1->GetSurface() : face->GetSurface();
}

// The same vertex is read once through each edge. The two results may differ, as on either side of
// a seam, and SelectSides relies on that difference.
void KROGCellVBF::GetSurParam(KROSurParam& uv1, KROSurParam& uv2) const {
  uv1 = EvalUV(_pcurve1, _param1);
  uv2 = EvalUV(_pcurve2, _param2);
}

void KROGCellVBF::Select(double du, double dv, int16_t& positive, int16_t& negative) const {
  // Both must start at 1, because the seam case of SelectSides writes just the answer that becomes
  // -1.
  positive = negative = 1;
  KROSurParam p1, p2;
  GetSurParam(p1, p2);
  KROMathVector2D t1, t2;
  SelectSides(du, dv, p1, p2, t1, t2, positive, negative);
  if (KROPLXDebug::TraceOn >= 6) {
    Out() << "KROGCellVBF::Select duv=(" << du << "," << dv << ")" << " VBFSide=" << _vbfSide << " Pos1=";
    WriteUV(p1);
    Out() << " Pos2";
    WriteUV(p2);
    Out() << " t1=(" << t1.GetX() << "," << t1.GetY() << ") side=" << _side1 << " t2=(" << t2.GetX() << ","
          << t2.GetY() << ") side=" << _side2 << "\n";
    Out() << "KROGCellVBF::Select returns Positive=" << positive << " & Negative=" << negative << "\n";
  }
}

// The side answers of Select; t1 and t2 receive the tangents it compared
// (left as they are in the seam case).
void KROGCellVBF::SelectSides(double du, double dv, const KROSurParam& p1, const KROSurParam& p2, KROMathVector2D& t1,
                              KROMathVector2D& t2, int16_t& positive, int16_t& negative) const {
  const double deltaU = p2.GetU() - p1.GetU(), deltaV = p2.GetV() - p1.GetV();
  // The gap is compared squared, relative to the size of p1; the added 1 keeps the threshold above
  // zero at the origin. Beyond it the vertex is two distinct points in the parameters, and the
  // segment from p1 to p2 serves as the face's border there.
  if (deltaU * deltaU + deltaV * deltaV > (p1.GetU() * p1.GetU() + p1.GetV() * p1.GetV() + 1) * KROEpsg) {
    // Negative when the direction points to the left of the segment from p1 to p2. With a segment
    // (1,0) and direction (0,1), c is -1: negative becomes -1 and positive stays 1.
    const double c = du * deltaV - dv * deltaU;
    if (c < 0)
      negative = -1;
    else if (c > 0)
      positive = -1;
    else
      positive = negative = 0;
    // With the corner walked the other way the face is on the segment's other side. An undecided
    // pair of zeros is not changed by the swap.
    if (_vbfSide != 1) std::swap(positive, negative);
    return;
  }
  t1 = Tangent(_pcurve1, _param1);
  t2 = Tangent(_pcurve2, _param2);
  // After these two flips t1 arrives at the vertex along edge1 and t2 leaves it along edge2,
  // whatever the directions of the pcurves.
  if (_side1 != -1) t1 = -t1;
  if (_side2 != 1) t2 = -t2;
  // Reversing the walk makes edge2 the arriving edge and edge1 the leaving one, each negated. Both
  // are computed before either is stored, since each new tangent comes from the other old one.
  if (_vbfSide != 1) {
    const KROMathVector2D a = -t2, b = -t1;
    t1 = a;
    t2 = b;
  }
  const KROMathVector2D d(du, dv);
  const auto cross = [](const KROMathVector2D& a, const KROMathVector2D& b) {
    return a.GetX() * b.GetY() - a.GetY() * b.GetX();
  };
  const auto dot = [](const KROMathVector2D& a, const KROMathVector2D& b) {
    return a.GetX() * b.GetX() + a.GetY() * b.GetY();
  };
  // The turn from t1 to t2: -1 for a left turn, 1 for a right turn or none. In the two branches
  // along an edge it is the answer for the ray that prolongs that edge past the vertex.
  const int16_t u = cross(t1, t2) > 0 ? -1 : 1;
  // A parallel direction is forced to an exact 0 so that the comparisons with 0 below can be
  // relied on; rounding in the cross product would otherwise choose a side.
  const double A = t1.IsParallel(d) ? 0.0 : cross(t1, d);
  const double B = t2.IsParallel(d) ? 0.0 : cross(t2, d);
  // Both edges run along the direction, so neither ray can be placed.
  if (A == 0 && B == 0) {
    positive = negative = 0;
  } else if (A == 0) {
    // With t1 (1,0), t2 (0,1) and direction (1,0), u is -1: going on past the vertex leaves the
    // face, so positive is -1, while the opposite ray runs back along edge1 and gets 0.
    if (dot(t1, d) > 0) {
      positive = u;
      negative = 0;
    } else {
      positive = 0;
      negative = u;
    }
  } else if (B == 0) {
    // Here the direction follows edge2 away from the vertex, so positive is 0 and the opposite ray
    // takes the turn's answer.
    if (dot(t2, d) > 0) {
      positive = 0;
      negative = u;
    } else {
      positive = u;
      negative = 0;
    }
  } else if (A > 0 && B > 0) {
    positive = u;
    negative = -1;
  } else if (A < 0 && B < 0) {
    positive = -1;
    negative = u;
  } else if (A < 0 && B > 0) {
    positive = u;
    negative = 1;
  } else {
    positive = 1;
    negative = u;
  }
}

// Turns a vector in space into a parameter direction by least squares on the surface's two
// derivatives, then asks the other Select. With su (2,0,0), sv (0,1,0) and v (4,3,5), det is 4 and
// the direction is (2,3); the part normal to the surface drops out.
void KROGCellVBF::Select(const KROMathVector& v, int16_t& positive, int16_t& negative) const {
  KROSurParam p1, p2;
  GetSurParam(p1, p2);
  KROMathPoint p;
  KROMathVector su, sv;
  _surface->Evaluate(p1.GetU(), p1.GetV(), &p, &su, &sv);
  const double a = su * sv, m = su * su, d = sv * sv, h = su * v, l = sv * v;
  const double det = m * d - a * a;
  // The derivatives are parallel or one is null, so no parameter direction can be found and the
  // answer is undecided.
  if (det == 0) {
    positive = negative = 0;
    return;
  }
  const double k = 1.0 / det;
  Select((d * h - a * l) * k, (m * l - a * h) * k, positive, negative);
}

// ------------------------------------------------------------------- traces

KROGCellTrace::KROGCellTrace(KROCell* result) : _result(result) {
  if (KROPLXDebug::TraceOn > 1)
    Out() << "KROGCellTrace::KROGCellTrace(this=" << static_cast<const void*>(this)
          << ",Cell=" << static_cast<const void*>(result) << ") created. Dimension is "
          << (result ? static_cast<int>(result->GetDimension()) : -1) << "\n";
}

// The trace owns its init points: they must be made with new, must not be deleted elsewhere, and
// pointers handed out by GetInitsOn end with the trace.
KROGCellTrace::~KROGCellTrace() {
  for (int i = 1; i <= _inits.Size(); ++i) delete _inits[i];
}

void KROGCellTrace::GetInitsOn(const KROCell* cell1, const KROCell* cell2, KROListPtrKROGCellInit& list) const {
  const bool trace = KROPLXDebug::TraceOn > 5;
  if (trace) {
    Out() << "KROGCellTrace::GetInitsOn(";
    WriteCell(cell1);
    Out() << ",";
    WriteCell(cell2);
    Out() << ")...\n";
  }
  for (int i = 1; i <= _inits.Size(); ++i) {
    KROGCellInit* init = _inits[i];
    if (trace) {
      Out() << "KROGCellTrace::GetInitsOn=(";
      WriteCell(init->GetCell1());
      Out() << ",";
      WriteCell(init->GetCell2());
      Out() << ")\n";
    }
    // The pair matches in either order, so a caller need not know which cell was given first.
    // Matches are appended without clearing the list.
    if ((init->GetCell1() == cell1 && init->GetCell2() == cell2) ||
        (init->GetCell1() == cell2 && init->GetCell2() == cell1)) {
      list.Append(init);
      if (trace) Out() << "KROGCellTrace::GetInitsOn: init " << static_cast<const void*>(init) << " found.\n";
    }
  }
}

// ------------------------------------------------------------------- init points

KROGCellInit::KROGCellInit(KROGCellTrace* owner, KROCell* cell1, KROCell* cell2)
    : _owner(owner), _cell1(cell1), _cell2(cell2) {
  // Registering hands the init point over to the trace, which must not be null. This runs before
  // the derived part is built, so the trace may store the pointer here but not yet call its
  // virtual methods.
  owner->AppendInit(this);
  if (KROPLXDebug::TraceOn > 3) {
    Out() << "KROGCellInit::KROGCellInit(this=" << static_cast<const void*>(this)
          << ",Owning Trace=" << static_cast<const void*>(owner) << ", Cell1=";
    WriteCell(cell1);
    Out() << ", Cell2=";
    WriteCell(cell2);
    Out() << "] ) created.\n";
  }
}

KROGCellInit::~KROGCellInit() = default;

// These base versions raise. A derived init point overrides the questions it can answer and falls
// back here for a surface or curve it does not know.
void KROGCellInit::GetSurParamOn(const KROSurface*, KROSurParam&) const {
  WrongDimension("KROGCellInit::GetSurParamOn(const KROSurface*, KROSurParam &) wrong dimension.\n", __LINE__);
}
KROPointOnEdgeCurve* KROGCellInit::GetPOECOn(const KROCurve*) const {
  WrongDimension("KROGCellInit::GetPOECOn(const KROCurve*) ERROR wrong dimension.\n", __LINE__);
}
KROPCurve* KROGCellInit::GetWherePreciseOn(const KROCurve*) const {
  WrongDimension("KROGCellInit::GetWherePreciseOn() ERROR wrong dimension.\n", __LINE__);
}
void KROGCellInit::Select(const KROSurface*, double, double, double, double, int16_t&, int16_t&) const {
  WrongDimension("KROGCellInit::Select(const KROSurface*,... ) ERROR wrong dimension.\n", __LINE__);
}

KROGCellInitEBF2::KROGCellInitEBF2(KROGCellTrace* owner, const KROGCellEBF& ebf1, const KROCrvParam& t1,
                                   const KROGCellEBF& ebf2, const KROCrvParam& t2)
    : KROGCellInit(owner, ebf1.GetFace(), ebf2.GetFace()), _ebf1(ebf1), _ebf2(ebf2), _t1(t1), _t2(t2) {}

void KROGCellInitEBF2::GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const {
  // Surfaces are matched by pointer. When both edges lie on the same surface the first one
  // answers.
  if (surface == _ebf1.GetSurface())
    _ebf1.GetSurParam(_t1, uv);
  else if (surface == _ebf2.GetSurface())
    _ebf2.GetSurParam(_t2, uv);
  else
    KROGCellInit::GetSurParamOn(surface, uv);
}

// The first pair (du1, dv1) is in the parameters of the surface given and the second in those of
// the other one, so the pairs are crossed when the surface is that of _ebf2.
void KROGCellInitEBF2::Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2,
                              int16_t& positive, int16_t& negative) const {
  int16_t p1, n1, p2, n2;
  if (surface == _ebf1.GetSurface()) {
    _ebf1.Select(_t1, du1, dv1, p1, n1);
    _ebf2.Select(_t2, du2, dv2, p2, n2);
  } else if (surface == _ebf2.GetSurface()) {
    _ebf1.Select(_t1, du2, dv2, p1, n1);
    _ebf2.Select(_t2, du1, dv1, p2, n2);
  } else {
    // This call raises, so the minimums below are not reached with unset values.
    KROGCellInit::Select(surface, du1, dv1, du2, dv2, positive, negative);
  }
  // The smaller answer wins: outside one face is outside both, and undecided beats inside. Answers
  // 1 and 0 give 0; 0 and -1 give -1.
  positive = std::min(p1, p2);
  negative = std::min(n1, n2);
}

KROGCellInitEBFE::KROGCellInitEBFE(KROGCellTrace* owner, const KROGCellEBF& ebf, const KROCrvParam& t,
                                   KROEdge* other, KROPCurve* precise, KROPointOnEdgeCurve* pointOnOther)
    : KROGCellInit(owner, ebf.GetFace(), other), _ebf(ebf), _t(t), _precise(precise), _point(pointOnOther) {}

void KROGCellInitEBFE::GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const {
  if (surface == _ebf.GetSurface())
    _ebf.GetSurParam(_t, uv);
  else
    KROGCellInit::GetSurParamOn(surface, uv);
}
KROPointOnEdgeCurve* KROGCellInitEBFE::GetPOECOn(const KROCurve* curve) const {
  // The point and the precise pcurve belong to the other edge's curve, so both getters answer for
  // that curve and raise for another, or when no point was given.
  if (_point && curve == _point->GetEdgeCurve()) return _point;
  return KROGCellInit::GetPOECOn(curve);
}
KROPCurve* KROGCellInitEBFE::GetWherePreciseOn(const KROCurve* curve) const {
  if (_point && curve == _point->GetEdgeCurve()) return _precise;
  return KROGCellInit::GetWherePreciseOn(curve);
}

KROGCellInitSEBF::KROGCellInitSEBF(KROGCellTrace* owner, const KROGCellEBF& ebf, const KROCrvParam& t, KROFace* face,
                                   KROSurface* surface, const KROSurParam& uv)
    : KROGCellInit(owner, ebf.GetFace(), face), _ebf(ebf), _t(t), _surface(surface), _uv(uv) {
  if (KROPLXDebug::TraceOn > 3)
    Out() << "KROGCellInitSEBF::KROGCellInitSEBF(this=" << static_cast<const void*>(this)
          << ", Owner=" << static_cast<const void*>(owner) << ", EBF=[" << static_cast<const void*>(ebf.GetFace())
          << "," << static_cast<const void*>(ebf.GetPCurve()) << "] on " << static_cast<const void*>(surface)
          << ")\n";
  // A check made with a trace on: the point is evaluated through the edge's pcurve and through the
  // face's surface, and a gap is reported without stopping the construction.
  if (KROPLXDebug::TraceOn > 0 && _surface && ebf.GetPCurve() && ebf.GetSurface()) {
    const KROSurParam onEbf = EvalUV(ebf.GetPCurve(), t);
    KROMathPoint a, b;
    ebf.GetSurface()->Evaluate(onEbf.GetU(), onEbf.GetV(), &a);
    _surface->Evaluate(uv.GetU(), uv.GetV(), &b);
    const double gap = a.DistanceTo(b);
    if (gap > KROGCellGapWarning) Out() << "KROGCellInitSEBF::KROGCellInitSEBF WARNING Gap=" << gap << "\n";
  }
}

void KROGCellInitSEBF::GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const {
  if (surface == _surface)
    uv = _uv;
  else if (surface == _ebf.GetSurface())
    _ebf.GetSurParam(_t, uv);
  else
    KROGCellInit::GetSurParamOn(surface, uv);
}

void KROGCellInitSEBF::Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2,
                              int16_t& positive, int16_t& negative) const {
  // The interior of the face sets no limit, so both answers stay 1 unless the edge has a side. A
  // surface matching neither also leaves them at 1 and does not raise.
  positive = negative = 1;
  if (_ebf.GetSide() != 0) {
    // When the surface given is the face's, the edge's direction is the second pair. This test
    // comes first, so it also decides when both lie on one surface, as in GetSurParamOn.
    if (surface == _surface)
      _ebf.Select(_t, du2, dv2, positive, negative);
    else if (surface == _ebf.GetSurface())
      _ebf.Select(_t, du1, dv1, positive, negative);
  }
  if (KROPLXDebug::TraceOn >= 4)
    Out() << "KROGCellInitSEBF::Select(" << static_cast<const void*>(surface) << "," << du1 << "," << dv1 << ","
          << du2 << "," << dv2 << "): returns Positive=" << positive << " & Negative=" << negative << "\n";
}

KROGCellInitSVBE::KROGCellInitSVBE(KROGCellTrace* owner, const KROGCellVBE& vbe, KROFace* face, KROSurface* surface,
                                   KROPCurve* precise, const KROSurParam& uv, KROIntersectionSign signature)
    : KROGCellInit(owner, vbe.GetEdge(), face),
      _vbe(vbe),
      _surface(surface),
      _precise(precise),
      _uv(uv),
      _signature(signature) {}

void KROGCellInitSVBE::GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const {
  if (surface == _surface)
    uv = _uv;
  else
    KROGCellInit::GetSurParamOn(surface, uv);
}
KROPointOnEdgeCurve* KROGCellInitSVBE::GetPOECOn(const KROCurve* curve) const {
  if (curve == _vbe.GetEdgeCurve()) return _vbe.GetPointOnEdgeCurve();
  return KROGCellInit::GetPOECOn(curve);
}
// The curve is not compared: the stored pcurve is returned for whichever is asked.
KROPCurve* KROGCellInitSVBE::GetWherePreciseOn(const KROCurve*) const { return _precise; }

KROGCellInitSVBF::KROGCellInitSVBF(KROGCellTrace* owner, const KROGCellVBF& vbf, const KROSurParam& onVbf,
                                   KROFace* face, KROSurface* surface, const KROSurParam& uv,
                                   KROIntersectionSign signature)
    : KROGCellInit(owner, vbf.GetFace(), face),
      _vbf(vbf),
      _onVbf(onVbf),
      _surface(surface),
      _uv(uv),
      _signature(signature) {}

void KROGCellInitSVBF::GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const {
  // Any surface other than the face's is taken to be the corner's, without a check or an error.
  // Select makes the same assumption.
  uv = surface == _surface ? _uv : _onVbf;
}

void KROGCellInitSVBF::Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2,
                              int16_t& positive, int16_t& negative) const {
  if (surface == _surface)
    _vbf.Select(du2, dv2, positive, negative);
  else
    _vbf.Select(du1, dv1, positive, negative);
}

// ------------------------------------------------------------------- marks

KROGCellEdgeCurveMark::KROGCellEdgeCurveMark(KROEdgeCurve* curve, KROGCellInit* linked) : _curve(curve) {
  init = linked;
  // Raises when the init point knows no point on this curve. A null answer is accepted, and param
  // then keeps its value.
  linkedPoint = linked->GetPOECOn(curve);
  vertex = linked->GetResult();
  // The cast is unchecked: the trace's result must be a vertex and must already exist. macroPoint
  // is null when the vertex's point is of another kind.
  macroPoint = dynamic_cast<KROMacroPoint*>(static_cast<KROVertex*>(vertex)->GetPoint());
  owner = linked->GetOwner();
  if (linkedPoint) linkedPoint->GetParam(param);
}

// Replaces the link of an existing mark, with the same requirements on the init point as the
// constructor.
void KROGCellEdgeCurveMark::LinkToInit(KROGCellInit* linked) {
  init = linked;
  linkedPoint = linked->GetPOECOn(_curve);
  vertex = linked->GetResult();
  macroPoint = dynamic_cast<KROMacroPoint*>(static_cast<KROVertex*>(vertex)->GetPoint());
  owner = linked->GetOwner();
  if (linkedPoint) linkedPoint->GetParam(param);
  // The mark's own point joins the vertex's macro point, so that the curve is tied to the result.
  // Without a macro point nothing is added.
  if (macroPoint && point) macroPoint->AddPoint(point);
}

// Ties the mark to a trace with no init point: the parameter is read from the mark's own point and
// the vertex comes straight from the trace. The macro point must not be null when the mark has a
// point.
void KROGCellEdgeCurveMark::LinkToNothing(KROMacroPoint* mp, KROGCellTrace* trace) {
  macroPoint = mp;
  if (point) {
    mp->AddPoint(point);
    point->GetParamOnCurve(_curve, param);
  }
  owner = trace;
  vertex = trace->GetResult();
}
