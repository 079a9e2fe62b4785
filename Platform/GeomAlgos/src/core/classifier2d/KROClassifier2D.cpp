// Core 1: classification of a point of a surface's parameter plane against
// loops of pcurves.
#include <Geom_Circle.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKindCast.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathVector2D.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/classifier2d/KROLocalSolver.h"

namespace kro_platform {

namespace {

struct Vertex2D {
  double u, v;
  double t;  // pcurve parameter
  KROMathPoint p;
  KROMathVector su, sv;  // the classifier's surface's derivatives at (u, v), when read with p
};

// A polygon's vertex as kept: the derivatives served only its making.
struct PolyVertex {
  double u, v;
  double t;  // pcurve parameter
  KROMathPoint p;
};

struct ElementPoly {
  std::vector<PolyVertex> pts;  // from start to end
  KROMathBox box3d;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;  // the element's box in the parameter plane
  // An arc of a circle of the parameter plane is outlined by a few chords,
  // the parts between the chords and the arc (circular segments) accounted
  // in closed form: the side of chord k (pts[k] to pts[k + 1]) the arc lies
  // on, +1 its left, -1 its right.
  bool arc = false;
  double cu = 0, cv = 0, radius = 0;
  std::vector<int> bulge;
  // Whether (u, v), strictly inside the circle, lies on chord k's arc side:
  // across a chord the half line v = const crosses (the parity's own rule),
  // the side is read from the crossing as the parity reads it, so that the
  // chord's crossing and the segment's together count as the arc's.
  bool InSegment(size_t k, double u, double v) const {
    const PolyVertex& a = pts[k];
    const PolyVertex& b = pts[k + 1];
    const double du = u - cu, dv = v - cv;
    if (!(du * du + dv * dv < radius * radius)) return false;
    int side = 0;
    if ((a.v > v) != (b.v > v)) {
      const double uc = a.u + (v - a.v) * (b.u - a.u) / (b.v - a.v);
      const bool beyond = !(uc > u);
      side = (b.v > a.v) == beyond ? -1 : 1;
    } else {
      const double cross = (b.u - a.u) * (v - a.v) - (b.v - a.v) * (u - a.u);
      side = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    }
    return side != 0 && side == bulge[k];
  }
};

// What a loop element's polygon depends on: the pcurve and its run, the
// classifier's surface and tolerance. Each object is named by its address
// and its factory's tag, which no later object of the factory takes again:
// a pcurve removed while the polygons are shared and another made at its
// address is not taken for it.
using OutlineKey = std::tuple<const KROPCurve*, int32_t, double, double, const KROSurface*, int32_t, double>;

}  // namespace

struct KROClassifierOutlines::Data {
  std::map<OutlineKey, std::shared_ptr<const ElementPoly>> polys;
};

namespace {
// The innermost scope of shared outlines on this thread.
thread_local KROClassifierOutlines* tCurrentOutlines = nullptr;
}  // namespace

KROClassifierOutlines::KROClassifierOutlines() : _d(new Data), _outer(tCurrentOutlines) { tCurrentOutlines = this; }
KROClassifierOutlines::~KROClassifierOutlines() { tCurrentOutlines = _outer; }

struct KROClassifier2D::Data {
  const KROSurface* surface = nullptr;
  double tol = 0.0;
  std::vector<KROBoundaryElement> elements;
  std::vector<std::shared_ptr<const ElementPoly>> polys;
  std::vector<std::vector<int>> loops;  // element indices per loop
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  bool hasBox = false;
  // Elements polygonised so far: the polygons are made on the first
  // question (many classifiers are made and never asked).
  size_t ready = 0;

