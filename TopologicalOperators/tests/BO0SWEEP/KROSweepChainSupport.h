// Centers made of segments and arcs in z = 0, each edge run one of three
// ways, and the square and disc profiles the sweep tests carry along them.
#pragma once

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathTransformation.h"
#include "KROPCircle.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace kro_sweep_test {

// How a center edge runs: along its curve in a wire that runs along it,
// against a curve drawn backwards (the edge's curve orientation -1), or
// along a backwards curve in a wire that runs against the edge. The center
// runs the same way in all three.
enum class Way { Along, AgainstCurve, AgainstWire };

inline const char* Name(Way w) { return w == Way::Along ? "along" : w == Way::AgainstCurve ? "against its curve" : "against its wire"; }

inline const Way kWays[3] = {Way::Along, Way::AgainstCurve, Way::AgainstWire};

// One piece of a center in z = 0, in the sense the center runs: a segment
// from `from` to `to`, or an arc about the z-axis through `c` of radius r
// from the polar angle a0 through the signed angle da.
struct Piece {
  bool isArc;
  KROMathPoint from, to;  // the segment
  KROMathPoint c;         // the arc
  double r, a0, da;
  double Length() const { return isArc ? r * std::fabs(da) : (to - from).Norm(); }
};

inline Piece Segment(const KROMathPoint& a, const KROMathPoint& b) { return {false, a, b, KROMathPoint(), 0, 0, 0}; }
inline Piece Arc(const KROMathPoint& c, double r, double a0, double da) {
  return {true, KROMathPoint(), KROMathPoint(), c, r, a0, da};
}

// The piece's curve, drawn the way it runs (or backwards), moved by t.
inline KROCurve* CurveOf(KROGeoFactory* f, const Piece& p, bool backwards, const KROMathTransformation& t) {
  if (!p.isArc) return backwards ? f->CreateLine(t * p.to, t * p.from) : f->CreateLine(t * p.from, t * p.to);
  double a0 = p.a0, da = p.da;
  if (backwards) a0 += da, da = -da;
  const KROMathDirection x(KROMathVector(1, 0, 0));
  if (da > 0)
    return f->CreateCircle(t * KROMathAxis(p.c, x, KROMathDirection(KROMathVector(0, 1, 0)),
                                           KROMathDirection(KROMathVector(0, 0, 1))),
                           p.r, a0, a0 + da);
  // Clockwise about z: counterclockwise about -z, whose second direction
  // is -y, so the polar angle a is -a there.
  return f->CreateCircle(t * KROMathAxis(p.c, x, KROMathDirection(KROMathVector(0, -1, 0)),
                                         KROMathDirection(KROMathVector(0, 0, -1))),
                         p.r, -a0, -a0 - da);
}

// The open wire of the pieces in order, each edge run as its Way says.
inline KROBody* Chain(KROGeoFactory* f, const std::vector<Piece>& pieces, const std::vector<Way>& ways,
               const KROMathTransformation& t) {
  KROBody* center = f->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (size_t i = 0; i <= pieces.size(); ++i) v.push_back(kro_test::NewVertex(f, center));
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Way how = ways[i];
    KROEdge* edge = center->CreateEdge();
    const kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {CurveOf(f, pieces[i], how != Way::Along, t)});
    if (how == Way::AgainstCurve) {
      edge->SetCurve(g.curve, -1);
      static_cast<KROMacroPoint*>(v[i]->GetPoint())->AddPoint(g.end);
      static_cast<KROMacroPoint*>(v[i + 1]->GetPoint())->AddPoint(g.start);
      edge->AddBoundingCell(v[i], 1, nullptr, g.end);
      edge->AddBoundingCell(v[i + 1], -1, nullptr, g.start);
    } else if (how == Way::AgainstWire) {
      kro_test::BindEdge(edge, g, v[i + 1], v[i]);
    } else {
      kro_test::BindEdge(edge, g, v[i], v[i + 1]);
    }
    wire->AddCell(edge, how == Way::AgainstWire ? -1 : 1);
  }
  center->Completed(1, "chain");
  return center;
}

// The square of side `side` centred on the plane's origin.
inline KROBody* SquareOn(KROGeoFactory* f, KROPlane* plane, double side = 2.0) {
  const double h = 0.5 * side;
  const KROSurParam corners[4] = {KROSurParam(-h, -h), KROSurParam(h, -h), KROSurParam(h, h), KROSurParam(-h, h)};
  return KROPolygon(f, plane, corners, 4, nullptr);
}

// The disc of radius r about the plane's origin, bounded by one closed
// edge.
inline KROBody* DiscOn(KROGeoFactory* f, double r, KROPlane* plane) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  s.faces[0]->SetSurface(plane, 1);
  KROFace* face = s.faces[0];
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2.0 * std::acos(-1.0), plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "disc");
  return s.body;
}

}  // namespace kro_sweep_test
