// The face splitter: the boundary uses of a face (with their replacements)
// and both sides of every cutting edge make a graph in the face's parameter
// plane; at each node the edges leaving it are ordered by the angle of
// their tangents (curvature breaking ties); loops are traced with the
// material on the left, outer loops (positive area) receive the holes they
// contain, and each outer loop becomes a new face. On a plane, the areas of
// loops of lines and arcs are exact (no polygon), and the holes of a single
// outer loop are its own without classification.
#include "KROKernelTolerances.h"
#include "KROTopFaceSplitter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROAddCurveAlong.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKernelErrors.h"
#include "KROKindCast.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPCurveRun.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROCrvLimits.h"
#include "KROSurLimits.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopEdgeGeometry.h"
#include "KROVertex.h"
#include "KROVolume.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;

namespace kro_topoops {

namespace {

// One side of an edge in the graph: the edge run in `dir` (+1 from its
// start vertex to its end vertex), its pcurve from `ta` to `tb`.
struct Half {
  KROEdge* edge = nullptr;
  int16_t dir = 1;
  KROPCurve* pcurve = nullptr;
  double ta = 0.0, tb = 0.0;
  KROVertex* from = nullptr;
  KROVertex* to = nullptr;
  int nodeFrom = -1, nodeTo = -1;
  int twin = -1;  // the other side of a cutting edge
  bool boundary = false;
  bool dropped = false;
  bool used = false;
};

struct Node {
  KROVertex* vertex = nullptr;
  double u = 0.0, v = 0.0;
  std::vector<int> out;  // half-edges leaving, in angular order
};

// Angular key of a direction with its second derivative in the (mirrored)
// parameter plane: angle in [0, 2 pi), then the signed curvature.
struct Key {
  double angle = 0.0;
  double curvature = 0.0;
};

// Directions closer than tie (the angular resolution) leave tangentially:
// a fitted pcurve's tangent at its end is known to a share of its fitting
// tolerance over its last span, far coarser than a rounding.
Key MakeKey(double tx, double ty, double ax, double ay, double tie) {
  Key k;
  k.angle = std::atan2(ty, tx);
  if (k.angle < 0.0) k.angle += 2.0 * KROPI;
  // A direction just below the positive axis is on it: its angle is 0, not
  // 2 pi, so that it ties with the axis and the curvature decides (a
  // blend's track leaving a face's border tangentially).
  if (k.angle >= 2.0 * KROPI - tie) k.angle = 0.0;
  const double n = std::sqrt(tx * tx + ty * ty);
  k.curvature = n > 0.0 ? (tx * ay - ty * ax) / (n * n * n) : 0.0;
  return k;
}

// Share of a half-edge's range inward from its end at which its curvature
// is read.
constexpr double kCurvatureInset = 1.0 / 1024.0;

// How many times the turn its curvature accounts for a pcurve's tangent
// may turn between its end and kCurvatureInset inward before the end's is
// taken for noise.
constexpr double kNoisyTurn = 16.0;

// By angle; tangent directions by curvature, and by angle again when both
// curve alike.
bool Less(const Key& a, const Key& b, double tie) {
  const double d = a.angle - b.angle;
  if (std::fabs(d) > tie) return d < 0.0;
  if (a.curvature != b.curvature) return a.curvature < b.curvature;
  return std::fabs(d) > kro_tol::kRelativeRounding && d < 0.0;
}

class Splitter {
 public:
  Splitter(KROGeoFactory* factory, KROBody* body, const KROTopFaceCut& cut)
      : _factory(factory), _body(body), _cut(cut) {}

  std::vector<KROFace*> Run();

 private:
  void AddBoundary();
  void AddCuts();
  KROPCurve* IntoWindow(KROPCurve* pc, double t);
  void AddHalf(Half h);
  int FindNode(KROVertex* v, double u, double w);
  void DropHairs();
  void SortNodes();
  Key KeyAt(const Half& h, double t, double inward, double s) const;
  Key StartKey(const Half& h) const;
  Key EndKey(const Half& h) const;
  int NextOf(int h) const;
  std::vector<KROFace*> Build(const std::vector<std::vector<int>>& loops);
  bool IsSlit(const std::vector<int>& loop) const;
  bool IsProvenPiece(const std::vector<int>& loop) const;
  void HoldPCurve(const Half& h, KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end);
  void OwnCurveOverRange(const Half& h, KROEdgeCurve* ec, double a, double s0, double b, double s1, int16_t o,
                         KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end);