  void Polygonise(int e);
  // The polygon of a pcurve's run, refined until its chords stay within a
  // quarter of the tolerance of the curve in 3D.
  std::shared_ptr<const ElementPoly> Outline(const KROBoundaryElement& el) const;
  void Ready() {
    for (; ready < elements.size(); ++ready) Polygonise(static_cast<int>(ready));
  }
};

void KROClassifier2D::Data::Polygonise(int e) {
  const KROBoundaryElement& el = elements[e];
  KROClassifierOutlines* shared = tCurrentOutlines;
  std::shared_ptr<const ElementPoly> poly;
  if (shared) {
    std::shared_ptr<const ElementPoly>& known =
        shared->_d->polys[OutlineKey(el.pcurve, el.pcurve->GetPersistentTag(), el.start, el.end, surface,
                                     surface->GetPersistentTag(), tol)];
    if (!known) known = Outline(el);
    poly = known;
  } else {
    poly = Outline(el);
  }
  polys[e] = poly;
  if (poly->pts.empty()) return;
  if (!hasBox) {
    umin = poly->umin;
    umax = poly->umax;
    vmin = poly->vmin;
    vmax = poly->vmax;
    hasBox = true;
  }
  umin = std::min(umin, poly->umin);
  umax = std::max(umax, poly->umax);
  vmin = std::min(vmin, poly->vmin);
  vmax = std::max(vmax, poly->vmax);
}

namespace {

// Builds one element's polygon: the chord from a to b is split at its
// middle while the middle strays from it by more than the allowance, each
// accepted chord's end appended.
struct OutlineBuilder {
  const KROPCurve* pc;
  const KROSurface* own;      // the pcurve's surface
  const KROSurface* surface;  // the classifier's
  double allowance;
  // Vertices gathered in blocks, without moving them (a polygon may hold
  // very many), then copied once. Blocks grow from a few vertices (most
  // elements need a handful) to a bounded size.
  std::vector<std::vector<PolyVertex>> blocks;
  size_t count = 0;

  void Push(const Vertex2D& v) {
    const size_t kFirstBlock = 32, kLargestBlock = 4096;
    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
      const size_t size = blocks.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * blocks.back().capacity());
      blocks.emplace_back();
      blocks.back().reserve(size);
    }
    blocks.back().push_back({v.u, v.v, v.t, v.p});
    ++count;
  }
  // The pcurve's point is its surface's at its (u, v): evaluated once,
  // with the derivatives the deviation needs when that surface is the
  // classifier's.
  Vertex2D At(double t, bool derivatives) const {
    Vertex2D v;
    KROMathPoint2D uv;
    pc->EvaluateUV(t, &uv);
    v.u = uv.GetX();
    v.v = uv.GetY();
    v.t = t;
    if (own == surface && derivatives)
      own->Evaluate(v.u, v.v, &v.p, &v.su, &v.sv);
    else if (own)
      own->Evaluate(v.u, v.v, &v.p);
    else
      pc->Evaluate(t, &v.p);
    if (own != surface && derivatives) {
      KROMathPoint p;
      surface->Evaluate(v.u, v.v, &p, &v.su, &v.sv);
    }
    return v;
  }
  // Deviation of the curve's midpoint from the chord, measured in 3D
  // through the surface's first derivatives.
  static double Deviation(const Vertex2D& a, const Vertex2D& b, const Vertex2D& m) {
    const double du = m.u - 0.5 * (a.u + b.u), dv = m.v - 0.5 * (a.v + b.v);
    return (m.su * du + m.sv * dv).Norm();
  }
  void Refine(const Vertex2D& a, const Vertex2D& b, int depth) {
    const Vertex2D m = At(0.5 * (a.t + b.t), true);
    if (depth < 18 && Deviation(a, b, m) > allowance) {
      Refine(a, m, depth + 1);
      Refine(m, b, depth + 1);
    } else {
      Push(b);
    }
  }
};

}  // namespace

