#ifndef RibbonSewingSkins_h
#define RibbonSewingSkins_h
// Relimited skins on their shells, ready to sew, as the relimitation
// leaves them: B = [0,10] x [0,20] x [0,30] with strips on its edges (their
// border edges lying on B's faces, recorded as such, and marking those
// faces for cutting), and a cylinder with the ring of its top rim's blend.
// Shared by the sewing tests and timings.
#include <cmath>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"

namespace ribbon_test {

// A rigid placement: a turn of `angle` about the unit axis through the
// origin, then a move.
struct SewPlacement {
  KROMathVector axis{0, 0, 1};
  double angle = 0.0;
  KROMathVector move{0, 0, 0};
  KROMathVector Turn(const KROMathVector& v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + (axis ^ v) * s + axis * ((axis * v) * (1.0 - c));
  }
  KROMathPoint operator()(const KROMathPoint& p) const {
    const KROMathPoint o(0, 0, 0);
    return o + Turn(p - o) + move;
  }
};

inline SewPlacement Identity() { return SewPlacement(); }
// 30 degrees about (1, 2, 3) / sqrt(14), then by (7, -4, 2).
inline SewPlacement Turned() {
  SewPlacement t;
  t.axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  t.angle = KROPI / 6.0;
  t.move = KROMathVector(7, -4, 2);
  return t;
}

inline KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

inline KROVertex* End(const KROEdge* e, bool start) {
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  return start ? a : b;
}

// The boundary edge of the face through the point.
inline KROEdge* EdgeThrough(KROFace* face, const KROMathPoint& p, double tolerance) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    const KROMathPoint a = At(End(e, true)), b = At(End(e, false));
    if (a.DistanceTo(p) + p.DistanceTo(b) <= a.DistanceTo(b) + tolerance) return e;
  }
  return nullptr;
}

inline KROSurParam Param(KROSurface* s, const KROMathPoint& p) {
  KROSurParam uv;
  s->GetParamOfPoint(p, uv);
  return uv;
}

// B's faces by index.
enum { Z0, Y0, X0, X10, Y20, Z30 };

// B, the skin being built, its last face and every border edge made.
struct SewingScene {
  kro_test::Solid b;
  KROShell* skin = nullptr;
  KROFace* strip = nullptr;
  std::vector<KROEdge*> track;
};

// B (placed) without skin.
inline void StartB(KROGeoFactory* f, SewingScene& sc, const SewPlacement& place) {
  sc = SewingScene();
  sc.b = kro_test::BuildCuboid(f, place(KROMathPoint(0, 0, 0)), place(KROMathPoint(10, 0, 0)),
                               place(KROMathPoint(0, 20, 0)), place(KROMathPoint(0, 0, 30)), 0);
}