  KROGeoFactory* _factory;
  KROBody* _body;
  const KROTopFaceCut& _cut;
  KROFace* _face = nullptr;
  KROSurface* _surface = nullptr;
  int16_t _orientation = 1;
  double _tol = 0.0;
  double _tie = 0.0;
  std::vector<Half> _halves;
  std::vector<Node> _nodes;
};

void Splitter::AddHalf(Half h) {
  KROMathPoint2D a, b;
  h.pcurve->EvaluateUV(h.ta, &a);
  h.pcurve->EvaluateUV(h.tb, &b);
  h.nodeFrom = FindNode(h.from, a.GetX(), a.GetY());
  h.nodeTo = FindNode(h.to, b.GetX(), b.GetY());
  _halves.push_back(h);
}

// Nodes are vertices at a place of the parameter plane: a vertex on a seam
// of a periodic surface makes one node per side.
int Splitter::FindNode(KROVertex* v, double u, double w) {
  const double pu = _surface->IsUPeriodic() ? _surface->GetUPeriod() : 0.0;
  const double pv = _surface->IsVPeriodic() ? _surface->GetVPeriod() : 0.0;
  for (size_t i = 0; i < _nodes.size(); ++i) {
    const Node& n = _nodes[i];
    if (n.vertex != v) continue;
    if (pu > 0.0 && std::fabs(n.u - u) > 0.75 * pu) continue;
    if (pv > 0.0 && std::fabs(n.v - w) > 0.75 * pv) continue;
    return static_cast<int>(i);
  }
  Node n;
  n.vertex = v;
  n.u = u;
  n.v = w;
  _nodes.push_back(n);
  return static_cast<int>(_nodes.size() - 1);
}

namespace {

// Two planes whose normals point against each other.
bool OppositePlanes(const KROSurface* a, const KROSurface* b) {
  auto* pa = KROKindCast<const KROPlane>(a);
  auto* pb = KROKindCast<const KROPlane>(b);
  return pa && pb && pa != pb && KROMathVector(pa->GetNormal()) * KROMathVector(pb->GetNormal()) < 0.0;
}

}  // namespace

void Splitter::AddBoundary() {
  struct Use {
    KROFace* face;
    KROEdge* edge;
    int16_t orientation;
  };
  std::vector<Use> uses;
  std::map<const KROEdge*, std::set<const KROFace*>> facesOfEdge;
  std::vector<KROFace*> faces = {_face};
  faces.insert(faces.end(), _cut.joined.begin(), _cut.joined.end());
  for (KROFace* f : faces) {
    std::unique_ptr<KROBoundaryIterator> it(f->CreateBoundaryIterator());
    int16_t o = 1;
    KRODomain* d = nullptr;
    while (KROCell* c = it->Next(&o, &d)) {
      if (c->GetDimension() != 1) continue;
      uses.push_back({f, static_cast<KROEdge*>(c), o});
      facesOfEdge[static_cast<KROEdge*>(c)].insert(f);
    }
  }
  for (const Use& u : uses) {
    KROEdge* e = u.edge;
    if (facesOfEdge[e].size() > 1) continue;  // between two joined faces
    KROCrvParam ps, pe;
    KROPCurve* pc = nullptr;
    if (u.face->GetSurface() == _surface) pc = e->GetGeometryOnFace(u.face, u.orientation, nullptr, &ps, &pe);
    else pc = PCurveOnSurface(_factory, e, _surface, e->GetGeometryOnFace(u.face, u.orientation));
    // A loop runs about its surface's normal: on a coincident plane of the
    // opposite normal it runs the other way.
    const int16_t o = OppositePlanes(u.face->GetSurface(), _surface) ? static_cast<int16_t>(-u.orientation)
                                                                      : u.orientation;
    if (!pc) KRORaiseTopObIn("TopObInNoPCurve", "a boundary edge of the face to cut has no pcurve on it");
    std::vector<KROTopEdgePiece> pieces;
    auto found = _cut.pieces.find(e);
    if (found != _cut.pieces.end() && !found->second.empty())
      pieces = found->second;
    else
      pieces.push_back({e, 1});
    if (o < 0) {
      std::reverse(pieces.begin(), pieces.end());
      for (KROTopEdgePiece& p : pieces) p.orientation = static_cast<int16_t>(-p.orientation);
    }
    // Parameters on the boundary edge's pcurve, within its range on the
    // face (a seam side keeps its own pcurve).
    double r0 = 0.0, r1 = 0.0;
    UseParamsOnPCurve(e, pc, ps, pe, r0, r1);
    for (const KROTopEdgePiece& p : pieces) {
      Half h;
      h.edge = p.edge;
      h.dir = p.orientation;
      h.pcurve = pc;
      h.boundary = true;
      double s0 = r0, s1 = r1;
      if (p.edge != e) {
        const double lo = std::min(r0, r1), hi = std::max(r0, r1);
        EdgeParamsOnPCurve(p.edge, pc, s0, s1, lo, hi);
        // A piece ending at the vertex of a closed edge: that vertex lies
        // at both ends of the range; the piece's middle picks the end.
        KROVertex *e0 = nullptr, *e1 = nullptr;
        e->GetVertices(&e0, &e1);
        KROEdgeCurve* pec = p.edge->GetCurve();
        KROCrvParam t0, t1, tm;
        KROMathPoint mid;
        KROMathVector d;
        const KROCrvLimits range(KROCrvParam(lo, pc), KROCrvParam(hi, pc));
        if (e0 && e0 == e1 && pec && p.edge->GetVerticesParamsOnEdgeCurve(&t0, &t1)) {
          pec->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid, &d);
          const double m = pc->GetParamOfPoint(mid, tm, &range) ? tm.GetParam() : 0.5 * (s0 + s1);
          KROVertex *p0 = nullptr, *p1 = nullptr;
          p.edge->GetVertices(&p0, &p1);
          auto atClosure = [&](const KROVertex* v) {
            return v == e0 || (v && v->GetPoint() && e0->GetPoint() &&
                               v->GetPoint()->GetMathPoint().DistanceTo(e0->GetPoint()->GetMathPoint()) <= _tol);
          };
          if (atClosure(p0) != atClosure(p1) && (m < std::min(s0, s1) || m > std::max(s0, s1))) {
            double& end = atClosure(p0) ? s0 : s1;
            end = std::fabs(end - lo) <= std::fabs(end - hi) ? hi : lo;
          }
        }
      }
      h.ta = h.dir > 0 ? s0 : s1;
      h.tb = h.dir > 0 ? s1 : s0;
      p.edge->GetVertices(h.dir > 0 ? &h.from : &h.to, h.dir > 0 ? &h.to : &h.from);
      AddHalf(h);
    }
  }
}

void Splitter::AddCuts() {
  // An edge recorded twice as cutting the face, or two edges on one edge
  // curve between the same two vertices over the same span of it, cut it
  // once (two halves of a closed curve are two cuts).
  struct Span {
    const KROGeometry* carrier;
    const KROVertex* v0;
    const KROVertex* v1;
    double lo, hi;
  };
  std::vector<Span> added;
  for (const KROTopCuttingEdge& c : _cut.cuts) {
    if (!c.edge) continue;
    Span span{c.edge, nullptr, nullptr, 0.0, 0.0};
    KROVertex *e0 = nullptr, *e1 = nullptr;
    c.edge->GetVertices(&e0, &e1);
    KROCrvParam p0, p1;
    if (c.edge->GetCurve() && c.edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) {
      span.carrier = c.edge->GetCurve();
      span.lo = std::min(p0.GetParam(), p1.GetParam());
      span.hi = std::max(p0.GetParam(), p1.GetParam());
    }
    if (std::less<const KROVertex*>()(e1, e0)) std::swap(e0, e1);
    span.v0 = e0;
    span.v1 = e1;
    const bool twice = std::any_of(added.begin(), added.end(), [&](const Span& o) {
      return o.carrier == span.carrier && o.v0 == span.v0 && o.v1 == span.v1 && std::fabs(o.lo - span.lo) <= _tol &&
             std::fabs(o.hi - span.hi) <= _tol;
    });
    if (twice) continue;
    added.push_back(span);
    KROPCurve* pc = c.pcurve ? c.pcurve : PCurveOfEdgeOn(c.edge, _surface);
    if (!pc) KRORaiseTopObIn("TopObInNoPCurve", "a cutting edge has no pcurve on the surface of the face");
    double s0 = 0.0, s1 = 0.0;
    EdgeParamsOnPCurve(c.edge, pc, s0, s1);
    pc = IntoWindow(pc, 0.5 * (s0 + s1));
    KROVertex *v0 = nullptr, *v1 = nullptr;
    c.edge->GetVertices(&v0, &v1);
    Half a;
    a.edge = c.edge;
    a.dir = 1;
    a.pcurve = pc;
    a.ta = s0;
    a.tb = s1;
    a.from = v0;
    a.to = v1;
    Half b = a;
    b.dir = -1;
    b.ta = s1;
    b.tb = s0;
    b.from = v1;
    b.to = v0;
    const int ia = static_cast<int>(_halves.size());
    AddHalf(a);
    AddHalf(b);
    _halves[static_cast<size_t>(ia)].twin = ia + 1;
    _halves[static_cast<size_t>(ia) + 1].twin = ia;
  }
}

// On a periodic surface a cutting edge's pcurve may lie a period away from
// the face's parameters: it is replaced by its translate into them (same
// parameters), exactly for lines, circles and splines.
KROPCurve* Splitter::IntoWindow(KROPCurve* pc, double t) {
  const bool pu = _surface->IsUPeriodic() != 0, pv = _surface->IsVPeriodic() != 0;
  if (!pu && !pv) return pc;
  KROSurLimits box;
  _face->Get2DBoundingBox(box);
  KROMathPoint2D m;
  pc->EvaluateUV(t, &m);
  double shift[2] = {0.0, 0.0};
  const double lo[2] = {box.GetUMin(), box.GetVMin()}, hi[2] = {box.GetUMax(), box.GetVMax()};
  const double at[2] = {m.GetX(), m.GetY()};
  const double period[2] = {pu ? _surface->GetUPeriod() : 0.0, pv ? _surface->GetVPeriod() : 0.0};
  for (int k = 0; k < 2; ++k) {
    if (period[k] <= 0.0 || (at[k] >= lo[k] && at[k] <= hi[k])) continue;
    shift[k] = std::round((0.5 * (lo[k] + hi[k]) - at[k]) / period[k]) * period[k];
  }
  if (shift[0] == 0.0 && shift[1] == 0.0) return pc;
  if (KROPCircle* c = KROKindCast<KROPCircle>(pc)) {
    const KROSurParam o = c->GetCenter();
    return _factory->CreatePCircle(c->GetRadius(), KROSurParam(o.GetU() + shift[0], o.GetV() + shift[1], _surface),
                                   c->GetStartAngle(), c->GetEndAngle(), _surface);
  }
  if (KROPLine* l = KROKindCast<KROPLine>(pc)) {
    const KROSurParam o = l->GetOrigin();
    KROCrvLimits limits;
    l->GetLimits(limits);
    return _factory->CreatePLine(_surface, KROSurParam(o.GetU() + shift[0], o.GetV() + shift[1], _surface),
                                 l->GetDirection(), &limits);
  }
  // A spline moves with its poles, exactly (same knots, same weights).
  const KROMathPoint2D by(shift[0], shift[1]);
  auto moved = [&by](KROMathPoint2D p) { return KROMathPoint2D(p.GetX() + by.GetX(), p.GetY() + by.GetY()); };
  if (KROPNurbs* n = KROKindCast<KROPNurbs>(pc)) {
    std::vector<KROMathPoint2D> poles;
    std::vector<double> weights;
    for (int i = 1; i <= n->GetNbPoles(); ++i) {
      poles.push_back(moved(n->GetPole(i)));
      weights.push_back(n->GetWeight(i));
    }
    return _factory->CreatePNurbs(_surface, n->GetKnotVector(), poles, n->IsRational() ? &weights : nullptr);
  }
  if (KROPSpline* sp = KROKindCast<KROPSpline>(pc)) {
    std::vector<KROMathPoint2D> poles;
    for (int i = 1; i <= sp->GetNbPoles(); ++i) poles.push_back(moved(sp->GetPole(i)));
    return _factory->CreatePSpline(_surface, sp->GetKnotVector(), poles);
  }
  return pc;
}

// Cutting edges with a free end are dropped, repeatedly.
void Splitter::DropHairs() {
  for (bool again = true; again;) {
    again = false;
    std::vector<int> degree(_nodes.size(), 0);
    for (const Half& h : _halves) {
      if (h.dropped) continue;
      if (h.boundary) {
        ++degree[static_cast<size_t>(h.nodeFrom)];
        ++degree[static_cast<size_t>(h.nodeTo)];
      } else {
        ++degree[static_cast<size_t>(h.nodeFrom)];  // each side counts its start
      }
    }
    for (Half& h : _halves) {
      if (h.dropped || h.boundary) continue;
      if (degree[static_cast<size_t>(h.nodeFrom)] < 2 || degree[static_cast<size_t>(h.nodeTo)] < 2) {
        h.dropped = true;
        _halves[static_cast<size_t>(h.twin)].dropped = true;
        again = true;
      }
    }
  }
}

// The key of h leaving (or, back along it, arriving at) the node at its
// parameter t: the tangent there, the curvature a short share of h inward,
// where a fitted pcurve's second derivative means something (at its end it
// may be the noise of a short last span). The end tangent of such a span
// may be noise too (a curve fitted through points marched up to a place
// where its two surfaces touch, as a mitre between two blends tangent to
// one face): when it turns from the tangent a short share inward by more
// than kNoisyTurn times what the curvature there accounts for over that
// share (and by more than the angular tie), the tangent inward stands for
// it. A curve given exactly turns by what its curvature accounts for.
Key Splitter::KeyAt(const Half& h, double t, double inward, double s) const {
  KROMathPoint2D p;
  KROMathVector2D e1, d1, d2;
  h.pcurve->EvaluateUV(t, &p, &e1);
  const double m = _orientation;
  Key k = MakeKey(s * e1.GetX(), m * s * e1.GetY(), 0.0, 0.0, _tie);
  const double dt = kCurvatureInset * inward;
  h.pcurve->EvaluateUV(t + dt, &p, &d1, &d2);
  const Key in = MakeKey(s * d1.GetX(), m * s * d1.GetY(), d2.GetX(), m * d2.GetY(), _tie);
  k.curvature = in.curvature;
  const double ne = std::hypot(e1.GetX(), e1.GetY()), nd = std::hypot(d1.GetX(), d1.GetY());
  if (ne > 0.0 && nd > 0.0) {
    const double turn = std::atan2(std::fabs(e1.GetX() * d1.GetY() - e1.GetY() * d1.GetX()),
                                   e1.GetX() * d1.GetX() + e1.GetY() * d1.GetY());
    const double accounted = std::fabs(in.curvature) * nd * std::fabs(dt);
    if (turn > _tie && turn > kNoisyTurn * accounted) k.angle = in.angle;
  }
  return k;
}

Key Splitter::StartKey(const Half& h) const {
  return KeyAt(h, h.ta, h.tb - h.ta, h.tb >= h.ta ? 1.0 : -1.0);
}

Key Splitter::EndKey(const Half& h) const {
  return KeyAt(h, h.tb, h.ta - h.tb, h.tb >= h.ta ? -1.0 : 1.0);  // back along the half-edge
}

void Splitter::SortNodes() {
  for (size_t i = 0; i < _halves.size(); ++i)
    if (!_halves[i].dropped) _nodes[static_cast<size_t>(_halves[i].nodeFrom)].out.push_back(static_cast<int>(i));
  for (Node& n : _nodes)
    std::stable_sort(n.out.begin(), n.out.end(), [this](int a, int b) {
      return Less(StartKey(_halves[static_cast<size_t>(a)]), StartKey(_halves[static_cast<size_t>(b)]), _tie);
    });
}

// The half-edge that follows h with the material on the left: around the
// node where h arrives, the first leaving half-edge clockwise from the
// direction back along h.
int Splitter::NextOf(int hi) const {
  const Half& h = _halves[static_cast<size_t>(hi)];
  std::vector<int> nodes = {h.nodeTo};
  // A node without a way on: another place of the same vertex (a side of
  // the face lying on a pole has no edge).
  for (size_t i = 0; i < _nodes.size(); ++i)
    if (static_cast<int>(i) != h.nodeTo && _nodes[i].vertex == h.to) nodes.push_back(static_cast<int>(i));
  for (int ni : nodes) {
    const Node& n = _nodes[static_cast<size_t>(ni)];
    std::vector<int> out;
    for (int o : n.out)
      if (o != h.twin) out.push_back(o);
    if (out.empty()) continue;
    if (ni != h.nodeTo || out.size() == 1) return out.front();
    // An edge lying along the boundary counts as lying just inside the
    // face: it follows a boundary edge leaving the node with the same
    // tangent and precedes the way back along an arriving boundary edge.
    const Key back = EndKey(h);
    auto before = [&](int o) {
      const Half& c = _halves[static_cast<size_t>(o)];
      const Key k = StartKey(c);
      if (Less(k, back, _tie)) return true;
      if (Less(back, k, _tie)) return false;
      return h.boundary ? !c.boundary : c.boundary;
    };
    int best = -1;
    for (int o : out)
      if (before(o)) best = o;
    return best >= 0 ? best : out.back();
  }
  return -1;
}

std::vector<KROFace*> Splitter::Run() {
  _face = _cut.face;
  if (!_face || !_body) KRORaiseTopObIn("TopObInNull", "the face to cut or the body of its pieces is null");
  _surface = _face->GetSurface(&_orientation);
  if (!_surface) KRORaiseTopObIn("TopObInNoSurface", "the face to cut has no surface");
  if (_cut.surface) _surface = _cut.surface;
  if (_orientation == 0) _orientation = 1;
  _tol = _factory->GetResolution();
  _tie = kro_tol::AngularResolution(_factory);
  AddBoundary();
  AddCuts();
  DropHairs();
  SortNodes();

  std::vector<std::vector<int>> loops;
  for (size_t start = 0; start < _halves.size(); ++start) {
    if (_halves[start].dropped || _halves[start].used) continue;
    std::vector<int> loop;
    int h = static_cast<int>(start);
    const size_t limit = _halves.size() + 1;
    while (h >= 0 && !_halves[static_cast<size_t>(h)].used && loop.size() <= limit) {
      _halves[static_cast<size_t>(h)].used = true;
      loop.push_back(h);
      h = NextOf(h);
    }
    if (h != static_cast<int>(start))
      KRORaiseTopObInt("TopObIntSplit", "the edges of the face to cut do not close into loops");
    loops.push_back(loop);
  }
  return Build(loops);
}

// A pcurve the edge's curve does not hold (an edge of another body lying on
// the face, a translate across a seam) joins the edge's curve, with its
// direction along it, so that the edge's ends have their parameters on it.
// With own edge curves the edge's curve stays as it is: the ends of the
// piece's use are points of a new edge curve holding the edge's curve (its
// reference, so the parameters agree) and the pcurve, which goes with the
// piece. start and end receive the use's end points.
void Splitter::HoldPCurve(const Half& h, KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end) {
  h.edge->GetVerticesPointsOnEdgeCurve(&start, &end);
  KROEdgeCurve* ec = h.edge->GetCurve();
  KROCrvParam a, b;
  if (!ec || ec->IsHolding(h.pcurve) || !h.edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return;
  const double s0 = h.dir > 0 ? h.ta : h.tb, s1 = h.dir > 0 ? h.tb : h.ta;
  const int16_t o = (b.GetParam() - a.GetParam()) * (s1 - s0) >= 0.0 ? 1 : -1;
  if (!_cut.ownEdgeCurves) {
    try {
      ec->AddCurve(h.pcurve, _tol, o);
      return;
    } catch (KROErrorThrow&) {
      // A pcurve of the edge's range only, on a curve reaching farther (a
      // short piece of a long section): below, on an edge curve of the
      // use's own over that range.
    }
    OwnCurveOverRange(h, ec, a.GetParam(), s0, b.GetParam(), s1, o, start, end);
    return;
  }
  KROEdgeCurve* own = nullptr;
  try {
    own = _factory->CreateEdgeCurveWithPCurve(ec, h.pcurve, o, _tol);
  } catch (KROErrorThrow&) {
    OwnCurveOverRange(h, ec, a.GetParam(), s0, b.GetParam(), s1, o, start, end);
    return;
  }
  try {
    // Each end's parameter on the pcurve: the one the new curve's map gives
    // or the half's own, whichever puts the pcurve's point nearer the
    // vertex (the map may carry a piece of a longer or closed curve to the
    // wrong place; the half's ends may stand a period away on a closed
    // pcurve).
    KROVertex *v0 = nullptr, *v1 = nullptr;
    h.edge->GetVertices(&v0, &v1);
    auto endOn = [&](const KROCrvParam& at, double half, KROVertex* v) {
      const double mapped = own->GetParamOnCurve(at, h.pcurve).GetParam();
      if (!v || !v->GetPoint()) return mapped;
      const KROMathPoint p = v->GetPoint()->GetMathPoint();
      auto gap = [&](double t) {
        KROMathPoint2D uv;
        KROMathPoint q;
        h.pcurve->EvaluateUV(t, &uv);
        h.pcurve->GetSurface()->Evaluate(uv.GetX(), uv.GetY(), &q);
        return q.DistanceTo(p);
      };
      return gap(half) < gap(mapped) ? half : mapped;
    };
    KROCurve* const curves[2] = {ec, h.pcurve};
    const KROCrvParam atStart[2] = {a, KROCrvParam(endOn(a, s0, v0), h.pcurve)},
                      atEnd[2] = {b, KROCrvParam(endOn(b, s1, v1), h.pcurve)};
    start = _factory->CreatePointOnEdgeCurve(own, 2, curves, atStart);
    end = _factory->CreatePointOnEdgeCurve(own, 2, curves, atEnd);
  } catch (KROErrorThrow&) {
    // No point of the new curve at an end: the pcurve stays the face's only.
  }
}

// Most pairs of the correspondence between an edge's curve and a pcurve of
// its range only: the halving of the pairs' steps stops there.
constexpr int kMostRangePairs = 65;

// The use of h's edge on an edge curve of its own holding the edge's curve
// (its reference, so the parameters agree) and h's pcurve over the edge's
// range only, from a (on the edge's curve; s0 on the pcurve) to b (s1): the
// edge's curve runs on past the pcurve's ends, so its whole range has no
// correspondence with the pcurve. The correspondence is affine first, then
// pairs at halved steps, the pcurve's parameter at each the foot of the
// edge's curve's point, until the gap is within the resolution (the kernel
// measures it); beyond kMostRangePairs the pcurve stays the face's only.
// start and end receive the use's end points.
void Splitter::OwnCurveOverRange(const Half& h, KROEdgeCurve* ec, double a, double s0, double b, double s1,
                                 int16_t o, KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end) {
  if (!(a != b) || !(s0 != s1)) return;
  // Pairs by increasing parameter of the edge's curve.
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double at[2] = {a < b ? s0 : s1, a < b ? s1 : s0};
  const KROCrvLimits range(KROCrvParam(std::min(s0, s1), h.pcurve), KROCrvParam(std::max(s0, s1), h.pcurve));
  KROEdgeCurve* own = nullptr;
  try {
    own = _factory->CreateEdgeCurve(ec);
  } catch (KROErrorThrow&) {
    return;
  }
  bool held = false;
  for (int steps = 1; !held && steps + 1 <= kMostRangePairs; steps *= 2) {
    std::vector<double> pairs;
    double previous = 0.0;
    bool monotone = true;
    for (int i = 0; i <= steps && monotone; ++i) {
      const double t = i == steps ? hi : lo + (hi - lo) * i / steps;
      double u = i == 0 ? at[0] : at[1];
      if (i > 0 && i < steps) {
        KROCrvParam foot;
        if (!h.pcurve->GetParamOfPoint(ec->EvalPoint(t), foot, &range)) {
          monotone = false;
          break;
        }
        u = foot.GetParam();
      }
      if (i > 0 && (u - previous) * o <= 0.0) monotone = false;
      previous = u;
      pairs.push_back(t);
      pairs.push_back(u);
    }
    if (!monotone) continue;
    try {
      KROAddCurveWithMap(own, h.pcurve, o, static_cast<int>(pairs.size() / 2), pairs.data(), _tol);
      held = true;
    } catch (KROErrorThrow&) {
      // A gap beyond the resolution: finer pairs.
    }
  }
  if (!held) {
    _factory->Remove(own);
    return;
  }
  KROCurve* const curves[2] = {ec, h.pcurve};
  const KROCrvParam atStart[2] = {KROCrvParam(a, ec), KROCrvParam(s0, h.pcurve)},
                    atEnd[2] = {KROCrvParam(b, ec), KROCrvParam(s1, h.pcurve)};
  try {
    KROPointOnEdgeCurve* p0 = _factory->CreatePointOnEdgeCurve(own, 2, curves, atStart);
    KROPointOnEdgeCurve* p1 = _factory->CreatePointOnEdgeCurve(own, 2, curves, atEnd);
    start = p0;
    end = p1;
  } catch (KROErrorThrow&) {
    // No point of the new curve at an end: the pcurve stays the face's only.
  }
}

// The signed area and the (u, v) extent of a loop of straight and circular
// elements, exactly (the classifier would polygonise them), from the
// kernel's closed forms of each run. False unless the surface is a plane
// (whose parameters do not wrap) and every element is a line or circle on
// it.
bool ExactLoopArea(const std::vector<KROBoundaryElement>& elements, const KROSurface* surface, double& area,
                   double& size) {
  if (elements.empty() || !KROKindCast<const KROPlane>(surface)) return false;
  KROPCurveRun loop, run;
  bool first = true;
  for (const KROBoundaryElement& el : elements) {
    if (!el.pcurve || el.pcurve->GetSurface() != surface) return false;
    if (!KROExactPCurveRun(el.pcurve, el.start, el.end, run)) return false;
    if (first) {
      loop = run;
      first = false;
      continue;
    }
    loop.udv += run.udv;
    loop.uMin = std::min(loop.uMin, run.uMin);
    loop.uMax = std::max(loop.uMax, run.uMax);
    loop.vMin = std::min(loop.vMin, run.vMin);
    loop.vMax = std::max(loop.vMax, run.vMax);
  }
  area = loop.udv;
  size = std::max(loop.uMax - loop.uMin, loop.vMax - loop.vMin);
  return true;
}

// Loops of more elements are taken for slits without the proof below (its
// work grows as the cube of the count; the loops of little area met are
// of two to four elements).
constexpr size_t kMostSlitElements = 16;

// A loop runs out and back along itself (a slit) when it can be cut at two
// of its vertices into two runs lying within the resolution of each other.
// It is proven a piece when every such cut has a witness: a point of one
// run (a vertex inside it, or the middle of one of its elements) farther
// than the resolution from every element of the other run, by the global
// minimum of the distance to each element's curve (by subdivision) less
// the precision of that search. Without a proof (a loop round a period,
// which does not close in the parameter plane; an edge or vertex met twice;
// an element without a curve between its vertices) the loop is a slit, as
// its area says.
bool Splitter::IsSlit(const std::vector<int>& loop) const {
  try {
    return !IsProvenPiece(loop);
  } catch (KROErrorThrow&) {
    return true;  // a vertex or curve that cannot be read: no proof
  }
}

bool Splitter::IsProvenPiece(const std::vector<int>& loop) const {
  const size_t n = loop.size();
  if (n < 2 || n > kMostSlitElements) return false;
  struct Element {
    KROEdgeCurve* curve = nullptr;
    KROCrvLimits range;
    KROMathPoint start, middle;
  };
  std::vector<Element> elements(n);
  std::set<const KROEdge*> edges;
  std::set<const KROVertex*> vertices;
  for (size_t k = 0; k < n; ++k) {
    const Half& h = _halves[static_cast<size_t>(loop[k])];
    const Half& next = _halves[static_cast<size_t>(loop[(k + 1) % n])];
    if (h.nodeTo != next.nodeFrom) return false;
    if (!edges.insert(h.edge).second || !h.from || !vertices.insert(h.from).second) return false;
    Element& e = elements[k];
    KROCrvParam t0, t1;
    e.curve = h.edge->GetCurve();
    if (!e.curve || !h.edge->GetVerticesParamsOnEdgeCurve(&t0, &t1) || !h.from->GetPoint()) return false;
    const double lo = std::min(t0.GetParam(), t1.GetParam()), hi = std::max(t0.GetParam(), t1.GetParam());
    if (!(hi > lo)) return false;
    e.range = KROCrvLimits(lo, hi, 1);
    e.start = h.from->GetPoint()->GetMathPoint();
    e.curve->Evaluate(0.5 * (lo + hi), &e.middle);
  }
  // The search's precision, a tenth of the resolution, is taken off each
  // minimum.
  const double precision = 0.1 * _tol;
  // True when p lies farther than the resolution from every element of the
  // run from `first`, `count` long.
  auto clear = [&](const KROMathPoint& p, size_t first, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      const Element& e = elements[(first + k) % n];
      KRODistanceMinPtCrv distance(_factory, p, e.curve, &e.range);
      distance.SetTolerance(precision);
      distance.Run();
      if (distance.GetNumberOfSolutions() < 1 || distance.GetDistance(1) - precision <= _tol) return false;
    }
    return true;
  };
  // A witness for the cut at the starts of elements i and j: a point of one
  // run clear of the other.
  auto witness = [&](size_t first, size_t count, size_t other, size_t otherCount) {
    for (size_t k = 0; k < count; ++k) {
      const Element& e = elements[(first + k) % n];
      if (k > 0 && clear(e.start, other, otherCount)) return true;
      if (clear(e.middle, other, otherCount)) return true;
    }
    return false;
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (!witness(i, j - i, j, n - (j - i)) && !witness(j, n - (j - i), i, j - i)) return false;
  return true;
}

std::vector<KROFace*> Splitter::Build(const std::vector<std::vector<int>>& loops) {
  // Classifier and signed area of every loop (positive: outer).
  struct LoopInfo {
    std::unique_ptr<KROClassifier2D> classifier;
    double area = 0.0;
    double size = 0.0;  // the larger extent of the loop in (u, v)
    std::vector<int> holes;
  };
  std::vector<LoopInfo> infos(loops.size());
  KROSurLimits all;
  for (size_t i = 0; i < loops.size(); ++i) {
    std::vector<KROBoundaryElement> elements;
    for (int hi : loops[i]) {
      const Half& h = _halves[static_cast<size_t>(hi)];
      KROBoundaryElement el;
      el.pcurve = h.pcurve;
      el.start = h.ta;
      el.end = h.tb;
      el.edge = h.edge;
      el.side = h.dir;
      elements.push_back(el);
    }
    infos[i].classifier.reset(new KROClassifier2D(_surface, _tol));
    infos[i].classifier->AddLoop(elements);
    if (ExactLoopArea(elements, _surface, infos[i].area, infos[i].size)) {
      infos[i].area *= _orientation;
      continue;
    }
    infos[i].area = _orientation * infos[i].classifier->GetLoopArea(0);
    const KROSurLimits box = infos[i].classifier->GetBox();
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    box.GetLow().GetParams(u0, v0);
    box.GetHigh().GetParams(u1, v1);
    infos[i].size = std::max(u1 - u0, v1 - v0);
  }
  // A loop of no area (a cutting edge along the boundary, a slit) bounds
  // nothing. Within the resolution times its extent the area does not tell
  // a slit from a piece narrower than twice the resolution (a triangle cut
  // off a corner): such a loop is taken for a slit only when it is not
  // proven to be a piece.
  auto negligible = [&](size_t i) {
    return std::fabs(infos[i].area) <= _tol * std::max(infos[i].size, _tol) && IsSlit(loops[i]);
  };
  std::vector<size_t> outers, holes;
  for (size_t i = 0; i < loops.size(); ++i) {
    if (negligible(i)) continue;
    (infos[i].area > 0.0 ? outers : holes).push_back(i);
  }
  for (size_t hi : holes) {
    // A point of the hole: the middle of its first element.
    const Half& h = _halves[static_cast<size_t>(loops[hi].front())];
    KROMathPoint2D p;
    h.pcurve->EvaluateUV(0.5 * (h.ta + h.tb), &p);
    size_t best = loops.size();
    // On a plane, a hole of the face lies in one of its pieces: with a
    // single piece, in that one.
    const bool only = outers.size() == 1 && KROKindCast<const KROPlane>(_surface);
    if (only) best = outers.front();
    for (size_t oi : outers) {
      if (only) break;
      if (infos[oi].classifier->Classify(p.GetX(), p.GetY()) != 1) continue;
      if (best == loops.size() || infos[oi].area < infos[best].area) best = oi;
    }
    if (best == loops.size())
      KRORaiseTopObInt("TopObIntSplit", "an inner loop of the face to cut lies in no piece");
    infos[best].holes.push_back(static_cast<int>(hi));
  }

  std::vector<KROFace*> faces;
  for (size_t oi : outers) {
    KROFace* face = _body->CreateFace();
    face->SetSurface(_surface, _orientation);
    std::vector<size_t> order = {oi};
    for (int hl : infos[oi].holes) order.push_back(static_cast<size_t>(hl));
    for (size_t li : order) {
      KROLoop* loop = _body->CreateLoop(li == oi ? 1 : -1);
      face->AddDomain(loop);
      for (int hi : loops[li]) {
        const Half& h = _halves[static_cast<size_t>(hi)];
        KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
        HoldPCurve(h, p0, p1);
        // The use first, then its geometry on it: geometry set for a face
        // that does not hold the edge yet would stay with the edge (which
        // another body may hold) after the piece goes.
        face->AddBoundingCell(h.edge, h.dir, loop, h.pcurve);
        h.edge->SetGeometryOnFace(face, h.dir, h.pcurve, p0, p1);
      }
      loop->Done();
    }
    faces.push_back(face);
  }
  return faces;
}

}  // namespace

std::vector<KROFace*> KROTopSplitFace(KROGeoFactory* factory, KROBody* body, const KROTopFaceCut& cut) {
  if (!factory) KRORaiseTopObIn("TopObInNull", "the factory of the face splitter is null");
  Splitter s(factory, body, cut);
  return s.Run();
}

std::vector<KROFace*> KROTopDisconnectFace(KROGeoFactory* factory, KROBody* body, const KROTopFaceCut& cut,
                                           KROPLXJournalList* journal, const KRODomain* only, bool reportEdges,
                                           bool reportFace) {
  std::vector<KROFace*> pieces = KROTopSplitFace(factory, body, cut);
  KROFace* face = cut.face;
  // The shells holding the face: volumes it bounds, and skins of the body.
  struct Holder {
    KROCell* volume;
    KRODomain* domain;
    int16_t side;
  };
  std::vector<Holder> holders;
  {
    std::unique_ptr<KROBoundedCellsIterator> it(face->CreateBoundedCellsIterator(nullptr));
    int16_t side = 0;
    KRODomain* d = nullptr;
    while (KROCell* c = it->Next(&side, &d))
      if (c->GetDimension() == 3) holders.push_back({c, d, side});
  }
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    int16_t o = 1;
    if (d && d->GetLowDimension() == 2 && d->Owns(face, &o)) holders.push_back({nullptr, d, o});
  }
  for (const Holder& h : holders) {
    if (only && h.domain != only) continue;
    if (h.volume) {
      h.volume->RemoveBoundingCell(face, h.domain);
      for (KROFace* p : pieces) h.volume->AddBoundingCell(p, h.side, h.domain);
    } else {
      const int32_t rank = h.domain->GetCellRank(face);
      h.domain->RemoveCell(face);
      int32_t at = rank;
      for (KROFace* p : pieces) h.domain->InsertAt(at++, p, h.side);
    }
  }
  // Boundary pieces replace their edges in the other faces and wires; a
  // boundary edge cut where a track ends is reported subdivided.
  for (const auto& entry : cut.pieces) {
    ReplaceEdgeInBody(body, const_cast<KROEdge*>(entry.first), entry.second, face);
    if (!journal || !reportEdges || (entry.second.size() == 1 && entry.second.front().edge == entry.first)) continue;
    KROListPtrKROGeometry olds, news;
    olds.Append(const_cast<KROEdge*>(entry.first));
    for (const KROTopEdgePiece& p : entry.second) news.Append(p.edge);
    journal->Report(KROPLXJournal::Subdivision, olds, news);
  }
  if (journal && reportFace) {
    KROListPtrKROGeometry olds, news;
    olds.Append(face);
    for (KROFace* p : pieces) news.Append(p);
    journal->Report(KROPLXJournal::Subdivision, olds, news);
  }
  return pieces;
}

}  // namespace kro_topoops