namespace {

// Chords of an arc's outline span at most this angle (radians): a few per
// quarter turn, whose nearest vertex seeds the boundary's local solver.
const double kArcChordAngle = KROPI / 8.0;

// The outline of an arc of a circle of the classifier's own parameter plane
// whose image is a circle in space (a plane's pcircle): its chords, the
// side each one's arc bulges to and the arc's boxes, all in closed form.
// Null for other elements, or when the pcurve does not run along its
// circle at the rate its radius gives (the chords' angles are checked).
std::shared_ptr<ElementPoly> ArcOutline(const KROBoundaryElement& el, const KROSurface* surface, double tol) {
  const KROPCircle* circle = KROKindCast<const KROPCircle>(el.pcurve);
  if (!circle || el.pcurve->GetSurface() != surface) return nullptr;
  Handle(Geom_Curve) image;
  KROParamMap1D map;
  if (!KROGetPCurveConicImage(el.pcurve, std::min(el.start, el.end), std::max(el.start, el.end), image, map))
    return nullptr;
  const Handle(Geom_Circle) image3d = Handle(Geom_Circle)::DownCast(image);
  if (image3d.IsNull()) return nullptr;
  const double r = circle->GetRadius();
  const KROSurParam centre = circle->GetCenter();
  if (!(r > 0.0)) return nullptr;
  const double sweep = std::fabs(el.end - el.start) / r;
  if (!(sweep > 0.0) || sweep > KRO2PI * (1.0 + ga::kAccumulatedRounding)) return nullptr;
  const int n = std::max(1, static_cast<int>(std::ceil(sweep / kArcChordAngle)));
  auto poly = std::make_shared<ElementPoly>();
  poly->arc = true;
  poly->cu = centre.GetU();
  poly->cv = centre.GetV();
  poly->radius = r;
  const double onCircle = ga::kAccumulatedRounding * (r + std::fabs(poly->cu) + std::fabs(poly->cv));
  const auto uvAt = [&](double t, double& u, double& v) {
    KROMathPoint2D uv;
    el.pcurve->EvaluateUV(t, &uv);
    u = uv.GetX();
    v = uv.GetY();
    return std::fabs(std::hypot(u - poly->cu, v - poly->cv) - r) <= onCircle;
  };
  poly->pts.reserve(n + 1);
  for (int k = 0; k <= n; ++k) {
    PolyVertex q;
    q.t = k == n ? el.end : el.start + (el.end - el.start) * k / n;
    if (!uvAt(q.t, q.u, q.v)) return nullptr;
    surface->Evaluate(q.u, q.v, &q.p);
    poly->pts.push_back(q);
  }
  const double chordAngle = sweep / n;
  for (int k = 0; k < n; ++k) {
    const PolyVertex& a = poly->pts[k];
    const PolyVertex& b = poly->pts[k + 1];
    const double au = a.u - poly->cu, av = a.v - poly->cv, bu = b.u - poly->cu, bv = b.v - poly->cv;
    if (std::fabs(std::fabs(std::atan2(au * bv - av * bu, au * bu + av * bv)) - chordAngle) > onCircle / r)
      return nullptr;
    double mu = 0.0, mv = 0.0;
    if (!uvAt(0.5 * (a.t + b.t), mu, mv)) return nullptr;
    const double cross = (b.u - a.u) * (mv - a.v) - (b.v - a.v) * (mu - a.u);
    if (cross == 0.0) return nullptr;
    poly->bulge.push_back(cross > 0.0 ? 1 : -1);
  }
  // The box of the parameter plane: the vertices, and the circle's points
  // furthest along u and v that some chord's arc holds (the points of the
  // circle on a chord's bulging side, its chords spanning less than a half
  // turn).
  poly->umin = poly->umax = poly->pts[0].u;
  poly->vmin = poly->vmax = poly->pts[0].v;
  const auto widen = [&](double u, double v) {
    poly->umin = std::min(poly->umin, u);
    poly->umax = std::max(poly->umax, u);
    poly->vmin = std::min(poly->vmin, v);
    poly->vmax = std::max(poly->vmax, v);
  };
  for (const PolyVertex& q : poly->pts) widen(q.u, q.v);
  const double extremes[4][2] = {{r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}};
  for (const auto& x : extremes) {
    const double u = poly->cu + x[0], v = poly->cv + x[1];
    for (int k = 0; k < n; ++k) {
      const PolyVertex& a = poly->pts[k];
      const PolyVertex& b = poly->pts[k + 1];
      const double cross = (b.u - a.u) * (v - a.v) - (b.v - a.v) * (u - a.u);
      if ((cross > 0.0 ? 1 : -1) == poly->bulge[k] && cross != 0.0) widen(u, v);
    }
  }
  // The box in space: the whole circle's.
  const gp_Pnt c3 = image3d->Location();
  const gp_Dir axis = image3d->Axis().Direction();
  const double r3 = image3d->Radius();
  const double ex = r3 * std::sqrt(std::max(0.0, 1.0 - axis.X() * axis.X()));
  const double ey = r3 * std::sqrt(std::max(0.0, 1.0 - axis.Y() * axis.Y()));
  const double ez = r3 * std::sqrt(std::max(0.0, 1.0 - axis.Z() * axis.Z()));
  poly->box3d.AddInside(KROMathPoint(c3.X() - ex, c3.Y() - ey, c3.Z() - ez));
  poly->box3d.AddInside(KROMathPoint(c3.X() + ex, c3.Y() + ey, c3.Z() + ez));
  for (const PolyVertex& q : poly->pts) poly->box3d.AddInside(q.p);
  poly->box3d.Inflate(2.0 * tol);
  return poly;
}

}  // namespace