// A further face of the skin: the strip on E, or (flat) on the edge
// x = 0, y = 0; or, with `bulge`, the cylinder of radius 109.46 about
// the line x = -100, y = 10, from (9, 0) to (9, 20), bulging towards
// x = 10 (up to 9.458).
// Answers false when the kernel does not take the edges as lying on B.
inline bool AddStrip(KROGeoFactory* f, SewingScene& sc, const SewPlacement& place, double d, bool onlyX10, bool blend,
                     bool atOrigin, bool bulge = false) {
  const double r = f->GetResolution();
  kro_test::Solid& b = sc.b;
  const double ax = bulge ? 9 : (atOrigin ? 0 : 10), ay = bulge ? 0 : (atOrigin ? d : 20 - d);
  const double bx = bulge ? 9 : (atOrigin ? d : 10 - d), by = bulge ? 20 : (atOrigin ? 0 : 20);
  const KROMathPoint a0 = place(KROMathPoint(ax, ay, 0)), a1 = place(KROMathPoint(ax, ay, 30));
  const KROMathPoint b1 = place(KROMathPoint(bx, by, 30)), b0 = place(KROMathPoint(bx, by, 0));
  // The circular skin: its axis, radius and angles.
  const double cx = bulge ? -100.0 : 10 - d, cy = bulge ? 10.0 : 20 - d;
  const double radius = bulge ? std::hypot(9.0 - cx, 10.0) : d;
  const double t0 = bulge ? std::atan2(-10.0, 9.0 - cx) : 0.0, t1 = bulge ? -t0 : KROPI / 2.0;
  KROSurface* plane =
      blend || bulge
          ? static_cast<KROSurface*>(f->CreateCylinder(
                KROMathAxis(place(KROMathPoint(cx, cy, 0)), place.Turn(KROMathVector(1, 0, 0)),
                            place.Turn(KROMathVector(0, 1, 0)), place.Turn(KROMathVector(0, 0, 1))),
                radius, -3.0, 33.0, t0, t1))
          : static_cast<KROSurface*>(
                f->CreatePlane(a0, (b0 - a0) * (1.0 / (b0 - a0).Norm()), (a1 - a0) * (1.0 / 30.0)));
  // The border on a scratch wire, each edge on the strip's plane and on
  // B's face; the duplicates the kernel makes of the edges lying on B
  // record that face.
  KROBody* scratch = f->CreateBody();
  KROWire* wire = scratch->CreateWire();
  scratch->AddDomain(wire);
  const std::vector<KROMathPoint> corners = {a0, a1, b1, b0};
  const std::vector<int> on = bulge      ? std::vector<int>{Y0, Z30, Y20, Z0}
                              : atOrigin ? std::vector<int>{X0, Z30, Y0, Z0}
                                         : std::vector<int>{X10, Z30, Y20, Z0};
  std::vector<KROVertex*> v;
  for (size_t i = 0; i < 4; ++i) v.push_back(kro_test::NewVertex(f, scratch));
  std::vector<KROPCurve*> onStrip;
  for (size_t i = 0; i < 4; ++i) {
    const KROMathPoint p = corners[i], q = corners[(i + 1) % 4];
    KROSurface* face = b.faces[static_cast<size_t>(on[i])]->GetSurface();
    KROPLine* l1 = f->CreatePLine(Param(plane, p), Param(plane, q), plane);
    onStrip.push_back(l1);
    KROCurve* curves[2] = {l1, nullptr};
    int16_t orientations[2] = {1, 1};
    if ((blend || bulge) && i % 2 == 1) {
      // The arc about the skin's axis, on B's plane (unit parameters).
      const KROSurParam c = Param(face, place(KROMathPoint(cx, cy, i == 1 ? 30 : 0)));
      const KROSurParam pp = Param(face, p), qq = Param(face, q);
      const double tp = std::atan2(pp.GetV() - c.GetV(), pp.GetU() - c.GetU());
      const double tq = std::atan2(qq.GetV() - c.GetV(), qq.GetU() - c.GetU());
      const double turn = std::remainder(tq - tp, 2.0 * KROPI);
      const double from = turn > 0.0 ? tp : tq;
      curves[1] = f->CreatePCircle(radius, c, from, from + std::fabs(turn), face);
      orientations[1] = turn > 0.0 ? 1 : -1;
    } else {
      curves[1] = f->CreatePLine(Param(face, p), Param(face, q), face);
    }
    kro_test::EdgeGeometry g;
    g.curve = f->CreateMergedCurve(2, curves, orientations, 0.0);
    KROCrvLimits lim;
    g.curve->GetLimits(lim);
    g.start = f->CreatePointOnEdgeCurve(g.curve, lim.GetLow(), g.curve);
    g.end = f->CreatePointOnEdgeCurve(g.curve, lim.GetHigh(), g.curve);
    KROEdge* e = scratch->CreateEdge();
    kro_test::BindEdge(e, g, v[i], v[(i + 1) % 4]);
    wire->AddCell(e, 1);
  }
  KROTopologicalOperator op(f, nullptr, b.body);
  KROListPtrKROCell toProject, references, results, supports;
  KRORawColldouble distances;
  KROBody* holder = nullptr;
  if (op.DuplicateLyingEdges(wire, b.shell, toProject, references, results, supports, distances, &holder) !=
          KROTopLyingOnSome ||
      results.Size() != 4)
    return false;
  std::vector<KROEdge*> mine;
  for (int32_t i = 1; i <= 4; ++i) mine.push_back(static_cast<KROEdge*>(results[i]));
  sc.track.insert(sc.track.end(), mine.begin(), mine.end());

  // The strip's face, its normal out of B: the loop runs a0, b0, b1, a1.
  sc.strip = b.body->CreateFace();
  sc.strip->SetSurface(plane, 1);
  KROLoop* loop = b.body->CreateLoop(1);
  sc.strip->AddDomain(loop);
  for (size_t i = 4; i-- > 0;) sc.strip->AddBoundingCell(mine[i], -1, loop, onStrip[i]);
  loop->Done();
  if (!sc.skin) {
    sc.skin = b.body->CreateShell(3);
    b.body->AddDomain(sc.skin);
  }
  sc.skin->AddCell(sc.strip, 1);
  op.RemoveBody(holder);
  op.RemoveBody(scratch);

  // The marks each track leaves on its face of B.
  for (size_t i = 0; i < 4; ++i) {
    if (onlyX10 && on[i] != X10) continue;
    KROFace* face = b.faces[static_cast<size_t>(on[i])];
    KROEdge* t = mine[i];
    op.SetCutting(face, t, nullptr);
    for (bool start : {true, false}) {
      KROVertex* end = End(t, start);
      KROEdge* cut = EdgeThrough(face, At(end), r);
      if (!cut) return false;
      op.SetCutting(face, cut, 2, end, nullptr, t);
    }
  }
  return true;
}

// A closed ring across a seam: the cylinder R = 10, H = 20 of one lateral
// face closing on its seam at angle 0, and its top rim's blend r = 2 (the
// torus 8, 2 about the axis at z = 18, seam at angle 0 too) as a skin of
// one face: its free border is the circle r = 10 at z = 18 on the lateral
// face (its vertex on the lateral face's seam) and the circle r = 8 on the
// top face, each a closed edge marking its face for cutting.
struct RingScene {
  kro_test::Solid c;
  KROShell* skin = nullptr;
  KROFace* ring = nullptr;
  KROFace* top = nullptr;
};