std::shared_ptr<const ElementPoly> KROClassifier2D::Data::Outline(const KROBoundaryElement& el) const {
  if (std::shared_ptr<ElementPoly> arc = ArcOutline(el, surface, tol)) return arc;
  OutlineBuilder out{el.pcurve, el.pcurve->GetSurface(), surface, 0.25 * tol, {}, 0};
  const int initial = 8;
  // A straight pcurve of the classifier's surface is its own chord in the
  // parameter plane: no middle strays from it.
  const bool straight = out.own == surface && el.pcurve->IsATypeOf(KROTypePLine);
  Vertex2D prev = out.At(el.start, false);
  out.Push(prev);
  for (int k = 1; k <= initial; ++k) {
    const Vertex2D next = out.At(el.start + (el.end - el.start) * k / initial, false);
    if (straight)
      out.Push(next);
    else
      out.Refine(prev, next, 0);
    prev = next;
  }
  auto poly = std::make_shared<ElementPoly>();
  poly->pts.reserve(out.count);
  for (const std::vector<PolyVertex>& b : out.blocks) poly->pts.insert(poly->pts.end(), b.begin(), b.end());
  for (const PolyVertex& v : poly->pts) poly->box3d.AddInside(v.p);
  // A straight pcurve's chords lie on its image in the parameter plane
  // only: in space its image bulges between the vertices (a meridian of a
  // sphere), so its box is the pcurve's own over the run.
  if (straight && !surface->IsATypeOf(KROTypePlane)) {
    KROMathBox image;
    const KROCrvLimits run(std::min(el.start, el.end), std::max(el.start, el.end));
    el.pcurve->GetBoundingBox(image, &run);
    poly->box3d.AddInside(image);
  }
  poly->box3d.Inflate(2.0 * tol);
  if (!poly->pts.empty()) {
    poly->umin = poly->umax = poly->pts[0].u;
    poly->vmin = poly->vmax = poly->pts[0].v;
  }
  for (const PolyVertex& v : poly->pts) {
    poly->umin = std::min(poly->umin, v.u);
    poly->umax = std::max(poly->umax, v.u);
    poly->vmin = std::min(poly->vmin, v.v);
    poly->vmax = std::max(poly->vmax, v.v);
  }
  return poly;
}

KROClassifier2D::KROClassifier2D(const KROSurface* surface, double tolerance) : _d(new Data) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  _d->surface = surface;
  _d->tol = tolerance;
}

KROClassifier2D::KROClassifier2D(const KROFace* face, double tolerance, const KRODomain* onlyLoop) : _d(new Data) {
  if (!face) KRORaiseGeoOpIn("GeoOpInNullFace", "the face is null");
  _d->surface = face->GetSurface();
  if (!_d->surface) KRORaiseGeoOpIn("GeoOpInNoSurface", "the face has no surface");
  _d->tol = tolerance;
  const std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  std::vector<KROBoundaryElement> loop;
  const KRODomain* current = nullptr;
  int16_t o = 0;
  KRODomain* dom = nullptr;
  int16_t fresh = 0;
  while (KROCell* c = it->Next(&o, &dom, &fresh)) {
    if (c->GetDimension() != 1 || !dom || dom->GetLowDimension() != 1) continue;
    if (onlyLoop && dom != onlyLoop) continue;
    if (dom != current) {
      if (!loop.empty()) AddLoop(loop);
      loop.clear();
      current = dom;
    }
    KROEdge* edge = static_cast<KROEdge*>(c);
    int16_t ro = 1;
    KROCrvParam t0, t1;
    KROPCurve* pc = edge->GetGeometryOnFace(const_cast<KROFace*>(face), o, &ro, &t0, &t1);
    if (!pc) KRORaiseGeoOpIn("GeoOpInNoPCurve", "an edge of the face has no pcurve on it");
    double a = t0.GetParam(), b = t1.GetParam();
    if (std::fabs(b - a) <= ga::kRelativeRounding * (1.0 + std::fabs(a)) && pc->IsPeriodic())
      b = a + ro * pc->GetPeriod();
    KROBoundaryElement el;
    el.pcurve = pc;
    el.start = o > 0 ? a : b;
    el.end = o > 0 ? b : a;
    el.edge = edge;
    el.side = o;
    loop.push_back(el);
  }
  if (!loop.empty()) AddLoop(loop);
}

KROClassifier2D::~KROClassifier2D() = default;

int KROClassifier2D::AddLoop(const std::vector<KROBoundaryElement>& elements) {
  const int index = static_cast<int>(_d->loops.size());
  _d->loops.emplace_back();
  for (KROBoundaryElement el : elements) {
    if (!el.pcurve) KRORaiseGeoOpIn("GeoOpInNullPCurve", "a loop element has no pcurve");
    el.loop = index;
    const int e = static_cast<int>(_d->elements.size());
    _d->elements.push_back(el);
    _d->polys.emplace_back();
    _d->loops.back().push_back(e);
  }
  return index;
}

int KROClassifier2D::GetNbLoops() const { return static_cast<int>(_d->loops.size()); }
int KROClassifier2D::GetNbElements() const { return static_cast<int>(_d->elements.size()); }
const KROBoundaryElement& KROClassifier2D::GetElement(int i) const { return _d->elements.at(i); }
const KROSurface* KROClassifier2D::GetSurface() const { return _d->surface; }
double KROClassifier2D::GetTolerance() const { return _d->tol; }

KROSurLimits KROClassifier2D::GetBox() const {
  _d->Ready();
  KROSurLimits box;
  if (_d->hasBox) box.SetLimits(_d->umin, _d->umax, _d->vmin, _d->vmax);
  return box;
}