inline bool BuildRing(KROGeoFactory* f, RingScene& scene) {
  const double R = 10.0, H = 20.0, rr = 2.0;
  kro_test::Solid& c = scene.c;
  c = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, H), R, 0);
  KROFace* top = c.faces[0];
  scene.top = top;
  KROFace* lateral = c.faces[2];
  KROEdge* seam = c.edges[4];
  KROSurface* torus = f->CreateTorus(KROMathAxis(KROMathPoint(0, 0, H - rr), KROMathDirection(1, 0, 0),
                                                 KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1)),
                                     R - rr, 0.0, 2.0 * KROPI, rr, 0.0, 2.0 * KROPI);
  KROSurParam a, b;
  if (!torus->GetParamOfPoint(KROMathPoint(R, 0, H - rr), a)) return false;
  if (!torus->GetParamOfPoint(KROMathPoint(R - rr, 0, H), b)) return false;
  const double du = 2.0 * KROPI * (R - rr);
  if (std::fabs(a.GetU()) > KROEpsg) return false;
  // The two circles on a scratch wire, then duplicated on the cylinder.
  KROBody* scratch = f->CreateBody();
  KROWire* wire = scratch->CreateWire();
  scratch->AddDomain(wire);
  KROPLine* lowOnTorus = f->CreatePLine(a, KROSurParam(a.GetU() + du, a.GetV()), torus);
  KROPLine* highOnTorus = f->CreatePLine(b, KROSurParam(b.GetU() + du, b.GetV()), torus);
  KROPLine* onLateral =
      f->CreatePLine(KROSurParam(0.0, H - rr), KROSurParam(2.0 * KROPI * R, H - rr), lateral->GetSurface());
  KROPCurve* onTop = f->CreatePCircle(R - rr, KROSurParam(0.0, 0.0), 0.0, 2.0 * KROPI, top->GetSurface());
  KROVertex* v1 = kro_test::NewVertex(f, scratch);
  KROVertex* v2 = kro_test::NewVertex(f, scratch);
  KROEdge* low = scratch->CreateEdge();
  kro_test::BindEdge(low, kro_test::MakeEdgeGeometry(f, {lowOnTorus, onLateral}), v1, v1);
  KROEdge* high = scratch->CreateEdge();
  kro_test::BindEdge(high, kro_test::MakeEdgeGeometry(f, {highOnTorus, onTop}), v2, v2);
  wire->AddCell(low, 1);
  wire->AddCell(high, 1);
  KROTopologicalOperator op(f, nullptr, c.body);
  KROListPtrKROCell toProject, references, results, supports;
  KRORawColldouble distances;
  KROBody* holder = nullptr;
  if (op.DuplicateLyingEdges(wire, c.shell, toProject, references, results, supports, distances, &holder) !=
          KROTopLyingOnSome ||
      results.Size() != 2)
    return false;
  KROEdge* t1 = static_cast<KROEdge*>(results[1]);
  KROEdge* t2 = static_cast<KROEdge*>(results[2]);
  KROVertex *p1 = nullptr, *p2 = nullptr, *x = nullptr;
  t1->GetVertices(&p1, &x);
  t2->GetVertices(&p2, &x);
  // The torus face: its seam from p1 up to p2, used both ways.
  KROPLine* seamStart = f->CreatePLine(a, b, torus);
  KROPLine* seamEnd =
      f->CreatePLine(KROSurParam(a.GetU() + du, a.GetV()), KROSurParam(b.GetU() + du, b.GetV()), torus);
  kro_test::EdgeGeometry sg = kro_test::MakeEdgeGeometry(f, {seamStart, seamEnd});
  KROEdge* s = c.body->CreateEdge();
  kro_test::BindEdge(s, sg, p1, p2);
  KROFace* ring = c.body->CreateFace();
  scene.ring = ring;
  ring->SetSurface(torus, 1);
  KROLoop* loop = c.body->CreateLoop(1);
  ring->AddDomain(loop);
  ring->AddBoundingCell(t1, 1, loop, lowOnTorus);
  ring->AddBoundingCell(s, 1, loop, nullptr);
  s->SetGeometryOnFace(ring, 1, seamEnd, sg.start, sg.end);
  ring->AddBoundingCell(t2, -1, loop, highOnTorus);
  ring->AddBoundingCell(s, -1, loop, nullptr);
  s->SetGeometryOnFace(ring, -1, seamStart, sg.start, sg.end);
  loop->Done();
  KROShell* skin = c.body->CreateShell(3);
  scene.skin = skin;
  skin->AddCell(ring, 1);
  c.body->AddDomain(skin);
  op.RemoveBody(holder);
  op.RemoveBody(scratch);
  // The marks: the low circle inside the lateral face from its seam, the
  // high circle inside the top face.
  op.SetCutting(lateral, t1, nullptr);
  op.SetCutting(lateral, seam, 2, p1, nullptr, t1);
  op.SetCutting(top, t2, nullptr);
  return true;
}

}  // namespace ribbon_test

#endif