namespace {

// The signed area of a loop whose elements are all lines and circles of the
// parameter plane, by Green's formula: half the integral of u dv - v du,
// a line's term from its ends, an arc's from its centre, radius and signed
// angle (the angular speed read from the first derivative: a circle runs at
// a constant rate), each element's end joined to the next one's start by a
// straight side, as the polygons are. False when an element is of another
// kind, or an arc does not end where its angle says. `extent` bounds the
// loop's box (an arc counted with its whole circle's).
bool ClosedFormLoopArea(const std::vector<KROBoundaryElement>& elements, const std::vector<int>& loop,
                        double& area, double& extent) {
  double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
  const auto widen = [&](double u0, double u1, double v0, double v1) {
    umin = std::min(umin, u0);
    umax = std::max(umax, u1);
    vmin = std::min(vmin, v0);
    vmax = std::max(vmax, v1);
  };
  double twice = 0.0;
  bool have = false;
  double firstU = 0.0, firstV = 0.0, lastU = 0.0, lastV = 0.0;
  for (int e : loop) {
    const KROBoundaryElement& el = elements[e];
    const KROPCircle* circle = KROKindCast<const KROPCircle>(el.pcurve);
    if (!circle && !el.pcurve->IsATypeOf(KROTypePLine)) return false;
    KROMathPoint2D a, b;
    KROMathVector2D da;
    el.pcurve->EvaluateUV(el.start, &a, circle ? &da : nullptr);
    el.pcurve->EvaluateUV(el.end, &b);
    if (have)
      twice += lastU * a.GetY() - a.GetX() * lastV;
    else {
      firstU = a.GetX();
      firstV = a.GetY();
      umin = umax = firstU;
      vmin = vmax = firstV;
      have = true;
    }
    widen(std::min(a.GetX(), b.GetX()), std::max(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
          std::max(a.GetY(), b.GetY()));
    if (circle) {
      const double r = circle->GetRadius();
      const KROSurParam centre = circle->GetCenter();
      const double cu = centre.GetU(), cv = centre.GetV();
      if (!(r > 0.0)) return false;
      const double au = a.GetX() - cu, av = a.GetY() - cv;
      const double speed = (au * da.GetY() - av * da.GetX()) / (r * r);
      const double sweep = (el.end - el.start) * speed;
      if (!std::isfinite(sweep) || std::fabs(sweep) > KRO2PI * (1.0 + ga::kAccumulatedRounding)) return false;
      const double angle = std::atan2(av, au) + sweep;
      const double onCircle = ga::kAccumulatedRounding * (r + std::fabs(cu) + std::fabs(cv));
      if (std::hypot(cu + r * std::cos(angle) - b.GetX(), cv + r * std::sin(angle) - b.GetY()) > onCircle)
        return false;
      widen(cu - r, cu + r, cv - r, cv + r);
      twice += r * r * sweep + cu * (b.GetY() - a.GetY()) - cv * (b.GetX() - a.GetX());
    } else {
      twice += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    lastU = b.GetX();
    lastV = b.GetY();
  }
  if (have) twice += lastU * firstV - firstU * lastV;
  area = 0.5 * twice;
  extent = (umax - umin) * (vmax - vmin);
  return true;
}

}  // namespace

double KROClassifier2D::GetLoopArea(int loop) const {
  double exact = 0.0, extent = 0.0;
  if (ClosedFormLoopArea(_d->elements, _d->loops.at(loop), exact, extent)) return exact;
  _d->Ready();
  double area = 0.0;
  std::vector<const PolyVertex*> pts;
  for (int e : _d->loops.at(loop))
    for (const PolyVertex& v : _d->polys[e]->pts) pts.push_back(&v);
  for (size_t i = 0; i < pts.size(); ++i) {
    const PolyVertex* a = pts[i];
    const PolyVertex* b = pts[(i + 1) % pts.size()];
    area += a->u * b->v - b->u * a->v;
  }
  // An arc's circular segments: each adds its area where the arc bulges to
  // the right of its chord (outwards of a loop turning left), else removes it.
  double segments = 0.0;
  for (int e : _d->loops.at(loop)) {
    const ElementPoly& poly = *_d->polys[e];
    if (!poly.arc) continue;
    for (size_t k = 0; k + 1 < poly.pts.size(); ++k) {
      const double chord = std::hypot(poly.pts[k + 1].u - poly.pts[k].u, poly.pts[k + 1].v - poly.pts[k].v);
      const double angle = 2.0 * std::asin(std::min(1.0, 0.5 * chord / poly.radius));
      segments -= poly.bulge[k] * 0.5 * poly.radius * poly.radius * (angle - std::sin(angle));
    }
  }
  return 0.5 * area + segments;
}

int KROClassifier2D::GetLoopOrientation(int loop) const {
  double a = 0.0, scale = 0.0;
  if (!ClosedFormLoopArea(_d->elements, _d->loops.at(loop), a, scale)) {
    a = GetLoopArea(loop);
    scale = (_d->umax - _d->umin) * (_d->vmax - _d->vmin);
  }
  if (std::fabs(a) <= ga::kRelativeRounding * std::max(scale, ga::kDivisionGuard)) return 0;
  return a > 0.0 ? 1 : -1;
}

int KROClassifier2D::Classify(const KROSurParam& uv, int* element, double* param) const {
  return Classify(uv.GetU(), uv.GetV(), element, param);
}

int KROClassifier2D::Classify(double u, double v, int* element, double* param) const {
  _d->Ready();
  const Data& d = *_d;
  if (d.elements.empty()) return 1;
  // Periodic directions: bring the point into the loops' box by whole periods.
  auto shift = [](double x, double lo, double hi, double period) {
    if (period <= 0.0) return x;
    const double eps = ga::kAccumulatedRounding * period;
    if (x < lo - eps) x += std::ceil((lo - eps - x) / period) * period;
    if (x > hi + eps) x -= std::ceil((x - hi - eps) / period) * period;
    return x;
  };
  if (d.surface->IsUPeriodic()) u = shift(u, d.umin, d.umax, d.surface->GetUPeriod());
  if (d.surface->IsVPeriodic()) v = shift(v, d.vmin, d.vmax, d.surface->GetVPeriod());
  // On the boundary: within the tolerance of an element in 3D.
  const KROMathPoint p = d.surface->EvalPoint(u, v);
  int best = -1;
  double bestDist = std::numeric_limits<double>::max(), bestParam = 0.0;
  for (size_t e = 0; e < d.elements.size(); ++e) {
    const ElementPoly& poly = *d.polys[e];
    if (!poly.box3d.IsContaining(p)) continue;
    const KROBoundaryElement& el = d.elements[e];
    size_t near = 0;
    double nd = std::numeric_limits<double>::max();
    for (size_t k = 0; k < poly.pts.size(); ++k) {
      const double dd = p.SquareDistanceTo(poly.pts[k].p);
      if (dd < nd) {
        nd = dd;
        near = k;
      }
    }
    ga::ParamObject a = ga::ParamObject::Point(p);
    ga::ParamObject b = ga::ParamObject::Curve(el.pcurve, el.start, el.end);
    double x[4] = {poly.pts[near].t, 0, 0, 0};
    ga::PairSolution s;
    ga::MinimizePair(a, b, x, s);
    if (s.distance < bestDist) {
      bestDist = s.distance;
      best = static_cast<int>(e);
      bestParam = s.x[0];
    }
  }
  if (best >= 0 && bestDist <= d.tol) {
    if (element) *element = best;
    if (param) *param = bestParam;
    return 0;
  }
  // Crossing parity of the half line v = const, u' > u, over every loop
  // (each loop closed by a segment from its last point to its first).
  bool inside = false;
  for (const std::vector<int>& loop : d.loops) {
    // Each side from a vertex to the next, the last vertex's to the first.
    const PolyVertex* first = nullptr;
    const PolyVertex* prev = nullptr;
    const auto side = [&](const PolyVertex* a, const PolyVertex* b) {
      if ((a->v > v) == (b->v > v)) return;
      const double uc = a->u + (v - a->v) * (b->u - a->u) / (b->v - a->v);
      if (uc > u) inside = !inside;
    };
    for (int e : loop) {
      const ElementPoly& poly = *d.polys[e];
      for (const PolyVertex& q : poly.pts) {
        if (prev) side(prev, &q);
        else first = &q;
        prev = &q;
      }
      // Between an arc and its chords: the arc's crossings are the chords'
      // and one more where the point lies in a chord's circular segment.
      if (poly.arc)
        for (size_t k = 0; k + 1 < poly.pts.size(); ++k)
          if (poly.InSegment(k, u, v)) inside = !inside;
    }
    if (prev) side(prev, first);
  }
  return inside ? 1 : -1;
}

}  // namespace kro_platform
